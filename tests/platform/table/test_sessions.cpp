#include "platform/table/backend.h"
#include "platform/table/recordhold.h"
#include "platform/table/session.h"
#include "tablefixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTextStream>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

using table::Session;
using table::Table;
using table::TableError;

namespace {

// A settable clock shared by the sessions of one test, so heartbeats age
// without waiting.
struct FakeClock {
    QDateTime now = QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC);
    std::function<QDateTime()> fn() {
        return [this] { return now; };
    }
};

TableError::Kind kindOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const TableError& e) {
        return e.kind();
    }
    return TableError::Other;
}

// A new record numbered nr posted and given up again: what refused it.
TableError::Kind refusalOfNew(Table& t, int nr) {
    t.append();
    t["Nr"] = nr;
    const TableError::Kind kind = kindOf([&] { t.post(); });
    t.cancel();
    return kind;
}

} // namespace

// Two workstations: each has its own connection to the database and its own
// session in a shared registry directory.
class SessionTest : public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        netDir = dir.filePath("net");
        sessionA = std::make_shared<Session>(netDir, "anna", Session::Options{clock.fn(), 60});
        sessionB = std::make_shared<Session>(netDir, "bernd", Session::Options{clock.fn(), 60});
        db->setSession(sessionA);
        dbB = table::Database::open(dir.path(), scratch());
        dbB->setSession(sessionB);
        Table t(db, "Kunden");
        t.open();
        addCustomer(t, 1, "Anton");
        addCustomer(t, 2, "Berta");
    }

    FakeClock clock;
    QString netDir;
    std::shared_ptr<Session> sessionA, sessionB;
    std::shared_ptr<table::Database> dbB;
};

TEST_F(SessionTest, RecordInEditIsLockedForOtherSessions) {
    Table a(db, "Kunden");
    Table b(dbB, "Kunden");
    a.open();
    b.open();
    a.edit(); // record 1
    try {
        b.edit();
        FAIL() << "expected a lock error";
    } catch (const TableError& e) {
        EXPECT_EQ(e.kind(), TableError::RecordLocked);
        // The message names who holds the lock, and where.
        EXPECT_EQ(e.message(), QStringLiteral("Der Datensatz ist von Benutzer \"anna\" am "
                                              "Arbeitsplatz \"%1\" gesperrt.")
                                   .arg(QSysInfo::machineHostName()));
    }
    EXPECT_EQ(b.state(), table::TableState::Browse);
    EXPECT_EQ(kindOf([&] { b.deleteRecord(); }), TableError::RecordLocked);
    b.next(); // another record is free
    EXPECT_NO_THROW(b.edit());
    b.cancel();
    b.first();

    a["Ort"] = "Köln";
    a.post(); // releases the lock
    b.edit();
    EXPECT_EQ(b["Ort"].asString(), "Köln"); // edit reads the posted state
    b.cancel();

    a.edit();
    a.cancel(); // cancel releases as well
    EXPECT_NO_THROW(b.edit());
    b.cancel();
    a.edit();
    a.close(); // and so does close
    EXPECT_NO_THROW(b.edit());
}

// A record held for longer than one edit (a document in its editor) stays
// locked for the other workstation while the holder's own cursors edit it
// and end their edits, under a table lock of the holder's too, and is free
// once the hold goes.
TEST_F(SessionTest, AHeldRecordOutlivesItsWorkstationsOwnEdits) {
    Table a(db, "Kunden");
    Table a2(db, "Kunden");
    Table b(dbB, "Kunden");
    a.open();
    a2.open();
    b.open();
    {
        const table::RecordHold hold(a); // record 1
        EXPECT_EQ(kindOf([&] { table::RecordHold other(b); }), TableError::RecordLocked);
        for (Table* own : {&a, &a2}) {
            own->edit();
            (*own)["Ort"] = "Bonn";
            own->post();
            EXPECT_EQ(kindOf([&] { b.edit(); }), TableError::RecordLocked);
        }
        a.edit();
        a.cancel();
        a2.lockTable();
        a2.edit();
        a2.post();
        a2.unlockTable();
        EXPECT_EQ(kindOf([&] { b.edit(); }), TableError::RecordLocked);
        EXPECT_EQ(kindOf([&] { b.requireRecordFree(); }), TableError::RecordLocked);
        EXPECT_EQ(kindOf([&] { b.deleteRecord(); }), TableError::RecordLocked);
    }
    b.refresh();
    EXPECT_NO_THROW(b.edit());
    EXPECT_EQ(b["Ort"].asString(), "Bonn");
    b.cancel();
}

