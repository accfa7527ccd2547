/*
 * Tests the cost-type rules in Kostart.DB: the range checks on rubric and VAT code, the order of
 * checks on posting, the focus on a new record, and the lookup functions. The fixture seeds cost
 * type 5 in rubric 1 and routes the rules' focus requests into the focused list. It also opens the
 * rubric table so rubric names can be read. costType() returns the cursor refreshed and on its
 * first record, and each case edits, sets one field, compares the DbError message and the focus
 * list, then cancels.
 */
#include "core/data/lookups/lookups.h"
#include "core/data/recordrulesfixture.h"
#include "platform/errors.h"
#include "platform/table/table.h"

namespace {

using datatest::RecordRules;

// Compared in full with DbError::message, including the carriage return and the hint line.
const QString kRubricText = QStringLiteral(
    "Sie müssen eine Rubriknummer zwischen 1 und 4 eingeben!\r(Auswahl mit ALT+W oder "
    "Doppelclick)");
const QString kVatCodeText = QStringLiteral(
    "Sie müssen ein Steuerkennzeichen im Bereich 0 bis 2 eingeben!\r(Auswahl mit ALT+W oder "
    "Doppelclick)");

// Cost type 5 in rubric 1; the form's focus requests are recorded.
class CostTypeFields : public RecordRules {
protected:
    void SetUp() override {
        RecordRules::SetUp();
        addRow(QStringLiteral("Kostart.DB"), {{QStringLiteral("A_ID"), 1},
                                              {QStringLiteral("A_Nr"), 5},
                                              {QStringLiteral("A_Text"), QStringLiteral("Lohn")},
                                              {QStringLiteral("A_RubrikNr"), 1}});
        // Each focus request is appended. Tests clear the list before a step so they see only that
        // step's requests.
        RecordRuleHooksRegistry().focusField = [this](const QString& f) { focused.append(f); };
        // Rubric names come from this table: a valid rubric fills A_Rubrikname from it, and
        // GetRubrikText finds nothing once it is closed.
        if (!dm->TabRubrik().isOpen())
            dm->TabRubrik().open();
    }
    table::Table& costType() {
        table::Table& t = dm->TabKostart();
        if (!t.isOpen())
            t.open();
        // Refreshed so rows added after opening are seen. With only cost type 5 seeded, first
        // lands on it.
        t.refresh();
        t.first();
        return t;
    }
    QStringList focused;
};

// A rubric outside 1 to 4 or a VAT code outside 0 to 2 is refused with the
// focus on its field; a valid rubric brings its name.
TEST_F(CostTypeFields, RubricAndVatCodeAreCheckedAsTyped) {
    const struct {
        const char* name;
        const char* field;
        QVariant value;
        // An empty error marks a value the rule accepts, with no exception and no focus request.
        QString error; // empty: accepted
        const char* focus;
    } cases[] = {
        {"rubric 0", "A_RubrikNr", 0, kRubricText, "TabKostartA_RubrikNr"},
        {"rubric 5", "A_RubrikNr", 5, kRubricText, "TabKostartA_RubrikNr"},
        {"rubric 3", "A_RubrikNr", 3, {}, ""},
        {"no VAT code", "A_MwstKz", QVariant(), kVatCodeText, "TabKostartA_MwstKz"},
        {"VAT code 3", "A_MwstKz", 3, kVatCodeText, "TabKostartA_MwstKz"},
        {"VAT code -1", "A_MwstKz", -1, kVatCodeText, "TabKostartA_MwstKz"},
        {"VAT code 0", "A_MwstKz", 0, {}, ""},
        {"VAT code 2", "A_MwstKz", 2, {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        focused.clear();
        table::Table& t = costType();
        t.edit();
        if (c.error.isEmpty()) {
            t.field(QString::fromLatin1(c.field)).setValue(c.value);
            EXPECT_TRUE(focused.isEmpty());
        } else {
            try {
                t.field(QString::fromLatin1(c.field)).setValue(c.value);
                ADD_FAILURE() << "accepted";
            } catch (const DbError& e) {
                EXPECT_EQ(e.message(), c.error);
            }
            EXPECT_EQ(focused, QStringList{QString::fromLatin1(c.focus)});
        }
        // Only an accepted rubric is checked for its name: rubric 3 brings "Fremdkosten".
        if (QByteArray(c.field) == "A_RubrikNr" && c.error.isEmpty()) {
            EXPECT_EQ(t.field(QStringLiteral("A_Rubrikname")).asString(),
                      QStringLiteral("Fremdkosten"));
        }
        // Cancelling restores the stored record, so each case starts from rubric 1 with no VAT
        // code change.
        t.cancel();
    }
}

TEST_F(CostTypeFields, APostChecksTheNumberFirstThenTheRubric) {
    addRow(QStringLiteral("Kostart.DB"),
           {{QStringLiteral("A_ID"), 2}, {QStringLiteral("A_Nr"), 6}});
    table::Table& t = costType();
    // Cost type 6 was seeded without a rubric, so the post fails on the rubric check and the
    // record stays in edit.
    t.locate({QStringLiteral("A_Nr")}, {6});
    t.edit();
    try {
        t.post();
        ADD_FAILURE() << "posted without a rubric";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), kRubricText);
    }
    EXPECT_EQ(focused, QStringList{QStringLiteral("TabKostartA_RubrikNr")});
    EXPECT_TRUE(t.isEditing());
    // A taken number is reported before the rubric, focused on the number.
    focused.clear();
    // With new-record initialisation on, setting A_Nr to the taken 5 is not refused at once. The
    // post's own number check then has to catch it. The flag is switched off again so the post
    // runs its full rules.
    dm->SetInitNewRecord(true); // typed without the change rule
    t.field(QStringLiteral("A_Nr")).setValue(5);
    dm->SetInitNewRecord(false);
    try {
        t.post();
        ADD_FAILURE() << "posted a taken number";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), NumberTakenText());
    }
    // The focus goes to the number, not the rubric, so the number is checked before the rubric.
    EXPECT_EQ(focused, QStringList{QStringLiteral("TabKostartA_Nr")});
    t.cancel();
}

TEST_F(CostTypeFields, ANewCostTypeFocusesItsNumber) {
    costType().append();
    EXPECT_EQ(focused, QStringList{QStringLiteral("TabKostartA_Nr")});
    dm->TabKostart().cancel();
}

TEST_F(CostTypeFields, CostTypeAndRubricLookups) {
    costType();
    EXPECT_TRUE(KostartExists(5));
    EXPECT_FALSE(KostartExists(6));
    EXPECT_EQ(GetKostartText(5, QStringLiteral("?")), QStringLiteral("Lohn"));
    // An unknown number returns the fallback text given as the second argument.
    EXPECT_EQ(GetKostartText(6, QStringLiteral("?")), QStringLiteral("?"));
    EXPECT_EQ(GetRubrikText(2), QStringLiteral("Material"));
    EXPECT_EQ(GetRubrikText(9), QString());
    dm->TabKostart().close();
    dm->TabRubrik().close();
    // Once the table objects are closed, existence still answers from the file, but the text
    // lookups give the fallback or an empty string.
    EXPECT_TRUE(KostartExists(5)) << "read from the file while the object is closed";
    EXPECT_EQ(GetKostartText(5, QStringLiteral("?")), QStringLiteral("?"));
    EXPECT_EQ(GetRubrikText(2), QString());
}

} // namespace
