/*
 * Copies a tour to a new number. After the tour create right and the new number are checked, the
 * old tour's fields and its visits (object, from and to time) are read into memory. Then, in one
 * transaction, a new Touren.db row and a TourObj.db row per visit under the new number are
 * written. Database errors leave as RefusedInput or DbError, headed by a fixed "not duplicated"
 * line.
 */
#include "operations/tourduplicate.h"

#include "core/data/dbhelpers.h"
#include "core/data/numbers/keptnumbers.h"
#include "core/data/recordrules.h"
#include "platform/errors.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "platform/table/tableerror.h"

#include <QDate>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

const QString kDb = u"LumoDB"_s;
const QString kTours = u"Touren.db"_s;
const QString kTourObjects = u"TourObj.db"_s;
// The tours' function number in the rights table, checked before anything is read.
constexpr int kTourRight = 14;

// The refusal of the copy keeps its kind: a refused input is no fault of the database.
[[noreturn]] void notDuplicated(const DbError& error, const QString& text) {
    // The fixed heading and the cause are separated by a carriage return.
    const QString message = u"Die Tour wurde nicht dupliziert:\r"_s + text;
    if (table::IsRefusedInput(error))
        throw RefusedInput(message);
    throw DbError(message);
}

} // namespace

// An empty text means the number may be used. The checks run in this order: below 1, already in
// Touren.db, then kept for a former tour.
QString NewTourNumberProblem(int nr) {
    if (nr < 1)
        return u"Die eingegebene Nummer ist unzulässig!"_s;
    if (IntValueExists(kDb, kTours, u"TO_Nr"_s, nr))
        return u"Die Tourennummmer ist bereits vergeben!"_s;
    // A former tour's appointments and control reports still carry it.
    return NumberKeptText(TableRulesOf(u"TabTour"_s).kept, nr);
}

int DuplicateTour(int oldNr, int newNr) {
    if (!CheckRecordCreateRight(kTourRight))
        throw Abort{};
    try {
        if (const QString problem = NewTourNumberProblem(newNr); !problem.isEmpty())
            throw RefusedInput(problem);
        auto tours = OpenTempTable(kDb, kTours, u"T_I_Nr"_s);
        if (!tours->findKey({oldNr}))
            throw RefusedInput(u"Die Tour %1 ist nicht mehr vorhanden."_s.arg(oldNr));
        const QVariant description = tours->field(u"TO_Beschreibung"_s).value();
        const QVariant weekday = tours->field(u"TO_Wochentag"_s).value();
        const QVariant person = tours->field(u"TO_Person"_s).value();
        const QVariant nextDate = tours->field(u"TO_NextDate"_s).value();
        QString pattern = FieldText(*tours, u"TO_ServPatt"_s);
        // An empty service pattern becomes "*" on the copy.
        if (pattern.isEmpty())
            pattern = u"*"_s;

        auto objects = OpenTempTable(kDb, kTourObjects, u"T_I_TourNr"_s);
        objects->setRange({oldNr}, {oldNr});
        struct Visit {
            QVariant objekt, von, bis;
        };
        QList<Visit> visits;
        for (objects->first(); !objects->eof(); objects->next())
            visits.append({objects->field(u"TO_Objekt"_s).value(),
                           objects->field(u"TO_VonUhr"_s).value(),
                           objects->field(u"TO_BisUhr"_s).value()});
        // The filter on oldNr is lifted before the copies, which carry newNr, are appended through
        // the same cursor.
        objects->cancelRange();

        // The tour and all its visits are written in this transaction; commit is only reached once
        // every post has succeeded.
        table::Transaction tx(*tours->database());
        // This new TO_ID is what the caller gets back.
        const int id = GetNextId(*tours, u"TO_ID"_s);
        tours->append();
        (*tours)[u"TO_ID"_s] = id;
        (*tours)[u"TO_Nr"_s] = newNr;
        (*tours)[u"TO_Beschreibung"_s].setValue(description);
        (*tours)[u"TO_Wochentag"_s].setValue(weekday);
        (*tours)[u"TO_Person"_s].setValue(person);
        (*tours)[u"TO_NextDate"_s].setValue(nextDate);
        (*tours)[u"TO_ServPatt"_s] = pattern;
        (*tours)[u"TO_Kind"_s] = 0;
        tours->post();
        for (const Visit& v : visits) {
            const int objectId = GetNextId(*objects, u"T_TourID"_s);
            objects->append();
            (*objects)[u"T_TourID"_s] = objectId;
            (*objects)[u"TO_TourNr"_s] = newNr;
            (*objects)[u"TO_Objekt"_s].setValue(v.objekt);
            // A null from or to time is left unset on the copy instead of being written.
            if (!v.von.isNull())
                (*objects)[u"TO_VonUhr"_s].setValue(v.von);
            if (!v.bis.isNull())
                (*objects)[u"TO_BisUhr"_s].setValue(v.bis);
            objects->post();
        }
        tx.commit();
        return id;
    } catch (const table::TableError& e) {
        // The copy has no window: the tour's employee, refused when the
        // original names one no longer kept, is named as the tour list shows it.
        const QString text = e.fieldName().compare(u"TO_Person"_s, Qt::CaseInsensitive) == 0
                                 ? e.namingField(u"Mitarbeiter"_s)
                                 : e.message();
        // notDuplicated never returns, so both catch branches end in a throw.
        notDuplicated(e, text);
    } catch (const DbError& e) {
        notDuplicated(e, e.message());
    }
}
