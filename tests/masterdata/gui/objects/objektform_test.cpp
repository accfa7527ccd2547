/*
 * Tests the object list form, a TF_ListForm built from ObjektListFormDecl over the object table,
 * through the widgets a user would touch. It covers the active filter, the detail grids for
 * activities, emergency services, tenants and open items, number proposal, the customer and
 * address pickers, the print buttons, rights, and how Übernehmen and Abbrechen treat input spread
 * over several pages. The ObjektForm fixture grants rights 10 to 13, installs the rights checker,
 * adds objects, customers and an address, and shows the form. Free helpers answer the next picker,
 * move the object table and find buttons and actions. Hooks in ObjektFormHooksRegistry and
 * RecordRuleHooksRegistry are replaced by recorders and restored by guards when each test ends.
 */
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/numbers/numberproposals.h"
#include "core/data/recordrules.h"
#include "core/datagui/tf_selform.h"
#include "core/files/deleteguard.h"
#include "core/files/programdirs.h"
#include "core/gui/modaldriver.h"
#include "core/messages/messagecatalog.h"
#include "core/messages/syslog.h"
#include "core/rights/rights.h"
#include "core/rights/rightsfile.h"
#include "core/settings/formplacement.h"
#include "masterdata/activities.h"
#include "masterdata/dialogs/pdftextprinter.h"
#include "masterdata/dialogs/pickerfilters.h"
#include "masterdata/dialogs/rtfeditor.h"
#include "masterdata/dialogs/tf_dbrtf.h"
#include "masterdata/dialogs/tf_dbselect.h"
#include "masterdata/gui/hosts/listformdecl.h"
#include "masterdata/gui/hosts/listforms.h"
#include "masterdata/gui/hosts/tf_listform.h"
#include "masterdata/gui/objects/objektform.h"
#include "masterdata/gui/objects/objektformhooks.h"
#include "masterdata/gui/objects/objekttaetigpage.h"
#include "masterdata/gui/tableformfixture.h"
#include "platform/table/table.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbnavigator.h"
#include "platform/widgets/dbrichedit.h"
#include "platform/widgets/fieldform.h"
#include "platform/widgets/userprompts.h"
#include "printing/lists/listbutton.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Fixture that replaces the current user for each test and rebuilds state it changed in TearDown;
// tests may rebuild form to apply new rights or a recording printer.
class ObjektForm : public formtest::TableFormTest {
protected:
    void SetUp() override {
        TableFormTest::SetUp();
        // The user is saved whole, so tests may change any right and TearDown puts the previous
        // user back.
        m_savedUser = CurrentUser;
        CurrentUser = TUserRec();
        for (int right : {10, 11, 12, 13})
            CurrentUser.rights.set(right, rbAllRights);
        // Removed again in TearDown with SetRightsChecker(nullptr), so no later test runs with
        // this checker.
        InstallRightsChecker();
        addRow(u"Objekte.DB"_s, {{u"O_ID"_s, 1},
                                 {u"O_Nr"_s, 10},
                                 {u"O_Aktiv"_s, true},
                                 {u"O_Kunde"_s, 100},
                                 {u"O_Name1"_s, u"Lindenhof"_s},
                                 {u"O_Name2"_s, u"Haus A"_s},
                                 {u"O_Strasse"_s, u"Lindenallee 12"_s},
                                 {u"O_Plz"_s, u"50668"_s},
                                 {u"O_Ort"_s, u"Köln"_s}});
        // Object 20 is inactive, so the active filter hides it; object 0 has no number yet, which
        // the proposal test needs.
        addRow(u"Objekte.DB"_s, {{u"O_ID"_s, 2}, {u"O_Nr"_s, 20}, {u"O_Aktiv"_s, false}});
        addRow(u"Objekte.DB"_s, {{u"O_ID"_s, 3}, {u"O_Nr"_s, 0}, {u"O_Aktiv"_s, true}});
        addRow(u"Kunden.DB"_s, {{u"K_ID"_s, 1},
                                {u"K_Nr"_s, 100},
                                {u"K_Match"_s, u"MEIER"_s},
                                {u"K_Name1"_s, u"Meier GmbH"_s},
                                {u"K_Name2"_s, u"Verwaltung"_s},
                                {u"K_Name3"_s, u"z. Hd. Frau Meier"_s},
                                {u"K_Strasse"_s, u"Hauptstr. 5"_s},
                                {u"K_Plz"_s, u"50667"_s},
                                {u"K_Ort"_s, u"Köln"_s}});
        // Customer 200 is the one the picker tests choose; its match code is what both K_Match
        // boxes must show afterwards.
        addRow(u"Kunden.DB"_s, {{u"K_ID"_s, 2}, {u"K_Nr"_s, 200}, {u"K_Match"_s, u"SCHULZ"_s}});
        addRow(u"Adress.DB"_s, {{u"A_ID"_s, 1},
                                {u"A_Nr"_s, 501},
                                {u"A_Name1"_s, u"Hausbank eG"_s},
                                {u"A_Strasse"_s, u"Ring 1"_s},
                                {u"A_Plz"_s, u"53111"_s},
                                {u"A_Ort"_s, u"Bonn"_s}});
        // Lookups already open were read before these rows existed; only those are refreshed,
        // closed ones read the new rows when opened.
        for (table::Table* lookup : {&dm->TabLUKunden(), &dm->TabLUAdress()})
            if (lookup->isOpen())
                lookup->refresh();
        table::Table& t = dm->TabObjekt();
        if (!t.isOpen())
            t.open();
        // The rows were added through the test's own access, so the open table is refreshed before
        // the form reads it.
        t.refresh();
        form = std::make_unique<TF_ListForm>(ObjektListFormDecl(), t);
        form->show();
    }
    void TearDown() override {
        // The printer is put back only when recordPrints replaced it, so a test that never
        // recorded prints leaves the printer alone.
        form.reset();
        if (m_recordingPrints)
            SetListPrinter(m_previousPrinter);
        SetRightsChecker(nullptr);
        CurrentUser = m_savedUser;
        TableFormTest::TearDown();
    }
    // Walks the filtered object table from its first record and collects O_Nr, 0 when null; it
    // leaves the cursor at the end, so callers locate again before using the record.
    QList<int> listed() {
        table::Table& t = dm->TabObjekt();
        QList<int> nrs;
        // The isEmpty test ends the loop on a table with no rows, where eof alone is not relied
        // on.
        for (t.first(); !t.eof() && !t.isEmpty(); t.next())
            nrs.append(t.field(u"O_Nr"_s).asIntegerOr(0));
        return nrs;
    }
    // Tab texts keep their ampersands, so tests compare captions such as "&Grunddaten" as written.
    QStringList visiblePages() const {
        QStringList pages;
        QTabWidget* tabs = form->fields()->pages();
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->isTabVisible(i))
                pages << tabs->tabText(i);
        return pages;
    }
    // The user clicks into a control: the form comes to the front and the
    // real focus moves.
    void focusOn(QWidget& w) {
        formtest::ShowActive(*form);
        w.setFocus(Qt::MouseFocusReason);
        // Focus is only real once the window is active, so the test waits for it instead of
        // trusting setFocus alone.
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.hasFocus(); }));
    }
    // What a print button handed to the printer.
    struct Print {
        int formType;
        QString entry;
        int tag;
        int objektNr; // -1: none
        QString logName;
    };
    // Print buttons record what they would print in printed; the form is
    // built anew, as its buttons are wired when it is built.
    void recordPrints() {
        m_recordingPrints = true;
        // Builds the button a real press would build, runs the declaration's prepare step on it
        // and records the result in place of printing.
        m_previousPrinter = SetListPrinter([this](TF_TableForm& f, const PrintButtonDecl& decl) {
            ListPrintButton button{decl.formType, decl.entry, decl.tag};
            if (decl.prepare)
                decl.prepare(f, button);
            printed.append({button.formType, button.entry, button.tag,
                            button.args.objektNr.value_or(-1), button.logName});
        });
        // The buttons take the printer when the form is built, so the form is rebuilt after the
        // printer is replaced.
        form.reset();
        form = std::make_unique<TF_ListForm>(ObjektListFormDecl(), dm->TabObjekt());
        form->show();
    }
    // Object 10 with one activity row (id 4, weekdays "12345"), its activity
    // page in front in a form of its own.
    ObjektTaetigPage* weekdayRowOfObject10(QPointer<TF_ListForm>& shown);
    std::unique_ptr<TF_ListForm> form;
    QList<Print> printed;

private:
    TUserRec m_savedUser;
    ListPrinter m_previousPrinter;
    bool m_recordingPrints = false;
};

TEST_F(ObjektForm, OnlyActiveObjectsAreListedWhileTheBoxIsTicked) {
    auto* active = form->findChild<QCheckBox*>(u"cbAktive"_s);
    ASSERT_NE(active, nullptr);
    // The box starts ticked, so the object without number and object 10 are listed and the
    // inactive 20 is not.
    EXPECT_TRUE(active->isChecked());
    EXPECT_EQ(listed(), (QList<int>{0, 10}));
    // The same filter text is used by the object picker, so ticking the box narrows that picker
    // too.
    EXPECT_EQ(ActiveObjectFilter(), u"O_Aktiv='true'"_s) << "the object picker follows";
    active->setChecked(false);
    EXPECT_EQ(listed(), (QList<int>{0, 10, 20}));
    EXPECT_EQ(ActiveObjectFilter(), QString());
    active->setChecked(true);
    EXPECT_EQ(listed(), (QList<int>{0, 10}));
}

TEST_F(ObjektForm, EachDetailGridHoldsTheNavigatorAndTheTimerWorkWhileFocused) {
    const struct {
        const char* page;
        const char* grid;
        const char* table;
    } grids[] = {{"T&ätigkeit", "GridOTaetig", "TabObjTaetig"},
                 {"Notdi&enste", "GridNotdienst", "TabObjND"},
                 {"Mieter", "GridMieter", "TabMieter"}};
    // Both starting states are tried, so the check shows that focus leaving a detail grid restores
    // the state found and does not simply switch timer work on.
    for (bool timerWasOn : {true, false}) {
        timerWasOn ? dm->EnableTimerWork() : dm->DisableTimerWork();
        for (const auto& g : grids) {
            SCOPED_TRACE(g.grid);
            form->showPage(QString::fromUtf8(g.page));
            auto* grid = form->findChild<widgets::DataGrid*>(QString::fromLatin1(g.grid));
            ASSERT_NE(grid, nullptr);
            focusOn(*grid);
            // Focus in a detail grid moves the navigator to that grid's table and pauses timer
            // work.
            EXPECT_EQ(&form->navigator().dataSource().table(),
                      &dm->table(QString::fromLatin1(g.table)));
            EXPECT_FALSE(dm->IsTimerWorkEnabled());
            focusOn(form->grid());
            // Back in the object list, the navigator returns to the object table and timer work is
            // as it was before.
            EXPECT_EQ(&form->navigator().dataSource().table(), &dm->TabObjekt());
            EXPECT_EQ(dm->IsTimerWorkEnabled(), timerWasOn);
        }
    }
}

TEST_F(ObjektForm, ChangingANumberAsksFirstAndAnObjectWithoutNumberGetsOneAtOnce) {
    table::Table& t = dm->TabObjekt();
    ASSERT_TRUE(t.locate({u"O_Nr"_s}, {10}));
    // Object 10 already has a number, so the proposal asks first; the queued No leaves the record
    // out of edit state.
    presenter.answers = {false};
    form->proposeNumber();
    EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Question), QStringList{LoadMessage(65099)});
    EXPECT_FALSE(t.isEditing());

    presenter.boxes.clear();
    ASSERT_TRUE(t.locate({u"O_Nr"_s}, {0}));
    // Computed before the form proposes, while the same numbers are taken, so it is the number the
    // form must give object 0.
    const int expected = ProposeObjektNr();
    form->proposeNumber();
    EXPECT_TRUE(presenter.boxes.isEmpty());
    // The number rule posts a changed number at once.
    EXPECT_EQ(t.field(u"O_Nr"_s).asInteger(), expected);
}

TEST_F(ObjektForm, TheActivityGridOffersItsMenu) {
    ObjektTaetigPage* page = ObjektTaetigPageOf(*form);
    ASSERT_NE(page, nullptr);
    // Separators are left out, so the list is compared with the captions only, in menu order.
    const QStringList items = [&] {
        QStringList texts;
        for (QAction* a : page->menu().actions())
            if (!a->isSeparator())
                texts << a->text();
        return texts;
    }();
    EXPECT_EQ(items, (QStringList{u"nach oben"_s, u"nach unten"_s, u"Tätigkeit hinzufügen"_s,
                                  u"Termin-Vorschau"_s, u"Angebot übernehmen"_s,
                                  u"Kontroll-Liste erstellen"_s, u"Abbruch"_s}));
}

