/*
 * Drives the staff master-data list form against a test database and checks what its editors show
 * and what posting writes back. The fixture seeds two cost types, two health insurers and one
 * employee numbered 7. That employee has only its second cost type set and stores its insurer by
 * search name. The fixture then opens every table the form reads and shows the form as the active
 * window. Each test works an editor the way a user would, posts the form, and reads the employee
 * row back through a separate table handle, so the check sees what reached the database rather
 * than what the form holds.
 */
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/gui/modaldriver.h"
#include "masterdata/dialogs/tf_dbselect.h"
#include "masterdata/gui/staff/personalform.h"
#include "masterdata/gui/tableformfixture.h"
#include "masterdata/staffchoices.h"
#include "platform/table/table.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbcombobox.h"
#include "platform/widgets/dblookupcombobox.h"
#include "platform/widgets/fieldform.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// Employee 7 with the cost types 901 and 902 and two health insurers.
class PersonalForm : public formtest::ListFormTest {
protected:
    void SetUp() override {
        ListFormTest::SetUp();
        // The list-form fixture starts the user with no rights at all; this grants every right of
        // this one function before the form is built.
        grant(6);
        addRow(u"Kostart.DB"_s, {{u"A_ID"_s, 98}, {u"A_Nr"_s, 901}, {u"A_Text"_s, u"Lohn"_s}});
        addRow(u"Kostart.DB"_s, {{u"A_ID"_s, 99}, {u"A_Nr"_s, 902}, {u"A_Text"_s, u"Fahrt"_s}});
        addRow(
            u"Krkassen.db"_s,
            {{u"KK_ID"_s, 98}, {u"KK_Match"_s, u"AOK"_s}, {u"KK_Langbezeich"_s, u"AOK Nordost"_s}});
        addRow(u"Krkassen.db"_s, {{u"KK_ID"_s, 99},
                                  {u"KK_Match"_s, u"TK"_s},
                                  {u"KK_Langbezeich"_s, u"Techniker Krankenkasse"_s}});
        addRow(u"Personal.DB"_s, {{u"P_ID"_s, 1},
                                  {u"P_Nr"_s, 7},
                                  {u"P_Name1"_s, u"Berg"_s},
                                  {u"P_Krankenkasse"_s, u"TK"_s},
                                  {u"P_Kostart2"_s, 902}});
        // The employee table and every table the form's lookups read are opened before showForm,
        // so the combo boxes and cost-type name fields can fill from the seeded rows.
        for (table::Table* t : {&dm->TabPersonal(), &dm->TabKostart(), &dm->TabKrankenkassen(),
                                &dm->TabBanken(), &dm->TabZahlart()})
            t->open();
        showForm(PersonalFormDecl());
    }
    void TearDown() override {
        // Drops any edit a test left pending on the shared employee table before the form and the
        // database are torn down.
        if (dm->TabPersonal().isEditing())
            dm->TabPersonal().cancel();
        ListFormTest::TearDown();
    }
    QVariant stored(const QString& field) {
        // Opens its own handle on the file instead of using the form's table, so the value is what
        // was stored; an empty QVariant means employee 7 was not found.
        auto t = open(u"Personal.DB"_s);
        return t->locate({u"P_Nr"_s}, {7}) ? t->field(field).value() : QVariant();
    }
};

TEST_F(PersonalForm, ClosedListsTakeOnlyTheirEntriesAndOpenOnesATypedText) {
    // Every fixed choice list is matched to its editor: a closed list must not be editable, and
    // the entries must appear in the list's own order with nothing added or left out.
    for (const FixedChoiceList& list : PersonalChoiceLists()) {
        SCOPED_TRACE(list.field.toStdString());
        auto* box = form->fields()->editorAs<widgets::DbComboBox>(list.field);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->isEditable(), !list.closed);
        QStringList shown;
        for (int i = 0; i < box->count(); ++i)
            shown.append(box->itemText(i));
        EXPECT_EQ(shown, list.texts);
    }
    auto* job = form->fields()->editorAs<widgets::DbComboBox>(u"P_Job"_s);
    job->lineEdit()->setText(u"Hausmeisterin"_s);
    // QLineEdit::setText clears the modified flag, so it is set again; together with
    // editingFinished this is what a typed entry sends, and the free text reaches the field.
    job->lineEdit()->setModified(true);
    Q_EMIT job->lineEdit()->editingFinished();
    auto* children = form->fields()->editorAs<widgets::DbComboBox>(u"P_Kinder"_s);
    // The list shows a decimal comma; choosing the entry 1,5 is expected to store the number 1.5.
    children->setCurrentIndex(children->findText(u"1,5"_s));
    // Changing the index from code emits no activated signal, so it is emitted by hand as a user's
    // choice would.
    Q_EMIT children->activated(children->currentIndex());
    form->post();
    EXPECT_EQ(stored(u"P_Job"_s).toString(), u"Hausmeisterin"_s);
    EXPECT_DOUBLE_EQ(stored(u"P_Kinder"_s).toDouble(), 1.5);
}

