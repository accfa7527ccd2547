#include "platform/widgets/scrollbarstyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionSlider>

namespace widgets {

ScrollBarStyle::ScrollBarStyle(QStyle* base) : QProxyStyle(base) {}

void ScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                        QPainter* painter, const QWidget* widget) const {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    // Other base styles draw a handle that stands out already.
    if (control != CC_ScrollBar || !(option->subControls & SC_ScrollBarSlider) ||
        baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
        return;
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (!bar || bar->minimum == bar->maximum)
        return;
    const QRect handle = subControlRect(control, option, SC_ScrollBarSlider, widget);
    if (!handle.isValid())
        return;
    const QPalette& palette = option->palette;
    const bool active = (option->activeSubControls & SC_ScrollBarSlider) &&
                        (option->state & (State_Sunken | State_MouseOver));
    QColor fill = palette.color(QPalette::Mid);
    if (!(option->state & State_Enabled))
        fill = palette.color(QPalette::Midlight);
    else if (active)
        fill = fill.darker(115);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(palette.color(QPalette::Dark));
    painter->setBrush(fill);
    painter->drawRoundedRect(QRectF(handle).adjusted(1.5, 1.5, -1.5, -1.5), 2, 2);
    painter->restore();
}

void InstallScrollBarStyle() {
    QApplication::setStyle(new ScrollBarStyle);
}

} // namespace widgets
