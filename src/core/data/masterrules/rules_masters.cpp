#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/lookups/lookups.h"
#include "core/data/masterrules/articletext.h"
#include "core/data/masterrules/customerrenumbers.h"
#include "core/data/masterrules/masterfields.h"
#include "core/data/masterrules/masterformhooks.h"
#include "core/data/masterrules/masterreferences.h"
#include "core/data/masterrules/supplierarticles.h"
#include "core/data/masterrules/turnover.h"
#include "core/data/masterrules/vatrateuse.h"
#include "core/data/numbers/counters.h"
#include "core/data/numbers/numberproposals.h"
#include "core/data/numbers/storednumbers.h"
#include "core/data/recordrules.h"
#include "core/data/rulebuilders.h"
#include "core/messages/messagecatalog.h"
#include "core/messages/messages.h"
#include "core/values/money.h"
#include "platform/errors.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "platform/table/values.h"
#include "platform/table/writeguard.h"

#include <QDate>
#include <QScopeGuard>
#include <utility>

// The rule descriptions of the master tables with a number. What their
// renumber and delete do to the rows naming them, and which rows keep a
// number, the map of master fields declares (masterfields.h).

namespace {

// A reference to a row that does not exist: the table's prefix and the
// catalog's text.
QString invalidNumber(const char* prefix) {
    return QString::fromUtf8(prefix) + LoadMessage(65245);
}

using namespace rulebuilders;

bool hasCurrentRecord(table::Table& t) {
    return t.state() == table::TableState::Browse && !t.isEmpty();
}

// The forms show the turnover of one year: the current record follows it at once.
void alignTurnoverYear(table::Table& t, const char* yearField) {
    // A window opened only for looking (or by a user who may only look)
    // writes nothing while it browses.
    if (!hasCurrentRecord(t) || t.isReadOnly() || !table::mayWrite(t))
        return;
    table::Field& year = t.field(QString::fromLatin1(yearField));
    if (year.asIntegerOr(0) == TodayYear)
        return;
    t.edit();
    year.setValue(TodayYear);
    t.post();
}

void redrawTurnoverChart(const MasterFormHooks& form) {
    if (form.turnoverShown() && form.redrawTurnoverChart)
        form.redrawTurnoverChart();
}

// The renumber and delete cascades and the kept rows of a master, read
// from the map of the fields that name it; former: how a refusal names a
// former record ("einem früheren Kunden").
void fromMap(NumberedTableRules& r, const char* former) {
    r.renumber = RenumberStepsOf(r.tableObject);
    r.onDelete = DeleteStepsOf(r.tableObject, false);
    r.alwaysOnDelete = DeleteStepsOf(r.tableObject, true);
    r.kept = {QString::fromUtf8(former), KeptRowsOf(r.tableObject)};
}

NumberedTableRules customers() {
    NumberedTableRules r = numbered("TabKunden", 2, "K_ID", "K_Nr", NextFreeKundenNr);
    // A new customer may be dunned: his dunning block reads "Nein", not empty.
    r.defaults = [](table::Table& t) {
        setFields(t, {{"K_RechBed", 0}, {"K_Zahlart", 0}, {"K_Mahnsperre", false}});
    };
    stampWith(r, "K_");
    r.checkNumberBeforePost = true;
    r.checkNumberOnChange = true;
    r.skipQuestionWhileImport = true;
    r.skipCascadeWhileImport = false;
    // What is still to be billed, printed or paid in the customer's name
    // follows him; printed papers and the booking journal keep the number
    // they went out with.
    fromMap(r, "einem früheren Kunden");
    // Papers printed under a number he leaves stay his.
    r.numberGiven = [](table::Table& t, int from, int to) {
        RecordCustomerNumber(t.sharedDatabase(), from, to);
    };
    r.numberTakenText = NumberTakenShortText();
    r.afterScroll = [](table::Table& t) {
        const MasterFormHooks& form = MasterFormHooksRegistry().customerForm;
        if (!form.turnoverShown())
            return;
        alignTurnoverYear(t, "K_Aktjahr");
        redrawTurnoverChart(form);
    };
    return r;
}

NumberedTableRules suppliers() {
    NumberedTableRules r = numbered("TabLieferant", 9, "K_ID", "K_Nr", NextFreeLieferantNr);
    r.zeroOnChangeText = NumberTakenShortText();
    r.defaults = [](table::Table& t) {
        setFields(t, {{"K_Match", QString()}, {"K_Aktjahr", QDate::currentDate().year()}});
    };
    stampWith(r, "K_");
    r.checkNumberBeforePost = true;
    r.checkNumberOnChange = true;
    fromMap(r, "einem früheren Lieferanten");
    r.words = {QStringLiteral("Lieferant"), QStringLiteral("Lieferanten"),
               QStringLiteral("Lieferanten"), QStringLiteral("der Lieferant")};
    r.numberTakenText = NumberTakenShortText();
    r.afterScroll = [](table::Table& t) {
        alignTurnoverYear(t, "K_Aktjahr");
        redrawTurnoverChart(MasterFormHooksRegistry().supplierForm);
    };
    return r;
}

double money(table::Table& t, const char* field) {
    return GetFieldFloatOrDefault(t.findField(QString::fromLatin1(field)), 0);
}

// Each rule writes fields that fire the others; its own guard stops the round trip.
template <bool& guard> void guarded(const std::function<void()>& body) {
    if (guard)
        return;
    guard = true;
    struct Reset {
        ~Reset() { guard = false; }
    } reset;
    body();
}
bool costPriceRunning = false;
bool salesPriceRunning = false;
bool profitRunning = false;

void staffCostPrice(table::Table& t) {
    guarded<costPriceRunning>([&t] {
        t.field(QStringLiteral("P_Einstandspreis"))
            .setValue(money(t, "P_Gemeinkosten") + money(t, "P_LNebenkosten") +
                      money(t, "P_Bruttolohn"));
    });
}

// A value of the company record; the shared object when it shows the record.
double companyNumber(const char* field) {
    table::Table& shared = DataModule1().TabFirmen();
    if (shared.isOpen() && (shared.isEditing() || !shared.isEmpty()))
        return GetFieldFloatOrDefault(shared.findField(QString::fromLatin1(field)), 0);
    auto company = OpenTempTable(QStringLiteral("LumoDB"), QStringLiteral("Firmen.DB"));
    company->first();
    if (company->isEmpty())
        return 0;
    return GetFieldFloatOrDefault(company->findField(QString::fromLatin1(field)), 0);
}

// The staff member's overhead and wage-cost rates per hour follow the
// company's figures; a record that differs is left in edit with the new rates.
void staffRates(table::Table& t) {
    if (!t.isEditing() && !hasCurrentRecord(t))
        return;
    const double hours = companyNumber("F_StundenproJahr");
    if (hours == 0)
        return;
    const double overhead = RoundCents(companyNumber("F_Gemeinkosten") / hours);
    const double wageCosts =
        RoundCents((companyNumber("F_Lohnkosten") + companyNumber("F_LNebenkosten")) / hours);
    if (RoundCents(money(t, "P_Gemeinkosten")) == overhead &&
        RoundCents(money(t, "P_LNebenkosten")) == wageCosts)
        return;
    EnsureEditOrInsert(t);
    t.field(QStringLiteral("P_Gemeinkosten")).setValue(overhead);
    t.field(QStringLiteral("P_LNebenkosten")).setValue(wageCosts);
    staffCostPrice(t);
}

std::vector<std::pair<QString, std::function<void(table::Table&)>>> staffPriceRules() {
    auto costPrice = staffCostPrice;
    auto salesPrice = [](table::Table& t) {
        guarded<salesPriceRunning>([&t] {
            t.field(QStringLiteral("P_LohnVkPreis"))
                .setValue(money(t, "P_Selbstkostenpreis") + money(t, "P_Gewinnaufschlag"));
        });
    };
    auto profit = [](table::Table& t) {
        guarded<profitRunning>([&t] {
            t.field(QStringLiteral("P_Gewinnaufschlag"))
                .setValue(money(t, "P_LohnVkPreis") - money(t, "P_Selbstkostenpreis"));
        });
    };
    return {{QStringLiteral("P_Bruttolohn"), costPrice},
            {QStringLiteral("P_Selbstkostenpreis"), salesPrice},
            {QStringLiteral("P_Gewinnaufschlag"), salesPrice},
            {QStringLiteral("P_LohnVkPreis"), profit}};
}

NumberedTableRules staff() {
    NumberedTableRules r = numbered("TabPersonal", 6, "P_ID", "P_Nr", NextFreePersonalNr);
    // A new employee's hours go to the DATEV wage file unless switched off.
    r.defaults = [](table::Table& t) { setFields(t, {{"P_OptLohnexport", true}}); };
    r.fieldRules = staffPriceRules();
    r.afterOpen = staffRates;
    r.afterScroll = staffRates;
    // No uniqueness check: the unique number index reports a duplicate at post.
    r.refuseZeroNumberBeforePost = true;
    // The employee's hours, monthly sums, tours, daily lists, appointments
    // and keys go with the number: left behind, his hours would vanish from
    // the wage files and the next employee given the number would take them.
    // The control reports printed name him as they were printed.
    r.skipCascadeWhileImport = true;
    r.renumberLogPrefix = QStringLiteral("PERS-Renumber:");
    fromMap(r, "einem früheren Mitarbeiter");
    r.numberTakenText = NumberTakenShortText();
    return r;
}

NumberedTableRules emergencyServices() {
    NumberedTableRules r = numbered("TabNotdienst", 0, "ND_ID", "ND_Nr", NextFreeNotdienstNr);
    r.formShowsRecord = true;
    r.refuseZeroNumberBeforePost = true;
    // Another service's number is refused where it is typed, as the other
    // masters refuse it, and the stored one comes back; the store still
    // refuses one another workstation gave meanwhile.
    r.checkNumberOnChange = true;
    // Nothing keeps a service's number: its rows follow it or go with it.
    fromMap(r, "einem früheren Notdienst");
    r.numberTakenText = QStringLiteral("Die eingegebene Nummmer ist bereits vergeben!");
    r.closingNotice = false;
    return r;
}

NumberedTableRules activities() {
    NumberedTableRules r = numbered("TabTaetig", 8, "T_ID", "T_Nr", ProposeTaetigNr);
    r.formShowsRecord = true;
    // A new activity is a plain activity (function 0), as the form's list
    // and grid show it, not a row without function.
    r.defaults = [](table::Table& t) { setFields(t, {{"T_Func", 0}}); };
    r.fieldRules = {
        // The texts for the tour and the control list start as the search word.
        {QStringLiteral("T_Match"),
         [](table::Table& t) {
             const QString match =
                 GetFieldStrOrDefault(t.findField(QStringLiteral("T_Match")), QString());
             for (const char* text : {"T_TextTour", "T_TextKontroll"}) {
                 table::Field& f = t.field(QString::fromLatin1(text));
                 if (f.asStringOr(QString()).isEmpty())
                     f.setValue(match);
             }
         }},
        {QStringLiteral("T_KostArt"),
         [](table::Table& t) {
             const int kostart = GetFieldIntOrDefault(t.findField(QStringLiteral("T_KostArt")), 0);
             if (kostart != 0 && !KostartExists(kostart)) {
                 ShowError(invalidNumber("Kostenart: "));
                 throw Abort{};
             }
         }},
    };
    r.checkNumberBeforePost = true;
    r.checkNumberOnChange = true;
    r.skipQuestionWhileImport = true;
    r.skipCascadeWhileImport = true;
    fromMap(r, "einer früheren Tätigkeit");
    r.numberTakenText = NumberTakenShortText();
    return r;
}

// The second cursor on the activities edits under the same rules, each on
// the record it shows itself, so that a post through it is checked and
// carried like one through the activity form.
NumberedTableRules activityLookups() {
    NumberedTableRules r = activities();
    r.tableObject = QStringLiteral("TabLUTaetig");
    r.formShowsRecord = false;
    return r;
}

NumberedTableRules objects() {
    NumberedTableRules r = numbered("TabObjekt", 10, "O_ID", "O_Nr", ProposeObjektNr);
    r.formShowsRecord = true;
    r.defaults = [](table::Table& t) {
        for (const char* one : {"O_FormZusatzpos", "O_BerichtModus", "O_BerichtUnerledigt",
                                "O_BerichtIntervall", "O_Zahlintervall", "O_Zahlintervall2",
                                "O_Zahlintervall3", "O_KopienRG", "O_KopienKB"})
            t.field(QString::fromLatin1(one)).setValue(1);
        for (const char* zero : {"O_FormularNo", "O_PrintFormNo", "O_RgZahlbed1", "O_RgZahlbed2",
                                 "O_RgZahlbed3", "O_KopfNo1", "O_KopfNo2", "O_KopfNo3"})
            t.field(QString::fromLatin1(zero)).setValue(0);
        setFields(t, {{"O_UseKundenAdresseKb", false},
                      {"O_Aktiv", true},
                      {"O_Vertragsbeginn", QDate::currentDate()}});
    };
    stampWith(r, "O_");
    r.invalidNumberText = InvalidNumberText();
    r.skipQuestionWhileImport = true;
    r.skipCascadeWhileImport = true;
    r.renumberLogPrefix = QStringLiteral("OBJ-Renumber:");
    fromMap(r, "einem früheren Objekt");
    r.words = {QStringLiteral("Objekt"), QStringLiteral("Objekte"), QStringLiteral("Objekten"),
               QStringLiteral("das Objekt")};
    r.numberTakenText = NumberTakenShortText();
    r.postErrorShowAndAbort = true;
    return r;
}

[[noreturn]] void refuseCostTypeField(const char* fieldObject, const char* text) {
    if (const auto& focus = RecordRuleHooksRegistry().focusField)
        focus(QString::fromLatin1(fieldObject));
    throw RefusedInput(QString::fromUtf8(text));
}

// Cost types belong to one of the four rubrics.
int checkedRubric(table::Table& t) {
    const int rubric = GetFieldIntOrDefault(t.findField(QStringLiteral("A_RubrikNr")), 0);
    if (rubric < 1 || rubric > 4)
        refuseCostTypeField("TabKostartA_RubrikNr",
                            "Sie müssen eine Rubriknummer zwischen 1 und 4 eingeben!\r(Auswahl "
                            "mit ALT+W oder Doppelclick)");
    return rubric;
}

NumberedTableRules costTypes() {
    NumberedTableRules r = numbered("TabKostart", 0, "A_ID", "A_Nr", ProposeKostartNr);
    r.defaults = [](table::Table& t) {
        setFields(t, {{"A_Text", QString()},
                      {"A_RubrikNr", 0},
                      {"A_Rubrikname", QString()},
                      {"A_Personal", false},
                      {"A_MwstKz", 1}, // the default VAT code: full rate
                      {"A_Marked", false}});
    };
    r.checkNumberBeforePost = true;
    r.checkNumberOnChange = true;
    r.focusOnNew = QStringLiteral("TabKostartA_Nr");
    r.focusOnNumberError = QStringLiteral("TabKostartA_Nr");
    r.fieldRules = {
        {QStringLiteral("A_RubrikNr"),
         [](table::Table& t) {
             t.field(QStringLiteral("A_Rubrikname")).setValue(GetRubrikText(checkedRubric(t)));
         }},
        {QStringLiteral("A_MwstKz"), [](table::Table& t) {
             const table::Field& code = t.field(QStringLiteral("A_MwstKz"));
             if (code.isNull() || code.asInteger() < 0 || code.asInteger() > 2)
                 refuseCostTypeField("TabKostartA_MwstKz",
                                     "Sie müssen ein Steuerkennzeichen im Bereich 0 bis 2 "
                                     "eingeben!\r(Auswahl mit ALT+W oder Doppelclick)");
         }}};
    r.postCheck = [](table::Table& t) { checkedRubric(t); };
    r.askBeforeRenumber = false;
    r.skipCascadeWhileImport = false;
    r.cascadeMessageList = false;
    fromMap(r, "einer früheren Kostenart");
    return r;
}

NumberedTableRules tours() {
    NumberedTableRules r = numbered("TabTour", 14, "TO_ID", "TO_Nr", NextFreeTourNr);
    r.formShowsRecord = true;
    // The next date decides the holiday note the form shows.
    r.fieldRules = {{QStringLiteral("TO_NextDate"), [](table::Table&) {
                         if (const auto& shown = RecordRuleHooksRegistry().recordShown)
                             shown(QStringLiteral("TabTour"));
                     }}};
    r.defaults = [](table::Table& t) {
        setFields(t, {{"TO_Kind", 0},
                      {"TO_Wochentag", 0},
                      {"TO_ServPatt", QStringLiteral("*")},
                      {"TO_Person", 0}});
    };
    r.invalidNumberText = InvalidNumberText();
    r.skipQuestionWhileImport = false;
    r.skipCascadeWhileImport = false;
    fromMap(r, "einer früheren Tour");
    r.words = {QStringLiteral("Tour"), QStringLiteral("Touren"), QStringLiteral("Touren"),
               QStringLiteral("die Tour")};
    r.numberTakenText = NumberTakenShortText();
    return r;
}

NumberedTableRules vatRates() {
    NumberedTableRules r = keyed("TabMwst", "Mwst_ID", [](table::Table& t) {
        setFields(t, {{"Mwst_Nr", 0},
                      {"Mwst_Kurz", QString()},
                      {"Mwst_Lang", QString()},
                      {"Mwst_Satz", 0},
                      {"Mwst_GueltigVon", QStringLiteral("01.01.2000")},
                      {"Mwst_GueltigBis", QStringLiteral("31.12.2100")}});
    });
    r.fieldRules = {{QStringLiteral("Mwst_Nr"), [](table::Table& t) {
                         if (GetFieldIntOrDefault(t.findField(QStringLiteral("Mwst_Nr")), 0) > 2) {
                             ShowError(QStringLiteral(
                                 "Ungültiges Steuerkennzeichen!\rGültige Werte sind :\r     0 = "
                                 "steuerfrei\r     1 = voller Steuersatz\r     2 = verminderter "
                                 "Steuersatz"));
                             throw Abort{};
                         }
                     }}};
    r.deleteCheck = CheckVatRateDelete;
    return r;
}

} // namespace

