/*
 * Declares the invoice editor for the document-editor frame as one TDocEditDecl assembled from the
 * free functions above it. Head-field callbacks and session hooks share state through the form's
 * state map: the manual flag, the object id and the print form. createInvoice or openInvoice write
 * these before lockFields reads the manual flag. The rules on whether the object, customer or
 * number may change come from invoicing helpers. ShowRgEditForm opens an invoice by number, and
 * FocusRgEditColumn forwards to a registered hook.
 */
#include "commercial/gui/editors/tf_rgedit.h"

#include "commercial/documents/documentediting.h"
#include "commercial/documents/documentrules.h"
#include "commercial/documents/documentservices.h"
#include "commercial/documents/documentsupport.h"
#include "commercial/documents/headaddresses.h"
#include "commercial/documents/headfills.h"
#include "commercial/documents/linerules.h"
#include "commercial/documents/positionnumbers.h"
#include "commercial/documents/positiontable.h"
#include "commercial/gui/editors/doceditparts.h"
#include "commercial/gui/editors/documentnumberdialog.h"
#include "commercial/gui/editors/documentpickers.h"
#include "commercial/gui/editors/tf_docedit.h"
#include "commercial/invoicing/invoiceediting.h"
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/lookups/lookups.h"
#include "core/data/worktables/printforms.h"
#include "core/datagui/tf_selform.h"
#include "core/gui/placement.h"
#include "core/messages/messages.h"
#include "core/settings/programsettings.h"
#include "core/values/datetimevalue.h"
#include "masterdata/dialogs/datepickers.h"
#include "masterdata/dialogs/pickers.h"
#include "platform/table/table.h"
#include "platform/widgets/dbedit.h"

#include <QDate>
#include <QWidget>

using namespace Qt::StringLiterals;
using table::Table;
using widgets::FieldKind;

