#pragma once

#include <QString>
#include <functional>

// The one rule every door of the program passes before it acts, whatever
// the other windows hold typed or begun and not stored.
//
// A door that opens another window leaves them as they are: a refused entry
// waits in its field, nothing is stored under a value its window does not
// show and nothing is dropped.
//
// A run that needs the client's data stored (a backup or restore, the
// reorganisation, an import or export, a conversion) settles every other
// window first, as the program's end does but leaving them open: what can
// be stored is stored as the window's own close would store it; what
// cannot is named once, in one question whose "Ja" starts the run without
// it and whose "Nein" goes back to the window, and the run does not start.
enum class Door { OpensWindow, StartsRun };

// The settling of the other windows for a run, installed by the main
// window; `goOn` ends its question ("„Datenbanken sichern“ starten und die
// Eingabe verwerfen?"). True when the run may start.
using WindowSettling = std::function<bool(const QString& goOn)>;
void SetWindowSettling(WindowSettling settling);

// Whether the door may act now. A run's caption names it in the question;
// without a main window (a run of a test or at start-up) there is nothing
// to settle. A door reached while the windows are being settled passes.
bool PassDoor(Door door, const QString& caption);

// The end of the question for a run of that caption; without one, for the
// work the user started in a window.
QString StartRunWithoutInput(const QString& caption);
