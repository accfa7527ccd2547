/*
 * Reads a customer's address and payment term into TKundeBillingData, and books an invoice's
 * amounts into the customer record and into the month turnover. Both find the customer with a lent
 * search cursor on Kunden.DB located by K_Nr. BookKundenUmsatz first maps the paper's customer
 * number to the number that customer holds now. It then holds back any error from the customer
 * record until AddKUmsatz has run, so the month turnover is written before that error reaches the
 * caller.
 */
#include "core/data/documentrules/customerbilling.h"

#include "core/data/dbhelpers.h"
#include "core/data/masterrules/customerrenumbers.h"
#include "core/data/masterrules/turnover.h"
#include "core/data/searchcursor.h"
#include "core/values/money.h"
#include "core/values/packeddate.h"
#include "platform/table/database.h"
#include "platform/table/table.h"

#include <QDate>
#include <cmath>
#include <exception>

namespace {

const QString kDb = QStringLiteral("LumoDB");
const QString kKunden = QStringLiteral("Kunden.DB");

bool locateCustomer(table::Table& customers, int kundenNr) {
    return customers.locate({QStringLiteral("K_Nr")}, {kundenNr});
}

// The gross is rounded once, and each of the two sums is rounded again, so the totals stay at
// whole cents: K_UmsGesamt 200.10 plus brutto 19.99 gives 220.09. K_UmsLetzt takes brutto as
// given, without rounding. The whole edit runs inside CancelEditOnError.
void bookIntoCustomer(table::Table& k, double brutto, const QDate& datum) {
    const double gross = RoundCents(brutto);
    CancelEditOnError(k, [&] {
        k.edit();
        k.field(QStringLiteral("K_UmsGesamt"))
            .setValue(RoundCents(FieldFloat(k, QStringLiteral("K_UmsGesamt")) + gross));
        k.field(QStringLiteral("K_Rechoffen"))
            .setValue(RoundCents(FieldFloat(k, QStringLiteral("K_Rechoffen")) + gross));
        k.field(QStringLiteral("K_UmsLetzt")).setValue(brutto);
        k.field(QStringLiteral("K_UmsLetztDat")).setValue(datum);
        k.post();
    });
}

} // namespace

bool GetKundeBillingData(int kundenNr, TKundeBillingData& data) {
    const LentSearchTable k(kDb, kKunden);
    if (!locateCustomer(*k, kundenNr))
        return false;
    data.Match = FieldText(*k, QStringLiteral("K_Match"));
    data.Name1 = FieldText(*k, QStringLiteral("K_Name1"));
    data.Name2 = FieldText(*k, QStringLiteral("K_Name2"));
    data.Name3 = FieldText(*k, QStringLiteral("K_Name3"));
    data.Plz = FieldText(*k, QStringLiteral("K_Plz"));
    data.Ort = FieldText(*k, QStringLiteral("K_Ort"));
    data.Strasse = FieldText(*k, QStringLiteral("K_Strasse"));
    // K_FibuKonto is read as a float and rounded to the nearest integer, so 8400.0 gives 8400.
    data.FibuKonto = int(std::lround(FieldFloat(*k, QStringLiteral("K_FibuKonto"))));
    data.RechBed = FieldInt(*k, QStringLiteral("K_RechBed"));
    // A RechBed of 0 or below means there is no payment term. In that case, and also when no Z_ID
    // matches, the term fields keep whatever the caller put there.
    if (data.RechBed > 0) {
        const LentSearchTable z(kDb, QStringLiteral("Zahlbed.DB"));
        if (z->locate({QStringLiteral("Z_ID")}, {data.RechBed})) {
            data.PaymentTermText = FieldText(*z, QStringLiteral("Z_Text"));
            data.Skonto = FieldFloat(*z, QStringLiteral("Z_Skonto"));
            data.Tage = FieldInt(*z, QStringLiteral("Z_Tage"));
            data.Skonto2 = FieldFloat(*z, QStringLiteral("Z_Skonto2"));
            data.Tage2 = FieldInt(*z, QStringLiteral("Z_Tage2"));
            data.NettoTage = FieldInt(*z, QStringLiteral("Z_NettoTage"));
        }
    }
    return true;
}

void BookKundenUmsatz(int paperKundenNr, double brutto, double netto, const QDate& datum) {
    if (paperKundenNr == 0)
        return;
    // A paper printed before its customer's renumber books on him.
    const int kundenNr = LivingCustomerNr(*table::aliases::database(kDb), paperKundenNr);
    // The error is captured rather than left to propagate, so the month turnover below is still
    // booked and the error is rethrown afterwards.
    std::exception_ptr customerError;
    try {
        const LentSearchTable k(kDb, kKunden);
        if (locateCustomer(*k, kundenNr))
            bookIntoCustomer(*k, brutto, datum);
    } catch (...) {
        customerError = std::current_exception();
    }
    // This also runs when no customer has kundenNr, so an unknown customer still gets the month
    // turnover.
    AddKUmsatz(kundenNr, netto, 0,
               TPackedDate(quint16(datum.year()), quint8(datum.month()), quint8(datum.day())));
    if (customerError)
        std::rethrow_exception(customerError);
}
