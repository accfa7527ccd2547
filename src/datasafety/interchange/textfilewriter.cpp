#include "datasafety/interchange/textfilewriter.h"

#include "core/files/filefailure.h"
#include "datasafety/cutoffruns.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>

using namespace Qt::StringLiterals;

namespace {
// Lines are collected and written in blocks of about this size.
constexpr qsizetype kBlock = 64 * 1024;

// Whether two files differ in content; a file that cannot be read differs.
bool differ(const QString& a, const QString& b) {
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return true;
    if (fa.size() != fb.size())
        return true;
    while (!fa.atEnd())
        if (fa.read(kBlock) != fb.read(kBlock))
            return true;
    return false;
}

// The record lines of a file, each with how often it occurs: every line
// after the header lines.
QHash<QByteArray, int> recordLines(const QString& path, int headerLines) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> lines = file.readAll().split('\n');
    QHash<QByteArray, int> records;
    for (qsizetype i = headerLines; i < lines.size(); ++i)
        if (const QByteArray line = lines.at(i).trimmed(); !line.isEmpty())
            ++records[line];
    return records;
}

// Whether the earlier file holds a line the new one lacks (or holds more
// often): a record no longer handed over, or one handed over with other
// values. The program reading the file may not have taken it yet.
bool dropsLines(const QHash<QByteArray, int>& earlier, const QHash<QByteArray, int>& now) {
    for (auto it = earlier.begin(); it != earlier.end(); ++it)
        if (now.value(it.key()) < it.value())
            return true;
    return false;
}

bool sharesRecords(const QHash<QByteArray, int>& earlier, const QHash<QByteArray, int>& now) {
    for (auto it = earlier.begin(); it != earlier.end(); ++it)
        if (now.contains(it.key()))
            return true;
    return false;
}
} // namespace

QString FileExportName(const QString& path) {
    return u"Datenexport in die Datei "_s + QFileInfo(path).fileName();
}

TextFileWriter::TextFileWriter(const QString& path)
    : m_path(path), m_replacement(QFileInfo(path).absolutePath()),
      m_encoder("windows-1252", QStringConverter::Flag::Default) {}

TextFileWriter::~TextFileWriter() = default;

bool TextFileWriter::open() {
    // A kill anywhere in the run is put right and told by the next start.
    m_replacement.noteRunAs(FileExportName(m_path));
    // A folder that refuses the export's lock has said why.
    m_failureReported = !m_replacement.begin();
    m_ok = m_failure.check([this] {
        const QString staged =
            m_failureReported ? QString() : m_replacement.stage(QFileInfo(m_path).fileName());
        m_file.setFileName(staged);
        return !staged.isEmpty() && m_file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    });
    return m_ok;
}

QString TextFileWriter::withFailureReason(const QString& message) const {
    return m_failure.withReason(message);
}

bool TextFileWriter::writeHeaderLine(const QString& line) {
    ++m_headerLines;
    return writeLine(line);
}

bool TextFileWriter::writeLine(const QString& line) {
    if (!m_ok)
        return false;
    m_buffer += m_encoder.encode(line);
    m_buffer += "\r\n";
    return m_buffer.size() < kBlock || flush();
}

bool TextFileWriter::flush() {
    if (!m_buffer.isEmpty() &&
        !m_failure.check([this] { return m_file.write(m_buffer) == m_buffer.size(); }))
        m_ok = false;
    m_buffer.clear();
    return m_ok;
}

bool TextFileWriter::commit(bool withoutRecords) {
    if (flush() && !m_failure.check([this] { return m_file.flush(); }))
        m_ok = false;
    m_file.close();
    m_ok = m_ok && m_file.error() == QFileDevice::NoError;
    // The previous file may be the only one with the records an earlier
    // export handed over (and marked): when the new one does not hold every
    // record line of it, it is kept, named by its day. So is one of an
    // export that asks whether its records count as exported, when the new
    // file hands over a record of it again: that run was not marked
    // ("Nein", or cut off at the question), and its file may have been taken.
    const QFileInfo previous(m_path);
    QString aside;
    const auto worthKeeping = [&] {
        if (withoutRecords)
            return true;
        // Every line counts here: the earlier file need not begin with the
        // header line the new one has.
        if (dropsLines(recordLines(m_path, 0), recordLines(m_file.fileName(), 0)))
            return true;
        return HeldRunNotes::current() &&
               sharesRecords(recordLines(m_path, m_headerLines),
                             recordLines(m_file.fileName(), m_headerLines));
    };
    if (m_ok && previous.isFile() && previous.size() > 0 && differ(m_path, m_file.fileName()) &&
        worthKeeping()) {
        const QString suffix = previous.suffix().isEmpty() ? QString() : u'.' + previous.suffix();
        aside = m_replacement.freeAsideName(
            previous.completeBaseName() + u" vom "_s +
                previous.lastModified().date().toString(u"dd.MM.yyyy"_s),
            suffix);
        m_replacement.keepAside(previous.fileName(), aside);
    }
    const bool earlier = previous.exists();
    if (m_ok && !m_replacement.commit()) {
        m_failure.refused(m_replacement.failedError());
        m_ok = false;
    }
    m_replaced = m_ok && earlier;
    if (m_ok && !aside.isEmpty())
        m_keptAside = QDir(previous.absolutePath()).filePath(aside);
    return m_ok;
}
