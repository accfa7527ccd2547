/*
 * Drives the cost-summary form in its object and cost-type views against four bookings made in
 * SetUp. It checks how the month, year and total periods filter the heads grid, and how the
 * overhead amount on the main store is spread over the objects by a chosen key. It also checks
 * which rights and modes stop that spread, and what filter, date and period text reach a print.
 * Prints are caught by a report-output hook that appends one line per report to prints. The key
 * chooser returns the fixture's key member, so a test steers the distribution by setting key
 * before clicking.
 */
#include "commercial/bookings/costbookings.h"
#include "core/files/programdirs.h"
#include "core/gui/modaldriver.h"
#include "core/moduleentries.h"
#include "core/rights/rights.h"
#include "core/rightsfixture.h"
#include "core/values/datetext.h"
#include "core/values/money.h"
#include "masterdata/gui/objects/objektformhooks.h"
#include "masterdata/gui/tableformfixture.h"
#include "operations/gui/monthyearbox.h"
#include "operations/gui/operationsmodules.h"
#include "operations/gui/tf_choosekey.h"
#include "operations/gui/tf_kostsum.h"
#include "operations/gui/zeiterfbuttons.h"
#include "platform/report/report.h"
#include "platform/table/table.h"
#include "platform/widgets/datagrid.h"
#include "printing/forms/printprotocol.h"
#include "printing/forms/reportentry.h"
#include "printing/printingsetup.h"

#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

using namespace Qt::StringLiterals;
using Kind = MessagePresenter::Kind;

