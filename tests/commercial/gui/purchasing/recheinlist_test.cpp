// The incoming-invoice list on the document-list host: rights of 27, no mark
// mode, only the lines' tab, and the commands on the current invoice; and the
// incoming-invoice editor it opens.
#include "commercial/documents/linerules.h"
#include "commercial/gui/lists/doclistdecl.h"
#include "commercial/gui/lists/tf_doclist.h"
#include "commercial/gui/purchasing/recheinlist.h"
#include "commercial/gui/rgeditfixture.h"
#include "core/rights/rights.h"
#include "core/rights/rightsfile.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datagridmodel.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/rowreader.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace {

using Kind = MessagePresenter::Kind;

// Scoped guard: it saves the global CurrentUser, installs a fresh user whose right slot 27 holds
// mask, and puts the saved user back when it is destroyed.
class RightsOf27 {
public:
    // The copy is taken before CurrentUser is overwritten so the destructor can restore it; a
    // fresh TUserRec means no rights from an earlier test carry over.
    explicit RightsOf27(int mask) : m_saved(CurrentUser) {
        CurrentUser = TUserRec();
        CurrentUser.rights.set(27, mask);
    }
    ~RightsOf27() { CurrentUser = m_saved; }

private:
    TUserRec m_saved;
};

// The RgEdit fixture plus one list form and one rights guard; open() sets the rights before
// building the form, because the form is built from those rights.
class RechEinList : public rgedittest::RgEdit {
protected:
    // The form is dropped first, then only the tables that are still open are closed, and the base
    // teardown runs last.
    void TearDown() override {
        form.reset();
        for (const char* name : {"TabERSatz", "TabERKopf"})
            if (dm->table(QString::fromLatin1(name)).isOpen())
                dm->table(QString::fromLatin1(name)).close();
        RgEdit::TearDown();
    }
    // One head with gross 119 = net 100 + VAT 19 and one line whose key is ten times the id, so
    // invoice 2 has line S_ID 20; the lines tests depend on that key.
    void addInvoice(int id, const QString& nr) {
        addRow(u"ERkopf.DB"_s, {{u"R_ID"_s, id},
                                {u"R_Nr"_s, nr},
                                {u"R_KundenNr"_s, 0},
                                {u"R_DatumErstell"_s, QDate(2026, 3, 2)},
                                {u"R_Brutto"_s, 119.0},
                                {u"R_Netto"_s, 100.0},
                                {u"R_Mwst"_s, 19.0}});
        addRow(u"ERsatz.db"_s, {{u"S_ID"_s, id * 10}, {u"S_Ref"_s, id}, {u"S_Netto"_s, 100.0}});
    }
    // emplace destroys the previous guard first, which restores the user it had saved, so the
    // guards do not pile up between calls. The returned reference lives only until form is reset.
    TF_DocList& open(int rights = rbAllRights) {
        user.emplace(rights);
        form = std::make_unique<TF_DocList>(RechEinListDeclaration());
        for (const char* name : {"TabERKopf", "TabERSatz"})
            if (!dm->table(QString::fromLatin1(name)).isOpen())
                dm->table(QString::fromLatin1(name)).open();
        form->show();
        return *form;
    }
    // Counts the stored records through the fixture's own table on the file, not through the
    // list's head table.
    int rows(const QString& file) { return RgEdit::open(file)->recordCount(); }
    std::optional<RightsOf27> user;
    std::unique_ptr<TF_DocList> form;
};

