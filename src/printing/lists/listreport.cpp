/*
 * Turns list descriptions into JSON report definitions and keeps a registry of the descriptions
 * read from list directories. Builder walks one description and appends its bands in component
 * order: page header, title, column header, detail with its optional child band, group, sub-detail
 * with its child band, summary, page footer. It places controls in design pixels converted from
 * millimetre widths on an A4 page. The registry reads each queued directory's *.json files lazily,
 * keyed by form type, and AddListDirectory registers a report source generating that directory's
 * reports.
 */
#include "printing/lists/listreport.h"

#include "platform/errors.h"
#include "platform/report/reportreader.h"
#include "printing/forms/layoutvalues.h"
#include "printing/lists/listdescription.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// The page: A4 portrait with 15 mm on the left for punching and 10 mm elsewhere.
constexpr double kMarginLeft = 15;
constexpr double kMarginOther = 10;
// 210 − 15 − 10 = 185 mm.
constexpr double kPrintWidthMm = 210 - kMarginLeft - kMarginOther;
constexpr int kBaseFontSize = 9;
constexpr int kTitleFontSize = 12;
// Vertical positions and heights are design pixels; widths are reckoned in millimetres and
// converted by px only when placed.
constexpr int kRow = 17;     // design pixels per line of 9-point text
constexpr int kHeight = 15;  // of a control on its line
constexpr int kPad = 2;      // above the first line of a band
constexpr double kGapMm = 2; // between two columns
// The optional fields: caption and value pairs, two to a line.
constexpr double kOptCaptionMm = 36;
// 92.5 mm per caption-value pair; the right pair starts at this offset.
constexpr double kOptPairMm = kPrintWidthMm / 2;
// The right side of the title: "Datum:" and the print date.
constexpr double kDateMm = 42;
constexpr double kDateCaptionMm = 14;
// The spare labels lie on their band side by side, each this wide.
constexpr double kSpareMm = 20;
// Rich-text field of the company dataset carrying the list head, in the page header or the title
// band.
const QString kHead = u"F_REListenkopf"_s;
const QString kCompanyDataset = u"TabFirmen"_s;

int px(double mm) {
    return DesignPixelsOfMm(mm);
}

// Control names from captions: umlauts and ß are spelled out, ASCII letters and digits kept,
// everything else dropped. Example: "Kd-Nr." gives "KdNr", "Straße 1" gives "Strasse1"; a caption
// of punctuation only gives "", so the name is just "L_".
QString letters(const QString& caption) {
    static const QHash<QChar, QString> spelled = {{u'ä', u"ae"_s}, {u'ö', u"oe"_s}, {u'ü', u"ue"_s},
                                                  {u'Ä', u"Ae"_s}, {u'Ö', u"Oe"_s}, {u'Ü', u"Ue"_s},
                                                  {u'ß', u"ss"_s}};
    QString out;
    for (const QChar c : caption) {
        if (spelled.contains(c))
            out += spelled.value(c);
        else if (c.isLetterOrNumber() && c.unicode() < 128)
            out += c;
    }
    return out;
}

// State accumulates in the members (names, bands, the held column header), so one Builder serves
// one build.
class Builder {
public:
    // m_d is a reference; the description must outlive the builder.
    explicit Builder(const ListDescription& d) : m_d(d), m_width(px(kPrintWidthMm)) {}

