/*
 * Parameterised GUI tests run each archive browser, named by its opener in kMembers, through
 * ArchiveWindowFixture. Each test seeds head and line tables in AblageDB, opens the browser, and
 * checks marking, deleting, printing, list printing, rights gating and error reporting. The
 * fixture's presenter records every message box and hands out queued yes/no answers. prints
 * collects each print request, and WhenModalShown installs a handler for the next modal dialog.
 * Because of this, a test must set its answers and modal handler before the call that raises them.
 * Further tests pin down the offer and purchase order browsers: form choice, search keys, marking
 * keys and line display.
 */
#include "archivewindowfixture.h"
#include "core/datagui/tf_selform.h"
#include "core/gui/rightsgate.h"
#include "core/messages/syslog.h"
#include "platform/report/paginator.h"
#include "platform/report/report.h"
#include "platform/table/database.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbnavigator.h"
#include "platform/widgets/userprompts.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using Kind = MessagePresenter::Kind;

namespace archivegui {
namespace {

// Opener names of the archive browsers. Each one becomes one instantiation of EveryBrowser and is
// the key that FindArchiveViewDecl looks up.
const QStringList kMembers = {
    u"ShowAngViewForm"_s, u"ShowAuftViewForm"_s,    u"ShowLiefViewForm"_s, u"ShowRechViewForm"_s,
    u"ShowGsViewForm"_s,  u"ShowRechEinViewForm"_s, u"ShowBestViewForm"_s};

// Every member of the family, by its opener.
class EveryBrowser : public ArchiveWindowFixture, public ::testing::WithParamInterface<QString> {
protected:
    // The lookup result is dereferenced without a check, so each name in kMembers needs a
    // declaration.
    const ArchiveViewDecl& decl() const { return *FindArchiveViewDecl(GetParam()); }
};

// While the modal form is open, ShowArchiveView must point ReportDatabaseName at the archive, and
// RgPrintSource at the declaration's value if it has one. The handler samples both from inside and
// then closes the form so the call returns. The restored values are checked afterwards.
TEST_P(EveryBrowser, ReadsTheArchiveWhileOpenAndLumoAgainAfterwards) {
    // One marked head is needed because an empty archive leaves the right panel disabled.
    addHead(decl().headTable, 1, u"D-1"_s, true);
    RgPrintSource = 2; // a template list's setting, not the browser's
    QString inside;
    int sourceInside = -1;
    bool panelEnabled = false;
    QString caption;
    // Runs when the form appears, before ShowArchiveView returns. Closing the form is what lets
    // that call come back.
    WhenModalShown([&](QWidget* modal) {
        inside = ReportDatabaseName;
        sourceInside = RgPrintSource;
        auto* form = qobject_cast<TF_ArchiveView*>(modal);
        ASSERT_NE(form, nullptr);
        panelEnabled = form->rightPanel().isEnabled();
        caption = form->windowTitle();
        EXPECT_GE(form->width(), 780);
        EXPECT_GE(form->height(), 520);
        form->close();
    });
    ShowArchiveView(decl());
    EXPECT_EQ(inside, u"AblageDB"_s);
    // For a declaration without its own rgPrintSource, value_or(2) expects the preset 2 to stay
    // unchanged while the form is open.
    EXPECT_EQ(sourceInside, decl().rgPrintSource.value_or(2));
    EXPECT_TRUE(panelEnabled);
    EXPECT_EQ(caption, decl().caption);
    EXPECT_EQ(ReportDatabaseName, u"LumoDB"_s);
    EXPECT_EQ(RgPrintSource, 2);
}

// A user who may only look at the archive marks, prints and deletes
// nothing: "W&ählen", "L&öschen" and the print are gone, a marking key, the
// navigator's delete and every other declared way are refused naming the
// archive's function, and the heads keep their rows and marks.
TEST_P(EveryBrowser, WithoutTheArchiveRightsNothingIsMarkedOrDeleted) {
    const int right = decl().right;
    ASSERT_GT(right, 0);
    // Granting only rbView for the declaration's right leaves the user without the bits needed to
    // mark, print or delete.
    CurrentUser.rights.set(right, rbView);
    addHead(decl().headTable, 1, u"D-1"_s, true);
    addHead(decl().headTable, 2, u"D-2"_s, false);
    TF_ArchiveView& form = openView(GetParam());
    form.activateFirstTime();
    // Both print captions are tried because a browser may carry either. A caption that a browser
    // lacks yields null and is skipped.
    for (const QString& caption : {u"W&ählen"_s, u"L&öschen"_s, u"Druck"_s, u"Dr&uck"_s}) {
        if (QPushButton* b = form.button(caption)) {
            EXPECT_TRUE(b->isHidden()) << caption.toStdString();
        }
    }
    const QList<RightsGate::Entry> entries = RightsGate::of(form).entries();
    // Browsers that mark must declare at least 6 gated ways, the others at least 4.
    EXPECT_GE(entries.size(), decl().marking ? 6 : 4);
    for (const RightsGate::Entry& entry : entries) {
        SCOPED_TRACE(entry.name.toStdString());
        presenter.boxes.clear();
        // Each entry starts with a cleared message log and two yes answers, so a question would be
        // answered and the action could go on. The checks then show the refusal came before any
        // question.
        presenter.answers = {true, true};
        entry.reach();
        EXPECT_TRUE(presenter.texts(Kind::Question).isEmpty());
        const QStringList infos = presenter.texts(Kind::Info);
        ASSERT_EQ(infos.size(), 1);
        // The refusal names the declaration's right after the carriage return: with right n the
        // text continues "Funktion n". startsWith allows text after that.
        EXPECT_TRUE(infos.first().startsWith(
            u"Sie haben keine Berechtigung für diese Funktion.\rFunktion %1"_s.arg(right)));
        EXPECT_EQ(count(decl().headTable), 2);
        EXPECT_TRUE(marked(decl().headTable, 1));
        EXPECT_FALSE(marked(decl().headTable, 2));
    }
    EXPECT_TRUE(prints.isEmpty());
}

TEST_P(EveryBrowser, ATableThatDoesNotOpenIsReportedLoggedAndLeavesLumo) {
    // Dropping the line table makes opening fail. The form must never be shown, and exactly one
    // error box must name the table on its last line. The log must hold ERROR OPEN, and the report
    // database must be switched back.
    table::aliases::database(u"AblageDB"_s)->dropTable(decl().lineTable);
    bool shown = false;
    WhenModalShown([&](QWidget* modal) {
        shown = qobject_cast<TF_ArchiveView*>(modal) != nullptr;
        modal->close();
    });
    ShowArchiveView(decl());
    // Lets pending events run, so any queued dialog or message has been recorded before the
    // checks.
    QApplication::processEvents();
    EXPECT_FALSE(shown);
    const QStringList errors = presenter.texts(Kind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(
        errors[0].startsWith(u"Beim Öffnen einer Datei ist ein Fehler aufgetreten!\rMessage: "_s));
    EXPECT_TRUE(errors[0].endsWith(u'\r' + decl().lineTable));
    EXPECT_TRUE(logText().contains(decl().lineTable + u": ERROR OPEN"_s));
    EXPECT_EQ(ReportDatabaseName, u"LumoDB"_s);
}

// With no head row, the right panel is disabled and preview neither prints nor adds rows.
TEST_P(EveryBrowser, AnEmptyArchiveDisablesTheButtonsAndAPreviewDoesNothing) {
    TF_ArchiveView& form = openView(GetParam());
    EXPECT_FALSE(form.rightPanel().isEnabled());
    form.preview(&form.searchEdit());
    EXPECT_TRUE(prints.isEmpty());
    EXPECT_EQ(count(decl().headTable), 0);
}

TEST_P(EveryBrowser, DeletingRemovesTheMarkedHeadsWithTheirLines) {
    addHead(decl().headTable, 1, u"D-1"_s, true);
    addHead(decl().headTable, 2, u"D-2"_s, false);
    addLine(decl().lineTable, 1, 1);
    addLine(decl().lineTable, 2, 1);
    addLine(decl().lineTable, 3, 2);
    TF_ArchiveView& form = openView(GetParam());
    // Browsers that mark delete the marked heads after one confirming question. The others delete
    // the current head through the navigator.
    if (decl().marking) {
        presenter.answers = {true};
        form.deleteMarked();
        EXPECT_EQ(presenter.texts(Kind::Info).value(0), u"Es wurde 1 Datensatz gelöscht."_s);
    } else {
        // The navigator's delete on the head grid, after its own question.
        widgets::setQuestionPresenter(
            [](QWidget*, const QString& q) { return q == u"Datensatz löschen?"_s; });
        form.head().first();
        form.navigator().click(widgets::DbNavigator::Delete);
        widgets::setQuestionPresenter({});
    }
    EXPECT_EQ(count(decl().headTable), 1);
    auto lines = open(decl().lineTable, u"AblageDB"_s);
    ASSERT_EQ(lines->recordCount(), 1);
    EXPECT_EQ(lines->field(u"S_Ref"_s).asInteger(), 2);
}

TEST_P(EveryBrowser, PrintingPrintsTheMarkedAndClearsTheirMarks) {
    // Browsers that print the current document are checked for one plain print and one preview of
    // the current head, with no marking involved.
    if (decl().printRun == ArchivePrintRun::CurrentDocument) {
        addHead(decl().headTable, 1, u"D-1"_s, false);
        TF_ArchiveView& form = openView(GetParam());
        form.printCurrent(false);
        form.printCurrent(true);
        ASSERT_EQ(prints.size(), 2);
        EXPECT_FALSE(prints[0].preview);
        EXPECT_TRUE(prints[1].preview);
        return;
    }
    // Heads 1 and 3 are marked around an unmarked head 2. The prints must skip 2 and come out as
    // ids 1 then 3.
    addHead(decl().headTable, 1, u"D-1"_s, true);
    addHead(decl().headTable, 2, u"D-2"_s, false);
    addHead(decl().headTable, 3, u"D-3"_s, true);
    TF_ArchiveView& form = openView(GetParam());
    presenter.answers = {true};
    form.printMarked();
    ASSERT_EQ(prints.size(), 2);
    EXPECT_EQ(prints[0].id, 1);
    EXPECT_EQ(prints[1].id, 3);
    // Only the MarkedInPreview run sends the marked heads to preview.
    EXPECT_EQ(prints[0].preview, decl().printRun == ArchivePrintRun::MarkedInPreview);
    EXPECT_FALSE(marked(decl().headTable, 1));
    EXPECT_FALSE(marked(decl().headTable, 3));
    EXPECT_EQ(presenter.texts(Kind::Info).value(0), u"Es wurden 2 Datensätze gedruckt."_s);
    const QString question = presenter.texts(Kind::Question).value(0);
    EXPECT_TRUE(question.contains(u"Es sind 2 Einträge markiert."_s)) << question.toStdString();
    // Guards against a count placeholder left unsubstituted in the question.
    EXPECT_FALSE(question.contains(u"%d"_s));
    // Printing the marked heads also ends marking mode.
    EXPECT_FALSE(form.markingMode());
}

TEST_P(EveryBrowser, TheListPrintsTheMarkedArchivedHeads) {
    // Browsers without a list title have no list print, so the test passes without checks.
    if (decl().listTitle.isEmpty())
        return;
    addHead(decl().headTable, 1, u"D-1"_s, true, {{u"R_Brutto"_s, 10.0}});
    addHead(decl().headTable, 2, u"D-2"_s, false, {{u"R_Brutto"_s, 20.0}});
    QStringList texts;
    // The hook paginates each report and collects every text item. The previous hook is kept and
    // put back after printList, so later output is not captured here.
    ReportOutput previous = SetReportOutput([&](report::Report& rep, bool preview, QWidget*) {
        EXPECT_TRUE(preview);
        for (const report::Page& page : report::paginate(rep).pages)
            for (const report::PageItem& item : page.items)
                if (const auto* t = std::get_if<report::TextItem>(&item))
                    texts << t->text;
    });
    TF_ArchiveView& form = openView(GetParam());
    form.printList();
    SetReportOutput(previous);
    // The title line is the fixed prefix followed by the declaration's listTitle.
    EXPECT_TRUE(texts.contains(u"Listenausdruck "_s + decl().listTitle));
    EXPECT_TRUE(texts.contains(u"D-1"_s));
    // Incoming invoices are listed whether marked or not.
    EXPECT_EQ(texts.contains(u"D-2"_s), decl().headTable.startsWith(u"ER"_s));
}

INSTANTIATE_TEST_SUITE_P(Members, EveryBrowser, ::testing::ValuesIn(kMembers),
                         [](const auto& info) { return info.param.toStdString(); });

using OfferBrowser = ArchiveWindowFixture;

TEST_F(OfferBrowser, ACancelledChoiceKeepsTheMarkAndAFailedPrintGoesOn) {
    // Head 2 has no form, so its choice dialog is rejected. failPrintOf = 3 makes head 3's print
    // fail. Both keep their marks, while heads 1 and 4 print and lose theirs. The failure shows
    // one error without stopping the run, so the count says 2.
    addUserForm(12001);
    addHead(u"Angkopf.DB"_s, 1, u"A-1"_s, true, {{u"R_PrintFormNo"_s, 12001}});
    addHead(u"Angkopf.DB"_s, 2, u"A-2"_s, true); // no form: the choice is cancelled
    addHead(u"Angkopf.DB"_s, 3, u"A-3"_s, true, {{u"R_PrintFormNo"_s, 12001}});
    addHead(u"Angkopf.DB"_s, 4, u"A-4"_s, true, {{u"R_PrintFormNo"_s, 12001}});
    failPrintOf = 3;
    TF_ArchiveView& form = openView(u"ShowAngViewForm"_s);
    presenter.answers = {true};
    // Rejects the form selection dialog that head 2 raises.
    WhenModalShown([](QWidget* modal) {
        EXPECT_NE(qobject_cast<TF_SelForm*>(modal), nullptr);
        static_cast<QDialog*>(modal)->reject();
    });
    form.printMarked();
    ASSERT_EQ(prints.size(), 2);
    EXPECT_EQ(prints[0].id, 1);
    EXPECT_EQ(prints[1].id, 4);
    // Prints go to the archive database rather than the current one.
    EXPECT_EQ(prints[0].database, u"AblageDB"_s);
    EXPECT_FALSE(marked(u"Angkopf.DB"_s, 1));
    EXPECT_TRUE(marked(u"Angkopf.DB"_s, 2));
    EXPECT_TRUE(marked(u"Angkopf.DB"_s, 3));
    EXPECT_FALSE(marked(u"Angkopf.DB"_s, 4));
    EXPECT_TRUE(presenter.texts(Kind::Error)
                    .value(0)
                    .startsWith(u"Beim Drucken ist ein Fehler aufgetreten!"_s));
    EXPECT_EQ(presenter.texts(Kind::Info).value(0), u"Es wurden 2 Datensätze gedruckt."_s);
}

using PurchaseOrderBrowser = ArchiveWindowFixture;

TEST_F(PurchaseOrderBrowser, AsksAFormPerOrderWithoutItsOwnAndHasNoAddressChange) {
    // Only form 76001 is added here. The expected two choices show that head 2, naming 12001, is
    // asked about like head 3, which has no form. Both choices are rejected, leaving one print.
    addUserForm(76001);
    addHead(u"Bestkopf.DB"_s, 1, u"B-1"_s, true, {{u"R_PrintFormNo"_s, 76001}});
    addHead(u"Bestkopf.DB"_s, 2, u"B-2"_s, true, {{u"R_PrintFormNo"_s, 12001}});
    addHead(u"Bestkopf.DB"_s, 3, u"B-3"_s, true);
    TF_ArchiveView& form = openView(u"ShowBestViewForm"_s);
    // No push button may read Ändern, since this browser offers no address change.
    for (QPushButton* b : form.findChildren<QPushButton*>())
        EXPECT_NE(b->text(), u"Ändern"_s);
    presenter.answers = {true};
    int asked = 0;
    // The handler re-registers itself once, so the second selection dialog is also rejected.
    std::function<void(QWidget*)> choose = [&](QWidget* modal) {
        ASSERT_NE(qobject_cast<TF_SelForm*>(modal), nullptr);
        ++asked;
        static_cast<QDialog*>(modal)->reject();
        if (asked < 2)
            WhenModalShown(choose);
    };
    WhenModalShown(choose);
    form.printMarked();
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(prints.size(), 1);
    EXPECT_EQ(prints[0].id, 1);
    EXPECT_EQ(prints[0].database, u"AblageDB"_s);
    // The count in the question covers all three marked heads, including those later skipped.
    EXPECT_EQ(presenter.texts(Kind::Question).value(0),
              u"Es sind 3 Einträge markiert.\rMöchten Sie diese Aufträge wirklich drucken?"_s);
}

// With nothing marked, printMarked only reports that. After toggling the current head's mark, a
// declined question leaves the head in place, prints nothing and ends marking mode.
TEST_F(OfferBrowser, NothingMarkedOrTheQuestionDeclinedDoesNothing) {
    addHead(u"Angkopf.DB"_s, 1, u"A-1"_s, false);
    TF_ArchiveView& form = openView(u"ShowAngViewForm"_s);
    form.printMarked();
    EXPECT_EQ(presenter.texts(Kind::Info).value(0), u"Es sind keine Sätze markiert!"_s);
    form.toggleCurrentMark();
    presenter.answers = {false};
    form.deleteMarked();
    EXPECT_EQ(presenter.texts(Kind::Question).value(0),
              u"Es sind 1 Einträge markiert.\rMöchten Sie diese Angebote wirklich löschen?"_s);
    EXPECT_EQ(count(u"Angkopf.DB"_s), 1);
    EXPECT_TRUE(prints.isEmpty());
    EXPECT_FALSE(form.markingMode());
}

TEST_F(OfferBrowser, TheSearchKeyIsJudgedByTheSortColumnsType) {
    addHead(u"Angkopf.DB"_s, 1, u"A-1"_s, false, {{u"R_KundenNr"_s, 12}});
    addHead(u"Angkopf.DB"_s, 2, u"B-7"_s, false, {{u"R_KundenNr"_s, 3}});
    TF_ArchiveView& form = openView(u"ShowAngViewForm"_s);
    form.activateFirstTime();
    QLineEdit& search = form.searchEdit();
    const auto column = [&](const QString& field) {
        return form.headGrid().gridModel().columnOf(field);
    };
    // The default search column is R_Nr, matched as text.
    EXPECT_EQ(form.searchColumn(), column(u"R_Nr"_s));
    search.setFocus();
    QTest::keyClicks(&search, u"b-7"_s); // text: every key
    EXPECT_EQ(search.text(), u"b-7"_s);
    EXPECT_EQ(form.head().field(u"R_ID"_s).asInteger(), 2);
    QTest::keyClicks(&search, u"x"_s); // no such number: the position stays
    EXPECT_EQ(form.head().field(u"R_ID"_s).asInteger(), 2);

    // The box is cleared so the date sort starts from an empty box.
    search.clear();
    form.sortByTitle(column(u"R_DatumDruck"_s));
    EXPECT_EQ(form.searchColumn(), column(u"R_DatumDruck"_s));
    QTest::keyClicks(&search, u"12"_s); // date: the box is emptied, no key taken
    EXPECT_TRUE(search.text().isEmpty());

    form.sortByTitle(column(u"R_KundenNr"_s));
    QTest::keyClicks(&search, u"1a2"_s); // number: digits only
    EXPECT_EQ(search.text(), u"12"_s);
    // The digits 12 find customer number 12, which is head 1, rather than head 2 with customer
    // number 3.
    EXPECT_EQ(form.head().field(u"R_ID"_s).asInteger(), 1);
    // Leaving the box enables the navigator again.
    EXPECT_FALSE(form.navigator().isEnabled());
    form.headGrid().setFocus();
    EXPECT_TRUE(form.navigator().isEnabled());
}

TEST_F(OfferBrowser, MarkingKeysEditOnlyAChangedMarkAndJStaysOnTheLastHead) {
    addHead(u"Angkopf.DB"_s, 1, u"A-1"_s, true);
    addHead(u"Angkopf.DB"_s, 2, u"A-2"_s, false);
    TF_ArchiveView& form = openView(u"ShowAngViewForm"_s);
    form.activateFirstTime();
    int edits = 0;
    // Counts edits on the head table, so a key that does not change the mark can be shown to edit
    // nothing.
    form.head().beforeEdit += [&](table::Table&) { ++edits; };
    form.setMarkingMode(true);
    // Marking mode shows the R_Selected column.
    EXPECT_FALSE(
        form.headGrid().isColumnHidden(form.headGrid().gridModel().columnOf(u"R_Selected"_s)));
    form.head().first();
    form.markingKey(Qt::Key_X, u"x"_s); // swallowed, locks nothing
    form.markingKey(Qt::Key_J, u"J"_s); // already marked: no edit, next head
    EXPECT_EQ(edits, 0);
    EXPECT_EQ(form.head().field(u"R_ID"_s).asInteger(), 2);
    // J on the last head marks it but cannot move any further.
    form.markingKey(Qt::Key_J, u"j"_s); // marks the last head and stays there
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(form.head().field(u"R_ID"_s).asInteger(), 2);
    EXPECT_TRUE(marked(u"Angkopf.DB"_s, 2));
    // Up returns to head 1. N clears its mark and moves on to head 2, whose mark Space then
    // removes.
    form.markingKey(Qt::Key_Up, {});
    form.markingKey(Qt::Key_N, u"n"_s);
    EXPECT_FALSE(marked(u"Angkopf.DB"_s, 1));
    form.markingKey(Qt::Key_Space, u" "_s);
    EXPECT_FALSE(marked(u"Angkopf.DB"_s, 2));
    // Closing the form ends marking mode and hides R_Selected again.
    form.close();
    EXPECT_FALSE(form.markingMode());
    EXPECT_TRUE(
        form.headGrid().isColumnHidden(form.headGrid().gridModel().columnOf(u"R_Selected"_s)));
}

TEST_F(OfferBrowser, LinesShowTheirKindTextNumberAndColour) {
    addHead(u"Angkopf.DB"_s, 1, u"A-1"_s, false);
    addLine(u"AngSatz.DB"_s, 1, 1, {{u"S_PosNr"_s, 1020000}, {u"S_PosArt"_s, 3}});
    addLine(u"AngSatz.DB"_s, 2, 1, {{u"S_PosNr"_s, 1030000}, {u"S_PosArt"_s, 0}});
    TF_ArchiveView& form = openView(u"ShowAngViewForm"_s);
    widgets::DataGridModel& model = form.lineGrid().gridModel();
    ASSERT_EQ(model.rowCount(), 2);
    const QString kindText = open(u"Posart.db"_s)->lookup({u"A_Nr"_s}, {3}, u"A_Text"_s).toString();
    EXPECT_EQ(model.index(0, model.columnOf(u"PosArtText"_s)).data().toString(), kindText);
    EXPECT_EQ(model.index(0, 0).data(Qt::BackgroundRole).value<QBrush>().color(),
              QColor(0xA0, 0xA0, 0x00)); // $00A0A0 as blue-green-red
    EXPECT_FALSE(model.index(1, 0).data(Qt::BackgroundRole).isValid());
    EXPECT_NE(model.index(0, 0).data().toString(), u"1020000"_s); // dotted position
}

// A head without a form asks for one when previewed. Accepting the dialog stores the chosen form
// 10001 in the archived head.
TEST_F(OfferBrowser, InvoicePreviewStoresAChosenFormOnlyWhenItHasNone) {
    addUserForm(10001);
    addHead(u"Rechkopf.DB"_s, 1, u"R-1"_s, false);
    TF_ArchiveView& form = openView(u"ShowRechViewForm"_s);
    WhenModalShown([](QWidget* modal) {
        auto* choice = qobject_cast<TF_SelForm*>(modal);
        ASSERT_NE(choice, nullptr);
        choice->accept();
    });
    form.preview(&form.searchEdit());
    ASSERT_EQ(prints.size(), 1);
    EXPECT_TRUE(prints[0].preview);
    EXPECT_EQ(prints[0].database, u"AblageDB"_s);
    auto head = open(u"Rechkopf.DB"_s, u"AblageDB"_s);
    EXPECT_EQ(head->field(u"R_PrintFormNo"_s).asInteger(), 10001);
    // In marking mode a double-click previews nothing.
    form.setMarkingMode(true);
    form.preview(&form.searchEdit());
    EXPECT_EQ(prints.size(), 1);
}

// A user who may only look and print previews a head without a form and
// leaves it without one.
TEST_F(OfferBrowser, APreviewWithoutTheEditRightStoresNoForm) {
    // Right 41 with view and print only: the preview still runs, but the chosen form is not
    // written back.
    CurrentUser.rights.set(41, rbView | rbPrint);
    addUserForm(10001);
    addHead(u"Rechkopf.DB"_s, 1, u"R-1"_s, false);
    TF_ArchiveView& form = openView(u"ShowRechViewForm"_s);
    WhenModalShown([](QWidget* modal) {
        auto* choice = qobject_cast<TF_SelForm*>(modal);
        ASSERT_NE(choice, nullptr);
        choice->accept();
    });
    form.preview(&form.searchEdit());
    ASSERT_EQ(prints.size(), 1);
    EXPECT_TRUE(prints[0].preview);
    auto head = open(u"Rechkopf.DB"_s, u"AblageDB"_s);
    // asIntegerOr(0) reads an empty field as 0, so an unset form passes.
    EXPECT_EQ(head->field(u"R_PrintFormNo"_s).asIntegerOr(0), 0);
}

} // namespace
} // namespace archivegui

namespace archivegui {
namespace {

// A trigger aborts every delete on Angkopf, so deleteMarked throws DbError. The counts then show
// that neither the head nor its two lines are gone.
TEST_F(OfferBrowser, AHeadThatCannotBeDeletedKeepsItsLines) {
    addHead(u"Angkopf.DB"_s, 1, u"A-1"_s, true);
    addLine(u"AngSatz.DB"_s, 1, 1);
    addLine(u"AngSatz.DB"_s, 2, 1);
    table::aliases::database(u"AblageDB"_s)
        ->execSql(u"CREATE TRIGGER keep BEFORE DELETE ON \"Angkopf\" BEGIN "
                  "SELECT RAISE(ABORT, 'gesperrt'); END"_s);
    TF_ArchiveView& form = openView(u"ShowAngViewForm"_s);
    presenter.answers = {true};
    EXPECT_THROW(form.deleteMarked(), DbError);
    EXPECT_EQ(count(u"Angkopf.DB"_s), 1);
    EXPECT_EQ(count(u"AngSatz.DB"_s), 2);
}

} // namespace
} // namespace archivegui
