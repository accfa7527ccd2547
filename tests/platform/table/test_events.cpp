/*
 * Checks the order and effects of Table events and the rules of the Event type. A parameterised
 * suite logs every table event around one operation and compares the log with the expected
 * sequence. Other tests check that exceptions thrown from handlers leave state and data as they
 * were, and that the onPostError result chooses fail, silent abort or retry. They also check that
 * beforeWrite runs inside the write transaction, what valueAtEdit returns, re-entrant handlers,
 * and how Event behaves when it is copied, moved, replaced or cleared while firing, or fired with
 * quiet handlers.
 */
#include "tablefixture.h"

#include <functional>

using table::PostErrorAction;
using table::Table;
using table::TableError;

namespace {

// Records every event of a table (and of its Name field) in firing order.
void logEvents(Table& t, QStringList& log) {
    // add returns, for one event name, a handler that appends that name to log. Both lambdas
    // capture log by reference, so it must outlive the table's events.
    auto add = [&log](const char* name) {
        return [&log, name](Table&) { log.append(QLatin1String(name)); };
    };
    t.beforeOpen += add("BeforeOpen");
    t.afterOpen += add("AfterOpen");
    t.beforeClose += add("BeforeClose");
    t.afterClose += add("AfterClose");
    t.beforeInsert += add("BeforeInsert");
    t.onNewRecord += add("OnNewRecord");
    t.afterInsert += add("AfterInsert");
    t.beforeEdit += add("BeforeEdit");
    t.afterEdit += add("AfterEdit");
    t.beforePost += add("BeforePost");
    t.afterPost += add("AfterPost");
    t.beforeCancel += add("BeforeCancel");
    t.afterCancel += add("AfterCancel");
    t.beforeDelete += add("BeforeDelete");
    t.afterDelete += add("AfterDelete");
    t.beforeScroll += add("BeforeScroll");
    t.afterScroll += add("AfterScroll");
    t.afterRefresh += add("AfterRefresh");
    // The Name field's handlers are logged too, so assigning Name shows OnValidate before
    // OnChange.
    t["Name"].onValidate += [&log](table::Field&) { log.append("OnValidate"); };
    t["Name"].onChange += [&log](table::Field&) { log.append("OnChange"); };
}

// One row of the parameter table for FiresInOrder.
struct EventOrderCase {
    const char* name;
    int rows;                            // rows present before the operation
    std::function<void(Table&)> prepare; // runs before logging starts
    // The call whose events are logged and compared.
    std::function<void(Table&)> operation;
    // The exact log expected, in firing order. An empty list means nothing may fire.
    QStringList expected;
};

// gtest prints a parameter through PrintTo, so failure messages show the case name instead of the
// struct's bytes.
void PrintTo(const EventOrderCase& c, std::ostream* os) {
    *os << c.name;
}

} // namespace

class EventOrderTest : public TableTest, public ::testing::WithParamInterface<EventOrderCase> {};

