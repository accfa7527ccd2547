#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/files/programdirs.h"
#include "core/gui/modaldriver.h"
#include "masterdata/dialogs/duallistdialog.h"
#include "masterdata/dialogs/rtfeditor.h"
#include "masterdata/dialogs/tf_dbrtf.h"
#include "masterdata/gui/articles/artikelform.h"
#include "masterdata/gui/tableformfixture.h"
#include "platform/table/table.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbcombobox.h"
#include "platform/widgets/dbedit.h"
#include "platform/widgets/dbnavigator.h"
#include "platform/widgets/dbrichedit.h"
#include "platform/widgets/fieldform.h"
#include "platform/widgets/userprompts.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

using Row = QList<std::pair<QString, QVariant>>;

// The central articles 000001 and 000002; object 7 (number 700) already
// holds 000002.
class ArtikelForm : public formtest::ListFormTest {
protected:
    void SetUp() override {
        ListFormTest::SetUp();
        grant(1);
        // Object 700 (key 7), whose own stock the tests show beside the central one.
        addRow(u"Objekte.DB"_s, {{u"O_ID"_s, 7}, {u"O_Nr"_s, 700}});
        addArticle(1, 0, u"000001"_s, {{u"A_Bezeich1"_s, u"Reiniger"_s}, {u"A_Lagermenge"_s, 4.0}});
        addArticle(2, 0, u"000002"_s, {{u"A_Bezeich1"_s, u"Besen"_s}});
        addArticle(3, 7, u"000002"_s, {{u"A_Bezeich1"_s, u"Besen"_s}});
        for (table::Table* t : {&dm->TabVE(), &dm->TabBestMode(), &dm->TabKostart(),
                                &dm->TabLieferant(), &dm->TabLiefArt()})
            t->open();
    }
    void TearDown() override {
        if (form && form->table().isEditing())
            form->table().cancel();
        ListFormTest::TearDown();
        SetArtikelFormStock(0, 0);
    }
    void addArticle(int id, int objId, const QString& artNo, const Row& more) {
        Row values{{u"A_ID"_s, id}, {u"A_ObjID"_s, objId}, {u"A_ArtNo"_s, artNo}};
        values.append(more);
        addRow(u"Artikel.DB"_s, values);
    }
    void showStock(int objId, int objNr) {
        SetArtikelFormStock(objId, objNr);
        showForm(ArtikelFormDecl());
    }
    QStringList shownArticles() {
        QStringList numbers;
        table::Table& t = form->table();
        for (t.first(); !t.eof() && !t.isEmpty(); t.next())
            numbers.append(FieldText(t, u"A_ArtNo"_s));
        return numbers;
    }
};

TEST_F(ArtikelForm, EachStockHasItsCaptionRowsAndImport) {
    struct Case {
        int objId, objNr;
        QString caption;
        QStringList articles;
        bool import;
    };
    for (const Case& c :
         {Case{7, 700, u"Warenlager [Objekt 700]"_s, {u"000002"_s}, true},
          Case{0, 0, u"Warenlager [Objekt 0]"_s, {u"000001"_s, u"000002"_s}, false}}) {
        SCOPED_TRACE(c.caption.toStdString());
        SetArtikelFormStock(c.objId, c.objNr);
        if (!form)
            showStock(c.objId, c.objNr);
        else
            ShowArtikelStock(*form);
        EXPECT_EQ(form->windowTitle(), c.caption);
        EXPECT_EQ(shownArticles(), c.articles);
        EXPECT_EQ(form->button(u"Importieren"_s)->isEnabled(), c.import);
    }
}

TEST_F(ArtikelForm, TheVatListOffersOnlyTheRatesValidToday) {
    const QDate today = QDate::currentDate();
    auto rates = open(u"MwstSatz.DB"_s);
    while (!rates->isEmpty())
        rates->deleteRecord();
    addRow(u"MwstSatz.DB"_s, {{u"Mwst_ID"_s, 1},
                              {u"Mwst_Nr"_s, 1},
                              {u"Mwst_Kurz"_s, u"19 %"_s},
                              {u"Mwst_GueltigVon"_s, today.addYears(-1)},
                              {u"Mwst_GueltigBis"_s, today.addYears(1)}});
    addRow(u"MwstSatz.DB"_s, {{u"Mwst_ID"_s, 2},
                              {u"Mwst_Nr"_s, 2},
                              {u"Mwst_Kurz"_s, u"16 %"_s},
                              {u"Mwst_GueltigVon"_s, today.addYears(-3)},
                              {u"Mwst_GueltigBis"_s, today.addYears(-2)}});
    showStock(0, 0);
    auto* vat = form->fields()->editorAs<widgets::DbComboBox>(u"A_Mwst"_s);
    ASSERT_NE(vat, nullptr);
    ASSERT_EQ(vat->count(), 1);
    EXPECT_EQ(vat->itemText(0), u"19 %"_s);
}

