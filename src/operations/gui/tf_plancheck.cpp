/*
 * Lists the objects' activities that cannot be planned. The list is computed once, on first show,
 * from the object table into an editable text field. The text as it stands then, user edits
 * included, is what saving writes to a file and printing sends to a printer. Saving needs the
 * objects' export right and printing needs their print right.
 */
#include "operations/gui/tf_plancheck.h"

#include "core/data/datamodule.h"
#include "core/data/timerworkpause.h"
#include "core/files/filedialogfilter.h"
#include "core/files/programdirs.h"
#include "core/gui/formstorage.h"
#include "core/gui/placement.h"
#include "core/gui/rightsgate.h"
#include "core/settings/formplacement.h"
#include "operations/plancheck.h"
#include "platform/widgets/userprompts.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using widgets::guarded;

namespace {

const QString kTitle = u"Nicht planbare Objekt-Tätigkeiten"_s;
constexpr int kObjectsFunction = 10;

} // namespace

TF_PlanCheck::TF_PlanCheck(QWidget* parent) : QDialog(parent) {
    setObjectName(u"TF_PlanCheck"_s);
    setWindowTitle(u"Nicht planbare Objekttätigkeiten"_s);
    resize(640, 480);
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    auto* save = new QPushButton(u"Speichern"_s, this);
    save->setObjectName(u"sbtnSave"_s);
    auto* print = new QPushButton(u"Drucken"_s, this);
    print->setObjectName(u"sbtnPrint"_s);
    auto* close = new QPushButton(u"S&chließen"_s, this);
    for (QPushButton* b : {save, print, close}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    // Inserted at position two, after save and print, so the stretch pushes the close button to
    // the right edge.
    buttons->insertStretch(2);
    // Written into a file, the list is the objects' export: grey without
    // that right, its tooltip naming it.
    RightsGate::of(*this).button(
        save, ExportRightOf(kObjectsFunction), [this] { guarded(this, [this] { saveClicked(); }); },
        RightsGate::Absent::Grey);
    // The list belongs to the objects' activities: printing it is the objects' print right.
    RightsGate::of(*this).button(print, PrintRightOf(kObjectsFunction),
                                 [this] { guarded(this, [this] { printClicked(); }); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(u"Memo1"_s);
    QFont courier(u"Courier"_s);
    courier.setStyleHint(QFont::TypeWriter);
    m_memo->setFont(courier);
    // A fixed-pitch font without wrapping keeps each line as RunPlanCheck produced it, and printOn
    // reuses this font.
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addLayout(buttons);
    layout->addWidget(m_memo, 1);
    new FormStorage(this, kPlacementFilePlancheck, u"Plancheck"_s);
}

void TF_PlanCheck::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Built once: the save and print dialogs activate the form again, and
    // the user's edits must survive them.
    if (!m_checked) {
        m_checked = true;
        guarded(this, [this] { check(); });
    }
}

void TF_PlanCheck::check() {
    // Each string from RunPlanCheck becomes one line of the field, replacing any earlier content.
    m_memo->setPlainText(RunPlanCheck(DataModule1().TabObjekt()).join(u'\n'));
}

void TF_PlanCheck::saveClicked() {
    // Refused before the dialog asks for a name, however it is reached.
    if (!CheckFunctionRight(ExportRightOf(kObjectsFunction)))
        return;
    QFileDialog dialog(this, u"Speichern unter"_s, TempDir);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(QtNameFilters(u"Textdateien|*.txt"_s));
    dialog.setDefaultSuffix(u"txt"_s);
    dialog.selectFile(u"Plancheck.txt"_s);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // Only the first selected file is used.
    saveTo(dialog.selectedFiles().first());
}

void TF_PlanCheck::saveTo(const QString& fileName) {
    // Checks the right again, so a direct call without the export right is refused too.
    if (!CheckFunctionRight(ExportRightOf(kObjectsFunction)))
        return;
    SavePlanCheckText(fileName, m_memo->toPlainText());
}

void TF_PlanCheck::printClicked() {
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    printOn(printer);
}

// Prints the field's current text in the field's font, so the user's edits appear; the document
// name is kTitle, not the window title.
void TF_PlanCheck::printOn(QPrinter& printer) {
    printer.setDocName(kTitle);
    QTextDocument document;
    document.setDefaultFont(m_memo->font());
    document.setPlainText(m_memo->toPlainText());
    document.print(&printer);
}

void ShowPlanCheckForm() {
    // The pause object lives until the modal dialog has closed and the function returns.
    const TimerWorkPause pause;
    TF_PlanCheck form(MainForm());
    form.exec();
}
