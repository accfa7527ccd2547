#include "core/data/clientswitch.h"
#include "core/data/clientswitchfixture.h"
#include "core/data/datamodule.h"
#include "core/data/masterrules/rubrikdefaultkostart.h"
#include "core/data/startclient.h"
#include "core/datagui/clientmenu.h"
#include "core/files/programdirs.h"
#include "core/framefixture.h"
#include "core/gui/mainform.h"
#include "core/moduleentries.h"
#include "core/rights/rights.h"
#include "core/settings/programsettings.h"
#include "core/startup.h"
#include "platform/errors.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbedit.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QMenu>
#include <QScopeGuard>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;
using Kind = MessagePresenter::Kind;

namespace {

// Each box is a real window that takes the focus; closing it hands the
// activation back to the main window, delivered with the next events the
// program processes, as a modal box does.
class ActivatingPresenter : public frametest::RecordingPresenter {
public:
    bool show(Kind kind, const QString& text, int left, int top) override {
        const bool answer = RecordingPresenter::show(kind, text, left, top);
        QWidget box;
        box.setWindowTitle(text);
        box.show();
        box.activateWindow();
        (void)QTest::qWaitForWindowActive(&box, 500);
        box.close();
        if (mainWindow)
            mainWindow->activateWindow();
        return answer;
    }
    QWidget* mainWindow = nullptr;
};

// The program's start with its main window and client menu; every box the
// program shows hands the activation back to the main window.
class ClientMenuTest : public datatest::ClientSwitchFixture {
protected:
    void SetUp() override {
        ClientSwitchFixture::SetUp();
        SetMessagePresenter(&boxes);
        window = std::make_unique<TF_LumoMain>(dispatcher);
        InstallClientSwitching(*window, [this] { ++firstActivations; });
        boxes.mainWindow = window.get();
        startUp();
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override {
        window.reset();
        ClientSwitchFixture::TearDown();
    }

    // Opens the menu "Mandant" as the user does and clicks the entry.
    void choose(int mandant) {
        QMenu* menu = window->menuNamed(u"Mandant"_s);
        ASSERT_NE(menu, nullptr);
        Q_EMIT menu->aboutToShow();
        QAction* entry = menu->actions().value(mandant);
        ASSERT_NE(entry, nullptr);
        ASSERT_EQ(entry->data().toInt(), mandant);
        ASSERT_TRUE(entry->isEnabled()) << "client " << mandant;
        entry->trigger();
        QApplication::processEvents();
    }

    // Back in client 1 after client 2 was made, on its first cost type.
    table::Table& firstCostTypeWithClientTwoMade() {
        boxes.answers = {true};
        choose(2);
        choose(1);
        table::Table& kostart = dm->TabKostart();
        if (!kostart.isOpen())
            kostart.open();
        kostart.first();
        return kostart;
    }

    ActivatingPresenter boxes;
    ModuleDispatcher dispatcher;
    std::unique_ptr<TF_LumoMain> window;
    int firstActivations = 0;
};

TEST_F(ClientMenuTest, TheFirstActivationWorkRunsOnceWithTheClientsTables) {
    EXPECT_EQ(firstActivations, 1);
    window->FormActivate();
    boxes.answers = {true};
    choose(2);
    window->FormActivate();
    EXPECT_EQ(firstActivations, 1);
}

TEST_F(ClientMenuTest, CreatesClientsInARowAndSwitchesAmongThemWithoutError) {
    for (int mandant : {2, 3, 4}) {
        boxes.boxes.clear();
        boxes.answers = {true};
        choose(mandant);
        // The new client's activation registers its layout files: no name
        // to replace, nothing asked.
        EXPECT_EQ(boxes.texts(Kind::Question),
                  QStringList({u"Möchten Sie wirklich einen neuen Mandanten anlegen?"_s}));
        EXPECT_TRUE(boxes.texts(Kind::Error).isEmpty())
            << boxes.texts(Kind::Error).join(u'|').toStdString();
        EXPECT_EQ(MandantNr, mandant);
        EXPECT_EQ(lumoDir(), GetMandantDataDir(mandant));
        EXPECT_TRUE(dm->TabKostart().isOpen());
        EXPECT_TRUE(window->isEnabled());
        // The activation work has read the new client's cost types.
        EXPECT_GT(GetRubrikDefaultKostart(1), 0);
    }
    for (int mandant : {2, 4, 3, 1}) {
        boxes.boxes.clear();
        choose(mandant);
        EXPECT_TRUE(boxes.texts(Kind::Error).isEmpty())
            << boxes.texts(Kind::Error).join(u'|').toStdString();
        EXPECT_TRUE(boxes.texts(Kind::Question).isEmpty());
        EXPECT_EQ(MandantNr, mandant);
        EXPECT_EQ(lumoDir(), GetMandantDataDir(mandant));
    }
    EXPECT_FALSE(ClientSwitchRunning());
}

TEST_F(ClientMenuTest, AFailedCreationLeavesNoClientDirectoriesAndKeepsTheClient) {
    // The upgrade's work directory cannot be made: a file is in its way.
    writeBytes(GetDataTempDir(), "x");
    boxes.answers = {true};
    choose(3);
    EXPECT_FALSE(boxes.texts(Kind::Error).isEmpty());
    EXPECT_EQ(MandantNr, 1);
    EXPECT_EQ(lumoDir(), GetMandantDataDir(1));
    EXPECT_TRUE(dm->TabFirmen().isOpen());
    EXPECT_FALSE(QFileInfo::exists(GetMandantDataDir(3)));
    EXPECT_FALSE(QFileInfo::exists(GetMandantQrfdDir(3)));
}

// A switch closes every table of the client: a record being edited in a
// window is stored first, as closing the window would store it.
TEST_F(ClientMenuTest, ASwitchStoresTheRecordBeingEditedFirst) {
    table::Table& kostart = firstCostTypeWithClientTwoMade();
    ASSERT_FALSE(kostart.isEmpty());
    const int nr = kostart.field(u"A_Nr"_s).asInteger();
    kostart.edit();
    kostart.field(u"A_Text"_s).setValue(u"getippt, nicht übernommen"_s);
    boxes.boxes.clear();
    choose(2);
    EXPECT_TRUE(boxes.texts(Kind::Error).isEmpty())
        << boxes.texts(Kind::Error).join(u'|').toStdString();
    ASSERT_EQ(MandantNr, 2);
    choose(1);
    table::Table stored(table::aliases::database(u"LumoDB"_s), u"Kostart.DB"_s);
    stored.open();
    ASSERT_TRUE(stored.locate({u"A_Nr"_s}, {nr}));
    EXPECT_EQ(stored.field(u"A_Text"_s).asString(), u"getippt, nicht übernommen"_s);
}

// A switch while a window holds a record its rules refuse to store: the
// refusal is named once, in the switch's question. "Nein" keeps the client
// and the window with what was typed; "Ja" switches without it, nothing of
// it stored.
TEST_F(ClientMenuTest, ARefusedRecordIsNamedAndTheUserSwitchesWithoutItOrGoesBack) {
    table::Table& kostart = firstCostTypeWithClientTwoMade();
    ASSERT_FALSE(kostart.isEmpty());
    const int nr = kostart.field(u"A_Nr"_s).asInteger();
    const QString text = kostart.field(u"A_Text"_s).asString();
    const auto refusing = std::make_shared<bool>(true);
    kostart.beforePost += [refusing](table::Table&) {
        if (*refusing)
            throw DbError(u"Die Kostenart ist gesperrt."_s);
    };
    const auto allow = qScopeGuard([refusing] { *refusing = false; });
    widgets::DataSource source(kostart);
    QDialog costTypes(window.get());
    costTypes.setWindowTitle(u"Kostenarten"_s);
    auto* box = new widgets::DbEdit(source, u"A_Text"_s, &costTypes);
    costTypes.show();
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, u"getippt"_s);
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_TRUE(kostart.isEditing());

