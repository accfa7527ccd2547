#include "commercial/invoicing/paperrebooking.h"

#include "commercial/documents/bookedpapers.h"
#include "commercial/documents/documenttables.h"
#include "commercial/documents/heldpapers.h"
#include "commercial/documents/vatrates.h"
#include "commercial/invoicing/creditnotes.h"
#include "commercial/invoicing/invoiceeffects.h"
#include "core/data/dbhelpers.h"
#include "core/data/documentrules/paperbookingstate.h"
#include "core/messages/messages.h"
#include "core/messages/syslog.h"
#include "core/values/datetimevalue.h"
#include "platform/errors.h"
#include "platform/table/backend.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "platform/table/values.h"

#include <QDate>
#include <exception>
#include <memory>

using table::Table;

namespace {

const QString kDb = QStringLiteral("LumoDB");
const QString kBuchung = QStringLiteral("R_Buchung");
const QString kKey = QStringLiteral("R_ID");
const QString kNr = QStringLiteral("R_Nr");

bool isCreditNote(Table& head) {
    return table::physicalName(head.tableName())
               .compare(table::physicalName(CreditNotePaper().headTable), Qt::CaseInsensitive) == 0;
}

const BookedPaperKind& kindOf(Table& head) {
    return isCreditNote(head) ? CreditNotePaper() : InvoicePaper();
}

int buchung(Table& head) {
    return FieldInt(head, kBuchung);
}

void writeBuchung(Table& head, int value) {
    PostFieldValue(head, kBuchung, value);
}

// The paper's bookings out and the mark on. An invoice keeps its booked bit
// (its delivery notes stay linked to it); a credit note stands unbooked
// meanwhile, so that it counts nowhere as booked.
void takeBack(Table& head) {
    if (isCreditNote(head)) {
        BookGutschriftEffects(head, TGutschriftEffects::Undo);
        writeBuchung(head, (buchung(head) & ~kPaperBookedBit) | kPaperTakenBackBit);
        return;
    }
    BookInvoiceEffects(head, TInvoiceEffects::UndoForEdit);
    writeBuchung(head, buchung(head) | kPaperTakenBackBit);
}

// The paper's bookings in from what it stores, booked and without the mark.
void bookAgain(Table& head) {
    writeBuchung(head, (buchung(head) | kPaperBookedBit) & ~kPaperTakenBackBit);
    if (isCreditNote(head))
        BookGutschriftEffects(head, TGutschriftEffects::Book);
    else
        BookInvoiceEffects(head, TInvoiceEffects::Book);
}

// The editor stores every line as it is left and the head's sums only when
// it closes: a paper cut off in between gets the sums of the lines it
// stores, at the rates of its date, before anything is booked from them.
void completeSums(Table& head) {
    CancelEditOnError(head, [&] {
        RecalcStoredDocument(kDb, kindOf(head).lineTable, head,
                             ReadStoredVatRateRows(*table::aliases::database(kDb)),
                             DateTimeOfDate(QDate::currentDate()), false);
        head.post();
    });
}

// Runs step on the paper id as it is stored, read inside a transaction of
// its own; nothing for one gone (the editor may have deleted it).
void inOneTransaction(Table& head, int id, const std::function<void(Table&)>& step) {
    table::Transaction tx(*head.database());
    if (head.locate({kKey}, {id}))
        step(head);
    tx.commit();
}

// The keys of the papers of headTable that carry the mark, in key order.
QList<int> markedPapers(table::Database& db, const QString& headTable) {
    QList<int> ids;
    if (!db.exists(headTable))
        return ids;
    table::StatementUse rows(db.connection().cached(
        QStringLiteral("SELECT %1 FROM %2 WHERE (%3 & %4) <> 0 ORDER BY %1")
            .arg(table::quoted(kKey), table::quoted(table::physicalName(headTable)),
                 table::quoted(kBuchung), QString::number(kPaperTakenBackBit))));
    while (rows->step())
        ids.append(int(rows->int64(0)));
    return ids;
}

QString cutOffText(const BookedPaperKind& kind, const QStringList& numbers) {
    return QStringLiteral("Die Bearbeitung der %1 %2 im Editor wurde unterbrochen; ")
        .arg(numbers.size() == 1 ? kind.noun : kind.nouns, numbers.join(QStringLiteral(", ")));
}

// The papers of kind whose re-booking was cut off, booked again one by one:
// the sentences that tell of them.
QStringList bookAgainCutOff(const BookedPaperKind& kind) {
    QList<int> ids;
    std::unique_ptr<Table> heads;
    try {
        ids = markedPapers(*table::aliases::database(kDb), kind.headTable);
        if (ids.isEmpty())
            return {};
        heads = OpenTempTable(kDb, kind.headTable);
    } catch (const DbError& e) {
        return {QStringLiteral("Ob eine Bearbeitung von %1 im Editor unterbrochen wurde, konnte "
                               "nicht geprüft werden:\r%2")
                    .arg(kind.nouns, e.message())};
    }
    QStringList booked;
    QStringList failed;
    for (int id : ids) {
        QString nr;
        try {
            table::Transaction tx(*heads->database());
            // One a live workstation has in its editor is its own to book again.
            if (heads->locate({kKey}, {id})) {
                nr = FieldText(*heads, kNr);
                if (BookAgainWhenCutOff(*heads))
                    booked.append(nr);
            }
            tx.commit();
        } catch (const DbError& e) {
            failed.append(cutOffText(kind, {nr}) +
                          QStringLiteral("ihre Buchungen konnten nicht wieder eingetragen "
                                         "werden:\r%1\rSie werden beim nächsten Start eingetragen "
                                         "oder schon, wenn die %2 vorher bearbeitet, gedruckt "
                                         "oder gelöscht wird.")
                              .arg(e.message(), kind.noun));
        }
    }
    QStringList sentences;
    if (!booked.isEmpty())
        sentences.append(cutOffText(kind, booked) +
                         QStringLiteral("ihre Buchungen wurden nach dem gespeicherten Stand wieder "
                                        "eingetragen."));
    return sentences + failed;
}

} // namespace

