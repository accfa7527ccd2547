#include "core/data/documentrules/deliverynotelinkrepair.h"
#include "core/data/moduledbfixture.h"
#include "platform/table/database.h"
#include "platform/table/table.h"

#include <QDate>

using namespace Qt::StringLiterals;

namespace {

using datatest::FieldValues;
using datatest::ModuleDbFixture;

const QString kArchive = u"AblageDB"_s;

// Delivery notes of object 500 and the invoices that billed them, in the
// invoice table, the open items and the archive, written straight into the
// files as an installation left them whose invoice keys were given again.
class DeliveryNoteLinkRepair : public ModuleDbFixture {
protected:
    void addNote(int id, const QString& nr, const FieldValues& link, const QString& srcNr = {}) {
        FieldValues head = {{u"R_ID"_s, id}, {u"R_Nr"_s, nr}, {u"R_ObjektNr"_s, 500}};
        head.append(link);
        addRow(u"LSkopf.DB"_s, head);
        // One line per note, keyed by the note's key times ten.
        addRow(u"LSsatz.DB"_s, {{u"S_ID"_s, id * 10},
                                {u"S_Ref"_s, id},
                                {u"S_Menge"_s, 1.0},
                                {u"S_MengeGeliefert"_s, 1.0},
                                {u"S_SrcNr"_s, srcNr}});
    }
    void addInvoice(const QString& heads, int id, const QString& nr, const QDate& date,
                    int objekt = 500, const QString& alias = u"LumoDB"_s) {
        addRow(heads,
               {{u"R_ID"_s, id},
                {u"R_Nr"_s, nr},
                {u"R_ObjektNr"_s, objekt},
                {u"R_DatumDruck"_s, date}},
               alias);
    }
    // A line of the invoice table copied from a note, or typed (quelle 0).
    void addInvoiceLine(int id, int ref, int quelle, const QString& quellNr, int refId = 0) {
        addRow(u"Rechsatz.db"_s, {{u"S_ID"_s, id},
                                  {u"S_Ref"_s, ref},
                                  {u"S_Quelle"_s, quelle},
                                  {u"S_QuellNr"_s, quellNr},
                                  {u"S_RefID"_s, refId}});
    }
    // An open item's line (no source code): the note line's key and number.
    void addItemLine(const QString& lines, int id, int ref, int refId, const QString& srcNr,
                     const QString& alias = u"LumoDB"_s) {
        addRow(lines,
               {{u"S_ID"_s, id}, {u"S_Ref"_s, ref}, {u"S_RefID"_s, refId}, {u"S_SrcNr"_s, srcNr}},
               alias);
    }
    QVariantList link(int id) {
        auto t = open(u"LSkopf.DB"_s);
        if (!t->locate({u"R_ID"_s}, {id}))
            return {};
        return {t->field(u"R_RechNr"_s).value(), t->field(u"R_Buchung"_s).value(),
                t->field(u"R_BuchDat"_s).value()};
    }
};

TEST_F(DeliveryNoteLinkRepair,
       ALinkToAnInvoiceThatDoesNotBillTheNoteIsRepairedFromTheLinesOrCleared) {
    const QDate jan(2027, 1, 31), feb(2027, 2, 20), early(2027, 1, 10);
    // The invoice table: AR0010 and AR0007 took keys 1 and 2 of invoices
    // handed over before; AR0003 bills LS0009 by its line.
    addInvoice(u"Rechkopf.DB"_s, 1, u"AR0010"_s, feb);
    addInvoiceLine(1, 1, 0, u"manuell"_s);
    addInvoice(u"Rechkopf.DB"_s, 2, u"AR0007"_s, feb);
    addInvoiceLine(2, 2, 6, u"Dauerrechnung"_s);
    addInvoiceLine(3, 2, 4, u"LS0004"_s, 40);
    addInvoice(u"Rechkopf.DB"_s, 3, u"AR0003"_s, early);
    addInvoiceLine(4, 3, 4, u"LS0009"_s, 90);
    // The open items that billed the notes; one of another object.
    addInvoice(u"OpKopf.DB"_s, 1, u"AR0008"_s, jan);
    addItemLine(u"OPSatz.db"_s, 1, 1, 10, u"A1"_s);
    addItemLine(u"OPSatz.db"_s, 2, 1, 20, QString());
    // Keyed to lines of LS0013 and LS0014, but another article number.
    addItemLine(u"OPSatz.db"_s, 8, 1, 130, u"X1"_s);
    addItemLine(u"OPSatz.db"_s, 9, 1, 140, u"X1"_s);
    addInvoice(u"OpKopf.DB"_s, 2, u"AR0005"_s, early);
    addItemLine(u"OPSatz.db"_s, 3, 2, 30, u"B7"_s);
    addInvoice(u"OpKopf.DB"_s, 3, u"AR0006"_s, jan);
    addItemLine(u"OPSatz.db"_s, 4, 3, 30, u"B7"_s);
    addInvoice(u"OpKopf.DB"_s, 4, u"AR0004"_s, jan, 600);
    addItemLine(u"OPSatz.db"_s, 5, 4, 110, QString());
    // An open item since moved into the archive.
    addInvoice(u"Rechkopf.DB"_s, 7, u"AR0002"_s, early, 500, kArchive);
    addItemLine(u"Rechsatz.db"_s, 7, 7, 60, QString(), kArchive);

    const struct {
        int id;
        const char16_t* nr;
        FieldValues stored;
        const char16_t* srcNr;
        QVariantList expected; // R_RechNr, R_Buchung, R_BuchDat
    } cases[] = {
        // Named and billed by the open item: stays.
        {1,
         u"LS0001",
         {{u"R_RechNr"_s, u"AR0008"_s}, {u"R_Buchung"_s, 1}, {u"R_BuchDat"_s, jan}},
         u"A1",
         {u"AR0008"_s, 1, jan}},
        // The booking of the new invoice of key 1 took it over.
        {2,
         u"LS0002",
         {{u"R_RechNr"_s, u"AR0010"_s}, {u"R_Buchung"_s, 1}, {u"R_BuchDat"_s, feb}},
         u"",
         {u"AR0008"_s, 1, jan}},
        // Billed in two parts: the later invoice is the one it names.
        {3,
         u"LS0003",
         {{u"R_RechNr"_s, u"AR0007"_s}, {u"R_Buchung"_s, 2}, {u"R_BuchDat"_s, feb}},
         u"B7",
         {u"AR0006"_s, 2, jan}},
        // A provisional number its invoice has left: the invoice's final one.
        {4,
         u"LS0004",
         {{u"R_RechNr"_s, u"*000005"_s}, {u"R_Buchung"_s, 5}},
         u"",
         {u"AR0007"_s, 2, feb}},
        // Billed by nothing there is: the link goes.
        {5,
         u"LS0005",
         {{u"R_RechNr"_s, u"AR0003"_s}, {u"R_Buchung"_s, 3}, {u"R_BuchDat"_s, early}},
         u"",
         {QVariant(), 0, QVariant()}},
        // An archived invoice bills it: stays.
        {6,
         u"LS0006",
         {{u"R_RechNr"_s, u"AR0002"_s}, {u"R_Buchung"_s, 4}, {u"R_BuchDat"_s, early}},
         u"",
         {u"AR0002"_s, 4, early}},
        // A final number found nowhere may be kept where this client does
        // not look: stays; a provisional one would name the next invoice.
        {7,
         u"LS0007",
         {{u"R_RechNr"_s, u"AR0001"_s}, {u"R_Buchung"_s, 6}},
         u"",
         {u"AR0001"_s, 6, QVariant()}},
        {8,
         u"LS0008",
         {{u"R_RechNr"_s, u"*000009"_s}, {u"R_Buchung"_s, 9}},
         u"",
         {QVariant(), 0, QVariant()}},
        // Only a key: the number of the invoice whose line bills it; a key
        // that no invoice's line backs is never followed, so it stays.
        {9, u"LS0009", {{u"R_Buchung"_s, 3}}, u"", {u"AR0003"_s, 3, early}},
        {12, u"LS0012", {{u"R_Buchung"_s, 1}}, u"", {QVariant(), 1, QVariant()}},
        // An open item's line keyed to its line keeps the link it has,
        // though the article number differs, but makes none.
        {13,
         u"LS0013",
         {{u"R_RechNr"_s, u"AR0008"_s}, {u"R_Buchung"_s, 1}},
         u"Y1",
         {u"AR0008"_s, 1, QVariant()}},
        {14,
         u"LS0014",
         {{u"R_RechNr"_s, u"AR0010"_s}, {u"R_Buchung"_s, 1}},
         u"Y1",
         {QVariant(), 0, QVariant()}},
        // Never billed: nothing to check.
        {10, u"LS0010", {}, u"", {QVariant(), QVariant(), QVariant()}},
        // A line of another object's item with the same key is not its billing.
        {11,
         u"LS0011",
         {{u"R_RechNr"_s, u"AR0010"_s}, {u"R_Buchung"_s, 1}},
         u"",
         {QVariant(), 0, QVariant()}},
    };
    for (const auto& c : cases)
        addNote(c.id, QString::fromUtf16(c.nr), c.stored, QString::fromUtf16(c.srcNr));

    // A once-only step of every client (the program's list of client steps).
    createModule();
    EXPECT_EQ(RepairDeliveryNoteInvoiceLinks(table::aliases::database(u"LumoDB"_s),
                                             table::aliases::database(kArchive)),
              8);
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.nr).toStdString());
        const QVariantList stored = link(c.id);
        ASSERT_EQ(stored.size(), 3);
        EXPECT_EQ(stored[0].isNull() ? QVariant() : stored[0], c.expected[0]);
        EXPECT_EQ(stored[1].isNull() ? QVariant() : QVariant(stored[1].toInt()), c.expected[1]);
        EXPECT_EQ(stored[2].isNull() ? QVariant() : stored[2], c.expected[2]);
    }
    for (const QString& line :
         {u"Lieferschein LS0002: Rechnung AR0010 berechnet ihn nicht, verbunden mit Rechnung "
          u"AR0008"_s,
          u"Lieferschein LS0003: Rechnung AR0007 berechnet ihn nicht, verbunden mit Rechnung "
          u"AR0006"_s,
          u"Lieferschein LS0004: Rechnung *000005 berechnet ihn nicht, verbunden mit Rechnung "
          u"AR0007"_s,
          u"Lieferschein LS0005: keine Rechnung berechnet ihn, der Bezug auf Rechnung AR0003 "
          u"wurde entfernt"_s,
          u"Lieferschein LS0008: keine Rechnung berechnet ihn, der Bezug auf Rechnung *000009 "
          u"wurde entfernt"_s,
          u"Lieferschein LS0009: Rechnungsnummer AR0003 nachgetragen"_s,
          u"Lieferschein LS0011: keine Rechnung berechnet ihn, der Bezug auf Rechnung AR0010 "
          u"wurde entfernt"_s,
          u"Lieferschein LS0014: keine Rechnung berechnet ihn, der Bezug auf Rechnung AR0010 "
          u"wurde entfernt"_s})
        EXPECT_TRUE(logText().contains(line)) << line.toStdString();
    for (const QString& untouched :
         {u"LS0001:"_s, u"LS0006:"_s, u"LS0007:"_s, u"LS0012:"_s, u"LS0013:"_s})
        EXPECT_FALSE(logText().contains(untouched)) << untouched.toStdString();
    EXPECT_EQ(RepairDeliveryNoteInvoiceLinks(table::aliases::database(u"LumoDB"_s),
                                             table::aliases::database(kArchive)),
              0)
        << "a second run finds nothing";
}

