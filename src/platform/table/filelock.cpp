#include "platform/table/filelock.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace table {

FileLock::FileLock(QString fileName) : m_fileName(std::move(fileName)) {}

FileLock::~FileLock() {
    close();
}

bool FileLock::open() {
    if (m_fd >= 0)
        return true;
    m_fd = ::open(QFile::encodeName(m_fileName).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0660);
    return m_fd >= 0;
}

void FileLock::close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_exclusive = false;
}

bool FileLock::stillNamed() const {
    struct stat held = {};
    struct stat named = {};
    return ::fstat(m_fd, &held) == 0 &&
           ::stat(QFile::encodeName(m_fileName).constData(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// Locks of the open file description (not of the process), so that two holds
// in one process exclude each other like two workstations do.
bool FileLock::lock(bool exclusive, bool wait) {
    for (;;) {
        m_unusable = false;
        if (!open()) {
            m_unusable = true;
            return false;
        }
        struct flock hold = {};
        hold.l_type = exclusive ? F_WRLCK : F_RDLCK;
        hold.l_whence = SEEK_SET;
        int result = 0;
        do
            result = ::fcntl(m_fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &hold);
        while (result != 0 && errno == EINTR);
        if (result != 0)
            return false;
        // The holder before removed the file on letting go: a hold on it
        // would exclude nobody who opens the name now.
        if (stillNamed()) {
            m_exclusive = exclusive;
            return true;
        }
        close();
    }
}

void FileLock::unlockAndRemove() {
    if (m_exclusive)
        ::unlink(QFile::encodeName(m_fileName).constData());
    close();
}

void FileLock::unlock() {
    if (m_fd < 0)
        return;
    struct flock hold = {};
    hold.l_type = F_UNLCK;
    hold.l_whence = SEEK_SET;
    ::fcntl(m_fd, F_OFD_SETLK, &hold);
    m_exclusive = false;
}

} // namespace table
