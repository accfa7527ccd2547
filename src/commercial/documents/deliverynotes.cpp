/*
 * Keeps the delivery-note side of the data in one place: new heads with a drawn number, the object
 * and print form, copies from other documents, deletion that clears the creating row's back link,
 * the first print date, and the open-quantity sums used by the list and the archive check. Heads
 * are written through the caller's cursor and posted once. Line sums are read through temporary
 * cursors ranged on one note, or, in MarkDeliveryNotes, gathered in a single pass over every line.
 * Deletions and marks run in one transaction each, so a failure leaves the stored rows as they
 * were.
 */
#include "commercial/documents/deliverynotes.h"

#include "commercial/documents/documentediting.h"
#include "commercial/documents/headfills.h"
#include "commercial/documents/linecopies.h"
#include "commercial/documents/linerules.h"
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/numbers/counters.h"
#include "core/data/numbers/docnumbers.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "platform/table/tableerror.h"

#include <QHash>

using table::Table;

namespace {

// The alias that the temporary cursors, the mark transaction and the deletion run's locks are
// opened on.
const QString kLumo = QStringLiteral("LumoDB");
const QString kLines = QStringLiteral("LSsatz.DB");

// A line's share of the open quantity sum: below 0.01 it counts as 0.
double openShare(double remainder) {
    // Only a remainder of 0.01 or more counts: 3.5 gives 3.5, while 0.005 and a negative remainder
    // (more delivered than ordered) both give 0.
    return remainder >= 0.01 ? remainder : 0.0;
}

// Ordered minus delivered, which can be negative. For example, S_Menge 10 and S_MengeGeliefert 4
// give 6.
double remainderOf(Table& line) {
    return FieldFloat(line, QStringLiteral("S_Menge")) -
           FieldFloat(line, QStringLiteral("S_MengeGeliefert"));
}

// The note's lines in position order.
std::unique_ptr<Table> linesOf(int lsId) {
    // The S_IRef index, ranged from lsId to lsId, gives only this note's lines, in their stored
    // order.
    auto lines = OpenTempTable(kLumo, kLines, QStringLiteral("S_IRef"));
    lines->setRange({lsId}, {lsId});
    return lines;
}

// Clears the back link of the row that created the note; a row that is gone
// is passed over.
void unlinkCreator(Table& head) {
    const int creatorId = FieldInt(head, QStringLiteral("R_CreatorID"));
    const int lsTyp = FieldInt(head, QStringLiteral("R_LsTyp"));
    // A note made in the list (R_LsTyp 0) has no creating row, and neither does one whose
    // R_CreatorID is 0, so there is nothing to clear.
    if (lsTyp == 0 || creatorId == 0)
        return;
    // R_LsTyp 1 means a daily-list object (TglObj.DB, key A_TOID, link A_LsID). Any other non-zero
    // type is taken as an appointment (TermObj.DB, key T_ID, link T_LsID).
    const bool daily = lsTyp == 1;
    Table rows(head.sharedDatabase(),
               daily ? QStringLiteral("TglObj.DB") : QStringLiteral("TermObj.DB"));
    rows.open();
    const QString key = daily ? QStringLiteral("A_TOID") : QStringLiteral("T_ID");
    if (!rows.locate({key}, {creatorId}))
        return;
    rows.edit();
    rows.field(daily ? QStringLiteral("A_LsID") : QStringLiteral("T_LsID")).setValue(0);
    rows.post();
}

// A new head with every value set, posted once.
void appendNoteHead(Table& head, const QString& nr, const TNewDeliveryNote& values,
                    const QDate& today) {
    const int year = today.year();
    const int month = today.month();
    // The row is appended first and filled inside CancelEditOnError, so a failing field or post
    // does not leave a half-filled row in insert.
    head.append();
    CancelEditOnError(head, [&] {
        // Only fields the table has are set. R_DatumDruck and R_DatumErstell both start as today,
        // and DeliveryNoteFirstPrintDate reads two equal dates as "no print date entered yet".
        SetFieldsIfPresent(head, {
                                     {QStringLiteral("R_Jahr"), year},
                                     {QStringLiteral("R_Monat"), month},
                                     {QStringLiteral("R_Nr"), nr},
                                     {QStringLiteral("R_Creator"), 1},
                                     {QStringLiteral("R_DatumErstell"), today},
                                     {QStringLiteral("R_DatumDruck"), today},
                                     {QStringLiteral("R_Drucke"), 0},
                                     {QStringLiteral("R_PrintFormNo"), values.printFormNo},
                                     {QStringLiteral("R_KundenNr"), 0},
                                     {QStringLiteral("R_Anzpos"), 0},
                                     {QStringLiteral("R_Netto"), 0.0},
                                     {QStringLiteral("R_Netto0"), 0.0},
                                     {QStringLiteral("R_Netto1"), 0.0},
                                     {QStringLiteral("R_Netto2"), 0.0},
                                     {QStringLiteral("R_Brutto"), 0.0},
                                     {QStringLiteral("R_Mwst"), 0.0},
                                     {QStringLiteral("R_Mwst0"), 0.0},
                                     {QStringLiteral("R_Mwst1"), 0.0},
                                     {QStringLiteral("R_Mwst2"), 0.0},
                                     {QStringLiteral("R_Selected"), false},
                                     {QStringLiteral("R_KFID"), 0},
                                     {QStringLiteral("R_KopfText"), QString()},
                                     {QStringLiteral("R_FussText"), QString()},
                                     {QStringLiteral("R_OMatch"), QString()},
                                     {QStringLiteral("R_OName1"), QString()},
                                     {QStringLiteral("R_OName2"), QString()},
                                     {QStringLiteral("R_OName3"), QString()},
                                     {QStringLiteral("R_OPlz"), QString()},
                                     {QStringLiteral("R_OOrt"), QString()},
                                     {QStringLiteral("R_OStrasse"), QString()},
                                     {QStringLiteral("R_KMatch"), QString()},
                                     {QStringLiteral("R_Kname1"), QString()},
                                     {QStringLiteral("R_Kname2"), QString()},
                                     {QStringLiteral("R_Kname3"), QString()},
                                     {QStringLiteral("R_KPlz"), QString()},
                                     {QStringLiteral("R_KOrt"), QString()},
                                     {QStringLiteral("R_KStrasse"), QString()},
                                     {QStringLiteral("R_CreatorID"), values.creatorId},
                                     {QStringLiteral("R_LsTyp"), values.lsTyp},
                                     {QStringLiteral("R_AutoLS"), values.autoInvoice},
                                 });
        // An object number of 0 means no object has been chosen yet, so R_ObjektNr is left unset
        // rather than set to 0.
        if (values.objektNr != 0)
            head.field(QStringLiteral("R_ObjektNr")).setValue(values.objektNr);
        head.post();
    });
}

} // namespace

