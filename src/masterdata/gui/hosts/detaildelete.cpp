#include "masterdata/gui/hosts/detaildelete.h"

#include "core/data/dbhelpers.h"
#include "masterdata/gui/hosts/tf_listform.h"
#include "platform/table/table.h"
#include "platform/widgets/datasource.h"

using namespace Qt::StringLiterals;

QString DetailDeleteQuestion(table::Table& rows, const DetailRowName& name) {
    QString what = name.kind;
    if (rows.isOpen() && !rows.isEmpty())
        for (const QString& field : name.fields)
            if (const QString text = FieldText(rows, field).trimmed(); !text.isEmpty()) {
                what += u" „"_s + text + u'“';
                break;
            }
    if (!name.from.isEmpty())
        what += u' ' + name.from;
    return u"Möchten Sie %1 löschen?"_s.arg(what);
}

void GuardDetailDeletes(TF_ListForm& form, widgets::DataSource& rows, DetailRowName name) {
    rows.setDeleteGuard([&form, &table = rows.table(), name = std::move(name)] {
        form.guardDelete(table, DetailDeleteQuestion(table, name));
    });
}
