/*
 * Tests the customer form, a TF_ListForm built from KundenFormDecl over the data module's customer
 * table. It covers editing on every page, the dunning block, the turnover chart and its year, the
 * read-only open-items page, how the rights of functions 2 to 5 shape buttons and tabs, the
 * customer list print with its range above 800 rows, and the storing or refusing of typed values.
 * The network tests start this test binary a second time as another workstation that changes a
 * customer. They check that the visible form, its list and its fields take the change up on timer
 * ticks or on coming back, while a record being edited is left alone. The forms live in a
 * LongLivedForms owned by the fixture, which is reset before the user and the rights checker are
 * restored.
 */
#include "core/data/datamoduletimer.h"
#include "core/data/dbhelpers.h"
#include "core/data/masterrules/customeropen.h"
#include "core/data/masterrules/turnover.h"
#include "core/files/deleteguard.h"
#include "core/files/programdirs.h"
#include "core/gui/mainform.h"
#include "core/gui/previewrights.h"
#include "core/moduleentries.h"
#include "core/rights/rights.h"
#include "core/values/packeddate.h"
#include "masterdata/gui/addresses/kundenform.h"
#include "masterdata/gui/hosts/detailgridpage.h"
#include "masterdata/gui/hosts/listformdecl.h"
#include "masterdata/gui/hosts/listforms.h"
#include "masterdata/gui/hosts/rereadonreturn.h"
#include "masterdata/gui/hosts/tf_listform.h"
#include "masterdata/gui/hosts/turnoverchart.h"
#include "masterdata/gui/hosts/turnoverpage.h"
#include "masterdata/gui/masterdatamodules.h"
#include "masterdata/gui/tableformfixture.h"
#include "platform/table/database.h"
#include "platform/table/session.h"
#include "platform/table/table.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datagridmodel.h"
#include "platform/widgets/dbcombobox.h"
#include "platform/widgets/dbedit.h"
#include "platform/widgets/dbnavigator.h"
#include "platform/widgets/fieldform.h"
#include "platform/widgets/userprompts.h"
#include "printing/lists/listbutton.h"

#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <cstdio>

using namespace Qt::StringLiterals;
using Kind = MessagePresenter::Kind;

namespace {

class KundenForm : public formtest::TableFormTest {
protected:
    void SetUp() override {
        TableFormTest::SetUp();
        m_savedUser = CurrentUser;
        // Starting from a blank user means that only the rights granted here hold, and every other
        // function has none.
        CurrentUser = TUserRec();
        for (int f = 2; f <= 5; ++f)
            CurrentUser.rights.set(f, rbAllRights);
        // The forms ask this checker for CurrentUser's rights; TearDown removes it again.
        InstallRightsChecker();
        // The turnover page writes the global TodayYear when its year changes, so the value is
        // saved here and restored in TearDown.
        m_savedYear = TodayYear;
        if (!kunden().isOpen())
            kunden().open();
    }
    void TearDown() override {
        // The forms go first, while the user and the rights checker are still the ones they were
        // built with.
        forms.reset();
        SetRightsChecker(nullptr);
        CurrentUser = m_savedUser;
        TodayYear = m_savedYear;
        TableFormTest::TearDown();
    }

    table::Table& kunden() const { return dm->TabKunden(); }
    // Goes through the data module's own table, so the form sees the new row without reopening;
    // K_Match holds the name in upper case.
    void addCustomer(int nr, const QString& name) {
        kunden().append();
        kunden()[u"K_Nr"_s] = nr;
        kunden()[u"K_Match"_s] = name.toUpper();
        kunden()[u"K_Name1"_s] = name;
        kunden().post();
    }
    // The long-lived forms as the program creates them, the customers shown.
    TF_ListForm& showForm() {
        // The long-lived forms must exist before ShowKundenForm runs; FindListForm then finds the
        // customer form among them by its object name.
        forms = std::make_unique<LongLivedForms>();
        ShowKundenForm();
        TF_ListForm* form = FindListForm(u"TF_Kunden"_s);
        EXPECT_NE(form, nullptr);
        // The keyboard tests need the form to be the active window, so the fixture waits until the
        // window system reports it active.
        QApplication::setActiveWindow(form);
        EXPECT_TRUE(QTest::qWaitForWindowActive(form));
        return *form;
    }

