/*
 * Exercises the invoice editor (TF_DocEdit) through the RgEdit fixture. Each test writes invoice
 * heads and lines straight into their tables, then opens the editor with edit(number, body); body
 * runs while the form is open and drives it with keys, clicks and menu actions. Afterwards the
 * test reads back the stored rows and the messages that presenter collected. Any modal dialog the
 * editor opens is answered by a WhenModal handler that must be queued before the action that opens
 * it. presenter.answers supplies the replies to the editor's questions in order.
 */
#include "commercial/documents/linerules.h"
#include "commercial/gui/gridtyping.h"
#include "commercial/gui/rgeditfixture.h"
#include "commercial/invoicing/invoiceediting.h"
#include "commercial/tablenames.h"
#include "core/gui/placement.h"
#include "core/settings/programsettings.h"
#include "masterdata/dialogs/tf_checkpw.h"
#include "masterdata/dialogs/tf_dbrtf.h"
#include "masterdata/dialogs/tf_dbselect.h"
#include "platform/errors.h"
#include "platform/widgets/dbedit.h"
#include "platform/widgets/dbnavigator.h"
#include "platform/widgets/dbrichedit.h"
#include "printing/gui/captiondialog.h"
#include "support/qtwarnings.h"

#include <QAction>
#include <QCalendarWidget>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <algorithm>

using namespace Qt::StringLiterals;
using rgedittest::WhenModal;
using table::Table;

namespace {

// Fixture helpers: rows written directly into the invoice tables, handlers for the record picker,
// and readers of stored values that bypass the form's buffers.
class RgEditForm : public rgedittest::RgEdit {
protected:
    // ServiceMode is assigned by one test, and nothing else shown resets it, so it goes back to
    // false before the base teardown; otherwise later tests would start in service mode.
    void TearDown() override {
        ServiceMode = false;
        RgEdit::TearDown();
    }
    // An invoice head written straight into its file.
    void addInvoice(int id, const QString& nr, int creator, int buchung = 0,
                    const QDate& date = QDate(2006, 12, 15)) {
        // The head gets object 500, customer 100, print form 0 and 14 net days, with the same date
        // for print and creation. In these tests creator 1 marks a manual invoice and creator 0
        // one whose object and customer stay fixed. buchung carries flag bits such as
        // InvoiceBookedBit; 0 means not booked.
        addRow(kRechkopf, {{u"R_ID"_s, id},
                           {u"R_Nr"_s, nr},
                           {u"R_Creator"_s, creator},
                           {u"R_Buchung"_s, buchung},
                           {u"R_ObjektNr"_s, 500},
                           {u"R_KundenNr"_s, 100},
                           {u"R_DatumDruck"_s, date},
                           {u"R_DatumErstell"_s, date},
                           {u"R_PrintFormNo"_s, 0},
                           {u"R_ZahlBedNettoTage"_s, 14}});
    }
    // A line written straight into its file: booked as it stands.
    void addLineRow(int id, int ref, int posNr, int kind = 0, double menge = 1,
                    double preis = 100.0, const QList<std::pair<QString, QVariant>>& more = {}) {
        // S_Netto is menge times preis, e.g. 1 x 100.0 = 100.0, and the Old fields mirror the
        // current quantity and type. The short text "Zeile <id>" lets a test recognise the row
        // later, as the red-X test does with "Zeile 11".
        QList<std::pair<QString, QVariant>> values{{u"S_ID"_s, id},
                                                   {u"S_Ref"_s, ref},
                                                   {u"S_PosNr"_s, posNr},
                                                   {u"S_PosArt"_s, kind},
                                                   {u"S_PosTyp"_s, 4},
                                                   {u"S_Menge"_s, menge},
                                                   {u"S_EPreis"_s, preis},
                                                   {u"S_MwstKz"_s, 1},
                                                   {u"S_Mwst"_s, 16.0},
                                                   {u"S_Netto"_s, menge * preis},
                                                   {u"S_OldMenge"_s, menge},
                                                   {u"S_OldPosTyp"_s, 4},
                                                   {u"S_Kurztext"_s, u"Zeile %1"_s.arg(id)}};
        // Extra pairs go after the defaults; tests pass S_PosTyp 0 with S_MatID for article lines,
        // an empty S_Kurztext, or source links such as S_Quelle and S_RefID.
        values.append(more);
        addRow(kRechsatz, values);
    }
    // Alt+W on a field editor opens that field's chooser: a picker, the calendar or the number
    // prompt, depending on the field. ASSERT_NE inside a void helper returns only from the helper,
    // so a missing editor fails the test but the caller goes on.
    static void altW(QWidget* editor) {
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_W, Qt::AltModifier);
    }
    // Walks the picker's lookup table from first to eof; the isEmpty check ends at once on an
    // empty table. The keys are sorted so comparisons ignore the picker's order. The walk leaves
    // the cursor at the end, so a caller must locate its row afterwards.
    static QStringList listed(TF_DbSelect& d, const QString& field) {
        QStringList keys;
        Table& t = *d.lookupTable();
        for (t.first(); !t.eof() && !t.isEmpty(); t.next())
            keys << t.field(field).asString();
        keys.sort();
        return keys;
    }
    // Chooses the row whose field holds value in the next picker.
    static void choose(const QString& field, const QVariant& value, QStringList* seen = nullptr,
                       const QString& seenField = {}) {
        // The handler runs later, inside the action that opens the picker and after choose has
        // returned, so field, value and the seen pointer are captured by copy. A value missing
        // from the list fails the expectation, but OK is still clicked on whatever row is current.
        WhenModal<TF_DbSelect>([=](TF_DbSelect& d) {
            if (seen)
                *seen = listed(d, seenField.isEmpty() ? field : seenField);
            EXPECT_TRUE(d.lookupTable()->locate({field}, {value}))
                << value.toString().toStdString();
            d.btnOK()->click();
        });
    }
    // Reports whether action opened a picker, cancelling it if so. Tests use it to show that a
    // field refuses its chooser.
    static bool pickerShown(const std::function<void()>& action) {
        bool shown = false;
        QTimer* waiter = WhenModal<TF_DbSelect>([&](TF_DbSelect& d) {
            shown = true;
            d.btnCancel()->click();
        });
        // The picker has to open inside action, because the modal dialog runs in it. The handler
        // writes to the local shown by reference, so a handler that never fired must not outlive
        // this call.
        action();
        // A picker that never came leaves its waiter behind: drop it.
        if (!shown)
            delete waiter;
        return shown;
    }
    // Reads the head row of invoice id as stored in its table, not the editor's buffered values,
    // so it sees only what was posted.
    QVariant stored(const QString& field, int id = 1) { return headValue(kRechkopf, id, field); }
    QVariant lineValue(int id, const QString& field) {
        auto t = open(kRechsatz);
        return t->locate({u"S_ID"_s}, {id}) ? t->field(field).value() : QVariant();
    }
    // The stock of article "A7" over the central article and the objects' copies.
    double totalStock() {
        // Every article row is scanned rather than one being located, so the copy the editor books
        // against is counted whichever it is.
        auto articles = open(u"Artikel.DB"_s);
        double total = 0;
        for (articles->first(); !articles->eof(); articles->next())
            if (FieldText(*articles, u"A_ArtNo"_s) == u"A7"_s)
                total += FieldFloat(*articles, u"A_Lagermenge"_s);
        return total;
    }
};

// Below a main window that leaves no room under it (a maximized one), the
// editor stands over it, from top to bottom on the screen and as tall as
// designed where the screen allows.
TEST_F(RgEditForm, BelowAMaximizedMainWindowTheEditorStandsWholeOnTheScreen) {
    // The main window takes the whole available screen area and is registered through SetMainForm.
    // The placement code then has no room below it and must place the editor over it.
    addInvoice(1, u"*000001"_s, 1);
    QWidget main;
    const QRect screen = main.screen()->availableGeometry();
    main.setGeometry(screen);
    main.show();
    SetMainForm(&main);
    // The guard unregisters the window even when an ASSERT ends the test body early, so no later
    // test finds a destroyed main form.
    const auto restore = qScopeGuard([] { SetMainForm(nullptr); });
    QRect placed;
    // The geometry is read while the form is still open; edit closes it when the body returns.
    edit(u"*000001"_s, [&](TF_DocEdit& form) { placed = form.frameGeometry(); });
    EXPECT_GE(placed.top(), screen.top());
    EXPECT_LE(placed.bottom(), screen.bottom());
    // For example, a screen 1080 high must give at least 600, and one 500 high at least 500.
    EXPECT_GE(placed.height(), std::min(600, screen.height()));
}

