/*
 * Checks the customer open items. Recalculation turns an item's payments in OPZahl.db into its
 * paid sum, open sum and settled flag in OpKopf.DB, and that result feeds the object, customer and
 * total balances and the customer's stored open amount K_Rechoffen. The item and the customer are
 * written together or refused together. The OpenItems fixture opens the shared item table for each
 * test, writes items and payments directly with fixed defaults, and finds an item by refreshing
 * and locating in that table; payment tables built in a test carry the payment rules tied to it.
 * Further tests cover filters, settling earlier items, payment keys, overdue colours, captions,
 * the payment list report and a table of scenarios run through the window's actions.
 */
#include "commercial/accounts/dunning.h"
#include "commercial/accounts/opdisplay.h"
#include "commercial/accounts/openitems.h"
#include "commercial/accounts/paymentlist.h"
#include "commercial/accounts/paymentrules.h"
#include "commercial/invoicerunfixture.h"
#include "core/data/documentrules/openitemrules.h"
#include "core/data/masterrules/customeropen.h"
#include "core/regionalguard.h"
#include "core/values/money.h"
#include "datasafety/documentarchive/archiveconnection.h"
#include "datasafety/documentarchive/documentmove.h"
#include "platform/errors.h"
#include "platform/table/database.h"

namespace {

using namespace invoiceruntest;
using namespace Qt::StringLiterals;

class OpenItems : public InvoiceRun {
protected:
    void SetUp() override {
        InvoiceRun::SetUp();
        // The item table stays open for the whole test, and item() relies on that.
        dm->TabOposten().open();
    }
    void TearDown() override {
        m_payments.reset();
        // The payments table is dropped first because its rules refer to the item table. The
        // filter is then reset to show everything before closing, so the shared item table starts
        // the next test unfiltered.
        SetOpostenFilter(*dm, 0, 0, 0, 0, 0, 0, {});
        dm->TabOposten().close();
        InvoiceRun::TearDown();
    }
    // By default every item is on object 500 and customer 100, dated 10.03.2026, unpaid and open.
    struct Item {
        int id;
        QString nr;
        double brutto;
        int objekt = 500;
        int kunde = 100;
        QDate datum = QDate(2026, 3, 10);
        double paid = 0;
        bool settled = false;
    };
    // Rows go straight into OpKopf.DB without rules. The net is derived as gross / 1.19 (119,00
    // gives 100,00) and the open sum as gross minus paid. A date left invalid leaves R_DatumDruck
    // unset.
    void addItem(const Item& i) {
        QList<std::pair<QString, QVariant>> v{{QStringLiteral("R_ID"), i.id},
                                              {QStringLiteral("R_Nr"), i.nr},
                                              {QStringLiteral("R_ObjektNr"), i.objekt},
                                              {QStringLiteral("R_KundenNr"), i.kunde},
                                              {QStringLiteral("R_Brutto"), i.brutto},
                                              {QStringLiteral("R_Netto"), i.brutto / 1.19},
                                              {QStringLiteral("O_ZahlSumme"), i.paid},
                                              {QStringLiteral("O_OffenSumme"), i.brutto - i.paid},
                                              {QStringLiteral("O_Erledigt"), i.settled}};
        if (i.datum.isValid())
            v.append({QStringLiteral("R_DatumDruck"), i.datum});
        addRow(QStringLiteral("OpKopf.DB"), v);
    }
    // A payment is dated 20.03.2026 by default, and an invalid date leaves OZ_Datum empty.
    void addPayment(int id, const QString& nr, double betrag, const QDate& datum = {2026, 3, 20}) {
        QList<std::pair<QString, QVariant>> v{{QStringLiteral("OZ_ID"), id},
                                              {QStringLiteral("OZ_RgNo"), nr},
                                              {QStringLiteral("OZ_Betrag"), betrag}};
        if (datum.isValid())
            v.append({QStringLiteral("OZ_Datum"), datum});
        addRow(QStringLiteral("OPZahl.db"), v);
    }
    // Refreshes first so rows written by addItem are found, then returns the shared item table
    // positioned on id, which the recalculation functions read.
    table::Table& item(int id) {
        table::Table& t = dm->TabOposten();
        t.refresh();
        EXPECT_TRUE(t.locate({QStringLiteral("R_ID")}, {id}));
        return t;
    }
    // Item "A" (1, 119.00) and a payments table on it, as the window has one.
    table::Table& paymentsOfItemA() {
        addItem({.id = 1, .nr = QStringLiteral("A"), .brutto = 119.0});
        table::Table& items = item(1);
        // Kept in the fixture so TearDown releases it before the item table closes.
        m_payments =
            std::make_unique<table::Table>(items.sharedDatabase(), QStringLiteral("OPZahl.db"));
        InstallPaymentRules(*m_payments, items);
        m_payments->open();
        return *m_payments;
    }
    std::unique_ptr<table::Table> m_payments;
    QVariant stored(int id, const char* field) {
        return valueOf(QStringLiteral("OpKopf.DB"), QStringLiteral("R_ID"), id, field);
    }
};

TEST_F(OpenItems, PaymentsSetPaidOpenAndSettledWhichNoRemovalClears) {
    const struct {
        const char* name;
        QList<double> payments;
        double paid;
        double open;
    } cases[] = {{"paid off", {119.0}, 119.0, 0.0},
                 {"half a cent rounds up", {118.995}, 119.0, 0.0},
                 {"overpaid", {100.0, 20.0}, 120.0, -1.0}};
    int id = 0;
    // Each case gets its own item RE-n at 119 with its payments, and a recalculation that reads
    // the payments must set paid, open and settled.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++id;
        const QString nr = QStringLiteral("RE-%1").arg(id);
        addItem({.id = id, .nr = nr, .brutto = 119.0});
        for (double p : c.payments)
            addPayment(id * 10 + int(c.payments.indexOf(p)), nr, p);
        RecalcOpItem(item(id), true);
        EXPECT_DOUBLE_EQ(stored(id, "O_ZahlSumme").toDouble(), c.paid);
        EXPECT_DOUBLE_EQ(stored(id, "O_OffenSumme").toDouble(), c.open);
        EXPECT_TRUE(stored(id, "O_Erledigt").toBool());
    }
    // Removing RE-1's payment and recalculating puts 119 back into the open sum, but the
    // recalculation does not clear the settled flag set before.
    DeleteRecordsFiltered(datatest::kDb, QStringLiteral("OPZahl.db"),
                          QStringLiteral("OZ_RgNo='RE-1'"));
    RecalcOpItem(item(1), true);
    EXPECT_DOUBLE_EQ(stored(1, "O_OffenSumme").toDouble(), 119.0);
    EXPECT_TRUE(stored(1, "O_Erledigt").toBool()) << "settled stays settled";
    addItem({.id = 9, .nr = QStringLiteral("RE-9"), .brutto = 119.0});
    // 118,98 leaves 0,02 open, which is enough to keep the item unsettled.
    addPayment(90, QStringLiteral("RE-9"), 118.98);
    RecalcOpItem(item(9), true);
    EXPECT_DOUBLE_EQ(stored(9, "O_OffenSumme").toDouble(), 0.02);
    EXPECT_FALSE(stored(9, "O_Erledigt").toBool());
}

