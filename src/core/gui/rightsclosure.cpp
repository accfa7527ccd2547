#include "core/gui/rightsclosure.h"

#include "core/data/worktables/temptablename.h"
#include "core/gui/rightsgate.h"
#include "core/messages/messages.h"
#include "core/moduleentries.h"
#include "core/rights/rights.h"
#include "core/rights/rightsfile.h"
#include "platform/errors.h"
#include "platform/table/backend.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "platform/table/values.h"
#include "platform/table/writeguard.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/userprompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QEvent>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr char kFunction[] = "rightsFunction";
// Set on windows that show what happens (progress lists): never module windows.
constexpr char kTransient[] = "rightsClosureTransient";
// A post or cancel button the closure greyed.
constexpr char kGreyed[] = "rightsClosureGreyed";

constexpr quint8 kChangeRights = rbEdit | rbCreate | rbDelete;

struct Scope {
    int function;
    bool entry;
    bool shownOne = false; // the entry's own window has been shown
};

struct Permit {
    FunctionRight need;
    QPointer<QWidget> window;
};

std::vector<Scope>& scopes() {
    static std::vector<Scope> all;
    return all;
}

std::vector<Permit>& permits() {
    static std::vector<Permit> all;
    return all;
}

// The module windows shown, in the order they were shown.
QList<QPointer<QWidget>>& shownWindows() {
    static QList<QPointer<QWidget>> all;
    return all;
}

QList<PermittedWrite>& permittedLog() {
    static QList<PermittedWrite> all;
    return all;
}

widgets::EditAction actionOf(table::WriteKind kind) {
    switch (kind) {
    case table::WriteKind::Insert:
        return widgets::EditAction::Insert;
    case table::WriteKind::Delete:
        return widgets::EditAction::Delete;
    case table::WriteKind::Edit:
        break;
    }
    return widgets::EditAction::Edit;
}

quint8 rightOf(widgets::EditAction action) {
    switch (action) {
    case widgets::EditAction::Insert:
        return rbCreate;
    case widgets::EditAction::Delete:
        return rbDelete;
    case widgets::EditAction::Edit:
        break;
    }
    return rbEdit;
}

