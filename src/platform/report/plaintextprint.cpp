/*
 * Prints plain text line by line without wrapping, through a QTextDocument, after shrinking a copy
 * of the given font so that the widest line fits between the 2 cm margins that
 * QTextDocument::print leaves.
 */
#include "platform/report/plaintextprint.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPrinter>
#include <QString>
#include <QStringList>
#include <QTextDocument>
#include <QTextOption>
#include <algorithm>

namespace report {

namespace {

// QTextDocument::print leaves margins of 2 cm on every side.
constexpr qreal kMarginInches = 2.0 / 2.54;

} // namespace

void PrintColumnText(const QString& text, const QFont& font, QPrinter& printer) {
    QFont fitted = font;
    // Width between the margins in printer pixels: at 600 dpi an A4 page of about 4961 px leaves
    // about 4961 − 945 = 4016.
    const qreal available = printer.pageLayout().fullRectPixels(printer.resolution()).width() -
                            2 * kMarginInches * printer.resolution();
    const QFontMetricsF metrics(fitted, &printer);
    qreal widest = 0;
    // Each line is measured with the printer's metrics, so its width is in the same pixels as the
    // width above. A widest line of 5000 px would scale the point size by 4016 × 0.98 / 5000 ≈
    // 0.79. A narrower one leaves the size as it is.
    for (const QString& line : text.split(u'\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // A little room for the layout's own rounding.
    if (widest > 0 && widest > available * 0.98)
        fitted.setPointSizeF(fitted.pointSizeF() * available * 0.98 / widest);
    QTextDocument document;
    document.setDefaultFont(fitted);
    QTextOption option = document.defaultTextOption();
    option.setWrapMode(QTextOption::NoWrap);
    document.setDefaultTextOption(option);
    document.setPlainText(text);
    document.print(&printer);
}

} // namespace report
