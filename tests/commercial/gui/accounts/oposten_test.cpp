/*
 * Drives the window of outgoing open items, a TF_Oposten built from OpostenDeclaration over
 * TabOposten, through what a user does. It covers recording, deleting and remarking payments,
 * settling by hand, filters, balances and search, and the payment list with saving and printing.
 * It also covers dunning letters and their levels, the rights of function 26, a reduced
 * declaration, and the move of settled items to the archive. OpostenForm writes four items and
 * three payments, replaces the letter templates with short ones and opens the window.
 * OpostenArchive additionally settles two items and shows the settled filter before each test.
 */
#include "commercial/accounts/dunning.h"
#include "commercial/accounts/oparchive.h"
#include "commercial/accounts/opdisplay.h"
#include "commercial/accounts/openitems.h"
#include "commercial/gui/accounts/tf_editmahnung.h"
#include "commercial/gui/accounts/tf_oposten.h"
#include "commercial/gui/gridtyping.h"
#include "commercial/invoicerunfixture.h"
#include "core/data/documentrules/openitemrules.h"
#include "core/data/worktables/reportsource.h"
#include "core/datagui/tf_selform.h"
#include "core/files/programdirs.h"
#include "core/gui/modaldriver.h"
#include "core/gui/rightsgate.h"
#include "core/messages/messages.h"
#include "core/regionalguard.h"
#include "core/rights/rights.h"
#include "datasafety/documentarchive/archiveconnection.h"
#include "datasafety/documentarchive/archivewindows.h"
#include "masterdata/dialogs/tf_daterange.h"
#include "masterdata/dialogs/tf_daterangedlg.h"
#include "platform/richtext/rtf.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbnavigator.h"
#include "platform/widgets/dbrichedit.h"
#include "platform/widgets/screenfit.h"
#include "platform/widgets/userprompts.h"
#include "printing/gui/captiondialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using namespace invoiceruntest;
using namespace Qt::StringLiterals;

// Shortens WhenModalOfTypeShown. The action runs on the next modal of type T, so a test can fill
// in and close a dialog that the code under test opens and waits on.
template <typename T> void whenShown(std::function<void(T*)> action) {
    WhenModalOfTypeShown<T>(std::move(action));
}

// Items of customers 100 (object 500) and 200 (object 600), payments in
// March and April 2026, the three letter templates, customer 200 blocked.
class OpostenForm : public InvoiceRun {
protected:
    void SetUp() override {
        InvoiceRun::SetUp();
        // A user with every right of the open items.
        m_savedUser = CurrentUser;
        CurrentUser = TUserRec();
        CurrentUser.rights.set(26, rbAllRights);
        // The window's own prompts go to the recording presenter as well.
        widgets::setErrorPresenter([this](QWidget*, const QString& m) {
            presenter.boxes.append({Kind::Error, m});
        });
        widgets::setQuestionPresenter(
            [this](QWidget*, const QString& q) { return presenter.show(Kind::Question, q, 0, 0); });
        m_savedWordDir = WordDir;
        // The letter templates go into the test's own directory, and the saved WordDir is restored
        // in TearDown. Each template holds only "Vorlage" and its level, so a letter shows which
        // template it came from.
        WordDir = path(u"Word/"_s);
        QDir().mkpath(WordDir);
        for (int i = 1; i <= 3; ++i)
            writeFile(WordDir + u"Mahnung%1.rtf"_s.arg(i),
                      QByteArray("{\\rtf1\\ansi Vorlage ") + QByteArray::number(i) + "}");
        // Customer 200, the owner of items 3 and 4, gets a dunning block.
        auto k = open(u"Kunden.DB"_s);
        ASSERT_TRUE(k->locate({u"K_Nr"_s}, {200}));
        k->edit();
        k->field(u"K_Mahnsperre"_s).setValue(true);
        k->post();
        // Item 2 is stored unpaid although 138 of its 238 are covered by payments. Item 4 is
        // stored open although its payment of 100 covers it. Their stored values change only when
        // recalcClicked recounts the payments.
        addItem(1, u"RE-00001"_s, 119.0, 500, 100, {2026, 3, 2});
        addItem(2, u"RE-00002"_s, 238.0, 500, 100, {2026, 3, 20});
        addItem(3, u"RE-00003"_s, 59.5, 600, 200, {2026, 4, 5});
        addItem(4, u"RE-00004"_s, 100.0, 600, 200, {2026, 4, 9});
        addPayment(1, u"RE-00002"_s, 100.0, {2026, 3, 25}, u"Teilzahlung"_s);
        addPayment(2, u"RE-00002"_s, 38.0, {2026, 4, 2}, u"Rest"_s);
        addPayment(3, u"RE-00004"_s, 100.0, {2026, 4, 20}, u"Überweisung"_s);
        refreshAll();
        dm->TabOposten().open();
        form = std::make_unique<TF_Oposten>(OpostenDeclaration(), dm->TabOposten());
        form->applyFilter(0);
        form->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        form.reset();
        // Puts the filter back to mode 0 with empty parameters before the table closes, so no test
        // sees another's filter.
        SetOpostenFilter(*dm, 0, 0, 0, 0, 0, 0, {});
        dm->TabOposten().close();
        WordDir = m_savedWordDir;
        widgets::setErrorPresenter({});
        widgets::setQuestionPresenter({});
        CurrentUser = m_savedUser;
        InvoiceRun::TearDown();
    }
    // Writes an item as fully open: nothing paid, open amount equal to gross, not settled, dunning
    // level 0. Net is gross / 1.19 and the due date is 14 days after the print date. The match
    // texts are chosen by whether the object is 500 and the customer is 100.
    void addItem(int id, const QString& nr, double brutto, int objekt, int kunde, QDate datum) {
        addRow(u"OpKopf.DB"_s, {{u"R_ID"_s, id},
                                {u"R_Nr"_s, nr},
                                {u"R_ObjektNr"_s, objekt},
                                {u"R_KundenNr"_s, kunde},
                                {u"R_OMatch"_s, objekt == 500 ? u"HAUS AM SEE"_s : u"BÜRO MITTE"_s},
                                {u"R_KMatch"_s, kunde == 100 ? u"MEIER"_s : u"SCHULZE"_s},
                                {u"R_DatumDruck"_s, datum},
                                {u"R_FaelligDatum"_s, datum.addDays(14)},
                                {u"R_Brutto"_s, brutto},
                                {u"R_Netto"_s, brutto / 1.19},
                                {u"O_ZahlSumme"_s, 0.0},
                                {u"O_OffenSumme"_s, brutto},
                                {u"O_Erledigt"_s, false},
                                {u"O_Mahnungen"_s, 0}});
    }
    void addPayment(int id, const QString& nr, double betrag, QDate datum, const QString& text) {
        addRow(u"OPZahl.db"_s, {{u"OZ_ID"_s, id},
                                {u"OZ_RgNo"_s, nr},
                                {u"OZ_Betrag"_s, betrag},
                                {u"OZ_Datum"_s, datum},
                                {u"OZ_Comment"_s, text}});
    }
    static void writeFile(const QString& name, const QByteArray& bytes) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    void go(int id) {
        ASSERT_TRUE(dm->TabOposten().locate({u"R_ID"_s}, {id}));
        QApplication::processEvents();
    }
    // Reads the field from the file, so checks see what was stored and not the window's buffer.
    QVariant item(int id, const char* field) {
        return valueOf(u"OpKopf.DB"_s, u"R_ID"_s, id, field);
    }
    // Records a payment as a user does: insert in the payments grid, amount, post.
    void pay(const QVariant& amount) {
        form->paymentGrid().setFocus();
        QApplication::processEvents();
        form->navigator().click(widgets::DbNavigator::Insert);
        // Only a valid amount overwrites the field. Otherwise the value proposed on insert is
        // posted.
        if (amount.isValid())
            form->payments().field(u"OZ_Betrag"_s).setValue(amount);
        form->navigator().click(widgets::DbNavigator::Post);
    }
    // The window opened anew for a user with these rights of function 26.
    void reopen(quint8 rights, int filter = 0) {
        // The old window is destroyed before a new one works on the same TabOposten.
        form.reset();
        CurrentUser.rights.set(26, rights);
        form = std::make_unique<TF_Oposten>(OpostenDeclaration(), dm->TabOposten());
        form->applyRights();
        form->applyFilter(filter);
        form->show();
        QApplication::processEvents();
    }
    QString labelText(const char* name) { return form->label(QString::fromLatin1(name))->text(); }
    // Matches the action text exactly, ampersands included, and gives nullptr when no action has
    // that text.
    QAction* action(QMenu& menu, const QString& text) {
        for (QAction* a : menu.actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }

    std::unique_ptr<TF_Oposten> form;
    // Held for the fixture's lifetime, because labels and amounts are compared in German formats
    // such as 119,00.
    RegionalGuard german;

private:
    QString m_savedWordDir;
    TUserRec m_savedUser;
};

// A payment deleted from a settled item (a booking error, a returned debit)
// leaves its money open: the item is open again, counts in the balances and
// the customer's open amount, and the window says so once it is done.
TEST_F(OpostenForm, APaymentSettlesTheItemAndItsDeleteOpensItAgain) {
    go(1);
    pay({}); // the whole open amount is proposed
    EXPECT_DOUBLE_EQ(item(1, "O_ZahlSumme").toDouble(), 119.0);
    EXPECT_DOUBLE_EQ(item(1, "O_OffenSumme").toDouble(), 0.0);
    EXPECT_TRUE(item(1, "O_Erledigt").toBool());
    // Item 2 is stored unpaid: its payments count once it is recalculated.
    EXPECT_DOUBLE_EQ(customer(100, "K_Rechoffen").toDouble(), 238.0);
    EXPECT_TRUE(form->settledBox().isChecked());
    presenter.answers = {true};
    // The delete takes the queued Ja. Item 1's 119 then count again, and customer 100 owes 238 +
    // 119 = 357.
    form->navigator().click(widgets::DbNavigator::Delete);
    EXPECT_DOUBLE_EQ(item(1, "O_OffenSumme").toDouble(), 119.0);
    EXPECT_FALSE(item(1, "O_Erledigt").toBool()) << "open again";
    EXPECT_DOUBLE_EQ(customer(100, "K_Rechoffen").toDouble(), 238.0 + 119.0);
    EXPECT_FALSE(form->settledBox().isChecked());
    EXPECT_EQ(labelText("lbKundeSaldo"), OpSaldoText(-238.0 - 119.0));
    const QStringList infos = presenter.texts(Kind::Info);
    ASSERT_EQ(infos.size(), 1);
    EXPECT_TRUE(infos.first().startsWith(
        u"Die Zahlung wurde gelöscht. Damit sind von der Rechnung RE-00001 wieder 119,00"_s))
        << infos.first().toStdString();

    const struct {
        const char* name;
        double paid;
        double open;
    } cases[] = {{"half a cent rounds up", 118.995, 0.0}, {"overpaid", 120.0, -1.0}};
    // Each case deletes item 1's payments and pays anew. 118.995 leaves half a cent, which rounds
    // to an open 0,00 and settles the item. 120 overpays and leaves −1,00 open on a settled item.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteRecordsFiltered(datatest::kDb, u"OPZahl.db"_s, u"OZ_RgNo='RE-00001'"_s);
        form->payments().refresh();
        pay(c.paid);
        EXPECT_DOUBLE_EQ(item(1, "O_OffenSumme").toDouble(), c.open);
        EXPECT_TRUE(item(1, "O_Erledigt").toBool());
    }
    // Column 9 of row 0, which is item 1, shows the overpaid open amount as −1,00.
    EXPECT_TRUE(form->grid()
                    .gridModel()
                    .data(form->grid().gridModel().index(0, 9))
                    .toString()
                    .startsWith(u"-1,00"_s));
}

