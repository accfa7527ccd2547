#include "core/gui/previewrights.h"

#include "core/gui/rightsclosure.h"
#include "core/gui/rightsgate.h"
#include "core/messages/messagecatalog.h"
#include "core/rights/rightstexts.h"

#include <QList>
#include <QVariant>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

const char* const kPreviewRight = "previewPrintRight";

QList<FunctionRight>& scopes() {
    static QList<FunctionRight> needs;
    return needs;
}

// The print right the window's gate declares: the first print need among
// its entries.
std::optional<FunctionRight> declaredPrintRight(const QWidget& window) {
    const auto* gate = window.findChild<RightsGate*>(u"rightsGate"_s, Qt::FindDirectChildrenOnly);
    if (!gate)
        return std::nullopt;
    for (const RightsGate::Entry& entry : gate->entries())
        if (entry.need.right & rbPrint)
            return PrintRightOf(entry.need.function);
    return std::nullopt;
}

} // namespace

PreviewPrintRightScope::PreviewPrintRightScope(FunctionRight need) {
    scopes().append(need);
}

PreviewPrintRightScope::~PreviewPrintRightScope() {
    scopes().removeLast();
}

void SetPreviewPrintRight(QWidget& window, FunctionRight need) {
    window.setProperty(kPreviewRight, need.function);
}

std::optional<FunctionRight> PreviewPrintRightOf(const QWidget* opener) {
    if (!scopes().isEmpty())
        return scopes().constLast();
    // Opened over no window (the one active before has just closed, say a
    // form choice): the module window the user works in, as for writes.
    if (!opener)
        opener = CurrentModuleWindow();
    // The opening widget's window, then the windows it was opened over.
    for (const QWidget* w = opener ? opener->window() : nullptr; w;
         w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        const QVariant named = w->property(kPreviewRight);
        if (named.isValid())
            return PrintRightOf(named.toInt());
        if (const auto declared = declaredPrintRight(*w))
            return declared;
    }
    return std::nullopt;
}

QString PreviewOutputRefusal(const QWidget* opener) {
    const std::optional<FunctionRight> need = PreviewPrintRightOf(opener);
    if (!need)
        return LoadMessage(MsgNoFunctionRight);
    return Holds(*need) ? QString() : RefusalText(*need).replace(u'\r', u'\n');
}