QString InvalidObjTaetigText() {
    return invalidNumber("Objekt-Tätigkeit: ");
}

namespace {

// Rows of an object's detail tables belong to a stored object.
void belongToStoredObject(NumberedTableRules& r, const QString& rows) {
    belongToStored(r, "TabObjekt", kObjectWords, rows);
}

// The activity of an object's activity row must exist; its function is taken over.
void checkObjectActivity(table::Table& t, bool takeFunction) {
    const table::Field& f = t.field(QStringLiteral("TS_Taetigkeit"));
    if (f.isNull() && takeFunction)
        return;
    auto activities = OpenTempTable(QStringLiteral("LumoDB"), QStringLiteral("Taetig.DB"));
    if (!activities->locate({QStringLiteral("T_Nr")}, {f.asIntegerOr(0)}))
        throw RefusedInput(InvalidObjTaetigText());
    if (takeFunction)
        t.field(QStringLiteral("TS_Func"))
            .setValue(GetFieldIntOrDefault(activities->findField(QStringLiteral("T_Func")), 0));
}

// The weekdays of an object's activity are digits 1 (Monday) to 7 (Sunday);
// empty or "*" is every day. Anything else typed would drop the activity
// from every daily list without a word. A stored row keeps what it holds
// until its weekdays are changed: other changes are not refused for it.
void checkActivityWeekdays(table::Table& t) {
    const QString days = FieldText(t, QStringLiteral("TS_Wtag")).trimmed();
    if (days.isEmpty() || days == QStringLiteral("*"))
        return;
    if (t.state() == table::TableState::Edit) {
        const QVariant stored = t.database()->selectValue(
            QStringLiteral("SELECT coalesce(\"TS_Wtag\", '') FROM %1 WHERE \"TS_ID\" = ?")
                .arg(table::quoted(table::physicalName(t.tableName()))),
            {t.field(QStringLiteral("TS_ID")).value()});
        // A row deleted elsewhere meanwhile is told as such by the post.
        if (!stored.isValid() || stored.toString().trimmed() == days)
            return;
    }
    for (const QChar c : days)
        if (c < u'1' || c > u'7')
            throw RefusedInput(QStringLiteral(
                "Wochentage: Erlaubt sind die Ziffern 1 (Montag) bis 7 (Sonntag), etwa „135“ für "
                "Montag, Mittwoch und Freitag; leer oder „*“ heißt an jedem Tag."));
}

NumberedTableRules objectActivities() {
    NumberedTableRules r = keyed("TabObjTaetig", "TS_ID", [](table::Table& t) {
        setFields(t, {{"TS_Modus", 1},
                      {"TS_Taetigkeit", 0},
                      {"TS_StartDatum", QDate::currentDate()},
                      {"TS_Func", 0},
                      {"TS_Param", QString()}});
    });
    r.focusOnNew = QStringLiteral("TabObjTaetigTS_Taetigkeit");
    r.fieldRules = {
        {QStringLiteral("TS_Taetigkeit"), [](table::Table& t) { checkObjectActivity(t, true); }}};
    r.postCheck = [](table::Table& t) {
        checkObjectActivity(t, false);
        checkActivityWeekdays(t);
    };
    belongToStoredObject(r, QStringLiteral("Tätigkeiten"));
    return r;
}

bool chosenNumberRunning = false;

// A typed number that the master file lacks is replaced by the number the
// form's picker offers for it; without a valid one the value is refused. A
// picker the user called off ("Abbrechen") calls off the typed number too:
// the field holds what it held when its edit began, and nothing is said.
void takeChosenNumber(table::Table& t, const char* targetField, const char* file, const char* field,
                      const std::function<int(int)>& picker, const char* errorPrefix) {
    guarded<chosenNumberRunning>([&] {
        const auto exists = [&](int nr) {
            return IntValueExists(QStringLiteral("LumoDB"), QString::fromLatin1(file),
                                  QString::fromLatin1(field), nr);
        };
        table::Field& target = t.field(QString::fromLatin1(targetField));
        const int typed = target.asIntegerOr(0);
        if (exists(typed))
            return;
        const int chosen = picker ? picker(typed) : 0;
        if (picker && (chosen == 0 || chosen == typed)) {
            target.setValue(t.state() == table::TableState::Insert ? QVariant()
                                                                   : target.valueAtEdit());
            throw CalledOff{};
        }
        if (chosen == 0 || !exists(chosen))
            throw RefusedInput(invalidNumber(errorPrefix));
        target.setValue(chosen);
    });
}

NumberedTableRules objectServices() {
    NumberedTableRules r = keyed("TabObjND", "OND_ID");
    belongToStoredObject(r, QStringLiteral("Notdienste"));
    r.fieldRules = {
        {QStringLiteral("OND_NdNr"), [](table::Table& t) {
             const table::Field& f = t.field(QStringLiteral("OND_NdNr"));
             if (f.isNull())
                 return;
             const int objekt = GetFieldIntOrDefault(
                 DataModule1().TabObjekt().findField(QStringLiteral("O_Nr")), 0);
             if (IntPairExists(QStringLiteral("LumoDB"), QStringLiteral("ObjektND.DB"),
                               QStringLiteral("OND_ObjNr;OND_NdNr"), objekt, f.asIntegerOr(0)))
                 throw RefusedInput(QStringLiteral("Der Eintrag ist bereits vorhanden!"));
             takeChosenNumber(t, "OND_NdNr", "Notdnst.DB", "ND_Nr",
                              RecordRuleHooksRegistry().selectNotdienst, "Objekt-Notdienst: ");
         }}};
    r.numberTakenText = QStringLiteral("Notdienste: Der Eintrag ist bereits vorhanden!");
    r.postErrorShowAndAbort = true;
    // Raised, not shown: a service deleted meanwhile is named as such instead.
    r.postCheck = [](table::Table& t) {
        if (!IntValueExists(QStringLiteral("LumoDB"), QStringLiteral("Notdnst.DB"),
                            QStringLiteral("ND_Nr"),
                            GetFieldIntOrDefault(t.findField(QStringLiteral("OND_NdNr")), 0)))
            throw RefusedInput(invalidNumber("Notdienste: "));
    };
    return r;
}

NumberedTableRules tourObjects() {
    NumberedTableRules r = keyed("TabTourObj", "T_TourID");
    belongToStored(r, "TabTour", kTourWords, QStringLiteral("Objekte"));
    r.focusOnNew = QStringLiteral("TabTourObjTO_Objekt");
    r.fieldRules = {{QStringLiteral("TO_Objekt"), [](table::Table& t) {
                         const table::Field& f = t.field(QStringLiteral("TO_Objekt"));
                         if (!f.isNull())
                             takeChosenNumber(t, "TO_Objekt", "Objekte.DB", "O_Nr",
                                              RecordRuleHooksRegistry().selectTourObjekt,
                                              "Tour-Objekt: ");
                     }}};
    r.postCheck = [](table::Table& t) {
        const int nr = GetFieldIntOrDefault(t.findField(QStringLiteral("TO_Objekt")), 0);
        if (nr == 0 || !IntValueExists(QStringLiteral("LumoDB"), QStringLiteral("Objekte.DB"),
                                       QStringLiteral("O_Nr"), nr))
            throw RefusedInput(invalidNumber("Tour-Objekt: "));
    };
    return r;
}

bool articleNumberRunning = false;

// An article number that no article of any list has while kept rows carry
// it belongs to a former article; empty when it is free or an article's.
// A stored article takes back a number only its own lines carry.
QString keptArticleNumberRefusal(table::Table& t) {
    const QString artNo = GetFieldStrOrDefault(t.findField(QStringLiteral("A_ArtNo")), QString());
    const KeptNumbers& all = TableRulesOf(QStringLiteral("TabArtikel")).kept;
    const KeptNumbers kept =
        t.state() == table::TableState::Edit
            ? KeptAgainstRecord(all, GetFieldIntOrDefault(t.findField(QStringLiteral("A_ID")), 0))
            : all;
    if (artNo.isEmpty() ||
        StrValueExists(QStringLiteral("LumoDB"), QStringLiteral("Artikel.DB"),
                       QStringLiteral("A_ArtNo"), artNo) ||
        !NumberKept(kept, artNo))
        return {};
    return NumberKeptText(kept, artNo);
}

// A refused article number goes back to the article's own stored number,
// or in a new article to the proposal; without its change rule, as the
// number put back is no input.
void putArticleNumberBack(table::Table& t) {
    const bool running = std::exchange(articleNumberRunning, true);
    const auto reset = qScopeGuard([running] { articleNumberRunning = running; });
    table::Field& f = t.field(QStringLiteral("A_ArtNo"));
    f.setValue(t.state() == table::TableState::Insert ? QVariant(NextFreeArtikelNr())
                                                      : f.valueAtEdit());
}

// An empty article number, or one that another article of the same list
// has (regardless of case, as the list's index finds it), or one only kept
// rows carry, is refused and set back: to the article's own stored number,
// or in a new article to the proposal.
void articleNumberRule(table::Table& t) {
    if (DataModule1().IsImportRunning())
        return;
    guarded<articleNumberRunning>([&t] {
        const QString artNo =
            GetFieldStrOrDefault(t.findField(QStringLiteral("A_ArtNo")), QString());
        const NumberedTableRules& r = TableRulesOf(QStringLiteral("TabArtikel"));
        QString refusal;
        if (IsNoNumber(artNo) ||
            NumberHeldByOther(t, {t.tableName(), r.textNumberField, r.keyField, r.numberWithin}))
            refusal = QStringLiteral("Die eingegebene Nummmer ist bereits vergeben!");
        else
            refusal = keptArticleNumberRefusal(t);
        if (!refusal.isEmpty()) {
            putArticleNumberBack(t);
            throw table::TableError(table::TableError::Other, refusal).keepingValue();
        }
        RememberArtikelArtNo();
    });
}

NumberedTableRules articles() {
    NumberedTableRules r = keyed("TabArtikel", "A_ID", [](table::Table& t) {
        const int year = QDate::currentDate().year();
        table::Table& company = DataModule1().TabFirmen();
        const double markup =
            company.isOpen()
                ? GetFieldFloatOrDefault(company.findField(QStringLiteral("F_Aufschlag1")), 0)
                : 0.0;
        setFields(t, {{"A_ObjID", DataModule1().ArtikelObjId()},
                      {"A_ArtNo", NextFreeArtikelNr()},
                      {"A_HauptLiefID", 0},
                      {"A_Bestandsfuehrung", true},
                      {"A_Mwst", 1}, // the default VAT code: full rate
                      {"A_AktJahr", year},
                      {"A_VorJahr", year - 1},
                      {"A_Aufschlag1", markup}});
        for (const char* zero :
             {"A_Lagermenge", "A_Lagerwert", "A_VerpackMenge", "A_Gewicht", "A_SollBestand",
              "A_IstBestand", "A_BestellBestand", "A_Vormerkung", "A_Bestellt", "A_EkPreis",
              "A_Preis1", "A_VerpackEinheit"})
            t.field(text(zero)).setValue(0);
    });
    r.createRight = 1;
    // An object's stock belongs to a stored object; the central stock (0) to none.
    belongToStored(r, "TabObjekt", kObjectWords, QStringLiteral("Artikel"));
    r.storedMasterOwnsRows = [](table::Table& objekt) {
        const int stock = DataModule1().ArtikelObjId();
        return stock != 0 &&
               stock == GetFieldIntOrDefault(objekt.findField(QStringLiteral("O_ID")), 0);
    };
    r.afterScroll = [](table::Table& t) {
        if (!hasCurrentRecord(t))
            return;
        RememberArtikelArtNo();
        const MasterFormHooks& form = MasterFormHooksRegistry().articleForm;
        if (form.showRecordPosition) {
            FilterLiefArtByArtNo(OldArtikelArtNo());
            form.showRecordPosition();
        }
        alignTurnoverYear(t, "A_AktJahr");
        redrawTurnoverChart(form);
    };
    r.numberTakenText = NumberTakenShortText();
    r.textNumberField = QStringLiteral("A_ArtNo");
    r.numberWithin = QStringLiteral("A_ObjID");
    r.resetNumber = putArticleNumberBack;
    r.fieldRules = {
        {QStringLiteral("A_ArtNo"), articleNumberRule},
        {QStringLiteral("A_Kostart"),
         [](table::Table& t) {
             const int kostart = GetFieldIntOrDefault(t.findField(QStringLiteral("A_Kostart")), 0);
             if (kostart != 0 && !KostartExists(kostart)) {
                 ShowError(
                     QStringLiteral("Sie müssen eine gültige Kostenart eingeben!\rAuswahl mit "
                                    "Doppelclick oder \"ALT+W\".\rAbbrechen mit \"ESC\"."));
                 throw Abort{};
             }
         }},
    };
    // What names the article by its number follows it: its assortment
    // entries, its lines of orders not yet received, its proposals.
    fromMap(r, "einem früheren Artikel");
    r.keptNumberField = QStringLiteral("A_ArtNo");
    // An empty description is made of the names; a kept number is refused
    // also where no change rule saw it typed (an import).
    r.postCheck = [](table::Table& t) {
        const QString kept = keptArticleNumberRefusal(t);
        if (!kept.isEmpty()) {
            if (!DataModule1().IsImportRunning())
                putArticleNumberBack(t);
            throw RefusedInput(kept);
        }
        if (!GetFieldStrOrDefault(t.findField(QStringLiteral("A_Beschreibung")), QString())
                 .isEmpty())
            return;
        const auto name = [&t](const char* field) {
            return GetFieldStrOrDefault(t.findField(QString::fromLatin1(field)), QString());
        };
        t.field(QStringLiteral("A_Beschreibung"))
            .setValue(ArticleDescriptionOfNames(name("A_Bezeich1"), name("A_Bezeich2"),
                                                name("A_Bezeich3")));
    };
    return r;
}

NumberedTableRules supplierArticles() {
    NumberedTableRules r = keyed("TabLiefArt", "A_ID", [](table::Table& t) {
        t.field(QStringLiteral("A_LieferantID")).setValue(LiefArtLieferantId());
    });
    r.fieldRules = {{QStringLiteral("A_ArtNo"), LiefArtArtNoChanged}};
    r.postCheck = CheckLiefArtArtikel;
    return r;
}

NumberedTableRules tourStaff() {
    NumberedTableRules r = keyed("TabTourPers", "TP_ID");
    belongToStored(r, "TabTour", kTourWords, QStringLiteral("Mitarbeiter"));
    // A row names one of the staff: a row without one is never stored. A
    // number no employee holds is refused as it is typed and where it is
    // stored alike, a deleted employee's named as gone.
    const auto employee = [](const table::Field& nr) {
        RequireMasterRecord(nr, QStringLiteral("TabPersonal"));
    };
    r.fieldChecks = {{QStringLiteral("TP_Pnr"), employee}};
    r.postCheck = [employee](table::Table& t) {
        const table::Field& nr = t.field(QStringLiteral("TP_Pnr"));
        if (nr.asIntegerOr(0) == 0)
            throw RefusedInput(invalidNumber("Tour-Mitarbeiter: "));
        employee(nr);
    };
    return r;
}

NumberedTableRules tenants() {
    NumberedTableRules r = keyed("TabMieter", "OM_ID");
    belongToStoredObject(r, QStringLiteral("Mieter"));
    return r;
}

} // namespace

const std::vector<NumberedTableRules>& MasterTableRules() {
    static const std::vector<NumberedTableRules> rules = {customers(),
                                                          suppliers(),
                                                          staff(),
                                                          emergencyServices(),
                                                          activities(),
                                                          activityLookups(),
                                                          objects(),
                                                          costTypes(),
                                                          tours(),
                                                          vatRates(),
                                                          objectActivities(),
                                                          objectServices(),
                                                          tourObjects(),
                                                          tenants(),
                                                          tourStaff(),
                                                          supplierArticles(),
                                                          keyed("TabKUmsatz", "U_ID"),
                                                          keyed("TabAUmsatz", "U_ID"),
                                                          keyed("TabLUmsatz", "U_ID"),
                                                          articles()};
    return rules;
}