TEST_F(OpenItems, BalancesPerObjectCustomerAndTotalAndTheCustomersOpenAmount) {
    RegionalGuard german;
    // Item A (object 500, customer 100) has 100 open, B (object 600, customer 100) has 50 open,
    // and C (object 600, customer 200) is 10,10 paid with 20; each balance is paid minus gross.
    addItem({.id = 1, .nr = QStringLiteral("A"), .brutto = 119.0, .paid = 19.0});
    addItem({.id = 2, .nr = QStringLiteral("B"), .brutto = 50.0, .objekt = 600});
    addItem({.id = 3,
             .nr = QStringLiteral("C"),
             .brutto = 10.1,
             .objekt = 600,
             .kunde = 200,
             .paid = 20.0});
    const TOpSalden s = RecalcOpItem(item(1), false);
    // Object 500 holds only A, giving -100; customer 100 holds A and B, giving -150; the total
    // adds C's +9,9 to give -140,1.
    EXPECT_DOUBLE_EQ(s.Objekt, -100.0);
    EXPECT_DOUBLE_EQ(s.Kunde, -150.0);
    EXPECT_DOUBLE_EQ(s.Gesamt, -140.1);
    // The customer's stored open amount is minus its balance.
    EXPECT_DOUBLE_EQ(customer(100, "K_Rechoffen").toDouble(), 150.0);
    EXPECT_DOUBLE_EQ(stored(1, "O_ZahlSumme").toDouble(), 19.0) << "no update: payments unread";
    // The total is formatted German-style and right-aligned to 17 characters.
    EXPECT_EQ(OpSaldoText(s.Gesamt), QStringLiteral("        -140,10 €"));
    EXPECT_EQ(OpSaldoText(s.Gesamt).size(), 17);
}

TEST_F(OpenItems, TheItemAndTheCustomerAreWrittenTogether) {
    addItem({.id = 1, .nr = QStringLiteral("A"), .brutto = 119.0});
    // Customer 100 starts with 119 open before the payment exists.
    RecalcCustomerOpen(100);
    addPayment(1, QStringLiteral("A"), 119.0);
    {
        // Another workstation holds the customers for a run of its own.
        LockedElsewhere customers(QStringLiteral("Kunden.DB"));
        // With the customers table locked, the recalculation throws, and the item is left
        // unwritten and not in edit, so its paid sum never runs ahead of the customer's amount.
        EXPECT_THROW(RecalcOpItem(item(1), true), DbError);
    }
    EXPECT_DOUBLE_EQ(stored(1, "O_ZahlSumme").toDouble(), 0.0);
    EXPECT_FALSE(stored(1, "O_Erledigt").toBool());
    EXPECT_FALSE(dm->TabOposten().isEditing());
}

