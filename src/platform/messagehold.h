#pragma once

#include <QString>
#include <functional>

namespace platform {

// The program's own message boxes (the core's errors and notes) are shown
// through a layer above the widget kit, which holds the kit's messages
// while a box is being committed or a window goes to the back. Through this
// hook the kit holds the program's messages too, so that a rule's own box
// is told when the kit's would be, not from inside a focus change.
//
// A hold takes the message when one is in force: `tell` shows it as it
// would have been shown. False: no hold, show it now.
using MessageHold =
    std::function<bool(const QString& text, bool error, std::function<void()> tell)>;

inline MessageHold& InstalledMessageHold() {
    static MessageHold hold;
    return hold;
}

inline bool HoldMessage(const QString& text, bool error, std::function<void()> tell) {
    const MessageHold& hold = InstalledMessageHold();
    return hold && hold(text, error, std::move(tell));
}

} // namespace platform
