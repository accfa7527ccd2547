/*
 * Finds the delivery notes of one object that belong to an invoice, either by the invoice number a
 * note names or by what the invoice's lines bill, and renames that number. Each walk restricts a
 * cursor on the R_IObjektNr index to the object and compares trimmed texts.
 * ForEachDeliveryNoteBilledByLines first gathers note numbers and note keys from the invoice
 * lines, then walks the object's notes once. RenameDeliveryNoteInvoice edits through
 * ForEachDeliveryNoteOfInvoice in LumoDB.
 */
#include "core/data/documentrules/deliverynotelinks.h"

#include "core/data/searchcursor.h"
#include "platform/table/database.h"
#include "platform/table/table.h"

#include <QList>
#include <QSet>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

const QString kNotes = u"LSkopf.DB"_s;
const QString kNoteLines = u"LSsatz.DB"_s;
constexpr int kFromDeliveryNote = 4;

QString text(const table::Field& field) {
    return field.asStringOr(QString()).trimmed();
}

} // namespace

void ForEachDeliveryNoteOfInvoice(const QString& alias, int objektNr, const QString& invoiceNr,
                                  const std::function<void(table::Table& note)>& fn) {
    const QString nr = invoiceNr.trimmed();
    // With an empty number, or with no note table in the database, fn is never called.
    if (nr.isEmpty() || !table::aliases::database(alias)->exists(kNotes))
        return;
    const LentSearchTable notes(alias, kNotes, u"R_IObjektNr"_s);
    notes->setRange({objektNr}, {objektNr});
    const table::Field& rechNr = notes->field(u"R_RechNr"_s);
    // Both sides are trimmed, so an R_RechNr of " R-17 " matches the invoice number "R-17".
    for (notes->first(); !notes->eof() && !notes->isEmpty(); notes->next())
        if (text(rechNr) == nr)
            fn(*notes);
}

void ForEachDeliveryNoteBilledByLines(const QString& noteAlias, int objektNr,
                                      const QString& lineAlias, const QString& lineTable,
                                      int invoiceId,
                                      const std::function<void(table::Table& note)>& fn) {
    const auto notesDb = table::aliases::database(noteAlias);
    // If invoiceId is 0 or below, lineTable is empty, or either table is missing, fn never runs.
    if (invoiceId <= 0 || lineTable.isEmpty() || !notesDb->exists(kNotes) ||
        !table::aliases::database(lineAlias)->exists(lineTable))
        return;
    QSet<QString> numbers;
    // A note's line as a handed-over line names it: its key, and the
    // article or service both name, by number or by key (the number of a
    // printed note stays what was printed when its record is renumbered).
    struct NoteLine {
        int ref;
        QString srcNr;
        int matId;
    };
    QList<NoteLine> noteLines;
    {
        const LentSearchTable lines(lineAlias, lineTable, u"S_IRef"_s);
        lines->setRange({invoiceId}, {invoiceId});
        const table::Field* quelle = lines->findField(u"S_Quelle"_s);
        const table::Field* quellNr = lines->findField(u"S_QuellNr"_s);
        const table::Field& refId = lines->field(u"S_RefID"_s);
        const table::Field& srcNr = lines->field(u"S_SrcNr"_s);
        const table::Field& matId = lines->field(u"S_MatID"_s);
        for (lines->first(); !lines->eof() && !lines->isEmpty(); lines->next()) {
            // When the line table has an S_Quelle field, only lines with code 4 count, and their
            // S_RefID is never used. Line tables without that field contribute their S_RefID keys,
            // and only keys above 0.
            if (quelle) {
                if (quellNr && quelle->asIntegerOr(0) == kFromDeliveryNote)
                    numbers.insert(text(*quellNr));
            } else if (const int ref = refId.asIntegerOr(0); ref > 0) {
                noteLines.append({ref, text(srcNr), matId.asIntegerOr(0)});
            }
        }
    }
    QSet<int> ids;
    if (!noteLines.isEmpty() && notesDb->exists(kNoteLines)) {
        const LentSearchTable lines(noteAlias, kNoteLines);
        for (const NoteLine& billed : noteLines)
            if (lines->locate({u"S_ID"_s}, {billed.ref}) &&
                (text(lines->field(u"S_SrcNr"_s)) == billed.srcNr ||
                 (billed.matId != 0 &&
                  lines->field(u"S_MatID"_s).asIntegerOr(0) == billed.matId)) &&
                lines->field(u"S_MengeGeliefert"_s).asFloatOr(0) > 0)
                ids.insert(lines->field(u"S_Ref"_s).asIntegerOr(0));
    }
    // This drops the empty number produced by a blank S_QuellNr, so that it cannot match notes
    // that have no number.
    numbers.remove(QString());
    if (numbers.isEmpty() && ids.isEmpty())
        return;
    const LentSearchTable notes(noteAlias, kNotes, u"R_IObjektNr"_s);
    notes->setRange({objektNr}, {objektNr});
    // Each note is tested once, against both the numbers and the ids. A note that matches both
    // ways still gets fn only once.
    for (notes->first(); !notes->eof() && !notes->isEmpty(); notes->next())
        if (numbers.contains(text(notes->field(u"R_Nr"_s))) ||
            ids.contains(notes->field(u"R_ID"_s).asIntegerOr(0)))
            fn(*notes);
}

int RenameDeliveryNoteInvoice(int objektNr, const QString& oldNr, const QString& newNr) {
    // If the numbers are equal after trimming, nothing is edited and the result is 0.
    if (oldNr.trimmed() == newNr.trimmed())
        return 0;
    int renamed = 0;
    // Each matching note is edited and posted in turn with the trimmed newNr. The count is the
    // number of notes posted.
    ForEachDeliveryNoteOfInvoice(u"LumoDB"_s, objektNr, oldNr, [&](table::Table& note) {
        note.edit();
        note.field(u"R_RechNr"_s).setValue(newNr.trimmed());
        note.post();
        ++renamed;
    });
    return renamed;
}
