/*
 * Drives the supplier assortment form, opened through ShowLiefArtForm, against rows seeded in
 * SetUp. It checks the title and record labels, which supplier a new row belongs to, the article
 * picker, the search line, typing into the grid and the VAT list. Each test body runs through
 * onAssortment or onActiveAssortment. These wait for the form, run the body, cancel any pending
 * edit and reject the form, so every test ends with the form closed. One test reaches the same
 * form through the supplier form's Sortiment button instead.
 */
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/recordrules.h"
#include "core/gui/modaldriver.h"
#include "masterdata/dialogs/tf_dbselect.h"
#include "masterdata/gui/articles/liefartform.h"
#include "masterdata/gui/articles/lieferantform.h"
#include "masterdata/gui/hosts/tf_listform.h"
#include "masterdata/gui/tableformfixture.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbnavigator.h"
#include "platform/widgets/fieldform.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Supplier 4 (K_ID 2) with two rows, another supplier's row, and the
// central articles 000007 and 000008 beside an object's article 000009.
class LiefArtForm : public formtest::TableFormTest {
protected:
    // Liefart rows point at suppliers by K_ID (A_LieferantID 2 or 3), while the form is opened for
    // K_Nr 4. Because the two differ, a mix-up of ID and number shows up in the counts and titles.
    void SetUp() override {
        TableFormTest::SetUp();
        addRow(u"Liefrnt.db"_s, {{u"K_ID"_s, 2}, {u"K_Nr"_s, 4}, {u"K_Match"_s, u"GROSS"_s}});
        addRow(u"Liefrnt.db"_s, {{u"K_ID"_s, 3}, {u"K_Nr"_s, 5}});
        addArticle(1, 0, u"000007"_s, u"Besen"_s, 3.5);
        // A_ObjID 9 marks 000009 as an object's article. The picker test counts two offered rows,
        // the two with A_ObjID 0.
        addArticle(2, 9, u"000009"_s, u"Eimer"_s, 2.0);
        addArticle(3, 0, u"000008"_s, u"Lappen"_s, 1.0);
        // Two rows for K_ID 2 and one for K_ID 3, so the assortment of supplier 4 should count 2.
        addLiefArt(1, 2, u"000007"_s, u"B-7"_s);
        addLiefArt(2, 2, u"000009"_s, u"E-9"_s);
        addLiefArt(3, 3, u"000007"_s, u"X-1"_s);
    }
    // Seeds one Artikel.db row; the picker copies A_Bezeich1 and A_EkPreis from these rows into
    // the assortment row.
    void addArticle(int id, int objId, const QString& artNo, const QString& name, double price) {
        addRow(u"Artikel.db"_s, {{u"A_ID"_s, id},
                                 {u"A_ObjID"_s, objId},
                                 {u"A_ArtNo"_s, artNo},
                                 {u"A_Bezeich1"_s, name},
                                 {u"A_EkPreis"_s, price}});
    }
    // Seeds one Liefart.db row, tied to a supplier by K_ID and to an article by A_ArtNo.
    void addLiefArt(int id, int lieferantId, const QString& artNo, const QString& liefArtNo) {
        addRow(u"Liefart.db"_s, {{u"A_ID"_s, id},
                                 {u"A_LieferantID"_s, lieferantId},
                                 {u"A_ArtNo"_s, artNo},
                                 {u"A_LiefArtNo"_s, liefArtNo}});
    }
    // Runs work on the assortment of supplier 4, the form active as the
    // user's click makes it; work closes nothing.
    void onActiveAssortment(const std::function<void(TF_ListForm&)>& work) {
        // The cast fails unless the shown form is a TF_ListForm, which the search-line and
        // key-filter tests need.
        onAssortment([&](TF_TableForm& form) {
            auto* list = qobject_cast<TF_ListForm*>(&form);
            // An ASSERT inside a lambda returns only from that lambda, so a failure here skips the
            // work but still lets onAssortment cancel and reject the form.
            ASSERT_NE(list, nullptr);
            // The window is made active and awaited before activate(). hasFocus and
            // QApplication::focusWidget report a widget only once its window is active, and the
            // focus checks in the tests depend on them.
            QApplication::setActiveWindow(list);
            ASSERT_TRUE(QTest::qWaitForWindowActive(list));
            list->activate();
            work(*list);
        });
    }
    // Runs work on the assortment of supplier 4; work closes nothing.
    void onAssortment(const std::function<void(TF_TableForm&)>& work) {
        // whenFormShown returns a bool, and asserting it makes a form that never appeared fail the
        // test.
        ASSERT_TRUE(whenFormShown(
            [&](TF_TableForm& form) {
                work(form);
                // A body may leave an append or edit open. Cancelling it before reject discards
                // the unposted row before the form closes.
                if (form.table().isEditing())
                    form.table().cancel();
                form.reject();
            },
            [] { ShowLiefArtForm(2, 4); }));
    }
};

