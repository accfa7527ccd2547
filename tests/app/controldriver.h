#pragma once
// Drives windows as a user who tries everything would: every visible,
// enabled control found in the widget tree, whether or not anything declared
// it. Buttons and tool-bar buttons are clicked, actions and pop-up entries
// triggered, every editable field and grid cell typed into and left (Enter,
// Tab), cells and fields double-clicked, the keys of the program pressed
// (Einfg, Entf, Ctrl+Entf, the F-keys, the marking and state keys); every
// tab page is shown. A window a step opens is driven the same way down to a
// depth; below it a question gets "Ja", a picker "OK", anything else is
// closed. Message boxes get "Ja" (or "OK"). After every step the owner's
// check runs.
#include <QAbstractItemView>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

class QAction;
class QMenu;
class QWidget;

namespace apptest {

class ControlDriver {
public:
    struct Hooks {
        // After every step, named by `where`.
        std::function<void(const QString& where)> afterStep;
        // When a window has opened, before it is driven: what its opening did.
        std::function<void(const QString& where)> opened;
        // After a step that opened a window, once the window was driven and
        // closed and the step has ended.
        std::function<void(const QString& where)> afterWindow;
        // Why the step must not be taken (it opens a system dialog); empty:
        // it may.
        std::function<QString(const QString& where)> notDriven;
    };

    ControlDriver(Hooks hooks, int depth) : m_hooks(std::move(hooks)), m_depth(depth) {}

    // Takes one step of the user (a menu entry) at the main window and drives
    // what it opens.
    void run(const QString& where, const std::function<void()>& step);

    // What the driving itself met: a system dialog no list names, an error
    // escaping a step, a window that would not close.
    QStringList problems;
    int steps = 0;
    int windows = 0;

private:
    void perform(const QString& where, const std::function<void()>& step, int level);
    void handleWindow(QWidget& window, const QString& where, int level);
    void drive(QWidget& window, const QString& where, int level);
    // Drives what is visible of the window now; its grids are added to
    // `grids` for their keys at the end.
    void driveVisible(QWidget& window, const QString& where, int level, QSet<const QObject*>& done,
                      QList<QPointer<QAbstractItemView>>& grids);
    void driveGrid(QWidget& window, QAbstractItemView& grid, const QString& where, int level);
    void driveContextMenu(QWidget& window, QWidget& widget, const QString& where, int level);
    void pressKeys(QWidget& window, QWidget& target, const QString& where, int level, bool grid);
    void closeWindow(QWidget& window, const QString& where);
    void answerDeep(QWidget& window, const QString& where);
    bool popupHandled();
    bool alive(const QWidget& window) const;

    Hooks m_hooks;
    int m_depth;
    QList<QPointer<QWidget>> m_driving;
    // A context menu entry to choose when its menu pops up: its index among
    // the menu's entries; -1: count them and close the menu.
    int m_choice = -2;
    int m_choiceCount = 0;
    bool m_choiceTaken = false;
};

} // namespace apptest
