/*
 * Tests the object master's record rules against the fixture database. Renumbering carries the new
 * number into every dependent table and into unprinted papers, while a zero or taken number is
 * shown and set back. Deleting asks, then removes dependants and documents, or aborts with nothing
 * removed. Detail tables refuse unknown or duplicate numbers and bad weekday text, and a detail
 * row of an unsaved object first stores the object. RemoveOrphanRows clears rows whose object is
 * gone. kObjectRefs drives the fixtures: ObjectRules seeds one row per listed table and checks
 * them all at once, and ObjectPapers adds the paper kinds of datatest::Papers(). Answers come from
 * presenter.answers, and shown texts are read back from presenter.
 */
#include "core/data/masterrules/orphanrows.h"
#include "core/data/masterrules/paperrows.h"
#include "core/data/recordrulesfixture.h"
#include "core/messages/messagelist.h"
#include "platform/errors.h"
#include "platform/table/database.h"
#include "platform/table/values.h"

#include <algorithm>

namespace {

using datatest::kDb;
using datatest::RecordRules;
using Kind = MessagePresenter::Kind;

// Every table that refers to an object by its number.
const struct {
    // removedWithObject is false only for the two cost summaries, which keep an object's number
    // after it is deleted and are left by the orphan clean-up.
    const char* file;
    const char* field;
    bool removedWithObject;
} kObjectRefs[] = {
    {"ObjTaet.db", "TS_Objekt", true},    {"OMieter.DB", "OM_ONr", true},
    {"ObjektND.DB", "OND_ObjNr", true},   {"ORgDef.db", "T_ObjektNr", true},
    {"TourObj.db", "TO_Objekt", true},    {"TermObj.DB", "T_Objekt", true},
    {"TglFterm.DB", "TF_ObjNr", true},    {"TglObj.DB", "A_ObjektNr", true},
    {"TglTaet.DB", "A_ObjNr", true},      {"KostsumH.DB", "K_ObjektNr", false},
    {"KostsumD.DB", "K_ObjektNr", false},
};

class ObjectRules : public RecordRules {
protected:
    // Adds the object and one row per kObjectRefs table that sets only that table's object-number
    // field, so every dependant of number nr can be counted by column().
    void addObjectWithDependants(int id, int nr) {
        addRow(QStringLiteral("Objekte.DB"), {{QStringLiteral("O_ID"), id},
                                              {QStringLiteral("O_Nr"), nr},
                                              {QStringLiteral("O_Aktiv"), true}});
        for (const auto& ref : kObjectRefs)
            addRow(QString::fromLatin1(ref.file), {{QString::fromLatin1(ref.field), nr}});
    }
    // Refresh comes before locate so rows added with addRow are seen; the returned table is
    // positioned on object nr when locate succeeds.
    table::Table& objectWithNr(int nr) {
        table::Table& t = dm->TabObjekt();
        if (!t.isOpen())
            t.open();
        t.refresh();
        EXPECT_TRUE(t.locate({QStringLiteral("O_Nr")}, {nr}));
        return t;
    }
    // The object numbers each dependent table holds.
    void expectRefs(const QList<int>& expected, bool onlyRemovable = false) {
        // With onlyRemovable the cost summaries are skipped, since deletion leaves them holding
        // the number.
        for (const auto& ref : kObjectRefs) {
            if (onlyRemovable && !ref.removedWithObject)
                continue;
            EXPECT_EQ(column(QString::fromLatin1(ref.file), QString::fromLatin1(ref.field)),
                      expected)
                << ref.file;
        }
    }
};

TEST_F(ObjectRules, ARenumberedObjectCarriesItsNumberIntoEveryDependentTable) {
    addObjectWithDependants(1, 10);
    addObjectWithDependants(2, 20);
    // One yes for the renumber question.
    presenter.answers = {true};
    table::Table& t = objectWithNr(10);
    t.edit();
    t.field(QStringLiteral("O_Nr")).setValue(11); // the change rule posts at once
    EXPECT_FALSE(t.isEditing());
    EXPECT_EQ(presenter.texts(Kind::Question), QStringList{RenumberQuestionText()});
    // Object 20's rows stay at 20; only the rows of object 10 follow to 11.
    expectRefs({11, 20});
    EXPECT_TRUE(logText().contains(QStringLiteral("OBJ-Renumber:10->11")));
    EXPECT_EQ(t.field(QStringLiteral("O_LastUser")).asString(), QStringLiteral("Tester"));
}

// 0 and 20, the other object's number, are both refused with the same text, and the field gets 10
// back.
TEST_F(ObjectRules, AZeroOrTakenObjectNumberIsShownAndSetBack) {
    addObjectWithDependants(1, 10);
    addObjectWithDependants(2, 20);
    for (int typed : {0, 20}) {
        SCOPED_TRACE(typed);
        // Boxes are cleared so each pass sees only its own message.
        presenter.boxes.clear();
        table::Table& t = objectWithNr(10);
        t.edit();
        t.field(QStringLiteral("O_Nr")).setValue(typed);
        EXPECT_EQ(presenter.texts(Kind::Error), QStringList{InvalidNumberText()});
        EXPECT_EQ(t.field(QStringLiteral("O_Nr")).asInteger(), 10);
        t.cancel();
    }
    // Neither refused number reached a dependent table.
    expectRefs({10, 20});
}

// A new object whose typed number is refused while no object was shown
// before (the last one deleted) would be stored with the 0 put back: it takes
// the proposal instead.
TEST_F(ObjectRules, ANewObjectAfterTheLastOneRefusedItsNumberTakesTheProposal) {
    addRow(QStringLiteral("Objekte.DB"), {{QStringLiteral("O_ID"), 1},
                                          {QStringLiteral("O_Nr"), 10},
                                          {QStringLiteral("O_Aktiv"), true}});
    table::Table& t = objectWithNr(10);
    // Deleting the only object, which has no dependants, leaves the table with no current object
    // before the append.
    t.deleteRecord();
    t.append();
    t.field(QStringLiteral("O_Nr")).setValue(0);
    EXPECT_EQ(presenter.texts(Kind::Error), QStringList{InvalidNumberText()});
    // The field holds 1 after the refusal and the row stays in insert, so nothing is stored with
    // 0.
    EXPECT_EQ(t.field(QStringLiteral("O_Nr")).asInteger(), 1);
    EXPECT_EQ(t.state(), table::TableState::Insert);
    t.cancel();
    EXPECT_TRUE(column(QStringLiteral("Objekte.DB"), QStringLiteral("O_Nr")).isEmpty());
}

TEST_F(ObjectRules, DeletingAnObjectRemovesItsDependantsOrNothing) {
    // First a no, then a yes. The tables are emptied at the start of each pass, so the yes pass
    // starts from the same data.
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        auto db = table::aliases::database(kDb);
        db->emptyTable(QStringLiteral("Objekte.DB"));
        for (const auto& ref : kObjectRefs)
            db->emptyTable(QString::fromLatin1(ref.file));
        db->emptyTable(QStringLiteral("ObjDV.db"));
        addObjectWithDependants(1, 10);
        addObjectWithDependants(2, 20);
        // The document row links to the object by O_ID 1, not by its number 10.
        addRow(QStringLiteral("ObjDV.db"),
               {{QStringLiteral("OD_ID"), 1}, {QStringLiteral("OD_ObjID"), 1}});
        presenter.answers = {yes};
        table::Table& t = objectWithNr(10);
        if (yes)
            t.deleteRecord();
        else
            EXPECT_THROW(t.deleteRecord(), Abort);
        // On no, deleteRecord throws Abort and every row of both objects remains; on yes, only
        // object 20's removable rows remain.
        expectRefs(yes ? QList<int>{20} : QList<int>{10, 20}, true);
        EXPECT_EQ(column(QStringLiteral("ObjDV.db"), QStringLiteral("OD_ObjID")).size(),
                  yes ? 0 : 1);
    }
}

