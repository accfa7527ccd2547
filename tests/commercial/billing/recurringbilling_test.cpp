/*
 * Exercises the recurring billing run end to end through the RecurringBilling fixture. Each test
 * adds objects, templates (Rgvkopf/RgvSatz), template lines, delivery notes and tours with fixture
 * helpers, then calls one of four entry points: runMarch or run over a date range,
 * RunRecurringBilling with hooks, or CreateSingleRecurringInvoice for one invoice. The fixture's
 * memo, counts, presenter and hooks are shared with the run: it appends memo and counter lines,
 * shows boxes through presenter and takes the answers queued in presenter.answers. Results are
 * read back through invoiceKeys, linesOf, posNrsOf and the invoice, note and template field
 * helpers, while RecurringFillPlan fills the preview table Rechplan instead of making invoices.
 */
#include "commercial/billing/recurringmemo.h"
#include "commercial/billing/rgvtables.h"
#include "commercial/documents/documentrules.h"
#include "commercial/documents/positionnumbers.h"
#include "commercial/recurringbillingfixture.h"
#include "datasafety/autobackup.h"
#include "datasafety/automaticbackupscope.h"

#include <QScopeGuard>
#include <gtest/gtest.h>

namespace {

using namespace recurringtest;

// Expected memo line of an invoice that was made. RecurringMemoLineStart names object, template
// number, bill date and plan date, and RecurringMemoMade appends the gross amount and the period
// text, so tests can compare whole lines, e.g. made(500, "RV500_1", d(31, 3), d(25, 3), 23.8,
// period).
QString made(int objektNr, const QString& rgvNr, const QDate& bill, const QDate& plan, double gross,
             const QString& text) {
    return RecurringMemoLineStart(objektNr, rgvNr, bill, plan) + RecurringMemoMade(gross, text);
}

// Only two of the eight templates qualify: object 500's template 1, and object 504's template 8,
// whose contract begins on the plan date 25 March itself. Object 501 is inactive, 502 has
// O_Rechnungsstellung set (reported as disabled invoicing in the single-invoice test below), and
// 503's contract begins 26 March, after the plan date.
TEST_F(RecurringBilling, OneMonthMakesOneInvoicePerActiveObjectAndTemplate) {
    addObjectWith(6, 501, {{QStringLiteral("O_Aktiv"), false}});
    addObjectWith(7, 502, {{QStringLiteral("O_Rechnungsstellung"), true}});
    addObjectWith(8, 503, {{QStringLiteral("O_Vertragsbeginn"), d(26, 3)}});
    addObjectWith(9, 504, {{QStringLiteral("O_Vertragsbeginn"), d(25, 3)}});
    addTemplate(1, 500,
                {{QStringLiteral("R_ZahlBedNettoTage"), 14},
                 {QStringLiteral("R_ZahlBed"), QStringLiteral("14 Tage netto")},
                 {QStringLiteral("R_FibuKonto2"), 4711},
                 {QStringLiteral("R_Buchtext"), QStringLiteral("Hausmeister")},
                 {QStringLiteral("R_VorspannText"), QStringLiteral("Vorspann")}});
    // Two units at 10.00 with revenue account 8400: net 20.00, and 20 × 1.19 = 23.8 gross as
    // checked below.
    addTemplateLine(1, 1, 1000000, 2, 10.0, {{QStringLiteral("S_ErloesKonto"), 8400}});
    // A Posart 3 line without quantity, price or VAT key adds nothing to the sum but still counts
    // as a position, so R_Anzpos is 2.
    addTemplateLine(2, 1, 2000000, 0, 0.0,
                    {{QStringLiteral("S_Posart"), 3}, {QStringLiteral("S_MwstKz"), QVariant()}});
    // Templates 2 to 4 of object 500 never bill: one is suspended, one has interval 0 and one
    // names the undefined interval 99.
    addTemplate(2, 500, {{QStringLiteral("R_Ausgesetzt"), true}});
    addTemplateLine(3, 2, 1000000, 1, 5.0);
    addTemplate(3, 500, {{QStringLiteral("R_Intervall"), 0}});
    addTemplateLine(4, 3, 1000000, 1, 5.0);
    addTemplate(4, 500, {{QStringLiteral("R_Intervall"), 99}});
    addTemplateLine(5, 4, 1000000, 1, 5.0);
    // Templates 5 to 8 go to objects 501 to 504 (496 + id), each with one 5.00 line, so object
    // 504's invoice is 5 × 1.19 = 5.95.
    for (int id : {5, 6, 7, 8}) {
        addTemplate(id, 496 + id);
        addTemplateLine(id + 10, id, 1000000, 1, 5.0);
    }

    // runMarch returns the number of invoices made; invoiceKeys lists them as object, template
    // number and plan date.
    EXPECT_EQ(runMarch(), 2);
    EXPECT_EQ(invoiceKeys(), (QStringList{QStringLiteral("500 RV500_1 25.03.2025"),
                                          QStringLiteral("504 RV504_8 25.03.2025")}));
    const QString period = QStringLiteral("01.03.2025 - 31.03.2025");
    EXPECT_EQ(memo, (QStringList{
                        made(500, QStringLiteral("RV500_1"), d(31, 3), d(25, 3), 23.8, period),
                        made(504, QStringLiteral("RV504_8"), d(31, 3), d(25, 3), 5.95, period)}));
    // counts gets a running line for each invoice made and then an empty string.
    EXPECT_EQ(counts, (QStringList{QStringLiteral("  1 Rechnung erstellt."),
                                   QStringLiteral("  2 Rechnungen erstellt."), QString()}));
    // The closing info box gives only the total.
    EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Info),
              QStringList{QStringLiteral("2 Rechnungen erstellt.")});

    // invoiceIdOf finds the invoice by object and plan date.
    const int id = invoiceIdOf(500, d(25, 3));
    auto head = open(QStringLiteral("Rechkopf.DB"));
    ASSERT_TRUE(head->locate({QStringLiteral("R_ID")}, {id}));
    auto field = [&head](const char* name) { return head->field(QLatin1String(name)).value(); };
    // A generated invoice gets a provisional number: an asterisk and its own R_ID padded to six
    // digits, e.g. id 12 gives *000012.
    EXPECT_EQ(field("R_Nr").toString(), QStringLiteral("*%1").arg(id, 6, 10, QLatin1Char('0')));
    EXPECT_EQ(field("R_RgState").toInt(), 2);
    // No interval is set on template 1, so these are the values addTemplate gives by default.
    EXPECT_EQ(field("R_Intervall").toInt(), 20);
    EXPECT_EQ(field("R_IVname").toString(), QStringLiteral("monatlich am 25."));
    EXPECT_EQ(field("R_Jahr").toInt(), 2025);
    EXPECT_EQ(field("R_Monat").toInt(), 3);
    // R_DatumErstell is the day of the run; R_DatumDruck is the period's bill date, 31 March.
    EXPECT_EQ(field("R_DatumErstell").toDate(), kToday);
    EXPECT_EQ(field("R_DatumDruck").toDate(), d(31, 3));
    // The due date is the bill date plus R_ZahlBedNettoTage: 31 March + 14 days = 14 April.
    EXPECT_EQ(field("R_FaelligDatum").toDate(), d(14, 4));
    EXPECT_EQ(field("R_ZeitraumTxt").toString(), period);
    EXPECT_EQ(field("R_ZahlBed").toString(), QStringLiteral("14 Tage netto"));
    EXPECT_EQ(field("R_FibuKonto2").toInt(), 4711);
    EXPECT_EQ(field("R_Buchtext").toString(), QStringLiteral("Hausmeister"));
    // The object's match code and customer 100 are carried in alongside the template's text and
    // booking fields checked above.
    EXPECT_EQ(field("R_OMatch").toString(), QStringLiteral("OBJ500"));
    EXPECT_EQ(field("R_KundenNr").toInt(), 100);
    EXPECT_EQ(field("R_VorspannText").toString(), QStringLiteral("Vorspann"));
    // The two lines give 20.00 net and 23.8 gross; the Posart 3 line adds nothing.
    EXPECT_EQ(field("R_Anzpos").toInt(), 2);
    EXPECT_DOUBLE_EQ(field("R_Netto").toDouble(), 20.0);
    EXPECT_DOUBLE_EQ(field("R_Brutto").toDouble(), 23.8);

    const QList<InvoiceLine> lines = linesOf(id);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].posNr, 1000000);
    // The template line keeps its position number and revenue account and gets source 6
    // "Dauerrechnung", where a delivery-note line gets source 4 and "LS" plus the note number (see
    // the note tests).
    EXPECT_EQ(lines[0].quelle, 6);
    EXPECT_EQ(lines[0].quellNr, QStringLiteral("Dauerrechnung"));
    EXPECT_EQ(lines[0].erloesKonto, 8400);
    EXPECT_DOUBLE_EQ(lines[0].brutto, 23.8);
    EXPECT_EQ(lines[1].posNr, 2000000);
    EXPECT_EQ(lines[1].posArt, 3);

    // The template records the plan date it billed and moves its own plan date on by one period,
    // from 25 March to 25 April.
    EXPECT_EQ(templateField(1, "R_DatumErstell").toDate(), d(25, 3));
    EXPECT_EQ(templateField(1, "R_PlanDatum").toDate(), d(25, 4));
    // The run opens the invoice tables for itself and leaves them closed when they were closed
    // before it started.
    EXPECT_FALSE(dm->TabRechKopf().isOpen()) << "the invoice tables were closed before";
}

