/*
 * Runs recurring billing from the user's side and makes a single invoice from one template.
 * RunRecurringBilling writes the memo header and proposes the current month as the range. The
 * pickRange hook may confirm or refuse that range, and a backup is offered before invoices are
 * made. ProcessRecurringBilling then wraps a TRecurringRun between Begin and Finish and shows the
 * summary after both success and error. CreateSingleRecurringInvoice drives the same run for one
 * template with no hooks and reports only after Finish.
 */
#include "commercial/billing/recurringbilling.h"

#include "commercial/billing/recurringmemo.h"
#include "commercial/billing/recurringrun.h"
#include "commercial/companysettings.h"
#include "commercial/documents/linerules.h"
#include "core/messages/messages.h"
#include "core/messages/syslog.h"
#include "core/values/datetext.h"
#include "datasafety/autobackup.h"

#include <exception>

namespace {

// Calls a hook only when it is set. A hook that converts to false, such as an empty std::function,
// is skipped, so callers may leave any hook unset.
template <typename F> void call(const F& hook, auto&&... args) {
    if (hook)
        hook(std::forward<decltype(args)>(args)...);
}

// Gives the run's tables back after an error without hiding that error: a
// second failure on the way is only logged.
void finishAfterError(TRecurringRun& run) {
    try {
        run.Finish();
    } catch (const std::exception& e) {
        // Only the second error is logged here; the caller rethrows the first one.
        WriteLog(QStringLiteral("Dauerrechnungen: Fehler beim Schließen nach einem Fehler: ") +
                 QString::fromUtf8(e.what()));
    }
}

} // namespace

int RunRecurringBilling(TDataModule1& dm, int mode, const QDate& today,
                        const RecurringBillingHooks& hooks) {
    call(hooks.addLine, RecurringMemoHeader());
    QDate from(today.year(), today.month(), 1);
    // This is the last day of today's month. For the 14th of a 30-day month it gives the 1st to
    // the 1st plus 29 days, the 30th.
    QDate to = from.addDays(from.daysInMonth() - 1);
    // With no pickRange hook, or when the hook returns false, nothing runs and the count is 0.
    if (!hooks.pickRange || !hooks.pickRange(from, to))
        return 0;
    // Only invoice making offers the backup; filling a plan writes no invoices. If the user stops
    // at the backup offer, the run does not start.
    if (mode == RecurringCreateInvoices &&
        OfferRunBackup(dm, QStringLiteral("F_AutoSichernRechErst"),
                       QStringLiteral("Rechnungserstellung"),
                       QStringLiteral("Autosicherung vor Rechnungserstellung am ") +
                           DateToStrDMY(DateTimeOfDate(today))) == AutoBackupOutcome::Stopped)
        return 0;
    call(hooks.processEvents);
    return ProcessRecurringBilling(dm, mode, from, to, today, hooks);
}

int ProcessRecurringBilling(TDataModule1& dm, int mode, const QDate& from, const QDate& to,
                            const QDate& today, const RecurringBillingHooks& hooks) {
    // The line rules take the rates once for the whole run, not again for
    // every line they calculate.
    const RunKeepsVatRates rates;
    // A plan is written only for mode RecurringFillPlan; every other mode makes invoices.
    TRecurringRun run(dm, mode == RecurringFillPlan, today, hooks);
    // Adds the paragraph on templates without a customer after a blank line (two \r) only when it
    // is not empty, then clears the count display.
    auto summary = [&] {
        const QString skipped = RecurringWithoutCustomerText(run.WithoutCustomer());
        ShowInfo(RecurringSummaryText(run.CreatedCount()) +
                 (skipped.isEmpty() ? QString() : QStringLiteral("\r\r") + skipped));
        call(hooks.showCount, QString());
    };
    call(hooks.setRunning, true);
    try {
        run.Begin();
        run.ProcessAllObjects(from, to);
    } catch (...) {
        // The run gives its tables back before the summary box opens, and the original exception
        // is rethrown unchanged.
        finishAfterError(run);
        call(hooks.setRunning, false);
        summary();
        throw;
    }
    run.Finish();
    call(hooks.setRunning, false);
    summary();
    return run.CreatedCount();
}

void CreateSingleRecurringInvoice(TDataModule1& dm, int objektNr, const QString& rgvNr,
                                  const QDate& planDate, const QDate& today) {
    const RecurringBillingHooks none;
    const RunKeepsVatRates rates;
    // false: always makes invoices, never plan rows.
    TRecurringRun run(dm, false, today, none);
    TRecurringRun::OneInvoiceReport report;
    try {
        run.Begin();
        report = run.CreateOneInvoice(objektNr, rgvNr, planDate);
    } catch (...) {
        finishAfterError(run);
        throw;
    }
    run.Finish();
    // Told once the run has given its tables back.
    if (report.text.isEmpty())
        return;
    // An empty text means nothing to say, as for an inactive object or no period on that date.
    // report.error chooses between an error box and an info box.
    if (report.error)
        ShowError(report.text);
    else
        ShowInfo(report.text);
}
