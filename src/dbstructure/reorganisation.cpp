/*
 * Carries out the index repair and packing menus on a client database, and frames the run for the
 * data module. DbReorganisation asks the database's session whether another user is connected,
 * then opens the table exclusively through a table::Table. It has the database rebuild or pack
 * that table and reports each step through the optional status callback. ReorgScope first passes
 * the run door and posts pending edits. It then pauses timer work and closes the module's open
 * tables through TOpenList, and its destructor reopens them and restores the timer setting. The
 * two entry lists give the captions and table names the menus offer.
 */
#include "dbstructure/reorganisation.h"

#include "core/doorgate.h"
#include "core/messages/messages.h"
#include "dbstructure/tableschemas.h"
#include "platform/errors.h"
#include "platform/table/database.h"
#include "platform/table/editedrecords.h"
#include "platform/table/session.h"
#include "platform/table/table.h"
#include "platform/table/tableerror.h"

#include <QFileInfo>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace dbstructure {
namespace {

// The module last installed by SetReorgDataModule, null until then; CurrentReorgDataModule hands
// it out as it is.
ReorgDataModule* g_dataModule = nullptr;

// True when the session lists any user whose number differs from this session's own; a database
// without a session counts as alone.
bool otherSessionConnected(table::Database& db) {
    table::Session* session = db.session();
    if (!session)
        return false;
    const auto users = session->users();
    return std::any_of(users.cbegin(), users.cend(),
                       [&](const table::SessionInfo& u) { return u.number != session->number(); });
}

} // namespace

const QList<ReorgEntry>& IndexRepairEntries() {
    static const QList<ReorgEntry> entries = {
        {u"Adressdaten"_s, {u"Adress.DB"_s, u"AAnsp.DB"_s, u"AdrJour.DB"_s, u"AdrProto.DB"_s}},
        {u"Artikeldaten"_s, {u"Artikel.DB"_s}},
        {u"Eingangsrechnungen"_s, {u"ERkopf.DB"_s, u"ERsatz.DB"_s}},
        {u"Kontroll-Berichte"_s, {u"BerKopf.db"_s, u"BerSatz.db"_s}},
        {u"Kundendaten"_s, {u"Kunden.DB"_s}},
        {u"Lieferantendaten"_s, {u"Liefrnt.DB"_s, u"Liefart.DB"_s}},
        {u"Objekte"_s, {u"Objekte.DB"_s}},
        {u"Personaldaten"_s, {u"Personal.DB"_s}},
        {u"Rechnungen"_s, {u"Rechkopf.DB"_s, u"Rechsatz.DB"_s}},
        {u"Tätigkeiten"_s, {u"Taetig.DB"_s}},
        {u"Tageslisten"_s, {u"TglTour.DB"_s, u"TglObj.DB"_s, u"TglTaet.DB"_s, u"TglFterm.DB"_s}},
        {u"Touren"_s, {u"Touren.DB"_s}},
        {u"Hilfsdatenbanken"_s,
         {u"Banken.DB"_s,   u"Krkassen.db"_s, u"TermObj.DB"_s,  u"Mwstsatz.DB"_s, u"Zahlart.DB"_s,
          u"Zahlbed.DB"_s,  u"ZahlIV.DB"_s,   u"Kostart.DB"_s,  u"AngKopf.DB"_s,  u"AngSatz.DB"_s,
          u"AuftKopf.DB"_s, u"AuftSatz.DB"_s, u"LSKopf.DB"_s,   u"LSSatz.DB"_s,   u"OPkopf.DB"_s,
          u"OPSatz.DB"_s,   u"OERkopf.DB"_s,  u"OERSatz.DB"_s,  u"IvDefH.DB"_s,   u"IvDef.DB"_s,
          u"Zeitart.DB"_s,  u"Zeiterf.DB"_s,  u"KostsumH.DB"_s, u"KostsumD.DB"_s}},
    };
    return entries;
}

const QList<ReorgEntry>& PackEntries() {
    static const QList<ReorgEntry> entries = {
        {u"Tageslistendatei"_s, {u"TglTaet.DB"_s}},
        {u"Kontrollberichtsdatei"_s, {u"BerSatz.db"_s, u"BerKopf.db"_s}},
        {u"Rechnungsdatei"_s, {u"Rechkopf.DB"_s, u"Rechsatz.db"_s}},
    };
    return entries;
}

DbReorganisation::DbReorganisation(std::shared_ptr<table::Database> db, StatusSink status)
    : m_db(std::move(db)), m_status(std::move(status)) {}

void DbReorganisation::status(const QString& text) const {
    if (m_status)
        m_status(text);
}

void DbReorganisation::requireAlone(const QString& message) const {
    // SQLite rewrites indexes and packs within the one database file that
    // every workstation shares, so another session anywhere is in the way.
    if (otherSessionConnected(*m_db))
        throw table::TableError(table::TableError::TableInUse, message);
}

