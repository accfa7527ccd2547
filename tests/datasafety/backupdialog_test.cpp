#include "backupdialogfixture.h"
#include "core/files/aesfile.h"
#include "core/files/databasefile.h"
#include "core/values/datetext.h"
#include "datasafety/archiveformat.h"
#include "datasafety/archivelister.h"
#include "datasafety/archivenames.h"
#include "datasafety/archiverestore.h"
#include "datasafety/autobackup.h"
#include "datasafety/damagedclient.h"
#include "datasafety/databasesnapshot.h"
#include "datasafety/ftpsettings.h"
#include "datasafety/ftpvault.h"
#include "datasafety/restoreswap.h"
#include "ftppeer.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "recordingobserver.h"

#include <QFile>
#include <QMap>
#include <algorithm>
#include <optional>

using backuptest::BackupDialogTest;
using namespace Qt::StringLiterals;

namespace {

const QString kBackupComment = u"Autosicherung vor Rechnungsdruck am 08.12.2026"_s;

using BackupEntriesTest = BackupDialogTest;

// The fixture's databases as client 1's, with a Windows directory of the
// test's own: what the start keeps about damage is kept there.
class AsClientOne {
public:
    AsClientOne(const QString& windowsDir, const QString& programDir)
        : m_win(WindowsDir), m_program(ProgramDir) {
        WindowsDir = windowsDir;
        SetProgramDir(programDir);
    }
    ~AsClientOne() {
        WindowsDir = m_win;
        ProgramDir = m_program;
    }
    AsClientOne(const AsClientOne&) = delete;
    AsClientOne& operator=(const AsClientOne&) = delete;

private:
    QString m_win;
    QString m_program;
};

// Overwrites the page of the table's root in the database of dir, closing
// the program's connections first: the damage that a disk or another
// program leaves inside the file, its size unchanged.
void damageTableOf(const QString& alias, const QString& dir, const QString& tableName) {
    table::aliases::close(alias);
    qint64 page = 0;
    qint64 pageSize = 0;
    {
        table::Database::Options options;
        options.create = false;
        const auto db = table::Database::open(dir, options);
        page = db->selectValue(u"SELECT rootpage FROM sqlite_master WHERE type = 'table' AND "
                               u"lower(name) = lower(?)"_s,
                               {tableName})
                   .toLongLong();
        pageSize = db->selectValue(u"PRAGMA page_size"_s).toLongLong();
    }
    ASSERT_GT(page, 1);
    QFile file(table::Database::fileIn(dir));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.seek((page - 1) * pageSize);
    file.write(QByteArray(int(pageSize), '\x5a'));
}

// The status of each archive the dialog lists, by its name.
QMap<QString, QString> statusesOf(const BackupDialog& d) {
    QMap<QString, QString> status;
    for (const QStringList& row : d.rows())
        status.insert(row.value(0), row.value(2));
    return status;
}

} // namespace

TEST(BackupRights, EachModeAndKindNeedsItsRights) {
    using K = BackupKind;
    const BackupRight c48{48, rbCreate}, e48{48, rbExport}, d48{48, rbDelete};
    const BackupRight c51{51, rbCreate}, e51{51, rbExport}, d51{51, rbDelete};
    const struct {
        BackupKind kind;
        int mode;
        QList<BackupRight> rights;
    } cases[] = {
        {K::Databases, LocalBackup, {c48}},
        {K::Databases, TransportBackup, {c48, e48}},
        {K::Databases, VaultBackup, {c48, e48}},
        {K::Databases, LocalRestore, {c51}},
        {K::Databases, TransportRestore, {c51, e48}},
        {K::Databases, VaultRestore, {c51, e48}},
        {K::Databases, DeleteBackupsMode, {d48}},
        {K::Layouts, LocalBackup, {c48}},
        {K::Definitions, TransportBackup, {e48}},
        {K::DunningTemplates, VaultBackup, {c48, e48}},
        {K::TextModules, LocalRestore, {c51}},
        {K::Layouts, TransportRestore, {e51}},
        {K::Definitions, VaultRestore, {c51, e51}},
        {K::TextModules, DeleteBackupsMode, {d51}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BackupRightsOf(c.kind, c.mode), c.rights) << int(c.kind) << " " << c.mode;
}

// Create right of 48 without its export right: local backups only.
TEST_F(BackupEntriesTest, ARefusedRightOpensNoDialog) {
    CurrentUser.rights.set(48, rbView | rbCreate);
    const struct {
        std::function<void()> call;
        bool opens;
    } cases[] = {
        {[] { BackupDatabases(LocalBackup, kBackupComment); }, true},
        {[] { BackupDatabases(TransportBackup, kBackupComment); }, false},
        {[] { BackupDatabases(VaultBackup, kBackupComment); }, false},
        {[] { BackupFormularLayouts(); }, true},
        {[] { BackupFormularLayoutsToDrive(); }, false},
    };
    for (const auto& c : cases) {
        window.opened = 0;
        presenter.boxes.clear();
        c.call();
        EXPECT_EQ(window.opened, c.opens ? 1 : 0);
        EXPECT_EQ(presenter.boxes.size(), c.opens ? 0 : 1);
        EXPECT_EQ(GetBackupResult(), 1);
    }
    CurrentUser.rights.set(48, rbExport);
    window.opened = 0;
    BackupFormularLayoutsToDrive();
    EXPECT_EQ(window.opened, 1);
}

// The refusal names the backup function and the right it lacks, not the
// creation of records.
TEST_F(BackupEntriesTest, TheRefusalNamesTheBackupRight) {
    const struct {
        quint8 rights;
        int mode;
        const char* missing;
    } cases[] = {
        {rbView, LocalBackup, "erzeugen"},
        {rbView | rbCreate, TransportBackup, "exportieren"},
    };
    for (const auto& c : cases) {
        CurrentUser.rights.set(48, c.rights);
        presenter.boxes.clear();
        BackupDatabases(c.mode, kBackupComment);
        EXPECT_EQ(window.opened, 0);
        EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Info),
                  QStringList{u"Sie haben keine Berechtigung für diese Funktion.\rFunktion 48 "
                              u"„Datensicherungs-Menü“, Recht „"_s +
                              QString::fromUtf8(c.missing) + u"“"_s});
    }
}

// The safety copy before a run belongs to the run, whose right its caller
// asked: a user without any backup right still gets it, asked or at once.
TEST_F(BackupEntriesTest, TheBackupBeforeARunNeedsNoBackupRight) {
    CurrentUser.rights.set(48, rbView);
    const AutoBackupService service = DefaultAutoBackupService();
    service.backup(kBackupComment);
    EXPECT_EQ(window.opened, 1);
    EXPECT_EQ(window.lastArgs.mode, LocalBackup);
    EXPECT_FALSE(window.lastArgs.atOnce);
    service.backupAtOnce(kBackupComment);
    EXPECT_EQ(window.opened, 2);
    EXPECT_TRUE(window.lastArgs.atOnce);
    EXPECT_EQ(window.lastArgs.comment, kBackupComment);
    EXPECT_EQ(GetBackupResult(), 0);
    EXPECT_EQ(archivesIn(BackupDir).size(), 2);
    EXPECT_TRUE(presenter.boxes.isEmpty());
}

TEST_F(BackupEntriesTest, CancelLeavesResultOneAndWritesNothing) {
    SetBackupResult(0);
    BackupDatabases(LocalBackup, kBackupComment);
    EXPECT_EQ(window.opened, 1);
    EXPECT_EQ(GetBackupResult(), 1);
    EXPECT_TRUE(archivesIn(BackupDir).isEmpty());
    EXPECT_EQ(window.title, u"Datensicherung [sichern]");
    EXPECT_EQ(window.lastArgs.comment, kBackupComment);
    EXPECT_EQ(window.lastArgs.sourceDir, DataDir);
    EXPECT_EQ(window.lastArgs.sourceDir2, AblageDir);
}