    // Owns the forms, and resetting it closes them.
    std::unique_ptr<LongLivedForms> forms;

private:
    TUserRec m_savedUser;
    int m_savedYear = 0;
};

TEST_F(KundenForm, EveryPageEditsItsFields) {
    addCustomer(10, u"Alpha"_s);
    TF_ListForm& form = showForm();
    ASSERT_TRUE(kunden().locate({u"K_Nr"_s}, {10}));
    int edited = 0;
    // Walks the declared fields, taking every writable edit box except the customer number, whose
    // renumbering has rules of its own tested further down.
    for (const widgets::FieldDecl& f : form.declaration().fields) {
        if (f.kind != widgets::FieldKind::Edit || f.readOnly || f.field == u"K_Nr"_s)
            continue;
        SCOPED_TRACE(f.field.toStdString());
        // A field's editor takes input only while its page is shown.
        form.showPage(f.page);
        auto* edit = form.fields()->editorAs<widgets::DbEdit>(f.field);
        ASSERT_NE(edit, nullptr);
        EXPECT_FALSE(edit->isReadOnly());
        // Non-string fields get 100, 101, … and string fields get T0, T1, …, so each field stores
        // a value distinct from every other.
        const bool number = kunden().field(f.field).type() != table::FieldType::String;
        const QString text = number ? u"%1"_s.arg(100 + edited) : u"T%1"_s.arg(edited);
        edit->setText(text);
        // Marking the box modified and emitting editingFinished is what a user leaving the box
        // does, and only then does the box write into the record.
        edit->setModified(true);
        Q_EMIT edit->editingFinished();
        form.post();
        EXPECT_FALSE(kunden().isEditing());
        if (number) {
            EXPECT_EQ(kunden().field(f.field).asFloat(), 100 + edited);
        } else {
            EXPECT_EQ(FieldText(kunden(), f.field), text);
        }
        ++edited;
    }
    // At least 45 fields must have been checked, so a form that lost pages fails here instead of
    // passing on a few fields.
    EXPECT_GE(edited, 45);
    // The dunning block shows "Ja"/"Nein".
    form.showPage(u"Versc&hiedenes"_s);
    auto* block = form.fields()->editorAs<widgets::DbComboBox>(u"K_Mahnsperre"_s);
    ASSERT_NE(block, nullptr);
    block->setCurrentIndex(block->findText(u"Ja"_s));
    // The combo writes the choice into the field on activated, as on a user's pick;
    // setCurrentIndex alone only moves the selection.
    Q_EMIT block->activated(block->currentIndex());
    form.post();
    EXPECT_TRUE(kunden()[u"K_Mahnsperre"_s].asBoolean());
    // Any message box shown during the edits means that some field refused its value.
    EXPECT_TRUE(presenter.boxes.isEmpty()) << presenter.boxes.value(0).text.toStdString();
}

// A new customer may be dunned: his dunning block shows "Nein" as soon as
// he is begun, and "Übernehmen" stores it so, not empty.
TEST_F(KundenForm, ANewCustomersDunningBlockIsNein) {
    TF_ListForm& form = showForm();
    // Begins a new customer in the form's data source.
    form.source().insert();
    form.showPage(u"Versc&hiedenes"_s);
    auto* block = form.fields()->editorAs<widgets::DbComboBox>(u"K_Mahnsperre"_s);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->currentText(), u"Nein"_s);
    form.post();
    ASSERT_FALSE(kunden().isEditing());
    // A separate cursor reads the row as stored in the file, not the form's buffered record.
    const auto stored = open(u"Kunden.DB"_s);
    ASSERT_TRUE(stored->locate({u"K_Nr"_s}, {FieldInt(kunden(), u"K_Nr"_s)}));
    EXPECT_FALSE(stored->field(u"K_Mahnsperre"_s).isNull());
    // asBooleanOr(true) reads an empty field as true, so this check fails on both null and true.
    EXPECT_FALSE(stored->field(u"K_Mahnsperre"_s).asBooleanOr(true));
    EXPECT_EQ(block->currentText(), u"Nein"_s);
    EXPECT_TRUE(presenter.boxes.isEmpty()) << presenter.boxes.value(0).text.toStdString();
}

TEST_F(KundenForm, ChartShowsTheChosenYearAndFollowsCustomerAndYearEdit) {
    addCustomer(10, u"Alpha"_s);
    addCustomer(20, u"Beta"_s);
    // Each turnover row gives the customer, revenue, costs and date, and the chart shows them by
    // month.
    AddKUmsatz(10, 100, 40, TPackedDate(2024, 3, 1));
    AddKUmsatz(10, 200, 0, TPackedDate(2025, 3, 1));
    AddKUmsatz(20, 50, 5, TPackedDate(2025, 5, 1));
    TF_ListForm& form = showForm();
    // TodayYear starts at the current year, so the year box opens on it.
    EXPECT_EQ(TodayYear, QDate::currentDate().year());
    ASSERT_TRUE(kunden().locate({u"K_Nr"_s}, {10}));
    form.showPage(u"&Umsatz"_s);
    auto* page = qobject_cast<TurnoverPage*>(form.page(u"&Umsatz"_s));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->yearEdit().value(), QDate::currentDate().year());

    page->yearEdit().setValue(2025);
    // Changing the year sets both the global TodayYear and the current customer's K_Aktjahr, yet
    // leaves the table out of edit mode.
    EXPECT_EQ(TodayYear, 2025);
    EXPECT_EQ(kunden()[u"K_Aktjahr"_s].asIntegerOr(0), 2025);
    EXPECT_FALSE(kunden().isEditing());
    const TurnoverChart& chart = page->chart();
    EXPECT_EQ(chart.year(), 2025);
    // For customer 10 in 2025, March shows revenue 200 and costs 0, from the second turnover row.
    EXPECT_DOUBLE_EQ(chart.revenue(3), 200);
    EXPECT_DOUBLE_EQ(chart.costs(3), 0);

    // Another customer shows the same year.
    ASSERT_TRUE(kunden().locate({u"K_Nr"_s}, {20}));
    // Moving to customer 20 keeps 2025, because the year comes from the global TodayYear.
    EXPECT_EQ(kunden()[u"K_Aktjahr"_s].asIntegerOr(0), 2025);
    EXPECT_EQ(chart.year(), 2025);
    EXPECT_DOUBLE_EQ(chart.revenue(3), 0);
    // Customer 20's only turnover is May 2025, with revenue 50 and costs 5; its March is empty.
    EXPECT_DOUBLE_EQ(chart.revenue(5), 50);
    EXPECT_DOUBLE_EQ(chart.costs(5), 5);

    // Setting 2024 on customer 20 empties May; back on customer 10 the chart keeps 2024 and shows
    // March 2024's 100 and 40.
    page->yearEdit().setValue(2024);
    EXPECT_DOUBLE_EQ(chart.revenue(5), 0);
    ASSERT_TRUE(kunden().locate({u"K_Nr"_s}, {10}));
    EXPECT_EQ(chart.year(), 2024);
    EXPECT_DOUBLE_EQ(chart.revenue(3), 100);
    EXPECT_DOUBLE_EQ(chart.costs(3), 40);
    // The grid has twelve rows, one for each month.
    EXPECT_EQ(page->grid().model()->rowCount(), 12);
}

