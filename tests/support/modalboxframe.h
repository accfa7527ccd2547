#pragma once

namespace testsupport {

// Every box the program shows, to whatever presenter a test installed, runs a
// modal event loop as a real box does: it takes the focus from the window,
// lets posted events and deferred deletes run, and gives the focus back when
// it is answered. Installed once by the GUI tests' main.
void InstallModalBoxFrame();

} // namespace testsupport
