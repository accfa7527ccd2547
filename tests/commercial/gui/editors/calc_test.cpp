/*
 * Tests the offer calculation sheet (TF_Calc) and the offer letter editor (TF_EditAngNotes) by
 * driving their modal windows. CalcSheet builds one offer with one line whose stored unit price is
 * stale, registers three print forms and swaps in the Printers stub and a report output hook that
 * records each report instead of printing it. Each test registers its WhenModal script before the
 * call that opens the modal window, because that call only returns once the window closes. Printed
 * reports land in printed as the report class name plus " Vorschau" or " Druck", and
 * Printers::asked counts the printer dialogs.
 */
#include "commercial/documentrulesfixture.h"
#include "commercial/gui/editors/tf_calc.h"
#include "commercial/gui/editors/tf_editangnotes.h"
#include "commercial/gui/rgeditfixture.h"
#include "core/data/worktables/reportsource.h"
#include "core/datagui/tf_selform.h"
#include "masterdata/dialogs/tf_dbrtf.h"
#include "masterdata/dialogs/tf_dbselect.h"
#include "platform/report/printersystem.h"
#include "platform/report/report.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbrichedit.h"
#include "printing/forms/reportentry.h"
#include "printing/printingsetup.h"

#include <QAction>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>

using namespace Qt::StringLiterals;
using rgedittest::WhenModal;
using table::Table;

namespace {

// A printer list with one printer whose dialog answers as the test says.
class Printers : public report::PrinterSystem {
public:
    // The stub keeps a pointer rather than a copy, so a test can change the fixture's printerOk
    // after the stub is installed and the next dialog answers with the new value.
    explicit Printers(bool* accept) : m_accept(accept) {}
    QStringList printerNames() override { return {u"Laser"_s}; }
    QString currentPrinter() override { return u"Laser"_s; }
    // No QPrinter is ever opened; every print reaches the test only through the report output hook
    // set in SetUp.
    std::unique_ptr<QPrinter> openPrinter(const report::PrinterRequest&) override {
        return nullptr;
    }
    // Each printer dialog adds one to asked and answers with the current value of *m_accept. In
    // the letter test a false answer leaves nothing in printed.
    bool setupPrinter(QWidget*, report::PrintSettings&) override {
        ++asked;
        return *m_accept;
    }
    // The counter is static, so it is shared by every stub instance; SetUp sets it back to 0 for
    // each test.
    static inline int asked = 0;

private:
    bool* m_accept;
};

// Offer 1 ("AN-1" of object 500) with a weekly line at base 10 and a
// stored unit price that is out of date, the calculation sheet's hook as
// the program installs it, and every print recorded.
class CalcSheet : public doctest::DocumentRules {
protected:
    void SetUp() override {
        DocumentRules::SetUp();
        // Installs the open-state hook the way the program does; sheet() checks that it reports
        // true while the sheet is open and false after it closes.
        DocumentFormHooksRegistry().CalcFormOpen = &CalcFormOpen;
        id = newHead(head(), lines());
        head().edit();
        head().field(u"R_Nr"_s).setValue(u"AN-1"_s);
        head().field(u"R_ObjektNr"_s).setValue(500);
        head().field(u"R_OMatch"_s).setValue(u"HAUS AM SEE"_s);
        // The head is posted before any line is appended, so the line belongs to a stored offer.
        head().post();
        lines().append();
        lines().field(u"S_Menge"_s).setValue(1);
        lines().field(u"S_Intervall"_s).setValue(1);
        lines().field(u"S_BasisVkpreis"_s).setValue(10.0);
        lines().post();
        // Recalculation is suspended while the unit price is set to 1.0, so the price stays stale.
        // The first test then proves that opening the sheet reprices it.
        dm->SetRecalcSuspended(true);
        lines().edit();
        lines().field(u"S_EPreis"_s).setValue(1.0);
        lines().post();
        dm->SetRecalcSuspended(false);
        // Three unprotected print forms given as form id and type pairs. The print test picks
        // 39501 and 39001, and the letter test picks 11001.
        for (const auto& [formId, type] : {std::pair{39001, 39000}, {39501, 39500}, {11001, 11000}})
            addRow(u"QrFrmDef.DB"_s, {{u"QF_ID"_s, formId},
                                      {u"Q_FormType"_s, type},
                                      {u"Q_Protect"_s, false},
                                      {u"Q_Comment"_s, u"Eigenes Formular"_s}});
        // Printing is initialised before the stub printer system is installed.
        InitPrinting();
        Printers::asked = 0;
        report::setPrinterSystem(std::make_unique<Printers>(&printerOk));
        // The previous output is kept in m_output so that TearDown can restore it.
        m_output = SetReportOutput([this](report::Report& rep, bool preview, QWidget*) {
            printed.append(rep.def().className + (preview ? u" Vorschau"_s : u" Druck"_s));
        });
    }
    // Restores the report output and clears the printer system before the base teardown, so no
    // later test prints through this fixture's stub.
    void TearDown() override {
        SetReportOutput(m_output);
        report::setPrinterSystem(nullptr);
        DocumentRules::TearDown();
    }
    Table& head() { return dm->TabAngKopf(); }
    Table& lines() { return dm->TabAngSatz(); }

