/*
 * Thin POSIX wrappers for crash-safe work: fsync through a read-only descriptor (O_DIRECTORY for a
 * directory, so that a rename's entry reaches the disk), an existence test by lstat that also
 * counts dangling links, and rename, which replaces an existing target in one step within one file
 * system.
 */
#include "core/files/durablefileops.h"

#include <QByteArray>
#include <QFile>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool SyncToDisk(const QString& path, bool directory) {
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_CLOEXEC | (directory ? O_DIRECTORY : 0));
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

bool PathExists(const QString& path) {
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

bool RenameOver(const QString& from, const QString& to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}
