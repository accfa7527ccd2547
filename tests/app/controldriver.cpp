/*
 * Drives the program's windows as a user would and records in problems, labelled with the path of
 * steps, what went wrong. Each step runs through perform, which polls every 5 ms for pop-up menus
 * and modal windows the step opens, hands each window to handleWindow, and afterwards drives
 * windows the step left open. handleWindow answers message boxes and input dialogs at once,
 * reports and closes system dialogs, and drives other windows through drive and driveVisible:
 * fields, grids, buttons, actions, context menus, tab pages, keys and finally the ending buttons.
 * Each of these actions is again a perform call, so windows nest by level, and windows deeper than
 * m_depth are only answered. m_driving, m_choice and m_choiceCount are shared by all nested calls.
 */
#include "controldriver.h"

#include "platform/widgets/fieldlink.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDebug>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <exception>

using namespace Qt::StringLiterals;

namespace apptest {

namespace {

// Drops mnemonic ampersands and collapses whitespace so captions compare as shown, e.g.
// "&Übernehmen  und schließen" becomes "Übernehmen und schließen".
QString plain(QString caption) {
    caption.remove(u'&');
    return caption.simplified();
}

// Label used in step paths: the field name when a FieldLink is a direct child. Otherwise a
// button's or action's caption, with the object name in parentheses when both exist, e.g. "&Neu"
// named "newButton" gives "Neu (newButton)". With neither text nor name, the class name is used.
QString nameOf(const QObject& o) {
    // A data-aware field is known by the field it shows.
    if (const auto* link = o.findChild<widgets::FieldLink*>(QString(), Qt::FindDirectChildrenOnly))
        return link->fieldName();
    QString text;
    if (const auto* b = qobject_cast<const QAbstractButton*>(&o))
        text = plain(b->text());
    else if (const auto* a = qobject_cast<const QAction*>(&o))
        text = plain(a->text());
    const QString name = o.objectName();
    if (text.isEmpty())
        return name.isEmpty() ? QString::fromLatin1(o.metaObject()->className()) : name;
    return name.isEmpty() ? text : text + u" ("_s + name + u')';
}

// Falls back to nameOf when the title is empty after plain.
QString titleOf(const QWidget& w) {
    const QString title = plain(w.windowTitle());
    return title.isEmpty() ? nameOf(w) : title;
}

// Captions that accept a window: drive clicks these before kClosing, and answerDeep uses only
// these.
const QStringList kAccepting{u"OK"_s, u"Ok"_s, u"Auswählen"_s, u"Übernehmen und schließen"_s};
const QStringList kClosing{u"Abbrechen"_s, u"Schließen"_s, u"Ende"_s,
                           u"Beenden"_s,   u"Zurück"_s,    u"Fertig"_s};

// A button ends its window if its caption is in either list, or if a QDialogButtonBox parent gives
// it the accept, reject, yes or no role. Such buttons are kept out of the general button pass, so
// the window stays open until drive's final step.
bool isCloser(const QAbstractButton& b) {
    const QString caption = plain(b.text());
    if (kAccepting.contains(caption) || kClosing.contains(caption))
        return true;
    if (auto* box = qobject_cast<QDialogButtonBox*>(b.parentWidget())) {
        // buttonRole takes a non-const pointer; the cast serves only this lookup.
        const auto role = box->buttonRole(const_cast<QAbstractButton*>(&b));
        return role == QDialogButtonBox::AcceptRole || role == QDialogButtonBox::RejectRole ||
               role == QDialogButtonBox::YesRole || role == QDialogButtonBox::NoRole;
    }
    return false;
}

// Checked again before every step, since earlier steps may hide or disable a widget; window()
// excludes widgets of a dialog parented under this window.
bool usable(const QWidget& w, const QWidget& window) {
    return w.window() == &window && w.isVisible() && w.isEnabled();
}

// A value the field takes as the user's: a date, a number or a word.
QString valueFor(const QString& current) {
    // Examples: "3.4.25" and " 12.10.2024 " match date and get "01.01.2031"; "-1.234,50" matches
    // number and gets "7", as does empty text, because every part of that pattern may be empty;
    // anything else gets "Test".
    static const QRegularExpression date(u"^\\s*\\d{1,2}\\.\\d{1,2}\\.\\d{2,4}\\s*$"_s);
    static const QRegularExpression number(u"^\\s*-?[\\d.,]*\\s*$"_s);
    if (date.match(current).hasMatch())
        return u"01.01.2031"_s;
    if (number.match(current).hasMatch())
        return u"7"_s;
    return u"Test"_s;
}

// File dialogs are found by type, the rest by class name through inherits; handleWindow reports
// and closes these instead of driving them.
bool systemDialog(const QWidget& w) {
    return qobject_cast<const QFileDialog*>(&w) || w.inherits("QPrintDialog") ||
           w.inherits("QPageSetupDialog") || w.inherits("QColorDialog") ||
           w.inherits("QFontDialog");
}

// Prefers Yes, then Ok, then Save; failing those, the first button; a box without buttons is
// closed.
void clickBox(QMessageBox& box) {
    for (QMessageBox::StandardButton answer :
         {QMessageBox::Yes, QMessageBox::Ok, QMessageBox::Save})
        if (QAbstractButton* b = box.button(answer)) {
            b->click();
            return;
        }
    const QList<QAbstractButton*> buttons = box.buttons();
    if (!buttons.isEmpty())
        buttons.first()->click();
    else
        box.close();
}

// First usable button in findChildren order whose plain caption is in captions, or nullptr.
QAbstractButton* buttonOf(QWidget& window, const QStringList& captions) {
    for (QAbstractButton* b : window.findChildren<QAbstractButton*>())
        if (usable(*b, window) && captions.contains(plain(b->text())))
            return b;
    return nullptr;
}

// name serves only as the key's label in the step path.
struct KeyPress {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    const char* name;
};

// The keys the program's windows answer: record keys, function keys, the
// marking and state keys of the lists, the pickers' Alt keys.
const KeyPress kGridKeys[] = {
    {Qt::Key_Insert, Qt::NoModifier, "Einfg"},
    {Qt::Key_Delete, Qt::NoModifier, "Entf"},
    {Qt::Key_Delete, Qt::ControlModifier, "Strg+Entf"},
    {Qt::Key_F2, Qt::NoModifier, "F2"},
    {Qt::Key_F3, Qt::NoModifier, "F3"},
    {Qt::Key_F4, Qt::NoModifier, "F4"},
    {Qt::Key_F5, Qt::NoModifier, "F5"},
    {Qt::Key_F6, Qt::NoModifier, "F6"},
    {Qt::Key_F7, Qt::NoModifier, "F7"},
    {Qt::Key_F8, Qt::NoModifier, "F8"},
    {Qt::Key_F9, Qt::NoModifier, "F9"},
    {Qt::Key_F10, Qt::NoModifier, "F10"},
    {Qt::Key_F11, Qt::NoModifier, "F11"},
    {Qt::Key_F12, Qt::NoModifier, "F12"},
    {Qt::Key_Space, Qt::NoModifier, "Leertaste"},
    {Qt::Key_Plus, Qt::NoModifier, "+"},
    {Qt::Key_Minus, Qt::NoModifier, "-"},
    {Qt::Key_J, Qt::NoModifier, "J"},
    {Qt::Key_N, Qt::NoModifier, "N"},
    {Qt::Key_A, Qt::NoModifier, "A"},
    {Qt::Key_E, Qt::NoModifier, "E"},
    {Qt::Key_O, Qt::NoModifier, "O"},
    {Qt::Key_V, Qt::NoModifier, "V"},
    {Qt::Key_Z, Qt::NoModifier, "Z"},
    {Qt::Key_Udiaeresis, Qt::NoModifier, "Ü"},
    {Qt::Key_AsciiCircum, Qt::NoModifier, "^"},
    {Qt::Key_Return, Qt::NoModifier, "Enter"},
    {Qt::Key_Backspace, Qt::NoModifier, "Rücktaste"},
    {Qt::Key_W, Qt::AltModifier, "Alt+W"},
    {Qt::Key_K, Qt::AltModifier, "Alt+K"},
    {Qt::Key_Backspace, Qt::AltModifier, "Alt+Rücktaste"},
};

// Keys for a window without grids, sent to its focus widget. Enter comes first, so if it ends the
// window, pressKeys stops there.
const KeyPress kWindowKeys[] = {
    {Qt::Key_Return, Qt::NoModifier, "Enter"}, {Qt::Key_Insert, Qt::NoModifier, "Einfg"},
    {Qt::Key_Delete, Qt::NoModifier, "Entf"},  {Qt::Key_F2, Qt::NoModifier, "F2"},
    {Qt::Key_F3, Qt::NoModifier, "F3"},        {Qt::Key_F4, Qt::NoModifier, "F4"},
    {Qt::Key_F5, Qt::NoModifier, "F5"},        {Qt::Key_F6, Qt::NoModifier, "F6"},
    {Qt::Key_F7, Qt::NoModifier, "F7"},        {Qt::Key_F8, Qt::NoModifier, "F8"},
    {Qt::Key_F9, Qt::NoModifier, "F9"},        {Qt::Key_F10, Qt::NoModifier, "F10"},
    {Qt::Key_W, Qt::AltModifier, "Alt+W"},     {Qt::Key_K, Qt::AltModifier, "Alt+K"},
};

// Only plain windows and dialogs count, not pop-ups or tool tips; perform compares this list
// before and after a step.
QList<QWidget*> shownTopLevels() {
    QList<QWidget*> shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog))
            shown.append(w);
    return shown;
}

} // namespace

