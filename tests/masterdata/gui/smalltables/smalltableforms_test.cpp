/*
 * Tests the forms of the small settings tables and their menu entries. ownTable builds a private
 * cursor with a declaration's rules installed, the same way the form opener does. deleteError
 * turns a refused delete into its message text. SmallTableForms covers new-row defaults, view-only
 * refusals, key allocation after deletes, refused deletes of rows in use, the bank list, the
 * calendar columns, the bank lookups, focus keys and the print buttons. IntervalForm drives the
 * month and year pattern editors through scripted modal dialogs. SettingsMenu opens each entry
 * from the main window and checks where it lands.
 */
#include "core/data/dbhelpers.h"
#include "core/gui/mainform.h"
#include "core/moduleentries.h"
#include "core/rights/rights.h"
#include "core/rightsfixture.h"
#include "masterdata/gui/hosts/tableformdecl.h"
#include "masterdata/gui/masterdatamodules.h"
#include "masterdata/gui/smalltables/dvgroupsform.h"
#include "masterdata/gui/smalltables/mwstform.h"
#include "masterdata/gui/smalltables/patterngrid.h"
#include "masterdata/gui/smalltables/smalltableforms.h"
#include "masterdata/gui/smalltables/tf_defmon.h"
#include "masterdata/gui/smalltables/tf_defyear.h"
#include "masterdata/gui/smalltables/zahlintervform.h"
#include "masterdata/gui/tableformfixture.h"
#include "masterdata/reportpatterns.h"
#include "platform/errors.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dblookupcombobox.h"
#include "platform/widgets/dbnavigator.h"
#include "platform/widgets/fieldform.h"
#include "platform/widgets/userprompts.h"
#include "printing/gui/printbutton.h"

#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using Kind = MessagePresenter::Kind;

