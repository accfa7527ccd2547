/*
 * Tests the mail settings dialog TF_DefMail and the mailing form TF_Mailing against the global
 * MailSettings, MailConfigured and CurrentUser. Before each test, the MailForms fixture clears the
 * mail settings and gives a fresh user view and edit rights on kAdressFunction. Afterwards it
 * restores the saved user, so rights and settings do not carry into the next test. Tests save
 * settings with SaveMailSettings and drive the forms directly, or through WhenModalShown for the
 * dialog opened modally. They check results via the fixture's presenter messages, LoadMailSettings
 * and checksums of the program directory.
 */
#include "core/framefixture.h"
#include "core/gui/modaldriver.h"
#include "core/rights/functionright.h"
#include "core/rights/rights.h"
#include "core/settings/programsettings.h"
#include "masterdata/gui/addresses/tf_defmail.h"
#include "masterdata/gui/addresses/tf_mailing.h"
#include "masterdata/mailsettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>

using frametest::ProgramDirFixture;
using namespace Qt::StringLiterals;

namespace {

// Used both as the index into CurrentUser.rights and as the argument of EditRightOf.
constexpr int kAdressFunction = 62; // "Adressen-Verwaltung"

class MailForms : public ProgramDirFixture {
protected:
    void SetUp() override {
        ProgramDirFixture::SetUp();
        // MailSettings and MailConfigured are globals, so each test must start from an empty
        // state.
        MailSettings = TMailSettings{};
        MailConfigured = false;
        // Tests may replace CurrentUser wholesale, so the original is kept for TearDown.
        m_savedUser = CurrentUser;
        // A user who may change the address book, unless a test says otherwise.
        CurrentUser = TUserRec();
        CurrentUser.rights.set(kAdressFunction, rbView | rbEdit);
    }
    void TearDown() override {
        CurrentUser = m_savedUser;
        MailSettings = TMailSettings{};
        MailConfigured = false;
        ProgramDirFixture::TearDown();
    }

private:
    TUserRec m_savedUser;
};

// The sums of every file below the program directory, by relative path.
QMap<QString, QByteArray> programDirSums() {
    QMap<QString, QByteArray> sums;
    // Hidden files are included and subdirectories are walked recursively. A file that cannot be
    // opened is left out of the map rather than failing.
    QDirIterator it(ProgramDir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            sums.insert(QDir(ProgramDir).relativeFilePath(file.fileName()),
                        QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5));
    }
    return sums;
}

// On failure, ASSERT_TRUE in this void helper ends only the helper, not the calling test.
void saveAccess(const QString& host) {
    MailSettings = TMailSettings{};
    MailSettings.host = host;
    MailSettings.senderName = u"Büro"_s;
    MailSettings.senderAddress = u"buero@example.de"_s;
    ASSERT_TRUE(SaveMailSettings());
}

TEST_F(MailForms, SettingsDialogKeepsValuesInMemoryAndOnlyOkWrites) {
    TF_DefMail dialog;
    dialog.show();
    dialog.edHost->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(dialog.memoHelp->toPlainText().startsWith(
        u"Geben Sie hier die Bezeichnung des Mail-Servers ein."_s));
    dialog.edHost->setText(u"mail.example.de"_s);
    dialog.edPassword->setText(u"geheim"_s);
    EXPECT_EQ(dialog.edPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.edPassword->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr,
                                                    dialog.edPassword),
              u'*');
    // Moving focus off edHost is what puts the host into MailSettings in memory, as the next check
    // shows.
    dialog.cbAuth->setFocus(); // leaving the host field
    QApplication::processEvents();
    EXPECT_EQ(MailSettings.host, u"mail.example.de");
    EXPECT_TRUE(dialog.memoHelp->toPlainText().endsWith(u"Mailserver-Provider"_s));
    // Rejecting must not create the settings file; only OK writes.
    dialog.reject();
    EXPECT_FALSE(QFileInfo::exists(MailSettingsFilePath()));
    // The next load discards what was not saved.
    ASSERT_TRUE(LoadMailSettings());
    EXPECT_EQ(MailSettings.host, QString());
}

TEST_F(MailForms, MailingFormShowsTheAccessAndComplainsWhenItIsIncomplete) {
    MailSettings.host = u"mail.example.de"_s;
    MailSettings.senderName = u"Büro"_s;
    MailSettings.senderAddress = u"buero@example.de"_s;
    MailSettings.password = u"geheim"_s;
    ASSERT_TRUE(SaveMailSettings());
    TF_Mailing form;
    form.ShowSettings();
    // The password is expected as six asterisks, never as its plain text.
    EXPECT_EQ(form.edPassword->text(), u"******");
    EXPECT_EQ(form.edHost->text(), u"mail.example.de");
    EXPECT_FALSE(form.lbAuth->isVisibleTo(&form));
    EXPECT_TRUE(presenter.texts(MessagePresenter::Kind::Error).isEmpty());

    // After the reset, ShowSettings reports one error. Clicking send then adds a second, identical
    // complaint and leaves the button enabled.
    ASSERT_TRUE(ResetMailSettings());
    form.ShowSettings();
    EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Error),
              QStringList{u"Sie müssen zuerst Ihren Mail-Verand einrichten!"_s});
    // Sending without settings only shows the settings again.
    form.Edit3->setText(u"Betreff"_s);
    form.btnSendenClick();
    EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Error).size(), 2);
    EXPECT_TRUE(form.btnSenden->isEnabled());
}