bool ControlDriver::alive(const QWidget& window) const {
    return window.isVisible();
}

// Level 0, so windows the step opens are driven at level 1.
void ControlDriver::run(const QString& where, const std::function<void()>& step) {
    perform(where, step, 0);
}

// Called on each poll tick. A pop-up that is no QMenu, or any menu while no choice is pending
// (m_choice -2), is closed. With m_choice -1 the entries are counted into m_choiceCount; with a
// valid index the entry is chosen. Then m_choice goes back to -2, so later pop-ups are closed.
// Returns true whenever a pop-up was active, so that tick does nothing else.
bool ControlDriver::popupHandled() {
    QWidget* popup = QApplication::activePopupWidget();
    if (!popup)
        return false;
    auto* menu = qobject_cast<QMenu*>(popup);
    if (!menu || m_choice == -2) {
        popup->close();
        return true;
    }
    // driveContextMenu's indexes refer to this filtered list, so each opening must filter the same
    // way.
    QList<QAction*> entries;
    for (QAction* a : menu->actions())
        if (!a->isSeparator() && a->isVisible() && !a->menu())
            entries << a;
    // -1 on the counting request, or an index past a menu that has shrunk: e.g. 4 entries with
    // m_choice 4 records 4 and closes.
    if (m_choice < 0 || m_choice >= entries.size()) {
        m_choiceCount = int(entries.size());
        menu->close();
    } else {
        // The QPointer lets the deferred lambda see if the action was deleted before it ran.
        QPointer<QAction> chosen = entries.at(m_choice);
        m_choiceTaken = true;
        if (chosen->isEnabled()) {
            // Chosen from the event loop, not from this poll: a window the
            // entry opens must find the poll free to drive it.
            QTimer::singleShot(0, menu, [menu, chosen] {
                if (!chosen)
                    return;
                // Making the entry active and pressing Return triggers it as a keyboard choice
                // would.
                menu->setActiveAction(chosen);
                QTest::keyClick(menu, Qt::Key_Return);
            });
        } else {
            menu->close();
        }
    }
    m_choice = -2;
    return true;
}