    // Opens the sheet for offer id "AN-1" and runs the script inside it. The sheet is accepted if
    // the script left it open, so ShowCalcForm returns. ran proves the modal window appeared at
    // all.
    void sheet(std::function<void(TF_Calc&)> script) {
        bool ran = false;
        WhenModal<TF_Calc>([&](TF_Calc& form) {
            ran = true;
            EXPECT_TRUE(CalcFormOpen());
            script(form);
            if (form.isVisible())
                form.accept();
        });
        ShowCalcForm(id, u"AN-1"_s);
        EXPECT_TRUE(ran);
        EXPECT_FALSE(CalcFormOpen());
    }
    // Chooses the print form id in the next choice; 0 cancels it.
    static void chooseForm(int formId) {
        // Selects every row whose first column equals formId. With 0 no row matches and the choice
        // is rejected, which the tests use as a cancelled choice.
        WhenModal<TF_SelForm>([formId](TF_SelForm& choice) {
            QTableWidget* grid = choice.grid();
            for (int row = 0; row < grid->rowCount(); ++row)
                if (grid->item(row, 0)->text().toInt() == formId)
                    grid->selectRow(row);
            if (formId == 0)
                choice.reject();
            else
                choice.accept();
        });
    }

    int id = 0;
    bool printerOk = true;
    QStringList printed;

private:
    ReportOutput m_output;
};

// Opening turns the stale 1.0 into 520 at base 10. With the base raised to 20, "Rechnen" gives
// 1040. Both results are 52 times the base.
TEST_F(CalcSheet, OpeningRepricesTheLinesAndRechnenFollowsAChangedBase) {
    sheet([&](TF_Calc& form) {
        // The head id 1 is shown padded to eight digits.
        EXPECT_EQ(form.numberField()->text(), u"00000001"_s);
        EXPECT_EQ(form.offerField()->text(), u"AN-1"_s);
        EXPECT_DOUBLE_EQ(num(lines(), "S_EPreis"), 520.0);
        EXPECT_DOUBLE_EQ(num(head(), "R_CalcBetragEinsatz"), 520.0);
        // The base is changed with recalculation off, so only the click on "Rechnen" can reprice
        // the line.
        dm->SetRecalcSuspended(true);
        lines().edit();
        lines().field(u"S_BasisVkpreis"_s).setValue(20.0);
        lines().post();
        dm->SetRecalcSuspended(false);
        form.button(u"Rechnen"_s)->click();
        EXPECT_DOUBLE_EQ(num(lines(), "S_EPreis"), 1040.0);
    });
}

// A line appended from the grid is flagged as calculated at once. Closing the sheet posts it, so
// the stored table holds the original line plus this one.
TEST_F(CalcSheet, ANewLineIsMarkedCalculatedAndPostedOnClosing) {
    sheet([&](TF_Calc& form) {
        form.grid().setFocus();
        lines().append();
        lines().field(u"S_Menge"_s).setValue(3);
        EXPECT_TRUE(lines().field(u"S_Calculated"_s).asBoolean());
    });
    EXPECT_FALSE(lines().isEditing());
    auto stored = open(u"AngSatz.DB"_s);
    EXPECT_EQ(stored->recordCount(), 2);
}

// Choosing interval 3 through Alt+W in the interval cell sets 17 uses, and the price becomes 17 ×
// base 10 = 170.
TEST_F(CalcSheet, TheIntervalDialogSetsTheUsesAndThePrice) {
    sheet([&](TF_Calc& form) {
        lines().first();
        WhenModal<TF_DbSelect>([](TF_DbSelect& d) {
            EXPECT_EQ(d.windowTitle(), u"Ausführungsintervall auswählen"_s);
            EXPECT_TRUE(d.lookupTable()->locate({u"CI_ID"_s}, {3}));
            d.btnOK()->click();
        });
        // The interval column must be current before Alt+W, because the picker that opens depends
        // on the selected field.
        form.grid().selectField(u"S_Intervall"_s);
        QTest::keyClick(&form.grid(), Qt::Key_W, Qt::AltModifier);
        EXPECT_EQ(lines().field(u"S_Intervall"_s).asInteger(), 3);
        EXPECT_DOUBLE_EQ(num(lines(), "S_Einsaetze"), 17.0);
        EXPECT_DOUBLE_EQ(num(lines(), "S_EPreis"), 170.0);
    });
}

// The dialog is opened for the sheet's group; a service-list form chosen
// there prints the service list.
TEST_F(CalcSheet, PrintsByTheGroupOfTheChosenForm) {
    // A chosen form 39501 previews TQRKalk02 and 39001 prints TQRKalk01. The cancelled third
    // choice prints nothing, so printed holds exactly two entries.
    sheet([&](TF_Calc& form) {
        chooseForm(39501);
        form.button(u"Vorschau"_s)->click();
        chooseForm(39001);
        form.button(u"Druc&ken"_s)->click();
        chooseForm(0);
        form.button(u"Vorschau"_s)->click();
    });
    EXPECT_EQ(printed, (QStringList{u"TQRKalk02 Vorschau"_s, u"TQRKalk01 Druck"_s}));
}

// A cancelled choice asks no printer dialog. A refused printer dialog is asked once but prints
// nothing. An accepted dialog prints, and the preview asks no dialog. So asked reaches 2 and
// printed gets one print and one preview.
TEST_F(CalcSheet, TheLetterPrintsAfterTheChoiceAndThePrinterDialog) {
    bool ran = false;
    WhenModal<TF_EditAngNotes>([&](TF_EditAngNotes& form) {
        ran = true;
        EXPECT_EQ(form.windowTitle(), u"Anschreiben bearbeiten"_s);
        chooseForm(0);
        form.printButton()->click();
        EXPECT_EQ(Printers::asked, 0) << "no printer dialog after a cancelled choice";
        // Takes effect at the next setupPrinter call, because the stub reads it through its
        // pointer.
        printerOk = false;
        chooseForm(11001);
        form.printButton()->click();
        EXPECT_EQ(Printers::asked, 1);
        printerOk = true;
        chooseForm(11001);
        form.printButton()->click();
        chooseForm(11001);
        form.previewButton()->click();
        EXPECT_EQ(Printers::asked, 2) << "the preview asks for no printer";
        form.closeButton()->click();
    });
    // A letter edited but not yet written prints as edited.
    head().edit();
    head().field(u"R_Anschreiben"_s).setValue(u"Sehr geehrte Damen und Herren"_s);
    ShowAngNotesForm(10, 10, 700, 500);
    auto stored = open(u"Angkopf.DB"_s);
    ASSERT_TRUE(stored->locate({u"R_ID"_s}, {id}));
    EXPECT_EQ(stored->field(u"R_Anschreiben"_s).asString(), u"Sehr geehrte Damen und Herren"_s);
    EXPECT_TRUE(ran);
    EXPECT_EQ(printed, (QStringList{u"TQRAngebot2 Druck"_s, u"TQRAngebot2 Vorschau"_s}));
}

// Clicking the letter opens the rich-text editor over the letter's place on screen. The notes
// window is hidden while the editor is open and comes back on screen once it closes.
TEST_F(CalcSheet, TheLetterEditorLiesOverTheLetterWhileItsWindowIsOutOfSight) {
    bool seen = false;
    WhenModal<TF_EditAngNotes>([&](TF_EditAngNotes& form) {
        // The letter's rectangle is taken in global coordinates before the click. It is copied
        // into the inner script, which runs after the geometry may have changed.
        const QRect letter(form.letter()->mapToGlobal(QPoint(0, 0)), form.letter()->size());
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        WhenModal<TF_DbRtf>([&, letter, screen](TF_DbRtf& editor) {
            seen = true;
            EXPECT_TRUE(editor.frameGeometry().intersects(letter))
                << "the editor lies where the letter was, not at the screen's corner";
            // Moved away, a window manager would have put it back at the
            // screen's corner: nothing of it may show.
            EXPECT_FALSE(form.isVisible()) << "the notes window is hidden";
            // Closing through the action ends the rich-text editor's modal loop, so the mouse
            // click below returns.
            editor.action(u"btnClose"_s)->trigger();
        });
        // The click opens TF_DbRtf, so the script registered above runs inside this call.
        QTest::mouseClick(form.letter()->viewport(), Qt::LeftButton);
        EXPECT_TRUE(form.isVisible()) << "the notes window is back";
        EXPECT_TRUE(form.frameGeometry().intersects(screen)) << "where it was";
        form.closeButton()->click();
    });
    ShowAngNotesForm(200, 150, 700, 500);
    EXPECT_TRUE(seen);
}

} // namespace
