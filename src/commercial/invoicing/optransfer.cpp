#include "commercial/invoicing/optransfer.h"

#include "commercial/companysettings.h"
#include "commercial/documents/bookedpapers.h"
#include "commercial/documents/headfieldcopy.h"
#include "commercial/documents/heldpapers.h"
#include "commercial/documents/linecopies.h"
#include "commercial/invoicing/invoicemarks.h"
#include "commercial/invoicing/paperrebooking.h"
#include "commercial/invoicing/raliste.h"
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/masterrules/customerrenumbers.h"
#include "core/data/numbers/docnumbers.h"
#include "core/data/runtablelocks.h"
#include "core/data/searchcursor.h"
#include "core/messages/countedtext.h"
#include "core/messages/messages.h"
#include "datasafety/autobackup.h"
#include "platform/table/database.h"
#include "platform/table/table.h"

#include <QDate>
#include <algorithm>

using table::Table;

namespace {

const QString kDb = QStringLiteral("LumoDB");
const QString kHeads = QStringLiteral("Rechkopf.DB");

// The tables the hand-over writes. The payments are among them: a new
// open item clears payments left under its number, and none can be entered
// meanwhile anyway, as every payment writes its item's sums.
QStringList handOverTables() {
    return {kHeads,
            QStringLiteral("Rechsatz.db"),
            QStringLiteral("Fremdlst.db"),
            QStringLiteral("OpKopf.DB"),
            QStringLiteral("OPSatz.db"),
            QStringLiteral("OPZahl.db"),
            QStringLiteral("raliste.db")};
}

// The journal refused the row; the reason is told once the invoice's
// transaction is rolled back, never while it is open.
struct JournalRefused {
    QString reason;
};

void transferOne(TDataModule1& dm, Table& invoice) {
    const int id = FieldInt(invoice, QStringLiteral("R_ID"));
    table::Transaction tx(*invoice.database());
    // The item is his customer's now, also when he was renumbered since the
    // print; the journal keeps the number printed.
    const int itemId = AppendOpenItemHead(
        invoice, QStringLiteral("OpKopf.DB"),
        LivingCustomerNr(*invoice.database(), FieldInt(invoice, QStringLiteral("R_KundenNr"))));
    // Cursors for the invoice's lines and for appending alone, lent for the
    // run (RunTableLocks): a cursor opened and closed again for each invoice
    // costs more than most of the rows it writes.
    const LentSearchTable lines(kDb, QStringLiteral("Rechsatz.db"), QStringLiteral("S_IRef"));
    lines->setRange({id}, {id});
    const LentSearchTable itemLines(kDb, QStringLiteral("OPSatz.db"));
    CopyDocumentLines(*lines, *itemLines, itemId);
    try {
        AppendRaListRow(dm, invoice, kRaSatzartRechnung);
    } catch (const DbError& e) {
        throw JournalRefused{e.message()};
    } catch (const Abort&) {
        throw JournalRefused{};
    }
    // The external services billed with it, by their booking number.
    const LentSearchTable externals(kDb, QStringLiteral("Fremdlst.db"),
                                    QStringLiteral("S_IGebucht"));
    externals->setRange({id}, {id});
    DeleteRecordsInView(*externals, OnDeleteFailure::Raise);
    // The lines go through the cursor that copied them.
    DeleteRecordsInView(*lines, OnDeleteFailure::Raise);
    invoice.deleteRecord();
    tx.commit();
}

// The invoices of ids handed over one by one; a refusal is shown and the
// run goes on. The run's tables are given back on return, before the closing
// message waits for the user.
int transferAll(TDataModule1& dm, Table& invoice, const QList<int>& ids) {
    // Each invoice becomes an open item with its lines and a journal row and
    // leaves the invoice tables: the tables are held for the run, so that
    // its records are not entered in the shared lock registry one by one,
    // and the journal is opened once, not opened (and counted) and closed
    // again for each invoice.
    const RunTableLocks locks(kDb, handOverTables());
    OpenForCall journal(dm.TabRAListe());
    int transferred = 0;
    for (int id : ids) {
        QString nr;
        bool handedOverBefore = false;
        try {
            // The invoice's checks and its move under one lock: what they
            // found still holds when it moves, and they need no lock of their
            // own. A refusal is shown once the lock is given back.
            table::Transaction unit(*invoice.database());
            // Gone or no longer booked since it was chosen: not this run's to move.
            if (!LocateInvoice(invoice, id) || !IsInvoiceBooked(invoice)) {
                unit.commit();
                continue;
            }
            nr = FieldText(invoice, QStringLiteral("R_Nr"));
            // Not while another workstation has it in its editor: its
            // bookings are taken back there until it is closed.
            invoice.requireRecordFree();
            // A re-booking cut off there left it without its bookings: they
            // go with it as they stand, booked again from what it stores.
            BookAgainWhenCutOff(invoice);
            handedOverBefore = IsNrInRaListe(TDocKind::Rechnung, nr);
            if (!handedOverBefore)
                transferOne(dm, invoice);
            unit.commit();
            if (!handedOverBefore)
                ++transferred;
        } catch (const JournalRefused& refused) {
            QString text = QStringLiteral("Fehler beim Eintrag in die RA-Liste!");
            if (!refused.reason.isEmpty())
                text += QStringLiteral("\r") + refused.reason;
            ShowError(text);
            UnmarkAndShowError(
                invoice, id,
                QStringLiteral("Rechnung %1 kann nicht in die RA-Liste übertragen werden!")
                    .arg(nr));
        } catch (const DbError& e) {
            UnmarkAndShowError(invoice, id,
                               QStringLiteral("Rechnung %1 kann nicht an OP übergeben werden!\r%2")
                                   .arg(nr, e.message()));
        }
        if (handedOverBefore)
            UnmarkAndShowError(
                invoice, id, QStringLiteral("Rechnung %1 wurde bereits an OP übergeben!").arg(nr));
    }
    return transferred;
}

} // namespace

