/*
 * Builds, parses and classifies backup archive names of the form prefix, dd.MM.yyyy date, "v", a
 * three-digit sequence, "." and an extension. NextArchiveName scans the target directory for the
 * day's highest sequence under either extension and hands out the next one. BackupArchiveDate,
 * BackupRowKey and DescribeBackupFile read parts of a name back out by fixed character positions,
 * which assume a two-character prefix. The remaining checks test a name's form or extension.
 */
#include "datasafety/archivenames.h"

#include "core/messages/messages.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

constexpr int kLastSequence = 999;
constexpr int kCurrentNameLength = 20;

// Returns -1 when no file matches, so the day's first name gets sequence 000.
int highestSequence(const QString& dir, const QString& stem, const QString& ext) {
    int highest = -1;
    const QStringList names =
        QDir(dir).entryList({stem + u"v*."_s + ext}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        bool ok = false;
        // Characters 13 to 15 follow a two-character prefix, the ten-character date and "v". A
        // match whose three characters do not parse counts as 0.
        const int sequence = name.mid(13, 3).toInt(&ok);
        highest = qMax(highest, ok ? sequence : 0);
    }
    return highest;
}

} // namespace

bool NextArchiveName(const QString& targetDir, const QString& prefix, const QString& ext,
                     const QString& ext2, QString& name, QString& companion, const QDate& today) {
    const QString stem = prefix + today.toString(u"dd.MM.yyyy"_s);
    int highest = highestSequence(targetDir, stem, ext);
    if (!ext2.isEmpty())
        highest = qMax(highest, highestSequence(targetDir, stem, ext2));
    // A highest sequence of 999 means all numbers from 000 to 999 are taken.
    if (highest >= kLastSequence) {
        name.clear();
        companion.clear();
        ShowError(u"Für den "_s + today.toString(u"dd.MM.yyyy"_s) +
                  u" sind bereits 1000 Sicherungen dieser Art vorhanden.\r"_s +
                  u"Eine weitere Sicherungsdatei kann heute nicht angelegt werden!"_s);
        return false;
    }
    // Example: highest 4 with prefix "FB" on 08.12.2026 gives base "FB08.12.2026v005", and
    // extension CCB makes it FB08.12.2026v005.CCB.
    const QString base = stem + u'v' + QStringLiteral("%1").arg(highest + 1, 3, 10, QChar(u'0'));
    name = base + u'.' + ext;
    companion = ext2.isEmpty() ? QString() : base + u'.' + ext2;
    return true;
}

QDate BackupArchiveDate(const QString& archivePath) {
    const QFileInfo archive(archivePath);
    // The name's date is used only when the whole name has the archive form and the date is valid.
    // A name such as 31.02 falls back to the modification day.
    if (IsBackupArchiveName(archive.fileName()))
        if (const QDate named = QDate::fromString(archive.fileName().mid(2, 10), u"dd.MM.yyyy"_s);
            named.isValid())
            return named;
    return archive.lastModified().date();
}

// Example: "FB08.12.2026v005.CCB" gives "2026" + "12" + "08" + "v005" = "20261208v005", which
// sorts chronologically as text.
QString BackupRowKey(const QString& archiveName) {
    return archiveName.mid(8, 4) + archiveName.mid(5, 2) + archiveName.mid(2, 2) +
           archiveName.mid(12, 4);
}

QString DescribeBackupFile(const QString& archiveName) {
    static const QList<std::pair<QChar, QString>> kinds = {
        {u'B', u"Datenbanken "_s},
        {u'A', u"Datenablage "_s},
        {u'E', u"Import/Export-Einstellungen "_s},
        {u'T', u"Textbausteine "_s},
        {u'L', u"Formular-Layouts "_s},
        {u'M', u"Mahntexte "_s},
    };
    // Only 20-character names are described. The kind is the last character, compared
    // case-sensitively.
    if (archiveName.size() == kCurrentNameLength) {
        for (const auto& [letter, text] : kinds)
            if (archiveName.back() == letter)
                return text + u"vom "_s + archiveName.mid(2, 10) + u" Version "_s +
                       archiveName.mid(13, 3);
    }
    return u"Unbekanntes Sicherungsformat"_s;
}

bool IsBackupArchiveName(const QString& name) {
    // Accepts any uppercase kind letter, while IsBackupArchiveFile accepts only its six extensions
    // but in any case.
    static const QRegularExpression form(u"^FB\\d\\d\\.\\d\\d\\.\\d{4}v\\d{3}\\.CC[A-Z]$"_s);
    return form.match(name).hasMatch();
}

bool IsBackupArchiveFile(const QString& fileName) {
    static const QStringList kinds{u"CCB"_s, u"CCA"_s, u"CCL"_s, u"CCE"_s, u"CCM"_s, u"CCT"_s};
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot >= 0 && kinds.contains(fileName.mid(dot + 1), Qt::CaseInsensitive);
}

bool MatchesBackupKind(const QString& name, const QString& ext, const QString& ext2) {
    // The extension may appear anywhere in the name. An empty extension never matches.
    return (!ext.isEmpty() && name.contains(ext)) || (!ext2.isEmpty() && name.contains(ext2));
}