// A failed build inside the exclusive open is caught and shown in an error box, which leaves done
// false. The refusal, an unknown table or a failing open pass through the outer catch instead,
// which reports the table as not reindexed and rethrows.
bool DbReorganisation::RebuildTableIndexes(const QString& tableName) {
    status(u"Reindiziere Datenbank "_s + tableName);
    bool done = false;
    try {
        requireAlone(u"Die Tabelle "_s + tableName +
                     u" wird von einem anderen Benutzer verwendet."_s);
        // Exactly the definition's indexes: the program looks its indexes up
        // by these names.
        const auto indexes = TableSchemas::builtIn().get(tableName).def.indexes;
        // The exclusive cursor is held open for the whole rebuild and is closed only afterwards.
        table::Table exclusive(m_db, tableName);
        exclusive.setExclusive(true);
        exclusive.open();
        try {
            m_db->rebuildIndexes(tableName, indexes);
            done = true;
        } catch (const DbError&) {
            ShowError(u"Die Indizierung der Datenbank ist fehlgeschlagen!"_s);
        }
        exclusive.close();
    } catch (...) {
        status(u"Datenbank "_s + tableName + u" nicht reindiziert!"_s);
        throw;
    }
    status(u"Datenbank "_s + tableName + (done ? u" reindiziert!"_s : u" nicht reindiziert!"_s));
    return done;
}

// A false result from a failed build does not stop the loop; only a thrown error does.
void DbReorganisation::RepairIndexes(const QStringList& tables) {
    for (const QString& name : tables)
        RebuildTableIndexes(name);
}

void DbReorganisation::PackParadoxTable(const QString& tableName) {
    requireAlone(u"Sie benötigen zum Verdichten\rexklusiven Zugriff auf die Tabelle"_s);
    table::Table exclusive(m_db, tableName);
    exclusive.setExclusive(true);
    exclusive.open();
    // An open that returns without opening becomes an error before anything is packed.
    if (!exclusive.isOpen())
        throw DbError(u"Die Tabelle muss zum Verdichten geöffnet sein!"_s);
    // Packing with the table still open exclusively keeps other workstations
    // from opening it meanwhile; the cursor is closed on every way out.
    m_db->packTable(tableName);
    exclusive.close();
    status(u"Datenbank "_s + tableName + u" wurde verdichtet!"_s);
}

// An empty status is sent first, and the path is reduced to its file name, so "C:/x/Rechkopf.DB"
// packs "Rechkopf.DB".
void DbReorganisation::PackDbFile(const QString& fileName) {
    status(QString());
    PackParadoxTable(QFileInfo(fileName).fileName());
}

void DbReorganisation::PackTables(const QStringList& tables) {
    for (const QString& name : tables)
        PackDbFile(name);
}

// Maps each physical table name to the name in its stored definition, then sorts without regard to
// case, so "artikel" comes before "Kunden".
QStringList DbReorganisation::TableNames() const {
    QStringList names;
    for (const QString& physical : m_db->tableNames())
        names.append(m_db->tableDef(physical).name);
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return names;
}

// Returns the module installed before, so a caller can put it back afterwards.
ReorgDataModule* SetReorgDataModule(ReorgDataModule* module) {
    ReorgDataModule* previous = g_dataModule;
    g_dataModule = module;
    return previous;
}

ReorgDataModule* CurrentReorgDataModule() {
    return g_dataModule;
}

void TOpenList::RememberOpenDataSets(const QList<table::Table*>& dataSets,
                                     const table::Database& db) {
    // A second call forgets the earlier list without reopening it. Only tables that are open and
    // belong to this very database object are collected, and they are closed only after collecting
    // is done.
    m_list.clear();
    for (table::Table* t : dataSets)
        if (t && t->isOpen() && t->database() == &db)
            m_list.append(t);
    for (table::Table* t : m_list)
        t->close();
}

void TOpenList::RestoreOpenDataSets() {
    // Each remembered table is tried in the stored order, and a DbError on one leaves it closed.
    // Any other exception leaves the loop with the list not cleared.
    for (table::Table* t : m_list) {
        try {
            t->open();
        } catch (const DbError&) {
            // The others are still wanted; this one stays closed.
        }
    }
    m_list.clear();
}

ReorgScope::ReorgScope(ReorgDataModule* module) : m_module(module) {
    // Without a module the "LumoDB" alias database is used and nothing else happens, so the
    // destructor finds an empty list and leaves the timer alone.
    m_db = m_module ? m_module->mainDatabase() : table::aliases::database(u"LumoDB"_s);
    if (!m_module)
        return;
    // What the open windows hold unstored is stored first, as closing them
    // would: closing the tables would drop it. What cannot be stored is
    // named, and the user goes on without it or back to it; a record still
    // in the way stops here, before anything is paused or closed.
    if (!PassDoor(Door::StartsRun, u"Datenreorganisation"_s))
        throw Abort{};
    table::PostEditedRecords(*m_db);
    // The earlier timer state is kept so that the destructor switches timer work back on only if
    // it was on.
    m_timerWasEnabled = m_module->isTimerWorkEnabled();
    m_module->setTimerWorkEnabled(false);
    m_openList.RememberOpenDataSets(m_module->dataSets(), *m_db);
}

ReorgScope::~ReorgScope() {
    // Runs on normal exit and during unwinding alike; with no module the list is empty and this
    // does nothing.
    m_openList.RestoreOpenDataSets();
    if (m_module && m_timerWasEnabled)
        m_module->setTimerWorkEnabled(true);
}

} // namespace dbstructure
