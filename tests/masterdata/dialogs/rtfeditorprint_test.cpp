/*
 * Checks that the print command of both RTF editors, the memo editor over the field and the file
 * editor, obeys the print right of the host window's function. Each pass sets the host function's
 * rights from rtftest::kTextPrintUsers, opens an editor with some text and fires printing twice:
 * once by a mouse click on the toolbar icon and once through the window's RightsGate entry. A user
 * who may print gets no box, two printer requests and a non-empty PDF. A refused user gets exactly
 * one refusal box, because the disabled icon ignores the click, and no PDF.
 */
#include "core/gui/rightsgate.h"
#include "masterdata/dialogs/tf_dbrtf.h"
#include "masterdata/dialogs/tf_rtfdlg.h"
#include "pdftextprinter.h"
#include "rtfeditorfixture.h"

#include <QAction>
#include <QFileInfo>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace {

using Kind = MessagePresenter::Kind;

// "Text drucken" of both text editors prints with the print right of the
// window the editor was opened from, whichever way it is reached; printing
// writes a PDF file here.
class RtfEditorPrint : public RtfEditorTest {
protected:
    void SetUp() override {
        RtfEditorTest::SetUp();
        // Printing writes text.pdf under the fixture root; each pass deletes the file and zeroes
        // the request count first.
        printer = std::make_unique<rtftest::PdfTextPrinter>(root(QStringLiteral("text.pdf")));
        // Gives the memo editor over the field some text; the file editor, opened on no file, has
        // text typed into it instead.
        positions->edit();
        (*positions)["Text"] = QStringLiteral("Schlüssel beim Hausmeister");
        positions->post();
    }
    void TearDown() override {
        printer.reset();
        RtfEditorTest::TearDown();
    }
    // What the window's rights gate leads to, as a key or a stale menu would.
    static void reachPrint(TRtfEditorBase& editor) {
        // Finds the gate entry by its caption and runs it whatever the action's state; if the
        // entry is missing, the test fails instead of passing silently.
        for (const RightsGate::Entry& e : RightsGate::of(editor).entries())
            if (e.name == QStringLiteral("Text drucken"))
                return e.reach();
        ADD_FAILURE() << "the print is not declared with the window's rights gate";
    }

    std::unique_ptr<rtftest::PdfTextPrinter> printer;
};

TEST_F(RtfEditorPrint, TextDruckenNeedsThePrintRightOfTheWindowItBelongsTo) {
    const QString refusal = RefusalText(PrintRightOf(kHostFunction));
    // Checked first so that the later text comparisons cannot pass on some other message.
    ASSERT_TRUE(refusal.endsWith(QStringLiteral("Recht „drucken“"))) << refusal.toStdString();
    const struct {
        const char* editor;
        std::function<std::unique_ptr<TRtfEditorBase>()> open;
    } editors[] = {
        {"memo editor over the field",
         [&] { return std::make_unique<TF_DbRtf>(host.get(), *richEdit, QString()); }},
        {"file editor",
         [&] {
             return std::make_unique<TF_Rtfdlg>(
                 QString(), QStringLiteral("Brief"), root(QStringLiteral("Briefe")),
                 QRect(20, 30, 600, 400), QRect(0, 0, 900, 700), host.get());
         }},
    };
    for (const auto& u : rtftest::kTextPrintUsers) {
        for (const auto& e : editors) {
            SCOPED_TRACE(std::string(u.user) + ", " + e.editor);
            // Only the host function's rights change between passes; the editors are rebuilt each
            // time, so they read the new rights.
            CurrentUser.rights.set(kHostFunction, u.rights);
            QFile::remove(printer->pdf);
            printer->asked = 0;
            presenter.boxes.clear();
            const std::unique_ptr<TRtfEditorBase> editor = e.open();
            if (editor->editor().toPlainText().isEmpty())
                type(editor->editor(), QStringLiteral("Sehr geehrter Herr Meier,"));
            editor->show();
            QApplication::processEvents();
            // Both editors must take their print right from the host window's function.
            ASSERT_EQ(editor->printRight(), PrintRightOf(kHostFunction));
            QAction* print = editor->action(QStringLiteral("btnPrint"));
            ASSERT_NE(print, nullptr);
            EXPECT_EQ(print->isEnabled(), u.prints);
            if (!u.prints) {
                // The tooltip has line feeds where the box text has carriage returns.
                EXPECT_EQ(print->toolTip(), QString(refusal).replace(u'\r', u'\n'));
            }
            // The icon as the mouse clicks it, and the print reached anyway.
            auto* icon = qobject_cast<QToolButton*>(editor->toolBar().widgetForAction(print));
            ASSERT_NE(icon, nullptr);
            // For a refused user this click hits a disabled button and does nothing, so the single
            // refusal box comes from reachPrint; for a permitted user the click and the reach both
            // print.
            QTest::mouseClick(icon, Qt::LeftButton);
            reachPrint(*editor);
            if (u.prints) {
                EXPECT_TRUE(presenter.boxes.isEmpty());
                EXPECT_EQ(printer->asked, 2);
                EXPECT_GT(QFileInfo(printer->pdf).size(), 0);
            } else {
                EXPECT_EQ(presenter.texts(Kind::Info), QStringList{refusal});
                EXPECT_EQ(printer->asked, 0);
                EXPECT_FALSE(QFileInfo::exists(printer->pdf));
            }
            // Hidden before the unique_ptr destroys it at the end of the pass.
            editor->hide();
        }
    }
}

// An editor opened over no window of a function prints for nobody: the
// button is grey and says so, and reached anyway nothing is printed.
TEST_F(RtfEditorPrint, AnEditorOfNoFunctionsWindowPrintsNothing) {
    // Function 0 puts the host under no function, so printRight() is empty and the refusal is the
    // generic text instead of one naming a right.
    SetWindowFunction(*host, 0);
    TF_DbRtf editor(host.get(), *richEdit, QString());
    editor.show();
    QApplication::processEvents();
    EXPECT_FALSE(editor.printRight());
    QAction* print = editor.action(QStringLiteral("btnPrint"));
    ASSERT_NE(print, nullptr);
    EXPECT_FALSE(print->isEnabled());
    EXPECT_EQ(print->toolTip(), QStringLiteral("Sie haben keine Berechtigung für diese Funktion."));
    // Calls the click slot directly, past the disabled action.
    editor.btnPrintClick();
    EXPECT_EQ(presenter.texts(Kind::Info),
              QStringList{QStringLiteral("Sie haben keine Berechtigung für diese Funktion.")});
    EXPECT_EQ(printer->asked, 0);
    EXPECT_FALSE(QFileInfo::exists(printer->pdf));
    editor.hide();
}

} // namespace
