/*
 * Checks that master list forms follow the user's rights. The ListFormTest fixture supplies grant,
 * showForm, form and the recording presenter. Each case resets CurrentUser, grants rights on a
 * function number and shows the form. It then checks hidden buttons, the Info box naming the
 * missing right, and that the table's state and rows are unchanged. Each case ends with
 * form.reset(), so the next one builds its form from scratch.
 */
#include "core/data/datamodule.h"
#include "core/rights/rights.h"
#include "masterdata/gui/addresses/adressform.h"
#include "masterdata/gui/articles/artikelform.h"
#include "masterdata/gui/articles/lieferantform.h"
#include "masterdata/gui/objects/fremdleistform.h"
#include "masterdata/gui/objects/notdienstform.h"
#include "masterdata/gui/objects/schluesselform.h"
#include "masterdata/gui/objects/taetigform.h"
#include "masterdata/gui/staff/personalform.h"
#include "masterdata/gui/tableformfixture.h"
#include "platform/table/table.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbnavigator.h"
#include "platform/widgets/fieldform.h"
#include "platform/widgets/userprompts.h"

#include "platform/widgets/datagrid.h"
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using Kind = MessagePresenter::Kind;

namespace {

using MasterListRights = formtest::ListFormTest;

// Each form's own button behind a right beyond those of its function.
TEST_F(MasterListRights, EachFormsButtonFollowsItsRight) {
    // Per form: its function's right, plus the right and mask bit its extra button needs.
    const struct {
        const char* form;
        ListFormDecl (*declare)();
        int right;
        const char* button;
        int buttonRight;
        quint8 buttonMask;
    } cases[] = {
        {"TF_Artikel", &ArtikelFormDecl, 1, "Importieren", 1, rbExport},
        {"TF_Personal", &PersonalFormDecl, 6, "Dokum.", 7, rbView},
        {"TF_Lieferant", &LieferantFormDecl, 9, "Sortiment", 9, rbExport},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        CurrentUser = TUserRec();
        // View and edit on the function alone leave the extra button hidden.
        grant(c.right, rbView | rbEdit);
        showForm(c.declare());
        QPushButton* button = form->button(QString::fromUtf8(c.button));
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isHidden());
        // The button is hidden or shown again when the form is activated, so the grant sits
        // between deactivate and activate.
        form->deactivate();
        // ORs the mask into the rights already held, keeping view and edit when the button's right
        // is the form's own, as for TF_Artikel (1, 1).
        grant(c.buttonRight, CurrentUser.rights.at(c.buttonRight) | c.buttonMask);
        form->activate();
        EXPECT_FALSE(button->isHidden());
        form.reset();
    }
}

// Einfg and Ctrl+Entf in the grid without the create or delete right say
// which right is missing, for a user who may change records and for one who
// may only look (whose table the form made read-only); the rows stay.
TEST_F(MasterListRights, ANewRowOrADeleteWithoutItsRightIsRefusedNamingIt) {
    addRow(u"Artikel.DB"_s, {{u"A_ID"_s, 1}, {u"A_ArtNo"_s, u"100"_s}});
    dm->TabArtikel().open();
    const struct {
        quint8 rights;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* right;
    } cases[] = {
        {rbView | rbEdit, Qt::Key_Insert, Qt::NoModifier, "erzeugen"},
        {rbView, Qt::Key_Insert, Qt::NoModifier, "erzeugen"},
        {rbView | rbEdit, Qt::Key_Delete, Qt::ControlModifier, "löschen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.right) + " " + std::to_string(c.rights));
        CurrentUser = TUserRec();
        grant(1, c.rights);
        showForm(ArtikelFormDecl());
        const int rows = dm->TabArtikel().recordCount();
        presenter.boxes.clear();
        // Any question would be answered yes; the test then expects none was asked.
        presenter.answers = {true};
        form->grid().setFocus();
        QTest::keyClick(&form->grid(), c.key, c.modifiers);
        // The refusal names function 1 and the missing right, e.g. "erzeugen" for Einfg.
        EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Info),
                  QStringList{u"Sie haben keine Berechtigung für diese Funktion.\rFunktion 1 "
                              u"„Artikelverwaltung“, Recht „"_s +
                              QString::fromUtf8(c.right) + u"“"_s});
        EXPECT_TRUE(presenter.texts(MessagePresenter::Kind::Error).isEmpty());
        EXPECT_TRUE(presenter.texts(MessagePresenter::Kind::Question).isEmpty());
        // Still Browse: the refused key started no insert or delete.
        EXPECT_EQ(dm->TabArtikel().state(), table::TableState::Browse);
        EXPECT_EQ(dm->TabArtikel().recordCount(), rows);
        form.reset();
    }
}