// Invoice 4 is not manual and also has a line, yet it gets ObjektFixedText. The creator check
// therefore comes before the check for lines, and only manual invoice 3 reaches
// ObjektHasLinesText.
TEST_F(RgEditForm, TheObjectChangesOnlyOnANewOrManualInvoiceWithoutLines) {
    addInvoice(1, u"*000001"_s, 0);
    addInvoice(2, u"*000002"_s, 1);
    addInvoice(3, u"*000003"_s, 1);
    addLineRow(31, 3, 1000000);
    addInvoice(4, u"*000004"_s, 0);
    addLineRow(41, 4, 1000000);
    const struct {
        QString nr;
        QString refusal;
    } cases[] = {
        {u"*000001"_s, ObjektFixedText},
        {u"*000004"_s, ObjektFixedText},
        {u"*000003"_s, ObjektHasLinesText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nr.toStdString());
        // Clearing the boxes makes errors() hold only this case's refusal.
        presenter.boxes.clear();
        edit(c.nr, [&](TF_DocEdit& form) {
            // An existing invoice opens under this title; a new one opens under "Rechnung
            // erfassen".
            EXPECT_EQ(form.windowTitle(), u"Rechnung bearbeiten"_s);
            EXPECT_FALSE(pickerShown([&] { altW(form.fieldEditor(u"R_ObjektNr"_s)); }));
        });
        EXPECT_EQ(errors(), QStringList{c.refusal});
    }
    // A manual invoice without lines takes the object with its billing
    // address, payment term and customer.
    presenter.boxes.clear();
    // Manual invoice 2 has no lines. The picker is queued first, and the head's object is cleared
    // and posted before Alt+W, so the chosen 500 comes in as a change.
    edit(u"*000002"_s, [&](TF_DocEdit& form) {
        choose(u"O_Nr"_s, 500);
        form.head().edit();
        form.head()[u"R_ObjektNr"_s] = 0;
        form.head().post();
        altW(form.fieldEditor(u"R_ObjektNr"_s));
        // Taking the object fills the billing name and match code on the form. The stored head
        // then holds object 500, the payment term text and customer 100.
        EXPECT_EQ(form.head()[u"R_OName1"_s].asString(), u"Hausverwaltung See"_s);
        EXPECT_EQ(form.fieldEditorAs<QLineEdit>(u"R_OMatch"_s)->text(), u"HAUS AM SEE"_s);
    });
    EXPECT_TRUE(errors().isEmpty());
    EXPECT_EQ(stored(u"R_ObjektNr"_s, 2).toInt(), 500);
    EXPECT_EQ(stored(u"R_ZahlBed"_s, 2).toString(), u"14 Tage netto"_s);
    EXPECT_EQ(stored(u"R_KundenNr"_s, 2).toInt(), 100);
}

TEST_F(RgEditForm, TheCustomerChangesOnManualInvoicesOrInServiceMode) {
    addCustomer(2, 200);
    // Customer 200 gets a name and match code that the invoice can take over. The handle is
    // released before the editor opens the customer table itself.
    auto kunden = open(u"Kunden.DB"_s);
    kunden->locate({u"K_Nr"_s}, {200});
    kunden->edit();
    (*kunden)[u"K_Name1"_s] = u"Firma Zwei"_s;
    (*kunden)[u"K_Match"_s] = u"ZWEI"_s;
    kunden->post();
    kunden.reset();
    addInvoice(1, u"*000001"_s, 0);
    // Invoice 1 is not manual, so the customer field stays read-only in both passes. Outside
    // service mode the number cannot be typed and Alt+W opens no picker. In service mode the
    // picker opens, and the single yes answer takes the customer's address.
    for (bool service : {false, true}) {
        SCOPED_TRACE(service);
        ServiceMode = service;
        edit(u"*000001"_s, [&](TF_DocEdit& form) {
            auto* nr = form.fieldEditorAs<widgets::DbEdit>(u"R_Nr"_s);
            EXPECT_EQ(nr->isReadOnly(), !service) << "the number is typed only in service mode";
            EXPECT_TRUE(form.fieldEditorAs<widgets::DbEdit>(u"R_KundenNr"_s)->isReadOnly());
            if (!service) {
                EXPECT_FALSE(pickerShown([&] { altW(form.fieldEditor(u"R_KundenNr"_s)); }));
                return;
            }
            presenter.answers = {true};
            choose(u"K_Nr"_s, 200);
            altW(form.fieldEditor(u"R_KundenNr"_s));
        });
    }
    // The question is asked once, in the service-mode pass only, and the stored head then carries
    // customer 200 with its match code and name.
    EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Question),
              QStringList{UseCustomerAddressText});
    EXPECT_EQ(stored(u"R_KundenNr"_s).toInt(), 200);
    EXPECT_EQ(stored(u"R_KMatch"_s).toString(), u"ZWEI"_s);
    EXPECT_EQ(stored(u"R_OName1"_s).toString(), u"Firma Zwei"_s);
    // A manual invoice types its customer.
    addInvoice(2, u"*000002"_s, 1);
    edit(u"*000002"_s, [&](TF_DocEdit& form) {
        EXPECT_FALSE(form.fieldEditorAs<widgets::DbEdit>(u"R_KundenNr"_s)->isReadOnly());
    });
}

TEST_F(RgEditForm, TheCalendarMovesTheDateDueDateAndRates) {
    addInvoice(1, u"*000001"_s, 1);
    addLineRow(11, 1, 1000000, 0, 1, 100.0);
    edit(u"*000001"_s, [&](TF_DocEdit& form) {
        // The handler checks the starting date from addInvoice, 2006-12-15, and picks 2007-01-02.
        // The date field is read-only, so only the calendar changes it.
        WhenModal<TF_Kalender>([](TF_Kalender& k) {
            EXPECT_EQ(DateOfDateTime(k.GetDate()), QDate(2006, 12, 15));
            k.calendar()->setSelectedDate(QDate(2007, 1, 2));
            k.okButton()->click();
        });
        QWidget* date = form.fieldEditor(u"R_DatumDruck"_s);
        EXPECT_TRUE(static_cast<QLineEdit*>(date)->isReadOnly());
        altW(date);
        // The new date also switches the tax rate: the line was written with 16 and the form shows
        // 19,00 right away.
        EXPECT_EQ(form.fieldEditorAs<QLineEdit>(u"R_Mwst1"_s)->text(), u"19,00"_s);
    });
    EXPECT_TRUE(errors().isEmpty());
    EXPECT_EQ(stored(u"R_DatumDruck"_s).toDate(), QDate(2007, 1, 2));
    EXPECT_EQ(stored(u"R_FaelligDatum"_s).toDate(), QDate(2007, 1, 16));
    EXPECT_EQ(stored(u"R_Buchung"_s).toInt() & InvoiceDateChangedBit, InvoiceDateChangedBit);
    EXPECT_EQ(stored(u"R_Jahr"_s).toInt(), 2007);
    EXPECT_DOUBLE_EQ(stored(u"R_Mwst1"_s).toDouble(), 19.0);
    EXPECT_DOUBLE_EQ(valueOf(kRechsatz, u"S_ID"_s, 11, u"S_Mwst"_s).toDouble(), 19.0);
}