// The bookkeeping exports read the account from the invoice: a generated one
// carries its customer's, as one typed by hand does (the customer's number
// when the customer has no account).
TEST_F(RecurringBilling, AGeneratedInvoiceCarriesItsCustomersAccount) {
    // Customer 200 has the fractional account 4711.4; read as an integer from the invoice it gives
    // 4711.
    addRow(QStringLiteral("Kunden.DB"), {{QStringLiteral("K_ID"), 77},
                                         {QStringLiteral("K_Nr"), 200},
                                         {QStringLiteral("K_FibuKonto"), 4711.4}});
    addObjectWith(6, 501, {});
    addTemplate(1, 500); // customer 100, without an account of its own
    addTemplateLine(1, 1, 1000000, 1, 10.0);
    addTemplate(2, 501, {{QStringLiteral("R_KundenNr"), 200}}); // account 4711.4
    addTemplateLine(2, 2, 1000000, 1, 10.0);
    ASSERT_EQ(runMarch(), 2);
    // Template 1's customer 100 has no account, so its invoice carries the customer number 100 as
    // its account; template 2's invoice carries 4711.
    const struct {
        int objektNr;
        int account;
    } cases[] = {{500, 100}, {501, 4711}};
    for (const auto& c : cases) {
        auto head = open(QStringLiteral("Rechkopf.DB"));
        ASSERT_TRUE(head->locate({QStringLiteral("R_ID")}, {invoiceIdOf(c.objektNr, d(25, 3))}));
        // asIntegerOr(0) turns a null account into 0, which neither case expects.
        EXPECT_EQ(head->field(QStringLiteral("R_FKontoNr")).asIntegerOr(0), c.account)
            << c.objektNr;
    }
}

// A template whose customer no record holds (deleted or renumbered away
// since) would bill a customer that does not exist, with account 0, into the
// open items and the bookkeeping: neither made nor planned, and named. A
// template without customer (0) bills its object, which needs none.
TEST_F(RecurringBilling, ATemplateWhoseCustomerIsGoneMakesNothingAndIsNamed) {
    // Object 501 is added with customer 0. Template 1 names customer 4, which no customer row
    // holds; template 2 has customer 0; template 3 keeps the fixture's customer.
    addObject(6, 501, 0);
    addTemplate(1, 500, {{QStringLiteral("R_KundenNr"), 4}});
    addTemplateLine(1, 1, 1000000, 1, 10.0);
    addTemplate(2, 501, {{QStringLiteral("R_KundenNr"), 0}});
    addTemplateLine(2, 2, 1000000, 1, 10.0);
    addTemplate(3, 500);
    addTemplateLine(3, 3, 1000000, 1, 10.0);
    const QString period = QStringLiteral("01.03.2025 - 31.03.2025");
    // The memo reports template 1 as not made, with the missing customer in place of an amount,
    // and the other two as made at 10 × 1.19 = 11.9.
    const QStringList memoLines{
        RecurringMemoLineStart(500, QStringLiteral("RV500_1"), d(31, 3), d(25, 3)) +
            QStringLiteral("(nicht erstellt: Kunde 4 ist nicht vorhanden)"),
        made(500, QStringLiteral("RV500_3"), d(31, 3), d(25, 3), 11.9, period),
        made(501, QStringLiteral("RV501_2"), d(31, 3), d(25, 3), 11.9, period),
    };
    // The templates with a missing customer are listed after the count, one per line, with \r as
    // the line break.
    const QString named = QStringLiteral(
        "2 Rechnungen erstellt.\r\rFür diese Rechnungsvorlagen wurde keine Rechnung erstellt, "
        "weil ihr Kunde nicht vorhanden ist:\rObjekt 500, Vorlage RV500_1: Kunde 4\rWählen Sie in "
        "der Vorlage im Feld „Kunde“ (Doppelklick) einen vorhandenen Kunden.");

    // The preview already leaves template 1 out and names it: two rows plus the total row.
    EXPECT_EQ(runMarch(RecurringFillPlan), 2);
    EXPECT_EQ(open(QStringLiteral("Rechplan.db"))->recordCount(), 3) << "two rows and the total";
    EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Info), QStringList{named});

    // The invoice run shows the same message and makes the same two invoices.
    EXPECT_EQ(runMarch(), 2);
    EXPECT_EQ(memo, memoLines);
    EXPECT_EQ(invoiceKeys(), (QStringList{QStringLiteral("500 RV500_3 25.03.2025"),
                                          QStringLiteral("501 RV501_2 25.03.2025")}));
    EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Info), QStringList{named});
    // Template 1 is not advanced, so a later run still bills this period once a valid customer is
    // chosen.
    EXPECT_EQ(templateField(1, "R_DatumErstell"), QVariant()) << "waits for its customer";
    // Template 2's invoice keeps customer 0.
    EXPECT_EQ(invoiceField(invoiceIdOf(501, d(25, 3)), "R_KundenNr").toInt(), 0);
}

// A customer's renumber takes his template and his unprinted invoice along:
// the next invoice names him and books on his account; the printed invoice
// keeps the number printed on it.
TEST_F(RecurringBilling, ARenumberedCustomersNextInvoiceNamesHisNewNumberAndAccount) {
    addTemplate(1, 500);
    addTemplateLine(1, 1, 1000000, 1, 10.0);
    // Invoice 50 is unbooked, unprinted and has a provisional number; invoice 51 is booked,
    // printed once and has a final number. After the renumber, only invoice 50 is expected to show
    // customer 108.
    const struct {
        int id;
        const char* nr;
        int booked, prints, customerAfter;
    } invoices[] = {{50, "*000050", 0, 0, 108}, {51, "2025-0007", 1, 1, 100}};
    for (const auto& i : invoices)
        addRow(QStringLiteral("Rechkopf.DB"), {{QStringLiteral("R_ID"), i.id},
                                               {QStringLiteral("R_Nr"), QString::fromLatin1(i.nr)},
                                               {QStringLiteral("R_ObjektNr"), 500},
                                               {QStringLiteral("R_KundenNr"), 100},
                                               {QStringLiteral("R_FKontoNr"), 100},
                                               {QStringLiteral("R_Buchung"), i.booked},
                                               {QStringLiteral("R_Drucke"), i.prints}});
    // The queued yes answers the renumber question that posting the new K_Nr asks.
    presenter.answers = {true};
    table::Table& customer = customerWithNr(100);
    customer.edit();
    customer.field(QStringLiteral("K_Nr")).setValue(108);
    customer.post();
    ASSERT_EQ(presenter.texts(MessagePresenter::Kind::Question),
              QStringList{RenumberQuestionText()});
    EXPECT_EQ(templateField(1, "R_KundenNr").toInt(), 108);
    for (const auto& i : invoices) {
        // For invoice 50 both customer and account follow to 108; invoice 51 keeps 100 in both.
        EXPECT_EQ(invoiceField(i.id, "R_KundenNr").toInt(), i.customerAfter) << i.nr;
        EXPECT_EQ(invoiceField(i.id, "R_FKontoNr").toInt(), i.customerAfter) << i.nr;
    }

    // The template now names 108, so the new invoice names and books on 108 too, and no memo line
    // reports a missing customer.
    ASSERT_EQ(runMarch(), 1);
    const int made = invoiceIdOf(500, d(25, 3));
    EXPECT_EQ(invoiceField(made, "R_KundenNr").toInt(), 108);
    EXPECT_EQ(invoiceField(made, "R_FKontoNr").toInt(), 108);
    EXPECT_TRUE(memo.filter(QStringLiteral("nicht erstellt")).isEmpty());
}

