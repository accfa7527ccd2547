#include "datasafety/interchange/importrun.h"

#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/numbers/keptnumbers.h"
#include "core/files/filehelpers.h"
#include "core/importdefinitions.h"
#include "core/messages/countedtext.h"
#include "core/messages/messages.h"
#include "core/values/conversions.h"
#include "datasafety/cutoffruns.h"
#include "datasafety/interchange/heldmessages.h"
#include "datasafety/interchange/importformat.h"
#include "platform/table/backend.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "platform/table/tableerror.h"
#include "platform/table/values.h"

#include <QScopeGuard>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

const QString ImportRun::kFinished = u"ist beendet"_s;
const QString ImportRun::kFailed = u"ist fehlgeschlagen"_s;
const QString ImportRun::kCancelled = u"wurde abgebrochen"_s;
const QString ImportRun::kWorkTable = u"Temp.DB"_s;

namespace {

// The table's write lock for the time of a pass: no other workstation
// writes into the records being merged, and the pass need not ask for each
// record whether one does. When another workstation holds a record or the
// table, the pass goes on without and meets that record's lock instead.
class TableWriteLock {
public:
    explicit TableWriteLock(table::Table& t) : m_table(t) {
        try {
            m_table.lockTable();
            m_locked = true;
        } catch (const table::TableError&) {
        }
    }
    ~TableWriteLock() {
        if (!m_locked)
            return;
        try {
            m_table.unlockTable();
        } catch (const DbError&) {
            // The lock ends with the session at the latest.
        }
    }
    TableWriteLock(const TableWriteLock&) = delete;
    TableWriteLock& operator=(const TableWriteLock&) = delete;

private:
    table::Table& m_table;
    bool m_locked = false;
};

const QString kAborted = u"Der Datenimport wurde abgebrochen!"_s;
// A longer list of failed records would not fit a message box.
constexpr int kListedFailures = 20;

} // namespace

// One entry per field of the work table, in field order.
struct ImportRun::Mapping {
    struct Entry {
        QString name;
        QString source;
        table::FieldType type = table::FieldType::String;
        int column = 0;       // 0 unmapped, -1 a constant, else the data file's column (1-based)
        int targetIndex = -1; // the target's field of the same name during the merge

        // The data file's column is what the user knows the value by; a
        // constant of the definition has no column and keeps the field's name.
        QString caption() const { return column > 0 ? source : name; }
    };
    std::vector<Entry> entries;
    std::optional<QChar> delimiter = QChar(u'"');
    QChar separator = u';';

    Entry* find(const QString& name) {
        for (Entry& e : entries)
            if (e.name == name)
                return &e;
        return nullptr;
    }
};

// A record of the work table: its line number and the values of the fields
// a column or a constant fills (the others are null in every record).
struct ImportRun::WorkRecord {
    int line = 0;
    QVariantList values;
};

ImportRun::ImportRun(table::Table& target, QString definitionPath, QString dataPath,
                     QString keyField, ImportWriteRights rights, ImportObserver observer)
    : m_target(target), m_definitionPath(std::move(definitionPath)),
      m_dataPath(std::move(dataPath)), m_keyField(std::move(keyField)), m_rights(rights),
      m_observer(std::move(observer)), m_mapping(std::make_unique<Mapping>()), m_status(kFinished) {
}

ImportRun::~ImportRun() = default;

void ImportRun::setStep(const QString& text) {
    if (m_observer.setStepLabel)
        m_observer.setStepLabel(text);
}

void ImportRun::poll() {
    if (m_observer.poll)
        m_observer.poll();
}

