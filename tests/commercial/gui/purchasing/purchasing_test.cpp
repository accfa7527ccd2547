// The purchasing windows: the purchase-order list on the document-list host,
// the purchase-order editor and the order proposals.
#include "commercial/gui/lists/doclisthead.h"
#include "commercial/gui/lists/tf_doclist.h"
#include "commercial/gui/purchasing/bestellunglist.h"
#include "commercial/gui/purchasing/tf_bestedit.h"
#include "commercial/gui/purchasing/tf_bestvor.h"
#include "commercial/gui/rgeditfixture.h"
#include "commercial/purchasing/purchaseorders.h"
#include "core/data/masterrules/supplierarticles.h"
#include "core/datagui/tf_selform.h"
#include "core/rights/rights.h"
#include "core/rights/rightsfile.h"
#include "datasafety/documentarchive/archiveconnection.h"
#include "datasafety/documentarchive/archivewindows.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datagridmodel.h"

#include <QDate>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

using Kind = MessagePresenter::Kind;

// Swaps in a user holding only the given mask for right 57 and restores the saved user on
// destruction. Purchasing keeps it in a std::optional. emplace destroys the old value first, so
// the user the old value saved is restored before the new value saves it again.
class RightsOf57 {
public:
    explicit RightsOf57(int mask) : m_saved(CurrentUser) {
        CurrentUser = TUserRec();
        CurrentUser.rights.set(57, mask);
    }
    ~RightsOf57() { CurrentUser = m_saved; }

private:
    TUserRec m_saved;
};

class Purchasing : public rgedittest::RgEdit {
protected:
    void SetUp() override {
        RgEdit::SetUp();
        // The supplier's K_Nr 70001 is the number the proposal and supplier-article tests refer
        // to.
        addRow(u"Liefrnt.db"_s, {{u"K_ID"_s, 1}, {u"K_Nr"_s, 70001}, {u"K_Match"_s, u"NORD"_s}});
        // The article is stock-managed with a target stock of 5, and supplier 1 is its main
        // supplier.
        addRow(u"Artikel.DB"_s, {{u"A_ID"_s, 901},
                                 {u"A_ArtNo"_s, u"P1"_s},
                                 {u"A_ObjID"_s, 0},
                                 {u"A_Bestandsfuehrung"_s, true},
                                 {u"A_SollBestand"_s, 5.0},
                                 {u"A_HauptLiefID"_s, 1},
                                 {u"A_Bezeich1"_s, u"Putzmittel"_s}});
        // Only this print form exists at the start. addOrder points every order at it through
        // R_PrintFormNo.
        addRow(u"QrFrmDef.DB"_s, {{u"QF_ID"_s, 76001},
                                  {u"Q_FormType"_s, 76000},
                                  {u"Q_Protect"_s, false},
                                  {u"Q_Comment"_s, u"Bestellung"_s}});
        for (table::Table* t : dm->tables())
            RefreshIfActive(*t);
    }
    void TearDown() override {
        list.reset();
        for (const char* name :
             {"TabBestObj", "TabBestSatz", "TabBestKopf", "TabBvObj", "TabBvListe", "TabLiefArt"})
            if (dm->table(QString::fromLatin1(name)).isOpen())
                dm->table(QString::fromLatin1(name)).close();
        RgEdit::TearDown();
    }
    // Adds an order head, one line of 5 units of P1 and one stock row of 5 with nothing delivered.
    // All three rows use the same id, so tests can find each of them by the order id. The state (0
    // or 1) and the mark come from the caller.
    void addOrder(int id, int state, bool marked) {
        addRow(u"bestkopf.db"_s, {{u"R_ID"_s, id},
                                  {u"R_Nr"_s, u"B-%1"_s.arg(id)},
                                  {u"R_RgState"_s, state},
                                  {u"R_Drucke"_s, 0},
                                  {u"R_PrintFormNo"_s, 76001},
                                  {u"R_Lname1"_s, u"Großhandel Nord"_s},
                                  {u"R_Selected"_s, marked}});
        addRow(u"bestsatz.db"_s,
               {{u"S_ID"_s, id}, {u"S_Ref"_s, id}, {u"S_ArtNr"_s, u"P1"_s}, {u"S_Menge"_s, 5.0}});
        addRow(u"BestObj.DB"_s, {{u"BO_ID"_s, id},
                                 {u"BO_Ref"_s, id},
                                 {u"BO_ArtNr"_s, u"P1"_s},
                                 {u"BO_ArtID"_s, 901},
                                 {u"BO_ObjID"_s, 0},
                                 {u"BO_BestMenge"_s, 5.0},
                                 {u"BO_Liefermenge"_s, 0.0}});
    }
    // The mark is changed through a separate table. TabBestKopf is then refreshed, so the open
    // list sees the new value.
    void setMark(int id, bool on) {
        auto t = open(u"bestkopf.db"_s);
        ASSERT_TRUE(t->locate({u"R_ID"_s}, {id}));
        t->edit();
        t->field(u"R_Selected"_s).setValue(on);
        t->post();
        RefreshIfActive(dm->TabBestKopf());
    }
    // An invalid QVariant stands for "no such row". The deletion and archive tests use isValid()
    // to prove a row is gone.
    QVariant field(const QString& table, const QString& key, int id, const QString& name) {
        auto t = open(table);
        return t->locate({key}, {id}) ? t->field(name).value() : QVariant();
    }
    TF_DocList& openList(int rights = rbAllRights) {
        // Replaces the user for this list. Passing a mask opens the list with those rights only.
        user.emplace(rights);
        for (const char* name : {"TabBestKopf", "TabBestSatz"})
            if (!dm->table(QString::fromLatin1(name)).isOpen())
                dm->table(QString::fromLatin1(name)).open();
        TDocListDecl decl = BestellungListDeclaration();
        // The print step is replaced by a recorder. It notes the order id, the preview flag and
        // the layout's file name, and returns true, so each call counts as a successful print.
        decl.print = [this](int id, bool preview, const QString& layout, QWidget*) {
            printed.append({id, preview});
            layouts.append(QFileInfo(layout).fileName());
            return true;
        };
        list = std::make_unique<TF_DocList>(decl);
        list->show();
        return *list;
    }
    std::optional<RightsOf57> user;
    std::unique_ptr<TF_DocList> list;
    QList<std::pair<int, bool>> printed;
    QStringList layouts;
};

