#include "platform/widgets/scrollbarstyle.h"

#include <QImage>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <gtest/gtest.h>

namespace {

// A page a little longer than its view, shown from its top: the handle is
// long and lies at the top; the rest of the groove is below it. The user
// must see the handle there, that is darker than the groove.
TEST(ScrollBarStyle, TheHandleStandsOutDarkerThanItsGrooveAtEitherEnd) {
    widgets::ScrollBarStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
    for (const int value : {0, 100}) {
        SCOPED_TRACE(value);
        QScrollBar bar(Qt::Vertical);
        bar.setStyle(&style);
        bar.setRange(0, 100);
        bar.setPageStep(200);
        bar.setValue(value);
        bar.resize(16, 400);
        const QImage picture = bar.grab().toImage();

        QStyleOptionSlider option;
        option.initFrom(&bar);
        option.orientation = Qt::Vertical;
        option.minimum = bar.minimum();
        option.maximum = bar.maximum();
        option.pageStep = bar.pageStep();
        option.sliderPosition = option.sliderValue = bar.value();
        option.subControls = QStyle::SC_All;
        const QRect handle =
            style.subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar);
        const QRect groove =
            style.subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, &bar);
        ASSERT_TRUE(handle.isValid());
        // The middle of the part of the groove the handle leaves free.
        const int freeY = value == 0 ? (handle.bottom() + groove.bottom()) / 2
                                     : (groove.top() + handle.top()) / 2;
        const QColor handleColour = picture.pixelColor(handle.center());
        const QColor grooveColour = picture.pixelColor(groove.center().x(), freeY);
        EXPECT_LT(handleColour.lightness() + 20, grooveColour.lightness())
            << "handle " << handleColour.name().toStdString() << ", groove "
            << grooveColour.name().toStdString();
    }
}

} // namespace
