#include "core/doorgate.h"

#include <QScopedValueRollback>

using namespace Qt::StringLiterals;

namespace {

WindowSettling& settling() {
    static WindowSettling installed;
    return installed;
}

} // namespace

void SetWindowSettling(WindowSettling settlingOfWindows) {
    settling() = std::move(settlingOfWindows);
}

QString StartRunWithoutInput(const QString& caption) {
    // A run asked from within another window's work (its automatic backup)
    // goes on with what the user started there.
    if (caption.isEmpty())
        return u"Fortfahren und die Eingabe verwerfen?"_s;
    return u"„%1“ starten und die Eingabe verwerfen?"_s.arg(caption);
}

bool PassDoor(Door door, const QString& caption) {
    static bool settlingNow = false;
    if (door == Door::OpensWindow || !settling() || settlingNow)
        return true;
    const QScopedValueRollback settles(settlingNow, true);
    return settling()(StartRunWithoutInput(caption));
}
