#pragma once

#include "core/rights/functionright.h"

#include <QList>
#include <QString>

class QWidget;

// Closed by default: a window's data is read-only for a user without the
// rights of the window's function, unless a declaration of its rights gate
// opens it. Every module window has its function: the module entry's where
// the main window opens it, its own where its code says so, otherwise the
// function of the window or declared action that opened it. Then
//  - every data source of such a window without a rights check of its own
//    takes the function's "ändern", "erzeugen" and "löschen";
//  - every write of a stored table while a module window is open is refused
//    unless the user holds a change right of the current window's function,
//    a data source's own check allowed it, or it runs inside a declared
//    action whose check passed (the print counter of a print, the bookings
//    of a run); what a write that passed writes on its behalf (a record's
//    rules) is not asked again;
//  - the post and cancel buttons ("Übernehmen", "Abbrechen") of a window in
//    which nothing can be changed are greyed.
// Work tables, the connection's temporary tables, the program's own writes
// (table::UnguardedWrites: the timer, bookkeeping) and writes while no
// module window is open (start-up repairs) are not asked. A refusal is the
// gate's: "Sie haben keine Berechtigung für diese Funktion." naming function
// and right, in an information box, before anything is written.

// Installs the closure (the table layer's write guard, the data sources'
// default rights, the watch over the windows shown); once at start-up.
void InstallRightsClosure();
// Takes it away again (tests that install it for one program).
void RemoveRightsClosure();

// The function whose rights a window's data takes; 0: not a module window.
int WindowFunction(const QWidget* window);
// Gives a window its function (before it is shown; a long-lived form whose
// function no opener gives).
void SetWindowFunction(QWidget& window, int function);

// The module window whose function the write made now needs: the active
// modal window or the active window, or the module window it belongs to;
// else (a box, the main window while a form opens beside it) the module
// window shown last; nullptr while none is open.
QWidget* CurrentModuleWindow();

// While one lives, the windows shown get `function`: a module entry's
// (`entry` true: even a long-lived form that had another before) or a
// declared action's (only windows without one).
class WindowFunctionScope {
public:
    WindowFunctionScope(int function, bool entry);
    ~WindowFunctionScope();
    WindowFunctionScope(const WindowFunctionScope&) = delete;
    WindowFunctionScope& operator=(const WindowFunctionScope&) = delete;
};

// While one lives, what is written for the window current now is allowed:
// the writes of a declared action whose check passed. Windows the action
// opens are not covered: they have rights of their own.
class PermittedWrites {
public:
    explicit PermittedWrites(FunctionRight need);
    ~PermittedWrites();
    PermittedWrites(const PermittedWrites&) = delete;
    PermittedWrites& operator=(const PermittedWrites&) = delete;
};

// The tables written only because a declared action allowed them (the
// user's own rights of the window would not have), with the action's need:
// what a test of a restricted user accepts as written on the action's
// behalf. Taking them empties the list.
struct PermittedWrite {
    FunctionRight need;
    QString table;
};
QList<PermittedWrite> TakePermittedWrites();
