/*
 * Runs the dialog that moves the selected documents into the archive. It shows a red-framed yellow
 * warning, a start and a cancel button, and a progress bar that stays hidden until the move
 * reports its first step. A start click offers a backup, moves the documents through
 * MoveSelectedDocuments on a fresh ArchiveConnection, reports the outcome and offers a second
 * backup. While that run lasts, m_running blocks a second start, the cancel button, Esc and the
 * window's close. m_done is set once the run ends, however it ends, and turns the start button
 * into a close button.
 */
#include "datasafety/gui/tf_auslag.h"

#include "commercial/companysettings.h"
#include "core/data/datamodule.h"
#include "core/data/timerworkpause.h"
#include "core/gui/placement.h"
#include "core/messages/messages.h"
#include "datasafety/autobackup.h"
#include "datasafety/documentarchive/archiveconnection.h"
#include "platform/errors.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The backup before or after the move: unasked when the company says so.
// False when the backup before it was not written: the move does not begin.
bool offerBackup(const QString& when) {
    // Without a data module the company flag is not read and the user is asked.
    const bool unasked = HasDataModule1() && CompanyFlag(DataModule1(), u"F_AutoSichernAblage"_s);
    // Only a Stopped outcome counts as failure; the last argument is true only for the offer made
    // after the move.
    return OfferAutomaticBackupAsking(
               unasked ? AutoBackupSwitch::Unasked : AutoBackupSwitch::Ask,
               u"Sie sollten %1 der Datenübertragung eine Datensicherung vornehmen!\r"
               "Möchten Sie jetzt die Daten sichern?"_s.arg(when),
               AutoBackupComment(u"Autosicherung %1 Datenauslagerung am "_s.arg(when)),
               when == u"nach") != AutoBackupOutcome::Stopped;
}

