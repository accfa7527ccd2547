#pragma once

#include <QString>
#include <cerrno>

// Why the system refused to create or write a file, in the user's words
// ("Grund: Der Datenträger ist voll."), from the error number (errno) the
// refused call left; empty for 0. Take the number right after the call,
// with errno cleared before it: a later call may overwrite it.
QString FileFailureReason(int errorNumber);

// A message on a file that could not be created or written, with the
// reason on a line of its own when one is known.
QString WithFileFailureReason(const QString& message, int errorNumber);

// The reason of the first refused step on one file: each step runs with
// errno cleared before it, and the number the first refused one left is
// kept, so that the message names the cause also when the failure shows
// only at the flush of a buffered write.
class FileFailure {
public:
    // Runs the step (a callable giving true on success); false when refused.
    template <class Step> bool check(Step&& step) {
        errno = 0;
        const bool ok = step();
        if (!ok)
            refused(errno);
        return ok;
    }
    // A step refused elsewhere, with the error number it left (0: none known).
    void refused(int errorNumber) {
        if (m_error == 0)
            m_error = errorNumber;
        m_failed = true;
    }
    bool failed() const { return m_failed; }
    int error() const { return m_error; }
    // The message with the reason on a line of its own, when one is known.
    QString withReason(const QString& message) const {
        return WithFileFailureReason(message, m_error);
    }

private:
    int m_error = 0;
    bool m_failed = false;
};
