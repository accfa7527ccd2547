/*
 * Reads the data the recurring run bills from: the lines of the current template, an object's open
 * automatic delivery notes with their lines, and the factor by which an activity line's quantity
 * grows over the billing period. Each reader narrows one of the run's own cursors to a key range
 * and walks it to the end, so those cursors are left past their last row rather than where they
 * started. readContent fills the fields that template lines and delivery-note lines share from the
 * same S_ field names. recurringQuantity reads m_periodStart and m_periodEnd, so the period being
 * processed must be set before it is called.
 */
#include "commercial/billing/recurringrun.h"
#include "core/data/dbhelpers.h"
#include "core/data/lookups/lookups.h"
#include "core/values/calendar.h"
#include "platform/table/table.h"

#include <optional>

using table::Table;

namespace {

// A null field gives nullopt rather than 0, so a line without a VAT code stays apart from one
// whose code is 0.
std::optional<int> optionalInt(Table& t, const char* name) {
    const table::Field& f = t.field(QLatin1String(name));
    return f.isNull() ? std::nullopt : std::optional<int>(f.asInteger());
}

int intOf(Table& t, const char* name, int fallback = 0) {
    return FieldInt(t, QLatin1String(name), fallback);
}

double floatOf(Table& t, const char* name) {
    return FieldFloat(t, QLatin1String(name));
}

QString textOf(Table& t, const char* name) {
    return FieldText(t, QLatin1String(name));
}

template <class Content> void readContent(Table& t, Content& c) {
    // A line without a position type reads as type 4.
    c.posTyp = intOf(t, "S_PosTyp", 4);
    c.matId = intOf(t, "S_MatID");
    c.mwstKz = optionalInt(t, "S_MwstKz");
    c.srcNr = textOf(t, "S_SrcNr");
    c.mengBez = textOf(t, "S_MengBez");
    c.kurztext = textOf(t, "S_Kurztext");
    c.text = textOf(t, "S_Text");
}

} // namespace

// Reads the template the templates cursor is on, so that cursor must be positioned first. Its R_ID
// selects the lines by range.
QList<TRecurringRun::TemplateLine> TRecurringRun::templateLines() {
    QList<TemplateLine> result;
    const int id = intOf(*m_templates, "R_ID");
    Table& t = *m_templateLines;
    t.setRange({id}, {id});
    // The isEmpty test ends the walk at once when the range holds no line.
    for (t.first(); !t.eof() && !t.isEmpty(); t.next()) {
        TemplateLine line;
        line.posNr = intOf(t, "S_PosNr");
        line.posArt = intOf(t, "S_Posart");
        line.rechmode = intOf(t, "S_Rechmode");
        line.erloesKonto = intOf(t, "S_ErloesKonto");
        line.menge = floatOf(t, "S_Menge");
        line.ePreis = floatOf(t, "S_EPreis");
        readContent(t, line);
        result.append(line);
    }
    return result;
}

QList<TRecurringRun::Note> TRecurringRun::openAutoDeliveryNotes(int objektNr,
                                                                const QDate& billDate) {
    QList<Note> result;
    Table& heads = *m_notes;
    heads.setRange({objektNr}, {objektNr});
    for (heads.first(); !heads.eof() && !heads.isEmpty(); heads.next()) {
        // Only notes flagged as automatic are billed by the run.
        if (!heads.field(QStringLiteral("R_AutoLS")).asBooleanOr(false))
            continue;
        // A note without delivery date counts as delivered long ago.
        const QDate delivered = heads.field(QStringLiteral("R_LiefDatum")).asDateOr(QDate());
        // A dated note is kept only when it was delivered on or before the bill date. For example,
        // a note delivered on the 10th is skipped for a bill dated the 5th and kept for one dated
        // the 15th. With no valid bill date, every dated note is skipped.
        if (delivered.isValid() && !(billDate.isValid() && delivered <= billDate))
            continue;
        Note note;
        note.id = intOf(heads, "R_ID");
        note.nr = textOf(heads, "R_Nr");
        Table& t = *m_noteLines;
        t.setRange({note.id}, {note.id});
        for (t.first(); !t.eof() && !t.isEmpty(); t.next()) {
            NoteLine line;
            line.id = intOf(t, "S_ID");
            line.origin = intOf(t, "S_Origin");
            // The open quantity is what was ordered less what was delivered: 10 ordered and 4
            // delivered leaves 6.
            line.open = floatOf(t, "S_Menge") - floatOf(t, "S_MengeGeliefert");
            line.price = floatOf(t, "S_EPreis");
            readContent(t, line);
            note.lines.append(line);
        }
        result.append(note);
    }
    return result;
}

double TRecurringRun::recurringQuantity(int objektNr, int rechmode, int posTyp, int matId,
                                        double qty) {
    // Only activity lines are multiplied.
    if (rechmode == 0 || posTyp != 1)
        return qty;
    // The period being processed bounds the count of visits or occurrences.
    const TDateTime from = DateTimeOfDate(m_periodStart);
    const TDateTime to = DateTimeOfDate(m_periodEnd);
    // Mode 1 multiplies by the visits CountTourVisits finds on the weekdays of the object's tours.
    // If it finds 8, a quantity of 2 becomes 16.
    if (rechmode == 1) {
        QList<int> weekdays;
        for (const PlanTour& tour : m_tours.Of(objektNr))
            weekdays.append(tour.weekday);
        return qty * CountTourVisits(weekdays, from, to);
    }
    if (rechmode == 2) {
        // Mode 2 needs the activity behind the material id. With none (0), the quantity stays as
        // it is.
        const int taetigNr = GetTaetigNrById(matId);
        if (taetigNr == 0)
            return qty;
        // Only in plan mode are the start dates a plan gave passed on to the count.
        return qty * CountActivityOccurrences(taetigNr, objektNr, m_tours.Of(objektNr), from, to,
                                              m_intervals, m_planMode ? &m_planStarts : nullptr);
    }
    // Any other mode leaves the quantity unchanged.
    return qty;
}
