#include "datasafety/shippeddefinitions.h"

#include "core/files/filehelpers.h"
#include "core/files/filelookup.h"
#include "core/messages/syslog.h"
#include "platform/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

const QString kResourceDir = u":/definitions"_s;
// Earlier shipped versions, named after the file with a running number
// ("Kunden.exp.1").
const QString kEarlierDir = u":/earlierdefinitions"_s;

QStringList resourceLines(const QString& path) {
    QStringList lines;
    if (!ReadTextDataFile(path, lines))
        throw DbError(u"Die Definitionsdatei "_s + path + u" fehlt im Programm."_s);
    return lines;
}

// The line the path entries rewrite: the first that begins with "SFILE".
qsizetype sfileLine(const QStringList& lines) {
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines.at(i).startsWith(u"SFILE"_s))
            return i;
    return -1;
}

// Whether the client's lines are the earlier version's, but for the value
// of the "SFILE" line.
bool sameApartFromSfile(const QStringList& client, const QStringList& earlier) {
    if (client.size() != earlier.size())
        return false;
    const qsizetype sfile = sfileLine(earlier);
    if (sfile >= 0 && sfileLine(client) != sfile)
        return false;
    for (qsizetype i = 0; i < client.size(); ++i)
        if (i != sfile && client.at(i) != earlier.at(i))
            return false;
    return true;
}

// Renews the client's file when it is an earlier shipped version; true when
// it was renewed.
bool renewEarlierVersion(const QString& path, const QString& name) {
    // Most definitions never changed: their files are not read at all.
    const QStringList earlierFiles =
        QDir(kEarlierDir).entryList({name + u".*"_s}, QDir::Files, QDir::Name);
    if (earlierFiles.isEmpty())
        return false;
    QStringList client;
    // A write-protected definition stays as its owner protected it.
    if (!QFileInfo(path).isWritable() || !ReadTextDataFile(path, client))
        return false;
    for (const QString& earlierFile : earlierFiles) {
        if (!sameApartFromSfile(client, resourceLines(kEarlierDir + u'/' + earlierFile)))
            continue;
        QStringList current = resourceLines(kResourceDir + u'/' + name);
        const qsizetype clientSfile = sfileLine(client);
        const qsizetype currentSfile = sfileLine(current);
        if (clientSfile >= 0 && currentSfile >= 0)
            current[currentSfile] = client.at(clientSfile);
        if (!WriteTextDataFile(path, current))
            throw DbError(u"Die Definitionsdatei "_s + path + u" kann nicht geschrieben werden."_s);
        WriteLog(u"Definition erneuert: "_s + QFileInfo(path).fileName());
        return true;
    }
    return false;
}

} // namespace

QStringList ShippedDefinitionNames() {
    return QDir(kResourceDir).entryList(QDir::Files, QDir::Name);
}

QStringList EnsureShippedDefinitions(const QString& dir) {
    QStringList written;
    if (dir.isEmpty())
        return written;
    for (const QString& name : ShippedDefinitionNames()) {
        const QString existing = FindFileIgnoringCase(dir, name);
        if (!existing.isEmpty()) {
            if (renewEarlierVersion(existing, name))
                written.append(name);
            continue;
        }
        if (!EnsureDirectory(dir))
            throw DbError(u"Das Verzeichnis "_s + dir + u" kann nicht erstellt werden."_s);
        QFile shipped(kResourceDir + u'/' + name);
        const QString target = QDir(dir).filePath(name);
        if (!shipped.open(QIODevice::ReadOnly) ||
            WriteDataFile(target, shipped.readAll()) != DataFileWrite::Written)
            throw DbError(u"Die Definitionsdatei "_s + target +
                          u" kann nicht geschrieben werden."_s);
        written.append(name);
    }
    return written;
}
