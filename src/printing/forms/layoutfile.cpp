/*
 * Writes a report's components as lines in the layout format and reads such lines back onto an
 * existing report. Writer collects one-line "Key=value" strings per component block and encodes
 * them in windows-1252 with CR LF. The reader indexes the components by upper-cased name and
 * treats each line that names one as the start of a block. It then applies the lines that follow
 * through a bit mask of the keys that component's class takes. The two sides must stay in step:
 * every key classPart writes for a class has to be in keysOf for that class, or reading stops at
 * it.
 */
#include "printing/forms/layoutfile.h"

#include "platform/report/bandlayout.h"
#include "platform/report/printersystem.h"
#include "platform/report/report.h"
#include "printing/forms/layoutvalues.h"

#include <QHash>
#include <QStringEncoder>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using report::Component;
using report::ComponentClass;

namespace {

// ---- writing

// A value never breaks its line.
QString oneLine(QString text) {
    // A caption holding a line break would otherwise split into a second line, which the reader
    // would take as a key or a component name.
    text.replace(u'\r', u' ').replace(u'\n', u' ');
    return text;
}

// The report's own name, which layouts give as the parent of its bands.
QString reportName(const report::ReportDefinition& def) {
    // Drops one leading "T" only, so "TQRKundList01" gives "QRKundList01"; a name without it is
    // kept whole.
    return def.className.startsWith(u'T') ? def.className.mid(1) : def.className;
}

// Accumulates lines in order; every overload ends in line(), so each written value passes through
// oneLine.
class Writer {
public:
    void line(const QString& text) { m_lines << oneLine(text); }
    void value(QStringView key, const QString& text) { line(key + u'=' + text); }
    void value(QStringView key, int number) { value(key, QString::number(number)); }
    void value(QStringView key, bool flag) { value(key, LayoutBoolText(flag)); }
    void color(QStringView key, const QColor& c) { value(key, LayoutValueOfColor(c)); }

    void font(const report::FontSpec& f) {
        value(u"FontName", f.name);
        // Sizes are written as whole numbers: lround rounds halves away from zero, so 9.5 writes
        // 10 and 9.4 writes 9. The reader reads them back as integers.
        value(u"FontSize", int(std::lround(f.size)));
        value(u"FontStyle", LayoutFontStyleText(f));
        color(u"FontColor", f.color);
    }
    void frame(const report::FrameSpec& f) {
        color(u"FrameColor", f.color);
        value(u"DrawBottom", f.bottom);
        value(u"DrawLeft", f.left);
        value(u"DrawRight", f.right);
        value(u"DrawTop", f.top);
        value(u"FrameStyle", LayoutFrameStyleText(f.style));
        value(u"FrameLineWidth", f.width);
    }

    // Lays out one component: name line, Parent, geometry, class keys, then a dash line. The dash
    // line matters to the reader, which consumes the first line outside the class's keys to end a
    // block; without it the next component's name line would be swallowed.
    void block(const Component& c, const QString& report) {
        // Only a plain Band gets the "=" rule; child bands, groups and sub-details start straight
        // with their name.
        if (c.cls == ComponentClass::Band)
            line(QString(50, u'='));
        line(c.name);
        // Every band is given the report as parent; a control writes its own parent and leaves the
        // line out when that is empty.
        const QString parent = report::isBand(c.cls) ? report : c.parent;
        if (!parent.isEmpty())
            value(u"Parent", parent);
        value(u"Enabled", c.enabled);
        value(u"Height", c.height);
        value(u"Width", c.width);
        value(u"Left", c.left);
        value(u"Top", c.top);
        classPart(c);
        line(QString(40, u'-'));
    }

    QByteArray bytes() const {
        QStringEncoder encode("windows-1252");
        // The join leaves the last line without a separator, so one CR LF is appended to end it as
        // well.
        return encode(m_lines.join(u"\r\n"_s) + u"\r\n"_s);
    }

private:
    // Must write only keys that keysOf accepts for the same class. A Shape writes geometry alone,
    // and since keysOf gives it 0, its block is skipped on reading.
    void classPart(const Component& c) {
        switch (c.cls) {
        case ComponentClass::Band:
        case ComponentClass::ChildBand:
        case ComponentClass::Group:
        case ComponentClass::SubDetail:
            frame(c.frame);
            break;
        case ComponentClass::Label:
        case ComponentClass::DBText:
        case ComponentClass::SysData:
        case ComponentClass::Expr:
            color(u"Color", c.color);
            if (c.cls == ComponentClass::Label)
                value(u"Caption", c.caption);
            if (c.cls == ComponentClass::DBText)
                value(u"MASK", c.mask);
            value(u"Alignment", LayoutAlignmentText(c.alignment));
            font(c.font);
            frame(c.frame);
            value(u"Transparent", c.transparent);
            break;
        case ComponentClass::RichText:
        case ComponentClass::DBRichText:
            color(u"Color", c.color);
            font(c.font);
            frame(c.frame);
            break;
        case ComponentClass::Image:
            frame(c.frame);
            value(u"Center", c.center);
            value(u"Stretch", c.stretch);
            break;
        case ComponentClass::Shape:
            break;
        }
    }

