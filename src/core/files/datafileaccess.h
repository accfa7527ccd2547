#pragma once

#include <QString>

// Gives a file of client data (a backup archive, a copy of one) the access of
// the database files: read and write for the owner, read for the group,
// nothing for others, less what the process's file-creation mask takes
// away. True when it was set.
bool RestrictToDataFileAccess(const QString& name);