// The second run finds the period billed and makes nothing; the memo names the existing invoice's
// gross, 100 × 1.19 = 119.0.
TEST_F(RecurringBilling, ARepeatedRunFindsThePeriodBilledAlsoAfterTheTransfer) {
    addTemplate(1, 500);
    addTemplateLine(1, 1, 1000000, 1, 100.0);
    ASSERT_EQ(runMarch(), 1);
    const QString exists =
        RecurringMemoLineStart(500, QStringLiteral("RV500_1"), d(31, 3), d(25, 3)) +
        RecurringMemoExists(119.0);
    EXPECT_EQ(runMarch(), 0);
    EXPECT_EQ(memo, QStringList{exists});
    EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Info),
              QStringList{QStringLiteral("0 Rechnungen erstellt.")});

    // The invoice run moves the invoice to the open items, then to the archive.
    const int id = invoiceIdOf(500, d(25, 3));
    // The moved row keeps what the run matches on: object, template number in R_ANr and plan date,
    // now under a final number.
    const Values moved{{QStringLiteral("R_ID"), id},
                       {QStringLiteral("R_Nr"), QStringLiteral("2025-0001")},
                       {QStringLiteral("R_ObjektNr"), 500},
                       {QStringLiteral("R_ANr"), QStringLiteral("RV500_1")},
                       {QStringLiteral("R_PlanDatum"), d(25, 3)},
                       {QStringLiteral("R_Brutto"), 119.0}};
    // A failing ASSERT inside this lambda returns from the lambda only; the test goes on with the
    // failure recorded.
    auto removeInvoice = [this](const QString& file, const QString& alias, int key) {
        auto t = open(file, alias);
        ASSERT_TRUE(t->locate({QStringLiteral("R_ID")}, {key}));
        t->deleteRecord();
    };
    // The row is added to the open items before it leaves Rechkopf, the order in which the invoice
    // run moves it.
    addRow(QStringLiteral("OpKopf.DB"), moved);
    removeInvoice(QStringLiteral("Rechkopf.DB"), datatest::kDb, id);
    EXPECT_EQ(runMarch(), 0);
    EXPECT_EQ(memo, QStringList{exists});

    // The archive is Rechkopf.DB under the alias AblageDB; afterwards invoiceKeys finds nothing in
    // the working Rechkopf.
    addRow(QStringLiteral("Rechkopf.DB"), moved, QStringLiteral("AblageDB"));
    removeInvoice(QStringLiteral("OpKopf.DB"), datatest::kDb, id);
    EXPECT_EQ(runMarch(), 0);
    EXPECT_EQ(memo, QStringList{exists});
    EXPECT_TRUE(invoiceKeys().isEmpty());
}

