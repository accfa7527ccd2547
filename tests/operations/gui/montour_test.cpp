/*
 * Exercises the monthly tour overview on a month two months before today, which SetUp fills with
 * two daily lists of tour 1, each with object 10 and one activity. The overview shows the month in
 * three grids (tours, objects, activities) with one column per day. Tests click, double-click and
 * right-click cells to reach the delivery-note button, the popup and the pick-and-drop move of an
 * activity. The delivery-note editor comes from a registry that SetUp empties and TearDown
 * restores, so tests install a stub when they need one. The rights of functions 15, 16 and 18
 * decide which changes and prints are offered.
 */
#include "commercial/documents/deliverynoteentries.h"
#include "core/gui/rightsgate.h"
#include "core/rightsfixture.h"
#include "core/values/calendar.h"
#include "operations/dailylistfixture.h"
#include "operations/gui/tf_editmontour.h"
#include "platform/table/table.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

using namespace Qt::StringLiterals;
using Kind = MessagePresenter::Kind;

namespace {

// A month two months back (no today column): tour 1 has lists on the 3rd
// (object 10 with activity 1) and on the 5th (object 10 with activity 2).
class MonTourForm : public operationstest::Generation {
protected:
    // Every right of the daily lists; the rights tests narrow it.
    rightstest::LoggedInUser user{
        {15, rbAllRights}, {16, rbAllRights}, {17, rbAllRights}, {18, rbAllRights}};
    void SetUp() override {
        Generation::SetUp();
        m_savedEntries = DeliveryNoteEntriesRegistry();
        DeliveryNoteEntriesRegistry() = {};
        // The first of the month two months back, so no day shown is today; addDays(2) and
        // addDays(4) below are the 3rd and the 5th.
        month = QDate(today.year(), today.month(), 1).addMonths(-2);
        addActiveObject(10, 100, u"Haus A"_s);
        for (int nr = 1; nr <= 2; ++nr)
            addTaetigkeit(nr, u"Arbeit %1"_s.arg(nr));
        addDailyTour(1, 1, month.addDays(2));
        addDailyTour(2, 1, month.addDays(4));
        addDailyObject(1, 1, 10);
        addDailyObject(2, 2, 10);
        addActivity(1, 1, 10, 0, 1);
        addActivity(2, 2, 10, 0, 2);
    }
    void TearDown() override {
        DeliveryNoteEntriesRegistry() = m_savedEntries;
        Generation::TearDown();
    }
    QDate month;

private:
    DeliveryNoteEntries m_savedEntries;
};

TEST_F(MonTourForm, AMonthWithoutListsShowsNoWindow) {
    // The month before the fixture's has no daily lists, so only the error is shown.
    ShowMonTourForm(month.addMonths(-1));
    EXPECT_EQ(presenter.texts(Kind::Error), QStringList{u"Keine Tageslisten gefunden!"_s});
}

TEST_F(MonTourForm, TheMonthOpensWithItsCaptionAndGrids) {
    TF_EditMonTour form;
    ASSERT_TRUE(form.openMonth(month));
    EXPECT_EQ(form.windowTitle(), u"Tourenübersicht für "_s + GetMonthName(month.month()) + u' ' +
                                      QString::number(month.year()));
    EXPECT_FALSE(form.backButton().isEnabled());
    EXPECT_FALSE(form.forwardButton().isEnabled());
    QTableWidget& tours = form.grid(MonthGrid::Tours);
    // Column 0 holds the row labels, so day d sits in column d; row 1 is tour 1.
    EXPECT_EQ(tours.columnCount(), month.daysInMonth() + 1);
    EXPECT_EQ(tours.item(1, 0)->text(), u"1:"_s);
    EXPECT_EQ(tours.item(1, 3)->text(), u"1"_s);
    EXPECT_EQ(form.grid(MonthGrid::Objects).item(1, 3)->text(), u"0:01"_s);
    EXPECT_EQ(form.grid(MonthGrid::Activities).item(1, 3)->text(), u"O"_s);
    // The emptied registry has no editor, so the button stays off and its tooltip says why.
    EXPECT_FALSE(form.deliveryNoteButton().isEnabled());
    EXPECT_FALSE(form.deliveryNoteButton().toolTip().isEmpty()) << "not installed";
}

TEST_F(MonTourForm, TheDeliveryNoteOfAnObjectsDayGoesThroughTheInstalledEditor) {
    QList<QVariantList> calls;
    // The stub records each call and returns 55, which must end up in A_LsID of the list object.
    DeliveryNoteEntriesRegistry().editLieferschein = [&](const QString& nr, int objektNr,
                                                         bool autoInvoice, int lsTyp, int creator) {
        calls.append({nr, objektNr, autoInvoice, lsTyp, creator});
        return 55;
    };
    TF_EditMonTour form;
    ASSERT_TRUE(form.openMonth(month));
    // A tour cell does not enable the button; the object cell of the 5th does, and the note goes
    // to list object 2.
    form.clickCell(MonthGrid::Tours, 1, 3);
    EXPECT_FALSE(form.deliveryNoteButton().isEnabled());
    form.clickCell(MonthGrid::Objects, 1, 5);
    ASSERT_TRUE(form.deliveryNoteButton().isEnabled());
    form.deliveryNoteButton().click();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0], (QVariantList{QString(), 10, true, kLsTypTageslisten, 2}));
    EXPECT_EQ(open(u"TglObj.DB"_s)->lookup({u"A_TOID"_s}, {2}, u"A_LsID"_s).toInt(), 55);
}