    for (const bool switchWithout : {false, true}) {
        SCOPED_TRACE(switchWithout ? "Ja" : "Nein");
        boxes.boxes.clear();
        boxes.answers = {switchWithout};
        choose(2);
        const QStringList questions = boxes.texts(Kind::Question);
        ASSERT_EQ(questions.size(), 1) << questions.join(u'|').toStdString();
        EXPECT_EQ(questions[0], u"Das Fenster „Kostenarten“ kann nicht speichern, was Sie "
                                u"eingegeben haben:\r\rDie Kostenart ist gesperrt.\r\rZum "
                                u"Mandanten 0002 wechseln und die Eingabe verwerfen?\rNein: "
                                u"zurück zum Fenster, um die Eingabe zu berichtigen."_s);
        EXPECT_TRUE(boxes.texts(Kind::Error).isEmpty())
            << boxes.texts(Kind::Error).join(u'|').toStdString();
        EXPECT_EQ(MandantNr, switchWithout ? 2 : 1);
        EXPECT_TRUE(costTypes.isVisible());
        if (!switchWithout) {
            EXPECT_TRUE(kostart.isEditing());
            EXPECT_EQ(box->text(), u"getippt"_s);
        }
    }
    choose(1);
    table::Table stored(table::aliases::database(u"LumoDB"_s), u"Kostart.DB"_s);
    stored.open();
    ASSERT_TRUE(stored.locate({u"A_Nr"_s}, {nr}));
    EXPECT_EQ(stored.field(u"A_Text"_s).asString(), text);
}

// A client not made yet is made by its entry: for a user without "erzeugen"
// of the client menu its entry is greyed, naming the right, while the
// clients that exist stay his to switch to.
TEST_F(ClientMenuTest, AClientNotMadeYetIsGreyedForAUserWhoMayNotCreateOne) {
    boxes.answers = {true};
    choose(2);
    choose(1);
    CurrentUser.rights.set(55, rbView);
    QMenu* menu = window->menuNamed(u"Mandant"_s);
    Q_EMIT menu->aboutToShow();
    const auto entry = [menu](int mandant) { return menu->actions().value(mandant); };
    EXPECT_FALSE(entry(1)->isEnabled()) << "the active client";
    EXPECT_TRUE(entry(2)->isEnabled());
    for (int mandant : {3, 4}) {
        EXPECT_FALSE(entry(mandant)->isEnabled());
        EXPECT_EQ(entry(mandant)->toolTip(),
                  u"Sie haben keine Berechtigung für diese Funktion.\nFunktion 55 "
                  u"„Mandanten-Menü“, Recht „erzeugen“"_s);
    }
    CurrentUser.rights.set(55, rbView | rbCreate);
    Q_EMIT menu->aboutToShow();
    EXPECT_TRUE(entry(3)->isEnabled());
}

} // namespace
