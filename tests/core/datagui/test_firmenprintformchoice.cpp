/*
 * Opens the company dialog through ShowFirmenForm with a real data module and drives it from
 * timers, because the dialog and the print-form choice it opens each run their own modal loop. The
 * outer timer inspects the default invoice form button and clicks it. The inner timer, set before
 * that click, picks form 10042 in the choice grid. The choice must appear in the form's label and
 * be in the stored record after the form is closed.
 */
#include "core/data/clientdbfixture.h"
#include "core/data/datamodule.h"
#include "core/datagui/f_firmen.h"
#include "core/datagui/tf_selform.h"
#include "core/rightsfixture.h"
#include "platform/table/table.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

namespace {

class FirmenPrintFormChoiceTest : public datatest::ClientDbFixture {
protected:
    void SetUp() override {
        ClientDbFixture::SetUp();
        dm = std::make_unique<TDataModule1>();
        // The module is set up in two steps, constructor and DataModuleCreate, and TearDown
        // destroys it before the base fixture.
        dm->DataModuleCreate();
    }
    void TearDown() override {
        dm.reset();
        ClientDbFixture::TearDown();
    }
    std::unique_ptr<TDataModule1> dm;
    // Choosing the default form changes the company record.
    const rightstest::LoggedInUser user{{34, rbAllRights}};
};

// The opened form's button runs the real choice; the chosen form is kept.
TEST_F(FirmenPrintFormChoiceTest, TheOpenedFormChoosesTheDefaultInvoiceFormInTheList) {
    addRow(QStringLiteral("QrFrmDef.DB"),
           {{QStringLiteral("QF_ID"), 10042},
            {QStringLiteral("Q_FormType"), 10000},
            {QStringLiteral("Q_Protect"), false},
            {QStringLiteral("Q_Comment"), QStringLiteral("Mit Logo")}});
    struct {
        bool buttonEnabled = false;
        bool listed = false;
        QString name;
    } seen;
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TF_Firmen*>(QApplication::activeModalWidget());
        // If no company dialog is modal, nothing is recorded and the expectations below fail.
        if (!form)
            return;
        QPushButton* button = nullptr;
        for (auto* b : form->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Standard-Rechnungs&druckformular"))
                button = b;
        // Without the button, the form is closed so ShowFirmenForm returns and the test fails on
        // its expectations.
        if (!button) {
            form->reject();
            return;
        }
        seen.buttonEnabled = button->isEnabled();
        // Scheduled before the click because the click blocks in the choice's modal loop; this
        // timer runs inside that loop.
        QTimer::singleShot(0, [&] {
            auto* choice = qobject_cast<TF_SelForm*>(QApplication::activeModalWidget());
            if (!choice)
                return;
            QTableWidget* grid = choice->grid();
            for (int r = 0; r < grid->rowCount(); ++r)
                if (grid->item(r, 0)->text() == QStringLiteral("10042")) {
                    seen.listed = true;
                    grid->selectRow(r);
                }
            choice->accept();
        });
        button->click();
        seen.name = form->printFormName()->text();
        form->reject(); // closing posts the choice
    });
    ShowFirmenForm(*dm, nullptr);
    EXPECT_TRUE(seen.buttonEnabled);
    EXPECT_TRUE(seen.listed);
    EXPECT_EQ(seen.name, QStringLiteral("Mit Logo"));
    auto firmen = open(QStringLiteral("Firmen.DB"));
    firmen->first();
    EXPECT_EQ(firmen->value(QStringLiteral("F_PrintFormNo")).toInt(), 10042);
}

} // namespace