TEST_F(MonTourForm, AnActivityPickedUpMovesToTheTourDayItIsDroppedOn) {
    TF_EditMonTour form;
    ASSERT_TRUE(form.openMonth(month));
    // A right-click picks up the activity of the 3rd; dropping it on an object cell is refused and
    // ends the pick.
    form.rightClickCell(MonthGrid::Activities, 1, 3);
    ASSERT_TRUE(form.picking());
    form.rightClickCell(MonthGrid::Objects, 1, 5);
    EXPECT_FALSE(form.picking());
    EXPECT_EQ(presenter.texts(Kind::Error), QStringList{u"Ungültige Auswahl!"_s});
    form.rightClickCell(MonthGrid::Activities, 1, 3);
    // Dropped on tour 1's cell for the 5th, the activity joins list 2. The 3rd's object row and
    // daily list, now empty, are deleted.
    form.rightClickCell(MonthGrid::Tours, 1, 5);
    EXPECT_FALSE(form.picking());
    QList<int> tourIds;
    for (const QVariantMap& a : rows(u"TglTaet.DB"_s))
        tourIds.append(a.value("A_TourID").toInt());
    EXPECT_EQ(tourIds, (QList<int>{2, 2}));
    EXPECT_EQ(count(u"TglObj.DB"_s), 1) << "the emptied object row went";
    EXPECT_EQ(count(u"TglTour.DB"_s), 1) << "and the list left without work";
    EXPECT_EQ(form.grid(MonthGrid::Tours).item(1, 3)->text().trimmed(), QString());
    EXPECT_EQ(form.grid(MonthGrid::Tours).item(1, 5)->text(), u"1"_s);
}

