/*
 * Keeps the transfer marks of the booking journal (raliste.db) and the client's export record
 * (FibuExp.db). JournalSelection::run sets R_Selected row by row from a caller's test inside one
 * transaction, and ClearJournalSelection later clears those marks, optionally setting R_Exported
 * and noting day and export name per journal R_ID. ExportedInPeriod reads back which rows of a
 * period were exported and on which days, and NothingNewText turns that into the German message.
 * The export record is keyed by the journal's R_ID, so a journal number used again keeps only its
 * latest day.
 */
#include "datasafety/accounting/journalselection.h"

#include "core/data/numbers/keptnumbers.h"
#include "datasafety/cutoffruns.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "platform/table/tabledef.h"

#include <QVariant>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Every function here opens its own cursor on this journal; the journal()-based callers and
// ClearJournalSelection read the same R_Selected field.
const QString kJournal = u"raliste.db"_s;
// Which transfer marked a journal row exported, and when; kept beside the
// journal in the client's database, so that a backup holds both.
const QString kExportRecord = u"FibuExp.db"_s;
// Width of FE_Export; ClearJournalSelection cuts the export name to it before writing.
constexpr int kExportNameSize = 40;

// Layout of the export record, made by ClearJournalSelection only on the first run that marks rows
// exported; FE_ID holds the journal's R_ID and is what findKey looks up.
table::TableDef exportRecordDef() {
    table::TableDef def;
    def.name = kExportRecord;
    def.fields = {{u"FE_ID"_s, table::FieldType::Integer},
                  {u"FE_Datum"_s, table::FieldType::Date},
                  {u"FE_Export"_s, table::FieldType::String, kExportNameSize}};
    return def;
}

// Day and month with leading zeros, then the four-digit year, dot-separated.
QString dayText(const QDate& date) {
    return date.toString(u"dd.MM.yyyy"_s);
}

// When the bookings went out: each day with its export, the days of one
// export under its name; of more days than a sentence holds, the first and
// the last.
QString exportDaysText(const QList<ExportDay>& days) {
    // Up to three days are named one by one; with four or more only the count, the first and the
    // last day appear. This relies on ExportedInPeriod having sorted the days, so first and last
    // are the earliest and the latest.
    constexpr qsizetype kNamedDays = 3;
    // Distinct export names in the order they first occur.
    QStringList names;
    for (const ExportDay& d : days)
        if (!names.contains(d.exportName))
            names << d.exportName;
    if (days.size() > kNamedDays)
        return u"an %1 Tagen vom %2 bis %3 (%4)"_s.arg(days.size())
            .arg(dayText(days.first().date), dayText(days.last().date), names.join(u", "_s));
    QStringList parts;
    // With a single export every day shares its name, so the name is written once after the joined
    // days.
    if (names.size() == 1) {
        for (const ExportDay& d : days)
            parts << dayText(d.date);
        return u"am "_s + ListedText(parts) + u" ("_s + names.first() + u')';
    }
    // Several exports: each day carries its own name.
    for (const ExportDay& d : days)
        parts << u"am "_s + dayText(d.date) + u" ("_s + d.exportName + u')';
    return ListedText(parts);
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

// Rows are visited in the cursor's order; take() reads the current row through field references
// the caller took from journal() beforehand. A mark is edited and posted only when it is null or
// differs from take()'s answer, so unchanged rows are not rewritten. taken() runs after the mark
// is posted, and the count returned is the number of true answers.
int JournalSelection::run(const std::function<bool()>& take, const std::function<void()>& taken) {
    table::Table& journal = *m_journal;
    table::Field& selected = journal.field(u"R_Selected"_s);
    int count = 0;
    table::Transaction tx(*m_db);
    for (journal.first(); !journal.eof(); journal.next()) {
        const bool takeRow = take();
        // A null mark counts as a change, so after a run every row holds an explicit true or
        // false.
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
    // Committed only after the whole pass, so marks and whatever taken() wrote land together.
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
    // The record table is created only when rows are to be marked exported; the cursor opened
    // below needs it to exist.
    if (exported && !db->exists(kExportRecord))
        db->createTable(exportRecordDef());
    table::Transaction tx(*db);
    std::unique_ptr<table::Table> record;
    // Without exported, record stays null and the loop only clears marks.
    if (exported) {
        record = std::make_unique<table::Table>(db, kExportRecord);
        record->open();
        record->lockTable();
    }
    // Taken once, so all rows of one run get the same day.
    const QDate today = QDate::currentDate();
    for (journal.first(); !journal.eof(); journal.next()) {
        // A null mark counts as not selected.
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
        // An existing record for this R_ID is overwritten rather than duplicated, so each journal
        // number has at most one record.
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

// Two passes: the journal first, in its own scope so its cursor is closed before the record is
// opened, then the record looked up per collected R_ID. Every exported row in the period is
// counted, but only those the record knows with a valid day contribute days, so count can exceed
// what days explains.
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
            // A dated row belongs when from <= date <= to; an undated row belongs only when
            // undatedBelong is set.
            if (date.isValid() ? (date < from || to < date) : !undatedBelong)
                continue;
            ++earlier.count;
            ids << id.value();
        }
    }
    // With no record table or no matching row, only the count is returned and days stays empty.
    if (ids.isEmpty() || !db->exists(kExportRecord))
        return earlier;
    table::Table record(db, kExportRecord);
    record.setReadOnly(true);
    record.open();
    for (const QVariant& key : ids) {
        // A null R_ID or one the record lacks is still counted but adds no day.
        if (key.isNull() || !record.findKey({key}))
            continue;
        const ExportDay day{record.field(u"FE_Datum"_s).asDateOr(QDate()),
                            record.field(u"FE_Export"_s).asStringOr(QString())};
        // Identical day and name pairs collapse into one entry; an invalid stored day is dropped.
        if (day.date.isValid() && !earlier.days.contains(day))
            earlier.days.append(day);
    }
    // Ordered by day, then by name for exports on the same day.
    std::sort(earlier.days.begin(), earlier.days.end(), [](const ExportDay& a, const ExportDay& b) {
        return a.date != b.date ? a.date < b.date : a.exportName < b.exportName;
    });
    return earlier;
}

// Three cases: nothing exported in the period, exported but no days known, or exported with the
// days and names listed.
QString NothingNewText(const EarlierExport& earlier, const QDate& from, const QDate& to) {
    if (earlier.count == 0)
        return u"Für den angegebenen Zeitraum sind keine exportierbaren Daten vorhanden!"_s;
    const QString period = dayText(from) + u" bis "_s + dayText(to);
    if (earlier.days.isEmpty())
        return u"Die Buchungen vom %1 wurden bereits exportiert."_s.arg(period);
    return u"Die Buchungen vom %1 wurden bereits exportiert: %2."_s.arg(
        period, exportDaysText(earlier.days));
}
