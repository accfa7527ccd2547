/*
 * Builds the open-item prints: the list (66000), the payments (67000), the customer and object
 * statements (68000, 69000) and the dunning letter (50000). All but the letter go through runList,
 * which packs the arguments into a ReportEntryCall for RunReportEntry; the letter fills its call
 * directly. The list and both statements share listTotals, whose pass-start callback applies the
 * open-items window's filter to the run's own TabOP cursor. Prints tied to one item take it from
 * currentItem, which throws ReportNothingToPrint on a closed or empty table.
 */
#include "printing/documents/opprints.h"

#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/documentrules/openitemrules.h"
#include "core/data/masterrules/customeropen.h"
#include "core/values/datetext.h"
#include "core/values/datetimevalue.h"
#include "platform/report/report.h"
#include "platform/report/runcontext.h"
#include "platform/table/table.h"
#include "printing/companylogo.h"
#include "printing/forms/reportentry.h"
#include "printing/lists/printedtotals.h"

#include <QDate>

using namespace Qt::StringLiterals;

namespace {

// Hook names the list and both statements get through listTotals.
const QString kAmountHook = u"OpListAmount"_s;
const QString kSumHook = u"OpListSum"_s;
const QString kPassHook = u"OpListStart"_s;

// The data module's current open item; nothing prints without one.
table::Table& currentItem() {
    // The items table itself is returned, so callers read the row it currently stands on.
    table::Table& items = DataModule1().TabOposten();
    if (!items.isOpen() || items.isEmpty())
        throw ReportNothingToPrint{};
    return items;
}

// The lists filter their items as the open-items window did, on the run's own cursor.
void filterItems(report::RunContext& ctx) {
    // The parameters are captured by value in the filter function, which runs OpostenFilterAccepts
    // on each row of the run's cursor.
    const TOpFilterParams params = OpFilterParams();
    table::Table& items = ctx.cursor(u"TabOP"_s);
    items.setFilterFunction([params](table::Table& t) { return OpostenFilterAccepts(params, t); });
    items.setFiltered(true);
    // first() moves to the first accepted row after filtering is switched on, so the pass starts
    // there.
    items.first();
}

// Shared packing step: the caller's busy guard and prepare callback pass through unchanged.
void runList(ReportEntryBusy& busy, int formType, bool preview, const QString& layoutFile,
             QWidget* parent, const std::function<void(report::Report&)>& prepare) {
    ReportEntryCall call;
    call.formType = formType;
    call.preview = preview;
    call.layoutFile = layoutFile;
    call.parent = parent;
    call.prepare = prepare;
    RunReportEntry(busy, call);
}

// amounts maps amount control to total name, for example "R_Offen" to "Offen". Each total also
// gets a sum label, here "L_SummeOffen".
PrintedTotalsPlan listTotals(QHash<QString, QString> amounts) {
    PrintedTotalsPlan plan;
    plan.passHook = kPassHook;
    plan.amountHook = kAmountHook;
    plan.sumHook = kSumHook;
    plan.amounts = amounts;
    for (auto it = amounts.cbegin(); it != amounts.cend(); ++it)
        plan.sums.insert(u"L_Summe"_s + it.value(), it.value());
    // Set as the pass-start callback, so the filter is applied again on each pass.
    plan.atPassStart = filterItems;
    // A settled item's open amount prints (it shows a waived rest) but is owed
    // by nobody: the open total leaves it out, as the balances do, unless it
    // is an overpayment, the customer's credit.
    plan.counts = [](report::RunContext& ctx, const QString& total) {
        return total != u"Offen"_s ||
               ItemOpenAmountCounts(ctx.value(u"TabOP"_s, u"O_OffenSumme"_s).toDouble(),
                                    ctx.value(u"TabOP"_s, u"O_Erledigt"_s).toBool());
    };
    return plan;
}

void printStatement(ReportEntryBusy& busy, int formType, bool preview, const QString& layoutFile,
                    QWidget* parent) {
    runList(busy, formType, preview, layoutFile, parent, [](report::Report& rep) {
        // The statement keys TabAkt to the current item's R_ID and totals all five amounts.
        LimitDatasetToKey(rep, u"TabAkt"_s, FieldInt(currentItem(), u"R_ID"_s));
        InstallPrintedTotals(rep, listTotals({{u"R_Netto"_s, u"Netto"_s},
                                              {u"R_Mwst"_s, u"Mwst"_s},
                                              {u"R_Brutto"_s, u"Brutto"_s},
                                              {u"R_Zahlung"_s, u"Zahlung"_s},
                                              {u"R_Offen"_s, u"Offen"_s}}));
        InstallPrintTimeHook(rep, u"OpPrintTime"_s);
    });
}

} // namespace

