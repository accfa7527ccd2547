/*
 * Tests a registered row reference from Objekte.O_Kunde to Kunden.Nr. SetUp registers the
 * reference and stores one object naming a missing customer. Posting a row whose O_Kunde names no
 * customer throws InvalidValue and leaves the cursor in its state for correction. Zero, null and
 * unchanged stored values are stored, and so is a number the customer being posted takes. The last
 * test clears the registry and runs the same check from a field's onValidate, so it fires on
 * assignment.
 */
#include "platform/table/rowreferences.h"
#include "tablefixture.h"

using table::FieldType;
using table::Table;
using table::TableError;
using table::TableState;

// Objects name their customer (the fixture's customers, by Nr); an object
// does not belong to it.
class RowReferencesTest : public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        table::TableDef objects;
        objects.name = "Objekte.DB";
        objects.fields = {{"O_ID", FieldType::Integer, 0},
                          {"O_Kunde", FieldType::Integer, 0},
                          {"O_Name", FieldType::String, 30}};
        db->createTable(objects);
        db->execSql("INSERT INTO Kunden (Nr, Name) VALUES (5, 'Meier')");
        // Left by an earlier version: customer 9 never existed.
        db->execSql("INSERT INTO Objekte VALUES (1, 9, 'Alt')");

        // The second element follows the field name in the error message: for value 7, "O_Kunde:
        // Kunde 7 fehlt.".
        reference = {"Objekte", "O_Kunde", "Kunden.DB", "Nr", [](const QVariant& v) {
                         return std::pair<QString, QString>{
                             QString(), QStringLiteral(": Kunde %1 fehlt.").arg(v.toInt())};
                     }};
        table::addRowReference(reference);
        objekte = std::make_unique<Table>(db, "Objekte.DB");
        objekte->open();
    }
    // Clears the registry so the reference added in SetUp does not carry into the next test.
    void TearDown() override { table::clearRowReferences(); }

    int objectsOf(int customer) {
        return db->selectValue("SELECT COUNT(*) FROM Objekte WHERE O_Kunde = ?", {customer})
            .toInt();
    }

    table::RowReference reference;
    std::unique_ptr<Table> objekte;
};

TEST_F(RowReferencesTest, ANewRowNamingNoRecordIsRefusedAndKeptToBeCorrected) {
    struct Case {
        QVariant customer;
        bool stored;
    };
    // Customer 7 does not exist and is refused. 5 exists, and 0 and null are stored without a
    // matching customer.
    for (const Case& c : {Case{7, false}, Case{5, true}, Case{0, true}, Case{QVariant(), true}}) {
        SCOPED_TRACE(c.customer.toString().toStdString());
        Table other(db, "Objekte"); // any cursor, any name of the table
        other.open();
        other.append();
        other["O_Name"] = "Neu";
        other["O_Kunde"] = c.customer;
        if (c.stored) {
            EXPECT_NO_THROW(other.post());
            continue;
        }
        try {
            other.post();
            FAIL() << "stored";
        } catch (const TableError& e) {
            EXPECT_EQ(e.kind(), TableError::InvalidValue);
            EXPECT_EQ(e.fieldName(), "O_Kunde");
            EXPECT_EQ(e.message(), "O_Kunde: Kunde 7 fehlt.");
            // namingField puts the given label in place of the field name before the same message.
            EXPECT_EQ(e.namingField("„Kunde“"), "„Kunde“: Kunde 7 fehlt.");
        }
        // The row waits to be corrected; corrected, it is stored.
        EXPECT_EQ(other.state(), TableState::Insert);
        EXPECT_EQ(objectsOf(7), 0);
        other["O_Kunde"] = 5;
        EXPECT_NO_THROW(other.post());
    }
}

TEST_F(RowReferencesTest, AValueKeptAsReadIsNotAskedAgainAChangedOneIs) {
    ASSERT_TRUE(objekte->locate({"O_ID"}, {1}));
    objekte->edit();
    objekte->field("O_Name").setValue(QStringLiteral("Umbenannt"));
    // Set again to what it was: still the stored value.
    objekte->field("O_Kunde").setValue(9);
    EXPECT_NO_THROW(objekte->post());
    objekte->edit();
    objekte->field("O_Kunde").setValue(8);
    EXPECT_THROW(objekte->post(), TableError);
    // A refused post keeps the Edit state. The cancel then drops the change, and object 1 still
    // names customer 9.
    EXPECT_EQ(objekte->state(), TableState::Edit);
    objekte->cancel();
    EXPECT_EQ(objectsOf(9), 1);
}

TEST_F(RowReferencesTest, ARecordBeingPostedCountsForTheRowsItsPostWrites) {
    // A renumbering carries the new number into the objects before the
    // customer itself is written with it.
    Table customers(db, "Kunden.DB");
    customers.open();
    ASSERT_TRUE(customers.locate({"Nr"}, {5}));
    db->execSql("INSERT INTO Objekte VALUES (2, 5, 'B')");
    // The handler moves object 2 to customer 6 before the Kunden row holds Nr 6. The post succeeds
    // because the record being posted counts as existing.
    customers.beforePost += [this](Table&) {
        Table rows(db, "Objekte.DB");
        rows.open();
        ASSERT_TRUE(rows.locate({"O_ID"}, {2}));
        rows.edit();
        rows["O_Kunde"] = 6;
        rows.post();
    };
    customers.edit();
    customers["Nr"] = 6;
    EXPECT_NO_THROW(customers.post());
    EXPECT_EQ(objectsOf(6), 1);
}

TEST_F(RowReferencesTest, ATypedValueIsCheckedWhetherOrNotEveryStoreChecksIt) {
    // With the registry empty, only the onValidate handler checks, so 7 is refused at the
    // assignment itself rather than at post.
    table::clearRowReferences();
    Table other(db, "Objekte");
    other.open();
    other.field("O_Kunde").onValidate +=
        [this](table::Field& f) { table::RequireReferencedRecord(reference, f); };
    other.append();
    EXPECT_THROW(other["O_Kunde"] = 7, TableError);
    EXPECT_TRUE(other.field("O_Kunde").isNull()); // the refused value is not taken
    EXPECT_NO_THROW(other["O_Kunde"] = 5);
    EXPECT_NO_THROW(other["O_Kunde"] = 0);
}
