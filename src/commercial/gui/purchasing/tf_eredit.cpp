/*
 * Declares the incoming-invoice editor as one TDocEditDecl for the shared document-editor frame:
 * grouped head fields, line columns, pickers keyed by column and key, and callbacks for setup,
 * creating, opening and finishing. The supplier's address fields are display-only and share one
 * SupplierBlock, which runs a new lookup only when the head's supplier number changes. Each picker
 * reads the current value and opens a selection dialog. It returns without writing when the dialog
 * gives 0, an empty result or the unchanged value, and otherwise hands the choice to an
 * incoming-invoice editing call whose refusal is shown as an error. F6 and the "Bestellung (F6)"
 * button both run takeOverOrder, which fills lines from a chosen purchase order.
 */
#include "commercial/gui/purchasing/tf_eredit.h"

#include "commercial/bookings/costbookings.h"
#include "commercial/documents/documentediting.h"
#include "commercial/documents/linerules.h"
#include "commercial/gui/editors/doceditparts.h"
#include "commercial/gui/editors/tf_docedit.h"
#include "commercial/purchasing/incominginvoiceediting.h"
#include "core/data/dbhelpers.h"
#include "core/data/lookups/lookups.h"
#include "core/data/numbers/counters.h"
#include "core/data/worktables/printforms.h"
#include "core/messages/messages.h"
#include "masterdata/dialogs/pickers.h"
#include "masterdata/dialogs/selectliefartikel.h"
#include "platform/table/table.h"
#include "platform/widgets/dbedit.h"

#include <QDate>
#include <QHash>
#include <QKeySequence>
#include <QShortcut>
#include <memory>

using namespace Qt::StringLiterals;
using table::Table;