namespace {

// Passed to every form as its today, so the first month shown is March 2026 whatever the clock
// says; the bookings below are placed around it.
const QDate kToday(2026, 3, 20);

// Objects 10 "HAUS A" and 11 "HAUS B" of customer 100 with travel costs
// (501) in March 2026, the overhead type 500 "Verwaltung" with 100.00 on the
// main store; object 11 alone has costs in January.
class KostsumForm : public formtest::TableFormTest {
protected:
    // "GMK verteilen" books with the right of the cost distribution.
    const rightstest::LoggedInUser user{{39, rbAllRights}};
    void SetUp() override {
        TableFormTest::SetUp();
        InitPrinting();
        // QrfdDir is pointed at a folder under the test path and put back in TearDown.
        m_savedQrfd = QrfdDir;
        QrfdDir = path(u"QRFD0001/"_s);
        QDir().mkpath(QrfdDir);
        addRow(u"Kunden.DB"_s, {{u"K_ID"_s, 100}, {u"K_Nr"_s, 100}});
        for (const int nr : {10, 11})
            addRow(u"Objekte.DB"_s, {{u"O_ID"_s, nr},
                                     {u"O_Nr"_s, nr},
                                     {u"O_Kunde"_s, 100},
                                     {u"O_Match"_s, nr == 10 ? u"HAUS A"_s : u"HAUS B"_s}});
        addRow(u"Kostart.DB"_s, {{u"A_ID"_s, 500},
                                 {u"A_Nr"_s, 500},
                                 {u"A_Text"_s, u"Verwaltung"_s},
                                 {u"A_RubrikNr"_s, 4},
                                 {u"A_Personal"_s, true}});
        addRow(u"Kostart.DB"_s, {{u"A_ID"_s, 501},
                                 {u"A_Nr"_s, 501},
                                 {u"A_Text"_s, u"Fahrtkosten"_s},
                                 {u"A_RubrikNr"_s, 4},
                                 {u"A_Personal"_s, false}});
        // Tables opened before the rows above were added are refreshed, so the bookings and the
        // form see the customer, objects and cost types.
        for (table::Table* t : dm->tables())
            if (t->isOpen())
                t->refresh();
        // Object 0 stands for the main store, where type 500's 100.00 sits until distributed.
        // March holds 300 on object 10 and 100 on object 11, the ratio the key-1 distribution
        // later splits by. Object 11's January 40 makes its year figure 140.
        BookKostSum(10, 501, QDate(2026, 3, 2), 300.0, 0, 0);
        BookKostSum(11, 501, QDate(2026, 3, 3), 100.0, 0, 0);
        BookKostSum(0, 500, QDate(2026, 3, 4), 100.0, 0, 0);
        BookKostSum(11, 501, QDate(2026, 1, 5), 40.0, 0, 0);
        // Each report is reduced to its class name, the TabKSH filter, the date and period
        // captions and the preview flag. The first arg call fills %1 to %4 and the second fills
        // %5, so a preview line ends in 1 and a print in 0. The previous hook is kept for
        // TearDown.
        m_previousOutput = SetReportOutput([this](report::Report& rep, bool preview, QWidget*) {
            prints << u"%1|%2|%3|%4|%5"_s
                          .arg(rep.def().className, rep.datasetDef(u"TabKSH"_s).filter,
                               rep.component(u"U_Date"_s).caption,
                               rep.component(u"L_Zeitbereich"_s).caption)
                          .arg(preview);
        });
    }
    void TearDown() override {
        // The form is destroyed first, while the output hook and the fixture tables it was shown
        // with still exist.
        form.reset();
        SetReportOutput(m_previousOutput);
        QrfdDir = m_savedQrfd;
        TableFormTest::TearDown();
    }
    void showForm(KostsumViewDecl decl) {
        form = std::make_unique<TF_Kostsum>(std::move(decl), kToday);
        PrintFormChoosers choosers;
        // Every print-form choice is answered with type + 1. The key chooser returns the key
        // member as it is at the moment of the click, so tests can change key between clicks.
        choosers.choose = [](int type) { return type + 1; };
        form->setPrintFormChoosers(choosers);
        form->setKeyChooser([this] { return key; });
        formtest::ShowActive(*form);
    }
    // The key column of the heads grid, top to bottom.
    QStringList heads() {
        QStringList keys;
        table::Table& t = form->heads();
        if (t.isEmpty())
            return keys;
        // The cursor is bookmarked and restored, so listing the keys does not move the selected
        // head row that tests read afterwards.
        const auto mark = t.bookmark();
        for (t.first(); !t.eof(); t.next())
            keys << t.field(form->declaration().keyField).asString();
        t.gotoBookmark(mark);
        return keys;
    }
    // Reads the March 2026 detail row of a cost type and object; -1 marks a missing row, distinct
    // from a row whose K_Zugang is null or 0.
    double detail(int kostart, int objektNr) {
        auto t = open(u"KostSumD.db"_s);
        if (!t->locate({u"K_Jahr"_s, u"K_Monat"_s, u"K_Kostart"_s, u"K_ObjektNr"_s},
                       {2026, 3, kostart, objektNr}))
            return -1;
        return t->field(u"K_Zugang"_s).asFloatOr(0);
    }