void ImportRun::run() {
    // The master-data rules' import mode, also for a run without the window.
    struct ImportMode {
        ImportMode() : was(HasDataModule1() && DataModule1().IsImportRunning()) {
            if (HasDataModule1())
                DataModule1().SetImportRunning(true);
        }
        ~ImportMode() {
            if (HasDataModule1())
                DataModule1().SetImportRunning(was);
        }
        bool was;
    } importMode;
    const bool wasOpen = m_target.isOpen();
    setStep(u"Erzeuge temporäre Tabelle"_s);
    try {
        if (!wasOpen)
            m_target.open();
        do {
            if (!createWorkTable() || !readDefinition())
                break;
            if (m_observer.setTopLabel)
                m_observer.setTopLabel(u"Import aus Datei %1"_s.arg(m_dataPath));
            QStringList lines;
            if (!ReadImportTextFile(m_dataPath, lines)) {
                ShowError(u"Datei %1\rist nicht vorhanden!\rDer Datenimport kann nicht "
                          u"ausgeführt werden."_s.arg(m_dataPath));
                m_status = kFailed;
                break;
            }
            if (!readHeader(lines)) {
                m_status = kFailed;
                break;
            }
            setStep(u"Importiere Daten"_s);
            if (m_cancelled) {
                ShowError(kAborted);
                m_status = kCancelled;
                break;
            }
            if (!readData(lines))
                break;
            setStep(u"Führe Tabellen zusammen"_s);
            if (m_observer.freezeTarget)
                m_observer.freezeTarget();
            bool merged = false;
            // A merge cut off is told at the next start: taken over or not.
            RunNote note(CutOffRunKind::Import, m_dataPath, {m_target.database()->directory()});
            m_note = &note;
            const auto forget = qScopeGuard([this] { m_note = nullptr; });
            try {
                merged = merge();
            } catch (...) {
                if (m_observer.thawTarget)
                    m_observer.thawTarget();
                throw;
            }
            if (m_observer.thawTarget)
                m_observer.thawTarget();
            if (!merged) {
                // The window's last line must not say "ist beendet" under this box.
                m_status = kFailed;
                ShowError(u"Das Zusammenführen der Datenbanken ist fehlgeschlagen!"_s);
            }
        } while (false);
    } catch (const Abort&) {
        m_status = kFailed;
    } catch (const DbError& error) {
        m_status = kFailed;
        ShowError(error.message());
    }
    std::vector<WorkRecord>().swap(m_records);
    if (!wasOpen && m_target.isOpen())
        m_target.close();
    setStep(u"Datenimport "_s + m_status);
}

bool ImportRun::createWorkTable() {
    table::Database& db = *m_target.database();
    table::TableDef def = m_target.definition();
    def.name = kWorkTable;
    def.indexes.clear();
    try {
        // Only this connection's own work table is ever replaced.
        if (db.isTemporaryTable(kWorkTable))
            db.dropTable(kWorkTable);
        db.createTemporaryTable(def);
    } catch (const DbError&) {
        ShowError(u"Temporäre Datei kann nicht erzeugt werden"_s);
        return false;
    }
    m_mapping->entries.clear();
    for (const table::FieldDef& field : def.fields)
        m_mapping->entries.push_back({field.name, QString(), field.type, 0, -1});
    return true;
}

bool ImportRun::readDefinition() {
    QStringList lines;
    if (!ReadImportTextFile(m_definitionPath, lines)) {
        ShowError(MissingImportDefinitionMessage(m_definitionPath));
        m_status = kFailed;
        return false;
    }
    const ImportDefinitionText def = ParseImportDefinition(lines);
    m_mapping->delimiter = def.delimiter;
    m_mapping->separator = def.separator;
    if (!def.dataFile.isEmpty())
        m_dataPath = def.dataFile;
    for (const ImportItem& item : def.items) {
        Mapping::Entry* entry = item.target.isEmpty() ? nullptr : m_mapping->find(item.target);
        if (!entry)
            continue;
        if (item.source.startsWith(u'&')) {
            // "&" alone maps nothing; "&&X" keeps one "&" here, dropped when read.
            const QString constant = item.source.mid(1);
            if (constant.isEmpty())
                continue;
            entry->source = constant;
            entry->column = -1;
        } else {
            entry->source = item.source;
            entry->column = 0;
        }
    }
    return true;
}

bool ImportRun::readHeader(const QStringList& lines) {
    const QStringList columns =
        lines.isEmpty()
            ? QStringList()
            : SplitDelimitedLine(lines.first(), m_mapping->separator, m_mapping->delimiter);
    if (columns.isEmpty()) {
        ShowError(u"Die Datei %1\renthält keine Spaltennamen!\rDer Datenimport kann nicht "
                  u"ausgeführt werden."_s.arg(m_dataPath));
        return false;
    }
    for (qsizetype k = 0; k < columns.size(); ++k)
        for (Mapping::Entry& entry : m_mapping->entries)
            // An unmapped field never takes a column, not even one without a name.
            if (entry.column == 0 && !entry.source.isEmpty() && entry.source == columns.at(k))
                entry.column = int(k) + 1;
    // Without the key no record can be matched or added: say so before any
    // line is read, instead of finding records and taking over none.
    const table::Field* key = m_target.findField(m_keyField);
    const Mapping::Entry* keyEntry = key ? m_mapping->find(key->name()) : nullptr;
    if (keyEntry && keyEntry->column == 0) {
        ShowError(keyEntry->source.isEmpty()
                      ? u"Die Importdefinition %1\rordnet dem Schlüsselfeld %2 keine Spalte "
                        u"zu.\rDer Datenimport kann nicht ausgeführt werden."_s.arg(
                            m_definitionPath, key->name())
                      : u"Die Datei %1\rhat keine Spalte \"%2\" (Schlüsselfeld %3).\rGefundene "
                        u"Spalten: %4\rDer Datenimport kann nicht ausgeführt werden."_s.arg(
                            m_dataPath, keyEntry->source, key->name(), columns.join(u", "_s)));
        return false;
    }
    return true;
}

