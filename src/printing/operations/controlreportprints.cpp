/*
 * Prints the object reports of form types 26000, 27000 and 28000 for one object and report date.
 * Each public entry keeps its own static busy state and calls printKbericht. Its prepare step
 * refuses to print when no report head exists, binds the head and line datasets to their databases
 * and filters, and fills the title address and period captions. For 26000 and 27000 it also
 * installs line hooks. These read a per-activity tally of every line of the report, built once
 * while preparing, to show one line per activity and, in the counted report, the done and skipped
 * counts.
 */
#include "printing/operations/controlreportprints.h"

#include "core/data/worktables/reportsource.h"
#include "platform/report/report.h"
#include "platform/report/runcontext.h"
#include "platform/table/backend.h"
#include "platform/table/database.h"
#include "platform/table/datetimecodec.h"
#include "platform/table/values.h"
#include "printing/companylogo.h"
#include "printing/forms/reportentry.h"

#include <QHash>
#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Alias of the database that holds objects, customers, report texts and firms; the report tables
// live in the one named by ReportDatabaseName.
const QString kLumo = u"LumoDB"_s;
// B_State of a done line ("Erledigt"; 5 "Gedruckt" in the archive).
constexpr int kStateDone = 4;

// Quoted physical SQL name of a table as the database defines it, for splicing into statements.
QString tableName(table::Database& db, const QString& table) {
    return table::quoted(table::physicalName(db.tableDef(table).name));
}

// False when the head table does not exist or the date is invalid, so the caller throws
// ReportNothingToPrint without querying.
bool headExists(int objektNr, const QDate& druckDatum) {
    auto db = table::aliases::database(ReportDatabaseName);
    if (!db->exists(u"BerKopf.db"_s) || !druckDatum.isValid())
        return false;
    // The date is bound as the codec's date text, the same form the other queries on the report
    // tables use.
    return db
        ->selectValue(u"SELECT 1 FROM %1 WHERE \"B_ObjektNr\" = ? AND \"B_DruckDatum\" = ? "
                      "LIMIT 1"_s.arg(tableName(*db, u"BerKopf.db"_s)),
                      {objektNr, table::codec::dateText(druckDatum)})
        .isValid();
}

// The title band's address, object and customer fields, read on their own
// (the shared object table keeps its place); empty when not found.
void fillTitle(report::Report& rep, int objektNr) {
    auto db = table::aliases::database(kLumo);
    const QStringList objectFields{u"O_Name1"_s,   u"O_Name2"_s, u"O_Name3"_s,
                                   u"O_Strasse"_s, u"O_Plz"_s,   u"O_Ort"_s};
    const QStringList customerFields{u"K_Name1"_s,   u"K_Name2"_s, u"K_Name3"_s,
                                     u"K_Strasse"_s, u"K_Plz"_s,   u"K_Ort"_s};
    QStringList quotedObject;
    for (const QString& f : objectFields)
        quotedObject << u"O.\""_s + f + u'"';
    QStringList quotedCustomer;
    for (const QString& f : customerFields)
        quotedCustomer << u"K.\""_s + f + u'"';
    auto s = db->connection().prepare(
        u"SELECT %1, O.\"O_Match\", O.\"O_Kunde\", COALESCE(O.\"O_UseKundenAdresseKb\", 0), %2, "
        "K.\"K_Nr\" FROM %3 O LEFT JOIN %4 K ON K.\"K_Nr\" = O.\"O_Kunde\" WHERE O.\"O_Nr\" = ? "
        "LIMIT 1"_s.arg(quotedObject.join(u", "_s), quotedCustomer.join(u", "_s),
                        tableName(*db, u"Objekte.DB"_s), tableName(*db, u"Kunden.DB"_s)));
    s->bind(1, objektNr);
    // Six empty entries, so an object that is not found leaves every address caption empty.
    QStringList address(6);
    QString match, kunde;
    if (s->step()) {
        // Column 8 is the object's flag to use its customer's address; when set, columns 9..14
        // (the customer's fields) replace columns 0..5. A customer missing from the left join then
        // gives empty fields.
        const bool customerAddress = s->int64(8) != 0;
        for (int i = 0; i < 6; ++i) {
            const int column = customerAddress ? 9 + i : i;
            address[i] = s->isNull(column) ? QString() : s->text(column);
        }
        match = s->isNull(6) ? QString() : s->text(6);
        // O_Kunde is printed as a number; null leaves it empty.
        kunde = s->isNull(7) ? QString() : QString::number(s->int64(7));
    }
    for (int i = 0; i < 6; ++i)
        rep.component(objectFields[i]).caption = address[i];
    rep.component(u"O_Match"_s).caption = match;
    rep.component(u"O_Kunde"_s).caption = kunde;
    // L_Heute shows the date on which the report is prepared.
    rep.component(u"L_Heute"_s).caption = QDate::currentDate().toString(u"dd.MM.yyyy"_s);
}

