#pragma once

#include <QString>

namespace table {

// An advisory lock on a file that the system drops when its holder ends,
// however it ends (also kill -9). Shared holds coexist; an exclusive hold
// excludes every other hold, also another one of this process.
class FileLock {
public:
    explicit FileLock(QString fileName); // the file is created when missing
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    const QString& fileName() const { return m_fileName; }
    // False when the file cannot be opened or another holder is in the way.
    bool tryLockShared() { return lock(false, false); }
    bool tryLockExclusive() { return lock(true, false); }
    // Waits for the other holders; false only when the file cannot be used.
    bool lockShared() { return lock(false, true); }
    bool lockExclusive() { return lock(true, true); }
    void unlock();
    // With an exclusive hold: removes the file while the hold lasts, then
    // lets go, so that no lock file stays behind. Another process that opened
    // the file before finds it gone once it holds it, and takes the file of
    // that name anew. Without one it only lets go.
    void unlockAndRemove();
    // Whether the last lock failed because the file could not be opened or
    // created (a folder without write access), not because of another holder.
    bool fileUnusable() const { return m_unusable; }

private:
    bool open();
    void close();
    bool lock(bool exclusive, bool wait);
    // Whether the file name still names the open file.
    bool stillNamed() const;

    QString m_fileName;
    int m_fd = -1;
    bool m_unusable = false;
    bool m_exclusive = false; // an exclusive hold is in force
};

} // namespace table
