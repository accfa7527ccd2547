/*
 * Tests BuildInvoiceExportTable, which copies a date range's unexported journal rows into a new
 * work table of the LumoDB database, and MarkExportedInvoices, which turns the marks left by a
 * build into exported flags once the user agrees. Each test fills raliste.db through the fixture's
 * booking helper, builds, and reads the work table back through rows(). It then checks the copied
 * fields, their signs, the R_Selected marks in the journal, any Tmppr table left behind and the
 * open transaction depth. The marking test builds first so that there are marks to turn.
 */
#include "accountingfixture.h"
#include "datasafety/accounting/invoiceexporttable.h"
#include "datasafety/accounting/journalselection.h"

#include <cmath>

using namespace Qt::StringLiterals;
using accountingtest::AccountingFixture;

namespace {

// Both ends of the default range count, so a booking on 29 February or 1 April falls outside it.
const QDate kMarch1(2024, 3, 1), kMarch31(2024, 3, 31);

class InvoiceExportTableTest : public AccountingFixture {
protected:
    // The defaults give every test the whole of March 2024 unless it passes its own range.
    InvoiceExportTable build(const QDate& from = kMarch1, const QDate& to = kMarch31) {
        return BuildInvoiceExportTable(u"LumoDB"_s, from, to);
    }
    // The work table's rows as field name -> value, in X_ID order.
    QList<QVariantMap> rows(const InvoiceExportTable& work) {
        // The work table is opened by the name the build gave it. Reading fields by index keeps
        // every column, including those a test never names.
        table::Table t(table::aliases::database(u"LumoDB"_s), work.table->name());
        t.open();
        QList<QVariantMap> result;
        for (t.first(); !t.eof() && !t.isEmpty(); t.next()) {
            QVariantMap row;
            for (int i = 0; i < t.fieldCount(); ++i)
                row.insert(t.field(i).name(), t.field(i).value());
            result << row;
        }
        return result;
    }
};

TEST_F(InvoiceExportTableTest, TheFieldsStandInTheirOrderWithAUniqueKey) {
    booking(1, 0, u"RE-1"_s, QDate(2024, 3, 5));
    const InvoiceExportTable work = build();
    // Asserting the count first stops the test before work.table is dereferenced when the build
    // made no table.
    ASSERT_EQ(work.count, 1);
    const table::TableDef def = table::aliases::database(u"LumoDB"_s)->tableDef(work.table->name());
    QStringList names;
    for (const table::FieldDef& f : def.fields)
        names << f.name;
    EXPECT_EQ(names, (QStringList{u"X_ID"_s,
                                  u"X_Bkz"_s,
                                  u"X_Nr"_s,
                                  u"X_NrNum"_s,
                                  u"X_KundenNr"_s,
                                  u"X_RgDatum"_s,
                                  u"X_Netto"_s,
                                  u"X_Netto1"_s,
                                  u"X_Netto2"_s,
                                  u"X_Brutto"_s,
                                  u"X_Brutto1"_s,
                                  u"X_Brutto2"_s,
                                  u"X_Mwst"_s,
                                  u"X_Mwst1"_s,
                                  u"X_Mwst2"_s,
                                  u"X_KontoNr"_s,
                                  u"X_Kostenstelle1"_s,
                                  u"X_Kostenstelle2"_s,
                                  u"X_Split"_s,
                                  u"X_StKz"_s,
                                  u"X_Skontotage1"_s,
                                  u"X_SkontoProz1"_s,
                                  u"X_SkontoProzInt1"_s,
                                  u"X_Skontotage2"_s,
                                  u"X_SkontoProz2"_s,
                                  u"X_SkontoProzInt2"_s,
                                  u"X_NettoTage"_s,
                                  u"X_Faelligdatum"_s,
                                  u"Y_Netto"_s,
                                  u"Y_Netto1"_s,
                                  u"Y_Netto2"_s,
                                  u"Y_Brutto"_s,
                                  u"Y_Brutto1"_s,
                                  u"Y_Brutto2"_s,
                                  u"Y_Mwst"_s,
                                  u"Y_Mwst1"_s,
                                  u"Y_Mwst2"_s}));
    // Index 2 is X_Nr, so this pins the number field's width at 20 characters.
    EXPECT_EQ(def.fields.at(2).size, 20);
    // X_ID is the primary key: a second row of the same number is refused.
    table::Table t(table::aliases::database(u"LumoDB"_s), work.table->name());
    t.open();
    // appendRecord({1}) fills only the first field, X_ID, with 1, the id RE-1 already holds, so
    // the key must refuse it.
    EXPECT_THROW(t.appendRecord({1}), table::TableError);
}

// Each X_ field must carry its journal value unchanged. X_NrNum (10, 20) and X_KundenNr (101, 102)
// come from booking's id * 10 and 100 + id.
TEST_F(InvoiceExportTableTest, EveryFieldComesFromItsJournalField) {
    const QList<accountingtest::Field> amounts = {
        {u"R_Netto"_s, 150.0},         {u"R_Netto1"_s, 100.0},
        {u"R_Netto2"_s, 50.0},         {u"R_Brutto"_s, 172.5},
        {u"R_Brutto1"_s, 119.0},       {u"R_Brutto2"_s, 53.5},
        {u"R_Mwst"_s, 22.5},           {u"R_Mwst1"_s, 19.0},
        {u"R_Mwst2"_s, 3.5},           {u"R_FKontoNr"_s, 10100},
        {u"R_KKostenstelle1"_s, 11},   {u"R_KKostenstelle2"_s, 12},
        {u"R_ZahlbedTage"_s, 8},       {u"R_ZahlbedSkonto"_s, 2.5},
        {u"R_ZahlbedTage2"_s, 14},     {u"R_ZahlbedSkonto2"_s, 1.0},
        {u"R_ZahlbedNettoTage"_s, 30}, {u"R_FaelligDatum"_s, QDate(2024, 4, 4)}};
    // An invoice (kind 0) and a credit note (kind 2) get identical amounts, so any difference
    // between their rows can come only from the kind.
    booking(1, 0, u"RE-1"_s, QDate(2024, 3, 5), amounts);
    booking(2, 2, u"GS-1"_s, QDate(2024, 3, 6), amounts);
    const InvoiceExportTable work = build();
    ASSERT_EQ(work.count, 2);
    const QList<QVariantMap> r = rows(work);
    ASSERT_EQ(r.size(), 2);
    // Each entry pairs one field with its expected value in the invoice row and in the credit note
    // row. X_Split is 1 because both Brutto1 and Brutto2 are non-zero, and X_SkontoProzInt1 is 2.5
    // * 100 = 250.
    const struct {
        const char* field;
        QVariant invoice, creditNote;
    } expected[] = {
        {"X_ID", 1, 2},
        {"X_Bkz", 0, 2},
        {"X_Nr", u"RE-1"_s, u"GS-1"_s},
        {"X_NrNum", 10, 20},
        {"X_KundenNr", 101, 102},
        {"X_RgDatum", QDate(2024, 3, 5), QDate(2024, 3, 6)},
        {"X_Netto", 150.0, 150.0},
        {"X_Netto1", 100.0, 100.0},
        {"X_Netto2", 50.0, 50.0},
        {"X_Brutto", 172.5, 172.5},
        {"X_Brutto1", 119.0, 119.0},
        {"X_Brutto2", 53.5, 53.5},
        {"X_Mwst", 22.5, 22.5},
        {"X_Mwst1", 19.0, 19.0},
        {"X_Mwst2", 3.5, 3.5},
        {"X_KontoNr", 10100, 10100},
        {"X_Kostenstelle1", 11, 11},
        {"X_Kostenstelle2", 12, 12},
        {"X_Split", 1, 1},
        {"X_StKz", 0, 0},
        {"X_Skontotage1", 8, 8},
        {"X_SkontoProz1", 2.5, 2.5},
        {"X_SkontoProzInt1", 250, 250},
        {"X_Skontotage2", 14, 14},
        {"X_SkontoProz2", 1.0, 1.0},
        {"X_SkontoProzInt2", 100, 100},
        {"X_NettoTage", 30, 30},
        {"X_Faelligdatum", QDate(2024, 4, 4), QDate(2024, 4, 4)},
        // A credit note keeps its own amounts in X_ and is negative in Y_.
        {"Y_Netto", 150.0, -150.0},
        {"Y_Netto1", 100.0, -100.0},
        {"Y_Netto2", 50.0, -50.0},
        {"Y_Brutto", 172.5, -172.5},
        {"Y_Brutto1", 119.0, -119.0},
        {"Y_Brutto2", 53.5, -53.5},
        {"Y_Mwst", 22.5, -22.5},
        {"Y_Mwst1", 19.0, -19.0},
        {"Y_Mwst2", 3.5, -3.5},
    };
    // The field name is streamed into each expectation, so a failure names the column that
    // differs.
    for (const auto& e : expected) {
        const QString name = QString::fromLatin1(e.field);
        EXPECT_EQ(r[0].value(name), e.invoice) << e.field;
        EXPECT_EQ(r[1].value(name), e.creditNote) << e.field;
    }
}

// Kinds 0 to 3 make one row each, and only kind 0 keeps a positive Y_Brutto. R_Netto2 is set to
// 0.0, and R_Brutto2 is left unset, so that both zero cases can be checked.
TEST_F(InvoiceExportTableTest, EveryKindButTheOutgoingInvoiceIsNegativeAndZeroStaysPlain) {
    for (int kind = 0; kind <= 3; ++kind)
        booking(kind + 1, kind, u"B-%1"_s.arg(kind), QDate(2024, 3, 5), {{u"R_Netto2"_s, 0.0}});
    const QList<QVariantMap> r = rows(build());
    ASSERT_EQ(r.size(), 4);
    // Indexed by kind: 119 for kind 0 and -119 for kinds 1, 2 and 3, while X_Brutto stays 119 for
    // all of them.
    const double expected[] = {119.0, -119.0, -119.0, -119.0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(r[i].value(u"Y_Brutto"_s).toDouble(), expected[i]) << i;
        EXPECT_EQ(r[i].value(u"X_Brutto"_s).toDouble(), 119.0) << i;
        // No "-0,00" in a file: a zero is written as a plain zero.
        EXPECT_FALSE(std::signbit(r[i].value(u"Y_Netto2"_s).toDouble())) << i;
        // Negating 0.0 would give -0.0, whose sign bit is set. The check requires the build to
        // store a zero without that sign.
        EXPECT_FALSE(std::signbit(r[i].value(u"Y_Brutto2"_s).toDouble())) << i;
    }
}

// Split is 1 only when both Brutto1 and Brutto2 are non-zero. StKz is 1 only when Brutto1 is
// non-zero and Brutto2 is zero. The last case shows that a negative Brutto1 still counts as in
// use.
TEST_F(InvoiceExportTableTest, SplitAndTaxMarkFollowTheVatCodesInUse) {
    const struct {
        QVariant brutto1, brutto2;
        int split, stkz;
    } cases[] = {
        {119.0, 53.5, 1, 0},                                  // both VAT codes
        {0.0, 53.5, 0, 0},                                    // only the reduced rate
        {119.0, 0.0, 0, 1},                                   // only the full rate
        {0.0, 0.0, 0, 0},     {QVariant(), QVariant(), 0, 0}, // a missing value reads as 0
        {-119.0, 53.5, 1, 0},
    };
    // Ids run 1 upward in case order, so row i of the work table matches cases[i].
    int id = 0;
    for (const auto& c : cases) {
        ++id;
        booking(id, 0, u"RE-%1"_s.arg(id), QDate(2024, 3, 5),
                {{u"R_Brutto1"_s, c.brutto1}, {u"R_Brutto2"_s, c.brutto2}});
    }
    const QList<QVariantMap> r = rows(build());
    ASSERT_EQ(r.size(), int(std::size(cases)));
    for (int i = 0; i < r.size(); ++i) {
        EXPECT_EQ(r[i].value(u"X_Split"_s).toInt(), cases[i].split) << i;
        EXPECT_EQ(r[i].value(u"X_StKz"_s).toInt(), cases[i].stkz) << i;
    }
}

TEST_F(InvoiceExportTableTest, DiscountRatesBecomeHundredthsRoundedToTheNearest) {
    const struct {
        QVariant rate;
        int hundredths;
    } cases[] = {{2.5, 250}, {3.0, 300}, {0.125, 13}, {1.994, 199}, {QVariant(), 0}, {-2.5, -250}};
    int id = 0;
    for (const auto& c : cases) {
        ++id;
        booking(id, 0, u"RE-%1"_s.arg(id), QDate(2024, 3, 5),
                {{u"R_ZahlbedSkonto"_s, c.rate}, {u"R_ZahlbedSkonto2"_s, c.rate}});
    }
    const QList<QVariantMap> r = rows(build());
    ASSERT_EQ(r.size(), int(std::size(cases)));
    for (int i = 0; i < r.size(); ++i) {
        EXPECT_EQ(r[i].value(u"X_SkontoProzInt1"_s).toInt(), cases[i].hundredths) << i;
        EXPECT_EQ(r[i].value(u"X_SkontoProzInt2"_s).toInt(), cases[i].hundredths) << i;
    }
}

// A journal account above 0 stands; a row without one takes its partner's
// (his number when he has none). Where that finds none - the partner is gone
// (a deleted customer's invoice carries customer 0), or his account is 0 or
// below - the row is listed for the question, named as DATEV names it.
TEST_F(InvoiceExportTableTest, ARowWhoseAccountCannotBeFoundIsListedForTheQuestion) {
    // Four customers are set up. Customer 101 has account 10001. Customer 102 has no account.
    // Customer 3 has the number 0. Customer 104 has the negative account -5.
    addRow(u"Kunden.DB"_s, {{u"K_ID"_s, 1}, {u"K_Nr"_s, 101}, {u"K_FibuKonto"_s, 10001.0}});
    addRow(u"Kunden.DB"_s, {{u"K_ID"_s, 2}, {u"K_Nr"_s, 102}});
    addRow(u"Kunden.DB"_s, {{u"K_ID"_s, 3}, {u"K_Nr"_s, 0}});
    addRow(u"Kunden.DB"_s, {{u"K_ID"_s, 4}, {u"K_Nr"_s, 104}, {u"K_FibuKonto"_s, -5.0}});
    // The cases run as follows. RE-OWN keeps its own 12000. RE-KUNDE and RE-NEG fall back to
    // 10001. GS-NR falls back to the customer number 102. AR0006 (customer 0), RE-WEG (no customer
    // 99) and GS-NEG (account -5) get 0 and are listed. The list names kind 0 with "AR" and kind 2
    // with "GS" plus the number, and kind 3 by its Buchtext.
    const struct {
        int satzart;
        QString nr;
        int kunde;
        QVariant journalAccount;
        QString buchtext;
        int account;
        QString listedAs; // empty: not listed
    } cases[] = {
        {0, u"RE-OWN"_s, 101, 12000, {}, 12000, {}},
        {0, u"RE-KUNDE"_s, 101, 0, {}, 10001, {}},
        {0, u"RE-NEG"_s, 101, -3, {}, 10001, {}},
        {2, u"GS-NR"_s, 102, QVariant(), {}, 102, {}},
        {0, u"AR0006"_s, 0, 0, {}, 0, u"AR AR0006"_s},
        {0, u"RE-WEG"_s, 99, 0, {}, 0, u"AR RE-WEG"_s},
        {2, u"GS-NEG"_s, 104, 0, {}, 0, u"GS GS-NEG"_s},
        {3, u"ER-7"_s, 77, 0, u"Eingang Kraus"_s, 0, u"Eingang Kraus"_s},
    };
    int id = 0;
    for (const auto& c : cases)
        booking(++id, c.satzart, c.nr, QDate(2024, 3, 5),
                {{u"R_KundenNr"_s, c.kunde},
                 {u"R_FKontoNr"_s, c.journalAccount},
                 {u"R_Buchtext"_s, c.buchtext}});
    const InvoiceExportTable work = build();
    const QList<QVariantMap> r = rows(work);
    ASSERT_EQ(r.size(), qsizetype(std::size(cases)));
    // The expected id is i + 1 because each booking's R_ID is its position plus one.
    QList<BookingWithoutAccount> expected;
    for (int i = 0; i < r.size(); ++i) {
        EXPECT_EQ(r[i].value(u"X_KontoNr"_s).toInt(), cases[i].account)
            << cases[i].nr.toStdString();
        if (!cases[i].listedAs.isEmpty())
            expected.append({i + 1, cases[i].satzart, cases[i].listedAs});
    }
    ASSERT_EQ(work.withoutAccount.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(work.withoutAccount[i].id, expected[i].id);
        EXPECT_EQ(work.withoutAccount[i].satzart, expected[i].satzart);
        EXPECT_EQ(work.withoutAccount[i].name, expected[i].name);
    }
}

// Of seven bookings only three qualify. RE-FIRST and RE-LAST sit on the range's ends. ER-OHNE has
// no print date. February, April, the already exported RE-DONE and the January RE-ALT stay out.
TEST_F(InvoiceExportTableTest, TheMonthsUnexportedBookingsAreTakenAndMarked) {
    booking(1, 0, u"RE-FEB"_s, QDate(2024, 2, 29));
    booking(2, 0, u"RE-FIRST"_s, kMarch1);
    booking(3, 0, u"RE-LAST"_s, kMarch31);
    booking(4, 0, u"RE-APR"_s, QDate(2024, 4, 1));
    booking(5, 0, u"RE-DONE"_s, QDate(2024, 3, 9), {{u"R_Exported"_s, true}});
    booking(6, 3, u"ER-OHNE"_s, QDate());
    // A mark left by an earlier journal list is cleared.
    booking(7, 0, u"RE-ALT"_s, QDate(2024, 1, 9), {{u"R_Selected"_s, true}});
    const InvoiceExportTable work = build();
    ASSERT_EQ(work.count, 3);
    const QList<QVariantMap> r = rows(work);
    QStringList numbers;
    for (const QVariantMap& row : r)
        numbers << row.value(u"X_Nr"_s).toString();
    EXPECT_EQ(numbers, (QStringList{u"RE-FIRST"_s, u"RE-LAST"_s, u"ER-OHNE"_s}));
    // The journal's marks must match the taken rows exactly, which shows that RE-ALT's old mark
    // was removed.
    EXPECT_EQ(journalWith(u"R_Selected"_s), numbers);
    // A booking without a print date gives the day zero.
    EXPECT_EQ(r[2].value(u"X_RgDatum"_s).toDate(), QDate(1899, 12, 30));
    EXPECT_EQ(r[2].value(u"X_Faelligdatum"_s).toDate(), QDate(1899, 12, 30));
    // A depth of 0 shows the build closed every transaction it opened.
    EXPECT_EQ(table::aliases::database(u"LumoDB"_s)->transactionDepth(), 0);
}

// Each month of 2025 is a range the booking's missing date cannot fall outside of. Only after
// ClearJournalSelection with true is it no longer taken.
TEST_F(InvoiceExportTableTest, ABookingWithoutPrintDateIsOfferedInEveryMonthUntilExported) {
    booking(1, 0, u"RE-OHNE"_s, QDate());
    for (int month = 1; month <= 12; ++month) {
        const QDate first(2025, month, 1);
        const InvoiceExportTable work = build(first, first.addMonths(1).addDays(-1));
        EXPECT_EQ(work.count, 1) << month;
    }
    ClearJournalSelection(table::aliases::database(u"LumoDB"_s), true, u"Datev-Export"_s);
    EXPECT_EQ(build().count, 0);
}

// Rows 1 and 2 are dated March, and rows 3 to 5 are dated May, outside every range built here.
TEST_F(InvoiceExportTableTest, OnlyMarksThatChangeAreWrittenAndNothingLeavesATable) {
    for (int id = 1; id <= 5; ++id)
        booking(id, 0, u"RE-%1"_s.arg(id), id <= 2 ? QDate(2024, 3, 5) : QDate(2024, 5, 5),
                {{u"R_Selected"_s, false}});
    const auto db = table::aliases::database(u"LumoDB"_s);
    quint64 before = db->tableWrites(u"RAListe"_s);
    EXPECT_EQ(build().count, 2);
    // The first build sets two marks, one journal write each.
    EXPECT_EQ(db->tableWrites(u"RAListe"_s) - before, 2u);
    before = db->tableWrites(u"RAListe"_s);
    EXPECT_EQ(build().count, 2);
    // The marks are already set, so a second build writes nothing to the journal.
    EXPECT_EQ(db->tableWrites(u"RAListe"_s), before);
    // Nothing in May: the two marks of March go, the rest stay as they are.
    before = db->tableWrites(u"RAListe"_s);
    // A June range finds nothing. It still clears the two March marks and returns no table rather
    // than an empty one.
    const InvoiceExportTable none = build(QDate(2024, 6, 1), QDate(2024, 6, 30));
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(none.table, nullptr);
    EXPECT_EQ(db->tableWrites(u"RAListe"_s) - before, 2u);
    EXPECT_TRUE(journalWith(u"R_Selected"_s).isEmpty());
    EXPECT_TRUE(tmpprTables().isEmpty());
}

// RE-2's rate of 1e300 is expected to make the build throw DbError part way through. After that,
// RE-ALT's old mark must still stand, so the clearing of marks is undone along with the rest.
TEST_F(InvoiceExportTableTest, AFailureOnTheWayLeavesNoMarkAndNoWorkTable) {
    booking(1, 0, u"RE-1"_s, QDate(2024, 3, 5));
    booking(2, 0, u"RE-2"_s, QDate(2024, 3, 6), {{u"R_ZahlbedSkonto"_s, 1e300}});
    booking(3, 0, u"RE-ALT"_s, QDate(2024, 1, 9), {{u"R_Selected"_s, true}});
    EXPECT_THROW(build(), DbError);
    EXPECT_EQ(journalWith(u"R_Selected"_s), QStringList{u"RE-ALT"_s});
    EXPECT_TRUE(tmpprTables().isEmpty());
    EXPECT_EQ(table::aliases::database(u"LumoDB"_s)->transactionDepth(), 0);
}

// The name factory hands back raliste.db, an existing table's name, so creating the work table
// fails. The result is a count of -1, no table, and no marks set.
TEST_F(InvoiceExportTableTest, AWorkTableThatCannotBeCreatedGivesMinusOne) {
    booking(1, 0, u"RE-1"_s, QDate(2024, 3, 5));
    const InvoiceExportTable work =
        BuildInvoiceExportTable(u"LumoDB"_s, kMarch1, kMarch31, [] { return u"raliste.db"_s; });
    EXPECT_EQ(work.count, -1);
    EXPECT_EQ(work.table, nullptr);
    EXPECT_TRUE(journalWith(u"R_Selected"_s).isEmpty());
}

// The first answer is no: the marks go, but nothing becomes exported. The second build marks RE-1
// and RE-2 again, and the answer yes flags just those two, leaving RE-APR unexported.
TEST_F(InvoiceExportTableTest, MarkingAsksFirstAndClearsTheMarksEitherWay) {
    booking(1, 0, u"RE-1"_s, QDate(2024, 3, 5));
    booking(2, 0, u"RE-2"_s, QDate(2024, 3, 6));
    booking(3, 0, u"RE-APR"_s, QDate(2024, 4, 6));
    build();
    presenter.answers = {false};
    MarkExportedInvoices(u"LumoDB"_s, u"Rechnungsexport an Lexware-Fibu"_s);
    EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Question),
              QStringList{u"Sollen die übergebenen Rechnungen als exportiert markiert werden?"_s});
    EXPECT_TRUE(journalWith(u"R_Selected"_s).isEmpty());
    EXPECT_TRUE(journalWith(u"R_Exported"_s).isEmpty());
    build();
    presenter.answers = {true};
    MarkExportedInvoices(u"LumoDB"_s, u"Rechnungsexport an Lexware-Fibu"_s);
    EXPECT_TRUE(journalWith(u"R_Selected"_s).isEmpty());
    EXPECT_EQ(journalWith(u"R_Exported"_s), (QStringList{u"RE-1"_s, u"RE-2"_s}));
}

} // namespace
