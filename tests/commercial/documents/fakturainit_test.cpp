/*
 * Checks how TFakturaInitRec is filled from the object, billing-address, customer, supplier and
 * payment-term rows that fakturatest::Faktura sets up, and how the FillKopf functions copy it into
 * a head table without posting. The Init calls build on one another, so each case runs a sequence
 * on a fresh record and the order decides which values win. Seen copies the compared fields, so a
 * whole sequence is checked in one comparison, and PrintTo makes gtest print those fields on a
 * failure. Further tests cover NextRgvNr's counter, LoadKopfFussText, and the refusal of
 * CreateUmsatzTempTable to reuse a table name.
 */
#include "commercial/bookings/umsatztemptable.h"
#include "commercial/documents/fakturainit.h"
#include "commercial/documents/kopffusstext.h"
#include "commercial/fakturafixture.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using fakturatest::s;

// The parts of the record a fill sequence decides.
struct Seen {
    QString OMatch, OName1, OName2, OStrasse, OPlz, OOrt, OMemo;
    int ZahlBedID;
    QString ZahlBed;
    double Skonto;
    int Tage;
    int KundenNr;
    QString KMatch, KName1, KTel1;
    int FibuKonto;

    // Aggregate initialisation follows field order, so the record's members must be listed here in
    // the same order as the fields above.
    static Seen of(const TFakturaInitRec& r) {
        return {r.OMatch, r.OName1,    r.OName2,  r.OStrasse, r.OPlz, r.OOrt,
                r.OMemo,  r.ZahlBedID, r.ZahlBed, r.Skonto,   r.Tage, r.KundenNr,
                r.KMatch, r.KName1,    r.KTel1,   r.FibuKonto};
    }
    // Compares every field, so an expected value must also match in the fields a case leaves at
    // their default.
    bool operator==(const Seen&) const = default;
};

// gtest finds this overload to print Seen in failure messages. It prints only part of the fields,
// so a difference in the others fails the comparison but does not show in the text.
void PrintTo(const Seen& x, std::ostream* os) {
    *os << x.OMatch.toStdString() << "|" << x.OName1.toStdString() << "|"
        << x.OStrasse.toStdString() << "|term " << x.ZahlBedID << " " << x.Tage << "d " << x.Skonto
        << "%|cust " << x.KundenNr << " " << x.KMatch.toStdString() << "|acct " << x.FibuKonto;
}

// The texts of terms 3, 5 and 2 as the fixture stores them, compared verbatim with ZahlBed.
const QString kTerm3 = s("Zahlbar innerhalb von 14 Tagen, 2% Abzug");
const QString kTerm5 = s("Zahlbar innerhalb von 30 Tagen, 3% Abzug");
const QString kTerm2 = s("Zahlbar innerhalb von 14 Tagen ohne Abzug");

class FakturaInit : public fakturatest::Faktura {};

