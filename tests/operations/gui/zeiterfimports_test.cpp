/*
 * Tests the imports of the time-entry window: a month file ("Zeiterf.dat"), a pattern file
 * ("Zewtag.dat") spread over a period asked in a dialog, the progress window's cancel, and the
 * Chipdrive dialog, which reads a clock directory, keeps a tariff map in "Cdtarif.txt" and imports
 * a month. ZeiterfImports adds rights, registered modules and directories of the test's own to
 * ZeiterfForm's data; ChipDrive adds a filled clock directory on top. Each test writes its input
 * files, opens the window with showForm, answers questions through presenter.answers and modal
 * dialogs through callbacks set before the click, then checks stored records, messages and files
 * on disk.
 */
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/masterrules/kostenauszeiterfass.h"
#include "core/files/filehelpers.h"
#include "core/files/programdirs.h"
#include "core/gui/modaldriver.h"
#include "core/moduleentries.h"
#include "core/rights/rights.h"
#include "masterdata/dialogs/tf_daterangedlg.h"
#include "operations/gui/importprogress.h"
#include "operations/gui/operationsmodules.h"
#include "operations/gui/tf_chipdrive.h"
#include "operations/gui/tf_zeiterf.h"
#include "operations/gui/zeiterfformfixture.h"
#include "operations/tariffmapscope.h"
#include "operations/timerecordservice.h"
#include "platform/table/table.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using Kind = MessagePresenter::Kind;

namespace {

using operationstest::kDay;

// The time-entry window of ZeiterfForm with the imports registered as the
// program registers them, and an import/export directory, a program
// directory and a clock directory of the test's own.
class ZeiterfImports : public operationstest::ZeiterfForm {
protected:
    // The base SetUp resets CurrentUser, so the grants must follow it or they would be wiped. The
    // global directories are saved before being pointed into the test's own paths so that TearDown
    // can restore them.
    void SetUp() override {
        ZeiterfForm::SetUp();
        grant(kZeiterfRight);
        grant(kChipdriveRight);
        // The base SetUp emptied the button hook registry, so only the registration made here with
        // this fixture's dispatcher stands for the test.
        RegisterOperationsModules(dispatcher);
        m_savedImEx = ImExDir;
        m_savedProgram = ProgramDir;
        // Each directory ends in "/" because file names are appended to it directly, as in ImExDir
        // + "Zeiterf.dat".
        ImExDir = path(u"Imex0001/"_s);
        ProgramDir = path(u"prog/"_s);
        clockDir = path(u"Chipdrive/"_s);
        // mkpath creates missing parents too; the Chipdrive tests need clockDir to exist before
        // any file is written into it.
        for (const QString& dir : {ImExDir, ProgramDir, clockDir})
            QDir().mkpath(dir);
    }
    // Restores the directories before the base TearDown, which destroys the form and puts back the
    // user, switch and hooks.
    void TearDown() override {
        ImExDir = m_savedImEx;
        ProgramDir = m_savedProgram;
        ZeiterfForm::TearDown();
    }
    // Creates the file's parent first, since some paths carry subdirectories of their own such as
    // "Url_krnk/" and "Export/".
    static void write(const QString& fullPath, const QStringList& lines) {
        QDir().mkpath(QFileInfo(fullPath).absolutePath());
        ASSERT_TRUE(WriteTextDataFile(fullPath, lines));
    }
    // The number of the employee the Personal table's cursor stands on, which is the employee the
    // window shows.
    int selectedEmployee() { return FieldInt(dm->TabPersonal(), u"P_Nr"_s); }

