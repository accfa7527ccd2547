/*
 * A Qt window for a backup run whose logic lives in m_dialog; the widget only forwards input and
 * mirrors state. Start, close, comment edits, cell presses, row changes and keys on the grid or
 * comment go to m_dialog. Each such call goes through guarded, which ends with stateChanged
 * pulling titles, captions, enablement and focus back. The grid is rebuilt from m_dialog.rows() in
 * rowsReset, rowAdded and cellChanged. m_syncing keeps these programmatic row changes from being
 * sent back as user selections. During a run, repaintNow refreshes at most every 40 ms and
 * processes events so that the window stays current.
 */
#include "datasafety/gui/tf_datsich.h"

#include "core/gui/formstorage.h"
#include "core/gui/placement.h"
#include "core/messages/messages.h"
#include "core/settings/formplacement.h"
#include "datasafety/backupentries.h"
#include "platform/errors.h"

#include <QApplication>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// The grid repaints at this pace while a run moves the progress bar.
constexpr int kRepaintMs = 40;
} // namespace

// The window has only a title bar and a close box; m_dialog gets the arguments and this window.
TF_Datsich::TF_Datsich(const BackupDialogArgs& args, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_dialog(args, *this) {
    setObjectName(u"F_Datsich"_s);
    setWindowTitle(u"Datensicherung"_s);
    setMinimumSize(700, 450);
    resize(760, 480);

    // The numbers of the grid stand right-aligned in their 12 characters.
    QFont mono(u"Courier New"_s, 9);
    mono.setStyleHint(QFont::TypeWriter);
    mono.setFixedPitch(true);

    auto* fileCaption = new QLabel(u"Sicherungsdatei"_s, this);
    lbFile = new QLabel(this);
    lbFile->setObjectName(u"lbFile"_s);
    lbFile->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* commentCaption = new QLabel(u"Kommentar"_s, this);
    edComment = new QLineEdit(this);
    edComment->setObjectName(u"edComment"_s);
    // The comment length limit comes from BackupDialog, so the edit cannot take more than it
    // stores.
    edComment->setMaxLength(BackupDialog::CommentLength);
    commentCaption->setBuddy(edComment);

    StringGrid1 = new QTableWidget(this);
    StringGrid1->setObjectName(u"StringGrid1"_s);
    StringGrid1->setFont(mono);
    StringGrid1->horizontalHeader()->setFont(mono);
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setTabKeyNavigation(false);
    StringGrid1->setWordWrap(false);
    // Row height is the grid font's height plus 4 pixels.
    StringGrid1->verticalHeader()->setDefaultSectionSize(StringGrid1->fontMetrics().height() + 4);
    // Keys on the grid and the comment edit reach eventFilter before the widgets' own handling.
    StringGrid1->installEventFilter(this);
    edComment->installEventFilter(this);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(u"ProgressBar1"_s);
    ProgressBar1->setTextVisible(false);
    btnStart = new QPushButton(u"&Starten"_s, this);
    btnStart->setObjectName(u"btnStart"_s);
    btnClose = new QPushButton(u"&Abbrechen"_s, this);
    btnClose->setObjectName(u"btnClose"_s);
    // The progress bar keeps its place while hidden, so the buttons stay put.
    QSizePolicy keep = ProgressBar1->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    ProgressBar1->setSizePolicy(keep);

    auto* top = new QGridLayout;
    top->addWidget(fileCaption, 0, 0);
    top->addWidget(lbFile, 0, 1);
    top->addWidget(commentCaption, 1, 0);
    top->addWidget(edComment, 1, 1);
    top->setColumnStretch(1, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(ProgressBar1, 1);
    bottom->addSpacing(12);
    bottom->addWidget(btnStart);
    bottom->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(StringGrid1, 1);
    layout->addLayout(bottom);

    connect(btnStart, &QPushButton::clicked, this,
            [this] { guarded([this] { m_dialog.start(); }); });
    connect(btnClose, &QPushButton::clicked, this, &TF_Datsich::closeClicked);
    // textEdited fires only for user typing, not for the setText in stateChanged, so the mirror
    // does not echo back.
    connect(edComment, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_dialog.setComment(text); });
    connect(StringGrid1, &QTableWidget::cellPressed, this,
            [this](int row, int column) { guarded([&] { m_dialog.pressCell(row, column); }); });
    // Only the new row is used. Changes made while m_syncing is set, and row -1 (no current cell),
    // are not passed on.
    connect(StringGrid1, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!m_syncing && row >= 0)
            guarded([&] { m_dialog.selectRow(row); });
    });

    // The size comes from the placement file; the place from the main window.
    auto* storage = new FormStorage(this, kPlacementFile03, u"Datsich"_s);
    storage->restore();
    // Columns are set before stateChanged so that the grid has its shape before the first state is
    // applied.
    setColumns();
    stateChanged();
    // Starts the clock that repaintNow measures its 40 ms against.
    m_lastRepaint.start();
}

TF_Datsich::~TF_Datsich() = default;

