/*
 * Declares the invoice list for the document-list host and opens its window.
 * RechnungListDeclaration fills a TDocListDecl with the invoice tables, grid columns, row colours,
 * print, editor, buttons and menus; the host builds the window from it. Each command on the marked
 * invoices starts with beginMarked. Book-and-print and test print go through printRun, which
 * connects the invoice engine's hooks to the run panels and to one report::PrintRun. TF_Rechnung
 * then looks up the controls the host built by their object names, and ShowRechnungForm opens the
 * window.
 */
#include "commercial/gui/lists/tf_rechnung.h"

#include "commercial/billing/recurringbilling.h"
#include "commercial/documents/bookedpapers.h"
#include "commercial/documents/documentrules.h"
#include "commercial/gui/billing/f_createrg.h"
#include "commercial/gui/billing/f_rechplan.h"
#include "commercial/gui/billing/rgvlistform.h"
#include "commercial/gui/editors/tf_rgedit.h"
#include "commercial/gui/lists/doclisthead.h"
#include "commercial/gui/lists/doclistrunpanels.h"
#include "commercial/invoicing/invoicebulkedit.h"
#include "commercial/invoicing/invoiceeffects.h"
#include "commercial/invoicing/invoicemarks.h"
#include "commercial/invoicing/invoiceprintrun.h"
#include "commercial/invoicing/invoicerunhooks.h"
#include "commercial/invoicing/optransfer.h"
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/worktables/reportsource.h"
#include "core/settings/formplacement.h"
#include "core/values/datetimevalue.h"
#include "masterdata/dialogs/datepickers.h"
#include "masterdata/dialogs/tf_daterange.h"
#include "platform/report/printjob.h"
#include "platform/table/table.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/rowreader.h"
#include "platform/widgets/userprompts.h"
#include "printing/documents/documentprints.h"
#include "printing/gui/ralistebutton.h"

#include <QCheckBox>
#include <QInputDialog>
#include <QPushButton>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace {

// The right number placed in the declaration's right; the header of ShowRechnungForm names the
// same number as the use right its callers check.
constexpr int kRight = 24;
// Row colours for the head grid: when R_Buchung has both the Fibu bit and the booked bit, the Fibu
// colour wins because headRowBrush tests that bit first.
const QColor kBookedColour(124, 118, 252);
const QColor kFibuColour(102, 170, 204);

// The start of every command on the marked invoices; with none marked the
// list stays in mark mode, so the user can mark at once.
bool beginMarked(TF_DocList& list) {
    return list.head().beginMarkedCommand([] { return CountMarkedInvoicesOrTell(); });
}

// The hooks capture the list and its panels by reference, so they must not be kept after the
// window is gone. Invoices are always printed with preview false, and the engine chooses the mask
// and layout.
TInvoiceRunHooks runHooks(TF_DocList& list) {
    TDocListRunPanels& panels = *list.runPanels();
    TInvoiceRunHooks hooks;
    hooks.printInvoice = [&list](int id, bool mask, const QString& layout) {
        return PrintInvoice(id, mask, false, layout, &list);
    };
    hooks.pause = [&panels](int seconds, bool cancellable) { panels.pause(seconds, cancellable); };
    hooks.cancelled = [&panels] { return panels.cancelled(); };
    hooks.showCounter = [&panels](const QString& text) {
        // The second argument is true only when the counter text contains "gedruckt".
        panels.showCounter(text, text.contains(u"gedruckt"_s));
    };
    hooks.showCopy = [&panels](const QString& text) { panels.showCopy(text); };
    return hooks;
}

