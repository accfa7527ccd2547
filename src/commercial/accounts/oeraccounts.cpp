/*
 * Keeps the incoming invoices, their payments and their suppliers' open amounts in step. The
 * payment rules hook the payment table's events: before a post or delete they open a transaction
 * and work out the difference to the amount last booked, and after it they book that difference
 * into the invoice and supplier and commit, so all of it is stored together or none. The head
 * rules recompute a supplier's open amount inside each invoice post or delete. Recounting and
 * archive marking read on cursors of their own, so the window's current invoice stays put.
 */
#include "commercial/accounts/oeraccounts.h"

#include "commercial/accounts/openitems.h"
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/masterrules/customeropen.h"
#include "core/data/runtablelocks.h"
#include "core/messages/messages.h"
#include "core/values/money.h"
#include "platform/table/database.h"
#include "platform/table/table.h"

#include <QHash>
#include <QSet>
#include <memory>

using table::Table;
using namespace Qt::StringLiterals;

namespace {

const QString kDb = u"LumoDB"_s;
const QString kHeads = u"OERkopf.DB"_s;
const QString kPayments = u"ERZahl.db"_s;
const QString kSuppliers = u"Liefrnt.db"_s;

// A settled invoice adds only an overpayment, never a rest left open.
double headSaldo(Table& t) {
    // The owed amount is negated into a paid-minus-gross balance, so money still owed counts
    // negative.
    return -OpenItemOwed(t);
}

void writeSupplierOpen(int lieferNr, double saldo) {
    auto k = OpenTempTable(kDb, kSuppliers);
    // A supplier number with no row leaves nothing written; otherwise the balance is stored
    // negated, so a balance of -120.50 becomes K_Rechoffen 120.50.
    if (!k->locate({u"K_Nr"_s}, {lieferNr}))
        return;
    CancelEditOnError(*k, [&] {
        k->edit();
        k->field(u"K_Rechoffen"_s).setValue(-saldo);
        k->post();
    });
}

// Paid and open amounts of the current head from its paid sum; settled once
// less than a cent is open.
void setPaid(Table& head, double paid) {
    // Both sums are in cents before the test: gross 250.00 and paid 249.99 leave 0.01 open, so the
    // invoice stays open; paid 250.00 leaves 0 and marks it settled. This only ever sets the flag;
    // clearing it is BookOerZahlung's job.
    paid = RoundCents(paid);
    const double open = RoundCents(FieldFloat(head, u"R_Brutto"_s) - paid);
    head.field(u"O_ZahlSumme"_s).setValue(paid);
    head.field(u"O_OffenSumme"_s).setValue(open);
    if (open < 0.01)
        head.field(u"O_Erledigt"_s).setValue(true);
}

// The transaction of one payment write: opened before the write, closed after
// the head and the supplier took its difference.
struct PendingBooking {
    // Held only while a payment post or delete is in flight; null between writes, so finish does
    // nothing then.
    std::unique_ptr<table::Transaction> tx;
    double difference = 0;
    bool deleting = false;
    QVariant previousOld;  // OZ_OldBetrag before this post, for a post that fails
    bool keyTaken = false; // a new payment's key, taken by this post

    void open(Table& payments) {
        // A transaction left over from an earlier unfinished write is released before the new one
        // begins.
        tx.reset();
        tx = std::make_unique<table::Transaction>(*payments.database());
    }
    void drop() noexcept {
        tx.reset();
        difference = 0;
    }
    // Books the pending difference into the invoice's current record, then commits it with the
    // payment's write. With no current invoice, nothing is booked, but the payment still commits.
    void finish(Table& payments, Table& heads) {
        if (!tx)
            return;
        bool reopened = false;
        try {
            if (!heads.isEmpty())
                BookOerZahlung(heads, difference, &reopened);
            tx->commit();
            tx.reset();
            difference = 0;
        } catch (...) {
            // Dropping the transaction rolls back the payment together with the invoice.
            drop();
            // The payment's write was rolled back with the head's: show it as stored.
            try {
                payments.refresh();
            } catch (...) {
                // The booking's error is the one the user sees.
            }
            throw;
        }
        // Told only after the commit, so the message never reports a change that was rolled back.
        if (reopened)
            ShowInfo(ItemOpenAgainText(FieldText(heads, u"R_Nr"_s),
                                       FieldFloat(heads, u"O_OffenSumme"_s), deleting,
                                       u"Erledigt"_s));
    }
};

} // namespace

