#pragma once

#include <QString>

// Why the system refused to create or write a file, in the user's words
// ("Grund: Der Datenträger ist voll."), from the error number (errno) the
// refused call left; empty for 0. Take the number right after the call,
// with errno cleared before it: a later call may overwrite it.
QString FileFailureReason(int errorNumber);

// A message on a file that could not be created or written, with the
// reason on a line of its own when one is known.
QString WithFileFailureReason(const QString& message, int errorNumber);
