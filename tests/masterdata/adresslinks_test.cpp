/*
 * Tests the functions that tie an address to the master records linked to it. Link pickers set or
 * clear a link number on the current address and leave the post to the caller. Address data is
 * copied into a new record of any master table and pushed into every linked record. Document lines
 * are collected for the linked record that the link kind chooses. The fixture's single address, ID
 * 7 and number 70, is linked to customer 5 and current in the shared address table.
 */
#include "adressfixture.h"
#include "core/values/money.h"
#include "masterdata/adresscopy.h"
#include "masterdata/adressdocs.h"

#include <QDate>

using namespace Qt::StringLiterals;

namespace {

class AdressLinks : public AdressFixture {
protected:
    void SetUp() override {
        AdressFixture::SetUp();
        addRow(u"Adress.DB"_s, {{u"A_ID"_s, 7},
                                {u"A_Nr"_s, 70},
                                {u"A_Match"_s, u"MEIER"_s},
                                {u"A_Name1"_s, u"Meier GmbH"_s},
                                {u"A_Name3"_s, u"Anna"_s},
                                {u"A_Strasse"_s, u"Hauptstr. 1"_s},
                                {u"A_Plz"_s, u"53111"_s},
                                {u"A_Ort"_s, u"Bonn"_s},
                                {u"A_Telefon"_s, u"0228 1"_s},
                                {u"A_Handy"_s, u"0171 2"_s},
                                {u"A_Email"_s, u"info@meier.example"_s},
                                {u"A_Fax"_s, u"0228 3"_s},
                                {u"A_Website"_s, u"meier.example"_s},
                                {u"A_KundenNr"_s, 5}});
        ASSERT_TRUE(adress().locate({u"A_ID"_s}, {7}));
    }
    // Reads a stored value through a freshly opened table, so the result reflects what was posted
    // and not a cursor's pending edits.
    QVariant valueOf(const QString& table, const QString& keyField, int key, const QString& field) {
        auto t = open(table);
        return t->lookup({keyField}, {key}, field);
    }
};

TEST(MapAdressFieldName, RenamesOnlyTheThreeDifferingFields) {
    EXPECT_EQ(MapAdressFieldName(u"K_Telefon"_s), u"K_Tel1"_s);
    // The input is matched without regard to case, and the result is given in the canonical
    // spelling.
    EXPECT_EQ(MapAdressFieldName(u"k_handy"_s), u"K_Tel2"_s);
    EXPECT_EQ(MapAdressFieldName(u"P_Name3"_s), u"P_Vorname"_s);
    EXPECT_EQ(MapAdressFieldName(u"O_Telefon"_s), u"O_Telefon"_s);
    EXPECT_EQ(MapAdressFieldName(u"K_Name3"_s), u"K_Name3"_s);
}

TEST_F(AdressLinks, LinkPickersWriteOnlyADifferentNonZeroNumber) {
    addObject(12, 12, 0);
    // Zero and the number the address already holds are both refused without starting an edit.
    EXPECT_FALSE(SetAdressLink(adress(), u"A_KundenNr"_s, 0));
    EXPECT_FALSE(SetAdressLink(adress(), u"A_KundenNr"_s, 5));
    EXPECT_FALSE(adress().isEditing());
    // A different non-zero number starts an edit, and the caller must post it.
    EXPECT_TRUE(SetAdressLink(adress(), u"A_ObjektNr"_s, 12));
    EXPECT_TRUE(adress().isEditing());
    adress().post();
    EXPECT_EQ(valueOf(u"Adress.DB"_s, u"A_ID"_s, 7, u"A_ObjektNr"_s).toInt(), 12);
    // Clearing also leaves the post to the caller, and the stored link becomes null rather than 0.
    ClearAdressLink(adress(), u"A_KundenNr"_s);
    adress().post();
    EXPECT_TRUE(valueOf(u"Adress.DB"_s, u"A_ID"_s, 7, u"A_KundenNr"_s).isNull());
}

// Each case checks one field of a record appended from the address. Telephone, mobile and the
// third name line land in the differently named fields of customers, staff and suppliers.
TEST_F(AdressLinks, AppendFromAdressMapsTheFieldsOfEachMasterTable) {
    struct Case {
        QString table, prefix, keyField, field, expected;
    };
    const Case cases[] = {
        {u"TabKunden"_s, u"K"_s, u"K_Name1"_s, u"K_Tel1"_s, u"0228 1"_s},
        {u"TabKunden"_s, u"K"_s, u"K_Name1"_s, u"K_Tel2"_s, u"0171 2"_s},
        {u"TabKunden"_s, u"K"_s, u"K_Name1"_s, u"K_Name3"_s, u"Anna"_s},
        {u"TabPersonal"_s, u"P"_s, u"P_Name1"_s, u"P_Vorname"_s, u"Anna"_s},
        {u"TabPersonal"_s, u"P"_s, u"P_Name1"_s, u"P_Telefon"_s, u"0228 1"_s},
        {u"TabObjekt"_s, u"O"_s, u"O_Name1"_s, u"O_Telefon"_s, u"0228 1"_s},
        {u"TabObjekt"_s, u"O"_s, u"O_Name1"_s, u"O_Ort"_s, u"Bonn"_s},
        {u"TabNotdienst"_s, u"ND"_s, u"ND_Name1"_s, u"ND_Email"_s, u"info@meier.example"_s},
        {u"TabKunden"_s, u"K"_s, u"K_Name1"_s, u"K_Website"_s, u"meier.example"_s},
        {u"TabPersonal"_s, u"P"_s, u"P_Name1"_s, u"P_Handy"_s, u"0171 2"_s},
        {u"TabPersonal"_s, u"P"_s, u"P_Name1"_s, u"P_Match"_s, u"MEIER"_s},
        {u"TabObjekt"_s, u"O"_s, u"O_Name1"_s, u"O_Email"_s, u"info@meier.example"_s},
        {u"TabObjekt"_s, u"O"_s, u"O_Name1"_s, u"O_Website"_s, u"meier.example"_s},
        {u"TabObjekt"_s, u"O"_s, u"O_Name1"_s, u"O_Name3"_s, u"Anna"_s},
        {u"TabNotdienst"_s, u"ND"_s, u"ND_Name1"_s, u"ND_Fax"_s, u"0228 3"_s},
        {u"TabNotdienst"_s, u"ND"_s, u"ND_Name1"_s, u"ND_Strasse"_s, u"Hauptstr. 1"_s},
        {u"TabLieferant"_s, u"K"_s, u"K_Name1"_s, u"K_Plz"_s, u"53111"_s},
        {u"TabLieferant"_s, u"K"_s, u"K_Name1"_s, u"K_Tel1"_s, u"0228 1"_s},
    };
    for (const Case& c : cases) {
        table::Table& target = dm->table(c.table);
        // The record is appended and posted, since the table must not be left in edit mode.
        AppendFromAdress(adress(), target, c.prefix);
        EXPECT_FALSE(target.isEditing()) << c.table.toStdString();
        EXPECT_EQ(target.field(c.keyField).asString(), u"Meier GmbH"_s) << c.table.toStdString();
        EXPECT_EQ(target.field(c.field).asString(), c.expected)
            << c.table.toStdString() << " " << c.field.toStdString();
        // Deleted so that the next case of the same table checks a freshly appended record.
        target.deleteRecord();
    }
}

TEST_F(AdressLinks, PushAdressChangesUpdatesTheLinkedRecordsOnly) {
    addCustomer(1, 5);
    addCustomer(2, 6);
    addRow(u"Personal.DB"_s, {{u"P_ID"_s, 1}, {u"P_Nr"_s, 3}, {u"P_Name1"_s, u"alt"_s}});
    // Customer 5 is linked and updated; customer 6 and staff 3 are not linked and keep their
    // values.
    EXPECT_EQ(PushAdressChanges(adress()), 1); // staff 3 is not linked
    EXPECT_EQ(valueOf(u"Kunden.DB"_s, u"K_Nr"_s, 5, u"K_Name1"_s).toString(), u"Meier GmbH"_s);
    EXPECT_EQ(valueOf(u"Kunden.DB"_s, u"K_Nr"_s, 5, u"K_Tel1"_s).toString(), u"0228 1"_s);
    EXPECT_TRUE(valueOf(u"Kunden.DB"_s, u"K_Nr"_s, 6, u"K_Name1"_s).toString().isEmpty());
    EXPECT_EQ(valueOf(u"Personal.DB"_s, u"P_Nr"_s, 3, u"P_Name1"_s).toString(), u"alt"_s);
}

TEST_F(AdressLinks, ARefusingLinkedRecordIsNamedAndTheOthersStillGetTheChange) {
    addCustomer(1, 5);
    addRow(u"Personal.DB"_s, {{u"P_ID"_s, 1}, {u"P_Nr"_s, 3}, {u"P_Name1"_s, u"alt"_s}});
    // Links staff 3 too, so one push reaches a customer and a staff record.
    adress().edit();
    adress()[u"A_PersonalNr"_s] = 3;
    adress().post();
    // Every post to customers now throws. The error must name the customer, the customer's edit
    // must be cancelled and staff 3 must still be updated.
    dm->TabKunden().beforePost += [](table::Table&) { throw DbError(u"Satz gesperrt"_s); };
    try {
        PushAdressChanges(adress());
        ADD_FAILURE() << "a refused post was reported as done";
    } catch (const DbError& error) {
        EXPECT_TRUE(error.message().contains(u"Kunde 5: Satz gesperrt"_s))
            << error.message().toStdString();
    }
    EXPECT_FALSE(dm->TabKunden().isEditing());
    EXPECT_TRUE(valueOf(u"Kunden.DB"_s, u"K_Nr"_s, 5, u"K_Name1"_s).toString().isEmpty());
    EXPECT_EQ(valueOf(u"Personal.DB"_s, u"P_Nr"_s, 3, u"P_Name1"_s).toString(), u"Meier GmbH"_s);
}

TEST(AdressDocCodes, PositionsNamesAndSources) {
    EXPECT_EQ(DocKindIndexOfCode(u"AN"_s), 0);
    EXPECT_EQ(DocKindIndexOfCode(u"AR"_s), 2);
    EXPECT_EQ(DocKindIndexOfCode(u"BE"_s), 8);
    // An unknown code gives index 0, the same as the first code.
    EXPECT_EQ(DocKindIndexOfCode(u"XY"_s), 0);
    EXPECT_EQ(DocKindNameOfCode(u"OE"_s), u"Offene ER (OP)"_s);
    EXPECT_EQ(DocKindNameOfCode(u"OP"_s), u"Offene AR (OP)"_s);
    EXPECT_EQ(DocSourceNameOfCode(u"B"_s), u"Bewegungsdaten"_s);
    EXPECT_EQ(DocSourceNameOfCode(u"A"_s), u"Archivdaten"_s);
}

// Each line is made of the code, then B for current or A for archived data with the eight-digit
// record ID, then the document number, the print date and the formatted gross amount.
TEST_F(AdressLinks, DocumentLinesOfTheLinkedRecordTheFocusOrTheLinksChoose) {
    addObject(9, 9, 0);
    ASSERT_TRUE(adress().locate({u"A_ID"_s}, {7}));
    adress().edit();
    adress().field(u"A_ObjektNr"_s) = 9;
    adress().post();
    addRow(u"Rechkopf.DB"_s, {{u"R_ID"_s, 123},
                              {u"R_Nr"_s, u"R-17"_s},
                              {u"R_KundenNr"_s, 5},
                              {u"R_DatumDruck"_s, QDate(2026, 3, 4)},
                              {u"R_Brutto"_s, 119.5}});
    addRow(u"Angkopf.DB"_s, {{u"R_ID"_s, 4}, {u"R_Nr"_s, u"A-1"_s}, {u"R_ObjektNr"_s, 9}});
    addRow(u"Rechkopf.DB"_s, {{u"R_ID"_s, 8}, {u"R_Nr"_s, u"R-9"_s}, {u"R_KundenNr"_s, 5}},
           u"AblageDB"_s);

    QStringList lines;
    int kind = 0; // the focus on no link field: the object comes first
    EXPECT_EQ(CollectAdressDocuments(70, AllAdressDocCodes, kind, lines), 1);
    EXPECT_EQ(kind, DocsOfObjekt);
    // A document without date shows the empty date mask, and a missing amount is formatted as
    // zero.
    EXPECT_EQ(lines, QStringList{u"AN:B00000004:A-1:  .  .    :"_s + FormatMoney(0, 0)});

    lines.clear();
    kind = DocsOfKunde;
    // For the customer link the current invoice comes before the archived one from AblageDB.
    EXPECT_EQ(CollectAdressDocuments(70, AllAdressDocCodes, kind, lines), 2);
    EXPECT_EQ(lines.value(0), u"AR:B00000123:R-17:04.03.2026:"_s + FormatMoney(0, 119.5));
    EXPECT_TRUE(lines.value(1).startsWith(u"AR:A00000008:R-9:"_s));

    lines.clear();
    // The code list limits the kinds, so without AR the customer's invoices are not listed.
    EXPECT_EQ(CollectAdressDocuments(70, u"AN;AU"_s, kind, lines), 0);
    kind = DocsOfLieferant; // not linked to a supplier
    // A link kind the address lacks, and an unknown address number, both give no lines.
    EXPECT_EQ(CollectAdressDocuments(70, AllAdressDocCodes, kind, lines), 0);
    EXPECT_EQ(CollectAdressDocuments(999, AllAdressDocCodes, kind, lines), 0);
}

// Orders are matched by R_LiefNr and incoming invoices by R_KundenNr against supplier 3, so order
// B-2 of supplier 9 is left out.
TEST_F(AdressLinks, SupplierDocumentsComeFromOrdersAndIncomingInvoices) {
    addRow(u"Adress.DB"_s, {{u"A_ID"_s, 8}, {u"A_Nr"_s, 80}, {u"A_LieferantNr"_s, 3}});
    addRow(u"bestkopf.db"_s, {{u"R_ID"_s, 1}, {u"R_Nr"_s, u"B-1"_s}, {u"R_LiefNr"_s, 3}});
    addRow(u"bestkopf.db"_s, {{u"R_ID"_s, 2}, {u"R_Nr"_s, u"B-2"_s}, {u"R_LiefNr"_s, 9}});
    addRow(u"ERkopf.DB"_s, {{u"R_ID"_s, 3}, {u"R_Nr"_s, u"E-3"_s}, {u"R_KundenNr"_s, 3}});
    addRow(u"OERkopf.DB"_s, {{u"R_ID"_s, 4}, {u"R_Nr"_s, u"O-4"_s}, {u"R_KundenNr"_s, 3}});
    addRow(u"ERkopf.DB"_s, {{u"R_ID"_s, 5}, {u"R_Nr"_s, u"E-5"_s}, {u"R_KundenNr"_s, 3}},
           u"AblageDB"_s);
    addRow(u"bestkopf.db"_s, {{u"R_ID"_s, 6}, {u"R_Nr"_s, u"B-6"_s}, {u"R_LiefNr"_s, 3}},
           u"AblageDB"_s);
    QStringList lines;
    int kind = 0; // only linked to the supplier
    EXPECT_EQ(CollectAdressDocuments(80, AllAdressDocCodes, kind, lines), 5);
    EXPECT_EQ(kind, DocsOfLieferant);
    QStringList heads;
    for (const QString& line : lines)
        heads << line.section(u':', 0, 2);
    // Expected order: current then archived orders, then the current incoming and open incoming
    // invoices, then the archived incoming invoice.
    EXPECT_EQ(heads,
              (QStringList{u"BE:B00000001:B-1"_s, u"BE:A00000006:B-6"_s, u"ER:B00000003:E-3"_s,
                           u"OE:B00000004:O-4"_s, u"ER:A00000005:E-5"_s}));
    lines.clear();
    // Restricted to the open incoming invoices, only O-4 is left.
    EXPECT_EQ(CollectAdressDocuments(80, u"OE"_s, kind, lines), 1);
}

TEST_F(AdressLinks, AddressNumberTextOfAKey) {
    auto t = open(u"Adress.DB"_s);
    ASSERT_TRUE(t->locate({u"A_ID"_s}, {7}));
    QString text = u"x"_s;
    // A field holding an address ID gives the number of that address, here 70.
    GetAdressNrText(&t->field(u"A_ID"_s), text);
    EXPECT_EQ(text, u"70"_s);
    GetAdressNrText(&t->field(u"A_KundenNr"_s), text); // 5 is no address key
    EXPECT_EQ(text, QString());
    text = u"x"_s;
    // Without a field the text is left as it was.
    GetAdressNrText(nullptr, text);
    EXPECT_EQ(text, u"x"_s);
}

} // namespace
