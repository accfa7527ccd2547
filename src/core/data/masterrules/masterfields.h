#pragma once

#include "core/data/numbers/keptnumbers.h"
#include "core/data/recordrules.h"

#include <QList>
#include <QString>
#include <optional>
#include <vector>

// The one map of what names a master record: for every master whose number
// or key other rows hold (customers, suppliers, objects, activities, staff,
// tours, articles, emergency services, cost types), every field of the
// schema that holds it, with what a renumber does to its rows, what a
// delete does, whether its rows keep the number against reuse and whether
// a store checks it. The renumber and its question, the delete and its
// question, the kept-number inventory and the store checks all read it.

// How a field names the master.
enum class MasterNaming {
    Number,        // its number (integer or, for articles, text)
    Key,           // its internal key, never given again: a renumber leaves it right
    LeadingNumber, // a text that starts with its number: "<number> <search word>"
    NumberText,    // its integer number as a text of digits: an activity's "Art./Lst-Nr."
};

// The rows of a table that name the master where its field names one of
// several masters by what the row is: a line names an activity or an
// article as its kind (S_PosTyp) says.
struct RowKind {
    QString field;    // "S_PosTyp"
    QList<int> kinds; // the kinds that name the master
    int nullAs = 0;   // the kind of a row whose field is null
    bool all = false; // every kind but those listed names it (they name others, or nothing)
    // Rows of freeKind name it as well where originField holds one of
    // origins (null as 0): what they were made from. Empty: they do not.
    QString originField;
    QList<int> origins;
    int freeKind = 0;
    // The same test in SQL over the row's table.
    QString sql() const;
    bool holds(table::Table& row) const;
};

// Whether a store checks that the value names an existing record.
enum class StoreCheck {
    None,
    Always, // every store, by whoever writes the row
    // Only where the value is typed into the data module's table objects:
    // runs copy papers and lines as they were written, with the number of a
    // record deleted since.
    Typed,
};

struct MasterField {
    QString master; // the master's table object: "TabKunden"
    QString file;   // "Objekte.DB"
    QString field;  // "O_Kunde"
    MasterNaming naming = MasterNaming::Number;
    // A renumber carries the rows (those its `only` picks, else all) onto the
    // new number; none: they keep the number they recorded (printed papers,
    // the booking journal), or the field names the key.
    std::optional<CascadeStep> renumber;
    // A delete deletes the rows, sets the field to 0 or deletes them through
    // the shared object; none: the rows stay with the number.
    std::optional<CascadeStep> onDelete;
    // The delete step runs after every delete, also when the question is not asked.
    bool onEveryDelete = false;
    // Rows that keep a deleted (or, where not carried, a renumbered)
    // record's number: how they are named and counted. While they carry a
    // number no record holds it is not given again.
    std::vector<KeptRows> kept;
    StoreCheck check = StoreCheck::None;
    // Only rows of this kind name the master; none: every row does.
    std::optional<RowKind> kind;
};

// A field whose name looks like a master's but that names none, and why.
struct FieldNamingNoMaster {
    QString file, field, why;
};

const std::vector<MasterField>& MasterFields();
const std::vector<FieldNamingNoMaster>& FieldsNamingNoMaster();

// What the map says of one master, in the order it declares the fields.
std::vector<CascadeStep> RenumberStepsOf(const QString& master);
// everyDelete: the steps that run after every delete, else the others.
std::vector<CascadeStep> DeleteStepsOf(const QString& master, bool everyDelete);
std::vector<KeptRows> KeptRowsOf(const QString& master);