TEST_F(KundenForm, OpenItemsAreReadOnlyWhileTheirPageIsShownSettledOnesGreen) {
    addCustomer(10, u"Alpha"_s);
    addCustomer(20, u"Beta"_s);
    {
        // The rows are written through a table of its own inside a block, so that table is closed
        // before the form opens.
        table::Table op(table::aliases::database(u"LumoDB"_s), u"OpKopf.DB"_s);
        op.open();
        // Invoices 501 and 502 belong to customer 10, 501 settled and 502 open; invoice 503
        // belongs to customer 20.
        const struct {
            int nr, kunde;
            bool settled;
        } rows[] = {{501, 10, true}, {502, 10, false}, {503, 20, false}};
        for (const auto& r : rows) {
            op.append();
            op[u"R_Nr"_s] = r.nr;
            op[u"R_KundenNr"_s] = r.kunde;
            op[u"O_Erledigt"_s] = r.settled;
            op.post();
        }
    }
    TF_ListForm& form = showForm();
    ASSERT_TRUE(kunden().locate({u"K_Nr"_s}, {10}));
    auto* page = qobject_cast<DetailGridPage*>(form.page(u"Offene Posten"_s));
    ASSERT_NE(page, nullptr);
    // The page's table stays closed until the page is shown, and is then opened read-only.
    EXPECT_FALSE(page->table().isOpen());
    form.showPage(u"Offene Posten"_s);
    ASSERT_TRUE(page->table().isOpen());
    EXPECT_TRUE(page->table().isReadOnly());
    const QAbstractItemModel& rows = *page->grid().model();
    ASSERT_EQ(rows.rowCount(), 2);
    const QColor green(0x66, 0xEE, 0x66);
    // The settled invoice 501 comes first and is green; the open 502 is white.
    EXPECT_EQ(rows.index(0, 0).data(Qt::BackgroundRole).value<QBrush>().color(), green);
    EXPECT_EQ(rows.index(1, 0).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::white));
    ASSERT_TRUE(kunden().locate({u"K_Nr"_s}, {20}));
    // Moving to customer 20 refills the grid with its single item.
    EXPECT_EQ(page->grid().model()->rowCount(), 1);
    form.showPage(u"&Grunddaten"_s);
    // Leaving the page closes its table again.
    EXPECT_FALSE(page->table().isOpen());
}

TEST_F(KundenForm, RightsOfFunctionsTwoToFive) {
    addCustomer(10, u"Alpha"_s);
    // Case 2 grants view only, which gives a read-only table and no print, bank tab or delete
    // button. Case 3 takes away delete and all of functions 3 and 5, which hides documents,
    // turnover and delete. Case 4 takes away function 4, which hides the open items.
    constexpr quint8 all = rbAllRights;
    constexpr quint8 none = 0;
    const struct {
        quint8 kunden, statistik, offenePosten, dokumente;
        bool print, documents, turnover, openItems, bank, readOnly, deleteButton;
    } cases[] = {
        {all, all, all, all, true, true, true, true, true, false, true},
        {rbView, all, all, all, false, true, true, true, false, true, false},
        {all & ~rbDelete, none, all, none, true, false, false, true, true, false, false},
        {all, all, none, all, true, true, true, false, true, false, true},
    };
    for (const auto& c : cases) {
        // The case's index in cases, for the failure message.
        SCOPED_TRACE(int(&c - cases));
        CurrentUser.rights.set(2, c.kunden);
        CurrentUser.rights.set(3, c.statistik);
        CurrentUser.rights.set(4, c.offenePosten);
        CurrentUser.rights.set(5, c.dokumente);
        // A fresh form for each case, which applies the current rights when it is activated.
        TF_ListForm form(KundenFormDecl(), kunden());
        form.activate();
        QTabWidget& tabs = *form.fields()->pages();
        // A tab that is not found counts as hidden.
        auto tabShown = [&](const QString& title) {
            for (int i = 0; i < tabs.count(); ++i)
                if (tabs.tabText(i) == title)
                    return tabs.isTabVisible(i);
            return false;
        };
        EXPECT_EQ(!form.button(u"&Druck"_s)->isHidden(), c.print);
        // The preview button is shown whatever the rights are.
        EXPECT_FALSE(form.button(u"&Vorschau"_s)->isHidden());
        EXPECT_EQ(!form.button(u"Dokum."_s)->isHidden(), c.documents);
        EXPECT_EQ(tabShown(u"&Umsatz"_s), c.turnover);
        EXPECT_EQ(!form.fields()->editor(u"K_UmsGesamt"_s)->isHidden(), c.turnover);
        EXPECT_EQ(!form.fields()->editor(u"K_UmsLetzt"_s)->isHidden(), c.turnover);
        EXPECT_EQ(tabShown(u"Offene Posten"_s), c.openItems);
        EXPECT_EQ(!form.fields()->editor(u"K_Rechoffen"_s)->isHidden(), c.openItems);
        EXPECT_EQ(tabShown(u"&Bank"_s), c.bank);
        EXPECT_EQ(kunden().isReadOnly(), c.readOnly);
        EXPECT_EQ(!form.navigator().button(widgets::DbNavigator::Delete)->isHidden(),
                  c.deleteButton);
        // Taken-away tabs stay away when the rights come back; buttons follow.
        form.deactivate();
        // Deactivating lifts the read-only setting that the form put on the shared customer table.
        EXPECT_FALSE(kunden().isReadOnly());
        for (int f = 2; f <= 5; ++f)
            CurrentUser.rights.set(f, all);
        form.activate();
        EXPECT_EQ(tabShown(u"&Umsatz"_s), c.turnover);
        EXPECT_EQ(tabShown(u"&Bank"_s), c.bank);
        EXPECT_FALSE(form.button(u"&Druck"_s)->isHidden());
        EXPECT_FALSE(form.button(u"Dokum."_s)->isHidden());
        form.deactivate();
    }
}

