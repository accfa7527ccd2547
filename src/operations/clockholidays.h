#pragma once

#include <QDate>
#include <QList>
#include <QStringList>

// The holidays of the chip-card clock ("Feiertag.txt"). The first line whose
// first four characters are the year holds, from its sixth character on,
// entries separated by ",": a month and a day of two digits each, written
// "1225" or with one character between them ("12.25"). "0000" or "00.00", or
// an empty entry, ends the list.
struct ClockHolidays {
    QList<QDate> days;
    // A protocol line for each entry that is no date of the year (it is left
    // out, the entries after it still count), and one when the file has no
    // line for the year.
    QStringList problems;
};
ClockHolidays ReadClockHolidays(const QStringList& lines, int year);
