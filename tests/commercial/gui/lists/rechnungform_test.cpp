// The invoice list: rights, marking, the run commands through the window and
// the refusals it shows; the engine's own cases are tested without a window.
#include "commercial/gui/lists/doclisthead.h"
#include "commercial/gui/lists/doclistrunpanels.h"
#include "commercial/gui/lists/tf_rechnung.h"
#include "commercial/gui/rgeditfixture.h"
#include "commercial/invoicerunfixture.h"
#include "commercial/invoicing/invoicemarks.h"
#include "core/data/worktables/reportsource.h"
#include "core/rights/rights.h"
#include "core/rights/rightsfile.h"
#include "masterdata/dialogs/tf_daterange.h"
#include "masterdata/gui/hosts/tf_listform.h"
#include "platform/report/report.h"
#include "platform/table/recordhold.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbrichedit.h"
#include "platform/widgets/userprompts.h"
#include "printing/documents/documentreport.h"
#include "printing/forms/reportentry.h"
#include "printing/printingsetup.h"
#include "support/pdffileanswers.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

using invoiceruntest::Kind;
using invoiceruntest::LockedElsewhere;

// The logged-in user with the given rights of number 24.
class RightsOf24 {
public:
    // Copies the whole logged-in user before replacing it, and starts from a default-constructed
    // user so that function 24 is the only one the test sets; the mask is a combination of the rb
    // rights bits used by the cases below.
    explicit RightsOf24(int mask) : m_saved(CurrentUser) {
        CurrentUser = TUserRec();
        CurrentUser.rights.set(24, mask);
    }
    // Puts the saved user back, so a test that changed CurrentUser after open, as the RGV test
    // does for function 64, leaves no rights behind.
    ~RightsOf24() { CurrentUser = m_saved; }

private:
    TUserRec m_saved;
};

// Sends the window's error messages and every report output into lists of the fixture, so each
// test can read what was printed, previewed or refused without a printer or a dialog box.
class RechnungForm : public invoiceruntest::InvoiceRun {
protected:
    void SetUp() override {
        InvoiceRun::SetUp();
        // Messages from the widget kit go to kitErrors rather than to a box; errors() joins them
        // to the presenter's error texts.
        widgets::setErrorPresenter([this](QWidget*, const QString& m) { kitErrors.append(m); });
        // One entry per output in each of titles, previews and sources, in output order, so their
        // sizes count the printed or previewed reports; RgPrintSource is read at the moment of
        // output, which is what lets tests check which source a run printed from.
        m_previousOutput = SetReportOutput([this](report::Report& rep, bool preview, QWidget*) {
            titles.append(rep.def().className);
            previews.append(preview);
            sources.append(RgPrintSource);
        });
        // Printing is set up only after both hooks are in place.
        InitPrinting();
    }
    void TearDown() override {
        // The window goes first, while the test's hooks are still installed and the base fixture's
        // data is still there, since closing it may still print or report.
        form.reset();
        SetReportOutput(m_previousOutput);
        widgets::setErrorPresenter({});
        InvoiceRun::TearDown();
    }
    // Opens a fresh window with the given rights of function 24, all rights by default; tests that
    // open twice reset form first so only one window exists at a time.
    TF_Rechnung& open(int rights = rbAllRights) {
        // emplace destroys the previous RightsOf24 before building the new one, so the old one
        // restores the original user and the new one saves that same user; repeated opens
        // therefore never stack rights.
        user.emplace(rights);
        // The refresh runs after the rights are set and before the window is built from the data.
        refreshAll();
        form = std::make_unique<TF_Rechnung>(*dm);
        form->show();
        return *form;
    }
    // Sends one unmodified key click to the head grid itself, whatever widget has the focus.
    void key(int k, const QString& text = {}) {
        QTest::keyClick(&form->headGrid(), Qt::Key(k), Qt::NoModifier);
        (void)text;
    }
    // Maps the field name to its grid column through the grid model and asks the grid whether that
    // column is hidden.
    bool columnHidden(const QString& field) {
        widgets::DataGrid& g = form->headGrid();
        return g.isColumnHidden(g.gridModel().columnOf(field));
    }
    // Presenter errors first, then the kit's, so a test comparing with an exact list depends on
    // that order.
    QStringList errors() const { return presenter.texts(Kind::Error) + kitErrors; }
    // Object 500 asks for two copies of each invoice.
    void printTwoCopiesOfObject500() {
        // Writes through its own table handle rather than the window's, as another part of the
        // program would.
        auto o = InvoiceRun::open(u"Objekte.DB"_s);
        // An ASSERT inside this void helper ends only the helper, so the calling test goes on
        // without two copies if object 500 is missing.
        ASSERT_TRUE(o->locate({u"O_Nr"_s}, {500}));
        o->edit();
        o->field(u"O_KopienRG"_s).setValue(2);
        o->post();
    }

    // Held in an optional so that each open can replace it, restoring the previous user first.
    std::optional<RightsOf24> user;
    std::unique_ptr<TF_Rechnung> form;
    // One flag per report output: true for a preview, false for a print.
    QList<bool> previews;
    // The RgPrintSource seen at each output, compared with RgSourceInvoices or RgSourceTemplates.
    QList<int> sources;
    // The report definition's class name at each output, such as TQR_FaktList01 for the list.
    QStringList titles;
    QStringList kitErrors;

private:
    // What SetReportOutput returned in SetUp, handed back in TearDown.
    ReportOutput m_previousOutput;
};

