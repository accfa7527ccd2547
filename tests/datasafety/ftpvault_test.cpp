/*
 * Tests FtpVaultTransfer against a real pyftpdlib server that FtpPeer starts for each test. It
 * covers uploads of an archive pair (a CCB archive and its CCA companion), AES-encrypted and sent
 * under a working name before a rename, as well as listings, downloads into BackupDir with
 * renumbering around local names, deletion, space limits, refused logins, aborts, a server
 * stopping, and killed processes. The fixture points BackupDir and LogFileName into the test's
 * temporary root, and startPeer fills the local settings record with the peer's address and
 * credentials. RecordingFtpObserver keeps what the transfer reports and can run a callback on each
 * progress tick. Kill tests rerun this binary filtered to a disabled child test, pass it the
 * settings through environment variables, and kill it once a file has grown past 100000 bytes.
 */
#include "archivefixture.h"
#include "core/files/aesfile.h"
#include "core/files/programdirs.h"
#include "core/framefixture.h"
#include "core/messages/syslog.h"
#include "datasafety/archiveformat.h"
#include "datasafety/archivenames.h"
#include "datasafety/cutoffruns.h"
#include "datasafety/databasesnapshot.h"
#include "datasafety/ftpvault.h"
#include "ftppeer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <functional>
#include <unistd.h>

using backuptest::ArchiveTest;
using ftptest::FtpPeer;
using namespace Qt::StringLiterals;

namespace {

// The key holds a non-ASCII character, and the upload test checks that it never shows in the
// protocol.
const QString kKey = u"Schlüssel-2026"_s;

// Records every report of a transfer so tests can compare protocol lines, state lines, status
// texts and progress after the run.
class RecordingFtpObserver : public FtpObserver {
public:
    void protocol(const QString& line) override { lines << line; }
    void stateLine(const QString& text) override { states << text; }
    void statusText(const QString& text) override { status << text; }
    void progressMaximum(qint64 value) override { maximum = value; }
    void progress(qint64 value) override {
        // Only ticks with a positive value count as movement, so a reset to zero at the start of a
        // file is not counted.
        if (value > 0)
            ++movingTicks;
        // onProgress runs inside the transfer, and the abort and server-stop tests use it to act
        // while data is moving.
        if (onProgress)
            onProgress(value);
    }
    // The protocol is joined into one text so a test can search all of it for the password or the
    // key.
    QString protocolText() const { return lines.join(u'\n'); }