TEST_F(LiefArtForm, ShowsTheSuppliersRowsUnderItsNumberAndClosesTheTableAfter) {
    onAssortment([](TF_TableForm& form) {
        EXPECT_EQ(form.windowTitle(), u"Sortiment [Lieferant 4]"_s);
        // Two rows of K_ID 2; the row of K_ID 3 is filtered out.
        EXPECT_EQ(form.table().recordCount(), 2);
        EXPECT_EQ(form.findChild<QLabel*>(u"lbRecordCount"_s)->text(), u"Datensätze:     2"_s);
        EXPECT_EQ(form.findChild<QLabel*>(u"lbRecordNo"_s)->text(), u"Satznummer:     1"_s);
        form.table().last();
        EXPECT_EQ(form.findChild<QLabel*>(u"lbRecordNo"_s)->text(), u"Satznummer:     2"_s);
    });
    // Checked after the form closed: the assortment must not leave TabLiefArt open.
    EXPECT_FALSE(dm->TabLiefArt().isOpen());
}

TEST_F(LiefArtForm, ANewRowBelongsToTheSupplier) {
    onAssortment([](TF_TableForm& form) {
        table::Table& t = form.table();
        // Only the article numbers are set; A_LieferantID is left for the form to fill on post.
        t.append();
        t[u"A_ArtNo"_s] = u"000008"_s;
        t[u"A_LiefArtNo"_s] = u"L-8"_s;
        form.post();
        // The owner is the supplier's K_ID 2, not its number 4.
        EXPECT_EQ(FieldInt(t, u"A_LieferantID"_s), 2);
        // The two seeded rows plus the new one.
        EXPECT_EQ(t.recordCount(), 3);
    });
}

TEST_F(LiefArtForm, TheArticlePickerFillsTheRowOnlyFromTheArticleColumn) {
    onAssortment([](TF_TableForm& form) {
        ASSERT_TRUE(form.table().locate({u"A_LiefArtNo"_s}, {u"E-9"_s}));
        // followCursor moves the grid's current row to the table's record, so the grid shows E-9.
        form.grid().followCursor();
        // Another column selected: the field's double-click opens nothing.
        ASSERT_TRUE(form.grid().selectField(u"A_LiefArtNo"_s));
        // Closes a picker that should not have opened; harmless when none did.
        bool opened = false;
        // If a picker opened modally, mouseDClick would block inside it; this timer is what would
        // close it after 50 ms and record that it opened.
        QTimer::singleShot(50, &form, [&opened] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* lookup = qobject_cast<TF_DbSelect*>(w); lookup && lookup->isVisible()) {
                    opened = true;
                    lookup->btnCancel()->click();
                }
        });
        // With A_LiefArtNo selected, the double-click on the article editor must start neither the
        // picker nor an edit.
        QTest::mouseDClick(form.fields()->editor(u"A_ArtNo"_s), Qt::LeftButton);
        EXPECT_FALSE(opened);
        EXPECT_FALSE(form.table().isEditing());

        ASSERT_TRUE(form.grid().selectField(u"A_ArtNo"_s));
        QString listed;
        // The handler is registered before runColumnAction, because the picker runs modally and
        // blocks until the handler clicks OK.
        WhenModalShown([&](QWidget* modal) {
            auto* lookup = qobject_cast<TF_DbSelect*>(modal);
            ASSERT_NE(lookup, nullptr);
            // Only the central stock is offered.
            listed = QString::number(lookup->lookupTable()->recordCount());
            ASSERT_TRUE(lookup->lookupTable()->locate({u"A_ArtNo"_s}, {u"000008"_s}));
            lookup->grid()->followCursor();
            lookup->btnOK()->click();
        });
        ASSERT_TRUE(form.runColumnAction(u"A_ArtNo"_s));
        EXPECT_EQ(listed, u"2"_s);
        // Accepting the pick puts the row in edit and copies the name and price of article 000008
        // (Lappen, 1.0) into it.
        EXPECT_TRUE(form.table().isEditing());
        EXPECT_EQ(FieldText(form.table(), u"A_ArtNo"_s), u"000008"_s);
        EXPECT_EQ(FieldText(form.table(), u"A_Bezeich1"_s), u"Lappen"_s);
        EXPECT_DOUBLE_EQ(FieldFloat(form.table(), u"A_EkPreis"_s), 1.0);
    });
}

