#include "core/data/clientdbfixture.h"
#include "core/data/clientsteps.h"
#include "core/data/clientswitchfixture.h"
#include "operations/clientupgradesteps.h"
#include "platform/table/database.h"
#include "platform/table/table.h"

#include <QVariant>

namespace {

using namespace Qt::StringLiterals;
using Kind = MessagePresenter::Kind;

class ClientUpgradeSteps : public datatest::ClientSwitchFixture {
protected:
    void SetUp() override {
        ClientSwitchFixture::SetUp();
        InstallClientUpgradeSteps();
    }
    void TearDown() override {
        SetClientSteps({});
        ClientSwitchFixture::TearDown();
    }
    QStringList stepNames() const {
        QStringList names;
        for (const ClientStep& step : ClientSteps())
            names << step.name;
        return names;
    }
    QStringList stepLines() const { return logMessages().filter(u"Mandantendaten: Schritt"_s); }
    static void add(const std::shared_ptr<table::Database>& db, const QString& tableName,
                    const QList<std::pair<QString, QVariant>>& values) {
        table::Table t(db, tableName);
        t.open();
        t.append();
        for (const auto& [field, value] : values)
            t.field(field).setValue(value);
        t.post();
    }
    QVariant value(const QString& tableName, const QString& keyField, const QVariant& key,
                   const QString& field) {
        table::Table t(table::aliases::database(u"LumoDB"_s), tableName);
        t.open();
        return t.locate({keyField}, {key}) ? t.field(field).value() : QVariant(u"<fehlt>"_s);
    }
};

// A new client runs every step of the program at its first opening and
// records it; opening it again runs none, so the start-up does no repair
// work however much data the client holds.
TEST_F(ClientUpgradeSteps, EveryStepRunsAtTheFirstOpeningOnly) {
    ASSERT_EQ(stepNames().size(), 14);
    startUp();
    EXPECT_EQ(ClientStepsDone(*table::aliases::database(u"LumoDB"_s)), stepNames());
    EXPECT_EQ(stepLines().size(), stepNames().size()) << stepLines().join(u'|').toStdString();
    ASSERT_TRUE(OpenMandant());
    EXPECT_EQ(stepLines().size(), stepNames().size());
    EXPECT_TRUE(presenter.texts(Kind::Error).isEmpty());
}

// The data of an earlier version (here: a database without the record, as a
// restore of an older backup brings it) is put right once when the client
// opens: the open amounts of customers and suppliers by the rule of the
// settled items (an overpayment stays the partner's credit, a waived rest
// counts nowhere), the wage switch, the cost types' rubrics.
TEST_F(ClientUpgradeSteps, DataOfAnEarlierVersionIsPutRightOnceAtTheOpening) {
    startUp();
    dm->CloseDatabases();
    {
        auto db = table::Database::open(DataDir);
        db->execSql(u"DROP TABLE \"_domvera_steps\""_s);
        // Each partner with one item as an earlier version left it, and the
        // open amount it stored.
        const struct {
            const char16_t* partners;
            const char16_t* items;
            int nr;
            double stored;
            double brutto;
            double paid;
            bool settled;
        } rows[] = {
            {u"Kunden.DB", u"OpKopf.DB", 1001, 27.13, 119.0, 120.0, true},     // overpaid
            {u"Kunden.DB", u"OpKopf.DB", 1002, 27.13, 1356.60, 1329.47, true}, // rest waived
            {u"Liefrnt.DB", u"OERkopf.DB", 70, 0.0, 238.0, 138.0, false},      // paid in part
            {u"Liefrnt.DB", u"OERkopf.DB", 71, 0.0, 50.0, 55.0, true},         // overpaid
        };
        for (const auto& r : rows) {
            add(db, QString::fromUtf16(r.partners),
                {{u"K_ID"_s, r.nr}, {u"K_Nr"_s, r.nr}, {u"K_Rechoffen"_s, r.stored}});
            add(db, QString::fromUtf16(r.items),
                {{u"R_ID"_s, r.nr},
                 {u"R_Nr"_s, u"R-%1"_s.arg(r.nr)},
                 {u"R_KundenNr"_s, r.nr},
                 {u"R_Brutto"_s, r.brutto},
                 {u"O_ZahlSumme"_s, r.paid},
                 {u"O_Erledigt"_s, r.settled}});
        }
        add(db, u"Personal.DB"_s, {{u"P_ID"_s, 1}, {u"P_Nr"_s, 17}});
        db->execSql(u"UPDATE \"Kostart\" SET \"A_RubrikNr\" = 6 WHERE \"A_Nr\" = 40"_s);
    }
    ASSERT_TRUE(OpenMandant());
    EXPECT_DOUBLE_EQ(value(u"Kunden.DB"_s, u"K_Nr"_s, 1001, u"K_Rechoffen"_s).toDouble(), -1.0);
    EXPECT_DOUBLE_EQ(value(u"Kunden.DB"_s, u"K_Nr"_s, 1002, u"K_Rechoffen"_s).toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(value(u"Liefrnt.DB"_s, u"K_Nr"_s, 70, u"K_Rechoffen"_s).toDouble(), 100.0);
    EXPECT_DOUBLE_EQ(value(u"Liefrnt.DB"_s, u"K_Nr"_s, 71, u"K_Rechoffen"_s).toDouble(), -5.0);
    EXPECT_TRUE(value(u"Personal.DB"_s, u"P_Nr"_s, 17, u"P_OptLohnexport"_s).toBool());
    EXPECT_EQ(value(u"Kostart.DB"_s, u"A_Nr"_s, 40, u"A_RubrikNr"_s).toInt(), 4);
    const QStringList log = logMessages();
    EXPECT_TRUE(log.contains(u"Kunden 1001, 1002: offene Rechnungen neu berechnet"_s))
        << log.join(u'|').toStdString();
    EXPECT_TRUE(log.contains(u"Lieferanten 70, 71: offene Rechnungen neu berechnet"_s));
    EXPECT_EQ(stepLines().size(), 2 * stepNames().size());

    // Done: a wrong amount written now is not the start-up's business.
    dm->CloseDatabases();
    table::Database::open(DataDir)->execSql(
        u"UPDATE \"Kunden\" SET \"K_Rechoffen\" = 5 WHERE \"K_Nr\" = 1002"_s);
    ASSERT_TRUE(OpenMandant());
    EXPECT_DOUBLE_EQ(value(u"Kunden.DB"_s, u"K_Nr"_s, 1002, u"K_Rechoffen"_s).toDouble(), 5.0);
    EXPECT_EQ(stepLines().size(), 2 * stepNames().size());
}

// A client whose month sums were added again for the hours gets them added
// once more for the wage costs, each record at the cost its entry books (six
// ten-minute visits at 20.00: 19.98, not 20.00), and then never again.
TEST_F(ClientUpgradeSteps, MonthSumsAddedAgainForTheHoursAreAddedOnceMoreForTheCosts) {
    const QString hoursStep = u"Monatssummen der Arbeitszeit"_s;
    const QString costsStep = u"Monatssummen der Arbeitszeit und Lohnkosten"_s;
    startUp();
    dm->CloseDatabases();
    const auto storeOldCosts = [](const std::shared_ptr<table::Database>& db) {
        db->execSql(u"UPDATE \"Zeitsum\" SET \"ZS_EkNormal\" = 20, \"ZS_EkGesamt\" = 20"_s);
    };
    {
        auto db = table::Database::open(DataDir);
        db->execSql(u"DELETE FROM \"_domvera_steps\" WHERE name = '%1'"_s.arg(costsStep));
        db->execSql(
            u"INSERT OR REPLACE INTO \"_domvera_steps\"(name, done) VALUES('%1', '2026-12-01')"_s
                .arg(hoursStep));
        add(db, u"Personal.DB"_s, {{u"P_ID"_s, 101}, {u"P_Nr"_s, 101}});
        for (int visit = 1; visit <= 6; ++visit)
            add(db, u"Zeiterf.DB"_s,
                {{u"Z_ID"_s, visit},
                 {u"Z_Datum"_s, QDate(2026, 12, 7)},
                 {u"Z_PersNr"_s, 101},
                 {u"Z_Art"_s, 1},
                 {u"Z_Stunden"_s, 1.0 / 6},
                 {u"Z_EkPreis"_s, 20.0}});
        add(db, u"Zeitsum.DB"_s,
            {{u"ZS_ID"_s, 1},
             {u"ZS_PersNo"_s, 101},
             {u"ZS_Monat"_s, 12},
             {u"ZS_Jahr"_s, 2026},
             {u"ZS_StdNormal"_s, 1.0},
             {u"ZS_StdGesamt"_s, 1.0}});
        storeOldCosts(db);
    }
    ASSERT_TRUE(OpenMandant());
    const auto costs = [&](const char16_t* field) {
        return value(u"Zeitsum.DB"_s, u"ZS_ID"_s, 1, QString::fromUtf16(field)).toDouble();
    };
    EXPECT_DOUBLE_EQ(costs(u"ZS_EkNormal"), 19.98);
    EXPECT_DOUBLE_EQ(costs(u"ZS_EkGesamt"), 19.98);
    EXPECT_DOUBLE_EQ(costs(u"ZS_StdGesamt"), 1.0);
    const QStringList log = logMessages();
    EXPECT_TRUE(log.contains(u"Monatssummen der Arbeitszeit: 1 Monat neu addiert"_s))
        << log.join(u'|').toStdString();
    EXPECT_EQ(stepLines().filter(costsStep).size(), 2); // the start's and this one
    EXPECT_EQ(stepLines().size(), stepNames().size() + 1);

    dm->CloseDatabases();
    storeOldCosts(table::Database::open(DataDir));
    ASSERT_TRUE(OpenMandant());
    EXPECT_DOUBLE_EQ(costs(u"ZS_EkGesamt"), 20.0);
    EXPECT_EQ(stepLines().size(), stepNames().size() + 1);
}

// Daily lists an earlier version left without an object when their last
// one was deleted go once when the client opens, named in the log; a list
// with an object stays.
TEST_F(ClientUpgradeSteps, DailyListsLeftWithoutAnObjectGoOnceAtTheOpening) {
    startUp();
    dm->CloseDatabases();
    {
        auto db = table::Database::open(DataDir);
        db->execSql(u"DROP TABLE \"_domvera_steps\""_s);
        for (const int id : {1, 2, 3})
            add(db, u"TglTour.DB"_s, {{u"A_TourID"_s, id}, {u"A_TourNr"_s, 1}});
        add(db, u"TglObj.DB"_s, {{u"A_TOID"_s, 1}, {u"A_TourID"_s, 2}, {u"A_ObjektNr"_s, 0}});
    }
    ASSERT_TRUE(OpenMandant());
    EXPECT_EQ(value(u"TglTour.DB"_s, u"A_TourID"_s, 2, u"A_TourNr"_s).toInt(), 1);
    for (const int id : {1, 3})
        EXPECT_EQ(value(u"TglTour.DB"_s, u"A_TourID"_s, id, u"A_TourNr"_s).toString(), u"<fehlt>"_s)
            << id;
    EXPECT_TRUE(logMessages().contains(u"Tageslisten ohne Objekt entfernt: 2"_s))
        << logMessages().join(u'|').toStdString();
}

// Two articles of one list under one number, left by an earlier version:
// the opening names them once and changes nothing; the list's unique index
// comes at the first opening after they are told apart, and from then on no
// way of writing stores the number twice.
TEST_F(ClientUpgradeSteps, NumbersSharedFromAnEarlierVersionAreNamedOnceAndWaitedFor) {
    startUp();
    dm->CloseDatabases();
    {
        auto db = table::Database::open(DataDir);
        db->execSql(u"DROP TABLE \"_domvera_steps\""_s);
        db->execSql(u"DROP INDEX \"Artikel_A_IArtNoLager\""_s);
        for (const int id : {1, 2})
            add(db, u"Artikel.DB"_s,
                {{u"A_ID"_s, id}, {u"A_ObjID"_s, 0}, {u"A_ArtNo"_s, u"B200"_s}});
    }
    presenter.boxes.clear();
    ASSERT_TRUE(OpenMandant());
    const QStringList told = presenter.texts(Kind::Info);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(
        told.first().contains(u"Artikel im Zentrallager mit der Nummer B200: 2 Datensätze"_s))
        << told.first().toStdString();
    const auto done = [] { return ClientStepsDone(*table::aliases::database(u"LumoDB"_s)); };
    EXPECT_FALSE(done().contains(u"Eindeutige Artikelnummern je Lager"_s));
    EXPECT_EQ(value(u"Artikel.DB"_s, u"A_ID"_s, 2, u"A_ArtNo"_s).toString(), u"B200"_s);

    ASSERT_TRUE(OpenMandant());
    EXPECT_EQ(presenter.texts(Kind::Info).size(), 1) << "named once";
    EXPECT_FALSE(done().contains(u"Eindeutige Artikelnummern je Lager"_s));

    table::aliases::database(u"LumoDB"_s)
        ->execSql(u"UPDATE \"Artikel\" SET \"A_ArtNo\" = 'B201' WHERE \"A_ID\" = 2"_s);
    ASSERT_TRUE(OpenMandant());
    EXPECT_TRUE(done().contains(u"Eindeutige Artikelnummern je Lager"_s));
    EXPECT_THROW(add(table::aliases::database(u"LumoDB"_s), u"Artikel.DB"_s,
                     {{u"A_ID"_s, 3}, {u"A_ObjID"_s, 0}, {u"A_ArtNo"_s, u"b201"_s}}),
                 table::TableError);
    EXPECT_TRUE(presenter.texts(Kind::Error).isEmpty());
}

// Lines and cost entries on a cost type that does not exist, left by an
// earlier version that took any number typed under an order's lines, are
// named once when the client opens, in the log and in one message, and stay
// as booked; the sums over all cost types and a cost type that exists are
// not named.
TEST_F(ClientUpgradeSteps, EntriesOnACostTypeThatDoesNotExistAreNamedOnceAndLeftAsBooked) {
    startUp();
    dm->CloseDatabases();
    {
        auto db = table::Database::open(DataDir);
        db->execSql(u"DROP TABLE \"_domvera_steps\""_s);
        const datatest::RowOwnersSuspended asStored;
        add(db, u"bestsatz.db"_s, {{u"S_ID"_s, 1}, {u"S_KostenKonto"_s, 99}});
        add(db, u"ERsatz.db"_s, {{u"S_ID"_s, 1}, {u"S_KostArt"_s, 99}});
        add(db, u"Rechsatz.db"_s, {{u"S_ID"_s, 1}, {u"S_ErloesKonto"_s, 40}});
        add(db, u"RgvSatz.DB"_s, {{u"S_ID"_s, 1}, {u"S_ErloesKonto"_s, 12345}});
        add(db, u"Kosten.DB"_s, {{u"K_ID"_s, 1}, {u"K_KostArt"_s, 99}, {u"K_Betrag"_s, 30.0}});
        add(db, u"KostSumH.db"_s, {{u"K_ID"_s, 1}, {u"K_Kostart"_s, -1}, {u"K_Zugang"_s, 30.0}});
        add(db, u"KostSumD.db"_s, {{u"K_ID"_s, 1}, {u"K_Kostart"_s, 99}, {u"K_Zugang"_s, 30.0}});
    }
    presenter.boxes.clear();
    ASSERT_TRUE(OpenMandant());
    const QString named = u"Kostenart 99: 1 Kostenbuchung, 1 Kostensumme und 2 Belegzeilen"_s;
    const QStringList told = presenter.texts(Kind::Info);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(
        told.first().startsWith(u"Diese Einträge tragen eine Kostenart, die es nicht gibt:\r"_s +
                                named + u"\rKostenart 12345: 1 Vorlagenzeile\r\r"_s))
        << told.first().toStdString();
    EXPECT_TRUE(logMessages().contains(u"Einträge mit einer Kostenart, die es nicht gibt: "_s +
                                       named + u"; Kostenart 12345: 1 Vorlagenzeile"_s))
        << logMessages().join(u'|').toStdString();
    EXPECT_EQ(value(u"Kosten.DB"_s, u"K_ID"_s, 1, u"K_KostArt"_s).toInt(), 99);
    EXPECT_EQ(value(u"bestsatz.db"_s, u"S_ID"_s, 1, u"S_KostenKonto"_s).toInt(), 99);

    ASSERT_TRUE(OpenMandant());
    EXPECT_EQ(presenter.texts(Kind::Info).size(), 1) << "named once";
    EXPECT_TRUE(presenter.texts(Kind::Error).isEmpty());
}

} // namespace
