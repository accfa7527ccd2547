/*
 * Tests the invoice-template list, the TF_ListForm that ShowRgvListForm or the module dispatcher
 * opens. It checks the rights of function 64 on buttons, tables and keys, the bulk updates of VAT
 * and of head and foot texts, printing, interval dates, the editor started from the list, and the
 * address and text pages. SetUp grants all rights and seeds three templates with nine lines, an
 * invoice form, interval definition 7 and a text set. It also swaps the report output for one that
 * records each print in outputs, and TearDown restores both. showList scripts the modal list as
 * the editor tests do, and at() makes a template current.
 */
#include "commercial/billing/rgvediting.h"
#include "commercial/billing/rgvtables.h"
#include "commercial/documentrulesfixture.h"
#include "commercial/gui/billing/rgvlistform.h"
#include "commercial/gui/billing/tf_rgvlist.h"
#include "commercial/gui/commercialmodules.h"
#include "commercial/gui/editors/tf_docedit.h"
#include "commercial/gui/rgeditfixture.h"
#include "commercial/rgvfixture.h"
#include "core/data/worktables/reportsource.h"
#include "core/datagui/moduleopener.h"
#include "core/datagui/tf_selform.h"
#include "core/moduleentries.h"
#include "core/rights/rights.h"
#include "masterdata/dialogs/tf_dbselect.h"
#include "masterdata/dialogs/tf_kalender.h"
#include "masterdata/gui/hosts/listformdecl.h"
#include "masterdata/gui/hosts/tf_listform.h"
#include "masterdata/gui/hosts/tf_tableform.h"
#include "platform/report/report.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbnavigator.h"
#include "platform/widgets/dbrichedit.h"
#include "platform/widgets/fieldform.h"
#include "printing/forms/reportentry.h"
#include "printing/printingsetup.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using rgedittest::WhenModal;
using rgvtest::kHeads;
using rgvtest::kLines;
using widgets::DbNavigator;

