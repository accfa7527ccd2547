/*
 * Checks, before a restore unpacks anything, whether each disk can take its files. DiskRoomOf asks
 * QStorageInfo, or an installed probe, for a folder's disk key, free bytes and block size.
 * MissingRoom groups targets by that key, adds up their sizes rounded up to whole blocks, and
 * reports the first disk that falls short.
 */
#include "datasafety/restoreroom.h"

#include "core/files/filefailure.h"
#include "datasafety/archiveformat.h"

#include <QStorageInfo>
#include <QStringList>
#include <cerrno>

using namespace Qt::StringLiterals;

namespace {

DiskRoomProbe& probe() {
    static DiskRoomProbe installed;
    return installed;
}

// Rounds up to whole blocks: 5000 bytes on 4096-byte blocks take (1 + 1) * 4096 = 8192. A size of
// 8192 stays 8192, and a block size of 0 leaves the size unchanged.
qint64 wholeBlocks(qint64 size, qint64 blockSize) {
    if (blockSize <= 0 || size % blockSize == 0)
        return size;
    return (size / blockSize + 1) * blockSize;
}

// The targets whose files go onto one disk, with the room they need together.
struct DiskNeed {
    DiskRoom room;
    QStringList targets;
    qint64 needed = 0;
};

} // namespace

DiskRoom DiskRoomOf(const QString& folder) {
    if (probe())
        return probe()(folder);
    const QStorageInfo storage(folder);
    // An unreadable folder is keyed by its own path and gets room -1, so MissingRoom skips it.
    if (!storage.isValid() || !storage.isReady())
        return {folder.toUtf8(), -1, 0};
    return {storage.device() + '\n' + storage.rootPath().toUtf8(), storage.bytesAvailable(),
            storage.blockSize()};
}

DiskRoomProbe SetDiskRoomProbe(DiskRoomProbe replacement) {
    DiskRoomProbe previous = std::move(probe());
    probe() = std::move(replacement);
    return previous;
}

QString MissingRoom(const QList<UnpackedFiles>& unpacked) {
    QList<DiskNeed> disks;
    for (const UnpackedFiles& files : unpacked) {
        const DiskRoom room = DiskRoomOf(files.folder);
        DiskNeed* need = nullptr;
        for (DiskNeed& known : disks)
            if (known.room.disk == room.disk)
                need = &known;
        if (!need) {
            disks.append({room, {}, 0});
            // The pointer is used only until the next append, which may move the list's elements.
            need = &disks.last();
        }
        need->targets.append(files.target);
        for (const qint64 size : files.sizes)
            need->needed += wholeBlocks(size, need->room.blockSize);
    }
    for (const DiskNeed& need : disks) {
        if (need.room.available < 0 || need.needed <= need.room.available)
            continue;
        const QString where = need.targets.size() == 1
                                  ? u"In das Verzeichnis "_s + need.targets.first()
                                  : u"In die Verzeichnisse "_s + need.targets.join(u" und "_s);
        return WithFileFailureReason(where + u" können die Dateien der Sicherung nicht "
                                             u"entpackt werden!"_s,
                                     ENOSPC) +
               u" Entpackt brauchen sie %1 Bytes, frei sind nur %2 Bytes."_s.arg(
                   ByteCountText(need.needed), ByteCountText(need.room.available));
    }
    return {};
}
