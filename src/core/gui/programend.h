#pragma once

#include <QString>

class QWidget;

// The ways out of every window at once: the program's end ("Programm
// beenden", the main window's close box) and a client switch. One rule for
// both: every other window is settled as its own close settles it, the modal
// one in front first: what it holds is stored, what it asks is asked. A
// window that cannot store what it holds (its rules refuse a value or the
// record) is named once, with the refusal, in one question: "Ja" goes on
// without it (what it holds unstored is dropped, nothing of it half-stored),
// "Nein" brings the window to the front with what was typed and calls the
// way out off. A window the user kept open by calling off its own question
// calls the way out off too.
struct WayOut {
    // Closes each window on the way (the program's end); otherwise they stay
    // open and only their input and records are settled (a client switch).
    bool closesWindows;
    // What "Ja" does, as the end of the question: "Programm beenden und die
    // Eingabe verwerfen?"
    QString goOn;
};

// The program's end.
WayOut ProgramEndWay();

// Runs the way out over every window but the main window; false when the
// user went back to a window.
bool SettleEveryOtherWindow(const QWidget& mainWindow, const WayOut& way);

// Every other window is closed as its own close does; one that stays all the
// same has what it holds unstored dropped and goes, so that no window
// outlives the main window. Windows that do not end the program when closed
// (the start-up screen behind the main window) are left to the program.
void CloseEveryOtherWindow(const QWidget& mainWindow);

// Ends the event loop the program runs, a modal window's loop inside it
// included; outside any loop (nothing started one yet) there is nothing to
// end, and nothing is left pending for a loop started later.
void QuitEventLoop();