namespace {

// Three templates of object 500 with three lines each (at 16 %), the user
// invoice form 10001, definition 7 ("Quartal") with creation dates stored
// out of order, and head/foot text set 4.
class RgvList : public rgvtest::RgvTemplatesOn<rgedittest::RgEdit> {
protected:
    void SetUp() override {
        RgvTemplatesOn::SetUp();
        // The user's rights are shared beyond this test, so they are saved here and restored in
        // TearDown.
        m_rights = CurrentUser.rights;
        CurrentUser.rights.set(kRight, rbAllRights);
        // Template 1 is the only one with a text set and the invoice form 10001, and its print
        // date lies in 2005.
        addTemplate(1, u"RV500_01"_s, 500,
                    {{u"R_DatumDruck"_s, QDate(2005, 3, 15)},
                     {u"R_KFID"_s, 4},
                     {u"R_PrintFormNo"_s, 10001}});
        addTemplate(2, u"RV500_02"_s, 500, {{u"R_DatumDruck"_s, QDate(2008, 2, 1)}});
        addTemplate(3, u"RV500_03"_s, 500, {{u"R_PrintFormNo"_s, 12000}});
        // Lines get ids 1 to 9, three per template, with quantities 1, 2 and 3 at 100,00 each.
        // storedLine(1, …) therefore reads the first line of template 1.
        int line = 0;
        for (int ref = 1; ref <= 3; ++ref)
            for (int i = 1; i <= 3; ++i)
                addTemplateLine(++line, ref, i * 1000000, i, 100.0);
        // Form 10001 has type 10000, which the preview test expects to print without a question.
        // Form 12000 of template 3 has no row here.
        addRow(u"QrFrmDef.DB"_s, {{u"QF_ID"_s, 10001},
                                  {u"Q_FormType"_s, 10000},
                                  {u"Q_Protect"_s, false},
                                  {u"Q_Comment"_s, u"Rechnung Kunde"_s}});
        addRow(u"IvDefH.DB"_s, {{u"I_ID"_s, 7}, {u"I_DefNo"_s, 7}, {u"I_Comment"_s, u"Quartal"_s}});
        // Rows 101 to 104 carry numbers 1 to 4 with months 10, 7, 4 and 1, so id order runs
        // against date order.
        int id = 100;
        for (int month : {10, 7, 4, 1})
            addRow(u"IvDef.DB"_s, {{u"ID"_s, ++id},
                                   {u"Def"_s, 7},
                                   {u"Nr"_s, id - 100},
                                   {u"CreateDate"_s, QDate(2002, month, 1)},
                                   {u"BillDate"_s, QDate(2002, month, 1)},
                                   {u"RangeStart"_s, QDate(2002, month, 1)},
                                   {u"RangeEnd"_s, QDate(2002, month, 28)}});
        addRow(u"ORgHDef.DB"_s, {{u"RH_ID"_s, 4},
                                 {u"RH_KurzBezeich"_s, u"Standard"_s},
                                 {u"RH_KopfText"_s, u"Sehr geehrte Damen und Herren"_s},
                                 {u"RH_FussText"_s, u"Mit freundlichen Grüßen"_s}});
        for (table::Table* t : dm->tables())
            RefreshIfActive(*t);
        InitPrinting();
        // The previous output is kept for TearDown. The replacement records the report class, the
        // preview flag and RgPrintSource as they were at the moment of printing.
        m_output = SetReportOutput([this](report::Report& rep, bool preview, QWidget*) {
            outputs.append({rep.def().className, preview, RgPrintSource});
        });
    }
    void TearDown() override {
        // The output and the rights are put back before the base TearDown runs.
        SetReportOutput(m_output);
        CurrentUser.rights = m_rights;
        RgvTemplatesOn::TearDown();
    }
    // Opens the list as the menu does, runs the script on it and closes it.
    void showList(std::function<void(TF_ListForm&)> script) {
        bool ran = false;
        WhenModal<TF_ListForm>([&](TF_ListForm& form) {
            ran = true;
            script(form);
            // Scripts that leave the list open end it by reject.
            if (form.isVisible())
                form.reject();
        });
        ShowRgvListForm();
        EXPECT_TRUE(ran);
    }
    static void at(TF_ListForm& form, int id) {
        ASSERT_TRUE(form.table().locate({u"R_ID"_s}, {id}));
        // A locate on the table alone does not move the bound widgets, so the source is notified
        // to make the form follow.
        form.source().notifyRecordChanged();
    }
    // Whether the invoice print ran as a preview of the templates.
    bool previewed(const std::function<void()>& action) {
        const qsizetype before = outputs.size();
        action();
        // Exactly one new output must have come from the action, so no print or a second print
        // both count as false.
        if (outputs.size() != before + 1)
            return false;
        const Output& o = outputs.last();
        return o.preview && o.source == RgSourceTemplates && o.report == u"TQR_Rechnung"_s;
    }