namespace {

// The one print-form type passed to the head print-form picker, to FirstUserPrintForm on create,
// and to SameFormType on open.
constexpr int kFormType = 57000;
// Key in form.state() that keeps the order picker's sort between F6 calls of the same editor.
const QString kOrderSort = u"orderSort"_s;

// The supplier's address beside its number, read once per supplier shown.
class SupplierBlock {
public:
    // Reloads only when R_KundenNr differs from the cached number, so the six display fields of
    // one head row cost one query. For number 0, or a supplier missing from Liefrnt.db, the hash
    // stays empty and every field shows an empty string.
    QString text(Table& head, const QString& field) {
        const int nr = FieldInt(head, u"R_KundenNr"_s);
        if (nr != m_nr) {
            m_nr = nr;
            m_texts.clear();
            if (nr != 0) {
                auto supplier =
                    OpenTempTableWhere(u"LumoDB"_s, u"Liefrnt.db"_s, u"K_Nr=%1"_s.arg(nr));
                if (!supplier->isEmpty())
                    for (const QString& f : {u"K_Name1"_s, u"K_Name2"_s, u"K_Name3"_s,
                                             u"K_Strasse"_s, u"K_Plz"_s, u"K_Ort"_s})
                        m_texts.insert(f, FieldText(*supplier, f));
            }
        }
        return m_texts.value(field);
    }

private:
    // Starts at -1 so the first call always sets the cache, including for supplier number 0.
    int m_nr = -1;
    QHash<QString, QString> m_texts;
};

// The bound name drops the first two characters of the field, so "K_Name1" becomes "KundenName1".
// The lambda holds the shared block, so all address fields read one cache.
TDocField supplierField(const QString& caption, const QString& field,
                        const std::shared_ptr<SupplierBlock>& block, int width = 0) {
    TDocField f = DocFieldOf(caption, u"Kunden"_s + field.mid(2), width);
    f.decl.kind = widgets::FieldKind::Display;
    f.decl.display = [block, field](Table& head) { return block->text(head, field); };
    return f;
}

// Called from both createInvoice and openInvoice; a field whose editor is not a DbEdit is skipped.
void lockFields(TF_DocEdit& form) {
    // Chosen, not typed: the pickers stay on Alt+W and the double-click.
    for (const QString& f : {u"R_KundenNr"_s, u"R_FaelligDatum"_s})
        if (auto* edit = form.fieldEditorAs<widgets::DbEdit>(f))
            edit->setAlwaysReadOnly(true);
}

// Head.

void pickLieferant(TF_DocEdit& form, QWidget&) {
    // Returns without writing on 0 (no choice) or on the current number. A false result from the
    // assignment is reported as an unknown entry.
    Table& head = form.head();
    const int current = FieldInt(head, u"R_KundenNr"_s);
    const int nr = SelectLieferant(current, 340, EditorLeft(form, 200), EditorTop(form, 140),
                                   form.sortField());
    if (nr == 0 || nr == current)
        return;
    if (!AssignIncomingInvoiceSupplier(head, nr))
        ShowError(DbEntryNotFoundText);
}

// Anchors the print-form choice at the editor whose picker was used.
void pickPrintForm(TF_DocEdit& form, QWidget& editor) {
    ChooseHeadPrintForm(form, &editor, kFormType);
}

// The head button's variant, anchored at the R_PrintFormNo editor.
void choosePrintForm(TF_DocEdit& form) {
    ChooseHeadPrintForm(form, form.fieldEditor(u"R_PrintFormNo"_s), kFormType);
}

// Lines and head change together or not at all; the head is posted only while it is being edited.
void recalculate(TF_DocEdit& form) {
    Table& head = form.head();
    Table& lines = form.lines();
    ChangeAllOrNothing(u"Die Summen konnten nicht berechnet werden."_s, {&lines, &head}, [&] {
        RecalcDocumentSums(lines, head);
        if (head.isEditing())
            head.post();
    });
}

// Pending head edits are posted first, so the order picker is filtered by the stored supplier
// number. The sort is written back even when no order is chosen.
void takeOverOrder(TF_DocEdit& form) {
    Table& head = form.head();
    if (head.isEditing())
        head.post();
    QString sort = form.state().value(kOrderSort).toString();
    const int id = SelectBestellung(0, FieldInt(head, u"R_KundenNr"_s), 340, sort,
                                    EditorTop(form, 140), EditorLeft(form, 80));
    form.state().insert(kOrderSort, sort);
    if (id == 0)
        return;
    QStringList withoutCostType;
    // A negative result means the order was not found. Otherwise the lines taken over without a
    // cost type are listed.
    if (TakeOverPurchaseOrder(head, form.lines(), id, &withoutCostType) < 0)
        ShowError(DbEntryNotFoundText);
    else if (!withoutCostType.isEmpty())
        ShowInfo(TakenOverWithoutCostTypeText(withoutCostType));
}

// Lines.

QString lineText(TF_DocEdit& form, const QString& field) {
    // Gives an empty string when there is no line, so the pickers can compare against it safely.
    return form.hasLines() ? FieldText(form.lines(), field) : QString();
}

// Shared by both article pickers; a refusal means the article does not belong to the line's
// object.
void writeArticle(TF_DocEdit& form, const QString& artNo) {
    if (!SetIncomingLineArticle(form.lines(), artNo))
        ShowError(ErArticleNotOfObjectText);
}

void pickArtikel(TF_DocEdit& form) {
    const QString start = lineText(form, u"S_ArtNo"_s);
    // Article choice is narrowed by the current line's object id.
    const QString chosen =
        SelectArtikelNr(LineInt(form, u"S_ObjID"_s), start, 340, EditorLeft(form, 140),
                        EditorTop(form, 140), form.sortField());
    if (chosen.isEmpty() || chosen == start)
        return;
    writeArticle(form, chosen);
}

void pickLiefArtikel(TF_DocEdit& form) {
    // The supplier's id comes from the head's number; chosen is filled by the dialog.
    const int liefId = GetLieferantIdByNr(FieldInt(form.head(), u"R_KundenNr"_s));
    QString chosen;
    SelectLiefArtikel(lineText(form, u"S_LiefArtNr"_s), liefId, EditorLeft(form, 100),
                      EditorTop(form, 100), 600, 400, chosen);
    // The result is an article number, so it is compared with S_ArtNo, not with the supplier
    // article number.
    if (chosen.isEmpty() || chosen == lineText(form, u"S_ArtNo"_s))
        return;
    writeArticle(form, chosen);
}

void pickObjekt(TF_DocEdit& form) {
    // A line with no object but a personnel cost type refuses an object before the dialog opens.
    if (LineInt(form, u"S_ObjID"_s) == 0 && IsPersonalKostart(LineInt(form, u"S_KostArt"_s))) {
        ShowError(ErOverheadNoObjectText);
        return;
    }
    const int currentId = LineInt(form, u"S_ObjID"_s);
    // The line stores an object id, while the dialog works with object numbers; the choice is
    // converted back to an id before writing.
    const int current = currentId == 0 ? 0 : GetObjektNrById(currentId);
    const int nr =
        SelectObjekt(current, 340, EditorLeft(form, 80), EditorTop(form, 140), form.sortField());
    if (nr == 0 || nr == current)
        return;
    if (const QString refusal = SetIncomingLineObjekt(form.lines(), GetObjektIdByNr(nr));
        !refusal.isEmpty())
        ShowError(refusal);
}

void pickKostart(TF_DocEdit& form) {
    // A cost type can be set only on a line without an article.
    if (!lineText(form, u"S_ArtNo"_s).isEmpty()) {
        ShowError(ErKostartOnlyServicesText);
        return;
    }
    const int current = LineInt(form, u"S_KostArt"_s);
    const int nr =
        SelectKostart(current, 280, EditorLeft(form, 250), EditorTop(form, 140), form.sortField());
    if (nr == 0 || nr == current)
        return;
    if (const QString refusal = SetIncomingLineKostart(form.lines(), nr); !refusal.isEmpty())
        ShowError(refusal);
}

void pickVatRate(TF_DocEdit& form) {
    PickLineVatRate(form);
    // The rate and the amounts follow the chosen code.
    if (form.lines().isEditing())
        CalcDocumentLine(form.lines(), form.head());
}

void clearObjekt(TF_DocEdit& form) {
    if (AskYesNo(u"Möchten Sie die Objektzuordnung wirklich aufheben?"_s))
        ClearIncomingLineObjekt(form.lines());
}

void clearKostart(TF_DocEdit& form) {
    if (AskYesNo(u"Möchten Sie die Zuordnung der Kostenart wirklich aufheben?"_s))
        ClearIncomingLineKostart(form.lines());
}

// The session.

void setup(TF_DocEdit& form) {
    // Parented to the form, so the shortcut lives and ends with the editor; run wraps the call
    // like the other actions.
    auto* order = new QShortcut(QKeySequence(Qt::Key_F6), &form);
    QObject::connect(order, &QShortcut::activated, &form,
                     [&form] { form.run([&] { takeOverOrder(form); }); });
}

void createInvoice(TF_DocEdit& form) {
    // A new head gets the first user print form of kFormType and today's date.
    AppendIncomingInvoiceHead(form.head(), FirstUserPrintForm(kFormType), QDate::currentDate());
    lockFields(form);
}

void openInvoice(TF_DocEdit& form) {
    Table& head = form.head();
    // An invoice opened with a print form of another type gets the first user form of kFormType; a
    // failure cancels that edit.
    if (!SameFormType(FieldInt(head, u"R_PrintFormNo"_s), kFormType)) {
        CancelEditOnError(head, [&] {
            EnsureEditOrInsert(head);
            head[u"R_PrintFormNo"_s] = FirstUserPrintForm(kFormType);
            head.post();
        });
    }
    lockFields(form);
}

bool finishInvoice(TF_DocEdit& form) {
    return FinishDocumentEditing(form.head(), form.lines(), form.isNew(),
                                 &PutBackEingangsrechnungNr);
}

// Object id 0 shows an empty cell instead of a lookup.
QString objektNrText(const QVariant& id) {
    const int objId = id.toInt();
    return objId == 0 ? QString() : QString::number(GetObjektNrById(objId));
}

QString kostartText(const QVariant& nr) {
    // Cost type 0 shows empty; otherwise the name, with the number passed as the fallback text.
    return nr.toInt() == 0 ? QString() : GetKostartText(nr.toInt(), QString::number(nr.toInt()));
}

} // namespace