TEST_F(BackupEntriesTest, AnsweringNoToTheArchiveGivesOneArchiveNamedByLastArchivePath) {
    startWith({false});
    BackupDatabases(LocalBackup, kBackupComment);
    EXPECT_EQ(GetBackupResult(), 0);
    const QString name = u"FB"_s + TodayStr() + u"v000.CCB"_s;
    EXPECT_EQ(archivesIn(BackupDir), QStringList{name});
    EXPECT_EQ(LastArchivePath(), QDir(BackupDir).filePath(name));
    EXPECT_EQ(questions(), QStringList{u"Ablagedaten sichern?"_s});
    EXPECT_EQ(window.rows.last().value(0), u"Es wurde 1 Datei gesichert");
}

namespace {

// Two backups of the databases of today: a pair, and a working data's
// archive without the archive data's of its run ("Ablagedaten sichern?"
// declined; a cut-off leaves the same).
class ListedArchivesTest : public BackupDialogTest {
protected:
    void SetUp() override {
        BackupDialogTest::SetUp();
        backupBoth(kBackupComment);
        startWith({false});
        BackupDatabases(LocalBackup, kBackupComment);
    }
    const QString pair = u"FB"_s + TodayStr() + u"v000.CCB"_s;
    const QString lone = u"FB"_s + TodayStr() + u"v001.CCB"_s;
};

} // namespace

// The archive without its archive data's is listed as such, in the backup's
// list and in the restore list; a complete pair stays "OK".
TEST_F(ListedArchivesTest, AnArchiveWithoutItsArchiveDataIsListedAsIncomplete) {
    const QMap<QString, QString> expected{{pair, u"OK"_s}, {lone, IncompletePairStatus()}};
    window.scripts.append([&](BackupDialog& d) { EXPECT_EQ(statusesOf(d), expected); });
    BackupDatabases(LocalBackup, kBackupComment);
    presenter.answers = {false};
    window.scripts.append([&](BackupDialog& d) { EXPECT_EQ(statusesOf(d), expected); });
    RestoreDatabases(LocalRestore);
    EXPECT_EQ(window.opened, 4);
}

// A working data's archive cut off (a copy that stopped) is listed as cut
// off, with its archive data's archive or without: a restore would refuse
// it whole, before the archive data came into question.
TEST_F(ListedArchivesTest, AnArchiveCutOffIsListedAsSuchBeforeItsMissingArchiveData) {
    for (const QString& name : {pair, lone}) {
        QFile archive(QDir(BackupDir).filePath(name));
        ASSERT_TRUE(archive.resize(archive.size() - 1));
    }
    const QMap<QString, QString> expected{{pair, CutArchiveStatus()}, {lone, CutArchiveStatus()}};
    presenter.answers = {false};
    window.scripts.append([&](BackupDialog& d) { EXPECT_EQ(statusesOf(d), expected); });
    RestoreDatabases(LocalRestore);
    EXPECT_EQ(window.opened, 3);
}

TEST_F(BackupEntriesTest, AnsweringYesGivesAPairWithOneNumberAndTheirTotals) {
    backupBoth(kBackupComment);
    const QString stem = u"FB"_s + TodayStr() + u"v000"_s;
    EXPECT_EQ(archivesIn(BackupDir), (QStringList{stem + u".CCA"_s, stem + u".CCB"_s}));
    EXPECT_EQ(LastArchivePath(), QDir(BackupDir).filePath(stem + u".CCB"_s));
    const qint64 ablage = QFileInfo(table::Database::fileIn(AblageDir)).size();
    const qint64 sizes = QFileInfo(table::Database::fileIn(DataDir)).size() + ablage;
    // The archive's own file, then both archives together.
    ASSERT_GE(window.rows.size(), 2);
    const QStringList own = window.rows.at(window.rows.size() - 2);
    EXPECT_EQ(own.value(0), u"Es wurde 1 Datei gesichert");
    EXPECT_EQ(own.value(1).trimmed().toLongLong(), ablage);
    EXPECT_EQ(window.rows.last().value(0), u"Insgesamt wurden 2 Dateien gesichert");
    EXPECT_EQ(window.rows.last().value(1).trimmed().toLongLong(), sizes);
    // The next one gets the next number for both.
    backupBoth(kBackupComment);
    EXPECT_EQ(archivesIn(BackupDir, u"*v001.*"_s).size(), 2);
}

TEST_F(BackupEntriesTest, AFailedCompanionGivesResultTwoAndNoUpload) {
    int uploads = 0;
    DataSafetyWindowsRegistry().ftpUpload = [&](const QString&) { return ++uploads > 0; };
    // A file of the archive database that cannot be opened (a link that
    // leads nowhere, which also the administrator cannot read) fails the
    // companion archive.
    const QString unreadable = AblageDir + u"verloren.dat"_s;
    ASSERT_TRUE(QFile::link(path(u"gibt-es-nicht"_s), unreadable));
    startWith({true});
    BackupDatabases(VaultBackup, kBackupComment);
    EXPECT_EQ(GetBackupResult(), 2);
    EXPECT_EQ(uploads, 0);
    EXPECT_EQ(errors().size(), 1);
    // A sound pair is sent.
    QFile::remove(unreadable);
    presenter.boxes.clear();
    startWith({true});
    BackupDatabases(VaultBackup, kBackupComment);
    EXPECT_EQ(GetBackupResult(), 0);
    EXPECT_EQ(uploads, 1);
}

// Every restore, the vault's activation too, is refused before its first
// question; the refusal says that a crashed workstation still counts for a
// minute.
TEST_F(BackupEntriesTest, ARestoreIsRefusedWhileAnotherUserIsConnected) {
    backupBoth(kBackupComment);
    for (const int mode : {LocalRestore, TransportRestore, VaultRestore}) {
        presenter.boxes.clear();
        BackupDialogArgs args = window.lastArgs;
        args.mode = mode;
        args.userCount = 2;
        backuptest::ScriptedDialogWindow view;
        BackupDialog dialog(args, view);
        dialog.open();
        EXPECT_EQ(
            errors(),
            QStringList{
                u"Es sind noch andere Benutzer mit Ihren Datenbanken verbunden!\rZur "
                u"Wiederherstellung von Daten müssen alle anderen Benutzer\rDomvera beenden!"
                u"\r\rEin Arbeitsplatz, dessen Domvera abgestürzt ist, gilt noch bis zu einer Minute lang als verbunden. Versuchen Sie es dann erneut."_s})
            << mode;
        EXPECT_TRUE(dialog.rows().isEmpty());
        EXPECT_FALSE(dialog.startEnabled());
        EXPECT_EQ(dialog.closeCaption(), u"S&chließen");
        EXPECT_TRUE(questions().isEmpty());
    }
}

TEST_F(BackupEntriesTest, APreRestoreBackupDeclinedWithCancelShowsTheRestoreList) {
    backupBoth(kBackupComment);
    presenter.boxes.clear();
    presenter.answers = {true};
    window.scripts.append([this](BackupDialog& d) {
        EXPECT_TRUE(d.waitingForPreRestoreBackup());
        EXPECT_EQ(d.title(), u"Datensicherung [sichern]");
        EXPECT_EQ(d.comment(), u"Vor Restauration");
        EXPECT_TRUE(d.startEnabled());
        EXPECT_FALSE(d.close());
        EXPECT_FALSE(d.waitingForPreRestoreBackup());
        EXPECT_EQ(d.title(), u"Datensicherung [wiederherstellen]");
        EXPECT_EQ(d.rows().size(), 1);
        EXPECT_EQ(d.currentRow(), 0);
        EXPECT_TRUE(d.startEnabled());
        EXPECT_EQ(d.comment(), kBackupComment);
        EXPECT_TRUE(d.close());
    });
    RestoreDatabases(LocalRestore);
    EXPECT_EQ(questions().size(), 1);
    EXPECT_EQ(archivesIn(BackupDir).size(), 2);
    EXPECT_EQ(GetBackupResult(), 1);
}

