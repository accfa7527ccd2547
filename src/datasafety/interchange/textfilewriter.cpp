#include "datasafety/interchange/textfilewriter.h"

#include <QFileInfo>

namespace {
// Lines are collected and written in blocks of about this size.
constexpr qsizetype kBlock = 64 * 1024;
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

bool TextFileWriter::commit() {
    if (!flush() || !m_file.flush())
        m_ok = false;
    m_file.close();
    m_ok = m_ok && m_file.error() == QFileDevice::NoError && m_replacement.commit();
    return m_ok;
}