// Answers the print-form choice with the form of that id, or cancels it for
// 0; counts how often it was asked.
QTimer* answerChoice(int formId, int* asked) {
    // If no row's first column equals formId, the choice is still accepted, with whatever row the
    // grid had selected.
    return rgedittest::WhenModal<TF_SelForm>([formId, asked](TF_SelForm& choice) {
        ++*asked;
        if (formId == 0) {
            choice.reject();
            return;
        }
        for (int r = 0; r < choice.grid()->rowCount(); ++r)
            if (choice.grid()->item(r, 0)->text().toInt() == formId)
                choice.grid()->selectRow(r);
        choice.accept();
    });
}

// rbView alone shows no command. btnWaehlen appears with print, delete or export rights, but not
// with edit or create alone. btnVorschlag comes with rbEdit.
TEST_F(Purchasing, TheRightsOf57DecideWhichCommandsShow) {
    struct Case {
        int rights;
        QStringList visible;
    };
    const QStringList all{u"btnWaehlen"_s, u"btnDrucken"_s, u"btnLoeschen"_s, u"btnAblage"_s,
                          u"btnEditor"_s,  u"btnNeu"_s,     u"btnVorschlag"_s};
    const Case cases[] = {
        {rbView, {}},
        {rbView | rbPrint, {u"btnWaehlen"_s, u"btnDrucken"_s}},
        {rbView | rbDelete, {u"btnWaehlen"_s, u"btnLoeschen"_s}},
        {rbView | rbExport, {u"btnWaehlen"_s, u"btnAblage"_s}},
        {rbView | rbEdit, {u"btnEditor"_s, u"btnVorschlag"_s}},
        {rbView | rbCreate, {u"btnNeu"_s}},
        {rbAllRights, all},
    };
    for (const Case& c : cases) {
        TF_DocList& f = openList(c.rights);
        for (const QString& name : all) {
            QPushButton* b = f.button(name);
            ASSERT_NE(b, nullptr) << name.toStdString();
            EXPECT_EQ(b->isVisible(), c.visible.contains(name))
                << name.toStdString() << " with rights " << c.rights;
        }
        // The list is dropped before the next case. openList then builds a fresh one under the new
        // rights.
        list.reset();
    }
}