namespace {

// The exact text expected when a payment term is still used by a customer. "\r" separates its
// lines.
const QString kZahlbedInUse =
    u"Datensatz wird von der Kundendatei verwendet!\r\rSie können diesen Datensatz erst "
    u"löschen,\rnachdem Sie alle Referenzen in der Kundendatei\rgelöscht haben"_s;
// The exact text expected when an interval is still used by an object.
const QString kIntervallInUse =
    u"Datensatz wird von der Objektdatei verwendet!\r\rSie können diesen Datensatz erst "
    u"löschen,\rnachdem Sie alle Referenzen in der Objektdatei\rgelöscht haben"_s;

// A cursor of the test's own with a declaration's rules, as the opener makes it.
std::unique_ptr<table::Table> ownTable(const TableFormDecl& decl) {
    // The rules are installed before open, so appends and deletes on this cursor go through the
    // same rules as on the form's own cursor.
    auto t = std::make_unique<table::Table>(table::aliases::database(u"LumoDB"_s), decl.table);
    InstallTableRules(decl, *t);
    t->open();
    return t;
}

// Returns the DbError message of a refused delete, or an empty string when the delete goes
// through. Any other exception propagates.
QString deleteError(table::Table& t) {
    try {
        t.deleteRecord();
    } catch (const DbError& e) {
        return e.message();
    }
    return {};
}

// Builds a TDateTime from a date, for comparing and setting calendar values.
TDateTime D(int y, int m, int d) {
    return DateTimeOfDate(QDate(y, m, d));
}

// The small tables belong to the settings' function 33.
class SmallTableForms : public formtest::TableFormTest {
protected:
    // Each test runs with all rights on function 33.
    rightstest::LoggedInUser user{{33, rbAllRights}};
};

TEST_F(SmallTableForms, NewRowsStartWithTheNextKeyAndEmptyValues) {
    const struct {
        TableFormDecl decl;
        // For each declaration, the expected key is computed before the cursor opens. The appended
        // row must take that key, its texts must be empty, and its numbers must be non-null 0.
        // Posting the row stores it.
        QStringList empty;  // texts that start empty
        QStringList zeroes; // numbers that start 0
    } cases[] = {
        {ZahlBedFormDecl(), {u"Z_Kurz"_s, u"Z_Text"_s}, {u"Z_Tage"_s, u"Z_Skonto"_s}},
        {ZahlartFormDecl(), {}, {}},
        {MengEinhFormDecl(), {u"VE_Kurz"_s, u"VE_Lang"_s}, {}},
        {KrankenkasseFormDecl(),
         {u"KK_Match"_s, u"KK_Langbezeich"_s, u"KK_Nummer"_s},
         {u"KK_Satz"_s}},
        {ZahlIntervFormDecl(), {u"ZI_Text"_s, u"ZI_Pattern"_s}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.decl.formClass.toStdString());
        const int next = keyAfterLargest(c.decl.table, c.decl.keyField);
        auto t = ownTable(c.decl);
        t->append();
        EXPECT_EQ(FieldInt(*t, c.decl.keyField), next);
        for (const QString& f : c.empty)
            EXPECT_EQ(FieldText(*t, f), QString()) << f.toStdString();
        for (const QString& f : c.zeroes) {
            EXPECT_FALSE(t->field(f).isNull()) << f.toStdString();
            EXPECT_EQ(FieldFloat(*t, f), 0.0) << f.toStdString();
        }
        t->post();
    }
    // A bank is keyed by its name, which the user types.
    auto banks = ownTable(BankenFormDecl());
    banks->append();
    EXPECT_TRUE(banks->field(u"BankName"_s).isNull());
    banks->cancel();
}

// With only the view right the tables of the settings stay as they are: the
// grid and pages are read-only, the navigator's edit, insert and delete are
// greyed, and every way that changes a row is refused naming the function.
TEST_F(SmallTableForms, WithOnlyTheViewRightTheSettingsTablesStayAsTheyAre) {
    // Each form is paired with the function its refusal message must name: 35 for the document
    // groups and 33 for all others.
    const struct {
        TableFormDecl decl;
        int function;
    } cases[] = {
        {ZahlBedFormDecl(), 33},      {ZahlartFormDecl(), 33},  {MengEinhFormDecl(), 33},
        {KrankenkasseFormDecl(), 33}, {BankenFormDecl(), 33},   {ZahlIntervFormDecl(), 33},
        {MwstFormDecl(), 33},         {DvGroupsFormDecl(), 35},
    };
    using B = widgets::DbNavigator;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.decl.formClass.toStdString());
        // For this iteration, the user holds only the view right on the case's function.
        const rightstest::LoggedInUser viewer{{c.function, rbView}};
        std::unique_ptr<table::Table> own;
        table::Table* t = nullptr;
        // Forms with their own source get a private cursor. The others work on the shared table of
        // the data module, which is opened if needed.
        if (c.decl.source == TableSource::Own) {
            own = ownTable(c.decl);
            t = own.get();
        } else {
            t = &dm->table(c.decl.table);
            if (!t->isOpen())
                t->open();
        }
        // The row count is kept to prove that nothing was added or removed.
        const int rowsBefore = t->recordCount();
        TF_TableForm form(c.decl, *t);
        form.show();
        EXPECT_FALSE(form.source().mayEdit());
        EXPECT_FALSE(form.source().mayInsert());
        EXPECT_FALSE(form.source().mayDelete());
        for (const B::Button b : {B::Edit, B::Insert, B::Delete})
            EXPECT_FALSE(form.navigator().button(b)->isEnabled()) << int(b);
        for (const PrintButtonDecl& print : c.decl.prints) {
            QPushButton* button = form.button(print.caption);
            ASSERT_NE(button, nullptr) << print.caption.toStdString();
            // Under the view right, only print buttons with tag 1 stay visible.
            EXPECT_EQ(button->isHidden(), print.tag != 1) << print.caption.toStdString();
        }

