#include "core/values/datetext.h"
#include "datasafety/autobackup.h"
#include "datasafetyguifixture.h"

#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>
#include <functional>

using backupguitest::DataSafetyGuiTest;
using namespace Qt::StringLiterals;

namespace {

class DatsichWindowTest : public DataSafetyGuiTest {
protected:
    void SetUp() override {
        DataSafetyGuiTest::SetUp();
        InstallBackupDialogWindow();
    }
    // Once the dialog has prepared its mode.
    static TF_Datsich* prepared() {
        auto* form = dynamic_cast<TF_Datsich*>(QApplication::activeModalWidget());
        if (form)
            waitFor([form] {
                return !form->dialog().closeCaption().isEmpty() &&
                       (form->startButton()->isEnabled() ||
                        form->dialog().closeCaption() == u"S&chließen");
            });
        return form;
    }
};

} // namespace

// The automatic backup offer of a data run opens the dialog with the run's
// comment; "&Starten" writes the archive, "S&chließen" closes.
TEST_F(DatsichWindowTest, TheAutomaticBackupOfferRunsTheDialog) {
    presenter.answers = {true, false}; // the offer, then "Ablagedaten sichern?"
    bool seen = false;
    WhenModalShown([&](QWidget*) {
        TF_Datsich* form = prepared();
        ASSERT_NE(form, nullptr);
        seen = true;
        EXPECT_EQ(form->windowTitle(), u"Datensicherung [sichern]");
        EXPECT_EQ(form->commentEdit()->text(), u"Autosicherung vor OP-Übergabe am 08.12.2026");
        EXPECT_EQ(form->commentEdit()->maxLength(), 63);
        EXPECT_EQ(form->focusWidget(), form->commentEdit());
        EXPECT_TRUE(QFontInfo(form->grid()->font()).fixedPitch());
        EXPECT_TRUE(form->archiveLabel()->text().endsWith(u"v000.CCB [Ablage in .CCA]"));
        EXPECT_FALSE(form->progressBar()->isVisible());
        // At the main window's left edge, directly below it, on the screen.
        EXPECT_EQ(form->frameGeometry().left(), main.frameGeometry().left());
        EXPECT_EQ(form->frameGeometry().top(), main.frameGeometry().bottom() + 1);
        EXPECT_GE(form->width(), 700);
        EXPECT_GE(form->height(), 450);
        EXPECT_TRUE(form->screen()->availableGeometry().contains(form->frameGeometry()));
        EXPECT_TRUE(form->startButton()->isVisible());
        QTest::mouseClick(form->startButton(), Qt::LeftButton);
        EXPECT_EQ(form->closeButton()->text(), u"S&chließen");
        EXPECT_FALSE(form->startButton()->isEnabled());
        // The run emptied its caption: no blank button beside "S&chließen".
        EXPECT_FALSE(form->startButton()->isVisible());
        EXPECT_EQ(form->grid()->item(form->grid()->rowCount() - 1, 0)->text(),
                  u"Es wurde 1 Datei gesichert");
        QTest::mouseClick(form->closeButton(), Qt::LeftButton);
    });
    EXPECT_EQ(OfferAutomaticBackup(AutoBackupSwitch::Ask, u"Datenübertragung"_s,
                                   u"Autosicherung vor OP-Übergabe am 08.12.2026"_s),
              AutoBackupOutcome::BackupWritten);
    EXPECT_TRUE(seen);
    EXPECT_EQ(GetBackupResult(), 0);
    EXPECT_EQ(archivesIn(BackupDir), QStringList{u"FB"_s + TodayStr() + u"v000.CCB"_s});
}