TEST_F(ObjektForm, TheTenantPrintGroupPrintsTheEmergencyServicesWhileTheirPageIsInFront) {
    recordPrints();
    // The list holds 0 and 10 in that order, so the last record is object 10.
    dm->TabObjekt().last(); // object 10
    QGroupBox* box = form->printGroup(u"Mieter"_s);
    ASSERT_NE(box, nullptr);
    QPushButton* druck = nullptr;
    for (QPushButton* b : box->findChildren<QPushButton*>())
        if (b->text() == u"Druck"_s)
            druck = b;
    ASSERT_NE(druck, nullptr);

    // The tenant group's print button changes title and target with the page in front: the
    // emergency-services page prints that page for object 10, any other page prints the tenant
    // list without an object. The repeated first case shows it switches back.
    const struct {
        QString page;
        QString title;
        int formType;
        QString entry;
        int objektNr;
    } cases[] = {
        {u"Notdi&enste"_s, u"Notdienste"_s, 70000, u"PrintObjNotdienst"_s, 10},
        {u"Mieter"_s, u"Mieter"_s, 36000, u"PrintMieterList"_s, -1},
        {u"&Grunddaten"_s, u"Mieter"_s, 36000, u"PrintMieterList"_s, -1},
        {u"Notdi&enste"_s, u"Notdienste"_s, 70000, u"PrintObjNotdienst"_s, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page.toStdString());
        form->showPage(c.page);
        ASSERT_EQ(form->currentPage(), c.page);
        EXPECT_EQ(box->title(), c.title);
        printed.clear();
        druck->click();
        ASSERT_EQ(printed.size(), 1);
        EXPECT_EQ(printed[0].formType, c.formType);
        EXPECT_EQ(printed[0].entry, c.entry);
        EXPECT_EQ(printed[0].objektNr, c.objektNr);
    }
    form.reset();
}

} // namespace

TEST_F(ObjektForm, TabInTheTenantNameGoesToThePhoneAndLeavingTheSubtenantsReturnsToTheGrid) {
    form->showPage(u"Mieter"_s);
    QApplication::setActiveWindow(form.get());
    auto* grid = form->findChild<widgets::DataGrid*>(u"GridMieter"_s);
    ASSERT_NE(grid, nullptr);
    QWidget* phone = nullptr;
    QWidget* subtenants = nullptr;
    // Phone and subtenant editors are searched over every field form, as they belong to the tenant
    // page's own field form and not to the main one.
    for (widgets::FieldForm* fields : form->findChildren<widgets::FieldForm*>())
        if (fields->editor(u"OM_Telefon"_s)) {
            phone = fields->editor(u"OM_Telefon"_s);
            subtenants = fields->editor(u"OM_Untermieter"_s);
        }
    ASSERT_NE(phone, nullptr);
    ASSERT_NE(subtenants, nullptr);

    ASSERT_TRUE(grid->selectField(u"OM_Name"_s));
    grid->setFocus();
    // Tab from the OM_Name column leaves the grid for the phone editor, not for the next column.
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_TRUE(phone->hasFocus());

    subtenants->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(subtenants->hasFocus());
    // A Tab focus reason on the phone stands for leaving the subtenant editor by Tab, which sends
    // the focus back to the tenant grid.
    phone->setFocus(Qt::TabFocusReason);
    // The focus change back to the grid is queued, so events are processed before the check.
    QApplication::processEvents();
    EXPECT_TRUE(grid->hasFocus());
}

namespace {

// The next record lookup chooses the row whose key field holds key, or is
// cancelled when key is invalid.
void answerLookup(const QString& keyField, const QVariant& key) {
    // The handler runs for the next modal window only; any other window is closed after a failure
    // is recorded, so the test does not hang on it.
    WhenModalShown([=](QWidget* modal) {
        auto* d = qobject_cast<TF_DbSelect*>(modal);
        if (!d) {
            ADD_FAILURE() << "unexpected modal window " << modal->metaObject()->className();
            modal->close();
            return;
        }
        if (!key.isValid()) {
            d->btnCancel()->click();
            return;
        }
        EXPECT_TRUE(d->lookupTable()->locate({keyField}, {key}));
        // The picker's grid is synchronised with its table after the locate, so OK takes the
        // located row and not the row the grid showed before.
        d->grid()->followCursor();
        d->btnOK()->click();
    });
}

QStringList addressOf(table::Table& t, const QString& prefix) {
    QStringList lines;
    // Six lines per address in a fixed order; prefix "O_Rg" reads O_RgName1 to O_RgOrt, prefix
    // "O_" reads the object's own O_Name1 to O_Ort.
    for (const char* suffix : {"Name1", "Name2", "Name3", "Strasse", "Plz", "Ort"})
        lines << FieldText(t, prefix + QString::fromLatin1(suffix));
    return lines;
}

// Puts the object table and the form's grid on the object, in the active
// form (whose first activation sorts and goes to the first object).
void goTo(TF_ListForm& form, int objektNr) {
    // Activating a form for the first time sorts it and moves to the first object, so activation
    // must come before the locate or it would undo it.
    if (!form.isActiveWindow())
        formtest::ShowActive(form);
    ASSERT_TRUE(DataModule1().TabObjekt().locate({u"O_Nr"_s}, {objektNr}));
    // The grid follows the table's new cursor, so the form and its pages show the located object.
    form.grid().followCursor();
}

// The activity page of object 10 on the form the main window opens (the
// rules reach that one); the caller deletes the form.
ObjektTaetigPage* activitiesOfObject10(QPointer<TF_ListForm>& shown) {
    // ShowListForm opens the form the main window would open; its pointer is a QPointer so the
    // caller can delete it even if it was closed meanwhile.
    shown = &ShowListForm(u"TF_Objekt"_s);
    goTo(*shown, 10);
    shown->showPage(u"T&ätigkeit"_s);
    return ObjektTaetigPageOf(*shown);
}

// The action of the activity grid's menu with that caption; nullptr when none.
QAction* activityAction(ObjektTaetigPage& page, const QString& caption) {
    // Actions are matched by exact caption; a caption with a mnemonic ampersand must be passed
    // with it.
    for (QAction* a : page.menu().actions())
        if (a->text() == caption)
            return a;
    return nullptr;
}

// Posts the object's customer number so that a case starts from it.
// Stored as the test lays it out: a customer that is gone (left by an
// earlier version) is one of the cases.
void setKunde(TF_ListForm& form, table::Table& t, int objektNr, int kunde) {
    // The customer number is written by SQL straight into the file, past the record rules, so a
    // customer that does not exist, such as 999, can be stored for a case.
    t.database()->execSqlOn(u"Objekte.DB"_s, u"UPDATE Objekte SET O_Kunde = ? WHERE O_Nr = ?"_s,
                            {kunde, objektNr});
    // The open table does not see the SQL change until it is refreshed; goTo then puts the form on
    // the object again.
    t.refresh();
    goTo(form, objektNr);
}

TEST_F(ObjektForm, EachCustomerFieldOpensThePickerWhichWritesTheChosenCustomerUnposted) {
    table::Table& t = dm->TabObjekt();
    QWidget* number = form->fields()->editor(u"O_Kunde"_s);
    ASSERT_NE(number, nullptr);
    const QList<QLineEdit*> names = form->findChildren<QLineEdit*>(u"K_Match"_s);
    // The customer's match code is shown on two pages, once on the first and once on the billing
    // page, so exactly two boxes are expected.
    ASSERT_EQ(names.size(), 2);
    const struct {
        const char* how;
        QString page;
        std::function<void()> open;
    } openers[] = {
        {"Alt+W on the number", u"Fa&ktura"_s,
         [&] { QTest::keyClick(number, Qt::Key_W, Qt::AltModifier); }},
        {"double-click on the number", u"Fa&ktura"_s,
         [&] { QTest::mouseDClick(number, Qt::LeftButton); }},
        {"double-click on the name of the first page", u"&Grunddaten"_s,
         [&] { QTest::mouseDClick(names[0], Qt::LeftButton); }},
        {"Alt+W on the name of the billing page", u"Fa&ktura"_s,
         [&] { QTest::keyClick(names[1], Qt::Key_W, Qt::AltModifier); }},
        {"Alt+W in the grid's customer column", u"&Grunddaten"_s,
         [&] {
             ASSERT_TRUE(form->grid().selectField(u"O_Kunde"_s));
             QTest::keyClick(&form->grid(), Qt::Key_W, Qt::AltModifier);
         }},
    };
    for (const auto& o : openers) {
        SCOPED_TRACE(o.how);
        form->showPage(o.page);
        goTo(*form, 10);
        // Each opener gets its own answer, since the handler serves only the next modal window.
        answerLookup(u"K_Nr"_s, 200);
        o.open();
        // The chosen customer is written without posting, so the object stays in edit state with
        // customer 200 and both match-code boxes show that customer.
        EXPECT_TRUE(t.isEditing());
        EXPECT_EQ(FieldInt(t, u"O_Nr"_s), 10) << "the object stays current";
        EXPECT_EQ(FieldInt(t, u"O_Kunde"_s), 200);
        for (QLineEdit* name : names)
            EXPECT_EQ(name->text(), u"SCHULZ"_s);
        t.cancel();
        // After the cancel the form is told the record changed, so its boxes show the stored
        // customer 100 again before the next opener.
        form->source().notifyRecordChanged();
    }
    EXPECT_TRUE(presenter.boxes.isEmpty());
}

// A customer number typed into "Kunde" must name a customer: one that never
// existed, and one deleted whose papers keep the number, are refused at Tab;
// one deleted meanwhile at another workstation is refused when stored.
TEST_F(ObjektForm, ATypedCustomerNumberNamesACustomerWhenTypedAndWhenStored) {
    // A bill stored under customer 300, which is not in the customer table: the number is still
    // carried by that one document.
    addRow(u"Rechkopf.DB"_s, {{u"R_ID"_s, 1}, {u"R_Nr"_s, u"AR0001"_s}, {u"R_KundenNr"_s, 300}});
    QStringList shown; // the widget kit's error boxes
    // The widget kit's error boxes are collected instead of shown; the scope guard removes the
    // collector when the test ends.
    widgets::setErrorPresenter([&shown](QWidget*, const QString& m) { shown.append(m); });
    const auto restore = qScopeGuard([] { widgets::setErrorPresenter({}); });
    table::Table& t = dm->TabObjekt();
    form->showPage(u"Fa&ktura"_s);
    goTo(*form, 10);
    auto* number = qobject_cast<QLineEdit*>(form->fields()->editor(u"O_Kunde"_s));
    ASSERT_NE(number, nullptr);
    const auto type = [&](const QString& typed) {
        shown.clear();
        // The user types once the refusal's box before has given the focus back.
        number->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return number->hasFocus(); }));
        number->selectAll();
        QTest::keyClicks(number, typed);
        QTest::keyClick(number, Qt::Key_Tab);
        // A refusal is told once the Tab is through.
        QApplication::processEvents();
    };
    const struct {
        QString typed;
        QString refusal;
    } refused[] = {
        {u"99"_s, u"Kunde: Kunde 99 ist nicht vorhanden."_s},
        {u"300"_s,
         u"Kunde: Kunde 300 ist nicht mehr vorhanden (die Nummer trägt nur noch 1 Beleg)."_s},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.typed.toStdString());
        ASSERT_NO_FATAL_FAILURE(type(r.typed));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }));
        EXPECT_EQ(shown, QStringList{r.refusal});
        // A refused number leaves the stored customer 100 in the field and in the box, and the box
        // is no longer marked as modified.
        EXPECT_EQ(FieldInt(t, u"O_Kunde"_s), 100);
        EXPECT_EQ(number->text(), u"100"_s) << "the stored customer shown again";
        EXPECT_FALSE(number->isModified());
    }
    ASSERT_NO_FATAL_FAILURE(type(u"200"_s));
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(FieldInt(t, u"O_Kunde"_s), 200);
    // Another workstation deletes customer 200 before "Übernehmen".
    t.database()->execSqlOn(u"Kunden.DB"_s, u"DELETE FROM Kunden WHERE K_Nr = 200"_s);
    shown.clear();
    QPushButton* post = nullptr;
    for (QPushButton* b : form->findChildren<QPushButton*>())
        if (b->text() == u"Überneh&men"_s)
            post = b;
    ASSERT_NE(post, nullptr);
    post->click();
    EXPECT_EQ(shown, QStringList{u"Kunde: Kunde 200 ist nicht vorhanden."_s});
    // The refused post keeps the record in edit state with the typed 200, and the stored customer
    // remains 100 after the cancel.
    EXPECT_TRUE(t.isEditing()) << "kept to be corrected";
    t.cancel();
    EXPECT_EQ(open(u"Objekte.DB"_s)->lookup({u"O_Nr"_s}, {10}, u"O_Kunde"_s).toInt(), 100);
}

