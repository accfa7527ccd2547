#include "core/data/masterrules/turnover.h"

#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/numericseek.h"
#include "core/data/searchcursor.h"
#include "core/values/calendar.h"
#include "core/values/money.h"
#include "core/values/packeddate.h"
#include "platform/errors.h"
#include "platform/table/backend.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "platform/table/values.h"

#include <QDate>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

int TodayYear = QDate::currentDate().year();

namespace {

// The month-row fields by name, kept as one text each: a run books many
// rows, and the table finds a field it was asked for by the same text at once.
const QString kId = QStringLiteral("U_ID");
const QString kJahr = QStringLiteral("U_Jahr");
const QString kMonat = QStringLiteral("U_Monat");
const QString kBetrag = QStringLiteral("U_Betrag");
const QString kKosten = QStringLiteral("U_Kosten");

// The months of the owner's year that have a row already, read at once
// instead of sought month by month.
std::array<bool, 13> monthsWithRows(table::Table& t, const QString& ownerField, int owner,
                                    int year) {
    std::array<bool, 13> present{};
    const table::TableDef& def = t.definition();
    // Seeking through the index where the field leads one as the cursors do.
    const auto column = [&def](const QString& field) {
        return NumericSeekExpr(def, field).value_or(table::quoted(field));
    };
    table::StatementUse read(t.database()->connection().cached(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND %4 = ?")
            .arg(column(kMonat), table::quoted(table::physicalName(def.name)), column(ownerField),
                 column(kJahr))));
    read->bindAll({owner, year});
    while (read->step()) {
        const qint64 m = read->int64(0);
        if (m >= 1 && m <= 12)
            present[size_t(m)] = true;
    }
    return present;
}

} // namespace

void AddMonthTurnover(const QString& databaseName, const QString& file, const QString& index,
                      const QString& ownerField, int owner, double betrag, double kosten,
                      TPackedDate datum) {
    if (datum.Month < 1 || datum.Month > 12)
        throw DbError(QStringLiteral("Ungültiges Buchungsdatum für den Umsatz."));
    const int year = datum.Year;
    // The month rows and the booking land together.
    table::Transaction tx(*table::aliases::database(databaseName));
    const LentSearchTable t(databaseName, file, index);
    table::Field* costs = t->findField(kKosten); // a supplier's turnover has none
    const QStringList key{ownerField, kJahr, kMonat};
    if (!t->locate(key, {owner, year, int(datum.Month)})) {
        // The year's missing months are made together, with one block of keys.
        const std::array<bool, 13> present = monthsWithRows(*t, ownerField, owner, year);
        const int missing = int(std::count(present.begin() + 1, present.end(), false));
        int id = missing > 0 ? t->database()->takeKeys(t->definition(), missing) : 0;
        for (int month = 1; month <= 12; ++month) {
            if (present[size_t(month)])
                continue;
            t->append();
            t->field(kId).setValue(id++);
            t->field(ownerField).setValue(owner);
            t->field(kJahr).setValue(year);
            t->field(kMonat).setValue(month);
            t->field(kBetrag).setValue(0.0);
            if (costs)
                costs->setValue(0.0);
            t->post();
        }
        if (!t->locate(key, {owner, year, int(datum.Month)}))
            throw DbError(QStringLiteral("Die Umsatzzeile konnte nicht angelegt werden."));
    }
    // Nothing to add (the costs of a revenue booking): the month's row is
    // there, and writing it unchanged would only cost.
    if (betrag == 0 && kosten == 0) {
        tx.commit();
        return;
    }
    double amount = RoundCents(GetFieldFloatOrDefault(t->findField(kBetrag), 0) + betrag);
    if (std::fabs(amount) < 0.005)
        amount = 0;
    t->edit();
    t->field(kBetrag).setValue(amount);
    if (costs)
        costs->setValue(RoundCents(GetFieldFloatOrDefault(costs, 0) + kosten));
    t->post();
    tx.commit();
}

void AddKUmsatz(int kundenNr, double betrag, double kosten, TPackedDate datum) {
    AddMonthTurnover(QStringLiteral("LumoDB"), QStringLiteral("KUmsatz.DB"),
                     QStringLiteral("U_KdJrMon"), QStringLiteral("U_Kunde"), kundenNr, betrag,
                     kosten, datum);
}

void AddAUmsatz(int artikelId, double betrag, double kosten, TPackedDate datum) {
    AddMonthTurnover(QStringLiteral("LumoDB"), QStringLiteral("AUmsatz.DB"),
                     QStringLiteral("U_IArtJahr"), QStringLiteral("U_ArtikelID"), artikelId, betrag,
                     kosten, datum);
}

void InstallTurnoverMonthNames(TDataModule1& dm) {
    dm.AddTableSetup([](TDataModule1& module) {
        for (table::Table* t : {&module.TabKUmsatz(), &module.TabAUmsatz(), &module.TabLUmsatz()}) {
            t->addCalculatedField(QStringLiteral("U_MonatsName"), table::FieldType::String, 20);
            t->onCalcFields += [](table::Table& self) {
                self.field(QStringLiteral("U_MonatsName"))
                    .setValue(GetMonthName(self.field(QStringLiteral("U_Monat")).asIntegerOr(0)));
            };
        }
    });
}
