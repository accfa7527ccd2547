/*
 * Tests the design rules of the form designer as plain functions: snapping dragged positions to
 * the raster, clamping that raster, moving and sizing with arrow keys, reading margin texts, which
 * component classes can be switched off, and what each label proxy shows. Each test feeds a table
 * of inputs and expected results straight into the functions. Only the raster test changes shared
 * state, and it puts the saved value back.
 */
#include "platform/richtext/rtf.h"
#include "printing/forms/basereport.h"
#include "printing/forms/designrules.h"

#include <gtest/gtest.h>

namespace {

using report::ComponentClass;

// pos is the start, delta the pointer's movement, raster the step, and limit the largest allowed
// position, that is, band size minus proxy size.
struct DragCase {
    int pos, delta, raster, limit, expected;
};

TEST(DesignDragTest, SnapsToTheRasterWithinTheBand) {
    // The cases follow one rule. A move shorter than one raster step keeps pos. Otherwise pos +
    // delta is rounded down to a multiple of raster and then clamped to 0..limit, and 0 wins over
    // a negative limit. For example, 90 + 20 = 110 becomes 108 and is clamped to 100.
    const DragCase cases[] = {
        {10, 3, 4, 100, 10},   // less than one step: no move
        {10, -3, 4, 100, 10},  // also backwards
        {10, 5, 4, 100, 12},   // 15 div 4 * 4
        {10, 4, 4, 100, 12},   // exactly one step
        {10, -4, 4, 100, 4},   // 6 div 4 * 4
        {10, 1, 1, 100, 11},   // raster 1 follows the pointer
        {10, 16, 16, 100, 16}, // the largest raster
        {4, -20, 4, 100, 0},   // past the left or top edge: 0
        {90, 20, 4, 100, 100}, // past the right or bottom edge: band size minus proxy size
        {0, 8, 4, -20, 0},     // a proxy larger than its band stays at 0
    };
    for (const DragCase& c : cases)
        EXPECT_EQ(DraggedPosition(c.pos, c.delta, c.raster, c.limit), c.expected)
            << c.pos << " + " << c.delta << " raster " << c.raster;
}

TEST(DesignDragTest, TheRasterIsOneValueFromOneToSixteen) {
    // The raster is global and outlives the test, so it is restored at the end.
    const int saved = DesignRaster();
    // Values outside 1..16 are clamped, not rejected: 0 gives 1 and 17 gives 16.
    SetDesignRaster(0);
    EXPECT_EQ(DesignRaster(), 1);
    SetDesignRaster(17);
    EXPECT_EQ(DesignRaster(), 16);
    SetDesignRaster(saved);
}

// consumed is what ApplyDesignKey returns, true when the key was handled.
struct KeyCase {
    DesignKeyModifier modifier;
    DesignArrow arrow;
    DesignGeometry before;
    DesignGeometry after;
    bool consumed;
};

// From the cases: Ctrl moves by one pixel and keeps the proxy in the band, so left + width stays
// at most 200. Shift with Left or Up shrinks and with Right or Down grows by one pixel. Width
// stays in 8..1000 and height in 8..500. With no modifier nothing changes and the key is not
// consumed.
TEST(DesignKeyTest, MovesWithinTheBandAndSizesWithinTheLimits) {
    using M = DesignKeyModifier;
    using A = DesignArrow;
    // The band is 200 x 50.
    const KeyCase cases[] = {
        {M::Ctrl, A::Left, {10, 5, 20, 10}, {9, 5, 20, 10}, true},
        {M::Ctrl, A::Up, {10, 5, 20, 10}, {10, 4, 20, 10}, true},
        {M::Ctrl, A::Right, {10, 5, 20, 10}, {11, 5, 20, 10}, true},
        {M::Ctrl, A::Down, {10, 5, 20, 10}, {10, 6, 20, 10}, true},
        {M::Ctrl, A::Left, {0, 0, 20, 10}, {0, 0, 20, 10}, true},
        {M::Ctrl, A::Up, {0, 0, 20, 10}, {0, 0, 20, 10}, true},
        {M::Ctrl, A::Right, {180, 40, 20, 10}, {180, 40, 20, 10}, true},
        {M::Ctrl, A::Down, {180, 40, 20, 10}, {180, 40, 20, 10}, true},
        {M::Shift, A::Left, {0, 0, 9, 10}, {0, 0, 8, 10}, true},
        {M::Shift, A::Left, {0, 0, 8, 10}, {0, 0, 8, 10}, true},
        {M::Shift, A::Right, {0, 0, 999, 10}, {0, 0, 1000, 10}, true},
        {M::Shift, A::Right, {0, 0, 1000, 10}, {0, 0, 1000, 10}, true},
        {M::Shift, A::Up, {0, 0, 20, 8}, {0, 0, 20, 8}, true},
        {M::Shift, A::Up, {0, 0, 20, 9}, {0, 0, 20, 8}, true},
        {M::Shift, A::Down, {0, 0, 20, 499}, {0, 0, 20, 500}, true},
        {M::Shift, A::Down, {0, 0, 20, 500}, {0, 0, 20, 500}, true},
        {M::None, A::Right, {10, 5, 20, 10}, {10, 5, 20, 10}, false},
    };
    for (const KeyCase& c : cases) {
        DesignGeometry g = c.before;
        // The two numbers are the band's width and height.
        EXPECT_EQ(ApplyDesignKey(c.modifier, c.arrow, 200, 50, g), c.consumed);
        // The geometry prints as left, top, width, height.
        EXPECT_EQ(g, c.after) << int(c.modifier) << '/' << int(c.arrow) << " from " << c.before.left
                              << ',' << c.before.top << ',' << c.before.width << ','
                              << c.before.height;
    }
}

TEST(DesignMarginTest, ReadsWhatUsersType) {
    // From the cases: a comma or a point is the decimal sign, and a leading sign is kept. Only the
    // first number counts ("7 8" gives 7). Any unit text after it is ignored, so "12 cm" gives 12.
    // Text without a number, or with an overflowing one, gives 0.
    const std::pair<const char*, double> cases[] = {
        {"10,5 mm", 10.5}, {"10,5", 10.5}, {"10.5mm", 10.5}, {" 20.00 mm", 20.0},
        {"12 cm", 12.0},   {"7 8", 7.0},   {"abc", 0.0},     {"", 0.0},
        {"mm", 0.0},       {"-3,5", -3.5}, {"1e999", 0.0},   {"15,00 Millimeter", 15.0},
    };
    for (const auto& [text, mm] : cases)
        EXPECT_DOUBLE_EQ(MarginFieldMm(QString::fromUtf8(text)), mm) << text;
    // 38 pixels are 10 mm, so 10.5 mm × 3.8 = 39.9, rounded to 40.
    EXPECT_EQ(MarginFieldPixels(QStringLiteral("10,5 mm")), 40); // 39.9 rounded
    // The way back is 40 / 3.8 = 10.526. It is shown with two decimals, the number padded to six
    // characters.
    EXPECT_EQ(MarginFieldText(40), QStringLiteral(" 10.53 mm"));
    EXPECT_EQ(MarginFieldText(38), QStringLiteral(" 10.00 mm"));
    EXPECT_EQ(MarginFieldText(0), QStringLiteral("  0.00 mm"));
}

TEST(DesignMarginTest, LeftAndRightMarginsTakeTheirGrowthFromThePrintableWidth) {
    DesignMargins m{38, 38, 38, 38, 722};
    // The fields come in the order left, top, right, bottom, on paper of 210 × 297 mm. 15, 5 and
    // 20 mm give 57, 19 and 76 pixels.
    ApplyMarginFields({QStringLiteral("10,5 mm"), QStringLiteral("15"), QStringLiteral("5 mm"),
                       QStringLiteral("20 mm")},
                      210, 297, m);
    EXPECT_EQ(m.left, 40);
    EXPECT_EQ(m.top, 57);
    EXPECT_EQ(m.right, 19);
    EXPECT_EQ(m.bottom, 76);
    // The printable width gives up what a side margin gains and takes back what it loses: left
    // 38→40 takes 2, and right 38→19 gives 19.
    EXPECT_EQ(m.printWidth, 722 - 2 + 19);

    // Margins stay where a layout file gives them back: 0 to half the paper
    // minus 10 mm.
    ApplyMarginFields(
        {QStringLiteral("-5"), QStringLiteral("abc"), QStringLiteral("500"), QStringLiteral("0")},
        210, 297, m);
    EXPECT_EQ(m.left, 0);
    EXPECT_EQ(m.top, 0);
    EXPECT_EQ(m.right, 361); // 95 mm
    // Left 40→0 returns 40, and right 19→361 takes 342.
    EXPECT_EQ(m.printWidth, 722 - 2 + 19 + 40 - (361 - 19));
}

TEST(DesignSwitchTest, BandsGroupsAndSubDetailsAlwaysPrint) {
    // The classes that cannot be switched off are exactly those that IsStructureRow reports. For
    // every class listed the two are complements.
    const std::pair<ComponentClass, bool> cases[] = {
        {ComponentClass::Band, false},    {ComponentClass::SubDetail, false},
        {ComponentClass::Group, false},   {ComponentClass::ChildBand, true},
        {ComponentClass::Label, true},    {ComponentClass::DBText, true},
        {ComponentClass::RichText, true}, {ComponentClass::DBRichText, true},
        {ComponentClass::Image, true},    {ComponentClass::SysData, true},
        {ComponentClass::Expr, true},     {ComponentClass::Shape, true},
    };
    for (const auto& [cls, switchable] : cases) {
        EXPECT_EQ(IsSwitchable(cls), switchable) << report::className(cls).toStdString();
        EXPECT_EQ(IsStructureRow(cls), !switchable);
    }
}

TEST(DesignLabelTest, WhatEachKindOfProxyShowsAndOffers) {
    report::Component c;
    c.name = QStringLiteral("Ctl");
    c.caption = QStringLiteral("Text");
    c.cls = ComponentClass::Label;
    // Label and SysData show their caption. DBText, Expr and DBRichText show the component's name.
    EXPECT_EQ(LabelProxyText(c), QStringLiteral("Text"));
    c.cls = ComponentClass::DBText;
    EXPECT_EQ(LabelProxyText(c), QStringLiteral("Ctl"));
    c.cls = ComponentClass::Expr;
    EXPECT_EQ(LabelProxyText(c), QStringLiteral("Ctl"));
    c.cls = ComponentClass::DBRichText;
    EXPECT_EQ(LabelProxyText(c), QStringLiteral("Ctl"));
    c.cls = ComponentClass::SysData;
    EXPECT_EQ(LabelProxyText(c), QStringLiteral("Text"));
    c.caption.clear();
    // SysData falls back to the name when its caption is empty.
    EXPECT_EQ(LabelProxyText(c), QStringLiteral("Ctl"));
    c.cls = ComponentClass::RichText;
    // The caption is RTF built from two plain lines, and the proxy shows the plain text back, line
    // break included.
    c.caption = QString::fromLatin1(
        richtext::rtfFromPlainText(QStringLiteral("Erste Zeile\nZweite Zeile")));
    EXPECT_EQ(LabelProxyText(c), QStringLiteral("Erste Zeile\nZweite Zeile"));

    EXPECT_EQ(LabelKindOf(ComponentClass::Label), kLabelText);
    EXPECT_EQ(LabelKindOf(ComponentClass::DBText), kLabelData);
    EXPECT_EQ(LabelKindOf(ComponentClass::RichText), kLabelRich);
    EXPECT_EQ(LabelKindOf(ComponentClass::DBRichText), kLabelRich);
    EXPECT_EQ(LabelKindOf(ComponentClass::SysData), kLabelSys);
    EXPECT_EQ(LabelKindOf(ComponentClass::Expr), kLabelExpr);
    // Classes without a label kind give -1.
    EXPECT_EQ(LabelKindOf(ComponentClass::Image), -1);
    EXPECT_EQ(LabelKindOf(ComponentClass::Shape), -1);
    // Only kinds 0 and 1 offer a caption entry. Every kind except the rich one offers alignment.
    for (int kind = 0; kind <= 4; ++kind) {
        EXPECT_EQ(HasCaptionEntry(kind), kind <= 1);
        EXPECT_EQ(HasAlignEntry(kind), kind != kLabelRich);
    }
}

} // namespace