// Ticked in the company's data, the automatic backup waits for nothing: the
// dialog writes both archives as soon as it shows and closes by itself. One
// that fails stays on screen with its rows until the user closes it, and the
// run it was to protect is stopped, saying so.
TEST_F(DatsichWindowTest, AnUnaskedBackupRunsAtOnceAndAFailureStopsTheRun) {
    presenter.answers = {false}; // would decline "Ablagedaten sichern?", were it asked
    int shown = 0;
    WhenModalShown([&](QWidget*) { ++shown; });
    EXPECT_EQ(OfferAutomaticBackup(AutoBackupSwitch::Unasked, u"Datenübertragung"_s,
                                   u"Autosicherung vor OP-Übergabe am 08.12.2026"_s),
              AutoBackupOutcome::BackupWritten);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(presenter.boxes.isEmpty());
    EXPECT_EQ(archivesIn(BackupDir), (QStringList{u"FB"_s + TodayStr() + u"v000.CCA"_s,
                                                  u"FB"_s + TodayStr() + u"v000.CCB"_s}));

    // The archive database cannot be read: its archive fails.
    table::aliases::close(u"AblageDB"_s);
    {
        QFile file(table::Database::fileIn(AblageDir));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(8192, 'x'));
    }
    // The run goes on while the window shows: the test looks again and
    // again, and closes the window once the run is over.
    QStringList rows;
    std::function<void()> closeWhenDone = [&] {
        auto* form = dynamic_cast<TF_Datsich*>(QApplication::activeModalWidget());
        if (!form || form->closeButton()->text() != u"S&chließen" ||
            !form->closeButton()->isEnabled()) {
            QTimer::singleShot(10, closeWhenDone);
            return;
        }
        for (int row = 0; row < form->grid()->rowCount(); ++row)
            rows << form->grid()->item(row, 0)->text();
        QTest::mouseClick(form->closeButton(), Qt::LeftButton);
    };
    QTimer::singleShot(10, closeWhenDone);
    EXPECT_EQ(OfferAutomaticBackup(AutoBackupSwitch::Unasked, u"Datenübertragung"_s,
                                   u"Autosicherung vor OP-Übergabe am 08.12.2026"_s),
              AutoBackupOutcome::Stopped);
    EXPECT_EQ(rows.value(rows.size() - 1),
              u"Die Sicherungsdatei FB"_s + TodayStr() + u"v001.CCA wurde nicht geschrieben."_s);
    const QStringList errors = presenter.texts(MessagePresenter::Kind::Error);
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_EQ(errors.last(), u"Die Datensicherung „Autosicherung vor OP-Übergabe am 08.12.2026“ "
                             u"ist fehlgeschlagen.\rOhne sie wird die Arbeit nicht ausgeführt."_s);
}

TEST_F(DatsichWindowTest, EscapeClosesWithoutARun) {
    WhenModalShown([](QWidget*) {
        TF_Datsich* form = prepared();
        ASSERT_NE(form, nullptr);
        QTest::keyClick(form->commentEdit(), Qt::Key_Escape);
    });
    BackupFormularLayouts();
    EXPECT_EQ(GetBackupResult(), 1);
    EXPECT_TRUE(archivesIn(BackupDir).isEmpty());
}