// The customer list print: what the table holds when the print form is
// chosen, and what the entry would be given.
struct PrintSeen {
    bool filtered = false;
    QString filter;
    int count = 0;
    bool useFilter = false;
    // An entry without a table name is kept as an empty string.
    QString tableName;
};

class KundenListPrint : public KundenForm {
protected:
    void SetUp() override {
        KundenForm::SetUp();
        // What the program's list printing does around the print-form choice:
        // the button's step runs, the entry's arguments are taken, the step's
        // undo runs after the print (listbutton.h).
        m_previous = SetListPrinter([this](TF_TableForm& form, const PrintButtonDecl& decl) {
            // The button is rebuilt from its declaration so that prepare fills in its arguments
            // and its around step, as it does for the real button.
            ListPrintButton button{decl.formType, decl.entry, decl.tag};
            // Every list button of this form is expected to have a prepare step; without one the
            // test stops here.
            ASSERT_TRUE(decl.prepare);
            decl.prepare(form, button);
            ListEntryArgs args = button.args;
            // around may return an undo step, which runs only after the table's state has been
            // read.
            const std::function<void()> undo = button.around ? button.around(args) : nullptr;
            // The table is read after around has run, so a filter that around sets for a large
            // list shows up here.
            table::Table& t = form.table();
            seen.append({t.isFiltered(), t.filter(), t.recordCount(), args.useFilter,
                         args.tableName.value_or(QString())});
            // The preview opens without a parent and maybe with no window active.
            previewRights.append(PreviewPrintRightOf(nullptr));
            // Undoing restores the table, and the tests check its row and count afterwards.
            if (undo)
                undo();
        });
    }
    void TearDown() override {
        SetListPrinter(m_previous);
        KundenForm::TearDown();
    }
    void addCustomers(int count) {
        // The data module's table is closed while rows are written directly, then reopened so that
        // it sees all of them.
        dm->TabKunden().close();
        table::Table t(table::aliases::database(u"LumoDB"_s), u"Kunden.DB"_s);
        t.open();
        // One transaction carries every insert, so hundreds of rows need a single commit.
        table::Transaction once(*table::aliases::database(u"LumoDB"_s));
        for (int i = 1; i <= count; ++i) {
            // Four digits with leading zeros make string order match number order, so ranges over
            // K_Match, the names and the towns hold the same rows as ranges over K_Nr; for
            // example, 51 becomes 0051.
            const QString n = u"%1"_s.arg(i, 4, 10, QLatin1Char('0'));
            t.append();
            t[u"K_ID"_s] = i;
            t[u"K_Nr"_s] = i;
            t[u"K_Match"_s] = u"M"_s + n;
            // The apostrophe in every name shows whether filter values are quoted with a doubled
            // apostrophe.
            t[u"K_Name1"_s] = u"Kunde'"_s + n;
            t[u"K_Name2"_s] = u"Firma "_s + n;
            // The postal codes 10001 to 10900 all have five digits, so they sort as strings too.
            t[u"K_Plz"_s] = QString::number(10000 + i);
            t[u"K_Ort"_s] = u"Ort "_s + n;
            t.post();
        }
        once.commit();
        dm->TabKunden().open();
    }

    QList<PrintSeen> seen;
    QList<std::optional<FunctionRight>> previewRights;

private:
    // The printer that was in place before SetUp, put back in TearDown.
    ListPrinter m_previous;
};

TEST_F(KundenListPrint, TheListPreviewNeedsThePrintRightOfTheCustomersWithoutAnActiveWindow) {
    TF_ListForm& form = showForm();
    // Both buttons go through the same list printer.
    for (const QString& caption : {u"&Vorschau"_s, u"&Druck"_s}) {
        SCOPED_TRACE(caption.toStdString());
        previewRights.clear();
        form.button(caption)->click();
        ASSERT_EQ(previewRights.size(), 1);
        // During the print, a preview opened without a parent is granted the print right of
        // function 2.
        EXPECT_EQ(previewRights[0], PrintRightOf(2));
    }
    // Outside the print the form's right is no longer claimed.
    EXPECT_EQ(PreviewPrintRightOf(nullptr), std::nullopt);
}

TEST_F(KundenListPrint, UpTo800CustomersPrintWithoutMessageOrFilter) {
    // 800 rows still print in full: the table is not filtered and no filter is passed on.
    addCustomers(800);
    TF_ListForm& form = showForm();
    form.button(u"&Vorschau"_s)->click();
    ASSERT_EQ(seen.size(), 1);
    EXPECT_FALSE(seen[0].filtered);
    EXPECT_FALSE(seen[0].useFilter);
    // The entry is given the table name Kunden.
    EXPECT_EQ(seen[0].tableName, u"Kunden"_s);
    EXPECT_EQ(seen[0].count, 800);
    EXPECT_TRUE(presenter.boxes.isEmpty());
}