TEST_F(ObjektForm, TheSameCustomerOrNoneFromThePickerLeavesTheObjectOutOfEditState) {
    table::Table& t = dm->TabObjekt();
    QWidget* number = form->fields()->editor(u"O_Kunde"_s);
    ASSERT_NE(number, nullptr);
    form->showPage(u"Fa&ktura"_s);
    const struct {
        const char* what;
        int objektNr;
        // An invalid value makes answerLookup press Cancel; the picker then returns the number it
        // was opened with, 100 or 0.
        QVariant choose; // invalid: cancelled, the picker gives its start number back
        int kunde;
    } cases[] = {
        {"the same customer again", 10, 100, 100},
        {"cancelled on an object with customer", 10, QVariant(), 100},
        {"cancelled on an object without customer: 0 comes back", 0, QVariant(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        goTo(*form, c.objektNr);
        answerLookup(u"K_Nr"_s, c.choose);
        QTest::keyClick(number, Qt::Key_W, Qt::AltModifier);
        // Neither the same customer nor a cancelled choice puts the object into edit state.
        EXPECT_FALSE(t.isEditing());
        EXPECT_EQ(FieldInt(t, u"O_Kunde"_s), c.kunde);
    }
}

TEST_F(ObjektForm, TheAddressTakeOversCopyTheirSourceUnpostedOrTellWhatIsMissing) {
    table::Table& t = dm->TabObjekt();
    const QStringList meier = {u"Meier GmbH"_s,  u"Verwaltung"_s, u"z. Hd. Frau Meier"_s,
                               u"Hauptstr. 5"_s, u"50667"_s,      u"Köln"_s};
    const QStringList objekt = {u"Lindenhof"_s,      u"Haus A"_s, QString(),
                                u"Lindenallee 12"_s, u"50668"_s,  u"Köln"_s};
    const QStringList bank = {u"Hausbank eG"_s, QString(),  QString(),
                              u"Ring 1"_s,      u"53111"_s, u"Bonn"_s};
    // Six null strings, one per address line, for addresses that must stay empty.
    const QStringList empty(6);
    QAction* customerAddress = nullptr;
    // The take-over action lives in the context menu of the O_Name1 editor; a missing menu leaves
    // the action null and the test stops at the assertion.
    if (QMenu* menu = form->fields()->menu(u"O_Name1"_s))
        for (QAction* a : menu->actions())
            if (a->text() == u"Kundenadresse übernehmen"_s)
                customerAddress = a;
    ASSERT_NE(customerAddress, nullptr);
    const auto press = [this](const QString& caption) {
        // The buttons are searched inside the group titled "Adress-Übernahme aus"; a missing
        // caption records a failure instead of clicking nothing unnoticed.
        for (QGroupBox* box : form->findChildren<QGroupBox*>())
            if (box->title() == u"Adress-Übernahme aus"_s)
                for (QPushButton* b : box->findChildren<QPushButton*>())
                    if (b->text() == caption) {
                        b->click();
                        return;
                    }
        ADD_FAILURE() << "no button " << caption.toStdString();
    };
    const struct {
        const char* what;
        int objektNr;
        int kunde; // posted before
        std::function<void()> run;
        QString prefix;
        QStringList address; // of prefix afterwards
        // "-" in a case marks an expected error branch with no error box: the record is not left
        // in edit state, yet nothing is reported.
        QString error;       // empty: none, and the record is left in edit state
    } cases[] = {
        {"Kunde", 10, 100, [&] { press(u"Kunde"_s); }, u"O_Rg"_s, meier, {}},
        {"Kunde without customer", 10, 0, [&] { press(u"Kunde"_s); }, u"O_Rg"_s, empty,
         u"Dem Objekt ist kein Kunde zugewiesen!"_s},
        {"Kunde with an unknown customer", 10, 999, [&] { press(u"Kunde"_s); }, u"O_Rg"_s, empty,
         LoadMessage(64746)},
        {"Objekt", 10, 100, [&] { press(u"Objekt"_s); }, u"O_Rg"_s, objekt, {}},
        {"Kundenadresse übernehmen",
         10,
         100,
         [&] { customerAddress->trigger(); },
         u"O_"_s,
         meier,
         {}},
        {"Kundenadresse übernehmen without customer", 10, 0, [&] { customerAddress->trigger(); },
         u"O_"_s, objekt, u"Dem Objekt ist kein Kunde zugewiesen!"_s},
        {"Adressen",
         10,
         100,
         [&] {
             answerLookup(u"A_Nr"_s, 501);
             press(u"Adressen"_s);
         },
         u"O_Rg"_s,
         bank,
         {}},
        {"Adressen cancelled", 10, 100,
         [&] {
             answerLookup(u"A_Nr"_s, QVariant());
             press(u"Adressen"_s);
         },
         u"O_Rg"_s, empty, u"-"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from its stored customer, written by SQL, with the form on object 10.
        setKunde(*form, t, c.objektNr, c.kunde);
        presenter.boxes.clear();
        c.run();
        EXPECT_EQ(addressOf(t, c.prefix), c.address);
        if (c.error.isEmpty()) {
            EXPECT_TRUE(presenter.boxes.isEmpty());
            // A successful take-over is left unposted and cancelled here, so the next case starts
            // from the stored record.
            EXPECT_TRUE(t.isEditing()) << "left unposted";
            t.cancel();
        } else {
            EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Error),
                      c.error == u"-"_s ? QStringList() : QStringList{c.error});
            EXPECT_FALSE(t.isEditing());
        }
        // After the cancel or the refusal the stored record shows no change: the billing address
        // stays empty and the object's address stays its own.
        EXPECT_EQ(addressOf(t, c.prefix), c.prefix == u"O_"_s ? objekt : empty)
            << "nothing was posted";
    }
}

// "Adressen" under "Adress-Übernahme aus": the address picker opens on the
// sort the user chose last, in the same run and after a restart.
TEST_F(ObjektForm, TheAddressPickersSortSurvivesUsesAndARestart) {
    table::Table& t = dm->TabObjekt();
    const auto pressAdressen = [this] {
        for (QGroupBox* box : form->findChildren<QGroupBox*>())
            if (box->title() == u"Adress-Übernahme aus"_s)
                for (QPushButton* b : box->findChildren<QPushButton*>())
                    if (b->text() == u"Adressen"_s)
                        b->click();
    };
    // Each use: what the picker started with, then the sort the user picks.
    const auto use = [&](const QString& sortBy) -> QString {
        QString startedWith;
        WhenModalShown([&](QWidget* modal) {
            auto* d = qobject_cast<TF_DbSelect*>(modal);
            ASSERT_NE(d, nullptr);
            // The sort the picker opened with is read before the handler changes it; it is the
            // value use returns.
            startedWith = d->sortField();
            if (!sortBy.isEmpty())
                d->sortBy(sortBy);
            ASSERT_TRUE(d->lookupTable()->locate({u"A_Nr"_s}, {501}));
            d->grid()->followCursor();
            d->btnOK()->click();
        });
        EXPECT_TRUE(t.locate({u"O_Nr"_s}, {10}));
        pressAdressen();
        // The taken-over address is cancelled each time, so only the picker's sort carries over
        // from use to use.
        t.cancel();
        return startedWith;
    };
    // Without a saved choice the picker opens sorted by A_Nr; each later use opens on the last
    // sort a user chose.
    EXPECT_EQ(use(u"A_Ort"_s), u"A_Nr"_s) << "nothing kept: by the number";
    EXPECT_EQ(use({}), u"A_Ort"_s);
    EXPECT_EQ(use({}), u"A_Ort"_s) << "kept over a use that chose no sort";

    // Hiding the form writes its placement, which holds the picker's sort beside the form's own
    // sort and grid columns.
    form->hide(); // the program's end writes the placement
    const auto stored =
        ReadFormPlacement(kPlacementFile03, u"Objekt"_s, 0,
                          {u"GridObjekt.Columns"_s, u"lbSort.Caption"_s, u"lbSortAdr.Caption"_s});
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->properties.value(u"lbSortAdr.Caption"_s), u"A_Ort"_s);
    EXPECT_EQ(stored->properties.value(u"lbSort.Caption"_s), u"O_Nr"_s);
    EXPECT_FALSE(stored->properties.value(u"GridObjekt.Columns"_s).isEmpty());

    // A new form stands for the next program start: it must read the stored A_Ort back from the
    // placement.
    form.reset(); // the next start
    form = std::make_unique<TF_ListForm>(ObjektListFormDecl(), t);
    form->show();
    EXPECT_EQ(use(u"A_Name1"_s), u"A_Ort"_s);
    EXPECT_EQ(use({}), u"A_Name1"_s);
}

TEST_F(ObjektForm, AnActivityDraggedFromTheActivityFormIsDroppedOnTheActivityGrid) {
    struct Restore {
        // The drag hook is saved and restored by the destructor, so the next test finds the hook
        // as before.
        std::function<int(const QMimeData&)> previous = ObjektFormHooksRegistry().taetigNrOfDrag;
        ~Restore() { ObjektFormHooksRegistry().taetigNrOfDrag = previous; }
    } restore;
    // As the modules install it beside the activity form.
    ObjektFormHooksRegistry().taetigNrOfDrag = &TaetigNrOfDragData;
    addRow(u"Taetig.DB"_s, {{u"T_ID"_s, 1}, {u"T_Nr"_s, 7}, {u"T_Func"_s, 2}});
    addRow(u"Taetig.DB"_s, {{u"T_ID"_s, 2}, {u"T_Nr"_s, 8}, {u"T_Func"_s, 0}});
    goTo(*form, 10);
    form->showPage(u"T&ätigkeit"_s);
    auto* grid = form->findChild<widgets::DataGrid*>(u"GridOTaetig"_s);
    ASSERT_NE(grid, nullptr);
    QWidget* target = grid->viewport();
    const QPoint at = target->rect().center();

    // Dragging moves over the grid before it drops; it reports whether the grid accepted.
    const auto drag = [&](QMimeData& data) {
        // The enter and drop events start ignored, so an accepted state can only come from the
        // grid; a drop counts only when both were accepted.
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        enter.setDropAction(Qt::IgnoreAction);
        enter.ignore();
        QApplication::sendEvent(target, &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                        Qt::NoModifier);
        drop.ignore();
        QApplication::sendEvent(target, &drop);
        return enter.isAccepted() && drop.isAccepted();
    };
    // Each stored row is rendered as object:activity/function, read straight from the file, so
    // only posted rows are seen.
    const auto stored = [this] {
        QStringList rows;
        auto t = open(u"ObjTaet.db"_s);
        for (t->first(); !t->eof() && !t->isEmpty(); t->next())
            rows << QString::number(FieldInt(*t, u"TS_Objekt"_s)) + u':' +
                        QString::number(FieldInt(*t, u"TS_Taetigkeit"_s)) + u'/' +
                        QString::number(FieldInt(*t, u"TS_Func"_s));
        return rows;
    };

    QMimeData text;
    text.setText(u"7"_s);
    // Plain text carrying "7" is refused, so only data built by TaetigDragData is taken.
    EXPECT_FALSE(drag(text)) << "only activities are taken";
    EXPECT_EQ(stored(), QStringList());

    std::unique_ptr<QMimeData> first(TaetigDragData(7));
    EXPECT_TRUE(drag(*first));
    // The object had no activity row, so the first drop adds one and copies the activity's T_Func
    // 2.
    EXPECT_EQ(stored(), QStringList{u"10:7/2"_s}) << "a new row for the object without any";
    EXPECT_EQ(grid->model()->rowCount(), 1);

    std::unique_ptr<QMimeData> second(TaetigDragData(8));
    EXPECT_TRUE(drag(*second));
    // The second drop replaces the activity of the current row, giving activity 8 with its T_Func
    // 0, and the row is posted.
    EXPECT_EQ(stored(), QStringList{u"10:8/0"_s}) << "the current row takes the activity";
    EXPECT_FALSE(dm->TabObjTaetig().isEditing());
    EXPECT_TRUE(presenter.boxes.isEmpty());
}

TEST_F(ObjektForm, EachPrintButtonPrintsItsFormTypeWithItsArgumentsAndLogLines) {
    recordPrints();
    goTo(*form, 10);
    form->showPage(u"&Grunddaten"_s);

    // The buttons of a group box, or of the bottom strip for an empty group.
    const auto button = [this](const QString& group, const QString& caption) -> QPushButton* {
        QList<QPushButton*> candidates;
        if (group.isEmpty()) {
            for (QPushButton* b : form->findChildren<QPushButton*>())
                if (!qobject_cast<QGroupBox*>(b->parentWidget()))
                    candidates << b;
        } else if (QGroupBox* box = form->printGroup(group)) {
            candidates = box->findChildren<QPushButton*>();
        }
        for (QPushButton* b : candidates)
            if (b->text().remove(u'&') == caption)
                return b;
        return nullptr;
    };
    const struct {
        QString group;
        QString caption;
        Print print;
    } cases[] = {
        {{}, u"Druck"_s, {15000, u"PrintObjList"_s, 0, -1, u"ObjPrint"_s}},
        {{}, u"Vorschau"_s, {15000, u"PrintObjList"_s, 1, -1, u"ObjPrint"_s}},
        {u"Tätigkeit."_s, u"Druck"_s, {16000, u"PrintObjTaetig"_s, 0, 10, {}}},
        {u"Tätigkeit."_s, u"Vorschau"_s, {16000, u"PrintObjTaetig"_s, 1, 10, {}}},
        {u"Objekt-Adr"_s, u"Druck"_s, {17000, u"PrintObjAdressen"_s, 0, -1, u"ObjPrintAdr"_s}},
        {u"Objekt-Adr"_s, u"Vorschau"_s, {17000, u"PrintObjAdressen"_s, 1, -1, u"ObjPrintAdr"_s}},
        {u"Mieter"_s, u"Druck"_s, {36000, u"PrintMieterList"_s, 0, -1, {}}},
        {u"Mieter"_s, u"Vorschau"_s, {36000, u"PrintMieterList"_s, 1, -1, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString(c.group + u' ' + c.caption).toStdString());
        QPushButton* b = button(c.group, c.caption);
        ASSERT_NE(b, nullptr);
        printed.clear();
        b->click();
        ASSERT_EQ(printed.size(), 1);
        EXPECT_EQ(printed[0].formType, c.print.formType);
        EXPECT_EQ(printed[0].entry, c.print.entry);
        EXPECT_EQ(printed[0].tag, c.print.tag);
        EXPECT_EQ(printed[0].objektNr, c.print.objektNr);
        EXPECT_EQ(printed[0].logName, c.print.logName);
    }
    form.reset();
}

} // namespace

