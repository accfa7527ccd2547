/*
 * Runs one export of a table into a text file by a definition file, reporting the result in
 * message boxes and a status word. run opens its own cursor on the same table, with its index and
 * filter, then reads and parses the definition. It rejects a definition whose items name no table
 * field and calls writeRecords. writeRecords writes the header and one line per record through
 * TextFileWriter, then commits. Each observer callback is optional; poll runs after every record,
 * and m_cancelled is checked after it. writeRecords returns the count, 0 for nothing or a cancel,
 * and -1 for a failure already reported.
 */
#include "datasafety/interchange/exportrun.h"

#include "core/files/filehelpers.h"
#include "core/importdefinitions.h"
#include "core/messages/countedtext.h"
#include "core/messages/messages.h"
#include "datasafety/exportfailurelog.h"
#include "datasafety/interchange/exportformat.h"
#include "datasafety/interchange/textfilewriter.h"
#include "platform/table/table.h"

#include <QDir>
#include <algorithm>

using namespace Qt::StringLiterals;

QString NothingExportedText(const QString& file) {
    return u"Es wurden keine Datensätze zum Exportieren gefunden.\rDie Datei %1 wurde durch eine "
           u"Datei ohne Datensätze ersetzt, damit frühere Daten nicht noch einmal übernommen "
           u"werden."_s.arg(file);
}

// Replaces the text after the last '\r' with the "created without records" sentence. Without any
// '\r', lastIndexOf gives -1 and the whole message is replaced.
QString WithoutEarlierFile(const QString& message, const QString& file) {
    const qsizetype lastLine = message.lastIndexOf(u'\r');
    return message.left(lastLine + 1) + u"Die Datei %1 wurde ohne Datensätze angelegt."_s.arg(file);
}

// Empty when nothing was kept aside, so callers can append it unconditionally.
QString KeptAsideText(const QString& keptAside) {
    return keptAside.isEmpty() ? QString()
                               : u"\rDie Datei des früheren Exports liegt jetzt unter %1."_s.arg(
                                     QDir::toNativeSeparators(keptAside));
}

// Each word is appended to "Datenexport " as the final step label.
const QString ExportRun::kFinished = u"beendet"_s;
const QString ExportRun::kCancelled = u"abgebrochen"_s;
const QString ExportRun::kFailed = u"fehlgeschlagen"_s;
const QString ExportRun::kNothing = u"ohne Datensätze beendet"_s;

// m_status starts as kFinished, and later steps replace it only while it still holds that value.
ExportRun::ExportRun(table::Table& table, QString definitionPath, QString outputPath,
                     QString filter, ExportObserver observer)
    : m_table(table), m_definitionPath(std::move(definitionPath)),
      m_outputPath(std::move(outputPath)), m_filter(std::move(filter)),
      m_observer(std::move(observer)), m_status(kFinished) {}

void ExportRun::setStep(const QString& text) {
    if (m_observer.setStepLabel)
        m_observer.setStepLabel(text);
}

void ExportRun::setProgress(int value) {
    if (m_observer.setProgress)
        m_observer.setProgress(value);
}

void ExportRun::reportCancel() {
    ShowInfo(u"Der Datenexport wurde abgebrochen.\rDie Datei %1 bleibt unverändert."_s.arg(
        QDir::toNativeSeparators(m_outputPath)));
}

