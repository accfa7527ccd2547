/*
 * Tests the invoice-template editor, the modal TF_DocEdit that ShowRgvEditForm opens, against a
 * fixture of templates, objects and activities. Each test seeds rows with addRow, addTemplate and
 * addTemplateLine, then calls editTemplate, which registers a WhenModal handler that scripts the
 * form while ShowRgvEditForm runs its modal loop. Pickers opened from the form (TF_DbSelect,
 * TF_Kalender, TF_DbRtf) are answered by further WhenModal handlers, registered before the key or
 * button that opens them. After the editor closes, stored, storedLine and lineCount read back what
 * was written, and errors() and kitErrors hold the messages shown. A parameterized suite deletes
 * the template from a second session and counts the messages for each way of leaving the editor.
 */
#include "commercial/billing/rgvtables.h"
#include "commercial/gui/billing/tf_rgvedit.h"
#include "commercial/gui/editors/tf_docedit.h"
#include "commercial/gui/rgeditfixture.h"
#include "commercial/invoicing/invoiceediting.h"
#include "commercial/rgvfixture.h"
#include "core/files/programdirs.h"
#include "masterdata/dialogs/tf_dbrtf.h"
#include "masterdata/dialogs/tf_dbselect.h"
#include "masterdata/dialogs/tf_kalender.h"
#include "platform/table/database.h"
#include "platform/table/session.h"
#include "platform/table/tableerror.h"
#include "platform/table/values.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbedit.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using rgedittest::WhenModal;
using rgvtest::kHeads;
using rgvtest::kLines;

namespace {

// The template editor on the editor's client: object 500 ("HAUS AM SEE") of
// customer 100 with its payment term; activity 77 planned there, activity 78
// not; the calculation modes.
class RgvEditor : public rgvtest::RgvTemplatesOn<rgedittest::RgEdit> {
protected:
    void SetUp() override {
        RgvTemplatesOn::SetUp();
        // Both activities get the same base data, so only planActivity below tells them apart for
        // the tests of planned and unplanned activities.
        for (int nr : {77, 78})
            addRow(u"Taetig.DB"_s, {{u"T_ID"_s, nr},
                                    {u"T_Nr"_s, nr},
                                    {u"T_Match"_s, u"Tätigkeit %1"_s.arg(nr)},
                                    {u"T_BasisEinheit"_s, u"Std."_s},
                                    {u"T_BasisPreis"_s, 30.0}});
        planActivity(500, 77);
        // The rows were written after the fixture opened its tables, so each active table is
        // refreshed before an editor reads it.
        for (table::Table* t : dm->tables())
            RefreshIfActive(*t);
    }
    // Opens the editor on the template (0: a new one), runs the script and
    // closes it; the editor's answer comes back.
    int editTemplate(int id, std::function<void(TF_DocEdit&)> script) {
        bool ran = false;
        // The handler is registered before ShowRgvEditForm because that call blocks in the form's
        // modal loop, and the script runs inside that loop.
        WhenModal<TF_DocEdit>([&](TF_DocEdit& form) {
            ran = true;
            script(form);
            // A script may already have closed the form, for example when a deleted template
            // closes it. Accepting only a visible form keeps that outcome for the tests to check.
            if (form.isVisible())
                form.accept();
        });
        const int result = ShowRgvEditForm(id);
        // Without this check, a form that never became modal would skip the script and let every
        // expectation inside it pass unseen.
        EXPECT_TRUE(ran);
        return result;
    }
    // In the tests below, Alt+W on a field editor opens that field's picker. The ASSERT only
    // returns from this helper, so a null editor fails the test but does not stop it.
    static void altW(QWidget* editor) {
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_W, Qt::AltModifier);
    }
    // Chooses the row whose field holds value in the next picker.
    static void choose(const QString& field, const QVariant& value) {
        // The value is captured by copy because the handler runs later, after choose has returned.
        // A failed locate prints the value that was sought.
        WhenModal<TF_DbSelect>([=](TF_DbSelect& d) {
            EXPECT_TRUE(d.lookupTable()->locate({field}, {value}))
                << value.toString().toStdString();
            d.btnOK()->click();
        });
    }
    // The key goes to the grid and not to the focused widget, so grid shortcuts are reached
    // wherever the focus is.
    static void key(TF_DocEdit& form, int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(&form.grid(), Qt::Key(k), mods);
    }
};

