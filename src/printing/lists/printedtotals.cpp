/*
 * Wires a PrintedTotalsPlan into a report's hooks. The pass hook empties one shared map of totals
 * and then runs the plan's extra start step. Each amount control's on-print hook adds its printed
 * amount to its named total, and each summary label's on-print hook replaces its text with that
 * total. All three hooks hold the same heap map, so a sum prints whatever the amount hooks added
 * earlier in that pass.
 */
#include "printing/lists/printedtotals.h"

#include "core/values/money.h"
#include "platform/report/report.h"

#include <QDateTime>

void InstallPrintedTotals(report::Report& rep, const PrintedTotalsPlan& plan) {
    auto totals = std::make_shared<QHash<QString, double>>();
    // Keys are lowered here and control names are lowered at lookup, so the plan's names match in
    // any case.
    QHash<QString, QString> amounts, sums;
    for (auto it = plan.amounts.cbegin(); it != plan.amounts.cend(); ++it)
        amounts.insert(it.key().toLower(), it.value());
    for (auto it = plan.sums.cbegin(); it != plan.sums.cend(); ++it)
        sums.insert(it.key().toLower(), it.value());
    report::Hooks& hooks = rep.hooks();
    hooks.onPass(plan.passHook, [totals, start = plan.atPassStart](report::RunContext& ctx) {
        totals->clear();
        if (start)
            start(ctx);
    });
    hooks.onPrint(plan.amountHook, [totals, amounts, counts = plan.counts](
                                       report::RunContext& ctx, report::ControlPrint& p) {
        const QString total = amounts.value(p.control.name.toLower());
        // A control with no total, a switched-off control, or a row the counts filter rejects adds
        // nothing.
        if (total.isEmpty() || !p.print || (counts && !counts(ctx, total)))
            return;
        (*totals)[total] += RoundCents(MoneyStrToFloat(p.text));
    });
    hooks.onPrint(plan.sumHook, [totals, sums](report::RunContext&, report::ControlPrint& p) {
        const QString total = sums.value(p.control.name.toLower());
        if (!total.isEmpty())
            p.text = FormatMoney(1, RoundCents(totals->value(total)));
    });
}

void InstallPrintTimeHook(report::Report& rep, const QString& hook) {
    rep.hooks().onPrint(hook, [](report::RunContext&, report::ControlPrint& p) {
        p.text = QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm")) +
                 QStringLiteral(" Uhr");
    });
}
