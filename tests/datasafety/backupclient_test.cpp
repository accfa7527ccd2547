#include "backupdialogfixture.h"
#include "core/data/clientswitchfixture.h"
#include "datasafety/damagedclient.h"

#include <QFile>
#include <QFileInfo>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The program's client with its data module, as at start-up, and the
// scripted backup dialog.
class BackupClientTest : public datatest::ClientSwitchFixture {
protected:
    void SetUp() override {
        ClientSwitchFixture::SetUp();
        for (int function : {48, 51})
            CurrentUser.rights.set(function, rbAllRights);
        m_savedWindows = DataSafetyWindowsRegistry();
        DataSafetyWindowsRegistry().backupDialog = [this](const BackupDialogArgs& args) {
            window.run(args);
        };
        startUp();
        ClientSwitchHooksRegistry().reopenFormTables = [this] { ++formReopenings; };
    }
    void TearDown() override {
        DataSafetyWindowsRegistry() = m_savedWindows;
        ClientSwitchFixture::TearDown();
    }
    void addCustomer(int nr) {
        table::Table& kunden = dm->TabKunden();
        kunden.append();
        kunden.field(u"K_ID"_s).setValue(nr);
        kunden.field(u"K_Nr"_s).setValue(nr);
        kunden.field(u"K_Name1"_s).setValue(u"Kunde %1"_s.arg(nr));
        kunden.post();
    }
    // Customers 1 and 2 backed up, the program ended, and then the client's
    // database overwritten with `garbage`; the damaged file's path.
    QString damageTheBackedUpClient(const QByteArray& garbage) {
        addCustomer(1);
        addCustomer(2);
        presenter.answers = {true};
        window.scripts.append([](BackupDialog& d) { d.start(); });
        BackupDatabases(LocalBackup, u"Vor dem Schaden"_s);
        EXPECT_EQ(GetBackupResult(), 0);
        dm.reset();
        for (const char* alias : {"LumoDB", "AblageDB"})
            table::aliases::remove(QString::fromLatin1(alias));
        const QString file = DataDir + u"domvera.sqlite"_s;
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(garbage);
        return file;
    }

    static QByteArray readAll(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    backuptest::ScriptedDialogWindow window;
    int formReopenings = 0;

private:
    DataSafetyWindows m_savedWindows;
};

} // namespace

// The customer form's table (the data module's) is open after a backup, on
// its record, and after a restore, showing the restored rows; the forms
// that keep tables of their own open theirs again, and the title is renewed.
TEST_F(BackupClientTest, TheClientsTablesAreOpenAfterABackupAndARestore) {
    table::Table& before = dm->TabKunden();
    if (!before.isOpen())
        before.open();
    addCustomer(1);
    addCustomer(2);
    before.first();
    presenter.answers = {true};
    window.scripts.append([](BackupDialog& d) { d.start(); });
    BackupDatabases(LocalBackup, u"Vor dem Test"_s);
    ASSERT_EQ(GetBackupResult(), 0);
    EXPECT_TRUE(before.isOpen());
    EXPECT_EQ(before.field(u"K_Nr"_s).asInteger(), 1);
    EXPECT_EQ(before.recordCount(), 2);
    EXPECT_TRUE(dm->IsTimerWorkEnabled());

    addCustomer(3);
    title.clear();
    presenter.boxes.clear();
    presenter.answers = {false, true, true};
    window.scripts.append([](BackupDialog& d) { d.start(); });
    RestoreDatabases(LocalRestore);
    EXPECT_EQ(GetBackupResult(), 0)
        << presenter.texts(MessagePresenter::Kind::Error).join(u'|').toStdString();
    table::Table& after = dm->TabKunden();
    EXPECT_TRUE(after.isOpen());
    EXPECT_EQ(after.recordCount(), 2);
    EXPECT_EQ(formReopenings, 1);
    EXPECT_FALSE(title.isEmpty());
    EXPECT_TRUE(dm->IsTimerWorkEnabled());
}

// A restore with the client's database held by a cursor of its own (a form
// that kept a table object) is refused by the engine, and the client's
// tables are open again afterwards.
TEST_F(BackupClientTest, ADatabaseHeldElsewhereIsNotRestored) {
    addCustomer(1);
    presenter.answers = {true};
    window.scripts.append([](BackupDialog& d) { d.start(); });
    BackupDatabases(LocalBackup, u"Vor dem Test"_s);
    addCustomer(2);
    auto held =
        std::make_unique<table::Table>(table::aliases::database(u"LumoDB"_s), u"Kunden.DB"_s);
    held->open();
    presenter.boxes.clear();
    presenter.answers = {false, true, true};
    window.scripts.append([](BackupDialog& d) { d.start(); });
    RestoreDatabases(LocalRestore);
    EXPECT_EQ(GetBackupResult(), 2);
    ASSERT_EQ(presenter.texts(MessagePresenter::Kind::Error).size(), 1);
    EXPECT_TRUE(presenter.texts(MessagePresenter::Kind::Error).first().contains(u"geöffnet"));
    // The cursor that held the database is open again, the client's too.
    EXPECT_TRUE(held->isOpen());
    EXPECT_EQ(held->recordCount(), 2);
    EXPECT_TRUE(dm->TabKunden().isOpen() || dm->OpenDataTable(dm->TabKunden()));
    EXPECT_EQ(dm->TabKunden().recordCount(), 2);
}

