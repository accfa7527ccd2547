// A number is free only when no stored row carries it: a deleted customer's
// papers (also those filed in the archive) and open items keep its number
// until the last of them is gone, and only then is it given again.
#include "core/data/numbers/keptnumbers.h"
#include "core/data/numbers/numberproposals.h"
#include "core/data/recordrulesfixture.h"
#include "core/regionalguard.h"
#include "dbstructure/tableschemas.h"

namespace {

using namespace Qt::StringLiterals;
using Kind = MessagePresenter::Kind;

class KeptNumbersTest : public datatest::RecordRules {
protected:
    void SetUp() override {
        RecordRules::SetUp();
        addCustomer(1, 1);
        addCustomer(2, 2);
        addRow(u"Rechkopf.DB"_s, {{u"R_ID"_s, 1}, {u"R_Nr"_s, u"AR0001"_s}, {u"R_KundenNr"_s, 1}});
        // The archive holds the papers filed away.
        addRow(u"Rechkopf.DB"_s, {{u"R_ID"_s, 1}, {u"R_Nr"_s, u"AR0000"_s}, {u"R_KundenNr"_s, 1}},
               u"AblageDB"_s);
        addRow(u"OpKopf.DB"_s, {{u"R_ID"_s, 1},
                                {u"R_Nr"_s, u"AR0001"_s},
                                {u"R_KundenNr"_s, 1},
                                {u"R_Brutto"_s, 119.0},
                                {u"O_ZahlSumme"_s, 50.0},
                                {u"O_OffenSumme"_s, 69.0},
                                {u"O_Erledigt"_s, false}});
    }
    // The customer number typed into a record: the refusal raised, empty when taken.
    QString typed(table::Table& t, int nr) {
        try {
            t.field(u"K_Nr"_s).setValue(nr);
            t.post();
        } catch (const DbError& e) {
            return e.message();
        }
        return {};
    }

