// Backup archives of a client's two database directories against the plain
// zlib loops that do the same compression work: each iteration runs the
// engine and its plain loop one after the other (in alternating order), so
// both see the same machine state. The client is built with the program's
// own tables and filled with customers, objects, invoices and their lines
// and archived invoices; the restore takes the options of the databases'
// kinds, so the check of each restored database is measured with it. The
// database snapshot the writer takes first is measured beside and taken out
// of the backup's ratio. The restore inflates with libdeflate: its ratio is
// given against the plain zlib loop and against the same loop on libdeflate,
// which shows what the restore adds to inflating alone.
#include "benchclient.h"
#include "datasafety/archiveformat.h"
#include "datasafety/archiverestore.h"
#include "datasafety/archivewriter.h"
#include "datasafety/backupobserver.h"
#include "datasafety/databasesnapshot.h"
#include "platform/table/database.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <libdeflate.h>
#include <zlib.h>

namespace {

using Clock = std::chrono::steady_clock;

double secondsOf(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs both, the first one first in every other round.
void inTurns(int round, const std::function<void()>& first, const std::function<void()>& second) {
    if (round % 2 == 0) {
        first();
        second();
    } else {
        second();
        first();
    }
}

// The client's two database directories, with a few files beside its
// database (layouts a user keeps there).
struct ClientDirectories {
    QString data;
    QString archive;
    QStringList dirs() const { return {data, archive}; }
};

ClientDirectories& client() {
    static ClientDirectories directories = [] {
        benchclient::Client& c =
            benchclient::clientOf(10000, &benchclient::fillCustomersWithInvoices, {}, true);
        for (table::Table* t : DataModule1().tables())
            t->close();
        for (const QString& dir : {c.data, c.archive})
            table::Database::open(dir)->checkpoint();
        for (int i = 0; i < 20; ++i) {
            QByteArray layout;
            for (int line = 0; line < 400; ++line)
                layout += "Band " + QByteArray::number(line) +
                          " Feld R_Kname1 Left=" + QByteArray::number(line * 7 % 500) +
                          " Font=Arial 10\r\n";
            QFile file(QDir(c.data).filePath(QStringLiteral("ORM%1.qfd").arg(10000 + i)));
            file.open(QIODevice::WriteOnly);
            file.write(layout);
        }
        return ClientDirectories{c.data, c.archive};
    }();
    return directories;
}

QStringList plainFilesOf(const QString& dir) {
    QStringList files;
    for (const QString& name : QDir(dir).entryList(QDir::Files, QDir::Name))
        if (!DatabaseSnapshot::isJournalFile(name))
            files.append(name);
    return files;
}

// What the writer does, without the engine: read each file whole, compress it
// at level 9, append it to one file.
void plainCompressLoop(const QString& dir, const QStringList& files, const QString& out) {
    QFile target(out);
    target.open(QIODevice::WriteOnly | QIODevice::Truncate);
    for (const QString& name : files) {
        QFile in(QDir(dir).filePath(name));
        in.open(QIODevice::ReadOnly);
        const QByteArray bytes = in.readAll();
        uLongf length = compressBound(uLong(bytes.size()));
        QByteArray packed(qsizetype(length), Qt::Uninitialized);
        compress2(reinterpret_cast<Bytef*>(packed.data()), &length,
                  reinterpret_cast<const Bytef*>(bytes.constData()), uLong(bytes.size()), 9);
        target.write(packed.constData(), qint64(length));
    }
}

// What the restore does, without the engine: inflate each stream of the
// archive and write its file. `inflate` fills the file's bytes from its
// stream and gives their length.
using PlainInflate = std::function<qint64(const QByteArray& packed, QByteArray& bytes)>;
void plainInflateLoop(const QString& archive, const QString& dir, const PlainInflate& inflate) {
    QFile in(archive);
    in.open(QIODevice::ReadOnly);
    TheaderArray header;
    ReadArchiveHeader(in, header);
    for (qsizetype i = 1; i < header.size(); ++i) {
        const QByteArray packed = in.read(header[i].packedSize);
        QByteArray bytes(header[i].fileSize, Qt::Uninitialized);
        const qint64 length = inflate(packed, bytes);
        QFile out(QDir(dir).filePath(header[i].fileName));
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(bytes.constData(), length);
    }
}

qint64 zlibInflate(const QByteArray& packed, QByteArray& bytes) {
    uLongf length = uLongf(bytes.size());
    uncompress(reinterpret_cast<Bytef*>(bytes.data()), &length,
               reinterpret_cast<const Bytef*>(packed.constData()), uLong(packed.size()));
    return qint64(length);
}

// The same with libdeflate, as the restore inflates.
qint64 libdeflateInflate(const QByteArray& packed, QByteArray& bytes) {
    static libdeflate_decompressor* const inflater = libdeflate_alloc_decompressor();
    size_t length = 0;
    libdeflate_zlib_decompress(inflater, packed.constData(), size_t(packed.size()), bytes.data(),
                               size_t(bytes.size()), &length);
    return qint64(length);
}

// The archive of each directory as "Datenbanken sichern" writes them.
QString archiveNameOf(int round, int dir) {
    return QStringLiteral("FB08.12.2026v%1.%2")
        .arg(round % 1000, 3, 10, QChar(u'0'))
        .arg(dir == 0 ? QStringLiteral("CCB") : QStringLiteral("CCA"));
}

void BM_WriteArchiveVsPlainLoop(benchmark::State& state) {
    const ClientDirectories& c = client();
    QTemporaryDir out;
    BackupObserver observer;
    double write = 0;
    double snapshot = 0;
    double plain = 0;
    int round = 0;
    for (auto _ : state) {
        const auto engine = [&] {
            for (int dir = 0; dir < 2; ++dir) {
                const QString name = archiveNameOf(round, dir);
                write += secondsOf([&] {
                    if (!WriteBackupArchive(QStringLiteral("*.*"), c.dirs().at(dir), name,
                                            QStringLiteral("Benchmark"), out.path(), 240, observer))
                        state.SkipWithError("the backup failed");
                });
                QFile::remove(QDir(out.path()).filePath(name));
            }
        };
        const auto loop = [&] {
            plain += secondsOf([&] {
                for (const QString& dir : c.dirs())
                    plainCompressLoop(dir, plainFilesOf(dir),
                                      out.filePath(QStringLiteral("plain")));
            });
        };
        inTurns(round++, engine, loop);
        for (const QString& dir : c.dirs())
            snapshot += secondsOf([&] { DatabaseSnapshot copy(dir, out.path()); });
    }
    const double n = double(state.iterations());
    state.counters["engine_ms"] = write / n * 1000;
    state.counters["snapshot_ms"] = snapshot / n * 1000;
    state.counters["plain_ms"] = plain / n * 1000;
    state.counters["ratio_without_snapshot"] = (write - snapshot) / plain;
    qint64 bytes = 0;
    for (const QString& dir : c.dirs())
        for (const QString& name : plainFilesOf(dir))
            bytes += QFileInfo(QDir(dir).filePath(name)).size();
    state.counters["source_MB"] = double(bytes) / 1e6;
}

void BM_RestoreArchiveVsPlainLoop(benchmark::State& state) {
    const ClientDirectories& c = client();
    QTemporaryDir out;
    BackupObserver observer;
    QList<RestoreItem> items;
    QStringList archives;
    for (int dir = 0; dir < 2; ++dir) {
        const QString name = archiveNameOf(999, dir);
        WriteBackupArchive(QStringLiteral("*.*"), c.dirs().at(dir), name,
                           QStringLiteral("Benchmark"), out.path(), 240, observer);
        archives.append(QDir(out.path()).filePath(name));
        items.append(
            {out.filePath(dir == 0 ? QStringLiteral("Data0001") : QStringLiteral("Ablg0001")),
             archives.last(), RestoreOptionsForKind(name.right(3))});
    }
    const QString plainTarget = out.filePath(QStringLiteral("Plain"));
    QDir().mkpath(plainTarget);
    double restore = 0;
    double plain = 0;
    double plainLibdeflate = 0;
    int round = 0;
    for (auto _ : state) {
        const auto engine = [&] {
            restore += secondsOf([&] {
                if (!RestoreBackupArchives(items, observer))
                    state.SkipWithError("the restore failed");
            });
        };
        const auto loop = [&] {
            plain += secondsOf([&] {
                for (const QString& archive : archives)
                    plainInflateLoop(archive, plainTarget, zlibInflate);
            });
        };
        const auto libdeflateLoop = [&] {
            plainLibdeflate += secondsOf([&] {
                for (const QString& archive : archives)
                    plainInflateLoop(archive, plainTarget, libdeflateInflate);
            });
        };
        // Each of the three goes first, second and last in turn.
        const std::function<void()> runs[] = {engine, loop, libdeflateLoop};
        for (int i = 0; i < 3; ++i)
            runs[(round + i) % 3]();
        ++round;
    }
    const double n = double(state.iterations());
    state.counters["engine_ms"] = restore / n * 1000;
    state.counters["plain_ms"] = plain / n * 1000;
    state.counters["ratio"] = restore / plain;
    state.counters["plain_libdeflate_ms"] = plainLibdeflate / n * 1000;
    state.counters["ratio_to_libdeflate"] = restore / plainLibdeflate;
}

} // namespace

BENCHMARK(BM_WriteArchiveVsPlainLoop)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_RestoreArchiveVsPlainLoop)->Unit(benchmark::kMillisecond)->Iterations(12);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