// The open amount is the program's, not the user's: a customer open in edit
// at another workstation does not hold up a payment, and his post there
// writes what he changed without putting the former amount back.
TEST_F(OpenItems, ACustomerInEditElsewhereKeepsTheAmountAPaymentWrote) {
    addItem({.id = 1, .nr = QStringLiteral("A"), .brutto = 119.0});
    RecalcCustomerOpen(100);
    ASSERT_DOUBLE_EQ(customer(100, "K_Rechoffen").toDouble(), 119.0);
    addPayment(1, QStringLiteral("A"), 119.0);
    {
        datatest::HeldElsewhere held(QStringLiteral("Kunden.DB"), QStringLiteral("K_Nr"), 100);
        // A customer row in edit elsewhere does not block the recalculation, which stores 0 owed
        // after the payment of 119.
        RecalcOpItem(item(1), true);
        EXPECT_DOUBLE_EQ(customer(100, "K_Rechoffen").toDouble(), 0.0);
        held.row->field(QStringLiteral("K_Name1")).setValue(QStringLiteral("Neu"));
        // The other workstation's post writes only the name it changed, so the 0 written meanwhile
        // stays.
        held.row->post();
    }
    EXPECT_DOUBLE_EQ(customer(100, "K_Rechoffen").toDouble(), 0.0);
    EXPECT_EQ(customer(100, "K_Name1").toString(), QStringLiteral("Neu"));
    EXPECT_DOUBLE_EQ(stored(1, "O_ZahlSumme").toDouble(), 119.0);
}

TEST_F(OpenItems, RecalculatingGoesOverTheItemsTheFilterShows) {
    addItem({.id = 1, .nr = QStringLiteral("A"), .brutto = 119.0});
    addItem({.id = 2, .nr = QStringLiteral("B"), .brutto = 50.0, .kunde = 200});
    addPayment(1, QStringLiteral("A"), 19.0);
    addPayment(2, QStringLiteral("B"), 50.0);
    item(2);
    // Mode 4 with customer 200 shows only item B, so item A and its payment of 19 are left alone.
    SetOpostenFilter(*dm, 4, 0, 200, 2026, 3, 0, {});
    RecalcOpItems(*dm);
    EXPECT_DOUBLE_EQ(stored(1, "O_ZahlSumme").toDouble(), 0.0) << "outside the filter";
    EXPECT_TRUE(stored(2, "O_Erledigt").toBool());
    EXPECT_DOUBLE_EQ(customer(200, "K_Rechoffen").toDouble(), 0.0);
    // The cursor is back on item 2 after the run.
    EXPECT_EQ(FieldInt(dm->TabOposten(), QStringLiteral("R_ID")), 2);
    SetOpostenFilter(*dm, 0, 0, 0, 0, 0, 0, {});
    // Without the filter, item A is read too: 119 - 19 = 100 stays open, which customer 100 now
    // owes.
    RecalcOpItems(*dm);
    EXPECT_DOUBLE_EQ(stored(1, "O_OffenSumme").toDouble(), 100.0);
    EXPECT_DOUBLE_EQ(customer(100, "K_Rechoffen").toDouble(), 100.0);
}

TEST_F(OpenItems, SettlingMarksEveryEarlierItemPaidWithoutPayments) {
    addItem({.id = 1, .nr = QStringLiteral("A"), .brutto = 119.0, .datum = {2026, 3, 9}});
    addItem({.id = 2, .nr = QStringLiteral("B"), .brutto = 50.0, .datum = {}});
    addItem({.id = 3, .nr = QStringLiteral("C"), .brutto = 70.0, .datum = {2026, 3, 10}});
    addItem(
        {.id = 4, .nr = QStringLiteral("D"), .brutto = 30.0, .kunde = 200, .datum = {2026, 1, 1}});
    // Item C is located so that its date, 10.03.2026, is the limit the question names.
    item(3);
    presenter.answers = {false};
    // Answered no: nothing changes and false is returned.
    EXPECT_FALSE(SettleOpItemsBefore(*dm));
    EXPECT_FALSE(stored(1, "O_Erledigt").toBool());
    EXPECT_EQ(presenter.texts(Kind::Question),
              QStringList{QStringLiteral(
                  "Alle Rechnungen mit Rechnungsdatum vor \r10.03.2026 erledigt setzen?")});
    presenter.answers = {true};
    // Answered yes: A (dated 9.3.), B with no date, and D of another customer are settled as paid
    // in full, with their paid sum set to their gross. C, dated on the limit itself, is not
    // settled.
    EXPECT_TRUE(SettleOpItemsBefore(*dm));
    for (int id : {1, 2, 4}) {
        EXPECT_TRUE(stored(id, "O_Erledigt").toBool()) << id;
        EXPECT_DOUBLE_EQ(stored(id, "O_OffenSumme").toDouble(), 0.0) << id;
        EXPECT_DOUBLE_EQ(stored(id, "O_ZahlSumme").toDouble(), stored(id, "R_Brutto").toDouble());
    }
    EXPECT_FALSE(stored(3, "O_Erledigt").toBool());
    // Customer 100 still owes C's 70 and customer 200 owes nothing; settling writes no payment
    // rows.
    EXPECT_DOUBLE_EQ(customer(100, "K_Rechoffen").toDouble(), 70.0);
    EXPECT_DOUBLE_EQ(customer(200, "K_Rechoffen").toDouble(), 0.0);
    EXPECT_EQ(open(QStringLiteral("OPZahl.db"))->recordCount(), 0);
}

