/*
 * Turns the map of master fields into checks on stored values. declared() picks every field whose
 * check is not None, MasterReferences builds that list once, and rowReferenceOf turns one entry
 * into a table-layer row reference whose refusal names the missing record and any kept rows still
 * carrying its number. InstallMasterReferences registers a setup step on the data module. That
 * step adds the every-store references to the table layer and then binds the typed checks to all
 * of the module's table objects. BindMasterReferences can also be called on its own for a window's
 * table object, and RequireMasterRecord runs one check on demand.
 */
#include "core/data/masterrules/masterreferences.h"

#include "core/data/datamodule.h"
#include "core/data/masterrules/masterfields.h"
#include "core/data/numbers/keptnumbers.h"
#include "core/data/recordrules.h"
#include "core/data/rowownership.h"
#include "platform/table/rowreferences.h"
#include "platform/table/table.h"
#include "platform/table/values.h"

using namespace Qt::StringLiterals;

namespace {

// The fields the map of master fields declares as checked where they are stored.
std::vector<MasterReference> declared() {
    // Kept in map order; byKey is set only for Key naming, so LeadingNumber and NumberText fields
    // are checked as numbers.
    std::vector<MasterReference> refs;
    for (const MasterField& f : MasterFields())
        if (f.check != StoreCheck::None)
            refs.push_back({f.file, f.field, f.master, f.naming == MasterNaming::Key,
                            f.check == StoreCheck::Typed});
    return refs;
}

// "„Kundennummer“: Kunde 99 ist nicht vorhanden." – before and after the field.
std::pair<QString, QString> refusalOf(const QString& masterFile, const MasterReference& reference,
                                      const QVariant& value) {
    // The record's text, built from the master's file and the value as number or key, is what both
    // refusals print.
    const QString record = MasterRecordText(masterFile, reference.byKey, value);
    // Keys are never given twice: only numbers are kept by the rows of a deleted record.
    const NumberedTableRules& rules = TableRulesOf(reference.master);
    // Kept rows are counted only for numbers; for a key the list stays empty and the plain "nicht
    // vorhanden" text is given.
    const QList<CountedRows> kept =
        reference.byKey ? QList<CountedRows>() : CountKept(rules.kept, value);
    if (kept.isEmpty())
        return {QString(), u": %1 ist nicht vorhanden."_s.arg(record)};
    // The total picks the verb's number: two kinds with 1 and 3 rows give 4, so "tragen".
    int rows = 0;
    for (const CountedRows& c : kept)
        rows += c.count;
    // The first element is empty: no text goes before the field's name.
    return {QString(),
            u": %1 ist nicht mehr vorhanden (die Nummer %2 nur noch %3)."_s.arg(
                record, rows == 1 ? u"trägt"_s : u"tragen"_s, CountedRowsText(kept, false))};
}

// The master's file comes from the module's table object. The value is looked up in its key field
// or its number field as byKey says.
table::RowReference rowReferenceOf(TDataModule1& module, const MasterReference& reference) {
    const NumberedTableRules& rules = TableRulesOf(reference.master);
    const QString masterFile = module.table(reference.master).tableName();
    return {reference.file, reference.field, masterFile,
            reference.byKey ? rules.keyField : rules.numberField,
            [masterFile, reference](const QVariant& value) {
                // The lambda holds masterFile and the reference by value, so the refusal can be
                // built long after this call returns.
                return refusalOf(masterFile, reference, value);
            }};
}

// A table object whose own change rule refuses the typed value in its own words.
bool checkedByChangeRule(TDataModule1& module, const table::Table& t, const QString& field) {
    // Looks in both rule families for rules whose table object is this very object. Any field rule
    // of that name, compared case-insensitively, counts.
    for (const auto* family : {&MasterTableRules(), &SmallTableRules()})
        for (const NumberedTableRules& r : *family)
            if (module.findTable(r.tableObject) == &t)
                for (const auto& [name, rule] : r.fieldRules)
                    if (name.compare(field, Qt::CaseInsensitive) == 0)
                        return true;
    return false;
}

} // namespace

const std::vector<MasterReference>& MasterReferences() {
    // Built on the first call; every later call returns the same list.
    static const std::vector<MasterReference> refs = declared();
    return refs;
}

void InstallMasterReferences(TDataModule1& dm) {
    // Runs once the module's tables exist. The every-store references are added before any table
    // object is bound.
    dm.AddTableSetup([](TDataModule1& module) {
        // typedOnly references are left out of the table layer, and so is a master the module has
        // no table object for.
        for (const MasterReference& reference : MasterReferences())
            if (!reference.typedOnly && module.findTable(reference.master))
                table::addRowReference(rowReferenceOf(module, reference));
        // Every table object of the module gets its typed checks.
        for (table::Table* t : module.tables())
            BindMasterReferences(module, *t);
    });
}

void BindMasterReferences(TDataModule1& dm, table::Table& t) {
    for (const MasterReference& reference : MasterReferences()) {
        // The field is looked up only in a table object over the reference's physical file, so a
        // field of the same name in another file is not bound.
        table::Field* f = table::samePhysicalTable(t.tableName(), reference.file)
                              ? t.findField(reference.field)
                              : nullptr;
        if (!f || !dm.findTable(reference.master))
            continue;
        // A window keeps the change rule's words; an import lists every
        // line's reason alike.
        const bool ownWords = checkedByChangeRule(dm, t, reference.field);
        // The row reference is built once here and held by the handler. The module pointer lets
        // the import state be read at each validation, not at bind time.
        f->onValidate +=
            [row = rowReferenceOf(dm, reference), ownWords, m = &dm](table::Field& value) {
                // Checks skip only when the table's change rule covers the field and no import
                // runs.
                if (!ownWords || m->IsImportRunning())
                    table::RequireReferencedRecord(row, value);
            };
    }
}

void RequireMasterRecord(const table::Field& field, const QString& masterObject) {
    // A reference made on the spot, by number and typed only, against the global data module
    // rather than one passed in.
    const MasterReference reference{field.table().tableName(), field.def().name, masterObject,
                                    false, true};
    table::RequireReferencedRecord(rowReferenceOf(DataModule1(), reference), field);
}
