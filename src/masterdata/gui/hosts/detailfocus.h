#pragma once

#include "core/data/timerworkpause.h"

#include <QList>
#include <QObject>
#include <QPointer>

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
// its controls (or a cell editor of its grid) has the focus, the form's
// navigator, "Überneh&men" and "&Abbrechen" work on it, its grid is drawn in
// the tooltip colour and the data module's timer work is held off; the focus
// moving on within the form gives all of it back, so that the buttons act on
// the list the user went to last. A box, a menu or another window only
// borrows the focus; the grid's own cell editor keeps the hold: the row is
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

private:
    void focusMovedTo(QWidget* now);
    // Whether the widget is one of the controls or inside one (a cell editor).
    bool holds(const QWidget* widget) const;
    TF_TableForm& m_form;
    widgets::DataSource& m_source;
    widgets::DataGrid& m_grid;
    TimerWorkHold m_hold;
    QList<QPointer<QWidget>> m_controls;
};