TEST_F(OpenItems, ANewPaymentProposesTheWholeOpenAmount) {
    addItem({.id = 1, .nr = QStringLiteral("A"), .brutto = 119.0, .paid = 19.0});
    // Item A at 119 with 19 paid proposes 100. Payment 7 on another number already exists, so a
    // key taken early would show.
    addPayment(7, QStringLiteral("X"), 1.0);
    auto payment = open(QStringLiteral("OPZahl.db"));
    payment->append();
    InitNewPayment(*payment, item(1));
    EXPECT_TRUE(payment->field(QStringLiteral("OZ_ID")).isNull()) << "taken when it is stored";
    EXPECT_EQ(payment->field(QStringLiteral("OZ_Datum")).asDate(), QDate::currentDate());
    EXPECT_DOUBLE_EQ(payment->field(QStringLiteral("OZ_Betrag")).asFloat(), 100.0);
    EXPECT_EQ(payment->field(QStringLiteral("OZ_Comment")).asStringOr({}), QString());
    payment->cancel();
}

// A payment takes its key as it is stored, within its write: one begun and
// given up takes none, and one whose write fails gives it back, so that a
// key taken meanwhile for another record is never stored twice.
TEST_F(OpenItems, APaymentTakesItsKeyWithItsWrite) {
    // The existing payment 7 puts the last key taken at 7.
    addItem({.id = 1, .nr = QStringLiteral("A"), .brutto = 119.0});
    addPayment(7, QStringLiteral("X"), 1.0);
    table::Table& items = item(1);
    const auto db = items.sharedDatabase();
    const QString file = QStringLiteral("OPZahl.db");
    table::Table payments(db, file);
    InstallPaymentRules(payments, items);
    payments.open();
    const qint64 mark = db->keyMark(file);
    // An append that is given up leaves the key mark where it was.
    payments.append();
    payments.cancel();
    EXPECT_EQ(db->keyMark(file), mark) << "a payment given up took a key";

    // The trigger makes every insert into OPZahl fail, so the next post throws inside its write.
    db->execSql(QStringLiteral("CREATE TRIGGER test_fail BEFORE INSERT ON OPZahl BEGIN SELECT "
                               "RAISE(ABORT, 'Testfehler'); END"));
    payments.append();
    payments.field(QStringLiteral("OZ_RgNo")).setValue(QStringLiteral("A"));
    EXPECT_THROW(payments.post(), DbError);
    // The failed write leaves no key on the record and gives its key back.
    EXPECT_TRUE(payments.field(QStringLiteral("OZ_ID")).isNull());
    db->execSql(QStringLiteral("DROP TRIGGER test_fail"));
    // Another payment takes key 8 meanwhile, so the retry must take 9 rather than reuse 8.
    EXPECT_EQ(db->takeKeys(file), 8); // another payment begun meanwhile
    payments.post();
    EXPECT_EQ(payments.field(QStringLiteral("OZ_ID")).asInteger(), 9);
    EXPECT_DOUBLE_EQ(stored(1, "O_ZahlSumme").toDouble(), 119.0);
    payments.close();
}

// Days past due are counted from the due date to today. A future date or today is not due, 1 to 13
// days is orange, 14 to 27 is pink, and 28 or more is red. An item without a due date is treated
// as red.
TEST(OpDisplay, OverdueClassesByDaysPastTheDueDate) {
    const QDate today(2026, 6, 30);
    const struct {
        QVariant due;
        TOpOverdue expected;
    } cases[] = {{QDate(2026, 7, 1), TOpOverdue::NotDue}, {today, TOpOverdue::NotDue},
                 {today.addDays(-1), TOpOverdue::Orange}, {today.addDays(-13), TOpOverdue::Orange},
                 {today.addDays(-14), TOpOverdue::Pink},  {today.addDays(-27), TOpOverdue::Pink},
                 {today.addDays(-28), TOpOverdue::Red},   {QVariant(), TOpOverdue::Red}};
    for (const auto& c : cases)
        EXPECT_EQ(OpOverdueClass(c.due, today), c.expected) << c.due.toString().toStdString();
    EXPECT_EQ(OpOverdueColor(TOpOverdue::Pink), QColor(255, 119, 170));
    // Items not due get an invalid colour, so no colour is applied.
    EXPECT_FALSE(OpOverdueColor(TOpOverdue::NotDue).isValid());
}

TEST(OpDisplay, FilterCaptionsAndTheProposedArchiveLimit) {
    // Mode 3 puts the second argument into the caption, mode 4 the third, and mode 5 the month and
    // year. A mode outside 0 to 5 shows the search text.
    EXPECT_EQ(OpFilterCaption(0, 5, 6, 3, 2026, {}), QStringLiteral("[Alle]"));
    EXPECT_EQ(OpFilterCaption(1, 5, 6, 3, 2026, {}), QStringLiteral("[Offene]"));
    EXPECT_EQ(OpFilterCaption(2, 5, 6, 3, 2026, {}), QStringLiteral("[Erledigte]"));
    EXPECT_EQ(OpFilterCaption(3, 500, 6, 3, 2026, {}), QStringLiteral("[Objekt 500]"));
    EXPECT_EQ(OpFilterCaption(4, 5, 100, 3, 2026, {}), QStringLiteral("[Kunde 100]"));
    EXPECT_EQ(OpFilterCaption(5, 5, 6, 3, 2026, {}), QStringLiteral("[Monat 3/2026]"));
    EXPECT_EQ(OpFilterCaption(99, 5, 6, 3, 2026, QStringLiteral("MEIER")),
              QStringLiteral("[Suche: MEIER]"));
    // The proposal is the last day of the second month before today: 15.12.2026 gives 31.10.2026,
    // and 1.1.2027 gives 30.11.2026. In these cases the later of the proposal and the second
    // argument is returned, so 3.2.2026 wins over 31.1.2026, and an invalid second argument leaves
    // the proposal.
    EXPECT_EQ(ProposedArchiveLimit({2026, 12, 15}, {2020, 1, 1}), QDate(2026, 10, 31));
    EXPECT_EQ(ProposedArchiveLimit({2027, 1, 1}, {}), QDate(2026, 11, 30));
    EXPECT_EQ(ProposedArchiveLimit({2026, 3, 31}, {2026, 2, 3}), QDate(2026, 2, 3));
}

