/*
 * Tests the emergency-service list form and the database menu by driving them with simulated
 * clicks and keys. The NotdienstForm fixture adds three services to the shared table and opens the
 * tables the form reads. It then builds a TF_ListForm from NotdienstFormDecl over that table and
 * shows it active, and its helpers read and move the record the form shows. The inherited
 * presenter records each message box and returns queued answers, so tests fill presenter.answers
 * before acting and check presenter.boxes afterwards. DatabaseMenu registers the master-data
 * modules on a dispatcher and builds the main window, so its menu entries open their forms as a
 * user's click would.
 */
#include "core/data/dbhelpers.h"
#include "core/gui/mainform.h"
#include "core/moduleentries.h"
#include "core/rightsfixture.h"
#include "masterdata/dialogs/pickers.h"
#include "masterdata/dialogs/tf_dbselect.h"
#include "masterdata/gui/hosts/listformdecl.h"
#include "masterdata/gui/hosts/listforms.h"
#include "masterdata/gui/hosts/tf_listform.h"
#include "masterdata/gui/masterdatamodules.h"
#include "masterdata/gui/objects/notdienstform.h"
#include "masterdata/gui/tableformfixture.h"
#include "platform/table/table.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/fieldform.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Rights function the fixture's TestUser is built with; the delete-guard test sets its bit mask
// per case through CurrentUser.rights.
constexpr int kObjectRight = 10;
// The exact question the number proposal must ask; it is compared with the first recorded box, so
// any change of wording fails the proposal test.
const QString kNotdienstQuestion = u"Möchten Sie die Notdienstnummer wirklich ändern?"_s;

// Emergency services 1, 501 and 502 (number 2 is the first free one), the
// form built over the shared table as at start-up.
class NotdienstForm : public formtest::TableFormTest {
protected:
    // Rows are added before the form is built so its first read holds them; numbers 1, 501 and 502
    // leave 2 as the lowest unused number, which the proposal cases expect.
    void SetUp() override {
        TableFormTest::SetUp();
        const struct {
            int id, nr;
            const char* match;
        } rows[] = {{1, 1, "ALPHA"}, {2, 501, "CAESAR"}, {3, 502, "BETA"}};
        for (const auto& r : rows)
            addRow(u"Notdnst.DB"_s, {{u"ND_ID"_s, r.id},
                                     {u"ND_Nr"_s, r.nr},
                                     {u"ND_Match"_s, QString::fromLatin1(r.match)}});
        // The form reads these tables while it is built, so they must be open first; a table the
        // base fixture already opened is left as it is.
        for (table::Table* t : {&services(), &dm->TabBanken(), &dm->TabZahlart()})
            if (!t->isOpen())
                t->open();
        // Built over services(), the same table that number() and locate() use, so the helpers see
        // and move exactly the record the form shows.
        form = std::make_unique<TF_ListForm>(NotdienstFormDecl(), services());
        formtest::ShowActive(*form);
    }
    void TearDown() override {
        // The form holds a table of the data module, so it is destroyed before the base fixture
        // tears the data down.
        form.reset();
        TableFormTest::TearDown();
    }
    table::Table& services() const { return dm->TabNotdienst(); }
    int number() const { return FieldInt(services(), u"ND_Nr"_s); }
    // A number that is not found ends the calling test with a fatal failure, so no case runs on
    // the wrong record.
    void locate(int nr) { ASSERT_TRUE(services().locate({u"ND_Nr"_s}, {nr})); }
    // Emits the header click with the column index from the grid model, so the form changes its
    // sort, and with it the key of the search line, as a user's click would.
    void sortBy(const QString& field) {
        Q_EMIT form->grid().titleClicked(form->grid().gridModel().columnOf(field), field);
    }

    formtest::TestUser user{kObjectRight};
    std::unique_ptr<TF_ListForm> form;
};

