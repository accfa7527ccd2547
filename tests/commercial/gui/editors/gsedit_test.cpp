// The credit-note editor through its window: the copy menu on its button,
// key and pop-ups, the copies from an invoice and a template, the customer
// and object rules, a service line and a pasted article line.
#include "commercial/documents/vatrates.h"
#include "commercial/gui/editors/tf_gsedit.h"
#include "commercial/gui/rgeditfixture.h"
#include "commercial/invoicing/invoiceediting.h"
#include "commercial/tablenames.h"
#include "core/data/masterrules/rubrikdefaultkostart.h"
#include "core/settings/programsettings.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using rgedittest::WhenModal;
using table::Table;

namespace {

// The editor's client with invoice "RE-7" of 15.03. (customer 100, object
// 500, payment term 33) with three lines, template "V-1" of object 500 with
// two lines, customer 200 whose payment term is 33, and activity 77 without
// a cost type.
class GsEdit : public rgedittest::RgEdit {
protected:
    // Seeds the data every credit-note test relies on, then refreshes each active table so the
    // editor sees the new rows.
    void SetUp() override {
        RgEdit::SetUp();
        addRow(u"Rechkopf.DB"_s, {{u"R_ID"_s, 7},
                                  {u"R_Nr"_s, u"RE-7"_s},
                                  {u"R_ObjektNr"_s, 500},
                                  {u"R_OMatch"_s, u"HAUS AM SEE"_s},
                                  {u"R_KundenNr"_s, 100},
                                  {u"R_ZahlBedID"_s, 33},
                                  {u"R_ZahlBed"_s, u"14 Tage netto"_s},
                                  {u"R_DatumDruck"_s, QDate(2026, 3, 15)},
                                  {u"R_PlanDatum"_s, QDate(2026, 3, 1)}});
        // Three lines of invoice 7 with ids 71 to 73.
        for (int i = 1; i <= 3; ++i)
            addSourceLine(u"Rechsatz.db"_s, 7, {70 + i, i * 1000000, 0, double(i)});
        addSourceHead(u"Rgvkopf.db"_s, 8, u"V-1"_s, 500);
        for (int i = 1; i <= 2; ++i)
            addSourceLine(u"Rgvsatz.db"_s, 8, {80 + i, i * 1000000, 0, 1});
        // Customer 200 is given payment term 33, the same as the invoice, and the payment-term
        // test relies on this.
        addCustomer(2, 200);
        auto kunden = open(u"Kunden.DB"_s);
        kunden->locate({u"K_Nr"_s}, {200});
        kunden->edit();
        (*kunden)[u"K_Match"_s] = u"ZWEI"_s;
        (*kunden)[u"K_RechBed"_s] = 33;
        kunden->post();
        // Releases the customer table before other tables are opened.
        kunden.reset();
        // T_KostArt 0 leaves the activity without a cost type, so a service line must fall back to
        // the first default, 8100.
        addRow(u"Taetig.DB"_s, {{u"T_ID"_s, 77},
                                {u"T_Nr"_s, 77},
                                {u"T_Match"_s, u"Unterhaltsreinigung"_s},
                                {u"T_BasisEinheit"_s, u"Std."_s},
                                {u"T_BasisPreis"_s, 30.0},
                                {u"T_KostArt"_s, 0}});
        // RubrikDefaultKostart is global, so it is saved here and restored in TearDown.
        m_savedRubrik = RubrikDefaultKostart;
        RubrikDefaultKostart = {8100, 8200, 8300};
        for (Table* t : dm->tables())
            RefreshIfActive(*t);
    }
    void TearDown() override {
        RubrikDefaultKostart = m_savedRubrik;
        // ServiceMode is global too and is reset for the next test.
        ServiceMode = false;
        RgEdit::TearDown();
    }

