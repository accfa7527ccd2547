#pragma once

#include "core/rights/functionright.h"

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

namespace widgets {
class DataSource;
class DbNavigator;
} // namespace widgets

class QAbstractButton;
class QAction;
class QShortcut;
class QWidget;

// The one gate of a window's actions that change stored data (or print):
// every button, menu, pop-up and tool-bar entry, key and bulk run declares
// here the function and right it needs. Without the right the gate hides or
// greys the control; an entry reached anyway (a key, an entry another way
// leads to) shows "Sie haben keine Berechtigung für diese Funktion." naming
// the function and right, and nothing of the action runs. A window has one
// gate, its child "rightsGate"; the gates of all windows alive can be listed,
// so that a test proves every declaration for a user who may only look.
class RightsGate : public QObject {
    Q_OBJECT
public:
    enum class Absent { Hide, Grey };
    enum class Kind { Button, Action, Key, Declared };

    struct Entry {
        QString name; // the caption without "&", or the key's name
        FunctionRight need;
        Kind kind = Kind::Declared;
        Absent absent = Absent::Hide;
        QPointer<QObject> control; // button, action or shortcut; may be null
        // Reaches the action as a key or an entry another way leads to
        // would: for buttons, actions and keys the check followed by the
        // action; for declared entries what the window gave.
        std::function<void()> reach;
    };

    // The window's gate, made on first use.
    static RightsGate& of(QWidget& window);
    // Every gate alive, in the order they were made.
    static QList<RightsGate*> all();

    // A button whose click runs `action` after the check.
    void button(QAbstractButton* button, FunctionRight need, std::function<void()> action,
                Absent absent = Absent::Hide);
    // A menu, pop-up or tool-bar entry whose trigger runs `action` after the check.
    void action(QAction* action, FunctionRight need, std::function<void()> run,
                Absent absent = Absent::Grey);
    // A key of the window (Einfg, Entf, Ctrl+Entf, F-keys, marking keys):
    // made here as a shortcut over the window and its children; it stays live
    // without the right, so that pressing it says why nothing happens.
    QShortcut* key(const QKeySequence& key, FunctionRight need, std::function<void()> run,
                   const QString& name = {});
    // A control or path whose code stays where it is (a navigator button, a
    // data source's insert, a key its grid handles, a run started by another
    // entry): that code checks the right itself first (RequireRight, or the
    // delete guard) and `reach` leads there as the user would. `control`, when
    // given, is hidden or greyed by the gate.
    void declare(const QString& name, FunctionRight need, QObject* control,
                 std::function<void()> reach, Absent absent = Absent::Hide);

    // The edits, new rows and deletes of a data source however they are
    // started (typing, Einfg, Entf, Ctrl+Entf, the navigator, a pop-up):
    // each needs its right of `function` ("ändern", "erzeugen", "löschen")
    // and a denied one is refused naming it, before the table's own
    // read-only state is reported. The navigator's "+", "-" and edit
    // buttons, when given, are the entries' controls (greyed without the right).
    void dataSource(widgets::DataSource& source, int function,
                    widgets::DbNavigator* navigator = nullptr);
    // The same with the three needs named one by one (a table whose new rows
    // and deletes a window's function allows with its edit right).
    struct SourceRights {
        FunctionRight edit, insert, remove;
    };
    // A need of SourceRights that no right meets: the list never takes that
    // action (an open item is not added by hand), and says so to anyone.
    static constexpr FunctionRight NotHere{0, 0};
    void dataSource(widgets::DataSource& source, const SourceRights& rights,
                    widgets::DbNavigator* navigator = nullptr);
    // Only the source's check of the function's rights and its refusal naming
    // the right missing, for a list whose keys and buttons the window's own
    // code reaches (a detail list of a panel).
    static void guardSource(widgets::DataSource& source, int function);
    static void guardSource(widgets::DataSource& source, const SourceRights& rights);
    // A function's edit, create and delete rights.
    static SourceRights rightsOf(int function);

    // A list's marks: the field of a stored table that holds them, and the
    // rights of the commands they serve ("drucken", "löschen", ...: any bit
    // of `serves`). Whoever holds one of them may mark: in this window a
    // write of that field alone is a mark, not a change of the record, and
    // each command then checks its own right. The window's ways of marking
    // require `serves` first (RequireRight), so that a user who holds none
    // is told the rights that would let him mark. `control` (the switch of
    // the marking mode) is hidden without them; `reach` marks the current
    // row as the user would. A data source given takes the marks in its
    // grids (DataSource::setMarking) from whoever may mark.
    struct Marking {
        QString table;
        QString field;
        FunctionRight serves;
    };
    void marking(const Marking& marking, QObject* control, std::function<void()> reach,
                 widgets::DataSource* source = nullptr);
    // The marking of the table (by its physical name) that the window declares.
    const Marking* markingOf(const QString& table) const;

    // The window's own reason to show or hide a declared control (a
    // maintenance button shown only in service mode): the gate never shows
    // again a control the window hides, and the window shows none the gate
    // took away. Windows made before the login are built without rights.
    static void setShownByWindow(QWidget& control, bool shown);

    // Hides, greys and shows again the declared controls by the current
    // user's rights. Declaring applies at once; windows that outlive a login
    // call it when they are activated.
    void apply();

    const QList<Entry>& entries() const { return m_entries; }
    // Whether a control is one of the gate's entries.
    bool declares(const QObject* control) const { return entryOf(control) != nullptr; }
    QWidget& window() const;

    // Runs `action` unless the user lacks the right (then the refusal). What
    // the action writes for the window is written on its behalf, and windows
    // it opens get the need's function (see rightsclosure.h).
    static void checked(FunctionRight need, const std::function<void()>& action);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit RightsGate(QWidget& window);
    ~RightsGate() override;
    void add(Entry entry);
    void applyTo(const Entry& entry);
    const Entry* entryOf(const QObject* control) const;

    QList<Entry> m_entries;
    QList<Marking> m_markings;
};
