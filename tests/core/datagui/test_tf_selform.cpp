/*
 * Tests the print form choice. PrintFormsOfGroup picks the rows offered, the TF_SelForm dialog
 * returns the confirmed id, and ChoosePrintForm and ChoosePrintFormForField open that dialog at a
 * given place, the field variant also storing the choice. Modal dialogs are answered from a
 * zero-delay timer that finds the active modal widget. The fixture's helper writes full form rows,
 * select group and file name included, so the tests can show that the group is neither used nor
 * written.
 */
#include "core/data/clientdbfixture.h"
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/worktables/printformrows.h"
#include "core/datagui/tf_selform.h"
#include "core/files/programdirs.h"
#include "core/gui/placement.h"
#include "platform/table/database.h"
#include "platform/table/session.h"
#include "platform/table/table.h"

#include <QApplication>
#include <QTableWidget>
#include <QTimer>

namespace {

class SelFormTest : public datatest::ClientDbFixture {
protected:
    void addForm(int id, int type, const QVariant& protect, const QVariant& group) {
        addRow(QStringLiteral("QrFrmDef.DB"),
               {{QStringLiteral("QF_ID"), id},
                {QStringLiteral("Q_FormType"), type},
                {QStringLiteral("Q_Protect"), protect},
                {QStringLiteral("Q_SelectGroup"), group},
                {QStringLiteral("Q_Filename"), QStringLiteral("F%1.qrf").arg(id)},
                {QStringLiteral("Q_Comment"), QStringLiteral("Formular %1").arg(id)}});
    }
    // Ids of the rows offered for a form type, in the order the lookup returns them.
    QList<int> offered(int formType) {
        QList<int> ids;
        for (const PrintFormRow& row : PrintFormsOfGroup(formType))
            ids.append(row.id);
        return ids;
    }
};

TEST_F(SelFormTest, UserFormsOfTheWholeThousandAreOfferedByTheirTypeAndNothingIsWritten) {
    addForm(97001, 97000, false, QVariant()); // imported without a group
    addForm(97105, 97100, QVariant(), 0);     // unknown protection counts as user form
    addForm(97100, 97100, true, 0);           // system form: never offered
    addForm(97201, 97200, false, 96000);      // a wrong stored group does not matter
    addForm(96001, 96000, false, 96000);      // another thousand
    auto groups = [this] {
        QList<QVariant> stored;
        auto t = open(QStringLiteral("QrFrmDef.DB"));
        for (t->first(); !t->eof(); t->next())
            stored.append(t->value(QStringLiteral("Q_SelectGroup")));
        return stored;
    };
    const QList<QVariant> before = groups();
    // Type 97100 offers the user forms of the whole 97000 thousand, whatever group is stored:
    // 97001, 97105 and 97201; 96500 falls in the 96000 thousand.
    EXPECT_EQ(offered(97100), (QList<int>{97001, 97105, 97201}));
    EXPECT_EQ(offered(96500), QList<int>{96001});
    EXPECT_EQ(offered(95000), QList<int>());
    // The groups read before and after are equal, so the lookup wrote nothing.
    EXPECT_EQ(groups(), before);
}

// The choice only reads, so a form row locked at another workstation (or the
// whole table) stands in the way of no print.
TEST_F(SelFormTest, TheChoiceWorksWhileTheTableIsWriteLockedElsewhere) {
    addForm(97001, 97000, false, QVariant()); // made by the import: no group stored
    TDataModule1 dm;
    auto db = table::Database::open(DataDir);
    // A second database handle with its own session named andere locks the whole table, as another
    // workstation would.
    db->setSession(std::make_shared<table::Session>(NetDir, QStringLiteral("andere")));
    table::Table locked(db, QStringLiteral("QrFrmDef.DB"));
    locked.open();
    locked.lockTable();
    // The timer confirms the dialog once its modal loop runs, keeping the preselected first row.
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<TF_SelForm*>(QApplication::activeModalWidget()))
            dialog->accept();
    });
    EXPECT_EQ(ChoosePrintForm(97000, 0, 100, 100), 97001);
    locked.unlockTable();
    auto forms = open(QStringLiteral("QrFrmDef.DB"));
    // The imported row still has no group afterwards.
    ASSERT_TRUE(forms->findKey({97001}));
    EXPECT_TRUE(forms->value(QStringLiteral("Q_SelectGroup")).isNull());
}

