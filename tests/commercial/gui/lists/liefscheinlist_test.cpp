// The delivery-note and order lists on the document-list host: the
// delivered colour, the mark commands, the deletion through the delivery
// note's own entry and the archive check.
#include "commercial/gui/lists/angebotlist.h"
#include "commercial/gui/lists/auftraglist.h"
#include "commercial/gui/lists/doclisthead.h"
#include "commercial/gui/lists/liefscheinlist.h"
#include "commercial/gui/lists/tf_doclist.h"
#include "commercial/gui/rgeditfixture.h"
#include "commercial/tablenames.h"
#include "core/data/tablechecksum.h"
#include "core/datagui/tf_selform.h"
#include "core/rights/rights.h"
#include "platform/report/report.h"
#include "platform/widgets/datagrid.h"
#include "printing/forms/reportentry.h"
#include "printing/printingsetup.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

using Kind = MessagePresenter::Kind;

// Fixture for the order, delivery-note and offer lists. It writes documents with chosen lines into
// their files and opens a list with all rights on the list's own right.
class DeliveryLists : public rgedittest::RgEdit {
protected:
    void TearDown() override {
        // The window goes before the eight tables are closed, and the saved user is put back.
        form.reset();
        for (const char* name : {"TabLSSatz", "TabLSKopf", "TabAuftSatz", "TabAuftKopf",
                                 "TabAngSatz", "TabAngKopf", "TabCalcIV", "TabPosArt"})
            if (dm->table(QString::fromLatin1(name)).isOpen())
                dm->table(QString::fromLatin1(name)).close();
        CurrentUser = saved;
        RgEdit::TearDown();
    }
    // A document written straight into its files with (quantity, delivered,
    // kind) lines.
    void addDocument(const QString& heads, const QString& lines, int id, bool marked,
                     const QList<std::tuple<double, double, int>>& rows,
                     const QList<std::pair<QString, QVariant>>& more = {}) {
        // Heads get number "D-" plus the id, object 500, the given mark and print count 0.
        QList<std::pair<QString, QVariant>> values{{u"R_ID"_s, id},
                                                   {u"R_Nr"_s, u"D-%1"_s.arg(id)},
                                                   {u"R_ObjektNr"_s, 500},
                                                   {u"R_Selected"_s, marked},
                                                   {u"R_Drucke"_s, 0}};
        // The recipient, unless the test gives another (or none).
        if (std::none_of(more.begin(), more.end(),
                         [](const auto& v) { return v.first == u"R_OName1"_s; }))
            values.append({u"R_OName1"_s, u"Meier GmbH"_s});
        // `more` comes after the defaults and adds its fields to the head.
        values.append(more);
        addRow(heads, values);
        int n = 0;
        // n counts from 1, so document 1's second line gets id 102, the second value 2000000, then
        // its kind, quantity and delivered amount.
        for (const auto& [menge, delivered, kind] : rows) {
            ++n;
            addSourceLine(lines, id, {id * 100 + n, n * 1000000, kind, menge, delivered});
        }
    }
    TF_DocList& open(const TDocListDecl& decl) {
        // Every call overwrites `saved`. Tests that open twice set CurrentUser back first, so
        // `saved` keeps the original user.
        saved = CurrentUser;
        CurrentUser = TUserRec();
        // All rights are granted on the list's own right only.
        CurrentUser.rights.set(decl.right, rbAllRights);
        for (const QString& name :
             QStringList{decl.headTable} + decl.lookupTables + QStringList{decl.lineTable})
            if (!dm->table(name).isOpen())
                dm->table(name).open();
        form = std::make_unique<TF_DocList>(decl);
        form->show();
        return *form;
    }
    // Reads the mark from the delivery-note heads only.
    bool marked(int id) { return headValue(kLSkopf, id, u"R_Selected"_s).toBool(); }
    TUserRec saved;
    std::unique_ptr<TF_DocList> form;
};

