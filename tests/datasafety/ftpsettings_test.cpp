/*
 * Tests the per-client FTP settings file, a fixed 292-byte record of length-prefixed texts and a
 * little-endian space limit, scrambled with SettingsScrambleKey and named after the client number.
 * The fixture sets the global client number MandantNr to 1 and afterwards restores it and empties
 * FtpSettings, so each test starts from blank global settings. Tests fill FtpSettings, call
 * SaveFtpSettings or LoadFtpSettings, and read the file back unscrambled through plainFile to
 * check byte offsets. Damaged files are written directly with Scrambled. A last test checks that
 * data-safety entries throw DbError in a program without their windows.
 */
#include "core/files/scrambler.h"
#include "core/framefixture.h"
#include "core/settings/programsettings.h"
#include "datasafety/datasafety.h"
#include "datasafety/ftpsettings.h"
#include "platform/errors.h"

#include <QFileInfo>
#include <QtEndian>

using frametest::ProgramDirFixture;
using namespace Qt::StringLiterals;

namespace {

class FtpSettingsTest : public ProgramDirFixture {
protected:
    void SetUp() override {
        ProgramDirFixture::SetUp();
        // The client number is a global that picks the file name, so it is saved here and put back
        // in TearDown for the tests that switch it.
        m_savedMandant = MandantNr;
        MandantNr = 1;
    }
    void TearDown() override {
        MandantNr = m_savedMandant;
        // Resetting the global record keeps a configured record of one test from making
        // IsFtpConfigured true in the next.
        FtpSettings = FtpSettingsRecord{};
        ProgramDirFixture::TearDown();
    }
    QByteArray plainFile(int mandant) const {
        // The same Scrambled call that writes a damaged file in the damage test reads the file
        // back here. That test relies on this when it compares plainFile with the plain bytes it
        // wrote.
        return Scrambled(readBytes(ProgramDir + FtpSettingsFileName(mandant)), SettingsScrambleKey);
    }

private:
    int m_savedMandant = 1;
};

// The client number shows as four digits: 1 gives Ftpcnf0001.ccf and 3 gives Mailcnf0003.ccf. The
// mail name comes back through an out parameter.
TEST_F(FtpSettingsTest, FileNames) {
    EXPECT_EQ(FtpSettingsFileName(1), u"Ftpcnf0001.ccf");
    QString mail;
    MailSettingsFileName(3, mail);
    EXPECT_EQ(mail, u"Mailcnf0003.ccf");
}

TEST_F(FtpSettingsTest, MissingFileGetsTheDefaultRecord) {
    // A missing file still loads successfully, and a default record is written in its place: all
    // zero except the directory field, whose length byte 6 sits at 224 with "tresor" behind it.
    EXPECT_TRUE(LoadFtpSettings());
    EXPECT_FALSE(IsFtpConfigured());
    EXPECT_EQ(FtpSettings.ftpDirectory, u"tresor");
    const QByteArray plain = plainFile(1);
    ASSERT_EQ(plain.size(), 292);
    QByteArray expected(292, '\0');
    expected[224] = 6;
    expected.replace(225, 6, "tresor");
    EXPECT_EQ(plain.toHex(), expected.toHex());
}

// Each text is a length byte followed by its field. Host length sits at 41 (field 42..121), user
// at 122, password at 203, directory at 224 and key at 245. Bytes 286 and 287 stay zero, and maxMB
// is a little-endian qint32 at 288. Bytes 0..40 stay zero.
TEST_F(FtpSettingsTest, SavedRecordHasTheFixedLayout) {
    FtpSettings.ftpHost = u"ftp.example.de"_s;
    FtpSettings.ftpUser = u"hausmeister"_s;
    FtpSettings.ftpPassword = u"geheim"_s;
    FtpSettings.ftpDirectory = u"tresor"_s;
    FtpSettings.cipherKey = u"Schlüssel"_s;
    FtpSettings.maxMB = 250;
    ASSERT_TRUE(SaveFtpSettings());
    EXPECT_TRUE(IsFtpConfigured());

    const QByteArray plain = plainFile(1);
    ASSERT_EQ(plain.size(), 292);
    EXPECT_EQ(plain.left(41), QByteArray(41, '\0'));
    EXPECT_EQ(plain.mid(41, 15), QByteArray("\x0E"
                                            "ftp.example.de"));
    EXPECT_EQ(plain.mid(122, 12), QByteArray("\x0B"
                                             "hausmeister"));
    EXPECT_EQ(plain.mid(203, 7), QByteArray("\x06"
                                            "geheim"));
    EXPECT_EQ(plain.mid(224, 7), QByteArray("\x06"
                                            "tresor"));
    // The key is stored one byte per character, so "ü" becomes the single byte 0xFC and
    // "Schlüssel" has length 9.
    EXPECT_EQ(plain.mid(245, 10), QByteArray("\x09"
                                             "Schl\xFCssel"));
    EXPECT_EQ(plain.mid(286, 2), QByteArray(2, '\0'));
    EXPECT_EQ(qFromLittleEndian<qint32>(plain.constData() + 288), 250);
    // Unused bytes behind each text stay zero.
    EXPECT_EQ(plain.mid(56, 66), QByteArray(66, '\0'));

    // Clearing the global first proves that the values checked next come from the file and not
    // from memory.
    FtpSettings = FtpSettingsRecord{};
    ASSERT_TRUE(LoadFtpSettings());
    EXPECT_EQ(FtpSettings.ftpHost, u"ftp.example.de");
    EXPECT_EQ(FtpSettings.cipherKey, u"Schlüssel");
    EXPECT_EQ(FtpSettings.maxMB, 250);
    EXPECT_TRUE(IsFtpConfigured());

    // The password is only scrambled: other users of the computer must not
    // read the file, also after it was readable for them.
    const QString file = ProgramDir + FtpSettingsFileName(1);
    EXPECT_FALSE(QFile::permissions(file) & QFileDevice::ReadOther);
    // Opening the file to others first shows that a save narrows permissions again, not only when
    // it creates the file.
    QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::ReadOther);
    ASSERT_TRUE(SaveFtpSettings());
    EXPECT_FALSE(QFile::permissions(file) & (QFileDevice::ReadOther | QFileDevice::WriteOther));
    EXPECT_TRUE(QFile::permissions(file) & QFileDevice::ReadOwner);
}