// The report's period, the first and last tour date of its lines; a report
// without one names its report date instead.
void fillPeriod(report::Report& rep, int objektNr, const QDate& druckDatum) {
    auto db = table::aliases::database(ReportDatabaseName);
    auto s = db->connection().prepare(
        u"SELECT \"B_TourFirst\", \"B_TourLast\" FROM %1 WHERE \"B_ObjektNr\" = ? AND "
        "\"B_DruckDatum\" = ? LIMIT 1"_s.arg(tableName(*db, u"BerKopf.db"_s)));
    s->bind(1, objektNr);
    s->bind(2, table::codec::dateText(druckDatum));
    QDate first, last;
    if (s->step()) {
        if (!s->isNull(0))
            first = table::codec::readDate(s->text(0));
        if (!s->isNull(1))
            last = table::codec::readDate(s->text(1));
    }
    // A missing end takes the other one, so a head with only B_TourLast set gives a single day.
    if (!first.isValid())
        first = last;
    if (!last.isValid())
        last = first;
    const auto text = [](const QDate& d) { return d.toString(u"dd.MM.yyyy"_s); };
    QString caption = u"Zeitraum:"_s;
    QString period = text(first);
    // With neither date the caption becomes "Berichtstermin:" with the report date. When first and
    // last differ the period reads "first bis last", otherwise just the one date.
    if (!first.isValid()) {
        caption = u"Berichtstermin:"_s;
        period = text(druckDatum);
    } else if (last != first) {
        period += u" bis "_s + text(last);
    }
    // Both labels are optional; a layout without them is left as it is.
    if (report::Component* label = rep.find(u"L_Zeitraum"_s))
        label->caption = caption;
    if (report::Component* value = rep.find(u"B_Zeitraum"_s))
        value->caption = period;
}

// The executions of one activity in one report: done, skipped, and the line
// that speaks for them (its first done line, else its first skipped one).
struct ActivityRuns {
    int done = 0;
    int skipped = 0;
    int carrier = 0; // B_SID
};
using RunsByActivity = QHash<int, ActivityRuns>;