namespace {

// Writes the records of the work table: each value checked and stored as a
// cursor would (a value the field cannot take raises), without a cursor's
// events and read-back, which the connection's own work table does not need.
// Only the given fields are written; the others stay null.
class WorkTableWriter {
public:
    WorkTableWriter(table::Database& db, const table::TableDef& def, std::vector<int> fields)
        : m_db(db), m_def(def), m_fields(std::move(fields)) {
        QStringList columns, marks;
        for (const int f : m_fields) {
            columns << table::quoted(def.fields.at(f).name);
            marks << u"?"_s;
        }
        m_insert = db.connection().prepare(u"INSERT INTO %1(%2) VALUES(%3)"_s.arg(
            table::quoted(table::physicalName(def.name)), columns.join(u','), marks.join(u',')));
    }
    ~WorkTableWriter() {
        // Cursors opened on the work table later read it anew.
        m_db.noteTableWritten(table::physicalName(m_def.name));
    }
    WorkTableWriter(const WorkTableWriter&) = delete;
    WorkTableWriter& operator=(const WorkTableWriter&) = delete;

    // Writes the record; `typed` takes the values of the given fields as
    // written, after the first (the line number).
    void write(const QVariantList& record, QVariantList& typed) {
        typed.clear();
        typed.reserve(qsizetype(m_fields.size()) - 1);
        table::StatementUse use(*m_insert);
        int index = 0;
        for (const int f : m_fields) {
            const table::FieldDef& field = m_def.fields.at(f);
            const QVariant& value = record.at(f);
            const QVariant stored = value.isValid() ? table::toTyped(field, value) : QVariant();
            table::bindTyped(*m_insert, ++index, field, stored);
            if (index > 1)
                typed.append(stored);
        }
        m_insert->step();
    }

private:
    table::Database& m_db;
    const table::TableDef& m_def;
    std::vector<int> m_fields;
    std::unique_ptr<table::Statement> m_insert;
};

} // namespace

bool ImportRun::readData(const QStringList& lines) {
    table::Database& db = *m_target.database();
    const table::TableDef def = db.tableDef(kWorkTable);
    const int fieldCount = int(m_mapping->entries.size());
    QString failure;
    // Lines with a value their field cannot take: never taken over.
    QStringList refused;
    // The line number and the fields a column or a constant fills; no other
    // field of a record is ever set.
    std::vector<int> filled{0};
    for (int f = 1; f < fieldCount; ++f)
        if (m_mapping->entries[f].column != 0)
            filled.push_back(f);
    m_records.clear();
    {
        table::Transaction tx(db);
        WorkTableWriter work(db, def, filled);
        QVariantList record(fieldCount);
        for (qsizetype i = 1; i < lines.size() && failure.isEmpty(); ++i) {
            const QStringList values =
                SplitDelimitedLine(lines.at(i), m_mapping->separator, m_mapping->delimiter);
            // Named as the user finds it in an editor: the header is line 1.
            const int lineNr = int(i) + 1;
            record[0] = lineNr;
            QString refusal;
            for (const int f : filled) {
                if (f == 0)
                    continue;
                record[f] = QVariant();
                const Mapping::Entry& entry = m_mapping->entries[f];
                QString text;
                if (entry.column > 0)
                    text = values.value(entry.column - 1);
                else if (entry.column == -1)
                    text = entry.source.startsWith(u'&') ? entry.source.mid(1) : entry.source;
                if (text.isEmpty())
                    continue;
                const ImportValue value = ConvertImportText(entry.type, text);
                if (value.kind == ImportValue::Refused) {
                    const QString name = entry.caption();
                    refusal = u"Zeile %1, Feld %2: %3"_s.arg(lineNr).arg(
                        name, ImportRefusal(value.fault, text));
                    break;
                }
                if (value.kind == ImportValue::Set)
                    record[f] = value.value;
            }
            if (!refusal.isEmpty()) {
                refused.append(refusal);
            } else {
                try {
                    WorkRecord written{lineNr, {}};
                    work.write(record, written.values);
                    m_records.push_back(std::move(written));
                } catch (const DbError& error) {
                    failure = u"Zeile %1: %2"_s.arg(lineNr).arg(namingField(error));
                }
            }
            poll();
            if (m_cancelled)
                break;
        }
        if (failure.isEmpty() && !m_cancelled)
            tx.commit();
    }
    if (failure.isEmpty() && !m_cancelled) {
        // As with a record the merge refuses: the user stops the import,
        // which leaves the target as it was, or goes on without those lines.
        if (refused.isEmpty() || !askAbort(refused))
            return true;
        m_records.clear();
        m_status = kCancelled;
        return false;
    }
    m_records.clear();
    m_status = kCancelled;
    ShowError(failure.isEmpty() ? kAborted : kAborted + u'\r' + failure);
    return false;
}