TEST_F(ArtikelForm, TheImportCopiesTheChosenCentralArticlesIntoTheObject) {
    showStock(7, 700);
    QStringList offered;
    WhenModalShown([&](QWidget* modal) {
        auto* dialog = qobject_cast<DualListDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), u"Material auswählen"_s);
        for (int i = 0; i < dialog->offeredList().count(); ++i)
            offered.append(dialog->offeredList().item(i)->text());
        dialog->choose(true);
        dialog->okButton().click();
    });
    form->button(u"Importieren"_s)->click();
    EXPECT_EQ(offered, QStringList{u"000001    Reiniger"_s});
    EXPECT_EQ(shownArticles(), (QStringList{u"000001"_s, u"000002"_s}));
    ASSERT_TRUE(form->table().locate({u"A_ArtNo"_s}, {u"000001"_s}));
    EXPECT_EQ(FieldInt(form->table(), u"A_ObjID"_s), 7);
    EXPECT_DOUBLE_EQ(FieldFloat(form->table(), u"A_Lagermenge"_s), 0.0);
}

TEST_F(ArtikelForm, LeavingThePurchasePriceSetsTheSalesPrice) {
    showStock(0, 0);
    table::Table& t = form->table();
    ASSERT_TRUE(t.locate({u"A_ArtNo"_s}, {u"000001"_s}));
    t.edit();
    t[u"A_Aufschlag1"_s] = 50.0;
    t[u"A_EkPreis"_s] = 2.0;
    Q_EMIT form->fields()->editorAs<QLineEdit>(u"A_EkPreis"_s)->editingFinished();
    EXPECT_DOUBLE_EQ(FieldFloat(t, u"A_Preis1"_s), 3.0);
    EXPECT_TRUE(t.isEditing());
}

TEST_F(ArtikelForm, ATextModuleIsPastedIntoTheDescription) {
    const QString file = path(u"gruss.txt"_s);
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("Mit freundlichen Gr\xFC\xDF"
                  "en");
    }
    QString askedIn;
    const RtfFileChooser previous =
        SetRtfFileChooser([&](QWidget*, bool save, const QString& directory) {
            EXPECT_FALSE(save);
            askedIn = directory;
            return file;
        });
    showStock(0, 0);
    ASSERT_TRUE(form->table().locate({u"A_ArtNo"_s}, {u"000002"_s}));
    LoadArtikelTextModule(*form);
    SetRtfFileChooser(previous);
    EXPECT_EQ(askedIn, TextbstDir);
    EXPECT_TRUE(form->table().isEditing());
    QTextDocument stored;
    widgets::DbRichEdit::showValue(FieldText(form->table(), u"A_Beschreibung"_s), stored);
    // At the caret, after what the record rules put into an empty description.
    EXPECT_EQ(stored.toPlainText().trimmed(), u"BesenMit freundlichen Grüßen"_s);
}

TEST_F(ArtikelForm, TheReservationMemoShowsOnADoubleClickOnTheReservations) {
    showStock(0, 0);
    QWidget* memo = form->fields()->editor(u"A_VormerkMemo"_s);
    EXPECT_FALSE(memo->isVisible());
    QTest::mouseDClick(form->fields()->editor(u"A_Vormerkung"_s), Qt::LeftButton);
    EXPECT_FALSE(memo->isHidden());
    QTest::mouseDClick(form->fields()->editor(u"A_Vormerkung"_s), Qt::LeftButton);
    EXPECT_TRUE(memo->isHidden());
    // Its own button hides it too, and goes with it.
    QPushButton* ok = nullptr;
    for (QPushButton* b : form->findChildren<QPushButton*>())
        if (b->text() == u"&OK"_s)
            ok = b;
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isHidden());
    QTest::mouseDClick(form->fields()->editor(u"A_Vormerkung"_s), Qt::LeftButton);
    ASSERT_FALSE(ok->isHidden());
    EXPECT_EQ(ok->parentWidget(), memo->parentWidget());
    ok->click();
    EXPECT_TRUE(memo->isHidden());
    EXPECT_TRUE(ok->isHidden());
}

} // namespace

namespace {

// Counts the description editors that open while it lives, closing each.
struct DescriptionCloser {
    DescriptionCloser() {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto* editor = qobject_cast<TF_DbRtf*>(QApplication::activeModalWidget());
            if (editor && editor->isVisible()) {
                ++opened;
                editor->reject();
            }
        });
        timer.start();
    }
    int opened = 0;
    QTimer timer;
};