// Three rows shared by the dialog tests, each given as id, file name and comment, with ids
// ascending.
QList<PrintFormRow> threeRows() {
    return {{97001, QStringLiteral("a.qrf"), QStringLiteral("Erste")},
            {97105, QStringLiteral("b.qrf"), QStringLiteral("Zweite")},
            {97201, QStringLiteral("c.qrf"), QStringLiteral("Dritte")}};
}

TEST(SelFormDialog, ConfirmReturnsTheSelectedRowAndCancelReturnsNothing) {
    const struct {
        QList<PrintFormRow> rows;
        int currentId;
        int selectRow; // -1: keep the preselection
        bool confirm;
        int expected;
    } cases[] = {
        {threeRows(), 97105, -1, true, 97105}, // current form preselected
        {threeRows(), 12345, -1, true, 97001}, // not offered: first row
        {threeRows(), 97105, 2, true, 97201},  // user picks another row
        {threeRows(), 97105, 2, false, 0},     // cancelled
        {{}, 0, -1, true, 0},                  // empty list: OK gives nothing
        {{}, 0, -1, false, 0},
    };
    for (const auto& c : cases) {
        // The dialog is built from rows and a current id alone, without any database.
        TF_SelForm dialog(c.rows, c.currentId);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Druckformular-Auswahl"));
        if (c.selectRow >= 0)
            dialog.grid()->selectRow(c.selectRow);
        // The answer is given directly through accept or reject, with no event loop running.
        c.confirm ? dialog.accept() : dialog.reject();
        EXPECT_EQ(dialog.chosenId(), c.expected) << c.currentId << " " << c.selectRow;
    }
}

TEST(SelFormDialog, SortingByAColumnKeepsTheChosenIdWithItsRow) {
    TF_SelForm dialog(threeRows(), 0);
    // After sorting, row 0 holds 97201, so the returned id must follow the row and not its old
    // index.
    dialog.grid()->sortByColumn(2, Qt::AscendingOrder); // Dritte, Erste, Zweite
    dialog.grid()->selectRow(0);
    dialog.accept();
    EXPECT_EQ(dialog.chosenId(), 97201);
}

} // namespace

namespace {

TEST_F(SelFormTest, ChoiceListsTheOfferedRowsAtItsPlaceAndReturnsTheConfirmedId) {
    addForm(97001, 97000, false, QVariant()); // imported without a group
    addForm(97105, 97100, false, 0);
    addForm(97100, 97100, true, 0);
    TDataModule1 dm;
    const struct {
        bool confirm;
        bool timerWork; // the data module's timer work before the choice
        int expected;
    } cases[] = {{true, true, 97105}, {false, true, 0}, {true, false, 97105}};
    for (const auto& c : cases) {
        // Timer work is switched per case, to show that it is off while the dialog is open and
        // back in its earlier state afterwards.
        c.timerWork ? dm.EnableTimerWork() : dm.DisableTimerWork();
        QStringList shown;
        QPoint at;
        bool timerWorkWhileOpen = true;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TF_SelForm*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            at = dialog->pos();
            timerWorkWhileOpen = dm.IsTimerWorkEnabled();
            // Only 97001 and 97105 are listed, because 97100 is a protected system form.
            for (int r = 0; r < dialog->grid()->rowCount(); ++r)
                shown << dialog->grid()->item(r, 0)->text();
            c.confirm ? dialog->accept() : dialog->reject();
        });
        // ChoosePrintForm places the dialog at the given point, 140, 170.
        EXPECT_EQ(ChoosePrintForm(97100, 97105, 140, 170), c.expected);
        EXPECT_EQ(shown, (QStringList{QStringLiteral("97001"), QStringLiteral("97105")}));
        EXPECT_EQ(at, QPoint(140, 170));
        EXPECT_FALSE(timerWorkWhileOpen);
        EXPECT_EQ(dm.IsTimerWorkEnabled(), c.timerWork) << "restored as it was";
    }
}

} // namespace

