/*
 * Tests the RTF file editor dialog TF_Rtfdlg, both when built directly and when run modally
 * through EditRtfFile. SetUp writes a one-line RTF letter into a Briefe folder below the test root
 * and activates the host window. edit() registers a WhenModalShown callback before calling
 * EditRtfFile, because that call blocks in the modal loop. The callback runs the test's work on
 * the shown editor and closes it if it is still visible; EditRtfFile then returns the file name
 * the editor ended with. Message boxes are answered from presenter.answers or presenter.choices,
 * and file dialogs from answers, with each asked directory recorded in asked.
 */
#include "core/files/paths.h"
#include "core/gui/modaldriver.h"
#include "masterdata/dialogs/tf_rtfdlg.h"
#include "rtfeditorfixture.h"

#include <QAction>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

namespace {

class FileEditorTest : public RtfEditorTest {
protected:
    void SetUp() override {
        RtfEditorTest::SetUp();
        activateHost();
        // The long file name is for the title check, which expects ShortenPath(letter, 60) inside
        // the brackets rather than the full path.
        dir = root(QStringLiteral("Briefe"));
        // The folder is created before the letter is written into it, and it also serves as the
        // dialogs' start directory.
        QDir().mkpath(dir);
        letter =
            dir + QStringLiteral("/an_meier_mit_einem_recht_langen_namen_fuer_die_anzeige.rtf");
        writeBytes(letter,
                   "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Sehr geehrter Herr Meier,\\par}");
    }
    // The editor is opened over the active window, whose function's edit
    // right saves its files.
    void activateHost() {
        host->activateWindow();
        // activateWindow only requests activation, so QTRY_COMPARE polls until the host really is
        // the active window.
        QTRY_COMPARE(QApplication::activeWindow(), host.get());
    }
    // Runs the editor modally with `work` done on it once it shows.
    QString edit(const QString& fileName, const std::function<void(TF_Rtfdlg&)>& work) {
        activateHost();
        WhenModalShown([work](QWidget* modal) {
            // A failed cast makes ASSERT_NE return from this lambda only, so the work is skipped.
            auto* editor = qobject_cast<TF_Rtfdlg*>(modal);
            ASSERT_NE(editor, nullptr);
            work(*editor);
            // If the work left the editor open, this close takes the normal close path, including
            // any save question; the Abbrechen test answers that question a second time here.
            if (editor->isVisible())
                editor->close();
        });
        // The eight ints are the editor's position and size (20, 30, 600, 400) and the second
        // rectangle (0, 0, 900, 700), the same two rectangles the direct constructor takes as
        // QRects in the other tests.
        return EditRtfFile(fileName, QStringLiteral("Brief"), dir, 20, 30, 600, 400, 0, 0, 900,
                           700);
    }

    QString dir;
    QString letter;
};

// A directly built editor loads the file with the modified flag clear. Its title is the caption
// followed by the shortened path in brackets, and it sits at the first rectangle.
TEST_F(FileEditorTest, TheFileIsLoadedUnderItsShortenedName) {
    TF_Rtfdlg editor(letter, QStringLiteral("Brief"), dir, QRect(20, 30, 600, 400),
                     QRect(0, 0, 900, 700), host.get());
    EXPECT_EQ(editor.editor().toPlainText(), QStringLiteral("Sehr geehrter Herr Meier,"));
    EXPECT_FALSE(editor.editor().document()->isModified());
    EXPECT_EQ(editor.windowTitle(),
              QStringLiteral("Brief [") + ShortenPath(letter, 60) + QLatin1Char(']'));
    EXPECT_EQ(editor.pos(), QPoint(20, 30));
    EXPECT_EQ(editor.size(), QSize(600, 400));
    EXPECT_EQ(editor.fileName(), letter);
    editor.show();
    // btnSizeClick moves the shown editor to the second rectangle, (0, 0) with size 900 by 700,
    // and leaves it visible.
    editor.btnSizeClick();
    EXPECT_EQ(editor.pos(), QPoint(0, 0));
    EXPECT_EQ(editor.size(), QSize(900, 700));
    EXPECT_TRUE(editor.isVisible());
}

// A missing file gives one error whose two lines are split by \r. The text stays empty and the
// title has no brackets; run modally, the missing name is still what comes back.
TEST_F(FileEditorTest, AMissingFileGivesAMessageAndAnEmptyEditor) {
    const QString missing = dir + QStringLiteral("/fehlt.rtf");
    TF_Rtfdlg editor(missing, QStringLiteral("Brief"), dir, QRect(20, 30, 600, 400),
                     QRect(0, 0, 900, 700), host.get());
    EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Error),
              QStringList({QStringLiteral("Datei %1\rist nicht vorhanden!").arg(missing)}));
    EXPECT_TRUE(editor.editor().toPlainText().isEmpty());
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Brief"));
    EXPECT_EQ(edit(missing, [](TF_Rtfdlg&) {}), missing) << "the given name comes back";
}

