// Keys and numbers of deleted records are given again (the next key is the
// last one plus 1, the proposed number the smallest free one): a row left
// pointing at a deleted record would belong to the next record given its key
// or number. Deleting a record removes its rows or clears the references to
// it, and repairing the masters removes rows that earlier versions left.
#include "core/data/masterrules/orphanrows.h"
#include "core/data/recordrulesfixture.h"
#include "platform/errors.h"
#include "platform/table/database.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using datatest::kDb;
using Kind = MessagePresenter::Kind;

class DeleteCascades : public datatest::RecordRulesWithDeleteRight {
protected:
    QList<int> sortedColumn(const char* file, const char* field) {
        QList<int> values = column(QString::fromLatin1(file), QString::fromLatin1(field));
        std::sort(values.begin(), values.end());
        return values;
    }
    // A row of `file` whose `field` holds value; rows of the address book
    // get a key and a number of their own.
    void addPointingRow(const char* file, const char* field, int value) {
        QList<std::pair<QString, QVariant>> values{{QString::fromLatin1(field), value}};
        if (QString::fromLatin1(file) == QStringLiteral("Adress.DB")) {
            ++m_addresses;
            values.append({QStringLiteral("A_ID"), 100 + m_addresses});
            values.append({QStringLiteral("A_Nr"), 100 + m_addresses});
        }
        addRow(QString::fromLatin1(file), values);
    }

private:
    int m_addresses = 0;
};

// A row that points at a master by its key or its number, and whether the
// master's delete removes it or clears the reference.
struct PointingRow {
    const char* file;
    const char* field;
    bool byKey;
    bool removed;
};

struct DeletedMaster {
    const char* tableObject;
    const char* file;
    const char* keyField;
    const char* numberField;
    const char* active; // the field that makes the record shown; null: none
    // "Nein" to the question keeps everything; otherwise nothing is asked.
    bool asks;
    std::vector<PointingRow> rows;
};

const DeletedMaster kDeletedMasters[] = {
    {"TabObjekt",
     "Objekte.DB",
     "O_ID",
     "O_Nr",
     "O_Aktiv",
     true,
     {{"Artikel.DB", "A_ObjID", true, true}, {"Adress.DB", "A_ObjektNr", false, false}}},
    {"TabAdress",
     "Adress.DB",
     "A_ID",
     "A_Nr",
     nullptr,
     true,
     {{"Aansp.DB", "AA_RefID", true, true},
      {"AdrJour.DB", "AJ_Adr", true, true},
      {"AdrProto.DB", "AP_Adr", true, true}}},
    {"TabPersonal",
     "Personal.DB",
     "P_ID",
     "P_Nr",
     nullptr,
     true,
     {{"TourPers.DB", "TP_Pnr", false, true},
      {"Schluess.DB", "S_PersNo", false, false},
      {"Adress.DB", "A_PersonalNr", false, false},
      {"RgvSatz.DB", "S_ProvisID", true, false}}},
    {"TabLieferant",
     "Liefrnt.DB",
     "K_ID",
     "K_Nr",
     nullptr,
     true,
     {{"Liefart.DB", "A_LieferantID", true, true},
      {"Artikel.DB", "A_HauptLiefID", true, false},
      {"Adress.DB", "A_LieferantNr", false, false}}},
    {"TabTaetig",
     "Taetig.DB",
     "T_ID",
     "T_Nr",
     nullptr,
     true,
     {{"TglFterm.DB", "TF_TaetigNr", false, true}}},
    {"TabKunden",
     "Kunden.DB",
     "K_ID",
     "K_Nr",
     nullptr,
     false,
     {{"Adress.DB", "A_KundenNr", false, false}}},
    {"TabNotdienst",
     "Notdnst.DB",
     "ND_ID",
     "ND_Nr",
     nullptr,
     false,
     {{"Adress.DB", "A_NotdienstNr", false, false}}},
};

