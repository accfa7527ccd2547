#include "platform/widgets/pendingrows.h"

#include "platform/errors.h"
#include "platform/table/field.h"
#include "platform/table/table.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/pendinginputguard.h"
#include "platform/widgets/userprompts.h"

#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <unordered_map>

namespace widgets {

namespace {

const char kSettlesOwnRows[] = "settlesOwnRows";

// The values a new record started with live with the table's handler: a
// table gone takes them along, and another made at its address starts
// without them.
std::unordered_map<const table::Table*, std::weak_ptr<QVariantList>>& newRowStarts() {
    static std::unordered_map<const table::Table*, std::weak_ptr<QVariantList>> starts;
    return starts;
}

std::shared_ptr<QVariantList> newRowStartOf(const table::Table& t) {
    const auto it = newRowStarts().find(&t);
    return it == newRowStarts().end() ? nullptr : it->second.lock();
}

QVariantList storedValues(table::Table& t) {
    QVariantList values;
    values.reserve(t.fieldCount());
    for (int i = 0; i < t.fieldCount(); ++i)
        if (const table::Field& f = t.field(i); !f.isCalculated())
            values.append(f.value());
    return values;
}

// Whether another of the rows is being added or changed under `master`.
bool holdsPendingDetail(const table::Table& master, const QList<table::Table*>& rows) {
    for (const table::Table* t : rows)
        if (t != &master && t->isOpen() && t->isEditing())
            for (const table::Table* m = t->master(); m; m = m->master())
                if (m == &master)
                    return true;
    return false;
}

// The tables, each once, the deepest detail first: a detail goes before its
// master.
QList<table::Table*> deepestFirst(const QList<table::Table*>& tables) {
    QList<std::pair<int, table::Table*>> found;
    for (table::Table* t : tables) {
        if (std::any_of(found.cbegin(), found.cend(),
                        [t](const auto& entry) { return entry.second == t; }))
            continue;
        int depth = 0;
        for (const table::Table* m = t->master(); m; m = m->master())
            ++depth;
        found.append({depth, t});
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<table::Table*> sorted;
    for (const auto& entry : std::as_const(found))
        sorted.append(entry.second);
    return sorted;
}

// Whether the table's record being added or changed is the window's: begun
// through one of its boxes or grids, or by the program. A record another
// window began on a table this one shows too (the staff shown in the time
// recording, say) is that window's to store or drop.
bool entryOf(table::Table& t, const QWidget& window) {
    const QWidget* begun = DataSource::entryWindow(t);
    return !begun || begun == &window;
}

// What the window's grids hold pending is stored as their "Übernehmen"
// stores it: a new row before the rows typed for it, a stored one after
// them. A row begun and left untouched goes instead.
void storeGridRows(const QWidget& window) {
    QList<table::Table*> shown;
    for (const DataGrid* grid : window.findChildren<DataGrid*>()) {
        // A grid whose source has gone shows nothing (it has no model).
        if (grid->window() != &window || !grid->model())
            continue;
        if (table::Table& t = grid->source().table();
            t.isOpen() && t.isEditing() && entryOf(t, window))
            shown.append(&t);
    }
    const QList<table::Table*> rows = deepestFirst(shown);
    DropUntouchedRows(rows);
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        if ((*it)->isOpen() && (*it)->state() == table::TableState::Insert)
            (*it)->post();
    for (table::Table* t : rows)
        if (t->isOpen() && t->isEditing())
            t->post();
}

} // namespace

QList<table::Table*> PendingDetailRows(QWidget& window, const table::Table* own) {
    for (DataGrid* grid : window.findChildren<DataGrid*>())
        grid->commitEdit();
    QList<table::Table*> pending;
    for (DataSource* source : DataSource::all()) {
        const QWidget* shown = source->boundWidget();
        if (!shown || shown->window() != &window)
            continue;
        table::Table& t = source->table();
        if (&t != own && t.master() && t.isOpen() && t.isEditing() && !pending.contains(&t) &&
            entryOf(t, window))
            pending.append(&t);
    }
    return pending;
}

void StorePendingRows(const QList<table::Table*>& tables) {
    for (table::Table* t : tables) {
        table::Table* top = t;
        while (top->master() && top->master()->isOpen())
            top = top->master();
        top->settle();
    }
}

QList<table::Table*> DropUntouchedRows(const QList<table::Table*>& tables) {
    const QList<table::Table*> rows = deepestFirst(tables);
    for (table::Table* t : rows)
        if (t->isOpen() && UntouchedNewRow(*t) && !holdsPendingDetail(*t, rows))
            t->cancel();
    QList<table::Table*> pending;
    for (table::Table* t : tables)
        if (t->isOpen() && t->isEditing())
            pending.append(t);
    return pending;
}

void DropPendingRows(const QList<table::Table*>& tables) {
    for (table::Table* t : tables)
        if (t->isOpen())
            t->cancel();
}

QList<table::Table*> ShownPendingRows(const QWidget& window) {
    QList<table::Table*> found;
    for (DataSource* source : DataSource::all()) {
        const QWidget* shown = source->boundWidget();
        table::Table& t = source->table();
        if (shown && shown->window() == &window && t.isOpen() && t.isEditing() &&
            entryOf(t, window))
            found.append(&t);
    }
    // A master's cancel must not find its rows still pending.
    return deepestFirst(found);
}

void TrackNewRows(table::Table& t) {
    if (newRowStartOf(t))
        return;
    auto start = std::make_shared<QVariantList>();
    newRowStarts()[&t] = start;
    t.afterInsert += [start](table::Table& self) { *start = storedValues(self); };
}

bool UntouchedNewRow(table::Table& t) {
    if (t.state() != table::TableState::Insert)
        return false;
    const std::shared_ptr<QVariantList> start = newRowStartOf(t);
    return start && !start->isEmpty() && storedValues(t) == *start;
}

bool SettledForClose(QWidget& window, const std::function<void()>& settle) {
    bool pending = false;
    const bool settled = guarded(&window, [&] {
        // A refused value stays in its box, and the window with it.
        if (!TakeInputBeforeClosing(window))
            throw Abort{};
        pending = !ShownPendingRows(window).isEmpty();
        settle();
    });

    return settled || (pending && ShownPendingRows(window).isEmpty());
}

void SettlesOwnRows(QWidget& window) {
    window.setProperty(kSettlesOwnRows, true);
}

bool ReadyToClose(QWidget& window) {
    if (window.property(kSettlesOwnRows).toBool())
        return TakeInputBeforeClosing(window);
    return SettledForClose(window, [&] { storeGridRows(window); });
}

} // namespace widgets
