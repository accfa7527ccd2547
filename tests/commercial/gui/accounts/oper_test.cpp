/*
 * Drives the window of open incoming invoices, a TF_Oposten built from OpErDeclaration over the
 * incoming-invoice table, as a user would. It covers payments recorded and deleted in the payments
 * grid, remarks typed into cells, filters, Rechnen, the supplier and total balances, the rights of
 * function 28, and the move of settled invoices to the archive. OpErForm writes three invoices and
 * two payments and then opens the window. OpErArchive also pays ER-1 in full and switches to the
 * settled filter. Errors and questions go to a recording presenter, so tests read what was said
 * and preset the answers.
 */
#include "commercial/accounts/oeraccounts.h"
#include "commercial/accounts/openitems.h"
#include "commercial/gui/accounts/tf_oper.h"
#include "commercial/gui/accounts/tf_oposten.h"
#include "commercial/gui/gridtyping.h"
#include "commercial/oerfixture.h"
#include "core/data/dbhelpers.h"
#include "core/data/worktables/reportsource.h"
#include "core/gui/modaldriver.h"
#include "core/regionalguard.h"
#include "core/rights/rights.h"
#include "datasafety/documentarchive/archiveconnection.h"
#include "datasafety/documentarchive/archivewindows.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datagridmodel.h"
#include "platform/widgets/dbnavigator.h"
#include "platform/widgets/userprompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;
using Kind = MessagePresenter::Kind;

// Invoices of supplier 20 (ER-1 over 238,00, ER-2 of May 2002, settled) and
// supplier 30 (ER-3), a payment of 100,00 on ER-3; the window on them.
class OpErForm : public oertest::OerItems {
protected:
    // Base data comes first, then the user and the presenters, then the rows. The window opens
    // only after the table, so it starts on a filled table.
    void SetUp() override {
        OerItems::SetUp();
        // A user with every right of the open incoming invoices.
        m_savedUser = CurrentUser;
        // CurrentUser is global. It is saved here and restored in TearDown, so a test that changes
        // rights does not leak into the next one.
        CurrentUser = TUserRec();
        CurrentUser.rights.set(28, rbAllRights);
        // Prompts raised by the window itself land in presenter.boxes. A question is answered with
        // whatever presenter.show returns for it.
        widgets::setErrorPresenter([this](QWidget*, const QString& m) {
            presenter.boxes.append({Kind::Error, m});
        });
        widgets::setQuestionPresenter(
            [this](QWidget*, const QString& q) { return presenter.show(Kind::Question, q, 0, 0); });
        // ER-1 is stored as due on 10.03.2025. Its creation date plus 14 net days gives the
        // 15.03.2025 that the grid is expected to show.
        addInvoice({.id = 1,
                    .nr = u"ER-1"_s,
                    .brutto = 238.0,
                    .datum = {2025, 3, 1},
                    .created = {2025, 3, 1},
                    .netDays = 14,
                    .due = {2025, 3, 10}});
        addInvoice({.id = 2,
                    .nr = u"ER-2"_s,
                    .brutto = 50.0,
                    .datum = {2002, 5, 6},
                    .paid = 50.0,
                    .settled = true});
        // ER-3 belongs to supplier 30 and keeps 19,00 open (119 − 100), which is part of every
        // total balance below.
        addInvoice({.id = 3,
                    .nr = u"ER-3"_s,
                    .brutto = 119.0,
                    .datum = {2025, 3, 5},
                    .supplier = 30,
                    .paid = 100.0});
        addPayment(1, u"ER-2"_s, 50.0, u"Bar"_s);
        addPayment(2, u"ER-3"_s, 100.0, u"Anzahlung"_s);
        dm->TabOErKopf().open();
        openForm();
    }
    void TearDown() override {
        // The window is destroyed first, while the presenters it may still call are set and its
        // table is still open.
        form.reset();
        widgets::setErrorPresenter({});
        widgets::setQuestionPresenter({});
        CurrentUser = m_savedUser;
        OerItems::TearDown();
    }
    void openForm() {
        form = std::make_unique<TF_Oposten>(OpErDeclaration(), dm->TabOErKopf());
        form->applyFilter(0);
        form->show();
        QApplication::processEvents();
    }
    void go(int id) {
        // Moves the table's cursor to the invoice and then lets the window follow the move before
        // the test acts.
        ASSERT_TRUE(dm->TabOErKopf().locate({u"R_ID"_s}, {id}));
        QApplication::processEvents();
    }
    // Focusing the payments grid first makes the navigator serve the payments, so Insert and Post
    // act on a payment. An invalid QVariant posts the amount that the insert proposed.
    void pay(const QVariant& amount) {
        form->paymentGrid().setFocus();
        QApplication::processEvents();
        form->navigator().click(widgets::DbNavigator::Insert);
        if (amount.isValid())
            form->payments().field(u"OZ_Betrag"_s).setValue(amount);
        form->navigator().click(widgets::DbNavigator::Post);
    }
    QString labelText(const char* name) { return form->label(QString::fromLatin1(name))->text(); }
    // Returns the text the cell's delegate would paint, which is what the user sees rather than
    // the stored value.
    QString cell(int row, const QString& field) {
        const widgets::DataGridModel& m = form->grid().gridModel();
        const QModelIndex at = m.index(row, m.columnOf(field));
        // The text the cell's delegate paints.
        struct Peek : QStyledItemDelegate {
            using QStyledItemDelegate::initStyleOption;
        };
        auto* delegate = qobject_cast<QStyledItemDelegate*>(form->grid().itemDelegateForIndex(at));
        if (!delegate)
            return u"<kein Delegate>"_s;
        QStyleOptionViewItem option;
        // Peek's using-declaration only makes the protected member nameable. The pointer has the
        // type of QStyledItemDelegate's own member, so it can be called on the grid's delegate,
        // which is not a Peek.
        void (QStyledItemDelegate::*init)(QStyleOptionViewItem*, const QModelIndex&) const =
            &Peek::initStyleOption;
        (delegate->*init)(&option, at);
        return option.text;
    }
    // Held for the fixture's lifetime, because the expected texts use German number and date
    // formats such as 238,00 and 15.03.2025.
    RegionalGuard german;
    std::unique_ptr<TF_Oposten> form;

private:
    TUserRec m_savedUser;
};

