/*
 * Builds the widgets and lookups that the time-recording windows share, and tests events for them.
 * Each maker creates a named widget with its parent set, so the parent owns it. ShowGridFocus
 * colours a grid by its focus state, and AddDayRecordLookups adds the lookup fields that
 * DayRecordColumns names. The functions share no state.
 */
#include "operations/gui/zeiterfparts.h"

#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/datagui/gridservices.h"
#include "masterdata/lookupfields.h"
#include "platform/table/table.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/windowleave.h"

#include <QApplication>
#include <QDateEdit>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;

bool IsKeyPress(const QEvent* event, int key, Qt::KeyboardModifiers modifiers) {
    // The cast below is only valid after this type test.
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* k = static_cast<const QKeyEvent*>(event);
    // Modifiers must match exactly, so with the default NoModifier a Shift+Enter does not count as
    // Enter.
    return k->key() == key && k->modifiers() == modifiers;
}

QPushButton* MakeFormButton(QWidget* parent, const QString& name, const QString& caption,
                            const QString& hint) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Without this, Enter in a dialog could press the button that last had focus.
    b->setAutoDefault(false);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

QToolButton* MakeArrowButton(QWidget* parent, const QString& name, Qt::ArrowType arrow,
                             const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setArrowType(arrow);
    b->setToolTip(hint);
    return b;
}

int SelectedStaffNr() {
    table::Table& staff = DataModule1().TabPersonal();
    // The open and empty checks come first, so P_Nr is never read from a closed or empty cursor.
    return staff.isOpen() && !staff.isEmpty() ? FieldInt(staff, u"P_Nr"_s) : 0;
}

QDateEdit* MakeDayPicker(QWidget* parent) {
    auto* picker = new QDateEdit(parent);
    picker->setObjectName(u"dtpDate"_s);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(u"dddd, d. MMMM yyyy"_s);
    // The German locale fixes the weekday and month names of the format, whatever the system
    // language is.
    picker->setLocale(QLocale(QLocale::German, QLocale::Germany));
    return picker;
}

widgets::DataGrid* MakeStaffGrid(widgets::DataSource& staff, QWidget* parent) {
    auto* grid = new widgets::DataGrid(staff, parent);
    grid->setObjectName(u"GridPersonal"_s);
    grid->setColumns({{u"P_Nr"_s, u"P-Nr."_s, 6}, {u"P_Match"_s, u"Mitarbeiter-Name"_s, 20}});
    // Rows are selected whole, and cells cannot be edited in the grid itself.
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setFixedWidth(280);
    return grid;
}

QList<widgets::GridColumn> DayRecordColumns() {
    return {{u"ZeitartKurz"_s, u"Art"_s, 8, true}, {u"Z_Stunden"_s, u"Stunden"_s, 8},
            {u"Z_ObjNr"_s, u"Objekt"_s, 7},        {u"ObjektMatch"_s, u"Obj.-Bezeich"_s, 16, true},
            {u"Z_Text"_s, u"Text"_s, 18},          {u"Z_EkPreis"_s, u"Std-Satz"_s, 8},
            {u"Z_Kostart"_s, u"Kostart"_s, 7}};
}

bool ShowGridFocus(widgets::DataGrid& grid, const QEvent* event) {
    // Any other event gives false and changes nothing.
    if (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut)
        return false;
    // The focus going into a cell's editor, or to a box or another window for
    // a while, does not leave the list.
    if (event->type() == QEvent::FocusOut &&
        (grid.isAncestorOf(QApplication::focusWidget()) ||
         widgets::FocusLeavesWindow(grid, *static_cast<const QFocusEvent*>(event))))
        return true;
    // The grid's own palette holds the colour it was given last: the colours
    // come from the window around it, which keeps them.
    const QPalette& colours = grid.parentWidget() ? grid.parentWidget()->palette() : grid.palette();
    // FocusIn paints the tool-tip background and FocusOut the base colour, both taken from that
    // palette.
    SetGridColor(grid, colours.color(event->type() == QEvent::FocusIn ? QPalette::ToolTipBase
                                                                      : QPalette::Base));
    // The result is also true for a focus loss that kept the colour.
    return true;
}

void AddDayRecordLookups(table::Table& records) {
    // Both lookups read the client database by name. Z_Art is matched to ZA_Type and Z_ObjNr to
    // O_Nr.
    const QString client = u"LumoDB"_s;
    AddLookupFields(records, {{u"ZeitartKurz"_s, table::FieldType::String, 10, u"Z_Art"_s,
                               u"Zeitart.DB"_s, u"ZA_Type"_s, u"ZA_Kurztext"_s, client},
                              {u"ObjektMatch"_s, table::FieldType::String, 40, u"Z_ObjNr"_s,
                               u"Objekte.DB"_s, u"O_Nr"_s, u"O_Match"_s, client}});
}
