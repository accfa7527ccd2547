/*
 * Tests the activity form. The fixture grants a right and stores rows in the cost type, unit and
 * activity tables. It then opens those three shared tables and shows the form, so every test
 * starts on a form that already lists activities 10 and 11. The tests cover the grid's display
 * texts, the defaults of a new row, the caption layout, the cost type name lookup, the unit picker
 * dialog, the double-click on the grid and the copy entry of the context menu. TearDown cancels
 * any edit left on the shared activity table before the base fixture tears down.
 */
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/gui/modaldriver.h"
#include "masterdata/dialogs/tf_dbselect.h"
#include "masterdata/gui/objects/taetigform.h"
#include "masterdata/gui/tableformfixture.h"
#include "platform/table/table.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datagridmodel.h"
#include "platform/widgets/fieldform.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Activities 10 and 11, the cost type 901 and the unit "Stunde".
class TaetigForm : public formtest::ListFormTest {
protected:
    // The rows are stored before the tables open and before the form is shown, so the first view
    // of the form already holds them.
    void SetUp() override {
        ListFormTest::SetUp();
        grant(8);
        addRow(u"Kostart.DB"_s, {{u"A_ID"_s, 99}, {u"A_Nr"_s, 901}, {u"A_Text"_s, u"Reinigung"_s}});
        addRow(u"MgEinh.db"_s,
               {{u"VE_ID"_s, 99}, {u"VE_Kurz"_s, u"Std"_s}, {u"VE_Lang"_s, u"Stunde"_s}});
        // Activity 10 points at cost type 901, which exists, so its name can be looked up. It also
        // has a season start of 1 April and function 1.
        addRow(u"Taetig.DB"_s, {{u"T_ID"_s, 1},
                                {u"T_Nr"_s, 10},
                                {u"T_Match"_s, u"FENSTER"_s},
                                {u"T_SaisonVon"_s, QDate(2000, 4, 1)},
                                {u"T_BasisEinheit"_s, u"m²"_s},
                                {u"T_KostArt"_s, 901},
                                {u"T_Func"_s, 1}});
        // Activity 11 points at cost type 4711, which has no row, so its shown name falls back to
        // "Undefiniert".
        addRow(u"Taetig.DB"_s,
               {{u"T_ID"_s, 2}, {u"T_Nr"_s, 11}, {u"T_KostArt"_s, 4711}, {u"T_Func"_s, 0}});
        for (table::Table* t : {&dm->TabTaetig(), &dm->TabKostart(), &dm->TabVE()})
            t->open();
        showForm(TaetigFormDecl());
    }
    // A test can leave the shared activity table in edit state, for example by typing a cost type
    // number. Cancelling here keeps that pending change away from the base fixture's teardown.
    void TearDown() override {
        if (dm->TabTaetig().isEditing())
            dm->TabTaetig().cancel();
        ListFormTest::TearDown();
    }
    // Reads the text of the name box beside the cost type number. The box is found by its object
    // name, and a missing box would dereference null.
    QString shownCostType() const {
        return form->findChild<QLineEdit*>(u"T_KostArtText"_s)->text();
    }
    // Goes through the grid's model, so the result is the text the grid shows, not the stored
    // field value.
    QString cell(int row, const QString& field) const {
        const auto& model = form->grid().gridModel();
        return model.data(model.index(row, model.columnOf(field))).toString();
    }
};

// Row 0 is activity 10 and row 1 is activity 11. The season date 2000-04-01 shows as "01.04." with
// no year, and functions 1 and 0 show by name.
TEST_F(TaetigForm, TheGridShowsSeasonsAsDayAndMonthAndTheFunctionByName) {
    EXPECT_EQ(cell(0, u"T_SaisonVon"_s), u"01.04."_s);
    EXPECT_EQ(cell(0, u"T_Func"_s), u"Formulardruck"_s);
    EXPECT_EQ(cell(1, u"T_Func"_s), u"Tätigkeit"_s);
}

// A new activity is a plain one: the page's list shows what the grid shows.
TEST_F(TaetigForm, ANewActivitysFunctionShowsAlikeInListAndGrid) {
    table::Table& t = form->table();
    // The new row is cancelled at the end, so nothing is stored.
    t.append();
    auto* function = form->fields()->editorAs<QComboBox>(u"T_Func"_s);
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(function->currentText(), u"Tätigkeit"_s);
    EXPECT_EQ(t.field(u"T_Func"_s).text(), u"Tätigkeit"_s);
    // The combo box and the field both show the name, while the stored value stays 0.
    EXPECT_EQ(t.field(u"T_Func"_s).value(), QVariant(0));
    t.cancel();
}

// The two texts stand side by side, each under its caption.
TEST_F(TaetigForm, TheTextCaptionsStandAboveTheirTexts) {
    for (const QString& field : {u"T_TextTour"_s, u"T_TextKontroll"_s}) {
        SCOPED_TRACE(field.toStdString());
        QLabel* label = form->fields()->label(field);
        QWidget* text = form->fields()->editor(field);
        ASSERT_TRUE(label && text);
        // Both positions are mapped into form coordinates, so a label and an editor with different
        // parents can be compared.
        const QPoint labelAt = label->mapTo(form.get(), QPoint(0, 0));
        const QPoint textAt = text->mapTo(form.get(), QPoint(0, 0));
        // The bottom of the label must not be lower than the top of its editor, with one pixel of
        // slack. Their left edges may differ by at most 2 pixels.
        EXPECT_LE(labelAt.y() + label->height(), textAt.y() + 1);
        EXPECT_LE(std::abs(labelAt.x() - textAt.x()), 2);
    }
    // The tour text must start left of the control text, which means they stand side by side.
    EXPECT_LT(form->fields()->editor(u"T_TextTour"_s)->mapTo(form.get(), QPoint(0, 0)).x(),
              form->fields()->editor(u"T_TextKontroll"_s)->mapTo(form.get(), QPoint(0, 0)).x());
}

