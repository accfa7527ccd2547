/*
 * Gates main-menu entries by the current user's rights. AddGatedEntry stores an entry's needs and
 * its waiting text as dynamic properties on the QAction, and applyTo reads them back to set the
 * enabled state and the tooltip. That state is computed when the entry is made, each time its menu
 * is about to show, and whenever ApplyEntryRights walks a menu tree. The trigger checks the rights
 * and the door again before the action runs, so the check does not rest on the greyed state alone.
 */
#include "core/gui/menuentryrights.h"

#include "core/gui/mainform.h"
#include "core/gui/rightsgate.h"
#include "core/messages/messages.h"
#include "core/rights/rightneeds.h"
#include "platform/errors.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

const char* const kNeeds = "entryNeeds";
const char* const kWaiting = "entryWaiting";

// The needs as the action keeps them: function * 256 + right bits.
QVariantList packed(const QList<FunctionRight>& needs) {
    QVariantList list;
    for (const FunctionRight& need : needs)
        list << need.function * 256 + need.right;
    return list;
}

void applyTo(QAction* entry) {
    // Actions that were never gated carry no needs property and are left untouched, so
    // ApplyEntryRights can walk any menu.
    if (!entry->property(kNeeds).isValid())
        return;
    const QString waiting = entry->property(kWaiting).toString();
    const std::optional<FunctionRight> missing = FirstMissingRight(EntryNeeds(entry));
    // The waiting text wins over a missing right: such an entry shows what it waits for even when
    // the user holds every right.
    entry->setEnabled(waiting.isEmpty() && !missing);
    entry->setToolTip(!waiting.isEmpty() ? PendingEntryToolTip(waiting)
                      : missing          ? RefusalText(*missing).replace(u'\r', u'\n')
                                         : QString());
}

} // namespace

QList<FunctionRight> EntryNeeds(const QAction* entry) {
    QList<FunctionRight> needs;
    for (const QVariant& value : entry->property(kNeeds).toList()) {
        const int code = value.toInt();
        needs.append({code / 256, quint8(code % 256)});
    }
    return needs;
}

QAction* AddGatedEntry(QMenu* menu, QWidget* window, const QString& caption,
                       const QList<FunctionRight>& needs, std::function<void()> action,
                       const QString& waiting, Door door) {
    QAction* entry = menu->addAction(caption);
    entry->setProperty(kNeeds, packed(needs));
    entry->setProperty(kWaiting, waiting);
    menu->setToolTipsVisible(true);
    // The lambda holds copies of the needs, the caption and the door, so a later change to the
    // entry's properties does not change what is checked here.
    auto run = [needs, action = std::move(action), caption, door] {
        if (!CheckRights(needs) || !PassDoor(door, caption))
            return;
        try {
            action();
        } catch (const Abort&) {
        } catch (const DbError& error) {
            ShowError(error.message());
        }
    };
    // With the menu as context, the connection ends when the menu is destroyed.
    QObject::connect(entry, &QAction::triggered, menu, run);
    // A user changed since the menu was built sees the entries as they are now.
    QObject::connect(menu, &QMenu::aboutToShow, entry, [entry] { applyTo(entry); });
    // What only opens a window ("ansehen") changes nothing and is no action of the gate.
    if (window)
        for (const FunctionRight& need : needs)
            if (need.right != rbView)
                RightsGate::of(*window).declare(caption, need, entry, run,
                                                RightsGate::Absent::Grey);
    // Sets the state once at creation, so the entry is right before its menu first opens.
    applyTo(entry);
    return entry;
}

void ApplyEntryRights(QMenu* menu) {
    for (QAction* action : menu->actions()) {
        applyTo(action);
        if (QMenu* sub = action->menu())
            ApplyEntryRights(sub);
    }
}
