/*
 * Builds the delivery-note editor as a declaration for the shared document-editor frame.
 * LsEditDesign fills a TLsEditDesign with the note's fields, columns, copy sources and session
 * hooks, and LsEditDeclaration turns any such design into a TDocEditDecl whose callbacks all share
 * one copy of it. EditLieferschein chains the two, adds the opening and closing of the head table
 * and runs the editor. Per-session facts live in the form's state map: whether the caller fixed
 * the object, the chosen print form and the object id. createHead or openExisting write them and
 * the pickers read them.
 */
#include "commercial/gui/editors/tf_lsedit.h"

#include "commercial/documents/deliverynoteentries.h"
#include "commercial/documents/deliverynotes.h"
#include "commercial/documents/documentediting.h"
#include "commercial/documents/headfills.h"
#include "commercial/documents/linerules.h"
#include "commercial/documents/positionnumbers.h"
#include "commercial/documents/positiontable.h"
#include "commercial/gui/editors/doceditparts.h"
#include "commercial/gui/editors/documentnumberdialog.h"
#include "commercial/gui/editors/tf_docedit.h"
#include "commercial/invoicing/invoiceediting.h"
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/lookups/lookups.h"
#include "core/data/numbers/counters.h"
#include "core/data/worktables/printforms.h"
#include "core/datagui/tf_selform.h"
#include "core/messages/messages.h"
#include "core/messages/syslog.h"
#include "core/values/datetimevalue.h"
#include "masterdata/dialogs/datepickers.h"
#include "masterdata/dialogs/pickers.h"
#include "platform/errors.h"
#include "platform/table/table.h"
#include "platform/widgets/dbedit.h"

#include <QDate>
#include <QTimer>
#include <QWidget>
#include <memory>

using namespace Qt::StringLiterals;
using table::Table;
using widgets::FieldKind;

