// A move of 1,000 documents killed with -9 at its file-changing calls: a
// preloaded library counts every call that changes a file below the test's
// directory and kills the child at the chosen one. Afterwards every document
// is in exactly one of the two databases, whole, and a second move takes the
// rest.
#include "datasafety/documentarchive/archiveconnection.h"
#include "datasafety/documentarchive/documentmove.h"
#include "dbstructure/tablecreator.h"
#include "dbstructure/tableschemas.h"
#include "platform/table/backend.h"
#include "platform/table/database.h"
#include "platform/table/values.h"
#include "support/killpointchild.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kDocuments = 1000;
constexpr int kLinesPerDocument = 3;
const char* const kChild = "DocumentMoveKillChild.DISABLED_Move";

TEST(DocumentMoveKillChild, DISABLED_Move) {
    const QString base = qEnvironmentVariable("DOMVERA_MOVECHILD");
    if (base.isEmpty())
        GTEST_SKIP() << "only meaningful as the child of the kill tests";
    int rc = 0;
    try {
        ArchiveConnection connection(base + u"/data"_s, base + u"/ablage"_s);
        const DocumentMoveResult result =
            MoveSelectedDocuments(connection, ArchiveTablesOf(ArchiveFamily::Offers));
        if (!result.notMoved.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(DocumentsNotMovedText(result.notMoved)));
            rc = 3;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        rc = 2;
    }
    std::fflush(stderr);
    ::_exit(rc);
}

using killpoint::Call;

class DocumentMoveKill : public ::testing::Test {
protected:
    void SetUp() override {
        // A memory file system keeps the many small synced writes quick.
        m_root = std::make_unique<QTemporaryDir>(
            QDir("/dev/shm"_L1).exists() ? u"/dev/shm/domvera-move-XXXXXX"_s
                                         : QDir::tempPath() + u"/domvera-move-XXXXXX"_s);
        ASSERT_TRUE(m_root->isValid());
        m_dir = QDir(m_root->path()).canonicalPath();
        buildGolden();
    }

    QString golden() const { return m_dir + u"/golden"_s; }

    void buildGolden() {
        const auto& schemas = dbstructure::TableSchemas::builtIn();
        table::Database::Options options;
        options.syncToDisk = false;
        for (const auto& [dir, which] : {std::pair{u"data"_s, dbstructure::Database::Client},
                                         std::pair{u"ablage"_s, dbstructure::Database::Archive}}) {
            auto db = table::Database::open(golden() + u'/' + dir, options);
            for (const auto& step : schemas.creationOrder(which))
                if (step.table.startsWith(u"Ang"_s, Qt::CaseInsensitive))
                    dbstructure::CreateTable(*db, step.table, false, schemas);
            if (dir != u"data"_s)
                continue;
            table::Transaction tx(*db);
            auto head = db->connection().prepare(
                u"INSERT INTO \"Angkopf\"(R_ID, R_Nr, R_Selected, R_KMatch, R_Brutto) "
                "VALUES(?, ?, 1, ?, ?)"_s);
            auto line = db->connection().prepare(
                u"INSERT INTO \"AngSatz\"(S_ID, S_Ref, S_PosNr, S_Kurztext, S_Netto) "
                "VALUES(?, ?, ?, ?, ?)"_s);
            int lineId = 0;
            for (int d = 1; d <= kDocuments; ++d) {
                head->bindAll({d, u"A-%1"_s.arg(d), u"Kunde %1"_s.arg(d), d * 1.19});
                head->step();
                head->reset();
                for (int p = 1; p <= kLinesPerDocument; ++p) {
                    line->bindAll({++lineId, d, p, u"Position %1"_s.arg(p), double(d)});
                    line->step();
                    line->reset();
                }
            }
            tx.commit();
        }
    }

    static void copyTree(const QString& from, const QString& to) {
        for (const QString& sub : {u"data"_s, u"ablage"_s}) {
            QDir(to + u'/' + sub).removeRecursively();
            QDir().mkpath(to + u'/' + sub);
            const QString file = table::Database::fileIn(from + u'/' + sub);
            ASSERT_TRUE(QFile::copy(file, table::Database::fileIn(to + u'/' + sub)));
        }
    }

