/*
 * Implements the calendar's date steps, the Alt-key map, the holiday text and the part-by-part
 * typed date. The functions share no state; each KalenderTyping works on its own text only.
 */
#include "masterdata/dialogs/kalendersteps.h"

#include "core/values/holidays.h"
#include "platform/widgets/typedinput.h"

QDate StepKalenderDate(const QDate& date, KalenderStep step) {
    switch (step) {
    case KalenderStep::PreviousMonth:
        return date.addMonths(-1);
    case KalenderStep::NextMonth:
        return date.addMonths(1);
    case KalenderStep::PreviousYear:
        return date.addYears(-1);
    case KalenderStep::NextYear:
        return date.addYears(1);
    }
    // Reached only for a value outside the four enumerators, which leaves the date unchanged.
    return date;
}

std::optional<KalenderStep> KalenderAltKeyStep(int qtKey) {
    switch (qtKey) {
    case Qt::Key_PageUp:
        return KalenderStep::PreviousYear;
    case Qt::Key_PageDown:
        return KalenderStep::NextYear;
    case Qt::Key_Up:
        return KalenderStep::NextMonth;
    case Qt::Key_Down:
        return KalenderStep::PreviousMonth;
    default:
        return std::nullopt;
    }
}

QString KalenderHolidayText(const QDate& date) {
    if (!date.isValid() || !IsHoliday(date.year(), date.month(), date.day()))
        return {};
    return GetHolidayName(date.year(), date.month(), date.day());
}

bool KalenderTyping::type(QChar c) {
    const qsizetype dots = m_text.count(u'.');
    // Length of the part after the last dot, or of the whole text when it has none: "12.0" gives
    // 1, "12." gives 0.
    const qsizetype part = m_text.size() - (m_text.lastIndexOf(u'.') + 1);
    if (c == u'.') {
        // A dot is refused after the second dot and when the current part is empty. A dot typed
        // straight after an automatic one is therefore refused.
        if (dots >= 2 || part == 0)
            return false;
        m_text += c;
        return true;
    }
    // Only digits are taken: up to 2 in the day and month, up to 4 in the year.
    if (c < u'0' || c > u'9' || part >= (dots < 2 ? 2 : 4))
        return false;
    m_text += c;
    // The part reaches two digits with this character, so its dot is added: typing "1" then "5"
    // gives "15.".
    if (dots < 2 && part + 1 == 2)
        m_text += u'.';
    return true;
}

void KalenderTyping::erase() {
    m_text.chop(1);
}

std::optional<QDate> KalenderTyping::date() const {
    return widgets::ParseTypedDate(m_text);
}