// Runs one step and handles everything it opens. A non-empty reason from notDriven skips the step
// without counting it. level is the depth of the window the step acts in; windows it opens are
// handled at level + 1.
void ControlDriver::perform(const QString& where, const std::function<void()>& step, int level) {
    if (m_hooks.notDriven)
        if (const QString reason = m_hooks.notDriven(where); !reason.isEmpty())
            return;
    // Snapshot, so only windows that appear during the step are driven afterwards.
    const QList<QWidget*> before = shownTopLevels();
    const int windowsBefore = windows;
    QList<QPointer<QWidget>> handling;
    // The timer also fires while step() blocks in a dialog's or menu's own event loop; that is how
    // modal windows get driven from inside the step.
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (popupHandled())
            return;
        QWidget* modal = QApplication::activeModalWidget();
        // m_driving holds windows being driven further up the call chain; handling holds those
        // this poll is handling now. Nested performs process events while this timer keeps firing,
        // so without these checks the same window would be driven again recursively.
        if (!modal || !modal->isVisible() || m_driving.contains(modal) || handling.contains(modal))
            return;
        handling.append(modal);
        handleWindow(*modal, where, level + 1);
        handling.removeAll(modal);
    });
    poll.start();
    try {
        step();
    } catch (const std::exception& e) {
        problems << where + u": Ausnahme "_s + QString::fromUtf8(e.what());
    }
    // A pop-up shown without waiting for it, and what the step posted.
    QElapsedTimer waited;
    waited.start();
    // Waits up to 2 s while a pop-up is open or a menu choice is pending; events the step posted,
    // such as the deferred menu choice, run here.
    do
        QApplication::processEvents();
    while ((QApplication::activePopupWidget() || m_choice != -2) && waited.elapsed() < 2000);
    poll.stop();
    // Covers an expected menu that never appeared in time, so later pop-ups are closed and not
    // chosen from.
    m_choice = -2;
    ++steps;
    // DOMVERA_DRIVE_TRACE=1 lists the steps, for whoever looks into a finding.
    static const bool trace = qEnvironmentVariableIntValue("DOMVERA_DRIVE_TRACE") != 0;
    if (trace)
        qInfo().noquote() << where << "| aktiv:"
                          << (QApplication::activeWindow()
                                  ? QApplication::activeWindow()->windowTitle()
                                  : QStringLiteral("-"));
    // Windows the step left open beside the one being driven.
    for (QWidget* w : shownTopLevels()) {
        // Modal windows are the poll's; windows shown before the step or already being driven are
        // skipped.
        if (before.contains(w) || m_driving.contains(w) || w->isModal())
            continue;
        handleWindow(*w, where, level + 1);
    }
    if (m_hooks.afterStep)
        m_hooks.afterStep(where);
    // What opened the window has finished with it (a lock removed, a file
    // written after it closed): now its files count.
    if (windows != windowsBefore && m_hooks.afterWindow)
        m_hooks.afterWindow(where);
}

