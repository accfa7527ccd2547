/*
 * Tests index ordering, key search, ranges, locate and lookup on the shared customer table
 * "Kunden". Each IndexTest opens the table and appends eight customers whose names mix umlauts, ß
 * and case, so that German collation shows in both order and matching. Tests select an index by
 * logical name, then check the order through names(), the current record after a search, and the
 * record count under a range. Some rebuild the indexes with descending definitions and open a
 * second Table to read them.
 */
#include "tablefixture.h"

#include <QDate>

using table::LocateOptions;
using table::Table;
using table::TableError;

class IndexTest : public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        t = std::make_unique<Table>(db, "Kunden");
        t->open();
        // Nr follows insertion order, so the primary order is this list. The pairs Müller/Mueller
        // and Straße/Strasser, and the lowercase "ober", expose how umlauts, ß and case are
        // collated.
        const struct {
            int nr;
            const char* name;
            const char* ort;
        } rows[] = {{1, "Zander", "Köln"}, {2, "Öztürk", "Bonn"},    {3, "ober", "Köln"},
                    {4, "Müller", "Bonn"}, {5, "Mueller", "Aachen"}, {6, "Abel", "Köln"},
                    {7, "Straße", "Bonn"}, {8, "Strasser", "Köln"}};
        for (const auto& r : rows)
            addCustomer(*t, r.nr, r.name, r.ort);
    }
    std::unique_ptr<Table> t;
};

TEST_F(IndexTest, GermanCaseInsensitiveOrder) {
    // Index names match without regard to case; indexName() then reports the stored spelling.
    t->setIndexName("iname"); // logical names without regard to case
    EXPECT_EQ(t->indexName(), "IName");
    // Umlauts sort as their base letter, case is ignored, ß as ss.
    EXPECT_EQ(names(*t), (QStringList{"Abel", "Mueller", "Müller", "ober", "Öztürk", "Straße",
                                      "Strasser", "Zander"}));
    // An empty name restores the primary order by Nr, so first() lands on Nr 1, Zander.
    t->setIndexName("");
    EXPECT_EQ(t->indexFieldNames(), QStringList{"Nr"});
    t->first();
    EXPECT_EQ((*t)["Name"].asString(), "Zander");
}

TEST_F(IndexTest, IndexDefinitionsAreEnumeratedAndPhysicalNamesTableQualified) {
    const auto defs = t->indexDefs();
    ASSERT_EQ(defs.size(), 2);
    EXPECT_EQ(defs[1].name, "IOrtName");
    EXPECT_EQ(defs[1].fields.join(";"), "Ort;Name");
    // The same logical name on another table does not clash.
    table::TableDef other = customerDef();
    other.name = "Lieferanten.DB";
    // Lieferanten reuses the same logical index names; creating it without an exception shows the
    // stored names are kept apart per table.
    EXPECT_NO_THROW(db->createTable(other));
    EXPECT_THROW(t->setIndexName("Gibtsnicht"), TableError);
}

TEST_F(IndexTest, CaseInsensitiveUniqueIndexRefusesUmlautVariants) {
    table::TableDef def;
    def.name = "Orte";
    def.fields = {{"Id", table::FieldType::Integer, 0}, {"Ort", table::FieldType::String, 30}};
    def.indexes = {{"UOrt", {"Ort"}, true, true, false}};
    db->createTable(def);
    Table o(db, "Orte");
    o.open();
    o.append();
    o["Id"] = 1;
    o["Ort"] = "Köln";
    o.post();
    // Each variant differs from Köln only in case, so the unique case-insensitive index refuses
    // it. cancel() drops the refused insert before the next append.
    for (const char* variant : {"KÖLN", "köln"}) {
        o.append();
        o["Id"] = 2;
        o["Ort"] = variant;
        try {
            o.post();
            ADD_FAILURE() << variant;
        } catch (const TableError& e) {
            EXPECT_EQ(e.kind(), TableError::KeyViolation) << variant;
        }
        o.cancel();
    }
    o.append();
    o["Id"] = 3;
    // "Koeln" is not folded into "Köln", so it is accepted.
    o["Ort"] = "Koeln"; // a different word
    EXPECT_NO_THROW(o.post());
}

