// Every numbered master refuses, where the row is stored, a number that
// another record holds, no number at all, and a number that only the rows of
// a deleted record carry; also when another workstation stored the number
// after this one's checks and before its write. Nothing is stored then, and
// the new record stays open with the proposal.
#include "core/data/masterrules/sharednumbers.h"
#include "core/data/numbers/numberproposals.h"
#include "core/data/numbers/storednumbers.h"
#include "core/data/recordrulesfixture.h"
#include "dbstructure/tableschemas.h"
#include "platform/table/values.h"

namespace {

using namespace Qt::StringLiterals;
using datatest::FieldValues;
using Kind = MessagePresenter::Kind;

struct Master {
    const char* tableObject;
    const char* file;
    const char* numberField;
    const char* keyField;
    QVariant stored; // the number of the master's record stored before
    QVariant kept;   // a number only a kept row carries
    QVariant other;  // the number another workstation stores meanwhile
    QVariant none;
    const char* keptFile; // where a deleted record's number is kept; null: nowhere
    const char* keptField;
    QString takenText; // the window's text for a taken number at the store
    QString noneText;  // and for none
    FieldValues needed = {};
    QVariant otherKept = {}; // the number another workstation's kept row carries meanwhile
};

const QString kM3 = u"Die eingegebene Nummer ist bereits vergeben.\rGeben Sie bitte eine andere "
                    u"Nummer ein."_s;

QList<Master> masters() {
    const QString m1m2 = NumberTakenText();
    QList<Master> all = {
        {"TabKunden", "Kunden.DB", "K_Nr", "K_ID", 7007, 7009, 7017, 0, "Rechkopf.DB", "R_KundenNr",
         m1m2, m1m2},
        {"TabLieferant", "Liefrnt.DB", "K_Nr", "K_ID", 7007, 7009, 7017, 0, "ERKopf.DB",
         "R_KundenNr", m1m2, m1m2},
        {"TabPersonal", "Personal.DB", "P_Nr", "P_ID", 7007, 7009, 7017, 0, "Zeiterf.DB",
         "Z_PersNr", kM3, m1m2},
        {"TabNotdienst", "Notdnst.DB", "ND_Nr", "ND_ID", 7007, 7009, 7017, 0, nullptr, nullptr,
         u"Die eingegebene Nummmer ist bereits vergeben!"_s, m1m2},
        {"TabTaetig", "Taetig.DB", "T_Nr", "T_ID", 7007, 7009, 7017, 0, "TglTaet.DB", "A_TaetigNr",
         m1m2, m1m2},
        {"TabObjekt",
         "Objekte.DB",
         "O_Nr",
         "O_ID",
         7007,
         7009,
         7017,
         0,
         "Zeiterf.DB",
         "Z_ObjNr",
         kM3,
         kM3,
         {{u"O_Aktiv"_s, true}}},
        {"TabKostart",
         "Kostart.DB",
         "A_Nr",
         "A_ID",
         7007,
         7009,
         7017,
         0,
         "Kosten.DB",
         "K_KostArt",
         m1m2,
         m1m2,
         {{u"A_RubrikNr"_s, 1}}},
        {"TabTour", "Touren.DB", "TO_Nr", "TO_ID", 7007, 7009, 7017, 0, "TermObj.DB", "T_TourNr",
         kM3, kM3},
        {"TabArtikel",
         "Artikel.DB",
         "A_ArtNo",
         "A_ID",
         u"B200"_s,
         u"A100"_s,
         u"B217"_s,
         QString(),
         "Kosten.DB",
         "K_ArtNo",
         kM3,
         kM3,
         {{u"A_ObjID"_s, 0}}},
        {"TabAdress", "Adress.DB", "A_Nr", "A_ID", 7007, 7009, 7017, 0, nullptr, nullptr, kM3, kM3},
        {"TabDefYearH", "IvDefH.DB", "I_DefNo", "I_ID", 7007, 7009, 7017, 0, nullptr, nullptr, m1m2,
         m1m2},
    };
    for (Master& m : all)
        m.otherKept = m.none.typeId() == QMetaType::QString ? QVariant(u"A119"_s) : QVariant(7019);
    return all;
}

enum class Clash { Stored, None, Kept };

class StoredNumbers : public datatest::RecordRules {
protected:
    static QString name(const char* latin1) { return QString::fromLatin1(latin1); }