// Each case gives a set of rights and exactly the buttons it must show; every button in all that
// is not listed must be hidden.
TEST_F(RechnungForm, TheRightsOf24DecideWhichCommandsShow) {
    struct Case {
        int rights;
        QStringList visible;
    };
    // The eleven buttons governed by the rights; btnInfo, btnListe and the copy check box are
    // checked separately because they show for every case.
    const QStringList all{u"btnWaehlen"_s,  u"btnBuchen"_s,    u"btnPrint"_s,   u"btnDeleteRg"_s,
                          u"sbtnSetDate"_s, u"sbtnZeitraum"_s, u"sbtnEditRg"_s, u"btnNeu"_s,
                          u"btnErzeugen"_s, u"btnRg2OP"_s,     u"sBtnRAListe"_s};
    // For example rbView alone shows none of them, rbView | rbDelete shows only btnWaehlen and
    // btnDeleteRg, and rbView | rbCreate shows the two creating buttons without btnWaehlen.
    const Case cases[] = {
        {rbView, {}},
        {rbView | rbPrint, {u"btnWaehlen"_s, u"btnBuchen"_s, u"btnPrint"_s}},
        {rbView | rbDelete, {u"btnWaehlen"_s, u"btnDeleteRg"_s}},
        {rbView | rbEdit, {u"btnWaehlen"_s, u"sbtnSetDate"_s, u"sbtnZeitraum"_s, u"sbtnEditRg"_s}},
        {rbView | rbCreate, {u"btnNeu"_s, u"btnErzeugen"_s}},
        {rbView | rbExport, {u"btnWaehlen"_s, u"btnRg2OP"_s, u"sBtnRAListe"_s}},
        {rbAllRights, all},
    };
    // Shown to everyone and greyed without the right, which its tooltip names.
    const QString greyed = u"btnRg2OP"_s;
    for (const Case& c : cases) {
        TF_Rechnung& f = open(c.rights);
        for (const QString& name : all) {
            const QPushButton* b = f.findChild<QPushButton*>(name);
            // btnRg2OP is the one button that stays visible for every right; for it the list
            // decides only whether it is enabled, so it is enabled only with rbExport or all
            // rights.
            if (name == greyed) {
                EXPECT_TRUE(b->isVisible()) << "with rights " << c.rights;
                EXPECT_EQ(b->isEnabled(), c.visible.contains(name)) << "with rights " << c.rights;
                continue;
            }
            EXPECT_EQ(b->isVisible(), c.visible.contains(name))
                << name.toStdString() << " with rights " << c.rights;
        }
        EXPECT_TRUE(f.btnInfo->isVisible());
        EXPECT_TRUE(f.btnListe->isVisible());
        EXPECT_TRUE(f.cbKopieVermerk->isVisible());
        // The plan action depends on the create bit alone: enabled with rbView | rbCreate and
        // rbAllRights, greyed for every other case.
        EXPECT_EQ(f.actRechplan->isEnabled(), (c.rights & rbCreate) != 0);
        // Closed before the next case opens its own window with other rights.
        form.reset();
    }
}

// A user who may view and print a booked invoice changes none of its texts:
// the head's four text panels, the address purposes and the line text are
// read-only as the lines are, and the address tabs offer no clearing; with
// the edit right they take what is typed.
TEST_F(RechnungForm, TheTextPanelsObeyTheEditRight) {
    // One booked invoice with a numbered head and one line, so the read-only rule is tested on the
    // kind of invoice a view-and-print user meets.
    addInvoice({.id = 1, .buchung = 1, .nr = u"RE-00001"_s});
    addLine(1, 1, 100.0);
    {
        // As the editor stored it: its amounts are what its quantity and
        // price give, so that a corrected text leaves the booked amounts.
        auto line = InvoiceRun::open(u"Rechsatz.db"_s);
        ASSERT_TRUE(line->locate({u"S_ID"_s}, {1}));
        line->edit();
        (*line)[u"S_Menge"_s] = 1.0;
        (*line)[u"S_EPreis"_s] = 100.0;
        (*line)[u"S_MwstKz"_s] = 1;
        (*line)[u"S_Mwst"_s] = 19.0;
        (*line)[u"S_MwstBetrag"_s] = 19.0;
        (*line)[u"S_Brutto"_s] = 119.0;
        line->post();
    }
    // The four head text panels plus the first address purpose; S_Text, the line text, is added in
    // the loop but read back from Rechsatz.db rather than from the head.
    const QStringList headFields{u"R_VorspannText"_s, u"R_NachspannText"_s, u"R_KopfText"_s,
                                 u"R_FussText"_s, u"R_AdrZweck0"_s};
    // The view-and-print set runs first; the texts are only checked for containing XYZ, so an edit
    // user's XYZ stored first would make the second pass prove nothing.
    for (const int rights : {rbView | rbPrint, rbView | rbPrint | rbEdit}) {
        SCOPED_TRACE(rights);
        const bool mayEdit = (rights & rbEdit) != 0;
        TF_Rechnung& f = open(rights);
        const QList<QAction*> actions = f.findChildren<QAction*>();
        // The clear-address action is found by its caption, since the window keeps it among its
        // child actions.
        const auto clearAddress = std::find_if(actions.cbegin(), actions.cend(), [](QAction* a) {
            return a->text() == u"Adresseintrag löschen"_s;
        });
        ASSERT_NE(clearAddress, actions.cend());
        EXPECT_EQ((*clearAddress)->isEnabled(), mayEdit);
        // Each field is found by its object name and may be a rich edit or a line edit; each gets
        // the same typing and the same commit a user's leaving the field would give.
        for (const QString& field : headFields + QStringList{u"S_Text"_s}) {
            SCOPED_TRACE(field.toStdString());
            QWidget* w = f.findChild<QWidget*>(field);
            ASSERT_NE(w, nullptr);
            if (auto* rich = qobject_cast<widgets::DbRichEdit*>(w)) {
                EXPECT_EQ(rich->isReadOnly(), !mayEdit);
                QTest::keyClicks(rich, u"XYZ"_s);
                rich->commit();
            } else {
                auto* line = qobject_cast<QLineEdit*>(w);
                ASSERT_NE(line, nullptr);
                EXPECT_EQ(line->isReadOnly(), !mayEdit);
                QTest::keyClicks(line, u"XYZ"_s);
                Q_EMIT line->editingFinished();
            }
        }
        // Pending edits are posted on both tables so the stored values, not the buffers, are
        // compared below; a read-only field leaves nothing to post.
        for (table::Table* t : {&f.lineTable(), &f.headTable()})
            if (t->isEditing())
                t->post();
        for (const QString& field : headFields)
            EXPECT_EQ(invoice(1, field.toLatin1().constData()).toString().contains(u"XYZ"_s),
                      mayEdit)
                << field.toStdString();
        EXPECT_EQ(valueOf(u"Rechsatz.db"_s, u"S_ID"_s, 1, "S_Text").toString().contains(u"XYZ"_s),
                  mayEdit);
        // The view-and-print user comes first: the edit user's texts are
        // the first that may be stored.
        form.reset();
    }
}

