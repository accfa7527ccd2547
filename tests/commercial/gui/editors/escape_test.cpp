// Esc in a document editor's box or lines takes back first what the user is
// typing, then the line he began or changed, and only then closes the
// editor: the line is not stored by the Esc. In every document editor, with
// the focus in a field under the lines where the editor has one that takes
// typing, else in a cell of the line or in a field of the head. From a
// control that takes no typing Esc closes the editor as "Schließen" does.
#include "commercial/gui/documenteditors.h"
#include "commercial/gui/gridtyping.h"
#include "commercial/gui/rgeditfixture.h"

#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;

namespace escapetest {

using documenteditors::Editor;
using Values = documenteditors::Values;

class EscInEditors : public documenteditors::EditorsClient {
protected:
    // The lines of a document as stored: the quantity and the price.
    std::string storedLines(const Editor& c, int id) {
        auto t = open(c.lineFile);
        QStringList shown;
        for (t->first(); !t->eof() && !t->isEmpty(); t->next())
            if (FieldInt(*t, u"S_Ref"_s) == id)
                shown << u"%1 x %2"_s.arg(FieldFloat(*t, u"S_Menge"_s))
                             .arg(FieldFloat(*t, c.priceField));
        return shown.join(u" | "_s).toStdString();
    }

    // A document of the editor's kind with one stored line, 1 x 10.00.
    void addDocument(const Editor& c, int id, const QString& nr) {
        addRow(c.headFile, Values{{u"R_ID"_s, id}, {u"R_Nr"_s, nr}} + c.head);
        Values line{{u"S_ID"_s, 10 * id},
                    {u"S_Ref"_s, id},
                    {u"S_Menge"_s, 1.0},
                    {c.priceField, 10.0},
                    {u"S_Kurztext"_s, u"Alt"_s}};
        // Incoming invoices number no lines.
        if (open(c.lineFile)->findField(u"S_PosNr"_s))
            line.append({u"S_PosNr"_s, 1000000});
        addRow(c.lineFile, line);
        for (table::Table* t : dm->tables())
            RefreshIfActive(*t);
    }

    // Types into the quantity's and the price's cells of the current line;
    // then into the box of that field, left with the typing (none: the
    // price's cell is left with it).
    static void typeLine(TF_DocEdit& form, const QString& menge, const QString& price,
                         const QString& box, const QString& typed) {
        widgets::DataGrid& grid = form.grid();
        const int row = grid.currentIndex().row();
        const auto cell = [&](const QString& field) {
            return grid.gridModel().index(row, grid.gridModel().columnOf(field));
        };
        gridtyping::TypeIntoCell(grid, cell(u"S_Menge"_s), menge);
        gridtyping::TypeIntoCell(grid, cell(form.declaration().priceField), price);
        if (box.isEmpty())
            return;
        auto* edit = form.fieldEditorAs<QLineEdit>(box);
        ASSERT_NE(edit, nullptr) << box.toStdString();
        QTest::mouseClick(edit, Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), edit);
        edit->selectAll();
        QTest::keyClicks(edit, typed);
    }
    // A text field of the head.
    static QString headTextField(TF_DocEdit& form) {
        for (const QString& field : {u"R_Beschreibung"_s, u"R_Buchtext"_s})
            if (form.fieldEditorAs<QLineEdit>(field))
                return field;
        return {};
    }

    static void esc() {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QApplication::processEvents();
    }
};