    QStringList m_lines;
};

// ---- reading

enum Key : unsigned {
    // Each key is its own bit, so a class's accepted keys form one mask and `key & accepted` tests
    // membership. The 0 of an unknown key matches no mask.
    kEnabled = 1u << 0,
    kHeight = 1u << 1,
    kWidth = 1u << 2,
    kLeft = 1u << 3,
    kTop = 1u << 4,
    kFrameColor = 1u << 5,
    kDrawBottom = 1u << 6,
    kDrawLeft = 1u << 7,
    kDrawRight = 1u << 8,
    kDrawTop = 1u << 9,
    kFrameStyle = 1u << 10,
    kFrameLineWidth = 1u << 11,
    kColor = 1u << 12,
    kCaption = 1u << 13,
    kAlignment = 1u << 14,
    kMask = 1u << 15,
    kFontName = 1u << 16,
    kFontSize = 1u << 17,
    kFontStyle = 1u << 18,
    kFontColor = 1u << 19,
    kTransparent = 1u << 20,
    kCenter = 1u << 21,
    kStretch = 1u << 22,
};

constexpr unsigned kBandKeys = kEnabled | kHeight | kWidth | kLeft | kTop | kFrameColor |
                               kDrawBottom | kDrawLeft | kDrawRight | kDrawTop | kFrameStyle |
                               kFrameLineWidth;
constexpr unsigned kFontKeys = kFontName | kFontSize | kFontStyle | kFontColor;
// Text controls take the band keys plus colour, alignment, font and transparency; keysOf adds
// caption for Label and mask for DBText.
constexpr unsigned kTextKeys = kBandKeys | kColor | kAlignment | kFontKeys | kTransparent;

// The keys a class takes; 0 for a class whose blocks are not read.
unsigned keysOf(ComponentClass cls) {
    switch (cls) {
    case ComponentClass::Band:
    case ComponentClass::ChildBand:
    case ComponentClass::Group:
    case ComponentClass::SubDetail:
        return kBandKeys;
    case ComponentClass::Label:
        return kTextKeys | kCaption;
    case ComponentClass::DBText:
        return kTextKeys | kMask;
    case ComponentClass::SysData:
    case ComponentClass::Expr:
        return kTextKeys;
    case ComponentClass::RichText:
    case ComponentClass::DBRichText:
        return kBandKeys | kColor | kFontKeys;
    case ComponentClass::Image:
        return kBandKeys | kCenter | kStretch;
    case ComponentClass::Shape:
        break;
    }
    // Shape ends here with 0, so its blocks are passed over by the reader.
    return 0;
}

unsigned keyOf(const QString& name) {
    static const QHash<QString, unsigned> keys{{u"ENABLED"_s, kEnabled},
                                               {u"HEIGHT"_s, kHeight},
                                               {u"WIDTH"_s, kWidth},
                                               {u"LEFT"_s, kLeft},
                                               {u"TOP"_s, kTop},
                                               {u"FRAMECOLOR"_s, kFrameColor},
                                               {u"DRAWBOTTOM"_s, kDrawBottom},
                                               {u"DRAWLEFT"_s, kDrawLeft},
                                               {u"DRAWRIGHT"_s, kDrawRight},
                                               {u"DRAWTOP"_s, kDrawTop},
                                               {u"FRAMESTYLE"_s, kFrameStyle},
                                               {u"FRAMELINEWIDTH"_s, kFrameLineWidth},
                                               {u"COLOR"_s, kColor},
                                               {u"CAPTION"_s, kCaption},
                                               {u"ALIGNMENT"_s, kAlignment},
                                               {u"MASK"_s, kMask},
                                               {u"FONTNAME"_s, kFontName},
                                               {u"FONTSIZE"_s, kFontSize},
                                               {u"FONTSTYLE"_s, kFontStyle},
                                               {u"FONTCOLOR"_s, kFontColor},
                                               {u"TRANSPARENT"_s, kTransparent},
                                               {u"CENTER"_s, kCenter},
                                               {u"STRETCH"_s, kStretch}};
    // The name must already be upper-cased, which split does. An unknown name gives 0, and that
    // ends the current block in ReadFormLayout.
    return keys.value(name, 0);
}

void apply(Component& c, unsigned key, const QString& value) {
    switch (key) {
    case kEnabled:
        c.enabled = LayoutBool(value);
        break;
    case kHeight:
        // Geometry, line width and fonts pass through the report's clamp functions, so
        // out-of-range file values are limited instead of stored as read.
        c.height = report::clampedGeometry(LayoutInteger(value));
        break;
    case kWidth:
        c.width = report::clampedGeometry(LayoutInteger(value));
        break;
    case kLeft:
        c.left = report::clampedGeometry(LayoutInteger(value));
        break;
    case kTop:
        c.top = report::clampedGeometry(LayoutInteger(value));
        break;
    case kFrameColor:
        c.frame.color = ColorOfLayoutValue(LayoutInteger(value));
        break;
    case kDrawBottom:
        c.frame.bottom = LayoutBool(value);
        break;
    case kDrawLeft:
        c.frame.left = LayoutBool(value);
        break;
    case kDrawRight:
        c.frame.right = LayoutBool(value);
        break;
    case kDrawTop:
        c.frame.top = LayoutBool(value);
        break;
    case kFrameStyle:
        c.frame.style = LayoutFrameStyle(value);
        break;
    case kFrameLineWidth:
        c.frame.width = report::clampedLineWidth(LayoutInteger(value));
        break;
    case kColor:
        c.color = ColorOfLayoutValue(LayoutInteger(value));
        break;
    case kCaption:
        c.caption = value;
        break;
    case kAlignment:
        c.alignment = LayoutAlignment(value);
        break;
    case kMask:
        c.mask = value;
        break;
    case kFontName:
        c.font.name = value;
        // The font is clamped after the name line and again after the size line, since either may
        // come alone or first.
        c.font = report::clampedFont(c.font);
        break;
    case kFontSize:
        // LayoutInteger takes whole numbers only, so a size such as "9.5" reads 0 before the
        // clamp.
        c.font.size = LayoutInteger(value);
        c.font = report::clampedFont(c.font);
        break;
    case kFontStyle:
        // Every style flag is rewritten, so a style missing from the text is cleared rather than
        // left as it was.
        ApplyLayoutFontStyle(value, c.font);
        break;
    case kFontColor:
        c.font.color = ColorOfLayoutValue(LayoutInteger(value));
        break;
    case kTransparent:
        c.transparent = LayoutBool(value);
        break;
    case kCenter:
        c.center = LayoutBool(value);
        break;
    case kStretch:
        c.stretch = LayoutBool(value);
        break;
    default:
        break;
    }
}

struct KeyValue {
    QString key; // upper-cased, untrimmed
    QString value;
};

// Splits at the first "=", so a value may itself contain "=". A line without one becomes a key
// with an empty value, as a name line does: "DetailBand1" gives key "DETAILBAND1". The key is not
// trimmed, so "Height =5" gives "HEIGHT ", which matches no key.
KeyValue split(const QString& line) {
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return {line.toUpper(), QString()};
    return {line.left(eq).toUpper(), line.mid(eq + 1)};
}

int bin(const QString& value) {
    const int number = LayoutInteger(value);
    // A bin outside 0..kBinCount-1, such as -1, reads as 0, as does anything LayoutInteger cannot
    // parse.
    return number >= 0 && number < report::kBinCount ? number : 0;
}

void readOptions(QString line, PrinterOptionValues& options) {
    if (!line.endsWith(u';'))
        line += u';';
    // Everything up to and including the first ":" is dropped; with no ":" indexOf gives -1 and
    // the whole line is kept. Example: "OPTIONS:PRINDEX=2;OBINFIRST=20" sets printerIndex 2 and
    // firstBin 0. Unknown names and items without "=" are ignored.
    line = line.mid(line.indexOf(u':') + 1);
    for (const QString& item : line.split(u';')) {
        const qsizetype eq = item.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString name = item.left(eq).toUpper();
        const QString value = item.mid(eq + 1);
        if (name == u"PRINDEX")
            options.printerIndex = LayoutInteger(value);
        else if (name == u"OBINFIRST")
            options.firstBin = bin(value);
        else if (name == u"OBINNEXT")
            options.nextBin = bin(value);
    }
}

void readMargin(const KeyValue& kv, report::ReportDefinition& def) {
    // Margins are checked against the paper the definition has at this point; landscape swaps
    // width and height.
    const QSizeF paper = PaperMm(def);
    // Converts design pixels to millimetres and keeps the margin between 0 and half the paper side
    // less 10 mm. On portrait paper a left margin may reach 210/2 - 10 = 95 mm, so any larger
    // value stops at 95.
    const auto mm = [&kv](double paper) {
        return std::clamp(LayoutInteger(kv.value) / report::kDesignPixelsPerMm, 0.0,
                          paper / 2 - 10);
    };
    // The key is compared whole, so a key that merely contains FORMBORDER but is none of these
    // four changes nothing.
    if (kv.key == u"FORMBORDERLEFT")
        def.marginLeft = mm(paper.width());
    else if (kv.key == u"FORMBORDERTOP")
        def.marginTop = mm(paper.height());
    else if (kv.key == u"FORMBORDERRIGHT")
        def.marginRight = mm(paper.width());
    else if (kv.key == u"FORMBORDERBOTTOM")
        def.marginBottom = mm(paper.height());
}

} // namespace

