#include "masterdata/gui/hosts/detailfocus.h"

#include "masterdata/gui/hosts/tf_tableform.h"
#include "platform/table/table.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datasource.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QPalette>

DetailFocus::DetailFocus(TF_TableForm& form, widgets::DataSource& source, widgets::DataGrid& grid)
    : QObject(&form), m_form(form), m_source(source), m_grid(grid) {
    watch(grid);
}

DetailFocus::~DetailFocus() = default;

void DetailFocus::watch(QWidget& control) {
    control.installEventFilter(this);
    m_controls.append(&control);
}

bool DetailFocus::borrows(const QWidget* next) const {
    if (!next)
        return false;
    for (const QPointer<QWidget>& control : m_controls)
        if (control && (control == next || control->isAncestorOf(next)))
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
    m_form.bindActions(nullptr);
    m_grid.setGridColor(QApplication::palette().color(QPalette::Base));
    m_hold.leave();
}

bool DetailFocus::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (!m_borrowers.contains(watched))
            enter();
    } else if (event->type() == QEvent::FocusOut) {
        // A modal editor, a menu or another window only borrows the focus; the
        // hold ends when the focus moves on within the form. The focus widget
        // is already the one that gets the focus.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return QObject::eventFilter(watched, event);
        QWidget* next = QApplication::focusWidget();
        if (m_hold.holding() && borrows(next)) {
            if (!m_controls.contains(next) && !m_borrowers.contains(next)) {
                m_borrowers.insert(next);
                next->installEventFilter(this);
                connect(next, &QObject::destroyed, this,
                        [this](QObject* gone) { m_borrowers.remove(gone); });
            }
        } else {
            leave();
        }
    }
    return QObject::eventFilter(watched, event);
}
