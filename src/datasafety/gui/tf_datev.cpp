/*
 * A modal dialog that edits the client's single export settings row in the ExpStamm.DB table and
 * runs the export, showing its protocol. The constructor opens the table, adds the row when the
 * table is empty, and moves to it. It then binds two FieldForms to one DataSource over that row.
 * The format radio buttons and the directory choice store their value at once; the other fields
 * wait for "Übernehmen" or for the question asked in done. A run gets an ExportUi of callbacks
 * that clear or fill Memo1, ask for account numbers and keep the event loop turning. Every handler
 * goes through guarded, so a DbError is shown and an Abort ends quietly.
 */
#include "datasafety/gui/tf_datev.h"

#include "core/data/timerworkpause.h"
#include "core/files/filedialogfilter.h"
#include "core/files/filehelpers.h"
#include "core/gui/placement.h"
#include "core/messages/manuals.h"
#include "core/messages/messages.h"
#include "datasafety/datev/datevexport.h"
#include "datasafety/datev/datevservice.h"
#include "datasafety/filesetreplacement.h"
#include "datasafety/gui/accountquestion.h"
#include "platform/errors.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbedit.h"
#include "platform/widgets/fieldform.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTextDocument>
#include <QTextOption>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using widgets::FieldDecl;
using widgets::FieldKind;

