/*
 * Installs the shipped manual pages (the Handbuch and Help trees below shippedDir) into the
 * program directory without overwriting pages a user has changed. A state file there holds the
 * installed version, a stamp over all shipped content, and the SHA-256 hex of each page as last
 * written. InstallManual reads that state and uses version and stamp to decide whether there is
 * anything to do. It then writes, keeps or removes pages by comparing their disk hashes with the
 * recorded ones, and rewrites the state last.
 */
#include "core/files/manualinstall.h"

#include "core/files/filehelpers.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString StateFile = u"Handbuch/Installation.txt"_s;

struct InstalledState {
    QString version;
    QString stamp;
    // A page counts as the program's own only while its disk hash equals the value here; pages
    // kept as the user's are never entered.
    QHash<QString, QByteArray> files; // relative path -> hash of what was written
};

QByteArray hashOf(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// A missing or unreadable state file gives an empty state, so the empty version forces a full run
// and any page already present counts as the user's. Lines with an unknown key or the wrong field
// count are ignored.
InstalledState readState(const QString& path) {
    InstalledState state;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return state;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const QStringList parts = line.split(u'\t');
        if (parts.size() == 2 && parts[0] == u"version")
            state.version = parts[1];
        else if (parts.size() == 2 && parts[0] == u"stamp")
            state.stamp = parts[1];
        else if (parts.size() == 3 && parts[0] == u"file")
            state.files.insert(parts[1], parts[2].toLatin1());
    }
    return state;
}

// Names are sorted so the same state always gives the same text; QSaveFile replaces the old file
// only on commit, so a failed write leaves the previous state.
bool writeState(const QString& path, const InstalledState& state) {
    QString text = u"version\t%1\nstamp\t%2\n"_s.arg(state.version, state.stamp);
    QStringList names = state.files.keys();
    names.sort();
    for (const QString& name : std::as_const(names))
        text += u"file\t%1\t%2\n"_s.arg(name, QString::fromLatin1(state.files.value(name)));
    QSaveFile file(path);
    return QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly) &&
           file.write(text.toUtf8()) >= 0 && file.commit();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

// Compares dot-separated parts as integers, a missing or non-numeric part counting as 0: "2.10"
// against "2.9" gives 1, and "1.0" against "1" gives 0.
int CompareManualVersions(const QString& a, const QString& b) {
    const QStringList left = a.split(u'.');
    const QStringList right = b.split(u'.');
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        const int l = i < left.size() ? left[i].toInt() : 0;
        const int r = i < right.size() ? right[i].toInt() : 0;
        if (l != r)
            return l < r ? -1 : 1;
    }
    return 0;
}

ManualInstallReport InstallManual(const QString& shippedDir, const QString& programDir,
                                  const QString& version) {
    ManualInstallReport report;
    QDir target(programDir);
    // The shipped files and a stamp over all of them.
    QHash<QString, QByteArray> shipped;
    QStringList names;
    for (const QString& folder : {u"Handbuch"_s, u"Help"_s}) {
        QDirIterator it(shippedDir + u'/' + folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString relative = QDir(shippedDir).relativeFilePath(path);
            shipped.insert(relative, file.readAll());
            names << relative;
        }
    }
    names.sort();
    // Each sorted relative name is followed by the hex hash of its content, so a changed, added or
    // removed page changes the stamp even when the version stays.
    QCryptographicHash stampHash(QCryptographicHash::Sha256);
    for (const QString& name : std::as_const(names)) {
        stampHash.addData(name.toUtf8());
        stampHash.addData(hashOf(shipped.value(name)));
    }
    const QString stamp = QString::fromLatin1(stampHash.result().toHex());

    const InstalledState old = readState(target.filePath(StateFile));
    if (!old.version.isEmpty()) {
        const int order = CompareManualVersions(version, old.version);
        // An older program started on a newer installation keeps the newer manual.
        if (order < 0 || (order == 0 && old.stamp == stamp)) {
            report.upToDate = true;
            return report;
        }
    }

    InstalledState now;
    now.version = version;
    for (const QString& name : std::as_const(names)) {
        const QString path = target.filePath(name);
        const QByteArray& bytes = shipped[name];
        if (QFileInfo::exists(path)) {
            const std::optional<QByteArray> onDisk = Sha256OfFile(path);
            // A page whose hash cannot be read, was never recorded, or differs from the record is
            // the user's: it is left alone and left out of the new state.
            const bool ours = onDisk && old.files.value(name) == *onDisk;
            if (!ours) {
                report.keptAsUsers << name;
                continue;
            }
            if (*onDisk == hashOf(bytes)) {
                now.files.insert(name, *onDisk);
                continue;
            }
        }
        // Reached for a missing page and for an unchanged page of ours whose shipped content
        // differs.
        if (writeFile(path, bytes)) {
            now.files.insert(name, hashOf(bytes));
            report.written << name;
        } else {
            report.failed << name;
        }
    }
    // Pages an earlier manual shipped: gone when unchanged, kept when edited.
    for (auto it = old.files.cbegin(); it != old.files.cend(); ++it) {
        if (shipped.contains(it.key()))
            continue;
        const QString path = target.filePath(it.key());
        // Only a page still matching its recorded hash is deleted; one that stays is simply
        // dropped from the state.
        if (Sha256OfFile(path) == it.value() && QFile::remove(path))
            report.removed << it.key();
    }
    // A failed file is tried again at the next start.
    now.stamp = report.failed.isEmpty() ? stamp : QString();
    if (!writeState(target.filePath(StateFile), now))
        report.failed << StateFile;
    return report;
}
