#pragma once

#include <QString>
#include <functional>

namespace table {
class Table;
}

// The message of an export that found no record: the file (native
// separators) was replaced by one without records, so that the program
// reading it never takes the previous records twice.
QString NothingExportedText(const QString& file);
// A message on an export without records whose file had no predecessor: its
// last line, which says that the file was replaced, gives way to "Die Datei
// ... wurde ohne Datensätze angelegt."
QString WithoutEarlierFile(const QString& message, const QString& file);
// The line that says where an export kept the file of the export before it;
// empty when none was kept.
QString KeptAsideText(const QString& keptAside);

// What the export window shows of a run and how it lets the user cancel.
struct ExportObserver {
    std::function<void(const QString&)> setTopLabel;    // "Export in Datei ..."
    std::function<void(const QString&)> setStepLabel;   // the step, at the end the status
    std::function<void(const QString&)> setRecordLabel; // "Exportiere..."
    // The records to write, then the records written: a finished export
    // ends with the bar full.
    std::function<void(int maximum)> setProgressMaximum;
    std::function<void(int value)> setProgress;
    // Called after every record; lets the window handle the cancel button
    // (which calls ExportRun::cancel) and repaint.
    std::function<void()> poll;
};

// One definition-driven export of a table's records into a text file
// (Windows-1252, CR LF). The records are read through a cursor of the run's
// own in the order of the given table's current index, within the filter (an
// expression of the table layer), so the given table object and the forms on
// it stay where they are. The file is written beside the output under a
// temporary name and takes the output's name once every record was written:
// a cancel (which says so) or a failure leaves the previous file as it was;
// no record replaces it with the header alone (or an empty file) and ends as
// kNothing. The previous file is kept beside the new one under a dated name
// when it held a record line the new one lacks, and the closing message
// says where. A file that cannot be written is reported in one message.
class ExportRun {
public:
    static const QString kFinished;  // "beendet"
    static const QString kCancelled; // "abgebrochen"
    static const QString kFailed;    // "fehlgeschlagen"
    // No record found: the file was replaced by one without records. Not a
    // failure, but nothing handed over either: succeeded() is false.
    static const QString kNothing; // "ohne Datensätze beendet"

    ExportRun(table::Table& table, QString definitionPath, QString outputPath, QString filter,
              ExportObserver observer = {});

    void run();
    void cancel() { m_cancelled = true; }
    // The message when no record was found and the file was replaced by one
    // without records; "%1" stands for the file, the last line tells of the
    // replacement (WithoutEarlierFile). By default NothingExportedText's.
    void setNothingMessage(QString text) { m_nothingMessage = std::move(text); }

    const QString& status() const { return m_status; }
    bool succeeded() const { return m_status == kFinished; }
    int count() const { return m_count; } // records handed over: none after a cancel
    // The file written ("SFILE" may name another than the caller's).
    const QString& outputPath() const { return m_outputPath; }
    // Where the run kept the previous file; empty when it did not.
    const QString& keptAside() const { return m_keptAside; }

private:
    // The records written; -1 after a failure that was reported.
    int writeRecords(table::Table& cursor, const struct ExportDefinitionText& def);
    void setStep(const QString& text);
    void setProgress(int value);
    void reportCancel();

    table::Table& m_table;
    QString m_definitionPath;
    QString m_outputPath;
    QString m_filter;
    ExportObserver m_observer;
    QString m_status;
    QString m_nothingMessage;
    QString m_keptAside;
    bool m_replaced = false;
    bool m_cancelled = false;
    int m_count = 0;
};