    // The description must carry at least one dataset; the first is the report's main dataset and
    // most bands take it via first().
    QJsonObject build() {
        QJsonObject def{
            {u"class"_s, m_d.className},
            {u"title"_s, m_d.reportTitle},
            {u"orientation"_s, u"portrait"_s},
            {u"margins"_s, QJsonObject{{u"left"_s, kMarginLeft},
                                       {u"top"_s, kMarginOther},
                                       {u"right"_s, kMarginOther},
                                       {u"bottom"_s, kMarginOther}}},
            {u"options"_s, QJsonObject{{u"firstPageHeader"_s, !m_d.headInTitle},
                                       {u"lastPageFooter"_s, true},
                                       {u"printIfEmpty"_s, true}}},
            {u"font"_s, QJsonObject{{u"name"_s, u"Arial"_s}, {u"size"_s, kBaseFontSize}}},
            {u"dataset"_s, m_d.datasets.first().name},
            {u"datasets"_s, datasets()}};
        // Call order is band order. columnHeader only prepares its band, which detail appends just
        // before the detail band.
        pageHeader();
        title();
        columnHeader();
        detail();
        group();
        subDetail();
        summary();
        pageFooter();
        def.insert(u"bands"_s, m_bands);
        return def;
    }

private:
    [[noreturn]] void fail(const QString& what) const {
        throw DbError(u"Fehler in der Listenbeschreibung \"%1\": %2"_s.arg(m_d.fileName, what));
    }

    // Unique without regard to case: a second "K_Nr" becomes "K_Nr_2", a third "K_Nr_3"; numbers
    // already taken are skipped.
    QString unique(const QString& base) {
        QString name = base;
        for (int n = 2; m_names.contains(name.toLower()); ++n)
            name = base + u'_' + QString::number(n);
        m_names.insert(name.toLower());
        return name;
    }

    // The description's datasets, then the sub-detail's, then TabFirmen on Firmen.DB unless a
    // described dataset already bears that name; the list head and the footer read from it.
    QJsonArray datasets() {
        QJsonArray out;
        auto add = [&out](const ListDataset& d) {
            QJsonObject o{{u"name"_s, d.name}, {u"table"_s, d.table}};
            if (!d.index.isEmpty())
                o.insert(u"index"_s, d.index);
            if (!d.master.isEmpty()) {
                o.insert(u"master"_s, d.master);
                o.insert(u"masterFields"_s, QJsonArray::fromStringList(d.masterFields));
                o.insert(u"detailFields"_s, QJsonArray::fromStringList(d.detailFields));
            }
            QJsonArray lookups;
            // Each lookup is named after the looked-up field and returns that same field, joining
            // the dataset's key to the looked-up table's on field.
            for (const ListLookup& l : d.lookups)
                lookups.append(QJsonObject{{u"name"_s, l.field},
                                           {u"table"_s, l.table},
                                           {u"keyFields"_s, QJsonArray{l.key}},
                                           {u"lookupKeys"_s, QJsonArray{l.on}},
                                           {u"result"_s, l.field}});
            if (!lookups.isEmpty())
                o.insert(u"lookups"_s, lookups);
            out.append(o);
        };
        bool company = false;
        for (const ListDataset& d : m_d.datasets) {
            add(d);
            company = company || d.name == kCompanyDataset;
        }
        if (m_d.hasSubDetail())
            add(m_d.subDataset);
        // Aggregate order is name, table, index, master, masterFields, detailFields, lookups; only
        // name and table are set.
        if (!company)
            add({kCompanyDataset, u"Firmen.DB"_s, {}, {}, {}, {}, {}});
        return out;
    }

    // A band and its controls; the band is added by finishBand.
    struct Band {
        QJsonObject head;
        QJsonArray controls;
        // Lowest control edge so far in design pixels; 0 means empty, which tells lines and form
        // to start at kPad.
        int bottom = 0;
    };

    Band band(const QString& cls, const QString& name, const QString& type = {}) {
        Band b;
        b.head = QJsonObject{{u"class"_s, cls}, {u"name"_s, unique(name)}};
        if (!type.isEmpty())
            b.head.insert(u"type"_s, type);
        return b;
    }

    // Height is the lowest edge plus kPad, 0 without controls, at least minHeight. Example: one
    // control at top 2, height 15 gives bottom 17, height 19.
    void finishBand(Band& b, int minHeight = 0) {
        b.head.insert(u"height"_s, std::max(b.bottom > 0 ? b.bottom + kPad : 0, minHeight));
        b.head.insert(u"controls"_s, b.controls);
        m_bands.append(b.head);
    }

