/*
 * Tests the table of module entries behind the menus and the tool bar, the dispatcher that checks
 * an entry's right before opening it, and the reset of saved window layouts. The dispatcher opens
 * only entries that were given an opener, so the tests install openers and a locator that record
 * what they were called with, then run entries with CurrentUser set to chosen rights.
 * ModuleEntriesTest saves and restores the global CurrentUser around each test. The layout tests
 * write files in WindowsDir and check which of them ResetFormLayouts and DeleteFormLayoutFiles
 * remove or rewrite.
 */
#include "core/framefixture.h"
#include "core/moduleentries.h"
#include "core/rights/rights.h"
#include "core/rightsfixture.h"
#include "core/settings/formlayoutreset.h"
#include "core/settings/inifile.h"
#include "core/startup.h"
#include "platform/errors.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;
using frametest::ProgramDirFixture;
using Kind = MessagePresenter::Kind;

namespace {

// Modules refuse with this line alone, with no description of the right after it.
const QString kRefusal = u"Sie haben keine Berechtigung für diese Funktion."_s;

// One expected entry: its menu, its caption, the function whose view right is checked (0 when none
// is), and the kind passed to the locator after the check (0 when none). Rows must stay in the
// table's order, since the first test compares them by index.
struct Expected {
    ModuleMenu menu;
    const char16_t* caption;
    int right;
    char locate;
};

// The entries as the user sees them: menu, caption, right checked, address
// link followed.
const Expected kExpected[] = {
    {ModuleMenu::Datenbanken, u"Adressen", 62, 0},
    {ModuleMenu::Datenbanken, u"Angebote", 21, 0},
    {ModuleMenu::Datenbanken, u"Artikel", 1, 0},
    {ModuleMenu::Datenbanken, u"Aufträge", 22, 0},
    {ModuleMenu::Datenbanken, u"Bestellungen", 57, 0},
    {ModuleMenu::Datenbanken, u"Fremdleistungen", 10, 0},
    {ModuleMenu::Datenbanken, u"Gutschriften", 25, 0},
    {ModuleMenu::Datenbanken, u"Kontrollberichte", 19, 0},
    {ModuleMenu::Datenbanken, u"Kunden", 2, 'K'},
    {ModuleMenu::Datenbanken, u"Leistungen", 8, 0},
    {ModuleMenu::Datenbanken, u"Lieferanten", 9, 'L'},
    {ModuleMenu::Datenbanken, u"Lieferscheine", 23, 0},
    {ModuleMenu::Datenbanken, u"Mitarbeiter", 6, 'P'},
    {ModuleMenu::Datenbanken, u"Notdienste", 10, 'N'},
    {ModuleMenu::Datenbanken, u"Objekte", 10, 'O'},
    {ModuleMenu::Datenbanken, u"Offene Ausgangsrechnungen", 26, 0},
    {ModuleMenu::Datenbanken, u"Offene Eingangsrechnungen", 28, 0},
    {ModuleMenu::Datenbanken, u"Rechnungen", 24, 0},
    {ModuleMenu::Datenbanken, u"Rechnungsvorlagen", 64, 0},
    {ModuleMenu::Datenbanken, u"Schlüsselverwaltung", 10, 0},
    {ModuleMenu::Datenbanken, u"Tageslisten", 15, 0},
    {ModuleMenu::Datenbanken, u"Termine", 20, 0},
    {ModuleMenu::Datenbanken, u"Touren", 14, 0},
    {ModuleMenu::Datenbanken, u"Wareneingang", 27, 0},
    {ModuleMenu::Datenbanken, u"Zeiterfassung", 29, 0},
    {ModuleMenu::Einstellungen, u"Druckformulare verwalten", 61, 0},
    {ModuleMenu::Einstellungen, u"Banken", 33, 0},
    {ModuleMenu::Einstellungen, u"Berichtsintervalle", 33, 0},
    {ModuleMenu::Einstellungen, u"Gruppenrechte bearbeiten", 0, 0},
    {ModuleMenu::Einstellungen, u"Benutzerrechte bearbeiten", 0, 0},
    {ModuleMenu::Einstellungen, u"Dokument-Gruppen", 35, 0},
    {ModuleMenu::Einstellungen, u"Firmendaten", 34, 0},
    {ModuleMenu::Einstellungen, u"Kopf-/Fusstexte", 33, 0},
    {ModuleMenu::Einstellungen, u"Kostenarten", 36, 0},
    {ModuleMenu::Einstellungen, u"Krankenkassen", 33, 0},
    {ModuleMenu::Einstellungen, u"Mengeneinheiten", 33, 0},
    {ModuleMenu::Einstellungen, u"Mehrwertsteuer-Sätze", 33, 0},
    {ModuleMenu::Einstellungen, u"Rechnungstermine", 33, 0},
    {ModuleMenu::Einstellungen, u"Zahlungsarten", 33, 0},
    {ModuleMenu::Einstellungen, u"Zahlungsbedingungen", 33, 0},
    {ModuleMenu::Einstellungen, u"Zeitarten", 37, 0},
    {ModuleMenu::Statistiken, u"Kostensumme Objekt", 38, 0},
    {ModuleMenu::Statistiken, u"Kostenarten-Übersicht", 38, 0},
    {ModuleMenu::Statistiken, u"Kundenumsatz", 3, 0},
    {ModuleMenu::Statistiken, u"Objekt-Umsatz", 10, 0},
    {ModuleMenu::Statistiken, u"Lieferanten-Umsatz", 9, 0},
    {ModuleMenu::Statistiken, u"Rechnungsliste", 24, 0},
    {ModuleMenu::Datenablage, u"Rechnungen", 41, 0},
    {ModuleMenu::Datenablage, u"Gutschriften", 42, 0},
    {ModuleMenu::Datenablage, u"Angebote", 43, 0},
    {ModuleMenu::Datenablage, u"Aufträge", 44, 0},
    {ModuleMenu::Datenablage, u"Lieferscheine", 45, 0},
    {ModuleMenu::Datenablage, u"Kontrollberichte", 46, 0},
    {ModuleMenu::Datenablage, u"Eingangsrechnungen", 47, 0},
    {ModuleMenu::Datenablage, u"Bestellungen", 63, 0},
    {ModuleMenu::Datenablage, u"Zeiterfassung", 29, 0},
};

// Looks up by menu and caption together, because captions repeat across menus ("Rechnungen" under
// Datenbanken and Datenablage). Returns nullptr when nothing matches.
const ModuleEntry* entryOf(ModuleMenu menu, const QString& caption) {
    for (const ModuleEntry& e : ModuleEntries())
        if (e.menu == menu && e.caption == caption)
            return &e;
    return nullptr;
}

// Every checked function gets all rights except `right`, which gets all but view, so view on that
// one function is the only thing missing. With 0 no function matches, which gives a user holding
// everything.
TUserRec userWithAllBut(int right) {
    TUserRec rec;
    for (int nr = 1; nr <= CheckedFunctionCount; ++nr)
        rec.rights.set(nr, nr == right ? quint8(rbAllRights & ~rbView) : rbAllRights);
    return rec;
}

class ModuleEntriesTest : public ProgramDirFixture {
protected:
    void SetUp() override {
        ProgramDirFixture::SetUp();
        m_savedUser = CurrentUser;
    }
    void TearDown() override {
        CurrentUser = m_savedUser;
        ProgramDirFixture::TearDown();
    }