int ImportRun::keyPosition() const {
    const QString keyName = m_target.field(m_keyField).name();
    int at = 0;
    for (size_t f = 1; f < m_mapping->entries.size(); ++f) {
        const Mapping::Entry& entry = m_mapping->entries[f];
        if (entry.column == 0)
            continue;
        if (entry.name == keyName)
            return at;
        ++at;
    }
    return -1;
}

QString ImportRun::namingField(const DbError& error) const {
    const auto* refused = dynamic_cast<const table::TableError*>(&error);
    if (!refused || refused->fieldName().isEmpty())
        return error.message();
    for (const Mapping::Entry& entry : m_mapping->entries)
        if (entry.name.compare(refused->fieldName(), Qt::CaseInsensitive) == 0)
            return refused->namingField(u"„"_s + entry.caption() + u"“"_s);
    return error.message();
}

bool ImportRun::askAbort(QStringList failures) {
    if (failures.size() > kListedFailures) {
        const qsizetype more = failures.size() - kListedFailures;
        failures.resize(kListedFailures);
        failures.append(u"… und %1 weitere"_s.arg(more));
    }
    return AskYesNo(u"Beim Import ist ein Fehler aufgetreten:\r"_s + failures.join(u'\r') +
                    u"\rMöchten Sie den Import abbrechen?"_s);
}

bool ImportRun::merge() {
    table::Field* key = m_target.findField(m_keyField);
    if (!key || !m_mapping->find(key->name())) {
        ShowError(u"Das Indexfeld \"%1\" wurde nicht gefunden!"_s.arg(m_keyField));
        return false;
    }
    for (Mapping::Entry& entry : m_mapping->entries) {
        table::Field* field = m_target.findField(entry.name);
        entry.targetIndex = field ? field->index() : -1;
    }
    int total = 0;
    {
        table::Table work(m_target.sharedDatabase(), kWorkTable);
        work.open();
        total = work.recordCount();
    }
    if (m_observer.setProgressMaximum)
        m_observer.setProgressMaximum(total);
    // A line without a key is passed over by the merge: the question says so.
    const int keyAt = keyPosition();
    int withoutKey = 0;
    for (const WorkRecord& record : m_records)
        if (keyAt < 0 || record.values.at(keyAt).isNull())
            ++withoutKey;
    QString found = CountedText(total, u"Es wurden %1 Datensätze gefunden.\r"_s,
                                u"Es wurde %1 Datensatz gefunden.\r"_s);
    if (withoutKey > 0)
        found += CountedText(withoutKey,
                             u"%1 davon haben keinen Wert in der Spalte \"%2\" und werden "
                             u"nicht übernommen.\r"_s,
                             u"%1 davon hat keinen Wert in der Spalte \"%2\" und wird nicht "
                             u"übernommen.\r"_s)
                     .arg(m_mapping->find(key->name())->caption());
    if (!AskYesNo(found + CountedText(total,
                                      u"Sollen diese Sätze in Ihre Datenbank eingefügt werden?"_s,
                                      u"Soll dieser Satz in Ihre Datenbank eingefügt werden?"_s)))
        return false;

    QSet<int> skipped;
    for (;;) {
        QList<Failure> failures;
        // A pass takes every record or none. It runs first without a
        // savepoint per record, the dearest part of a record's write; a
        // failing record ends it at once, rolled back, and the pass runs
        // again with each record in a savepoint of its own, which notes
        // every failing record and keeps the others apart from it.
        PassEnd end = mergePass(skipped, failures, total, false);
        if (end == PassEnd::RolledBack) {
            failures.clear();
            end = mergePass(skipped, failures, total, true);
        }
        if (end == PassEnd::Cancelled) {
            m_status = kCancelled;
            return true;
        }
        if (end == PassEnd::Committed)
            break;
        QStringList listed;
        for (const Failure& f : failures)
            listed.append(u"Zeile %1 [%2]: %3"_s.arg(f.line).arg(f.key, f.error));
        if (askAbort(listed)) {
            m_status = kCancelled;
            return true;
        }
        for (const Failure& f : failures)
            skipped.insert(f.line);
    }
    if (m_observer.setProgress)
        m_observer.setProgress(m_merged);
    if (m_observer.setRecordLabel)
        m_observer.setRecordLabel(
            CountedText(m_merged, u"%1 Datensätze übernommen"_s, u"%1 Datensatz übernommen"_s));
    return true;
}