namespace {

// State key, true when the session was started with an object from the caller; objektRefusal and
// linesAllowed read it.
const QString kCallerObjekt = u"callerObjekt"_s;
// State key for the print form id; each picker that changes R_PrintFormNo stores its result here.
const QString kPrintForm = u"printForm"_s;
const QString kObjektFirst = u"Sie müssen zuerst das Objekt festlegen!"_s;
const QString kObjektFixed = u"Sie können die Objektzuordnung nicht mehr ändern!"_s;

using Design = std::shared_ptr<const TLsEditDesign>;

// R_ObjektNr 0 means the note has no object yet.
bool hasObjekt(TF_DocEdit& form) {
    return FieldInt(form.head(), u"R_ObjektNr"_s) != 0;
}

// Fields changed only through their dialogs.
void lockFields(TF_DocEdit& form) {
    // setAlwaysReadOnly keeps these editors read-only whatever state the table is in; a field with
    // no DbEdit editor is skipped. It is called at the end of createHead and openExisting, once
    // the editors exist.
    for (const QString& field :
         {u"R_Nr"_s, u"R_ObjektNr"_s, u"R_KundenNr"_s, u"R_KMatch"_s, u"S_SrcNr"_s})
        if (auto* edit = form.fieldEditorAs<widgets::DbEdit>(field))
            edit->setAlwaysReadOnly(true);
}

// The refusal is checked before the chooser opens, so a refused change costs the user no dialog. A
// design without objektRefusal always allows the change.
void pickObjekt(const Design& d, TF_DocEdit& form) {
    if (d->objektRefusal) {
        const QString refusal = d->objektRefusal(form);
        if (!refusal.isEmpty()) {
            ShowError(refusal);
            return;
        }
    }
    Table& head = form.head();
    // 0 means the chooser was cancelled; head and state stay as they were.
    const int nr = ChooseOtherObjekt(form);
    if (nr == 0)
        return;
    // The same print form id goes into the head through AssignDeliveryNoteObjekt and into
    // kPrintForm, so the two agree after the change.
    const int printForm = FirstUserPrintForm(d->formType);
    AssignDeliveryNoteObjekt(head, nr, printForm);
    // The state keeps the object's id, not its number; GetObjektIdByNr converts it.
    form.state().insert(DocEditObjektId, GetObjektIdByNr(nr));
    form.state().insert(kPrintForm, printForm);
}

void pickKunde(const Design& d, TF_DocEdit& form) {
    // An unset customerChangeable allows the change; a set one that returns false ends here
    // without a message.
    if (d->customerChangeable && !d->customerChangeable(form))
        return;
    if (d->customerNeedsObjekt && !hasObjekt(form)) {
        ShowError(kObjektFirst);
        return;
    }
    Table& head = form.head();
    const int current = FieldInt(head, u"R_KundenNr"_s);
    // The picker opens on the current customer, placed relative to the form's editors and sorted
    // by the form's sort field.
    const int nr =
        SelectKunde(current, 340, EditorLeft(form, 200), EditorTop(form, 240), form.sortField());
    // 0 is a cancel. Picking the same customer again refills nothing, so the address question is
    // not asked either.
    if (nr == 0 || nr == current)
        return;
    // The question goes in as a callback rather than being asked here, so FillKopfFromKunde
    // decides whether to ask it. It is captured by value.
    const QString question = d->customerAddressQuestion;
    FillKopfFromKunde(head, nr, [question] { return AskYesNo(question); });
}

void pickNummer(const Design& d, TF_DocEdit& form, QWidget& editor) {
    // With an empty numberOnlyNew, existing documents may be renumbered too. Otherwise only a new
    // one may, and the message is shown.
    if (!d->numberOnlyNew.isEmpty() && !form.isNew()) {
        ShowError(d->numberOnlyNew);
        return;
    }
    // The number dialog is anchored at the editor's bottom-left corner, in screen coordinates.
    const QPoint below = editor.mapToGlobal(QPoint(0, editor.height()));
    ChangeDocumentNumber(d->kind, below.x(), below.y(), 190, form.head(), d->numberDialogCaption,
                         d->numberDateField);
}

// A date from the calendar; the lines take the VAT rates of the new date.
void pickDate(TF_DocEdit& form, QWidget& editor, const QString& name) {
    Table& head = form.head();
    const table::Field& field = head.field(name);
    // A null date field starts the calendar at EmptyDate.
    TDateTime date = field.isNull() ? EmptyDate : DateTimeOfDate(field.asDate());
    // A cancelled calendar returns false and changes nothing.
    if (!PickDateBelow(editor, date))
        return;
    Table& lines = form.lines();
    // Head and lines are handed over together with the failure message, so ChangeAllOrNothing
    // covers the whole change as one unit.
    ChangeAllOrNothing(u"Das Datum konnte nicht geändert werden."_s, {&head, &lines}, [&] {
        // A pending line edit is posted first, so the recalculation below works on stored lines.
        if (lines.isEditing())
            lines.post();
        EnsureEditOrInsert(head);
        head.field(name).setValue(DateOfDateTime(date));
        // The new date is posted before RecalcDocumentWithVatRates runs. The recalculation may
        // leave the head in edit again, which is why the conditional post follows.
        head.post();
        RecalcDocumentWithVatRates(lines, head);
        if (head.isEditing())
            head.post();
    });
}

void pickPrintForm(const Design& d, TF_DocEdit& form, QWidget& editor) {
    // The chooser gets the editor and the head's R_PrintFormNo field; the id it returns is
    // mirrored into kPrintForm.
    const int id =
        ChoosePrintFormForField(&editor, &form.head().field(u"R_PrintFormNo"_s), d->formType, true);
    form.state().insert(kPrintForm, id);
}

// Copying needs an object first; without one only kObjektFirst is shown.
void copyIntoNote(TF_DocEdit& form, TDocSource source) {
    if (!hasObjekt(form)) {
        ShowError(kObjektFirst);
        return;
    }
    Table& head = form.head();
    // Orders are offered of the note's object only.
    const int objektNr = source == TDocSource::Auftrag ? FieldInt(head, u"R_ObjektNr"_s) : 0;
    // SelectVorlage fills nr with the chosen document; it returns false on a cancel.
    QString nr;
    if (!SelectVorlage(source, 240, EditorLeft(form, 140), EditorTop(form, 80), {},
                       GetDocSourceCaption(source), objektNr, nr))
        return;
    // The return value counts what was copied; 0 shows NoValidRecordsText.
    if (CopyIntoDeliveryNote(source, nr, head, form.lines()) == 0)
        ShowError(NoValidRecordsText);
}

// The origin of a note made by another module.
TDocField originField() {
    TDocField f = DocFieldOf(u"Herkunft"_s, u"LsOrigin"_s);
    f.decl.kind = FieldKind::Display;
    f.decl.display = [](Table& head) {
        // Example: R_LsTyp 2 shows "Terminverwaltung"; 0 or any other value shows an empty text.
        switch (FieldInt(head, u"R_LsTyp"_s)) {
        case 1:
            return u"Tageslisten-Rückerfassung"_s;
        case 2:
            return u"Terminverwaltung"_s;
        default:
            return QString();
        }
    };
    return f;
}

} // namespace

