// Work tables of runs that were killed are removed; those that a live run
// holds, on this or another workstation, stay. The other workstations are
// child processes of this test program sharing the client database and the
// session registry.
#include "core/data/moduledbfixture.h"
#include "core/data/worktables/worktable.h"
#include "core/files/programdirs.h"
#include "platform/table/database.h"
#include "platform/table/session.h"

#include <QCoreApplication>
#include <QProcess>
#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

table::TableDef workDef() {
    table::TableDef def;
    def.fields = {{u"X_ID"_s, table::FieldType::Integer},
                  {u"X_Text"_s, table::FieldType::String, 20}};
    return def;
}

// Runs in a child process: another workstation that makes a work table in
// the database of $WT_DATA, says its name, and holds it until its input closes.
TEST(WorkTableChild, DISABLED_Hold) {
    const QString data = qEnvironmentVariable("WT_DATA");
    if (data.isEmpty())
        GTEST_SKIP() << "only meaningful as the child of the work-table tests";
    DataDir = data;
    table::aliases::define(u"LumoDB"_s, data);
    auto session = std::make_shared<table::Session>(qEnvironmentVariable("WT_NET"), u"andere"_s);
    table::aliases::database(u"LumoDB"_s)->setSession(session);
    const WorkTable work(u"LumoDB"_s, workDef());
    std::printf("TABLE %s\n", qPrintable(work.name()));
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    ::_exit(0);
}

class OtherWorkstation {
public:
    OtherWorkstation() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"WT_DATA"_s, DataDir);
        env.insert(u"WT_NET"_s, NetDir);
        m_process.setProcessEnvironment(env);
        m_process.start(QCoreApplication::applicationFilePath(),
                        {u"--gtest_also_run_disabled_tests"_s,
                         u"--gtest_filter=WorkTableChild.DISABLED_Hold"_s});
    }
    ~OtherWorkstation() { kill(); }
    // The name of the table it holds; empty when it said nothing.
    QString table() {
        for (;;) {
            while (!m_process.canReadLine())
                if (!m_process.waitForReadyRead(20000))
                    return {};
            const QString line = QString::fromLatin1(m_process.readLine()).trimmed();
            if (line.startsWith(u"TABLE "_s))
                return line.mid(6);
        }
    }
    // As a crash or kill -9 ends it: its table stays behind.
    void kill() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished();
    }

private:
    QProcess m_process;
};

class WorkTables : public datatest::ModuleDbFixture {
protected:
    QStringList workTables() {
        return table::aliases::database(u"LumoDB"_s)->tableNames().filter(u"Tmppr"_s);
    }
    void makeTable(const QString& name) {
        table::TableDef def = workDef();
        def.name = name;
        table::aliases::database(u"LumoDB"_s)->createTable(def);
    }
};

TEST_F(WorkTables, LeftoversOfKilledRunsGoAndTablesInUseStay) {
    auto session = std::make_shared<table::Session>(NetDir, u"hier"_s);
    table::aliases::database(u"LumoDB"_s)->setSession(session);
    OtherWorkstation running;
    const QString heldElsewhere = running.table();
    ASSERT_EQ(heldElsewhere, u"Tmppr000"_s);
    QString killedElsewhere;
    {
        OtherWorkstation killed;
        killedElsewhere = killed.table();
        ASSERT_EQ(killedElsewhere, u"Tmppr001"_s);
    }
    // A run of a program without session registry, long ago.
    makeTable(u"Tmppr017"_s);
    // Tables whose names only look alike are no work tables.
    makeTable(u"TmpprListe"_s);
    const WorkTable own(u"LumoDB"_s, workDef());
    ASSERT_EQ(own.name(), u"Tmppr002"_s);

    EXPECT_EQ(RemoveLeftoverWorkTables(u"LumoDB"_s), (QStringList{u"Tmppr001"_s, u"Tmppr017"_s}));
    EXPECT_EQ(workTables(), (QStringList{u"Tmppr000"_s, u"Tmppr002"_s, u"TmpprListe"_s}));
    EXPECT_TRUE(logText().contains(u"Tmppr001, Tmppr017"_s)) << logText().toStdString();

    running.kill();
    EXPECT_EQ(RemoveLeftoverWorkTables(u"LumoDB"_s), QStringList{u"Tmppr000"_s});
    EXPECT_EQ(workTables(), (QStringList{u"Tmppr002"_s, u"TmpprListe"_s}));
}

TEST_F(WorkTables, TheStartOfTheClientRemovesTheLeftovers) {
    makeTable(u"Tmppr000"_s);
    makeTable(u"Tmppr001.db"_s);
    createModule();
    EXPECT_TRUE(workTables().isEmpty()) << workTables().join(u' ').toStdString();
    // The name is free again for the next run.
    const WorkTable work(u"LumoDB"_s, workDef());
    EXPECT_EQ(work.name(), u"Tmppr000"_s);
}

} // namespace