    static QJsonObject geometry(QJsonObject o, int left, int top, int width, int height) {
        o.insert(u"left"_s, left);
        o.insert(u"top"_s, top);
        o.insert(u"width"_s, width);
        o.insert(u"height"_s, height);
        return o;
    }

    // Each placement raises b.bottom, from which the next line's top is derived.
    void put(Band& b, QJsonObject control, int left, int top, int width, int height = kHeight) {
        b.controls.append(geometry(std::move(control), left, top, width, height));
        b.bottom = std::max(b.bottom, top + height);
    }

    QJsonObject label(const QString& name, const QString& caption, const QString& align = {}) {
        QJsonObject o{
            {u"class"_s, u"TQRLabel"_s}, {u"name"_s, unique(name)}, {u"caption"_s, caption}};
        // Left is the default and is not written.
        if (!align.isEmpty() && align != u"left")
            o.insert(u"alignment"_s, align);
        return o;
    }

    QJsonObject captionOf(const ListItem& item) {
        // Named after the field ("L_K_Nr") or, for a label-only item, after its spelled caption.
        const QString name =
            item.field.isEmpty() ? u"L_"_s + letters(item.caption) : u"L_"_s + item.field;
        // A caption with its own width sits before its value and stays left; a column caption
        // takes the value's alignment so the header lines up with its column.
        QJsonObject o = label(name, item.caption, item.captionWidth > 0 ? QString() : item.align);
        // captionOptional disables only the caption; optional disables both, valueOf handling the
        // value.
        if (item.optional || item.captionOptional)
            o.insert(u"enabled"_s, false);
        return o;
    }

    // Named after the field and made unique, so a field shown twice gets a suffix; the item's
    // dataset wins over the section's, and none is written when both are empty.
    QJsonObject valueOf(const ListItem& item, const QString& dataset) {
        QString cls = u"TQRDBText"_s;
        if (item.kind == ListItem::Kind::Rich)
            cls = u"TQRDBRichText"_s;
        QJsonObject o{{u"class"_s, cls}, {u"name"_s, unique(item.field)}, {u"field"_s, item.field}};
        const QString ds = item.dataset.isEmpty() ? dataset : item.dataset;
        if (!ds.isEmpty())
            o.insert(u"dataset"_s, ds);
        if (item.align != u"left")
            o.insert(u"alignment"_s, item.align);
        if (!item.mask.isEmpty())
            o.insert(u"mask"_s, item.mask);
        // Wrap and Rich values stretch with their text; only Wrap also wraps words.
        if (item.kind != ListItem::Kind::Text)
            o.insert(u"autoStretch"_s, true);
        if (item.kind == ListItem::Kind::Wrap)
            o.insert(u"wordWrap"_s, true);
        if (item.bold)
            o.insert(u"font"_s, QJsonObject{{u"bold"_s, true}});
        if (item.optional)
            o.insert(u"enabled"_s, false);
        return o;
    }

