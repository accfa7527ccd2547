/*
 * Tests the rules given to table::addRowOwner, under which a detail row may only name a master
 * number that a master row holds. SetUp builds the masters Objekte (1 and 2, never 7) and the
 * details ObjTaet, adds one owner linking TS_Objekt to O_Nr, and opens a detail cursor that
 * follows the master cursor, so appending under activities takes TS_Objekt from the current
 * object. Each test then drives posts, edits, moves, deletes and cancels and checks what is stored
 * by plain SQL through rowsOf, since the cursors could show rows not yet written.
 */
#include "platform/table/rowowners.h"
#include "tablefixture.h"

using table::FieldType;
using table::Table;
using table::TableError;
using table::TableState;

// Objects own their activities by number: the rows of an activity name the
// object's O_Nr.
class RowOwnersTest : public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        table::TableDef objDef;
        objDef.name = "Objekte.DB";
        objDef.fields = {{"O_ID", FieldType::Integer, 0},
                         {"O_Nr", FieldType::Integer, 0},
                         {"O_Name", FieldType::String, 30}};
        objDef.indexes = {{"O_INr", {"O_Nr"}, true, true, false}};
        db->createTable(objDef);
        table::TableDef actDef;
        actDef.name = "ObjTaet.DB";
        actDef.fields = {{"TS_ID", FieldType::AutoInc, 0},
                         {"TS_Objekt", FieldType::Integer, 0},
                         {"TS_Text", FieldType::String, 30}};
        actDef.indexes = {{"I_TsObjekt", {"TS_Objekt"}, true, false, false}};
        db->createTable(actDef);

        table::RowOwner owner;
        // The table was created as ObjTaet.DB, but removed reports the file back exactly as
        // spelled here; ANewMasterStartsWithoutRowsLeftUnderItsNumber compares the string
        // "ObjTaet.db 3 2", so changing the case here changes that expectation.
        owner.detail = "ObjTaet.db";
        owner.detailField = "TS_Objekt";
        owner.master = "Objekte.DB";
        owner.masterField = "O_Nr";
        // The text of the expected NoMaster error comes from here: for the number 7 it gives
        // "Objekt 7 fehlt", the message expectRefusedForObject7 checks.
        owner.refusal = [](const QVariant& v) {
            return QStringLiteral("Objekt %1 fehlt").arg(v.toInt());
        };
        // Logs one line per call as file, number and count; two rows removed under number 3 give
        // "ObjTaet.db 3 2".
        owner.removed = [this](const QString& file, const QVariant& v, int count) {
            removedLog.append(QStringLiteral("%1 %2 %3").arg(file).arg(v.toInt()).arg(count));
        };
        table::addRowOwner(owner);

        objects = std::make_unique<Table>(db, "Objekte");
        // Set before open so the master cursor runs and locates by O_Nr.
        objects->setIndexName("O_INr");
        activities = std::make_unique<Table>(db, "ObjTaet");
        objects->open();
        addObject(1, 1, "Haus A");
        addObject(2, 2, "Haus B");
        // The link is set before the detail index and open, so the detail cursor opens already
        // limited to the current object's rows.
        activities->setMaster(objects.get(), {"O_Nr"}, {"TS_Objekt"});
        activities->setIndexName("I_TsObjekt");
        activities->open();
    }
    void TearDown() override { table::clearRowOwners(); }

    void addObject(int id, int nr, const QString& name) {
        objects->append();
        (*objects)["O_ID"] = id;
        (*objects)["O_Nr"] = nr;
        (*objects)["O_Name"] = name;
        objects->post();
    }
    // Counts with SQL straight on the file, so a row still pending in a cursor is not counted.
    int rowsOf(int objectNr) {
        return db->selectValue("SELECT COUNT(*) FROM ObjTaet WHERE TS_Objekt = ?", {objectNr})
            .toInt();
    }
    // ASSERT_TRUE inside a void helper ends only the helper; the test goes on even when the object
    // is not found.
    void goToObject(int nr) { ASSERT_TRUE(objects->locate({"O_Nr"}, {nr})); }
    // The post refuses the row: object 7 is missing.
    static void expectRefusedForObject7(Table& rows) {
        try {
            rows.post();
            FAIL() << "stored";
        } catch (const TableError& e) {
            EXPECT_EQ(e.kind(), TableError::NoMaster);
            EXPECT_EQ(e.message(), "Objekt 7 fehlt");
        }
    }

    std::unique_ptr<Table> objects, activities;
    QStringList removedLog;
};

