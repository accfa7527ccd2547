#include "datasafety/accounting/journalselection.h"

#include "datasafety/cutoffruns.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "platform/table/tabledef.h"

#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

const QString kJournal = u"raliste.db"_s;
// Which transfer marked a journal row exported, and when; kept beside the
// journal in the client's database, so that a backup holds both.
const QString kExportRecord = u"FibuExp.db"_s;
constexpr int kExportNameSize = 40;

table::TableDef exportRecordDef() {
    table::TableDef def;
    def.name = kExportRecord;
    def.fields = {{u"FE_ID"_s, table::FieldType::Integer},
                  {u"FE_Datum"_s, table::FieldType::Date},
                  {u"FE_Export"_s, table::FieldType::String, kExportNameSize}};
    return def;
}

} // namespace

JournalSelection::JournalSelection(const std::shared_ptr<table::Database>& db)
    : m_db(db), m_journal(std::make_unique<table::Table>(db, kJournal)) {
    m_journal->open();
    // Under the run's own table lock the record locks of every edit stay in
    // this process instead of going through the shared lock registry.
    m_journal->lockTable();
}

JournalSelection::~JournalSelection() = default;

int JournalSelection::run(const std::function<bool()>& take, const std::function<void()>& taken) {
    table::Table& journal = *m_journal;
    table::Field& selected = journal.field(u"R_Selected"_s);
    int count = 0;
    table::Transaction tx(*m_db);
    for (journal.first(); !journal.eof(); journal.next()) {
        const bool takeRow = take();
        if (selected.isNull() || selected.asBoolean() != takeRow) {
            journal.edit();
            selected.setValue(takeRow);
            journal.post();
        }
        if (!takeRow)
            continue;
        ++count;
        taken();
    }
    tx.commit();
    return count;
}

void ClearJournalSelection(const std::shared_ptr<table::Database>& db, bool exported,
                           const QString& exportName) {
    table::Table journal(db, kJournal);
    journal.open();
    journal.lockTable();
    table::Field& selected = journal.field(u"R_Selected"_s);
    table::Field& exportedField = journal.field(u"R_Exported"_s);
    table::Field& id = journal.field(u"R_ID"_s);
    if (exported && !db->exists(kExportRecord))
        db->createTable(exportRecordDef());
    table::Transaction tx(*db);
    std::unique_ptr<table::Table> record;
    if (exported) {
        record = std::make_unique<table::Table>(db, kExportRecord);
        record->open();
        record->lockTable();
    }
    const QDate today = QDate::currentDate();
    for (journal.first(); !journal.eof(); journal.next()) {
        if (!selected.asBooleanOr(false))
            continue;
        journal.edit();
        selected.setValue(false);
        if (exported)
            exportedField.setValue(true);
        journal.post();
        if (!record)
            continue;
        // A journal number used again takes the new day.
        const QVariant key = id.value();
        if (record->findKey({key}))
            record->edit();
        else
            record->append();
        record->field(u"FE_ID"_s).setValue(key);
        record->field(u"FE_Datum"_s).setValue(today);
        record->field(u"FE_Export"_s).setValue(exportName.left(kExportNameSize));
        record->post();
    }
    // The answer ends the run: a start after a kill from here on has
    // nothing to tell of it.
    RecordHeldRunNotes(db);
    tx.commit();
}

EarlierExport ExportedInPeriod(const std::shared_ptr<table::Database>& db, const QDate& from,
                               const QDate& to, bool undatedBelong) {
    EarlierExport earlier;
    QList<QVariant> ids;
    {
        table::Table journal(db, kJournal);
        journal.setReadOnly(true);
        journal.open();
        table::Field& exported = journal.field(u"R_Exported"_s);
        table::Field& datum = journal.field(u"R_DatumDruck"_s);
        table::Field& id = journal.field(u"R_ID"_s);
        for (journal.first(); !journal.eof(); journal.next()) {
            if (!exported.asBooleanOr(false))
                continue;
            const QDate date = datum.asDateOr(QDate());
            if (date.isValid() ? (date < from || to < date) : !undatedBelong)
                continue;
            ++earlier.count;
            ids << id.value();
        }
    }
    if (ids.isEmpty() || !db->exists(kExportRecord))
        return earlier;
    table::Table record(db, kExportRecord);
    record.setReadOnly(true);
    record.open();
    for (const QVariant& key : ids) {
        if (key.isNull() || !record.findKey({key}))
            continue;
        const QDate date = record.field(u"FE_Datum"_s).asDateOr(QDate());
        if (date.isValid() && (!earlier.date.isValid() || earlier.date < date)) {
            earlier.date = date;
            earlier.exportName = record.field(u"FE_Export"_s).asStringOr(QString());
        }
    }
    return earlier;
}

QString NothingNewText(const EarlierExport& earlier, const QDate& from, const QDate& to) {
    if (earlier.count == 0)
        return u"Für den angegebenen Zeitraum sind keine exportierbaren Daten vorhanden!"_s;
    const QString period =
        from.toString(u"dd.MM.yyyy"_s) + u" bis "_s + to.toString(u"dd.MM.yyyy"_s);
    if (!earlier.date.isValid())
        return u"Die Buchungen vom %1 wurden bereits exportiert."_s.arg(period);
    return u"Die Buchungen vom %1 wurden bereits exportiert: am %2 (%3)."_s.arg(
        period, earlier.date.toString(u"dd.MM.yyyy"_s), earlier.exportName);
}
