#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

class TDataModule1;

namespace table {
class Database;
}

// Which rows belong to which master record, taken from what the data module
// already declares: a master's delete cascade that deletes the rows holding
// its number or key, and a master-detail link by the master's key (the lines
// of a document head, the payments of an open item). The table layer then
// refuses every row stored for a master that does not exist, whoever writes
// it, and a new master record starts without the rows left under its value.
void InstallRowOwners(TDataModule1& dm);
// One more: rows of `detail` whose detailField names a record of `master` by masterField.
void AddRowOwner(const QString& detail, const QString& detailField, const QString& master,
                 const QString& masterField);

// A master record as the user knows it, by its table file: "Objekt 2", or
// by its key "Rechnung mit der internen Nummer 7".
QString MasterRecordText(const QString& file, bool byKey, const QVariant& value);

// Rows whose master does not exist, removed by RemoveRowsWithoutMaster.
struct RowsWithoutMaster {
    QString file;   // "ObjTaet.db"
    QString master; // "Objekt 2", "Rechnung mit der internen Nummer 7"
    int count = 0;
};

// Removes, in the caller's transaction, every row of the database that names
// a master record it does not hold (left by a window that stored a row after
// its master was deleted, or by earlier versions); each group is written to
// the log. Finds nothing the second time.
QList<RowsWithoutMaster> RemoveRowsWithoutMaster(const std::shared_ptr<table::Database>& db);
