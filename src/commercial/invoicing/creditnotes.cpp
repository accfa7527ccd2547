#include "commercial/invoicing/creditnotes.h"

#include "commercial/bookings/costbookings.h"
#include "commercial/documents/bookedpapers.h"
#include "commercial/documents/documentlists.h"
#include "commercial/invoicing/invoiceeffects.h"
#include "commercial/invoicing/invoicemarks.h"
#include "commercial/invoicing/raliste.h"
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/documentrules/customerbilling.h"
#include "core/data/documentrules/journalrows.h"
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
#include <exception>

using table::Table;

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
    CancelEditOnError(head, [&] {
        head.edit();
        head.field(kBuchung).setValue(value);
        head.post();
    });
}

void bookInOneTransaction(Table& head, bool book) {
    table::Transaction tx(*head.database());
    if (book) {
        setBuchung(head, buchung(head) | kGutschriftBooked);
        BookGutschriftEffects(head, TGutschriftEffects::Book);
    } else {
        BookGutschriftEffects(head, TGutschriftEffects::Undo);
        setBuchung(head, buchung(head) & ~kGutschriftBooked);
    }
    tx.commit();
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

QString GutschriftClosedQuestion() {
    return QStringLiteral("Diese Gutschrift wurde bereits abgeschlossen!\rTrotzdem markieren?");
}

bool MayMarkGutschrift(Table& head) {
    if (buchung(head) & kGutschriftInFibu) {
        ShowError(FibuHandedOverText());
        return false;
    }
    if (buchung(head) & kGutschriftBooked)
        return AskYesNo(GutschriftClosedQuestion());
    return true;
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
        if (!locate(head, id) || buchung(head) != 0)
            continue;
        const QString nr = FieldText(head, QStringLiteral("R_Nr"));
        QString reason;
        try {
            BookGutschrift(head);
            ++booked;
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
        if (locate(head, id))
            WriteDocumentMark(head, false);
    tx.commit();
    held.release();
}

void DeleteGutschrift(Table& head) {
    try {
        table::Transaction tx(*head.database());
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

void EditWithGutschriftEffects(Table& head, const std::function<void()>& edit) {
    if (head.isEmpty() || (buchung(head) & kGutschriftBooked) == 0) {
        edit();
        return;
    }
    const int id = FieldInt(head, kKey);
    const QString nr = FieldText(head, QStringLiteral("R_Nr"));
    bookInOneTransaction(head, false);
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
        // A note the editor deleted has nothing left to book.
        if (locate(head, id))
            bookInOneTransaction(head, true);
    } catch (const DbError& e) {
        throw DbError(QStringLiteral("Die Buchungen der Gutschrift %1 konnten nicht wieder "
                                     "eingetragen werden!\r%2")
                          .arg(nr, e.message()));
    }
    if (editFailure)
        std::rethrow_exception(editFailure);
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
