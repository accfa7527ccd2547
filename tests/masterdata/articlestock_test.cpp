/*
 * Tests the article-stock functions against a fixture with customer 100, object 7 and three
 * Artikel.DB rows. The functions covered are the caption, importing central articles into an
 * object's stock, copying a record under a new number, the number proposal, deleting object
 * stocks, the VAT list, the stock value and taking a main supplier. Each test starts from SetUp's
 * rows. Results are read back through article() and articleCount(), which open Artikel.DB on their
 * own, so a test sees what the function wrote. Tests that need the module's cursor take it from
 * shared(dm->TabArtikel()).
 */
#include "core/data/numbers/numberproposals.h"
#include "core/data/recordrulesfixture.h"
#include "masterdata/articlestock.h"
#include "platform/errors.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Row = QList<std::pair<QString, QVariant>>;

// Object 7 (number 700) of customer 100; the central stock holds 000001
// ("Reiniger") and 000002 ("Besen"), the object's stock already 000002.
class ArticleStock : public datatest::RecordRules {
protected:
    // The base SetUp runs first so its tables exist before rows are added. Article 1 carries
    // stock, value, receipt totals and a reservation so the import test can check that its copy
    // gets all of these as zero.
    void SetUp() override {
        RecordRules::SetUp();
        addCustomer(1, 100);
        addObject(7, 700, 100);
        addCostType(1, 901);
        // A_ObjID 0 marks the central stock in these tests. Of the two central articles, only
        // 000001 is missing from object 7, because row 3 already holds 000002 there.
        addArticle(1, 0, u"000001"_s,
                   {{u"A_Bezeich1"_s, u"Reiniger"_s},
                    {u"A_EkPreis"_s, 2.5},
                    {u"A_Preis1"_s, 4.0},
                    {u"A_Lagermenge"_s, 40.0},
                    {u"A_Lagerwert"_s, 100.0},
                    {u"A_EinMengeTotal"_s, 60.0},
                    {u"A_EinWertTotal"_s, 150.0},
                    {u"A_Vormerkung"_s, 3.0},
                    {u"A_Lagerort"_s, u"Keller"_s},
                    {u"A_Kostart"_s, 901}});
        addArticle(2, 0, u"000002"_s, {{u"A_Bezeich1"_s, u"Besen"_s}});
        addArticle(3, 7, u"000002"_s, {{u"A_Bezeich1"_s, u"Besen"_s}});
    }
    // A_ID, A_ObjID and A_ArtNo always come first and the extra fields follow. An empty Row gives
    // a record with just those three.
    void addArticle(int id, int objId, const QString& artNo, const Row& more) {
        Row values{{u"A_ID"_s, id}, {u"A_ObjID"_s, objId}, {u"A_ArtNo"_s, artNo}};
        values.append(more);
        addRow(u"Artikel.DB"_s, values);
    }
    // The field of the stock's article; "<kein Satz>" when the stock lacks it.
    QVariant article(int objId, const QString& artNo, const QString& field) {
        // Looks up by the pair (A_ObjID, A_ArtNo). The same number in two stocks, such as 000002
        // in stocks 0 and 7, therefore resolves to separate records.
        auto t = open(u"Artikel.DB"_s);
        if (!t->locate({u"A_ObjID"_s, u"A_ArtNo"_s}, {objId, artNo}))
            return u"<kein Satz>"_s;
        return t->field(field).value();
    }
    // Counts the records of every stock, central and object alike.
    int articleCount() { return open(u"Artikel.DB"_s)->recordCount(); }
};

TEST_F(ArticleStock, TheCaptionNamesTheStocksObject) {
    // Object number 0 is formatted like any other number, with no special text for the central
    // stock.
    EXPECT_EQ(ArtikelStockCaption(0), u"Warenlager [Objekt 0]"_s);
    EXPECT_EQ(ArtikelStockCaption(700), u"Warenlager [Objekt 700]"_s);
}