// The changes of the overview need the daily-list rights: "ändern" of 15,
// and for a past day (the fixture's month) "ändern" of 16 besides. Without
// them the popup stays shut, an entry reached anyway is refused naming the
// function, a cell cannot be picked up, and no daily-list table changes.
TEST_F(MonTourForm, ChangesNeedTheDailyListRightsAndAPastDayTheRightOf16) {
    // refusedFunction names the function whose refusal text is expected; 0 means the changes go
    // through.
    const struct {
        const char* what;
        quint8 lists;
        quint8 past;
        int refusedFunction; // 0: allowed
    } cases[] = {
        {"view only", rbView, rbView, 15},
        {"no past-day right", rbView | rbEdit, rbView, 16},
        {"both rights", rbView | rbEdit, rbView | rbEdit, 0},
    };
    const QStringList tables = {u"TglTour.DB"_s, u"TglObj.DB"_s, u"TglTaet.DB"_s};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own user with the case's rights on 15 and 16 and only view on 17 and
        // 18. Boxes are cleared and the three tables snapshotted, so each case is judged on its
        // own.
        rightstest::LoggedInUser who{{15, c.lists}, {16, c.past}, {17, rbView}, {18, rbView}};
        presenter.boxes.clear();
        QList<QList<QVariantMap>> before;
        for (const QString& t : tables)
            before.append(rows(t));
        TF_EditMonTour form;
        ASSERT_TRUE(form.openMonth(month));
        const bool allowed = c.refusedFunction == 0;

        // In this popup, the third entry marks the appointment done. It is enabled only when both
        // rights are held, and otherwise the menu is not shown at all.
        form.doubleClickCell(MonthGrid::Activities, 1, 3); // an open activity of a past day
        QAction* done = form.popup().actions().at(2);
        ASSERT_EQ(done->text(), u"Termin erledigt setzen"_s);
        EXPECT_EQ(done->isEnabled(), allowed);
        EXPECT_EQ(form.popup().isVisible(), allowed) << "no menu of greyed entries";
        form.popup().hide();
        // Reached anyway, as a key would: the gate's entry of the item.
        for (const RightsGate::Entry& e : RightsGate::of(form).entries())
            if (e.control == done)
                e.reach();
        form.rightClickCell(MonthGrid::Activities, 1, 3); // picks the cell up to move it
        EXPECT_EQ(form.picking(), allowed);
        form.rightClickCell(MonthGrid::Activities, 0, 0); // drops nowhere

        // Refused cases give exactly two texts, one for the reached entry and one for the pick,
        // both naming the refused function, and leave all three tables as they were. The allowed
        // case turns the cell to E.
        const QStringList refusals = presenter.texts(Kind::Info);
        if (allowed) {
            EXPECT_TRUE(refusals.isEmpty());
            EXPECT_EQ(form.grid(MonthGrid::Activities).item(1, 3)->text(), u"E"_s);
        } else {
            ASSERT_EQ(refusals.size(), 2);
            for (const QString& text : refusals)
                EXPECT_TRUE(text.startsWith(
                    u"Sie haben keine Berechtigung für diese Funktion.\rFunktion %1 "_s.arg(
                        c.refusedFunction)))
                    << text.toStdString();
            for (qsizetype i = 0; i < tables.size(); ++i)
                EXPECT_EQ(rows(tables[i]), before[i]) << tables[i].toStdString();
        }
    }
}

// A view-only user sees the plans but prints, deletes and records nothing.
TEST_F(MonTourForm, WithoutTheirRightsPrintingDeletingAndTheDeliveryNoteAreNotOffered) {
    // A stub editor is installed, so a disabled delivery-note button can only come from the
    // missing right of 18.
    DeliveryNoteEntriesRegistry().editLieferschein = [](const QString&, int, bool, int, int) {
        return 1;
    };
    rightstest::LoggedInUser who{
        {15, rbView | rbEdit}, {16, rbAllRights}, {17, rbView}, {18, rbView}};
    TF_EditMonTour form;
    ASSERT_TRUE(form.openMonth(month));
    // The user lacks the print right, so the print buttons are hidden while their preview
    // counterparts stay visible.
    for (const char* name : {"sbtnPrint", "SpeedButton1", "sbtnPrintObjlist"})
        EXPECT_TRUE(form.button(QString::fromLatin1(name)).isHidden()) << name;
    for (const char* name : {"sbtnPreview", "SpeedButton2", "sbtnPrevObjList"})
        EXPECT_FALSE(form.button(QString::fromLatin1(name)).isHidden()) << name;
    form.clickCell(MonthGrid::Objects, 1, 5);
    EXPECT_FALSE(form.deliveryNoteButton().isEnabled()) << "material needs 18 \"ändern\"";
    // Deleting, index 6, is off while inserting, index 5, stays on.
    QAction* remove = form.popup().actions().at(6);
    ASSERT_EQ(remove->text(), u"Termin löschen"_s);
    EXPECT_FALSE(remove->isEnabled());
    QAction* insert = form.popup().actions().at(5);
    EXPECT_TRUE(insert->isEnabled()) << "inserting needs the edit right only";
}

} // namespace
