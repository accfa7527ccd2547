#include "masterdata/gui/hosts/detailfocus.h"

#include "masterdata/gui/hosts/tf_tableform.h"
#include "platform/table/table.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datasource.h"

#include <QApplication>
#include <QPalette>

DetailFocus::DetailFocus(TF_TableForm& form, widgets::DataSource& source, widgets::DataGrid& grid)
    : QObject(&form), m_form(form), m_source(source), m_grid(grid) {
    watch(grid);
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { focusMovedTo(now); });
}

DetailFocus::~DetailFocus() = default;

void DetailFocus::watch(QWidget& control) {
    m_controls.append(&control);
}

bool DetailFocus::holds(const QWidget* widget) const {
    if (!widget)
        return false;
    for (const QPointer<QWidget>& control : m_controls)
        if (control && (control == widget || control->isAncestorOf(widget)))
            return true;
    return false;
}

table::Table* DetailFocus::editedRowInSight() const {
    table::Table& t = m_source.table();
    return m_grid.isVisible() && t.isOpen() && t.isEditing() ? &t : nullptr;
}

void DetailFocus::enter() {
    m_form.bindActions(&m_source);
    m_grid.setGridColor(QApplication::palette().color(QPalette::ToolTipBase));
    m_hold.enter();
}

void DetailFocus::leave() {
    if (!m_hold.holding())
        return;
    // Another detail the focus went to may have taken the actions already.
    if (m_form.boundSource() == &m_source)
        m_form.bindActions(nullptr);
    m_grid.setGridColor(QApplication::palette().color(QPalette::Base));
    m_hold.leave();
}

void DetailFocus::focusMovedTo(QWidget* now) {
    // A form closing (or gone to the back hidden) moves the focus as it
    // takes its widgets down: nothing is bound then.
    if (!m_form.isVisible())
        return;
    // Also a cell editor its grid opened while the window was in the back
    // (the refused cell after its box) binds when the window comes back.
    if (holds(now)) {
        if (!m_hold.holding())
            enter();
        return;
    }
    if (m_hold.holding() && now && now->window() == m_form.window())
        leave();
}
