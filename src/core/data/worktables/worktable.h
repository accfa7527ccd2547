#pragma once

#include "platform/table/tabledef.h"

#include <QString>
#include <functional>
#include <memory>

class WorkTableClaim;

// A work table of a run of its own: created under a free "Tmppr" name in the
// database of an alias and dropped again with this object, on every way out.
// A name that another workstation takes between the proposal and the creation
// is skipped: the creation is retried under the next proposal. While the
// object lives the table is registered as in use (in this process, and for
// every workstation in the shared session registry), so that the clean-up of
// a killed run's tables never takes it.
class WorkTable {
public:
    using NameProposer = std::function<QString()>;
    // def's name is ignored; proposeName defaults to GetTempTableName(".db").
    WorkTable(const QString& databaseName, table::TableDef def,
              const NameProposer& proposeName = {});
    ~WorkTable();
    WorkTable(const WorkTable&) = delete;
    WorkTable& operator=(const WorkTable&) = delete;

    const QString& databaseName() const { return m_databaseName; }
    const QString& name() const { return m_name; }
    // Drops the table now; an error goes to the caller (the destructor only
    // logs it).
    void drop();

private:
    QString m_databaseName;
    QString m_name;
    std::unique_ptr<WorkTableClaim> m_claim;
    bool m_dropped = false;
};

// Drops the work tables ("Tmppr" and digits) of the alias's database that
// runs killed before they could drop them left behind: every one that
// neither this process nor another workstation's live session holds. The
// names of the tables dropped.
QStringList RemoveLeftoverWorkTables(const QString& databaseName);
