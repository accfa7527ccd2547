/*
 * Exercises the numbering counters kept in the company record of Firmen.DB. TakeNextNr returns the
 * counter selected by a code and stores it plus one, and PutBackNr lowers it by one. Each test
 * writes a starting value through the fixture's company cursor and reads results back through a
 * freshly opened cursor, so they reflect what was stored. Further cases cover counters taken
 * through other cursors, separate connections drawing at once, another workstation holding the
 * record in edit, and a busy database. The last test covers the minimum-number getters, the
 * address number proposal and the data-module wrappers around the counters.
 */
#include "core/data/clientdbfixture.h"
#include "core/data/datamodule.h"
#include "core/data/numbers/counters.h"
#include "platform/table/database.h"
#include "platform/table/session.h"
#include "platform/table/table.h"

#include <QSet>
#include <limits>
#include <thread>

namespace {

using datatest::ClientDbFixture;

class Counters : public ClientDbFixture {
protected:
    // Every test needs an existing company record to edit, so an empty Firmen.DB fails setup.
    void SetUp() override {
        ClientDbFixture::SetUp();
        company = open(QStringLiteral("Firmen.DB"));
        ASSERT_FALSE(company->isEmpty());
    }
    void setField(const QString& field, const QVariant& value) {
        company->edit();
        company->field(field).setValue(value);
        company->post();
    }
    // Opens a new cursor so the value comes from the stored record rather than from the buffer of
    // the company cursor.
    QVariant stored(const QString& field) {
        auto t = open(QStringLiteral("Firmen.DB"));
        return t->field(field).value();
    }
    std::unique_ptr<table::Table> company;
};

// The codes map to fields as follows: 2→F_NextNrRg, 0→F_NextNr02, 1→F_NextNr03, 3→F_NextNr06,
// 4→F_NextNr04, 6→F_NextNr07 and 10→F_NextNr05. A null or negative counter is drawn as 0 and
// stored as 1.
TEST_F(Counters, TakeAndPutBackTable) {
    struct Case {
        int code;
        const char* field;
        QVariant before;
        int taken;
        QVariant after;
    } cases[] = {
        {2, "F_NextNrRg", QVariant(), 0, 1},                              // null counts 0
        {2, "F_NextNrRg", 1, 1, 2},          {0, "F_NextNr02", -5, 0, 1}, // negative counts 0
        {1, "F_NextNr03", 41, 41, 42},       {3, "F_NextNr06", 7, 7, 8},
        {4, "F_NextNr04", 0, 0, 1},          {6, "F_NextNr07", 99, 99, 100},
        {10, "F_NextNr05", 12, 12, 13},
    };
    for (const Case& c : cases) {
        const QString field = QString::fromLatin1(c.field);
        setField(field, c.before);
        EXPECT_EQ(TakeNextNr(*company, c.code), c.taken) << c.field;
        EXPECT_EQ(stored(field), c.after) << c.field;
        // Putting a number back lowers the stored counter by one, for example from 42 to 41, so
        // the value just drawn would be handed out again.
        PutBackNr(*company, c.code);
        EXPECT_EQ(stored(field).toInt(), c.after.toInt() - 1) << c.field;
    }
}

// Code 5 selects no counter. TakeNextNr returns 0 yet still posts once (afterPost fires once), and
// F_NextNr05 keeps its 12.
TEST_F(Counters, CodeWithoutCounterChangesNothingButPosts) {
    setField(QStringLiteral("F_NextNr05"), 12);
    int posts = 0;
    company->afterPost += [&](table::Table&) { ++posts; };
    EXPECT_EQ(TakeNextNr(*company, 5), 0);
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(stored(QStringLiteral("F_NextNr05")).toInt(), 12);
    PutBackNr(*company, 5);
    EXPECT_EQ(stored(QStringLiteral("F_NextNr05")).toInt(), 12);
}

TEST_F(Counters, PutBackNeverGoesBelowZero) {
    // For 0, null and −3 the stored value is left exactly as it was, null included. Putting back
    // therefore never creates a negative counter or turns null into a number.
    for (const QVariant& start : {QVariant(0), QVariant(), QVariant(-3)}) {
        setField(QStringLiteral("F_NextNr06"), start);
        PutBackNr(*company, 3);
        EXPECT_EQ(stored(QStringLiteral("F_NextNr06")), start);
    }
}

TEST_F(Counters, FullCounterRaisesAndStaysUnchanged) {
    // Storing INT_MAX + 1 is impossible, so drawing raises a DbError. The counter keeps INT_MAX
    // and the cursor is not left in edit.
    setField(QStringLiteral("F_NextNrRg"), std::numeric_limits<int>::max());
    EXPECT_THROW(TakeNextNr(*company, 2), DbError);
    EXPECT_EQ(stored(QStringLiteral("F_NextNrRg")).toInt(), std::numeric_limits<int>::max());
    EXPECT_FALSE(company->isEditing());
}

TEST_F(Counters, SeesNumbersTakenThroughAnotherCursor) {
    setField(QStringLiteral("F_NextNrRg"), 10);
    auto other = open(QStringLiteral("Firmen.DB"));
    int shown = 0;
    // Counts refreshes of the drawing cursor. One refresh is expected per number taken.
    other->afterRefresh += [&](table::Table&) { ++shown; };
    EXPECT_EQ(TakeNextNr(*other, 2), 10);
    EXPECT_EQ(shown, 1); // a window on the drawing cursor shows the new counter
    // Every browsing cursor of the table holds the stored counter at once.
    EXPECT_EQ(company->field(QStringLiteral("F_NextNrRg")).asIntegerOr(0), 11);
    EXPECT_EQ(other->field(QStringLiteral("F_NextNrRg")).asIntegerOr(0), 11);
    EXPECT_EQ(TakeNextNr(*company, 2), 11); // not the stale 10 of its own buffer
}

// Two workstations, each with its own connection and session, draw at once.
TEST_F(Counters, ConcurrentConnectionsNeverDrawTheSameNumber) {
    setField(QStringLiteral("F_NextNrRg"), 1);
    // The fixture cursor is closed so that only the two worker connections touch the record.
    company.reset();
    constexpr int perWorker = 40;
    // Each thread writes only its own slot, indexed by its worker number, so the lists and
    // messages need no locking.
    QList<int> drawn[2];
    QString errors[2];
    auto worker = [&](int w) {
        try {
            auto session =
                std::make_shared<table::Session>(NetDir, QStringLiteral("user%1").arg(w));
            table::Database::Options options;
            // syncToDisk is switched off on each worker connection (and in the later
            // multi-connection tests).
            options.syncToDisk = false;
            auto db = table::Database::open(DataDir, options);
            db->setSession(session);
            table::Table firmen(db, QStringLiteral("Firmen.DB"));
            firmen.open();
            for (int i = 0; i < perWorker; ++i)
                drawn[w].append(TakeNextNr(firmen, 2));
        } catch (const DbError& e) {
            errors[w] = e.message();
        }
    };
    std::thread a(worker, 0), b(worker, 1);
    a.join();
    b.join();
    EXPECT_EQ(errors[0], QString());
    EXPECT_EQ(errors[1], QString());
    QSet<int> all;
    for (const auto& list : drawn)
        for (int n : list)
            all.insert(n);
    // The 80 numbers drawn are all distinct, and the stored counter ends at 1 + 80 = 81.
    EXPECT_EQ(all.size(), 2 * perWorker);
    EXPECT_EQ(stored(QStringLiteral("F_NextNrRg")).toInt(), 1 + 2 * perWorker);
}

// The company form of another workstation holds the record in edit: numbers
// are still drawn at once, and its later post keeps them unless the user set
// the counter in the form.
TEST_F(Counters, DrawingDoesNotWaitForTheCompanyFormsEdit) {
    setField(QStringLiteral("F_NextNrRg"), 10);
    setField(QStringLiteral("F_NextNr02"), 5);
    company.reset();
    auto sessionA = std::make_shared<table::Session>(NetDir, QStringLiteral("anna"));
    auto sessionB = std::make_shared<table::Session>(NetDir, QStringLiteral("bernd"));
    table::Database::Options options;
    options.syncToDisk = false;
    auto dbA = table::Database::open(DataDir, options);
    auto dbB = table::Database::open(DataDir, options);
    dbA->setSession(sessionA);
    dbB->setSession(sessionB);
    table::Table form(dbB, QStringLiteral("Firmen.DB"));
    form.open();
    // Workstation B holds the company record in edit and changes only F_NextNr02.
    form.edit();
    form.field(QStringLiteral("F_NextNr02")).setValue(100); // the user's own setting

    table::Table firmen(dbA, QStringLiteral("Firmen.DB"));
    firmen.open();
    // Workstation A still draws 10 and then 11 right away, and its cursor shows 12.
    EXPECT_EQ(TakeNextNr(firmen, 2), 10);
    EXPECT_EQ(TakeNextNr(firmen, 2), 11);
    EXPECT_EQ(firmen.field(QStringLiteral("F_NextNrRg")).asIntegerOr(0), 12); // shown at once

    // B's post keeps A's counter of 12 because B never touched F_NextNrRg. B's own value of 100
    // for F_NextNr02 is stored.
    form.post();
    EXPECT_EQ(stored(QStringLiteral("F_NextNrRg")).toInt(), 12);
    EXPECT_EQ(stored(QStringLiteral("F_NextNr02")).toInt(), 100);
    EXPECT_EQ(TakeNextNr(firmen, 2), 12);
}

// A database another workstation keeps busy is tried again, then a German
// message says so; nothing is drawn.
TEST_F(Counters, BusyDatabaseIsRetriedBeforeAGermanMessage) {
    setField(QStringLiteral("F_NextNrRg"), 50);
    table::Database::Options options;
    // A 20 ms busy timeout keeps the retries short while the other connection holds its
    // transaction.
    options.busyTimeoutMs = 20;
    auto db = table::Database::open(DataDir, options);
    table::Table firmen(db, QStringLiteral("Firmen.DB"));
    firmen.open();
    auto holderDb = table::Database::open(DataDir, options);
    {
        // The open transaction on holderDb keeps the database busy until the end of this block.
        table::Transaction holding(*holderDb);
        try {
            TakeNextNr(firmen, 2);
            ADD_FAILURE() << "drawn while the database was busy";
        } catch (const DbError& e) {
            EXPECT_TRUE(
                e.message().startsWith(QStringLiteral("Die Nummer konnte nicht vergeben werden")))
                << e.message().toStdString();
        }
    }
    // The failed draw consumed nothing. Once the transaction has ended, the same 50 is drawn.
    EXPECT_EQ(stored(QStringLiteral("F_NextNrRg")).toInt(), 50);
    EXPECT_EQ(TakeNextNr(firmen, 2), 50);
}

TEST_F(Counters, MinimumNumbersAndAddressProposal) {
    TDataModule1 dm;
    dm.DataModuleCreate();
    table::Table& firmen = dm.TabFirmen();
    auto set = [&](const char* field, const QVariant& v) {
        firmen.edit();
        firmen.field(QString::fromLatin1(field)).setValue(v);
        firmen.post();
    };
    struct Case {
        int (*getter)();
        const char* field;
    } cases[] = {
        {GetMinNrKunden, "F_MinNrKunden"},       {GetMinNrArtikel, "F_MinNrArtikel"},
        {GetMinNrTaetig, "F_MinNrTaetig"},       {GetMinNrPersonal, "F_MinNrPersonal"},
        {GetMinNrObjekt, "F_MinNrObjekt"},       {GetMinNrTour, "F_MinNrTour"},
        {GetMinNrKostart, "F_MinNrKostart"},     {GetMinNrLieferant, "F_MinNrProjekt"},
        {GetMinNrNotdienst, "F_MinNrNotdienst"}, {GetMinNrAdress, "F_MinNrAdress"},
    };
    // For each minimum field, null reads as 1, while 0 and 250 read back as stored.
    for (const Case& c : cases) {
        set(c.field, QVariant());
        EXPECT_EQ(c.getter(), 1) << c.field;
        set(c.field, 0);
        EXPECT_EQ(c.getter(), 0) << c.field;
        set(c.field, 250);
        EXPECT_EQ(c.getter(), 250) << c.field;
    }
    set("F_MinNrAdress", 1000);
    addRow(QStringLiteral("Adress.DB"),
           {{QStringLiteral("A_ID"), 1}, {QStringLiteral("A_Nr"), 1000}});
    addRow(QStringLiteral("Adress.DB"),
           {{QStringLiteral("A_ID"), 2}, {QStringLiteral("A_Nr"), 1001}});
    addRow(QStringLiteral("Adress.DB"),
           {{QStringLiteral("A_ID"), 3}, {QStringLiteral("A_Nr"), 1003}});
    // With a minimum of 1000 and addresses 1000, 1001 and 1003, the proposal is 1002, the first
    // number from the minimum that no address carries.
    EXPECT_EQ(ProposeAdressNr(), 1002);

    // The wrappers draw from the data module's company record.
    set("F_NextNrRg", QVariant());
    // A null invoice counter yields 0 and then 1. Putting one back makes the next draw return 1
    // again.
    EXPECT_EQ(TakeRechnungNr(), 0);
    EXPECT_EQ(TakeRechnungNr(), 1);
    PutBackRechnungNr();
    EXPECT_EQ(TakeRechnungNr(), 1);
    set("F_NextNr05", 4);
    // The incoming-invoice wrapper draws from F_NextNr05, the counter of code 10 in the table
    // above.
    EXPECT_EQ(TakeEingangsrechnungNr(), 4);
    set("F_NextNr07", 17);
    PutBackBestellungNr();
    // The put-back is read straight from the data module's Firmen cursor: 17 − 1 = 16.
    EXPECT_EQ(firmen.field(QStringLiteral("F_NextNr07")).asInteger(), 16);
}

} // namespace