// The deleted master has key 1 and number 10, another one key 2 and number 20.
TEST_F(DeleteCascades, DeletingARecordRemovesItsRowsOrClearsTheReferencesToIt) {
    for (const DeletedMaster& m : kDeletedMasters) {
        for (bool yes : {false, true}) {
            if (!yes && !m.asks)
                continue;
            SCOPED_TRACE(std::string(m.tableObject) + (yes ? " Ja" : " Nein"));
            auto db = table::aliases::database(kDb);
            db->emptyTable(QString::fromLatin1(m.file));
            for (const PointingRow& row : m.rows)
                db->emptyTable(QString::fromLatin1(row.file));
            for (int key : {1, 2}) {
                QList<std::pair<QString, QVariant>> values{
                    {QString::fromLatin1(m.keyField), key},
                    {QString::fromLatin1(m.numberField), key * 10}};
                if (m.active)
                    values.append({QString::fromLatin1(m.active), true});
                addRow(QString::fromLatin1(m.file), values);
            }
            for (const PointingRow& row : m.rows)
                for (int key : {1, 2})
                    addPointingRow(row.file, row.field, row.byKey ? key : key * 10);
            presenter.boxes.clear();
            presenter.answers = {yes};
            table::Table& t = shared(QString::fromLatin1(m.tableObject));
            ASSERT_TRUE(t.locate({QString::fromLatin1(m.keyField)}, {1}));

            if (yes)
                t.deleteRecord();
            else
                EXPECT_THROW(t.deleteRecord(), Abort);

            EXPECT_EQ(presenter.texts(Kind::Question).size(), m.asks ? 1 : 0);
            EXPECT_EQ(sortedColumn(m.file, m.keyField), yes ? QList<int>({2}) : QList<int>({1, 2}));
            for (const PointingRow& row : m.rows) {
                const int mine = row.byKey ? 1 : 10, other = row.byKey ? 2 : 20;
                QList<int> left{mine, other};
                if (yes)
                    left = row.removed ? QList<int>{other} : QList<int>{0, other};
                EXPECT_EQ(sortedColumn(row.file, row.field), left) << row.file << " " << row.field;
            }
        }
    }
}