TEST_F(SessionTest, TableWriteLockBlocksOthersWritesOnly) {
    Table a(db, "Kunden");
    Table b(dbB, "Kunden");
    a.open();
    b.open();
    a.lockTable();
    EXPECT_EQ(b.recordCount(), 2); // reading goes on
    try {
        b.edit();
        ADD_FAILURE() << "expected a lock error";
    } catch (const TableError& e) {
        EXPECT_EQ(e.kind(), TableError::RecordLocked);
        EXPECT_TRUE(e.message().contains(QStringLiteral("Benutzer \"anna\" am Arbeitsplatz")))
            << e.message().toStdString();
    }
    EXPECT_EQ(refusalOfNew(b, 3), TableError::RecordLocked);
    a.unlockTable();
    EXPECT_NO_THROW(addCustomer(b, 3, "Cäsar"));
}

// A run writing record after record asks the registry once per transaction:
// a table lock taken while it holds the file's write lock holds back only
// what comes after its commit; the next transaction is refused.
TEST_F(SessionTest, ATableLockTakenDuringAnotherTransactionHoldsBackItsNextOne) {
    Table a(db, "Kunden");
    Table b(dbB, "Kunden");
    a.open();
    b.open();
    {
        table::Transaction tx(*dbB);
        addCustomer(b, 3, "Cäsar");
        a.lockTable();
        EXPECT_NO_THROW(addCustomer(b, 4, "Dora"));
        tx.commit();
    }
    table::Transaction tx(*dbB);
    EXPECT_EQ(refusalOfNew(b, 5), TableError::RecordLocked);
    a.unlockTable();
    EXPECT_NO_THROW(addCustomer(b, 5, "Emil"));
    tx.commit();
    EXPECT_EQ(b.recordCount(), 5);
}

// The others' table locks are read once per transaction, for all its tables:
// a table locked elsewhere is refused on its first write there, also after
// another table was written in the same transaction, and the free one stays
// writable.
TEST_F(SessionTest, OneTransactionHonoursTheTableLocksOfEachTableItWrites) {
    table::TableDef suppliers = customerDef();
    suppliers.name = QStringLiteral("Lieferanten");
    db->createTable(suppliers);
    Table held(db, "Lieferanten");
    held.open();
    held.lockTable();
    Table customers(dbB, "Kunden");
    Table others(dbB, "Lieferanten");
    customers.open();
    others.open();
    table::Transaction tx(*dbB);
    EXPECT_NO_THROW(addCustomer(customers, 3, "Cäsar"));
    EXPECT_EQ(
        kindOf([&] { dbB->execSqlOn("Lieferanten", "INSERT INTO Lieferanten(Nr) VALUES(1)"); }),
        TableError::RecordLocked);
    EXPECT_EQ(refusalOfNew(others, 2), TableError::RecordLocked);
    EXPECT_NO_THROW(addCustomer(customers, 4, "Dora"));
    tx.commit();
    held.unlockTable();
    EXPECT_EQ(others.recordCount(), 0);
}

// Records edited under the session's own table lock are not entered one by
// one; they must still be locked the moment the table lock goes.
TEST_F(SessionTest, RecordInEditStaysLockedWhenTheTableLockGoes) {
    Table a(db, "Kunden");
    Table a2(db, "Kunden");
    Table b(dbB, "Kunden");
    a.open();
    a2.open();
    b.open();
    a.lockTable();
    a2.edit(); // record 1
    a2["Ort"] = "Bonn";
    a.unlockTable();
    EXPECT_EQ(kindOf([&] { b.edit(); }), TableError::RecordLocked);
    b.next();
    EXPECT_NO_THROW(b.edit()); // the other record is free again
    b.cancel();
    b.first();
    a2.post();
    EXPECT_NO_THROW(b.edit());
    b.cancel();

    a.lockTable();
    a2.edit();
    a2.cancel(); // released under the table lock: nothing stays behind
    a.unlockTable();
    EXPECT_NO_THROW(b.edit());
}

