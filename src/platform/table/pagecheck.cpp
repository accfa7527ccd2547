#include "platform/table/pagecheck.h"

#include "platform/table/backend.h"
#include "platform/table/values.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QtEndian>
#include <algorithm>
#include <atomic>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace table {

namespace {

constexpr int kBusyTimeoutMs = 5000;
// Files past 1 GiB leave the page of the engine's lock bytes unused.
constexpr qint64 kPendingByte = 0x40000000;
constexpr int kMaxThreads = 4; // the largest table alone takes about a quarter

// The first line of the engine's check: "ok" when it found nothing.
QString problemOf(Connection& db, const QString& sql) {
    const std::unique_ptr<Statement> s = db.prepare(sql);
    if (!s->step())
        return QStringLiteral("Die Prüfung der Datenbank gab kein Ergebnis.");
    const QString first = s->text(0);
    return first == QLatin1String("ok") ? QString() : first;
}

qint64 valueOf(Connection& db, const QString& sql) {
    const std::unique_ptr<Statement> s = db.prepare(sql);
    return s->step() ? s->int64(0) : 0;
}

qint64 bigEndian32(const QByteArray& bytes, qsizetype at) {
    return qFromBigEndian<quint32>(bytes.constData() + at);
}

// The users of every page: each belongs to exactly one tree of the schema or
// to the list of free pages.
class PageCensus {
public:
    explicit PageCensus(qint64 pageCount) : m_used(size_t(std::max<qint64>(pageCount, 0)) + 1) {}

    // Empty when the page lies in the file and had no user before.
    QString count(qint64 page) {
        if (page < 1 || page >= qint64(m_used.size()))
            return QStringLiteral("Seite %1 liegt außerhalb der Datei.").arg(page);
        if (m_used[size_t(page)])
            return QStringLiteral("Seite %1 wird zweimal verwendet.").arg(page);
        m_used[size_t(page)] = true;
        return {};
    }
    QString unused() const {
        for (size_t page = 1; page < m_used.size(); ++page)
            if (!m_used[page])
                return QStringLiteral("Seite %1 wird nicht verwendet.").arg(page);
        return {};
    }

private:
    std::vector<bool> m_used;
};

// The fields of the file's first page that the check of the whole file
// reads beside its trees.
struct FileHeader {
    qint64 pageSize = 0;
    qint64 usableSize = 0; // the page without the bytes reserved at its end
    qint64 firstTrunk = 0;
    qint64 freePages = 0;
    qint64 largestRoot = 0; // not zero only where a pointer map is kept
    qint64 incrementalVacuum = 0;
};

// Read from the file itself once the engine has read it (and rolled back
// what a crash left in a journal); the engine has no call that gives them.
std::optional<FileHeader> headerOf(const QString& file, qint64 pageSize) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = f.read(100);
    if (bytes.size() < 100)
        return std::nullopt;
    FileHeader header;
    header.pageSize = pageSize;
    header.usableSize = pageSize - quint8(bytes.at(20));
    header.firstTrunk = bigEndian32(bytes, 32);
    header.freePages = bigEndian32(bytes, 36);
    header.largestRoot = bigEndian32(bytes, 52);
    header.incrementalVacuum = bigEndian32(bytes, 64);
    return header;
}

// The header's own consistency, as the check of the whole file tests it.
QString headerProblem(const FileHeader& header) {
    if (header.largestRoot == 0 && header.incrementalVacuum != 0)
        return QStringLiteral("Der Dateikopf verlangt ein schrittweises Aufräumen, aber die Datei "
                              "führt kein Seitenverzeichnis dafür.");
    return {};
}

// The list of free pages: its trunk pages, each with the pages it lists.
// Its own structure is checked with the schema's tree; here its pages are
// counted. A page that the file holds only in part reads as the engine
// reads it, the missing bytes as zeros.
QString countFreePages(const QString& file, const FileHeader& header, PageCensus& census) {
    const QString destroyed = QStringLiteral("Die Liste der freien Seiten ist zerstört.");
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("Die Datei kann nicht gelesen werden.");
    qint64 trunk = header.firstTrunk;
    qint64 listed = 0;
    while (trunk != 0) {
        if (QString problem = census.count(trunk); !problem.isEmpty())
            return problem;
        ++listed;
        if (!f.seek((trunk - 1) * header.pageSize))
            return destroyed;
        QByteArray page = f.read(header.pageSize);
        page.resize(header.pageSize, '\0');
        const qint64 leaves = bigEndian32(page, 4);
        if (leaves > header.usableSize / 4 - 2)
            return destroyed;
        for (qint64 i = 0; i < leaves; ++i)
            if (QString problem = census.count(bigEndian32(page, 8 + 4 * i)); !problem.isEmpty())
                return problem;
        listed += leaves;
        trunk = bigEndian32(page, 0);
    }
    return listed == header.freePages ? QString() : destroyed;
}