TEST_F(TaetigForm, TheCostTypeNameFollowsTheNumber) {
    table::Table& t = form->table();
    // After locating activity 10, next() is expected to reach activity 11.
    ASSERT_TRUE(t.locate({u"T_Nr"_s}, {10}));
    EXPECT_EQ(shownCostType(), u"Reinigung"_s);
    t.next();
    EXPECT_EQ(shownCostType(), u"Undefiniert"_s);
    // Typing a number shows its name before anything is stored.
    auto* edit = form->fields()->editorAs<QLineEdit>(u"T_KostArt"_s);
    // The text is only set in the editor and nothing is posted. Any edit state this starts is
    // cancelled in TearDown.
    edit->setText(u"901"_s);
    EXPECT_EQ(shownCostType(), u"Reinigung"_s);
}

// The cost type's name beside its number is never typed into, and looks it.
TEST_F(TaetigForm, TheCostTypeNameLooksReadOnly) {
    auto* name = form->findChild<QLineEdit*>(u"T_KostArtText"_s);
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(name->isReadOnly());
    // The active base colour equals the disabled window colour, so the box looks like a disabled
    // field.
    EXPECT_EQ(name->palette().color(QPalette::Active, QPalette::Base),
              name->palette().color(QPalette::Disabled, QPalette::Window));
}

TEST_F(TaetigForm, ACancelledUnitPickerPostsNothingAndAChosenUnitIsPosted) {
    table::Table& t = form->table();
    ASSERT_TRUE(t.locate({u"T_Nr"_s}, {10}));
    // The handler is registered before the call that opens the modal dialog, and it runs when that
    // dialog shows.
    WhenModalShown([](QWidget* modal) {
        auto* lookup = qobject_cast<TF_DbSelect*>(modal);
        ASSERT_NE(lookup, nullptr);
        lookup->btnCancel()->click();
    });
    ChooseTaetigBasisEinheit(*form);
    // A cancelled picker leaves the row out of edit state and keeps the unit "m²".
    EXPECT_FALSE(t.isEditing());
    EXPECT_EQ(FieldText(t, u"T_BasisEinheit"_s), u"m²"_s);

    WhenModalShown([](QWidget* modal) {
        auto* lookup = qobject_cast<TF_DbSelect*>(modal);
        ASSERT_NE(lookup, nullptr);
        // Unit 99 is located, and the grid is made to follow the cursor before OK. Its long name
        // "Stunde" is what must end up stored.
        ASSERT_TRUE(lookup->lookupTable()->locate({u"VE_ID"_s}, {99}));
        lookup->grid()->followCursor();
        lookup->btnOK()->click();
    });
    ChooseTaetigBasisEinheit(*form);
    EXPECT_FALSE(t.isEditing());
    // A separate cursor on the file proves that the unit was posted, not only held in the form's
    // buffer.
    auto stored = open(u"Taetig.DB"_s);
    ASSERT_TRUE(stored->locate({u"T_Nr"_s}, {10}));
    EXPECT_EQ(FieldText(*stored, u"T_BasisEinheit"_s), u"Stunde"_s);
}

TEST_F(TaetigForm, ADoubleClickOnTheSearchNameStartsNoEdit) {
    widgets::DataGrid& grid = form->grid();
    const QModelIndex at = grid.gridModel().index(0, grid.gridModel().columnOf(u"T_Match"_s));
    // Double-clicks the centre of the search name cell of row 0.
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(at).center());
    EXPECT_FALSE(form->table().isEditing());
    // Each line editor inside the grid must stay hidden, so no inline edit has opened.
    for (QWidget* editor : grid.viewport()->findChildren<QLineEdit*>())
        EXPECT_FALSE(editor->isVisible());
}

// Activities 10 and 11 exist, so the copy takes number 1 as its first free number. It keeps the
// search name "FENSTER", and the row count goes from 2 to 3.
TEST_F(TaetigForm, TheCopyOfTheContextMenuGetsTheFirstFreeNumber) {
    ASSERT_TRUE(form->table().locate({u"T_Nr"_s}, {10}));
    QAction* copy = nullptr;
    // The action is found by its caption. If more than one matches, the last one wins.
    for (QAction* a : form->contextMenu()->actions())
        if (a->text() == u"Leistungssatz kopieren"_s)
            copy = a;
    ASSERT_NE(copy, nullptr);
    copy->trigger();
    EXPECT_EQ(FieldInt(form->table(), u"T_Nr"_s), 1);
    EXPECT_EQ(FieldText(form->table(), u"T_Match"_s), u"FENSTER"_s);
    EXPECT_EQ(form->table().recordCount(), 3);
}

} // namespace