void AppendDeliveryNoteHead(Table& head, const TNewDeliveryNote& values, const QDate& today) {
    const int year = today.year();
    const int month = today.month();
    // The number is drawn before the row exists, so the head is posted once with its final number.
    // The catch below hands the number back when the append fails.
    const QString nr =
        FormatDocNr(TDocKind::Lieferschein, NextFreeDocNr(TDocKind::Lieferschein, year, month),
                    year, month, false);
    try {
        appendNoteHead(head, nr, values, today);
    } catch (...) {
        // The number drawn for the note goes back with it.
        PutBackLieferscheinNr();
        throw;
    }
}

void AssignDeliveryNoteObjekt(Table& head, int objektNr, int printFormNo) {
    // FillKopfFromObjekt is told not to post and not to apply the customer's payment terms. The
    // print form is then set and the head is posted once, below.
    THeadFillOptions options;
    options.post = false;
    options.customerZahlbed = false;
    FillKopfFromObjekt(head, objektNr, options);
    // The form is set after the object fill, so the form the caller gives is the one that stays.
    CancelEditOnError(head, [&] {
        head.field(QStringLiteral("R_PrintFormNo")).setValue(printFormNo);
        head.post();
    });
}

int CopyIntoDeliveryNote(TDocSource source, const QString& sourceNr, Table& head, Table& lines) {
    return CopyIntoDocument(TLineCopyTarget::Lieferschein, source, sourceNr, head, lines);
}