void ExportRun::run() {
    ExportFailureLog failureLog(FileExportName(m_outputPath));
    try {
        // The export walks its own cursor on the same database table, not m_table. The index name
        // is copied only from an open m_table.
        table::Table cursor(m_table.sharedDatabase(), m_table.tableName());
        if (m_table.isOpen())
            cursor.setIndexName(m_table.indexName());
        if (!m_filter.trimmed().isEmpty()) {
            cursor.setFilter(m_filter);
            cursor.setFiltered(true);
        }
        cursor.open();
        setStep(u"Erzeuge Feldliste"_s);
        QStringList lines;
        // A definition typed in another editor may be UTF-8, as the
        // definition editor and the imports read it.
        if (!ReadImportTextFile(m_definitionPath, lines)) {
            ShowError(MissingExportDefinitionMessage(m_definitionPath));
            m_status = kFailed;
        } else if (m_cancelled) {
            m_status = kCancelled;
            reportCancel();
        } else {
            const ExportDefinitionText def = ParseExportDefinition(lines);
            // An empty or damaged definition would write lines without data
            // and report them handed over: nothing is written, nothing marked.
            if (ExportLineBuilder(def, cursor).fieldNames().isEmpty())
                throw DbError(ExportDefinitionWithoutFieldsMessage(m_definitionPath));
            if (!def.outputFile.isEmpty()) {
                m_outputPath = def.outputFile;
                failureLog.setWhat(FileExportName(m_outputPath));
            }
            if (m_observer.setTopLabel)
                m_observer.setTopLabel(u"Export in Datei "_s + m_outputPath);
            // written is -1 after a failure already shown, 0 for nothing or a cancel, and the
            // record count otherwise. m_count never goes below 0.
            const int written = writeRecords(cursor, def);
            m_count = std::max(written, 0);
            const QString file = QDir::toNativeSeparators(m_outputPath);
            if (m_status == kCancelled)
                reportCancel();
            else if (written > 0)
                ShowInfo(CountedText(written, u"Es wurden %1 Datensätze übergeben."_s,
                                     u"Es wurde %1 Datensatz übergeben."_s) +
                         KeptAsideText(m_keptAside));
            else if (written == 0) {
                // A set m_nothingMessage takes the file name as its %1.
                const QString nothing = m_nothingMessage.isEmpty() ? NothingExportedText(file)
                                                                   : m_nothingMessage.arg(file);
                // Without a replaced earlier file, the message's last sentence says the file was
                // created without records.
                ShowInfo((m_replaced ? nothing : WithoutEarlierFile(nothing, file)) +
                         KeptAsideText(m_keptAside));
            }
            if (m_observer.setRecordLabel)
                m_observer.setRecordLabel(QString());
            // Only a kFinished status is changed, so kCancelled set in writeRecords survives.
            if (written < 0 && m_status == kFinished)
                m_status = kFailed;
            else if (written == 0 && m_status == kFinished)
                m_status = kNothing;
        }
    } catch (const Abort&) {
        m_status = kFailed;
    } catch (const DbError& error) {
        m_status = kFailed;
        ShowError(error.message());
    }
    // Runs after every outcome, for example giving "Datenexport fehlgeschlagen".
    setStep(u"Datenexport "_s + m_status);
}

int ExportRun::writeRecords(table::Table& cursor, const ExportDefinitionText& def) {
    TextFileWriter file(m_outputPath);
    // Shows the message with the writer's reason added and returns -1, the failure value run
    // checks for.
    const auto failed = [&file](const QString& message) {
        ShowError(file.withFailureReason(message));
        return -1;
    };
    const QString cannotWrite = u"Kann nicht in Datei "_s + m_outputPath + u" schreiben!"_s;
    if (!file.open()) {
        // When the writer has already reported its failure, no second message is shown.
        if (file.failureReported())
            return -1;
        return failed(u"Kann Datei "_s + m_outputPath + u" nicht erzeugen!"_s);
    }
    ExportLineBuilder builder(def, cursor);
    // The walk reads only what the lines write: a customer has many more fields.
    cursor.setReadFields(builder.fieldNames());
    if (def.writeHeader && !file.writeHeaderLine(builder.header()))
        return failed(cannotWrite);
    if (m_observer.setRecordLabel)
        m_observer.setRecordLabel(u"Exportiere..."_s);
    int total = 0;
    // Records are counted only when the observer takes a maximum. Otherwise total stays 0 and the
    // growth check below never fires.
    if (m_observer.setProgressMaximum) {
        total = cursor.recordCount();
        m_observer.setProgressMaximum(total);
    }
    int count = 0;
    for (cursor.first(); !cursor.eof(); cursor.next()) {
        if (!file.writeLine(builder.line()))
            return failed(cannotWrite);
        ++count;
        // Another workstation may have added records since they were counted.
        if (count > total && m_observer.setProgressMaximum)
            m_observer.setProgressMaximum(total = count);
        setProgress(count);
        if (m_observer.poll)
            m_observer.poll();
        if (m_cancelled) {
            // Nothing of a cancelled run reaches the file: none was handed over.
            m_status = kCancelled;
            setProgress(0);
            // Returning 0 before commit leaves the output uncommitted. Because m_status is
            // kCancelled, run reports a cancel, not "nothing found".
            return 0;
        }
    }
    // An export that finds nothing still replaces the file (with its header
    // alone), so that the program reading it never takes the old data twice;
    // the old one is kept beside it under its day.
    if (!file.commit(count == 0)) {
        // Nothing reached the output: the bar does not stand full.
        setProgress(0);
        return failed(cannotWrite);
    }
    // These are read only after a successful commit, for run's messages about the earlier file.
    m_keptAside = file.keptAside();
    m_replaced = file.replaced();
    return count;
}