namespace {

TEST_F(ObjektForm, AltKAndAltWInTheActivityColumnOpenTheActivityPickerWhateverCaptionsTheFormHas) {
    addRow(u"Taetig.DB"_s, {{u"T_ID"_s, 1}, {u"T_Nr"_s, 7}});
    goTo(*form, 10);
    form->showPage(u"T&ätigkeit"_s);
    auto* grid = form->findChild<widgets::DataGrid*>(u"GridOTaetig"_s);
    ASSERT_NE(grid, nullptr);
    const struct {
        const char* how;
        std::function<void()> open;
    } openers[] = {
        {"Alt+K", [&] { QTest::keyClick(grid, Qt::Key_K, Qt::AltModifier); }},
        {"Alt+W", [&] { QTest::keyClick(grid, Qt::Key_W, Qt::AltModifier); }},
    };
    for (const auto& o : openers) {
        SCOPED_TRACE(o.how);
        // Each opener starts from a fresh row in the activity column; the row is cancelled and the
        // grid's view refreshed afterwards.
        grid->source().insert();
        ASSERT_TRUE(grid->selectField(u"TS_Taetigkeit"_s));
        grid->setFocus();
        const QString page = form->currentPage();
        answerLookup(u"T_Nr"_s, 7);
        o.open();
        EXPECT_EQ(FieldInt(dm->TabObjTaetig(), u"TS_Taetigkeit"_s), 7);
        // Alt+K is also the mnemonic of "Fa&ktura", so the unchanged page shows that the grid took
        // the key before any caption did.
        EXPECT_EQ(form->currentPage(), page) << "no caption's mnemonic took the key";
        dm->TabObjTaetig().cancel();
        grid->source().notifyViewChanged();
    }
}

} // namespace

namespace {

// The object's field, posted.
void postField(table::Table& t, const QString& field, const QVariant& value) {
    // Edits, sets and posts in one step, so the form's record shows the value as stored.
    t.edit();
    t.field(field).setValue(value);
    t.post();
}

TEST_F(ObjektForm, TheReportFormChoiceOffersTheFormsOfTheReportScopeAndShowsTheChosenOnesName) {
    // One report form each of the types 26000, 27000 and 28000, with ids type + 5 and matching
    // comments, none protected.
    for (const int type : {26000, 27000, 28000})
        addRow(u"QrFrmDef.DB"_s, {{u"QF_ID"_s, type + 5},
                                  {u"Q_FormType"_s, type},
                                  {u"Q_Protect"_s, false},
                                  {u"Q_SelectGroup"_s, 0},
                                  {u"Q_Filename"_s, u"F%1.qrf"_s.arg(type + 5)},
                                  {u"Q_Comment"_s, u"Bericht %1"_s.arg(type + 5)}});
    table::Table& t = dm->TabObjekt();
    goTo(*form, 10);
    form->showPage(u"Be&richte"_s);
    auto* name = form->findChild<QLabel*>(u"lbBerichtForm"_s);
    ASSERT_NE(name, nullptr);
    QPushButton* choose = nullptr;
    for (QPushButton* b : form->findChildren<QPushButton*>())
        if (b->text() == u"Druckf&ormular"_s)
            choose = b;
    ASSERT_NE(choose, nullptr);
    const struct {
        QVariant scope;
        int chosen; // 0: cancelled
        int type;
    } cases[] = {{QVariant(), 26005, 26000},
                 {1, 26005, 26000},
                 {2, 27005, 27000},
                 {3, 28005, 28000},
                 {2, 0, 27000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scope.toString().toStdString() + " -> " + std::to_string(c.chosen));
        // The scope is posted together with a cleared form number, then the form is told the
        // record changed, so each case starts from no form chosen.
        postField(t, u"O_BerichtModus"_s, c.scope);
        postField(t, u"O_PrintFormNoKB"_s, QVariant());
        form->source().notifyRecordChanged();
        QList<int> offered;
        WhenModalShown([&](QWidget* modal) {
            auto* d = qobject_cast<TF_SelForm*>(modal);
            if (!d) {
                ADD_FAILURE() << "unexpected modal window";
                modal->close();
                return;
            }
            for (int r = 0; r < d->grid()->rowCount(); ++r) {
                const int id = d->grid()->item(r, 0)->text().toInt();
                // Integer division reduces an offered id to its type: 27005 / 1000 * 1000 gives
                // 27000.
                offered << id / 1000 * 1000;
                if (id == c.chosen)
                    d->grid()->selectRow(r);
            }
            c.chosen != 0 ? d->accept() : d->reject();
        });
        choose->click();
        ASSERT_FALSE(offered.isEmpty());
        // No scope and scope 1 both offer only the 26000 forms; scopes 2 and 3 offer only 27000
        // and 28000.
        EXPECT_EQ(QSet<int>(offered.begin(), offered.end()), QSet<int>{c.type});
        EXPECT_EQ(t.isEditing(), c.chosen != 0) << "left unposted";
        // A chosen form is written unposted and its comment shown in the label; after a cancel the
        // field reads 0 and the label stays empty.
        EXPECT_EQ(FieldInt(t, u"O_PrintFormNoKB"_s), c.chosen);
        EXPECT_EQ(name->text(), c.chosen != 0 ? u"Bericht %1"_s.arg(c.chosen) : QString());
        if (t.isEditing())
            t.cancel();
    }
}

TEST_F(ObjektForm, NotesAreEditedUnderTheObjectsCaptionWhichComesBackAfterwards) {
    goTo(*form, 10);
    const QString caption = form->windowTitle();
    QString captionWhileOpen;
    WhenModalShown([&](QWidget* modal) {
        // The caption is read while the notes editor is open, since the form changes it only for
        // that time.
        captionWhileOpen = form->windowTitle();
        modal->close();
    });
    QPushButton* notes = form->button(u"Notizen"_s);
    ASSERT_NE(notes, nullptr);
    notes->click();
    EXPECT_EQ(captionWhileOpen, u"Notizen bearbeiten [Objekt 10]"_s);
    EXPECT_EQ(form->windowTitle(), caption);
    // Opening and closing the notes leaves the object record out of edit state.
    EXPECT_FALSE(dm->TabObjekt().isEditing());
}

// The notes' editor prints with the objects' print right, as every print of
// the objects window does: a user who may only look (or also change) finds
// its printer icon grey, is told which right he lacks when he reaches the
// print anyway, and no file is written; with "drucken" the note prints.
TEST_F(ObjektForm, TheNotesPrintNeedsThePrintRightOfTheObjects) {
    rtftest::PdfTextPrinter printer(path(u"notizen.pdf"_s));
    const QString refusal = u"Sie haben keine Berechtigung für diese Funktion.\rFunktion 10 "
                            u"„Objektverwaltung“, Recht „drucken“"_s;
    for (const auto& u : rtftest::kTextPrintUsers) {
        SCOPED_TRACE(u.user);
        CurrentUser.rights.set(10, u.rights);
        form.reset();
        // Rights are taken when the form is built, so the form is rebuilt for each user.
        form = std::make_unique<TF_ListForm>(ObjektListFormDecl(), dm->TabObjekt());
        formtest::ShowActive(*form);
        goTo(*form, 10);
        // Old output is removed and counters reset, so each user's result comes from this user's
        // attempt only.
        QFile::remove(printer.pdf);
        printer.asked = 0;
        presenter.boxes.clear();
        // Set to the opposite of the expected value, so if no editor window appears the check on
        // iconEnabled fails.
        bool iconEnabled = !u.prints;
        QString iconTip;
        WhenModalShown([&](QWidget* modal) {
            auto* editor = qobject_cast<TRtfEditorBase*>(modal);
            ASSERT_NE(editor, nullptr);
            QAction* print = editor->action(u"btnPrint"_s);
            ASSERT_NE(print, nullptr);
            iconEnabled = print->isEnabled();
            iconTip = print->toolTip();
            if (iconEnabled)
                print->trigger();
            else
                editor->btnPrintClick(); // reached anyway
            modal->close();
        });
        QPushButton* notes = form->button(u"Notizen"_s);
        ASSERT_NE(notes, nullptr);
        notes->click();
        EXPECT_EQ(iconEnabled, u.prints);
        if (u.prints) {
            EXPECT_EQ(printer.asked, 1);
            EXPECT_GT(QFileInfo(printer.pdf).size(), 0);
            EXPECT_TRUE(presenter.texts(MessagePresenter::Kind::Info).isEmpty());
        } else {
            // The tooltip shows the same refusal with line feeds where the message has carriage
            // returns.
            EXPECT_EQ(iconTip, QString(refusal).replace(u'\r', u'\n'));
            EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Info), QStringList{refusal});
            EXPECT_EQ(printer.asked, 0);
            EXPECT_FALSE(QFileInfo::exists(printer.pdf));
        }
    }
}

