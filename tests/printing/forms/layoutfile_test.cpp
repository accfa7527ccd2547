/*
 * Checks the text layout format of a print form in both directions. WriteFormLayout turns a
 * report's definition, a title and three printer option values into code-page bytes.
 * ReadFormLayout applies such lines back onto a report, changing only the components it names, the
 * margins and the options. Each reader check starts from a freshly built small report, so all of
 * them begin from the same known values. The round-trip tests chain writer, file, LoadLayoutLines
 * and reader, and check that applying a report's own written layout changes none of its printed
 * properties.
 */
#include "core/data/worktables/layoutfiles.h"
#include "platform/report/report.h"
#include "platform/report/reportreader.h"
#include "printing/forms/layoutfile.h"
#include "printing/printingfixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using report::Component;
using report::ComponentClass;

namespace {

// Builds a bare component with only name, class and parent set; every other field keeps its
// default, and the expected layout text relies on those defaults for keys such as Enabled=true,
// Left=0 and Top=0.
Component component(const QString& name, ComponentClass cls, const QString& parent = {}) {
    Component c;
    c.name = name;
    c.cls = cls;
    c.parent = parent;
    return c;
}

// A band with a label, a data field and a line; a second band empty.
std::unique_ptr<report::Report> smallReport() {
    // Margins are in millimetres: left 20, right 10 and bottom 15 come out as FormBorderleft=76,
    // FormBorderright=38 and FormBorderbottom=57 in the expected text, which is 3.8 design pixels
    // per millimetre; the top margin is not set here.
    auto def = std::make_shared<report::ReportDefinition>();
    // The class name written as the parent of each band loses its leading T, so TQRKlein gives
    // Parent=QRKlein.
    def->className = QStringLiteral("TQRKlein");
    def->marginLeft = 20;
    def->marginRight = 10;
    def->marginBottom = 15;
    Component band = component(QStringLiteral("DetailBand1"), ComponentClass::Band);
    band.height = 20;
    band.width = 700;
    def->components.append(band);
    Component label =
        component(QStringLiteral("L_Text"), ComponentClass::Label, QStringLiteral("DetailBand1"));
    label.height = 15;
    label.width = 100;
    label.left = 5;
    label.top = 2;
    label.caption = QStringLiteral("Größe = 5");
    label.alignment = report::Alignment::Right;
    label.font.bold = true;
    // Red is written as FrameColor=255 because layout colours are stored as 0x00BBGGRR, with red
    // in the low byte.
    label.frame.color = QColor(255, 0, 0);
    label.frame.bottom = true;
    label.frame.style = report::psDash;
    label.frame.width = 2;
    label.transparent = false;
    def->components.append(label);
    Component field =
        component(QStringLiteral("F_Wert"), ComponentClass::DBText, QStringLiteral("DetailBand1"));
    field.height = 15;
    field.width = 80;
    field.left = 110;
    field.mask = QStringLiteral("#,##0.00");
    field.color = QColor(0xE0, 0xE0, 0xE0);
    // After name and size come four style flags and the colour; only the second flag is set, and
    // the writer emits FontStyle=[Italic], while navy (0,0,128) becomes FontColor=8388608, that is
    // 0x800000.
    field.font = {QStringLiteral("Courier New"), 8, false, true, false, false, QColor(0, 0, 128)};
    def->components.append(field);
    Component line =
        component(QStringLiteral("S_Linie"), ComponentClass::Shape, QStringLiteral("DetailBand1"));
    line.height = 2;
    line.width = 700;
    def->components.append(line);
    // The child band is disabled and never given a width, so its block reads Enabled=false and
    // Width=0; no component sits on it.
    Component child = component(QStringLiteral("ChildBand1"), ComponentClass::ChildBand);
    child.enabled = false;
    child.height = 4;
    def->components.append(child);
    return std::make_unique<report::Report>(def);
}

// Expected bytes for smallReport with its title and options {1, 4, 2}. A header of options,
// margins and title comes first, then a line of equals signs, then one block per component in
// definition order, each closed by a dash line. Lines end in CR LF and the caption's non-ASCII
// letters are single code-page bytes, so the comparison is on raw bytes. Bands carry frame keys
// but no Color, the shape carries only its geometry, and the label and data field add font, colour
// and Transparent keys.
const char* const kSmallLayout = "OPTIONS:PRINDEX=1;OBINFIRST=4;OBINNEXT=2;\r\n"
                                 "FormBorderleft=76\r\n"
                                 "FormBordertop=38\r\n"
                                 "FormBorderright=38\r\n"
                                 "FormBorderbottom=57\r\n"
                                 "FRMTITLE:Kleiner Test\r\n"
                                 "==================================================\r\n"
                                 "DetailBand1\r\n"
                                 "Parent=QRKlein\r\n"
                                 "Enabled=true\r\n"
                                 "Height=20\r\n"
                                 "Width=700\r\n"
                                 "Left=0\r\n"
                                 "Top=0\r\n"
                                 "FrameColor=0\r\n"
                                 "DrawBottom=false\r\n"
                                 "DrawLeft=false\r\n"
                                 "DrawRight=false\r\n"
                                 "DrawTop=false\r\n"
                                 "FrameStyle=psSolid\r\n"
                                 "FrameLineWidth=1\r\n"
                                 "----------------------------------------\r\n"
                                 "L_Text\r\n"
                                 "Parent=DetailBand1\r\n"
                                 "Enabled=true\r\n"
                                 "Height=15\r\n"
                                 "Width=100\r\n"
                                 "Left=5\r\n"
                                 "Top=2\r\n"
                                 "Color=16777215\r\n"
                                 "Caption=Gr\xF6\xDF\x65 = 5\r\n"
                                 "Alignment=taRightJustify\r\n"
                                 "FontName=Arial\r\n"
                                 "FontSize=10\r\n"
                                 "FontStyle=[Bold]\r\n"
                                 "FontColor=0\r\n"
                                 "FrameColor=255\r\n"
                                 "DrawBottom=true\r\n"
                                 "DrawLeft=false\r\n"
                                 "DrawRight=false\r\n"
                                 "DrawTop=false\r\n"
                                 "FrameStyle=psDash\r\n"
                                 "FrameLineWidth=2\r\n"
                                 "Transparent=false\r\n"
                                 "----------------------------------------\r\n"
                                 "F_Wert\r\n"
                                 "Parent=DetailBand1\r\n"
                                 "Enabled=true\r\n"
                                 "Height=15\r\n"
                                 "Width=80\r\n"
                                 "Left=110\r\n"
                                 "Top=0\r\n"
                                 "Color=14737632\r\n"
                                 "MASK=#,##0.00\r\n"
                                 "Alignment=taLeftJustify\r\n"
                                 "FontName=Courier New\r\n"
                                 "FontSize=8\r\n"
                                 "FontStyle=[Italic]\r\n"
                                 "FontColor=8388608\r\n"
                                 "FrameColor=0\r\n"
                                 "DrawBottom=false\r\n"
                                 "DrawLeft=false\r\n"
                                 "DrawRight=false\r\n"
                                 "DrawTop=false\r\n"
                                 "FrameStyle=psSolid\r\n"
                                 "FrameLineWidth=1\r\n"
                                 "Transparent=true\r\n"
                                 "----------------------------------------\r\n"
                                 "S_Linie\r\n"
                                 "Parent=DetailBand1\r\n"
                                 "Enabled=true\r\n"
                                 "Height=2\r\n"
                                 "Width=700\r\n"
                                 "Left=0\r\n"
                                 "Top=0\r\n"
                                 "----------------------------------------\r\n"
                                 "ChildBand1\r\n"
                                 "Parent=QRKlein\r\n"
                                 "Enabled=false\r\n"
                                 "Height=4\r\n"
                                 "Width=0\r\n"
                                 "Left=0\r\n"
                                 "Top=0\r\n"
                                 "FrameColor=0\r\n"
                                 "DrawBottom=false\r\n"
                                 "DrawLeft=false\r\n"
                                 "DrawRight=false\r\n"
                                 "DrawTop=false\r\n"
                                 "FrameStyle=psSolid\r\n"
                                 "FrameLineWidth=1\r\n"
                                 "----------------------------------------\r\n";

// The whole output is compared at once, so any change in key order, spelling, line ending or
// encoding fails here.
TEST(LayoutWriterTest, WritesTheLinesInTheirOrderInTheWindowsCodePage) {
    const auto rep = smallReport();
    const QByteArray bytes = WriteFormLayout(*rep, QStringLiteral("Kleiner Test"), {1, 4, 2});
    EXPECT_EQ(bytes, QByteArray(kSmallLayout));
}

// Reads text as layout lines and applies them to a fresh small report.
class LayoutReaderTest : public ::testing::Test {
public:
    // Each read starts from a new smallReport and zeroed options, so nothing from an earlier case
    // in the same test carries over. The text is split on LF alone, so the reader gets lines
    // without their ends, as it does in the round-trip test.
    void read(const QString& text) {
        rep = smallReport();
        options = {};
        ReadFormLayout(text.split(QStringLiteral("\n")), *rep, options);
    }
    Component& c(const char* name) { return rep->component(QString::fromLatin1(name)); }

