// The entries of the main window's menus "Datensicherung", "Import/Export"
// and "Sonstiges" that need rights, driven as a user would: who lacks a right
// finds the entry greyed with the refusal as its tooltip, and reached anyway
// (a key, the gate) it refuses before any question, any file and any run; who
// holds exactly what the entry needs finds it live and it runs.
#include "core/files/programdirs.h"
#include "core/framefixture.h"
#include "core/gui/datasafetymenu.h"
#include "core/gui/mainform.h"
#include "core/gui/menuentryrights.h"
#include "core/gui/rightsgate.h"
#include "core/importdefinitions.h"
#include "core/moduleentries.h"
#include "core/rights/rightneeds.h"
#include "core/rightsfixture.h"
#include "datasafety/accounting/accountingexports.h"
#include "datasafety/autobackup.h"
#include "datasafety/backupentries.h"
#include "datasafety/datev/datevservice.h"
#include "datasafety/interchangeentries.h"
#include "datasafety/interchangeservices.h"

#include <QAction>
#include <QDir>
#include <QMap>
#include <QMenu>
#include <optional>

using namespace Qt::StringLiterals;
using Kind = MessagePresenter::Kind;

namespace {

// The menus with every service installed as a recorder: what reached a
// service is noted, nothing else happens.
class GatedEntriesTest : public frametest::ProgramDirFixture {
protected:
    void SetUp() override {
        ProgramDirFixture::SetUp();
        m_savedImEx = ImExDir;
        ImExDir = root(u"imex/"_s);
        QDir().mkpath(ImExDir);
        m_savedBackup = AutoBackupServiceRegistry();
        m_savedServices = InterchangeServicesRegistry();
        m_savedWindows = DataSafetyWindowsRegistry();
        m_savedAccounting = AccountingExportUiRegistry();
        AutoBackupServiceRegistry() = {[] { return true; },
                                       [this](const QString& comment) { ran << comment; }};
        InterchangeServices& s = InterchangeServicesRegistry();
        s.runImport = [this](const QString& table, const QString&, const QString&, const QString&,
                             const QString&) { ran << u"Import "_s + table; };
        s.runExport = [this](const QString& table, const QString&, const QString&, const QString&,
                             const QString&, int, int) {
            ran << u"Export "_s + table;
            return true;
        };
        s.editDefinitionFile = [this](const QString& file, int, int) {
            ran << u"Definition "_s + file;
            return 2;
        };
        s.showExportForm = [this] { ran << u"Allgemeiner Datenexport"_s; };
        s.tableFilter = [](const QString&) { return QString(); };
        DataSafetyWindows& w = DataSafetyWindowsRegistry();
        w.backupDialog = [this](const BackupDialogArgs&) { ran << u"Sicherungsdialog"_s; };
        w.ftpUpload = [this](const QString&) {
            ran << u"Tresor"_s;
            return false;
        };
        w.ftpDownload = [this](const QString&, const QString&, QString&) {
            ran << u"Tresor"_s;
            return false;
        };
        w.ftpCleanUp = [this] { ran << u"Tresor aufräumen"_s; };
        w.pathForm = [this] { ran << u"Pfade"_s; };
        w.ftpSettingsForm = [this] { ran << u"Ftp"_s; };
        AccountingExportUi& ui = AccountingExportUiRegistry();
        ui.selectMonth = [this](int&, int&, int, int, const QString& caption) {
            ran << caption;
            return false;
        };
        ui.runExport = [this](table::Table&, const QString& caption, const QString&, const QString&,
                              const QString&, const QString&) {
            ran << caption;
            return false;
        };
        ui.printJournal = [](const JournalProtocol&) {};
        SetDatevFormOpener([this] { ran << u"Datev"_s; });
        SetDbReorgOpener([this] { ran << u"Datenreorganisation"_s; });
        for (const QString& caption : kOther)
            SetOtherMenuAction(caption, [this, caption] { ran << caption; });
    }
    void TearDown() override {
        for (const QString& caption : kOther)
            SetOtherMenuAction(caption, {});
        SetDbReorgOpener({});
        SetDatevFormOpener({});
        AccountingExportUiRegistry() = m_savedAccounting;
        DataSafetyWindowsRegistry() = m_savedWindows;
        InterchangeServicesRegistry() = m_savedServices;
        AutoBackupServiceRegistry() = m_savedBackup;
        ImExDir = m_savedImEx;
        ProgramDirFixture::TearDown();
    }

    // Every gated entry of the three menus, by menu and caption.
    static QList<std::pair<QString, QAction*>> gatedEntries(TF_LumoMain& window) {
        QList<std::pair<QString, QAction*>> entries;
        for (const QString& title : {u"Datensicherung"_s, u"Import/Export"_s, u"Sonstiges"_s}) {
            QList<QMenu*> pending{window.menuNamed(title)};
            while (!pending.isEmpty())
                for (QAction* action : pending.takeFirst()->actions()) {
                    if (!EntryNeeds(action).isEmpty())
                        entries.append({title, action});
                    if (action->menu())
                        pending.append(action->menu());
                }
        }
        return entries;
    }

