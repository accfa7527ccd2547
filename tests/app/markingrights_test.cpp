// Marks follow the commands they serve. A user who may print, and nothing
// more, marks a document of a list from the main window and prints it: the
// print goes out, the run's effects are stored and the mark is cleared. A
// user who may only look is refused the mark with the rights that would let
// him mark named, and nothing changes. Each command asks its own right: who
// may print is still refused the delete.
#include "core/gui/modaldriver.h"
#include "core/gui/rightsgate.h"
#include "core/rights/functionright.h"
#include "datasnapshot.h"
#include "drivingfixture.h"
#include "masterdata/gui/hosts/listforms.h"
#include "masterdata/gui/hosts/tf_listform.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datagridmodel.h"
#include "printing/forms/defaultprintforms.h"

#include <QAbstractButton>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using Kind = MessagePresenter::Kind;

namespace {

// A list with marks, opened by its module entry.
struct MarkedList {
    const char* name;
    const char16_t* entry;
    int function;
    const char16_t* table; // where the marks are stored
    const char16_t* markField;
    const char16_t* markButton;
    const char16_t* markGrid; // the grid that takes the marking keys
    const char16_t* printButton;
    const char16_t* deleteButton;
    const char16_t* printCount; // the copies printed, counted by the print
    // The rights that would let the user mark, as the refusal names them.
    const char16_t* refusal;
};

const MarkedList kLists[] = {
    {"Rechnungen", u"ShowRechnungForm", 24, u"Rechkopf.DB", u"R_Selected", u"btnWaehlen",
     u"DBGrid1", u"btnBuchen", u"btnDeleteRg", u"R_Drucke",
     u"Funktion 24 „Rechnungen“, Recht „drucken“ oder „ändern“ oder „exportieren“ oder "
     u"„löschen“"},
    {"Lieferscheine", u"ShowLiefscheinForm", 23, u"LSkopf.DB", u"R_Selected", u"btnWaehlen",
     u"GridLsKopf", u"btnDrucken", u"btnLoeschen", u"R_Drucke",
     u"Funktion 23 „Lieferscheine“, Recht „drucken“ oder „exportieren“ oder „löschen“"},
    {"Kontrollberichte", u"ShowBerichtForm", 19, u"BerKopf.db", u"B_Selected", u"sbtnMark",
     u"DBGridMark", u"sbtnPrint", u"sbtnDel", u"B_Gedruckt",
     u"Funktion 19 „Berichtsverwaltung“, Recht „drucken“ oder „exportieren“ oder „löschen“"},
};

void PrintTo(const MarkedList& l, std::ostream* out) {
    *out << l.name;
}

// Every question answered "Ja" but the one offering a backup first.
class AnsweringWithoutBackup : public apptest::AnsweringYes {
public:
    bool show(Kind kind, const QString& text, int x, int y) override {
        if (kind == Kind::Question && text.contains(u"Datensicherung"_s)) {
            boxes.append({kind, text});
            return false;
        }
        return AnsweringYes::show(kind, text, x, y);
    }
};

QAbstractButton* namedButton(QWidget& window, const char16_t* name) {
    return window.findChild<QAbstractButton*>(QString::fromUtf16(name));
}

class MarkingRights : public apptest::DrivingFixture,
                      public ::testing::WithParamInterface<MarkedList> {
protected:
    void SetUp() override {
        DrivingFixture::SetUp();
        m_previous = SetMessagePresenter(&questions);
        EnsureClientDefaultPrintForms({10000, 40000});
        const QDate today = QDate::currentDate();
        // A control report of the object, with its line.
        addRow(u"BerKopf.db"_s,
               {{u"B_ID"_s, 1}, {u"B_ObjektNr"_s, 3001}, {u"B_DruckDatum"_s, today}});
        addRow(u"BerSatz.db"_s, {{u"B_SID"_s, 1},
                                 {u"B_ObjektNr"_s, 3001},
                                 {u"B_DruckTermin"_s, today},
                                 {u"B_TaetigNr"_s, 1},
                                 {u"B_State"_s, 4},
                                 {u"B_WieOft"_s, 1}});
        for (table::Table* t : dm->tables())
            if (t->isOpen())
                t->refresh();
    }
    void TearDown() override {
        SetMessagePresenter(m_previous);
        DrivingFixture::TearDown();
    }

    // Opens the list as the main window does and runs `inside` on it.
    void inList(const std::function<void(QWidget&)>& inside) {
        bool seen = false;
        WhenModalShown([&](QWidget* window) {
            seen = true;
            inside(*window);
            apptest::Dismiss(*window);
        });
        dispatcher.run(QString::fromUtf16(GetParam().entry));
        EXPECT_TRUE(seen);
    }

    // The sum of a field over the list's table, as stored.
    int sum(const char16_t* field) {
        const auto t = open(QString::fromUtf16(GetParam().table));
        int n = 0;
        for (t->first(); !t->eof(); t->next())
            n += t->field(QString::fromUtf16(field)).asIntegerOr(0);
        return n;
    }
    int marks() { return sum(GetParam().markField); }

    QStringList infos() const {
        QStringList texts;
        for (const auto& box : questions.boxes)
            if (box.kind == Kind::Info)
                texts << box.text;
        return texts;
    }

    AnsweringWithoutBackup questions;

private:
    MessagePresenter* m_previous = nullptr;
};

class MarkingRightsOfAddresses : public apptest::DrivingFixture {
protected:
    void SetUp() override {
        DrivingFixture::SetUp();
        addRow(u"Adress.DB"_s, {{u"A_ID"_s, 1}, {u"A_Nr"_s, 1}, {u"A_Match"_s, u"MEIER"_s}});
        for (table::Table* t : dm->tables())
            if (t->isOpen())
                t->refresh();
    }
    const QString kWahl = u"A_Selected"_s;
};

} // namespace

