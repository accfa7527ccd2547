#include "platform/widgets/pendingrows.h"

#include "platform/table/table.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datasource.h"

#include <QWidget>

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

} // namespace widgets
