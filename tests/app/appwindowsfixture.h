#pragma once
// The program as the user meets it: a client database with some rows, the
// master user who reaches every window, every module registered and the
// main window with the long-lived forms.
#include "commercial/commercialrules.h"
#include "commercial/gui/commercialmodules.h"
#include "core/data/masterrules/turnover.h"
#include "core/datagui/coremodules.h"
#include "core/files/programdirs.h"
#include "core/gui/placement.h"
#include "core/gui/rightsclosure.h"
#include "core/rights/rightsstore.h"
#include "core/rightsfixture.h"
#include "core/settings/programsettings.h"
#include "datasafety/gui/datasafetymodules.h"
#include "masterdata/dialogs/dialoghooks.h"
#include "masterdata/gui/hosts/listforms.h"
#include "masterdata/gui/tableformfixture.h"
#include "operations/gui/operationsmodules.h"
#include "platform/table/table.h"
#include "platform/widgets/screenfit.h"
#include "printing/forms/defaultprintforms.h"
#include "printing/gui/printingmodules.h"
#include "printing/printingsetup.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

namespace apptest {

using namespace Qt::StringLiterals;

// The test screen: what a 40-pixel task bar leaves of 1366 x 768.
const QSize kRoom(1366, 728);

// The program directory with client 1's directory set (the client database's
// directories among them) while it lives: what the windows write into files
// lands there, not in the test's working directory.
class ClientDirectories {
public:
    explicit ClientDirectories(const QString& programDir) : m_mandant(MandantNr) {
        for (QString* dir : dirs())
            m_saved.append(*dir);
        SetProgramDir(programDir);
        MandantNr = 1;
        BuildMandantDirs(1);
    }
    ~ClientDirectories() {
        const QList<QString*> all = dirs();
        for (qsizetype i = 0; i < all.size(); ++i)
            *all[i] = m_saved.at(i);
        MandantNr = m_mandant;
    }
    ClientDirectories(const ClientDirectories&) = delete;
    ClientDirectories& operator=(const ClientDirectories&) = delete;

private:
    static QList<QString*> dirs() {
        return {&ProgramDir,
                &PfadeFileName,
                &TemplateDataDir,
                &DataDir,
                &BackupDir,
                &TransportDir,
                &TransportDefaultDir,
                &ImExDir,
                &WordDir,
                &FormDir,
                &QrfdDir,
                &AblageDir,
                &NetDir,
                &TextbstDir,
                &TempDir,
                &SelectDir,
                &SoundsDir};
    }
    QStringList m_saved;
    int m_mandant;
};

// Closes a window as its X does: a dialog is rejected.
inline void Dismiss(QWidget& window) {
    if (auto* dialog = qobject_cast<QDialog*>(&window))
        dialog->reject();
    else
        window.close();
}

class AppWindows : public formtest::TableFormTest {
protected:
    void SetUp() override {
        TableFormTest::SetUp();
        // The client database's directories are client 1's in this program directory.
        m_dirs = std::make_unique<ClientDirectories>(m_root.path());
        // The workstation's own settings (window placement; "Formulare
        // Grundeinstellung" leaves its marker there) stay with the test, apart
        // from the program directory whose files the tests compare.
        ASSERT_TRUE(m_workstation.isValid());
        m_savedWindowsDir = WindowsDir;
        WindowsDir = m_workstation.path() + u"/"_s;
        m_savedUser = CurrentUser;
        // The master, who reaches every window, the rights editors included.
        TUserRec chef = rightstest::User(u"Chef"_s, u"Geheim1"_s, ukMaster);
        for (int f = 1; f <= 80; ++f)
            chef.rights.set(f, rbAllRights);
        QFile rights(ProgramDir + u"Rights.dat"_s);
        ASSERT_TRUE(rights.open(QIODevice::WriteOnly));
        rights.write(EncodeRightsFile(rightstest::Records({}, {chef})));
        rights.close();
        ASSERT_TRUE(LoadRights());
        CurrentUser = chef;
        InstallRightsChecker();
        // What a window does not declare, a user who may only look cannot change.
        InstallRightsClosure();
        InstallCommercialRules(*dm);
        InstallDialogHooks(*dm);
        fillSomeRows();
        // The program's reports; a new client has the shipped print forms
        // of the control reports, which an older one gets when it first
        // opens them.
        InitPrinting();
        EnsureClientDefaultPrintForms({26000, 27000, 28000});
        RegisterCoreModules(dispatcher);
        RegisterMasterDataModules(dispatcher);
        RegisterPrintingModules(dispatcher);
        RegisterCommercialModules(dispatcher);
        RegisterOperationsModules(dispatcher);
        RegisterDataSafetyModules(dispatcher);
        window = std::make_unique<TF_LumoMain>(dispatcher);
        window->show();
        forms = std::make_unique<LongLivedForms>();
    }
    void TearDown() override {
        forms.reset();
        window.reset();
        SetListPrinter({});
        SetRightsChecker(nullptr);
        RemoveRightsClosure();
        ProgramRights().unlock();
        CurrentUser = m_savedUser;
        WindowsDir = m_savedWindowsDir;
        m_dirs.reset();
        TableFormTest::TearDown();
    }