// Article 4 belongs to object 8 and has a number the central stock lacks, so it must never be
// offered. For object 7 only 000001 is left, shown as number, four spaces, then A_Bezeich1. Object
// 8 lacks both central articles, so both are offered.
TEST_F(ArticleStock, TheImportOffersOnlyCentralArticlesTheObjectLacks) {
    addArticle(4, 8, u"000003"_s, {{u"A_Bezeich1"_s, u"Eimer"_s}}); // another object's
    const QList<CentralArticleChoice> choices = CentralArticlesMissingIn(7);
    ASSERT_EQ(choices.size(), 1);
    EXPECT_EQ(choices[0].artNo, u"000001"_s);
    EXPECT_EQ(choices[0].text, u"000001    Reiniger"_s);
    EXPECT_EQ(CentralArticlesMissingIn(8).size(), 2);
}

TEST_F(ArticleStock, ImportedArticlesStartWithAnEmptyStockOfTheirObject) {
    // 009999 exists in no stock. The import skips it without an error and still copies 000001, so
    // the count goes from 3 to 4.
    ImportCentralArticles(7, {u"000001"_s, u"009999"_s});
    EXPECT_EQ(articleCount(), 4); // the unknown number is skipped
    // The copy gets A_ID 4, the next after the three IDs SetUp created. Description, purchase
    // price, location and cost type come over from the central record.
    EXPECT_EQ(article(7, u"000001"_s, u"A_ID"_s).toInt(), 4);
    EXPECT_EQ(article(7, u"000001"_s, u"A_Bezeich1"_s).toString(), u"Reiniger"_s);
    EXPECT_DOUBLE_EQ(article(7, u"000001"_s, u"A_EkPreis"_s).toDouble(), 2.5);
    EXPECT_EQ(article(7, u"000001"_s, u"A_Lagerort"_s).toString(), u"Keller"_s);
    EXPECT_EQ(article(7, u"000001"_s, u"A_Kostart"_s).toInt(), 901);
    // Quantity, value, receipt totals and reservation must be 0 and not null, so the new stock
    // starts at a defined zero.
    for (const QString& zero : {u"A_Lagermenge"_s, u"A_Lagerwert"_s, u"A_EinMengeTotal"_s,
                                u"A_EinWertTotal"_s, u"A_Vormerkung"_s}) {
        SCOPED_TRACE(zero.toStdString());
        const QVariant v = article(7, u"000001"_s, zero);
        EXPECT_FALSE(v.isNull());
        EXPECT_DOUBLE_EQ(v.toDouble(), 0.0);
    }
    // Empty in the central article, empty in the copy.
    EXPECT_TRUE(article(7, u"000001"_s, u"A_Bestellt"_s).isNull());
    // The central record keeps its quantity of 40; the import only reads it.
    EXPECT_DOUBLE_EQ(article(0, u"000001"_s, u"A_Lagermenge"_s).toDouble(), 40.0);
}

// A_ID 3 is held, so the import fails on the second number. The error must name 000002. The copy
// of 000001, made before that failure, must not remain either, so the count stays 3.
TEST_F(ArticleStock, AnImportThatFailsCopiesNothingAndNamesTheArticle) {
    // The object's 000002 is being edited at another workstation.
    datatest::HeldElsewhere held(u"Artikel.DB"_s, u"A_ID"_s, 3);
    try {
        ImportCentralArticles(7, {u"000001"_s, u"000002"_s});
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(u"Der Artikel 000002"_s)) << e.message().toStdString();
    }
    EXPECT_EQ(article(7, u"000001"_s, u"A_ID"_s).toString(), u"<kein Satz>"_s);
    EXPECT_EQ(articleCount(), 3);
}