widgets::GridColumn IncomingLineObjektColumn(const QString& title, int width) {
    // The column stays bound to S_ObjID while it shows the object's number.
    widgets::GridColumn column{u"S_ObjID"_s, title, width, true};
    column.display = objektNrText;
    return column;
}

widgets::GridColumn IncomingLineKostartColumn(const QString& title, int width) {
    widgets::GridColumn column{u"S_KostArt"_s, title, width, true};
    column.display = kostartText;
    return column;
}

// Each call builds a fresh declaration with its own SupplierBlock, so separately opened editors
// keep separate caches.
TDocEditDecl EREditDeclaration() {
    TDocEditDecl d;
    d.formClass = u"TF_EREdit"_s;
    d.designCaption = u"Eingangsrechnungen bearbeiten"_s;
    d.newCaption = u"Eingangsrechnung erfassen"_s;
    d.editCaption = u"Eingangsrechnung bearbeiten"_s;
    d.headTable = u"TabERKopf"_s;
    d.lineTable = u"TabERSatz"_s;
    d.focusHook = &DocumentFormHooks::FocusEREditColumn;

    const QString choose = u"Auswahl: Doppelclick oder Alt+W"_s;
    const QString calendar = u"Kalender: Doppelclick"_s;
    auto supplier = std::make_shared<SupplierBlock>();
    d.head = {
        {Grouped(u"Lieferant"_s,
                 {Hinted(DocFieldOf(u"&Lief.-Nr."_s, u"R_KundenNr"_s, 7, pickLieferant), choose),
                  SameLine(DocFieldOf({}, u"R_KMatch"_s)),
                  supplierField(u"Name 1"_s, u"K_Name1"_s, supplier),
                  supplierField(u"Name 2"_s, u"K_Name2"_s, supplier),
                  supplierField(u"Name 3"_s, u"K_Name3"_s, supplier),
                  supplierField(u"Straße"_s, u"K_Strasse"_s, supplier),
                  supplierField(u"PLZ/Ort"_s, u"K_Plz"_s, supplier, 6),
                  SameLine(supplierField({}, u"K_Ort"_s, supplier))}),
         6},
        {Grouped(u"Rechnung"_s, {DocFieldOf(u"Rechnungs-Nr."_s, u"R_Nr"_s, 12),
                                 DocFieldOf(u"Lieferanten-Rg-Nr"_s, u"E_LiefRgNr"_s, 12),
                                 Hinted(DocFieldOf(u"Rechnungs-&Datum"_s, u"R_DatumDruck"_s, 10,
                                                   HeadDatePick(u"R_DatumDruck"_s)),
                                        calendar),
                                 Hinted(DocFieldOf(u"Rechnungs-&Eingang"_s, u"R_DatumEingang"_s, 10,
                                                   HeadDatePick(u"R_DatumEingang"_s)),
                                        calendar),
                                 DocFieldOf(u"Fälligkeit zum"_s, u"R_FaelligDatum"_s, 10),
                                 DocFieldOf(u"Kostenkonto"_s, u"R_FibuKonto2"_s, 7),
                                 DocFieldOf(u"Buchtext"_s, u"R_Buchtext"_s)}),
         5},
        {Grouped(u"Zahlungsbedingung"_s,
                 {Hinted(DocFieldOf(u"&Zahlbed."_s, u"R_ZahlBed"_s, 0, PickZahlbed), choose),
                  DocFieldOf(u"Skonto Tage"_s, u"R_ZahlBedTage"_s, 3),
                  SameLine(DocFieldOf(u"%"_s, u"R_ZahlBedSkonto"_s, 5)),
                  DocFieldOf(u"Skonto 2 Tage"_s, u"R_ZahlBedTage2"_s, 3),
                  SameLine(DocFieldOf(u"%"_s, u"R_ZahlBedSkonto2"_s, 5)),
                  DocFieldOf(u"netto"_s, u"R_ZahlBedNettoTage"_s, 3)}) +
             Grouped(
                 u"Formular"_s,
                 {Hinted(DocFieldOf(u"Formular"_s, u"R_PrintFormNo"_s, 6, pickPrintForm), choose),
                  PrintFormNameField(pickPrintForm)}),
         5},
    };
    d.headFooter = DocumentSumsFooter();
    d.firstField = u"R_KundenNr"_s;

    d.gridName = u"GridER"_s;
    // Object and cost-type columns use the shared display columns, so the editor shows them the
    // same way as the list.
    d.columns = {
        IncomingLineObjektColumn(u"Obj-Nr."_s, 7),
        {u"S_ArtNo"_s, u"Artikel-Nr."_s, 8},
        IncomingLineKostartColumn(u"Kostenart"_s, 12),
        {u"S_LiefArtNr"_s, u"Lief. Artikel-Nr."_s, 10},
        {u"S_Kurztext"_s, u"Kurztext"_s, 18},
        {u"S_Menge"_s, u"Menge"_s, 7},
        {u"S_MengBez"_s, u"Einheit"_s, 7},
        {u"S_Netto"_s, u"Nettobetrag"_s, 10},
        // The rate follows the VAT code chosen with Alt+W.
        {u"S_Mwst"_s, u"Mwst%"_s, 5, true},
        {u"S_MwstBetrag"_s, u"Mwst"_s, 8, true},
        {u"S_EPreis"_s, u"Einzelpreis"_s, 9, true},
    };
    // The short text is typed; the position text opens by a click or Ctrl+PgDn.
    d.textColumn = u"-"_s;
    d.lineTextKey = true;
    d.priceField = u"S_Netto"_s;
    d.positionMenu = false;
    // Enter moves on to the next line from the quantity column.
    d.enterNextLineFrom = u"S_Menge"_s;
    d.columnActions = {
        {u"S_ArtNo"_s, pickArtikel},    {u"S_LiefArtNr"_s, pickLiefArtikel},
        {u"S_ObjID"_s, pickObjekt},     {u"S_KostArt"_s, pickKostart},
        {u"S_MengBez"_s, PickLineUnit}, {u"S_Mwst"_s, pickVatRate},
    };
    // F3 to F5 run the same pickers as the column actions for article, object and cost type.
    d.lineButtons = {
        {u"Artikelw.(F3)"_s, Qt::Key_F3, pickArtikel},
        {u"Objektw. (F4)"_s, Qt::Key_F4, pickObjekt},
        {u"Kostartw. (F5)"_s, Qt::Key_F5, pickKostart},
    };
    // "Abbrechen" does nothing and only closes the menu.
    d.lineMenu = {{u"Objektzuordnung aufheben"_s, clearObjekt},
                  {u"Kostenart aufheben"_s, clearKostart},
                  {u"Abbrechen"_s, [](TF_DocEdit&) {}}};
    // The same take-over as the F6 shortcut created in setup.
    d.toolButtons = {{u"Bestellung (F6)"_s, takeOverOrder}};
    d.headButtons = {{u"Druck&formular"_s, choosePrintForm}, {u"Berechnen"_s, recalculate}};
    d.helpPage = u"wareneingang.html"_s;
    d.setup = setup;
    d.createHead = createInvoice;
    d.openExisting = openInvoice;
    d.finish = finishInvoice;
    return d;
}

void ShowEREditForm(const QString& nr) {
    // Surrounding spaces are removed, so a blank number opens a new invoice.
    OpenDocumentEditor(EREditDeclaration(), nr.trimmed());
}
