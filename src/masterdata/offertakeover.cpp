/*
 * Takes the activity positions of an offer over into an object's activity rows.
 * TakeOverOfferActivities finds the offer head by its number and restricts the positions to the
 * offer's id. Inside one transaction it can first clear the shown rows, then updates or appends
 * one row for each activity position. The offer's interval code is converted with
 * OfferActivityIntervalOf.
 */
#include "masterdata/offertakeover.h"

#include "core/data/dbhelpers.h"
#include "core/messages/messages.h"
#include "core/values/numberparsing.h"
#include "platform/errors.h"
#include "platform/table/database.h"
#include "platform/table/table.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The origin code of a position made from an activity; its source number is the activity's.
constexpr int kOriginTaetigkeit = 8;

// The activity a position names: the one its key (S_MatID) names, whose
// number may be new since the offer was printed; by the number printed
// (S_SrcNr) where the key names none (positions of earlier versions).
int activityOf(table::Table& position, table::Table& activities) {
    const int id = FieldInt(position, u"S_MatID"_s);
    // A key that is 0, or that names no activity, falls back to the printed number.
    if (id != 0 && activities.locate({u"T_ID"_s}, {id}))
        return FieldInt(activities, u"T_Nr"_s);
    return StrToIntZero(FieldText(position, u"S_SrcNr"_s).trimmed());
}

void takePosition(table::Table& rows, int taetigNr, int intervall) {
    CancelEditOnError(rows, [&] {
        // An activity that is already present is updated rather than added a second time.
        if (!rows.locate({u"TS_Taetigkeit"_s}, {taetigNr}))
            rows.append();
        else
            rows.edit();
        rows.field(u"TS_Taetigkeit"_s).setValue(taetigNr);
        const OfferActivityInterval interval = OfferActivityIntervalOf(intervall);
        // For codes up to 20 no weekdays are written, so an updated row keeps the weekdays it had.
        if (!interval.weekdays.isEmpty())
            rows.field(u"TS_Wtag"_s).setValue(interval.weekdays);
        rows.field(u"TS_Modus"_s).setValue(interval.modus);
        rows.post();
    });
}

} // namespace

OfferActivityInterval OfferActivityIntervalOf(int intervall) {
    if (intervall <= 20)
        return {intervall, {}};
    // Codes above 20 mean mode 1 with the first n weekdays. 23 gives "123", while 21 and anything
    // from 27 up give all seven.
    const int days = intervall == 21 ? 7 : std::min(intervall - 20, 7);
    return {1, u"1234567"_s.left(days)};
}

bool TakeOverOfferActivities(table::Table& rows, const QString& offerNr) {
    auto heads = OpenTempTable(u"LumoDB"_s, u"Angkopf.DB"_s);
    // An unknown offer number returns false before the user is asked anything.
    if (!heads->locate({u"R_Nr"_s}, {offerNr}))
        return false;
    const int offerId = FieldInt(*heads, u"R_ID"_s);
    const bool keep = AskYesNo(u"Vorhandene Einträge beibehalten?"_s);
    auto positions = OpenTempTable(u"LumoDB"_s, u"AngSatz.DB"_s, u"S_IRef"_s);
    positions->setRange({offerId}, {offerId});
    auto activities = OpenTempTable(u"LumoDB"_s, u"Taetig.DB"_s);
    if (rows.isEditing())
        rows.post();
    try {
        table::Transaction tx(*rows.database());
        if (!keep)
            DeleteShownRows(rows, u"Eine Tätigkeit des Objekts ließ sich nicht löschen."_s);
        // Positions with any origin other than kOriginTaetigkeit are skipped.
        for (positions->first(); !positions->eof() && !positions->isEmpty(); positions->next()) {
            if (FieldInt(*positions, u"S_Origin"_s) != kOriginTaetigkeit)
                continue;
            takePosition(rows, activityOf(*positions, *activities),
                         FieldInt(*positions, u"S_Intervall"_s));
        }
        tx.commit();
    } catch (const Abort&) {
        // On either error the transaction is never committed, and the rows are refreshed before
        // the error is passed on.
        RefreshIfActive(rows);
        throw;
    } catch (const DbError& e) {
        RefreshIfActive(rows);
        throw DbError(u"Das Angebot wurde nicht übernommen:\r"_s + e.message());
    }
    return true;
}
