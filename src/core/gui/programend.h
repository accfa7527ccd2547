#pragma once

class QWidget;

// The end of the program, as "Programm beenden" and the main window's close
// make it. Every other window is closed as its own close does, the modal one
// in front first: its pending rows stored, or the question asked where the
// user decides. A window that still stays (its close refused, the message
// shown) has what it holds unstored dropped and goes all the same, so that
// no window outlives the main window and keeps the program alive. Windows
// that do not end the program when closed (the start-up screen behind the
// main window) are left to the program.
void CloseEveryOtherWindow(const QWidget& mainWindow);

// Ends the event loop the program runs, a modal window's loop inside it
// included; outside any loop (nothing started one yet) there is nothing to
// end, and nothing is left pending for a loop started later.
void QuitEventLoop();
