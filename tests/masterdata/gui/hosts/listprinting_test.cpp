/*
 * Checks that list-form print buttons print through the shipped print forms. SetUp points the
 * program, template and report directories at the test client, installs printing and the default
 * forms, and swaps report output for a recorder that fills `printed`; TearDown puts each of these
 * back. `click` arms a zero-delay timer before pressing the button. The print-form choice opened
 * by the press then records its first row into `offered` and is confirmed or cancelled. The tests
 * cover every declared form, a form only this file declares, and a `prepare` hook that changes the
 * button's target at the click.
 */
#include "core/datagui/tf_selform.h"
#include "core/files/programdirs.h"
#include "core/rightsfixture.h"
#include "masterdata/gui/hosts/listprinting.h"
#include "masterdata/gui/hosts/tableformactions.h"
#include "masterdata/gui/hosts/tableforms.h"
#include "masterdata/gui/tableformfixture.h"
#include "platform/report/report.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "printing/forms/defaultprintforms.h"
#include "printing/forms/formtypes.h"
#include "printing/forms/reportentry.h"
#include "printing/lists/listbutton.h"
#include "printing/printingsetup.h"

#include <QApplication>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// A fresh client: its print forms are the shipped ones, written as a new
// client gets them. Prints are recorded instead of shown.
class ListPrinting : public formtest::TableFormTest {
protected:
    // Printing needs the print right of each form's function.
    const rightstest::LoggedInUser m_printer{rbAllRights};
    void SetUp() override {
        TableFormTest::SetUp();
        // Keeps the three directories the next lines overwrite, so TearDown can restore them in
        // the same order.
        m_saved = {ProgramDir, TemplateDataDir, QrfdDir};
        SetProgramDir(path(u"prog"_s));
        TemplateDataDir = DataDir; // the client is its own template here
        QrfdDir = GetMandantQrfdDir(0);
        InitPrinting();
        // A failed write of the shipped forms stops the test here, since every print below depends
        // on them.
        ASSERT_TRUE(EnsureDefaultPrintForms());
        InstallListPrinting();
        // The value returned here is held in m_output and handed back to SetReportOutput in
        // TearDown.
        m_output = SetReportOutput([this](report::Report& rep, bool preview, QWidget*) {
            // Each print adds one entry of report class, mode and the L_Titel caption, e.g.
            // "TQRTourList01 Vorschau Tourenliste".
            printed << QStringLiteral("%1 %2 %3")
                           .arg(rep.def().className, preview ? u"Vorschau"_s : u"Druck"_s,
                                rep.component(u"L_Titel"_s).caption);
        });
    }
    void TearDown() override {
        SetReportOutput(m_output);
        SetListPrinter({});
        ProgramDir = m_saved[0];
        TemplateDataDir = m_saved[1];
        QrfdDir = m_saved[2];
        TableFormTest::TearDown();
    }

    // Clicks a print button and answers the print-form choice: confirms its
    // first row (the shipped form), or cancels.
    void click(QPushButton* button, bool confirm) {
        // The timer fires only once the event loop runs, which happens inside the modal choice
        // that button->click() opens. It must therefore be queued before the click.
        QTimer::singleShot(0, [this, confirm] {
            auto* choice = qobject_cast<TF_SelForm*>(QApplication::activeModalWidget());
            // Without an active TF_SelForm nothing is recorded, so `offered` stays empty.
            if (!choice)
                return;
            offered << choice->grid()->item(0, 0)->text();
            if (confirm)
                choice->accept();
            else
                choice->reject();
        });
        button->click();
    }

    // An Own source gets a private open table that the caller owns. A shared table is opened in
    // the data module and nullptr is returned, so the caller falls back to dm->table.
    std::unique_ptr<table::Table> tableOf(const TableFormDecl& decl) {
        if (decl.source == TableSource::Own) {
            auto own =
                std::make_unique<table::Table>(table::aliases::database(u"LumoDB"_s), decl.table);
            own->open();
            return own;
        }
        table::Table& shared = dm->table(decl.table);
        if (!shared.isOpen())
            shared.open();
        return nullptr;
    }

    QStringList printed;
    QStringList offered;

private:
    std::array<QString, 3> m_saved;
    ReportOutput m_output;
};

