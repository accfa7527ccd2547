/*
 * Exercises the table cursor on the fixture's database: key order, lookup of table names,
 * navigation flags, bookmarks, how several cursors see each other's appends, edits and deletes,
 * and the edit, insert and cancel states. It also covers read-field subsets, key violations,
 * appendRecord, calculated fields, emptiness checks and writing after a table is recreated. Each
 * test opens its own Table objects on db. A second Table on the same db plays another cursor of
 * the program. A second Database::open on dir.path() plays another workstation, which only sees
 * changes after refresh.
 */
#include "platform/table/backend.h"
#include "tablefixture.h"

#include <QDate>

using table::Table;
using table::TableError;

// The rows go in with keys 3, 1, 2 but read back as Anton, Berta, Cäsar, so reading follows the
// key and not the order of appending.
TEST_F(TableTest, AppendedRowsReadBackInKeyOrder) {
    Table t(db, "kunden");
    t.open();
    addCustomer(t, 3, "Cäsar");
    addCustomer(t, 1, "Anton");
    addCustomer(t, 2, "Berta");
    EXPECT_EQ(names(t), (QStringList{"Anton", "Berta", "Cäsar"}));
    EXPECT_EQ(t.recordCount(), 3);
}

TEST_F(TableTest, TableNameFoundWithoutCaseAndExtension) {
    // Each spelling must pass both exists and open. The one unknown name must make open throw
    // TableError and not yield a table.
    for (const char* name : {"Kunden.DB", "KUNDEN", "kunden.db"}) {
        EXPECT_TRUE(db->exists(name)) << name;
        Table t(db, name);
        EXPECT_NO_THROW(t.open()) << name;
    }
    EXPECT_FALSE(db->exists("Firmen.DB"));
    Table missing(db, "Firmen.DB");
    EXPECT_THROW(missing.open(), TableError);
}

TEST_F(TableTest, NavigationFlagsAndRecNo) {
    Table t(db, "Kunden");
    t.open();
    // On an empty table both eof and bof hold and recNo is 0.
    EXPECT_TRUE(t.eof());
    EXPECT_TRUE(t.bof());
    EXPECT_EQ(t.recNo(), 0);
    for (int i = 1; i <= 5; ++i)
        addCustomer(t, i, QStringLiteral("K%1").arg(i));
    t.first();
    EXPECT_TRUE(t.bof());
    EXPECT_FALSE(t.eof());
    EXPECT_EQ(t.recNo(), 1);
    t.prior(); // already at the first record
    EXPECT_TRUE(t.bof());
    EXPECT_EQ(t["Nr"].asInteger(), 1);
    // From record 1, moveBy(3) lands on record 1 + 3 = 4.
    t.moveBy(3);
    EXPECT_EQ(t.recNo(), 4);
    t.last();
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t["Nr"].asInteger(), 5);
    t.next(); // stays on the last record
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t["Nr"].asInteger(), 5);
    // A jump to a middle record clears both eof and bof.
    t.setRecNo(2);
    EXPECT_EQ(t["Nr"].asInteger(), 2);
    EXPECT_FALSE(t.eof());
    EXPECT_FALSE(t.bof());
}

TEST_F(TableTest, BookmarkReturnsToRecordAfterOrderChange) {
    Table t(db, "Kunden");
    t.open();
    addCustomer(t, 1, "Zeller");
    addCustomer(t, 2, "Abel");
    t.first();
    // The mark is taken on Zeller, which is first in key order (Nr 1). In IName order Abel comes
    // first, so the mark must find Zeller again, now as record 2.
    const auto mark = t.bookmark();
    t.setIndexName("IName");
    t.first();
    EXPECT_EQ(t["Name"].asString(), "Abel");
    ASSERT_TRUE(t.bookmarkValid(mark));
    t.gotoBookmark(mark);
    EXPECT_EQ(t["Name"].asString(), "Zeller");
    EXPECT_EQ(t.recNo(), 2);
}