// Dispatches a new window by kind. Past m_depth it is only answered. Otherwise it is counted in
// windows (so perform calls afterWindow), made active, reported to opened, driven, and closed if
// still there.
void ControlDriver::handleWindow(QWidget& window, const QString& where, int level) {
    // A step may delete the window; the guard is then null.
    QPointer<QWidget> guard = &window;
    if (auto* box = qobject_cast<QMessageBox*>(&window)) {
        clickBox(*box);
        return;
    }
    if (auto* input = qobject_cast<QInputDialog*>(&window)) {
        if (input->inputMode() == QInputDialog::TextInput && input->textValue().isEmpty())
            input->setTextValue(u"Test"_s);
        input->accept();
        return;
    }
    if (systemDialog(window)) {
        problems << where + u": öffnet einen Systemdialog ("_s +
                        QString::fromLatin1(window.metaObject()->className()) + u')';
        closeWindow(window, where);
        return;
    }
    const QString here = where + u" › "_s + titleOf(window);
    // E.g. with m_depth 2, a window opened from a level-2 window arrives at level 3 and is only
    // answered.
    if (level > m_depth) {
        answerDeep(window, here);
        return;
    }
    ++windows;
    // The user works in the window: it is the active one.
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    // Lets activation and focus events arrive before the first step acts.
    QApplication::processEvents();
    if (m_hooks.opened)
        m_hooks.opened(here);
    // While registered, the polls of nested performs ignore the window even when it is the active
    // modal one.
    m_driving.append(guard);
    drive(window, here, level);
    m_driving.removeAll(guard);
    if (guard)
        closeWindow(*guard, here);
}