TEST_F(KundenListPrint, MoreThan800PrintTheRangeFromTheCurrentRowBySortColumn) {
    // 900 customers are more than the 800 that print in full.
    addCustomers(900);
    TF_ListForm& form = showForm();
    const struct {
        const char* field;
        QString filter;
    } cases[] = {
        {"K_Nr", u"K_Nr>=51 AND K_Nr<=851"_s},
        {"K_Match", u"K_Match>='M0051' AND K_Match<='M0851'"_s},
        {"K_Name1", u"K_Name1>='Kunde''0051' AND K_Name1<='Kunde''0851'"_s},
        {"K_Name2", u"K_Name2>='Firma 0051' AND K_Name2<='Firma 0851'"_s},
        {"K_Plz", u"K_Plz>='10051' AND K_Plz<='10851'"_s},
        {"K_Ort", u"K_Ort>='Ort 0051' AND K_Ort<='Ort 0851'"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        const QString field = QString::fromLatin1(c.field);
        // Clicking a column title sorts by that column, and the printed range follows that order.
        const int column = form.grid().gridModel().columnOf(field);
        Q_EMIT form.grid().titleClicked(column, field);
        ASSERT_EQ(form.sortField(), field);
        // Row 51 starts the range and row 851, 800 rows further on, ends it, so 801 rows are
        // printed.
        kunden().setRecNo(51);
        seen.clear();
        presenter.boxes.clear();
        form.button(u"&Druck"_s)->click();
        ASSERT_EQ(seen.size(), 1);
        EXPECT_TRUE(seen[0].filtered);
        EXPECT_TRUE(seen[0].useFilter);
        // Text bounds are quoted and K_Nr is not; the apostrophe in K_Name1 appears doubled.
        EXPECT_EQ(seen[0].filter, c.filter);
        EXPECT_EQ(seen[0].count, 801);
        // An info box names the total before the range is printed; only the start of its text is
        // compared.
        EXPECT_EQ(presenter.texts(Kind::Info).value(0).left(32),
                  u"Sie haben 900 Kunden erfasst. Do"_s);
        // Switched off again, back on the row the print started from.
        EXPECT_FALSE(kunden().isFiltered());
        EXPECT_EQ(kunden().recordCount(), 900);
        EXPECT_EQ(kunden().recNo(), 51);
    }
}

TEST_F(KundenForm, ToolBarButtonOpensTheForm) {
    // Registering the master data modules gives the main window its tool buttons.
    ModuleDispatcher dispatcher;
    RegisterMasterDataModules(dispatcher);
    TF_LumoMain window(dispatcher);
    window.show();
    forms = std::make_unique<LongLivedForms>();
    // Captions may carry an & for the shortcut, which is stripped before comparing.
    QPushButton* button = nullptr;
    for (QPushButton* b : window.toolButtons)
        if (b->text().remove(u'&') == u"Kunden"_s)
            button = b;
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isEnabled());
    button->click();
    TF_ListForm* form = FindListForm(u"TF_Kunden"_s);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), u"Kunden"_s);
    // The form opens directly beneath the main window's frame.
    EXPECT_EQ(form->pos().y(), window.frameGeometry().bottom() + 1);
    EXPECT_EQ(form->currentPage(), u"&Grunddaten"_s);
    form->close();
    forms.reset();
}

// F10 stores what is typed into the box with the focus, as a click on
// "Übernehmen" does; a value the field refuses stays in its box, is told,
// and nothing is stored.
TEST_F(KundenForm, F10StoresWhatTheBoxWithTheFocusHolds) {
    QStringList refusals;
    // Values a field refuses are reported through the error presenter and collected here; the
    // guard unsets it on any exit.
    widgets::setErrorPresenter([&](QWidget*, const QString& m) { refusals.append(m); });
    const auto restore = qScopeGuard([] { widgets::setErrorPresenter({}); });
    addCustomer(10, u"Alpha"_s);
    TF_ListForm& form = showForm();
    const struct {
        const char16_t* page;
        const char16_t* field;
        const char16_t* typed;
        const char16_t* stored; // nullptr: refused, the stored value stays
    } cases[] = {
        {u"&Grunddaten", u"K_Name1", u"Alpha GmbH", u"Alpha GmbH"},
        {u"Versc&hiedenes", u"K_Kreditmax", u"1,2,3", nullptr},
        {u"Versc&hiedenes", u"K_Kreditmax", u"2500", u"2.500,00"},
    };
    for (const auto& c : cases) {
        const QString field = QString::fromUtf16(c.field);
        const QString typed = QString::fromUtf16(c.typed);
        SCOPED_TRACE(typed.toStdString());
        refusals.clear();
        ASSERT_TRUE(kunden().locate({u"K_Nr"_s}, {10}));
        const QString before = kunden().field(field).text();
        form.showPage(QString::fromUtf16(c.page));
        auto* box = form.fields()->editorAs<widgets::DbEdit>(field);
        // F10 acts on the box that has the focus, so the focus is set and checked before typing.
        box->setFocus();
        ASSERT_TRUE(box->hasFocus());
        // With the old value selected, the typed text replaces it.
        box->selectAll();
        QTest::keyClicks(box, typed);
        // F10 goes to the form, not to the box, and the form stores what the focused box holds.
        QTest::keyClick(&form, Qt::Key_F10);
        EXPECT_FALSE(kunden().isEditing());
        auto stored = open(u"Kunden.DB"_s);
        ASSERT_TRUE(stored->locate({u"K_Nr"_s}, {10}));
        // 2500 reads back as 2.500,00, with a dot for thousands and a comma for decimals.
        EXPECT_EQ(stored->field(field).text(), c.stored ? QString::fromUtf16(c.stored) : before);
        EXPECT_EQ(refusals.size(), c.stored ? 0 : 1) << refusals.join(u'|').toStdString();
        if (!c.stored) {
            EXPECT_EQ(box->text(), typed) << "kept for correcting";
            // Escape drops the refused text, so the next case starts from the stored value.
            QTest::keyClick(box, Qt::Key_Escape);
            // The refusal's own events are through before the user types again.
            QCoreApplication::processEvents();
        }
    }
    forms.reset();
}