TEST_F(RechnungForm, TheCommandsStandInTwoRowsInTheirOrder) {
    TF_Rechnung& f = open();
    // Lets the pending layout run, so the button positions read below are final.
    QCoreApplication::processEvents();
    // Two rows, each in its order from left to right, with the caption each button must carry,
    // mnemonics included.
    const QList<std::pair<QPushButton*, QString>> rows[] = {{{f.btnWaehlen, u"W&ählen"_s},
                                                             {f.btnBuchen, u"Druc&ken"_s},
                                                             {f.btnPrint, u"Testdr&uck"_s},
                                                             {f.btnDeleteRg, u"&Löschen"_s},
                                                             {f.sbtnSetDate, u"Rg-&Datum"_s},
                                                             {f.sbtnZeitraum, u"Zei&traum"_s},
                                                             {f.sbtnEditRg, u"&Editor"_s},
                                                             {f.btnNeu, u"Neuanla&ge"_s}},
                                                            {{f.btnErzeugen, u"Er&zeugen"_s},
                                                             {f.btnRg2OP, u"&OP-Überg."_s},
                                                             {f.sBtnRAListe, u"&RA-Liste"_s},
                                                             {f.btnListe, u"&Liste"_s},
                                                             {f.btnRgv, u"RGV"_s},
                                                             {f.btnInfo, u"&?Info?"_s}}};
    // Within a row every button shares the first button's top and lies right of its left
    // neighbour.
    for (const auto& row : rows)
        for (qsizetype i = 0; i < row.size(); ++i) {
            QPushButton* b = row[i].first;
            EXPECT_EQ(b->text(), row[i].second);
            EXPECT_EQ(b->y(), row[0].first->y()) << b->objectName().toStdString();
            if (i > 0) {
                EXPECT_GT(b->x(), row[i - 1].first->x()) << b->objectName().toStdString();
            }
        }
    // The second row starts below the first and at the same left edge.
    EXPECT_GT(f.btnErzeugen->y(), f.btnWaehlen->y());
    EXPECT_EQ(f.btnErzeugen->x(), f.btnWaehlen->x());
    auto* close = f.findChild<QPushButton*>(u"btnClose"_s);
    // Close sits on the second row, to the right of the last button of the first row.
    EXPECT_EQ(close->y(), f.btnErzeugen->y());
    EXPECT_GT(close->x(), f.btnNeu->x()) << "after a gap, at the right";
}

TEST_F(RechnungForm, MarkModeShowsTheMarkColumnAndTheKeysMarkUnmarkAndAreAllConsumed) {
    // Invoice 3 carries Buchung 8, which the marking key below refuses with the hand-over message.
    addInvoice({.id = 1, .marked = false});
    addInvoice({.id = 2, .objekt = 600, .kunde = 200, .marked = false});
    addInvoice({.id = 3, .objekt = 700, .marked = false, .buchung = 8});
    // With this index the heads run 1, 2, 3, which the comments on the keys below rely on.
    dm->TabRechKopf().setIndexName(u"R_IObjektNr"_s);
    TF_Rechnung& f = open();
    EXPECT_TRUE(columnHidden(u"R_Selected"_s));
    EXPECT_FALSE(columnHidden(u"R_IVname"_s));
    for (QAction* a : f.markActions)
        EXPECT_FALSE(a->isVisible());
    // The match column's width before mark mode; mark mode widens it by 30 pixels and leaving mark
    // mode gives back exactly this width.
    const int width = f.headGrid().columnWidth(f.headGrid().gridModel().columnOf(u"R_OMatch"_s));

    // btnWaehlen toggles mark mode: the first click shows the mark column and hides R_IVname, the
    // second below reverses both.
    f.btnWaehlen->click();
    EXPECT_TRUE(f.head().markMode());
    EXPECT_FALSE(columnHidden(u"R_Selected"_s));
    EXPECT_TRUE(columnHidden(u"R_IVname"_s));
    EXPECT_EQ(f.headGrid().columnWidth(f.headGrid().gridModel().columnOf(u"R_OMatch"_s)),
              width + 30);
    for (QAction* a : f.markActions)
        EXPECT_TRUE(a->isVisible());

    dm->TabRechKopf().first();
    key(Qt::Key_Space);                  // marks 1, moves to 2
    QTest::keyClick(&f.headGrid(), 'j'); // marks 2, moves to 3
    QTest::keyClick(&f.headGrid(), 'j'); // 3 is in the accounting: refused
    // A refused mark leaves the cursor on invoice 3, so the next key still applies there.
    EXPECT_EQ(FieldInt(dm->TabRechKopf(), u"R_ID"_s), 3) << "the last head stays";
    QTest::keyClick(&f.headGrid(), 'x'); // consumed, nothing happens
    dm->TabRechKopf().first();
    QTest::keyClick(&f.headGrid(), 'n'); // unmarks 1
    EXPECT_FALSE(invoice(1, "R_Selected").toBool());
    EXPECT_TRUE(invoice(2, "R_Selected").toBool());
    EXPECT_FALSE(invoice(3, "R_Selected").toBool());
    // Exactly one error over all those keys: the refusal for invoice 3; 'x' and 'n' add nothing.
    EXPECT_EQ(presenter.texts(Kind::Error), QStringList{FibuHandedOverText()});
    // An empty search field proves the grid consumed every key in mark mode.
    EXPECT_TRUE(f.head().searchEdit().text().isEmpty()) << "no key reached the search";

    f.btnWaehlen->click();
    EXPECT_TRUE(columnHidden(u"R_Selected"_s));
    EXPECT_EQ(f.headGrid().columnWidth(f.headGrid().gridModel().columnOf(u"R_OMatch"_s)), width);
}