// "&Suchen" as in the other list forms: the sort column selected, the
// tooltip colour and no navigator while it has the focus, each change on the
// nearest key upper-cased; the data module remembers nothing for it.
TEST_F(LiefArtForm, TheSearchLineFindsTheNearestKeyOfTheSortColumn) {
    onActiveAssortment([](TF_ListForm& form) {
        QLineEdit& search = form.searchEdit();
        EXPECT_EQ(search.objectName(), u"EditSearch"_s);
        EXPECT_EQ(search.toolTip(), u"Suchbegriff eingeben"_s);
        bool labelled = false;
        for (QLabel* label : form.findChildren<QLabel*>())
            labelled = labelled || (label->buddy() == &search && label->text() == u"&Suchen"_s);
        EXPECT_TRUE(labelled);
        // The form opens sorted by A_ArtNo, which is column 0.
        EXPECT_EQ(form.table().indexFieldNames().value(0), u"A_ArtNo"_s);
        ASSERT_EQ(form.sortColumn(), 0);

        ASSERT_TRUE(form.grid().selectField(u"A_LiefArtNo"_s));
        search.setFocus();
        // Focusing the search line moves the grid's selection back to the sort column, although
        // A_LiefArtNo was selected before.
        EXPECT_EQ(form.grid().selectedField(), u"A_ArtNo"_s);
        EXPECT_EQ(search.palette().color(QPalette::Base),
                  form.palette().color(QPalette::ToolTipBase));
        EXPECT_FALSE(form.navigator().isEnabled());
        QTest::keyClicks(&search, u"000008"_s);
        // The rows sort as 000007 and 000009. No 000008 exists in this assortment, so the nearest
        // key after it, 000009, becomes current.
        EXPECT_EQ(FieldText(form.table(), u"A_ArtNo"_s), u"000009"_s) << "the nearest key";

        // Leaving the search line restores the normal base colour and enables the navigator again.
        form.grid().setFocus();
        EXPECT_EQ(search.palette().color(QPalette::Base), form.palette().color(QPalette::Base));
        EXPECT_TRUE(form.navigator().isEnabled());

        // Sorted by the supplier's article number, the text is sought upper-cased.
        Q_EMIT form.grid().titleClicked(1, u"A_LiefArtNo"_s);
        // The title click on column 1 switches the sort to A_LiefArtNo.
        EXPECT_EQ(form.sortColumn(), 1);
        search.setFocus();
        search.clear();
        // "b" is sought as "B" and lands on B-7.
        QTest::keyClicks(&search, u"b"_s);
        EXPECT_EQ(FieldText(form.table(), u"A_LiefArtNo"_s), u"B-7"_s);
        // "B-8" sorts between B-7 and E-9, so the nearest key is E-9.
        QTest::keyClicks(&search, u"-8"_s);
        EXPECT_EQ(FieldText(form.table(), u"A_LiefArtNo"_s), u"E-9"_s);
        form.grid().setFocus();
    });
    EXPECT_FALSE(RememberedNr(u"TabLiefArt"_s).isValid());
}

// The search line's key filter also judges what is typed into the grid:
// sorted by the purchase price (where the installation indexes it), a
// letter typed into a cell is dropped and empties a search line holding
// letters, digits open the cell.
TEST_F(LiefArtForm, TypingIntoTheGridPassesTheKeyFilterOfTheSortColumn) {
    // Adds an A_IEkPreis index on A_EkPreis to Liefart.db before the form opens. Appending to the
    // current list keeps the existing indexes, and the new one makes the price column a sortable
    // column.
    auto db = table::aliases::database(u"LumoDB"_s);
    QList<table::IndexDef> indexes = db->tableDef(u"Liefart.db"_s).indexes;
    indexes.append({u"A_IEkPreis"_s, {u"A_EkPreis"_s}});
    db->rebuildIndexes(u"Liefart.db"_s, indexes);
    onActiveAssortment([](TF_ListForm& form) {
        widgets::DataGrid& grid = form.grid();
        // editor() returns the focused line edit only if it lies inside the grid's viewport, that
        // is an open cell editor; otherwise it returns null.
        const auto editor = [&grid]() -> QLineEdit* {
            auto* focus = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            return focus && grid.viewport()->isAncestorOf(focus) ? focus : nullptr;
        };
        const auto typeIntoName = [&](const QString& keys) {
            grid.setFocus();
            ASSERT_TRUE(grid.selectField(u"A_Bezeich1"_s));
            for (const QChar c : keys) {
                // Each key goes to the open cell editor once one exists, otherwise to the grid,
                // whose keystroke may open the cell.
                QWidget* target = editor() ? static_cast<QWidget*>(editor()) : &grid;
                QTest::keyClick(target, c.toLatin1());
            }
        };
        // Escape closes the cell editor. Cancelling the table then drops any edit the cell
        // started, so the next step begins on an unchanged row.
        const auto cancelCell = [&] {
            if (QLineEdit* open = editor())
                QTest::keyClick(open, Qt::Key_Escape);
            if (form.table().isEditing())
                form.table().cancel();
        };

        // Column 4 is A_EkPreis, a numeric sort column only because of the index added above.
        Q_EMIT form.grid().titleClicked(4, u"A_EkPreis"_s);
        ASSERT_EQ(form.sortColumn(), 4);
        // The search line holds letters, "B-", before the grid is typed into.
        form.searchEdit().setText(u"B-"_s);
        typeIntoName(u"x"_s);
        EXPECT_EQ(editor(), nullptr) << "the letter opened no cell";
        EXPECT_EQ(form.searchEdit().text(), QString());
        // In "5x0" the 5 opens the cell, the x is dropped and the 0 reaches the editor, giving
        // "50".
        typeIntoName(u"5x0"_s);
        ASSERT_NE(editor(), nullptr);
        EXPECT_EQ(editor()->text(), u"50"_s);
        cancelCell();

        Q_EMIT form.grid().titleClicked(0, u"A_ArtNo"_s);
        // Sorted by the text column A_ArtNo, letters pass, so the whole word opens and fills the
        // cell.
        typeIntoName(u"Besen"_s);
        ASSERT_NE(editor(), nullptr);
        EXPECT_EQ(editor()->text(), u"Besen"_s);
        cancelCell();
    });
}

