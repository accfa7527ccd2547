/*
 * Writes one recurring invoice into the invoice tables from the template the run stands on.
 * createInvoice holds an outer transaction for the whole invoice and the template update, and an
 * inner one for the invoice alone. Inside them, fillHead appends the head. The template lines and
 * the billable lines of open delivery notes follow, with keys counted on from one taken block.
 * BookAllRechSatz then books the lines, and the head gets its line count and gross. When the gross
 * is below half a cent and empty invoices are not allowed, the inner transaction is not committed,
 * but the template's dates are still written. Field indexes and head and foot texts are cached per
 * run, and cancelEdits undoes open edits when a step fails.
 */
#include "commercial/billing/defrgmodel.h"
#include "commercial/billing/generatedposnrs.h"
#include "commercial/billing/invoicetemplates.h"
#include "commercial/billing/recurringrun.h"
#include "commercial/documents/documentrules.h"
#include "commercial/documents/documentservices.h"
#include "commercial/documents/documentsums.h"
#include "commercial/documents/kopffusstext.h"
#include "commercial/documents/linenumbers.h"
#include "commercial/documents/linerules.h"
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/lookups/bookingaccounts.h"
#include "core/data/numbers/docnumbers.h"
#include "core/values/money.h"
#include "core/values/rangeerrors.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "platform/table/values.h"

#include <QtNumeric>

using table::Field;
using table::Table;

namespace {

// No number is left for a line: the invoice is not made.
struct NoFreePosNr {};

// Adds with a check: an int overflow raises the range error instead of wrapping around.
void addChecked(int& sum, int amount) {
    if (qAddOverflow(sum, amount, &sum))
        RaiseOverflowError();
}

} // namespace

// Caches each field's index by table address and name, so the many sets in the per-line loops look
// a name up only once. Finish clears the cache because a later table may take a closed one's
// address.
Field& TRecurringRun::field(Table& t, const char* name) {
    const std::pair<const Table*, const char*> key{&t, name};
    auto at = m_fieldIndexes.find(key);
    if (at == m_fieldIndexes.end())
        at = m_fieldIndexes.emplace(key, t.field(QLatin1String(name)).index()).first;
    return t.field(at->second);
}

void TRecurringRun::set(Table& t, const char* name, const QVariant& value) {
    field(t, name).setValue(value);
}

// Copies template fields to the head by name. A null template field gives the head the empty value
// of its type: empty text, false, a cleared date, time or picture, or 0 for every other type.
void TRecurringRun::copy(Table& head, Table& tpl, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        const Field& from = field(tpl, name);
        Field& to = field(head, name);
        if (!from.isNull()) {
            to.setValue(from.value());
            continue;
        }
        switch (to.type()) {
        case table::FieldType::String:
        case table::FieldType::Memo:
        case table::FieldType::FmtMemo:
            to.setValue(QString());
            break;
        case table::FieldType::Boolean:
            to.setValue(false);
            break;
        case table::FieldType::Date:
        case table::FieldType::Time:
        case table::FieldType::DateTime:
        case table::FieldType::Graphic:
            to.clear();
            break;
        default:
            to.setValue(0);
            break;
        }
    }
}

// Cancels any edit or insert that a failed step left open on the shared invoice tables or the
// run's own cursors. Tables that are closed or not editing are left alone.
void TRecurringRun::cancelEdits() {
    for (Table* t : {&m_dm.TabRechSatz(), &m_dm.TabRechKopf(), m_lines.get(), m_heads.get(),
                     m_templates.get(), m_notes.get()})
        if (t->isOpen() && t->isEditing())
            t->cancel();
}