TEST_F(RgvEditor, ANewTemplateTakesItsNumberFromTheObjectChosen) {
    int first = 0;
    // The editor's answer for a new template is the id it stored, and stored and storedLine later
    // read back by that id.
    first = editTemplate(0, [&](TF_DocEdit& form) {
        EXPECT_EQ(form.windowTitle(), u"Rechnungsvorlage erfassen"_s);
        EXPECT_EQ(form.focusWidget(), form.fieldEditor(u"R_ObjektNr"_s));
        // This registers the handler for the object picker that the Alt+W on the next line opens.
        choose(u"O_Nr"_s, 500);
        altW(form.fieldEditor(u"R_ObjektNr"_s));
        // The number is built from object 500 and a running suffix, giving RV500_01 because object
        // 500 has no template yet.
        EXPECT_EQ(form.fieldEditorAs<QLineEdit>(u"R_Nr"_s)->text(), u"RV500_01"_s);
    });
    EXPECT_EQ(stored(first, u"R_Nr"_s).toString(), u"RV500_01"_s);
    EXPECT_EQ(stored(first, u"R_OMatch"_s).toString(), u"HAUS AM SEE"_s);
    EXPECT_EQ(stored(first, u"R_ZahlBedNettoTage"_s).toInt(), 14);
    const int second = editTemplate(0, [&](TF_DocEdit& form) {
        choose(u"O_Nr"_s, 500);
        altW(form.fieldEditor(u"R_ObjektNr"_s));
    });
    // The second new template gets its own id and the next suffix, 02, while the first keeps 01.
    EXPECT_NE(second, first);
    EXPECT_EQ(stored(second, u"R_Nr"_s).toString(), u"RV500_02"_s);
    EXPECT_EQ(stored(first, u"R_Nr"_s).toString(), u"RV500_01"_s) << "a new template stays";
}

TEST_F(RgvEditor, TheGridNeedsAnObject) {
    editTemplate(0, [&](TF_DocEdit& form) {
        // Entering the grid before any object is chosen must be refused.
        form.grid().setFocus();
        // The refusal comes from the queued focus change; a loaded machine may take a while.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !errors().isEmpty(); }, 5000));
        EXPECT_EQ(errors(), QStringList{u"Sie müssen eine gültige Objektnummer eingeben!"_s});
        // After the refusal the focus goes back to the object field, and no line has been created.
        EXPECT_EQ(form.focusWidget(), form.fieldEditor(u"R_ObjektNr"_s));
        EXPECT_FALSE(form.hasLines());
        choose(u"O_Nr"_s, 500);
        altW(form.fieldEditor(u"R_ObjektNr"_s));
        form.focusGrid();
        EXPECT_EQ(form.focusWidget(), &form.grid());
    });
    // Entering the grid again with an object set adds no second message.
    EXPECT_EQ(errors().size(), 1);
}

// Offer A-31 of object 500 with its terms and texts, two lines.
class RgvEditorCopies : public RgvEditor {
protected:
    void SetUp() override {
        RgvEditor::SetUp();
        // Offer head 31 carries number A-31 and object 500. Its customer, payment term and head
        // text are filled in by an edit and post on the offer table.
        addSourceHead(u"Angkopf.DB"_s, 31, u"A-31"_s, 500);
        auto offer = open(u"Angkopf.DB"_s);
        ASSERT_TRUE(offer->locate({u"R_ID"_s}, {31}));
        offer->edit();
        (*offer)[u"R_KundenNr"_s] = 100;
        (*offer)[u"R_ZahlBed"_s] = u"14 Tage netto"_s;
        (*offer)[u"R_KopfText"_s] = u"Kopf"_s;
        offer->post();
        // This handle is dropped before the offer lines are added and the editor opens.
        offer.reset();
        // These are two lines on offer 31, and the test expects both of them in the template's
        // grid.
        addSourceLine(u"AngSatz.DB"_s, 31, {1, 1000000, 0, 2});
        addSourceLine(u"AngSatz.DB"_s, 31, {2, 2000000, 3, 0});
    }
};