// The backup just written joins the list, newest first, but the list starts
// on no row: "&Starten" waits until the user chose the archive to restore.
TEST_F(BackupEntriesTest, APreRestoreBackupWrittenWithStartJoinsTheRestoreList) {
    addCustomer(1);
    backupBoth(kBackupComment);
    addCustomer(2);
    presenter.boxes.clear();
    presenter.answers = {true, false, true, false};
    window.scripts.append([](BackupDialog& d) {
        d.setComment(u"Vor Restauration, geprüft"_s);
        d.start();
        EXPECT_EQ(d.title(), u"Datensicherung [wiederherstellen]");
        ASSERT_EQ(d.rows().size(), 2);
        // Newest first: the backup just written.
        EXPECT_TRUE(d.rows().first().value(0).endsWith(u"v001.CCB"));
        EXPECT_EQ(d.rows().first().value(3), u"Vor Restauration, geprüft");
        EXPECT_EQ(d.currentRow(), -1);
        EXPECT_FALSE(d.startEnabled());
        d.start(); // nothing chosen: nothing happens
        EXPECT_EQ(d.view(), BackupView::List);
        d.gridKey(Qt::Key_Down, {});
        EXPECT_EQ(d.currentRow(), 0);
        d.gridKey(Qt::Key_Down, {});
        EXPECT_EQ(d.currentRow(), 1);
        EXPECT_TRUE(d.startEnabled());
        d.start();
    });
    RestoreDatabases(LocalRestore);
    EXPECT_EQ(GetBackupResult(), 0) << errors().join(u'|').toStdString();
    EXPECT_EQ(customers(), 1) << "the archive chosen, not the backup just written";
    EXPECT_EQ(archivesIn(BackupDir, u"*.CCB"_s).size(), 2);
    EXPECT_EQ(archivesIn(BackupDir, u"*.CCA"_s).size(), 1);
}

// An archive picked while the backup of the current state waits stays the
// restore list's choice once that backup is written.
TEST_F(BackupEntriesTest, TheArchivePickedBeforeTheBackupStaysChosen) {
    backupBoth(kBackupComment);
    backupBoth(kBackupComment);
    presenter.boxes.clear();
    presenter.answers = {true, false};
    window.scripts.append([](BackupDialog& d) {
        ASSERT_TRUE(d.waitingForPreRestoreBackup());
        ASSERT_EQ(d.rows().size(), 2);
        d.selectRow(1);
        EXPECT_EQ(d.comment(), u"Vor Restauration") << "the backup keeps its comment";
        const QString picked = d.rows().at(1).value(0);
        d.start();
        ASSERT_EQ(d.rows().size(), 3);
        ASSERT_GE(d.currentRow(), 0);
        EXPECT_EQ(d.rows().at(d.currentRow()).value(0), picked);
        EXPECT_TRUE(d.startEnabled());
    });
    RestoreDatabases(LocalRestore);
    EXPECT_EQ(archivesIn(BackupDir, u"*.CCB"_s).size(), 3);
}

TEST_F(BackupEntriesTest, ArchivesMarkedWithJAreDeletedWithTheirCompanions) {
    for (int i = 0; i < 3; ++i)
        backupBoth(kBackupComment);
    const QString stem = u"FB"_s + TodayStr();
    QFile(BackupDir + stem + u"v000.CCB"_s).copy(BackupDir + u"FB07.12.2025v003.CCB"_s);
    presenter.boxes.clear();
    window.scripts.append([](BackupDialog& d) {
        ASSERT_EQ(d.rows().size(), 4);
        // Oldest first, unmarked, with their versions.
        EXPECT_EQ(d.rows().first().value(0), u"FB07.12.2025v003.CCB");
        EXPECT_EQ(d.rows().first().value(2), u"Nein");
        EXPECT_EQ(d.rows().first().value(4), VersionColumn(240));
        d.gridKey(Qt::Key_Down, {});
        d.gridKey(Qt::Key_J, u"j"_s);
        d.gridKey(Qt::Key_J, u"J"_s);
        EXPECT_EQ(d.currentRow(), 3);
        d.gridKey(Qt::Key_N, u"n"_s);
        d.pressCell(0, 1); // not the mark column
        d.start();
        EXPECT_EQ(d.rows().at(1).value(2), u" gelöscht.");
        EXPECT_EQ(d.rows().at(2).value(2), u" gelöscht.");
        EXPECT_EQ(d.rows().at(3).value(2), u"Nein");
        EXPECT_FALSE(d.startEnabled());
        EXPECT_EQ(d.closeCaption(), u"S&chließen");
    });
    DeleteDatabaseBackups(BackupDir);
    EXPECT_EQ(archivesIn(BackupDir),
              (QStringList{u"FB07.12.2025v003.CCB"_s, stem + u"v002.CCA"_s, stem + u"v002.CCB"_s}));
}

// "Arbeitsdaten" No with "Ablagedaten" Yes restores only the archive
// database; both Yes restore both together.
TEST_F(BackupEntriesTest, TheAnswersChooseTheDatabasesToRestore) {
    addCustomer(1);
    addArchivedInvoice(1);
    backupBoth(kBackupComment);
    const struct {
        int added;
        bool working;
        int customers;
        int restoredFiles;
    } cases[] = {{2, false, 2, 1}, {3, true, 1, 2}};
    for (const auto& c : cases) {
        addCustomer(c.added);
        addArchivedInvoice(c.added);
        presenter.boxes.clear();
        // No backup first.
        presenter.answers = {false, c.working, true};
        window.scripts.append([](BackupDialog& d) { d.start(); });
        RestoreDatabases(LocalRestore);
        EXPECT_EQ(
            questions(),
            (QStringList{
                u"Diese Funktion überschreibt den aktuellen Datenbestand!\rMöchten Sie Ihre aktuellen Daten vorher sichern?"_s,
                u"Arbeitsdaten wiederherstellen?"_s, u"Ablagedaten wiederherstellen?"_s}));
        EXPECT_TRUE(errors().isEmpty()) << errors().join(u'|').toStdString();
        EXPECT_EQ(GetBackupResult(), 0);
        EXPECT_EQ(customers(), c.customers);
        EXPECT_EQ(invoicesInArchive(), 1);
        EXPECT_EQ(window.view, BackupView::Restoring);
        EXPECT_EQ(window.rows.last().value(0), u"Es wurde 1 Datei wiederhergestellt.");
        EXPECT_EQ(window.rows.size(), c.restoredFiles * 2);
    }
}

TEST_F(BackupEntriesTest, TheFileKindsUseTheirDirectoriesAndComments) {
    const struct {
        std::function<void()> backup;
        QString dir;
        QString ext;
        QString comment;
    } kinds[] = {
        {&BackupFormularLayouts, QrfdDir, u"CCL"_s, u"Sicherung der Formular-Layouts am "_s},
        {&BackupImportExportDefinitionen, ImExDir, u"CCE"_s,
         u"Sicherung der Import/Export-Definitionen am "_s},
        {&BackupMahnbriefVorlagen, WordDir, u"CCM"_s, u"Sicherung der Mahnungbrief-Vorlagen am "_s},
        {&BackupTextbausteine, TextbstDir, u"CCT"_s, u"Sicherung der Textbausteine am "_s},
    };
    for (const auto& k : kinds) {
        QFile file(k.dir + u"inhalt.txt"_s);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Inhalt");
        file.close();
        startWith({});
        k.backup();
        EXPECT_EQ(GetBackupResult(), 0);
        EXPECT_EQ(window.lastArgs.sourceDir, k.dir);
        EXPECT_TRUE(window.lastArgs.sourceDir2.isEmpty());
        EXPECT_EQ(window.lastArgs.comment, k.comment + TodayStr());
        EXPECT_EQ(archivesIn(BackupDir, u"*."_s + k.ext).size(), 1);
    }
    EXPECT_TRUE(questions().isEmpty());
    // The restore of a kind replaces its directory's files.
    QFile::remove(TextbstDir + u"inhalt.txt"_s);
    presenter.answers = {false};
    window.scripts.append([](BackupDialog& d) { d.start(); });
    RestoreTextbausteine();
    EXPECT_EQ(GetBackupResult(), 0);
    EXPECT_TRUE(QFileInfo::exists(TextbstDir + u"inhalt.txt"_s));
}

