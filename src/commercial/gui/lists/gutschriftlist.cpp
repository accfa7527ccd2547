#include "commercial/gui/lists/gutschriftlist.h"

#include "commercial/companysettings.h"
#include "commercial/documents/bookedpapers.h"
#include "commercial/documents/documentlists.h"
#include "commercial/documents/heldpapers.h"
#include "commercial/gui/billing/rgvlistform.h"
#include "commercial/gui/editors/tf_gsedit.h"
#include "commercial/gui/lists/doclisthead.h"
#include "commercial/gui/lists/tf_doclist.h"
#include "commercial/invoicing/creditnotes.h"
#include "commercial/invoicing/invoicemarks.h"
#include "commercial/invoicing/paperrebooking.h"
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/documentrules/dockinds.h"
#include "core/data/documentrules/paperbookingstate.h"
#include "core/data/numbers/docnumbers.h"
#include "core/data/worktables/printforms.h"
#include "core/data/worktables/reportsource.h"
#include "core/messages/countedtext.h"
#include "core/messages/messages.h"
#include "core/settings/formplacement.h"
#include "datasafety/autobackup.h"
#include "datasafety/documentarchive/archivewindows.h"
#include "platform/errors.h"
#include "platform/report/printjob.h"
#include "platform/table/table.h"
#include "platform/widgets/rowreader.h"
#include "printing/documents/documentprints.h"
#include "printing/forms/printprotocol.h"
#include "printing/gui/printbutton.h"
#include "printing/gui/ralistebutton.h"

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QCoreApplication>
#include <QScopeGuard>

using namespace Qt::StringLiterals;
using table::Table;

namespace {

const int kFormType = 14000;

Table& gsHeads() {
    return DataModule1().TabGsKopf();
}

bool printNote(int id, bool preview, const QString& layout, QWidget* parent) {
    return PrintCreditNote(id, false, preview, layout, parent);
}

// The layout of a run: each note's own form of the type, else the default
// credit-note form.
PrintLayout runLayout() {
    return PrintLayout::form(DefaultPrintFormOfKind(int(TDocKind::Gutschrift)));
}

QString printQuestion(int count) {
    return CountedText(count,
                       u"Sie haben %1 Gutschrift(en) gewählt.\rMöchten Sie diese Gutschrift(en) "
                       u"wirklich drucken?"_s,
                       u"Sie haben 1 Gutschrift gewählt.\rMöchten Sie diese Gutschrift wirklich "
                       u"drucken?"_s);
}

// Mark mode on, the marked notes counted ("Es sind keine Sätze markiert!"
// when none, mark mode staying on); the count, 0 when none.
int beginMarked(TF_DocList& list) {
    int count = 0;
    list.head().beginMarkedCommand([&] {
        count = CountMarkedDocuments(u"LumoDB"_s, gsHeads().tableName());
        if (count == 0)
            ShowInfo(u"Es sind keine Sätze markiert!"_s);
        return count;
    });
    return count;
}

// Prints each marked note once; R_Drucke + 1 and unmarked after its print.
void printMarked(TF_DocList& list) {
    const PrintLayout fallback = runLayout();
    // One PDF file (or printer) for the whole run, asked for once.
    report::PrintRun run;
    PrintMarkedDocuments(
        gsHeads(),
        [&](int id, int stored) {
            // A note that did not go out whole is not counted; the run ends there.
            if (!printNote(id, false, DocumentPrintLayout(stored, kFormType, fallback).layoutPath(),
                           &list))
                throw Abort{};
            QCoreApplication::processEvents();
        },
        ShowPrintFailure);
    run.finish();
}

void drucken(TF_DocList& list) {
    const int count = beginMarked(list);
    if (count == 0 || !AskYesNo(printQuestion(count))) {
        list.head().setMarkMode(true);
        return;
    }
    if (OfferRunBackup(DataModule1(), u"F_AutoSichernRechDruck"_s, u"Rechnungserstellung"_s,
                       AutoBackupComment(u"Autosicherung vor Gutschriftendruck am "_s)) ==
        AutoBackupOutcome::Stopped) {
        list.head().setMarkMode(true);
        return;
    }
    list.head().setMarkMode(false);
    list.head().sortBy(u"R_ObjektNr"_s);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    QString bookedNotPrinted;
    {
        const GutschriftRun run;
        BookMarkedGutschriften(gsHeads(), [](const QString& text) { ShowError(text); });
        list.refreshHeads();
        printMarked(list);
        // What the print left marked (the PDF file not chosen, a print cancelled
        // or failed) is booked but not printed: named before the marks go.
        bookedNotPrinted = BookedNotPrintedText(
            CreditNotePaper(),
            MarkedDocumentNumbers(
                gsHeads(),
                [](Table& h) { return (FieldInt(h, u"R_Buchung"_s) & kGutschriftBooked) != 0; }),
            false);
        UnmarkAllGutschriften(gsHeads());
    }
    if (!bookedNotPrinted.isEmpty())
        ShowInfo(bookedNotPrinted);
}

void testdruck(TF_DocList& list) {
    const int count = beginMarked(list);
    list.head().setMarkMode(false);
    if (count == 0 || !AskYesNo(u"Probeausdruck:\r\r"_s + printQuestion(count)))
        return;
    const PrintLayout fallback = runLayout();
    int printed = 0;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        report::PrintRun run;
        // A test print changes nothing but the mark.
        for (int id : MarkedDocumentIds(gsHeads())) {
            Table& h = gsHeads();
            if (!h.locate({u"R_ID"_s}, {id}))
                continue;
            const int stored = FieldInt(h, u"R_PrintFormNo"_s);
            // A note that did not go out whole stays marked and uncounted; the run ends there.
            if (!printNote(id, false, DocumentPrintLayout(stored, kFormType, fallback).layoutPath(),
                           &list))
                break;
            QCoreApplication::processEvents();
            if (h.locate({u"R_ID"_s}, {id}))
                WriteDocumentMark(h, false);
            ++printed;
        }
        run.finish();
    }
    list.refreshHeads();
    ShowInfo(CountedText(printed, u"Es wurden %1 Datensätze gedruckt."_s,
                         u"Es wurde 1 Datensatz gedruckt."_s));
}