// Numbers -3, 0 and 6 (taken) all get NumberTakenText and the activity's own 5 back, while one
// edit stays open across the attempts.
TEST_F(ObjectRules, ActivityNumbersBelowOneOrTakenAreRefusedAndRenumberingCarriesThem) {
    addRow(QStringLiteral("Taetig.DB"), {{QStringLiteral("T_ID"), 1}, {QStringLiteral("T_Nr"), 5}});
    addRow(QStringLiteral("Taetig.DB"), {{QStringLiteral("T_ID"), 2}, {QStringLiteral("T_Nr"), 6}});
    addRow(QStringLiteral("ObjTaet.db"),
           {{QStringLiteral("TS_ID"), 1}, {QStringLiteral("TS_Taetigkeit"), 5}});
    table::Table& t = dm->TabTaetig();
    if (!t.isOpen())
        t.open();
    t.refresh();
    ASSERT_TRUE(t.locate({QStringLiteral("T_Nr")}, {5}));
    t.edit();
    for (int typed : {-3, 0, 6}) {
        SCOPED_TRACE(typed);
        presenter.boxes.clear();
        t.field(QStringLiteral("T_Nr")).setValue(typed);
        EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Error), QStringList{NumberTakenText()});
        EXPECT_EQ(t.field(QStringLiteral("T_Nr")).asInteger(), 5) << "its own number back";
    }
    // Unlike the object number, 7 is only taken on post, which asks the renumber question; the yes
    // carries 7 into ObjTaet.db.
    t.field(QStringLiteral("T_Nr")).setValue(7);
    presenter.answers = {true};
    t.post();
    EXPECT_EQ(column(QStringLiteral("ObjTaet.db"), QStringLiteral("TS_Taetigkeit")), QList<int>{7});
}

