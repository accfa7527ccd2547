#pragma once

#include <QList>

// The print forms the program ships: for every form type whose report exists,
// the template client (client 0) holds the user print form type + 1 with its
// layout file, written from the designed layout under the catalogue name, and
// its row. New clients get them with the template's layout directory and the
// import at their activation. What exists is never changed but for a layout
// file an earlier version shipped and nobody changed since, which takes the
// current design (shippedlayouts.h); a report added later gets its form at
// the next start.

// Writes what is missing; false after a failure, which has been shown (the
// program goes on: a type without a form prints with its shipped layout).
bool EnsureDefaultPrintForms();

// A client made before a report had its shipped form gets it when it first
// works with the report: for each of the form types that the client's
// catalogue knows and for which it has no user form, the layout file (the
// template's, else the designed layout; a file the client has is kept) and
// its row. Repeating it adds nothing. The number of forms added; raises a
// DbError when a file or the row cannot be written.
int EnsureClientDefaultPrintForms(const QList<int>& formTypes);