TEST_F(BackupEntriesTest, AnEditedRecordIsPostedAndItsCursorOpenAgain) {
    addCustomer(1);
    addCustomer(2);
    auto kunden = open(u"Kunden.DB"_s);
    kunden->last();
    kunden->edit();
    kunden->field(u"K_Name1"_s).setValue(u"Geändert"_s);
    BackupDatabases(LocalBackup, kBackupComment);
    EXPECT_EQ(window.opened, 1);
    EXPECT_TRUE(kunden->isOpen());
    EXPECT_FALSE(kunden->isEditing());
    EXPECT_EQ(kunden->field(u"K_Nr"_s).asInteger(), 2);
    auto check = open(u"Kunden.DB"_s);
    ASSERT_TRUE(check->locate({u"K_Nr"_s}, {2}));
    EXPECT_EQ(check->field(u"K_Name1"_s).asString(), u"Geändert");
}

TEST_F(BackupEntriesTest, ARecordThatCannotBePostedKeepsTheDialogClosed) {
    addCustomer(1);
    addCustomer(2);
    auto kunden = open(u"Kunden.DB"_s);
    kunden->last();
    kunden->edit();
    kunden->field(u"K_ID"_s).setValue(1); // the key of the other customer
    SetBackupResult(0);
    BackupDatabases(LocalBackup, kBackupComment);
    EXPECT_EQ(window.opened, 0);
    EXPECT_EQ(GetBackupResult(), 1);
    ASSERT_EQ(errors().size(), 1);
    EXPECT_TRUE(errors().first().contains(u"Kunden.DB")) << errors().first().toStdString();
    EXPECT_TRUE(kunden->isOpen());
}

TEST_F(BackupEntriesTest, AnErrorOfTheWindowIsShownAndLogged) {
    DataSafetyWindowsRegistry().backupDialog = [](const BackupDialogArgs&) {
        throw DbError(u"Fenster kaputt"_s);
    };
    auto kunden = open(u"Kunden.DB"_s);
    BackupDatabases(LocalBackup, kBackupComment);
    EXPECT_EQ(GetBackupResult(), 1);
    EXPECT_EQ(errors(), QStringList{u"Fenster kaputt"_s});
    EXPECT_TRUE(logText().contains(u"Fenster kaputt"));
    EXPECT_TRUE(kunden->isOpen());
}

namespace {

void put(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<fehlt>");
}

} // namespace

// The transport path set to the import/export folder, as it once was by
// default: the definitions exported there, imported again after the backup
// offered before ("Vor Datenimport"), and restored from the backup path.
// Every archive stays in the folder, and so do the data files of imports and
// exports; only the definitions are replaced.
TEST_F(BackupEntriesTest, RestoringTheDefinitionsKeepsTheArchivesAndDataFilesOfTheirFolder) {
    TransportDir = ImExDir;
    put(ImExDir + u"Kunden.imp"_s, "exportiert");
    put(ImExDir + u"Kunden.out"_s, "Daten des letzten Exports");
    const QString stem = u"FB"_s + TodayStr();
    const QString transportArchive = stem + u"v000.CCE"_s;
    const QString safetyBackup = stem + u"v001.CCE"_s;

    startWith({});
    BackupImportExportDefinitionenToDrive();
    ASSERT_EQ(GetBackupResult(), 0) << errors().join(u'|').toStdString();
    ASSERT_EQ(archivesIn(ImExDir), QStringList{transportArchive});

    put(ImExDir + u"Kunden.imp"_s, "geändert");
    put(ImExDir + u"Neu.exp"_s, "nach dem Export angelegt");
    put(ImExDir + u"Zeiterf.dat"_s, "Stempelzeiten");
    presenter.answers = {true};
    window.scripts.append([&](BackupDialog& d) {
        EXPECT_EQ(d.comment(), u"Vor Datenimport");
        d.start();
        ASSERT_EQ(d.rows().size(), 2);
        EXPECT_EQ(d.rows().at(0).value(0), safetyBackup);
        EXPECT_EQ(d.rows().at(1).value(0), transportArchive);
        d.selectRow(1);
        d.start();
    });
    RestoreImportExportDefinitionenFromDrive();
    EXPECT_EQ(GetBackupResult(), 0) << errors().join(u'|').toStdString();
    EXPECT_EQ(archivesIn(ImExDir), (QStringList{transportArchive, safetyBackup}));
    EXPECT_EQ(contentOf(ImExDir + u"Kunden.imp"_s), "exportiert");
    EXPECT_EQ(contentOf(ImExDir + u"Neu.exp"_s), "<fehlt>") << "a definition the archive lacks";
    EXPECT_EQ(contentOf(ImExDir + u"Zeiterf.dat"_s), "Stempelzeiten");
    EXPECT_EQ(contentOf(ImExDir + u"Kunden.out"_s), "Daten des letzten Exports");

    // The safety backup holds the definitions before the import and no archive.
    QFile safety(ImExDir + safetyBackup);
    ASSERT_TRUE(safety.open(QIODevice::ReadOnly));
    TheaderArray header;
    ASSERT_EQ(ReadArchiveHeader(safety, header), 4);
    for (const TheaderRec& record : header.mid(1))
        EXPECT_FALSE(record.fileName.endsWith(u".CCE"_s)) << record.fileName.toStdString();

    // "Import/Export-Definitionen wiederherstellen" from the backup path.
    startWith({});
    BackupImportExportDefinitionen();
    ASSERT_EQ(archivesIn(BackupDir), QStringList{transportArchive});
    put(ImExDir + u"Kunden.imp"_s, "noch einmal geändert");
    presenter.answers = {false};
    window.scripts.append([](BackupDialog& d) { d.start(); });
    RestoreImportExportDefinitionen();
    EXPECT_EQ(GetBackupResult(), 0);
    EXPECT_EQ(contentOf(ImExDir + u"Kunden.imp"_s), "exportiert");
    EXPECT_EQ(archivesIn(ImExDir), (QStringList{transportArchive, safetyBackup}));
}

namespace {

const QString kSafetyQuestion =
    u"Diese Funktion überschreibt den aktuellen Datenbestand!\rMöchten Sie Ihre aktuellen Daten vorher sichern?"_s;

// The comment of an archive as the lists show it.
QString commentOf(const QString& archivePath) {
    QFile file(archivePath);
    TheaderRec record;
    if (!file.open(QIODevice::ReadOnly) || !ReadArchiveInfo(file, record))
        return u"<unlesbar>"_s;
    return ArchiveCommentOf(record.fileName);
}

} // namespace

