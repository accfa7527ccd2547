#include "commercial/invoicing/creditnotes.h"

#include "commercial/bookings/costbookings.h"
#include "commercial/documents/bookedpapers.h"
#include "commercial/documents/documentlists.h"
#include "commercial/invoicing/invoiceeffects.h"
#include "commercial/invoicing/invoicemarks.h"
#include "commercial/invoicing/paperrebooking.h"
#include "commercial/invoicing/raliste.h"
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/documentrules/customerbilling.h"
#include "core/data/documentrules/journalrows.h"
#include "core/data/documentrules/paperbookingstate.h"
#include "core/data/lookups/lookups.h"
#include "core/data/masterrules/turnover.h"
#include "core/messages/messages.h"
#include "core/values/datetimevalue.h"
#include "core/values/money.h"
#include "core/values/packeddate.h"
#include "datasafety/documentarchive/documentmove.h"
#include "platform/errors.h"
#include "platform/table/database.h"
#include "platform/table/table.h"

#include <QDate>

using table::Table;

// A note's R_Buchung bits are an invoice's: the checks before marking and
// editing are shared.
static_assert(kGutschriftBooked == kInvoiceBooked && kGutschriftInFibu == kInvoiceInFibu &&
              kGutschriftBooked == kPaperBookedBit);

namespace {

const QString kDb = QStringLiteral("LumoDB");
const QString kBuchung = QStringLiteral("R_Buchung");
const QString kKey = QStringLiteral("R_ID");

int buchung(Table& head) {
    return FieldInt(head, kBuchung);
}

bool locate(Table& head, int id) {
    return head.locate({kKey}, {id});
}

void setBuchung(Table& head, int value) {
    PostFieldValue(head, kBuchung, value);
}

} // namespace

void BookGutschriftEffects(Table& head, TGutschriftEffects mode) {
    if ((buchung(head) & kGutschriftBooked) == 0)
        return;
    const table::Field& plan = head.field(QStringLiteral("R_PlanDatum"));
    const QDate datum = plan.isNull() ? QDate::currentDate() : plan.asDate();
    // A credit note lowers what it books; taking it back raises it again.
    const double sign = mode == TGutschriftEffects::Book ? -1.0 : 1.0;
    const int kunde = FieldInt(head, QStringLiteral("R_KundenNr"));
    if (kunde != 0)
        BookKundenUmsatz(kunde, sign * RoundCents(FieldFloat(head, QStringLiteral("R_Brutto"))),
                         sign * RoundCents(FieldFloat(head, QStringLiteral("R_Netto"))), datum);
    BookDocumentLineEffects(head, QStringLiteral("GSSatz.DB"), datum, sign);
}

bool MayMarkGutschrift(Table& head) {
    return MayChangePaper(head, CreditNotePaper(), TPaperChange::Mark);
}

bool SetGutschriftMark(Table& head, bool mark) {
    if (head.isEmpty())
        return false;
    if (mark && !GetFieldBoolOrDefault(head.findField(QStringLiteral("R_Selected")), false) &&
        !MayMarkGutschrift(head))
        return false;
    WriteDocumentMark(head, mark);
    return true;
}

void BookGutschrift(Table& head) {
    table::Transaction tx(*head.database());
    // A line held at another workstation would be stored into it after the booking.
    RequirePaperLinesFree(QStringLiteral("GSSatz.DB"), CreditNotePaper(),
                          FieldText(head, QStringLiteral("R_Nr")), FieldInt(head, kKey));
    CancelEditOnError(head, [&] {
        head.edit();
        head.field(kBuchung).setValue(buchung(head) | kGutschriftBooked);
        head.field(QStringLiteral("R_Drucke")).setValue(0);
        head.post();
    });
    BookGutschriftEffects(head, TGutschriftEffects::Book);
    tx.commit();
}

GutschriftRun::GutschriftRun()
    : m_locks(kDb, {QStringLiteral("GSkopf.DB"), QStringLiteral("Kunden.DB"),
                    QStringLiteral("KUmsatz.DB"), QStringLiteral("AUmsatz.DB"),
                    QStringLiteral("KostSumH.db"), QStringLiteral("KostSumD.db")}) {
    OpenKostSumTables();
}

GutschriftRun::~GutschriftRun() {
    CloseKostSumTables();
}

