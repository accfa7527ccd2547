// The recurring-invoice run for one month over a client with 200 and with
// 2,000 objects (one template an object with a fixed line, a line multiplied
// by the tour visits and a text line; every fifth object with an open
// delivery note of two lines), against the very row changes it made
// (invoices, lines, bookings, delivery-note marks, template dates), recorded
// through the engine's hooks and replayed with prepared SQLite statements,
// one transaction per transaction of the run, on the same database file with
// the program's own settings (rollback journal, synchronous writes) on a
// memory file system where there is one, so that what is compared is the
// work of both sides, not the disk's. Every
// iteration runs both sizes, the run and the replay of each in turns, after
// putting the tables the run writes back as they were. The counters give per
// size the wall and processor ratio of the run over the replay and the run's
// time per invoice, and the growth of the time per invoice from 200 to 2,000
// objects (1.0 when the run is linear).
#include "benchclient.h"
#include "commercial/billing/recurringbilling.h"
#include "commercial/commercialrules.h"
#include "core/data/recordrules.h"
#include "platform/table/table.h"

#include <QDate>
#include <benchmark/benchmark.h>
#include <stdexcept>

namespace {

const QDate kToday(2026, 3, 2);
const QDate kFrom(2026, 3, 1);
const QDate kTo(2026, 3, 31);

void fillMasters(int objects) {
    auto db = table::aliases::database(QStringLiteral("LumoDB"));
    table::Transaction tx(*db);
    benchclient::RowWriter rows(db);
    const QString rich = QStringLiteral("{\\rtf1\\ansi\\deff0 {\\fonttbl {\\f0 Arial;}}\\f0\\fs20 "
                                        "Reinigung des Treppenhauses, der Fenster im Erdgeschoss "
                                        "und der Kellerräume laut Leistungsverzeichnis.\\par }");
    for (int nr = 1; nr <= objects / 10; ++nr)
        rows.append("Touren.db", {{"TO_ID", nr},
                                  {"TO_Nr", nr},
                                  {"TO_Beschreibung", QStringLiteral("Tour %1").arg(nr)},
                                  {"TO_Wochentag", (nr - 1) % 5 + 1},
                                  {"TO_ServPatt", QStringLiteral("*")},
                                  {"TO_Kind", 0}});
    int line = 0;
    for (int nr = 1; nr <= objects; ++nr) {
        const QString match = QStringLiteral("Objekt %1").arg(nr);
        rows.append("Kunden.DB", {{"K_ID", nr}, {"K_Nr", nr}, {"K_Match", match}});
        rows.append(
            "Objekte.DB",
            {{"O_ID", nr}, {"O_Nr", nr}, {"O_Match", match}, {"O_Kunde", nr}, {"O_Aktiv", true}});
        rows.append("TourObj.db",
                    {{"T_TourID", nr}, {"TO_TourNr", (nr - 1) / 10 + 1}, {"TO_Objekt", nr}});
        rows.append("Rgvkopf.db", {{"R_ID", nr},
                                   {"R_Nr", QStringLiteral("RV%1_01").arg(nr)},
                                   {"R_ObjektNr", nr},
                                   {"R_Intervall", 1},
                                   {"R_OMatch", match},
                                   {"R_OName1", QStringLiteral("Wohnanlage %1").arg(nr)},
                                   {"R_OStrasse", QStringLiteral("Lindenstraße %1").arg(nr)},
                                   {"R_OPlz", QStringLiteral("10115")},
                                   {"R_OOrt", QStringLiteral("Berlin")},
                                   {"R_KundenNr", nr},
                                   {"R_KMatch", match},
                                   {"R_Kname1", QStringLiteral("Hausverwaltung %1").arg(nr)},
                                   {"R_ZahlBedID", 1},
                                   {"R_ZahlBed", QStringLiteral("14 Tage netto")},
                                   {"R_ZahlBedNettoTage", 14},
                                   {"R_AutoLS", nr % 5 == 0},
                                   {"R_VorspannText", rich}});
        rows.append("RgvSatz.DB", {{"S_ID", ++line},
                                   {"S_Ref", nr},
                                   {"S_PosNr", 1000000},
                                   {"S_Posart", 0},
                                   {"S_PosTyp", 4},
                                   {"S_Menge", 1.0},
                                   {"S_EPreis", 250.0 + nr % 100},
                                   {"S_MwstKz", 1},
                                   {"S_ErloesKonto", 8400},
                                   {"S_Kurztext", QStringLiteral("Hausmeisterdienst pauschal")},
                                   {"S_Text", rich}});
        rows.append("RgvSatz.DB",
                    {{"S_ID", ++line},
                     {"S_Ref", nr},
                     {"S_PosNr", 2000000},
                     {"S_Posart", 0},
                     {"S_PosTyp", 1},
                     {"S_Rechmode", 1},
                     {"S_Menge", 1.5},
                     {"S_EPreis", 18.5},
                     {"S_MwstKz", 1},
                     {"S_ErloesKonto", 8401},
                     {"S_MengBez", QStringLiteral("Std.")},
                     {"S_Kurztext", QStringLiteral("Treppenhausreinigung je Anfahrt")}});
        rows.append("RgvSatz.DB", {{"S_ID", ++line},
                                   {"S_Ref", nr},
                                   {"S_PosNr", 3000000},
                                   {"S_Posart", 3},
                                   {"S_Text", rich}});
        if (nr % 5 == 0) {
            rows.append("LSkopf.DB", {{"R_ID", nr},
                                      {"R_Nr", QStringLiteral("LS%1").arg(nr)},
                                      {"R_ObjektNr", nr},
                                      {"R_AutoLS", true},
                                      {"R_LiefDatum", kToday}});
            for (int i = 1; i <= 2; ++i)
                rows.append("LSsatz.DB", {{"S_ID", 2 * nr + i},
                                          {"S_Ref", nr},
                                          {"S_PosNr", i * 1000000},
                                          {"S_PosTyp", 4},
                                          {"S_Menge", 4.0 * i},
                                          {"S_MengeGeliefert", 0.0},
                                          {"S_EPreis", 12.9},
                                          {"S_MwstKz", 1},
                                          {"S_Kurztext", QStringLiteral("Streusalz 25 kg")}});
        }
    }
    tx.commit();
}

// One size: the run over its own client of `objects` objects.
benchclient::SizedRun runSize(int objects) {
    const auto activate = [objects](bool& switched) -> benchclient::Client& {
        return benchclient::commercialClientOf(objects, fillMasters, true, &switched);
    };
    const auto run = [objects] {
        const int invoices =
            ProcessRecurringBilling(DataModule1(), RecurringCreateInvoices, kFrom, kTo, kToday, {});
        // A run that made less is not the run measured.
        if (invoices != objects)
            throw std::runtime_error("the run did not make one invoice per object");
    };
    return benchclient::replayedSize(objects, activate, run);
}

void BM_RecurringVsRaw(benchmark::State& state) {
    benchclient::compareSizes(state, runSize, 200, 2000);
}

} // namespace

BENCHMARK(BM_RecurringVsRaw)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return benchclient::runMain(argc, argv, "BM_RecurringVsRaw");
}
