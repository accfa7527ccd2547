// The offer list on the document-list host: rights, marking, deleting with
// a refused document, the head and foot text choice and the remembered sort.
#include "commercial/documents/documentlists.h"
#include "commercial/documents/offerediting.h"
#include "commercial/gui/lists/angebotlist.h"
#include "commercial/gui/lists/doclisthead.h"
#include "commercial/gui/lists/tf_doclist.h"
#include "commercial/gui/rgeditfixture.h"
#include "core/rights/rights.h"
#include "core/rights/rightsfile.h"
#include "masterdata/gui/hosts/tf_tableform.h"
#include "platform/widgets/datagrid.h"

#include <QDialog>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Kind = MessagePresenter::Kind;

// Lets a test run with a user who holds only `mask` on right 21. The current user is saved first
// and put back when the object is destroyed.
class RightsOf21 {
public:
    explicit RightsOf21(int mask) : m_saved(CurrentUser) {
        // A fresh TUserRec is used, so no other right of the previous user stays set.
        CurrentUser = TUserRec();
        CurrentUser.rights.set(21, mask);
    }
    ~RightsOf21() { CurrentUser = m_saved; }

private:
    TUserRec m_saved;
};

// Fixture for the offer-list tests. It writes offers straight into their files, opens the list
// window under chosen rights and counts rows in the files afterwards.
class AngebotList : public rgedittest::RgEdit {
protected:
    void TearDown() override {
        // The window goes first, so it is destroyed while the tables it shows are still open. The
        // four tables are then closed only if `open` left them open.
        form.reset();
        for (const char* name : {"TabAngSatz", "TabAngKopf", "TabPosArt", "TabCalcIV"})
            if (dm->table(QString::fromLatin1(name)).isOpen())
                dm->table(QString::fromLatin1(name)).close();
        RgEdit::TearDown();
    }
    // An offer written straight into its files with `lines` lines.
    void addOffer(int id, const QString& nr, bool marked, int lines = 2, int kfid = 0) {
        // The offer head is stored with object number 500, a customer name built from the id
        // (offer 2 gets "Kunde 2"), the given mark and head-and-foot text reference, its own head
        // text and a print count of 0.
        addRow(u"Angkopf.DB"_s, {{u"R_ID"_s, id},
                                 {u"R_Nr"_s, nr},
                                 {u"R_ObjektNr"_s, 500},
                                 {u"R_KMatch"_s, u"Kunde %1"_s.arg(id)},
                                 {u"R_Selected"_s, marked},
                                 {u"R_KFID"_s, kfid},
                                 {u"R_KopfText"_s, u"eigener Kopf"_s},
                                 {u"R_Drucke"_s, 0}});
        // Line ids are id * 100 + i, so offer 2 with two lines gets S_ID 200 and 201, both with
        // S_Ref 2. The second value grows as (i + 1) * 1000000.
        for (int i = 0; i < lines; ++i)
            addSourceLine(u"AngSatz.DB"_s, id, {id * 100 + i, (i + 1) * 1000000, 0, 1.0});
    }
    // `emplace` destroys any earlier RightsOf21 before building the new one. The earlier object
    // restores the original user first, so the new one always saves the original user and not a
    // test user.
    TF_DocList& open(int rights = rbAllRights) {
        user.emplace(rights);
        for (const char* name : {"TabAngKopf", "TabCalcIV", "TabPosArt", "TabAngSatz"})
            if (!dm->table(QString::fromLatin1(name)).isOpen())
                dm->table(QString::fromLatin1(name)).open();
        form = std::make_unique<TF_DocList>(AngebotListDeclaration());
        form->show();
        return *form;
    }
    // Counts the rows of `file` whose integer `field` equals `value`. The comparison yields 0 or 1
    // and is added to the total.
    int count(const QString& file, const QString& field, int value) {
        auto t = RgEdit::open(file);
        int n = 0;
        // The `isEmpty` check stops the loop at once on an empty file.
        for (t->first(); !t->eof() && !t->isEmpty(); t->next())
            n += FieldInt(*t, field) == value;
        return n;
    }
    // Stays empty until `open` is called. The last rights are undone when the fixture is
    // destroyed, after TearDown.
    std::optional<RightsOf21> user;
    std::unique_ptr<TF_DocList> form;
};