// The hourglass for the time of the move.
struct WaitCursor {
    // Override cursors stack, so each construction must be matched by the destructor's restore,
    // which the scope also guarantees when an exception leaves it.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

QString AuslagWarningText() {
    return QStringList{u"ACHTUNG!"_s,
                       u"Bevor Sie Daten in die Ablage überstellen, müssen Sie sicherstellen, "
                       "dass keine anderen"_s,
                       u"Arbeitsstationen Ihre Datenbanken  benutzen!"_s,
                       u"Denken Sie bitte daran, VOR UND NACH der Datenübertragung eine "
                       "Datensicherung durchzuführen!"_s}
        .join(u"\n\n"_s);
}

TF_Auslag::TF_Auslag(const ArchiveTables& tables, QWidget* parent)
    : QDialog(parent), m_tables(tables) {
    setObjectName(u"TF_Auslag"_s);
    // A single border and only the system menu.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(u"Daten auslagern"_s);

    auto* panel = new QFrame(this);
    panel->setObjectName(u"Panel4"_s);
    panel->setAutoFillBackground(true);
    QPalette red = panel->palette();
    red.setColor(QPalette::Window, Qt::red);
    panel->setPalette(red);
    Label2 = new QLabel(AuslagWarningText(), panel);
    Label2->setObjectName(u"Label2"_s);
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setAutoFillBackground(true);
    QPalette yellow = Label2->palette();
    yellow.setColor(QPalette::Window, Qt::yellow);
    yellow.setColor(QPalette::WindowText, Qt::black);
    Label2->setPalette(yellow);
    QFont font(u"Arial"_s, 10);
    font.setBold(true);
    Label2->setFont(font);
    Label2->setContentsMargins(12, 10, 12, 10);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(6, 6, 6, 6);
    panelLayout->addWidget(Label2);

    btnStart = new QPushButton(u"&Starten"_s, this);
    btnStart->setObjectName(u"btnStart"_s);
    btnCancel = new QPushButton(u"&Abbrechen"_s, this);
    btnCancel->setObjectName(u"btnCancel"_s);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(u"ProgressBar1"_s);
    ProgressBar1->setVisible(false);
    // Keeps its room while hidden, so the form does not change its size.
    QSizePolicy keep = ProgressBar1->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    ProgressBar1->setSizePolicy(keep);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnStart);
    buttons->addWidget(btnCancel);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addLayout(buttons);
    layout->addWidget(ProgressBar1);
    // SetFixedSize pins the dialog to the layout's size hint; together with the bar's retained
    // room, showing the bar later does not resize the window.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Once the run is over (m_done), the same button closes the dialog through accept instead of
    // starting again.
    connect(btnStart, &QPushButton::clicked, this, [this] {
        if (m_done)
            accept();
        else
            btnStartClick();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TF_Auslag::btnStartClick() {
    // A click queued before the buttons were disabled, and delivered by the processEvents calls
    // during the move, finds m_running set and is dropped.
    if (m_running || m_done)
        return;
    m_running = true;
    // Neither a second start nor a cancel while the move runs.
    btnStart->setEnabled(false);
    btnCancel->setEnabled(false);
    try {
        // Declining or failing the first backup throws Abort, which is caught silently below, so
        // no document is touched and no message is shown.
        if (!offerBackup(u"vor"_s))
            throw Abort{};
        // Lets the dialog repaint after the backup prompt closes, before the move, which yields to
        // the event loop only in its progress callback.
        QApplication::processEvents();
        DocumentMoveResult result;
        moveSelectedDocuments(result);
        btnCancel->setVisible(false);
        ShowInfo(u"Datenauslagerung beendet."_s);
        if (!result.notMoved.isEmpty())
            ShowError(DocumentsNotMovedText(result.notMoved));
        // The result of the second offer is ignored, because the documents are already moved.
        offerBackup(u"nach"_s);
    } catch (const Abort&) {
    } catch (const DbError& e) {
        ShowError(e.message());
    }
    // Reached after success, Abort and DbError alike, so the dialog becomes closable even when
    // nothing was moved; another move needs a new dialog.
    m_running = false;
    becomeClosable();
}

void TF_Auslag::moveSelectedDocuments(DocumentMoveResult& result) {
    // The start button becomes "&Schließen" once the whole run is over,
    // after the second backup offer (btnStartClick).
    struct Repaint {
        // Declared first, so it is destroyed last, after the connection is closed and the cursor
        // restored; pending paint events then run with the normal cursor before btnStartClick
        // shows its messages.
        ~Repaint() { QApplication::processEvents(); }
    } repaint;
    WaitCursor wait;
    ArchiveConnection connection;
    // The range is set only when done is 0: with a total of 40 the bar is shown at 0 and climbs to
    // 40. Each step calls processEvents so the bar repaints while the move runs in this thread.
    result = MoveSelectedDocuments(connection, m_tables, [this](int done, int total) {
        if (done == 0) {
            ProgressBar1->setRange(0, total);
            ProgressBar1->setVisible(true);
        }
        ProgressBar1->setValue(done);
        QApplication::processEvents();
    });
}

void TF_Auslag::becomeClosable() {
    m_done = true;
    btnStart->setText(u"&Schließen"_s);
    btnStart->setEnabled(true);
}

void TF_Auslag::reject() {
    // Esc and the cancel button do nothing while the move runs.
    if (!m_running)
        QDialog::reject();
}

void TF_Auslag::closeEvent(QCloseEvent* event) {
    // The system menu must not end the form in the middle of the move.
    if (m_running) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void ArchiveDocumentsWindow(const ArchiveTables& tables) {
    // The pause object lives until exec returns, so it covers the whole modal run.
    TimerWorkPause pause;
    TF_Auslag form(tables, MainForm());
    // Without a main form the dialog has no parent and keeps its default placement; otherwise it
    // sits 300 px right of and 200 px below the main form's top-left corner.
    if (QWidget* main = MainForm())
        form.move(main->x() + 300, main->y() + 200);
    form.exec();
}
