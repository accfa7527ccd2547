// The open incoming invoices' "Rechnen" (every invoice's paid and open
// amount from its payments, then the open amount of every supplier
// concerned, in one transaction) over 1,000 and 10,000 open incoming
// invoices, ten per supplier, two payments each, against the same work by
// hand with prepared SQLite statements on the same database file: the same
// reads (payments by number, the invoices for the balances) and the same
// writes (every invoice, every supplier). And the hand-over of one recorded
// incoming invoice into payment monitoring after 1,000 and 10,000 invoices
// handed over before, against the replay of the very rows it changed.
// "ratio" is the program's time over the raw time, "per_item_us" the
// program's time per invoice (equal at both sizes when "Rechnen" grows
// linearly), and the transfer's time should not depend on the size. By
// default only 1,000 run;
//   --benchmark_filter=VsRaw
// runs both sizes.
#include "benchclient.h"
#include "commercial/accounts/oeraccounts.h"
#include "commercial/commercialrules.h"
#include "commercial/purchasing/ertransfer.h"
#include "core/data/dbhelpers.h"
#include "core/data/recordrules.h"
#include "core/messages/messages.h"
#include "core/values/money.h"
#include "platform/table/values.h"

#include <QDate>
#include <QHash>
#include <benchmark/benchmark.h>

