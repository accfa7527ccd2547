/*
 * Declares the employee form: a paged record form over the shared TabPersonal table, and a
 * list-form wrapper that adds the number proposal, the bank pair, rights and the opening of the
 * health-insurer table. personalFields builds the field list page by page, with helpers for
 * calendar picks, wage lines, fixed choice combos and the eight cost-type lines. The setup hook
 * then makes the open choice lists editable and shows cost-type names beside their fields. Field
 * actions find their form through the editor's top-level window and notify the data source after
 * writing, so bound controls refresh.
 */
#include "masterdata/gui/staff/personalform.h"

#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/lookups/lookups.h"
#include "core/data/numbers/numberproposals.h"
#include "core/rights/rights.h"
#include "core/settings/formplacement.h"
#include "masterdata/dialogs/datepickers.h"
#include "masterdata/dialogs/pickers.h"
#include "masterdata/gui/docforms.h"
#include "masterdata/gui/hosts/fieldbeside.h"
#include "masterdata/gui/hosts/fielddecls.h"
#include "masterdata/gui/hosts/listformdecl.h"
#include "masterdata/gui/hosts/listforms.h"
#include "masterdata/gui/hosts/tableformactions.h"
#include "masterdata/gui/hosts/tf_listform.h"
#include "masterdata/gui/hosts/tf_tableform.h"
#include "masterdata/pickedvalue.h"
#include "masterdata/staffchoices.h"
#include "platform/errors.h"
#include "platform/table/table.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbcombobox.h"

#include <QPushButton>

using namespace Qt::StringLiterals;
using widgets::FieldDecl;
using widgets::FieldKind;