// Activity 5 with function 3, service 4, and an existing link of object 10 to service 4. The
// refusals are unknown activity 6, service 4 already linked (duplicate), unknown service 8 and
// unknown object 99.
TEST_F(ObjectRules, ObjectDetailRowsRefuseUnknownOrDuplicateNumbers) {
    addObjectWithDependants(1, 10);
    addRow(
        QStringLiteral("Taetig.DB"),
        {{QStringLiteral("T_ID"), 1}, {QStringLiteral("T_Nr"), 5}, {QStringLiteral("T_Func"), 3}});
    addRow(QStringLiteral("Notdnst.DB"),
           {{QStringLiteral("ND_ID"), 1}, {QStringLiteral("ND_Nr"), 4}});
    addRow(QStringLiteral("ObjektND.DB"), {{QStringLiteral("OND_ID"), 9},
                                           {QStringLiteral("OND_ObjNr"), 10},
                                           {QStringLiteral("OND_NdNr"), 4}});
    objectWithNr(10);
    const struct {
        const char* table;
        const char* field;
        int typed;
        const char* text;
    } refused[] = {
        {"TabObjTaetig", "TS_Taetigkeit", 6,
         "Objekt-Tätigkeit: Sie müssen eine gültige Nummer eingeben"},
        {"TabObjND", "OND_NdNr", 4, "Der Eintrag ist bereits vorhanden!"},
        {"TabObjND", "OND_NdNr", 8, "Objekt-Notdienst: Sie müssen eine gültige Nummer eingeben"},
        {"TabTourObj", "TO_Objekt", 99, "Tour-Objekt: Sie müssen eine gültige Nummer eingeben"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.text);
        table::Table& t = dm->table(QString::fromLatin1(c.table));
        if (!t.isOpen())
            t.open();
        t.append();
        try {
            t.field(QString::fromLatin1(c.field)).setValue(c.typed);
            ADD_FAILURE() << "accepted";
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.text));
        }
        t.cancel();
    }
    // A new activity row defaults TS_Modus to 1, and choosing activity 5 copies its T_Func 3 into
    // TS_Func.
    table::Table& activities = dm->TabObjTaetig();
    activities.append();
    EXPECT_EQ(activities.field(QStringLiteral("TS_Modus")).asInteger(), 1);
    activities.field(QStringLiteral("TS_Taetigkeit")).setValue(5);
    EXPECT_EQ(activities.field(QStringLiteral("TS_Func")).asInteger(), 3);
    // Weekdays are the digits 1 to 7, or empty or "*" for every day: other
    // text would drop the activity from every list, so it is not stored.
    for (const char* days : {"9x", "1 3", "0", "8"}) {
        SCOPED_TRACE(days);
        activities.field(QStringLiteral("TS_Wtag")).setValue(QString::fromLatin1(days));
        try {
            activities.post();
            ADD_FAILURE() << "stored";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Wochentage: Erlaubt sind")));
        }
        EXPECT_TRUE(activities.isEditing()) << "the row stays for correction";
    }
    // "135" is stored, and exactly one row of ObjTaet.db holds it.
    activities.field(QStringLiteral("TS_Wtag")).setValue(QStringLiteral("135"));
    activities.post();
    EXPECT_EQ(CountRecordsWithValue(QStringLiteral("LumoDB"), QStringLiteral("ObjTaet.db"),
                                    QStringLiteral("TS_Wtag"), QStringLiteral("135")),
              1);
    // A row stored with other weekdays earlier is not refused another change.
    const int id = activities.field(QStringLiteral("TS_ID")).asInteger();
    // Raw SQL goes round the record rules to store weekday text the check would refuse.
    table::aliases::database(QStringLiteral("LumoDB"))
        ->execSql(QStringLiteral("UPDATE %1 SET TS_Wtag = '1111100' WHERE TS_ID = %2")
                      .arg(table::physicalName(QStringLiteral("ObjTaet.db")))
                      .arg(id));
    activities.refresh();
    ASSERT_TRUE(activities.locate({QStringLiteral("TS_ID")}, {id}));
    activities.edit();
    // Changing another field posts despite the stored "1111100"; changing TS_Wtag itself to
    // another such text is refused.
    activities.field(QStringLiteral("TS_Param")).setValue(QStringLiteral("Keller"));
    activities.post();
    activities.edit();
    activities.field(QStringLiteral("TS_Wtag")).setValue(QStringLiteral("1111101"));
    EXPECT_THROW(activities.post(), DbError);
    activities.cancel();
}

} // namespace

