/*
 * Checks how incoming-invoice payments in ERZahl.db keep their invoice heads and suppliers up to
 * date. Each payment posted, changed or deleted books its amount into the head's paid sum, open
 * sum and settled flag, and into the supplier's open amount. A head that cannot be written refuses
 * the payment along with its own write. The OerPayments fixture builds one payments table per
 * test, links it to the shared head table by invoice number, guards it with the payment rules and
 * repositions the heads before every use. Further tests cover balances, filters and their
 * captions, recalculation of the shown heads, due dates, deleting an invoice and archive marks.
 */
#include "commercial/accounts/oeraccounts.h"
#include "commercial/documentrulesfixture.h"
#include "commercial/oerfixture.h"
#include "core/data/dbhelpers.h"
#include "core/data/documentrules/openitemrules.h"
#include "core/data/masterrules/customeropen.h"
#include "core/regionalguard.h"

#include <memory>

namespace {

using oertest::OerItems;
using table::Table;

// The window's payment object: ERZahl.db linked to the shared heads by number.
class OerPayments : public OerItems {
protected:
    // Locates headId first, so the master link from R_Nr to OZ_RgNo shows only that invoice's
    // payments. The table is created and opened on the first call only and refreshed on every
    // call. A test can therefore call payments(1) again after a change and see the rows as stored.
    Table& payments(int headId) {
        head(headId);
        if (!m_payments) {
            m_payments = std::make_unique<Table>(dm->TabOErKopf().sharedDatabase(),
                                                 QStringLiteral("ERZahl.db"));
            m_payments->setIndexName(QStringLiteral("I_RgNo"));
            m_payments->setMaster(&dm->TabOErKopf(), {QStringLiteral("R_Nr")},
                                  {QStringLiteral("OZ_RgNo")});
            // The rules go on before open(), so every append, post and delete through this table
            // is checked and booked into the head. The tests below rely on this for the proposed
            // amount, the head's sums and the refusal when the head is locked.
            InstallOerPaymentRules(*m_payments, dm->TabOErKopf());
            m_payments->open();
        }
        m_payments->refresh();
        return *m_payments;
    }
    // Posts a payment through the rules, so its amount is booked as a user's would be; for
    // example, pay(1, 200.0) on a 238,00 invoice leaves 38,00 open.
    void pay(int headId, double amount) {
        Table& p = payments(headId);
        p.append();
        p.field(QStringLiteral("OZ_Betrag")).setValue(amount);
        p.post();
    }
    // The payments table holds the head table as its master, so it is released before the base
    // teardown.
    void TearDown() override {
        m_payments.reset();
        OerItems::TearDown();
    }
    std::unique_ptr<Table> m_payments;
};

// A payment deleted from a settled invoice leaves money open: the invoice
// is open again and counts for its supplier, which is told afterwards.
TEST_F(OerPayments, APaymentSettlesAndItsDeletionOpensTheInvoiceAgain) {
    // German regional settings make the message below format the amount as 238,00 €.
    RegionalGuard german;
    addInvoice({.id = 1, .nr = QStringLiteral("ER-1"), .brutto = 238.0});
    Table& p = payments(1);
    // Appending alone fills in the whole remainder and today's date before any amount is typed.
    p.append();
    EXPECT_DOUBLE_EQ(p.field(QStringLiteral("OZ_Betrag")).asFloatOr(0), 238.0)
        << "the whole remainder is proposed";
    EXPECT_EQ(p.field(QStringLiteral("OZ_Datum")).value().toDate(), QDate::currentDate());
    p.post();
    // Posting the proposed 238 pays the invoice off: paid 238, open 0, settled, and its supplier
    // 20 owes nothing.
    EXPECT_DOUBLE_EQ(stored(1, "O_ZahlSumme").toDouble(), 238.0);
    EXPECT_DOUBLE_EQ(stored(1, "O_OffenSumme").toDouble(), 0.0);
    EXPECT_TRUE(stored(1, "O_Erledigt").toBool());
    EXPECT_DOUBLE_EQ(supplierOpen(20), 0.0);

    payments(1).first();
    // Deleting the only payment takes the 238 out again, so the invoice is open and no longer
    // settled, and exactly one info message tells the user afterwards.
    payments(1).deleteRecord();
    EXPECT_DOUBLE_EQ(stored(1, "O_ZahlSumme").toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(stored(1, "O_OffenSumme").toDouble(), 238.0);
    EXPECT_FALSE(stored(1, "O_Erledigt").toBool()) << "open again";
    EXPECT_DOUBLE_EQ(supplierOpen(20), 238.0);
    EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Info),
              QStringList{QStringLiteral(
                  "Die Zahlung wurde gelöscht. Damit sind von der Rechnung ER-1 wieder 238,00 € "
                  "offen: Sie ist nicht mehr erledigt und zählt wieder in den Salden.\rSoll der "
                  "Rest erlassen sein, setzen Sie wieder \"Erledigt\".")});
}