TEST_F(OpenItems, ThePaymentListSumsEachNumbersPaymentsInThePeriod) {
    RegionalGuard german;
    // The object's name is set and every table refreshed so the list shows it, cut to its column's
    // width.
    auto objekt = open(QStringLiteral("Objekte.DB"));
    ASSERT_TRUE(objekt->locate({QStringLiteral("O_Nr")}, {500}));
    objekt->edit();
    objekt->field(QStringLiteral("O_Match")).setValue(QStringLiteral("Wohnanlage Am Lindenpark"));
    objekt->post();
    refreshAll();
    addItem({.id = 1, .nr = QStringLiteral("RE-00001"), .brutto = 1190.0, .settled = true});
    addItem({.id = 2,
             .nr = QStringLiteral("RE-00002"),
             .brutto = 59.5,
             .kunde = 200,
             .datum = {2026, 2, 27}});
    addPayment(1, QStringLiteral("RE-00001"), 1000.0, {2026, 3, 12});
    // RE-00001's March payments, 1000 + 190,004, give 1.190,00, and its last payment date is
    // 25.03.2026; the 5 paid on 1 April falls outside the period.
    addPayment(2, QStringLiteral("RE-00001"), 190.004, {2026, 3, 25});
    addPayment(3, QStringLiteral("RE-00001"), 5.0, {2026, 4, 1}); // after the period
    addPayment(4, QStringLiteral("RE-00002"), 20.0, {});          // no date: inside
    // A payment on a number without a shown item gets a line with only its amount.
    addPayment(5, QStringLiteral("RE-00009"), 7.5, {2026, 3, 1}); // no such item shown
    item(2);
    SetOpostenFilter(*dm, 0, 0, 0, 0, 0, 0, {});
    const QStringList lines =
        PaymentListLines(dm->TabOposten(), QDate(2026, 3, 1), QDate(2026, 3, 31));
    // Every line starts with ten spaces, and 10 plus the 105-character rule gives the 115 checked
    // below.
    const QString pad(10, QLatin1Char(' '));
    // Sums traced: gross 1190 + 59,50 = 1.249,50, net 1000 + 50 = 1.050,00, payments 1190 + 20 +
    // 7,50 = 1.217,50. E marks the settled item and O the open one.
    const QStringList golden{"Zahlungseingänge vom 01.03.2026 bis 31.03.2026",
                             "",
                             "Rechnungs-Nr   ObjNr Objektbezeichnung      Rg-Datum  Zahldatum      "
                             " Brutto        Netto      Zahlung St",
                             QString(105, u'-'),
                             "RE-00001         500 Wohnanlage Am Linden 10.03.2026 25.03.2026   "
                             "1.190,00 €   1.000,00 €   1.190,00 €  E",
                             "RE-00002         500 Wohnanlage Am Linden 27.02.2026                 "
                             "59,50 €      50,00 €      20,00 €  O",
                             "RE-00009                                                             "
                             "                           7,50 €   ",
                             QString(105, u'-'),
                             "Summen                                                            "
                             "1.249,50 €   1.050,00 €   1.217,50 €",
                             QString(105, u'-')};
    ASSERT_EQ(lines.size(), golden.size());
    for (int i = 0; i < golden.size(); ++i)
        EXPECT_EQ(lines[i].toStdString(), QString(pad + golden[i]).toStdString()) << i;
    EXPECT_EQ(lines[4].size(), 115);
}

