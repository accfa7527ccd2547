/*
 * Prints a daily list in two forms, the crew's daily list (form type 25000) and the work report
 * (35000). Each entry fills a ReportEntryCall whose prepare callback sets the crew leader's
 * caption, points the report's cursors at the client database, filters the tour cursor to one date
 * and tour number, and applies the company logos before RunReportEntry runs the form. Each entry
 * has its own static ReportEntryBusy, so the two prints do not block each other.
 */
#include "printing/operations/dailylistprints.h"

#include "platform/report/report.h"
#include "printing/companylogo.h"
#include "printing/forms/reportentry.h"

#include <QDate>

using namespace Qt::StringLiterals;

namespace {

const QString kDb = u"LumoDB"_s;

// The report's three cursors on one daily list of the client database.
void selectDailyList(report::Report& rep, const QString& dateText, const QString& tourNrText) {
    // All four cursors read the client database, but only the tour cursor gets a filter here.
    for (const char* name : {"TabTagTour", "TabTagObj", "TabTagTaetig", "TabFirmen"})
        rep.datasetDef(QString::fromLatin1(name)).alias = kDb;
    report::DatasetDef& tour = rep.datasetDef(u"TabTagTour"_s);
    // Written as the program writes its filters; a text that is no number
    // or date matches no list rather than being read as something else.
    bool number = false;
    // The converted number is thrown away; only the ok flag counts, so "7" and " 7 " pass while
    // "7a" or "" fail.
    tourNrText.trimmed().toInt(&number);
    const bool date = QDate::fromString(dateText.trimmed(), u"dd.MM.yyyy"_s).isValid();
    // Both parts must parse, or the contradictory filter selects nothing. For example, "
    // 05.03.2026 " and "7" give "A_Date=05.03.2026 AND A_TourNr=7".
    tour.filter = number && date
                      ? u"A_Date=%1 AND A_TourNr=%2"_s.arg(dateText.trimmed(), tourNrText.trimmed())
                      : u"A_TourID=0 AND A_TourID<>0"_s;
    // Set in both branches, so the always-false filter also takes effect.
    tour.filtered = true;
}

// A logo name the layout lacks, or whose component is disabled, is skipped without error.
void applyLogos(report::Report& rep, std::initializer_list<const char*> names) {
    for (const char* logo : names)
        if (const report::Component* image = rep.find(QString::fromLatin1(logo));
            image && image->enabled)
            ApplyFirmenLogo(rep, QString::fromLatin1(logo));
}

// "[1]" for a mark, "[]" for none.
void installBrackets(report::Report& rep) {
    // A null value gives "[]"; otherwise the trimmed text is bracketed, so " 1 " prints as "[1]".
    rep.hooks().onPrint(u"Klammern"_s, [](report::RunContext&, report::ControlPrint& p) {
        p.text = u'[' + (p.value.isNull() ? QString() : p.text.trimmed()) + u']';
    });
}

} // namespace

void PrintTagList(const QString& dateText, const QString& tourNrText, const QString& persName,
                  bool preview, const QString& layoutFile) {
    // One guard for every call of this entry, kept across calls.
    static ReportEntryBusy busy;
    ReportEntryCall call;
    call.formType = 25000;
    call.preview = preview;
    call.layoutFile = layoutFile;
    // Captures the arguments by reference, so they must outlive every run of this callback.
    call.prepare = [&](report::Report& rep) {
        rep.component(u"QRLbPersname"_s).caption = persName;
        selectDailyList(rep, dateText, tourNrText);
        installBrackets(rep);
        applyLogos(rep, {"F_Logo"});
    };
    RunReportEntry(busy, call);
}

void PrintArbeitsbericht(const QString& dateText, const QString& tourNrText,
                         const QString& persName, bool preview, const QString& layoutFile) {
    static ReportEntryBusy busy;
    ReportEntryCall call;
    call.formType = 35000;
    call.preview = preview;
    call.layoutFile = layoutFile;
    call.prepare = [&](report::Report& rep) {
        rep.component(u"L_BetreuerName"_s).caption = persName;
        selectDailyList(rep, dateText, tourNrText);
        applyLogos(rep, {"F_Logo", "F_Logo2"});
    };
    RunReportEntry(busy, call);
}