// The next object after deleting the last one gets a key of its own, the
// next address too: the deleted object's stock and the deleted address's
// journal are gone with them and show nowhere.
TEST_F(DeleteCascades, ANewRecordAfterDeletingTheLastOneShowsNoRowsOfTheOldOne) {
    const struct {
        const char* tableObject;
        const char* file;
        const char* keyField;
        const char* rowsFile;
        const char* link;
        // The shared object that shows the rows of the record with the key.
        std::function<table::Table&(TDataModule1&, int key)> shown;
    } cases[] = {
        {"TabObjekt", "Objekte.DB", "O_ID", "Artikel.DB", "A_ObjID",
         [](TDataModule1& dm, int key) -> table::Table& {
             dm.FilterArtikelByObjId(key); // what "Lager" shows
             return dm.TabArtikel();
         }},
        {"TabAdress", "Adress.DB", "A_ID", "AdrJour.DB", "AJ_Adr",
         [](TDataModule1& dm, int) -> table::Table& {
             table::Table& journal = dm.TabJour();
             if (!journal.isOpen())
                 journal.open();
             return journal;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tableObject);
        table::Table& master = shared(QString::fromLatin1(c.tableObject));
        master.append();
        master.post();
        const int key = master.field(QString::fromLatin1(c.keyField)).asInteger();
        for (int i = 0; i < 2; ++i) {
            table::Table& rows = c.shown(*dm, key);
            rows.append();
            rows.field(QString::fromLatin1(c.link)).setValue(key);
            rows.post();
        }
        ASSERT_EQ(c.shown(*dm, key).recordCount(), 2);
        presenter.answers = {true};
        master.refresh();
        ASSERT_TRUE(master.locate({QString::fromLatin1(c.keyField)}, {key}));
        master.deleteRecord();

        master.append();
        master.post();
        const int next = master.field(QString::fromLatin1(c.keyField)).asInteger();
        EXPECT_GT(next, key); // a deleted record's key is never given again
        table::Table& shownRows = c.shown(*dm, next);
        shownRows.refresh();
        EXPECT_EQ(shownRows.recordCount(), 0);
        EXPECT_TRUE(column(QString::fromLatin1(c.rowsFile), QString::fromLatin1(c.link)).isEmpty());
    }
}

// Rows whose record is gone, left by earlier versions, are removed by the
// repair of their master's table and named; rows of existing records and
// rows without a record stay.
TEST_F(DeleteCascades, RowsOfRecordsThatAreGoneAreRemovedAndNamedForEveryMaster) {
    const struct {
        RowsOwner owner;
        const char* file;
        const char* keyField;
        const char* numberField;
        std::vector<std::pair<PointingRow, const char*>> rows; // with the line naming them
        const char* header;
    } cases[] = {
        {RowsOwner::Object,
         "Objekte.DB",
         "O_ID",
         "O_Nr",
         {{{"Artikel.DB", "A_ObjID", true, true},
           "Lagerartikel (Artikel.DB) des Objekts mit der internen Nummer 2: 2 Einträge"},
          {{"ObjDV.db", "OD_ObjID", true, true},
           "Dokumente (ObjDV.db) des Objekts mit der internen Nummer 2: 2 Einträge"}},
         "Diese Einträge gehörten zu keinem Objekt mehr und wurden entfernt:"},
        {RowsOwner::Address,
         "Adress.DB",
         "A_ID",
         "A_Nr",
         {{{"Aansp.DB", "AA_RefID", true, true},
           "Ansprechpartner (Aansp.DB) der Adresse mit der internen Nummer 2: 2 Einträge"},
          {{"AdrJour.DB", "AJ_Adr", true, true},
           "Journaleinträge (AdrJour.DB) der Adresse mit der internen Nummer 2: 2 Einträge"},
          {{"AdrProto.DB", "AP_Adr", true, true},
           "Protokolleinträge (AdrProto.DB) der Adresse mit der internen Nummer 2: 2 Einträge"}},
         "Diese Einträge gehörten zu keiner Adresse mehr und wurden entfernt:"},
        {RowsOwner::Staff,
         "Personal.DB",
         "P_ID",
         "P_Nr",
         {{{"TourPers.DB", "TP_Pnr", false, true},
           "Touren (TourPers.DB) des Mitarbeiters 20: 2 Einträge"},
          {{"PersDV.DB", "OD_PersID", true, true},
           "Dokumente (PersDV.DB) des Mitarbeiters mit der internen Nummer 2: 2 Einträge"}},
         "Diese Einträge gehörten zu keinem Mitarbeiter mehr und wurden entfernt:"},
        {RowsOwner::Supplier,
         "Liefrnt.DB",
         "K_ID",
         "K_Nr",
         {{{"Liefart.DB", "A_LieferantID", true, true},
           "Sortiment (Liefart.DB) des Lieferanten mit der internen Nummer 2: 2 Einträge"}},
         "Diese Einträge gehörten zu keinem Lieferanten mehr und wurden entfernt:"},
        {RowsOwner::Customer,
         "Kunden.DB",
         "K_ID",
         "K_Nr",
         {{{"KundDV.DB", "OD_KundID", true, true},
           "Dokumente (KundDV.DB) des Kunden mit der internen Nummer 2: 2 Einträge"}},
         "Diese Einträge gehörten zu keinem Kunden mehr und wurden entfernt:"},
        {RowsOwner::Activity,
         "Taetig.DB",
         "T_ID",
         "T_Nr",
         {{{"ObjTaet.db", "TS_Taetigkeit", false, true},
           "Objekt-Tätigkeiten (ObjTaet.db) der Tätigkeit 20: 2 Einträge"},
          {{"TglFterm.DB", "TF_TaetigNr", false, true},
           "Fixtermine (TglFTerm.DB) der Tätigkeit 20: 2 Einträge"}},
         "Diese Einträge gehörten zu keiner Tätigkeit mehr und wurden entfernt:"},
    };
    auto db = table::aliases::database(kDb);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(RowsOwnerOfTable(QString::fromLatin1(c.file).toLower()), c.owner);
        addRow(QString::fromLatin1(c.file),
               {{QString::fromLatin1(c.keyField), 1}, {QString::fromLatin1(c.numberField), 10}});
        for (const auto& [row, line] : c.rows) {
            const int kept = row.byKey ? 1 : 10, gone = row.byKey ? 2 : 20;
            for (int value : {kept, gone, gone, 0})
                addPointingRow(row.file, row.field, value);
        }

        const QList<OrphanRows> removed = RemoveOrphanRows(db, c.owner);

        QStringList lines{QString::fromUtf8(c.header)};
        for (const auto& [row, line] : c.rows) {
            EXPECT_EQ(sortedColumn(row.file, row.field), (QList<int>{0, row.byKey ? 1 : 10}))
                << row.file;
            lines << QString::fromUtf8(line);
        }
        EXPECT_EQ(RemovedOrphanRowsText(c.owner, removed), lines.join(QLatin1Char('\r')));
        EXPECT_TRUE(RemoveOrphanRows(db, c.owner).isEmpty());
    }
    EXPECT_TRUE(logText().contains(QStringLiteral(
        "Einträge ohne Objekt entfernt: Artikel.DB, Objekt mit der internen Nummer 2, 2")));
    EXPECT_EQ(RowsOwnerOfTable(QStringLiteral("Artikel.DB")), std::nullopt);
}

} // namespace