    RegionalGuard regional;
};

TEST_F(KeptNumbersTest, ADeletedCustomersPapersKeepItsNumberUntilTheLastOneIsGone) {
    const QString kept = u"Die Nummer 1 gehört einem früheren Kunden: 2 Belege und 1 offener "
                         u"Posten tragen sie noch. Bitte wählen Sie eine andere Nummer."_s;
    // Its own papers never refuse a customer its number.
    table::Table& k = customerWithNr(1);
    k.edit();
    k.field(u"K_Name1"_s).setValue(u"Alte Hausverwaltung GmbH"_s);
    k.post();

    presenter.answers = {true};
    customerWithNr(1).deleteRecord();
    EXPECT_EQ(presenter.texts(Kind::Question),
              QStringList{DeleteQuestionText(u"2 Belege und 1 offener Posten über 69,00 € "
                                             u"behalten die Nummer 1; sie wird nicht neu "
                                             u"vergeben."_s)});
    EXPECT_EQ(NextFreeKundenNr(), 3);

    table::Table& t = kunden();
    t.append();
    EXPECT_EQ(t.field(u"K_Nr"_s).asInteger(), 3);
    EXPECT_EQ(typed(t, 1), kept);
    EXPECT_EQ(t.state(), table::TableState::Insert);
    EXPECT_EQ(t.field(u"K_Nr"_s).asInteger(), 3) << "the proposal goes back";
    t.cancel();
    // Nor is another customer renumbered onto it: he keeps his number, told.
    table::Table& other = customerWithNr(2);
    other.edit();
    presenter.boxes.clear();
    EXPECT_EQ(typed(other, 1), QString());
    EXPECT_EQ(presenter.texts(Kind::Error), QStringList{kept});
    EXPECT_EQ(other.field(u"K_Nr"_s).asInteger(), 2);
    EXPECT_EQ(column(datatest::kKunden, u"K_Nr"_s), QList<int>{2});

    // Paid and filed away: the number goes with the last row that carries it.
    for (const auto& [file, alias] :
         {std::pair{u"OpKopf.DB"_s, u"LumoDB"_s}, std::pair{u"Rechkopf.DB"_s, u"LumoDB"_s}}) {
        auto rows = open(file, alias);
        rows->first();
        rows->deleteRecord();
        EXPECT_EQ(NextFreeKundenNr(), 3) << file.toStdString();
    }
    auto archived = open(u"Rechkopf.DB"_s, u"AblageDB"_s);
    archived->first();
    archived->deleteRecord();
    EXPECT_EQ(NextFreeKundenNr(), 1);
    t.append();
    EXPECT_EQ(t.field(u"K_Nr"_s).asInteger(), 1);
    EXPECT_EQ(typed(t, 1), QString());
    EXPECT_EQ(column(datatest::kKunden, u"K_Nr"_s), (QList<int>{2, 1}));
}

// An import asks for every record it appends: what carries numbers without
// an index is read once for the run, and read again after a cascade moved
// numbers.
TEST_F(KeptNumbersTest, ARunReadsTheUnindexedRowsOnceAndAgainAfterACascade) {
    const KeptNumbers& kept = TableRulesOf(u"TabKunden"_s).kept;
    addRow(u"TglObj.DB"_s, {{u"A_TOID"_s, 1}, {u"A_Kunde"_s, 7}});
    const RunReadsKeptNumbersOnce run;
    EXPECT_TRUE(NumberKept(kept, 7));
    EXPECT_FALSE(NumberKept(kept, 8));
    addRow(u"TglObj.DB"_s, {{u"A_TOID"_s, 2}, {u"A_Kunde"_s, 8}});
    ForgetKeptNumbers();
    EXPECT_TRUE(NumberKept(kept, 8));
    EXPECT_EQ(NumberKeptText(kept, 8),
              u"Die Nummer 8 gehört einem früheren Kunden: 1 Tageslisteneintrag trägt sie noch. "
              u"Bitte wählen Sie eine andere Nummer."_s);
}

// A history of many rows per number (years of daily lists) is read from
// number to number along its index: the lowest and the highest number are
// kept, the one between them that no row carries is free.
TEST_F(KeptNumbersTest, ARunFindsTheNumbersOfAHistoryOfManyRowsPerNumber) {
    const KeptNumbers& kept = TableRulesOf(u"TabKunden"_s).kept;
    int id = 0;
    for (const int kunde : {7, 9})
        for (int day = 0; day < 60; ++day)
            addRow(u"TglObj.DB"_s, {{u"A_TOID"_s, ++id}, {u"A_Kunde"_s, kunde}});
    const RunReadsKeptNumbersOnce run;
    for (const auto& [number, isKept] :
         {std::pair{6, false}, std::pair{7, true}, std::pair{8, false}, std::pair{9, true},
          std::pair{10, false}})
        EXPECT_EQ(NumberKept(kept, number), isKept) << number;
}

// Kinds of one field that differ in their condition are read together in a
// run: a settled item keeps its number as an open one does, and a row that
// neither condition takes (a booking of another kind) keeps none.
TEST_F(KeptNumbersTest, ARunTakesTheRowsOfEveryConditionOfAField) {
    const KeptNumbers& kept = TableRulesOf(u"TabKunden"_s).kept;
    addRow(u"OpKopf.DB"_s, {{u"R_ID"_s, 2}, {u"R_KundenNr"_s, 11}, {u"O_Erledigt"_s, true}});
    addRow(u"OpKopf.DB"_s, {{u"R_ID"_s, 3}, {u"R_KundenNr"_s, 12}});
    addRow(u"RAListe.db"_s, {{u"R_ID"_s, 1}, {u"R_KundenNr"_s, 13}, {u"R_Satzart"_s, 0}});
    addRow(u"RAListe.db"_s, {{u"R_ID"_s, 2}, {u"R_KundenNr"_s, 14}, {u"R_Satzart"_s, 1}});
    const RunReadsKeptNumbersOnce run;
    for (const auto& [number, isKept] :
         {std::pair{1, true}, std::pair{11, true}, std::pair{12, true}, std::pair{13, true},
          std::pair{14, false}})
        EXPECT_EQ(NumberKept(kept, number), isKept) << number;
}

// Article numbers are texts, and the articles' index finds them regardless of
// case: a cost booking of "ABC1" keeps "abc1" as well, asked once or in a run.
TEST_F(KeptNumbersTest, AnArticleNumberIsKeptWhateverItsCase) {
    const KeptNumbers& kept = TableRulesOf(u"TabArtikel"_s).kept;
    addRow(u"Kosten.DB"_s, {{u"K_ID"_s, 1}, {u"K_ArtNo"_s, u"ABC1"_s}});
    EXPECT_TRUE(NumberKept(kept, u"abc1"_s));
    EXPECT_FALSE(NumberKept(kept, u"abc2"_s));
    EXPECT_EQ(NumberKeptText(kept, u"abc1"_s),
              u"Die Nummer abc1 gehört einem früheren Artikel: 1 Kostenbuchung trägt sie noch. "
              u"Bitte wählen Sie eine andere Nummer."_s);
    const RunReadsKeptNumbersOnce run;
    EXPECT_TRUE(NumberKept(kept, u"Abc1"_s));
    EXPECT_FALSE(NumberKept(kept, u"abc2"_s));
}

// A number is asked of every kind of kept rows for every record an import
// appends and every number proposed: each kind is sought in an index
// leading with its number, in the working database and in the archive where
// that holds the table, never read in full. (A number hidden in a text, as
// the key register's, has no index to seek.)
TEST(KeptNumbersIndexes, EveryKindOfKeptRowsIsSoughtInAnIndexLeadingWithItsNumber) {
    const dbstructure::TableSchemas& schemas = dbstructure::TableSchemas::builtIn();
    QStringList archived;
    for (const dbstructure::CreationStep& step :
         schemas.creationOrder(dbstructure::Database::Archive))
        archived.append(dbstructure::TableLookupKey(step.table));
    QStringList unindexed;
    for (const auto* rules : {&MasterTableRules(), &SmallTableRules()})
        for (const NumberedTableRules& r : *rules)
            for (const KeptRows& kind : r.kept.rows) {
                if (!kind.number.isEmpty())
                    continue;
                const table::TableDef& def = schemas.get(kind.file).def;
                const bool indexed =
                    std::any_of(def.indexes.cbegin(), def.indexes.cend(), [&](const auto& idx) {
                        return idx.caseInsensitive && !idx.fields.isEmpty() &&
                               idx.fields.first().compare(kind.field, Qt::CaseInsensitive) == 0;
                    });
                if (!indexed)
                    unindexed.append(kind.file + u'.' + kind.field +
                                     (archived.contains(dbstructure::TableLookupKey(kind.file))
                                          ? u" (auch Ablage)"_s
                                          : QString()));
            }
    unindexed.removeDuplicates();
    EXPECT_EQ(unindexed, QStringList());
}

} // namespace
