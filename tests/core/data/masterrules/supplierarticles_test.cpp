/*
 * Checks how the supplier-article table is filtered by supplier or by article number, which
 * article numbers a new row may take, and what the supplier-article lookups can see. The fixture
 * stores two articles, two suppliers and one supplier-article row for each supplier. Each test
 * selects rows with the filter functions, then reads the data module's supplier-article table
 * through shownIds or edits it. Refused input surfaces twice: as an Abort thrown from setValue or
 * post, and as error boxes recorded by the presenter.
 */
#include "core/data/lookups/lookups.h"
#include "core/data/masterrules/supplierarticles.h"
#include "core/data/recordrulesfixture.h"
#include "platform/errors.h"
#include "platform/table/table.h"

namespace {

using datatest::RecordRules;
using Kind = MessagePresenter::Kind;

const QString kAssigned = QStringLiteral("Die eingegebene Nummmer ist bereits zugeordnet!");
const QString kNoArticle = QStringLiteral("Sie müssen eine gültige Artikelnummer eingeben!");

// Articles 000001 and 000002; supplier 12 delivers 000001, supplier 13 000002.
class SupplierArticles : public RecordRules {
protected:
    void SetUp() override {
        RecordRules::SetUp();
        for (int id : {1, 2})
            addRow(QStringLiteral("Artikel.DB"),
                   {{QStringLiteral("A_ID"), id},
                    {QStringLiteral("A_ObjID"), 0},
                    {QStringLiteral("A_ArtNo"), QStringLiteral("00000%1").arg(id)}});
        for (int id : {12, 13})
            addRow(QStringLiteral("Liefrnt.db"),
                   {{QStringLiteral("K_ID"), id}, {QStringLiteral("K_Nr"), 70000 + id}});
        for (int id : {1, 2})
            addRow(QStringLiteral("Liefart.db"),
                   {{QStringLiteral("A_ID"), id},
                    {QStringLiteral("A_LieferantID"), 11 + id},
                    {QStringLiteral("A_ArtNo"), QStringLiteral("00000%1").arg(id)}});
    }
    QList<int> shownIds() {
        table::Table& t = dm->TabLiefArt();
        QList<int> ids;
        // The isEmpty check lets a filter that matches nothing yield an empty list.
        for (t.first(); !t.eof() && !t.isEmpty(); t.next())
            ids.append(t.field(QStringLiteral("A_ID")).asInteger());
        return ids;
    }
};

TEST_F(SupplierArticles, TheAssortmentShowsOneSupplierOrOneArticle) {
    FilterLiefArtByLieferant(13);
    EXPECT_EQ(LiefArtLieferantId(), 13);
    EXPECT_EQ(shownIds(), QList<int>{2});
    FilterLiefArtByArtNo(QStringLiteral("000001"));
    EXPECT_EQ(shownIds(), QList<int>{1});
    FilterLiefArtByArtNo(QStringLiteral("0'1")); // a quote in the number is no filter error
    EXPECT_TRUE(shownIds().isEmpty());
    // None of the three filters, including the one with a quote, may raise a message box.
    EXPECT_TRUE(presenter.boxes.isEmpty());
}

// A new row belongs to the shown supplier; its article number must name an
// article and must not be assigned to that supplier already.
TEST_F(SupplierArticles, ANewRowNeedsAnUnassignedExistingArticle) {
    // Each case sets a number on a freshly appended row under supplier 12; box is the one error
    // text expected, or empty when the number should be accepted and posted.
    const struct {
        const char* name;
        const char* typed;
        QString box; // empty: taken over
    } cases[] = {
        {"already assigned", "000001", kAssigned},
        {"no such article", "000009", kNoArticle},
        {"another supplier's article", "000002", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Filtering again before each case means every appended row takes its supplier from the
        // current filter.
        FilterLiefArtByLieferant(12);
        presenter.boxes.clear();
        table::Table& t = dm->TabLiefArt();
        t.append();
        EXPECT_EQ(t.field(QStringLiteral("A_LieferantID")).asInteger(), 12);
        if (c.box.isEmpty()) {
            t.field(QStringLiteral("A_ArtNo")).setValue(QString::fromLatin1(c.typed));
            t.post();
            EXPECT_TRUE(presenter.boxes.isEmpty());
        } else {
            EXPECT_THROW(t.field(QStringLiteral("A_ArtNo")).setValue(QString::fromLatin1(c.typed)),
                         Abort);
            EXPECT_EQ(presenter.texts(Kind::Error), QStringList{c.box});
            // The already-assigned refusal drops the new row. The unknown-article refusal keeps
            // the row in edit mode, so the test posts it, expects a second refusal, and then
            // cancels it explicitly.
            if (c.box == kAssigned) {
                EXPECT_FALSE(t.isEditing()) << "the new row is dropped";
            } else {
                ASSERT_TRUE(t.isEditing());
                EXPECT_THROW(t.post(), Abort) << "refused again when posting";
                t.cancel();
            }
        }
    }
    // Only the third case stores a row, so the column reads the two seeded suppliers followed by
    // the new row for 12.
    EXPECT_EQ(column(QStringLiteral("Liefart.db"), QStringLiteral("A_LieferantID")),
              (QList<int>{12, 13, 12}));
}

// The supplier-article lookups see only what the assortment shows.
TEST_F(SupplierArticles, LookupsSeeOnlyTheShownAssortment) {
    FilterLiefArtByLieferant(12);
    EXPECT_EQ(GetLiefArtIdByArtNo(12, QStringLiteral("000001")), 1);
    // Supplier 13's row exists in the table but is hidden by the supplier 12 filter, so the lookup
    // returns 0.
    EXPECT_EQ(GetLiefArtIdByArtNo(13, QStringLiteral("000002")), 0) << "filtered out";
    FilterLiefArtByLieferant(13);
    EXPECT_EQ(GetLiefArtIdByArtNo(13, QStringLiteral("000002")), 2);
}

// Keeping the row's own number is no second assignment.
TEST_F(SupplierArticles, ARowKeepsItsOwnNumber) {
    FilterLiefArtByLieferant(12);
    table::Table& t = dm->TabLiefArt();
    t.first();
    t.edit();
    // Row 1 already holds 000001 for supplier 12; setting that same number again must not count as
    // an existing assignment.
    t.field(QStringLiteral("A_ArtNo")).setValue(QStringLiteral("000001"));
    t.post();
    EXPECT_TRUE(presenter.boxes.isEmpty());
}

} // namespace