TEST_F(RowOwnersTest, ARowForAMissingMasterIsRefusedAndDroppedWhoeverWritesIt) {
    Table other(db, "ObjTaet"); // a cursor of its own, no link
    other.open();
    struct Case {
        int objectNr;
        bool stored;
    };
    // 0 is stored although no object 0 exists, so a zero number counts as naming no master; 2 has
    // its object, and 7 must be refused.
    for (const Case c : {Case{7, false}, Case{0, true}, Case{2, true}}) {
        SCOPED_TRACE(c.objectNr);
        other.append();
        other["TS_Objekt"] = c.objectNr;
        other["TS_Text"] = "Treppe";
        if (c.stored) {
            other.post();
            continue;
        }
        expectRefusedForObject7(other);
        EXPECT_EQ(other.state(), TableState::Browse); // nothing left to post again
        EXPECT_EQ(rowsOf(7), 0);
    }
}

// An update is asked for its master only when it names another one: a row
// that keeps its number neither gains nor loses a master by the change, and
// one left without its master by an earlier version is still corrected.
TEST_F(RowOwnersTest, AnUpdateIsAskedForTheMasterOnlyWhenItNamesAnotherOne) {
    Table other(db, "ObjTaet"); // a cursor of its own, no link
    other.open();
    other.append();
    other["TS_Objekt"] = 2;
    other["TS_Text"] = "Treppe";
    other.post();
    // Plain SQL with no cascade, so the posted row is left naming a master that is gone.
    db->execSql("DELETE FROM Objekte WHERE O_Nr = 2"); // the row stays behind
    struct Case {
        const char* field;
        QVariant value;
        bool stored;
    };
    // Changing the text, or writing the same number 2 again, is stored although object 2 is gone;
    // only 7 is refused, and moving to 1 corrects the orphan, which the final rowsOf(1) shows.
    for (const Case& c : {Case{"TS_Text", "Fenster", true}, Case{"TS_Objekt", 2, true},
                          Case{"TS_Objekt", 7, false}, Case{"TS_Objekt", 1, true}}) {
        SCOPED_TRACE(QStringLiteral("%1 = %2").arg(c.field, c.value.toString()).toStdString());
        other.edit();
        other[c.field] = c.value;
        if (c.stored) {
            EXPECT_NO_THROW(other.post());
            EXPECT_EQ(other[c.field].value().toString(), c.value.toString());
            continue;
        }
        expectRefusedForObject7(other);
        // The refused edit is cancelled before the next case calls edit on the same cursor.
        other.cancel();
        EXPECT_EQ(rowsOf(7), 0);
    }
    EXPECT_EQ(rowsOf(1), 1);
}

TEST_F(RowOwnersTest, AnEditOfARowWhoseMasterWentIsRefusedOnceAndDropped) {
    goToObject(2);
    activities->append();
    (*activities)["TS_Text"] = "Treppe";
    activities->post();
    activities->edit();
    (*activities)["TS_Text"] = "Fenster";
    // Another workstation deletes the object and its rows meanwhile.
    db->execSql("DELETE FROM Objekte WHERE O_Nr = 2");
    // Both rows go by SQL, so the post fails; the master moves after it must not throw, which
    // shows the dropped edit is not tried again.
    db->execSql("DELETE FROM ObjTaet WHERE TS_Objekt = 2");
    EXPECT_THROW(activities->post(), TableError);
    EXPECT_EQ(activities->state(), TableState::Browse);
    EXPECT_NO_THROW(objects->first());
    EXPECT_NO_THROW(objects->next());
}

TEST_F(RowOwnersTest, AnEditOfARecordDeletedElsewhereFailsOnceAndLeavesTheRowsAsTheyAre) {
    goToObject(1);
    activities->append();
    (*activities)["TS_Text"] = "Treppe";
    activities->post();
    activities->edit();
    (*activities)["TS_Text"] = "Fenster";
    // Object 1 still exists, so the failure expected is RecordDeleted, not NoMaster.
    db->execSql("DELETE FROM ObjTaet");
    try {
        activities->post();
        FAIL() << "stored";
    } catch (const TableError& e) {
        EXPECT_EQ(e.kind(), TableError::RecordDeleted);
    }
    EXPECT_EQ(activities->state(), TableState::Browse);
    EXPECT_TRUE(activities->isEmpty());
    // Moving on asks nothing more of the row that is gone.
    EXPECT_NO_THROW(objects->next());
    EXPECT_NO_THROW(objects->first());
}