// The existing numbers are 000001, 000002 and 000004, so the lowest free number is 000003. The
// copy keeps description and price. Quantity, value and reservation become 0, and location and
// shelf are emptied. The source 000004 keeps its 40.
TEST_F(ArticleStock, TheCopyStaysInItsStockUnderTheNextFreeNumberWithoutStock) {
    addArticle(4, 7, u"000004"_s,
               {{u"A_Bezeich1"_s, u"Eimer"_s},
                {u"A_Preis1"_s, 4.0},
                {u"A_Lagermenge"_s, 40.0},
                {u"A_Lagerwert"_s, 100.0},
                {u"A_Vormerkung"_s, 3.0},
                {u"A_Lagerort"_s, u"Keller"_s},
                {u"A_Regal"_s, u"R1"_s}});
    // The shared cursor is limited to object 7 before it is placed on 000004, so the copy is
    // expected in the same stock.
    dm->FilterArtikelByObjId(7);
    table::Table& shared = this->shared(dm->TabArtikel());
    ASSERT_TRUE(shared.locate({u"A_ArtNo"_s}, {u"000004"_s}));
    EXPECT_EQ(CopyArtikelRecord(shared), u"000003"_s);
    // After the copy, the shared cursor stands on the new record 000003 and no longer on its
    // source.
    EXPECT_EQ(shared.field(u"A_ArtNo"_s).asString(), u"000003"_s);
    EXPECT_EQ(article(7, u"000003"_s, u"A_Bezeich1"_s).toString(), u"Eimer"_s);
    EXPECT_DOUBLE_EQ(article(7, u"000003"_s, u"A_Preis1"_s).toDouble(), 4.0);
    for (const QString& zero : {u"A_Lagermenge"_s, u"A_Lagerwert"_s, u"A_Vormerkung"_s})
        EXPECT_DOUBLE_EQ(article(7, u"000003"_s, zero).toDouble(), 0.0) << zero.toStdString();
    EXPECT_TRUE(article(7, u"000003"_s, u"A_Lagerort"_s).toString().isEmpty());
    EXPECT_TRUE(article(7, u"000003"_s, u"A_Regal"_s).toString().isEmpty());
    EXPECT_DOUBLE_EQ(article(7, u"000004"_s, u"A_Lagermenge"_s).toDouble(), 40.0);
}

TEST_F(ArticleStock, TheNumberProposalSkipsTheNumbersOfEveryStock) {
    addArticle(5, 7, u"000003"_s, {});
    addArticle(6, 0, u"4"_s, {}); // without leading zeros: does not hold 000004
    // 000001 to 000003 are taken across stocks. The central number "4" is compared as written, so
    // it does not block 000004.
    EXPECT_EQ(NextFreeArtikelNr(), u"000004"_s);
}

TEST_F(ArticleStock, DeletingTheObjectStocksAsksAndKeepsTheCentralOne) {
    addArticle(4, 8, u"000003"_s, {});
    table::Table& shared = this->shared(dm->TabArtikel());
    // presenter.answers scripts the confirmation. With "no" the call returns false and all four
    // records remain. With "yes" the rows of objects 7 and 8 go, and only the two central ones are
    // left.
    presenter.answers = {false};
    EXPECT_FALSE(DeleteObjectStocks(shared));
    EXPECT_EQ(articleCount(), 4);
    presenter.answers = {true};
    EXPECT_TRUE(DeleteObjectStocks(shared));
    EXPECT_EQ(articleCount(), 2);
    EXPECT_EQ(article(7, u"000002"_s, u"A_ID"_s).toString(), u"<kein Satz>"_s);
}

TEST_F(ArticleStock, DeletingTheObjectStocksIsAllOrNothing) {
    addArticle(4, 8, u"000003"_s, {});
    // A_ID 4 is object 8's article. Holding it makes the delete throw, and the count of 4 shows
    // that object 7's unheld article was not removed either.
    datatest::HeldElsewhere held(u"Artikel.DB"_s, u"A_ID"_s, 4);
    presenter.answers = {true};
    EXPECT_THROW(DeleteObjectStocks(shared(dm->TabArtikel())), std::exception);
    EXPECT_EQ(articleCount(), 4);
}

