/*
 * Test helpers that locate the source tree, copy directory trees, detect CI, and give each test
 * process its own window directory by setting DOMVERA_WINDIR, which child processes inherit.
 */
#include "support/testdirs.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QtGlobal>

namespace testsupport {

QString sourceDir() {
    const QString fromEnvironment = qEnvironmentVariable("DOMVERA_SOURCE_DIR");
    // An empty variable counts as unset, so the compiled-in path is used.
    return fromEnvironment.isEmpty() ? QStringLiteral(DOMVERA_TEST_SOURCE_DIR) : fromEnvironment;
}

void copyTree(const QString& from, const QString& to) {
    // Emptying first matters because QFile::copy will not overwrite an existing file.
    QDir(to).removeRecursively();
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    QDir().mkpath(to);
    while (it.hasNext()) {
        const QString path = it.next();
        // Keeps each entry's path relative to the source: from "/a" and entry "/a/b/c" give to +
        // "/b/c".
        const QString target = to + path.mid(from.size());
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else
            QFile::copy(path, target);
    }
}

bool runningInCi() {
    return qEnvironmentVariable("CI") == QLatin1String("true");
}

PrivateWindowDirectory::PrivateWindowDirectory() {
    // A value already present, including one inherited from a parent test, is kept and no
    // temporary directory is made.
    if (!qEnvironmentVariableIsEmpty("DOMVERA_WINDIR"))
        return;
    m_dir.emplace();
    // If the temporary directory could not be created, the variable stays unset.
    if (m_dir->isValid())
        qputenv("DOMVERA_WINDIR", QFile::encodeName(m_dir->path()));
}

} // namespace testsupport