    // Returns whether the child was killed.
    bool runChild(const QString& base, long killAt = 0, const QString& log = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"DOMVERA_MOVECHILD"_s, base);
        killpoint::Watch(env, base, killAt, log);
        const killpoint::ChildRun run = killpoint::RunChildTest(kChild, env);
        if (run.hung) {
            ADD_FAILURE() << "the move hung";
            return false;
        }
        if (!run.killed) {
            EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
        }
        return run.killed;
    }

    QList<Call> countCalls() {
        const QString trial = m_dir + u"/count"_s;
        copyTree(golden(), trial);
        const QString log = m_dir + u"/calls.log"_s;
        EXPECT_FALSE(runChild(trial, 0, log));
        return killpoint::ReadLog(log);
    }

    // The first call of every step (a run of calls of one kind on one file)
    // of a document's move early in the run, from the creation of one
    // super-journal to the next, where killed runs are short; and points
    // spread over the whole run. The second: whether a second move runs after
    // the kill (the spread points and the commit's end).
    static QList<std::pair<long, bool>> killPoints(const QList<Call>& calls) {
        QList<qsizetype> superJournals;
        for (qsizetype i = 0; i < calls.size(); ++i)
            if (calls[i].kind.startsWith(u"open"_s) && calls[i].path.contains(u"-mj"_s))
                superJournals.append(i);
        QList<std::pair<long, bool>> points;
        if (superJournals.size() > 4)
            for (qsizetype i = superJournals[2]; i <= superJournals[3]; ++i)
                if (calls[i].kind != calls[i - 1].kind || calls[i].path != calls[i - 1].path)
                    points.append({calls[i].number, i == superJournals[3]});
        for (int i = 1; i <= 3; ++i)
            points.append({calls[i * (calls.size() - 1) / 4].number, true});
        return points;
    }

    // The numbers of the documents in one database, each with its line count.
    static QHash<QString, int> documents(const QString& dir, bool archive) {
        table::Database::Options options;
        options.create = false;
        auto db = table::Database::open(dir, options);
        QHash<QString, int> docs;
        auto s = db->connection().prepare(
            u"SELECT h.R_Nr, h.R_Selected, (SELECT count(*) FROM \"AngSatz\" l WHERE l.S_Ref = "
            "h.R_ID) FROM \"Angkopf\" h"_s);
        while (s->step()) {
            EXPECT_EQ(s->int64(1), 1) << "unmarked " << s->text(0).toStdString();
            docs.insert(s->text(0), int(s->int64(2)));
        }
        auto orphans = db->connection().prepare(
            u"SELECT count(*) FROM \"AngSatz\" WHERE S_Ref NOT IN (SELECT R_ID FROM \"Angkopf\")"_s);
        orphans->step();
        EXPECT_EQ(orphans->int64(0), 0)
            << (archive ? "archive" : "working") << " lines without head";
        return docs;
    }

    static void expectEachDocumentOnce(const QString& base, bool allMoved) {
        const QHash<QString, int> working = documents(base + u"/data"_s, false);
        const QHash<QString, int> archived = documents(base + u"/ablage"_s, true);
        int whole = 0;
        for (int d = 1; d <= kDocuments; ++d) {
            const QString nr = u"A-%1"_s.arg(d);
            const bool inWork = working.contains(nr), inArchive = archived.contains(nr);
            EXPECT_NE(inWork, inArchive) << nr.toStdString();
            if (working.value(nr, kLinesPerDocument) == kLinesPerDocument &&
                archived.value(nr, kLinesPerDocument) == kLinesPerDocument)
                ++whole;
        }
        EXPECT_EQ(whole, kDocuments);
        if (allMoved) {
            EXPECT_EQ(archived.size(), kDocuments);
        }
    }

    std::unique_ptr<QTemporaryDir> m_root;
    QString m_dir;
};

TEST_F(DocumentMoveKill, EveryDocumentIsInExactlyOneDatabaseAfterAKill) {
    const QList<Call> calls = countCalls();
    ASSERT_GT(calls.size(), kDocuments);
    expectEachDocumentOnce(m_dir + u"/count"_s, true);
    const QList<std::pair<long, bool>> points = killPoints(calls);
    ASSERT_GT(points.size(), 10);
    for (const auto& [point, thenTheRest] : points) {
        SCOPED_TRACE(u"killed at call %1"_s.arg(point).toStdString());
        const QString trial = m_dir + u"/trial"_s;
        copyTree(golden(), trial);
        EXPECT_TRUE(runChild(trial, point));
        expectEachDocumentOnce(trial, false);
        if (thenTheRest) {
            EXPECT_FALSE(runChild(trial));
            expectEachDocumentOnce(trial, true);
        }
        if (HasFailure())
            break;
    }
}

} // namespace