TEST_F(OpErForm, PaidInTwoPartsSettledAndTheSupplierOpenAmountFollows) {
    go(1);
    // 200 of 238 leaves 38 open. The second payment proposes exactly those 38 and settles ER-1, so
    // the total balance holds only ER-3's 19.
    pay(200.0);
    EXPECT_DOUBLE_EQ(stored(1, "O_OffenSumme").toDouble(), 38.0);
    EXPECT_FALSE(stored(1, "O_Erledigt").toBool());
    EXPECT_DOUBLE_EQ(supplierOpen(20), 38.0);
    pay({}); // the remainder is proposed
    EXPECT_DOUBLE_EQ(stored(1, "O_ZahlSumme").toDouble(), 238.0);
    EXPECT_TRUE(stored(1, "O_Erledigt").toBool());
    EXPECT_DOUBLE_EQ(supplierOpen(20), 0.0);
    EXPECT_EQ(labelText("lbLieferantSaldo"), OpSaldoText(0.0));
    EXPECT_EQ(labelText("lbGesamtSaldo"), OpSaldoText(-19.0));
    EXPECT_TRUE(form->settledBox().isChecked());
    // Deleting a part leaves money open: the invoice is open again.
    ASSERT_TRUE(form->payments().locate({u"OZ_Betrag"_s}, {38.0}));
    presenter.answers = {true};
    form->navigator().click(widgets::DbNavigator::Delete);
    EXPECT_DOUBLE_EQ(stored(1, "O_OffenSumme").toDouble(), 38.0);
    EXPECT_FALSE(stored(1, "O_Erledigt").toBool());
    EXPECT_FALSE(form->settledBox().isChecked());
    EXPECT_DOUBLE_EQ(supplierOpen(20), 38.0);
    EXPECT_EQ(labelText("lbLieferantSaldo"), OpSaldoText(-38.0));
    // The delete is announced by exactly one info message.
    EXPECT_EQ(presenter.texts(Kind::Info).size(), 1);
}

