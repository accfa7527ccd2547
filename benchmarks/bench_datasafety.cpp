// Backup archives of a client's two database directories against the plain
// zlib loops that do the same compression work: each iteration runs the
// engine and its plain loop one after the other (in alternating order), so
// both see the same machine state. The clients are built with the program's
// own tables: one of customers, objects, invoices and their lines and
// archived invoices of many different numbers and names (26.6 MB packing to
// about a sixth), and a compressible one of a firm's monthly invoices, many
// rows alike with their formatted texts (54 MB packing to about an
// eleventh). The restore takes the options of the databases' kinds, so the
// check of each restored database is measured with it; its target is the
// plain zlib loop and the engine's single-threaded whole-file check of the
// same databases together ("target_ratio"). The database snapshot the writer
// takes first is measured beside and taken out of the backup's ratio. The
// restore inflates with libdeflate: its ratio is also given against the same
// loop on libdeflate, which shows what the restore adds to inflating alone.
// The page check on 1, 2 and 4 threads is compared with the whole-file check
// by itself. A restore's archives and files lie on the memory file system
// where there is one, so that the disk's own speed does not hide the work.
#include "benchclient.h"
#include "datasafety/archiveformat.h"
#include "datasafety/archiverestore.h"
#include "datasafety/archivewriter.h"
#include "datasafety/backupobserver.h"
#include "datasafety/databasesnapshot.h"
#include "platform/table/backend.h"
#include "platform/table/database.h"
#include "platform/table/pagecheck.h"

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

// A client as filled, with its tables closed and its log merged, and the
// layouts beside its database.
ClientDirectories directoriesOf(int size, const std::function<void(int)>& fill) {
    benchclient::Client& c = benchclient::clientOf(size, fill, {}, true);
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
}

// Customers with objects, invoices and archived invoices of many different
// numbers and names: the data pack to about a sixth.
const ClientDirectories& client() {
    static const ClientDirectories directories =
        directoriesOf(10000, &benchclient::fillCustomersWithInvoices);
    return directories;
}

