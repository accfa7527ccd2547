/*
 * Runs a master-data list through the report-entry runner and reads the current record of shared
 * data-module tables. PrintList gives RunReportEntry a prepare step that, in this order, copies
 * table settings from the screen table into the list's first dataset, installs the hook that drops
 * optional bands with nothing enabled, and last runs the entry's own prepare, which can therefore
 * override both.
 */
#include "printing/lists/listprint.h"

#include "core/data/datamodule.h"
#include "dbstructure/tableschema.h"
#include "platform/report/report.h"
#include "platform/table/table.h"
#include "printing/forms/reportentry.h"
#include "printing/lists/listdescription.h"
#include "printing/lists/listreport.h"

using namespace Qt::StringLiterals;

namespace {

bool hasRecord(table::Table& t) {
    return t.isOpen() && !t.isEmpty() && (t.recNo() > 0 || t.isEditing());
}

void copyScreenSettings(report::Report& rep, const ListDescription& d,
                        const ListPrintOptions& options) {
    const QString source = options.screenTable.isEmpty() ? d.screenTable : options.screenTable;
    report::DatasetDef& list = rep.datasetDef(d.datasets.first().name);
    if (!source.isEmpty()) {
        table::Table& screen = DataModule1().table(source);
        // A set copyFilter overrides whether the description lists "filter".
        const bool filter = options.copyFilter.value_or(d.screenCopy.contains(u"filter"_s));
        if (d.screenCopy.contains(u"database"_s))
            list.alias = u"LumoDB"_s; // the data module's tables all live there
        if (d.screenCopy.contains(u"tableName"_s))
            list.table = screen.tableName();
        if (d.screenCopy.contains(u"index"_s))
            list.index = screen.indexName();
        // Whenever a screen table is given the filter is cleared first, so a list not copying the
        // filter prints unfiltered; with no screen table the layout's filter stays.
        list.filter.clear();
        list.filtered = false;
        if (filter) {
            list.filter = screen.filter();
            list.filtered = screen.isFiltered();
        }
    }
    // Applied last, so it also overrides a table name copied from the screen table.
    if (!options.tableName.isEmpty())
        list.table = options.tableName;
}

void installOptionalBandHook(report::Report& rep) {
    rep.hooks().beforeBand(QString::fromLatin1(kOptionalBandHook), [&rep](report::RunContext&,
                                                                          report::Component& band) {
        // The band prints only when some enabled component names it as parent, compared without
        // case; the generator disables every optional control, so only a layout can enable one.
        for (const report::Component& c : rep.def().components) {
            if (c.enabled && c.parent.compare(band.name, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    });
}

} // namespace

bool PrintList(ReportEntryBusy& busy, int formType, bool preview, const QString& layoutFile,
               const ListPrintOptions& options) {
    ReportEntryCall call;
    call.formType = formType;
    call.preview = preview;
    call.layoutFile = layoutFile;
    call.prepare = [formType, &options](report::Report& rep) {
        const ListDescription& d = ListDescriptionOf(formType);
        copyScreenSettings(rep, d, options);
        installOptionalBandHook(rep);
        if (options.prepare)
            options.prepare(rep);
    };
    return RunReportEntry(busy, call);
}

bool SameTableName(const QString& a, const QString& b) {
    return dbstructure::TableLookupKey(a) == dbstructure::TableLookupKey(b);
}

QString CurrentRecordTitle(table::Table& t, const QString& numberField, const QString& nameField) {
    if (!hasRecord(t))
        return {};
    return t.value(numberField).toString() + u" -- "_s + t.value(nameField).toString();
}

QVariant CurrentRecordValue(table::Table& t, const QString& field) {
    return hasRecord(t) ? t.value(field) : QVariant();
}

// A null QVariant converts to 0, the value for no record.
int CurrentRecordNumber(table::Table& t, const QString& field) {
    return CurrentRecordValue(t, field).toInt();
}
