#pragma once

#include "core/data/timerworkpause.h"

#include <QObject>
#include <QPointer>
#include <QSet>

class TF_TableForm;
class QWidget;

namespace table {
class Table;
}
namespace widgets {
class DataGrid;
class DataSource;
} // namespace widgets

// A detail table of a list form with its own grid and fields: while one of
// its controls has the focus, the form's navigator, "Überneh&men" and
// "&Abbrechen" work on it, its grid is drawn in the tooltip colour and the
// data module's timer work is held off; leaving gives all of it back. The
// focus going on to the grid's own cell editor does not leave: the row is
// still being edited here, and "Überneh&men" (which takes no focus) posts it.
class DetailFocus : public QObject {
    Q_OBJECT
public:
    DetailFocus(TF_TableForm& form, widgets::DataSource& source, widgets::DataGrid& grid);
    ~DetailFocus() override;
    void watch(QWidget& control);
    bool bound() const { return m_hold.holding(); }
    // The row of the grid in front that is being edited, bound or not (a
    // button that took the focus unbinds it); nullptr when there is none.
    table::Table* editedRowInSight() const;
    void enter();
    void leave();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether the focus going to that widget keeps the hold.
    bool borrows(const QWidget* next) const;
    TF_TableForm& m_form;
    widgets::DataSource& m_source;
    widgets::DataGrid& m_grid;
    TimerWorkHold m_hold;
    QList<QPointer<QWidget>> m_controls;
    // Cell editors the focus went to while holding: their leaving is
    // watched, their getting the focus binds nothing.
    QSet<QObject*> m_borrowers;
};