TEST_F(AngebotList, TheRightsOf21DecideWhichCommandsShow) {
    struct Case {
        int rights;
        QStringList visible;
    };
    // These six commands depend on the rights. Each case lists those that must show. For example,
    // rbView | rbPrint shows only "btnWaehlen" and "btnDrucken".
    const QStringList all{u"btnWaehlen"_s, u"btnDrucken"_s, u"btnLoeschen"_s,
                          u"btnAblage"_s,  u"btnEditor"_s,  u"btnNeu"_s};
    const Case cases[] = {
        {rbView, {}},
        {rbView | rbPrint, {u"btnWaehlen"_s, u"btnDrucken"_s}},
        {rbView | rbDelete, {u"btnWaehlen"_s, u"btnLoeschen"_s}},
        {rbView | rbExport, {u"btnWaehlen"_s, u"btnAblage"_s}},
        {rbView | rbEdit, {u"btnEditor"_s}},
        {rbView | rbCreate, {u"btnNeu"_s}},
        {rbAllRights, all},
    };
    for (const Case& c : cases) {
        TF_DocList& f = open(c.rights);
        for (const QString& name : all)
            if (QPushButton* b = f.button(name)) {
                EXPECT_EQ(b->isVisible(), c.visible.contains(name))
                    << name.toStdString() << " with rights " << c.rights;
            }
        // These three commands show under every case, even with rbView alone.
        for (const QString& name : {u"btnListe"_s, u"btnRgv"_s, u"btnInfo"_s})
            EXPECT_TRUE(f.button(name)->isVisible()) << name.toStdString();
        // The window is destroyed so that the next case builds a new one under its own rights.
        form.reset();
    }
}

TEST_F(AngebotList, MarkModeShowsWahlAndNarrowsTheCustomerNameBy40Pixels) {
    addOffer(1, u"A-1"_s, false);
    addOffer(2, u"A-2"_s, false);
    TF_DocList& f = open();
    widgets::DataGrid& g = f.headGrid();
    // Columns are looked up by field name, so the checks do not depend on column order.
    const int mark = g.gridModel().columnOf(u"R_Selected"_s);
    const int name = g.gridModel().columnOf(u"R_KMatch"_s);
    EXPECT_TRUE(g.isColumnHidden(mark));
    const int width = g.columnWidth(name);
    f.button(u"btnWaehlen"_s)->click();
    EXPECT_FALSE(g.isColumnHidden(mark));
    // Mark mode takes exactly 40 pixels from the name column. A width of 200 becomes 160.
    EXPECT_EQ(g.columnWidth(name), width - 40);
    // J marks the current row. The mark is written to the file at once, so exactly one head is
    // marked there.
    QTest::keyClick(&g, Qt::Key_J);
    EXPECT_EQ(count(u"Angkopf.DB"_s, u"R_Selected"_s, 1), 1);
    f.button(u"btnWaehlen"_s)->click();
    EXPECT_TRUE(g.isColumnHidden(mark));
    EXPECT_EQ(g.columnWidth(name), width);
}

// Where a view draws the check box of a cell.
QRect checkBoxOf(const QAbstractItemView& view, const QModelIndex& index) {
    // Exposes the delegate's protected initStyleOption, so the option gets the check state and
    // features of the index as a delegate would paint them.
    struct Probe : QStyledItemDelegate {
        using QStyledItemDelegate::initStyleOption;
    } probe;
    QStyleOptionViewItem option;
    option.initFrom(view.viewport());
    option.rect = view.visualRect(index);
    probe.initStyleOption(&option, index);
    // The style computes the indicator rectangle, so the point follows whichever style the view
    // uses.
    return view.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &view);
}