// What each customer owes: a settled item nothing of a waived rest (it stays
// visible in its own open amount) but an overpayment as the customer's
// credit, booked documents not yet handed over their gross, and a document
// gone to the archive nothing at all.
TEST_F(OpenItems, WhatSettledAndArchivedItemsCountInBalancesAndTheCustomersOpenAmount) {
    // Each case is a new customer whose object number equals its customer number, so its object
    // and customer balances are equal.
    struct Row {
        double brutto;
        double paid = 0;
        bool settled = false;
    };
    struct Doc {
        const char* file;
        double brutto;
        int buchung;
    };
    const struct {
        const char* name;
        QList<Row> items;
        QList<Doc> docs;
        double owed;  // K_Rechoffen
        double saldo; // "Kunde Saldo"
    } cases[] = {
        {"waived rest", {{1356.60, 1329.47, true}}, {}, 0.0, 0.0},
        {"waived rest beside an open item",
         {{1356.60, 1329.47, true}, {2516.57}},
         {},
         2516.57,
         -2516.57},
        {"partial payment", {{119.0, 19.0}}, {}, 100.0, -100.0},
        {"overpaid and settled", {{119.0, 120.0, true}}, {}, -1.0, 1.0},
        {"booked invoice not yet handed over", {}, {{"Rechkopf.DB", 238.0, 1}}, 238.0, 0.0},
        {"invoice not yet booked", {}, {{"Rechkopf.DB", 238.0, 0}}, 0.0, 0.0},
        {"booked credit note", {{100.0}}, {{"Gskopf.DB", 50.0, 1}}, 50.0, -100.0},
        {"invoice moved to the archive", {}, {}, 0.0, 0.0},
    };
    // The waived rest is 1356,60 - 1329,47 = 27,13. A booked invoice not yet handed over is owed
    // but has no balance yet. A booked credit note of 50 lowers the 100 owed to 50, while the
    // balance stays at -100.
    int id = 0;
    int kunde = 1000;
    double total = 0;
    for (const auto& c : cases) {
        ++kunde;
        addCustomer(kunde, kunde);
        // Earlier versions left the rest of an archived or waived invoice here.
        auto k = open(QStringLiteral("Kunden.DB"));
        ASSERT_TRUE(k->locate({QStringLiteral("K_Nr")}, {kunde}));
        k->edit();
        // Every customer starts with a stale 27,13 that the recompute must correct.
        k->field(QStringLiteral("K_Rechoffen")).setValue(27.13);
        k->post();
        for (const Row& r : c.items) {
            ++id;
            addItem({.id = id,
                     .nr = QStringLiteral("RE-%1").arg(id),
                     .brutto = r.brutto,
                     .objekt = kunde,
                     .kunde = kunde,
                     .paid = r.paid,
                     .settled = r.settled});
        }
        // Documents are written directly into their own tables with R_Buchung, outside the open
        // items.
        for (const Doc& d : c.docs)
            addRow(QString::fromLatin1(d.file),
                   {{QStringLiteral("R_ID"), ++id},
                    {QStringLiteral("R_Nr"), QStringLiteral("D-%1").arg(id)},
                    {QStringLiteral("R_KundenNr"), kunde},
                    {QStringLiteral("R_Brutto"), d.brutto},
                    {QStringLiteral("R_Buchung"), d.buchung}});
        // The total is rounded to the cent at each step, since Gesamt is checked against the sum
        // over all customers.
        total = RoundCents(total + c.saldo);
    }
    // Opening the client repairs every customer once; again it finds nothing.
    EXPECT_EQ(RecomputeCustomerOpenAmounts(table::aliases::database(datatest::kDb)), 8);
    EXPECT_EQ(RecomputeCustomerOpenAmounts(table::aliases::database(datatest::kDb)), 0);
    EXPECT_TRUE(logText().contains(QStringLiteral("offene Rechnungen neu berechnet")));
    kunde = 1000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++kunde;
        EXPECT_DOUBLE_EQ(customer(kunde, "K_Rechoffen").toDouble(), c.owed);
        EXPECT_DOUBLE_EQ(CustomerOpenAmount(kunde), c.owed);
        const TOpSalden s = CalcOpSalden(kunde, kunde);
        EXPECT_DOUBLE_EQ(s.Kunde, c.saldo);
        EXPECT_DOUBLE_EQ(s.Objekt, c.saldo);
        EXPECT_DOUBLE_EQ(s.Gesamt, total);
    }
    // The waived item keeps its rest in its own open amount.
    EXPECT_NEAR(stored(1, "O_OffenSumme").toDouble(), 27.13, 0.001);
    // A payment recalculates the same way.
    addPayment(1, QStringLiteral("RE-1"), 1329.47);
    // Reading the payment of 1329,47 gives the same sums, so customer 1001 still owes nothing.
    RecalcOpItem(item(1), true);
    EXPECT_DOUBLE_EQ(customer(1001, "K_Rechoffen").toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(stored(1, "O_OffenSumme").toDouble(), 27.13);
}

TEST_F(OpenItems, TickingOrClearingSettledChangesWhatTheCustomerOwes) {
    // Customer 100 owes A's 27,13 plus B's 50, which is 77,13. Ticking settled on A waives the
    // 27,13 and leaves 50, clearing it brings the 77,13 back, and the customer balance follows as
    // its negative.
    addItem({.id = 1, .nr = QStringLiteral("A"), .brutto = 1356.60, .paid = 1329.47});
    addItem({.id = 2, .nr = QStringLiteral("B"), .brutto = 50.0});
    RecalcOpItem(item(1), false);
    EXPECT_DOUBLE_EQ(customer(100, "K_Rechoffen").toDouble(), 77.13);
    const struct {
        bool settled;
        double owed;
    } steps[] = {{true, 50.0}, {false, 77.13}};
    for (const auto& step : steps) {
        table::Table& t = item(1);
        t.edit();
        t.field(QStringLiteral("O_Erledigt")).setValue(step.settled);
        // Posting the flag alone updates the customer's stored amount.
        t.post();
        EXPECT_DOUBLE_EQ(customer(100, "K_Rechoffen").toDouble(), step.owed) << step.settled;
        EXPECT_DOUBLE_EQ(CalcOpSalden(500, 100).Kunde, -step.owed);
    }
}