// The accepting click runs at level m_depth + 1, so any window it opens is itself past the depth
// and only answered, which bounds the recursion.
void ControlDriver::answerDeep(QWidget& window, const QString& where) {
    QPointer<QWidget> guard = &window;
    if (QAbstractButton* ok = buttonOf(window, kAccepting))
        perform(
            where + u" › OK"_s, [ok] { ok->click(); }, m_depth + 1);
    if (guard && guard->isVisible())
        closeWindow(*guard, where);
}

void ControlDriver::closeWindow(QWidget& window, const QString& where) {
    QPointer<QWidget> guard = &window;
    // reject() first, so the dialog's own reject handling runs, then done(Rejected); plain windows
    // get close(). processEvents after each attempt lets the close take effect.
    for (int attempt = 0; guard && guard->isVisible() && attempt < 3; ++attempt) {
        if (auto* dialog = qobject_cast<QDialog*>(guard.data()))
            attempt == 0 ? dialog->reject() : dialog->done(QDialog::Rejected);
        else
            guard->close();
        QApplication::processEvents();
    }
    // Hidden after three failed attempts so the run can go on.
    if (guard && guard->isVisible()) {
        problems << where + u": schließt sich nicht"_s;
        guard->hide();
    }
}

// Fixed order: visible controls, each tab page, keys, then the ending buttons. done is shared
// across passes, so a control already driven is not driven again when another page is shown. grids
// gathers every grid driven, so keys reach them at the end.
void ControlDriver::drive(QWidget& window, const QString& where, int level) {
    QPointer<QWidget> guard = &window;
    QSet<const QObject*> done;
    QList<QPointer<QAbstractItemView>> grids;
    driveVisible(window, where, level, done, grids);
    // Every page of every tab: what it shows is driven in turn.
    QList<QPointer<QTabWidget>> tabs;
    for (QTabWidget* t : window.findChildren<QTabWidget*>())
        tabs.append(t);
    for (const QPointer<QTabWidget>& t : tabs) {
        // count() is read on each pass because steps may add or remove tabs; the loop stops if the
        // window or the tab widget goes away.
        for (int page = 0; guard && guard->isVisible() && t && page < t->count(); ++page) {
            if (!t->isTabEnabled(page) || !t->isTabVisible(page) || !t->isVisible())
                continue;
            perform(
                where + u" › Seite "_s + plain(t->tabText(page)),
                [&t, page] { t->setCurrentIndex(page); }, level);
            if (guard && guard->isVisible())
                driveVisible(*guard, where, level, done, grids);
        }
    }
    // Then the keys, which may end the window (Enter, Escape): on every grid
    // (its page shown), else on the window.
    for (const QPointer<QAbstractItemView>& g : grids) {
        if (!guard || !guard->isVisible())
            return;
        if (!g)
            continue;
        // A grid on a hidden page is not visible, so each enclosing page is made current first. A
        // page's parent is the tab widget's internal stack, hence the grandparent check; indexOf
        // confirms p is a page.
        for (QWidget* p = g; p && p != guard.data(); p = p->parentWidget())
            if (auto* t = qobject_cast<QTabWidget*>(
                    p->parentWidget() ? p->parentWidget()->parentWidget() : nullptr);
                t && t->indexOf(p) >= 0)
                t->setCurrentWidget(p);
        if (g && usable(*g, *guard))
            pressKeys(*guard, *g, where + u" › "_s + nameOf(*g), level, true);
    }
    // Window keys only when no grid got keys, so no key is sent twice.
    if (grids.isEmpty() && guard && guard->isVisible())
        pressKeys(*guard, *guard, where, level, false);
    if (!guard || !guard->isVisible())
        return;
    // Last the buttons that end the window: "OK" first, as a picker is answered.
    for (const QStringList& captions : {kAccepting, kClosing}) {
        if (!guard || !guard->isVisible())
            return;
        // Looked up afresh, since the accepting click may have changed or ended the window.
        if (QAbstractButton* b = buttonOf(*guard, captions))
            perform(
                where + u" › "_s + nameOf(*b), [b] { b->click(); }, level);
    }
}

