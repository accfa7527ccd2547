// A renumber by double-click that is refused, as it is typed or where the
// record is stored (another workstation took the number first), leaves every
// master with its stored number: in the number field, in the list and in the
// file, and "Übernehmen" afterwards stores nothing the user did not see. A
// new record's proposal asks nothing.
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "masterdata/gui/hosts/listforms.h"
#include "masterdata/gui/hosts/tf_listform.h"
#include "masterdata/gui/tableformfixture.h"
#include "platform/table/table.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datagridmodel.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbedit.h"
#include "platform/widgets/fieldform.h"
#include "platform/widgets/userprompts.h"

#include <QApplication>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>

using namespace Qt::StringLiterals;
using Kind = MessagePresenter::Kind;

namespace {

struct Master {
    const char* formClass;
    const char* file;
    const char* keyField;
    const char* numberField;
    datatest::FieldValues needed = {};
};

const Master kMasters[] = {
    {"TF_Kunden", "Kunden.DB", "K_ID", "K_Nr"},
    {"TF_Lieferant", "Liefrnt.DB", "K_ID", "K_Nr"},
    {"TF_Personal", "Personal.DB", "P_ID", "P_Nr"},
    {"TF_Objekt", "Objekte.DB", "O_ID", "O_Nr", {{u"O_Aktiv"_s, true}}},
    {"TF_Taetig", "Taetig.DB", "T_ID", "T_Nr"},
    {"TF_Notdienst", "Notdnst.DB", "ND_ID", "ND_Nr"},
};

constexpr int kStored = 12;
constexpr int kOther = 30;
constexpr int kOwnKey = 1;

class RefusedRenumber : public formtest::TableFormTest,
                        public ::testing::WithParamInterface<Master> {
protected:
    void SetUp() override {
        TableFormTest::SetUp();
        for (int function = 1; function <= 20; ++function)
            CurrentUser.rights.set(function, rbAllRights);
        InstallRightsChecker();
        widgets::setErrorPresenter([this](QWidget*, const QString& m) { raised.append(m); });
        add(kOwnKey, kStored);
        add(2, kOther);
        forms = std::make_unique<LongLivedForms>();
        form = &ShowListForm(name(m().formClass));
        formtest::ShowActive(*form);
        goToOwn();
    }
    void TearDown() override {
        if (form && form->table().isOpen() && form->table().isEditing())
            form->table().cancel();
        forms.reset();
        widgets::setErrorPresenter({});
        SetRightsChecker(nullptr);
        TableFormTest::TearDown();
    }
    static QString name(const char* latin1) { return QString::fromLatin1(latin1); }
    const Master& m() const { return GetParam(); }
    // A record of the master, stored by this or another workstation.
    void add(int key, int number) {
        datatest::FieldValues row{{name(m().keyField), key}, {name(m().numberField), number}};
        row.append(m().needed);
        addRow(name(m().file), row);
    }
    void goToOwn() {
        table::Table& t = form->table();
        t.refresh();
        ASSERT_TRUE(t.locate({name(m().keyField)}, {kOwnKey}));
        form->grid().followCursor();
    }
    // The number field; the activities show their number in the list only.
    widgets::DbEdit* box() const {
        return form->fields()->editorAs<widgets::DbEdit>(name(m().numberField));
    }
    QString shown() const { return box() ? box()->text() : listed(); }
    // Typed into the number field, or into the list's cell, and left.
    // A box hands the window its focus back as the window manager does:
    // later, and keys go to it only then.
    void backInTheWindow() { QTRY_VERIFY(form->isActiveWindow()); }
    void typeNumber(int number) {
        backInTheWindow();
        QWidget* into = box();
        if (!into) {
            widgets::DataGrid& grid = form->grid();
            const QModelIndex cell = grid.gridModel().index(
                grid.gridModel().cursorRow(), grid.gridModel().columnOf(name(m().numberField)));
            grid.setFocus();
            grid.setCurrentIndex(cell);
            grid.edit(cell);
            into = grid.indexWidget(cell);
            ASSERT_NE(into, nullptr);
        }
        into->setFocus();
        QTRY_VERIFY(into->hasFocus());
        if (auto* line = qobject_cast<QLineEdit*>(into))
            line->selectAll();
        QTest::keyClicks(into, QString::number(number));
        QTest::keyClick(into, Qt::Key_Tab);
        // A refusal is told once the Tab is through.
        QApplication::processEvents();
    }
    // The number the list shows in the current record's row.
    QString listed() const {
        const widgets::DataGrid& grid = form->grid();
        const int column = grid.gridModel().columnOf(name(m().numberField));
        return grid.gridModel().index(grid.gridModel().cursorRow(), column).data().toString();
    }
    QVariant storedNumberOf(int key) {
        return open(name(m().file))->lookup({name(m().keyField)}, {key}, name(m().numberField));
    }
    QStringList refusals() const { return presenter.texts(Kind::Error) + raised; }
    void clearMessages() {
        presenter.boxes.clear();
        raised.clear();
    }
    // The double-click's proposal, its question answered "Ja".
    int propose() {
        presenter.answers = {true};
        form->proposeNumber();
        return FieldInt(form->table(), name(m().numberField));
    }
    void storeWithF10() {
        backInTheWindow();
        QTest::keyClick(form, Qt::Key_F10);
    }
    // After one refusal: the stored number in the field and the list, and a
    // later "Übernehmen" stores it as it was, saying nothing more.
    void expectStoredNumberKept() {
        EXPECT_EQ(refusals().size(), 1) << refusals().join(u" | "_s).toStdString();
        EXPECT_EQ(shown(), QString::number(kStored));
        EXPECT_FALSE(box() && box()->isModified());
        EXPECT_EQ(listed(), QString::number(kStored));
        clearMessages();
        storeWithF10();
        EXPECT_TRUE(refusals().isEmpty()) << refusals().join(u" | "_s).toStdString();
        EXPECT_FALSE(form->table().isEditing());
        EXPECT_EQ(storedNumberOf(kOwnKey).toInt(), kStored);
        EXPECT_EQ(shown(), QString::number(kStored));
        EXPECT_EQ(listed(), QString::number(kStored));
    }

    QStringList raised; // the window's error boxes
    std::unique_ptr<LongLivedForms> forms;
    TF_ListForm* form = nullptr;
};

// Another record's number typed over the proposal: refused as it is typed,
// or at "Übernehmen" where only the store judges it.
TEST_P(RefusedRenumber, ATakenNumberTypedOverTheProposal) {
    const int proposal = propose();
    EXPECT_EQ(presenter.texts(Kind::Question).size(), 1);
    EXPECT_EQ(shown(), QString::number(proposal));
    EXPECT_EQ(storedNumberOf(kOwnKey).toInt(), kStored) << "a proposal is not stored by itself";
    clearMessages();
    typeNumber(kOther);
    storeWithF10();
    expectStoredNumberKept();
    EXPECT_EQ(storedNumberOf(2).toInt(), kOther);
}

// The proposal stored by another workstation before this one's "Übernehmen".
TEST_P(RefusedRenumber, TheProposalTakenMeanwhileByAnotherWorkstation) {
    const int proposal = propose();
    add(3, proposal);
    clearMessages();
    storeWithF10();
    expectStoredNumberKept();
    EXPECT_EQ(storedNumberOf(3).toInt(), proposal);
}

// A new record has no number yet that a paper or a link could name.
TEST_P(RefusedRenumber, ANewRecordsProposalAsksNothing) {
    form->source().insert();
    clearMessages();
    presenter.answers = {};
    form->proposeNumber();
    EXPECT_TRUE(presenter.texts(Kind::Question).isEmpty());
    EXPECT_TRUE(form->table().state() == table::TableState::Insert);
    EXPECT_EQ(shown(), form->table().field(name(m().numberField)).asString());
}

// A new record's refused number, as it is typed or at "Übernehmen" where
// only the store judges it, goes back to the proposal, in the field as in
// the record, and nothing is stored.
TEST_P(RefusedRenumber, ANewRecordsRefusedNumberGoesBackToTheProposal) {
    form->source().insert();
    table::Table& t = form->table();
    const int proposal = FieldInt(t, name(m().numberField));
    clearMessages();
    typeNumber(kOther);
    if (refusals().isEmpty())
        storeWithF10();
    EXPECT_EQ(refusals().size(), 1) << refusals().join(u" | "_s).toStdString();
    EXPECT_EQ(t.state(), table::TableState::Insert);
    EXPECT_EQ(FieldInt(t, name(m().numberField)), proposal);
    EXPECT_EQ(shown(), QString::number(proposal));
    EXPECT_EQ(open(name(m().file))->recordCount(), 2) << "nothing stored";
}

INSTANTIATE_TEST_SUITE_P(EveryMaster, RefusedRenumber, ::testing::ValuesIn(kMasters),
                         [](const ::testing::TestParamInfo<Master>& info) {
                             return std::string(info.param.formClass).substr(3);
                         });

} // namespace