// Fills what the header's defaults leave open: the delivery-note fields, columns, copy sources and
// session hooks. The call is captured by value in createHead, so it outlives this function.
TLsEditDesign LsEditDesign(const TLsEditCall& call) {
    TLsEditDesign d;
    // R_AutoLS is shown as a check box, and R_RechNr as a read-only field of width 12.
    TDocField autoInvoice = DocFieldOf(u"Automatische Rechnung"_s, u"R_AutoLS"_s);
    autoInvoice.decl.kind = FieldKind::CheckBox;
    d.documentFields = {ReadOnlyField(DocFieldOf(u"Rg-Nr."_s, u"R_RechNr"_s, 12)), autoInvoice,
                        originField()};
    // Only a new note that no caller tied to an object.
    d.objektRefusal = [](TF_DocEdit& form) {
        // Example: a new note with no caller object gets an empty string, so the change is
        // allowed. A new note the caller tied to object 5, and every existing note, get
        // kObjektFixed.
        return form.isNew() && !form.state().value(kCallerObjekt).toBool() ? QString()
                                                                           : kObjektFixed;
    };
    d.columns = {
        {u"S_PosNr"_s, u"Pos"_s, 6},
        DocumentKindColumn(u"Art"_s, 9),
        {u"S_Menge"_s, u"Mge"_s, 7},
        {u"S_MengBez"_s, u"Einheit"_s, 7},
        {u"S_Kurztext"_s, u"Lieferscheintext"_s, 28},
        {u"S_EPreis"_s, u"E.-Preis"_s, 9},
        {u"S_Mwst"_s, u"St %"_s, 5, true},
        {u"S_Netto"_s, u"Netto"_s, 9, true},
        {u"S_MengeGeliefert"_s, u"Berech."_s, 7, true},
        {u"S_QuellNr"_s, u"Herkunft"_s, 10, true},
    };
    // The line-type picker opens only when the current line takes commands; otherwise the
    // double-click does nothing.
    auto lineTypePick = [](TF_DocEdit& form, QWidget&) {
        if (form.lineTakesCommands())
            PickOfLineType(form);
    };
    d.lineFields = {
        Hinted(DocFieldOf(u"Art./Lst-Nr."_s, u"S_SrcNr"_s, 0, lineTypePick),
               u"Auswahl: Doppelclick"_s),
    };
    const TDocSource angebot = TDocSource::Angebot;
    const TDocSource auftrag = TDocSource::Auftrag;
    const TDocSource rechnung = TDocSource::Rechnung;
    // The archive entries reuse the three source types through ArchiveSource.
    d.copySources = {
        {u"&Angebot übernehmen"_s, angebot},
        {u"A&uftrag übernehmen"_s, auftrag, true},
        {u"&Rechnung übernehmen"_s, rechnung},
        {u"Rechnungs&vorlage übernehmen"_s, TDocSource::Rechnungsvorlage},
        {u"Angebot aus Ablage übernehmen"_s, ArchiveSource(angebot)},
        {u"Auftrag aus Ablage übernehmen"_s, ArchiveSource(auftrag)},
        {u"Rechnung aus Ablage übernehmen"_s, ArchiveSource(rechnung)},
    };
    // copyFrom is handed to the frame through the declaration; putBackNumber is used by the
    // default finish.
    d.copyFrom = copyIntoNote;
    d.putBackNumber = &PutBackLieferscheinNr;

    // d is a local returned by value, so the hooks capture the form type, not d.
    const int formType = d.formType;
    d.createHead = [call, formType](TF_DocEdit& form) {
        // A new head starts with the default print form of the delivery-note kind and today's
        // date, both taken here.
        const int printForm = DefaultPrintFormOfKind(int(TDocKind::Lieferschein));
        TNewDeliveryNote values;
        values.objektNr = call.objektNr;
        values.autoInvoice = call.autoInvoice;
        values.lsTyp = call.lsTyp;
        values.creatorId = call.creatorId;
        values.printFormNo = printForm;
        AppendDeliveryNoteHead(form.head(), values, QDate::currentDate());
        // Stored so that objektRefusal fixes the object and linesAllowed opens the grid for a note
        // the caller tied to an object.
        form.state().insert(kCallerObjekt, call.objektNr != 0);
        form.state().insert(kPrintForm, printForm);
        // The object id is 0 until an object is assigned below or through pickObjekt.
        form.state().insert(DocEditObjektId, 0);
        if (call.objektNr != 0) {
            AssignDeliveryNoteObjekt(form.head(), call.objektNr, FirstUserPrintForm(formType));
            // The focus move is queued with a zero-delay timer on the form. It runs after this
            // hook returns, and it is dropped if the form is destroyed first.
            form.state().insert(DocEditObjektId, GetObjektIdByNr(call.objektNr));
            // With its object the note goes straight on to its lines.
            QTimer::singleShot(0, &form, [&form] { form.focusGrid(); });
        }
        // Locking comes last, after the head has been appended and filled.
        lockFields(form);
    };
    d.openExisting = [formType](TF_DocEdit& form) {
        Table& head = form.head();
        Table& lines = form.lines();
        // The object id is taken from the stored R_ObjektNr; the pickers later read it from state.
        form.state().insert(DocEditObjektId, GetObjektIdByNr(FieldInt(head, u"R_ObjektNr"_s)));
        int printForm = FieldInt(head, u"R_PrintFormNo"_s);
        // A print form of another form type is replaced by the kind's default and written back.
        // Write and post run inside CancelEditOnError.
        if (!SameFormType(printForm, formType)) {
            printForm = DefaultPrintFormOfKind(int(TDocKind::Lieferschein));
            head.edit();
            CancelEditOnError(head, [&] {
                head[u"R_PrintFormNo"_s] = printForm;
                head.post();
            });
        }
        form.state().insert(kPrintForm, printForm);
        // Numbers written before the scaled scheme.
        if (!lines.isEmpty() && FieldInt(lines, u"S_PosNr"_s) < MinPosNr)
            NormalizeAllPosNr(lines);
        // Only the line under the cursor was checked for an old position number. The grid then
        // starts on the first line; an empty lines table is left alone.
        if (!lines.isEmpty())
            lines.first();
        lockFields(form);
    };
    return d;
}

