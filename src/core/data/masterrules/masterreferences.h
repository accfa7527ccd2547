#pragma once

#include <QString>
#include <vector>

class TDataModule1;

namespace table {
class Field;
class Table;
} // namespace table

// The fields of the master tables and of the documents that name a record of
// a master: the customer of an object, the cost type of an article or of an
// order's line, the staff member of a tour. A record's own window, an import
// and any other writer store such a value only while the record it names
// exists; a number that only rows kept after a delete still carry (papers,
// bookings) names no record and is refused too. 0 and an empty value name
// none and stay allowed.
struct MasterReference {
    QString file;       // "Objekte.DB"
    QString field;      // "O_Kunde"
    QString master;     // the master's table object: "TabKunden"
    bool byKey = false; // names the master's internal key instead of its number
    // Checked where it is typed into the data module's table objects, not at
    // every store: rows that runs write keep the number of a record deleted
    // since (a daily list its former employee), and are written from masters
    // whose own references are checked.
    bool typedOnly = false;
};
// Those the map of master fields declares as checked (masterfields.h).
const std::vector<MasterReference>& MasterReferences();

// Binds the references to the table layer, which checks them at every store,
// and to the data module's table objects, which refuse a value as it is typed
// (where a change rule of the table checks the field in its own words, only
// while an import runs).
void InstallMasterReferences(TDataModule1& dm);
// Lets the fields of a table object of a window's own refuse a value as it
// is typed, as the data module's do (the invoice templates' editor and list).
void BindMasterReferences(TDataModule1& dm, table::Table& t);

// Raises the refusal a reference gives a value typed into it when the
// field's value names no record of the master (a table object's name, its
// records named by number; none passes): "<field>: Mitarbeiter 102 ist
// nicht mehr vorhanden (die Nummer trägt nur noch 1 Arbeitszeit)." For a
// field whose rows belong to that master, so that no reference checks it.
void RequireMasterRecord(const table::Field& field, const QString& masterObject);