TEST_F(IndexTest, FindKeyAndFindNearest) {
    t->setIndexName("IName");
    EXPECT_TRUE(t->findKey({"MÜLLER"}));
    EXPECT_EQ((*t)["Nr"].asInteger(), 4);
    // In IName order Abel is 1, Mueller 2 and Müller 3, so recNo counts from 1 along the current
    // index.
    EXPECT_EQ(t->recNo(), 3);
    EXPECT_FALSE(t->findKey({"Müll"}));
    EXPECT_EQ((*t)["Nr"].asInteger(), 4); // unchanged
    // findNearest lands on the first key at or after "n", which is ober.
    t->findNearest({"n"});
    EXPECT_EQ((*t)["Name"].asString(), "ober");
    t->findNearest({"zz"}); // past the end: the last record
    EXPECT_EQ((*t)["Name"].asString(), "Zander");

    t->setIndexName("");
    EXPECT_TRUE(t->findKey({6}));
    EXPECT_EQ((*t)["Name"].asString(), "Abel");
    EXPECT_THROW(t->findKey({1, 2}), TableError); // more values than index fields
}

TEST_F(IndexTest, SetRangeOnWholeAndLeadingPartOfCompositeIndex) {
    t->setIndexName("IOrtName");
    t->setRange({"köln"}, {"KÖLN"});
    EXPECT_EQ(names(*t), (QStringList{"Abel", "ober", "Strasser", "Zander"}));
    EXPECT_EQ(t->recordCount(), 4);
    // Both bounds apply to both fields. Within Bonn, names from M to P give Müller and Öztürk (Ö
    // sorts as O), while Straße lies above P.
    t->setRange({"Bonn", "M"}, {"Bonn", "P"});
    EXPECT_EQ(names(*t), (QStringList{"Müller", "Öztürk"}));
    // A range on the leading field alone counts Mueller in Aachen plus the three Bonn rows, giving
    // 4.
    t->setRange({"Aachen"}, {"Bonn"});
    EXPECT_EQ(t->recordCount(), 4);
    t->cancelRange();
    EXPECT_EQ(t->recordCount(), 8);

    // A record appended inside the range shows up in it.
    t->setRange({"Köln"}, {"Köln"});
    addCustomer(*t, 9, "Adler", "Köln");
    EXPECT_EQ(names(*t), (QStringList{"Abel", "Adler", "ober", "Strasser", "Zander"}));
}

TEST_F(IndexTest, DescendingIndexReversesOrderAndRange) {
    // A new Table is opened after the rebuild so that it reads the rebuilt index definitions.
    db->rebuildIndexes("Kunden", {{"INameAb", {"Name"}, true, false, true}});
    Table d(db, "Kunden");
    d.open();
    d.setIndexName("INameAb");
    EXPECT_EQ(names(d).first(), "Zander");
    // On a descending index the range runs from high to low. "Straße" sorts after "S", so it falls
    // outside the upper bound.
    d.setRange({"S"}, {"M"});
    EXPECT_EQ(names(d), (QStringList{"Öztürk", "ober", "Müller", "Mueller"}));
}

TEST_F(IndexTest, RangeWithEqualLeadingFieldsWalksBothWaysOnDescendingIndexes) {
    db->rebuildIndexes("Kunden", {{"IOrtNameAb", {"Ort", "Name"}, true, false, true}});
    Table d(db, "Kunden");
    d.open();
    d.setIndexName("IOrtNameAb");
    // With Köln equal in both bounds, names run from Z down to B: Zander sorts above Z and Abel
    // below B, so both drop out.
    d.setRange({"Köln", "Z"}, {"köln", "B"});
    EXPECT_EQ(names(d), (QStringList{"Strasser", "ober"}));
    d.last();
    EXPECT_EQ(d["Name"].asString(), "ober");
    d.prior();
    EXPECT_EQ(d["Name"].asString(), "Strasser");
    d.prior();
    EXPECT_TRUE(d.bof());
    EXPECT_EQ(d.recordCount(), 2);
}