TRecurringRun::Outcome TRecurringRun::createInvoice(int objektNr, const QString& rgvNr,
                                                    const TBillingPeriod& period, bool hasLines,
                                                    bool hasNotes) {
    const int ivNr = FieldInt(*m_templates, QStringLiteral("R_Intervall"));
    Outcome outcome = Outcome::Made;
    // Head, lines, bookings, delivery-note marks, start dates of activities
    // and the template's dates land together or not at all.
    table::Transaction tx(*m_db);
    try {
        {
            // The inner transaction covers only the invoice, so an empty invoice can be dropped
            // while the outer one still writes the template's dates.
            table::Transaction invoice(*m_db);
            try {
                createInvoiceFromTemplate(objektNr, ivNr, rgvNr, period, hasLines, hasNotes);
            } catch (...) {
                // NoFreePosNr also passes through here, so its open edits are cancelled before the
                // outer catch turns it into Outcome::NoPosNr.
                cancelEdits();
                throw;
            }
            // Example: a gross of 0.004 counts as empty, while 0.005 is made. A negative gross
            // also counts as empty.
            if (m_lastGross < 0.005 && !m_emptyAllowed)
                outcome = Outcome::Empty; // leaves no head, line or booking behind
            else
                invoice.commit();
        }
        // The template is updated after a made invoice and after an empty one. Only a made invoice
        // sets R_DatumErstell to the plan date.
        EnsureEditOrInsert(*m_templates);
        if (outcome == Outcome::Made)
            set(*m_templates, "R_DatumErstell", period.PlanDate);
        // The callback gives UpdateRgvPlanDatum the creation dates of an interval's periods, or
        // nullopt when that interval has no definition.
        UpdateRgvPlanDatum(*m_templates, m_today, [this](int interval) {
            std::optional<QList<QDate>> dates;
            if (const Definition* def = definition(interval)) {
                dates.emplace();
                for (const TRgPeriod& p : def->periods)
                    dates->append(p.CreateDate);
            }
            return dates;
        });
        m_templates->post();
        tx.commit();
    } catch (const NoFreePosNr&) {
        cancelEdits();
        return Outcome::NoPosNr;
    } catch (...) {
        cancelEdits();
        throw;
    }
    return outcome;
}

void TRecurringRun::fillHead(int objektNr, int ivNr, const QString& rgvNr,
                             const TBillingPeriod& period) {
    Table& head = *m_heads;
    Table& tpl = *m_templates;
    // The head's key is taken before the append, and the invoice number is formatted from that
    // same id.
    const int id = m_db->takeKeys(head.tableName());
    head.append();
    CancelEditOnError(head, [&] {
        set(head, "R_ID", id);
        set(head, "R_RgState", 2);
        set(head, "R_Nr", FormatDocNr(TDocKind::Rechnung, id, 0, 0, true));
        set(head, "R_ANr", rgvNr);
        set(head, "R_Creator", 0);
        set(head, "R_PlanDatum", period.PlanDate);
        set(head, "R_Intervall", ivNr);
        // An interval with no definition leaves R_IVname empty.
        const Definition* def = definition(ivNr);
        set(head, "R_IVname", def ? def->comment : QString());
        set(head, "R_Jahr", period.PlanDate.year());
        set(head, "R_Monat", period.PlanDate.month());
        set(head, "R_DatumErstell", m_today);
        set(head, "R_DatumDruck", period.BillDate);
        set(head, "R_Drucke", 0);
        copy(head, tpl, {"R_PrintFormNo", "R_FibuKonto2", "R_Buchtext"});
        set(head, "R_ObjektNr", objektNr);
        copy(head, tpl,
             {"R_OMatch", "R_OName1", "R_OName2", "R_OName3", "R_OPlz", "R_OOrt", "R_OStrasse",
              "R_KundenNr", "R_KMatch", "R_Kname1", "R_Kname2", "R_Kname3", "R_KPlz", "R_KOrt",
              "R_KStrasse"});
        // The bookkeeping exports take the account from the invoice, as they
        // do from one typed by hand.
        set(head, "R_FKontoNr", m_accounts->customer(FieldInt(head, QStringLiteral("R_KundenNr"))));
        set(head, "R_FormNr", 0);
        set(head, "R_ZeitraumTxt", period.Text());
        set(head, "R_Anzpos", 0);
        // The sums start at zero; BookAllRechSatz fills them once the lines are booked.
        for (const char* sum : {"R_Netto", "R_Netto0", "R_Netto1", "R_Netto2", "R_Brutto", "R_Mwst",
                                "R_Mwst0", "R_Mwst1", "R_Mwst2"})
            set(head, sum, 0);
        set(head, "R_Buchung", 0);
        set(head, "R_Selected", false);
        copy(head, tpl,
             {"R_ZahlBedID", "R_ZahlBed", "R_ZahlBedSkonto", "R_ZahlBedTage", "R_ZahlBedSkonto2",
              "R_ZahlBedTage2", "R_ZahlBedNettoTage"});
        set(head, "R_FaelligDatum",
            period.BillDate.addDays(FieldInt(tpl, QStringLiteral("R_ZahlBedNettoTage"))));
        copy(head, tpl,
             {"R_AnrID0", "R_AnrID1", "R_AnrID2", "R_AdrZweck0", "R_AdrZweck1", "R_AdrZweck2",
              "R_KFID"});
        // Read through the per-run cache, keyed by the R_KFID just copied from the template.
        const auto& [kopf, fuss] = kopfFussText(FieldInt(tpl, QStringLiteral("R_KFID")));
        set(head, "R_KopfText", kopf);
        set(head, "R_FussText", fuss);
        copy(head, tpl, {"R_VorspannText", "R_NachspannText", "R_Memo"});
        head.post();
    });
    // Kept for S_Ref of every line and for the marks set on billed delivery notes.
    m_invoiceId = id;
    m_invoiceNr = FieldText(head, QStringLiteral("R_Nr"));
    // The invoice tables show the new invoice alone while it is booked: their
    // view stays small however many invoices the table holds.
    // Setting the filter of a filtered table moves to its first record.
    Table& shared = m_dm.TabRechKopf();
    shared.setFilter(QStringLiteral("R_ID=%1").arg(id));
    if (!shared.isFiltered())
        shared.setFiltered(true);
}