// In the transport import the grid is worked with the keys as in the
// restore: Up and Down choose, Enter goes on to "&Starten".
TEST_F(DatsichWindowTest, TheImportListIsChosenWithTheKeys) {
    for (int i = 0; i < 3; ++i) {
        QFile file(QrfdDir + u"ORM%1.QFD"_s.arg(i));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Layout");
        file.close();
        window.scripts.clear();
        DataSafetyWindowsRegistry().backupDialog = [](const BackupDialogArgs& args) {
            BackupDialogArgs a = args;
            backuptest::ScriptedDialogWindow view;
            BackupDialog d(a, view);
            d.open();
            d.start();
        };
        BackupFormularLayoutsToDrive();
    }
    InstallBackupDialogWindow();
    ASSERT_EQ(archivesIn(TransportDir).size(), 3);
    presenter.answers = {false};
    QString chosen;
    WhenModalShown([&](QWidget*) {
        TF_Datsich* form = prepared();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), u"Datensicherung [importieren]");
        EXPECT_EQ(form->focusWidget(), form->grid());
        QTest::keyClick(form->grid(), Qt::Key_Down);
        QTest::keyClick(form->grid(), Qt::Key_Down);
        QTest::keyClick(form->grid(), Qt::Key_Down); // not past the last
        QTest::keyClick(form->grid(), Qt::Key_Up);
        QTest::keyClick(form->grid(), Qt::Key_X); // taken, does nothing
        EXPECT_EQ(form->grid()->currentRow(), 1);
        chosen = form->grid()->item(1, 0)->text();
        QTest::keyClick(form->grid(), Qt::Key_Return);
        EXPECT_EQ(form->focusWidget(), form->startButton());
        QTest::keyClick(form->startButton(), Qt::Key_Space);
        EXPECT_EQ(form->closeButton()->text(), u"S&chließen");
        QTest::mouseClick(form->closeButton(), Qt::LeftButton);
    });
    RestoreFormularLayoutsFromDrive();
    EXPECT_EQ(GetBackupResult(), 0);
    EXPECT_TRUE(chosen.endsWith(u"v001.CCL")) << chosen.toStdString();
}

// Yes to the backup before a transport import: once it is written, the list
// marks no row and "&Starten" waits; the archive the user then clicks is
// imported, not the backup just written.
TEST_F(DatsichWindowTest, AfterTheBackupFirstTheImportWaitsForTheArchiveChosen) {
    addCustomer(1);
    DataSafetyWindowsRegistry().backupDialog = [this](const BackupDialogArgs& args) {
        window.run(args);
    };
    startWith({true});
    BackupDatabases(TransportBackup, u"Transport"_s);
    ASSERT_EQ(GetBackupResult(), 0);
    const QString transportArchive = QFileInfo(LastArchivePath()).fileName();
    InstallBackupDialogWindow();
    addCustomer(2);
    // The backup first, with the archive database; both databases imported.
    presenter.answers = {true, true, true, true};
    bool seen = false;
    WhenModalShown([&](QWidget*) {
        TF_Datsich* form = prepared();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->commentEdit()->text(), u"Vor Datenimport");
        QTest::mouseClick(form->startButton(), Qt::LeftButton);
        ASSERT_TRUE(
            waitFor([form] { return form->windowTitle() == u"Datensicherung [importieren]"; }));
        QTableWidget* grid = form->grid();
        ASSERT_EQ(grid->rowCount(), 2);
        EXPECT_EQ(grid->currentRow(), -1);
        EXPECT_TRUE(grid->selectedItems().isEmpty());
        EXPECT_FALSE(form->startButton()->isEnabled());
        EXPECT_TRUE(form->startButton()->isVisible()) << "it is back for the restore";
        int row = -1;
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->item(r, 0)->text() == transportArchive)
                row = r;
        ASSERT_EQ(row, 1) << "the backup just written stands first";
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualItemRect(grid->item(row, 0)).center());
        ASSERT_TRUE(waitFor([form] { return form->startButton()->isEnabled(); }));
        QTest::mouseClick(form->startButton(), Qt::LeftButton);
        ASSERT_TRUE(waitFor([form] { return form->closeButton()->text() == u"S&chließen"; }));
        EXPECT_EQ(grid->item(grid->rowCount() - 1, 0)->text(),
                  u"Es wurde 1 Datei wiederhergestellt.");
        EXPECT_FALSE(form->startButton()->isVisible());
        seen = true;
        QTest::mouseClick(form->closeButton(), Qt::LeftButton);
    });
    RestoreDatabases(TransportRestore);
    EXPECT_TRUE(seen);
    EXPECT_EQ(GetBackupResult(), 0) << errors().join(u'|').toStdString();
    EXPECT_EQ(customers(), 1);
    EXPECT_EQ(archivesIn(TransportDir, u"*.CCB"_s).size(), 2);
}
