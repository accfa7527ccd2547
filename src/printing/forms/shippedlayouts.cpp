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

// The VAT sum line with each rate but not the net it is taken on, and the
// one before it named the rates.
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

// The version that gave each VAT amount its rate, the credit note its
// invoice and the cost forms their captions, taken back; false when it
// changed nothing in the report.
bool takeBackVatRatesAndCostCaptions(report::Report& rep) {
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

// A control as a version found it before it changed it.
enum class Then { Absent, Off, On, At, Caption, Mask };
struct ControlThen {
    QStringView control;
    Then then;
    int left = 0, top = 0, width = 0, height = 0;
    QStringView text = {};
};
ControlThen absent(QStringView control) {
    return {control, Then::Absent};
}
ControlThen off(QStringView control) {
    return {control, Then::Off};
}
ControlThen on(QStringView control) {
    return {control, Then::On};
}
ControlThen at(QStringView control, int left, int top, int width, int height) {
    return {control, Then::At, left, top, width, height};
}
ControlThen captioned(QStringView control, QStringView caption) {
    return {control, Then::Caption, 0, 0, 0, 0, caption};
}
ControlThen masked(QStringView control, QStringView mask) {
    return {control, Then::Mask, 0, 0, 0, 0, mask};
}

// What one version changed in the designs of some report classes.
struct DesignThen {
    std::vector<QStringView> classes;
    std::vector<ControlThen> controls;
};

// The version that printed the copy mark, each line's VAT rate and the net
// of each rate, the titles of orders and delivery notes, the kind of offer
// lines only where it is not normal, whose hours a time sheet lists, the
// period of a control report and the captions of the work report's marks.
const std::vector<DesignThen>& ratesTitlesAndNamesThen() {
    static const std::vector<DesignThen> all = {
        {{u"TQR_Rechnung", u"TQR_Gutschrift1", u"TQRAngebot", u"TQR_Auftrag", u"TQR_LSchein",
          u"TQR_ER01", u"TQR_Bestell01"},
         {at(u"L_SummeMwst", 400, 25, 170, 15), captioned(u"L_SummeMwst", kVatCaption)}},
        {{u"TQR_Rechnung", u"TQR_Gutschrift1"},
         {off(u"L_Kopie"), at(u"L_Bezeich", 154, 4, 316, 15), absent(u"L_MwstSatz"),
          at(u"S_Bezeichnung", 154, 2, 316, 15), off(u"S_MwstSatz"),
          at(u"S_MwstSatz", 404, 2, 66, 15), masked(u"S_MwstSatz", {})}},
        {{u"TQRAngebot"},
         {at(u"L_Art", 104, 4, 46, 15), at(u"S_Art", 104, 2, 46, 15),
          at(u"L_Bezeich", 154, 4, 246, 15), at(u"S_Bezeichnung", 154, 2, 246, 15)}},
        {{u"TQR_Auftrag"},
         {off(u"L_Titel"), at(u"L_Bezeich", 174, 4, 226, 15),
          at(u"S_Bezeichnung", 174, 2, 226, 15)}},
        {{u"TQRAngebot", u"TQR_Auftrag"},
         {at(u"L_MgEinh", 404, 4, 66, 15), at(u"S_Mgeinh", 404, 2, 66, 15), absent(u"L_MwstSatz"),
          off(u"S_MwstSatz"), at(u"S_MwstSatz", 404, 2, 66, 15), masked(u"S_MwstSatz", {})}},
        {{u"TQR_LSchein"}, {off(u"L_Titel")}},
        {{u"TQRZeitSumOD", u"TQRZeitSumPD"},
         {off(u"L_Seitentitel"), off(u"L_Titel2"), at(u"L_Monat", 0, 78, 200, 17)}},
        {{u"TQRZeitSumOD"},
         {absent(u"L_Objekt"), off(u"L_ObjNr"), at(u"L_ObjNr", 210, 78, 60, 17), off(u"L_ObjBez"),
          at(u"L_ObjBez", 276, 78, 300, 17), at(u"L_Mitarbeiter", 114, 3, 120, 15),
          at(u"K_Mitarbeiter", 114, 1, 120, 15), at(u"L_Stunden", 238, 3, 66, 15),
          at(u"Z_Stunden", 238, 1, 66, 15), at(u"L_Stundenart", 310, 3, 70, 15),
          at(u"K_Stundenart", 310, 1, 70, 15), at(u"L_KNr", 382, 3, 36, 15),
          at(u"Z_Kostart", 382, 1, 36, 15), at(u"L_Kostenart", 422, 3, 100, 15),
          at(u"K_Kostenart", 422, 1, 100, 15), at(u"L_Kommentar", 526, 3, 158, 15),
          at(u"Z_Text", 526, 1, 158, 15)}},
        {{u"TQRZeitSumPD"},
         {absent(u"L_Mitarbeiter"),
          off(u"L_PersNr"),
          at(u"L_PersNr", 210, 78, 60, 17),
          off(u"L_PersName"),
          at(u"L_PersName", 276, 78, 300, 17),
          off(u"L_KNr"),
          off(u"L_Kostenart"),
          off(u"K_Kostenart"),
          at(u"L_Objektbez", 108, 3, 150, 15),
          at(u"K_Objektbez", 108, 1, 150, 15),
          at(u"L_Stunden", 262, 3, 70, 15),
          at(u"Z_Stunden", 262, 1, 70, 15),
          at(u"L_Stundenart", 340, 3, 70, 15),
          at(u"K_Stundenart", 340, 1, 70, 15),
          at(u"L_KNr", 414, 3, 36, 15),
          at(u"Z_Kostart", 414, 1, 36, 15),
          at(u"L_Kostenart", 456, 3, 100, 15),
          at(u"K_Kostenart", 456, 1, 100, 15),
          at(u"L_Kommentar", 456, 3, 228, 15),
          at(u"Z_Text", 456, 1, 228, 15)}},
        {{u"TQRKbericht01", u"TQRKbericht2", u"TQRKbericht03"},
         {absent(u"L_Zeitraum"), absent(u"B_Zeitraum"), at(u"L_Berichtstermin", 400, 134, 90, 15),
          at(u"B_DruckDatum", 494, 134, 100, 15)}},
        {{u"TQRTagList2"},
         {absent(u"L_Rueckstand"), absent(u"L_Dienst"), at(u"GroupObjekt", 0, 0, 0, 24)}},
    };
    return all;
}

bool takeBack(report::Report& rep, const std::vector<DesignThen>& designs) {
    bool changed = false;
    for (const DesignThen& design : designs) {
        if (std::ranges::find(design.classes, QStringView(rep.def().className)) ==
            design.classes.end())
            continue;
        changed = true;
        for (const ControlThen& then : design.controls) {
            const QString name = then.control.toString();
            if (then.then == Then::Absent) {
                rep.def().components.removeIf(
                    [&name](const report::Component& c) { return c.name == name; });
                continue;
            }
            report::Component* c = rep.find(name);
            if (!c)
                continue;
            switch (then.then) {
            case Then::Absent:
                break;
            case Then::Off:
                c->enabled = false;
                break;
            case Then::On:
                c->enabled = true;
                break;
            case Then::At:
                c->left = then.left;
                c->top = then.top;
                c->width = then.width;
                c->height = then.height;
                break;
            case Then::Caption:
                c->caption = then.text.toString();
                break;
            case Then::Mask:
                c->mask = then.text.toString();
                break;
            }
        }
    }
    return changed;
}

bool takeBackRatesTitlesAndNames(report::Report& rep) {
    return takeBack(rep, ratesTitlesAndNamesThen());
}

// The version that gave the delivery note's lines their VAT rate, as the
// invoice's have it, beside the VAT lines of each rate below them.
bool takeBackDeliveryNoteRates(report::Report& rep) {
    static const std::vector<DesignThen> then = {
        {{u"TQR_LSchein"},
         {at(u"L_Bezeich", 154, 4, 316, 15), absent(u"L_MwstSatz"),
          at(u"S_Bezeichnung", 154, 2, 316, 15), off(u"S_MwstSatz"),
          at(u"S_MwstSatz", 404, 2, 66, 15), masked(u"S_MwstSatz", {})}}};
    return takeBack(rep, then);
}

// The version that numbered every page of a document "Seite n von m",
// carried its net over from page to page under the captions of its first
// page, marked every page of a copy, named a document's object by its name,
// an invoice's date of supply and delivery notes, dropped the stray fold
// mark, gave the letters' letterhead the width of the invoice's and the
// dunning letter the firm's footer, and put the blank into the control
// reports' "Bezeichnung der Tätigkeit".
bool takeBackPagesAndNames(report::Report& rep) {
    static const std::vector<ControlThen> pages = {on(u"L_Seite"),
                                                   on(u"QRSeiten_Nr"),
                                                   at(u"R_Suchbegriff2", 308, 4, 260, 15),
                                                   off(u"L_Uebertrag"),
                                                   off(u"lb_Uebertrag"),
                                                   off(u"L_Uebertrag0"),
                                                   off(u"lb_Uebertrag0"),
                                                   absent(u"QR_SeiteVon"),
                                                   at(u"PageFooterBand1", 0, 0, 0, 70),
                                                   at(u"R_Firmenfuss", 0, 22, 684, 44),
                                                   on(u"L_Falzmarke")};
    static const std::vector<ControlThen> letters = {
        at(u"R_Firmenkopf", 76, 0, 420, 110), at(u"F_Logo", 510, 0, 212, 110), on(u"L_Falzmarke")};
    static const std::vector<DesignThen> then = {
        {{u"TQR_Rechnung", u"TQR_Gutschrift1", u"TQRAngebot", u"TQR_Auftrag", u"TQR_LSchein"},
         pages},
        {{u"TQR_Rechnung"},
         {captioned(u"L_RechNr2", u"RgNo."), absent(u"L_Kopie2"), absent(u"L_Lieferschein"),
          at(u"L_ObjekSuch1", 0, 300, 66, 15), at(u"R_Suchbegriff1", 70, 300, 360, 15),
          at(u"L_Zeitraum", 0, 317, 66, 15), at(u"R_Zeitraumtext", 70, 317, 360, 15)}},
        {{u"TQR_Gutschrift1"}, {captioned(u"L_GsNr2", u"GsNo."), absent(u"L_Kopie2")}},
        {{u"TQRAngebot"}, {captioned(u"L_RechNr2", u"Angebots-Nr.")}},
        {{u"TQR_Auftrag"}, {captioned(u"L_RechNr2", u"Auftrags-Nr.:")}},
        {{u"TQR_LSchein"}, {captioned(u"L_RechNr2", u"Lieferschein-Nr.:")}},
        {{u"TQRAngebot2", u"TQR_ER01", u"TQR_Bestell01"}, {on(u"L_Falzmarke")}},
        {{u"TQRMahnung"}, {off(u"R_Rechnungsfuss")}},
        {{u"TQRMahnung", u"TQRAnschreib01"}, letters},
        {{u"TQRKbericht01", u"TQRKbericht03", u"TQRKbericht2"},
         {captioned(u"L_Bezeichnung", u"Bezeichnung derTätigkeit")}},
    };
    return takeBack(rep, then);
}

// The version that gave the incoming invoice's cost types and the payments'
// title the room their texts need ("Reinigungsmittel", "Zahlungseingänge zu
// Rechnung" beside the number).
bool takeBackCostTypeAndTitleWidths(report::Report& rep) {
    static const std::vector<DesignThen> then = {
        {{u"TQR_ER01"},
         {at(u"L_Bezeich", 110, 4, 260, 15), at(u"S_Bezeichnung", 110, 2, 260, 15),
          at(u"S_Kurztext", 110, 2, 260, 15), at(u"QRLabel1", 374, 4, 50, 15),
          at(u"S_ObjektNr", 374, 2, 50, 15), at(u"QRLabel2", 428, 4, 80, 15),
          at(u"S_KostartText", 428, 2, 80, 15), at(u"S_Kostenart", 428, 2, 80, 15),
          at(u"S_LiefArtNr", 428, 2, 80, 15)}},
        {{u"TQR_OpListe2"}, {at(u"L_Titel", 0, 4, 260, 22), at(u"R_Nr", 264, 4, 140, 22)}},
    };
    return takeBack(rep, then);
}

// Each step takes one version's changes back, the latest first, and says
// whether that version changed the report.
constexpr bool (*kVersionsBack[])(report::Report&) = {
    takeBackCostTypeAndTitleWidths, takeBackPagesAndNames, takeBackDeliveryNoteRates,
    takeBackRatesTitlesAndNames, takeBackVatRatesAndCostCaptions};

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

std::vector<QByteArray> EarlierShippedLayouts(const QString& reportClass, const QString& title) {
    std::vector<QByteArray> layouts;
    if (!report::hasReportDefinition(reportClass))
        return layouts;
    const auto rep = report::Report::create(reportClass);
    for (const auto takeBackVersion : kVersionsBack)
        if (takeBackVersion(*rep))
            layouts.push_back(WriteFormLayout(*rep, title, PrinterOptionValues{}));
    return layouts;
}

bool RenewShippedLayout(const QString& path) {
    const FormTypeInfo* type = path.isEmpty() ? nullptr : shippedFormOf(path);
    if (!type)
        return false;
    const QString title = type->catalogueName.toString();
    const QString reportClass = type->reportClass.toString();
    const std::vector<QByteArray> earlier = EarlierShippedLayouts(reportClass, title);
    if (earlier.empty())
        return false;
    // Both sides compared as read and written again, so the way the file was
    // written (line ends, a copy through the template) does not matter.
    QStringList lines;
    if (!LoadLayoutLines(path, lines))
        return false;
    const QByteArray file = asReadAndWritten(reportClass, lines, title);
    if (file.isEmpty() || std::ranges::none_of(earlier, [&](const QByteArray& layout) {
            return asReadAndWritten(reportClass, LayoutLinesOf(layout), title) == file;
        }))
        return false;
    const auto current = report::Report::create(type->reportClass.toString());
    if (WriteDataFile(path, WriteFormLayout(*current, title, PrinterOptionValues{})) !=
        DataFileWrite::Written)
        throw DbError(u"Die Formulardatei "_s + path + u" kann nicht geschrieben werden."_s);
    return true;
}
