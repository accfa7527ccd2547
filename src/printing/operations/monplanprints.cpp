/*
 * Prints the three monthly plans: tours (73000), objects (72000) and activities (71000). Each
 * entry sets its header captions through setCaption, then prepare points TabPrint at the caller's
 * print table in index "Sort". It also installs the MonPlanCell print hook, which replaces every
 * day field's text and background with the result of MonPlanNumberCell or MonPlanLetterCell. Both
 * cell functions take their fallback background from calendarColour, so each day cell is coloured
 * by whether the day exists and whether it falls on a weekend.
 */
#include "printing/operations/monplanprints.h"

#include "core/values/calendar.h"
#include "core/values/numberparsing.h"
#include "core/values/rangeerrors.h"
#include "platform/report/report.h"
#include "printing/companylogo.h"
#include "printing/forms/reportentry.h"

#include <QDate>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Values outside these bounds raise a range error before any date check. An impossible date such
// as 30.02 or day 0 is grey, a weekend day light blue and any other day white.
QColor calendarColour(int jahr, int monat, int day) {
    if (jahr < 0 || jahr > 65535 || monat < 0 || monat > 255 || day < 0 || day > 255)
        RaiseRangeError();
    if (!QDate::isValid(jahr, monat, day))
        return QColor(160, 160, 160);
    if (IsWeekend(jahr, monat, day))
        return QColor(215, 228, 253);
    return Qt::white;
}

// The day of a day field ("P_F07" is day 7); 0 for any other field.
int dayOfField(const QString& field) {
    // The match is case-insensitive and may occur anywhere, but mid(3, 2) reads characters 3 and
    // 4. So "P_F07" gives 7 and "p_f31" gives 31, while a non-digit pair gives 0, which the hook
    // skips.
    if (!field.contains(u"P_F"_s, Qt::CaseInsensitive))
        return 0;
    return field.mid(3, 2).toInt();
}

enum class CellKind { Number, Letter };

void prepare(report::Report& rep, int jahr, int monat, const QString& table, CellKind kind) {
    report::DatasetDef& print = rep.datasetDef(u"TabPrint"_s);
    print.alias = u"LumoDB"_s;
    print.table = table;
    print.index = u"Sort"_s;
    rep.datasetDef(u"TabFirma"_s).alias = u"LumoDB"_s;
    // Copies jahr, monat and kind into the hook, which runs for every control of the form.
    rep.hooks().onPrint(u"MonPlanCell"_s, [=](report::RunContext&, report::ControlPrint& p) {
        const int day = dayOfField(p.control.field);
        // Fields that are not day fields print unchanged.
        if (day == 0)
            return;
        const MonPlanCell cell = kind == CellKind::Number
                                     ? MonPlanNumberCell(jahr, monat, day, p.text)
                                     : MonPlanLetterCell(jahr, monat, day, p.text);
        p.text = cell.text;
        p.color = cell.background;
        // Made opaque so the computed background actually shows.
        p.transparent = false;
    });
    // The logo is applied only when the layout has an enabled F_Logo.
    if (const report::Component* logo = rep.find(u"F_Logo"_s); logo && logo->enabled)
        ApplyFirmenLogo(rep, u"F_Logo"_s);
}

// Unlike rep.component, a label the layout lacks is skipped here instead of being addressed.
void setCaption(report::Report& rep, const char* name, const QString& text) {
    if (report::Component* c = rep.find(QString::fromLatin1(name)))
        c->caption = text;
}

QString monthText(int jahr, int monat) {
    // No leading zero: 2026 and 3 give "3/2026".
    return QString::number(monat) + u'/' + QString::number(jahr);
}

void run(int formType, bool preview, const QString& layoutFile, QWidget* parent,
         ReportEntryBusy& busy, const std::function<void(report::Report&)>& prepare) {
    ReportEntryCall call;
    call.formType = formType;
    call.preview = preview;
    call.layoutFile = layoutFile;
    call.parent = parent;
    call.prepare = prepare;
    RunReportEntry(busy, call);
}

} // namespace