TEST_F(DeliveryLists, DeliveredLinesOfKindZeroTurnLightGreen) {
    // 0.0005 short of 5 still counts as delivered and 0.01 short does not. Kind 3 never turns
    // green, even when fully delivered.
    addDocument(u"Auftkopf.DB"_s, u"Auftsatz.DB"_s, 1, false,
                {{5, 5, 0}, {5, 4.9995, 0}, {5, 4.99, 0}, {5, 5, 3}});
    TF_DocList& f = open(AuftragListDeclaration());
    EXPECT_EQ(f.windowTitle(), u"Aufträge"_s);
    widgets::DataGrid& g = f.lineGrid();
    const int column = g.gridModel().columnOf(u"S_MengeGeliefert"_s);
    const bool expected[] = {true, true, false, false};
    ASSERT_EQ(g.gridModel().rowCount(), 4);
    for (int row = 0; row < 4; ++row) {
        const QVariant brush =
            g.gridModel().data(g.gridModel().index(row, column), Qt::BackgroundRole);
        // A cell without a brush counts as not green.
        const bool green =
            brush.canConvert<QBrush>() && brush.value<QBrush>().color() == QColor(0xA0, 0xFF, 0xA0);
        EXPECT_EQ(green, expected[row]) << row;
    }
    // The order list's columns as its users know them.
    EXPECT_EQ(f.headGrid().gridModel().columnOf(u"R_KMatch"_s), 5);
    EXPECT_EQ(f.headGrid().gridModel().columnOf(u"R_Selected"_s), 7);
}

// Without a form of its type chosen, neither list prints anything: the
// marks and the print counts stay as they were.
TEST_F(DeliveryLists, ACancelledFormChoicePrintsNothingAndKeepsTheMarks) {
    // Each type has a form of the user's, so the choice is asked for.
    for (const int formId : {13001, 40001})
        addRow(u"QrFrmDef.DB"_s, {{u"QF_ID"_s, formId},
                                  {u"Q_FormType"_s, formId - 1},
                                  {u"Q_Protect"_s, false},
                                  {u"Q_Comment"_s, u"Eigenes Formular"_s}});
    InitPrinting();
    int printed = 0;
    // Outputs are counted instead of printed; the previous output is restored at the end.
    const ReportOutput previous =
        SetReportOutput([&](report::Report&, bool, QWidget*) { ++printed; });
    const struct {
        QString heads, lines;
        std::function<TDocListDecl()> decl;
    } cases[] = {
        {u"Auftkopf.DB"_s, u"Auftsatz.DB"_s, &AuftragListDeclaration},
        {kLSkopf, u"LSsatz.DB"_s, &LiefscheinListDeclaration},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heads.toStdString());
        // Print form number 0 gives the document no form of its own, so the choice must be asked.
        addDocument(c.heads, c.lines, 1, true, {{2, 0, 0}}, {{u"R_PrintFormNo"_s, 0}});
        TF_DocList& f = open(c.decl());
        bool chooserShown = false;
        rgedittest::WhenModal<TF_SelForm>([&](TF_SelForm& d) {
            chooserShown = true;
            d.reject();
        });
        presenter.answers = {true};
        f.button(u"btnDrucken"_s)->click();
        // `value(0)` yields an empty string when no question came, so the comparison fails instead
        // of crashing.
        EXPECT_EQ(presenter.texts(Kind::Question).value(0),
                  c.heads == kLSkopf ? u"Sie haben 1 Lieferschein gewählt.\rMöchten Sie diesen "
                                       u"Lieferschein wirklich drucken?"_s
                                     : u"Es ist 1 Eintrag markiert.\rMöchten Sie diesen "
                                       u"Auftrag wirklich drucken?"_s);
        presenter.boxes.clear();
        EXPECT_TRUE(chooserShown);
        EXPECT_EQ(printed, 0);
        EXPECT_TRUE(headValue(c.heads, 1, u"R_Selected"_s).toBool());
        EXPECT_EQ(headValue(c.heads, 1, u"R_Drucke"_s).toInt(), 0);
        EXPECT_TRUE(presenter.texts(Kind::Info).filter(u"gedruckt"_s).isEmpty());
        form.reset();
        // The original user is restored before the next case's open saves it.
        CurrentUser = saved;
    }
    SetReportOutput(previous);
}

