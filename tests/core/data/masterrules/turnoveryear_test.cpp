/*
 * Checks how scrolling the customer, supplier and article tables brings each record's year field
 * to the year that is shown, and how the master forms are told about it. For the duration of each
 * test the fixture replaces the global form-hook registry and the global TodayYear, and TearDown
 * puts both back. The form helper builds hooks that report whether the turnover tab is visible and
 * count chart redraws and record-position calls. scrollToSecond resets those counters just before
 * the move to the second row, so they count only that one scroll.
 */
#include "core/data/masterrules/masterformhooks.h"
#include "core/data/masterrules/turnover.h"
#include "core/data/recordrulesfixture.h"
#include "platform/table/table.h"

#include <functional>

namespace {

using datatest::RecordRules;

// The forms' hooks are closed and the shown year is 2031 for every test.
class TurnoverYear : public RecordRules {
protected:
    void SetUp() override {
        RecordRules::SetUp();
        // The registry and year are saved before being overwritten so TearDown can restore exactly
        // what was there; otherwise later tests would see 2031 and these hooks.
        m_savedHooks = MasterFormHooksRegistry();
        m_savedYear = TodayYear;
        MasterFormHooksRegistry() = {};
        TodayYear = 2031;
    }
    void TearDown() override {
        MasterFormHooksRegistry() = m_savedHooks;
        TodayYear = m_savedYear;
        RecordRules::TearDown();
    }
    // A form whose turnover tab is visible or not; counts its redraws.
    MasterFormHooks form(bool turnoverVisible) {
        MasterFormHooks hooks;
        hooks.turnoverTabVisible = [turnoverVisible] { return turnoverVisible; };
        // The lambdas capture this, so the hooks must not outlive the fixture; TearDown restores
        // the saved registry before the fixture goes away.
        hooks.redrawTurnoverChart = [this] { ++redraws; };
        hooks.showRecordPosition = [this] { ++positions; };
        return hooks;
    }
    // Opens the object and moves from the first to the second row; the
    // counters count that move only.
    table::Table& scrollToSecond(table::Table& t) {
        if (!t.isOpen())
            t.open();
        t.refresh();
        t.first();
        // Counters are cleared after first() so that any redraw caused by opening or reaching the
        // first row is not counted.
        redraws = positions = 0;
        t.next();
        return t;
    }
    int redraws = 0;
    int positions = 0;

private:
    // Holds the hooks registered before SetUp, so they can be restored.
    MasterFormHookSet m_savedHooks;
    int m_savedYear = 0;
};

struct FormCase {
    const char* name;
    bool formOpen;
    bool turnoverVisible;
};
// Closed form, open form with the tab hidden, and open form with the tab visible. Only the last of
// these should make customers follow the year and the chart redraw.
const FormCase kForms[] = {
    {"form closed", false, false},
    {"turnover tab hidden", true, false},
    {"turnover tab visible", true, true},
};

// The customer follows the shown year only while its form shows the turnover.
TEST_F(TurnoverYear, ACustomerTakesTheShownYearOnlyUnderAVisibleTurnoverTab) {
    for (const FormCase& c : kForms) {
        SCOPED_TRACE(c.name);
        // The loop runs every case against the same database, so the customer table is emptied and
        // refilled with year 2020 each time.
        table::aliases::database(datatest::kDb)->emptyTable(QStringLiteral("Kunden.DB"));
        for (int id : {1, 2})
            addRow(QStringLiteral("Kunden.DB"), {{QStringLiteral("K_ID"), id},
                                                 {QStringLiteral("K_Nr"), id},
                                                 {QStringLiteral("K_Aktjahr"), 2020}});
        // A default MasterFormHooks stands for a closed form.
        MasterFormHooksRegistry().customerForm =
            c.formOpen ? form(c.turnoverVisible) : MasterFormHooks{};
        table::Table& t = scrollToSecond(dm->TabKunden());
        EXPECT_FALSE(t.isEditing());
        // Both customers, including the one reached by first(), must change to 2031 or both stay
        // at 2020.
        const int expected = c.turnoverVisible ? 2031 : 2020;
        EXPECT_EQ(column(QStringLiteral("Kunden.DB"), QStringLiteral("K_Aktjahr")),
                  (QList<int>{expected, expected}));
        EXPECT_EQ(redraws, c.turnoverVisible ? 1 : 0);
    }
}

// Suppliers and articles follow the shown year on every scroll; their
// charts are redrawn only under a visible turnover tab.
TEST_F(TurnoverYear, SuppliersAndArticlesAlwaysTakeTheShownYear) {
    for (const FormCase& c : kForms) {
        SCOPED_TRACE(c.name);
        auto db = table::aliases::database(datatest::kDb);
        db->emptyTable(QStringLiteral("Liefrnt.db"));
        db->emptyTable(QStringLiteral("Artikel.DB"));
        for (int id : {1, 2}) {
            addRow(QStringLiteral("Liefrnt.db"), {{QStringLiteral("K_ID"), id},
                                                  {QStringLiteral("K_Nr"), id},
                                                  {QStringLiteral("K_Aktjahr"), 2020}});
            addRow(QStringLiteral("Artikel.DB"),
                   {{QStringLiteral("A_ID"), id},
                    {QStringLiteral("A_ObjID"), 0},
                    {QStringLiteral("A_ArtNo"), QStringLiteral("00000%1").arg(id)},
                    {QStringLiteral("A_AktJahr"), 2020}});
        }
        const MasterFormHooks hooks = c.formOpen ? form(c.turnoverVisible) : MasterFormHooks{};
        MasterFormHooksRegistry().supplierForm = hooks;
        MasterFormHooksRegistry().articleForm = hooks;
        EXPECT_FALSE(scrollToSecond(dm->TabLieferant()).isEditing());
        EXPECT_EQ(redraws, c.turnoverVisible ? 1 : 0);
        EXPECT_FALSE(scrollToSecond(dm->TabArtikel()).isEditing());
        // scrollToSecond clears the counters again, so the article scroll must produce one redraw
        // of its own.
        EXPECT_EQ(redraws, c.turnoverVisible ? 1 : 0);
        // Unlike customers, suppliers and articles take 2031 in every case, whether or not the
        // form is open.
        EXPECT_EQ(column(QStringLiteral("Liefrnt.db"), QStringLiteral("K_Aktjahr")),
                  (QList<int>{2031, 2031}));
        EXPECT_EQ(column(QStringLiteral("Artikel.DB"), QStringLiteral("A_AktJahr")),
                  (QList<int>{2031, 2031}));
    }
}

// Aligning the year posts the record in passing; a loop over the table still
// visits every row once.
TEST_F(TurnoverYear, ALoopOverSuppliersVisitsEachOnceWhileTheyAreAligned) {
    for (int id : {1, 2, 3})
        addRow(QStringLiteral("Liefrnt.db"), {{QStringLiteral("K_ID"), id},
                                              {QStringLiteral("K_Nr"), id},
                                              {QStringLiteral("K_Aktjahr"), 2020}});
    table::Table& t = dm->TabLieferant();
    if (!t.isOpen())
        t.open();
    t.refresh();
    QList<int> visited;
    // The size cap stops the loop if posting the year during the scroll kept moving the cursor
    // back; the expectation then fails instead of the test hanging.
    for (t.first(); !t.eof() && !t.isEmpty() && visited.size() < 10; t.next())
        visited.append(t.field(QStringLiteral("K_Nr")).asInteger());
    EXPECT_EQ(visited, (QList<int>{1, 2, 3}));
    EXPECT_EQ(column(QStringLiteral("Liefrnt.db"), QStringLiteral("K_Aktjahr")),
              (QList<int>{2031, 2031, 2031}));
}

// While the article form exists, each article shows its suppliers' rows.
TEST_F(TurnoverYear, TheArticleFormShowsTheSuppliersOfTheCurrentArticle) {
    for (int id : {1, 2})
        addRow(QStringLiteral("Artikel.DB"),
               {{QStringLiteral("A_ID"), id},
                {QStringLiteral("A_ObjID"), 0},
                {QStringLiteral("A_ArtNo"), QStringLiteral("00000%1").arg(id)},
                {QStringLiteral("A_AktJahr"), 2031}});
    // Rows 1 and 2 link article 000001 to suppliers 11 and 12; row 3 links article 000002 to
    // supplier 13.
    for (int id : {1, 2, 3})
        addRow(QStringLiteral("Liefart.db"),
               {{QStringLiteral("A_ID"), id},
                {QStringLiteral("A_LieferantID"), 10 + id},
                {QStringLiteral("A_ArtNo"), QStringLiteral("00000%1").arg(id == 3 ? 2 : 1)}});
    MasterFormHooksRegistry().articleForm = form(false);
    scrollToSecond(dm->TabArtikel());
    table::Table& suppliers = dm->TabLiefArt();
    ASSERT_TRUE(suppliers.isOpen());
    QList<int> shown;
    for (suppliers.first(); !suppliers.eof() && !suppliers.isEmpty(); suppliers.next())
        shown.append(suppliers.field(QStringLiteral("A_LieferantID")).asInteger());
    // After scrolling to the second article, only row 3's supplier 13 is shown, and the
    // row-position hook was called once for that scroll.
    EXPECT_EQ(shown, QList<int>{13});
    EXPECT_EQ(positions, 1);
}

} // namespace