TEST_F(TableTest, CursorsOfOneDatabaseSeeEachOthersRowsAndOtherWorkstationsAfterRefresh) {
    Table a(db, "Kunden");
    Table b(db, "Kunden");
    // A second Database on the same directory stands for another workstation. scratch() supplies
    // its options.
    auto other = table::Database::open(dir.path(), scratch());
    Table c(other, "Kunden");
    a.open();
    b.open();
    c.open();
    addCustomer(a, 1, "Anton");
    // A second cursor of the same program sees the row at once ...
    EXPECT_EQ(b.recordCount(), 1);
    EXPECT_TRUE(b.locate({"Name"}, {"Anton"}));
    // ... another workstation after its refresh.
    EXPECT_EQ(c.recordCount(), 0);
    c.refresh();
    EXPECT_EQ(c.recordCount(), 1);
    EXPECT_EQ(c["Name"].asString(), "Anton");
}

TEST_F(TableTest, ALoopGoesOnWhenItsRecordIsDeletedThroughAnotherCursor) {
    Table loop(db, "Kunden");
    Table other(db, "Kunden");
    loop.open();
    other.open();
    for (int i = 1; i <= 5; ++i)
        addCustomer(loop, i, QStringLiteral("K%1").arg(i));
    QList<int> seen;
    // Other deletes 2 while the loop stands on it, so next goes on to 3. On 3 it deletes 4, which
    // is skipped. On 5 it deletes the last row, which ends the loop. That gives seen = 1, 2, 3, 5,
    // with rows 1 and 3 left.
    for (loop.first(); !loop.eof(); loop.next()) {
        const int nr = loop["Nr"].asInteger();
        seen.append(nr);
        if (nr == 2 || nr == 5) { // the current record, and the last one
            ASSERT_TRUE(other.locate({"Nr"}, {nr}));
            other.deleteRecord();
        }
        if (nr == 3) { // a record further on
            ASSERT_TRUE(other.locate({"Nr"}, {4}));
            other.deleteRecord();
        }
    }
    EXPECT_EQ(seen, (QList<int>{1, 2, 3, 5}));
    EXPECT_EQ(loop.recordCount(), 2);

    // Backwards from a removed record lands on the one before it.
    addCustomer(loop, 6, "K6");
    addCustomer(loop, 7, "K7");
    // The rows are now 1, 3, 6 and 7. The loop stands on 6, other deletes 6, and prior from the
    // vanished row lands on 3.
    ASSERT_TRUE(loop.locate({"Nr"}, {6}));
    ASSERT_TRUE(other.locate({"Nr"}, {6}));
    other.deleteRecord();
    loop.prior();
    EXPECT_EQ(loop["Nr"].asInteger(), 3);
}

TEST_F(TableTest, AChangeThroughAnotherCursorIsReadWhenMovingOnto) {
    Table a(db, "Kunden");
    Table b(db, "Kunden");
    a.open();
    b.open();
    addCustomer(a, 1, "Anton");
    addCustomer(a, 2, "Berta");
    b.first();
    ASSERT_TRUE(a.locate({"Nr"}, {2}));
    a.edit();
    a["Name"] = "Bertha";
    a.post();
    // b stood on record 1 before a changed record 2. Moving onto record 2 reads the stored
    // "Bertha", not a stale copy.
    b.next();
    EXPECT_EQ(b["Name"].asString(), "Bertha");
}

TEST_F(TableTest, DeleteMovesToFollowingRecord) {
    Table t(db, "Kunden");
    t.open();
    for (int i = 1; i <= 3; ++i)
        addCustomer(t, i, QStringLiteral("K%1").arg(i));
    // Deleting record 2 of 1, 2, 3 leaves the cursor on 3. Deleting 3 leaves it on 1. A third
    // delete empties the table, and a fourth has nothing to delete and throws.
    t.setRecNo(2);
    t.deleteRecord();
    EXPECT_EQ(t["Nr"].asInteger(), 3);
    EXPECT_EQ(t.recordCount(), 2);
    t.deleteRecord(); // the last one: the cursor falls back on the new last record
    EXPECT_EQ(t["Nr"].asInteger(), 1);
    t.deleteRecord();
    EXPECT_TRUE(t.isEmpty());
    EXPECT_TRUE(t.eof());
    EXPECT_THROW(t.deleteRecord(), TableError);
}