// R_DatumDruck on the template holds back every period before 1 June, so over the whole year only
// June to December are billed: 12 - 6 + 1 = 7 invoices.
TEST_F(RecurringBilling, RgNichtVorHoldsBackTheEarlierPeriods) {
    addTemplate(1, 500, {{QStringLiteral("R_DatumDruck"), d(1, 6)}});
    addTemplateLine(1, 1, 1000000, 1, 10.0);
    EXPECT_EQ(run(d(1, 1), d(31, 12)), 7);
    QStringList expected;
    for (int m = 6; m <= 12; ++m)
        expected << QStringLiteral("500 RV500_1 25.%1.2025").arg(m, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(invoiceKeys(), expected);
}

// Definitions 21 and 22 bill on the 28th and on the month's last day. The range from 15 December
// 2024 to 31 January 2025 covers two periods of each, four invoices in all.
TEST_F(RecurringBilling, ARangeAcrossNewYearBillsBothMonthsInDateOrder) {
    addDefinition(21, QStringLiteral("am 28."), monthlyPeriods(28));
    addTemplate(1, 500, {{QStringLiteral("R_Intervall"), 21}});
    addTemplateLine(1, 1, 1000000, 1, 10.0);
    addDefinition(22, QStringLiteral("Monatsende"), monthlyPeriods(31));
    addTemplate(2, 500, {{QStringLiteral("R_Intervall"), 22}});
    addTemplateLine(2, 2, 1000000, 1, 10.0);
    EXPECT_EQ(run(d(15, 12, 2024), d(31, 1, 2025)), 4);
    EXPECT_EQ(invoiceKeys(), (QStringList{QStringLiteral("500 RV500_1 28.12.2024"),
                                          QStringLiteral("500 RV500_1 28.01.2025"),
                                          QStringLiteral("500 RV500_2 31.12.2024"),
                                          QStringLiteral("500 RV500_2 31.01.2025")}));
    ASSERT_EQ(memo.size(), 4);
    // memo[1] is template 1's January invoice, so each template's periods are written in date
    // order, and the period text moves into 2025.
    EXPECT_TRUE(memo[1].endsWith(QStringLiteral("01.01.2025 - 31.01.2025")))
        << memo[1].toStdString();
    const int january = invoiceIdOf(500, d(28, 1));
    EXPECT_EQ(invoiceField(january, "R_Jahr").toInt(), 2025);
    // The January invoice gets year 2025 and January's bill date, 31 January.
    EXPECT_EQ(invoiceField(january, "R_DatumDruck").toDate(), d(31, 1));
}

TEST_F(RecurringBilling, ADefinitionOfALaterReferenceYearIsNotMovedBack) {
    // Every date of monthlyPeriods(25) is moved 24 years on, giving a definition that starts in
    // January 2026.
    QList<TRgPeriod> later = monthlyPeriods(25);
    for (TRgPeriod& p : later)
        for (QDate* date : {&p.RangeStart, &p.RangeEnd, &p.BillDate, &p.CreateDate})
            *date = date->addYears(24); // 2026
    addDefinition(21, QStringLiteral("ab 2026"), later);
    addTemplate(1, 500, {{QStringLiteral("R_Intervall"), 21}});
    addTemplateLine(1, 1, 1000000, 1, 10.0);
    // A run over 2025 bills nothing from it. Over December 2025 to January 2026 only January 2026
    // is billed, since the periods are not shifted back into earlier years.
    EXPECT_EQ(run(d(1, 1), d(31, 12)), 0);
    EXPECT_EQ(run(d(1, 12), d(31, 1, 2026)), 1);
    EXPECT_EQ(invoiceKeys(), QStringList{QStringLiteral("500 RV500_1 25.01.2026")});
}

// Template lines with S_PosTyp 1 and S_MatID 30 refer to activity 30 (number 3). Mode 1 scales the
// quantity by tour visits and mode 2 by the activity's due dates, while the S_PosTyp 0 line keeps
// its quantity 2.
TEST_F(RecurringBilling, QuantitiesFollowTourVisitsAndActivityOccurrences) {
    using namespace tourtest;
    addRow(QStringLiteral("Taetig.DB"),
           {{QStringLiteral("T_ID"), 30}, {QStringLiteral("T_Nr"), 3}});
    addTour(1, 1); // Monday
    addTour(2, 4); // Thursday
    addTour(3, 0); // no weekday
    addTourObject(1, 1, 500);
    addTourObject(2, 2, 500);
    addObject(6, 501, 100);
    addTourObject(3, 3, 501);
    addActivity(1, 500, 3, 2, d(3, 3)); // every second week from Monday 3 March
    setRow(QStringLiteral("ObjTaet.db"), QStringLiteral("TS_ID"), 1,
           {{QStringLiteral("TS_Wtag"), QStringLiteral("1")}}); // on Mondays only
    // Object 501's activity has no start date, and its only tour has no weekday.
    addActivity(2, 501, 3, 2, QVariant());
    for (int id : {1, 2}) {
        const int objektNr = 499 + id;
        addTemplate(id, objektNr);
        const Values activity{{QStringLiteral("S_PosTyp"), 1}, {QStringLiteral("S_MatID"), 30}};
        addTemplateLine(10 * id + 1, id, 1000000, 2, 10.0,
                        Values(activity) << std::pair{QStringLiteral("S_Rechmode"), QVariant(1)});
        addTemplateLine(10 * id + 2, id, 2000000, 2, 10.0,
                        Values(activity) << std::pair{QStringLiteral("S_Rechmode"), QVariant(2)});
        addTemplateLine(10 * id + 3, id, 3000000, 2, 10.0,
                        {{QStringLiteral("S_PosTyp"), 0}, {QStringLiteral("S_Rechmode"), 1}});
    }
    // March 2025 has Mondays 3, 10, 17, 24 and 31 and Thursdays 6, 13, 20 and 27, so 9 visits ×
    // quantity 2 = 18; the activity's 3 Mondays × 2 = 6.
    EXPECT_EQ(runMarch(), 2);
    auto quantities = [this](int objektNr) {
        QList<double> result;
        for (const InvoiceLine& line : linesOf(invoiceIdOf(objektNr, d(25, 3))))
            result << line.menge;
        return result;
    };
    // Five Mondays and four Thursdays; the activity on the Mondays 3, 17 and 31 March.
    EXPECT_EQ(quantities(500), (QList<double>{18, 6, 2}));
    // A tour without weekday counts once; no weekday, no due activity.
    EXPECT_EQ(quantities(501), (QList<double>{2, 0, 2}));
    // The run leaves the start date of object 501's activity null.
    EXPECT_EQ(fieldOf(QStringLiteral("ObjTaet.db"), QStringLiteral("TS_ID"), 2,
                      QStringLiteral("TS_StartDatum")),
              QVariant())
        << "no tour with a weekday tested it";
}

// A template's line billed by its activity's frequency names the activity
// by number: renumbered, the activity stays planned at the object under
// the new number, the line names it too and keeps its mode, and the run
// counts the activity's occurrences as before. A delivery note printed
// before keeps the old number; its line is billed under the new one.
TEST_F(RecurringBilling, ALineByActivityFrequencyFollowsTheRenumberedActivity) {
    using namespace tourtest;
    // Activity 30 has number 3, which both the template line and the printed note's line name in
    // S_SrcNr.
    addRow(QStringLiteral("Taetig.DB"),
           {{QStringLiteral("T_ID"), 30}, {QStringLiteral("T_Nr"), 3}});
    addTour(1, 1); // Monday
    addTourObject(1, 1, 500);
    addActivity(1, 500, 3, 2, d(3, 3)); // every second week from Monday 3 March
    addTemplate(1, 500, {{QStringLiteral("R_AutoLS"), true}});
    addTemplateLine(1, 1, 1000000, 2, 10.0,
                    {{QStringLiteral("S_PosTyp"), 1},
                     {QStringLiteral("S_MatID"), 30},
                     {QStringLiteral("S_SrcNr"), QStringLiteral("3")},
                     {QStringLiteral("S_Rechmode"), 2}});
    addNote(1, 500, d(20, 3));
    // R_Drucke 1 marks note 1 as printed, so its line is expected to keep "3".
    setRow(QStringLiteral("LSkopf.DB"), QStringLiteral("R_ID"), 1,
           {{QStringLiteral("R_Drucke"), 1}});
    addNoteLine(11, 1, 1, 0, 4.0, 1, 30);
    setRow(QStringLiteral("LSsatz.DB"), QStringLiteral("S_ID"), 11,
           {{QStringLiteral("S_SrcNr"), QStringLiteral("3")}});
    // The renumber goes through the shared activity table and is confirmed by the queued yes.
    table::Table& activities = shared(dm->TabTaetig());
    ASSERT_TRUE(activities.locate({QStringLiteral("T_ID")}, {30}));
    presenter.answers = {true};
    activities.edit();
    activities.field(QStringLiteral("T_Nr")).setValue(13);
    activities.post();

    auto line = open(QStringLiteral("RgvSatz.DB"));
    ASSERT_TRUE(line->locate({QStringLiteral("S_ID")}, {1}));
    // The template line now names "13", and mode 2 is still accepted for object 500.
    EXPECT_EQ(FieldText(*line, QStringLiteral("S_SrcNr")), QStringLiteral("13"));
    EXPECT_TRUE(RgvRechmodeAllowed(*line, 500, 2));
    ASSERT_EQ(runMarch(), 1);
    // The activity on the Mondays 3, 17 and 31 March.
    const QList<InvoiceLine> billed = linesOf(invoiceIdOf(500, d(25, 3)));
    ASSERT_EQ(billed.size(), 2);
    // 3 Mondays (3, 17 and 31 March) × quantity 2 = 6, the same count as under the old number.
    EXPECT_EQ(billed[0].menge, 6);
    EXPECT_EQ(billed[1].quellNr, QStringLiteral("LS1"));
    // The printed note line keeps "3", while every invoice line, the note's included, carries
    // "13".
    EXPECT_EQ(noteLineField(11, "S_SrcNr").toString(), QStringLiteral("3"));
    auto invoiceLines = open(QStringLiteral("Rechsatz.db"));
    for (invoiceLines->first(); !invoiceLines->eof(); invoiceLines->next())
        EXPECT_EQ(FieldText(*invoiceLines, QStringLiteral("S_SrcNr")), QStringLiteral("13"));
}

// The Posart 1 and 2 lines (50.00 and 70.00) stay out of both the plan sum and the invoice, while
// the Posart 4 line without amount is kept; the sum is 10 × 1.19 = 11.9.
TEST_F(RecurringBilling, AlternativeAndDemandLinesNeverReachTheInvoice) {
    addTemplate(1, 500);
    addTemplateLine(1, 1, 1000000, 1, 10.0);
    addTemplateLine(2, 1, 2000000, 1, 50.0, {{QStringLiteral("S_Posart"), 1}});
    addTemplateLine(3, 1, 3000000, 1, 70.0, {{QStringLiteral("S_Posart"), 2}});
    addTemplateLine(4, 1, 4000000, 0, 0.0, {{QStringLiteral("S_Posart"), 4}});
    ASSERT_EQ(runMarch(RecurringFillPlan), 1);
    EXPECT_DOUBLE_EQ(fieldOf(QStringLiteral("Rechplan.db"), QStringLiteral("RP_LfdNr"), 1,
                             QStringLiteral("RP_SummeGesamt"))
                         .toDouble(),
                     11.9);
    ASSERT_EQ(runMarch(), 1);
    const int id = invoiceIdOf(500, d(25, 3));
    // Positions keep their template numbers, so the dropped lines leave a gap between 1000000 and
    // 4000000.
    EXPECT_EQ(posNrsOf(id), (QList<int>{1000000, 4000000}));
    EXPECT_EQ(linesOf(id)[1].posArt, 4);
    EXPECT_DOUBLE_EQ(invoiceField(id, "R_Brutto").toDouble(), 11.9);
}

TEST_F(RecurringBilling, OpenDeliveryNotesAreBilledOnceWithTheProvisionalNumber) {
    addTemplate(1, 500, {{QStringLiteral("R_AutoLS"), true}});
    addTemplateLine(1, 1, 1000000, 1, 10.0);
    addNote(1, 500, d(20, 3));
    addNoteLine(11, 1, 8, 5, 4.0); // 3 units open
    addNoteLine(12, 1, 2, 0, 0.0); // open, but free of charge
    addNote(2, 500, d(5, 4));      // delivered after the invoice date
    addNoteLine(21, 2, 1, 0, 9.0);
    addNote(3, 500, d(1, 3), false); // billed by hand
    addNoteLine(31, 3, 1, 0, 9.0);
    addNote(4, 501, d(1, 3)); // another object's
    addNoteLine(41, 4, 1, 0, 9.0);

    ASSERT_EQ(runMarch(), 1);
    const int id = invoiceIdOf(500, d(25, 3));
    const QList<InvoiceLine> lines = linesOf(id);
    ASSERT_EQ(lines.size(), 2);
    // The note line follows the template line as position 2000000, with source 4, source number LS
    // plus the note number, and refId set to the note line's id.
    EXPECT_EQ(lines[1].posNr, 2000000);
    EXPECT_EQ(lines[1].quelle, 4);
    EXPECT_EQ(lines[1].quellNr, QStringLiteral("LS1"));
    EXPECT_EQ(lines[1].refId, 11);
    EXPECT_DOUBLE_EQ(lines[1].menge, 3.0);
    EXPECT_DOUBLE_EQ(lines[1].ePreis, 4.0);
    // Gross is (10.00 + 3 × 4.00) × 1.19 = 22 × 1.19 = 26.18.
    EXPECT_DOUBLE_EQ(invoiceField(id, "R_Brutto").toDouble(), 26.18);
    // The billed line's delivered quantity goes from 5 to 8, so nothing of it stays open.
    EXPECT_DOUBLE_EQ(noteLineField(11, "S_MengeGeliefert").toDouble(), 8.0);
    const QString nr = invoiceField(id, "R_Nr").toString();
    // The note header gets the invoice's provisional number, the invoice id in R_Buchung and the
    // day of the run.
    EXPECT_EQ(noteField(1, "R_RechNr").toString(), nr);
    EXPECT_EQ(noteField(1, "R_Buchung").toInt(), id);
    EXPECT_EQ(noteField(1, "R_BuchDat").toDate(), kToday);
    for (int note : {2, 3, 4})
        EXPECT_EQ(noteField(note, "R_RechNr"), QVariant()) << note;

    // April's invoice finds note 2 now, and nothing left of note 1.
    ASSERT_EQ(run(d(1, 4), d(30, 4)), 1);
    const QList<InvoiceLine> april = linesOf(invoiceIdOf(500, d(25, 4)));
    ASSERT_EQ(april.size(), 2);
    EXPECT_EQ(april[1].quellNr, QStringLiteral("LS2"));
}

// The run bills a note's lines with the revenue accounts the invoice editor
// gives the same activities and articles.
TEST_F(RecurringBilling, BilledNoteLinesCarryTheAccountsOfTheirActivitiesAndArticles) {
    // addAccountSources gives activities and articles with their expected revenue accounts; one
    // note line of 2 × 4.00 is added for each source, in that order.
    const auto sources = addAccountSources();
    addTemplate(1, 500, {{QStringLiteral("R_AutoLS"), true}});
    addNote(1, 500, d(20, 3));
    int id = 10;
    for (const AccountSource& s : sources)
        addNoteLine(++id, 1, 2, 0, 4.0, s.posTyp, s.matId);
    ASSERT_EQ(runMarch(), 1);
    const QList<InvoiceLine> lines = linesOf(invoiceIdOf(500, d(25, 3)));
    // The template has no lines of its own, so every invoice line comes from the note, in source
    // order.
    ASSERT_EQ(lines.size(), qsizetype(sources.size()));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(sources[size_t(i)].what);
        EXPECT_EQ(lines[i].erloesKonto, sources[size_t(i)].account);
    }
}

