// The start-up from the program directory to a ready data module on client
// 1 (start markers, session mark, directories, template, version and file
// checks, data module with the program's once-only steps, client
// activation), with 1,000 and 10,000 customers and what such a client holds
// with them (two open items with a payment and a journal row each, a
// credit note per ten, staff, cost entries of time records) beside 20,000
// invoice lines. Every start reads the databases' headers and schemas and
// the record of the steps done only, so both sizes should start alike; the
// start after an unclean end, which checks every page, is measured beside
// them, and so is a start that runs every step again (as every start did
// before the steps were recorded, and as the first start after a restore of
// older data does). Run with
//   --benchmark_enable_random_interleaving=true --benchmark_repetitions=5
#include "core/data/recordrules.h"
#include "core/data/startupsteps.h"
#include "core/files/databasefile.h"
#include "core/files/programdirs.h"
#include "core/rights/rights.h"
#include "operations/clientupgradesteps.h"
#include "platform/table/database.h"
#include "platform/table/table.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <stdexcept>

namespace {

constexpr int kInvoiceLines = 20000;
constexpr int kLinesPerInvoice = 10;

// Questions are answered "Ja", as the first start of a new installation needs.
class Silent : public MessagePresenter {
public:
    bool show(Kind kind, const QString&, int, int) override {
        if (kind == Kind::Error)
            ++errors;
        return kind == Kind::Question || kind == Kind::Warning;
    }
    int errors = 0;
};

// A row of values into a table opened for appending.
void append(table::Table& t, std::initializer_list<std::pair<const char*, QVariant>> values) {
    t.append();
    for (const auto& [field, value] : values)
        t[QString::fromLatin1(field)] = value;
    t.post();
}

void fill(const QString& dataDir, int customers) {
    auto db = table::Database::open(dataDir);
    table::Transaction tx(*db);
    table::Table kunden(db, QStringLiteral("Kunden.DB"));
    kunden.open();
    const QDateTime stamp(QDate(2025, 11, 3), QTime(14, 20, 5));
    for (int nr = 1; nr <= customers; ++nr) {
        kunden.append();
        kunden[QStringLiteral("K_ID")] = nr;
        kunden[QStringLiteral("K_Nr")] = 10000 + nr;
        kunden[QStringLiteral("K_Match")] = QStringLiteral("KUNDE %1").arg(nr);
        kunden[QStringLiteral("K_Name1")] = QStringLiteral("Hausverwaltung Müller %1").arg(nr);
        kunden[QStringLiteral("K_Strasse")] = QStringLiteral("Lindenstraße %1").arg(nr % 200);
        kunden[QStringLiteral("K_Plz")] = QStringLiteral("%1").arg(10000 + nr % 80000);
        kunden[QStringLiteral("K_Ort")] = QStringLiteral("Köln");
        kunden[QStringLiteral("K_LastAccess")] = stamp.addSecs(nr);
        kunden[QStringLiteral("K_Rechoffen")] = 119.0;
        kunden.post();
    }
    table::Table kopf(db, QStringLiteral("Rechkopf.DB"));
    table::Table satz(db, QStringLiteral("RechSatz.DB"));
    kopf.open();
    satz.open();
    for (int invoice = 1; invoice <= kInvoiceLines / kLinesPerInvoice; ++invoice) {
        kopf.append();
        kopf[QStringLiteral("R_ID")] = invoice;
        kopf[QStringLiteral("R_Nr")] = QStringLiteral("R%1").arg(invoice, 6, 10, QChar(u'0'));
        kopf[QStringLiteral("R_KundenNr")] = 10000 + invoice % customers + 1;
        kopf[QStringLiteral("R_DatumErstell")] = QDate(2025, 1, 1).addDays(invoice % 365);
        kopf.post();
        for (int pos = 1; pos <= kLinesPerInvoice; ++pos) {
            satz.append();
            satz[QStringLiteral("S_ID")] = (invoice - 1) * kLinesPerInvoice + pos;
            satz[QStringLiteral("S_Ref")] = invoice;
            satz[QStringLiteral("S_PosNr")] = pos;
            satz[QStringLiteral("S_Menge")] = 2.5;
            satz[QStringLiteral("S_EPreis")] = 31.4;
            satz[QStringLiteral("S_Netto")] = 78.5;
            satz[QStringLiteral("S_Kurztext")] = QStringLiteral("Treppenhausreinigung");
            satz.post();
        }
    }
    // Per customer two open items, one paid, one paid in part; a payment and
    // a journal row each.
    table::Table items(db, QStringLiteral("OpKopf.DB"));
    table::Table payments(db, QStringLiteral("OPZahl.db"));
    table::Table journal(db, QStringLiteral("raliste.db"));
    table::Table credits(db, QStringLiteral("Gskopf.DB"));
    items.open();
    payments.open();
    journal.open();
    credits.open();
    for (int id = 1; id <= 2 * customers; ++id) {
        const int kunde = 10000 + (id + 1) / 2;
        const QString nr = QStringLiteral("RE%1").arg(id, 7, 10, QChar(u'0'));
        const QDate date = QDate(2025, 1, 1).addDays(id % 365);
        const double paid = id % 2 ? 119.0 : 19.0;
        append(items, {{"R_ID", id},
                       {"R_Nr", nr},
                       {"R_KundenNr", kunde},
                       {"R_ObjektNr", kunde},
                       {"R_KMatch", QStringLiteral("KUNDE %1").arg(kunde)},
                       {"R_OMatch", QStringLiteral("OBJEKT %1").arg(kunde)},
                       {"R_DatumDruck", date},
                       {"R_Netto", 100.0},
                       {"R_Mwst", 19.0},
                       {"R_Brutto", 119.0},
                       {"O_ZahlSumme", paid},
                       {"O_OffenSumme", 119.0 - paid},
                       {"O_Erledigt", id % 2 == 1},
                       {"O_Mahnungen", 0}});
        append(payments, {{"OZ_ID", id},
                          {"OZ_RgNo", nr},
                          {"OZ_Datum", date.addDays(14)},
                          {"OZ_Betrag", paid},
                          {"OZ_Comment", QStringLiteral("Überweisung")}});
        append(journal, {{"R_ID", id},
                         {"R_Nr", nr},
                         {"R_Satzart", 0},
                         {"R_KundenNr", kunde},
                         {"R_FKontoNr", 14000},
                         {"R_DatumDruck", date},
                         {"R_Netto", 100.0},
                         {"R_Mwst", 19.0},
                         {"R_Brutto", 119.0}});
        if (id % 20 == 0)
            append(credits, {{"R_ID", id / 20},
                             {"R_Nr", QStringLiteral("GS%1").arg(id / 20, 6, 10, QChar(u'0'))},
                             {"R_KundenNr", kunde},
                             {"R_Brutto", 23.8},
                             {"R_Buchung", 1}});
    }
    // Staff and the cost entries of their time records.
    table::Table staff(db, QStringLiteral("Personal.DB"));
    table::Table costs(db, QStringLiteral("Kosten.DB"));
    table::Table times(db, QStringLiteral("Zeiterf.DB"));
    staff.open();
    costs.open();
    times.open();
    for (int nr = 1; nr <= customers / 20; ++nr)
        append(staff, {{"P_ID", nr},
                       {"P_Nr", nr},
                       {"P_Match", QStringLiteral("MITARBEITER %1").arg(nr)},
                       {"P_OptLohnexport", true}});
    for (int id = 1; id <= customers; ++id) {
        const QDate date = QDate(2025, 1, 1).addDays(id % 365);
        append(costs, {{"K_ID", id},
                       {"K_Menge", 2.0},
                       {"K_Betrag", 48.0},
                       {"K_ObjID", 10000 + id},
                       {"K_Datum", date},
                       {"K_KostArt", 1}});
        append(times, {{"Z_ID", id},
                       {"Z_Datum", date},
                       {"Z_PersNr", 1 + id % (customers / 20)},
                       {"Z_ObjNr", 10000 + id},
                       {"Z_Stunden", 2.0},
                       {"Z_Kostart", 1},
                       {"Z_KostID", id}});
    }
    tx.commit();
}

// One installation per size: built by a first start, then filled.
struct Installation {
    QTemporaryDir root;
    QString prog() const { return root.filePath(QStringLiteral("prog/")); }
    QString win() const { return root.filePath(QStringLiteral("win")); }
};

Installation& installationOf(int customers) {
    static std::map<int, std::unique_ptr<Installation>> all;
    auto& inst = all[customers];
    if (!inst) {
        inst = std::make_unique<Installation>();
        qputenv("DOMVERA_WINDIR", QFile::encodeName(inst->win()));
        SetProgramDir(inst->prog());
        QDir().mkpath(ProgramDir);
        if (startuptest::RunStartup() != 0)
            throw std::runtime_error("the first start failed");
        fill(GetMandantDataDir(1), customers);
    }
    qputenv("DOMVERA_WINDIR", QFile::encodeName(inst->win()));
    SetProgramDir(inst->prog());
    return *inst;
}

enum class Start { Clean, AfterCrash, EveryStepAgain };

void startUp(benchmark::State& state, Start start) {
    Silent silent;
    MessagePresenter* previous = SetMessagePresenter(&silent);
    CurrentUser = TUserRec();
    CurrentUser.rights.set(55, rbView | rbCreate);
    Installation& inst = installationOf(int(state.range(0)));
    const QString marker = inst.win() + u'/' + QLatin1String(SessionMarkerName);
    for (auto _ : state) {
        if (start == Start::AfterCrash) {
            state.PauseTiming();
            QFile(marker).open(QIODevice::WriteOnly);
            state.ResumeTiming();
        } else if (start == Start::EveryStepAgain) {
            state.PauseTiming();
            table::Database::open(GetMandantDataDir(1))
                ->execSql(QStringLiteral("DROP TABLE IF EXISTS \"_domvera_steps\""));
            state.ResumeTiming();
        }
        if (startuptest::RunStartup() != 0 || silent.errors != 0)
            state.SkipWithError("the start failed");
    }
    SetMessagePresenter(previous);
}

void StartUpToReadyDataModule(benchmark::State& state) {
    startUp(state, Start::Clean);
}
void StartUpAfterAnUncleanEnd(benchmark::State& state) {
    startUp(state, Start::AfterCrash);
}
void StartUpRunningEveryStepAgain(benchmark::State& state) {
    startUp(state, Start::EveryStepAgain);
}

BENCHMARK(StartUpToReadyDataModule)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(StartUpAfterAnUncleanEnd)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(StartUpRunningEveryStepAgain)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    InstallClientUpgradeSteps();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