TOerSalden CalcOerSalden(int lieferNr) {
    auto heads = OpenTempTable(kDb, kHeads);
    TOerSalden s;
    // Gesamt needs every invoice, so all heads are read; each addition is rounded to cents so the
    // sums do not drift.
    for (heads->first(); !heads->eof() && !heads->isEmpty(); heads->next()) {
        const double saldo = headSaldo(*heads);
        s.Gesamt = RoundCents(s.Gesamt + saldo);
        if (FieldInt(*heads, u"R_KundenNr"_s) == lieferNr)
            s.Lieferant = RoundCents(s.Lieferant + saldo);
    }
    return s;
}

TOerSalden BookOerZahlung(Table& head, double difference, bool* reopened) {
    table::Transaction tx(*head.database());
    bool opened = false;
    CancelEditOnError(head, [&] {
        head.edit();
        setPaid(head, FieldFloat(head, u"O_ZahlSumme"_s) + difference);
        table::Field& settled = head.field(u"O_Erledigt"_s);
        // Only a negative difference reopens: a settled invoice of 100.00 whose payment drops from
        // 40 to 30 gets difference -10, open 10.00, and its flag cleared. A positive difference
        // never clears it.
        if (RoundCents(difference) < 0 && FieldFloat(head, u"O_OffenSumme"_s) >= 0.01 &&
            settled.asBooleanOr(false)) {
            settled.setValue(false);
            opened = true;
        }
        head.post();
    });
    // The supplier is read after the post, and every invoice of theirs is summed again rather than
    // adjusted.
    const int lieferNr = FieldInt(head, u"R_KundenNr"_s);
    const TOerSalden s = CalcOerSalden(lieferNr);
    writeSupplierOpen(lieferNr, s.Lieferant);
    tx.commit();
    // reopened is written only when the caller passed one.
    if (reopened)
        *reopened = opened;
    return s;
}

void RecalcSupplierOpen(int lieferNr) {
    writeSupplierOpen(lieferNr, CalcOerSalden(lieferNr).Lieferant);
}