TEST_F(ObjektForm, StockAndDocumentsWriteTheirLogLinesAroundTheirForms) {
    const QString savedLog = LogFileName;
    const bool savedEnabled = LogEnabled;
    LogFileName = path(u"Syslog.txt"_s);
    LogEnabled = true;
    struct Restore {
        std::function<void(int, int)> previous = ObjektFormHooksRegistry().showArtikelForm;
        ~Restore() { ObjektFormHooksRegistry().showArtikelForm = previous; }
    } restore;
    QList<std::pair<int, int>> stocks;
    // The stock hook writes its own log line, so its place in the log shows that it runs between
    // the IN and OUT lines.
    ObjektFormHooksRegistry().showArtikelForm = [&](int objId, int objNr) {
        WriteLog(u"Artikel"_s);
        stocks.append({objId, objNr});
    };
    goTo(*form, 10);
    // The documents window is modal; the handler closes it at once so the click returns.
    WhenModalShown([](QWidget* modal) { modal->close(); });
    form->button(u"Dokum."_s)->click();
    form->button(u"Lager"_s)->click();
    // The log settings are put back before reading, as the lines are already in the test's log
    // file.
    LogFileName = savedLog;
    LogEnabled = savedEnabled;

    // The stock hook gets the object's id 1 and number 10.
    EXPECT_EQ(stocks, (QList<std::pair<int, int>>{{1, 10}}));
    QFile log(path(u"Syslog.txt"_s));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    QStringList messages;
    for (const QByteArray& line : log.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            messages << QString::fromLatin1(line).section(u'>', 1).trimmed();
    EXPECT_EQ(messages, (QStringList{u"ObjDoku IN"_s, u"ObjDoku OUT"_s, u"ObjLager IN"_s,
                                     u"Artikel"_s, u"ObjLager OUT"_s}));
}

TEST_F(ObjektForm, TheRightsOfFunctionsTenToThirteenShowButtonsAndPages) {
    const struct {
        const char* what;
        int right10, right11, right12, right13;
        bool druck, lager, dokum, faktura, offen, menus;
    } cases[] = {
        {"all rights", rbAllRights, rbAllRights, rbAllRights, rbAllRights, true, true, true, true,
         true, true},
        {"no print, no export, no 11 to 13", rbAllRights & ~(rbPrint | rbExport), 0, 0, 0, false,
         false, false, false, false, true},
        {"no edit", rbAllRights & ~rbEdit, rbAllRights, rbAllRights, rbAllRights, true, true, true,
         true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CurrentUser.rights.set(10, c.right10);
        CurrentUser.rights.set(11, c.right11);
        CurrentUser.rights.set(12, c.right12);
        CurrentUser.rights.set(13, c.right13);
        // The form is rebuilt for each case, because rights shape its pages, buttons and menus
        // when it is built.
        form.reset();
        form = std::make_unique<TF_ListForm>(ObjektListFormDecl(), dm->TabObjekt());
        formtest::ShowActive(*form);
        const QStringList pages = visiblePages();
        EXPECT_EQ(pages.contains(u"Fa&ktura"_s), c.faktura);
        EXPECT_EQ(pages.contains(u"Offene Posten"_s), c.offen);
        EXPECT_FALSE(pages.contains(u"Extras"_s));
        EXPECT_EQ(form->button(u"Lager"_s)->isVisible(), c.lager);
        EXPECT_EQ(form->button(u"Dokum."_s)->isVisible(), c.dokum);
        // Without the edit right on 10 the editors offer no context menu at all.
        const Qt::ContextMenuPolicy menus = c.menus ? Qt::CustomContextMenu : Qt::NoContextMenu;
        EXPECT_EQ(form->fields()->editor(u"O_Name1"_s)->contextMenuPolicy(), menus);
        // The activities' menu stays for its preview, which changes nothing;
        // what writes is grey without the right.
        ObjektTaetigPage& activities = *ObjektTaetigPageOf(*form);
        EXPECT_EQ(activities.grid().contextMenuPolicy(), Qt::CustomContextMenu);
        EXPECT_EQ(activities.findChild<QAction*>(u"nach oben"_s)->isEnabled(), c.menus);
        EXPECT_TRUE(activities.findChild<QAction*>(u"Termin-Vorschau"_s)->isEnabled());
        for (const QString& group : {u"Tätigkeit."_s, u"Objekt-Adr"_s, u"Mieter"_s})
            for (QPushButton* b : form->printGroup(group)->findChildren<QPushButton*>())
                EXPECT_EQ(b->isVisible(), b->text() == u"Vorschau"_s || c.druck)
                    << group.toStdString() << ' ' << b->text().toStdString();
    }
}

TEST_F(ObjektForm, TheFormShowsItsNinePagesAndOpensTheDetailTablesOnlyWhileShown) {
    EXPECT_EQ(visiblePages(), (QStringList{u"&Grunddaten"_s, u"Ans&prechp."_s, u"Ob&jektdaten"_s,
                                           u"T&ätigkeit"_s, u"Be&richte"_s, u"Fa&ktura"_s,
                                           u"Notdi&enste"_s, u"Mieter"_s, u"Offene Posten"_s}));
    const QList<table::Table*> details = {&dm->TabMieter(), &dm->TabObjND(), &dm->TabObjTour(),
                                          &dm->TabObjTaetig()};
    for (bool timerWasOn : {true, false}) {
        SCOPED_TRACE(timerWasOn ? "timer work on" : "timer work off");
        for (table::Table* t : details)
            EXPECT_TRUE(t->isOpen());
        timerWasOn ? dm->EnableTimerWork() : dm->DisableTimerWork();
        form->showPage(u"Mieter"_s);
        auto* grid = form->findChild<widgets::DataGrid*>(u"GridMieter"_s);
        focusOn(*grid);
        EXPECT_FALSE(dm->IsTimerWorkEnabled());
        form->hide();
        for (table::Table* t : details)
            EXPECT_FALSE(t->isOpen());
        // Timer work paused by the focus in the tenant grid is given back as found when the form
        // is hidden.
        EXPECT_EQ(dm->IsTimerWorkEnabled(), timerWasOn) << "closing gives it back as found";
        EXPECT_EQ(&form->navigator().dataSource().table(), &dm->TabObjekt());
        // Shown again so the next pass starts with the detail tables open.
        form->show();
    }
}

TEST_F(ObjektForm, ARefusedDetailRowKeepsTheFormOpenUntilItIsMendedOrCancelled) {
    goTo(*form, 10);
    table::Table& activities = dm->TabObjTaetig();
    activities.append();
    // Typed into, but without an activity: the rules refuse the row.
    activities.field(u"TS_Param"_s).setValue(u"Treppenhaus"_s);
    QString shown;
    WhenModalShown([&shown](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            shown = box->text();
        modal->close();
    });
    // Closing tries to store the row, is refused and keeps the form open with the error box.
    form->reject();
    EXPECT_TRUE(form->isVisible()) << "the row can still be mended";
    EXPECT_EQ(shown, InvalidObjTaetigText());
    EXPECT_TRUE(activities.isOpen());
    EXPECT_TRUE(activities.isEditing());

    // The row refused by the close is the page's input: "Abbrechen" drops
    // it, also while its grid holds no focus.
    form->showPage(u"T&ätigkeit"_s);
    QPushButton* abbrechen = form->button(u"&Abbrechen"_s);
    ASSERT_NE(abbrechen, nullptr);
    // Abbrechen on the activity page drops the refused row even though its grid has no focus.
    abbrechen->click();
    EXPECT_FALSE(activities.isEditing());
    form->reject();
    EXPECT_FALSE(form->isVisible());
    // Once the form is closed the detail tables are closed, so the unfinished row does not outlive
    // it.
    EXPECT_FALSE(activities.isOpen()) << "nothing half-edited outlives the form";
    form->show(); // opens again without an error
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(activities.isOpen());
    EXPECT_FALSE(activities.isEditing());

    // A row begun and left with nothing in it holds nothing to store or to
    // refuse: the close lets it go without a word.
    shown.clear();
    activities.append();
    // A new row with nothing typed is dropped on close without a message and nothing is stored.
    form->reject();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(shown.isEmpty()) << shown.toStdString();
    EXPECT_EQ(open(u"ObjTaet.db"_s)->recordCount(), 0);
}

TEST_F(ObjektForm, SettledOpenItemsAreLightGreenTheOthersWhite) {
    const struct {
        int id;
        bool settled;
    } items[] = {{1, true}, {2, false}, {3, true}};
    for (const auto& i : items)
        addRow(u"OpKopf.DB"_s, {{u"R_ID"_s, i.id},
                                {u"R_Nr"_s, u"R-%1"_s.arg(i.id)},
                                {u"R_ObjektNr"_s, 10},
                                {u"R_DatumDruck"_s, QDate(2026, 1, i.id)},
                                {u"O_Erledigt"_s, i.settled}});
    goTo(*form, 10);
    form->showPage(u"Offene Posten"_s);
    auto* grid = form->findChild<widgets::DataGrid*>(u"GridOP"_s);
    ASSERT_NE(grid, nullptr);
    // The three open items of object 10 are expected in the grid in the order they were added.
    ASSERT_EQ(grid->model()->rowCount(), 3);
    for (int row = 0; row < 3; ++row) {
        const QColor color =
            grid->model()->index(row, 0).data(Qt::BackgroundRole).value<QBrush>().color();
        // Settled items are drawn with a light green background, the others white; only the first
        // column's cell is checked.
        EXPECT_EQ(color, items[row].settled ? QColor(0x66, 0xEE, 0x66) : QColor(Qt::white)) << row;
    }
}

TEST_F(ObjektForm, ANewActivityRowFocusesTheActivityColumnAndAddingNeedsTheFirstTwoColumns) {
    addRow(u"Taetig.DB"_s, {{u"T_ID"_s, 1}, {u"T_Nr"_s, 7}});
    addRow(u"ObjTaet.db"_s, {{u"TS_ID"_s, 1}, {u"TS_Objekt"_s, 10}, {u"TS_Taetigkeit"_s, 7}});
    // The fixture's form is deleted, so the form opened through the main window is the only one,
    // and the record rules reach it.
    form.reset();
    QPointer<TF_ListForm> shown;
    // The shown form is deleted when the test ends, whether or not it succeeded.
    const auto close = qScopeGuard([&] { delete shown.data(); });
    ObjektTaetigPage* page = activitiesOfObject10(shown);
    ASSERT_NE(page, nullptr);
    widgets::DataGrid& grid = page->grid();
    ASSERT_EQ(grid.model()->rowCount(), 1);
    QAction* adding = activityAction(*page, u"Tätigkeit hinzufügen"_s);
    ASSERT_NE(adding, nullptr);
    for (int column = 0; column < grid.model()->columnCount(); ++column) {
        SCOPED_TRACE(column);
        grid.setCurrentIndex(grid.model()->index(0, column));
        Q_EMIT grid.customContextMenuRequested(QPoint(4, 4));
        // The context menu is opened on each column in turn; adding a row is offered only from the
        // first two columns.
        EXPECT_EQ(adding->isEnabled(), column <= 1);
        page->menu().hide();
    }

    ASSERT_TRUE(grid.selectField(u"TS_StartDatum"_s));
    // A new row is inserted while another column is selected, to show that the rules move the
    // selection to the activity column.
    grid.source().insert(); // the rules focus the activity column of the new row
    EXPECT_EQ(grid.selectedField(), u"TS_Taetigkeit"_s);
    dm->TabObjTaetig().cancel();
    // The focus hook is keyed by table name plus field name; a known field selects its column.
    RecordRuleHooksRegistry().focusField(u"TabObjTaetigTS_StartDatum"_s);
    EXPECT_EQ(grid.selectedField(), u"TS_StartDatum"_s);
    // A key naming a field the grid does not have leaves the selection where it was.
    RecordRuleHooksRegistry().focusField(u"TabObjTaetigNichtDa"_s);
    EXPECT_EQ(grid.selectedField(), u"TS_StartDatum"_s);
}

} // namespace

namespace {

TEST_F(ObjektForm, TheActivityGridListsTheCurrentObjectsRowsOnly) {
    addRow(u"Taetig.DB"_s, {{u"T_ID"_s, 1}, {u"T_Nr"_s, 7}});
    addRow(u"ObjTaet.db"_s, {{u"TS_ID"_s, 1}, {u"TS_Objekt"_s, 10}, {u"TS_Taetigkeit"_s, 7}});
    addRow(u"ObjTaet.db"_s, {{u"TS_ID"_s, 2}, {u"TS_Objekt"_s, 10}, {u"TS_Taetigkeit"_s, 7}});
    form.reset();
    form = std::make_unique<TF_ListForm>(ObjektListFormDecl(), dm->TabObjekt());
    form->show();
    form->showPage(u"T&ätigkeit"_s);
    auto* grid = form->findChild<widgets::DataGrid*>(u"GridOTaetig"_s);
    ASSERT_NE(grid, nullptr);
    // Object 10 shows its two rows, object 0 none, and object 10 again two, so the grid follows
    // the current object each time.
    for (const auto& [objektNr, rows] : {std::pair{10, 2}, std::pair{0, 0}, std::pair{10, 2}}) {
        SCOPED_TRACE(objektNr);
        goTo(*form, objektNr);
        EXPECT_EQ(grid->model()->rowCount(), rows);
    }
}

} // namespace

namespace {

TEST_F(ObjektForm, EachActivityColumnOpensItsOwnEditorOrNone) {
    addRow(u"Taetig.DB"_s, {{u"T_ID"_s, 1}, {u"T_Nr"_s, 7}, {u"T_Func"_s, 0}});
    addRow(u"ObjTaet.db"_s, {{u"TS_ID"_s, 1},
                             {u"TS_Objekt"_s, 10},
                             {u"TS_Taetigkeit"_s, 7},
                             {u"TS_Modus"_s, 1},
                             {u"TS_Func"_s, 0}});
    goTo(*form, 10);
    form->showPage(u"T&ätigkeit"_s);
    auto* grid = form->findChild<widgets::DataGrid*>(u"GridOTaetig"_s);
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->model()->rowCount(), 1);
    const struct {
        QString field;
        QString opened; // the modal window's class and caption; empty: none
    } cases[] = {
        {u"TS_Taetigkeit"_s, u"TF_DbSelect"_s},
        {u"TsTaetigname"_s, u"TF_DbSelect"_s},
        {u"TS_StartDatum"_s, u"TF_Kalender"_s},
        {u"ModusName"_s, u"TF_DbSelect Ausführungsintervall auswählen"_s},
        {u"TS_Wtag"_s, {}},
        {u"TS_ServiceID"_s, {}},
        {u"TS_Param"_s, {}}, // "Formularvorlagen bearbeiten" only for form printing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field.toStdString());
        ASSERT_TRUE(grid->selectField(c.field));
        QString opened;
        // The timer polls every 5 ms for a visible modal window, records its class and closes it;
        // it is stopped after the key, so nothing waits when no window opens.
        QTimer poll; // a local timer: nothing is left waiting when no window opens
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            opened = QString::fromLatin1(modal->metaObject()->className());
            // Only the ModusName picker is told apart by its caption, since it has the same class
            // as the activity picker.
            if (c.field == u"ModusName"_s)
                opened += u' ' + modal->windowTitle();
            modal->close();
        });
        poll.start();
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_K, Qt::AltModifier);
        poll.stop();
        EXPECT_EQ(opened, c.opened) << opened.toStdString();
        // Closing any of the editors leaves the activity row out of edit state.
        EXPECT_FALSE(dm->TabObjTaetig().isEditing()) << "closing the editor changes nothing";
    }
}

} // namespace

namespace {

// A user who may only look at objects gets no editor of the activity grid,
// however he reaches it: nothing opens, he learns at once which right is
// missing, and the row stays as it is.
TEST_F(ObjektForm, WithoutTheEditRightNoActivityEditorOpensAndTheMissingRightIsNamed) {
    addRow(u"Taetig.DB"_s, {{u"T_ID"_s, 1}, {u"T_Nr"_s, 7}, {u"T_Func"_s, 0}});
    addRow(u"ObjTaet.db"_s, {{u"TS_ID"_s, 1},
                             {u"TS_Objekt"_s, 10},
                             {u"TS_Taetigkeit"_s, 7},
                             {u"TS_Modus"_s, 1},
                             {u"TS_Func"_s, 0}});
    // View and print without edit on 10; the form is rebuilt so that it takes these rights.
    CurrentUser.rights.set(10, rbView | rbPrint);
    form.reset();
    form = std::make_unique<TF_ListForm>(ObjektListFormDecl(), dm->TabObjekt());
    formtest::ShowActive(*form);
    goTo(*form, 10);
    form->showPage(u"T&ätigkeit"_s);
    auto* grid = form->findChild<widgets::DataGrid*>(u"GridOTaetig"_s);
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->model()->rowCount(), 1);
    const QString refusal = u"Sie haben keine Berechtigung für diese Funktion.\rFunktion 10 "
                            u"„Objektverwaltung“, Recht „ändern“"_s;
    const struct {
        const char* how;
        std::function<void()> open;
    } openers[] = {
        {"double-click",
         [&] {
             // As the mouse sends it: a click, then the second press.
             const QPoint at = grid->visualRect(grid->currentIndex()).center();
             QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
             QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
         }},
        {"Alt+K", [&] { QTest::keyClick(grid, Qt::Key_K, Qt::AltModifier); }},
        {"Alt+W", [&] { QTest::keyClick(grid, Qt::Key_W, Qt::AltModifier); }},
    };
    for (const QString& field :
         {u"TS_Taetigkeit"_s, u"TsTaetigname"_s, u"TS_StartDatum"_s, u"ModusName"_s}) {
        // Every opener is tried on each of the four columns that have editors, with the boxes
        // cleared for each try.
        for (const auto& o : openers) {
            SCOPED_TRACE(field.toStdString() + " " + o.how);
            ASSERT_TRUE(grid->selectField(field));
            grid->setFocus();
            presenter.boxes.clear();
            QString opened;
            QTimer poll; // a local timer: nothing is left waiting when no window opens
            poll.setInterval(5);
            QObject::connect(&poll, &QTimer::timeout, [&] {
                QWidget* modal = QApplication::activeModalWidget();
                if (!modal || !modal->isVisible())
                    return;
                opened = QString::fromLatin1(modal->metaObject()->className());
                modal->close();
            });
            poll.start();
            o.open();
            poll.stop();
            EXPECT_TRUE(opened.isEmpty()) << opened.toStdString();
            // Each attempt produces exactly one info box, naming function 10 and the missing right
            // to change.
            EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Info), QStringList{refusal});
            // No editor wrote a choice into the row (the click before the
            // double-click may have opened the cell itself).
            EXPECT_EQ(FieldInt(dm->TabObjTaetig(), u"TS_Taetigkeit"_s), 7);
            EXPECT_EQ(FieldInt(dm->TabObjTaetig(), u"TS_Modus"_s), 1);
            // The grid's cell edit and any edit state are ended, so the next attempt starts from
            // an unchanged row.
            grid->cancelEdit();
            if (dm->TabObjTaetig().isEditing())
                dm->TabObjTaetig().cancel();
        }
    }
    // The stored row is read from the file, so the check does not rely on the open table's buffer.
    auto stored = open(u"ObjTaet.db"_s);
    ASSERT_TRUE(stored->locate({u"TS_ID"_s}, {1}));
    EXPECT_EQ(FieldInt(*stored, u"TS_Taetigkeit"_s), 7);
    EXPECT_EQ(FieldInt(*stored, u"TS_Modus"_s), 1);
}