TEST_F(IndexTest, LocateWithOptions) {
    struct Case {
        const char* name;
        QStringList fields;
        QVariantList values;
        LocateOptions options;
        // LocateOptions pairs (case-insensitive, partial key), as the case names show.
        int expectedNr; // 0: not found
    };
    const Case cases[] = {
        {"exact", {"Name"}, {"Müller"}, {}, 4},
        {"case differs", {"Name"}, {"müller"}, {}, 0},
        {"case-insensitive", {"Name"}, {"MÜLLER"}, {true, false}, 4},
        {"partial", {"Name"}, {"Stra"}, {false, true}, 7},
        {"partial case-insensitive", {"Name"}, {"strass"}, {true, true}, 8},
        {"two fields", {"Ort", "Name"}, {"Köln", "ober"}, {}, 3},
        {"two fields no match", {"Ort", "Name"}, {"Bonn", "ober"}, {}, 0},
        {"number field", {"Nr"}, {5}, {}, 5},
        {"null", {"Seit"}, {QVariant()}, {}, 1},
    };
    for (const auto& c : cases) {
        // Every case restarts from the first record so that one case's position cannot affect the
        // next.
        t->first();
        const bool found = t->locate(c.fields, c.values, c.options);
        EXPECT_EQ(found, c.expectedNr != 0) << c.name;
        if (found) {
            EXPECT_EQ((*t)["Nr"].asInteger(), c.expectedNr) << c.name;
        }
    }
}

// A locate by the same fields reuses its statement: what it finds must still
// follow the view's order, filter and range, the options and null values.
TEST_F(IndexTest, RepeatedLocatesFollowTheViewAndTheirValues) {
    // Gives the Nr of the found record, or 0 on a miss.
    auto at = [&](const QStringList& fields, const QVariantList& values,
                  LocateOptions options = {}) {
        return t->locate(fields, values, options) ? (*t)["Nr"].asInteger() : 0;
    };
    EXPECT_EQ(at({"Ort"}, {"Köln"}), 1); // first by Nr
    t->setIndexName("IName");
    EXPECT_EQ(at({"Ort"}, {"Köln"}), 6); // Abel comes first by name
    t->setFilter("Nr > 3");
    t->setFiltered(true);
    EXPECT_EQ(at({"Ort"}, {"Köln"}), 6);
    t->setFilter("Nr <> 6");
    EXPECT_EQ(at({"Ort"}, {"Köln"}), 3); // ober
    t->setFiltered(false);
    t->setRange({"S"}, {"Z"});
    EXPECT_EQ(at({"Ort"}, {"Köln"}), 8); // Strasser
    EXPECT_EQ(at({"Ort"}, {"Aachen"}), 0);
    t->cancelRange();
    EXPECT_EQ(at({"Ort"}, {"Aachen"}), 5);
    EXPECT_EQ(at({"Name"}, {"müller"}), 0);
    EXPECT_EQ(at({"Name"}, {"müller"}, {true, false}), 4);
    EXPECT_EQ(at({"Name"}, {"Straß"}, {false, true}), 7);
    // In name order Abel is the first Köln record still without a Seit date.
    EXPECT_EQ(at({"Seit"}, {QVariant()}), 6);
    t->edit();
    (*t)["Seit"] = QDate(2020, 1, 1);
    t->post();
    EXPECT_EQ(at({"Seit"}, {QDate(2020, 1, 1)}), 6);
    // Once Abel has a date, the first null in name order is Mueller, Nr 5.
    EXPECT_EQ(at({"Seit"}, {QVariant()}), 5);
    EXPECT_EQ(at({"Ort", "Seit"}, {"Köln", QVariant()}), 3);
    EXPECT_EQ(at({"Ort", "Seit"}, {"Köln", QDate(2020, 1, 1)}), 6);
}

TEST_F(IndexTest, LookupDoesNotMove) {
    t->first();
    // lookup returns the named field of the match and leaves the cursor on Nr 1; a miss gives an
    // invalid QVariant.
    EXPECT_EQ(t->lookup({"Nr"}, {4}, "Name").toString(), "Müller");
    EXPECT_FALSE(t->lookup({"Nr"}, {99}, "Name").isValid());
    EXPECT_EQ((*t)["Nr"].asInteger(), 1);
}