    // Opens the note (a new one for an empty number), runs the script on the
    // editor and closes it.
    void edit(const QString& nr, const std::function<void(TF_DocEdit&)>& script) {
        editWith([&] { EditGutschrift(nr); }, script);
    }
    // Registers the answer for the next TF_DbSelect picker, which locates the row by field and
    // value and confirms it. It must be called before the action that opens the picker.
    static void choose(const QString& field, const QVariant& value) {
        WhenModal<TF_DbSelect>([=](TF_DbSelect& d) {
            EXPECT_TRUE(d.lookupTable()->locate({field}, {value}))
                << value.toString().toStdString();
            d.btnOK()->click();
        });
    }
    static void altW(QWidget* editor) {
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_W, Qt::AltModifier);
    }
    // The object name of the pop-up menu the action brings up (closed
    // again); empty when none came.
    static QString popupShownBy(const std::function<void()>& action) {
        // A 5 ms timer polls for an active pop-up while the action runs its menu loop. It records
        // the pop-up's object name and closes it, so the action returns. shown stays empty when no
        // pop-up appears.
        QString shown;
        QTimer closer;
        closer.setInterval(5);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                shown = popup->objectName();
                popup->close();
            }
        });
        closer.start();
        action();
        return shown;
    }
    static QString popupOf(QWidget* editor) {
        // Emits the context-menu request at (2, 2) directly instead of clicking with the mouse.
        return popupShownBy([editor] { Q_EMIT editor->customContextMenuRequested(QPoint(2, 2)); });
    }
    // Reads a value from the stored head, not from the editor's open table.
    QVariant stored(int id, const QString& field) { return headValue(kGSkopf, id, field); }
    struct GsLine {
        int quelle;
        QString quellNr;
        int erloesKonto;
    };
    // Collects the stored lines whose S_Ref is headId, in table order.
    std::vector<GsLine> noteLines(int headId) {
        auto t = open(kGSSatz);
        std::vector<GsLine> result;
        for (t->first(); !t->eof() && !t->isEmpty(); t->next())
            if (FieldInt(*t, u"S_Ref"_s) == headId)
                result.push_back({FieldInt(*t, u"S_Quelle"_s), FieldText(*t, u"S_QuellNr"_s),
                                  FieldInt(*t, u"S_ErloesKonto"_s)});
        return result;
    }
    double articleStock() {
        return valueOf(u"Artikel.DB"_s, u"A_ID"_s, 7, u"A_Lagermenge"_s).toDouble();
    }
    // A stored note of customer 100 at object 500, made here when manual.
    void addNote(int id, const QString& nr, bool manual) {
        // R_Creator is 1 for a manual note and 0 otherwise. Payment term, print form and booking
        // all start at 0.
        addRow(kGSkopf, {{u"R_ID"_s, id},
                         {u"R_Nr"_s, nr},
                         {u"R_ObjektNr"_s, 500},
                         {u"R_KundenNr"_s, 100},
                         {u"R_Creator"_s, manual ? 1 : 0},
                         {u"R_ZahlBedID"_s, 0},
                         {u"R_PrintFormNo"_s, 0},
                         {u"R_Buchung"_s, 0},
                         {u"R_DatumDruck"_s, QDate(2026, 4, 2)},
                         {u"R_PlanDatum"_s, QDate(2026, 3, 15)}});
    }

private:
    std::array<int, 3> m_savedRubrik{};
};