// A caretaker firm's monthly invoices over two years: every object is billed
// each month with the same four lines, each with its formatted text. Many
// rows alike pack to about an eleventh; the restore's own work then weighs more
// against inflating.
void fillMonthlyInvoices(int objects) {
    const QString rich = QStringLiteral(
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}"
        "\\viewkind4\\uc1\\pard\\f0\\fs20 %1 im Objekt %2, %3, im %4 (Einsätze %5) gem\\'e4\\'df "
        "Leistungsverzeichnis vom 01.01.2025: Treppenhaus, Keller und Dachboden fegen und "
        "feucht wischen, Gel\\'e4nder und Handl\\'e4ufe abwaschen, Fenster im Treppenhaus "
        "innen reinigen, M\\'fclltonnen zur Abholung bereitstellen.\\par}");
    const QString works[] = {QStringLiteral("Treppenhausreinigung"),
                             QStringLiteral("Hausmeisterdienst"), QStringLiteral("Gartenpflege"),
                             QStringLiteral("Winterdienst")};
    const QString streets[] = {QStringLiteral("Lindenstraße"), QStringLiteral("Am Markt"),
                               QStringLiteral("Bahnhofstraße"), QStringLiteral("Gartenweg"),
                               QStringLiteral("Schulstraße")};
    // The days and hours of a month's visits, which differ from line to line.
    quint32 state = 4711;
    const auto visits = [&state] {
        QString days;
        for (int visit = 0; visit < 6; ++visit) {
            state = state * 1103515245u + 12345u;
            days += QStringLiteral("%1%2.: %3:%4 Uhr, %5 h")
                        .arg(visit ? QStringLiteral("; ") : QString())
                        .arg(state >> 27 | 1)
                        .arg(6 + (state >> 8) % 12)
                        .arg((state >> 4) % 4 * 15, 2, 10, QLatin1Char('0'))
                        .arg(double((state >> 12) % 16) / 4 + 0.5, 0, 'f', 2);
        }
        return days;
    };
    auto db = table::aliases::database(QStringLiteral("LumoDB"));
    {
        table::Transaction tx(*db);
        benchclient::RowWriter rows(db);
        int head = 0;
        int line = 0;
        for (int nr = 1; nr <= objects; ++nr) {
            const QString match = QStringLiteral("Objekt %1").arg(nr);
            rows.append("Kunden.DB", {{"K_ID", nr},
                                      {"K_Nr", nr},
                                      {"K_Match", match},
                                      {"K_Name1", QStringLiteral("Hausverwaltung Berlin-Mitte")},
                                      {"K_Strasse", QStringLiteral("Lindenstraße 12")},
                                      {"K_Plz", QStringLiteral("10115")},
                                      {"K_Ort", QStringLiteral("Berlin")}});
            rows.append("Objekte.DB", {{"O_ID", nr},
                                       {"O_Nr", nr},
                                       {"O_Match", match},
                                       {"O_Kunde", nr},
                                       {"O_Aktiv", true}});
            const QString street = QStringLiteral("%1 %2").arg(streets[nr % 5]).arg(nr % 97 + 1);
            for (int month = 0; month < 24; ++month) {
                const QString period =
                    QDate(2025, 1, 1).addMonths(month).toString(QStringLiteral("MMMM yyyy"));
                ++head;
                rows.append("Rechkopf.DB",
                            {{"R_ID", head},
                             {"R_Nr", QStringLiteral("RE-%1").arg(head, 6, 10, QLatin1Char('0'))},
                             {"R_KundenNr", nr},
                             {"R_ObjektNr", nr},
                             {"R_Kname1", QStringLiteral("Hausverwaltung Berlin-Mitte")},
                             {"R_Netto", 480.0},
                             {"R_Brutto", 571.2},
                             {"R_DatumDruck", QDate(2025, 1, 10).addMonths(month)}});
                for (int l = 0; l < 4; ++l)
                    rows.append("Rechsatz.db",
                                {{"S_ID", ++line},
                                 {"S_Ref", head},
                                 {"S_PosNr", 100 * (l + 1)},
                                 {"S_Menge", 1.0 + (month + l) % 3},
                                 {"S_EPreis", 120.0 + nr % 40},
                                 {"S_Netto", (1.0 + (month + l) % 3) * (120.0 + nr % 40)},
                                 {"S_Kurztext", works[l]},
                                 {"S_Text", rich.arg(works[l], match, street, period, visits())}});
            }
        }
        tx.commit();
    }
    auto archive = table::aliases::database(QStringLiteral("AblageDB"));
    table::Transaction tx(*archive);
    benchclient::RowWriter rows(archive);
    for (int nr = 1; nr <= objects * 12; ++nr)
        rows.append("Rechkopf.DB",
                    {{"R_ID", nr},
                     {"R_Nr", QStringLiteral("AR-%1").arg(nr, 6, 10, QLatin1Char('0'))},
                     {"R_KundenNr", (nr - 1) / 12 + 1},
                     {"R_Kname1", QStringLiteral("Hausverwaltung Berlin-Mitte")},
                     {"R_Brutto", 571.2},
                     {"R_DatumDruck", QDate(2024, 1, 10).addMonths((nr - 1) % 12)}});
    tx.commit();
}