// For each mask, exactly the listed rights buttons are visible. Preview, journal list, list and
// info buttons always show, the journal list is enabled only with rbExport, the mark-mode buttons
// do not exist, and there is one tab.
TEST_F(RechEinList, TheRightsOf27DecideWhichCommandsShowAndNothingMarks) {
    struct Case {
        int rights;
        QStringList visible;
    };
    // The five buttons that each depend on a single right; with rbView alone, none of them shows.
    const QStringList ruled{u"btnDruck"_s, u"btnLoeschen"_s, u"btnOpUeberg"_s, u"btnEditor"_s,
                            u"btnNeu"_s};
    const Case cases[] = {
        {rbView, {}},
        {rbView | rbPrint, {u"btnDruck"_s}},
        {rbView | rbDelete, {u"btnLoeschen"_s}},
        {rbView | rbExport, {u"btnOpUeberg"_s}},
        {rbView | rbEdit, {u"btnEditor"_s}},
        {rbView | rbCreate, {u"btnNeu"_s}},
        {rbAllRights, ruled},
    };
    // Each case builds a new form with its own rights and drops it at the end, so no button state
    // leaks into the next case.
    for (const Case& c : cases) {
        TF_DocList& f = open(c.rights);
        for (const QString& name : ruled)
            EXPECT_EQ(f.button(name)->isVisible(), c.visible.contains(name))
                << name.toStdString() << " with rights " << c.rights;
        for (const QString& name : {u"btnVorschau"_s, u"btnRaListe"_s, u"btnListe"_s, u"btnInfo"_s})
            EXPECT_TRUE(f.button(name)->isVisible()) << name.toStdString();
        // The journal's list marks its rows: greyed without the journal's right.
        EXPECT_EQ(f.button(u"btnRaListe"_s)->isEnabled(), (c.rights & rbExport) != 0);
        for (const QString& name : {u"btnWaehlen"_s, u"btnDrucken"_s})
            EXPECT_EQ(f.button(name), nullptr) << name.toStdString();
        // A single page means only the lines' tab is present.
        EXPECT_EQ(f.pages().count(), 1);
        form.reset();
    }
}

TEST_F(RechEinList, HandOverAndDeleteWorkOnTheCurrentInvoice) {
    addInvoice(1, u"ER-1"_s);
    addInvoice(2, u"ER-2"_s);
    TF_DocList& f = open();
    // Locating invoice 1 makes it the current record that the commands act on.
    ASSERT_TRUE(f.headTable().locate({u"R_ID"_s}, {1}));
    // The queued answer replies to the confirmation question; true accepts it.
    presenter.answers = {true};
    f.button(u"btnOpUeberg"_s)->click();
    EXPECT_EQ(rows(u"OERkopf.DB"_s), 1);
    EXPECT_EQ(rows(u"ERkopf.DB"_s), 1);
    EXPECT_EQ(f.headTable().recordCount(), 1) << "the list shows what stayed";

    // Declining still asks the question, which is checked next, and deletes nothing.
    presenter.answers = {false};
    f.button(u"btnLoeschen"_s)->click();
    EXPECT_EQ(presenter.texts(Kind::Question).last(), u"Möchten Sie den Datensatz löschen?"_s);
    EXPECT_EQ(rows(u"ERkopf.DB"_s), 1);
    presenter.answers = {true};
    f.button(u"btnLoeschen"_s)->click();
    // Accepting removes invoice 2 together with its line.
    EXPECT_EQ(rows(u"ERkopf.DB"_s), 0);
    EXPECT_EQ(rows(u"ERsatz.db"_s), 0);
    EXPECT_TRUE(presenter.texts(Kind::Error).isEmpty())
        << presenter.texts(Kind::Error).join(u'|').toStdString();
}

TEST_F(RechEinList, AfterTheHandOverTheLinesFollowTheInvoiceThatTookItsPlace) {
    // One list after another: the transferred invoice is the first, the
    // last, then the only one of the list.
    struct Case {
        QList<int> added;
        int transferred;
        int shown; // 0: none left
    };
    // The files keep their rows across cases. Case one leaves 2 after transferring 1; case two
    // adds 3 beside the remaining 2, transfers 3 and leaves 2; case three adds nothing, transfers
    // 2 and leaves none.
    const Case cases[] = {{{1, 2}, 1, 2}, {{3}, 3, 2}, {{}, 2, 0}};
    // Reads the displayed text of one column for every row of a grid.
    auto shown = [](widgets::DataGrid& g, const QString& field) {
        QStringList values;
        const int column = g.gridModel().columnOf(field);
        for (int row = 0; row < g.gridModel().rowCount(); ++row)
            values.append(g.gridModel().index(row, column).data().toString());
        return values;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.transferred);
        for (const int id : c.added)
            addInvoice(id, u"ER-%1"_s.arg(id));
        TF_DocList& f = open();
        auto* lines = f.findChild<widgets::DataGrid*>(u"GridSatz"_s);
        ASSERT_NE(lines, nullptr);
        ASSERT_TRUE(f.headTable().locate({u"R_ID"_s}, {c.transferred}));
        // Before the transfer, the lines grid holds exactly the current invoice's one line.
        ASSERT_EQ(lines->gridModel().rowCount(), 1);
        presenter.answers = {true};
        f.button(u"btnOpUeberg"_s)->click();
        const QStringList left = c.shown ? QStringList{u"ER-%1"_s.arg(c.shown)} : QStringList{};
        EXPECT_EQ(shown(f.headGrid(), u"R_Nr"_s), left);
        if (c.shown) {
            ASSERT_EQ(lines->gridModel().rowCount(), 1);
            EXPECT_EQ(lines->source().rows().value(0, u"S_ID"_s).toInt(), c.shown * 10);
        } else {
            EXPECT_EQ(lines->gridModel().rowCount(), 0);
        }
        // Closing the tables makes the next case's open() open them again, so they see the rows
        // added in between.
        form.reset();
        for (const char* name : {"TabERSatz", "TabERKopf"})
            dm->table(QString::fromLatin1(name)).close();
    }
}

