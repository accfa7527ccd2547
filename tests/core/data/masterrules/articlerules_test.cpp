#include "core/data/masterrules/articletext.h"
#include "core/data/recordrulesfixture.h"
#include "platform/errors.h"

namespace {

using datatest::RecordRules;
using Kind = MessagePresenter::Kind;

TEST_F(RecordRules, ArticleNumbersAreUniquePerListAndSetBackWhenTaken) {
    for (int objId : {0, 5})
        addRow(QStringLiteral("Artikel.DB"), {{QStringLiteral("A_ID"), objId + 1},
                                              {QStringLiteral("A_ArtNo"), QStringLiteral("000001")},
                                              {QStringLiteral("A_ObjID"), objId}});
    table::Table& t = dm->TabArtikel();
    if (!t.isOpen())
        t.open();
    t.refresh();
    t.append();
    EXPECT_EQ(t.field(QStringLiteral("A_ID")).asInteger(), 7);
    EXPECT_EQ(t.field(QStringLiteral("A_ArtNo")).asString(), QStringLiteral("000002"));
    EXPECT_EQ(t.field(QStringLiteral("A_ObjID")).asInteger(), dm->ArtikelObjId());
    EXPECT_TRUE(t.field(QStringLiteral("A_Bestandsfuehrung")).asBoolean());
    RememberArtikelArtNo();
    const struct {
        QString typed;
        bool refused;
    } cases[] = {
        {QString(), true}, {QStringLiteral("000001"), true}, {QStringLiteral("000009"), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        try {
            t.field(QStringLiteral("A_ArtNo")).setValue(c.typed);
            EXPECT_FALSE(c.refused);
        } catch (const DbError& e) {
            EXPECT_TRUE(c.refused);
            EXPECT_EQ(e.message(), QStringLiteral("Die eingegebene Nummmer ist bereits vergeben!"));
        }
        EXPECT_EQ(t.field(QStringLiteral("A_ArtNo")).asString(),
                  c.refused ? QStringLiteral("000002") : c.typed);
    }
    t.field(QStringLiteral("A_Bezeich1")).setValue(QStringLiteral("Besen"));
    t.field(QStringLiteral("A_Bezeich3")).setValue(QStringLiteral("rot"));
    EXPECT_THROW(t.field(QStringLiteral("A_Kostart")).setValue(77), Abort);
    EXPECT_EQ(presenter.texts(Kind::Error).size(), 1);
    t.field(QStringLiteral("A_Kostart")).setValue(0);
    t.post();
    EXPECT_EQ(t.field(QStringLiteral("A_Beschreibung")).asString(), QStringLiteral("Besen, rot"));
}

// An article of a new object's stock would stay behind when the object is
// cancelled and show up in the stock of the next object given that key: the
// first one stores the object after asking. The central stock and the stock
// of a stored object ask nothing while a new object is being filled.
TEST_F(RecordRules, AnArticleOfANewObjectsStockStoresTheObjectFirstOrIsNotAdded) {
    addRow(QStringLiteral("Objekte.DB"), {{QStringLiteral("O_ID"), 1},
                                          {QStringLiteral("O_Nr"), 1},
                                          {QStringLiteral("O_Aktiv"), true}});
    table::Table& objekte = shared(dm->TabObjekt());
    table::Table& articles = shared(dm->TabArtikel());
    objekte.append();
    const int objId = objekte.field(QStringLiteral("O_ID")).asInteger();
    ASSERT_NE(objId, 1);
    for (const int stock : {0, 1}) {
        SCOPED_TRACE(stock);
        dm->FilterArtikelByObjId(stock);
        articles.append();
        EXPECT_TRUE(presenter.boxes.isEmpty());
        articles.cancel();
    }
    const QString question =
        QStringLiteral("Das neue Objekt ist noch nicht gespeichert.\rArtikel lassen sich nur "
                       "einem gespeicherten Objekt zuordnen.\r\rMöchten Sie das Objekt jetzt "
                       "speichern?");
    dm->FilterArtikelByObjId(objId);
    presenter.answers = {false};
    EXPECT_THROW(articles.append(), Abort);
    EXPECT_EQ(presenter.texts(Kind::Question), QStringList{question});
    EXPECT_EQ(objekte.state(), table::TableState::Insert);
    EXPECT_FALSE(articles.isEditing());

    presenter.boxes.clear();
    presenter.answers = {true};
    articles.append();
    EXPECT_EQ(presenter.texts(Kind::Question), QStringList{question});
    EXPECT_EQ(objekte.state(), table::TableState::Browse);
    EXPECT_EQ(column(QStringLiteral("Objekte.DB"), QStringLiteral("O_ID")), (QList<int>{1, objId}));
    EXPECT_EQ(articles.field(QStringLiteral("A_ObjID")).asInteger(), objId);
    articles.cancel();
    dm->FilterArtikelByObjId(0);
}

// The stock filter set again for the stock already shown (the article form
// coming back to the front) keeps the article the user is on, also one just
// stored; another stock starts at its first article.
TEST_F(RecordRules, TheStockShownAgainKeepsTheCurrentArticle) {
    addObject(5, 5, 0); // whose stock holds the third article
    for (const int id : {1, 2, 3})
        addRow(QStringLiteral("Artikel.DB"),
               {{QStringLiteral("A_ID"), id},
                {QStringLiteral("A_ArtNo"), QStringLiteral("00000%1").arg(id)},
                {QStringLiteral("A_ObjID"), id == 3 ? 5 : 0}});
    table::Table& t = shared(dm->TabArtikel());
    dm->FilterArtikelByObjId(0);
    t.last();
    ASSERT_EQ(t.field(QStringLiteral("A_ArtNo")).asString(), QStringLiteral("000002"));
    dm->FilterArtikelByObjId(0);
    EXPECT_EQ(t.field(QStringLiteral("A_ArtNo")).asString(), QStringLiteral("000002"));

    t.append();
    const QString added = t.field(QStringLiteral("A_ArtNo")).asString();
    t.field(QStringLiteral("A_Bezeich1")).setValue(QStringLiteral("Spülmittel"));
    t.post();
    t.edit(); // as the description editor holds it
    t.field(QStringLiteral("A_Bezeich2")).setValue(QStringLiteral("Frosch"));
    dm->FilterArtikelByObjId(0);
    // Coming to the front stores nothing: the edit waits for the user.
    EXPECT_EQ(t.state(), table::TableState::Edit);
    EXPECT_EQ(t.field(QStringLiteral("A_ArtNo")).asString(), added);
    EXPECT_EQ(t.field(QStringLiteral("A_Bezeich2")).asString(), QStringLiteral("Frosch"));
    t.post();
    EXPECT_EQ(t.recordCount(), 3);

    dm->FilterArtikelByObjId(5);
    EXPECT_EQ(t.field(QStringLiteral("A_ArtNo")).asString(), QStringLiteral("000003"));
    EXPECT_EQ(t.recordCount(), 1);
    dm->FilterArtikelByObjId(0);
    EXPECT_EQ(t.field(QStringLiteral("A_ArtNo")).asString(), QStringLiteral("000001"));
}

// A document line names the article by what the firm wrote about it; the
// description made of its names on storing would print its search key and
// maker, so the line takes the short description, or the search key alone.
TEST(ArticleLineText, TheFirmsDescriptionElseTheShortOneElseTheSearchKey) {
    const struct {
        const char *description, *searchKey, *maker, *shortText, *line;
    } cases[] = {
        {"Glasreiniger mit Alkohol, 1 l", "GLAS", "Kärcher", "Glasreiniger 1 l",
         "Glasreiniger mit Alkohol, 1 l"},
        {"GLAS, Kärcher, Glasreiniger 1 l", "GLAS", "Kärcher", "Glasreiniger 1 l",
         "Glasreiniger 1 l"},
        {"GLAS, Kärcher", "GLAS", "Kärcher", "", "GLAS"},
        {"", "GLAS", "Kärcher", "Glasreiniger 1 l", "Glasreiniger 1 l"},
        {"", "GLAS", "", "", "GLAS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        EXPECT_EQ(ArticleLineText(QString::fromUtf8(c.description), QString::fromUtf8(c.searchKey),
                                  QString::fromUtf8(c.maker), QString::fromUtf8(c.shortText)),
                  QString::fromUtf8(c.line));
    }
    EXPECT_EQ(ArticleDescriptionOfNames(QStringLiteral("GLAS"), {}, QStringLiteral("1 l")),
              QStringLiteral("GLAS, 1 l"));
}

} // namespace