// The marking keys pressed on the list as a user presses them, for each
// right that lets a user mark: Space and Enter toggle the mark and move on,
// "J" marks and "N" unmarks and move on, the arrows only move, any other key
// does nothing; a click toggles the row it hits and stays there.
TEST_F(RechnungForm, TheMarkingKeysMarkForEveryRightThatMarks) {
    // Three unmarked invoices in object order, so invoice 2 is the middle one with a row above and
    // below.
    addInvoice({.id = 1, .marked = false});
    addInvoice({.id = 2, .objekt = 600, .kunde = 200, .marked = false});
    addInvoice({.id = 3, .objekt = 700, .kunde = 300, .marked = false});
    dm->TabRechKopf().setIndexName(u"R_IObjektNr"_s);
    constexpr int kClick = 0;
    // One row per key or click: the mark invoice 2 has before, the mark it must have after, and
    // the invoice current afterwards.
    struct Case {
        const char* what;
        int key; // kClick: a click on the row
        char letter;
        bool before;
        bool after;
        // 3 means the cursor moved on, 1 that it moved up, 2 that it stayed; for example "Pfeil
        // auf" with a set mark leaves the mark set and ends on invoice 1.
        int current; // the invoice current afterwards
    } const cases[] = {
        {"Leertaste markiert", Qt::Key_Space, 0, false, true, 3},
        {"Leertaste hebt auf", Qt::Key_Space, 0, true, false, 3},
        {"Eingabe markiert", Qt::Key_Return, 0, false, true, 3},
        {"Eingabe hebt auf", Qt::Key_Return, 0, true, false, 3},
        {"Enter des Ziffernblocks", Qt::Key_Enter, 0, false, true, 3},
        {"J markiert", 0, 'J', false, true, 3},
        {"j markiert, was markiert ist", 0, 'j', true, true, 3},
        {"N hebt auf", 0, 'N', true, false, 3},
        {"n", 0, 'n', false, false, 3},
        {"Pfeil ab", Qt::Key_Down, 0, false, false, 3},
        {"Pfeil auf", Qt::Key_Up, 0, true, true, 1},
        {"andere Taste", 0, 'x', false, false, 2},
        {"Klick markiert", kClick, 0, false, true, 2},
        {"Klick hebt auf", kClick, 0, true, false, 2},
    };
    // Each of these rights alone, with view, shows btnWaehlen; every case runs once per right.
    for (const int right : {rbPrint, rbEdit, rbExport, rbDelete}) {
        SCOPED_TRACE(right);
        TF_Rechnung& f = open(rbView | right);
        ASSERT_TRUE(f.btnWaehlen->isVisible());
        f.btnWaehlen->click();
        widgets::DataGrid& grid = f.headGrid();
        for (const Case& c : cases) {
            table::Table& heads = dm->TabRechKopf();
            // Every case starts again on invoice 2 with its mark written directly, so no case
            // depends on the one before.
            ASSERT_TRUE(LocateInvoice(heads, 2));
            WriteInvoiceMark(heads, c.before);
            grid.setFocus();
            if (c.letter != 0) {
                QTest::keyClick(&grid, c.letter);
            } else if (c.key != kClick) {
                QTest::keyClick(&grid, Qt::Key(c.key));
            } else {
                // The click hits the centre of column 1 in the cursor's row, which is invoice 2's
                // row.
                const int row = grid.gridModel().cursorRow();
                const QRect cell = grid.visualRect(grid.model()->index(row, 1));
                QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
            }
            EXPECT_EQ(invoice(2, "R_Selected").toBool(), c.after) << c.what;
            EXPECT_EQ(FieldInt(heads, u"R_ID"_s), c.current) << c.what;
        }
        // None of the fourteen cases may bring an error or a notice for any of the four rights.
        EXPECT_TRUE(errors().isEmpty()) << errors().join(u" | "_s).toStdString();
        EXPECT_TRUE(presenter.texts(Kind::Info).isEmpty());
        form.reset();
    }
}

// An invoice the window has printed is marked by "J" only after the question
// the manual names: "Nein" leaves it unmarked, "Ja" marks it for a reprint.
TEST_F(RechnungForm, MarkingAPrintedInvoiceWithJAsksFirst) {
    // Two unmarked invoices; the first press of "Drucken" below prints both before any marking
    // happens.
    addInvoice({.id = 1, .kunde = 100});
    addInvoice({.id = 2, .objekt = 600, .kunde = 200});
    dm->TabRechKopf().setIndexName(u"R_IObjektNr"_s);
    setCompanyField(u"F_Printwait"_s, 0);
    TF_Rechnung& f = open();
    // The answers the run's prompts get, taken in order.
    presenter.answers = {true, false};
    f.btnBuchen->click();
    // After the run each invoice counts one print, which is what makes the marking below ask.
    ASSERT_EQ(invoice(1, "R_Drucke").toInt(), 1) << errors().join(u'|').toStdString();
    ASSERT_EQ(invoice(2, "R_Drucke").toInt(), 1);
    f.btnWaehlen->click();
    dm->TabRechKopf().first();
    // Cleared so that only the questions raised by the two keys are counted.
    presenter.boxes.clear();
    // The first key meets invoice 1 and gets No; the cursor still moves on, so 'J' meets invoice 2
    // and gets Yes.
    presenter.answers = {false, true};
    QTest::keyClick(&f.headGrid(), 'j');
    QTest::keyClick(&f.headGrid(), 'J');
    EXPECT_EQ(
        presenter.texts(Kind::Question),
        QStringList(2, u"Diese Rechnung wurde bereits abgeschlossen!\rTrotzdem markieren?"_s));
    EXPECT_FALSE(invoice(1, "R_Selected").toBool()) << "Nein";
    EXPECT_TRUE(invoice(2, "R_Selected").toBool()) << "Ja";
}

TEST_F(RechnungForm, MarkModeBringsTheMarkColumnIntoViewInANarrowWindow) {
    addInvoice({.id = 1, .marked = false});
    addInvoice({.id = 2, .objekt = 600, .marked = false});
    TF_Rechnung& f = open();
    // A window this narrow puts the mark column outside the visible part of the grid until mark
    // mode scrolls to it.
    f.resize(640, 560);
    QCoreApplication::processEvents();
    widgets::DataGrid& g = f.headGrid();
    const int mark = g.gridModel().columnOf(u"R_Selected"_s);

    f.btnWaehlen->click();
    QCoreApplication::processEvents();
    // True when the whole mark cell of the given row lies inside the grid's viewport.
    auto markInView = [&](int row) {
        const QRect cell = g.visualRect(g.model()->index(row, mark));
        return g.viewport()->rect().contains(cell);
    };
    EXPECT_TRUE(markInView(0));

    // Marking by a click and by keys writes the mark and renews the view;
    // the marks just set stay in sight.
    const QRect clicked = g.visualRect(g.model()->index(1, mark - 1));
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, clicked.center());
    QCoreApplication::processEvents();
    EXPECT_TRUE(invoice(2, "R_Selected").toBool());
    EXPECT_TRUE(markInView(1)) << "after a click";
    // Back on invoice 1, Space marks it and moves to row 1, whose mark cell must still be visible.
    dm->TabRechKopf().first();
    key(Qt::Key_Space);
    QCoreApplication::processEvents();
    EXPECT_TRUE(invoice(1, "R_Selected").toBool());
    EXPECT_TRUE(markInView(1)) << "after Space";
}

