#include "commercial/invoicing/invoicebooking.h"

#include "commercial/bookings/costbookings.h"
#include "commercial/companysettings.h"
#include "commercial/documents/bookedpapers.h"
#include "commercial/invoicing/invoiceeffects.h"
#include "commercial/invoicing/invoicemarks.h"
#include "commercial/invoicing/invoicerunhooks.h"
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/documentrules/deliverynotelinks.h"
#include "core/data/numbers/docnumbers.h"
#include "core/data/runtablelocks.h"
#include "core/messages/countedtext.h"
#include "core/messages/messages.h"
#include "core/values/datetimevalue.h"
#include "datasafety/autobackup.h"
#include "platform/table/database.h"
#include "platform/table/table.h"

#include <QDate>
#include <optional>

using table::Table;

namespace {

// The number and the effects of one invoice; called in the invoice's
// transaction, which keeps them together or drops them all.
void bookInvoice(Table& head) {
    const QString provisional = FieldText(head, QStringLiteral("R_Nr"));
    // A line held at another workstation would be stored into it after the booking.
    RequirePaperLinesFree(QStringLiteral("Rechsatz.db"), InvoicePaper(), provisional,
                          FieldInt(head, QStringLiteral("R_ID")));
    CancelEditOnError(head, [&] {
        head.edit();
        const table::Field& druck = head.field(QStringLiteral("R_DatumDruck"));
        const QDate datum = druck.isNull() ? DateOfDateTime(EmptyDate) : druck.asDate();
        const int nr = NextFreeDocNr(TDocKind::Rechnung, datum.year(), datum.month());
        head.field(QStringLiteral("R_Nr"))
            .setValue(FormatDocNr(TDocKind::Rechnung, nr, datum.year(), datum.month(), false));
        head.field(QStringLiteral("R_Buchung")).setValue(kInvoiceBooked);
        head.field(QStringLiteral("R_Drucke")).setValue(0);
        head.post();
    });
    // Its delivery notes named the provisional number.
    RenameDeliveryNoteInvoice(FieldInt(head, QStringLiteral("R_ObjektNr")), provisional,
                              FieldText(head, QStringLiteral("R_Nr")));
    BookInvoiceEffects(head, TInvoiceEffects::Book);
}

// What became of one marked invoice.
struct BookingStep {
    bool found = false; // there and not booked yet
    bool inFibu = false;
    QString oldNr;
    std::optional<QString> failure; // the reason; empty for a silent abort
};

// The invoice is found, checked and booked under one lock: the reads take
// no lock of their own, and what they found still holds when it is written.
// A failure is only noted here, so that nothing is shown before the lock is
// given back.
BookingStep bookMarkedInvoice(Table& head, int id) {
    BookingStep step;
    try {
        table::Transaction unit(*head.database());
        if (LocateInvoice(head, id) && !IsInvoiceBooked(head)) {
            step.found = true;
            step.oldNr = FieldText(head, QStringLiteral("R_Nr"));
            // "Alle ein" marks it too; it is printed, never given a number.
            step.inFibu = IsInvoiceInFibu(head);
            if (!step.inFibu)
                bookInvoice(head);
        }
        unit.commit();
    } catch (const DbError& e) {
        if (!step.found)
            throw;
        step.failure = e.message();
    } catch (const Abort&) {
        if (!step.found)
            throw;
        step.failure = QString();
    }
    return step;
}

// The head is unmarked so that the print step passes it over.
void reportFailure(Table& head, int id, const QString& oldNr, const QString& reason) {
    QString text =
        QStringLiteral("Beim Drucken der Rechnung %1 ist ein Fehler aufgetreten!").arg(oldNr);
    if (!reason.isEmpty())
        text += QStringLiteral("\r") + reason;
    UnmarkAndShowError(head, id, text);
}

// The marked invoices booked one by one; a failure is shown and the run goes
// on. The invoices already handed to the bookkeeping are returned unbooked.
// The run's tables are given back on return, before the closing message
// waits for the user.
QStringList bookAll(Table& head, const TInvoiceRunHooks& hooks) {
    QStringList inFibu;
    // Every invoice is numbered and adds to a dozen cost-sum rows, to its
    // customer and the customer's month, to its articles' months and marks
    // its delivery notes: the cost sums stay open for the run instead of
    // being opened and counted again for each line.
    const RunTableLocks locks(QStringLiteral("LumoDB"),
                              {QStringLiteral("Rechkopf.DB"), QStringLiteral("KostSumH.db"),
                               QStringLiteral("KostSumD.db"), QStringLiteral("Kunden.DB"),
                               QStringLiteral("KUmsatz.DB"), QStringLiteral("AUmsatz.DB"),
                               QStringLiteral("LSkopf.DB")});
    const KostSumTablesHeld sums;
    // Booking reads the lines through its own cursor: the lines shown under
    // the heads follow once, at the end.
    HeldDetails held(head);
    int booked = 0;
    for (int id : MarkedInvoiceIds(head)) {
        const BookingStep step = bookMarkedInvoice(head, id);
        if (!step.found)
            continue;
        if (step.inFibu) {
            inFibu.append(step.oldNr);
            continue;
        }
        if (step.failure) {
            reportFailure(head, id, step.oldNr, *step.failure);
            continue;
        }
        ++booked;
        if (hooks.showCounter)
            hooks.showCounter(CountedText(booked, QStringLiteral("%1 Rechnungen verbucht."),
                                          QStringLiteral("%1 Rechnung verbucht."), 3));
    }
    held.release();
    return inFibu;
}

} // namespace

QString InvoicePrintQuestion(int count) {
    return CountedText(count,
                       QStringLiteral("Sie haben %1 Rechnungen gewählt.\rMöchten Sie diese "
                                      "Rechnung(en) wirklich drucken?"),
                       QStringLiteral("Sie haben 1 Rechnung gewählt.\rMöchten Sie diese Rechnung "
                                      "wirklich drucken?"));
}

bool BookMarkedInvoices(TDataModule1& dm, const TInvoiceRunHooks& hooks) {
    Table& head = dm.TabRechKopf();
    OpenForCall opened(head);
    if (!AskYesNo(InvoicePrintQuestion(CountMarkedInvoices())))
        return false;
    if (OfferRunBackup(dm, QStringLiteral("F_AutoSichernRechDruck"),
                       QStringLiteral("Rechnungserstellung"),
                       AutoBackupComment(QStringLiteral("Autosicherung vor Rechnungsdruck am "))) ==
        AutoBackupOutcome::Stopped)
        return false;
    TInvoiceRunOrder order(head);
    const QStringList inFibu = bookAll(head, hooks);
    order.restore();
    opened.close();
    if (!inFibu.isEmpty())
        ShowError(FibuHandedOverText(inFibu));
    return true;
}