TEST_F(Purchasing, PrintingTwiceRaisesTheQuantityOnOrderOnceAndCountsBoth) {
    // A single marked order in state 0, not yet printed.
    addOrder(1, 0, true);
    TF_DocList& f = openList();
    for (int round = 1; round <= 2; ++round) {
        presenter.answers = {true};
        int asked = 0;
        answerChoice(76001, &asked);
        f.button(u"btnDrucken"_s)->click();
        // The form is chosen once in each round.
        EXPECT_EQ(asked, 1);
        // R_Drucke counts every print: it is 1 after the first round and 2 after the second.
        EXPECT_EQ(field(u"bestkopf.db"_s, u"R_ID"_s, 1, u"R_Drucke"_s).toInt(), round);
        // The order is marked again, so the second round has it marked to print.
        setMark(1, true);
    }
    EXPECT_EQ(printed.size(), 2);
    EXPECT_EQ(presenter.texts(Kind::Question).value(0),
              u"Es ist 1 Eintrag markiert.\rMöchten Sie diese Bestellung wirklich drucken?"_s);
    EXPECT_EQ(field(u"bestkopf.db"_s, u"R_ID"_s, 1, u"R_RgState"_s).toInt(), 1);
    EXPECT_EQ(field(u"bestkopf.db"_s, u"R_ID"_s, 1, u"R_DatumDruck"_s).toDate(),
              QDate::currentDate());
    // Only the first print raises the quantity on order. Two prints give 5, not 10.
    EXPECT_EQ(field(u"Artikel.DB"_s, u"A_ID"_s, 901, u"A_Bestellt"_s).toDouble(), 5.0);
}

// A print run asks once for the form of the whole run and prints every marked
// order with it, whatever form an order names; a cancelled choice prints
// nothing and keeps the marks. The preview asks only for an order without a
// form of the type and keeps its choice out of the order.
TEST_F(Purchasing, APrintRunAsksOnceForItsFormAndThePreviewStoresNoChoice) {
    // A second form of the same type, so the run's choice can differ from the form order 1 names.
    addRow(u"QrFrmDef.DB"_s, {{u"QF_ID"_s, 76002},
                              {u"Q_FormType"_s, 76000},
                              {u"Q_Protect"_s, false},
                              {u"Q_Comment"_s, u"Bestellung quer"_s}});
    addOrder(1, 0, true);
    addOrder(2, 0, true);
    {
        auto t = open(u"bestkopf.db"_s);
        ASSERT_TRUE(t->locate({u"R_ID"_s}, {2}));
        t->edit();
        t->field(u"R_PrintFormNo"_s).setValue(0);
        t->post();
    }
    RefreshIfActive(dm->TabBestKopf());
    TF_DocList& f = openList();

    int asked = 0;
    presenter.answers = {true};
    // Cancelling the choice prints nothing, and both orders stay marked.
    answerChoice(0, &asked);
    f.button(u"btnDrucken"_s)->click();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_TRUE(field(u"bestkopf.db"_s, u"R_ID"_s, 1, u"R_Selected"_s).toBool());
    EXPECT_TRUE(field(u"bestkopf.db"_s, u"R_ID"_s, 2, u"R_Selected"_s).toBool());

    asked = 0;
    presenter.answers = {true};
    // With 76002 chosen, both orders print with layout ORM76002.QFD even though order 1 names
    // 76001. Neither order's stored form changes.
    answerChoice(76002, &asked);
    f.button(u"btnDrucken"_s)->click();
    EXPECT_EQ(asked, 1) << "once for the run";
    EXPECT_EQ(printed.size(), 2);
    EXPECT_EQ(layouts, (QStringList{u"ORM76002.QFD"_s, u"ORM76002.QFD"_s}));
    EXPECT_EQ(field(u"bestkopf.db"_s, u"R_ID"_s, 1, u"R_PrintFormNo"_s).toInt(), 76001);
    EXPECT_EQ(field(u"bestkopf.db"_s, u"R_ID"_s, 2, u"R_PrintFormNo"_s).toInt(), 0);

    printed.clear();
    layouts.clear();
    // Previewing order 2 asks for a form and prints with the choice, but R_PrintFormNo stays 0.
    ASSERT_TRUE(f.headTable().locate({u"R_ID"_s}, {2}));
    asked = 0;
    answerChoice(76002, &asked);
    f.printCurrent(true);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(printed, (QList<std::pair<int, bool>>{{2, true}}));
    EXPECT_EQ(layouts, QStringList{u"ORM76002.QFD"_s});
    EXPECT_EQ(field(u"bestkopf.db"_s, u"R_ID"_s, 2, u"R_PrintFormNo"_s).toInt(), 0)
        << "the preview stores no choice";
    ASSERT_TRUE(f.headTable().locate({u"R_ID"_s}, {1}));
    asked = 0;
    f.printCurrent(true);
    EXPECT_EQ(asked, 0) << "its own form, without a question";
    EXPECT_EQ(layouts.last(), u"ORM76001.QFD"_s);
}