TEST_F(FileEditorTest, UnchangedTextClosesWithoutQuestion) {
    EXPECT_EQ(edit(letter, [](TF_Rtfdlg&) {}), letter);
    // No box and no file dialog appear when the document was never modified.
    EXPECT_TRUE(presenter.boxes.isEmpty());
    EXPECT_TRUE(asked.isEmpty());
}

// On close, Yes leads to a save dialog in dir. The chosen neu.txt comes back as neu.rtf, and only
// that new file holds the appended word; the letter keeps its text.
TEST_F(FileEditorTest, ChangesAreSavedOnClosingWhenTheUserSaysYes) {
    presenter.answers = {true};
    answers = {dir + QStringLiteral("/neu.txt")};
    const QString result = edit(letter, [](TF_Rtfdlg& e) {
        QTextCursor end = e.editor().textCursor();
        end.movePosition(QTextCursor::End);
        end.insertText(QStringLiteral(" anbei"));
        // A selection does not cut the saved text down.
        select(e.editor(), 0, 4);
    });
    EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Question),
              QStringList({QStringLiteral("Möchten Sie die Änderungen speichern?")}));
    EXPECT_EQ(asked, QStringList({QStringLiteral("save ") + dir}));
    EXPECT_EQ(result, dir + QStringLiteral("/neu.rtf"));
    EXPECT_EQ(fileText(result), QStringLiteral("Sehr geehrter Herr Meier, anbei"));
    EXPECT_EQ(fileText(letter), QStringLiteral("Sehr geehrter Herr Meier,"));
}

// The first run answers No. The second answers Yes but leaves answers empty, so the save dialog
// gets no file. Both return the letter unchanged and together ask two questions.
TEST_F(FileEditorTest, NoOrACancelledSaveClosesAndKeepsTheFile) {
    presenter.answers = {false};
    EXPECT_EQ(edit(letter, [](TF_Rtfdlg& e) { type(e.editor(), QStringLiteral("X")); }), letter);
    presenter.answers = {true};
    EXPECT_EQ(edit(letter, [](TF_Rtfdlg& e) { type(e.editor(), QStringLiteral("X")); }), letter);
    EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Question).size(), 2);
    EXPECT_EQ(fileText(letter), QStringLiteral("Sehr geehrter Herr Meier,"));
}

// "Abbrechen" to the question (Esc, or its close box) keeps the editor
// open with the changed text; the next close asks again.
TEST_F(FileEditorTest, AbbrechenKeepsTheEditorOpenWithTheChangedText) {
    presenter.choices = {MessagePresenter::Answer::Cancel, MessagePresenter::Answer::No};
    bool stayed = false;
    EXPECT_EQ(edit(letter,
                   [&](TF_Rtfdlg& e) {
                       type(e.editor(), QStringLiteral("X"));
                       e.close();
                       // stayed is read right after close(): Cancel refuses the close, so the
                       // editor is still visible with the typed X. edit() closes it again
                       // afterwards, and the No choice ends it without saving.
                       stayed = e.isVisible() && e.editor().toPlainText().contains(u'X');
                   }),
              letter);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Question).size(), 2);
    EXPECT_EQ(fileText(letter), QStringLiteral("Sehr geehrter Herr Meier,"));
}

