#pragma once

class QWidget;

namespace testsupport {

// Every box the program shows, to whatever presenter a test installed, runs a
// modal event loop as a real box does: it takes the focus from the window,
// lets posted events and deferred deletes run, and gives the focus back when
// it is answered. Installed once by the GUI tests' main.
void InstallModalBoxFrame();

// Whether a box stands over `window` now. The user cannot reach a window under
// a box, so a test that drives windows waits until it has gone.
bool BoxOver(const QWidget* window);

} // namespace testsupport
