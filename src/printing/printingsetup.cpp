/*
 * Hands the report engine a value formatter built from the regional settings, and registers the
 * report and list directories from the resources. InitPrinting adds the directories only on its
 * first call but installs the formatter on every call, so a later call picks up changed regional
 * settings.
 */
#include "printing/printingsetup.h"

#include "core/settings/regionalsettings.h"
#include "core/values/money.h"
#include "platform/report/displaymask.h"
#include "platform/report/reportreader.h"
#include "printing/lists/listreport.h"

void InstallReportFormatter() {
    const RegionalSettings& regional = Regional();
    report::ValueFormatter formatter = report::ValueFormatter::plain();
    formatter.decimalSeparator = regional.decimalSeparator;
    formatter.thousandSeparator = regional.thousandSeparator;
    formatter.dateSeparator = regional.dateSeparator;
    // Each name list replaces the plain formatter's only when complete (12 months, 7 days); a
    // shorter list leaves the plain names in place.
    if (regional.shortMonthNames.size() == 12)
        formatter.shortMonthNames = regional.shortMonthNames;
    if (regional.longMonthNames.size() == 12)
        formatter.longMonthNames = regional.longMonthNames;
    if (regional.shortDayNames.size() == 7)
        formatter.shortDayNames = regional.shortDayNames;
    if (regional.longDayNames.size() == 7)
        formatter.longDayNames = regional.longDayNames;
    formatter.money = [](double amount) { return FormatMoney(1, amount); };
    report::setValueFormatter(formatter);
}

void InitPrinting() {
    // The static local runs its initialiser once per process, so repeated calls (one per test
    // setup, for example) never add a directory twice.
    static const bool registered = [] {
        report::addReportDirectory(QStringLiteral(":/reports"));
        AddListDirectory(QStringLiteral(":/lists"));
        return true;
    }();
    Q_UNUSED(registered);
    InstallReportFormatter();
}
