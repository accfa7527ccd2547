#pragma once

#include "masterdata/gui/hosts/fielddecls.h"
#include "masterdata/gui/hosts/tableformdecl.h"

class QLabel;
class QWidget;

namespace table {
class Table;
}

// Column actions that several table forms share.

// The rights of the form's table are those of a function: edits need its
// "ändern", new rows "erzeugen", deletes "löschen", the print buttons (not
// the previews) "drucken". Without them the grid
// and pages are read-only and the navigator's buttons greyed, and a key or
// button reached anyway is refused naming the function (the window's rights
// gate). Run before the declaration's own setup.
void DeclareTableRights(TableFormDecl& d, int function);

// The first step of a column action that writes the row: when the user may
// not change it, the form's data source refuses (naming the right the
// window's rights gate declared) and the action ends (Abort) before any
// dialog or question.
void RequireRowEdit(TF_TableForm& form);

// A double-click's number proposal: a stored record's number is replaced
// only after `question` (empty: none) is answered "Ja"; the proposal is
// written into the record in edit, not stored.
void ProposeNumber(TF_TableForm& form, const QString& field, const QString& question,
                   const std::function<int()>& propose);

// How a date column's calendar treats a cancelled choice.
enum class CalendarCancel {
    Nothing,    // the row stays as it was
    EditAnyway, // the row goes into edit state with its old date
};

// The calendar on a date column: opens at the form's corner + (dx, dy) on
// the field's date (today when empty and todayWhenEmpty); OK puts the row
// into edit state and writes the chosen date, without posting.
ColumnAction CalendarColumn(const QString& field, int dx, int dy, bool todayWhenEmpty,
                            CalendarCancel onCancel);

// "Vorsc&hau" (tag 1) and "Dr&uck" of a list print.
QList<PrintButtonDecl> ListPrintButtons(int formType, const QString& entry);
// The same pair as the list forms caption it: "Druck" (a direct print,
// tag 0) and "Vorsc&hau".
QList<PrintButtonDecl> DruckVorschauButtons(int formType, const QString& entry);

// The navigator of forms with their own post and cancel buttons: first,
// prior, next, last, insert, delete and refresh.
QList<widgets::DbNavigator::Button> BrowseNavigator();

// An action that rewrites the form's table behind its widgets (a record copy
// on a cursor of its own): the widgets stay quiet meanwhile and show the
// table's view once afterwards.
FormActionDecl QuietTableAction(const QString& caption, std::function<void(table::Table& t)> work);
// The navigator of forms that post and cancel through it: the above with
// post and cancel before refresh.
QList<widgets::DbNavigator::Button> EditNavigator();

// The hidden label in which a form keeps a picker's last sort field, so that
// the placement can store it (name + ".Caption"); made on first use.
QLabel& HiddenSortLabel(QWidget& form, const QString& name);