// Entering a calculation field of an activity makes nothing writable that
// the user may not change.
TEST_F(MasterListRights, AnActivityStaysReadOnlyForAUserWithoutTheEditRight) {
    dm->TabTaetig().open();
    for (const quint8 rights : {quint8(rbView), quint8(rbAllRights)}) {
        SCOPED_TRACE(int(rights));
        CurrentUser = TUserRec();
        grant(8, rights);
        showForm(TaetigFormDecl());
        for (const QString& field :
             {u"T_BasisEinheit"_s, u"T_BasisPreis"_s, u"T_BasisMinuten"_s, u"T_KostArt"_s}) {
            form->fields()->editor(field)->setFocus();
            // Lets the editor's focus handling run before read-only is checked.
            QApplication::processEvents();
            EXPECT_EQ(dm->TabTaetig().isReadOnly(), rights == rbView) << field.toStdString();
        }
        form->deactivate();
        // Deactivating lifts read-only again on the shared table.
        EXPECT_FALSE(dm->TabTaetig().isReadOnly());
        form.reset();
    }
}

// The address book and the objects' emergency services, keys and external
// services carry the rights of their functions: with only "ansehen" the list
// is read-only, its delete button gone, and editing, Einfg and Entf are
// refused naming the function.
TEST_F(MasterListRights, FormsOfTheirFunctionsAreReadOnlyWithTheViewRight) {
    const struct {
        const char* form;
        ListFormDecl (*declare)();
        int right;
    } cases[] = {
        {"TF_Adress", &AdressFormDecl, 62},
        {"TF_Notdienst", &NotdienstFormDecl, 10},
        {"TF_Schluessel", &SchluesselFormDecl, 10},
        {"TF_Fremdleist", &FremdleistFormDecl, 10},
    };
    AddFremdleistObjectFields(dm->TabFremdLeist());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        CurrentUser = TUserRec();
        grant(c.right, rbView);
        // The modal forms' openers open their tables.
        table::Table& shown = dm->table(c.declare().form.table);
        // Only a table opened here is closed after the case.
        const bool openedHere = !shown.isOpen();
        if (openedHere)
            shown.open();
        showForm(c.declare());
        EXPECT_EQ(c.declare().right, c.right);
        const int rows = form->table().recordCount();
        EXPECT_TRUE(form->navigator().button(widgets::DbNavigator::Delete)->isHidden());
        presenter.boxes.clear();
        widgets::guarded(form.get(), [&] { form->source().startEdit(); });
        widgets::guarded(form.get(), [&] { form->source().insert(); });
        widgets::guarded(form.get(), [&] { form->source().deleteRecord(); });
        const QStringList refusals = presenter.texts(Kind::Info);
        // Each of the three guarded attempts yields exactly one Info refusal.
        ASSERT_EQ(refusals.size(), 3);
        for (const QString& text : refusals)
            EXPECT_TRUE(text.contains(u"\rFunktion %1 "_s.arg(c.right))) << text.toStdString();
        EXPECT_FALSE(form->table().isEditing());
        EXPECT_EQ(form->table().recordCount(), rows);
        form->deactivate();
        form.reset();
        if (openedHere)
            shown.close();
    }
}

} // namespace