        presenter.boxes.clear();
        // TryEveryChange returns how many changes it tried. Each one must produce exactly one info
        // message, and no delete or save question may appear.
        const int tried = formtest::TryEveryChange(form, c.decl);
        const QStringList refusals = presenter.texts(Kind::Info);
        EXPECT_EQ(refusals.size(), tried);
        for (const QString& text : refusals)
            EXPECT_TRUE(text.startsWith(
                u"Sie haben keine Berechtigung für diese Funktion.\rFunktion %1 "_s.arg(
                    c.function)))
                << text.toStdString();
        EXPECT_TRUE(presenter.texts(Kind::Question).isEmpty());
        EXPECT_FALSE(t->isEditing());
        EXPECT_EQ(t->recordCount(), rowsBefore);
    }
}

// Customers, suppliers and staff keep the key of their payment method: a
// new one never takes the key of one deleted, also when none is left.
TEST_F(SmallTableForms, APaymentMethodAfterDeletingAllGetsAKeyPastTheirs) {
    auto t = ownTable(ZahlartFormDecl());
    // deleted is the largest key present before the loop, one below the key that would come next.
    const int deleted = keyAfterLargest(u"Zahlart.DB"_s, u"ZA_ID"_s) - 1;
    ASSERT_GT(deleted, 0);
    // Deletes the first row until the table is empty.
    while (!t->isEmpty()) {
        t->first();
        t->deleteRecord();
    }
    t->append();
    // Even with no row left, the new key continues after the deleted ones instead of starting
    // over.
    EXPECT_EQ(FieldInt(*t, u"ZA_ID"_s), deleted + 1);
    t->cancel();
}

TEST_F(SmallTableForms, PaymentTermInUseCannotBeDeleted) {
    // Customer 101 uses payment term 3 through K_RechBed.
    addRow(u"Kunden.DB"_s, {{u"K_ID"_s, 1}, {u"K_Nr"_s, 101}, {u"K_RechBed"_s, 3}});
    auto terms = ownTable(ZahlBedFormDecl());
    ASSERT_TRUE(terms->locate({u"Z_ID"_s}, {3}));
    // The delete is refused with the customer-file message, and the term stays.
    EXPECT_EQ(deleteError(*terms), kZahlbedInUse);
    EXPECT_TRUE(terms->locate({u"Z_ID"_s}, {3}));
    {
        auto customers = open(u"Kunden.DB"_s);
        customers->edit();
        (*customers)[u"K_RechBed"_s] = 4;
        customers->post();
    }
    ASSERT_TRUE(terms->locate({u"Z_ID"_s}, {3}));
    EXPECT_EQ(deleteError(*terms), QString());
    EXPECT_FALSE(terms->locate({u"Z_ID"_s}, {3}));
}

TEST_F(SmallTableForms, IntervalUsedAsAPaymentIntervalCannotBeDeleted) {
    // Interval 5 is used as a payment interval and interval 6 as a report interval, by one object
    // each.
    addRow(u"Objekte.DB"_s, {{u"O_ID"_s, 1}, {u"O_Nr"_s, 501}, {u"O_ZahlIntervall"_s, 5}});
    addRow(u"Objekte.DB"_s, {{u"O_ID"_s, 2}, {u"O_Nr"_s, 502}, {u"O_BerichtIntervall"_s, 6}});
    auto intervals = ownTable(ZahlIntervFormDecl());
    for (int used : {5, 6}) {
        ASSERT_TRUE(intervals->locate({u"ZI_ID"_s}, {used}));
        EXPECT_EQ(deleteError(*intervals), kIntervallInUse) << used;
    }
    // Interval 7 is used by no object, so it deletes.
    ASSERT_TRUE(intervals->locate({u"ZI_ID"_s}, {7}));
    EXPECT_EQ(deleteError(*intervals), QString());
}

