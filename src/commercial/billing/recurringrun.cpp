/*
 * Runs recurring billing over all objects. Begin loads intervals, VAT rates and the first position
 * number, takes over the shared invoice tables and opens the run's cursors. ProcessAllObjects
 * walks the active objects and their templates, finds every due period in the range, and writes a
 * plan row or makes an invoice for each. Between invoices, the reads and the next invoice share
 * one transaction unit, committed before each memo line goes to the hooks. Finish releases
 * everything and gives the shared tables back as they were. The call order is Begin, then the
 * work, then Finish, also after an error.
 */
#include "commercial/billing/recurringrun.h"

#include "commercial/billing/defrgmodel.h"
#include "commercial/billing/recurringmemo.h"
#include "commercial/billing/rgtermine.h"
#include "commercial/documents/documentrules.h"
#include "commercial/documents/positionnumbers.h"
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/lookups/bookingaccounts.h"
#include "core/data/lookups/lookups.h"
#include "core/data/runtablelocks.h"
#include "core/messages/messages.h"
#include "core/values/rangeerrors.h"
#include "platform/table/database.h"
#include "platform/table/table.h"

#include <QtNumeric>

using table::Table;

namespace {

const QString kLumo = QStringLiteral("LumoDB");
const QString kAblage = QStringLiteral("AblageDB");
const QString kHeads = QStringLiteral("Rechkopf.DB");

template <typename F> void call(const F& hook, auto&&... args) {
    if (hook)
        hook(std::forward<decltype(args)>(args)...);
}

// A missing date gives an invalid QDate, which the contract-start checks skip.
QDate dateOf(Table& t, const char* name) {
    return t.field(QLatin1String(name)).asDateOr(QDate());
}

// fallback is used when the field has no value, so O_Aktiv counts as active and the flags as off.
bool boolOf(Table& t, const char* name, bool fallback) {
    return t.field(QLatin1String(name)).asBooleanOr(fallback);
}

} // namespace

TRecurringRun::TRecurringRun(TDataModule1& dm, bool planMode, const QDate& today,
                             const RecurringBillingHooks& hooks)
    : m_dm(dm), m_planMode(planMode), m_today(today), m_hooks(hooks) {}

TRecurringRun::~TRecurringRun() = default;

void TRecurringRun::Begin() {
    // Set first, so Finish also cleans up after a Begin that failed partway.
    m_begun = true;
    m_intervals = LoadAusfIntervalle();
    m_tours.Load();
    m_vatRates = ReadStoredVatRateRows(*table::aliases::database(kLumo));
    {
        Table& company = m_dm.TabFirmen();
        OpenForCall opened(company);
        // An empty company table gives 0 as the first position number.
        m_firstPosNr = company.isEmpty() ? 0 : FieldInt(company, QStringLiteral("F_ErstePosNo"));
        opened.close();
    }
    // The invoice form holds the invoice tables while it calls the run: they
    // are reopened so that this open takes the write locks.
    m_tablesHeld = m_dm.TabRechKopf().isOpen();
    // Saved so that Finish can restore the filter that fillHead changes for every new invoice.
    m_sharedHeadFilter = m_dm.TabRechKopf().filter();
    m_sharedHeadFiltered = m_dm.TabRechKopf().isFiltered();
    if (m_tablesHeld)
        CloseRechnungTables(m_dm);
    OpenRechnungTables(m_dm, true);
    // Set only after the open, so Finish gives back only tables the run really took.
    m_tablesTaken = true;
    // Each invoice dates its template and marks the delivery notes it
    // bills: those tables are held for the run like the invoice tables, so
    // that their records are not entered in the shared lock registry one by one.
    if (!m_planMode)
        m_locks = std::make_unique<RunTableLocks>(kLumo, QStringList{QStringLiteral("Rgvkopf.db"),
                                                                     QStringLiteral("LSkopf.DB"),
                                                                     QStringLiteral("LSsatz.DB")});

    m_db = table::aliases::database(kLumo);
    m_accounts = std::make_unique<BookingAccounts>(m_db);
    m_objects = OpenTempTable(kLumo, QStringLiteral("Objekte.DB"), QStringLiteral("O_INr"));
    m_templates = OpenTempTable(kLumo, QStringLiteral("Rgvkopf.db"), QStringLiteral("R_IObjektNr"));
    m_templateLines = OpenTempTable(kLumo, QStringLiteral("RgvSatz.DB"), QStringLiteral("S_IRef"));
    m_notes = OpenTempTable(kLumo, QStringLiteral("LSkopf.DB"), QStringLiteral("R_IObjektNr"));
    m_noteLines = OpenTempTable(kLumo, QStringLiteral("LSsatz.DB"), QStringLiteral("S_IRef"));
    m_definitionHeads = OpenTempTable(kLumo, QStringLiteral("IvDefH.DB"));
    // An invoice is billed once: also after it moved to the open items or the archive.
    m_billedInvoices.push_back(OpenTempTable(kLumo, kHeads, QStringLiteral("R_IObjektNr")));
    m_billedInvoices.push_back(
        OpenTempTable(kLumo, QStringLiteral("OpKopf.DB"), QStringLiteral("R_IObjektNr")));
    // The archive may lack the head table, and it is searched only when the table exists.
    if (table::aliases::database(kAblage)->exists(kHeads))
        m_billedInvoices.push_back(OpenTempTable(kAblage, kHeads, QStringLiteral("R_IObjektNr")));
    // A plan writes plan rows, so invoice heads and lines are opened only for making invoices.
    if (m_planMode)
        m_plan = OpenTempTable(kLumo, QStringLiteral("Rechplan.db"));
    else {
        m_heads = OpenTempTable(kLumo, kHeads);
        m_lines = OpenTempTable(kLumo, QStringLiteral("Rechsatz.db"));
        m_newLineValues = NewBillingLineValues();
    }
}