QString DeliveryNoteDeletionQuestion(Table& head) {
    const int lsTyp = FieldInt(head, QStringLiteral("R_LsTyp"));
    const bool autoInvoice =
        GetFieldBoolOrDefault(head.findField(QStringLiteral("R_AutoLS")), false);
    const int creatorId = FieldInt(head, QStringLiteral("R_CreatorID"));
    // No question is needed for a list note, or for one that is neither invoiced automatically nor
    // created by another row. For example, lsTyp 2 with autoInvoice false and creatorId 0 gives an
    // empty string.
    if (lsTyp == 0 || (!autoInvoice && creatorId == 0))
        return {};
    // The parts are joined by '\r'. For lsTyp 1 and creatorId 7 without autoInvoice, the text is
    // the header line, the "Tageslisten-Rückerfassung" line, then the question.
    QString text = QStringLiteral("Lieferschein %1 :").arg(FieldText(head, QStringLiteral("R_Nr")));
    if (autoInvoice)
        text += u'\r' +
                QStringLiteral("Dieser Lieferschein soll autmatisch in Rechnung gestellt werden!");
    if (creatorId != 0)
        text += u'\r' + QStringLiteral("Der Lieferschein wurde von der %1 erstellt!")
                            .arg(lsTyp == 1 ? QStringLiteral("Tageslisten-Rückerfassung")
                                            : QStringLiteral("Terminverwaltung"));
    return text + u'\r' + QStringLiteral("Möchten Sie den Datensatz löschen?");
}

void DeleteDeliveryNote(Table& head, Table& lines) {
    // A pending edit is posted outside the transaction, so the delete acts on the stored row and
    // not on an open buffer.
    if (head.isEditing())
        head.post();
    // The back link is cleared before the head is deleted, inside the same transaction. If either
    // step fails, both cursors drop their buffers and the error comes back as a DbError led by
    // DeliveryNoteDeleteFailedText.
    ChangeAllOrNothing(DeliveryNoteDeleteFailedText, {&head, &lines}, [&] {
        unlinkCreator(head);
        head.deleteRecord();
    });
}

// The locks are taken when the object is built and held for as long as it lives.
DeliveryNoteDeletionRun::DeliveryNoteDeletionRun()
    : m_locks(kLumo, {QStringLiteral("LSkopf.DB"), QStringLiteral("LSsatz.DB"),
                      QStringLiteral("Artikel.DB"), QStringLiteral("Auftsatz.DB"),
                      QStringLiteral("Fremdlst.db"), QStringLiteral("TermObj.DB"),
                      QStringLiteral("TglObj.DB"), QStringLiteral("KostSumH.db"),
                      QStringLiteral("KostSumD.db"), QStringLiteral("KUmsatz.DB")}) {}

QDate DeliveryNoteFirstPrintDate(Table& head, const QDate& today) {
    const table::Field& entered = head.field(QStringLiteral("R_DatumDruck"));
    const table::Field& created = head.field(QStringLiteral("R_DatumErstell"));
    // A note counts as billed when R_Buchung is non-zero or R_RechNr holds more than blanks.
    // MarkDeliveryNoteBilled sets both.
    const bool billed = FieldInt(head, QStringLiteral("R_Buchung")) != 0 ||
                        !FieldText(head, QStringLiteral("R_RechNr")).trimmed().isEmpty();
    if (billed)
        return !entered.isNull() ? entered.asDate() : !created.isNull() ? created.asDate() : today;
    // An unbilled note created and print-dated on the same day counts as having no date entered.
    // Created on the 3rd and entered as the 5th gives the 5th; both on the 3rd gives today.
    if (entered.isNull() || (!created.isNull() && entered.asDate() == created.asDate()))
        return today;
    return entered.asDate();
}

