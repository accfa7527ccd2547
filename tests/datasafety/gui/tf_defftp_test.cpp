/*
 * Tests the FTP access form TF_DefFtp against the global FtpSettings record and the per-client
 * settings file. The fixture grants right 50 and restores FtpSettings after each test, because the
 * form changes that shared record and the tests load it again. The tests fill fields through the
 * `type` helper and then check the record, the file bytes and the menu entry that depends on the
 * stored key. They cover saving, cancelling, an empty key and a user who may only view the access.
 */
#include "core/files/programdirs.h"
#include "core/gui/datasafetymenu.h"
#include "core/rights/rights.h"
#include "core/settings/programsettings.h"
#include "datasafety/gui/tf_defftp.h"
#include "datasafetyguifixture.h"

#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

using backupguitest::DataSafetyGuiTest;
using Kind = MessagePresenter::Kind;
using namespace Qt::StringLiterals;

namespace {

// Every test here starts with FtpSettings as it was before the test and ends by putting it back.
class FtpFormTest : public DataSafetyGuiTest {
protected:
    void SetUp() override {
        DataSafetyGuiTest::SetUp();
        // A user who may change the access, unless a test says otherwise.
        CurrentUser.rights.set(50, rbView | rbEdit);
        // Kept so that TearDown can undo changes that the form or LoadFtpSettings make to the
        // global record.
        m_saved = FtpSettings;
    }
    void TearDown() override {
        FtpSettings = m_saved;
        DataSafetyGuiTest::TearDown();
    }
    // Replaces the field's whole text: selectAll comes first, so both keyClicks and insert
    // overwrite the selection instead of appending to it.
    static void type(TF_DefFtp& form, const QString& field, const QString& text) {
        QLineEdit* edit = form.field(field);
        edit->setFocus();
        edit->selectAll();
        // Typed as keys where QTest has them; umlauts are inserted.
        if (text.toLatin1() == text.toUtf8())
            QTest::keyClicks(edit, text);
        else
            edit->insert(text);
    }
    QString settingsFile() const { return ProgramDir + FtpSettingsFileName(MandantNr); }
    // A file that cannot be opened yields a fixed marker, so comparing the file before and after
    // still works when the file does not exist.
    static QByteArray fileBytes(const QString& name) {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<fehlt>");
    }

private:
    FtpSettingsRecord m_saved;
};

} // namespace

TEST_F(FtpFormTest, OkWritesTheRecordOfTheFields) {
    TF_DefFtp form;
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_EQ(form.focusWidget(), form.okButton());
    EXPECT_EQ(form.field(u"edDirectory"_s)->text(), u"tresor");
    EXPECT_EQ(form.field(u"edPassword"_s)->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form.field(u"edKey"_s)->echoMode(), QLineEdit::Password);
    // 90 characters are typed but, as the check below shows, only 80 are stored, so the host field
    // cuts input at 80.
    type(form, u"edHost"_s, QString(90, u'h'));
    EXPECT_EQ(form.helpArea()->toPlainText(),
              u"Geben Sie hier die Bezeichnung des FTP-Servers ein.\n"
              u"Diese Bezeichnung entspricht normalerweise dem Namen\n"
              u"Ihrer Internet-Präsenz."_s);
    type(form, u"edUser"_s, u"hausmeister"_s);
    type(form, u"edPassword"_s, u"Geheim"_s);
    type(form, u"edKey"_s, u"Schlüssel"_s);
    // The keys 1, 2, a, 3, 4 leave "123", so the field takes digits only and no more than three of
    // them.
    type(form, u"edSpace"_s, u"12a34"_s);
    EXPECT_EQ(form.field(u"edSpace"_s)->text(), u"123");
    EXPECT_EQ(form.helpArea()->toPlainText().count(u'\n'), 8);
    QTest::mouseClick(form.okButton(), Qt::LeftButton);
    // The record is written with a fixed size, whatever text the fields hold.
    ASSERT_EQ(QFileInfo(settingsFile()).size(), 292);
    EXPECT_TRUE(IsFtpConfigured());
    EXPECT_TRUE(LoadFtpSettings());
    EXPECT_EQ(FtpSettings.ftpHost, QString(80, u'h'));
    EXPECT_EQ(FtpSettings.cipherKey, u"Schlüssel");
    EXPECT_EQ(FtpSettings.maxMB, 123);
}

