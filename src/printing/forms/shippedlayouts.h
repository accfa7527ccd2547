#pragma once

#include <QByteArray>
#include <QString>

namespace report {
class Report;
}

// The layout files of the shipped print forms ("ORM" + the type + 1) that an
// earlier version wrote: where the firm never changed one, it takes the
// current design, so a correction of a shipped form reaches the clients
// that use it. Only a file that is byte for byte what the earlier version
// wrote counts as unchanged; any other file is the firm's own and stays.

// The layout the earlier version wrote for the report class's shipped form
// (its catalogue name as the title), or an empty array when this version
// changed nothing in that design.
QByteArray PreviousShippedLayout(const QString& reportClass, const QString& title);

// Renews the file at the path when it is an unchanged shipped form of an
// earlier version; true when it was written. A file that cannot be written
// raises a DbError naming it.
bool RenewShippedLayout(const QString& path);
