/*
 * Drives the rights editors over a RightsStore that the fixture holds locked. UserRightsEditing is
 * built for one editing user: it lists lower-ranked users, applies clicks on right cells and group
 * slots, and stores the edited user on save or confirmation. GroupRightsEditing does the same for
 * group slots. Edits change the editor's record and, for group clicks, the store's in-memory list
 * at once, while saved() loads a second store from disk to show what was actually written. The
 * validators for user names, passwords and group names are checked last.
 */
#include "core/framefixture.h"
#include "core/rights/credentials.h"
#include "core/rights/rightsediting.h"
#include "core/rights/rightsstore.h"
#include "core/rightsfixture.h"

#include <gtest/gtest.h>

using namespace rightstest;
using Kind = MessagePresenter::Kind;

namespace {

// Sets every right bit on functions 1 to 80, so master and submaster start equal before the
// submaster's gaps are cut.
TUserRec AllRights(TUserRec rec) {
    for (int nr = 1; nr <= 80; ++nr)
        rec.rights.set(nr, rbAllRights);
    return rec;
}

class RightsEditing : public frametest::ProgramDirFixture {
protected:
    void SetUp() override {
        ProgramDirFixture::SetUp();
        master = AllRights(User(QStringLiteral("Chef"), QStringLiteral("Geheim1"), ukMaster));
        // The submaster lacks the delete right of 24 and everything of 30.
        submaster =
            AllRights(User(QStringLiteral("Buero"), QStringLiteral("buero12"), ukSubmaster));
        submaster.rights.set(24, rbAllRights & ~rbDelete);
        submaster.rights.set(30, 0);
        // Function 40 is cleared too, so the group in slot 5, which gives only 40, adds nothing
        // when he edits.
        submaster.rights.set(40, 0);
        const TUserRec other =
            User(QStringLiteral("Zweit"), QStringLiteral("zweit12"), ukSubmaster);
        // Kasse holds view and print of 30, a function the submaster lacks; later tests use this
        // for cuts and password refusals.
        TUserRec kasse = With(User(QStringLiteral("Kasse"), QStringLiteral("kasse12"), ukUser), 30,
                              rbView | rbPrint);
        TUserRec lager = User(QStringLiteral("Lager"), QStringLiteral("lager12"), ukUser);
        // Group slots: Büro in 1 gives all of 24 and view of 40, Leser in 3 gives view of 24,
        // Außen in 5 gives all of 40, and slot 2 stays empty.
        const TUserRec office = With(With(Group(QStringLiteral("Büro"), 1), 24, 0x3F), 40, 0x01);
        const TUserRec viewers = With(Group(QStringLiteral("Leser"), 3), 24, rbView);
        const TUserRec outside = With(Group(QStringLiteral("Außen"), 5), 40, 0x3F);
        // The file order is master, submaster, Kasse, Zweit, Lager, which the listing test expects
        // back with the hidden ranks left out.
        writeBytes(ProgramDir + QStringLiteral("Rights.dat"),
                   EncodeRightsFile(Records({office, viewers, outside},
                                            {master, submaster, kasse, other, lager})));
        store.setDirectory(ProgramDir);
        // Edits are saved under this lock, which TearDown releases.
        ASSERT_TRUE(store.lock());
    }
    void TearDown() override {
        store.unlock();
        ProgramDirFixture::TearDown();
    }
    // Reads the file through a separate store, so it shows what was written rather than the edited
    // list; an unknown name leaves a default record with an empty name.
    TUserRec saved(const QString& name) {
        RightsStore reader(ProgramDir);
        reader.load();
        TUserRec rec;
        reader.list().getUserRecByName(name, rec);
        return rec;
    }