// A print run of the invoice engine over the marked invoices, into one PDF
// file (or printer) asked for once; the counter and print panel hide after it.
void printRun(TF_DocList& list, const std::function<void(const TInvoiceRunHooks&)>& engine) {
    // Nothing starts, and the panels stay hidden, when no invoice is marked.
    if (!beginMarked(list))
        return;
    TDocListRunPanels& panels = *list.runPanels();
    panels.startRun();
    // Hides the panels on every exit after startRun, including an exception thrown by the engine.
    const auto hide = qScopeGuard([&] { panels.hide(); });
    // Stores a pending edit in the line grid before the engine reads the invoices.
    list.lineGrid().commitEdit();
    report::PrintRun run;
    TInvoiceRunHooks hooks = runHooks(list);
    // Lets the engine finish the output file itself in the middle of the run.
    hooks.finishOutput = [&run] { run.finish(); };
    engine(hooks);
    // A run that ends early (no invoice, an error) completes the file here.
    run.finish();
}

void setDate(TDataModule1& dm, TF_DocList& list) {
    if (!beginMarked(list))
        return;
    // Today's date is proposed. Cancelling the picker leaves every date as it was.
    TDateTime date = DateTimeOfDate(QDate::currentDate());
    if (PickDateAt(date, 0, 0))
        SetMarkedInvoicesDate(dm, DateOfDateTime(date));
}

void setPeriodText(TDataModule1& dm, TF_DocList& list) {
    if (!beginMarked(list))
        return;
    QInputDialog box(&list);
    box.setWindowTitle(u"Zeitraumtext eingeben"_s);
    box.setLabelText(u"Zeitraumtext"_s);
    // The proposal is derived from the current row of the shared head table.
    box.setTextValue(ProposedPeriodText(dm.TabRechKopf()));
    box.setObjectName(u"ZeitraumBox"_s);
    if (box.exec() == QDialog::Accepted)
        SetMarkedInvoicesPeriodText(dm, box.textValue());
}

void handOverUpTo(TDataModule1& dm, TF_DocList& list) {
    // Mark mode is left before the hand-over, so the grid returns to normal browsing.
    list.head().setMarkMode(false);
    TDateTime limit = DateTimeOfDate(QDate::currentDate());
    const QRect frame = list.frameGeometry();
    // The date dialog is placed 542 and 376 pixels from the window's outer top-left corner.
    // Cancelling returns before the reopen guard exists, so the tables are reopened only after a
    // transfer has been tried.
    if (!EnterLimitDate(limit, frame.left() + 542, frame.top() + 376, EmptyDate,
                        u"An OP-Verwaltung übergeben bis einschl."_s, QString()))
        return;
    // The shared invoice tables are opened afresh afterwards, also after an error.
    const auto reopen = qScopeGuard([&] {
        widgets::guarded(&list, [&] {
            // Both tables are closed first, lines before heads, and then both are opened in the
            // same order.
            for (table::Table* t : {&dm.TabRechSatz(), &dm.TabRechKopf()})
                t->close();
            for (table::Table* t : {&dm.TabRechSatz(), &dm.TabRechKopf()})
                t->open();
        });
    });
    TransferBookedInvoicesUpTo(dm, DateOfDateTime(limit));
}

bool anyBooked(TF_DocList& list) {
    table::Table& h = list.headTable();
    // Gates the "OP-Übergabe" pop-up item. A closed or empty head table counts as not booked, so
    // IsInvoiceBooked is asked only when there is a current row.
    return h.isOpen() && !h.isEmpty() && IsInvoiceBooked(h);
}

QList<TDocListButton> markCommands(TDataModule1& dm) {
    // Six mark commands, each shown under its caption in the mark-mode pop-up.
    const std::pair<QString, TInvoiceMarkCommand> commands[] = {
        {u"Alle aus"_s, TInvoiceMarkCommand::AllOff},
        {u"Alle ein"_s, TInvoiceMarkCommand::AllOn},
        {u"manuelle Rechnungen aus"_s, TInvoiceMarkCommand::ManualOff},
        {u"manuelle Rechnungen ein"_s, TInvoiceMarkCommand::ManualOn},
        {u"Dauerrechnungen aus"_s, TInvoiceMarkCommand::RecurringOff},
        {u"Dauerrechnungen ein"_s, TInvoiceMarkCommand::RecurringOn},
    };
    QList<TDocListButton> items;
    for (const auto& [caption, command] : commands)
        items.append(
            TDocListButton{caption, QString(), QString(), TDocListRight::Always,
                           [&dm, command](TF_DocList&) { RunInvoiceMarkCommand(dm, command); }});
    return items;
}