// A renumber refused as the number is left (another customer's number, or
// one a deleted customer's invoice keeps) is told once, and the form shows
// the stored number again, as its list does; nothing is stored.
TEST_F(KundenForm, ARefusedRenumberShowsTheStoredNumberInFormAndList) {
    QStringList raised;
    widgets::setErrorPresenter([&](QWidget*, const QString& m) { raised.append(m); });
    const auto restore = qScopeGuard([] { widgets::setErrorPresenter({}); });
    addCustomer(10, u"Alpha"_s);
    addCustomer(20, u"Beta"_s);
    // An invoice for customer 30, while no customer 30 exists, keeps that number taken.
    addRow(u"Rechkopf.DB"_s, {{u"R_ID"_s, 1}, {u"R_KundenNr"_s, 30}});
    TF_ListForm& form = showForm();
    const widgets::DataGridModel& model = form.grid().gridModel();
    const int numberColumn = model.columnOf(u"K_Nr"_s);
    // The K_Nr shown in each row of the form's grid.
    const auto listed = [&] {
        QStringList shown;
        for (int row = 0; row < model.rowCount(); ++row)
            shown << model.index(row, numberColumn).data().toString();
        return shown;
    };
    // 10 is another customer's number, and 30 is held by the invoice.
    for (const int typed : {10, 30}) {
        SCOPED_TRACE(typed);
        presenter.boxes.clear();
        raised.clear();
        // Each round starts on customer 20.
        ASSERT_TRUE(kunden().locate({u"K_Nr"_s}, {20}));
        auto* box = form.fields()->editorAs<widgets::DbEdit>(u"K_Nr"_s);
        // A box before hands the window its focus back as the window manager
        // does: later.
        QTRY_VERIFY(form.isActiveWindow());
        box->setFocus();
        ASSERT_TRUE(box->hasFocus());
        box->selectAll();
        QTest::keyClicks(box, QString::number(typed));
        // Tab leaves the box, and that is when the number is checked.
        QTest::keyClick(box, Qt::Key_Tab);
        // The refusal is told once the Tab is through.
        QTRY_COMPARE(presenter.texts(Kind::Error).size() + raised.size(), 1);
        EXPECT_EQ(box->text(), u"20"_s);
        EXPECT_EQ(listed(), (QStringList{u"10"_s, u"20"_s}));
        EXPECT_FALSE(kunden().isEditing());
        QTRY_VERIFY(form.isActiveWindow());
        // F10 after the refusal stores nothing: customer 20 keeps its number and there are still
        // two customers.
        QTest::keyClick(&form, Qt::Key_F10);
        auto stored = open(u"Kunden.DB"_s);
        EXPECT_TRUE(stored->locate({u"K_Nr"_s}, {20}));
        EXPECT_EQ(stored->recordCount(), 2);
    }
    forms.reset();
}

// Another workstation, with a host name of its own, as a process of its own:
// it joins the session registry, changes one customer's name and stays
// connected until the test closes its input.
class OtherWorkstation {
public:
    OtherWorkstation(int nr, const QString& name) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The environment tells the child the data and net directories, and which customer to
        // rename to what.
        env.insert(u"DOMVERA_OTHER_DATA"_s, DataDir);
        env.insert(u"DOMVERA_OTHER_NET"_s, NetDir);
        env.insert(u"DOMVERA_OTHER_NR"_s, QString::number(nr));
        env.insert(u"DOMVERA_OTHER_NAME"_s, name);
        m_child.setProcessEnvironment(env);
        m_child.setProcessChannelMode(QProcess::MergedChannels);
        // Runs this same binary, filtered to the child's test, with disabled tests allowed so that
        // it runs.
        m_child.start(QCoreApplication::applicationFilePath(),
                      {u"--gtest_filter=OtherWorkstation.DISABLED_ChangesACustomerAndStays"_s,
                       u"--gtest_also_run_disabled_tests"_s});
        // Reads output until posted appears, the child ends, or 60 seconds pass without output.
        while (!m_output.contains("posted") && m_child.state() != QProcess::NotRunning &&
               m_child.waitForReadyRead(60000))
            m_output += m_child.readAll();
    }
    ~OtherWorkstation() {
        // Closing the child's input ends its read loop so that it exits; a child still running
        // after 60 seconds is killed.
        m_child.closeWriteChannel();
        if (!m_child.waitForFinished(60000))
            m_child.kill();
    }
    // True once the child has reported its post.
    bool posted() const { return m_output.contains("posted"); }
    QByteArray output() const { return m_output; }

private:
    QProcess m_child;
    QByteArray m_output;
};

// The child's side of OtherWorkstation; does nothing when run on its own.
TEST(OtherWorkstation, DISABLED_ChangesACustomerAndStays) {
    const QString data = qEnvironmentVariable("DOMVERA_OTHER_DATA");
    // Without the environment that OtherWorkstation sets, the test skips, so running the disabled
    // tests on their own does not fail.
    if (data.isEmpty())
        GTEST_SKIP() << "runs as the other workstation of a test";
    table::Session::Options options;
    // A host name of its own, so the session registry counts it as a second workstation.
    options.host = u"arbeitsplatz2"_s;
    auto session = std::make_shared<table::Session>(qEnvironmentVariable("DOMVERA_OTHER_NET"),
                                                    u"zweiter"_s, options);
    auto db = table::Database::open(data);
    db->setSession(session);
    table::Table t(db, u"Kunden.DB"_s);
    t.open();
    ASSERT_TRUE(t.locate({u"K_Nr"_s}, {qEnvironmentVariable("DOMVERA_OTHER_NR").toInt()}));
    t.edit();
    t.field(u"K_Name1"_s).setValue(qEnvironmentVariable("DOMVERA_OTHER_NAME"));
    t.post();
    // The parent waits for this line, and flushing makes it arrive before the child blocks on its
    // input.
    std::printf("posted\n");
    std::fflush(stdout);
    char buffer[64];
    // Reading until the input ends keeps the session open until the parent closes that input.
    while (std::fread(buffer, 1, sizeof buffer, stdin) > 0) {
    }
}

