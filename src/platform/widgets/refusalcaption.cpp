#include "platform/widgets/refusalcaption.h"

#include "platform/table/tableerror.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datagridmodel.h"
#include "platform/widgets/fieldlink.h"
#include "platform/widgets/typedinput.h"

#include <QWidget>

namespace widgets {

QString RefusalNamingField(const QWidget* within, const table::TableError& error) {
    const QString& field = error.fieldName();
    const QWidget* window = within ? within->window() : nullptr;
    if (field.isEmpty() || !window)
        return error.message();
    for (const FieldLink* link : window->findChildren<FieldLink*>()) {
        const auto* box = qobject_cast<const QWidget*>(link->parent());
        if (!box || link->fieldName().compare(field, Qt::CaseInsensitive) != 0)
            continue;
        if (const QString caption = FieldCaption(*box); !caption.isEmpty())
            return error.namingField(caption);
    }
    for (const DataGrid* grid : window->findChildren<DataGrid*>()) {
        const int column = grid->gridModel().columnOf(field);
        if (column < 0)
            continue;
        if (const QString title = grid->gridModel().headerData(column, Qt::Horizontal).toString();
            !title.isEmpty())
            return error.namingField(title);
    }
    return error.message();
}

} // namespace widgets
