#include "core/data/masterrules/masterreferences.h"

#include "core/data/datamodule.h"
#include "core/data/numbers/keptnumbers.h"
#include "core/data/recordrules.h"
#include "core/data/rowownership.h"
#include "platform/table/rowreferences.h"
#include "platform/table/table.h"
#include "platform/table/values.h"

using namespace Qt::StringLiterals;

namespace {

MasterReference ref(const char* file, const char* field, const char* master, bool byKey = false) {
    return {QString::fromLatin1(file), QString::fromLatin1(field), QString::fromLatin1(master),
            byKey, false};
}

MasterReference typed(const char* file, const char* field, const char* master, bool byKey = false) {
    MasterReference r = ref(file, field, master, byKey);
    r.typedOnly = true;
    return r;
}

std::vector<MasterReference> declared() {
    std::vector<MasterReference> refs = {
        ref("Objekte.DB", "O_Kunde", "TabKunden"),
        ref("Artikel.DB", "A_Kostart", "TabKostart"),
        // The main supplier, chosen from the article's assortment.
        ref("Artikel.DB", "A_HauptLiefID", "TabLieferant", true),
        ref("Taetig.DB", "T_KostArt", "TabKostart"),
        ref("Touren.DB", "TO_Person", "TabPersonal"),
        ref("Zeitart.DB", "ZA_Kostart", "TabKostart"),
        // The address book's links to the records made from its addresses.
        ref("Adress.DB", "A_KundenNr", "TabKunden"),
        ref("Adress.DB", "A_LieferantNr", "TabLieferant"),
        ref("Adress.DB", "A_ObjektNr", "TabObjekt"),
        ref("Adress.DB", "A_PersonalNr", "TabPersonal"),
        ref("Adress.DB", "A_NotdienstNr", "TabNotdienst"),
        // The holder of a key.
        ref("Schluess.DB", "S_PersNo", "TabPersonal"),
        // The employee of an appointment and of a daily list, typed in their windows.
        typed("TermObj.DB", "T_PersNo", "TabPersonal"),
        typed("TglTour.DB", "A_PersNr", "TabPersonal"),
        // The customer typed into a paper written by hand or a template: the
        // papers copied and billed keep the number of a customer deleted since.
        typed("Rechkopf.DB", "R_KundenNr", "TabKunden"),
        typed("Angkopf.DB", "R_KundenNr", "TabKunden"),
        typed("Auftkopf.DB", "R_KundenNr", "TabKunden"),
        typed("Rgvkopf.DB", "R_KundenNr", "TabKunden"),
        // The cost type typed under an invoice's or a template's lines and
        // the template line's commission: the runs copy the lines of papers
        // and of earlier versions' standard invoices as they were written.
        typed("RechSatz.DB", "S_ErloesKonto", "TabKostart"),
        typed("RgvSatz.DB", "S_ErloesKonto", "TabKostart"),
        typed("RgvSatz.DB", "S_ProvisID", "TabPersonal", true),
        // The cost type of an order's line and of an incoming invoice's line,
        // which books it: a number no record holds is never stored, taken
        // over from the order or booked, whoever writes the line.
        ref("BestSatz.DB", "S_KostenKonto", "TabKostart"),
        ref("ERSatz.DB", "S_KostArt", "TabKostart"),
    };
    // The cost type of each kind of working time.
    for (const char* slot : {"P_Kostart1", "P_Kostart2", "P_Kostart3", "P_Kostart4", "P_Kostart5",
                             "P_Kostart6", "P_Kostart7", "P_Kostart8"})
        refs.push_back(ref("Personal.DB", slot, "TabKostart"));
    return refs;
}

// "„Kundennummer“: Kunde 99 ist nicht vorhanden." – before and after the field.
std::pair<QString, QString> refusalOf(const QString& masterFile, const MasterReference& reference,
                                      const QVariant& value) {
    const QString record = MasterRecordText(masterFile, reference.byKey, value);
    // Keys are never given twice: only numbers are kept by the rows of a deleted record.
    const NumberedTableRules& rules = TableRulesOf(reference.master);
    const QList<CountedRows> kept =
        reference.byKey ? QList<CountedRows>() : CountKept(rules.kept, value);
    if (kept.isEmpty())
        return {QString(), u": %1 ist nicht vorhanden."_s.arg(record)};
    int rows = 0;
    for (const CountedRows& c : kept)
        rows += c.count;
    return {QString(),
            u": %1 ist nicht mehr vorhanden (die Nummer %2 nur noch %3)."_s.arg(
                record, rows == 1 ? u"trägt"_s : u"tragen"_s, CountedRowsText(kept, false))};
}

table::RowReference rowReferenceOf(TDataModule1& module, const MasterReference& reference) {
    const NumberedTableRules& rules = TableRulesOf(reference.master);
    const QString masterFile = module.table(reference.master).tableName();
    return {reference.file, reference.field, masterFile,
            reference.byKey ? rules.keyField : rules.numberField,
            [masterFile, reference](const QVariant& value) {
                return refusalOf(masterFile, reference, value);
            }};
}

// A table object whose own change rule refuses the typed value in its own words.
bool checkedByChangeRule(TDataModule1& module, const table::Table& t, const QString& field) {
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
    static const std::vector<MasterReference> refs = declared();
    return refs;
}

void InstallMasterReferences(TDataModule1& dm) {
    dm.AddTableSetup([](TDataModule1& module) {
        for (const MasterReference& reference : MasterReferences())
            if (!reference.typedOnly && module.findTable(reference.master))
                table::addRowReference(rowReferenceOf(module, reference));
        for (table::Table* t : module.tables())
            BindMasterReferences(module, *t);
    });
}

void BindMasterReferences(TDataModule1& dm, table::Table& t) {
    for (const MasterReference& reference : MasterReferences()) {
        table::Field* f = table::samePhysicalTable(t.tableName(), reference.file)
                              ? t.findField(reference.field)
                              : nullptr;
        if (!f || !dm.findTable(reference.master))
            continue;
        // A window keeps the change rule's words; an import lists every
        // line's reason alike.
        const bool ownWords = checkedByChangeRule(dm, t, reference.field);
        f->onValidate +=
            [row = rowReferenceOf(dm, reference), ownWords, m = &dm](table::Field& value) {
                if (!ownWords || m->IsImportRunning())
                    table::RequireReferencedRecord(row, value);
            };
    }
}

void RequireMasterRecord(const table::Field& field, const QString& masterObject) {
    const MasterReference reference{field.table().tableName(), field.def().name, masterObject,
                                    false, true};
    table::RequireReferencedRecord(rowReferenceOf(DataModule1(), reference), field);
}