void loeschen(TF_DocList& list) {
    const int count = beginMarked(list);
    if (count == 0)
        return;
    const bool confirmed = AskYesNo(u"Möchten Sie diese Gutschrift(en) wirklich löschen?"_s);
    const bool stopped =
        confirmed &&
        OfferAutomaticBackup(AutoBackupSwitch::Ask, u"Löschen der Gutschriften"_s,
                             AutoBackupComment(u"Autosicherung vor Gutschriftenlöschung am "_s)) ==
            AutoBackupOutcome::Stopped;
    list.head().setMarkMode(false);
    if (!confirmed || stopped)
        return;
    int deleted = 0;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        deleted = DeleteMarkedGutschriften(gsHeads());
    }
    list.refreshHeads();
    ShowInfo(CountedText(deleted, u"Es wurden %1 Datensätze gelöscht."_s,
                         u"Es wurde 1 Datensatz gelöscht."_s));
}

void ablage(TF_DocList& list) {
    Table& h = gsHeads();
    UnmarkAllGutschriften(h);
    list.refreshHeads();
    if (h.isEmpty())
        return;
    if (!AskYesNo(u"Möchten Sie die markierte Gutschrift in die Datenablage überstellen?"_s))
        return;
    // One whose re-booking in the editor was cut off is booked again first,
    // unless another workstation has it in its editor now.
    if (FieldInt(h, u"R_Buchung"_s) & kPaperTakenBackBit) {
        const HeldPaper held(h, CreditNotePaper(), u"abgelegt"_s);
        BookAgainWhenCutOffNow(h);
    }
    if ((FieldInt(h, u"R_Buchung"_s) & kGutschriftBooked) == 0) {
        ShowError(u"Die gewählte Gutschrift wurde noch nicht gedruckt!"_s);
        return;
    }
    const QString nr = FieldText(h, u"R_Nr"_s);
    if (DocNrExists(nr, u"AblageDB"_s, h.tableName())) {
        ShowError(u"Gutschrift-Nr "_s + nr + u" ist bereits in der Datenablage enthalten!"_s);
        return;
    }
    // The mark alone: the move writes the journal row in the note's own
    // transaction, so a cancelled or refused move writes none.
    WriteDocumentMark(h, true);
    {
        // The archive run may close the shared tables; the list needs them
        // open again, also after a failure.
        auto reopen = qScopeGuard([] {
            TDataModule1& dm = DataModule1();
            for (Table* t : {&dm.TabGsKopf(), &dm.TabPosArt(), &dm.TabGsSatz()})
                if (!t->isOpen())
                    t->open();
        });
        ArchiveDocuments(ArchiveFamily::CreditNotes);
    }
    // What stayed (refused or cancelled) loses its mark.
    UnmarkAllGutschriften(gsHeads());
}