namespace {

const QString kTitle = u"Datenexport an Datev"_s;

// Runs a handler of the form; its error is shown, an abort stays silent.
void guarded(const std::function<void()>& action) {
    try {
        action();
    } catch (const Abort&) {
    } catch (const DbError& error) {
        ShowError(error.message());
    }
}

// Fills one declaration for a FieldForm. The defaults give width 0, no group and a field on its
// own line, so each caller passes only what differs; sameLine puts the field beside the one before
// it.
FieldDecl field(const QString& caption, const QString& name, FieldKind kind, int width = 0,
                const QString& group = {}, bool sameLine = false) {
    FieldDecl d;
    d.caption = caption;
    d.field = name;
    d.kind = kind;
    d.width = width;
    d.group = group;
    d.sameLine = sameLine;
    return d;
}

// The order of this list matters: the picker and hint below are fixed to index 5, which is
// E_DatevPfad. Inserting a field ahead of it would move both onto another field.
QList<FieldDecl> masterFields(const std::function<void(QWidget&)>& chooseDir) {
    QList<FieldDecl> d = {
        field(u"&Namenskürzel"_s, u"E_DatevNamensKuerzel"_s, FieldKind::Edit, 3),
        field(u"&Berater-Nr."_s, u"E_DatevBeraterNr"_s, FieldKind::Edit, 8),
        field(u"Berater&name"_s, u"E_DatevBeraterName"_s, FieldKind::Edit, 10),
        field(u"&Mandanten-Nr"_s, u"E_DatevMandantenNr"_s, FieldKind::Edit, 6),
        field(u"Pass&wort"_s, u"E_DatevPasswort"_s, FieldKind::Edit, 5),
        field(u"Datev-&Pfad"_s, u"E_DatevPfad"_s, FieldKind::Edit),
        field(u"Kontonummern-&Länge"_s, u"E_DatevKontoNrLaenge"_s, FieldKind::Edit, 2),
        field(u"Stkz &0%"_s, u"E_DatevStkz0"_s, FieldKind::Edit, 2),
        field(u"Rechnungskonten sind Automatikkonten"_s, u"E_DatevKontoAusRechnung"_s,
              FieldKind::CheckBox),
        field(u"Buchungen exportieren &vom"_s, u"E_DatevDatumVon"_s, FieldKind::Date, 10),
        field(u"bis &zum"_s, u"E_DatevDatumBis"_s, FieldKind::Date, 10, {}, true),
        field(u"&Datenträger-Nr."_s, u"E_DatevDatenTraegerNr"_s, FieldKind::Edit, 4),
        field(u"Abrechnungs-N&r."_s, u"E_DatevLastAbrechNr"_s, FieldKind::Edit, 3),
    };
    d[5].pick = chooseDir;
    d[5].hint = u"Doppelklick: Verzeichnis wählen"_s;
    return d;
}

// Each account edit is followed by its "Automatik-Konto" checkbox on the same line. All six
// checkboxes share one caption and differ only by field name and group.
QList<FieldDecl> accountFields() {
    const QString e = u"Erlöskonten"_s;
    const QString w = u"Wareneingangskonten"_s;
    const QString x = u"Export-Umfang"_s;
    const QString a = u"Automatik-Konto"_s;
    return {
        field(u"Volle &Ust"_s, u"E_DatevEKonto16"_s, FieldKind::Edit, 10, e),
        field(a, u"E_DatevEKonto16Auto"_s, FieldKind::CheckBox, 0, e, true),
        field(u"Verm. U&st"_s, u"E_DatevEKonto7"_s, FieldKind::Edit, 10, e),
        field(a, u"E_DatevEKonto7Auto"_s, FieldKind::CheckBox, 0, e, true),
        field(u"&Ohne Ust"_s, u"E_DatevEKonto0"_s, FieldKind::Edit, 10, e),
        field(a, u"E_DatevEKonto0Auto"_s, FieldKind::CheckBox, 0, e, true),
        field(u"Volle &Vst"_s, u"E_DatevWKonto16"_s, FieldKind::Edit, 10, w),
        field(a, u"E_DatevWKonto16Auto"_s, FieldKind::CheckBox, 0, w, true),
        field(u"Verm. Vs&t"_s, u"E_DatevWKonto7"_s, FieldKind::Edit, 10, w),
        field(a, u"E_DatevWKonto7Auto"_s, FieldKind::CheckBox, 0, w, true),
        field(u"Ohne Vst"_s, u"E_DatevWKonto0"_s, FieldKind::Edit, 10, w),
        field(a, u"E_DatevWKonto0Auto"_s, FieldKind::CheckBox, 0, w, true),
        field(u"Buchungen"_s, u"E_DatevDoBuchungen"_s, FieldKind::CheckBox, 0, x),
        field(u"Debitoren"_s, u"E_DatevDoDebitoren"_s, FieldKind::CheckBox, 0, x, true),
        field(u"Kreditoren"_s, u"E_DatevDoKreditoren"_s, FieldKind::CheckBox, 0, x),
        field(u"Lohndaten"_s, u"E_DatevDoLohn"_s, FieldKind::CheckBox, 0, x, true),
    };
}

// autoDefault is switched off, so Enter in an edit does not press whichever button was last
// focused.
QPushButton* button(QWidget* owner, const QString& name, const QString& caption) {
    auto* b = new QPushButton(caption, owner);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

} // namespace

TF_Datev::TF_Datev(QWidget* parent) : QDialog(parent) {
    setObjectName(u"F_Datev"_s);
    setWindowTitle(kTitle);
    m_settings =
        std::make_unique<table::Table>(table::aliases::database(u"LumoDB"_s), u"ExpStamm.DB"_s);
    m_settings->open();
    // A client that never saw the export gets its settings row now.
    if (m_settings->isEmpty()) {
        m_settings->append();
        m_settings->field(u"E_ID"_s).setValue(1);
        m_settings->post();
    }
    // The dialog works on this one row only; the forms and the table cursor both stay on it.
    m_settings->first();
    m_source = std::make_unique<widgets::DataSource>(*m_settings);

    auto* left = new widgets::FieldForm(
        *m_source, masterFields([this](QWidget&) { btnSearchDirClick(); }), this);
    m_fields = left;
    auto* right = new widgets::FieldForm(*m_source, accountFields(), this);
    // Each editor lookup is checked first, so a field whose editor is not of the asked type is
    // left as it is.
    if (auto* pass = left->editorAs<QLineEdit>(u"E_DatevPasswort"_s)) {
        pass->setEchoMode(QLineEdit::Password);
        pass->setStyleSheet(u"lineedit-password-character: 42;"_s); // "*"
    }
    if (auto* pathEdit = left->editorAs<QLineEdit>(u"E_DatevPfad"_s))
        pathEdit->setMaxLength(127);
    // A longer name would be cut in the DATEV files: the box says so and
    // keeps the name for shortening.
    if (auto* name = left->editorAs<widgets::DbEdit>(u"E_DatevBeraterName"_s))
        name->setTooLongText(datev::BeraterNameTooLongText());

    auto* formatBox = new QGroupBox(u"Datenformat"_s, this);
    auto* formatRow = new QHBoxLayout(formatBox);
    RadioGroup1 = new QButtonGroup(this);
    const QString formats[] = {u"OBE"_s, u"KNE"_s};
    for (int i = 0; i < 2; ++i) {
        auto* radio = new QRadioButton(formats[i], formatBox);
        RadioGroup1->addButton(radio, i);
        formatRow->addWidget(radio);
    }
    formatRow->addStretch();
    // Only a stored 1 selects the second button (KNE). A stored 0, an empty value (read as 0) or
    // any other number selects OBE; for example, 2 checks button 0.
    if (QAbstractButton* current =
            RadioGroup1->button(m_settings->field(u"E_Datev_Format"_s).asIntegerOr(0) == 1 ? 1 : 0))
        current->setChecked(true);
    // A click stores the format at once through setFormat; it does not wait for "Übernehmen".
    connect(RadioGroup1, &QButtonGroup::idClicked, this,
            [this](int id) { guarded([&] { setFormat(id); }); });

    // No wrapping and a fixed-pitch font keep the protocol's columns lined up.
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(u"Memo1"_s);
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont courier(u"Courier New"_s);
    courier.setStyleHint(QFont::Monospace);
    courier.setPointSize(9);
    Memo1->setFont(courier);
    Memo1->setMinimumHeight(150);

    btnPost = button(this, u"btnPost"_s, u"Über&nehmen"_s);
    btnCancel = button(this, u"btnCancel"_s, u"&Abbrechen"_s);
    btnSearchDir = button(this, u"btnSearchDir"_s, u"&Suchen"_s);
    sbtnExecute = button(this, u"sbtnExecute"_s, u"A&usführen"_s);
    sbtnSave = button(this, u"sbtnSave"_s, u"Sp&eichern"_s);
    sbtnPrint = button(this, u"sbtnPrint"_s, u"Dr&ucken"_s);
    sbtnInfo = button(this, u"sbtnInfo"_s, u"&?Info?"_s);
    auto* btnClose = button(this, u"btnClose"_s, u"S&chließen"_s);
    // Save and Print have nothing to act on until the first protocol line arrives.
    sbtnSave->setEnabled(false);
    sbtnPrint->setEnabled(false);
    btnSearchDir->setToolTip(u"Verzeichnis für die Datev-Dateien wählen"_s);

    connect(btnPost, &QPushButton::clicked, this, [this] { guarded([&] { postPending(); }); });
    // Drops the unposted changes of the row; when nothing is being edited, it does nothing.
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        guarded([&] {
            if (m_settings->isEditing())
                m_settings->cancel();
        });
    });
    connect(btnSearchDir, &QPushButton::clicked, this,
            [this] { guarded([&] { btnSearchDirClick(); }); });
    connect(sbtnExecute, &QPushButton::clicked, this,
            [this] { guarded([&] { sbtnExecuteClick(); }); });
    connect(sbtnSave, &QPushButton::clicked, this, [this] { guarded([&] { sbtnSaveClick(); }); });
    connect(sbtnPrint, &QPushButton::clicked, this, [this] { guarded([&] { sbtnPrintClick(); }); });
    connect(sbtnInfo, &QPushButton::clicked, this,
            [] { guarded([] { ShowHandbuchPage(u"datev.html"_s); }); });
    // close leads to reject and so to done, where an unposted change is asked about.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);

    auto* rightColumn = new QVBoxLayout;
    rightColumn->addWidget(right);
    rightColumn->addWidget(formatBox);
    rightColumn->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(left, 1);
    top->addLayout(rightColumn, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnPost, btnCancel, btnSearchDir})
        buttons->addWidget(b);
    buttons->addSpacing(16);
    for (QPushButton* b : {sbtnExecute, sbtnSave, sbtnPrint})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(sbtnInfo);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Memo1, 1);
    layout->addLayout(buttons);
    resize(980, 650);
    // A run cut off while it switched the files leaves a mixed set: it is
    // completed before anyone hands the folder on (the message says why not).
    if (const QString folder = datev::TargetFolder(*m_settings); ReplacementLeftIn(folder))
        FinishInterruptedReplacement(folder);
}