namespace {

const QString kGrund = u"&Grunddaten"_s;
const QString kAdresse = u"Adresse/&Bank"_s;
const QString kAnstellung = u"Anstell&ung"_s;
const QString kLohndaten = u"&Lohndaten"_s;
const QString kBerechnung = u"Loh&nberechnung"_s;
const QString kDiverses = u"Di&verses"_s;
const QString kVerkauf = u"Verkaufspreisberechnung"_s;
const QString kZuordnung = u"Kostenarten-Zuordnung"_s;

// Returns null when the editor's window is not a TF_TableForm, and every action below then returns
// without effect.
TF_TableForm* formOf(QWidget& editor) {
    return qobject_cast<TF_TableForm*>(editor.window());
}

// A date field whose calendar also opens from the fields beside it.
FieldDecl calendarFrom(const QString& caption, const QString& field, const QString& page,
                       const QString& dateField, int width = 0) {
    FieldDecl d = EditField(caption, field, page, width);
    // The pick writes to dateField, not to the field it is attached to; for example, the pick on
    // P_GebName sets P_Geburtsdatum.
    d.pick = [dateField](QWidget& editor) {
        TF_TableForm* form = formOf(editor);
        if (!form)
            return;
        table::Table& t = form->table();
        const table::Field& stored = t.field(dateField);
        // An empty date field opens the calendar on today's date.
        TDateTime date = DateTimeOfDate(stored.isNull() ? QDate::currentDate() : stored.asDate());
        // The calendar is placed at the editor's position in form coordinates, 128 px higher.
        const QPoint at = editor.mapTo(form, QPoint(0, 0));
        if (!PickDateBeside(date, *form, at.x(), at.y() - 128))
            return;
        // Only a confirmed date puts the row into edit, writes it and notifies; nothing is posted
        // here, so the change stays pending.
        EnsureEditOrInsert(t);
        t[dateField] = DateOfDateTime(date);
        form->source().notifyRecordChanged();
    };
    return d;
}

// An amount of the wage calculation; the wage costs are computed, not typed.
FieldDecl wageLine(const QString& caption, const QString& field, const QString& group = {},
                   bool computed = false) {
    // Every wage line goes on the Lohnberechnung page at width 10. group puts it in a sub-box, as
    // with the three Verkaufspreisberechnung lines, and computed lines are read-only.
    FieldDecl d = EditField(caption, field, kBerechnung, 10);
    d.group = group;
    d.readOnly = computed;
    return d;
}

FieldDecl choiceField(const QString& caption, const QString& page, int width,
                      const FixedChoiceList& list) {
    // The field, shown texts and stored values all come from the choice list, so the combo stores
    // values while showing texts.
    return {.caption = caption,
            .field = list.field,
            .kind = FieldKind::Combo,
            .page = page,
            .width = width,
            .items = list.texts,
            .values = list.values};
}

// Builds the cost-type field for time type 1 to 8, captioned "Zeitart &1" and so on. Its context
// menu runs TakeZeitartKostarten on the form's table, and its pick opens ChoosePersonalKostart for
// this time type.
FieldDecl kostartLine(int zeitart) {
    FieldDecl d = EditField(u"Zeitart &"_s + QString::number(zeitart),
                            PersonalKostartField(zeitart), kBerechnung, 6);
    d.group = kZuordnung;
    d.hint = u"Vorgaben übernehmen : rechte Maustaste"_s;
    d.menu = {{u"Vorgaben übernehmen"_s, {}, [](QWidget& editor) {
                   if (TF_TableForm* form = formOf(editor)) {
                       TakeZeitartKostarten(form->table());
                       form->source().notifyRecordChanged();
                   }
               }}};
    d.pick = [zeitart](QWidget& editor) {
        if (TF_TableForm* form = formOf(editor))
            ChoosePersonalKostart(*form, zeitart);
    };
    return d;
}

QList<FieldDecl> personalFields() {
    // lists.value gives an empty FixedChoiceList for a field that PersonalChoiceLists does not
    // contain.
    QHash<QString, FixedChoiceList> lists;
    for (const FixedChoiceList& list : PersonalChoiceLists())
        lists.insert(list.field, list);
    // Fields follow in page order: Grunddaten, Adresse/Bank, Anstellung, Lohndaten,
    // Lohnberechnung. Birth name and birthplace both open the calendar of P_Geburtsdatum.
    QList<FieldDecl> f = {
        EditField(u"Suchbegri&ff"_s, u"P_Match"_s, kGrund, 20),
        EditField(u"Anre&de"_s, u"P_Anrede"_s, kGrund, 10),
        EditField(u"Nam&e"_s, u"P_Name1"_s, kGrund, 30),
        EditField(u"Vo&rname"_s, u"P_Vorname"_s, kGrund, 30),
        EditField(u"Name &2"_s, u"P_Name2"_s, kGrund, 30),
        EditField(u"&Telefon"_s, u"P_Telefon"_s, kGrund, 22),
        EditField(u"Hand&y"_s, u"P_Handy"_s, kGrund, 22),
        EditField(u"Fa&x"_s, u"P_Fax"_s, kGrund, 22),
        EditField(u"E-Ma&il"_s, u"P_Email"_s, kGrund, 30),
        EditField(u"&Personal-Nr"_s, u"P_Nr"_s, kGrund, 8),

        EditField(u"St&raße"_s, u"P_Strasse"_s, kAdresse, 30),
        EditField(u"&PLZ/Ort"_s, u"P_Plz"_s, kAdresse, 10),
        {.field = u"P_Ort"_s, .page = kAdresse, .sameLine = true},
        EditField(u"Lan&d"_s, u"P_Land"_s, kAdresse, 30),
        EditField(u"Ban&kname"_s, u"P_Bankname"_s, kAdresse, 30),
        EditField(u"BL&Z"_s, u"P_BankBlz"_s, kAdresse, 10),
        EditField(u"K&onto-Nr"_s, u"P_BankKontoNr"_s, kAdresse, 11),
        ListField(u"Zahlar&t"_s, u"P_BankZahlart"_s, kAdresse, 30, u"ZA_ID"_s, u"ZA_Text"_s),

        choiceField(u"Ans&tellungsart"_s, kAnstellung, 20, lists.value(u"P_Anstellart"_s)),
        choiceField(u"Tät&igkeit"_s, kAnstellung, 30, lists.value(u"P_Job"_s)),
        choiceField(u"&Pkw"_s, kAnstellung, 30, lists.value(u"P_Pkw"_s)),
        {.caption = u"Geburts&datum"_s,
         .field = u"P_Geburtsdatum"_s,
         .kind = FieldKind::Date,
         .page = kAnstellung,
         .width = 10},
        calendarFrom(u"Geburtsnam&e"_s, u"P_GebName"_s, kAnstellung, u"P_Geburtsdatum"_s, 30),
        calendarFrom(u"Geburts&ort"_s, u"P_GebOrt"_s, kAnstellung, u"P_Geburtsdatum"_s, 30),
        {.caption = u"Eint&ritt"_s,
         .field = u"P_Eintritt"_s,
         .kind = FieldKind::Date,
         .page = kAnstellung,
         .width = 10},
        {.caption = u"Zu&wendungen Lohn"_s,
         .field = u"P_LohnZuwendung"_s,
         .kind = FieldKind::Memo,
         .page = kAnstellung},

        choiceField(u"&Familienstand"_s, kLohndaten, 20, lists.value(u"P_Familienstand"_s)),
        choiceField(u"S&teuerklasse"_s, kLohndaten, 26, lists.value(u"P_Steuerklasse"_s)),
        choiceField(u"&Kinder"_s, kLohndaten, 6, lists.value(u"P_Kinder"_s)),
        choiceField(u"&Religion"_s, kLohndaten, 26, lists.value(u"P_Religion"_s)),
        ListField(u"Krank&enkasse"_s, u"P_Krankenkasse"_s, kLohndaten, 30, u"KK_Match"_s,
                  u"KK_Langbezeich"_s),
        EditField(u"KK-Mitglie&dsnr."_s, u"P_KKmitgliedsNr"_s, kLohndaten, 30),
        EditField(u"S&ozialvers.-Nr."_s, u"P_SozialVersNr"_s, kLohndaten, 30),
        EditField(u"Arbeits&zeit"_s, u"P_Arbeitszeit"_s, kLohndaten, 30),
        EditField(u"Nationalit&ät"_s, u"P_Nationalitaet"_s, kLohndaten, 30),
        EditField(u"V&WL"_s, u"P_VWL"_s, kLohndaten, 30),
        {.caption = u"Fre&istellung"_s,
         .field = u"P_Freistellung"_s,
         .kind = FieldKind::CheckBox,
         .page = kLohndaten},
        // Only employees with the switch on go into the DATEV wage file.
        {.caption = u"Lohne&xport"_s,
         .field = u"P_OptLohnexport"_s,
         .kind = FieldKind::CheckBox,
         .page = kLohndaten},

        EditField(u"Stunden pro &Tag"_s, u"P_StundenProTag"_s, kBerechnung, 8),
        EditField(u"Stunden pro M&onat"_s, u"P_StundenProMonat"_s, kBerechnung, 8),
        EditField(u"Max. Stunden/&Woche"_s, u"P_StundenWocheMax"_s, kBerechnung, 8),
        EditField(u"Ma&x. Stunden/Monat"_s, u"P_StundenMonatMax"_s, kBerechnung, 8),
        wageLine(u"Stundenlohn b&rutto"_s, u"P_Bruttolohn"_s),
        wageLine(u"+ anteilige Lohnnebenkosten"_s, u"P_LNebenkosten"_s, {}, true),
        wageLine(u"+ anteilige Gemeinkosten"_s, u"P_Gemeinkosten"_s, {}, true),
        wageLine(u"= Einstandspreis"_s, u"P_Einstandspreis"_s),
        wageLine(u"Kalkulations&preis"_s, u"P_Selbstkostenpreis"_s, kVerkauf),
        wageLine(u"G&ewinnaufschlag"_s, u"P_Gewinnaufschlag"_s, kVerkauf),
        wageLine(u"Ver&kaufspreis"_s, u"P_LohnVkPreis"_s, kVerkauf),
    };
    // The eight cost-type lines go after the wage lines, covering the same range 1 to 8 that
    // ChoosePersonalKostart accepts and showCostTypeNames covers.
    for (int zeitart = 1; zeitart <= 8; ++zeitart)
        f.append(kostartLine(zeitart));
    // The Diverses page comes last; the spouse's birthplace opens the calendar of P_EhefrauGebDat.
    f += {
        {.caption = u"M&emo"_s, .field = u"P_Memo"_s, .kind = FieldKind::Memo, .page = kDiverses},
        EditField(u"Ehepar&tner"_s, u"P_EhefrauName"_s, kDiverses, 30),
        {.caption = u"Geburts&datum Ehepartner"_s,
         .field = u"P_EhefrauGebDat"_s,
         .kind = FieldKind::Date,
         .page = kDiverses,
         .width = 10},
        calendarFrom(u"Geburts&ort Ehepartner"_s, u"P_EhefrauGebOrt"_s, kDiverses,
                     u"P_EhefrauGebDat"_s, 30),
    };
    return f;
}

// The open lists also take a typed text; the closed ones only their entries.
void openTheOpenLists(TF_TableForm& form) {
    // Closed lists are skipped. Open lists become editable and get their texts and values set on
    // the combo.
    for (const FixedChoiceList& list : PersonalChoiceLists()) {
        if (list.closed)
            continue;
        // A field whose editor is not a DbComboBox is left alone.
        if (auto* box = form.fields()->editorAs<widgets::DbComboBox>(list.field)) {
            box->setEditable(true);
            box->setItems(list.texts, list.values);
        }
    }
}

// The name of each time type's cost type beside its number.
void showCostTypeNames(TF_TableForm& form) {
    for (int zeitart = 1; zeitart <= 8; ++zeitart)
        AddTextBesideField(form, PersonalKostartField(zeitart), 30, [](const QString& nr) {
            // An empty number shows no text. Otherwise the text goes through toInt, so a
            // non-numeric entry is looked up as 0.
            return nr.isEmpty() ? QString() : GetKostartText(nr.toInt(), QString());
        });
}

} // namespace

