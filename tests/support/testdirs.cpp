#include "support/testdirs.h"

#include <QByteArray>
#include <QFile>
#include <QtGlobal>

namespace testsupport {

QString sourceDir() {
    const QString fromEnvironment = qEnvironmentVariable("DOMVERA_SOURCE_DIR");
    return fromEnvironment.isEmpty() ? QStringLiteral(DOMVERA_TEST_SOURCE_DIR) : fromEnvironment;
}

bool runningInCi() {
    return qEnvironmentVariable("CI") == QLatin1String("true");
}

PrivateWindowDirectory::PrivateWindowDirectory() {
    if (!qEnvironmentVariableIsEmpty("DOMVERA_WINDIR"))
        return;
    m_dir.emplace();
    if (m_dir->isValid())
        qputenv("DOMVERA_WINDIR", QFile::encodeName(m_dir->path()));
}

} // namespace testsupport
