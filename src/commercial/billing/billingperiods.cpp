#include "commercial/billing/billingperiods.h"

#include "commercial/billing/defrgmodel.h"
#include "core/values/datetext.h"
#include "core/values/datetimevalue.h"

#include <algorithm>

namespace {

QString dmy(const QDate& d) {
    return DateToStrDMY(DateTimeOfDate(d));
}

} // namespace

QDate ShiftDateKeepMonthEnd(int years, const QDate& d) {
    if (!d.isValid() || years <= 0)
        return d;
    // Year by year only a 29 February is ever cut (to the 28th, the last
    // day, which stays the last), so the day follows from the target year
    // alone: a run moves templates of old years by decades, period by period.
    const QDate first(d.year() + years, d.month(), 1);
    const bool monthEnd = d.day() == d.daysInMonth();
    return QDate(first.year(), first.month(),
                 monthEnd ? first.daysInMonth() : std::min(d.day(), first.daysInMonth()));
}

QString TBillingPeriod::Text() const {
    return dmy(RangeStart) + QStringLiteral(" - ") + dmy(RangeEnd);
}

std::optional<TBillingPeriod> NextBillingPeriod(const QList<TRgPeriod>& periods,
                                                const QDate& searchFrom, const QDate& searchTo,
                                                const QDate& notBefore) {
    std::optional<TBillingPeriod> found;
    if (!searchFrom.isValid() || !searchTo.isValid())
        return found;
    for (const TRgPeriod& p : periods) {
        if (!p.CreateDate.isValid())
            continue;
        for (int year = std::max(searchFrom.year(), p.CreateDate.year()); year <= searchTo.year();
             ++year) {
            const int shift = year - p.CreateDate.year();
            const QDate plan = ShiftDateKeepMonthEnd(shift, p.CreateDate);
            if (plan < searchFrom || plan > searchTo)
                continue;
            if (notBefore.isValid() && plan < notBefore)
                continue;
            if (found && found->PlanDate <= plan)
                break;
            found = TBillingPeriod{plan, ShiftDateKeepMonthEnd(shift, p.BillDate),
                                   ShiftDateKeepMonthEnd(shift, p.RangeStart),
                                   ShiftDateKeepMonthEnd(shift, p.RangeEnd)};
            break;
        }
    }
    return found;
}
