/*
 * Tests that renumbering a customer or supplier asks the renumber question and, on yes, moves the
 * number onto the rows that should follow it, while rows already printed, booked or received keep
 * the old one. The fixture adds two helpers: one reads a field of a row found by its R_ID, the
 * other renumbers whatever record a table currently stands on. Each test first writes its rows
 * with addRow and sets presenter.answers before posting, because that answer decides whether
 * anything moves. Rows of a second partner, with ids moved by 100, show that only the renumbered
 * partner's rows change.
 */
#include "core/data/masterrules/paperrows.h"
#include "core/data/recordrulesfixture.h"
#include "core/messages/messagelist.h"
#include "platform/table/values.h"

namespace {

using datatest::kDb;
using datatest::RecordRules;
using Kind = MessagePresenter::Kind;
using Values = QList<std::pair<QString, QVariant>>;

// A renumbered customer or supplier takes along what is still to be billed,
// printed or received in his name, and the account that is his number.
class PartnerRenumber : public RecordRules {
protected:
    // A missing row gives a marker text, which intOf turns into 0, a value none of the
    // expectations here accept, so a missing row fails the test instead of passing silently.
    QVariant fieldOf(const char* file, int id, const char* field) {
        auto t = open(QString::fromLatin1(file));
        if (!t->locate({QStringLiteral("R_ID")}, {id}))
            return QStringLiteral("<kein Satz>");
        return t->field(QString::fromLatin1(field)).value();
    }
    int intOf(const char* file, int id, const char* field) {
        return fieldOf(file, id, field).toInt();
    }
    // Edits the table's current record, so the caller must have located the partner first. Posting
    // the new K_Nr is what runs the renumber rules and asks their question.
    void renumber(table::Table& t, int to) {
        t.edit();
        t.field(QStringLiteral("K_Nr")).setValue(to);
        t.post();
    }
};

TEST_F(PartnerRenumber, ACustomerTakesHisTemplatesAndUnprintedPapersAndLeavesThePrintedOnes) {
    addCustomer(1, 12);
    addCustomer(2, 20);
    addObject(1, 50, 12);
    // One object for all papers: a billed delivery note finds its invoice by it.
    for (const auto& [nr, offset] : {std::pair{12, 0}, std::pair{20, 100}}) {
        // Every paper is written twice: for customer 12 with its own ids, and for customer 20 with
        // ids moved by 100. PaperValues fills each %1 with nr, so "RE-%1" becomes "RE-12" and
        // "RE-20", and the invoice numbers differ between the two customers.
        for (const auto& paper : datatest::Papers()) {
            Values values = datatest::PaperValues(paper, "R_KundenNr", nr, offset);
            values.append({QStringLiteral("R_ObjektNr"), 50});
            addRow(QString::fromLatin1(paper.file), values);
        }
        addRow(QStringLiteral("Rgvkopf.DB"), {{QStringLiteral("R_ID"), 1 + offset},
                                              {QStringLiteral("R_ObjektNr"), 50},
                                              {QStringLiteral("R_KundenNr"), nr}});
    }
    // A single yes is enough: the check below expects exactly one question.
    presenter.answers = {true};
    renumber(customerWithNr(12), 15);
    EXPECT_EQ(presenter.texts(Kind::Question), QStringList{RenumberQuestionText()});
    // The template of customer 12 follows him to 15, while the template with id 101 stays with
    // customer 20.
    EXPECT_EQ(intOf("Rgvkopf.DB", 1, "R_KundenNr"), 15);
    EXPECT_EQ(intOf("Rgvkopf.DB", 101, "R_KundenNr"), 20);
    for (const auto& paper : datatest::Papers()) {
        SCOPED_TRACE(std::string(paper.file) + " " + std::to_string(paper.id));
        // Papers() gives the expected result for each paper. For example, Rechkopf 2, booked,
        // keeps 12, and Angkopf 1, unprinted, moves to 15. The copy with id plus 100 always stays
        // 20.
        EXPECT_EQ(intOf(paper.file, paper.id, "R_KundenNr"), paper.follows ? 15 : 12);
        EXPECT_EQ(intOf(paper.file, paper.id + 100, "R_KundenNr"), 20);
    }
    // The one object named customer 12 and now names 15.
    EXPECT_EQ(column(QStringLiteral("Objekte.DB"), QStringLiteral("O_Kunde")), QList<int>{15});
}

// The account a paper carries is the customer's number where he has no
// account of his own: it follows the number, an account of his own stays.
TEST_F(PartnerRenumber, AnUnprintedPapersAccountFollowsOnlyWhereItWasTheCustomersNumber) {
    // Trace of the third case: the customer's own account is 12, the same as his old number. The
    // paper's 12 is therefore his account and not his number, so it stays 12 while R_KundenNr
    // moves to 15.
    const struct {
        const char* name;
        double customerAccount;
        int paperAccount;
        int expected;
    } cases[] = {
        {"his number", 0, 12, 15},
        {"his own account", 4711, 4711, 4711},
        {"his own account is his old number", 12, 12, 12},
        {"an account typed on the paper", 0, 9000, 9000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case empties the tables first, so its rows can reuse id 1 without clashing with the
        // rows of the case before.
        auto db = table::aliases::database(kDb);
        for (const char* file : {"Kunden.DB", "Rechkopf.DB", "Rgvkopf.DB"})
            db->emptyTable(QString::fromLatin1(file));
        addRow(QStringLiteral("Kunden.DB"), {{QStringLiteral("K_ID"), 1},
                                             {QStringLiteral("K_Nr"), 12},
                                             {QStringLiteral("K_FibuKonto"), c.customerAccount}});
        for (const char* file : {"Rechkopf.DB", "Rgvkopf.DB"})
            addRow(QString::fromLatin1(file), {{QStringLiteral("R_ID"), 1},
                                               {QStringLiteral("R_Nr"), QStringLiteral("*000001")},
                                               {QStringLiteral("R_KundenNr"), 12},
                                               {QStringLiteral("R_FKontoNr"), c.paperAccount}});
        // Clears the boxes of the previous case and gives a fresh yes, because the previous answer
        // has been used up.
        presenter.boxes.clear();
        presenter.answers = {true};
        renumber(customerWithNr(12), 15);
        for (const char* file : {"Rechkopf.DB", "Rgvkopf.DB"}) {
            EXPECT_EQ(intOf(file, 1, "R_KundenNr"), 15) << file;
            EXPECT_EQ(intOf(file, 1, "R_FKontoNr"), c.expected) << file;
        }
    }
}

// An incoming invoice of the supplier takes over his printed orders by his
// number, and his incoming invoices book turnover and journal by it until
// they are handed to payment monitoring.
TEST_F(PartnerRenumber, ASupplierTakesHisOrdersNotYetReceivedAndHisIncomingInvoices) {
    addRow(QStringLiteral("Liefrnt.db"),
           {{QStringLiteral("K_ID"), 1}, {QStringLiteral("K_Nr"), 4}});
    // An order stays on the old number only when it is printed and every line has been delivered
    // at least as ordered. Order 5 (5 of 5, 4 of 3) is received; order 4 (1 of 3) is only partly
    // delivered, so it follows.
    const struct {
        const char* name;
        int id;
        int state;                              // 0 open, 1 printed
        QList<std::pair<double, double>> lines; // ordered, delivered
        bool follows;
    } orders[] = {
        {"open", 1, 0, {{5, 0}}, true},
        {"open without lines", 2, 0, {}, true},
        {"printed, nothing delivered", 3, 1, {{5, 0}}, true},
        {"printed, partly delivered", 4, 1, {{5, 5}, {3, 1}}, true},
        {"printed, received", 5, 1, {{5, 5}, {3, 4}}, false},
    };
    // The line ids run across all orders, so S_ID stays unique.
    int lineId = 0;
    for (const auto& o : orders) {
        addRow(QStringLiteral("Bestkopf.DB"),
               {{QStringLiteral("R_ID"), o.id},
                {QStringLiteral("R_Nr"), QStringLiteral("B%1").arg(o.id)},
                {QStringLiteral("R_LiefNr"), 4},
                {QStringLiteral("R_FKontoNr"), 4},
                {QStringLiteral("R_RgState"), o.state}});
        for (const auto& [ordered, delivered] : o.lines)
            addRow(QStringLiteral("Bestsatz.DB"), {{QStringLiteral("S_ID"), ++lineId},
                                                   {QStringLiteral("S_Ref"), o.id},
                                                   {QStringLiteral("S_Menge"), ordered},
                                                   {QStringLiteral("S_LieferMenge"), delivered}});
    }
    addRow(QStringLiteral("ERKopf.DB"), {{QStringLiteral("R_ID"), 1},
                                         {QStringLiteral("R_Nr"), QStringLiteral("ER1")},
                                         {QStringLiteral("R_KundenNr"), 4},
                                         {QStringLiteral("R_FKontoNr"), 4}});
    // The supplier is renumbered through the shared table, so it has to be located by number 4
    // before renumber edits it.
    table::Table& t = shared(dm->TabLieferant());
    ASSERT_TRUE(t.locate({QStringLiteral("K_Nr")}, {4}));
    presenter.answers = {true};
    renumber(t, 7);
    EXPECT_EQ(presenter.texts(Kind::Question), QStringList{RenumberQuestionText()});
    for (const auto& o : orders) {
        SCOPED_TRACE(o.name);
        EXPECT_EQ(intOf("Bestkopf.DB", o.id, "R_LiefNr"), o.follows ? 7 : 4);
        EXPECT_EQ(intOf("Bestkopf.DB", o.id, "R_FKontoNr"), o.follows ? 7 : 4);
    }
    EXPECT_EQ(intOf("ERKopf.DB", 1, "R_KundenNr"), 7);
    EXPECT_EQ(intOf("ERKopf.DB", 1, "R_FKontoNr"), 7);

    // "Nein" keeps the number and everything on it.
    presenter.boxes.clear();
    // A no leaves K_Nr at 7, and the incoming invoice stays on 7 with it.
    presenter.answers = {false};
    renumber(t, 9);
    EXPECT_EQ(column(QStringLiteral("Liefrnt.db"), QStringLiteral("K_Nr")), QList<int>{7});
    EXPECT_EQ(intOf("ERKopf.DB", 1, "R_KundenNr"), 7);
}

} // namespace
