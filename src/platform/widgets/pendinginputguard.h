#pragma once
// A value typed into a box or a grid cell and not yet written into its record
// is written before anything acts on the record: before a button is pressed
// or its shortcut runs, and before a window closes, whichever way the user
// closes it (its close box, Esc in a dialog, a button, the program's end).
// The window's own close then stores it, or asks about it, as it does with a
// value written already. A refused value keeps the button from acting and
// the window open, after one message, with the typed text left for
// correcting.

class QWidget;

namespace widgets {

// What a window about to close holds typed goes into its records: the focus
// box's value (as TakeTypedInput) and the text of an open grid cell; false
// when a value was refused (and told) and stays in its box to be corrected.
bool TakeInputBeforeClosing(QWidget& window);
// The same for every window shown, before the tables behind them close (a
// client switch); false at the first refusal.
bool TakeInputOfEveryWindow();

// Installs the guard for the whole program, once; every data-aware box and
// grid installs it when it is made.
void InstallPendingInputGuard();

} // namespace widgets
