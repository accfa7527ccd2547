#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

// The layout files of the shipped print forms ("ORM" + the type + 1) that an
// earlier version wrote: where the firm never changed one, it takes the
// current design, so a correction of a shipped form reaches the clients
// that use it, whichever earlier version made them. Only a file that reads
// as what an earlier version wrote counts as unchanged; any other file is
// the firm's own and stays.

// The layouts the earlier versions wrote for the report class's shipped form
// (its catalogue name as the title), the latest first; one for each version
// that changed that design since, none when no version did.
std::vector<QByteArray> EarlierShippedLayouts(const QString& reportClass, const QString& title);

// Renews the file at the path when it is an unchanged shipped form of an
// earlier version; true when it was written. A file that cannot be written
// raises a DbError naming it.
bool RenewShippedLayout(const QString& path);