MonPlanCell MonPlanNumberCell(int jahr, int monat, int day, const QString& value) {
    const QColor calendar = calendarColour(jahr, monat, day);
    // Any value that yields a number other than 0, negative ones included, prints that number on
    // yellow: " 3" prints "3". A value that yields 0 prints "-" on the day's calendar colour.
    const int n = StrToIntZero(value.trimmed());
    if (n != 0)
        return {QString::number(n), QColor(255, 255, 0)};
    return {u"-"_s, calendar};
}

MonPlanCell MonPlanLetterCell(int jahr, int monat, int day, const QString& value) {
    const QColor calendar = calendarColour(jahr, monat, day);
    // Code 0 keeps the value as given, code 32 prints "-", and both use the calendar colour. Any
    // other code prints as a character.
    const int code = StrToIntZero(value.trimmed());
    if (code == 0)
        return {value, calendar};
    if (code == 32)
        return {u"-"_s, calendar};
    // Only the low 16 bits become the character, so each code maps to one UTF-16 unit.
    const QChar letter(char16_t(code & 0xFFFF));
    QColor colour = calendar;
    // A (orange), E (green), O and V (yellow) and R (red) get their own colour; every other
    // character keeps the calendar colour.
    switch (letter.unicode()) {
    case u'A':
        colour = QColor(255, 167, 79);
        break;
    case u'E':
        colour = QColor(0, 255, 0);
        break;
    case u'O':
    case u'V':
        colour = QColor(255, 255, 0);
        break;
    case u'R':
        colour = QColor(255, 0, 0);
        break;
    default:
        break;
    }
    return {QString(letter), colour};
}

void PrintMonList(int jahr, int monat, const QString& printTableName, bool preview,
                  const QString& layoutFile, QWidget* parent) {
    static ReportEntryBusy busy;
    run(73000, preview, layoutFile, parent, busy, [&](report::Report& rep) {
        setCaption(rep, "L_ListDatum1", monthText(jahr, monat));
        // Both copies of the header label get the same month text.
        setCaption(rep, "L_Listdatum2", monthText(jahr, monat));
        prepare(rep, jahr, monat, printTableName, CellKind::Number);
    });
}

void PrintMonObj(int jahr, int monat, const QString& tourText, const QString& printTableName,
                 bool preview, const QString& layoutFile, QWidget* parent) {
    static ReportEntryBusy busy;
    run(72000, preview, layoutFile, parent, busy, [&](report::Report& rep) {
        setCaption(rep, "L_MonatJahr1", monthText(jahr, monat));
        setCaption(rep, "L_MonatJahr2", monthText(jahr, monat));
        // In the object plan the month goes to L_MonatJahr, and the ListDatum labels carry the
        // tour text instead.
        setCaption(rep, "L_ListDatum1", tourText);
        setCaption(rep, "L_Listdatum2", tourText);
        prepare(rep, jahr, monat, printTableName, CellKind::Number);
    });
}

void PrintMonTaetig(int jahr, int monat, const QString& tourText, const QString& objektText,
                    const QString& printTableName, bool preview, const QString& layoutFile,
                    QWidget* parent) {
    static ReportEntryBusy busy;
    run(71000, preview, layoutFile, parent, busy, [&](report::Report& rep) {
        setCaption(rep, "L_ListDatum1", monthText(jahr, monat));
        setCaption(rep, "L_Listdatum2", monthText(jahr, monat));
        setCaption(rep, "L_Tourbez1", tourText);
        setCaption(rep, "L_TourBez2", tourText);
        setCaption(rep, "L_ObjBez1", objektText);
        setCaption(rep, "L_ObjBez2", objektText);
        prepare(rep, jahr, monat, printTableName, CellKind::Letter);
    });
}