// A start client whose database was overwritten with garbage offers the
// restore of its backups right at the start: a user logs in, the backup
// dialog's restore page takes the backup back and the start goes on with the
// restored client. A user without the restore right is refused and asked
// again; the damaged file then stays as it is.
TEST_F(BackupClientTest, ADamagedStartClientIsRestoredFromItsBackupAtTheStart) {
    const QByteArray garbage(64 * 1024, 'x');
    const QString file = damageTheBackedUpClient(garbage);
    ASSERT_FALSE(HasFailure());
    const struct {
        const char* what;
        bool restoreRight;
        QList<DamagedClientOffer> offers;
        bool started;
    } cases[] = {
        {"without the restore right",
         false,
         {DamagedClientOffer::Restore, DamagedClientOffer::EndProgram},
         false},
        {"with the restore right", true, {DamagedClientOffer::Restore}, true},
    };
    const DamagedClientWindows savedWindows = DamagedClientWindowsRegistry();
    const DamagedClientHandler savedHandler = SetDamagedClientHandler(&OfferWayOutOfDamagedClient);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CurrentUser.rights.set(51, c.restoreRight ? rbAllRights : 0);
        QList<DamagedClientOffer> offers = c.offers;
        QStringList shown;
        int logins = 0;
        DamagedClientWindowsRegistry().choose = [&](int mandant, const QString& why,
                                                    const QList<int>& others) {
            shown << u"%1 %2: "_s.arg(mandant).arg(others.size()) + why;
            return DamagedClientAnswer{offers.takeFirst(), 0};
        };
        DamagedClientWindowsRegistry().login = [&logins] {
            ++logins;
            return true;
        };
        presenter.boxes.clear();
        // No backup of the damaged data first; both databases back.
        presenter.answers = {false, true, true};
        window.scripts.clear();
        window.scripts.append([](BackupDialog& d) { d.start(); });
        MandantNr = 1;
        EXPECT_EQ(PrepareStartMandant(), c.started);
        EXPECT_TRUE(offers.isEmpty());
        EXPECT_EQ(logins, 1) << "one login for every restore of the start";
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_TRUE(shown.first().startsWith(u"1 3: Die Datenbank"_s))
            << shown.first().toStdString();
        EXPECT_TRUE(shown.first().contains(u"ist beschädigt"_s));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll() == garbage, !c.started);
        // The damaged file stays as a copy beside the backups once restored.
        const QStringList kept =
            QDir(BackupDir).entryList({u"Data0001-beschaedigt-*.sqlite"_s}, QDir::Files);
        ASSERT_EQ(kept.size(), c.started ? 1 : 0);
        if (c.started) {
            QFile copy(QDir(BackupDir).filePath(kept.first()));
            ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
            EXPECT_TRUE(copy.readAll() == garbage);
            EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Info).value(0),
                      u"Die beschädigte Datenbank ist aufbewahrt unter\r"_s +
                          QDir::toNativeSeparators(QDir(BackupDir).filePath(kept.first())));
        }
    }
    SetDamagedClientHandler(savedHandler);
    DamagedClientWindowsRegistry() = savedWindows;
    EXPECT_EQ(window.lastArgs.mode, LocalRestore);
    EXPECT_EQ(window.lastArgs.sourceDir, DataDir);
    EXPECT_EQ(GetBackupResult(), 0);
    dm = std::make_unique<TDataModule1>();
    ASSERT_TRUE(OpenStartMandant(*dm));
    table::Table& kunden = dm->TabKunden();
    if (!kunden.isOpen())
        kunden.open();
    EXPECT_EQ(kunden.recordCount(), 2);
}

// One copy per damage: the copy an earlier entry into the restore left of
// the same damaged file is kept and named, no second one is made, and a copy
// of another damage stays as it was.
TEST_F(BackupClientTest, AnEarlierCopyOfTheSameDamageIsKeptAndNoSecondOneMade) {
    const QByteArray garbage(64 * 1024, 'y');
    damageTheBackedUpClient(garbage);
    ASSERT_FALSE(HasFailure());
    const QString earlier =
        QDir(BackupDir).filePath(u"Data0001-beschaedigt-20261201-101010.sqlite"_s);
    const QString other =
        QDir(BackupDir).filePath(u"Data0001-beschaedigt-20261130-090000.sqlite"_s);
    for (const auto& [copy, bytes] :
         {std::pair{earlier, garbage}, std::pair{other, QByteArray(64 * 1024, 'z')}}) {
        QFile f(copy);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const DamagedClientWindows savedWindows = DamagedClientWindowsRegistry();
    const DamagedClientHandler savedHandler = SetDamagedClientHandler(&OfferWayOutOfDamagedClient);
    DamagedClientWindowsRegistry().choose = [](int, const QString&, const QList<int>&) {
        return DamagedClientAnswer{DamagedClientOffer::Restore, 0};
    };
    DamagedClientWindowsRegistry().login = [] { return true; };
    presenter.boxes.clear();
    presenter.answers = {false, true, true};
    window.scripts.clear();
    window.scripts.append([](BackupDialog& d) { d.start(); });
    MandantNr = 1;
    EXPECT_TRUE(PrepareStartMandant());
    SetDamagedClientHandler(savedHandler);
    DamagedClientWindowsRegistry() = savedWindows;
    EXPECT_EQ(QDir(BackupDir).entryList({u"Data0001-beschaedigt-*.sqlite"_s}, QDir::Files),
              (QStringList{QFileInfo(other).fileName(), QFileInfo(earlier).fileName()}));
    EXPECT_EQ(readAll(earlier), garbage);
    EXPECT_EQ(readAll(other), QByteArray(64 * 1024, 'z'));
    EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Info).value(0),
              u"Die beschädigte Datenbank ist aufbewahrt unter\r"_s +
                  QDir::toNativeSeparators(earlier));
}