TEST_F(Purchasing, DeletingAPrintedOrderGivesBackItsQuantityOnOrder) {
    addOrder(1, 0, true);
    addOrder(2, 0, false);
    TF_DocList& f = openList();
    // Two "yes" answers are queued for the questions raised across the print and the delete.
    presenter.answers = {true, true};
    int asked = 0;
    answerChoice(76001, &asked);
    // Only order 1 is marked, so only it is printed and puts its 5 on order.
    f.button(u"btnDrucken"_s)->click();
    EXPECT_EQ(asked, 1);
    setMark(1, true);
    setMark(2, true);
    EXPECT_EQ(field(u"Artikel.DB"_s, u"A_ID"_s, 901, u"A_Bestellt"_s).toDouble(), 5.0);
    f.button(u"btnLoeschen"_s)->click();
    // Both orders are marked for deletion. Only the printed order 1 had raised the quantity, so it
    // falls from 5 to 0. The unprinted order 2 loses its stock row too.
    EXPECT_EQ(field(u"Artikel.DB"_s, u"A_ID"_s, 901, u"A_Bestellt"_s).toDouble(), 0.0);
    EXPECT_FALSE(field(u"bestkopf.db"_s, u"R_ID"_s, 1, u"R_ID"_s).isValid());
    EXPECT_FALSE(field(u"BestObj.DB"_s, u"BO_ID"_s, 2, u"BO_ID"_s).isValid());
}

// "Ablage" of a printed order that is partly delivered, marked in the list as
// the user marks it: the order goes into the archive, and what it still had
// on order leaves the article's quantity on order together with its stock
// rows, in the move itself; the order left in the list keeps both.
TEST_F(Purchasing, ArchivingAPartlyDeliveredOrderGivesBackWhatItStillHadOnOrder) {
    // Both orders are printed (state 1) and neither is marked, so only the marking below selects
    // one.
    addOrder(1, 1, false);
    addOrder(2, 1, false);
    {
        auto stock = open(u"BestObj.DB"_s);
        ASSERT_TRUE(stock->locate({u"BO_ID"_s}, {1}));
        stock->edit();
        stock->field(u"BO_Liefermenge"_s).setValue(2.0);
        stock->post();
        auto line = open(u"bestsatz.db"_s);
        ASSERT_TRUE(line->locate({u"S_ID"_s}, {1}));
        line->edit();
        line->field(u"S_LieferMenge"_s).setValue(2.0);
        line->post();
        // Both printed (5 + 5), 2 of the first delivered.
        auto article = open(u"Artikel.DB"_s);
        ASSERT_TRUE(article->locate({u"A_ID"_s}, {901}));
        article->edit();
        // 8 = 5 + 5 − 2. Archiving order 1 takes away the 5 − 2 = 3 it still had on order, leaving
        // 8 − 3 = 5, which is order 2's share.
        article->field(u"A_Bestellt"_s).setValue(8.0);
        article->post();
    }
    // What stands once the move said "Datenauslagerung beendet.", while its
    // window is still open: a program ended there keeps just that.
    double bestelltWhenMoved = -1;
    bool stockWhenMoved = true;
    // The opener runs the move itself. The connection lives in an inner scope, so it is closed
    // before the article and stock rows are read, while the archive window would still be open.
    SetArchiveDocumentsOpener([&](const ArchiveTables& tables) {
        {
            ArchiveConnection connection;
            MoveSelectedDocuments(connection, tables);
        }
        bestelltWhenMoved = field(u"Artikel.DB"_s, u"A_ID"_s, 901, u"A_Bestellt"_s).toDouble();
        stockWhenMoved = field(u"BestObj.DB"_s, u"BO_ID"_s, 1, u"BO_ID"_s).isValid();
    });
    // The guard restores the opener even when an ASSERT leaves the test early.
    const auto restore = qScopeGuard([] { SetArchiveDocumentsOpener({}); });
    TF_DocList& f = openList();
    // btnWaehlen switches the head into mark mode. Space then marks only the current row, order 1.
    f.button(u"btnWaehlen"_s)->click();
    ASSERT_TRUE(f.head().markMode());
    ASSERT_TRUE(f.headTable().locate({u"R_ID"_s}, {1}));
    QTest::keyClick(&f.headGrid(), Qt::Key_Space);
    ASSERT_TRUE(field(u"bestkopf.db"_s, u"R_ID"_s, 1, u"R_Selected"_s).toBool());
    ASSERT_FALSE(field(u"bestkopf.db"_s, u"R_ID"_s, 2, u"R_Selected"_s).toBool());

    f.button(u"btnAblage"_s)->click();
    EXPECT_TRUE(errors().isEmpty()) << errors().join(u'|').toStdString();
    EXPECT_FALSE(field(u"bestkopf.db"_s, u"R_ID"_s, 1, u"R_ID"_s).isValid());
    EXPECT_EQ(open(u"bestkopf.db"_s, u"AblageDB"_s)->recordCount(), 1);
    EXPECT_EQ(bestelltWhenMoved, 5.0);
    EXPECT_FALSE(stockWhenMoved);
    EXPECT_EQ(field(u"Artikel.DB"_s, u"A_ID"_s, 901, u"A_Bestellt"_s).toDouble(), 5.0);
    EXPECT_FALSE(field(u"BestObj.DB"_s, u"BO_ID"_s, 1, u"BO_ID"_s).isValid());
    // Order 2 keeps its stock row of 5, and the list shows only it.
    EXPECT_EQ(field(u"BestObj.DB"_s, u"BO_ID"_s, 2, u"BO_BestMenge"_s).toDouble(), 5.0);
    EXPECT_EQ(f.headTable().recordCount(), 1);
}