// The supplier's balance and open amount follow the rule of the open items:
// a rest left open on a settled invoice counts nowhere, an overpayment is
// the supplier's debt to the firm.
TEST_F(OerPayments, ASettledInvoiceCountsOnlyItsOverpayment) {
    // Supplier 20 has ER-1 at 238; ER-2 belongs to supplier 30 and is used further down for the
    // overpayment.
    addInvoice({.id = 1, .nr = QStringLiteral("ER-1"), .brutto = 238.0});
    addInvoice({.id = 2, .nr = QStringLiteral("ER-2"), .brutto = 50.0, .supplier = 30});
    pay(1, 200.0);
    // 238 - 200 leaves 38 open for supplier 20.
    EXPECT_DOUBLE_EQ(supplierOpen(20), 38.0);
    Table& h = head(1);
    h.edit();
    // Ticking settled on ER-1 waives its 38: the supplier's open amount and balance drop to 0
    // while the invoice itself still has money left.
    h.field(QStringLiteral("O_Erledigt")).setValue(true);
    h.post();
    EXPECT_DOUBLE_EQ(supplierOpen(20), 0.0) << "the rest is left";
    EXPECT_DOUBLE_EQ(CalcOerSalden(20).Lieferant, 0.0);
    pay(2, 55.0);
    EXPECT_DOUBLE_EQ(supplierOpen(30), -5.0) << "overpaid";
    // Gesamt spans both suppliers: ER-1's waived rest adds 0, and ER-2's overpayment of 55 - 50 =
    // 5 adds +5, the opposite sign of supplier 30's open amount of -5.
    EXPECT_DOUBLE_EQ(CalcOerSalden(30).Gesamt, 5.0);
    // A full recompute corrects no supplier, since each change above already wrote the right open
    // amount.
    EXPECT_EQ(RecomputeSupplierOpenAmounts(dm->TabOErKopf().sharedDatabase()), 0)
        << "kept right where it changed";
}

// A changed payment is booked by its difference from OZ_OldBetrag, the amount already booked into
// the head, not by its new value.
TEST_F(OerPayments, AChangedPaymentBooksOnlyItsDifference) {
    addInvoice({.id = 1, .nr = QStringLiteral("ER-1"), .brutto = 300.0});
    pay(1, 100.0);
    pay(1, 50.0);
    EXPECT_DOUBLE_EQ(stored(1, "O_ZahlSumme").toDouble(), 150.0);
    Table& p = payments(1);
    // Of the two payments, the one of 100 is edited down to 80, so the head's sum goes from 150 to
    // 150 - 20 = 130 and 300 - 130 = 170 stays open.
    ASSERT_TRUE(p.locate({QStringLiteral("OZ_Betrag")}, {100.0}));
    p.edit();
    p.field(QStringLiteral("OZ_Betrag")).setValue(80.0);
    p.post();
    EXPECT_DOUBLE_EQ(stored(1, "O_ZahlSumme").toDouble(), 130.0) << "lowered by 20,00";
    EXPECT_DOUBLE_EQ(stored(1, "O_OffenSumme").toDouble(), 170.0);
    EXPECT_FALSE(stored(1, "O_Erledigt").toBool());
    // After the post, the booked amount follows the new value, which is why the unchanged repost
    // below books a difference of 0.
    EXPECT_DOUBLE_EQ(p.field(QStringLiteral("OZ_OldBetrag")).asFloatOr(0), 80.0);
    // Posting it again unchanged books nothing more.
    p.edit();
    p.post();
    EXPECT_DOUBLE_EQ(stored(1, "O_ZahlSumme").toDouble(), 130.0);
}