void InstallOerPaymentRules(Table& payments, Table& heads) {
    // One pending booking is shared by all the handlers below, so each post or delete must finish
    // or fail before the next one begins.
    auto pending = std::make_shared<PendingBooking>();
    Table* head = &heads;
    // The key is taken when the payment is stored, with its write.
    payments.onNewRecord += [head](Table& t) {
        t.field(u"OZ_Datum"_s).setValue(QDate::currentDate());
        // The proposal is the open amount of the invoice the window currently shows.
        t.field(u"OZ_Betrag"_s).setValue(FieldFloat(*head, u"O_OffenSumme"_s));
        // Zero booked so far, so the first post books the whole amount.
        t.field(u"OZ_OldBetrag"_s).setValue(0.0);
    };
    payments.beforePost += [pending](Table& t) {
        // Cleared before anything can throw, so a failure in open never gives back a key this post
        // did not take.
        pending->keyTaken = false;
        pending->open(t);
        pending->keyTaken = TakeKeyForPost(t, u"OZ_ID"_s);
        pending->deleting = false;
        table::Field& old = t.field(u"OZ_OldBetrag"_s);
        pending->previousOld = old.value();
        // Example: booked 40, entered 55.004, so amount 55.00 and difference 15.00; OZ_OldBetrag
        // then becomes 55.00, so a later edit books only its own change.
        const double amount = RoundCents(FieldFloat(t, u"OZ_Betrag"_s));
        pending->difference = amount - FieldFloat(t, u"OZ_OldBetrag"_s);
        old.setValue(amount);
    };
    payments.afterPost += [pending, head](Table& t) { pending->finish(t, *head); };
    payments.postFailed += [pending](Table& t) {
        // A post tried again books the same difference, under a key still free.
        if (t.isEditing())
            t.field(u"OZ_OldBetrag"_s).setValue(pending->previousOld);
        pending->drop();
        if (pending->keyTaken)
            GiveBackKey(t, u"OZ_ID"_s);
    };
    payments.beforeDelete += [pending](Table& t) {
        pending->open(t);
        pending->deleting = true;
        // A delete takes back exactly what the payment last booked.
        pending->difference = -FieldFloat(t, u"OZ_OldBetrag"_s);
    };
    payments.afterDelete += [pending, head](Table& t) { pending->finish(t, *head); };
    payments.deleteFailed += [pending](Table&) { pending->drop(); };
    // Closing the table mid-write drops the transaction without booking.
    payments.beforeClose += [pending](Table&) { pending->drop(); };
}

void RecalcOerItems(Table& heads) {
    // A pending edit is stored first so the recount sees it.
    if (heads.isEditing())
        heads.post();
    RefreshUnlessEditing(heads);
    // R_ID 0 stands for no record to return to.
    const int current = heads.isEmpty() ? 0 : FieldInt(heads, u"R_ID"_s);
    QList<int> ids;
    {
        // The shown invoices, read on a cursor of their own so the window's does not move.
        Table shown(heads.sharedDatabase(), heads.tableName());
        shown.setReadOnly(true);
        if (!heads.indexName().isEmpty())
            shown.setIndexName(heads.indexName());
        shown.setFilter(heads.filter());
        shown.setFiltered(heads.isFiltered());
        shown.open();
        for (shown.first(); !shown.eof() && !shown.isEmpty(); shown.next())
            ids.append(FieldInt(shown, u"R_ID"_s));
    }
    if (!ids.isEmpty()) {
        // Linear passes: the payments' sums by number (compared without case,
        // as their index does), then every invoice (the
        // shown ones written, all of them counted into their supplier's
        // balance), then the suppliers concerned.
        const QSet<int> shownIds(ids.cbegin(), ids.cend());
        table::Transaction tx(*heads.database());
        // The run's own write locks cover every invoice and supplier it writes.
        const RunTableLocks locks(kDb, {kHeads, kSuppliers});
        // Keyed by the upper-cased number, so payments to "re-12" and "RE-12" add to the same
        // invoice.
        QHash<QString, double> paidByNr;
        {
            auto payments = OpenTempTable(kDb, kPayments);
            table::Field& nr = payments->field(u"OZ_RgNo"_s);
            table::Field& amount = payments->field(u"OZ_Betrag"_s);
            for (payments->first(); !payments->eof() && !payments->isEmpty(); payments->next())
                paidByNr[nr.asString().toUpper()] += RoundCents(amount.asFloatOr(0.0));
        }
        QSet<int> suppliers;
        QHash<int, double> saldo;
        auto items = OpenTempTable(kDb, kHeads);
        for (items->first(); !items->eof() && !items->isEmpty(); items->next()) {
            const int supplier = FieldInt(*items, u"R_KundenNr"_s);
            if (shownIds.contains(FieldInt(*items, u"R_ID"_s))) {
                // An invoice without payments gets 0 paid.
                const double paid = paidByNr.value(FieldText(*items, u"R_Nr"_s).toUpper());
                CancelEditOnError(*items, [&] {
                    items->edit();
                    setPaid(*items, paid);
                    items->post();
                });
                suppliers.insert(supplier);
            }
            // Every invoice counts toward its supplier's balance, shown or not, read after its own
            // write so it carries the new paid sum.
            saldo[supplier] = RoundCents(saldo.value(supplier) + headSaldo(*items));
        }
        auto k = OpenTempTable(kDb, kSuppliers);
        for (k->first(); !k->eof() && !k->isEmpty(); k->next()) {
            const int nr = FieldInt(*k, u"K_Nr"_s);
            // Only suppliers with a shown invoice are written.
            if (!suppliers.contains(nr))
                continue;
            CancelEditOnError(*k, [&] {
                k->edit();
                k->field(u"K_Rechoffen"_s).setValue(-saldo.value(nr));
                k->post();
            });
        }
        tx.commit();
    }
    heads.refresh();
    // After the refresh the cursor goes back to the invoice it was on.
    if (current != 0)
        heads.locate({u"R_ID"_s}, {current});
}