    struct Output {
        QString report;
        bool preview = false;
        // The value -1 marks a source that was never recorded.
        int source = -1;
    };
    QList<Output> outputs;
    // This is the function whose rights the messages name as 64, "Rechnungsvorlagen".
    static constexpr int kRight = 64;
    QStringList infos() const { return presenter.texts(MessagePresenter::Kind::Info); }

private:
    TRightsBytes m_rights;
    ReportOutput m_output;
};

TEST_F(RgvList, TheRightsOfFunction64) {
    constexpr quint8 all = rbAllRights;
    const struct {
        quint8 rights;
        bool print, editor, create, readOnly, deleteButton;
    } cases[] = {
        {all, true, true, true, false, true},
        {rbView, false, false, false, true, false},
        {quint8(all & ~rbPrint), false, true, true, false, true},
        {quint8(all & ~rbEdit), true, false, true, true, true},
        {quint8(all & ~rbCreate), true, true, false, false, true},
        {quint8(all & ~rbDelete), true, true, true, false, false},
    };
    for (const auto& c : cases) {
        // The case's index in the table labels any failure.
        SCOPED_TRACE(int(&c - cases));
        CurrentUser.rights.set(kRight, c.rights);
        showList([&](TF_ListForm& form) {
            form.activate();
            EXPECT_EQ(!form.button(u"&Druck"_s)->isHidden(), c.print);
            EXPECT_EQ(!form.button(u"&Vorschau"_s)->isHidden(), c.print);
            EXPECT_EQ(!form.button(u"&Editor"_s)->isHidden(), c.editor);
            EXPECT_EQ(!form.button(u"Neuanla&ge"_s)->isHidden(), c.create);
            EXPECT_EQ(form.table().isReadOnly(), c.readOnly);
            auto* lines = form.findChild<widgets::DataGrid*>(u"GridPos"_s);
            ASSERT_NE(lines, nullptr);
            EXPECT_EQ(lines->source().table().isReadOnly(), c.readOnly);
            EXPECT_EQ(form.fields()->editor(u"R_Intervall"_s)->isEnabled(), !c.readOnly);
            EXPECT_EQ(!form.navigator().button(DbNavigator::Delete)->isHidden(), c.deleteButton);
        });
    }
}

// Both bulk updates rewrite every template: without the edit right they are
// hidden, and reached anyway refused before their question, nothing written.
TEST_F(RgvList, TheBulkUpdatesNeedTheEditRight) {
    // With only view and print, both update buttons must be hidden.
    CurrentUser.rights.set(kRight, rbView | rbPrint);
    for (const QString& caption : {u"Aktu. Mwst"_s, u"&Aktual. K/F"_s}) {
        SCOPED_TRACE(caption.toStdString());
        presenter.boxes.clear();
        // A yes is ready in case a question is asked, so a missing refusal would show up as
        // written data.
        presenter.answers = {true};
        showList([&](TF_ListForm& form) {
            form.activate();
            QPushButton* b = form.button(caption);
            ASSERT_NE(b, nullptr);
            EXPECT_TRUE(b->isHidden());
            // click() still runs the handler of a hidden button, which stands for reaching the
            // function some other way.
            b->click();
        });
        EXPECT_TRUE(presenter.texts(MessagePresenter::Kind::Question).isEmpty());
        EXPECT_EQ(infos(), QStringList{u"Sie haben keine Berechtigung für diese Funktion.\r"
                                       u"Funktion 64 „Rechnungsvorlagen“, Recht „ändern“"_s});
        // The values checked are the ones SetUp wrote, so nothing has changed.
        EXPECT_TRUE(stored(1, u"R_DatumErstell"_s).isNull());
        EXPECT_EQ(stored(1, u"R_DatumDruck"_s).toDate(), QDate(2005, 3, 15));
        EXPECT_TRUE(stored(1, u"R_KopfText"_s).toString().isEmpty());
    }
}

// The lines' grid takes the keys of a grid: with only the view right each is
// refused naming the function and its right, not by the read-only table.
TEST_F(RgvList, KeysInTheLinesNeedTheirRight) {
    CurrentUser.rights.set(kRight, rbView | rbPrint);
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString right;
    } cases[] = {
        {Qt::Key_Insert, Qt::NoModifier, u"erzeugen"_s},
        {Qt::Key_Delete, Qt::ControlModifier, u"löschen"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.right.toStdString());
        presenter.boxes.clear();
        // Both message lists are cleared per case, so each case counts only its own key's
        // messages.
        kitErrors.clear();
        showList([&](TF_ListForm& form) {
            at(form, 1);
            form.showPage(u"Positionen"_s);
            auto* lines = form.findChild<widgets::DataGrid*>(u"GridPos"_s);
            ASSERT_NE(lines, nullptr);
            lines->setFocus();
            QTest::keyClick(lines, c.key, c.modifiers);
            // The refusal arrives through the event loop, so the test waits for it.
            QTRY_VERIFY(!infos().isEmpty());
        });
        EXPECT_EQ(infos(),
                  QStringList{u"Sie haben keine Berechtigung für diese Funktion.\r"
                              u"Funktion 64 „Rechnungsvorlagen“, Recht „%1“"_s.arg(c.right)});
        EXPECT_EQ(errors() + kitErrors, QStringList{});
        // Template 1 still has its three lines, so neither key added or removed one.
        EXPECT_EQ(lineCount(1), 3);
    }
}

