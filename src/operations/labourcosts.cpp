/*
 * Finds the cost entries of cost type 0 that time records own and books them to the labour cost
 * type. entriesToMove reads those entries and keeps the ones whose K_ID a time record names in
 * Z_KostID. RebookLabourWithoutKostart then works in one transaction: it books each amount out of
 * the cost sums of type 0 and into those of the labour type, sets the entry's type, and logs the
 * count. Missing tables, no entries or no labour type end it before the transaction.
 */
#include "operations/labourcosts.h"

#include "commercial/bookings/costbookings.h"
#include "core/data/dbhelpers.h"
#include "core/messages/countedtext.h"
#include "core/messages/syslog.h"
#include "operations/timerecordservice.h"
#include "platform/table/database.h"
#include "platform/table/table.h"

#include <QDate>
#include <QSet>
#include <vector>

using namespace Qt::StringLiterals;
using table::Table;

namespace {

const QString kDb = u"LumoDB"_s;

struct MovedEntry {
    int kostId = 0;
    int objektId = 0;
    QDate datum;
    double betrag = 0;
};

// The cost entries of cost type 0 that time records own. The entries of
// cost type 0 are read first: a client without any reads no time records.
std::vector<MovedEntry> entriesToMove(const std::shared_ptr<table::Database>& db) {
    std::vector<MovedEntry> candidates;
    {
        // Scoped so that this table is closed before the time records are read.
        Table entries(db, u"Kosten.DB"_s);
        entries.setFilter(u"K_KostArt=0"_s);
        entries.setFiltered(true);
        entries.open();
        for (entries.first(); !entries.eof() && !entries.isEmpty(); entries.next()) {
            const table::Field& d = entries.field(u"K_Datum"_s);
            // A null date is kept as an invalid QDate rather than skipped.
            candidates.push_back({FieldInt(entries, u"K_ID"_s), FieldInt(entries, u"K_ObjID"_s),
                                  d.isNull() ? QDate() : d.asDate(),
                                  FieldFloat(entries, u"K_Betrag"_s)});
        }
    }
    if (candidates.empty())
        return candidates;
    QSet<int> owned;
    auto records = OpenTempTable(kDb, u"Zeiterf.DB"_s);
    // Records without a cost entry have Z_KostID 0 and are skipped; an ID named by several records
    // counts once.
    for (records->first(); !records->eof() && !records->isEmpty(); records->next())
        if (const int kostId = FieldInt(*records, u"Z_KostID"_s); kostId != 0)
            owned.insert(kostId);
    std::vector<MovedEntry> moved;
    for (const MovedEntry& e : candidates)
        if (owned.contains(e.kostId))
            moved.push_back(e);
    return moved;
}

} // namespace

LabourRebooking RebookLabourWithoutKostart() {
    const auto db = table::aliases::database(kDb);
    if (!db->exists(u"Zeiterf.DB"_s) || !db->exists(u"Kosten.DB"_s))
        return {};
    const std::vector<MovedEntry> moved = entriesToMove(db);
    if (moved.empty())
        return {};
    TimeRecordService service(db);
    const int labour = service.labourKostart();
    // Returns before any write, so the entries stay for a later run.
    if (labour == 0)
        return {.waitsForLabourKostart = true};
    table::Transaction tx(*db);
    {
        KostSumBatch batch;
        auto entries = OpenTempTable(kDb, u"Kosten.DB"_s);
        for (const MovedEntry& e : moved) {
            // Out of the stock of "no cost type", into the costs of labour.
            BookKostSum(e.objektId, 0, e.datum, -e.betrag, -e.betrag, 0);
            BookKostSum(e.objektId, labour, e.datum, e.betrag, e.betrag, 0);
            if (!entries->locate({u"K_ID"_s}, {e.kostId}))
                continue;
            CancelEditOnError(*entries, [&] {
                entries->edit();
                entries->field(u"K_KostArt"_s).setValue(labour);
                entries->post();
            });
        }
        // Finished inside the scope, so the batch and the cost table are done before the commit.
        batch.finish();
    }
    tx.commit();
    // CountedText picks the plural or the singular text by the count.
    WriteLog(CountedText(int(moved.size()),
                         u"Arbeitszeit ohne Kostenart: %1 Kosteneinträge als Kosten der "
                         u"Kostenart "_s,
                         u"Arbeitszeit ohne Kostenart: %1 Kosteneintrag als Kosten der "
                         u"Kostenart "_s) +
             QString::number(labour) + u" umgebucht"_s);
    return {.moved = int(moved.size())};
}