namespace {

// The transaction of one write of a head and its supplier's open amount.
struct PendingSupplier {
    std::unique_ptr<table::Transaction> tx;
    int supplier = 0;

    void open(Table& heads) {
        // The supplier is read before the delete, while the row still exists.
        supplier = FieldInt(heads, u"R_KundenNr"_s);
        tx.reset();
        tx = std::make_unique<table::Transaction>(*heads.database());
    }
    void finish(int lieferNr) {
        if (!tx)
            return;
        try {
            RecalcSupplierOpen(lieferNr);
            tx->commit();
            tx.reset();
        } catch (...) {
            tx.reset();
            throw;
        }
    }
};

} // namespace

void InstallOerAccountRules(TDataModule1& dm) {
    // Bound to each client's table objects as they are made.
    dm.AddTableSetup([](TDataModule1& module) {
        Table& heads = module.TabOErKopf();
        auto deleting = std::make_shared<PendingSupplier>();
        heads.beforeDelete += [deleting](Table& t) { deleting->open(t); };
        heads.afterDelete += [deleting](Table&) { deleting->finish(deleting->supplier); };
        heads.deleteFailed += [deleting](Table&) { deleting->tx.reset(); };
        // Ticking or clearing "Erledigt" changes what the supplier is owed.
        auto posting = std::make_shared<PendingSupplier>();
        heads.beforePost += [posting](Table& t) { posting->open(t); };
        // On a post, the supplier comes from the row as stored.
        heads.afterPost += [posting](Table& t) { posting->finish(FieldInt(t, u"R_KundenNr"_s)); };
        heads.postFailed += [posting](Table&) { posting->tx.reset(); };
    });
}

QDate OerShownDueDate(const QVariant& created, const QVariant& netDays, const QVariant& stored) {
    const QDate c = created.toDate();
    // A missing or invalid creation date, or 1899-12-30, counts as none; with net days 14 the
    // shown date is creation plus 14 days, and a null net-days value adds 0.
    if (!created.isNull() && c.isValid() && c != QDate(1899, 12, 30))
        return c.addDays(netDays.toInt());
    // Without a stored due date the result is an invalid QDate.
    return stored.isNull() ? QDate() : stored.toDate();
}

OerFilter OerFilterFor(int mode, int lieferNr, int monat, int jahr) {
    // Any mode outside 1 to 4 shows all invoices without a filter.
    switch (mode) {
    case 1:
        return {u"O_Erledigt='false'"_s, u"[Offene]"_s};
    case 2:
        return {u"O_Erledigt='true'"_s, u"[Erledigte]"_s};
    case 3:
        return {u"R_KundenNr=%1"_s.arg(lieferNr), u"[Kunde %1]"_s.arg(lieferNr)};
    case 4:
        return {u"R_Monat=%1 AND R_Jahr=%2"_s.arg(monat).arg(jahr),
                u"[Monat %1/%2]"_s.arg(monat).arg(jahr)};
    default:
        return {QString(), u"[Alle]"_s};
    }
}