// Each kind of wrong link is found on its own, and a client whose links
// hold finds nothing to do.
TEST_F(DeliveryNoteLinkRepair, EachKindOfWrongLinkIsFoundOnItsOwn) {
    addInvoice(u"Rechkopf.DB"_s, 1, u"AR0010"_s, {2027, 2, 20});
    addInvoiceLine(1, 1, 4, u"LS0001"_s, 10);
    addInvoice(u"OpKopf.DB"_s, 1, u"AR0008"_s, {2027, 1, 31});
    addItemLine(u"OPSatz.db"_s, 1, 1, 20, QString());
    addNote(1, u"LS0001"_s, {{u"R_RechNr"_s, u"AR0010"_s}, {u"R_Buchung"_s, 1}});
    addNote(2, u"LS0002"_s, {{u"R_RechNr"_s, u"AR0008"_s}, {u"R_Buchung"_s, 7}});
    createModule();
    const auto repair = [] {
        return RepairDeliveryNoteInvoiceLinks(table::aliases::database(u"LumoDB"_s),
                                              table::aliases::database(kArchive));
    };
    EXPECT_EQ(repair(), 0) << "sound";
    const struct {
        int id;
        const char16_t* nr;
        const char16_t* names;
    } cases[] = {
        {3, u"LS0003", u"AR0010"},  // an invoice of the invoice table
        {4, u"LS0004", u"AR0008"},  // an open item
        {5, u"LS0005", u"*000004"}, // a provisional number of no invoice
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.nr).toStdString());
        addNote(c.id, QString::fromUtf16(c.nr),
                {{u"R_RechNr"_s, QString::fromUtf16(c.names)}, {u"R_Buchung"_s, 1}});
        EXPECT_EQ(repair(), 1);
        EXPECT_TRUE(link(c.id).value(0).isNull());
        EXPECT_EQ(repair(), 0);
    }
}

} // namespace
