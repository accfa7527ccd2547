// The reorganisation form: its menus run the engine on the client's database,
// report in the status line and keep the close button usable after errors.
#include "core/files/programdirs.h"
#include "core/framefixture.h"
#include "core/gui/rightsgate.h"
#include "core/rightsfixture.h"
#include "dbstructure/databasebuilder.h"
#include "dbstructure/gui/f_dbreorg.h"
#include "dbstructure/gui/tableselectdialog.h"
#include "dbstructure/tableschemas.h"
#include "platform/errors.h"
#include "platform/table/database.h"
#include "platform/table/table.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>

using dbstructure::TableSchemas;

namespace {

// Each test gets a fresh client database in a temporary directory, and a recording presenter in
// place of the message boxes. A test reads what would have been shown from that presenter instead
// of from the screen.
class DbReorgFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        table::Database::Options options;
        // Syncing to disk is switched off; every write here goes to a temporary directory.
        options.syncToDisk = false;
        db = table::Database::open(dir.path(), options);
        // The full client table set is created before each test, so the form works on tables that
        // hold their definitions and default rows.
        dbstructure::CreateDatabaseTables(*db, dbstructure::Database::Client);
        // The presenter in place before the test is kept so TearDown can put it back. Boxes never
        // carry over between tests, since gtest builds a new fixture for each one.
        previousPresenter = SetMessagePresenter(&presenter);
    }
    void TearDown() override { SetMessagePresenter(previousPresenter); }

    // A user who may repair and pack, unless a test says otherwise.
    std::optional<rightstest::LoggedInUser> user{
        std::in_place, {std::pair<int, quint8>{52, quint8(rbView | rbEdit)}}};

    // Reads the indexes the open database records for a table, in their stored order, for
    // comparison with definedIndexNames.
    QStringList indexNames(const QString& name) {
        QStringList names;
        for (const auto& idx : db->tableDef(name).indexes)
            names << idx.name;
        return names;
    }
    // Reads the index names the built-in schema defines for a table. A repaired table must match
    // this list name for name and in the same order.
    QStringList definedIndexNames(const QString& name) {
        QStringList names;
        for (const auto& idx : TableSchemas::builtIn().get(name).def.indexes)
            names << idx.name;
        return names;
    }

    QTemporaryDir dir;
    // db is declared after dir, so it is destroyed first and the database is released before the
    // temporary directory removes its files.
    std::shared_ptr<table::Database> db;
    // Collects every box the code under test would show, with its kind, so tests can ask for the
    // texts of one kind.
    frametest::RecordingPresenter presenter;
    MessagePresenter* previousPresenter = nullptr;
};

// Lists a menu's entries by their texts, with a separator as "-", so a whole menu compares with
// one list.
QStringList captions(QMenu* menu) {
    QStringList result;
    for (QAction* a : menu->actions())
        result << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return result;
}

TEST_F(DbReorgFormTest, MenusOfferTheEntriesInOrder) {
    TF_DbReorg form(db);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Datenreorganisation"));
    EXPECT_EQ(captions(form.mnuIndex),
              (QStringList{"Adressdaten", "Artikeldaten", "Eingangsrechnungen", "Kontroll-Berichte",
                           "Kundendaten", "Lieferantendaten", "Objekte", "Personaldaten",
                           "Rechnungen", "Tätigkeiten", "Tageslisten", "Touren", "-",
                           "Hilfsdatenbanken", "-", "Datenbanken prüfen", "-", "Abbruch"}));
    EXPECT_EQ(captions(form.mnuPack),
              (QStringList{"Tageslistendatei", "Kontrollberichtsdatei", "Rechnungsdatei",
                           "Auswahl verdichten", "-", "Abbrechen"}));
    // "&" marks the mnemonic letter in Qt, so the shown caption is "Schließen" with "c" as the
    // shortcut.
    EXPECT_EQ(form.btnClose->text(), QStringLiteral("S&chließen"));
}

