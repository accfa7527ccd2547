#pragma once

#include "core/rights/functionright.h"

#include <QList>
#include <optional>

// An action that needs several rights at once (an import: the import right
// and a right of the records it writes) runs only with every one of them.

// The first of the needs the current user lacks; nullopt when he holds all.
std::optional<FunctionRight> FirstMissingRight(const QList<FunctionRight>& needs);
bool HoldsAll(const QList<FunctionRight>& needs);
// Shows the refusal of the first need the user lacks; whether he holds all.
bool CheckRights(const QList<FunctionRight>& needs);
// The same, ending the action (Abort) after the refusal.
void RequireRights(const QList<FunctionRight>& needs);