    // One row in the master tables, so that windows that show a record have one.
    void fillSomeRows() {
        addRow(u"Kunden.DB"_s, {{u"K_ID"_s, 1}, {u"K_Nr"_s, 1001}, {u"K_Match"_s, u"MEIER"_s}});
        // The open items open only with an item to show.
        addRow(u"OpKopf.DB"_s,
               {{u"R_ID"_s, 1}, {u"R_Nr"_s, u"RE-00001"_s}, {u"R_KundenNr"_s, 1001}});
        addRow(u"Liefrnt.DB"_s, {{u"K_ID"_s, 1}, {u"K_Nr"_s, 2001}, {u"K_Match"_s, u"BAUHOF"_s}});
        addRow(u"OERkopf.DB"_s, {{u"R_ID"_s, 1},
                                 {u"R_Nr"_s, u"ER-1"_s},
                                 {u"R_KundenNr"_s, 2001},
                                 {u"R_Brutto"_s, 1.0}});
        addRow(u"Objekte.DB"_s,
               {{u"O_ID"_s, 1}, {u"O_Nr"_s, 3001}, {u"O_Match"_s, u"PARKSTRASSE"_s}});
        addRow(u"Personal.DB"_s, {{u"P_ID"_s, 1}, {u"P_Nr"_s, 1}, {u"P_Match"_s, u"KRAUSE"_s}});
        addRow(u"Artikel.DB"_s, {{u"A_ID"_s, 1}, {u"A_ArtNo"_s, u"100"_s}});
        // The archive browser of time records opens only over archived ones.
        addRow(u"Zeiterf.DB"_s, {{u"Z_ID"_s, 1}, {u"Z_PersNr"_s, 1}}, u"AblageDB"_s);
    }

    // The year the turnover columns count is the record rules' own
    // bookkeeping, moved on by the first showing in a new year: the rows
    // start in this year, as a firm's rows do after its first day.
    void turnoverRowsOfThisYear() {
        const auto db = table::aliases::database(u"LumoDB"_s);
        for (const auto& [name, field] :
             {std::pair{u"Kunden"_s, u"K_Aktjahr"_s}, std::pair{u"Liefrnt"_s, u"K_Aktjahr"_s},
              std::pair{u"Artikel"_s, u"A_AktJahr"_s}})
            db->execSql(u"UPDATE \"%1\" SET \"%2\" = ?"_s.arg(name, field), {TodayYear});
        for (table::Table* t : dm->tables())
            if (t->isOpen())
                t->refresh();
    }

    // The windows shown that were not shown before.
    static QList<QWidget*> newWindows(const QSet<QWidget*>& before) {
        QList<QWidget*> shown;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && !before.contains(w))
                shown.append(w);
        return shown;
    }

    // Runs the opener; each modal window it shows is handed to `seen` and
    // closed while the opener waits for it. Returns the windows that stay
    // open beside the main window.
    static QList<QWidget*> openClosingModals(const std::function<void()>& open,
                                             const std::function<void(QWidget&)>& seen) {
        return openWalkingModals(open, [&](QWidget& modal) {
            seen(modal);
            return true;
        });
    }

    // The same, where `seen` tells whether to close the modal window: one it
    // keeps stays open (a step pressed in it opens a further window) and is
    // handed to `seen` again while it is the active one.
    static QList<QWidget*> openWalkingModals(const std::function<void()>& open,
                                             const std::function<bool(QWidget&)>& seen) {
        const QSet<QWidget*> before = shownWindows();
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible() || !seen(*modal))
                return;
            Dismiss(*modal);
        });
        poll.start();
        open();
        poll.stop();
        QApplication::processEvents();
        return newWindows(before);
    }

    static QSet<QWidget*> shownWindows() {
        QSet<QWidget*> shown;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                shown.insert(w);
        return shown;
    }

    ModuleDispatcher dispatcher;
    std::unique_ptr<TF_LumoMain> window;
    std::unique_ptr<LongLivedForms> forms;

private:
    TUserRec m_savedUser;
    QString m_savedWindowsDir;
    QTemporaryDir m_workstation;
    std::unique_ptr<ClientDirectories> m_dirs;
};

} // namespace apptest