TDocEditDecl LsEditDeclaration(const TLsEditDesign& design) {
    // The design is copied once into a shared const instance. Every callback captures this
    // pointer, so the caller's design may go away after the call.
    const Design d = std::make_shared<const TLsEditDesign>(design);
    TDocEditDecl decl;
    decl.formClass = d->formClass;
    decl.designCaption = d->designCaption;
    decl.newCaption = d->newCaption;
    decl.editCaption = d->editCaption;
    decl.headTable = d->headTable;
    decl.lineTable = d->lineTable;
    decl.focusHook = d->focusHook;

    const QString choose = u"Auswahl: Doppelclick"_s;
    QList<TDocField> document = {
        Hinted(DocFieldOf(d->numberCaption, u"R_Nr"_s, 12,
                          [d](TF_DocEdit& form, QWidget& editor) { pickNummer(d, form, editor); }),
               u"Ändern: Doppelclick"_s),
    };
    // Each date field gets its own calendar picker, and the field name is captured per entry so
    // each picker edits its own date.
    for (const auto& [caption, field] : d->dateFields) {
        TDocField date =
            DocFieldOf(caption, field, 10,
                       [name = field](TF_DocEdit& form, QWidget& e) { pickDate(form, e, name); });
        document.append(ReadOnlyField(Hinted(date, choose)));
        document.last().decl.readOnly = false;
    }
    document.append(Hinted(DocFieldOf(u"K&unde"_s, u"R_KundenNr"_s, 6,
                                      [d](TF_DocEdit& form, QWidget&) { pickKunde(d, form); }),
                           choose));
    // R_KMatch sits on the customer's line without a caption.
    document.append(SameLine(DocFieldOf({}, u"R_KMatch"_s)));
    // The design's document fields follow the customer, in their listed order.
    document.append(d->documentFields);
    QList<TDocField> other = {
        Hinted(DocFieldOf(u"Sachbearb."_s, u"R_Betreuer"_s, 0, PickBetreuer), choose),
        Hinted(
            DocFieldOf(u"Formular"_s, u"R_PrintFormNo"_s, 6,
                       [d](TF_DocEdit& form, QWidget& editor) { pickPrintForm(d, form, editor); }),
            choose),
        PrintFormNameField(
            [d](TF_DocEdit& form, QWidget& editor) { pickPrintForm(d, form, editor); })};
    // The design's extra fields come after the print-form name; "Beschreibung" always closes the
    // group.
    other.append(d->otherFields);
    other.append(DocFieldOf(u"Beschreibung"_s, u"R_Beschreibung"_s));
    decl.head = {
        {Grouped(d->addressGroup,
                 ObjectAddressGroup([d](TF_DocEdit& form, QWidget&) { pickObjekt(d, form); })),
         6},
        {Grouped(d->documentGroup, document), 5},
        {Grouped(u"Sonstiges"_s, other), 5},
    };
    decl.headFooter = DocumentSumsFooter();
    decl.addressMenu = HeadAddressActions();

    decl.gridName = d->gridName;
    decl.columns = d->columns;
    // Alt+W and the double-click: the picker of the line's type on the
    // quantity, the unit and the VAT rate on theirs.
    decl.columnActions = {
        {u"S_Menge"_s, PickOfLineType},
        {u"S_Mwst"_s, PickLineVatRate},
        {u"S_MengBez"_s, PickLineUnit},
    };
    decl.lineFields = d->lineFields;
    // The buttons act on article, service and external-service lines; their
    // keys in the grid on any line.
    decl.lineButtons = {
        {u"Artikel (F3)"_s, Qt::Key_F3, [](TF_DocEdit& form) { PickLineArtikel(form, false); },
         false, true},
        {u"Leistung (F4)"_s, Qt::Key_F4, PickLineTaetigkeit, false, true},
    };
    // F7 and F8 are added only when the design enables them; the design's own buttons follow them.
    if (d->objectArticles)
        decl.lineButtons.append({u"Objekt-Art.(F7)"_s, Qt::Key_F7,
                                 [](TF_DocEdit& form) { PickLineArtikel(form, true); }, false,
                                 true});
    if (d->externalServices)
        decl.lineButtons.append(
            {u"Fremdleist.(F8)"_s, Qt::Key_F8, PickLineFremdleistung, false, true});
    decl.lineButtons.append(d->extraLineButtons);
    decl.copyButton = d->copyButton;
    decl.copyKey = Qt::Key_F6;
    decl.copySources = d->copySources;
    decl.copyFrom = d->copyFrom;
    decl.copyEnabled = d->copyEnabled;
    decl.lineMenu = {{u"Preis als Sonderpreis merken"_s, RememberSpecialPrice}};
    // The special-price entry is offered only on lines whose position type is 0.
    decl.lineMenuWhen = [](TF_DocEdit& form) { return LinePosTyp(form) == 0; };
    decl.helpPage = d->helpPage;
    // With linesNeedObjekt the grid opens once the head has an object or the caller gave one, and
    // refuses with kObjektFirst otherwise. Without it, linesAllowed stays unset.
    if (d->linesNeedObjekt) {
        decl.linesAllowed = [](TF_DocEdit& form) {
            return hasObjekt(form) || form.state().value(kCallerObjekt).toBool();
        };
        decl.linesRefusal = kObjektFirst;
    }
    decl.createHead = d->createHead;
    decl.openExisting = d->openExisting;
    // A design's own finish replaces this default. The default passes isNew and putBackNumber on
    // to FinishDocumentEditing.
    decl.finish = d->finish ? d->finish : [d](TF_DocEdit& form) {
        // An empty new document goes, and its number with it.
        return FinishDocumentEditing(form.head(), form.lines(), form.isNew(), d->putBackNumber);
    };
    return decl;
}