TEST_F(LiefArtForm, TheSupplierFormsAssortmentButtonOpensTheCurrentSuppliersRows) {
    // The supplier form is built over TabLieferant and reads TabBanken, TabZahlart and TabZahlbed,
    // so all four are opened first.
    dm->TabLieferant().open();
    for (table::Table* t : {&dm->TabBanken(), &dm->TabZahlart(), &dm->TabZahlbed()})
        t->open();
    TF_TableForm suppliers(LieferantPagesDecl(), dm->TabLieferant());
    // Locating K_Nr 4 makes supplier 4 the current record when the button is clicked.
    ASSERT_TRUE(dm->TabLieferant().locate({u"K_Nr"_s}, {4}));
    QString caption;
    int rows = 0;
    // The title and count are read inside the handler, before reject closes the assortment and its
    // table.
    WhenModalShown([&](QWidget* modal) {
        auto* form = qobject_cast<TF_TableForm*>(modal);
        ASSERT_NE(form, nullptr);
        caption = form->windowTitle();
        rows = form->table().recordCount();
        form->reject();
    });
    suppliers.button(u"Sortiment"_s)->click();
    EXPECT_EQ(caption, u"Sortiment [Lieferant 4]"_s);
    EXPECT_EQ(rows, 2);
    // After the assortment closes, TabLiefArt must not stay open behind the supplier form.
    EXPECT_FALSE(dm->TabLiefArt().isOpen());
}

} // namespace

namespace {

// The shipped rates give the full code 1 twice: 16 % until 2006 and 19 %
// since. The assortment offers what the article form offers, the rates valid
// today, and shows a chosen 19 % as 19 % when the row is read again.
TEST_F(LiefArtForm, TheVatListOffersTodaysRatesAndShowsTheRateChosen) {
    onActiveAssortment([](TF_ListForm& form) {
        auto* vat = form.fields()->editorAs<QComboBox>(u"A_Mwst"_s);
        ASSERT_NE(vat, nullptr);
        QStringList offered;
        for (int i = 0; i < vat->count(); ++i)
            offered << vat->itemText(i);
        // The list holds one entry per code, and the 16 % rate of code 1 is not among them.
        EXPECT_EQ(offered, (QStringList{u"Mwst-frei"_s, u"Mwst 7 %"_s, u"Mwst 19 %"_s}));
        table::Table& t = form.table();
        ASSERT_TRUE(t.locate({u"A_LiefArtNo"_s}, {u"B-7"_s}));
        // After locate moves the table, notifyRecordChanged makes the field widgets reread the
        // current row, so the combo box shows B-7.
        form.source().notifyRecordChanged();
        const int at = vat->findText(u"Mwst 19 %"_s);
        vat->setCurrentIndex(at);
        // setCurrentIndex alone does not emit activated, Qt's user-choice signal, so both are done
        // as a user's pick would do them.
        Q_EMIT vat->activated(at);
        t.post();
        // The stored value is the code, 1, not the rate.
        EXPECT_EQ(FieldInt(t, u"A_Mwst"_s), 1);
        // Moving to E-9 and back to B-7 rereads the row from the table, so the combo must map the
        // stored code 1 back to the 19 % entry.
        ASSERT_TRUE(t.locate({u"A_LiefArtNo"_s}, {u"E-9"_s}));
        form.source().notifyRecordChanged();
        ASSERT_TRUE(t.locate({u"A_LiefArtNo"_s}, {u"B-7"_s}));
        form.source().notifyRecordChanged();
        EXPECT_EQ(vat->currentText(), u"Mwst 19 %"_s);
    });
}

} // namespace