int BookMarkedGutschriften(Table& head, const std::function<void(const QString& text)>& failedOne) {
    const GutschriftRun run;
    // Booking reads the lines through its own cursor: the lines shown under
    // the heads follow once, at the end.
    HeldDetails held(head);
    int booked = 0;
    for (int id : MarkedDocumentIds(head)) {
        if (!locate(head, id))
            continue;
        const QString nr = FieldText(head, QStringLiteral("R_Nr"));
        QString reason;
        try {
            // One whose re-booking in the editor was cut off is booked again
            // from what it stores and printed as the booked note it is.
            if (!BookAgainWhenCutOffNow(head) && buchung(head) == 0) {
                BookGutschrift(head);
                ++booked;
            }
            continue;
        } catch (const DbError& e) {
            reason = e.message();
        } catch (const Abort&) {
        }
        head.refresh();
        QString text =
            QStringLiteral("Beim Drucken der Rechnung %1 ist ein Fehler aufgetreten!").arg(nr);
        if (!reason.isEmpty())
            text += u'\r' + reason;
        // Left marked it would be printed unbooked.
        try {
            if (locate(head, id))
                WriteDocumentMark(head, false);
        } catch (const DbError& e) {
            text += u'\r' + e.message();
        }
        if (failedOne)
            failedOne(text);
    }
    head.refresh();
    held.release();
    return booked;
}

void UnmarkAllGutschriften(Table& head) {
    const QList<int> ids = MarkedDocumentIds(head);
    if (ids.isEmpty())
        return;
    const RunTableLocks locks(kDb, {QStringLiteral("GSkopf.DB")});
    HeldDetails held(head);
    table::Transaction tx(*head.database());
    for (int id : ids)
        // One another workstation has in its editor keeps its mark.
        if (locate(head, id) && !HeldElsewhere(head))
            WriteDocumentMark(head, false);
    tx.commit();
    held.release();
}

void DeleteGutschrift(Table& head) {
    const int id = FieldInt(head, kKey);
    const QString nr = FieldText(head, QStringLiteral("R_Nr"));
    try {
        table::Transaction tx(*head.database());
        // As stored, and not while another workstation holds it: what is
        // taken back is what is booked for it.
        if (!locate(head, id))
            throw DbError(QStringLiteral("Die Gutschrift %1 ist nicht mehr vorhanden.").arg(nr));
        head.requireRecordFree();
        // A re-booking cut off in the editor left it without its bookings:
        // they stand again before they are taken back.
        BookAgainWhenCutOff(head);
        BookGutschriftEffects(head, TGutschriftEffects::Undo);
        DropUnexportedRaListRow(head.sharedDatabase(), FieldText(head, QStringLiteral("R_Nr")),
                                kRaSatzartGutschrift);
        head.deleteRecord();
        tx.commit();
    } catch (...) {
        head.refresh();
        throw;
    }
}

int DeleteMarkedGutschriften(Table& head) {
    int deleted = 0;
    for (int id : MarkedDocumentIds(head)) {
        if (!locate(head, id))
            continue;
        DeleteGutschrift(head);
        ++deleted;
    }
    head.refresh();
    return deleted;
}

void EditWithGutschriftEffects(Table& head, const std::function<void()>& edit,
                               const std::function<bool(Table&)>& mayEdit) {
    EditWithRebooking(head, CreditNotePaper(), edit, mayEdit);
}

void JournalGutschriftInMove(const std::shared_ptr<table::Database>& db, int headId) {
    Table head(db, QStringLiteral("GSkopf.DB"));
    head.openForSearch();
    if (!locate(head, headId))
        throw DbError(QStringLiteral("Die Gutschrift ist nicht mehr vorhanden."));
    const int state = buchung(head);
    if ((state & kGutschriftBooked) == 0)
        throw DbError(QStringLiteral("Die Gutschrift wurde noch nicht gedruckt!"));
    // A row the bookkeeper does not have yet may predate a change of the
    // note: it is written anew from the note as it goes.
    if (!DropUnexportedRaListRow(db, FieldText(head, QStringLiteral("R_Nr")),
                                 kRaSatzartGutschrift)) {
        Table journal(db, QStringLiteral("raliste.db"));
        journal.openForSearch();
        AppendRaListRow(journal, head, kRaSatzartGutschrift);
    }
    setBuchung(head, state | kGutschriftJournalled);
}

void InstallGutschriftMoveStep() {
    SetDocumentMoveStep(
        ArchiveFamily::CreditNotes,
        {QStringLiteral("Fehler beim Eintrag in die RA-Liste!"), JournalGutschriftInMove});
}