// With the focus in a detail grid the object stays highlighted in the list:
// the question before the delete names the row that goes, and only it goes.
TEST_F(ObjektForm, TheDeleteQuestionOfADetailGridNamesTheRowThatGoes) {
    // One row per detail grid, all for object 10, each with the name the delete question must
    // quote.
    addRow(u"Taetig.DB"_s, {{u"T_ID"_s, 1}, {u"T_Nr"_s, 7}, {u"T_Match"_s, u"FENSTER"_s}});
    addRow(u"ObjTaet.db"_s, {{u"TS_ID"_s, 1}, {u"TS_Objekt"_s, 10}, {u"TS_Taetigkeit"_s, 7}});
    addRow(u"Notdnst.DB"_s, {{u"ND_ID"_s, 7}, {u"ND_Nr"_s, 7}, {u"ND_Match"_s, u"ELEKTRO"_s}});
    addRow(u"ObjektND.db"_s, {{u"OND_ID"_s, 1}, {u"OND_ObjNr"_s, 10}, {u"OND_NdNr"_s, 7}});
    addRow(u"OMieter.DB"_s, {{u"OM_ID"_s, 1}, {u"OM_Onr"_s, 10}, {u"OM_Name"_s, u"Müller"_s}});
    form.reset();
    form = std::make_unique<TF_ListForm>(ObjektListFormDecl(), dm->TabObjekt());
    form->show();
    const struct {
        const char* page;
        const char* grid;
        const char* file;
        QString question;
    } cases[] = {
        {"T&ätigkeit", "GridOTaetig", "ObjTaet.db",
         u"Möchten Sie die Tätigkeit „FENSTER“ aus dem Objekt löschen?"_s},
        {"Notdi&enste", "GridNotdienst", "ObjektND.db",
         u"Möchten Sie den Notdienst „ELEKTRO“ aus dem Objekt löschen?"_s},
        {"Mieter", "GridMieter", "OMieter.DB", u"Möchten Sie den Mieter „Müller“ löschen?"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.grid);
        goTo(*form, 10);
        form->showPage(QString::fromUtf8(c.page));
        auto* grid = form->findChild<widgets::DataGrid*>(QString::fromLatin1(c.grid));
        ASSERT_NE(grid, nullptr);
        ASSERT_EQ(grid->model()->rowCount(), 1);
        focusOn(*grid);
        for (const bool yes : {false, true}) {
            presenter.boxes.clear();
            presenter.answers = {yes};
            // The navigator's Delete works on the focused grid's table, since focus moved it
            // there.
            form->navigator().click(widgets::DbNavigator::Delete);
            EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Question), QStringList{c.question});
            // No keeps the row, Yes deletes it; the object list stays unchanged either way.
            EXPECT_EQ(open(QString::fromLatin1(c.file))->recordCount(), yes ? 0 : 1);
        }
        focusOn(form->grid());
        EXPECT_EQ(listed(), (QList<int>{0, 10})) << "the object stays";
    }
}

TEST_F(ObjektForm, TheEmergencyServicePickerRefusesOneTheObjectHasAndWritesAnother) {
    for (const int nr : {7, 8, 9})
        addRow(u"Notdnst.DB"_s, {{u"ND_ID"_s, nr}, {u"ND_Nr"_s, nr}});
    addRow(u"ObjektND.db"_s, {{u"OND_ID"_s, 1}, {u"OND_ObjNr"_s, 10}, {u"OND_NdNr"_s, 7}});
    addRow(u"ObjektND.db"_s, {{u"OND_ID"_s, 2}, {u"OND_ObjNr"_s, 10}, {u"OND_NdNr"_s, 8}});
    struct Restore {
        // The emergency-service picker hook is replaced for this test and restored by the
        // destructor.
        std::function<int(int)> previous = RecordRuleHooksRegistry().selectNotdienst;
        ~Restore() { RecordRuleHooksRegistry().selectNotdienst = previous; }
    } restore;
    int answer = 0;
    QList<int> offered;
    // The replacement records the number it was opened with and returns the case's answer in place
    // of a choice.
    RecordRuleHooksRegistry().selectNotdienst = [&](int typed) {
        offered << typed;
        return answer;
    };
    goTo(*form, 10);
    form->showPage(u"Notdi&enste"_s);
    auto* grid = form->findChild<widgets::DataGrid*>(u"GridNotdienst"_s);
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->model()->rowCount(), 2);
    table::Table& t = dm->TabObjND();
    // The cursor is put on the row with service 8, which is the number the picker is opened with.
    ASSERT_TRUE(t.locate({u"OND_NdNr"_s}, {8}));
    grid->followCursor();
    focusOn(*grid);
    const struct {
        int answer;
        QStringList errors;
        bool editing;
        int nr;
    } cases[] = {
        {7, {u"Dieser Notdienst ist bereits in der Liste enthalten!"_s}, false, 8},
        {0, {}, false, 8},
        {8, {}, false, 8},
        {9, {}, true, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        presenter.boxes.clear();
        offered.clear();
        answer = c.answer;
        // The box of the case before hands the focus back.
        ASSERT_TRUE(QTest::qWaitFor([&] { return grid->hasFocus(); }));
        QTest::keyClick(grid, Qt::Key_W, Qt::AltModifier);
        EXPECT_EQ(offered, QList<int>{8}) << "opened on the row's number";
        EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Error), c.errors);
        EXPECT_EQ(t.isEditing(), c.editing);
        EXPECT_EQ(FieldInt(t, u"OND_NdNr"_s), c.nr);
    }
    // The last case leaves the row in edit state, so it is cancelled here.
    t.cancel();
}

} // namespace

namespace {

// The fields beside the emergency services only show the chosen service: a
// click into one leaves the list, and Esc there closes the form as
// "Schließen" does, storing the row changed in the list instead of taking
// it back.
TEST_F(ObjektForm, EscAfterAClickBesideTheEmergencyServicesStoresTheChangedRow) {
    addRow(u"Notdnst.DB"_s, {{u"ND_ID"_s, 7}, {u"ND_Nr"_s, 7}, {u"ND_Name1"_s, u"Elektro"_s}});
    addRow(u"Notdnst.DB"_s, {{u"ND_ID"_s, 9}, {u"ND_Nr"_s, 9}, {u"ND_Name1"_s, u"Sanitär"_s}});
    addRow(u"ObjektND.db"_s, {{u"OND_ID"_s, 1}, {u"OND_ObjNr"_s, 10}, {u"OND_NdNr"_s, 7}});
    struct Restore {
        std::function<int(int)> previous = RecordRuleHooksRegistry().selectNotdienst;
        ~Restore() { RecordRuleHooksRegistry().selectNotdienst = previous; }
    } restore;
    // The hook always answers 9, so Alt+W in the grid changes the row from 7 to 9.
    RecordRuleHooksRegistry().selectNotdienst = [](int) { return 9; };
    goTo(*form, 10);
    form->showPage(u"Notdi&enste"_s);
    auto* grid = form->findChild<widgets::DataGrid*>(u"GridNotdienst"_s);
    ASSERT_NE(grid, nullptr);
    QWidget* name = nullptr;
    for (widgets::FieldForm* fields : form->findChildren<widgets::FieldForm*>())
        if (fields->editor(u"ND_Name1"_s))
            name = fields->editor(u"ND_Name1"_s);
    ASSERT_NE(name, nullptr);
    focusOn(*grid);
    QTest::keyClick(grid, Qt::Key_W, Qt::AltModifier);
    table::Table& t = dm->TabObjND();
    ASSERT_TRUE(t.isEditing());
    ASSERT_EQ(FieldInt(t, u"OND_NdNr"_s), 9);

    // The click moves the focus to the name field beside the list, which only shows the chosen
    // service.
    QTest::mouseClick(name, Qt::LeftButton, {}, name->rect().center());
    EXPECT_TRUE(name->hasFocus()) << "the click leaves the list";
    QTest::keyClick(name, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(form->isVisible());
    // Esc there closes the form as Schließen does and stores the row changed in the list, reading
    // 9 from the file.
    EXPECT_EQ(open(u"ObjektND.db"_s)->lookup({u"OND_ID"_s}, {1}, u"OND_NdNr"_s).toInt(), 9);
    EXPECT_TRUE(presenter.boxes.isEmpty()) << presenter.boxes.size();
}

TEST_F(ObjektForm, TheEmergencyServiceNoteIsEditedWithTheTimerWorkPausedAsFound) {
    addRow(u"Notdnst.DB"_s, {{u"ND_ID"_s, 7}, {u"ND_Nr"_s, 7}});
    addRow(u"ObjektND.db"_s, {{u"OND_ID"_s, 1}, {u"OND_ObjNr"_s, 10}, {u"OND_NdNr"_s, 7}});
    struct Restore {
        // The rich-edit opener is saved before InstallRtfEditorOpener replaces it and restored
        // when the test ends.
        widgets::RichEditOpener previous = widgets::SetRichEditOpener({});
        ~Restore() { widgets::SetRichEditOpener(previous); }
    } restore;
    InstallRtfEditorOpener();
    goTo(*form, 10);
    form->showPage(u"Notdi&enste"_s);
    auto* grid = form->findChild<widgets::DataGrid*>(u"GridNotdienst"_s);
    QWidget* info = nullptr;
    for (widgets::FieldForm* fields : form->findChildren<widgets::FieldForm*>())
        if (fields->editor(u"OND_Info"_s))
            info = fields->editor(u"OND_Info"_s);
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(info, nullptr);
    // The note editor is a scroll area; the click goes to its viewport, where the mouse press
    // arrives.
    auto* viewport = qobject_cast<QAbstractScrollArea*>(info)->viewport();
    for (bool timerWasOn : {true, false}) {
        SCOPED_TRACE(timerWasOn ? "timer work on" : "timer work off");
        timerWasOn ? dm->EnableTimerWork() : dm->DisableTimerWork();
        bool opened = false;
        bool timerWhileOpen = true;
        WhenModalShown([&](QWidget* modal) {
            opened = true;
            // Once the editor has the focus, the note has lost it.
            EXPECT_TRUE(QTest::qWaitForWindowActive(modal));
            QApplication::processEvents();
            // Timer work is read once the editor window is active, when the note has lost its
            // focus.
            timerWhileOpen = dm->IsTimerWorkEnabled();
            modal->close();
        });
        QTest::mouseClick(viewport, Qt::LeftButton, {}, viewport->rect().center());
        EXPECT_TRUE(opened);
        EXPECT_FALSE(timerWhileOpen);
        formtest::ShowActive(*form); // the editor gave the window back
        // After the editor closes, the focus is back in the note, so timer work stays paused.
        EXPECT_FALSE(dm->IsTimerWorkEnabled()) << "still in the note";
        grid->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        // Focus in the page's grid keeps timer work paused; only focus in the object list gives it
        // back as found.
        EXPECT_FALSE(dm->IsTimerWorkEnabled()) << "the page's grid holds it on";
        form->grid().setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        EXPECT_EQ(dm->IsTimerWorkEnabled(), timerWasOn) << "given back as found";
    }
}

} // namespace

namespace {

ObjektTaetigPage* ObjektForm::weekdayRowOfObject10(QPointer<TF_ListForm>& shown) {
    addRow(u"Taetig.DB"_s, {{u"T_ID"_s, 1}, {u"T_Nr"_s, 7}});
    // An activity row for object 10 with weekdays "12345", which the weekday tests overwrite.
    addRow(u"ObjTaet.db"_s, {{u"TS_ID"_s, 4},
                             {u"TS_Objekt"_s, 10},
                             {u"TS_Taetigkeit"_s, 7},
                             {u"TS_Wtag"_s, u"12345"_s}});
    // The fixture's form is deleted before the main-window form is opened, so only one object form
    // exists.
    form.reset();
    return activitiesOfObject10(shown);
}

QPushButton* postButton(QWidget& form) {
    // Buttons are matched by exact caption, with the mnemonic ampersand.
    for (QPushButton* b : form.findChildren<QPushButton*>())
        if (b->text() == u"Überneh&men"_s)
            return b;
    return nullptr;
}

// Types over the first row's cell of that column; Enter closes the editor.
void typeWeekdays(widgets::DataGrid& grid, int column, const QString& typed, bool enter) {
    // A box before may still be handing the focus back to the grid.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return grid.hasFocus() || grid.isAncestorOf(QApplication::focusWidget()); }));
    const QModelIndex cell = grid.model()->index(0, column);
    grid.setCurrentIndex(cell);
    // The cell editor opens and takes the focus, so the focus widget is the editor; selecting its
    // text lets the typed value replace the cell.
    grid.edit(cell);
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr);
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->selectAll();
    QTest::keyClicks(editor, typed);
    if (enter) {
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents(); // the editor commits and closes queued
    }
}

// The check reads the stored rows: a weekday typed into the grid, entered
// and taken over with "Übernehmen" is what it reads, without reopening.
TEST_F(ObjektForm, ThePlanCheckReadsTheActivityJustTypedIn) {
    QPointer<TF_ListForm> shown;
    const auto close = qScopeGuard([&] { delete shown.data(); });
    ObjektTaetigPage* page = weekdayRowOfObject10(shown);
    ASSERT_NE(page, nullptr);
    // A copy of the whole hook registry is taken, and the guard puts it back at the end, so the
    // hook set here does not leak into other tests.
    const ObjektFormHooks saved = ObjektFormHooksRegistry();
    const auto restore = qScopeGuard([&] { ObjektFormHooksRegistry() = saved; });
    QStringList read;
    // The hook reads the weekday stored in the file for row 4, so it sees only what has been
    // posted.
    ObjektFormHooksRegistry().showPlanCheck = [&] {
        read << open(u"ObjTaet.db"_s)->lookup({u"TS_ID"_s}, {4}, u"TS_Wtag"_s).toString();
    };
    QAction* check = activityAction(*page, u"Kontroll-Liste erstellen"_s);
    ASSERT_NE(check, nullptr);
    widgets::DataGrid& grid = page->grid();
    const int column = grid.gridModel().columnOf(u"TS_Wtag"_s);
    ASSERT_GE(column, 0);

    struct Step {
        const char* name;
        bool enter;    // Enter closes the cell editor
        bool takeOver; // "Überneh&men" clicked after it
        QString typed;
    };
    const Step steps[] = {{"Enter and Übernehmen", true, true, u"3"_s},
                          {"Enter only", true, false, u"6"_s},
                          {"still in the cell", false, false, u"7"_s}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        grid.setFocus();
        ASSERT_NO_FATAL_FAILURE(typeWeekdays(grid, column, step.typed, step.enter));
        if (step.takeOver) {
            QPushButton* post = postButton(*shown);
            ASSERT_NE(post, nullptr);
            post->click();
        }
        // Even without Übernehmen, and with the editor still open, the check reads what was typed:
        // it stores the row before reading, and afterwards the row is out of edit state.
        check->trigger();
        ASSERT_FALSE(read.isEmpty());
        EXPECT_EQ(read.last(), step.typed);
        EXPECT_FALSE(dm->TabObjTaetig().isEditing());
    }
}

// Below the activity grid the page names the day of the next daily list that
// will hold the current activity, and says so when none will: a monthly
// activity from a Saturday comes on the list of the Tuesday tour's week that
// holds that Saturday; limited to Mondays it never does.
TEST_F(ObjektForm, TheActivityPageNamesTheNextDailyListOfTheCurrentActivity) {
    constexpr int kMonthly = 8;
    const QDate today = QDate::currentDate();
    // The first Saturday at least 14 days ahead, so the activity starts within reach of the weekly
    // tour.
    QDate saturday = today.addDays(14);
    while (saturday.dayOfWeek() != 6)
        saturday = saturday.addDays(1);
    // The first Tuesday after today, from which the Tuesday tour 4 runs, and object 10 is on that
    // tour.
    QDate firstTuesday = today.addDays(1);
    while (firstTuesday.dayOfWeek() != 2)
        firstTuesday = firstTuesday.addDays(1);
    addRow(u"Touren.db"_s, {{u"TO_ID"_s, 1},
                            {u"TO_Nr"_s, 4},
                            {u"TO_Wochentag"_s, 2},
                            {u"TO_NextDate"_s, firstTuesday},
                            {u"TO_ServPatt"_s, u"*"_s}});
    addRow(u"TourObj.db"_s, {{u"T_TourID"_s, 1}, {u"TO_TourNr"_s, 4}, {u"TO_Objekt"_s, 10}});
    addRow(u"Taetig.DB"_s, {{u"T_ID"_s, 1}, {u"T_Nr"_s, 7}});
    addRow(u"ObjTaet.db"_s, {{u"TS_ID"_s, 4},
                             {u"TS_Objekt"_s, 10},
                             {u"TS_Taetigkeit"_s, 7},
                             {u"TS_Modus"_s, kMonthly},
                             {u"TS_StartDatum"_s, saturday}});
    form.reset();
    QPointer<TF_ListForm> shown;
    const auto close = qScopeGuard([&] { delete shown.data(); });
    ObjektTaetigPage* page = activitiesOfObject10(shown);
    ASSERT_NE(page, nullptr);
    QApplication::processEvents();
    // A Saturday minus four days is the Tuesday of the same week: a start on a Saturday the 20th
    // gives the label the Tuesday the 16th.
    const QString german = QLocale(QLocale::German, QLocale::Germany)
                               .toString(saturday.addDays(-4), u"dddd, dd.MM.yyyy"_s);
    EXPECT_EQ(page->nextListLabel().text(),
              u"Nächste Tagesliste mit dieser Tätigkeit: "_s + german);
    EXPECT_TRUE(german.startsWith(u"Dienstag"_s));

    table::Table& rows = dm->TabObjTaetig();
    rows.edit();
    // Limiting the activity to weekday "1" while the tour runs on Tuesdays means no list will hold
    // it; notifyRecordChanged makes the page compute the label again.
    rows.field(u"TS_Wtag"_s).setValue(u"1"_s);
    page->source().notifyRecordChanged();
    QApplication::processEvents();
    EXPECT_TRUE(page->nextListLabel().text().startsWith(
        u"Keine Tagesliste mit dieser Tätigkeit in den nächsten zwölf Monaten"_s))
        << page->nextListLabel().text().toStdString();
    rows.cancel();
}

TEST_F(ObjektForm, TheAppointmentPreviewOfTheCurrentActivityWhileTheOperationsSideIsInstalled) {
    addRow(u"Taetig.DB"_s, {{u"T_ID"_s, 1}, {u"T_Nr"_s, 7}});
    addRow(u"ObjTaet.db"_s, {{u"TS_ID"_s, 4}, {u"TS_Objekt"_s, 10}, {u"TS_Taetigkeit"_s, 7}});
    form.reset();
    QPointer<TF_ListForm> shown;
    const auto close = qScopeGuard([&] { delete shown.data(); });
    ObjektTaetigPage* page = activitiesOfObject10(shown);
    ASSERT_NE(page, nullptr);
    QAction* preview = activityAction(*page, u"Termin-Vorschau"_s);
    ASSERT_NE(preview, nullptr);
    const ObjektFormHooks saved = ObjektFormHooksRegistry();
    // With no preview hook installed, the preview action is grey when the context menu opens.
    ObjektFormHooksRegistry().showTermPreview = {};
    widgets::DataGrid& grid = page->grid();
    grid.setCurrentIndex(grid.model()->index(0, 0));
    Q_EMIT grid.customContextMenuRequested(QPoint(4, 4));
    EXPECT_FALSE(preview->isEnabled());
    page->menu().hide();
    QList<int> asked;
    // With the hook installed the action is enabled and passes the current row's id, 4.
    ObjektFormHooksRegistry().showTermPreview = [&](int id) { asked << id; };
    Q_EMIT grid.customContextMenuRequested(QPoint(4, 4));
    EXPECT_TRUE(preview->isEnabled());
    page->menu().hide();
    preview->trigger();
    EXPECT_EQ(asked, QList<int>{4});
    // Put back by hand at the end, so a failed expectation above does not skip it.
    ObjektFormHooksRegistry() = saved;
}

} // namespace

