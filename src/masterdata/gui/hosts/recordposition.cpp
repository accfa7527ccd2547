/*
 * Adds two monospaced labels to a table form's top row and keeps them showing the form table's
 * record count and current record number. They refresh on the data source's record, view and state
 * signals.
 */
#include "masterdata/gui/hosts/recordposition.h"

#include "masterdata/gui/hosts/tf_tableform.h"
#include "platform/table/table.h"
#include "platform/widgets/datasource.h"

#include <QHBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

QLabel* positionLabel(TF_TableForm& form, const QString& name) {
    auto* label = new QLabel(&form);
    label->setObjectName(name);
    label->setFont(QFont(u"Courier New"_s));
    // Beside the navigator's buttons, before the row's stretch.
    QHBoxLayout& row = form.topRow();
    // Without a spacer the label goes at the end of the row.
    int at = row.count();
    for (int i = 0; i < row.count(); ++i)
        if (row.itemAt(i)->spacerItem()) {
            at = i;
            break;
        }
    row.insertWidget(at, label);
    return label;
}

} // namespace

void AddRecordPosition(TF_TableForm& form) {
    QLabel* count = positionLabel(form, u"lbRecordCount"_s);
    QLabel* number = positionLabel(form, u"lbRecordNo"_s);
    // A closed table shows 0 in both labels. A field width of 5 right-aligns, so 42 reads
    // "Datensätze:    42".
    const auto show = [&form, count, number] {
        table::Table& t = form.table();
        const bool open = t.isOpen();
        count->setText(u"Datensätze: %1"_s.arg(open ? t.recordCount() : 0, 5));
        number->setText(u"Satznummer: %1"_s.arg(open ? t.recNo() : 0, 5));
    };
    for (auto signal : {&widgets::DataSource::recordChanged, &widgets::DataSource::viewChanged,
                        &widgets::DataSource::stateChanged})
        QObject::connect(&form.source(), signal, count, show);
    // The first fill, since no signal comes until the table changes.
    show();
}
