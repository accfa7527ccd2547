/*
 * Applies one change to every marked invoice head of TabRechKopf: deleting it with its booked
 * effects taken back, setting its invoice date, or setting its period text. Each public entry
 * opens the head table for the call and hands forEachMarkedInvoice a callback for one invoice,
 * then closes the table and reports how many were done. forEachMarkedInvoice gives each invoice
 * its own transaction and passes over one that is gone. It collects the numbers of those in the
 * accounting for one message after the walk, shows each failure at once and goes on with the next.
 */
#include "commercial/invoicing/invoicebulkedit.h"

#include "commercial/companysettings.h"
#include "commercial/invoicing/invoiceeffects.h"
#include "commercial/invoicing/invoicemarks.h"
#include "commercial/invoicing/paperrebooking.h"
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/messages/countedtext.h"
#include "core/messages/messages.h"
#include "datasafety/autobackup.h"
#include "platform/table/database.h"
#include "platform/table/table.h"

#include <QDate>
#include <functional>

using table::Table;

namespace {

// done counts only invoices whose change was committed; inFibu holds the numbers of those left
// alone because they are in the accounting.
struct BulkOutcome {
    int done = 0;
    QStringList inFibu;
};

// Runs change on every marked invoice in the head object's order, each in a
// transaction of its own that reads it as stored; one another workstation
// holds (in its editor, printing it) is left as it is, one whose re-booking
// in the editor was cut off is booked again first. Failures are named at
// once.
BulkOutcome forEachMarkedInvoice(Table& head, const QString& failureText,
                                 const std::function<void(Table&)>& change) {
    BulkOutcome outcome;
    for (int id : MarkedInvoiceIds(head)) {
        QString nr;
        QString reason;
        try {
            table::Transaction tx(*head.database());
            // A head no longer there commits the empty transaction and is passed over without a
            // message and without being counted.
            if (!LocateInvoice(head, id)) {
                tx.commit();
                continue;
            }
            nr = FieldText(head, QStringLiteral("R_Nr"));
            // Such an invoice is neither changed nor counted; its number joins the single message
            // shown after the walk.
            if (IsInvoiceInFibu(head)) {
                tx.commit();
                outcome.inFibu.append(nr);
                continue;
            }
            head.requireRecordFree();
            // A re-booking cut off in the editor left it without its
            // bookings: they stand again before the change.
            BookAgainWhenCutOff(head);
            CancelEditOnError(head, [&] { change(head); });
            tx.commit();
            ++outcome.done;
            // Leaving here skips the failure handling below, which is reached only through one of
            // the catches.
            continue;
        } catch (const DbError& e) {
            reason = e.message();
        } catch (const Abort&) {
        }
        head.refresh();
        // nr is still empty when the failure came before the number was read, e.g. while locating
        // the head; the text then names no invoice.
        QString text = failureText.arg(nr);
        if (!reason.isEmpty())
            text += QStringLiteral("\r") + reason;
        ShowError(text);
    }
    if (!outcome.inFibu.isEmpty())
        ShowError(FibuHandedOverText(outcome.inFibu));
    return outcome;
}

// Works on a head already in edit; the caller posts it with the rest of its change.
void unmark(Table& head) {
    head.field(QStringLiteral("R_Selected")).setValue(false);
}

void reportEdited(int count) {
    ShowInfo(CountedText(count, QStringLiteral("Es wurden %1 Datensätze bearbeitet."),
                         QStringLiteral("Es wurde 1 Datensatz bearbeitet.")));
}

} // namespace

// If the backup offer is stopped, nothing is deleted. Otherwise the count message follows the
// walk, also when it is zero.
void DeleteMarkedInvoices(TDataModule1& dm) {
    if (!AskYesNo(QStringLiteral("Möchten Sie diese Rechnung(en) wirklich löschen?")))
        return;
    if (OfferAutomaticBackup(
            AutoBackupSwitch::Ask, QStringLiteral("Löschen der Rechnungen"),
            AutoBackupComment(QStringLiteral("Autosicherung vor Rechnungsdruck am "))) ==
        AutoBackupOutcome::Stopped)
        return;
    Table& head = dm.TabRechKopf();
    OpenForCall opened(head);
    const BulkOutcome outcome = forEachMarkedInvoice(
        head, QStringLiteral("Die Rechnung %1 konnte nicht gelöscht werden."), [](Table& h) {
            // The effects go before the row, inside its transaction, so the bookings that are
            // taken back are those stored for it.
            BookInvoiceEffects(h, TInvoiceEffects::UndoForDelete);
            h.deleteRecord();
        });
    opened.close();
    ShowInfo(CountedText(outcome.done, QStringLiteral("Es wurden %1 Datensätze gelöscht."),
                         QStringLiteral("Es wurde 1 Datensatz gelöscht.")));
}

void SetMarkedInvoicesDate(TDataModule1& dm, const QDate& date) {
    Table& head = dm.TabRechKopf();
    OpenForCall opened(head);
    head.setIndexName(QStringLiteral("R_IObjektNr"));
    const BulkOutcome outcome = forEachMarkedInvoice(
        head, QStringLiteral("Die Rechnung %1 konnte nicht geändert werden."), [&](Table& h) {
            // The effects of a booked invoice are dated by it.
            const bool booked = IsInvoiceBooked(h);
            // Taken back before the edit, under the old date, and booked again after the post
            // under the new one, in the same transaction.
            if (booked)
                BookInvoiceEffects(h, TInvoiceEffects::UndoForEdit);
            h.edit();
            h.field(QStringLiteral("R_DatumDruck")).setValue(date);
            unmark(h);
            h.post();
            if (booked)
                BookInvoiceEffects(h, TInvoiceEffects::Book);
        });
    opened.close();
    reportEdited(outcome.done);
}

// Empty for an empty table, otherwise the current head's text, offered as the proposal.
QString ProposedPeriodText(Table& head) {
    return head.isEmpty() ? QString() : FieldText(head, QStringLiteral("R_ZeitraumTxt"));
}

void SetMarkedInvoicesPeriodText(TDataModule1& dm, const QString& text) {
    Table& head = dm.TabRechKopf();
    OpenForCall opened(head);
    // Checked once before any invoice is touched: with a field size of 40, a 41-character text
    // throws and nothing changes.
    if (const int size = head.field(QStringLiteral("R_ZeitraumTxt")).size(); text.size() > size)
        throw DbError(
            QStringLiteral("Der Zeitraumtext darf höchstens %1 Zeichen lang sein.").arg(size));
    const BulkOutcome outcome = forEachMarkedInvoice(
        head, QStringLiteral("Die Rechnung %1 konnte nicht geändert werden."), [&](Table& h) {
            h.edit();
            h.field(QStringLiteral("R_ZeitraumTxt")).setValue(text);
            unmark(h);
            h.post();
        });
    opened.close();
    reportEdited(outcome.done);
}