// The form chosen for a preview is kept with the document only for a user
// who may change it; one who may look and print sees the preview with the
// chosen form and the document stays as it was.
TEST_F(DeliveryLists, APreviewKeepsItsChosenFormOnlyForAUserWhoMayChangeTheDocument) {
    addRow(u"QrFrmDef.DB"_s, {{u"QF_ID"_s, 13001},
                              {u"Q_FormType"_s, 13000},
                              {u"Q_Protect"_s, false},
                              {u"Q_Comment"_s, u"Eigenes Formular"_s}});
    InitPrinting();
    QList<bool> previews;
    const ReportOutput previous =
        SetReportOutput([&](report::Report&, bool preview, QWidget*) { previews << preview; });
    const struct {
        quint8 rights;
        int stored;
    } cases[] = {{rbView | rbPrint, 0}, {rbView | rbEdit, 13001}};
    int id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rights);
        // Each case gets its own document id.
        addDocument(u"Auftkopf.DB"_s, u"Auftsatz.DB"_s, ++id, false, {{2, 0, 0}},
                    {{u"R_PrintFormNo"_s, 0}});
        TF_DocList& f = open(AuftragListDeclaration());
        // Right 22 is set after `open`, replacing whatever `open` granted there.
        CurrentUser.rights.set(22, c.rights);
        ASSERT_TRUE(f.headTable().locate({u"R_ID"_s}, {id}));
        // A checksum of the whole head file shows later that nothing at all was written.
        const QByteArray before = datatest::TableChecksum(u"Auftkopf.DB"_s);
        bool chosen = false;
        rgedittest::WhenModal<TF_SelForm>([&](TF_SelForm& d) {
            chosen = true;
            d.accept();
        });
        f.printCurrent(true);
        EXPECT_TRUE(chosen);
        EXPECT_EQ(previews, QList<bool>{true});
        EXPECT_EQ(headValue(u"Auftkopf.DB"_s, id, u"R_PrintFormNo"_s).toInt(), c.stored);
        if (c.stored == 0) {
            EXPECT_EQ(datatest::TableChecksum(u"Auftkopf.DB"_s), before);
            // The head table must not be left in edit state either.
            EXPECT_FALSE(f.headTable().isEditing());
        }
        previews.clear();
        form.reset();
        CurrentUser = saved;
    }
    SetReportOutput(previous);
}

// A marked document without recipient is printed only after the question
// that names it; "Nein" prints none of the run and keeps the marks.
TEST_F(DeliveryLists, ADocumentWithoutAddressIsPrintedOnlyAfterTheQuestion) {
    addRow(u"QrFrmDef.DB"_s, {{u"QF_ID"_s, 40001},
                              {u"Q_FormType"_s, 40000},
                              {u"Q_Protect"_s, false},
                              {u"Q_Comment"_s, u"Lieferschein"_s}});
    InitPrinting();
    int printed = 0;
    const ReportOutput previous =
        SetReportOutput([&](report::Report&, bool, QWidget*) { ++printed; });
    addDocument(kLSkopf, u"LSsatz.DB"_s, 1, true, {{2, 0, 0}}, {{u"R_PrintFormNo"_s, 40001}});
    // Document 2 has a name of one blank, which counts as no recipient.
    addDocument(kLSkopf, u"LSsatz.DB"_s, 2, true, {{1, 0, 0}},
                {{u"R_PrintFormNo"_s, 40001}, {u"R_OName1"_s, u" "_s}});
    TF_DocList& f = open(LiefscheinListDeclaration());
    for (const bool agree : {false, true}) {
        SCOPED_TRACE(agree);
        presenter.boxes.clear();
        // Yes to the count question; the second answer goes to the missing-address question.
        presenter.answers = {true, agree};
        f.button(u"btnDrucken"_s)->click();
        EXPECT_EQ(presenter.texts(Kind::Question).value(1),
                  u"Beleg D-2 hat keine Anschrift.\rTrotzdem drucken?"_s);
        // Refusing prints neither document. Agreeing prints both, counted from 0, because the
        // first round printed nothing.
        EXPECT_EQ(printed, agree ? 2 : 0);
        // Marks survive a refused run and are removed after a printed one.
        EXPECT_EQ(marked(1), !agree);
        EXPECT_EQ(marked(2), !agree);
    }
    SetReportOutput(previous);
}

