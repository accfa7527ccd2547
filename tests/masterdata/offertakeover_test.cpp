/*
 * Tests taking an offer's activity positions over into the object-activity rows of object 10, with
 * object 20's row as a control that must never change. Offer A-100 stores its positions in reverse
 * key order and includes an article position. Offer A-200's second position names activity number
 * 99, which has no activity. Each test drives TakeOverOfferActivities with a scripted answer to
 * the keep-existing question and compares storedRows snapshots before and after, including the
 * rollback when the take-over throws.
 */
#include "masterdata/offertakeover.h"
#include "objektfixture.h"
#include "platform/errors.h"

using namespace Qt::StringLiterals;
using Kind = MessagePresenter::Kind;

namespace {

class OfferTakeOver : public masterdatatest::ObjektFixture {
protected:
    void SetUp() override {
        ObjektFixture::SetUp();
        addObjekt(1, 10);
        addObjekt(2, 20);
        addActivity(1, 5);
        addActivity(2, 6, 1);
        addActivity(3, 7);
        // Object 10's only row is activity 5 with its own date and values. A take-over that keeps
        // rows must update this row rather than add a second row for activity 5.
        addObjTaetig({1, 10, 5, 2, QDate(2026, 1, 5), u"A"_s, u"135"_s, 0, {}});
        addObjTaetig({2, 20, 6, 3, QDate(2026, 2, 1), {}, {}, 1, {}});
        addOffer(1, u"A-100"_s);
        // Keys against position order: the rows follow the positions.
        addPosition(14, 1, 4, 8, u"7"_s, 5);
        // The leading blank in " 5" must not stop this position from matching activity 5: its
        // interval 23 is what turns row 1's weekdays into "123".
        addPosition(13, 1, 3, 8, u" 5"_s, 23);
        addPosition(12, 1, 2, 1, u"6"_s, 22); // an article position
        // Position 1 is handled first although its key is lowest: activity 6 with interval 21
        // becomes row 3, ahead of activity 7 from position 4. Row ids continue after row 2 of
        // object 20.
        addPosition(11, 1, 1, 8, u"6"_s, 21);
        addOffer(2, u"A-200"_s);
        addPosition(21, 2, 1, 8, u"7"_s, 2);
        addPosition(22, 2, 2, 8, u"99"_s, 2); // no such activity
        // Snapshots for the checks after take-overs that must change nothing.
        before10 = storedRows(10);
        before20 = storedRows(20);
    }
    void addOffer(int id, const QString& nr) {
        addRow(u"Angkopf.DB"_s, {{u"R_ID"_s, id}, {u"R_Nr"_s, nr}, {u"R_ObjektNr"_s, 20}});
    }
    void addPosition(int id, int offer, int pos, int origin, const QString& src, int interval) {
        addRow(u"AngSatz.DB"_s, {{u"S_ID"_s, id},
                                 {u"S_Ref"_s, offer},
                                 {u"S_PosNr"_s, pos},
                                 {u"S_Origin"_s, origin},
                                 {u"S_SrcNr"_s, src},
                                 {u"S_Intervall"_s, interval}});
    }
    QStringList before10, before20;
    // The date every newly added row is expected to carry.
    const QString today = QDate::currentDate().toString(Qt::ISODate);
};

TEST_F(OfferTakeOver, IntervalsAboveTwentyBecomeWeekdays) {
    const struct {
        int interval, modus;
        const char* weekdays;
    } cases[] = {{5, 5, ""},         {20, 20, ""},       {21, 1, "1234567"},
                 {22, 1, "12"},      {23, 1, "123"},     {26, 1, "123456"},
                 {27, 1, "1234567"}, {35, 1, "1234567"}, {0, 0, ""}};
    // Up to 20, the interval is the mode itself, with no weekdays. 21 means mode 1 on all seven
    // days. 22 to 26 give the first interval−20 days, so 23 gives "123". 27 and above give all
    // seven again. 0 stays 0.
    for (const auto& c : cases) {
        const OfferActivityInterval got = OfferActivityIntervalOf(c.interval);
        EXPECT_EQ(got.modus, c.modus) << c.interval;
        EXPECT_EQ(got.weekdays, QString::fromLatin1(c.weekdays)) << c.interval;
    }
}

TEST_F(OfferTakeOver, AnUnknownOfferAsksNothingAndChangesNothing) {
    // An unknown offer number returns false before any question is asked.
    EXPECT_FALSE(TakeOverOfferActivities(objTaetig(10), u"A-999"_s));
    EXPECT_TRUE(presenter.boxes.isEmpty());
    EXPECT_EQ(storedRows(10), before10);
}

TEST_F(OfferTakeOver, KeepingTheRowsUpdatesTheOffersActivitiesAndAppendsTheOthers) {
    presenter.answers = {true};
    EXPECT_TRUE(TakeOverOfferActivities(objTaetig(10), u"A-100"_s));
    EXPECT_EQ(presenter.texts(Kind::Question), QStringList{u"Vorhandene Einträge beibehalten?"_s});
    // Row 1 keeps its id, date and other values but takes mode 1 and weekdays "123" from position
    // 3. Positions 1 and 4 add rows 3 and 4 dated today. The article position adds nothing.
    const QStringList expected = {
        u"1:5,1,2026-01-05,A,123,0,"_s,
        u"3:6,1,"_s + today + u",,1234567,1,"_s,
        u"4:7,5,"_s + today + u",,,0,"_s,
    };
    EXPECT_EQ(storedRows(10), expected);
    EXPECT_EQ(storedRows(20), before20);

    // The same offer again, rows kept: updated in place, no duplicates.
    presenter.answers = {true};
    EXPECT_TRUE(TakeOverOfferActivities(objTaetig(10), u"A-100"_s));
    EXPECT_EQ(storedRows(10), expected);
}

TEST_F(OfferTakeOver, NotKeepingTheRowsReplacesThemByTheOffersActivities) {
    presenter.answers = {false};
    EXPECT_TRUE(TakeOverOfferActivities(objTaetig(10), u"A-100"_s));
    // Row 1 is deleted and each non-article position becomes a new row in position order. Activity
    // 5 therefore comes back as row 4, dated today and without row 1's own values.
    EXPECT_EQ(storedRows(10), (QStringList{
                                  u"3:6,1,"_s + today + u",,1234567,1,"_s,
                                  u"4:5,1,"_s + today + u",,123,0,"_s,
                                  u"5:7,5,"_s + today + u",,,0,"_s,
                              }));
    EXPECT_EQ(storedRows(20), before20);
}

// An offer's activity renumbered since: a printed offer keeps the number
// printed on it, an offer not printed yet shows the new one, and either is
// taken over as the activity under its new number.
TEST_F(OfferTakeOver, AnActivityRenumberedSinceIsTakenOverUnderItsNewNumber) {
    // Offer 3 is marked printed and offer 4 is not. Each has one position with S_MatID 3 and
    // source number "7", which is activity 3's number before the renumbering below.
    for (const auto& [id, printed] : {std::pair{3, 1}, std::pair{4, 0}}) {
        addRow(u"Angkopf.DB"_s, {{u"R_ID"_s, id},
                                 {u"R_Nr"_s, u"A-%1"_s.arg(id)},
                                 {u"R_ObjektNr"_s, 20},
                                 {u"R_Drucke"_s, printed}});
        addRow(u"AngSatz.DB"_s, {{u"S_ID"_s, 10 * id},
                                 {u"S_Ref"_s, id},
                                 {u"S_PosNr"_s, 1},
                                 {u"S_PosTyp"_s, 1},
                                 {u"S_Origin"_s, 8},
                                 {u"S_MatID"_s, 3},
                                 {u"S_SrcNr"_s, u"7"_s},
                                 {u"S_Intervall"_s, 5}});
    }
    table::Table& activities = shared(dm->TabTaetig());
    ASSERT_TRUE(activities.locate({u"T_ID"_s}, {3}));
    presenter.answers = {true};
    activities.edit();
    // Activity 3 goes from number 7 to 17. The true answer is queued before the post.
    activities.field(u"T_Nr"_s).setValue(17);
    activities.post();
    auto positions = open(u"AngSatz.DB"_s);
    for (const auto& [lineId, shown] : {std::pair{30, u"7"_s}, std::pair{40, u"17"_s}}) {
        ASSERT_TRUE(positions->locate({u"S_ID"_s}, {lineId}));
        EXPECT_EQ(positions->field(u"S_SrcNr"_s).asString(), shown) << lineId;
    }

    for (const char* offer : {"A-3", "A-4"}) {
        SCOPED_TRACE(offer);
        presenter.answers = {false};
        EXPECT_TRUE(TakeOverOfferActivities(objTaetig(10), QString::fromLatin1(offer)));
        const QStringList rows = storedRows(10);
        // Row 1 is replaced, so the single row left must be activity 17 with mode 5, whatever
        // number the offer shows.
        ASSERT_EQ(rows.size(), 1);
        EXPECT_TRUE(rows.first().section(u':', 1).startsWith(u"17,5,"_s))
            << rows.first().toStdString();
    }
}

TEST_F(OfferTakeOver, AFailingTakeOverLeavesTheRowsAsTheyWere) {
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        presenter.answers = {keep};
        table::Table& rows = objTaetig(10);
        try {
            // A-200's first position is valid and its second names activity 99. The error
            // therefore comes partway through, yet in both modes the rows must match the snapshot.
            TakeOverOfferActivities(rows, u"A-200"_s);
            ADD_FAILURE() << "the take-over went through";
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(), u"Das Angebot wurde nicht übernommen:\r"
                                   u"Objekt-Tätigkeit: Sie müssen eine gültige Nummer eingeben"_s);
        }
        EXPECT_EQ(storedRows(10), before10);
        EXPECT_FALSE(rows.isEditing());
        // The table passed in must also end outside editing, still holding object 10's one row.
        EXPECT_EQ(rows.recordCount(), 1);
    }
    // A row another workstation edits cannot be deleted: nothing is taken over.
    datatest::HeldElsewhere held(u"ObjTaet.db"_s, u"TS_ID"_s, 1);
    presenter.answers = {false};
    // Replacing needs row 1 deleted, which the lock held elsewhere prevents, so the call throws
    // and the rows stay as they were.
    EXPECT_THROW(TakeOverOfferActivities(objTaetig(10), u"A-100"_s), DbError);
    EXPECT_EQ(storedRows(10), before10);
}

} // namespace
