#include "printing/forms/shippedlayouts.h"

#include "core/data/worktables/layoutfiles.h"
#include "core/files/filehelpers.h"
#include "platform/errors.h"
#include "platform/report/report.h"
#include "platform/report/reportreader.h"
#include "printing/forms/formtypes.h"
#include "printing/forms/layoutfile.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <iterator>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The VAT sum line before it named each rate.
constexpr QStringView kVatCaption = u"zzgl. @MWSTSATZ MwSt";
constexpr QStringView kPreviousVatCaption = u"zzgl. gesetzl. Mwst";

void setEnabled(report::Report& rep, const QString& name, bool on) {
    if (report::Component* c = rep.find(name))
        c->enabled = on;
}

// The shipped credit note before it named the credited invoice and left off
// the payment term.
void previousCreditNote(report::Report& rep) {
    auto& components = rep.def().components;
    components.removeIf([](const report::Component& c) { return c.name == u"L_RechnungNr"_s; });
    if (report::Component* nr = rep.find(u"R_RechnungNr"_s)) {
        nr->enabled = false;
        nr->left = 114;
        nr->top = 252;
        nr->width = 110;
    }
    for (const QString& name : {u"L_Zeitraum"_s, u"R_Zeitraumtext"_s, u"R_Zahlungsbed"_s})
        setEnabled(rep, name, true);
}

// The cost forms of earlier versions printed figures without their captions,
// names and line amounts: the controls they had switched off, and the columns
// of their bands, since moved and widened so that every caption fits (left
// and width now, then; design pixels).
struct ColumnPlace {
    int leftNow, widthNow, leftThen, widthThen;
};
struct CostFormThen {
    int formType;
    std::vector<const char*> offThen;
};
constexpr ColumnPlace kCostColumnsThen[] = {
    {0, 48, 0, 56},     {54, 158, 60, 236}, {216, 92, 300, 72}, {310, 92, 376, 72},
    {404, 92, 452, 72}, {498, 92, 528, 72}, {592, 92, 604, 72}};
constexpr const char* kCostBandsMoved[] = {"QRGroup1", "SubDetail1"};
const CostFormThen kCostFormsThen[] = {
    {58000,
     {"L_Zeitbereich", "L_GrpDiff", "L_GrpErloes", "L_GrpSaldo", "L_LineDiff", "D_ObjektName",
      "D_Zugang", "D_Diff"}},
    {59000,
     {"L_Zeitbereich", "L_GrpDiff", "L_GrpErloes", "L_GrpSaldo", "L_LineDiff", "H_ObjektName",
      "D_Zugang", "D_Diff"}},
};

bool previousCostForm(report::Report& rep) {
    const CostFormThen* then = nullptr;
    for (const CostFormThen& form : kCostFormsThen)
        if (const FormTypeInfo* type = FindFormType(form.formType);
            type && type->reportClass == rep.def().className)
            then = &form;
    if (!then)
        return false;
    for (report::Component& c : rep.def().components) {
        const bool moved =
            std::any_of(std::begin(kCostBandsMoved), std::end(kCostBandsMoved),
                        [&](const char* band) { return c.parent == QLatin1StringView(band); });
        if (!moved)
            continue;
        for (const ColumnPlace& place : kCostColumnsThen)
            if (c.left == place.leftNow && c.width == place.widthNow) {
                c.left = place.leftThen;
                c.width = place.widthThen;
                break;
            }
    }
    for (const char* name : then->offThen)
        setEnabled(rep, QString::fromLatin1(name), false);
    return true;
}

// This version's changes of the designed report taken back; false when it
// changed nothing in it.
bool takeBackChanges(report::Report& rep) {
    bool changed = previousCostForm(rep);
    if (report::Component* vat = rep.find(u"L_SummeMwst"_s); vat && vat->caption == kVatCaption) {
        vat->caption = kPreviousVatCaption.toString();
        changed = true;
    }
    if (rep.def().className == u"TQR_Gutschrift1"_s) {
        previousCreditNote(rep);
        changed = true;
    }
    return changed;
}

// The shipped form the file name names ("ORM10001.QFD"); nullptr for a user
// form of its own or a name of no form.
const FormTypeInfo* shippedFormOf(const QString& path) {
    static const QRegularExpression name(u"^ORM(\\d{5})\\.QFD$"_s,
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = name.match(QFileInfo(path).fileName());
    if (!m.hasMatch())
        return nullptr;
    const int id = m.captured(1).toInt();
    const FormTypeInfo* type = FindFormType(FormTypeOfId(id));
    if (!type || type->reportClass.isEmpty() || DefaultFormIdOfType(type->type) != id)
        return nullptr;
    return type;
}

// The layout lines as read onto the designed report and written again under
// the title; empty when the lines carry another title.
QByteArray asReadAndWritten(const QString& reportClass, const QStringList& lines,
                            const QString& title) {
    QString fileTitle;
    for (const QString& line : lines)
        if (line.startsWith(u"FRMTITLE:"_s, Qt::CaseInsensitive))
            fileTitle = line.mid(9);
    if (fileTitle != title)
        return {};
    const auto rep = report::Report::create(reportClass);
    PrinterOptionValues options;
    ReadFormLayout(lines, *rep, options);
    return WriteFormLayout(*rep, title, options);
}

} // namespace

QByteArray PreviousShippedLayout(const QString& reportClass, const QString& title) {
    if (!report::hasReportDefinition(reportClass))
        return {};
    const auto rep = report::Report::create(reportClass);
    if (!takeBackChanges(*rep))
        return {};
    return WriteFormLayout(*rep, title, PrinterOptionValues{});
}

bool RenewShippedLayout(const QString& path) {
    const FormTypeInfo* type = path.isEmpty() ? nullptr : shippedFormOf(path);
    if (!type)
        return false;
    const QString title = type->catalogueName.toString();
    const QByteArray previous = PreviousShippedLayout(type->reportClass.toString(), title);
    if (previous.isEmpty())
        return false;
    // Both sides compared as read and written again, so the way the file was
    // written (line ends, a copy through the template) does not matter.
    QStringList lines;
    if (!LoadLayoutLines(path, lines) ||
        asReadAndWritten(type->reportClass.toString(), lines, title) !=
            asReadAndWritten(type->reportClass.toString(), LayoutLinesOf(previous), title))
        return false;
    const auto current = report::Report::create(type->reportClass.toString());
    if (WriteDataFile(path, WriteFormLayout(*current, title, PrinterOptionValues{})) !=
        DataFileWrite::Written)
        throw DbError(u"Die Formulardatei "_s + path + u" kann nicht geschrieben werden."_s);
    return true;
}
