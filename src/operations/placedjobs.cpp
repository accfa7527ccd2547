/*
 * Writes and reads the placement notes among the daily lists' special functions. The writers
 * append a note keyed by day, tour, object and negated activity unless one is already there.
 * IsPlacementNote tells such rows from real functions. PlacedJobs::in loads a date range's notes
 * into a hash set for lookups during generation. ClearEmptiedDailyLists deletes, in one SQL
 * statement, every tour row that no object row references.
 */
#include "operations/placedjobs.h"

#include "core/data/dbhelpers.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "platform/table/values.h"

#include <QList>

using namespace Qt::StringLiterals;
using table::Table;

namespace {

const QString kDb = u"LumoDB"_s;
const QString kFunctions = u"Tglfunc.db"_s;
constexpr int kNoFunction = 0;

// Writes a note once; noteNr is the negated activity, 0 for the whole list.
void note(const QDate& day, int tourNr, int objektNr, int noteNr) {
    auto functions = OpenTempTable(kDb, kFunctions, u"I_DTOT"_s);
    // A real special function found under the same key does not stop the append; only an existing
    // note does.
    if (functions->findKey({day, tourNr, objektNr, noteNr}) && IsPlacementNote(*functions))
        return;
    functions->append();
    functions->field(u"FL_ID"_s).setValue(GetNextId(kDb, kFunctions, u"FL_ID"_s));
    functions->field(u"FL_Date"_s).setValue(day);
    functions->field(u"FL_TourNr"_s).setValue(tourNr);
    functions->field(u"FL_ObjNr"_s).setValue(objektNr);
    functions->field(u"FL_TaetigNr"_s).setValue(noteNr);
    functions->field(u"FL_Type"_s).setValue(kNoFunction);
    functions->field(u"FL_Param"_s).setValue(QString());
    functions->field(u"FL_Included"_s).setValue(false);
    functions->post();
}

} // namespace

void NotePlacedElsewhere(const QDate& day, int tourNr, int objektNr, int taetigNr) {
    // Only positive activities are noted, so negating them keeps every job note's activity below
    // zero.
    if (taetigNr > 0)
        note(day, tourNr, objektNr, -taetigNr);
}

void NoteListPlacedElsewhere(const QDate& day, int tourNr) {
    note(day, tourNr, 0, 0);
}

bool IsPlacementNote(Table& functions) {
    // A whole-list note, with activity 0, matches as well.
    return FieldInt(functions, u"FL_Type"_s) == kNoFunction &&
           FieldInt(functions, u"FL_TaetigNr"_s) <= 0;
}

int ClearEmptiedDailyLists() {
    return ClearEmptiedDailyLists(*table::aliases::database(kDb));
}

int ClearEmptiedDailyLists(table::Database& db) {
    // Returns 0 without writing when either table is missing.
    if (!db.exists(u"TglTour.DB"_s) || !db.exists(u"TglObj.DB"_s))
        return 0;
    const auto name = [&db](const QString& table) {
        // Table names are resolved to their physical names and quoted before going into the SQL
        // text.
        return table::quoted(table::physicalName(db.tableDef(table).name));
    };
    return db.execSql(u"DELETE FROM %1 WHERE NOT EXISTS (SELECT 1 FROM %2 O WHERE "
                      u"O.\"A_TourID\" COLLATE DE = %1.\"A_TourID\")"_s.arg(name(u"TglTour.DB"_s),
                                                                            name(u"TglObj.DB"_s)));
}

PlacedJobs PlacedJobs::in(const QDate& from, const QDate& to) {
    PlacedJobs placed;
    auto functions = OpenTempTable(kDb, kFunctions, u"I_DTOT"_s);
    // The range covers only the date, the first key field, so every tour and object of those days
    // is read.
    functions->setRange({from}, {to});
    for (functions->first(); !functions->eof() && !functions->isEmpty(); functions->next()) {
        if (!IsPlacementNote(*functions))
            continue;
        // Rows without a valid date are skipped because the set's key holds the Julian day.
        const QDate day = functions->field(u"FL_Date"_s).asDateOr(QDate());
        if (!day.isValid())
            continue;
        placed.m_notes.insert({day.toJulianDay(), FieldInt(*functions, u"FL_TourNr"_s),
                               FieldInt(*functions, u"FL_ObjNr"_s),
                               FieldInt(*functions, u"FL_TaetigNr"_s)});
    }
    return placed;
}

bool PlacedJobs::listPlaced(int tourNr, const QDate& day) const {
    return m_notes.contains({day.toJulianDay(), tourNr, 0, 0});
}

bool PlacedJobs::jobPlaced(int tourNr, const QDate& day, int objektNr, int taetigNr) const {
    // A non-positive activity never matches, as NotePlacedElsewhere writes no note for one.
    return taetigNr > 0 && m_notes.contains({day.toJulianDay(), tourNr, objektNr, -taetigNr});
}