// The data source built over the table is released before the table is closed.
TF_Datev::~TF_Datev() {
    m_source.reset();
    m_settings->close();
}

// With no edit pending this is a no-op; the export calls it first so that the run reads the values
// on screen.
void TF_Datev::postPending() {
    if (m_settings->isEditing())
        m_settings->post();
}

// Edits, writes and posts in one step, so the format is stored even if the dialog is then
// cancelled.
void TF_Datev::setFormat(int format) {
    m_settings->edit();
    m_settings->field(u"E_Datev_Format"_s).setValue(format);
    m_settings->post();
}

// Every line is indented by ten spaces. The first line enables Save and Print, which clearProtocol
// in sbtnExecuteClick disables again.
void TF_Datev::AddDatevProtocolLine(const QString& text) {
    Memo1->appendPlainText(QString(10, u' ') + text);
    sbtnSave->setEnabled(true);
    sbtnPrint->setEnabled(true);
}

// The exporter never touches the widgets directly. It reaches the window only through the ExportUi
// callbacks set up here.
void TF_Datev::sbtnExecuteClick() {
    postPending();
    datev::ExportUi ui;
    ui.clearProtocol = [this] {
        Memo1->clear();
        sbtnSave->setEnabled(false);
        sbtnPrint->setEnabled(false);
    };
    ui.protocol = [this](const QString& line) { AddDatevProtocolLine(line); };
    ui.askAccountNumber = [this](const QString& prompt) { return AskAccountNumber(this, prompt); };
    // Lets the window repaint and show new protocol lines while the run blocks the handler.
    ui.processEvents = [] { QApplication::processEvents(); };
    datev::DatevExport exporter(ui);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor restores the cursor even when execute throws an Abort or DbError up to
    // guarded.
    struct RestoreCursor {
        ~RestoreCursor() { QApplication::restoreOverrideCursor(); }
    } restore;
    exporter.execute(*m_settings);
    // A run that leaves no target path keeps the previous directory for the save dialog.
    if (!exporter.vorlauf().pfad.isEmpty())
        m_lastTarget = exporter.vorlauf().pfad;
    // Makes the forms show any values the run wrote into the settings row.
    m_source->notifyRecordChanged();
}