TEST_F(RechnungForm, PrintingWithNothingMarkedTellsAndStaysInMarkMode) {
    addInvoice({.id = 1, .marked = false});
    TF_Rechnung& f = open();
    // With nothing marked, "Drucken" stops with the notice and leaves the window in mark mode for
    // the user to mark; no report is output.
    f.btnBuchen->click();
    EXPECT_EQ(presenter.texts(Kind::Info), QStringList{u"Es sind keine Sätze markiert!"_s});
    EXPECT_TRUE(f.head().markMode());
    EXPECT_TRUE(previews.isEmpty());
}

TEST_F(RechnungForm, OneOfThreeFailsToBookTheOthersAreBookedAndPrinted) {
    // Article 40 is taken by the line of invoice 1 below.
    addRow(u"Artikel.DB"_s, {{u"A_ID"_s, 40}, {u"A_ObjID"_s, 0}, {u"A_ArtNo"_s, u"A40"_s}});
    addInvoice({.id = 1, .kunde = 100});
    addInvoice({.id = 2, .kunde = 200});
    addLine(1, 2, 100, 40);
    addLine(2, 1, 100);
    addInvoice({.id = 3, .kunde = 200, .datum = QDate(2026, 3, 11)});
    // The object index fixes the order in which the run meets the invoices, and with it the
    // numbers handed out.
    dm->TabRechKopf().setIndexName(u"R_IObjektNr"_s);
    setCompanyField(u"F_Printwait"_s, 0);
    TF_Rechnung& f = open();
    presenter.answers = {true, false};
    {
        // While AUmsatz.DB is held elsewhere the run goes on; only invoice 2 fails and keeps its
        // provisional *000002.
        LockedElsewhere locked(u"AUmsatz.DB"_s);
        f.btnBuchen->click();
    }
    EXPECT_FALSE(f.head().markMode());
    // Numbers are handed out in run order to the invoices that book, so invoice 3 gets RE-00002
    // after invoice 2 fails.
    EXPECT_EQ(invoice(1, "R_Nr").toString(), u"RE-00001"_s);
    EXPECT_EQ(invoice(3, "R_Nr").toString(), u"RE-00002"_s);
    EXPECT_EQ(invoice(2, "R_Nr").toString(), u"*000002"_s);
    // Every invoice is unmarked after the run, the failed one included.
    for (int id : {1, 2, 3})
        EXPECT_FALSE(invoice(id, "R_Selected").toBool()) << id;
    EXPECT_EQ(invoice(1, "R_Drucke").toInt(), 1);
    EXPECT_EQ(invoice(3, "R_Drucke").toInt(), 1);
    EXPECT_EQ(previews, (QList<bool>{false, false}))
        << "two invoices printed, no preview; " << errors().join(u'|').toStdString() << " / "
        << presenter.texts(Kind::Info).join(u'|').toStdString();
    EXPECT_EQ(sources, (QList<int>{RgSourceInvoices, RgSourceInvoices}));
    // After the run the counter and the print panel are hidden again.
    EXPECT_FALSE(f.lbCounter->isVisible());
    EXPECT_FALSE(f.PanelPrint->isVisible());
    EXPECT_EQ(presenter.texts(Kind::Info).last(), u"Es wurden 2 Datensätze gedruckt."_s);
}

TEST_F(RechnungForm, CancellingInThePauseAfterTheFirstOfTwoCopiesKeepsTheInvoiceMarked) {
    addInvoice({.id = 1, .buchung = 1, .nr = u"RE-00001"_s});
    printTwoCopiesOfObject500();
    // A wait of 30 between copies opens the pause panel after the first of the two copies object
    // 500 asks for.
    setCompanyField(u"F_Printwait"_s, 30);
    TF_Rechnung& f = open();
    presenter.answers = {true, true, false};
    bool pauseShown = false;
    // Parented to the window so it is deleted with it; it polls every 10 ms while the click below
    // runs the print.
    auto* press = new QTimer(&f);
    QObject::connect(press, &QTimer::timeout, [&] {
        if (!f.PanelPause->isVisible())
            return;
        // Records whether the pause counts down from 30 with its cancel enabled, stops itself and
        // cancels, so it fires only once.
        pauseShown = f.lbPause->text() == u"30"_s && f.btnAbbruch->isEnabled();
        press->stop();
        f.btnAbbruch->click();
    });
    press->start(10);
    f.btnBuchen->click();
    EXPECT_TRUE(pauseShown);
    EXPECT_FALSE(f.PanelPause->isVisible());
    // Only the first copy reached the output before the cancel.
    EXPECT_EQ(previews.size(), 1);
    EXPECT_EQ(invoice(1, "R_Drucke").toInt(), 1);
    // A run cancelled in the pause leaves the invoice marked, so the user can print it again.
    EXPECT_TRUE(invoice(1, "R_Selected").toBool());
    EXPECT_EQ(invoice(1, "R_Nr").toString(), u"RE-00001"_s) << "a booked invoice keeps its number";
}

