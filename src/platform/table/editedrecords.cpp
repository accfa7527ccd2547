#include "platform/table/editedrecords.h"

#include "platform/errors.h"
#include "platform/table/database.h"
#include "platform/table/table.h"

namespace table {

void PostEditedRecords(Database& db) {
    // A post may open or close cursors (rules reading other tables): the
    // list is taken once, and a cursor closed meanwhile is passed over.
    const QList<Table*> open = db.openTables();
    for (Table* t : open) {
        if (!db.openTables().contains(t) || !t->isOpen() || !t->isEditing())
            continue;
        try {
            t->post();
        } catch (const DbError& error) {
            throw DbError(QStringLiteral("Der bearbeitete Datensatz der Tabelle %1 kann nicht "
                                         "gespeichert werden:\r%2")
                              .arg(t->tableName(), error.message()));
        }
    }
}

} // namespace table