TEST_F(RgEditForm, TheNumberChangesOnlyOnABookedInvoiceAfterEveryQuestion) {
    addInvoice(1, u"*000001"_s, 0);
    addInvoice(2, u"R-2"_s, 0, InvoiceBookedBit);
    addInvoice(3, u"R-3"_s, 0, InvoiceBookedBit);
    // A provisional number (leading '*') is refused before any question or prompt.
    edit(u"*000001"_s, [&](TF_DocEdit& form) { altW(form.fieldEditor(u"R_Nr"_s)); });
    EXPECT_EQ(errors(), QStringList{ProvisionalInvoiceNrText});

    // Answers: the safety prompt typed right or wrong, then the number.
    auto answerPrompt = [](bool right) {
        WhenModal<TF_CheckPW>([right](TF_CheckPW& p) {
            QString digits = p.editVorgabe()->text();
            std::reverse(digits.begin(), digits.end());
            p.editAntwort()->setText(right ? digits : u"1"_s);
            p.okButton()->click();
        });
    };
    auto typeNumber = [](const QString& nr) {
        WhenModal<TCaptionDialog>([nr](TCaptionDialog& d) {
            EXPECT_EQ(d.windowTitle(), u"Neue Nummer eingeben"_s);
            EXPECT_FALSE(d.text().isEmpty()) << "the proposal";
            d.EditCaption()->setText(nr);
            d.okButton()->click();
        });
    };
    presenter.boxes.clear();
    // Three yes answers, one for each Alt+W below: every attempt asks the question first and only
    // then opens the prompt.
    presenter.answers = {true, true, true};
    edit(u"R-2"_s, [&](TF_DocEdit& form) {
        QWidget* nr = form.fieldEditor(u"R_Nr"_s);
        answerPrompt(false);
        // The first attempt stops at the failed prompt; the second gives R-3, which invoice 3
        // already has, so each adds one error. Only the third stores R-9, and invoice 3 keeps R-3.
        altW(nr); // the safety prompt fails
        answerPrompt(true);
        typeNumber(u"R-3"_s);
        altW(nr); // taken
        answerPrompt(true);
        typeNumber(u"R-9"_s);
        altW(nr);
    });
    EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Question),
              QStringList(3, u"Möchten Sie die Rechnungsnummer wirklich verändern?"_s));
    EXPECT_EQ(errors(), (QStringList{u"Die Eingabe ist nicht korrekt!"_s,
                                     u"Die eingegebene Nummmer ist bereits vergeben!"_s}));
    EXPECT_EQ(stored(u"R_Nr"_s, 2).toString(), u"R-9"_s);
    EXPECT_EQ(stored(u"R_Nr"_s, 3).toString(), u"R-3"_s);
}

TEST_F(RgEditForm, TheCopyMenuCopiesEachSourceKindAsDeclared) {
    // Order A-1 of object 500, order A-2 of another object.
    addSourceHead(u"Auftkopf.DB"_s, 901, u"A-1"_s, 500);
    addSourceHead(u"Auftkopf.DB"_s, 902, u"A-2"_s, 600);
    const QString order = u"Auftsatz.DB"_s;
    addSourceLine(order, 901, {11, 1000000, 0, 10, 4});
    addSourceLine(order, 901, {12, 2000000, 0, 5, 5});
    addSourceLine(order, 901, {13, 3000000, 3, 0});
    addSourceLine(order, 901, {14, 4000000, 1, 2});
    addSourceLine(order, 901, {15, 5000000, 2, 2});
    addSourceHead(u"LSkopf.DB"_s, 801, u"L-1"_s, 500);
    addSourceLine(u"LSsatz.DB"_s, 801, {21, 1000000, 0, 3});
    addSourceHead(u"Angkopf.DB"_s, 701, u"AN-1"_s, 600);
    addSourceLine(u"AngSatz.DB"_s, 701, {31, 1000000, 0, 2});
    // The archived offer and its line sit in the AblageDB store, which the "aus Ablage" actions
    // read.
    addSourceHead(u"Angkopf.DB"_s, 702, u"AN-A"_s, 600, u"AblageDB"_s);
    addSourceLine(u"AngSatz.DB"_s, 702, {41, 1000000, 0, 7}, u"AblageDB"_s);
    addSourceHead(u"Auftkopf.DB"_s, 903, u"A-3"_s, 500);
    addSourceLine(order, 903, {16, 1000000, 0, 5, 5});
    addInvoice(1, u"*000001"_s, 1);

    const QStringList captions{u"&Lieferschein übernehmen"_s,
                               u"Rechnungs&vorlage übernehmen"_s,
                               u"&Angebot übernehmen"_s,
                               u"A&uftrag übernehmen"_s,
                               u"&Rechnung übernehmen"_s,
                               u"Gutschrift übernehmen"_s,
                               u"Lieferschein aus Ablage einfügen"_s,
                               u"Angebot aus Ablage einfügen"_s,
                               u"Auftrag aus Ablage einfügen"_s,
                               u"Rechnung aus Ablage einfügen"_s,
                               u"Gutschrift aus Ablage einfügen"_s,
                               u"A&bbruch"_s};
    // Each of the first eleven actions carries its source kind in data(); the final "A&bbruch"
    // carries none and is cut off by mid(0, 11).
    const QList<int> sources{3, 7, 0, 1, 2, 5, 19, 16, 17, 18, 21};
    QStringList listedOrders;
    edit(u"*000001"_s, [&](TF_DocEdit& form) {
        QStringList seen;
        const QList<QAction*> actions = form.copyMenu()->actions();
        for (QAction* a : actions)
            seen << a->text();
        EXPECT_EQ(seen, captions);
        QList<int> values;
        for (QAction* a : actions.mid(0, 11))
            values << a->data().toInt();
        EXPECT_EQ(values, sources);

        // The picker answer is queued before the trigger, and listed collects the order numbers
        // that the picker offered.
        auto copy = [&](const QString& caption, const QString& nr, QStringList* listed = nullptr) {
            choose(u"R_Nr"_s, nr, listed);
            TF_DocEdit::menuAction(form.copyMenu(), caption)->trigger();
        };
        copy(u"A&uftrag übernehmen"_s, u"A-1"_s, &listedOrders);
        // Offer AN-1 belongs to object 600 and is still offered and copied into the invoice of
        // object 500.
        copy(u"&Angebot übernehmen"_s, u"AN-1"_s);
        copy(u"Angebot aus Ablage einfügen"_s, u"AN-A"_s);
        copy(u"&Lieferschein übernehmen"_s, u"L-1"_s);
        // Order A-3 was delivered in full, so nothing is left to copy; this gives the single
        // NoValidRecordsText error.
        copy(u"A&uftrag übernehmen"_s, u"A-3"_s); // delivered in full
        // A picker left with "Abbrechen" copies nothing.
        WhenModal<TF_DbSelect>([](TF_DbSelect& d) { d.btnCancel()->click(); });
        TF_DocEdit::menuAction(form.copyMenu(), u"&Angebot übernehmen"_s)->trigger();
    });
    EXPECT_EQ(listedOrders, (QStringList{u"A-1"_s, u"A-3"_s})) << "only the invoice's object";
    EXPECT_EQ(errors(), QStringList{NoValidRecordsText});
    const auto lines = invoiceLines(1);
    // The five lines are: 6 and the text line from A-1, 2 from AN-1, 7 from AN-A, and 3 from L-1.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_DOUBLE_EQ(lines[0].menge, 6); // 10 ordered, 4 delivered
    EXPECT_EQ(lines[1].posArt, 3);       // the text line; kinds 1 and 2 stay out
    EXPECT_DOUBLE_EQ(lines[2].menge, 2); // the offer
    EXPECT_DOUBLE_EQ(lines[3].menge, 7); // the archived offer
    EXPECT_DOUBLE_EQ(lines[4].menge, 3); // the delivery note
    EXPECT_EQ(lines[4].quelle, 4);
    // Copying the delivery note marks its head as booked and writes the invoice number into it.
    EXPECT_EQ(headValue(u"LSkopf.DB"_s, 801, u"R_Buchung"_s).toInt(), 1);
    EXPECT_EQ(headValue(u"LSkopf.DB"_s, 801, u"R_RechNr"_s).toString(), u"*000001"_s);
    // 6 x 10 + 2 x 10 + 7 x 10 + 3 x 10.
    EXPECT_DOUBLE_EQ(stored(u"R_Netto"_s).toDouble(), 180.0);
}

TEST_F(RgEditForm, ACopyThatFailsIsNamedAndLeavesNothing) {
    addSourceHead(u"LSkopf.DB"_s, 801, u"L-1"_s, 500);
    addSourceLine(u"LSsatz.DB"_s, 801, {21, 1000000, 0, 3});
    addSourceLine(u"LSsatz.DB"_s, 801, {22, 2000000, 0, 4});
    addInvoice(1, u"*000001"_s, 1);
    edit(u"*000001"_s, [&](TF_DocEdit& form) {
        // The delivery-note head stays held by another session until the body returns, so the copy
        // cannot mark it.
        datatest::HeldElsewhere held(u"LSkopf.DB"_s, u"R_ID"_s, 801);
        choose(u"R_Nr"_s, u"L-1"_s);
        TF_DocEdit::menuAction(form.copyMenu(), u"&Lieferschein übernehmen"_s)->trigger();
        EXPECT_FALSE(form.hasLines());
    });
    ASSERT_EQ(errors().size(), 1);
    // One error: a fixed first sentence, then "\r" and the details. The copy is all or nothing: no
    // invoice lines, the note unbooked, and no delivered quantity on its line.
    EXPECT_TRUE(errors()[0].startsWith(u"Die Positionen konnten nicht übernommen werden.\r"_s));
    EXPECT_TRUE(invoiceLines(1).empty());
    EXPECT_EQ(headValue(u"LSkopf.DB"_s, 801, u"R_Buchung"_s).toInt(), 0);
    EXPECT_DOUBLE_EQ(valueOf(u"LSsatz.DB"_s, u"S_ID"_s, 21, u"S_MengeGeliefert"_s).toDouble(), 0);
}

