#pragma once

class QFocusEvent;
class QWidget;

namespace widgets {

// Whether the focus leaves the widget for another window, or for a menu that
// another window opened (the main window's menu bar), rather than moving on
// within the widget's own window.
bool FocusLeavesWindow(const QWidget& widget, const QFocusEvent& event);

} // namespace widgets