// Every line of the report, whatever the print leaves out, by activity.
RunsByActivity activityRuns(int objektNr, const QDate& druckDatum) {
    RunsByActivity runs;
    auto db = table::aliases::database(ReportDatabaseName);
    // No line table yields an empty tally, so every lookup in the hooks returns a zero
    // ActivityRuns.
    if (!db->exists(u"BerSatz.db"_s))
        return runs;
    // Ordered by B_SID, so the first done and first skipped lines are those with the lowest SID.
    // Null activity, state and count read as 0.
    auto s = db->connection().prepare(
        u"SELECT \"B_SID\", COALESCE(\"B_TaetigNr\", 0), COALESCE(\"B_State\", 0), "
        "COALESCE(\"B_WieOft\", 0) FROM %1 WHERE \"B_ObjektNr\" = ? AND \"B_DruckTermin\" = ? "
        "ORDER BY \"B_SID\""_s.arg(tableName(*db, u"BerSatz.db"_s)));
    s->bind(1, objektNr);
    s->bind(2, table::codec::dateText(druckDatum));
    QHash<int, int> firstSkipped;
    while (s->step()) {
        const int sid = int(s->int64(0));
        const int taetigNr = int(s->int64(1));
        const int count = int(s->int64(3));
        ActivityRuns& a = runs[taetigNr];
        // State 4 and above counts as done, and a line adds its B_WieOft count rather than 1.
        if (s->int64(2) >= kStateDone) {
            a.done += count;
            if (a.carrier == 0)
                a.carrier = sid;
        } else {
            a.skipped += count;
            if (!firstSkipped.contains(taetigNr))
                firstSkipped.insert(taetigNr, sid);
        }
    }
    // An activity without a done line falls back to its first skipped line. For example, a skipped
    // SID 5 and a done SID 7 of one activity make 7 the carrier, while a skipped SID 5 alone makes
    // 5 the carrier.
    for (auto it = runs.begin(); it != runs.end(); ++it)
        if (it->carrier == 0)
            it->carrier = firstSkipped.value(it.key());
    return runs;
}

struct CurrentLine {
    int sid = 0;
    int taetigNr = 0;
    bool done = false;
};
// Reads the current TabList row; a null B_State reads as 0 and so counts as not done.
CurrentLine currentLine(report::RunContext& ctx) {
    return {ctx.value(u"TabList"_s, u"B_SID"_s).toInt(),
            ctx.value(u"TabList"_s, u"B_TaetigNr"_s).toInt(),
            ctx.value(u"TabList"_s, u"B_State"_s).toInt() >= kStateDone};
}

// One line per activity and kind of execution on paper: a skipped line whose
// activity also has a done one is named on that line instead. The counted
// report prints the done executions under "Anzahl" and, where executions
// were skipped, how many of each below the line.
void installLineHooks(report::Report& rep, int formType, int objektNr, const QDate& druckDatum) {
    // Form type 28000 prints every line as it comes, with no hooks.
    if (formType != 26000 && formType != 27000)
        return;
    // The tally is taken once while preparing and shared read-only by all hooks of this print.
    const auto runs = std::make_shared<const RunsByActivity>(activityRuns(objektNr, druckDatum));
    report::Hooks& hooks = rep.hooks();
    hooks.beforeBand(u"KberichtZeile"_s, [runs](report::RunContext& ctx, report::Component&) {
        const CurrentLine line = currentLine(ctx);
        // A done line is kept; a skipped one is kept only when it is its activity's carrier, which
        // means the activity has no done line.
        return line.done || runs->value(line.taetigNr).carrier == line.sid;
    });
    if (formType != 27000)
        return;
    hooks.onPrint(u"KberichtAnzahl"_s, [](report::RunContext& ctx, report::ControlPrint& p) {
        // A skipped line that speaks for its activity shows 0 under Anzahl instead of its own
        // count.
        if (!currentLine(ctx).done)
            p.text = u"0"_s;
    });
    // The band of skipped counts follows only the carrier line, and only when something was
    // skipped.
    hooks.beforeBand(u"KberichtAusfaelle"_s, [runs](report::RunContext& ctx, report::Component&) {
        const CurrentLine line = currentLine(ctx);
        const ActivityRuns a = runs->value(line.taetigNr);
        return a.carrier == line.sid && a.skipped > 0;
    });
    hooks.onPrint(u"KberichtAusfaelleText"_s,
                  [runs](report::RunContext& ctx, report::ControlPrint& p) {
                      const ActivityRuns a = runs->value(currentLine(ctx).taetigNr);
                      // For example, 3 done and 1 skipped give "3 × erledigt, 1 × ausgefallen".
                      p.text = CountedRunsText(a.done, a.skipped);
                  });
}