// Taking over RE-7 turns off the F6 button and both invoice entries, but keeps the template entry.
// After reopening, F6 in the grid opens the same menu. The invoice's print date, 15.03., becomes
// the note's plan date, not the invoice's own plan date of 01.03.
TEST_F(GsEdit, AnInvoiceTakenOverEndsNewnessButTheKeyAndPopUpsStillCopy) {
    int id = 0;
    edit({}, [&](TF_DocEdit& form) {
        EXPECT_EQ(form.windowTitle(), u"Gutschrift erfassen"_s);
        id = FieldInt(form.head(), u"R_ID"_s);
        QPushButton* button = form.button(u"Vorlage(F6)"_s);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isEnabled());
        QStringList captions;
        for (QAction* a : form.copyMenu()->actions())
            captions << a->text();
        EXPECT_EQ(captions, (QStringList{u"&Rechnung übernehmen"_s, u"OP-Rechnung übernehmen"_s,
                                         u"Rechnung aus Ablage übernehmen"_s,
                                         u"Rechnungs&vorlage übernehmen"_s, u"A&bbruch"_s}));

        // The picker answer is set before the menu entry that opens the picker is triggered.
        choose(u"R_Nr"_s, u"RE-7"_s);
        TF_DocEdit::menuAction(form.copyMenu(), u"&Rechnung übernehmen"_s)->trigger();
        EXPECT_FALSE(button->isEnabled()) << "the button is for new notes only";
        for (const QString& caption : {u"&Rechnung übernehmen"_s, u"OP-Rechnung übernehmen"_s})
            EXPECT_FALSE(TF_DocEdit::menuAction(form.copyMenu(), caption)->isEnabled());
        EXPECT_TRUE(TF_DocEdit::menuAction(form.copyMenu(), u"Rechnungs&vorlage übernehmen"_s)
                        ->isEnabled());
        // The customer number and the object name carry the same menu.
        EXPECT_EQ(popupOf(form.fieldEditor(u"R_KundenNr"_s)), u"PopupVorlage"_s);
        EXPECT_EQ(popupOf(form.fieldEditor(u"R_OMatch"_s)), u"PopupVorlage"_s);
        // The lines go, the note stays: it took an invoice over.
        while (form.hasLines()) {
            form.lines().first();
            form.lines().deleteRecord();
        }
    });
    ASSERT_NE(id, 0);
    EXPECT_EQ(stored(id, u"R_ANr"_s).toString(), u"RE-7"_s);
    EXPECT_EQ(stored(id, u"R_KundenNr"_s).toInt(), 100);
    EXPECT_EQ(stored(id, u"R_ZahlBed"_s).toString(), u"14 Tage netto"_s);
    EXPECT_EQ(stored(id, u"R_PlanDatum"_s).toDate(), QDate(2026, 3, 15));
    EXPECT_TRUE(errors().isEmpty()) << errors().join(u'|').toStdString();

    // Opened again: the button stays off, F6 in the grid opens the menu.
    const QString nr = stored(id, u"R_Nr"_s).toString();
    edit(nr, [&](TF_DocEdit& form) {
        EXPECT_EQ(form.windowTitle(), u"Gutschrift bearbeiten"_s);
        EXPECT_FALSE(form.button(u"Vorlage(F6)"_s)->isEnabled());
        EXPECT_FALSE(
            TF_DocEdit::menuAction(form.copyMenu(), u"&Rechnung übernehmen"_s)->isEnabled());
        form.focusGrid();
        // F6 in the grid brings up the copy menu, even though the button is off.
        EXPECT_EQ(popupShownBy([&] { QTest::keyClick(&form.grid(), Qt::Key_F6); }),
                  u"PopupVorlage"_s);
        choose(u"R_Nr"_s, u"V-1"_s);
        TF_DocEdit::menuAction(form.copyMenu(), u"Rechnungs&vorlage übernehmen"_s)->trigger();
    });
    // Copying the template adds its two lines with source 3 and number "V-1", and it replaces
    // R_ANr.
    const auto lines = noteLines(id);
    ASSERT_EQ(lines.size(), 2u) << "the template's two lines";
    for (const GsLine& l : lines) {
        EXPECT_EQ(l.quelle, 3);
        EXPECT_EQ(l.quellNr, u"V-1"_s);
    }
    EXPECT_EQ(stored(id, u"R_ANr"_s).toString(), u"V-1"_s);
}

// Note 1 has no payment term (0), so it takes customer 200's term 33 with its text and 14 net
// days. Note 2 keeps its term 5, "sofort". Both notes ask the address question.
TEST_F(GsEdit, TheCustomerBringsItsPaymentTermOnlyWhenTheNoteHasNone) {
    addNote(1, u"GS-1"_s, true);
    addNote(2, u"GS-2"_s, true);
    auto heads = open(kGSkopf);
    heads->locate({u"R_ID"_s}, {2});
    heads->edit();
    (*heads)[u"R_ZahlBedID"_s] = 5;
    (*heads)[u"R_ZahlBed"_s] = u"sofort"_s;
    heads->post();
    heads.reset();
    for (const QString& nr : {u"GS-1"_s, u"GS-2"_s}) {
        edit(nr, [&](TF_DocEdit& form) {
            // Answers no to the question whether the customer address becomes the billing address.
            presenter.answers = {false};
            choose(u"K_Nr"_s, 200);
            altW(form.fieldEditor(u"R_KundenNr"_s));
        });
    }
    EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Question),
              (QStringList{u"Kundenadresse als Rechnungsanschrift verwenden?"_s,
                           u"Kundenadresse als Rechnungsanschrift verwenden?"_s}));
    EXPECT_EQ(stored(1, u"R_KundenNr"_s).toInt(), 200);
    EXPECT_EQ(stored(1, u"R_ZahlBedID"_s).toInt(), 33);
    EXPECT_EQ(stored(1, u"R_ZahlBed"_s).toString(), u"14 Tage netto"_s);
    EXPECT_EQ(stored(1, u"R_ZahlBedNettoTage"_s).toInt(), 14);
    EXPECT_EQ(stored(2, u"R_KundenNr"_s).toInt(), 200);
    EXPECT_EQ(stored(2, u"R_ZahlBedID"_s).toInt(), 5);
    EXPECT_EQ(stored(2, u"R_ZahlBed"_s).toString(), u"sofort"_s);
}