QByteArray WriteFormLayout(const report::Report& report, const QString& title,
                           const PrinterOptionValues& options) {
    const report::ReportDefinition& def = report.def();
    Writer w;
    w.line(u"OPTIONS:PRINDEX=%1;OBINFIRST=%2;OBINNEXT=%3;"_s.arg(options.printerIndex)
               .arg(options.firstBin)
               .arg(options.nextBin));
    // Margins are held in millimetres and written rounded to design pixels.
    w.value(u"FormBorderleft", DesignPixelsOfMm(def.marginLeft));
    w.value(u"FormBordertop", DesignPixelsOfMm(def.marginTop));
    w.value(u"FormBorderright", DesignPixelsOfMm(def.marginRight));
    w.value(u"FormBorderbottom", DesignPixelsOfMm(def.marginBottom));
    // ReadFormLayout looks the title line up as a component name; unless a component bears that
    // name, the line is passed over.
    w.line(u"FRMTITLE:"_s + title);
    const QString name = reportName(def);
    // Components are written in definition order. The reader relies on a band's block coming
    // before those of its controls to give them that band as parent.
    for (const Component& c : def.components)
        w.block(c, name);
    return w.bytes();
}

void ReadFormLayout(const QStringList& lines, report::Report& report,
                    PrinterOptionValues& options) {
    // Every line is looked up as a name: one index instead of a search each.
    QHash<QString, Component*> byName;
    // Names are upper-cased because split upper-cases every key. With two components of the same
    // name the later one wins, as insert replaces.
    for (Component& c : report.def().components)
        byName.insert(c.name.toUpper(), &c);
    QString currentBand;
    qsizetype i = 0;
    while (i < lines.size()) {
        const QString& line = lines.at(i++);
        const KeyValue kv = split(line);
        // Margin and options lines are tested first, so a component whose upper-cased name
        // contains FORMBORDER or OPTIONS is never read as a block.
        if (kv.key.contains(u"FORMBORDER")) {
            readMargin(kv, report.def());
            continue;
        }
        if (kv.key.contains(u"OPTIONS")) {
            readOptions(line, options);
            continue;
        }
        // A key line outside a block, the title line and a "=" rule (whose key is empty) normally
        // name no component and are skipped here.
        Component* c = byName.value(kv.key);
        const unsigned accepted = c ? keysOf(c->cls) : 0;
        if (accepted == 0)
            continue;
        // The last band block read becomes the parent of every following control; controls before
        // any band keep the parent they had.
        if (report::isBand(c->cls))
            currentBand = c->name;
        else if (!currentBand.isEmpty())
            c->parent = currentBand;
        while (i < lines.size()) {
            const KeyValue entry = split(lines.at(i++));
            // Parent lines are skipped rather than applied: parentage comes from block order
            // alone.
            if (entry.key == u"PARENT")
                continue;
            const unsigned key = keyOf(entry.key);
            // The line that ends the block has already been consumed by i++ and is not looked at
            // again, so it cannot start a block itself. The writer's dash line fills that role.
            if ((key & accepted) == 0)
                break;
            apply(*c, key, entry.value);
        }
    }
}