// The description editor opens when the user leaves the sales price for
// another field, not on Enter in it.
TEST_F(ArtikelForm, EnterInTheSalesPriceKeepsTheDescriptionClosedLeavingOpensIt) {
    showStock(0, 0);
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    ASSERT_TRUE(form->table().locate({u"A_ArtNo"_s}, {u"000001"_s}));
    DescriptionCloser description;
    auto* price = form->fields()->editorAs<QLineEdit>(u"A_Preis1"_s);
    price->setFocus();
    QTest::keyClicks(price, u"5,00"_s);
    QTest::keyClick(price, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(form->table().isEditing());
    EXPECT_DOUBLE_EQ(FieldFloat(form->table(), u"A_Preis1"_s), 5.0);
    EXPECT_EQ(description.opened, 0) << "Enter does not leave the field";
    QTest::keyClick(price, Qt::Key_Tab);
    EXPECT_TRUE(QTest::qWaitFor([&] { return description.opened == 1; }));
}

// A price typed and "Schließen" pressed: the press takes the focus from the
// price to the button, which is no field; the description stays closed and
// the release closes the form.
TEST_F(ArtikelForm, SchliessenAfterTheSalesPriceClosesTheFormWithoutTheDescription) {
    showStock(0, 0);
    formtest::ShowActive(*form);
    ASSERT_TRUE(form->table().locate({u"A_ArtNo"_s}, {u"000001"_s}));
    DescriptionCloser description;
    auto* price = form->fields()->editorAs<QLineEdit>(u"A_Preis1"_s);
    price->setFocus();
    QTest::keyClicks(price, u"5,00"_s);
    QPushButton* close = form->button(u"S&chließen"_s);
    ASSERT_NE(close, nullptr);
    QTest::mousePress(close, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), close);
    QApplication::processEvents();
    EXPECT_EQ(description.opened, 0);
    EXPECT_DOUBLE_EQ(FieldFloat(form->table(), u"A_Preis1"_s), 5.0);
    QTest::mouseRelease(close, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
}

// A new article is stored when the user leaves its sales price and the
// description opens on it; a click on the page "Bestandsdaten" ends the
// description and shows that page of the new article, so that its VAT rate
// is set on it and on no other.
TEST_F(ArtikelForm, ANewArticleStaysCurrentWhenAClickEndsItsDescription) {
    showStock(0, 0);
    formtest::ShowActive(*form);
    table::Table& t = form->table();
    ASSERT_TRUE(t.locate({u"A_ArtNo"_s}, {u"000001"_s}));
    auto* pages = form->fields()->findChild<QTabBar*>();
    ASSERT_NE(pages, nullptr);
    int clicked = 0;
    QTimer clicker;
    clicker.setInterval(5);
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        auto* editor = qobject_cast<TF_DbRtf*>(QApplication::activeModalWidget());
        if (editor && editor->isVisible() && clicked == 0) {
            ++clicked;
            QTest::mouseClick(pages, Qt::LeftButton, {}, pages->tabRect(1).center());
        }
    });
    clicker.start();
    form->navigator().click(widgets::DbNavigator::Insert);
    ASSERT_TRUE(t.isEditing());
    const QString number = FieldText(t, u"A_ArtNo"_s);
    auto* match = form->fields()->editorAs<QLineEdit>(u"A_Bezeich1"_s);
    match->setFocus();
    QTest::keyClicks(match, u"SPUELMITTEL"_s);
    auto* price = form->fields()->editorAs<QLineEdit>(u"A_Preis1"_s);
    price->setFocus();
    QTest::keyClicks(price, u"12,50"_s);
    QTest::keyClick(price, Qt::Key_Tab);
    EXPECT_TRUE(QTest::qWaitFor([&] { return clicked == 1 && pages->currentIndex() == 1; }));
    EXPECT_EQ(clicked, 1);
    EXPECT_EQ(pages->currentIndex(), 1);
    EXPECT_EQ(FieldText(t, u"A_ArtNo"_s), number);
    EXPECT_EQ(FieldText(t, u"A_Bezeich1"_s), u"SPUELMITTEL"_s);
    EXPECT_DOUBLE_EQ(FieldFloat(t, u"A_Preis1"_s), 12.5);
}