// A table opened by several cursors of one session stays registered until
// the last of them closes.
TEST_F(SessionTest, ExclusiveOpenWaitsForTheLastCursorOfAnotherSession) {
    Table b1(dbB, "Kunden");
    Table b2(dbB, "Kunden");
    b1.open();
    b2.open();
    b1.close();
    Table a(db, "Kunden");
    a.setExclusive(true);
    EXPECT_EQ(kindOf([&] { a.open(); }), TableError::TableInUse);
    b2.close();
    EXPECT_NO_THROW(a.open());
    EXPECT_EQ(kindOf([&] { b1.open(); }), TableError::TableInUse);
}

TEST_F(SessionTest, ExclusiveOpenFailsCleanlyWhileOthersUseTheTable) {
    Table b(dbB, "Kunden");
    b.open();
    Table a(db, "Kunden");
    a.setExclusive(true);
    EXPECT_EQ(kindOf([&] { a.open(); }), TableError::TableInUse);
    EXPECT_FALSE(a.isOpen());
    b.close();
    ASSERT_NO_THROW(a.open());
    Table b2(dbB, "Kunden");
    EXPECT_EQ(kindOf([&] { b2.open(); }), TableError::TableInUse);
    a.close();
    EXPECT_NO_THROW(b2.open());
}

// An exclusive opening keeps the others off the table only while they do
// not take its session for dead: then their table lock refuses its writes.
TEST_F(SessionTest, ExclusiveOpeningTakenForDeadNoLongerWrites) {
    Table a(db, "Kunden");
    a.setExclusive(true);
    a.open();
    EXPECT_NO_THROW(addCustomer(a, 3, "Cäsar"));
    clock.now = clock.now.addSecs(120);
    sessionB->beat(); // bernd purges anna together with her exclusive opening
    Table b(dbB, "Kunden");
    b.open();
    b.lockTable();
    a.append();
    a["Nr"] = 4;
    EXPECT_EQ(kindOf([&] { a.post(); }), TableError::RecordLocked);
    a.cancel();
    b.unlockTable();
    b.close();
    EXPECT_NO_THROW(addCustomer(a, 4, "Dora"));
}

// A data run opens and closes a cursor for every record it writes. While it
// holds its opens, the table is entered in the registry once, not twice a
// record; the others' exclusive opening waits for the run's end, as for a
// cursor still open, and the end takes the entry out.
TEST_F(SessionTest, ARunHoldsItsOpensUntilItEnds) {
    table::Connection watcher(QDir(netDir).filePath("domvera.sessions.sqlite"), 1000, false);
    const auto registryVersion = [&watcher] {
        const auto s = watcher.prepare("PRAGMA data_version");
        s->step();
        return s->int64(0);
    };
    sessionA->holdOpens();
    sessionA->holdOpens(); // a run within a run
    const qint64 before = registryVersion();
    for (int record = 0; record < 3; ++record) {
        Table a(db, "Kunden");
        a.open();
    }
    const qint64 entered = registryVersion();
    EXPECT_NE(entered, before);
    for (int record = 0; record < 3; ++record) {
        Table a(db, "Kunden");
        a.open();
    }
    EXPECT_EQ(registryVersion(), entered) << "the registry was written for every record";

    Table b(dbB, "Kunden");
    b.setExclusive(true);
    sessionA->releaseOpens();
    EXPECT_EQ(kindOf([&] { b.open(); }), TableError::TableInUse);
    sessionA->releaseOpens();
    EXPECT_NO_THROW(b.open());
}

TEST_F(SessionTest, PackIsRefusedWhileAnotherSessionHasTheTableOpen) {
    Table b(dbB, "Kunden");
    b.open();
    EXPECT_EQ(kindOf([&] { db->packTable("Kunden"); }), TableError::TableInUse);
    b.close();
    EXPECT_NO_THROW(db->packTable("Kunden"));
    EXPECT_NO_THROW(b.open()); // packing left no registration behind
}