TEST_F(OpostenForm, ARecalculationThatFailsLeavesThePaymentUnstoredAndNamesTheError) {
    go(1);
    {
        // Another workstation holds the customers: the open amount cannot be written.
        LockedElsewhere customers(u"Kunden.DB"_s);
        // The lock makes the recalculation after the post fail, and the payment must then not be
        // stored at all.
        pay(50.0);
    }
    EXPECT_FALSE(presenter.texts(Kind::Error).isEmpty());
    EXPECT_EQ(CountRecordsFiltered(datatest::kDb, u"OPZahl.db"_s, u"OZ_RgNo='RE-00001'"_s), 0);
    EXPECT_DOUBLE_EQ(item(1, "O_ZahlSumme").toDouble(), 0.0);
}

TEST_F(OpostenForm, BalancesRecordPositionAndTheStatementGroupPerFilter) {
    go(2);
    form->recalcClicked();
    // After recalculation item 2 has 238 − 138 = 100 open, so object 500 owes 119 + 100. The total
    // adds item 3's 59.5, while item 4 is fully paid and adds nothing.
    EXPECT_EQ(labelText("lbObjektSaldo"), OpSaldoText(-119.0 - 100.0));
    EXPECT_EQ(labelText("lbGesamtSaldo"), OpSaldoText(-119.0 - 100.0 - 59.5));
    EXPECT_EQ(labelText("lbRecCount"), u"Datensätze:    4"_s);
    EXPECT_EQ(labelText("lbRecNo"), u"Satznummer:    2"_s);
    EXPECT_TRUE(form->statementGroup().isHidden());
    const struct {
        int mode;
        QString caption;
        int rows;
        bool statement;
    } cases[] = {{1, u"[Offene]"_s, 3, false},       {2, u"[Erledigte]"_s, 1, false},
                 {3, u"[Objekt 500]"_s, 2, true},    {4, u"[Kunde 100]"_s, 2, true},
                 {5, u"[Monat 3/2026]"_s, 2, false}, {0, u"[Alle]"_s, 4, false}};
    // Each case starts from mode 0 on item 1, so the object and customer filters use 500 and 100
    // and the month filter uses 3/2026. After the recalculation above, mode 2 finds item 4. The
    // statement group appears only for the object and customer filters.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        form->applyFilter(0);
        go(1);
        form->filterList().setCurrentIndex(c.mode);
        form->applyFilter(c.mode);
        EXPECT_EQ(form->filterCaption(), c.caption);
        EXPECT_EQ(dm->TabOposten().recordCount(), c.rows);
        EXPECT_EQ(form->statementGroup().isVisible(), c.statement);
    }
}

