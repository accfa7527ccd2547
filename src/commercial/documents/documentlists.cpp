/*
 * Runs the list commands over marked document heads. MarkedDocumentIds walks the head cursor and
 * collects the R_ID of every head whose R_Selected is true. The delete, print and number-listing
 * commands then find each id again by key and act on the record found. Each change goes through
 * changeInTransaction, so a failing document rolls back only its own writes and leaves its reason,
 * and the loop goes on with the next id. HeldDetails keeps the line cursor from following each
 * head a walk passes over.
 */
#include "commercial/documents/documentlists.h"

#include "core/data/dbhelpers.h"
#include "core/messages/countedtext.h"
#include "core/messages/messages.h"
#include "platform/errors.h"
#include "platform/table/database.h"
#include "platform/table/recordhold.h"
#include "platform/table/table.h"
#include "platform/table/tableerror.h"

#include <optional>

using table::Table;

namespace {

const QString kMark = QStringLiteral("R_Selected");
const QString kKey = QStringLiteral("R_ID");

bool locate(Table& head, int id) {
    return head.locate({kKey}, {id});
}

// Runs change on the located head in one transaction; the reason of a
// failure (empty for a silent abort) in reason.
bool changeInTransaction(Table& head, const std::function<void(Table&)>& change, QString& reason) {
    // Only DbError and Abort are caught here; any other exception leaves without the refresh below
    // and ends the caller's run.
    try {
        table::Transaction tx(*head.database());
        CancelEditOnError(head, [&] { change(head); });
        tx.commit();
        return true;
    } catch (const DbError& e) {
        reason = e.message();
    } catch (const Abort&) {
    }
    // Reached only after a failure: the head reads its rows again, so that the cursor does not
    // show values the rollback undid.
    head.refresh();
    return false;
}

} // namespace

int CountMarkedDocuments(const QString& databaseName, const QString& tableName) {
    return CountRecordsFiltered(databaseName, tableName, QStringLiteral("R_Selected=true"));
}

void WriteDocumentMark(Table& head, bool mark) {
    PostFieldValue(head, kMark, mark);
}

namespace {

// The recipient's lines of a document head, by kind of head.
const QStringList kAddressBlocks[] = {
    {QStringLiteral("R_OName1"), QStringLiteral("R_OName2"), QStringLiteral("R_OName3"),
     QStringLiteral("R_OStrasse"), QStringLiteral("R_OPlz"), QStringLiteral("R_OOrt")},
    {QStringLiteral("R_Lname1"), QStringLiteral("R_Lname2"), QStringLiteral("R_Lname3"),
     QStringLiteral("R_LStrasse"), QStringLiteral("R_LPlz"), QStringLiteral("R_LOrt")},
};

} // namespace

bool DocumentAddressIsEmpty(Table& head) {
    for (const QStringList& block : kAddressBlocks) {
        // The first block whose first field exists decides: a head with R_OName1 is judged by the
        // first block alone. A head with neither block gets false.
        if (!head.findField(block.first()))
            continue;
        for (const QString& field : block)
            if (!FieldText(head, field).trimmed().isEmpty())
                return false;
        return true;
    }
    return false;
}

QStringList MarkedDocumentNumbers(Table& head, const std::function<bool(Table& head)>& which) {
    QStringList numbers;
    // 0 when the head is closed or empty; then the cursor is not moved back after the walk.
    const int current = head.isOpen() && !head.isEmpty() ? FieldInt(head, kKey) : 0;
    // Heads only: the lines follow once, back on the current head.
    HeldDetails held(head);
    for (int id : MarkedDocumentIds(head))
        if (locate(head, id) && which(head))
            numbers.append(FieldText(head, QStringLiteral("R_Nr")));
    if (current != 0)
        locate(head, current);
    held.release();
    return numbers;
}

QStringList MarkedDocumentsWithoutAddress(Table& head) {
    return MarkedDocumentNumbers(head, &DocumentAddressIsEmpty);
}

bool MayPrintWithoutAddress(const QStringList& numbers) {
    if (numbers.isEmpty())
        return true;
    const QString which = numbers.size() == 1
                              ? QStringLiteral("Beleg %1 hat keine Anschrift.").arg(numbers.first())
                              : QStringLiteral("Diese Belege haben keine Anschrift: %1.")
                                    .arg(numbers.join(QStringLiteral(", ")));
    return AskYesNo(which + QStringLiteral("\rTrotzdem drucken?"));
}

QList<int> MarkedDocumentIds(Table& head) {
    QList<int> ids;
    RefreshUnlessEditing(head);
    // The walk reads heads only: the lines follow once, at the end.
    HeldDetails held(head);
    // An empty head gives an empty list, and so do heads whose mark field is missing or null.
    for (head.first(); !head.eof() && !head.isEmpty(); head.next())
        if (GetFieldBoolOrDefault(head.findField(kMark), false))
            ids.append(FieldInt(head, kKey));
    held.release();
    return ids;
}