TEST_F(SessionTest, UserListAndCrashedSessionDisappearsWithItsLocks) {
    auto users = sessionA->users();
    ASSERT_EQ(users.size(), 2);
    EXPECT_EQ(users[0].number, 1);
    EXPECT_EQ(users[0].userName, "anna");
    EXPECT_EQ(users[1].number, 2);

    Session longName(netDir, "Ein sehr langer Benutzername", Session::Options{clock.fn(), 60});
    EXPECT_EQ(longName.userName(), "Ein sehr langer");
    EXPECT_EQ(longName.number(), 3);

    Table b(dbB, "Kunden");
    b.open();
    b.edit(); // bernd holds record 1 and then stops beating (crashed)

    clock.now = clock.now.addSecs(45);
    sessionA->beat();
    longName.beat();
    Table a(db, "Kunden");
    a.open();
    EXPECT_EQ(kindOf([&] { a.edit(); }), TableError::RecordLocked); // still fresh enough

    clock.now = clock.now.addSecs(30); // bernd's heartbeat is 75 s old now
    sessionA->beat();
    longName.beat();
    users = sessionA->users();
    ASSERT_EQ(users.size(), 2);
    EXPECT_EQ(users[0].userName, "anna");
    EXPECT_EQ(users[1].number, 3);
    EXPECT_NO_THROW(a.edit()); // the dead session's lock is gone
    a.cancel();

    // A new session takes the freed lowest number.
    Session again(netDir, "carla", Session::Options{clock.fn(), 60});
    EXPECT_EQ(again.number(), 2);
}

TEST_F(SessionTest, RecordDeletedByOtherSessionIsDistinguishable) {
    Table a(db, "Kunden");
    Table b(dbB, "Kunden");
    a.open();
    b.open();
    b.deleteRecord(); // record 1, which a shows
    EXPECT_EQ(kindOf([&] { a.edit(); }), TableError::RecordDeleted);
    EXPECT_EQ(kindOf([&] { a.deleteRecord(); }), TableError::RecordDeleted);
    // A bulk delete passes over it and goes on with the rest.
    int deleted = 0;
    a.first();
    while (!a.isEmpty()) {
        try {
            a.deleteRecord();
            ++deleted;
        } catch (const TableError& e) {
            if (e.kind() != TableError::RecordDeleted)
                throw;
        }
    }
    EXPECT_EQ(deleted, 1);
}

// An edit that does not begin keeps no lock, whatever stops it on the way:
// here a calculated field that cannot be made of the record read anew. The
// other workstation may then lock the record, before and after the cursor
// closes.
TEST_F(SessionTest, AnEditThatFailsLeavesNoLockBehind) {
    Table a(db, "Kunden");
    a.addCalculatedField("Anzeige", table::FieldType::String, 40);
    bool failing = false;
    a.onCalcFields += [&](Table& t) {
        if (failing)
            throw TableError(TableError::Other, "Anzeige nicht lesbar");
        t["Anzeige"] = t["Name"].asString();
    };
    a.open();
    Table b(dbB, "Kunden");
    b.open();
    b.edit();
    b["Ort"] = "Bonn";
    b.post(); // record 1 changed elsewhere: a reads it anew to edit it
    failing = true;
    EXPECT_EQ(kindOf([&] { a.edit(); }), TableError::Other);
    EXPECT_EQ(a.state(), table::TableState::Browse);
    EXPECT_NO_THROW(sessionB->lockRecord(dbB->lockKey(), "Kunden", "1"));
    sessionB->unlockRecord(dbB->lockKey(), "Kunden", "1");
    a.close();
    EXPECT_NO_THROW(b.edit());
}