TEST_P(MarkingRights, WhoMayPrintMarksAndPrints) {
    const MarkedList& l = GetParam();
    logInWith({{l.function, quint8(rbView | rbPrint)}});
    inList([&](QWidget& window) {
        QAbstractButton* mark = namedButton(window, l.markButton);
        ASSERT_TRUE(mark && mark->isVisible());
        // Marked as the user marks: the mark mode, then "J" on the current row.
        mark->click();
        auto* grid = window.findChild<QWidget*>(QString::fromUtf16(l.markGrid));
        ASSERT_TRUE(grid);
        QTest::keyClick(grid, Qt::Key_J, Qt::NoModifier);
        EXPECT_EQ(marks(), 1) << infos().join(u" | "_s).toStdString();
        // What deletes stays the delete right's, however it is reached.
        QAbstractButton* del = namedButton(window, l.deleteButton);
        ASSERT_TRUE(del);
        EXPECT_FALSE(del->isVisible());
        questions.boxes.clear();
        del->click();
        EXPECT_EQ(infos(), QStringList{RefusalText(DeleteRightOf(l.function))});
        // A print form asked for is taken as offered.
        QTimer choose;
        choose.setInterval(10);
        QObject::connect(&choose, &QTimer::timeout, [&window] {
            auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (modal && modal != &window && modal->isVisible())
                modal->accept();
        });
        choose.start();
        questions.boxes.clear();
        printed = 0;
        namedButton(window, l.printButton)->click();
        choose.stop();
        for (const auto& box : questions.boxes)
            EXPECT_FALSE(box.text.startsWith(u"Sie haben keine Berechtigung"_s))
                << box.text.toStdString();
    });
    EXPECT_GT(printed, 0) << "printed into its file";
    EXPECT_EQ(sum(l.printCount), 1) << "the print counted";
    EXPECT_EQ(marks(), 0) << "the printed document is unmarked";
}

