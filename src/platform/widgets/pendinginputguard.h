#pragma once
// A value typed into a box or a grid cell and not yet written into its record
// is written before anything acts on the record: before a button is pressed
// or its shortcut runs, and before a window closes, whichever way the user
// closes it (its close box, Esc in a dialog, "Schließen", the program's end:
// a dialog's done() sends the close event too). Before a window closes, its
// closing rule (ReadyToClose) also stores the rows its grids hold pending;
// the window's own close then stores the rest, or asks about it, as it does
// with a value written already. A refused value
// keeps the button from acting and the window open, after one message, with
// the typed text left for correcting.
//
// Esc means the same in every window: in a box holding typing not yet
// written it takes that typing back (the box shows its field again), in a
// grid's cell the cell's typing, in a grid's row being added or changed the
// row; otherwise it closes the window as "Schließen" does. A click into a
// field that only shows a value (read-only, out of the Tab chain) puts the
// focus there, as a click into any field does: the user has left the list,
// and Esc there closes the window instead of taking the list's row back.

class QWidget;

namespace widgets {

// What a window about to close holds typed goes into its records: first the
// editors it opened modal to itself alone (the text editor laid over one of
// its fields) end, each giving its text to its record or asking, then the
// focus box's value (as TakeTypedInput) and the text of an open grid cell
// follow; false when a value was refused (and told) and stays in its box to
// be corrected, or an editor it opened was kept open.
bool TakeInputBeforeClosing(QWidget& window);

// Installs the guard for the whole program, once; every data-aware box and
// grid installs it when it is made.
void InstallPendingInputGuard();

} // namespace widgets