    std::unique_ptr<TF_Kostsum> form;
    int key = 1; // "Kosten im aktuellen Monat"
    QStringList prints;

private:
    QString m_savedQrfd;
    ReportOutput m_previousOutput;
};

TEST_F(KostsumForm, ThePeriodFiltersTheHeadsAndKeepsTheSelectedKey) {
    showForm(KostsumODeclaration());
    // Month mode on kToday: the heads are the main store 0 and both objects with March costs.
    EXPECT_EQ(form->period(), KostsumPeriod::monthOf(2026, 3));
    EXPECT_EQ(heads(), (QStringList{u"0"_s, u"10"_s, u"11"_s}));
    ASSERT_TRUE(form->heads().locate({u"K_ObjektNr"_s}, {11}));
    // After the locate on 11, switching to year mode keeps that head selected; its 140 is March's
    // 100 plus January's 40.
    form->setMode(KostsumMode::Jahr);
    EXPECT_EQ(form->period(), KostsumPeriod::yearOf(2026));
    EXPECT_FALSE(form->monthYear().monthBox().isEnabled());
    EXPECT_TRUE(form->monthYear().yearBox().isEnabled());
    EXPECT_EQ(form->heads().field(u"K_ObjektNr"_s).asInteger(), 11);
    EXPECT_DOUBLE_EQ(form->heads().field(u"K_Zugang"_s).asFloat(), 140.0);
    form->setMode(KostsumMode::Gesamt);
    EXPECT_EQ(form->period(), KostsumPeriod::total());
    EXPECT_FALSE(form->monthYear().yearBox().isEnabled());
    form->setMode(KostsumMode::Monat);
    // The index change is followed by activated, as a user's pick would be; only object 11 has
    // January costs.
    form->monthYear().monthBox().setCurrentIndex(0);
    form->monthYear().monthBox().activated(0);
    EXPECT_EQ(form->period(), KostsumPeriod::monthOf(2026, 1));
    EXPECT_EQ(heads(), QStringList{u"11"_s});
    // Below January: December of the year before.
    form->monthYear().monthDown().click();
    EXPECT_EQ(form->period(), KostsumPeriod::monthOf(2025, 12));
    EXPECT_TRUE(heads().isEmpty());
}

TEST_F(KostsumForm, TheCostTypeViewShowsObjectsUnderTheSelectedTypeAndOverheadInGreen) {
    showForm(KostsumKDeclaration());
    // Here the heads are cost types. Only 500, the type with A_Personal set, is coloured green;
    // row 1 has no colour.
    EXPECT_EQ(heads(), (QStringList{u"500"_s, u"501"_s}));
    EXPECT_EQ(form->kostartColor(0), QColor(0, 255, 0));
    EXPECT_FALSE(form->kostartColor(1).isValid());
    ASSERT_TRUE(form->heads().locate({u"K_Kostart"_s}, {501}));
    QStringList objects;
    for (form->details().first(); !form->details().eof(); form->details().next())
        objects << form->details().field(u"ObjektName"_s).asString();
    EXPECT_EQ(objects, (QStringList{u"HAUS A"_s, u"HAUS B"_s}));
    // Under the overhead type the only detail is the main store, since its 100.00 is booked on
    // object 0.
    ASSERT_TRUE(form->heads().locate({u"K_Kostart"_s}, {500}));
    form->details().first();
    EXPECT_EQ(form->details().field(u"ObjektName"_s).asString(), u"Hauptlager"_s);
}

TEST_F(KostsumForm, TheOverheadOfTheMainStoreGoesToTheObjectsOnce) {
    showForm(KostsumKDeclaration());
    ASSERT_TRUE(form->heads().locate({u"K_Kostart"_s}, {500}));
    // With key 1 the 100.00 is split by the objects' March costs: 300 / 400 gives 75 to object 10
    // and 100 / 400 gives 25 to object 11, leaving the main store at 0.
    form->sbtnUmlageClick();
    EXPECT_TRUE(presenter.texts(Kind::Error).isEmpty());
    EXPECT_DOUBLE_EQ(detail(500, 10), 75.0);
    EXPECT_DOUBLE_EQ(detail(500, 11), 25.0);
    EXPECT_DOUBLE_EQ(detail(500, 0), 0.0);
    // Both tables show the booking.
    EXPECT_DOUBLE_EQ(form->heads().field(u"K_Zugang"_s).asFloat(), 100.0);
    QStringList objects;
    for (form->details().first(); !form->details().eof(); form->details().next())
        objects << form->details().field(u"ObjektName"_s).asString();
    // The main store row stays listed with 0 beside the two objects, and the head total stays 100
    // because the amount only moved.
    EXPECT_EQ(objects, (QStringList{u"Hauptlager"_s, u"HAUS A"_s, u"HAUS B"_s}));
    // A second run finds nothing on the main store.
    ASSERT_TRUE(form->heads().locate({u"K_Kostart"_s}, {500}));
    form->sbtnUmlageClick();
    EXPECT_EQ(presenter.texts(Kind::Error),
              QStringList{u"Der Eintrag wurde bereits verteilt oder auf\rdem Hauptlager sind "
                          "keine Kosten gebucht!"_s});
}

// "GMK verteilen" belongs to the cost distribution (function 39): with only
// its view right the button is hidden and, reached anyway, nothing is booked.
TEST_F(KostsumForm, TheDistributionNeedsTheEditRightOfTheCostDistribution) {
    // Lowers function 39 from the fixture's all rights to view only.
    CurrentUser.rights.set(39, rbView);
    showForm(KostsumKDeclaration());
    EXPECT_TRUE(form->button(u"sbtnUmlage"_s)->isHidden());
    ASSERT_TRUE(form->heads().locate({u"K_Kostart"_s}, {500}));
    // The values taken before the click are compared after it, so any booking made despite the
    // refusal would show.
    const double before = detail(500, 0);
    const double objectBefore = detail(500, 10);
    form->sbtnUmlageClick();
    EXPECT_EQ(presenter.texts(Kind::Info),
              QStringList{u"Sie haben keine Berechtigung für diese Funktion.\rFunktion 39 "
                          u"„Kostenverteilung“, Recht „ändern“"_s});
    EXPECT_TRUE(presenter.texts(Kind::Question).isEmpty());
    EXPECT_DOUBLE_EQ(detail(500, 0), before);
    EXPECT_DOUBLE_EQ(detail(500, 10), objectBefore);
}

TEST_F(KostsumForm, TheDistributionRefusesWhatItCannotDo) {
    showForm(KostsumKDeclaration());
    // Kept as text so a -1 for a missing row compares just as a number would.
    const QString before = QString::number(detail(500, 0));
    // Year mode.
    form->setMode(KostsumMode::Jahr);
    ASSERT_TRUE(form->heads().locate({u"K_Kostart"_s}, {500}));
    form->sbtnUmlageClick();
    // Errors accumulate over this test: index 0 is the year-mode refusal, index 1 the key error
    // below.
    EXPECT_EQ(presenter.texts(Kind::Error).value(0),
              u"Die Gemeinkostenverteilung kann nur in\rder Monatsansicht vorgenommen werden!"_s);
    form->setMode(KostsumMode::Monat);
    // Not overhead: asked, "Nein" stops.
    ASSERT_TRUE(form->heads().locate({u"K_Kostart"_s}, {501}));
    // The queued false is the "Nein" to the question shown for type 501, which is not overhead.
    presenter.answers = {false};
    form->sbtnUmlageClick();
    EXPECT_EQ(presenter.texts(Kind::Question),
              QStringList{u"Die gewählte Kostenart gehört nicht zu den Gemeinkosten.\rSoll die "
                          u"Kostenart dennoch auf alle Objekte verteilt werden?"_s});
    // A key without a positive value: revenue, of which there is none.
    ASSERT_TRUE(form->heads().locate({u"K_Kostart"_s}, {500}));
    key = 0;
    form->sbtnUmlageClick();
    EXPECT_EQ(presenter.texts(Kind::Error).value(1),
              u"Es konnte kein Verteil-Schlüssel errechnet werden!"_s);
    // Cancelled key dialog.
    key = -1;
    form->sbtnUmlageClick();
    // A cancelled key dialog (-1) stops without a message: there are still two errors and the main
    // store's amount is unchanged.
    EXPECT_EQ(presenter.texts(Kind::Error).size(), 2);
    EXPECT_EQ(QString::number(detail(500, 0)), before);
}

TEST_F(KostsumForm, PrintsGetTheFilterTodayAndThePeriodText) {
    showForm(KostsumKDeclaration());
    form->PrintClick(form->button(u"sbtnPreview"_s));
    // The three prints are a month preview, a year print, then the object view's total print. For
    // the wider periods K_Jahr and K_Monat drop to 0 in the filter, and the object view filters on
    // K_ObjektID instead of K_Kostart.
    form->setMode(KostsumMode::Jahr);
    form->PrintClick(form->button(u"sbtnPrint"_s));
    // The cost-type form is destroyed before the object view is shown in the same member.
    form.reset();
    showForm(KostsumODeclaration());
    form->setMode(KostsumMode::Gesamt);
    form->PrintClick(form->button(u"sbtnPrint"_s));
    EXPECT_EQ(prints,
              (QStringList{
                  u"TQRKostSumK1|K_Jahr=2026 AND K_Monat=3 AND K_Kostart>=0|%1|Monat "
                  "3/2026|1"_s.arg(TodayStr()),
                  u"TQRKostSumK1|K_Jahr=2026 AND K_Monat=0 AND K_Kostart>=0|%1|Jahr 2026|0"_s.arg(
                      TodayStr()),
                  u"TQRKostSumO1|K_Jahr=0 AND K_Monat=0 AND K_ObjektID>=0|%1|"
                  "Gesamtzeitraum|0"_s.arg(TodayStr())}));
}

TEST_F(KostsumForm, TheKeyDialogOffersSixKeysTheFirstChosen) {
    // The dialog is built on its own, without the form: six keys, row 1 the one the fixture's key
    // names, and 0 chosen before any pick.
    TF_ChooseKey dialog;
    EXPECT_EQ(dialog.windowTitle(), u"Verteilerschlüssel bestimmen"_s);
    ASSERT_EQ(dialog.list().count(), 6);
    EXPECT_EQ(dialog.list().item(1)->text(), u"Kosten im aktuellen Monat"_s);
    EXPECT_EQ(dialog.chosen(), 0);
    // ChooseDistributionKey returns the accepted row, here 3, and returns -1 when the dialog is
    // rejected.
    WhenModalShown([](QWidget* modal) {
        auto* d = static_cast<TF_ChooseKey*>(modal);
        d->list().setCurrentRow(3);
        d->accept();
    });
    EXPECT_EQ(ChooseDistributionKey(), 3);
    WhenModalShown([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
    EXPECT_EQ(ChooseDistributionKey(), -1);
}

TEST_F(KostsumForm, TheStatisticsMenuOpensBothViews) {
    // The hook registries and the user are saved before the modules are registered and restored at
    // the end, so later tests start from the same state.
    const ZeiterfButtonHooks saved = ZeiterfButtonHooksRegistry();
    const ObjektFormHooks savedObjekt = ObjektFormHooksRegistry();
    const RecordRuleHooks savedRules = RecordRuleHooksRegistry();
    ModuleDispatcher dispatcher;
    RegisterOperationsModules(dispatcher);
    const TUserRec savedUser = CurrentUser;
    CurrentUser = TUserRec();
    // Only function 38 is granted, on a fresh user record. Each command must then be available and
    // open its window, whose objectName is recorded before the window is closed.
    CurrentUser.rights.set(38, rbAllRights);
    for (const auto& [id, window] : {std::pair{u"ShowKostsumOForm"_s, u"TF_KostsumO"_s},
                                     std::pair{u"ShowKostsumKForm"_s, u"TF_KostsumK"_s}}) {
        ASSERT_TRUE(dispatcher.isAvailable(id));
        QString shown;
        WhenModalShown([&](QWidget* modal) {
            shown = modal->objectName();
            modal->close();
        });
        dispatcher.run(id);
        EXPECT_EQ(shown, window);
    }
    CurrentUser = savedUser;
    ZeiterfButtonHooksRegistry() = saved;
    ObjektFormHooksRegistry() = savedObjekt;
    RecordRuleHooksRegistry() = savedRules;
}

} // namespace
