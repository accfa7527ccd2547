#include "core/gui/rightsgate.h"

#include "core/gui/rightsclosure.h"
#include "platform/table/table.h"
#include "platform/table/values.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbnavigator.h"
#include "platform/widgets/userprompts.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QShortcut>
#include <QToolButton>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

QList<RightsGate*>& liveGates() {
    static QList<RightsGate*> gates;
    return gates;
}

const char* const kWindowHides = "rightsGateWindowHides";
const char* const kGateHid = "rightsGateHid";

QString plainCaption(QString caption) {
    caption.remove(u'&');
    return caption.trimmed();
}

} // namespace

RightsGate::RightsGate(QWidget& window) : QObject(&window) {
    setObjectName(u"rightsGate"_s);
    liveGates().append(this);
}

RightsGate::~RightsGate() {
    liveGates().removeOne(this);
}

RightsGate& RightsGate::of(QWidget& window) {
    if (auto* gate = window.findChild<RightsGate*>(u"rightsGate"_s, Qt::FindDirectChildrenOnly))
        return *gate;
    return *new RightsGate(window);
}

QList<RightsGate*> RightsGate::all() {
    return liveGates();
}

QWidget& RightsGate::window() const {
    return *static_cast<QWidget*>(parent());
}

void RightsGate::checked(FunctionRight need, const std::function<void()>& action) {
    if (!CheckFunctionRight(need))
        return;
    const PermittedWrites onBehalf(need);
    const WindowFunctionScope windows(need.function, false);
    action();
}

void RightsGate::button(QAbstractButton* button, FunctionRight need, std::function<void()> action,
                        Absent absent) {
    auto run = [need, action = std::move(action)] { checked(need, action); };
    connect(button, &QAbstractButton::clicked, this, run);
    button->installEventFilter(this);
    add({plainCaption(button->text()), need, Kind::Button, absent, button, run});
}

void RightsGate::action(QAction* action, FunctionRight need, std::function<void()> run,
                        Absent absent) {
    auto gated = [need, run = std::move(run)] { checked(need, run); };
    connect(action, &QAction::triggered, this, gated);
    // The window may show or enable the entry again for reasons of its own.
    connect(action, &QAction::changed, this, [this, action] {
        if (const Entry* e = entryOf(action))
            applyTo(*e);
    });
    add({plainCaption(action->text()), need, Kind::Action, absent, action, gated});
}

QShortcut* RightsGate::key(const QKeySequence& key, FunctionRight need, std::function<void()> run,
                           const QString& name) {
    auto* shortcut = new QShortcut(key, &window());
    shortcut->setContext(Qt::WindowShortcut);
    auto gated = [need, run = std::move(run)] { checked(need, run); };
    connect(shortcut, &QShortcut::activated, this, gated);
    add({name.isEmpty() ? key.toString(QKeySequence::NativeText) : name, need, Kind::Key,
         Absent::Hide, shortcut, gated});
    return shortcut;
}

void RightsGate::declare(const QString& name, FunctionRight need, QObject* control,
                         std::function<void()> reach, Absent absent) {
    if (auto* w = qobject_cast<QWidget*>(control))
        w->installEventFilter(this);
    if (auto* a = qobject_cast<QAction*>(control))
        connect(a, &QAction::changed, this, [this, a] {
            if (const Entry* e = entryOf(a))
                applyTo(*e);
        });
    add({name, need, Kind::Declared, absent, control, std::move(reach)});
}

void RightsGate::dataSource(widgets::DataSource& source, int function,
                            widgets::DbNavigator* navigator) {
    dataSource(source, rightsOf(function), navigator);
}

RightsGate::SourceRights RightsGate::rightsOf(int function) {
    return {EditRightOf(function), CreateRightOf(function), DeleteRightOf(function)};
}

void RightsGate::guardSource(widgets::DataSource& source, int function) {
    guardSource(source, rightsOf(function));
}

namespace {

// The right an action on a source's records needs.
FunctionRight needOf(const RightsGate::SourceRights& rights, widgets::EditAction action) {
    switch (action) {
    case widgets::EditAction::Insert:
        return rights.insert;
    case widgets::EditAction::Delete:
        return rights.remove;
    case widgets::EditAction::Edit:
        break;
    }
    return rights.edit;
}

} // namespace

void RightsGate::guardSource(widgets::DataSource& source, const SourceRights& rights) {
    using widgets::EditAction;
    source.setRightsCheck([rights](EditAction action) { return Holds(needOf(rights, action)); });
    source.setRightsRefusal([rights](EditAction action) {
        const FunctionRight need = needOf(rights, action);
        if (need == NotHere)
            widgets::RefuseInThisList(action);
        RequireRight(need);
    });
}