TEST_F(TableTest, DeleteLoopRemovesEveryRecord) {
    Table t(db, "Kunden");
    t.open();
    for (int i = 1; i <= 10; ++i)
        addCustomer(t, i, QStringLiteral("K%1").arg(i));
    int deleted = 0;
    t.first();
    // Each delete leaves the cursor on a neighbouring row, so the loop never calls next. Ten rows
    // take exactly ten deletes.
    while (!t.eof() && !t.isEmpty()) {
        t.deleteRecord();
        ++deleted;
    }
    EXPECT_EQ(deleted, 10);
    t.refresh();
    EXPECT_EQ(t.recordCount(), 0);
}

TEST_F(TableTest, EditOnEmptyTableStartsInsert) {
    Table t(db, "Kunden");
    t.open();
    // edit on an empty table starts Insert. The second edit keeps the pending Nr = 1 instead of
    // starting another blank record.
    t.edit();
    EXPECT_EQ(t.state(), table::TableState::Insert);
    t["Nr"] = 1;
    t.edit(); // a second edit does not start another record
    EXPECT_EQ(t.state(), table::TableState::Insert);
    EXPECT_EQ(t["Nr"].asInteger(), 1);
}

TEST_F(TableTest, MovingOffEditedRecordPostsIt) {
    Table t(db, "Kunden");
    t.open();
    addCustomer(t, 1, "Anton");
    addCustomer(t, 2, "Berta");
    t.first();
    t.edit();
    t["Ort"] = "Köln";
    // next from an edited record posts it and returns to Browse, so Köln is stored when first
    // reads it back.
    t.next();
    EXPECT_EQ(t.state(), table::TableState::Browse);
    t.first();
    EXPECT_EQ(t["Ort"].asString(), "Köln");
}

TEST_F(TableTest, CancelRestoresValuesAndCloseDiscards) {
    Table t(db, "Kunden");
    t.open();
    addCustomer(t, 1, "Anton");
    t.edit();
    t["Name"] = "Geändert";
    // cancel restores the value read before the edit. Closing with an unposted edit discards it,
    // so after reopening the name is Anton again.
    t.cancel();
    EXPECT_EQ(t["Name"].asString(), "Anton");
    t.edit();
    t["Name"] = "Verworfen";
    t.close();
    t.open();
    EXPECT_EQ(t["Name"].asString(), "Anton");
}

TEST_F(TableTest, WritingFieldsOutsideEditModeOrReadOnlyIsRefused) {
    Table t(db, "Kunden");
    t.open();
    addCustomer(t, 1, "Anton");
    // Assigning a field in Browse throws. A read-only cursor refuses each of edit, append and
    // delete.
    EXPECT_THROW(t["Name"] = "X", TableError);
    Table ro(db, "Kunden");
    ro.setReadOnly(true);
    ro.open();
    EXPECT_THROW(ro.edit(), TableError);
    EXPECT_THROW(ro.append(), TableError);
    EXPECT_THROW(ro.deleteRecord(), TableError);
}

