#include "core/gui/programend.h"

#include "platform/widgets/pendingrows.h"
#include "platform/widgets/refusedentry.h"
#include "platform/widgets/userprompts.h"

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QThread>
#include <QWidget>

namespace {

bool endsWithProgram(const QWidget& window, const QWidget& mainWindow) {
    if (&window == &mainWindow || !window.isWindow() || !window.isVisible())
        return false;
    switch (window.windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::Desktop:
        return false;
    default:
        return window.testAttribute(Qt::WA_QuitOnClose);
    }
}

// The next window to close: the modal one in front, else any other one not
// tried yet.
QWidget* nextWindow(const QWidget& mainWindow, const QList<QPointer<QWidget>>& tried) {
    const auto open = [&](QWidget* w) {
        return w && !tried.contains(w) && endsWithProgram(*w, mainWindow);
    };
    if (QWidget* modal = QApplication::activeModalWidget(); open(modal))
        return modal;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (open(w))
            return w;
    return nullptr;
}

} // namespace

void CloseEveryOtherWindow(const QWidget& mainWindow) {
    // Each window is asked once: one that refuses goes by force, so the loop
    // ends whatever the windows answer.
    QList<QPointer<QWidget>> tried;
    while (QWidget* window = nextWindow(mainWindow, tried)) {
        tried.append(window);
        const QPointer<QWidget> alive(window);
        window->close();
        if (!alive || !alive->isVisible())
            continue;
        // What it holds typed goes too: no box writes it once hidden.
        widgets::guarded(alive, [&] {
            widgets::DiscardTypedInput(*alive);
            widgets::DropPendingRows(widgets::ShownPendingRows(*alive));
        });
        if (alive)
            alive->hide();
    }
}

void QuitEventLoop() {
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(0);
}
