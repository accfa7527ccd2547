/*
 * Tests ForceRtfExtension and the TF_DbRtf editor that opens over a DbRichEdit field bound to the
 * positions record. The fixture supplies the host form, the field, the record and its source,
 * scripted file-dialog answers with a log of what was asked, and a message presenter with scripted
 * replies. Some tests build the editor directly to check its layout, start font, text-module
 * loading and saving, and the Berechnen pricing into a money field. The others open it modally
 * through ShowRtfEditor, with WhenModalShown driving it. These check that the text is posted
 * however the editing ends, how focus and clicks outside are handled, and that a read-only text
 * greys every control that would change it.
 */
#include "core/gui/modaldriver.h"
#include "masterdata/dialogs/tf_dbrtf.h"
#include "platform/widgets/dbrichedit.h"
#include "rtfeditorfixture.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QToolBar>
#include <QToolButton>

namespace {

using MemoEditorTest = RtfEditorTest;

// Only the last suffix of the file name counts. A missing suffix gets .rtf appended, any other
// suffix is replaced, and .rtf in any case is kept. A dot in a directory name is not a suffix.
TEST(ForceRtfExtension, AnyOtherExtensionBecomesRtf) {
    const struct {
        const char* chosen;
        const char* written;
    } cases[] = {
        {"/t/modul", "/t/modul.rtf"},
        {"/t/modul.txt", "/t/modul.rtf"},
        {"/t/modul.RTF", "/t/modul.RTF"},
        {"/t/modul.Rtf", "/t/modul.Rtf"},
        {"/t/a.b.doc", "/t/a.b.rtf"},
        {"/t.v/modul", "/t.v/modul.rtf"},
        {"/t/modul.rtf.bak", "/t/modul.rtf.rtf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ForceRtfExtension(QString::fromUtf8(c.chosen)), QString::fromUtf8(c.written));
}

// Tool bar and text lie within the field: the editor covers no other control.
TEST_F(MemoEditorTest, TheEditorLiesWithinTheFieldWithItsToolBarAtTheTop) {
    // An empty money field name. The editor takes the field's global rectangle before it is even
    // shown.
    TF_DbRtf editor(host.get(), *richEdit, {});
    const QRect field(richEdit->mapToGlobal(QPoint(0, 0)), richEdit->size());
    EXPECT_EQ(editor.geometry(), field);
    editor.show();
    // Lets the layout place tool bar and text before their positions are read.
    QApplication::processEvents();
    const QRect bar(editor.toolBar().mapToGlobal(QPoint(0, 0)), editor.toolBar().size());
    const QRect text(editor.editor().mapToGlobal(QPoint(0, 0)), editor.editor().size());
    EXPECT_EQ(bar.top(), field.top());
    EXPECT_TRUE(field.contains(bar) && field.contains(text));
    EXPECT_LE(bar.bottom(), text.top());
    editor.hide();
    EXPECT_TRUE(editor.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Texteditor"));
    const QStringList hints = [&] {
        QStringList h;
        for (QAction* a : editor.toolBar().actions())
            if (!a->isSeparator())
                h << a->toolTip();
        return h;
    }();
    // Tooltips in tool-bar order, separators skipped.
    EXPECT_EQ(hints, QStringList({"Bearbeitung beenden", "Editierfenster groß/klein",
                                  "Datei/Block laden", "Datei/Block speichern", "Text drucken",
                                  "Schrift auswählen", "Fett", "Kursiv", "Unterstrichen",
                                  "linksbündig", "zentriert", "rechtsbündig", "Auswahl löschen",
                                  "Auswahl kopieren", "Zwischenablage einfügen", "Widerrufen"}));

    editor.show();
    // The first click enlarges the editor to the host's frame size and gives it a window frame.
    // The second click returns it to the frameless size of the field.
    editor.btnSizeClick();
    EXPECT_TRUE(editor.isLarge());
    EXPECT_TRUE(editor.isVisible());
    EXPECT_FALSE(editor.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(editor.size(), host->frameGeometry().size());
    editor.btnSizeClick();
    EXPECT_FALSE(editor.isLarge());
    EXPECT_TRUE(editor.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(editor.size(), richEdit->size());
}

TEST_F(MemoEditorTest, AnEmptyMemoStartsInThePrintFontAndTheRecordIsBeingEdited) {
    TF_DbRtf editor(host.get(), *richEdit, {});
    // An empty memo starts in this font and size, and constructing the editor already puts the
    // record into edit state without marking the document modified.
    EXPECT_EQ(editor.editor().currentFont().family(), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(editor.editor().currentFont().pointSize(), 13);
    EXPECT_EQ(editor.editor().document()->defaultFont().pointSize(), 13);
    EXPECT_TRUE(positions->isEditing());
    EXPECT_FALSE(editor.editor().document()->isModified());
    const auto tabs = editor.editor().document()->begin().blockFormat().tabPositions();
    ASSERT_EQ(tabs.size(), 2);
    // The first block carries two tab stops, and the second sits at 120.
    EXPECT_EQ(tabs[1].position, 120);
}

TEST_F(MemoEditorTest, ATextModuleIsSavedFromTheSelectionOrTheWholeText) {
    TF_DbRtf editor(host.get(), *richEdit, {});
    type(editor.editor(), QStringLiteral("Sehr geehrte Damen und Herren"));
    // Selects characters 5 to 12 of the typed text, "geehrte", which alone is saved.
    select(editor.editor(), 5, 12);
    answers = {root(QStringLiteral("Textbst/anrede.txt"))};
    editor.Textbausteinspeichern1Click();
    // The save dialog was asked once and opened in the text-module directory.
    EXPECT_EQ(asked, QStringList({QStringLiteral("save ") + TextbstDir}));
    // The .txt name chosen in the dialog is written as .rtf, and no .txt file appears.
    EXPECT_EQ(fileText(root(QStringLiteral("Textbst/anrede.rtf"))), QStringLiteral("geehrte"));
    EXPECT_FALSE(QFile::exists(root(QStringLiteral("Textbst/anrede.txt"))));

    // Nothing selected: the whole text, and the caret stays where it was.
    QTextCursor caret = editor.editor().textCursor();
    caret.setPosition(3);
    editor.editor().setTextCursor(caret);
    answers = {root(QStringLiteral("Textbst/ganz"))};
    editor.Textbausteinspeichern1Click();
    EXPECT_EQ(fileText(root(QStringLiteral("Textbst/ganz.rtf"))),
              QStringLiteral("Sehr geehrte Damen und Herren"));
    EXPECT_FALSE(editor.editor().textCursor().hasSelection());
    EXPECT_EQ(editor.editor().textCursor().position(), 3);

    // A cancelled dialog writes nothing.
    editor.Textbausteinspeichern1Click();
    // anrede.rtf and ganz.rtf are the only files, since the third call had no scripted answer.
    EXPECT_EQ(QDir(TextbstDir).entryList(QDir::Files).size(), 2);
}

TEST_F(MemoEditorTest, AnExistingRtfFileIsNotReplacedUnasked) {
    writeBytes(root(QStringLiteral("Textbst/gruss.rtf")), "{\\rtf1 alt\\par}");
    TF_DbRtf editor(host.get(), *richEdit, {});
    type(editor.editor(), QStringLiteral("neu"));
    // The presenter answers the overwrite question with no, so the old bytes stay and exactly one
    // box names the existing file.
    presenter.answers = {false};
    answers = {root(QStringLiteral("Textbst/gruss.txt"))};
    editor.Textbausteinspeichern1Click();
    EXPECT_EQ(readBytes(root(QStringLiteral("Textbst/gruss.rtf"))),
              QByteArray("{\\rtf1 alt\\par}"));
    ASSERT_EQ(presenter.boxes.size(), 1);
    EXPECT_TRUE(presenter.boxes[0].text.contains(QStringLiteral("bereits vorhanden")));
}

TEST_F(MemoEditorTest, ATextModuleIsInsertedAtTheCaret) {
    writeBytes(root(QStringLiteral("Textbst/modul.rtf")),
               "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 {\\b EINSCHUB}}");
    TF_DbRtf editor(host.get(), *richEdit, {});
    type(editor.editor(), QStringLiteral("AB"));
    QTextCursor caret = editor.editor().textCursor();
    // Caret between A and B, so the module lands there as "AEINSCHUBB". Position 4 lies inside it
    // and keeps the module's bold.
    caret.setPosition(1);
    editor.editor().setTextCursor(caret);
    answers = {root(QStringLiteral("Textbst/modul.rtf"))};
    editor.Textbausteinladen1Click();
    EXPECT_EQ(asked, QStringList({QStringLiteral("open ") + TextbstDir}));
    EXPECT_EQ(editor.editor().toPlainText(), QStringLiteral("AEINSCHUBB"));
    QTextCursor inside(editor.editor().document());
    inside.setPosition(4);
    EXPECT_EQ(inside.charFormat().fontWeight(), QFont::Bold);

    // A missing module is named in a message and changes nothing.
    answers = {root(QStringLiteral("Textbst/fehlt.rtf"))};
    editor.Textbausteinladen1Click();
    EXPECT_EQ(editor.editor().toPlainText(), QStringLiteral("AEINSCHUBB"));
    // A missing module is reported as one error naming the full path, and the text stays as it
    // was.
    EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Error),
              QStringList({QStringLiteral("Datei %1\rist nicht vorhanden!")
                               .arg(root(QStringLiteral("Textbst/fehlt.rtf")))}));
}

TEST_F(MemoEditorTest, BerechnenPricesTheMarkersIntoTheMoneyField) {
    // Preis is the money field, which makes Berechnen visible in the popup.
    TF_DbRtf editor(host.get(), *richEdit, QStringLiteral("Preis"));
    editor.PopupCalcPopup();
    QAction* berechnen = editor.popupMenu().findChild<QAction*>(QStringLiteral("Berechnen1"));
    ASSERT_NE(berechnen, nullptr);
    EXPECT_TRUE(berechnen->isVisible());
    type(editor.editor(),
         QStringLiteral("Unterhalt @ 3 Std. zu @ 25,50 EUR\nFenster @2 Stück à @4,25\nRest @ 7"));
    select(editor.editor(), 4, 9);
    // The numbers after @ are taken in pairs: 3 × 25,50 + 2 × 4,25 = 76,50 + 8,50 = 85. The lone 7
    // adds nothing. The comma is read as the decimal sign.
    editor.Berechnen1Click();
    EXPECT_DOUBLE_EQ(positions->field(QStringLiteral("Preis")).asFloat(), 85.0);
    // The changed text was posted first; the caret and selection stay.
    EXPECT_TRUE(storedText().startsWith(QStringLiteral("Unterhalt @ 3")));
    EXPECT_EQ(editor.editor().textCursor().selectionStart(), 4);
    EXPECT_EQ(editor.editor().textCursor().selectionEnd(), 9);
    EXPECT_TRUE(positions->isEditing());

    // Without a complete pair the field keeps its value.
    editor.editor().clear();
    type(editor.editor(), QStringLiteral("nur @ 4"));
    editor.Berechnen1Click();
    EXPECT_DOUBLE_EQ(positions->field(QStringLiteral("Preis")).asFloat(), 85.0);
}

// Without a money field, the popup hides Berechnen, and calling it anyway leaves Preis at the
// value the fixture gave it.
TEST_F(MemoEditorTest, BerechnenIsOfferedOnlyWithAMoneyField) {
    TF_DbRtf editor(host.get(), *richEdit, {});
    editor.PopupCalcPopup();
    QStringList items;
    for (QAction* a : editor.popupMenu().actions())
        if (a->isVisible())
            items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(items,
              QStringList({"Textbaustein laden", "Textbaustein speichern", "-", "Abbrechen"}));
    type(editor.editor(), QStringLiteral("@ 2 @ 3"));
    editor.Berechnen1Click();
    EXPECT_DOUBLE_EQ(positions->field(QStringLiteral("Preis")).asFloat(), 9.99);
}

// Opening the editor stores the record first; a text the record's rules
// write while storing (an article's description made of its names) is the
// text the editor shows and what is typed adds to it instead of replacing it.
TEST_F(MemoEditorTest, TheEditorShowsTheTextThatStoringTheRecordWrote) {
    // A rule run before posting fills an empty Text. ShowRtfEditor posts first, so the editor
    // opens on that text, and typing at its end appends to it.
    positions->beforePost += [](table::Table& t) {
        if (t.field(QStringLiteral("Text")).asString().isEmpty())
            t.field(QStringLiteral("Text")).setValue(QStringLiteral("GLAS, Glasreiniger"));
    };
    positions->edit();
    (*positions)["Preis"] = 4.9;
    WhenModalShown([&](QWidget* modal) {
        auto* editor = qobject_cast<TF_DbRtf*>(modal);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->editor().toPlainText(), QStringLiteral("GLAS, Glasreiniger"));
        editor->editor().moveCursor(QTextCursor::End);
        type(editor->editor(), QStringLiteral(" 1 Liter"));
        editor->close();
    });
    ShowRtfEditor(host.get(), *richEdit);
    EXPECT_EQ(storedText(), QStringLiteral("GLAS, Glasreiniger 1 Liter"));
}

TEST_F(MemoEditorTest, TheTextIsPostedWhenTheEditingEndsHoweverItEnds) {
    // Two ways of ending: the close action and closing the window. Each round types its own text,
    // so the second round proves a fresh post.
    const std::function<void(TRtfEditorBase&)> endings[] = {
        [](TRtfEditorBase& e) { e.action(QStringLiteral("btnClose"))->trigger(); },
        [](TRtfEditorBase& e) { e.close(); },
    };
    int round = 0;
    for (const auto& end : endings) {
        const QString text = QStringLiteral("Fassung %1").arg(++round);
        WhenModalShown([&](QWidget* modal) {
            auto* editor = qobject_cast<TF_DbRtf*>(modal);
            ASSERT_NE(editor, nullptr);
            editor->editor().selectAll();
            type(editor->editor(), text);
            end(*editor);
        });
        ShowRtfEditor(host.get(), *richEdit);
        EXPECT_FALSE(positions->isEditing()) << round;
        EXPECT_EQ(storedText(), text);
        EXPECT_EQ(richEdit->toPlainText(), text);
        // No modal window may outlive the editing.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST_F(MemoEditorTest, FocusOnAnotherControlOfTheEditorEndsTheEditing) {
    bool endedByFocus = false;
    WhenModalShown([&](QWidget* modal) {
        auto* editor = static_cast<TF_DbRtf*>(modal);
        editor->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
        editor->editor().setFocus();
        type(editor->editor(), QStringLiteral("Fokus"));
        // A menu of the editor takes the focus without ending anything.
        QMenu other;
        other.addAction(QStringLiteral("x"));
        other.popup(QPoint(0, 0));
        other.close();
        QWidget* button = editor->toolBar().widgetForAction(editor->action("btnSize"));
        // The size button normally takes no focus. StrongFocus lets the test move focus onto it.
        button->setFocusPolicy(Qt::StrongFocus);
        EXPECT_TRUE(editor->isVisible());
        button->setFocus();
        // Read right after setFocus. If the editing did not end, the editor is closed so that
        // ShowRtfEditor returns.
        endedByFocus = !editor->isVisible();
        if (!endedByFocus)
            editor->close();
    });
    ShowRtfEditor(host.get(), *richEdit);
    EXPECT_TRUE(endedByFocus);
    EXPECT_EQ(storedText(), QStringLiteral("Fokus"));
}

// A click into the form beside the editor ends the editing, and the focus
// goes where the click was aimed: what is typed next lands there.
TEST_F(MemoEditorTest, AClickBesideTheEditorEndsItAndMovesTheFocusThere) {
    auto* other = new QLineEdit(host.get());
    host->layout()->addWidget(other);
    host->layout()->activate();
    WhenModalShown([&](QWidget* modal) {
        auto* editor = qobject_cast<TF_DbRtf*>(modal);
        ASSERT_NE(editor, nullptr);
        type(editor->editor(), QStringLiteral("Tagesliste"));
        // The click goes to the line edit outside the editor. It must end the editing and leave
        // focus there, so the later keys land in it and not in the rich text.
        QTest::mouseClick(other, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_FALSE(editor->isVisible());
        if (editor->isVisible())
            editor->close();
    });
    ShowRtfEditor(host.get(), *richEdit);
    EXPECT_EQ(storedText(), QStringLiteral("Tagesliste"));
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), other);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Bericht"));
    EXPECT_EQ(other->text(), QStringLiteral("Bericht"));
    EXPECT_EQ(richEdit->toPlainText(), QStringLiteral("Tagesliste"));
}

// A click into a second text field ends the first editing and opens the
// editor over the second field.
TEST_F(MemoEditorTest, AClickIntoAnotherTextFieldOpensItsEditorThere) {
    // Installs the editor opener for clicks into rich-edit fields, and restores the previous
    // opener at the end so other tests keep their own.
    const widgets::RichEditOpener previous = widgets::SetRichEditOpener({});
    InstallRtfEditorOpener();
    auto* second = new widgets::DbRichEdit(*source, QStringLiteral("Text"), host.get());
    host->layout()->addWidget(second);
    host->layout()->activate();
    QRect secondEditor;
    WhenModalShown([&](QWidget* first) {
        type(static_cast<TF_DbRtf*>(first)->editor(), QStringLiteral("Tagesliste"));
        WhenModalShown([&](QWidget* next) {
            // The first editor may be reported again. Only a different window is the second
            // editor.
            if (next == first)
                return;
            secondEditor = next->geometry();
            next->close();
        });
        QTest::mouseClick(second->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    });
    ShowRtfEditor(host.get(), *richEdit);
    // The second editor opens only after the first modal loop returns, so events are pumped up to
    // 50 times until its geometry is recorded.
    for (int i = 0; i < 50 && secondEditor.isNull(); ++i)
        QApplication::processEvents();
    widgets::SetRichEditOpener(previous);
    EXPECT_EQ(secondEditor, QRect(second->mapToGlobal(QPoint(0, 0)), second->size()));
    EXPECT_EQ(storedText(), QStringLiteral("Tagesliste"));
}

// Input for any other window is held back while the editor is open, as a
// modal window holds it back; only a click ends the editing.
TEST_F(MemoEditorTest, KeysForTheFormAndClicksIntoOtherWindowsAreHeldBack) {
    auto* other = new QLineEdit(host.get());
    host->layout()->addWidget(other);
    host->layout()->activate();
    QPushButton elsewhere(QStringLiteral("Anderswo"));
    // A top-level button outside the host form, which must not receive the click while the editor
    // is open.
    elsewhere.setGeometry(700, 60, 120, 30);
    elsewhere.show();
    int clicked = 0;
    QObject::connect(&elsewhere, &QPushButton::clicked, [&] { ++clicked; });
    bool stayedOpen = false;
    WhenModalShown([&](QWidget* modal) {
        QTest::mouseClick(&elsewhere, Qt::LeftButton);
        QTest::keyClicks(other, QStringLiteral("x"));
        // The click and the keys are swallowed, and the editor is still open afterwards.
        stayedOpen = modal->isVisible();
        modal->close();
    });
    ShowRtfEditor(host.get(), *richEdit);
    QApplication::processEvents();
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(clicked, 0);
    EXPECT_TRUE(other->text().isEmpty());
}

} // namespace

// A text the user may not change opens read-only: every button and entry
// that would change it is grey, also once a part of it is selected, and
// none of them changes it when triggered; what only shows, copies, saves a
// copy or ends the editing stays at hand.
TEST_F(MemoEditorTest, AReadOnlyTextGreysEveryControlThatWouldChangeIt) {
    positions->edit();
    (*positions)["Text"] = QStringLiteral("Fenster putzen");
    positions->post();
    // The rights check refuses every edit action, so the posted text opens read-only.
    source->setRightsCheck([](widgets::EditAction) { return false; });
    TF_DbRtf editor(host.get(), *richEdit, QStringLiteral("Preis"));
    editor.show();
    QApplication::processEvents();
    select(editor.editor(), 0, 7);
    editor.PopupCalcPopup();
    const QString before = editor.editor().toHtml();
    const QStringList atHand{"btnClose", "btnSize", "btnSave", "btnPrint", "CopyButton"};
    // In the field and enlarged over the form alike.
    for (int size = 0; size < 2; ++size) {
        SCOPED_TRACE(editor.isLarge() ? "large" : "small");
        QStringList enabled;
        for (QAction* a : editor.toolBar().actions())
            if (!a->isSeparator() && a->isEnabled())
                enabled << a->objectName();
        EXPECT_EQ(enabled, atHand);
        for (QAction* a : editor.toolBar().actions()) {
            // Checks each tool button as well as its action, so a button enabled on its own is
            // caught too.
            if (auto* button = qobject_cast<QToolButton*>(editor.toolBar().widgetForAction(a))) {
                EXPECT_EQ(button->isEnabled(), atHand.contains(a->objectName()))
                    << a->objectName().toStdString();
            }
        }
        editor.btnSizeClick();
        QApplication::processEvents();
    }
    QStringList menu;
    for (QAction* a : editor.popupMenu().actions())
        if (a->isVisible() && a->isEnabled() && !a->isSeparator())
            menu << a->text();
    EXPECT_EQ(menu, QStringList({"Textbaustein speichern", "Abbrechen"}));
    // Triggered anyway (a shortcut, a stale menu), they change nothing.
    const QStringList dialogsOrEnd{"btnClose", "btnSize", "btnSave", "btnPrint"};
    // Fires every action except those that open a dialog, resize the editor or end the editing.
    // Afterwards the HTML, the record's edit state and the stored text must be unchanged.
    for (QAction* a : editor.toolBar().actions() + editor.popupMenu().actions())
        if (!a->isSeparator() && !dialogsOrEnd.contains(a->objectName()) &&
            a->objectName() != QStringLiteral("Textbausteinspeichern1"))
            a->trigger();
    EXPECT_EQ(editor.editor().toHtml(), before);
    EXPECT_FALSE(positions->isEditing());
    EXPECT_EQ(storedText(), QStringLiteral("Fenster putzen"));
    editor.hide();
}
