#pragma once

namespace widgets {

// Combo boxes and spin boxes (date and time edits among them) change their
// value with the mouse wheel only while they have the focus: a wheel turned
// to scroll a page passes over a box under the pointer to the page, and the
// wheel no longer gives such a box the focus. Installed once on the running
// application; boxes made before that keep the wheel focus they were given.
void InstallWheelGuard();

} // namespace widgets
