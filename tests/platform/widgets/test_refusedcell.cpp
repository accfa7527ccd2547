#include "platform/errors.h"
#include "platform/table/tableerror.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datasource.h"
#include "widgetfixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using widgets::DataGrid;
using widgets::DataSource;

namespace {

// How the user leaves the cell he typed into.
enum class Leave { Enter, Tab, OtherRow, OtherWindow };

// Customers in a window of their own, their place typed into the grid and
// checked as it is typed: a place that is not there never enters the record
// (as a reference to a missing record) or is refused as typed; beside it
// another window with a button.
class RefusedCell : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        kunden->field(QStringLiteral("Ort")).onValidate += [this](table::Field& f) {
            if (f.asIntegerOr(0) <= 3)
                return;
            if (keepsValue)
                throw table::TableError::refusedValue(
                    QString(), QStringLiteral("Ort"),
                    QStringLiteral(": Ort %1 ist nicht vorhanden.").arg(f.asInteger()))
                    .keepingValue();
            throw RefusedInput(QStringLiteral("Orte über 3 gibt es nicht."));
        };
        widgets::setErrorPresenter([this](QWidget*, const QString& m) {
            errors.append(m);
            // The refused cell's editor still open: the box came from within its commit.
            editingAtBox = typedCell.isValid() && grid->indexWidget(typedCell) != nullptr;
        });
        source = std::make_unique<DataSource>(*kunden);
        auto* layout = new QVBoxLayout(&window);
        grid = new DataGrid(*source, &window);
        layout->addWidget(grid);
        grid->setColumns({{"Nr", {}, 0}, {"Name", {}, 0}, {"Ort", {}, 0}});
        other.setGeometry(600, 100, 200, 100);
        QObject::connect(&other, &QPushButton::clicked, [this] { ++otherClicks; });
        other.show();
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void TearDown() override {
        delete grid;
        WidgetTest::TearDown();
    }

    QModelIndex ortOf(int row) const {
        return grid->gridModel().index(row, grid->gridModel().columnOf(QStringLiteral("Ort")));
    }
    // Types into the place of the current customer's row; the editor stays open.
    QLineEdit* typeIntoPlace(const QString& text) {
        grid->setFocus();
        grid->followCursor();
        const QModelIndex cell = ortOf(grid->currentIndex().row());
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(cell));
        if (!editor)
            return nullptr;
        typedCell = cell;
        editor->selectAll();
        QTest::keyClicks(editor, text);
        return editor;
    }

    QWidget window;
    QPushButton other{QStringLiteral("Anderes Fenster")};
    int otherClicks = 0;
    std::unique_ptr<DataSource> source;
    DataGrid* grid = nullptr;
    bool keepsValue = true;
    QPersistentModelIndex typedCell;
    bool editingAtBox = false;
};

// A refused place is told once the cell's commit has returned, however the
// user left the cell: the focus then is in the refused cell, its text
// selected (the value the record kept, or the refused text to correct), and
// Esc drops the entry. Left for another window, the cell keeps its typing
// untold and the click there works; the refusal comes when the user goes on
// in the grid's window.
TEST_F(RefusedCell, IsToldAfterItsCommitAndTheFocusReturnsToTheCellWithItsTextSelected) {
    for (const bool kept : {true, false})
        for (const Leave leave : {Leave::Enter, Leave::Tab, Leave::OtherRow, Leave::OtherWindow}) {
            SCOPED_TRACE(std::string(kept ? "value kept, " : "typed text kept, ") +
                         (leave == Leave::Enter      ? "Enter"
                          : leave == Leave::Tab      ? "Tab"
                          : leave == Leave::OtherRow ? "other row"
                                                     : "other window"));
            keepsValue = kept;
            errors.clear();
            otherClicks = 0;
            kunden->first();
            QLineEdit* editor = typeIntoPlace(QStringLiteral("99"));
            ASSERT_NE(editor, nullptr);
            const QModelIndex cell = grid->currentIndex();
            switch (leave) {
            case Leave::Enter:
                QTest::keyClick(editor, Qt::Key_Return);
                break;
            case Leave::Tab:
                QTest::keyClick(editor, Qt::Key_Tab);
                break;
            case Leave::OtherRow:
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                                  grid->visualRect(ortOf(2)).center());
                break;
            case Leave::OtherWindow:
                other.activateWindow();
                QTRY_VERIFY(other.isActiveWindow());
                QTest::mouseClick(&other, Qt::LeftButton);
                EXPECT_EQ(otherClicks, 1) << "the click into the other window works";
                EXPECT_TRUE(errors.isEmpty()) << errors.join(QStringLiteral("; ")).toStdString();
                EXPECT_EQ(editor->text(), QStringLiteral("99")) << "the typing waits in its cell";
                EXPECT_EQ(kunden->field(QStringLiteral("Ort")).asInteger(), 1);
                window.activateWindow();
                QTRY_COMPARE(QApplication::focusWidget(), editor);
                QTest::keyClick(editor, Qt::Key_Tab);
                break;
            }
            QTRY_COMPARE(errors.size(), 1);
            EXPECT_FALSE(editingAtBox) << "told from within the commit";
            // Back in the refused cell, its text selected.
            QLineEdit* back = nullptr;
            QTRY_VERIFY((back = qobject_cast<QLineEdit*>(QApplication::focusWidget())) &&
                        grid->indexWidget(cell) == back);
            EXPECT_EQ(grid->currentIndex(), cell);
            EXPECT_EQ(back->selectedText(), kept ? QStringLiteral("1") : QStringLiteral("99"));
            EXPECT_EQ(kunden->field(QStringLiteral("Nr")).asInteger(), 1) << "the row stays";
            EXPECT_EQ(kunden->field(QStringLiteral("Ort")).asInteger(), 1);
            QTest::keyClick(back, Qt::Key_Escape);
            QTRY_VERIFY(!kunden->isEditing());
            EXPECT_EQ(cell.data().toString(), QStringLiteral("1"));
            EXPECT_EQ(storedValue(1, QStringLiteral("Ort")).toInt(), 1);
            EXPECT_EQ(errors.size(), 1) << errors.join(QStringLiteral("; ")).toStdString();
        }
}

