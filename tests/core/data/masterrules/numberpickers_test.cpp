/*
 * Tests how the number fields of the detail tables TabObjND and TabTourObj react to a typed
 * number. An existing or empty number passes without calling the picker hooks in
 * RecordRuleHooksRegistry. An unknown number goes to the installed picker, and its answer is
 * taken, turned into a silent CalledOff, or refused with a DbError. The NumberPickers fixture
 * seeds object 10 and emergency service 3, puts TabObjekt on object 10, and clears both hooks in
 * TearDown. A last test checks that a row removed under an edit raises a RecordDeleted TableError
 * with its text, shows no error box, and leaves the table empty and out of edit.
 */
#include "core/data/recordrulesfixture.h"
#include "platform/errors.h"
#include "platform/table/table.h"

namespace {

using datatest::RecordRules;

// Object 10 exists, emergency service 3 exists; the shared object shows object 10.
class NumberPickers : public RecordRules {
protected:
    // The base SetUp runs first to provide the fixture database; rows are added before refresh so
    // the open table sees them.
    void SetUp() override {
        RecordRules::SetUp();
        addRow(QStringLiteral("Objekte.DB"), {{QStringLiteral("O_ID"), 1},
                                              {QStringLiteral("O_Nr"), 10},
                                              {QStringLiteral("O_Aktiv"), true}});
        addRow(QStringLiteral("Notdnst.DB"),
               {{QStringLiteral("ND_ID"), 1}, {QStringLiteral("ND_Nr"), 3}});
        table::Table& objects = dm->TabObjekt();
        if (!objects.isOpen())
            objects.open();
        objects.refresh();
        // EXPECT rather than ASSERT: a failed locate is reported, but SetUp goes on and the test
        // still runs.
        EXPECT_TRUE(objects.locate({QStringLiteral("O_Nr")}, {10}));
    }
    // The hooks are reset before the base TearDown because the installed lambdas capture locals of
    // the finished test (offered, c, asked) by reference.
    void TearDown() override {
        RecordRuleHooksRegistry().selectNotdienst = {};
        RecordRuleHooksRegistry().selectTourObjekt = {};
        RecordRules::TearDown();
    }
};

// A number the master file lacks goes to the form's picker; its choice is
// taken when it exists, a picker called off calls the number off without a
// word, and anything else is refused.
TEST_F(NumberPickers, AnUnknownNumberIsReplacedByTheChosenOne) {
    // Each detail table with its number field, a number that exists in its master (service 3,
    // object 10) and the exact message of its refusal.
    const struct {
        const char* table;
        const char* field;
        int chosenValid;
        const char* error;
    } rows[] = {
        {"TabObjND", "OND_NdNr", 3, "Objekt-Notdienst: Sie müssen eine gültige Nummer eingeben"},
        {"TabTourObj", "TO_Objekt", 10, "Tour-Objekt: Sie müssen eine gültige Nummer eingeben"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.table);
        enum Outcome { Refused, PickerCalledOff, Taken };
        // The picker's answer decides the outcome. 0 or the typed 99 given back calls the entry
        // off, 77 is unknown and refused, and an existing number is taken. With no picker the
        // number is refused without asking.
        const struct {
            const char* name;
            bool picker;
            int chosen;
            Outcome outcome;
        } cases[] = {
            {"form closed", false, 0, Refused},
            {"nothing chosen", true, 0, PickerCalledOff},
            {"the typed number given back", true, 99, PickerCalledOff},
            {"chosen number unknown too", true, 77, Refused},
            {"valid choice", true, row.chosenValid, Taken},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            QList<int> offered;
            // An empty std::function stands for the closed form; both hooks get the same picker,
            // so the case holds whichever hook the row's table calls.
            std::function<int(int)> picker;
            if (c.picker)
                picker = [&offered, &c](int typed) {
                    offered.append(typed);
                    return c.chosen;
                };
            RecordRuleHooksRegistry().selectNotdienst = picker;
            RecordRuleHooksRegistry().selectTourObjekt = picker;
            table::Table& t = dm->table(QString::fromLatin1(row.table));
            if (!t.isOpen())
                t.open();
            // A freshly appended row, so the field starts null and isNull can show that a
            // called-off entry left nothing behind.
            t.append();
            table::Field& f = t.field(QString::fromLatin1(row.field));
            if (c.outcome == Taken) {
                // 99 is absent from both master tables, so every case goes through the picker
                // path.
                f.setValue(99);
                EXPECT_EQ(f.asInteger(), row.chosenValid);
            } else if (c.outcome == PickerCalledOff) {
                EXPECT_THROW(f.setValue(99), ::CalledOff);
                EXPECT_TRUE(f.isNull());
            } else {
                try {
                    f.setValue(99);
                    ADD_FAILURE() << "accepted";
                } catch (const DbError& e) {
                    EXPECT_EQ(e.message(), QString::fromUtf8(row.error));
                }
            }
            // An installed picker is asked exactly once, with the typed number; without one
            // nothing is recorded.
            EXPECT_EQ(offered, c.picker ? QList<int>{99} : QList<int>{});
            // Cancelling drops the appended row, so each case starts from a new one.
            t.cancel();
        }
    }
}

TEST_F(NumberPickers, AnExistingOrEmptyNumberNeedsNoPicker) {
    int asked = 0;
    // The comma expression counts the call and returns 0.
    RecordRuleHooksRegistry().selectTourObjekt = [&asked](int) { return ++asked, 0; };
    table::Table& t = dm->TabTourObj();
    if (!t.isOpen())
        t.open();
    t.append();
    t.field(QStringLiteral("TO_Objekt")).setValue(10);
    // A null QVariant clears the field, which needs no picker either.
    t.field(QStringLiteral("TO_Objekt")).setValue(QVariant());
    EXPECT_EQ(asked, 0);
    t.cancel();
}

// A row of an object's emergency services that another workstation deleted
// under an edit is named once, as deleted, and the edit dropped: no later
// move offers it again.
TEST_F(NumberPickers, AnObjectServiceDeletedUnderAnEditIsNamedOnceAndDropped) {
    // The row is added before refresh so the opened table has a record to edit.
    addRow(QStringLiteral("ObjektND.DB"), {{QStringLiteral("OND_ID"), 1},
                                           {QStringLiteral("OND_ObjNr"), 10},
                                           {QStringLiteral("OND_NdNr"), 3}});
    table::Table& t = dm->TabObjND();
    if (!t.isOpen())
        t.open();
    t.refresh();
    ASSERT_FALSE(t.isEmpty());
    t.edit();
    // The row disappears underneath the edit.
    open(QStringLiteral("ObjektND.DB"))->database()->emptyTable(QStringLiteral("ObjektND.DB"));
    try {
        t.post();
        FAIL() << "stored";
    } catch (const table::TableError& e) {
        EXPECT_EQ(e.kind(), table::TableError::RecordDeleted);
        EXPECT_EQ(e.message(),
                  QStringLiteral("Der Datensatz wurde von einem anderen Benutzer gelöscht."));
    }
    // The deletion reaches the caller only as the thrown error; no error box is shown as well.
    EXPECT_TRUE(presenter.texts(MessagePresenter::Kind::Error).isEmpty());
    EXPECT_FALSE(t.isEditing());
    // The edit is dropped and the vanished row is gone from the table.
    EXPECT_TRUE(t.isEmpty());
}

} // namespace
