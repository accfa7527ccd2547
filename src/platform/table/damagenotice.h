#pragma once

#include <QString>
#include <functional>

namespace table {

// The engine's refusal of a damaged page is told here with the database
// file before it is raised, wherever it is caught later: the program keeps
// which of its databases to check thoroughly at the next start. Called from
// any thread; the notice must be cheap and must not raise.
using DamageNotice = std::function<void(const QString& file)>;
// Returns the previous one.
DamageNotice SetDamageNotice(DamageNotice notice);
void NoticeDamage(const QString& file);

} // namespace table
