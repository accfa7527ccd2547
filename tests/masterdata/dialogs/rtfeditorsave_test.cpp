/*
 * Checks that both RTF editors write text modules only when the user holds the edit right of the
 * host window's function. SetUp puts a template module into the folder and a note into row 1.
 * modules() takes a snapshot of the folder so that refused attempts can be compared byte for byte.
 * Each user and editor pair tries the toolbar save and the pop-up entry; refused users also try
 * both RightsGate entries, the slot called directly and saveBlock. Users allowed to save get both
 * files written with the editor text; refused users get four refusal boxes, no file dialog and an
 * unchanged folder.
 */
#include "core/gui/rightsgate.h"
#include "masterdata/dialogs/tf_dbrtf.h"
#include "masterdata/dialogs/tf_rtfdlg.h"
#include "rtfeditorfixture.h"

#include <QAction>
#include <QDirIterator>
#include <QMap>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace {

using Kind = MessagePresenter::Kind;

// "Datei/Block speichern" and "Textbaustein speichern" of both text editors
// write into the text-module folder every user of the program takes his
// texts from: only with the edit right of the window the text belongs to.
class RtfEditorSave : public RtfEditorTest {
protected:
    void SetUp() override {
        RtfEditorTest::SetUp();
        module = TextbstDir + QStringLiteral("/Vorlage_drucker.rtf");
        // Rewritten at the start of every pass, since a permitted save overwrites it.
        writeBytes(module, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Sehr geehrte Damen,\\par}");
        positions->edit();
        (*positions)["Text"] = QStringLiteral("Schlüssel beim Hausmeister");
        positions->post();
    }
    // Every file of the text-module folder with its bytes.
    QMap<QString, QByteArray> modules() const {
        QMap<QString, QByteArray> files;
        // Lists only the files directly in the folder; subfolders are not entered.
        for (QDirIterator it(TextbstDir, QDir::Files); it.hasNext();) {
            const QString file = it.next();
            files.insert(file, readBytes(file));
        }
        return files;
    }
    // What the window's rights gate leads to, as a key or a stale menu would.
    static void reach(TRtfEditorBase& editor, const QString& name) {
        for (const RightsGate::Entry& e : RightsGate::of(editor).entries())
            if (e.name == name)
                return e.reach();
        ADD_FAILURE() << name.toStdString() << " is not declared with the window's rights gate";
    }
    static QAction* popupEntry(TRtfEditorBase& editor) {
        // Found by object name among the menu's children; null means the entry is missing.
        return editor.popupMenu().findChild<QAction*>(QStringLiteral("Textbausteinspeichern1"));
    }

    QString module;
};

