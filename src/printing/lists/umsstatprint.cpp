/*
 * Prints the turnover statistics report. PrintUmsStat hands a prepare step to the report entry
 * runner. That step points the TabList dataset at the caller's work table and index, fills the
 * header captions and the title, and installs four hooks. The pass hook zeroes a shared Sums, and
 * the row hook adds each row's signed amounts to it. The amount hook colours each printed amount
 * by the row's R_Satzart, and the sum hook prints the matching running sum.
 */
#include "printing/lists/umsstatprint.h"

#include "core/values/money.h"
#include "platform/report/report.h"
#include "platform/report/runcontext.h"
#include "printing/forms/reportentry.h"

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kFormType = 47000;
const QString kList = u"TabList"_s;
const QString kShippedTitle = u"Umsätze Objekt"_s;

// Running sums of one pass, shared through a shared_ptr by the pass, row and sum hooks.
struct Sums {
    double netto = 0, mwst = 0, brutto = 0, mwst1 = 0, mwst2 = 0;
};

// A null field counts as 0, so a row with a missing amount adds nothing.
double amountOf(report::RunContext& ctx, const QString& field) {
    const QVariant v = ctx.value(kList, field);
    return v.isNull() ? 0.0 : v.toDouble();
}

// Kind 2 is red in both modes, and kind 1 is green only outside the supplier mode. Every other
// kind, kind 0 included, is black.
QColor amountColor(int kind, bool supplierMode) {
    if (kind == 1 && !supplierMode)
        return QColor(0, 255, 0);
    if (kind == 2)
        return QColor(255, 0, 0);
    return Qt::black;
}

void prepare(report::Report& rep, const QString& tableName, const QString& indexName,
             const QString& keyText, const QString& nameText, const QString& fromText,
             const QString& toText, bool supplierMode, const QString& title) {
    bool isNumber = false;
    const int key = keyText.trimmed().toInt(&isNumber);
    report::DatasetDef& list = rep.datasetDef(kList);
    list.table = tableName;
    list.index = indexName;
    // A key text that is not a number, or is 0, leaves the dataset without a range, so every row
    // of the table prints. For example, "12" gives the range 12..12.
    if (isNumber && key != 0) {
        list.hasRange = true;
        list.rangeFrom = key;
        list.rangeTo = key;
    }
    rep.component(u"L_Nummer"_s).caption = keyText;
    rep.component(u"L_Bezeichnung"_s).caption = nameText;
    rep.component(u"L_Von"_s).caption = fromText;
    rep.component(u"L_Bis"_s).caption = toText;
    report::Component& titel = rep.component(u"L_Titel"_s);
    // Only a title still equal to the shipped one is replaced, so a layout's own title survives;
    // an empty title argument changes nothing.
    if (!title.isEmpty() && titel.caption == kShippedTitle)
        titel.caption = title;

    auto sums = std::make_shared<Sums>();
    report::Hooks& hooks = rep.hooks();
    hooks.onPass(u"UmsStatStart"_s, [sums](report::RunContext&) { *sums = {}; });
    hooks.beforeBand(u"UmsStatRow"_s,
                     [sums, supplierMode](report::RunContext& ctx, report::Component&) {
                         const int kind = ctx.value(kList, u"R_Satzart"_s).toInt();
                         // Outside the supplier mode only kind 0 adds and every other kind
                         // subtracts. For example, a kind 2 row with R_Netto 100 lowers netto by
                         // 100. In the supplier mode every row adds.
                         const double sign = supplierMode || kind == 0 ? 1.0 : -1.0;
                         const auto add = [&](double& sum, const QString& field) {
                             sum += RoundCents(sign * amountOf(ctx, field));
                         };
                         add(sums->netto, u"R_Netto"_s);
                         add(sums->brutto, u"R_Brutto"_s);
                         add(sums->mwst, u"R_Mwst"_s);
                         add(sums->mwst1, u"R_Mwst1"_s);
                         add(sums->mwst2, u"R_Mwst2"_s);
                         // Returning true keeps every row; this hook only accumulates.
                         return true;
                     });
    hooks.onPrint(
        u"UmsStatAmount"_s, [supplierMode](report::RunContext& ctx, report::ControlPrint& p) {
            p.font.italic = false;
            p.font.color = amountColor(ctx.value(kList, u"R_Satzart"_s).toInt(), supplierMode);
        });
    hooks.onPrint(u"UmsStatSum"_s, [sums](report::RunContext&, report::ControlPrint& p) {
        const QString name = p.control.name.toLower();
        // Names are compared in lower case. Any control name other than the four listed gets the
        // mwst2 sum.
        const double sum = name == u"s_netto"_s    ? sums->netto
                           : name == u"s_mwst"_s   ? sums->mwst
                           : name == u"s_brutto"_s ? sums->brutto
                           : name == u"s_mwst1"_s  ? sums->mwst1
                                                   : sums->mwst2;
        const double rounded = RoundCents(sum);
        p.text = FormatMoney(1, rounded);
        // A negative total prints red, anything else black.
        p.font.color = rounded < 0 ? QColor(255, 0, 0) : QColor(Qt::black);
    });
}

} // namespace

void PrintUmsStat(const QString& tableName, const QString& indexName, const QString& keyText,
                  const QString& nameText, const QString& fromText, const QString& toText,
                  const QString& layoutFile, bool supplierMode, bool preview, QWidget* parent,
                  const QString& title) {
    // Static, so every call of this function shares one busy state handed to RunReportEntry.
    static ReportEntryBusy busy;
    ReportEntryCall call;
    call.formType = kFormType;
    call.preview = preview;
    call.layoutFile = layoutFile;
    call.parent = parent;
    // The prepare step copies all arguments into the closure.
    call.prepare = [=](report::Report& rep) {
        prepare(rep, tableName, indexName, keyText, nameText, fromText, toText, supplierMode,
                title);
    };
    RunReportEntry(busy, call);
}

QString UmsStatTitle(UmStatKind kind) {
    switch (kind) {
    case UmStatKind::Objekte:
        return kShippedTitle;
    case UmStatKind::Kunden:
        return u"Umsätze Kunde"_s;
    case UmStatKind::Lieferanten:
        return u"Umsätze Lieferant"_s;
    case UmStatKind::Gesamt:
        break;
    }
    // Gesamt, and any value outside the listed cases, falls through to the whole-firm title.
    return u"Umsätze gesamt"_s;
}