namespace {

// No dependants means no question; the object's document row (OD_ObjID 1) goes with it and the row
// of O_ID 2 stays.
TEST_F(ObjectRules, AnObjectWithoutDependantsGoesWithoutQuestionButTakesItsDocuments) {
    addRow(QStringLiteral("Objekte.DB"), {{QStringLiteral("O_ID"), 1},
                                          {QStringLiteral("O_Nr"), 10},
                                          {QStringLiteral("O_Aktiv"), true}});
    addRow(QStringLiteral("ObjDV.db"),
           {{QStringLiteral("OD_ID"), 1}, {QStringLiteral("OD_ObjID"), 1}});
    addRow(QStringLiteral("ObjDV.db"),
           {{QStringLiteral("OD_ID"), 2}, {QStringLiteral("OD_ObjID"), 2}});
    objectWithNr(10).deleteRecord();
    EXPECT_TRUE(presenter.boxes.isEmpty());
    EXPECT_TRUE(column(QStringLiteral("Objekte.DB"), QStringLiteral("O_Nr")).isEmpty());
    EXPECT_EQ(column(QStringLiteral("ObjDV.db"), QStringLiteral("OD_ObjID")), QList<int>{2});
}

class ObjectPapers : public ObjectRules {
protected:
    // idOffset shifts the R_IDs so two objects' papers of the same kinds do not clash; the second
    // set is read back at paper.id + 100.
    void addPapers(int objektNr, int idOffset) {
        for (const auto& paper : datatest::Papers())
            addRow(QString::fromLatin1(paper.file),
                   datatest::PaperValues(paper, "R_ObjektNr", objektNr, idOffset));
    }
    // The object number of a paper.
    int objectOf(const char* file, int id) {
        // A separate handle located by R_ID; a null object number reads as 0.
        auto t = open(QString::fromLatin1(file));
        EXPECT_TRUE(t->locate({QStringLiteral("R_ID")}, {id})) << file << id;
        return t->field(QStringLiteral("R_ObjektNr")).asIntegerOr(0);
    }
};

// Papers with follows set, the unprinted ones, take the new number 11 and the rest stay at 10;
// object 20's papers are not touched.
TEST_F(ObjectPapers, ARenumberedObjectTakesItsUnprintedPapersAndLeavesThePrintedOnes) {
    addRow(QStringLiteral("Objekte.DB"), {{QStringLiteral("O_ID"), 1},
                                          {QStringLiteral("O_Nr"), 10},
                                          {QStringLiteral("O_Aktiv"), true}});
    addPapers(10, 0);
    addPapers(20, 100); // another object's papers, the same kinds
    presenter.answers = {true};
    table::Table& t = objectWithNr(10);
    t.edit();
    t.field(QStringLiteral("O_Nr")).setValue(11);
    EXPECT_FALSE(t.isEditing());
    EXPECT_EQ(presenter.texts(Kind::Question), QStringList{RenumberQuestionText()});
    for (const auto& paper : datatest::Papers()) {
        EXPECT_EQ(objectOf(paper.file, paper.id), paper.follows ? 11 : 10)
            << paper.file << " " << paper.id;
        EXPECT_EQ(objectOf(paper.file, paper.id + 100), 20) << paper.file << " " << paper.id;
    }
}

TEST_F(ObjectPapers, TheDeleteQuestionNamesThePapersUnprintedOrNotWhichKeepItsNumber) {
    addRow(QStringLiteral("Objekte.DB"), {{QStringLiteral("O_ID"), 1},
                                          {QStringLiteral("O_Nr"), 10},
                                          {QStringLiteral("O_Aktiv"), true}});
    addPapers(10, 0);
    presenter.answers = {true};
    objectWithNr(10).deleteRecord();
    // The question counts unprinted and printed papers; with 3 of 5 unprinted it would read "3
    // ungedruckte Belege und 2 gedruckte Belege behalten die Nummer 10".
    int unprinted = 0;
    for (const auto& paper : datatest::Papers())
        unprinted += paper.follows ? 1 : 0;
    EXPECT_EQ(presenter.texts(Kind::Question),
              QStringList{DeleteQuestionText(
                  QStringLiteral("%1 ungedruckte Belege und %2 gedruckte Belege behalten die "
                                 "Nummer 10; sie wird nicht neu vergeben.")
                      .arg(unprinted)
                      .arg(int(datatest::Papers().size()) - unprinted))});
    EXPECT_TRUE(column(QStringLiteral("Objekte.DB"), QStringLiteral("O_Nr")).isEmpty());
    // After the delete every paper, printed or not, still holds 10.
    for (const auto& paper : datatest::Papers())
        EXPECT_EQ(objectOf(paper.file, paper.id), 10) << paper.file << " " << paper.id;
}

} // namespace

