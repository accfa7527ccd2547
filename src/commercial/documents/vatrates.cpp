/*
 * Looks up VAT rates by code and date among the rows of the VAT-rate table, and reads those rows
 * either through an open cursor or through one SELECT on the database. Both readers sort the rows
 * by Id with a stable sort. The lookup picks the smallest Id among the matching rows itself, so it
 * does not rely on that order. A code or date that no row covers yields FallbackVatRate, which the
 * rate helpers pass on.
 */
#include "commercial/documents/vatrates.h"

#include "core/values/calendar.h"
#include "core/values/money.h"
#include "platform/errors.h"
#include "platform/table/backend.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "platform/table/values.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {

// A null date column becomes EmptyDate, which the row treats as an open bound.
TDateTime DateOrEmpty(table::Field& field) {
    return field.isNull() ? EmptyDate : DateTimeOfDate(field.asDate());
}

} // namespace

// Among the rows of the code whose period covers date, the smallest Id wins; with equal Ids, the
// strict comparison keeps the first in the vector.
TVatLookup LookupVatRate(const std::vector<TVatRateRow>& rows, int code, TDateTime date) {
    const TVatRateRow* best = nullptr;
    for (const TVatRateRow& row : rows) {
        if (row.Nr != code || !DateInRange(date, row.GueltigVon, row.GueltigBis))
            continue;
        if (!best || row.Id < best->Id)
            best = &row;
    }
    // Without a match the TVatLookup defaults remain: FallbackVatRate, empty texts and Found
    // false.
    TVatLookup result;
    if (best) {
        result.Rate = best->Satz;
        result.Kurz = best->Kurz;
        result.Lang = best->Lang;
        result.Found = true;
    }
    return result;
}

// An uncovered code yields FallbackVatRate, code 0 included; only LookupVatRate's Found tells a
// real rate from the fallback.
double GetVatRateAt(const std::vector<TVatRateRow>& rows, int code, TDateTime date) {
    return LookupVatRate(rows, code, date).Rate;
}

// The array index equals the code.
std::array<double, 3> VatRatesAt(const std::vector<TVatRateRow>& rows, TDateTime date) {
    return {GetVatRateAt(rows, 0, date), GetVatRateAt(rows, 1, date), GetVatRateAt(rows, 2, date)};
}

double DefaultVatRate(const std::vector<TVatRateRow>& rows, TDateTime today) {
    return GetVatRateAt(rows, DefaultMwstKz, today);
}

// Rates within 0.001 count as equal, and code 1 is tried first, so a reduced rate equal to the
// full one gives 1. With full rate 19 and reduced rate 7, a rate of 7.0 gives 2 and 5.0 gives 0.
int VatCodeOfRate(const std::vector<TVatRateRow>& rows, double rate, TDateTime date) {
    if (std::fabs(rate - GetVatRateAt(rows, 1, date)) < 0.001)
        return 1;
    if (std::fabs(rate - GetVatRateAt(rows, 2, date)) < 0.001)
        return 2;
    return 0;
}

// 100.00 at 19 percent gives 19.00.
double CalcVatAmount(double amount, double rate) {
    return RoundCents(amount * rate / 100.0);
}

TVatRateRow ReadVatRateRow(table::Table& tab) {
    TVatRateRow row;
    row.Id = tab.field(QStringLiteral("Mwst_ID")).asInteger();
    row.Nr = tab.field(QStringLiteral("Mwst_Nr")).asInteger();
    row.Kurz = tab.field(QStringLiteral("Mwst_Kurz")).asString();
    row.Lang = tab.field(QStringLiteral("Mwst_Lang")).asString();
    row.Satz = tab.field(QStringLiteral("Mwst_Satz")).asFloat();
    row.GueltigVon = DateOrEmpty(tab.field(QStringLiteral("Mwst_GueltigVon")));
    row.GueltigBis = DateOrEmpty(tab.field(QStringLiteral("Mwst_GueltigBis")));
    return row;
}

namespace {

// The sort is stable, so rows with equal Id keep the order they were read in.
void sortById(std::vector<TVatRateRow>& rows) {
    std::stable_sort(rows.begin(), rows.end(),
                     [](const TVatRateRow& a, const TVatRateRow& b) { return a.Id < b.Id; });
}

} // namespace

std::vector<TVatRateRow> ReadVatRateRows(table::Table& tab) {
    std::vector<TVatRateRow> rows;
    // Reading starts from the first row wherever the cursor stood.
    for (tab.first(); !tab.eof(); tab.next())
        rows.push_back(ReadVatRateRow(tab));
    sortById(rows);
    return rows;
}

std::vector<TVatRateRow> ReadStoredVatRateRows(table::Database& db) {
    // Columns are matched to the table definition without regard to case, then selected under
    // their stored names with their stored types. A column missing from the definition throws
    // DbError before any query runs.
    const table::TableDef def = db.tableDef(QStringLiteral("Mwstsatz.db"));
    static const char* const kColumns[] = {"Mwst_ID",        "Mwst_Nr",   "Mwst_Kurz",
                                           "Mwst_Lang",      "Mwst_Satz", "Mwst_GueltigVon",
                                           "Mwst_GueltigBis"};
    QStringList selected;
    std::vector<table::FieldType> types;
    for (const char* name : kColumns) {
        const auto f = std::find_if(def.fields.cbegin(), def.fields.cend(), [&](const auto& d) {
            return d.name.compare(QLatin1StringView(name), Qt::CaseInsensitive) == 0;
        });
        if (f == def.fields.cend())
            throw DbError(QStringLiteral("Das Feld %1 fehlt in der Tabelle %2.")
                              .arg(QLatin1StringView(name), def.name));
        selected.append(table::quoted(f->name));
        types.push_back(f->type);
    }
    table::StatementUse s(
        db.connection().cached(QStringLiteral("SELECT %1 FROM %2")
                                   .arg(selected.join(QStringLiteral(", ")),
                                        table::quoted(table::physicalName(def.name)))));
    std::vector<TVatRateRow> rows;
    while (s->step()) {
        // As a cursor reads them: empty numbers as 0, empty texts as "".
        const auto value = [&](int c) { return table::readTyped(s->cell(c), types[size_t(c)]); };
        const auto date = [&](int c) {
            const QVariant d = value(c);
            return d.isNull() ? EmptyDate : DateTimeOfDate(d.toDate());
        };
        TVatRateRow& row = rows.emplace_back();
        row.Id = value(0).toInt();
        row.Nr = value(1).toInt();
        row.Kurz = value(2).toString();
        row.Lang = value(3).toString();
        row.Satz = value(4).toDouble();
        row.GueltigVon = date(5);
        row.GueltigBis = date(6);
    }
    // Sorted as in ReadVatRateRows, so both readers return the rows in the same order.
    sortById(rows);
    return rows;
}