TEST_F(FakturaInit, FillSequencesAsTheEditorsRunThem) {
    struct Case {
        const char* name;
        std::function<void(TFakturaInitRec&)> fill;
        Seen expected;
    };
    const QString lang10 = s("Lange Bezeichnung 10");
    const QString lang20 = s("Lange Bezeichnung 20");
    // Adds object 40 for customer 100, without a billing address of its own; the conversion case
    // below uses it.
    addObject(4, 40, 100, {}); // customer 100's, without a billing address
    // Object 30 without customer, as it stands.
    const Seen object30{s("OBJ30"),
                        s("Wohnanlage 30"),
                        s("Haus A"),
                        s("Gartenweg 30"),
                        s("12345"),
                        s("Musterstadt"),
                        s("Lange Bezeichnung 30"),
                        0,
                        {},
                        0,
                        0,
                        0,
                        {},
                        {},
                        {},
                        0};
    // Object 10 keeps its own term 3 (14 days, 2 %) rather than customer 100's term 5, and its
    // account 0 gives FibuKonto the customer number 100. Object 20 has no term, and customer 200
    // supplies account 4711 but no term either, so the term fields stay at their defaults.
    const Case cases[] = {
        {"object with a term keeps it over the customer's; account 0 gives the number",
         [](TFakturaInitRec& r) { InitFakturaObjekt(10, r); },
         {s("OBJ10"), s("Wohnanlage 10"), s("Haus A"), s("Gartenweg 10"), s("12345"),
          s("Musterstadt"), lang10, 3, kTerm3, 2, 14, 100, s("MEIER"), s("Meier GmbH"),
          s("030-111"), 100}},
        {"object without a term takes the customer's, whose account rounds",
         [](TFakturaInitRec& r) { InitFakturaObjekt(20, r); },
         {s("OBJ20"),
          s("Wohnanlage 20"),
          s("Haus A"),
          s("Gartenweg 20"),
          s("12345"),
          s("Musterstadt"),
          lang20,
          0,
          {},
          0,
          0,
          200,
          s("SCHULZ"),
          s("Schulz"),
          {},
          4711}},
        {"billing address replaces the object address",
         [](TFakturaInitRec& r) {
             // InitFakturaObjektRg replaces the name and address fields but leaves OMatch, OMemo,
             // the term and the customer fields as they were.
             InitFakturaObjekt(10, r);
             InitFakturaObjektRg(10, r);
         },
         {s("OBJ10"), s("Meier GmbH Buchhaltung"), s("Postfach"), s("Postfach 12"), s("10001"),
          s("Berlin"), lang10, 3, kTerm3, 2, 14, 100, s("MEIER"), s("Meier GmbH"), s("030-111"),
          100}},
        {"without a billing address the customer's address goes in",
         [](TFakturaInitRec& r) {
             // Without a billing address, the customer name goes into OName1 and the other address
             // fields are emptied.
             InitFakturaObjekt(20, r);
             InitFakturaObjektRg(20, r);
         },
         {s("OBJ20"),
          s("Schulz"),
          {},
          {},
          {},
          {},
          lang20,
          0,
          {},
          0,
          0,
          200,
          s("SCHULZ"),
          s("Schulz"),
          {},
          4711}},
        {"object without customer", [](TFakturaInitRec& r) { InitFakturaObjekt(30, r); }, object30},
        {"without a billing address and a customer the object's address stays",
         [](TFakturaInitRec& r) {
             InitFakturaObjekt(30, r);
             InitFakturaObjektRg(30, r);
         },
         object30},
        {"the billing address alone, the customer read later (a conversion)",
         [](TFakturaInitRec& r) {
             // With InitFakturaObjektAdresse, customer 100's address is taken, while KundenNr, the
             // term and the account stay 0 because no customer is read.
             InitFakturaObjektAdresse(40, r);
             InitFakturaObjektRg(40, r);
         },
         {s("OBJ40"),
          s("Meier GmbH"),
          s("Hausverwaltung"),
          s("Hauptstraße 1"),
          s("10115"),
          s("Berlin"),
          s("Lange Bezeichnung 40"),
          0,
          {},
          0,
          0,
          0,
          {},
          {},
          {},
          0}},
        {"customer alone with its term",
         [](TFakturaInitRec& r) { InitFakturaKunde(100, r); },
         {{},
          {},
          {},
          {},
          {},
          {},
          {},
          5,
          kTerm5,
          3,
          30,
          100,
          s("MEIER"),
          s("Meier GmbH"),
          s("030-111"),
          100}},
        {"supplier in place of the customer",
         [](TFakturaInitRec& r) { InitFakturaLieferant(300, r); },
         {s("LIEFER"),
          s("Lieferant AG"),
          {},
          {},
          s("20095"),
          s("Hamburg"),
          {},
          2,
          kTerm2,
          0,
          14,
          300,
          {},
          {},
          {},
          300}},
        {"unknown object, customer and supplier change nothing",
         [](TFakturaInitRec& r) {
             // Each unknown id leaves the default record, which equals an empty Seen.
             InitFakturaObjekt(99, r);
             InitFakturaObjektRg(99, r);
             InitFakturaKunde(999, r);
             InitFakturaLieferant(999, r);
         },
         {}},
        {"unknown object after a customer leaves the customer",
         [](TFakturaInitRec& r) {
             InitFakturaKunde(200, r);
             // The object block with an unknown id keeps the customer 200 data already filled in.
             InitFakturaObjektBlock(99, r);
         },
         {{}, {}, {}, {}, {}, {}, {}, 0, {}, 0, 0, 200, s("SCHULZ"), s("Schulz"), {}, 4711}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFakturaInitRec r;
        c.fill(r);
        EXPECT_EQ(Seen::of(r), c.expected);
    }
}

// The unknown term 77 returns false and keeps term 5's id, its text and the 30 NettoTage from the
// earlier call.
TEST_F(FakturaInit, UnknownPaymentTermKeepsTheRecord) {
    TFakturaInitRec r;
    EXPECT_TRUE(InitFakturaZahlbed(5, r));
    EXPECT_FALSE(InitFakturaZahlbed(77, r));
    EXPECT_EQ(r.ZahlBedID, 5);
    EXPECT_EQ(r.ZahlBed, kTerm5);
    EXPECT_EQ(r.NettoTage, 30) << "term 5's own days";
}

// The head row is posted before filling, so FillKopfObjekt starts from a stored row and puts it
// into Edit.
TEST_F(FakturaInit, FillKopfWritesTheHeadWithoutPosting) {
    TFakturaInitRec r;
    InitFakturaObjekt(10, r);
    InitFakturaObjektRg(10, r);
    // FillKopfAdrRefs writes element n into R_AnrIDn and R_AdrZweckn, so R_AnrID1 gets 8 and
    // R_AdrZweck2 gets Verwalter.
    r.AnrID = {7, 8, 9};
    r.AdrZweck = {s("Hausmeister"), {}, s("Verwalter")};
    auto head = open(s("Rgvkopf.db"));
    head->append();
    head->field(s("R_ID")).setValue(1);
    head->post();
    FillKopfObjekt(*head, r);
    EXPECT_EQ(head->state(), table::TableState::Edit);
    FillKopfZahlbed(*head, r, true);
    FillKopfKunde(*head, r);
    FillKopfAdrRefs(*head, r);
    const struct {
        const char* field;
        QVariant value;
    } expected[] = {
        {"R_OMatch", s("OBJ10")},
        {"R_OName1", s("Meier GmbH Buchhaltung")},
        {"R_OName3", QString()},
        {"R_OStrasse", s("Postfach 12")},
        {"R_OPlz", s("10001")},
        {"R_OOrt", s("Berlin")},
        {"R_Memo", s("Lange Bezeichnung 10")},
        {"R_ZahlBedID", 3},
        {"R_ZahlBed", kTerm3},
        {"R_ZahlBedSkonto", 2.0},
        {"R_ZahlBedTage", 14},
        {"R_FKontoNr", 100},
        {"R_KundenNr", 100},
        {"R_KMatch", s("MEIER")},
        {"R_Kname2", s("Hausverwaltung")},
        {"R_KStrasse", s("Hauptstraße 1")},
        {"R_AnrID1", 8},
        {"R_AdrZweck2", s("Verwalter")},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.field);
        EXPECT_EQ(head->field(QString::fromLatin1(e.field)).value(), e.value);
    }
    // Nothing is stored until the caller posts.
    EXPECT_TRUE(open(s("Rgvkopf.db"))->field(s("R_OMatch")).isNull());

    // Overwrites the name and street with customer 100's, while R_OMatch keeps the object's match.
    FillKopfObjektFromKunde(*head, r);
    EXPECT_EQ(head->field(s("R_OName1")).asString(), s("Meier GmbH"));
    EXPECT_EQ(head->field(s("R_OStrasse")).asString(), s("Hauptstraße 1"));
    EXPECT_EQ(head->field(s("R_OMatch")).asString(), s("OBJ10"));
    head->post();

    // A head kind without an accounting number or payment term takes the rest.
    auto offer = open(s("Angkopf.DB"));
    offer->append();
    offer->field(s("R_ID")).setValue(1);
    FillKopfZahlbed(*offer, r, true);
    EXPECT_EQ(offer->field(s("R_ZahlBedID")).asInteger(), 3);
    auto deliveryNote = open(s("LSkopf.DB"));
    deliveryNote->append();
    EXPECT_NO_THROW(FillKopfZahlbed(*deliveryNote, r, true));
}