// With no lines and no open note there is nothing to bill: no invoice and no memo line.
TEST_F(RecurringBilling, ATemplateWithoutLinesBillsOnlyWhenNotesAreOpen) {
    addTemplate(1, 500, {{QStringLiteral("R_AutoLS"), true}});
    EXPECT_EQ(runMarch(), 0);
    EXPECT_TRUE(memo.isEmpty()) << "nothing to bill: no memo line";
    dm->TabFirmen().open();
    dm->TabFirmen().edit();
    // F_ErstePosNo 5 makes the first position 5 × 1000000, and the next note line follows at
    // 6000000.
    dm->TabFirmen().field(QStringLiteral("F_ErstePosNo")).setValue(5);
    dm->TabFirmen().post();
    addNote(1, 500, d(20, 3));
    addNoteLine(11, 1, 8, 5, 4.0);
    addNoteLine(12, 1, 1, 0, 2.5);
    ASSERT_EQ(runMarch(), 1);
    EXPECT_EQ(posNrsOf(invoiceIdOf(500, d(25, 3))), (QList<int>{5000000, 6000000}))
        << "starting at the company's first number";
}

// Template 1 has only a zero text line; template 2 has the same but allows an empty invoice;
// template 3 bills only note 1's line, which is worth 0.00.
TEST_F(RecurringBilling, AnEmptyInvoiceIsKeptOnlyWhenTheTemplateAllowsIt) {
    addTemplate(1, 500);
    addTemplateLine(1, 1, 1000000, 0, 0.0, {{QStringLiteral("S_Posart"), 3}});
    addTemplate(2, 500, {{QStringLiteral("R_LeerRechnungErlaubt"), true}});
    addTemplateLine(2, 2, 1000000, 0, 0.0, {{QStringLiteral("S_Posart"), 3}});
    addTemplate(3, 500, {{QStringLiteral("R_AutoLS"), true}});
    addNote(1, 500, d(20, 3));
    addNoteLine(11, 1, 1, 0, 0.0); // open, but worth nothing

    EXPECT_EQ(runMarch(), 1);
    const QString start =
        RecurringMemoLineStart(500, QStringLiteral("RV500_1"), d(31, 3), d(25, 3));
    ASSERT_EQ(memo.size(), 3);
    // The memo follows template order: template 1 is reported empty and not made, template 2 made
    // at 0,00 €, and template 3 empty and not made.
    EXPECT_EQ(memo[0], start + RecurringMemoEmpty(0.0));
    EXPECT_TRUE(memo[1].endsWith(QStringLiteral("0,00 € 01.03.2025 - 31.03.2025")));
    EXPECT_TRUE(memo[2].endsWith(QStringLiteral(" (leer, nicht erstellt)")));
    EXPECT_EQ(invoiceKeys(), QStringList{QStringLiteral("500 RV500_2 25.03.2025")});
    EXPECT_EQ(rowCount(QStringLiteral("Rechsatz.db")), 1) << "no line of the empty ones stays";
    // A dropped empty invoice leaves its template unadvanced and its note unbilled.
    EXPECT_EQ(templateField(1, "R_DatumErstell"), QVariant());
    EXPECT_EQ(templateField(2, "R_DatumErstell").toDate(), d(25, 3));
    EXPECT_EQ(noteField(1, "R_RechNr"), QVariant());
}

// Object 500 has one 100.00 line and an existing invoice of 100.00 for the same period. Object 501
// has 10.00 at VAT key 2, an activity line at 1.00 without VAT, and an open note line.
TEST_F(RecurringBilling, APlanListsExpectedAndBilledAmountsWithATotalRow) {
    using namespace tourtest;
    addTemplate(1, 500);
    addTemplateLine(1, 1, 1000000, 1, 100.0);
    addObject(6, 501, 100);
    addTemplate(2, 501, {{QStringLiteral("R_AutoLS"), true}, {QStringLiteral("R_FibuKonto2"), 8}});
    addTemplateLine(2, 2, 1000000, 1, 10.0, {{QStringLiteral("S_MwstKz"), 2}});
    addNote(1, 501, d(20, 3));
    addNoteLine(11, 1, 3, 1, 5.0);
    // An activity without start date counted in the plan.
    addRow(QStringLiteral("Taetig.DB"),
           {{QStringLiteral("T_ID"), 30}, {QStringLiteral("T_Nr"), 3}});
    addTour(1, 1);
    addTourObject(1, 1, 501);
    // A weekly activity (interval 1) without start date at object 501, whose tour runs on Mondays.
    addActivity(1, 501, 3, 1, QVariant());
    addTemplateLine(3, 2, 2000000, 1, 1.0,
                    {{QStringLiteral("S_PosTyp"), 1},
                     {QStringLiteral("S_MatID"), 30},
                     {QStringLiteral("S_Rechmode"), 2},
                     {QStringLiteral("S_MwstKz"), 0}});
    // An invoice of 100.00 exists for object 500's period.
    addRow(QStringLiteral("Rechkopf.DB"), {{QStringLiteral("R_ID"), 77},
                                           {QStringLiteral("R_Nr"), QStringLiteral("*000077")},
                                           {QStringLiteral("R_ObjektNr"), 500},
                                           {QStringLiteral("R_ANr"), QStringLiteral("RV500_1")},
                                           {QStringLiteral("R_PlanDatum"), d(25, 3)},
                                           {QStringLiteral("R_Brutto"), 100.0}});
    // A former plan row marked "alt", which the preview is expected to replace.
    addRow(QStringLiteral("Rechplan.db"),
           {{QStringLiteral("RP_ID"), 1}, {QStringLiteral("RP_ObjMatch"), QStringLiteral("alt")}});

    // The preview returns the same count of 2 that its info box reports below.
    EXPECT_EQ(runMarch(RecurringFillPlan), 2);
    auto plan = open(QStringLiteral("Rechplan.db"));
    ASSERT_EQ(plan->recordCount(), 3) << "the former plan is replaced";
    auto money = [&plan](const char* name) { return plan->field(QLatin1String(name)).asFloat(); };
    plan->first();
    EXPECT_EQ(plan->field(QStringLiteral("RP_LfdNr")).asInteger(), 1);
    EXPECT_EQ(plan->field(QStringLiteral("RP_ObjektNr")).asInteger(), 500);
    EXPECT_EQ(plan->field(QStringLiteral("RP_ObjMatch")).asString(), QStringLiteral("OBJ500"));
    EXPECT_EQ(plan->field(QStringLiteral("RP_FrmNr")).asString(), QStringLiteral("RV500_1"));
    EXPECT_EQ(plan->field(QStringLiteral("RP_ErstellDatum")).asDate(), d(25, 3));
    EXPECT_EQ(plan->field(QStringLiteral("RP_RgDatum")).asDate(), d(31, 3));
    EXPECT_EQ(plan->field(QStringLiteral("RP_VonDatum")).asDate(), d(1, 3));
    EXPECT_EQ(plan->field(QStringLiteral("RP_BisDatum")).asDate(), d(31, 3));
    // For object 500: 100 × 1.19 = 119.0 expected, 100.0 already billed, a difference of 19.0.
    EXPECT_DOUBLE_EQ(money("RP_SummeRG"), 119.0);
    EXPECT_DOUBLE_EQ(money("RP_SummeLS"), 0.0);
    EXPECT_DOUBLE_EQ(money("RP_SummeGesamt"), 119.0);
    EXPECT_DOUBLE_EQ(money("RP_SummeBerechnet"), 100.0);
    EXPECT_DOUBLE_EQ(money("RP_SummeDiff"), 19.0);
    plan->next();
    // Object 501's row carries its template's second account, 8.
    EXPECT_EQ(plan->field(QStringLiteral("RP_Fibukonto2")).asInteger(), 8);
    // 10.00 at 7 %, five Mondays of 1.00 free of tax, 2 x 5.00 at 19 % from the note.
    EXPECT_DOUBLE_EQ(money("RP_SummeRG"), 15.7);
    EXPECT_DOUBLE_EQ(money("RP_SummeLS"), 11.9);
    // 27.6 = 15.7 from the template (10.70 + 5 × 1.00) + 11.9 from the note (2 × 5.00 × 1.19).
    EXPECT_DOUBLE_EQ(money("RP_SummeGesamt"), 27.6);
    EXPECT_DOUBLE_EQ(money("RP_SummeBerechnet"), 0.0);
    plan->next();
    // The total row has neither running number nor object and is named "Gesamt".
    EXPECT_EQ(plan->field(QStringLiteral("RP_LfdNr")).asInteger(), 0);
    EXPECT_EQ(plan->field(QStringLiteral("RP_ObjektNr")).asInteger(), 0);
    EXPECT_EQ(plan->field(QStringLiteral("RP_ObjMatch")).asString(), QStringLiteral("Gesamt"));
    EXPECT_EQ(plan->field(QStringLiteral("RP_ErstellDatum")).asDate(), kToday);
    EXPECT_EQ(plan->field(QStringLiteral("RP_VonDatum")).asDate(), d(1, 3));
    EXPECT_EQ(plan->field(QStringLiteral("RP_BisDatum")).asDate(), d(31, 3));
    // Sums of both rows: 119.0 + 15.7 = 134.7; adding the note's 11.9 gives 146.6; minus the 100.0
    // billed gives 46.6.
    EXPECT_DOUBLE_EQ(money("RP_SummeRG"), 134.7);
    EXPECT_DOUBLE_EQ(money("RP_SummeLS"), 11.9);
    EXPECT_DOUBLE_EQ(money("RP_SummeGesamt"), 146.6);
    EXPECT_DOUBLE_EQ(money("RP_SummeBerechnet"), 100.0);
    EXPECT_DOUBLE_EQ(money("RP_SummeDiff"), 46.6);
    ASSERT_EQ(memo.size(), 3);
    // The third memo line gives the plan total after the two row lines.
    EXPECT_EQ(memo[2], RecurringMemoPlanTotal(146.6));
    EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Info),
              QStringList{QStringLiteral("2 Rechnungen erstellt.")});

    // A preview writes nothing else.
    EXPECT_EQ(fieldOf(QStringLiteral("ObjTaet.db"), QStringLiteral("TS_ID"), 1,
                      QStringLiteral("TS_StartDatum")),
              QVariant());
    // Only invoice 77, added above, exists; the note line keeps delivered quantity 1 and template
    // 2 stays unadvanced.
    EXPECT_EQ(invoiceKeys(), QStringList{QStringLiteral("500 RV500_1 25.03.2025")});
    EXPECT_EQ(noteLineField(11, "S_MengeGeliefert").toDouble(), 1.0);
    EXPECT_EQ(templateField(2, "R_DatumErstell"), QVariant());
}