void ChoosePersonalKostart(TF_TableForm& form, int zeitart) {
    // A time type outside 1 to 8 returns without opening anything.
    if (zeitart < 1 || zeitart > 8)
        return;
    table::Table& t = form.table();
    const QString field = PersonalKostartField(zeitart);
    // The stored number is the preselection, and the picker opens 250 px right of and 140 px below
    // the form's origin.
    const int chosen =
        SelectKostart(FieldInt(t, field), 280, form.x() + 250, form.y() + 140, u"A_Nr"_s);
    // The source is notified only when StorePickedValue reports that it stored the choice.
    if (StorePickedValue(t, field, chosen, true))
        form.source().notifyRecordChanged();
}

TableFormDecl PersonalPagesDecl() {
    TableFormDecl d;
    d.formClass = u"TF_Personal"_s;
    d.caption = u"Mitarbeiter"_s;
    d.source = TableSource::Shared;
    d.table = u"TabPersonal"_s;
    d.gridName = u"GridPersonal"_s;
    d.columns = {{u"P_Nr"_s, u"P.-Nr"_s, 6},        {u"P_Match"_s, u"Suchbegriff"_s, 16},
                 {u"P_Name1"_s, u"Name"_s, 20},     {u"P_Vorname"_s, u"Vorname"_s, 16},
                 {u"P_Plz"_s, u"PLZ"_s, 6},         {u"P_Ort"_s, u"Ort"_s, 18},
                 {u"P_Telefon"_s, u"Telefon"_s, 16}};
    // Column titles sort by their field, and the list starts sorted by personnel number.
    d.titleSort = TitleSort::ByField;
    d.initialSortField = u"P_Nr"_s;
    d.navigatorButtons = BrowseNavigator();
    d.postCancelButtons = true;
    d.fields = personalFields();
    d.lookups = {{u"P_BankZahlart"_s, u"TabZahlart"_s},
                 {u"P_Krankenkasse"_s, u"TabKrankenkassen"_s}};
    // TabKostart is opened together with the form, alongside the two lookup tables.
    d.openTables = {u"TabKostart"_s};
    d.buttons = {{u"Dokum."_s, [](TF_TableForm&) { ShowPersDokuForm(); }}};
    // The two print buttons share the form type and entry and differ only in the last value: 1 for
    // "Vorschau", 0 for "Druck".
    d.prints = {{u"Vorsc&hau"_s, 20000, u"PrintPersList"_s, 1},
                {u"Druck"_s, 20000, u"PrintPersList"_s, 0}};
    d.helpPage = u"Mitarbeiter.html"_s;
    d.minimumSize = {780, 700};
    // Form placement and the grid's column layout are kept in kPlacementFile01 under "Personal".
    d.placement = {kPlacementFile01, u"Personal"_s, {u"GridPersonal.Columns"_s}};
    // Both helpers look up editors that the form built from d.fields.
    d.setup = [](TF_TableForm& form) {
        openTheOpenLists(form);
        showCostTypeNames(form);
    };
    return d;
}