int AppendOpenItemHead(Table& invoice, const QString& itemTable, std::optional<int> partnerNr) {
    const LentSearchTable items(kDb, itemTable);
    const int id = GetNextId(*items, QStringLiteral("R_ID"));
    CancelEditOnError(*items, [&] {
        items->append();
        CopyStoredFieldsByName(invoice, *items);
        items->field(QStringLiteral("R_ID")).setValue(id);
        if (partnerNr)
            items->field(QStringLiteral("R_KundenNr")).setValue(*partnerNr);
        items->field(QStringLiteral("O_OffenSumme"))
            .setValue(FieldFloat(invoice, QStringLiteral("R_Brutto")));
        items->field(QStringLiteral("O_ZahlSumme")).setValue(0.0);
        items->field(QStringLiteral("O_Erledigt")).setValue(false);
        // Open incoming invoices are not dunned and have no counter.
        if (table::Field* dunnings = items->findField(QStringLiteral("O_Mahnungen")))
            dunnings->setValue(0);
        items->field(QStringLiteral("R_Selected")).setValue(false);
        items->post();
    });
    return id;
}

QList<int> MarkBookedInvoicesUpTo(TDataModule1& dm, const QDate& limit) {
    // Every head may be marked: held for the walk, not locked record by record.
    const RunTableLocks locks(kDb, {kHeads});
    UnmarkAllInvoices(dm);
    auto heads = OpenTempTable(kDb, kHeads);
    QList<int> ids;
    // Those another workstation holds are not marked; the hand-over names them.
    QList<int> held;
    const QDate today = QDate::currentDate();
    table::Transaction tx(*heads->database());
    for (heads->first(); !heads->eof() && !heads->isEmpty(); heads->next()) {
        const table::Field& druck = heads->field(QStringLiteral("R_DatumDruck"));
        if (!IsInvoiceBooked(*heads) || (druck.isNull() ? today : druck.asDate()) > limit)
            continue;
        if (HeldElsewhere(*heads)) {
            held.append(FieldInt(*heads, QStringLiteral("R_ID")));
            continue;
        }
        CancelEditOnError(*heads, [&] {
            heads->edit();
            heads->field(QStringLiteral("R_Selected")).setValue(true);
            heads->post();
        });
        ids.append(FieldInt(*heads, QStringLiteral("R_ID")));
    }
    tx.commit();
    // In the list's order, as the hand-over goes.
    Table& shown = dm.TabRechKopf();
    OpenForCall opened(shown);
    QList<int> ordered;
    for (int id : MarkedInvoiceIds(shown))
        if (ids.contains(id))
            ordered.append(id);
    opened.close();
    return ordered + held;
}

TBookedAfterLimit BookedInvoicesAfter(const QDate& limit) {
    auto heads = OpenTempTable(kDb, kHeads);
    const QDate today = QDate::currentDate();
    TBookedAfterLimit after;
    for (heads->first(); !heads->eof() && !heads->isEmpty(); heads->next()) {
        const table::Field& druck = heads->field(QStringLiteral("R_DatumDruck"));
        const QDate date = druck.isNull() ? today : druck.asDate();
        if (!IsInvoiceBooked(*heads) || date <= limit)
            continue;
        after.invoices.append({FieldText(*heads, QStringLiteral("R_Nr")), date});
    }
    std::sort(after.invoices.begin(), after.invoices.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second < b.second : a.first < b.first;
    });
    after.count = int(after.invoices.size());
    if (after.count > 0)
        after.latest = after.invoices.last().second;
    return after;
}