TEST_F(RgEditForm, AQuantityAboveWhatTheDeliveryNoteLeftIsRefusedAndTheLineStaysInEdit) {
    addSourceHead(u"LSkopf.DB"_s, 801, u"L-1"_s, 500);
    addSourceLine(u"LSsatz.DB"_s, 801, {21, 1000000, 0, 10, 7});
    addInvoice(1, u"*000001"_s, 1);
    addLineRow(
        11, 1, 1000000, 0, 5, 10.0,
        {{u"S_Quelle"_s, 4}, {u"S_RefID"_s, 21}, {u"S_OldQuelle"_s, 4}, {u"S_OldRefID"_s, 21}});
    edit(u"*000001"_s, [&](TF_DocEdit& form) {
        auto& model = form.grid().gridModel();
        const QModelIndex menge = model.index(0, model.columnOf(u"S_Menge"_s));
        // setData returns false, the line stays in edit with its old 5, and the cancel keeps
        // anything from being posted.
        EXPECT_FALSE(model.setData(menge, 9.0));
        EXPECT_TRUE(form.lines().isEditing());
        EXPECT_DOUBLE_EQ(form.lines()[u"S_Menge"_s].asFloat(), 5);
        form.lines().cancel();
    });
    EXPECT_EQ(errors(), QStringList{u"Die berechnete Menge ist zu hoch\rEs können nur noch 8,00 "
                                    u"Einheiten berechnet werden!"_s});
    EXPECT_DOUBLE_EQ(valueOf(kRechsatz, u"S_ID"_s, 11, u"S_Menge"_s).toDouble(), 5);
}

// Another workstation books and prints the invoice while a quantity typed
// here waits in its line: storing the line is refused with one message, the
// line shows its stored values again, the head keeps the booked sums, and
// the editor closes on the next try.
TEST_F(RgEditForm, ALineOfAnInvoiceBookedElsewhereMeanwhileIsRefusedAndShownAsStored) {
    addInvoice(1, u"*000001"_s, 1);
    addLineRow(11, 1, 1000000, 0, 1, 50.0);
    {
        // The head starts with sums 50 and 58 and a print form, so opening the editor does not
        // change it.
        auto head = open(kRechkopf);
        ASSERT_TRUE(head->locate({u"R_ID"_s}, {1}));
        head->edit();
        (*head)[u"R_Netto"_s] = 50.0;
        (*head)[u"R_Brutto"_s] = 58.0;
        // With its print form the editor leaves the head alone: only the line is held here.
        (*head)[u"R_PrintFormNo"_s] = 1;
        head->post();
    }
    edit(u"*000001"_s, [&](TF_DocEdit& form) {
        auto& model = form.grid().gridModel();
        const int column = model.columnOf(u"S_Menge"_s);
        const QString shown = model.data(model.index(0, column)).toString();
        ASSERT_TRUE(model.setData(model.index(0, column), 2.0));
        ASSERT_TRUE(form.lines().isEditing());
        // Another session books and prints the invoice as AR0002 while the new quantity 2 waits in
        // the line buffer.
        doctest::BookElsewhere(kRechkopf, 1, u"AR0002"_s);
        // The first accept is refused: the form stays open, the line leaves edit, and the grid
        // shows the stored quantity again. Only the second accept closes the form.
        form.accept();
        EXPECT_TRUE(form.isVisible()) << "the refusal is told first";
        EXPECT_FALSE(form.lines().isEditing());
        EXPECT_EQ(model.data(model.index(0, column)).toString(), shown);
        form.accept();
        EXPECT_FALSE(form.isVisible());
    });
    EXPECT_EQ(errors(), QStringList{u"Die Rechnung AR0002 ist bereits gebucht und gedruckt; die "
                                    u"Position wird nicht gespeichert.\rÄndern können Sie die "
                                    u"Rechnung über \"Editor\" in der Liste \"Rechnungen\": dort "
                                    u"wird sie neu gebucht."_s});
    // The stored line keeps quantity 1, and the head keeps 50/58 with the booking flag that the
    // other session set.
    EXPECT_DOUBLE_EQ(lineValue(11, u"S_Menge"_s).toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(stored(u"R_Netto"_s).toDouble(), 50.0);
    EXPECT_DOUBLE_EQ(stored(u"R_Brutto"_s).toDouble(), 58.0);
    EXPECT_EQ(stored(u"R_Buchung"_s).toInt(), 1);
}

TEST_F(RgEditForm, APastedLineBooksItsStockOnceAndGivesItBackOnce) {
    addInvoice(1, u"*000001"_s, 1);
    edit(u"*000001"_s, [&](TF_DocEdit& form) {
        // The article comes through "Artikel (F3)" into a new line.
        choose(u"A_ID"_s, 7);
        QTest::keyClick(&form.grid(), Qt::Key_F3);
        Table& lines = form.lines();
        EXPECT_EQ(lines[u"S_SrcNr"_s].asString(), u"A7"_s);
        EXPECT_EQ(lines[u"S_Text"_s].asString(), u"Reiniger 5 l"_s);
        EXPECT_EQ(lines[u"S_MwstKz"_s].asInteger(), 2);
        lines[u"S_Menge"_s] = 2.0;
        // Posting the line of 2 units takes them from stock.
        form.postAll();
        // The object's copy of the article holds the goods the invoice takes.
        EXPECT_DOUBLE_EQ(totalStock(), 8);

        // preparePositionMenu refreshes the enabled state of the position menu. It is called again
        // after copying, because the paste action only becomes enabled then.
        form.preparePositionMenu();
        QAction* paste = TF_DocEdit::menuAction(form.positionMenu(), u"Satz einfügen"_s);
        EXPECT_FALSE(paste->isEnabled()) << "nothing remembered yet";
        TF_DocEdit::menuAction(form.positionMenu(), u"Satz kopieren"_s)->trigger();
        form.preparePositionMenu();
        ASSERT_TRUE(paste->isEnabled());
        // The pasted line books another 2 (8 to 6) and, being new, carries S_OldPosTyp 0 instead
        // of copying the source's value.
        paste->trigger();
        EXPECT_EQ(invoiceLines(1).size(), 2u);
        EXPECT_DOUBLE_EQ(totalStock(), 6) << "the copy booked its own stock once";
        EXPECT_EQ(lines[u"S_OldPosTyp"_s].asInteger(), 0);

        // Ctrl+Delete asks before deleting. With yes it removes the pasted line, which was made
        // current through last() and followCursor(), and returns its 2 units (6 to 8).
        presenter.answers = {true};
        lines.last();
        form.grid().followCursor();
        QTest::keyClick(&form.grid(), Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(invoiceLines(1).size(), 1u);
        EXPECT_DOUBLE_EQ(totalStock(), 8) << "and gave it back once";
    });
    EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Question),
              QStringList{u"Möchten Sie den Datensatz löschen?"_s});
    EXPECT_TRUE(errors().isEmpty());
}

TEST_F(RgEditForm, ANewInvoiceWithoutLinesLeavesNothingOneWithALineKeepsItsNumber) {
    // An empty number opens a new invoice. Focus is on the object field, or nowhere when no window
    // is active; the number is provisional, beginning with '*'.
    edit({}, [&](TF_DocEdit& form) {
        EXPECT_EQ(form.windowTitle(), u"Rechnung erfassen"_s);
        EXPECT_TRUE(form.fieldEditor(u"R_ObjektNr"_s)->hasFocus() || !QApplication::focusWidget());
        EXPECT_TRUE(form.head()[u"R_Nr"_s].asString().startsWith(u'*'));
    });
    // Closing without lines deletes the new head, so no row with creator 1 remains.
    EXPECT_EQ(rows(kRechkopf, u"R_Creator"_s, 1), 0);

    edit({}, [&](TF_DocEdit& form) {
        // The appended line is never posted in the body; closing stores it together with its head.
        form.lines().append();
        form.lines()[u"S_EPreis"_s] = 5.0;
    });
    auto heads = open(kRechkopf);
    ASSERT_EQ(heads->recordCount(), 1);
    heads->first();
    // The kept head has a provisional number of '*' plus six digits, the name "Manuelle Rechnung",
    // and exactly one line.
    EXPECT_TRUE(heads->field(u"R_Nr"_s).asString().contains(QRegularExpression(u"^\\*\\d{6}$"_s)));
    EXPECT_EQ(heads->field(u"R_IVname"_s).asString(), u"Manuelle Rechnung"_s);
    EXPECT_EQ(rows(kRechsatz, u"S_Ref"_s, heads->field(u"R_ID"_s).asInteger()), 1);
}

