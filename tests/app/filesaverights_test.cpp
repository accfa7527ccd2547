// Files the program keeps for everyone are written only with a right: the
// text modules of the text editors ("Datei/Block speichern", "Textbaustein
// speichern") with the edit right of the window the text belongs to, lists
// saved into a file ("Speichern") with that function's export right. Each
// save path is taken as the user takes it: a user without the right finds
// its button or entry grey, naming the right; reached anyway it is refused
// before any dialog, and no file under the program directory changes. A user
// who holds the right writes the file. The same holds for the mail access of
// the address book's mailing, which every user of the firm sends through.
#include "core/gui/modaldriver.h"
#include "core/gui/rightsgate.h"
#include "core/rights/functionright.h"
#include "datasnapshot.h"
#include "drivingfixture.h"
#include "masterdata/dialogs/rtfeditor.h"
#include "masterdata/dialogs/tf_rtfdlg.h"
#include "masterdata/gui/addresses/tf_defmail.h"
#include "masterdata/gui/addresses/tf_mailing.h"
#include "masterdata/gui/hosts/listforms.h"
#include "masterdata/gui/hosts/tf_listform.h"
#include "masterdata/mailsettings.h"
#include "operations/gui/tf_plancheck.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

using namespace Qt::StringLiterals;
using Kind = MessagePresenter::Kind;

namespace {

constexpr int kObjects = 10;
constexpr int kAdressen = 62;

QString tip(const FunctionRight& need) {
    return RefusalText(need).replace(u'\r', u'\n');
}

class FileSaveRights : public apptest::DrivingFixture {
protected:
    void SetUp() override {
        DrivingFixture::SetUp();
        // A marked address: the serial letter and the saved selection have
        // one to hand on.
        addRow(
            u"Adress.DB"_s,
            {{u"A_ID"_s, 1}, {u"A_Nr"_s, 1}, {u"A_Match"_s, u"MEIER"_s}, {u"A_Selected"_s, true}});
        for (table::Table* t : dm->tables())
            if (t->isOpen())
                t->refresh();
        // The serial letter's text module, as the firm keeps it.
        module = TextbstDir + u"/Vorlage_drucker.rtf"_s;
        QDir().mkpath(TextbstDir);
        writeModule();
        // The editors' file dialog: the module to load, the target to save to.
        m_previousChooser = SetRtfFileChooser([this](QWidget*, bool save, const QString&) {
            if (save)
                ++asked;
            return save ? target : module;
        });
        // The standard save dialogs of the lists answer with the target.
        m_fileDialogs.setInterval(5);
        QObject::connect(&m_fileDialogs, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            // A box the file dialog shows over itself fails the test
            // instead of holding it up.
            if (auto* box = qobject_cast<QMessageBox*>(modal);
                box && qobject_cast<QFileDialog*>(box->parentWidget())) {
                ADD_FAILURE() << box->text().toStdString();
                box->reject();
                return;
            }
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (!dialog || !dialog->isVisible() || dialog->property("answered").toBool())
                return;
            dialog->setProperty("answered", true);
            ++asked;
            dialog->selectFile(target);
            // After this poll: a box the dialog may show over itself is
            // then not held up by it.
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        });
        m_fileDialogs.start();
    }
    void TearDown() override {
        m_fileDialogs.stop();
        SetRtfFileChooser(m_previousChooser);
        DrivingFixture::TearDown();
    }

    void writeModule() {
        QFile file(module);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Sehr geehrte Damen und Herren,\\par}");
    }

    TF_ListForm* shownListForm(const QString& entry) {
        EXPECT_EQ(dispatcher.run(entry), ModuleDispatcher::Outcome::Opened);
        TF_ListForm* form = FindListForm(entry);
        if (form)
            form->activate();
        return form;
    }

    // Runs `open`; each modal window it shows but the file dialogs is handed
    // to `inside` once and then closed.
    void withModals(const std::function<void()>& open,
                    const std::function<void(QWidget&)>& inside) {
        QSet<QWidget*> seen;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible() || qobject_cast<QFileDialog*>(modal) ||
                seen.contains(modal))
                return;
            seen.insert(modal);
            inside(*modal);
            if (modal->isVisible())
                apptest::Dismiss(*modal);
        });
        poll.start();
        open();
        poll.stop();
        QApplication::processEvents();
    }

    // A control of a save: shown, enabled only with the right, its tooltip
    // naming the right when grey; clicked with the right, else reached
    // anyway through the window's rights gate under every name it has.
    void useOrReach(QObject* control, QWidget& window, const QStringList& names,
                    const FunctionRight& need) {
        ASSERT_TRUE(control);
        auto* button = qobject_cast<QAbstractButton*>(control);
        auto* action = qobject_cast<QAction*>(control);
        const bool enabled = button ? button->isEnabled() : action->isEnabled();
        const QString toolTip = button ? button->toolTip() : action->toolTip();
        EXPECT_EQ(enabled, Holds(need));
        if (Holds(need)) {
            if (button)
                button->click();
            else
                action->trigger();
            return;
        }
        EXPECT_EQ(toolTip, tip(need));
        int reached = 0;
        for (const RightsGate::Entry& e : RightsGate::of(*window.window()).entries())
            if (names.contains(e.name)) {
                ++reached;
                e.reach();
            }
        EXPECT_EQ(reached, names.size()) << names.join(u", "_s).toStdString();
    }

    void saveInEditor(QWidget& modal, const FunctionRight& need) {
        auto* editor = qobject_cast<TRtfEditorBase*>(&modal);
        ASSERT_TRUE(editor) << modal.metaObject()->className();
        if (!editor->editor().isReadOnly())
            editor->editor().insertPlainText(u"Neu: "_s);
        useOrReach(editor->action(u"btnSave"_s), *editor,
                   {u"Datei/Block speichern"_s, u"Textbaustein speichern"_s}, need);
    }

    QString module;
    QString target;
    int asked = 0;

