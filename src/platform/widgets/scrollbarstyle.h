#pragma once

#include <QProxyStyle>

namespace widgets {

// The Fusion style draws a scroll bar's handle lighter than its groove, on
// the light palette almost white: a long handle at the top of a page reads as
// a short grey one at its bottom. This style draws the handle darker than the
// groove with an outline, so that it is seen where it is; everything else is
// the base style's.
class ScrollBarStyle : public QProxyStyle {
public:
    // base: the style to draw over (ownership passes); nullptr: the default.
    explicit ScrollBarStyle(QStyle* base = nullptr);

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;
};

// Makes the running application draw its scroll bars so.
void InstallScrollBarStyle();

} // namespace widgets