TEST_F(RgvList, TheMenuOpensItReadingTemplatesAndPutsThePrintSourceBack) {
    ModuleDispatcher dispatcher;
    RegisterCommercialModules(dispatcher);
    ASSERT_TRUE(dispatcher.isAvailable(u"ShowRgvListForm"_s));
    int sourceWhileOpen = -1;
    int rows = 0;
    WhenModal<TF_ListForm>([&](TF_ListForm& form) {
        // The print source is read while the list is open and compared with its value after
        // closing.
        sourceWhileOpen = RgPrintSource;
        rows = form.grid().gridModel().rowCount();
        EXPECT_EQ(form.windowTitle(), u"Rechnungsvorlagen"_s);
        form.reject();
    });
    EXPECT_EQ(dispatcher.run(u"ShowRgvListForm"_s), ModuleDispatcher::Outcome::Opened);
    EXPECT_EQ(sourceWhileOpen, RgSourceTemplates);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(RgPrintSource, RgSourceInvoices);
    // The list leaves TabDefYearH closed on the way out.
    EXPECT_FALSE(dm->TabDefYearH().isOpen());
}

TEST_F(RgvList, VatUpdateAsksWalksAllTemplatesAndSaysSo) {
    // The first click is answered no and the second yes.
    presenter.answers = {false, true};
    showList([&](TF_ListForm& form) {
        form.button(u"Aktu. Mwst"_s)->click();
        EXPECT_TRUE(stored(1, u"R_DatumErstell"_s).isNull()) << "No leaves them";
        form.button(u"Aktu. Mwst"_s)->click();
    });
    EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Question).value(0),
              u"Mwst-Felder bei allen Rechnungsvorlagen aktualisieren?"_s);
    EXPECT_EQ(infos(), QStringList{u"Aktualisierung beendet."_s});
    // Of the two print dates, 2005-03-15 is moved to 2007-01-01 and 2008-02-01 is left as it was.
    EXPECT_EQ(stored(1, u"R_DatumDruck"_s).toDate(), QDate(2007, 1, 1));
    EXPECT_EQ(stored(2, u"R_DatumDruck"_s).toDate(), QDate(2008, 2, 1));
    for (int id = 1; id <= 3; ++id)
        EXPECT_EQ(stored(id, u"R_DatumErstell"_s).toDate(), QDate::currentDate());
    EXPECT_DOUBLE_EQ(storedLine(1, u"S_Mwst"_s).toDouble(), 19.0);
    // The wait cursor is removed once the update ends.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(RgvList, AFailingTemplateStopsTheVatUpdateNamedWithTheCursorBack) {
    presenter.answers = {true};
    // The optional lets the hold be released after the list closes and before stored values are
    // read.
    std::optional<datatest::HeldElsewhere> held;
    held.emplace(kHeads, u"R_ID"_s, 2);
    showList([&](TF_ListForm& form) {
        form.button(u"Aktu. Mwst"_s)->click();
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(form.grid().isEnabled());
    });
    held.reset();
    ASSERT_EQ(errors().size() + kitErrors.size(), 1);
    // The one message names the template that could not be written, RV500_02.
    EXPECT_TRUE((errors() + kitErrors).value(0).contains(u"RV500_02"_s));
    // The stop also suppresses the closing "Aktualisierung beendet." info.
    EXPECT_TRUE(infos().isEmpty());
    // Template 1 is written before the update reaches the held template 2, and template 3 is never
    // reached.
    EXPECT_EQ(stored(1, u"R_DatumDruck"_s).toDate(), QDate(2007, 1, 1)) << "done before";
    EXPECT_TRUE(stored(2, u"R_DatumErstell"_s).isNull());
    EXPECT_TRUE(stored(3, u"R_DatumErstell"_s).isNull());
}

