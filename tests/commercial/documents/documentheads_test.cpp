/*
 * Tests the routines that fill an invoice head row: copying a payment term, copying an address
 * from the object, billing, customer, address-book or additional-contact source, filling from an
 * object or a customer, proposing and writing document numbers, and reading form ids and per-form
 * suppress flags. The fixture adds two payment terms, an address-book entry and head 1, edits the
 * object and customer rows the base fixture already holds, then leaves `head` positioned on head 1
 * in browse state. Most checks read back through `stored`, which sees only what reached the file.
 * Reading `head` directly also sees values that are still unposted.
 */
#include "commercial/bookingfixture.h"
#include "commercial/documents/documentnumberchange.h"
#include "commercial/documents/documentsupport.h"
#include "commercial/documents/headaddresses.h"
#include "commercial/documents/headfills.h"
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/files/filehelpers.h"
#include "core/files/programdirs.h"

#include <QFile>
#include <gtest/gtest.h>

using table::Table;

namespace {

// The head table's file. Both the fixture's `head` and every `stored` read open it, so they are
// two separate views of one file.
const QString kHead = QStringLiteral("Rechkopf.DB");

// Customer 100 with object 700 (object, billing and customer addresses),
// an address-book entry and an invoice head 1 on object 700.
class DocumentHeads : public bookingtest::Bookings {
protected:
    // Order matters here. The base SetUp must run first because setRow locates rows it provides.
    // refreshSharedTables runs after all direct writes and before `head` is opened and positioned
    // on R_ID 1.
    void SetUp() override {
        Bookings::SetUp();
        // The billing address (O_Rg...) sets only name and town, so its street is empty; the
        // object fill test relies on that empty street. Term 95 on the object is meant to win over
        // the customer's term 96.
        setRow(QStringLiteral("Objekte.DB"), QStringLiteral("O_ID"), 7,
               {{"O_Name1", "Wohnanlage Süd"},
                {"O_Strasse", "Südring 4"},
                {"O_Plz", "50999"},
                {"O_Ort", "Köln"},
                {"O_RgName1", "Hausverwaltung Nord"},
                {"O_RgOrt", "Bonn"},
                {"O_KopienRG", 3},
                {"O_RgZahlbed1", 95}});
        // An accounting number of 0 lets the object fill test check the fallback to customer
        // number 100. Term 96 is the customer's own term, used where the object or head has none.
        setRow(QStringLiteral("Kunden.DB"), QStringLiteral("K_ID"), 1,
               {{"K_Name1", "Müller GmbH"},
                {"K_Name2", "Einkauf"},
                {"K_Ort", "Essen"},
                {"K_RechBed", 96},
                {"K_FibuKonto", 0.0}});
        // The head's R_AnrID1 points at A_ID 40, so looking up address number 4 and following
        // contact slot '1' both reach this same entry.
        addRow(QStringLiteral("Adress.DB"),
               {{QStringLiteral("A_ID"), 40},
                {QStringLiteral("A_Nr"), 4},
                {QStringLiteral("A_Name1"), QStringLiteral("Hausmeister Kurz")},
                {QStringLiteral("A_Ort"), QStringLiteral("Hürth")}});
        // R_OName3 holds text that no source fills, which shows whether a copy empties head fields
        // the source leaves empty. The 2006 print date and running number 17 feed the number
        // proposal test.
        addRow(kHead, {{QStringLiteral("R_ID"), 1},
                       {QStringLiteral("R_Nr"), QStringLiteral("RE-06-  17")},
                       {QStringLiteral("R_ObjektNr"), 700},
                       {QStringLiteral("R_KundenNr"), 100},
                       {QStringLiteral("R_AnrID1"), 40},
                       {QStringLiteral("R_OName3"), QStringLiteral("bleibt")},
                       {QStringLiteral("R_DatumDruck"), QDate(2006, 3, 1)}});
        // Term 95 fills both discount stages and the net days. Term 96 below has only a text, so a
        // fill that picks it leaves those numbers unset.
        addRow(QStringLiteral("Zahlbed.DB"),
               {{QStringLiteral("Z_ID"), 95},
                {QStringLiteral("Z_Text"), QStringLiteral("14 Tage 2 %")},
                {QStringLiteral("Z_Skonto"), 2.0},
                {QStringLiteral("Z_Tage"), 14},
                {QStringLiteral("Z_Skonto2"), 1.0},
                {QStringLiteral("Z_Tage2"), 21},
                {QStringLiteral("Z_NettoTage"), 30}});
        addRow(
            QStringLiteral("Zahlbed.DB"),
            {{QStringLiteral("Z_ID"), 96}, {QStringLiteral("Z_Text"), QStringLiteral("sofort")}});
        refreshSharedTables();
        head = open(kHead);
        // Every test starts with `head` on row 1. A failed locate stops the test before any
        // routine runs on the wrong row.
        ASSERT_TRUE(head->locate({QStringLiteral("R_ID")}, {1}));
    }
    // Edits a row that must already exist: locate by key, edit, set each value by field name,
    // post. Field names arrive as Latin-1 C strings.
    void setRow(const QString& file, const QString& key, int id,
                const QList<std::pair<const char*, QVariant>>& values) {
        auto t = open(file);
        ASSERT_TRUE(t->locate({key}, {id}));
        t->edit();
        for (const auto& [name, value] : values)
            t->field(QString::fromLatin1(name)).setValue(value);
        t->post();
    }
    // Opens a fresh table on each call and relocates R_ID 1, so pending edits in `head` are
    // invisible here. The value comes back as a string, so numbers compare as text such as "95".
    QString stored(const char* field) {
        auto t = open(kHead);
        t->locate({QStringLiteral("R_ID")}, {1});
        return t->field(QString::fromLatin1(field)).asString();
    }
    std::unique_ptr<Table> head;
};

// An unknown term id (97) returns false and leaves the head in Browse with nothing changed. A
// known id puts the head in Edit and leaves posting to the caller; the second discount stage and
// the net days are copied too.
TEST_F(DocumentHeads, PaymentTermIsCopiedIntoTheHead) {
    EXPECT_FALSE(ApplyZahlbedToKopf(97, *head));
    EXPECT_EQ(head->state(), table::TableState::Browse);
    ASSERT_TRUE(ApplyZahlbedToKopf(95, *head));
    EXPECT_EQ(head->state(), table::TableState::Edit); // the caller posts
    head->post();
    EXPECT_EQ(stored("R_ZahlBedID"), QStringLiteral("95"));
    EXPECT_EQ(stored("R_ZahlBed"), QStringLiteral("14 Tage 2 %"));
    EXPECT_DOUBLE_EQ((*head)[QStringLiteral("R_ZahlBedSkonto2")].asFloat(), 1.0);
    EXPECT_EQ((*head)[QStringLiteral("R_ZahlBedTage2")].asInteger(), 21);
    EXPECT_EQ((*head)[QStringLiteral("R_ZahlBedNettoTage")].asInteger(), 30);
}

// Each copy function receives the head and posts on its own, which is why the state is back to
// Browse after every case. Later cases overwrite earlier ones, so only the last name survives the
// loop.
TEST_F(DocumentHeads, AddressCopiesFillTheAddressBlockAndPost) {
    struct Case {
        std::function<bool(Table&)> copy;
        const char* name1;
        const char* ort;
    };
    // The last two cases reach the same entry by different routes: address number 4 directly, and
    // contact slot '1' through the head's R_AnrID1 (40).
    const Case cases[] = {
        {[](Table& h) { return CopyObjektAdresseToKopf(h); }, "Wohnanlage Süd", "Köln"},
        {[](Table& h) { return CopyObjektRgAdresseToKopf(h); }, "Hausverwaltung Nord", "Bonn"},
        {[](Table& h) { return CopyKundenAdresseToKopf(h); }, "Müller GmbH", "Essen"},
        {[](Table& h) { return CopyAdressbuchAdresseToKopf(h, 4); }, "Hausmeister Kurz", "Hürth"},
        {[](Table& h) { return CopyZusatzAdresseToKopf(h, u'1'); }, "Hausmeister Kurz", "Hürth"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name1);
        ASSERT_TRUE(c.copy(*head));
        EXPECT_EQ(head->state(), table::TableState::Browse);
        EXPECT_EQ(stored("R_OName1"), QString::fromUtf8(c.name1));
        EXPECT_EQ(stored("R_OOrt"), QString::fromUtf8(c.ort));
    }
    // Empty source fields empty the head's; a missing address changes nothing.
    EXPECT_EQ(stored("R_OName3"), QString());
    // Address number 99 does not exist and slot '2' has no reference set. Both return false, and
    // the last posted name stays in place.
    EXPECT_FALSE(CopyAdressbuchAdresseToKopf(*head, 99));
    EXPECT_FALSE(CopyZusatzAdresseToKopf(*head, u'2'));
    EXPECT_EQ(stored("R_OName1"), QStringLiteral("Hausmeister Kurz"));
    // Unposted for the address editor, which writes on "Überneh&men".
    ASSERT_TRUE(CopyKundenAdresseToKopf(*head, false));
    EXPECT_TRUE(head->isEditing());
    EXPECT_EQ(stored("R_OName1"), QStringLiteral("Hausmeister Kurz"));
    head->cancel();
}

// Sets the company's invoice number mask to "RE-jj-####". The proposals keep the running number 17
// from R_Nr and take the two-digit year from the chosen date: the 2006 print date gives "06", and
// the explicit 2024 date gives "24".
TEST_F(DocumentHeads, NumberChangeProposesChecksAndWrites) {
    table::Table& company = dm->TabFirmen();
    company.edit();
    company[QStringLiteral("F_FormatNrRg")] = QStringLiteral("RE-jj-####");
    company.post();
    // The running number in the mask of the print date's year.
    EXPECT_EQ(ProposedDocumentNumber(TDocKind::Rechnung, *head, QStringLiteral("R_DatumDruck")),
              QStringLiteral("RE-06-  17"));
    EXPECT_EQ(ProposedDocumentNumber(TDocKind::Rechnung, *head, QStringLiteral("R_PlanDatum"),
                                     QDate(2024, 1, 5)),
              QStringLiteral("RE-24-  17"));

    // Number 18 is taken in raliste.db and number 19 by another head. Both are refused with the
    // DocNrTakenText message box, and head 1 keeps 17.
    addRow(QStringLiteral("raliste.db"), {{QStringLiteral("R_ID"), 1},
                                          {QStringLiteral("R_Nr"), QStringLiteral("RE-06-  18")},
                                          {QStringLiteral("R_Satzart"), 0}});
    addRow(kHead,
           {{QStringLiteral("R_ID"), 2}, {QStringLiteral("R_Nr"), QStringLiteral("RE-06-  19")}});
    for (const char* taken : {"RE-06-  18", "RE-06-  19"}) {
        EXPECT_FALSE(WriteDocumentNumber(TDocKind::Rechnung, *head, QString::fromLatin1(taken)));
        EXPECT_EQ(presenter.boxes.last().text, DocNrTakenText);
    }
    EXPECT_EQ(stored("R_Nr"), QStringLiteral("RE-06-  17"));
    ASSERT_TRUE(WriteDocumentNumber(TDocKind::Rechnung, *head, QStringLiteral("RE-06-  20")));
    EXPECT_EQ(stored("R_Nr"), QStringLiteral("RE-06-  20"));
    // Writing the number the head already carries (20) returns false without another message box,
    // so the box count must not change.
    const int boxes = int(presenter.boxes.size());
    EXPECT_FALSE(WriteDocumentNumber(TDocKind::Rechnung, *head, QStringLiteral("RE-06-  20")));
    EXPECT_EQ(presenter.boxes.size(), boxes);
}

// The head first gets a contact reference (R_AnrID0 40) and an accounting number (5). The
// offer-style options then clear the reference but keep 5, and the fill stays unposted.
TEST_F(DocumentHeads, ObjectFillTakesBillingAddressObjectTermAndCustomer) {
    (*head).edit();
    (*head)[QStringLiteral("R_AnrID0")] = 40;
    (*head)[QStringLiteral("R_FKontoNr")] = 5;
    (*head).post();
    // The offer's way: no accounting number, contact references cleared, not posted.
    FillKopfFromObjekt(*head, 700, {false, true, true, false});
    EXPECT_EQ(head->state(), table::TableState::Edit);
    EXPECT_EQ((*head)[QStringLiteral("R_AnrID0")].asInteger(), 0);
    EXPECT_EQ((*head)[QStringLiteral("R_FKontoNr")].asInteger(), 5);
    head->cancel();

    // With default options the fill posts. The address comes from the billing block, so its empty
    // street also empties R_OStrasse. The term is the object's 95, and the zero accounting number
    // falls back to customer number 100. R_AnrID0 is back at 40 after the earlier cancel.
    FillKopfFromObjekt(*head, 700);
    EXPECT_EQ(head->state(), table::TableState::Browse);
    EXPECT_EQ(stored("R_ObjektNr"), QStringLiteral("700"));
    EXPECT_EQ(stored("R_OName1"), QStringLiteral("Hausverwaltung Nord")); // billing address
    EXPECT_EQ(stored("R_OStrasse"), QString());                           // empty there too
    EXPECT_EQ(stored("R_ZahlBedID"), QStringLiteral("95"));               // the object's term
    EXPECT_EQ(stored("R_KundenNr"), QStringLiteral("100"));
    EXPECT_EQ(stored("R_Kname1"), QStringLiteral("Müller GmbH"));
    EXPECT_EQ(stored("R_FKontoNr"), QStringLiteral("100")); // no accounting number: the customer's
    EXPECT_EQ(stored("R_AnrID0"), QStringLiteral("40"));

    // Object 800 has no term and no billing address: the customer's term and
    // address, never an empty address.
    FillKopfFromObjekt(*head, 800);
    EXPECT_EQ(stored("R_ZahlBedID"), QStringLiteral("96")); // the customer's term
    EXPECT_EQ(stored("R_OName1"), QStringLiteral("Müller GmbH"));
}

// The callback is asked once whether to take the customer's address. Returning false keeps the
// address block (R_OName3 unchanged) but still fills the customer fields, and term 96 goes in
// because the head had none.
TEST_F(DocumentHeads, CustomerFillKeepsATermAndAsksForTheAddress) {
    int asked = 0;
    FillKopfFromKunde(*head, 100, [&] { return ++asked, false; });
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(stored("R_Kname2"), QStringLiteral("Einkauf"));
    EXPECT_EQ(stored("R_ZahlBedID"), QStringLiteral("96")); // the head had none
    EXPECT_EQ(stored("R_OName3"), QStringLiteral("bleibt"));

    ApplyZahlbedToKopf(95, *head);
    head->post();
    // Once the head carries term 95, the customer's 96 does not replace it. A true answer copies
    // the address and empties R_OName3, which the customer does not fill.
    FillKopfFromKunde(*head, 100, [] { return true; });
    EXPECT_EQ(stored("R_ZahlBedID"), QStringLiteral("95")); // a term stays
    EXPECT_EQ(stored("R_OName1"), QStringLiteral("Müller GmbH"));
    EXPECT_EQ(stored("R_OName3"), QString());
    EXPECT_EQ(stored("R_OOrt"), QStringLiteral("Essen"));

    // Delivery notes take no term from the customer.
    addRow(kHead, {{QStringLiteral("R_ID"), 3}});
    ASSERT_TRUE(head->locate({QStringLiteral("R_ID")}, {3}));
    THeadFillOptions noTerm;
    noTerm.customerZahlbed = false;
    FillKopfFromKunde(*head, 100, {}, noTerm);
    EXPECT_EQ((*head)[QStringLiteral("R_KundenNr")].asInteger(), 100);
    EXPECT_EQ((*head)[QStringLiteral("R_ZahlBedID")].asInteger(), 0);
}

// The id is the digits after "ORM" in a ".QFD" file name, read in any letter case and with any
// directory ignored. A one-digit name or a non-layout name yields the nine-question-mark
// placeholder.
TEST(DocumentSupport, FormIdOfLayoutPath) {
    const struct {
        const char* path;
        const char* id;
    } cases[] = {
        {"/daten/Formulare/ORM10001.QFD", "10001"},
        {"orm10001.qfd", "10001"},
        {"ORM1.QFD", "?????????"},
        {"Rechnung.txt", "?????????"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormIdOfLayoutPath(QString::fromLatin1(c.path)), QString::fromLatin1(c.id));
}

// With no Suppress.txt in ProgramDir the flags are left exactly as passed in. Each file line is a
// form id followed by flag words in any letter case. A layout matches a line whose id contains its
// own id, so 10000 is found inside 110000. When two lines match, the later one replaces the
// earlier one completely, which is why 10002 ends with Brutto only. The file is removed at the end
// so later tests start without it.
TEST_F(DocumentHeads, SuppressFlagsPerForm) {
    const QString file = ProgramDir + QStringLiteral("Suppress.txt");
    TSuppressFlags flags{true, false, true};
    LoadSuppressFlags(QStringLiteral("ORM10000.QFD"), flags); // no file: untouched
    EXPECT_TRUE(flags.Netto && !flags.Brutto && flags.Mwst);
    ASSERT_TRUE(WriteTextDataFile(
        file, {QStringLiteral("110000 netto"), QStringLiteral("10002 BRUTTO Mwst"),
               QStringLiteral("10002 Brutto"), QStringLiteral("20000 NETTO MWST")}));
    const struct {
        const char* layout;
        bool netto, brutto, mwst;
    } cases[] = {
        {"ORM10000.QFD", true, false, false}, // found inside 110000
        {"ORM10002.QFD", false, true, false}, // the later line wins
        {"ORM30000.QFD", false, false, false},
        {"Rechnung", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        TSuppressFlags f;
        LoadSuppressFlags(QString::fromLatin1(c.layout), f);
        EXPECT_EQ(f.Netto, c.netto);
        EXPECT_EQ(f.Brutto, c.brutto);
        EXPECT_EQ(f.Mwst, c.mwst);
    }
    QFile::remove(file);
}

} // namespace