TEST_F(Purchasing, APrintedOrderIsNotOpenedInTheEditorAndPrintedHeadsAreBlue) {
    addOrder(1, 1, false);
    addOrder(2, 0, false);
    TF_DocList& f = openList();
    dm->TabBestKopf().locate({u"R_ID"_s}, {1});
    // Order 1 is printed, so the editor refuses it with exactly one error.
    f.button(u"btnEditor"_s)->click();
    EXPECT_EQ(errors(), QStringList{u"Gedruckte Bestellungen sind nicht mehr veränderbar!"_s});
    const QAbstractItemModel& m = f.headGrid().gridModel();
    QStringList blue;
    // Each head row whose background is the test's "blue" colour adds its number. Only the printed
    // B-1 may be among them.
    for (int row = 0; row < m.rowCount(); ++row)
        if (m.index(row, 0).data(Qt::BackgroundRole).value<QBrush>().color() ==
            QColor(124, 118, 252))
            blue << m.index(row, 0).data().toString();
    EXPECT_EQ(blue, QStringList{u"B-1"_s});
}

TEST_F(Purchasing, ANewOrderClosedWithoutLinesIsDeletedAndItsNumberGivenBack) {
    QString first, second;
    // Each round registers its own handler before opening a new order. The second order gets the
    // same number, because the first one, closed empty, gave its number back.
    for (QString* nr : {&first, &second}) {
        rgedittest::WhenModal<TF_DocEdit>([nr](TF_DocEdit& form) {
            *nr = form.head().field(u"R_Nr"_s).asString();
            EXPECT_EQ(form.windowTitle(), u"Bestellung erfassen"_s);
            form.accept();
        });
        ShowBestEditForm(QString());
    }
    EXPECT_FALSE(first.isEmpty());
    EXPECT_EQ(first, second);
    EXPECT_EQ(open(u"bestkopf.db"_s)->recordCount(), 0);
}

