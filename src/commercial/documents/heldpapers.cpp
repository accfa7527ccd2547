#include "commercial/documents/heldpapers.h"

#include "commercial/documents/bookedpapers.h"
#include "core/data/dbhelpers.h"
#include "platform/errors.h"
#include "platform/table/table.h"
#include "platform/table/tableerror.h"

using table::Table;

namespace {

// Runs step on the current head; a refusal in another workstation's name
// becomes one that names the paper too.
template <typename Step>
void namingThePaper(Table& head, const BookedPaperKind& kind, const QString& doing, Step step) {
    try {
        step();
    } catch (const table::TableError& e) {
        if (e.kind() != table::TableError::RecordLocked)
            throw;
        throw DbError(
            QStringLiteral("Die %1 %2 kann jetzt nicht %3 werden.\r%4")
                .arg(kind.noun, FieldText(head, QStringLiteral("R_Nr")), doing, e.message()));
    }
}

} // namespace

HeldPaper::HeldPaper(Table& head, const BookedPaperKind& kind, const QString& doing) {
    const int id = FieldInt(head, QStringLiteral("R_ID"));
    const QString nr = FieldText(head, QStringLiteral("R_Nr"));
    namingThePaper(head, kind, doing, [&] { m_hold.emplace(head); });
    // Held first, read then: what the list showed may be older than the
    // store, and nothing changes it from now on.
    if (!head.locate({QStringLiteral("R_ID")}, {id}))
        throw DbError(QStringLiteral("Die %1 %2 ist nicht mehr vorhanden.").arg(kind.noun, nr));
}

void RequirePaperFree(Table& head, const BookedPaperKind& kind, const QString& doing) {
    namingThePaper(head, kind, doing, [&] { head.requireRecordFree(); });
}