// "Datenbanken prüfen" reads every page of both databases and names a damage.
// With "ansehen" alone the databases are checked, not changed: every repair
// and every packing is greyed, and reached anyway refused naming the right;
// the tables keep their rows.
TEST_F(DbReorgFormTest, WithoutTheEditRightOnlyTheCheckIsLive) {
    user.reset();
    // The new user holds only the view right for function 52 and is in place before the form is
    // created.
    user.emplace({std::pair<int, quint8>{52, rbView}});
    TF_DbReorg form(db);
    const QString refusal = QStringLiteral("Sie haben keine Berechtigung für diese Funktion.\r"
                                           "Funktion 52 „Daten-Reorganisation“, Recht „ändern“");
    int refused = 0;
    // Walks both menus. Entries starting with "Abbr" ("Abbruch", "Abbrechen") only close the menu
    // and are skipped.
    for (QMenu* menu : {form.mnuIndex, form.mnuPack})
        for (QAction* a : menu->actions()) {
            const QString caption = a->text();
            if (a->isSeparator() || caption.startsWith(QStringLiteral("Abbr")))
                continue;
            SCOPED_TRACE(caption.toStdString());
            // Exactly one counted entry, the check, stays enabled; every other one must be greyed.
            EXPECT_EQ(a->isEnabled(), caption == QStringLiteral("Datenbanken prüfen"));
            if (a->isEnabled())
                continue;
            // A greyed action cannot be triggered, so the rights gate's entry for that control is
            // reached directly; it must answer with the refusal box.
            for (const RightsGate::Entry& e : RightsGate::of(form).entries())
                if (e.control == a)
                    e.reach();
            ++refused;
            // The n-th refused entry must produce the n-th info text, so each one adds exactly one
            // box. value() gives an empty string when too few were shown, which fails the
            // comparison instead of reading out of range.
            EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Info).value(refused - 1), refusal);
        }
    // mnuIndex has 18 entries; leaving out 3 separators, "Abbruch" and the check gives 13. mnuPack
    // has 6; leaving out the separator and "Abbrechen" gives 4. 13 + 4 = 17.
    EXPECT_EQ(refused, 17);
    // No box besides the refusals, so nothing else was reported.
    EXPECT_EQ(presenter.boxes.size(), refused);
}

TEST_F(DbReorgFormTest, CheckReadsEveryPageAndSaysWhatItFound) {
    // The check reads the databases under the global data and archive directories, so both point
    // at temporary directories and are set back at the end.
    const QString savedData = DataDir, savedArchive = AblageDir;
    QTemporaryDir archive;
    DataDir = dir.path();
    AblageDir = archive.path();
    TF_DbReorg form(db);
    QAction* check = nullptr;
    for (QAction* a : form.mnuIndex->actions())
        if (a->text() == QStringLiteral("Datenbanken prüfen"))
            check = a;
    ASSERT_NE(check, nullptr);
    check->trigger();
    // An intact pair of databases gives exactly one info text and no error.
    EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Info),
              QStringList{QStringLiteral("Die Datenbanken sind unbeschädigt.")});
    EXPECT_TRUE(presenter.texts(MessagePresenter::Kind::Error).isEmpty());

    // Pages overwritten behind the header: found, named, the file unchanged.
    const QString file = table::Database::fileIn(dir.path());
    // The fixture's reference to the database is dropped before its file is changed from outside.
    db.reset();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Seeks to byte 12288 (4096 × 3) and writes 8192 bytes of one repeated value, leaving the
    // start of the file as it was.
    f.seek(4096 * 3);
    f.write(QByteArray(4096 * 2, '\x5a'));
    f.close();
    // Cleared so the second check's boxes are counted on their own.
    presenter.boxes.clear();
    check->trigger();
    const QStringList errors = presenter.texts(MessagePresenter::Kind::Error);
    ASSERT_EQ(errors.size(), 1);
    // The error names the damaged file in the form QDir::toNativeSeparators gives for this
    // platform.
    EXPECT_TRUE(errors[0].contains(QDir::toNativeSeparators(file))) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral("ist beschädigt"))) << errors[0].toStdString();
    // The close button stays enabled after the check reported an error.
    EXPECT_TRUE(form.btnClose->isEnabled());
    DataDir = savedData;
    AblageDir = savedArchive;
}

TEST_F(DbReorgFormTest, RepairEntryRebuildsItsTablesAndReports) {
    TF_DbReorg form(db);
    // Rebuilding with an empty list leaves both supplier tables without their defined indexes, so
    // the entry has something to restore.
    db->rebuildIndexes(QStringLiteral("Liefrnt.DB"), {});
    db->rebuildIndexes(QStringLiteral("Liefart.DB"), {});

    form.action(QStringLiteral("Lieferantendaten"))->trigger();

    // After the entry runs, each table's index list equals its definition's, in names and order.
    EXPECT_EQ(indexNames(QStringLiteral("Liefrnt.DB")),
              definedIndexNames(QStringLiteral("Liefrnt.DB")));
    EXPECT_EQ(indexNames(QStringLiteral("Liefart.DB")),
              definedIndexNames(QStringLiteral("Liefart.DB")));
    // The status line names the entry's last table, Liefart.DB.
    EXPECT_EQ(form.StatusLine->currentMessage(),
              QStringLiteral("Datenbank Liefart.DB reindiziert!"));
    EXPECT_TRUE(form.btnClose->isEnabled());
    // No override cursor is left set once the run is over.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(presenter.boxes.isEmpty());
}