// Numbers are RV, the given number, an underscore and a counter of at least two digits. The first
// counter from 01 that is not in R_Nr is returned, and RV1234_02 does not use up a counter of 123.
// With 01 and 03 taken, the result is 02; once 02 is added, it is 04.
TEST_F(FakturaInit, NextRgvNrTakesTheFirstFreeCounter) {
    auto addTemplate = [this](int id, const QString& nr) {
        addRow(s("Rgvkopf.db"), {{s("R_ID"), id}, {s("R_Nr"), nr}});
    };
    EXPECT_EQ(NextRgvNr(123), s("RV123_01"));
    addTemplate(1, s("RV123_01"));
    addTemplate(2, s("RV123_03"));
    addTemplate(3, s("RV1234_02"));
    EXPECT_EQ(NextRgvNr(123), s("RV123_02"));
    EXPECT_EQ(NextRgvNr(1234), s("RV1234_01"));
    addTemplate(4, s("RV123_02"));
    EXPECT_EQ(NextRgvNr(123), s("RV123_04"));
    auto heads = open(s("Rgvkopf.db"));
    // Writes 96 appends in one transaction. Ids start at 5 to follow the four rows above, and
    // counters 04 to 99 are filled, so the next counter is 100, written with three digits.
    table::Transaction tx(*heads->database());
    for (int counter = 4; counter <= 99; ++counter)
        heads->appendRecord({counter + 1, s("RV123_%1").arg(counter, 2, 10, QLatin1Char('0'))});
    tx.commit();
    EXPECT_EQ(NextRgvNr(123), s("RV123_100"));
}