// A deleted object's templates would go on billing a building that is gone,
// under an object number the next object may be given: they go with the
// object, their lines and its rows of the invoice preview too, and the
// question names them.
TEST_F(RecurringBilling, ADeletedObjectTakesItsTemplatesLinesAndPlanRows) {
    // Object 500 has two templates with three lines, and object 501 has one; the preview fills one
    // row per template plus the total.
    addObject(6, 501, 100);
    addTemplate(1, 500);
    addTemplateLine(1, 1, 1000000, 1, 100.0);
    addTemplateLine(2, 1, 2000000, 1, 5.0);
    addTemplate(2, 500);
    addTemplateLine(3, 2, 1000000, 1, 7.0);
    addTemplate(3, 501);
    addTemplateLine(4, 3, 1000000, 1, 10.0);
    ASSERT_EQ(runMarch(RecurringFillPlan), 3);

    // The object window shows the active objects.
    setRow(QStringLiteral("Objekte.DB"), QStringLiteral("O_ID"), 5,
           {{QStringLiteral("O_Aktiv"), true}});
    // The delete goes through the data module's object table, so object 500 must be visible there,
    // and the delete's question is answered yes.
    table::Table& objects = dm->TabObjekt();
    if (!objects.isOpen())
        objects.open();
    objects.refresh();
    ASSERT_TRUE(objects.locate({QStringLiteral("O_Nr")}, {500}));
    presenter.boxes.clear();
    presenter.answers = {true};
    objects.deleteRecord();
    // The question counts what goes with the object: its 2 templates, its 2 plan rows and their 3
    // template lines.
    EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Question),
              QStringList{DeleteQuestionText(
                  QStringLiteral("Es werden mitgelöscht: 2 Rechnungsvorlagen, 2 Zeilen der "
                                 "Rechnungsvorschau und 3 Vorlagenzeilen."))});
    // Collects one integer field of every row; the isEmpty check stops the loop at once on an
    // empty table.
    const auto column = [this](const char* file, const char* field) {
        QList<int> values;
        auto t = open(QString::fromLatin1(file));
        for (t->first(); !t->eof() && !t->isEmpty(); t->next())
            values << FieldInt(*t, QString::fromLatin1(field));
        return values;
    };
    // Left over: 501's template, template 3's line, and in the plan 501's row and the total row.
    EXPECT_EQ(column("Rgvkopf.db", "R_ObjektNr"), QList<int>{501});
    EXPECT_EQ(column("RgvSatz.DB", "S_Ref"), QList<int>{3});
    // The plan's total row names no object.
    EXPECT_EQ(column("Rechplan.db", "RP_ObjektNr"), (QList<int>{501, 0}));

    // The next run bills only object 501.
    EXPECT_EQ(runMarch(), 1);
    EXPECT_EQ(invoiceKeys(), QStringList{QStringLiteral("501 RV501_3 25.03.2025")});
}

// LockedElsewhere holds Rechplan.db while the preview runs, so writing the plan throws.
TEST_F(RecurringBilling, AFailedPlanKeepsTheFormerPlan) {
    addTemplate(1, 500);
    addTemplateLine(1, 1, 1000000, 1, 100.0);
    addRow(QStringLiteral("Rechplan.db"),
           {{QStringLiteral("RP_ID"), 1}, {QStringLiteral("RP_ObjMatch"), QStringLiteral("alt")}});
    {
        doctest::LockedElsewhere locked(QStringLiteral("Rechplan.db"));
        EXPECT_ANY_THROW(runMarch(RecurringFillPlan));
    }
    // The info box still reports 0 invoices, and the former row "alt" survives as the only row.
    EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Info),
              QStringList{QStringLiteral("0 Rechnungen erstellt.")});
    EXPECT_EQ(fieldOf(QStringLiteral("Rechplan.db"), QStringLiteral("RP_ID"), 1,
                      QStringLiteral("RP_ObjMatch"))
                  .toString(),
              QStringLiteral("alt"));
    EXPECT_EQ(rowCount(QStringLiteral("Rechplan.db")), 1);
}

// Three objects, 500 to 502, each with a template of a 10.00 line and a 20.00 line.
TEST_F(RecurringBilling, AFailureInTheMiddleOfAnInvoiceLeavesTheInvoicesBeforeIt) {
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            addObject(6 + i, 500 + i, 100);
        addTemplate(i + 1, 500 + i);
        addTemplateLine(10 * i + 1, i + 1, 1000000, 1, 10.0);
        addTemplateLine(10 * i + 2, i + 1, 2000000, 1, 20.0);
    }
    bool armed = true;
    // Throws while posting position 2000000 of the line whose S_Ref is 2, i.e. in the middle of
    // the second invoice; clearing armed lets the later run pass.
    dm->TabRechSatz().beforePost += [&armed](table::Table& line) {
        if (armed && FieldInt(line, QStringLiteral("S_PosNr")) == 2000000 &&
            FieldInt(line, QStringLiteral("S_Ref")) == 2)
            throw DbError(QStringLiteral("Datenträger voll"));
    };
    try {
        runMarch();
        // Reached only if the run swallows the error.
        ADD_FAILURE() << "the error reaches the caller";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Datenträger voll"));
    }
    // The first invoice stays with both lines. Of the second, neither the head nor its first line
    // stays, template 2 is not advanced, and the tables are closed after the failure too.
    EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Info),
              QStringList{QStringLiteral("1 Rechnung erstellt.")});
    EXPECT_EQ(invoiceKeys(), QStringList{QStringLiteral("500 RV500_1 25.03.2025")});
    EXPECT_EQ(rowCount(QStringLiteral("Rechsatz.db")), 2);
    EXPECT_EQ(posNrsOf(1), (QList<int>{1000000, 2000000}));
    EXPECT_EQ(templateField(2, "R_DatumErstell"), QVariant());
    EXPECT_FALSE(dm->TabRechKopf().isOpen());

    armed = false;
    // The rerun reports invoice 1 as existing and makes the other two, giving 3 × 2 = 6 lines.
    EXPECT_EQ(runMarch(), 2);
    EXPECT_EQ(invoiceKeys(), (QStringList{QStringLiteral("500 RV500_1 25.03.2025"),
                                          QStringLiteral("501 RV501_2 25.03.2025"),
                                          QStringLiteral("502 RV502_3 25.03.2025")}));
    EXPECT_TRUE(memo[0].endsWith(QStringLiteral(" (bereits vorhanden)")));
    EXPECT_EQ(rowCount(QStringLiteral("Rechsatz.db")), 6);
}