TEST_P(MarkingRights, WhoMayOnlyLookIsToldWhatMarkingNeeds) {
    const MarkedList& l = GetParam();
    logInWith({{l.function, rbView}});
    const apptest::Snapshot before = apptest::TakeSnapshot();
    inList([&](QWidget& window) {
        EXPECT_FALSE(namedButton(window, l.markButton)->isVisible());
        const RightsGate::Entry* marking = nullptr;
        for (const RightsGate::Entry& e : RightsGate::of(window).entries())
            if (e.name.startsWith(u"Markieren"_s))
                marking = &e;
        ASSERT_TRUE(marking);
        questions.boxes.clear();
        marking->reach();
        EXPECT_EQ(infos(), QStringList{u"Sie haben keine Berechtigung für diese Funktion.\r"_s +
                                       QString::fromUtf16(l.refusal)});
    });
    EXPECT_EQ(marks(), 0);
    EXPECT_EQ(apptest::ChangedTables(before, apptest::TakeSnapshot()).join(u", "_s), QString());
}

INSTANTIATE_TEST_SUITE_P(Lists, MarkingRights, ::testing::ValuesIn(kLists),
                         [](const auto& info) { return std::string(info.param.name); });

// The address book's marks serve its serial letter, mailing and saved
// selection: who may print ticks "Wahl" though the addresses are read-only
// to him, the mark stored at once; who may only look is told what marking
// needs and nothing is stored.
TEST_F(MarkingRightsOfAddresses, WahlTakesTheMarkOfWhoMayPrintOnly) {
    const struct {
        quint8 rights;
        bool marked;
        QStringList infos;
    } cases[] = {
        {quint8(rbView),
         false,
         {u"Sie haben keine Berechtigung für diese Funktion.\rFunktion 62 "
          u"„Adressen-Verwaltung“, Recht „drucken“ oder „ändern“ oder „exportieren“"_s}},
        {quint8(rbView | rbPrint), true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.rights));
        logInWith({{62, c.rights}});
        ASSERT_EQ(dispatcher.run(u"TF_Adress"_s), ModuleDispatcher::Outcome::Opened);
        TF_ListForm* form = FindListForm(u"TF_Adress"_s);
        ASSERT_TRUE(form);
        form->activate();
        widgets::DataGrid& grid = form->grid();
        const QModelIndex wahl =
            grid.model()->index(grid.gridModel().cursorRow(), grid.gridModel().columnOf(kWahl));
        grid.setFocus();
        grid.setCurrentIndex(wahl);
        answers.boxes.clear();
        QTest::keyClick(&grid, Qt::Key_Space);
        QStringList infos;
        for (const auto& box : answers.boxes)
            infos << box.text;
        EXPECT_EQ(infos, c.infos);
        EXPECT_EQ(open(u"Adress.DB"_s)->field(kWahl).asBooleanOr(false), c.marked);
        EXPECT_FALSE(form->table().isEditing());
        form->deactivate();
        form->hide();
    }
}

// The serial letter and the mailing hand the marked addresses on: who may
// only look does not see them and is refused when he reaches them anyway.
TEST_F(MarkingRightsOfAddresses, LettersAndMailsGoOutOnlyForWhoMayPrint) {
    const struct {
        quint8 rights;
        bool shown;
    } cases[] = {{quint8(rbView), false}, {quint8(rbView | rbPrint), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.rights));
        logInWith({{62, c.rights}});
        ASSERT_EQ(dispatcher.run(u"TF_Adress"_s), ModuleDispatcher::Outcome::Opened);
        TF_ListForm* form = FindListForm(u"TF_Adress"_s);
        ASSERT_TRUE(form);
        form->activate();
        for (const QString& caption : {u"Serienbrief"_s, u"Mailing"_s}) {
            QPushButton* button = form->button(caption);
            ASSERT_TRUE(button) << caption.toStdString();
            EXPECT_EQ(button->isVisible(), c.shown) << caption.toStdString();
        }
        if (!c.shown) {
            answers.boxes.clear();
            for (const RightsGate::Entry& e : RightsGate::of(*form).entries())
                if (e.name.contains(u"Serienbrief"_s))
                    e.reach();
            ASSERT_EQ(answers.boxes.size(), 1u);
            EXPECT_EQ(answers.boxes.front().text,
                      u"Sie haben keine Berechtigung für diese Funktion.\rFunktion 62 "
                      u"„Adressen-Verwaltung“, Recht „drucken“"_s);
        }
        form->deactivate();
        form->hide();
    }
}