namespace {

// State key: true for a new invoice and for an existing one with R_Creator 1.
const QString kManual = u"manual"_s;
const QString kObjektId = DocEditObjektId;
const QString kPrintForm = u"printForm"_s;
// The print-form type passed to the chooser for R_PrintFormNo.
constexpr int kInvoiceFormType = 10000;

// A new invoice counts as manual even without the state key.
bool newOrManual(TF_DocEdit& form) {
    return form.isNew() || form.state().value(kManual).toBool();
}

void setReadOnly(TF_DocEdit& form, const QString& field, bool readOnly) {
    if (auto* edit = form.fieldEditorAs<widgets::DbEdit>(field))
        edit->setAlwaysReadOnly(readOnly);
}

// Which head fields may be typed into: the number only in service mode, the
// customer only on a manual invoice; object and dates only through their
// dialogs.
void lockFields(TF_DocEdit& form) {
    // Example: outside service mode R_Nr is read-only. On an existing invoice with R_Creator other
    // than 1, the customer number and R_KMatch are read-only too.
    setReadOnly(form, u"R_Nr"_s, !ServiceMode);
    setReadOnly(form, u"R_ObjektNr"_s, true);
    setReadOnly(form, u"R_DatumDruck"_s, true);
    const bool manual = newOrManual(form);
    setReadOnly(form, u"R_KundenNr"_s, !manual);
    setReadOnly(form, u"R_KMatch"_s, !manual);
    setReadOnly(form, u"S_SrcNr"_s, true);
}

// Head fields.

void pickObjekt(TF_DocEdit& form, QWidget&) {
    // The refusal depends on whether the invoice is new or manual and whether it already has
    // lines. A non-empty message is shown and stops the change.
    const QString refusal = InvoiceObjektRefusal(newOrManual(form), form.hasLines());
    if (!refusal.isEmpty()) {
        ShowError(refusal);
        return;
    }
    Table& head = form.head();
    const int nr = ChooseOtherObjekt(form);
    if (nr == 0)
        return;
    // The object id goes into state, where copyFrom reads it back to filter orders and delivery
    // notes.
    FillKopfFromObjekt(head, nr);
    form.state().insert(kObjektId, GetObjektIdByNr(nr));
}

void pickKunde(TF_DocEdit& form, QWidget&) {
    // When the customer may not change, this ends without a message.
    if (!InvoiceCustomerChangeable(newOrManual(form), ServiceMode))
        return;
    Table& head = form.head();
    const int current = FieldInt(head, u"R_KundenNr"_s);
    const int nr =
        SelectKunde(current, 340, EditorLeft(form, 200), EditorTop(form, 240), form.sortField());
    // 0 is a cancel; picking the same customer again refills nothing and asks nothing.
    if (nr == 0 || nr == current)
        return;
    FillKopfFromKunde(head, nr, [] { return AskYesNo(UseCustomerAddressText); });
}

void pickDatum(TF_DocEdit& form, QWidget& editor) {
    Table& head = form.head();
    const table::Field& field = head.field(u"R_DatumDruck"_s);
    // A null R_DatumDruck starts the calendar at EmptyDate, and a cancel changes nothing.
    TDateTime date = field.isNull() ? EmptyDate : DateTimeOfDate(field.asDate());
    if (!PickDateBelow(editor, date))
        return;
    // Head and lines are handed over together, so ChangeInvoiceDate can carry the new date into
    // both.
    ChangeInvoiceDate(head, form.lines(), DateOfDateTime(date));
}

void pickNummer(TF_DocEdit& form, QWidget& editor) {
    Table& head = form.head();
    // Only a booked invoice may be renumbered; a provisional one shows ProvisionalInvoiceNrText.
    if (!InvoiceIsBooked(head)) {
        ShowError(ProvisionalInvoiceNrText);
        return;
    }
    // The number dialog is anchored at the editor's bottom-left corner, in screen coordinates.
    const QPoint below = editor.mapToGlobal(QPoint(0, editor.height()));
    ChangeDocumentNumber(TDocKind::Rechnung, below.x(), below.y(), 260, head, u"Rechnungsnummer"_s,
                         u"R_DatumDruck"_s);
}

void pickPrintForm(TF_DocEdit& form, QWidget& editor) {
    const int id = ChoosePrintFormForField(&editor, &form.head().field(u"R_PrintFormNo"_s),
                                           kInvoiceFormType, true);
    form.state().insert(kPrintForm, id);
}

void copyFrom(TF_DocEdit& form, TDocSource source) {
    Table& head = form.head();
    // nr serves as both input and output. Copying from an invoice starts the picker at this
    // invoice's own number; other sources start empty, and SelectVorlage fills in the choice.
    QString nr = source == TDocSource::Rechnung ? FieldText(head, u"R_Nr"_s) : QString();
    // Orders and delivery notes are offered for the invoice's object: the id in state is turned
    // back into its number. Every other source passes 0.
    const int objektNr = source == TDocSource::Auftrag || source == TDocSource::Lieferschein
                             ? GetObjektNrById(form.state().value(kObjektId).toInt())
                             : 0;
    if (!SelectVorlage(source, 240, EditorLeft(form, 140), EditorTop(form, 80), {},
                       GetDocSourceCaption(source), objektNr, nr))
        return;
    // The return value counts what was copied; 0 shows NoValidRecordsText.
    if (CopyIntoInvoice(source, nr, head, form.lines()) == 0)
        ShowError(NoValidRecordsText);
}

// The session.

void createInvoice(TF_DocEdit& form) {
    // A new invoice gets the invoice kind's default print form and today's date. It is marked
    // manual and has no object yet.
    const int printForm = DefaultPrintFormOfKind(int(TDocKind::Rechnung));
    AppendManualInvoiceHead(form.head(), printForm, QDate::currentDate());
    form.state().insert(kManual, true);
    form.state().insert(kObjektId, 0);
    form.state().insert(kPrintForm, printForm);
    lockFields(form);
}

void openInvoice(TF_DocEdit& form) {
    Table& head = form.head();
    Table& lines = form.lines();
    // R_Creator 1 marks an existing invoice as manual, which lockFields and the pickers then read.
    form.state().insert(kManual, FieldInt(head, u"R_Creator"_s) == 1);
    form.state().insert(kObjektId, GetObjektIdByNr(FieldInt(head, u"R_ObjektNr"_s)));
    int printForm = FieldInt(head, u"R_PrintFormNo"_s);
    // A print form below 1 is replaced by the kind's default and written into the head, which is
    // put into edit state.
    if (printForm < 1) {
        printForm = DefaultPrintFormOfKind(int(TDocKind::Rechnung));
        head.edit();
        head[u"R_PrintFormNo"_s] = printForm;
    }
    form.state().insert(kPrintForm, printForm);
    // Numbers written before the scaled scheme.
    if (!lines.isEmpty() && FieldInt(lines, u"S_PosNr"_s) < MinPosNr)
        NormalizeAllPosNr(lines);
    // The grid starts on the first line; an empty lines table is left alone.
    if (!lines.isEmpty())
        lines.first();
    // Called last, after the manual flag is in state.
    lockFields(form);
}

} // namespace