// With an empty name the open dialog comes first, in dir. The loaded file is returned and, being
// unmodified, closes with no question.
TEST_F(FileEditorTest, WithoutANameTheLoadDialogOpensAtOnce) {
    answers = {letter};
    const QString result = edit(QString(), [](TF_Rtfdlg&) {});
    EXPECT_EQ(asked, QStringList({QStringLiteral("open ") + dir}));
    EXPECT_EQ(result, letter);
    EXPECT_TRUE(presenter.boxes.isEmpty()) << "the loaded text counts as unchanged";
}

// With a selection, Textbausteinspeichern1Click writes only the selected text. After "Neu: " is
// inserted in front, characters 5 to 9 are "Sehr". They go to block.rtf with the extension added,
// while the editor keeps its own file name and modified flag.
TEST_F(FileEditorTest, ABlockSavedAsModuleLeavesTheFileBeingEdited) {
    TF_Rtfdlg editor(letter, QStringLiteral("Brief"), dir, QRect(20, 30, 600, 400),
                     QRect(0, 0, 900, 700), host.get());
    select(editor.editor(), 0, 0);
    type(editor.editor(), QStringLiteral("Neu: "));
    select(editor.editor(), 5, 9);
    answers = {dir + QStringLiteral("/block")};
    editor.Textbausteinspeichern1Click();
    EXPECT_EQ(fileText(dir + QStringLiteral("/block.rtf")), QStringLiteral("Sehr"));
    EXPECT_EQ(editor.fileName(), letter);
    EXPECT_TRUE(editor.editor().document()->isModified());

    // An empty selection saves the whole text, and the editor moves over to the new file: its
    // name, a clear modified flag and the title all follow ganz.rtf.
    select(editor.editor(), 0, 0);
    answers = {dir + QStringLiteral("/ganz.rtf")};
    editor.Textbausteinspeichern1Click();
    EXPECT_EQ(editor.fileName(), dir + QStringLiteral("/ganz.rtf"));
    EXPECT_FALSE(editor.editor().document()->isModified());
    EXPECT_TRUE(editor.windowTitle().endsWith(QStringLiteral("ganz.rtf]")));
}

// A letter typed into a new file, paragraphs apart, keeps the editor's
// font in every paragraph once saved: the text that goes out on paper is
// the text as it was typed, not partly in the desktop's font.
TEST_F(FileEditorTest, EveryTypedParagraphKeepsTheEditorsFontInTheSavedFile) {
    TF_Rtfdlg editor(QString(), QStringLiteral("Brief"), dir, QRect(20, 30, 600, 400),
                     QRect(0, 0, 900, 700), host.get());
    editor.show();
    QTest::keyClicks(&editor.editor(), QStringLiteral("wir informieren Sie."));
    QTest::keyClick(&editor.editor(), Qt::Key_Return);
    QTest::keyClick(&editor.editor(), Qt::Key_Return);
    QTest::keyClicks(&editor.editor(), QStringLiteral("Mit freundlichen Gruessen"));
    QTest::keyClick(&editor.editor(), Qt::Key_Return);
    QTest::keyClicks(&editor.editor(), QStringLiteral("Hausmeisterei Rhein"));
    answers = {dir + QStringLiteral("/brief.rtf")};
    editor.Textbausteinspeichern1Click();

    // The file is read back through richtext::readRtf into a fresh document, so the checks see
    // what the RTF holds rather than the editor's own formats.
    QTextDocument saved;
    richtext::readRtf(readBytes(dir + QStringLiteral("/brief.rtf")), &saved);
    EXPECT_EQ(saved.toPlainText(), QStringLiteral("wir informieren Sie.\n\nMit freundlichen "
                                                  "Gruessen\nHausmeisterei Rhein"));
    for (QTextBlock block = saved.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            // Resolving against the document's default font fills in any property a fragment
            // leaves unset, so a fragment without its own family is checked as it would be shown.
            const QFont font = it.fragment().charFormat().font().resolve(saved.defaultFont());
            EXPECT_EQ(font.family().toStdString(), PrintFont.name.toStdString())
                << it.fragment().text().toStdString();
            EXPECT_EQ(font.pointSize(), PrintFont.size) << it.fragment().text().toStdString();
        }
}

} // namespace