void TRecurringRun::Finish() {
    // A second call, or a call without Begin, returns at once.
    if (!m_begun)
        return;
    m_begun = false;
    m_plan.reset();
    m_locks.reset();
    m_lines.reset();
    m_heads.reset();
    m_billedInvoices.clear();
    m_definitionHeads.reset();
    m_noteLines.reset();
    m_notes.reset();
    m_templateLines.reset();
    m_templates.reset();
    m_objects.reset();
    m_accounts.reset();
    // A cursor opened later may take the address of one closed here.
    m_fieldIndexes.clear();
    if (!m_tablesTaken)
        return;
    m_tablesTaken = false;
    table::Table& heads = m_dm.TabRechKopf();
    // An edit left on the shared head is cancelled before its filter is restored.
    if (heads.isOpen() && heads.isEditing())
        heads.cancel();
    heads.setFilter(m_sharedHeadFilter);
    heads.setFiltered(m_sharedHeadFiltered);
    CloseRechnungTables(m_dm);
    // The tables are closed in any case and reopened only when the invoice form held them before
    // Begin.
    if (m_tablesHeld)
        OpenRechnungTables(m_dm, false);
}

void TRecurringRun::count() {
    // Overflow of the count raises the range error instead of wrapping around.
    if (qAddOverflow(m_created, 1, &m_created))
        RaiseOverflowError();
}

// Returns the missing customer's number, or 0 when the template names no customer or the lookup
// finds an account. An account of 0 counts as no such customer. Each template enters the closing
// list only once, even for several periods.
int TRecurringRun::goneCustomer(int objektNr, const QString& rgvNr) {
    const int kundenNr = FieldInt(*m_templates, QStringLiteral("R_KundenNr"));
    // 0: the object bills without a customer, to its own address.
    if (kundenNr == 0 || m_accounts->customer(kundenNr) != 0)
        return 0;
    const QString named = RecurringTemplateWithoutCustomer(objektNr, rgvNr, kundenNr);
    if (!m_withoutCustomer.contains(named))
        m_withoutCustomer.append(named);
    return kundenNr;
}

void TRecurringRun::ProcessAllObjects(const QDate& from, const QDate& to) {
    // A plan replaces the former one whole or not at all.
    std::optional<table::Transaction> planTx;
    if (m_planMode) {
        planTx.emplace(*m_db);
        emptyPlan();
    }
    // A cursor is on a row only while it is not past its end and not empty.
    const auto onRow = [](table::Table& t) { return !t.eof() && !t.isEmpty(); };
    try {
        // Taken before the first read and again after each template, so every read runs under the
        // unit.
        holdUnit();
        for (m_objects->first(); onRow(*m_objects); m_objects->next()) {
            // Skips inactive objects and objects with O_Rechnungsstellung set; a null O_Aktiv
            // counts as active.
            if (!boolOf(*m_objects, "O_Aktiv", true) ||
                boolOf(*m_objects, "O_Rechnungsstellung", false))
                continue;
            const int objektNr = FieldInt(*m_objects, QStringLiteral("O_Nr"));
            const QDate contractStart = dateOf(*m_objects, "O_Vertragsbeginn");
            // Limits the templates to this object on their R_IObjektNr index.
            m_templates->setRange({objektNr}, {objektNr});
            for (m_templates->first(); onRow(*m_templates); m_templates->next()) {
                processTemplate(objektNr, contractStart, from, to);
                holdUnit();
            }
        }
        // The last unit may hold only reads, and it is committed before the plan total is written.
        commitUnit();
        if (m_planMode) {
            writePlanTotal(from, to);
            planTx->commit();
        }
    } catch (...) {
        m_unit.reset(); // rolled back: nothing of the invoice begun stays
        if (m_plan && m_plan->isEditing())
            m_plan->cancel();
        throw;
    }
}

