/*
 * Shows the cover letter of the current offer head in a read-only rich edit bound to a data source
 * over TabAngKopf, and turns a left click on it into a memo-editor session while the dialog is out
 * of sight. The event filter consumes presses and double-clicks on the viewport, so only the
 * release starts editing. Preview and print share printLetter: it asks for a form of the letter
 * type, asks for a printer only when printing, posts a pending head edit, then prints by the
 * head's R_ID. ShowAngNotesForm places the dialog under the main form with the offer print right
 * and runs it modally.
 */
#include "commercial/gui/editors/tf_editangnotes.h"

#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/worktables/layoutfiles.h"
#include "core/data/worktables/printforms.h"
#include "core/datagui/tf_selform.h"
#include "core/gui/placement.h"
#include "core/gui/previewrights.h"
#include "core/messages/messages.h"
#include "masterdata/dialogs/tf_dbrtf.h"
#include "platform/report/printersystem.h"
#include "platform/report/report.h"
#include "platform/table/table.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbrichedit.h"
#include "platform/widgets/hideablemodal.h"
#include "printing/documents/documentprints.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kLetterFormType = 11000;

} // namespace

TF_EditAngNotes::TF_EditAngNotes(QWidget* parent)
    : QDialog(parent), m_source(std::make_unique<widgets::DataSource>(DataModule1().TabAngKopf())) {
    setObjectName(u"TF_EditAngNotes"_s);
    setWindowTitle(u"Anschreiben bearbeiten"_s);
    auto* layout = new QVBoxLayout(this);
    m_letter = new widgets::DbRichEdit(*m_source, u"R_Anschreiben"_s, this);
    m_letter->setObjectName(u"Editor"_s);
    // Read-only and without focus the text cannot be typed into; editing goes only through the
    // viewport's event filter.
    m_letter->setReadOnly(true);
    m_letter->setFocusPolicy(Qt::NoFocus);
    m_letter->setToolTip(u"Zum Bearbeiten anklicken"_s);
    m_letter->viewport()->installEventFilter(this);
    layout->addWidget(m_letter, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    m_preview = new QPushButton(u"&Vorschau"_s, this);
    m_print = new QPushButton(u"&Druck"_s, this);
    m_close = new QPushButton(u"S&chließen"_s, this);
    m_close->setToolTip(u"Bearbeitung beenden"_s);
    for (QPushButton* b : {m_preview, m_print, m_close}) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    layout->addLayout(row);
    connect(m_preview, &QPushButton::clicked, this, [this] { printLetter(true); });
    connect(m_print, &QPushButton::clicked, this, [this] { printLetter(false); });
    connect(m_close, &QPushButton::clicked, this, [this] { accept(); });
    setMinimumSize(480, 320);
}

TF_EditAngNotes::~TF_EditAngNotes() {
    // The letter is bound to the data source: it goes first.
    delete m_letter;
}

void TF_EditAngNotes::editLetter() {
    RunShowingErrors([&] {
        // The memo editor takes the letter's place; nothing of this window
        // shows meanwhile.
        const widgets::OutOfSight hidden(*this);
        ShowRtfEditor(this, *m_letter, QString(), false);
    });
    // Outside RunShowingErrors, so the letter's widgets are refreshed even when the memo editor
    // failed.
    m_source->notifyRecordChanged();
}

void TF_EditAngNotes::printLetter(bool preview) {
    QPushButton* pressed = preview ? m_preview : m_print;
    // Resets the pressed button's down state on every way out of the method, including the early
    // returns below.
    struct Release {
        QPushButton* button;
        ~Release() { button->setDown(false); }
    } release{pressed};
    RunShowingErrors([&] {
        table::Table& head = DataModule1().TabAngKopf();
        // With no open head or no record there is nothing to print, and the method returns without
        // a message.
        if (!head.isOpen() || head.isEmpty())
            return;
        // The form picker opens offset from the dialog's position; unless SameFormType accepts the
        // returned id for the letter type, nothing is printed.
        const int formId = ChoosePrintForm(kLetterFormType, 0, x() + 100, y() + 140);
        if (!SameFormType(formId, kLetterFormType))
            return;
        report::PrintSettings printer;
        // A preview needs no printer; a print stops when the printer setup is declined.
        if (!preview && !report::printerSystem().setupPrinter(this, printer))
            return;
        // The print reads the stored letter: an edit not yet written goes first.
        if (head.isEditing())
            head.post();
        // Only a print gets the printer settings; a preview passes nullptr.
        PrintOfferLetter(FieldInt(head, u"R_ID"_s), preview, LayoutFilePath(formId), this,
                         preview ? nullptr : &printer);
    });
}

bool TF_EditAngNotes::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_letter->viewport()) {
        // A left-button release opens the editor and is consumed.
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            editLetter();
            return true;
        }
        // Presses and double-clicks are consumed as well, so only the release acts.
        if (event->type() == QEvent::MouseButtonPress ||
            event->type() == QEvent::MouseButtonDblClick)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

namespace {
constexpr int kOfferFunction = 21; // "Angebote"
} // namespace

void ShowAngNotesForm(int left, int top, int width, int height) {
    // The dialog lives on the stack; RunHideableModal returns before it is destroyed.
    TF_EditAngNotes form(MainForm());
    SetPreviewPrintRight(form, PrintRightOf(kOfferFunction));
    form.resize(width, height);
    MoveOnScreen(form, left, top);
    widgets::RunHideableModal(form);
}
