/*
 * Checks the lookups over the print form table QrFrmDef.DB: whether a form exists and what its
 * comment is, the lowest unprotected user form of a type, the default form of each document kind,
 * and whether two ids share a form type. Forms are added with a helper that writes id, type,
 * protection and comment.
 */
#include "core/data/clientdbfixture.h"
#include "core/data/worktables/printforms.h"
#include "platform/table/table.h"

namespace {

class PrintFormsTest : public datatest::ClientDbFixture {
protected:
    void addForm(int id, int type, const QVariant& protect, const QString& comment) {
        addRow(QStringLiteral("QrFrmDef.DB"), {{QStringLiteral("QF_ID"), id},
                                               {QStringLiteral("Q_FormType"), type},
                                               {QStringLiteral("Q_Protect"), protect},
                                               {QStringLiteral("Q_Comment"), comment}});
    }
};

TEST_F(PrintFormsTest, CommentAndExistenceOfAForm) {
    addForm(98105, 98100, false, QStringLiteral("Rechnung mit Logo"));
    EXPECT_TRUE(PrintFormExists(98105));
    EXPECT_EQ(GetPrintFormComment(98105), QStringLiteral("Rechnung mit Logo"));
    EXPECT_FALSE(PrintFormExists(98106));
    EXPECT_EQ(GetPrintFormComment(98106), QString());
    EXPECT_EQ(GetPrintFormComment(0), QString());
}

TEST_F(PrintFormsTest, FirstUserFormIsTheLowestUnprotectedIdOfItsType) {
    // Added out of order; protected and unknown protection do not count, nor
    // do the neighbouring types.
    addForm(98005, 98000, false, QStringLiteral("davor"));
    addForm(98104, 98100, false, QStringLiteral("spät"));
    addForm(98100, 98100, true, QStringLiteral("System"));
    addForm(98101, 98100, QVariant(), QStringLiteral("unbekannt"));
    addForm(98102, 98100, false, QStringLiteral("erste"));
    addForm(98201, 98200, false, QStringLiteral("danach"));
    // Of type 98100, id 98100 is protected and 98101 has no protection value, so 98102 is the
    // lowest one left, though 98104 was added before it.
    EXPECT_EQ(FirstUserPrintForm(98100), 98102);
    EXPECT_EQ(FirstUserPrintForm(98000), 98005);
    // A type with no forms gives 0.
    EXPECT_EQ(FirstUserPrintForm(98300), 0);
}

TEST_F(PrintFormsTest, DefaultFormOfADocumentKindFollowsItsFormType) {
    // Remove every user form of the types looked up, then add one per type.
    auto t = open(QStringLiteral("QrFrmDef.DB"));
    // Each document kind maps to a form type; 99 and -1 fall back to 10000, the type of kind 2.
    const struct {
        int kind;
        int type;
    } cases[] = {{0, 12000}, {1, 13000}, {2, 10000},  {3, 14000}, {4, 40000},
                 {5, 57000}, {6, 76000}, {99, 10000}, {-1, 10000}};
    // The cursor only moves on when a record is kept, since deleteRecord leaves it on the
    // following record.
    for (t->first(); !t->eof();) {
        bool used = false;
        for (const auto& c : cases)
            used |= t->value(QStringLiteral("Q_FormType")).toInt() == c.type;
        if (used)
            t->deleteRecord();
        else
            t->next();
    }
    // Three kinds share type 10000, so existence is checked before adding; afterwards each type
    // has exactly one user form, type + 7.
    for (const auto& c : cases)
        if (!PrintFormExists(c.type + 7))
            addForm(c.type + 7, c.type, false, QStringLiteral("Benutzer"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(DefaultPrintFormOfKind(c.kind), c.type + 7);
    }
}

TEST(SameFormTypeTest, IdsOfOneHundredAreOfOneType) {
    const struct {
        int a;
        int b;
        bool same;
    } cases[] = {{0, 10000, false},    {10099, 10000, true},  {10100, 10000, false},
                 {22105, 22100, true}, {22105, 22000, false}, {10000, 10000, true}};
    // Ids share a type when they fall in the same hundred: 10099 goes with 10000 but 10100 does
    // not, and 22105 goes with 22100 but not with 22000.
    for (const auto& c : cases)
        EXPECT_EQ(SameFormType(c.a, c.b), c.same) << c.a << " " << c.b;
}

} // namespace