private:
    RtfFileChooser m_previousChooser;
    QTimer m_fileDialogs;
};

} // namespace

TEST_F(FileSaveRights, NoFileOfTheProgramDirectoryChangesFromASaveWithoutItsRight) {
    struct SavePath {
        const char* where;
        quint8 others; // the user's rights besides the save's own
        FunctionRight need;
        QString target;
        std::function<void()> take;
    };
    const SavePath paths[] = {
        {"Objekte › Notizen › Datei/Block speichern", rbView, EditRightOf(kObjects), module,
         [&] {
             TF_ListForm* objects = shownListForm(u"TF_Objekt"_s);
             ASSERT_TRUE(objects);
             withModals([&] { objects->button(u"Notizen"_s)->click(); },
                        [&](QWidget& modal) { saveInEditor(modal, EditRightOf(kObjects)); });
             objects->deactivate();
             objects->hide();
         }},
        {"Objekte › Tätigkeit › Kontroll-Liste erstellen › Speichern", rbView,
         ExportRightOf(kObjects), QDir(TempDir).filePath(u"Plancheck.txt"_s),
         [&] {
             TF_ListForm* objects = shownListForm(u"TF_Objekt"_s);
             ASSERT_TRUE(objects);
             auto* plan = objects->findChild<QAction*>(u"Kontroll-Liste erstellen"_s);
             ASSERT_TRUE(plan);
             withModals([&] { plan->trigger(); },
                        [&](QWidget& modal) {
                            ASSERT_TRUE(qobject_cast<TF_PlanCheck*>(&modal));
                            useOrReach(modal.findChild<QPushButton*>(u"sbtnSave"_s), modal,
                                       {u"Speichern"_s}, ExportRightOf(kObjects));
                        });
             objects->deactivate();
             objects->hide();
         }},
        {"Adressen › Gewählte speichern", rbView, ExportRightOf(kAdressen),
         QDir(SelectDir).filePath(u"auswahl.sel"_s),
         [&] {
             TF_ListForm* adressen = shownListForm(u"TF_Adress"_s);
             ASSERT_TRUE(adressen);
             QAction* save = nullptr;
             for (QAction* a : adressen->contextMenu()->actions())
                 if (a->text() == u"Gewählte speichern"_s)
                     save = a;
             useOrReach(save, *adressen, {u"Gewählte speichern"_s}, ExportRightOf(kAdressen));
             adressen->deactivate();
             adressen->hide();
         }},
        {"Adressen › Serienbrief › Brieftext › Datei/Block speichern", rbView | rbPrint,
         EditRightOf(kAdressen), QDir(TextbstDir).filePath(u"Neuer_Brief.rtf"_s),
         [&] {
             TF_ListForm* adressen = shownListForm(u"TF_Adress"_s);
             ASSERT_TRUE(adressen);
             bool edited = false;
             withModals([&] { adressen->button(u"Serienbrief"_s)->click(); },
                        [&](QWidget& modal) {
                            // The print-form choice after the letter is closed.
                            if (!qobject_cast<TF_Rtfdlg*>(&modal))
                                return;
                            edited = true;
                            saveInEditor(modal, EditRightOf(kAdressen));
                        });
             EXPECT_TRUE(edited);
             adressen->deactivate();
             adressen->hide();
         }},
    };
    for (const SavePath& p : paths) {
        for (const bool holds : {false, true}) {
            SCOPED_TRACE(std::string(p.where) + (holds ? ", mit Recht" : ", ohne Recht"));
            logIn(holds ? quint8(p.others | p.need.right) : p.others);
            writeModule();
            QFile::remove(p.target);
            QDir().mkpath(QFileInfo(p.target).absolutePath());
            target = p.target;
            asked = 0;
            answers.boxes.clear();
            const auto before = apptest::TakeFileSnapshot(m_root.path(), {u"win"_s});
            p.take();
            const auto after = apptest::TakeFileSnapshot(m_root.path(), {u"win"_s});
            QStringList refusals;
            for (const auto& box : answers.boxes)
                if (box.text.startsWith(u"Sie haben keine Berechtigung"_s))
                    refusals << box.text;
            if (holds) {
                EXPECT_TRUE(refusals.isEmpty()) << refusals.join(u" | "_s).toStdString();
                EXPECT_EQ(asked, 1);
                EXPECT_TRUE(QFileInfo(p.target).size() > 0) << p.target.toStdString();
            } else {
                EXPECT_FALSE(refusals.isEmpty());
                for (const QString& r : refusals)
                    EXPECT_EQ(r, RefusalText(p.need));
                EXPECT_EQ(asked, 0) << "no dialog asks for a name";
                // Nothing asks about saving or replacing a file.
                for (const auto& box : answers.boxes)
                    if (box.kind == Kind::Question) {
                        EXPECT_FALSE(box.text.contains(u"speichern"_s) ||
                                     box.text.contains(u"ersetzen"_s))
                            << box.text.toStdString();
                    }
                EXPECT_EQ(apptest::ChangedFiles(before, after), QStringList());
            }
        }
    }
}