// A filter that shows no item shows no item's balances; the total still
// counts every item.
TEST_F(OpostenForm, WithoutAnItemShownOnlyTheTotalIsShown) {
    form->applyFilter(0);
    const QString total = labelText("lbGesamtSaldo");
    ASSERT_FALSE(total.trimmed().isEmpty());
    form->applyFilter(2); // no item is settled
    ASSERT_TRUE(dm->TabOposten().isEmpty());
    EXPECT_EQ(labelText("lbObjektSaldo"), QString());
    EXPECT_EQ(labelText("lbKundeSaldo"), QString());
    // The total equals the one of mode 0, because it counts every item and not just the ones
    // shown.
    EXPECT_EQ(labelText("lbGesamtSaldo"), total);
    form->applyFilter(0);
    EXPECT_FALSE(labelText("lbObjektSaldo").trimmed().isEmpty()) << "shown again with an item";
}

TEST_F(OpostenForm, SearchIsOfferedOnlyWhileSortedByObjectOrCustomerNumber) {
    EXPECT_FALSE(form->button(u"btnSuchen"_s)->isEnabled());
    // Sorting by column 5 is one of the sorts the search button's check accepts. recalcClicked
    // runs before the button's state is checked.
    form->sortByColumn(5);
    QApplication::processEvents();
    form->recalcClicked();
    ASSERT_TRUE(form->button(u"btnSuchen"_s)->isEnabled());
    QString title;
    // The dialog's title names the field searched. The typed "schul" appears upper-cased in the
    // caption and matches customer 200's two items.
    whenShown<TCaptionDialog>([&](TCaptionDialog* d) {
        title = d->windowTitle();
        d->EditCaption()->setText(u"schul"_s);
        d->accept();
    });
    form->button(u"btnSuchen"_s)->click();
    EXPECT_EQ(title, u"Suchen nach Kundenname"_s);
    EXPECT_EQ(form->filterCaption(), u"[Suche: SCHUL]"_s);
    EXPECT_EQ(dm->TabOposten().recordCount(), 2);
    // After sorting by another column, the window no longer sorts by column 3 or 5.
    form->sortByColumn(1);
    EXPECT_FALSE(form->sortColumn() == 3 || form->sortColumn() == 5);
}

TEST_F(OpostenForm, TheNavigatorServesTheFocusedGridAndInsertsOnlyPayments) {
    form->grid().setFocus();
    QApplication::processEvents();
    // Focus decides which table the navigator serves. On the items grid it serves TabOposten with
    // Insert hidden, because items are not inserted here.
    EXPECT_EQ(&form->navigator().dataSource().table(), &dm->TabOposten());
    EXPECT_TRUE(form->navigator().button(widgets::DbNavigator::Insert)->isHidden());
    QPushButton* post = form->button(u"btnPost"_s);
    // The layout is activated before each measurement, so the positions compared are the laid-out
    // ones.
    form->layout()->activate();
    const QPoint place = post->mapTo(form.get(), QPoint(0, 0));
    form->paymentGrid().setFocus();
    QApplication::processEvents();
    EXPECT_EQ(&form->navigator().dataSource().table(), &form->payments());
    EXPECT_FALSE(form->navigator().button(widgets::DbNavigator::Insert)->isHidden());
    // "Übernehmen" keeps its place whichever grid the navigator serves.
    form->layout()->activate();
    EXPECT_EQ(post->mapTo(form.get(), QPoint(0, 0)), place);
    form->grid().setFocus();
    QApplication::processEvents();
    form->layout()->activate();
    EXPECT_EQ(post->mapTo(form.get(), QPoint(0, 0)), place);
}

// A waived rest: the row stays with its open amount, but the customer owes
// nothing more, as the balances and the customer's open amount show at once.
TEST_F(OpostenForm, SettlingByHandTakesTheRestOutOfTheBalancesAndTheCustomersOpenAmount) {
    go(2);
    form->recalcClicked();
    EXPECT_DOUBLE_EQ(customer(100, "K_Rechoffen").toDouble(), 119.0 + 100.0);
    EXPECT_EQ(labelText("lbKundeSaldo"), OpSaldoText(-219.0));
    form->grid().setFocus();
    QApplication::processEvents();
    // Ticking the box and clicking Übernehmen store the item as settled. Its remaining 100 stays
    // in the open amount but leaves the customer's 219, which drops to 119.
    form->settledBox().click();
    form->button(u"btnPost"_s)->click();
    EXPECT_TRUE(item(2, "O_Erledigt").toBool());
    EXPECT_DOUBLE_EQ(item(2, "O_OffenSumme").toDouble(), 100.0) << "the waiver stays visible";
    EXPECT_DOUBLE_EQ(customer(100, "K_Rechoffen").toDouble(), 119.0);
    EXPECT_EQ(labelText("lbKundeSaldo"), OpSaldoText(-119.0));
    EXPECT_EQ(labelText("lbGesamtSaldo"), OpSaldoText(-119.0 - 59.5));
}

// A part payment, then the rest waived: the box is ticked straight after the
// payment, and "Übernehmen" stores the item, not the payment worked on last.
TEST_F(OpostenForm, SettlingRightAfterAPaymentIsStoredByUebernehmen) {
    form->recalcClicked();
    go(1);
    // 50 of 119 leaves 69 open, and the item stays unsettled.
    pay(50.0);
    ASSERT_FALSE(item(1, "O_Erledigt").toBool());
    form->settledBox().setFocus();
    QApplication::processEvents();
    // Focusing the box switches the navigator back to the items, so Übernehmen posts the item and
    // not the payment just made.
    EXPECT_EQ(&form->navigator().dataSource().table(), &dm->TabOposten());
    form->settledBox().click();
    form->button(u"btnPost"_s)->click();
    EXPECT_TRUE(item(1, "O_Erledigt").toBool());
    EXPECT_DOUBLE_EQ(item(1, "O_OffenSumme").toDouble(), 69.0) << "the waiver stays visible";
    // Customer 100 now owes only item 2's 100.
    EXPECT_DOUBLE_EQ(customer(100, "K_Rechoffen").toDouble(), 100.0);
    EXPECT_EQ(labelText("lbKundeSaldo"), OpSaldoText(-100.0));
}

TEST_F(OpostenForm, DeletingAnItemRecomputesItsCustomersOpenAmount) {
    go(1);
    form->recalcClicked();
    EXPECT_DOUBLE_EQ(customer(100, "K_Rechoffen").toDouble(), 219.0);
    go(2);
    presenter.answers = {true};
    form->grid().setFocus();
    QApplication::processEvents();
    // Deleting item 2 also removes both of its payments, after which customer 100 owes only item
    // 1's 119.
    form->navigator().click(widgets::DbNavigator::Delete);
    EXPECT_FALSE(exists(u"OpKopf.DB"_s, u"R_ID"_s, 2));
    EXPECT_EQ(CountRecordsFiltered(datatest::kDb, u"OPZahl.db"_s, u"OZ_RgNo='RE-00002'"_s), 0);
    EXPECT_DOUBLE_EQ(customer(100, "K_Rechoffen").toDouble(), 119.0);
}

