/*
 * Keeps the current client's vault access settings in one global record and moves that record
 * between memory and a scrambled file of RecordSize bytes in the program directory.
 * LoadFtpSettings reads the file and unscrambles it, rejects it through isSound, and only then
 * decodes it with fromBytes. SaveFtpSettings encodes with toBytes, scrambles and writes. Both keep
 * g_ftpConfigured and g_damage in step with what was last read or written, and a missing file is
 * first written with defaults by ResetFtpSettings.
 */
#include "datasafety/ftpsettings.h"

#include "core/files/filehelpers.h"
#include "core/files/programdirs.h"
#include "core/files/scrambler.h"
#include "core/settings/programsettings.h"
#include "core/settings/settingsrecord.h"
#include "datasafety/datasafety.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

using namespace Qt::StringLiterals;

FtpSettingsRecord FtpSettings;

namespace {

// Set from isConfigured by each load and each successful save; a failed write clears it.
bool g_ftpConfigured = false;
QString g_damage;

// Each text is a length byte at its offset followed by up to maxLength characters: the host takes
// bytes 41 to 121, and the cipher key ends at 285. maxMB is four little-endian bytes at 288 to
// 291, the last of the record.
constexpr RecordTextField kHost{41, 80};
constexpr RecordTextField kUser{122, 80};
constexpr RecordTextField kPassword{203, 20};
constexpr RecordTextField kDirectory{224, 20};
constexpr RecordTextField kCipherKey{245, 40};
constexpr int kMaxMbOffset = 288;
constexpr int kMaxMB = 999;

QString settingsFile() {
    return ProgramDir + FtpSettingsFileName(MandantNr);
}

} // namespace

QByteArray FtpSettingsRecord::toBytes() const {
    // Zero-filled, so bytes that no field writes stay zero.
    QByteArray record(RecordSize, '\0');
    PutRecordText(record, kHost, ftpHost);
    PutRecordText(record, kUser, ftpUser);
    PutRecordText(record, kPassword, ftpPassword);
    PutRecordText(record, kDirectory, ftpDirectory);
    PutRecordText(record, kCipherKey, cipherKey);
    qToLittleEndian<qint32>(maxMB, record.data() + kMaxMbOffset);
    return record;
}

FtpSettingsRecord FtpSettingsRecord::fromBytes(const QByteArray& bytes) {
    FtpSettingsRecord r;
    // Any other size yields the default record: empty texts and maxMB 0.
    if (bytes.size() != RecordSize)
        return r;
    r.ftpHost = TakeRecordText(bytes, kHost);
    r.ftpUser = TakeRecordText(bytes, kUser);
    r.ftpPassword = TakeRecordText(bytes, kPassword);
    r.ftpDirectory = TakeRecordText(bytes, kDirectory);
    r.cipherKey = TakeRecordText(bytes, kCipherKey);
    r.maxMB = qFromLittleEndian<qint32>(bytes.constData() + kMaxMbOffset);
    return r;
}

bool FtpSettingsRecord::isSound(const QByteArray& bytes) {
    if (bytes.size() != RecordSize)
        return false;
    for (const RecordTextField field : {kHost, kUser, kPassword, kDirectory, kCipherKey}) {
        // The length byte is read unsigned (0 to 255) and checked before its characters: for the
        // password, 21 already fails.
        const int length = quint8(bytes.at(field.offset));
        if (length > field.maxLength)
            return false;
        for (int i = 1; i <= length; ++i) {
            const quint8 c = quint8(bytes.at(field.offset + i));
            // The control characters of Windows-1252: C0 and DEL.
            if (c < 0x20 || c == 0x7f)
                return false;
        }
    }
    const qint32 maxMB = qFromLittleEndian<qint32>(bytes.constData() + kMaxMbOffset);
    return maxMB >= 0 && maxMB <= kMaxMB;
}

bool FtpSettingsRecord::isConfigured() const {
    return !ftpHost.isEmpty() && !ftpUser.isEmpty() && !ftpPassword.isEmpty() &&
           !cipherKey.isEmpty();
}

FtpSettingsRecord FtpSettingsFromFields(const QString& host, const QString& directory,
                                        const QString& user, const QString& password,
                                        const QString& cipherKey, const QString& maxMB) {
    FtpSettingsRecord r;
    r.ftpHost = host.left(kHost.maxLength);
    r.ftpDirectory = directory.left(kDirectory.maxLength);
    r.ftpUser = user.left(kUser.maxLength);
    r.ftpPassword = password.left(kPassword.maxLength);
    r.cipherKey = cipherKey.left(kCipherKey.maxLength);
    bool ok = false;
    const int mb = maxMB.trimmed().toInt(&ok);
    // " 42 " gives 42, "1500" gives 999, "-5" gives 0, and an empty or non-numeric text gives 0.
    r.maxMB = ok ? qBound(0, mb, kMaxMB) : 0;
    return r;
}

QString FtpSettingsDamage() {
    return g_damage;
}

QString FtpSettingsFileName(int mandant) {
    return u"Ftpcnf"_s + MandantSuffix4(mandant) + u".ccf"_s;
}

void MailSettingsFileName(int mandant, QString& name) {
    name = u"Mailcnf"_s + MandantSuffix4(mandant) + u".ccf"_s;
}

bool IsFtpConfigured() {
    return g_ftpConfigured;
}

bool LoadFtpSettings() {
    const QString name = settingsFile();
    g_damage.clear();
    // If writing the defaults fails, the file is still missing, bytes stay empty, and isSound
    // rejects them without a damage message.
    if (!QFileInfo::exists(name))
        ResetFtpSettings();
    // Cleared before reading, so a rejected file leaves no settings from an earlier load in force.
    FtpSettings = FtpSettingsRecord{};
    QFile file(name);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.read(FtpSettingsRecord::RecordSize);
    const QByteArray plain = Scrambled(bytes, SettingsScrambleKey);
    // A host of random characters or a negative space are no settings:
    // the vault is then not configured, and the user is told why.
    if (!FtpSettingsRecord::isSound(plain)) {
        g_ftpConfigured = false;
        if (QFileInfo::exists(name))
            g_damage =
                u"Die Datei %1 mit den Zugangsdaten des Datentresors ist beschädigt "
                u"und wird nicht verwendet.\rBitte richten Sie den Ftp-Zugang neu ein."_s.arg(
                    QDir::toNativeSeparators(name));
        return false;
    }
    FtpSettings = FtpSettingsRecord::fromBytes(plain);
    g_ftpConfigured = FtpSettings.isConfigured();
    return true;
}

bool SaveFtpSettings() {
    switch (WriteDataFile(settingsFile(), Scrambled(FtpSettings.toBytes(), SettingsScrambleKey),
                          FileAccess::NoOthers)) {
    case DataFileWrite::Written:
        g_ftpConfigured = FtpSettings.isConfigured();
        g_damage.clear();
        return true;
    case DataFileWrite::WriteFailed:
        g_ftpConfigured = false;
        return false;
    // Nothing was written, so the configured flag keeps its value; after a failed write the file
    // may hold anything, so the vault counts as not configured.
    case DataFileWrite::NotOpened:
        return false;
    }
    return false;
}

bool ResetFtpSettings() {
    FtpSettings = FtpSettingsRecord{};
    // Every text is empty except the directory and maxMB is 0, so the vault stays unconfigured
    // until the form is filled.
    FtpSettings.ftpDirectory = u"tresor"_s;
    return SaveFtpSettings();
}
