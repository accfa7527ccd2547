// The work table of the KHK and Lexware invoice exports (the month's journal
// rows into the work table, each row's mark written) against raw prepared
// SQLite statements doing the same writes, at 1,000 and 10,000 journal rows.
// The compared runs take turns in one process.
#include "benchclient.h"
#include "datasafety/accounting/invoiceexporttable.h"

#include <QCoreApplication>
#include <QDate>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// The journal dates that fill writes run from the 1st to the 28th of March, all inside kFrom..kTo,
// so every row falls in the range and the count check after the run can expect all of them.
const QDate kFrom(2026, 3, 1), kTo(2026, 3, 31);

// Writes journal rows with keys 1..rows. Every third row gets a second net amount, and every tenth
// row gets R_Satzart 2. Example: r = 30 gives n1 = 130, n2 = 20, R_Netto 150 and R_Satzart 2.
void fill(int rows) {
    benchclient::RowWriter w(table::aliases::database(u"LumoDB"_s));
    for (int r = 1; r <= rows; ++r) {
        const double n1 = 100.0 + r % 97, n2 = r % 3 == 0 ? 20.0 : 0.0;
        w.append("raliste.db", {{"R_ID", r},
                                {"R_Nr", u"RE-%1"_s.arg(r, 6, 10, QChar(u'0'))},
                                {"R_NrNum", r},
                                {"R_KundenNr", 10000 + r},
                                {"R_KMatch", u"KUNDE %1"_s.arg(r)},
                                {"R_ObjektNr", r},
                                {"R_DatumDruck", QDate(2026, 3, 1 + r % 28)},
                                {"R_FaelligDatum", QDate(2026, 3, 15 + r % 14)},
                                {"R_Netto", n1 + n2},
                                {"R_Netto1", n1},
                                {"R_Netto2", n2},
                                {"R_Mwst", n1 * 0.19 + n2 * 0.07},
                                {"R_Mwst1", n1 * 0.19},
                                {"R_Mwst2", n2 * 0.07},
                                {"R_Brutto", n1 * 1.19 + n2 * 1.07},
                                {"R_Brutto1", n1 * 1.19},
                                {"R_Brutto2", n2 * 1.07},
                                {"R_FKontoNr", 20000 + r},
                                {"R_KKostenstelle1", r % 5},
                                {"R_ZahlbedTage", 8},
                                {"R_ZahlbedSkonto", 2.5},
                                {"R_ZahlbedNettoTage", 30},
                                {"R_Satzart", r % 10 == 0 ? 2 : 0},
                                {"R_Exported", false},
                                {"R_Selected", false}});
    }
}

