/*
 * Reads and writes the twelve month texts of fixed execution dates for each tour, object and
 * activity, and carries the marks of passed months forward. IsFixedTermDay and the Read/Write pair
 * find a row by the three key fields. AdvanceFixTermine shifts the passed months of every row and
 * records the last carried month in the company record's F_FixtermUpdateMonth, which the Get, Set
 * and Settle functions read and write. A stored value below 1 means no carry is recorded yet;
 * GetFixTermUpdateMonth then derives a starting month from the daily lists and today.
 */
#include "commercial/scheduling/fixtermtable.h"

#include "commercial/scheduling/fixtermmonths.h"
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "platform/errors.h"
#include "platform/table/table.h"

#include <QDate>

using table::Table;

namespace {

const QString kDb = QStringLiteral("LumoDB");
const QString kFixTerms = QStringLiteral("TglFterm.DB");

// The order matches the value lists passed to locate: tour, object, activity.
const QStringList& keyFields() {
    static const QStringList fields{QStringLiteral("TF_TourNr"), QStringLiteral("TF_ObjNr"),
                                    QStringLiteral("TF_TaetigNr")};
    return fields;
}

// Opens the company table when it is closed and throws DbError when it has no record, so callers
// always get a record to read or edit.
Table& companyRecord(TDataModule1& dm) {
    Table& company = dm.TabFirmen();
    if (!company.isOpen())
        company.open();
    if (company.isEmpty())
        throw DbError(QStringLiteral("Es ist kein Firmendatensatz vorhanden."));
    return company;
}

} // namespace

TDateTime IsFixedTermDay(int tourNr, int objektNr, int taetigNr, TDateTime day) {
    const QDate date = DateOfDateTime(day);
    if (!date.isValid())
        return EmptyDate;
    Table& fixTerms = DataModule1().TabTglFixTerm();
    // The table is open only for this call; the explicit close releases it as soon as the lookup
    // is done.
    OpenForCall opened(fixTerms);
    bool marked = false;
    if (fixTerms.locate(keyFields(), {tourNr, objektNr, taetigNr}))
        marked = IsMarkedDay(FieldText(fixTerms, FixTermFieldName(date.month())), date.day());
    opened.close();
    return marked ? day : EmptyDate;
}

bool ReadFixTermMonths(int tourNr, int objektNr, int taetigNr, FixTermMonths& months) {
    // Cleared first, so a missing row leaves twelve empty texts that callers may still use.
    months = {};
    auto rows = OpenTempTable(kDb, kFixTerms);
    if (!rows->locate(keyFields(), {tourNr, objektNr, taetigNr}))
        return false;
    for (int m = 1; m <= 12; ++m)
        months[m - 1] = FieldText(*rows, FixTermFieldName(m));
    return true;
}

void WriteFixTermMonths(int tourNr, int objektNr, int taetigNr, const FixTermMonths& months) {
    auto rows = OpenTempTable(kDb, kFixTerms);
    // On any exception the pending edit or append is cancelled, so no half-written row is left in
    // edit state.
    CancelEditOnError(*rows, [&] {
        if (rows->locate(keyFields(), {tourNr, objektNr, taetigNr})) {
            rows->edit();
        } else {
            // A new row gets the next free TF_ID before its fields are set; a located row keeps
            // its ID.
            const int id = GetNextId(kDb, kFixTerms, QStringLiteral("TF_ID"));
            rows->append();
            rows->field(QStringLiteral("TF_ID")).setValue(id);
        }
        rows->field(QStringLiteral("TF_TourNr")).setValue(tourNr);
        rows->field(QStringLiteral("TF_ObjNr")).setValue(objektNr);
        rows->field(QStringLiteral("TF_TaetigNr")).setValue(taetigNr);
        for (int m = 1; m <= 12; ++m)
            rows->field(FixTermFieldName(m)).setValue(months[m - 1]);
        rows->post();
    });
}

namespace {

// The month of the firm's first daily list; invalid without any.
QDate firstDailyListMonth() {
    auto lists = OpenTempTable(kDb, QStringLiteral("TglTour.DB"), QStringLiteral("I_DateTour"));
    // Rows are read in the order of the I_DateTour index, and the first row with a valid A_Date
    // decides; rows without a date are skipped.
    for (lists->first(); !lists->eof() && !lists->isEmpty(); lists->next())
        if (const QDate d = lists->field(QStringLiteral("A_Date")).asDateOr(QDate()); d.isValid())
            return QDate(d.year(), d.month(), 1);
    return {};
}

} // namespace

