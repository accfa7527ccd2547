/*
 * Tests the start-up and switching of clients through ClientSwitchFixture. startUp() runs the
 * program start, and SelectMandant switches clients; the fixture's presenter records every message
 * box and replays the answers queued in presenter.answers. Each test checks what a start or switch
 * leaves behind: the globals MandantNr, DataDir and AblageDir, lumoDir(), the window title, the
 * files on disk, and the log lines written after LogFileName is removed. A start or switch that
 * fails must leave work on the previous client or on client 1, with TabFirmen still open.
 */
#include "core/data/clientswitch.h"
#include "core/data/clientswitchfixture.h"
#include "core/data/datamodule.h"
#include "core/data/masterrules/rubrikdefaultkostart.h"
#include "core/data/recordrules.h"
#include "core/data/startclient.h"
#include "core/files/programdirs.h"
#include "core/framefixture.h"
#include "core/messages/syslog.h"
#include "core/rights/rights.h"
#include "core/settings/programsettings.h"
#include "core/settings/settingsfiles.h"
#include "core/startup.h"
#include "platform/table/database.h"
#include "platform/table/table.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSet>
#include <functional>
#include <memory>

namespace {

using Kind = MessagePresenter::Kind;

// Empty subclass so that the tests are reported under the name ClientSwitch while using all of the
// fixture's setup.
class ClientSwitch : public datatest::ClientSwitchFixture {};

TEST_F(ClientSwitch, FirstStartBuildsTemplateAndWorksOnTheNewClient) {
    // A rights lock left by a crashed run: this workstation is the only user.
    const QString rightsLock = ProgramDir + QStringLiteral("Rights.lck");
    // The lambda runs inside startUp before the start itself, so the stale lock exists when the
    // start looks for it.
    startUp([&] { writeBytes(rightsLock, "x"); });
    EXPECT_FALSE(QFile::exists(rightsLock));
    // The activation of the new client registers its layout files; no name
    // of a new client could be replaced, so nothing is asked.
    EXPECT_TRUE(presenter.boxes.isEmpty()) << presenter.boxes.value(0).text.toStdString();

    // The template holds the shipped cost types and an empty postal-code table.
    EXPECT_TRUE(MandantDatabaseExists(0));
    // More than five rows shows that the shipped cost types were copied in, not merely that the
    // table was created.
    EXPECT_GT(rowCount(GetMandantDataDir(0), QStringLiteral("Kostart.DB")), 5);
    EXPECT_EQ(rowCount(GetMandantDataDir(0), QStringLiteral("Plz.DB")), 0);

    // Work continues on client 1, which got the template's tables.
    EXPECT_EQ(MandantNr, 1);
    // DataDir and lumoDir() must both point at client 1; if either kept client 0's directory, work
    // would go into the template.
    EXPECT_EQ(DataDir, GetMandantDataDir(1));
    EXPECT_EQ(lumoDir(), GetMandantDataDir(1));
    // Equal row counts show that client 1 was filled from the template, not built separately.
    EXPECT_EQ(rowCount(GetMandantDataDir(1), QStringLiteral("Kostart.DB")),
              rowCount(GetMandantDataDir(0), QStringLiteral("Kostart.DB")));
    EXPECT_EQ(rowCount(GetMandantDataDir(1), QStringLiteral("Plz.DB")), 0);
    // A freshly built client must carry the current schema version, or the next start would try to
    // upgrade it.
    EXPECT_EQ(ReadDbVersion(), CurrentDbVersion);
    // The databases are created without access for other users.
    for (int mandant : {0, 1}) {
        // Both the template (0) and the working client (1) are checked, because both databases are
        // created on a first start.
        const QString file = table::Database::fileIn(GetMandantDataDir(mandant));
        EXPECT_FALSE(QFile::permissions(file) & (QFileDevice::ReadOther | QFileDevice::WriteOther))
            << file.toStdString();
        // The directory itself must not be enterable by others, beyond the permissions on the
        // database file.
        EXPECT_FALSE(QFile::permissions(GetMandantDataDir(mandant)) & QFileDevice::ExeOther);
    }
    EXPECT_TRUE(dm->table(QStringLiteral("TabFirmen")).isOpen());
    // The title pads the client number to four digits; the part after the colon is empty because
    // no caption is configured.
    EXPECT_EQ(title, QStringLiteral("     ( Mandant 0001 :  )"));
    // A new installation keeps no saved copies of directories that held nothing.
    const QStringList saved =
        QDir(ProgramDir).entryList({QStringLiteral("*.000")}, QDir::AllEntries);
    // Saved copies carry the suffix .000, and none may appear when there was nothing to save.
    EXPECT_TRUE(saved.isEmpty()) << saved.join(QLatin1Char(' ')).toStdString();

    const QStringList log = logMessages();
    // The lines before "Selectmandant OK" depend on the start path, so only the tail from that
    // line on is compared.
    const qsizetype at = log.indexOf(QStringLiteral("Selectmandant OK"));
    ASSERT_GE(at, 0) << log.join(u'|').toStdString();
    const QStringList expected{QStringLiteral("Selectmandant OK"), QStringLiteral("LOGIN")};
    // Exactly two lines must follow; any extra line after the selection would mean a second switch
    // or login.
    EXPECT_EQ(log.mid(at), expected);
}

// A new client's cost types lie each in the rubric of the rubric table that
// fits it and are named as that rubric is; the rules take every one of them
// back when it is edited. The fallback cost type of external services is the
// subcontractor.
TEST_F(ClientSwitch, ANewClientsCostTypesLieInTheFourRubricsAndCanBeEdited) {
    // InstallRecordRules must run before the edits below, so that post() goes through the
    // cost-type rules that this test checks.
    startUp();
    InstallRecordRules(*dm);
    dm->TabRubrik().open();
    auto lumo = table::aliases::database(QStringLiteral("LumoDB"));
    QHash<int, QString> rubricNames;
    {
        // Read through a separate table on the LumoDB alias so that the rubric names are gathered
        // without moving the module's shared cursors.
        table::Table rubrics(lumo, QStringLiteral("Rubrik.db"));
        rubrics.open();
        for (rubrics.first(); !rubrics.eof(); rubrics.next())
            rubricNames.insert(rubrics.field(QStringLiteral("R_Nr")).asInteger(),
                               rubrics.field(QStringLiteral("R_Text")).asString());
    }
    // The rubric table holds exactly four rubrics; every cost type's A_RubrikNr must be one of
    // them.
    ASSERT_EQ(rubricNames.size(), 4);
    table::Table& kostart = dm->TabKostart();
    QMap<int, int> rubricOf;
    for (kostart.first(); !kostart.eof(); kostart.next()) {
        const int nr = kostart.field(QStringLiteral("A_Nr")).asInteger();
        const int rubric = kostart.field(QStringLiteral("A_RubrikNr")).asInteger();
        // SCOPED_TRACE adds the cost type number to any failure inside the loop.
        SCOPED_TRACE(nr);
        ASSERT_TRUE(rubricNames.contains(rubric));
        EXPECT_EQ(kostart.field(QStringLiteral("A_Rubrikname")).asString(), rubricNames[rubric]);
        rubricOf.insert(nr, rubric);
        // Each row is re-posted with its own rubric and a changed text; EXPECT_NO_THROW shows that
        // the rules accept every shipped cost type.
        kostart.edit();
        kostart.field(QStringLiteral("A_RubrikNr")).setValue(rubric);
        kostart.field(QStringLiteral("A_Text")).setValue(QStringLiteral("geändert"));
        EXPECT_NO_THROW(kostart.post());
    }
    // Pairs of cost type number and expected rubric, for example cost type 10 in rubric 2 and cost
    // type 51 in rubric 4.
    const std::pair<int, int> fitting[] = {{1, 1},  {2, 1},  {10, 2}, {12, 2},
                                           {30, 3}, {50, 3}, {20, 4}, {51, 4}};
    for (const auto& [nr, rubric] : fitting)
        EXPECT_EQ(rubricOf.value(nr), rubric) << nr;
    // The defaults are loaded from the edited table; rubric 1 gives 1, rubric 2 gives 10 and
    // rubric 3 gives 30, matching the first number of each pair above.
    LoadRubrikDefaultKostart(kostart);
    EXPECT_EQ(GetRubrikDefaultKostart(1), 1);
    EXPECT_EQ(GetRubrikDefaultKostart(2), 10);
    EXPECT_EQ(GetRubrikDefaultKostart(3), 30);
}

TEST_F(ClientSwitch, SwitchToANewClientAsksCreatesAndActivates) {
    startUp();
    // Boxes and log from the start are discarded so that only this switch's messages and log lines
    // are checked.
    presenter.boxes.clear();
    QFile::remove(LogFileName);
    // The single queued answer confirms the question about creating a new client.
    presenter.answers = {true};
    // Client 2 has no database yet, so this switch must ask, create and then activate it.
    SelectMandant(2, true, false);

    // After the creation the activation registers the new client's layout
    // files without a question.
    EXPECT_EQ(presenter.texts(Kind::Question),
              QStringList({QStringLiteral("Möchten Sie wirklich einen neuen Mandanten anlegen?")}));
    EXPECT_EQ(MandantNr, 2);
    EXPECT_EQ(lumoDir(), GetMandantDataDir(2));
    EXPECT_GT(rowCount(GetMandantDataDir(2), QStringLiteral("Kostart.DB")), 5);
    EXPECT_TRUE(title.startsWith(QStringLiteral("     ( Mandant 0002"))) << title.toStdString();
    // A successful switch logs out, changes, opens the data files, rereads and logs in again, in
    // exactly this order.
    EXPECT_EQ(logMessages(), (QStringList{QStringLiteral("LOGOUT"), QStringLiteral("ChangeTo 2"),
                                          QStringLiteral("OpenDataFiles OK"),
                                          QStringLiteral("Startreread"), QStringLiteral("LOGIN")}));
    // Only one info box: the activation note. The registration of layout files adds no box.
    ASSERT_EQ(presenter.texts(Kind::Info).size(), 1);
    EXPECT_EQ(presenter.texts(Kind::Info).first(), QStringLiteral("Mandant 0002 ist aktiviert"));

    // Back to client 1 through the menu, which starts each switch without an
    // upgrade: no question, the same log sequence.
    presenter.boxes.clear();
    QFile::remove(LogFileName);
    // Resetting DbUpgraded makes the second switch start as a menu switch does, without an
    // upgrade.
    DbUpgraded = false;
    SelectMandant(1, false, false);
    EXPECT_TRUE(presenter.boxes.isEmpty());
    EXPECT_EQ(lumoDir(), GetMandantDataDir(1));
    // Index 1 is the line after LOGOUT, so the change-to line names the target client.
    EXPECT_EQ(logMessages().value(1), QStringLiteral("ChangeTo 1"));
}

TEST_F(ClientSwitch, NewClientNotConfirmedOrNotAllowedChangesNothing) {
    startUp();
    // Two ways to refuse: the user declines the question, or the user lacks the create right for
    // function 55.
    struct Case {
        const char* name;
        bool answer;
        bool right;
    } cases[] = {{"declined", false, true}, {"no create right", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        presenter.boxes.clear();
        presenter.answers = {c.answer};
        if (!c.right)
            CurrentUser.rights.set(55, rbView);
        // Client 3 does not exist, so every case would create it if it got through.
        SelectMandant(3, true, false);
        // After a refusal everything must still point at client 1, and client 3's database must
        // not exist.
        EXPECT_EQ(MandantNr, 1);
        EXPECT_EQ(DataDir, GetMandantDataDir(1));
        EXPECT_EQ(lumoDir(), GetMandantDataDir(1));
        EXPECT_FALSE(MandantDatabaseExists(3));
        EXPECT_TRUE(dm->table(QStringLiteral("TabFirmen")).isOpen());
        if (!c.right) {
            // Without the right, the refusal comes before the question, so no question box
            // appears.
            EXPECT_TRUE(presenter.texts(Kind::Question).isEmpty()) << "refused before it asks";
            EXPECT_EQ(presenter.texts(Kind::Info),
                      QStringList{QStringLiteral("Sie haben keine Berechtigung für diese "
                                                 "Funktion.\rFunktion 55 „Mandanten-Menü“, "
                                                 "Recht „erzeugen“")});
        }
    }
}

TEST_F(ClientSwitch, DeclinedUpgradeFallsBackToThePreviousClient) {
    startUp();
    presenter.answers = {true};
    // Create client 2 (the answer confirms), then return to client 1 so that client 2 can be
    // changed on disk.
    SelectMandant(2, false, false);
    SelectMandant(1, false, false);
    // Client 2 is now an old database.
    {
        QFile version(GetMandantDataDir(2) + QStringLiteral("Version.Dat"));
        ASSERT_TRUE(version.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Overwriting Version.Dat with an older number makes client 2 need an upgrade on the next
        // switch.
        version.write("230\r\n");
    }
    presenter.boxes.clear();
    // Declining the upgrade question must abort the activation of client 2.
    presenter.answers = {false};
    QFile::remove(LogFileName);
    SelectMandant(2, false, false);

    // The refusal is reported as exactly one error naming client 2 with four digits.
    EXPECT_EQ(presenter.texts(Kind::Error),
              QStringList{QStringLiteral("Mandant 0002 kann nicht aktiviert werden")});
    // Every directory global, including AblageDir, must be back on client 1.
    EXPECT_EQ(MandantNr, 1);
    EXPECT_EQ(DataDir, GetMandantDataDir(1));
    EXPECT_EQ(AblageDir, GetMandantAblgDir(1));
    EXPECT_EQ(lumoDir(), GetMandantDataDir(1));
    EXPECT_TRUE(dm->table(QStringLiteral("TabFirmen")).isOpen());
    // The log shows the same five lines as a successful switch; the fallback to client 1 adds
    // none.
    EXPECT_EQ(logMessages(), (QStringList{QStringLiteral("LOGOUT"), QStringLiteral("ChangeTo 2"),
                                          QStringLiteral("OpenDataFiles OK"),
                                          QStringLiteral("Startreread"), QStringLiteral("LOGIN")}));
}

TEST_F(ClientSwitch, StartClientWithoutDatabaseIsBuiltAtStartUpWithoutQuestion) {
    // Nobody has logged in yet: the start-up needs no create right.
    CurrentUser = TUserRec();
    // Mandant.ini names the start client; ReadStartMandant reads it and BuildStartDirs derives the
    // directories before startUp runs.
    writeBytes(ProgramDir + QStringLiteral("Mandant.ini"), "3\r\n");
    MandantNr = ReadStartMandant();
    BuildStartDirs();
    startUp();
    // Nothing is asked, not even by the import of the new client's layouts.
    EXPECT_TRUE(presenter.boxes.isEmpty()) << presenter.boxes.value(0).text.toStdString();
    EXPECT_EQ(MandantNr, 3);
    EXPECT_EQ(DataDir, GetMandantDataDir(3));
    EXPECT_EQ(lumoDir(), GetMandantDataDir(3));
    // Only client 3's directory may hold open tables; a table left open on client 1 or 0 would
    // show up here.
    EXPECT_EQ(tableDirs(), QSet<QString>{QDir::cleanPath(GetMandantDataDir(3))});
    EXPECT_EQ(ReadDbVersion(), CurrentDbVersion);
    // Building a new client counts as an upgrade, so DbUpgraded is set.
    EXPECT_TRUE(DbUpgraded);
    EXPECT_GT(rowCount(GetMandantDataDir(3), QStringLiteral("Kostart.DB")), 5);
    EXPECT_EQ(title, QStringLiteral("     ( Mandant 0003 :  )"));
    EXPECT_EQ(logMessages().mid(logMessages().indexOf(QStringLiteral("Selectmandant OK"))),
              (QStringList{QStringLiteral("Selectmandant OK"), QStringLiteral("LOGIN")}));
}

TEST_F(ClientSwitch, StartClientThatCannotBeBuiltGivesWayToClientOne) {
    startUp();
    // Releasing the data module closes its tables so that the second start begins from a closed
    // state.
    dm.reset();
    // The next start is on client 3, whose databases cannot be built: the
    // upgrade's work directory is blocked by a file.
    writeBytes(ProgramDir + QStringLiteral("Mandant.ini"), "3\r\n");
    MandantNr = ReadStartMandant();
    BuildStartDirs();
    // A plain file at the path of the upgrade's temporary directory keeps that directory from
    // being created, so building client 3 fails.
    writeBytes(GetDataTempDir(), "x");
    presenter.boxes.clear();
    QFile::remove(LogFileName);
    startUp();
    const QStringList errors = presenter.texts(Kind::Error);
    ASSERT_FALSE(errors.isEmpty());
    // The last error names the failed client without padding and announces the fallback to client
    // 1.
    EXPECT_EQ(errors.last(), QStringLiteral("Mandant 3 konnte nicht angelegt werden!\r"
                                            "Es wird mit Mandant 1 gearbeitet."));
    EXPECT_EQ(MandantNr, 1);
    EXPECT_EQ(lumoDir(), GetMandantDataDir(1));
    // After the fallback only client 1's directory holds open tables.
    EXPECT_EQ(tableDirs(), QSet<QString>{QDir::cleanPath(GetMandantDataDir(1))});
    // The half-built client 3 directory must not remain.
    EXPECT_FALSE(QFileInfo::exists(GetMandantDataDir(3)));
    EXPECT_EQ(title, QStringLiteral("     ( Mandant 0001 :  )"));
    EXPECT_EQ(logMessages().mid(logMessages().indexOf(QStringLiteral("Selectmandant OK"))),
              (QStringList{QStringLiteral("Selectmandant OK"), QStringLiteral("LOGIN")}));

    // When client 1 cannot be built either, the start ends with a message.
    dm.reset();
    // With client 1's data gone and the temp path still blocked, the fallback cannot build client
    // 1 either.
    ASSERT_TRUE(QDir(GetMandantDataDir(1)).removeRecursively());
    MandantNr = 3;
    BuildStartDirs();
    presenter.boxes.clear();
    // PrepareStartMandant returns false when neither the start client nor client 1 can be built.
    EXPECT_FALSE(PrepareStartMandant());
    // value(size - 1) reads the last error and yields an empty string instead of failing when
    // there are no errors.
    EXPECT_EQ(presenter.texts(Kind::Error).value(presenter.texts(Kind::Error).size() - 1),
              QStringLiteral("Mandant 1 konnte nicht angelegt werden!\r"
                             "Das Programm ist NICHT betriebsbereit!"));
}

// Client 0 is captioned "Demoinstallation". Clients without a line in the list file get "Mandant
// n". Lines numbered 07 and 12 are expected not to appear, so the five captions cover clients 0 to
// 4 only. The byte 0xFC is expected to read as ü.
TEST_F(ClientSwitch, CaptionsComeFromTheClientListFile) {
    writeBytes(ProgramDir + QStringLiteral("Mandanten.txt"),
               "03 Glanz & Co. M\xfcller\r\n07 ignored\r\n12 too big\r\n01 Hausmeister\r\n");
    EXPECT_EQ(MandantCaptions(),
              (QStringList{QStringLiteral("Demoinstallation"), QStringLiteral("Hausmeister"),
                           QStringLiteral("Mandant 2"), QStringLiteral("Glanz & Co. Müller"),
                           QStringLiteral("Mandant 4")}));
}

} // namespace