    QString keyOf(const QString& file) {
        return dbstructure::TableSchemas::builtIn().get(file).def.fields.first().name;
    }

    // A row of another workstation: its own connection, stored at once.
    void storeElsewhere(const QString& file, const FieldValues& values) {
        const datatest::RowOwnersSuspended laidOut;
        auto db = table::Database::open(DataDir);
        table::Table t(db, file);
        t.open();
        t.append();
        for (const auto& [field, value] : values)
            t.field(field).setValue(value);
        t.post();
    }

    int rowsWith(const Master& m, const QVariant& number) {
        auto t = open(name(m.file));
        int count = 0;
        for (t->first(); !t->eof() && !t->isEmpty(); t->next())
            count += t->field(name(m.numberField)).value() == number ? 1 : 0;
        return count;
    }

    int rowCount(const Master& m) {
        auto t = open(name(m.file));
        return t->recordCount();
    }

    QVariant proposal(const Master& m) {
        if (QLatin1StringView(m.tableObject) == "TabArtikel")
            return NextFreeArtikelNr();
        return TableRulesOf(name(m.tableObject)).propose();
    }

    // Sets the number as a program path would, past the rules that judge
    // it as it is typed: what is left to refuse it is the store.
    void setNumber(table::Table& t, const Master& m, const QVariant& number) {
        dm->SetInitNewRecord(true);
        t.field(name(m.numberField)).setValue(number);
        dm->SetInitNewRecord(false);
    }

    // Posts; the refusal's text, raised or shown, empty when stored.
    QString posted(table::Table& t) {
        presenter.boxes.clear();
        try {
            t.post();
        } catch (const DbError& e) {
            return e.message();
        } catch (const Abort&) {
            const QStringList shown = presenter.texts(Kind::Error);
            return shown.isEmpty() ? u"<abgebrochen>"_s : shown.join(u'|');
        }
        return {};
    }

    // The master's record stored before, and a kept row of a deleted one;
    // masters sharing a file of kept rows each get keys of their own.
    // Runs the body for every master, its records laid out, on its shared
    // table object.
    void forEveryMaster(const std::function<void(const Master&, int, table::Table&)>& body) {
        const QList<Master> all = masters();
        for (int i = 0; i < all.size(); ++i) {
            const Master& m = all[i];
            SCOPED_TRACE(m.tableObject);
            layOut(m, i);
            body(m, i, shared(name(m.tableObject)));
        }
    }

    // A new record of the master, its number set as a program path would.
    void newRecordWith(table::Table& t, const Master& m, const QVariant& number) {
        t.append();
        for (const auto& [field, value] : m.needed)
            t.field(field).setValue(value);
        setNumber(t, m, number);
    }

    // What another workstation does while this one posts.
    std::function<void()> elsewhere;

