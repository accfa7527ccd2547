#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace table {
class Database;
}

// The masters whose rows are looked after.
enum class RowsOwner { Object, Tour, Address, Staff, Supplier, Customer, Activity };

// Rows of the tables that depend on a master by its number or its key (those
// that deleting it removes) whose number or key, not 0, no such master has:
// left behind by a master that was never stored, or by earlier versions. Keys
// and numbers are given again (the next key is the last one plus 1, the
// proposed number the smallest free one): a new master given that number or
// key would take them over, its daily lists would plan them.
struct OrphanRows {
    QString file; // "ObjTaet.db"
    QString what; // "Tätigkeiten"; empty where the file name alone names them
    int masterNr = 0;
    bool byKey = false; // masterNr is the master's internal key, not its number
    int count = 0;
};

// Removes them all in one transaction (none when one cannot be removed) and
// returns what was removed, by table in cascade order and by master number;
// each group is written to the log.
QList<OrphanRows> RemoveOrphanRows(const std::shared_ptr<table::Database>& db, RowsOwner owner);

// "Diese Einträge gehörten zu keinem Objekt mehr und wurden entfernt:" (for
// tours "zu keiner Tour", and so on) and one line per group; empty for none.
QString RemovedOrphanRowsText(RowsOwner owner, const QList<OrphanRows>& removed);

// The master whose rows repairing the table looks after: the master's own file.
std::optional<RowsOwner> RowsOwnerOfTable(const QString& file);