// Every way that replaces the client's databases asks first whether the
// current data are to be backed up: the question comes while the databases
// still hold every customer, and the backup, written before the restore,
// holds them too. The vault's archive is restored at once after that backup,
// the others once chosen in the list.
TEST_F(BackupEntriesTest, EveryWayThatReplacesTheDatabasesOffersTheBackupFirst) {
    const QString vaultArchive = u"FB01.12.2026v000.CCB"_s;
    DataSafetyWindowsRegistry().ftpDownload = [&](const QString& ext, const QString&,
                                                  QString& name) {
        EXPECT_EQ(ext, u"CCB");
        name = vaultArchive;
        return true;
    };
    const DamagedClientWindows savedDamaged = DamagedClientWindowsRegistry();
    int offers = 0;
    DamagedClientWindowsRegistry().choose = [&offers](int, const QString&, const QList<int>&) {
        // The restore, once; then the end, should it not have gone through.
        return DamagedClientAnswer{
            offers++ == 0 ? DamagedClientOffer::Restore : DamagedClientOffer::EndProgram, 0};
    };
    DamagedClientWindowsRegistry().login = {};
    const struct {
        const char* what;
        std::function<void()> entry;
        bool transport;
        bool vault;
        QString comment;
    } cases[] = {
        {"Datenbanken wiederherstellen", [] { RestoreDatabases(LocalRestore); }, false, false,
         u"Vor Restauration"_s},
        {"Transport-Datenträger einlesen", [] { RestoreDatabases(TransportRestore); }, true, false,
         u"Vor Datenimport"_s},
        {"Daten aus Tresor abrufen", [] { RestoreDatabases(VaultRestore); }, false, true,
         u"Vor Restauration"_s},
        {"beschädigte Datenbank beim Start",
         [] { OfferWayOutOfDamagedClient(1, u"Die Datenbank ist beschädigt."_s); }, false, false,
         u"Vor Restauration"_s},
    };
    int nr = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        offers = 0;
        for (const QString& dir : {BackupDir, TransportDir})
            for (const QString& name : archivesIn(dir))
                QFile::remove(dir + name);
        addCustomer(++nr);
        const int before = customers();
        const QString dir = c.transport ? TransportDir : BackupDir;
        startWith({true});
        BackupDatabases(c.transport ? TransportBackup : LocalBackup, kBackupComment);
        ASSERT_EQ(GetBackupResult(), 0);
        QString archive = QFileInfo(LastArchivePath()).fileName();
        if (c.vault) {
            // As fetched from the vault, with its companion.
            ASSERT_TRUE(QFile::rename(dir + archive, dir + vaultArchive));
            ASSERT_TRUE(QFile::rename(dir + QFileInfo(archive).completeBaseName() + u".CCA"_s,
                                      dir + u"FB01.12.2026v000.CCA"_s));
            archive = vaultArchive;
        }
        addCustomer(++nr);
        presenter.boxes.clear();
        int customersAtQuestion = -1;
        frametest::ObservingPresenter observing(presenter,
                                                [&](MessagePresenter::Kind, const QString& text) {
                                                    if (text == kSafetyQuestion)
                                                        customersAtQuestion = customers();
                                                });
        // Vault: "Sicherungsdaten sofort aktivieren?"; then the backup with
        // its archive database; the list's restore asks for the working data.
        presenter.answers = {true, true, true, true};
        window.scripts.append([&](BackupDialog& d) {
            ASSERT_TRUE(d.waitingForPreRestoreBackup());
            EXPECT_EQ(d.comment(), c.comment);
            d.start();
            if (c.vault)
                return;
            EXPECT_EQ(d.currentRow(), -1);
            for (int row = 0; row < d.rows().size(); ++row)
                if (d.rows().at(row).value(0) == archive)
                    d.selectRow(row);
            d.start();
        });
        c.entry();
        EXPECT_EQ(customersAtQuestion, before + 1);
        EXPECT_EQ(GetBackupResult(), 0) << errors().join(u'|').toStdString();
        EXPECT_EQ(customers(), before);
        EXPECT_EQ(invoicesInArchive(), 0);
        QStringList safety = archivesIn(dir, u"*.CCB"_s);
        safety.removeAll(archive);
        ASSERT_EQ(safety.size(), 1) << safety.join(u' ').toStdString();
        EXPECT_EQ(commentOf(dir + safety.first()), c.comment);
        // The backup holds the customers as they were before the restore.
        const QString scratch = path(u"sicherung-%1"_s.arg(nr));
        backuptest::RecordingObserver observer;
        ASSERT_TRUE(RestoreBackupArchive(scratch, dir + safety.first(), observer,
                                         RestoreOptionsForKind(u"CCB"_s)));
        EXPECT_EQ(rowsIn(scratch, u"Kunden.DB"_s), before + 1);
        if (c.vault) {
            EXPECT_EQ(questions(),
                      (QStringList{u"Sicherungsdaten sofort aktivieren?"_s, kSafetyQuestion,
                                   u"Ablagedaten sichern?"_s, u"Ablagedaten wiederherstellen?"_s}));
        }
    }
    DamagedClientWindowsRegistry() = savedDamaged;
}

// A restore of the definitions, from the backup path, the transport medium
// or the vault, writes back the definitions only: the data files of imports
// and exports and a file of the user's, newer in the folder than in the
// archive, keep their content; a definition made after the backup goes.
TEST_F(BackupEntriesTest, RestoringTheDefinitionsWritesOnlyDefinitions) {
    DataSafetyWindowsRegistry().ftpDownload = [](const QString&, const QString&, QString& name) {
        name = QFileInfo(LastArchivePath()).fileName();
        return true;
    };
    const struct {
        const char* what;
        void (*backup)();
        void (*restore)();
        bool fromList;
    } cases[] = {
        {"wiederherstellen", &BackupImportExportDefinitionen, &RestoreImportExportDefinitionen,
         true},
        {"Transport", &BackupImportExportDefinitionenToDrive,
         &RestoreImportExportDefinitionenFromDrive, true},
        {"Tresor", &BackupImportExportDefinitionen, &RestoreImportExportDefinitionenFromVault,
         false},
    };
    const QStringList dataFiles{u"Zeiterf.dat"_s, u"Kunden.out"_s, u"notes.txt"_s};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& dir : {BackupDir, TransportDir})
            for (const QString& name : archivesIn(dir))
                QFile::remove(dir + name);
        for (const QString& name : dataFiles + QStringList{u"Kunden.imp"_s})
            put(ImExDir + name, "alt");
        QFile::remove(ImExDir + u"Neu.exp"_s);
        startWith({});
        c.backup();
        ASSERT_EQ(GetBackupResult(), 0);
        const QString archive = QFileInfo(LastArchivePath()).fileName();
        for (const QString& name : dataFiles + QStringList{u"Kunden.imp"_s, u"Neu.exp"_s})
            put(ImExDir + name, "neu");
        presenter.boxes.clear();
        presenter.answers = {true, true}; // the vault's activation, then the backup first
        if (c.fromList)
            presenter.answers.removeFirst();
        window.scripts.append([&](BackupDialog& d) {
            d.start();
            if (c.fromList) {
                for (int row = 0; row < d.rows().size(); ++row)
                    if (d.rows().at(row).value(0) == archive)
                        d.selectRow(row);
                d.start();
            }
            int kept = 0;
            for (const QStringList& row : d.rows())
                kept += row.value(2) == u"bleibt" ? 1 : 0;
            EXPECT_EQ(kept, dataFiles.size());
            EXPECT_EQ(d.rows().last().value(0), u"Es wurde 1 Datei wiederhergestellt.");
        });
        c.restore();
        EXPECT_EQ(GetBackupResult(), 0) << errors().join(u'|').toStdString();
        EXPECT_TRUE(questions().contains(kSafetyQuestion));
        EXPECT_EQ(contentOf(ImExDir + u"Kunden.imp"_s), "alt");
        EXPECT_EQ(contentOf(ImExDir + u"Neu.exp"_s), "<fehlt>");
        for (const QString& name : dataFiles)
            EXPECT_EQ(contentOf(ImExDir + name), "neu") << name.toStdString();
    }
}

