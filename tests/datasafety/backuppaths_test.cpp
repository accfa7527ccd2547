/*
 * Tests how the client's backup and transport paths are loaded, checked, saved and applied. The
 * paths file holds the transport path on its first line and the backup path on its second, each
 * ending in CRLF. The fixture points the default transport, import/export and backup directories
 * below the program directory and sets the transport path to "A:\". It then installs
 * LoadBackupPaths as the loader and puts the previous loader back in TearDown. The tests check
 * that an unusable path leaves the default in force with an exact message, and that a missing
 * directory is created only after the user agrees. They also cover control characters, a Latin-1
 * round trip, and the per-client defaults chosen by BuildMandantDirs.
 */
#include "core/files/programdirs.h"
#include "core/framefixture.h"
#include "datasafety/backuppaths.h"
#include "datasafety/datasafety.h"

#include <QFileInfo>

using frametest::ProgramDirFixture;
using Kind = MessagePresenter::Kind;
using namespace Qt::StringLiterals;

namespace {

class BackupPathsTest : public ProgramDirFixture {
protected:
    void SetUp() override {
        ProgramDirFixture::SetUp();
        m_savedTransport = TransportDir;
        m_savedImEx = ImExDir;
        m_savedDefault = TransportDefaultDir;
        ImExDir = ProgramDir + u"IMEX0001/"_s;
        TransportDefaultDir = ProgramDir + u"Transport0001/"_s;
        PfadeFileName = ProgramDir + u"Pfade.001"_s;
        BackupDir = ProgramDir + u"DTBU0001/"_s;
        TransportDir = u"A:\\"_s;
        // SetBackupPathsLoader hands back the loader it replaces, which TearDown installs again.
        m_loader = SetBackupPathsLoader(&LoadBackupPaths);
    }
    void TearDown() override {
        SetBackupPathsLoader(m_loader);
        TransportDir = m_savedTransport;
        ImExDir = m_savedImEx;
        TransportDefaultDir = m_savedDefault;
        ProgramDirFixture::TearDown();
    }
    QString existing(const QString& name) {
        // The trailing '/' matches the form the loaded paths are compared in.
        const QString dir = root(name) + u'/';
        QDir().mkpath(dir);
        return dir;
    }

private:
    QString m_savedTransport;
    QString m_savedImEx;
    QString m_savedDefault;
    BackupPathsLoader m_loader;
};

TEST_F(BackupPathsTest, WithoutPathsFileTheDefaultsStay) {
    LoadBackupPaths();
    EXPECT_EQ(BackupDir, ProgramDir + u"DTBU0001/");
    // The drive of "A:\" is not there: the transport path is the client's
    // own transport directory, which no restore empties.
    EXPECT_EQ(TransportDir, ProgramDir + u"Transport0001/");
    // A missing paths file is not reported at all.
    EXPECT_TRUE(presenter.boxes.isEmpty());
}

TEST_F(BackupPathsTest, PathsOfTheFileAreTakenWhenUsable) {
    const QString transport = existing(u"stick"_s);
    const QString backup = existing(u"sicherung"_s);
    writeBytes(PfadeFileName, (transport + u"\r\n"_s + backup + u"\r\n"_s).toUtf8());
    LoadBackupPaths();
    EXPECT_EQ(TransportDir, transport);
    EXPECT_EQ(BackupDir, backup);
    EXPECT_TRUE(presenter.boxes.isEmpty());
}

TEST_F(BackupPathsTest, PathOnAMissingDriveIsRefusedWithItsLetter) {
    const QString transport = existing(u"stick"_s);
    // The backup line names drive D, which the test machine lacks, so only the transport path from
    // the file is taken.
    writeBytes(PfadeFileName, (transport + u"\r\nD:\\SICHERUNG\\\r\n"_s).toUtf8());
    LoadBackupPaths();
    EXPECT_EQ(BackupDir, ProgramDir + u"DTBU0001/");
    EXPECT_EQ(TransportDir, transport);
    // Inside the message, '\r' separates its lines, and the default path it falls back to is named
    // in full.
    EXPECT_EQ(presenter.texts(Kind::Error),
              QStringList({u"Laufwerk D ist nicht vorhanden oder kann nicht\ral"
                           u"s Sicherungslaufwerk verwendet werden!\r\rZur Datensicherung wird "
                           u"der Standard-Sicherungspfad\r"_s +
                           ProgramDir + u"DTBU0001/\rverwendet!"_s}));
}

TEST_F(BackupPathsTest, MissingDirectoryIsCreatedOnlyAfterConsent) {
    const QString wanted = root(u"neu/sicherung/"_s);
    // SystemDrivePath as the transport line keeps that line usable, so the only question comes
    // from the backup path.
    writeBytes(PfadeFileName, (SystemDrivePath() + u"\r\n"_s + wanted + u"\r\n"_s).toUtf8());

    // Declining leaves the default in force and creates no folder.
    presenter.answers = {false};
    LoadBackupPaths();
    EXPECT_EQ(BackupDir, ProgramDir + u"DTBU0001/");
    EXPECT_FALSE(QFileInfo::exists(wanted));
    EXPECT_EQ(presenter.texts(Kind::Question),
              QStringList({u"Das Verzeichnis\r"_s + wanted +
                           u"\rexistiert noch nicht.\r\rSoll das Verzeichnis angelegt werden?"_s}));
    EXPECT_TRUE(presenter.texts(Kind::Error).isEmpty());

    // The start builds the client's directories once more: the answer
    // stands, nothing is asked again.
    presenter.boxes.clear();
    LoadBackupPaths();
    EXPECT_EQ(BackupDir, ProgramDir + u"DTBU0001/");
    EXPECT_TRUE(presenter.boxes.isEmpty());

    // The form asks whenever the user applies the path.
    presenter.answers = {true};
    // ApplyBackupPaths takes the backup path first and the transport path second, the reverse of
    // the file's order.
    ApplyBackupPaths({wanted, TransportDir});
    EXPECT_EQ(BackupDir, wanted);
    EXPECT_TRUE(QFileInfo(wanted).isDir());
    // Exactly one question, because the boxes were cleared before the second load and that load
    // asked nothing.
    EXPECT_EQ(presenter.texts(Kind::Question).size(), 1);
}

// A damaged paths file: a name with control characters is refused at once,
// with one message in a start that loads the file again and again.
TEST_F(BackupPathsTest, ANameWithControlCharactersIsRefusedOnceWithoutAQuestion) {
    const QString base = root(u"pfad"_s);
    // Three kinds of damage: bytes 0x01 and 0x7f together, a tab, and an escape.
    const QString damaged[] = {base + u"\x01\x7f/"_s, base + u"/a\tb/"_s, base + u"/zeile\x1bx/"_s};
    for (const QString& path : damaged) {
        presenter.boxes.clear();
        // toLatin1 writes each control character as one byte.
        writeBytes(PfadeFileName, (SystemDrivePath() + u"\r\n"_s + path + u"\r\n"_s).toLatin1());
        // Three loads but one error below: a name refused once is not reported again.
        for (int load = 0; load < 3; ++load)
            LoadBackupPaths();
        EXPECT_EQ(BackupDir, ProgramDir + u"DTBU0001/");
        EXPECT_TRUE(presenter.texts(Kind::Question).isEmpty());
        ASSERT_EQ(presenter.texts(Kind::Error).size(), 1) << path.toStdString();
        const QString message = presenter.texts(Kind::Error).first();
        EXPECT_TRUE(message.startsWith(u"Der Pfad\r"_s + base)) << message.toStdString();
        EXPECT_TRUE(message.contains(u"enthält Steuerzeichen"_s));
        // Section 1 is the line after "Der Pfad", the path as shown, so none of its characters may
        // be control characters.
        for (const QChar c : message.section(u'\r', 1, 1))
            EXPECT_NE(c.category(), QChar::Other_Control) << "shown as it can be read";
        EXPECT_FALSE(QFileInfo::exists(path));
    }
}

TEST_F(BackupPathsTest, DirectoryThatCannotBeCreatedKeepsTheDefault) {
    // A file named "blocked" keeps mkpath from making "blocked/sub", whatever the answer.
    writeBytes(root(u"blocked"_s), "a file");
    const QString wanted = root(u"blocked/sub/"_s);
    presenter.answers = {true};
    // With TransportPurpose the message speaks of the data export and names the given default
    // "/default/".
    EXPECT_FALSE(CheckBackupPath(wanted, TransportPurpose(), u"/default/"_s));
    EXPECT_EQ(presenter.texts(Kind::Error),
              QStringList({u"Das Verzeichnis\r"_s + wanted +
                           u"\rkonnte nicht angelegt werden.\r\rZum Datenexport wird der "
                           u"Standard-Sicherungspfad\r/default/\rverwendet!"_s}));
}

TEST_F(BackupPathsTest, SavedPathsAreReadBack) {
    TransportDir = existing(u"export"_s);
    // The Ä checks that the file is written in Latin-1, as the comparison below expects.
    BackupDir = existing(u"Datensicherung Ä"_s);
    ASSERT_TRUE(SaveBackupPaths());
    EXPECT_EQ(readBytes(PfadeFileName),
              (TransportDir + u"\r\n"_s).toLatin1() + (BackupDir + u"\r\n"_s).toLatin1());
    const QString transport = TransportDir;
    const QString backup = BackupDir;
    TransportDir = u"A:\\"_s;
    BackupDir = ProgramDir + u"DTBU0001/"_s;
    LoadBackupPaths();
    EXPECT_EQ(TransportDir, transport);
    EXPECT_EQ(BackupDir, backup);
}

TEST_F(BackupPathsTest, ClientDirectorySetCreatesTheBackupDirectoryOfThePathsFile) {
    const QString backup = root(u"extern/DTBU/"_s);
    // An empty first line gives client 2 no transport path; the suffix .002 is that client's
    // number.
    writeBytes(ProgramDir + u"Pfade.002"_s, (u"\r\n"_s + backup + u"\r\n"_s).toUtf8());
    presenter.answers = {true};
    BuildMandantDirs(2);
    EXPECT_EQ(BackupDir, backup);
    EXPECT_TRUE(QFileInfo(backup).isDir());
    // The default backup folder DTBU0002 is not created when the file names another.
    EXPECT_FALSE(QFileInfo::exists(ProgramDir + u"DTBU0002"_s));
}

// A client without a transport path of its own takes its own transport
// directory, not the one of the client before; a path the user set stays
// in force for a client that has none, as it did before.
TEST_F(BackupPathsTest, TheDefaultTransportPathFollowsTheClient) {
    BuildMandantDirs(1);
    EXPECT_EQ(TransportDir, ProgramDir + u"Transport0001/");
    BuildMandantDirs(2);
    EXPECT_EQ(TransportDir, ProgramDir + u"Transport0002/");
    EXPECT_TRUE(QFileInfo(TransportDir).isDir());
    EXPECT_NE(TransportDir, ImExDir);

    const QString stick = existing(u"stick"_s);
    // Only a transport line: client 3 takes the stick and keeps its default backup path.
    writeBytes(ProgramDir + u"Pfade.003"_s, (stick + u"\r\n"_s).toUtf8());
    BuildMandantDirs(3);
    EXPECT_EQ(TransportDir, stick);
    BuildMandantDirs(4);
    EXPECT_EQ(TransportDir, stick);
    EXPECT_TRUE(presenter.boxes.isEmpty());
}

} // namespace