    // Lays out one line of items left to right; captions go beside the
    // values (inline) or into `captions` at the same place, on `captionTop`.
    void line(Band& b, const ListLine& items, int top, const QString& dataset,
              Band* captions = nullptr, int captionTop = 0) {
        // x runs in millimetres from the left margin; each item starts kGapMm after the previous
        // one ends.
        double x = 0;
        for (const ListItem& item : items) {
            const double rest = kPrintWidthMm - x;
            // An item without width takes the rest of the line, caption width included, so any
            // item after it fails because x then lies past the page. Example: 14 mm at x 0, then a
            // running item at x 16 gets 169 mm.
            const double total = item.width > 0 ? item.captionWidth + item.width : rest;
            // 0.01 mm of slack absorbs rounding when widths sum to exactly 185 mm.
            if (total > rest + 0.01 || rest <= 0)
                fail(u"die Zeile mit \"%1\" ist breiter als die Seite"_s.arg(
                    item.field.isEmpty() ? item.caption : item.field));
            // Inline case: a caption with its own width, or a label-only item whose caption fills
            // the item's whole width.
            if (item.captionWidth > 0 || item.field.isEmpty()) {
                const double w = item.field.isEmpty() ? total : item.captionWidth;
                if (!item.caption.isEmpty())
                    put(b, captionOf(item), px(x), top, px(w));
                if (!item.field.isEmpty())
                    put(b, valueOf(item, dataset), px(x + w), top, px(total) - px(w));
            } else {
                // Column case: the caption goes to the captions band at the value's x and width;
                // without a captions band it is not placed.
                if (captions && !item.caption.isEmpty())
                    put(*captions, captionOf(item), px(x), captionTop, px(total));
                put(b, valueOf(item, dataset), px(x), top, px(total));
            }
            x += total + kGapMm;
        }
    }

    // True when some caption belongs in a header row: a captioned field without its own caption
    // width.
    static bool hasCaptions(const ListLine& items) {
        return std::any_of(items.begin(), items.end(), [](const ListItem& i) {
            return !i.caption.isEmpty() && i.captionWidth == 0 && !i.field.isEmpty();
        });
    }

    // Lines of a band: each line below the last; captions of lines that have
    // them go into rows of `captions` from `captionTop` on.
    void lines(Band& b, const QList<ListLine>& all, const QString& dataset, Band* captions,
               int captionTop) {
        // row counts header rows used. Example: lines A and C captioned, B not: A's captions at
        // captionTop, C's at captionTop + 17.
        int row = 0;
        for (const ListLine& items : all) {
            line(b, items, b.bottom > 0 ? b.bottom + kPad : kPad, dataset, captions,
                 captionTop + row * kRow);
            if (captions && hasCaptions(items))
                ++row;
        }
    }

    // The captions of a sub-detail's lines, as rows at the bottom of the band before it.
    void captionRow(Band& b, const QList<ListLine>& all) {
        // Sub-detail captions are placed by item width alone and underlined, one kRow per line
        // with header captions, below the band's existing controls.
        int top = b.bottom > 0 ? b.bottom + kPad : kPad;
        for (const ListLine& items : all) {
            if (!hasCaptions(items))
                continue;
            double x = 0;
            for (const ListItem& item : items) {
                const double total = item.width > 0 ? item.width : kPrintWidthMm - x;
                if (!item.caption.isEmpty()) {
                    QJsonObject c = captionOf(item);
                    c.insert(u"font"_s, QJsonObject{{u"underline"_s, true}});
                    put(b, c, px(x), top, px(total));
                }
                x += total + kGapMm;
            }
            top += kRow;
        }
    }

    // Labels only the listed numbers within from..to, disabled and bold, in 20 mm slots from the
    // left. Example: 2 and 4 in 1..4 give L_Reserve2 at 0 mm, L_Reserve4 at 20 mm. Ranges by band:
    // 1–4 page header, 5–8 title, 9–17 column header, 18–19 and 22–30 summary, 20–21 page footer.
    void spare(Band& b, int from, int to) {
        int slot = 0;
        for (int n = from; n <= to; ++n) {
            if (!m_d.spare.contains(n))
                continue;
            const QString text = u"Reserve"_s + QString::number(n);
            QJsonObject o = label(u"L_"_s + text, text);
            o.insert(u"enabled"_s, false);
            o.insert(u"font"_s, QJsonObject{{u"bold"_s, true}});
            put(b, o, px(slot++ * kSpareMm), kPad, px(kSpareMm));
        }
    }

    QJsonObject listHead() {
        return QJsonObject{{u"class"_s, u"TQRDBRichText"_s}, {u"name"_s, unique(kHead)},
                           {u"dataset"_s, kCompanyDataset},  {u"field"_s, kHead},
                           {u"alignment"_s, u"center"_s},    {u"autoStretch"_s, true}};
    }

