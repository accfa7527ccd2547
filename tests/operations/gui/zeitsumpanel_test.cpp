#include "operations/gui/zeitsumpanel.h"

#include <QFontMetrics>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// The short texts of the time types stand above the sums; "Ü 25" must show
// its dots, not have them cut off by the label's top edge.
TEST(ZeitsumPanel, CaptionsShowTheirCapitalUmlautsWhole) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* panel = new ZeitsumPanel(&window);
    layout->addWidget(panel);
    for (int type = 1; type <= 8; ++type)
        panel->findChild<QLabel*>(QStringLiteral("lbZeitart%1").arg(type))
            ->setText(type == 2 ? QStringLiteral("Ü 25") : QStringLiteral("Normal"));
    window.show();
    const auto* label = panel->findChild<QLabel*>(QStringLiteral("lbZeitart2"));
    ASSERT_NE(label, nullptr);
    const QFontMetrics metrics(label->font());
    const QRect drawn = label->style()->itemTextRect(metrics, label->contentsRect(),
                                                     int(label->alignment()), true, label->text());
    const QRect glyphs = metrics.tightBoundingRect(label->text());
    const int baseline = drawn.top() + metrics.ascent();
    EXPECT_GE(baseline + glyphs.top(), 0) << "the dots above the U are cut off";
    EXPECT_LE(baseline + glyphs.bottom(), label->height() - 1);
}

} // namespace