// With the head table locked elsewhere, a new payment, a change and a deletion are each refused
// along with the head's write, and none of them is stored.
TEST_F(OerPayments, AHeadThatCannotBeWrittenLeavesThePaymentUnstored) {
    addInvoice({.id = 1, .nr = QStringLiteral("ER-1"), .brutto = 238.0});
    pay(1, 38.0);
    {
        // The lock holds only inside this block; leaving it frees the head table for the change at
        // the end.
        doctest::LockedElsewhere locked(QStringLiteral("OERkopf.DB"));
        Table& p = payments(1);
        p.append();
        p.field(QStringLiteral("OZ_Betrag")).setValue(100.0);
        EXPECT_ANY_THROW(p.post());
        // A refused post may leave the record in edit, so it is cancelled before the refresh
        // rereads the stored rows.
        if (p.isEditing())
            p.cancel();
        p.refresh();
        EXPECT_EQ(p.recordCount(), 1) << "the payment went with the head's refusal";
        p.first();
        p.edit();
        p.field(QStringLiteral("OZ_Betrag")).setValue(40.0);
        EXPECT_ANY_THROW(p.post());
        if (p.isEditing())
            p.cancel();
        p.refresh();
        p.first();
        EXPECT_ANY_THROW(p.deleteRecord());
    }
    EXPECT_EQ(count(QStringLiteral("ERZahl.db")), 1) << "delete refused with its head";
    auto stored38 = open(QStringLiteral("ERZahl.db"));
    EXPECT_DOUBLE_EQ(stored38->field(QStringLiteral("OZ_Betrag")).asFloatOr(0), 38.0);
    // Both the amount and OZ_OldBetrag stay at 38, matching the head's 38: a refused change books
    // neither side.
    EXPECT_DOUBLE_EQ(stored38->field(QStringLiteral("OZ_OldBetrag")).asFloatOr(0), 38.0)
        << "the booked amount never runs ahead of the head";
    EXPECT_DOUBLE_EQ(stored(1, "O_ZahlSumme").toDouble(), 38.0);
    // Once the head is free the same change books its whole difference.
    Table& p = payments(1);
    p.first();
    p.edit();
    p.field(QStringLiteral("OZ_Betrag")).setValue(40.0);
    // With the head free, changing 38 to 40 books its difference of 2, bringing the paid sum to
    // 40.
    p.post();
    EXPECT_DOUBLE_EQ(stored(1, "O_ZahlSumme").toDouble(), 40.0);
}

// The balance is paid minus gross, and the open amount is its negative. ER-1 (119 - 19) and ER-2
// (50) leave supplier 20 with balance -150 and open 150. ER-3 of supplier 30, at 10,10 paid with
// 20, gives +9,9, so the total over both suppliers is -150 + 9,9 = -140,1.
TEST_F(OerItems, TheSupplierOpenAmountIsMinusTheSupplierBalance) {
    RegionalGuard german;
    addInvoice({.id = 1, .nr = QStringLiteral("ER-1"), .brutto = 119.0, .paid = 19.0});
    addInvoice({.id = 2, .nr = QStringLiteral("ER-2"), .brutto = 50.0});
    addInvoice(
        {.id = 3, .nr = QStringLiteral("ER-3"), .brutto = 10.1, .supplier = 30, .paid = 20.0});
    // Booking 0 on ER-1 changes no sums but returns the balances and stores supplier 20's open
    // amount.
    const TOerSalden s = BookOerZahlung(head(1), 0.0);
    EXPECT_DOUBLE_EQ(s.Lieferant, -150.0);
    EXPECT_DOUBLE_EQ(s.Gesamt, -140.1);
    EXPECT_DOUBLE_EQ(supplierOpen(20), 150.0);
    EXPECT_DOUBLE_EQ(CalcOerSalden(30).Lieferant, 9.9);
    // Supplier 30 is stored with minus its balance, -9,9.
    RecalcSupplierOpen(30);
    EXPECT_DOUBLE_EQ(supplierOpen(30), -9.9) << "overpaid: the supplier owes";
}