// The shared invoice tables by reference count, while the invoice prints
// read the invoices.
class InvoiceTables {
public:
    // m_source is constructed before the body opens the tables and is destroyed only after the
    // destructor body has closed them. Copying is deleted, so each open is matched by exactly one
    // close.
    explicit InvoiceTables(TDataModule1& dm) : m_dm(dm) { OpenRechnungTables(dm, false); }
    ~InvoiceTables() { CloseRechnungTables(m_dm); }
    InvoiceTables(const InvoiceTables&) = delete;
    InvoiceTables& operator=(const InvoiceTables&) = delete;

private:
    RgPrintSourceScope m_source{RgSourceInvoices};
    TDataModule1& m_dm;
};

} // namespace

TDocListDecl RechnungListDeclaration(TDataModule1& dm) {
    TDocListDecl d;
    d.formName = u"F_Rechnung"_s;
    d.caption = u"Rechnungen"_s;
    d.right = kRight;
    d.placementFile = kPlacementFile01;
    d.placementSection = u"Rechnung"_s;
    d.helpPage = u"Rechnungen.html"_s;
    d.headTable = u"TabRechKopf"_s;
    d.lineTable = u"TabRechSatz"_s;
    // Each call makes a new holder, which keeps the tables open until the last shared_ptr to it is
    // released.
    d.openTables = [&dm] { return std::make_shared<InvoiceTables>(dm); };

    d.headGridName = u"DBGrid1"_s;
    d.headGridHint = u"Doppelklick: Vorschau der Rechnung"_s;
    d.headColumns = {
        {u"R_ObjektNr"_s, u"O-Nr."_s, 6},        {u"R_OMatch"_s, u"Objekt-Bezeichnung"_s, 22},
        {u"R_Nr"_s, u"Rech.-Nr."_s, 10},         {u"R_Intervall"_s, u"IV"_s, 3},
        {u"R_IVname"_s, u"Art/Intervall"_s, 14}, {u"R_PlanDatum"_s, u"Plan-Dat."_s, 10},
        {u"R_DatumDruck"_s, u"Rech.-D."_s, 10},  {u"R_KundenNr"_s, u"Kdnr."_s, 6},
        {u"R_KMatch"_s, u"Kundenname"_s, 20},    {u"R_ANr"_s, u"Vorlage"_s, 8},
        {u"R_Brutto"_s, u"Brutto"_s, 10},        {u"R_Selected"_s, u"Wahl"_s, 4}};
    // While marking, the interval-name column is hidden and the object-name column is widened by
    // 30.
    d.hiddenWhileMarking = u"R_IVname"_s;
    d.widenedWhileMarking = u"R_OMatch"_s;
    d.widenBy = 30;
    d.sortAndColumnsInPlacement = true;
    d.setMark = [](table::Table& head, bool mark) { return SetInvoiceMark(head, mark); };
    d.headRowBrush = [](widgets::RowReader& rows, int row) -> QBrush {
        // R_Buchung is read as bit flags. For example, a row with only the booked bit is drawn in
        // the booked colour, and a row with no bits set gets no brush.
        const int buchung = rows.value(row, u"R_Buchung"_s).toInt();
        if (buchung & kInvoiceInFibu)
            return kFibuColour;
        if (buchung & kInvoiceBooked)
            return kBookedColour;
        return Qt::NoBrush;
    };
    d.lineColumns = DocumentLineColumns();
    d.textFieldOrder = {u"R_VorspannText"_s, u"R_NachspannText"_s, u"R_KopfText"_s,
                        u"R_FussText"_s};
    d.kopfFussOnFootText = false;
    d.addressNumberCaption = u"Adress-Nr."_s;

    // The preview masks the number of an invoice not booked yet; the run
    // prints through the invoice engine.
    d.formType = 10000;
    d.print = [&dm](int id, bool preview, const QString& layout, QWidget* parent) {
        // The mask is taken from the current row of the shared head table, not from id, so that
        // row must be the invoice being printed.
        return PrintInvoice(id, !IsInvoiceBooked(dm.TabRechKopf()), preview, layout, parent);
    };
    d.previewNeedsHead = true;
    d.noun = u"Rechnungen"_s;
    d.listTitle = u"Rechnungen"_s;
    d.listTableName = u"Rechkopf.DB"_s;
    // The invoice is checked and opened as stored, which may be newer than
    // the row the list shows.
    d.openEditor = [&dm](const QString& nr) {
        table::Table& head = dm.TabRechKopf();
        // An empty number opens the editor on a new invoice. Otherwise the editor receives the
        // R_Nr of the current head row, and only when MayChangePaper allows an edit of the stored
        // invoice.
        if (nr.isEmpty())
            ShowRgEditForm(QString());
        else
            EditWithInvoiceEffects(
                head, [&] { ShowRgEditForm(FieldText(head, u"R_Nr"_s)); },
                [](table::Table& stored) {
                    return MayChangePaper(stored, InvoicePaper(), TPaperChange::Edit);
                });
    };
    d.editHint = u"Gewählte Rechnung bearbeiten"_s;
    d.newHint = u"Neue Rechnung schreiben"_s;

    // Marking also requires the edit right.
    d.markingRights.append(TDocListRight::Edit);
    // The host's print, delete and edit buttons get new object names, and print also gets a new
    // hint. The constructor below looks them up by these new names.
    d.buttonNames = {
        {u"btnDrucken"_s, {u"btnBuchen"_s, u"Markierte Rechnungen verbuchen und drucken"_s}},
        {u"btnLoeschen"_s, {u"btnDeleteRg"_s, QString()}},
        {u"btnEditor"_s, {u"sbtnEditRg"_s, QString()}}};
    // Replaces the host's own print and delete commands with the invoice run and the deletion of
    // the marked invoices.
    d.ownCommands = {
        {u"btnDrucken"_s,
         [&dm](TF_DocList& list) {
             printRun(list, [&](const TInvoiceRunHooks& h) { BookAndPrintMarkedInvoices(dm, h); });
         }},
        {u"btnLoeschen"_s, [&dm](TF_DocList& list) {
             if (beginMarked(list))
                 DeleteMarkedInvoices(dm);
         }}};
    d.extraButtons = {
        {u"Testdr&uck"_s, u"btnPrint"_s, u"Probeausdruck der markierten Rechnungen"_s,
         TDocListRight::Print,
         [&dm](TF_DocList& list) {
             printRun(list, [&](const TInvoiceRunHooks& h) { TestPrintMarkedInvoices(dm, h); });
         },
         u"btnDrucken"_s},
        {u"Rg-&Datum"_s, u"sbtnSetDate"_s, u"Rechnungsdatum der markierten Rechnungen setzen"_s,
         TDocListRight::Edit, [&dm](TF_DocList& list) { setDate(dm, list); }, u"btnLoeschen"_s},
        {u"Zei&traum"_s, u"sbtnZeitraum"_s, u"Zeitraumtext der markierten Rechnungen setzen"_s,
         TDocListRight::Edit, [&dm](TF_DocList& list) { setPeriodText(dm, list); },
         u"sbtnSetDate"_s},
        {u"Er&zeugen"_s, u"btnErzeugen"_s, u"Dauerrechnungen erzeugen"_s, TDocListRight::Create,
         [](TF_DocList& list) {
             // The recurring run works on all invoices, not on the marked ones, so mark mode is
             // left first.
             list.head().setMarkMode(false);
             RunRecurringBilling(RecurringCreateInvoices);
         },
         u"btnNeu"_s},
        {u"&OP-Überg."_s,
         u"btnRg2OP"_s,
         u"Gedruckte Rechnungen an die OP-Verwaltung übergeben"_s,
         TDocListRight::Export,
         [&dm](TF_DocList& list) { handOverUpTo(dm, list); },
         u"btnErzeugen"_s,
         {},
         true},
        {u"&RA-Liste"_s, u"sBtnRAListe"_s, u"Rechnungsausgangsliste drucken"_s,
         TDocListRight::Export,
         [&dm](TF_DocList& list) { RunRaListeButton(&list, 3, dm.TabRechKopf().indexName()); },
         u"btnRg2OP"_s},
        {u"RGV"_s, u"btnRgv"_s, u"Click: Rechnungsvorlagen einblenden"_s, TDocListRight::Always,
         [](TF_DocList&) {
             ShowRgvListForm();
             // The invoice prints of this window read the invoices again.
             RgPrintSource = RgSourceInvoices;
         }}};
    d.secondButtonRowFrom = u"btnErzeugen"_s;
    // Adds the copy-mark box to the search line under the name cbKopieVermerk, which the
    // constructor finds with findChild.
    d.searchLineWidget = [](TF_DocList& list) {
        return DocumentCopyMarkBox(list, u"cbKopieVermerk"_s);
    };
    d.runPanelCaption = u"Rechnungsdruck"_s;

    // "Rechnungsvorschau" needs the create right. "OP-Übergabe" needs the export right and is also
    // gated by anyBooked.
    d.headMenu = {{u"Rechnungsvorschau"_s, QString(), QString(), TDocListRight::Create,
                   [](TF_DocList&) { ShowRechplanForm(); }},
                  {u"OP-Übergabe"_s, QString(), QString(), TDocListRight::Export,
                   [&dm](TF_DocList&) { TransferCurrentInvoice(dm); }, QString(), &anyBooked}};
    d.markMenu = markCommands(dm);
    return d;
}

