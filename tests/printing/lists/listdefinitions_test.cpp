/*
 * Checks every built-in list report against a table of expectations, one entry per list form type:
 * report class, report and list titles, print-date mask, spare labels and their bands, disabled
 * optional controls, enabled pinned controls, and datasets, indexes and data fields compared with
 * the built-in table schemas. Further tests compare the optional-field bands with each type's
 * ListDescription and check the common frame of list header, title, date caption, end label and
 * page number. The last two tests feed faulty JSON to ReadListDescription and BuildListReport and
 * expect a DbError whose message names the file and the faulty element. InitPrinting runs once for
 * the suite before any report is created.
 */
#include "dbstructure/tableschemas.h"
#include "platform/errors.h"
#include "platform/report/report.h"
#include "platform/report/reportreader.h"
#include "printing/forms/formtypes.h"
#include "printing/lists/listdescription.h"
#include "printing/lists/listreport.h"
#include "printing/printingsetup.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using report::Component;
using report::ComponentClass;

namespace {

// The expected definition of one list type, with report class name, titles and the controls that
// must be on or off.
struct Expected {
    int formType;
    const char* cls;
    const char* reportTitle;
    const char* title;     // L_Titel
    const char* printDate; // mask of QRSysDatum; nullptr: none
    // Inclusive ranges of L_Reserve label numbers that must exist; every other number up to 30
    // must be absent. For example {{1, 8}, {18, 21}} asks for twelve labels, 1 to 8 and 18 to 21.
    QList<std::pair<int, int>> spare;
    QStringList optional; // a few of the controls that are off
    QStringList pinned;   // further names the lists must carry, on
};

// Date masks as stored in QRSysDatum; kWide differs from kDateTime only in the three spaces before
// the time, and kDate has no time.
const char* const kDateTime = "dd.mm.yyyy hh:nn' Uhr'";
const char* const kWide = "dd.mm.yyyy   hh:nn' Uhr'";
const char* const kDate = "dd.mm.yyyy";

// clang-format off
const QList<Expected>& expectations() {
    // A function-local static, built on first use and shared by all tests; the first test asserts
    // 31 entries, so adding a list type also means raising that count.
    static const QList<Expected> all = {
        {15000, "TQRObjList01", "Druck Objektliste", "Objekte", kDateTime, {{1, 21}},
         {u"O_Name1"_s, u"O_Website"_s, u"O_Kunde"_s}, {}},
        {16000, "TQRObjTaetig1", "Druck Objekt-Tätigkeiten", "Tätigkeiten-Liste zu Objekt-Nr. ",
         kDateTime, {{1, 21}}, {u"TS_Param"_s, u"TS_Func"_s}, {}},
        {17000, "TQRObjList2", "Druck Objektliste Adressen", "Objekte", kDateTime, {{1, 21}}, {},
         {u"F_REListenkopf_2"_s}},
        {18000, "TQRKundList01", "Druck Kundenliste", "Kundenliste", kDateTime, {{1, 8}, {18, 21}},
         {u"K_Name1"_s, u"K_UmsGesamt"_s, u"K_BankTelefon"_s}, {}},
        {19000, "TQRArtList01", "Druck Artikelliste", "Materialliste", kDate, {{1, 21}},
         {u"A_Bezeich2"_s, u"K_Match"_s, u"A_Beschreibung"_s, u"QRSysZeit"_s},
         // The stock columns print with their headers.
         {u"L_Lager"_s, u"L_A_Lagermenge"_s, u"L_A_Lagerwert"_s}},
        {20000, "TQRPersList01", "Druck Mitarbeiterliste", "Mitarbeiter", kDateTime, {{1, 21}},
         {u"P_Match"_s, u"P_EhefrauGebDat"_s}, {}},
        {21000, "TQRTaetigList01", "Druck Tätigkeitenliste", "Tätigkeiten", kDate,
         {{1, 14}, {18, 21}}, {u"T_BasisEinheit"_s, u"T_BasisMinuten"_s, u"QRSysZeit"_s}, {}},
        {22000, "TQRAdress1", "Objektliste Format 01", "Adressen", kDateTime, {{1, 30}},
         {u"A_Name1"_s, u"A_PersonalNr"_s, u"A_Notizen"_s, u"F_REBrieffussKA"_s}, {}},
        {22100, "TQRAdrProto", "Adress-Protokolle", "Adressen", kDateTime, {{1, 8}, {18, 21}},
         {u"A_Name1"_s, u"AP_Param1"_s, u"AP_Param4"_s}, {u"SubDetail1"_s}},
        {22200, "TQRAdrJour", "Adress-Protokolle", "Adressen", kDateTime, {{1, 8}, {18, 21}},
         {u"A_Website"_s}, {u"SubDetail1"_s, u"AJ_Info"_s}},
        {23000, "TQRTourList01", "Druck Tourenliste Objekte", "Tourenliste", kDateTime,
         {{1, 8}, {18, 21}}, {}, {u"WT_Name"_s, u"P_Match"_s}},
        {24000, "TQRTourObj1", "Tageslisten-Ausdruck", "Objektliste zu Tour-Nr. ", kDateTime,
         {{1, 21}}, {}, {u"O_Match"_s}},
        {29000, "TQRSchluessel01", "Druck Schlüssel-Liste", "Schlüssel-Liste", kDateTime,
         {{1, 11}, {18, 21}}, {u"L_S_Nr"_s, u"L_S_Bemerkung"_s}, {u"L_S_Objekt"_s}},
        {30000, "TQRND01", "Druck Notdienste", "Notdienste", kDateTime, {{1, 12}, {18, 21}},
         {u"ND_Name1"_s, u"ND_Email"_s}, {u"ND_Memo"_s}},
        {36000, "TQRMieterList1", "Druck Mieterliste", "Mieter zu Objekt ", kDateTime,
         {{1, 16}, {18, 21}}, {u"L_OM_Memo"_s}, {u"OM_Memo"_s}},
        {38000, "TQRFirma01", "Druck Firmendaten", "Firmendaten", nullptr, {},
         {u"F_Bewirtung"_s, u"F_SonstigeKosten"_s, u"F_NextNr02"_s, u"F_FormatNrRg"_s},
         {u"QRImage1"_s, u"F_NameIntern"_s, u"F_AutoSichernRechErst"_s}},
        {45000, "TQRBankList1", "Druck Bankenliste", "Banken", kWide, {}, {}, {}},
        {46000, "TQRKrKassList1", "Krankenkassen-Liste Format 01", "Krankenkassen", kDateTime, {},
         {}, {u"ZA_Text"_s, u"KK_Web"_s}},
        {48000, "TQRMengEHList1", "Druck Mengeneinheiten", "Mengeneinheiten", kDateTime, {}, {}, {}},
        {49000, "TQRMwstList1", "Druck Mwst-Sätze", "Steuersätze", kWide, {}, {}, {}},
        {51000, "TQR_Fremdlst01", "Druck Fremdleistungen", "Fremdleistungen", kDateTime,
         {{1, 12}, {18, 21}}, {u"S_Menge"_s, u"S_Mwst"_s}, {}},
        {52000, "TQRZahlArtList1", "Druck Zahlarten", "Zahlungsarten", kDateTime, {}, {}, {}},
        {53000, "TQRZahlbedList1", "Druck  Zahlungsbedingungen", "Zahlungsbedingungen", kDateTime,
         {}, {}, {}},
        {54000, "TQRZahlInterv01", "Druck Berichtsintervalle", "Berichtsintervalle", kDateTime, {},
         {}, {}},
        {55000, "TQRKartList1", "Druck Kostenarten", "Kostenarten", kDateTime, {}, {},
         {u"A_Personal"_s}},
        {56000, "TQRLiefArt01", "Druck Lieferantenartikel", "Lieferantenartikel", kDateTime,
         {{1, 21}}, {u"A_Bezeich2"_s, u"A_Mwst"_s}, {u"L_Lieferant"_s}},
        {64000, "TQRRgInterv", "Druck Rechnungstermine", "Rechnungs-Termine", kDate,
         {{1, 13}, {15, 15}, {18, 21}}, {}, {u"QRGroup1"_s, u"SubDetail1"_s, u"F_REListenkopf_2"_s}},
        {65000, "TQRZeitart01", "Druck Zeitarten", "Arbeitszeit-Arten", kDate, {{1, 8}, {18, 21}},
         {}, {u"A_Text"_s}},
        {70000, "TQRObjNotdienst1", "Druck Objekt-Notdienste", "Notdienst-Liste zu Objekt-Nr. ",
         kDateTime, {{1, 12}, {18, 21}}, {u"ND_Plz"_s, u"OND_Info"_s}, {}},
        {75000, "TQRKundList02", "Druck Kundenliste Auswahl", nullptr, kDate, {},
         {u"O_Beschreibung"_s}, {u"L_FilterTerm"_s, u"O_Grund"_s, u"O_Notizen"_s}},
        {79000, "TQRLiefList01", "Kundenliste Format 01", "Lieferantenliste", kDateTime,
         {{1, 8}, {11, 12}, {18, 21}}, {u"K_Fibukonto"_s, u"K_EigeneKdNr"_s}, {}},
    };
    return all;
}
// clang-format on

// The band a spare label belongs to.
report::BandType spareBand(int n) {
    // Label numbers map to bands by fixed ranges: 1 to 4 page header, 5 to 8 title, 9 to 17 column
    // header, 18, 19 and 22 upward summary, 20 and 21 page footer; for example 13 goes to the
    // column header and 25 to the summary.
    if (n <= 4)
        return report::BandType::PageHeader;
    if (n <= 8)
        return report::BandType::Title;
    if (n <= 17)
        return report::BandType::ColumnHeader;
    // Numbers from 22 on appear only in the 22000 list, whose spares run up to 30; they share the
    // summary with 18 and 19.
    if (n <= 19 || n >= 22)
        return report::BandType::Summary;
    return report::BandType::PageFooter;
}

class ListDefinitionsTest : public ::testing::Test {
protected:
    // Printing is set up once for the whole suite, before any Report::create call.
    static void SetUpTestSuite() { InitPrinting(); }
};

// The band is the component named by the control's parent; find gives nullptr when there is none,
// and the callers dereference the result without a check.
const Component* bandOf(const report::Report& rep, const Component& c) {
    return rep.find(c.parent);
}

// Whether a data control's field is a field of its dataset's table or one
// of its lookups, whose keys and result exist in their tables.
void expectFieldExists(const report::Report& rep, const Component& c) {
    const auto& schemas = dbstructure::TableSchemas::builtIn();
    // A control with an empty dataset name uses the report's main dataset; dataset names match
    // without regard to case.
    const QString dsName = c.dataset.isEmpty() ? rep.def().dataset : c.dataset;
    const auto& datasets = rep.def().datasets;
    const auto ds = std::find_if(datasets.begin(), datasets.end(), [&](const auto& d) {
        return d.name.compare(dsName, Qt::CaseInsensitive) == 0;
    });
    // ASSERT_NE here returns only from this helper, so the calling test goes on with the next
    // control.
    ASSERT_NE(ds, datasets.end()) << c.name.toStdString();
    // A table missing from the built-in schemas counts as having no fields; field names match
    // without regard to case.
    const auto hasField = [&](const QString& table, const QString& field) {
        const dbstructure::TableSchema* t = schemas.find(table);
        if (!t)
            return false;
        return std::any_of(t->def.fields.begin(), t->def.fields.end(), [&](const auto& f) {
            return f.name.compare(field, Qt::CaseInsensitive) == 0;
        });
    };
    // A field of the dataset's own table needs no lookup.
    if (hasField(ds->table, c.field))
        return;
    // Otherwise the field must be a lookup of the dataset whose result field exists in the lookup
    // table, whose keyFields exist in the dataset's table and whose lookupKeys exist in the lookup
    // table.
    const auto lookup = std::find_if(ds->lookups.begin(), ds->lookups.end(), [&](const auto& l) {
        return l.name.compare(c.field, Qt::CaseInsensitive) == 0;
    });
    ASSERT_NE(lookup, ds->lookups.end())
        << c.name.toStdString() << " in " << ds->table.toStdString();
    EXPECT_TRUE(hasField(lookup->table, lookup->resultField)) << c.name.toStdString();
    for (const QString& k : lookup->keyFields)
        EXPECT_TRUE(hasField(ds->table, k)) << k.toStdString();
    for (const QString& k : lookup->lookupKeys)
        EXPECT_TRUE(hasField(lookup->table, k)) << k.toStdString();
}

TEST_F(ListDefinitionsTest, EveryListHasItsClassTitleFrameAndFields) {
    const auto& schemas = dbstructure::TableSchemas::builtIn();
    // Guards the size of the table, so a list dropped from or added to expectations does not go
    // unnoticed.
    ASSERT_EQ(expectations().size(), 31);
    for (const Expected& e : expectations()) {
        SCOPED_TRACE(e.formType);
        const FormTypeInfo* type = FindFormType(e.formType);
        ASSERT_NE(type, nullptr);
        // The form type must name exactly the class the report below is created from.
        EXPECT_EQ(type->reportClass, QLatin1String(e.cls));
        const auto rep = report::Report::create(QLatin1String(e.cls));
        EXPECT_EQ(rep->def().title, QString::fromUtf8(e.reportTitle));
        EXPECT_FALSE(rep->def().landscape);
        EXPECT_TRUE(rep->def().options.printIfEmpty);
        // A null title, as for 75000, skips the L_Titel check.
        if (e.title) {
            EXPECT_EQ(rep->component(u"L_Titel"_s).caption, QString::fromUtf8(e.title));
        }
        const Component* date = rep->find(u"QRSysDatum"_s);
        // A null mask, as for 38000, means the report must have no QRSysDatum control at all.
        if (e.printDate) {
            ASSERT_NE(date, nullptr);
            EXPECT_TRUE(date->enabled);
            EXPECT_EQ(date->mask, QString::fromUtf8(e.printDate));
        } else {
            EXPECT_EQ(date, nullptr);
        }
        for (const QString& name : e.pinned) {
            const Component* c = rep->find(name);
            ASSERT_NE(c, nullptr) << name.toStdString();
            EXPECT_TRUE(c->enabled) << name.toStdString();
        }

        // The ranges are expanded into single numbers; 64000's {{1, 13}, {15, 15}, {18, 21}} gives
        // 1 to 13, 15 and 18 to 21, so 14, 16, 17 and 22 to 30 must be missing.
        QSet<int> spare;
        for (const auto& [from, to] : e.spare)
            for (int n = from; n <= to; ++n)
                spare.insert(n);
        // Numbers up to 30 are checked, the largest spare number any list uses.
        for (int n = 1; n <= 30; ++n) {
            const Component* label = rep->find(u"L_Reserve"_s + QString::number(n));
            if (!spare.contains(n)) {
                EXPECT_EQ(label, nullptr) << n;
                continue;
            }
            ASSERT_NE(label, nullptr) << n;
            // Spare labels are off, bold, captioned Reserve with their number, and sit in the band
            // spareBand gives.
            EXPECT_FALSE(label->enabled);
            EXPECT_TRUE(label->font.bold);
            EXPECT_EQ(label->caption, u"Reserve"_s + QString::number(n));
            EXPECT_EQ(bandOf(*rep, *label)->bandType, spareBand(n)) << n;
        }
        for (const QString& field : e.optional) {
            const Component* c = rep->find(field);
            ASSERT_NE(c, nullptr) << field.toStdString();
            EXPECT_FALSE(c->enabled) << field.toStdString();
        }

        // Each dataset table must be a built-in schema, and a named index must be among that
        // table's indexes.
        for (const report::DatasetDef& d : rep->def().datasets) {
            const dbstructure::TableSchema* t = schemas.find(d.table);
            // The continue skips the 75000 list's datasets only after the lookup, so its tables
            // are never checked.
            if (e.formType == 75000)
                continue; // its selection table is no table of the client
            ASSERT_NE(t, nullptr) << d.table.toStdString();
            if (!d.index.isEmpty()) {
                EXPECT_TRUE(std::any_of(t->def.indexes.begin(), t->def.indexes.end(),
                                        [&](const auto& i) { return i.name == d.index; }))
                    << d.index.toStdString();
            }
        }
        for (const Component& c : rep->def().components) {
            // Every font size must be a whole number.
            EXPECT_EQ(c.font.size, std::round(c.font.size)) << c.name.toStdString();
            // Only data controls carry fields to check; the 75000 list is left out because its
            // tables are not checked.
            if (e.formType != 75000 &&
                (c.cls == ComponentClass::DBText || c.cls == ComponentClass::DBRichText))
                expectFieldExists(*rep, c);
        }
    }
}

TEST_F(ListDefinitionsTest, OptionalFieldsAndTheirCaptionsAreOffInTheirOwnBand) {
    // Every optional field of every description, with its caption, is on the
    // band of optional fields and off; the band prints only through its hook.
    for (const Expected& e : expectations()) {
        if (e.formType == 75000)
            continue;
        SCOPED_TRACE(e.formType);
        const ListDescription& d = ListDescriptionOf(e.formType);
        const auto rep = report::Report::create(d.className);
        // Each item's value control and its caption, the field name with L_ in front, must both be
        // off, the value must sit in the given band, and the caption text must match the
        // description.
        const auto check = [&](const QList<ListItem>& items, const QString& bandName) {
            for (const ListItem& item : items) {
                const Component& value = rep->component(item.field);
                const Component& caption = rep->component(u"L_"_s + item.field);
                EXPECT_FALSE(value.enabled) << item.field.toStdString();
                EXPECT_FALSE(caption.enabled) << item.field.toStdString();
                EXPECT_EQ(value.parent, bandName) << item.field.toStdString();
                EXPECT_EQ(caption.caption, item.caption);
            }
            // The hook is checked only for a band that holds at least one item.
            if (!items.isEmpty()) {
                EXPECT_EQ(rep->component(bandName).beforePrint,
                          QString::fromLatin1(kOptionalBandHook));
            }
        };
        // Optional items belong to ChildBand1 and sub-optional items to ChildBand2.
        check(d.optional, u"ChildBand1"_s);
        check(d.subOptional, u"ChildBand2"_s);
    }
}

TEST_F(ListDefinitionsTest, TheFrameOfEveryList) {
    for (const Expected& e : expectations()) {
        if (e.formType == 75000)
            continue;
        SCOPED_TRACE(e.formType);
        const auto rep = report::Report::create(QLatin1String(e.cls));
        // Only 17000 and 64000 carry a second list header, F_REListenkopf_2, in the title band;
        // they turn firstPageHeader off, and every other list keeps it on.
        const bool twoHeads = e.formType == 17000 || e.formType == 64000;
        EXPECT_EQ(rep->def().options.firstPageHeader, !twoHeads);
        const Component& head = rep->component(u"F_REListenkopf"_s);
        EXPECT_EQ(bandOf(*rep, head)->bandType, report::BandType::PageHeader);
        EXPECT_EQ(head.alignment, report::Alignment::Center);
        EXPECT_TRUE(head.autoStretch);
        if (twoHeads) {
            EXPECT_EQ(bandOf(*rep, rep->component(u"F_REListenkopf_2"_s))->bandType,
                      report::BandType::Title);
        }
        const Component& title = rep->component(u"L_Titel"_s);
        EXPECT_TRUE(title.font.bold);
        EXPECT_EQ(bandOf(*rep, title)->bandType, report::BandType::Title);
        // The Datum: caption is required only for lists that print a date.
        if (e.printDate) {
            EXPECT_EQ(rep->component(u"L_Datum"_s).caption, u"Datum:"_s);
        }
        const Component& end = rep->component(u"L_Ende"_s);
        EXPECT_EQ(end.caption, u"Ende der Liste"_s);
        EXPECT_EQ(end.alignment, report::Alignment::Right);
        EXPECT_EQ(bandOf(*rep, end)->bandType, report::BandType::Summary);
        const Component& page = rep->component(u"QRExprSeite"_s);
        EXPECT_EQ(page.expression, u"PAGENUMBER"_s);
        EXPECT_TRUE(page.font.bold);
        EXPECT_EQ(bandOf(*rep, page)->bandType, report::BandType::PageFooter);
        EXPECT_EQ(rep->component(u"L_Seite"_s).caption, u"Seite"_s);
        // Column captions are bold.
        if (const Component* header = rep->find(u"ColumnHeaderBand1"_s)) {
            for (const Component& c : rep->def().components)
                if (c.parent == header->name && !c.name.startsWith(u"L_Reserve")) {
                    EXPECT_TRUE(c.font.bold) << c.name.toStdString();
                }
        }
    }
}

// Each JSON must fail with a DbError whose message contains the fragment: an unknown key, a bad
// kind, a dataset without a table, a screen copying order, and a spare range that runs from 5 down
// to 2.
TEST(ListDescriptionTest, FaultsNameTheFileAndTheElement) {
    const struct {
        const char* json;
        const char* message;
    } cases[] = {
        {R"({"formType": 1, "class": "X", "reportTitle": "Y", "dataset": {"name": "T", "table": "A"},
            "colums": []})",
         "\"x.json\", Liste: unbekannter Eintrag \"colums\""},
        {R"({"formType": 1, "class": "X", "reportTitle": "Y", "dataset": {"name": "T", "table": "A"},
            "columns": [[{"caption": "a", "field": "F", "kind": "bold"}]]})",
         "\"kind\" muss text, wrap oder rich sein"},
        {R"({"formType": 1, "class": "X", "reportTitle": "Y", "dataset": {"name": "T"}})",
         "dataset: \"table\" fehlt"},
        {R"({"formType": 1, "class": "X", "reportTitle": "Y", "dataset": {"name": "T", "table": "A"},
            "screen": {"table": "TabA", "copy": ["order"]}})",
         "\"order\" kann nicht übernommen werden"},
        {R"({"formType": 1, "class": "X", "reportTitle": "Y", "dataset": {"name": "T", "table": "A"},
            "spare": [[5, 2]]})",
         "\"spare\" braucht Bereiche"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            ReadListDescription(QByteArray(c.json), u"x.json"_s);
            // Reached only when no exception was thrown; the loop goes on with the next case.
            ADD_FAILURE() << "no error";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message)))
                << e.message().toStdString();
        }
    }
}

TEST(ListReportTest, ALineWiderThanThePageIsAnError) {
    // Two columns of 120 and 70 on one line take 120 + 2 + 70 = 192, more than the 185 mm page, so
    // the error names G, the column that overflows.
    ListDescription d = ReadListDescription(
        R"({"formType": 1, "class": "X", "reportTitle": "Y", "dataset": {"name": "T", "table": "A"},
            "columns": [[{"caption": "a", "field": "F", "width": 120},
                         {"caption": "b", "field": "G", "width": 70}]]})",
        u"x.json"_s);
    try {
        BuildListReport(d);
        ADD_FAILURE() << "no error";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(u"\"G\" ist breiter als die Seite"_s))
            << e.message().toStdString();
    }
    d.columns[0][1].width = 60; // 120 + 2 + 60 fits the 185 mm
    // The built report text must read back as a report definition that keeps the class name from
    // the description.
    const report::ReportDefinition def = report::readReportDefinition(BuildListReport(d), u"x"_s);
    EXPECT_EQ(def.className, u"X"_s);
}

} // namespace