TEST_F(EscInEditors, EscTakesBackTheTypingThenTheLineAndOnlyThenClosesTheEditor) {
    int id = 0;
    for (const Editor& c : documenteditors::AllEditors()) {
        SCOPED_TRACE(c.name);
        ++id;
        const QString nr = u"E-%1"_s.arg(id);
        addDocument(c, id, nr);
        const std::string stored = storedLines(c, id);
        ASSERT_EQ(stored, "1 x 10");
        bool closedByThirdEsc = false;
        rgedittest::WhenModal<TF_DocEdit>([&](TF_DocEdit& form) {
            form.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
            table::Table& lines = form.lines();

            // The stored line changed: its stored values come back.
            form.focusGrid();
            form.selectColumn(u"S_Menge"_s);
            typeLine(form, u"3"_s, u"7"_s, c.panelField, c.panelTexts.value(0));
            esc();
            ASSERT_TRUE(form.isVisible()) << "closed by the Esc taking back the typing";
            EXPECT_EQ(FieldFloat(lines, u"S_Menge"_s), 3.0);
            esc();
            ASSERT_TRUE(form.isVisible()) << "closed with the changed line";
            EXPECT_FALSE(lines.isEditing());
            EXPECT_EQ(FieldFloat(lines, u"S_Menge"_s), 1.0);
            EXPECT_EQ(FieldFloat(lines, c.priceField), 10.0);
            EXPECT_EQ(FieldText(lines, u"S_Kurztext"_s), u"Alt"_s);

            // A new line begun: it goes whole, nothing is stored, also when
            // the typing is in a field of the head.
            form.focusGrid();
            QTest::keyClick(&form.grid(), Qt::Key_Down);
            ASSERT_EQ(lines.state(), table::TableState::Insert);
            const bool inHead = c.panelField.isEmpty();
            const QString box = inHead ? headTextField(form) : c.panelField;
            ASSERT_FALSE(box.isEmpty());
            typeLine(form, u"2"_s, u"5"_s, box, inHead ? u"Treppenhaus"_s : c.panelTexts.value(0));
            esc();
            ASSERT_TRUE(form.isVisible()) << "closed by the Esc taking back the typing";
            EXPECT_EQ(lines.state(), table::TableState::Insert);
            esc();
            ASSERT_TRUE(form.isVisible()) << "closed with the begun line";
            EXPECT_FALSE(lines.isEditing());
            EXPECT_EQ(storedLines(c, id), stored);
            EXPECT_EQ(form.grid().gridModel().rowCount(), 1);

            esc();
            closedByThirdEsc = !form.isVisible();
        });
        c.open(id, nr);
        EXPECT_TRUE(closedByThirdEsc);
        EXPECT_EQ(storedLines(c, id), stored);
        EXPECT_TRUE(errors().isEmpty()) << errors().join(u'|').toStdString();
        EXPECT_TRUE(kitErrors.isEmpty()) << kitErrors.join(u'|').toStdString();
    }
}

// Esc from a control that takes no typing (here a sum the editor only
// shows, clicked into) closes the editor as "Schließen" does: the line
// changed in the lines is stored, not dropped.
TEST_F(EscInEditors, EscFromAFieldThatOnlyShowsAValueClosesAndStoresTheLine) {
    int id = 100;
    for (const Editor& c : documenteditors::AllEditors()) {
        SCOPED_TRACE(c.name);
        ++id;
        const QString nr = u"S-%1"_s.arg(id);
        addDocument(c, id, nr);
        bool closed = false;
        rgedittest::WhenModal<TF_DocEdit>([&](TF_DocEdit& form) {
            form.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
            form.focusGrid();
            form.selectColumn(u"S_Menge"_s);
            typeLine(form, u"3"_s, u"7"_s, {}, {});
            auto* sum = form.fieldEditorAs<QLineEdit>(u"R_Netto"_s);
            ASSERT_NE(sum, nullptr);
            ASSERT_TRUE(sum->isReadOnly());
            QTest::mouseClick(sum, Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitFor([sum] { return QApplication::focusWidget() == sum; }));
            esc();
            closed = !form.isVisible();
            if (!closed)
                form.reject(); // fails below rather than waiting for the editor
        });
        c.open(id, nr);
        EXPECT_TRUE(closed);
        EXPECT_EQ(storedLines(c, id), "3 x 7");
        EXPECT_TRUE(errors().isEmpty()) << errors().join(u'|').toStdString();
        EXPECT_TRUE(kitErrors.isEmpty()) << kitErrors.join(u'|').toStdString();
    }
}

} // namespace escapetest