TEST_F(OpenItems, APaymentWithoutAnAmountIsNeverStored) {
    table::Table& payments = paymentsOfItemA();
    // A missing amount, 0, and 0,004 (which rounds to 0,00) are each refused with the same
    // message, and the record stays in edit with what was typed.
    for (const QVariant& amount : {QVariant(), QVariant(0.0), QVariant(0.004)}) {
        SCOPED_TRACE(amount.toString().toStdString());
        payments.append();
        payments.field(QStringLiteral("OZ_RgNo")).setValue(QStringLiteral("A"));
        payments.field(QStringLiteral("OZ_Betrag")).setValue(amount);
        try {
            payments.post();
            ADD_FAILURE() << "stored";
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(), PaymentWithoutAmountText());
        }
        EXPECT_TRUE(payments.isEditing()) << "what was typed stays";
        payments.cancel();
    }
    EXPECT_EQ(open(QStringLiteral("OPZahl.db"))->recordCount(), 0);
    payments.append();
    payments.field(QStringLiteral("OZ_RgNo")).setValue(QStringLiteral("A"));
    // With no amount typed, the append's proposal of 119 is stored, so the proposal counts as an
    // amount.
    payments.post();
    EXPECT_DOUBLE_EQ(stored(1, "O_ZahlSumme").toDouble(), 119.0) << "the proposed amount is one";
    payments.close();
}

// An item another workstation holds in edit refuses a payment before the
// payment is written: it stays as typed, and is stored once the item is free.
TEST_F(OpenItems, APaymentOnAnItemHeldElsewhereStaysAsTyped) {
    table::Table& payments = paymentsOfItemA();
    doctest::LockedElsewhere held(QStringLiteral("OpKopf.DB"));
    // The table lock is dropped and the item row is put in edit instead, as a user elsewhere
    // would.
    held.t->unlockTable();
    held.t->edit(); // the item, in edit at another workstation
    payments.append();
    payments.field(QStringLiteral("OZ_RgNo")).setValue(QStringLiteral("A"));
    payments.field(QStringLiteral("OZ_Betrag")).setValue(50.0);
    try {
        payments.post();
        ADD_FAILURE() << "stored";
    } catch (const std::exception&) {
    }
    // The post is refused before anything is written: the payment stays in edit with its 50, and
    // OPZahl.db stays empty.
    EXPECT_TRUE(payments.isEditing());
    EXPECT_DOUBLE_EQ(payments.field(QStringLiteral("OZ_Betrag")).asFloat(), 50.0);
    EXPECT_EQ(open(QStringLiteral("OPZahl.db"))->recordCount(), 0);
    held.t->cancel();
    // Once the other edit is cancelled, the same record posts and books 50.
    payments.post();
    EXPECT_DOUBLE_EQ(stored(1, "O_ZahlSumme").toDouble(), 50.0);
    payments.close();
}