// Collects usable controls not yet in done, then drives them group by group: fields, grids, other
// buttons, actions, context menus. The lists hold QPointers because any step may delete widgets,
// and every group re-checks stillOpen and usability before each step.
void ControlDriver::driveVisible(QWidget& window, const QString& where, int level,
                                 QSet<const QObject*>& done,
                                 QList<QPointer<QAbstractItemView>>& keyGrids) {
    QPointer<QWidget> guard = &window;
    const auto stillOpen = [&] { return guard && guard->isVisible(); };
    QList<QPointer<QWidget>> fields, grids, buttons, menus;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (done.contains(w) || !usable(*w, window))
            continue;
        if (qobject_cast<QTabBar*>(w->parentWidget()) || qobject_cast<QScrollBar*>(w))
            continue; // a tab bar's scroll buttons
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            // Closers are left for drive's final step.
            if (!isCloser(*b))
                buttons << w;
        } else if (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                   qobject_cast<QComboBox*>(w) || qobject_cast<QTextEdit*>(w) ||
                   qobject_cast<QPlainTextEdit*>(w)) {
            // The line edit inside a spin box or combo box is its box's.
            if (qobject_cast<QLineEdit*>(w) &&
                (qobject_cast<QAbstractSpinBox*>(w->parentWidget()) ||
                 qobject_cast<QComboBox*>(w->parentWidget())))
                continue;
            fields << w;
        } else if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
            // A combo box's list view and header views are not grids of their own.
            if (!qobject_cast<QComboBox*>(view->parentWidget()) && !qobject_cast<QHeaderView*>(w))
                grids << w;
        }
        // Collected in addition to whatever group the widget also fell into.
        if (w->contextMenuPolicy() == Qt::CustomContextMenu)
            menus << w;
    }
    QList<QPointer<QAction>> actions;
    // Skips actions without text, separators, those that open submenus, and those whose object
    // name starts with "_q_".
    for (QAction* a : window.findChildren<QAction*>())
        if (!done.contains(a) && !a->isSeparator() && !a->menu() && !a->text().isEmpty() &&
            !a->objectName().startsWith(u"_q_"_s))
            actions << a;

    for (const QPointer<QWidget>& f : fields) {
        if (!stillOpen())
            return;
        if (!f || !usable(*f, window))
            continue;
        done.insert(f);
        const QString here = where + u" › "_s + nameOf(*f);
        // Three steps per field: type a value, leave with Tab, then double-click.
        perform(
            here + u" Eingabe"_s,
            [f] {
                f->setFocus();
                if (auto* edit = qobject_cast<QLineEdit*>(f.data())) {
                    if (edit->isReadOnly())
                        return;
                    // Selecting everything makes the typed value replace the old text; valueFor
                    // shapes it after that text.
                    edit->selectAll();
                    QTest::keyClicks(edit, valueFor(edit->text()));
                } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(f.data())) {
                    if (spin->isReadOnly())
                        return;
                    // One step up changes the value by a single step.
                    QTest::keyClick(spin, Qt::Key_Up);
                } else if (auto* combo = qobject_cast<QComboBox*>(f.data())) {
                    if (combo->isEditable() && combo->lineEdit()) {
                        combo->lineEdit()->selectAll();
                        QTest::keyClicks(combo->lineEdit(), valueFor(combo->currentText()));
                    } else {
                        // A non-editable combo box moves to its next item.
                        QTest::keyClick(combo, Qt::Key_Down);
                    }
                } else if (auto* text = qobject_cast<QTextEdit*>(f.data())) {
                    if (text->isReadOnly())
                        return;
                    QTest::keyClicks(text, u"Test"_s);
                } else if (auto* plainText = qobject_cast<QPlainTextEdit*>(f.data())) {
                    if (plainText->isReadOnly())
                        return;
                    QTest::keyClicks(plainText, u"Test"_s);
                }
            },
            level);
        // Leaving the field stores what was typed.
        if (f && usable(*f, window))
            perform(
                here + u" Tab"_s,
                [f] {
                    // Tab would insert a tab character in a text edit instead of leaving it, so
                    // focus is cleared.
                    if (qobject_cast<QTextEdit*>(f.data()) ||
                        qobject_cast<QPlainTextEdit*>(f.data()))
                        f->clearFocus();
                    else
                        QTest::keyClick(f.data(), Qt::Key_Tab);
                },
                level);
        // A double-click chooses a value (a customer, a date) in many fields.
        if (f && usable(*f, window) &&
            (qobject_cast<QLineEdit*>(f.data()) || qobject_cast<QTextEdit*>(f.data())))
            perform(
                here + u" Doppelklick"_s,
                [f] {
                    QWidget* target = f.data();
                    // A QTextEdit takes mouse events on its viewport.
                    if (auto* text = qobject_cast<QTextEdit*>(target))
                        target = text->viewport();
                    QTest::mouseClick(target, Qt::LeftButton);
                    QTest::mouseDClick(target, Qt::LeftButton);
                },
                level);
    }
    for (const QPointer<QWidget>& g : grids) {
        if (!stillOpen())
            return;
        if (!g || !usable(*g, window))
            continue;
        done.insert(g);
        // Recorded so drive presses keys on it later.
        keyGrids.append(static_cast<QAbstractItemView*>(g.data()));
        driveGrid(window, *static_cast<QAbstractItemView*>(g.data()), where, level);
    }
    for (const QPointer<QWidget>& b : buttons) {
        if (!stillOpen())
            return;
        if (!b || !usable(*b, window))
            continue;
        done.insert(b);
        auto* button = static_cast<QAbstractButton*>(b.data());
        perform(
            where + u" › "_s + nameOf(*button),
            [b] {
                if (auto* button = qobject_cast<QAbstractButton*>(b.data()))
                    button->click();
            },
            level);
    }
    for (const QPointer<QAction>& a : actions) {
        if (!stillOpen())
            return;
        if (!a || !a->isEnabled() || !a->isVisible())
            continue;
        done.insert(a);
        perform(
            where + u" › "_s + nameOf(*a),
            [a] {
                if (a)
                    a->trigger();
            },
            level);
    }
    for (const QPointer<QWidget>& m : menus) {
        if (!stillOpen())
            return;
        if (m && usable(*m, window))
            driveContextMenu(window, *m, where, level);
    }
}