    std::unique_ptr<report::Report> rep;
    PrinterOptionValues options;
};

// Every label key is given a malformed, out-of-range or odd value, and the data field's block then
// shows which keys its class accepts.
TEST_F(LayoutReaderTest, ValuesOfTheKeysOfEachClass) {
    read(QStringLiteral("l_text\n"
                        "Parent=Anderswo\n"
                        "enabled=FALSE\n"
                        "Height=12a\n"
                        "Width=$20\n"
                        "Left=-5\n"
                        "Top=99999999\n"
                        "Caption=a=b = c \n"
                        "FontSize=0\n"
                        "FontName=\n"
                        "FontStyle=italic,UNDERLINE\n"
                        "FrameStyle= PSDOT \n"
                        "FrameLineWidth=500\n"
                        "Color=-16777201\n"
                        "Alignment=links\n"
                        "----\n"
                        "F_Wert\n"
                        "Mask= 0.0 \n"
                        "Transparent=yes\n"
                        "Caption=verboten\n"
                        "Height=50\n"));
    // The block name l_text matched L_Text although its case differs.
    const Component& label = c("L_Text");
    EXPECT_FALSE(label.enabled);
    EXPECT_EQ(label.parent, QStringLiteral("DetailBand1")); // "Parent=" is never used
    // Height=12a is not a whole integer and reads as 0, while Width=$20 is hexadecimal for 32.
    EXPECT_EQ(label.height, 0);
    EXPECT_EQ(label.width, 32);
    EXPECT_EQ(label.left, 0);    // clamped
    EXPECT_EQ(label.top, 20000); // clamped
    // The caption is everything after the first equals sign, including further equals signs and
    // the trailing blank.
    EXPECT_EQ(label.caption, QStringLiteral("a=b = c "));
    EXPECT_EQ(label.font.size, 1); // clamped
    // An empty FontName keeps the name that is already set.
    EXPECT_EQ(label.font.name, QStringLiteral("Arial"));
    // FontStyle replaces all the flags: bold, set by smallReport, is cleared because the text does
    // not name it.
    EXPECT_TRUE(label.font.italic && label.font.underline && !label.font.bold);
    // The style value is trimmed and matched regardless of case.
    EXPECT_EQ(label.frame.style, report::psDot);
    // A line width of 500 is cut down to 40.
    EXPECT_EQ(label.frame.width, 40);
    // The negative value is a system colour and is read as light grey.
    EXPECT_EQ(label.color, QColor(0xF0, 0xF0, 0xF0));
    // An unknown alignment word falls back to Center.
    EXPECT_EQ(label.alignment, report::Alignment::Center);
    const Component& field = c("F_Wert");
    EXPECT_EQ(field.mask, QStringLiteral(" 0.0 "));
    // Only the word true, in any case, counts as true, so yes gives false.
    EXPECT_FALSE(field.transparent);
    // A data field takes no caption: the line ends its block and is used up,
    // and the next line names nothing.
    EXPECT_EQ(field.caption, QString());
    // Height=50 comes after the line that closed the block, so it is dropped.
    EXPECT_EQ(field.height, 15);
}

TEST_F(LayoutReaderTest, MarginsAndOptions) {
    read(QStringLiteral("OPTIONS:PRINDEX=3;OBINFIRST=14;OBINNEXT= 5 ;rest\n"
                        "FormBorderleft=38\n"
                        "formbordertop=abc\n"
                        "FormBorderRight=5000\n"
                        "FormBorderbottomx=76\n"
                        "FormBorder=76\n"));
    // OBINNEXT is trimmed to 5 and the trailing rest segment is ignored; OBINFIRST=14 is not kept
    // and leaves 0, while 13 is accepted in the second read.
    EXPECT_EQ(options, (PrinterOptionValues{3, 0, 5}));
    // 38 design pixels are read back as 10 mm.
    EXPECT_DOUBLE_EQ(rep->def().marginLeft, 10);
    // The key formbordertop matches despite its case, but abc reads as 0.
    EXPECT_DOUBLE_EQ(rep->def().marginTop, 0);
    EXPECT_DOUBLE_EQ(rep->def().marginRight, 95); // clamped to half the paper less 10 mm
    // FormBorderbottomx and FormBorder are not margin keys, so the bottom margin keeps 15.
    EXPECT_DOUBLE_EQ(rep->def().marginBottom, 15);

    // The lower-case prefix and key are accepted, -1 is kept and $D is hex for 13; OBINNEXT is
    // absent and stays at the 0 that read() reset it to.
    read(QStringLiteral("options:prindex=-1;OBINFIRST=$D\n"));
    EXPECT_EQ(options, (PrinterOptionValues{-1, 13, 0}));
}

// Each case reads its text into a fresh report and checks only the values it names.
TEST_F(LayoutReaderTest, BlockStructureQuirks) {
    const struct {
        const char* what;
        const char16_t* text;
        std::function<void(LayoutReaderTest&)> check;
    } cases[] = {
        {"without the dash lines every second block is lost",
         u"L_Text\nHeight=30\nF_Wert\nHeight=31\nChildBand1\nEnabled=true\nDetailBand1\n"
         u"Enabled=false\n",
         [](LayoutReaderTest& t) {
             // A name line closes the open block and is used up, so F_Wert's Height=31 has no
             // block and is dropped. ChildBand1 then opens a block, but the DetailBand1 line
             // closes it, which drops Enabled=false.
             EXPECT_EQ(t.c("L_Text").height, 30);
             EXPECT_EQ(t.c("F_Wert").height, 15);
             EXPECT_TRUE(t.c("ChildBand1").enabled);
             EXPECT_TRUE(t.c("DetailBand1").enabled);
         }},
        {"a control lands on the band of the nearest band block above it",
         u"ChildBand1\n----\nL_Text\nTop=7\n----\nDetailBand1\n----\nF_Wert\n----\n",
         [](LayoutReaderTest& t) {
             // L_Text's block follows ChildBand1's block, so it is moved onto that band; F_Wert
             // follows DetailBand1's block and lands there.
             EXPECT_EQ(t.c("L_Text").parent, QStringLiteral("ChildBand1"));
             EXPECT_EQ(t.c("L_Text").top, 7);
             EXPECT_EQ(t.c("F_Wert").parent, QStringLiteral("DetailBand1"));
         }},
        {"a control before every band block keeps its band", u"F_Wert\nLeft=3\n----\n",
         [](LayoutReaderTest& t) {
             EXPECT_EQ(t.c("F_Wert").parent, QStringLiteral("DetailBand1"));
             EXPECT_EQ(t.c("F_Wert").left, 3);
         }},
        {"a key with a blank in front ends the block; so does a name",
         u"L_Text\nHeight=30\n Width=1\nWidth=2\n----\n F_Wert\nWidth=3\n",
         [](LayoutReaderTest& t) {
             // The line " Width=1" closes the block, so Width=2 is dropped; " F_Wert" matches no
             // name, so Width=3 is dropped too.
             EXPECT_EQ(t.c("L_Text").height, 30);
             EXPECT_EQ(t.c("L_Text").width, 100);
             EXPECT_EQ(t.c("F_Wert").width, 80);
         }},
        {"two blocks of one control: the later wins key by key",
         u"L_Text\nHeight=30\nWidth=40\n----\nL_Text\nWidth=50\n----\n",
         [](LayoutReaderTest& t) {
             EXPECT_EQ(t.c("L_Text").height, 30);
             EXPECT_EQ(t.c("L_Text").width, 50);
         }},
        {"a shape's block and unknown names change nothing",
         u"S_Linie\nHeight=9\n----\nL_Fehlt\nCaption=x\n----\n",
         [](LayoutReaderTest& t) {
             // S_Linie keeps its height of 2, and L_Fehlt names nothing, so its caption reaches no
             // component.
             EXPECT_EQ(t.c("S_Linie").height, 2);
             EXPECT_EQ(t.c("L_Text").caption, QStringLiteral("Größe = 5"));
         }},
        {"a band switched off", u"DetailBand1\nEnabled=false\n----\n",
         [](LayoutReaderTest& t) { EXPECT_FALSE(t.c("DetailBand1").enabled); }},
        {"a title containing OPTIONS or FORMBORDER changes nothing",
         u"FRMTITLE:Options-Liste\nFRMTITLE:FormBorder-Test=38\n",
         [](LayoutReaderTest& t) {
             // FRMTITLE lines are taken as titles even when they contain the words that mark
             // options or margin lines.
             EXPECT_EQ(t.options, PrinterOptionValues{});
             EXPECT_DOUBLE_EQ(t.rep->def().marginLeft, 20);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        read(QString::fromUtf16(c.text));
        c.check(*this);
    }
}

TEST_F(LayoutReaderTest, ControlsNamedLikeOptionsOrMarginsAreNeverLaidOut) {
    // The report is built here rather than through read() because the controls must be renamed
    // before the lines are applied.
    rep = smallReport();
    rep->component(QStringLiteral("L_Text")).name = QStringLiteral("L_Options");
    rep->component(QStringLiteral("F_Wert")).name = QStringLiteral("F_formborder");
    ReadFormLayout({QStringLiteral("L_Options"), QStringLiteral("Height=44"),
                    QStringLiteral("F_formborder"), QStringLiteral("Height=45")},
                   *rep, options);
    // Both Height lines are ignored: a line containing OPTIONS or FORMBORDER in any case is never
    // opened as a control block.
    EXPECT_EQ(rep->component(QStringLiteral("L_Options")).height, 15);
    EXPECT_EQ(rep->component(QStringLiteral("F_formborder")).height, 15);
}

// Compares every property the layout carries, and also center, stretch and picture, which the
// small layout has no key for, so any change to those fields shows up too.
void expectSame(const Component& a, const Component& b) {
    SCOPED_TRACE(a.name.toStdString());
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.cls, b.cls);
    EXPECT_EQ(a.parent, b.parent);
    EXPECT_EQ(a.enabled, b.enabled);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.top, b.top);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.color, b.color);
    EXPECT_EQ(a.transparent, b.transparent);
    // FontSpec is compared with == inside EXPECT_TRUE, so a failure reports only the word font.
    EXPECT_TRUE(a.font == b.font) << "font";
    EXPECT_EQ(a.alignment, b.alignment);
    EXPECT_EQ(a.frame.color, b.frame.color);
    EXPECT_EQ(a.frame.top, b.frame.top);
    EXPECT_EQ(a.frame.bottom, b.frame.bottom);
    EXPECT_EQ(a.frame.left, b.frame.left);
    EXPECT_EQ(a.frame.right, b.frame.right);
    EXPECT_EQ(a.frame.style, b.frame.style);
    EXPECT_EQ(a.frame.width, b.frame.width);
    EXPECT_EQ(a.caption, b.caption);
    EXPECT_EQ(a.mask, b.mask);
    EXPECT_EQ(a.center, b.center);
    EXPECT_EQ(a.stretch, b.stretch);
    EXPECT_EQ(a.picture, b.picture);
}