// The balances, the customer's open amount and dunning follow what an item
// is owed after each thing the window does to it: a waived rest counts
// nowhere, an overpayment is the customer's credit, a payment deleted or
// lowered that leaves money open opens a settled item again (told after
// its transaction), and an item gone to the archive counts nowhere.
TEST_F(OpenItems, EachItemCountsWhatIsOwedOnItAfterPaymentsSettlingAndTheArchive) {
    // Each case is its own customer 1000 + id with one item of 119 on the matching object, so
    // earlier cases change only the running total, never this customer's balances.
    RegionalGuard german;
    enum Act { Pay, Settle, Delete, Lower, Archive };
    struct Step {
        Act act;
        double amount = 0; // Pay: the amount; Lower: the new amount
        int payment = 0;   // Delete, Lower: the payment, counted from 1
    };
    const struct {
        const char* name;
        QList<Step> steps;
        bool settled;
        double open;      // O_OffenSumme
        double owed;      // K_Rechoffen
        const char* told; // the payment's change told afterwards; nullptr: nothing told
        bool dunned;      // "Mahnen" goes on to its question
    } cases[] = {
        {"part payment", {{Pay, 19.0}}, false, 100.0, 100.0, nullptr, true},
        {"waived rest", {{Pay, 100.0}, {Settle}}, true, 19.0, 0.0, nullptr, false},
        {"overpayment", {{Pay, 120.0}}, true, -1.0, -1.0, nullptr, false},
        {"payment deleted from a paid item",
         {{Pay, 119.0}, {Delete, 0, 1}},
         false,
         119.0,
         119.0,
         "gelöscht",
         true},
        {"payment deleted from a waived item",
         {{Pay, 100.0}, {Settle}, {Delete, 0, 1}},
         false,
         119.0,
         119.0,
         "gelöscht",
         true},
        {"payment lowered on a paid item",
         {{Pay, 119.0}, {Lower, 100.0, 1}},
         false,
         19.0,
         19.0,
         "verringert",
         true},
        {"overpayment's surplus deleted",
         {{Pay, 100.0}, {Pay, 20.0}, {Delete, 0, 2}},
         false,
         19.0,
         19.0,
         "gelöscht",
         true},
        {"a deleted payment that leaves nothing open",
         {{Pay, 119.0}, {Pay, 5.0}, {Delete, 0, 2}},
         true,
         0.0,
         0.0,
         nullptr,
         false},
        {"a payment raised on a waived item",
         {{Pay, 100.0}, {Settle}, {Lower, 110.0, 1}},
         true,
         9.0,
         0.0,
         nullptr,
         false},
        {"overpaid item archived", {{Pay, 120.0}, {Archive}}, true, -1.0, 0.0, nullptr, false},
        {"waived item archived",
         {{Pay, 100.0}, {Settle}, {Archive}},
         true,
         19.0,
         0.0,
         nullptr,
         false},
    };
    // One payments table, with rules tied to the item table, serves every case.
    table::Table payments(dm->TabOposten().sharedDatabase(), QStringLiteral("OPZahl.db"));
    InstallPaymentRules(payments, dm->TabOposten());
    payments.open();
    int id = 0;
    int paymentId = 0;
    double total = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++id;
        const int kunde = 1000 + id;
        const QString nr = QStringLiteral("RE-%1").arg(id);
        addCustomer(kunde, kunde);
        addItem({.id = id, .nr = nr, .brutto = 119.0, .objekt = kunde, .kunde = kunde});
        QList<int> paid;
        bool archived = false;
        for (const Step& step : c.steps) {
            // Messages are cleared before each step, so only what the last step told is compared
            // afterwards.
            presenter.boxes.clear();
            table::Table& it = item(id);
            switch (step.act) {
            case Pay:
                payments.append();
                // Payment ids are set explicitly and kept in paid, so a step's payment number,
                // counted from 1, finds its payment.
                payments.field(QStringLiteral("OZ_ID")).setValue(++paymentId);
                payments.field(QStringLiteral("OZ_RgNo")).setValue(nr);
                payments.field(QStringLiteral("OZ_Betrag")).setValue(step.amount);
                payments.post();
                paid << paymentId;
                break;
            case Settle:
                it.edit();
                it.field(QStringLiteral("O_Erledigt")).setValue(true);
                it.post();
                break;
            case Delete:
            case Lower:
                ASSERT_TRUE(payments.locate({QStringLiteral("OZ_ID")}, {paid[step.payment - 1]}));
                if (step.act == Delete) {
                    payments.deleteRecord();
                } else {
                    payments.edit();
                    payments.field(QStringLiteral("OZ_Betrag")).setValue(step.amount);
                    payments.post();
                }
                break;
            case Archive: {
                it.edit();
                it.field(QStringLiteral("R_Selected")).setValue(true);
                it.post();
                ArchiveConnection connection;
                // Moving the selected item to the archive must take exactly that one document.
                ASSERT_EQ(
                    MoveSelectedDocuments(connection, ArchiveTablesOf(ArchiveFamily::OpenItems))
                        .movedIds.size(),
                    1);
                archived = true;
                break;
            }
            }
        }
        const QStringList infos = presenter.texts(MessagePresenter::Kind::Info);
        // Traced: 119 paid and then lowered to 100 leaves 19 open and reopens the item, told as
        // "verringert". 100 waived and then raised to 110 leaves 9 open, still settled, with
        // nothing told. 119 + 5 with the 5 deleted leaves 0 open, so the item stays settled.
        if (!c.told)
            EXPECT_TRUE(infos.isEmpty()) << infos.value(0).toStdString();
        else
            EXPECT_EQ(infos,
                      QStringList{u"Die Zahlung wurde %1. Damit sind von der Rechnung %2 wieder "
                                  u"%3 offen: Sie ist nicht mehr erledigt und zählt wieder in den "
                                  u"Salden.\rSoll der Rest erlassen sein, setzen Sie wieder "
                                  u"\"Erledigt / Restbetrag erlassen\"."_s.arg(
                                      QString::fromUtf8(c.told), nr, FormatMoney(0, c.open))});
        EXPECT_DOUBLE_EQ(customer(kunde, "K_Rechoffen").toDouble(), c.owed);
        EXPECT_DOUBLE_EQ(CustomerOpenAmount(kunde), c.owed);
        const TOpSalden s = CalcOpSalden(kunde, kunde);
        EXPECT_DOUBLE_EQ(s.Kunde, -c.owed);
        EXPECT_DOUBLE_EQ(s.Objekt, -c.owed);
        // The total falls by what this customer owes, since the balance is its negative; archived
        // items owe 0 and add nothing.
        total = RoundCents(total - c.owed);
        EXPECT_DOUBLE_EQ(s.Gesamt, total);
        // An archived item is gone from OpKopf.DB, so only its absence is checked.
        if (archived) {
            EXPECT_FALSE(exists(QStringLiteral("OpKopf.DB"), QStringLiteral("R_ID"), id))
                << "moved";
            continue;
        }
        EXPECT_EQ(stored(id, "O_Erledigt").toBool(), c.settled);
        EXPECT_DOUBLE_EQ(stored(id, "O_OffenSumme").toDouble(), c.open);
        presenter.boxes.clear();
        presenter.answers = {true};
        // With the question answered yes, dunning goes on only for an item that is still open and
        // unsettled; otherwise an error is shown instead.
        EXPECT_EQ(MayWriteDunning(item(id), QDate(2026, 12, 12)), c.dunned);
        EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Error).isEmpty(), c.dunned);
        presenter.answers.clear();
    }
    payments.close();
}

} // namespace