// The backup before the vault's activation declined with the close button:
// nothing is restored until "&Starten", and the list stands on the archive
// fetched, not on the newest.
TEST_F(BackupEntriesTest, AVaultActivationWhoseBackupIsDeclinedWaitsForStart) {
    addCustomer(1);
    backupBoth(kBackupComment);
    const QString fetched = QFileInfo(LastArchivePath()).fileName();
    backupBoth(kBackupComment); // a newer one that was not fetched
    addCustomer(2);
    DataSafetyWindowsRegistry().ftpDownload = [&](const QString&, const QString&, QString& name) {
        name = fetched;
        return true;
    };
    presenter.boxes.clear();
    presenter.answers = {true, true, true}; // activate, back up first, the archive database too
    window.scripts.append([&](BackupDialog& d) {
        ASSERT_TRUE(d.waitingForPreRestoreBackup());
        EXPECT_FALSE(d.close());
        EXPECT_EQ(customers(), 2);
        ASSERT_GE(d.currentRow(), 0);
        EXPECT_EQ(d.rows().at(d.currentRow()).value(0), fetched);
        EXPECT_TRUE(d.startEnabled());
        d.start();
    });
    RestoreDatabases(VaultRestore);
    EXPECT_EQ(GetBackupResult(), 0) << errors().join(u'|').toStdString();
    EXPECT_EQ(customers(), 1);
    EXPECT_EQ(questions(), (QStringList{u"Sicherungsdaten sofort aktivieren?"_s, kSafetyQuestion,
                                        u"Ablagedaten wiederherstellen?"_s}));
}

// A backup checks the copy it would pack: a damaged database is refused
// with the reason, its file marked "BESCHÄDIGT" and the run's last row says
// that no archive was written. The damaged-database restore's safety backup
// is refused the same way, no archive of it joins the restore list, and the
// good archive is restored. The archive database's damage refuses its own
// archive after the working data's was written; the result says it failed.
TEST_F(BackupEntriesTest, ADamagedDatabaseIsNeverBackedUpOrListedAsGood) {
    addCustomer(1);
    backupBoth(kBackupComment);
    const QStringList good = archivesIn(BackupDir);
    damageTableOf(u"LumoDB"_s, DataDir, u"Kunden"_s);
    const QString damageShown = u"Die Datenbank\r"_s +
                                QDir::toNativeSeparators(table::Database::fileIn(DataDir)) +
                                u"\rist beschädigt: Ihr Inhalt ist zerstört"_s;

    presenter.boxes.clear();
    window.scripts.append([](BackupDialog& d) { d.start(); });
    BackupDatabases(LocalBackup, kBackupComment);
    EXPECT_EQ(GetBackupResult(), 2);
    ASSERT_EQ(errors().size(), 1);
    EXPECT_TRUE(errors().first().startsWith(damageShown)) << errors().first().toStdString();
    EXPECT_TRUE(errors().first().contains(u"Es wird keine Sicherungsdatei geschrieben."_s));
    ASSERT_EQ(window.rows.size(), 2);
    EXPECT_EQ(window.rows.at(0).value(0), DatabaseSnapshot::databaseFileName());
    EXPECT_EQ(window.rows.at(0).value(3), u"BESCHÄDIGT");
    EXPECT_EQ(window.rows.at(1).value(0),
              u"Die Sicherungsdatei FB"_s + TodayStr() + u"v001.CCB wurde nicht geschrieben."_s);
    EXPECT_EQ(archivesIn(BackupDir), good);
    EXPECT_TRUE(QDir(BackupDir)
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                    .filter(u".snapshot"_s)
                    .isEmpty());

    presenter.boxes.clear();
    presenter.answers = {true, true, true};
    window.scripts.append([](BackupDialog& d) {
        ASSERT_TRUE(d.waitingForPreRestoreBackup());
        d.start();
        // Back at the list: only the good archive, chosen as without a backup.
        ASSERT_EQ(d.rows().size(), 1);
        EXPECT_EQ(d.rows().first().value(2), u"OK");
        EXPECT_EQ(d.currentRow(), 0);
        d.start();
    });
    RestoreDatabases(LocalRestore);
    ASSERT_EQ(errors().size(), 1) << errors().join(u'|').toStdString();
    EXPECT_TRUE(errors().first().startsWith(damageShown));
    EXPECT_EQ(archivesIn(BackupDir), good);
    EXPECT_EQ(GetBackupResult(), 0);
    EXPECT_EQ(customers(), 1);

    damageTableOf(u"AblageDB"_s, AblageDir, u"Rechkopf"_s);
    presenter.boxes.clear();
    presenter.answers = {true};
    window.scripts.append([](BackupDialog& d) { d.start(); });
    BackupDatabases(LocalBackup, kBackupComment);
    EXPECT_EQ(GetBackupResult(), 2);
    ASSERT_EQ(errors().size(), 1);
    EXPECT_TRUE(errors().first().contains(
        QDir::toNativeSeparators(table::Database::fileIn(AblageDir)) + u"\rist beschädigt"_s));
    EXPECT_EQ(window.rows.last().value(0),
              u"Die Sicherungsdatei FB"_s + TodayStr() + u"v001.CCA wurde nicht geschrieben."_s);
    EXPECT_EQ(archivesIn(BackupDir, u"*.CCA"_s).size(), 1);

    // Before a restore, the working data's archive written and the archive
    // database's refused: the list does not start on that newest archive.
    presenter.boxes.clear();
    presenter.answers = {true, true};
    window.scripts.append([](BackupDialog& d) {
        ASSERT_TRUE(d.waitingForPreRestoreBackup());
        d.start();
        ASSERT_EQ(d.rows().size(), 3);
        EXPECT_TRUE(d.rows().first().value(0).endsWith(u"v002.CCB"_s));
        EXPECT_EQ(d.currentRow(), -1);
        EXPECT_FALSE(d.startEnabled());
    });
    RestoreDatabases(LocalRestore);
    EXPECT_EQ(errors().size(), 1);
}

