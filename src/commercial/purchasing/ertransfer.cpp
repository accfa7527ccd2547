/*
 * Moves one incoming invoice into payment monitoring. TransferIncomingInvoice checks and asks the
 * user, then hands a fresh cursor on the invoice head to transferOne. In one transaction,
 * transferOne sets a missing print date, copies head and lines into the open-item tables, appends
 * the journal row and books the supplier's turnover. It then deletes lines and head before
 * committing. Journal failures leave transferOne as JournalRefused and database errors as DbError;
 * both are shown only after transferOne has unwound and the data module's views are refreshed.
 */
#include "commercial/purchasing/ertransfer.h"

#include "commercial/bookings/supplierturnover.h"
#include "commercial/documents/linecopies.h"
#include "commercial/invoicing/optransfer.h"
#include "commercial/invoicing/raliste.h"
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/documentrules/dockinds.h"
#include "core/data/numbers/docnumbers.h"
#include "core/messages/messages.h"
#include "core/values/money.h"
#include "platform/errors.h"
#include "platform/table/database.h"
#include "platform/table/table.h"

#include <QDate>

using table::Table;

namespace {

const QString kDb = QStringLiteral("LumoDB");

// The journal refused the row; the reason is told once the transaction is
// rolled back, never while it is open.
struct JournalRefused {
    // Empty when the journal aborted without a DbError message.
    QString reason;
};

// Print date, else creation date, else today.
QDate documentDate(Table& invoice) {
    const table::Field& druck = invoice.field(QStringLiteral("R_DatumDruck"));
    if (!druck.isNull())
        return druck.asDate();
    const table::Field& erstellt = invoice.field(QStringLiteral("R_DatumErstell"));
    return erstellt.isNull() ? QDate::currentDate() : erstellt.asDate();
}

void transferOne(TDataModule1& dm, Table& invoice) {
    const int id = FieldInt(invoice, QStringLiteral("R_ID"));
    table::Transaction tx(*invoice.database());
    const QDate date = documentDate(invoice);
    // Written before the open item and journal row are made from the head, so they carry the same
    // date that the turnover booking uses.
    if (invoice.field(QStringLiteral("R_DatumDruck")).isNull())
        CancelEditOnError(invoice, [&] {
            invoice.edit();
            invoice.field(QStringLiteral("R_DatumDruck")).setValue(date);
            invoice.post();
        });
    const int itemId = AppendOpenItemHead(invoice, QStringLiteral("OERkopf.DB"));
    auto lines = OpenTempTable(kDb, QStringLiteral("ERsatz.db"), QStringLiteral("S_IRef"));
    lines->setRange({id}, {id});
    auto itemLines = OpenTempTable(kDb, QStringLiteral("OERsatz.DB"));
    CopyDocumentLines(*lines, *itemLines, itemId);
    lines.reset();
    try {
        // Only journal failures are wrapped; a DbError from the later delete reaches the caller
        // unchanged.
        AppendRaListRow(dm, invoice, kRaSatzartEingangsrechnung);
    } catch (const DbError& e) {
        throw JournalRefused{e.message()};
    } catch (const Abort&) {
        throw JournalRefused{};
    }
    const int lieferant = FieldInt(invoice, QStringLiteral("R_KundenNr"));
    if (lieferant != 0)
        BookLieferantUmsatz(lieferant, FieldFloat(invoice, QStringLiteral("R_Brutto")),
                            FieldFloat(invoice, QStringLiteral("R_Netto")), date);
    // Separate cursors: the data module's line rules would reverse the
    // lines' cost and stock bookings, which stay with the open invoice.
    DeleteRecordsFiltered(kDb, QStringLiteral("ERsatz.db"), QStringLiteral("S_Ref=%1").arg(id),
                          OnDeleteFailure::Raise);
    // The head goes last and the commit only after it, so any throw before leaves the transaction
    // uncommitted.
    invoice.deleteRecord();
    tx.commit();
}

void refreshShown(TDataModule1& dm) {
    for (Table* t : {&dm.TabERKopf(), &dm.TabERSatz()})
        if (t->isOpen())
            RefreshUnlessEditing(*t);
}

} // namespace

// Returns AlreadyTransferred when the journal already has an incoming-invoice row of that number.
// Returns Declined also when the invoice cannot be found again by id. The shown head cursor is not
// used for the transfer; on failure it is put back on the invoice by id after the refresh.
ErTransferResult TransferIncomingInvoice(TDataModule1& dm, Table& head) {
    if (!head.isOpen() || head.isEmpty())
        return ErTransferResult::Declined;
    if (!AskYesNo(QStringLiteral("Möchten Sie die markierte Eingangsrechnung in die "
                                 "Zahlungsüberwachung überstellen?")))
        return ErTransferResult::Declined;
    const QString nr = FieldText(head, QStringLiteral("R_Nr"));
    if (IsNrInRaListe(TDocKind::Eingangsrechnung, nr)) {
        ShowError(QStringLiteral("Rechnungs-Nr %1 wurde bereits an OP übergeben!").arg(nr));
        return ErTransferResult::AlreadyTransferred;
    }
    if (RoundCents(FieldFloat(head, QStringLiteral("R_Brutto"))) == 0.0 &&
        !AskYesNo(QStringLiteral("Die Rechnungssumme beträgt 0.00 EUR.\rMöchten Sie dennoch "
                                 "fortfahren?")))
        return ErTransferResult::Declined;
    const int id = FieldInt(head, QStringLiteral("R_ID"));
    auto invoice = OpenTempTable(kDb, QStringLiteral("ERkopf.DB"));
    if (!invoice->locate({QStringLiteral("R_ID")}, {id}))
        return ErTransferResult::Declined;
    ErTransferResult result = ErTransferResult::Transferred;
    try {
        transferOne(dm, *invoice);
    } catch (const JournalRefused& refused) {
        QString text = QStringLiteral("Fehler beim Eintrag in die RA-Liste!");
        if (!refused.reason.isEmpty())
            text += QStringLiteral("\r") + refused.reason;
        result = ErTransferResult::Failed;
        refreshShown(dm);
        ShowError(text);
    } catch (const DbError& e) {
        result = ErTransferResult::Failed;
        refreshShown(dm);
        ShowError(e.message());
    }
    if (result == ErTransferResult::Transferred)
        refreshShown(dm);
    else if (head.isOpen())
        head.locate({QStringLiteral("R_ID")}, {id});
    return result;
}
