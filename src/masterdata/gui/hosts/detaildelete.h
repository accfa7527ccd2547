#pragma once

#include <QString>
#include <QStringList>

class TF_ListForm;

namespace table {
class Table;
}
namespace widgets {
class DataSource;
}

// How the delete question of a master-detail window names a detail row: the
// master stays highlighted in the list beside the grid, and "den Datensatz"
// would leave the user guessing which of the two goes.
struct DetailRowName {
    QString kind;       // with its article: "die Tätigkeit"
    QStringList fields; // the first that holds a text names the row
    QString from;       // what the row leaves: "aus dem Objekt"; may be empty
};

// "Möchten Sie die Tätigkeit „Fenster“ aus dem Objekt löschen?"; a row
// without a name (one still being added) is named by its kind alone.
QString DetailDeleteQuestion(table::Table& rows, const DetailRowName& name);

// Every delete of the source's rows (Ctrl+Entf, the navigator bound to the
// grid) passes the form's delete right and then that question.
void GuardDetailDeletes(TF_ListForm& form, widgets::DataSource& rows, DetailRowName name);