// Read once per run: the head and foot texts do not change while invoices
// are made.
const std::pair<QString, QString>& TRecurringRun::kopfFussText(int id) {
    // The texts are loaded on the first use of an id; every later call for that id returns the
    // stored pair.
    auto it = m_kopfFussTexts.find(id);
    if (it == m_kopfFussTexts.end()) {
        std::pair<QString, QString> texts;
        LoadKopfFussText(id, texts.first, texts.second);
        it = m_kopfFussTexts.insert(id, texts);
    }
    return *it;
}

void TRecurringRun::createInvoiceFromTemplate(int objektNr, int ivNr, const QString& rgvNr,
                                              const TBillingPeriod& period, bool hasLines,
                                              bool hasNotes) {
    Table& head = m_dm.TabRechKopf();
    fillHead(objektNr, ivNr, rgvNr, period);
    // Position numbers are seeded with F_ErstePosNo, which Begin reads from the company table.
    TGeneratedPosNrs numbers(m_firstPosNr);
    // The invoice's lines count on from the first key within its transaction.
    m_nextLineId = m_db->takeKeys(QStringLiteral("Rechsatz.db"));
    int lines = 0;
    // Line counts are summed with the overflow check, and the sum is what R_Anzpos gets.
    if (hasLines)
        addChecked(lines, copyTemplatePositions(objektNr, numbers));
    if (hasNotes)
        addChecked(lines, billOpenDeliveryNotes(numbers));
    // The lines were written as stored values: posting each through the
    // invoice lines calculates and books it, then the sums follow.
    BookAllRechSatz(m_dm);
    EnsureEditOrInsert(head);
    set(head, "R_Anzpos", lines);
    head.post();
    // Read after BookAllRechSatz, so it is the booked gross. createInvoice compares it with half a
    // cent, and the memo shows it.
    m_lastGross = FieldFloat(head, QStringLiteral("R_Brutto"));
}

// Appends a line filled with the run's default line values, then sets its key and the head
// reference. The next key goes up by one, and an overflow raises the range error.
void TRecurringRun::appendLine() {
    Table& lines = *m_lines;
    lines.append();
    SetFieldsIfPresent(lines, m_newLineValues);
    set(lines, "S_ID", m_nextLineId);
    set(lines, "S_Ref", m_invoiceId);
    if (qAddOverflow(m_nextLineId, 1, &m_nextLineId))
        RaiseOverflowError();
}

