/*
 * Builds a three-level chain on the fixture's Kunden table: Objekte rows are linked to a customer
 * through O_KuNr, and ObjTaet activities are linked to an object through both customer and object
 * number. SetUp creates the two detail tables, adds customers 1 and 2, and calls setMaster before
 * opening each detail, so every cursor follows its master from the start. The helpers append
 * through the detail cursors, so link fields are filled from the current master and need not be
 * set. The tests then move, close, hold, post and refresh masters and check which detail rows are
 * visible and where the detail cursor stands.
 */
#include "tablefixture.h"

using table::FieldType;
using table::Table;

// Customers -> objects -> activities: a detail whose master is itself a detail.
class MasterDetailTest : public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        table::TableDef objDef;
        objDef.name = "Objekte.DB";
        objDef.fields = {{"O_Nr", FieldType::Integer, 0},
                         {"O_KuNr", FieldType::Integer, 0},
                         {"O_Name", FieldType::String, 30}};
        objDef.indexes = {{"O_IKunde", {"O_KuNr"}, true, false, false}};
        db->createTable(objDef);
        table::TableDef actDef;
        actDef.name = "ObjTaet.DB";
        actDef.fields = {{"T_Id", FieldType::AutoInc, 0},
                         {"T_KuNr", FieldType::Integer, 0},
                         {"T_ONr", FieldType::Integer, 0},
                         {"T_Text", FieldType::String, 30}};
        db->createTable(actDef);

        customers = std::make_unique<Table>(db, "Kunden");
        objects = std::make_unique<Table>(db, "Objekte");
        activities = std::make_unique<Table>(db, "ObjTaet");
        customers->open();
        addCustomer(*customers, 1, "Abel");
        addCustomer(*customers, 2, "Berg");
        objects->setMaster(customers.get(), {"Nr"}, {"O_KuNr"});
        objects->open();
        // Master and detail fields pair up by position: O_KuNr feeds T_KuNr and O_Nr feeds T_ONr.
        activities->setMaster(objects.get(), {"O_KuNr", "O_Nr"}, {"T_KuNr", "T_ONr"});
        activities->open();
    }

    // Only O_Nr and O_Name are set; O_KuNr comes from the customer the master cursor stands on.
    void addObject(int nr, const QString& name) {
        objects->append();
        (*objects)["O_Nr"] = nr;
        (*objects)["O_Name"] = name;
        objects->post();
    }
    void addActivity(const QString& text) {
        activities->append();
        (*activities)["T_Text"] = text;
        activities->post();
    }
    // The walk leaves t past its end, and on a master that also moves its details, so callers
    // reposition the cursor afterwards.
    static QStringList column(Table& t, const char* field) {
        QStringList r;
        for (t.first(); !t.eof(); t.next())
            r.append(t[field].asString());
        return r;
    }

    std::unique_ptr<Table> customers, objects, activities;
};

TEST_F(MasterDetailTest, LinkFieldsFilledOnInsertAndDetailsFollowTheMaster) {
    customers->first();
    addObject(10, "Haus Abel");
    addActivity("Treppe");
    addActivity("Rasen");
    // Both link fields were filled on insert from the masters: customer 1 and object 10.
    EXPECT_EQ((*activities)["T_KuNr"].asInteger(), 1);
    EXPECT_EQ((*activities)["T_ONr"].asInteger(), 10);

    customers->next();
    EXPECT_EQ(objects->recordCount(), 0);
    EXPECT_EQ(activities->recordCount(), 0); // the grand-detail follows through its master
    addObject(20, "Haus Berg");
    addActivity("Fenster");

    customers->first();
    EXPECT_EQ(column(*objects, "O_Name"), QStringList{"Haus Abel"});
    // column() left objects past its end; first() puts it back on Haus Abel so the activities
    // follow that object.
    objects->first();
    EXPECT_EQ(column(*activities, "T_Text"), (QStringList{"Treppe", "Rasen"}));
    customers->last();
    objects->first();
    EXPECT_EQ(column(*activities, "T_Text"), QStringList{"Fenster"});
}

TEST_F(MasterDetailTest, DetailPendingEditIsPostedWhenMasterMoves) {
    customers->first();
    addObject(10, "Haus Abel");
    objects->edit();
    (*objects)["O_Name"] = "Villa Abel";
    // Moving the master posts the pending detail edit instead of discarding it, so the new name is
    // there on return.
    customers->next();
    customers->first();
    EXPECT_EQ((*objects)["O_Name"].asString(), "Villa Abel");
}

TEST_F(MasterDetailTest, ClosedMasterShowsNoDetails) {
    customers->first();
    addObject(10, "Haus Abel");
    customers->close();
    // A closed master shows no details at all; unlinking it with nullptr shows the whole table
    // again.
    EXPECT_EQ(objects->recordCount(), 0);
    objects->setMaster(nullptr, {}, {});
    EXPECT_EQ(objects->recordCount(), 1);
}

