/*
 * Tests TDataModule1 on a client database built by ClientDbFixture. Creating the module sets up
 * the LumoDB and AblageDB aliases, opens the base tables, reports a missing table and goes on, and
 * ends the program on failures it cannot get past. The fixture's presenter keeps every message
 * box, so tests read the shown error texts back by kind. Each test writes its rows before
 * DataModuleCreate, because the filtered and master-linked tables read those rows when they open.
 */
#include "clientdbfixture.h"
#include "core/connectedsessions.h"
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "dbstructure/tableschemas.h"
#include "platform/table/database.h"
#include "platform/table/session.h"
#include "platform/table/table.h"

#include <QDir>
#include <QFile>
#include <algorithm>

namespace {

using datatest::ClientDbFixture;
using Kind = MessagePresenter::Kind;

// Adds row builders for customers and objects on top of the client database fixture.
class DataModule : public ClientDbFixture {
protected:
    // Customer i gets K_ID i and K_Nr 1000+i, so addCustomers(2) yields the numbers 1001 and 1002,
    // which addObject's kunde argument refers to.
    void addCustomers(int count) {
        auto db = table::aliases::database(QStringLiteral("LumoDB"));
        // All appends go into one transaction, committed after the last post.
        table::Transaction tx(*db);
        auto t = open(QStringLiteral("Kunden.DB"));
        for (int i = 1; i <= count; ++i) {
            t->append();
            t->field(QStringLiteral("K_ID")).setValue(i);
            t->field(QStringLiteral("K_Nr")).setValue(1000 + i);
            t->post();
        }
        tx.commit();
    }
    // O_Kunde takes a customer number (K_Nr), not a K_ID. A default useKundenAdresse is an empty
    // QVariant, which leaves the field null rather than false.
    void addObject(int id, int nr, int kunde, bool aktiv, QVariant useKundenAdresse = {}) {
        addRow(QStringLiteral("Objekte.DB"),
               {{QStringLiteral("O_ID"), id},
                {QStringLiteral("O_Nr"), nr},
                {QStringLiteral("O_Kunde"), kunde},
                {QStringLiteral("O_Aktiv"), aktiv},
                {QStringLiteral("O_UseKundenAdresseKb"), useKundenAdresse}});
    }
};

// Customer 1001 owns objects 1 (active) and 2 (inactive), and customer 1002 owns object 3
// (active).
TEST_F(DataModule, OpensTheBaseTablesOfANewClient) {
    addCustomers(2);
    addObject(1, 10, 1001, true);
    addObject(2, 11, 1001, false);
    addObject(3, 12, 1002, true);
    TDataModule1 dm;
    dm.DataModuleCreate();
    // If a box was shown, the failure message prints the first box's text.
    EXPECT_TRUE(presenter.boxes.isEmpty()) << presenter.boxes.value(0).text.toStdString();
    EXPECT_EQ(table::aliases::directory(QStringLiteral("LumoDB")), DataDir);
    EXPECT_EQ(table::aliases::directory(QStringLiteral("AblageDB")), AblageDir);

    // These are the tables that must be open once creation is done; TabRechKopf is not among them
    // and stays closed.
    const char* base[] = {"TabFDUser",     "TabApNames",  "TabWochentage", "TabBerUnerl",
                          "TabBerMod",     "TabBanken",   "TabZahlbed",    "TabVE",
                          "TabMwst",       "TabKostart",  "TabZahlart",    "TabZahlinterv",
                          "TabAusfInterv", "TabFirmen",   "TabTaetig",     "TabArtikel",
                          "TabKunden",     "TabObjekt",   "TabLieferant",  "TabPersonal",
                          "TabNotdienst",  "TabKundObj",  "TabLUTaetig",   "TabArtLU",
                          "TabLUKunden",   "TabLUObjekt", "TabLUTour",     "TabLUAdress"};
    for (const char* name : base)
        EXPECT_TRUE(dm.table(QString::fromLatin1(name)).isOpen()) << name;
    EXPECT_FALSE(dm.TabRechKopf().isOpen());
    EXPECT_EQ(dm.TabKunden().indexName(), QStringLiteral("K_INr"));
    // The article table starts filtered to object id 0, in step with ArtikelObjId.
    EXPECT_EQ(dm.TabArtikel().filter(), QStringLiteral("A_ObjID=0"));
    EXPECT_EQ(dm.ArtikelObjId(), 0);
    // Only active objects; the customer's objects follow the customer.
    EXPECT_EQ(dm.TabObjekt().recordCount(), 2);
    dm.TabKunden().first();
    // TabKundObj does not drop inactive objects: customer 1001 sees objects 1 and 2, giving 2, and
    // customer 1002 sees only object 3, giving 1.
    EXPECT_EQ(dm.TabKundObj().recordCount(), 2);
    dm.TabKunden().next();
    EXPECT_EQ(dm.TabKundObj().recordCount(), 1);

    EXPECT_TRUE(dm.IsTimerWorkEnabled());
    EXPECT_FALSE(dm.IsInitNewRecord() || dm.IsImportRunning() || dm.IsRecalcSuspended() ||
                 dm.IsBvObjInsertAllowed() || dm.IsBestObjInsertAllowed());
    // The global accessor returns the module that was just created.
    EXPECT_EQ(&DataModule1(), &dm);

    // This workstation joined the shared network directory's session list.
    ASSERT_NE(dm.session(), nullptr);
    // No other workstation joined the fixture's net directory, so the registry lists one user.
    EXPECT_EQ(GetBdeUserCount(), 1);
    EXPECT_EQ(ListLoggedInUsers().size(), 1);
}

// table() resolves a component name, a file name in any letter case, or a file name without
// extension.
TEST_F(DataModule, HoldsOneObjectPerTableReachableByNameOrFile) {
    TDataModule1 dm;
    dm.DataModuleCreate();
    EXPECT_EQ(&dm.table(QStringLiteral("TabKunden")), &dm.TabKunden());
    EXPECT_EQ(&dm.table(QStringLiteral("kunden.db")), &dm.TabKunden());
    EXPECT_EQ(&dm.table(QStringLiteral("Objekte")),
              &dm.TabObjekt()); // the first object named for a file
    // An unknown name throws DbError rather than handing back some table.
    EXPECT_THROW(dm.table(QStringLiteral("TabNichtDa")), DbError);
    QSet<QString> files;
    // Every table of the built-in client schema must have a table object here, matched by lookup
    // key, and must open without error.
    for (table::Table* t : dm.tables())
        files.insert(dbstructure::TableLookupKey(t->tableName()));
    for (const auto& step :
         dbstructure::TableSchemas::builtIn().creationOrder(dbstructure::Database::Client)) {
        EXPECT_TRUE(files.contains(dbstructure::TableLookupKey(step.table)))
            << step.table.toStdString();
        EXPECT_NO_THROW(dm.table(step.table).open()) << step.table.toStdString();
    }
}

// Moving the client's database file to the template directory leaves DataDir without one. The
// module must show one error and end the program rather than fall back on the template.
TEST_F(DataModule, ClientWithoutCompanyTableNeverOpensTheTemplateData) {
    ASSERT_TRUE(
        QFile::rename(table::Database::fileIn(DataDir), table::Database::fileIn(TemplateDataDir)));
    TDataModule1 dm;
    EXPECT_THROW(dm.DataModuleCreate(), ProgramEndRequested);
    EXPECT_EQ(presenter.texts(Kind::Error),
              QStringList{QStringLiteral("Die Datenbank des Mandanten fehlt im Verzeichnis\r") +
                          DataDir});
    // After the failure no tables remain, and the accessor throws DbError instead of giving access
    // to a table that is gone.
    EXPECT_FALSE(dm.hasTables());
    // The tables of a closed module are out of reach, not freed memory.
    EXPECT_THROW(dm.TabFirmen(), DbError);
}

// Dropping one base table gives exactly one error box and one log line. The tables listed after
// it, up to the last one (TabLUAdress), still open.
TEST_F(DataModule, ReportsAMissingBaseTableAndGoesOn) {
    table::aliases::database(QStringLiteral("LumoDB"))->dropTable(QStringLiteral("Banken.DB"));
    TDataModule1 dm;
    dm.DataModuleCreate();
    const QStringList errors = presenter.texts(Kind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Öffnen: Banken.DB : Fehler!\rMessage: ")))
        << errors[0].toStdString();
    EXPECT_TRUE(logText().contains(QStringLiteral("Banken.DB: ERROR OPEN")));
    EXPECT_FALSE(dm.TabBanken().isOpen());
    EXPECT_TRUE(dm.TabZahlbed().isOpen());
    EXPECT_TRUE(dm.TabLUAdress().isOpen());
}

// A plain file named blocker makes every directory below it impossible to create, so each alias
// setup fails.
TEST_F(DataModule, AliasThatCannotBeSetUpEndsTheProgram) {
    QFile blocker(path(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString badDir = path(QStringLiteral("blocker/Data0001/"));
    TDataModule1 dm;
    EXPECT_THROW(dm.SetupLumoAlias(badDir), ProgramEndRequested);
    ASSERT_EQ(presenter.texts(Kind::Error).size(), 1);
    EXPECT_TRUE(presenter.texts(Kind::Error)[0].startsWith(
        QStringLiteral("Datenbank-Alias (Daten)LumoDB\rin Pfad:") + badDir +
        QStringLiteral("\rkann nicht erstellt werden!\rMessage: ")))
        << presenter.texts(Kind::Error)[0].toStdString();

    // Clearing the boxes lets the second setup's message be read at index 0.
    presenter.boxes.clear();
    EXPECT_THROW(dm.SetupAblageAlias(badDir), ProgramEndRequested);
    EXPECT_TRUE(presenter.texts(Kind::Error)
                    .value(0)
                    .startsWith(QStringLiteral("Datenbank-Alias (Ablage)AblageDB\r")));
}

// The workstations' registry that cannot be set up is named by the net
// directory it lives in, not by the client's data.
TEST_F(DataModule, ARegistryThatCannotBeSetUpIsNamedByTheNetDirectory) {
    QFile blocker(path(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Only the net directory sits below the blocker while DataDir stays usable, so only the
    // registry setup fails.
    NetDir = path(QStringLiteral("blocker/Netdir/"));
    TDataModule1 dm;
    EXPECT_THROW(dm.SetupLumoAlias(DataDir), ProgramEndRequested);
    const QStringList errors = presenter.texts(Kind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(
        errors[0].startsWith(QStringLiteral("Arbeitsplatzverwaltung (Netfiledir)\rin Pfad:") +
                             NetDir + QStringLiteral("\rkann nicht erstellt werden!\rMessage: ")))
        << errors[0].toStdString();
    EXPECT_FALSE(errors[0].contains(QStringLiteral("LumoDB")));
}

// A registry found damaged while another workstation is connected is told
// as the registry: the way out is to end the others, not a client backup.
TEST_F(DataModule, ADamagedRegistryBesideAnotherWorkstationIsToldAsTheRegistry) {
    // Another workstation's session stays open while the start of the registry file is
    // overwritten.
    table::Session other(NetDir, QStringLiteral("andere"));
    {
        QFile f(QDir(NetDir).filePath(QStringLiteral("domvera.sessions.sqlite")));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.write(QByteArray(8192, '\x5a'));
    }
    TDataModule1 dm;
    EXPECT_THROW(dm.SetupLumoAlias(DataDir), ProgramEndRequested);
    const QStringList errors = presenter.texts(Kind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Die Sperrverwaltung ")))
        << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral("anderen Arbeitsplätzen")));
}

// With 60 customers, record 57 exists. Switching to read-only and back must keep the cursor there,
// and its K_Nr is 1000+57 = 1057.
TEST_F(DataModule, ReadOnlySwitchKeepsTheRecord) {
    addCustomers(60);
    TDataModule1 dm;
    dm.DataModuleCreate();
    table::Table& kunden = dm.TabKunden();
    kunden.setRecNo(57);
    dm.SetTableReadOnly(kunden, true);
    EXPECT_TRUE(kunden.isReadOnly());
    EXPECT_EQ(kunden.recNo(), 57);
    EXPECT_THROW(kunden.edit(), DbError);
    dm.SetTableReadOnly(kunden, false);
    EXPECT_EQ(kunden.recNo(), 57);
    EXPECT_EQ(kunden.field(QStringLiteral("K_Nr")).asInteger(), 1057);

    // A closed table is left closed and is not marked read-only.
    table::Table& closed = dm.TabRechKopf();
    dm.SetTableReadOnly(closed, true);
    EXPECT_FALSE(closed.isReadOnly());
    EXPECT_FALSE(closed.isOpen());
}

// A-1 is written to the client database and A-2 to AblageDB, named by addRow's third argument. The
// offer source finds only A-1, its archive source only A-2, and TDocSource(16) finds nothing.
TEST_F(DataModule, FindsDocumentsInTheSourcesDatabase) {
    addRow(QStringLiteral("Angkopf.DB"),
           {{QStringLiteral("R_ID"), 4}, {QStringLiteral("R_Nr"), QStringLiteral("A-1")}});
    addRow(QStringLiteral("Angkopf.DB"),
           {{QStringLiteral("R_ID"), 9}, {QStringLiteral("R_Nr"), QStringLiteral("A-2")}},
           QStringLiteral("AblageDB"));
    TDataModule1 dm;
    dm.DataModuleCreate();
    int id = -1;
    EXPECT_TRUE(dm.FindDocIdByNr(TDocSource::Angebot, QStringLiteral("A-1"), id));
    EXPECT_EQ(id, 4);
    EXPECT_FALSE(dm.FindDocIdByNr(TDocSource::Angebot, QStringLiteral("A-2"), id));
    EXPECT_TRUE(dm.FindDocIdByNr(ArchiveSource(TDocSource::Angebot), QStringLiteral("A-2"), id));
    EXPECT_EQ(id, 9);
    EXPECT_FALSE(dm.FindDocIdByNr(TDocSource(16), QStringLiteral("A-1"), id));
}

// Object 10 has the flag set and object 11 leaves it null. A hit moves TabObjekt onto the found
// object, while null and the unknown number 99 both give false.
TEST_F(DataModule, ObjectUsesCustomerAddress) {
    addObject(1, 10, 0, true, true);
    addObject(2, 11, 0, true);
    TDataModule1 dm;
    dm.DataModuleCreate();
    EXPECT_TRUE(dm.GetObjektUseKundenAdresseKb(10));
    EXPECT_EQ(dm.TabObjekt().field(QStringLiteral("O_Nr")).asInteger(), 10);
    EXPECT_FALSE(dm.GetObjektUseKundenAdresseKb(11)); // null
    EXPECT_FALSE(dm.GetObjektUseKundenAdresseKb(99));
}

// TabAngKopf is still closed after creation. DeleteAllRecords empties its file and leaves it
// closed, but an open table stays open.
TEST_F(DataModule, DeleteAllRecordsLeavesAClosedTableClosed) {
    addRow(QStringLiteral("Angkopf.DB"), {{QStringLiteral("R_ID"), 1}});
    addRow(QStringLiteral("Angkopf.DB"), {{QStringLiteral("R_ID"), 2}});
    TDataModule1 dm;
    dm.DataModuleCreate();
    dm.DeleteAllRecords(dm.TabAngKopf());
    EXPECT_FALSE(dm.TabAngKopf().isOpen());
    EXPECT_TRUE(open(QStringLiteral("Angkopf.DB"))->isEmpty());
    addCustomers(3);
    // Customers added after creation are seen only once the open table is refreshed.
    dm.TabKunden().refresh();
    dm.DeleteAllRecords(dm.TabKunden());
    EXPECT_TRUE(dm.TabKunden().isOpen());
    EXPECT_TRUE(dm.TabKunden().isEmpty());
}

// A second session on the same directory edits customer 3, which holds that record. Deleting all
// records shows one error and leaves only customer 3.
TEST_F(DataModule, DeleteAllRecordsPassesOverARecordHeldElsewhere) {
    addCustomers(4);
    TDataModule1 dm;
    dm.DataModuleCreate();
    auto theirs = std::make_shared<table::Session>(NetDir, QStringLiteral("andere"));
    auto otherDb = table::Database::open(DataDir);
    otherDb->setSession(theirs);
    table::Table held(otherDb, QStringLiteral("Kunden.DB"));
    held.open();
    ASSERT_TRUE(held.locate({QStringLiteral("K_ID")}, {3}));
    held.edit();
    dm.DeleteAllRecords(dm.TabKunden());
    EXPECT_EQ(presenter.texts(Kind::Error).size(), 1);
    EXPECT_EQ(dm.TabKunden().recordCount(), 1);
    EXPECT_EQ(dm.TabKunden().field(QStringLiteral("K_ID")).asInteger(), 3);
    // Ends the other session's edit before the test closes.
    held.cancel();
}

// A setup runs at once on the open tables, so runs is 1. It runs again for the tables rebuilt by
// CloseDatabases, SetupLumoAlias and OpenBaseTables, so runs is 2 by the time timer work is
// enabled again.
TEST_F(DataModule, TableSetupsRunOnEveryNewSetOfTables) {
    TDataModule1 dm;
    dm.DataModuleCreate();
    int runs = 0;
    dm.AddTableSetup([&](TDataModule1& m) {
        ++runs;
        m.TabKunden().beforePost += [](table::Table&) { throw Abort{}; };
    });
    EXPECT_EQ(runs, 1);
    dm.CloseDatabases();
    EXPECT_FALSE(dm.IsTimerWorkEnabled());
    dm.SetupLumoAlias(DataDir);
    dm.OpenBaseTables();
    dm.EnableTimerWork();
    EXPECT_EQ(runs, 2);
    dm.TabKunden().append();
    dm.TabKunden().field(QStringLiteral("K_ID")).setValue(1);
    // The Abort shows that the handler the second run attached sits on the rebuilt TabKunden.
    EXPECT_THROW(dm.TabKunden().post(), Abort);
}

// A client's files made by an earlier version get the indexes the tables
// gained since when the client is opened, and the protocol says so.
TEST_F(DataModule, OpeningAnEarlierClientAddsTheIndexesItsTablesGainedSince) {
    // Rebuilding BerSatz.db's indexes without B_IKunde in both databases makes files that look
    // like they came before that index existed.
    for (const QString& alias : {QStringLiteral("LumoDB"), QStringLiteral("AblageDB")}) {
        auto db = table::aliases::database(alias);
        QList<table::IndexDef> earlier = db->tableDef(QStringLiteral("BerSatz.db")).indexes;
        earlier.removeIf([](const table::IndexDef& idx) { return idx.name == u"B_IKunde"; });
        db->rebuildIndexes(QStringLiteral("BerSatz.db"), earlier);
    }
    TDataModule1 dm;
    dm.DataModuleCreate();
    for (const QString& alias : {QStringLiteral("LumoDB"), QStringLiteral("AblageDB")}) {
        const auto indexes =
            table::aliases::database(alias)->tableDef(QStringLiteral("BerSatz.db")).indexes;
        EXPECT_TRUE(std::any_of(indexes.cbegin(), indexes.cend(), [](const table::IndexDef& idx) {
            return idx.name == u"B_IKunde";
        })) << alias.toStdString();
    }
    // The protocol must report the number of indexes added; only the start of the German word is
    // matched.
    EXPECT_TRUE(logText().contains(QStringLiteral("1 Indizes erg"))) << logText().toStdString();
}

} // namespace