TEST_F(RgvEditorCopies, AnOfferIntoANewTemplateBringsItsHeadButNoNumberAndOnlyForNewOnes) {
    const int id = editTemplate(0, [&](TF_DocEdit& form) {
        EXPECT_TRUE(form.copyEnabled());
        EXPECT_TRUE(form.button(u"Vorlage (F6)"_s)->isEnabled());
        QMenu* menu = form.copyMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->defaultAction()->text(), u"Rechnungs&vorlage übernehmen"_s);
        // The count covers every entry of the copy menu, so adding or removing a copy source
        // changes it.
        EXPECT_EQ(menu->actions().size(), 12);
        // The offer picker answers the menu action triggered below by choosing A-31.
        WhenModal<TF_DbSelect>([](TF_DbSelect& d) {
            EXPECT_TRUE(d.lookupTable()->locate({u"R_Nr"_s}, {u"A-31"_s}));
            d.btnOK()->click();
        });
        TF_DocEdit::menuAction(menu, u"&Angebot übernehmen"_s)->trigger();
        EXPECT_EQ(form.grid().gridModel().rowCount(), 2);
    });
    EXPECT_TRUE(errors().isEmpty()) << errors().join(u'|').toStdString();
    EXPECT_EQ(stored(id, u"R_ObjektNr"_s).toInt(), 500);
    EXPECT_EQ(stored(id, u"R_KundenNr"_s).toInt(), 100);
    EXPECT_EQ(stored(id, u"R_ZahlBed"_s).toString(), u"14 Tage netto"_s);
    EXPECT_EQ(stored(id, u"R_KopfText"_s).toString(), u"Kopf"_s);
    // The offer's number A-31 is not taken over, so the template is stored without a number.
    EXPECT_EQ(stored(id, u"R_Nr"_s).toString(), QString());
    EXPECT_EQ(lineCount(id), 2);
    // An existing template has no copy menu, by button or key.
    editTemplate(id, [&](TF_DocEdit& form) {
        EXPECT_FALSE(form.copyEnabled());
        EXPECT_FALSE(form.button(u"Vorlage (F6)"_s)->isEnabled());
        bool picked = false;
        // WhenModal hands back the timer that waits for the dialog. Deleting it at the end keeps
        // this handler from answering a later dialog when no picker opened here.
        QTimer* waiter = WhenModal<TF_DbSelect>([&](TF_DbSelect& d) {
            picked = true;
            d.btnCancel()->click();
        });
        form.showCopyMenu();
        QTest::keyClick(form.fieldEditor(u"R_OName1"_s), Qt::Key_F6);
        // Neither showCopyMenu nor F6 in a head field opened a picker for the existing template.
        EXPECT_FALSE(picked);
        delete waiter;
    });
    EXPECT_EQ(lineCount(id), 2);
}

