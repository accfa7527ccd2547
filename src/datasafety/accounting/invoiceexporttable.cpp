/*
 * Copies a period's unexported journal bookings into a work table for the invoice export. The
 * columns come from InvoiceExportTableDef, and BuildInvoiceExportTable fills one row per booking
 * it takes. Rows without an account are listed in withoutAccount. AskMissingAccounts fills those
 * rows in afterwards by their X_ID, and MarkExportedInvoices closes the run by asking whether to
 * mark the journal.
 */
#include "datasafety/accounting/invoiceexporttable.h"

#include "core/data/lookups/bookingaccounts.h"
#include "core/messages/messages.h"
#include "core/values/rangeerrors.h"
#include "datasafety/accounting/journalselection.h"
#include "platform/table/database.h"
#include "platform/table/table.h"

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
using table::FieldType;

namespace {

// What an empty date field gives in the work table: the day zero.
const QDate kDayZero(1899, 12, 30);

// Record kind 0 keeps its sign in the Y_ amounts; every other kind is negated.
constexpr int kSatzartRechnung = 0;

// The journal fields copied as they are, in work-table order.
const char* const kAmounts[] = {"Netto",   "Netto1", "Netto2", "Brutto", "Brutto1",
                                "Brutto2", "Mwst",   "Mwst1",  "Mwst2"};
// Both definition loops and the row filling walk kAmounts in the same order, so the X_ and Y_
// columns line up with the journal fields.
constexpr int kAmountCount = int(std::size(kAmounts));

// A discount rate in hundredths of a percent, rounded half away from zero.
int hundredths(double rate) {
    // A 2.5 % rate gives 250 and 3.125 gives 313. Values outside int raise a range error instead
    // of an undefined conversion.
    const double scaled = std::round(rate * 100.0);
    if (!std::isfinite(scaled) || scaled < std::numeric_limits<int>::min() ||
        scaled > std::numeric_limits<int>::max())
        RaiseRangeError();
    return int(scaled);
}

// A signed amount; a zero stays a plain zero, so that no "-0,00" is written.
double signedAmount(int sign, double amount) {
    // Sign -1 turns 12.5 into -12.5 but leaves 0 as 0.0, not -0.0.
    return amount == 0 ? 0.0 : sign * amount;
}

} // namespace

// The field order must match the order of values in BuildInvoiceExportTable's append: 6 head
// fields, 9 X_ amounts, 13 account and payment fields, then 9 Y_ amounts, 37 in all.
table::TableDef InvoiceExportTableDef() {
    table::TableDef def;
    def.fields = {
        {u"X_ID"_s, FieldType::Integer},       {u"X_Bkz"_s, FieldType::Integer},
        {u"X_Nr"_s, FieldType::String, 20},    {u"X_NrNum"_s, FieldType::Integer},
        {u"X_KundenNr"_s, FieldType::Integer}, {u"X_RgDatum"_s, FieldType::Date},
    };
    for (const char* amount : kAmounts)
        def.fields.append({u"X_"_s + QLatin1StringView(amount), FieldType::Currency});
    def.fields.append({
        {u"X_KontoNr"_s, FieldType::Integer},
        {u"X_Kostenstelle1"_s, FieldType::Integer},
        {u"X_Kostenstelle2"_s, FieldType::Integer},
        {u"X_Split"_s, FieldType::Integer},
        {u"X_StKz"_s, FieldType::Integer},
        {u"X_Skontotage1"_s, FieldType::Integer},
        {u"X_SkontoProz1"_s, FieldType::Float},
        {u"X_SkontoProzInt1"_s, FieldType::Integer},
        {u"X_Skontotage2"_s, FieldType::Integer},
        {u"X_SkontoProz2"_s, FieldType::Float},
        {u"X_SkontoProzInt2"_s, FieldType::Integer},
        {u"X_NettoTage"_s, FieldType::Integer},
        {u"X_Faelligdatum"_s, FieldType::Date},
    });
    for (const char* amount : kAmounts)
        def.fields.append({u"Y_"_s + QLatin1StringView(amount), FieldType::Currency});
    return def;
}