// Edits and double-clicks each column of the first row. The loop stops when the view goes away,
// becomes unusable or has no rows left.
void ControlDriver::driveGrid(QWidget& window, QAbstractItemView& grid, const QString& where,
                              int level) {
    QPointer<QAbstractItemView> view = &grid;
    const QString here = where + u" › "_s + nameOf(grid);
    const auto ready = [&] { return view && usable(*view, window) && view->model(); };
    if (!ready())
        return;
    // Read once; if columns disappear, index() gives an invalid index and the step returns.
    const int columns = view->model()->columnCount();
    for (int column = 0; column < columns; ++column) {
        if (!ready() || view->model()->rowCount() == 0)
            break;
        const QString cell =
            here + u" › Spalte "_s + view->model()->headerData(column, Qt::Horizontal).toString();
        perform(
            cell + u" Eingabe"_s,
            [view, column] {
                const QModelIndex index = view->model()->index(0, column);
                if (!index.isValid())
                    return;
                view->setFocus();
                view->setCurrentIndex(index);
                if (!(view->model()->flags(index) & Qt::ItemIsEditable))
                    return;
                // edit() opens the delegate's editor, which takes focus; if focus is still on the
                // view, no editor opened.
                view->edit(index);
                QWidget* editor = QApplication::focusWidget();
                if (!editor || editor == view.data())
                    return;
                if (auto* line = qobject_cast<QLineEdit*>(editor)) {
                    line->selectAll();
                    QTest::keyClicks(line, valueFor(line->text()));
                } else {
                    QTest::keyClick(editor, Qt::Key_Down);
                }
                // Tab commits the editor's value and moves on.
                QTest::keyClick(editor, Qt::Key_Tab);
            },
            level);
        if (!ready() || view->model()->rowCount() == 0)
            break;
        perform(
            cell + u" Doppelklick"_s,
            [view, column] {
                const QModelIndex index = view->model()->index(0, column);
                if (!index.isValid())
                    return;
                const QRect rect = view->visualRect(index);
                // Invalid for a cell that is not shown, such as one in a hidden column.
                if (!rect.isValid())
                    return;
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
                QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, rect.center());
            },
            level);
    }
}