int EditLieferschein(const QString& nr, int objektNr, bool autoInvoice, int lsTyp, int creatorId) {
    TLsEditCall call;
    call.objektNr = objektNr;
    call.autoInvoice = autoInvoice;
    call.lsTyp = lsTyp;
    call.creatorId = creatorId;
    TDocEditDecl decl = LsEditDeclaration(LsEditDesign(call));
    // The head table stays as the caller had it: opened for the session
    // only when it was closed.
    auto openedHere = std::make_shared<bool>(false);
    // openedHere is shared by both hooks, so closeTables closes TabLSKopf only if openTables
    // opened it. A table the caller had open stays open.
    decl.openTables = [openedHere] {
        Table& head = DataModule1().TabLSKopf();
        if (head.isOpen())
            return;
        try {
            // A failed open is shown with the table name and logged, then Abort ends the session,
            // and the catch below turns it into 0.
            head.open();
        } catch (const std::exception& e) {
            ShowError(u"Beim Öffnen einer Datei ist ein Fehler aufgetreten!\rMessage: "_s +
                      QString::fromUtf8(e.what()) + u'\r' + head.tableName());
            WriteLog(head.tableName() + u": ERROR OPEN"_s);
            throw Abort{};
        }
        *openedHere = true;
    };
    decl.closeTables = [openedHere] {
        if (*openedHere)
            DataModule1().TabLSKopf().close();
    };
    try {
        // Returns whatever OpenDocumentEditor returns for this session.
        return OpenDocumentEditor(decl, nr);
    } catch (const Abort&) {
        return 0;
    }
}