TEST_F(OpostenForm, ThePaymentListIsShownSavedInWindows1252AndClosed) {
    go(2);
    form->recalcClicked();
    // The date-range dialog is answered with March and April 2026, which covers all three
    // payments.
    whenShown<TF_DateRangeDlg>([](TF_DateRangeDlg* d) {
        d->editVonDatum()->setText(u"01.03.2026"_s);
        d->editBisDatum()->setText(u"30.04.2026"_s);
        d->okButton()->click();
    });
    form->listPayments();
    const QString golden =
        u"          Zahlungseingänge vom 01.03.2026 bis 30.04.2026\n"
        u"          \n"
        u"          Rechnungs-Nr   ObjNr Objektbezeichnung      Rg-Datum  Zahldatum       Brutto "
        u"       Netto      Zahlung St\n"_s;
    EXPECT_TRUE(form->paymentList().toPlainText().startsWith(golden))
        << form->paymentList().toPlainText().toStdString();
    EXPECT_TRUE(form->paymentList().toPlainText().contains(u"RE-00002"_s));
    EXPECT_TRUE(form->paymentListPanel().isVisible());
    // The panel's width must stay between 400 and 840 pixels, and no part of the window may lie
    // off-screen.
    EXPECT_LE(form->paymentListPanel().width(), 840);
    EXPECT_GE(form->paymentListPanel().width(), 400);
    QApplication::processEvents();
    EXPECT_TRUE(widgets::OffScreenParts(*form).isEmpty())
        << widgets::OffScreenParts(*form).join(u", "_s).toStdString();
    EXPECT_TRUE(form->button(u"btnListSpeichern"_s)->isEnabled());

    const QString file = path(u"liste.txt"_s);
    // The chooser checks that the window proposes TextbstDir and answers with a path in the test
    // directory. The previous chooser is restored right after the click.
    const auto previous = TF_Oposten::setFileChooser([&](QWidget*, const QString& dir) {
        EXPECT_EQ(dir, TextbstDir);
        return file;
    });
    form->button(u"btnListSpeichern"_s)->click();
    TF_Oposten::setFileChooser(previous);
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    // In Windows-1252 the umlaut is a single byte, so its two-byte UTF-8 form must not occur.
    // Lines end in CR LF.
    EXPECT_TRUE(bytes.startsWith("          Zahlungseing\xE4nge vom 01.03.2026"));
    EXPECT_TRUE(bytes.contains("30.04.2026\r\n          \r\n"));
    EXPECT_FALSE(bytes.contains("\xC3\xA4"));

    // On paper every column stands within the page, the payments' and the
    // state's last.
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty()) {
        // Without pdftotext the print check is skipped, but it fails when the CI variable is set.
        if (qEnvironmentVariableIsSet("CI"))
            FAIL() << "pdftotext is missing";
    } else {
        const QString pdf = path(u"zahlungen.pdf"_s);
        // The chooser hands the window a PDF printer, so the printed page can be read back as
        // text.
        const auto savedPrinter = TF_Oposten::setPrinterChooser([&pdf](QWidget*) {
            auto printer = std::make_unique<QPrinter>();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            return printer;
        });
        form->button(u"btnListDruck"_s)->click();
        TF_Oposten::setPrinterChooser(savedPrinter);
        QProcess p;
        // With -bbox each word comes with its box. A word whose right edge passes the page width
        // lies off the page.
        p.start(u"pdftotext"_s, {u"-bbox"_s, pdf, u"-"_s});
        ASSERT_TRUE(p.waitForFinished(30000));
        const QString page = QString::fromUtf8(p.readAllStandardOutput());
        const QRegularExpression pageWidth(uR"x(<page width="([0-9.]+)")x"_s);
        const QRegularExpression word(
            uR"x(<word xMin="[0-9.]+" yMin="[0-9.]+" xMax="([0-9.]+)"[^>]*>([^<]*)</word>)x"_s);
        const double width = pageWidth.match(page).captured(1).toDouble();
        ASSERT_GT(width, 0) << page.toStdString();
        QStringList words;
        for (auto it = word.globalMatch(page); it.hasNext();) {
            const auto m = it.next();
            words << m.captured(2);
            EXPECT_LE(m.captured(1).toDouble(), width) << m.captured(2).toStdString();
        }
        // The last two column headings and an invoice number must be among the words on the page.
        for (const QString& heading : {u"Zahlung"_s, u"St"_s, u"RE-00002"_s})
            EXPECT_TRUE(words.contains(heading)) << heading.toStdString();
    }

    form->button(u"btnListSchliessen"_s)->click();
    // Closing hides the panel and empties the list.
    EXPECT_FALSE(form->paymentListPanel().isVisible());
    EXPECT_TRUE(form->paymentList().toPlainText().isEmpty());
}

TEST_F(OpostenForm, DunningLevelsTemplatesBlockAndTheLetterFile) {
    table::Table& items = dm->TabOposten();
    // Level 0 stays 0 when lowered.
    go(1);
    presenter.answers = {true};
    // Lowering is confirmed with the queued Ja. Level 0 cannot go below 0.
    action(form->itemMenu(), u"Mahnstatus verringern"_s)->trigger();
    EXPECT_EQ(item(1, "O_Mahnungen").toInt(), 0);

    // Level 0 takes the first template and is 1 after "S&chließen"; the letter is kept.
    QString shownText;
    // The callback records the letter's text and closes with the button. That keeps the letter
    // file and raises the level.
    whenShown<TF_EditMahnung>([&](TF_EditMahnung* editor) {
        shownText = editor->letter() ? editor->letter()->toPlainText() : QString();
        editor->closeButton()->click();
    });
    presenter.answers = {true};
    form->dunningClicked();
    EXPECT_TRUE(shownText.contains(u"Vorlage 1"_s)) << shownText.toStdString();
    EXPECT_EQ(item(1, "O_Mahnungen").toInt(), 1);
    // The kept letter's file is named from the invoice number and the level.
    const QString letter1 = DunningLetterFile(u"RE-00001"_s, 1);
    ASSERT_TRUE(QFile::exists(letter1));

    // Lowering the level and dunning again reprints the letter as it was kept.
    writeFile(letter1, "{\\rtf1\\ansi Gesendet}");
    presenter.answers = {true};
    action(form->itemMenu(), u"Mahnstatus verringern"_s)->trigger();
    whenShown<TF_EditMahnung>([&](TF_EditMahnung* editor) {
        shownText = editor->letter()->toPlainText();
        editor->reject(); // the close box
    });
    presenter.answers = {true};
    form->dunningClicked();
    EXPECT_TRUE(shownText.contains(u"Gesendet"_s));
    EXPECT_EQ(item(1, "O_Mahnungen").toInt(), 0) << "the close box keeps the level";

    // Levels 3 and 4 take the third template and rise to 4 and 5.
    for (int level : {3, 4}) {
        SCOPED_TRACE(level);
        // The level is set directly in the table. From level 3 on, the third template is used.
        items.edit();
        items.field(u"O_Mahnungen"_s).setValue(level);
        items.post();
        whenShown<TF_EditMahnung>([&](TF_EditMahnung* editor) {
            shownText = editor->letter()->toPlainText();
            editor->closeButton()->click();
        });
        presenter.answers = {true};
        form->dunningClicked();
        EXPECT_TRUE(shownText.contains(u"Vorlage 3"_s));
        EXPECT_EQ(item(1, "O_Mahnungen").toInt(), level + 1);
    }

    // Customer 200 has a dunning block; customer number 0 skips the test.
    go(3);
    presenter.boxes.clear();
    // The block is reported as exactly one error, and the item's level is not checked to rise.
    form->dunningClicked();
    ASSERT_EQ(presenter.texts(Kind::Error).size(), 1);
    EXPECT_TRUE(
        presenter.texts(Kind::Error).first().startsWith(u"Für den Kunden ist eine Mahnsperre"_s));
    items.edit();
    // With customer number 0 the same item is dunned, and its level 0 rises to 1.
    items.field(u"R_KundenNr"_s).setValue(0);
    items.post();
    whenShown<TF_EditMahnung>([&](TF_EditMahnung* editor) { editor->closeButton()->click(); });
    presenter.answers = {true};
    form->dunningClicked();
    EXPECT_EQ(item(3, "O_Mahnungen").toInt(), 1);
}

