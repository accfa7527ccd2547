// The definition-driven import and export against raw SQLite doing the same
// work: the import of N new customers (read into the work table, merged
// through the shared customer object with its record rules) against raw
// prepared inserts of the rows it wrote, also among the rows of former
// customers that keep their numbers; the export of N customers against a
// raw select that writes the same file. Runs interleaved in one process.

#include "benchclient.h"
#include "core/data/recordrules.h"
#include "core/files/filehelpers.h"
#include "core/messages/messages.h"
#include "core/rights/rights.h"
#include "datasafety/interchange/exportrun.h"
#include "datasafety/interchange/importrun.h"
#include "datasafety/shippeddefinitions.h"
#include "platform/table/values.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;
using benchclient::Row;

namespace {

constexpr int kCustomerFunction = 2; // "Kundenverwaltung"

// Every question is answered "Ja"; nothing is shown.
class Yes : public MessagePresenter {
public:
    bool show(Kind, const QString&, int, int) override { return true; }
};

using benchclient::physical;

void installRules(TDataModule1& dm) {
    RecordRuleHooksRegistry().checkCreateRight = [](int) { return true; };
    InstallRecordRules(dm);
}

benchclient::Client& clientOf(int size) {
    return benchclient::clientOf(
        size, [](int) {}, installRules);
}

// What a firm's history holds of the customers it had, in the volume a few
// years bring: papers, open items, turnover, appointments, daily lists and
// control reports of 5000 numbers below the imported ones. Every new
// customer's number is checked against them.
void fillKeptRows(int customers) {
    auto db = table::aliases::database(u"LumoDB"_s);
    const auto insert = [&db](const char* file, const char* columns, const char* values, int rows) {
        db->execSql(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                    u"%1) INSERT INTO \"%2\" (%3) SELECT %4 FROM n"_s.arg(rows)
                        .arg(QString::fromUtf8(physical(file)), QString::fromLatin1(columns),
                             QString::fromLatin1(values)));
    };
    insert("Rechkopf.DB", "R_ID, R_Nr, R_KundenNr", "i, 'AR' || i, i % 5000 + 1", 3 * customers);
    insert("OpKopf.DB", "R_ID, R_Nr, R_KundenNr, O_Erledigt, O_OffenSumme",
           "i, 'AR' || i, i % 5000 + 1, i % 2, 10.0", 3 * customers);
    insert("KUmsatz.DB", "U_ID, U_Kunde, U_Jahr, U_Monat", "i, i % 5000 + 1, 2025, i % 12 + 1",
           12 * customers);
    insert("TermObj.DB", "T_ID, T_Kunde", "i, i % 5000 + 1", 2 * customers);
    insert("TglObj.DB", "A_TOID, A_Kunde", "i, i % 5000 + 1", 20 * customers);
    insert("BerSatz.db", "B_SID, B_Kunde", "i, i % 5000 + 1", 20 * customers);
}

// A client of its own whose history carries customer numbers (sizes apart
// from those of the plain clients).
benchclient::Client& keptClientOf(int size) {
    return benchclient::clientOf(
        -size, [](int key) { fillKeptRows(-key); }, installRules);
}

QString imexDir(benchclient::Client& client) {
    const QString dir = client.root.filePath(u"IMEX0001/"_s);
    EnsureShippedDefinitions(dir);
    return dir;
}

// The data file of N new customers in the columns of the shipped definition.
// The customers' rights of an import, held by the user the benchmark logs in.
ImportWriteRights customerRights() {
    CurrentUser.rights.set(kCustomerFunction, rbView | rbEdit | rbCreate);
    return ImportWriteRightsOf(kCustomerFunction);
}

void writeCustomers(const QString& file, int count) {
    QStringList lines{u"Kundennummer;Suchbegriff;Name1;Name2;Strasse;PLZ;Ort;Telefon;Telefax;"
                      u"EMail;Bank;BLZ;Konto;Fibukonto;Kreditlimit"_s};
    for (int i = 0; i < count; ++i)
        lines << u"%1;KUNDE%1;\"Hausverwaltung %1 GmbH\";z. Hd. Frau Müller;Hauptstraße %2;"
                 u"%3;Köln;0221-%1;0221-%1-9;info%1@example.de;Sparkasse;37050198;%4;%5;"
                 u"\"1.500,00\""_s.arg(10000 + i)
                     .arg(i % 200 + 1)
                     .arg(50600 + i % 90)
                     .arg(1000000 + i)
                     .arg(10000 + i);
    WriteTextDataFile(file, lines);
}

void emptyCustomers() {
    table::aliases::database(u"LumoDB"_s)
        ->execSql(u"DELETE FROM %1"_s.arg(QString::fromUtf8(physical("Kunden.DB"))));
    DataModule1().TabKunden().refresh();
}

void insertRaw(const QString& file, const std::vector<Row>& rows) {
    sqlite3* db = benchclient::openRaw(file);
    sqlite3_stmt* insert = benchclient::prepareInsert(db, physical("Kunden.DB"));
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (const Row& row : rows)
        benchclient::insertRow(db, insert, row);
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    sqlite3_finalize(insert);
    sqlite3_close(db);
}

void importVsRawInserts(benchmark::State& state, benchclient::Client& client) {
    const int count = int(state.range(0));
    const QString dir = imexDir(client);
    writeCustomers(dir + u"Kunden.asc"_s, count);
    const QString file = table::Database::fileIn(client.data);
    Yes yes;
    MessagePresenter* previous = SetMessagePresenter(&yes);
    auto import = [&] {
        ImportRun run(DataModule1().TabKunden(), dir + u"Kunden.imp"_s, dir + u"Kunden.asc"_s,
                      u"K_Nr"_s, customerRights());
        run.run();
        return run.merged();
    };
    emptyCustomers();
    if (import() != count) {
        SetMessagePresenter(previous);
        state.SkipWithError("the import did not take over every record");
        return;
    }
    sqlite3* reader = benchclient::openRaw(file);
    const std::vector<Row> rows = benchclient::readAll(reader, physical("Kunden.DB"));
    sqlite3_close(reader);
    double engine = 0, raw = 0;
    int turn = 0;
    for (auto _ : state) {
        double engineNow = 0, rawNow = 0;
        auto runEngine = [&] {
            emptyCustomers();
            engineNow = benchclient::secondsOf([&] { import(); });
        };
        auto runRaw = [&] {
            emptyCustomers();
            rawNow = benchclient::secondsOf([&] { insertRaw(file, rows); });
        };
        benchclient::takeTurns(turn, runRaw, runEngine);
        state.SetIterationTime(engineNow);
        engine += engineNow;
        raw += rawNow;
    }
    SetMessagePresenter(previous);
    state.counters["raw_ms"] = benchmark::Counter(raw * 1000, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = raw > 0 ? engine / raw : 0;
    state.counters["per_record_us"] =
        benchmark::Counter(engine * 1e6 / count, benchmark::Counter::kAvgIterations);
}

void BM_ImportVsRawInserts(benchmark::State& state) {
    importVsRawInserts(state, clientOf(int(state.range(0))));
}

// The same where the history of former customers carries numbers: each new
// customer's number is checked against them.
void BM_ImportAmongKeptRowsVsRawInserts(benchmark::State& state) {
    importVsRawInserts(state, keptClientOf(int(state.range(0))));
}

// The raw side of the export: the same columns selected in primary order and
// written as the definition writes them.
void exportRaw(const QString& file, const QString& output) {
    sqlite3* db = benchclient::openRaw(file);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db,
                       QByteArray("SELECT K_Nr, K_Match, K_Name1, K_Name2, K_Name3, K_Strasse, "
                                  "K_Plz, K_Ort, K_Tel1, K_Fax, K_Email, K_Bankname, K_Blz, "
                                  "K_Konto, K_FibuKonto, K_Kreditmax FROM " +
                                  physical("Kunden.DB") + " ORDER BY K_ID"),
                       -1, &select, nullptr);
    QStringEncoder encoder("windows-1252");
    QByteArray bytes = "\"Kundennummer\";\"Suchbegriff\";\"Name1\";\"Name2\";\"Name3\";"
                       "\"Strasse\";\"PLZ\";\"Ort\";\"Telefon\";\"Telefax\";\"EMail\";\"Bank\";"
                       "\"BLZ\";\"Konto\";\"Fibukonto\";\"Kreditlimit\";\r\n";
    while (sqlite3_step(select) == SQLITE_ROW) {
        QString line = u'"' + QString::number(sqlite3_column_int64(select, 0)) + u'"';
        for (int c = 1; c < 14; ++c)
            line += u";\""_s +
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(select, c)),
                                      sqlite3_column_bytes(select, c)) +
                    u'"';
        line += u";\""_s + QString::number(sqlite3_column_double(select, 14), 'f', 0) + u'"';
        line += u";\""_s + QString::number(sqlite3_column_double(select, 15), 'f', 2) + u'"';
        bytes += QByteArray(encoder.encode(line)) + "\r\n";
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    QFile out(output);
    out.open(QIODevice::WriteOnly);
    out.write(bytes);
}