TEST_F(SmallTableForms, BankListStartsOnANewRowOrOnTheLastBank) {
    // A change pending in the shared bank table is kept before the list opens.
    table::Table& shared = dm->TabBanken();
    if (!shared.isOpen())
        shared.open();
    // Leaves a BLZ change pending on the last shared bank. Opening the list must store it rather
    // than drop it.
    shared.last();
    shared.edit();
    shared[u"BankBLZ"_s] = u"99999999"_s;
    // With append true the list starts in insert state. With false it starts on the last bank,
    // "Postbank Berlin".
    for (const bool append : {true, false}) {
        SCOPED_TRACE(append);
        ASSERT_TRUE(whenFormShown(
            [&](TF_TableForm& form) {
                EXPECT_EQ(form.objectName(), u"TF_Banken"_s);
                EXPECT_EQ(form.table().state() == table::TableState::Insert, append);
                if (!append) {
                    EXPECT_EQ(FieldText(form.table(), u"BankName"_s), u"Postbank Berlin"_s);
                }
                form.close();
            },
            [&] { ShowBankenForm(append); }));
    }
    // After both opens, the pending change is no longer in edit state and the file holds the new
    // BLZ.
    EXPECT_FALSE(shared.isEditing());
    auto banks = open(u"Banken.DB"_s);
    ASSERT_TRUE(banks->locate({u"BankName"_s}, {u"Postbank Berlin"_s}));
    EXPECT_EQ(FieldText(*banks, u"BankBLZ"_s), u"99999999"_s);
}

TEST_F(SmallTableForms, CalendarOnTheValidityColumns) {
    dm->TabMwst().open();
    TF_TableForm form(MwstFormDecl(), dm->TabMwst());
    // A fixed position lets the calendar's position be checked against the form.
    form.move(40, 60);
    form.show();
    ASSERT_TRUE(dm->TabMwst().locate({u"Mwst_ID"_s}, {2}));
    QPoint shownAt;
    WhenModalShown([&](QWidget* modal) {
        auto* k = qobject_cast<TF_Kalender*>(modal);
        ASSERT_NE(k, nullptr);
        shownAt = k->pos();
        // The calendar opens on the stored end date of rate 2.
        EXPECT_EQ(k->GetDate(), D(2006, 12, 31));
        k->SetDate(D(2007, 6, 30));
        k->okButton()->click();
    });
    EXPECT_TRUE(form.runColumnAction(u"Mwst_GueltigBis"_s));
    // The calendar appears 100 pixels right of and 100 pixels below the form's position.
    EXPECT_EQ(shownAt, form.pos() + QPoint(100, 100));
    EXPECT_TRUE(dm->TabMwst().isEditing());
    // The chosen date goes into the row, which stays in edit state and is not posted.
    EXPECT_EQ(dm->TabMwst().field(u"Mwst_GueltigBis"_s).asDate(), QDate(2007, 6, 30));
    dm->TabMwst().cancel();
    // A cancelled calendar still leaves the row in edit state, with its old date.
    WhenModalShown([](QWidget* modal) {
        auto* k = qobject_cast<TF_Kalender*>(modal);
        ASSERT_NE(k, nullptr);
        k->SetDate(D(2010, 1, 1));
        k->cancelButton()->click();
    });
    EXPECT_TRUE(form.runColumnAction(u"Mwst_GueltigVon"_s));
    EXPECT_TRUE(dm->TabMwst().isEditing());
    EXPECT_EQ(dm->TabMwst().field(u"Mwst_GueltigVon"_s).asDate(), QDate(2000, 1, 1));
    dm->TabMwst().cancel();
    // A column without a calendar action returns false.
    EXPECT_FALSE(form.runColumnAction(u"Mwst_Satz"_s));
}