    // With headInTitle the build options keep this header off page 1, where the title band carries
    // the head.
    void pageHeader() {
        Band b = band(u"TQRBand"_s, u"PageHeaderBand1"_s, u"pageHeader"_s);
        spare(b, 1, 4);
        put(b, listHead(), 0, 0, m_width, 2 * kRow);
        finishBand(b);
    }

    void title() {
        Band b = band(u"TQRBand"_s, u"TitleBand1"_s, u"title"_s);
        spare(b, 5, 8);
        int top = kPad;
        // The title starts 3 × kPad below the head.
        if (m_d.headInTitle) {
            put(b, listHead(), 0, 0, m_width, 2 * kRow);
            top = b.bottom + 3 * kPad;
        }
        const QJsonObject bold{{u"size"_s, kTitleFontSize}, {u"bold"_s, true}};
        const int dateLeft = px(kPrintWidthMm - kDateMm);
        // Full width unless a date or logo needs the right side; then 185 − 42 − 14 − 2 = 127 mm,
        // ending before the date caption. A described titleWidth replaces either.
        int titleWidth = m_d.printDate.isEmpty() && !m_d.logo
                             ? m_width
                             : px(kPrintWidthMm - kDateMm - kDateCaptionMm - kGapMm);
        if (m_d.titleWidth > 0)
            titleWidth = px(m_d.titleWidth);
        QJsonObject t = label(u"L_Titel"_s, m_d.title);
        t.insert(u"font"_s, bold);
        put(b, t, 0, top, titleWidth, 20);
        if (!m_d.printDate.isEmpty()) {
            // Date caption from 129 mm, date from 143 mm to the right edge, both 3 pixels below
            // the title top.
            put(b, label(u"L_Datum"_s, u"Datum:"_s, u"right"_s),
                px(kPrintWidthMm - kDateMm - kDateCaptionMm), top + 3, px(kDateCaptionMm));
            put(b, sysData(u"QRSysDatum"_s, u"dateTime"_s, m_d.printDate, true), dateLeft, top + 3,
                m_width - dateLeft);
            // The time comes only with a date and is written disabled, printing once a layout
            // enables it.
            if (!m_d.printTime.isEmpty())
                put(b, sysData(u"QRSysZeit"_s, u"time"_s, m_d.printTime, false), dateLeft,
                    top + 3 + kRow, m_width - dateLeft);
        }
        // Labels and title lines start below the 20-pixel title row, one kRow each.
        int y = top + 20 + kPad;
        for (const ListLabel& l : m_d.titleLabels) {
            QJsonObject o = label(l.name, l.caption);
            o.insert(u"font"_s, QJsonObject{{u"size"_s, 10}, {u"bold"_s, true}});
            put(b, o, 0, y, px(kPrintWidthMm - kDateMm - kGapMm), kRow);
            y += kRow;
        }
        if (m_d.logo) {
            const QJsonObject image{{u"class"_s, u"TQRImage"_s},
                                    {u"name"_s, unique(u"QRImage1"_s)},
                                    {u"stretch"_s, true},
                                    {u"center"_s, true}};
            // The logo takes the date's column, 20 mm high, from the title top.
            put(b, image, dateLeft, top, m_width - dateLeft, px(20));
        }
        for (qsizetype i = 0; i < m_d.titleLines.size(); ++i) {
            // Laid out in a scratch band from x 0, then shifted right by the title width; b.bottom
            // needs no update since the title already reaches top + 20.
            if (i == 0 && m_d.titleWidth > 0) {
                // The first title line continues the title, in its font.
                Band row;
                line(row, m_d.titleLines.first(), top, m_d.datasets.first().name);
                for (QJsonValueRef c : row.controls) {
                    QJsonObject o = c.toObject();
                    o.insert(u"left"_s, o.value(u"left"_s).toInt() + titleWidth);
                    o.insert(u"height"_s, 20);
                    o.insert(u"font"_s, bold);
                    b.controls.append(o);
                }
                continue;
            }
            line(b, m_d.titleLines[i], y, m_d.datasets.first().name);
            // y advances one row whatever the line's control heights.
            y += kRow;
        }
        finishBand(b);
    }