TEST_F(OpErForm, ARemarkTypedIntoThePaymentsGridIsStoredWithoutTouchingTheAmounts) {
    const struct {
        const char* name;
        bool close;
    } cases[] = {{"Enter", false}, {"closed after Enter", true}};
    // Each case types a different remark, so a value left by the first case cannot make the second
    // pass. The closing case resets the window, and the next pass reopens it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString remark = u"Überwiesen %1"_s.arg(c.close ? 2 : 1);
        if (!form)
            openForm();
        go(3);
        widgets::DataGrid& grid = form->paymentGrid();
        ASSERT_EQ(grid.gridModel().rowCount(), 1);
        gridtyping::TypeIntoCell(
            grid, grid.gridModel().index(0, grid.gridModel().columnOf(u"OZ_Comment"_s)), remark);
        gridtyping::PressReturn();
        if (c.close) {
            QTest::mouseClick(form->button(u"btnClose"_s), Qt::LeftButton);
            EXPECT_FALSE(form->isVisible());
            form.reset();
        } else {
            gridtyping::PressReturn();
        }
        // The payment is read back from the file rather than from the window, so only what was
        // written counts. Its amount and ER-3's open 19 must be unchanged.
        auto payment = open(u"ERZahl.db"_s);
        ASSERT_TRUE(payment->locate({u"OZ_ID"_s}, {2}));
        EXPECT_EQ(payment->field(u"OZ_Comment"_s).asString(), remark);
        EXPECT_DOUBLE_EQ(payment->field(u"OZ_Betrag"_s).asFloat(), 100.0);
        EXPECT_DOUBLE_EQ(stored(3, "O_OffenSumme").toDouble(), 19.0);
        EXPECT_TRUE(presenter.texts(Kind::Error).isEmpty());
    }
}

// A user who may look and print opens the list with no item in edit; its
// settled box, payments and delete are closed to him and the items stay.
TEST_F(OpErForm, WithoutTheRightsAnItemIsOnlyShown) {
    // The window is rebuilt so it starts under the reduced rights, which applyRights then applies
    // to its controls.
    form.reset();
    CurrentUser.rights.set(28, rbView | rbPrint);
    openForm();
    form->applyRights();
    QApplication::processEvents();
    EXPECT_FALSE(dm->TabOErKopf().isEditing());
    EXPECT_FALSE(form->settledBox().isEnabled());
    EXPECT_TRUE(form->payments().isReadOnly());
    form->grid().setFocus();
    QApplication::processEvents();
    // Old messages are cleared and a Ja is queued. An empty question list then shows that the
    // delete was refused before asking, not answered with No.
    presenter.boxes.clear();
    presenter.answers = {true};
    form->navigator().click(widgets::DbNavigator::Delete);
    EXPECT_TRUE(presenter.texts(Kind::Question).isEmpty());
    EXPECT_EQ(presenter.texts(Kind::Info),
              QStringList{u"Sie haben keine Berechtigung für diese Funktion.\rFunktion 28 "
                          u"„Offene Posten ER“, Recht „löschen“"_s});
    // All three invoices remain in the file.
    EXPECT_EQ(CountRecordsFiltered(datatest::kDb, u"OERkopf.DB"_s, u"R_ID>0"_s), 3);
    EXPECT_FALSE(dm->TabOErKopf().isEditing());
}

// Einfg and Strg+Entf in the payments of a user who may only look and
// print: each says which right is missing (a payment is recorded with
// "ändern" and deleted with "löschen"), asks nothing, and no payment comes
// or goes.
TEST_F(OpErForm, EinfgAndStrgEntfInThePaymentsNameTheMissingRight) {
    form.reset();
    CurrentUser.rights.set(28, rbView | rbPrint);
    openForm();
    form->applyRights();
    widgets::DataGrid& grid = form->paymentGrid();
    const struct {
        const char* key;
        Qt::Key code;
        Qt::KeyboardModifiers modifiers;
        const char* right;
    } keys[] = {{"Einfg", Qt::Key_Insert, Qt::NoModifier, "ändern"},
                {"Strg+Entf", Qt::Key_Delete, Qt::ControlModifier, "löschen"}};
    // ER-3 has a payment, ER-1 none.
    for (const auto& [invoice, k] : {std::pair{3, keys[0]}, std::pair{3, keys[1]},
                                     std::pair{1, keys[0]}, std::pair{1, keys[1]}}) {
        SCOPED_TRACE(std::string(k.key) + " on ER-" + std::to_string(invoice));
        // Both keys are tried on ER-3, which has a payment, and on ER-1, which has none. This
        // shows the refusal does not depend on a row to act on.
        go(invoice);
        grid.setFocus();
        QApplication::processEvents();
        presenter.boxes.clear();
        presenter.answers = {true};
        QTest::keyClick(&grid, k.code, k.modifiers);
        EXPECT_TRUE(presenter.texts(Kind::Question).isEmpty());
        EXPECT_EQ(presenter.texts(Kind::Info),
                  QStringList{u"Sie haben keine Berechtigung für diese Funktion.\rFunktion 28 "
                              u"„Offene Posten ER“, Recht „"_s +
                              QString::fromUtf8(k.right) + u"“"_s});
        EXPECT_FALSE(form->payments().isEditing());
        // The fixture's two payments remain.
        EXPECT_EQ(CountRecordsFiltered(datatest::kDb, u"ERZahl.db"_s, u"OZ_ID>0"_s), 2);
    }
}

