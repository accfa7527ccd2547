// A renumber by double-click that is refused, as it is typed or where the
// record is stored (another workstation took the number first), leaves every
// master with its stored number: in the number field, in the list and in the
// file, and "Übernehmen" afterwards stores nothing the user did not see. A
// new record's proposal asks nothing. So does a typed renumber that does not
// go through where the record is stored: the number another record holds or
// a former record's rows keep, "Nein" to the renumber question, a cascade
// that fails; each refusal is named once, with no write of the record open.
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "masterdata/gui/hosts/listforms.h"
#include "masterdata/gui/hosts/tf_listform.h"
#include "masterdata/gui/tableformfixture.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "platform/table/values.h"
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

// A row of another table that names a master by its number (key, number).
struct NamingRow {
    const char* file = nullptr;
    const char* keyField = nullptr;
    const char* field = nullptr;
};

struct Master {
    const char* formClass;
    const char* file;
    const char* keyField;
    const char* numberField;
    datatest::FieldValues needed = {};
    NamingRow dependant;     // carried by a renumber
    NamingRow kept;          // keeps the number of a deleted record; none: no file
    bool textNumber = false; // the number is a text of six digits
    bool proposes = true;    // a double-click proposes a number
    // Another record's number is refused as it is typed; else only where
    // the record is stored.
    bool refusedAsTyped = true;
};

const Master kMasters[] = {
    {"TF_Kunden",
     "Kunden.DB",
     "K_ID",
     "K_Nr",
     {},
     {"Objekte.DB", "O_ID", "O_Kunde"},
     {"BerSatz.db", "B_SID", "B_Kunde"}},
    {"TF_Lieferant",
     "Liefrnt.DB",
     "K_ID",
     "K_Nr",
     {},
     {"LUmsatz.DB", "U_ID", "U_Kunde"},
     {"LUmsatz.DB", "U_ID", "U_Kunde"}},
    {"TF_Personal",
     "Personal.DB",
     "P_ID",
     "P_Nr",
     {},
     {"Zeiterf.DB", "Z_ID", "Z_PersNr"},
     {"Zeiterf.DB", "Z_ID", "Z_PersNr"},
     false,
     true,
     false},
    {"TF_Objekt",
     "Objekte.DB",
     "O_ID",
     "O_Nr",
     {{u"O_Aktiv"_s, true}},
     {"OMieter.DB", "OM_ID", "OM_ONr"},
     {"BerSatz.db", "B_SID", "B_ObjektNr"}},
    {"TF_Taetig",
     "Taetig.DB",
     "T_ID",
     "T_Nr",
     {},
     {"ObjTaet.db", "TS_ID", "TS_Taetigkeit"},
     {"BerSatz.db", "B_SID", "B_TaetigNr"}},
    {"TF_Notdienst", "Notdnst.DB", "ND_ID", "ND_Nr", {}, {"ObjektND.DB", "OND_ID", "OND_NdNr"}},
    {"TF_Artikel",
     "Artikel.DB",
     "A_ID",
     "A_ArtNo",
     {{u"A_ObjID"_s, 0}},
     {"Liefart.DB", "A_ID", "A_ArtNo"},
     {"Kosten.DB", "K_ID", "K_ArtNo"},
     true,
     false},
};

// The master's window in a failure's name.
void PrintTo(const Master& master, std::ostream* os) {
    *os << master.formClass;
}

constexpr int kStored = 12;
constexpr int kOther = 30;
constexpr int kOwnKey = 1;
constexpr int kFree = 40; // no record holds it

// Where the user types the number: its field, or the cell of the list.
enum class Entry { Field, List };