namespace {

using namespace Qt::StringLiterals;

// Lies far above the R_ID values the OERkopf rows get (1 to the invoice count), and its two lines
// take S_IDs 900000 and 900001.
const int kRecorded = 900000; // R_ID of the invoice that is handed over

using benchclient::physical;

// Returns true for every message; BM_ErTransferAfterVsRaw installs it only around its turns.
class YesPresenter : public MessagePresenter {
public:
    bool show(Kind, const QString&, int, int) override { return true; }
};

// Invoice id goes to supplier (id - 1) % suppliers + 1: with 1,000 invoices there are 100
// suppliers, ids 1 and 101 go to supplier 1 and id 100 to supplier 100, ten invoices each; all
// rows are committed together at the end.
void fillClient(int invoices) {
    auto db = table::aliases::database(u"LumoDB"_s);
    table::Transaction tx(*db);
    benchclient::RowWriter rows(db);
    const int suppliers = invoices / 10;
    for (int nr = 1; nr <= suppliers; ++nr)
        rows.append("Liefrnt.db",
                    {{"K_ID", nr}, {"K_Nr", nr}, {"K_Match", u"LIEFERANT %1"_s.arg(nr)}});
    int payment = 0, line = 0;
    const QDate from(2026, 3, 1);
    for (int id = 1; id <= invoices; ++id) {
        const int supplier = (id - 1) % suppliers + 1;
        const QString nr = u"ER-%1"_s.arg(id, 6, 10, QLatin1Char('0'));
        // Invoice dates fall on March 1 to 28, id % 28 days after March 1.
        const QDate datum = from.addDays(id % 28);
        // The gross is 100 to 399 plus 19 percent, so id 1 gives 101 * 1.19 = 120.19; the net is
        // taken back from the rounded gross and the tax is their difference.
        const double brutto = RoundCents((100.0 + id % 300) * 1.19);
        const double netto = RoundCents(brutto / 1.19);
        rows.append("OERkopf.DB", {{"R_ID", id},
                                   {"R_Nr", nr},
                                   {"E_LiefRgNr", u"L%1"_s.arg(id)},
                                   {"R_Jahr", datum.year()},
                                   {"R_Monat", datum.month()},
                                   {"R_KundenNr", supplier},
                                   {"R_KMatch", u"LIEFERANT %1"_s.arg(supplier)},
                                   {"R_DatumErstell", datum},
                                   {"R_DatumDruck", datum},
                                   {"R_FaelligDatum", datum.addDays(14)},
                                   {"R_ZahlBedNettoTage", 14},
                                   {"R_Netto", netto},
                                   {"R_Mwst", RoundCents(brutto - netto)},
                                   {"R_Brutto", brutto},
                                   {"O_ZahlSumme", 0.0},
                                   {"O_OffenSumme", brutto},
                                   {"O_Erledigt", false},
                                   {"R_Selected", false}});
        // Two lines per invoice, each carrying half the net.
        for (int l = 0; l < 2; ++l)
            rows.append("OERsatz.DB", {{"S_ID", ++line},
                                       {"S_Ref", id},
                                       {"S_Kurztext", u"Material %1"_s.arg(l)},
                                       {"S_Menge", 1.0},
                                       {"S_EPreis", netto / 2},
                                       {"S_Netto", netto / 2},
                                       {"S_MwstKz", 1},
                                       {"S_Mwst", 19.0}});
        // A journal row of the same number for every invoice, each with R_Satzart 3.
        rows.append("raliste.db", {{"R_ID", id},
                                   {"R_Nr", nr},
                                   {"R_Satzart", 3},
                                   {"R_KundenNr", supplier},
                                   {"R_KMatch", u"LIEFERANT %1"_s.arg(supplier)},
                                   {"R_DatumDruck", datum},
                                   {"R_Netto", netto},
                                   {"R_Brutto", brutto}});
        // Half now, the rest (every third invoice a cent short) a month later.
        const double first = RoundCents(brutto / 2);
        // The two payments add up to the gross, except on ids 3, 6, 9, ... where the second is
        // 0.01 less, so their sum falls short by that cent.
        const double second = brutto - first - (id % 3 == 0 ? 0.01 : 0.0);
        // Payments name their invoice by OZ_RgNo, the invoice's R_Nr text, which is what
        // rawRecalc's paid lookup matches; the first is dated ten days after the invoice, the
        // second forty.
        rows.append("ERZahl.db", {{"OZ_ID", ++payment},
                                  {"OZ_RgNo", nr},
                                  {"OZ_Datum", datum.addDays(10)},
                                  {"OZ_Betrag", first},
                                  {"OZ_OldBetrag", first},
                                  {"OZ_Comment", u"Überweisung"_s},
                                  {"OZ_Selected", false}});
        rows.append("ERZahl.db", {{"OZ_ID", ++payment},
                                  {"OZ_RgNo", nr},
                                  {"OZ_Datum", datum.addDays(40)},
                                  {"OZ_Betrag", second},
                                  {"OZ_OldBetrag", second},
                                  {"OZ_Comment", u"Rest"_s},
                                  {"OZ_Selected", false}});
    }
    // The incoming invoice the transfer hands over, with two lines.
    rows.append("ERkopf.DB", {{"R_ID", kRecorded},
                              {"R_Nr", u"ER-NEU"_s},
                              {"E_LiefRgNr", u"L-NEU"_s},
                              {"R_KundenNr", 1},
                              {"R_KMatch", u"LIEFERANT 1"_s},
                              {"R_DatumErstell", from},
                              {"R_DatumEingang", from},
                              {"R_Netto", 200.0},
                              {"R_Mwst", 38.0},
                              {"R_Brutto", 238.0},
                              {"R_ZahlBedNettoTage", 14}});
    // The recorded invoice's two lines, each 100 net, together matching its R_Netto of 200.
    for (int l = 0; l < 2; ++l)
        rows.append("ERsatz.db", {{"S_ID", 900000 + l},
                                  {"S_Ref", kRecorded},
                                  {"S_Kurztext", u"Reiniger"_s},
                                  {"S_Menge", 1.0},
                                  {"S_EPreis", 100.0},
                                  {"S_Netto", 100.0},
                                  {"S_MwstKz", 1},
                                  {"S_Mwst", 19.0}});
    tx.commit();
}

// Both benchmarks reach their client through this, with fillClient as the filler for each size.
benchclient::Client& clientOf(int invoices) {
    return benchclient::commercialClientOf(invoices, fillClient);
}

// Makes one backup of the LumoDB database per size, on the first call, and caches its file path by
// size in the static map; an empty entry marks a size not yet backed up, and the copy sits in the
// PristineRecalc directory of the client root.
QString pristineOf(int invoices) {
    static std::map<int, QString> pristines;
    QString& pristine = pristines[invoices];
    if (pristine.isEmpty()) {
        benchclient::Client& client = clientOf(invoices);
        const QString dir = client.root.filePath(u"PristineRecalc"_s);
        table::aliases::database(u"LumoDB"_s)->backupTo(dir);
        pristine = table::Database::fileIn(dir);
    }
    return pristine;
}

// "Rechnen" by hand: per invoice the sum of its payments and its row; then
// one pass over the invoices for the suppliers' balances and each supplier's
// row, all in one transaction.
void rawRecalc(const QString& file) {
    // The raw side opens its own connection to the file the engine works on.
    sqlite3* db = benchclient::openRaw(file);
    const QByteArray heads = physical("OERkopf.DB"), payments = physical("ERZahl.db"),
                     suppliers = physical("Liefrnt.db");
    // Columns 0 rowid, 1 R_Nr, 2 R_Brutto, 3 R_KundenNr and 4 O_Erledigt, invoices taken in R_ID
    // order.
    sqlite3_stmt* all = benchclient::prepare(
        db, QByteArray("SELECT rowid, \"R_Nr\", \"R_Brutto\", \"R_KundenNr\", \"O_Erledigt\" "
                       "FROM \"" +
                       heads + "\" ORDER BY \"R_ID\"")
                .constData());
    // Every payment whose OZ_RgNo equals the bound invoice number under the DE collation.
    sqlite3_stmt* paid =
        benchclient::prepare(db, QByteArray("SELECT \"OZ_Betrag\" FROM \"" + payments +
                                            "\" WHERE \"OZ_RgNo\" = ?1 COLLATE DE")
                                     .constData());
    sqlite3_stmt* update = benchclient::prepare(
        db, QByteArray("UPDATE \"" + heads +
                       "\" SET \"O_ZahlSumme\"=?1, \"O_OffenSumme\"=?2, \"O_Erledigt\"=?3 "
                       "WHERE rowid=?4")
                .constData());
    // An unordered scan of every invoice, stepped only after the loop below has updated them all,
    // so inside the same transaction it reads the new O_ZahlSumme values.
    sqlite3_stmt* balances = benchclient::prepare(
        db,
        QByteArray("SELECT \"R_KundenNr\", \"O_ZahlSumme\", \"R_Brutto\" FROM \"" + heads + "\"")
            .constData());
    sqlite3_stmt* supplier = benchclient::prepare(
        db, QByteArray("UPDATE \"" + suppliers + "\" SET \"K_Rechoffen\"=?1 WHERE \"K_Nr\"=?2")
                .constData());
    // Held until COMMIT, so every invoice update and every supplier update land together.
    benchclient::exec(db, "BEGIN IMMEDIATE");
    // Maps supplier number to running balance.
    QHash<int, double> saldo;
    while (sqlite3_step(all) == SQLITE_ROW) {
        // The text is copied at once, since the pointer from sqlite3_column_text stays valid only
        // until all steps again; SQLITE_TRANSIENT has SQLite keep its own copy of the bound value
        // too.
        const QByteArray nr(reinterpret_cast<const char*>(sqlite3_column_text(all, 1)));
        sqlite3_bind_text(paid, 1, nr.constData(), int(nr.size()), SQLITE_TRANSIENT);
        double sum = 0;
        // Each payment is rounded before it is added, and the sum is rounded again when written.
        while (sqlite3_step(paid) == SQLITE_ROW)
            sum += RoundCents(sqlite3_column_double(paid, 0));
        sqlite3_reset(paid);
        // An invoice of 150.00 with payments of 100.00 and 49.99 gets an open amount of 0.01.
        const double open = RoundCents(sqlite3_column_double(all, 2) - sum);
        sqlite3_bind_double(update, 1, RoundCents(sum));
        sqlite3_bind_double(update, 2, open);
        // The done flag stays set once set and is set whenever the open amount is below 0.01,
        // overpaid invoices with a negative open amount included; the example above stays open.
        sqlite3_bind_int(update, 3, sqlite3_column_int(all, 4) != 0 || open < 0.01);
        sqlite3_bind_int64(update, 4, sqlite3_column_int64(all, 0));
        sqlite3_step(update);
        sqlite3_reset(update);
        // Registers the invoice's supplier with balance 0; another invoice of the same supplier
        // writes 0 over 0, so each supplier appears once and only suppliers with invoices appear.
        saldo.insert(sqlite3_column_int(all, 3), 0.0);
    }
    // Adds payments minus gross per invoice, the negative of its open amount, rounding after every
    // step; value() yields 0 for a key not yet present.
    while (sqlite3_step(balances) == SQLITE_ROW) {
        const int nr = sqlite3_column_int(balances, 0);
        saldo[nr] = RoundCents(saldo.value(nr) + sqlite3_column_double(balances, 1) -
                               sqlite3_column_double(balances, 2));
    }
    // The negated balance goes to K_Rechoffen: a supplier with a fully paid 200.00 invoice and the
    // 150.00 one above ends at -0.01, stored as 0.01.
    for (auto it = saldo.cbegin(); it != saldo.cend(); ++it) {
        sqlite3_bind_double(supplier, 1, -it.value());
        sqlite3_bind_int(supplier, 2, it.key());
        sqlite3_step(supplier);
        sqlite3_reset(supplier);
    }
    benchclient::exec(db, "COMMIT");
    // The statements are finalized only after COMMIT.
    for (sqlite3_stmt* s : {all, paid, update, balances, supplier})
        sqlite3_finalize(s);
    sqlite3_close(db);
}

void BM_OerRecalcVsRaw(benchmark::State& state) {
    const int invoices = int(state.range(0));
    clientOf(invoices);
    const QString pristine = pristineOf(invoices);
    const QString file = table::Database::fileIn(clientOf(invoices).data);
    TDataModule1& dm = DataModule1();
    // RecalcOerItems works on TabOErKopf, opened here and closed once the turns are over.
    dm.TabOErKopf().open();
    // The two tables rawRecalc writes, handed with the backup to restoreTables before each turn
    // and once more after the last.
    const std::vector<QByteArray> written{physical("OERkopf.DB"), physical("Liefrnt.db")};
    // compareInTurns gets the reset, the engine run and the raw run in that order; only the
    // engine's time feeds per_item_us.
    const benchclient::TurnTimes times = benchclient::compareInTurns(
        state, [&] { benchclient::restoreTables(written, pristine); },
        [&] { RecalcOerItems(dm.TabOErKopf()); }, [&] { rawRecalc(file); });
    // The tables go back to the backed-up state after the last turn, so the transfer benchmark on
    // this client starts from them.
    benchclient::restoreTables(written, pristine);
    dm.TabOErKopf().close();
    // Engine seconds over all iterations times 1e6 per invoice, averaged over the iterations: 0.2
    // s over two iterations of 1,000 invoices gives 100.
    state.counters["per_item_us"] =
        benchmark::Counter(times.engine * 1e6 / invoices, benchmark::Counter::kAvgIterations);
}

void BM_ErTransferAfterVsRaw(benchmark::State& state) {
    const int invoices = int(state.range(0));
    benchclient::Client& client = clientOf(invoices);
    // Called only for its effect, so this size's backup exists before the transfer first changes
    // the data.
    pristineOf(invoices);
    YesPresenter yes;
    MessagePresenter* previous = SetMessagePresenter(&yes);
    TDataModule1& dm = DataModule1();
    table::Table& head = dm.TabERKopf();
    head.open();
    bool failed = false;
    const benchclient::ReplayOutcome outcome = benchclient::compareWithReplay(state, client, [&] {
        // The head table is refreshed on every call, before the recorded invoice is searched by
        // R_ID.
        head.refresh();
        // failed is set by any call that misses the row or gets a result other than Transferred,
        // and nothing resets it, so one failed turn marks the whole benchmark.
        if (!head.locate({u"R_ID"_s}, {kRecorded}) ||
            TransferIncomingInvoice(dm, head) != ErTransferResult::Transferred)
            failed = true;
    });
    head.close();
    SetMessagePresenter(previous);
    if (failed)
        state.SkipWithError("the invoice was not handed over");
    state.counters["transfer_ms"] =
        benchmark::Counter(outcome.engineSeconds * 1000, benchmark::Counter::kAvgIterations);
}

} // namespace

// Two iterations per size for the recalculation, five for the transfer below, both reported in
// milliseconds.
BENCHMARK(BM_OerRecalcVsRaw)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ErTransferAfterVsRaw)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return benchclient::runMain(argc, argv, "VsRaw/1000/");
}