// A walk reading only some fields keeps the index order past its read-ahead
// blocks, reads the others as null, refuses writes, and reads every field
// again once the subset is cleared.
TEST_F(TableTest, ReadFieldsSubsetWalksInOrderAndRefusesWrites) {
    Table t(db, "Kunden");
    t.open();
    QList<int> expected;
    for (int nr = 1; nr <= 60; ++nr) {
        t.append();
        t["Nr"] = nr;
        t["Name"] = QStringLiteral("Name%1").arg(100 - nr);
        t["Ort"] = QStringLiteral("Ort%1").arg(nr % 3);
        t["Umsatz"] = nr * 10;
        t.post();
    }
    // The expected list assumes IOrtName sorts by Ort, then Name. Names are Name(100 - nr), so
    // within one Ort a higher nr sorts first. For Ort0 the order is nr 60, 57, …, 3, so the first
    // value expected is 600.
    for (int ort = 0; ort < 3; ++ort)
        for (int nr = 60; nr >= 1; --nr)
            if (nr % 3 == ort)
                expected.append(nr * 10);
    Table walk(db, "Kunden");
    walk.setIndexName("IOrtName");
    walk.open();
    // A subset of read fields makes the cursor read-only, and Nr reads as null.
    walk.setReadFields({"Umsatz"});
    EXPECT_TRUE(walk.isReadOnly());
    QList<int> seen;
    for (walk.first(); !walk.eof(); walk.next()) {
        seen.append(walk["Umsatz"].asInteger());
        EXPECT_TRUE(walk["Nr"].isNull());
    }
    EXPECT_EQ(seen, expected);
    EXPECT_THROW(walk.edit(), TableError);
    EXPECT_THROW(walk.append(), TableError);
    EXPECT_THROW(walk.deleteRecord(), TableError);
    // A field name the table lacks is refused.
    EXPECT_THROW(walk.setReadFields({"Unbekannt"}), TableError);
    // Clearing the subset reads all fields again. The first row in IOrtName order is nr 60, named
    // Name(100 - 60) = Name40.
    walk.setReadFields({});
    EXPECT_FALSE(walk.isReadOnly());
    walk.first();
    EXPECT_EQ(walk["Nr"].asInteger(), 60);
    EXPECT_EQ(walk["Name"].asString(), "Name40");
}

TEST_F(TableTest, DuplicatePrimaryKeyIsKeyViolationAndStaysInInsert) {
    Table t(db, "Kunden");
    t.open();
    addCustomer(t, 1, "Anton");
    t.append();
    t["Nr"] = 1;
    // A duplicate Nr raises KeyViolation with the engine's message. The record stays in Insert, so
    // the key can be changed to 2 and posted, giving 2 rows.
    try {
        t.post();
        FAIL() << "expected a key violation";
    } catch (const TableError& e) {
        EXPECT_EQ(e.kind(), TableError::KeyViolation);
        EXPECT_EQ(e.message(), "Schlüsselverletzung.");
    }
    EXPECT_EQ(t.state(), table::TableState::Insert);
    t["Nr"] = 2;
    t.post();
    EXPECT_EQ(t.recordCount(), 2);
}

TEST_F(TableTest, SeveralCursorsMoveIndependently) {
    Table a(db, "Kunden");
    a.open();
    for (int i = 1; i <= 3; ++i)
        addCustomer(a, i, QStringLiteral("K%1").arg(i));
    Table b(db, "Kunden");
    b.open();
    a.first();
    b.last();
    EXPECT_EQ(a["Nr"].asInteger(), 1);
    EXPECT_EQ(b["Nr"].asInteger(), 3);
}

TEST_F(TableTest, AppendRecordTakesValuesInFieldOrder) {
    Table t(db, "Kunden");
    t.open();
    // Values fill fields in order, and a null QVariant leaves Ort null. "01.02.2003" is read day
    // first as 1 February 2003.
    t.appendRecord({7, "Anton", QVariant(), "01.02.2003", true});
    EXPECT_EQ(t["Seit"].asDate(), QDate(2003, 2, 1));
    EXPECT_TRUE(t["Ort"].isNull());
    // Unlike post, a refused appendRecord ends in Browse. A day of 32 is refused too, and refresh
    // shows neither failed call stored a row.
    EXPECT_THROW(t.appendRecord({7, "Doppelt"}), TableError);
    EXPECT_EQ(t.state(), table::TableState::Browse);
    EXPECT_THROW(t.appendRecord({8, "Falsches Datum", QVariant(), "32.01.2003"}), TableError);
    t.refresh();
    EXPECT_EQ(t.recordCount(), 1);
}

