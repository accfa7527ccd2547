/*
 * Tests the vault transfer window against a local FTP peer, reaching it only through the backup
 * menu entries. SetUp points the saved FTP settings at the peer, with a fixed cipher key and a
 * "tresor" directory, and then fills the menu; TearDown puts the earlier settings back. A menu
 * entry opens a modal window, so each test first queues a callback through whenVaultWindow and
 * only then calls trigger. The callback checks and drives the window and ends it through
 * finishAndClose. Afterwards the test compares the files in the peer's vault directory and the
 * messages caught by the presenter.
 */
#include "core/files/aesfile.h"
#include "core/gui/datasafetymenu.h"
#include "core/values/datetext.h"
#include "datasafety/ftppeer.h"
#include "datasafety/ftpsettings.h"
#include "datasafety/gui/tf_ftp.h"
#include "datasafetyguifixture.h"
#include "platform/table/database.h"
#include "platform/table/table.h"

#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

using backupguitest::DataSafetyGuiTest;
using ftptest::FtpPeer;
using Kind = MessagePresenter::Kind;
using namespace Qt::StringLiterals;

namespace {

// The same key is the settings' cipher key and encrypts the archives the tests put into the vault
// by hand with EncryptFileAes, so the window can decrypt both kinds alike.
const QString kKey = u"Tresor-Schlüssel"_s;

// The vault windows against a local FTP server, reached from the menu.
class VaultWindowTest : public DataSafetyGuiTest {
protected:
    void SetUp() override {
        DataSafetyGuiTest::SetUp();
        REQUIRE_FTP_PEER();
        InstallVaultWindows();
        // Kept so that TearDown can restore the settings this fixture overwrites below.
        m_saved = FtpSettings;
        peer = std::make_unique<FtpPeer>();
        ASSERT_TRUE(peer->ready()) << peer->errors().toStdString();
        // Starts from a default record, so no field of the user's earlier settings carries into
        // the tests.
        FtpSettings = FtpSettingsRecord{};
        FtpSettings.ftpHost = peer->host();
        FtpSettings.ftpUser = peer->user;
        FtpSettings.ftpPassword = peer->password;
        FtpSettings.ftpDirectory = u"tresor"_s;
        FtpSettings.cipherKey = kKey;
        FtpSettings.maxMB = 50;
        ASSERT_TRUE(SaveFtpSettings());
        ASSERT_TRUE(IsFtpConfigured());
        // Filled only after the settings are saved and checked as configured; trigger asserts that
        // each entry it fires is enabled.
        FillDatensicherungMenu(&menu, &main);
    }
    void TearDown() override {
        FtpSettings = m_saved;
        // The peer is released before the base fixture tears down.
        peer.reset();
        DataSafetyGuiTest::TearDown();
    }
    void trigger(const QString& caption) {
        // Only the submenus are searched, not the menu's own actions, and the first action whose
        // caption matches exactly is fired; a disabled match fails with its caption, and so does a
        // missing one.
        for (QMenu* sub : menu.findChildren<QMenu*>())
            for (QAction* action : sub->actions())
                if (action->text() == caption) {
                    ASSERT_TRUE(action->isEnabled()) << caption.toStdString();
                    action->trigger();
                    return;
                }
        FAIL() << "no entry " << caption.toStdString();
    }
    QStringList vault() const {
        // Sorted by name, so the tests can compare against a list written in alphabetical order,
        // such as .CCA before .CCB.
        return QDir(peer->path(u"tresor"_s)).entryList(QDir::Files, QDir::Name);
    }
    // The vault window of the next run, once its list is there or its run
    // is over. Polled, not waited for: the window's transfers run event
    // loops of their own, which a waiting test would hold up.
    void whenVaultWindow(std::function<void(TF_Ftp&)> act) {
        auto* timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [timer, act = std::move(act)] {
            auto* form = dynamic_cast<TF_Ftp*>(QApplication::activeModalWidget());
            // Goes on polling until the active modal widget is a TF_Ftp that is not running and
            // either waits for marks (the list of a receive or clean-up) or shows "Schließen" (its
            // run is over).
            if (!form || form->running() ||
                !(form->waitingForMarks() || form->startButton()->text() == u"Schließen"))
                return;
            // Stopped before act runs, because act clicks and waits in nested event loops, where
            // another timeout would find the same window and call act a second time.
            timer->stop();
            timer->deleteLater();
            act(*form);
        });
        timer->start();
    }
    static void finishAndClose(TF_Ftp& form) {
        // The test fails if the button never reads "Schließen"; only then is it clicked to end the
        // window.
        ASSERT_TRUE(waitFor([&form] { return form.startButton()->text() == u"Schließen"; }));
        QTest::mouseClick(form.startButton(), Qt::LeftButton);
    }
    std::unique_ptr<FtpPeer> peer;
    QMenu menu;

private:
    // Restored in TearDown.
    FtpSettingsRecord m_saved;
};

} // namespace

