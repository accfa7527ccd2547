// The offer list's delete of marked offers ("&Löschen", each offer with its
// five lines in a transaction of its own) over 1,000 and 5,000 offers, and
// the editor's copy of an offer of 1,000 and of 4,000 lines into an order
// ("Vorlage", one transaction). Each is compared with the very row changes
// it made, recorded through the engine's hooks and replayed with prepared
// SQLite statements, one transaction per transaction of the run, on the same
// database file; every iteration puts the tables back and times both in
// turns. For the delete "ratio" is the run's time over the replay's and
// "per_row_us" the run's time per offer. The copy runs both sizes in every
// iteration and reports per size the wall and processor ratios over the
// replay and the time per copied line, and the growth of the time per line
// from 1,000 to 4,000 lines (1.0 when it is linear); "reference_ratio" is a
// bare SQLite copy's time (each line read and inserted, nothing else) over
// the replay's, the least a copy reading its lines can cost. By default the delete
// of 1,000 offers and the copy run; --benchmark_filter=VsRaw runs every size.
#include "benchclient.h"
#include "commercial/commercialrules.h"
#include "commercial/documents/documentlists.h"
#include "commercial/documents/offerediting.h"
#include "core/data/dbhelpers.h"
#include "core/data/recordrules.h"
#include "core/messages/messages.h"
#include "platform/table/backend.h"

#include <QDate>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>
#include <stdexcept>

namespace {

const QDate kDate(2026, 3, 10);
constexpr int kCopyOffset = 1000000; // keys of the copy benchmark's clients

class Yes : public MessagePresenter {
public:
    bool show(Kind kind, const QString& text, int, int) override {
        // An error means the run did not do what is measured: say so.
        if (kind == Kind::Error)
            fprintf(stderr, "%s\n", qPrintable(text));
        return true;
    }
};

void addOffer(benchclient::RowWriter& rows, int id, int lines, int& lineId) {
    const QString match = QStringLiteral("Objekt %1").arg(id);
    rows.append("Angkopf.DB", {{"R_ID", id},
                               {"R_Nr", QStringLiteral("AN-%1").arg(id, 5, 10, QLatin1Char('0'))},
                               {"R_ObjektNr", id},
                               {"R_OMatch", match},
                               {"R_KundenNr", id},
                               {"R_KMatch", match},
                               {"R_DatumErstell", kDate},
                               {"R_DatumDruck", kDate},
                               {"R_Netto", 100.0 * lines},
                               {"R_Brutto", 119.0 * lines},
                               {"R_CalcRaten", 1},
                               {"R_CalcAufschlag", 0.0},
                               {"R_Selected", true}});
    for (int l = 1; l <= lines; ++l)
        rows.append("AngSatz.DB",
                    {{"S_ID", ++lineId},
                     {"S_Ref", id},
                     {"S_PosNr", (1 + l / 100) * 1000000 + (l % 100) * 10000},
                     {"S_PosArt", l % 7 == 0 ? 3 : 0},
                     {"S_PosTyp", l % 2},
                     {"S_MatID", l % 50 + 1},
                     {"S_Menge", 2.0},
                     {"S_EPreis", 50.0},
                     {"S_Netto", 100.0},
                     {"S_MwstKz", 1},
                     {"S_Intervall", 7},
                     {"S_Einsaetze", 1},
                     {"S_BasisVkpreis", 50.0},
                     {"S_Kurztext", QStringLiteral("Unterhaltsreinigung Treppenhaus")},
                     {"S_Text", QStringLiteral("Treppenhaus wöchentlich reinigen")}});
}

void fillClient(int key) {
    auto db = table::aliases::database(QStringLiteral("LumoDB"));
    table::Transaction tx(*db);
    benchclient::RowWriter rows(db);
    int lineId = 0;
    if (key < kCopyOffset) {
        for (int id = 1; id <= key; ++id)
            addOffer(rows, id, 5, lineId);
    } else {
        addOffer(rows, 1, key - kCopyOffset, lineId);
        rows.append("Auftkopf.DB", {{"R_ID", 1},
                                    {"R_Nr", QStringLiteral("AU-00001")},
                                    {"R_ObjektNr", 1},
                                    {"R_DatumErstell", kDate},
                                    {"R_DatumDruck", kDate},
                                    {"R_CalcRaten", 12}});
    }
    tx.commit();
}

benchclient::Client& clientFor(int key, bool* switched = nullptr) {
    return benchclient::commercialClientOf(key, fillClient, true, switched);
}

void compare(benchmark::State& state, int key, int units, const QStringList& open,
             const std::function<void()>& run) {
    benchclient::Client& client = clientFor(key);
    Yes yes;
    MessagePresenter* previous = SetMessagePresenter(&yes);
    for (const QString& name : open)
        DataModule1().table(name).open();
    DataModule1().table(open.back()).setIndexName(QStringLiteral("S_IRef"));
    const benchclient::ReplayOutcome outcome = benchclient::compareWithReplay(state, client, run);
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        DataModule1().table(*it).close();
    SetMessagePresenter(previous);
    state.counters["per_row_us"] =
        benchmark::Counter(outcome.engineSeconds * 1e6 / units, benchmark::Counter::kAvgIterations);
}

void BM_DeleteMarkedOffersVsRaw(benchmark::State& state) {
    const int offers = int(state.range(0));
    compare(state, offers, offers, {QStringLiteral("TabAngKopf"), QStringLiteral("TabAngSatz")},
            [] {
                // As the offer list's "&Löschen" runs it.
                const OfferDeletionRun held;
                DeleteMarkedDocuments(DataModule1().TabAngKopf());
            });
}

// The same copy in bare SQLite, without any of the program's work: the
// source lines read in position order through one statement and each
// inserted with the columns the order lines share with them, keys counted
// on; the connection opened as the replay opens its own. What reading the
// lines costs on top of writing them: no copy that reads its source line by
// line can cost less.
void bareCopy(const QString& file) {
    sqlite3* db = benchclient::openRaw(file);
    const QByteArray source = benchclient::physical("AngSatz.DB");
    const QByteArray target = benchclient::physical("AuftSatz.DB");
    benchclient::exec(db, "BEGIN IMMEDIATE");
    const std::vector<QByteArray> targetColumns = benchclient::columnsOf(db, target);
    const std::vector<QByteArray> sourceColumns = benchclient::columnsOf(db, source);
    QByteArray selected, names, marks;
    for (const QByteArray& column : targetColumns) {
        const bool shared =
            std::find(sourceColumns.begin(), sourceColumns.end(), column) != sourceColumns.end();
        selected += (selected.isEmpty() ? "" : ",") + (shared ? column : QByteArray("NULL"));
        names += (names.isEmpty() ? "" : ",") + column;
        marks += marks.isEmpty() ? "?" : ",?";
    }
    sqlite3_stmt* next =
        benchclient::prepare(db, QByteArray("SELECT IFNULL(MAX(S_ID), 0) + 1 FROM " + target));
    sqlite3_step(next);
    qint64 key = sqlite3_column_int64(next, 0);
    sqlite3_finalize(next);
    sqlite3_stmt* read =
        benchclient::prepare(db, QByteArray("SELECT " + selected + " FROM " + source +
                                            " WHERE S_Ref = 1 ORDER BY S_PosNr, rowid"));
    sqlite3_stmt* insert = benchclient::prepare(
        db, QByteArray("INSERT INTO " + target + "(" + names + ") VALUES(" + marks + ")"));
    const int columns = int(targetColumns.size());
    while (sqlite3_step(read) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            if (targetColumns[size_t(c)] == "S_ID")
                sqlite3_bind_int64(insert, c + 1, key++);
            else if (targetColumns[size_t(c)] == "S_Ref")
                sqlite3_bind_int64(insert, c + 1, 1);
            else
                sqlite3_bind_value(insert, c + 1, sqlite3_column_value(read, c));
        }
        if (sqlite3_step(insert) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(db));
        sqlite3_reset(insert);
    }
    sqlite3_finalize(read);
    sqlite3_finalize(insert);
    benchclient::exec(db, "COMMIT");
    sqlite3_close(db);
}