// A new article given the number of another article of the list, or one a
// deleted article's cost booking keeps, is refused as the number is left: the
// number goes back to the proposal, not to the article shown before; the
// window coming to the front after the message stores nothing; and
// "Übernehmen" stores the article once, under the number it shows.
TEST_F(ArtikelForm, ARefusedNumberOfANewArticleIsNeitherStoredNorGivenToIt) {
    QStringList refusals;
    widgets::setErrorPresenter([&](QWidget*, const QString& m) { refusals.append(m); });
    const auto restore = qScopeGuard([] { widgets::setErrorPresenter({}); });
    addRow(u"Kosten.DB"_s, {{u"K_ID"_s, 1}, {u"K_ArtNo"_s, u"A100"_s}});
    showStock(0, 0);
    formtest::ShowActive(*form);
    table::Table& t = form->table();
    const auto numbers = [this] {
        QStringList all;
        auto rows = open(u"Artikel.DB"_s);
        for (rows->first(); !rows->eof() && !rows->isEmpty(); rows->next())
            all << FieldText(*rows, u"A_ArtNo"_s);
        all.sort();
        return all;
    };
    const struct {
        QString typed, refusal;
    } cases[] = {
        {u"000001"_s, u"Die eingegebene Nummmer ist bereits vergeben!"_s},
        {u"A100"_s, u"Die Nummer A100 gehört einem früheren Artikel: 1 Kostenbuchung trägt sie "
                    u"noch. Bitte wählen Sie eine andere Nummer."_s},
    };
    QStringList expected = numbers();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        refusals.clear();
        ASSERT_TRUE(t.locate({u"A_ArtNo"_s}, {u"000002"_s})) << "the article shown before";
        form->navigator().click(widgets::DbNavigator::Insert);
        ASSERT_EQ(t.state(), table::TableState::Insert);
        const QString proposal = FieldText(t, u"A_ArtNo"_s);
        auto* number = form->fields()->editorAs<widgets::DbEdit>(u"A_ArtNo"_s);
        // A box before hands the window its focus back as the window manager
        // does: later, and keys go to it only then.
        QTRY_VERIFY(form->isActiveWindow());
        number->setFocus();
        number->selectAll();
        QTest::keyClicks(number, c.typed);
        QTest::keyClick(number, Qt::Key_Tab);
        // A refusal is told once the Tab is through.
        QTRY_COMPARE(refusals.size(), 1);
        EXPECT_EQ(refusals, QStringList{c.refusal});
        EXPECT_EQ(FieldText(t, u"A_ArtNo"_s), proposal);
        // Back to the front after the message, as the window comes.
        ShowArtikelStock(*form);
        EXPECT_EQ(t.state(), table::TableState::Insert) << "stored by coming to the front";
        EXPECT_EQ(numbers(), expected);
        QTRY_VERIFY(form->isActiveWindow());
        form->fields()->editor(u"A_Bezeich1"_s)->setFocus();
        QTest::keyClick(form.get(), Qt::Key_F10);
        EXPECT_EQ(t.state(), table::TableState::Browse);
        EXPECT_EQ(FieldText(t, u"A_ArtNo"_s), proposal);
        expected << proposal;
        expected.sort();
        EXPECT_EQ(numbers(), expected);
    }
}

} // namespace

namespace {

// A sales price of 590,00 on 300,00 makes a markup of 96,666... %: it shows
// with two decimals, and passing through it keeps the price, which the
// markup shown would make 590,01. A markup typed is taken as typed.
TEST_F(ArtikelForm, TheMarkupShowsTwoDecimalsAndKeepsThePriceItWasWorkedOutFrom) {
    showStock(0, 0);
    formtest::ShowActive(*form);
    table::Table& t = form->table();
    ASSERT_TRUE(t.locate({u"A_ArtNo"_s}, {u"000001"_s}));
    form->source().startEdit();
    t[u"A_EkPreis"_s] = 300.0;
    form->source().notifyRecordChanged();
    auto* price = form->fields()->editorAs<QLineEdit>(u"A_Preis1"_s);
    auto* markup = form->fields()->editorAs<QLineEdit>(u"A_Aufschlag1"_s);
    price->setFocus();
    QTest::keyClicks(price, u"590"_s);
    Q_EMIT price->editingFinished();
    EXPECT_NEAR(FieldFloat(t, u"A_Aufschlag1"_s), 96.66667, 0.00001);
    EXPECT_EQ(markup->text(), u"96,67"_s);
    price->clearFocus(); // not to another field: the description stays closed
    markup->setFocus();
    EXPECT_EQ(markup->text(), u"96,67"_s) << "in the box as well";
    Q_EMIT markup->editingFinished();
    EXPECT_DOUBLE_EQ(FieldFloat(t, u"A_Preis1"_s), 590.0);
    EXPECT_NEAR(FieldFloat(t, u"A_Aufschlag1"_s), 96.66667, 0.00001);
    markup->selectAll();
    QTest::keyClicks(markup, u"50"_s);
    Q_EMIT markup->editingFinished();
    EXPECT_DOUBLE_EQ(FieldFloat(t, u"A_Aufschlag1"_s), 50.0);
    EXPECT_DOUBLE_EQ(FieldFloat(t, u"A_Preis1"_s), 450.0);
    EXPECT_EQ(markup->text(), u"50,00"_s);
}

} // namespace