// ER-1 and ER-2 belong to supplier 20 and ER-3 to supplier 30; the paid sums seeded here stay
// stale until the recalculation reads the payments.
TEST_F(OerItems, RechnenSumsThePaymentsOfTheShownInvoicesOnly) {
    addInvoice({.id = 1, .nr = QStringLiteral("ER-1"), .brutto = 119.0, .paid = 5.0});
    addInvoice({.id = 2, .nr = QStringLiteral("ER-2"), .brutto = 100.0, .paid = 1.0});
    addInvoice(
        {.id = 3, .nr = QStringLiteral("ER-3"), .brutto = 80.0, .supplier = 30, .paid = 3.0});
    // 100,004 and 18,996 round to 100,00 and 19,00, giving 119,00 for ER-1.
    addPayment(1, QStringLiteral("ER-1"), 100.004);
    addPayment(2, QStringLiteral("ER-1"), 18.996);
    addPayment(3, QStringLiteral("ER-2"), 40.0);
    addPayment(4, QStringLiteral("ER-3"), 10.0);
    Table& heads = head(2);
    // Mode 3 filters by supplier, here 20, so only ER-1 and ER-2 are shown and recalculated.
    ApplyOerFilter(heads, OerFilterFor(3, 20, 0, 0));
    ASSERT_TRUE(heads.locate({QStringLiteral("R_ID")}, {2}));
    RecalcOerItems(heads);
    EXPECT_EQ(FieldInt(heads, QStringLiteral("R_ID")), 2) << "stays on its invoice";
    EXPECT_DOUBLE_EQ(stored(1, "O_ZahlSumme").toDouble(), 119.0) << "each payment in cents";
    EXPECT_DOUBLE_EQ(stored(1, "O_OffenSumme").toDouble(), 0.0);
    EXPECT_TRUE(stored(1, "O_Erledigt").toBool());
    EXPECT_DOUBLE_EQ(stored(2, "O_ZahlSumme").toDouble(), 40.0);
    EXPECT_DOUBLE_EQ(stored(2, "O_OffenSumme").toDouble(), 60.0);
    EXPECT_FALSE(stored(2, "O_Erledigt").toBool());
    // ER-3 keeps its seeded 3 although a payment of 10 exists, because it was outside the filter.
    EXPECT_DOUBLE_EQ(stored(3, "O_ZahlSumme").toDouble(), 3.0) << "another supplier: not shown";
    // Supplier 20 now owes 0 on ER-1 and 100 - 40 = 60 on ER-2.
    EXPECT_DOUBLE_EQ(supplierOpen(20), 60.0);
    EXPECT_DOUBLE_EQ(supplierOpen(30), 0.0) << "not concerned";
}