// "Abbruch" puts back the record loaded at opening, also for the fields
// already left: no discarded edit reaches a later transfer.
TEST_F(FtpFormTest, CancelKeepsTheRecordLoadedAtOpening) {
    {
        TF_DefFtp form;
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        type(form, u"edHost"_s, u"ftp.example.org"_s);
        type(form, u"edUser"_s, u"u"_s);
        // Leaving the host field has already copied its text into the global record, before any
        // button is pressed.
        EXPECT_EQ(FtpSettings.ftpHost, u"ftp.example.org");
        QTest::keyClick(form.field(u"edUser"_s), Qt::Key_Escape);
        EXPECT_FALSE(form.isVisible());
    }
    // Escape put back the record loaded at opening, which had an empty host and the "tresor"
    // directory.
    EXPECT_TRUE(FtpSettings.ftpHost.isEmpty());
    EXPECT_EQ(FtpSettings.ftpDirectory, u"tresor");
    LoadFtpSettings();
    EXPECT_TRUE(FtpSettings.ftpHost.isEmpty());
}

// With an empty key the vault counts as not set up: "Datenbanken
// versenden" says so and opens nothing.
TEST_F(FtpFormTest, WithAnEmptyKeyTheVaultEntriesShowTheError) {
    // Stubs stand in for the transfer functions, so triggering the menu entry cannot reach a
    // network.
    DataSafetyWindowsRegistry().ftpUpload = [](const QString&) { return true; };
    DataSafetyWindowsRegistry().ftpDownload = [](const QString&, const QString&, QString&) {
        return false;
    };
    DataSafetyWindowsRegistry().ftpCleanUp = [] {};
    {
        TF_DefFtp form;
        form.show();
        type(form, u"edHost"_s, u"ftp.example.org"_s);
        type(form, u"edUser"_s, u"u"_s);
        type(form, u"edPassword"_s, u"p"_s);
        // No key was typed, so the saved record has an empty key.
        QTest::mouseClick(form.okButton(), Qt::LeftButton);
    }
    EXPECT_FALSE(IsFtpConfigured());
    QMenu menu;
    FillDatensicherungMenu(&menu, &main);
    QAction* send = nullptr;
    // The entry sits in a submenu, so every child menu of the filled menu is searched.
    for (QMenu* sub : menu.findChildren<QMenu*>())
        for (QAction* action : sub->actions())
            if (action->text() == u"Datenbanken versenden")
                send = action;
    ASSERT_NE(send, nullptr);
    ASSERT_TRUE(send->isEnabled());
    send->trigger();
    EXPECT_EQ(presenter.texts(Kind::Error),
              QStringList{u"Sie müssen zuerst Ihren Ftp-Zugang einrichten!"_s});
    EXPECT_EQ(window.opened, 0);
}

namespace {

// With "ansehen" alone the access is shown, not changed: the fields are
// read-only, "OK" is greyed and neither key nor button writes the file.
TEST_F(FtpFormTest, WithoutTheEditRightTheAccessIsShownAndNothingIsWritten) {
    // Only view is granted, which overrides the view and edit rights given in SetUp.
    CurrentUser.rights.set(50, rbView);
    LoadFtpSettings();
    const FtpSettingsRecord loaded = FtpSettings;
    const QByteArray stored = fileBytes(settingsFile());
    {
        TF_DefFtp form;
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        for (const QString& name : {u"edHost"_s, u"edDirectory"_s, u"edUser"_s, u"edPassword"_s,
                                    u"edKey"_s, u"edSpace"_s})
            EXPECT_TRUE(form.field(name)->isReadOnly()) << name.toStdString();
        // A read-only field gets the background of a disabled window, so it looks read-only and
        // not only behaves that way.
        for (const QString& name : {u"edHost"_s, u"edSpace"_s})
            EXPECT_EQ(form.field(name)->palette().color(QPalette::Active, QPalette::Base),
                      form.field(name)->palette().color(QPalette::Disabled, QPalette::Window))
                << name.toStdString() << " looks read-only";
        EXPECT_FALSE(form.okButton()->isEnabled());
        type(form, u"edHost"_s, u"ftp.example.org"_s);
        EXPECT_EQ(form.field(u"edHost"_s)->text(), loaded.ftpHost);
        QTest::keyClick(form.field(u"edHost"_s), Qt::Key_Return);
        // Even a forced accept must leave the stored file and the global record as they were.
        form.done(QDialog::Accepted);
    }
    EXPECT_EQ(fileBytes(settingsFile()), stored);
    EXPECT_EQ(FtpSettings.ftpHost, loaded.ftpHost);
    EXPECT_EQ(FtpSettings.ftpDirectory, loaded.ftpDirectory);
}

} // namespace
