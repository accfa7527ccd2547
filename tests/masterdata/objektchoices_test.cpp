/*
 * Tests the object-editing helpers on a fixture with object 10 of customer 100, customer 200, and
 * emergency services 3 to 5, of which object 10 already lists 3 and 4. TakeObjektKunde and
 * TakeObjektNotdienst are checked for which choices put the row into editing and which are
 * refused, and whether a refusal shows an error. The form-type functions are checked against fixed
 * cases. TimerWorkHold is checked to give back the timer-work state it found, however its enter
 * and leave calls pair up.
 */
#include "core/data/timerworkpause.h"
#include "masterdata/objektchoices.h"
#include "masterdata/objektprinttypes.h"
#include "objektfixture.h"

using namespace Qt::StringLiterals;
using Kind = MessagePresenter::Kind;

namespace {

class ObjektChoices : public masterdatatest::ObjektFixture {
protected:
    void SetUp() override {
        ObjektFixture::SetUp();
        addObjekt(1, 10, 100);
        addCustomer(2, 200);
        for (int nr : {3, 4, 5})
            addRow(u"Notdnst.DB"_s, {{u"ND_ID"_s, nr}, {u"ND_Nr"_s, nr}});
        // Object 10 already lists services 3 and 4, so 5 is the only service a row of it can newly
        // take.
        addRow(u"ObjektND.DB"_s, {{u"OND_ID"_s, 1}, {u"OND_ObjNr"_s, 10}, {u"OND_NdNr"_s, 3}});
        addRow(u"ObjektND.DB"_s, {{u"OND_ID"_s, 2}, {u"OND_ObjNr"_s, 10}, {u"OND_NdNr"_s, 4}});
    }
    // Calls objekt(10) before taking the shared table. A missing row fails the test, but the table
    // is still returned.
    table::Table& notdienstRow(int id) {
        objekt(10);
        table::Table& t = shared(dm->TabObjND());
        EXPECT_TRUE(t.locate({u"OND_ID"_s}, {id}));
        return t;
    }
};

TEST_F(ObjektChoices, TheSameCustomerOrNoneLeavesTheObjectUntouched) {
    // 0 (no customer) and 100 (the object's current one) must both be refused without starting an
    // edit.
    for (int chosen : {0, 100}) {
        table::Table& t = objekt(10);
        EXPECT_FALSE(TakeObjektKunde(t, chosen)) << chosen;
        EXPECT_FALSE(t.isEditing()) << chosen;
    }
    table::Table& t = objekt(10);
    EXPECT_TRUE(TakeObjektKunde(t, 200));
    EXPECT_TRUE(t.isEditing());
    EXPECT_EQ(t.field(u"O_Kunde"_s).asInteger(), 200);
    // The changed customer is cancelled, never posted.
    t.cancel();
}

TEST_F(ObjektChoices, AnEmergencyServiceTheObjectHasIsRefused) {
    table::Table& t = notdienstRow(1);
    // Row 1 holds service 3. Choosing 4, which row 2 already holds, is refused with an error box
    // and leaves the row unedited.
    EXPECT_FALSE(TakeObjektNotdienst(t, 10, 4));
    EXPECT_EQ(presenter.texts(Kind::Error),
              QStringList{u"Dieser Notdienst ist bereits in der Liste enthalten!"_s});
    EXPECT_FALSE(t.isEditing());
    EXPECT_EQ(t.field(u"OND_NdNr"_s).asInteger(), 3);

    presenter.boxes.clear();
    // 0 and 3, the row's own current service, are refused silently: the box list cleared above
    // must still be empty after these calls and the accepted 5.
    for (int chosen : {0, 3})
        EXPECT_FALSE(TakeObjektNotdienst(t, 10, chosen)) << chosen;
    EXPECT_TRUE(TakeObjektNotdienst(t, 10, 5));
    EXPECT_TRUE(presenter.boxes.isEmpty());
    EXPECT_EQ(t.field(u"OND_NdNr"_s).asInteger(), 5);
    t.post();
    // Row 1 now holds 5 and row 2 still holds 4.
    EXPECT_EQ(column(u"ObjektND.DB"_s, u"OND_NdNr"_s), (QList<int>{5, 4}));
}

TEST_F(ObjektChoices, ThePrintFormTypesFollowTheReportScopeAndThePage) {
    const struct {
        QVariant scope;
        int type;
    } cases[] = {{QVariant(), 26000}, {1, 26000}, {2, 27000}, {3, 28000}, {0, 28000}};
    // A null QVariant is expected to map like scope 1, and scope 0 like scope 3.
    for (const auto& c : cases)
        EXPECT_EQ(BerichtFormType(c.scope), c.type) << c.scope.toString().toStdString();
    EXPECT_EQ(MieterGroupFormType(true), 70000);
    EXPECT_EQ(MieterGroupFormType(false), 36000);
}

TEST_F(ObjektChoices, AFocusHoldGivesBackTheTimerWorkItFound) {
    for (bool wasOn : {true, false}) {
        SCOPED_TRACE(wasOn);
        // With wasOn false, neither leave nor the destructor may switch timer work on.
        wasOn ? dm->EnableTimerWork() : dm->DisableTimerWork();
        {
            TimerWorkHold hold;
            hold.enter();
            EXPECT_FALSE(dm->IsTimerWorkEnabled());
            hold.enter(); // a second field of the same group
            // One leave after two enters already restores the state, so nested enters are not
            // counted.
            hold.leave();
            EXPECT_EQ(dm->IsTimerWorkEnabled(), wasOn);
            hold.enter();
        } // the form closes while a grid has the focus
        // The hold is destroyed while entered, and its destructor must restore the state found at
        // the first enter.
        EXPECT_EQ(dm->IsTimerWorkEnabled(), wasOn);
    }
}

} // namespace