TEST_F(RgEditForm, TheColumnHookLivesOnlyWhileTheEditorIsOpenAndSelectsTheColumn) {
    addInvoice(1, u"*000001"_s, 1);
    addLineRow(11, 1, 1000000);
    // Before any editor opens, the hook is empty and calling it does nothing and throws nothing.
    EXPECT_FALSE(DocumentFormHooksRegistry().FocusRgEditColumn);
    // The argument joins the line table's name with a field name; the editor selects that field's
    // column.
    EXPECT_NO_THROW(FocusRgEditColumn(u"TabRechSatzS_Menge"_s));
    edit(u"*000001"_s, [&](TF_DocEdit& form) {
        EXPECT_TRUE(DocumentFormHooksRegistry().FocusRgEditColumn);
        EXPECT_EQ(form.grid().selectedField(), u"S_Menge"_s) << "an existing invoice starts there";
        form.selectColumn(u"S_EPreis"_s);
        // After another column was chosen, the hook selects S_Menge again while the line table
        // keeps its S_IRef index.
        FocusRgEditColumn(u"TabRechSatzS_Menge"_s);
        EXPECT_EQ(form.grid().selectedField(), u"S_Menge"_s);
        EXPECT_EQ(form.lines().indexName(), u"S_IRef"_s);
    });
    // Closing the editor clears the hook and closes its line table.
    EXPECT_FALSE(DocumentFormHooksRegistry().FocusRgEditColumn);
    EXPECT_FALSE(dm->TabRechSatz().isOpen()) << "the editor's tables close with it";
}

TEST_F(RgEditForm, OpeningFillsTheDefaultPrintFormAndNormalizesOldNumbers) {
    // The only print form, unprotected; the invoice's form number 0 becomes 10001 on opening and
    // is stored.
    addRow(u"QrFrmDef.DB"_s, {{u"QF_ID"_s, 10001},
                              {u"Q_FormType"_s, 10000},
                              {u"Q_Comment"_s, u"Rechnung Standard"_s},
                              {u"Q_Protect"_s, false}});
    addInvoice(1, u"*000001"_s, 1);
    addLineRow(11, 1, 1);
    addLineRow(12, 1, 102);
    edit(u"*000001"_s, [&](TF_DocEdit& form) {
        EXPECT_EQ(form.head()[u"R_PrintFormNo"_s].asInteger(), 10001);
        EXPECT_EQ(form.fieldEditorAs<QLineEdit>(u"PrintFormName"_s)->text(),
                  u"Rechnung Standard"_s);
    });
    EXPECT_EQ(stored(u"R_PrintFormNo"_s).toInt(), 10001);
    std::vector<int> numbers;
    // The old numbers 1 and 102 become 1000000 and 1020000: 1 and 1.02 in the scheme where 1000000
    // is one whole position, as 1010000 is 1.01 elsewhere.
    for (const auto& l : invoiceLines(1))
        numbers.push_back(l.posNr);
    EXPECT_EQ(numbers, (std::vector<int>{1000000, 1020000}));
}

TEST_F(RgEditForm, RenumberingFromHereRefusesASmallerStartAndAsksAgain) {
    addInvoice(1, u"*000001"_s, 1);
    addLineRow(11, 1, 1000000);
    addLineRow(12, 1, 2000000);
    addLineRow(13, 1, 3000000);
    QStringList asked;
    edit(u"*000001"_s, [&](TF_DocEdit& form) {
        // The current line is the second one, so "from here" proposes 2 as the start.
        form.lines().locate({u"S_ID"_s}, {12});
        // Each call queues one handler that records title, label and proposal, types value and
        // accepts. then runs after accept, which lets it queue the handler for a repeated dialog.
        auto answer = [&](const QString& value, std::function<void()> then = {}) {
            WhenModal<QInputDialog>([&asked, value, then](QInputDialog& d) {
                asked << d.windowTitle() + u'|' + d.labelText() + u'|' + d.textValue();
                d.setTextValue(value);
                d.accept();
                if (then)
                    then();
            });
        };
        answer(u"1"_s, [&] { answer(u"5"_s); });
        TF_DocEdit::menuAction(form.positionMenu(), u"Neu nummerieren ab hier"_s)->trigger();
        EXPECT_EQ(form.lines()[u"S_ID"_s].asInteger(), 12) << "back on its line";
        // Renumbering everything proposes 1; the answer 0 raises no further question or error.
        answer(u"0"_s);
        TF_DocEdit::menuAction(form.positionMenu(), u"Neu nummerieren alles"_s)->trigger();
    });
    EXPECT_EQ(asked, (QStringList{u"Neuen Anfangswert eingeben|Neuer Anfangswert:|2"_s,
                                  u"Neuen Anfangswert eingeben|Neuer Anfangswert:|2"_s,
                                  u"Neuen Anfangswert eingeben|Neuer Anfangswert:|1"_s}));
    EXPECT_EQ(errors(), QStringList{u"Minimalwert muss >= 2 sein!"_s});
    std::vector<int> numbers;
    for (const auto& l : invoiceLines(1))
        numbers.push_back(l.posNr);
    EXPECT_EQ(numbers, (std::vector<int>{1000000, 2000000, 3000000})) << "5, 6 and then from 1";
}

TEST_F(RgEditForm, LineCommandsActOnKindsZeroToTwoAndTheTextOpensOnEnteringItsColumn) {
    addInvoice(1, u"*000001"_s, 1);
    addLineRow(11, 1, 1000000, 3); // a text line
    addLineRow(12, 1, 2000000, 0, 1, 100.0, {{u"S_PosTyp"_s, 0}, {u"S_MatID"_s, 7}});
    edit(u"*000001"_s, [&](TF_DocEdit& form) {
        auto& model = form.grid().gridModel();
        const int art = model.columnOf(u"S_PosArt"_s);
        // The text line (kind 3) shows no kind name and an olive background in its first cell; the
        // kind-0 line shows "Normal" and no background.
        EXPECT_EQ(model.index(0, art).data().toString(), QString());
        EXPECT_EQ(model.index(1, art).data().toString(), u"Normal"_s);
        EXPECT_EQ(model.index(0, 0).data(Qt::BackgroundRole).value<QBrush>().color(),
                  QColor(160, 160, 0));
        EXPECT_FALSE(model.index(1, 0).data(Qt::BackgroundRole).isValid());

        form.lines().first();
        form.grid().followCursor();
        // On the text line, F3 opens no picker, the copy command is disabled and the line menu's
        // condition is false.
        EXPECT_FALSE(pickerShown([&] { QTest::keyClick(&form.grid(), Qt::Key_F3); }));
        form.preparePositionMenu();
        EXPECT_FALSE(TF_DocEdit::menuAction(form.positionMenu(), u"Satz kopieren"_s)->isEnabled());
        EXPECT_FALSE(form.declaration().lineMenuWhen(form)) << "no special price on a text line";

        form.lines().last();
        form.grid().followCursor();
        // On the article line, the line menu's condition holds.
        EXPECT_TRUE(form.declaration().lineMenuWhen(form));
        // Entering the text column opens the rich-text editor; with Tab it
        // goes on to the price.
        bool opened = false;
        // The handler types the new text and marks the document modified, so closing the rich-text
        // editor writes it into the line.
        WhenModal<TF_DbRtf>([&](TF_DbRtf& editor) {
            opened = true;
            editor.editor().setPlainText(u"Neuer Text"_s);
            editor.editor().document()->setModified(true);
            editor.close();
        });
        form.grid().selectField(u"S_MengBez"_s);
        form.grid().setFocus();
        QTest::keyClick(&form.grid(), Qt::Key_Tab);
        // The editor opens through the event loop, so the test waits until it has run and the line
        // has left edit.
        EXPECT_TRUE(QTest::qWaitFor([&] { return opened && !form.lines().isEditing(); }));
        EXPECT_TRUE(opened);
        EXPECT_EQ(form.grid().selectedField(), u"S_EPreis"_s);
        EXPECT_FALSE(form.lines().isEditing());
    });
    EXPECT_TRUE(
        valueOf(kRechsatz, u"S_ID"_s, 12, u"S_Text"_s).toString().contains(u"Neuer Text"_s));
}

