/*
 * Backs the hand change of a document number. ProposedDocumentNumber keeps the running number
 * parsed from R_Nr and formats it again with the year and month of the chosen date.
 * WriteDocumentNumber refuses a number another document of the kind already has. Otherwise it
 * writes the new number and, for an invoice, renames its delivery notes' reference in the same
 * transaction.
 */
#include "commercial/documents/documentnumberchange.h"

#include "core/data/dbhelpers.h"
#include "core/data/documentrules/deliverynotelinks.h"
#include "core/data/numbers/docnumbers.h"
#include "core/messages/messages.h"
#include "platform/table/database.h"
#include "platform/table/table.h"

QString ProposedDocumentNumber(TDocKind kind, table::Table& head, const QString& dateField,
                               const QDate& today) {
    const int running = ParseDocNr(kind, FieldText(head, QStringLiteral("R_Nr")));
    table::Field* date = head.findField(dateField);
    // A missing or null date field falls back to today.
    const QDate at = date && !date->isNull() ? date->asDate() : today;
    return FormatDocNr(kind, running, at.year(), at.month(), false);
}

bool WriteDocumentNumber(TDocKind kind, table::Table& head, const QString& nr) {
    if (nr.isEmpty() || nr == FieldText(head, QStringLiteral("R_Nr")))
        return false;
    // The head's own R_ID is passed, so its current number never counts as taken by another
    // document.
    if (IsDocNrUsed(kind, nr, head.tableName(), FieldInt(head, QStringLiteral("R_ID")))) {
        ShowError(DocNrTakenText);
        return false;
    }
    const QString oldNr = FieldText(head, QStringLiteral("R_Nr"));
    table::Transaction tx(*head.database());
    CancelEditOnError(head, [&] {
        EnsureEditOrInsert(head);
        head[QStringLiteral("R_Nr")] = nr;
        head.post();
    });
    // An invoice's delivery notes name it by its number.
    if (kind == TDocKind::Rechnung)
        RenameDeliveryNoteInvoice(FieldInt(head, QStringLiteral("R_ObjektNr")), oldNr, nr);
    tx.commit();
    return true;
}
