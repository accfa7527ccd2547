// An import line whose reference to a master names no record, or a number
// that only rows kept after a delete still carry, is refused with its line
// and reason; the other lines are taken. For every reference an import can
// fill: the fields of the import tables that name a record of a master.
#include "core/data/datamodule.h"
#include "core/data/masterrules/masterreferences.h"
#include "core/data/recordrules.h"
#include "core/importdefinitions.h"
#include "core/rightsfixture.h"
#include "datasafety/interchange/importrun.h"
#include "datasafety/interchangeentries.h"
#include "datasafety/shippeddefinitions.h"
#include "dbstructure/tableschemas.h"
#include "interchangefixture.h"
#include "platform/table/values.h"

using namespace Qt::StringLiterals;
using Kind = MessagePresenter::Kind;

namespace {

struct ReferenceCase {
    ImportDefinition import;
    MasterReference reference;
};

void PrintTo(const ReferenceCase& c, std::ostream* os) {
    *os << c.reference.file.toStdString() << '.' << c.reference.field.toStdString();
}

// Every reference stored in an import's table, with that import.
std::vector<ReferenceCase> importedReferences() {
    std::vector<ReferenceCase> cases;
    for (const ImportDefinition& import : ImportDefinitions())
        for (const MasterReference& reference : MasterReferences())
            if (!reference.typedOnly &&
                dbstructure::TableLookupKey(reference.file) ==
                    dbstructure::TableLookupKey(TableObjectFile(import.table)))
                cases.push_back({import, reference});
    return cases;
}

int rowsOf(const QString& file, const QString& field, const QVariant& value) {
    return table::aliases::database(u"LumoDB"_s)
        ->selectValue(u"SELECT COUNT(*) FROM %1 WHERE %2 = ?"_s.arg(
                          table::quoted(table::physicalName(file)), table::quoted(field)),
                      {value})
        .toInt();
}

const QString kColumn = u"Verweis"_s;
constexpr int kHeld = 5;     // a record of the master holds it
constexpr int kKept = 6;     // only a kept row of a deleted record carries it
constexpr int kMissing = 99; // never named a record

class ImportReferences : public interchangetest::InterchangeFixture,
                         public ::testing::WithParamInterface<ReferenceCase> {
protected:
    const dbstructure::TableSchema& schemaOf(const QString& file) {
        return dbstructure::TableSchemas::builtIn().get(file);
    }
    // The master record holding kHeld, as its number and as its key.
    void addMaster(const NumberedTableRules& rules, const QString& file) {
        datatest::FieldValues values{{rules.keyField, kHeld}};
        if (!rules.numberField.isEmpty())
            values.append({rules.numberField, kHeld});
        if (rules.tableObject == u"TabKostart"_s)
            values.append({u"A_RubrikNr"_s, 1});
        addRow(file, values);
    }
    // A row that a delete kept with the master's number kKept.
    bool addKeptRow(const NumberedTableRules& rules) {
        for (const KeptRows& kind : rules.kept.rows) {
            if (!kind.where.isEmpty() || !kind.number.isEmpty())
                continue;
            const table::TableDef& def = schemaOf(kind.file).def;
            datatest::FieldValues values{{def.fields.first().name, 1}, {kind.field, kKept}};
            for (const table::FieldDef& f : def.fields)
                if (f.name == u"R_Nr"_s)
                    values.append({f.name, u"K1"_s});
            addRow(kind.file, values);
            return true;
        }
        return false;
    }
    // The import's key of line n, as the key field takes it.
    QString keyOfLine(int n) const {
        return GetParam().import.keyField == u"A_ArtNo"_s ? u"A%1"_s.arg(100 + n)
                                                          : QString::number(100 + n);
    }
};

TEST_P(ImportReferences, ALineNamingAMissingOrAKeptNumberIsRefusedTheOthersAreTaken) {
    const ReferenceCase& c = GetParam();
    const rightstest::LoggedInUser user(quint8(0xff));
    const NumberedTableRules& rules = TableRulesOf(c.reference.master);
    table::Table& master = shared(c.reference.master);
    addMaster(rules, master.tableName());
    // Keys are never given twice: a deleted record's key is kept by no row.
    const bool kept = !c.reference.byKey && addKeptRow(rules);

    writeLines(u"Verweis.imp"_s, {u"DELIM=\""_s, u"SEPAR=;"_s, u"SFILE="_s,
                                  u"1:%1=Nummer>Schlüssel"_s.arg(c.import.keyField),
                                  u"2:%1=%2>"_s.arg(c.reference.field, kColumn)});
    QStringList lines{u"Nummer;"_s + kColumn, keyOfLine(1) + u';' + QString::number(kHeld),
                      keyOfLine(2) + u';' + QString::number(kMissing), keyOfLine(3) + u";0"_s};
    if (kept)
        lines << keyOfLine(4) + u';' + QString::number(kKept);
    writeLines(u"Verweis.asc"_s, lines);

    presenter.answers = {true, false}; // take the records; go on without the refused ones
    table::Table& target = shared(c.import.table);
    ImportRun run(target, ImExDir + u"Verweis.imp"_s, ImExDir + u"Verweis.asc"_s, c.import.keyField,
                  ImportWriteRightsOf(c.import.function));
    run.run();
    EXPECT_EQ(run.status(), ImportRun::kFinished);
    EXPECT_EQ(run.merged(), 2);
    const QStringList asked = presenter.texts(Kind::Question);
    ASSERT_EQ(asked.size(), 2);
    const QString& failures = asked.at(1);
    const QString missing = u"Zeile 3 [%1]: „%2“: "_s.arg(keyOfLine(2), kColumn);
    EXPECT_TRUE(failures.contains(missing)) << failures.toStdString();
    EXPECT_TRUE(failures.contains(u" %1 ist nicht vorhanden.\r"_s.arg(kMissing)))
        << failures.toStdString();
    if (kept) {
        EXPECT_TRUE(failures.contains(u"Zeile 5 [%1]: „%2“: "_s.arg(keyOfLine(4), kColumn)))
            << failures.toStdString();
        EXPECT_TRUE(failures.contains(
            u" %1 ist nicht mehr vorhanden (die Nummer trägt nur noch 1 "_s.arg(kKept)))
            << failures.toStdString();
    }
    // Taken: the line naming a record and the one naming none; nothing else.
    const QString targetFile = target.tableName();
    EXPECT_EQ(rowsOf(targetFile, c.reference.field, kHeld), 1);
    EXPECT_EQ(rowsOf(targetFile, c.import.keyField, keyOfLine(3)), 1);
    for (const int refused : {kMissing, kKept})
        EXPECT_EQ(rowsOf(targetFile, c.reference.field, refused), 0);
}

INSTANTIATE_TEST_SUITE_P(EveryImportedReference, ImportReferences,
                         ::testing::ValuesIn(importedReferences()),
                         [](const ::testing::TestParamInfo<ReferenceCase>& info) {
                             return QString(table::physicalName(info.param.reference.file) + u'_' +
                                            info.param.reference.field)
                                 .toStdString();
                         });

// The objects of a firm taken over with the shipped definition: customer 1
// was deleted and his invoice keeps his number; customer 99 never existed.
class ObjectImport : public interchangetest::InterchangeFixture {};

TEST_F(ObjectImport, AnObjectNamingADeletedOrUnknownCustomerIsRefusedByItsColumn) {
    const rightstest::LoggedInUser user(quint8(0xff));
    EnsureShippedDefinitions(ImExDir);
    addCustomer(5, 5);
    addRow(u"Rechkopf.DB"_s, {{u"R_ID"_s, 1}, {u"R_Nr"_s, u"AR0001"_s}, {u"R_KundenNr"_s, 1}});
    writeLines(u"Objekt.asc"_s, {u"Objektnummer;Suchbegriff;Kundennummer"_s, u"1;ALT;1"_s,
                                 u"2;NEU;99"_s, u"3;GUT;5"_s, u"4;OHNE;"_s});
    presenter.answers = {true, false};
    ImportRun run(shared(u"TabObjekt"_s), ImExDir + u"ObjImp.imp"_s, ImExDir + u"Objekt.asc"_s,
                  u"O_Nr"_s, ImportWriteRightsOf(ImportTargetFunction(u"TabObjekt"_s)));
    run.run();
    EXPECT_EQ(run.status(), ImportRun::kFinished);
    EXPECT_EQ(run.merged(), 2);
    const QStringList asked = presenter.texts(Kind::Question);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked.at(1),
              u"Beim Import ist ein Fehler aufgetreten:\r"
              u"Zeile 2 [1]: „Kundennummer“: Kunde 1 ist nicht mehr vorhanden (die Nummer trägt "
              u"nur noch 1 Beleg).\r"
              u"Zeile 3 [2]: „Kundennummer“: Kunde 99 ist nicht vorhanden.\r"
              u"Möchten Sie den Import abbrechen?"_s);
    EXPECT_EQ(rowsOf(u"Objekte.DB"_s, u"O_Kunde"_s, 5), 1);
    EXPECT_EQ(rowsOf(u"Objekte.DB"_s, u"O_Nr"_s, 4), 1);
    EXPECT_EQ(rowsOf(u"Objekte.DB"_s, u"O_Nr"_s, 1) + rowsOf(u"Objekte.DB"_s, u"O_Nr"_s, 2), 0);
}

} // namespace