TEST_F(ListPrinting, EveryDeclaredPrintButtonPrintsThroughItsShippedForm) {
    int buttons = 0;
    for (const TableFormDecl& decl : TableFormDecls()) {
        if (decl.prints.isEmpty())
            continue;
        SCOPED_TRACE(decl.formClass.toStdString());
        auto own = tableOf(decl);
        TF_TableForm form(decl, own ? *own : dm->table(decl.table));
        for (const PrintButtonDecl& p : decl.prints) {
            QPushButton* b = form.button(p.caption);
            ASSERT_NE(b, nullptr);
            EXPECT_TRUE(b->isEnabled());
            printed.clear();
            offered.clear();
            click(b, true);
            ASSERT_EQ(printed.size(), 1);
            // The expected report class comes from the form-type registry; tag 1 marks the preview
            // button of the pair.
            const QString cls = FindFormType(p.formType)->reportClass.toString();
            EXPECT_TRUE(
                printed.first().startsWith(cls + (p.tag == 1 ? u" Vorschau"_s : u" Druck"_s)));
            // The choice's first row is the form type plus one, e.g. 36000 gives "36001".
            EXPECT_EQ(offered, QStringList{QString::number(p.formType + 1)});
            // A cancelled choice prints nothing.
            printed.clear();
            click(b, false);
            EXPECT_TRUE(printed.isEmpty());
            ++buttons;
        }
    }
    EXPECT_GE(buttons, 14); // seven forms with their pairs today
    // No message box was shown for any print or cancel.
    EXPECT_TRUE(presenter.boxes.isEmpty());
}

// A form over the tours that only this test declares, with a print pair.
TableFormDecl testForm(int formType, const QString& entry) {
    TableFormDecl decl;
    decl.formClass = u"TF_Testliste"_s;
    decl.caption = u"Testliste"_s;
    decl.source = TableSource::Own;
    decl.table = u"Touren.DB"_s;
    decl.columns = {{u"TO_Nr"_s, u"Nr."_s, 6}, {u"TO_Beschreibung"_s, u"Tour"_s, 30}};
    decl.prints = ListPrintButtons(formType, entry);
    return decl;
}

TEST_F(ListPrinting, AFormDeclaredAnywherePrintsFromItsDeclarationAlone) {
    const TableFormDecl decl = testForm(23000, u"PrintTourList"_s);
    auto own = tableOf(decl);
    TF_TableForm form(decl, *own);
    click(form.button(u"Vorsc&hau"_s), true);
    click(form.button(u"Dr&uck"_s), true);
    // Both buttons of the pair use form type 23000, so both print TQRTourList01 and differ only in
    // mode.
    EXPECT_EQ(printed, (QStringList{u"TQRTourList01 Vorschau Tourenliste"_s,
                                    u"TQRTourList01 Druck Tourenliste"_s}));
}

TEST_F(ListPrinting, AButtonPreparesWhatItPrintsFromTheFormAtTheClick) {
    TableFormDecl decl = testForm(36000, u"PrintMieterList"_s);
    // The pair prints what the visible page shows, around a step of its own.
    bool emergencyPage = false;
    QStringList steps;
    for (PrintButtonDecl& p : decl.prints)
        p.prepare = [&](TF_TableForm& form, ListPrintButton& b) {
            EXPECT_EQ(form.objectName(), u"TF_Testliste"_s);
            if (emergencyPage) {
                b.formType = 70000;
                b.entry = u"PrintObjNotdienst"_s;
                b.args.objektNr = 7;
            }
            b.around = [&steps](ListEntryArgs&) {
                steps << u"an"_s;
                return [&steps] { steps << u"aus"_s; };
            };
        };
    auto own = tableOf(decl);
    TF_TableForm form(decl, *own);
    click(form.button(u"Vorsc&hau"_s), true);
    // From here the hook sends Druck to form type 70000 instead of 36000.
    emergencyPage = true;
    click(form.button(u"Dr&uck"_s), true);
    // Even a cancelled choice runs prepare and `around`; it only prints nothing.
    click(form.button(u"Dr&uck"_s), false);
    ASSERT_EQ(printed.size(), 2);
    EXPECT_TRUE(printed[0].startsWith(u"TQRMieterList1 Vorschau"_s));
    EXPECT_TRUE(printed[1].startsWith(u"TQRObjNotdienst1 Druck"_s));
    // Three offers: the preview at 36001, then 70001 for both the confirmed and the cancelled
    // print.
    EXPECT_EQ(offered, (QStringList{u"36001"_s, u"70001"_s, u"70001"_s}));
    // Each click runs `around` and then the function it returned, the cancelled click included.
    EXPECT_EQ(steps, (QStringList{u"an"_s, u"aus"_s, u"an"_s, u"aus"_s, u"an"_s, u"aus"_s}));
}

} // namespace