TEST_F(RgvEditor, ActivityModesAreRefusedForActivitiesNotPlannedAtTheObject) {
    addTemplate(1, u"RV500_01"_s, 500);
    addTemplateLine(1, 1, 1000000, 1, 30.0,
                    {{u"S_PosTyp"_s, 1},
                     {u"S_SrcNr"_s, u"77"_s},
                     {u"S_MatID"_s, 77},
                     {u"S_Origin"_s, 8},
                     {u"S_Rechmode"_s, 2}});
    addTemplateLine(2, 1, 2000000, 1, 10.0, {{u"S_PosTyp"_s, 4}});
    editTemplate(1, [&](TF_DocEdit& form) {
        ASSERT_TRUE(form.lines().locate({u"S_ID"_s}, {1}));
        // The line is made current in the lines table, then showTablesAgain lets the form pick it
        // up before the line button or field acts on it.
        form.showTablesAgain();
        choose(u"T_ID"_s, 78);
        form.runLineButton(u"Leistung (F4)"_s);
        EXPECT_EQ(errors(), QStringList{RgvRechmodeRefusedText});
        // The refused activity 78 leaves the line's source 77 unchanged.
        EXPECT_EQ(FieldText(form.lines(), u"S_SrcNr"_s), u"77"_s) << "the line stays";

        ASSERT_TRUE(form.lines().locate({u"S_ID"_s}, {2}));
        form.showTablesAgain();
        auto* mode = form.fieldEditorAs<QComboBox>(u"S_Rechmode"_s);
        ASSERT_NE(mode, nullptr);
        EXPECT_TRUE(mode->isEnabled());
        // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so the
        // signal is emitted by hand to run the editor's handler.
        mode->setCurrentIndex(2);
        Q_EMIT mode->activated(2);
        // The mode is refused on a line without an activity, and the field falls back to 0.
        EXPECT_EQ(FieldInt(form.lines(), u"S_Rechmode"_s), 0);
        EXPECT_EQ(errors().size(), 2);
    });
    EXPECT_EQ(storedLine(1, u"S_MatID"_s).toInt(), 77);
    EXPECT_EQ(storedLine(2, u"S_Rechmode"_s).toInt(), 0);
}

// A monthly template must not bill 0,00: the activity fills the price as in
// the invoice editor, and the quantity typed multiplies it.
TEST_F(RgvEditor, AnActivityBringsItsPriceAsInTheInvoiceEditor) {
    addRow(u"Taetig.DB"_s, {{u"T_ID"_s, 79},
                            {u"T_Nr"_s, 79},
                            {u"T_Match"_s, u"Glasreinigung"_s},
                            {u"T_BasisEinheit"_s, u"Std."_s},
                            {u"T_BasisPreis"_s, 28.5}});
    addTemplate(1, u"RV500_01"_s, 500);
    // The line starts at price 0,00, so any price asserted later must come from the activity.
    addTemplateLine(1, 1, 1000000, 1, 0.0, {{u"S_PosTyp"_s, 4}});
    editTemplate(1, [&](TF_DocEdit& form) {
        EXPECT_EQ(form.windowTitle(), u"Rechnungsvorlage bearbeiten"_s);
        ASSERT_TRUE(form.lines().locate({u"S_ID"_s}, {1}));
        form.showTablesAgain();
        choose(u"T_ID"_s, 79);
        form.runLineButton(u"Leistung (F4)"_s);
        EXPECT_TRUE(errors().isEmpty());
        // The activity's base price of 28,50 replaces the line's 0,00.
        EXPECT_DOUBLE_EQ(form.lines()[u"S_EPreis"_s].asFloat(), 28.5);
        form.lines()[u"S_Menge"_s] = 4;
        form.lines().post();
    });
    EXPECT_DOUBLE_EQ(storedLine(1, u"S_EPreis"_s).toDouble(), 28.5);
    // The quantity 4 times the price 28,50 gives 114,00. As the only line, it also makes up the
    // head's net sum.
    EXPECT_DOUBLE_EQ(storedLine(1, u"S_Netto"_s).toDouble(), 114.0);
    EXPECT_EQ(storedLine(1, u"S_Kurztext"_s).toString(), u"Glasreinigung"_s);
    EXPECT_DOUBLE_EQ(stored(1, u"R_Netto"_s).toDouble(), 114.0);
}