// The copy of an offer of `lines` lines into the order of its client, as
// the order editor's "Vorlage" runs it with the order's tables open.
benchclient::SizedRun copySize(int lines) {
    const auto activate = [lines](bool& switched) -> benchclient::Client& {
        benchclient::Client& client = clientFor(kCopyOffset + lines, &switched);
        TDataModule1& dm = DataModule1();
        for (table::Table* t : {&dm.TabAuftKopf(), &dm.TabAuftSatz()})
            if (!t->isOpen())
                t->open();
        dm.TabAuftSatz().setIndexName(QStringLiteral("S_IRef"));
        return client;
    };
    benchclient::SizedRun sized = benchclient::replayedSize(lines, activate, [] {
        TDataModule1& dm = DataModule1();
        table::Table& head = dm.TabAuftKopf();
        head.first();
        const TNumberedHeadKind order{TDocKind::Auftrag, false, 12, TLineCopyTarget::Auftrag};
        CopyIntoNumberedDocument(order, TDocSource::Angebot, QStringLiteral("AN-00001"), head,
                                 dm.TabAuftSatz());
    });
    const QString file = table::Database::fileIn(clientFor(kCopyOffset + lines).data);
    sized.reference = [file] { bareCopy(file); };
    return sized;
}

void BM_CopyOfferIntoOrderVsRaw(benchmark::State& state) {
    Yes yes;
    MessagePresenter* previous = SetMessagePresenter(&yes);
    const benchclient::SizedRun small = copySize(1000);
    const benchclient::SizedRun large = copySize(4000);
    benchclient::compareAtTwoSizes(state, small, large);
    small.reset();
    large.reset();
    SetMessagePresenter(previous);
}

} // namespace

BENCHMARK(BM_DeleteMarkedOffersVsRaw)
    ->Arg(1000)
    ->Arg(5000)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyOfferIntoOrderVsRaw)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return benchclient::runMain(argc, argv, "VsRaw/1000/|CopyOfferIntoOrder");
}