ImportRun::PassEnd ImportRun::mergePass(const QSet<int>& skipped, QList<Failure>& failures,
                                        int total, bool savepoints) {
    table::Database& db = *m_target.database();
    const QString keyName = m_target.field(m_keyField).name();
    const int fieldCount = int(m_mapping->entries.size());
    // The fields a record can fill, the key among them unless it is never filled.
    std::vector<int> filled;
    for (int f = 1; f < fieldCount; ++f)
        if (m_mapping->entries[f].column != 0)
            filled.push_back(f);
    const int keyAt = keyPosition();
    const table::FieldType keyType = m_mapping->find(keyName)->type;
    int count = 0;
    std::vector<QString> notices;
    {
        // Rules may want to tell or ask something: not while the transaction
        // is open. What they say is kept and shown afterwards.
        HeldMessages held;
        TableWriteLock lock(m_target);
        // The target's detail tables follow it once, after the pass.
        m_target.holdDetails();
        struct Release {
            table::Table& t;
            ~Release() {
                try {
                    t.releaseDetails();
                } catch (const DbError&) {
                    // A detail shows its rows again when it is next moved.
                }
            }
        } release{m_target};
        table::Transaction tx(db);
        // The new records' keys follow each other within the pass.
        const RunCountsNextIds keys;
        // Each record's number is checked against the rows deleted records
        // kept: what holds numbers without an index is read once for the pass.
        const RunReadsKeptNumbersOnce keptNumbers;
        for (const WorkRecord& record : m_records) {
            const QVariant keyValue = keyAt < 0 ? QVariant() : record.values.at(keyAt);
            if (!keyValue.isValid() || keyValue.isNull())
                continue;
            const int line = record.line;
            if (skipped.contains(line))
                continue;
            const QString keyText = table::shownText(keyType, keyValue);
            if (m_observer.setRecordLabel)
                m_observer.setRecordLabel(u"Satz"_s + IntToStrWidth(count, 5) + u" von"_s +
                                          IntToStrWidth(total, 5) + u" : ["_s + keyText + u']');
            if (m_observer.setProgress)
                m_observer.setProgress(count);
            poll();
            if (m_cancelled)
                return PassEnd::Cancelled;
            const bool found = m_target.locate({keyName}, {keyValue});
            // Refused before anything of the record is written.
            const FunctionRight need = found ? m_rights.update : m_rights.append;
            if (!Holds(need)) {
                if (!savepoints)
                    return PassEnd::RolledBack;
                failures.append({line, keyText, RefusalText(need).replace(u'\r', u' ')});
                continue;
            }
            std::optional<table::Transaction> savepoint;
            if (savepoints)
                savepoint.emplace(db);
            try {
                if (found)
                    m_target.edit();
                else
                    m_target.append();
                for (size_t i = 0; i < filled.size(); ++i) {
                    const int targetIndex = m_mapping->entries[size_t(filled[i])].targetIndex;
                    const QVariant& value = record.values.at(qsizetype(i));
                    if (targetIndex > 0 && value.isValid() && !value.isNull())
                        m_target.field(targetIndex).setValue(value);
                }
                m_target.post();
                if (savepoint)
                    savepoint->commit();
                ++count;
            } catch (const DbError& error) {
                if (m_target.isEditing())
                    m_target.cancel();
                if (!savepoint)
                    return PassEnd::RolledBack;
                failures.append({line, keyText, held.take(namingField(error))});
            } catch (const Abort&) {
                if (m_target.isEditing())
                    m_target.cancel();
                if (!savepoint)
                    return PassEnd::RolledBack;
                const QString reason = held.take(QString());
                failures.append(
                    {line, keyText, reason.isEmpty() ? u"Der Satz wurde abgelehnt."_s : reason});
            }
        }
        if (!failures.isEmpty())
            return PassEnd::RolledBack;
        if (m_note)
            m_note->recordIn(m_target.sharedDatabase());
        tx.commit();
        notices = held.rest();
    }
    m_merged = count;
    for (const QString& notice : notices)
        ShowInfo(notice);
    return PassEnd::Committed;
}