void FixDeliveryNotePrintDate(Table& head, const QDate& today) {
    // R_Drucke not 0 means the note was printed before and keeps the date it carries.
    if (FieldInt(head, QStringLiteral("R_Drucke")) != 0)
        return;
    const QDate date = DeliveryNoteFirstPrintDate(head, today);
    const table::Field& stored = head.field(QStringLiteral("R_DatumDruck"));
    // When the stored date already matches, nothing is edited or posted.
    if (!stored.isNull() && stored.asDate() == date)
        return;
    CancelEditOnError(head, [&] {
        // The head may already be in edit from the editor. Its pending changes are posted together
        // with the date.
        if (!head.isEditing())
            head.edit();
        head.field(QStringLiteral("R_DatumDruck")).setValue(date);
        head.post();
    });
}

double OpenQuantitySum(int lsId) {
    auto lines = linesOf(lsId);
    double sum = 0.0;
    // The isEmpty test stops the loop at once for a note without lines, where the sum stays 0.
    for (lines->first(); !lines->eof() && !lines->isEmpty(); lines->next()) {
        sum += openShare(remainderOf(*lines));
    }
    return sum;
}

double FirstOpenRemainder(int lsId) {
    auto lines = linesOf(lsId);
    double remainder = 0.0;
    for (lines->first(); !lines->eof() && !lines->isEmpty(); lines->next()) {
        remainder = remainderOf(*lines);
        // The loop stops at the first remainder strictly above 0.01. If none is found, the last
        // line's remainder, which may be negative, is what remains. For example, remainders 0, 2,
        // 1 give 2, and 0, -1 give -1.
        if (remainder > 0.01)
            break;
    }
    return remainder;
}

void MarkDeliveryNotes(TDeliveryNoteMarks which) {
    auto db = table::aliases::database(kLumo);
    // Reading the sums and writing the marks happen in one transaction, so the marks match the
    // lines as read.
    table::Transaction tx(*db);
    // One pass over the lines gives every note's open quantity.
    QHash<int, double> open;
    // Only the Finished and Open marks need the sums. All and None go straight to the heads.
    if (which == TDeliveryNoteMarks::Finished || which == TDeliveryNoteMarks::Open) {
        Table lines(db, kLines);
        lines.open();
        for (lines.first(); !lines.eof() && !lines.isEmpty(); lines.next())
            open[FieldInt(lines, QStringLiteral("S_Ref"))] += openShare(remainderOf(lines));
    }
    Table heads(db, QStringLiteral("LSkopf.DB"));
    heads.open();
    for (heads.first(); !heads.eof() && !heads.isEmpty(); heads.next()) {
        bool mark = which == TDeliveryNoteMarks::All;
        if (which == TDeliveryNoteMarks::Finished || which == TDeliveryNoteMarks::Open) {
            // A head with no lines is missing from the hash, so value() gives 0.0 and the note
            // counts as finished.
            const bool isOpen = open.value(FieldInt(heads, QStringLiteral("R_ID"))) != 0.0;
            // For Open, mark is true exactly when the note is open; for Finished, exactly when it
            // is not. For example, a note with open sum 2.0 gets true under Open and false under
            // Finished.
            mark = isOpen == (which == TDeliveryNoteMarks::Open);
        }
        table::Field& selected = heads.field(QStringLiteral("R_Selected"));
        // A row already holding the wanted mark is not written. A null R_Selected is always
        // written.
        if (!selected.isNull() && selected.asBoolean() == mark)
            continue;
        heads.edit();
        selected.setValue(mark);
        heads.post();
    }
    // Nothing is stored unless the whole pass over every head succeeds.
    tx.commit();
}