// The target is the main window's left edge, one pixel below its bottom; without a main window the
// current place is kept. The size is cut to the screen's free area minus the frame, but never
// below the minimum size. The place is then clamped so the framed window fits: with an area 1920
// wide, width 760 and frame width 16, x is at most 1919 - 760 - 16 + 1 = 1144.
void TF_Datsich::placeBelowMainWindow() {
    QPoint place(x(), y());
    if (const QWidget* main = MainForm())
        place = QPoint(main->frameGeometry().left(), main->frameGeometry().bottom() + 1);
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (s) {
        const QRect area = s->availableGeometry();
        const QSize frame = frameGeometry().size() - geometry().size();
        const QSize size(qMin(width(), area.width() - frame.width()),
                         qMin(height(), area.height() - frame.height()));
        resize(size.expandedTo(minimumSize()).boundedTo(area.size() - frame));
        place.setX(qBound(area.left(), place.x(), area.right() - width() - frame.width() + 1));
        place.setY(qBound(area.top(), place.y(), area.bottom() - height() - frame.height() + 1));
    }
    move(place);
}

// m_opened makes the deferred open run only on the first show, not on a later re-show.
void TF_Datsich::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_opened)
        return;
    m_opened = true;
    // Once the window is on screen, so that its questions stand over it.
    QTimer::singleShot(0, this, [this] {
        guarded([this] { m_dialog.open(); });
        // A backup run at once needs no "Schließen" once it is written.
        if (m_dialog.closesByItself())
            QDialog::accept();
    });
}

// Unlike a plain try block, this always ends with stateChanged, also after an error or an Abort.
void TF_Datsich::guarded(const std::function<void()>& action) {
    try {
        action();
    } catch (const Abort&) {
    } catch (const DbError& error) {
        ShowError(error.message());
    }
    stateChanged();
}

// m_dialog decides whether the window may close; a false answer or an exception keeps it open.
void TF_Datsich::closeClicked() {
    bool closing = false;
    guarded([&] { closing = m_dialog.close(); });
    if (closing)
        QDialog::reject();
}

// While m_dialog disables the close button, Esc and the close box do nothing.
void TF_Datsich::reject() {
    // Esc and the window's close box act as the close button.
    if (btnClose->isEnabled())
        closeClicked();
}

bool TF_Datsich::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == StringGrid1) {
        // Every key on the grid is the dialog's; Esc still closes.
        if (key->key() == Qt::Key_Escape)
            return false;
        // All other keys are consumed, so the grid's own arrow and Tab handling never runs.
        guarded([&] { m_dialog.gridKey(key->key(), key->text()); });
        return true;
    }
    if (watched == edComment) {
        bool taken = false;
        // A key is consumed only when commentKey claims it; otherwise, or after an exception, the
        // line edit handles it as usual.
        guarded([&] { taken = m_dialog.commentKey(key->key()); });
        return taken;
    }
    return QDialog::eventFilter(watched, event);
}

void TF_Datsich::stateChanged() {
    // An empty title from m_dialog keeps the current window title.
    if (!m_dialog.title().isEmpty())
        setWindowTitle(m_dialog.title());
    lbFile->setText(m_dialog.archiveLabel());
    // Setting the text only when it differs keeps the cursor where the user is typing.
    if (edComment->text() != m_dialog.comment())
        edComment->setText(m_dialog.comment());
    edComment->setEnabled(m_dialog.commentEnabled());
    btnStart->setEnabled(m_dialog.startEnabled());
    btnStart->setText(m_dialog.startCaption());
    // A run empties the caption of "&Starten": a blank button would stand
    // beside "S&chließen" without a use, so it is away until a list is ready.
    btnStart->setVisible(!m_dialog.startCaption().isEmpty());
    btnClose->setText(m_dialog.closeCaption());
    btnClose->setEnabled(m_dialog.closeEnabled());
    StringGrid1->setFocusPolicy(m_dialog.gridTabStop() ? Qt::StrongFocus : Qt::ClickFocus);
    // Focus is moved only when m_dialog reports a new target, so a stateChanged after each handler
    // does not pull focus back. If the target is disabled at that moment, the move is not tried
    // again until the target changes.
    const BackupFocus focus = m_dialog.focus();
    if (focus != m_appliedFocus) {
        m_appliedFocus = focus;
        QWidget* target = focus == BackupFocus::Comment ? static_cast<QWidget*>(edComment)
                          : focus == BackupFocus::Grid  ? static_cast<QWidget*>(StringGrid1)
                          : focus == BackupFocus::Start ? static_cast<QWidget*>(btnStart)
                          : focus == BackupFocus::Close ? static_cast<QWidget*>(btnClose)
                                                        : nullptr;
        if (target && target->isEnabled())
            target->setFocus();
    }
}

