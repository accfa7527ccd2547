#include "datasafety/datev/datevfolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cctype>

using namespace Qt::StringLiterals;

namespace datev {

namespace {

// The header of a booking or payroll file and of a master-data file.
constexpr int kDataHeaderLength = 80;
constexpr int kMasterHeaderLength = 65;
// The version record that follows the header in "KNE".
constexpr int kVersionRecordLength = 13;

constexpr char kFieldStart = 0x1E;
constexpr char kFieldEnd = 0x1C;
// The lead byte of a "KNE" booking's second document field.
constexpr char kKneBeleg2 = char(0xBE);

// Whether the byte opens a field that runs to the field end: a text, or a
// "KNE" field (lead bytes from 0x80 on).
bool opensField(char c) {
    return c == kFieldStart || static_cast<unsigned char>(c) >= 0x80;
}

// A header and its version record are far below this.
constexpr qint64 kHeadBytes = 512;

struct FormatNames {
    Format format;
    QString control;
    QRegularExpression data;
};

const QList<FormatNames>& formatNames() {
    static const QList<FormatNames> names = {
        {Format::Obe, u"DV01"_s, QRegularExpression(u"^DE\\d{3}$"_s)},
        {Format::Kne, u"EV01"_s, QRegularExpression(u"^ED\\d{5}$"_s)},
    };
    return names;
}

} // namespace

int DataFileKind(const QByteArray& bytes, bool& holdsData) {
    holdsData = true;
    if (bytes.size() < 8 || !bytes.startsWith("\x1D\x18"))
        return 0;
    const int kind = bytes.mid(6, 2).toInt();
    if (kind != kAnwendungBuchungen && kind != kAnwendungStammdaten && kind != kAnwendungLohn)
        return 0;
    qsizetype at = kind == kAnwendungStammdaten ? kMasterHeaderLength : kDataHeaderLength;
    const char version = kind == kAnwendungStammdaten ? char(0xB6) : char(0xB5);
    if (at < bytes.size() && bytes.at(at) == version)
        at += kVersionRecordLength;
    // Records are separated from the next block by zero bytes only.
    while (at < bytes.size() && bytes.at(at) == '\0')
        ++at;
    if (at >= bytes.size())
        return kind;
    // The closing record comes first when there is no record: "x"/"w" and
    // the total of a booking or payroll file, "z" of a master-data file.
    const char first = bytes.at(at);
    holdsData = kind == kAnwendungStammdaten ? first != 'z' : first != 'x' && first != 'w';
    return kind;
}

QByteArray BookingKey(const QByteArray& record) {
    QByteArray key;
    for (qsizetype at = 0; at < record.size(); ++at) {
        const char c = record.at(at);
        if (opensField(c)) {
            const qsizetype end = record.indexOf(kFieldEnd, at);
            const qsizetype stop = end < 0 ? record.size() - 1 : end;
            if (c != kKneBeleg2)
                key += record.mid(at, stop - at + 1);
            at = stop;
        } else if (c == 'c') {
            // "OBE": the field runs to the next letter.
            while (at + 1 < record.size() &&
                   std::isdigit(static_cast<unsigned char>(record.at(at + 1))))
                ++at;
        } else {
            key += c;
        }
    }
    return key;
}

QSet<QByteArray> BookingKeysIn(const QByteArray& bytes) {
    QSet<QByteArray> keys;
    bool holdsData = false;
    if (DataFileKind(bytes, holdsData) != kAnwendungBuchungen || !holdsData)
        return keys;
    qsizetype at = kDataHeaderLength;
    if (at < bytes.size() && bytes.at(at) == char(0xB5))
        at += kVersionRecordLength;
    qsizetype begin = -1;
    for (; at < bytes.size(); ++at) {
        const char c = bytes.at(at);
        if (begin < 0) {
            if (c == '\0')
                continue;
            if (c == 'x' || c == 'w')
                break; // the closing total
            begin = at;
        }
        if (opensField(c)) {
            const qsizetype end = bytes.indexOf(kFieldEnd, at);
            if (end < 0)
                break;
            at = end;
        } else if (c == 'y') {
            keys.insert(BookingKey(bytes.mid(begin, at - begin + 1)));
            begin = -1;
        }
    }
    return keys;
}

QList<DatevSetInFolder> DatevSetsIn(const QString& folder) {
    QList<DatevSetInFolder> sets;
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files, QDir::Name);
    for (const FormatNames& format : formatNames()) {
        DatevSetInFolder set;
        set.format = format.format;
        QDateTime newest;
        QDateTime control;
        for (const QString& name : names) {
            const bool isControl = name == format.control;
            if (!isControl && !format.data.match(name).hasMatch())
                continue;
            const QFileInfo info(dir.filePath(name));
            if (isControl) {
                set.files.prepend(name);
                control = info.lastModified();
                continue;
            }
            set.files << name;
            if (!newest.isValid() || info.lastModified() > newest)
                newest = info.lastModified();
            QFile file(info.filePath());
            bool holdsData = true;
            const int kind =
                file.open(QIODevice::ReadOnly) ? DataFileKind(file.read(kHeadBytes), holdsData) : 0;
            if (kind == kAnwendungBuchungen && holdsData && file.seek(0))
                set.bookings.unite(BookingKeysIn(file.readAll()));
            // A file that cannot be read may hold anything: it counts as data.
            if (holdsData)
                set.kindsWithData.insert(kind);
        }
        if (set.files.isEmpty())
            continue;
        set.written = (control.isValid() ? control : newest).date();
        if (!set.written.isValid())
            set.written = QDate::currentDate();
        sets << set;
    }
    return sets;
}

} // namespace datev