// "Drucken" gives the marked invoices their numbers and books them, then
// prints. On a machine that prints into a PDF file, the user who cancels the
// file dialog is told which invoices are booked but not printed; they stay
// marked, and "Drucken" again prints them into the file he then names,
// without booking them a second time.
TEST_F(RechnungForm, ACancelledPdfFileDialogNamesTheInvoicesBookedButNotPrinted) {
    addInvoice({.id = 1, .objekt = 600});
    addInvoice({.id = 2, .objekt = 600, .kunde = 200});
    setCompanyField(u"F_Printwait"_s, 0);
    // Without the hook the print goes through the engine itself and so reaches the PDF file
    // dialog.
    SetReportOutput(nullptr); // the engine's own print
    printtest::PdfFileAnswers pdf;
    TF_Rechnung& f = open();
    presenter.answers = {true, false};
    f.btnBuchen->click();
    // The file is asked for once for the whole run, not once per invoice.
    EXPECT_EQ(pdf.asked.size(), 1) << "asked once for the run";
    // The first run is answered as a cancel: the message names both booked invoices and counts no
    // print.
    EXPECT_EQ(presenter.texts(Kind::Info).last(),
              u"Es wurden 0 Datensätze gedruckt.\rDie Rechnungen RE-00001, RE-00002 sind "
              u"verbucht, aber nicht gedruckt.\rSie bleiben markiert: drucken Sie sie bitte mit "
              u"\"Drucken\" erneut."_s)
        << errors().join(u'|').toStdString();
    for (int id : {1, 2}) {
        EXPECT_EQ(invoice(id, "R_Nr").toString(), u"RE-0000%1"_s.arg(id));
        // Bit 1 of R_Buchung marks the invoice booked, whatever other bits it carries.
        EXPECT_EQ(invoice(id, "R_Buchung").toInt() & 1, 1) << id;
        EXPECT_EQ(invoice(id, "R_Drucke").toInt(), 0) << id;
        EXPECT_TRUE(invoice(id, "R_Selected").toBool()) << id;
    }
    // The counter value after the first run, compared again after the second to show that no
    // number was drawn twice.
    EXPECT_EQ(counter(), 3);

    QTemporaryDir dir;
    // The second run is given a file in a temporary directory, removed when dir goes out of scope.
    pdf.answer = dir.filePath(u"rechnungen.pdf"_s);
    pdf.asked.clear();
    presenter.answers = {true, false};
    f.btnBuchen->click();
    EXPECT_EQ(pdf.asked.size(), 1);
    QFile file(pdf.answer);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // "/Type /Page" also matches every "/Type /Pages", so subtracting those counts the pages; two
    // invoices give at least two.
    EXPECT_GE(bytes.count("/Type /Page") - bytes.count("/Type /Pages"), 2);
    EXPECT_EQ(presenter.texts(Kind::Info).last(), u"Es wurden 2 Datensätze gedruckt."_s);
    for (int id : {1, 2}) {
        EXPECT_EQ(invoice(id, "R_Nr").toString(), u"RE-0000%1"_s.arg(id));
        EXPECT_EQ(invoice(id, "R_Drucke").toInt(), 1) << id;
        EXPECT_FALSE(invoice(id, "R_Selected").toBool()) << id;
    }
    EXPECT_EQ(counter(), 3) << "nothing booked twice";
}

// "Zweitdruck mit Kopievermerk" on: the run's first copy of an invoice is the
// original, its second says "Kopie", and so does every copy of a reprint.
TEST_F(RechnungForm, EveryPrintOfAnInvoiceAfterItsFirstSaysKopie) {
    addInvoice({.id = 1});
    printTwoCopiesOfObject500();
    setCompanyField(u"F_Printwait"_s, 0);
    // Turns the copy mark on for this test only and off again when it ends, even after a failed
    // assertion.
    struct CopyMarkOn {
        CopyMarkOn() {
            SetKopieVermerkSource([] { return true; });
        }
        ~CopyMarkOn() { SetKopieVermerkSource(nullptr); }
    } copyMarkOn;
    QList<bool> marked;
    // Records for each output whether the report has an enabled L_Kopie component.
    SetReportOutput([&marked](report::Report& rep, bool, QWidget*) {
        const report::Component* copy = rep.find(u"L_Kopie"_s);
        marked.append(copy && copy->enabled);
    });
    TF_Rechnung& f = open();
    presenter.answers = {true, false};
    f.btnBuchen->click();
    // The first run prints the original and then one copy marked "Kopie", and counts both prints.
    EXPECT_EQ(marked, (QList<bool>{false, true}));
    EXPECT_EQ(invoice(1, "R_Drucke").toInt(), 2);

    {
        // Marks the invoice again through a separate handle; the refresh afterwards lets the
        // window see the mark.
        auto heads = InvoiceRun::open(u"Rechkopf.DB"_s);
        ASSERT_TRUE(heads->locate({u"R_ID"_s}, {1}));
        heads->edit();
        heads->field(u"R_Selected"_s).setValue(true);
        heads->post();
    }
    refreshAll();
    marked.clear();
    presenter.answers = {true, false};
    f.btnBuchen->click();
    // A reprint has a print count above zero, so both its copies carry the mark.
    EXPECT_EQ(marked, (QList<bool>{true, true})) << "a reprint is a copy throughout";
}

// The pause panel comes and goes during a print run; "Druck abbrechen"
// stays where the user aims at it.
TEST_F(RechnungForm, DruckAbbrechenStaysWhereItIsWhenThePauseStarts) {
    TF_Rechnung& f = open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    // The run panels are driven directly, without a print run.
    TDocListRunPanels& panels = *f.runPanels();
    panels.startRun();
    panels.showCounter(u"0 von 2 Rechnungen gedruckt"_s, true);
    panels.showCopy(u"Kopie 1 von 1 wird gedruckt"_s);
    // Layout requests are handled now, so the measured position is the one the user sees.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Position in window coordinates, which is unchanged only if the button itself did not move
    // within the window.
    const QRect before(f.btnAbbruch->mapTo(&f, QPoint()), f.btnAbbruch->size());
    QRect during;
    bool pauseShown = false;
    // Fires once the pause below is waiting and processing events; it measures the button again
    // and cancels, which ends the pause.
    QTimer::singleShot(0, &f, [&] {
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        pauseShown = f.PanelPause->isVisible() && f.lbPause->text() == u"30"_s;
        during = QRect(f.btnAbbruch->mapTo(&f, QPoint()), f.btnAbbruch->size());
        f.btnAbbruch->click();
    });
    // Returns only after the cancel, so the timer's lambda has run by the time the checks below
    // look at what it recorded.
    panels.pause(30, true);
    panels.hide();
    EXPECT_TRUE(pauseShown);
    EXPECT_EQ(during, before);
    EXPECT_TRUE(panels.cancelled());
}

TEST_F(RechnungForm, TheListPreviewsTheMarkedInvoices) {
    addInvoice({.id = 1, .marked = true});
    addInvoice({.id = 2, .objekt = 600, .kunde = 200, .marked = false});
    TF_Rechnung& f = open();
    // Cleared before the click so only what the list command outputs is counted.
    titles.clear();
    f.btnListe->click();
    EXPECT_EQ(previews, QList<bool>{true});
    EXPECT_EQ(titles, QStringList{u"TQR_FaktList01"_s});
}