    QStringList lines;
    QStringList states;
    QStringList status;
    // maximum stays -1 until the transfer calls progressMaximum.
    qint64 maximum = -1;
    int movingTicks = 0;
    std::function<void(qint64)> onProgress;
};

class FtpVaultTest : public ArchiveTest {
protected:
    void SetUp() override {
        ArchiveTest::SetUp();
        // This skips the test, or fails it under CI, when pyftpdlib is missing.
        REQUIRE_FTP_PEER();
        m_savedBackupDir = BackupDir;
        m_savedLog = LogFileName;
        // BackupDir ends in a slash because the tests join file names to it directly, as in
        // BackupDir + name.
        BackupDir = dir(u"backup"_s) + u'/';
        LogFileName = root(u"Syslog.txt"_s);
    }
    void TearDown() override {
        BackupDir = m_savedBackupDir;
        LogFileName = m_savedLog;
        ArchiveTest::TearDown();
    }
    // The messages of the log's lines, without their time and user.
    QStringList logMessages() const {
        // Blank lines are dropped, and section(u'>', 1) keeps everything after the first '>' of a
        // line.
        QStringList messages;
        for (const QByteArray& line : readBytes(LogFileName).split('\n'))
            if (!line.trimmed().isEmpty())
                messages << QString::fromLatin1(line.trimmed()).section(u'>', 1);
        return messages;
    }
    // Starts the peer and points the settings at it.
    std::unique_ptr<FtpPeer> startPeer(int bytesPerSecond = 0) {
        // Each peer gets its own temporary root and a port the system hands out, so tests never
        // share a vault.
        FtpPeer::Options options;
        options.bytesPerSecond = bytesPerSecond;
        auto peer = std::make_unique<FtpPeer>(options);
        // EXPECT rather than ASSERT lets the function still return the peer; the server's error
        // output is shown if it failed to start.
        EXPECT_TRUE(peer->ready()) << peer->errors().toStdString();
        settings.ftpHost = peer->host();
        settings.ftpUser = peer->user;
        settings.ftpPassword = peer->password;
        settings.ftpDirectory = u"tresor"_s;
        settings.cipherKey = kKey;
        // 10 MB is enough for every archive the tests build, except where a test lowers maxMB
        // itself.
        settings.maxMB = 10;
        return peer;
    }
    // A database archive and its companion of `bytes` incompressible bytes each.
    QString archivePair(qint64 bytes = 2000) {
        // A linear congruential generator seeded with 4711 supplies the high byte of each step, so
        // the data does not compress and the archive size stays close to `bytes`.
        QByteArray noise;
        quint32 state = 4711;
        for (qint64 i = 0; i < bytes; ++i) {
            state = state * 1103515245u + 12345u;
            noise.append(char(state >> 24));
        }
        const QString data = dir(u"data"_s);
        const QString ablage = dir(u"ablage"_s);
        writeFile(data, u"Kunden.DB"_s, noise);
        // The companion archive gets half as many bytes, so the two archives of the pair differ in
        // size.
        writeFile(ablage, u"Rechkopf.DB"_s, noise.left(bytes / 2));
        QString name;
        QString companion;
        // NextArchiveName picks the next free pair of names in BackupDir with prefix FB and
        // extensions CCB and CCA.
        EXPECT_TRUE(NextArchiveName(BackupDir, u"FB"_s, u"CCB"_s, u"CCA"_s, name, companion));
        backuptest::RecordingObserver observer;
        EXPECT_TRUE(
            WriteBackupArchive(u"*.*"_s, data, name, u"Tresor"_s, BackupDir, 240, observer));
        EXPECT_TRUE(
            WriteBackupArchive(u"*.*"_s, ablage, companion, u"Tresor"_s, BackupDir, 240, observer));
        // The result is the full path of the CCB archive; tests derive the companion from its base
        // name.
        return BackupDir + name;
    }
    // Puts an archive into the vault as an upload would.
    void intoVault(const FtpPeer& peer, const QString& archive, const QString& name,
                   const QString& key = kKey) {
        // The archive is encrypted directly into the server's root under its final name, without
        // FTP, as a finished upload would leave it.
        QDir().mkpath(peer.path(u"tresor"_s));
        ASSERT_TRUE(EncryptFileAes(archive, peer.path(u"tresor/"_s + name), key));
    }
    QByteArray decryptedFromVault(const FtpPeer& peer, const QString& name) {
        // The plain file is removed first, so a decryption that fails cannot return the bytes of
        // an earlier call.
        const QString plain = root(u"plain.bin"_s);
        QFile::remove(plain);
        EXPECT_TRUE(DecryptFileAes(peer.path(u"tresor/"_s + name), plain, kKey));
        return readBytes(plain);
    }
    QStringList vault(const FtpPeer& peer) {
        // Hidden files are listed too, because working names start with a dot; sorting by name
        // makes the lists comparable.
        return QDir(peer.path(u"tresor"_s)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    QStringList infos() const { return presenter.texts(MessagePresenter::Kind::Info); }
    QStringList choices(const FtpVaultTransfer& transfer) const {
        QStringList list;
        for (const FtpRow& row : transfer.rows())
            list << row.choice;
        return list;
    }
    // No temporary file of a transfer is left anywhere (the backups' empty
    // lock file is none).
    void expectNoTemporaryFiles() {
        // Download temporaries are named Ftptemp* in ProgramDir, and every dot file in BackupDir
        // except the lock counts as a leftover.
        EXPECT_TRUE(QDir(ProgramDir).entryList({u"Ftptemp*"_s}, QDir::Files).isEmpty());
        QStringList hidden = QDir(BackupDir).entryList({u".*"_s}, QDir::Files | QDir::Hidden);
        hidden.removeAll(BackupWorkLockName());
        EXPECT_TRUE(hidden.isEmpty()) << hidden.join(u' ').toStdString();
    }

    FtpSettingsRecord settings;
    RecordingFtpObserver observer;

private:
    QString m_savedBackupDir;
    QString m_savedLog;
};

} // namespace

TEST_F(FtpVaultTest, UploadSendsTheArchivePairIntoANewVaultDirectory) {
    auto peer = startPeer();
    const QString archive = archivePair();
    const QString name = QFileInfo(archive).fileName();
    const QString companion = QFileInfo(archive).completeBaseName() + u".CCA"_s;
    FtpVaultTransfer transfer(observer, settings);
    // prepareUpload finds the archive and its companion and marks both rows "Ja". runUpload turns
    // each sent row to "OK".
    ASSERT_TRUE(transfer.prepareUpload(archive));
    ASSERT_EQ(transfer.rows().size(), 2);
    // The comment as the restore list shows it, without the version.
    EXPECT_EQ(transfer.rows()[0].comment, u"Tresor");
    EXPECT_EQ(choices(transfer), (QStringList{u"Ja"_s, u"Ja"_s}));

    EXPECT_TRUE(transfer.runUpload());
    EXPECT_EQ(choices(transfer), (QStringList{u"OK"_s, u"OK"_s}));
    EXPECT_EQ(vault(*peer), (QStringList{companion, name}));
    EXPECT_EQ(decryptedFromVault(*peer, name), readBytes(archive));
    EXPECT_EQ(decryptedFromVault(*peer, companion), readBytes(BackupDir + companion));
    // From offset 4 on, the vault copy differs from the start of the archive, so the archive is
    // not stored in the clear behind a small header.
    EXPECT_NE(readBytes(peer->path(u"tresor/"_s + name)).mid(4, 84), readBytes(archive).left(84));
    EXPECT_TRUE(errors().isEmpty()) << errors().join(u'|').toStdString();
    EXPECT_EQ(infos(), QStringList{u"Datentransfer beendet"_s});
    EXPECT_EQ(observer.lines.mid(0, 4),
              (QStringList{u"FTP-Verbindung aktiv"_s, u"Freier Speicherplatz: 9 MB"_s,
                           u"Transfer zum Ftp-Server beginnt."_s, name + u" (OK)"_s}));
    EXPECT_TRUE(observer.lines.last().startsWith(u"Upload beendet: "_s));
    EXPECT_TRUE(observer.status.contains(u"Verbunden"_s));
    EXPECT_EQ(observer.states.first(), u"Daten werden versendet...");
    expectNoTemporaryFiles();
    // Neither the password nor the key reach the protocol.
    EXPECT_FALSE(observer.protocolText().contains(peer->password));
    EXPECT_FALSE(observer.protocolText().contains(kKey));
    // The vault directory did not exist on the server, so the upload created it with MKD.
    EXPECT_TRUE(peer->commands().contains("MKD tresor"));
    // Each archive is sent under its working name and renamed once all of it is there.
    const QByteArray work = VaultWorkName(name).toLatin1();
    const QByteArray commands = peer->commands();
    EXPECT_TRUE(commands.contains(QByteArray("STOR " + work + "\n")));
    EXPECT_TRUE(commands.contains(QByteArray("RNFR " + work + "\nRNTO " + name.toLatin1() + "\n")))
        << commands.toStdString();
    EXPECT_FALSE(commands.contains(QByteArray("STOR " + name.toLatin1())));
}

TEST_F(FtpVaultTest, UploadWithoutTheCompanionSendsOneRow) {
    auto peer = startPeer();
    const QString archive = archivePair();
    // Removing the companion leaves a single archive, so only one transfer starts and one line
    // reports "(OK)".
    QFile::remove(QFileInfo(archive).path() + u'/' + QFileInfo(archive).completeBaseName() +
                  u".CCA"_s);
    // FtpUploadArchives reads the global FtpSettings, so the test swaps in the peer's settings and
    // restores the old ones afterwards.
    const FtpSettingsRecord saved = FtpSettings;
    FtpSettings = settings;
    EXPECT_TRUE(FtpUploadArchives(archive, observer));
    FtpSettings = saved;
    EXPECT_EQ(vault(*peer), QStringList{QFileInfo(archive).fileName()});
    EXPECT_EQ(observer.lines.count(u"Transfer zum Ftp-Server beginnt."_s), 1);
    EXPECT_EQ(observer.lines.filter(u"(OK)"_s).size(), 1);
}

TEST_F(FtpVaultTest, DownloadRunForARestoreGivesTheFirstArchiveFetched) {
    auto peer = startPeer();
    const QString archive = archivePair();
    intoVault(*peer, archive, u"FB07.12.2026v000.CCB"_s);
    intoVault(*peer, archive, u"FB08.12.2026v001.CCB"_s);
    intoVault(*peer, archive, u"FB08.12.2026v001.CCA"_s);
    const FtpSettingsRecord saved = FtpSettings;
    FtpSettings = settings;
    QString name;
    // The callback marks the rows and returns true to go on; an empty optional declines. Rows come
    // newest first, so rows 0 and 1 are the v001 pair.
    const auto markNewest = [](FtpVaultTransfer& transfer) -> std::optional<bool> {
        transfer.setChoice(0, true);
        transfer.setChoice(1, true);
        return true;
    };
    EXPECT_TRUE(FtpDownloadArchives(u"CCB"_s, u"CCA"_s, observer, markNewest, name));
    // name returns the first archive fetched. The v001 pair leaves the vault and the older v000
    // archive stays there.
    EXPECT_EQ(name, u"FB08.12.2026v001.CCB");
    EXPECT_EQ(vault(*peer), QStringList{u"FB07.12.2026v000.CCB"_s});
    // Declining the list fetches nothing.
    EXPECT_FALSE(FtpDownloadArchives(
        u"CCB"_s, u"CCA"_s, observer, [](FtpVaultTransfer&) { return std::optional<bool>(); },
        name));
    // A declined list clears name, so a caller cannot restore an archive from an earlier call.
    EXPECT_TRUE(name.isEmpty());
    FtpSettings = saved;
    EXPECT_TRUE(QFileInfo::exists(BackupDir + u"FB08.12.2026v001.CCB"_s));
    EXPECT_FALSE(QFileInfo::exists(BackupDir + u"FB07.12.2026v000.CCB"_s));
}

// An archive pair fetched where an archive of its name lies already (here
// the companion only) takes the day's next free number, both archives alike;
// the local one keeps its content.
TEST_F(FtpVaultTest, ADownloadKeepsTheLocalArchiveOfTheSameName) {
    auto peer = startPeer();
    const QString archive = archivePair();
    const QString companion = QFileInfo(archive).completeBaseName() + u".CCA"_s;
    intoVault(*peer, archive, u"FB08.12.2026v001.CCB"_s);
    intoVault(*peer, BackupDir + companion, u"FB08.12.2026v001.CCA"_s);
    // A local v001 CCA and a local v002 CCB block those numbers. The fetched pair moves to v003,
    // the first number free for both, and the two local files keep their content.
    writeFile(BackupDir, u"FB08.12.2026v001.CCA"_s, "lokal");
    writeFile(BackupDir, u"FB08.12.2026v002.CCB"_s, "lokal");
    FtpVaultTransfer transfer(observer, settings);
    ASSERT_EQ(transfer.listDownloads(u"CCB"_s, u"CCA"_s), 2);
    transfer.setChoice(0, true);
    transfer.setChoice(1, true);
    EXPECT_TRUE(transfer.runDownload(false)) << errors().join(u'|').toStdString();
    EXPECT_EQ(readBytes(BackupDir + u"FB08.12.2026v001.CCA"_s), "lokal");
    EXPECT_EQ(readBytes(BackupDir + u"FB08.12.2026v002.CCB"_s), "lokal");
    EXPECT_FALSE(QFileInfo::exists(BackupDir + u"FB08.12.2026v001.CCB"_s));
    EXPECT_EQ(readBytes(BackupDir + u"FB08.12.2026v003.CCB"_s), readBytes(archive));
    EXPECT_EQ(readBytes(BackupDir + u"FB08.12.2026v003.CCA"_s), readBytes(BackupDir + companion));
    // firstFetched reports the name the archive got locally, not its name in the vault.
    EXPECT_EQ(transfer.firstFetched(), u"FB08.12.2026v003.CCB");
    expectNoTemporaryFiles();
}

TEST_F(FtpVaultTest, UploadStopsWhenTheVaultIsFull) {
    auto peer = startPeer();
    const QString archive = archivePair(200000);
    // 1 MB allowed, of which the vault's own files already take most.
    settings.maxMB = 1;
    QDir().mkpath(peer->path(u"tresor"_s));
    writeFile(peer->path(u"tresor"_s), u"FB01.12.2026v000.CCT"_s, QByteArray(850000, 'v'));
    FtpVaultTransfer transfer(observer, settings);
    ASSERT_TRUE(transfer.prepareUpload(archive));
    EXPECT_FALSE(transfer.runUpload());
    EXPECT_EQ(errors(), (QStringList{u"Nicht genügend Speicherplatz auf dem Server!"_s,
                                     u"Beim DatenTransfer ist ein Fehler aufgetreten!"_s}));
    // The first archive fails on space and the run stops before the companion, which keeps its
    // "Ja".
    EXPECT_EQ(choices(transfer), (QStringList{u"ERR"_s, u"Ja"_s}));
    EXPECT_EQ(vault(*peer), QStringList{u"FB01.12.2026v000.CCT"_s});
    EXPECT_TRUE(observer.lines.contains(u"Freier Speicherplatz: 0 MB"_s));

    // With no space at all even a small archive stays home.
    settings.maxMB = 0;
    // maxMB 0 alone must refuse the upload, so the filler file is removed and the vault is empty.
    QFile::remove(peer->path(u"tresor/FB01.12.2026v000.CCT"_s));
    presenter.boxes.clear();
    FtpVaultTransfer empty(observer, settings);
    ASSERT_TRUE(empty.prepareUpload(archive));
    EXPECT_FALSE(empty.runUpload());
    EXPECT_EQ(errors().first(), u"Nicht genügend Speicherplatz auf dem Server!");
    expectNoTemporaryFiles();
}

// The server answers and refuses the login ("530"): the message says so and
// points to the password, not to the internet connection.
TEST_F(FtpVaultTest, AWrongPasswordIsNamedAsARefusedLogin) {
    const QString refused = u"Der FTP-Server hat die Anmeldung abgelehnt!\rBitte prüfen Sie "
                            u"Benutzername und Passwort unter \"Ftp-Zugang einrichten\"."_s;
    // Each case gets a fresh peer and archive, and cleared boxes and protocol lines, so one case's
    // messages cannot satisfy the other's checks.
    for (const bool wrongUser : {false, true}) {
        SCOPED_TRACE(wrongUser ? "user" : "password");
        auto peer = startPeer();
        settings.ftpUser = wrongUser ? u"unbekannt"_s : peer->user;
        settings.ftpPassword = wrongUser ? peer->password : u"falsch-geraten"_s;
        presenter.boxes.clear();
        observer.lines.clear();
        const QString archive = archivePair();
        FtpVaultTransfer transfer(observer, settings);
        ASSERT_TRUE(transfer.prepareUpload(archive));
        EXPECT_FALSE(transfer.runUpload());
        EXPECT_EQ(errors(),
                  (QStringList{refused, u"Beim DatenTransfer ist ein Fehler aufgetreten!"_s}));
        EXPECT_TRUE(vault(*peer).isEmpty());
        EXPECT_FALSE(observer.protocolText().contains(u"falsch-geraten"_s));
        EXPECT_TRUE(observer.lines.contains(u"Der FTP-Server hat die Anmeldung abgelehnt!"_s))
            << observer.protocolText().toStdString();
        // The server's 530 reply reaches the protocol, while the guessed password checked just
        // above does not.
        EXPECT_TRUE(observer.protocolText().contains(u"530"_s))
            << "the server's words: " << observer.protocolText().toStdString();
        EXPECT_FALSE(observer.protocolText().contains(u"Keine FTP-Verbindung"_s));
        EXPECT_TRUE(observer.lines.last().startsWith(u"Upload fehlgeschlagen: "_s));
    }
}

// The log line of an upload that failed names the archives still to be sent:
// both after a refused login, the second when the vault had room for the
// first only.
TEST_F(FtpVaultTest, TheLogLineOfAFailedUploadNamesTheArchivesLeftUnsent) {
    const QString archive = archivePair(200000);
    const QString ccb = QFileInfo(archive).fileName();
    const QString cca = QFileInfo(archive).completeBaseName() + u".CCA"_s;
    // Sizes are taken from the plain archives and used to size the filler in the second case.
    const qint64 ccbSize = QFileInfo(archive).size();
    const qint64 ccaSize = QFileInfo(BackupDir + cca).size();
    const struct {
        const char* what;
        std::function<void(FtpPeer&)> setUp;
        QString message;
        QString unsent;
    } cases[] = {
        {"a refused login", [this](FtpPeer&) { settings.ftpPassword = u"falsch-geraten"_s; },
         u"Der FTP-Server hat die Anmeldung abgelehnt! Bitte prüfen Sie Benutzername und "
         u"Passwort unter \"Ftp-Zugang einrichten\"."_s,
         ccb + u", "_s + cca},
        {"room for the first archive only",
         [&](FtpPeer& peer) {
             // The filler leaves room within the 1 MB limit for the CCB plus half the CCA, so the
             // first archive goes and only the companion stays unsent.
             settings.maxMB = 1;
             QDir().mkpath(peer.path(u"tresor"_s));
             writeFile(peer.path(u"tresor"_s), u"FB01.12.2026v000.CCT"_s,
                       QByteArray(1000000 - ccbSize - ccaSize / 2, 'v'));
         },
         u"Nicht genügend Speicherplatz auf dem Server!"_s, cca},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto peer = startPeer();
        c.setUp(*peer);
        // The log is shared by both cases, so only the lines this run adds after `before` are
        // compared.
        const qsizetype before = logMessages().size();
        FtpVaultTransfer transfer(observer, settings);
        ASSERT_TRUE(transfer.prepareUpload(archive));
        EXPECT_FALSE(transfer.runUpload());
        // The log line is the message with its line break turned into a space, followed by the
        // unsent names in send order.
        EXPECT_EQ(logMessages().mid(before), QStringList{u"Tresor-Versand: "_s + c.message +
                                                         u" Nicht versandt: "_s + c.unsent + u'.'});
    }
}

// With the server down the printed protocol says that nothing was sent:
// why, and that the upload failed, never that it ended.
TEST_F(FtpVaultTest, AnUploadToAServerThatIsDownSaysSoInTheProtocol) {
    auto peer = startPeer();
    // Stopping the peer before the run leaves a port that nobody answers, so the connection fails.
    peer->stop();
    const QString archive = archivePair();
    FtpVaultTransfer transfer(observer, settings);
    ASSERT_TRUE(transfer.prepareUpload(archive));
    EXPECT_FALSE(transfer.runUpload());
    ASSERT_GE(observer.lines.size(), 2);
    EXPECT_EQ(observer.lines.first(), u"Keine FTP-Verbindung möglich!");
    EXPECT_TRUE(observer.lines.last().startsWith(u"Upload fehlgeschlagen: "_s))
        << observer.lines.last().toStdString();
    // No protocol line may say "beendet", whatever the failure.
    for (const QString& line : observer.lines)
        EXPECT_FALSE(line.contains(u"beendet"_s)) << line.toStdString();
    EXPECT_EQ(errors().last(), u"Beim DatenTransfer ist ein Fehler aufgetreten!");
}

TEST_F(FtpVaultTest, ListAndDownloadWithAndWithoutDeletion) {
    auto peer = startPeer();
    const QString archive = archivePair();
    const QByteArray bytes = readBytes(archive);
    // Three archives lie in the vault, next to index.html, a hidden dot file with an archive's
    // name, and a directory named like an archive.
    intoVault(*peer, archive, u"FB07.12.2026v003.CCB"_s);
    intoVault(*peer, archive, u"FB08.12.2026v000.CCB"_s);
    intoVault(*peer, archive, u"FB08.12.2026v001.CCL"_s);
    writeFile(peer->path(u"tresor"_s), u"index.html"_s, "<html>");
    writeFile(peer->path(u"tresor"_s), u".FB08.12.2026v009.CCB"_s, "versteckt");
    QDir().mkpath(peer->path(u"tresor/FB09.12.2026v000.CCB"_s));
    QDir(BackupDir).removeRecursively();
    QDir().mkpath(BackupDir);

    FtpVaultTransfer transfer(observer, settings);
    // Only the two plain CCB files become rows, newest first. index.html, the dot file, the CCL
    // archive and the directory are left out.
    ASSERT_EQ(transfer.listDownloads(u"CCB"_s, {}), 2);
    EXPECT_EQ(transfer.rows()[0].name, u"FB08.12.2026v000.CCB");
    // The comment is built from the archive name's date and version, and the size comes from the
    // server's listing.
    EXPECT_EQ(transfer.rows()[0].comment, u"Datenbanken vom 08.12.2026 Version 000");
    EXPECT_EQ(transfer.rows()[0].size,
              QFileInfo(peer->path(u"tresor/FB08.12.2026v000.CCB"_s)).size());
    EXPECT_EQ(transfer.rows()[1].name, u"FB07.12.2026v003.CCB");
    // Download rows start unmarked ("Nein"), unlike upload rows.
    EXPECT_EQ(choices(transfer), (QStringList{u"Nein"_s, u"Nein"_s}));
    EXPECT_EQ(observer.states.last(), u"Bitte Dateien markieren");
    // pyftpdlib refuses "LIST *.*": the plain listing follows.
    EXPECT_TRUE(peer->commands().contains("LIST *.*\n"));
    EXPECT_TRUE(peer->commands().contains("\nLIST\n"));

    // Running with nothing marked fails with an error and no transfer.
    EXPECT_FALSE(transfer.runDownload(false));
    EXPECT_EQ(errors(), QStringList{u"Sie haben keine Listeneinträge gewählt!"_s});

    // Only the older row is fetched, and without deletion the vault keeps all five entries that
    // QDir::Files counts.
    transfer.toggleChoice(1);
    EXPECT_TRUE(transfer.runDownload(false));
    EXPECT_EQ(choices(transfer), (QStringList{u"Nein"_s, u"OK"_s}));
    EXPECT_EQ(readBytes(BackupDir + u"FB07.12.2026v003.CCB"_s), bytes);
    EXPECT_EQ(transfer.firstFetched(), u"FB07.12.2026v003.CCB");
    EXPECT_EQ(vault(*peer).size(), 5);
    EXPECT_EQ(infos(), QStringList{u"Datenaustausch beendet"_s});

    // Again, keeping the local archive of the same name beside the fetched
    // one, and this time removing the vault copies.
    writeFile(BackupDir, u"FB07.12.2026v003.CCB"_s, "alt");
    // The local copy is opened to others, so the later checks show that fetched files take their
    // mode on their own and not from the file beside them.
    QFile::setPermissions(BackupDir + u"FB07.12.2026v003.CCB"_s,
                          QFile::permissions(BackupDir + u"FB07.12.2026v003.CCB"_s) |
                              QFileDevice::ReadOther);
    FtpVaultTransfer again(observer, settings);
    ASSERT_EQ(again.listDownloads(u"CCB"_s, {}), 2);
    again.setChoice(0, true);
    again.setChoice(1, true);
    // With deletion, both marked archives are fetched and then removed from the vault. The older
    // one is saved as v004 because a local v003 exists.
    EXPECT_TRUE(again.runDownload(true));
    EXPECT_EQ(readBytes(BackupDir + u"FB07.12.2026v003.CCB"_s), "alt");
    EXPECT_EQ(readBytes(BackupDir + u"FB07.12.2026v004.CCB"_s), bytes);
    EXPECT_EQ(readBytes(BackupDir + u"FB08.12.2026v000.CCB"_s), bytes);
    EXPECT_TRUE(
        observer.lines.contains(u"FB07.12.2026v003.CCB (OK, gespeichert als FB07.12.2026v004.CCB, "
                                u"da eine Sicherung dieses Namens schon vorhanden ist)"_s));
    // A fetched archive holds the whole client: as private as the databases,
    // also beside a copy that everybody could read.
    for (const QString& name : {u"FB07.12.2026v004.CCB"_s, u"FB08.12.2026v000.CCB"_s}) {
        const QFile::Permissions mode = QFile::permissions(BackupDir + name);
        // Other users get neither read nor write access, while group read stays, as for the
        // databases.
        EXPECT_EQ(mode & (QFileDevice::ReadOther | QFileDevice::WriteOther), 0);
        EXPECT_TRUE(mode & QFileDevice::ReadGroup);
    }
    EXPECT_EQ(again.firstFetched(), u"FB08.12.2026v000.CCB");
    // Only what was not a listed CCB remains in the vault.
    EXPECT_EQ(vault(*peer), (QStringList{u".FB08.12.2026v009.CCB"_s, u"FB08.12.2026v001.CCL"_s,
                                         u"index.html"_s}));
    EXPECT_TRUE(observer.lines.contains(u"FB07.12.2026v003.CCB vom Server gelöscht."_s));
    expectNoTemporaryFiles();
}

// A wrong key is blamed as such, not the archive, which the right key then
// fetches whole; the log gets one line of the failed run.
TEST_F(FtpVaultTest, AWrongKeyLeavesBothCopiesAsTheyWere) {
    auto peer = startPeer();
    const QString archive = archivePair();
    // The vault copy is encrypted with another key, so decrypting it with kKey must fail.
    intoVault(*peer, archive, u"FB08.12.2026v000.CCB"_s, u"anderer Schlüssel"_s);
    const QByteArray vaultBytes = readBytes(peer->path(u"tresor/FB08.12.2026v000.CCB"_s));
    writeFile(BackupDir, u"FB08.12.2026v000.CCB"_s, "lokal");
    // A stale temporary file of an earlier run is no obstacle.
    writeFile(ProgramDir, u"FtptempFB08.12.2026v000.CCB"_s, "alt");

    FtpVaultTransfer transfer(observer, settings);
    ASSERT_EQ(transfer.listDownloads(u"CCB"_s, u"CCA"_s), 1);
    transfer.setChoice(0, true);
    EXPECT_FALSE(transfer.runDownload(true));
    const QString wrongKey =
        u"Decrypt-Error:Die Datei FB08.12.2026v000.CCB im Tresor lässt sich mit dem eingestellten "
        u"Chiffrierschlüssel nicht entschlüsseln: Sie wurde mit einem anderen Schlüssel "
        u"verschlüsselt.\rTragen Sie unter \"Ftp-Zugang einrichten\" den Chiffrierschlüssel ein, "
        u"mit dem sie abgelegt wurde. Die Datei im Tresor bleibt unverändert."_s;
    // The error blames the key and not the archive, and its leading "Decrypt-Error:" is part of
    // the text the presenter receives.
    EXPECT_EQ(errors(),
              (QStringList{wrongKey, u"Beim Datenaustausch ist ein Fehler aufgetreten!"_s}));
    EXPECT_EQ(choices(transfer), QStringList{u"ERR"_s});
    // The local file of the same name and the vault copy both keep their bytes, and the stale
    // temporary is gone.
    EXPECT_EQ(readBytes(BackupDir + u"FB08.12.2026v000.CCB"_s), "lokal");
    EXPECT_EQ(readBytes(peer->path(u"tresor/FB08.12.2026v000.CCB"_s)), vaultBytes);
    EXPECT_TRUE(transfer.firstFetched().isEmpty());
    EXPECT_TRUE(observer.lines.contains(u"FB08.12.2026v000.CCB (ERR)"_s));
    expectNoTemporaryFiles();
    // A failed run writes exactly one log line: the message with its line break turned into a
    // space.
    EXPECT_EQ(logMessages(),
              QStringList{u"Tresor-Abruf: "_s + QString(wrongKey).replace(u'\r', u' ')});

    // The archive was sound all along: with its own key it comes whole.
    settings.cipherKey = u"anderer Schlüssel"_s;
    presenter.boxes.clear();
    FtpVaultTransfer again(observer, settings);
    ASSERT_EQ(again.listDownloads(u"CCB"_s, u"CCA"_s), 1);
    again.setChoice(0, true);
    EXPECT_TRUE(again.runDownload(false)) << errors().join(u'|').toStdString();
    EXPECT_EQ(readBytes(BackupDir + again.firstFetched()), readBytes(archive));
    // The log still holds only the failed run's line, so the successful second run added nothing.
    EXPECT_EQ(logMessages().size(), 1) << "a run that went through logs no failure";
}

TEST_F(FtpVaultTest, NothingToFetch) {
    auto peer = startPeer();
    QDir().mkpath(peer->path(u"tresor"_s));
    FtpVaultTransfer transfer(observer, settings);
    // An existing but empty vault gives zero rows and one message.
    EXPECT_EQ(transfer.listDownloads(u"CCB"_s, u"CCA"_s), 0);
    EXPECT_EQ(errors(), QStringList{u"Es stehen keine Dateien zum Download bereit!"_s});

    // A vault directory that does not exist is not created by a listing.
    presenter.boxes.clear();
    // A directory that does not exist on the server makes the listing fail first, then gives the
    // same no-files message, and the directory is not created.
    settings.ftpDirectory = u"fehlt"_s;
    FtpVaultTransfer missing(observer, settings);
    EXPECT_EQ(missing.listDownloads(u"CCB"_s, u"CCA"_s), 0);
    EXPECT_EQ(
        errors(),
        (QStringList{
            u"Listenabruf konnte nicht ausgeführt werden.\rÜberprüfen Sie, ob das eingestellte Zielverzeichnis\rauf Ihrem FTP-Server eingerichtet ist!"_s,
            u"Es stehen keine Dateien zum Download bereit!"_s}));
    EXPECT_FALSE(QFileInfo::exists(peer->path(u"fehlt"_s)));
}

TEST_F(FtpVaultTest, AbortDuringAnUpload) {
    // The peer is throttled to 256 KiB per second and the archive holds 1.5 million bytes, so the
    // upload would run for several seconds unless aborted.
    auto peer = startPeer(256 * 1024);
    const QString archive = archivePair(1500000);
    FtpVaultTransfer transfer(observer, settings);
    // The first positive progress tick aborts; the aborted() check calls abort only once.
    observer.onProgress = [&](qint64 done) {
        if (done > 0 && !transfer.aborted())
            transfer.abort();
    };
    ASSERT_TRUE(transfer.prepareUpload(archive));
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(transfer.runUpload());
    // The run must end within 4 seconds, well before the throttled transfer could finish.
    EXPECT_LT(clock.elapsed(), 4000);
    EXPECT_EQ(errors(), (QStringList{u"Der FTP-Transfer wurde abgebrochen"_s,
                                     u"Beim DatenTransfer ist ein Fehler aufgetreten!"_s}));
    EXPECT_EQ(choices(transfer), (QStringList{u"ERR"_s, u"Ja"_s}));
    EXPECT_TRUE(observer.lines.contains(u"Die Funktion wurde abgebrochen"_s));
    // No half-sent archive stays in the vault.
    EXPECT_TRUE(vault(*peer).isEmpty());
    expectNoTemporaryFiles();
}

TEST_F(FtpVaultTest, AbortDuringADownloadKeepsTheVaultCopy) {
    auto peer = startPeer(256 * 1024);
    const QString archive = archivePair(1500000);
    intoVault(*peer, archive, u"FB08.12.2026v000.CCB"_s);
    QDir(BackupDir).removeRecursively();
    FtpVaultTransfer transfer(observer, settings);
    ASSERT_EQ(transfer.listDownloads(u"CCB"_s, {}), 1);
    transfer.setChoice(0, true);
    observer.onProgress = [&](qint64 done) {
        if (done > 0 && !transfer.aborted())
            transfer.abort();
    };
    // Deletion is asked for, but an aborted download must neither remove the vault copy nor leave
    // a local file.
    EXPECT_FALSE(transfer.runDownload(true));
    EXPECT_EQ(errors().first(), u"Der FTP-Transfer wurde abgebrochen");
    EXPECT_EQ(errors().last(), u"Beim Datenaustausch ist ein Fehler aufgetreten!");
    EXPECT_FALSE(QFileInfo::exists(BackupDir + u"FB08.12.2026v000.CCB"_s));
    EXPECT_EQ(vault(*peer), QStringList{u"FB08.12.2026v000.CCB"_s});
    expectNoTemporaryFiles();
}

TEST_F(FtpVaultTest, TheServerStoppedMidRun) {
    auto peer = startPeer(256 * 1024);
    const QString archive = archivePair(1500000);
    FtpVaultTransfer transfer(observer, settings);
    // peer->stop() kills the server from inside the transfer at the first moving tick, as a server
    // going down mid-upload.
    observer.onProgress = [&](qint64 done) {
        if (done > 0)
            peer->stop();
    };
    ASSERT_TRUE(transfer.prepareUpload(archive));
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(transfer.runUpload());
    // The failure must be noticed within 10 seconds rather than waiting on a dead connection.
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(choices(transfer), (QStringList{u"ERR"_s, u"Ja"_s}));
    EXPECT_EQ(errors().last(), u"Beim DatenTransfer ist ein Fehler aufgetreten!");
    EXPECT_TRUE(observer.lines.contains(QFileInfo(archive).fileName() + u" (ERR)"_s));
    expectNoTemporaryFiles();
    // What the server got before it went down lies under the working name
    // alone: no archive of the vault is a part of one.
    const QString name = QFileInfo(archive).fileName();
    // The vault then holds only the working name, which a listing never shows as an archive.
    EXPECT_EQ(vault(*peer), QStringList{VaultWorkName(name)});

    // Back up, the server is tidied by the next upload, which sends both.
    observer.onProgress = nullptr;
    ASSERT_TRUE(peer->restart());
    // restart() binds a new port, so the host in the settings must be read again.
    settings.ftpHost = peer->host();
    FtpVaultTransfer again(observer, settings);
    ASSERT_TRUE(again.prepareUpload(archive));
    ASSERT_TRUE(again.runUpload()) << observer.protocolText().toStdString();
    EXPECT_EQ(vault(*peer), (QStringList{QFileInfo(archive).completeBaseName() + u".CCA"_s, name}));
    EXPECT_EQ(decryptedFromVault(*peer, name), readBytes(archive));
    // The next upload first removes the leftover under the working name and says so in the
    // protocol, then sends both archives.
    EXPECT_TRUE(observer.lines.contains(u"Unvollständige Übertragung von "_s + name +
                                        u" vom Server gelöscht."_s));
}

namespace {

// Starts the kill test's child (FtpVaultKillChild.DISABLED_<kind>) against
// the peer and kills it once `growing` holds more than 100000 bytes.
void runAndKillChild(const QString& kind, const FtpSettingsRecord& settings, const QString& archive,
                     const QString& growing) {
    // The child reads these variables, since a freshly started process has none of this test's
    // globals.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DOMVERA_FTPCHILD_HOST"_s, settings.ftpHost);
    env.insert(u"DOMVERA_FTPCHILD_PROGRAM"_s, ProgramDir);
    env.insert(u"DOMVERA_FTPCHILD_ARCHIVE"_s, archive);
    env.insert(u"DOMVERA_FTPCHILD_BACKUP"_s, BackupDir);
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The child is this same test binary, filtered to one disabled test that runs only because
    // disabled tests are switched on.
    child.start(QCoreApplication::applicationFilePath(),
                {u"--gtest_filter=FtpVaultKillChild.DISABLED_"_s + kind,
                 u"--gtest_also_run_disabled_tests"_s});
    ASSERT_TRUE(child.waitForStarted());
    QElapsedTimer waited;
    waited.start();
    // Polls every 10 ms until the file passes 100000 bytes, 30 seconds have passed, or the child
    // has ended on its own.
    while (QFileInfo(growing).size() <= 100000 && waited.elapsed() < 30000 &&
           child.state() == QProcess::Running)
        QThread::msleep(10);
    // The ASSERT returns only from this helper; the callers check HasFatalFailure before going on.
    ASSERT_GT(QFileInfo(growing).size(), 100000) << child.readAll().toStdString();
    // QProcess::kill sends SIGKILL on Unix, so the child gets no chance to tidy up, as with a real
    // crash.
    child.kill();
    child.waitForFinished();
}

// What the next start tells of runs cut off, with the time of day blanked;
// it logs what it tells into a log of the test's own.
QString nextStartMessage(const QString& log) {
    // The start-time cleanup logs into LogFileName, so the log is swapped for the duration of the
    // call and then put back.
    const QString savedLog = LogFileName;
    LogFileName = log;
    RemoveLeftoverBackupWorkAtStart();
    // The regex replaces the date and time of day in the message with "<Zeit>", so the expected
    // text does not depend on when the test runs.
    static const QRegularExpression when(u"vom \\d\\d\\.\\d\\d\\.\\d{4} um \\d\\d:\\d\\d Uhr"_s);
    QString message = TakeCutOffRunsMessage({}).replace(when, u"vom <Zeit>"_s);
    LogFileName = savedLog;
    return message;
}

} // namespace

// The uploading program killed: the archive in flight never shows under its
// name, the next start says that it is not in the vault, and the next upload
// leaves neither the server's part nor the local encrypted copy behind.
TEST_F(FtpVaultTest, AKilledUploadLeavesNoArchiveAndTheNextOneTidies) {
    auto peer = startPeer(256 * 1024);
    const QString archive = archivePair(1500000);
    const QString name = QFileInfo(archive).fileName();
    // Killed once the server holds part of the archive.
    runAndKillChild(u"Upload"_s, settings, archive, peer->path(u"tresor/"_s + VaultWorkName(name)));
    if (HasFatalFailure())
        return;
    // The next start tells that the archive is not in the vault, and logs it.
    EXPECT_EQ(nextStartMessage(root(u"Syslog.txt"_s)),
              u"Die Übertragung vom <Zeit> an den Datentresor wurde abgebrochen; %1 liegt nicht "
              u"im Tresor. Bitte senden Sie die Sicherung noch einmal."_s.arg(name));
    EXPECT_TRUE(readBytes(root(u"Syslog.txt"_s))
                    .contains("Abgebrochener Lauf: Die \xDC"
                              "bertragung vom "))
        << "the log says it too";
    // A second start tells nothing, so the note of a cut-off run is used up once it has been told.
    EXPECT_EQ(nextStartMessage(root(u"Syslog.txt"_s)), QString()) << "told once";
    EXPECT_FALSE(vault(*peer).contains(name));
    EXPECT_TRUE(IsBackupArchiveName(name));
    // Only dot files, that is working names, may stay in the vault after the kill.
    for (const QString& file : vault(*peer))
        EXPECT_TRUE(file.startsWith(u'.')) << file.toStdString();

    // No listing offers the part.
    FtpVaultTransfer list(observer, settings);
    // The leftover under the working name does not count as an archive in a listing.
    EXPECT_EQ(list.listDownloads(u"CCB"_s, u"CCA"_s), 0);

    FtpVaultTransfer again(observer, settings);
    ASSERT_TRUE(again.prepareUpload(archive));
    EXPECT_TRUE(again.runUpload()) << errors().join(u'|').toStdString();
    // The next upload removes the leftover and sends the pair, and no temporary file remains
    // locally.
    EXPECT_EQ(vault(*peer), (QStringList{QFileInfo(archive).completeBaseName() + u".CCA"_s, name}));
    expectNoTemporaryFiles();
}

// The downloading program killed: the next start names the archive chosen
// in the vault and says that it is not in the backup directory, also when
// it was to take another name there beside a local archive of its name;
// the log gets the same in one line, and no working file is left.
TEST_F(FtpVaultTest, AKilledDownloadIsToldAtTheNextStart) {
    auto peer = startPeer(256 * 1024);
    const QString archive = archivePair(1500000);
    // A single archive lies in the vault, so the child's choice of row 0 is this archive.
    const QString name = u"FB08.12.2026v005.CCB"_s;
    intoVault(*peer, archive, name);
    const struct {
        bool localOfTheName;
        QString told;
    } cases[] = {
        {false, u"Die Übertragung vom <Zeit> aus dem Datentresor wurde abgebrochen; %1 liegt nicht "
                u"im Sicherungsordner. Bitte rufen Sie die Sicherung noch einmal ab."_s.arg(name)},
        {true, u"Die Übertragung vom <Zeit> aus dem Datentresor wurde abgebrochen; %1 aus dem "
               u"Tresor wurde nicht als FB08.12.2026v006.CCB im Sicherungsordner abgelegt. Bitte "
               u"rufen Sie die Sicherung noch einmal ab."_s.arg(name)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.localOfTheName);
        // Each case starts from an empty backup directory and log, so the checks see only this
        // case's kill.
        QDir(BackupDir).removeRecursively();
        QFile::remove(LogFileName);
        // With a local file of the archive's name, the download was to save as v006, and the
        // message must name that target.
        if (c.localOfTheName)
            writeFile(dir(u"backup"_s), name, "lokal");
        // Killed once part of the archive has come.
        runAndKillChild(u"Download"_s, settings, name, FtpTempFileName(name));
        if (HasFatalFailure())
            return;
        EXPECT_EQ(nextStartMessage(LogFileName), c.told);
        EXPECT_EQ(nextStartMessage(LogFileName), QString()) << "told once";
        const QStringList logged = logMessages();
        ASSERT_EQ(logged.size(), 1) << logged.join(u'|').toStdString();
        EXPECT_TRUE(logged.first().startsWith(u"Abgebrochener Lauf: Die Übertragung vom "_s))
            << logged.first().toStdString();
        EXPECT_TRUE(logged.first().contains(name));
        // Without a local file readBytes returns empty, so nothing of the cut-off download lies
        // under the archive's name, and no v006 appears either.
        EXPECT_EQ(readBytes(BackupDir + name), c.localOfTheName ? "lokal" : QByteArray());
        EXPECT_FALSE(QFileInfo::exists(BackupDir + u"FB08.12.2026v006.CCB"_s));
        expectNoTemporaryFiles();
        EXPECT_TRUE(vault(*peer).contains(name)) << "the vault keeps its copy";
    }
}

namespace {

// The child of the kill tests: uploads the archive, or downloads the only
// one in the vault, until it is killed.
void runVaultChild(bool download) {
    const QString host = qEnvironmentVariable("DOMVERA_FTPCHILD_HOST");
    // Without the parent's variables this test skips, so a plain run of all disabled tests does
    // nothing here.
    if (host.isEmpty())
        GTEST_SKIP() << "only meaningful as the child of the kill test";
    // The child needs a presenter of its own, since a transfer may ask or report through one.
    frametest::RecordingPresenter presenter;
    SetMessagePresenter(&presenter);
    SetProgramDir(qEnvironmentVariable("DOMVERA_FTPCHILD_PROGRAM"));
    // The notes of runs lie where the parent's start looks for them.
    GetWindowsDir();
    BackupDir = qEnvironmentVariable("DOMVERA_FTPCHILD_BACKUP");
    FtpSettingsRecord settings;
    settings.ftpHost = host;
    // These credentials match FtpPeer's default Options, which the parent's startPeer uses.
    settings.ftpUser = u"hausmeister"_s;
    settings.ftpPassword = u"Geheim-123"_s;
    settings.ftpDirectory = u"tresor"_s;
    settings.cipherKey = kKey;
    settings.maxMB = 10;
    RecordingFtpObserver observer;
    FtpVaultTransfer transfer(observer, settings);
    if (download) {
        if (transfer.listDownloads(u"CCB"_s, u"CCA"_s) > 0) {
            transfer.setChoice(0, true);
            transfer.runDownload(false);
        }
    } else if (transfer.prepareUpload(qEnvironmentVariable("DOMVERA_FTPCHILD_ARCHIVE"))) {
        transfer.runUpload();
    }
    ::_exit(0);
}

} // namespace

// Disabled so that only the kill test, passing the filter and --gtest_also_run_disabled_tests,
// runs it.
TEST(FtpVaultKillChild, DISABLED_Upload) {
    runVaultChild(false);
}

TEST(FtpVaultKillChild, DISABLED_Download) {
    runVaultChild(true);
}

// An archive that a version without working names left cut off in the vault
// is named as incomplete with its sizes, not as one of a wrong key.
TEST_F(FtpVaultTest, ACutOffArchiveInTheVaultIsCalledIncomplete) {
    auto peer = startPeer();
    const QString archive = archivePair(20000);
    intoVault(*peer, archive, u"FB08.12.2026v000.CCB"_s);
    const QString inVault = peer->path(u"tresor/FB08.12.2026v000.CCB"_s);
    const qint64 whole = QFileInfo(inVault).size();
    // The encrypted copy is cut to 12004 bytes, smaller than `whole`, so decryption cannot
    // succeed.
    ASSERT_TRUE(QFile::resize(inVault, 12004));
    FtpVaultTransfer transfer(observer, settings);
    ASSERT_EQ(transfer.listDownloads(u"CCB"_s, {}), 1);
    transfer.setChoice(0, true);
    EXPECT_FALSE(transfer.runDownload(false));
    // Both sizes are printed with German digit grouping, so the expected texts format them the
    // same way.
    const QLocale german(QLocale::German, QLocale::Germany);
    ASSERT_EQ(errors().size(), 2);
    EXPECT_EQ(
        errors()[0],
        u"Die Datei FB08.12.2026v000.CCB im Tresor ist unvollständig: sie enthält %1 von %2 "
        u"Bytes. Ihre Übertragung in den Tresor wurde abgebrochen, daher lässt sie sich "
        u"nicht entschlüsseln.\rLöschen Sie sie mit \"Tresor aufräumen\" und legen Sie die "
        u"Sicherung erneut im Tresor ab."_s.arg(german.toString(12004), german.toString(whole)));
    EXPECT_EQ(choices(transfer), QStringList{u"ERR"_s});
    // A cut-off archive leaves no local file and is reported as incomplete, not as a wrong key.
    EXPECT_FALSE(QFileInfo::exists(BackupDir + u"FB08.12.2026v000.CCB"_s));
    EXPECT_TRUE(
        observer.lines.contains(u"FB08.12.2026v000.CCB ist unvollständig (%1 von %2 Bytes)."_s.arg(
            german.toString(12004), german.toString(whole))));
    expectNoTemporaryFiles();
}

// A working name left by an upload cut off goes with the next listing when
// no upload can still be running under it; another computer's of today may.
TEST_F(FtpVaultTest, ListingsSkipWorkingNamesAndRemoveOnlyStaleOnes) {
    auto peer = startPeer();
    const QString archive = archivePair();
    intoVault(*peer, archive, u"FB08.12.2026v000.CCB"_s);
    const QString tresor = peer->path(u"tresor"_s);
    // One working name is this computer's own, one belongs to another computer and is fresh, and
    // one belongs to another computer and was modified three days ago.
    const QString ours = VaultWorkName(u"FB08.12.2026v001.CCB"_s);
    const QString othersToday = u".FB08.12.2026v002.CCB.anderer-pc.teil"_s;
    const QString othersOld = u".FB01.12.2026v000.CCB.anderer-pc.teil"_s;
    writeFile(tresor, ours, "teil");
    writeFile(tresor, othersToday, "teil");
    writeFile(tresor, othersOld, "teil", QDateTime::currentDateTime().addDays(-3));
    FtpVaultTransfer transfer(observer, settings);
    // The listing offers only the whole archive. It removes this computer's leftover and the other
    // computer's old one, and keeps the other's recent one, which may still be uploading.
    ASSERT_EQ(transfer.listDownloads(u"CCB"_s, {}), 1);
    EXPECT_EQ(transfer.rows()[0].name, u"FB08.12.2026v000.CCB");
    EXPECT_EQ(vault(*peer), (QStringList{othersToday, u"FB08.12.2026v000.CCB"_s}));
}

TEST(VaultWorkNames, AreReadBackAndOnlyLeftoversCountAsStale) {
    const QString ours = VaultWorkName(u"FB08.12.2026v000.CCB"_s);
    // A working name is a dot, the archive name, a dot, then more that this test does not check.
    ASSERT_TRUE(ours.startsWith(u".FB08.12.2026v000.CCB."_s)) << ours.toStdString();
    const std::optional<VaultWork> work = ParseVaultWorkName(ours);
    ASSERT_TRUE(work);
    EXPECT_EQ(work->archive, u"FB08.12.2026v000.CCB");
    const QDate today(2026, 12, 9);
    const QDateTime now(today, QTime(10, 0));
    const struct {
        QString name;
        QDateTime listed;
        bool parsed;
        // Cases are judged against a fixed listing day: this computer's own work is stale at once,
        // another's is stale from two days before the listing day, and a listing without a time
        // counts as stale. Names without the machine part, without the leading dot, or not naming
        // an archive do not parse at all.
        bool stale;
    } cases[] = {
        {ours, now, true, true},
        {u".FB08.12.2026v000.CCB.anderer-pc.teil"_s, now, true, false},
        {u".FB08.12.2026v000.CCB.anderer-pc.teil"_s, now.addDays(-1), true, false},
        {u".FB08.12.2026v000.CCB.anderer-pc.teil"_s, now.addDays(-2), true, true},
        {u".FB08.12.2026v000.CCB.pc.mit.punkt.teil"_s, QDateTime(), true, true},
        {u".FB08.12.2026v000.CCB"_s, now, false, false},
        {u"FB08.12.2026v000.CCB.pc.teil"_s, now, false, false},
        {u".index.html.pc.teil"_s, now, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const std::optional<VaultWork> parsed = ParseVaultWorkName(c.name);
        EXPECT_EQ(bool(parsed), c.parsed);
        if (parsed) {
            EXPECT_EQ(IsStaleVaultWork(*parsed, c.listed, today), c.stale);
        }
    }
}

TEST_F(FtpVaultTest, CleanUpListsEveryKindAndDeletesTheMarkedOnes) {
    auto peer = startPeer();
    const QString archive = archivePair();
    for (const QString& name : {u"FB08.12.2026v000.CCB"_s, u"FB08.12.2026v000.CCA"_s,
                                u"FB01.12.2026v000.CCT"_s, u"FB03.12.2026v002.CCL"_s})
        intoVault(*peer, archive, name);
    writeFile(peer->path(u"tresor"_s), u"fremd.txt"_s, "x");
    FtpVaultTransfer transfer(observer, settings);
    // The cleanup listing takes each of the four archive kinds, sorted by name, and leaves out
    // fremd.txt.
    ASSERT_EQ(transfer.listVault(), 4);
    QStringList names;
    for (const FtpRow& row : transfer.rows())
        names << row.name;
    EXPECT_EQ(names, (QStringList{u"FB01.12.2026v000.CCT"_s, u"FB03.12.2026v002.CCL"_s,
                                  u"FB08.12.2026v000.CCA"_s, u"FB08.12.2026v000.CCB"_s}));
    transfer.toggleChoice(0);
    transfer.toggleChoice(3);
    // Only the toggled rows 0 and 3 are deleted and marked "OK"; the others stay "Nein" and in the
    // vault.
    EXPECT_TRUE(transfer.deleteMarked());
    EXPECT_EQ(choices(transfer), (QStringList{u"OK"_s, u"Nein"_s, u"Nein"_s, u"OK"_s}));
    EXPECT_EQ(vault(*peer),
              (QStringList{u"FB03.12.2026v002.CCL"_s, u"FB08.12.2026v000.CCA"_s, u"fremd.txt"_s}));
    EXPECT_TRUE(observer.lines.contains(u"FB08.12.2026v000.CCB vom Server gelöscht."_s));
}

// "Tresor aufräumen": a vault that cannot be reached or read says so, and
// only a vault that was read and holds no archive is called empty.
TEST_F(FtpVaultTest, CleanUpTellsAFailedConnectionFromAnEmptyVault) {
    const QString noConnection =
        u"Keine FTP-Verbindung möglich!\rStellen Sie sicher, dass Ihr Internetzugang aktiv\roder auf \"automatisch verbinden\" eingestellt ist!"_s;
    const QString noList =
        u"Listenabruf konnte nicht ausgeführt werden.\rÜberprüfen Sie, ob das eingestellte Zielverzeichnis\rauf Ihrem FTP-Server eingerichtet ist!"_s;
    const QString empty = u"Es wurden keine Sicherungsdateien gefunden"_s;
    // Down means the server is stopped, WithoutDirectory means the vault directory was never made,
    // and Empty means it exists without files.
    enum class Vault { Down, WithoutDirectory, Empty };
    const struct {
        Vault vault;
        QStringList errors;
        QStringList infos;
    } cases[] = {
        {Vault::Down, {noConnection}, {}},
        {Vault::WithoutDirectory, {noList}, {}},
        {Vault::Empty, {}, {empty}},
    };
    for (const auto& c : cases) {
        auto peer = startPeer();
        if (c.vault == Vault::Empty)
            QDir().mkpath(peer->path(u"tresor"_s));
        if (c.vault == Vault::Down)
            peer->stop();
        presenter.boxes.clear();
        FtpVaultTransfer transfer(observer, settings);
        // All three give zero rows, but only the vault that was actually read gives the "nothing
        // found" info; the other two give errors.
        EXPECT_EQ(transfer.listVault(), 0);
        EXPECT_EQ(errors(), c.errors) << int(c.vault);
        EXPECT_EQ(infos(), c.infos) << int(c.vault);
    }
}
