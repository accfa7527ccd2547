#include "platform/widgets/pendingrows.h"

#include "platform/errors.h"
#include "platform/table/table.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/pendinginputguard.h"
#include "platform/widgets/userprompts.h"

#include <QWidget>
#include <algorithm>

namespace widgets {

QList<table::Table*> PendingDetailRows(QWidget& window, const table::Table* own) {
    for (DataGrid* grid : window.findChildren<DataGrid*>())
        grid->commitEdit();
    QList<table::Table*> pending;
    for (DataSource* source : DataSource::all()) {
        const QWidget* shown = source->boundWidget();
        if (!shown || shown->window() != &window)
            continue;
        table::Table& t = source->table();
        if (&t != own && t.master() && t.isOpen() && t.isEditing() && !pending.contains(&t))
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

void DropPendingRows(const QList<table::Table*>& tables) {
    for (table::Table* t : tables)
        if (t->isOpen())
            t->cancel();
}

QList<table::Table*> ShownPendingRows(const QWidget& window) {
    QList<std::pair<int, table::Table*>> found;
    for (DataSource* source : DataSource::all()) {
        const QWidget* shown = source->boundWidget();
        table::Table& t = source->table();
        if (!shown || shown->window() != &window || !t.isOpen() || !t.isEditing())
            continue;
        int depth = 0;
        for (const table::Table* m = t.master(); m; m = m->master())
            ++depth;
        if (std::none_of(found.cbegin(), found.cend(),
                         [&t](const auto& entry) { return entry.second == &t; }))
            found.append({depth, &t});
    }
    // A detail goes before its master: a master's cancel must not find its
    // rows still pending.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<table::Table*> tables;
    for (const auto& entry : std::as_const(found))
        tables.append(entry.second);
    return tables;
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

} // namespace widgets