// Template 1 uses 97, 98 and 99 million; its two note lines find no free million left and run on
// as 99010000 and 99020000.
TEST_F(RecurringBilling, LineNumbersKeepTheTemplatesAndRunOnPast99) {
    addTemplate(1, 500, {{QStringLiteral("R_AutoLS"), true}});
    addTemplateLine(1, 1, 97000000, 1, 1.0);
    addTemplateLine(2, 1, 98000000, 1, 1.0);
    addTemplateLine(3, 1, 99000000, 1, 1.0);
    addNote(1, 500, d(20, 3));
    addNoteLine(11, 1, 1, 0, 1.0);
    addNoteLine(12, 1, 1, 0, 1.0);
    // The next object's template has a line at the very last number: its
    // delivery-note line finds none, so its invoice is not made.
    addObject(6, 501, 100);
    addTemplate(2, 501, {{QStringLiteral("R_AutoLS"), true}});
    // Object 501's template line takes 99999999, which leaves no number for its note line.
    addTemplateLine(4, 2, 99999999, 1, 1.0);
    addNote(2, 501, d(20, 3));
    addNoteLine(21, 2, 1, 0, 1.0);
    addObject(7, 502, 100);
    addTemplate(3, 502);
    addTemplateLine(5, 3, 3000000, 1, 1.0);
    addTemplateLine(6, 3, 2000000, 1, 1.0);
    addTemplateLine(7, 3, 0, 1, 1.0); // first in number order, it takes the first number

    EXPECT_EQ(runMarch(), 2);
    EXPECT_EQ(posNrsOf(invoiceIdOf(500, d(25, 3))),
              (QList<int>{97000000, 98000000, 99000000, 99010000, 99020000}));
    // invoiceIdOf gives 0 here because no invoice was made.
    EXPECT_EQ(invoiceIdOf(501, d(25, 3)), 0);
    ASSERT_EQ(memo.size(), 3);
    EXPECT_EQ(memo[1], RecurringMemoLineStart(501, QStringLiteral("RV501_2"), d(31, 3), d(25, 3)) +
                           NoFreePosNrText());
    EXPECT_EQ(noteLineField(21, "S_MengeGeliefert").toDouble(), 0.0);
    EXPECT_EQ(templateField(2, "R_PlanDatum"), QVariant()) << "nothing of that invoice is kept";
    // In number order the 0 line becomes 1000000, while 2000000 and 3000000 keep theirs.
    EXPECT_EQ(posNrsOf(invoiceIdOf(502, d(25, 3))), (QList<int>{1000000, 2000000, 3000000}));
}

// Object 501 is inactive, 502 has invoicing turned off, and 503 is under contract only from 1
// April. Template 2 (LEER) has no lines, template 6 (TEXT) only a text line, and template 7 names
// a missing customer.
TEST_F(RecurringBilling, TheSingleInvoiceReportsWhyItIsNotMade) {
    addObjectWith(6, 501, {{QStringLiteral("O_Aktiv"), false}});
    addObjectWith(7, 502, {{QStringLiteral("O_Rechnungsstellung"), true}});
    addObjectWith(8, 503, {{QStringLiteral("O_Vertragsbeginn"), d(1, 4)}});
    addTemplate(1, 500);
    addTemplateLine(1, 1, 1000000, 1, 10.0);
    addTemplate(2, 500, {{QStringLiteral("R_Nr"), QStringLiteral("LEER")}});
    addTemplate(6, 500, {{QStringLiteral("R_Nr"), QStringLiteral("TEXT")}});
    addTemplateLine(16, 6, 1000000, 0, 0.0, {{QStringLiteral("S_Posart"), 3}});
    addTemplate(7, 500, {{QStringLiteral("R_KundenNr"), 4}});
    addTemplateLine(17, 7, 1000000, 1, 10.0);
    // Templates 3, 4 and 5 go to objects 501, 502 and 503 (498 + id).
    for (int id : {3, 4, 5}) {
        addTemplate(id, 498 + id);
        addTemplateLine(id + 10, id, 1000000, 1, 10.0);
    }
    struct Case {
        const char* name;
        int objektNr;
        QString rgvNr;
        QDate plan;
        MessagePresenter::Kind kind;
        QString text; // empty: no message
    };
    const auto error = MessagePresenter::Kind::Error;
    // The cases run in order on shared data: "made" creates RV500_1's invoice, so "made already"
    // then finds it. The inactive object and the plan date 24 March end without any box.
    const Case cases[] = {
        {"total row", 0, QString(), kToday, error,
         QStringLiteral("Das Objekt wurde nicht gefunden!")},
        {"inactive object", 501, QStringLiteral("RV501_3"), d(25, 3), error, QString()},
        {"no invoices", 502, QStringLiteral("RV502_4"), d(25, 3), error,
         QStringLiteral("Rechnungserstellung ist deaktiviert!")},
        {"unknown template", 500, QStringLiteral("RV500_9"), d(25, 3), error,
         QStringLiteral("Rechnungsvorlage RV500_9 nicht gefunden!")},
        {"no creation date", 500, QStringLiteral("RV500_1"), d(24, 3), error, QString()},
        {"contract later", 503, QStringLiteral("RV503_5"), d(25, 3), error,
         QStringLiteral("Plandatum liegt vor Vertragsbeginn!")},
        {"nothing to bill", 500, QStringLiteral("LEER"), d(25, 3), error,
         QStringLiteral("Keine Rechnungspositionen gefunden!")},
        {"customer gone", 500, QStringLiteral("RV500_7"), d(25, 3), error,
         QStringLiteral("Die Rechnungsvorlage RV500_7 nennt den Kunden 4, der nicht vorhanden "
                        "ist!\rWählen Sie in der Vorlage im Feld „Kunde“ (Doppelklick) einen "
                        "vorhandenen Kunden.\rDie Rechnung wurde nicht erstellt.")},
        {"sums to nothing", 500, QStringLiteral("TEXT"), d(25, 3), MessagePresenter::Kind::Info,
         QStringLiteral("Die Rechnung ergibt keinen Betrag und wurde nicht erstellt.")},
        {"made", 500, QStringLiteral("RV500_1"), d(25, 3), MessagePresenter::Kind::Info,
         QStringLiteral("Die Rechnung wurde erstellt.")},
        {"made already", 500, QStringLiteral("RV500_1"), d(25, 3), error,
         QStringLiteral("Die gewählte Rechnung existiert bereits!")},
    };
    // Every message waits for the user with the run's tables given back.
    QList<bool> heldAtBox;
    // ObservingPresenter calls back at each box and records whether the LumoDB session still holds
    // the lock on Rgvkopf at that moment.
    frametest::ObservingPresenter watch(presenter, [&](MessagePresenter::Kind, const QString&) {
        auto db = table::aliases::database(QStringLiteral("LumoDB"));
        heldAtBox.append(db->session()->holdsTableLock(db->lockKey(), QStringLiteral("Rgvkopf")));
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        presenter.boxes.clear();
        CreateSingleRecurringInvoice(*dm, c.objektNr, c.rgvNr, c.plan, kToday);
        if (c.text.isEmpty()) {
            EXPECT_TRUE(presenter.boxes.isEmpty());
        } else {
            ASSERT_EQ(presenter.boxes.size(), 1);
            EXPECT_EQ(presenter.boxes[0].kind, c.kind);
            EXPECT_EQ(presenter.boxes[0].text, c.text);
        }
    }
    EXPECT_EQ(invoiceKeys(), QStringList{QStringLiteral("500 RV500_1 25.03.2025")});
    EXPECT_EQ(templateField(1, "R_DatumErstell").toDate(), d(25, 3));
    // Nine cases show a box, and Rgvkopf is unlocked at every one of them.
    EXPECT_EQ(heldAtBox, QList<bool>(9, false));
}

// The backup registry is swapped for callables whose first returns true and whose second records
// each backup comment; the saved registry is put back at the end.
TEST_F(RecurringBilling, TheRunAsksForRangeAndBackupFirst) {
    setCompanyField(QStringLiteral("F_AutoSichernRechErst"), false);
    QStringList backups;
    const AutoBackupService saved = AutoBackupServiceRegistry();
    AutoBackupServiceRegistry() = {[] { return true; },
                                   [&backups](const QString& comment) { backups << comment; }};
    addTemplate(1, 500);
    addTemplateLine(1, 1, 1000000, 1, 10.0);
    QList<std::pair<QDate, QDate>> proposals;
    bool confirm = false;
    // pickRange records the proposed range and returns confirm, where false cancels the run.
    hooks.pickRange = [&](QDate& from, QDate& to) {
        proposals.append({from, to});
        return confirm;
    };

    // A cancelled range makes nothing and leaves only the memo header; the range proposed was 1 to
    // 31 March.
    EXPECT_EQ(RunRecurringBilling(*dm, RecurringCreateInvoices, kToday, hooks), 0);
    EXPECT_EQ(memo, QStringList{RecurringMemoHeader()});
    EXPECT_TRUE(presenter.boxes.isEmpty()) << "a cancelled range asks nothing";
    EXPECT_EQ(proposals, (QList<std::pair<QDate, QDate>>{{d(1, 3), d(31, 3)}}));

    confirm = true;
    memo.clear();
    presenter.answers = {true};
    // Once the range is confirmed, the run asks about a backup first; the queued yes starts it
    // with a comment naming the run's date.
    EXPECT_EQ(RunRecurringBilling(*dm, RecurringCreateInvoices, kToday, hooks), 1);
    ASSERT_FALSE(presenter.boxes.isEmpty());
    EXPECT_EQ(presenter.boxes[0].text,
              QStringLiteral("Sie sollten vor der Rechnungserstellung eine Datensicherung "
                             "vornehmen!\rMöchten Sie jetzt die Daten sichern?"));
    EXPECT_EQ(backups,
              QStringList{QStringLiteral("Autosicherung vor Rechnungserstellung am 10.03.2025")});
    // The memo header plus the one invoice line.
    EXPECT_EQ(memo.size(), 2);

    presenter.boxes.clear();
    // A preview run does not ask about a backup.
    EXPECT_EQ(RunRecurringBilling(*dm, RecurringFillPlan, kToday, hooks), 1);
    EXPECT_TRUE(presenter.texts(MessagePresenter::Kind::Question).isEmpty())
        << "a plan offers no backup";
    AutoBackupServiceRegistry() = saved;
}

// The company's switch "Rechnungserstellung" backs up before the run at once
// without asking; unticked or empty, the run asks as before.
TEST_F(RecurringBilling, TheCompanySwitchBacksUpBeforeTheRunWithoutAsking) {
    const QString question = QStringLiteral("Sie sollten vor der Rechnungserstellung eine "
                                            "Datensicherung vornehmen!\rMöchten Sie jetzt die "
                                            "Daten sichern?");
    const QString comment = QStringLiteral("Autosicherung vor Rechnungserstellung am 10.03.2025");
    struct Case {
        const char* name;
        QVariant flag;
        QList<bool> answers;
        QStringList questions;
        QStringList atOnce, inDialog;
    };
    // Ticked backs up at once without a question; unticked asks, and a yes backs up through the
    // dialog; an empty flag acts as unticked.
    const Case cases[] = {
        {"ticked", true, {}, {}, {comment}, {}},
        {"unticked, answered yes", false, {true}, {question}, {}, {comment}},
        {"unticked, answered no", false, {false}, {question}, {}, {}},
        {"empty", QVariant(), {false}, {question}, {}, {}},
    };
    const AutoBackupService saved = AutoBackupServiceRegistry();
    // qScopeGuard puts the registry back even when an ASSERT ends the test early.
    auto restore = qScopeGuard([&saved] { AutoBackupServiceRegistry() = saved; });
    hooks.pickRange = [](QDate&, QDate&) { return true; };
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A template of its own for each case: the earlier ones are billed already.
        ++id;
        addTemplate(id, 500);
        addTemplateLine(id, id, 1000000, 1, 10.0);
        QStringList atOnce, inDialog;
        // The second callable collects dialog backups and the third the ones made at once; the
        // fourth stays empty.
        AutoBackupServiceRegistry() = {[] { return true; },
                                       [&inDialog](const QString& text) { inDialog << text; },
                                       [&atOnce](const QString& text) { atOnce << text; },
                                       {}};
        setCompanyField(QStringLiteral("F_AutoSichernRechErst"), c.flag);
        presenter.boxes.clear();
        presenter.answers = c.answers;
        // Each run makes the invoice of the one new template.
        EXPECT_EQ(RunRecurringBilling(*dm, RecurringCreateInvoices, kToday, hooks), 1);
        EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Question), c.questions);
        EXPECT_EQ(atOnce, c.atOnce);
        EXPECT_EQ(inDialog, c.inDialog);
    }
}