// In a new row holding nothing else, Entf and Ctrl+Entf in the refused cell
// the focus came back to let the row go, as Esc does, with no message beyond
// the refusal's; once something is typed there again they edit the text. In
// a new row with a name typed, and in a stored row, Entf edits the cell's
// text as ever: nothing typed goes by it. A cell edited again after its
// refusal loses that editing at the first Esc and the entry at the next.
TEST_F(RefusedCell, EntfInTheRefusedCellOfANewRowLetsTheRowGo) {
    const qint64 stored =
        db->selectValue(QStringLiteral("SELECT COUNT(*) FROM \"Kunden\"")).toLongLong();
    const struct {
        bool newRow;
        bool kept;
        Qt::KeyboardModifiers modifiers;
        bool typedAgain;
        bool named;
        bool goes;
    } cases[] = {
        {true, true, Qt::NoModifier, false, false, true},
        {true, false, Qt::NoModifier, false, false, true},
        {true, true, Qt::ControlModifier, false, false, true},
        {true, false, Qt::ControlModifier, false, false, true},
        {true, false, Qt::NoModifier, true, false, false},
        {true, false, Qt::NoModifier, false, true, false},
        {false, false, Qt::NoModifier, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.newRow ? "new row" : "stored row") +
                     (c.kept ? ", value kept" : ", typed text kept") +
                     (c.modifiers == Qt::ControlModifier ? ", Ctrl+Entf" : ", Entf") +
                     (c.typedAgain ? ", typed again" : "") + (c.named ? ", a name typed" : ""));
        keepsValue = c.kept;
        errors.clear();
        kunden->first();
        grid->followCursor();
        if (c.newRow) {
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key_Insert);
            ASSERT_EQ(kunden->state(), table::TableState::Insert);
            if (c.named)
                (*kunden)["Name"] = QStringLiteral("Dorn");
        }
        QLineEdit* editor = typeIntoPlace(QStringLiteral("99"));
        ASSERT_NE(editor, nullptr);
        const QModelIndex cell = grid->currentIndex();
        QTest::keyClick(editor, Qt::Key_Tab);
        QTRY_COMPARE(errors.size(), 1);
        QLineEdit* back = nullptr;
        QTRY_VERIFY((back = qobject_cast<QLineEdit*>(QApplication::focusWidget())) &&
                    grid->indexWidget(cell) == back);
        if (c.typedAgain) {
            QTest::keyClick(back, Qt::Key_7);
            QTest::keyClick(back, Qt::Key_Left);
        }
        const QString before = back->text();
        QTest::keyClick(back, Qt::Key_Delete, c.modifiers);
        QApplication::processEvents();
        if (c.goes) {
            EXPECT_FALSE(kunden->isEditing());
            EXPECT_TRUE(grid->hasFocus());
        } else {
            EXPECT_TRUE(kunden->isEditing());
            EXPECT_EQ(grid->indexWidget(cell), back) << "the cell goes on being edited";
            EXPECT_NE(back->text(), before) << "Entf edits the text";
            // The first Esc takes back the cell's editing, the next the entry.
            QTest::keyClick(back, Qt::Key_Escape);
            QApplication::processEvents();
            EXPECT_TRUE(kunden->isEditing()) << "the row goes with the typing";
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QTRY_VERIFY(!kunden->isEditing());
        }
        EXPECT_EQ(errors.size(), 1) << errors.join(QStringLiteral("; ")).toStdString();
        EXPECT_EQ(db->selectValue(QStringLiteral("SELECT COUNT(*) FROM \"Kunden\"")).toLongLong(),
                  stored);
    }
}

} // namespace