// A rate that a printed invoice was computed with is refused before the
// question; one nothing is priced with is asked for and goes.
TEST_F(SmallTableForms, ARateInUseIsRefusedBeforeTheDeleteQuestion) {
    // Invoice AR0001 is printed and holds a position with VAT code 1 at 19%. Rate 5 is added with
    // validity from 2030, and no position refers to it.
    addRow(u"Rechkopf.DB"_s,
           {{u"R_ID"_s, 1}, {u"R_Nr"_s, u"AR0001"_s}, {u"R_DatumDruck"_s, QDate(2024, 3, 15)}});
    addRow(u"RechSatz.DB"_s, {{u"S_ID"_s, 1},
                              {u"S_Ref"_s, 1},
                              {u"S_PosArt"_s, 0},
                              {u"S_MwstKz"_s, 1},
                              {u"S_Mwst"_s, 19.0},
                              {u"S_Netto"_s, 100.0}});
    addRow(u"Mwstsatz.db"_s, {{u"Mwst_ID"_s, 5},
                              {u"Mwst_Nr"_s, 1},
                              {u"Mwst_Satz"_s, 20.0},
                              {u"Mwst_GueltigVon"_s, QDate(2030, 1, 1)},
                              {u"Mwst_GueltigBis"_s, QDate(2100, 12, 31)}});
    table::Table& rates = dm->TabMwst();
    rates.open();
    TF_TableForm form(MwstFormDecl(), rates);
    form.show();
    // The navigator shows what its action raised as the program does.
    QStringList errors;
    // Captures the errors the navigator shows. The scope guard removes the presenter even when an
    // assertion ends the test early.
    widgets::setErrorPresenter([&errors](QWidget*, const QString& m) { errors << m; });
    const auto restore = qScopeGuard([] { widgets::setErrorPresenter({}); });
    using B = widgets::DbNavigator;

    ASSERT_TRUE(rates.locate({u"Mwst_ID"_s}, {4}));
    presenter.boxes.clear();
    // A yes is queued so that a question would confirm the delete. For rate 4 no question may be
    // asked at all.
    presenter.answers = {true};
    form.navigator().click(B::Delete);
    ASSERT_EQ(errors.size(), 1);
    // The error names the number of invoices and the invoice number, and rate 4 stays in the file.
    EXPECT_TRUE(errors[0].contains(u"1 Rechnung (AR0001) ist mit ihm berechnet"_s))
        << errors[0].toStdString();
    EXPECT_TRUE(presenter.texts(Kind::Question).isEmpty());
    EXPECT_TRUE(IntValueExists(u"LumoDB"_s, u"Mwstsatz.db"_s, u"Mwst_ID"_s, 4));

    ASSERT_TRUE(rates.locate({u"Mwst_ID"_s}, {5}));
    errors.clear();
    presenter.boxes.clear();
    presenter.answers = {true};
    form.navigator().click(B::Delete);
    // Rate 5 gets the plain delete question, no error, and is gone afterwards.
    EXPECT_EQ(presenter.texts(Kind::Question), QStringList{u"Datensatz löschen?"_s});
    EXPECT_EQ(errors, QStringList{});
    EXPECT_FALSE(IntValueExists(u"LumoDB"_s, u"Mwstsatz.db"_s, u"Mwst_ID"_s, 5));
}

