/*
 * Adds to an existing database the non-unique indexes that its table definitions list but its
 * stored tables lack. For each defined table the file holds, the stored definition is read. A
 * defined index is kept when it is not unique, when no stored index has its name (letters compared
 * without regard to case), and when the stored table has all of its fields. The kept indexes go to
 * the database in one addIndexes call per table. A busy database ends the pass early and returns
 * the count so far.
 */
#include "dbstructure/missingindexes.h"

#include "dbstructure/tableschemas.h"
#include "platform/table/backend.h"
#include "platform/table/database.h"
#include "platform/table/tableerror.h"

#include <algorithm>

namespace dbstructure {

namespace {

bool named(const QList<table::IndexDef>& indexes, const QString& name) {
    return std::any_of(indexes.cbegin(), indexes.cend(), [&name](const table::IndexDef& idx) {
        return idx.name.compare(name, Qt::CaseInsensitive) == 0;
    });
}

// An index over fields the stored table has: a file of an older structure
// that lacks one gets the index with the upgrade that adds the field.
bool fieldsStored(const table::TableDef& stored, const table::IndexDef& idx) {
    return std::all_of(idx.fields.cbegin(), idx.fields.cend(), [&stored](const QString& field) {
        return std::any_of(stored.fields.cbegin(), stored.fields.cend(),
                           [&field](const table::FieldDef& f) {
                               return f.name.compare(field, Qt::CaseInsensitive) == 0;
                           });
    });
}

} // namespace

int AddMissingIndexes(table::Database& db, Database which) {
    return AddMissingIndexes(db, which, TableSchemas::builtIn());
}

int AddMissingIndexes(table::Database& db, Database which, const TableSchemas& schemas) {
    // A read-only connection adds nothing and reports zero.
    if (db.connection().readOnly())
        return 0;
    int added = 0;
    for (const table::TableDef& current : schemas.creationDefs(which)) {
        if (!db.exists(current.name))
            continue;
        const table::TableDef stored = db.tableDef(current.name);
        QList<table::IndexDef> missing;
        for (const table::IndexDef& idx : current.indexes)
            if (!idx.unique && !named(stored.indexes, idx.name) && fieldsStored(stored, idx))
                missing.append(idx);
        if (missing.isEmpty())
            continue;
        try {
            added += db.addIndexes(current.name, missing);
        } catch (const table::TableError& e) {
            // Only a busy file is tolerated: the tables already done keep their indexes, and their
            // count is returned. Every other table error reaches the caller.
            if (e.kind() != table::TableError::Busy)
                throw;
            return added;
        }
    }
    return added;
}

} // namespace dbstructure
