#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

// A restore unpacks every file of its archives beside the target before the
// old files leave it: the disk must take the whole new set while the old one
// still lies there. Asked before anything is unpacked, so that a disk too
// small is named with the sizes instead of running full half-way.

// The room on the disk that holds a folder.
struct DiskRoom {
    QByteArray disk;       // tells disks apart: folders on one disk share its room
    qint64 available = -1; // bytes this user may still write; -1: not known
    qint64 blockSize = 0;  // a file takes whole blocks; 0: not known
};
DiskRoom DiskRoomOf(const QString& folder);
// For tests: what DiskRoomOf answers instead of the system; empty: the
// system. Returns the probe set before.
using DiskRoomProbe = std::function<DiskRoom(const QString& folder)>;
DiskRoomProbe SetDiskRoomProbe(DiskRoomProbe probe);

// The files a restore unpacks for one target directory into the folder
// that holds its staging directory.
struct UnpackedFiles {
    QString target;
    QString folder;
    QList<qint64> sizes;
};
// Why the unpacked files do not fit: the first disk whose room is smaller
// than the whole blocks its files take, named by the target directories on
// it, with the bytes needed and free. Empty when every disk has room or
// its room is not known.
QString MissingRoom(const QList<UnpackedFiles>& unpacked);