TEST_F(SmallTableForms, HealthInsurerBankPairAndKeys) {
    // The lookup boxes read the shared bank and payment method tables, so these are opened first.
    for (table::Table* t : {&dm->TabBanken(), &dm->TabZahlart()})
        if (!t->isOpen())
            t->open();
    auto insurers = ownTable(KrankenkasseFormDecl());
    TF_TableForm form(KrankenkasseFormDecl(), *insurers);
    form.show();
    // The form must be the active window for the focus and key checks further down.
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    insurers->first();
    // activated is emitted by hand, because setCurrentIndex alone does not emit it, and the form
    // reacts to activated.
    auto choose = [&](const QString& field, const QString& text) {
        auto* box = form.fields()->editorAs<widgets::DbLookupComboBox>(field);
        ASSERT_NE(box, nullptr);
        const int row = box->findText(text);
        ASSERT_GE(row, 0) << text.toStdString();
        box->setCurrentIndex(row);
        Q_EMIT box->activated(row);
    };
    choose(u"KK_BankName"_s, u"Commerzbank Berlin"_s);
    // Choosing a bank name fills its BLZ, and choosing a BLZ fills the name.
    EXPECT_EQ(FieldText(*insurers, u"KK_BankBlz"_s), u"10040000"_s);
    choose(u"KK_BankBlz"_s, u"10070000"_s);
    EXPECT_EQ(FieldText(*insurers, u"KK_BankName"_s), u"Deutsche Bank Berlin"_s);
    choose(u"KK_BankZahlart"_s, u"Scheck"_s);
    form.post();
    EXPECT_FALSE(insurers->isEditing());

    widgets::DataGrid& grid = form.grid();
    grid.setFocus();
    // The grid has the tooltip base colour while it has focus, and the plain base colour once
    // focus has left it.
    EXPECT_EQ(grid.palette().color(QPalette::Base), form.palette().color(QPalette::ToolTipBase));
    // Ctrl+PageDown moves focus from the grid into the field pages, and Ctrl+PageUp moves it back
    // without turning the page.
    QTest::keyClick(&grid, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_TRUE(form.fields()->isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(grid.palette().color(QPalette::Base), form.palette().color(QPalette::Base));
    QWidget* matchcode = form.fields()->editor(u"KK_Match"_s);
    matchcode->setFocus();
    QTest::keyClick(matchcode, Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), &grid);
    EXPECT_EQ(form.fields()->pages()->currentIndex(), 0) << "the key does not turn the page";
}

TEST_F(SmallTableForms, PrintButtonsWaitForTheListPrints) {
    auto terms = ownTable(ZahlBedFormDecl());
    TF_TableForm form(ZahlBedFormDecl(), *terms);
    // With no list printer installed, each button is disabled but still carries a tooltip, the
    // form type and the print entry.
    for (const QString& caption : {u"Vorsc&hau"_s, u"Dr&uck"_s}) {
        QPushButton* b = form.button(caption);
        ASSERT_NE(b, nullptr);
        EXPECT_FALSE(b->isEnabled());
        EXPECT_FALSE(b->toolTip().isEmpty());
        EXPECT_EQ(b->property("formType").toInt(), 53000);
        EXPECT_EQ(b->property("printEntry").toString(), u"PrintZahlbedList"_s);
    }
    EXPECT_TRUE(IsPreviewButton(form.button(u"Vorsc&hau"_s)));
    EXPECT_FALSE(IsPreviewButton(form.button(u"Dr&uck"_s)));
    // Once the printing side installs its printer, the buttons run it.
    QList<int> printed;
    // SetListPrinter returns the printer it replaces, which is restored after the clicks.
    const ListPrinter previous =
        SetListPrinter([&](TF_TableForm&, const PrintButtonDecl& b) { printed.append(b.tag); });
    // This form is built after the printer is installed, so its buttons work. Preview runs tag 1
    // and print runs tag 0.
    TF_TableForm live(ZahlBedFormDecl(), *terms);
    live.button(u"Vorsc&hau"_s)->click();
    live.button(u"Dr&uck"_s)->click();
    SetListPrinter(previous);
    EXPECT_EQ(printed, (QList<int>{1, 0}));
}

// The interval form's editors write the pattern of the current row.
class IntervalForm : public formtest::TableFormTest {
protected:
    const rightstest::LoggedInUser user{{33, rbAllRights}};
    void SetUp() override {
        TableFormTest::SetUp();
        intervals = ownTable(ZahlIntervFormDecl());
        form = std::make_unique<TF_TableForm>(ZahlIntervFormDecl(), *intervals);
        form->show();
    }
    void TearDown() override {
        // The form is released before the cursor it works on.
        form.reset();
        intervals.reset();
        TableFormTest::TearDown();
    }
    QString storedPattern(int id) {
        auto t = open(u"ZahlIV.DB"_s);
        t->locate({u"ZI_ID"_s}, {id});
        return FieldText(*t, u"ZI_Pattern"_s);
    }
    std::unique_ptr<table::Table> intervals;
    std::unique_ptr<TF_TableForm> form;
};

TEST_F(IntervalForm, MonthEditorReadsAYearListAndWritesDays) {
    ASSERT_TRUE(intervals->locate({u"ZI_ID"_s}, {5})); // "01.01;01.07;"
    WhenModalShown([](QWidget* modal) {
        auto* editor = qobject_cast<TF_DefMon*>(modal);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->windowTitle(), u"Definition Berichtsintervalle < 1 Monat"_s);
        // The editor shows the row's year list, turned into a month pattern.
        EXPECT_EQ(editor->pattern(), WriteMonthPattern(ReadMonthPattern(u"01.01;01.07;"_s)));
        // Day 2 is cleared, and it sits at index 1 of the marks.
        editor->toggleDay(2); // "1" at position 2: cleared
        editor->findChild<QPushButton*>(u"btnOK"_s)->click();
    });
    form->button(u"&< Monat"_s)->click();
    MonthPatternMarks marks = ReadMonthPattern(u"01.01;01.07;"_s);
    marks[1] = false;
    EXPECT_EQ(storedPattern(5), WriteMonthPattern(marks));
    EXPECT_FALSE(intervals->isEditing());
}

