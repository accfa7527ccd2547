// The offer editor: the new offer's number and its return, Changeable, the
// copy of other documents into an offer and "Satz einfügen".
#include "commercial/documents/linerules.h"
#include "commercial/documents/offerediting.h"
#include "commercial/gui/editors/offereditorhooks.h"
#include "commercial/gui/editors/tf_angedit.h"
#include "commercial/gui/rgeditfixture.h"
#include "commercial/invoicing/invoiceediting.h"
#include "commercial/tablenames.h"
#include "core/data/documentrules/dockinds.h"
#include "masterdata/dialogs/tf_dbselect.h"
#include "platform/errors.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbedit.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using rgedittest::WhenModal;
using table::Table;

namespace {

// Fixture for the offer editor on top of the invoice editor's client. Its helpers open the editor
// modally, answer record pickers, and read back the stored offer lines and the offer counter.
class AngEditForm : public rgedittest::RgEdit {
protected:
    void SetUp() override {
        RgEdit::SetUp();
        // The hooks are cleared again in TearDown. The calculation test installs a showCalc that
        // captures its locals by reference, and it must not survive into the next test.
        OfferEditorHooksRegistry() = {};
    }
    void TearDown() override {
        OfferEditorHooksRegistry() = {};
        RgEdit::TearDown();
    }
    // The creator value is what the Changeable test varies: offers with 1 let object and customer
    // change, offers with 0 do not. The markup starts at 0 so that a test can set its own.
    void addOffer(int id, const QString& nr, int creator) {
        addRow(kAngkopf, {{u"R_ID"_s, id},
                          {u"R_Nr"_s, nr},
                          {u"R_Creator"_s, creator},
                          {u"R_ObjektNr"_s, 500},
                          {u"R_KundenNr"_s, 100},
                          {u"R_DatumDruck"_s, QDate(2006, 12, 15)},
                          {u"R_DatumErstell"_s, QDate(2006, 12, 15)},
                          {u"R_CalcRaten"_s, 1},
                          {u"R_CalcAufschlag"_s, 0}});
    }
    // ShowAngEditForm runs the form modally and returns only after it closes, so the handler has
    // to be armed before that call. The script runs inside the open form. If the script leaves the
    // form open, accept closes it the way OK would, storing the offer. "ran" fails the test if no
    // form ever appeared. An empty nr opens a new offer.
    void editOffer(const QString& nr, std::function<void(TF_DocEdit&)> script) {
        bool ran = false;
        WhenModal<TF_DocEdit>([&](TF_DocEdit& form) {
            ran = true;
            script(form);
            if (form.isVisible())
                form.accept();
        });
        ShowAngEditForm(nr);
        EXPECT_TRUE(ran);
    }
    // Reads the counter field from the first Firmen.DB record. Tests compare it before and after,
    // to see whether an offer number was drawn or given back.
    int offerCounter() {
        auto firm = open(u"Firmen.DB"_s);
        firm->first();
        return FieldInt(*firm, CounterFieldOf(0));
    }
    // The picker handler is armed before the action runs. If no picker opened, its timer is still
    // waiting and would catch an unrelated later dialog, so it is deleted. Cancel is clicked, so a
    // shown picker changes no field.
    static bool pickerShown(const std::function<void()>& action) {
        bool shown = false;
        QTimer* waiter = WhenModal<TF_DbSelect>([&](TF_DbSelect& d) {
            shown = true;
            d.btnCancel()->click();
        });
        action();
        if (!shown)
            delete waiter;
        return shown;
    }
    // Only arms the handler, so it must be called before the action that opens the picker. It
    // captures by value because it runs after choose has returned. A failed locate is reported
    // with the wanted value, and OK is still clicked.
    static void choose(const QString& field, const QVariant& value) {
        WhenModal<TF_DbSelect>([=](TF_DbSelect& d) {
            EXPECT_TRUE(d.lookupTable()->locate({field}, {value}))
                << value.toString().toStdString();
            d.btnOK()->click();
        });
    }
    // Ranges the line table on the S_IRef index to one head and returns position number and short
    // text in that index's order. The isEmpty check stops the loop on an empty range.
    std::vector<std::pair<int, QString>> offerLines(int headId) {
        auto t = open(kAngSatz);
        t->setIndexName(u"S_IRef"_s);
        t->setRange({headId}, {headId});
        std::vector<std::pair<int, QString>> result;
        for (t->first(); !t->eof() && !t->isEmpty(); t->next())
            result.emplace_back(FieldInt(*t, u"S_PosNr"_s), FieldText(*t, u"S_Kurztext"_s));
        return result;
    }
};

// The number is drawn as the form opens: the counter goes up by one and a head with creator 1
// already exists. Closing with nothing entered deletes that head and gives the number back.
TEST_F(AngEditForm, ANewOfferClosedAtOnceLeavesNoHeadAndTheCounterAsBefore) {
    const int before = offerCounter();
    QString drawn;
    editOffer({}, [&](TF_DocEdit& form) {
        EXPECT_EQ(form.windowTitle(), u"Angebot erfassen"_s);
        drawn = form.head()[u"R_Nr"_s].asString();
        EXPECT_EQ(offerCounter(), before + 1) << "the number is final from the start";
        EXPECT_EQ(rows(kAngkopf, u"R_Creator"_s, 1), 1);
    });
    EXPECT_FALSE(drawn.isEmpty());
    EXPECT_EQ(rows(kAngkopf, u"R_Creator"_s, 1), 0);
    EXPECT_EQ(offerCounter(), before);
}

// Cancelling the object and customer pickers does not discard the new head. Once a line with text
// exists, closing keeps the offer, stamps it with the current year and month, and keeps the drawn
// number.
TEST_F(AngEditForm, AClosedPickerLeavesOneHeadAndALineKeepsTheNumber) {
    const int before = offerCounter();
    editOffer({}, [&](TF_DocEdit& form) {
        EXPECT_TRUE(pickerShown([&] {
            QTest::keyClick(form.fieldEditor(u"R_ObjektNr"_s), Qt::Key_W, Qt::AltModifier);
        }));
        EXPECT_TRUE(pickerShown([&] {
            QTest::keyClick(form.fieldEditor(u"R_KundenNr"_s), Qt::Key_W, Qt::AltModifier);
        }));
        EXPECT_EQ(rows(kAngkopf, u"R_Creator"_s, 1), 1);
        form.lines().append();
        form.lines()[u"S_Kurztext"_s] = u"Reinigung"_s;
    });
    auto heads = open(kAngkopf);
    ASSERT_EQ(heads->recordCount(), 1);
    heads->first();
    EXPECT_EQ(FieldInt(*heads, u"R_Jahr"_s), QDate::currentDate().year());
    EXPECT_EQ(FieldInt(*heads, u"R_Monat"_s), QDate::currentDate().month());
    EXPECT_EQ(offerCounter(), before + 1);
    EXPECT_EQ(rows(kAngSatz, u"S_Ref"_s, FieldInt(*heads, u"R_ID"_s)), 1);
}

// Entering the grid of an offer without lines starts its first line. Until
// something is typed into it, that line is no position: a double-click below
// it starts the new line in its place instead of storing it empty, and
// closing drops it, so that the offer without lines goes with its number. A
// line with a price typed, or a text still in its cell's editor, is stored
// by either, as before.
TEST_F(AngEditForm, TheLineStartedOnEnteringTheGridIsNoPositionUntilSomethingIsTyped) {
    // Each case is a path through the first line: an optional price before, an optional
    // double-click below the line, and an optional price after.
    struct Case {
        const char* name;
        bool priceFirst, doubleClick, priceAfter;
        std::vector<int> stored; // position numbers; none: the offer is gone
    };
    // Positions step by 1000000. In "a price, double-click, a price", the priced first line is
    // stored as 1000000, and the line the double-click starts is stored as 2000000 once it gets
    // its price.
    const Case cases[] = {
        {"double-click, then a price", false, true, true, {1000000}},
        {"closed untouched", false, false, false, {}},
        {"a price, double-click, a price", true, true, true, {1000000, 2000000}},
        {"a price, double-click, closed", true, true, false, {1000000}},
        {"a text still in its cell, double-click", false, true, false, {1000000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = offerCounter();
        int headId = 0;
        editOffer({}, [&](TF_DocEdit& form) {
            form.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
            headId = FieldInt(form.head(), u"R_ID"_s);
            form.focusGrid();
            QApplication::processEvents();
            Table& lines = form.lines();
            // Focusing the grid of an offer without lines must already have started an unstored
            // line.
            ASSERT_EQ(lines.state(), table::TableState::Insert) << "the line the grid started";
            if (c.priceFirst)
                lines[u"S_EPreis"_s] = 10.0;
            // Only the text case types into the cell's open editor and leaves it uncommitted. This
            // checks that text still being edited counts as typed.
            if (!c.priceFirst && c.doubleClick && !c.priceAfter) {
                widgets::DataGrid& grid = form.grid();
                form.selectColumn(u"S_Kurztext"_s);
                grid.edit(grid.currentIndex());
                QWidget* editor = grid.indexWidget(grid.currentIndex());
                ASSERT_NE(editor, nullptr);
                QTest::keyClicks(editor, u"Reinigung"_s);
            }
            // Clicks 20 pixels below the bottom of the only row, in the empty grid area, which
            // starts a new line. The table must then still be inserting: one insert line, never a
            // stored empty one.
            if (c.doubleClick) {
                widgets::DataGrid& grid = form.grid();
                const QRect row = grid.visualRect(grid.gridModel().index(0, 0));
                QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {},
                                   QPoint(row.center().x(), row.bottom() + 20));
                ASSERT_EQ(lines.state(), table::TableState::Insert);
            }
            if (c.priceAfter)
                lines[u"S_EPreis"_s] = 20.0;
        });
        std::vector<int> stored;
        for (const auto& [posNr, text] : offerLines(headId))
            stored.push_back(posNr);
        EXPECT_EQ(stored, c.stored);
        // Head and counter follow the lines. With nothing stored, the head is gone and the counter
        // is back at its old value. Otherwise one head remains and the number stays drawn.
        EXPECT_EQ(rows(kAngkopf, u"R_ID"_s, headId), c.stored.empty() ? 0 : 1);
        EXPECT_EQ(offerCounter(), c.stored.empty() ? before : before + 1);
    }
}

// Cases: a new offer and creator 1 are changeable, creator 0 is not. Alt+W on each field must open
// a picker exactly when the offer is changeable, and the customer editor is read-only otherwise.
TEST_F(AngEditForm, ObjectAndCustomerChangeOnlyWhileChangeable) {
    addOffer(1, u"AN-1"_s, 1);
    addOffer(2, u"AN-2"_s, 0);
    const struct {
        QString nr; // empty: a new offer
        bool changeable;
    } cases[] = {{{}, true}, {u"AN-1"_s, true}, {u"AN-2"_s, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nr.toStdString());
        editOffer(c.nr, [&](TF_DocEdit& form) {
            for (const QString& field : {u"R_ObjektNr"_s, u"R_KundenNr"_s})
                EXPECT_EQ(pickerShown([&] {
                              QTest::keyClick(form.fieldEditor(field), Qt::Key_W, Qt::AltModifier);
                          }),
                          c.changeable)
                    << field.toStdString();
            EXPECT_EQ(form.fieldEditorAs<widgets::DbEdit>(u"R_KundenNr"_s)->isReadOnly(),
                      !c.changeable);
        });
    }
}

// The head starts without an object but with a contact set. Picking object 500 must fill the
// address from that object's record and clear the contact fields.
TEST_F(AngEditForm, AnotherObjectReplacesAddressCustomerAndClearsTheContacts) {
    addOffer(1, u"AN-1"_s, 1);
    auto heads = open(kAngkopf);
    heads->locate({u"R_ID"_s}, {1});
    heads->edit();
    (*heads)[u"R_ObjektNr"_s] = 0;
    (*heads)[u"R_AnrID0"_s] = 77;
    (*heads)[u"R_AdrZweck0"_s] = u"Hausmeister"_s;
    heads->post();
    heads.reset();
    editOffer(u"AN-1"_s, [&](TF_DocEdit& form) {
        choose(u"O_Nr"_s, 500);
        QTest::keyClick(form.fieldEditor(u"R_ObjektNr"_s), Qt::Key_W, Qt::AltModifier);
    });
    EXPECT_EQ(headValue(kAngkopf, 1, u"R_ObjektNr"_s).toInt(), 500);
    EXPECT_EQ(headValue(kAngkopf, 1, u"R_OName1"_s).toString(), u"Hausverwaltung See"_s);
    EXPECT_EQ(headValue(kAngkopf, 1, u"R_AnrID0"_s).toInt(), 0);
    EXPECT_EQ(headValue(kAngkopf, 1, u"R_AdrZweck0"_s).toString(), QString());
}

// Own lines end at 2010000, so the copy starts at the next full step, 3000000. The order's lines
// are added out of order (2000000, 1000000, 3000000) and must arrive as 21, 22, 23 by their source
// position. Their texts name the source ids.
TEST_F(AngEditForm, CopiedLinesFollowTheLastGroupInSourceOrderAndTheOwnOfferIsNotOffered) {
    addOffer(1, u"AN-1"_s, 1);
    addSourceLine(kAngSatz, 1, {11, 1000000, 0, 1});
    addSourceLine(kAngSatz, 1, {12, 2010000, 0, 1});
    addSourceHead(u"Auftkopf.DB"_s, 901, u"A-1"_s, 600);
    addSourceLine(u"Auftsatz.DB"_s, 901, {22, 2000000, 0, 3});
    addSourceLine(u"Auftsatz.DB"_s, 901, {21, 1000000, 0, 2});
    addSourceLine(u"Auftsatz.DB"_s, 901, {23, 3000000, 3, 0});
    QStringList offered;
    editOffer(u"AN-1"_s, [&](TF_DocEdit& form) {
        // This first handler answers the "Angebot kopieren" picker: it records every offer offered
        // and cancels. The choose call below then arms the answer for the order copy. Handlers are
        // used in the order they are armed.
        WhenModal<TF_DbSelect>([&](TF_DbSelect& d) {
            Table& t = *d.lookupTable();
            for (t.first(); !t.eof() && !t.isEmpty(); t.next())
                offered << FieldText(t, u"R_Nr"_s);
            d.btnCancel()->click();
        });
        TF_DocEdit::menuAction(form.copyMenu(), u"&Angebot kopieren"_s)->trigger();
        choose(u"R_Nr"_s, u"A-1"_s);
        TF_DocEdit::menuAction(form.copyMenu(), u"A&uftrag kopieren"_s)->trigger();
    });
    EXPECT_FALSE(offered.contains(u"AN-1"_s));
    EXPECT_TRUE(errors().isEmpty()) << errors().join(u'|').toStdString();
    const auto lines = offerLines(1);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[2], std::make_pair(3000000, u"Zeile 21"_s));
    EXPECT_EQ(lines[3], std::make_pair(4000000, u"Zeile 22"_s));
    EXPECT_EQ(lines[4], std::make_pair(5000000, u"Zeile 23"_s));
    // The offer has its object: its head stays its own.
    EXPECT_EQ(headValue(kAngkopf, 1, u"R_ObjektNr"_s).toInt(), 500);
}

// Four order lines are copied. A beforePost handler throws on the third post, and the whole copy
// must be undone: no lines remain, and exactly one error with the transfer message is reported.
TEST_F(AngEditForm, ACopyFailingAtItsThirdLineLeavesNothing) {
    addOffer(1, u"AN-1"_s, 1);
    addSourceHead(u"Auftkopf.DB"_s, 901, u"A-1"_s, 600);
    for (int i = 0; i < 4; ++i)
        addSourceLine(u"Auftsatz.DB"_s, 901, {21 + i, (i + 1) * 1000000, 0, 1});
    // The third copied line is refused when it is posted.
    int posted = 0;
    editOffer(u"AN-1"_s, [&](TF_DocEdit& form) {
        form.lines().beforePost += [&](Table&) {
            if (++posted == 3)
                throw DbError(u"Platte voll"_s);
        };
        choose(u"R_Nr"_s, u"A-1"_s);
        TF_DocEdit::menuAction(form.copyMenu(), u"A&uftrag kopieren"_s)->trigger();
        EXPECT_FALSE(form.hasLines());
    });
    EXPECT_TRUE(offerLines(1).empty());
    ASSERT_EQ(errors().size(), 1) << errors().join(u'|').toStdString();
    EXPECT_TRUE(errors()[0].startsWith(u"Die Positionen konnten nicht übernommen werden."_s));
}

// The position menu is prepared again before each use, so its actions reflect the current line.
// The copied line is deleted before pasting, so the paste must add nothing. One of the two lines
// remains and no error is shown.
TEST_F(AngEditForm, PastingALineDeletedMeanwhileDoesNothing) {
    addOffer(1, u"AN-1"_s, 1);
    addSourceLine(kAngSatz, 1, {11, 1000000, 0, 1});
    addSourceLine(kAngSatz, 1, {12, 2000000, 0, 1});
    editOffer(u"AN-1"_s, [&](TF_DocEdit& form) {
        form.preparePositionMenu();
        TF_DocEdit::menuAction(form.positionMenu(), u"Satz kopieren"_s)->trigger();
        form.lines().deleteRecord();
        form.preparePositionMenu();
        TF_DocEdit::menuAction(form.positionMenu(), u"Satz einfügen"_s)->trigger();
    });
    EXPECT_EQ(offerLines(1).size(), 1u);
    EXPECT_TRUE(errors().isEmpty()) << errors().join(u'|').toStdString();
}

// Without registered hooks, both buttons are disabled with a tooltip. Once showCalc is set,
// clicking must post the line still being edited first, then pass the offer's id and number.
TEST_F(AngEditForm, CalculationAndLetterWaitForTheirHooksAndGetThePostedOffer) {
    addOffer(1, u"AN-1"_s, 1);
    addSourceLine(kAngSatz, 1, {11, 1000000, 0, 1});
    editOffer(u"AN-1"_s, [&](TF_DocEdit& form) {
        for (const QString& caption : {u"Kalukulat.(F7)"_s, u"Anschreib.(F9)"_s}) {
            QPushButton* b = form.button(caption);
            ASSERT_NE(b, nullptr);
            EXPECT_FALSE(b->isEnabled());
            EXPECT_EQ(b->toolTip(), u"Noch nicht verfügbar"_s);
        }
    });
    int calcId = 0;
    QString calcNr;
    bool lineWasPosted = false;
    OfferEditorHooksRegistry().showCalc = [&](int id, const QString& nr) {
        calcId = id;
        calcNr = nr;
        lineWasPosted = !dm->TabAngSatz().isEditing();
    };
    editOffer(u"AN-1"_s, [&](TF_DocEdit& form) {
        form.lines().edit();
        form.lines()[u"S_Menge"_s] = 3.0;
        QPushButton* b = form.button(u"Kalukulat.(F7)"_s);
        ASSERT_TRUE(b->isEnabled());
        b->click();
    });
    EXPECT_EQ(calcId, 1);
    EXPECT_EQ(calcNr, u"AN-1"_s);
    EXPECT_TRUE(lineWasPosted);
}

// With a 50 markup and the article's A_Preis1 set to 4.0, picking article 7 gives a base sales
// price of 4.0 and a unit price of 4.0 × 1.5 = 6.0. The base price of 2.0 comes from the article
// record itself.
TEST_F(AngEditForm, AnArticleGivesItsBasePricesAndTheUnitPriceFollowsTheMarkup) {
    addOffer(1, u"AN-1"_s, 1);
    addSourceLine(kAngSatz, 1, {11, 1000000, 0, 1});
    auto heads = open(kAngkopf);
    heads->locate({u"R_ID"_s}, {1});
    heads->edit();
    (*heads)[u"R_CalcAufschlag"_s] = 50.0;
    heads->post();
    heads.reset();
    auto articles = open(u"Artikel.DB"_s);
    articles->locate({u"A_ID"_s}, {7});
    articles->edit();
    (*articles)[u"A_Preis1"_s] = 4.0;
    articles->post();
    articles.reset();
    // The head and article were changed through separate handles. Refreshing the data module's
    // active tables lets the editor read the new markup and price.
    for (table::Table* t : dm->tables())
        RefreshIfActive(*t);
    editOffer(u"AN-1"_s, [&](TF_DocEdit& form) {
        choose(u"A_ID"_s, 7);
        form.button(u"Artikel (F3)"_s)->click();
        Table& lines = form.lines();
        EXPECT_EQ(lines[u"S_Origin"_s].asInteger(), 3);
        EXPECT_DOUBLE_EQ(lines[u"S_BasisPreis"_s].asFloat(), 2.0);
        EXPECT_DOUBLE_EQ(lines[u"S_BasisVkpreis"_s].asFloat(), 4.0);
        EXPECT_DOUBLE_EQ(lines[u"S_EPreis"_s].asFloat(), 6.0);
    });
    EXPECT_TRUE(errors().isEmpty()) << errors().join(u'|').toStdString();
}

} // namespace