// The mail access is the whole firm's: "Adressen" › "Mailing" › "Mailversand
// einrichten" shows it to a user who may look and print in every function,
// read-only with "OK" grey naming the right; whatever he types and however
// he ends the form, no file of the program directory changes. Who may also
// change stores the access he typed.
TEST_F(FileSaveRights, TheMailAccessChangesOnlyWithTheEditRightOfTheAddressBook) {
    for (const bool holds : {false, true}) {
        SCOPED_TRACE(holds ? "mit Recht" : "ohne Recht");
        logIn(holds ? quint8(rbView | rbPrint | rbEdit) : quint8(rbView | rbPrint));
        // The access as the firm set it up.
        MailSettings = TMailSettings{};
        MailSettings.host = u"mail.firma.de"_s;
        MailSettings.senderName = u"Büro"_s;
        MailSettings.senderAddress = u"buero@firma.de"_s;
        ASSERT_TRUE(SaveMailSettings());
        answers.boxes.clear();
        const auto before = apptest::TakeFileSnapshot(m_root.path(), {u"win"_s});
        TF_ListForm* adressen = shownListForm(u"TF_Adress"_s);
        ASSERT_TRUE(adressen);
        bool seen = false;
        withModals([&] { adressen->button(u"Mailing"_s)->click(); },
                   [&](QWidget& modal) {
                       auto* mailing = dynamic_cast<TF_Mailing*>(&modal);
                       ASSERT_TRUE(mailing) << modal.metaObject()->className();
                       WhenModalShown([&](QWidget* shown) {
                           auto* access = dynamic_cast<TF_DefMail*>(shown);
                           ASSERT_TRUE(access) << shown->metaObject()->className();
                           seen = true;
                           for (QLineEdit* edit : {access->edHost, access->edSender, access->edUser,
                                                   access->edPassword, access->edSenderName})
                               EXPECT_EQ(edit->isReadOnly(), !holds)
                                   << edit->objectName().toStdString();
                           EXPECT_EQ(access->cbAuth->isEnabled(), holds);
                           access->edHost->setFocus();
                           access->edHost->selectAll();
                           QTest::keyClicks(access->edHost, u"mail.fremd.de"_s);
                           if (!holds) {
                               // Return finds no "OK" to press.
                               QTest::keyClick(access->edHost, Qt::Key_Return);
                               EXPECT_TRUE(access->isVisible());
                           }
                           useOrReach(access->btnOK, *access, {u"OK"_s}, EditRightOf(kAdressen));
                           if (access->isVisible())
                               access->reject();
                       });
                       mailing->btnEinrichten->click();
                   });
        EXPECT_TRUE(seen);
        adressen->deactivate();
        adressen->hide();
        const auto after = apptest::TakeFileSnapshot(m_root.path(), {u"win"_s});
        const QString file = QDir(m_root.path()).relativeFilePath(MailSettingsFilePath());
        EXPECT_EQ(apptest::ChangedFiles(before, after),
                  holds ? QStringList{file + u" (geändert)"_s} : QStringList());
        ASSERT_TRUE(LoadMailSettings());
        EXPECT_EQ(MailSettings.host, holds ? u"mail.fremd.de"_s : u"mail.firma.de"_s);
        if (!holds) {
            QStringList refusals;
            for (const auto& box : answers.boxes)
                if (box.text.startsWith(u"Sie haben keine Berechtigung"_s))
                    refusals << box.text;
            EXPECT_EQ(refusals, QStringList{RefusalText(EditRightOf(kAdressen))});
        }
    }
}
