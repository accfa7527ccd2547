#pragma once

#include "core/values/datetimevalue.h"

#include <QDate>

// Dates as the commercial tests write them down.
namespace testdates {

// The date-time value of a day, year first.
inline TDateTime D(int y, int m, int d) {
    return DateTimeOfDate(QDate(y, m, d));
}

// A date day first, the way a German reader writes it.
inline QDate dmy(int day, int month, int year) {
    return QDate(year, month, day);
}

// A day of the billing definitions' calendar, whose first year is 2002.
inline QDate calDay(int day, int month, int year = 2002) {
    return QDate(year, month, day);
}

} // namespace testdates