TEST_F(RechnungForm, RgvShowsTheTemplatesAndTheInvoicesPrintAgainAfterwards) {
    TF_Rechnung& f = open();
    // Function 64 is granted after the window opens; the fixture's user restores it at teardown.
    CurrentUser.rights.set(64, rbAllRights);
    int sourceWhileShown = -1;
    // Runs once the template list is shown modal: reads the print source at that moment and closes
    // the list.
    rgedittest::WhenModal<TF_ListForm>([&](TF_ListForm& list) {
        sourceWhileShown = RgPrintSource;
        list.reject();
    });
    f.btnRgv->click();
    EXPECT_EQ(sourceWhileShown, int(RgSourceTemplates));
    // After the list closes, the print source is back on the invoices.
    EXPECT_EQ(RgPrintSource, int(RgSourceInvoices));
    EXPECT_TRUE(errors().isEmpty()) << errors().join(u'|').toStdString();
}

// The "RGV" button shows for every user of the list, but the templates need
// their own right: without it the refusal comes and no template list opens.
TEST_F(RechnungForm, RgvWithoutTheTemplatesRightIsRefusedBeforeTheirList) {
    TF_Rechnung& f = open();
    bool listShown = false;
    // The waiter never fires here, since no list opens, and is deleted by hand after the click.
    QTimer* waiter = rgedittest::WhenModal<TF_ListForm>([&](TF_ListForm& list) {
        listShown = true;
        list.reject();
    });
    f.btnRgv->click();
    delete waiter;
    EXPECT_FALSE(listShown);
    const QStringList infos = presenter.texts(Kind::Info);
    ASSERT_EQ(infos.size(), 1) << infos.join(u'|').toStdString();
    // The notice names function 64, the right that is missing.
    EXPECT_TRUE(infos.first().contains(u"Funktion 64"_s)) << infos.first().toStdString();
    EXPECT_EQ(RgPrintSource, int(RgSourceInvoices));
}

TEST_F(RechnungForm, AnInvoiceInTheAccountingSurvivesEveryChangingCommand) {
    // Buchung 8 marks an invoice handed over to the accounting, which each changing command below
    // refuses.
    addInvoice({.id = 1, .marked = true, .buchung = 8, .nr = u"RE-00007"_s});
    TF_Rechnung& f = open();
    // Yes to every question, so any refusal must come from the invoice's state and not from an
    // answer.
    presenter.answers = QList<bool>(10, true);
    f.btnDeleteRg->click();
    EXPECT_TRUE(exists(u"Rechkopf.DB"_s, u"R_ID"_s, 1));
    f.sbtnEditRg->click();
    EXPECT_EQ(invoice(1, "R_Nr").toString(), u"RE-00007"_s);
    EXPECT_EQ(invoice(1, "R_Buchung").toInt(), 8);
    EXPECT_TRUE(errors().contains(FibuHandedOverText())) << errors().join(u'|').toStdString();
}

// "Editor" on a booked invoice asks to edit it; while another workstation
// has it in its editor, nothing is asked and the editor stays shut, with
// that workstation named.
TEST_F(RechnungForm, TheEditorAsksToEditABookedInvoiceAndNamesTheWorkstationThatHasIt) {
    addInvoice({.id = 1, .buchung = 1, .nr = u"RE-00001"_s});
    TF_Rechnung& f = open();
    bool opened = false;
    QTimer* waiter = rgedittest::WhenModal<TF_DocEdit>([&](TF_DocEdit& editor) {
        opened = true;
        editor.reject();
    });
    // No to the one question: the editor must not open.
    presenter.answers = {false};
    f.sbtnEditRg->click();
    EXPECT_EQ(presenter.texts(Kind::Question),
              QStringList{u"Diese Rechnung wurde bereits abgeschlossen!\rTrotzdem bearbeiten?"_s});
    {
        // Another workstation holds the head of invoice 1 for as long as this block lasts.
        invoiceruntest::SecondWorkstation second;
        const auto paper = second.paper(u"Rechkopf.DB"_s, 1);
        const table::RecordHold editorAtSecond(*paper);
        // Cleared so the check below sees that no question was asked while the head is held.
        presenter.boxes.clear();
        presenter.answers = {true};
        f.sbtnEditRg->click();
        EXPECT_TRUE(presenter.texts(Kind::Question).isEmpty());
        EXPECT_EQ(errors(), QStringList{u"Die Rechnung RE-00001 kann jetzt nicht bearbeitet "
                                        u"werden.\r"_s +
                                        invoiceruntest::kHeldAtBuero2});
    }
    // The waiter is removed only when no editor came.
    EXPECT_FALSE(opened);
    if (!opened)
        delete waiter;
}

// An invoice deleted elsewhere since the list showed it is named gone; the
// editor does not open on the invoice that took its place.
TEST_F(RechnungForm, TheEditorOnAnInvoiceDeletedSinceTheListShowedItNamesItGone) {
    addInvoice({.id = 1});
    addInvoice({.id = 2, .objekt = 600});
    TF_Rechnung& f = open();
    // The window is current on invoice 1 before another handle deletes it.
    ASSERT_TRUE(LocateInvoice(dm->TabRechKopf(), 1));
    {
        auto heads = InvoiceRun::open(u"Rechkopf.DB"_s);
        ASSERT_TRUE(heads->locate({u"R_ID"_s}, {1}));
        heads->deleteRecord();
    }
    bool opened = false;
    QTimer* waiter = rgedittest::WhenModal<TF_DocEdit>([&](TF_DocEdit& editor) {
        opened = true;
        editor.reject();
    });
    f.sbtnEditRg->click();
    // The invoice is named by its provisional number, and the editor does not open on invoice 2,
    // which the list shows in its place.
    EXPECT_EQ(errors(), QStringList{u"Der Beleg *000001 ist nicht mehr vorhanden."_s});
    EXPECT_FALSE(opened);
    if (!opened)
        delete waiter;
}

TEST_F(RechnungForm, TheEditorOnAnEmptyListPointsToNewInvoices) {
    TF_Rechnung& f = open();
    // With no invoices the editor points to "Neuanlage" instead of opening.
    f.sbtnEditRg->click();
    EXPECT_EQ(presenter.texts(Kind::Error),
              QStringList{u"Es ist kein Datensatz angewählt! Verwenden Sie bitte\rzur "
                          u"Neuerstellung den Button \"Neuanlage\"."_s});
}