TEST_F(RgvList, HeadAndFootTextsAskAndReloadTheirSets) {
    presenter.answers = {true};
    showList([&](TF_ListForm& form) { form.button(u"&Aktual. K/F"_s)->click(); });
    EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Question),
              QStringList{u"Möchten Sie jetzt die Kopf/Fusstexte aktualisieren?"_s});
    EXPECT_EQ(stored(1, u"R_KopfText"_s).toString(), u"Sehr geehrte Damen und Herren"_s);
    // Template 2 has no R_KFID, so the reload leaves its head text empty.
    EXPECT_EQ(stored(2, u"R_KopfText"_s).toString(), QString()) << "no set of its own";
}

TEST_F(RgvList, AFormNotOfTheInvoiceTypeAsksAndACancelPrintsNothing) {
    showList([&](TF_ListForm& form) {
        // Template 3's form 12000 has no row in QrFrmDef.DB, so printing asks for a form first.
        at(form, 3);
        bool asked = false;
        WhenModal<TF_SelForm>([&](TF_SelForm& choice) {
            asked = true;
            choice.reject();
        });
        EXPECT_FALSE(previewed([&] { form.button(u"&Vorschau"_s)->click(); }));
        EXPECT_TRUE(asked);
        at(form, 1);
        EXPECT_TRUE(previewed([&] { form.button(u"&Vorschau"_s)->click(); }))
            << "its own form of type 10000, without a question";
        at(form, 3);
        WhenModal<TF_SelForm>([&](TF_SelForm& choice) {
            // The chooser offers at least one form, and the last row is taken.
            EXPECT_TRUE(choice.grid()->rowCount() > 0);
            choice.grid()->selectRow(choice.grid()->rowCount() - 1);
            choice.accept();
        });
        // runColumnAction on R_Nr stands for a double-click in the list, which prints just as the
        // button does.
        EXPECT_TRUE(previewed([&] { form.runColumnAction(u"R_Nr"_s); })) << "a double-click";
    });
    EXPECT_EQ(stored(3, u"R_PrintFormNo"_s).toInt(), 12000) << "the choice is not stored";
}

TEST_F(RgvList, AnIntervalChangeNamesItAndMovesTheNextInvoice) {
    // Using next year keeps the dates ahead of today.
    const int year = QDate::currentDate().year() + 1;
    auto t = open(kHeads);
    ASSERT_TRUE(t->locate({u"R_ID"_s}, {2}));
    t->edit();
    (*t)[u"R_DatumDruck"_s] = QDate(year, 8, 20);
    t->post();
    t.reset();
    showList([&](TF_ListForm& form) {
        at(form, 2);
        auto* interval = form.fields()->editorAs<QComboBox>(u"R_Intervall"_s);
        ASSERT_NE(interval, nullptr);
        const int row = interval->findText(u"Quartal"_s);
        interval->setCurrentIndex(row);
        Q_EMIT interval->activated(row);
        form.post();
    });
    EXPECT_EQ(stored(2, u"R_Intervall"_s).toInt(), 7);
    EXPECT_EQ(stored(2, u"R_IVname"_s).toString(), u"Quartal"_s);
    // With the quarterly definition's months 1, 4, 7 and 10, a print date of 20 August leads to 1
    // October of the same year.
    EXPECT_EQ(stored(2, u"R_PlanDatum"_s).toDate(), QDate(year, 10, 1));
}

TEST_F(RgvList, NotBeforeFromTheCalendarGivesTheEarliestComingCreationDate) {
    const int year = QDate::currentDate().year() + 1;
    auto t = open(kHeads);
    ASSERT_TRUE(t->locate({u"R_ID"_s}, {2}));
    t->edit();
    (*t)[u"R_Intervall"_s] = 7;
    t->post();
    t.reset();
    showList([&](TF_ListForm& form) {
        at(form, 2);
        WhenModal<TF_Kalender>([year](TF_Kalender& k) {
            k.calendar()->setSelectedDate(QDate(year, 3, 15));
            k.okButton()->click();
        });
        // Alt+W opens the calendar that the handler above answers with 15 March.
        QTest::keyClick(form.fields()->editor(u"R_DatumDruck"_s), Qt::Key_W, Qt::AltModifier);
        // From 15 March the next start is 1 April, even though October's row is stored first.
        EXPECT_EQ(form.fields()->editorAs<QLineEdit>(u"R_PlanDatum"_s)->text(),
                  QDate(year, 4, 1).toString(u"dd.MM.yyyy"_s));
    });
    EXPECT_EQ(stored(2, u"R_DatumDruck"_s).toDate(), QDate(year, 3, 15));
    EXPECT_EQ(stored(2, u"R_PlanDatum"_s).toDate(), QDate(year, 4, 1));
}