    static QJsonObject sysData(const QString& name, const QString& kind, const QString& mask,
                               bool enabled) {
        QJsonObject o{{u"class"_s, u"TQRSysData"_s},
                      {u"name"_s, name},
                      {u"sysData"_s, kind},
                      {u"mask"_s, mask},
                      {u"alignment"_s, u"right"_s}};
        if (!enabled)
            o.insert(u"enabled"_s, false);
        return o;
    }

    void columnHeader() {
        // Spare labels of the column header make one also without captions.
        const bool captions = std::any_of(m_d.columns.begin(), m_d.columns.end(), hasCaptions);
        const bool spare = std::any_of(m_d.spare.begin(), m_d.spare.end(),
                                       [](int n) { return n >= 9 && n <= 17; });
        if (!captions && !spare)
            return;
        Band b = band(u"TQRBand"_s, u"ColumnHeaderBand1"_s, u"columnHeader"_s);
        b.head.insert(u"font"_s, QJsonObject{{u"bold"_s, true}});
        b.head.insert(u"frame"_s, QJsonObject{{u"bottom"_s, true}});
        // Held unfinished: its captions arise while laying out the detail lines, so detail fills
        // and appends it.
        m_columnHeader = std::move(b);
        m_hasColumnHeader = true;
    }

    void detail() {
        Band b = band(u"TQRBand"_s, u"DetailBand1"_s, u"detail"_s);
        const QString ds = m_d.datasets.first().name;
        if (m_hasColumnHeader) {
            lines(b, m_d.columns, ds, &m_columnHeader, kPad);
            // Spares 9..17 join after the captions; the header is appended first because band
            // order is component order.
            spare(m_columnHeader, 9, 17);
            // The column header precedes the detail in component order.
            finishBand(m_columnHeader);
        } else {
            lines(b, m_d.columns, ds, nullptr, 0);
        }
        m_detail = std::move(b);
        // Records of several lines, or followed by rows of their own, are set apart by a line.
        if (m_d.hasSubDetail())
            m_detail.head.insert(u"frame"_s, QJsonObject{{u"top"_s, true}});
        else if (m_d.columns.size() > 1)
            m_detail.head.insert(u"frame"_s,
                                 QJsonObject{{u"bottom"_s, true}, {u"style"_s, u"psDot"_s}});
        // Form sections and, without a group, the sub-detail caption row follow the column lines;
        // with a group, the group band carries those captions.
        form(m_detail);
        if (m_d.hasSubDetail() && m_d.groupExpression.isEmpty())
            captionRow(m_detail, m_d.subLines);
        finishBand(m_detail);
        // Optional fields form ChildBand1 under the detail; none, no band.
        optional(u"ChildBand1"_s, u"DetailBand1"_s, m_d.optional, ds);
    }

    void form(Band& b) {
        const QString ds = m_d.datasets.first().name;
        for (const ListFormSection& s : m_d.form) {
            // Each section starts kPad below the band's content; a heading spans the page kPad
            // lower and pushes its fields below it.
            int top = b.bottom > 0 ? b.bottom + kPad : kPad;
            if (!s.heading.isEmpty()) {
                QJsonObject h = label(u"L_"_s + letters(s.heading), s.heading);
                h.insert(u"font"_s, QJsonObject{{u"bold"_s, true}, {u"underline"_s, true}});
                put(b, h, 0, top + kPad, m_width);
                top = b.bottom + kPad;
            }
            pairs(b, s.items, top, ds);
        }
    }

