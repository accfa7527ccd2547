/*
 * Tells a focus loss from window activation, or from a popup opened by another window, apart from
 * focus moves within the widget's own window.
 */
#include "platform/widgets/windowleave.h"

#include <QApplication>
#include <QFocusEvent>
#include <QWidget>

namespace widgets {

bool FocusLeavesWindow(const QWidget& widget, const QFocusEvent& event) {
    if (event.reason() == Qt::ActiveWindowFocusReason)
        return true;
    const QWidget* popup = QApplication::activePopupWidget();
    return event.reason() == Qt::PopupFocusReason && popup && popup->parentWidget() &&
           popup->parentWidget()->window() != widget.window();
}

} // namespace widgets
