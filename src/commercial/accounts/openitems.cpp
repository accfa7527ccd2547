/*
 * Keeps the open items' paid, open and settled values, and each customer's open amount, in step
 * with the payments. Every item change goes through writeItemAndCustomer. It posts the change and
 * the customer's open amount in one transaction. A process-wide write counter lets it skip the
 * customer write when posting the item already caused one. applyPayments and settle are the two
 * changes it is given, and forEachShownItem applies them across the items the open-item object
 * shows. CalcOpSalden then reads the stored table for the balances.
 */
#include "commercial/accounts/openitems.h"

#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/masterrules/customeropen.h"
#include "core/messages/messages.h"
#include "core/values/datetimevalue.h"
#include "core/values/money.h"
#include "platform/table/backend.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "platform/table/values.h"

#include <QDate>
#include <functional>

using table::Table;

namespace {

const QString kDb = QStringLiteral("LumoDB");
const QString kItems = QStringLiteral("OpKopf.DB");

// A settled item adds only an overpayment, never a waived rest.
double itemSaldo(Table& t) {
    return -OpenItemOwed(t);
}

// How often a customer's open amount was written: the item table's own
// rule writes it when an item is stored, and what stores an item need not
// compute it a second time.
int& customerOpenWrites() {
    // Never reset: only its change across one writeItemAndCustomer call is read.
    static int writes = 0;
    return writes;
}

// Every customer write in this file, RecalcCustomerOpen's included, passes through here so the
// counter sees it.
void writeCustomerOpen(int kundenNr) {
    ++customerOpenWrites();
    WritePartnerOpenAmount(table::aliases::database(kDb), kItems, kundenNr);
}

// Changes the current item (when change is set) and writes its customer's
// open amount, in one transaction.
void writeItemAndCustomer(Table& item, const std::function<void(Table&)>& change) {
    table::Transaction tx(*item.database());
    const int writesBefore = customerOpenWrites();
    if (change)
        CancelEditOnError(item, [&] {
            item.edit();
            change(item);
            item.post();
        });
    // Unchanged means posting wrote nothing for the customer, or no change was given; the customer
    // is then written here, from R_KundenNr as it now stands.
    if (customerOpenWrites() == writesBefore)
        writeCustomerOpen(FieldInt(item, QStringLiteral("R_KundenNr")));
    tx.commit();
}

// Paid and open amounts from the payments; settled once less than a cent is
// open. Returns the paid sum.
double applyPayments(Table& item) {
    // Gross 119.00 with payments 100.00 and 19.00 gives 119.00 paid and 0.00 open, so the item is
    // settled. Payments of 120.00 give -1.00 open, which is also settled, as an overpayment.
    const double sum = RoundCents(OpItemPaymentSum(FieldText(item, QStringLiteral("R_Nr"))));
    const double open = RoundCents(FieldFloat(item, QStringLiteral("R_Brutto")) - sum);
    item.field(QStringLiteral("O_ZahlSumme")).setValue(sum);
    item.field(QStringLiteral("O_OffenSumme")).setValue(open);
    // Only ever sets the flag: an item with money open keeps the flag it has, so a waived rest
    // stays waived; clearing is left to RecalcOpItemAfterPayment.
    if (open < 0.01)
        item.field(QStringLiteral("O_Erledigt")).setValue(true);
    return sum;
}

void settle(Table& item) {
    // Paid becomes the gross whatever the payments sum to, so O_ZahlSumme differs from
    // OpItemPaymentSum until applyPayments runs again.
    item.field(QStringLiteral("O_ZahlSumme"))
        .setValue(FieldFloat(item, QStringLiteral("R_Brutto")));
    item.field(QStringLiteral("O_OffenSumme")).setValue(0.0);
    item.field(QStringLiteral("O_Erledigt")).setValue(true);
}

// Runs work on every item the object shows, in its order; afterwards the
// object returns to the item it was on, when that is still shown.
void forEachShownItem(Table& items, const std::function<void(Table&)>& work) {
    RefreshUnlessEditing(items);
    const int current = items.isEmpty() ? 0 : FieldInt(items, QStringLiteral("R_ID"));
    QList<int> ids;
    // Ids are collected first because work posts items, which can move the cursor or change what
    // is shown; each is found again by R_ID, and one no longer shown is skipped.
    for (items.first(); !items.eof() && !items.isEmpty(); items.next())
        ids.append(FieldInt(items, QStringLiteral("R_ID")));
    for (int id : ids)
        if (items.locate({QStringLiteral("R_ID")}, {id}))
            work(items);
    items.locate({QStringLiteral("R_ID")}, {current});
}

QDate itemDate(Table& item) {
    const table::Field& druck = item.field(QStringLiteral("R_DatumDruck"));
    // An undated item gets the date of EmptyDate rather than an invalid QDate, so every undated
    // item compares as one fixed date.
    return druck.isNull() ? DateOfDateTime(EmptyDate) : druck.asDate();
}

} // namespace

TOpSalden CalcOpSalden(int objektNr, int kundenNr) {
    auto items = OpenTempTable(kDb, kItems);
    TOpSalden s;
    // Reads the whole stored item table, not the filtered object, so Gesamt covers every item; an
    // item matching both numbers adds to both Objekt and Kunde.
    for (items->first(); !items->eof() && !items->isEmpty(); items->next()) {
        const double saldo = itemSaldo(*items);
        // Rounded after each addition so floating error cannot build up across many items.
        s.Gesamt = RoundCents(s.Gesamt + saldo);
        if (FieldInt(*items, QStringLiteral("R_ObjektNr")) == objektNr)
            s.Objekt = RoundCents(s.Objekt + saldo);
        if (FieldInt(*items, QStringLiteral("R_KundenNr")) == kundenNr)
            s.Kunde = RoundCents(s.Kunde + saldo);
    }
    return s;
}

