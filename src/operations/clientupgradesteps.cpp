#include "operations/clientupgradesteps.h"

#include "core/data/clientrepairs.h"
#include "core/data/clientsteps.h"
#include "core/data/documentrules/deliverynotelinkrepair.h"
#include "core/data/masterrules/customeropen.h"
#include "core/data/masterrules/missingcosttypes.h"
#include "core/data/masterrules/sharednumbers.h"
#include "core/data/numbers/storednumbers.h"
#include "core/data/rowownership.h"
#include "core/messages/syslog.h"
#include "dbstructure/costtyperubrics.h"
#include "operations/labourcosts.h"
#include "operations/monthsumsrepair.h"
#include "operations/placedjobs.h"
#include "platform/table/database.h"

using namespace Qt::StringLiterals;

namespace {

using Db = std::shared_ptr<table::Database>;

// A repair that is done once it has run.
template <class Repair> auto once(Repair repair) {
    return [repair](const Db& db) {
        repair(db);
        return true;
    };
}

} // namespace

void InstallClientUpgradeSteps() {
    SetClientSteps({
        {u"Kostenarten in den vier Rubriken"_s, once(&dbstructure::MoveCostTypesIntoRubrics)},
        {u"Fibu-Konten der Buchungsliste"_s, once(&FillEmptyJournalAccounts)},
        {u"Lohnexport der Mitarbeiter"_s, once(&SwitchOnWageExport)},
        // Waits for a cost type of rubric 1 when the client has none.
        {u"Arbeitszeit als Lohnkosten"_s,
         [](const Db&) { return !RebookLabourWithoutKostart().waitsForLabourKostart; }},
        // Settled items count their overpayments, never a waived rest.
        {u"Offene Rechnungen der Kunden"_s, once(&RecomputeCustomerOpenAmounts)},
        {u"Offene Rechnungen der Lieferanten"_s, once(&RecomputeSupplierOpenAmounts)},
        {u"Gutschriften ohne Ablage aus der Buchungsliste"_s,
         once(&WithdrawEarlyCreditNoteJournalRows)},
        {u"Rechnungsbezug der Lieferscheine"_s, once([](const Db& db) {
             RepairDeliveryNoteInvoiceLinks(db, table::aliases::database(u"AblageDB"_s));
         })},
        // Rows a window stored after their master was deleted: the next
        // master given the number would take them over.
        {u"Einträge ohne Stammsatz"_s, once(&RemoveRowsWithoutMaster)},
        // Numbers that several records share, or records without one, left
        // from before every number was checked where it is stored: named
        // once, for the user to renumber.
        {u"Doppelte Nummern der Stammdaten"_s, once([](const Db& db) {
             const QString shared = SharedNumbersText(*db);
             if (!shared.isEmpty())
                 TellAfterClientStep(shared);
         })},
        // No way of writing an article stores a number twice in one stock
        // list; waits while two articles of a list share one.
        {u"Eindeutige Artikelnummern je Lager"_s,
         [](const Db& db) { return AddUniqueArticleNumbers(*db); }},
        // Sums added from each record's hours rounded first (the tours'
        // shares of an hour made too many hours in the payroll file), then
        // with costs of hours times rate unrounded (other cents than the
        // cost entries booked). Replaces the step "Monatssummen der
        // Arbeitszeit", so that a client that ran it is added once more.
        {u"Monatssummen der Arbeitszeit und Lohnkosten"_s, once(&RebuildStoredMonthSums)},
        // Daily lists that earlier versions left without an object when its
        // last one was deleted: shown empty, and named by an employee's
        // delete question, until a generation cleared them.
        {u"Tageslisten ohne Objekt"_s, once([](const Db& db) {
             if (const int removed = ClearEmptiedDailyLists(*db); removed > 0)
                 WriteLog(u"Tageslisten ohne Objekt entfernt: %1"_s.arg(removed));
         })},
        // Lines and cost entries booked on a cost type that does not exist,
        // from before every cost type of a line was checked: named once, in
        // the log and for the user, and left as booked.
        {u"Einträge mit einer Kostenart, die es nicht gibt"_s, once([](const Db& db) {
             const QStringList rows = RowsOfMissingCostTypes(*db);
             if (rows.isEmpty())
                 return;
             WriteLog(u"Einträge mit einer Kostenart, die es nicht gibt: "_s + rows.join(u"; "_s));
             TellAfterClientStep(MissingCostTypesText(rows));
         })},
    });
}