TEST_F(TableTest, FieldEventsAttachBeforeOpenAndSurviveCalculatedFields) {
    Table t(db, "Kunden");
    int changes = 0;
    // Field handlers and the calculated field are attached before open, yet both take effect. One
    // added row fires onChange once and calculates "1 Anton".
    t["Name"].onChange += [&changes](table::Field&) { ++changes; };
    t.addCalculatedField("Anzeige", table::FieldType::String, 40);
    t.onCalcFields +=
        [](Table& x) { x["Anzeige"] = x["Nr"].asString() + " " + x["Name"].asString(); };
    t.open();
    addCustomer(t, 1, "Anton");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(t["Anzeige"].asString(), "1 Anton");
}

// A loop asks on every step whether its view is empty; the answer follows
// deletes through another cursor, through a statement and by another
// workstation.
TEST_F(TableTest, EmptinessFollowsDeletesElsewhere) {
    Table a(db, "Kunden");
    Table b(db, "Kunden");
    a.open();
    b.open();
    addCustomer(a, 1, "Anton");
    addCustomer(a, 2, "Berta");
    {
        // Inside one transaction, a is not yet empty after b deletes row 1, because row 2 remains.
        // It is empty only after the SQL statement removes row 2.
        table::Transaction tx(*db);
        a.first();
        EXPECT_FALSE(a.isEmpty());
        ASSERT_TRUE(b.locate({"Nr"}, {1}));
        b.deleteRecord();
        EXPECT_FALSE(a.isEmpty());
        db->execSql(QStringLiteral("DELETE FROM Kunden WHERE Nr = 2"));
        EXPECT_TRUE(a.isEmpty());
        tx.commit();
    }
    addCustomer(a, 3, "Cäsar");
    {
        table::Transaction tx(*db);
        a.first();
        EXPECT_FALSE(a.isEmpty());
        tx.commit();
    }
    // Another workstation deletes Cäsar, the only row left.
    auto other = table::Database::open(dir.path(), scratch());
    Table c(other, "Kunden");
    c.open();
    ASSERT_TRUE(c.locate({"Nr"}, {3}));
    c.deleteRecord();
    // Read in an earlier transaction: asked of the file again.
    table::Transaction tx(*db);
    EXPECT_TRUE(a.isEmpty());
    tx.commit();
}

// Cursors of a table share its write statements; a table made anew with
// other fields, here by another workstation, is written with statements of
// its own fields, also where a field the old one had in a place is another now.
TEST_F(TableTest, ATableMadeAnewIsWrittenWithItsOwnFields) {
    {
        // The first block writes through an insert and an update on the old field layout before
        // the table is dropped.
        Table before(db, "Kunden");
        before.open();
        before.appendRecord({1, "Abel", "Köln"});
        before.edit();
        before["Ort"] = "Bonn";
        before.post();
    }
    {
        auto other = table::Database::open(dir.path(), scratch());
        other->dropTable("Kunden");
        table::TableDef def = customerDef();
        // Kurz goes in at position 1, so the fields that were second and third move one place on.
        def.fields.insert(1, {"Kurz", table::FieldType::String, 5});
        other->createTable(def);
    }
    Table after(db, "Kunden");
    after.open();
    // With the new layout the values map to Nr 2, Kurz "AB", Name "Berg" and Ort "Trier". The
    // SELECT below checks that each value, including the edited Ort, landed in its own column.
    after.appendRecord({2, "AB", "Berg", "Trier"});
    after.edit();
    after["Ort"] = "Essen";
    after.post();
    auto s = db->connection().prepare("SELECT Kurz, Name, Ort FROM Kunden WHERE Nr = 2");
    ASSERT_TRUE(s->step());
    EXPECT_EQ(s->text(0), "AB");
    EXPECT_EQ(s->text(1), "Berg");
    EXPECT_EQ(s->text(2), "Essen");
}