TEST_F(RgvEditor, ArticleKeepsTheLinesSourceAndF7IsSwallowed) {
    addTemplate(1, u"RV500_01"_s, 500);
    // These source fields are checked unchanged after the article is picked again.
    addTemplateLine(1, 1, 1000000, 1, 10.0,
                    {{u"S_Quelle"_s, 1},
                     {u"S_QuellNr"_s, u"A-31"_s},
                     {u"S_RefID"_s, 5},
                     {u"S_PosTyp"_s, 0},
                     {u"S_MatID"_s, 7}});
    editTemplate(1, [&](TF_DocEdit& form) {
        form.focusGrid();
        choose(u"A_ID"_s, 7);
        // F3 in the grid takes article 7 from the picker registered just before.
        key(form, Qt::Key_F3);
        EXPECT_EQ(FieldText(form.lines(), u"S_Kurztext"_s), u"Reiniger"_s)
            << "the same article fills the line again";
        bool picked = false;
        QTimer* waiter = WhenModal<TF_DbSelect>([&](TF_DbSelect& d) {
            picked = true;
            d.btnCancel()->click();
        });
        // F7 is swallowed in this editor, so the picker's handler stays unused.
        key(form, Qt::Key_F7);
        EXPECT_FALSE(picked);
        delete waiter;
    });
    EXPECT_EQ(storedLine(1, u"S_Quelle"_s).toInt(), 1);
    EXPECT_EQ(storedLine(1, u"S_QuellNr"_s).toString(), u"A-31"_s);
    EXPECT_EQ(storedLine(1, u"S_RefID"_s).toInt(), 5);
    // The article choice sets S_Origin to 3, while the three source fields set above keep their
    // values.
    EXPECT_EQ(storedLine(1, u"S_Origin"_s).toInt(), 3);
}

TEST_F(RgvEditor, NotBeforeAndCalculateRecomputeAtTheTemplatesRates) {
    addTemplate(1, u"RV500_01"_s, 500, {{u"R_DatumDruck"_s, QDate(2006, 6, 1)}});
    addTemplateLine(1, 1, 1000000, 2, 100.0);
    editTemplate(1, [&](TF_DocEdit& form) {
        // The calendar opened by the Alt+W below selects 1 March 2007 as the new date.
        WhenModal<TF_Kalender>([](TF_Kalender& k) {
            k.calendar()->setSelectedDate(QDate(2007, 3, 1));
            k.okButton()->click();
        });
        altW(form.fieldEditor(u"R_DatumDruck"_s));
        // The net sum of 2 × 100,00 = 200,00 at 19 % gives 38,00, and it shows as soon as the date
        // is taken, before Berechnen.
        EXPECT_EQ(form.fieldEditorAs<QLineEdit>(u"R_Mwst1"_s)->text(), u"38,00"_s);
        form.button(u"Berechnen"_s)->click();
    });
    EXPECT_TRUE(errors().isEmpty()) << errors().join(u'|').toStdString();
    EXPECT_EQ(stored(1, u"R_DatumDruck"_s).toDate(), QDate(2007, 3, 1));
    // The calculation stamps today's date as the creation date and leaves the due date empty.
    EXPECT_EQ(stored(1, u"R_DatumErstell"_s).toDate(), QDate::currentDate());
    EXPECT_DOUBLE_EQ(storedLine(1, u"S_Mwst"_s).toDouble(), 19.0);
    EXPECT_TRUE(stored(1, u"R_FaelligDatum"_s).isNull());
}

TEST_F(RgvEditor, TheIntervalListNamesTheInterval) {
    addTemplate(1, u"RV500_01"_s, 500);
    editTemplate(1, [&](TF_DocEdit& form) {
        auto* interval = form.fieldEditorAs<QComboBox>(u"R_Intervall"_s);
        ASSERT_NE(interval, nullptr);
        // The entry is found by its text, so the test does not depend on where it sits in the
        // list.
        const int row = interval->findText(u"Jahresrechnung Vorkasse"_s);
        ASSERT_GE(row, 0);
        interval->setCurrentIndex(row);
        // As with the mode field, activated is emitted by hand to run the handler for a user's
        // choice.
        Q_EMIT interval->activated(row);
    });
    // The chosen entry stores 3 in R_Intervall and puts its text beside it in R_IVname.
    EXPECT_EQ(stored(1, u"R_Intervall"_s).toInt(), 3);
    EXPECT_EQ(stored(1, u"R_IVname"_s).toString(), u"Jahresrechnung Vorkasse"_s);
}