int GetFixTermUpdateMonth(TDataModule1& dm, const QDate& today) {
    const int stored = FieldInt(companyRecord(dm), QStringLiteral("F_FixtermUpdateMonth"));
    // A recorded month always wins; the derivation below runs only while none is stored.
    if (stored >= 1)
        return stored;
    // Nothing carried yet: the dates of every month the firm has worked in
    // are still those the user marked, so the month before its first daily
    // list (or before today, when it has none) is the last one "carried".
    const int beforeToday = FixTermMonthIndex(today.year(), today.month()) - 1;
    const QDate first = firstDailyListMonth();
    if (!first.isValid())
        return beforeToday;
    // Example: first list at index 190 and today at 200 give min(189, 199) = 189, so the carry
    // starts with month 190.
    return qMin(FixTermMonthIndex(first.year(), first.month()) - 1, beforeToday);
}

void SetFixTermUpdateMonth(TDataModule1& dm, int monthIndex) {
    // Values below 1 mean unset, and the stored value must fit in 16 bits.
    if (monthIndex < 1 || monthIndex > std::numeric_limits<qint16>::max())
        throw DbError(QStringLiteral("Fehler bei Bereichsprüfung"));
    Table& company = companyRecord(dm);
    CancelEditOnError(company, [&] {
        EnsureEditOrInsert(company);
        company.field(QStringLiteral("F_FixtermUpdateMonth")).setValue(monthIndex);
        company.post();
    });
}

void SettleFixTermUpdateMonth(TDataModule1& dm, const QDate& today) {
    if (FieldInt(companyRecord(dm), QStringLiteral("F_FixtermUpdateMonth")) < 1)
        SetFixTermUpdateMonth(dm, GetFixTermUpdateMonth(dm, today));
}

void SettleFixTermUpdateMonthOfLists(TDataModule1& dm, const QDate& today) {
    // Unlike SettleFixTermUpdateMonth, this also needs at least one daily list; without lists
    // nothing is stored.
    if (FieldInt(companyRecord(dm), QStringLiteral("F_FixtermUpdateMonth")) < 1 &&
        firstDailyListMonth().isValid())
        SetFixTermUpdateMonth(dm, GetFixTermUpdateMonth(dm, today));
}

int AdvanceFixTermine(TDataModule1& dm, const QDate& today) {
    const int current = FixTermMonthIndex(today.year(), today.month());
    // A long pause carries the last twelve months, each once: a month
    // carried further would stand for a year that has already passed.
    const bool unset = FieldInt(companyRecord(dm), QStringLiteral("F_FixtermUpdateMonth")) < 1;
    // Example: stored 100 and current 103 give first 101, so months 101 and 102 are carried and 2
    // is returned; stored 50 gives first 91, so only months 91 to 102 are carried.
    const int first = qMax(GetFixTermUpdateMonth(dm, today) + 1, current - 12);
    if (current <= first) {
        // The first run notes its month even with nothing to carry.
        if (unset)
            SetFixTermUpdateMonth(dm, current - 1);
        return 0;
    }
    // The row shifts and the new update month belong to one transaction, committed at the end.
    table::Transaction tx(*table::aliases::database(kDb));
    auto rows = OpenTempTable(kDb, kFixTerms);
    for (rows->first(); !rows->eof() && !rows->isEmpty(); rows->next()) {
        CancelEditOnError(*rows, [&] {
            rows->edit();
            // Months go from newest to oldest; each index maps through MonthOfFixTermMonth to one
            // month field, and ShiftFixTermMonth rewrites that field's text.
            for (int i = current - 1; i >= first; --i) {
                table::Field& f = rows->field(FixTermFieldName(MonthOfFixTermMonth(i)));
                f.setValue(ShiftFixTermMonth(i, f.asStringOr(QString())));
            }
            rows->post();
        });
    }
    // The cursor is released before the company record is written and the transaction is
    // committed.
    rows.reset();
    SetFixTermUpdateMonth(dm, current - 1);
    tx.commit();
    return current - first;
}
