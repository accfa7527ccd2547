/*
 * Tests the backup paths form: what Escape and F10 do after an edit or without one, what reaches
 * the paths file and the global BackupDir and TransportDir, how the directory list fills the edit
 * focused last, and how the form behaves with the view right alone. SetUp grants view and edit on
 * function 49 and redirects PfadeFileName to Pfade.001 in the program directory; TearDown restores
 * the name. A missing paths file reads as empty, so "nothing written" is checked as an empty
 * result.
 */
#include "core/files/programdirs.h"
#include "core/rights/rights.h"
#include "datasafety/backuppaths.h"
#include "datasafety/gui/tf_path.h"
#include "datasafetyguifixture.h"

#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

using backupguitest::DataSafetyGuiTest;
using Kind = MessagePresenter::Kind;
using namespace Qt::StringLiterals;

namespace {

class PathFormTest : public DataSafetyGuiTest {
protected:
    void SetUp() override {
        DataSafetyGuiTest::SetUp();
        // A user who may change the paths, unless a test says otherwise.
        CurrentUser.rights.set(49, rbView | rbEdit);
        m_savedPfade = PfadeFileName;
        // Points the form at a file of its own, which does not exist until the form writes it.
        PfadeFileName = ProgramDir + u"Pfade.001"_s;
    }
    void TearDown() override {
        PfadeFileName = m_savedPfade;
        DataSafetyGuiTest::TearDown();
    }
    QByteArray pathsFile() const {
        QFile file(PfadeFileName);
        // An unopenable or missing file gives an empty array, the same as an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void show(QWidget& form) {
        form.show();
        form.activateWindow();
        // Waits until the form is active, so that the key clicks sent afterwards reach its
        // widgets.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    static void retype(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        // Selecting all first makes the typed text replace the field instead of being added to it.
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

private:
    QString m_savedPfade;
};

} // namespace

TEST_F(PathFormTest, EscapeAfterAnEditAsksAndNoChangesNothing) {
    const QString backup = BackupDir;
    TF_Path form;
    show(form);
    EXPECT_EQ(form.backupEdit()->text(), backup);
    // Before any edit the target is the backup field; typing into the transport field makes that
    // field the target.
    EXPECT_EQ(form.target(), form.backupEdit());
    retype(form.transportEdit(), path(u"Stick"_s));
    EXPECT_EQ(form.target(), form.transportEdit());
    // Answers the save question with No, so neither BackupDir nor the paths file changes.
    presenter.answers = {false};
    QTest::keyClick(form.transportEdit(), Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(presenter.texts(Kind::Question),
              QStringList{u"Möchten Sie die Änderungen speichern?"_s});
    EXPECT_EQ(BackupDir, backup);
    EXPECT_TRUE(pathsFile().isEmpty());
}

TEST_F(PathFormTest, EscapeWithoutAnEditAsksNothing) {
    TF_Path form;
    show(form);
    QTest::keyClick(form.backupEdit(), Qt::Key_Escape);
    EXPECT_TRUE(presenter.boxes.isEmpty());
    // Escape without an edit asks nothing and writes the current paths, transport first and backup
    // second, each followed by CR LF, in Latin-1.
    EXPECT_EQ(pathsFile(), (TransportDir + u"\r\n"_s + BackupDir + u"\r\n"_s).toLatin1());
}

// A new directory is made after its question; the paths are kept as typed,
// with a separator at the end, and F10 is "&OK".
TEST_F(PathFormTest, ANewDirectoryIsCreatedAfterTheQuestion) {
    const QString wanted = path(u"Neue/Sicherung"_s);
    TF_Path form;
    show(form);
    retype(form.backupEdit(), wanted);
    presenter.answers = {true};
    QTest::keyClick(form.backupEdit(), Qt::Key_F10);
    EXPECT_FALSE(form.isVisible());
    ASSERT_EQ(presenter.texts(Kind::Question).size(), 1);
    EXPECT_TRUE(presenter.texts(Kind::Question).first().contains(u"existiert noch nicht"));
    EXPECT_TRUE(QFileInfo(wanted).isDir());
    // The path is kept as typed, with a '/' added at the end.
    EXPECT_EQ(BackupDir, wanted + u'/');
    EXPECT_TRUE(pathsFile().endsWith((u"\r\n"_s + wanted + u"/\r\n"_s).toUtf8()));
}

TEST_F(PathFormTest, TheDirectoryListFillsTheEditLastEntered) {
    const QString chosen = dir(u"Gewählt"_s);
    TF_Path form;
    show(form);
    form.transportEdit()->setFocus();
    // Lets the focus change take effect before the list's selection, so the transport field counts
    // as the edit entered last.
    QApplication::processEvents();
    form.directoryList()->setCurrentIndex(
        static_cast<QFileSystemModel*>(form.directoryList()->model())
            ->index(QDir::cleanPath(chosen)));
    EXPECT_EQ(form.transportEdit()->text(), chosen);
    EXPECT_EQ(form.backupEdit()->text(), BackupDir);
    // Entering the list moves it to the target's path.
    form.directoryList()->setFocus();
    QApplication::processEvents();
    // Compared with the cleaned path, without a trailing separator.
    EXPECT_EQ(form.listedDirectory(), QDir::cleanPath(chosen));
}

namespace {

// With "ansehen" alone the paths are shown, not changed: the fields are
// read-only, the list chooses nothing, "&OK" is greyed and F10 says why, and
// closing the form writes nothing.
TEST_F(PathFormTest, WithoutTheEditRightThePathsAreShownAndNothingIsWritten) {
    CurrentUser.rights.set(49, rbView);
    const QString backup = BackupDir;
    const QString transport = TransportDir;
    TF_Path form;
    show(form);
    EXPECT_TRUE(form.backupEdit()->isReadOnly());
    EXPECT_TRUE(form.transportEdit()->isReadOnly());
    for (QLineEdit* edit : {form.backupEdit(), form.transportEdit()})
        EXPECT_EQ(edit->palette().color(QPalette::Active, QPalette::Base),
                  edit->palette().color(QPalette::Disabled, QPalette::Window))
            << "looks read-only";
    auto* ok = form.findChild<QPushButton*>(u"btnOk"_s);
    ASSERT_NE(ok, nullptr);
    EXPECT_FALSE(ok->isEnabled());
    retype(form.backupEdit(), path(u"Anders"_s));
    // Typing into a read-only field leaves its text unchanged.
    EXPECT_EQ(form.backupEdit()->text(), backup);
    form.directoryList()->setCurrentIndex(
        static_cast<QFileSystemModel*>(form.directoryList()->model())
            ->index(QDir::cleanPath(dir(u"Gewählt"_s))));
    EXPECT_EQ(form.backupEdit()->text(), backup);
    QTest::keyClick(form.backupEdit(), Qt::Key_F10);
    // F10 keeps the form open and shows the missing right as an info message instead of saving.
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(presenter.texts(Kind::Info),
              QStringList{u"Sie haben keine Berechtigung für diese Funktion.\rFunktion 49 "
                          u"„Sicherungspfade einstellen“, Recht „ändern“"_s});
    QTest::keyClick(form.backupEdit(), Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(presenter.texts(Kind::Question).isEmpty());
    EXPECT_TRUE(pathsFile().isEmpty());
    EXPECT_EQ(BackupDir, backup);
    EXPECT_EQ(TransportDir, transport);
}

} // namespace