// The order list keeps its marking mode apart from the offer list's.
TEST_F(DeliveryLists, OrderAndOfferListsMarkOnTheirOwn) {
    TF_DocList& orders = open(AuftragListDeclaration());
    orders.button(u"btnWaehlen"_s)->click();
    EXPECT_TRUE(orders.head().markMode());
    form.reset();
    CurrentUser = saved;
    // The offer list starts without mark mode while the order list's is on.
    EXPECT_FALSE(open(AngebotListDeclaration()).head().markMode());
    form.reset();
    CurrentUser = saved;
    TF_DocList& again = open(AuftragListDeclaration());
    EXPECT_TRUE(again.head().markMode());
    // The order list's mode is switched off again before the test ends, because it outlives the
    // window.
    again.button(u"btnWaehlen"_s)->click();
    EXPECT_FALSE(again.head().markMode());
}

TEST_F(DeliveryLists, TheMarkCommandsMarkAllOpenFinishedOrNone) {
    // Note 1 is open (2 of 3 delivered). Note 2 is finished and marked. Note 3, 2.995 of 3, counts
    // as finished here.
    addDocument(kLSkopf, u"LSsatz.DB"_s, 1, false, {{5, 5, 0}, {3, 2, 0}});
    addDocument(kLSkopf, u"LSsatz.DB"_s, 2, true, {{5, 5, 0}, {3, 3, 0}});
    addDocument(kLSkopf, u"LSsatz.DB"_s, 3, false, {{5, 5, 0}, {3, 2.995, 0}});
    TF_DocList& f = open(LiefscheinListDeclaration());
    QMenu& menu = f.headMenu();
    // The commands belong to the mark mode, the preview to the other.
    EXPECT_FALSE(TF_DocEdit::menuAction(&menu, u"Offene wählen"_s)->isVisible());
    f.button(u"btnWaehlen"_s)->click();
    EXPECT_TRUE(TF_DocEdit::menuAction(&menu, u"Offene wählen"_s)->isVisible());
    EXPECT_FALSE(TF_DocEdit::menuAction(&menu, u"Vorschau"_s)->isVisible());

    const struct {
        QString command;
        bool one, two, three;
    } cases[] = {
        {u"Offene wählen"_s, true, false, false},
        {u"Erledigte wählen"_s, false, true, true},
        {u"Alle wählen"_s, true, true, true},
        {u"Alle abwählen"_s, false, false, false},
    };
    for (const auto& c : cases) {
        TF_DocEdit::menuAction(&menu, c.command)->trigger();
        EXPECT_EQ(marked(1), c.one) << c.command.toStdString();
        EXPECT_EQ(marked(2), c.two) << c.command.toStdString();
        EXPECT_EQ(marked(3), c.three) << c.command.toStdString();
    }
    EXPECT_TRUE(f.findChild<QWidget*>(u"HeadFields"_s) != nullptr);
    // Tab index 3 is the fourth page.
    EXPECT_EQ(f.pages().tabText(3), u"ZusatzAdr. 2"_s);
}