TEST_F(DbReorgFormTest, AnErrorIsShownAndTheFormStaysUsable) {
    TF_DbReorg form(db);
    // With Artikel.DB dropped, the article entry cannot rebuild it and must fail.
    db->dropTable(QStringLiteral("Artikel.DB"));

    // The slot is called directly, as the menu entry would call it.
    form.Artikeldaten1Click();

    ASSERT_EQ(presenter.texts(MessagePresenter::Kind::Error).size(), 1);
    EXPECT_EQ(form.StatusLine->currentMessage(),
              QStringLiteral("Datenbank Artikel.DB nicht reindiziert!"));
    EXPECT_TRUE(form.btnClose->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Rows of a master that is gone would be taken over by the next one given
// its number or key: repairing the master's table removes them and names
// them. The master has key 1 and number 10.
TEST_F(DbReorgFormTest, RepairingAMasterRemovesRowsOfRecordsThatAreGoneAndNamesThem) {
    // Appends one row to the named table, with the given field values, and posts it.
    const auto add = [this](const QString& file, const QList<QPair<QString, QVariant>>& values) {
        table::Table t(db, file);
        t.open();
        t.append();
        for (const auto& [field, value] : values)
            t.field(field).setValue(value);
        t.post();
    };
    // Each case gives the entry to trigger, the master's file with its key and number fields, and
    // the dependent file with its own key and link field. It also gives the link value of the row
    // that belongs to the master and of the rows that do not, plus the text of the removal.
    const struct {
        const char* entry;
        const char* masterFile;
        const char* masterKey;
        const char* masterNr;
        const char* rowsFile;
        const char* rowsKey;
        const char* rowsLink;
        int kept, gone;
        const char* removed;
        const char* lastTable; // the entry's last table, repaired last
    } cases[] = {
        {"Objekte", "Objekte.DB", "O_ID", "O_Nr", "ObjTaet.db", "TS_ID", "TS_Objekt", 10, 1,
         "Diese Einträge gehörten zu keinem Objekt mehr und wurden entfernt:\rTätigkeiten "
         "(ObjTaet.db) des Objekts 1: 3 Einträge",
         "Objekte.DB"},
        {"Touren", "Touren.DB", "TO_ID", "TO_Nr", "TourObj.db", "T_TourID", "TO_TourNr", 10, 1,
         "Diese Einträge gehörten zu keiner Tour mehr und wurden entfernt:\rObjekte "
         "(TourObj.db) der Tour 1: 3 Einträge",
         "Touren.DB"},
        {"Adressdaten", "Adress.DB", "A_ID", "A_Nr", "AdrJour.DB", "AJ_ID", "AJ_Adr", 1, 7,
         "Diese Einträge gehörten zu keiner Adresse mehr und wurden entfernt:\rJournaleinträge "
         "(AdrJour.DB) der Adresse mit der internen Nummer 7: 3 Einträge",
         "AdrProto.DB"},
        // The supplier's file is the first of its entry, the assortment the second.
        {"Lieferantendaten", "Liefrnt.DB", "K_ID", "K_Nr", "Liefart.DB", "A_ID", "A_LieferantID", 1,
         7,
         "Diese Einträge gehörten zu keinem Lieferanten mehr und wurden entfernt:\rSortiment "
         "(Liefart.DB) des Lieferanten mit der internen Nummer 7: 3 Einträge",
         "Liefart.DB"},
    };
    // The master gets key 1 and number 10. Objekte and Touren link by number, so their kept value
    // is 10; Adressdaten and Lieferantendaten link by key, so theirs is 1. The gone value, 1 or 7,
    // matches no master in the linked field.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        const QString rowsFile = QString::fromLatin1(c.rowsFile);
        const QString link = QString::fromLatin1(c.rowsLink);
        add(QString::fromLatin1(c.masterFile),
            {{QString::fromLatin1(c.masterKey), 1}, {QString::fromLatin1(c.masterNr), 10}});
        // Four rows: row 1 links to the master, rows 2 to 4 to the missing one. The repair must
        // remove three and keep one, matching "3 Einträge" in every message.
        for (const auto& [id, master] :
             {std::pair{1, c.kept}, {2, c.gone}, {3, c.gone}, {4, c.gone}})
            add(rowsFile, {{QString::fromLatin1(c.rowsKey), id}, {link, master}});
        // A new form for each case; the boxes are cleared so only this case's texts are compared.
        TF_DbReorg form(db);
        presenter.boxes.clear();

        form.action(QString::fromLatin1(c.entry))->trigger();

        table::Table rows(db, rowsFile);
        rows.open();
        // Only the row linked to the existing master is left.
        EXPECT_EQ(rows.recordCount(), 1);
        EXPECT_EQ(rows.field(link).asInteger(), c.kept);
        EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Info),
                  QStringList{QString::fromUtf8(c.removed)});
        // The status names the entry's last repaired table. For Adressdaten that is AdrProto.DB,
        // not the file the rows were removed from.
        EXPECT_EQ(
            form.StatusLine->currentMessage(),
            QStringLiteral("Datenbank %1 reindiziert!").arg(QString::fromLatin1(c.lastTable)));

        // Nothing left: nothing to tell.
        presenter.boxes.clear();
        // A second repair finds nothing to remove and shows no box.
        form.action(QString::fromLatin1(c.entry))->trigger();
        EXPECT_TRUE(presenter.boxes.isEmpty());
    }
}