TEST_F(RtfEditorSave, TextModulesAreWrittenOnlyWithTheEditRightOfTheWindowTheTextBelongsTo) {
    const QString refusal = RefusalText(EditRightOf(kHostFunction));
    // Checked first so that the later text comparisons cannot pass on some other message.
    ASSERT_TRUE(refusal.endsWith(QStringLiteral("Recht „ändern“"))) << refusal.toStdString();
    const struct {
        const char* user;
        quint8 rights;
        // The middle user shows that the print right alone does not allow saving.
        bool saves;
    } users[] = {{"ansehen", rbView, false},
                 {"ansehen und drucken", rbView | rbPrint, false},
                 {"ansehen und ändern", rbView | rbEdit, true}};
    const struct {
        const char* editor;
        std::function<std::unique_ptr<TRtfEditorBase>()> open;
    } editors[] = {
        {"memo editor over the field",
         [&] { return std::make_unique<TF_DbRtf>(host.get(), *richEdit, QString()); }},
        {"file editor",
         [&] {
             return std::make_unique<TF_Rtfdlg>(module, QStringLiteral("Brief"), TextbstDir,
                                                QRect(20, 30, 600, 400), QRect(0, 0, 900, 700),
                                                host.get());
         }},
    };
    for (const auto& u : users) {
        for (const auto& e : editors) {
            SCOPED_TRACE(std::string(u.user) + ", " + e.editor);
            writeBytes(module,
                       "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Sehr geehrte Damen,\\par}");
            // Removing neu.rtf keeps an earlier pass's file out of this pass's check and out of
            // the before snapshot.
            QFile::remove(TextbstDir + QStringLiteral("/neu.rtf"));
            const QMap<QString, QByteArray> before = modules();
            CurrentUser.rights.set(kHostFunction, u.rights);
            presenter.boxes.clear();
            asked.clear();
            const std::unique_ptr<TRtfEditorBase> editor = e.open();
            editor->show();
            QApplication::processEvents();
            // Text is typed only where the editor accepts input; text then holds whatever a save
            // would write.
            if (!editor->editor().isReadOnly())
                type(editor->editor(), QStringLiteral("Objekt Parkstraße: "));
            const QString text = editor->editor().toPlainText();
            ASSERT_EQ(editor->saveRight(), EditRightOf(kHostFunction));
            QAction* save = editor->action(QStringLiteral("btnSave"));
            ASSERT_NE(save, nullptr);
            QAction* entry = popupEntry(*editor);
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(save->isEnabled(), u.saves);
            EXPECT_EQ(entry->isEnabled(), u.saves);
            if (!u.saves) {
                EXPECT_EQ(save->toolTip(), QString(refusal).replace(u'\r', u'\n'));
                EXPECT_EQ(entry->toolTip(), QString(refusal).replace(u'\r', u'\n'));
            }
            // The icon as the mouse clicks it, the pop-up entry, and the
            // save reached anyway in every other way.
            auto* icon = qobject_cast<QToolButton*>(editor->toolBar().widgetForAction(save));
            ASSERT_NE(icon, nullptr);
            // One answer is queued just before each action, for the single file dialog it may
            // open.
            answers = {module};
            QTest::mouseClick(icon, Qt::LeftButton);
            // The answer has no extension; the expected neu.rtf shows that one is added.
            answers = {TextbstDir + QStringLiteral("/neu")};
            entry->trigger();
            if (u.saves) {
                EXPECT_TRUE(presenter.boxes.isEmpty());
                // One dialog for the icon's save and one for the pop-up entry's.
                EXPECT_EQ(asked.size(), 2);
                EXPECT_EQ(fileText(module), text);
                EXPECT_EQ(fileText(TextbstDir + QStringLiteral("/neu.rtf")), text);
            } else {
                // Each refused path gets module as its answer, so a dialog that opened anyway
                // would overwrite it and change the snapshot.
                answers = {module};
                reach(*editor, QStringLiteral("Datei/Block speichern"));
                answers = {module};
                reach(*editor, QStringLiteral("Textbaustein speichern"));
                answers = {module};
                editor->Textbausteinspeichern1Click();
                // saveBlock gives an empty result when refused.
                EXPECT_TRUE(editor->saveBlock(module).isEmpty());
                // Four boxes: two gate entries, the slot and saveBlock; the disabled icon and the
                // disabled entry add none.
                EXPECT_EQ(presenter.texts(Kind::Info), QStringList(4, refusal));
                EXPECT_TRUE(asked.isEmpty()) << "no dialog asks for a name";
                EXPECT_EQ(modules(), before);
                // Closing a changed file asks nothing about saving it.
                editor->close();
                EXPECT_TRUE(presenter.texts(Kind::Question).isEmpty());
                EXPECT_EQ(modules(), before);
            }
            editor->hide();
        }
    }
}

// An editor opened over no window of a function saves for nobody.
TEST_F(RtfEditorSave, AnEditorOfNoFunctionsWindowSavesNothing) {
    // Function 0 leaves saveRight() empty, so the refusal is the generic text.
    SetWindowFunction(*host, 0);
    const QMap<QString, QByteArray> before = modules();
    TF_DbRtf editor(host.get(), *richEdit, QString());
    editor.show();
    QApplication::processEvents();
    EXPECT_FALSE(editor.saveRight());
    QAction* save = editor.action(QStringLiteral("btnSave"));
    ASSERT_NE(save, nullptr);
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(save->toolTip(), QStringLiteral("Sie haben keine Berechtigung für diese Funktion."));
    answers = {module};
    // Called directly although the button is disabled; module is queued, yet no dialog asks for a
    // name.
    editor.Textbausteinspeichern1Click();
    EXPECT_EQ(presenter.texts(Kind::Info),
              QStringList{QStringLiteral("Sie haben keine Berechtigung für diese Funktion.")});
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(modules(), before);
    editor.hide();
}

} // namespace