TEST_F(IntervalForm, MonthPatternWithoutDaysIsAllZeroes) {
    ASSERT_TRUE(intervals->locate({u"ZI_ID"_s}, {1}));
    WhenModalShown([](QWidget* modal) {
        auto* editor = qobject_cast<TF_DefMon*>(modal);
        ASSERT_NE(editor, nullptr);
        editor->toggleDay(1);
        editor->accept();
    });
    EditMonthIntervall(*form);
    // After the toggle no day is marked, and the stored pattern is 31 zeros, one per day.
    EXPECT_EQ(storedPattern(1), QString(31, u'0'));
}

TEST_F(IntervalForm, YearEditorRefusesImpossibleDaysAndAThirteenthDate) {
    // Starts from 01.01, 01.04, 01.07 and 01.10. 31 April and 29 February are refused without an
    // error box, and 31 March makes five dates. Adding the 15th of months 1 to 7 makes twelve. 15
    // August would be a thirteenth date, so it raises the single error.
    ASSERT_TRUE(intervals->locate({u"ZI_ID"_s}, {4})); // quarterly
    WhenModalShown([this](QWidget* modal) {
        auto* editor = qobject_cast<TF_DefYear*>(modal);
        ASSERT_NE(editor, nullptr);
        editor->toggleDate(4, 31);
        editor->toggleDate(2, 29);
        editor->toggleDate(3, 31);
        for (int m = 1; m <= 8; ++m)
            editor->toggleDate(m, 15);
        EXPECT_EQ(presenter.texts(Kind::Error),
                  QStringList{u"Sie können maximal 12 Termine festlegen!"_s});
        // The dates are stored in calendar order, not in the order they were toggled.
        EXPECT_EQ(editor->pattern(), u"01.01;15.01;15.02;15.03;31.03;01.04;15.04;15.05;15.06;"
                                     u"01.07;15.07;01.10;"_s);
        editor->findChild<QPushButton*>(u"btnOK"_s)->click();
    });
    EditYearIntervall(*form);
    EXPECT_EQ(storedPattern(4), u"01.01;15.01;15.02;15.03;31.03;01.04;15.04;15.05;15.06;01.07;"
                                u"15.07;01.10;"_s);
}