TEST_F(PersonalForm, TheHealthInsurerIsShownByNameAndStoredByItsSearchName) {
    auto* box = form->fields()->editorAs<widgets::DbLookupComboBox>(u"P_Krankenkasse"_s);
    ASSERT_NE(box, nullptr);
    // The employee's stored search name is shown as the insurer's long name.
    EXPECT_EQ(box->currentText(), u"Techniker Krankenkasse"_s);
    const int aok = box->findText(u"AOK Nordost"_s);
    ASSERT_GE(aok, 0);
    box->setCurrentIndex(aok);
    Q_EMIT box->activated(aok);
    form->post();
    // Choosing by long name stores the other insurer's search name, not the text that was picked.
    EXPECT_EQ(stored(u"P_Krankenkasse"_s).toString(), u"AOK"_s);
}

// Only employees with the switch go into the DATEV wage file: the window
// shows it on the wage page and stores either state.
TEST_F(PersonalForm, TheWageExportSwitchIsShownAndStored) {
    auto* box = form->fields()->editorAs<QCheckBox>(u"P_OptLohnexport"_s);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text().remove(u'&'), u"Lohnexport"_s);
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        // Clicks only when the state differs, so the first pass switches it on through the widget
        // and the second switches it off, each checked after its own post.
        if (box->isChecked() != on)
            box->click();
        form->post();
        EXPECT_EQ(stored(u"P_OptLohnexport"_s).toBool(), on);
    }
}

TEST_F(PersonalForm, EachTimeTypeShowsItsCostTypesName) {
    EXPECT_EQ(form->findChild<QLineEdit*>(u"P_Kostart2Text"_s)->text(), u"Fahrt"_s);
    // Cost type 1 is unset for the employee, so its name field stays empty.
    EXPECT_TRUE(form->findChild<QLineEdit*>(u"P_Kostart1Text"_s)->text().isEmpty());
}

TEST_F(PersonalForm, TheSameCostTypeAgainPostsNothingAndANewOneIsPosted) {
    // Queues a handler for the next modal window: it must be the selection dialog, whose lookup
    // table is moved to the cost type with the given number; the grid follows that row, and OK
    // confirms it.
    const auto choose = [](int nr) {
        WhenModalShown([nr](QWidget* modal) {
            auto* lookup = qobject_cast<TF_DbSelect*>(modal);
            ASSERT_NE(lookup, nullptr);
            ASSERT_TRUE(lookup->lookupTable()->locate({u"A_Nr"_s}, {nr}));
            lookup->grid()->followCursor();
            lookup->btnOK()->click();
        });
    };
    int posts = 0;
    // Counting posts on the form's table tells an unchanged choice from a real one.
    form->table().afterPost += [&posts](table::Table&) { ++posts; };
    choose(902);
    // 902 is already stored, so choosing it again must not post.
    ChoosePersonalKostart(*form, 2);
    EXPECT_EQ(posts, 0);
    choose(901);
    // Choosing 901 posts exactly once, stores 901 and updates the shown name to that cost type's
    // text.
    ChoosePersonalKostart(*form, 2);
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(stored(u"P_Kostart2"_s).toInt(), 901);
    EXPECT_EQ(form->findChild<QLineEdit*>(u"P_Kostart2Text"_s)->text(), u"Lohn"_s);
}

} // namespace