// The note is checked and opened as stored, which may be newer than the row
// the list shows.
void openEditor(const QString& nr) {
    if (nr.isEmpty()) {
        EditGutschrift(nr);
        return;
    }
    Table& h = gsHeads();
    EditWithGutschriftEffects(
        h, [&] { EditGutschrift(FieldText(h, u"R_Nr"_s)); },
        [](Table& stored) {
            return MayChangePaper(stored, CreditNotePaper(), TPaperChange::Edit);
        });
}

QBrush rowBrush(widgets::RowReader& rows, int row) {
    const int buchung = rows.value(row, u"R_Buchung"_s).toInt();
    if (buchung & kGutschriftJournalled)
        return QColor(0x88, 0x88, 0x88);
    if (buchung & kGutschriftInFibu)
        return QColor(0x66, 0xAA, 0xCC);
    // A note booked again in an editor stands unbooked there meanwhile: it is
    // shown as the booked note it is.
    if (PaperWasBooked(buchung))
        return QColor(0x7C, 0x76, 0xFC);
    return Qt::NoBrush;
}

} // namespace

TDocListDecl GutschriftListDeclaration() {
    TDocListDecl d;
    d.formName = u"TF_Gutschrift"_s;
    d.caption = u"Gutschriften"_s;
    d.right = 25;
    d.placementFile = kPlacementFile02;
    d.placementSection = u"Gutschrift"_s;
    d.helpPage = u"Rechnungen.html"_s;
    d.headTable = u"TabGsKopf"_s;
    d.lineTable = u"TabGsSatz"_s;
    d.lookupTables = {u"TabPosArt"_s};
    d.headGridName = u"GridGsKopf"_s;
    const widgets::GridColumn mark = DocumentMarkColumn(u"  Wahl  "_s, 6);
    d.headColumns = {
        {u"R_Nr"_s, u"Gutschr.-Nr."_s, 10}, {u"R_DatumDruck"_s, u"GS-Datum"_s, 10},
        {u"R_ObjektNr"_s, u"O-Nr."_s, 6},   {u"R_OMatch"_s, u"Objekt-Bezeichnung"_s, 24},
        {u"R_KundenNr"_s, u"Kdnr."_s, 6},   {u"R_KMatch"_s, u"Kundenname"_s, 24},
        {u"R_Brutto"_s, u"Brutto"_s, 10},   mark};
    d.hiddenWhileMarking = u"R_Brutto"_s;
    d.firstSortField = u"R_ObjektNr"_s;
    d.lineColumns = DocumentLineColumns();
    d.formType = kFormType;
    d.print = printNote;
    d.noun = u"Gutschriften"_s;
    d.nounOne = u"diese Gutschrift"_s;
    d.archive = ArchiveFamily::CreditNotes;
    d.listTitle = u"Gutschriften"_s;
    d.listTableName = u"GSkopf.DB"_s;
    d.openEditor = openEditor;
    d.editHint = u"Gewählte Gutschrift bearbeiten"_s;
    d.newHint = u"Neue Gutschrift schreiben"_s;
    d.extraButtons = {{u"Testdr&uck"_s, u"btnTestdruck"_s,
                       u"Markierte Gutschriften zur Probe drucken"_s, TDocListRight::Print,
                       testdruck},
                      // The journal's rows of the period are marked for the print: it
                      // needs the journal's right, asked before the period is.
                      {u"&RA-Liste"_s,
                       u"btnRaListe"_s,
                       u"Rechnungsausgangsliste drucken"_s,
                       TDocListRight::Export,
                       [](TF_DocList& list) { RunRaListeButton(&list, 1, gsHeads().indexName()); },
                       {},
                       {},
                       true},
                      {u"RGV"_s, u"btnRgv"_s, u"Rechnungsvorlagen einblenden"_s,
                       TDocListRight::Always, [](TF_DocList&) { ShowRgvListForm(); }}};
    d.setMark = [](Table& head, bool on) { return SetGutschriftMark(head, on); };
    d.markingRights.append(TDocListRight::Edit);
    d.headRowBrush = rowBrush;
    d.ownCommands = {
        {u"btnDrucken"_s, drucken}, {u"btnLoeschen"_s, loeschen}, {u"btnAblage"_s, ablage}};
    d.searchLineWidget = [](TF_DocList& list) { return DocumentCopyMarkBox(list, u"cbKopie"_s); };
    return d;
}

void ShowGutschriftForm() {
    RgPrintSourceScope source(0);
    ShowDocumentList(GutschriftListDeclaration());
}