TEST_F(IntervalForm, CancelledEditorKeepsThePattern) {
    ASSERT_TRUE(intervals->locate({u"ZI_ID"_s}, {6}));
    WhenModalShown([](QWidget* modal) {
        auto* editor = qobject_cast<TF_DefYear*>(modal);
        ASSERT_NE(editor, nullptr);
        // Interval 6 has 1 July marked. The cancel discards the toggle, and the pattern stays
        // "01.07;".
        EXPECT_TRUE(editor->grid().isMarked(7, 1));
        editor->toggleDate(7, 1);
        editor->findChild<QPushButton*>(u"btnCancel"_s)->click();
    });
    EditYearIntervall(*form);
    EXPECT_EQ(storedPattern(6), u"01.07;"_s);
    EXPECT_FALSE(intervals->isEditing());
}

// The settings menu as its user reaches it.
class SettingsMenu : public formtest::MainWindowTest {
protected:
    // The main window runs with rights on functions 33 and 35.
    SettingsMenu() : MainWindowTest({33, 35}) {}
};

TEST_F(SettingsMenu, EveryEntryOpensItsFormBelowTheMainWindow) {
    const struct {
        const char* entry;
        const char* form;
        bool ownTable;
    } cases[] = {
        {"Mehrwertsteuer-Sätze", "TF_Mwst", false},    {"Zahlungsbedingungen", "TF_ZahlBed", true},
        {"Zahlungsarten", "TF_Zahlart", true},         {"Mengeneinheiten", "TF_MengEinh", true},
        {"Krankenkassen", "TF_Krankenkasse", true},    {"Banken", "TF_Banken", true},
        {"Berichtsintervalle", "TF_ZahlInterv", true},
    };
    for (const auto& c : cases) {
        const QString entry = QString::fromUtf8(c.entry);
        SCOPED_TRACE(c.entry);
        // Finds the entry by the caption of its menu and its own text.
        QAction* item = window->menuItem(u"Einstellungen"_s, entry);
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->isEnabled());
        const bool shown = whenFormShown(
            [&](TF_TableForm& form) {
                EXPECT_EQ(form.objectName(), QString::fromLatin1(c.form));
                EXPECT_EQ(form.windowTitle(), entry);
                // The form's top sits directly below the main window's frame, with matching left
                // edges.
                EXPECT_EQ(form.pos().y(), window->frameGeometry().bottom() + 1);
                EXPECT_EQ(form.pos().x(), window->frameGeometry().left());
                // Timer work is paused while the form is open and must run again once it closes.
                EXPECT_FALSE(dm->IsTimerWorkEnabled());
                EXPECT_TRUE(form.table().isOpen());
                // The modules make the print buttons live.
                for (const QString& print : {u"Vorsc&hau"_s, u"Dr&uck"_s})
                    EXPECT_TRUE(form.button(print) && form.button(print)->isEnabled());
                if (c.ownTable) {
                    EXPECT_FALSE(form.table().isEditing()) << "the menu opens without a new row";
                }
                form.close();
            },
            [&] { item->trigger(); });
        EXPECT_TRUE(shown);
        EXPECT_TRUE(dm->IsTimerWorkEnabled());
    }
    // No message box may appear, and if one does, its text is shown in the failure message.
    EXPECT_TRUE(presenter.boxes.isEmpty()) << presenter.boxes.value(0).text.toStdString();
}

// The document groups print nothing; their form opens on the shared table
// with the timer work paused.
TEST_F(SettingsMenu, DocumentGroupsOpenBelowTheMainWindow) {
    QAction* item = window->menuItem(u"Einstellungen"_s, u"Dokument-Gruppen"_s);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_TRUE(whenFormShown(
        [&](TF_TableForm& form) {
            EXPECT_EQ(form.objectName(), u"TF_DvGroups"_s);
            EXPECT_EQ(form.pos().y(), window->frameGeometry().bottom() + 1);
            EXPECT_FALSE(dm->IsTimerWorkEnabled());
            EXPECT_TRUE(form.table().isOpen());
            form.close();
        },
        [&] { item->trigger(); }));
    EXPECT_TRUE(dm->IsTimerWorkEnabled());
    // After closing, the shared document groups table is closed again.
    EXPECT_FALSE(dm->TabDvGroups().isOpen());
}

} // namespace
