/*
 * Prints the invoice plan (form 74000) from the LumoDB table behind dataset TabRechplan, with
 * title in Lb_Titel2.
 */
#include "printing/documents/rechplanprint.h"

#include "platform/report/report.h"
#include "printing/forms/reportentry.h"

using namespace Qt::StringLiterals;

void PrintRechplan(bool preview, const QString& title, const QString& layoutFile, QWidget* parent) {
    static ReportEntryBusy busy;
    ReportEntryCall call;
    call.formType = 74000;
    call.preview = preview;
    call.layoutFile = layoutFile;
    call.parent = parent;
    // title is captured by copy, so it stays valid whenever prepare runs.
    call.prepare = [=](report::Report& rep) {
        rep.datasetDef(u"TabRechplan"_s).alias = u"LumoDB"_s;
        rep.component(u"Lb_Titel2"_s).caption = title;
    };
    RunReportEntry(busy, call);
}
