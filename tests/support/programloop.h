#pragma once
// The program's event loop, run in a test as the program runs it: closing
// the main window alone ends it (Qt's own quit after the last window stays
// off, as in the program).
#include <QApplication>
#include <QTimer>
#include <functional>

namespace testsupport {

// Runs the loop with `inLoop` as its first work. True when the loop ended by
// itself with code 0; a loop still running after `seconds` is ended and
// reported with false.
inline bool ProgramLoopEnds(const std::function<void()>& inLoop, int seconds = 15) {
    const bool quitOnLast = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(false);
    bool hung = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        hung = true;
        QCoreApplication::exit(1);
    });
    watchdog.start(seconds * 1000);
    QTimer::singleShot(0, inLoop);
    const int code = QApplication::exec();
    QApplication::setQuitOnLastWindowClosed(quitOnLast);
    return !hung && code == 0;
}

} // namespace testsupport