TEST_F(OerItems, TheFiltersShowTheirRowsWithTheirCaptions) {
    addInvoice({.id = 1, .nr = QStringLiteral("ER-1"), .brutto = 10.0, .datum = {2002, 5, 3}});
    addInvoice({.id = 2,
                .nr = QStringLiteral("ER-2"),
                .brutto = 20.0,
                .datum = {2002, 5, 30},
                .supplier = 30,
                .settled = true});
    addInvoice({.id = 3, .nr = QStringLiteral("ER-3"), .brutto = 30.0, .datum = {2002, 6, 1}});
    addInvoice({.id = 4, .nr = QStringLiteral("ER-4"), .brutto = 40.0, .datum = {2003, 5, 1}});
    // Mode 3 picks supplier 20, which excludes ER-2 as supplier 30's. Mode 4 picks the month
    // 5/2002, which excludes ER-3 in June and ER-4 a year later. Modes 1 and 2 split the invoices
    // by the settled flag.
    const struct {
        int mode;
        QString caption;
        QList<int> ids;
    } cases[] = {{0, QStringLiteral("[Alle]"), {1, 2, 3, 4}},
                 {1, QStringLiteral("[Offene]"), {1, 3, 4}},
                 {2, QStringLiteral("[Erledigte]"), {2}},
                 {3, QStringLiteral("[Kunde 20]"), {1, 3, 4}},
                 {4, QStringLiteral("[Monat 5/2002]"), {1, 2}}};
    Table& heads = head(1);
    // Each mode's filter is applied in turn to the same head table, and both its caption and the
    // ids it shows are compared.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const OerFilter f = OerFilterFor(c.mode, 20, 5, 2002);
        EXPECT_EQ(f.caption, c.caption);
        ApplyOerFilter(heads, f);
        QList<int> ids;
        // The loop stops on an empty result as well as at the end, so a filter showing nothing
        // yields an empty list.
        for (heads.first(); !heads.eof() && !heads.isEmpty(); heads.next())
            ids.append(FieldInt(heads, QStringLiteral("R_ID")));
        // Sorted, so only which rows are shown is compared, not their order.
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, c.ids);
    }
}

// The shown due date is creation plus net days, 1.3. + 14 = 15.3. Without a creation date the
// stored due date is shown, and with neither the result is an invalid date.
TEST_F(OerItems, TheShownDueDateIsCreationPlusNetDaysAndTheStoredOneIsOnlyLowered) {
    EXPECT_EQ(OerShownDueDate(QDate(2025, 3, 1), 14, QDate(2025, 3, 10)), QDate(2025, 3, 15));
    EXPECT_EQ(OerShownDueDate(QVariant(), 14, QDate(2025, 3, 10)), QDate(2025, 3, 10));
    EXPECT_EQ(OerShownDueDate(QVariant(), 14, QVariant()), QDate());
    addInvoice({.id = 1,
                .nr = QStringLiteral("ER-1"),
                .brutto = 10.0,
                .created = {2025, 3, 1},
                .netDays = 14,
                .due = {2025, 3, 10}});
    addInvoice({.id = 2,
                .nr = QStringLiteral("ER-2"),
                .brutto = 10.0,
                .created = {2025, 3, 1},
                .netDays = 14,
                .due = {2025, 3, 20}});
    // With the hook reporting the open-items view as visible, moving across the heads writes the
    // shown due date into each head, but only where it is earlier than the stored one.
    OpenItemFormHooksRegistry().opErVisible = [] { return true; };
    Table& heads = head(1);
    // Visits head 2 and then head 1, posting any edit the move opened, so both heads are seen and
    // written.
    heads.first();
    heads.next();
    if (heads.isEditing())
        heads.post();
    heads.first();
    if (heads.isEditing())
        heads.post();
    // The hook is cleared so later tests do not see it.
    OpenItemFormHooksRegistry().opErVisible = nullptr;
    EXPECT_EQ(stored(1, "R_FaelligDatum").toDate(), QDate(2025, 3, 10)) << "earlier: left";
    // ER-1's stored 10.3. is earlier than 15.3. and stays; ER-2's stored 20.3. is lowered to 15.3.
    EXPECT_EQ(stored(2, "R_FaelligDatum").toDate(), QDate(2025, 3, 15)) << "later: lowered";
}

