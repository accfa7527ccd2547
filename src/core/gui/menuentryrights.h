#pragma once

#include "core/doorgate.h"
#include "core/rights/functionright.h"

#include <QList>
#include <QString>
#include <functional>

class QAction;
class QMenu;
class QWidget;

// Entries of the main window's menus that need rights. Without one an entry
// is greyed, its tooltip the refusal naming the right it lacks, as the
// module entries are; reached anyway, the refusal comes before anything of
// the entry runs. Each need is declared in the gate of `window` (when given),
// so that everything the gate lists holds these entries too.

// An entry whose trigger runs `action` when the user holds every need and
// the door lets it (a run settles the other windows first, naming what
// cannot be stored, an entry that only opens a window leaves them); the
// action's errors are shown, a silent abort ends it. A non-empty `waiting`
// keeps the entry greyed: its service is not part of this build.
QAction* AddGatedEntry(QMenu* menu, QWidget* window, const QString& caption,
                       const QList<FunctionRight>& needs, std::function<void()> action,
                       const QString& waiting = {}, Door door = Door::StartsRun);

// Greys and shows again the gated entries of the menu and its submenus by the
// current user's rights (also done each time a menu opens).
void ApplyEntryRights(QMenu* menu);

// The needs the entry was gated with; empty for any other.
QList<FunctionRight> EntryNeeds(const QAction* entry);
