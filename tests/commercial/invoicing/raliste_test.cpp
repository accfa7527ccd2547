/*
 * Tests how an invoice head is copied into the RA list (raliste.db) by AppendToRAList, and how
 * MarkRaListePeriod marks that list's rows. The fixture gives customer 100 cost centres and a
 * payment kind, builds invoice heads on the shared TabRechKopf with head() and finds them again
 * with at(). row() reads the RA list through a table of its own, so a check never moves the data
 * module's cursor. Each test appends heads or writes rows and then compares single fields of the
 * stored row.
 */
#include "commercial/invoicerunfixture.h"
#include "commercial/invoicing/raliste.h"

namespace {

using namespace invoiceruntest;

class RaListe : public InvoiceRun {
protected:
    // Customer 100's cost centres (11, 22) and payment kind (3) are set here, so the copy test can
    // find them again in the row as R_KKostenstelle1/2 and R_Zahlart.
    void SetUp() override {
        InvoiceRun::SetUp();
        auto k = open(QStringLiteral("Kunden.DB"));
        ASSERT_TRUE(k->locate({QStringLiteral("K_Nr")}, {100}));
        k->edit();
        k->field(QStringLiteral("K_KostenStelle1")).setValue(11.0);
        k->field(QStringLiteral("K_Kostenstelle2")).setValue(22.0);
        k->field(QStringLiteral("K_Zahlart")).setValue(3);
        k->post();
        refreshAll();
    }
    // An invoice head of net 100.00 and VAT 16.00 at code 1.
    table::Table& head(int id, const QString& nr) {
        // R_Brutto is written as 999.00 on purpose: the row must show 116.00 (net 100.00 plus VAT
        // 16.00 at code 1), which can only come from recomputing, never from copying the head.
        addRow(QStringLiteral("Rechkopf.DB"), {{QStringLiteral("R_ID"), id},
                                               {QStringLiteral("R_Nr"), nr},
                                               {QStringLiteral("R_KundenNr"), 100},
                                               {QStringLiteral("R_ObjektNr"), 500},
                                               {QStringLiteral("R_DatumDruck"), QDate(2026, 3, 10)},
                                               {QStringLiteral("R_Netto"), 100.0},
                                               {QStringLiteral("R_Netto1"), 100.0},
                                               {QStringLiteral("R_Mwst"), 16.0},
                                               {QStringLiteral("R_Mwst1"), 16.0},
                                               {QStringLiteral("R_Brutto"), 999.0},
                                               {QStringLiteral("R_Selected"), true},
                                               {QStringLiteral("R_ZahlBedTage"), 14},
                                               {QStringLiteral("R_ZahlBedSkonto"), 2.5}});
        return at(id);
    }
    // The refresh lets the shared table see rows that addRow wrote through another table. The
    // locate is checked with EXPECT, so a miss is reported and the test goes on with the table as
    // it stands.
    table::Table& at(int id) {
        table::Table& t = dm->TabRechKopf();
        t.refresh();
        EXPECT_TRUE(t.locate({QStringLiteral("R_ID")}, {id}));
        return t;
    }
    QVariant row(const QString& nr, const char* field) {
        auto t = open(QStringLiteral("raliste.db"));
        // A missing row gives back this text, so every numeric or date check on it fails plainly
        // instead of reading a field of some other record.
        if (!t->locate({QStringLiteral("R_Nr")}, {nr}))
            return QStringLiteral("<kein Satz>");
        return t->field(QString::fromLatin1(field)).value();
    }
};

// Beyond the gross, the row takes the head's date and payment terms and the customer's cost
// centres and payment kind. "RE-00123" gives R_NrNum 123. R_Selected true on the head becomes
// false in the row, and no due date is filled in.
TEST_F(RaListe, TheRowCopiesTheHeadAndRecomputesTheGrossPerVatCode) {
    ASSERT_TRUE(AppendToRAList(*dm, head(1, QStringLiteral("RE-00123")), kRaSatzartRechnung));
    const QString nr = QStringLiteral("RE-00123");
    EXPECT_DOUBLE_EQ(row(nr, "R_Brutto").toDouble(), 116.0);
    EXPECT_DOUBLE_EQ(row(nr, "R_Brutto1").toDouble(), 116.0);
    EXPECT_DOUBLE_EQ(row(nr, "R_Brutto0").toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(row(nr, "R_Brutto2").toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(row(nr, "R_Netto1").toDouble(), 100.0);
    EXPECT_EQ(row(nr, "R_DatumDruck").toDate(), QDate(2026, 3, 10));
    EXPECT_EQ(row(nr, "R_ZahlbedTage").toInt(), 14);
    EXPECT_DOUBLE_EQ(row(nr, "R_ZahlbedSkonto").toDouble(), 2.5);
    EXPECT_EQ(row(nr, "R_KKostenstelle1").toInt(), 11);
    EXPECT_EQ(row(nr, "R_KKostenstelle2").toInt(), 22);
    EXPECT_EQ(row(nr, "R_Zahlart").toInt(), 3);
    EXPECT_EQ(row(nr, "R_NrNum").toInt(), 123);
    EXPECT_EQ(row(nr, "R_Satzart").toInt(), 0);
    EXPECT_FALSE(row(nr, "R_Selected").toBool());
    EXPECT_FALSE(row(nr, "R_Exported").toBool());
    EXPECT_TRUE(row(nr, "R_FaelligDatum").isNull());
    EXPECT_GT(row(nr, "R_ID").toInt(), 0);
}

// A head without account (as the recurring run left them) is booked to the
// customer's account; a head's own account stays.
TEST_F(RaListe, AHeadWithoutAccountIsBookedToItsCustomersAccount) {
    {
        // The customer's ledger account 10001 is what a head without one of its own must fall back
        // to.
        auto k = open(QStringLiteral("Kunden.DB"));
        ASSERT_TRUE(k->locate({QStringLiteral("K_Nr")}, {100}));
        k->edit();
        k->field(QStringLiteral("K_FibuKonto")).setValue(10001.0);
        k->post();
    }
    // Both a null account and 0 count as missing and become 10001; the head's own 12000 is kept.
    const struct {
        const char* nr;
        QVariant own;
        int expected;
    } cases[] = {{"RE-NULL", QVariant(), 10001}, {"RE-0", 0, 10001}, {"RE-OWN", 12000, 12000}};
    int id = 0;
    for (const auto& c : cases) {
        const QString nr = QString::fromLatin1(c.nr);
        SCOPED_TRACE(c.nr);
        // Each case gets a fresh id, so the three heads and their rows never collide. at(id)
        // locates the head again after the post before it is appended.
        table::Table& h = head(++id, nr);
        h.edit();
        h.field(QStringLiteral("R_FKontoNr")).setValue(c.own);
        h.post();
        ASSERT_TRUE(AppendToRAList(*dm, at(id), kRaSatzartRechnung));
        EXPECT_EQ(row(nr, "R_FKontoNr").toInt(), c.expected);
    }
}

// Appending the same number twice as an invoice fails and shows exactly one error. The RA list
// must not be left in edit, or the next successful append would post the failed row along with its
// own. The count of 3 (RE-1, RE-2, RE-1 as a credit note) shows it did not.
TEST_F(RaListe, AFailedRowIsDroppedAndNeverPostedByTheNextAppend) {
    ASSERT_TRUE(AppendToRAList(*dm, head(1, QStringLiteral("RE-1")), kRaSatzartRechnung));
    EXPECT_FALSE(AppendToRAList(*dm, at(1), kRaSatzartRechnung))
        << "the number stands in the journal as an invoice already";
    ASSERT_EQ(presenter.texts(Kind::Error).size(), 1);
    EXPECT_TRUE(presenter.texts(Kind::Error)[0].startsWith(
        QStringLiteral("Fehler beim Eintrag in die RA-Liste!\r")));
    EXPECT_FALSE(dm->TabRAListe().isEditing());
    ASSERT_TRUE(AppendToRAList(*dm, head(2, QStringLiteral("RE-2")), kRaSatzartRechnung));
    // The same number under the other record kind is accepted, so only the pair of number and kind
    // must be unique.
    ASSERT_TRUE(AppendToRAList(*dm, at(1), kRaSatzartGutschrift))
        << "one number may stand once per record kind";
    EXPECT_EQ(open(QStringLiteral("raliste.db"))->recordCount(), 3);
}

TEST_F(RaListe, ThePeriodMarksItsRowsAndUnmarksAllOthers) {
    const QDate today = QDate::currentDate();
    const struct {
        int id;
        QDate datum;
        bool selected;
        bool inPeriod;
    } rows[] = {{1, QDate(2026, 3, 1), false, true},
                {2, QDate(2026, 3, 31), false, true},
                {3, QDate(2026, 4, 1), true, false},
                {4, QDate(2026, 2, 28), true, false},
                {5, QDate(), false, false}};
    // Row 5 gets no R_DatumDruck at all, so its date stays null.
    for (const auto& r : rows) {
        QList<std::pair<QString, QVariant>> v{{QStringLiteral("R_ID"), r.id},
                                              {QStringLiteral("R_Nr"), QString::number(r.id)},
                                              {QStringLiteral("R_Selected"), r.selected}};
        if (r.datum.isValid())
            v.append({QStringLiteral("R_DatumDruck"), r.datum});
        addRow(QStringLiteral("raliste.db"), v);
    }
    // Both ends of the period count: 1 March and 31 March are marked, while 28 February and 1
    // April are unmarked even though they were marked before.
    MarkRaListePeriod(QDate(2026, 3, 1), QDate(2026, 3, 31));
    for (const auto& r : rows)
        EXPECT_EQ(row(QString::number(r.id), "R_Selected").toBool(), r.inPeriod) << r.id;
    // With a one-day period of today, the row without a date is marked, since it counts as dated
    // today, and the March row is unmarked.
    MarkRaListePeriod(today, today);
    EXPECT_TRUE(row(QStringLiteral("5"), "R_Selected").toBool()) << "no date counts as today";
    EXPECT_FALSE(row(QStringLiteral("1"), "R_Selected").toBool());
}

} // namespace