    ModuleDispatcher dispatcher;
    QString clockDir;
    // Lives as long as the fixture object, so it is built before SetUp runs and destroyed only
    // after TearDown.
    operationstest::TariffMapScope map;

private:
    // The values of ImExDir and ProgramDir before SetUp changed them.
    QString m_savedImEx, m_savedProgram;
};

// Both data lines belong to employee 8, while the window opens on employee 7; the import must
// therefore leave records the first view does not show.
TEST_F(ZeiterfImports, Import1TakesTheMonthAndTheWindowShowsItsDayAndEmployeeAgain) {
    write(ImExDir + u"Zeiterf.dat"_s,
          {u"2026/03"_s, u"12;8;10;1;2,5;31,25;Treppenhaus"_s, u"13;8;0;2;1;15;"_s});
    showForm();
    QPushButton* import = form->button(u"sbtnImport"_s);
    ASSERT_TRUE(import->isEnabled());
    // Answers No to the question whether existing records are deleted, so nothing stored before is
    // removed.
    presenter.answers = {false}; // "vorhandene Datensätze löschen?"
    import->click();
    EXPECT_EQ(presenter.texts(Kind::Question),
              QStringList{u"Möchten Sie vorhandene Datensätze löschen?\rBei Ja werden alle "
                          u"Zeitsätze aller Mitarbeiter für März 2026 gelöscht, auch die von "
                          u"Mitarbeitern, die in der Importdatei nicht vorkommen."_s});
    EXPECT_EQ(presenter.texts(Kind::Info), QStringList{u"Der Datenimport ist beendet."_s});
    // One record for each of the two data lines after the month line.
    EXPECT_EQ(records(), 2);
    // After the import the window returns to kDay and to employee 7, the first row, whose day
    // holds no imported record.
    EXPECT_EQ(form->formDate(), kDay);
    EXPECT_EQ(form->datePicker().date(), kDay);
    EXPECT_EQ(selectedEmployee(), 7);
    EXPECT_TRUE(form->records().table().isEmpty());
    // Employee 8's day shows what was imported.
    dm->TabPersonal().next();
    form->SetDayFilter(QDate(2026, 3, 12));
    EXPECT_EQ(form->records().table().recordCount(), 1);
    // 3,50 equals the fifth fields of both lines added, 2,5 + 1, though only one of them falls on
    // the filtered 12th.
    EXPECT_EQ(form->sumHoursText(9), u"3,50 Std"_s);
}

TEST_F(ZeiterfImports, Import2AsksForThePeriodAndAppliesThePattern) {
    write(ImExDir + u"Zewtag.dat"_s, {u"2;7;10;1;2;24;Dienstag"_s});
    showForm();
    bool proposed = false;
    // The date range dialog runs modally inside the click, so its handling must be registered
    // before the click; the result is kept in a flag and checked once the click returns.
    WhenModalShown([&](QWidget* modal) {
        auto* range = qobject_cast<TF_DateRangeDlg*>(modal);
        ASSERT_NE(range, nullptr);
        // The proposal is the current month, first to last day, so it is compared with today's
        // date and the test holds on any run day.
        const QDate today = QDate::currentDate();
        proposed =
            range->editVonDatum()->text() ==
                QDate(today.year(), today.month(), 1).toString(u"dd.MM.yyyy"_s) &&
            range->editBisDatum()->text() ==
                QDate(today.year(), today.month(), today.daysInMonth()).toString(u"dd.MM.yyyy"_s);
        range->editVonDatum()->setText(u"01.03.2026"_s);
        range->editBisDatum()->setText(u"31.03.2026"_s);
        range->okButton()->click();
    });
    // Answers Yes to the question the pattern import asks.
    presenter.answers = {true};
    form->button(u"SpeedButton3"_s)->click();
    EXPECT_TRUE(proposed);
    // The Tuesdays of March 2026.
    EXPECT_EQ(records(), 5);
    // kDay is one of those Tuesdays, so employee 7's day in the window shows one record.
    EXPECT_EQ(form->records().table().recordCount(), 1);
    EXPECT_EQ(form->formDate(), kDay);
}

TEST_F(ZeiterfImports, Import2EndsQuietlyWhenThePeriodIsCancelled) {
    write(ImExDir + u"Zewtag.dat"_s, {u"2;7;10;1;2;24;Dienstag"_s});
    showForm();
    WhenModalShown([](QWidget* modal) {
        auto* range = qobject_cast<TF_DateRangeDlg*>(modal);
        ASSERT_NE(range, nullptr);
        // Cancelling the period must end the import with no message box and no record.
        range->cancelButton()->click();
    });
    form->button(u"SpeedButton3"_s)->click();
    EXPECT_TRUE(presenter.boxes.isEmpty());
    EXPECT_EQ(records(), 0);
}

TEST_F(ZeiterfImports, WithoutTheCreateRightTheImportsAskNothing) {
    // Narrows the full rights granted in SetUp to the mask 0x01, under which the import asks
    // nothing and stores nothing.
    CurrentUser.rights.set(kZeiterfRight, 0x01);
    write(ImExDir + u"Zeiterf.dat"_s, {u"2026/03"_s, u"12;8;10;1;2,5;31,25;"_s});
    showForm();
    form->button(u"sbtnImport"_s)->click();
    EXPECT_TRUE(presenter.texts(Kind::Question).isEmpty());
    EXPECT_EQ(records(), 0);
}

TEST_F(ZeiterfImports, TheProgressWindowsCancelStopsTheImport) {
    // A window with no parent; its label format takes the current and the total count.
    ImportProgressWindow window(nullptr, u"Datensatz %1 von %2"_s);
    TimeImportProgress progress = window.progress();
    // start creates the progress dialog, which step then updates while it returns true.
    progress.start(10);
    ASSERT_NE(window.dialog(), nullptr);
    EXPECT_TRUE(progress.step(10));
    EXPECT_EQ(window.dialog()->labelText(), u"Datensatz 10 von 10"_s);
    // After cancel, step returns false, which is what stops an import loop; finish then removes
    // the dialog.
    window.dialog()->cancel();
    EXPECT_FALSE(progress.step(10));
    progress.finish();
    EXPECT_EQ(window.dialog(), nullptr);
}

// A clock directory with one person (clock 17 = employee 7), and the map
// kept for it.
class ChipDrive : public ZeiterfImports {
protected:
    void SetUp() override {
        ZeiterfImports::SetUp();
        // A comma-separated person line of 22 fields, of which only the third (clock number 17)
        // and the twenty-first (employee 7) matter here.
        QStringList fields(22, u"x"_s);
        fields[2] = u"17"_s;
        fields[20] = u"7"_s;
        write(clockDir + u"Personen.txt"_s, {fields.join(u',')});
        // Tariff 00 runs from 06:00 and tariff 01 from 08:00.
        write(clockDir + u"RateStd.txt"_s, {u"00;06:00 00,08:00 01"_s});
        write(clockDir + u"Ratedef.Txt"_s, {u"00 Normal"_s, u"01 Überstunden"_s});
        // In these file names the clock number is padded to four characters, and the export name
        // carries 2603 and the month.
        write(clockDir + u"Url_krnk/  17_UK.txt"_s, {u"2026;03;a,a,a"_s});
        write(clockDir + u"Export/  17_2603_Mrz.txt"_s, {u"10 07:00,a,b,c,K,(10),02:00"_s});
        // The map file holds the clock directory on its first line, then tariff, time type and
        // name; type 03 shows as index 2 of the time type box, as index = type - 1.
        write(ImExDir + u"Cdtarif.txt"_s, {clockDir, u"00,01,Normal"_s, u"01,03,Überstunden"_s});
    }
    // Runs work on the dialog once "Chipdrive" opened it.
    void withDialog(const std::function<void(TF_ChipDrive&)>& work) {
        // whenShown must report the dialog as shown, so a click that opens no dialog fails the
        // test; reject only runs when the work left the dialog open, so the click always returns.
        EXPECT_TRUE(whenShown<TF_ChipDrive>(
            [&](TF_ChipDrive& dialog) {
                work(dialog);
                if (dialog.isVisible())
                    dialog.reject();
            },
            [this] { form->button(u"sbtnChipdrive"_s)->click(); }));
    }
};

TEST_F(ChipDrive, ShowsTheMapImportsTheMonthAndTheWindowShowsItsDayAgain) {
    showForm();
    withDialog([&](TF_ChipDrive& dialog) {
        EXPECT_EQ(dialog.windowTitle(), u"Chipdrive-Anbindung"_s);
        EXPECT_EQ(dialog.importPathEdit().text(), clockDir);
        EXPECT_FALSE(dialog.invalidPathLabel().isVisible());
        EXPECT_EQ(dialog.tariffEdit(1).text(), u"Überstunden"_s);
        EXPECT_EQ(dialog.timeTypeBox(1).currentIndex(), 2);
        EXPECT_FALSE(dialog.timeTypeBox(2).isEnabled());
        EXPECT_TRUE(dialog.button(u"BitBtn2"_s)->isVisible());
        EXPECT_TRUE(dialog.button(u"BitBtn4"_s)->isVisible());
        const QDate today = QDate::currentDate();
        EXPECT_EQ(dialog.yearEdit().text(), QString::number(today.year()));
        // Back to March 2026.
        while (dialog.month().year * 12 + dialog.month().month > 2026 * 12 + 3)
            dialog.findChild<QToolButton*>(u"ToolbtnBack"_s)->click();
        while (dialog.month().year * 12 + dialog.month().month < 2026 * 12 + 3)
            dialog.findChild<QToolButton*>(u"ToolBtnForward"_s)->click();
        EXPECT_EQ(dialog.monthEdit().text(), u"März"_s);
        // The booking from 07:00 lasting 02:00 crosses the 08:00 tariff change: one hour falls in
        // tariff 00 and one in tariff 01, giving the two protocol lines below.
        dialog.button(u"BitBtn4"_s)->click();
        const QStringList protocol = dialog.protocolMemo().toPlainText().split(u'\n');
        EXPECT_EQ(protocol.first(), u"Datum       Pnr Objekt Dauer Zeitart"_s);
        EXPECT_TRUE(protocol.contains(u"10.03.2026    7     10 01:00 Normalstunden"_s));
        EXPECT_TRUE(protocol.contains(u"10.03.2026    7     10 01:00 Überstunden 50 %"_s));
        EXPECT_TRUE(dialog.button(u"BitBtn4"_s)->isEnabled());
        // Importing the month stores the two hours as two records and closes the dialog.
        dialog.button(u"BitBtn1"_s)->click();
    });
    EXPECT_EQ(records(), 2);
    EXPECT_EQ(presenter.texts(Kind::Info), QStringList{u"Der Datenimport ist beendet."_s});
    // The time grid shows the picker's day with what the clock booked.
    EXPECT_EQ(form->formDate(), kDay);
    EXPECT_EQ(form->records().table().recordCount(), 2);
}

TEST_F(ChipDrive, AChangedTypeIsSavedWithOkOnly) {
    showForm();
    withDialog([](TF_ChipDrive& dialog) {
        // Index 4 stands for type 05 by the map's index = type - 1.
        dialog.timeTypeBox(0).setCurrentIndex(4);
        EXPECT_TRUE(dialog.mapChanged());
        // Closing with this button must leave the stored map at 00,01.
        dialog.button(u"BitBtn3"_s)->click();
    });
    QFile stored(ImExDir + u"Cdtarif.txt"_s);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_TRUE(stored.readAll().contains("00,01,Normal"));
    stored.close();
    withDialog([](TF_ChipDrive& dialog) {
        EXPECT_EQ(dialog.timeTypeBox(0).currentIndex(), 0);
        dialog.timeTypeBox(0).setCurrentIndex(4);
        // Only this button writes the changed row, now 00,05.
        dialog.button(u"BitBtn1"_s)->click();
    });
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_TRUE(stored.readAll().contains("00,05,Normal"));
}

TEST_F(ChipDrive, ReadingTheClocksTariffsAgainAsksFirstAndAChosenPathIsKept) {
    showForm();
    withDialog([&](TF_ChipDrive& dialog) {
        presenter.answers = {false};
        // Reading the clock's tariffs again asks first; No keeps the mapped index 2, Yes rebuilds
        // the rows and resets it to index 0.
        dialog.button(u"BitBtn2"_s)->click();
        EXPECT_EQ(dialog.timeTypeBox(1).currentIndex(), 2);
        presenter.answers = {true};
        dialog.button(u"BitBtn2"_s)->click();
        EXPECT_EQ(dialog.timeTypeBox(1).currentIndex(), 0);
        EXPECT_EQ(presenter.texts(Kind::Question).size(), 2);

        // A directory that does not exist shows the invalid-path label; a valid one hides it
        // again.
        dialog.chooseImportPath(path(u"nirgends"_s));
        EXPECT_FALSE(dialog.invalidPathLabel().isHidden());
        dialog.chooseImportPath(clockDir);
        EXPECT_TRUE(dialog.invalidPathLabel().isHidden());
        dialog.button(u"BitBtn3"_s)->click();
    });
    // The path chosen through chooseImportPath stays in ChipDriveImportPath after the dialog
    // closes with BitBtn3.
    EXPECT_EQ(ChipDriveImportPath, clockDir);
}

TEST_F(ChipDrive, ReturnInThePathFieldTakesThePathAndKeepsTheDialogOpen) {
    QFile::remove(ImExDir + u"Cdtarif.txt"_s);
    // Clears earlier boxes so the one error counted below comes from opening the dialog.
    presenter.boxes.clear();
    showForm();
    withDialog([&](TF_ChipDrive& dialog) {
        // Without a map and a path the dialog asks for the path first.
        EXPECT_EQ(presenter.texts(Kind::Error).size(), 1);
        EXPECT_FALSE(dialog.invalidPathLabel().isHidden());
        EXPECT_NE(dialog.importPathEdit().palette().color(QPalette::Active, QPalette::Base),
                  dialog.importPathEdit().palette().color(QPalette::Disabled, QPalette::Window))
            << "the path looks changeable for who may change it";
        dialog.importPathEdit().setFocus();
        dialog.importPathEdit().setText(clockDir);
        // Return takes the typed path and reloads the rows from the clock without closing the
        // dialog.
        QTest::keyClick(&dialog.importPathEdit(), Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(dialog.invalidPathLabel().isHidden());
        EXPECT_EQ(dialog.tariffEdit(1).text(), u"Überstunden"_s);
        dialog.button(u"BitBtn3"_s)->click();
    });
    // With the path taken by Return, closing with BitBtn3 still leaves a map file behind.
    EXPECT_TRUE(QFile::exists(ImExDir + u"Cdtarif.txt"_s));
}

TEST_F(ChipDrive, TheButtonsFollowTheRights) {
    // Both rights narrowed to 0x01; the dialog then hides the buttons that read the clock.
    CurrentUser.rights.set(kChipdriveRight, 0x01);
    CurrentUser.rights.set(kZeiterfRight, 0x01);
    showForm();
    withDialog([](TF_ChipDrive& dialog) {
        EXPECT_FALSE(dialog.button(u"BitBtn2"_s)->isVisible());
        EXPECT_FALSE(dialog.button(u"BitBtn4"_s)->isVisible());
    });
}

// With "ansehen" of the clock's function the settings are shown, not
// changed: the path and the time types are read-only, the directory choice
// is hidden, and neither OK nor Abbrechen writes "Cdtarif.txt" - not even
// when there is none yet and the clock's tariffs fill the rows.
TEST_F(ChipDrive, WithoutTheEditRightTheSettingsAreShownAndNothingIsWritten) {
    CurrentUser.rights.set(kChipdriveRight, rbView);
    showForm();
    const QString mapFile = ImExDir + u"Cdtarif.txt"_s;
    // The map's bytes before the dialog opens, or an empty array when there is none, so any write
    // shows up as a difference.
    const QByteArray stored = [&] {
        QFile file(mapFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    for (const char* button : {"BitBtn1", "BitBtn3"}) {
        SCOPED_TRACE(button);
        withDialog([&](TF_ChipDrive& dialog) {
            EXPECT_TRUE(dialog.importPathEdit().isReadOnly());
            // Fields that take no input look it.
            for (QLineEdit* field : {&dialog.importPathEdit(), &dialog.tariffEdit(0)})
                EXPECT_EQ(field->palette().color(QPalette::Active, QPalette::Base),
                          field->palette().color(QPalette::Disabled, QPalette::Window));
            EXPECT_FALSE(dialog.findChild<QToolButton*>(u"DirectoryEdit1Button"_s)->isVisible());
            EXPECT_FALSE(dialog.button(u"BitBtn2"_s)->isVisible());
            EXPECT_EQ(dialog.tariffEdit(1).text(), u"Überstunden"_s);
            EXPECT_FALSE(dialog.timeTypeBox(0).isEnabled());
            EXPECT_FALSE(dialog.timeTypeBox(1).isEnabled());
            // Every attempt to change something, the box, typed text and Return, must leave
            // mapChanged false and the file unchanged.
            dialog.timeTypeBox(0).setCurrentIndex(4);
            EXPECT_FALSE(dialog.mapChanged());
            dialog.importPathEdit().setFocus();
            QTest::keyClicks(&dialog.importPathEdit(), u"x"_s);
            QTest::keyClick(&dialog.importPathEdit(), Qt::Key_Return);
            dialog.button(QString::fromLatin1(button))->click();
        });
        QFile file(mapFile);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), stored);
    }
    // Without a map the rows are filled from the clock, yet OK must still not create the file.
    QFile::remove(mapFile);
    withDialog([](TF_ChipDrive& dialog) {
        // The rows come from the clock, as they would for an editor.
        EXPECT_EQ(dialog.tariffEdit(1).text(), u"Überstunden"_s);
        dialog.button(u"BitBtn1"_s)->click();
    });
    EXPECT_FALSE(QFile::exists(mapFile));
}

// "Abbrechen" never writes: a path typed and left without Return is not
// taken, also when the click on "Abbrechen" takes the focus from the field;
// OK takes it.
TEST_F(ChipDrive, AbbrechenWritesNothingAndOkTakesATypedPath) {
    showForm();
    const QString other = path(u"Anderswo/"_s);
    QDir().mkpath(other);
    // The other directory gets a tariff file so it is a usable clock directory once taken.
    write(other + u"Ratedef.Txt"_s, {u"00 Normal"_s});
    const QString mapFile = ImExDir + u"Cdtarif.txt"_s;
    QFile file(mapFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    file.close();
    withDialog([&](TF_ChipDrive& dialog) {
        dialog.timeTypeBox(0).setCurrentIndex(4);
        dialog.importPathEdit().setFocus();
        dialog.importPathEdit().selectAll();
        QTest::keyClicks(&dialog.importPathEdit(), other);
        // A real mouse click moves the focus off the field before the button acts, the case in
        // which a typed path must still not be taken.
        QTest::mouseClick(dialog.button(u"BitBtn3"_s), Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
    });
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), stored);
    file.close();
    withDialog([&](TF_ChipDrive& dialog) {
        dialog.importPathEdit().setFocus();
        dialog.importPathEdit().selectAll();
        QTest::keyClicks(&dialog.importPathEdit(), other);
        QTest::mouseClick(dialog.button(u"BitBtn1"_s), Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
    });
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The map's first line holds the path, written with native separators; readLine returns bytes,
    // hence the Latin-1 form.
    EXPECT_TRUE(file.readLine().startsWith(QDir::toNativeSeparators(other).toLatin1()));
}

} // namespace