// The lines show what the editor shows: the object's number for its key and
// the cost type's name for its number; the count beside the search line
// follows new, transferred and deleted invoices.
TEST_F(RechEinList, LinesShowObjectNumberAndCostTypeNameAndTheCountFollowsTheList) {
    addRow(u"Kostart.DB"_s,
           {{u"A_ID"_s, 77}, {u"A_Nr"_s, 77}, {u"A_Text"_s, u"Reinigungsmittel"_s}});
    // An object whose key and number differ, so the grid must look it up.
    const int objektId = 9;
    addRow(u"Objekte.DB"_s, {{u"O_ID"_s, objektId}, {u"O_Nr"_s, 612}, {u"O_Match"_s, u"LAGER"_s}});
    addInvoice(1, u"ER-1"_s);
    addInvoice(2, u"ER-2"_s);
    {
        // The block ends the table handle's life before the tables are refreshed.
        auto lines = RgEdit::open(u"ERsatz.db"_s);
        // Key 10 is invoice 1's line, by addInvoice's ten-times-id rule.
        ASSERT_TRUE(lines->locate({u"S_ID"_s}, {10}));
        lines->edit();
        lines->field(u"S_ObjID"_s).setValue(objektId);
        lines->field(u"S_KostArt"_s).setValue(77);
        lines->post();
    }
    // Refreshes the data module's tables so they pick up the line edited directly in the file.
    for (table::Table* t : dm->tables())
        RefreshIfActive(*t);
    TF_DocList& f = open();
    ASSERT_TRUE(f.headTable().locate({u"R_ID"_s}, {1}));
    auto* lines = f.findChild<widgets::DataGrid*>(u"GridSatz"_s);
    ASSERT_NE(lines, nullptr);
    ASSERT_EQ(lines->gridModel().rowCount(), 1);
    const auto cell = [lines](const QString& field) {
        const int column = lines->gridModel().columnOf(field);
        return lines->gridModel().index(0, column).data().toString();
    };
    // Key 9 must show as object number 612, and cost type 77 as its text.
    EXPECT_EQ(cell(u"S_ObjID"_s), u"612"_s);
    EXPECT_EQ(cell(u"S_KostArt"_s), u"Reinigungsmittel"_s);

    auto* count = f.findChild<QLabel*>(u"lbRecordCount"_s);
    ASSERT_NE(count, nullptr);
    // The count starts at two invoices, drops to 1 after the transfer, and drops to 0 after the
    // remaining current invoice is deleted.
    EXPECT_EQ(count->text(), u"Datensätze: 2"_s);
    presenter.answers = {true};
    f.button(u"btnOpUeberg"_s)->click();
    EXPECT_EQ(count->text(), u"Datensätze: 1"_s);
    presenter.answers = {true};
    f.button(u"btnLoeschen"_s)->click();
    EXPECT_EQ(count->text(), u"Datensätze: 0"_s);
    form.reset();
    EXPECT_FALSE(DocumentFormHooksRegistry().ShowERRecordCount)
        << "the count stops with the window";
}

} // namespace
