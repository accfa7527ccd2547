/*
 * Builds the three prints of open incoming invoices (forms 42000, 43000 and 44000) by giving
 * RunReportEntry a prepare callback that sets datasets, captions and hooks before the run. Each
 * entry point keeps its own static ReportEntryBusy, so one running print never blocks another. The
 * list and the statement share filterRows and installTotals, which filter TabOER and attach the
 * printed-totals plan and the print-time hook. The payments print and the statement read the data
 * module's current invoice through currentInvoice, which throws ReportNothingToPrint when the head
 * table is closed or empty.
 */
#include "printing/documents/oerprints.h"

#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/masterrules/customeropen.h"
#include "platform/report/report.h"
#include "platform/report/runcontext.h"
#include "platform/table/table.h"
#include "printing/forms/reportentry.h"
#include "printing/lists/printedtotals.h"

using namespace Qt::StringLiterals;

namespace {

// Print-time hook name used by all three prints.
const QString kTimeHook = u"OerPrintTime"_s;

// The data module's current open incoming invoice; nothing prints without one.
table::Table& currentInvoice() {
    // The head table itself is returned, so callers read the fields of the row it currently stands
    // on.
    table::Table& heads = DataModule1().TabOErKopf();
    if (!heads.isOpen() || heads.isEmpty())
        throw ReportNothingToPrint{};
    return heads;
}

// An empty filter clears the flag rather than applying an empty expression, so every invoice then
// prints.
void filterRows(report::Report& rep, const QString& filter) {
    report::DatasetDef& d = rep.datasetDef(u"TabOER"_s);
    d.filter = filter;
    d.filtered = !filter.isEmpty();
}

// Each total name T maps amount control R_T and sum label L_SummeT to T. For example, "Brutto"
// enters R_Brutto and L_SummeBrutto, both valued "Brutto".
void installTotals(report::Report& rep, const QStringList& totals) {
    PrintedTotalsPlan plan;
    plan.passHook = u"OerListStart"_s;
    plan.amountHook = u"OerListAmount"_s;
    plan.sumHook = u"OerListSum"_s;
    for (const QString& total : totals) {
        plan.amounts.insert(u"R_"_s + total, total);
        plan.sums.insert(u"L_Summe"_s + total, total);
    }
    // A rest left open on a settled invoice prints but is owed by nobody, as
    // in the balances; an overpayment counts.
    plan.counts = [](report::RunContext& ctx, const QString& total) {
        // Only the open total is conditional. Every other total always counts, while an open
        // amount counts as ItemOpenAmountCounts decides from the row's stored open sum and settled
        // flag.
        return total != u"Offen"_s ||
               ItemOpenAmountCounts(ctx.value(u"TabOER"_s, u"O_OffenSumme"_s).toDouble(),
                                    ctx.value(u"TabOER"_s, u"O_Erledigt"_s).toBool());
    };
    InstallPrintedTotals(rep, plan);
    // The time hook is set together with the totals, so both prints that call installTotals also
    // show the print time.
    InstallPrintTimeHook(rep, kTimeHook);
}

} // namespace

void PrintOerListe(bool preview, const QString& filter, const QString& title,
                   const QString& rangeText, const QString& layoutFile, QWidget* parent) {
    // The guard is kept across calls and is private to this function.
    static ReportEntryBusy busy;
    RunReportEntry(busy, {.formType = 42000,
                          .preview = preview,
                          .layoutFile = layoutFile,
                          .prepare =
                              [&](report::Report& rep) {
                                  // The invoices in the order the window shows them.
                                  rep.datasetDef(u"TabOER"_s).index =
                                      DataModule1().TabOErKopf().indexName();
                                  filterRows(rep, filter);
                                  // Both range labels get the same text, and an empty rangeText
                                  // blanks them. An empty title instead leaves the layout's titles
                                  // in place.
                                  rep.component(u"L_Bereich"_s).caption = rangeText;
                                  rep.component(u"L_Bereich2"_s).caption = rangeText;
                                  if (!title.isEmpty()) {
                                      rep.component(u"L_Titel"_s).caption = title;
                                      rep.component(u"L_Titel2"_s).caption = title;
                                  }
                                  // The list totals gross, paid and open only; the statement also
                                  // totals net and VAT.
                                  installTotals(rep, {u"Brutto"_s, u"Zahlung"_s, u"Offen"_s});
                              },
                          .parent = parent});
}

void PrintOerZahlungen(bool preview, const QString& layoutFile, QWidget* parent) {
    static ReportEntryBusy busy;
    RunReportEntry(busy, {.formType = 43000,
                          .preview = preview,
                          .layoutFile = layoutFile,
                          .prepare =
                              [](report::Report& rep) {
                                  // Throws before any dataset is limited when there is no current
                                  // invoice.
                                  table::Table& head = currentInvoice();
                                  // The invoice dataset is keyed by the numeric id, the payments
                                  // by the invoice number text.
                                  LimitDatasetToKey(rep, u"TabOER"_s, FieldInt(head, u"R_ID"_s));
                                  LimitDatasetToKey(rep, u"TabZahl"_s, FieldText(head, u"R_Nr"_s),
                                                    false);
                                  InstallPrintTimeHook(rep, kTimeHook);
                              },
                          .parent = parent});
}

void PrintOerKonto(bool preview, const QString& filter, const QString& /*rangeText*/,
                   const QString& layoutFile, QWidget* parent) {
    static ReportEntryBusy busy;
    RunReportEntry(
        busy,
        {.formType = 44000,
         .preview = preview,
         .layoutFile = layoutFile,
         .prepare =
             [&](report::Report& rep) {
                 // TabAkt is keyed to the current invoice's R_ID, while the caller's filter still
                 // narrows TabOER.
                 LimitDatasetToKey(rep, u"TabAkt"_s, FieldInt(currentInvoice(), u"R_ID"_s));
                 filterRows(rep, filter);
                 installTotals(rep, {u"Netto"_s, u"Mwst"_s, u"Brutto"_s, u"Zahlung"_s, u"Offen"_s});
             },
         .parent = parent});
}