class KundenFormOnTheNetwork : public KundenForm {
protected:
    // The name the form's list shows for the customer.
    static QString listed(TF_ListForm& form, int nr) {
        const widgets::DataGridModel& model = form.grid().gridModel();
        const int number = model.columnOf(u"K_Nr"_s);
        const int name = model.columnOf(u"K_Name1"_s);
        for (int row = 0; row < model.rowCount(); ++row)
            if (model.index(row, number).data().toString().toInt() == nr)
                return model.index(row, name).data().toString();
        // A number that is not listed gives <fehlt>, so a comparison with any name fails.
        return u"<fehlt>"_s;
    }
    static widgets::DbEdit& nameBox(TF_ListForm& form) {
        return *form.fields()->editorAs<widgets::DbEdit>(u"K_Name1"_s);
    }
    // Types the name into the customer's box; written: the box has written
    // it into the record.
    void typeName(TF_ListForm& form, const QString& name, bool written) {
        widgets::DbEdit& box = nameBox(form);
        box.setFocus();
        ASSERT_TRUE(box.hasFocus());
        box.selectAll();
        QTest::keyClicks(&box, name);
        // editingFinished writes the box into the record and puts the table in edit mode; without
        // it, the typed name is only in the box.
        if (written)
            Q_EMIT box.editingFinished();
        ASSERT_EQ(kunden().isEditing(), written);
    }
    // One tick of the data module's timer, the step that picks up changes stored elsewhere.
    void tick() { Timer1Timer(*dm); }
    QString storedName(int nr) {
        auto t = open(u"Kunden.DB"_s);
        // Read through a cursor of its own, giving an empty string when the customer is not
        // stored.
        return t->locate({u"K_Nr"_s}, {nr}) ? t->field(u"K_Name1"_s).asString() : QString();
    }
};

// A change saved at another workstation shows in the visible customer form,
// in its list and in its fields, within two ticks of the data module's timer.
TEST_F(KundenFormOnTheNetwork, AChangeSavedElsewhereShowsWithinTwoTicks) {
    addCustomer(10, u"Alpha"_s);
    addCustomer(20, u"Gamma"_s);
    TF_ListForm& form = showForm();
    ASSERT_TRUE(kunden().locate({u"K_Nr"_s}, {10}));
    ASSERT_EQ(nameBox(form).text(), u"Alpha"_s);
    OtherWorkstation other(10, u"Beta"_s);
    ASSERT_TRUE(other.posted()) << other.output().toStdString();
    // Two users are registered: this process and the child.
    EXPECT_EQ(GetBdeUserCount(dm->session()), 2);
    // Ticks stop as soon as the list shows Beta, after two at most.
    for (int ticks = 0; ticks < 2 && listed(form, 10) != u"Beta"_s; ++ticks)
        tick();
    EXPECT_EQ(listed(form, 10), u"Beta"_s);
    EXPECT_EQ(nameBox(form).text(), u"Beta"_s);
    EXPECT_EQ(kunden().field(u"K_Nr"_s).asInteger(), 10) << "the form stays on its customer";
    EXPECT_TRUE(presenter.boxes.isEmpty()) << presenter.boxes.value(0).text.toStdString();
}

// A customer being edited is left alone, whether the typed name is still in
// its box or already in the record; the edit goes on and is stored as typed.
TEST_F(KundenFormOnTheNetwork, ARecordBeingEditedIsLeftAlone) {
    for (const bool written : {false, true}) {
        SCOPED_TRACE(written ? "in the record" : "in the box");
        auto db = table::aliases::database(u"LumoDB"_s);
        // Every round empties the customers and adds them again, because the previous round stored
        // a changed name.
        db->emptyTable(u"Kunden.DB"_s);
        addCustomer(10, u"Alpha"_s);
        addCustomer(20, u"Gamma"_s);
        TF_ListForm& form = showForm();
        ASSERT_TRUE(kunden().locate({u"K_Nr"_s}, {10}));
        widgets::DbEdit& box = nameBox(form);
        ASSERT_NO_FATAL_FAILURE(typeName(form, u"Alpha GmbH"_s, written));
        OtherWorkstation other(20, u"Delta"_s);
        ASSERT_TRUE(other.posted()) << other.output().toStdString();
        // Two ticks are enough to bring the other change in, which must not happen while this edit
        // goes on.
        tick();
        tick();
        EXPECT_EQ(box.text(), u"Alpha GmbH"_s);
        EXPECT_EQ(kunden().isEditing(), written);
        EXPECT_EQ(kunden().field(u"K_Nr"_s).asInteger(), 10);
        Q_EMIT box.editingFinished();
        form.post();
        EXPECT_EQ(storedName(10), u"Alpha GmbH"_s);
        // Once the edit is stored, the next tick brings the other change.
        form.grid().setFocus();
        tick();
        EXPECT_EQ(listed(form, 20), u"Delta"_s);
        // Resetting the forms ends the round, and the next showForm builds them anew.
        forms.reset();
    }
}

