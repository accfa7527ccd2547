/*
 * Reads, writes and checks the header of a backup archive: EncodeHeaderRecord and
 * DecodeHeaderRecord convert one 84-byte record, and ReadArchiveHeader reads record 0 for the file
 * count before reading the whole header in one go. AnnouncedArchiveLength, IsArchiveCut and
 * ArchiveDamage compare the header against the file's length, and CheckArchiveFile chains open,
 * read and ArchiveDamage for a whole file. The name helpers keep stored names within what the
 * format can hold and restore, and the message helpers give the German texts the checks return.
 */
#include "datasafety/archiveformat.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QtEndian>

using namespace Qt::StringLiterals;

namespace {

// Byte positions inside one record: the length byte at 0, the name from 1, the three integers at
// 68, 72 and 76, and the version byte at 80.
constexpr int kNameOffset = 1;
constexpr int kSizeOffset = 68;
constexpr int kDateOffset = 72;
constexpr int kPackedOffset = 76;
constexpr int kVersionOffset = 80;

// The year is a 7-bit offset from kFirstDosYear, so 127 steps reach kLastDosYear.
constexpr int kFirstDosYear = 1980;
constexpr int kLastDosYear = 2107;

// failed reports whether the encoder met a character Windows-1252 cannot hold.
QByteArray encode1252(const QString& text, bool* failed = nullptr) {
    QStringEncoder encoder("windows-1252");
    QByteArray bytes = encoder.encode(text);
    if (failed)
        *failed = encoder.hasError();
    return bytes;
}

bool hasControlCharacter(const QString& text) {
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}

QString damaged(const QString& path, const QString& what) {
    return u"Die Sicherungsdatei "_s + path + u" ist beschädigt: "_s + what;
}

// Record 0 counts more records than the file holds (a count not negative).
bool headerEndsBeyond(const TheaderRec& first, qint64 archiveLength) {
    // For example, a count of 10 needs 11 * 84 = 924 bytes, so an 800-byte file ends inside the
    // header.
    return (qint64(first.fileDate) + 1) * ArchiveRecordSize > archiveLength;
}

} // namespace

QByteArray EncodeHeaderRecord(const TheaderRec& record) {
    // Zero-filled, so bytes no field uses and the rest of a short name stay zero.
    QByteArray bytes(ArchiveRecordSize, '\0');
    // Cut after encoding; since Windows-1252 uses one byte per character, 66 bytes are 66
    // characters.
    const QByteArray name = encode1252(record.fileName).left(ArchiveNameLimit);
    bytes[0] = char(name.size());
    std::copy(name.begin(), name.end(), bytes.begin() + kNameOffset);
    char* data = bytes.data();
    qToLittleEndian<qint32>(record.fileSize, data + kSizeOffset);
    qToLittleEndian<qint32>(record.fileDate, data + kDateOffset);
    qToLittleEndian<qint32>(record.packedSize, data + kPackedOffset);
    bytes[kVersionOffset] = char(record.dbVersion);
    return bytes;
}

bool DecodeHeaderRecord(const char* bytes, TheaderRec& record) {
    // Read as unsigned, 0 to 255; at most 66 bytes are taken, so the read stays inside the record.
    const int length = quint8(bytes[0]);
    QStringDecoder decoder("windows-1252");
    record.fileName =
        decoder.decode(QByteArray(bytes + kNameOffset, qMin(length, ArchiveNameLimit)));
    record.fileSize = qFromLittleEndian<qint32>(bytes + kSizeOffset);
    record.fileDate = qFromLittleEndian<qint32>(bytes + kDateOffset);
    record.packedSize = qFromLittleEndian<qint32>(bytes + kPackedOffset);
    record.dbVersion = quint8(bytes[kVersionOffset]);
    return length <= ArchiveNameLimit;
}

qint32 ToDosDateTime(const QDateTime& local) {
    // A time that is invalid or before the first year is held at its start, and one after the last
    // year at its end.
    QDateTime t = local.toLocalTime();
    if (!t.isValid() || t.date().year() < kFirstDosYear)
        t = QDateTime(QDate(kFirstDosYear, 1, 1), QTime(0, 0));
    else if (t.date().year() > kLastDosYear)
        t = QDateTime(QDate(kLastDosYear, 12, 31), QTime(23, 59, 58));
    const QDate d = t.date();
    const QTime h = t.time();
    // Date word: year offset in the top 7 bits, month in 4 bits from bit 5, day in the low 5 bits.
    const quint32 date = quint32((d.year() - kFirstDosYear) << 9 | d.month() << 5 | d.day());
    // Time word: hour in 5 bits from bit 11, minute in 6 bits from bit 5, seconds halved in the
    // low 5 bits; 14:30:10 gives 14<<11 | 30<<5 | 5 = 29637, and odd seconds are lost.
    const quint32 time = quint32(h.hour() << 11 | h.minute() << 5 | h.second() / 2);
    return qint32(date << 16 | time);
}