// "Artikel (F3)" fills the current line: on a stored line it takes the
// article's place, on a line begun with Insert it fills the new one; the red
// X of the navigator takes the article back while the line is not stored.
TEST_F(RgEditForm, TheArticleFillsTheCurrentLineAndTheRedXTakesItBack) {
    addInvoice(1, u"*000001"_s, 1);
    addLineRow(11, 1, 1000000);
    addLineRow(12, 1, 2000000);
    edit(u"*000001"_s, [&](TF_DocEdit& form) {
        Table& lines = form.lines();
        // The navigator's Cancel button is the red X.
        QToolButton* cancel = form.navigator().button(widgets::DbNavigator::Cancel);
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        form.focusGrid();
        choose(u"A_ID"_s, 7);
        // On a stored line, F3 fills that line in Edit state instead of adding one.
        QTest::keyClick(&form.grid(), Qt::Key_F3);
        EXPECT_EQ(lines.state(), table::TableState::Edit);
        EXPECT_EQ(lines[u"S_ID"_s].asInteger(), 11) << "the stored line, not a new one";
        EXPECT_EQ(lines[u"S_SrcNr"_s].asString(), u"A7"_s);
        // The red X restores the stored values, so the short text reads "Zeile 11" again.
        QTest::mouseClick(cancel, Qt::LeftButton);
        EXPECT_FALSE(lines.isEditing());
        EXPECT_EQ(lines[u"S_Kurztext"_s].asString(), u"Zeile 11"_s);

        // Back from the picker, as the window manager hands it over; a new
        // line before the second.
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        lines.locate({u"S_ID"_s}, {12});
        form.grid().followCursor();
        form.focusGrid();
        QTest::keyClick(&form.grid(), Qt::Key_Insert);
        ASSERT_EQ(lines.state(), table::TableState::Insert);
        choose(u"A_ID"_s, 7);
        QTest::keyClick(&form.grid(), Qt::Key_F3);
        EXPECT_EQ(lines.state(), table::TableState::Insert);
        EXPECT_EQ(lines[u"S_SrcNr"_s].asString(), u"A7"_s);
        QTest::mouseClick(cancel, Qt::LeftButton);
        EXPECT_FALSE(lines.isEditing());
    });
    EXPECT_EQ(invoiceLines(1).size(), 2u);
    EXPECT_EQ(lineValue(11, u"S_Kurztext"_s).toString(), u"Zeile 11"_s);
    EXPECT_EQ(lineValue(11, u"S_MatID"_s).toInt(), 0);
}

TEST_F(RgEditForm, ASpecialPriceGoesOnlyIntoAnObjectsArticle) {
    addRow(u"Artikel.DB"_s,
           {{u"A_ID"_s, 8}, {u"A_ObjID"_s, 5}, {u"A_ArtNo"_s, u"A7"_s}, {u"A_Preis1"_s, 3.0}});
    addInvoice(1, u"*000001"_s, 1);
    addLineRow(11, 1, 1000000, 0, 1, 4.5, {{u"S_PosTyp"_s, 0}, {u"S_MatID"_s, 8}});
    addLineRow(12, 1, 2000000, 0, 1, 4.5, {{u"S_PosTyp"_s, 0}, {u"S_MatID"_s, 7}});
    presenter.answers = {true, true};
    edit(u"*000001"_s, [&](TF_DocEdit& form) {
        // The action is taken from the line menu once and triggered on each located line.
        QAction* remember =
            TF_DocEdit::menuAction(form.lineMenu(), u"Preis als Sonderpreis merken"_s);
        form.lines().locate({u"S_ID"_s}, {11});
        remember->trigger();
        form.lines().locate({u"S_ID"_s}, {12});
        remember->trigger();
    });
    // Both lines ask the question and get yes, but only the object's article 8 takes 4.5; article
    // 7 keeps its price.
    EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Question),
              QStringList(2, u"Artikelpreis als Sonderpreis in Objekt-Artikeldatei eintragen?"_s));
    EXPECT_DOUBLE_EQ(valueOf(u"Artikel.DB"_s, u"A_ID"_s, 8, u"A_Preis1"_s).toDouble(), 4.5);
    EXPECT_NE(valueOf(u"Artikel.DB"_s, u"A_ID"_s, 7, u"A_Preis1"_s).toDouble(), 4.5);
}

} // namespace

namespace {

// "Abbrechen" on the head of a one-line invoice of 100,00 after `type`
// changed the head (and maybe stored the line): the head is in browse state.
class CancelledHead : public RgEditForm {
protected:
    // The head is put in edit before type runs, and cancelCurrent is called while it may still
    // hold changes. The invoice written by addInvoice stores no sums, so the head starts at 0.
    void cancelAfter(const std::function<void(TF_DocEdit&, Table& head)>& type) {
        addInvoice(1, u"*000001"_s, 1);
        addLineRow(11, 1, 1000000, 0, 1, 100.0);
        edit(u"*000001"_s, [&](TF_DocEdit& form) {
            Table& head = form.head();
            head.edit();
            type(form, head);
            form.cancelCurrent();
            EXPECT_FALSE(head.isEditing());
        });
        EXPECT_TRUE(errors().isEmpty()) << errors().join(u'|').toStdString();
    }
};

// What was typed into the head goes back, not the totals of the lines already
// stored: the stored head and lines agree afterwards.
TEST_F(CancelledHead, KeepsTheSumsOfTheStoredLines) {
    // Posting the line at price 30 writes it, and its new sums wait in the head, which is still in
    // edit.
    cancelAfter([](TF_DocEdit& form, Table& head) {
        head[u"R_Buchtext"_s] = u"getippt"_s;
        Table& lines = form.lines();
        lines.edit();
        lines[u"S_EPreis"_s] = 30.0;
        lines.post();
        ASSERT_TRUE(head.isEditing()) << "the new sums wait in the head";
    });
    // After the cancel, the stored head holds the sums of the stored line, 1 x 30, with Brutto
    // equal to Netto plus tax; the typed R_Buchtext is gone.
    EXPECT_DOUBLE_EQ(stored(u"R_Netto"_s).toDouble(), 30.0);
    EXPECT_DOUBLE_EQ(stored(u"R_Brutto"_s).toDouble(),
                     stored(u"R_Netto"_s).toDouble() + stored(u"R_Mwst"_s).toDouble());
    EXPECT_GT(stored(u"R_Mwst"_s).toDouble(), 0.0);
    EXPECT_EQ(stored(u"R_Buchtext"_s).toString(), QString()) << "the typing went back";
}

// A total typed into the head is typing like any other: it goes back, and the
// stored head stays as it was, also where its lines would give other sums.
TEST_F(CancelledHead, TakesBackATypedTotal) {
    // The typed 999 is taken back, and the sums stay 0 even though the line of 100 would give
    // others.
    cancelAfter([](TF_DocEdit&, Table& head) { head[u"R_Brutto"_s] = 999.0; });
    EXPECT_DOUBLE_EQ(stored(u"R_Brutto"_s).toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(stored(u"R_Netto"_s).toDouble(), 0.0);
}

TEST_F(RgEditForm, DownAfterTheLastLinePostsItAndStartsTheNextAtItsQuantity) {
    addInvoice(1, u"*000001"_s, 1);
    edit(u"*000001"_s, [&](TF_DocEdit& form) {
        Table& lines = form.lines();
        form.focusGrid();
        // Down in an invoice without lines starts a new line and puts the cursor in the quantity
        // column.
        QTest::keyClick(&form.grid(), Qt::Key_Down);
        ASSERT_EQ(lines.state(), table::TableState::Insert);
        EXPECT_EQ(form.grid().selectedField(), u"S_Menge"_s);
        lines[u"S_EPreis"_s] = 10.0;
        // Down on a new line posts it and starts the next one.
        QTest::keyClick(&form.grid(), Qt::Key_Down);
        EXPECT_EQ(lines.state(), table::TableState::Insert) << "the next line";
        EXPECT_EQ(invoiceLines(1).size(), 1u) << "the first one posted";
        lines[u"S_EPreis"_s] = 20.0;
        form.postAll();
    });
    const auto lines = invoiceLines(1);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].posNr, 1000000);
    EXPECT_EQ(lines[1].posNr, 2000000);
    // The positions count up as 1000000 and 2000000, and the head's net 30 is 10 + 20.
    EXPECT_DOUBLE_EQ(headValue(u"Rechkopf.DB"_s, 1, u"R_Netto"_s).toDouble(), 30.0);
}

} // namespace