ListFormDecl PersonalFormDecl() {
    ListFormDecl d;
    d.form = PersonalPagesDecl();
    d.right = 6;
    // Pairs P_Nr with the confirmation question and NextFreePersonalNr.
    d.numberProposal = {u"P_Nr"_s, u"Möchten Sie die Personalnummer wirklich ändern?"_s,
                        &NextFreePersonalNr};
    d.bankPair = {u"P_Bankname"_s, u"P_BankBlz"_s};
    // The health insurers are listed for as long as the form exists.
    d.build = [](TF_ListForm& form) {
        // The insurer table is opened here only if it is not open already.
        table::Table& insurers = DataModule1().TabKrankenkassen();
        if (!insurers.isOpen())
            DataModule1().OpenDataTable(insurers);
        // The close first checks that the data module still exists, has tables and has the insurer
        // table open, and does nothing otherwise.
        QObject::connect(&form, &QObject::destroyed, [] {
            if (HasDataModule1() && DataModule1().hasTables() &&
                DataModule1().TabKrankenkassen().isOpen())
                DataModule1().TabKrankenkassen().close();
        });
    };
    d.applyRights = [](TF_ListForm& form) {
        // The documents button is shown only to users with view right 7.
        if (QPushButton* documents = form.button(u"Dokum."_s))
            documents->setVisible(HasViewRight(7));
    };
    return d;
}

void ShowPersonalForm() {
    ShowListForm(u"TF_Personal"_s);
}