// An archive written before backups checked what they pack may hold a
// damaged database: its restore is refused with the reason and the data stay.
TEST_F(BackupEntriesTest, AnArchiveOfADamagedDatabaseIsNotRestored) {
    addCustomer(1);
    table::aliases::close(u"LumoDB"_s);
    const QString copy = dir(u"damagedcopy"_s);
    ASSERT_TRUE(QFile::copy(table::Database::fileIn(DataDir), table::Database::fileIn(copy)));
    damageTableOf(u"LumoDB"_s, copy, u"Kunden"_s);
    // A file beside the database, staged before the database's check refuses.
    {
        QFile version(QDir(copy).filePath(u"Version.Dat"_s));
        ASSERT_TRUE(version.open(QIODevice::WriteOnly));
        version.write("240\r\n");
    }
    // As an older program packed it, without looking.
    TheaderArray header(1);
    QByteArray streams;
    for (const QString& name : QDir(copy).entryList(QDir::Files)) {
        QFile file(QDir(copy).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const QByteArray stream = qCompress(bytes, 9).mid(4);
        header.append({name, qint32(bytes.size()), ToDosDateTime(QDateTime::currentDateTime()),
                       qint32(stream.size()), 0});
        header[0].fileSize += qint32(bytes.size());
        header[0].packedSize += qint32(stream.size());
        streams += stream;
    }
    header[0].fileName = MakeArchiveInfo(240, u"Vor dem Schaden"_s);
    header[0].fileDate = qint32(header.size() - 1);
    header[0].dbVersion = 240;
    QFile archive(QDir(BackupDir).filePath(u"FB01.12.2026v000.CCB"_s));
    ASSERT_TRUE(archive.open(QIODevice::WriteOnly));
    ASSERT_TRUE(WriteArchiveHeader(archive, header));
    archive.write(streams);
    archive.close();

    addCustomer(2);
    presenter.answers = {false, true};
    window.scripts.append([](BackupDialog& d) { d.start(); });
    RestoreDatabases(LocalRestore);
    EXPECT_EQ(GetBackupResult(), 2);
    ASSERT_EQ(errors().size(), 1);
    EXPECT_TRUE(errors().first().startsWith(u"Die Sicherungsdatei "_s + archive.fileName() +
                                            u" enthält eine beschädigte Datenbank: Ihr Inhalt "
                                            u"ist zerstört"_s))
        << errors().first().toStdString();
    EXPECT_EQ(customers(), 2) << "the data stay as they were";
    EXPECT_FALSE(QFileInfo::exists(RestoreWorkPathsOf(DataDir).staging));
    // Each row as it is: the database damaged, nothing "OK" (not restored).
    bool databaseRow = false;
    ASSERT_TRUE(std::any_of(window.rows.begin(), window.rows.end(),
                            [](const QStringList& row) { return row.value(0) == u"Version.Dat"; }));
    for (const QStringList& row : window.rows) {
        EXPECT_NE(row.value(2), u"OK") << row.join(u'|').toStdString();
        if (row.value(0) == DatabaseSnapshot::databaseFileName()) {
            databaseRow = true;
            EXPECT_EQ(row.value(2), u"BESCHÄDIGT");
        }
    }
    EXPECT_TRUE(databaseRow);
}

// Damage a backup's check finds is kept as damage a read runs into is:
// every later start, also after a clean end, checks that database page by
// page and names the damage, until the file is replaced.
TEST_F(BackupEntriesTest, DamageFoundByABackupIsFoundAgainAtEveryLaterStart) {
    const AsClientOne client(dir(u"win"_s), m_root.path());
    const QString kept = WindowsDir + QLatin1String(DamagedDirsMarkerName);
    const QString good = dir(u"good"_s);
    for (const QString& alias : {u"LumoDB"_s, u"AblageDB"_s})
        table::aliases::close(alias);
    for (const QString& from : {DataDir, AblageDir})
        ASSERT_TRUE(QFile::copy(table::Database::fileIn(from),
                                good + QFileInfo(QDir::cleanPath(from)).fileName()));
    const struct {
        QString alias;
        QString dir;
        QString table;
    } cases[] = {{u"LumoDB"_s, DataDir, u"Kunden"_s}, {u"AblageDB"_s, AblageDir, u"Rechkopf"_s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dir.toStdString());
        for (const QString& to : {DataDir, AblageDir}) {
            QFile::remove(table::Database::fileIn(to));
            ASSERT_TRUE(QFile::copy(good + QFileInfo(QDir::cleanPath(to)).fileName(),
                                    table::Database::fileIn(to)));
        }
        // A start after a clean end reads the header only: it passes.
        EXPECT_NO_THROW(CheckClientDatabaseFiles());
        damageTableOf(c.alias, c.dir, c.table);
        EXPECT_NO_THROW(CheckClientDatabaseFiles());

        presenter.boxes.clear();
        startWith({true});
        BackupDatabases(LocalBackup, kBackupComment);
        EXPECT_EQ(GetBackupResult(), 2);
        ASSERT_FALSE(window.rows.isEmpty());
        EXPECT_EQ(window.rows.first().value(3), u"BESCHÄDIGT");
        QFile list(kept);
        ASSERT_TRUE(list.open(QIODevice::ReadOnly));
        EXPECT_TRUE(
            QString::fromUtf8(list.readAll()).split(u'\n').contains(QDir::cleanPath(c.dir)));
        list.close();
        for (int start = 0; start < 2; ++start) {
            try {
                CheckClientDatabaseFiles();
                ADD_FAILURE() << "the start runs on the damaged file";
            } catch (const DamagedDatabaseError& error) {
                EXPECT_TRUE(error.message().contains(
                    QDir::toNativeSeparators(table::Database::fileIn(c.dir))))
                    << error.message().toStdString();
            }
        }
        // Replaced, the file passes the check and is forgotten.
        QFile::remove(table::Database::fileIn(c.dir));
        ASSERT_TRUE(QFile::copy(good + QFileInfo(QDir::cleanPath(c.dir)).fileName(),
                                table::Database::fileIn(c.dir)));
        EXPECT_NO_THROW(CheckClientDatabaseFiles());
        EXPECT_FALSE(QFileInfo::exists(kept));
    }
    table::aliases::define(u"LumoDB"_s, DataDir);
    table::aliases::define(u"AblageDB"_s, AblageDir);
}

// A restore checks each database once, as it puts it in place: damage kept
// for the client's database is forgotten with the checked file, and opening
// it again afterwards does not check it a second time.
TEST_F(BackupEntriesTest, ARestoredDatabaseIsNotCheckedASecondTime) {
    const AsClientOne client(dir(u"win"_s), m_root.path());
    addCustomer(1);
    backupBoth(kBackupComment);
    RememberDamagedClientDatabase(table::Database::fileIn(DataDir));
    const QString kept = WindowsDir + QLatin1String(DamagedDirsMarkerName);
    ASSERT_TRUE(QFileInfo::exists(kept));
    addCustomer(2);
    presenter.answers = {false, true, true};
    window.scripts.append([](BackupDialog& d) { d.start(); });
    RestoreDatabases(LocalRestore);
    ASSERT_EQ(GetBackupResult(), 0) << errors().join(u'|').toStdString();
    EXPECT_EQ(customers(), 1);
    EXPECT_FALSE(QFileInfo::exists(kept));
    const qsizetype before = logText().count(u"DBCHECK FULL"_s);
    CheckClientDatabaseFiles();
    EXPECT_EQ(logText().count(u"DBCHECK FULL"_s), before);
}

// A backup that writes no archive says why, shows none of its files as
// saved and says so in its last row, whether the target refuses at once or
// the run fails once the files were packed.
TEST_F(BackupEntriesTest, AFailedBackupNamesItsReasonAndShowsNoFileAsSaved) {
    addCustomer(1);
    const auto expectNothingSaved = [this](const QString& archive) {
        EXPECT_EQ(GetBackupResult(), 2);
        ASSERT_FALSE(window.rows.isEmpty());
        for (const QStringList& row : window.rows)
            EXPECT_NE(row.value(3), u"OK"_s) << row.join(u'|').toStdString();
        EXPECT_EQ(window.rows.last(), BackupNotWrittenRow(archive));
    };
    {
        SCOPED_TRACE("a medium that takes no file");
        // The kernel's own directory refuses a new file to every user, the
        // superuser too.
        const QString medium = u"/sys/kernel/"_s;
        ASSERT_TRUE(QFileInfo(medium).isDir());
        const QString saved = TransportDir;
        TransportDir = medium;
        QString name, companion;
        ASSERT_TRUE(NextArchiveName(medium, u"FB"_s, u"CCB"_s, u"CCA"_s, name, companion));
        startWith({true});
        BackupDatabases(TransportBackup, kBackupComment);
        TransportDir = saved;
        EXPECT_EQ(errors(), QStringList{u"Datei "_s + medium + name +
                                        u" kann nicht erzeugt werden!\rGrund: Sie haben keine "
                                        u"Berechtigung, in diesem Verzeichnis zu schreiben."_s});
        expectNothingSaved(name);
        EXPECT_TRUE(std::none_of(window.rows.begin(), window.rows.end(),
                                 [](const QStringList& row) { return !row.value(1).isEmpty(); }))
            << "refused before any file was packed";
    }
    {
        SCOPED_TRACE("the archive's name taken while its files were packed");
        presenter.boxes.clear();
        QString name, companion;
        ASSERT_TRUE(NextArchiveName(BackupDir, u"FB"_s, u"CCB"_s, u"CCA"_s, name, companion));
        window.onRowAdded = [&](int) {
            if (!QFileInfo::exists(BackupDir + name))
                put(BackupDir + name, "ein anderer Arbeitsplatz");
        };
        startWith({true});
        BackupDatabases(LocalBackup, kBackupComment);
        window.onRowAdded = {};
        EXPECT_EQ(errors(), QStringList{u"Die Sicherungsdatei "_s + BackupDir + name +
                                        u" ist bereits vorhanden und wird nicht überschrieben!"_s});
        expectNothingSaved(name);
        EXPECT_TRUE(std::any_of(window.rows.begin(), window.rows.end(), [](const QStringList& row) {
            return row.value(3) == NotSavedStatus();
        })) << "the packed files are named as not saved";
        EXPECT_EQ(contentOf(BackupDir + name), "ein anderer Arbeitsplatz");
    }
    {
        SCOPED_TRACE("a work directory that takes no copy of the database");
        try {
            const DatabaseSnapshot snapshot(DataDir, u"/sys/kernel/"_s);
            ADD_FAILURE() << "a copy was taken";
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(), u"Im Verzeichnis /sys/kernel/ kann keine Arbeitskopie der "
                                   u"Datenbank angelegt werden!\rGrund: Sie haben keine "
                                   u"Berechtigung, in diesem Verzeichnis zu schreiben."_s);
        }
    }
}