TEST_F(RgvEditor, LineCopiesPasteThroughTheCommonRoutineAndCtrlPgDnOpensTheText) {
    addTemplate(1, u"RV500_01"_s, 500);
    addTemplateLine(1, 1, 1000000, 3, 10.0, {{u"S_Rechmode"_s, 1}});
    editTemplate(1, [&](TF_DocEdit& form) {
        form.preparePositionMenu();
        EXPECT_TRUE(TF_DocEdit::menuAction(form.positionMenu(), u"Satz einfügen"_s)->isEnabled());
        form.pasteLine();
        // Pasting before anything is copied leaves the single line alone.
        EXPECT_EQ(form.grid().gridModel().rowCount(), 1) << "nothing copied yet";
        form.copyLine();
        form.pasteLine();
        EXPECT_EQ(form.grid().gridModel().rowCount(), 2);
        form.focusGrid();
        bool opened = false;
        WhenModal<TF_DbRtf>([&](TF_DbRtf& editor) {
            opened = true;
            editor.reject();
        });
        // Ctrl+PageDown in the grid opens the line's text editor, which the handler above rejects.
        key(form, Qt::Key_PageDown, Qt::ControlModifier);
        EXPECT_TRUE(opened);
    });
    EXPECT_EQ(lineCount(1), 2);
    auto t = open(kLines);
    for (t->first(); !t->eof(); t->next()) {
        EXPECT_DOUBLE_EQ(FieldFloat(*t, u"S_Menge"_s), 3.0);
        EXPECT_EQ(FieldInt(*t, u"S_Rechmode"_s), 1);
    }
    // The two lines of 3 × 10,00 each give a head net sum of 60,00.
    EXPECT_EQ(stored(1, u"R_Netto"_s).toDouble(), 60.0);
}

TEST_F(RgvEditor, TheGridShowsOnlyTheTemplatesOwnLines) {
    addTemplate(1, u"RV500_01"_s, 500);
    addTemplate(2, u"RV500_02"_s, 500);
    addTemplateLine(1, 1, 1000000, 1, 10.0);
    addTemplateLine(2, 2, 1000000, 1, 10.0);
    addTemplateLine(3, 2, 2000000, 1, 10.0);
    editTemplate(2, [&](TF_DocEdit& form) { EXPECT_EQ(form.grid().gridModel().rowCount(), 2); });
}

// Another workstation deletes the template while the editor shows it: the
// new position is refused once when "Übernehmen" stores it, and the editor
// closes with it; nothing is stored under the gone template and no second
// message comes on the way out.
QString linesTable() {
    // This gives the lines table's quoted physical name for the raw SQL statements below.
    return table::quoted(table::physicalName(kLines));
}

