/*
 * Checks a list of needs in list order and stops at the first one the user lacks, so at most one
 * refusal is shown. An empty list counts as fully held.
 */
#include "core/rights/rightneeds.h"

#include "platform/errors.h"

std::optional<FunctionRight> FirstMissingRight(const QList<FunctionRight>& needs) {
    for (const FunctionRight& need : needs)
        if (!Holds(need))
            return need;
    return std::nullopt;
}

bool HoldsAll(const QList<FunctionRight>& needs) {
    return !FirstMissingRight(needs);
}

bool CheckRights(const QList<FunctionRight>& needs) {
    const std::optional<FunctionRight> missing = FirstMissingRight(needs);
    return !missing || CheckFunctionRight(*missing);
}

void RequireRights(const QList<FunctionRight>& needs) {
    if (!CheckRights(needs))
        throw Abort{};
}