namespace {

TEST_F(RgEditForm, InsertPutsTheNewLineBeforeTheCurrentOneAndTheKeysMoveBetweenHeadAndGrid) {
    addInvoice(1, u"*000001"_s, 1);
    addLineRow(11, 1, 1000000);
    addLineRow(12, 1, 2000000);
    edit(u"*000001"_s, [&](TF_DocEdit& form) {
        form.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        Table& lines = form.lines();
        lines.locate({u"S_ID"_s}, {12});
        form.grid().followCursor();
        form.focusGrid();
        // Insert on the second line numbers the new line halfway into the gap before it.
        QTest::keyClick(&form.grid(), Qt::Key_Insert);
        ASSERT_EQ(lines.state(), table::TableState::Insert);
        EXPECT_EQ(lines[u"S_PosNr"_s].asInteger(), 1010000) << "1.01, before the 2";
        lines.cancel();
        // Ctrl+PageUp leaves the grid for the head's object field and disables the navigator;
        // Ctrl+PageDown goes back to the grid and enables it.
        QTest::keyClick(&form.grid(), Qt::Key_PageUp, Qt::ControlModifier);
        EXPECT_EQ(QApplication::focusWidget(), form.fieldEditor(u"R_ObjektNr"_s));
        EXPECT_FALSE(form.navigator().isEnabled()) << "a head field greys the line controls";
        QTest::keyClick(form.fieldEditor(u"R_ObjektNr"_s), Qt::Key_PageDown, Qt::ControlModifier);
        EXPECT_EQ(QApplication::focusWidget(), &form.grid());
        EXPECT_TRUE(form.navigator().isEnabled());
    });
}

} // namespace

namespace {

TEST_F(RgEditForm, TheGridShowsOnlyTheInvoicesOwnLines) {
    addInvoice(1, u"*000001"_s, 1);
    addInvoice(2, u"*000002"_s, 1);
    addLineRow(11, 1, 1000000);
    addLineRow(21, 2, 1000000);
    addLineRow(22, 2, 2000000);
    // The grid is limited to the open invoice's lines: 2 for invoice 2, then 1 for invoice 1.
    edit(u"*000002"_s, [&](TF_DocEdit& form) { EXPECT_EQ(form.grid().gridModel().rowCount(), 2); });
    edit(u"*000001"_s, [&](TF_DocEdit& form) { EXPECT_EQ(form.grid().gridModel().rowCount(), 1); });
}

} // namespace

namespace {

TEST_F(RgEditForm, TheNavigatorsInsertGoesBeforeTheLineClickedWhileANewLineWasFilled) {
    addInvoice(1, u"*000001"_s, 1);
    // The lines are 10 and 11 in whole positions, leaving room below the first.
    addLineRow(11, 1, 10000000);
    addLineRow(12, 1, 11000000);
    edit(u"*000001"_s, [&](TF_DocEdit& form) {
        form.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        Table& lines = form.lines();
        form.focusGrid();
        QTest::keyClick(&form.grid(), Qt::Key_Up);
        ASSERT_EQ(FieldInt(lines, u"S_ID"_s), 11);
        QToolButton* insert = form.navigator().button(widgets::DbNavigator::Insert);
        QTest::mouseClick(insert, Qt::LeftButton);
        ASSERT_EQ(lines.state(), table::TableState::Insert);
        EXPECT_EQ(lines[u"S_PosNr"_s].asInteger(), 1000000) << "1, before the 10";
        // The first row still shows the 10 while the new line is filled.
        form.grid().setCurrentIndex(form.grid().gridModel().index(0, 0));
        ASSERT_EQ(FieldInt(lines, u"S_ID"_s), 11) << "the line clicked";
        QTest::mouseClick(insert, Qt::LeftButton);
        EXPECT_TRUE(errors().isEmpty()) << errors().join(u"; "_s).toStdString();
        ASSERT_EQ(lines.state(), table::TableState::Insert);
        EXPECT_EQ(lines[u"S_PosNr"_s].asInteger(), 2000000) << "2, between the 1 and the 10";
        lines.cancel();
    });
}

} // namespace

namespace {

// A one-line manual invoice (line 1): the navigator's insert finds no number
// before the first line and says what to do instead; a double-click below
// the line starts a new one at the end, numbered 2.
TEST_F(RgEditForm, ALineIsAddedAtTheEndOfAOneLineInvoiceWhereNoNumberIsFreeBeforeIt) {
    addInvoice(1, u"*000001"_s, 1);
    addLineRow(11, 1, 1000000);
    edit(u"*000001"_s, [&](TF_DocEdit& form) {
        form.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        Table& lines = form.lines();
        form.focusGrid();
        // With the only line at 1, no number is free before it, so Insert refuses with one error
        // pointing to a double-click and starts no line.
        QTest::mouseClick(form.navigator().button(widgets::DbNavigator::Insert), Qt::LeftButton);
        ASSERT_EQ(errors().size(), 1);
        EXPECT_TRUE(errors().first().contains(u"Doppelklick unter die letzte Zeile"_s))
            << errors().first().toStdString();
        EXPECT_NE(lines.state(), table::TableState::Insert);

        widgets::DataGrid& grid = form.grid();
        const QRect last = grid.visualRect(grid.gridModel().index(0, 0));
        // A double-click 20 pixels below the last row starts a new line at the end, numbered 2,
        // with the cursor on the quantity.
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {},
                           QPoint(last.center().x(), last.bottom() + 20));
        ASSERT_EQ(lines.state(), table::TableState::Insert);
        EXPECT_EQ(lines[u"S_PosNr"_s].asInteger(), 2000000) << "after the last line";
        EXPECT_EQ(grid.selectedField(), u"S_Menge"_s);
        lines[u"S_EPreis"_s] = 30.0;
        form.postAll();
    });
    const auto lines = invoiceLines(1);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].posNr, 2000000);
}

// Enter after the price of the last line writes the line and stays on it,
// so the short text typed next under the grid goes into that line (and is
// its printed text); on a line with one after it, Enter goes on to the next.
TEST_F(RgEditForm, EnterAfterThePriceOfTheLastLineKeepsWhatIsTypedNextInThatLine) {
    addInvoice(1, u"*000001"_s, 1);
    addLineRow(11, 1, 1000000);
    addLineRow(12, 1, 2000000, 0, 1, 0.0, {{u"S_Kurztext"_s, QString()}});
    edit(u"*000001"_s, [&](TF_DocEdit& form) {
        form.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        Table& lines = form.lines();
        widgets::DataGrid& grid = form.grid();
        const int price = grid.gridModel().columnOf(u"S_EPreis"_s);
        // Return after the price of the first line moves to the next line's quantity;
        // processEvents lets the queued move finish before the checks.
        gridtyping::TypeIntoCell(grid, grid.gridModel().index(0, price), u"12"_s);
        gridtyping::PressReturn();
        QApplication::processEvents();
        EXPECT_EQ(FieldInt(lines, u"S_ID"_s), 12) << "the next line";
        EXPECT_EQ(grid.selectedField(), u"S_Menge"_s);

        gridtyping::TypeIntoCell(grid, grid.gridModel().index(1, price), u"30"_s);
        gridtyping::PressReturn();
        QApplication::processEvents();
        EXPECT_NE(lines.state(), table::TableState::Insert) << "no new line after the last";
        EXPECT_EQ(FieldInt(lines, u"S_ID"_s), 12);
        auto* shortText = form.fieldEditorAs<widgets::DbEdit>(u"S_Kurztext"_s);
        ASSERT_NE(shortText, nullptr);
        shortText->setFocus();
        QTest::keyClicks(shortText, u"Sonderreinigung"_s);
        QTest::keyClick(shortText, Qt::Key_Tab);
        form.postAll();
    });
    const auto lines = invoiceLines(1);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].kurztext, u"Sonderreinigung"_s);
    EXPECT_DOUBLE_EQ(lineValue(12, u"S_EPreis"_s).toDouble(), 30.0);
    EXPECT_EQ(lineValue(12, u"S_Text"_s).toString(), u"Sonderreinigung"_s);
    EXPECT_DOUBLE_EQ(lineValue(11, u"S_EPreis"_s).toDouble(), 12.0);
}

