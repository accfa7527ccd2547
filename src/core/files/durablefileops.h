#pragma once

#include <QString>

// The file operations that work which must survive a crash is built from.

// Brings a file's or a directory's content to the disk; false when it could
// not be opened or synced.
bool SyncToDisk(const QString& path, bool directory);
// Whether anything has this path, also a link that leads nowhere.
bool PathExists(const QString& path);
// Renames within one file system, over an existing file in one step.
bool RenameOver(const QString& from, const QString& to);