// Closing a new order judges the line being written as the other document
// editors do: the line the editor started that nothing was typed into is no
// line, and the order goes with its number; a quantity typed into it and not
// yet stored is a line, which stays with the order.
TEST_F(Purchasing, ANewOrderClosedKeepsTheLineBeingTypedAndGoesWithoutOne) {
    struct Case {
        const char* name;
        bool typeQuantity;
        int orders, lines;
    };
    const Case cases[] = {
        {"the started line untouched", false, 0, 0},
        {"a quantity typed into it", true, 1, 1},
    };
    QStringList numbers;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rgedittest::WhenModal<TF_DocEdit>([&](TF_DocEdit& form) {
            numbers << form.head().field(u"R_Nr"_s).asString();
            // The new line is started through run(). In one case a quantity is set on it without
            // posting, before the editor is closed.
            form.run([&] { form.startNewLine(); });
            if (c.typeQuantity)
                form.lines().field(u"S_Menge"_s).setValue(4.0);
            form.accept();
        });
        ShowBestEditForm(QString());
        EXPECT_EQ(open(u"bestkopf.db"_s)->recordCount(), c.orders);
        EXPECT_EQ(open(u"bestsatz.db"_s)->recordCount(), c.lines);
    }
    ASSERT_EQ(numbers.size(), 2);
    EXPECT_EQ(numbers[0], numbers[1]) << "the untouched order gave its number back";
    auto line = open(u"bestsatz.db"_s);
    ASSERT_FALSE(line->isEmpty());
    EXPECT_EQ(line->field(u"S_Menge"_s).asFloat(), 4.0);
}

// "Eigene Kd-Nr." holds a number: a letter typed into it is refused with a
// message that names the field, instead of vanishing while the rest of the
// typed text is stored; what else the order holds stays as typed.
TEST_F(Purchasing, TheOwnCustomerNumberRefusesALetterWithAMessage) {
    QString shown;
    QVariant eigeneKdNr, betreuerText;
    // The letter is typed alone first, so that what the field shows right after it can be checked.
    // The digits follow.
    rgedittest::WhenModal<TF_DocEdit>([&](TF_DocEdit& form) {
        auto* betreuer = qobject_cast<QLineEdit*>(form.fieldEditor(u"R_Betreuer"_s));
        auto* eigene = qobject_cast<QLineEdit*>(form.fieldEditor(u"R_EigeneKdNr"_s));
        ASSERT_TRUE(betreuer && eigene);
        betreuer->selectAll();
        QTest::keyClicks(betreuer, u"Frau Roth"_s);
        Q_EMIT betreuer->editingFinished();
        eigene->selectAll();
        QTest::keyClicks(eigene, u"K"_s);
        shown = eigene->text();
        QTest::keyClicks(eigene, u"4711"_s);
        Q_EMIT eigene->editingFinished();
        eigeneKdNr = form.head().field(u"R_EigeneKdNr"_s).value();
        betreuerText = form.head().field(u"R_Betreuer"_s).value();
        form.accept();
    });
    ShowBestEditForm(QString());
    // kitErrors holds exactly one message, which names the field and the refused letter. The
    // digits typed afterwards are still stored as 4711.
    EXPECT_EQ(kitErrors.join(u'|').toStdString(),
              "Das Feld Eigene Kd-Nr. nimmt nur eine Zahl auf; 'K' wurde nicht übernommen.");
    EXPECT_TRUE(shown.isEmpty()) << shown.toStdString();
    EXPECT_EQ(eigeneKdNr.toInt(), 4711);
    EXPECT_EQ(betreuerText.toString(), u"Frau Roth"_s);
}

TEST_F(Purchasing, TheSupplierArticlePickerNeedsASupplier) {
    // A new order has no supplier. An empty line with the supplier-article column action gives the
    // "no supplier" error.
    rgedittest::WhenModal<TF_DocEdit>([](TF_DocEdit& form) {
        form.lines().append();
        form.lines().post();
        form.runColumnAction(u"S_LArtNr"_s);
        form.accept();
    });
    ShowBestEditForm(QString());
    EXPECT_TRUE(errors().contains(u"Kein Lieferant angegeben!"_s))
        << errors().join(u'|').toStdString();
}