TDocEditDecl RgEditDeclaration() {
    TDocEditDecl d;
    d.formClass = u"TF_RgEdit"_s;
    d.designCaption = u"Rechnungen bearbeiten"_s;
    d.newCaption = u"Rechnung erfassen"_s;
    d.editCaption = u"Rechnung bearbeiten"_s;
    d.headTable = u"TabRechKopf"_s;
    d.lineTable = u"TabRechSatz"_s;
    // The invoice tables are opened and closed through OpenRechnungTables and CloseRechnungTables
    // for each session.
    d.openTables = [] { OpenRechnungTables(DataModule1(), false); };
    d.closeTables = [] { CloseRechnungTables(DataModule1()); };
    d.focusHook = &DocumentFormHooks::FocusRgEditColumn;

    const QString change = u"Ändern: Doppelclick"_s;
    const QString choose = u"Auswahl: Doppelclick"_s;
    d.head = {
        {ObjectAddressGroup(pickObjekt), 6},
        {Grouped(u"Rechnung"_s,
                 {Hinted(DocFieldOf(u"Rg-&Nr."_s, u"R_Nr"_s, 9, pickNummer), change),
                  Hinted(DocFieldOf(u"Rg-&Datum"_s, u"R_DatumDruck"_s, 10, pickDatum), change),
                  DocFieldOf(u"Zeit&raum"_s, u"R_ZeitraumTxt"_s),
                  Hinted(DocFieldOf(u"K&unde"_s, u"R_KundenNr"_s, 6, pickKunde), choose),
                  SameLine(DocFieldOf({}, u"R_KMatch"_s)),
                  Hinted(DocFieldOf(u"&Zahlbed."_s, u"R_ZahlBed"_s, 0, PickZahlbed, true), choose),
                  DocFieldOf(u"Skonto Tage"_s, u"R_ZahlBedTage"_s, 3),
                  SameLine(DocFieldOf(u"%"_s, u"R_ZahlBedSkonto"_s, 5)),
                  DocFieldOf(u"Skonto 2 Tage"_s, u"R_ZahlBedTage2"_s, 3),
                  SameLine(DocFieldOf(u"%"_s, u"R_ZahlBedSkonto2"_s, 5)),
                  DocFieldOf(u"Netto Tage"_s, u"R_ZahlBedNettoTage"_s, 3),
                  SameLine(ReadOnlyField(DocFieldOf(u"fällig"_s, u"R_FaelligDatum"_s, 10)))}),
         6},
        {Grouped(u"Sonstiges"_s,
                 {Hinted(DocFieldOf(u"Sachbearb."_s, u"R_Betreuer"_s, 0, PickBetreuer), choose),
                  Hinted(DocFieldOf(u"Formular"_s, u"R_PrintFormNo"_s, 6, pickPrintForm), choose),
                  PrintFormNameField(pickPrintForm),
                  Hinted(DocFieldOf(u"Buchungstext"_s, u"R_Buchtext"_s),
                         u"Buchungstext für Fibu-Übergabe"_s),
                  Hinted(DocFieldOf(u"Erlöskonto"_s, u"R_FibuKonto2"_s, 7),
                         u"Erlös-(Gegen-)Konto für Fibu-Übergabe"_s),
                  DocFieldOf(u"Beschreibung"_s, u"R_Beschreibung"_s)}),
         5},
    };
    d.headFooter = DocumentSumsFooter();
    d.addressMenu = HeadAddressActions();

    d.gridName = u"GridRech"_s;
    d.columns = {
        {u"S_PosNr"_s, u"Pos"_s, 6},
        DocumentKindColumn(u"Art"_s, 9),
        {u"S_Menge"_s, u"Mge"_s, 7},
        {u"S_MengBez"_s, u"Einheit"_s, 7},
        {u"S_Kurztext"_s, u"Rechnungstext"_s, 28},
        {u"S_EPreis"_s, u"E.-Preis"_s, 9},
        {u"S_Mwst"_s, u"St %"_s, 5, true},
        {u"S_Netto"_s, u"Netto"_s, 9, true},
        {u"S_Brutto"_s, u"Brutto"_s, 9, true},
        {u"S_QuellNr"_s, u"Herkunft"_s, 10, true},
    };
    d.columnActions = {
        {u"S_Menge"_s, PickOfLineType},
        {u"S_Mwst"_s, PickLineVatRate},
        {u"S_MengBez"_s, PickLineUnit},
    };
    // Built once and placed after the cost-type field in the line fields.
    TDocField kostartName = KostartNameField();
    auto lineTypePick = [](TF_DocEdit& form, QWidget&) {
        if (form.lineTakesCommands())
            PickOfLineType(form);
    };
    // The cost-type picker, like the line-type picker, opens only when the current line takes
    // commands; a double-click on Kurztext also opens the line-type picker.
    d.lineFields = {
        Hinted(DocFieldOf(u"K&ostenart"_s, u"S_ErloesKonto"_s, 6,
                          [](TF_DocEdit& form, QWidget&) {
                              if (form.lineTakesCommands())
                                  PickKostart(form);
                          }),
               choose),
        kostartName,
        Hinted(DocFieldOf(u"Art./Lst-Nr."_s, u"S_SrcNr"_s, 0, lineTypePick), choose),
        DocFieldOf(u"Kurztext"_s, u"S_Kurztext"_s, 0, lineTypePick),
    };
    // The five buttons are always present; none depends on a setting.
    d.lineButtons = {
        {u"Artikel (F3)"_s, Qt::Key_F3, [](TF_DocEdit& form) { PickLineArtikel(form, false); }},
        {u"Leistung (F4)"_s, Qt::Key_F4, PickLineTaetigkeit},
        {u"Kostenart (F5)"_s, Qt::Key_F5, PickKostart},
        {u"ObjektArt. (F7)"_s, Qt::Key_F7, [](TF_DocEdit& form) { PickLineArtikel(form, true); }},
        {u"Fremdleist. (F8)"_s, Qt::Key_F8, PickLineFremdleistung},
    };
    d.copyButton = u"Vorlage(F6)"_s;
    d.copyKey = Qt::Key_F6;
    const TDocSource lieferschein = TDocSource::Lieferschein;
    d.copySources = {
        {u"&Lieferschein übernehmen"_s, lieferschein, true},
        {u"Rechnungs&vorlage übernehmen"_s, TDocSource::Rechnungsvorlage},
        {u"&Angebot übernehmen"_s, TDocSource::Angebot},
        {u"A&uftrag übernehmen"_s, TDocSource::Auftrag},
        {u"&Rechnung übernehmen"_s, TDocSource::Rechnung},
        {u"Gutschrift übernehmen"_s, TDocSource::Gutschrift},
        {u"Lieferschein aus Ablage einfügen"_s, ArchiveSource(lieferschein)},
        {u"Angebot aus Ablage einfügen"_s, ArchiveSource(TDocSource::Angebot)},
        {u"Auftrag aus Ablage einfügen"_s, ArchiveSource(TDocSource::Auftrag)},
        {u"Rechnung aus Ablage einfügen"_s, ArchiveSource(TDocSource::Rechnung)},
        {u"Gutschrift aus Ablage einfügen"_s, ArchiveSource(TDocSource::Gutschrift)},
    };
    d.copyFrom = copyFrom;
    d.lineMenu = {{u"Preis als Sonderpreis merken"_s, RememberSpecialPrice}};
    // The special-price entry is offered only on lines whose position type is 0.
    d.lineMenuWhen = [](TF_DocEdit& form) { return LinePosTyp(form) == 0; };
    d.helpPage = u"Rechnungen.html"_s;
    d.createHead = createInvoice;
    d.openExisting = openInvoice;
    return d;
}

void ShowRgEditForm(const QString& nr) {
    // The result of OpenDocumentEditor is not used.
    OpenDocumentEditor(RgEditDeclaration(), nr);
}

void FocusRgEditColumn(const QString& fieldComponentName) {
    // With no hook registered the call does nothing.
    if (const auto& hook = DocumentFormHooksRegistry().FocusRgEditColumn)
        hook(fieldComponentName);
}