// The reads between two invoices (past the last template of an object, to
// the next object and its first template), the next period's reads and its
// invoice share one write lock: what was read still holds when the invoice
// is written, and no read takes a lock of its own. Nothing asks or shows
// anything while it is held; the hooks come after commitUnit.
void TRecurringRun::holdUnit() {
    if (!m_unit)
        m_unit.emplace(*m_db);
}

void TRecurringRun::commitUnit() {
    if (!m_unit)
        return;
    m_unit->commit();
    m_unit.reset();
}

void TRecurringRun::processTemplate(int objektNr, const QDate& contractStart, const QDate& from,
                                    const QDate& to) {
    // Suspended templates make nothing and write no memo line.
    if (boolOf(*m_templates, "R_Ausgesetzt", false))
        return;
    const QDate notBefore = dateOf(*m_templates, "R_DatumDruck");
    const int ivNr = FieldInt(*m_templates, QStringLiteral("R_Intervall"));
    SetLastLineKey(0);
    QDate searchFrom = from;
    // Each period moves the search to the day after its plan date, so a period planned on the 15th
    // continues from the 16th. Every period in the range is met once, and the loop ends when no
    // period is left.
    while (const std::optional<TBillingPeriod> period =
               nextBillingPeriod(ivNr, searchFrom, to, notBefore)) {
        processPeriod(objektNr, contractStart, *period);
        searchFrom = period->PlanDate.addDays(1);
    }
}

void TRecurringRun::processPeriod(int objektNr, const QDate& contractStart,
                                  const TBillingPeriod& period) {
    // A period planned before the contract start is skipped without a memo line.
    if (contractStart.isValid() && contractStart > period.PlanDate)
        return;
    holdUnit();
    bool hasNotes = false;
    bool hasLines = false;
    // Nothing written: the lock is kept for the reads up to the next period.
    if (!hasBillableContent(objektNr, period.BillDate, hasNotes, hasLines))
        return;
    const QString rgvNr = FieldText(*m_templates, QStringLiteral("R_Nr"));
    QString line = RecurringMemoLineStart(objektNr, rgvNr, period.BillDate, period.PlanDate);
    // An existing invoice is reported first, even if its customer has gone since.
    if (invoiceExists(objektNr, rgvNr, period.PlanDate)) {
        line += RecurringMemoExists(m_existingGross);
    } else if (const int gone = goneCustomer(objektNr, rgvNr)) {
        // Neither made nor planned: it would go to the open items and the
        // bookkeeping on a customer that does not exist, with account 0.
        line += RecurringMemoNoCustomer(gone);
    } else if (m_planMode) {
        writePlanRow(objektNr, rgvNr, period, hasLines, hasNotes);
        count();
        line += RecurringMemoMade(m_lastGross, period.Text());
    } else {
        switch (createInvoice(objektNr, rgvNr, period, hasLines, hasNotes)) {
        case Outcome::Made:
            count();
            line += RecurringMemoMade(m_lastGross, period.Text());
            break;
        case Outcome::Empty:
            line += RecurringMemoEmpty(m_lastGross);
            break;
        case Outcome::NoPosNr:
            line += NoFreePosNrText();
            break;
        }
    }
    // Committed before the hooks run, since they show text and process events, and no lock may be
    // held while they do.
    commitUnit();
    call(m_hooks.addLine, line);
    call(m_hooks.showCount, RecurringCountText(m_created));
    call(m_hooks.processEvents);
}

// Read once per run: definitions do not change while invoices are made.
const TRecurringRun::Definition* TRecurringRun::definition(int ivNr) {
    // A missing definition is stored as nullopt as well, so each interval is looked up only once
    // per run.
    auto it = m_definitions.find(ivNr);
    if (it == m_definitions.end()) {
        std::optional<Definition> found;
        if (m_definitionHeads->locate({QStringLiteral("I_DefNo")}, {ivNr}))
            found = Definition{LoadRgTermine(ivNr), GetIvDefComment(ivNr)};
        it = m_definitions.emplace(ivNr, std::move(found)).first;
    }
    return it->second ? &*it->second : nullptr;
}

std::optional<TBillingPeriod> TRecurringRun::nextBillingPeriod(int ivNr, const QDate& searchFrom,
                                                               const QDate& searchTo,
                                                               const QDate& notBefore) {
    // Cleared first, so a template without a period keeps no bounds from the one before.
    m_periodStart = {};
    m_periodEnd = {};
    // Interval 0 gives no period.
    if (ivNr == 0)
        return std::nullopt;
    const Definition* found = definition(ivNr);
    if (!found)
        return std::nullopt;
    std::optional<TBillingPeriod> period =
        NextBillingPeriod(found->periods, searchFrom, searchTo, notBefore);
    if (period) {
        m_periodStart = period->RangeStart;
        m_periodEnd = period->RangeEnd;
    }
    return period;
}