TEST_P(EventOrderTest, FiresInOrder) {
    const EventOrderCase& c = GetParam();
    Table t(db, "Kunden");
    QStringList log;
    {
        // Rows are written through a separate cursor that closes before t is used, so the appends
        // fire none of t's events.
        Table filler(db, "Kunden");
        filler.open();
        for (int i = 1; i <= c.rows; ++i)
            addCustomer(filler, i, QStringLiteral("K%1").arg(i));
    }
    // A null prepare leaves t closed, so the open case can open it itself. Any other prepare, even
    // an empty one, opens t first.
    if (c.prepare) {
        t.open();
        c.prepare(t);
    }
    // Logging is attached only after prepare, so the events of open and prepare stay out of the
    // log.
    logEvents(t, log);
    c.operation(t);
    EXPECT_EQ(log, c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Operations, EventOrderTest,
    ::testing::Values(
        EventOrderCase{"open",
                       1,
                       nullptr,
                       [](Table& t) { t.open(); },
                       {"BeforeOpen", "AfterOpen", "AfterScroll"}},
        EventOrderCase{
            "close", 1, [](Table&) {}, [](Table& t) { t.close(); }, {"BeforeClose", "AfterClose"}},
        EventOrderCase{
            "insert",
            1,
            [](Table&) {},
            [](Table& t) { t.insert(); },
            {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}},
        EventOrderCase{
            "edit on empty table inserts",
            0,
            [](Table&) {},
            [](Table& t) { t.edit(); },
            {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}},
        EventOrderCase{
            "edit", 1, [](Table&) {}, [](Table& t) { t.edit(); }, {"BeforeEdit", "AfterEdit"}},
        EventOrderCase{"set field",
                       1,
                       [](Table& t) { t.edit(); },
                       [](Table& t) { t["Name"] = "X"; },
                       {"OnValidate", "OnChange"}},
        EventOrderCase{"post",
                       1,
                       [](Table& t) { t.edit(); },
                       [](Table& t) { t.post(); },
                       {"BeforePost", "AfterPost"}},
        EventOrderCase{"cancel",
                       1,
                       [](Table& t) { t.edit(); },
                       [](Table& t) { t.cancel(); },
                       {"BeforeCancel", "AfterCancel"}},
        EventOrderCase{"delete",
                       2,
                       [](Table&) {},
                       [](Table& t) { t.deleteRecord(); },
                       {"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}},
        EventOrderCase{"next posts pending edit",
                       2,
                       [](Table& t) { t.edit(); },
                       [](Table& t) { t.next(); },
                       {"BeforePost", "AfterPost", "BeforeScroll", "AfterScroll"}},
        EventOrderCase{"next at end", 1, [](Table&) {}, [](Table& t) { t.next(); }, {}},
        // Also on the same record: what shows the rows reads them again.
        EventOrderCase{
            "refresh", 2, [](Table&) {}, [](Table& t) { t.refresh(); }, {"AfterRefresh"}},
        EventOrderCase{"refresh after the record went elsewhere",
                       2,
                       [](Table& t) {
                           // sharedDatabase gives t's own database, so the deleting cursor is a
                           // second cursor of the same program.
                           Table other(t.sharedDatabase(), "Kunden");
                           other.open();
                           other.deleteRecord();
                       },
                       [](Table& t) { t.refresh(); },
                       {"AfterScroll", "AfterRefresh"}},
        EventOrderCase{"append while editing posts first",
                       1,
                       [](Table& t) { t.edit(); },
                       [](Table& t) { t.append(); },
                       {"BeforePost", "AfterPost", "BeforeInsert", "BeforeScroll", "OnNewRecord",
                        "AfterInsert", "AfterScroll"}}),
    [](const ::testing::TestParamInfo<EventOrderCase>& info) {
        // Replaces each non-alphanumeric character with '_' to build the test name, for example
        // "next at end" becomes "next_at_end". The cast to unsigned char keeps isalnum defined for
        // bytes above 127.
        std::string n = info.param.name;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

TEST_F(TableTest, RefusalsLeaveStateAndData) {
    Table t(db, "Kunden");
    t.open();
    addCustomer(t, 1, "Anton");

    // A silent abort in BeforePost keeps the record in edit and writes nothing.
    t.beforePost = [](Table&) { throw Abort{}; };
    t.edit();
    t["Name"] = "Neu";
    // The Abort thrown by the handler leaves post, and the record stays in Edit with nothing
    // written.
    EXPECT_THROW(t.post(), Abort);
    EXPECT_EQ(t.state(), table::TableState::Edit);
    t.cancel();
    // Clearing the handler lets the later posts in this test go through.
    t.beforePost.clear();

    // A database error in BeforeDelete keeps the record.
    t.beforeDelete = [](Table&) { throw DbError(QStringLiteral("Kunde hat noch Rechnungen!")); };
    try {
        t.deleteRecord();
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), "Kunde hat noch Rechnungen!");
    }
    t.refresh();
    EXPECT_EQ(t.recordCount(), 1);

    // OnValidate refuses the value: the field keeps its old one, OnChange does not run.
    int changes = 0;
    // A handler replaces the earlier ones by plain assignment. Assigning "" is refused, so Name
    // stays Anton and changes stays 0. The next, valid assignment raises it to 1.
    t["Name"].onValidate = [](table::Field& f) {
        if (f.asString().isEmpty())
            throw DbError(QStringLiteral("Name fehlt!"));
    };
    t["Name"].onChange = [&changes](table::Field&) { ++changes; };
    t.edit();
    EXPECT_THROW(t["Name"] = "", DbError);
    EXPECT_EQ(t["Name"].asString(), "Anton");
    EXPECT_EQ(changes, 0);
    t["Name"] = "Berta";
    EXPECT_EQ(changes, 1);
    // Without a check the value goes in as given, and OnChange runs.
    t["Name"].onValidate.clear();
    t["Name"] = "";
    EXPECT_EQ(t["Name"].asString(), "");
    EXPECT_EQ(changes, 2);
    t["Name"] = "Berta";

    // An exception in OnNewRecord cancels the insert.
    t.post();
    t.onNewRecord = [](Table&) { throw Abort{}; };
    EXPECT_THROW(t.insert(), Abort);
    EXPECT_EQ(t.state(), table::TableState::Browse);
    EXPECT_EQ(t["Name"].asString(), "Berta");
}

TEST_F(TableTest, PostErrorHandlerDecides) {
    Table t(db, "Kunden");
    t.open();
    addCustomer(t, 1, "Anton");

    // One way of handling the same key violation. An empty expectedMessage means the post must end
    // in a silent Abort.
    struct Case {
        const char* name;
        std::function<PostErrorAction(Table&, const TableError&)> handler;
        QString expectedMessage; // empty: silent abort
        int rowsAfter;
    };
    // Each case appends Nr 1 over the existing key 1. The retry case bumps Nr to 2 and posts
    // again, so only that case adds a row.
    const Case cases[] = {
        {"fail with own message",
         [](Table&, const TableError& e) -> PostErrorAction {
             if (e.kind() == TableError::KeyViolation)
                 throw DbError(QStringLiteral("Diese Kundennummer ist schon vergeben!"));
             return PostErrorAction::Fail;
         },
         "Diese Kundennummer ist schon vergeben!", 1},
        {"keep the engine error", [](Table&, const TableError&) { return PostErrorAction::Fail; },
         "Schlüsselverletzung.", 1},
        {"abort silently", [](Table&, const TableError&) { return PostErrorAction::Abort; }, {}, 1},
        {"retry with next key",
         [](Table& x, const TableError&) {
             x["Nr"] = x["Nr"].asInteger() + 1;
             return PostErrorAction::Retry;
         },
         {},
         2},
    };
    for (const auto& c : cases) {
        t.onPostError = c.handler;
        t.append();
        t["Nr"] = 1;
        try {
            t.post();
            EXPECT_EQ(c.rowsAfter, 2) << c.name;
            EXPECT_EQ(t["Nr"].asInteger(), 2) << c.name;
        } catch (const Abort&) {
            EXPECT_TRUE(c.expectedMessage.isEmpty()) << c.name;
            EXPECT_EQ(t.state(), table::TableState::Insert) << c.name;
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(), c.expectedMessage) << c.name;
            EXPECT_EQ(t.state(), table::TableState::Insert) << c.name;
        }
        // Each case ends with cancel and refresh, so the next one starts in Browse with a current
        // count.
        t.cancel();
        t.refresh();
        EXPECT_EQ(t.recordCount(), c.rowsAfter) << c.name;
    }
}

// A check before the write sees what every connection stored up to then and
// keeps them from writing until the record is written: it runs in the write
// transaction. Its refusal reaches the post error handler like a unique
// index's, and nothing is stored.
TEST_F(TableTest, TheCheckBeforeTheWriteHoldsTheWriteLockUntilTheRecordIsWritten) {
    // A 50 ms busy timeout makes the other connection's write during the check fail with Busy
    // quickly instead of waiting.
    table::Database::Options quick = scratch();
    quick.busyTimeoutMs = 50;
    auto otherDb = table::Database::open(dir.path(), quick);
    Table other(otherDb, "Kunden");
    other.open();
    Table t(db, "Kunden");
    t.open();
    QStringList seen;
    // Runs before each record t writes. It checks that a transaction is open and reads what is
    // stored. It then tries a write through other, which must fail with Busy, and cancels other's
    // pending insert. A name of "Doppelt" is refused with KeyViolation.
    t.beforeWrite += [&](Table& self) {
        EXPECT_GT(db->transactionDepth(), 0);
        // Stored elsewhere before this write: seen here.
        seen << db->selectValue(QStringLiteral("SELECT group_concat(Name) FROM Kunden")).toString();
        try {
            addCustomer(other, 99, QStringLiteral("Dazwischen"));
            ADD_FAILURE() << "the other connection wrote during the check";
        } catch (const TableError& e) {
            EXPECT_EQ(e.kind(), TableError::Busy);
            other.cancel();
        }
        if (self["Name"].asString() == QStringLiteral("Doppelt"))
            throw TableError(TableError::KeyViolation, QStringLiteral("Name schon vergeben"));
    };
    QStringList handled;
    t.onPostError = [&handled](Table&, const TableError& e) {
        handled << e.message();
        return PostErrorAction::Fail;
    };
    // Anton is stored through other before Berta's write, so the check on Berta sees exactly
    // "Anton".
    addCustomer(other, 1, QStringLiteral("Anton"));
    addCustomer(t, 2, QStringLiteral("Berta"));
    EXPECT_EQ(seen, QStringList{QStringLiteral("Anton")});
    t.append();
    t["Nr"] = 3;
    t["Name"] = QStringLiteral("Doppelt");
    // onPostError records the message and returns Fail, so the same TableError reaches the caller.
    // The record stays in Insert and no transaction is left open.
    try {
        t.post();
        ADD_FAILURE() << "stored";
    } catch (const TableError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Name schon vergeben"));
    }
    EXPECT_EQ(handled, QStringList{QStringLiteral("Name schon vergeben")});
    EXPECT_EQ(t.state(), table::TableState::Insert);
    EXPECT_EQ(db->transactionDepth(), 0);
    t.cancel();
    t.refresh();
    // Only Anton and Berta are stored. Neither "Dazwischen" nor "Doppelt" made it in.
    EXPECT_EQ(names(t), (QStringList{QStringLiteral("Anton"), QStringLiteral("Berta")}));
    // With the lock released the other connection writes again.
    addCustomer(other, 4, QStringLiteral("Danach"));
}

// While a record is edited its fields tell the value stored when the edit
// began; otherwise, and in a new record, the value itself.
TEST_F(TableTest, AFieldTellsItsValueAsStoredWhenTheEditBegan) {
    Table t(db, "Kunden");
    t.open();
    addCustomer(t, 1, QStringLiteral("Anton"));
    // In Browse, valueAtEdit is the current value.
    EXPECT_EQ(t["Name"].valueAtEdit().toString(), QStringLiteral("Anton"));
    t.edit();
    t["Name"] = QStringLiteral("Anna");
    EXPECT_EQ(t["Name"].valueAtEdit().toString(), QStringLiteral("Anton"));
    EXPECT_EQ(t["Name"].asString(), QStringLiteral("Anna"));
    t.post();
    // After post, the posted value becomes the reference.
    EXPECT_EQ(t["Name"].valueAtEdit().toString(), QStringLiteral("Anna"));
    t.append();
    t["Name"] = QStringLiteral("Neu");
    // In a new record there is no stored value, so valueAtEdit follows the assignment.
    EXPECT_EQ(t["Name"].valueAtEdit().toString(), QStringLiteral("Neu"));
    t.cancel();
}

TEST_F(TableTest, EventsAreReentrant) {
    Table a(db, "Kunden");
    Table b(db, "Kunden");
    a.open();
    b.open();
    // A rule that, after posting a customer, writes a second one through
    // another cursor whose own rule posts again through the first cursor.
    a.afterPost += [&](Table& self) {
        if (self["Nr"].asInteger() == 1)
            addCustomer(b, 2, "Zweiter");
    };
    b.afterPost += [&](Table& self) {
        if (self["Nr"].asInteger() == 2)
            addCustomer(a, 3, "Dritter");
    };
    // A handler that attaches another one while it runs.
    int late = 0;
    // Each firing attaches one more handler to the event that is running. The count only shows
    // that such handlers run on later firings.
    a.afterScroll += [&](Table&) { a.afterScroll += [&late](Table&) { ++late; }; };
    addCustomer(a, 1, "Erster");
    a.refresh();
    EXPECT_EQ(a.recordCount(), 3);
    a.first();
    EXPECT_GT(late, 0);
}

TEST(TableEvents, ChangesWhileFiringTakeEffectFromTheNextFiring) {
    table::Event<int> event;
    QStringList log;
    // Round 1 adds b, and round 2 replaces the whole event with c. Each change only shows from the
    // next firing: round 2 still runs a, z and then the new b, and round 3 runs only c.
    event += [&](int round) {
        log.append(QStringLiteral("a%1").arg(round));
        if (round == 1)
            event += [&](int r) { log.append(QStringLiteral("b%1").arg(r)); };
        if (round == 2)
            event = [&](int r) { log.append(QStringLiteral("c%1").arg(r)); };
    };
    event += [&](int round) { log.append(QStringLiteral("z%1").arg(round)); };
    event(1);
    event(2);
    event(3);
    // The copy an event was fired with keeps running to its end.
    EXPECT_EQ(log, QStringList({"a1", "z1", "a2", "z2", "b2", "c3"}));
    event.clear();
    EXPECT_TRUE(event.empty());
    // Firing a cleared event adds nothing, so the log keeps its 6 entries.
    event(4);
    EXPECT_EQ(log.size(), 6);
}

// Handlers registered as quiet while a record is initialised are left out
// exactly while the table says it is, in setValue and in setValues alike;
// the others run, all in the order they were attached.
TEST_F(TableTest, QuietHandlersAreLeftOutOnlyWhileARecordIsInitialised) {
    Table t(db, "Kunden");
    bool initialising = false;
    // The table asks this callback whether a record is being initialised, and the test flips it
    // through the captured flag.
    t.recordInitialising = [&initialising] { return initialising; };
    QStringList log;
    t["Name"].onChange.addQuietWhileInitialising([&log](table::Field&) { log.append("quiet"); });
    t["Name"].onChange += [&log](table::Field&) { log.append("always"); };
    t["Ort"].onChange.addQuietWhileInitialising(
        [&log](table::Field& f) { log.append("Ort " + f.table()["Name"].asString()); });
    t.open();
    t.append();
    t["Name"] = "Anton";
    // With initialising false every handler runs. Keys 1 and 2 of setValues reach Name and Ort, as
    // the log shows, and the Ort handler already sees Name = Anton.
    t.setValues({{2, "Köln"}});
    EXPECT_EQ(log, QStringList({"quiet", "always", "Ort Anton"}));
    log.clear();
    initialising = true;
    t["Name"] = "Berta";
    // While initialising, only the two "always" runs are logged, one for setValue and one for
    // setValues. Ort still takes Bonn, because only its handler is left out, not the value.
    t.setValues({{1, "Cäsar"}, {2, "Bonn"}});
    EXPECT_EQ(log, QStringList({"always", "always"}));
    EXPECT_EQ(t["Ort"].asString(), "Bonn");
    log.clear();
    // Asked again once a handler has run: it may end the initialising.
    t["Name"].onChange += [&initialising](table::Field&) { initialising = false; };
    // For Dora the quiet Name handler is skipped. The new handler then ends the initialising, so
    // the Ort handler runs for Essen and logs "Ort Dora".
    t.setValues({{1, "Dora"}, {2, "Essen"}});
    EXPECT_EQ(log, QStringList({"always", "Ort Dora"}));
    t.post();
}

// Copies of an event share its handlers until one of them changes, and a
// handler may replace or clear the event that runs it.
TEST(TableEvents, CopiesShareHandlersUntilChangedAndFiringSurvivesReplacement) {
    table::Event<int> event;
    QStringList log;
    event += [&](int n) { log.append(QStringLiteral("a%1").arg(n)); };
    table::Event<int> copy = event;
    copy += [&](int n) { log.append(QStringLiteral("b%1").arg(n)); };
    // event(1) logs only a1, so adding b to the copy did not change the original.
    event(1);
    copy(2);
    EXPECT_EQ(log, QStringList({"a1", "a2", "b2"}));
    log.clear();
    // After the move, copy is empty and moved fires both a and b.
    table::Event<int> moved = std::move(copy);
    EXPECT_TRUE(copy.empty());
    moved(3);
    EXPECT_EQ(log, QStringList({"a3", "b3"}));
    log.clear();
    event = [&](int n) {
        log.append(QStringLiteral("c%1").arg(n));
        event.clear();
        log.append(QStringLiteral("d%1").arg(n));
    };
    // The handler clears its own event, yet still logs d4. event(5) then finds nothing to run.
    event(4);
    event(5);
    EXPECT_EQ(log, QStringList({"c4", "d4"}));
    EXPECT_TRUE(event.empty());
    table::Event<int> quiet;
    quiet.addQuietWhileInitialising([&](int n) { log.append(QStringLiteral("q%1").arg(n)); });
    // An event holding only quiet handlers reports itself quiet. Adding one ordinary handler ends
    // that.
    EXPECT_TRUE(quiet.quietWhileInitialising());
    quiet += [&](int n) { log.append(QStringLiteral("r%1").arg(n)); };
    EXPECT_FALSE(quiet.quietWhileInitialising());
    log.clear();
    // fire(true, …) skips the quiet handler and logs only r6. fire(false, …) runs both, giving q7
    // then r7.
    quiet.fire(true, 6);
    quiet.fire(false, 7);
    EXPECT_EQ(log, QStringList({"r6", "q7", "r7"}));
}