// Texts are cut to their field widths on save: 90 host characters come back as 80, 25 password
// characters as 20, and 41 key characters as 40.
TEST_F(FtpSettingsTest, TextsAreCutToTheirFields) {
    FtpSettings.ftpHost = QString(90, u'h');
    FtpSettings.ftpPassword = QString(25, u'p');
    FtpSettings.cipherKey = QString(41, u'k');
    ASSERT_TRUE(SaveFtpSettings());
    ASSERT_TRUE(LoadFtpSettings());
    EXPECT_EQ(FtpSettings.ftpHost, QString(80, u'h'));
    EXPECT_EQ(FtpSettings.ftpPassword, QString(20, u'p'));
    EXPECT_EQ(FtpSettings.cipherKey, QString(40, u'k'));
}

TEST_F(FtpSettingsTest, EveryAccessFieldCountsForConfigured) {
    // full() fills exactly the four access fields; directory and maxMB stay at their defaults.
    const auto full = [] {
        FtpSettingsRecord r;
        r.ftpHost = u"h"_s;
        r.ftpUser = u"u"_s;
        r.ftpPassword = u"p"_s;
        r.cipherKey = u"k"_s;
        return r;
    };
    EXPECT_TRUE(full().isConfigured());
    // A pointer-to-member array lets one loop clear each access field in turn. The test expects a
    // record missing any one of them to be unconfigured, while an empty directory and a zero maxMB
    // still count as configured.
    QString FtpSettingsRecord::*const fields[] = {
        &FtpSettingsRecord::ftpHost, &FtpSettingsRecord::ftpUser, &FtpSettingsRecord::ftpPassword,
        &FtpSettingsRecord::cipherKey};
    for (auto member : fields) {
        FtpSettingsRecord r = full();
        (r.*member).clear();
        EXPECT_FALSE(r.isConfigured());
    }
    FtpSettingsRecord r = full();
    r.ftpDirectory.clear();
    r.maxMB = 0;
    EXPECT_TRUE(r.isConfigured());
}