QString LeftBehindText(const QDate& limit, const TBookedAfterLimit& after) {
    if (after.count == 0)
        return {};
    const QString day = QStringLiteral("dd.MM.yyyy");
    QString text =
        after.count == 1
            ? QStringLiteral("1 gedruckte Rechnung ist nach dem %1 datiert und wurde daher "
                             "nicht übergeben:\r")
                  .arg(limit.toString(day))
            : QStringLiteral("%1 gedruckte Rechnungen sind nach dem %2 datiert und wurden "
                             "daher nicht übergeben:\r")
                  .arg(QString::number(after.count), limit.toString(day));
    // A message box stays readable: the first ones, five to a line, then how
    // many more.
    constexpr qsizetype kNamed = 10;
    constexpr qsizetype kPerLine = 5;
    QStringList lines;
    for (qsizetype i = 0; i < after.invoices.size() && i < kNamed; ++i) {
        const QString named = QStringLiteral("%1 (%2)").arg(after.invoices[i].first,
                                                            after.invoices[i].second.toString(day));
        if (i % kPerLine == 0)
            lines << named;
        else
            lines.last() += QStringLiteral(", ") + named;
    }
    text += lines.join(QStringLiteral(",\r"));
    if (after.invoices.size() > kNamed)
        text += QStringLiteral(" und %1 weitere").arg(after.invoices.size() - kNamed);
    return text + u'.';
}

QString NoBookedInvoicesText(const QDate& limit, const TBookedAfterLimit& after) {
    if (after.count == 0)
        return QStringLiteral("Es wurden keine gedruckten Rechnungen gefunden!");
    return LeftBehindText(limit, after) +
           QStringLiteral("\rUm %1 zu übergeben, geben Sie bei \"An OP-Verwaltung übergeben bis "
                          "einschl.\" den %2 oder ein späteres Datum ein.")
               .arg(after.count == 1 ? QStringLiteral("sie") : QStringLiteral("alle"),
                    after.latest.toString(QStringLiteral("dd.MM.yyyy")));
}

void TransferBookedInvoicesUpTo(TDataModule1& dm, const QDate& limit) {
    const QList<int> ids = MarkBookedInvoicesUpTo(dm, limit);
    const TBookedAfterLimit after = BookedInvoicesAfter(limit);
    if (ids.isEmpty()) {
        ShowError(NoBookedInvoicesText(limit, after));
        return;
    }
    TransferInvoicesToOP(dm, ids, LeftBehindText(limit, after));
}

void TransferCurrentInvoice(TDataModule1& dm) {
    Table& head = dm.TabRechKopf();
    if (!head.isOpen() || head.isEmpty())
        return;
    if (!IsInvoiceBooked(head)) {
        ShowError(QStringLiteral("Die gewählte Rechnung wurde noch nicht gedruckt!"));
        return;
    }
    // Not while another workstation has it in its editor; asked before the
    // question, and again where it is marked for the hand-over.
    const QString doing = QStringLiteral("an OP übergeben");
    RequirePaperFree(head, InvoicePaper(), doing);
    if (!AskYesNo(
            QStringLiteral("Möchten Sie die gewählte Rechnung in die OP-Verwaltung überstellen?")))
        return;
    const int id = FieldInt(head, QStringLiteral("R_ID"));
    UnmarkAllInvoices(dm);
    if (LocateInvoice(head, id)) {
        RequirePaperFree(head, InvoicePaper(), doing);
        WriteInvoiceMark(head, true);
    }
    TransferInvoicesToOP(dm, {id});
}

int TransferInvoicesToOP(TDataModule1& dm, const QList<int>& ids, const QString& leftBehind) {
    if (!AskYesNo(CountedText(ids.size(),
                              QStringLiteral("Es wurden %1 Datensätze gefunden.\rMöchten Sie "
                                             "diese Rechnung(en) in die OP-Verwaltung übergeben?"),
                              QStringLiteral("Es wurde 1 Datensatz gefunden.\rMöchten Sie diese "
                                             "Rechnung in die OP-Verwaltung übergeben?")))) {
        UnmarkAllInvoices(dm);
        return 0;
    }
    if (OfferRunBackup(dm, QStringLiteral("F_AutoSichernOP"), QStringLiteral("Datenübertragung"),
                       AutoBackupComment(QStringLiteral("Autosicherung vor OP-Übergabe am "))) ==
        AutoBackupOutcome::Stopped)
        return 0;
    auto invoice = OpenTempTable(kDb, kHeads);
    const int transferred = transferAll(dm, *invoice, ids);
    for (Table* t : {&dm.TabRechKopf(), &dm.TabRechSatz()})
        if (t->isOpen())
            RefreshUnlessEditing(*t);
    QString closing = CountedText(
        transferred, QStringLiteral("Es wurden %1 Rechnungen\rin die OP-Verwaltung überstellt."),
        QStringLiteral("Es wurde 1 Rechnung\rin die OP-Verwaltung überstellt."));
    if (!leftBehind.isEmpty())
        closing += QStringLiteral("\r\r") + leftBehind;
    ShowInfo(closing);
    return transferred;
}