void RightsGate::dataSource(widgets::DataSource& source, const SourceRights& rights,
                            widgets::DbNavigator* navigator) {
    using widgets::DbNavigator;
    using widgets::EditAction;
    guardSource(source, rights);
    struct Step {
        EditAction action;
        const char* name;
        void (widgets::DataSource::*run)();
        DbNavigator::Button button;
    };
    static const Step steps[] = {
        {EditAction::Edit, "Ändern", &widgets::DataSource::startEdit, DbNavigator::Edit},
        {EditAction::Insert, "Einfg", &widgets::DataSource::insert, DbNavigator::Insert},
        {EditAction::Delete, "Entf", &widgets::DataSource::deleteRecord, DbNavigator::Delete},
    };
    QPointer<widgets::DataSource> live = &source;
    QPointer<DbNavigator> nav = navigator;
    const QString table = source.table().tableName();
    for (const Step& step : steps) {
        auto reach = [this, live, nav, step] {
            if (nav)
                nav->click(step.button);
            else if (live)
                widgets::guarded(&window(), [&] { (live.data()->*step.run)(); });
        };
        QObject* control = nullptr;
        if (navigator) {
            control = navigator->button(step.button);
            control->installEventFilter(this);
        }
        add({u"%1 (%2)"_s.arg(QString::fromUtf8(step.name), table), needOf(rights, step.action),
             Kind::Declared, Absent::Grey, control, reach});
    }
}

void RightsGate::marking(const Marking& marking, QObject* control, std::function<void()> reach,
                         widgets::DataSource* source) {
    m_markings.append(marking);
    if (source) {
        const FunctionRight serves = marking.serves;
        source->setMarking({marking.field, [serves] { return Holds(serves); },
                            [serves] { RequireRight(serves); }});
    }
    if (auto* w = qobject_cast<QWidget*>(control))
        w->installEventFilter(this);
    add({u"Markieren (%1)"_s.arg(marking.field), marking.serves, Kind::Declared, Absent::Hide,
         control, std::move(reach)});
}

const RightsGate::Marking* RightsGate::markingOf(const QString& table) const {
    const QString name = table::physicalName(table);
    for (const Marking& m : m_markings)
        if (table::physicalName(m.table).compare(name, Qt::CaseInsensitive) == 0)
            return &m;
    return nullptr;
}

void RightsGate::setShownByWindow(QWidget& control, bool shown) {
    control.setProperty(kWindowHides, !shown);
    control.setVisible(shown && !control.property(kGateHid).toBool());
}

void RightsGate::add(Entry entry) {
    m_entries.append(std::move(entry));
    applyTo(m_entries.constLast());
}

void RightsGate::apply() {
    for (const Entry& e : std::as_const(m_entries))
        applyTo(e);
}

namespace {

// A control greyed for a missing right says which in its tooltip, as the
// main window's entries do; given back, it shows its own tooltip again.
void tellWhyGreyed(QObject& control, const QString& refusal) {
    const char* const own = "rightsGateOwnToolTip";
    const auto setTip = [&control](const QString& tip) {
        if (auto* w = qobject_cast<QWidget*>(&control))
            w->setToolTip(tip);
        else if (auto* a = qobject_cast<QAction*>(&control))
            a->setToolTip(tip);
    };
    const auto tipNow = [&control] {
        if (auto* w = qobject_cast<QWidget*>(&control))
            return w->toolTip();
        if (auto* a = qobject_cast<QAction*>(&control))
            return a->toolTip();
        return QString();
    };
    if (!refusal.isEmpty()) {
        if (!control.property(own).isValid())
            control.setProperty(own, tipNow());
        setTip(QString(refusal).replace(u'\r', u'\n'));
    } else if (control.property(own).isValid()) {
        setTip(control.property(own).toString());
        control.setProperty(own, QVariant());
    }
}

} // namespace

void RightsGate::applyTo(const Entry& entry) {
    if (!entry.control || entry.kind == Kind::Key)
        return;
    const bool held = Holds(entry.need);
    // Only a control the gate took away is given back: the window decides
    // about the rest.
    const char* mark = entry.absent == Absent::Hide ? kGateHid : "rightsGateGreyed";
    QObject* c = entry.control;
    const bool taken = c->property(mark).toBool();
    if (held && !taken)
        return;
    c->setProperty(mark, !held);
    if (entry.absent == Absent::Grey)
        tellWhyGreyed(*c, held ? QString() : RefusalText(entry.need));
    if (auto* w = qobject_cast<QWidget*>(c)) {
        if (entry.absent == Absent::Hide) {
            const bool shown = held && !w->property(kWindowHides).toBool();
            if (w->isHidden() == !shown)
                return;
            w->setVisible(shown);
        } else if (w->isEnabled() != held) {
            w->setEnabled(held);
        }
    } else if (auto* a = qobject_cast<QAction*>(c)) {
        if (entry.absent == Absent::Hide) {
            if (a->isVisible() != held)
                a->setVisible(held);
        } else if (a->isEnabled() != held) {
            a->setEnabled(held);
        }
    }
}

const RightsGate::Entry* RightsGate::entryOf(const QObject* control) const {
    for (const Entry& e : m_entries)
        if (e.control == control)
            return &e;
    return nullptr;
}

bool RightsGate::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::ShowToParent || type == QEvent::EnabledChange)
        if (const Entry* e = entryOf(watched))
            if (!Holds(e->need))
                applyTo(*e);
    return QObject::eventFilter(watched, event);
}