    RightsStore store;
    TUserRec master;
    TUserRec submaster;
};

TEST_F(RightsEditing, EachEditorSeesOnlyLowerRanksInFileOrder) {
    // Collects the names shown to an editor with the given record.
    const auto names = [&](const TUserRec& editor) {
        QStringList result;
        for (const TUserRec& user : UserRightsEditing(store, editor).listedUsers())
            result << user.name;
        return result;
    };
    // The master sees everyone below him in file order, the submaster only plain users, and a
    // plain user nobody.
    EXPECT_EQ(names(master), (QStringList{"Buero", "Kasse", "Zweit", "Lager"}));
    EXPECT_EQ(names(submaster), (QStringList{"Kasse", "Lager"}));
    EXPECT_TRUE(names(User(QStringLiteral("x"), {}, ukUser)).isEmpty());

    UserRightsEditing bySubmaster(store, submaster);
    // select refuses anyone not listed, the same rank included, and matches listed names without
    // case.
    EXPECT_FALSE(bySubmaster.select(QStringLiteral("Zweit"))) << "same rank";
    EXPECT_FALSE(bySubmaster.select(QStringLiteral("Chef")));
    EXPECT_TRUE(bySubmaster.select(QStringLiteral("kasse")));
    // Only a master may create submasters.
    EXPECT_FALSE(bySubmaster.canCreateSubmaster());
    EXPECT_TRUE(UserRightsEditing(store, master).canCreateSubmaster());
}

TEST_F(RightsEditing, RightsCellsOfTheUserEditor) {
    // Setting a cell also sets what it needs: create and delete add edit and view, print and
    // export add view. Clearing view empties the row, while clearing another cell takes only its
    // bit, so 0x3F minus create (0x08) gives 0x37. A submaster sets only bits he holds but may
    // clear any.
    struct Case {
        const char* what;
        bool bySubmaster;
        int nr;
        quint8 before;
        int column;
        quint8 after;
    } const cases[] = {
        {"create brings edit and view", false, 10, 0, 4, rbCreate | rbEdit | rbView},
        {"delete brings edit and view", false, 10, 0, 6, rbDelete | rbEdit | rbView},
        {"export brings view only", false, 10, 0, 5, rbExport | rbView},
        {"print brings view only", false, 10, 0, 2, rbPrint | rbView},
        {"view alone", false, 10, 0, 1, rbView},
        {"clearing view clears the row", false, 10, 0x3F, 1, 0},
        {"clearing another cell clears only it", false, 10, 0x3F, 4, 0x37},
        {"a right the editor lacks stays empty", true, 24, 0, 6, rbEdit | rbView},
        {"nothing granted without the editor's rights", true, 30, 0, 6, 0},
        {"a refused right whose companions are set changes nothing", true, 24, rbEdit | rbView, 6,
         rbEdit | rbView},
        {"clearing needs no right of the editor", true, 30, rbView | rbPrint, 2, rbView},
        {"function 80 has a row as well", false, 80, 0, 3, rbEdit | rbView},
    };
    // Each case plants the row's starting byte in Lager's record in the list, then selects again
    // so the editor starts from it.
    for (const Case& c : cases) {
        UserRightsEditing editing(store, c.bySubmaster ? submaster : master);
        ASSERT_TRUE(editing.select(QStringLiteral("Lager")));
        TUserRec rec = editing.edited();
        rec.rights.set(c.nr, c.before);
        store.list().putUserRec(rec);
        ASSERT_TRUE(editing.select(QStringLiteral("Lager")));

        editing.clickRight(c.nr, c.column);
        EXPECT_EQ(editing.edited().rights.at(c.nr), c.after) << c.what;
        // A refused click changes nothing and leaves nothing to save.
        EXPECT_EQ(editing.modified(), c.after != c.before) << c.what;
        // isRightSet for column n reads bit n-1 of the function's byte.
        for (int column = 1; column <= 6; ++column)
            EXPECT_EQ(editing.isRightSet(c.nr, column), (c.after & (1 << (column - 1))) != 0)
                << c.what << " column " << column;
    }
}

TEST_F(RightsEditing, AGrantTakesFromTheUserWhatTheEditorLacks) {
    UserRightsEditing editing(store, submaster);
    ASSERT_TRUE(editing.select(QStringLiteral("Kasse")));
    // Kasse holds function 30, which the submaster lacks.
    ASSERT_EQ(editing.edited().rights.at(30), rbView | rbPrint);
    // Granting view on 10 also strips from Kasse every right the submaster lacks, here all of 30,
    // though only in the edited record.
    editing.clickRight(10, 1);
    EXPECT_EQ(editing.edited().rights.at(30), 0);
    EXPECT_EQ(editing.edited().rights.at(10), rbView);
    EXPECT_EQ(saved(QStringLiteral("Kasse")).rights.at(30), rbView | rbPrint) << "not yet saved";
    // save writes the record and clears the pending mark.
    ASSERT_TRUE(editing.save());
    EXPECT_FALSE(editing.modified());
    EXPECT_EQ(saved(QStringLiteral("Kasse")).rights.at(30), 0);
    EXPECT_EQ(saved(QStringLiteral("Kasse")).rights.at(10), rbView);
}

// The grant's cut is not saved yet: the file still gives the user what the
// editor lacks, so his password stays out of the editor's reach until then.
TEST_F(RightsEditing, AnUnsavedCutOpensNoPasswordChange) {
    UserRightsEditing editing(store, submaster);
    ASSERT_TRUE(editing.select(QStringLiteral("Kasse")));
    editing.clickRight(10, 1);
    ASSERT_EQ(editing.edited().rights.at(30), 0);
    // The file still gives Kasse function 30, so the submaster may not change his password yet;
    // setPassword fails and stores nothing.
    EXPECT_FALSE(editing.mayChangePassword());
    EXPECT_FALSE(editing.setPassword(QStringLiteral("neu12345")));
    EXPECT_EQ(saved(QStringLiteral("Kasse")).password, QStringLiteral("kasse12"));
    ASSERT_TRUE(editing.save());
    EXPECT_TRUE(editing.mayChangePassword()) << "he no longer holds what the editor lacks";
}

// A grant cuts every right the editor lacks, in rows he never clicked: the
// save question names what the user loses before it is stored, and
// "Speichern" asks it as well when the loss is one the editor could not give
// back. "Nein" there keeps the change pending.
TEST_F(RightsEditing, TheSaveQuestionNamesWhatTheUserLoses) {
    // The question is built from the plain question, the lost rights under their heading, and, for
    // a loss the editor cannot restore, the closing warning.
    const QString plain =
        QStringLiteral("Möchten Sie die Änderungen für Benutzer Kasse speichern?");
    const QString losing = plain + QStringLiteral("\r\rBenutzer Kasse verliert dabei:");
    const QString noWayBack = QStringLiteral(
        "\r\rRechte, die Sie selbst nicht haben, können Sie ihm danach nicht wiedergeben.");
    struct Case {
        const char* what;
        bool bySubmaster;
        int nr;
        int column;
        QString question;
        // Marks the cases where saveConfirmed asks before storing: only losses the submaster could
        // not give back, never the master's.
        bool speichernAsks;
    } const cases[] = {
        {"a submaster's grant cuts in other rows", true, 10, 1,
         losing +
             QStringLiteral("\rRechnungen: löschen\rZeiterfassung Auswertungen: ansehen, "
                            "drucken") +
             noWayBack,
         true},
        {"a submaster clears a right he lacks", true, 24, 6,
         losing + QStringLiteral("\rRechnungen: löschen") + noWayBack, true},
        {"clearing view takes the row", false, 30, 1,
         losing + QStringLiteral("\rZeiterfassung Auswertungen: ansehen, drucken"), false},
        {"a grant that takes nothing", false, 10, 4, plain, false},
    };
    // Kasse holds all of 24, whose delete the submaster lacks, and function
    // 30, which he lacks altogether.
    const TUserRec kasse = With(saved(QStringLiteral("Kasse")), 24, 0x3F);
    for (const Case& c : cases) {
        // Puts Kasse's full record back in the file before each case, since the previous case
        // saved its cut.
        ASSERT_TRUE(store.saveUserRec(kasse));
        UserRightsEditing editing(store, c.bySubmaster ? submaster : master);
        ASSERT_TRUE(editing.select(QStringLiteral("Kasse")));
        editing.clickRight(c.nr, c.column);
        ASSERT_TRUE(editing.modified()) << c.what;
        EXPECT_EQ(editing.saveQuestion(), c.question) << c.what;

        presenter.boxes.clear();
        // The presenter answers the next question with No.
        presenter.answers = {false};
        // Without a question saveConfirmed stores at once and returns true; with one, No makes it
        // return false.
        EXPECT_EQ(editing.saveConfirmed(), !c.speichernAsks) << c.what;
        EXPECT_EQ(presenter.texts(Kind::Question),
                  c.speichernAsks ? QStringList{c.question} : QStringList{})
            << c.what;
        if (c.speichernAsks) {
            // No left the file as it was and the change pending; Yes then stores it.
            EXPECT_EQ(saved(QStringLiteral("Kasse")), kasse) << c.what << ": nothing stored";
            EXPECT_TRUE(editing.modified()) << c.what << ": still pending";
            presenter.answers = {true};
            EXPECT_TRUE(editing.saveConfirmed()) << c.what;
        }
        // In every case the file ends with exactly the edited rights.
        EXPECT_EQ(saved(QStringLiteral("Kasse")).rights, editing.edited().rights) << c.what;
        EXPECT_FALSE(editing.modified()) << c.what;
    }
}

// A cut of many functions keeps the box within the screen: the first are
// named, the rest counted.
TEST_F(RightsEditing, AQuestionLosingManyFunctionsCountsTheRest) {
    // Lager gets view on 1 to 25; the editor holds only view of 50, so granting it cuts all 25.
    TUserRec lager = saved(QStringLiteral("Lager"));
    for (int nr = 1; nr <= 25; ++nr)
        lager.rights.set(nr, rbView);
    ASSERT_TRUE(store.saveUserRec(lager));
    const TUserRec editor = With(User(QStringLiteral("Klein"), {}, ukSubmaster), 50, rbView);
    UserRightsEditing editing(store, editor);
    ASSERT_TRUE(editing.select(QStringLiteral("Lager")));
    editing.clickRight(50, 1);
    ASSERT_EQ(editing.lostRights().size(), 25);
    const QStringList lines = editing.saveQuestion().split(u'\r');
    EXPECT_EQ(lines.at(3), QStringLiteral("Artikelverwaltung: ansehen"));
    EXPECT_EQ(lines.at(3 + 18), QStringLiteral("Berichtsverwaltung: ansehen"));
    EXPECT_EQ(lines.at(3 + 19), QStringLiteral("… und 6 weitere Funktionen"));
}

// "Nein" to the save question stores nothing, not even with the next user
// saved: a group click had put the change into the program's list at once.
TEST_F(RightsEditing, NoToTheSaveQuestionStoresNothingLater) {
    UserRightsEditing editing(store, master);
    ASSERT_TRUE(editing.select(QStringLiteral("Lager")));
    // Joining Büro goes into the store's list at once.
    ASSERT_TRUE(editing.clickGroup(1));
    presenter.answers = {false};
    // No must take the join back out of the list too.
    editing.offerSave();
    ASSERT_TRUE(editing.select(QStringLiteral("Lager")));
    // Reselecting reads the list, which must show Lager outside the group again.
    EXPECT_FALSE(editing.isMember(1)) << "shown as stored";
    ASSERT_TRUE(editing.select(QStringLiteral("Kasse")));
    editing.clickRight(15, 1);
    presenter.answers = {true};
    // Saving Kasse writes the list; Lager must come out unchanged, with no group and no rights on
    // 24.
    editing.offerSave();
    const TUserRec lager = saved(QStringLiteral("Lager"));
    EXPECT_EQ(lager.groupMask, 0u);
    EXPECT_EQ(lager.rights.at(24), 0);
    EXPECT_EQ(saved(QStringLiteral("Kasse")).rights.at(15), rbView);
}

TEST_F(RightsEditing, GroupMembershipsOfTheUserEditor) {
    // Joining merges the group's rights, cut to the editor's own: the submaster gets 0x1F on 24
    // from Büro (0x3F without delete) and nothing on 40. A group that would add no new bit is not
    // joined. Leaving removes the group's rights but keeps the view of 24 that Leser in slot 3
    // still gives.
    struct Case {
        const char* what;
        bool bySubmaster;
        quint8 before24; // the user's own rights of function 24 before the click
        quint32 maskBefore;
        int slot;
        bool member;
        quint8 after24;
        quint8 after40;
    } const cases[] = {
        {"joining adds the group's rights", false, 0, 0, 1, true, 0x3F, 0x01},
        {"limited to the editor's rights", true, 0, 0, 1, true, 0x1F, 0},
        {"a group adding nothing new leaves the user outside", false, rbView, 0, 3, false, rbView,
         0},
        {"a group of rights the editor lacks adds nothing", true, 0, 0, 5, false, 0, 0},
        {"leaving removes the group's rights", false, 0x3F, GroupBit(1), 1, false, 0, 0},
        {"leaving keeps what another group gives", false, 0x3F, GroupBit(1) | GroupBit(3), 1, false,
         rbView, 0},
    };
    for (const Case& c : cases) {
        UserRightsEditing editing(store, c.bySubmaster ? submaster : master);
        TUserRec rec = User(QStringLiteral("Lager"), QStringLiteral("lager12"), ukUser);
        // Marks the planted record with the user marker, as a created user's record carries.
        rec.marker = UserMarker;
        rec.rights.set(24, c.before24);
        // A member of Büro also holds the view of 40 that the group gives, so leaving has it to
        // take away.
        if (c.maskBefore & GroupBit(1))
            rec.rights.set(40, 0x01);
        rec.groupMask = c.maskBefore;
        // Planted in the list only; the editor reads it on select.
        store.list().putUserRec(rec);
        ASSERT_TRUE(editing.select(QStringLiteral("Lager")));

        ASSERT_TRUE(editing.clickGroup(c.slot)) << c.what;
        EXPECT_EQ(editing.isMember(c.slot), c.member) << c.what;
        EXPECT_EQ(editing.edited().rights.at(24), c.after24) << c.what;
        EXPECT_EQ(editing.edited().rights.at(40), c.after40) << c.what;
        TUserRec inList;
        store.list().getUserRecByName(QStringLiteral("Lager"), inList);
        EXPECT_EQ(inList, editing.edited()) << c.what << ": kept in the list at once";
        // Only a click that joins or leaves has something to save.
        EXPECT_EQ(editing.modified(), c.member != ((c.maskBefore & GroupBit(c.slot)) != 0))
            << c.what;
    }
    UserRightsEditing editing(store, master);
    ASSERT_TRUE(editing.select(QStringLiteral("Lager")));
    EXPECT_FALSE(editing.clickGroup(2)) << "an empty slot is no group";
}

TEST_F(RightsEditing, APendingChangeIsSavedOnlyOnYes) {
    UserRightsEditing editing(store, master);
    ASSERT_TRUE(editing.select(QStringLiteral("Lager")));
    editing.clickRight(15, 1);
    presenter.answers = {false};
    // No discards the change: nothing is stored and nothing stays pending.
    editing.offerSave();
    EXPECT_EQ(
        presenter.texts(Kind::Question),
        QStringList{QStringLiteral("Möchten Sie die Änderungen für Benutzer Lager speichern?")});
    EXPECT_EQ(saved(QStringLiteral("Lager")).rights.at(15), 0);
    EXPECT_FALSE(editing.modified());

    // The same change again, this time stored on Yes.
    ASSERT_TRUE(editing.select(QStringLiteral("Lager")));
    editing.clickRight(15, 1);
    presenter.answers = {true};
    editing.offerSave();
    EXPECT_EQ(saved(QStringLiteral("Lager")).rights.at(15), rbView);

    presenter.boxes.clear();
    editing.offerSave();
    EXPECT_TRUE(presenter.boxes.isEmpty()) << "nothing pending, nothing asked";
}

TEST_F(RightsEditing, NewUsersAndSubmastersByRank) {
    UserRightsEditing bySubmaster(store, submaster);
    // A submaster may add only plain users.
    EXPECT_FALSE(
        bySubmaster.addUser(QStringLiteral("Neuling"), QStringLiteral("neu123"), ukSubmaster));
    ASSERT_TRUE(bySubmaster.addUser(QStringLiteral("Neuling"), QStringLiteral("neu123"), ukUser));
    // The new user becomes the edited one and is written to the file at once, with empty rights,
    // no groups, the user marker and the given password.
    EXPECT_EQ(bySubmaster.edited().name, QStringLiteral("Neuling"));
    // Looked up in lowercase, since name lookups ignore case.
    const TUserRec created = saved(QStringLiteral("neuling"));
    EXPECT_EQ(created.kind, ukUser);
    EXPECT_EQ(created.marker, UserMarker);
    EXPECT_EQ(created.rights, TRightsBytes());
    EXPECT_EQ(created.groupMask, 0u);
    EXPECT_EQ(created.password, QStringLiteral("neu123"));

    UserRightsEditing byMaster(store, master);
    // The master may add submasters.
    ASSERT_TRUE(byMaster.addUser(QStringLiteral("Vize"), QStringLiteral("vize123"), ukSubmaster));
    EXPECT_EQ(saved(QStringLiteral("Vize")).kind, ukSubmaster);
}

TEST_F(RightsEditing, DeletingAUserAsksFirst) {
    UserRightsEditing editing(store, master);
    ASSERT_TRUE(editing.select(QStringLiteral("Kasse")));
    presenter.answers = {false};
    // No keeps the user in the file and returns false.
    EXPECT_FALSE(editing.deleteEdited());
    EXPECT_EQ(presenter.texts(Kind::Question),
              QStringList{
                  QStringLiteral("Möchten Sie den Benutzer Kasse aus der Benutzerliste löschen?")});
    EXPECT_EQ(saved(QStringLiteral("Kasse")).name, QStringLiteral("Kasse"));
    presenter.answers = {true};
    // Yes removes him from the file and leaves no edited user, so saved then returns a record with
    // an empty name.
    EXPECT_TRUE(editing.deleteEdited());
    EXPECT_FALSE(editing.hasEdited());
    EXPECT_TRUE(saved(QStringLiteral("Kasse")).name.isEmpty());
}

TEST_F(RightsEditing, RightsCellsOfTheGroupEditor) {
    struct Case {
        quint8 before;
        int column;
        quint8 after;
    } const cases[] = {
        {0, 4, rbCreate | rbEdit | rbView},
        {0, 6, rbDelete | rbEdit | rbView},
        {0, 2, rbPrint | rbView},
        {0, 1, rbView},
        {0x3F, 1, 0x3E},
        {rbCreate | rbEdit | rbView, 4, rbEdit | rbView},
    };
    // The group editor sets cells like the user editor, but clearing view takes only the view bit:
    // 0x3F becomes 0x3E rather than an empty row.
    for (const Case& c : cases) {
        GroupRightsEditing editing(store);
        ASSERT_TRUE(editing.select(3));
        TUserRec group = editing.edited();
        group.rights.set(12, c.before);
        // Planted through putGroupRec, then reselected so the editor starts from it.
        store.list().putGroupRec(group);
        ASSERT_TRUE(editing.select(3));
        editing.clickRight(12, c.column);
        EXPECT_EQ(editing.edited().rights.at(12), c.after) << int(c.before) << "/" << c.column;
        EXPECT_TRUE(editing.modified());
    }
}

TEST_F(RightsEditing, GroupsAreCreatedSavedAndDeleted) {
    GroupRightsEditing editing(store);
    // Slot 2 holds no group yet.
    EXPECT_FALSE(editing.select(2)) << "a free slot";
    // Group names compare without case.
    EXPECT_TRUE(editing.groupNameUsed(QStringLiteral("büro")));
    // A new group takes the first free slot, 2; slotNames counts from 0, so slot 2 sits at index
    // 1.
    ASSERT_TRUE(editing.addGroup(QStringLiteral("Technik")));
    EXPECT_EQ(editing.editedSlot(), 2);
    EXPECT_EQ(editing.slotNames().at(1), QStringLiteral("Technik"));
    editing.clickRight(8, 1);
    ASSERT_TRUE(editing.save());
    RightsStore reader(ProgramDir);
    reader.load();
    TUserRec group;
    // The stored group carries its own slot bit in groupMask and the group marker.
    ASSERT_TRUE(reader.list().getGroupRecByName(QStringLiteral("TECHNIK"), group));
    EXPECT_EQ(group.rights.at(8), rbView);
    EXPECT_EQ(group.groupMask, GroupBit(2));
    EXPECT_EQ(group.marker, GroupMarker);

    // A member loses the deleted group's rights.
    UserRightsEditing users(store, master);
    // Lager joins Büro and is saved, so the file holds a member of the group about to be deleted.
    ASSERT_TRUE(users.select(QStringLiteral("Lager")));
    ASSERT_TRUE(users.clickGroup(1));
    ASSERT_TRUE(users.save());
    ASSERT_TRUE(editing.select(1));
    presenter.answers = {true};
    // Yes deletes the group and, with it, Lager's membership and the rights of 24 it gave.
    ASSERT_TRUE(editing.deleteEdited());
    EXPECT_EQ(presenter.texts(Kind::Question),
              QStringList{QStringLiteral("Möchten Sie die Benutzergruppe Büro löschen?")});
    const TUserRec lager = saved(QStringLiteral("Lager"));
    EXPECT_EQ(lager.groupMask, 0u);
    EXPECT_EQ(lager.rights.at(24), 0);
    // Slot 1 is free again.
    EXPECT_TRUE(editing.slotNames().at(0).isEmpty());
}

TEST_F(RightsEditing, PasswordsOnlyOfUsersWhoseRightsTheEditorHolds) {
    // Kasse holds function 30, which the submaster lacks; Lager holds nothing.
    struct Case {
        const char* what;
        bool bySubmaster;
        const char* user;
        bool covered;
    } const cases[] = {
        {"master over a user", false, "Kasse", true},
        {"master over a submaster", false, "Buero", true},
        {"submaster over a user with a right he lacks", true, "Kasse", false},
        {"submaster over a user without rights", true, "Lager", true},
    };
    for (const Case& c : cases) {
        UserRightsEditing editing(store, c.bySubmaster ? submaster : master);
        const QString name = QString::fromUtf8(c.user);
        // Stays this text if the user is not listed, so an unlisted name fails the comparison
        // below.
        QString listed = QStringLiteral("(not listed)");
        for (const TUserRec& user : editing.listedUsers())
            if (user.name == name)
                listed = editing.listedPassword(user);
        const QString stored = saved(name).password;
        // listedPassword shows the stored password only when the editor holds every right the user
        // has; otherwise it is empty.
        EXPECT_EQ(listed, c.covered ? stored : QString()) << c.what;

        presenter.boxes.clear();
        ASSERT_TRUE(editing.select(name)) << c.what;
        EXPECT_EQ(editing.mayChangePassword(), c.covered) << c.what;
        // setPassword follows the same rule; a refusal shows one error naming the user and stores
        // nothing.
        EXPECT_EQ(editing.setPassword(QStringLiteral("neu12345")), c.covered) << c.what;
        EXPECT_EQ(saved(name).password, c.covered ? QStringLiteral("neu12345") : stored) << c.what;
        EXPECT_EQ(presenter.texts(Kind::Error),
                  c.covered ? QStringList{}
                            : QStringList{QStringLiteral(
                                  "Benutzer Kasse hat Rechte, die Sie nicht haben: Sie können "
                                  "sein Passwort nicht ändern.")})
            << c.what;
    }
}

TEST_F(RightsEditing, NamesAndPasswordsAtEntry) {
    struct Case {
        const char* text;
        const char* userNameProblem;
        const char* passwordProblem;
    } const cases[] = {
        {"abc", "Der Benutzername muss mindestens 4 Zeichen lang sein!",
         "Das Passwort muss mindestens 6 Zeichen lang sein!"},
        {"kasse", "Der Benutzername ist bereits vergeben!",
         "Das Passwort muss mindestens 6 Zeichen lang sein!"},
        {"Kassierer", "", ""},
        {"Müller&Söhne€", "", ""},
        {"zwanzig-zeichen-lang", "", "Das Passwort darf höchstens 16 Zeichen lang sein!"},
        {"Chef→Büro", "Der Benutzername enthält Zeichen, die nicht gespeichert werden können!",
         "Das Passwort enthält Zeichen, die nicht gespeichert werden können!"},
        {"ein-name-von-einundvierzig-zeichen-längen",
         "Der Benutzername darf höchstens 40 Zeichen lang sein!",
         "Das Passwort darf höchstens 16 Zeichen lang sein!"},
    };
    // Each text is tried both as a user name against the store's list and as a password. Names
    // need 4 to 40 characters and must be unused, compared without case. Passwords need 6 to 16
    // characters. Characters that cannot be stored are refused in both, though umlauts, & and €
    // pass.
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(UserNameProblem(text, store.list()), QString::fromUtf8(c.userNameProblem))
            << c.text;
        EXPECT_EQ(PasswordProblem(text), QString::fromUtf8(c.passwordProblem)) << c.text;
    }
    // TrimmedInput removes leading and trailing whitespace, tabs and line breaks included, but
    // keeps the inner space.
    EXPECT_EQ(TrimmedInput(QStringLiteral(" \tpass wort \r\n")), QStringLiteral("pass wort"));
    // Group names must not be empty and may have at most 40 characters, so 41 fails.
    EXPECT_EQ(GroupNameProblem(QString()),
              QStringLiteral("Die Gruppenbezeichnung darf nicht leer sein!"));
    EXPECT_EQ(GroupNameProblem(QString(41, u'g')),
              QStringLiteral("Die Gruppenbezeichnung darf höchstens 40 Zeichen lang sein!"));
    EXPECT_TRUE(GroupNameProblem(QStringLiteral("Büro & Co")).isEmpty());
}

} // namespace