// A record edited and written inside a write transaction is guarded by the
// transaction, not by an entry of its own: a holder already there refuses
// it, an edit begun elsewhere meanwhile waits for the transaction and starts
// from what it wrote, and an edit that outlives its transaction is locked
// when the transaction ends, or refused at its post, each time it is tried,
// while another holds the record it took meanwhile.
TEST_F(SessionTest, AnEditInsideAWriteTransactionIsGuardedByItsTransaction) {
    table::Database::Options impatient = scratch();
    impatient.busyTimeoutMs = 20;
    const auto dbA = table::Database::open(dir.path(), impatient);
    dbA->setSession(sessionA);
    Table a(dbA, "Kunden");
    Table b(dbB, "Kunden");
    a.open();
    b.open();

    a.edit(); // record 1
    {
        table::Transaction tx(*dbB);
        EXPECT_EQ(kindOf([&] { b.edit(); }), TableError::RecordLocked);
    }
    a.cancel();

    {
        table::Transaction tx(*dbB);
        b.edit();
        b["Ort"] = "Bonn";
        b.post();
        EXPECT_EQ(kindOf([&] { a.edit(); }), TableError::Busy);
        EXPECT_EQ(a.state(), table::TableState::Browse);
        tx.commit();
    }
    a.edit();
    EXPECT_EQ(a["Ort"].asString(), "Bonn");
    a.cancel();

    {
        table::Transaction tx(*dbB);
        b.edit();
        tx.commit();
    }
    EXPECT_EQ(kindOf([&] { a.edit(); }), TableError::RecordLocked);
    b.cancel();
    EXPECT_NO_THROW(a.edit());
    a.cancel();

    {
        table::Transaction tx(*dbB);
        b.edit();
        sessionA->lockRecord(db->lockKey(), "Kunden", "1"); // taken meanwhile
        tx.commit();
    }
    b["Ort"] = "Köln";
    EXPECT_EQ(kindOf([&] { b.post(); }), TableError::RecordLocked);
    EXPECT_EQ(kindOf([&] { b.post(); }), TableError::RecordLocked); // also when tried again
    EXPECT_EQ(b.state(), table::TableState::Edit);
    sessionA->unlockRecord(db->lockKey(), "Kunden", "1");
    EXPECT_NO_THROW(b.post());
    a.refresh();
    EXPECT_EQ(a["Ort"].asString(), "Köln");
}

TEST_F(SessionTest, SessionTakenForDeadJoinsAgainBeforeLocking) {
    clock.now = clock.now.addSecs(120);
    sessionA->beat(); // anna purges bernd, who paused too long but is alive
    ASSERT_EQ(sessionA->users().size(), 1);
    Table b(dbB, "Kunden");
    b.open(); // bernd joins again
    b.edit();
    EXPECT_EQ(sessionA->users().size(), 2);
    Table a(db, "Kunden");
    a.open();
    EXPECT_EQ(kindOf([&] { a.edit(); }), TableError::RecordLocked);
}

TEST_F(SessionTest, SessionTakenForDeadRegistersItsOpenTablesAgain) {
    Table b1(dbB, "Kunden");
    b1.open();
    clock.now = clock.now.addSecs(120);
    sessionA->beat(); // anna purges bernd together with his open table
    Table b2(dbB, "Kunden");
    b2.open(); // bernd joins again with both cursors
    Table a(db, "Kunden");
    a.setExclusive(true);
    EXPECT_EQ(kindOf([&] { a.open(); }), TableError::TableInUse);
    b2.close();
    EXPECT_EQ(kindOf([&] { a.open(); }), TableError::TableInUse);
    b1.close();
    EXPECT_NO_THROW(a.open());
}

TEST(SessionRegistry, EventLoopKeepsTheHeartbeatFresh) {
    QTemporaryDir net;
    FakeClock clock;
    Session::Options busy{clock.fn(), 60};
    busy.autoBeatMs = 1;
    Session working(net.path(), "wilma", busy);
    Session::Options quiet{clock.fn(), 60};
    quiet.autoBeatMs = 0;
    Session observer(net.path(), "otto", quiet);
    clock.now = clock.now.addSecs(45);
    // Without any explicit beat() the timer renews wilma's heartbeat while
    // the event loop runs.
    QEventLoop loop;
    QTimer::singleShot(50, &loop, &QEventLoop::quit);
    loop.exec();
    clock.now = clock.now.addSecs(30); // 75 s after the start, 30 s after wilma's last beat
    observer.beat();
    QStringList names;
    for (const auto& u : observer.users())
        names.append(u.userName);
    EXPECT_EQ(names, (QStringList{"wilma", "otto"}));
}

