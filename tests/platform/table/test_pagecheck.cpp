// The check of an unshared file on several threads finds what the engine's
// check of the whole file finds: damage inside a table, and the pages that
// two trees share or no one uses, which the checks of single tables miss.
#include "platform/table/backend.h"
#include "platform/table/pagecheck.h"
#include "platform/table/tableerror.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using table::Connection;

namespace {

QString CheckUnsharedDatabasePages(const QString& file, int threads) {
    Connection db(file, 1000, false);
    return table::CheckUnsharedDatabasePages(db, threads);
}

constexpr qint64 kPageSize = 1024;

qint64 valueOf(Connection& db, const QString& sql) {
    const std::unique_ptr<table::Statement> s = db.prepare(sql);
    return s->step() ? s->int64(0) : -1;
}

QString firstLineOf(Connection& db, const QString& sql) {
    const std::unique_ptr<table::Statement> s = db.prepare(sql);
    return s->step() ? s->text(0) : QString();
}

// Two tables with an index, rows long enough for overflow pages, and free
// pages from a dropped table. With a pointer map, the engine keeps one page
// in so many for itself.
void buildDatabase(const QString& file, bool pointerMap) {
    Connection db(file, 1000, true);
    db.exec(QStringLiteral("PRAGMA page_size=%1").arg(kPageSize));
    if (pointerMap)
        db.exec(QStringLiteral("PRAGMA auto_vacuum=INCREMENTAL"));
    db.exec(QStringLiteral(
        "CREATE TABLE a(id INTEGER PRIMARY KEY, t TEXT, n INTEGER);"
        "CREATE INDEX a_n ON a(n);"
        "CREATE TABLE b(id INTEGER PRIMARY KEY, t TEXT NOT NULL);"
        "CREATE TABLE gone(id INTEGER PRIMARY KEY, t TEXT);"
        "WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r WHERE i < 400) "
        "INSERT INTO a SELECT i, CASE WHEN i % 40 = 0 THEN zeroblob(3000) ELSE "
        "printf('%060d', i) END, i % 17 FROM r;"
        "WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r WHERE i < 300) "
        "INSERT INTO b SELECT i, printf('Zeile %080d', i) FROM r;"
        "WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r WHERE i < 200) "
        "INSERT INTO gone SELECT i, printf('%0100d', i) FROM r;"
        "DROP TABLE gone;"));
}

void patch(const QString& file, qint64 at, const QByteArray& bytes) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(at));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray be32(qint64 value) {
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(quint32(value), bytes.data());
    return bytes;
}

qint64 be32At(const QString& file, qint64 at) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(at))
        return -1;
    return qFromBigEndian<quint32>(f.read(4).constData());
}

// Where the pages of the file lie, read before it is damaged.
struct Layout {
    qint64 firstTrunk = 0;
    qint64 freePages = 0;
    qint64 leafOfB = 0;
    qint64 rootOfA = 0;
    qint64 leafOfIndex = 0;

    qint64 at(qint64 page) const { return (page - 1) * kPageSize; }
};

Layout layoutOf(const QString& file) {
    Connection db(file, 1000, false);
    Layout layout;
    layout.firstTrunk = be32At(file, 32);
    layout.freePages = be32At(file, 36);
    layout.leafOfB = valueOf(
        db,
        QStringLiteral("SELECT max(pageno) FROM dbstat WHERE name = 'b' AND pagetype = 'leaf'"));
    layout.rootOfA =
        valueOf(db, QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'a'"));
    layout.leafOfIndex = valueOf(
        db,
        QStringLiteral("SELECT max(pageno) FROM dbstat WHERE name = 'a_n' AND pagetype = 'leaf'"));
    return layout;
}

// Each table, and the schema with the free list, checked by itself.
bool everyTableAlonePasses(const QString& file) {
    Connection db(file, 1000, false);
    for (const char* name : {"a", "b", "sqlite_master"})
        if (firstLineOf(db, QStringLiteral("PRAGMA quick_check('%1')").arg(QLatin1String(name))) !=
            QLatin1String("ok"))
            return false;
    return true;
}

class PageCheck : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_file = m_dir.filePath(QStringLiteral("domvera.sqlite"));
        buildDatabase(m_file, GetParam());
        m_layout = layoutOf(m_file);
        ASSERT_GT(m_layout.firstTrunk, 0);
        ASSERT_GT(m_layout.freePages, 2);
        ASSERT_GT(m_layout.leafOfB, 0);
        ASSERT_GT(m_layout.leafOfIndex, 0);
    }

    QTemporaryDir m_dir;
    QString m_file;
    Layout m_layout;
};