bool DeleteLieferschein() {
    TDataModule1& dm = DataModule1();
    Table& head = dm.TabLSKopf();
    // A closed or empty head table means there is nothing to delete.
    if (!head.isOpen() || head.isEmpty())
        return false;
    const QString question = DeliveryNoteDeletionQuestion(head);
    // An empty question deletes without asking; a No ends with false.
    if (!question.isEmpty() && !AskYesNo(question))
        return false;
    try {
        // Abort from DeleteDeliveryNote ends silently with false; any other exception is shown
        // first.
        DeleteDeliveryNote(head, dm.TabLSSatz());
        return true;
    } catch (const Abort&) {
        return false;
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
        return false;
    }
}

bool DeleteLieferscheinById(int lsId) {
    Table& head = DataModule1().TabLSKopf();
    OpenForCall open(head);
    // A pending edit is posted before locate moves the cursor to the note with that R_ID.
    if (head.isEditing())
        head.post();
    // An R_ID that is not found deletes nothing.
    if (!head.locate({u"R_ID"_s}, {lsId}))
        return false;
    return DeleteLieferschein();
}

void FocusLSEditColumn(const QString& fieldComponentName) {
    // With no hook registered the call does nothing.
    if (const auto& hook = DocumentFormHooksRegistry().FocusLSEditColumn)
        hook(fieldComponentName);
}
