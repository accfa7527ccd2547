#include "support/modalboxframe.h"

#include "platform/boxframe.h"

#include <QApplication>
#include <QEventLoop>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace testsupport {

namespace {

// Answers given inside another box's answer (the kit's information handed
// on to the program's boxes) belong to that one box.
int g_answering = 0;

// The modal windows under the boxes up now, the innermost box's last.
QList<QPointer<QWidget>> g_under;

// Stands for the box on screen: it takes the focus as a real box does and
// runs an event loop of its own until it has it and what that set off has
// run; then the user's click closes it, and the window he was in gets the
// focus back as the window manager gives it, once the events that follow
// have run. It is no modal window, so that the tests' watchers of modal
// windows take no notice of it.
// The window a box hands the focus back to. A box that comes before the
// window manager has given it back (a second question right after the first)
// hands it back to the same window.
QPointer<QWidget>& focusGoesBackTo() {
    static QPointer<QWidget> window;
    return window;
}

void RunAsModalBox() {
    QPointer<QWidget> before = QApplication::activeWindow();
    if (!before)
        before = focusGoesBackTo();
    focusGoesBackTo() = before;
    g_under.append(QApplication::activeModalWidget());
    const struct Gone {
        ~Gone() { g_under.removeLast(); }
    } gone;
    QWidget box(nullptr, Qt::Dialog);
    box.setWindowTitle(QStringLiteral("Meldung"));
    box.resize(160, 60);
    box.show();
    box.activateWindow();
    QEventLoop loop;
    int rounds = 0;
    int activeRounds = 0;
    QTimer ticks;
    ticks.setInterval(0);
    QObject::connect(&ticks, &QTimer::timeout, &loop, [&] {
        if (box.isActiveWindow())
            ++activeRounds;
        if (activeRounds > 2 || ++rounds > 50)
            loop.quit();
    });
    ticks.start();
    loop.exec();
    box.hide();
    // As a window manager does, after the box has gone.
    if (before && before->isVisible())
        before->activateWindow();
}

} // namespace

bool BoxOver(const QWidget* window) {
    return window && g_under.contains(window);
}

void InstallModalBoxFrame() {
    boxframe::installed() = [](const std::function<void()>& answer) {
        {
            ++g_answering;
            const struct Answered {
                ~Answered() { --g_answering; }
            } answered;
            answer();
        }
        // A box the loop brings up is one of its own, over this one.
        if (g_answering == 0)
            RunAsModalBox();
    };
}

} // namespace testsupport