// The note table is filtered to note 2 and the tour table sits on its last row, both shared with
// the run; the invoice head table is opened and filtered to object 500 beforehand.
TEST_F(RecurringBilling, TheRunKeepsSharedCursorsAndLocksTheInvoiceTables) {
    addTemplate(1, 500, {{QStringLiteral("R_AutoLS"), true}});
    addTemplateLine(1, 1, 1000000, 1, 10.0);
    addNote(1, 500, d(20, 3));
    addNoteLine(11, 1, 2, 0, 1.0);
    addNote(2, 500, d(20, 3));
    tourtest::addTour(1, 1);
    tourtest::addTour(2, 2);
    table::Table& notes = dm->TabLSKopf();
    notes.open();
    notes.setFilter(QStringLiteral("R_ID=2"));
    notes.setFiltered(true);
    table::Table& tours = dm->TabTour();
    tours.open();
    tours.last();
    OpenRechnungTables(*dm, false);
    dm->TabRechKopf().setFilter(QStringLiteral("R_ObjektNr=500"));
    dm->TabRechKopf().setFiltered(true);

    bool lockedDuringRun = false;
    // duringRun is called while the run works: another session on the same data tries to append a
    // Rechkopf row, and a throwing post shows that the run holds the table lock.
    duringRun = [&] {
        auto other = std::make_shared<table::Session>(NetDir, QStringLiteral("andere"));
        auto db = table::Database::open(DataDir);
        db->setSession(other);
        table::Table heads(db, QStringLiteral("Rechkopf.DB"));
        heads.open();
        heads.append();
        heads.field(QStringLiteral("R_ID")).setValue(999);
        try {
            heads.post();
        } catch (const std::exception&) {
            lockedDuringRun = true;
            heads.cancel();
        }
    };
    EXPECT_EQ(runMarch(), 1);
    EXPECT_TRUE(lockedDuringRun);
    // The shared cursors keep their filter and position: note 2 and tour 2.
    EXPECT_TRUE(notes.isFiltered());
    EXPECT_EQ(notes.filter(), QStringLiteral("R_ID=2"));
    EXPECT_EQ(FieldInt(notes, QStringLiteral("R_ID")), 2);
    EXPECT_EQ(FieldInt(tours, QStringLiteral("TO_Nr")), 2);
    EXPECT_TRUE(dm->TabRechKopf().isOpen()) << "open again for the invoice form";
    EXPECT_TRUE(dm->TabRechKopf().isFiltered());
    EXPECT_EQ(dm->TabRechKopf().filter(), QStringLiteral("R_ObjektNr=500"));
    // Rechkopf is open again with its filter, which now shows the new invoice for object 500.
    EXPECT_EQ(dm->TabRechKopf().recordCount(), 1);
    duringRun = {};
    lockedDuringRun = false;
    {
        // After the run, another session can post to Rechkopf.
        auto other = std::make_shared<table::Session>(NetDir, QStringLiteral("andere"));
        auto db = table::Database::open(DataDir);
        db->setSession(other);
        table::Table heads(db, QStringLiteral("Rechkopf.DB"));
        heads.open();
        heads.append();
        heads.field(QStringLiteral("R_ID")).setValue(999);
        EXPECT_NO_THROW(heads.post()) << "the write locks are given back";
    }
    // CloseRechnungTables undoes the OpenRechnungTables call above.
    CloseRechnungTables(*dm);
    EXPECT_FALSE(dm->TabRechKopf().isOpen());
}

// With the program's own backup accepted, the archive is written and the
// run creates the same invoices as when the backup is declined.
class RecurringBillingBackup : public RecurringBilling,
                               public ::testing::WithParamInterface<bool> {};

// AutomaticBackupScope takes the program's own backup for this test and records its archives and
// comments.
TEST_P(RecurringBillingBackup, TheOfferedBackupLeavesTheSameData) {
    backuptest::AutomaticBackupScope backup;
    setCompanyField(QStringLiteral("F_AutoSichernRechErst"), false);
    addTemplate(1, 500);
    addTemplateLine(1, 1, 1000000, 1, 10.0);
    hooks.pickRange = [](QDate&, QDate&) { return true; };
    // GetParam() answers the backup question; the queued false answers any question that follows.
    presenter.answers = {GetParam(), false};
    EXPECT_EQ(RunRecurringBilling(*dm, RecurringCreateInvoices, kToday, hooks), 1);
    EXPECT_EQ(invoiceKeys(), QStringList{QStringLiteral("500 RV500_1 25.03.2025")});
    // Accepted, the backup leaves one archive with its comment; declined, none. The invoice is the
    // same either way.
    EXPECT_EQ(backup.archives().size(), GetParam() ? 1 : 0);
    EXPECT_EQ(backup.comments, GetParam()
                                   ? QStringList{QStringLiteral(
                                         "Autosicherung vor Rechnungserstellung am 10.03.2025")}
                                   : QStringList{});
    EXPECT_TRUE(presenter.texts(MessagePresenter::Kind::Error).isEmpty());
}

// Runs the test once with false and once with true.
INSTANTIATE_TEST_SUITE_P(Answers, RecurringBillingBackup, ::testing::Bool());

} // namespace
