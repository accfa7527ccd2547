// The invoice run's booking ("Druc&ken" without the print) and the hand-over
// to the open items ("&OP-Überg."), each over 200 and 2,000 invoices of as
// many objects and customers: an article line, a service line and a text
// line per invoice, every fifth invoice billing a delivery note and carrying
// an external service. Each is compared with the very row changes it made,
// recorded through the engine's hooks and replayed with prepared SQLite
// statements, one transaction per transaction of the run, on the same
// database file (on a memory file system where there is one). Every iteration runs both sizes, the
// run and the replay of each in turns, after putting the tables the run writes back as they were.
// The counters give per size the wall and processor ratio of the run over
// the replay and the run's time per invoice, and the growth of the time per
// invoice from 200 to 2,000 invoices (1.0 when the run is linear).
#include "benchclient.h"
#include "commercial/commercialrules.h"
#include "commercial/documents/documentrules.h"
#include "commercial/invoicing/invoicebooking.h"
#include "commercial/invoicing/invoicerunhooks.h"
#include "commercial/invoicing/optransfer.h"
#include "core/data/dbhelpers.h"
#include "core/data/recordrules.h"
#include "core/messages/messages.h"
#include "datasafety/autobackup.h"
#include "platform/table/backend.h"
#include "platform/table/values.h"

#include <QCoreApplication>
#include <QDate>
#include <benchmark/benchmark.h>
#include <string_view>

namespace {

const QDate kDate(2026, 3, 10);

// Every question is answered "Ja"; nothing is shown.
class Yes : public MessagePresenter {
public:
    bool show(Kind, const QString&, int, int) override { return true; }
};

enum class State { Unbooked, Booked };

void fillClient(int invoices, State state) {
    auto db = table::aliases::database(QStringLiteral("LumoDB"));
    db->execSql(QStringLiteral("UPDATE %1 SET F_FormatNrRg = 'RE-00000', F_NextNrRg = 1, "
                               "F_AutoSichernRechDruck = 1, F_AutoSichernOP = 1")
                    .arg(table::physicalName(QStringLiteral("Firmen.DB"))));
    table::Transaction tx(*db);
    benchclient::RowWriter rows(db);
    for (int a = 1; a <= 50; ++a)
        rows.append("Artikel.DB", {{"A_ID", a},
                                   {"A_ArtNo", QStringLiteral("A%1").arg(a)},
                                   {"A_ObjID", 0},
                                   {"A_Bezeich1", QStringLiteral("Reinigungsmittel %1").arg(a)},
                                   {"A_Preis1", 12.5}});
    int line = 0;
    for (int nr = 1; nr <= invoices; ++nr) {
        const QString match = QStringLiteral("Objekt %1").arg(nr);
        rows.append("Kunden.DB", {{"K_ID", nr}, {"K_Nr", nr}, {"K_Match", match}});
        rows.append(
            "Objekte.DB",
            {{"O_ID", nr}, {"O_Nr", nr}, {"O_Match", match}, {"O_Kunde", nr}, {"O_Aktiv", true}});
        const bool booked = state == State::Booked;
        const double netto = 250.0 + nr % 100;
        rows.append("Rechkopf.DB",
                    {{"R_ID", nr},
                     {"R_Nr", booked ? QStringLiteral("RE-%1").arg(nr, 5, 10, QLatin1Char('0'))
                                     : QStringLiteral("*%1").arg(nr, 6, 10, QLatin1Char('0'))},
                     {"R_ObjektNr", nr},
                     {"R_OMatch", match},
                     {"R_KundenNr", nr},
                     {"R_KMatch", match},
                     {"R_Intervall", 1},
                     {"R_DatumErstell", kDate},
                     {"R_DatumDruck", kDate},
                     {"R_FaelligDatum", kDate.addDays(14)},
                     {"R_Netto", netto},
                     {"R_Netto1", netto},
                     {"R_Mwst", netto * 0.19},
                     {"R_Mwst1", netto * 0.19},
                     {"R_Brutto", netto * 1.19},
                     {"R_Buchung", booked ? 1 : 0},
                     {"R_Drucke", booked ? 1 : 0},
                     {"R_Selected", !booked},
                     {"R_ZeitraumTxt", QStringLiteral("März 2026")}});
        const QList<std::pair<const char*, QVariant>> common{{"S_Ref", nr}, {"S_MwstKz", 1}};
        auto addLine = [&](int posNr, int posArt, int posTyp, int matId, double amount, int konto) {
            QList<std::pair<const char*, QVariant>> v = common;
            v += {{"S_ID", ++line},
                  {"S_PosNr", posNr * 1000000},
                  {"S_PosArt", posArt},
                  {"S_PosTyp", posTyp},
                  {"S_MatID", matId},
                  {"S_Menge", 1.0},
                  {"S_EPreis", amount},
                  {"S_Netto", amount},
                  {"S_ErloesKonto", konto},
                  {"S_Kurztext", QStringLiteral("Hausmeisterdienst pauschal")}};
            rows.append("Rechsatz.db", v);
        };
        addLine(1, 0, 0, nr % 50 + 1, 50.0, 8400);
        addLine(2, 0, 1, 0, netto - 50.0, 8401);
        addLine(3, 3, 4, 0, 0, 0);
        if (nr % 5 == 0) {
            rows.append("LSkopf.DB", {{"R_ID", nr},
                                      {"R_Nr", QStringLiteral("LS%1").arg(nr)},
                                      {"R_ObjektNr", nr},
                                      {"R_Buchung", nr},
                                      {"R_LiefDatum", kDate}});
            rows.append("Fremdlst.db", {{"S_ID", nr}, {"S_Gebucht", nr}});
        }
    }
    tx.commit();
}

// One size of a run: its own client of `invoices` invoices in the given
// state, with the invoice tables open as the invoice form holds them.
benchclient::SizedRun runSize(int invoices, State start, const std::function<void()>& run) {
    // Booking and hand-over use clients of their own: the key tells them apart.
    const int key = start == State::Booked ? -invoices : invoices;
    const auto activate = [key, start](bool& switched) -> benchclient::Client& {
        benchclient::Client& client = benchclient::commercialClientOf(
            key, [start](int k) { fillClient(k < 0 ? -k : k, start); }, true, &switched);
        if (!DataModule1().TabRechKopf().isOpen())
            OpenRechnungTables(DataModule1(), false);
        return client;
    };
    return benchclient::replayedSize(invoices, activate, run);
}

void compare(benchmark::State& state, State start, const std::function<void()>& run) {
    Yes yes;
    MessagePresenter* previous = SetMessagePresenter(&yes);
    const AutoBackupService savedBackup = AutoBackupServiceRegistry();
    AutoBackupServiceRegistry() = {[] { return true; }, [](const QString&) {}};
    const benchclient::SizedRun small = runSize(200, start, run);
    const benchclient::SizedRun large = runSize(2000, start, run);
    benchclient::compareAtTwoSizes(state, small, large);
    small.reset();
    large.reset();
    CloseRechnungTables(DataModule1());
    AutoBackupServiceRegistry() = savedBackup;
    SetMessagePresenter(previous);
}

void BM_BookingVsRaw(benchmark::State& state) {
    compare(state, State::Unbooked, [] { BookMarkedInvoices(DataModule1(), {}); });
}

void BM_HandOverVsRaw(benchmark::State& state) {
    compare(state, State::Booked,
            [] { TransferBookedInvoicesUpTo(DataModule1(), QDate(2026, 3, 31)); });
}

} // namespace

BENCHMARK(BM_BookingVsRaw)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandOverVsRaw)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return benchclient::runMain(argc, argv, "VsRaw");
}
