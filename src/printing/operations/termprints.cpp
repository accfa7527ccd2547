/*
 * Prints the appointment lists (31000 to 34000) and the work sheet (41000). The four list entries
 * share printTermList, which hands PrintList a prepare that sets the subtitle and filters the
 * TabList cursor. The work sheet uses RunReportEntry directly. While preparing, it opens read-only
 * cursors of its own: one finds the first appointment under the same filter, and one reads the
 * delivery-note number. That first appointment decides which object the TabObjekt cursor shows and
 * whether the object texts and the delivery-note label print. FindTermListEntry maps an entry's
 * name to its function.
 */
#include "printing/operations/termprints.h"

#include "core/data/dbhelpers.h"
#include "platform/report/report.h"
#include "platform/table/table.h"
#include "printing/companylogo.h"
#include "printing/forms/reportentry.h"
#include "printing/lists/listprint.h"

#include <array>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kDb = u"LumoDB"_s;

// A blank filter is stored but not applied, so the list shows every appointment.
void setListFilter(report::DatasetDef& list, const QString& filter) {
    list.alias = kDb;
    list.filter = filter;
    list.filtered = !filter.trimmed().isEmpty();
}

void printTermList(ReportEntryBusy& busy, int formType, bool preview, const QString& filter,
                   const QString& dateText, const QString& objektText, const QString& layoutFile) {
    ListPrintOptions options;
    options.prepare = [&](report::Report& rep) {
        // The subtitle joins both texts with ", ".
        rep.component(u"L_Titel2"_s).caption = dateText + u", "_s + objektText;
        setListFilter(rep.datasetDef(u"TabList"_s), filter);
    };
    PrintList(busy, formType, preview, layoutFile, options);
}

// What the work sheet shows of its first appointment.
struct FirstAppointment {
    bool exists = false;
    int objektNr = 0;
    int lsId = 0;
};

FirstAppointment firstAppointment(const QString& filter) {
    // A separate read-only cursor, so the report's own cursors stay where they are.
    table::Table rows(table::aliases::database(kDb), u"TermObj.DB"_s);
    rows.setReadOnly(true);
    rows.setIndexName(u"M_IDateObj"_s);
    rows.setFilter(filter);
    // Same rule as setListFilter: a blank filter leaves every appointment in.
    rows.setFiltered(!filter.trimmed().isEmpty());
    rows.open();
    // No appointment gives exists false with both numbers 0.
    if (rows.isEmpty())
        return {};
    // The first row in M_IDateObj order supplies the object and the delivery note.
    return {true, FieldInt(rows, u"T_Objekt"_s), FieldInt(rows, u"T_LsID"_s)};
}

// A field of the row of a table whose key field holds key, read through a
// cursor of its own; null when there is none.
QVariant lookupValue(const QString& tableName, const QString& keyField, int key,
                     const QString& resultField) {
    table::Table t(table::aliases::database(kDb), tableName);
    t.setReadOnly(true);
    t.open();
    // Looks up the single key field; when no row matches, the result is null.
    return t.lookup({keyField}, {key}, resultField);
}

} // namespace

void PrintTermList(bool preview, const QString& filter, const QString& dateText,
                   const QString& objektText, const QString& layoutFile) {
    // Each list entry has its own guard, kept across calls.
    static ReportEntryBusy busy;
    printTermList(busy, 31000, preview, filter, dateText, objektText, layoutFile);
}

void PrintTermListTag(bool preview, const QString& filter, const QString& dateText,
                      const QString& objektText, const QString& layoutFile) {
    static ReportEntryBusy busy;
    printTermList(busy, 32000, preview, filter, dateText, objektText, layoutFile);
}

void PrintTermListObjekt(bool preview, const QString& filter, const QString& dateText,
                         const QString& objektText, const QString& layoutFile) {
    static ReportEntryBusy busy;
    printTermList(busy, 33000, preview, filter, dateText, objektText, layoutFile);
}

void PrintTermListObjektTag(bool preview, const QString& filter, const QString& dateText,
                            const QString& objektText, const QString& layoutFile) {
    static ReportEntryBusy busy;
    printTermList(busy, 34000, preview, filter, dateText, objektText, layoutFile);
}

TermListEntry FindTermListEntry(QStringView name) {
    struct Named {
        QStringView name;
        TermListEntry entry;
    };
    // Names are compared exactly, including case.
    static const std::array<Named, 4> entries{
        {{u"PrintTermList", &PrintTermList},
         {u"PrintTermListTag", &PrintTermListTag},
         {u"PrintTermListObjekt", &PrintTermListObjekt},
         {u"PrintTermListObjektTag", &PrintTermListObjektTag}}};
    for (const Named& n : entries)
        if (n.name == name)
            return n.entry;
    return nullptr;
}

void PrintArbeitsschein(bool preview, const QString& filter, const QString& dateText,
                        const QString& objektText, const QString& objektAdresse,
                        const QString& layoutFile) {
    static ReportEntryBusy busy;
    ReportEntryCall call;
    call.formType = 41000;
    call.preview = preview;
    call.layoutFile = layoutFile;
    call.prepare = [&](report::Report& rep) {
        rep.component(u"L_TglDatum"_s).caption = dateText;
        rep.component(u"R_Objekt"_s).caption = objektText;
        rep.component(u"R_Adresse"_s).caption = objektAdresse;
        setListFilter(rep.datasetDef(u"TabList"_s), filter);

        // Found before the report runs, with the same filter as the list cursor.
        const FirstAppointment first = firstAppointment(filter);
        // The object's own texts come through the report's cursor, on the
        // object of the first appointment; none when it does not exist.
        report::DatasetDef& objekt = rep.datasetDef(u"TabObjekt"_s);
        objekt.alias = kDb;
        // Set even when no appointment was found; the object number is then 0, which becomes
        // "O_Nr=0".
        objekt.filter = u"O_Nr=%1"_s.arg(first.objektNr);
        objekt.filtered = true;
        // The object texts stay enabled only when there is a first appointment and its object row
        // exists.
        const bool found =
            first.exists && IntValueExists(kDb, u"Objekte.DB"_s, u"O_Nr"_s, first.objektNr);
        if (!found)
            for (const char* name : {"O_Beschreibung", "O_Selektion", "O_Grund", "O_Termin"})
                rep.component(QString::fromLatin1(name)).enabled = false;

        report::Component& caption = rep.component(u"L_Lieferschein"_s);
        // This can only switch the label off; a label the layout disabled stays off even when
        // there is a delivery note.
        caption.enabled = caption.enabled && first.lsId != 0;
        // R_Nr of the LSkopf row whose R_ID is the note's id. A missing row yields an empty text,
        // because a null QVariant converts to an empty string.
        rep.component(u"L_LieferscheinNr"_s).caption =
            first.lsId != 0
                ? lookupValue(u"LSkopf.DB"_s, u"R_ID"_s, first.lsId, u"R_Nr"_s).toString()
                : QString();

        // Only logos whose components are enabled in the layout receive the company logo.
        for (const char* logo : {"F_Logo", "F_Logo2"})
            if (rep.component(QString::fromLatin1(logo)).enabled)
                ApplyFirmenLogo(rep, QString::fromLatin1(logo));
    };
    RunReportEntry(busy, call);
}