namespace {

// "Überneh&men" and "&Abbrechen" clicked with the mouse leave the focus in
// the activity grid: the first stores the row being edited there, also with
// the value still in the cell editor, the second drops that value. The
// object's page in front, the navigator works on the object again.
TEST_F(ObjektForm, MouseClicksOnUebernehmenAndAbbrechenActOnTheActivityRowBeingEdited) {
    QPointer<TF_ListForm> shown;
    const auto close = qScopeGuard([&] { delete shown.data(); });
    ObjektTaetigPage* page = weekdayRowOfObject10(shown);
    ASSERT_NE(page, nullptr);
    // The shown form must be the active window before the mouse clicks reach its buttons.
    shown->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(shown));
    QPushButton* post = postButton(*shown);
    QPushButton* cancel = nullptr;
    for (QPushButton* b : shown->findChildren<QPushButton*>())
        if (b->text() == u"&Abbrechen"_s)
            cancel = b;
    ASSERT_NE(post, nullptr);
    ASSERT_NE(cancel, nullptr);
    widgets::DataGrid& grid = page->grid();
    const int column = grid.gridModel().columnOf(u"TS_Wtag"_s);
    ASSERT_GE(column, 0);
    const auto stored = [&] {
        return open(u"ObjTaet.db"_s)->lookup({u"TS_ID"_s}, {4}, u"TS_Wtag"_s).toString();
    };