// Presses each key of the grid or window list as a separate step. It stops at the first key after
// which the window is gone or the target is gone or unusable.
void ControlDriver::pressKeys(QWidget& window, QWidget& target, const QString& where, int level,
                              bool grid) {
    QPointer<QWidget> to = &target;
    QPointer<QWidget> guard = &window;
    const auto press = [&](const KeyPress& k) {
        if (!guard || !guard->isVisible() || !to || !usable(*to, window))
            return false;
        perform(
            where + u" › Taste "_s + QString::fromUtf8(k.name),
            [to, guard, k, grid] {
                QWidget* w = to.data();
                if (grid) {
                    auto* view = static_cast<QAbstractItemView*>(w);
                    // Keys like Entf act on the current row, so the first cell is made current if
                    // none is.
                    if (view->model() && view->model()->rowCount() > 0 &&
                        !view->currentIndex().isValid())
                        view->setCurrentIndex(view->model()->index(0, 0));
                    w->setFocus();
                } else if (QWidget* focus = guard->focusWidget()) {
                    w = focus;
                }
                QTest::keyClick(w, k.key, k.modifiers);
            },
            level);
        return true;
    };
    if (grid) {
        for (const KeyPress& k : kGridKeys)
            if (!press(k))
                return;
    } else {
        for (const KeyPress& k : kWindowKeys)
            if (!press(k))
                return;
    }
}

// Opens the widget's menu once with m_choice -1, so popupHandled counts its entries. It then
// reopens the menu once per entry with m_choice k to choose that entry. E.g. 3 entries give
// "Kontextmenü X", then "› Eintrag 1" to "› Eintrag 3".
void ControlDriver::driveContextMenu(QWidget& window, QWidget& widget, const QString& where,
                                     int level) {
    QPointer<QWidget> target = &widget;
    const QString here = where + u" › Kontextmenü "_s + nameOf(widget);
    const auto request = [target] {
        if (!target)
            return;
        QPoint at = target->rect().center();
        // For a view, the menu is requested over the first row's cell, made current, so row
        // actions have a row to act on.
        if (auto* view = qobject_cast<QAbstractItemView*>(target.data())) {
            if (view->model() && view->model()->rowCount() > 0) {
                const QModelIndex first = view->model()->index(0, 0);
                view->setCurrentIndex(first);
                at = view->visualRect(first).center();
            }
        }
        // Emitting the signal reaches the widget's menu handler directly, as a right-click would.
        Q_EMIT target->customContextMenuRequested(at);
    };
    m_choice = -1;
    m_choiceCount = 0;
    perform(here, request, level);
    // Read after the step; it stays 0 if no menu appeared, so no entries are tried.
    const int entries = m_choiceCount;
    for (int k = 0; k < entries; ++k) {
        if (!target || !usable(*target, window))
            return;
        m_choice = k;
        // Cleared so popupHandled sets it only if this opening reaches entry k.
        m_choiceTaken = false;
        perform(here + u" › Eintrag "_s + QString::number(k + 1), request, level);
    }
}

} // namespace apptest