// What the check of the whole file adds to the checks of its trees.
QString countPages(Connection& db, const QString& file, const FileHeader& header) {
    const qint64 pageCount = valueOf(db, QStringLiteral("PRAGMA page_count"));
    PageCensus census(pageCount);
    {
        const std::unique_ptr<Statement> s =
            db.prepare(QStringLiteral("SELECT pageno FROM dbstat"));
        while (s->step())
            if (QString problem = census.count(s->int64(0)); !problem.isEmpty())
                return problem;
    }
    if (pageCount * header.pageSize > kPendingByte)
        if (QString problem = census.count(kPendingByte / header.pageSize + 1); !problem.isEmpty())
            return problem;
    if (QString problem = countFreePages(file, header, census); !problem.isEmpty())
        return problem;
    return census.unused();
}

// A part of the check; without a table, the census of the pages.
struct CheckPart {
    QString table;
    qint64 weight = 0;
};

// The tables with the schema's own, the largest first, so that no thread is
// left with a large one at the end. A table's size is guessed from its
// largest row number and its width: counting its rows would read the whole
// table once more before the check begins.
std::vector<CheckPart> partsOf(Connection& db) {
    std::vector<CheckPart> parts{{QString(), std::numeric_limits<qint64>::max()},
                                 {QStringLiteral("sqlite_master"), 0}};
    std::vector<bool> withoutRowid{false, false};
    {
        const std::unique_ptr<Statement> s = db.prepare(QStringLiteral(
            "SELECT name, sql LIKE '%WITHOUT%ROWID%' FROM sqlite_master WHERE type = 'table' "
            "AND rootpage > 0"));
        while (s->step()) {
            parts.push_back({s->text(0), 0});
            withoutRowid.push_back(s->int64(1) != 0);
        }
    }
    const std::unique_ptr<Statement> columns =
        db.prepare(QStringLiteral("SELECT count(*) FROM pragma_table_info(?)"));
    for (size_t i = 2; i < parts.size(); ++i) {
        columns->bind(1, parts[i].table);
        const qint64 width = columns->step() ? columns->int64(0) : 0;
        columns->reset();
        const qint64 rows =
            valueOf(db, (withoutRowid[i] ? QStringLiteral("SELECT count(*) FROM ")
                                         : QStringLiteral("SELECT max(rowid) FROM ")) +
                            quoted(parts[i].table));
        // Each row's every column is looked at. A row number set far ahead
        // by hand must not overflow the guess.
        parts[i].weight = std::clamp<qint64>(rows, 0, qint64(1) << 40) * (width + 1);
    }
    std::stable_sort(parts.begin() + 1, parts.end(),
                     [](const CheckPart& a, const CheckPart& b) { return a.weight > b.weight; });
    return parts;
}

} // namespace

int PageCheckThreads() {
    return std::clamp(QThread::idealThreadCount(), 1, kMaxThreads);
}

QString CheckUnsharedDatabasePages(Connection& db, int threads) {
    const QString file = db.fileName();
    // The first read rolls back what a crash left in a journal.
    if (threads < 2 || valueOf(db, QStringLiteral("PRAGMA auto_vacuum")) != 0 ||
        QFileInfo(file + QLatin1String("-wal")).size() > 0)
        return problemOf(db, QStringLiteral("PRAGMA quick_check"));

    const qint64 pageSize = valueOf(db, QStringLiteral("PRAGMA page_size"));
    const std::optional<FileHeader> header = headerOf(file, pageSize);
    if (!header)
        return QStringLiteral("Der Kopf der Datei kann nicht gelesen werden.");
    if (QString problem = headerProblem(*header); !problem.isEmpty())
        return problem;
    const std::vector<CheckPart> parts = partsOf(db);
    std::vector<QString> problems(parts.size());
    std::atomic<size_t> next{0};
    std::atomic<bool> stop{false};
    std::mutex failureMutex;
    std::exception_ptr failure;
    const auto work = [&](Connection* own) {
        try {
            std::unique_ptr<Connection> opened;
            if (!own)
                own = (opened = std::make_unique<Connection>(file, kBusyTimeoutMs, false)).get();
            // The connections read the file instead of mapping it: each
            // would map the whole file and fault in every page it touches
            // once more, which on a virtual machine cost more than reading.
            for (size_t i = 0; !stop && (i = next++) < parts.size();) {
                problems[i] =
                    parts[i].table.isNull()
                        ? countPages(*own, file, *header)
                        : problemOf(
                              *own,
                              QStringLiteral("PRAGMA quick_check(%1)").arg(quoted(parts[i].table)));
                if (!problems[i].isEmpty())
                    stop = true;
            }
        } catch (...) {
            const std::lock_guard lock(failureMutex);
            if (!failure)
                failure = std::current_exception();
            stop = true;
        }
    };
    {
        std::vector<std::jthread> helpers;
        for (int i = 1; i < threads && size_t(i) < parts.size(); ++i)
            helpers.emplace_back(work, nullptr);
        work(&db);
    }
    if (failure)
        std::rethrow_exception(failure);
    for (const QString& problem : problems)
        if (!problem.isEmpty())
            return problem;
    return {};
}

} // namespace table