    // Reaches the entry as a key or another way would, past its greying:
    // through the gate's declaration, or by triggering one nobody greyed.
    static void reach(TF_LumoMain& window, QAction* entry) {
        for (const RightsGate::Entry& e : RightsGate::of(window).entries())
            if (e.control == entry) {
                e.reach();
                return;
            }
        entry->trigger();
    }

    // A user holding exactly these needs (bits of one function merged).
    static std::optional<rightstest::LoggedInUser>&
    logIn(std::optional<rightstest::LoggedInUser>& user, const QList<FunctionRight>& needs) {
        QMap<int, quint8> bits;
        for (const FunctionRight& need : needs)
            bits[need.function] |= need.right;
        user.reset();
        user.emplace(0);
        for (auto it = bits.cbegin(); it != bits.cend(); ++it)
            CurrentUser.rights.set(it.key(), it.value());
        return user;
    }

    static QString tip(FunctionRight need) { return RefusalText(need).replace(u'\r', u'\n'); }

    static inline const QStringList kOther = {u"Rechnungsvorlagen konvertieren"_s,
                                              u"Adressdatenbank erstellen"_s,
                                              u"Neue Druckformulare einbinden"_s};
    ModuleDispatcher dispatcher;
    QStringList ran;

private:
    QString m_savedImEx;
    AutoBackupService m_savedBackup;
    InterchangeServices m_savedServices;
    DataSafetyWindows m_savedWindows;
    AccountingExportUi m_savedAccounting;
};

// A user who may only look ("ansehen" of every function) finds every entry
// that needs more greyed, saying which right he lacks; reached anyway, each
// refuses with that right before any question, and nothing runs: no backup,
// no import, no export, no window, and not one file in the import/export
// folder (the first use would write the shipped definitions there).
TEST_F(GatedEntriesTest, AUserWhoMayOnlyLookIsRefusedBeforeAnythingRuns) {
    const rightstest::LoggedInUser viewer(rbView);
    TF_LumoMain window(dispatcher);
    window.ApplyMenuRights();
    const auto entries = gatedEntries(window);
    ASSERT_GT(entries.size(), 70);
    int refused = 0;
    for (const auto& [menu, entry] : entries) {
        const QString caption = menu + u" › "_s + entry->text();
        SCOPED_TRACE(caption.toStdString());
        const std::optional<FunctionRight> missing = FirstMissingRight(EntryNeeds(entry));
        if (!missing) {
            // Opening a form to look at it ("Pfade einstellen") is his.
            EXPECT_TRUE(entry->isEnabled());
            continue;
        }
        ++refused;
        EXPECT_FALSE(entry->isEnabled());
        EXPECT_EQ(entry->toolTip(), tip(*missing));
        presenter.boxes.clear();
        reach(window, entry);
        EXPECT_EQ(presenter.texts(Kind::Info), QStringList{RefusalText(*missing)});
        EXPECT_EQ(presenter.boxes.size(), 1);
        EXPECT_TRUE(ran.isEmpty()) << ran.join(u", "_s).toStdString();
        EXPECT_TRUE(QDir(ImExDir).entryList(QDir::Files).isEmpty());
    }
    EXPECT_EQ(refused, entries.size() - 3);
}

// Every entry of "Import/Export" needs what its table declares: with exactly
// those rights it is live and runs; without any one of them it is refused,
// naming that one. An import needs the import right of the menu and the edit
// or create right of the records it writes; an export the export right.
TEST_F(GatedEntriesTest, EveryImportAndExportEntryRunsWithExactlyItsNeeds) {
    EXPECT_EQ(FindInterchangeEntry(u"Kundenimport aus ASCII-Datei"_s)->needs,
              (QList<FunctionRight>{{54, rbExport}, {2, quint8(rbEdit | rbCreate)}}));
    EXPECT_EQ(FindInterchangeEntry(u"Artikeldatenimport aus ASCII-Datei"_s)->needs,
              (QList<FunctionRight>{{54, rbExport}, {1, quint8(rbEdit | rbCreate)}}));
    const QList<FunctionRight> exporting = {{54, rbExport}};
    EXPECT_EQ(FindInterchangeEntry(u"Kundenexport in ASCII-Datei"_s)->needs, exporting);
    EXPECT_EQ(FindInterchangeEntry(u"Rechnungsexport -> KHK-Fibu"_s)->needs, exporting);
    const QList<FunctionRight> changing = {{54, rbEdit}};
    EXPECT_EQ(FindInterchangeEntry(u"Kundenimport-Definitionen bearbeiten"_s)->needs, changing);
    using K = InterchangeEntry::Kind;
    // What each kind reaches once it runs (the backup question answered No).
    const QMap<K, QString> reached = {
        {K::Import, u"Import "_s},
        {K::Definition, u"Definition "_s},
        {K::CustomerExport, u"Export TabKunden"_s},
        {K::AccountingExport, u""_s}, // its month picker or its export window
        {K::ExportForm, u"Allgemeiner Datenexport"_s},
        {K::Datev, u"Datev"_s},
    };
    std::optional<rightstest::LoggedInUser> user;
    for (const InterchangeEntry& e : InterchangeEntries()) {
        SCOPED_TRACE(e.caption.toStdString());
        for (qsizetype left = 0; left < e.needs.size(); ++left) {
            QList<FunctionRight> fewer = e.needs;
            const FunctionRight lacking = fewer.takeAt(left);
            logIn(user, fewer);
            TF_LumoMain window(dispatcher);
            QAction* entry = window.menuItem(u"Import/Export"_s, e.caption);
            ASSERT_NE(entry, nullptr);
            EXPECT_FALSE(entry->isEnabled());
            EXPECT_EQ(entry->toolTip(), tip(lacking));
            presenter.boxes.clear();
            reach(window, entry);
            EXPECT_EQ(presenter.texts(Kind::Info), QStringList{RefusalText(lacking)});
            EXPECT_TRUE(ran.isEmpty());
        }
        logIn(user, e.needs);
        TF_LumoMain window(dispatcher);
        QAction* entry = window.menuItem(u"Import/Export"_s, e.caption);
        EXPECT_TRUE(entry->isEnabled());
        // Without a tooltip of its own an entry shows its caption.
        EXPECT_EQ(entry->toolTip(), e.caption);
        if (!reached.contains(e.kind))
            continue; // the file dialogs of the path entries: their own tests
        presenter.boxes.clear();
        presenter.answers = {false};
        entry->trigger();
        EXPECT_TRUE(presenter.texts(Kind::Info).isEmpty());
        if (e.kind == K::AccountingExport && ran.isEmpty()) {
            // The master exports read the data module, which this test has
            // not: they got as far as their backup question.
            EXPECT_EQ(presenter.texts(Kind::Question).size(), 1);
        } else {
            EXPECT_EQ(ran.size(), 1);
            EXPECT_TRUE(ran.value(0).contains(reached.value(e.kind)))
                << ran.join(u", "_s).toStdString();
        }
        ran.clear();
    }
}

// The backup entries follow the rights of their backup mode, the path and
// FTP forms open with "ansehen" of their functions: with exactly those
// rights each entry is live, with one less it is greyed naming the one.
TEST_F(GatedEntriesTest, BackupEntriesAreLiveExactlyWithTheRightsOfTheirMode) {
    std::optional<rightstest::LoggedInUser> user;
    logIn(user, {});
    QList<std::pair<QString, QList<FunctionRight>>> cases;
    {
        TF_LumoMain window(dispatcher);
        for (const auto& [menu, entry] : gatedEntries(window))
            if (menu == u"Datensicherung"_s)
                cases.append({entry->text(), EntryNeeds(entry)});
    }
    ASSERT_EQ(cases.size(), 39);
    const QMap<QString, QList<FunctionRight>> expected = {
        {u"Datenbanken sichern"_s, {{48, rbCreate}}},
        {u"Datenbanken wiederherstellen"_s, {{51, rbCreate}}},
        {u"Datenbanken exportieren"_s, {{48, rbCreate}, {48, rbExport}}},
        {u"Formular-Layouts importieren"_s, {{51, rbExport}}},
        {u"Tresor aufräumen"_s, {{48, rbDelete}}},
        {u"Pfade einstellen"_s, {{49, rbView}}},
        {u"Ftp-Zugang einrichten"_s, {{50, rbView}}},
        {u"Datenreorganisation"_s, {{52, rbView}}},
    };
    for (const auto& [caption, needs] : cases) {
        SCOPED_TRACE(caption.toStdString());
        if (expected.contains(caption)) {
            EXPECT_EQ(needs, expected.value(caption));
        }
        logIn(user, needs);
        {
            TF_LumoMain window(dispatcher);
            window.ApplyMenuRights();
            QAction* entry = window.menuItem(u"Datensicherung"_s, caption);
            EXPECT_TRUE(entry->isEnabled());
        }
        for (qsizetype left = 0; left < needs.size(); ++left) {
            QList<FunctionRight> fewer = needs;
            const FunctionRight lacking = fewer.takeAt(left);
            if (fewer.contains(lacking))
                continue;
            logIn(user, fewer);
            // Without "ansehen" of 48 the menu is hidden, its entries stay as they are.
            CurrentUser.rights.set(48, CurrentUser.rights.at(48) | rbView);
            if (lacking == FunctionRight{48, rbView})
                continue;
            TF_LumoMain window(dispatcher);
            QAction* entry = window.menuItem(u"Datensicherung"_s, caption);
            EXPECT_FALSE(entry->isEnabled());
            EXPECT_EQ(entry->toolTip(), tip(lacking));
        }
    }
}

} // namespace
