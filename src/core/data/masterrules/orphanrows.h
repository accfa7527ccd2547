#pragma once

#include <QList>
#include <QString>
#include <memory>

namespace table {
class Database;
}

// The masters whose rows are looked after: objects and tours.
enum class RowsOwner { Object, Tour };

// Rows of the tables that depend on an object or a tour by its number (those
// that deleting it removes) whose number, not 0, no such master has: left
// behind by a master that was never stored, or by earlier versions. A new
// master given that number would take them over, its daily lists would plan
// them.
struct OrphanRows {
    QString file; // "ObjTaet.db"
    QString what; // "Tätigkeiten"; empty where the file name alone names them
    int masterNr = 0;
    int count = 0;
};

// Removes them all in one transaction (none when one cannot be removed) and
// returns what was removed, by table in cascade order and by master number;
// each group is written to the log.
QList<OrphanRows> RemoveOrphanRows(const std::shared_ptr<table::Database>& db, RowsOwner owner);

// "Diese Einträge gehörten zu keinem Objekt mehr und wurden entfernt:" (for
// tours "zu keiner Tour") and one line per group; empty for none.
QString RemovedOrphanRowsText(RowsOwner owner, const QList<OrphanRows>& removed);