TEST_F(OpostenForm, ALetterFileThatCannotBeWrittenIsNamedAndTheLevelStillRises) {
    go(1);
    // A directory in the letter file's place.
    QDir().mkpath(DunningLetterFile(u"RE-00001"_s, 1));
    whenShown<TF_EditMahnung>([&](TF_EditMahnung* editor) { editor->closeButton()->click(); });
    presenter.answers = {true};
    // The file cannot be written, yet the level rises to 1. The error names MngRE-000011.rtf,
    // which is built from invoice number RE-00001 and level 1.
    form->dunningClicked();
    EXPECT_EQ(item(1, "O_Mahnungen").toInt(), 1);
    ASSERT_FALSE(presenter.texts(Kind::Error).isEmpty());
    EXPECT_TRUE(presenter.texts(Kind::Error).last().contains(u"MngRE-000011.rtf"_s));
}

TEST_F(OpostenForm, ShowOpostenFormKeepsPrintSourceOneWhileOpenAndZeroAfterwards) {
    form.reset();
    // The table is closed so that ShowOpostenForm has to open it itself.
    dm->TabOposten().close();
    int sourceWhileOpen = -1;
    QString caption;
    whenShown<TF_Oposten>([&](TF_Oposten* shown) {
        sourceWhileOpen = RgPrintSource;
        caption = shown->windowTitle();
        shown->reject();
    });
    ShowOpostenForm();
    EXPECT_EQ(sourceWhileOpen, 1);
    EXPECT_EQ(caption, u"Offene Posten"_s);
    EXPECT_EQ(RgPrintSource, 0);
    EXPECT_FALSE(dm->TabOposten().isOpen());
    // After the window closes, the filter mode is back at 0.
    EXPECT_EQ(OpFilterParams().Mode, 0);

    // With every item deleted, the window reports this instead of opening.
    DeleteRecordsFiltered(datatest::kDb, u"OpKopf.DB"_s, u"R_ID>0"_s);
    ShowOpostenForm();
    EXPECT_EQ(presenter.texts(Kind::Error).last(), u"Es sind keine offenen Posten erfasst!"_s);
    EXPECT_EQ(RgPrintSource, 0);
    dm->TabOposten().open();
}

TEST_F(OpostenForm, TheControlsFollowTheRightsOfFunction26) {
    // reopen changes the user's rights in each case, so they are saved here and restored after the
    // loop.
    const TRightsBytes saved = CurrentUser.rights;
    struct Case {
        const char* name;
        quint8 rights;
        bool print, recalc, settledBox, paymentsWritable, archive;
    } const cases[] = {
        {"all", rbAllRights, true, true, true, true, true},
        {"view only", rbView, false, false, false, false, false},
        {"print", rbView | rbPrint, true, false, false, false, false},
        {"edit", rbView | rbEdit, false, true, true, true, false},
        {"export", rbView | rbExport, false, false, false, false, true},
        // A payment may go without the right to record one.
        {"delete", rbView | rbDelete, false, false, false, true, false},
    };
    // Each case reopens in mode 2, where the archive may be offered. Print buttons follow the
    // print right and previews are always shown. Rechnen and the settled box follow edit,
    // archiving follows export, and the payments become writable with either edit or delete.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reopen(c.rights, 2);
        for (const char* name :
             {"sbtnPrintRg", "sbtnPrint", "sbtnPrintZahlung", "sbtnPrintKtoAusz", "btnListDruck"})
            EXPECT_EQ(!form->button(QString::fromLatin1(name))->isHidden(), c.print) << name;
        for (const char* name :
             {"sbtnRgPreview", "sbtnPreview", "sbtnPreviewZahlung", "sbtnPreviewKtoAusz"})
            EXPECT_FALSE(form->button(QString::fromLatin1(name))->isHidden()) << name;
        // The payments list goes into a file only with "exportieren".
        EXPECT_EQ(!form->button(u"btnListSpeichern"_s)->isHidden(), (c.rights & rbExport) != 0);
        EXPECT_EQ(form->button(u"BitBtnRecalc"_s)->isVisible(), c.recalc);
        EXPECT_EQ(!form->payments().isReadOnly(), c.paymentsWritable);
        EXPECT_EQ(form->button(u"sbtnAuslag"_s)->isEnabled(), c.archive);
        // In mode 0 the archive button is off whatever the rights, and the items shown give the
        // settled box something to act on.
        form->applyFilter(0);
        EXPECT_FALSE(form->button(u"sbtnAuslag"_s)->isEnabled()) << "only in mode 2";
        // Over the items shown (no settled one is there to show in mode 2,
        // and an empty list has no item to tick).
        ASSERT_FALSE(form->items().isEmpty());
        EXPECT_EQ(form->settledBox().isEnabled(), c.settledBox);
        // Greyed, it says which right is missing.
        EXPECT_EQ(form->settledBox().toolTip().contains(u"Recht „ändern“"_s), !c.settledBox);
    }
    CurrentUser.rights = saved;
}