TEST_F(OerItems, DeletingAnInvoiceTakesItsPaymentsAndRecomputesItsSupplier) {
    addInvoice({.id = 1, .nr = QStringLiteral("ER-1"), .brutto = 100.0, .paid = 40.0});
    addInvoice({.id = 2, .nr = QStringLiteral("ER-2"), .brutto = 50.0});
    addPayment(1, QStringLiteral("ER-1"), 40.0);
    RecalcSupplierOpen(20);
    // Supplier 20 owes 100 - 40 on ER-1 plus 50 on ER-2, which is 110. Deleting ER-1 removes its
    // one payment and leaves 50.
    EXPECT_DOUBLE_EQ(supplierOpen(20), 110.0);
    head(1).deleteRecord();
    EXPECT_EQ(count(QStringLiteral("ERZahl.db")), 0);
    EXPECT_DOUBLE_EQ(supplierOpen(20), 50.0);
}

TEST_F(OerItems, ArchiveMarksAreUndoneWhenNothingMovedAndMovedInvoicesLoseTheirPayments) {
    addInvoice(
        {.id = 1, .nr = QStringLiteral("ER-1"), .brutto = 10.0, .paid = 10.0, .settled = true});
    addInvoice(
        {.id = 2, .nr = QStringLiteral("ER-2"), .brutto = 20.0, .paid = 20.0, .settled = true});
    addInvoice({.id = 3, .nr = QStringLiteral("ER-3"), .brutto = 30.0});
    addPayment(1, QStringLiteral("ER-1"), 10.0);
    addPayment(2, QStringLiteral("ER-2"), 20.0);
    addPayment(3, QStringLiteral("ER-3"), 5.0);
    Table& heads = head(1);
    // Mode 2 shows only the settled ER-1 and ER-2, so marking selects those two heads and their
    // two payments while ER-3 and its payment stay unmarked.
    ApplyOerFilter(heads, OerFilterFor(2, 0, 0, 0));
    EXPECT_EQ(MarkOerItemsForArchive(heads), 2);
    EXPECT_TRUE(stored(1, "R_Selected").toBool());
    EXPECT_FALSE(stored(3, "R_Selected").toBool());
    EXPECT_EQ(CountRecordsWithValue(datatest::kDb, QStringLiteral("ERZahl.db"),
                                    QStringLiteral("OZ_Selected"), true),
              2);
    // A cancelled move: nothing leaves, every mark goes.
    FinishOerArchive();
    EXPECT_EQ(count(QStringLiteral("OERkopf.DB")), 3);
    EXPECT_EQ(count(QStringLiteral("ERZahl.db")), 3);
    EXPECT_FALSE(stored(1, "R_Selected").toBool());
    EXPECT_EQ(CountRecordsWithValue(datatest::kDb, QStringLiteral("ERZahl.db"),
                                    QStringLiteral("OZ_Selected"), true),
              0);
    // The move takes ER-1 only (ER-2 refused): ER-1's payment goes, ER-2 keeps its own.
    EXPECT_EQ(MarkOerItemsForArchive(heads), 2);
    // Only head 1 is removed from OERkopf.DB, as a move that took ER-1 would leave it. Finishing
    // then drops the payments whose head is gone and clears the marks on the rest.
    DeleteRecordsFiltered(datatest::kDb, QStringLiteral("OERkopf.DB"), QStringLiteral("R_ID=1"),
                          OnDeleteFailure::Raise);
    FinishOerArchive();
    // Finishing a second time changes nothing further: the same two payments remain.
    FinishOerArchive();
    auto payments = open(QStringLiteral("ERZahl.db"));
    QStringList numbers;
    // Only ER-2's and ER-3's payments remain, and each must be unmarked.
    for (payments->first(); !payments->eof() && !payments->isEmpty(); payments->next()) {
        numbers.append(FieldText(*payments, QStringLiteral("OZ_RgNo")));
        EXPECT_FALSE(
            GetFieldBoolOrDefault(payments->findField(QStringLiteral("OZ_Selected")), false));
    }
    numbers.sort();
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("ER-2"), QStringLiteral("ER-3")}));
    EXPECT_FALSE(stored(2, "R_Selected").toBool());
}

} // namespace