class KundenFormComingBack : public KundenFormOnTheNetwork {
protected:
    // Customer 10 owes an invoice of 119,00 that its open amount does not
    // count yet; customer 20 stands beside it.
    TF_ListForm& showWithAnUncountedInvoice() {
        auto db = table::aliases::database(u"LumoDB"_s);
        // Both tables are emptied so that each round starts with just the two customers and the
        // one invoice.
        for (const QString& file : {u"Kunden.DB"_s, u"OpKopf.DB"_s})
            db->emptyTable(file);
        addCustomer(10, u"Alpha"_s);
        addCustomer(20, u"Gamma"_s);
        // 119 is owed and nothing is paid, so the open amount, once written, is 119,00.
        addRow(u"OpKopf.DB"_s, {{u"R_ID"_s, 1},
                                {u"R_Nr"_s, u"AR0001"_s},
                                {u"R_KundenNr"_s, 10},
                                {u"R_Brutto"_s, 119.0},
                                {u"O_ZahlSumme"_s, 0.0}});
        TF_ListForm& form = showForm();
        EXPECT_TRUE(kunden().locate({u"K_Nr"_s}, {10}));
        // The open-amount box, K_Rechoffen, is on this page.
        form.showPage(u"Versc&hiedenes"_s);
        return form;
    }
    static widgets::DbEdit& openBox(TF_ListForm& form) {
        return *form.fields()->editorAs<widgets::DbEdit>(u"K_Rechoffen"_s);
    }
    // What the open items do when a payment or an invoice changes what the
    // customer owes: the amount written through a cursor of their own.
    static void writeOpenAmount() {
        // Writes customer 10's open amount from the invoices in OpKopf.DB.
        WritePartnerOpenAmount(table::aliases::database(u"LumoDB"_s), u"OpKopf.DB"_s, 10);
    }
    static void activate(QWidget& window) {
        window.show();
        QApplication::setActiveWindow(&window);
        // The activation is asserted, so the form really loses the front and later regains it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

// While the customer form is hidden or another window is in front, another
// window writes the customer's open amount and another workstation its name.
// Shown again, or active again, the form shows both, on the same customer.
TEST_F(KundenFormComingBack, ItShowsWhatWasWrittenWhileItWasAway) {
    for (const bool hidden : {true, false}) {
        SCOPED_TRACE(hidden ? "shown again" : "active again");
        TF_ListForm& form = showWithAnUncountedInvoice();
        const QString before = openBox(form).text();
        // Before the write, the box shows something other than 119,00.
        ASSERT_NE(before, u"119,00"_s);
        // In the hidden case the form is closed; otherwise this other widget comes to the front.
        QWidget other;
        if (hidden)
            form.close();
        else
            activate(other);
        writeOpenAmount();
        OtherWorkstation elsewhere(10, u"Beta"_s);
        ASSERT_TRUE(elsewhere.posted()) << elsewhere.output().toStdString();
        ASSERT_EQ(openBox(form).text(), before) << "nothing reads it while the form is away";

        // The form is shown again through the same entry that opened it, or made active again.
        if (hidden)
            ShowKundenForm();
        else
            activate(form);
        // Waits for the form's reread instead of a fixed number of events.
        EXPECT_TRUE(QTest::qWaitFor([&] { return openBox(form).text() == u"119,00"_s; }));
        EXPECT_EQ(openBox(form).text(), u"119,00"_s);
        EXPECT_EQ(nameBox(form).text(), u"Beta"_s);
        EXPECT_EQ(listed(form, 10), u"Beta"_s);
        EXPECT_EQ(listed(form, 20), u"Gamma"_s);
        EXPECT_EQ(kunden().field(u"K_Nr"_s).asInteger(), 10) << "the form stays on its customer";
        // The form comes back on the page it was left on.
        EXPECT_EQ(form.currentPage(), u"Versc&hiedenes"_s);
        forms.reset();
    }
}

// The user was typing a customer's name when another window came to the
// front, and the open amount was written meanwhile: active again, the form
// keeps the typed name (in its box or already in the record) and reads
// nothing; stored, the record holds the name and the amount written.
TEST_F(KundenFormComingBack, AnEditInProgressIsKept) {
    for (const bool written : {false, true}) {
        SCOPED_TRACE(written ? "in the record" : "in the box");
        TF_ListForm& form = showWithAnUncountedInvoice();
        widgets::DbEdit& box = nameBox(form);
        form.showPage(u"&Grunddaten"_s);
        ASSERT_NO_FATAL_FAILURE(typeName(form, u"Alpha GmbH"_s, written));
        // While the name is being typed, RereadOnReturn reports that it did not reread, and the
        // box keeps the text.
        EXPECT_FALSE(RereadOnReturn::reread(form));
        EXPECT_EQ(box.text(), u"Alpha GmbH"_s);

        QWidget other;
        activate(other);
        writeOpenAmount();
        // Coming back while the edit goes on reads nothing, so the typed name stays.
        activate(form);
        EXPECT_EQ(box.text(), u"Alpha GmbH"_s);
        EXPECT_EQ(kunden().field(u"K_Nr"_s).asInteger(), 10);
        Q_EMIT box.editingFinished();
        form.post();
        EXPECT_FALSE(kunden().isEditing());
        EXPECT_EQ(storedName(10), u"Alpha GmbH"_s);
        auto stored = open(u"Kunden.DB"_s);
        ASSERT_TRUE(stored->locate({u"K_Nr"_s}, {10}));
        EXPECT_DOUBLE_EQ(stored->field(u"K_Rechoffen"_s).asFloat(), 119.0)
            << "the edit stores what was typed, not the amount it began with";
        // Stored, the form reads what it left alone while the edit went on.
        EXPECT_TRUE(QTest::qWaitFor([&] { return openBox(form).text() == u"119,00"_s; }));
        EXPECT_EQ(openBox(form).text(), u"119,00"_s);
        EXPECT_EQ(kunden().field(u"K_Nr"_s).asInteger(), 10);
        forms.reset();
    }
}

} // namespace