InvoiceExportTable BuildInvoiceExportTable(const QString& databaseName, const QDate& from,
                                           const QDate& to,
                                           const WorkTable::NameProposer& proposeName) {
    InvoiceExportTable result;
    // If the work table cannot be created, count is -1 and no table is set; the caller reports it
    // as not created.
    try {
        result.table =
            std::make_unique<WorkTable>(databaseName, InvoiceExportTableDef(), proposeName);
    } catch (const DbError&) {
        result.count = -1;
        return result;
    }
    const std::shared_ptr<table::Database> db = table::aliases::database(databaseName);
    BookingAccounts accounts(db);
    {
        // These objects live only inside this block, so they are gone before the table may be
        // reset below.
        JournalSelection selection(db);
        table::Table& journal = selection.journal();
        table::Table work(db, result.table->name());
        work.open();
        work.lockTable();
        const auto f = [&journal](const char* name) -> table::Field& {
            return journal.field(u"R_"_s + QLatin1StringView(name));
        };
        table::Field &exported = f("Exported"), &datum = f("DatumDruck"), &satzart = f("Satzart"),
                     &nr = f("Nr"), &nrNum = f("NrNum"), &kunde = f("KundenNr"),
                     &konto = f("FKontoNr"), &kost1 = f("KKostenstelle1"),
                     &kost2 = f("KKostenstelle2"), &brutto1 = f("Brutto1"), &brutto2 = f("Brutto2"),
                     &tage1 = f("ZahlbedTage"), &skonto1 = f("ZahlbedSkonto"),
                     &tage2 = f("ZahlbedTage2"), &skonto2 = f("ZahlbedSkonto2"),
                     &nettoTage = f("ZahlbedNettoTage"), &faellig = f("FaelligDatum"),
                     &buchtext = f("Buchtext");
        table::Field* amounts[kAmountCount];
        for (int i = 0; i < kAmountCount; ++i)
            amounts[i] = &f(kAmounts[i]);

        // Already exported bookings are skipped. A booking without a valid print date is always
        // taken; any other is taken only within from..to inclusive.
        const auto take = [&] {
            if (exported.asBooleanOr(false))
                return false;
            const QDate date = datum.asDateOr(QDate());
            return !date.isValid() || (from <= date && date <= to);
        };
        // Ids run 1, 2, 3 … for the appended rows. AskMissingAccounts finds rows again by these
        // X_ID values.
        int id = 0;
        QVariantList row;
        const auto append = [&] {
            const int kind = satzart.asIntegerOr(0);
            const int sign = kind == kSatzartRechnung ? 1 : -1;
            // Both Brutto1 and Brutto2 nonzero give split 1 and stkz 0. Brutto1 alone gives split
            // 0 and stkz 1. A zero Brutto1 gives 0 for both.
            const bool split = brutto1.asFloatOr(0) != 0 && brutto2.asFloatOr(0) != 0;
            const bool stkz = brutto1.asFloatOr(0) != 0 && !split;
            const double rate1 = skonto1.asFloatOr(0), rate2 = skonto2.asFloatOr(0);
            double values[kAmountCount];
            for (int i = 0; i < kAmountCount; ++i)
                values[i] = amounts[i]->asFloatOr(0);
            row.clear();
            row << ++id << kind << nr.asStringOr(QString()) << nrNum.asIntegerOr(0)
                << kunde.asIntegerOr(0) << datum.asDateOr(kDayZero);
            for (double value : values)
                row << value;
            // A row booked to no account goes to its customer's (or
            // supplier's), as DATEV takes it; without one either the user
            // gives it before the export: never account 0.
            int account = accounts.bookedOn(konto.asIntegerOr(0), kind, kunde.asIntegerOr(0));
            // A non-positive account is written as 0, and the row is listed with its id, kind and
            // name so that an account can be asked for later.
            if (account <= 0) {
                account = 0;
                result.withoutAccount.append(
                    {id, kind,
                     BookingName(kind, buchtext.asStringOr(QString()), nr.asStringOr(QString()))});
            }
            row << account << kost1.asIntegerOr(0) << kost2.asIntegerOr(0) << int(split)
                << int(stkz) << tage1.asIntegerOr(0) << rate1 << hundredths(rate1)
                << tage2.asIntegerOr(0) << rate2 << hundredths(rate2) << nettoTage.asIntegerOr(0)
                << faellig.asDateOr(kDayZero);
            for (double value : values)
                row << signedAmount(sign, value);
            work.appendRecord(row);
        };
        result.count = selection.run(take, append);
    }
    // When no row came in, the table is released and count stays 0; the caller then writes the
    // empty replacement file.
    if (result.count == 0)
        result.table.reset();
    return result;
}

bool AskMissingAccounts(const QString& databaseName, const InvoiceExportTable& work,
                        const AccountQuestion& ask) {
    // given[i] belongs to withoutAccount[i]; the loop either fills every entry or returns.
    QList<int> given;
    // Every answer before the transaction: no box while it is open.
    for (const BookingWithoutAccount& booking : work.withoutAccount) {
        const int account =
            AccountOrAsk(0, ask, PartnerAccountPrompt(booking.satzart, booking.name));
        // An answer of 0 stops the run before anything is written, so the work table keeps its
        // zero accounts.
        if (account == 0) {
            ShowError(MissingAccountText(booking.name) +
                      u"\rDer Rechnungsexport wurde abgebrochen: Es wurde nichts übergeben und "
                      u"keine Buchung als exportiert markiert."_s);
            return false;
        }
        given << account;
    }
    // With no missing accounts there is nothing to write and no transaction is opened.
    if (given.isEmpty())
        return true;
    const std::shared_ptr<table::Database> db = table::aliases::database(databaseName);
    table::Table table(db, work.table->name());
    table.open();
    table.lockTable();
    table::Transaction tx(*db);
    // Each row is found by the X_ID kept at build time. A missing row raises DbError before the
    // commit.
    for (qsizetype i = 0; i < given.size(); ++i) {
        if (!table.findKey({work.withoutAccount[i].id}))
            throw DbError(
                u"Die Buchung %1 fehlt in der Exporttabelle."_s.arg(work.withoutAccount[i].name));
        table.edit();
        table.field(u"X_KontoNr"_s).setValue(given[i]);
        table.post();
    }
    // Only after every row has been edited are the accounts committed together.
    tx.commit();
    return true;
}

void MarkExportedInvoices(const QString& databaseName, const QString& exportName) {
    // Asked before the transaction: no box while a write transaction is open.
    const bool exported =
        AskYesNo(u"Sollen die übergebenen Rechnungen als exportiert markiert werden?"_s);
    // The yes/no answer and the export name are passed on to ClearJournalSelection.
    ClearJournalSelection(table::aliases::database(databaseName), exported, exportName);
}
