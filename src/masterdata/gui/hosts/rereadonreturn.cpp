/*
 * Watches a form through an event filter: hiding or losing activation marks it away, and showing
 * or activating it again refreshes the open tables of its grids once. When an edit blocks that,
 * the form stays away and each grid source's stateChanged is connected to retry. The connection is
 * queued and unique, so repeated blocked tries add no duplicates.
 */
#include "masterdata/gui/hosts/rereadonreturn.h"

#include "platform/table/table.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/typedinput.h"
#include "platform/widgets/userprompts.h"

#include <QEvent>
#include <QList>
#include <QWidget>

// Parented to the form, so it is deleted with it.
RereadOnReturn::RereadOnReturn(QWidget& form) : QObject(&form), m_form(form) {
    form.installEventFilter(this);
}

bool RereadOnReturn::reread(QWidget& form) {
    if (widgets::HoldsUntakenInput(form))
        return false;
    QList<table::Table*> tables;
    // Two grids over one table refresh it once. Any table in edit stops the whole call before a
    // single refresh, so either all tables are read again or none.
    for (const widgets::DataGrid* grid : form.findChildren<widgets::DataGrid*>()) {
        table::Table& t = grid->source().table();
        if (!t.isOpen() || tables.contains(&t))
            continue;
        // A detail row being edited belongs to its master's record: both stay.
        if (t.isEditing())
            return false;
        tables.append(&t);
    }
    for (table::Table* t : std::as_const(tables))
        t->refresh();
    return true;
}

void RereadOnReturn::readIfBack() {
    if (!m_away || !m_form.isVisible())
        return;
    // m_away turns false only when reread ran to its end and returned true.
    widgets::guarded(&m_form, [this] { m_away = !reread(m_form); });
    if (!m_away)
        return;
    // Once the edit in the way is stored or cancelled; queued, so that the
    // rules running after a post are through first.
    for (const widgets::DataGrid* grid : m_form.findChildren<widgets::DataGrid*>())
        connect(&grid->source(), &widgets::DataSource::stateChanged, this,
                &RereadOnReturn::readIfBack,
                Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
}

bool RereadOnReturn::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &m_form)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Hide:
        m_away = true;
        break;
    case QEvent::ActivationChange:
        if (m_form.isActiveWindow())
            readIfBack();
        else
            m_away = true;
        break;
    case QEvent::Show:
        readIfBack();
        break;
    default:
        break;
    }
    // Events are never consumed; the form still receives them.
    return QObject::eventFilter(watched, event);
}