TF_Rechnung::TF_Rechnung(TDataModule1& dm, QWidget* parent)
    : TF_DocList(RechnungListDeclaration(dm), parent), m_dm(dm) {
    // TF_DocList's constructor has already built every control from the declaration, so the
    // lookups here find them by object name.
    btnWaehlen = button(u"btnWaehlen"_s);
    btnBuchen = button(u"btnBuchen"_s);
    btnPrint = button(u"btnPrint"_s);
    btnDeleteRg = button(u"btnDeleteRg"_s);
    sbtnSetDate = button(u"sbtnSetDate"_s);
    sbtnZeitraum = button(u"sbtnZeitraum"_s);
    sbtnEditRg = button(u"sbtnEditRg"_s);
    btnNeu = button(u"btnNeu"_s);
    btnErzeugen = button(u"btnErzeugen"_s);
    btnRg2OP = button(u"btnRg2OP"_s);
    sBtnRAListe = button(u"sBtnRAListe"_s);
    btnListe = button(u"btnListe"_s);
    btnRgv = button(u"btnRgv"_s);
    btnInfo = button(u"btnInfo"_s);
    cbKopieVermerk = findChild<QCheckBox*>(u"cbKopieVermerk"_s);
    // The run panels are dereferenced without a check.
    const TDocListRunPanels& panels = *runPanels();
    lbCounter = panels.lbCounter;
    PanelPrint = panels.PanelPrint;
    btnAbbruch = panels.btnAbbruch;
    PanelPause = panels.PanelPause;
    lbPause = panels.lbPause;
    actRechplan = menuAction(u"Rechnungsvorschau"_s);
    actOpUebergabe = menuAction(u"OP-Übergabe"_s);
    // A copy of the host's list of mark-mode actions.
    markActions = markMenuActions();
}

void TF_Rechnung::OPUebergabe() {
    // Going through runCommand shows any error and then shows the heads again on the same
    // document.
    if (!head().markMode())
        runCommand([this](TF_DocList&) { TransferCurrentInvoice(m_dm); });
}

void ShowRechnungForm() {
    TDataModule1& dm = DataModule1();
    // The declaration is built twice: once here for the host, and once in TF_Rechnung's
    // constructor for the window itself.
    ShowDocumentList(RechnungListDeclaration(dm),
                     [&dm](QWidget* parent) { return std::make_unique<TF_Rechnung>(dm, parent); });
}