TEST(SessionRegistry, DamagedRegistryFileIsStartedAnew) {
    QTemporaryDir net;
    QFile f(QDir(net.path()).filePath("domvera.sessions.sqlite"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(8192, '\x5a'));
    f.close();
    Session s(net.path(), "erik");
    EXPECT_EQ(s.number(), 1);
    EXPECT_EQ(s.users().size(), 1);
}

// A damaged registry must not be started anew while another workstation is
// connected: its record locks would be lost and its records editable twice.
TEST(SessionRegistry, DamagedRegistryWaitsUntilNoOtherWorkstationIsConnected) {
    QTemporaryDir net;
    const QString file = QDir(net.path()).filePath("domvera.sessions.sqlite");
    auto other = std::make_unique<Session>(net.path(), "dora");
    other->lockRecord("db", "Kunden", "1");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.write(QByteArray(8192, '\x5a'));
    }
    auto bytes = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray damaged = bytes();
    try {
        Session refused(net.path(), "erik");
        ADD_FAILURE() << "a damaged registry was started anew beside a connected session";
    } catch (const TableError& e) {
        EXPECT_EQ(e.kind(), TableError::Damaged);
        EXPECT_TRUE(e.message().contains("ist beschädigt")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("kein anderer Arbeitsplatz"));
    }
    EXPECT_EQ(bytes(), damaged);

    other.reset(); // the last other workstation leaves
    Session s(net.path(), "erik");
    EXPECT_EQ(s.users().size(), 1);
    s.lockRecord("db", "Kunden", "1");
}

// Run as a child process by the test below: takes a lock and dies without
// leaving the registry.
TEST(SessionChild, DISABLED_HoldLockAndDie) {
    const QString dbDir = qEnvironmentVariable("DOMVERA_LOCK_CHILD");
    ASSERT_FALSE(dbDir.isEmpty()) << "runs only as the child of CrashedChildProcessLosesItsLocks";
    auto db = table::Database::open(dbDir);
    db->setSession(std::make_shared<Session>(QDir(dbDir).filePath("net"), "kind"));
    Table t(db, "Kunden");
    t.open();
    t.edit();
    std::printf("locked\n");
    std::fflush(stdout);
    char c;
    while (::read(0, &c, 1) > 0) {
    }
    ::_exit(0); // a crash: no destructor releases anything
}

TEST_F(SessionTest, CrashedChildProcessLosesItsLocks) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DOMVERA_LOCK_CHILD", dir.path());
    child.setProcessEnvironment(env);
    child.start(
        QCoreApplication::applicationFilePath(),
        {"--gtest_also_run_disabled_tests", "--gtest_filter=SessionChild.DISABLED_HoldLockAndDie"});
    ASSERT_TRUE(child.waitForStarted(10000));
    QByteArray out;
    while (!out.contains("locked") && child.waitForReadyRead(10000))
        out += child.readAllStandardOutput();
    ASSERT_TRUE(out.contains("locked")) << out.constData();

    // The child's heartbeat is real time, ours is fake: only process liveness counts here.
    auto real = std::make_shared<Session>(netDir, "dora");
    db->setSession(real);
    Table a(db, "Kunden");
    a.open();
    EXPECT_EQ(kindOf([&] { a.edit(); }), TableError::RecordLocked);
    auto userNames = [&] {
        QStringList names;
        for (const auto& u : real->users())
            names.append(u.userName);
        names.sort();
        return names;
    };
    // The fake-clock sessions of the fixture look long dead to a real clock.
    EXPECT_EQ(userNames(), (QStringList{"dora", "kind"}));

    child.closeWriteChannel();
    ASSERT_TRUE(child.waitForFinished(10000));
    EXPECT_NO_THROW(a.edit());
    a.cancel();
    EXPECT_EQ(userNames(), QStringList{"dora"});
}