QString OpSaldoText(double saldo) {
    // rightJustified pads on the left and does not cut, so money text longer than 17 comes out
    // whole.
    return FormatMoney(0, saldo).rightJustified(17);
}

void InitNewPayment(Table& payment, Table& item) {
    payment.field(QStringLiteral("OZ_Datum")).setValue(QDate::currentDate());
    payment.field(QStringLiteral("OZ_Comment")).setValue(QString());
    payment.field(QStringLiteral("OZ_Betrag"))
        .setValue(FieldFloat(item, QStringLiteral("O_OffenSumme")));
}

TOpSalden RecalcOpItem(Table& item, bool update) {
    // Without update an empty function is passed, so nothing is posted and only the customer's
    // open amount is written.
    writeItemAndCustomer(item, update ? std::function<void(Table&)>(applyPayments) : nullptr);
    // Computed after the commit from the stored items, so the balances include what was just
    // written.
    return CalcOpSalden(FieldInt(item, QStringLiteral("R_ObjektNr")),
                        FieldInt(item, QStringLiteral("R_KundenNr")));
}

double OpItemPaymentSum(const QString& nr) {
    // Asked for every payment entered: read through the number's index, with
    // no cursor opened (which would count the whole payment table first).
    static const QString sql =
        QStringLiteral("SELECT \"OZ_Betrag\" FROM %1 WHERE \"OZ_RgNo\" COLLATE DE = ? ORDER BY "
                       "rowid")
            .arg(table::quoted(table::physicalName(QStringLiteral("OPZahl.db"))));
    table::StatementUse payments(table::aliases::database(kDb)->connection().cached(sql));
    payments->bindText(1, nr);
    double sum = 0;
    // Each row is rounded before it is added: two payments of 10.004 give 20.00, not the 20.01 of
    // rounding the total. The sum itself is not rounded here.
    while (payments->step())
        sum += RoundCents(payments->real(0));
    return sum;
}

bool RecalcOpItemAfterPayment(Table& item, double paidBefore) {
    bool reopened = false;
    writeItemAndCustomer(item, [&](Table& t) {
        const double paid = applyPayments(t);
        table::Field& settled = t.field(QStringLiteral("O_Erledigt"));
        const double open = FieldFloat(t, QStringLiteral("O_OffenSumme"));
        // Example: gross 100.00 was paid by 100.00 and settled, and 30.00 of it is deleted. That
        // gives 70.00 < 100.00 with 30.00 open, so the flag is cleared. applyPayments just ran,
        // but it sets the flag only below a cent open, which this test excludes.
        if (paid < RoundCents(paidBefore) && open >= 0.01 && settled.asBooleanOr(false)) {
            settled.setValue(false);
            reopened = true;
        }
    });
    return reopened;
}

QString ItemOpenAgainText(const QString& nr, double open, bool deleted,
                          const QString& settledCaption) {
    // The three-argument arg fills %1 to %3 in one pass, so a percent sign inside the number or
    // money text is not substituted again.
    return (deleted ? QStringLiteral("Die Zahlung wurde gelöscht. ")
                    : QStringLiteral("Die Zahlung wurde verringert. ")) +
           QStringLiteral("Damit sind von der Rechnung %1 wieder %2 offen: Sie ist nicht mehr "
                          "erledigt und zählt wieder in den Salden.\rSoll der Rest erlassen "
                          "sein, setzen Sie wieder \"%3\".")
               .arg(nr, FormatMoney(0, open), settledCaption.trimmed());
}

QString PaymentDeleteQuestion(Table& payment) {
    const QDate date = payment.field(QStringLiteral("OZ_Datum")).asDateOr(QDate());
    QString what = QStringLiteral("die Zahlung");
    // A null date leaves out the "vom" part instead of printing an empty date.
    if (date.isValid())
        what += QStringLiteral(" vom ") + date.toString(QStringLiteral("dd.MM.yyyy"));
    what +=
        QStringLiteral(" über ") + FormatMoney(0, FieldFloat(payment, QStringLiteral("OZ_Betrag")));
    return QStringLiteral("Möchten Sie %1 zur Rechnung %2 löschen?\rGelöscht wird nur die Zahlung, "
                          "die Rechnung bleibt.")
        .arg(what, FieldText(payment, QStringLiteral("OZ_RgNo")).trimmed());
}

void RecalcCustomerOpen(int kundenNr) {
    // The item table's post rule calls this, and because it goes through writeCustomerOpen,
    // writeItemAndCustomer sees the write and skips its own.
    writeCustomerOpen(kundenNr);
}

void RecalcOpItems(TDataModule1& dm) {
    forEachShownItem(dm.TabOposten(),
                     [](Table& item) { writeItemAndCustomer(item, applyPayments); });
}

bool SettleOpItemsBefore(TDataModule1& dm) {
    Table& items = dm.TabOposten();
    // An empty object returns false without asking, the same as a refusal.
    if (items.isEmpty())
        return false;
    const QDate limit = itemDate(items);
    if (!AskYesNo(QStringLiteral("Alle Rechnungen mit Rechnungsdatum vor \r") +
                  limit.toString(QStringLiteral("dd.MM.yyyy")) +
                  QStringLiteral(" erledigt setzen?")))
        return false;
    forEachShownItem(items, [&](Table& item) {
        // Strictly before: the current item and any dated the same day are not settled, and items
        // already settled are written again.
        if (itemDate(item) < limit)
            writeItemAndCustomer(item, settle);
    });
    return true;
}