// The settings are saved for client 1 only. Loading for client 2 finds no file, gives empty
// settings and creates Ftpcnf0002.ccf, and switching back finds client 1 unchanged.
TEST_F(FtpSettingsTest, EachClientHasItsOwnFile) {
    FtpSettings.ftpHost = u"h"_s;
    FtpSettings.ftpUser = u"u"_s;
    FtpSettings.ftpPassword = u"p"_s;
    FtpSettings.cipherKey = u"k"_s;
    ASSERT_TRUE(SaveFtpSettings());
    MandantNr = 2;
    ASSERT_TRUE(LoadFtpSettings());
    EXPECT_FALSE(IsFtpConfigured());
    EXPECT_TRUE(FtpSettings.ftpHost.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(ProgramDir + u"Ftpcnf0002.ccf"_s));
    MandantNr = 1;
    ASSERT_TRUE(LoadFtpSettings());
    EXPECT_TRUE(IsFtpConfigured());
}

// A file that cannot be settings this program wrote (cut short, a host of
// control characters, a length beyond its field, a negative or impossible
// space) is named damaged and gives empty, unconfigured settings; the file
// itself stays for the user to look at. A sound record loads.
TEST_F(FtpSettingsTest, DamagedFilesAreNamedAndGiveEmptySettings) {
    const QString name = ProgramDir + u"Ftpcnf0001.ccf"_s;
    const auto sound = [] {
        FtpSettingsRecord r;
        r.ftpHost = u"ftp.example.de"_s;
        r.ftpUser = u"hausmeister"_s;
        r.ftpPassword = u"geheim"_s;
        r.ftpDirectory = u"tresor"_s;
        r.cipherKey = u"Schlüssel"_s;
        r.maxMB = 250;
        return r.toBytes();
    };
    // changed() overwrites bytes of the sound record at an offset. In the cases, 42 is the start
    // of the host text, 123 the start of the user text, 224 the directory length byte (255 is more
    // than its field holds), and 288 the space value.
    const auto changed = [&sound](int offset, const QByteArray& bytes) {
        QByteArray record = sound();
        record.replace(offset, bytes.size(), bytes);
        return record;
    };
    QByteArray negative(4, '\0');
    qToLittleEndian<qint32>(-17, negative.data());
    QByteArray tooMuch(4, '\0');
    qToLittleEndian<qint32>(1000, tooMuch.data());
    const struct {
        const char* what;
        QByteArray plain;
        bool damaged;
    } cases[] = {
        {"sound", sound(), false},
        {"cut short", sound().left(291), true},
        {"control characters in the host", changed(42, "ftp\x01\x02"), true},
        {"DEL in the user", changed(123, "\x7f"), true},
        {"length beyond the directory field", changed(224, "\xff"), true},
        {"negative space", changed(288, negative), true},
        {"space the form cannot take", changed(288, tooMuch), true},
    };
    for (const auto& c : cases) {
        writeBytes(name, Scrambled(c.plain, SettingsScrambleKey));
        // A stale host set before each load shows that a damaged file clears the record rather
        // than leaving old values in place.
        FtpSettings.ftpHost = u"stale"_s;
        EXPECT_EQ(LoadFtpSettings(), !c.damaged) << c.what;
        EXPECT_EQ(IsFtpConfigured(), !c.damaged) << c.what;
        EXPECT_EQ(FtpSettings.ftpHost.isEmpty(), c.damaged) << c.what;
        if (c.damaged) {
            EXPECT_EQ(FtpSettingsDamage(),
                      u"Die Datei "_s + name +
                          u" mit den Zugangsdaten des Datentresors ist beschädigt und wird "
                          u"nicht verwendet.\rBitte richten Sie den Ftp-Zugang neu ein."_s)
                << c.what;
            // A damaged load also leaves maxMB at 0, not at a value read from the bad record.
            EXPECT_EQ(FtpSettings.maxMB, 0) << c.what;
        } else {
            EXPECT_TRUE(FtpSettingsDamage().isEmpty()) << c.what;
        }
        // The damaged file stays byte for byte as written, for the user to look at.
        EXPECT_EQ(plainFile(1), c.plain) << c.what;
    }
    // Saving new settings ends the damage.
    writeBytes(name, Scrambled(changed(288, negative), SettingsScrambleKey));
    LoadFtpSettings();
    ASSERT_FALSE(FtpSettingsDamage().isEmpty());
    // fromBytes of a sound record puts valid settings back into the global before they are saved.
    FtpSettings = FtpSettingsRecord::fromBytes(sound());
    ASSERT_TRUE(SaveFtpSettings());
    EXPECT_TRUE(FtpSettingsDamage().isEmpty());
    EXPECT_TRUE(IsFtpConfigured());
}