// The dialog starts in the last run's target; it adds ".txt" when no suffix is typed and asks
// before overwriting.
void TF_Datev::sbtnSaveClick() {
    QFileDialog dialog(this, u"Protokoll speichern"_s, m_lastTarget,
                       QtFilterString(u"Textdateien|*.txt"_s));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(u"txt"_s);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString name = dialog.selectedFiles().first();
    // One list entry per protocol line. On failure the error names the path in native separators.
    if (!WriteTextDataFile(name, Memo1->toPlainText().split(u'\n')))
        ShowError(
            u"In Datei %1 kann nicht geschrieben werden!"_s.arg(QDir::toNativeSeparators(name)));
}

// A cancelled print dialog returns before anything is printed.
void TF_Datev::sbtnPrintClick() {
    QPrinter printer;
    printer.setDocName(u"Datev-Übergabeprotokoll"_s);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(u"Drucken"_s);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QTextDocument document;
    // Lines keep their columns: a smaller font instead of wrapping.
    QFont font = Memo1->font();
    font.setPointSize(8);
    document.setDefaultFont(font);
    QTextOption option = document.defaultTextOption();
    option.setWrapMode(QTextOption::NoWrap);
    document.setDefaultTextOption(option);
    // The printout starts with a title and a blank line, then the protocol text as shown.
    document.setPlainText(u"Datev-Übergabeprotokoll\n\n"_s + Memo1->toPlainText());
    document.print(&printer);
}

// The stored path is held in native separators and is converted for QDir. When it is blank or does
// not exist, the dialog starts in the home directory.
void TF_Datev::btnSearchDirClick() {
    QString start = m_settings->field(u"E_DatevPfad"_s).asStringOr(QString()).trimmed();
    if (start.isEmpty() || !QDir(QDir::fromNativeSeparators(start)).exists())
        start = QDir::homePath();
    // The directory dialog lets the user create a new directory.
    const QString dir = QFileDialog::getExistingDirectory(this, u"Verzeichnis wählen"_s, start);
    // Cancelling the dialog returns an empty string, and the stored path stays unchanged.
    if (dir.isEmpty())
        return;
    // The choice is stored at once in native separators with a '/' appended; for example,
    // "/home/u/export" becomes "/home/u/export/".
    m_settings->edit();
    m_settings->field(u"E_DatevPfad"_s).setValue(QString(QDir::toNativeSeparators(dir) + u'/'));
    m_settings->post();
}

void TF_Datev::done(int result) {
    // Every way of closing asks about a change not stored; "Abbrechen" (Esc
    // included) keeps the form open with it, and so does a refused post.
    if (m_settings->isOpen() && m_settings->isEditing() &&
        !AskSaveOnClose([&] { return RunShowingErrors([&] { m_settings->post(); }); },
                        [&] { m_settings->cancel(); }))
        return;
    QDialog::done(result);
}

// The pause object lives until exec returns, so it covers the whole modal session. Without a main
// window the form keeps its default place.
void ShowDatevFormWindow() {
    TimerWorkPause pause;
    TF_Datev form(MainForm());
    if (QWidget* main = MainForm())
        form.move(main->frameGeometry().topLeft() + QPoint(200, 32));
    form.exec();
}

// Registers the opener, so code elsewhere can show this form without including it.
void InstallDatevForm() {
    SetDatevFormOpener(&ShowDatevFormWindow);
}
