// Rows belong to their master record: the owners come from the data
// module's delete cascades and key links, and the table layer then refuses
// a row for a master that is gone, whoever writes it.
#include "core/data/recordrulesfixture.h"
#include "core/data/rowownership.h"
#include "platform/table/rowowners.h"
#include "platform/table/values.h"

using namespace Qt::StringLiterals;

namespace {

using datatest::kDb;

class RowOwnership : public datatest::RecordRulesWithDeleteRight {
protected:
    static bool owns(const QString& master, const QString& masterField, const QString& detail,
                     const QString& detailField) {
        for (const table::RowOwner& o : table::rowOwners())
            if (table::physicalName(o.master).compare(master, Qt::CaseInsensitive) == 0 &&
                o.masterField.compare(masterField, Qt::CaseInsensitive) == 0 &&
                table::physicalName(o.detail).compare(detail, Qt::CaseInsensitive) == 0 &&
                o.detailField.compare(detailField, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }
    void addActiveObject(int nr) {
        addRow(u"Objekte.DB"_s, {{u"O_ID"_s, nr}, {u"O_Nr"_s, nr}, {u"O_Aktiv"_s, true}});
    }
    void addActivity(int nr) { addRow(u"Taetig.DB"_s, {{u"T_ID"_s, nr}, {u"T_Nr"_s, nr}}); }
    int count(const QString& sql) {
        return table::aliases::database(kDb)->selectValue(sql).toInt();
    }
};

TEST_F(RowOwnership, OwnersAreTakenFromTheCascadesAndTheKeyLinks) {
    struct Case {
        const char *master, *masterField, *detail, *detailField;
        bool owned;
    };
    const Case cases[] = {
        {"Objekte", "O_Nr", "ObjTaet", "TS_Objekt", true},
        {"Objekte", "O_Nr", "OMieter", "OM_ONr", true},
        {"Objekte", "O_ID", "Artikel", "A_ObjID", true},
        {"Touren", "TO_Nr", "TourPers", "TP_TourNr", true},
        {"Touren", "TO_Nr", "TourObj", "TO_TourNr", true},
        {"Taetig", "T_Nr", "ObjTaet", "TS_Taetigkeit", true},
        {"Notdnst", "ND_Nr", "ObjektND", "OND_NdNr", true},
        {"Personal", "P_Nr", "TourPers", "TP_Pnr", true},
        {"Liefrnt", "K_ID", "Liefart", "A_LieferantID", true},
        {"Rechkopf", "R_ID", "RechSatz", "S_Ref", true},
        {"Angkopf", "R_ID", "AngSatz", "S_Ref", true},
        {"OpKopf", "R_ID", "OpSatz", "S_Ref", true},
        {"TglTour", "A_TourID", "TglObj", "A_TourID", true},
        // References a delete clears, and links that only filter, own nothing.
        {"Kunden", "K_Nr", "Objekte", "O_Kunde", false},
        {"Kunden", "K_Nr", "KUmsatz", "U_Kunde", false},
        {"TourObj", "TO_Objekt", "ObjTaet", "TS_Objekt", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(owns(c.master, c.masterField, c.detail, c.detailField), c.owned)
            << c.master << " " << c.detail << "." << c.detailField;
}

TEST_F(RowOwnership, APendingActivityOfADeletedObjectIsNeverStored) {
    addActiveObject(1);
    addActiveObject(2);
    addActivity(5);
    table::Table& objects = shared(u"TabObjekt"_s);
    table::Table& activities = shared(u"TabObjTaetig"_s);
    ASSERT_TRUE(objects.locate({u"O_Nr"_s}, {2}));
    activities.append();
    activities.field(u"TS_Taetigkeit"_s).setValue(5);
    activities.field(u"TS_Modus"_s).setValue(3);
    presenter.answers = {true, true, true};
    objects.deleteRecord();
    EXPECT_EQ(activities.state(), table::TableState::Browse);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM ObjTaet"_s), 0);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM Objekte WHERE O_Nr = 2"_s), 0);

    // Written elsewhere after the delete: refused, and nothing left behind.
    auto other = open(u"ObjTaet.db"_s);
    other->append();
    other->field(u"TS_ID"_s).setValue(9);
    other->field(u"TS_Objekt"_s).setValue(2);
    other->field(u"TS_Taetigkeit"_s).setValue(5);
    try {
        other->post();
        FAIL() << "stored";
    } catch (const table::TableError& e) {
        EXPECT_EQ(e.message(), u"Der Eintrag wurde nicht gespeichert: Der Datensatz, zu dem er "
                               u"gehört (Objekt 2), ist nicht mehr vorhanden."_s);
    }
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM ObjTaet"_s), 0);
}

// A row of an object's page names a record chosen for it: the activity,
// the emergency service. Deleted here or at another workstation before the
// row is stored, that record is named once and the row dropped, also when a
// record given its number meanwhile would let it pass. A number that never
// found a record is refused by the row's own rule and kept to be corrected.
TEST_F(RowOwnership, APendingRowWhoseChosenRecordIsGoneIsNotStoredNorTakenByANewRecord) {
    struct Chosen {
        const char16_t *rows, *field;                     // the object's page
        const char16_t *records, *file, *id, *nr, *match; // what the row names
        const char16_t *named, *ruleText;
    };
    const Chosen kinds[] = {
        {u"TabObjTaetig", u"TS_Taetigkeit", u"TabTaetig", u"Taetig.DB", u"T_ID", u"T_Nr",
         u"T_Match", u"Tätigkeit 5", u"Objekt-Tätigkeit: Sie müssen eine gültige Nummer eingeben"},
        {u"TabObjND", u"OND_NdNr", u"TabNotdienst", u"Notdnst.DB", u"ND_ID", u"ND_Nr", u"ND_Match",
         u"Notdienst 5", u"Objekt-Notdienst: Sie müssen eine gültige Nummer eingeben"},
    };
    enum class Gone {
        DeletedHere,
        DeletedHereAndNumberGivenAgain,
        DeletedElsewhere,
        DeletedElsewhereAndNumberGivenAgain,
        NeverThere
    };
    addActiveObject(1);
    table::Table& objects = shared(u"TabObjekt"_s);
    ASSERT_TRUE(objects.locate({u"O_Nr"_s}, {1}));
    auto db = table::aliases::database(kDb);
    for (const Chosen& k : kinds)
        for (const Gone gone :
             {Gone::DeletedHere, Gone::DeletedHereAndNumberGivenAgain, Gone::DeletedElsewhere,
              Gone::DeletedElsewhereAndNumberGivenAgain, Gone::NeverThere}) {
            const QString file = QString::fromUtf16(k.file);
            const QString physical = table::quoted(table::physicalName(file));
            const QString match = QString::fromUtf16(k.match);
            addRow(file, {{QString::fromUtf16(k.id), 5},
                          {QString::fromUtf16(k.nr), 5},
                          {match, u"INSTALL"_s}});
            table::Table& records = shared(QString::fromUtf16(k.records));
            records.refresh();
            table::Table& rows = shared(QString::fromUtf16(k.rows));
            rows.refresh();
            rows.append();
            // A number that finds nothing may be refused as soon as it is set.
            const auto choose = [&] {
                rows.field(QString::fromUtf16(k.field)).setValue(gone == Gone::NeverThere ? 7 : 5);
            };
            if (gone != Gone::NeverThere)
                choose();
            switch (gone) {
            case Gone::DeletedHere:
            case Gone::DeletedHereAndNumberGivenAgain:
                ASSERT_TRUE(records.locate({QString::fromUtf16(k.nr)}, {5}));
                records.deleteRecord();
                if (gone == Gone::DeletedHereAndNumberGivenAgain) {
                    records.append();
                    records.field(QString::fromUtf16(k.nr)).setValue(5);
                    records.field(match).setValue(u"GLASER"_s);
                    records.post();
                }
                break;
            case Gone::DeletedElsewhere:
            case Gone::DeletedElsewhereAndNumberGivenAgain:
                // Another workstation's writes reach this program as plain rows.
                db->execSql(u"DELETE FROM %1"_s.arg(physical));
                if (gone == Gone::DeletedElsewhereAndNumberGivenAgain)
                    db->execSql(u"INSERT INTO %1(%2, %3, %4) VALUES (5, 5, 'GLASER')"_s.arg(
                        physical, QString::fromUtf16(k.id), QString::fromUtf16(k.nr), match));
                break;
            case Gone::NeverThere:
                break;
            }
            const std::string name =
                QString::fromUtf16(k.rows).toStdString() + " " + std::to_string(int(gone));
            try {
                if (gone == Gone::NeverThere)
                    choose();
                rows.post();
                ADD_FAILURE() << "stored: " << name;
            } catch (const DbError& e) {
                EXPECT_EQ(e.message(),
                          gone == Gone::NeverThere
                              ? QString::fromUtf16(k.ruleText)
                              : u"Der Eintrag wurde nicht gespeichert: Der gewählte Datensatz (%1) "
                                u"ist nicht mehr vorhanden."_s.arg(QString::fromUtf16(k.named)))
                    << name;
            }
            EXPECT_EQ(rows.isEditing(), gone == Gone::NeverThere) << name;
            rows.cancel();
            EXPECT_EQ(count(u"SELECT COUNT(*) FROM %1"_s.arg(
                          table::quoted(table::physicalName(rows.tableName())))),
                      0)
                << name;
            db->execSql(u"DELETE FROM %1"_s.arg(physical));
        }
}

// A chosen record changed here while the row is pending is still the one
// chosen: the row is stored.
TEST_F(RowOwnership, APendingRowKeepsAChosenRecordChangedHere) {
    addActiveObject(1);
    addActivity(5);
    table::Table& objects = shared(u"TabObjekt"_s);
    ASSERT_TRUE(objects.locate({u"O_Nr"_s}, {1}));
    table::Table& activities = shared(u"TabTaetig"_s);
    activities.refresh();
    table::Table& rows = shared(u"TabObjTaetig"_s);
    rows.refresh();
    rows.append();
    rows.field(u"TS_Taetigkeit"_s).setValue(5);
    ASSERT_TRUE(activities.locate({u"T_Nr"_s}, {5}));
    activities.edit();
    activities.field(u"T_Match"_s).setValue(u"FENSTER"_s);
    activities.post();
    rows.post();
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM ObjTaet WHERE TS_Taetigkeit = 5"_s), 1);
}

TEST_F(RowOwnership, TheRepairRemovesRowsWithoutMasterOnceAndLogsThem) {
    addActiveObject(1);
    addActivity(5);
    addActivity(6);
    auto db = table::aliases::database(kDb);
    db->execSql(u"INSERT INTO ObjTaet(TS_ID, TS_Objekt, TS_Taetigkeit) VALUES (1, 1, 5), "
                u"(2, 2, 5), (3, 2, 6), (4, 0, 5)"_s);
    db->execSql(u"INSERT INTO RechSatz(S_ID, S_Ref) VALUES (1, 7)"_s);
    table::Transaction tx(*db);
    const QList<RowsWithoutMaster> removed = RemoveRowsWithoutMaster(db);
    tx.commit();
    ASSERT_FALSE(removed.isEmpty());
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM ObjTaet WHERE TS_Objekt = 2"_s), 0);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM ObjTaet"_s), 2); // object 1's row, and one of none
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM RechSatz"_s), 0);
    EXPECT_TRUE(logText().contains(u"Einträge ohne Stammsatz entfernt: ObjTaet.db, Objekt 2, 2"_s));
    EXPECT_TRUE(logText().contains(u"RechSatz.DB, Rechnung mit der internen Nummer 7, 1"_s,
                                   Qt::CaseInsensitive));
    EXPECT_TRUE(RemoveRowsWithoutMaster(db).isEmpty());
}

TEST_F(RowOwnership, ANewObjectGivenANumberWithRowsLeftUnderItShowsNone) {
    addActivity(5);
    auto db = table::aliases::database(kDb);
    db->execSql(u"INSERT INTO ObjTaet(TS_ID, TS_Objekt, TS_Taetigkeit) VALUES (1, 3, 5)"_s);
    table::Table& objects = shared(u"TabObjekt"_s);
    table::Table& activities = shared(u"TabObjTaetig"_s);
    objects.append();
    objects.field(u"O_Nr"_s).setValue(3);
    objects.post();
    activities.refresh();
    EXPECT_TRUE(activities.isEmpty());
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM ObjTaet"_s), 0);
    EXPECT_TRUE(logText().contains(u"ObjTaet.db, Objekt 3, 1 entfernt"_s, Qt::CaseInsensitive));
}

} // namespace