// Settings are complete, so clicking send with no subject, message or attachment yields exactly
// one error and no question.
TEST_F(MailForms, NothingToSendIsRefusedBeforeAnyQuestion) {
    MailSettings.host = u"mail.example.de"_s;
    MailSettings.senderName = u"Büro"_s;
    MailSettings.senderAddress = u"buero@example.de"_s;
    MailSettings.password = u"geheim"_s;
    MailSettings.user = u"hm"_s;
    ASSERT_TRUE(SaveMailSettings());
    TF_Mailing form;
    form.ShowSettings();
    form.btnSendenClick();
    EXPECT_EQ(
        presenter.texts(MessagePresenter::Kind::Error),
        QStringList{
            u"Sie haben keine Mitteilung, keinen Betreff\rund keinen Email-Anhang angegeben!"_s});
    EXPECT_TRUE(presenter.texts(MessagePresenter::Kind::Question).isEmpty());
}

// The access is the whole firm's: "Mailversand einrichten" of the mailing
// window changes it only with "ändern" of the address book. Without it the
// fields are read-only, "OK" is greyed naming the right, and nothing is
// written however the form is closed: the program directory stays as it was.
TEST_F(MailForms, OnlyTheEditRightOfTheAddressBookChangesTheAccess) {
    // Each case applies one rights set to every function from 1 to 64; changes is true only where
    // rbEdit is included.
    const struct {
        const char* who;
        quint8 rights; // on every function
        bool changes;
    } cases[] = {{"ansehen und drucken", rbView | rbPrint, false},
                 {"alle Rechte außer ändern", quint8(rbAllRights & ~rbEdit), false},
                 {"ansehen und ändern", rbView | rbEdit, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        // The previous iteration replaced CurrentUser, so the edit right is granted again before
        // writing the baseline host.
        CurrentUser.rights.set(kAdressFunction, rbView | rbEdit);
        saveAccess(u"mail.alt.de"_s);
        CurrentUser = TUserRec();
        for (int function = 1; function <= 64; ++function)
            CurrentUser.rights.set(function, c.rights);
        // Snapshot taken before the dialog opens and compared at the end for the cases without the
        // right.
        const auto before = programDirSums();
        ASSERT_TRUE(before.contains(u"Mailcnf0001.ccf"_s))
            << before.keys().join(u' ').toStdString();

        TF_Mailing mailing;
        bool checked = false;
        // Runs when btnEinrichten opens TF_DefMail modally. checked proves the callback actually
        // ran.
        WhenModalShown([&](QWidget* modal) {
            auto* form = dynamic_cast<TF_DefMail*>(modal);
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(form->mayChange(), c.changes);
            EXPECT_EQ(form->btnOK->isEnabled(), c.changes);
            EXPECT_EQ(form->cbAuth->isEnabled(), c.changes);
            for (QLineEdit* edit :
                 {form->edHost, form->edSender, form->edUser, form->edPassword, form->edSenderName})
                EXPECT_EQ(edit->isReadOnly(), !c.changes) << edit->objectName().toStdString();
            if (!c.changes) {
                EXPECT_TRUE(
                    form->btnOK->toolTip().contains(DescribeRight(EditRightOf(kAdressFunction))))
                    << form->btnOK->toolTip().toStdString();
            }
            form->edHost->setFocus();
            form->edHost->selectAll();
            // Typing is attempted even when the fields are read-only, so the test shows the input
            // is discarded.
            QTest::keyClicks(form->edHost, u"mail.neu.de"_s);
            form->edSenderName->setFocus(); // leaving the host field
            QTest::keyClick(form->edSenderName, Qt::Key_Return);
            // Whatever reaches "OK" (a key, a click on the greyed button) stores
            // nothing without the right.
            if (form->isVisible())
                form->accept();
            checked = true;
        });
        mailing.btnEinrichten->click();
        ASSERT_TRUE(checked);
        // Reloading from disk means the host checked is what was written, not what is held in
        // memory.
        ASSERT_TRUE(LoadMailSettings());
        EXPECT_EQ(MailSettings.host, c.changes ? u"mail.neu.de"_s : u"mail.alt.de"_s);
        // After the dialog closes, the mailing form shows the stored host.
        EXPECT_EQ(mailing.edHost->text(), MailSettings.host);
        if (!c.changes) {
            EXPECT_EQ(programDirSums(), before);
        }
    }
}

} // namespace