// GS-1 is manual but has a line, so its object is refused. GS-2 is not manual, so its object and
// customer are both refused and its number is read-only. errors holds exactly the two texts, in
// this order.
TEST_F(GsEdit, ANoteWithLinesKeepsItsObjectAndOnlyManualNotesChangeCustomer) {
    addNote(1, u"GS-1"_s, true);
    addRow(kGSSatz, {{u"S_ID"_s, 11},
                     {u"S_Ref"_s, 1},
                     {u"S_PosNr"_s, 1000000},
                     {u"S_PosArt"_s, 0},
                     {u"S_PosTyp"_s, 4},
                     {u"S_Menge"_s, 1.0}});
    addNote(2, u"GS-2"_s, false);
    edit(u"GS-1"_s, [&](TF_DocEdit& form) {
        EXPECT_FALSE(rgedittest::PickerShown([&] { altW(form.fieldEditor(u"R_ObjektNr"_s)); }));
    });
    edit(u"GS-2"_s, [&](TF_DocEdit& form) {
        EXPECT_FALSE(rgedittest::PickerShown([&] { altW(form.fieldEditor(u"R_ObjektNr"_s)); }));
        EXPECT_FALSE(rgedittest::PickerShown([&] { altW(form.fieldEditor(u"R_KundenNr"_s)); }));
        // The number is typed only in service mode.
        EXPECT_TRUE(form.fieldEditorAs<QLineEdit>(u"R_Nr"_s)->isReadOnly());
    });
    EXPECT_EQ(errors(), (QStringList{ObjektHasLinesText, ObjektFixedText}));
}

// Pressing F4 in the grid with activity 77 chosen makes a service line with type 1, the default
// VAT code and the fallback account 8100. After posting, the VAT is 19.
TEST_F(GsEdit, AServiceLineTakesTheDefaultVatCodeAndTheDefaultCostType) {
    addNote(1, u"GS-1"_s, true);
    edit(u"GS-1"_s, [&](TF_DocEdit& form) {
        form.focusGrid();
        choose(u"T_ID"_s, 77);
        QTest::keyClick(&form.grid(), Qt::Key_F4);
        Table& lines = form.lines();
        EXPECT_EQ(lines[u"S_PosTyp"_s].asInteger(), 1);
        EXPECT_EQ(lines[u"S_MwstKz"_s].asInteger(), DefaultMwstKz);
        // The activity has no cost type: that of the services' heading.
        EXPECT_EQ(lines[u"S_ErloesKonto"_s].asInteger(), 8100);
        lines[u"S_Menge"_s] = 2.0;
        form.postAll();
        // 19 % at the note's date.
        EXPECT_DOUBLE_EQ(lines[u"S_Mwst"_s].asFloat(), 19.0);
    });
    const auto lines = noteLines(1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].erloesKonto, 8100);
    EXPECT_TRUE(errors().isEmpty()) << errors().join(u'|').toStdString();
}

// A credit-note article line of quantity 2 adds 2 to article 7's stock. The pasted copy adds
// another 2. Deleting the pasted line, confirmed with yes, takes off 2, which is only that line's
// quantity.
TEST_F(GsEdit, APastedArticleLineReturnsItsQuantityToStockLikeATypedOne) {
    addNote(1, u"GS-1"_s, true);
    const double before = articleStock();
    edit(u"GS-1"_s, [&](TF_DocEdit& form) {
        form.focusGrid();
        choose(u"A_ID"_s, 7);
        QTest::keyClick(&form.grid(), Qt::Key_F3);
        Table& lines = form.lines();
        lines[u"S_Menge"_s] = 2.0;
        form.postAll();
        EXPECT_DOUBLE_EQ(articleStock(), before + 2);
        TF_DocEdit::menuAction(form.positionMenu(), u"Satz kopieren"_s)->trigger();
        form.preparePositionMenu();
        TF_DocEdit::menuAction(form.positionMenu(), u"Satz einfügen"_s)->trigger();
        EXPECT_EQ(rows(kGSSatz, u"S_Ref"_s, 1), 2);
        EXPECT_DOUBLE_EQ(articleStock(), before + 4) << "the pasted line as a typed one";

        presenter.answers = {true};
        lines.last();
        // Moves the grid to the last record, the pasted line, so that Ctrl+Del deletes that line.
        form.grid().followCursor();
        QTest::keyClick(&form.grid(), Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_DOUBLE_EQ(articleStock(), before + 2) << "and takes it out again once";
    });
    EXPECT_TRUE(errors().isEmpty()) << errors().join(u'|').toStdString();
}

} // namespace