TEST_F(Purchasing, ProposalsKeepTheListWhenDeclinedAndColourTheirRows) {
    user.emplace(rbAllRights);
    // The proposal list is built once before the two hand-made rows are added. 3 rows afterwards
    // means it held one row of its own.
    CreateOrderProposals(*dm);
    addRow(u"BVliste.db"_s, {{u"BV_ID"_s, 50},
                             {u"BV_ArtNr"_s, u"Q9"_s},
                             {u"BV_LiefNr"_s, 0},
                             {u"BV_Vorschlag"_s, 3.0},
                             {u"BV_BestellMenge"_s, 1.0}});
    addRow(u"BVliste.db"_s, {{u"BV_ID"_s, 51},
                             {u"BV_ArtNr"_s, u"Q8"_s},
                             {u"BV_LiefNr"_s, 70001},
                             {u"BV_Vorschlag"_s, 3.0},
                             {u"BV_BestellMenge"_s, 1.0}});
    TF_BestVor form;
    form.show();
    // The overwrite question is answered "no", so all 3 rows stay.
    presenter.answers = {false};
    form.createProposals();
    EXPECT_EQ(presenter.texts(Kind::Question),
              QStringList{u"Existierende Vorschlagsliste überschreiben?"_s});
    EXPECT_EQ(open(u"BVliste.db"_s)->recordCount(), 3);
    const QAbstractItemModel& m = form.grid().gridModel();
    QHash<QString, QColor> colours;
    for (int row = 0; row < m.rowCount(); ++row)
        colours.insert(m.index(row, 0).data().toString(),
                       m.index(row, 0).data(Qt::BackgroundRole).value<QBrush>().color());
    // Q9 has no supplier (BV_LiefNr 0) and Q8 has supplier 70001. Each is expected in its own row
    // colour.
    EXPECT_EQ(colours.value(u"Q9"_s), QColor(224, 224, 224));
    EXPECT_EQ(colours.value(u"Q8"_s), QColor(255, 167, 79));
    presenter.answers = {true};
    // Answering "yes" rebuilds the list to a single row and fills the total.
    form.createProposals();
    EXPECT_EQ(open(u"BVliste.db"_s)->recordCount(), 1);
    EXPECT_FALSE(form.sumGesamt().isEmpty());
}

TEST_F(Purchasing, ASupplierArticleFillsTheLineWhileTheArticleWindowShowsAnotherArticle) {
    addRow(u"Artikel.DB"_s, {{u"A_ID"_s, 902},
                             {u"A_ArtNo"_s, u"P2"_s},
                             {u"A_ObjID"_s, 0},
                             {u"A_Bestandsfuehrung"_s, true},
                             {u"A_SollBestand"_s, 4.0},
                             {u"A_Bezeich1"_s, u"Schwamm"_s}});
    // Supplier 1 sells P2 under its own number SW-1. This is the only supplier-article row.
    addRow(u"Liefart.db"_s, {{u"A_ID"_s, 7},
                             {u"A_LieferantID"_s, 1},
                             {u"A_ArtNo"_s, u"P2"_s},
                             {u"A_LiefArtNo"_s, u"SW-1"_s},
                             {u"A_EkPreis"_s, 0.5}});
    addRow(u"bestkopf.db"_s, {{u"R_ID"_s, 3}, {u"R_Nr"_s, u"B-3"_s}, {u"R_LiefNr"_s, 70001}});
    dm->TabBestKopf().open();
    ASSERT_TRUE(dm->TabBestKopf().locate({u"R_ID"_s}, {3}));
    dm->TabBestSatz().open();
    // The article window narrows the shared supplier articles to the article
    // it shows, and leaves them so when it is closed.
    FilterLiefArtByArtNo(u"P1"_s);
    dm->TabLiefArt().close();
    rgedittest::WhenModal<TF_DocEdit>([](TF_DocEdit& form) {
        form.lines().append();
        form.lines().post();
        rgedittest::WhenModal<TF_DbSelect>([](TF_DbSelect& d) { d.btnOK()->click(); });
        form.runColumnAction(u"S_LArtNr"_s);
        form.accept();
    });
    ShowBestEditForm(u"B-3"_s);
    EXPECT_TRUE(errors().isEmpty()) << errors().join(u'|').toStdString();
    auto lines = open(u"bestsatz.db"_s);
    ASSERT_TRUE(lines->locate({u"S_Ref"_s}, {3}));
    EXPECT_EQ(lines->field(u"S_ArtNr"_s).asString(), u"P2"_s);
    EXPECT_EQ(lines->field(u"S_LArtNr"_s).asString(), u"SW-1"_s);
    // The expected quantity 4 equals the target stock of 4 given to P2, while P1's target stock is
    // 5.
    EXPECT_DOUBLE_EQ(lines->field(u"S_Menge"_s).asFloat(), 4.0);
}

} // namespace
