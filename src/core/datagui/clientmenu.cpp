#include "core/datagui/clientmenu.h"

#include "core/data/clientswitch.h"
#include "core/data/datamodule.h"
#include "core/data/masterrules/kostenauszeiterfass.h"
#include "core/data/masterrules/rubrikdefaultkostart.h"
#include "core/files/programdirs.h"
#include "core/gui/mainform.h"
#include "core/gui/programend.h"
#include "core/gui/splashform.h"
#include "core/messages/messages.h"
#include "core/rights/functionright.h"
#include "core/settings/programsettings.h"
#include "platform/errors.h"
#include "platform/table/database.h"
#include "platform/table/editedrecords.h"
#include "platform/table/table.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr int kClientFunction = 55; // "Mandanten-Menü"

// The default cost types and the company's cost switch of the active client.
void clientActivationWork() {
    if (!HasDataModule1() || !DataModule1().hasTables())
        return;
    TDataModule1& data = DataModule1();
    if (data.TabKostart().isOpen())
        LoadRubrikDefaultKostart();
    if (data.TabFirmen().isOpen())
        GetKostenAusZeiterfass(data.TabFirmen());
}

void installHooks(TF_LumoMain& window) {
    ClientSwitchHooks& hooks = ClientSwitchHooksRegistry();
    hooks.showPanel = [](const QString& step) {
        if (SplashForm)
            SplashForm->showMandantPanel(step);
    };
    hooks.hidePanel = [] {
        if (SplashForm)
            SplashForm->hideMandantPanel();
    };
    hooks.setTitle = [&window](const QString& clientPart) {
        window.setWindowTitle(MainWindowBaseCaption().trimmed() + clientPart);
    };
    hooks.processEvents = [] { QCoreApplication::processEvents(); };
    hooks.switchDone = [] { clientActivationWork(); };
}

// One client entry chosen: guarded against re-entry, the window disabled and
// the hourglass shown for the time of the switch.
void chooseClient(TF_LumoMain& window, int mandant) {
    static bool running = false;
    if (running)
        return;
    running = true;
    struct Restore {
        TF_LumoMain& window;
        ~Restore() {
            if (QApplication::overrideCursor())
                QApplication::restoreOverrideCursor();
            window.setEnabled(true);
            running = false;
        }
    } restore{window};
    try {
        // The switch closes every table of the client: what the open windows
        // hold unstored is stored first, as closing them would; a value or
        // record that cannot be stored is named, and the user switches
        // without it or goes back to it. Before the windows are disabled for
        // the switch: a disabled window's box gives up the focus, and with
        // it what it holds typed.
        const WayOut way{false, u"Zum Mandanten %1 wechseln und die Eingabe verwerfen?"_s.arg(
                                    mandant, 4, 10, QLatin1Char('0'))};
        if (!SettleEveryOtherWindow(window, way))
            return;
        window.setEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        DbUpgraded = false;
        for (const QString& alias : {u"LumoDB"_s, u"AblageDB"_s})
            if (const auto db = table::aliases::openedDatabase(alias))
                table::PostEditedRecords(*db);
        SelectMandant(mandant, true, false);
    } catch (const ProgramEndRequested&) {
        QCoreApplication::exit(1);
    } catch (const Abort&) {
        // refused by a rule that has told why
    } catch (const DbError& error) {
        ShowError(error.message());
    }
}

// The entries as the menu opens: captions from "Mandanten.txt", the active
// client disabled, and a client not made yet only for a user who may create
// one (the entry would make it); greyed entries say why.
void showClientEntries(const QList<QAction*>& entries) {
    const QStringList captions = MandantCaptions();
    const FunctionRight create = CreateRightOf(kClientFunction);
    for (QAction* action : entries) {
        const int nr = action->data().toInt();
        action->setText(captions.value(nr));
        const bool active = nr == MandantNr;
        const bool refused = !active && !Holds(create) && !MandantDatabaseExists(nr);
        action->setEnabled(!active && !refused);
        action->setToolTip(active    ? u"Dieser Mandant ist aktiv."_s
                           : refused ? RefusalText(create).replace(u'\r', u'\n')
                                     : QString());
    }
}

// The client entries, filled each time the menu opens.
void fillClientMenu(TF_LumoMain& window) {
    QMenu* menu = window.menuNamed(u"Mandant"_s);
    if (!menu)
        return;
    menu->setToolTipsVisible(true);
    // The menu holds a separator and "Abbrechen"; the entries go above both.
    QAction* separator = menu->actions().value(0);
    QList<QAction*> entries;
    for (int nr = 0; nr <= MaxMandantNr; ++nr) {
        auto* action = new QAction(MandantCaptions().value(nr), menu);
        action->setData(nr);
        menu->insertAction(separator, action);
        entries.append(action);
        QObject::connect(action, &QAction::triggered, &window,
                         [&window, nr] { chooseClient(window, nr); });
    }
    QObject::connect(menu, &QMenu::aboutToShow, menu, [entries] { showClientEntries(entries); });
    showClientEntries(entries);
}

} // namespace

void InstallClientSwitching(TF_LumoMain& window, std::function<void()> firstActivation) {
    installHooks(window);
    // While a switch has the tables closed, an activation has nothing to read;
    // the switch runs the work once it has finished.
    window.setActivationWork([first = std::move(firstActivation)](bool) mutable {
        if (ClientSwitchRunning())
            return;
        clientActivationWork();
        if (first && HasDataModule1() && DataModule1().hasTables())
            std::exchange(first, {})();
    });
    fillClientMenu(window);
}