TEST_F(AngebotList, AClickOnTheWahlCheckBoxOrTheRowTogglesTheMarkOnce) {
    addOffer(1, u"A-1"_s, false);
    addOffer(2, u"A-2"_s, false);
    TF_DocList& f = open();
    widgets::DataGrid& g = f.headGrid();
    f.button(u"btnWaehlen"_s)->click();
    const int mark = g.gridModel().columnOf(u"R_Selected"_s);
    // Row 1 is offer 2, because the list opens sorted by R_Nr ("A-1", "A-2").
    const QModelIndex box = g.gridModel().index(1, mark);
    const QPoint onBox = checkBoxOf(g, box).center();
    // Makes sure the computed point lies inside the cell before clicking it.
    ASSERT_TRUE(g.visualRect(box).contains(onBox));
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, onBox);
    EXPECT_EQ(headValue(u"Angkopf.DB"_s, 2, u"R_Selected"_s).toBool(), true);
    EXPECT_EQ(box.data(Qt::CheckStateRole).toInt(), Qt::Checked);
    // A second click on the box takes the mark back off, so each click toggles once.
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, onBox);
    EXPECT_EQ(headValue(u"Angkopf.DB"_s, 2, u"R_Selected"_s).toBool(), false);
    // Elsewhere on the row.
    const QModelIndex name = g.gridModel().index(0, g.gridModel().columnOf(u"R_KMatch"_s));
    // A click on another column of row 0 marks offer 1. Offer 2 must stay unmarked, which shows
    // the click reached only its own row.
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.visualRect(name).center());
    EXPECT_EQ(headValue(u"Angkopf.DB"_s, 1, u"R_Selected"_s).toBool(), true);
    EXPECT_EQ(headValue(u"Angkopf.DB"_s, 2, u"R_Selected"_s).toBool(), false);
}

TEST_F(AngebotList, DeleteWithNothingMarkedTellsSoAndLeavesMarkModeOff) {
    addOffer(1, u"A-1"_s, false);
    TF_DocList& f = open();
    f.button(u"btnLoeschen"_s)->click();
    EXPECT_EQ(presenter.texts(Kind::Info), QStringList{u"Es sind keine Sätze markiert!"_s});
    // Unlike the credit-note list, the offer list leaves mark mode off after this message.
    EXPECT_FALSE(f.head().markMode());
    EXPECT_EQ(count(u"Angkopf.DB"_s, u"R_ID"_s, 1), 1);
}

TEST_F(AngebotList, DeleteTakesEachOfferWithItsLinesAndNamesTheOneThatStays) {
    addOffer(1, u"A-1"_s, true);
    addOffer(2, u"A-2"_s, true);
    addOffer(3, u"A-3"_s, true);
    addOffer(4, u"A-4"_s, false);
    TF_DocList& f = open();
    // Offer 2's head is held by another connection, as by another workstation. Deleting it must
    // fail while 1 and 3 go.
    datatest::HeldElsewhere held(u"Angkopf.DB"_s, u"R_ID"_s, 2);
    // A single yes, for the question that names the count of 3.
    presenter.answers = {true};
    f.button(u"btnLoeschen"_s)->click();
    EXPECT_EQ(presenter.texts(Kind::Question),
              QStringList{u"Es sind 3 Einträge markiert.\rMöchten Sie diese Angebote wirklich "
                          u"löschen?"_s});
    const QStringList shown = presenter.texts(Kind::Error);
    ASSERT_EQ(shown.size(), 1);
    // Only the start is compared, because more text may follow the offer number.
    EXPECT_TRUE(shown[0].startsWith(u"Es wurden 2 Datensätze gelöscht.\rNicht gelöscht: A-2"_s))
        << shown[0].toStdString();
    for (int id : {1, 3})
        EXPECT_EQ(count(u"Angkopf.DB"_s, u"R_ID"_s, id) + count(u"AngSatz.DB"_s, u"S_Ref"_s, id),
                  0);
    EXPECT_EQ(count(u"Angkopf.DB"_s, u"R_ID"_s, 2), 1);
    EXPECT_EQ(count(u"AngSatz.DB"_s, u"S_Ref"_s, 2), 2);
    // The offer that could not be deleted keeps its mark.
    EXPECT_EQ(headValue(u"Angkopf.DB"_s, 2, u"R_Selected"_s).toBool(), true);
    // Offer 4 was not marked, so its lines are untouched.
    EXPECT_EQ(count(u"AngSatz.DB"_s, u"S_Ref"_s, 4), 2);
}

