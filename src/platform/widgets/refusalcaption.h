#pragma once

#include <QString>

class QWidget;

namespace table {
class TableError;
}

namespace widgets {

// A refusal as a window shows it: a field that the table layer names by its
// name (a value refused when the record is stored) is named as the user knows
// it there, by the caption of the box bound to it or by the title of the grid
// column showing it; the message stays as raised where the window has neither.
QString RefusalNamingField(const QWidget* within, const table::TableError& error);

} // namespace widgets
