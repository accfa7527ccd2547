#pragma once

#include "support/peers.h"
#include "support/testdirs.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace ftptest {

// Whether the FTP peer can run here; under CI it must.
inline bool FtpPeerAvailable() {
    return testsupport::PythonModuleAvailable(QStringLiteral("pyftpdlib"));
}

// pyftpdlib on 127.0.0.1 at a free port over a temporary root, started by the
// test and stopped by its process id.
class FtpPeer {
public:
    struct Options {
        QString user = QStringLiteral("hausmeister");
        QString password = QStringLiteral("Geheim-123");
        int bytesPerSecond = 0; // throttles every data connection
    };
    FtpPeer() : FtpPeer(Options{}) {}
    explicit FtpPeer(const Options& options)
        : user(options.user), password(options.password), m_bytesPerSecond(options.bytesPerSecond) {
        start();
    }
    // Starts the server again over the same root (at another port), as a
    // server that comes back after it went down.
    bool restart() {
        stop();
        start();
        return m_ready;
    }
    ~FtpPeer() { stop(); }
    FtpPeer(const FtpPeer&) = delete;
    FtpPeer& operator=(const FtpPeer&) = delete;

    void stop() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        // pyftpdlib answers SIGTERM only after a second: a stopped server
        // is what the tests want anyway.
        m_process.kill();
        m_process.waitForFinished(3000);
    }
    bool ready() const { return m_ready; }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(port); }
    QString root() const { return m_root.path(); }
    QString path(const QString& name) const { return m_root.filePath(name); }
    // Every command line the server received.
    QByteArray commands() const {
        QFile file(commandLog());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QString errors() { return QString::fromLocal8Bit(m_process.readAllStandardError()); }

    int port = 0;
    QString user;
    QString password;

private:
    void start() {
        m_ready = false;
        port = 0;
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        // The server binds a port the system hands out and names it: a port
        // picked here first could be taken by a passive data connection of an
        // FTP test running beside this one before the server binds it.
        m_process.start(
            QStringLiteral("/usr/bin/python3"),
            {testsupport::sourceDir() + QStringLiteral("/tests/datasafety/ftpserver.py"),
             QStringLiteral("0"), m_root.path(), user, password, QString::number(m_bytesPerSecond),
             commandLog()});
        QByteArray output;
        while (!m_ready && m_process.waitForReadyRead(15000)) {
            output += m_process.readAllStandardOutput();
            const qsizetype at = output.indexOf("ready ");
            const qsizetype end = output.indexOf('\n', at);
            if (at >= 0 && end > at) {
                port = output.mid(at + 6, end - at - 6).trimmed().toInt();
                m_ready = port > 0;
            }
        }
    }
    QString commandLog() const { return m_logDir.filePath(QStringLiteral("commands.log")); }

    QTemporaryDir m_root;
    QTemporaryDir m_logDir;
    QProcess m_process;
    int m_bytesPerSecond = 0;
    bool m_ready = false;
};

} // namespace ftptest

// Skips a test without the FTP peer; under CI the peer must be there.
#define REQUIRE_FTP_PEER()                                                                         \
    do {                                                                                           \
        if (!ftptest::FtpPeerAvailable()) {                                                        \
            if (testsupport::runningInCi())                                                        \
                FAIL() << "python3-pyftpdlib fehlt";                                               \
            GTEST_SKIP() << "python3-pyftpdlib fehlt";                                             \
        }                                                                                          \
    } while (false)