TEST_F(RowOwnersTest, PendingDetailRowsAreStoredBeforeTheMasterMovesOrGoes) {
    // The master's delete cascade, as the record rules bind it.
    int seenByCascade = -1;
    // The count taken here is 1 only if the pending appended row was posted before the delete
    // cascade ran.
    objects->beforeDelete += [&](Table& t) {
        const int nr = t["O_Nr"].asInteger();
        seenByCascade = rowsOf(nr);
        db->execSqlOn("ObjTaet", "DELETE FROM ObjTaet WHERE TS_Objekt = ?", {nr});
    };
    struct Case {
        const char* what;
        std::function<void()> act;
        int rowsOfTwo; // afterwards
    };
    // Moving the master posts the pending row, which stays (1); deleting the master posts it first
    // and the cascade then removes it (0).
    const Case cases[] = {
        {"another record", [&] { objects->first(); }, 1},
        {"deleted", [&] { objects->deleteRecord(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied before each case so both counts start from zero.
        db->execSql("DELETE FROM ObjTaet");
        activities->refresh();
        goToObject(2);
        activities->append();
        (*activities)["TS_Text"] = "Treppe";
        c.act();
        EXPECT_EQ(activities->state(), TableState::Browse);
        EXPECT_EQ(rowsOf(2), c.rowsOfTwo);
    }
    EXPECT_EQ(seenByCascade, 1); // the cascade saw, and removed, the pending row
    EXPECT_EQ(db->selectValue("SELECT COUNT(*) FROM ObjTaet").toInt(), 0);
}

TEST_F(RowOwnersTest, APendingRowGoesBeforeItsMasterTakesAnotherNumber) {
    int storedBeforeRenumber = -1;
    // Counting inside beforePost shows the pending row was stored under the old number 2 before
    // the master's number changes to 5.
    objects->beforePost += [&](Table&) { storedBeforeRenumber = rowsOf(2); };
    goToObject(2);
    activities->append();
    (*activities)["TS_Text"] = "Treppe";
    objects->edit();
    (*objects)["O_Nr"] = 5;
    objects->post();
    EXPECT_EQ(storedBeforeRenumber, 1);
}

TEST_F(RowOwnersTest, RowsTypedForANewMasterThatIsCancelledAreDropped) {
    objects->append();
    (*objects)["O_ID"] = 3;
    (*objects)["O_Nr"] = 3;
    // TS_Objekt is filled with 3, a number only the unsaved master holds.
    activities->append(); // linked to the unsaved 3
    (*activities)["TS_Text"] = "Treppe";
    objects->cancel();
    EXPECT_EQ(activities->state(), TableState::Browse);
    objects->first();
    EXPECT_EQ(rowsOf(3), 0);
}

TEST_F(RowOwnersTest, ANewMasterStartsWithoutRowsLeftUnderItsNumber) {
    // Two rows under 3 and one under 2 are left without any master.
    db->execSql("INSERT INTO ObjTaet(TS_Objekt, TS_Text) VALUES(3, 'alt'), (3, 'alt'), (2, 'B')");
    // A post that fails after the removal keeps them: one transaction.
    objects->append();
    (*objects)["O_ID"] = 1; // taken
    (*objects)["O_Nr"] = 3;
    EXPECT_THROW(objects->post(), TableError);
    objects->cancel();
    // Both rows under 3 remain and nothing was logged, so their removal went back with the failed
    // post.
    EXPECT_EQ(rowsOf(3), 2);
    EXPECT_TRUE(removedLog.isEmpty());

    // This time the post succeeds: the two rows under 3 go, with one removed call for both.
    addObject(3, 3, "Haus C");
    EXPECT_EQ(rowsOf(3), 0);
    EXPECT_EQ(rowsOf(2), 1); // another master's rows stay
    EXPECT_EQ(removedLog, QStringList{"ObjTaet.db 3 2"});
    // The detail cursor now follows object 3, under which nothing is left.
    EXPECT_EQ(activities->recordCount(), 0);
}

// Incoming invoices are numbered by their suppliers: two may share a number,
// and the payments named by it belong to the one already stored.
TEST_F(RowOwnersTest, ANewMasterSharingTheNumberOfAStoredOneLeavesItsRows) {
    table::TableDef headDef;
    headDef.name = "OERkopf.DB";
    headDef.fields = {{"R_ID", FieldType::Integer, 0}, {"R_Nr", FieldType::String, 20}};
    headDef.indexes = {{"R_INr", {"R_Nr"}, true, false, false}};
    db->createTable(headDef);
    table::TableDef paymentDef;
    paymentDef.name = "ERZahl.DB";
    paymentDef.fields = {{"OZ_ID", FieldType::AutoInc, 0}, {"OZ_RgNo", FieldType::String, 20}};
    paymentDef.indexes = {{"I_RgNo", {"OZ_RgNo"}, true, false, false}};
    db->createTable(paymentDef);
    // No refusal or removed callback is given for this owner, so both stay empty.
    table::addRowOwner({"ERZahl.db", "OZ_RgNo", "OERkopf.DB", "R_Nr", {}, {}});
    Table heads(db, "OERkopf");
    heads.open();
    // Head 1 is posted and then gets a payment for 1001; head 2 is posted with the same number,
    // and the count afterwards shows that payment was kept.
    for (const int id : {1, 2}) {
        heads.append();
        heads["R_ID"] = id;
        heads["R_Nr"] = "1001";
        heads.post();
        if (id == 1)
            db->execSql("INSERT INTO ERZahl(OZ_RgNo) VALUES('1001')");
    }
    EXPECT_EQ(db->selectValue("SELECT COUNT(*) FROM ERZahl WHERE OZ_RgNo = '1001'").toInt(), 1);
}
