#pragma once

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>

namespace table {
class Database;
}

// Time entry values an employee's hours at his calculation price
// ("Kalkulationspreis", P_Selbstkostenpreis). Where the staff record leaves
// it empty or 0, the hours cost 0,00 without a word: time entry says so,
// once per employee and month of a sitting.

struct UnpricedEmployeeMonth {
    int persNr = 0;
    QString name; // P_Match, else P_Name1
    QDate month;  // day 1 of the month
};

// The employee-months from `from` to `to` (of employee persNr only, when it
// is not 0) that hold a record with hours at the rate 0 of an employee
// without calculation price; by employee and month.
QList<UnpricedEmployeeMonth> UnpricedTime(const std::shared_ptr<table::Database>& db,
                                          const QDate& from, const QDate& to, int persNr = 0);

// "Für Mitarbeiter 7 (BERG) ist kein Kalkulationspreis hinterlegt; die
// Zeiten werden mit 0,00 € bewertet."
QString UnpricedTimeText(const UnpricedEmployeeMonth& unpriced);

// Which employee-months time entry has named.
class UnpricedTimeNotices {
public:
    // The texts of those not named yet, one line each; they count as named.
    QString take(const QList<UnpricedEmployeeMonth>& found);
    void forget() { m_named.clear(); }

private:
    QSet<std::pair<int, QDate>> m_named;
};

// The notices of this sitting of the program.
UnpricedTimeNotices& TimeEntryNotices();