TEST_F(DbReorgFormTest, SelectionPacksTheChosenTablesOfTheClient) {
    TF_DbReorg form(db);
    QStringList offered;
    QStringList choice = {QStringLiteral("Kunden.DB"), QStringLiteral("Zahlart.DB")};
    // The table chooser is replaced, so the test picks without a dialog and records what the form
    // offers.
    form.selectTables = [&](const QStringList& tables) {
        offered = tables;
        return choice;
    };

    form.action(QStringLiteral("Auswahl verdichten"))->trigger();

    // Every client table is offered: as many as the client's creation order lists.
    EXPECT_EQ(offered.size(),
              TableSchemas::builtIn().creationOrder(dbstructure::Database::Client).size());
    // Kunden.DB and then Zahlart.DB are packed in the chosen order, so the status line ends on
    // Zahlart.DB.
    EXPECT_EQ(form.StatusLine->currentMessage(),
              QStringLiteral("Datenbank Zahlart.DB wurde verdichtet!"));
    EXPECT_TRUE(presenter.boxes.isEmpty());

    // With an unknown table chosen first, the run gives exactly one error box.
    choice = {QStringLiteral("Unbekannt.DB"), QStringLiteral("Kunden.DB")};
    form.Auswahlverdichten1Click();
    EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Error).size(), 1);
    EXPECT_TRUE(form.StatusLine->currentMessage().isEmpty()); // the run ended at the unknown table
}

TEST(TableSelectTest, GivesTheMarkedTablesInListOrder) {
    TF_TableSelect dialog(
        {QStringLiteral("Artikel.DB"), QStringLiteral("Kunden.DB"), QStringLiteral("Zahlart.DB")});
    // Extended selection lets several tables be marked at once.
    EXPECT_EQ(dialog.lstTables->selectionMode(), QAbstractItemView::ExtendedSelection);
    // Marked third first, then first. The result still follows list order, not the order of
    // marking.
    dialog.lstTables->item(2)->setSelected(true);
    dialog.lstTables->item(0)->setSelected(true);
    EXPECT_EQ(dialog.selectedTables(),
              (QStringList{QStringLiteral("Artikel.DB"), QStringLiteral("Zahlart.DB")}));
}

// Answers the reorganisation's data-module calls with the test's database, its table list and a
// plain flag for timer work. The test can then see what a run closes and pauses, and whether it
// restores them.
class FakeDataModule : public dbstructure::ReorgDataModule {
public:
    std::shared_ptr<table::Database> mainDatabase() override { return db; }
    QList<table::Table*> dataSets() override { return tables; }
    bool isTimerWorkEnabled() const override { return timerWork; }
    void setTimerWorkEnabled(bool enabled) override { timerWork = enabled; }

    std::shared_ptr<table::Database> db;
    QList<table::Table*> tables;
    // Starts true; the run must find it true and leave it true.
    bool timerWork = true;
};