TEST_F(RgvEditor, ATemplateDeletedElsewhereClosesItsEditorAfterTheOneMessage) {
    addTemplate(1, u"RV500_01"_s, 500);
    addTemplateLine(11, 1, 1000000, 1, 100.0);
    bool closedByItself = false;
    const int result = editTemplate(1, [&](TF_DocEdit& form) {
        // A new, unwritten line holds quantity 3 while the template disappears underneath it.
        form.startNewLine();
        form.lines()[u"S_Menge"_s] = 3;
        // Raw SQL on the database alias goes past the editor's tables, so the form learns of the
        // deletion only when it writes.
        const auto db = table::aliases::database(u"LumoDB"_s);
        db->execSql(u"DELETE FROM %1 WHERE S_Ref = 1"_s.arg(linesTable()));
        db->execSql(
            u"DELETE FROM %1 WHERE R_ID = 1"_s.arg(table::quoted(table::physicalName(kHeads))));
        QPushButton* take = form.button(u"Überneh&men"_s);
        ASSERT_NE(take, nullptr);
        take->click();
        // This is read inside the script because editTemplate accepts only a visible form, so it
        // tells whether the editor closed by itself.
        closedByItself = !form.isVisible();
    });
    EXPECT_TRUE(closedByItself);
    // The editor answers 0 instead of the id of the gone template.
    EXPECT_EQ(result, 0);
    ASSERT_EQ(errors().size(), 1) << errors().join(u'\n').toStdString();
    EXPECT_EQ(errors().first(), u"Der Eintrag wurde nicht gespeichert: Der Datensatz, zu dem er "
                                u"gehört (Rechnungsvorlage mit der internen Nummer 1), ist nicht "
                                u"mehr vorhanden."_s);
    // No head with id 1 is left, so stored answers with its no-record text.
    EXPECT_EQ(stored(1, u"R_ID"_s).toString(), u"<kein Satz>"_s);
    // The count of 0 shows that the new line with quantity 3 was not written to the lines table
    // either.
    EXPECT_EQ(table::aliases::database(u"LumoDB"_s)
                  ->selectValue(u"SELECT COUNT(*) FROM %1"_s.arg(linesTable()))
                  .toInt(),
              0);
}

// The template deleted at another workstation (a connection and session
// of its own) while the editor shows it, and "Beschreibung" typed over it:
// whichever way the user then stores it or leaves, the deletion is told once
// and the editor closes with it, keeping no lock on the template. Esc first
// brings the stored text back (nothing to store, nothing told), and the next
// Esc closes.
enum class Leave { Uebernehmen, Schliessen, CloseBox, Field, Esc };

// The name labels the generated test and its printed parameter. messages is the number of messages
// expected for that way out.
struct LeaveCase {
    const char* name;
    Leave leave;
    int messages;
};

// GoogleTest finds this overload through argument-dependent lookup and prints the case's name
// instead of raw bytes.
void PrintTo(const LeaveCase& c, std::ostream* out) {
    *out << c.name;
}

class TemplateGoneElsewhere : public RgvEditor, public ::testing::WithParamInterface<LeaveCase> {
protected:
    // The other workstation's connection with its own session.
    std::shared_ptr<table::Database> otherWorkstation() {
        // This is a separate Database on the same data, with its own session for user "zweiter" on
        // host BUERO2, so its writes and locks come from a second session.
        auto db = table::Database::open(DataDir);
        db->setSession(std::make_shared<table::Session>(
            NetDir, u"zweiter"_s, table::Session::Options{.host = u"BUERO2"_s}));
        return db;
    }
    // Whether the other workstation finds the template's record locked.
    bool lockedForOthers(int id) {
        // The probe tries to lock the head record from the second session, and a TableError means
        // another session still holds it.
        auto db = otherWorkstation();
        try {
            db->session()->lockRecord(db->lockKey(), table::physicalName(kHeads),
                                      QString::number(id));
        } catch (const table::TableError&) {
            return true;
        }
        // A successful probe releases its own lock again, so the check leaves nothing locked
        // behind.
        db->session()->unlockRecord(db->lockKey(), table::physicalName(kHeads),
                                    QString::number(id));
        return false;
    }
};