// fromBytes caps each length byte at its field's width. A host length of 200 reads only the 80
// host bytes, and a directory length of 255 reads 20 bytes (zeros here). isSound still rejects the
// record.
TEST(FtpSettingsRecordTest, LengthBytesBeyondTheirFieldsAreHeldToTheFieldsWidth) {
    QByteArray record(292, '\0');
    record[41] = char(200);
    record.replace(42, 80, QByteArray(80, 'h'));
    record[224] = char(255);
    const FtpSettingsRecord r = FtpSettingsRecord::fromBytes(record);
    EXPECT_EQ(r.ftpHost, QString(80, u'h'));
    EXPECT_EQ(r.ftpDirectory.size(), 20);
    EXPECT_FALSE(FtpSettingsRecord::isSound(record));
}

TEST_F(FtpSettingsTest, RefusedWriteKeepsFileAndFlag) {
    FtpSettings.ftpHost = u"h"_s;
    FtpSettings.ftpUser = u"u"_s;
    FtpSettings.ftpPassword = u"p"_s;
    FtpSettings.cipherKey = u"k"_s;
    ASSERT_TRUE(SaveFtpSettings());
    const QString name = ProgramDir + u"Ftpcnf0001.ccf"_s;
    const QByteArray before = readBytes(name);
    // Making the file owner-read-only makes the save fail. The queued answer false is what the
    // presenter returns when the save asks it something.
    QFile::setPermissions(name, QFileDevice::ReadOwner);
    FtpSettings.cipherKey.clear();
    presenter.answers = {false};
    EXPECT_FALSE(SaveFtpSettings());
    // The configured state stays as of the last good save, although cipherKey was cleared in
    // memory, and the file keeps its old bytes.
    EXPECT_TRUE(IsFtpConfigured());
    EXPECT_EQ(readBytes(name), before);
}

// A program without the data-safety windows (a test of a library below
// them) offers none of these entries, and a call says so.
TEST(DataSafetyServices, EntriesWithoutTheirWindowsAreDisabled) {
    // Both entries report unavailable, and calling their functions throws DbError instead of doing
    // anything.
    EXPECT_FALSE(IsDataSafetyServiceAvailable(DataSafetyService::DatabaseBackup));
    EXPECT_FALSE(IsDataSafetyServiceAvailable(DataSafetyService::Vault));
    EXPECT_THROW(BackupDatabases(LocalBackup, u"Autosicherung"_s), DbError);
    EXPECT_THROW(ShowPathForm(), DbError);
    EXPECT_THROW(CleanUpVault(), DbError);
}

} // namespace
