/*
 * Builds the menu's entry table once, on first use, and answers lookups into it by caption, by
 * import index and by table. Each import definition yields three entries in a row: the import, its
 * data file and its definition. After them come the customer export, the general export, three
 * entries for each bookkeeping or payroll export, and the DATEV entry last. The rights lists are
 * shared constants, so entries of one kind ask for exactly the same rights.
 */
#include "datasafety/interchangeentries.h"

#include "core/importdefinitions.h"
#include "datasafety/accounting/accountingexports.h"
#include "platform/errors.h"

using namespace Qt::StringLiterals;
using Kind = InterchangeEntry::Kind;

namespace {

const QString kGeneral = u"Allgemeine Schnittstellen"_s;
const QString kKhk = u"Schnittstellen zu KHK-Software"_s;
const QString kLexware = u"Schnittstellen zu Lexware-Software"_s;

// Exporting needs the export right of the import/export function. Setting a data file or output
// path, or editing a definition, needs its edit right.
const QList<FunctionRight> kExporting = {ExportRightOf(kInterchangeFunction)};
const QList<FunctionRight> kChangingDefinitions = {EditRightOf(kInterchangeFunction)};

// A bookkeeping or payroll export with the entries that set its output
// directory and edit its definition; files and captions of the export itself
// come from its own table.
struct AccountingCaptions {
    QString submenu;
    QString exportEntry;
    QString pathEntry;
    QString definitionEntry;
};

QList<InterchangeEntry> buildEntries() {
    QList<InterchangeEntry> entries;
    const QList<ImportDefinition>& imports = ImportDefinitions();
    // The loop index is stored in all three entries of a definition, so ImportDefinitionOf can
    // find the definition again. The definition entry closes the group with a separator.
    for (int i = 0; i < imports.size(); ++i) {
        const ImportDefinition& def = imports.at(i);
        // The import's rights come from its target function, so two imports into different tables
        // can need different rights.
        entries.append({kGeneral, def.entry, Kind::Import, ImportNeeds(def.function),
                        def.definitionFile, def.dataFile, i});
        entries.append({kGeneral,
                        def.fileEntry,
                        Kind::ImportFile,
                        kChangingDefinitions,
                        def.definitionFile,
                        {},
                        i});
        entries.append({kGeneral,
                        def.definitionEntry,
                        Kind::Definition,
                        kChangingDefinitions,
                        def.definitionFile,
                        {},
                        i,
                        true});
    }
    entries.append({kGeneral, u"Kundenexport in ASCII-Datei"_s, Kind::CustomerExport, kExporting,
                    u"Kunden.exp"_s, u"Kunden.out"_s});
    entries.append({kGeneral, u"Kundenexport-Datei einstellen"_s, Kind::ExportPath,
                    kChangingDefinitions, u"Kunden.exp"_s, u"Kunden.txt"_s});
    entries.append({kGeneral, u"Kundenexport-Definitionen bearbeiten"_s, Kind::Definition,
                    kChangingDefinitions, u"Kunden.exp"_s});
    entries.append({kGeneral, u"Allgemeiner Datenexport"_s, Kind::ExportForm, kExporting});

    // Seven exports in menu order. Each export caption is also the key that AccountingExportOf
    // looks up the definition and output file by.
    const AccountingCaptions accounting[] = {
        {kKhk, u"Rechnungsexport -> KHK-Fibu"_s, u"Exportpfad für KHK-Fibu einstellen"_s,
         u"Fibu-Exportdefinitionen für KHK bearbeiten"_s},
        {kKhk, u"Debitorenexport -> KHK-Fibu"_s, u"Exportpfad für KHK Debitoren einstellen"_s,
         u"Debitoren-Exportdefinitionen bearbeiten"_s},
        {kLexware, u"Rechnungsexport -> Lexware-Fibu"_s, u"Exportpfad für Lexware einstellen"_s,
         u"Exportdefinitionen für Lexware bearbeiten"_s},
        {kLexware, u"Debitorenexport->Lexware-Fibu"_s,
         u"Exportpfad für Lexware-Debitoren einstellen"_s,
         u"Debitoren Exportdefinitionen bearbeiten"_s},
        {kLexware, u"Kreditorenexport->Lexware-Fibu"_s,
         u"Exportpfad für Lexware-Kreditoren einstellen"_s,
         u"Kreditoren Exportdefinitionen bearbeiten"_s},
        {kLexware, u"Personaldaten ->Lexware Lohn+Gehalt"_s,
         u"Exportpfad für Lexware Personalexport einstellen"_s,
         u"Personal Exportdefinitionen bearbeiten"_s},
        {kLexware, u"Arbeitszeiten -> Lexware Lohn+Gehalt"_s,
         u"Exportpfad für Lexware Lohndatenexport einstellen"_s,
         u"Lohndaten Exportdefinitionen bearbeiten"_s},
    };
    for (const AccountingCaptions& c : accounting) {
        const AccountingExport& job = AccountingExportOf(c.exportEntry);
        entries.append({c.submenu, c.exportEntry, Kind::AccountingExport, kExporting,
                        job.definitionFile, job.outputFile});
        entries.append({c.submenu, c.pathEntry, Kind::ExportPath, kChangingDefinitions,
                        job.definitionFile, job.outputFile});
        // The definition entry carries no output file and import index -1, so ImportDefinitionOf
        // throws for it.
        entries.append({c.submenu,
                        c.definitionEntry,
                        Kind::Definition,
                        kChangingDefinitions,
                        job.definitionFile,
                        {},
                        -1,
                        true});
    }
    // An empty submenu puts the DATEV entry into the menu itself, after every submenu entry.
    entries.append({{}, u"Datev-Schnittstelle"_s, Kind::Datev, kExporting});
    return entries;
}

} // namespace

const QList<InterchangeEntry>& InterchangeEntries() {
    // Built on the first call and kept for the program's lifetime, so the pointers
    // FindInterchangeEntry returns stay valid.
    static const QList<InterchangeEntry> entries = buildEntries();
    return entries;
}

// A linear search that returns the first entry whose caption matches exactly, case included.
const InterchangeEntry* FindInterchangeEntry(const QString& caption) {
    for (const InterchangeEntry& entry : InterchangeEntries())
        if (entry.caption == caption)
            return &entry;
    return nullptr;
}

const ImportDefinition& ImportDefinitionOf(const InterchangeEntry& entry) {
    const QList<ImportDefinition>& imports = ImportDefinitions();
    // Every entry that is not an import has index -1. It throws here instead of indexing out of
    // range.
    if (entry.import < 0 || entry.import >= imports.size())
        throw DbError(u"Der Eintrag „%1“ gehört zu keinem Import."_s.arg(entry.caption));
    return imports.at(entry.import);
}

QList<FunctionRight> ImportNeeds(int targetFunction) {
    // A single right on the target function carrying both the edit and the create bit.
    // ImportWriteRightsOf splits these into two rights that are checked record by record.
    return {ExportRightOf(kInterchangeFunction), {targetFunction, quint8(rbEdit | rbCreate)}};
}

ImportWriteRights ImportWriteRightsOf(int targetFunction) {
    return {EditRightOf(targetFunction), CreateRightOf(targetFunction)};
}

int ImportTargetFunction(const QString& table) {
    // When several definitions import into the same table, the first one wins.
    for (const ImportDefinition& def : ImportDefinitions())
        if (def.table == table)
            return def.function;
    return 0;
}
