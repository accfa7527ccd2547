#pragma once

#include <QList>
#include <QString>
#include <memory>

namespace table {
class Database;
}

// Rows of the tables that depend on an object by its number (those that
// deleting the object removes) whose number, not 0, no object has: left
// behind by an object that was never stored, or by earlier versions. A new
// object given that number would take them over, its daily lists would plan
// them.
struct OrphanRows {
    QString file; // "ObjTaet.db"
    QString what; // "Tätigkeiten"; empty where the file name alone names them
    int objektNr = 0;
    int count = 0;
};

// Removes them all in one transaction (none when one cannot be removed) and
// returns what was removed, by table in cascade order and by object number;
// each group is written to the log.
QList<OrphanRows> RemoveRowsOfMissingObjects(const std::shared_ptr<table::Database>& db);

// "Diese Einträge gehörten zu keinem Objekt mehr und wurden entfernt:" and
// one line per group; empty for none.
QString RemovedOrphanRowsText(const QList<OrphanRows>& removed);