void ApplyOerFilter(Table& heads, const OerFilter& filter) {
    // Filter changes are made while the table is closed; a pending edit is posted first so closing
    // keeps it.
    const bool wasOpen = heads.isOpen();
    if (wasOpen) {
        if (heads.isEditing())
            heads.post();
        heads.close();
    }
    heads.setFilter(filter.expression);
    heads.setFiltered(!filter.expression.isEmpty());
    if (wasOpen)
        heads.open();
}

int MarkOerItemsForArchive(Table& heads) {
    if (heads.isEditing())
        heads.post();
    table::Transaction tx(*heads.database());
    // Earlier marks in both tables are cleared first, so only this run's invoices and payments end
    // up marked.
    SetFieldInRecords(kDb, kHeads, u"R_Selected"_s, u"R_Selected=true"_s, false);
    SetFieldInRecords(kDb, kPayments, u"OZ_Selected"_s, u"OZ_Selected=true"_s, false);
    Table shown(heads.sharedDatabase(), heads.tableName());
    shown.setFilter(heads.filter());
    shown.setFiltered(heads.isFiltered());
    shown.open();
    auto payments = OpenTempTable(kDb, kPayments, u"I_RgNo"_s);
    int marked = 0;
    for (shown.first(); !shown.eof() && !shown.isEmpty(); shown.next()) {
        CancelEditOnError(shown, [&] {
            shown.edit();
            shown.field(u"R_Selected"_s).setValue(true);
            shown.post();
        });
        const QVariantList nr{FieldText(shown, u"R_Nr"_s)};
        // The range limits the payment cursor to payments carrying this invoice's number.
        payments->setRange(nr, nr);
        for (payments->first(); !payments->eof() && !payments->isEmpty(); payments->next())
            CancelEditOnError(*payments, [&] {
                payments->edit();
                payments->field(u"OZ_Selected"_s).setValue(true);
                payments->post();
            });
        // The count covers invoices only, not their payments.
        ++marked;
    }
    shown.close();
    tx.commit();
    heads.refresh();
    return marked;
}

// Invoices still present after the move lose their marks; their marked payments are unmarked, and
// the marked payments of invoices now gone are deleted. A second run finds no marked payments
// left, so it changes nothing.
void FinishOerArchive() {
    auto db = table::aliases::database(kDb);
    table::Transaction tx(*db);
    QSet<QString> stayed;
    {
        auto heads = OpenTempTable(kDb, kHeads);
        for (heads->first(); !heads->eof() && !heads->isEmpty(); heads->next())
            stayed.insert(FieldText(*heads, u"R_Nr"_s));
    }
    SetFieldInRecords(kDb, kHeads, u"R_Selected"_s, u"R_Selected=true"_s, false);
    // The marked payments first, then each by its key: a changed row may leave a filtered view.
    QList<std::pair<int, bool>> marked; // OZ_ID, its invoice stayed
    {
        auto payments = OpenTempTableWhere(kDb, kPayments, u"OZ_Selected=true"_s);
        for (payments->first(); !payments->eof() && !payments->isEmpty(); payments->next())
            marked.append({FieldInt(*payments, u"OZ_ID"_s),
                           stayed.contains(FieldText(*payments, u"OZ_RgNo"_s))});
    }
    // An unfiltered cursor, so each key can be located even after an earlier row left the marked
    // view.
    auto payments = OpenTempTable(kDb, kPayments);
    for (const auto& [id, stays] : marked) {
        // A payment already gone is skipped.
        if (!payments->locate({u"OZ_ID"_s}, {id}))
            continue;
        if (stays)
            CancelEditOnError(*payments, [&] {
                payments->edit();
                payments->field(u"OZ_Selected"_s).setValue(false);
                payments->post();
            });
        else
            payments->deleteRecord();
    }
    tx.commit();
}
