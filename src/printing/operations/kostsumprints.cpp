/*
 * Prints the cost statistics by cost type (58000) and by object (59000) through one helper. The
 * two entries differ only in form type and in the KostsumNames given to the head and line
 * calculators. The prepare callback sets the period and date captions, restricts the TabKSH head
 * cursor to the caller's filter, and installs two calc-field hooks. Each hook forwards every
 * record to its own KostsumFieldCalc.
 */
#include "printing/operations/kostsumprints.h"

#include "commercial/bookings/kostsumperiod.h"
#include "platform/report/report.h"
#include "platform/report/runcontext.h"
#include "printing/forms/reportentry.h"

#include <memory>

using namespace Qt::StringLiterals;

namespace {

void run(ReportEntryBusy& busy, int formType, const KostsumNames& headNames,
         const KostsumNames& lineNames, const QString& filter, const QString& dateText,
         const QString& periodText, bool preview, const QString& layoutFile, QWidget* parent) {
    // Captures by value, so the callback keeps copies of the strings and names after run returns.
    const auto prepare = [=](report::Report& rep) {
        rep.component(u"L_Zeitbereich"_s).caption = periodText;
        rep.component(u"U_Date"_s).caption = dateText;
        report::DatasetDef& heads = rep.datasetDef(u"TabKSH"_s);
        heads.filter = filter;
        heads.filtered = true;
        // Held through shared_ptr so that copies of a hook lambda all use one calculator.
        auto head = std::make_shared<KostsumFieldCalc>(headNames);
        auto line = std::make_shared<KostsumFieldCalc>(lineNames);
        rep.hooks().onCalcFields(u"KostSumHeadCalc"_s,
                                 [head](report::RunContext&, table::Table& t) { (*head)(t); });
        rep.hooks().onCalcFields(u"KostSumLineCalc"_s,
                                 [line](report::RunContext&, table::Table& t) { (*line)(t); });
    };
    // The values are given in the positional order of ReportEntryCall's members; the empty braces
    // leave those members default.
    RunReportEntry(busy, {formType, preview, layoutFile, {}, prepare, {}, parent});
}

} // namespace

void PrintKostSumKostart(const QString& filter, const QString& dateText, const QString& periodText,
                         bool preview, const QString& layoutFile, QWidget* parent) {
    // Each entry keeps its own guard, so the two views can be open at the same time.
    static ReportEntryBusy busy;
    // Groups are cost types, lines objects.
    run(busy, 58000, {false, true}, {true, false}, filter, dateText, periodText, preview,
        layoutFile, parent);
}

void PrintKostSumObjekt(const QString& filter, const QString& dateText, const QString& periodText,
                        bool preview, const QString& layoutFile, QWidget* parent) {
    static ReportEntryBusy busy;
    // Groups are objects, lines cost types.
    run(busy, 59000, {true, false}, {false, true}, filter, dateText, periodText, preview,
        layoutFile, parent);
}