// The proposal is the lowest unused number: with 0, 1, 501 and 502 taken that is 2, so Yes on 501
// and the case starting from 0 both end on 2, while No keeps 501.
TEST_F(NotdienstForm, NumberProposalAsksOnlyForANumberOtherThanZero) {
    const struct {
        int startNr;
        QList<bool> answers;
        int boxes;
        int numberAfter;
    } cases[] = {
        {501, {false}, 1, 501}, // No keeps the number
        {501, {true}, 1, 2},    // Yes: the first free number
        {0, {}, 0, 2},          // a number still 0 is proposed without asking
    };
    // A service stored without a number (a 0 typed is refused as typed).
    addRow(u"Notdnst.DB"_s, {{u"ND_ID"_s, 4}, {u"ND_Nr"_s, 0}, {u"ND_Match"_s, u"OHNE"_s}});
    // The row was added after SetUp opened the table; without the refresh locate(0) would find
    // nothing.
    services().refresh();
    for (const auto& c : cases) {
        locate(c.startNr);
        presenter.boxes.clear();
        presenter.answers = c.answers;
        // The double-click on the number field of the page.
        QWidget* editor = form->fields()->editor(u"ND_Nr"_s);
        ASSERT_NE(editor, nullptr);
        // The double-click on the number editor starts the proposal; it leaves the record
        // unposted, so number() reads the proposed value.
        QTest::mouseDClick(editor, Qt::LeftButton);
        EXPECT_EQ(presenter.boxes.size(), c.boxes) << c.startNr;
        if (c.boxes > 0) {
            EXPECT_EQ(presenter.boxes.first().text, kNotdienstQuestion);
        }
        EXPECT_EQ(number(), c.numberAfter) << c.startNr;
        // Cancel drops the proposed number, so the next case finds 501 again under its stored
        // number.
        services().cancel();
    }
    // In the list, the number column proposes; another column does not.
    locate(501);
    presenter.answers = {true};
    // runColumnAction reports whether the column has an action; on ND_Nr it runs the same
    // proposal, answered Yes, and gives 2 again.
    EXPECT_TRUE(form->runColumnAction(u"ND_Nr"_s));
    EXPECT_EQ(number(), 2);
    services().cancel();
    EXPECT_FALSE(form->runColumnAction(u"ND_Match"_s));
}

TEST_F(NotdienstForm, SearchOnTheNumberTakesDigitsOnly) {
    sortBy(u"ND_Nr"_s);
    QLineEdit& search = form->searchEdit();
    search.setFocus();
    // The x is refused as typed, leaving "50"; the search then lands on 501, the first stored
    // number not below 50.
    QTest::keyClicks(&search, u"5x0"_s);
    EXPECT_EQ(search.text(), u"50"_s);
    EXPECT_EQ(number(), 501); // the nearest key
    // Text set directly with a non-digit is not kept: after one more typed digit the line holds
    // only "1", which finds service 1.
    search.setText(u"5a"_s);
    QTest::keyClicks(&search, u"1"_s);
    EXPECT_EQ(search.text(), u"1"_s);
    EXPECT_EQ(number(), 1);
    EXPECT_TRUE(presenter.boxes.isEmpty());
}

