// The incoming-invoice editor, opened from the incoming-invoice list: a new
// invoice and its number, the supplier, the take-over of a printed order
// (F6) and the line pickers' refusals.
#include "commercial/gui/lists/doclistdecl.h"
#include "commercial/gui/lists/tf_doclist.h"
#include "commercial/gui/purchasing/recheinlist.h"
#include "commercial/gui/purchasing/tf_eredit.h"
#include "commercial/gui/rgeditfixture.h"
#include "commercial/purchasing/incominginvoiceediting.h"
#include "core/data/documentrules/dockinds.h"
#include "core/rights/rights.h"
#include "masterdata/dialogs/tf_dbselect.h"
#include "platform/widgets/datasource.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using rgedittest::WhenModal;
using table::Table;

namespace {

using Kind = MessagePresenter::Kind;

// Supplier 20 ("NORD") with its printed order 3 (line 30: 5 units of the
// central article "P1" at 4.00 for the central stock) and an order 4 not
// yet printed; cost type 41 is overhead.
class EREditForm : public rgedittest::RgEdit {
protected:
    void SetUp() override {
        // The previous user is saved before it is replaced, so that TearDown can put it back and
        // no other test inherits these rights.
        RgEdit::SetUp();
        // A user with every right of the incoming invoices.
        m_savedUser = CurrentUser;
        CurrentUser = TUserRec();
        CurrentUser.rights.set(27, rbAllRights);
        addRow(u"Liefrnt.db"_s, {{u"K_ID"_s, 20},
                                 {u"K_Nr"_s, 20},
                                 {u"K_Match"_s, u"NORD"_s},
                                 {u"K_Name1"_s, u"Nordbedarf GmbH"_s}});
        addRow(u"Kostart.DB"_s, {{u"A_ID"_s, 41}, {u"A_Nr"_s, 41}, {u"A_Personal"_s, true}});
        addRow(u"Artikel.DB"_s, {{u"A_ID"_s, 901},
                                 {u"A_ArtNo"_s, u"P1"_s},
                                 {u"A_ObjID"_s, 0},
                                 {u"A_Bezeich1"_s, u"Putzmittel"_s},
                                 {u"A_Bestellt"_s, 5.0}});
        // Only order 3 has R_RgState 1. The F6 test relies on this difference: it expects only
        // order 3 to be offered by the picker.
        for (const auto& [id, state] : {std::pair{3, 1}, std::pair{4, 0}})
            addRow(u"bestkopf.db"_s, {{u"R_ID"_s, id},
                                      {u"R_Nr"_s, u"B-%1"_s.arg(id)},
                                      {u"R_LiefNr"_s, 20},
                                      {u"R_RgState"_s, state}});
        addRow(u"bestsatz.db"_s, {{u"S_ID"_s, 30},
                                  {u"S_Ref"_s, 3},
                                  {u"S_ArtNr"_s, u"P1"_s},
                                  {u"S_Menge"_s, 5.0},
                                  {u"S_LieferMenge"_s, 0.0},
                                  {u"S_EPreis"_s, 4.0},
                                  {u"S_Kurztext"_s, u"Putzmittel"_s}});
        addRow(u"BestObj.DB"_s, {{u"BO_ID"_s, 300},
                                 {u"BO_Ref"_s, 30},
                                 {u"BO_ObjID"_s, 0},
                                 {u"BO_ArtID"_s, 901},
                                 {u"BO_BestMenge"_s, 5.0},
                                 {u"BO_Liefermenge"_s, 0.0}});
        // Tables already open would otherwise keep showing the state from before these rows were
        // added.
        for (table::Table* t : dm->tables())
            RefreshIfActive(*t);
    }
    void TearDown() override {
        // The list window is destroyed before the tables it reads are closed. The user is restored
        // only after that.
        list.reset();
        for (const char* name : {"TabERSatz", "TabERKopf"})
            if (dm->table(QString::fromLatin1(name)).isOpen())
                dm->table(QString::fromLatin1(name)).close();
        CurrentUser = m_savedUser;
        RgEdit::TearDown();
    }
    TF_DocList& openList() {
        // Each call replaces any earlier list. The head and line tables are opened only when they
        // are not open yet, so a second call leaves them as they are.
        list = std::make_unique<TF_DocList>(RechEinListDeclaration());
        for (const char* name : {"TabERKopf", "TabERSatz"})
            if (!dm->table(QString::fromLatin1(name)).isOpen())
                dm->table(QString::fromLatin1(name)).open();
        list->show();
        return *list;
    }
    // Clicks the list's button and runs the script on the editor it opens.
    void fromList(const QString& button, std::function<void(TF_DocEdit&)> script) {
        // The flag makes the test fail when the button opened no modal editor at all, because then
        // the script never ran.
        bool ran = false;
        WhenModal<TF_DocEdit>([&](TF_DocEdit& form) {
            ran = true;
            script(form);
            // The script may already have closed the editor. It is accepted here only when it is
            // still showing.
            if (form.isVisible())
                form.accept();
        });
        list->button(button)->click();
        EXPECT_TRUE(ran);
    }
    // Reads the number counter from the first record of Firmen.DB. The tests compare it before and
    // after, to see whether a new invoice took a number and whether it gave the number back.
    int counter() {
        auto firm = open(u"Firmen.DB"_s);
        firm->first();
        return FieldInt(*firm, CounterFieldOf(10));
    }
    int rows(const QString& file) { return open(file)->recordCount(); }
    // Returns -1 when no row has that id, so a missing row is told apart from a stored 0.
    double field(const QString& file, const QString& key, int id, const QString& name) {
        auto t = open(file);
        return t->locate({key}, {id}) ? t->field(name).asFloatOr(0) : -1;
    }
    // Walks the picker's lookup table from first to last and collects every offered R_ID. This
    // moves the lookup cursor, so a caller that needs a given row must locate it afterwards.
    static QStringList listedKeys(TF_DbSelect& d) {
        QStringList keys;
        Table& t = *d.lookupTable();
        for (t.first(); !t.eof(); t.next())
            keys.append(t.field(u"R_ID"_s).asString());
        return keys;
    }
    std::unique_ptr<TF_DocList> list;

private:
    TUserRec m_savedUser;
};

TEST_F(EREditForm, ANewInvoiceClosedWithoutLinesIsDeletedAndItsNumberGivenBack) {
    openList();
    // While the editor is open, the counter is one higher. After the empty invoice is closed, the
    // counter is back at this value and no head row remains.
    const int before = counter();
    fromList(u"btnNeu"_s, [&](TF_DocEdit& form) {
        EXPECT_EQ(form.windowTitle(), u"Eingangsrechnung erfassen"_s);
        EXPECT_EQ(counter(), before + 1);
        EXPECT_EQ(FieldInt(form.head(), u"R_KundenNr"_s), 0);
    });
    EXPECT_EQ(rows(u"ERkopf.DB"_s), 0);
    EXPECT_EQ(counter(), before);
    EXPECT_TRUE(errors().isEmpty()) << errors().join(u'|').toStdString();
}

TEST_F(EREditForm, F6TakesOverAPrintedOrderOfTheSupplierAndTheInvoiceStays) {
    openList();
    fromList(u"btnNeu"_s, [&](TF_DocEdit& form) {
        // The supplier is assigned straight into the head. showTablesAgain then refreshes the
        // bound editors, so the supplier's name field shows the new value.
        ASSERT_TRUE(AssignIncomingInvoiceSupplier(form.head(), 20));
        form.showTablesAgain();
        EXPECT_EQ(form.fieldEditor(u"KundenName1"_s)->property("text").toString(),
                  u"Nordbedarf GmbH"_s);
        QStringList listed;
        // The picker is modal and would block the click below, so its handler is registered before
        // the button is clicked.
        WhenModal<TF_DbSelect>([&](TF_DbSelect& d) {
            EXPECT_EQ(d.windowTitle(), u"Bestellung auswählen"_s);
            listed = listedKeys(d);
            EXPECT_TRUE(d.lookupTable()->locate({u"R_ID"_s}, {3}));
            d.btnOK()->click();
        });
        form.button(u"Bestellung (F6)"_s)->click();
        EXPECT_EQ(listed, QStringList({u"3"_s})) << "only the printed order";
        EXPECT_EQ(form.lines().recordCount(), 1);
        // The one taken-over line is 5 × 4.00 = 20.00 net. The expected gross of 23.8 is that net
        // times 1.19.
        EXPECT_DOUBLE_EQ(FieldFloat(form.head(), u"R_Brutto"_s), 23.8);
    });
    EXPECT_EQ(rows(u"ERsatz.db"_s), 1);
    // Once the editor has closed, the order line counts as fully delivered and the article has
    // nothing left on order (5 − 5 = 0).
    EXPECT_DOUBLE_EQ(field(u"bestsatz.db"_s, u"S_ID"_s, 30, u"S_LieferMenge"_s), 5);
    EXPECT_DOUBLE_EQ(field(u"Artikel.DB"_s, u"A_ID"_s, 901, u"A_Bestellt"_s), 0);

    // The list's editor opens it again for editing.
    list->headTable().refresh();
    list->headTable().first();
    fromList(u"btnEditor"_s, [&](TF_DocEdit& form) {
        EXPECT_EQ(form.windowTitle(), u"Eingangsrechnung bearbeiten"_s);
        EXPECT_EQ(form.lines().recordCount(), 1);
    });
    EXPECT_EQ(rows(u"ERkopf.DB"_s), 1);
    EXPECT_TRUE(errors().isEmpty()) << errors().join(u'|').toStdString();
}

TEST_F(EREditForm, TheLinePickersRefuseWhatDoesNotFitTheLine) {
    openList();
    fromList(u"btnNeu"_s, [&](TF_DocEdit& form) {
        Table& lines = form.lines();
        // The grid takes focus, so the F5 key below reaches the grid's key handling.
        form.focusGrid();
        ASSERT_TRUE(SetIncomingLineArticle(lines, u"P1"_s));
        lines.post();
        // A cost type is for lines without article.
        QTest::keyClick(&form.grid(), Qt::Key_F5);
        EXPECT_EQ(errors().last(), ErKostartOnlyServicesText);
        // An overhead line gets no object: refused before the picker opens.
        lines.append();
        // An empty string means the cost type was set without an error.
        ASSERT_EQ(SetIncomingLineKostart(lines, 41), QString());
        lines.post();
        // PickerShown is false: the refusal comes before any picker window opens.
        EXPECT_FALSE(rgedittest::PickerShown([&] { form.runLineButton(u"Objektw. (F4)"_s); }));
        EXPECT_EQ(errors().last(), ErOverheadNoObjectText);
        // Taking the cost type away asks first.
        presenter.answers = {false};
        TF_DocEdit::menuAction(form.lineMenu(), u"Kostenart aufheben"_s)->trigger();
        EXPECT_EQ(presenter.texts(Kind::Question).last(),
                  u"Möchten Sie die Zuordnung der Kostenart wirklich aufheben?"_s);
        EXPECT_EQ(FieldInt(lines, u"S_KostArt"_s), 41);
        presenter.answers = {true};
        TF_DocEdit::menuAction(form.lineMenu(), u"Kostenart aufheben"_s)->trigger();
        EXPECT_EQ(FieldInt(lines, u"S_KostArt"_s), 0);
        // Deleting a line asks.
        presenter.answers = {false};
        // Deleting is answered "no", so both lines, the article line and the cost-type line, are
        // still there.
        form.run([&] { form.lineSource().deleteRecord(); });
        EXPECT_EQ(presenter.texts(Kind::Question).last(), u"Möchten Sie den Datensatz löschen?"_s);
        EXPECT_EQ(lines.recordCount(), 2);
    });
}

} // namespace
