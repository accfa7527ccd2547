/*
 * Tests for the cost-type table form and the time-type form, each driven as a user would drive it.
 * The fixtures seed rows with addRow, open the table, build a TF_TableForm from its declaration
 * and show it active. Each test then types into the grid, clicks, or answers modal lookups queued
 * in advance with chooseInLookup. Results are read from the shared presenter's recorded boxes and
 * from a fresh open() of the table file, so the checks see what was written rather than the form's
 * cursor.
 */
#include "commercial/gui/gridtyping.h"
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/recordrules.h"
#include "core/files/deleteguard.h"
#include "core/gui/modaldriver.h"
#include "core/moduleentries.h"
#include "core/rights/rights.h"
#include "core/rightsfixture.h"
#include "masterdata/dialogs/tf_dbselect.h"
#include "masterdata/gui/tableformfixture.h"
#include "operations/gui/kostartform.h"
#include "operations/gui/operationsmodules.h"
#include "operations/gui/tf_zeiterf.h"
#include "operations/gui/zeitartform.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datagridmodel.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/userprompts.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QWindow>

using namespace Qt::StringLiterals;
using Kind = MessagePresenter::Kind;

namespace {

// Chooses the row whose field holds value in the next record lookup, or
// cancels it (an invalid value).
void chooseInLookup(const QString& field, const QVariant& value) {
    // The handler is registered before the action that opens the lookup, because that action
    // blocks inside the modal until the handler clicks a button.
    WhenModalShown([field, value](QWidget* modal) {
        auto* lookup = qobject_cast<TF_DbSelect*>(modal);
        ASSERT_NE(lookup, nullptr);
        if (!value.isValid()) {
            lookup->btnCancel()->click();
            return;
        }
        // The grid is moved to the located record before OK is clicked, so that record is the one
        // chosen rather than the grid's previous row.
        ASSERT_TRUE(lookup->lookupTable()->locate({field}, {value}));
        lookup->grid()->followCursor();
        lookup->btnOK()->click();
    });
}

// The cost-type form over the shared table with types 10 and 20.
class KostartForm : public formtest::TableFormTest {
protected:
    // The user holds every right on function 36, which the refusal texts below name as
    // „Kostenarten“; WithOnlyTheViewRightNothingChanges lowers it to view only.
    const rightstest::LoggedInUser user{{36, rbAllRights}};
    void SetUp() override {
        TableFormTest::SetUp();
        // A_ID equals A_Nr in both rows, so ID 10 is also number 10. With 10 and 20 taken, 1 is
        // free and 20 is a number another type already holds.
        for (int nr : {10, 20})
            addRow(u"Kostart.DB"_s, {{u"A_ID"_s, nr},
                                     {u"A_Nr"_s, nr},
                                     {u"A_RubrikNr"_s, 2},
                                     {u"A_Rubrikname"_s, u"Material"_s},
                                     {u"A_Text"_s, u"Art %1"_s.arg(nr)},
                                     {u"A_MwstKz"_s, 1}});
        // The table is refreshed so its cursor sees the rows addRow has just written.
        table::Table& t = dm->TabKostart();
        if (!t.isOpen())
            t.open();
        t.refresh();
        dm->TabRubrik().open();
        form = std::make_unique<TF_TableForm>(KostartFormDecl(), t);
        formtest::ShowActive(*form);
    }
    void TearDown() override {
        // An edit a failed test leaves open is cancelled before the form goes, so no pending
        // record reaches the next test on the shared table.
        if (dm->TabKostart().isEditing())
            dm->TabKostart().cancel();
        form.reset();
        TableFormTest::TearDown();
    }
    table::Table& table() { return dm->TabKostart(); }
    // Types `number` over cost type 10's number in the grid; the cell's
    // editor stays open.
    QLineEdit* typeOverTen(const QString& number) {
        widgets::DataGrid& grid = form->grid();
        grid.setFocus();
        if (!table().locate({u"A_Nr"_s}, {10}))
            return nullptr;
        grid.followCursor();
        widgets::DataGridModel& model = grid.gridModel();
        const QModelIndex cell = model.index(model.cursorRow(), model.columnOf(u"A_Nr"_s));
        grid.setCurrentIndex(cell);
        grid.edit(cell);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        if (!editor)
            return nullptr;
        editor->selectAll();
        QTest::keyClicks(editor, number);
        return editor;
    }
    std::unique_ptr<TF_TableForm> form;
};

TEST_F(KostartForm, ANewRecordHasTheProposalAndTheCursorInTheNumberColumn) {
    EXPECT_EQ(table().indexName(), u"ANr"_s);
    // The cursor starts in A_Text, so the later check shows that appending moves it to A_Nr.
    form->grid().selectField(u"A_Text"_s);
    table().append();
    EXPECT_EQ(FieldInt(table(), u"A_Nr"_s), 1); // the first free number
    // The proposal leaves the rubric at 0 and A_Personal false, and sets the VAT code to 1.
    EXPECT_EQ(FieldInt(table(), u"A_RubrikNr"_s), 0);
    EXPECT_FALSE(table().field(u"A_Personal"_s).asBoolean());
    EXPECT_EQ(FieldInt(table(), u"A_MwstKz"_s), 1);
    EXPECT_EQ(form->grid().selectedField(), u"A_Nr"_s);
    EXPECT_EQ(form->grid().toolTip(),
              u"Sortierung ändern: Kopf der\r\ngewünschten Spalte anclicken"_s);
}

TEST_F(KostartForm, TheNumberProposalAsksOnlyForANumberThatIsSet) {
    ASSERT_TRUE(table().locate({u"A_Nr"_s}, {20}));
    // Answers are consumed by the questions in order. false declines the change, so the record is
    // not put into edit.
    presenter.answers = {false};
    ProposeKostartNumber(*form);
    EXPECT_FALSE(table().isEditing());
    EXPECT_EQ(presenter.texts(Kind::Question),
              QStringList{u"Möchten Sie die Kostenartennummer wirklich ändern?"_s});
    presenter.answers = {true};
    // Accepting puts the record into edit with the proposal. cancel drops it, so 20 stays stored.
    ProposeKostartNumber(*form);
    EXPECT_EQ(FieldInt(table(), u"A_Nr"_s), 1); // the first free number
    table().cancel();
    // A stored number 0 (from an old import) is replaced without a question.
    addRow(u"Kostart.DB"_s, {{u"A_ID"_s, 30}, {u"A_Nr"_s, 0}, {u"A_RubrikNr"_s, 1}});
    table().refresh();
    ASSERT_TRUE(table().locate({u"A_ID"_s}, {30}));
    // Earlier boxes are cleared, so the empty check concerns only this call.
    presenter.boxes.clear();
    ProposeKostartNumber(*form);
    EXPECT_TRUE(presenter.texts(Kind::Question).isEmpty());
    EXPECT_EQ(FieldInt(table(), u"A_Nr"_s), 1);
}

// A number typed over the old one is stored without the question the
// double-click asks, and carried into what uses it.
TEST_F(KostartForm, ANumberTypedIntoTheGridIsStoredWithoutAQuestionAndCarried) {
    addRow(u"Artikel.DB"_s, {{u"A_ID"_s, 1}, {u"A_ArtNo"_s, u"M-1"_s}, {u"A_Kostart"_s, 10}});
    ASSERT_TRUE(table().locate({u"A_Nr"_s}, {10}));
    widgets::DataGrid& grid = form->grid();
    // The cell is the A_Nr column of the row the located record put the grid on.
    const QModelIndex cell =
        grid.gridModel().index(grid.currentIndex().row(), grid.gridModel().columnOf(u"A_Nr"_s));
    gridtyping::TypeIntoCell(grid, cell, u"15"_s);
    gridtyping::PressReturn();
    gridtyping::PressReturn();
    EXPECT_TRUE(presenter.texts(Kind::Question).isEmpty());
    EXPECT_FALSE(table().isEditing());
    // The file is opened afresh, so the checks read what was posted.
    auto stored = open(u"Kostart.DB"_s);
    EXPECT_TRUE(stored->locate({u"A_ID"_s}, {10}));
    EXPECT_EQ(FieldInt(*stored, u"A_Nr"_s), 15);
    auto article = open(u"Artikel.DB"_s);
    ASSERT_TRUE(article->locate({u"A_ID"_s}, {1}));
    // The article that referred to 10 now refers to 15, so the renumbering reached Artikel.DB.
    EXPECT_EQ(FieldInt(*article, u"A_Kostart"_s), 15);
}

TEST_F(KostartForm, TheRubricPickerSetsWithoutPostingAndItsCancelChangesNothing) {
    ASSERT_TRUE(table().locate({u"A_Nr"_s}, {10}));
    // An invalid value makes the lookup cancel. Run from the name column, the cancel leaves the
    // rubric at 2 and the record out of edit.
    chooseInLookup(u"R_Nr"_s, QVariant());
    EXPECT_TRUE(form->runColumnAction(u"A_Rubrikname"_s));
    EXPECT_FALSE(table().isEditing());
    EXPECT_EQ(FieldInt(table(), u"A_RubrikNr"_s), 2);
    chooseInLookup(u"R_Nr"_s, 3);
    // The number column opens the same picker. Choosing 3 fills the rubric name too and leaves the
    // record in edit, unposted; cancel then drops it.
    EXPECT_TRUE(form->runColumnAction(u"A_RubrikNr"_s));
    EXPECT_TRUE(table().isEditing());
    EXPECT_EQ(FieldInt(table(), u"A_RubrikNr"_s), 3);
    EXPECT_EQ(FieldText(table(), u"A_Rubrikname"_s), u"Fremdkosten"_s);
    table().cancel();
}

TEST_F(KostartForm, TheVatPickerPostsTheChosenCode) {
    ASSERT_TRUE(table().locate({u"A_Nr"_s}, {10}));
    // Unlike the rubric picker, this choice is posted at once, as the fresh open shows.
    chooseInLookup(u"Mwst_Nr"_s, 2);
    EXPECT_TRUE(form->runColumnAction(u"A_MwstKz"_s));
    EXPECT_FALSE(table().isEditing());
    auto stored = open(u"Kostart.DB"_s);
    ASSERT_TRUE(stored->locate({u"A_Nr"_s}, {10}));
    EXPECT_EQ(FieldInt(*stored, u"A_MwstKz"_s), 2);
}

// Ctrl+Del asks once, naming what is set to 0 and what keeps the number.
TEST_F(KostartForm, TheDeleteAsksOnceNamingWhatItSetsToZeroAndWhatKeepsTheNumber) {
    addRow(u"Artikel.DB"_s, {{u"A_ID"_s, 1}, {u"A_ArtNo"_s, u"M-1"_s}, {u"A_Kostart"_s, 10}});
    addRow(u"Kosten.DB"_s, {{u"K_ID"_s, 1}, {u"K_KostArt"_s, 10}});
    // The checker is installed so the delete runs through the rights check. The guard removes it
    // even when an assertion ends the test early.
    InstallRightsChecker();
    const auto noChecker = qScopeGuard([] { SetRightsChecker(nullptr); });
    ASSERT_TRUE(table().locate({u"A_Nr"_s}, {10}));
    form->grid().setFocus();
    presenter.answers = {true};
    // The single question counts one article whose number 10 is set to 0 and one booking in
    // Kosten.DB that keeps 10. Answering yes deletes the record.
    QTest::keyClick(&form->grid(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(presenter.texts(Kind::Question),
              QStringList{u"Möchten Sie den Datensatz löschen?\r\rBei 1 Artikel wird die Nummer "
                          u"10 auf 0 gesetzt.\r1 Kostenbuchung behält die Nummer 10; sie wird "
                          u"nicht neu vergeben."_s});
    auto stored = open(u"Kostart.DB"_s);
    EXPECT_FALSE(stored->locate({u"A_Nr"_s}, {10}));
    auto articles = open(u"Artikel.DB"_s);
    ASSERT_TRUE(articles->locate({u"A_ID"_s}, {1}));
    EXPECT_EQ(FieldInt(*articles, u"A_Kostart"_s), 0);
}

TEST_F(KostartForm, TabAndTheLeftArrowPassOverTheRubricName) {
    widgets::DataGrid& grid = form->grid();
    grid.setFocus();
    grid.selectField(u"A_RubrikNr"_s);
    // The rubric name column is skipped in both directions, so Tab and Left/Right move straight
    // between A_RubrikNr and A_Text.
    QTest::keyClick(&grid, Qt::Key_Tab);
    EXPECT_EQ(grid.selectedField(), u"A_Text"_s);
    QTest::keyClick(&grid, Qt::Key_Left);
    EXPECT_EQ(grid.selectedField(), u"A_RubrikNr"_s);
    QTest::keyClick(&grid, Qt::Key_Right);
    EXPECT_EQ(grid.selectedField(), u"A_Text"_s);
}

TEST_F(KostartForm, EachRefusalLandsInItsColumn) {
    // Each case sets a value the post refuses; 20 is the other seeded type's number. The cursor is
    // placed in A_Text first, so the move to the refused column can be seen.
    const struct {
        const char* field;
        QVariant value;
        const char* column;
    } cases[] = {
        {"A_RubrikNr", 7, "A_RubrikNr"},
        {"A_MwstKz", 3, "A_MwstKz"},
        {"A_Nr", 20, "A_Nr"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        ASSERT_TRUE(table().locate({u"A_Nr"_s}, {10}));
        form->grid().selectField(u"A_Text"_s);
        table().edit();
        // A refused post may throw. Only where the cursor lands is checked, so the exception is
        // swallowed.
        try {
            table().field(QString::fromLatin1(c.field)).setValue(c.value);
            table().post();
        } catch (const std::exception&) {
        }
        EXPECT_EQ(form->grid().selectedField(), QString::fromLatin1(c.column));
        // cancel restores the stored record before the next case locates it again.
        table().cancel();
    }
}

// A number another cost type holds, typed into the grid, is refused once,
// whether the user leaves it by clicking another row or by Tab: the cell
// shows the stored number again at once, the focus is back in it with the
// number selected, and neither "Übernehmen" nor the window's close repeats
// the refusal. A new record's number goes back to its proposal, which one
// "Übernehmen" stores.
TEST_F(KostartForm, ARefusedNumberIsToldOnceAndTheCellShowsTheStoredNumberOrTheProposal) {
    // The kit's boxes (a new row's refusal) are recorded with the program's.
    widgets::setErrorPresenter([this](QWidget*, const QString& m) {
        // Error boxes shown by the widget kit are appended to the same presenter, so one count
        // covers both sources.
        presenter.boxes.append({Kind::Error, m});
    });
    const auto restore = qScopeGuard([] { widgets::setErrorPresenter({}); });
    QPushButton* post = form->button(u"Überneh&men"_s);
    ASSERT_NE(post, nullptr);
    enum class Leave { OtherRow, Tab };
    // Four runs: a stored or a new row, each left by a click on another row or by Tab.
    for (const bool newRow : {false, true})
        for (const Leave leave : {Leave::OtherRow, Leave::Tab}) {
            SCOPED_TRACE(std::string(newRow ? "new row, " : "stored row, ") +
                         (leave == Leave::OtherRow ? "other row" : "Tab"));
            presenter.boxes.clear();
            widgets::DataGrid& grid = form->grid();
            widgets::DataGridModel& model = grid.gridModel();
            // shown is the number the cell must show again: 10 for the stored row, and the
            // proposal for a new row.
            int shown = 10;
            QLineEdit* editor = nullptr;
            if (newRow) {
                grid.setFocus();
                form->source().insert();
                shown = FieldInt(table(), u"A_Nr"_s);
                const QModelIndex cell = model.index(model.cursorRow(), model.columnOf(u"A_Nr"_s));
                grid.setCurrentIndex(cell);
                grid.edit(cell);
                // The new row's editor is taken from the cell itself rather than from the focus
                // widget.
                editor = qobject_cast<QLineEdit*>(grid.indexWidget(cell));
                ASSERT_NE(editor, nullptr);
                editor->selectAll();
                QTest::keyClicks(editor, u"20"_s);
            } else {
                editor = typeOverTen(u"20"_s);
            }
            ASSERT_TRUE(editor);
            const QModelIndex cell = grid.currentIndex();
            if (leave == Leave::OtherRow) {
                // The target is the other row's A_Text cell: row 1 when the cursor is on row 0,
                // otherwise row 0.
                const QModelIndex other =
                    model.index(cell.row() == 0 ? 1 : 0, model.columnOf(u"A_Text"_s));
                QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                                  grid.visualRect(other).center());
            } else {
                QTest::keyClick(editor, Qt::Key_Tab);
            }
            // The macro keeps processing events until the count matches, since the refusal may
            // come from a queued event.
            QTRY_COMPARE(presenter.texts(Kind::Error).size(), 1);
            EXPECT_EQ(presenter.texts(Kind::Error).value(0), NumberTakenText());
            EXPECT_EQ(FieldInt(table(), u"A_Nr"_s), shown);
            EXPECT_EQ(model.index(model.cursorRow(), model.columnOf(u"A_Nr"_s)).data().toInt(),
                      shown);
            QLineEdit* back = nullptr;
            // Focus must return to the editor of the current cell, with the number selected.
            QTRY_VERIFY((back = qobject_cast<QLineEdit*>(QApplication::focusWidget())) &&
                        grid.indexWidget(grid.currentIndex()) == back);
            EXPECT_EQ(back->selectedText(), QString::number(shown));
            // A new cost type is stored with its rubric.
            if (newRow)
                table().field(u"A_RubrikNr"_s).setValue(1);
            QTest::mouseClick(post, Qt::LeftButton);
            QApplication::processEvents();
            EXPECT_FALSE(table().isEditing());
            // Still one error, so the post did not repeat the refusal.
            EXPECT_EQ(presenter.texts(Kind::Error).size(), 1);
            auto stored = open(u"Kostart.DB"_s);
            EXPECT_TRUE(stored->locate({u"A_ID"_s}, {10}));
            EXPECT_EQ(FieldInt(*stored, u"A_Nr"_s), 10);
            // For a new row the proposal is the number stored, and record 10 keeps 10.
            EXPECT_TRUE(stored->locate({u"A_Nr"_s}, {shown})) << "stored under what it showed";
        }
}

// A number another cost type holds, still typed in its cell, is refused once
// by the window's close box or "Schließen": the window stays open showing the
// stored number, and the next close closes it without another message. Left
// by Tab before, the refusal has been told and the close closes at once.
TEST_F(KostartForm, ARefusedNumberIsToldOnceWhenTheWindowIsClosed) {
    widgets::setErrorPresenter([this](QWidget*, const QString& m) {
        presenter.boxes.append({Kind::Error, m});
    });
    const auto restore = qScopeGuard([] { widgets::setErrorPresenter({}); });
    enum class Close { CloseBox, Schliessen };
    // CloseBox sends a close event to the native window, as the title bar's cross does. Schliessen
    // clicks the visible button whose text, without its mnemonic ampersand, is „Schließen“.
    // processEvents lets the close finish.
    const auto close = [this](Close way) {
        if (way == Close::CloseBox) {
            // The window system's close, as the title bar's cross gives it.
            QCloseEvent event;
            QCoreApplication::sendEvent(form->windowHandle(), &event);
        } else {
            QPushButton* schliessen = nullptr;
            for (QPushButton* b : form->findChildren<QPushButton*>())
                if (b->isVisible() && b->text().remove(u'&') == u"Schließen"_s)
                    schliessen = b;
            ASSERT_NE(schliessen, nullptr);
            QTest::mouseClick(schliessen, Qt::LeftButton);
        }
        QApplication::processEvents();
    };
    // With tab false, the first close meets the open editor: it is refused and the window stays.
    // With tab true, the refusal came on Tab, so the one close at the end closes.
    for (const bool tab : {false, true})
        for (const Close way : {Close::CloseBox, Close::Schliessen}) {
            SCOPED_TRACE((tab ? "Tab, " : "in its cell, ") +
                         std::string(way == Close::CloseBox ? "close box" : "Schließen"));
            // A previous run closed the form, so it is shown again.
            if (!form->isVisible())
                formtest::ShowActive(*form);
            presenter.boxes.clear();
            QLineEdit* editor = typeOverTen(u"20"_s);
            ASSERT_TRUE(editor);
            if (tab) {
                QTest::keyClick(editor, Qt::Key_Tab);
                QTRY_COMPARE(presenter.texts(Kind::Error).size(), 1);
            } else {
                close(way);
                QTRY_COMPARE(presenter.texts(Kind::Error).size(), 1);
                EXPECT_TRUE(form->isVisible()) << "the refused number keeps the window open";
            }
            EXPECT_EQ(presenter.texts(Kind::Error).value(0), NumberTakenText());
            EXPECT_EQ(FieldInt(table(), u"A_Nr"_s), 10);
            // This close must close without a second message and leave 10 stored.
            close(way);
            EXPECT_FALSE(form->isVisible());
            EXPECT_EQ(presenter.texts(Kind::Error).size(), 1);
            EXPECT_FALSE(table().isEditing());
            auto stored = open(u"Kostart.DB"_s);
            EXPECT_TRUE(stored->locate({u"A_ID"_s}, {10}));
            EXPECT_EQ(FieldInt(*stored, u"A_Nr"_s), 10);
        }
}

// With only the view right of its menu entry no cost type is changed, added
// or deleted, in whatever way it is tried, and no question is asked.
TEST_F(KostartForm, WithOnlyTheViewRightNothingChanges) {
    form.reset();
    // The form is destroyed and rebuilt after the right for function 36 is lowered to view.
    CurrentUser.rights.set(36, rbView);
    form = std::make_unique<TF_TableForm>(KostartFormDecl(), table());
    formtest::ShowActive(*form);
    // Walks the table from first to eof and collects A_Nr. Comparing before and after shows
    // nothing added, removed or renumbered.
    const auto numbers = [this] {
        QList<int> result;
        for (table().first(); !table().eof(); table().next())
            result.append(FieldInt(table(), u"A_Nr"_s));
        return result;
    };
    const QList<int> before = numbers();
    // Returns how many ways were tried; each must give exactly one info refusal.
    const int tried = formtest::TryEveryChange(*form, KostartFormDecl());
    const QStringList refusals = presenter.texts(Kind::Info);
    EXPECT_EQ(refusals.size(), tried) << "one refusal per way";
    for (const QString& text : refusals)
        EXPECT_TRUE(text.startsWith(u"Sie haben keine Berechtigung für diese Funktion.\rFunktion "
                                    u"36 „Kostenarten“"_s))
            << text.toStdString();
    EXPECT_TRUE(presenter.texts(Kind::Question).isEmpty());
    EXPECT_FALSE(table().isEditing());
    EXPECT_EQ(numbers(), before);
}

// The time types on the form's own cursor.
class ZeitartForm : public formtest::TableFormTest {
protected:
    // Function 37 is the right that the view-only test names as „Zeitarten“.
    const rightstest::LoggedInUser user{{37, rbAllRights}};
    void SetUp() override {
        TableFormTest::SetUp();
        // Cost type 500 „Löhne“ is what the time-type picker chooses.
        addRow(u"Kostart.DB"_s, {{u"A_ID"_s, 1}, {u"A_Nr"_s, 500}, {u"A_Text"_s, u"Löhne"_s}});
        // The form gets its own table cursor rather than the data module's. The table is opened
        // and moved to first after the form is built on it.
        own =
            std::make_unique<table::Table>(table::aliases::database(u"LumoDB"_s), u"Zeitart.DB"_s);
        form = std::make_unique<TF_TableForm>(ZeitartFormDecl(), *own);
        own->open();
        own->first();
        formtest::ShowActive(*form);
    }
    void TearDown() override {
        // The form goes before the table it was built on.
        form.reset();
        own.reset();
        TableFormTest::TearDown();
    }
    std::unique_ptr<table::Table> own;
    std::unique_ptr<TF_TableForm> form;
};

TEST_F(ZeitartForm, WithOnlyTheViewRightNoTypeChanges) {
    form.reset();
    CurrentUser.rights.set(37, rbView);
    form = std::make_unique<TF_TableForm>(ZeitartFormDecl(), *own);
    formtest::ShowActive(*form);
    const int tried = formtest::TryEveryChange(*form, ZeitartFormDecl());
    const QStringList refusals = presenter.texts(Kind::Info);
    EXPECT_EQ(refusals.size(), tried);
    for (const QString& text : refusals)
        EXPECT_TRUE(text.contains(u"Funktion 37 „Zeitarten“"_s)) << text.toStdString();
    EXPECT_TRUE(presenter.texts(Kind::Error).isEmpty()) << "the rights speak first";
    EXPECT_FALSE(own->isEditing());
    // The eight stored types are still there.
    EXPECT_EQ(own->recordCount(), 8);
}

TEST_F(ZeitartForm, TheEightTypesCanBeNeitherAddedToNorDeleted) {
    form->grid().setFocus();
    // Insert is refused. Ctrl+Del on the last type is refused as well, and the two error texts
    // come in that order with no question.
    QTest::keyClick(&form->grid(), Qt::Key_Insert);
    EXPECT_FALSE(own->isEditing());
    own->last();
    QTest::keyClick(&form->grid(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(own->recordCount(), 8);
    EXPECT_EQ(presenter.texts(Kind::Error),
              (QStringList{u"Sie können der Tabelle keine neuen Datensätze hinzufügen!"_s,
                           u"Sie können keine Datensäte aus der Tabelle löschen!"_s}));
    EXPECT_TRUE(presenter.texts(Kind::Question).isEmpty());
    EXPECT_EQ(open(u"Zeitart.DB"_s)->recordCount(), 8);
}

TEST_F(ZeitartForm, TheCostTypePickerPostsOnlyANewChoice) {
    int posts = 0;
    // Counts posts, so the test can tell a choice that posts from one that does not.
    own->afterPost += [&posts](table::Table&) { ++posts; };
    ASSERT_TRUE(own->locate({u"ZA_Type"_s}, {2}));
    // The cancelled lookup posts nothing. Choosing 500 posts once and fills KostartName.
    chooseInLookup(u"A_Nr"_s, QVariant());
    ChooseZeitartKostart(*form);
    EXPECT_EQ(posts, 0);
    chooseInLookup(u"A_Nr"_s, 500);
    ChooseZeitartKostart(*form);
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(own->field(u"KostartName"_s).asString(), u"Löhne"_s);
    EXPECT_EQ(own->field(u"ZA_Aufschlag"_s).text(), u"1,25"_s);
    // The first column can be selected but not edited.
    EXPECT_TRUE(form->grid().gridModel().flags(form->grid().gridModel().index(0, 0)) &
                Qt::ItemIsEnabled);
    EXPECT_FALSE(form->grid().gridModel().flags(form->grid().gridModel().index(0, 0)) &
                 Qt::ItemIsEditable);
    // Choosing 500 again is no new choice, so the count stays at 1.
    chooseInLookup(u"A_Nr"_s, 500);
    ChooseZeitartKostart(*form);
    EXPECT_EQ(posts, 1);
}

} // namespace