TEST_F(ArticleStock, TheVatListOffersTheRatesValidToday) {
    const QDate today = QDate::currentDate();
    auto rate = [&](int id, int nr, const QVariant& from, const QVariant& to) {
        addRow(u"MwstSatz.DB"_s, {{u"Mwst_ID"_s, 100 + id},
                                  {u"Mwst_Nr"_s, nr},
                                  {u"Mwst_Kurz"_s, u"K%1"_s.arg(nr)},
                                  {u"Mwst_GueltigVon"_s, from},
                                  {u"Mwst_GueltigBis"_s, to}});
    };
    // All existing rates are deleted first, so only the five rows added below decide the result.
    auto t = open(u"MwstSatz.DB"_s);
    while (!t->isEmpty())
        t->deleteRecord();
    // Rate 11 spans today and 12 ended yesterday. 13 starts tomorrow. 14 starts and ends today, so
    // both bounds count as inclusive. 15 has a null end and is listed as open-ended. The result is
    // (number, short text) in number order.
    rate(1, 11, today.addYears(-1), today.addYears(1));
    rate(2, 12, today.addYears(-2), today.addDays(-1));
    rate(3, 13, today.addDays(1), today.addYears(1));
    rate(4, 14, today, today);
    rate(5, 15, today.addYears(-1), QVariant());
    const QList<std::pair<int, QString>> expected{{11, u"K11"_s}, {14, u"K14"_s}, {15, u"K15"_s}};
    EXPECT_EQ(VatRatesValidOn(today), expected);
}

TEST_F(ArticleStock, TheStockValueFollowsStockAndPriceInCents) {
    table::Table& shared = this->shared(dm->TabArtikel());
    ASSERT_TRUE(shared.locate({u"A_ArtNo"_s, u"A_ObjID"_s}, {u"000001"_s, 0}));
    shared.edit();
    // 3.333 times A_EkPreis 2.5 is 8.3325, which must become 8.33, rounded to cents.
    shared[u"A_Lagermenge"_s] = 3.333;
    SetArtikelLagerwert(shared);
    // The record stays in edit mode because the function only sets the field. cancel() then drops
    // the change so later tests see the original value.
    EXPECT_TRUE(shared.isEditing());
    EXPECT_DOUBLE_EQ(FieldFloat(shared, u"A_Lagerwert"_s), 8.33);
    shared.cancel();
}

TEST_F(ArticleStock, TheMainSupplierIsTheSelectedSupplierRow) {
    for (int id : {31, 32})
        addRow(u"Liefrnt.DB"_s, {{u"K_ID"_s, id}, {u"K_Nr"_s, id}});
    addRow(u"Liefart.db"_s,
           {{u"A_ID"_s, 1}, {u"A_LieferantID"_s, 31}, {u"A_ArtNo"_s, u"000001"_s}});
    addRow(u"Liefart.db"_s,
           {{u"A_ID"_s, 2}, {u"A_LieferantID"_s, 32}, {u"A_ArtNo"_s, u"000001"_s}});
    table::Table& shared = this->shared(dm->TabArtikel());
    ASSERT_TRUE(shared.locate({u"A_ArtNo"_s, u"A_ObjID"_s}, {u"000002"_s, 0}));
    auto liefArt = open(u"Liefart.db"_s);
    liefArt->setFilter(u"A_ArtNo='000002'"_s);
    liefArt->setFiltered(true);
    // No Liefart row exists for 000002, so nothing is taken and the article is not put into edit
    // mode.
    EXPECT_FALSE(TakeHauptLieferant(shared, *liefArt));
    EXPECT_FALSE(shared.isEditing());

    ASSERT_TRUE(shared.locate({u"A_ArtNo"_s, u"A_ObjID"_s}, {u"000001"_s, 0}));
    liefArt->setFilter(u"A_ArtNo='000001'"_s);
    // The cursor stands on the last of the two rows, supplier 32. Its ID becomes A_HauptLiefID,
    // and the separate read through article() shows that the value was saved.
    liefArt->last();
    EXPECT_TRUE(TakeHauptLieferant(shared, *liefArt));
    EXPECT_EQ(article(0, u"000001"_s, u"A_HauptLiefID"_s).toInt(), 32);
}

} // namespace
