#include "datasafety/interchange/textfilewriter.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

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
} // namespace

TextFileWriter::TextFileWriter(const QString& path)
    : m_path(path), m_replacement(QFileInfo(path).absolutePath()),
      m_encoder("windows-1252", QStringConverter::Flag::Default) {}

TextFileWriter::~TextFileWriter() = default;

bool TextFileWriter::open() {
    // A folder that refuses the export's lock has said why.
    m_failureReported = !m_replacement.begin();
    const QString staged =
        m_failureReported ? QString() : m_replacement.stage(QFileInfo(m_path).fileName());
    m_file.setFileName(staged);
    m_ok = !staged.isEmpty() && m_file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    return m_ok;
}

bool TextFileWriter::writeLine(const QString& line) {
    if (!m_ok)
        return false;
    m_buffer += m_encoder.encode(line);
    m_buffer += "\r\n";
    return m_buffer.size() < kBlock || flush();
}

bool TextFileWriter::flush() {
    if (!m_buffer.isEmpty() && m_file.write(m_buffer) != m_buffer.size())
        m_ok = false;
    m_buffer.clear();
    return m_ok;
}

bool TextFileWriter::commit(bool withoutRecords) {
    if (!flush() || !m_file.flush())
        m_ok = false;
    m_file.close();
    m_ok = m_ok && m_file.error() == QFileDevice::NoError;
    // The previous file may be the only one with the records an earlier
    // export handed over (and marked): it is kept, named by its day.
    const QFileInfo previous(m_path);
    QString aside;
    if (m_ok && withoutRecords && previous.isFile() && previous.size() > 0 &&
        differ(m_path, m_file.fileName())) {
        const QString suffix = previous.suffix().isEmpty() ? QString() : u'.' + previous.suffix();
        aside = m_replacement.freeAsideName(
            previous.completeBaseName() + u" vom "_s +
                previous.lastModified().date().toString(u"dd.MM.yyyy"_s),
            suffix);
        m_replacement.keepAside(previous.fileName(), aside);
    }
    m_ok = m_ok && m_replacement.commit();
    if (m_ok && !aside.isEmpty())
        m_keptAside = QDir(previous.absolutePath()).filePath(aside);
    return m_ok;
}
