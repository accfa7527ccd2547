// What is typed into a field under the lines belongs to the line: a click
// from that field into the long text beside it, whose editor stores the
// line, takes the typing along, in every editor with fields there; and what
// a grid cell holds goes into the line when the field under the lines is
// clicked.
#include "commercial/gui/documenteditors.h"
#include "commercial/gui/rgeditfixture.h"
#include "masterdata/dialogs/tf_dbrtf.h"
#include "platform/widgets/dbrichedit.h"

#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;

namespace linepaneltest {

using Values = documenteditors::Values;

class LinePanel : public documenteditors::EditorsClient {
protected:
    // A click into the field under the lines, its text typed over.
    static void typeUnderTheLines(TF_DocEdit& form, const QString& field, const QString& text) {
        auto* box = form.fieldEditorAs<QLineEdit>(field);
        ASSERT_NE(box, nullptr);
        // A box before hands the window its focus back as the window manager
        // does: later.
        QTRY_VERIFY(form.isActiveWindow());
        QTest::mouseClick(box, Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), box);
        box->selectAll();
        QTest::keyClicks(box, text);
    }
    // A click on the long text; its editor is closed again as it opens.
    static void clickTheLongText(TF_DocEdit& form) {
        bool opened = false;
        QTimer* waiter = rgedittest::WhenModal<TF_DbRtf>([&](TF_DbRtf& editor) {
            opened = true;
            editor.btnCloseClick();
        });
        QTest::mouseClick(form.lineText().viewport(), Qt::LeftButton);
        QApplication::processEvents();
        if (!opened)
            delete waiter;
        EXPECT_TRUE(opened);
        form.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    // The lines of a document as stored: the field's text and the quantity.
    QStringList storedLines(const QString& file, int id, const QString& field) {
        auto t = open(file);
        QStringList shown;
        for (t->first(); !t->eof() && !t->isEmpty(); t->next())
            if (FieldInt(*t, u"S_Ref"_s) == id)
                shown
                    << u"%1 %2"_s.arg(t->field(field).asString()).arg(FieldFloat(*t, u"S_Menge"_s));
        return shown;
    }
};

TEST_F(LinePanel, WhatIsTypedUnderTheLinesIsStoredWithTheLineWhenTheLongTextIsClicked) {
    int id = 0;
    // The editors whose fields under the lines take typing: those of
    // delivery notes and credit notes change only through their pickers, and
    // incoming invoices have none.
    for (const documenteditors::Editor& c : documenteditors::EditorsTypedUnderTheLines()) {
        SCOPED_TRACE(c.name);
        ++id;
        const QString nr = u"P-%1"_s.arg(id);
        addRow(c.headFile, Values{{u"R_ID"_s, id}, {u"R_Nr"_s, nr}} + c.head);
        addRow(c.lineFile, {{u"S_ID"_s, 10 * id},
                            {u"S_Ref"_s, id},
                            {u"S_PosNr"_s, 1000000},
                            {u"S_Menge"_s, 1.0},
                            {c.panelField, c.panelField == u"S_Kurztext"_s ? QVariant(u"Alt"_s)
                                                                           : QVariant(1000)}});
        for (table::Table* t : dm->tables())
            RefreshIfActive(*t);
        bool ran = false;
        rgedittest::WhenModal<TF_DocEdit>([&](TF_DocEdit& form) {
            ran = true;
            form.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
            widgets::DataGrid& grid = form.grid();
            form.focusGrid();
            form.selectColumn(u"S_Menge"_s);
            ASSERT_EQ(grid.currentIndex().row(), 0);
            typeUnderTheLines(form, c.panelField, c.panelTexts[0]);
            clickTheLongText(form);

            // A line begun in the grid, its quantity typed into the cell.
            form.focusGrid();
            QTest::keyClick(&grid, Qt::Key_Down);
            ASSERT_EQ(form.lines().state(), table::TableState::Insert);
            QTest::keyClick(&grid, '3');
            typeUnderTheLines(form, c.panelField, c.panelTexts[1]);
            clickTheLongText(form);
            form.accept();
        });
        c.open(id, nr);
        EXPECT_TRUE(ran);
        EXPECT_EQ(storedLines(c.lineFile, id, c.panelField).join(u" | "_s).toStdString(),
                  QString(c.panelTexts[0] + u" 1 | "_s + c.panelTexts[1] + u" 3"_s).toStdString());
        EXPECT_TRUE(errors().isEmpty()) << errors().join(u'|').toStdString();
        EXPECT_TRUE(kitErrors.isEmpty()) << kitErrors.join(u'|').toStdString();
    }
}

// The other ways on from a field under the lines: the typing goes with the
// line; a value the field refuses stays in its box after one message naming
// the field, nothing acts on the line and no other line is shown.
TEST_F(LinePanel, TheTypingGoesWithTheLineOrStaysRefusedHoweverTheUserMovesOn) {
    int textOpened = 0;
    const struct {
        const char* way;
        std::function<void(TF_DocEdit&)> moveOn;
    } ways[] = {
        {"the long text",
         [&](TF_DocEdit& form) {
             const int before = textOpened;
             QTimer* waiter = rgedittest::WhenModal<TF_DbRtf>([&](TF_DbRtf& editor) {
                 ++textOpened;
                 editor.btnCloseClick();
             });
             QTest::mouseClick(form.lineText().viewport(), Qt::LeftButton);
             QApplication::processEvents();
             if (textOpened == before)
                 delete waiter;
         }},
        {"F10", [](TF_DocEdit& form) { QTest::keyClick(form.focusWidget(), Qt::Key_F10); }},
        {"another line",
         [](TF_DocEdit& form) {
             widgets::DataGrid& grid = form.grid();
             QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                               grid.visualRect(grid.gridModel().index(1, 2)).center());
         }},
        {"a head field",
         [](TF_DocEdit& form) {
             QTest::mouseClick(form.fieldEditor(u"R_Buchtext"_s), Qt::LeftButton);
         }},
    };
    const QString refused = u"Der Wert 99999999999 liegt außerhalb des Bereichs von Kostenart."_s;
    int id = 0;
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        ++id;
        const QString nr = u"P-%1"_s.arg(id);
        addRow(u"Rechkopf.DB"_s, Values{{u"R_ID"_s, id}, {u"R_Nr"_s, nr}} +
                                     documenteditors::EditorNamed("Rechnung").head);
        for (int line : {0, 1})
            addRow(u"Rechsatz.db"_s, {{u"S_ID"_s, 10 * id + line},
                                      {u"S_Ref"_s, id},
                                      {u"S_PosNr"_s, 1000000 * (line + 1)},
                                      {u"S_Menge"_s, 1.0},
                                      {u"S_Kurztext"_s, u"Alt"_s}});
        for (table::Table* t : dm->tables())
            RefreshIfActive(*t);
        kitErrors.clear();
        textOpened = 0;
        rgedittest::WhenModal<TF_DocEdit>([&](TF_DocEdit& form) {
            form.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
            form.focusGrid();
            form.selectColumn(u"S_Menge"_s);
            typeUnderTheLines(form, u"S_ErloesKonto"_s, u"99999999999"_s);
            w.moveOn(form);
            QTRY_COMPARE(kitErrors, QStringList{refused});
            EXPECT_EQ(form.fieldEditorAs<QLineEdit>(u"S_ErloesKonto"_s)->text(), u"99999999999"_s);
            EXPECT_EQ(FieldInt(form.lines(), u"S_ID"_s), 10 * id) << "the same line";
            EXPECT_EQ(textOpened, 0);
            QTest::keyClick(form.fieldEditor(u"S_ErloesKonto"_s), Qt::Key_Escape);

            typeUnderTheLines(form, u"S_Kurztext"_s, u"Neu"_s);
            w.moveOn(form);
            QApplication::processEvents();
            form.postAll();
            form.accept();
        });
        ShowRgEditForm(nr);
        EXPECT_EQ(storedLines(u"Rechsatz.db"_s, id, u"S_Kurztext"_s).join(u" | "_s).toStdString(),
                  "Neu 1 | Alt 1");
        EXPECT_EQ(kitErrors, QStringList{refused});
        EXPECT_TRUE(errors().isEmpty()) << errors().join(u'|').toStdString();
    }
}

} // namespace linepaneltest
