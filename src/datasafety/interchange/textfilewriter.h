#pragma once

#include "core/files/filefailure.h"
#include "datasafety/filesetreplacement.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringEncoder>

// An export into the file at path as the user knows it: "Datenexport in die
// Datei Lohnlext.txt".
QString FileExportName(const QString& path);

// An export's output: Windows-1252 lines ended by CR LF, written into the
// hidden staging directory of the file's folder and put in the file's place
// by commit() in one step. Destroyed without commit it leaves the previous
// file as it was; killed at any point, it leaves the previous file or the
// new one whole under the name, and the next start, told by the run's note,
// says which. A file never takes the place of one holding a record line
// it lacks (a file without records: of one with other content): that one
// is kept under a dated name beside it ("RechLex vom 05.04.2027.txt"); nor
// does the file of an export asking whether its records count as exported
// (HeldRunNotes) take the place of one holding a record it hands over again.
class TextFileWriter {
public:
    explicit TextFileWriter(const QString& path);
    ~TextFileWriter();
    TextFileWriter(const TextFileWriter&) = delete;
    TextFileWriter& operator=(const TextFileWriter&) = delete;

    // False when the file cannot be staged; failureReported() tells whether
    // the folder's refusal was shown already.
    bool open();
    bool failureReported() const { return m_failureReported; }
    // A message on the file that could not be made or written, with the
    // reason the system gave on a line of its own ("Grund: Der Datenträger
    // ist voll.").
    QString withFailureReason(const QString& message) const;
    // Characters the code page lacks are written as "?".
    bool writeLine(const QString& line);
    // A line before the records (the names of the fields).
    bool writeHeaderLine(const QString& line);
    // withoutRecords: the file holds no record (at most a header line).
    bool commit(bool withoutRecords = false);
    // Where the previous file was kept by the commit; empty when it was not.
    const QString& keptAside() const { return m_keptAside; }
    // Whether the commit put the new file in place of an earlier one.
    bool replaced() const { return m_replaced; }

private:
    bool flush();

    QString m_path;
    FileSetReplacement m_replacement;
    QFile m_file;
    QStringEncoder m_encoder;
    QByteArray m_buffer;
    QString m_keptAside;
    bool m_ok = true;
    bool m_replaced = false;
    int m_headerLines = 0;
    bool m_failureReported = false;
    FileFailure m_failure;
};