    // Captioned fields two to a line; rich and wrapped ones take a line of their own.
    void pairs(Band& b, const QList<ListItem>& items, int top, const QString& ds) {
        // column 0 is the left pair, 1 the right; y is the row top both share.
        int column = 0;
        int y = top;
        for (ListItem item : items) {
            // A wide item pending in the right column ends the row first.
            const bool wide = item.kind != ListItem::Kind::Text;
            if (wide && column == 1) {
                column = 0;
                y = b.bottom + kPad;
            }
            // Caption width defaults to 36 mm. Example: text value 92.5 − 2 − 36 = 54.5 mm; wide
            // value 185 − 36 = 149 mm.
            if (item.captionWidth == 0)
                item.captionWidth = kOptCaptionMm;
            item.width = (wide ? kPrintWidthMm : kOptPairMm - kGapMm) - item.captionWidth;
            // Laid out at x 0, then shifted by the pair width for the right column; the shared y
            // keeps both pairs level.
            Band part;
            line(part, {item}, y, ds);
            for (QJsonValueRef c : part.controls) {
                QJsonObject o = c.toObject();
                if (column == 1)
                    o.insert(u"left"_s, o.value(u"left"_s).toInt() + px(kOptPairMm));
                b.controls.append(o);
            }
            b.bottom = std::max(b.bottom, part.bottom);
            // After a right pair or a wide item, the next row starts kPad below the band's lowest
            // edge.
            if (wide || column == 1) {
                column = 0;
                y = b.bottom + kPad;
            } else {
                column = 1;
            }
        }
    }

    // A child band after parent with every item disabled; its beforePrint names the hook PrintList
    // installs, which prints the band only once a layout enabled one of its controls.
    void optional(const QString& name, const QString& parent, const QList<ListItem>& items,
                  const QString& ds) {
        if (items.isEmpty())
            return;
        Band b = band(u"TQRChildBand"_s, name);
        b.head.insert(u"parentBand"_s, parent);
        b.head.insert(u"beforePrint"_s, QString::fromLatin1(kOptionalBandHook));
        // A copy, so optional is forced on without touching the description.
        QList<ListItem> off = items;
        for (ListItem& item : off)
            item.optional = true;
        pairs(b, off, kPad, ds);
        finishBand(b);
    }

    void group() {
        if (m_d.groupExpression.isEmpty())
            return;
        // No group band without an expression; the sub-detail caption row goes here instead of
        // into the detail band.
        Band b = band(u"TQRGroup"_s, u"QRGroup1"_s);
        b.head.insert(u"expression"_s, m_d.groupExpression);
        b.head.insert(u"master"_s, u"DetailBand1"_s);
        b.head.insert(u"keepWithFirst"_s, true);
        b.head.insert(u"font"_s, QJsonObject{{u"bold"_s, true}});
        lines(b, m_d.groupLines, m_d.datasets.first().name, nullptr, 0);
        captionRow(b, m_d.subLines);
        finishBand(b);
    }

    void subDetail() {
        if (!m_d.hasSubDetail())
            return;
        // Rows of the sub dataset under DetailBand1 records; its optional fields form ChildBand2.
        Band b = band(u"TQRSubDetail"_s, u"SubDetail1"_s);
        b.head.insert(u"dataset"_s, m_d.subDataset.name);
        b.head.insert(u"master"_s, u"DetailBand1"_s);
        lines(b, m_d.subLines, m_d.subDataset.name, nullptr, 0);
        finishBand(b);
        optional(u"ChildBand2"_s, u"SubDetail1"_s, m_d.subOptional, m_d.subDataset.name);
    }

    void summary() {
        Band b = band(u"TQRBand"_s, u"SummaryBand1"_s, u"summary"_s);
        b.head.insert(u"frame"_s, QJsonObject{{u"top"_s, true}});
        spare(b, 18, 19);
        spare(b, 22, 30);
        put(b, label(u"L_Ende"_s, u"Ende der Liste"_s, u"right"_s), m_width - px(50), kPad + 2,
            px(50));
        finishBand(b);
    }

