#pragma once

#include <QDate>
#include <QString>
#include <optional>

// The calendar's month and year steps. A step keeps the day, cut to the
// length of the new month (31 March - 1 month = 29 February in a leap year;
// 29 February + 1 year = 28 February).
enum class KalenderStep { PreviousMonth, NextMonth, PreviousYear, NextYear };

QDate StepKalenderDate(const QDate& date, KalenderStep step);

// The step of a key pressed with Alt: PgUp previous year, PgDn next year,
// Up next month, Down previous month; none for other keys.
std::optional<KalenderStep> KalenderAltKeyStep(int qtKey);

// The name of the public holiday on the date, empty on other days.
QString KalenderHolidayText(const QDate& date);

// A date typed into the calendar, part by part: day and month take two digits
// each and end with a dot (typed, or put in after their second digit), the
// year takes up to four digits. The text reads as a date field reads what is
// typed into it: "1.5.26" and "01052026" (shown "01.05.2026") are 1 May 2026.
class KalenderTyping {
public:
    // Takes a digit, or a dot where a part ends; false when the character
    // has no place in the text.
    bool type(QChar c);
    // Backspace: the last character goes.
    void erase();
    void clear() { m_text.clear(); }
    const QString& text() const { return m_text; }
    // The day the text names; none while it names none (yet).
    std::optional<QDate> date() const;

private:
    QString m_text;
};