// The cases run in this order because only the last one deletes 502, and every case locates 502
// first.
TEST_F(NotdienstForm, DeleteGuardTakesTheObjectsDeleteRight) {
    const struct {
        quint8 rights;
        QList<bool> answers;
        bool deleted;
    } cases[] = {
        {rbAllRights, {false}, false},
        {rbAllRights & ~rbDelete, {true}, false},
        {rbAllRights, {true}, true},
    };
    for (const auto& c : cases) {
        CurrentUser.rights.set(kObjectRight, c.rights);
        presenter.boxes.clear();
        presenter.answers = c.answers;
        locate(502);
        form->grid().setFocus();
        // Ctrl+Del in the grid goes through the delete guard, which shows exactly one box per
        // case, even when the delete bit is missing and the queued answer is Yes.
        QTest::keyClick(&form->grid(), Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(services().locate({u"ND_Nr"_s}, {502}), !c.deleted);
        EXPECT_EQ(presenter.boxes.size(), 1);
    }
    // In the search line the guard asks, and nothing is deleted.
    presenter.boxes.clear();
    presenter.answers = {true};
    locate(501);
    form->searchEdit().setFocus();
    QTest::keyClick(&form->searchEdit(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(presenter.boxes.size(), 1);
    // Only 1 and 501 remain after the last case deleted 502; the Yes given here to the guard in
    // the search line deleted nothing.
    EXPECT_EQ(services().recordCount(), 2);
}

TEST_F(NotdienstForm, PickerLeavesTheFormsRecordAndSortAsTheyWere) {
    sortBy(u"ND_Match"_s);
    locate(501);
    const struct {
        bool ok;
        int result;
    } cases[] = {{true, 502}, {false, 501}};
    for (const auto& c : cases) {
        // Registered again for each case; the handler sorts the picker by another field and moves
        // the picker's lookup table to 502 before it presses OK or Cancel.
        WhenModalShown([&](QWidget* modal) {
            auto* d = qobject_cast<TF_DbSelect*>(modal);
            ASSERT_NE(d, nullptr);
            d->sortBy(u"ND_Branche"_s);
            d->lookupTable()->locate({u"ND_Nr"_s}, {502});
            (c.ok ? d->btnOK() : d->btnCancel())->click();
        });
        // OK returns the chosen 502, Cancel returns the start number 501; either way the form's
        // table keeps its record, index and sort.
        EXPECT_EQ(SelectNotdienst(501, 0, 0), c.result);
        EXPECT_EQ(number(), 501);
        EXPECT_EQ(services().indexName(), u"ND_I_Match"_s);
        EXPECT_EQ(form->sortField(), u"ND_Match"_s);
    }
}

// The database menu as its user reaches it.
class DatabaseMenu : public formtest::TableFormTest {
protected:
    // The entries belong to the objects' function 10.
    const rightstest::LoggedInUser user{{10, rbAllRights}};
    void SetUp() override {
        TableFormTest::SetUp();
        // The modules install the list printer, which the other tests expect empty.
        m_printer = SetListPrinter({});
        // The modules are registered before the window is built, so its menus hold their entries.
        RegisterMasterDataModules(dispatcher);
        window = std::make_unique<TF_LumoMain>(dispatcher);
        window->show();
    }
    void TearDown() override {
        window.reset();
        SetListPrinter(m_printer);
        TableFormTest::TearDown();
    }
    // Declared before window, so it is destroyed after the window that was built with it.
    ModuleDispatcher dispatcher;
    std::unique_ptr<TF_LumoMain> window;

private:
    ListPrinter m_printer;
};

TEST_F(DatabaseMenu, EachEntryOpensItsForm) {
    const LongLivedForms listForms;
    QAction* item = window->menuItem(u"Datenbanken"_s, u"Notdienste"_s);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    // The list form is found by object name after the trigger; null means the entry did not open
    // it.
    TF_ListForm* notdienst = FindListForm(u"TF_Notdienst"_s);
    ASSERT_NE(notdienst, nullptr);
    EXPECT_TRUE(notdienst->isVisible());
    EXPECT_EQ(notdienst->windowTitle(), u"Notdienste"_s);
    for (const QString& print : {u"Druck"_s, u"Vorsc&hau"_s})
        EXPECT_TRUE(notdienst->button(print) && notdienst->button(print)->isEnabled());
    notdienst->hide();
    const struct {
        const char* entry;
        const char* form;
        const char* table;
    } modal[] = {{"Schlüsselverwaltung", "TF_Schluessel", "TabSchluessel"},
                 {"Fremdleistungen", "TF_Fremdleist", "TabFremdLeist"}};
    // These entries open their forms modally: whenFormShown runs the checks on the shown form,
    // which closes it, and returns whether a form appeared while the trigger ran.
    for (const auto& c : modal) {
        const QString entry = QString::fromUtf8(c.entry);
        SCOPED_TRACE(c.entry);
        item = window->menuItem(u"Datenbanken"_s, entry);
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->isEnabled());
        const bool shown = whenFormShown(
            [&](TF_TableForm& form) {
                EXPECT_EQ(form.objectName(), QString::fromLatin1(c.form));
                EXPECT_EQ(form.windowTitle(), entry);
                EXPECT_NE(qobject_cast<TF_ListForm*>(&form), nullptr);
                EXPECT_TRUE(form.table().isOpen());
                EXPECT_FALSE(dm->IsTimerWorkEnabled());
                for (const QString& print : {u"Druck"_s, u"Vorsc&hau"_s})
                    EXPECT_TRUE(form.button(print) && form.button(print)->isEnabled());
                form.close();
            },
            [&] { item->trigger(); });
        EXPECT_TRUE(shown);
        // Once the form is closed its table is closed again, so the form keeps it open only while
        // it is shown.
        EXPECT_FALSE(dm->table(QString::fromLatin1(c.table)).isOpen());
    }
    // value(0) returns an empty box when none was recorded, so the diagnostic text can be built in
    // either case.
    EXPECT_TRUE(presenter.boxes.isEmpty()) << presenter.boxes.value(0).text.toStdString();
}

} // namespace