// A transport export that cannot write its archive is in the log as what it
// is, with the box's text.
TEST_F(BackupEntriesTest, AFailedTransportExportIsLoggedAsOne) {
    addCustomer(1);
    // The kernel's own directory refuses a new file to every user.
    const QString medium = u"/sys/kernel/"_s;
    const QString saved = TransportDir;
    TransportDir = medium;
    QString name, companion;
    ASSERT_TRUE(NextArchiveName(medium, u"FB"_s, u"CCB"_s, u"CCA"_s, name, companion));
    const qsizetype before = logText().split(u"\r\n"_s, Qt::SkipEmptyParts).size();
    startWith({true});
    BackupDatabases(TransportBackup, kBackupComment);
    TransportDir = saved;
    ASSERT_EQ(errors().size(), 1);
    const QStringList added = logText().split(u"\r\n"_s, Qt::SkipEmptyParts).mid(before);
    ASSERT_EQ(added.size(), 1) << added.join(u'|').toStdString();
    EXPECT_EQ(added.first().section(u'>', 1), u"Transport-Export "_s + name + u": "_s +
                                                  QString(errors().first()).replace(u'\r', u' '));
}

// What a failed, refused or declined backup, restore or vault run tells: the
// box says what happened to which archive (and that the data stay as they
// were, where they do), and the log gets exactly that in one line.
TEST_F(BackupEntriesTest, AFailedRefusedOrDeclinedRunSaysSoInItsBoxAndInOneLogLine) {
    REQUIRE_FTP_PEER();
    addCustomer(1);
    backupBoth(kBackupComment);
    const QString archive = LastArchivePath();
    const QString name = QFileInfo(archive).fileName();
    const QByteArray pristine = contentOf(archive);
    addCustomer(2);

    // The vault holds the archive under another key than the settings'.
    ftptest::FtpPeer peer;
    ASSERT_TRUE(peer.ready()) << peer.errors().toStdString();
    QDir().mkpath(peer.path(u"tresor"_s));
    ASSERT_TRUE(EncryptFileAes(archive, peer.path(u"tresor/"_s + name), u"anderer Schlüssel"_s));
    const FtpSettingsRecord savedSettings = FtpSettings;
    FtpSettings = {peer.host(), peer.user, peer.password, u"tresor"_s, u"Schlüssel-2026"_s, 10};
    FtpObserver vaultWindow;
    DataSafetyWindowsRegistry().ftpDownload =
        [&vaultWindow](const QString& ext, const QString& ext2, QString& fetched) {
            return FtpDownloadArchives(
                ext, ext2, vaultWindow,
                [](FtpVaultTransfer& transfer) -> std::optional<bool> {
                    transfer.setChoice(0, true);
                    return false;
                },
                fetched);
        };

    const auto restoreAnswering = [this](const QList<bool>& answers) {
        presenter.answers = answers;
        window.scripts.append([](BackupDialog& d) { d.start(); });
        RestoreDatabases(LocalRestore);
    };
    const QString unchanged =
        u"Sie wird nicht wiederhergestellt; die bisherigen Daten bleiben unverändert."_s;
    using Kind = MessagePresenter::Kind;
    const struct {
        const char* what;
        std::function<void()> run;
        Kind kind;
        QString box;    // the first box of the kind, from its beginning
        QString logged; // what the log line names before the box's text
        bool dataKept;
    } cases[] = {
        {"an archive whose stream does not inflate",
         [&] {
             QByteArray damaged = pristine;
             damaged[damaged.size() - 1] = char(damaged.back() ^ 0x55);
             put(archive, damaged);
             // No backup first, the working data, not the archive data.
             restoreAnswering({false, true, false});
             put(archive, pristine);
         },
         Kind::Error,
         u"Bei der Dekompression der Daten aus der Sicherungsdatei "_s + archive +
             u" ist ein Fehler aufgetreten!\r"_s + unchanged,
         u"Rücksicherung "_s + name, true},
        {"both restore questions answered No",
         [&] {
             restoreAnswering({false, false, false});
         },
         Kind::Info, u"Es wurde nichts wiederhergestellt; die bisherigen Daten sind unverändert."_s,
         u"Rücksicherung "_s + name, true},
        {"a restore while another workstation works",
         [&] {
             BackupDialogArgs args = window.lastArgs;
             args.userCount = 2;
             backuptest::ScriptedDialogWindow view;
             BackupDialog dialog(args, view);
             dialog.open();
         },
         Kind::Error, u"Es sind noch andere Benutzer mit Ihren Datenbanken verbunden!"_s,
         u"Rücksicherung"_s, true},
        {"a wrong vault key", [&] { RestoreDatabases(VaultRestore); }, Kind::Error,
         u"Decrypt-Error:Die Datei "_s + name +
             u" im Tresor lässt sich mit dem eingestellten Chiffrierschlüssel nicht "
             u"entschlüsseln: Sie wurde mit einem anderen Schlüssel verschlüsselt."_s,
         u"Tresor-Abruf"_s, true},
        {"a damaged database refused by the backup",
         [&] {
             damageTableOf(u"LumoDB"_s, DataDir, u"Kunden"_s);
             window.scripts.append([](BackupDialog& d) { d.start(); });
             BackupDatabases(LocalBackup, kBackupComment);
         },
         Kind::Error,
         u"Die Datenbank\r"_s + QDir::toNativeSeparators(table::Database::fileIn(DataDir)) +
             u"\rist beschädigt: "_s,
         u"Datensicherung FB"_s + TodayStr() + u"v001.CCB"_s, false},
    };
    const auto logLines = [this] {
        QStringList lines = logText().split(u"\r\n"_s, Qt::SkipEmptyParts);
        for (QString& line : lines)
            line = line.section(u'>', 1);
        return lines;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        presenter.boxes.clear();
        presenter.answers.clear();
        const qsizetype before = logLines().size();
        c.run();
        const QStringList shown = presenter.texts(c.kind);
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_TRUE(shown.first().startsWith(c.box)) << shown.first().toStdString();
        EXPECT_FALSE(shown.first().contains(u"Sicherungsdatei ist beschädigt"_s));
        const QStringList added = logLines().mid(before);
        ASSERT_EQ(added.size(), 1) << added.join(u'|').toStdString();
        EXPECT_EQ(added.first(),
                  c.logged + u": "_s + QString(shown.first()).replace(u'\r', u' ').simplified());
        EXPECT_EQ(contentOf(archive), pristine);
        if (c.dataKept) {
            EXPECT_EQ(customers(), 2);
        }
    }
    FtpSettings = savedSettings;
}