// Writes one line per template line and returns how many were written.
int TRecurringRun::copyTemplatePositions(int objektNr, TGeneratedPosNrs& numbers) {
    Table& lines = *m_lines;
    int written = 0;
    for (const TemplateLine& t : templateLines()) {
        // Alternative and demand positions are never billed and take no position number.
        if (t.posArt == PosArtAlternativ || t.posArt == PosArtBedarf)
            continue;
        const int posNr = numbers.TemplateLine(t.posNr);
        // A negative number means none is free, and the whole invoice is given up through
        // NoFreePosNr.
        if (posNr < 0)
            throw NoFreePosNr{};
        // The quantity depends on the line's rechmode, type and material for this object.
        const double menge = recurringQuantity(objektNr, t.rechmode, t.posTyp, t.matId, t.menge);
        appendLine();
        CancelEditOnError(lines, [&] {
            set(lines, "S_PosNr", posNr);
            // The defaults of the position kind come first, so the fields set after them overwrite
            // those defaults.
            ApplyPosArtDefaults(lines, t.posArt);
            set(lines, "S_PosArt", t.posArt);
            set(lines, "S_Quelle", 6);
            set(lines, "S_QuellNr", QStringLiteral("Dauerrechnung"));
            set(lines, "S_Origin", 0);
            set(lines, "S_PosTyp", t.posTyp);
            set(lines, "S_MatID", t.matId);
            set(lines, "S_SrcNr", t.srcNr);
            set(lines, "S_RefID", 0);
            set(lines, "S_ErloesKonto", DefaultErloesKonto(lines, t.erloesKonto));
            set(lines, "S_MengBez", t.mengBez);
            set(lines, "S_Kurztext", t.kurztext);
            set(lines, "S_Text", t.text);
            set(lines, "S_EPreis", t.ePreis);
            set(lines, "S_Menge", menge);
            set(lines, "S_MwstKz", t.mwstKz.value_or(DefaultMwstKz));
            lines.post();
        });
        addChecked(written, 1);
    }
    return written;
}

// Bills the open delivery notes of this period. Each note with at least one written line is marked
// with the invoice's id, number and today's date, and notes with nothing written stay unmarked.
// Returns the total number of lines.
int TRecurringRun::billOpenDeliveryNotes(TGeneratedPosNrs& numbers) {
    int total = 0;
    for (const Note& note : m_openNotes) {
        const int written = copyDeliveryNotePositions(note, numbers);
        if (written == 0)
            continue;
        // The note is found again by id. When it is missing, it was deleted after it was read, and
        // the whole invoice fails.
        if (!m_notes->locate({QStringLiteral("R_ID")}, {note.id}))
            throw DbError(QStringLiteral("Der Lieferschein %1 wurde während der "
                                         "Rechnungserstellung gelöscht.")
                              .arg(note.nr));
        m_notes->edit();
        set(*m_notes, "R_Buchung", m_invoiceId);
        set(*m_notes, "R_RechNr", m_invoiceNr);
        set(*m_notes, "R_BuchDat", m_today);
        m_notes->post();
        addChecked(total, written);
    }
    return total;
}

int TRecurringRun::copyDeliveryNotePositions(const Note& note, TGeneratedPosNrs& numbers) {
    Table& lines = *m_lines;
    // A note printed before its activity or article was renumbered: the
    // invoice names the record by the number it has now.
    CurrentLineNumbers current;
    int written = 0;
    for (const NoteLine& l : note.lines) {
        // A line whose open quantity times price is not positive after RoundCents is skipped and
        // takes no position number.
        if (RoundCents(l.open * l.price) <= 0)
            continue;
        const int posNr = numbers.DeliveryLine();
        if (posNr < 0)
            throw NoFreePosNr{};
        appendLine();
        CancelEditOnError(lines, [&] {
            set(lines, "S_PosNr", posNr);
            set(lines, "S_Origin", l.origin);
            set(lines, "S_Quelle", 4);
            set(lines, "S_QuellNr", note.nr);
            set(lines, "S_RefID", l.id);
            set(lines, "S_PosTyp", l.posTyp);
            set(lines, "S_MatID", l.matId);
            set(lines, "S_SrcNr", current.of(l.posTyp, l.origin, l.matId, l.srcNr));
            set(lines, "S_MengBez", l.mengBez);
            set(lines, "S_Kurztext", l.kurztext);
            set(lines, "S_Text", l.text);
            set(lines, "S_EPreis", l.price);
            set(lines, "S_Menge", l.open);
            set(lines, "S_MwstKz", l.mwstKz.value_or(DefaultMwstKz));
            set(lines, "S_ErloesKonto", DefaultErloesKonto(lines, 0));
            lines.post();
        });
        addChecked(written, 1);
    }
    return written;
}
