/*
 * Exercises the program-wide rights layer against a Rights.dat written into the fixture's program
 * directory. It covers loading and its failure messages, the current user's right checks, login
 * and its attempt limit, own password changes under the file lock, right names, and creating the
 * first master through RightsStore. Most tests call LoadRights before any lookup, because login
 * and SetCurrentUser read the loaded list. Messages are not shown but collected by the fixture's
 * presenter, so tests compare their kind and text. SetUp and TearDown reset the global user, lock
 * and rights checker so no state reaches the next test.
 */
#include "core/files/deleteguard.h"
#include "core/files/programdirs.h"
#include "core/framefixture.h"
#include "core/rights/login.h"
#include "core/rights/rights.h"
#include "core/rights/rightsstore.h"
#include "core/rightsfixture.h"
#include "core/settings/formplacement.h"
#include "core/settings/inifile.h"
#include "platform/errors.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace rightstest;
using Kind = MessagePresenter::Kind;

namespace {

class Rights : public frametest::ProgramDirFixture {
protected:
    void SetUp() override {
        ProgramDirFixture::SetUp();
        // Starts every test with nobody logged in, since CurrentUser is a global that an earlier
        // test may have set.
        CurrentUser = TUserRec();
    }
    void TearDown() override {
        // A test may stop between LockRights and UnlockRights; unlocking here releases the
        // program's lock whatever the outcome.
        ProgramRights().unlock();
        CurrentUser = TUserRec();
        // LoadRights installs a checker for the delete guard; clearing it keeps later tests from
        // using a list loaded here.
        SetRightsChecker(nullptr);
        ProgramDirFixture::TearDown();
    }
    // Writes the records in the rights file's encoding under the name the loader reads.
    void writeRights(const QList<TUserRec>& records) {
        writeBytes(ProgramDir + QStringLiteral("Rights.dat"), EncodeRightsFile(records));
    }
    // A master, a submaster and a user of one function's rights, a group.
    void writeStandardFile() {
        // 0x3F sets all six right bits, one per right column, on every function from 1 to 80.
        TUserRec chef = User(QStringLiteral("CHEF"), QStringLiteral("Geheim1"), ukMaster);
        for (int nr = 1; nr <= 80; ++nr)
            chef.rights.set(nr, 0x3F);
        // Buero holds all of function 10 and 0x1F on 24, which is every right there except delete
        // (column 6, bit 0x20).
        const TUserRec sub = With(
            With(User(QStringLiteral("Buero"), QStringLiteral("buero12"), ukSubmaster), 10, 0x3F),
            24, 0x1F);
        // Kasse's password ends in a space, so the login tests can show that passwords are
        // compared untrimmed; he holds view and print of 24 and export of 64.
        const TUserRec plain =
            With(With(User(QStringLiteral("Kasse"), QStringLiteral("kasse1 "), ukUser), 24,
                      rbView | rbPrint),
                 64, rbExport);
        writeRights(Records({Group(QStringLiteral("Alle"), 1)}, {chef, sub, plain}));
    }
};

TEST_F(Rights, AMissingFileEndsTheProgramWithItsMessage) {
    // With no file written, loading fails and shows exactly one error box.
    EXPECT_FALSE(LoadRights());
    EXPECT_EQ(presenter.texts(Kind::Error),
              QStringList{QStringLiteral("Es wurde keine Rechtedatei gefunden.\rDas Programm kann "
                                         "nicht benutzt werden!")});
}

TEST_F(Rights, ADamagedFileIsReportedAndNotUsed) {
    // Filler bytes that do not decode as a rights file; the loader must report damage rather than
    // use them.
    writeBytes(ProgramDir + QStringLiteral("Rights.dat"), QByteArray(24 * 144 + 5, 'x'));
    EXPECT_FALSE(LoadRights());
    ASSERT_EQ(presenter.boxes.size(), 1);
    EXPECT_TRUE(
        presenter.boxes.at(0).text.startsWith(QStringLiteral("Die Rechtedatei ist beschädigt")));
}

TEST_F(Rights, HasRightReadsTheCurrentUsersByteForFunctionsOneTo64) {
    TUserRec user;
    user.rights.set(1, rbView);
    user.rights.set(24, rbView | rbDelete);
    user.rights.set(64, rbExport);
    // Bytes for 65 and 80 are set, but the cases below show HasRight ignores them: it answers only
    // for functions 1 to 64.
    user.rights.set(65, 0x3F);
    user.rights.set(80, 0x3F);
    CurrentUser = user;
    // A mask matches when any of its bits is held: 24 holds view and delete, so rbEdit | rbDelete
    // is true although edit is missing.
    struct Case {
        int nr;
        int mask;
        bool expected;
    } const cases[] = {
        {0, 0xFF, false},
        {1, rbView, true},
        {1, rbPrint, false},
        {24, rbDelete, true},
        {24, rbEdit | rbDelete, true},
        {24, rbEdit, false},
        {64, rbExport, true},
        {64, rbView, false},
        {65, rbView, false},
        {80, rbView, false},
        {-1, 0xFF, false},
        {2, 0xFF, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HasRight(c.nr, c.mask), c.expected) << c.nr << "/" << c.mask;
    // The named helpers test one bit each; 24 holds view and delete, so edit and create are
    // refused there.
    EXPECT_TRUE(HasViewRight(1));
    EXPECT_FALSE(HasPrintRight(1));
    EXPECT_FALSE(HasEditRight(24));
    EXPECT_FALSE(HasCreateRight(24));
    EXPECT_TRUE(HasDeleteRight(24));
    EXPECT_TRUE(HasExportRight(64));
}

TEST_F(Rights, ChecksShowTheirRefusalOnlyWhenTheRightIsMissing) {
    struct Case {
        bool (*check)(int);
        quint8 bit;
        const char* refusal;
    } const cases[] = {
        {&CheckViewRight, rbView, "Sie haben keine Berechtigung für diese Funktion."},
        {&CheckCreateRight, rbCreate,
         "Sie haben keine Berechtigung zum Neuanlegen von Datensätzen."},
        {&CheckExportRight, rbExport, "Sie haben keine Berechtigung zum Exportieren der Daten."},
        {&CheckDeleteRight, rbDelete, "Sie haben keine Berechtigung zum Löschen der Daten."},
    };
    for (const Case& c : cases) {
        // Cleared per case so the count checks only this check's refusal.
        presenter.boxes.clear();
        // Every right of function 7 except the checked one: the check must fail on that single
        // missing bit and say so in one info box.
        CurrentUser = With(TUserRec(), 7, quint8(rbAllRights & ~c.bit));
        EXPECT_FALSE(c.check(7)) << c.refusal;
        ASSERT_EQ(presenter.boxes.size(), 1) << c.refusal;
        EXPECT_EQ(presenter.boxes.at(0).kind, Kind::Info);
        EXPECT_EQ(presenter.boxes.at(0).text, QString::fromUtf8(c.refusal));

        presenter.boxes.clear();
        // Only the checked bit: the check passes without showing anything.
        CurrentUser = With(TUserRec(), 7, c.bit);
        EXPECT_TRUE(c.check(7)) << c.refusal;
        EXPECT_TRUE(presenter.boxes.isEmpty()) << c.refusal;
    }
}

TEST_F(Rights, LoadingInstallsTheDeleteGuardsCheck) {
    writeStandardFile();
    // Cleared first so the Abort below can only come from the checker that LoadRights installs.
    SetRightsChecker(nullptr);
    ASSERT_TRUE(LoadRights());
    // Lowercase on purpose, as the lookup ignores case; Kasse holds view and print of 24 but not
    // delete, so ConfirmDelete refuses with Abort after its info box.
    SetCurrentUser(QStringLiteral("kasse"));
    EXPECT_THROW(ConfirmDelete(24), Abort);
    EXPECT_EQ(presenter.texts(Kind::Info),
              QStringList{QStringLiteral("Sie haben keine Berechtigung zum Löschen der Daten.")});
}

TEST_F(Rights, LoginComparesNamesWithoutCaseAndPasswordsExactly) {
    writeStandardFile();
    ASSERT_TRUE(LoadRights());
    // Names compare without case but untrimmed, so " CHEF" fails; passwords compare exactly, so
    // both case and a trailing space matter.
    struct Case {
        const char* name;
        const char* password;
        bool allowed;
    } const cases[] = {
        {"chef", "Geheim1", true},   {"ChEf", "Geheim1", true},   {"CHEF", "geheim1", false},
        {"CHEF", "Geheim1 ", false}, {" CHEF", "Geheim1", false}, {"Kasse", "kasse1 ", true},
        {"Kasse", "kasse1", false},  {"Niemand", "", false},      {"", "", false},
    };
    for (const Case& c : cases) {
        // Reset before each try, so a refused login must leave the name empty instead of keeping
        // an earlier success.
        CurrentUser = TUserRec();
        EXPECT_EQ(CheckLoginUser(QString::fromUtf8(c.name), QString::fromUtf8(c.password)),
                  c.allowed)
            << c.name << "/" << c.password;
        EXPECT_EQ(GetCurrentUserName().isEmpty(), !c.allowed) << c.name;
    }
    EXPECT_TRUE(presenter.boxes.isEmpty()) << "refusals are silent";
}

TEST_F(Rights, LoginFailsAfterTheThirdRefusedAttempt) {
    writeStandardFile();
    ASSERT_TRUE(LoadRights());
    using R = LoginAttempts::Result;
    // A fresh LoginAttempts counts from zero; the third refusal turns into Failed, and every later
    // call stays Failed, even with the right password.
    LoginAttempts failing;
    EXPECT_EQ(failing.attempt(QStringLiteral("chef"), QStringLiteral("x")), R::Refused);
    EXPECT_EQ(failing.attempt(QStringLiteral("chef"), QStringLiteral("y")), R::Refused);
    EXPECT_EQ(failing.attempt(QStringLiteral("chef"), QStringLiteral("Geheim1!")), R::Failed);
    EXPECT_EQ(failing.attempt(QStringLiteral("chef"), QStringLiteral("Geheim1")), R::Failed)
        << "no fourth attempt";
    EXPECT_TRUE(GetCurrentUserName().isEmpty());

    // Two refusals still leave a third try, which succeeds without case and logs in the stored
    // name Buero with its submaster kind.
    LoginAttempts lastChance;
    lastChance.attempt(QStringLiteral("x"), QStringLiteral("x"));
    lastChance.attempt(QStringLiteral("x"), QStringLiteral("x"));
    EXPECT_EQ(lastChance.attempt(QStringLiteral("buero"), QStringLiteral("buero12")), R::Allowed);
    EXPECT_EQ(GetCurrentUserName(), QStringLiteral("Buero"));
    EXPECT_EQ(GetCurrentUserKind(), ukSubmaster);
    EXPECT_FALSE(IsPlainUser());
    EXPECT_FALSE(IsMasterUser());
}

TEST_F(Rights, AFileWithGroupsOnlyLetsNobodyIn) {
    // A file of one group and no users loads, but a group name is no login, and neither is an
    // empty name.
    writeRights(Records({Group(QStringLiteral("Alle"), 1)}, {}));
    ASSERT_TRUE(LoadRights());
    EXPECT_FALSE(CheckLoginUser(QStringLiteral("Alle"), QString()));
    EXPECT_FALSE(CheckLoginUser(QString(), QString()));
}

TEST_F(Rights, TheLastUserNameIsKeptInTheFirstPlacementFile) {
    // Nothing stored yet reads as empty.
    EXPECT_TRUE(ReadLastLoggedUser().isEmpty());
    WriteLastLoggedUser(QStringLiteral("Kasse"));
    // The name lands in section Login Dialog, key Last Logged User, of the first form-placement
    // file, and reads back through ReadLastLoggedUser.
    IniFile ini(FormPlacementFilePath(QStringLiteral("DomveraPlan01.ini")));
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ini.readString(QStringLiteral("Login Dialog"), QStringLiteral("Last Logged User")),
              QStringLiteral("Kasse"));
    EXPECT_EQ(ReadLastLoggedUser(), QStringLiteral("Kasse"));
}

TEST_F(Rights, OwnPasswordChangeIsSavedUnderTheLockAndRefreshesTheUser) {
    writeStandardFile();
    ASSERT_TRUE(LoadRights());
    SetCurrentUser(QStringLiteral("kasse"));
    // Without LockRights the write throws DbError and nothing changes.
    EXPECT_THROW(ChangeOwnPassword(QStringLiteral("Kasse"), QStringLiteral("neues12")), DbError)
        << "never written without the lock";

    ASSERT_TRUE(LockRights());
    // The lock shows as Rights.lck beside the rights file.
    EXPECT_TRUE(QFileInfo::exists(ProgramDir + QStringLiteral("Rights.lck")));
    // The name matches without case; an unknown name returns false.
    EXPECT_TRUE(ChangeOwnPassword(QStringLiteral("kasse"), QStringLiteral("neues12")));
    EXPECT_FALSE(ChangeOwnPassword(QStringLiteral("Niemand"), QStringLiteral("neues12")));
    UnlockRights();
    EXPECT_FALSE(IsRightsLocked());
    // After unlocking, the logged-in user's record already carries the new password.
    EXPECT_EQ(CurrentUser.password, QStringLiteral("neues12"));

    // Reloading from disk shows the old password gone and the new one accepted.
    ASSERT_TRUE(LoadRights());
    EXPECT_FALSE(CheckLoginUser(QStringLiteral("Kasse"), QStringLiteral("kasse1 ")));
    EXPECT_TRUE(CheckLoginUser(QStringLiteral("Kasse"), QStringLiteral("neues12")));
}

TEST_F(Rights, APasswordTooLongIsRefusedNotCut) {
    writeStandardFile();
    ASSERT_TRUE(LoadRights());
    // Snapshot of the file, to prove the refused change writes nothing.
    const QByteArray before = readBytes(ProgramDir + QStringLiteral("Rights.dat"));
    ASSERT_TRUE(LockRights());
    // Twenty characters exceed the 16 allowed, so the change fails with one error instead of
    // storing a shortened password.
    EXPECT_FALSE(
        ChangeOwnPassword(QStringLiteral("Kasse"), QStringLiteral("zwanzig-zeichen-lang")));
    UnlockRights();
    EXPECT_EQ(readBytes(ProgramDir + QStringLiteral("Rights.dat")), before);
    EXPECT_EQ(presenter.texts(Kind::Error).size(), 1);
    ASSERT_TRUE(LoadRights());
    EXPECT_TRUE(CheckLoginUser(QStringLiteral("Kasse"), QStringLiteral("kasse1 ")));
}

TEST_F(Rights, RightNamesAndColumnCaptions) {
    EXPECT_EQ(GetRightName(1), QStringLiteral("Artikelverwaltung"));
    EXPECT_EQ(GetRightName(16), QStringLiteral("Tageslisten-Rückerfassung"));
    EXPECT_EQ(GetRightName(32), QStringLiteral("Zeiterfassung extern (Chipdrive)"));
    EXPECT_EQ(GetRightName(63), QStringLiteral("Ablage Bestellungen"));
    // The invoice templates' function has a name, though the list ends before it.
    EXPECT_EQ(GetRightName(64), QStringLiteral("Rechnungsvorlagen"));
    // Names exist for 1 to 64 only; 0, negatives and 65 to 80 give an empty name.
    for (int nr : {0, 65, 80, -3})
        EXPECT_TRUE(GetRightName(nr).isEmpty()) << nr;
    for (int nr = 1; nr <= 64; ++nr)
        EXPECT_FALSE(GetRightName(nr).isEmpty()) << nr;
    QStringList captions;
    // Columns count from 1 and follow the bit order view, print, edit, create, export, delete.
    for (int column = 1; column <= 6; ++column)
        captions << GetRightColumnName(column);
    EXPECT_EQ(captions,
              (QStringList{"ansehen", "drucken", "ändern", "erzeugen", "exportieren", "löschen"}));
}

TEST_F(Rights, ANewInstallationHasNeitherRightsFileNorClientData) {
    // With neither a rights file nor client data, the installation counts as new.
    EXPECT_TRUE(IsNewInstallation());
    // A client data directory alone is enough to count as installed, and removing it makes the
    // installation new again.
    QDir().mkpath(GetMandantDataDir(3));
    EXPECT_FALSE(IsNewInstallation());
    QDir(GetMandantDataDir(3)).removeRecursively();
    EXPECT_TRUE(IsNewInstallation());
    // An empty rights file, with no users or groups, is enough as well.
    writeRights(Records({}, {}));
    EXPECT_FALSE(IsNewInstallation());
}

TEST_F(Rights, TheFirstMasterHoldsEveryRightOfTheCheckedFunctions) {
    // RightsStore works on the directory directly, not through the program-wide list that
    // LoadRights fills.
    RightsStore store(ProgramDir);
    ASSERT_TRUE(store.createWithFirstMaster(QStringLiteral("Chefin"), QStringLiteral("anfang1")));
    // Creating takes and releases the lock itself, so none is held afterwards.
    EXPECT_FALSE(store.isLocked());
    ASSERT_TRUE(LoadRights());
    ASSERT_EQ(ProgramRights().list().userCount(), 1);
    ASSERT_TRUE(CheckLoginUser(QStringLiteral("CHEFIN"), QStringLiteral("anfang1")));
    EXPECT_TRUE(IsMasterUser());
    for (int nr = 1; nr <= 80; ++nr)
        EXPECT_EQ(CurrentUser.rights.at(nr), nr <= 64 ? 0x3F : 0x00) << nr;
    EXPECT_EQ(CurrentUser.groupMask, 0u);
    // Refused with an error because Rights.dat now exists.
    EXPECT_FALSE(store.createWithFirstMaster(QStringLiteral("Zweite"), QStringLiteral("anfang2")))
        << "an existing file is never replaced";
    EXPECT_EQ(presenter.texts(Kind::Error),
              QStringList{QStringLiteral("Es gibt bereits eine Rechtedatei.")});
}

TEST_F(Rights, TheFirstMasterNeedsAnAcceptableNameAndPassword) {
    struct Case {
        const char* name;
        const char* password;
        const char* problem;
    } const cases[] = {
        {"abc", "anfang1", "Der Benutzername muss mindestens 4 Zeichen lang sein!"},
        {"Chef", "kurz", "Das Passwort muss mindestens 6 Zeichen lang sein!"},
        {"Chef", "siebzehn-zeichen!", "Das Passwort darf höchstens 16 Zeichen lang sein!"},
        {"Chef→", "anfang1",
         "Der Benutzername enthält Zeichen, die nicht gespeichert werden können!"},
        {"Chef", "anfang→1", "Das Passwort enthält Zeichen, die nicht gespeichert werden können!"},
    };
    // Each case fails on one problem, shows only its message, and leaves neither a file nor a lock
    // behind.
    for (const Case& c : cases) {
        presenter.boxes.clear();
        RightsStore store(ProgramDir);
        EXPECT_FALSE(
            store.createWithFirstMaster(QString::fromUtf8(c.name), QString::fromUtf8(c.password)));
        EXPECT_EQ(presenter.texts(Kind::Error), QStringList{QString::fromUtf8(c.problem)});
        EXPECT_FALSE(store.fileExists());
        EXPECT_FALSE(store.isLocked());
    }
}

} // namespace