namespace {

// The field choice: the choice placed below a control (or in the middle of the
// main window), the field's id preselected, a different chosen id stored.
TEST_F(SelFormTest, FieldChoiceStoresADifferentIdAndReturnsTheCurrentOneOnCancel) {
    addForm(31001, 31000, false, QVariant());
    addForm(31105, 31100, false, 0);
    auto firmen = open(QStringLiteral("Firmen.DB"));
    firmen->first();
    EnsureEditOrInsert(*firmen);
    (*firmen)[QStringLiteral("F_PrintFormNo")] = 31001;
    firmen->post();
    table::Field& field = firmen->field(QStringLiteral("F_PrintFormNo"));

    QWidget window;
    // The window is placed on screen so the control's bottom-left corner maps to a known global
    // point.
    window.setGeometry(600, 300, 200, 60);
    QWidget control(&window);
    control.setGeometry(10, 10, 100, 20);
    window.show();
    // The point just below the control's bottom-left corner, where a choice opened with a control
    // is anchored.
    const QPoint below = control.mapToGlobal(QPoint(0, control.height()));

    const struct {
        bool withControl;
        bool withField;
        bool postAfter;
        int pickRow; // -1: cancel
        int expected;
        int stored;
        bool editing;
    } cases[] = {
        {true, true, true, 1, 31105, 31105, false},  // chosen, stored and posted
        {true, true, true, -1, 31105, 31105, false}, // cancelled: the current one
        {true, true, true, 1, 31105, 31105, false},  // the same again: nothing to store
        {false, true, false, 0, 31001, 31001, true}, // stored, left for the caller to post
        {false, false, true, -1, 0, 31001, true},    // without a field
        {false, false, true, 1, 31105, 31001, true},
    };
    QWidget main;
    main.setGeometry(100, 50, 800, 600);
    // Without a control the choice is placed over this main window; it is unset at the end so no
    // later test uses the destroyed widget.
    SetMainForm(&main);
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(index++);
        QPoint at;
        int preselected = 0;
        // The field's value before the call must be the preselected row.
        const int before = field.asInteger();
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TF_SelForm*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            at = dialog->pos();
            // The preselected id is read from the first column of the grid's current row.
            preselected = dialog->grid()->item(dialog->grid()->currentRow(), 0)->text().toInt();
            if (c.pickRow < 0) {
                dialog->reject();
                return;
            }
            dialog->grid()->selectRow(c.pickRow);
            dialog->accept();
        });
        EXPECT_EQ(ChoosePrintFormForField(c.withControl ? &control : nullptr,
                                          c.withField ? &field : nullptr, 31100, c.postAfter),
                  c.expected);
        // With a control, the dialog's left edge is 420 to the left of the point below the
        // control, clamped at 0; if that point were (610, 330), the dialog would open at (190,
        // 330). Without a control it opens at (290, 200): main x 100 + 400 − 210 and main y 50 +
        // 150.
        EXPECT_EQ(at, c.withControl ? QPoint(std::max(0, below.x() - 420), below.y())
                                    : QPoint(100 + 400 - 210, 50 + 150));
        if (c.withField) {
            EXPECT_EQ(preselected, before);
        }
        // Case 4 leaves its choice unposted, so the table stays in edit for the last two cases,
        // and without a field the stored 31001 is never changed.
        EXPECT_EQ(field.asInteger(), c.stored);
        EXPECT_EQ(firmen->state() != table::TableState::Browse, c.editing);
    }
    SetMainForm(nullptr);
}

} // namespace
