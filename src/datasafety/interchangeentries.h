#pragma once

#include "core/rights/functionright.h"

#include <QList>
#include <QString>

struct ImportDefinition;

// "Import-Export-Menü": its "exportieren" is the right to import and export,
// its "ändern" the right to change the definitions and the files they name.
inline constexpr int kInterchangeFunction = 54;

// Every entry of the menu "Import/Export", in menu order, with the rights it
// needs. The menu shows an entry live only to a user who holds every one of
// them, and the entry checks them again before anything else: before the
// backup question and before the shipped definitions are written.
struct InterchangeEntry {
    enum class Kind {
        Import,           // a definition-driven import of master data
        ImportFile,       // sets the data file of an import definition
        Definition,       // edits an import or export definition
        CustomerExport,   // the customers the customer list shows, into a text file
        ExportPath,       // sets the output directory of an export definition
        AccountingExport, // a bookkeeping or payroll export
        ExportForm,       // the general data export
        Datev,            // the DATEV export
    };
    QString submenu; // empty: the menu itself
    QString caption;
    Kind kind = Kind::Import;
    QList<FunctionRight> needs;
    QString definitionFile; // inside the import/export directory
    QString outputFile;     // export paths: the file name the chosen directory gets
    int import = -1;        // imports and their entries: the index in ImportDefinitions()
    bool separatorAfter = false;
};
const QList<InterchangeEntry>& InterchangeEntries();
// nullptr for a caption no entry has.
const InterchangeEntry* FindInterchangeEntry(const QString& caption);
// The definition of an import entry; raises DbError for any other.
const ImportDefinition& ImportDefinitionOf(const InterchangeEntry& entry);

// An import needs the import/export right and, for the records it changes or
// adds, the edit or the create right of its target's function; which of the
// two it needs is known only record by record (ImportWriteRights).
QList<FunctionRight> ImportNeeds(int targetFunction);

// What an import may write: an existing record is changed only with the
// target's edit right, a new one added only with its create right.
struct ImportWriteRights {
    FunctionRight update;
    FunctionRight append;
};
ImportWriteRights ImportWriteRightsOf(int targetFunction);
// The function of the records an import into a table of the data module
// ("TabKunden") writes; 0, a function nobody holds, for a table no import
// entry names.
int ImportTargetFunction(const QString& table);