TEST_F(RgvList, TheEditorsTemplateBecomesCurrentAlsoAfterAnError) {
    showList([&](TF_ListForm& form) {
        at(form, 2);
        WhenModal<TF_DocEdit>([](TF_DocEdit& editor) {
            // The editor opens on the template that is current in the list.
            EXPECT_EQ(FieldText(editor.head(), u"R_Nr"_s), u"RV500_02"_s);
            editor.accept();
        });
        form.button(u"&Editor"_s)->click();
        EXPECT_EQ(FieldInt(form.table(), u"R_ID"_s), 2);

        WhenModal<TF_DocEdit>([](TF_DocEdit& editor) {
            WhenModal<TF_DbSelect>([](TF_DbSelect& d) {
                EXPECT_TRUE(d.lookupTable()->locate({u"O_Nr"_s}, {500}));
                d.btnOK()->click();
            });
            QTest::keyClick(editor.fieldEditor(u"R_ObjektNr"_s), Qt::Key_W, Qt::AltModifier);
            editor.accept();
        });
        form.button(u"Neuanla&ge"_s)->click();
        // Object 500 already has numbers 01 to 03, so the new template becomes RV500_04 and the
        // list's current row.
        EXPECT_EQ(FieldText(form.table(), u"R_Nr"_s), u"RV500_04"_s);
        EXPECT_EQ(form.grid().gridModel().rowCount(), 4);

        // The lines are locked elsewhere when the editor's close writes its
        // new line: the editor stays open with it after the one message, and
        // closes once the line is dropped.
        at(form, 1);
        std::optional<doctest::LockedElsewhere> locked;
        // The optional lets the lock be dropped after the editor closes.
        locked.emplace(kLines);
        WhenModal<TF_DocEdit>([&](TF_DocEdit& editor) {
            editor.lines().append();
            editor.lines()[u"S_Menge"_s] = 5;
            editor.accept();
            // The write of the new line fails under the lock, so the accept leaves the editor open
            // after its message.
            EXPECT_TRUE(editor.isVisible());
            // Dropping the unwritten line lets the second accept close the editor.
            editor.cancelCurrent();
            editor.accept();
        });
        form.button(u"&Editor"_s)->click();
        locked.reset();
        EXPECT_EQ(FieldInt(form.table(), u"R_ID"_s), 1);
        EXPECT_TRUE(form.table().isOpen());
        EXPECT_EQ(form.findChild<widgets::DataGrid*>(u"GridPos"_s)->gridModel().rowCount(), 3);
    });
    // The failed write is the only message in the whole test.
    EXPECT_EQ(errors().size() + kitErrors.size(), 1);
    EXPECT_EQ(lineCount(1), 3);
}