TEST_P(PageCheck, ASoundFilePassesOnAnyNumberOfThreads) {
    for (int threads : {1, 2, 4, 9})
        EXPECT_EQ(CheckUnsharedDatabasePages(m_file, threads), QString()) << threads;
}

TEST_P(PageCheck, EveryDamageTheWholeCheckFindsIsFound) {
    const QByteArray pristine = [&] {
        QFile f(m_file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const Layout& l = m_layout;
    const struct {
        const char* what;
        std::function<void()> damage;
        bool onlyTheWholeFileShows; // each table alone still passes
    } cases[] = {
        {"a free page that a table uses as well",
         [&] { patch(m_file, l.at(l.firstTrunk) + 8, be32(l.leafOfB)); }, true},
        {"a page no one uses",
         [&] {
             // The free list's last entry and its count in the header both go.
             const qint64 leaves = be32At(m_file, l.at(l.firstTrunk) + 4);
             patch(m_file, l.at(l.firstTrunk) + 4, be32(leaves - 1));
             patch(m_file, 36, be32(l.freePages - 1));
         },
         true},
        {"a free list longer than its page",
         [&] { patch(m_file, l.at(l.firstTrunk) + 4, be32(5000)); }, false},
        {"a free list that lists a page beyond the file",
         [&] { patch(m_file, l.at(l.firstTrunk) + 8, be32(pristine.size() / kPageSize + 7)); },
         false},
        {"a child page that two tables share",
         [&] { patch(m_file, l.at(l.rootOfA) + 8, be32(l.leafOfB)); }, false},
        {"rows overwritten", [&] { patch(m_file, l.at(l.leafOfB) + 600, QByteArray(300, '\xff')); },
         false},
        {"an index page taken for a table's",
         [&] { patch(m_file, l.at(l.leafOfIndex), QByteArray(1, '\x0d')); }, false},
    };
    for (const auto& c : cases) {
        patch(m_file, 0, pristine);
        c.damage();
        {
            Connection db(m_file, 1000, false);
            ASSERT_NE(firstLineOf(db, QStringLiteral("PRAGMA quick_check")), QLatin1String("ok"))
                << c.what << ": the case must be damage";
        }
        if (c.onlyTheWholeFileShows && !GetParam()) {
            EXPECT_TRUE(everyTableAlonePasses(m_file)) << c.what;
        }
        for (int threads : {1, 2, 4}) {
            try {
                EXPECT_NE(CheckUnsharedDatabasePages(m_file, threads), QString())
                    << c.what << ", " << threads << " threads";
            } catch (const table::TableError& e) {
                // The engine may refuse a page outright instead of naming it.
                EXPECT_EQ(e.kind(), table::TableError::Damaged) << c.what;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutPointerMap, PageCheck, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("PointerMap") : std::string("Plain");
                         });

// A log beside the file that still holds pages (copied while a connection
// wrote) makes the file's own free list stale: the file is then checked
// whole, through the log, and passes.
TEST(PageCheckLog, AFileWithUnmergedLogPagesPasses) {
    QTemporaryDir source;
    QTemporaryDir copy;
    const QString file = source.filePath(QStringLiteral("domvera.sqlite"));
    buildDatabase(file, false);
    Connection writer(file, 1000, false);
    writer.exec(QStringLiteral("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                               "DROP TABLE b; DELETE FROM a WHERE id > 100;"));
    for (const char* suffix : {"", "-wal"})
        ASSERT_TRUE(
            QFile::copy(file + QLatin1String(suffix),
                        copy.filePath(QStringLiteral("domvera.sqlite")) + QLatin1String(suffix)));
    ASSERT_GT(QFileInfo(copy.filePath(QStringLiteral("domvera.sqlite-wal"))).size(), 0);
    EXPECT_EQ(CheckUnsharedDatabasePages(copy.filePath(QStringLiteral("domvera.sqlite")), 4),
              QString());
}

} // namespace