bool printKbericht(ReportEntryBusy& busy, int formType, int objektNr, int copies,
                   const QString& filter, const QDate& druckDatum, bool preview,
                   const QString& layoutFile) {
    ReportEntryCall call;
    call.formType = formType;
    call.preview = preview;
    call.layoutFile = layoutFile;
    call.prepare = [&](report::Report& rep) {
        // A missing head for this object and date aborts the print through ReportNothingToPrint
        // before any dataset is set up.
        if (!headExists(objektNr, druckDatum))
            throw ReportNothingToPrint{};
        for (const char* name : {"TabHead", "TabList"})
            rep.datasetDef(QString::fromLatin1(name)).alias = ReportDatabaseName;
        for (const char* name : {"TabBerText", "TabFirmen"})
            rep.datasetDef(QString::fromLatin1(name)).alias = kLumo;
        report::DatasetDef& head = rep.datasetDef(u"TabHead"_s);
        // The head filter writes the date as dd.MM.yyyy, unlike the SQL queries, which bind the
        // codec's date text.
        head.filter = u"B_ObjektNr=%1 AND B_DruckDatum=%2"_s.arg(objektNr).arg(
            druckDatum.toString(u"dd.MM.yyyy"_s));
        head.filtered = true;
        report::DatasetDef& lines = rep.datasetDef(u"TabList"_s);
        // The caller's line filter is used unchanged.
        lines.filter = filter;
        lines.filtered = true;
        fillTitle(rep, objektNr);
        fillPeriod(rep, objektNr, druckDatum);
        installLineHooks(rep, formType, objektNr, druckDatum);
        // The firm logo is applied only when the layout has an enabled Logo control.
        if (const report::Component* logo = rep.find(u"Logo"_s); logo && logo->enabled)
            ApplyFirmenLogo(rep, u"Logo"_s);
        // A copy count below 1 prints one copy.
        rep.printSettings().copies = std::max(1, copies);
        // A report goes out whole or not at all: no progress window whose
        // cancel would cut it short while its caller counts it as printed.
        rep.printSettings().showProgress = false;
    };
    return RunReportEntry(busy, call);
}

} // namespace

QString CountedRunsText(int done, int skipped) {
    return u"%1 × erledigt, %2 × ausgefallen"_s.arg(done).arg(skipped);
}

bool PrintKberichtSumm(int objektNr, int copies, const QString& filter, const QDate& druckDatum,
                       bool preview, const QString& layoutFile) {
    // Each form type has its own static busy state handed to the runner.
    static ReportEntryBusy busy;
    return printKbericht(busy, 26000, objektNr, copies, filter, druckDatum, preview, layoutFile);
}

bool PrintKberichtGezaehlt(int objektNr, int copies, const QString& filter, const QDate& druckDatum,
                           bool preview, const QString& layoutFile) {
    static ReportEntryBusy busy;
    return printKbericht(busy, 27000, objektNr, copies, filter, druckDatum, preview, layoutFile);
}

bool PrintKberichtKomplett(int objektNr, int copies, const QString& filter, const QDate& druckDatum,
                           bool preview, const QString& layoutFile) {
    static ReportEntryBusy busy;
    return printKbericht(busy, 28000, objektNr, copies, filter, druckDatum, preview, layoutFile);
}

bool PrintKbericht(int formType, int objektNr, int copies, const QString& filter,
                   const QDate& druckDatum, bool preview, const QString& layoutFile) {
    // Any form type other than 26000 and 27000 prints as the complete report 28000.
    switch (formType) {
    case 26000:
        return PrintKberichtSumm(objektNr, copies, filter, druckDatum, preview, layoutFile);
    case 27000:
        return PrintKberichtGezaehlt(objektNr, copies, filter, druckDatum, preview, layoutFile);
    default:
        return PrintKberichtKomplett(objektNr, copies, filter, druckDatum, preview, layoutFile);
    }
}