const ClientDirectories& compressibleClient() {
    static const ClientDirectories directories = directoriesOf(660, &fillMonthlyInvoices);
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

// The engine's whole-file check of a database on one connection and one
// thread, as a connection without the split check makes it.
void quickCheck(const QString& dir) {
    sqlite3* db = benchclient::openRaw(table::Database::fileIn(dir));
    sqlite3_stmt* s = benchclient::prepare(db, "PRAGMA quick_check");
    sqlite3_step(s);
    sqlite3_finalize(s);
    sqlite3_close(db);
}

qint64 bytesOf(const QString& dir, const QStringList& files) {
    qint64 bytes = 0;
    for (const QString& name : files)
        bytes += QFileInfo(QDir(dir).filePath(name)).size();
    return bytes;
}

// The restore of both archives of a client against what it cannot do
// without: inflating each stream into its file (with zlib and with
// libdeflate) and the engine's single-threaded check of each restored
// database. "target_ratio" is the restore over plain zlib and the check
// together.
void restoreVsPlainLoops(benchmark::State& state, const ClientDirectories& c) {
    QTemporaryDir out(benchclient::scratchTemplate(true));
    BackupObserver observer;
    QList<RestoreItem> items;
    QStringList archives;
    qint64 packed = 0;
    qint64 source = 0;
    for (int dir = 0; dir < 2; ++dir) {
        const QString name = archiveNameOf(999, dir);
        WriteBackupArchive(QStringLiteral("*.*"), c.dirs().at(dir), name,
                           QStringLiteral("Benchmark"), out.path(), 240, observer);
        archives.append(QDir(out.path()).filePath(name));
        packed += QFileInfo(archives.last()).size();
        source += bytesOf(c.dirs().at(dir), plainFilesOf(c.dirs().at(dir)));
        items.append(
            {out.filePath(dir == 0 ? QStringLiteral("Data0001") : QStringLiteral("Ablg0001")),
             archives.last(), RestoreOptionsForKind(name.right(3))});
    }
    const QString plainTarget = out.filePath(QStringLiteral("Plain"));
    QDir().mkpath(plainTarget);
    double restore = 0;
    double plain = 0;
    double plainLibdeflate = 0;
    double check = 0;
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
        // The databases the restore put in place (the first round restores
        // before it checks).
        const auto wholeCheck = [&] {
            check += secondsOf([&] {
                for (const RestoreItem& item : items)
                    quickCheck(item.targetDir);
            });
        };
        // Each of the four goes first, second, third and last in turn.
        const std::function<void()> runs[] = {engine, loop, libdeflateLoop, wholeCheck};
        for (int i = 0; i < 4; ++i)
            runs[(round + i) % 4]();
        ++round;
    }
    const double n = double(state.iterations());
    state.counters["engine_ms"] = restore / n * 1000;
    state.counters["plain_ms"] = plain / n * 1000;
    state.counters["plain_libdeflate_ms"] = plainLibdeflate / n * 1000;
    state.counters["quick_check_ms"] = check / n * 1000;
    state.counters["ratio"] = restore / plain;
    state.counters["ratio_to_libdeflate"] = restore / plainLibdeflate;
    state.counters["target_ratio"] = restore / (plain + check);
    state.counters["source_MB"] = double(source) / 1e6;
    state.counters["packed_MB"] = double(packed) / 1e6;
}

void BM_RestoreArchiveVsPlainLoop(benchmark::State& state) {
    restoreVsPlainLoops(state, client());
}

void BM_RestoreCompressibleClientVsPlainLoop(benchmark::State& state) {
    restoreVsPlainLoops(state, compressibleClient());
}

// The page check of a client's database on 1, 2 and 4 threads against the
// engine's whole-file check on one, in turns: wall and processor time.
void pageCheckVsWholeFile(benchmark::State& state, const ClientDirectories& c) {
    const int threads = int(state.range(0));
    const QString file = table::Database::fileIn(c.data);
    benchclient::Cost split;
    benchclient::Cost whole;
    int round = 0;
    for (auto _ : state) {
        inTurns(
            round++,
            [&] {
                const benchclient::Cost cost = benchclient::costOf([&] {
                    table::Connection db(file, 5000, false);
                    if (!table::CheckUnsharedDatabasePages(db, threads).isEmpty())
                        state.SkipWithError("the database is damaged");
                });
                split.wall += cost.wall;
                split.cpu += cost.cpu;
            },
            [&] {
                const benchclient::Cost cost = benchclient::costOf([&] { quickCheck(c.data); });
                whole.wall += cost.wall;
                whole.cpu += cost.cpu;
            });
    }
    const double n = double(state.iterations());
    state.counters["split_ms"] = split.wall / n * 1000;
    state.counters["split_cpu_ms"] = split.cpu / n * 1000;
    state.counters["whole_ms"] = whole.wall / n * 1000;
    state.counters["whole_cpu_ms"] = whole.cpu / n * 1000;
    state.counters["ratio"] = split.wall / whole.wall;
}

void BM_PageCheckVsWholeFile(benchmark::State& state) {
    pageCheckVsWholeFile(state, client());
}

void BM_PageCheckCompressibleClientVsWholeFile(benchmark::State& state) {
    pageCheckVsWholeFile(state, compressibleClient());
}

} // namespace

BENCHMARK(BM_WriteArchiveVsPlainLoop)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_RestoreArchiveVsPlainLoop)->Unit(benchmark::kMillisecond)->Iterations(12);
BENCHMARK(BM_RestoreCompressibleClientVsPlainLoop)->Unit(benchmark::kMillisecond)->Iterations(12);
BENCHMARK(BM_PageCheckVsWholeFile)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4);
BENCHMARK(BM_PageCheckCompressibleClientVsWholeFile)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