void PrintOpListe(bool preview, const QString& /*filter*/, const QString& title,
                  const QString& rangeText, const QString& layoutFile, QWidget* parent) {
    static ReportEntryBusy busy;
    // The caption setup below mirrors the incoming-invoice list. Empty rangeText blanks both range
    // labels; an empty title keeps the layout's titles.
    runList(busy, 66000, preview, layoutFile, parent, [&](report::Report& rep) {
        // The items in the order the window shows them.
        rep.datasetDef(u"TabOP"_s).index = DataModule1().TabOposten().indexName();
        rep.component(u"L_Bereich"_s).caption = rangeText;
        rep.component(u"L_Bereich2"_s).caption = rangeText;
        if (!title.isEmpty()) {
            rep.component(u"L_Titel"_s).caption = title;
            rep.component(u"L_Titel2"_s).caption = title;
        }
        // Only gross, paid and open are totalled, against five in the statements.
        InstallPrintedTotals(rep, listTotals({{u"R_Brutto"_s, u"Brutto"_s},
                                              {u"R_Zahlung"_s, u"Zahlung"_s},
                                              {u"R_Offen"_s, u"Offen"_s}}));
        InstallPrintTimeHook(rep, u"OpPrintTime"_s);
    });
}

void PrintOpZahlungen(bool preview, const QString& layoutFile, QWidget* parent) {
    static ReportEntryBusy busy;
    runList(busy, 67000, preview, layoutFile, parent, [](report::Report& rep) {
        table::Table& item = currentItem();
        // The item is keyed by id. The payments are narrowed with a one-value range on the item's
        // number text: for number 4711, from and to are both "4711".
        LimitDatasetToKey(rep, u"TabOP"_s, FieldInt(item, u"R_ID"_s));
        report::DatasetDef& payments = rep.datasetDef(u"TabZahl"_s);
        payments.hasRange = true;
        payments.rangeFrom = payments.rangeTo = FieldText(item, u"R_Nr"_s);
        InstallPrintTimeHook(rep, u"OpPrintTime"_s);
    });
}

void PrintOpKontoKunde(bool preview, const QString& /*filter*/, const QString& /*rangeText*/,
                       const QString& layoutFile, QWidget* parent) {
    static ReportEntryBusy busy;
    // Both statements share printStatement and differ only in form type. Each keeps its own guard.
    printStatement(busy, 68000, preview, layoutFile, parent);
}

void PrintOpKontoObjekt(bool preview, const QString& /*filter*/, const QString& /*rangeText*/,
                        const QString& layoutFile, QWidget* parent) {
    static ReportEntryBusy busy;
    printStatement(busy, 69000, preview, layoutFile, parent);
}

void PrintMahnung(const QString& printTable, bool preview, const QString& layoutFile,
                  QWidget* parent, const report::PrintSettings* printer) {
    static ReportEntryBusy busy;
    ReportEntryCall call;
    call.formType = 50000;
    call.preview = preview;
    call.layoutFile = layoutFile;
    call.parent = parent;
    call.prepare = [&](report::Report& rep) {
        // The letter reads the caller's print table instead of the layout's.
        rep.datasetDef(u"TabPrint"_s).table = printTable;
        // The logo is applied only when the design enables F_Logo.
        if (rep.component(u"F_Logo"_s).enabled)
            ApplyFirmenLogo(rep, u"F_Logo"_s);
        const QDate today = QDate::currentDate();
        // L_Datum_1 to L_Datum_3 get the dates one, two and three days before today.
        for (int days = 1; days <= 3; ++days)
            rep.component(u"L_Datum_%1"_s.arg(days)).caption =
                DateToStrDMY(DateTimeOfDate(today.addDays(-days)));
        // Only the printer index and copy count are taken from printer; other print settings stay
        // as the layout has them.
        if (printer) {
            rep.printSettings().printerIndex = printer->printerIndex;
            rep.printSettings().copies = printer->copies;
        }
    };
    RunReportEntry(busy, call);
}