// Enter through a line's columns moves from column to column: it passes the
// text column without opening the long text, so no Enter ever lands in it as
// a line break. What is typed there is the short text, stopped at its 40
// characters, and the long text follows it.
TEST_F(RgEditForm, EnterThroughTheColumnsTypesTheShortTextAndNeverBreaksTheLongText) {
    addInvoice(1, u"*000001"_s, 1);
    addLineRow(11, 1, 1000000, 0, 1, 0.0, {{u"S_Kurztext"_s, QString()}});
    bool opened = false;
    // The waiter starts as nullptr, so the delete below does nothing if the body ends before
    // queuing the handler.
    QTimer* waiter = nullptr;
    edit(u"*000001"_s, [&](TF_DocEdit& form) {
        form.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        // If the long-text editor ever opens, this handler flags it and closes it.
        waiter = WhenModal<TF_DbRtf>([&](TF_DbRtf& editor) {
            opened = true;
            editor.close();
        });
        widgets::DataGrid& grid = form.grid();
        const auto& model = grid.gridModel();
        // Return after the unit moves on to the text column without opening the long text.
        gridtyping::TypeIntoCell(grid, model.index(0, model.columnOf(u"S_MengBez"_s)), u"Std"_s);
        gridtyping::PressReturn();
        QApplication::processEvents();
        EXPECT_EQ(grid.selectedField(), u"S_Kurztext"_s);
        // The keys go on to the grid as they come: the first opens the cell.
        for (const QChar ch : u"Sonderreinigung Tiefgarage nach Wasserschaden"_s) {
            // Each key goes to the current focus widget, because the first one opens the cell
            // editor and moves the focus to it.
            QWidget* target = QApplication::focusWidget();
            ASSERT_NE(target, nullptr) << "the keys went elsewhere";
            QTest::keyClick(target, ch.toLatin1());
            QApplication::processEvents();
        }
        auto* cell = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(cell, nullptr);
        // The 45 typed characters stop at 40: "Sonderreinigung" (15), " Tiefgarage" (26), " nach"
        // (31) and " Wassersc" (40).
        EXPECT_EQ(cell->text(), u"Sonderreinigung Tiefgarage nach Wassersc"_s);
        gridtyping::PressReturn();
        QApplication::processEvents();
        EXPECT_EQ(grid.selectedField(), u"S_EPreis"_s);
        gridtyping::TypeIntoCell(grid, model.index(0, model.columnOf(u"S_EPreis"_s)), u"85"_s);
        gridtyping::PressReturn();
        QApplication::processEvents();
        form.postAll();
    });
    // The long text never came: its waiter goes, before another test's editor.
    if (!opened)
        delete waiter;
    EXPECT_FALSE(opened);
    const QString typed = u"Sonderreinigung Tiefgarage nach Wassersc"_s;
    EXPECT_EQ(lineValue(11, u"S_Kurztext"_s).toString(), typed);
    // The long text is the same 40 characters, so no Return reached it as a line break.
    EXPECT_EQ(lineValue(11, u"S_Text"_s).toString(), typed) << "no line break, no other text";
    EXPECT_EQ(lineValue(11, u"S_MengBez"_s).toString(), u"Std"_s);
    EXPECT_DOUBLE_EQ(lineValue(11, u"S_EPreis"_s).toDouble(), 85.0);
}

} // namespace

namespace {

// A new line 1.01 between the lines 1 and 2, its quantity typed into the
// grid, and the user moves on: Tab through the unit into the text column,
// whose editor posts the line; the navigator's tick; a click on the line's
// text. Each time the cell editor hands its text over before the line is
// written, and nothing of the grid writes into rows that the post has made
// out of date (Qt says so by "commitData called with an editor that does not
// belong to this view").
TEST_F(RgEditForm, TheQuantityTypedIntoANewLineIsHandedOverHoweverTheUserMovesOn) {
    using Script = std::function<void(TF_DocEdit&)>;
    // Each character goes to whatever has focus at that moment, with events processed in between,
    // because the first key opens the cell editor.
    const auto typeAndTab = [](const QString& typed) {
        for (const QChar ch : typed) {
            QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
            QApplication::processEvents();
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::processEvents();
    };
    const struct {
        const char* way;
        Script moveOn;
        QString unit;
        bool textOpens;
    } cases[] = {
        {"Tab through the unit into the text",
         [&](TF_DocEdit&) {
             typeAndTab(u"3"_s);
             typeAndTab(u"Std"_s);
         },
         u"Std"_s, true},
        {"the navigator's tick",
         [](TF_DocEdit& form) {
             QTest::keyClick(QApplication::focusWidget(), '3');
             QTest::mouseClick(form.navigator().button(widgets::DbNavigator::Post), Qt::LeftButton);
             QApplication::processEvents();
         },
         QString(), false},
        {"a click on the line's text",
         [](TF_DocEdit& form) {
             QTest::keyClick(QApplication::focusWidget(), '3');
             QTest::mouseClick(form.lineText().viewport(), Qt::LeftButton);
             QApplication::processEvents();
         },
         QString(), true},
    };
    int id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        ++id;
        addInvoice(id, u"*00000%1"_s.arg(id), 1);
        addLineRow(10 * id + 1, id, 1000000);
        addLineRow(10 * id + 2, id, 2000000);
        // Created before the editor opens, so the log keeps every Qt warning raised while the form
        // lives.
        const QtWarningLog log;
        QList<int> textOpenedOn;
        edit(u"*00000%1"_s.arg(id), [&](TF_DocEdit& form) {
            form.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
            Table& lines = form.lines();
            widgets::DataGrid& grid = form.grid();
            lines.locate({u"S_ID"_s}, {10 * id + 2});
            grid.followCursor();
            form.focusGrid();
            // Insert on the second line starts 1010000 (1.01) and puts the cursor in the quantity
            // column.
            QTest::keyClick(&grid, Qt::Key_Insert);
            ASSERT_EQ(lines.state(), table::TableState::Insert);
            ASSERT_EQ(grid.selectedField(), u"S_Menge"_s);
            // The handler records the position number of the current line when the text editor
            // opens, so it shows which line the text editor served.
            QTimer* waiter = WhenModal<TF_DbRtf>([&](TF_DbRtf& editor) {
                textOpenedOn.append(FieldInt(lines, u"S_PosNr"_s));
                editor.btnCloseClick();
            });
            c.moveOn(form);
            if (textOpenedOn.isEmpty())
                delete waiter;
            EXPECT_EQ(textOpenedOn, c.textOpens ? QList<int>{1010000} : QList<int>{});
            const QWidget* focus = QApplication::focusWidget();
            EXPECT_TRUE(!focus || focus->isVisible()) << "no hidden cell editor takes the keys";
            form.postAll();
        });
        EXPECT_TRUE(errors().isEmpty()) << errors().join(u"; "_s).toStdString();
        EXPECT_TRUE(kitErrors.isEmpty()) << kitErrors.join(u"; "_s).toStdString();
        EXPECT_TRUE(log.warnings().filter(u"does not belong"_s).isEmpty())
            << log.warnings().join(u"; "_s).toStdString();
        // The stored lines of this invoice are read through the S_IRef index, limited to ref id,
        // in position order.
        auto stored = open(kRechsatz);
        stored->setIndexName(u"S_IRef"_s);
        stored->setRange({id}, {id});
        QStringList shown;
        for (stored->first(); !stored->eof() && !stored->isEmpty(); stored->next())
            shown << u"%1 %2 %3"_s.arg(FieldInt(*stored, u"S_PosNr"_s))
                         .arg(FieldFloat(*stored, u"S_Menge"_s))
                         .arg(FieldText(*stored, u"S_MengBez"_s));
        // The new line holds the typed 3, and the unit only in the Tab case; the two old lines
        // keep quantity 1.
        EXPECT_EQ(shown, (QStringList{u"1000000 1 "_s, u"1010000 3 "_s + c.unit, u"2000000 1 "_s}));
    }
}

} // namespace