TEST_F(RechnungForm, HandOverRefusalsNameWhatIsMissing) {
    addInvoice({.id = 1, .marked = false});
    TF_Rechnung& f = open();
    // The hand-over called directly on an unprinted invoice reports that it is not printed yet.
    f.OPUebergabe();
    EXPECT_EQ(presenter.texts(Kind::Error),
              QStringList{u"Die gewählte Rechnung wurde noch nicht gedruckt!"_s});
    EXPECT_FALSE(f.actOpUebergabe->isEnabled()) << "the pop-up needs a booked invoice";

    // Confirms the date range as offered; the search then finds no printed invoices.
    rgedittest::WhenModal<TF_DateRange>([](TF_DateRange& d) { d.okButton()->click(); });
    f.btnRg2OP->click();
    EXPECT_EQ(presenter.texts(Kind::Error).last(),
              u"Es wurden keine gedruckten Rechnungen gefunden!"_s);
    // After the hand-over both invoice tables are open again.
    EXPECT_TRUE(dm->TabRechKopf().isOpen()) << "the invoice tables are open again";
    EXPECT_TRUE(dm->TabRechSatz().isOpen());
}

// A user who may not export sees the hand-over greyed, button and pop-up
// entry alike, and learns from their tooltips which right it needs; given
// the right, the button shows its own hint again.
TEST_F(RechnungForm, TheHandOverIsGreyedWithTheMissingRightNamed) {
    addInvoice({.id = 1, .buchung = 1, .nr = u"RE-00001"_s});
    // The tooltip text of both the button and the pop-up entry, naming the function and the right.
    const QString refusal = u"Sie haben keine Berechtigung für diese Funktion.\nFunktion 24 "
                            u"„Rechnungen“, Recht „exportieren“"_s;
    TF_Rechnung& f = open(rbView | rbPrint);
    EXPECT_TRUE(f.btnRg2OP->isVisible());
    EXPECT_FALSE(f.btnRg2OP->isEnabled());
    EXPECT_EQ(f.btnRg2OP->toolTip(), refusal);
    ASSERT_TRUE(f.actOpUebergabe->isVisible());
    EXPECT_FALSE(f.actOpUebergabe->isEnabled());
    EXPECT_EQ(f.actOpUebergabe->toolTip(), refusal);
    // The entry's tooltip only appears if its menu shows tooltips.
    auto* menu = qobject_cast<QMenu*>(f.actOpUebergabe->parent());
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->toolTipsVisible()) << "the pop-up shows its entries' tooltips";

    form.reset();
    TF_Rechnung& g = open(rbAllRights);
    EXPECT_TRUE(g.btnRg2OP->isEnabled());
    EXPECT_EQ(g.btnRg2OP->toolTip(), u"Gedruckte Rechnungen an die OP-Verwaltung übergeben"_s);
    // The invoice is booked, so with the export right the pop-up entry is enabled too.
    EXPECT_TRUE(g.actOpUebergabe->isEnabled()) << "a booked invoice is handed over";
}

// Letters typed into the list while no editor is open start nothing: no
// button goes off by the letter of its caption and no dialog opens with the
// rest of the text in its field (the marking keys: MarkModeShows...).
TEST_F(RechnungForm, LettersTypedIntoTheListStartNoCommand) {
    addInvoice({.id = 1, .marked = false, .buchung = 1, .nr = u"RE-00001"_s});
    addInvoice({.id = 2, .objekt = 600, .kunde = 200, .marked = false});
    dm->TabRechKopf().setIndexName(u"R_IObjektNr"_s);
    TF_Rechnung& f = open();
    QStringList opened;
    // Every 5 ms it records and closes any modal window other than the list itself.
    QTimer poll; // a local timer: nothing is left waiting when no window opens
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal == &f)
            return;
        opened << QString::fromLatin1(modal->metaObject()->className());
        modal->close();
    });
    poll.start();
    // Includes the German umlauts and ß, which the keyboard sends as keys of their own.
    const QString letters = u"abcdefghijklmnopqrstuvwxyzäöüß"_s;
    // The lists, and a button the user clicked last.
    for (QWidget* target :
         {static_cast<QWidget*>(&f.headGrid()), static_cast<QWidget*>(&f.lineGrid()),
          static_cast<QWidget*>(f.btnListe)}) {
        SCOPED_TRACE(target->objectName().toStdString());
        target->setFocus();
        QApplication::processEvents();
        for (const QString& typed : {letters, letters.toUpper()}) {
            for (const QChar ch : typed) {
                // As the keyboard sends it: the key of the letter and its text.
                const auto key = ch == u'ß' ? Qt::Key_ssharp : Qt::Key(ch.toUpper().unicode());
                for (const auto action : {QTest::Press, QTest::Release})
                    QTest::sendKeyEvent(action, QApplication::focusWidget(), key, QString(ch),
                                        Qt::NoModifier);
                QApplication::processEvents();
            }
        }
    }
    poll.stop();
    // Any modal window that opened shows up here by its class name.
    EXPECT_TRUE(opened.isEmpty()) << opened.join(u", "_s).toStdString();
    EXPECT_TRUE(presenter.boxes.isEmpty());
    EXPECT_TRUE(kitErrors.isEmpty());
    EXPECT_FALSE(f.head().markMode());
    EXPECT_TRUE(titles.isEmpty()) << "nothing printed";
    EXPECT_EQ(invoice(1, "R_Nr").toString(), u"RE-00001");
    EXPECT_FALSE(invoice(1, "R_Selected").toBool());
    EXPECT_FALSE(invoice(2, "R_Selected").toBool());
}

TEST_F(RechnungForm, ThePreviewPrintsFromTheInvoicesOutsideMarkModeOnly) {
    addInvoice({.id = 1, .marked = false});
    TF_Rechnung& f = open();
    // Outside mark mode the preview comes from the invoices as source, and is a preview.
    f.Vorschau();
    EXPECT_EQ(previews, QList<bool>{true});
    EXPECT_EQ(sources, QList<int>{RgSourceInvoices});
    f.btnWaehlen->click();
    // In mark mode the same call outputs nothing, so the count stays at one.
    f.Vorschau();
    EXPECT_EQ(previews.size(), 1) << "no preview in mark mode";
}

} // namespace