class RefusedRenumberTest : public formtest::TableFormTest {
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
    virtual const Master& m() const = 0;
    // The number as the record holds it and the window shows it.
    QString text(int number) const {
        return m().textNumber ? u"%1"_s.arg(number, 6, 10, QLatin1Char('0'))
                              : QString::number(number);
    }
    QVariant stored(int number) const {
        return m().textNumber ? QVariant(text(number)) : QVariant(number);
    }
    // A record of the master, stored by this or another workstation.
    void add(int key, int number) {
        datatest::FieldValues row{{name(m().keyField), key},
                                  {name(m().numberField), stored(number)}};
        row.append(m().needed);
        addRow(name(m().file), row);
    }
    void addNaming(const NamingRow& row, int number) {
        addRow(name(row.file), {{name(row.keyField), 1}, {name(row.field), stored(number)}});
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
    void typeNumber(int number, Entry entry = Entry::Field) {
        backInTheWindow();
        QWidget* into = entry == Entry::Field ? box() : nullptr;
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
        QTest::keyClicks(into, text(number));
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
    QVariant namedBy(const NamingRow& row) {
        return open(name(row.file))->lookup({name(row.keyField)}, {1}, name(row.field));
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
    void expectStoredNumberKept() { expectStoredNumberKept(1); }
    void expectStoredNumberKept(int refused) {
        EXPECT_EQ(refusals().size(), refused) << refusals().join(u" | "_s).toStdString();
        EXPECT_EQ(shown(), text(kStored));
        EXPECT_FALSE(box() && box()->isModified());
        EXPECT_EQ(listed(), text(kStored));
        clearMessages();
        storeWithF10();
        EXPECT_TRUE(refusals().isEmpty()) << refusals().join(u" | "_s).toStdString();
        EXPECT_FALSE(form->table().isEditing());
        EXPECT_EQ(storedNumberOf(kOwnKey), stored(kStored));
        EXPECT_EQ(shown(), text(kStored));
        EXPECT_EQ(listed(), text(kStored));
    }

    QStringList raised; // the window's error boxes
    std::unique_ptr<LongLivedForms> forms;
    TF_ListForm* form = nullptr;
};

class RefusedRenumber : public RefusedRenumberTest, public ::testing::WithParamInterface<Master> {
protected:
    const Master& m() const override { return GetParam(); }
};

// The masters whose window proposes a number on a double-click.
class RefusedProposal : public RefusedRenumber {};

// Another record's number typed over the proposal: refused as it is typed,
// or at "Übernehmen" where only the store judges it.
TEST_P(RefusedProposal, ATakenNumberTypedOverTheProposal) {
    const int proposal = propose();
    EXPECT_EQ(presenter.texts(Kind::Question).size(), 1);
    EXPECT_EQ(shown(), text(proposal));
    EXPECT_EQ(storedNumberOf(kOwnKey), stored(kStored)) << "a proposal is not stored by itself";
    clearMessages();
    typeNumber(kOther);
    storeWithF10();
    expectStoredNumberKept();
    EXPECT_EQ(storedNumberOf(2), stored(kOther));
}

// The proposal stored by another workstation before this one's "Übernehmen".
TEST_P(RefusedProposal, TheProposalTakenMeanwhileByAnotherWorkstation) {
    const int proposal = propose();
    add(3, proposal);
    clearMessages();
    storeWithF10();
    expectStoredNumberKept();
    EXPECT_EQ(storedNumberOf(3), stored(proposal));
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
    EXPECT_EQ(shown(), text(proposal));
    EXPECT_EQ(open(name(m().file))->recordCount(), 2) << "nothing stored";
}

// The masters that refuse another record's number as it is typed.
class RefusedAsTyped : public RefusedRenumber {};

// Another record's number typed into the number field or the list's cell
// is refused as the box is left: the field and the list show the stored
// number again at once, so that no two rows of the list carry one number
// until "Übernehmen" finds it taken.
TEST_P(RefusedAsTyped, AnotherRecordsNumberIsRefusedWhereItIsTyped) {
    for (const Entry entry : {Entry::Field, Entry::List}) {
        SCOPED_TRACE(entry == Entry::Field ? "field" : "list");
        if (entry == Entry::Field && !box())
            continue;
        clearMessages();
        typeNumber(kOther, entry);
        EXPECT_EQ(refusals().size(), 1) << refusals().join(u" | "_s).toStdString();
        EXPECT_EQ(shown(), text(kStored));
        EXPECT_EQ(listed(), text(kStored));
        EXPECT_EQ(form->table().field(name(m().numberField)).asString(), text(kStored));
        EXPECT_EQ(storedNumberOf(kOwnKey), stored(kStored));
        if (form->table().isEditing())
            form->table().cancel();
    }
}

// How a typed renumber fails where the record is stored.
enum class Refusal {
    Taken,        // another record holds the number
    Kept,         // rows of a deleted record keep it
    NoToQuestion, // "Nein" to the renumber question
    CascadeFails, // a dependant row cannot be written
};

const char* nameOf(Refusal r) {
    switch (r) {
    case Refusal::Taken:
        return "Taken";
    case Refusal::Kept:
        return "Kept";
    case Refusal::NoToQuestion:
        return "NoToQuestion";
    case Refusal::CascadeFails:
        return "CascadeFails";
    }
    return "";
}

void PrintTo(Refusal refusal, std::ostream* os) {
    *os << nameOf(refusal);
}

class RefusedAtTheStore : public RefusedRenumberTest,
                          public ::testing::WithParamInterface<std::tuple<Master, Refusal>> {
protected:
    const Master& m() const override { return std::get<0>(GetParam()); }
    Refusal refusal() const { return std::get<1>(GetParam()); }
};

// The number typed into the field and into the list, each stored with
// "Übernehmen" where no rule judged it as typed: the window shows the
// stored number in both, the file and the dependants keep it, the refusal
// is named once while no write is open, and a later "Übernehmen" stores
// the record as it was without another word.
TEST_P(RefusedAtTheStore, TheWindowShowsTheStoredNumberAgain) {
    int typed = kFree;
    switch (refusal()) {
    case Refusal::Taken:
        typed = kOther;
        addNaming(m().dependant, kStored);
        break;
    case Refusal::Kept:
        addNaming(m().kept, kFree);
        break;
    case Refusal::NoToQuestion:
        addNaming(m().dependant, kStored);
        break;
    case Refusal::CascadeFails:
        addNaming(m().dependant, kStored);
        open(name(m().dependant.file))
            ->database()
            ->execSql(u"CREATE TRIGGER gesperrt BEFORE UPDATE ON \"%1\" BEGIN SELECT "
                      u"RAISE(ABORT, 'gesperrt'); END"_s.arg(
                          table::physicalName(name(m().dependant.file))));
        break;
    }
    QList<int> openWrites; // at each box
    frametest::ObservingPresenter observing(presenter, [&openWrites](Kind, const QString&) {
        openWrites.append(table::aliases::database(u"LumoDB"_s)->transactionDepth());
    });
    widgets::setErrorPresenter([&](QWidget*, const QString& message) {
        openWrites.append(table::aliases::database(u"LumoDB"_s)->transactionDepth());
        raised.append(message);
    });
    for (const Entry entry : {Entry::Field, Entry::List}) {
        SCOPED_TRACE(entry == Entry::Field ? "field" : "list");
        if (entry == Entry::Field && !box())
            continue;
        clearMessages();
        openWrites.clear();
        presenter.answers = {refusal() != Refusal::NoToQuestion};
        typeNumber(typed, entry);
        if (refusals().isEmpty() && form->table().isEditing())
            storeWithF10();
        QApplication::processEvents();
        const bool asked = refusal() == Refusal::NoToQuestion || refusal() == Refusal::CascadeFails;
        EXPECT_EQ(presenter.texts(Kind::Question).size(), asked ? 1 : 0)
            << presenter.texts(Kind::Question).join(u" | "_s).toStdString();
        if (refusal() == Refusal::CascadeFails) {
            EXPECT_TRUE(refusals().value(0).contains(name(m().dependant.file)))
                << refusals().value(0).toStdString();
        }
        EXPECT_EQ(openWrites, QList<int>(openWrites.size(), 0)) << "a box inside a write";
        expectStoredNumberKept(refusal() == Refusal::NoToQuestion ? 0 : 1);
        if (refusal() != Refusal::Kept) {
            EXPECT_EQ(namedBy(m().dependant), stored(kStored));
        }
        if (form->table().isEditing())
            form->table().cancel();
    }
}

// Every master with every refusal it can meet: a master whose number
// nothing keeps meets no kept number.
std::vector<std::tuple<Master, Refusal>> storeRefusals() {
    std::vector<std::tuple<Master, Refusal>> cases;
    for (const Master& master : kMasters)
        for (const Refusal refusal :
             {Refusal::Taken, Refusal::Kept, Refusal::NoToQuestion, Refusal::CascadeFails})
            if (refusal != Refusal::Kept || master.kept.file)
                cases.emplace_back(master, refusal);
    return cases;
}

std::vector<Master> mastersRefusingAsTyped() {
    std::vector<Master> refusing;
    for (const Master& master : kMasters)
        if (master.refusedAsTyped)
            refusing.push_back(master);
    return refusing;
}

std::vector<Master> proposingMasters() {
    std::vector<Master> proposing;
    for (const Master& master : kMasters)
        if (master.proposes)
            proposing.push_back(master);
    return proposing;
}

std::string windowOf(const Master& master) {
    return std::string(master.formClass).substr(3);
}

INSTANTIATE_TEST_SUITE_P(EveryMaster, RefusedAtTheStore, ::testing::ValuesIn(storeRefusals()),
                         [](const ::testing::TestParamInfo<std::tuple<Master, Refusal>>& info) {
                             return windowOf(std::get<0>(info.param)) + "_" +
                                    nameOf(std::get<1>(info.param));
                         });

INSTANTIATE_TEST_SUITE_P(EveryMaster, RefusedRenumber, ::testing::ValuesIn(kMasters),
                         [](const ::testing::TestParamInfo<Master>& info) {
                             return windowOf(info.param);
                         });

INSTANTIATE_TEST_SUITE_P(EveryMasterRefusingAsTyped, RefusedAsTyped,
                         ::testing::ValuesIn(mastersRefusingAsTyped()),
                         [](const ::testing::TestParamInfo<Master>& info) {
                             return windowOf(info.param);
                         });

INSTANTIATE_TEST_SUITE_P(EveryProposingMaster, RefusedProposal,
                         ::testing::ValuesIn(proposingMasters()),
                         [](const ::testing::TestParamInfo<Master>& info) {
                             return windowOf(info.param);
                         });

} // namespace