// range(1) 1: the file of the export before holds a customer more, as after a
// delete: every run compares the two files and keeps the earlier one beside
// the new under its day.
void BM_ExportVsRawSelect(benchmark::State& state) {
    const int count = int(state.range(0));
    const bool dropping = state.range(1) != 0;
    benchclient::Client& client = clientOf(count);
    const QString dir = imexDir(client);
    const QString file = table::Database::fileIn(client.data);
    Yes yes;
    MessagePresenter* previous = SetMessagePresenter(&yes);
    if (DataModule1().TabKunden().isOpen() && DataModule1().TabKunden().recordCount() != count) {
        writeCustomers(dir + u"Kunden.asc"_s, count);
        emptyCustomers();
        ImportRun(DataModule1().TabKunden(), dir + u"Kunden.imp"_s, dir + u"Kunden.asc"_s,
                  u"K_Nr"_s, customerRights())
            .run();
    }
    const auto exportOnce = [&] {
        ExportRun run(DataModule1().TabKunden(), dir + u"Kunden.exp"_s, dir + u"Kunden.out"_s,
                      QString());
        run.run();
        return run.count();
    };
    // The earlier file, written once: the file of this export and a
    // customer it no longer holds.
    exportOnce();
    QByteArray earlier;
    {
        QFile file(dir + u"Kunden.out"_s);
        file.open(QIODevice::ReadOnly);
        earlier = file.readAll();
    }
    earlier += "\"999999\";\"Geloescht\"\r\n";
    double engine = 0, raw = 0;
    int turn = 0;
    int written = 0;
    for (auto _ : state) {
        double engineNow = 0, rawNow = 0;
        auto runEngine = [&] {
            if (dropping) {
                QFile file(dir + u"Kunden.out"_s);
                file.open(QIODevice::WriteOnly | QIODevice::Truncate);
                file.write(earlier);
            }
            engineNow = benchclient::secondsOf([&] { written = exportOnce(); });
            for (const QString& kept : QDir(dir).entryList({u"Kunden vom *"_s}, QDir::Files))
                QFile::remove(dir + kept);
        };
        auto runRaw = [&] {
            rawNow = benchclient::secondsOf([&] { exportRaw(file, dir + u"Raw.out"_s); });
        };
        benchclient::takeTurns(turn, runRaw, runEngine);
        state.SetIterationTime(engineNow);
        engine += engineNow;
        raw += rawNow;
    }
    SetMessagePresenter(previous);
    if (written != count)
        state.SkipWithError("the export did not write every customer");
    state.counters["raw_ms"] = benchmark::Counter(raw * 1000, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = raw > 0 ? engine / raw : 0;
    state.counters["per_record_us"] =
        benchmark::Counter(engine * 1e6 / count, benchmark::Counter::kAvgIterations);
}

} // namespace

BENCHMARK(BM_ImportVsRawInserts)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportAmongKeptRowsVsRawInserts)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportVsRawSelect)
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
