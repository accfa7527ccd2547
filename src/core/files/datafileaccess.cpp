/*
 * Sets a file's permission bits to owner read-write and group read, less the process's
 * file-creation mask, which is read from the process status file where that exists.
 */
#include "core/files/datafileaccess.h"

#include <QByteArray>
#include <QFile>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// The file-creation mask, read without changing it where the system tells it.
mode_t currentUmask() {
    QFile status(u"/proc/self/status"_s);
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                // The field is octal: "Umask:\t0022" gives 0022, so the mode set becomes 0640 &
                // ~0022 = 0640.
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(mask);
            }
        }
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

} // namespace

bool RestrictToDataFileAccess(const QString& name) {
    constexpr mode_t dataFileMode = S_IRUSR | S_IWUSR | S_IRGRP;
    return ::chmod(QFile::encodeName(name).constData(), dataFileMode & ~currentUmask()) == 0;
}