// The deletion run of "&Löschen" holds the offer lines for itself until it
// ends; the heads, where another workstation edits a record, stay open to
// it, and the run's own offers still go.
TEST_F(AngebotList, ADeletionRunKeepsOtherWorkstationsOffTheOffersItCanHold) {
    addOffer(1, u"A-1"_s, true);
    addOffer(2, u"A-2"_s, false);
    open();
    datatest::HeldElsewhere held(u"Angkopf.DB"_s, u"R_ID"_s, 2);
    // The line file is opened on the connection that holds offer 2's head, standing in for the
    // other workstation.
    table::Table otherLines(held.db, u"AngSatz.DB"_s);
    otherLines.open();
    // S_ID 200 is the first line of offer 2, from addOffer's id * 100 numbering.
    ASSERT_TRUE(otherLines.locate({u"S_ID"_s}, {200}));
    {
        // The run lasts only until the end of this block. The checks inside it see the lines held.
        const OfferDeletionRun run;
        try {
            otherLines.edit();
            FAIL() << "an offer line could be edited during the run";
        } catch (const table::TableError& e) {
            EXPECT_EQ(e.kind(), table::TableError::RecordLocked);
        }
        // Offer 1 is the only marked offer, so exactly one document goes. This holds even though
        // offer 2's head is held elsewhere.
        EXPECT_EQ(DeleteMarkedDocuments(dm->TabAngKopf()).done, 1);
    }
    EXPECT_EQ(count(u"Angkopf.DB"_s, u"R_ID"_s, 1) + count(u"AngSatz.DB"_s, u"S_Ref"_s, 1), 0);
    EXPECT_EQ(count(u"AngSatz.DB"_s, u"S_Ref"_s, 2), 2);
    // After the run, the held line can be edited again. `cancel` drops the edit so nothing is
    // written.
    otherLines.refresh();
    otherLines.edit();
    otherLines.cancel();
}

TEST_F(AngebotList, CancelInTheHeadAndFootTextChooserChangesNothing) {
    // Offer 1 is created with head-and-foot reference 5, which is this definition row.
    addRow(u"ORgHDef.DB"_s,
           {{u"RH_ID"_s, 5}, {u"RH_KopfText"_s, u"Kopf 5"_s}, {u"RH_FussText"_s, u"Fuss 5"_s}});
    addOffer(1, u"A-1"_s, false, 1, 5);
    TF_DocList& f = open();
    // The handler waits for the next modal chooser. It must be set up before ChooseKopfFussText,
    // because that call blocks until the chooser closes.
    rgedittest::WhenModal<TF_TableForm>(
        [](TF_TableForm& chooser) { chooser.button(u"A&bbrechen"_s)->click(); });
    f.ChooseKopfFussText();
    // Cancelling keeps the offer's own head text.
    EXPECT_EQ(headValue(u"Angkopf.DB"_s, 1, u"R_KopfText"_s).toString(), u"eigener Kopf"_s);
    rgedittest::WhenModal<TF_TableForm>(
        [](TF_TableForm& chooser) { chooser.button(u"&OK"_s)->click(); });
    f.ChooseKopfFussText();
    // OK copies the definition's head text into the offer.
    EXPECT_EQ(headValue(u"Angkopf.DB"_s, 1, u"R_KopfText"_s).toString(), u"Kopf 5"_s);
}

TEST_F(AngebotList, TheSortColumnOfOneOpeningHoldsInTheNext) {
    // Numbers run against ids, so sorting by R_Nr and sorting by id give different orders.
    addOffer(1, u"A-2"_s, false);
    addOffer(2, u"A-1"_s, false);
    TF_DocList& f = open();
    EXPECT_EQ(f.head().sortField(), u"R_Nr"_s);
    f.head().sortBy(u"R_KMatch"_s);
    // The window is closed the way a user closes it, before it is destroyed and opened again.
    form->close();
    form.reset();
    TF_DocList& again = open();
    EXPECT_EQ(again.head().sortField(), u"R_KMatch"_s);
    // The sort is remembered across openings, so it is set back to R_Nr before the test ends.
    again.head().sortBy(u"R_Nr"_s);
    form->close();
}

} // namespace
