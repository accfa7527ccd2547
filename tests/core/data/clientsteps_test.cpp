#include "core/data/clientsteps.h"
#include "core/data/clientswitchfixture.h"
#include "dbstructure/costtyperubrics.h"
#include "platform/errors.h"

#include <QFile>

namespace {

using namespace Qt::StringLiterals;
using Kind = MessagePresenter::Kind;
using Db = std::shared_ptr<table::Database>;

class ClientSteps : public datatest::ClientSwitchFixture {
protected:
    void TearDown() override {
        SetClientSteps({});
        ClientSwitchFixture::TearDown();
    }
    // A step that notes the client it ran on, and whether the client's
    // tables were still closed.
    ClientStep counted(const QString& name) {
        return {name, [this, name](const Db&) {
                    runs << name + u' ' + QDir(lumoDir()).dirName() +
                                (DataModule1().TabKostart().isOpen() ? u" offen"_s : QString());
                    return true;
                }};
    }
    // The cost types 40 and 41 in a rubric an earlier template used.
    void costTypesOutsideTheRubrics() {
        table::aliases::database(u"LumoDB"_s)
            ->execSql(u"UPDATE \"Kostart\" SET \"A_RubrikNr\" = 5 WHERE \"A_Nr\" IN (40, 41)"_s);
    }
    int rubricOf(int kostart) {
        auto t =
            std::make_unique<table::Table>(table::aliases::database(u"LumoDB"_s), u"Kostart.DB"_s);
        t->open();
        return t->locate({u"A_Nr"_s}, {kostart}) ? t->field(u"A_RubrikNr"_s).asInteger() : -1;
    }
    // The client's database file as a backup holds it (the tables closed).
    QByteArray databaseFile() {
        dm->CloseDatabases();
        QFile file(table::Database::fileIn(DataDir));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
    void restore(const QByteArray& bytes) {
        dm->CloseDatabases();
        QFile file(table::Database::fileIn(DataDir));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    QStringList runs;
};

// Each step runs once per client: at the start-up, or at the switch to a
// client that has not run it, before the client's tables open; a later
// opening runs nothing. A program with a new step runs only that one; a
// restore of data from before a step brings that step back.
TEST_F(ClientSteps, EachRunsOnceAndAgainAfterARestoreOfOlderData) {
    SetClientSteps({{u"Kostenarten in den vier Rubriken"_s,
                     [](const Db& db) {
                         dbstructure::MoveCostTypesIntoRubrics(db);
                         return true;
                     }},
                    counted(u"A"_s)});
    startUp();
    EXPECT_EQ(runs, QStringList{u"A Data0001"_s});
    EXPECT_EQ(ClientStepsDone(*table::aliases::database(u"LumoDB"_s)),
              (QStringList{u"Kostenarten in den vier Rubriken"_s, u"A"_s}));
    EXPECT_TRUE(logMessages().contains(u"Mandantendaten: Schritt \"A\" ausgeführt"_s));

    // Done steps are not repeated: what the user changes afterwards stays.
    costTypesOutsideTheRubrics();
    ASSERT_TRUE(OpenMandant());
    EXPECT_EQ(rubricOf(40), 5);
    EXPECT_EQ(runs.size(), 1);

    // The data as a backup of this version holds it.
    const QByteArray backup = databaseFile();
    ASSERT_TRUE(OpenMandant());

    // A new client runs every step; going back to client 1 runs none.
    presenter.answers = {true};
    SelectMandant(2, false, false);
    EXPECT_EQ(runs, (QStringList{u"A Data0001"_s, u"A Data0002"_s}));
    SelectMandant(1, false, false);
    EXPECT_EQ(runs.size(), 2);

    // A later program adds step B: it runs once on the client opened.
    SetClientSteps({{u"Kostenarten in den vier Rubriken"_s,
                     [](const Db& db) {
                         dbstructure::MoveCostTypesIntoRubrics(db);
                         return true;
                     }},
                    counted(u"A"_s),
                    counted(u"B"_s)});
    ASSERT_TRUE(OpenMandant());
    ASSERT_TRUE(OpenMandant());
    EXPECT_EQ(runs.mid(2), QStringList{u"B Data0001"_s});

    // The backup, made before B, brings B back; A stays done.
    restore(backup);
    ASSERT_TRUE(OpenMandant());
    EXPECT_EQ(runs.mid(3), QStringList{u"B Data0001"_s});

    // Data older than every step (an earlier version's backup): all run again.
    dm->CloseDatabases();
    table::Database::open(DataDir)->execSql(u"DROP TABLE \"_domvera_steps\""_s);
    costTypesOutsideTheRubrics();
    ASSERT_TRUE(OpenMandant());
    EXPECT_EQ(runs.mid(4), (QStringList{u"A Data0001"_s, u"B Data0001"_s}));
    EXPECT_EQ(rubricOf(40), 4);
    EXPECT_EQ(rubricOf(41), 4);
    EXPECT_TRUE(presenter.texts(Kind::Error).isEmpty());
}

// A step that fails is rolled back whole, told after its transaction and
// tried again at the next opening; the others run meanwhile. A step that
// reports it cannot finish yet is not recorded either.
TEST_F(ClientSteps, AFailedOrUnfinishedStepIsTriedAgainAtTheNextOpening) {
    int attempts = 0;
    bool ready = false;
    SetClientSteps({{u"scheitert"_s,
                     [&](const Db& db) {
                         ++attempts;
                         db->execSql(u"UPDATE \"Kostart\" SET \"A_Text\" = 'halb'"_s);
                         if (attempts == 1) {
                             EXPECT_GT(db->transactionDepth(), 0);
                             throw DbError(u"Die Kostenarten sind gesperrt."_s);
                         }
                         return true;
                     }},
                    {u"wartet"_s, [&](const Db&) { return ready; }},
                    counted(u"danach"_s)});
    frametest::ObservingPresenter observer(presenter, [](Kind, const QString&) {
        EXPECT_EQ(table::aliases::database(u"LumoDB"_s)->transactionDepth(), 0)
            << "no message while a transaction is open";
    });
    startUp();
    EXPECT_EQ(presenter.texts(Kind::Error), QStringList{u"Die Kostenarten sind gesperrt."_s});
    EXPECT_EQ(table::aliases::database(u"LumoDB"_s)
                  ->selectValue(u"SELECT count(*) FROM \"Kostart\" WHERE \"A_Text\" = 'halb'"_s)
                  .toInt(),
              0)
        << "rolled back";
    EXPECT_EQ(runs, QStringList{u"danach Data0001"_s});
    EXPECT_EQ(ClientStepsDone(*table::aliases::database(u"LumoDB"_s)), QStringList{u"danach"_s});

    ready = true;
    ASSERT_TRUE(OpenMandant());
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(ClientStepsDone(*table::aliases::database(u"LumoDB"_s)).size(), 3);
    ASSERT_TRUE(OpenMandant());
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(runs.size(), 1);
}

// What a step has to tell comes after its transaction, once it is recorded
// as done: a step that waits tells nothing yet, and neither does it again.
TEST_F(ClientSteps, WhatAStepTellsComesAfterItsTransactionOnceItIsDone) {
    bool ready = false;
    SetClientSteps({{u"meldet"_s,
                     [](const Db&) {
                         TellAfterClientStep(u"Erledigt."_s);
                         return true;
                     }},
                    {u"wartet"_s, [&](const Db&) {
                         TellAfterClientStep(u"Fertig."_s);
                         return ready;
                     }}});
    frametest::ObservingPresenter observer(presenter, [](Kind, const QString&) {
        EXPECT_EQ(table::aliases::database(u"LumoDB"_s)->transactionDepth(), 0)
            << "no message while a transaction is open";
    });
    startUp();
    EXPECT_EQ(presenter.texts(Kind::Info), QStringList{u"Erledigt."_s});
    ready = true;
    ASSERT_TRUE(OpenMandant());
    ASSERT_TRUE(OpenMandant());
    EXPECT_EQ(presenter.texts(Kind::Info), (QStringList{u"Erledigt."_s, u"Fertig."_s}));
}

} // namespace