// The same writes: a work table of the same 37 columns, one insert per
// journal row taken and one update of its mark, in one transaction; the
// journal read in key order, the table dropped at the end.
void buildRaw(const QString& file) {
    // BEGIN IMMEDIATE takes the write lock before the first statement, so the create, the inserts
    // and the marks are committed as one.
    sqlite3* db = benchclient::openRaw(file);
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_exec(db,
                 "CREATE TABLE RawTmppr(X_ID INTEGER PRIMARY KEY, X_Bkz INTEGER, X_Nr TEXT, "
                 "X_NrNum INTEGER, X_KundenNr INTEGER, X_RgDatum TEXT, X_Netto REAL, "
                 "X_Netto1 REAL, X_Netto2 REAL, X_Brutto REAL, X_Brutto1 REAL, X_Brutto2 REAL, "
                 "X_Mwst REAL, X_Mwst1 REAL, X_Mwst2 REAL, X_KontoNr INTEGER, "
                 "X_Kostenstelle1 INTEGER, X_Kostenstelle2 INTEGER, X_Split INTEGER, "
                 "X_StKz INTEGER, X_Skontotage1 INTEGER, X_SkontoProz1 REAL, "
                 "X_SkontoProzInt1 INTEGER, X_Skontotage2 INTEGER, X_SkontoProz2 REAL, "
                 "X_SkontoProzInt2 INTEGER, X_NettoTage INTEGER, X_Faelligdatum TEXT, "
                 "Y_Netto REAL, Y_Netto1 REAL, Y_Netto2 REAL, Y_Brutto REAL, Y_Brutto1 REAL, "
                 "Y_Brutto2 REAL, Y_Mwst REAL, Y_Mwst1 REAL, Y_Mwst2 REAL)",
                 nullptr, nullptr, nullptr);
    // The selected column order matters: the loop below copies columns 1 to 17 straight into
    // X_Bkz..X_Kostenstelle2 and picks every later column by its position.
    sqlite3_stmt* read = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT rowid, R_Satzart, R_Nr, R_NrNum, R_KundenNr, R_DatumDruck, "
                       "R_Netto, R_Netto1, R_Netto2, R_Brutto, R_Brutto1, R_Brutto2, R_Mwst, "
                       "R_Mwst1, R_Mwst2, R_FKontoNr, R_KKostenstelle1, R_KKostenstelle2, "
                       "R_ZahlbedTage, R_ZahlbedSkonto, R_ZahlbedTage2, R_ZahlbedSkonto2, "
                       "R_ZahlbedNettoTage, R_FaelligDatum, R_Exported "
                       "FROM RAListe ORDER BY R_ID",
                       -1, &read, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO RawTmppr VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,"
                       "?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                       -1, &insert, nullptr);
    sqlite3_stmt* mark = nullptr;
    sqlite3_prepare_v2(db, "UPDATE RAListe SET R_Selected = 1 WHERE rowid = ?", -1, &mark, nullptr);
    // X_ID counts 1, 2, 3 in read order, whatever the journal rowids are.
    int id = 0;
    while (sqlite3_step(read) == SQLITE_ROW) {
        // R_Satzart 0 keeps the amounts' sign and any other value negates the Y_ copies. Row 30
        // (R_Satzart 2) stores Y_Netto -150.
        const int sign = sqlite3_column_int(read, 1) == 0 ? 1 : -1;
        int c = 1;
        sqlite3_bind_int(insert, c++, ++id);
        for (int col = 1; col <= 17; ++col)
            sqlite3_bind_value(insert, c++, sqlite3_column_value(read, col));
        // Columns 10 and 11 are R_Brutto1 and R_Brutto2. X_Split is 1 when both are non-zero,
        // X_StKz is 1 when only the first is, and with both zero both stay 0. Row 30 (n2 = 20)
        // gives split 1, and row 10 (n2 = 0) gives StKz 1.
        const bool b1 = sqlite3_column_double(read, 10) != 0,
                   b2 = sqlite3_column_double(read, 11) != 0;
        sqlite3_bind_int(insert, c++, b1 && b2);
        sqlite3_bind_int(insert, c++, b1 && !b2);
        sqlite3_bind_value(insert, c++, sqlite3_column_value(read, 18));
        sqlite3_bind_value(insert, c++, sqlite3_column_value(read, 19));
        // Turns the percentage into whole hundredths, rounded half up, so a discount of 2.5
        // becomes 250.
        sqlite3_bind_int(insert, c++, int(sqlite3_column_double(read, 19) * 100 + 0.5));
        sqlite3_bind_value(insert, c++, sqlite3_column_value(read, 20));
        sqlite3_bind_value(insert, c++, sqlite3_column_value(read, 21));
        sqlite3_bind_int(insert, c++, int(sqlite3_column_double(read, 21) * 100 + 0.5));
        sqlite3_bind_value(insert, c++, sqlite3_column_value(read, 22));
        sqlite3_bind_value(insert, c++, sqlite3_column_value(read, 23));
        // Columns 6 to 14 (net, gross and tax amounts) fill the nine Y_ columns in the same order,
        // each multiplied by the sign.
        for (int col = 6; col <= 14; ++col)
            sqlite3_bind_double(insert, c++, sign * sqlite3_column_double(read, col));
        // Each statement is reset after its step so it can be bound and run again for the next
        // journal row.
        sqlite3_step(insert);
        sqlite3_reset(insert);
        // Marks the journal row by the rowid that was read in column 0.
        sqlite3_bind_int64(mark, 1, sqlite3_column_int64(read, 0));
        sqlite3_step(mark);
        sqlite3_reset(mark);
    }
    // All three statements are finalized before the commit, so none is left pending when it runs.
    for (sqlite3_stmt* s : {read, insert, mark})
        sqlite3_finalize(s);
    // Only a failed commit raises, and it carries SQLite's error text for the connection.
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    // The drop runs after the commit as a statement of its own, so the next call's CREATE TABLE
    // finds no table of that name.
    sqlite3_exec(db, "DROP TABLE RawTmppr", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void BM_InvoiceExportTableVsRaw(benchmark::State& state) {
    const int rows = int(state.range(0));
    const QString file = benchclient::dataFileOf(rows, fill);
    int taken = 0;
    // The first callable clears the journal marks before each turn, because both sides set
    // R_Selected on every row. The engine's callable comes next and the raw build last.
    const benchclient::TurnTimes times = benchclient::compareInTurns(
        state, [&file] { benchclient::clearJournalMarks(file); },
        // The work table is dropped with the result, inside the measure.
        [&taken] { taken = BuildInvoiceExportTable(u"LumoDB"_s, kFrom, kTo).count; },
        [&file] { buildRaw(file); });
    // A count other than rows means the engine left journal rows out, so the two sides did not do
    // equal work.
    if (taken != rows)
        state.SkipWithError("the work table did not take every journal row");
    // kAvgIterations divides the value by the iteration count (four here). Only the engine's time
    // goes into it.
    state.counters["per_row_us"] =
        benchmark::Counter(times.engine * 1e6 / rows, benchmark::Counter::kAvgIterations);
}

} // namespace

// Manual time takes the iteration times from compareInTurns instead of the library's clock. Each
// size runs four fixed iterations.
BENCHMARK(BM_InvoiceExportTableVsRaw)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // The Qt application object exists before any benchmark runs and lives until main returns.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