    const struct {
        const char* name;
        bool enter;    // Enter closes the cell editor before the click
        bool takeOver; // "Überneh&men", else "&Abbrechen"
        QString typed;
        QString kept;
    } cases[] = {{"entered, Übernehmen", true, true, u"3"_s, u"3"_s},
                 {"still in the cell, Übernehmen", false, true, u"5"_s, u"5"_s},
                 {"entered, Abbrechen", true, false, u"6"_s, u"5"_s},
                 {"still in the cell, Abbrechen", false, false, u"7"_s, u"5"_s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        grid.setFocus(Qt::MouseFocusReason);
        ASSERT_NO_FATAL_FAILURE(typeWeekdays(grid, column, c.typed, c.enter));
        QTest::mouseClick(c.takeOver ? post : cancel, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(stored(), c.kept);
        EXPECT_FALSE(dm->TabObjTaetig().isEditing());
        EXPECT_EQ(grid.model()->index(0, column).data().toString(), c.kept);
        // After either button the focus stays in the activity grid or its cell editor.
        EXPECT_TRUE(grid.isAncestorOf(QApplication::focusWidget()) ||
                    QApplication::focusWidget() == &grid);
        // The navigator stays on the activity table while that page is in front.
        EXPECT_EQ(&shown->navigator().dataSource().table(), &dm->TabObjTaetig());
    }
    shown->showPage(u"&Grunddaten"_s);
    QApplication::processEvents();
    // With the first page in front the navigator works on the object table again.
    EXPECT_EQ(&shown->navigator().dataSource().table(), &dm->TabObjekt());
}

} // namespace

namespace {

using Kind = MessagePresenter::Kind;

QPushButton* cancelButton(QWidget& form) {
    for (QPushButton* b : form.findChildren<QPushButton*>())
        if (b->text() == u"&Abbrechen"_s)
            return b;
    return nullptr;
}

// The user clicks once the box before has given the window back.
void clickInFront(QWidget& window, QWidget* button) {
    // A box shown by the previous click may still hold the window, so the test waits until the
    // form is active before clicking.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::mouseClick(button, Qt::LeftButton);
}

// "Übernehmen" with the activities in front stores the object's own input
// with the activity row, as "Abbrechen" there asks about both: a new object
// typed on its first pages does not stay unsaved without a word.
TEST_F(ObjektForm, UebernehmenOnTheActivityPageStoresTheObjectsInputToo) {
    formtest::ShowActive(*form);
    table::Table& t = dm->TabObjekt();
    QPushButton* post = postButton(*form);
    ASSERT_NE(post, nullptr);
    const auto objects = [this] { return open(u"Objekte.DB"_s)->recordCount(); };
    const int before = objects();
    const struct {
        const char* name;
        bool isNew;
    } cases[] = {{"a new object", true}, {"a stored object", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        form->showPage(u"&Grunddaten"_s);
        if (c.isNew)
            form->source().insert();
        else
            ASSERT_TRUE(t.locate({u"O_Nr"_s}, {10}));
        form->source().startEdit();
        t.field(u"O_Match"_s).setValue(u"NEU"_s);
        t.field(u"O_RgName1"_s).setValue(u"Meier"_s);
        form->showPage(u"T&ätigkeit"_s);
        auto* grid = form->findChild<widgets::DataGrid*>(u"GridOTaetig"_s);
        ASSERT_NE(grid, nullptr);
        grid->setFocus(Qt::MouseFocusReason);
        // The click moves the navigator to the activity table; the test waits for that switch
        // before it acts.
        QTRY_COMPARE(&form->navigator().dataSource().table(), &dm->TabObjTaetig());
        presenter.answers = {false};
        // The queued No keeps the object's input, as the object's record is still in edit state
        // afterwards.
        QTest::mouseClick(cancelButton(*form), Qt::LeftButton);
        ASSERT_TRUE(t.isEditing()) << "Nein keeps the input";
        // Übernehmen with the activity page in front posts the object's input too, whether the
        // object is new or stored.
        QTest::mouseClick(post, Qt::LeftButton);
        EXPECT_FALSE(t.isEditing());
        EXPECT_TRUE(presenter.texts(Kind::Error).isEmpty());
    }
    // Only the new object adds a record; object 10 is stored again with the billing name typed on
    // its Faktura page.
    EXPECT_EQ(objects(), before + 1);
    EXPECT_EQ(open(u"Objekte.DB"_s)->lookup({u"O_Nr"_s}, {10}, u"O_RgName1"_s), u"Meier"_s);
}

// "Abbrechen" throws a new object's first page away unasked, asks before it
// throws away input on further pages, and keeps everything on "Nein".
TEST_F(ObjektForm, AbbrechenAsksBeforeItDiscardsInputBeyondTheFirstPage) {
    formtest::ShowActive(*form);
    table::Table& t = dm->TabObjekt();
    QPushButton* cancel = cancelButton(*form);
    ASSERT_NE(cancel, nullptr);
    const auto objects = [this] { return open(u"Objekte.DB"_s)->recordCount(); };
    const int before = objects();
    const struct {
        const char* name;
        QList<std::pair<QString, QVariant>> typed;
        QString question; // empty: none
    } cases[] = {
        {"first page only", {{u"O_Match"_s, u"NEU"_s}, {u"O_Name2"_s, u"Haus B"_s}}, {}},
        {"one further page",
         {{u"O_Match"_s, u"NEU"_s}, {u"O_RgName1"_s, u"Meier"_s}},
         u"Ihre Eingaben auf den Seiten „Grunddaten“ und „Faktura“ sind noch nicht "
         u"gespeichert.\rMöchten Sie sie verwerfen?"_s},
        {"further pages",
         {{u"O_Match"_s, u"NEU"_s},
          {u"O_Ansprech1"_s, u"Frau Berg"_s},
          {u"O_GrundstueckQm"_s, 800},
          {u"O_KopienKB"_s, 3},
          {u"O_RgName1"_s, u"Meier"_s}},
         u"Ihre Eingaben auf den Seiten „Grunddaten“, „Ansprechp.“, „Objektdaten“, "
         u"„Berichte“ und „Faktura“ sind noch nicht gespeichert.\rMöchten Sie sie "
         u"verwerfen?"_s},
        {"a stored object's further page",
         {{u"O_RgName1"_s, u"Meier"_s}},
         u"Ihre Eingaben auf der Seite „Faktura“ sind noch nicht gespeichert.\rMöchten Sie "
         u"sie verwerfen?"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A case whose first field is O_Match starts a new object; the others edit stored object
        // 10.
        if (c.typed.first().first == u"O_Match"_s)
            form->source().insert();
        else
            ASSERT_TRUE(t.locate({u"O_Nr"_s}, {10}));
        form->source().startEdit();
        for (const auto& [field, value] : c.typed)
            t.field(field).setValue(value);
        presenter.boxes.clear();
        // The first click is answered No, the second Yes; a case without a question never uses the
        // answers.
        presenter.answers = {false, true};
        if (!c.question.isEmpty()) {
            QTest::mouseClick(cancel, Qt::LeftButton);
            // The question names every page that holds input, in page order, joined by commas and
            // "und".
            EXPECT_EQ(presenter.texts(Kind::Question), QStringList{c.question});
            ASSERT_TRUE(t.isEditing()) << "Nein keeps the input";
            EXPECT_EQ(t.field(c.typed.last().first).value(), c.typed.last().second);
            presenter.boxes.clear();
        }
        QTest::mouseClick(cancel, Qt::LeftButton);
        EXPECT_EQ(presenter.texts(Kind::Question).size(), c.question.isEmpty() ? 0 : 1);
        EXPECT_FALSE(t.isEditing());
        // Neither the first page alone nor the discarded further pages leave a new record behind.
        EXPECT_EQ(objects(), before);
    }
    // The billing name typed for object 10 was discarded, so the stored field is still null.
    EXPECT_EQ(open(u"Objekte.DB"_s)->lookup({u"O_Nr"_s}, {10}, u"O_RgName1"_s), QVariant());
}

// The buttons take no focus, so a text typed into a box is not yet written
// when "Abbrechen" is clicked: it counts as input of the box's page all the
// same, and "Nein" leaves it in the box.
TEST_F(ObjektForm, AbbrechenCountsTheTextStillInTheBoxWithTheFocus) {
    formtest::ShowActive(*form);
    table::Table& t = dm->TabObjekt();
    QPushButton* cancel = cancelButton(*form);
    ASSERT_NE(cancel, nullptr);
    const struct {
        const char* name;
        QString page;
        QString field;
        QString question; // empty: none
    } cases[] = {
        {"a box of a further page", u"Ans&prechp."_s, u"O_Ansprech1"_s,
         u"Ihre Eingaben auf den Seiten „Grunddaten“ und „Ansprechp.“ sind noch nicht "
         u"gespeichert.\rMöchten Sie sie verwerfen?"_s},
        {"a box of the first page", u"&Grunddaten"_s, u"O_Name2"_s, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        form->source().insert();
        t.field(u"O_Match"_s).setValue(u"NEU"_s);
        form->showPage(c.page);
        auto* box = qobject_cast<QLineEdit*>(form->fields()->editor(c.field));
        ASSERT_NE(box, nullptr);
        // The buttons take no focus, so the typed text is still only in the box when Abbrechen is
        // clicked.
        box->setFocus();
        // The box of the case before hands the window back first.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == box; }));
        QTest::keyClicks(box, u"Frau Berg"_s);
        presenter.boxes.clear();
        presenter.answers = {false};
        ASSERT_NO_FATAL_FAILURE(clickInFront(*form, cancel));
        if (!c.question.isEmpty()) {
            EXPECT_EQ(presenter.texts(Kind::Question), QStringList{c.question});
            ASSERT_TRUE(t.isEditing()) << "Nein keeps the input";
            // No leaves the typed text in the box, not yet written into the record.
            EXPECT_EQ(box->text(), u"Frau Berg"_s);
            presenter.boxes.clear();
            presenter.answers = {true};
            ASSERT_NO_FATAL_FAILURE(clickInFront(*form, cancel));
            EXPECT_EQ(presenter.texts(Kind::Question).size(), 1);
        } else {
            EXPECT_TRUE(presenter.texts(Kind::Question).isEmpty());
        }
        EXPECT_FALSE(t.isEditing());
        // After the discard the box is empty again, on the first page unasked, on a further page
        // after Yes.
        EXPECT_TRUE(box->text().isEmpty());
    }
}

// On the activity page the object's own input is out of sight: one
// "Abbrechen" asks about all of it, together with the activity row being
// edited; "Nein" keeps both, "Ja" drops both.
TEST_F(ObjektForm, AbbrechenOnTheActivityPageAsksAboutAllTheObjectsUnsavedInput) {
    QPointer<TF_ListForm> shown;
    const auto close = qScopeGuard([&] { delete shown.data(); });
    ObjektTaetigPage* page = weekdayRowOfObject10(shown);
    ASSERT_NE(page, nullptr);
    shown->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(shown));
    QPushButton* cancel = cancelButton(*shown);
    ASSERT_NE(cancel, nullptr);
    table::Table& t = dm->TabObjekt();
    table::Table& activities = dm->TabObjTaetig();
    widgets::DataGrid& grid = page->grid();
    const int column = grid.gridModel().columnOf(u"TS_Wtag"_s);
    ASSERT_GE(column, 0);
    const auto storedObject = [this](const QString& field) {
        return open(u"Objekte.DB"_s)->lookup({u"O_Nr"_s}, {10}, field);
    };
    const struct {
        const char* name;
        bool activityRow; // a weekday typed into the activity row as well
        bool entered;     // Enter closed the cell editor
        QString question;
    } cases[] = {
        {"object and activity row", true, true,
         u"Ihre Eingaben auf den Seiten „Grunddaten“, „Tätigkeit“ und „Faktura“ sind noch "
         u"nicht gespeichert.\rMöchten Sie sie verwerfen?"_s},
        {"object and a weekday still in the cell", true, false,
         u"Ihre Eingaben auf den Seiten „Grunddaten“, „Tätigkeit“ und „Faktura“ sind noch "
         u"nicht gespeichert.\rMöchten Sie sie verwerfen?"_s},
        {"the object alone", false, false,
         u"Ihre Eingaben auf den Seiten „Grunddaten“ und „Faktura“ sind noch nicht "
         u"gespeichert.\rMöchten Sie sie verwerfen?"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Input on the first page and on Faktura, both out of sight while the activities are in
        // front.
        shown->source().startEdit();
        t.field(u"O_Name2"_s).setValue(u"Haus B"_s);
        t.field(u"O_RgName1"_s).setValue(u"Meier"_s);
        grid.setFocus(Qt::MouseFocusReason);
        // The test waits until the navigator has moved to the activity table, which is when the
        // activity page counts as in front.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return &shown->navigator().dataSource().table() == &activities; }));
        if (c.activityRow) {
            ASSERT_NO_FATAL_FAILURE(typeWeekdays(grid, column, u"3"_s, c.entered));
            // After Enter the row is in edit state; a value still in the cell editor may not be in
            // the record yet.
            ASSERT_TRUE(activities.isEditing() || !c.entered);
        }
        presenter.boxes.clear();
        presenter.answers = {false};
        ASSERT_NO_FATAL_FAILURE(clickInFront(*shown, cancel));
        // With a weekday typed, "Tätigkeit" joins the pages listed, whether or not the cell editor
        // was closed.
        EXPECT_EQ(presenter.texts(Kind::Question), QStringList{c.question});
        ASSERT_TRUE(t.isEditing()) << "Nein keeps the object's input";
        EXPECT_EQ(t.field(u"O_RgName1"_s).asString(), u"Meier"_s);
        if (c.entered) {
            EXPECT_EQ(activities.isEditing(), c.activityRow) << "and the activity row's";
        }

        presenter.boxes.clear();
        presenter.answers = {true};
        ASSERT_NO_FATAL_FAILURE(clickInFront(*shown, cancel));
        EXPECT_EQ(presenter.texts(Kind::Question), QStringList{c.question});
        EXPECT_FALSE(t.isEditing());
        EXPECT_FALSE(activities.isEditing());
        // Yes drops all of it: the object shows and stores its earlier values and the activity row
        // keeps "12345".
        EXPECT_EQ(t.field(u"O_Name2"_s).asString(), u"Haus A"_s);
        EXPECT_EQ(storedObject(u"O_Name2"_s).toString(), u"Haus A"_s);
        EXPECT_EQ(storedObject(u"O_RgName1"_s), QVariant());
        EXPECT_EQ(open(u"ObjTaet.db"_s)->lookup({u"TS_ID"_s}, {4}, u"TS_Wtag"_s).toString(),
                  u"12345"_s);
        EXPECT_EQ(grid.model()->index(0, column).data().toString(), u"12345"_s);
    }
    // An activity row alone is the page in front: it goes unasked.
    grid.setFocus(Qt::MouseFocusReason);
    // With no object input, the activity row alone is the input of the page in front, so Abbrechen
    // drops it without asking.
    ASSERT_NO_FATAL_FAILURE(typeWeekdays(grid, column, u"3"_s, true));
    presenter.boxes.clear();
    ASSERT_NO_FATAL_FAILURE(clickInFront(*shown, cancel));
    EXPECT_TRUE(presenter.texts(Kind::Question).isEmpty());
    EXPECT_FALSE(activities.isEditing());
    EXPECT_EQ(grid.model()->index(0, column).data().toString(), u"12345"_s);
}

// An activity belongs to a stored object: the first one of a new object
// stores it (after asking), so cancelling cannot leave rows behind that the
// next new object of that number would take over.
TEST_F(ObjektForm, TheFirstActivityOfANewObjectStoresTheObjectOrIsNotAdded) {
    addRow(u"Taetig.DB"_s, {{u"T_ID"_s, 1}, {u"T_Nr"_s, 7}});
    formtest::ShowActive(*form);
    table::Table& t = dm->TabObjekt();
    form->source().insert();
    // The number the new object gets on insert; the stored object is looked up by it later.
    const int nr = t.field(u"O_Nr"_s).asInteger();
    t.field(u"O_Match"_s).setValue(u"NEU"_s);
    t.field(u"O_GrundstueckQm"_s).setValue(800);
    form->showPage(u"T&ätigkeit"_s);
    ObjektTaetigPage* page = ObjektTaetigPageOf(*form);
    ASSERT_NE(page, nullptr);
    page->grid().setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(page->grid().selectField(u"TS_Taetigkeit"_s));
    QAction* adding = activityAction(*page, u"Tätigkeit hinzufügen"_s);
    ASSERT_NE(adding, nullptr);
    const QString question = u"Das neue Objekt ist noch nicht gespeichert.\rTätigkeiten lassen "
                             u"sich nur einem gespeicherten Objekt zuordnen.\r\rMöchten Sie das "
                             u"Objekt jetzt speichern?"_s;

    // No keeps the new object unsaved in insert state and adds no activity row.
    presenter.answers = {false};
    adding->trigger();
    EXPECT_EQ(presenter.texts(Kind::Question), QStringList{question});
    EXPECT_EQ(t.state(), table::TableState::Insert);
    EXPECT_FALSE(dm->TabObjTaetig().isEditing());
    EXPECT_TRUE(open(u"ObjTaet.db"_s)->isEmpty());

    presenter.boxes.clear();
    presenter.answers = {true};
    bool picked = false;
    // Yes stores the object and then opens the activity picker; the handler closes it, leaving the
    // new activity row in insert state.
    WhenModalOfTypeShown<TF_DbSelect>([&](TF_DbSelect* picker) {
        picked = true;
        picker->close();
    });
    adding->trigger();
    EXPECT_TRUE(picked);
    EXPECT_EQ(presenter.texts(Kind::Question), QStringList{question});
    EXPECT_EQ(t.state(), table::TableState::Browse);
    EXPECT_EQ(open(u"Objekte.DB"_s)->lookup({u"O_Nr"_s}, {nr}, u"O_GrundstueckQm"_s).toInt(), 800);
    table::Table& rows = dm->TabObjTaetig();
    ASSERT_EQ(rows.state(), table::TableState::Insert);
    // The activity is posted by hand, so the row belongs to the newly stored object.
    rows.field(u"TS_Taetigkeit"_s).setValue(7);
    rows.post();

    // "Abbrechen" on the stored object changes nothing; its row stays its own.
    form->showPage(u"&Grunddaten"_s);
    QApplication::processEvents();
    // Abbrechen on the stored object changes nothing: the activity row still names the new
    // object's number, and the object stays stored.
    QTest::mouseClick(cancelButton(*form), Qt::LeftButton);
    EXPECT_EQ(open(u"ObjTaet.db"_s)->lookup({u"TS_Taetigkeit"_s}, {7}, u"TS_Objekt"_s).toInt(), nr);
    EXPECT_TRUE(open(u"Objekte.DB"_s)->locate({u"O_Nr"_s}, {nr}));
}

} // namespace