TEST_F(DbReorgFormTest, RunClosesTheDataModulesTablesWhileShownAndReopensThem) {
    table::Table kunden(db, QStringLiteral("Kunden.DB"));
    kunden.open();
    FakeDataModule module;
    module.db = db;
    module.tables = {&kunden};
    // SetReorgDataModule returns the module it replaces, which is put back after the run.
    auto* previous = dbstructure::SetReorgDataModule(&module);

    bool seenClosed = false, seenPaused = false, shown = false;
    // Waits for the modal form to be shown, then looks around and closes it.
    QTimer poll;
    // RunDbReorg shows the form modally and returns only once it is closed. This zero-interval
    // timer fires inside the modal loop, finds the visible form and records whether the table is
    // closed and timer work paused at that moment. Then it clicks the close button.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* form = qobject_cast<TF_DbReorg*>(w);
            if (!form || !form->isVisible())
                continue;
            // Stopped at once so the form is handled only one time.
            poll.stop();
            shown = true;
            seenClosed = !kunden.isOpen();
            seenPaused = !module.timerWork;
            form->btnClose->click();
        }
    });
    poll.start(0);
    RunDbReorg();
    dbstructure::SetReorgDataModule(previous);

    EXPECT_TRUE(shown);
    EXPECT_TRUE(seenClosed);
    EXPECT_TRUE(seenPaused);
    // After the run the table is open again and timer work is enabled again.
    EXPECT_TRUE(kunden.isOpen());
    EXPECT_TRUE(module.timerWork);
}

// What a window holds unstored is stored before the tables are closed, as
// closing the window would; a record that cannot be stored keeps the
// reorganisation from starting, with nothing paused or closed.
TEST_F(DbReorgFormTest, RunStoresTheRecordBeingEditedFirstOrDoesNotStart) {
    // Two passes: first the edited record can be stored; then a beforePost handler refuses it.
    for (bool refused : {false, true}) {
        SCOPED_TRACE(refused);
        presenter.boxes.clear();
        table::Table kunden(db, QStringLiteral("Kunden.DB"));
        kunden.open();
        kunden.append();
        // Each pass uses its own key, so the row stored by the first pass (key 1) is not confused
        // with the second pass's record (key 2).
        kunden.field(QStringLiteral("K_ID")).setValue(refused ? 2 : 1);
        kunden.field(QStringLiteral("K_Name2")).setValue(QStringLiteral("getippt"));
        // The handler throws on every post, so the edited record cannot be stored.
        if (refused)
            kunden.beforePost +=
                [](table::Table&) { throw DbError(QStringLiteral("Die Kundennummer fehlt.")); };
        FakeDataModule module;
        module.db = db;
        module.tables = {&kunden};
        auto* previous = dbstructure::SetReorgDataModule(&module);
        bool shown = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* form = qobject_cast<TF_DbReorg*>(w); form && form->isVisible()) {
                    poll.stop();
                    shown = true;
                    form->btnClose->click();
                }
        });
        poll.start(0);
        RunDbReorg();
        // When the store is refused, the form never appears and the timer would still be polling,
        // so it is stopped here in either case.
        poll.stop();
        dbstructure::SetReorgDataModule(previous);

        table::Table stored(db, QStringLiteral("Kunden.DB"));
        stored.open();
        // The form appears only when the record could be stored first.
        EXPECT_EQ(shown, !refused);
        // In both passes, timer work and the table end as they began.
        EXPECT_TRUE(module.timerWork);
        EXPECT_TRUE(kunden.isOpen());
        if (refused) {
            EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Error),
                      QStringList{QStringLiteral(
                          "Der bearbeitete Datensatz der Tabelle Kunden.DB kann nicht gespeichert "
                          "werden:\rDie Kundennummer fehlt.\r\rDie Datenreorganisation beginnt "
                          "erst, wenn der Datensatz gespeichert oder verworfen ist.")});
            // The refused record is still being edited and key 2 is not in the table. cancel ends
            // the edit before the table goes out of scope.
            EXPECT_TRUE(kunden.isEditing());
            EXPECT_FALSE(stored.locate({QStringLiteral("K_ID")}, {2}));
            kunden.cancel();
        } else {
            EXPECT_TRUE(presenter.boxes.isEmpty());
            // In the stored pass, the typed record is in the table with its typed name.
            ASSERT_TRUE(stored.locate({QStringLiteral("K_ID")}, {1}));
            EXPECT_EQ(stored.field(QStringLiteral("K_Name2")).asString(),
                      QStringLiteral("getippt"));
        }
    }
}

} // namespace