    void pageFooter() {
        Band b = band(u"TQRBand"_s, u"PageFooterBand1"_s, u"pageFooter"_s);
        spare(b, 20, 21);
        // Footer items read the company dataset, one per line below the spares.
        int top = b.bottom > 0 ? b.bottom + kPad : kPad;
        for (const ListItem& item : m_d.footer) {
            line(b, {item}, top, kCompanyDataset);
            top = b.bottom + kPad;
        }
        const QJsonObject bold{{u"bold"_s, true}};
        QJsonObject page = label(u"L_Seite"_s, u"Seite"_s, u"right"_s);
        page.insert(u"font"_s, bold);
        // "Seite" ends 12 mm before the right edge and the page number takes the last 11 mm,
        // leaving 1 mm between.
        put(b, page, m_width - px(30), top, px(18));
        QJsonObject number{{u"class"_s, u"TQRExpr"_s},
                           {u"name"_s, unique(u"QRExprSeite"_s)},
                           {u"expression"_s, u"PAGENUMBER"_s},
                           {u"alignment"_s, u"right"_s},
                           {u"font"_s, bold}};
        put(b, number, m_width - px(11), top, px(11));
        finishBand(b);
    }

    const ListDescription& m_d;
    const int m_width;
    // Lower-cased names already handed out.
    QSet<QString> m_names;
    QJsonArray m_bands;
    // Held between columnHeader and detail; meaningful only with m_hasColumnHeader.
    Band m_columnHeader;
    Band m_detail;
    bool m_hasColumnHeader = false;
};

// Directories waiting to be read, every description by form type, and the form types each
// directory supplied in file-name order.
struct Lists {
    QStringList pending;
    std::map<int, ListDescription> byType;
    QHash<QString, QList<int>> typesOfDirectory;
};

Lists& lists() {
    static Lists l;
    return l;
}

// Form types must be unique across all directories. A directory leaves the queue before its files
// are read, so an unreadable file or a duplicate throws, keeping the files read so far and leaving
// the rest of that directory unread.
void loadPending() {
    Lists& l = lists();
    while (!l.pending.isEmpty()) {
        const QString directory = l.pending.takeFirst();
        const QDir dir(directory);
        for (const QString& name :
             dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
            QFile file(dir.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                throw DbError(u"Die Listenbeschreibung \"%1\" kann nicht gelesen werden."_s.arg(
                    file.fileName()));
            // Passes the bare file name, not the path.
            ListDescription d = ReadListDescription(file.readAll(), name);
            if (l.byType.contains(d.formType))
                throw DbError(
                    u"Die Liste %1 ist doppelt beschrieben (\"%2\")."_s.arg(d.formType).arg(name));
            l.typesOfDirectory[directory].append(d.formType);
            l.byType.emplace(d.formType, std::move(d));
        }
    }
}

} // namespace

QByteArray BuildListReport(const ListDescription& description) {
    return QJsonDocument(Builder(description).build()).toJson(QJsonDocument::Compact);
}

// Only queues the directory. The source reads everything pending, then returns one text per
// description of this directory, named by its file name.
void AddListDirectory(const QString& directory) {
    lists().pending.append(directory);
    report::addReportSource([directory] {
        loadPending();
        QList<report::ReportText> texts;
        for (const int type : lists().typesOfDirectory.value(directory)) {
            // at cannot miss: each type listed for a directory was emplaced into byType.
            const ListDescription& d = lists().byType.at(type);
            texts.append({d.fileName, BuildListReport(d)});
        }
        return texts;
    });
}

// Reads what is pending first; the reference stays valid as more directories load, since std::map
// never moves its elements on insertion.
const ListDescription& ListDescriptionOf(int formType) {
    loadPending();
    const auto& byType = lists().byType;
    const auto it = byType.find(formType);
    if (it == byType.end())
        throw DbError(u"Für das Formular %1 gibt es keine Liste."_s.arg(formType));
    return it->second;
}