TEST_F(DeliveryLists, DeletingAsksEachNotesOwnQuestionAndUnmarksTheOneKept) {
    // Term object 7 points to delivery note 1. Note 1 names 7 as its creator.
    addRow(u"TermObj.DB"_s, {{u"T_ID"_s, 7}, {u"T_LsID"_s, 1}});
    // Note 1 is automatic and created by term object 7, so its question mentions both. Note 2 is
    // automatic only. Note 3 asks no question of its own.
    addDocument(kLSkopf, u"LSsatz.DB"_s, 1, true, {{1, 0, 4}},
                {{u"R_LsTyp"_s, 2}, {u"R_CreatorID"_s, 7}, {u"R_AutoLS"_s, true}});
    addDocument(kLSkopf, u"LSsatz.DB"_s, 2, true, {{1, 0, 4}},
                {{u"R_LsTyp"_s, 1}, {u"R_AutoLS"_s, true}});
    addDocument(kLSkopf, u"LSsatz.DB"_s, 3, true, {{1, 0, 4}}, {{u"R_LsTyp"_s, 0}});
    TF_DocList& f = open(LiefscheinListDeclaration());
    // The count, note 1's question yes, note 2's question no.
    presenter.answers = {true, true, false};
    f.button(u"btnLoeschen"_s)->click();
    EXPECT_EQ(presenter.texts(Kind::Question),
              (QStringList{u"Es sind 3 Einträge markiert.\rMöchten Sie diese Lieferscheine "
                           u"wirklich löschen?"_s,
                           u"Lieferschein D-1 :\rDieser Lieferschein soll autmatisch in Rechnung "
                           u"gestellt werden!\rDer Lieferschein wurde von der Terminverwaltung "
                           u"erstellt!\rMöchten Sie den Datensatz löschen?"_s,
                           u"Lieferschein D-2 :\rDieser Lieferschein soll autmatisch in Rechnung "
                           u"gestellt werden!\rMöchten Sie den Datensatz löschen?"_s}));
    // Notes 1 and 3 are deleted; note 2 was refused.
    EXPECT_EQ(presenter.texts(Kind::Info), QStringList{u"Es wurden 2 Datensätze gelöscht."_s});
    // Deleting note 1 clears the term object's link to it.
    EXPECT_EQ(valueOf(u"TermObj.DB"_s, u"T_ID"_s, 7, u"T_LsID"_s).toInt(), 0);
    EXPECT_EQ(rows(kLSkopf, u"R_ID"_s, 1) + rows(kLSkopf, u"R_ID"_s, 3), 0);
    EXPECT_EQ(rows(kLSkopf, u"R_ID"_s, 2), 1);
    EXPECT_FALSE(marked(2));
}

TEST_F(DeliveryLists, TheArchiveCheckOffersUnfinishedNotesToBeLeftOut) {
    // Unfinished by the last line's remainder; finished although a line
    // before the last is 0.005 short; unfinished by its second line.
    addDocument(kLSkopf, u"LSsatz.DB"_s, 1, true, {{5, 5, 0}, {3, 2.995, 0}});
    addDocument(kLSkopf, u"LSsatz.DB"_s, 2, true, {{3, 2.995, 0}, {5, 5, 0}});
    addDocument(kLSkopf, u"LSsatz.DB"_s, 3, true, {{5, 5, 0}, {3, 1, 0}, {2, 2, 0}});
    TF_DocList& f = open(LiefscheinListDeclaration());
    // Leave note 1 out, keep note 3, then decline the move.
    presenter.answers = {true, false, false};
    // Declining the final move question makes the check return false.
    EXPECT_FALSE(ConfirmDeliveryNoteArchive(f));
    const QString unfinished =
        u"Der markierte Lieferscheine ist nicht erledigt!\rSoll dieser Lieferschein "
        u"ausgeklammert werden?"_s;
    // The unfinished question comes for notes 1 and 3, never for 2. The count of 2 follows once
    // note 1 is left out.
    EXPECT_EQ(presenter.texts(Kind::Question),
              (QStringList{unfinished, unfinished,
                           u"Es sind 2 Einträge markiert.\rMöchten Sie diese Datensätze in die "
                           u"Datenablage überstellen?"_s}));
    // Leaving a note out takes its mark away.
    EXPECT_FALSE(marked(1));
    EXPECT_TRUE(marked(2));
    EXPECT_TRUE(marked(3));
}

} // namespace