TEST_F(RgvList, TheListMakesNoTemplatesAndItsNavigatorFollowsTheFocus) {
    showList([&](TF_ListForm& form) {
        form.activateWindow();
        // Keyboard focus needs an active window, so the test waits for it before sending keys.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        form.grid().setFocus();
        QTest::keyClick(&form.grid(), Qt::Key_Insert);
        // The list refuses to create a head record, and the row count stays at 3.
        EXPECT_EQ(errors() + kitErrors, QStringList{RgvHeadInListText});
        EXPECT_EQ(form.grid().gridModel().rowCount(), 3);

        form.showPage(u"Positionen"_s);
        auto* lines = form.findChild<widgets::DataGrid*>(u"GridPos"_s);
        ASSERT_NE(lines, nullptr);
        EXPECT_EQ(lines->gridModel().rowCount(), 3);
        // The refusal's box hands the window back before the focus moves.
        lines->setFocus();
        // The refusal's message box returns the window before the focus change takes effect, so
        // the test polls.
        ASSERT_TRUE(QTest::qWaitFor([&] { return lines->hasFocus(); }));
        // The navigator follows the focused grid and hides delete for the lines, then shows it
        // again for the heads.
        EXPECT_EQ(&form.navigator().dataSource(), &lines->source());
        EXPECT_TRUE(form.navigator().button(DbNavigator::Delete)->isHidden());
        form.grid().setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.grid().hasFocus(); }));
        EXPECT_EQ(&form.navigator().dataSource(), &form.source());
        EXPECT_FALSE(form.navigator().button(DbNavigator::Delete)->isHidden());
    });
}

TEST_F(RgvList, TheGeneralTextsComeFromTheChooserAndACancelChangesNothing) {
    showList([&](TF_ListForm& form) {
        at(form, 2);
        form.showPage(u"Zusatztexte"_s);
        auto* text = form.fields()->editorAs<widgets::DbRichEdit>(u"R_KopfText"_s);
        ASSERT_NE(text, nullptr);
        WhenModal<TF_TableForm>(
            [](TF_TableForm& chooser) { chooser.button(u"A&bbrechen"_s)->click(); });
        QTest::mouseDClick(text->viewport(), Qt::LeftButton);
        // A cancelled chooser leaves R_KFID at 0 and the record not in edit.
        EXPECT_EQ(FieldInt(form.table(), u"R_KFID"_s), 0);
        EXPECT_FALSE(form.table().isEditing());
        WhenModal<TF_TableForm>([](TF_TableForm& chooser) {
            ASSERT_TRUE(chooser.table().locate({u"RH_ID"_s}, {4}));
            chooser.button(u"&OK"_s)->click();
        });
        QTest::mouseDClick(text->viewport(), Qt::LeftButton);
    });
    EXPECT_EQ(stored(2, u"R_KFID"_s).toInt(), 4);
    // Choosing set 4 stores its id and loads the set's foot text into the template.
    EXPECT_EQ(stored(2, u"R_FussText"_s).toString(), u"Mit freundlichen Grüßen"_s);
}

TEST_F(RgvList, AnAddressTabShowsTheAddressAndItsEntryCanBeCleared) {
    // Address 9 has number 90, and the tab shows that number, not the id stored in R_AnrID1.
    addRow(u"Adress.DB"_s,
           {{u"A_ID"_s, 9}, {u"A_Nr"_s, 90}, {u"A_Name1"_s, u"Hausmeisterei Nord"_s}});
    auto t = open(kHeads);
    ASSERT_TRUE(t->locate({u"R_ID"_s}, {1}));
    t->edit();
    (*t)[u"R_AnrID1"_s] = 9;
    t->post();
    t.reset();
    showList([&](TF_ListForm& form) {
        at(form, 1);
        form.showPage(u"Zusatzadr. 2"_s);
        QWidget* page = form.page(u"Zusatzadr. 2"_s);
        ASSERT_NE(page, nullptr);
        auto* own = page->findChild<widgets::FieldForm*>(u"AdrRef1"_s);
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(qobject_cast<QLineEdit*>(own->editor(u"R_AnrID1"_s))->text(), u"90"_s);
        bool named = false;
        // The name is looked for in any line edit on the page, whichever field shows it.
        for (auto* edit : page->findChildren<QLineEdit*>())
            named = named || edit->text() == u"Hausmeisterei Nord"_s;
        EXPECT_TRUE(named);
        QMenu* menu = own->menu(u"R_AnrID1"_s);
        ASSERT_NE(menu, nullptr);
        // The field's context menu clears the entry, and the cleared value is stored as 0.
        TF_DocEdit::menuAction(menu, u"Adresseintrag löschen"_s)->trigger();
    });
    EXPECT_EQ(stored(1, u"R_AnrID1"_s).toInt(), 0);
}

} // namespace