    void layOut(const Master& m, int index) {
        FieldValues row{{name(m.keyField), keyAfterLargest(name(m.file), name(m.keyField))},
                        {name(m.numberField), m.stored}};
        row.append(m.needed);
        addRow(name(m.file), row);
        if (m.keptFile) {
            const QString keptKey = keyOf(name(m.keptFile));
            addRow(name(m.keptFile), {{keptKey, keyAfterLargest(name(m.keptFile), keptKey) + index},
                                      {name(m.keptField), m.kept}});
        }
    }
};

TEST_F(StoredNumbers, EveryMasterRefusesATakenAMissingAndAKeptNumberAtTheStore) {
    forEveryMaster([this](const Master& m, int, table::Table& t) {
        const NumberedTableRules& rules = TableRulesOf(name(m.tableObject));
        for (const Clash clash : {Clash::Stored, Clash::None, Clash::Kept}) {
            if (clash == Clash::Kept && !m.keptFile)
                continue;
            SCOPED_TRACE(int(clash));
            const QVariant typed = clash == Clash::Stored ? m.stored
                                   : clash == Clash::None ? m.none
                                                          : m.kept;
            const int before = rowCount(m);
            newRecordWith(t, m, typed);
            const QString refusal = posted(t);
            const QString expected = clash == Clash::Stored ? m.takenText
                                     : clash == Clash::None ? m.noneText
                                                            : NumberKeptText(rules.kept, typed);
            EXPECT_EQ(refusal, expected);
            EXPECT_EQ(t.state(), table::TableState::Insert);
            EXPECT_EQ(rowCount(m), before) << "nothing stored";
            EXPECT_EQ(rowsWith(m, m.stored), 1);
            // The proposal: never the number refused, nor that of the record
            // shown before.
            EXPECT_EQ(t.field(name(m.numberField)).value(), proposal(m));
            setNumber(t, m, proposal(m));
            EXPECT_EQ(posted(t), QString());
            EXPECT_EQ(rowCount(m), before + 1);
        }
    });
}

// A write the file refuses is no taken number: its own reason is told, the
// new record stays open with the number typed, and it is stored once the
// file can be written again.
TEST_F(StoredNumbers, AWriteTheFileRefusesIsToldAsSuchNotAsATakenNumber) {
    auto db = table::aliases::database(u"LumoDB"_s);
    forEveryMaster([&](const Master& m, int, table::Table& t) {
        const int before = rowCount(m);
        const QVariant free = proposal(m);
        newRecordWith(t, m, free);
        db->execSql(u"PRAGMA query_only = 1"_s);
        const QString refusal = posted(t);
        db->execSql(u"PRAGMA query_only = 0"_s);
        EXPECT_TRUE(refusal.contains(u"kann nicht geschrieben werden"_s)) << refusal.toStdString();
        EXPECT_EQ(t.state(), table::TableState::Insert);
        EXPECT_EQ(t.field(name(m.numberField)).value(), free);
        EXPECT_EQ(posted(t), QString());
        EXPECT_EQ(rowCount(m), before + 1);
    });
}

// Another workstation stores the number between this one's checks before
// the post and its write: the check under the write lock sees it, and the
// new record gets the next proposal.
TEST_F(StoredNumbers, ANumberStoredElsewhereMeanwhileIsRefusedUnderTheWriteLock) {
    forEveryMaster([this](const Master& m, int i, table::Table& t) {
        const NumberedTableRules& rules = TableRulesOf(name(m.tableObject));
        // After the rules' own checks before the post.
        t.beforePost += [this](table::Table&) {
            if (elsewhere)
                std::exchange(elsewhere, {})();
        };
        for (const Clash clash : {Clash::Stored, Clash::Kept}) {
            if (clash == Clash::Kept && !m.keptFile)
                continue;
            SCOPED_TRACE(int(clash));
            const QVariant typed = clash == Clash::Stored ? m.other : m.otherKept;
            newRecordWith(t, m, typed);
            const int before = rowCount(m);
            const int key = 100000 + i;
            if (clash == Clash::Stored) {
                FieldValues row{{name(m.keyField), key}, {name(m.numberField), typed}};
                row.append(m.needed);
                elsewhere = [this, m, row] { storeElsewhere(name(m.file), row); };
            } else {
                elsewhere = [this, m, typed, key] {
                    storeElsewhere(name(m.keptFile),
                                   {{keyOf(name(m.keptFile)), key}, {name(m.keptField), typed}});
                };
            }
            const QString refusal = posted(t);
            EXPECT_FALSE(elsewhere) << "the other workstation stored first";
            EXPECT_EQ(refusal,
                      clash == Clash::Stored ? m.takenText : NumberKeptText(rules.kept, typed));
            EXPECT_EQ(t.state(), table::TableState::Insert);
            const int others = clash == Clash::Stored ? 1 : 0;
            EXPECT_EQ(rowCount(m), before + others) << "only the other workstation's record";
            EXPECT_EQ(rowsWith(m, typed), others);
            EXPECT_EQ(t.field(name(m.numberField)).value(), proposal(m));
            t.cancel();
        }
    });
}

// A number only a deleted record's rows carry is refused as soon as it is
// typed, by every master that keeps numbers, staff included. A stored record
// keeps its own number, a new record takes the proposal.
TEST_F(StoredNumbers, AKeptNumberIsRefusedAsItIsTyped) {
    forEveryMaster([this](const Master& m, int, table::Table& t) {
        if (!m.keptFile)
            return;
        const NumberedTableRules& rules = TableRulesOf(name(m.tableObject));
        const QString kept = NumberKeptText(rules.kept, m.kept);
        for (const bool stored : {true, false}) {
            SCOPED_TRACE(stored ? "stored" : "new");
            if (stored) {
                ASSERT_TRUE(t.locate({name(m.numberField)}, {m.stored}));
                t.edit();
            } else {
                t.append();
            }
            presenter.boxes.clear();
            QStringList refusals;
            try {
                t.field(name(m.numberField)).setValue(m.kept);
            } catch (const DbError& e) {
                refusals << e.message();
            }
            refusals << presenter.texts(Kind::Error);
            EXPECT_EQ(refusals, QStringList{kept});
            EXPECT_EQ(t.field(name(m.numberField)).value(), stored ? m.stored : proposal(m));
            t.cancel();
        }
    });
}

// A record that shares its number with another, in a file of an earlier
// version (whose number index was not unique), is stored with its other
// fields changed, by every master: only a number new to it is judged.
TEST_F(StoredNumbers, ARecordSharingItsNumberFromEarlierIsStoredWithItsOtherChanges) {
    auto db = table::aliases::database(u"LumoDB"_s);
    forEveryMaster([&](const Master& m, int i, table::Table& t) {
        const QString physical = table::physicalName(name(m.file));
        for (;;) {
            const QString unique =
                db->selectValue(u"SELECT name FROM sqlite_master WHERE type = 'index' "
                                u"AND tbl_name = ? AND sql LIKE 'CREATE UNIQUE%' AND "
                                u"sql LIKE ?"_s,
                                {physical, u"%\"%1\"%"_s.arg(name(m.numberField))})
                    .toString();
            if (unique.isEmpty())
                break;
            db->execSql(u"DROP INDEX \"%1\""_s.arg(unique));
        }
        FieldValues twin{{name(m.keyField), 200000 + i}, {name(m.numberField), m.stored}};
        twin.append(m.needed);
        addRow(name(m.file), twin);
        t.refresh();
        ASSERT_TRUE(t.locate({name(m.keyField)}, {200000 + i}));
        t.edit();
        EXPECT_EQ(posted(t), QString());
        EXPECT_EQ(t.state(), table::TableState::Browse);
        EXPECT_EQ(rowsWith(m, m.stored), 2) << "left as they are";
    });
}

// Numbers stored twice before every number was checked where it is stored
// are named, each list and number once, and left as they are; the articles'
// unique index waits until no list holds a number twice.
TEST_F(StoredNumbers, NumbersSharedFromEarlierAreNamedAndLeftAsTheyAre) {
    addRow(u"Objekte.DB"_s, {{u"O_ID"_s, 7}, {u"O_Nr"_s, 700}});
    const auto article = [this](int id, int objId, const QVariant& artNo) {
        addRow(u"Artikel.DB"_s, {{u"A_ID"_s, id}, {u"A_ObjID"_s, objId}, {u"A_ArtNo"_s, artNo}});
    };
    article(1, 0, u"B200"_s);
    article(2, 0, u"b200"_s); // the list's index takes it for B200
    article(3, 7, u"B200"_s); // another list may have it
    article(4, 7, u"000003"_s);
    article(5, 7, u"000003"_s);
    article(6, 0, QVariant());
    article(7, 0, u"000001"_s);
    for (int i = 0; i < 2; ++i)
        addRow(u"IvDefH.DB"_s,
               {{u"I_ID"_s, keyAfterLargest(u"IvDefH.DB"_s, u"I_ID"_s)}, {u"I_DefNo"_s, 3003}});
    addRow(u"Personal.DB"_s, {{u"P_ID"_s, 1}, {u"P_Nr"_s, 0}});
    auto db = table::aliases::database(u"LumoDB"_s);

    EXPECT_EQ(SharedNumbersText(*db),
              u"Diese Datensätze tragen eine Nummer, die ein anderer auch trägt, oder keine:\r"
              u"Mitarbeiter ohne Nummer: 1 Datensatz\r"
              u"Artikel im Zentrallager mit der Nummer B200: 2 Datensätze\r"
              u"Artikel im Zentrallager ohne Nummer: 1 Datensatz\r"
              u"Artikel im Lager von Objekt 700 mit der Nummer 000003: 2 Datensätze\r"
              u"Rechnungsintervalle mit der Nummer 3003: 2 Datensätze\r\r"
              u"Domvera ändert daran nichts, damit Sie entscheiden, wer die Nummer behält. Bitte "
              u"geben Sie den anderen eine eigene Nummer; eine Nummer, die schon vergeben ist, "
              u"nimmt Domvera beim Speichern nicht mehr an."_s);
    EXPECT_FALSE(AddUniqueArticleNumbers(*db));
    EXPECT_EQ(rowCount(masters()[8]), 7) << "nothing repaired";

    // A record that shares its number from before keeps being stored with
    // its other fields; only a number new to it is checked.
    table::Table& t = shared(u"TabArtikel"_s);
    ASSERT_TRUE(t.locate({u"A_ID"_s}, {2}));
    t.edit();
    t.field(u"A_Bezeich1"_s).setValue(u"Besen"_s);
    t.post();

    const struct {
        int id, stock;
        QString artNo;
    } renumbered[] = {{2, 0, u"B201"_s}, {5, 7, u"000004"_s}, {6, 0, u"000005"_s}};
    for (const auto& [id, stock, artNo] : renumbered) {
        dm->FilterArtikelByObjId(stock);
        ASSERT_TRUE(t.locate({u"A_ID"_s}, {id}));
        t.edit();
        t.field(u"A_ArtNo"_s).setValue(artNo);
        t.post();
    }
    dm->FilterArtikelByObjId(0);
    EXPECT_TRUE(AddUniqueArticleNumbers(*db));
    EXPECT_TRUE(AddUniqueArticleNumbers(*db)) << "once there, nothing to do";
    // Past every rule, too: a cursor of its own stores no number twice in a list.
    auto raw = open(u"Artikel.DB"_s);
    raw->append();
    raw->field(u"A_ID"_s).setValue(20);
    raw->field(u"A_ObjID"_s).setValue(7);
    raw->field(u"A_ArtNo"_s).setValue(u"b200"_s);
    try {
        raw->post();
        ADD_FAILURE() << "stored twice";
    } catch (const table::TableError& e) {
        EXPECT_EQ(e.kind(), table::TableError::KeyViolation);
    }
    raw->cancel();
}

// Every numbered master is named in the message by what it is to the user.
TEST(SharedNumbersNames, EveryNumberedMasterHasAName) {
    for (const auto* family : {&::MasterTableRules(), &::SmallTableRules()})
        for (const NumberedTableRules& r : *family)
            if (!r.numberField.isEmpty() || !r.textNumberField.isEmpty()) {
                SCOPED_TRACE(r.tableObject.toStdString());
                EXPECT_FALSE(NumberedMastersName(r.tableObject).isEmpty());
            }
}

} // namespace