// A user who may look and print: every way to change an item or its
// dunning level is gone, and reached anyway refused before it asks or opens
// anything; the items keep their rows and levels.
TEST_F(OpostenForm, WithoutTheRightsNoItemChangesHoweverItIsReached) {
    // The rights are lowered before a new window replaces the fixture's one.
    CurrentUser.rights.set(26, rbView | rbPrint);
    form = std::make_unique<TF_Oposten>(OpostenDeclaration(), dm->TabOposten());
    form->applyRights();
    form->applyFilter(0);
    form->show();
    QApplication::processEvents();
    go(1);
    form->grid().setFocus();
    QApplication::processEvents();
    const struct {
        const char* what;
        std::function<bool()> takenAway;
        std::function<void()> reach;
        const char* right;
    } cases[] = {
        {"Mahnen", [&] { return form->button(u"btnMahnung"_s)->isHidden(); },
         [&] { form->button(u"btnMahnung"_s)->click(); }, "ändern"},
        {"Mahnstatus erhöhen",
         [&] { return !action(form->itemMenu(), u"Mahnstatus erhöhen"_s)->isEnabled(); },
         [&] {
             // The menu action is disabled, so it is reached through its RightsGate entry, which
             // calls the action anyway.
             for (const RightsGate::Entry& e : RightsGate::of(*form).entries())
                 if (e.name == u"Mahnstatus erhöhen"_s)
                     e.reach();
         },
         "ändern"},
        {"Rechnen", [&] { return form->button(u"BitBtnRecalc"_s)->isHidden(); },
         [&] { form->button(u"BitBtnRecalc"_s)->click(); }, "ändern"},
        {"navigator delete",
         [&] { return !form->navigator().button(widgets::DbNavigator::Delete)->isEnabled(); },
         [&] { form->navigator().click(widgets::DbNavigator::Delete); }, "löschen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        presenter.boxes.clear();
        // Two Ja answers are queued. An empty question list then shows that nothing was asked,
        // rather than that a No stopped it.
        presenter.answers = {true, true};
        EXPECT_TRUE(c.takenAway());
        c.reach();
        EXPECT_TRUE(presenter.texts(Kind::Question).isEmpty());
        EXPECT_EQ(presenter.texts(Kind::Info),
                  QStringList{u"Sie haben keine Berechtigung für diese Funktion.\rFunktion 26 "
                              u"„Offene Posten AR“, Recht „"_s +
                              QString::fromUtf8(c.right) + u"“"_s});
        // Item 1 keeps its row and level 0, and all four items remain.
        EXPECT_TRUE(exists(u"OpKopf.DB"_s, u"R_ID"_s, 1));
        EXPECT_EQ(item(1, "O_Mahnungen").toInt(), 0);
        EXPECT_EQ(CountRecordsFiltered(datatest::kDb, u"OpKopf.DB"_s, u"R_ID>0"_s), 4);
    }
}

// Strg+Entf on a payment needs "löschen" and says so to a user who may only
// look; the question names the payment and its invoice and says that only
// the payment goes, with "Nein" preset. "Nein" keeps it, "Ja" deletes only it.
TEST_F(OpostenForm, APaymentsDeleteNeedsTheDeleteRightAndNamesThePayment) {
    // The question names payment 1 of RE-00002 by its date and amount.
    const QString question = u"Möchten Sie die Zahlung vom 25.03.2026 über 100,00 € zur Rechnung "
                             u"RE-00002 löschen?\rGelöscht wird nur die Zahlung, die Rechnung "
                             u"bleibt."_s;
    const struct {
        const char* what;
        quint8 rights;
        QList<bool> answers;
        QStringList infos;
        QStringList questions;
        bool kept;
    } cases[] = {
        {"view only",
         rbView | rbPrint,
         {true},
         {u"Sie haben keine Berechtigung für diese Funktion.\rFunktion 26 „Offene Posten AR“, "
          u"Recht „löschen“"_s},
         {},
         true},
        {"delete, answered Nein", rbView | rbDelete, {false}, {}, {question}, true},
        {"delete, answered Ja", rbView | rbDelete, {true}, {}, {question}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reopen(c.rights);
        go(2);
        // Payment 1, the 100 of 25.03.2026, is made current before the key is pressed.
        ASSERT_TRUE(form->payments().locate({u"OZ_ID"_s}, {1}));
        form->paymentGrid().setFocus();
        QApplication::processEvents();
        presenter.boxes.clear();
        // In the view-only case the queued Ja must stay unused.
        presenter.answers = c.answers;
        QTest::keyClick(&form->paymentGrid(), Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(presenter.texts(Kind::Info), c.infos);
        EXPECT_EQ(presenter.texts(Kind::Question), c.questions);
        EXPECT_TRUE(presenter.texts(Kind::Error).isEmpty());
        EXPECT_EQ(exists(u"OPZahl.db"_s, u"OZ_ID"_s, 1), c.kept);
        EXPECT_TRUE(exists(u"OPZahl.db"_s, u"OZ_ID"_s, 2));
        EXPECT_TRUE(exists(u"OpKopf.DB"_s, u"R_ID"_s, 2));
        if (!c.kept) {
            // With payment 1 of 100 deleted, only the 38 of payment 2 remain paid.
            EXPECT_DOUBLE_EQ(item(2, "O_ZahlSumme").toDouble(), 38.0) << "the rest is paid";
        }
    }
    EXPECT_TRUE(AsksToDelete(question)) << "Nein is preset";
}

TEST_F(OpostenForm, ASecondDeclarationLeavesOutWhatItDoesNotDeclare) {
    // A window over the same tables as a counterpart would declare it: two
    // balances, statements in mode 3 only, no dunning, address, search or settling.
    OpenItemWindowDecl d = OpostenDeclaration();
    d.formClass = u"TF_Counterpart"_s;
    d.placementFile.clear();
    d.dunning = d.changeAddress = d.searchButton = d.paymentList = false;
    d.settleBefore = nullptr;
    d.archive = nullptr;
    d.statements.remove(4);
    d.saldoNames = {u"lbLieferantSaldo"_s, u"lbGesamtSaldo"_s};
    d.saldoCaptions = {u"Saldo Lieferant"_s, u"Gesamtsaldo"_s};
    d.saldoKeyFields = {u"R_KundenNr"_s};
    // The callback returns one value per label, in the order of saldoNames. The first is
    // CalcOpSalden's customer balance for object −1 and the item's R_KundenNr, and the second is
    // the total.
    d.balances = [](table::Table& item) -> QList<double> {
        const TOpSalden s = CalcOpSalden(-1, FieldInt(item, u"R_KundenNr"_s));
        return {s.Kunde, s.Gesamt};
    };
    d.defaultSortField = u"R_Nr"_s;
    int recalculated = 0;
    // The callback takes the place of the built-in recalculation, so clicking Rechnen only counts.
    d.recalc = [&](table::Table&) { ++recalculated; };
    form.reset();
    form = std::make_unique<TF_Oposten>(d, dm->TabOposten());
    form->applyFilter(0);
    form->show();
    QApplication::processEvents();
    // Controls of undeclared features are not created at all, so every lookup gives nullptr.
    for (const char* name : {"btnMahnung", "Button1", "btnSuchen", "btnErledigen", "sbtnAuslag"})
        EXPECT_EQ(form->button(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_TRUE(form->itemMenu().actions().isEmpty());
    EXPECT_TRUE(form->paymentMenu().actions().isEmpty());
    EXPECT_EQ(form->label(u"lbObjektSaldo"_s), nullptr);
    go(2);
    form->updateSaldo(true);
    // Item 2 belongs to customer 100. Without a recalculation both of its items keep their stored
    // open amounts, 119 and 238.
    EXPECT_EQ(labelText("lbLieferantSaldo"), OpSaldoText(-119.0 - 238.0));
    form->button(u"BitBtnRecalc"_s)->click();
    EXPECT_EQ(recalculated, 1);
    EXPECT_EQ(form->sortField(), u"R_Nr"_s);
    // With statement 4 removed, only mode 3 shows the statement group.
    for (int mode : {3, 4}) {
        form->applyFilter(mode);
        EXPECT_EQ(form->statementGroup().isVisible(), mode == 3) << mode;
    }
    // Ctrl+PageDown in the payments grid goes to the settled box without "Mahnen".
    form->paymentGrid().setFocus();
    QApplication::processEvents();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_PageDown, Qt::ControlModifier);
    QApplication::sendEvent(&form->paymentGrid(), &key);
    QApplication::processEvents();
    EXPECT_TRUE(form->settledBox().hasFocus());
}

// Settles items 1 (paid in full) and 4 (its stored payment), leaves 2 and 3 open.
class OpostenArchive : public OpostenForm {
protected:
    void SetUp() override {
        OpostenForm::SetUp();
        // The opener moves the marked documents straight away and keeps the ids moved for the
        // checks.
        SetArchiveDocumentsOpener([this](const ArchiveTables& tables) {
            ArchiveConnection connection;
            moved = MoveSelectedDocuments(connection, tables).movedIds;
        });
        go(1);
        pay({});
        // The recalculation settles item 4 through its stored payment of 100. With item 1 paid as
        // well, mode 2 shows these two items.
        form->recalcClicked();
        form->filterList().setCurrentIndex(2);
        form->applyFilter(2);
    }
    void TearDown() override {
        SetArchiveDocumentsOpener({});
        OpostenForm::TearDown();
    }
    int marks(const QString& file, const QString& field) {
        return CountRecordsFiltered(datatest::kDb, file, field + u"=true"_s);
    }
    QList<int> moved;
};

TEST_F(OpostenArchive, MovesTheSettledItemsWithTheirPaymentListAndLeavesTheOpenOnes) {
    ASSERT_EQ(dm->TabOposten().recordCount(), 2);
    ASSERT_TRUE(form->button(u"sbtnAuslag"_s)->isEnabled());
    QString proposed, info;
    // Records the proposed limit and the earliest date shown, then enters 31.10.2026, which lies
    // after both items.
    whenShown<TF_DateRange>([&](TF_DateRange* d) {
        proposed = d->editBisDatum()->text();
        info = d->edit1()->text();
        d->editBisDatum()->setText(u"31.10.2026"_s);
        d->okButton()->click();
    });
    form->button(u"sbtnAuslag"_s)->click();
    // The proposal is computed from today and the earliest print date of a settled item,
    // 02.03.2026 of item 1.
    EXPECT_EQ(proposed,
              ProposedArchiveLimit(QDate::currentDate(), {2026, 3, 2}).toString(u"dd.MM.yyyy"_s));
    EXPECT_EQ(info, u"02.03.2026"_s);
    EXPECT_EQ(moved, (QList<int>{1, 4}));
    for (int id : {1, 4})
        EXPECT_FALSE(exists(u"OpKopf.DB"_s, u"R_ID"_s, id)) << id;
    for (int id : {2, 3})
        EXPECT_TRUE(exists(u"OpKopf.DB"_s, u"R_ID"_s, id)) << "open items stay: " << id;
    // The archive's invoice carries the payments; the working payments are gone.
    auto archived =
        std::make_unique<table::Table>(table::aliases::database(u"AblageDB"_s), u"Rechkopf.DB"_s);
    archived->open();
    ASSERT_TRUE(archived->locate({u"R_Nr"_s}, {u"RE-00004"_s}));
    // Item 4's only payment, 100 on 20.04.2026, is written into the archived invoice's memo as one
    // line.
    EXPECT_EQ(archived->field(u"R_Memo"_s).asString(),
              OpArchiveMemoLine(QDate(2026, 4, 20), 100.0, u"Überweisung"_s));
    EXPECT_EQ(CountRecordsFiltered(datatest::kDb, u"OPZahl.db"_s, u"OZ_RgNo='RE-00004'"_s), 0);
    EXPECT_EQ(CountRecordsFiltered(datatest::kDb, u"OPZahl.db"_s, u"OZ_RgNo='RE-00002'"_s), 2);
    EXPECT_EQ(marks(u"OpKopf.DB"_s, u"R_Selected"_s), 0);
    EXPECT_EQ(marks(u"OPZahl.db"_s, u"OZ_Selected"_s), 0);
    // After the move the window is back in mode 0 and shows the two open items.
    EXPECT_EQ(form->filterMode(), 0);
    EXPECT_EQ(dm->TabOposten().recordCount(), 2);
    EXPECT_TRUE(form->cancelPanel().isHidden());
}

TEST_F(OpostenArchive, WhatTheArchiveRefusesStaysWithItsPaymentsAndWithoutMarks) {
    // The archive already holds RE-00004: only RE-00001 moves.
    auto archived =
        std::make_unique<table::Table>(table::aliases::database(u"AblageDB"_s), u"Rechkopf.DB"_s);
    archived->open();
    // An archived invoice numbered RE-00004 already exists, so the archive refuses item 4.
    archived->append();
    archived->field(u"R_ID"_s).setValue(77);
    archived->field(u"R_Nr"_s).setValue(u"RE-00004"_s);
    archived->post();
    archived.reset();
    whenShown<TF_DateRange>([&](TF_DateRange* d) {
        d->editBisDatum()->setText(u"31.10.2026"_s);
        d->okButton()->click();
    });
    form->button(u"sbtnAuslag"_s)->click();
    // Only item 1 moves and its payment goes with it. Item 4 keeps its row and its payment.
    EXPECT_EQ(moved, QList<int>{1});
    EXPECT_TRUE(exists(u"OpKopf.DB"_s, u"R_ID"_s, 4));
    EXPECT_EQ(CountRecordsFiltered(datatest::kDb, u"OPZahl.db"_s, u"OZ_RgNo='RE-00004'"_s), 1);
    EXPECT_EQ(CountRecordsFiltered(datatest::kDb, u"OPZahl.db"_s, u"OZ_RgNo='RE-00001'"_s), 0);
    EXPECT_EQ(marks(u"OpKopf.DB"_s, u"R_Selected"_s), 0);
    EXPECT_EQ(marks(u"OPZahl.db"_s, u"OZ_Selected"_s), 0);
}

TEST_F(OpostenArchive, AbbruchAndAnEmptyRangeChangeNothing) {
    // "Abbruch" while the items are marked rolls the marks back; nothing moves.
    auto* bar = form->findChild<QProgressBar*>(u"ProgressBar1"_s);
    auto* cancel = form->findChild<QPushButton*>(u"btnAbbruch"_s);
    ASSERT_TRUE(bar && cancel);
    // The first progress step clicks Abbruch, so the move is cancelled while items are marked. The
    // connection is dropped afterwards so no later step clicks again.
    QMetaObject::Connection once =
        QObject::connect(bar, &QProgressBar::valueChanged, cancel, [&] { cancel->click(); });
    whenShown<TF_DateRange>([&](TF_DateRange* d) {
        d->editBisDatum()->setText(u"31.10.2026"_s);
        d->okButton()->click();
    });
    form->button(u"sbtnAuslag"_s)->click();
    QObject::disconnect(once);
    EXPECT_TRUE(moved.isEmpty());
    EXPECT_EQ(CountRecordsFiltered(datatest::kDb, u"OpKopf.DB"_s, u"R_ID>0"_s), 4);
    // Four payments remain: three from SetUp and the one that settled item 1.
    EXPECT_EQ(CountRecordsFiltered(datatest::kDb, u"OPZahl.db"_s, u"OZ_ID>0"_s), 4);
    EXPECT_EQ(marks(u"OpKopf.DB"_s, u"R_Selected"_s), 0);
    EXPECT_EQ(marks(u"OPZahl.db"_s, u"OZ_Selected"_s), 0);
    // No memo was written into item 4.
    EXPECT_TRUE(item(4, "R_Memo").toString().isEmpty());

    // A limit before every item finds nothing to move.
    form->filterList().setCurrentIndex(2);
    form->applyFilter(2);
    whenShown<TF_DateRange>([&](TF_DateRange* d) {
        // 01.01.2026 lies before every item's date, so no item qualifies.
        d->editBisDatum()->setText(u"01.01.2026"_s);
        d->okButton()->click();
    });
    presenter.boxes.clear();
    form->button(u"sbtnAuslag"_s)->click();
    EXPECT_EQ(presenter.texts(Kind::Info), QStringList{u"Keine Einträge gefunden!"_s});
    EXPECT_TRUE(moved.isEmpty());
}

} // namespace

namespace {

TEST_F(OpostenForm, AnEmptyFilteredListStartsNoPaymentWithoutAnInvoice) {
    form->applyFilter(2); // no item is settled
    ASSERT_TRUE(dm->TabOposten().isEmpty());
    form->paymentGrid().setFocus();
    QApplication::processEvents();
    // With no item shown, Insert is disabled, and the Insert key is refused with an error.
    EXPECT_FALSE(form->navigator().button(widgets::DbNavigator::Insert)->isEnabled());
    QTest::keyClick(&form->paymentGrid(), Qt::Key_Insert);
    EXPECT_NE(form->payments().state(), table::TableState::Insert);
    EXPECT_EQ(presenter.texts(Kind::Error),
              QStringList{u"Es ist keine Rechnung ausgewählt. Eine Zahlung wird immer zu einer "
                          u"Rechnung erfasst."_s});
    // Clicking the disabled button does not start an insert either.
    form->navigator().click(widgets::DbNavigator::Insert);
    EXPECT_NE(form->payments().state(), table::TableState::Insert);
    // No payment without an invoice number was written to the file.
    EXPECT_EQ(CountRecordsFiltered(datatest::kDb, u"OPZahl.db"_s, u"OZ_RgNo=''"_s), 0);
    form->applyFilter(0);
    form->paymentGrid().setFocus();
    QApplication::processEvents();
    // With items shown again, Insert is available.
    EXPECT_TRUE(form->navigator().button(widgets::DbNavigator::Insert)->isEnabled());
}

} // namespace

namespace {

// Types into the remark cell of the first payment shown; gives its id.
int typeRemark(TF_Oposten& form, const QString& remark) {
    widgets::DataGrid& grid = form.paymentGrid();
    gridtyping::TypeIntoCell(
        grid, grid.gridModel().index(0, grid.gridModel().columnOf(u"OZ_Comment"_s)), remark);
    // After typing, the edited payment is the current record, so its id is read from the payments
    // table.
    return FieldInt(form.payments(), u"OZ_ID"_s);
}

// A remark typed into the payments grid is stored whichever way the user
// leaves the cell: Enter, another row, or closing the window.
TEST_F(OpostenForm, ARemarkTypedIntoThePaymentsGridIsStored) {
    enum class Leave { Enter, OtherRow, CloseAfterEnter, CloseWhileTyping };
    const struct {
        const char* name;
        Leave leave;
    } cases[] = {{"Enter", Leave::Enter},
                 {"another row", Leave::OtherRow},
                 {"closed after Enter", Leave::CloseAfterEnter},
                 {"closed while typing", Leave::CloseWhileTyping}};
    // n numbers the remarks, so each case writes a text that the previous one did not.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString remark = u"Bar bezahlt %1"_s.arg(++n);
        // The closing cases destroy the window, and the next case opens a new one.
        if (!form) {
            form = std::make_unique<TF_Oposten>(OpostenDeclaration(), dm->TabOposten());
            form->applyFilter(0);
            form->show();
            QApplication::processEvents();
        }
        go(2);
        widgets::DataGrid& grid = form->paymentGrid();
        ASSERT_EQ(grid.gridModel().rowCount(), 2);
        const int id = typeRemark(*form, remark);
        switch (c.leave) {
        case Leave::Enter:
            gridtyping::PressReturn(); // the text goes into the record
            gridtyping::PressReturn(); // the record is written
            break;
        case Leave::OtherRow: {
            const QModelIndex other =
                grid.gridModel().index(1, grid.gridModel().columnOf(u"OZ_Comment"_s));
            // Clicking the other row's remark cell leaves the edited row, and leaving it is what
            // writes the remark.
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(other).center());
            break;
        }
        case Leave::CloseAfterEnter:
        case Leave::CloseWhileTyping:
            // When closing while typing, Return is skipped, so the close itself must store the
            // edit.
            if (c.leave == Leave::CloseAfterEnter)
                gridtyping::PressReturn();
            QTest::mouseClick(form->button(u"btnClose"_s), Qt::LeftButton);
            EXPECT_FALSE(form->isVisible());
            form.reset();
            break;
        }
        QApplication::processEvents();
        // The remark is read back from the file by the id of the payment typed into.
        EXPECT_EQ(valueOf(u"OPZahl.db"_s, u"OZ_ID"_s, id, "OZ_Comment").toString(), remark);
        EXPECT_TRUE(presenter.texts(Kind::Error).isEmpty())
            << presenter.texts(Kind::Error).join(u'\n').toStdString();
    }
}

// The refused write drops the typed remark: with nothing left to mend the
// window closes at the first click, after the one message saying why.
TEST_F(OpostenForm, AClosedWindowWhosePaymentCannotBeWrittenSaysWhyOnceAndCloses) {
    go(2);
    const int id = typeRemark(*form, u"Scheck"_s);
    {
        // Another workstation holds the customers: the open amount cannot be written.
        LockedElsewhere customers(u"Kunden.DB"_s);
        // Storing the payment on close needs the recalculation, which the lock makes fail.
        QTest::mouseClick(form->button(u"btnClose"_s), Qt::LeftButton);
    }
    EXPECT_EQ(presenter.texts(Kind::Error).size(), 1);
    EXPECT_FALSE(form->isVisible()) << "the close was swallowed";
    // Nothing half-written: the payment keeps what it had.
    EXPECT_EQ(valueOf(u"OPZahl.db"_s, u"OZ_ID"_s, id, "OZ_Comment").toString(), u"Teilzahlung"_s);
}

} // namespace

namespace {

// While the print form is chosen (and the print runs) the letter's row is
// closed for the print's own cursor: a copy of the letter stands in its
// place, the buttons stay where they were, and the letter is back after.
TEST_F(OpostenForm, TheDunningLetterKeepsItsPlaceWhileThePrintFormIsChosen) {
    // A form definition that is not protected, which the chooser can offer for the letter.
    addRow(u"QrFrmDef.DB"_s, {{u"QF_ID"_s, 50001},
                              {u"Q_FormType"_s, 50000},
                              {u"Q_Protect"_s, false},
                              {u"Q_Comment"_s, u"Eigene Mahnung"_s}});
    go(1);
    bool chosen = false;
    QString shownWhileChoosing;
    QPoint buttonsBefore, buttonsWhileChoosing;
    QString shownAfter;
    whenShown<TF_EditMahnung>([&](TF_EditMahnung* editor) {
        // Pending layout requests are handled before measuring, so the positions compared are the
        // laid-out ones.
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        buttonsBefore = editor->printButton()->mapTo(editor, QPoint());
        // This callback runs for the chooser opened by the preview. While the chooser is open, the
        // visible text edits must show the letter's copy and the print button must stay where it
        // was.
        whenShown<TF_SelForm>([&](TF_SelForm* chooser) {
            chosen = true;
            QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            buttonsWhileChoosing = editor->printButton()->mapTo(editor, QPoint());
            for (const QTextEdit* text : editor->findChildren<QTextEdit*>())
                if (text->isVisible())
                    shownWhileChoosing += text->toPlainText();
            chooser->reject();
        });
        editor->previewButton()->click();
        QApplication::processEvents();
        // After the chooser closes, the letter itself is visible again with its text.
        shownAfter = editor->letter() && editor->letter()->isVisible()
                         ? editor->letter()->toPlainText()
                         : QString();
        editor->closeButton()->click();
    });
    presenter.answers = {true};
    form->dunningClicked();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(shownWhileChoosing, u"Vorlage 1"_s);
    EXPECT_EQ(buttonsWhileChoosing, buttonsBefore);
    EXPECT_EQ(shownAfter, u"Vorlage 1"_s);
}

} // namespace
