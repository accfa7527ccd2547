#pragma once

#include <functional>

// What surrounds the user's answer to a box. A real box runs an event loop of
// its own until the user answers: posted events, deferred deletes and focus
// changes run while it is up, and whatever showed it has to live through them.
// The program's boxes do that themselves and set nothing here; the scripted
// presenters of the GUI tests answer at once, so those test programs set a
// frame that runs such a loop around every answer.
namespace boxframe {

using Frame = std::function<void(const std::function<void()>& answer)>;

inline Frame& installed() {
    static Frame frame;
    return frame;
}

// Gets the answer to a box shown now, through the frame when one is set.
inline void Answer(const std::function<void()>& answer) {
    if (installed())
        installed()(answer);
    else
        answer();
}

} // namespace boxframe
