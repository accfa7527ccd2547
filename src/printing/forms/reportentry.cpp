/*
 * Runs one report entry: a busy flag guards it, the report is made from its form type's report
 * class, then the entry's hook before the layout, the layout, its preparation and the firm name
 * for an empty head run in that order before the output. Output goes through one replaceable
 * function shared by all entries. Clean-up runs on every path, and errors are rethrown after it.
 */
#include "printing/forms/reportentry.h"

#include "core/messages/syslog.h"
#include "platform/errors.h"
#include "platform/report/report.h"
#include "platform/report/reportoutput.h"
#include "printing/forms/firmheadfallback.h"
#include "printing/forms/formlayout.h"
#include "printing/forms/formtypes.h"

#include <exception>
#include <memory>

// Clears the flag on every exit, including exceptions, so a failed print does not leave the entry
// busy.
class ReportEntryBusyScope {
public:
    explicit ReportEntryBusyScope(ReportEntryBusy& busy) : m_busy(busy) { m_busy.m_busy = true; }
    ~ReportEntryBusyScope() { m_busy.m_busy = false; }
    ReportEntryBusyScope(const ReportEntryBusyScope&) = delete;
    ReportEntryBusyScope& operator=(const ReportEntryBusyScope&) = delete;

private:
    ReportEntryBusy& m_busy;
};

namespace {

void engineOutput(report::Report& rep, bool preview, QWidget* parent) {
    if (preview)
        report::previewReport(rep, parent);
    else if (report::printReport(rep, parent) == report::PrintOutcome::Cancelled)
        throw ReportPrintCancelled{};
}

ReportOutput& output() {
    // Function-local static shared by every entry; SetReportOutput swaps it.
    static ReportOutput out = engineOutput;
    return out;
}

QString reportClassOf(int formType) {
    const FormTypeInfo* type = FindFormType(formType);
    // An empty report class counts as no report, just like an unknown type.
    if (!type || type->reportClass.isEmpty())
        throw DbError(QStringLiteral("Für das Formular %1 gibt es keinen Bericht.").arg(formType));
    return type->reportClass.toString();
}

void print(const ReportEntryCall& call) {
    const std::unique_ptr<report::Report> rep =
        report::Report::create(reportClassOf(call.formType));
    if (call.beforeLayout)
        call.beforeLayout(*rep);
    ApplyFormLayout(rep.get(), call.layoutFile);
    // Preparation runs after the layout, so its tables, ranges and captions are set on the
    // laid-out report.
    if (call.prepare)
        call.prepare(*rep);
    NameFirmWhereHeadIsEmpty(*rep);
    output()(*rep, call.preview, call.parent);
}

} // namespace

bool RunReportEntry(ReportEntryBusy& busy, const ReportEntryCall& call) {
    // A second call while busy returns false without running the clean-up.
    if (busy.isBusy())
        return false;
    ReportEntryBusyScope scope(busy);
    try {
        print(call);
    } catch (const ReportNothingToPrint&) {
        if (call.cleanup)
            call.cleanup();
        return false;
    } catch (const ReportPrintCancelled&) {
        if (call.cleanup)
            call.cleanup();
        return false;
    } catch (...) {
        // The first error is the one the user needs; a failing clean-up after
        // it is only logged.
        try {
            if (call.cleanup)
                call.cleanup();
        } catch (const std::exception& e) {
            WriteLog(QStringLiteral("Report cleanup: ") + QString::fromUtf8(e.what()));
        } catch (...) {
            WriteLog(QStringLiteral("Report cleanup failed"));
        }
        throw;
    }
    if (call.cleanup)
        call.cleanup();
    return true;
}

ReportOutput SetReportOutput(ReportOutput out) {
    ReportOutput previous = std::move(output());
    // A null output puts the engine's preview and print back.
    output() = out ? std::move(out) : ReportOutput(engineOutput);
    return previous;
}

void LimitDatasetToKey(report::Report& rep, const QString& dataset, const QVariant& key,
                       bool primaryIndex) {
    report::DatasetDef& d = rep.datasetDef(dataset);
    // With the index cleared the range applies to the primary key; equal from and to bounds limit
    // the dataset to the one key.
    if (primaryIndex)
        d.index.clear();
    d.hasRange = true;
    d.rangeFrom = key;
    d.rangeTo = key;
}