bool TRecurringRun::hasBillableContent(int objektNr, const QDate& billDate, bool& hasNotes,
                                       bool& hasLines) {
    // Also records whether an empty invoice is allowed, which createInvoice reads later.
    m_emptyAllowed = boolOf(*m_templates, "R_LeerRechnungErlaubt", false);
    hasNotes = false;
    m_openNotes.clear();
    // Delivery notes are looked at only when R_AutoLS is set.
    if (boolOf(*m_templates, "R_AutoLS", false))
        m_openNotes = openAutoDeliveryNotes(objektNr, billDate);
    for (const Note& note : m_openNotes)
        for (const NoteLine& line : note.lines)
            hasNotes = hasNotes || line.open > 0;
    const int id = FieldInt(*m_templates, QStringLiteral("R_ID"));
    m_templateLines->setRange({id}, {id});
    // The template's lines are found on the S_IRef range by the template's R_ID.
    hasLines = !m_templateLines->isEmpty();
    // Example: with no open notes and no template lines, an invoice is still made when
    // R_LeerRechnungErlaubt is set.
    return hasNotes || hasLines || m_emptyAllowed;
}

bool TRecurringRun::invoiceExists(int objektNr, const QString& rgvNr, const QDate& planDate) {
    m_existingGross = 0.0;
    const QStringList fields{QStringLiteral("R_ObjektNr"), QStringLiteral("R_ANr"),
                             QStringLiteral("R_PlanDatum")};
    // Searches the invoice heads, the open items and, if present, the archive for the same object,
    // template and plan date. The first hit's gross is kept for the memo.
    for (const auto& heads : m_billedInvoices) {
        if (!heads->locate(fields, {objektNr, rgvNr, planDate}))
            continue;
        m_existingGross = FieldFloat(*heads, QStringLiteral("R_Brutto"));
        // A plan lists the period with what is billed already.
        return !m_planMode;
    }
    return false;
}

TRecurringRun::OneInvoiceReport TRecurringRun::CreateOneInvoice(int objektNr, const QString& rgvNr,
                                                                const QDate& planDate) {
    // Checks in this order and returns the first refusal as an error text. An inactive object or
    // no period on planDate returns an empty report, which shows nothing.
    if (!m_objects->locate({QStringLiteral("O_Nr")}, {objektNr}))
        return {true, QStringLiteral("Das Objekt wurde nicht gefunden!")};
    if (!boolOf(*m_objects, "O_Aktiv", true))
        return {};
    if (boolOf(*m_objects, "O_Rechnungsstellung", false))
        return {true, QStringLiteral("Rechnungserstellung ist deaktiviert!")};
    // Lifts the range left by an earlier walk, so the locate searches all templates.
    m_templates->cancelRange();
    if (!m_templates->locate({QStringLiteral("R_Nr"), QStringLiteral("R_ObjektNr")},
                             {rgvNr, objektNr}))
        return {true, QStringLiteral("Rechnungsvorlage %1 nicht gefunden!").arg(rgvNr)};
    SetLastLineKey(0);
    // The search runs from planDate to planDate alone.
    const std::optional<TBillingPeriod> period =
        nextBillingPeriod(FieldInt(*m_templates, QStringLiteral("R_Intervall")), planDate, planDate,
                          dateOf(*m_templates, "R_DatumDruck"));
    if (!period)
        return {};
    const QDate contractStart = dateOf(*m_objects, "O_Vertragsbeginn");
    if (contractStart.isValid() && contractStart > period->PlanDate)
        return {true, QStringLiteral("Plandatum liegt vor Vertragsbeginn!")};
    bool hasNotes = false;
    bool hasLines = false;
    if (!hasBillableContent(objektNr, period->BillDate, hasNotes, hasLines))
        return {true, QStringLiteral("Keine Rechnungspositionen gefunden!")};
    if (invoiceExists(objektNr, rgvNr, period->PlanDate))
        return {true, QStringLiteral("Die gewählte Rechnung existiert bereits!")};
    // The customer is checked only after the existing invoice, as in processPeriod.
    if (const int gone = goneCustomer(objektNr, rgvNr))
        return {true, RecurringNoCustomerText(rgvNr, gone)};
    switch (createInvoice(objektNr, rgvNr, *period, hasLines, hasNotes)) {
    case Outcome::Made:
        count();
        return {false, QStringLiteral("Die Rechnung wurde erstellt.")};
    case Outcome::Empty:
        return {false,
                QStringLiteral("Die Rechnung ergibt keinen Betrag und wurde nicht erstellt.")};
    case Outcome::NoPosNr:
        return {true, NoFreePosNrText()};
    }
    return {};
}
