#pragma once

#include <QString>
#include <QStringList>

// The import and export definitions that come with the program: one for
// every import entry and every export the menus name. A client's
// import/export directory receives those it lacks (names compared without
// regard to case). A file that is there is the user's own and is never
// replaced, with one exception: a file that is still word for word an
// earlier shipped version (its "SFILE" line aside, which the path entries
// set) takes the current one, keeping that "SFILE" line. So a mended
// shipped definition reaches the clients that never changed theirs.

// The names of the shipped files.
QStringList ShippedDefinitionNames();
// Writes the missing ones into dir and renews those still in an earlier
// shipped version; the names written. Raises DbError when one cannot be
// written.
QStringList EnsureShippedDefinitions(const QString& dir);