// For id 4, both texts are filled from ORgHDef.DB. An id whose row has no texts, id 0 and the
// unknown 77 all replace the old values with empty strings rather than leaving them.
TEST_F(FakturaInit, LoadKopfFussText) {
    addRow(s("ORgHDef.DB"), {{s("RH_ID"), 4},
                             {s("RH_KurzBezeich"), s("Standard")},
                             {s("RH_KopfText"), s("Sehr geehrte Damen und Herren,")},
                             {s("RH_FussText"), s("Mit freundlichen Grüßen")}});
    addRow(s("ORgHDef.DB"), {{s("RH_ID"), 5}});
    const struct {
        int id;
        const char* kopf;
        const char* fuss;
    } cases[] = {
        {4, "Sehr geehrte Damen und Herren,", "Mit freundlichen Grüßen"},
        {5, "", ""},
        {0, "", ""},
        {77, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        QString kopf = s("alt");
        QString fuss = s("alt");
        LoadKopfFussText(c.id, kopf, fuss);
        EXPECT_EQ(kopf, s(c.kopf));
        EXPECT_EQ(fuss, s(c.fuss));
    }
}

TEST_F(FakturaInit, CreateUmsatzTempTableRefusesANameInUse) {
    // The field and index order are checked exactly as created, and both indexes must be
    // case-insensitive.
    CreateUmsatzTempTable(s("LumoDB"), s("UmsTmp.DB"));
    auto db = table::aliases::database(s("LumoDB"));
    const table::TableDef def = db->tableDef(s("UmsTmp.DB"));
    QStringList fields;
    for (const table::FieldDef& f : def.fields)
        fields << f.name;
    EXPECT_EQ(fields.join(u','),
              s("R_ID,R_Nr,R_KundenNr,R_KMatch,R_ObjektNr,R_OMatch,R_DatumDruck,R_Netto,"
                "R_Netto0,R_Netto1,R_Netto2,R_Brutto,R_Mwst,R_Mwst0,R_Mwst1,R_Mwst2,"
                "R_FaelligDatum,R_Selected,R_Satzart,R_Buchtext"));
    ASSERT_EQ(def.indexes.size(), 2);
    EXPECT_EQ(def.indexes[0].name, s("I_KdObjSaDat"));
    EXPECT_EQ(def.indexes[0].fields.join(u';'), s("R_KundenNr;R_ObjektNr;R_Satzart;R_DatumDruck"));
    EXPECT_EQ(def.indexes[1].fields.join(u';'), s("R_ObjektNr;R_Satzart;R_DatumDruck"));
    EXPECT_TRUE(def.indexes[0].caseInsensitive && def.indexes[1].caseInsensitive);

    // The refused second creation keeps the table and its rows.
    addRow(s("UmsTmp.DB"), {{s("R_ID"), 1}, {s("R_KMatch"), s("meier")}, {s("R_Satzart"), 2}});
    EXPECT_THROW(CreateUmsatzTempTable(s("LumoDB"), s("UmsTmp.DB")), DbError);
    EXPECT_THROW(CreateUmsatzTempTable(s("LumoDB"), s("Kunden.DB")), DbError);
    EXPECT_EQ(open(s("UmsTmp.DB"))->recordCount(), 1);
}

} // namespace
