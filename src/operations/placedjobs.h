#pragma once

#include <QDate>
#include <QHashFunctions>
#include <QSet>

namespace table {
class Database;
class Table;
} // namespace table

// A job taken off the daily list of its day and placed on another list
// (transferred to the tour's next date, moved to another tour or day) is
// noted for the day it left, so that generating that day again does not
// plan it a second time. The notes stand among the special functions of the
// daily lists (Tglfunc.db), keyed by day, tour and object as those are,
// without a function type (FL_Type 0) and with the activity number negated,
// so that no lookup of an activity's special function meets one; a note
// with object and activity 0 stands for the whole list of the tour that
// day. They go with the other special functions once their day has passed.
// The writers run inside the caller's change of the daily lists.

// Notes the job; nothing for an appointment row (activity 0), which no
// generation makes.
void NotePlacedElsewhere(const QDate& day, int tourNr, int objektNr, int taetigNr);
// Notes the whole list of the tour on that day.
void NoteListPlacedElsewhere(const QDate& day, int tourNr);
// Whether the row of Tglfunc.db the cursor stands on is such a note rather
// than a special function to run.
bool IsPlacementNote(table::Table& functions);

// Daily tours without a single object go: earlier versions left them behind
// when the work of a list was taken off it, and generated them for tours
// with nothing due. A generation run clears them first, so none is shown,
// printed or counted in the monthly overview; their days are generated as
// days without a list. Their number.
int ClearEmptiedDailyLists();
// The same in the database given (a client's at its opening).
int ClearEmptiedDailyLists(table::Database& db);

// The notes of a range of days, read once for a generation run.
class PlacedJobs {
public:
    static PlacedJobs in(const QDate& from, const QDate& to);
    bool listPlaced(int tourNr, const QDate& day) const;
    bool jobPlaced(int tourNr, const QDate& day, int objektNr, int taetigNr) const;

    struct Key {
        qint64 day = 0; // Julian day
        int tourNr = 0, objektNr = 0, noteNr = 0;
        bool operator==(const Key&) const = default;
        friend size_t qHash(const Key& k, size_t seed = 0) {
            return qHashMulti(seed, k.day, k.tourNr, k.objektNr, k.noteNr);
        }
    };

private:
    QSet<Key> m_notes;
};