// A RestWidth column stretches to fill the grid; every other column starts at its given width and
// can be resized.
void TF_Datsich::setColumns() {
    const QList<BackupColumn> columns = BackupViewColumns(m_dialog.view());
    StringGrid1->setColumnCount(int(columns.size()));
    QStringList headings;
    for (const BackupColumn& column : columns)
        headings.append(column.heading);
    StringGrid1->setHorizontalHeaderLabels(headings);
    QHeaderView* header = StringGrid1->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).width == RestWidth) {
            header->setSectionResizeMode(i, QHeaderView::Stretch);
        } else {
            header->setSectionResizeMode(i, QHeaderView::Interactive);
            StringGrid1->setColumnWidth(i, columns.at(i).width);
        }
    }
}

// Items are created the first time a cell is filled; cells beyond the row's list get empty text.
// The row counts as a sentence only when its first cell has text and every other cell is empty. So
// {"Text", "", ""} spans 3 columns, while {"Text", "12"} spans 1.
void TF_Datsich::fillRow(int row) {
    const QStringList& cells = m_dialog.rows().at(row);
    bool sentence = !cells.value(0).isEmpty();
    for (int column = 0; column < StringGrid1->columnCount(); ++column) {
        QTableWidgetItem* item = StringGrid1->item(row, column);
        if (!item) {
            item = new QTableWidgetItem;
            StringGrid1->setItem(row, column, item);
        }
        item->setText(cells.value(column));
        sentence = sentence && (column == 0 || cells.value(column).isEmpty());
    }
    // A row with text in its first cell alone is a sentence ("Die
    // Sicherungsdatei ... wurde nicht geschrieben."): it reads across the
    // row instead of being cut at the first column's edge.
    const int span = sentence ? StringGrid1->columnCount() : 1;
    // Setting the span back to 1 also undoes an earlier sentence span when the row is refilled
    // with columns.
    if (StringGrid1->columnSpan(row, 0) != span)
        StringGrid1->setSpan(row, 0, 1, span);
}

// Old spans are cleared first, so no sentence span survives into the new rows. The columns are set
// again because the view can change with the list.
void TF_Datsich::rowsReset() {
    m_syncing = true;
    StringGrid1->clearSpans();
    StringGrid1->clearContents();
    setColumns();
    StringGrid1->setRowCount(int(m_dialog.rows().size()));
    for (int row = 0; row < m_dialog.rows().size(); ++row)
        fillRow(row);
    m_syncing = false;
}

void TF_Datsich::rowAdded(int row) {
    m_syncing = true;
    // Treats the given row as the new last row; the count grows to row + 1.
    StringGrid1->setRowCount(row + 1);
    fillRow(row);
    // The row being worked on stays in sight.
    StringGrid1->scrollToItem(StringGrid1->item(row, 0));
    m_syncing = false;
    repaintNow(false);
}

// A change for a row not yet in the grid is ignored. The whole row is refilled because its span
// can change.
void TF_Datsich::cellChanged(int row, int column) {
    if (row >= StringGrid1->rowCount())
        return;
    fillRow(row);
    Q_UNUSED(column);
    repaintNow(false);
}

// Mirrors m_dialog's current row into the grid without echoing it back through currentCellChanged.
void TF_Datsich::currentRowChanged(int row) {
    m_syncing = true;
    if (row >= 0 && row < StringGrid1->rowCount()) {
        StringGrid1->setCurrentCell(row, 0);
        StringGrid1->scrollToItem(StringGrid1->item(row, 0));
    } else {
        // A list that starts on no row shows none marked.
        StringGrid1->setCurrentItem(nullptr);
        StringGrid1->clearSelection();
    }
    m_syncing = false;
}

// The bar always runs from 0 to 1000. For example, a minimum of 0, maximum 5,000,000,000 and
// position 2,500,000,000 give 500. The span is at least 1, so equal bounds do not divide by zero.
void TF_Datsich::progressChanged() {
    ProgressBar1->setVisible(m_dialog.progressVisible());
    // The bar counts in permille: byte totals exceed its int range.
    const qint64 span = qMax<qint64>(1, m_dialog.progressMaximum() - m_dialog.progressMinimum());
    ProgressBar1->setRange(0, 1000);
    ProgressBar1->setValue(
        int((m_dialog.progressPosition() - m_dialog.progressMinimum()) * 1000 / span));
    repaintNow(false);
}

// Outside a run, or within 40 ms of the last refresh, this returns without a repaint unless
// forced. Otherwise it reapplies the state and processes events, so the grid and bar move while
// the run holds the handler.
void TF_Datsich::repaintNow(bool force) {
    if (!m_dialog.running() && !force)
        return;
    if (!force && m_lastRepaint.elapsed() < kRepaintMs)
        return;
    m_lastRepaint.restart();
    stateChanged();
    QCoreApplication::processEvents();
}

// Each call builds a fresh modal window on the stack, places it below the main window, and returns
// once it is closed.
void InstallBackupDialogWindow() {
    DataSafetyWindowsRegistry().backupDialog = [](const BackupDialogArgs& args) {
        TF_Datsich form(args, MainForm());
        form.placeBelowMainWindow();
        form.exec();
    };
}
