#include "commercial/documents/heldpapers.h"

#include "commercial/documents/bookedpapers.h"
#include "core/data/dbhelpers.h"
#include "platform/errors.h"
#include "platform/table/table.h"
#include "platform/table/tableerror.h"

using table::Table;

HeldPaper::HeldPaper(Table& head, const BookedPaperKind& kind, const QString& doing) {
    const int id = FieldInt(head, QStringLiteral("R_ID"));
    const QString nr = FieldText(head, QStringLiteral("R_Nr"));
    try {
        m_hold.emplace(head);
    } catch (const table::TableError& e) {
        if (e.kind() != table::TableError::RecordLocked)
            throw;
        throw DbError(QStringLiteral("Die %1 %2 kann jetzt nicht %3 werden.\r%4")
                          .arg(kind.noun, nr, doing, e.message()));
    }
    // Held first, read then: what the list showed may be older than the
    // store, and nothing changes it from now on.
    if (!head.locate({QStringLiteral("R_ID")}, {id}))
        throw DbError(QStringLiteral("Die %1 %2 ist nicht mehr vorhanden.").arg(kind.noun, nr));
}