TEST_P(TemplateGoneElsewhere, OneMessageClosesTheEditorAndFreesItsLock) {
    const LeaveCase& c = GetParam();
    // With its print form: the editor opens it unchanged, holding no lock.
    addTemplate(1, u"RV500_01"_s, 500, {{u"R_PrintFormNo"_s, 1}});
    addTemplateLine(11, 1, 1000000, 1, 100.0);
    bool closed = false;
    const int result = editTemplate(1, [&](TF_DocEdit& form) {
        auto* box = form.fieldEditorAs<widgets::DbEdit>(u"R_Beschreibung"_s);
        ASSERT_NE(box, nullptr);
        box->setFocus();
        // The typing changes the head, so every way out has an unsaved change to deal with.
        QTest::keyClicks(box, u"Treppenhaus"_s);
        {
            // The other connection lives only in this block, so it is gone before the editor is
            // left.
            auto other = otherWorkstation();
            other->execSql(u"DELETE FROM %1 WHERE S_Ref = 1"_s.arg(linesTable()));
            other->execSql(
                u"DELETE FROM %1 WHERE R_ID = 1"_s.arg(table::quoted(table::physicalName(kHeads))));
        }
        switch (c.leave) {
        case Leave::Uebernehmen:
            QTest::mouseClick(form.button(u"Überneh&men"_s), Qt::LeftButton);
            break;
        case Leave::Schliessen:
            QTest::mouseClick(form.button(u"S&chließen"_s), Qt::LeftButton);
            break;
        case Leave::CloseBox:
            form.close();
            break;
        case Leave::Field:
            // Leaving the field (Tab, a click elsewhere) ends its editing.
            Q_EMIT box->editingFinished();
            break;
        case Leave::Esc:
            QTest::keyClick(box, Qt::Key_Escape);
            EXPECT_TRUE(form.isVisible());
            // The second Esc goes to whatever holds the focus after the first one, or to the form
            // itself when nothing does.
            QTest::keyClick(form.focusWidget() ? form.focusWidget() : &form, Qt::Key_Escape);
            break;
        }
        // This lets queued close and message handling run before visibility is read.
        QApplication::processEvents();
        closed = !form.isVisible();
    });
    EXPECT_TRUE(closed) << "the editor stayed on the gone template";
    // The message may arrive through either channel, so both are counted together.
    const QStringList told = errors() + kitErrors;
    EXPECT_EQ(told.size(), c.messages) << told.join(u'\n').toStdString();
    // The Esc case tells nothing, so its message text and result are not checked.
    if (c.messages > 0) {
        EXPECT_EQ(told.first(), u"Der Datensatz wurde von einem anderen Benutzer gelöscht."_s);
        EXPECT_EQ(result, 0) << "the gone template is not handed back";
    }
    EXPECT_EQ(stored(1, u"R_ID"_s).toString(), u"<kein Satz>"_s);
    EXPECT_EQ(lineCount(1), 0);
    // The probe from the second session must succeed once the editor has closed.
    EXPECT_FALSE(lockedForOthers(1)) << "a lock of the closed editor remains";
}

// GoogleTest accepts only letters, digits and underscores in parameter names, so each case
// supplies an ASCII name.
INSTANTIATE_TEST_SUITE_P(WaysOut, TemplateGoneElsewhere,
                         ::testing::Values(LeaveCase{"Uebernehmen", Leave::Uebernehmen, 1},
                                           LeaveCase{"Schliessen", Leave::Schliessen, 1},
                                           LeaveCase{"Schliessfeld", Leave::CloseBox, 1},
                                           LeaveCase{"FeldVerlassen", Leave::Field, 1},
                                           LeaveCase{"Esc", Leave::Esc, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// The sums are written into the head record by the line's write; the
// head's fields must show them without a further command.
TEST_F(RgvEditor, APostedLineShowsTheNewSumsAtOnce) {
    addTemplate(1, u"RV500_01"_s, 500);
    addTemplateLine(11, 1, 1000000, 1, 100.0);
    editTemplate(1, [&](TF_DocEdit& form) {
        form.lines().edit();
        form.lines()[u"S_Menge"_s] = 3;
        form.lines().post();
        // The head record already holds the new sum right after the line's post.
        EXPECT_EQ(form.head()[u"R_Netto"_s].asFloat(), 300.0);
        auto* netto = form.fieldEditorAs<QLineEdit>(u"R_Netto"_s);
        ASSERT_NE(netto, nullptr);
        // The field's text may follow the record only after queued events run, so the test polls
        // with qWaitFor's default timeout.
        EXPECT_TRUE(QTest::qWaitFor([&] { return netto->text() == u"300,00"_s; }));
        EXPECT_EQ(netto->text(), u"300,00"_s);
    });
    EXPECT_EQ(stored(1, u"R_Netto"_s).toDouble(), 300.0);
}

} // namespace