QString NotBookedAgainText(const BookedPaperKind& kind, const QString& nr, const QString& reason) {
    return QStringLiteral("Die Buchungen der %1 %2 konnten nicht wieder eingetragen werden!\r%3")
        .arg(kind.noun, nr, reason);
}

bool BookAgainWhenCutOff(Table& head) {
    if ((buchung(head) & kPaperTakenBackBit) == 0 ||
        RebookedHere(head.tableName(), FieldInt(head, kKey)) || HeldElsewhere(head))
        return false;
    completeSums(head);
    bookAgain(head);
    WriteLog(QStringLiteral("%1 %2: Buchungen nach unterbrochener Bearbeitung im Editor wieder "
                            "eingetragen")
                 .arg(kindOf(head).noun, FieldText(head, kNr)));
    return true;
}

bool BookAgainWhenCutOffNow(Table& head) {
    if ((buchung(head) & kPaperTakenBackBit) == 0)
        return false;
    const QString nr = FieldText(head, kNr);
    bool booked = false;
    try {
        inOneTransaction(head, FieldInt(head, kKey),
                         [&booked](Table& h) { booked = BookAgainWhenCutOff(h); });
        return booked;
    } catch (const DbError& e) {
        head.refresh();
        throw DbError(NotBookedAgainText(kindOf(head), nr, e.message()));
    }
}

void EditWithRebooking(Table& head, const BookedPaperKind& kind, const std::function<void()>& edit,
                       const std::function<bool(Table&)>& mayEdit) {
    if (head.isEmpty()) {
        edit();
        return;
    }
    const int id = FieldInt(head, kKey);
    // Held until its bookings are booked again, read as stored: what is taken
    // back is what was booked, and no other workstation takes it back too.
    const HeldPaper held(head, kind, QStringLiteral("bearbeitet"));
    BookAgainWhenCutOffNow(head);
    if (mayEdit && !mayEdit(head))
        return;
    if ((buchung(head) & kPaperBookedBit) == 0) {
        edit();
        return;
    }
    const QString nr = FieldText(head, kNr);
    // From here on this workstation books it again: its lines may be stored
    // here, and its mark tells of no cut-off re-booking.
    const RebookingPaper rebooking(head.tableName(), id);
    inOneTransaction(head, id, takeBack);
    std::exception_ptr editFailure;
    try {
        edit();
    } catch (...) {
        editFailure = std::current_exception();
    }
    try {
        if (head.isEditing())
            head.cancel();
        head.refresh();
        inOneTransaction(head, id, bookAgain);
    } catch (const DbError& e) {
        throw DbError(NotBookedAgainText(kind, nr, e.message()));
    }
    if (editFailure)
        std::rethrow_exception(editFailure);
}

QString BookAgainCutOffRebookings() {
    QStringList sentences;
    for (const BookedPaperKind* kind : {&InvoicePaper(), &CreditNotePaper()})
        sentences += bookAgainCutOff(*kind);
    for (const QString& sentence : sentences)
        WriteLog(QStringLiteral("Unterbrochene Bearbeitung: ") + sentence);
    return sentences.join(u'\r');
}

void TellCutOffRebookings() {
    if (const QString message = BookAgainCutOffRebookings(); !message.isEmpty())
        ShowInfo(message);
}
