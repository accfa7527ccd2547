#include "platform/widgets/screenfit.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A window sized narrower than its row of buttons needs (a form given the
// main window's width, say) grows to them: squeezed, they would overlap.
TEST(FitToScreen, AWindowNarrowerThanItsContentGrowsToIt) {
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    for (int i = 0; i < 6; ++i)
        row->addWidget(new QPushButton(QStringLiteral("Schaltfläche %1").arg(i), &window));
    window.setMinimumSize(100, 50);
    window.resize(120, 50);
    widgets::FitToScreen(window);
    window.show();
    EXPECT_GE(window.width(), row->totalMinimumSize().width());
    EXPECT_TRUE(widgets::OffScreenParts(window).isEmpty())
        << widgets::OffScreenParts(window).join(u", ").toStdString();
}

} // namespace