TMarkedRunOutcome DeleteMarkedDocuments(Table& head,
                                        const std::function<void(Table&)>& beforeDelete) {
    TMarkedRunOutcome outcome;
    // The lines follow each head the run deletes (its rules delete them
    // through the line object), not the heads it passes on the way.
    HeldDetails held(head);
    // The ids are collected before any delete, so removing records cannot disturb the walk that
    // found them.
    for (int id : MarkedDocumentIds(head)) {
        if (!locate(head, id))
            continue;
        held.follow();
        const QString nr = FieldText(head, QStringLiteral("R_Nr"));
        QString reason;
        if (changeInTransaction(
                head,
                [&](Table& h) {
                    if (beforeDelete)
                        beforeDelete(h);
                    h.deleteRecord();
                },
                reason)) {
            ++outcome.done;
        } else {
            // A failed delete keeps its number and its reason. The reason is empty when the
            // failure was a silent Abort.
            outcome.failed.append(nr);
            outcome.reasons.append(reason);
        }
    }
    head.refresh();
    return outcome;
}

QString DeletedDocumentsText(const TMarkedRunOutcome& outcome) {
    // CountedText picks the singular text when exactly one record was deleted.
    QString text = CountedText(outcome.done, QStringLiteral("Es wurden %1 Datensätze gelöscht."),
                               QStringLiteral("Es wurde 1 Datensatz gelöscht."));
    if (!outcome.failed.isEmpty()) {
        text += QStringLiteral("\rNicht gelöscht: ") + outcome.failed.join(QStringLiteral(", "));
        QStringList reasons = outcome.reasons;
        // Silent aborts leave empty reasons, and one error can hit many documents. For example,
        // the reasons {"X", "", "X"} add only the line "X".
        reasons.removeAll(QString());
        reasons.removeDuplicates();
        if (!reasons.isEmpty())
            text += u'\r' + reasons.join(u'\r');
    }
    return text;
}

TMarkedRunOutcome PrintMarkedDocuments(Table& head,
                                       const std::function<void(int id, int storedForm)>& printOne,
                                       const std::function<void(const QString& reason)>& failedOne,
                                       const std::function<void(Table&)>& beforeFirstPrint,
                                       const std::function<void(Table&)>& afterPrinted) {
    TMarkedRunOutcome outcome;
    for (int id : MarkedDocumentIds(head)) {
        if (!locate(head, id))
            continue;
        const QString nr = FieldText(head, QStringLiteral("R_Nr"));
        QString reason;
        bool printed = false;
        // The paper reads what is stored: what a first print fixes is
        // written before it.
        const bool ready =
            !beforeFirstPrint || FieldInt(head, QStringLiteral("R_Drucke")) != 0 ||
            (changeInTransaction(head, beforeFirstPrint, reason) && locate(head, id));
        // Held while it prints: a document another workstation has in its
        // editor is not printed half changed.
        std::optional<table::RecordHold> held;
        if (ready) {
            try {
                // Only a RecordLocked error turns into this document's reason. Any other table
                // error is thrown on and ends the whole run.
                held.emplace(head);
            } catch (const table::TableError& e) {
                if (e.kind() != table::TableError::RecordLocked)
                    throw;
                reason = e.message();
            }
        }
        if (held) {
            try {
                // The form number is 0 when the head has no R_PrintFormNo field or it is null.
                printOne(id,
                         GetFieldIntOrDefault(head.findField(QStringLiteral("R_PrintFormNo")), 0));
                printed = true;
            } catch (const DbError& e) {
                reason = e.message();
            } catch (const Abort&) {
                // The break skips the failure report, so this document is counted neither as done
                // nor as failed; the refresh after the loop still runs.
                outcome.ended = true;
                break;
            }
        }
        // The print may have moved the shared cursor.
        if (printed && !locate(head, id))
            continue;
        // afterPrinted runs inside the same transaction, so if it throws, the raised counter and
        // the cleared mark are rolled back as well.
        if (printed && changeInTransaction(
                           head,
                           [&](Table& h) {
                               h.edit();
                               const int prints = FieldInt(h, QStringLiteral("R_Drucke"));
                               h.field(QStringLiteral("R_Drucke")).setValue(prints + 1);
                               h.field(kMark).setValue(false);
                               h.post();
                               if (afterPrinted)
                                   afterPrinted(h);
                           },
                           reason)) {
            ++outcome.done;
            continue;
        }
        // Reached when the first-print step failed, another workstation holds the record, the
        // print threw a DbError, or the counter update failed.
        outcome.failed.append(nr);
        outcome.reasons.append(reason);
        if (failedOne)
            failedOne(reason);
    }
    head.refresh();
    return outcome;
}

void ShowPrintFailure(const QString& reason) {
    QString text = QStringLiteral("Beim Drucken ist ein Fehler aufgetreten!");
    if (!reason.isEmpty())
        text += u'\r' + reason;
    ShowError(text);
}