TEST_F(OpErForm, TheGridShowsTheDueDateFromCreationAndNetDays) {
    // Sorted by number, row 0 is ER-1 and row 2 is ER-3.
    form->sortByField(u"R_Nr"_s);
    QApplication::processEvents();
    EXPECT_EQ(cell(0, u"R_FaelligDatum"_s), u"15.03.2025"_s);
    EXPECT_EQ(stored(1, "R_FaelligDatum").toDate(), QDate(2025, 3, 10)) << "stored as it was";
    EXPECT_EQ(cell(2, u"R_FaelligDatum"_s), QString()) << "no creation date, no due date";
}

TEST_F(OpErForm, FiltersCaptionsTheStatementGroupAndAuslagern) {
    // ER-2 is current, so mode 3 filters on its supplier 20 and mode 4 on its month 5/2002.
    go(2);
    const struct {
        int mode;
        QString caption;
        int rows;
        bool statement, archive;
    } cases[] = {{1, u"[Offene]"_s, 2, false, false},
                 {2, u"[Erledigte]"_s, 1, false, true},
                 {3, u"[Kunde 20]"_s, 2, true, false},
                 {4, u"[Monat 5/2002]"_s, 1, false, false},
                 {0, u"[Alle]"_s, 3, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // Each case starts again from mode 0 on ER-2, so no filter depends on the case before.
        form->applyFilter(0);
        go(2);
        form->filterList().setCurrentIndex(c.mode);
        form->applyFilter(c.mode);
        EXPECT_EQ(form->filterCaption(), c.caption);
        EXPECT_EQ(dm->TabOErKopf().recordCount(), c.rows);
        EXPECT_EQ(form->grid().gridModel().rowCount(), c.rows);
        EXPECT_EQ(form->statementGroup().isVisible(), c.statement);
        // Only the settled filter, mode 2, enables the move to the archive.
        EXPECT_EQ(form->button(u"sbtnAuslag"_s)->isEnabled(), c.archive);
    }
    // This declaration has no dunning and no search, so the window creates neither button.
    EXPECT_EQ(form->button(u"btnMahnung"_s), nullptr);
    EXPECT_EQ(form->button(u"btnSuchen"_s), nullptr);
}

TEST_F(OpErForm, RechnenRecountsTheShownInvoicesAndShowsTheBalancesOnce) {
    // This payment is written straight into the file, so ER-1's paid sum stays 0 until Rechnen
    // counts it. Then supplier 20 has 238 − 38 = 200 open, and with ER-3's 19 the total is −219.
    addPayment(3, u"ER-1"_s, 38.0, u"nachgetragen"_s);
    go(1);
    form->button(u"BitBtnRecalc"_s)->click();
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(stored(1, "O_ZahlSumme").toDouble(), 38.0);
    EXPECT_DOUBLE_EQ(supplierOpen(20), 200.0);
    EXPECT_DOUBLE_EQ(supplierOpen(30), 19.0);
    EXPECT_EQ(labelText("lbLieferantSaldo"), OpSaldoText(-200.0));
    EXPECT_EQ(labelText("lbGesamtSaldo"), OpSaldoText(-219.0));
    EXPECT_EQ(labelText("lbRecCount"), u"Datensätze:    3"_s);
}

// "Saldo Lieferant" is the balance of the supplier number the current
// invoice carries, whichever way the user gets there, also for a supplier
// whose record is gone (99: no row in Liefrnt.db any more). The total stays.
TEST_F(OpErForm, TheSupplierBalanceFollowsTheCurrentInvoiceAlsoOfADeletedSupplier) {
    form.reset();
    addSupplier(40, u"BAUER"_s);
    addInvoice({.id = 4, .nr = u"ER-4"_s, .brutto = 773.50, .supplier = 99});
    addInvoice({.id = 5, .nr = u"ER-5"_s, .brutto = 90.40, .supplier = 40});
    ASSERT_EQ(CountRecordsFiltered(datatest::kDb, u"Liefrnt.db"_s, u"K_Nr=99"_s), 0);
    openForm();
    form->sortByField(u"R_Nr"_s);
    form->grid().setFocus();
    QApplication::processEvents();
    // Only open amounts count here: ER-2 is settled and adds nothing, and ER-3 has 19 left.
    const double total = -238.0 - 19.0 - 773.50 - 90.40;
    // Rows in number order: ER-1 and ER-2 of supplier 20, ER-3 of 30, ER-4
    // of the deleted 99, ER-5 of 40.
    const double byRow[] = {-238.0, -238.0, -19.0, -773.50, -90.40};
    const auto expectRow = [&](int row) {
        SCOPED_TRACE(row);
        ASSERT_EQ(form->grid().currentIndex().row(), row);
        EXPECT_EQ(labelText("lbLieferantSaldo"), OpSaldoText(byRow[row]));
        EXPECT_EQ(labelText("lbGesamtSaldo"), OpSaldoText(total));
    };
    {
        SCOPED_TRACE("down the grid with the arrow key, and back up");
        // The cursor starts on row 0 through the grid itself, so the arrow keys move from a known
        // row.
        form->grid().setCurrentIndex(form->grid().gridModel().index(0, 0));
        QApplication::processEvents();
        expectRow(0);
        for (int row = 1; row <= 4; ++row) {
            QTest::keyClick(&form->grid(), Qt::Key_Down);
            expectRow(row);
        }
        for (const int row : {3, 2}) {
            QTest::keyClick(&form->grid(), Qt::Key_Up);
            expectRow(row);
        }
    }
    {
        SCOPED_TRACE("from the deleted supplier's invoice straight to another's and back");
        // go moves the table rather than the grid, which is the other way the current invoice can
        // change. The last pair returns to the deleted supplier's invoice after one of a supplier
        // that exists.
        for (const auto& [id, saldo] : {std::pair{5, -90.40}, std::pair{4, -773.50},
                                        std::pair{1, -238.0}, std::pair{4, -773.50}}) {
            go(id);
            EXPECT_EQ(labelText("lbLieferantSaldo"), OpSaldoText(saldo)) << "ER-" << id;
        }
    }
}

// The only invoice the filter shows is deleted: no supplier is shown any
// more, and the total counts the invoices that remain, also after "Rechnen".
TEST_F(OpErForm, TheBalancesFollowWhenTheLastShownInvoiceGoes) {
    go(3);
    // Mode 3 on ER-3 shows only supplier 30's single invoice.
    form->filterList().setCurrentIndex(3);
    form->applyFilter(3);
    ASSERT_EQ(dm->TabOErKopf().recordCount(), 1);
    EXPECT_EQ(labelText("lbLieferantSaldo"), OpSaldoText(-19.0));
    form->grid().setFocus();
    QApplication::processEvents();
    // Three Ja answers are queued for whatever the delete asks.
    presenter.answers = {true, true, true};
    form->navigator().click(widgets::DbNavigator::Delete);
    ASSERT_TRUE(dm->TabOErKopf().isEmpty());
    // The first pass checks the labels right after the delete and then clicks Rechnen. The second
    // pass checks the result of that click.
    for (const char* step : {"after the delete", "after Rechnen"}) {
        SCOPED_TRACE(step);
        EXPECT_EQ(labelText("lbLieferantSaldo"), QString());
        // Once ER-3 is gone, ER-1's 238 is all that stays open.
        EXPECT_EQ(labelText("lbGesamtSaldo"), OpSaldoText(-238.0));
        form->button(u"BitBtnRecalc"_s)->click();
        QApplication::processEvents();
    }
}

TEST_F(OpErForm, ShowOpERFormKeepsPrintSourceOneWhileOpenAndSaysWhenEmpty) {
    form.reset();
    // The table is closed so that ShowOpERForm has to open it itself.
    dm->TabOErKopf().close();
    int sourceWhileOpen = -1;
    QString caption;
    // Runs while the modal window is shown. It records the print source and caption, sets mode 2
    // so that closing must reset the filter, and closes the window.
    WhenModalOfTypeShown<TF_Oposten>([&](TF_Oposten* shown) {
        sourceWhileOpen = RgPrintSource;
        caption = shown->windowTitle();
        shown->applyFilter(2);
        shown->reject();
    });
    ShowOpERForm();
    EXPECT_EQ(sourceWhileOpen, 1);
    EXPECT_EQ(caption, u"Offene Eingangsrechnungen"_s);
    EXPECT_EQ(RgPrintSource, 0);
    EXPECT_FALSE(dm->TabOErKopf().isOpen());
    EXPECT_FALSE(dm->TabOErKopf().isFiltered()) << "closing sets mode 0";

    // With every invoice deleted, the window is expected to report this instead of opening.
    DeleteRecordsFiltered(datatest::kDb, u"OERkopf.DB"_s, u"R_ID>0"_s);
    ShowOpERForm();
    EXPECT_EQ(presenter.texts(Kind::Error).last(), u"Es sind keine offenen Rechnungen erfasst!"_s);
    EXPECT_EQ(RgPrintSource, 0);
    // The table is reopened for TearDown.
    dm->TabOErKopf().open();
}

class OpErArchive : public OpErForm {
protected:
    void SetUp() override {
        OpErForm::SetUp();
        // ER-1 paid in full is settled, so mode 2 then shows ER-1 and ER-2, the two candidates for
        // the archive.
        go(1);
        pay({});
        form->filterList().setCurrentIndex(2);
        form->applyFilter(2);
    }
    void TearDown() override {
        // The opener is a global hook, so it is cleared before the base TearDown runs.
        SetArchiveDocumentsOpener({});
        OpErForm::TearDown();
    }
    // Counts the rows whose mark field is true. A mark left behind would show a move that stopped
    // halfway.
    int marks(const QString& file, const QString& field) {
        return CountRecordsFiltered(datatest::kDb, file, field + u"=true"_s);
    }
};

TEST_F(OpErArchive, ACancelledMoveChangesNothing) {
    bool asked = false;
    // This opener only notes that it was called and moves nothing.
    SetArchiveDocumentsOpener([&](const ArchiveTables&) { asked = true; });
    form->button(u"sbtnAuslag"_s)->click();
    QApplication::processEvents();
    EXPECT_TRUE(asked);
    EXPECT_EQ(count(u"OERkopf.DB"_s), 3);
    // Three payments remain: the two from SetUp and the one that settled ER-1.
    EXPECT_EQ(count(u"ERZahl.db"_s), 3);
    EXPECT_EQ(marks(u"OERkopf.DB"_s, u"R_Selected"_s), 0);
    EXPECT_EQ(marks(u"ERZahl.db"_s, u"OZ_Selected"_s), 0);
    EXPECT_EQ(dm->TabOErKopf().recordCount(), 2);
}

TEST_F(OpErArchive, TheSettledInvoicesMoveAndTheirPaymentsGoEvenAfterAnError) {
    // The move completes before the error is thrown. The checks then show that the moved invoices
    // and their payments stay gone and that no marks are left.
    SetArchiveDocumentsOpener([](const ArchiveTables& tables) {
        ArchiveConnection connection;
        MoveSelectedDocuments(connection, tables);
        throw DbError(u"Verbindung unterbrochen"_s);
    });
    form->button(u"sbtnAuslag"_s)->click();
    QApplication::processEvents();
    EXPECT_FALSE(presenter.texts(Kind::Error).isEmpty());
    EXPECT_EQ(count(u"OERkopf.DB"_s), 1);
    EXPECT_EQ(open(u"ERkopf.DB"_s, u"AblageDB"_s)->recordCount(), 2)
        << "archived incoming invoices";
    EXPECT_EQ(count(u"ERZahl.db"_s), 1) << "only ER-3's payment stays";
    EXPECT_EQ(marks(u"ERZahl.db"_s, u"OZ_Selected"_s), 0);
    // The settled filter has nothing left to show.
    EXPECT_EQ(dm->TabOErKopf().recordCount(), 0);
}

} // namespace