void expectSameLayout(const report::ReportDefinition& a, const report::ReportDefinition& b) {
    // Margins pass through whole design pixels.
    const double pixel = 0.5 / report::kDesignPixelsPerMm;
    EXPECT_NEAR(a.marginLeft, b.marginLeft, pixel);
    EXPECT_NEAR(a.marginTop, b.marginTop, pixel);
    EXPECT_NEAR(a.marginRight, b.marginRight, pixel);
    EXPECT_NEAR(a.marginBottom, b.marginBottom, pixel);
    // ASSERT stops the comparison before indexing when the counts differ.
    ASSERT_EQ(a.components.size(), b.components.size());
    for (qsizetype i = 0; i < a.components.size(); ++i)
        expectSame(a.components[i], b.components[i]);
}

TEST(LayoutRoundTripTest, ChangesWrittenAreReadBackIntoAFreshReport) {
    QTemporaryDir dir;
    auto changed = smallReport();
    Component& label = changed->component(QStringLiteral("L_Text"));
    label.left = 40;
    label.caption = QStringLiteral("Neu: ä=ü");
    label.font = {QStringLiteral("Times New Roman"), 12, true, true, true, true, QColor(1, 2, 3)};
    label.frame = {QColor(9, 8, 7), true, true, true, true, report::psDashDotDot, 3};
    label.color = QColor(200, 100, 50);
    label.alignment = report::Alignment::Center;
    label.transparent = true;
    changed->component(QStringLiteral("F_Wert")).mask = QStringLiteral("0;-0;'null'");
    changed->component(QStringLiteral("F_Wert")).parent = QStringLiteral("ChildBand1");
    changed->component(QStringLiteral("DetailBand1")).enabled = false;
    changed->def().marginTop = 20;
    // The data field moves to the child band when its block follows that band's.
    std::swap(changed->def().components[2], changed->def().components[4]);
    // After both swaps the order is DetailBand1, L_Text, S_Linie, ChildBand1, F_Wert. F_Wert's
    // block now follows ChildBand1's, so the reader gives it that parent, which matches the parent
    // set above. The fresh report keeps its original order, which is why components are compared
    // by name.
    std::swap(changed->def().components[2], changed->def().components[3]);
    const QString path = dir.filePath(QStringLiteral("ORM12001.QFD"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Options {0, 1, 2} and the new top margin have to survive the trip through the file.
    file.write(WriteFormLayout(*changed, QStringLiteral("Test"), {0, 1, 2}));
    file.close();

    QStringList lines;
    // LoadLayoutLines reads the file back as lines the reader accepts.
    ASSERT_TRUE(LoadLayoutLines(path, lines));
    auto fresh = smallReport();
    PrinterOptionValues options;
    ReadFormLayout(lines, *fresh, options);
    EXPECT_EQ(options, (PrinterOptionValues{0, 1, 2}));
    for (const Component& c : changed->def().components)
        expectSame(c, fresh->component(c.name));
    EXPECT_DOUBLE_EQ(fresh->def().marginTop, 20);
}

TEST(LayoutRoundTripTest, EveryReportsDesignedLayoutLeavesItUnchanged) {
    // The program's reports and the test report: each one's designed layout,
    // written and applied to a fresh report, changes nothing that prints.
    QStringList files;
    // Both the built-in report resources and the test report directory are scanned, and the ASSERT
    // below fails if neither yields a JSON file.
    for (const QString& dir : {QStringLiteral(":/reports"), printingtest::testReportDir()})
        for (const QString& name : QDir(dir).entryList({QStringLiteral("*.json")}, QDir::Files))
            files << QDir(dir).filePath(name);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& fileName : files) {
        SCOPED_TRACE(fileName.toStdString());
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const auto def = std::make_shared<report::ReportDefinition>(
            report::readReportDefinition(file.readAll(), fileName));
        const report::Report designed(def);
        // The writer's bytes are decoded as windows-1252 and split on CR LF; the final line ending
        // leaves one empty element, which is checked and then removed.
        QStringDecoder decode("windows-1252");
        const QString text = decode(WriteFormLayout(designed, def->title, {}));
        QStringList lines = text.split(QStringLiteral("\r\n"));
        ASSERT_TRUE(lines.last().isEmpty());
        lines.removeLast();
        report::Report fresh(def);
        // Starting from {5, 5, 5} shows that the written options line, made from default values,
        // is read back and overwrites all three.
        PrinterOptionValues options{5, 5, 5};
        ReadFormLayout(lines, fresh, options);
        EXPECT_EQ(options, PrinterOptionValues{});
        expectSameLayout(designed.def(), fresh.def());
    }
}

} // namespace