QDateTime FromDosDateTime(qint32 value) {
    const quint32 bits = quint32(value);
    const quint32 date = bits >> 16;
    const quint32 time = bits & 0xffff;
    // A month field of 0 or above 12, or a day of 0, makes the date invalid and the result empty.
    const QDate d(int(date >> 9) + kFirstDosYear, int(date >> 5 & 0x0f), int(date & 0x1f));
    const int hour = int(time >> 11);
    const int minute = int(time >> 5 & 0x3f);
    // The seconds field can reach 31, giving 62, which QTime::isValid rejects.
    const int second = int(time & 0x1f) * 2;
    if (!d.isValid() || !QTime::isValid(hour, minute, second))
        return {};
    return QDateTime(d, QTime(hour, minute, second));
}

QString MakeArchiveInfo(int dbVersion, const QString& comment) {
    // The version is zero-padded to three digits, so 7 gives "007:" followed by the comment.
    return QStringLiteral("%1:").arg(dbVersion, 3, 10, QChar(u'0')) + comment;
}

QString ArchiveCommentOf(const QString& info) {
    const qsizetype colon = info.indexOf(u':');
    // Split at the first colon only, so a comment containing colons comes back whole.
    return colon < 0 ? info : info.mid(colon + 1);
}

bool IsStorableFileName(const QString& name) {
    if (name.isEmpty() || name.size() > ArchiveNameLimit || hasControlCharacter(name))
        return false;
    bool failed = false;
    const QByteArray bytes = encode1252(name, &failed);
    // Equal sizes confirm one byte per character as well as the encoder reporting no error.
    return !failed && bytes.size() == name.size();
}

bool IsPlainStoredFileName(const QString& name) {
    // Without separators a ".." can only be the whole name, which the leading
    // dot already refuses.
    return IsStorableFileName(name) && !name.startsWith(u'.') && !name.contains(u'/') &&
           !name.contains(u'\\') && !name.contains(u':');
}

// Characters are replaced first; then the extension is split off so that cutting and numbering
// touch only the base.
QString StorableArchiveName(const QString& name, const QSet<QString>& takenLowerCase) {
    // Extensions longer than this are taken for part of the name.
    constexpr int kLongestExtension = 10;
    QString plain;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        // A valid surrogate pair is consumed as one character and replaced by a single "_"; a lone
        // surrogate also becomes "_".
        if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate())
            ++i; // one character outside the code page, one replacement
        const QString one(c);
        // Each character is tested on its own as a one-character name, which rejects control
        // characters and those Windows-1252 lacks.
        plain +=
            (c == u'\\' || c == u':' || c.isSurrogate() || !IsStorableFileName(one)) ? u'_' : c;
    }
    const qsizetype dot = plain.lastIndexOf(u'.');
    // A dot at position 0 is not an extension; the extension, including its dot, may be at most 11
    // characters, so "a.txt" splits into "a" and ".txt".
    const bool hasExtension = dot > 0 && plain.size() - dot <= kLongestExtension + 1;
    const QString extension = hasExtension ? plain.mid(dot) : QString();
    const QString base = hasExtension ? plain.left(dot) : plain;
    // The suffix shortens the base, never the extension; "report.txt" with "report.txt" taken
    // becomes "report~1.txt". A finite taken set always leaves a free candidate, so the loop ends.
    for (int n = 0;; ++n) {
        const QString suffix = n == 0 ? QString() : u'~' + QString::number(n);
        const QString candidate =
            base.left(ArchiveNameLimit - extension.size() - suffix.size()) + suffix + extension;
        if (!takenLowerCase.contains(candidate.toLower()))
            return candidate;
    }
}

QString RenamedFilesMessage(const QString& head, const QList<RenamedFile>& renamed) {
    QString text = head;
    for (const RenamedFile& file : renamed)
        text += u"\r"_s + file.ownName + u"\r    als "_s + file.storedName;
    return text;
}

bool ReadArchiveInfo(QIODevice& archive, TheaderRec& info) {
    char bytes[ArchiveRecordSize];
    if (archive.read(bytes, ArchiveRecordSize) != ArchiveRecordSize)
        return false;
    // The decode result is ignored here; ReadArchiveHeader decodes record 0 again and rejects an
    // overlong name there.
    DecodeHeaderRecord(bytes, info);
    return true;
}

int ReadArchiveHeader(QIODevice& archive, TheaderArray& header) {
    header.clear();
    if (!archive.seek(0))
        return -1;
    TheaderRec first;
    if (!ReadArchiveInfo(archive, first))
        return -1;
    // The file count lives in record 0's date field.
    const qint32 count = first.fileDate;
    // Checked before reading: N = 3 needs (3 + 1) * 84 = 336 bytes.
    if (count < 0 || (qint64(count) + 1) * ArchiveRecordSize > archive.size())
        return -1;
    // Back to the start, so record 0 is read again and becomes header[0].
    if (!archive.seek(0))
        return -1;
    const qint64 length = (qint64(count) + 1) * ArchiveRecordSize;
    const QByteArray bytes = archive.read(length);
    if (bytes.size() != length)
        return -1;
    header.reserve(count + 1);
    for (qint64 offset = 0; offset < length; offset += ArchiveRecordSize) {
        TheaderRec record;
        // One undecodable record rejects the whole header and leaves it empty.
        if (!DecodeHeaderRecord(bytes.constData() + offset, record)) {
            header.clear();
            return -1;
        }
        header.append(record);
    }
    return count;
}