namespace {

// A new object's activities, emergency services and tenants would stay
// behind pointing at its number when the object is cancelled: the first row
// stores the object after asking, or is not added.
TEST_F(ObjectRules, ADetailRowOfANewObjectStoresTheObjectFirstOrIsNotAdded) {
    // Each detail table with its field linking to the object's number and the plural word its
    // question uses.
    const struct {
        const char* table;
        const char* link;
        const char* rows;
    } details[] = {
        {"TabObjTaetig", "TS_Objekt", "Tätigkeiten"},
        {"TabObjND", "OND_ObjNr", "Notdienste"},
        {"TabMieter", "OM_ONr", "Mieter"},
    };
    auto db = table::aliases::database(kDb);
    table::Table& objekte = dm->TabObjekt();
    if (!objekte.isOpen())
        objekte.open();
    int stored = 0;
    for (const auto& d : details) {
        SCOPED_TRACE(d.table);
        table::Table& rows = dm->table(QString::fromLatin1(d.table));
        if (!rows.isOpen())
            rows.open();
        // Each pass appends a new object; its O_Nr is read before it is stored, for comparison
        // with the detail row's link.
        objekte.append();
        objekte.field(QStringLiteral("O_Match")).setValue(QStringLiteral("NEU"));
        const int nr = objekte.field(QStringLiteral("O_Nr")).asInteger();
        const QString question =
            QStringLiteral("Das neue Objekt ist noch nicht gespeichert.\r%1 lassen sich nur "
                           "einem gespeicherten Objekt zuordnen.\r\rMöchten Sie das Objekt jetzt "
                           "speichern?")
                .arg(QString::fromUtf8(d.rows));

        presenter.boxes.clear();
        presenter.answers = {false};
        // On no the append throws Abort, no detail row is in edit and the object stays in insert.
        EXPECT_THROW(rows.append(), Abort);
        EXPECT_EQ(presenter.texts(Kind::Question), QStringList{question});
        EXPECT_FALSE(rows.isEditing());
        EXPECT_EQ(objekte.state(), table::TableState::Insert);

        presenter.boxes.clear();
        presenter.answers = {true};
        // On yes the object is posted (Browse) and the new detail row carries its number; each
        // pass adds one stored object.
        rows.append();
        EXPECT_EQ(presenter.texts(Kind::Question), QStringList{question});
        EXPECT_EQ(objekte.state(), table::TableState::Browse);
        EXPECT_EQ(rows.field(QString::fromLatin1(d.link)).asInteger(), nr);
        rows.cancel();
        ++stored;
        EXPECT_EQ(column(QStringLiteral("Objekte.DB"), QStringLiteral("O_Nr")).size(), stored);

        // A stored object, also one being edited, gets its rows unasked.
        presenter.boxes.clear();
        // An object already stored gets detail rows without a question, even while it is in edit.
        objekte.edit();
        objekte.field(QStringLiteral("O_Name2")).setValue(QStringLiteral("Haus B"));
        rows.append();
        EXPECT_TRUE(presenter.boxes.isEmpty());
        rows.cancel();
        objekte.cancel();
    }
}

// Rows of objects that are gone would be taken over by the next object given
// their number: the reorganisation removes them all, names them, and leaves
// the rows of existing objects, those without object and the cost history.
TEST_F(ObjectRules, RowsOfObjectsThatAreGoneAreRemovedAndNamed) {
    addObjectWithDependants(1, 10);
    for (const auto& ref : kObjectRefs) {
        addRow(QString::fromLatin1(ref.file), {{QString::fromLatin1(ref.field), 30}});
        addRow(QString::fromLatin1(ref.file), {{QString::fromLatin1(ref.field), 0}});
    }
    // ObjTaet.db then holds 10, 30, 0, 30 and 40, so its orphans are two rows of 30 and one of 40.
    addRow(QStringLiteral("ObjTaet.db"), {{QStringLiteral("TS_Objekt"), 30}});
    addRow(QStringLiteral("ObjTaet.db"), {{QStringLiteral("TS_Objekt"), 40}});
    const QList<OrphanRows> removed =
        RemoveOrphanRows(table::aliases::database(kDb), RowsOwner::Object);
    for (const auto& ref : kObjectRefs) {
        QList<int> left = column(QString::fromLatin1(ref.file), QString::fromLatin1(ref.field));
        std::sort(left.begin(), left.end());
        // Rows of object 10 and rows with 0 stay everywhere; the cost summaries also keep their
        // 30.
        const QList<int> kept =
            ref.removedWithObject ? QList<int>({0, 10}) : QList<int>({0, 10, 30});
        EXPECT_EQ(left, kept) << ref.file;
    }
    // Nine removable tables: ObjTaet.db yields two entries (30 and 40) and the other eight one
    // each (30), giving 10.
    ASSERT_EQ(removed.size(), 10);
    EXPECT_EQ(removed[0].file, QStringLiteral("ObjTaet.db"));
    EXPECT_EQ(removed[0].masterNr, 30);
    EXPECT_EQ(removed[0].count, 2);
    EXPECT_EQ(removed[1].masterNr, 40);
    const QStringList lines =
        RemovedOrphanRowsText(RowsOwner::Object, removed).split(QLatin1Char('\r'));
    // One heading line plus one line per removed entry, in the order of removed.
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines[0],
              QStringLiteral("Diese Einträge gehörten zu keinem Objekt mehr und wurden entfernt:"));
    EXPECT_EQ(lines[1], QStringLiteral("Tätigkeiten (ObjTaet.db) des Objekts 30: 2 Einträge"));
    EXPECT_EQ(lines[2], QStringLiteral("Tätigkeiten (ObjTaet.db) des Objekts 40: 1 Eintrag"));
    EXPECT_TRUE(lines.contains(QStringLiteral("Mieter (OMieter.DB) des Objekts 30: 1 Eintrag")));
    EXPECT_TRUE(logText().contains(QStringLiteral("Einträge ohne Objekt entfernt: ObjTaet.db, "
                                                  "Objekt 30, 2")));
    // A second run finds nothing, since the first removed every orphan.
    EXPECT_TRUE(RemoveOrphanRows(table::aliases::database(kDb), RowsOwner::Object).isEmpty());
}

} // namespace
