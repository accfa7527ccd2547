#pragma once

#include "core/rights/functionright.h"

#include <QString>
#include <optional>

class QWidget;

// "Drucken" and "Als PDF speichern" of a print preview need the print right
// of the function that opened the preview; with "ansehen" alone the preview
// shows the pages and nothing more. The function is found in this order:
// - the innermost PreviewPrintRightScope alive (a dialog opened for one
//   function, a run of the main menu), else
// - what the opening window, or the nearest window it was opened over, names:
//   a need set with SetPreviewPrintRight, else the print right its rights
//   gate declares for its print buttons.
// A preview for which none is found may not print at all.

// Names the print right of the previews `window` opens.
void SetPreviewPrintRight(QWidget& window, FunctionRight need);

// The print right of every preview opened while the scope lives.
class PreviewPrintRightScope {
public:
    explicit PreviewPrintRightScope(FunctionRight need);
    ~PreviewPrintRightScope();
    PreviewPrintRightScope(const PreviewPrintRightScope&) = delete;
    PreviewPrintRightScope& operator=(const PreviewPrintRightScope&) = delete;
};

// The print right a preview opened from `opener` needs; nullopt when none is
// found.
std::optional<FunctionRight> PreviewPrintRightOf(const QWidget* opener);

// The refusal the preview shows on its greyed buttons; empty when the user
// may print from `opener`.
QString PreviewOutputRefusal(const QWidget* opener);