bool onGuiThread() {
    return QCoreApplication::instance() &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Windows that show, ask or choose a file for whatever window opened them.
bool isTransient(const QWidget& w) {
    if (w.property(kTransient).toBool())
        return true;
    const Qt::WindowType type = w.windowType();
    if (type != Qt::Window && type != Qt::Dialog && type != Qt::Sheet && type != Qt::Tool)
        return true; // pop-ups, tool tips, the start-up picture
    return qobject_cast<const QMessageBox*>(&w) || qobject_cast<const QProgressDialog*>(&w) ||
           qobject_cast<const QInputDialog*>(&w) || qobject_cast<const QFileDialog*>(&w) ||
           qobject_cast<const QColorDialog*>(&w) || qobject_cast<const QFontDialog*>(&w) ||
           w.inherits("QPrintDialog") || w.inherits("QPageSetupDialog");
}

// The window and the windows that opened it, innermost first.
QWidget* openerOf(const QWidget* window) {
    QWidget* parent = window->parentWidget();
    return parent ? parent->window() : nullptr;
}

QWidget* moduleWindowFrom(QWidget* w) {
    for (; w; w = openerOf(w))
        if (WindowFunction(w) > 0)
            return w;
    return nullptr;
}

QWidget* lastShown() {
    QList<QPointer<QWidget>>& shown = shownWindows();
    shown.removeIf([](const QPointer<QWidget>& w) { return !w || !w->isVisible(); });
    return shown.isEmpty() ? nullptr : shown.constLast().data();
}

bool gatedTable(table::Database& db, const QString& table) {
    return !IsWorkTableName(table) && !db.isTemporaryTable(table);
}

// The data source's module window: where its widgets are.
QWidget* windowOf(const widgets::DataSource& source) {
    QWidget* bound = source.boundWidget();
    return bound ? moduleWindowFrom(bound->window()) : nullptr;
}

// A source of the cursor whose own check (a declaration) allows the change
// in this window.
bool declaredSourceAllows(table::Table& cursor, QWidget* window, table::WriteKind kind) {
    const widgets::EditAction action = actionOf(kind);
    for (widgets::DataSource* s : widgets::DataSource::sourcesOf(cursor)) {
        if (!s->hasRightsCheck())
            continue;
        QWidget* w = windowOf(*s);
        if ((!w || w == window) && s->allows(action))
            return true;
    }
    return false;
}

// The rights a list's marking serves, when the write is a mark of a list
// the window declares: an update of the mark field alone (a post setting
// only it, a statement setting only it), or an edit that begins in such a
// list for a user who may mark (its post is asked again).
std::optional<FunctionRight> markingServed(QWidget* window, const QString& table,
                                           table::WriteKind kind, table::Table* cursor,
                                           const QStringList& columns) {
    if (kind != table::WriteKind::Edit)
        return std::nullopt;
    const RightsGate* gate =
        window->findChild<RightsGate*>(u"rightsGate"_s, Qt::FindDirectChildrenOnly);
    const RightsGate::Marking* marking = gate ? gate->markingOf(table) : nullptr;
    if (!marking)
        return std::nullopt;
    if (cursor && !cursor->isEditing())
        return Holds(marking->serves) ? std::optional(marking->serves) : std::nullopt;
    const QStringList set = cursor ? cursor->setFields() : columns;
    const bool onlyTheMark =
        !set.isEmpty() && std::all_of(set.cbegin(), set.cend(), [&](const QString& f) {
            return f.compare(marking->field, Qt::CaseInsensitive) == 0;
        });
    return onlyTheMark ? std::optional(marking->serves) : std::nullopt;
}

// What the write lacks; nothing when it is allowed. `log`: a write that only
// a declared action or a marking allows is noted.
std::optional<FunctionRight> missingRight(table::Database& db, const QString& table,
                                          table::WriteKind kind, table::Table* cursor,
                                          const QStringList& columns, bool log) {
    if (!onGuiThread() || shownWindows().isEmpty())
        return std::nullopt;
    QWidget* window = CurrentModuleWindow();
    if (!window)
        return std::nullopt;
    // Who may change the window's data writes unasked: checked first, as
    // a data run asks for every row.
    const int function = WindowFunction(window);
    if (HasRight(function, kChangeRights) || !gatedTable(db, table))
        return std::nullopt;
    if (cursor && declaredSourceAllows(*cursor, window, kind))
        return std::nullopt;
    for (const Permit& p : permits()) {
        if (p.window != window)
            continue;
        if (log)
            permittedLog().append({p.need, table::physicalName(table)});
        return std::nullopt;
    }
    // A mark is no change of the record: it needs a right of what it serves,
    // and a user who holds none is told those.
    if (const auto served = markingServed(window, table, kind, cursor, columns)) {
        if (!Holds(*served))
            return served;
        if (log)
            permittedLog().append({*served, table::physicalName(table)});
        return std::nullopt;
    }
    return FunctionRight{function, rightOf(actionOf(kind))};
}

[[noreturn]] void refuse(table::Database& db, FunctionRight need) {
    const QString text = RefusalText(need);
    // No box while a write transaction waits: the handler shows it.
    if (db.connection().inTransaction())
        throw Refusal(text);
    ShowInfo(text);
    throw Abort{};
}

class ClosureGuard final : public table::WriteGuard {
public:
    void checkCursor(table::Table& cursor, table::WriteKind kind) override {
        table::Database& db = *cursor.database();
        if (const auto need = missingRight(db, cursor.tableName(), kind, &cursor, {}, true))
            refuse(db, *need);
    }
    void checkStatement(table::Database& db, const QString& table, table::WriteKind kind,
                        const QStringList& columns) override {
        if (const auto need = missingRight(db, table, kind, nullptr, columns, true))
            refuse(db, *need);
    }
    bool allowsCursor(table::Table& cursor, table::WriteKind kind) override {
        return !missingRight(*cursor.database(), cursor.tableName(), kind, &cursor, {}, false);
    }
};

// The default rights of a data source nobody declared. A declared source
// names its own need when it refuses: the window's "erzeugen" or "löschen"
// would send the user after a right the window does not ask for.
std::optional<FunctionRight> sourceNeed(const widgets::DataSource& source,
                                        widgets::EditAction action) {
    if (source.hasRightsCheck())
        return std::nullopt;
    table::Table& t = source.table();
    QWidget* window = windowOf(source);
    if (!window || !t.database() || !gatedTable(*t.database(), t.tableName()))
        return std::nullopt;
    return FunctionRight{WindowFunction(window), rightOf(action)};
}

bool isCaption(const QAbstractButton& b, const QString& caption) {
    QString text = b.text();
    text.remove(u'&');
    return text.trimmed() == caption;
}

// Whether anything of the window can be changed by this user.
bool changeable(QWidget& window) {
    if (HasRight(WindowFunction(&window), kChangeRights))
        return true;
    for (widgets::DataSource* s : widgets::DataSource::all())
        if (windowOf(*s) == &window && (s->mayEdit() || s->mayInsert() || s->mayDelete()))
            return true;
    return false;
}

class WindowWatch final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::EnabledChange) {
            // The window enables its post button again: it stays grey.
            if (watched->property(kGreyed).toBool()) {
                auto* b = static_cast<QWidget*>(watched);
                if (b->isEnabled())
                    b->setEnabled(false);
            }
            return false;
        }
        if ((type != QEvent::Show && type != QEvent::Hide) || !watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        if (!w->isWindow() || isTransient(*w))
            return false;
        if (type == QEvent::Show)
            shown(*w);
        else
            shownWindows().removeAll(w);
        return false;
    }

    // Greys "Übernehmen" and the "Abbrechen" beside it where nothing can be
    // changed, and gives them back where something can.
    void applyPostCancel(QWidget& window) {
        QList<QAbstractButton*> posts, cancels;
        for (QAbstractButton* b : window.findChildren<QAbstractButton*>()) {
            if (b->window() != &window)
                continue;
            if (isCaption(*b, u"Übernehmen"_s))
                posts << b;
            else if (isCaption(*b, u"Abbrechen"_s))
                cancels << b;
        }
        if (posts.isEmpty())
            return;
        const bool grey = !changeable(window);
        for (QAbstractButton* b : posts + cancels) {
            if (declaredByGate(*b))
                continue;
            const bool greyed = b->property(kGreyed).toBool();
            if (grey == greyed)
                continue;
            b->setProperty(kGreyed, grey);
            b->installEventFilter(this);
            b->setEnabled(!grey);
        }
    }