TEST_F(MasterDetailTest, HeldDetailsFollowOnceWhenReleased) {
    customers->first();
    addObject(10, "Haus Abel");
    customers->holdDetails();
    // Holds are counted: two holds need two releases before the details follow the master's
    // current record.
    customers->holdDetails();
    customers->next();
    EXPECT_EQ(column(*objects, "O_Name"), QStringList{"Haus Abel"}); // still the first customer's
    customers->releaseDetails();
    EXPECT_EQ(column(*objects, "O_Name"), QStringList{"Haus Abel"}); // one hold is left
    customers->releaseDetails();
    EXPECT_EQ(objects->recordCount(), 0); // now the second customer's
    customers->releaseDetails();          // an extra release changes nothing
    customers->first();
    EXPECT_EQ(column(*objects, "O_Name"), QStringList{"Haus Abel"});
}

TEST_F(MasterDetailTest, ASearchCursorReadsNothingUntilItSearches) {
    Table search(db, "Kunden");
    // The search cursor is open but reads nothing, so it stands at eof until locate finds a
    // record.
    search.openForSearch();
    EXPECT_TRUE(search.isOpen());
    EXPECT_TRUE(search.eof());
    EXPECT_TRUE(search.locate({"Name"}, {"Berg"}));
    EXPECT_EQ(search["Nr"].asInteger(), 2);
    search.first();
    EXPECT_EQ(search["Nr"].asInteger(), 1);
    EXPECT_EQ(db->selectValue("SELECT max(Nr) FROM Kunden").toInt(), 2);
    // A query that finds no row gives back an invalid QVariant.
    EXPECT_FALSE(db->selectValue("SELECT Nr FROM Kunden WHERE Nr = ?", {5}).isValid());
}

TEST_F(MasterDetailTest, ADetailFreedByAnotherDetailsReactionIsNotCalled) {
    // A grid rebuilding its reader frees a second detail of the same master while the master
    // tells its details about a move.
    auto second = std::make_unique<Table>(db, "Objekte");
    second->setMaster(customers.get(), {"Nr"}, {"O_KuNr"});
    second->open();
    int reactions = 0;
    // The handler frees the other detail while the master is still telling its details about the
    // move; the master must go on working afterwards.
    objects->afterScroll += [&](Table&) {
        ++reactions;
        second.reset();
    };
    customers->first();
    customers->next();
    EXPECT_EQ(second, nullptr);
    EXPECT_GE(reactions, 1);
    customers->first();
    EXPECT_EQ((*customers)["Nr"].asInteger(), 1);
}

// Posting the master (a head whose sums were written) keeps the detail on the
// line being worked on; moving the master to another record starts its details
// from the first.
TEST_F(MasterDetailTest, APostedMasterKeepsTheDetailRow) {
    customers->first();
    addObject(10, "Haus Abel");
    addObject(11, "Garage Abel");
    addObject(12, "Hof Abel");
    objects->first();
    objects->next();
    ASSERT_EQ((*objects)["O_Nr"].asInteger(), 11);
    // The detail's refresh and the master's post and refresh all keep the detail on object 11.
    objects->refresh();
    customers->edit();
    (*customers)["Name"] = "Abel & Co";
    customers->post();
    EXPECT_EQ((*objects)["O_Nr"].asInteger(), 11);
    customers->refresh();
    EXPECT_EQ((*objects)["O_Nr"].asInteger(), 11);
    customers->next();
    customers->first();
    // Moving the master away and back starts the details from the first object, Nr 10.
    EXPECT_EQ((*objects)["O_Nr"].asInteger(), 10);
}

// A text link compares exactly although the detail's index ignores case.
TEST_F(MasterDetailTest, ATextLinkOnACaseInsensitiveIndexShowsTheExactlyEqualRows) {
    table::TableDef notesDef;
    notesDef.name = "Notizen.DB";
    notesDef.fields = {{"N_Id", FieldType::AutoInc, 0},
                       {"N_Name", FieldType::String, 20},
                       {"N_Text", FieldType::String, 30}};
    notesDef.indexes = {{"N_IName", {"N_Name"}, true, false, false}};
    db->createTable(notesDef);
    Table notes(db, "Notizen");
    notes.open();
    // Case variants of Abel are stored so that the case-insensitive index groups them together.
    for (const char* name : {"ABEL", "Abel", "abel", "Berg", "Abel"}) {
        notes.append();
        notes["N_Name"] = QString::fromLatin1(name);
        notes.post();
    }
    notes.close();
    // N_IName ignores case, yet the link compares exactly, so customer Abel sees only the two rows
    // spelled Abel, not ABEL or abel.
    notes.setIndexName("N_IName");
    notes.setMaster(customers.get(), {"Name"}, {"N_Name"});
    notes.open();
    customers->first();
    ASSERT_EQ((*customers)["Name"].asString(), QStringLiteral("Abel"));
    EXPECT_EQ(notes.recordCount(), 2);
    QStringList linked;
    for (notes.first(); !notes.eof(); notes.next())
        linked.append(notes["N_Name"].asString());
    EXPECT_EQ(linked, QStringList({"Abel", "Abel"}));
    // last() stays within the exactly equal rows instead of reaching a case variant sorted beside
    // them.
    notes.last();
    EXPECT_EQ(notes["N_Name"].asString(), QStringLiteral("Abel"));
    customers->next();
    EXPECT_EQ(column(notes, "N_Name"), QStringList{"Berg"});
}