TEST_F(VaultWindowTest, SendingTheDatabasesSendsBothArchives) {
    startWith({true});
    QString protocol;
    whenVaultWindow([&](TF_Ftp& form) {
        EXPECT_EQ(form.windowTitle(), u"Ftp-Transfer");
        // The window opens 100 pixels right of and below the main window's frame corner.
        EXPECT_EQ(form.pos(), main.frameGeometry().topLeft() + QPoint(100, 100));
        EXPECT_FALSE(form.deleteBox()->isVisible());
        EXPECT_TRUE(form.printButton()->isEnabled());
        EXPECT_FALSE(form.abortButton()->isEnabled());
        // One row per archive sent, the .CCA and the .CCB.
        EXPECT_EQ(form.grid()->rowCount(), 2);
        EXPECT_EQ(form.grid()->item(0, 2)->text(), u"OK");
        EXPECT_EQ(form.grid()->item(1, 2)->text(), u"OK");
        // Read inside the callback, because the window and its protocol are gone once it closes.
        protocol = form.protocolArea()->toPlainText();
        finishAndClose(form);
    });
    trigger(u"Datenbanken versenden"_s);
    EXPECT_EQ(GetBackupResult(), 0);
    // Archive names are "FB", today's date text and "v000", followed by .CCA or .CCB.
    const QString stem = u"FB"_s + TodayStr() + u"v000"_s;
    EXPECT_EQ(vault(), (QStringList{stem + u".CCA"_s, stem + u".CCB"_s}));
    EXPECT_TRUE(protocol.contains(stem + u".CCB (OK)"_s)) << protocol.toStdString();
    EXPECT_TRUE(protocol.contains(u"Upload beendet: "_s));
    EXPECT_EQ(presenter.texts(Kind::Info), QStringList{u"Datentransfer beendet"_s});
    EXPECT_EQ(window.lastArgs.mode, VaultBackup);
}

// The fetched archives stay in the backup path when they are not to be
// activated at once; answered Yes, the first one fetched is restored.
TEST_F(VaultWindowTest, ReceivingTheDatabasesRestoresTheFirstOneOnlyWhenAsked) {
    // The archives hold customer 1 only; they are moved into the vault and removed locally, and
    // customer 2 is added afterwards, so a restore shows up as the customer count dropping back to
    // 1.
    addCustomer(1);
    backupBoth(u"Tresor-Test"_s);
    for (const QString& name : archivesIn(BackupDir)) {
        QDir().mkpath(peer->path(u"tresor"_s));
        ASSERT_TRUE(EncryptFileAes(BackupDir + name, peer->path(u"tresor/"_s + name), kKey));
        QFile::remove(BackupDir + name);
    }
    addCustomer(2);
    const auto fetchBoth = [this] {
        whenVaultWindow([](TF_Ftp& form) {
            ASSERT_TRUE(form.waitingForMarks());
            EXPECT_TRUE(form.deleteBox()->isVisible());
            ASSERT_EQ(form.grid()->rowCount(), 2);
            for (int row = 0; row < 2; ++row)
                QTest::mouseClick(form.grid()->viewport(), Qt::LeftButton, {},
                                  form.grid()->visualItemRect(form.grid()->item(row, 2)).center());
            EXPECT_EQ(form.grid()->item(0, 2)->text(), u"Ja");
            QTest::mouseClick(form.startButton(), Qt::LeftButton);
            finishAndClose(form);
        });
    };
    fetchBoth();
    // Declines immediate activation: both fetched archives stay in the backup path, nothing is
    // restored, and the vault keeps its two files.
    presenter.answers = {false};
    trigger(u"Datenbanken empfangen"_s);
    EXPECT_EQ(archivesIn(BackupDir).size(), 2);
    EXPECT_EQ(window.opened, 1); // the backup only
    EXPECT_EQ(customers(), 2);
    EXPECT_EQ(vault().size(), 2);

    // Cleared so the check below sees only the second run's questions.
    presenter.boxes.clear();
    fetchBoth();
    // Activate at once, after the offer of a backup of the current data
    // (declined here), with the archive database.
    presenter.answers = {true, false, true};
    trigger(u"Datenbanken empfangen"_s);
    EXPECT_EQ(
        presenter.texts(Kind::Question),
        (QStringList{
            u"Sicherungsdaten sofort aktivieren?"_s,
            u"Diese Funktion überschreibt den aktuellen Datenbestand!\rMöchten Sie Ihre aktuellen Daten vorher sichern?"_s,
            u"Ablagedaten wiederherstellen?"_s}));
    EXPECT_EQ(window.lastArgs.mode, VaultRestore);
    EXPECT_EQ(GetBackupResult(), 0) << presenter.texts(Kind::Error).join(u'|').toStdString();
    EXPECT_EQ(customers(), 1);
}