bool WriteArchiveHeader(QIODevice& archive, const TheaderArray& header) {
    QByteArray bytes;
    bytes.reserve(header.size() * ArchiveRecordSize);
    for (const TheaderRec& record : header)
        bytes += EncodeHeaderRecord(record);
    return archive.write(bytes) == bytes.size();
}

qint64 AnnouncedArchiveLength(const TheaderArray& header) {
    // Counts every record including record 0, but adds stream lengths only from record 1 on, since
    // record 0's packed size is their sum.
    qint64 length = qint64(header.size()) * ArchiveRecordSize;
    for (qsizetype i = 1; i < header.size(); ++i) {
        if (header.at(i).packedSize < 0)
            return -1;
        length += header.at(i).packedSize;
    }
    return length;
}

bool IsArchiveCut(QIODevice& archive) {
    TheaderRec first;
    // An unreadable record 0 or a negative count is not a cut; UnreadableHeaderMessage and
    // ArchiveDamage report those.
    if (!archive.seek(0) || !ReadArchiveInfo(archive, first) || first.fileDate < 0)
        return false;
    if (headerEndsBeyond(first, archive.size()))
        return true;
    TheaderArray header;
    if (ReadArchiveHeader(archive, header) < 0)
        return false;
    const qint64 announced = AnnouncedArchiveLength(header);
    return announced >= 0 && archive.size() < announced;
}

QString ArchiveDamage(const TheaderArray& header, qint64 archiveLength,
                      const QString& archivePath) {
    // Fewer than two records means no stored file.
    if (header.size() < 2)
        return NoArchiveDataMessage();
    qint64 sizes = 0;
    qint64 packed = 0;
    for (qsizetype i = 0; i < header.size(); ++i) {
        const TheaderRec& record = header.at(i);
        if (record.fileSize < 0 || record.packedSize < 0)
            return damaged(archivePath, u"Der Dateikopf enthält eine negative Größe!"_s);
        if (i > 0) {
            sizes += record.fileSize;
            packed += record.packedSize;
        }
    }
    // Record 0 must equal the sums of records 1 onward, for file sizes and stream lengths alike.
    if (sizes != header.first().fileSize || packed != header.first().packedSize)
        return damaged(archivePath, u"Die Summen im Dateikopf stimmen nicht!"_s);
    // Not -1 here, because negative sizes were rejected above.
    const qint64 expected = AnnouncedArchiveLength(header);
    // A copy or transfer cut off: the header is whole, the streams are not.
    if (archiveLength < expected)
        return u"Die Sicherungsdatei "_s + archivePath +
               u" ist unvollständig: Sie endet vor dem Ende ihrer Daten (%1 von %2 Bytes)!"_s.arg(
                   ByteCountText(archiveLength), ByteCountText(expected));
    if (archiveLength > expected)
        return damaged(archivePath, u"Die Datei ist länger, als ihr Dateikopf angibt!"_s);
    // Names are checked last, so a cut or a length mismatch is reported first.
    for (qsizetype i = 1; i < header.size(); ++i) {
        const QString& name = header.at(i).fileName;
        if (!IsPlainStoredFileName(name))
            return damaged(archivePath, u"Der Dateiname \""_s + name + u"\" ist unzulässig!"_s);
    }
    return {};
}

QString CheckArchiveFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return CannotOpenMessage(path);
    TheaderArray header;
    const int count = ReadArchiveHeader(file, header);
    if (count < 0)
        return UnreadableHeaderMessage(file, path);
    // A readable header with no files gives the no-data message before any other check.
    if (count == 0)
        return NoArchiveDataMessage();
    return ArchiveDamage(header, file.size(), path);
}

QString CannotOpenMessage(const QString& path) {
    return u"Datei "_s + path + u" kann nicht geöffnet werden!"_s;
}

QString CannotReadMessage(const QString& path) {
    return u"Datei "_s + path + u" kann nicht gelesen werden!"_s;
}

QString NoArchiveDataMessage() {
    return u"Die Sicherungsdatei enthält keine Daten!"_s;
}

QString ByteCountText(qint64 bytes) {
    // German grouping gives 12004 as "12.004".
    return QLocale(QLocale::German, QLocale::Germany).toString(bytes);
}

QString UnreadableHeaderMessage(QIODevice& archive, const QString& path) {
    TheaderRec first;
    // A failed seek or a short first record counts as cut; a negative count never does and falls
    // to the damaged message.
    const bool cut = !archive.seek(0) || !ReadArchiveInfo(archive, first) ||
                     (first.fileDate >= 0 && headerEndsBeyond(first, archive.size()));
    if (cut)
        return u"Die Sicherungsdatei "_s + path +
               u" ist unvollständig oder beschädigt: Sie endet vor dem Ende ihres Dateikopfs!"_s;
    return damaged(path, u"Ihr Dateikopf ist nicht lesbar!"_s);
}