private:
    static bool declaredByGate(const QAbstractButton& b) {
        for (RightsGate* gate : RightsGate::all())
            if (gate->declares(&b))
                return true;
        return false;
    }

    void shown(QWidget& w) {
        int function = WindowFunction(&w);
        if (!scopes().empty()) {
            Scope& scope = scopes().back();
            // The entry's own window takes the entry's function; what it
            // opens keeps a function it has.
            const bool entryWindow = scope.entry && !scope.shownOne;
            if (scope.function > 0 && (entryWindow || function == 0))
                function = scope.function;
            if (scope.entry)
                scope.shownOne = true;
        }
        if (function == 0)
            if (QWidget* opener = moduleWindowFrom(openerOf(&w)); opener || (opener = lastShown()))
                function = WindowFunction(opener);
        if (function == 0)
            return;
        const bool changed = WindowFunction(&w) != function;
        w.setProperty(kFunction, function);
        shownWindows().removeAll(&w);
        shownWindows().append(&w);
        if (changed)
            widgets::DataSource::rightsChanged();
        watchSources(w);
        applyPostCancel(w);
    }

    // A source that changes its state (another day, another record) may
    // change whether the window's post button can do anything.
    void watchSources(QWidget& w) {
        for (widgets::DataSource* s : widgets::DataSource::all()) {
            if (windowOf(*s) != &w || s->property("rightsClosureWatched").toBool())
                continue;
            s->setProperty("rightsClosureWatched", true);
            QPointer<QWidget> window = &w;
            connect(s, &widgets::DataSource::stateChanged, this, [this, window] {
                if (window && window->isVisible())
                    applyPostCancel(*window);
            });
        }
    }
};

ClosureGuard& guard() {
    static ClosureGuard instance;
    return instance;
}

} // namespace

void InstallRightsClosure() {
    static WindowWatch* watch = nullptr;
    if (!watch) {
        watch = new WindowWatch;
        QCoreApplication::instance()->installEventFilter(watch);
    }
    table::setWriteGuard(&guard());
    widgets::DataSource::setDefaultRights(
        {[](const widgets::DataSource& source, widgets::EditAction action) {
             const auto need = sourceNeed(source, action);
             return !need || Holds(*need);
         },
         [](const widgets::DataSource& source, widgets::EditAction action) {
             if (const auto need = sourceNeed(source, action))
                 RequireRight(*need);
         }});
    // A refusal a grid or field reached is the gate's information box.
    widgets::setInfoPresenter([](QWidget*, const QString& message) { ShowInfo(message); });
    SetModuleOpening([](const ModuleEntry& entry, const std::function<void()>& open) {
        const WindowFunctionScope windows(entry.right, true);
        open();
    });
}

void RemoveRightsClosure() {
    table::WriteGuard* installed = table::setWriteGuard(nullptr);
    if (installed != &guard()) {
        table::setWriteGuard(installed);
        return;
    }
    widgets::DataSource::setDefaultRights({});
    widgets::setInfoPresenter({});
    SetModuleOpening({});
    shownWindows().clear();
    permittedLog().clear();
}

int WindowFunction(const QWidget* window) {
    return window ? window->property(kFunction).toInt() : 0;
}

void SetWindowFunction(QWidget& window, int function) {
    window.setProperty(kFunction, function);
    widgets::DataSource::rightsChanged();
}

QWidget* CurrentModuleWindow() {
    QWidget* last = lastShown();
    if (!last)
        return nullptr;
    QWidget* active = QApplication::activeModalWidget();
    if (!active)
        active = QApplication::activeWindow();
    for (QWidget* w = active; w; w = openerOf(w))
        if (WindowFunction(w) > 0 && w->isVisible())
            return w;
    // Not in a module window (a box, the main window while a form opens
    // beside it): the one shown last.
    return last;
}

WindowFunctionScope::WindowFunctionScope(int function, bool entry) {
    scopes().push_back({function, entry});
}

WindowFunctionScope::~WindowFunctionScope() {
    scopes().pop_back();
}

PermittedWrites::PermittedWrites(FunctionRight need) {
    permits().push_back({need, CurrentModuleWindow()});
}

PermittedWrites::~PermittedWrites() {
    permits().pop_back();
}

QList<PermittedWrite> TakePermittedWrites() {
    return std::exchange(permittedLog(), {});
}