TEST_F(VaultWindowTest, TheCleanUpDeletesOnlyTheMarkedArchives) {
    backupBoth(u"Tresor-Test"_s);
    // A layout file gives BackupFormularLayouts something to archive, which makes the third
    // archive, the .CCL, next to the two database archives.
    QFile layout(QrfdDir + u"ORM10000.QFD"_s);
    ASSERT_TRUE(layout.open(QIODevice::WriteOnly));
    layout.write("Layout");
    layout.close();
    startWith({});
    BackupFormularLayouts();
    for (const QString& name : archivesIn(BackupDir)) {
        QDir().mkpath(peer->path(u"tresor"_s));
        ASSERT_TRUE(EncryptFileAes(BackupDir + name, peer->path(u"tresor/"_s + name), kKey));
    }
    ASSERT_EQ(vault().size(), 3);
    const QString stem = u"FB"_s + TodayStr() + u"v000"_s;
    QString printed;
    whenVaultWindow([&](TF_Ftp& form) {
        ASSERT_TRUE(form.waitingForMarks());
        ASSERT_EQ(form.grid()->rowCount(), 3);
        // The row is found by name rather than assumed, because the grid's order is not fixed
        // here; -1 stays if the .CCL is missing, and the assertion below catches that.
        int marked = -1;
        for (int row = 0; row < 3; ++row)
            if (form.grid()->item(row, 0)->text() == stem + u".CCL")
                marked = row;
        ASSERT_GE(marked, 0);
        // Marks the row through the transfer directly instead of a click.
        form.transfer().toggleChoice(marked);
        // Cleared so the check after the click sees only the delete question.
        presenter.boxes.clear();
        presenter.answers = {true};
        QTest::mouseClick(form.startButton(), Qt::LeftButton);
        EXPECT_EQ(presenter.texts(Kind::Question),
                  QStringList{u"Sollen die markierten Sicherungen im Tresor gelöscht werden?"_s});
        EXPECT_EQ(form.grid()->item(marked, 2)->text(), u"OK");
        // "Drucken" prints the protocol.
        printed = path(u"protokoll.pdf"_s);
        // Prints to a PDF file instead of asking for a printer; reset to empty right after, so
        // other tests are not affected.
        TF_Ftp::setPrinterChooser([&printed](QWidget*) {
            auto printer = std::make_unique<QPrinter>();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(printed);
            return printer;
        });
        QTest::mouseClick(form.printButton(), Qt::LeftButton);
        TF_Ftp::setPrinterChooser({});
        finishAndClose(form);
    });
    trigger(u"Tresor aufräumen"_s);
    EXPECT_EQ(vault(), (QStringList{stem + u".CCA"_s, stem + u".CCB"_s}));
    // More than 500 bytes shows that the protocol was really printed into the file.
    EXPECT_GT(QFileInfo(printed).size(), 500);
}

// Without the delete right of the backup menu the clean-up opens nothing.
TEST_F(VaultWindowTest, TheCleanUpNeedsTheDeleteRight) {
    CurrentUser.rights.set(48, rbView | rbCreate);
    trigger(u"Tresor aufräumen"_s);
    // Exactly one message and no vault window.
    EXPECT_EQ(presenter.boxes.size(), 1);
    EXPECT_EQ(shown<TF_Ftp>(), nullptr);
}