    // A dispatcher whose every entry has an opener that records its id.
    void openAll() {
        // Each opener captures its own id, so `opened` shows which entry the dispatcher actually
        // opened.
        for (const ModuleEntry& e : ModuleEntries())
            dispatcher.setOpener(e.id, [this, id = e.id] { opened << id; });
        dispatcher.setLocator([this](char kind) { located << kind; });
    }

    // Members, so each test gets a fresh dispatcher with no openers.
    ModuleDispatcher dispatcher;
    QStringList opened;
    QList<char> located;

private:
    TUserRec m_savedUser;
};

TEST(ModuleEntryTable, MatchesMenusEntryByEntry) {
    ASSERT_EQ(ModuleEntries().size(), qsizetype(std::size(kExpected)));
    for (qsizetype i = 0; i < ModuleEntries().size(); ++i) {
        const ModuleEntry& e = ModuleEntries().at(i);
        const Expected& x = kExpected[i];
        SCOPED_TRACE(e.caption.toStdString());
        EXPECT_EQ(e.menu, x.menu);
        EXPECT_EQ(e.caption, QString::fromUtf16(x.caption));
        EXPECT_EQ(e.right, x.right);
        EXPECT_EQ(e.locate, x.locate);
        // Finding this very entry by its id means no earlier entry shares that id.
        EXPECT_EQ(FindModuleEntry(e.id), &e) << "ids must be unique";
        // Only these two entries refuse a second run while they are open.
        EXPECT_EQ(e.reentryGuarded,
                  e.caption == u"Notdienste"_s || e.caption == u"Schlüsselverwaltung"_s);
    }
}

TEST(ModuleEntryTable, ToolBarButtonsInOrderLeadToTheirMenuEntries) {
    const QStringList captions = {u"Artikel"_s,     u"Kunden"_s,        u"Mitarbeiter"_s,
                                  u"Touren"_s,      u"Berichte"_s,      u"Lieferscheine"_s,
                                  u"Angebote"_s,    u"Zeiterfassung"_s, u"Wareneing."_s,
                                  u"Leistungen"_s,  u"Lieferanten"_s,   u"Objekte"_s,
                                  u"Tageslisten"_s, u"Termine"_s,       u"Rechnungen"_s,
                                  u"Aufträge"_s,    u"Off. Post. AR"_s, u"Off. Post. ER"_s};
    const QStringList menuCaptions = {u"Artikel"_s,
                                      u"Kunden"_s,
                                      u"Mitarbeiter"_s,
                                      u"Touren"_s,
                                      u"Kontrollberichte"_s,
                                      u"Lieferscheine"_s,
                                      u"Angebote"_s,
                                      u"Zeiterfassung"_s,
                                      u"Wareneingang"_s,
                                      u"Leistungen"_s,
                                      u"Lieferanten"_s,
                                      u"Objekte"_s,
                                      u"Tageslisten"_s,
                                      u"Termine"_s,
                                      u"Rechnungen"_s,
                                      u"Aufträge"_s,
                                      u"Offene Ausgangsrechnungen"_s,
                                      u"Offene Eingangsrechnungen"_s};
    ASSERT_EQ(ToolBarButtons().size(), 18);
    for (qsizetype i = 0; i < 18; ++i) {
        const ToolBarButton& b = ToolBarButtons().at(i);
        EXPECT_EQ(b.caption, captions.at(i));
        // The first nine buttons form row 0, the other nine row 1.
        EXPECT_EQ(b.row, i < 9 ? 0 : 1) << i;
        const ModuleEntry* e = FindModuleEntry(b.entryId);
        ASSERT_NE(e, nullptr) << i;
        EXPECT_EQ(e->menu, ModuleMenu::Datenbanken);
        // A button's caption may be shorter than the menu entry it leads to, so the entry is found
        // through its id.
        EXPECT_EQ(e->caption, menuCaptions.at(i));
    }
}

TEST_F(ModuleEntriesTest, EveryEntryChecksExactlyItsRightBeforeAnythingRuns) {
    openAll();
    for (const Expected& x : kExpected) {
        const ModuleEntry* e = entryOf(x.menu, QString::fromUtf16(x.caption));
        ASSERT_NE(e, nullptr);
        SCOPED_TRACE(e->caption.toStdString());
        opened.clear();
        located.clear();
        presenter.boxes.clear();

        // Missing only the entry's own right (or, without one, every right).
        CurrentUser = x.right ? userWithAllBut(x.right) : TUserRec();
        const auto outcome = dispatcher.run(e->id);
        if (x.right) {
            EXPECT_EQ(outcome, ModuleDispatcher::Outcome::Refused);
            EXPECT_EQ(presenter.texts(Kind::Info), QStringList{kRefusal});
            EXPECT_TRUE(opened.isEmpty());
            // The locator is not called on a refusal; locating happens only after the right check
            // has passed.
            EXPECT_TRUE(located.isEmpty()) << "no locate before the right check";
        } else {
            EXPECT_EQ(outcome, ModuleDispatcher::Outcome::Opened);
            EXPECT_TRUE(presenter.boxes.isEmpty());
            EXPECT_EQ(opened, QStringList{e->id});
        }

        // With nothing but that right the module opens.
        opened.clear();
        located.clear();
        presenter.boxes.clear();
        CurrentUser = TUserRec();
        // View on the entry's own function is all that is needed.
        if (x.right)
            CurrentUser.rights.set(x.right, rbView);
        EXPECT_EQ(dispatcher.run(e->id), ModuleDispatcher::Outcome::Opened);
        EXPECT_TRUE(presenter.boxes.isEmpty());
        EXPECT_EQ(opened, QStringList{e->id});
        // The locator gets the entry's kind exactly once, or is not called when the entry has
        // none.
        EXPECT_EQ(located, x.locate ? QList<char>{x.locate} : QList<char>{});
    }
}

TEST_F(ModuleEntriesTest, EntryWithoutOpenerIsUnavailableAndNeverPretendsToOpen) {
    // Every right is held, so the DbError comes from the missing opener and not from a refusal;
    // the locator is never reached.
    CurrentUser = userWithAllBut(0);
    dispatcher.setLocator([this](char kind) { located << kind; });
    for (const ModuleEntry& e : ModuleEntries()) {
        EXPECT_FALSE(dispatcher.isAvailable(e.id));
        EXPECT_THROW(dispatcher.run(e.id), DbError) << e.caption.toStdString();
    }
    EXPECT_TRUE(located.isEmpty());

    // A refused right is still shown first.
    CurrentUser = TUserRec();
    // With no rights, a known entry without an opener is refused rather than raising.
    EXPECT_EQ(dispatcher.run(u"ShowKundenForm"_s), ModuleDispatcher::Outcome::Refused);
    EXPECT_EQ(presenter.texts(Kind::Info).size(), 1);

    dispatcher.setOpener(u"ShowKundenForm"_s, {});
    EXPECT_FALSE(dispatcher.isAvailable(u"ShowKundenForm"_s)) << "an empty opener counts as none";
    // An unknown id throws DbError both when an opener is set and when it is run.
    EXPECT_THROW(dispatcher.setOpener(u"NoSuchForm"_s, [] {}), DbError);
    EXPECT_THROW(dispatcher.run(u"NoSuchForm"_s), DbError);
}

TEST_F(ModuleEntriesTest, GuardedEntriesRefuseASecondRunWhileOpenAndRecoverAfterAnError) {
    CurrentUser = userWithAllBut(0);
    int inner = 0;
    // The nested run of the same guarded entry inside its own opener returns Busy and does not
    // enter again, so inner stays 1.
    dispatcher.setOpener(u"ShowNotdienstForm"_s, [&] {
        ++inner;
        EXPECT_EQ(dispatcher.run(u"ShowNotdienstForm"_s), ModuleDispatcher::Outcome::Busy);
    });
    EXPECT_EQ(dispatcher.run(u"ShowNotdienstForm"_s), ModuleDispatcher::Outcome::Opened);
    EXPECT_EQ(inner, 1);

    // An unguarded entry may be entered again from its own module.
    int depth = 0;
    // Banken is not guarded: the nested run opens again, and depth stops at 2 only because the
    // opener nests just once.
    dispatcher.setOpener(u"ShowBankenForm"_s, [&] {
        if (++depth == 1) {
            EXPECT_EQ(dispatcher.run(u"ShowBankenForm"_s), ModuleDispatcher::Outcome::Opened);
        }
    });
    dispatcher.run(u"ShowBankenForm"_s);
    EXPECT_EQ(depth, 2);

    // The guard is released when the module raises.
    dispatcher.setOpener(u"ShowSchluesselForm"_s, [] { throw DbError(u"kaputt"_s); });
    // The exception passes out of run; the next run opening shows that the guard was released on
    // the way.
    EXPECT_THROW(dispatcher.run(u"ShowSchluesselForm"_s), DbError);
    dispatcher.setOpener(u"ShowSchluesselForm"_s, [] {});
    EXPECT_EQ(dispatcher.run(u"ShowSchluesselForm"_s), ModuleDispatcher::Outcome::Opened);
}

using FormLayoutResetTest = ProgramDirFixture;

TEST_F(FormLayoutResetTest, DeletesExactlyTheLayoutFilesAndLeavesTheMarker) {
    // Only the names in `layouts` go. The close names in `others` stay: a higher number, another
    // file, a lower-case copy ending in .bak.
    const QStringList layouts = {u"DomveraPlan00.ini"_s, u"DomveraPlan01.ini"_s,
                                 u"DomveraPlan02.ini"_s, u"DomveraPlan03.ini"_s,
                                 u"DomveraPlan04.ini"_s, u"DomveraX04.ini"_s,
                                 u"DomveraX304.ini"_s};
    const QStringList others = {u"DomveraPlan05.ini"_s, u"DomveraX05.ini"_s, u"Mandant.ini"_s,
                                u"domveraplan00.ini.bak"_s};
    for (const QString& name : layouts + others)
        writeBytes(WindowsDir + name, "[Main]\r\n");
    // A write-protected layout file goes too.
    QFile::setPermissions(WindowsDir + layouts.first(), QFileDevice::ReadOwner);

    // Returns true although one layout file is write-protected.
    ASSERT_TRUE(ResetFormLayouts());
    for (const QString& name : layouts)
        EXPECT_FALSE(QFileInfo::exists(WindowsDir + name)) << name.toStdString();
    for (const QString& name : others)
        EXPECT_TRUE(QFileInfo::exists(WindowsDir + name)) << name.toStdString();
    // ResetFormLayouts leaves the marker as an empty file.
    EXPECT_TRUE(QFileInfo::exists(WindowsDir + u"DELDEF.DSF"_s));
    EXPECT_EQ(QFileInfo(WindowsDir + u"DELDEF.DSF"_s).size(), 0);

    // Nothing left to delete is no failure.
    EXPECT_TRUE(ResetFormLayouts());
}

// Only the windows' places go: the last user's name and the column layouts
// stay for the next start, also after the marker ran at the next start.
TEST_F(FormLayoutResetTest, KeepsTheLastUserAndTheColumnLayouts) {
    // The file mixes what goes (Left, Top, Width, Height, WindowState and the Main section) with
    // what stays (the last user, the grid columns, the sort caption).
    const QByteArray layouts = "[Login Dialog]\r\nLast Logged User=Chef\r\n"
                               "[Kunden]\r\nLeft=10\r\nTop=900\r\nWidth=940\r\nHeight=760\r\n"
                               "WindowState=2\r\nGridKunden.Columns=AAAA\r\nlbSort.Caption=K_Nr\r\n"
                               "[Main]\r\nWindowState=2\r\n";
    writeBytes(WindowsDir + u"DomveraPlan01.ini"_s, layouts);
    // Write-protected as in the previous test; the reset must still rewrite it.
    QFile::setPermissions(WindowsDir + u"DomveraPlan01.ini"_s, QFileDevice::ReadOwner);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "menu entry" : "marker at the next start");
        if (pass == 0)
            ASSERT_TRUE(ResetFormLayouts());
        else
            DeleteFormLayoutFiles();
        IniFile ini(WindowsDir + u"DomveraPlan01.ini"_s);
        ASSERT_TRUE(ini.load());
        EXPECT_EQ(ini.readString(u"Login Dialog"_s, u"Last Logged User"_s), u"Chef"_s);
        // Only the two kept keys remain in Kunden, in their order; Main, which held nothing but
        // WindowState, is gone entirely.
        EXPECT_EQ(ini.keys(u"Kunden"_s),
                  (QStringList{u"GridKunden.Columns"_s, u"lbSort.Caption"_s}));
        EXPECT_EQ(ini.readString(u"Kunden"_s, u"GridKunden.Columns"_s), u"AAAA"_s);
        EXPECT_FALSE(ini.sectionExists(u"Main"_s));
        // The full file is written back so that the second pass starts from the same content.
        writeBytes(WindowsDir + u"DomveraPlan01.ini"_s, layouts);
    }
    // DeleteFormLayoutFiles, run in the second pass, removes the marker that ResetFormLayouts
    // left.
    EXPECT_FALSE(QFileInfo::exists(WindowsDir + u"DELDEF.DSF"_s));
}

} // namespace
