// Which fields of the schema name a master's record, and what is asked when
// a value is given to them. Every field that a master's rules declare as
// holding its number or key (carried along when it is renumbered, deleted,
// set to 0 or kept when it is deleted) is checked where its row is stored
// (a master reference), belongs to its master (the table layer refuses a
// row without one), or is listed below with the reason its rows are stored
// as written. A new field naming a master must be declared with its rules
// (the number inventory finds it by its name) and then here: it cannot slip
// past unchecked. The import definitions carry none that is not checked.
#include "core/data/datamodule.h"
#include "core/data/masterrules/masterreferences.h"
#include "core/data/recordrules.h"
#include "core/importdefinitions.h"
#include "dbstructure/tableschemas.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <gtest/gtest.h>

// A name of its own: the tests of the folder are built as one unit.
namespace referenceinventory {
namespace {

using namespace Qt::StringLiterals;

// Fields naming a master whose rows are stored as written, and why.
struct LeftAsWritten {
    const char* file;
    const char* field;
    const char* why;
};

// Papers name whom and what they were written for, also once that record
// is deleted (the number then stays theirs); their editors take the record
// by its picker, and copies and runs take it from the paper or template
// they come from.
const char* const kPaper = "a paper's record, kept as written";
// Rows a run books or copies from papers, hours and lists, which keep a
// deleted record's number with them.
const char* const kBooked = "booked or copied by a run from rows that keep it";
// Rows a run makes from the masters and their checked references.
const char* const kMade = "made by a run from the masters";
// A line's number, taken from the record its kind names.
const char* const kLineNumber = "written from the activity or article chosen";

const LeftAsWritten kLeftAsWritten[] = {
    {"Rechkopf.DB", "R_ObjektNr", kPaper},
    {"Gskopf.DB", "R_KundenNr", kPaper},
    {"Gskopf.DB", "R_ObjektNr", kPaper},
    {"Angkopf.DB", "R_ObjektNr", kPaper},
    {"Auftkopf.DB", "R_ObjektNr", kPaper},
    {"LSkopf.DB", "R_KundenNr", kPaper},
    {"LSkopf.DB", "R_ObjektNr", kPaper},
    {"ERKopf.DB", "R_KundenNr", kPaper},
    {"Bestkopf.DB", "R_LiefNr", kPaper},
    {"Rgvkopf.DB", "R_ObjektNr", kPaper},
    // Chosen, never typed: a credit note books back what its invoice booked.
    {"GsSatz.DB", "S_ErloesKonto", kPaper},
    {"BestSatz.DB", "S_ArtNr", kPaper},
    {"Fremdlst.DB", "S_KostArt", kPaper},
    // The line's own rule refuses an article number no article of its object has.
    {"ERSatz.DB", "S_ArtNo", "checked by the line's article rule"},
    // The assortment's own rule refuses a number no article has.
    {"Liefart.DB", "A_ArtNo", "checked by the assortment's article rule"},
    // The daily list's own rule refuses a tour that does not exist.
    {"TglTour.DB", "A_TourNr", "checked by the daily list's tour rule"},
    // The time records' own rules refuse an object or cost type that does not exist.
    {"Zeiterf.DB", "Z_ObjNr", "checked by the time records' rules"},
    {"Zeiterf.DB", "Z_Kostart", "checked by the time records' rules"},
    {"Zeiterf.DB", "Z_PersNr", "the employee the window shows, or the list or clock read"},
    // The key register names its object as number and search word, as on the key.
    {"Schluess.DB", "S_Objekt", "a text naming the object"},
    {"OpKopf.DB", "R_KundenNr", kBooked},
    {"OpKopf.DB", "R_ObjektNr", kBooked},
    {"OpSatz.DB", "S_ErloesKonto", kBooked},
    {"OERkopf.DB", "R_KundenNr", kBooked},
    {"OERsatz.DB", "S_ArtNo", kBooked},
    {"OERsatz.DB", "S_KostArt", kBooked},
    {"RAListe.db", "R_KundenNr", kBooked},
    {"RAListe.db", "R_ObjektNr", kBooked},
    {"KUmsatz.DB", "U_Kunde", kBooked},
    {"LUmsatz.DB", "U_Kunde", kBooked},
    {"Kosten.DB", "K_ArtNo", kBooked},
    {"Kosten.DB", "K_KostArt", kBooked},
    {"KostSumH.db", "K_Kostart", kBooked},
    {"KostSumH.db", "K_ObjektNr", kBooked},
    {"KostSumD.db", "K_Kostart", kBooked},
    {"KostSumD.db", "K_ObjektNr", kBooked},
    {"Zeitsum.DB", "ZS_PersNo", kBooked},
    {"ZeitsumO.DB", "ZS_ObjektNo", kBooked},
    {"BerKopf.db", "B_ObjektNr", kBooked},
    {"BerSatz.db", "B_Kunde", kBooked},
    {"BerSatz.db", "B_ObjektNr", kBooked},
    {"BerSatz.db", "B_PersNr", kBooked},
    {"BerSatz.db", "B_TaetigNr", kBooked},
    {"BerSatz.db", "B_TourNr", kBooked},
    {"TglObj.DB", "A_Kunde", kMade},
    {"TglTaet.DB", "A_TaetigNr", kMade},
    {"TglFunc.DB", "FL_ObjNr", kMade},
    {"TglFunc.DB", "FL_TaetigNr", kMade},
    {"TglFunc.DB", "FL_TourNr", kMade},
    // The article number a line held before its last change, to book it back.
    {"ERSatz.DB", "S_OldArtNo", "the line's own number before its change"},
    {"TermObj.DB", "T_Kunde", kMade},
    {"TermObj.DB", "T_TourNr", "checked by the appointment's tour rule"},
    {"Rechplan.DB", "RP_ObjektNr", kMade},
    {"ORgDef.db", "T_ErloesKonto", "standard invoices of earlier versions, as converted"},
    {"BestObj.DB", "BO_ArtNr", kMade},
    {"BVListe.DB", "BV_ArtNr", kMade},
    {"BVListe.DB", "BV_LiefNr", kMade},
    {"BVObjekt.DB", "BO_ArtNr", kMade},
    // "Art./Lst-Nr." of a line is read-only: written from the activity or
    // article chosen, or copied with the line it comes from.
    {"RechSatz.DB", "S_SrcNr", kLineNumber},
    {"GsSatz.DB", "S_SrcNr", kLineNumber},
    {"AngSatz.DB", "S_SrcNr", kLineNumber},
    {"AuftSatz.DB", "S_SrcNr", kLineNumber},
    {"LSsatz.DB", "S_SrcNr", kLineNumber},
    {"RgvSatz.DB", "S_SrcNr", kLineNumber},
    {"OpSatz.DB", "S_SrcNr", kBooked},
    {"ORgDef.db", "T_SrcNr", "standard invoices of earlier versions, as converted"},
};

QString keyOf(const QString& file, const QString& field) {
    return dbstructure::TableLookupKey(file) + u'.' + field.toLower();
}

QString fileOf(const QString& tableObject) {
    return TableObjectFile(tableObject);
}

struct Named {
    QSet<QString> masters; // the masters' files
    bool owned = false;    // deleted with its master, whose record the table layer requires
};

// Every field a master's rules declare as holding its number or key.
QMap<QString, Named> declaredReferences() {
    QMap<QString, Named> named;
    for (const auto* family : {&MasterTableRules(), &SmallTableRules()})
        for (const NumberedTableRules& r : *family) {
            const QString master = fileOf(r.tableObject);
            EXPECT_FALSE(master.isEmpty()) << r.tableObject.toStdString();
            for (const auto* steps : {&r.renumber, &r.onDelete, &r.alwaysOnDelete})
                for (const CascadeStep& step : *steps) {
                    // Rows through another table's rows name those rows, not the master.
                    if (!step.viaFile.isEmpty())
                        continue;
                    Named& n = named[keyOf(step.file, step.field)];
                    n.masters.insert(dbstructure::TableLookupKey(master));
                    n.owned =
                        n.owned || (steps != &r.renumber && step.action == CascadeAction::Delete &&
                                    step.heldToMaster);
                }
            for (const KeptRows& kept : r.kept.rows)
                named[keyOf(kept.file, kept.field)].masters.insert(
                    dbstructure::TableLookupKey(master));
        }
    return named;
}

QHash<QString, const MasterReference*> checkedReferences() {
    QHash<QString, const MasterReference*> checked;
    for (const MasterReference& ref : MasterReferences()) {
        const QString key = keyOf(ref.file, ref.field);
        EXPECT_FALSE(checked.contains(key)) << key.toStdString();
        checked.insert(key, &ref);
    }
    return checked;
}

TEST(ReferenceInventory, EveryFieldNamingAMasterIsCheckedOwnedOrStoredAsWrittenForAReason) {
    const QMap<QString, Named> named = declaredReferences();
    const QHash<QString, const MasterReference*> checked = checkedReferences();
    QHash<QString, QString> asWritten;
    for (const LeftAsWritten& l : kLeftAsWritten)
        asWritten.insert(keyOf(QString::fromLatin1(l.file), QString::fromLatin1(l.field)),
                         QString::fromLatin1(l.why));

    QStringList unclassified;
    int schemaFields = 0;
    for (const dbstructure::TableSchema& table : dbstructure::TableSchemas::builtIn().tables())
        for (const table::FieldDef& field : table.def.fields) {
            const QString key = keyOf(table.def.name, field.name);
            if (!named.contains(key))
                continue;
            ++schemaFields;
            const Named& n = named.value(key);
            const int classes =
                int(n.owned) + int(checked.contains(key)) + int(asWritten.contains(key));
            if (classes == 0)
                unclassified << table.def.name + u'.' + field.name;
            EXPECT_LE(classes, 1) << key.toStdString();
        }
    EXPECT_TRUE(unclassified.isEmpty()) << unclassified.join(u", "_s).toStdString();
    // Every declared field is one of the schema's.
    EXPECT_EQ(schemaFields, named.size());

    // A checked reference names a master that declares the field as its own.
    for (const MasterReference& ref : MasterReferences()) {
        const QString key = keyOf(ref.file, ref.field);
        const QString master = fileOf(ref.master);
        ASSERT_FALSE(master.isEmpty()) << ref.master.toStdString();
        EXPECT_TRUE(named.value(key).masters.contains(dbstructure::TableLookupKey(master)))
            << key.toStdString() << " names " << ref.master.toStdString();
        const NumberedTableRules& rules = TableRulesOf(ref.master);
        EXPECT_FALSE((ref.byKey ? rules.keyField : rules.numberField).isEmpty())
            << key.toStdString();
    }
    for (auto it = asWritten.cbegin(); it != asWritten.cend(); ++it)
        EXPECT_TRUE(named.contains(it.key())) << it.key().toStdString() << " names no master";
}

TEST(ReferenceInventory, EveryReferenceAnImportCanFillIsChecked) {
    const QMap<QString, Named> named = declaredReferences();
    const QHash<QString, const MasterReference*> checked = checkedReferences();
    QStringList unchecked;
    for (const ImportDefinition& def : ImportDefinitions()) {
        const QString file = fileOf(def.table);
        ASSERT_FALSE(file.isEmpty()) << def.table.toStdString();
        const dbstructure::TableSchema* schema = dbstructure::TableSchemas::builtIn().find(file);
        ASSERT_TRUE(schema) << file.toStdString();
        // A definition may map any field of its table: every reference there counts.
        for (const table::FieldDef& field : schema->def.fields) {
            const QString key = keyOf(file, field.name);
            if (named.contains(key) && !named.value(key).owned && !checked.contains(key))
                unchecked << file + u'.' + field.name;
        }
    }
    EXPECT_TRUE(unchecked.isEmpty()) << unchecked.join(u", "_s).toStdString();
}

} // namespace
} // namespace referenceinventory
