/*
 * Tests the rules the data module binds to its tables: number and key proposals, defaults and
 * change stamps, refusal of invalid or taken numbers, renumbering and deleting with cascades into
 * dependent tables, and storing a new record before rows are added under it. Every test goes
 * through the RecordRules fixture, which gives the data module dm, a presenter whose queued
 * answers reply to questions and whose boxes record what was shown, and helpers that add rows and
 * read a column back in stored order. Tests that loop over cases empty the tables they touch at
 * the start of each case, so every case begins from known rows. HeldElsewhere keeps one record
 * locked for as long as it lives, standing in for another workstation.
 */
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/numbers/numberproposals.h"
#include "core/data/recordrules.h"
#include "core/files/programdirs.h"
#include "core/settings/programsettings.h"
#include "platform/errors.h"
#include "platform/table/database.h"
#include "platform/table/session.h"
#include "platform/table/table.h"
#include "recordrulesfixture.h"

#include <QDateTime>

namespace {

using datatest::HeldElsewhere;
using datatest::kDb;
using datatest::RecordRules;
using Kind = MessagePresenter::Kind;

// The proposal is the lowest free number at or above F_MinNrKunden, or above 0 without a minimum.
// With no minimum and 1, 2 and 4 taken the answer is 3; with minimum 1000 the taken 999 lies below
// and does not count, so 1000 and 1001 push it to 1002; with minimum 50 the taken 51 does not
// matter because 50 itself is free.
TEST_F(RecordRules, NumberProposalsStartAtTheCompanyMinimumAndSkipTakenNumbers) {
    struct Case {
        QVariant minimum;
        QList<int> taken;
        int expected;
    } cases[] = {
        {QVariant(), {}, 1},
        {QVariant(), {1, 2, 4}, 3},
        {1000, {999, 1000, 1001}, 1002},
        {50, {10, 51}, 50},
    };
    // The key keeps counting across cases, so no two added customers in this run share a K_ID.
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        open(QStringLiteral("Kunden.DB"))->database()->emptyTable(QStringLiteral("Kunden.DB"));
        // A null QVariant sets no minimum, which the first two cases rely on.
        setCompanyField(QStringLiteral("F_MinNrKunden"), c.minimum);
        for (int nr : c.taken)
            addCustomer(++id, nr);
        EXPECT_EQ(NextFreeKundenNr(), c.expected);
    }
}

// Minimum 7 with 000007 and 000008 taken gives 000009, as six-digit text with leading zeros. The
// two articles have different A_ObjID values, so a number taken under any stock counts as taken.
TEST_F(RecordRules, ArticleNumberProposalIsSixDigitTextOverAllStocks) {
    setCompanyField(QStringLiteral("F_MinNrArtikel"), 7);
    addRow(QStringLiteral("Artikel.db"), {{QStringLiteral("A_ID"), 1},
                                          {QStringLiteral("A_ArtNo"), QStringLiteral("000007")},
                                          {QStringLiteral("A_ObjID"), 0}});
    addRow(QStringLiteral("Artikel.db"), {{QStringLiteral("A_ID"), 2},
                                          {QStringLiteral("A_ArtNo"), QStringLiteral("000008")},
                                          {QStringLiteral("A_ObjID"), 5}});
    EXPECT_EQ(NextFreeArtikelNr(), QStringLiteral("000009"));
}

// Keys 7 and 3 exist, so the new key is one above the highest, 8; numbers 1 and 2 are taken, so
// the proposed number is 3.
TEST_F(RecordRules, NewCustomerGetsNextKeyProposedNumberAndDefaults) {
    addCustomer(7, 1);
    addCustomer(3, 2);
    table::Table& t = kunden();
    t.append();
    // Appending asks for right 2 exactly once, and by the time append returns the new-record phase
    // has ended.
    EXPECT_EQ(askedRights, QList<int>{2});
    EXPECT_FALSE(dm->IsInitNewRecord());
    EXPECT_EQ(t.field(QStringLiteral("K_ID")).asInteger(), 8);
    EXPECT_EQ(t.field(QStringLiteral("K_Nr")).asInteger(), 3);
    EXPECT_EQ(t.field(QStringLiteral("K_RechBed")).asInteger(), 0);
    EXPECT_EQ(t.field(QStringLiteral("K_Zahlart")).asInteger(), 0);
    EXPECT_EQ(t.field(QStringLiteral("K_Mahnsperre")).value(), QVariant(false)) << "no block";
    // One second is taken off so that a stamp written in the same second as this read still counts
    // as not earlier.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    t.post();
    EXPECT_EQ(t.field(QStringLiteral("K_LastUser")).asString(), QStringLiteral("Tester"));
    EXPECT_GE(t.field(QStringLiteral("K_LastAccess")).value().toDateTime(), before);
    // The order 2, 1, 3 matches the keys 3, 7, 8, with the new customer last.
    EXPECT_EQ(column(QStringLiteral("Kunden.DB"), QStringLiteral("K_Nr")), (QList<int>{2, 1, 3}));
}

// Every post of a user's change stamps the time and the user; an import
// stamps nothing, so that a round trip of unchanged data changes nothing.
TEST_F(RecordRules, AnImportLeavesTheChangeStampsAsTheyWere) {
    // Suppliers use the same K_ prefix as customers, so one row layout serves all four tables.
    const struct {
        const char* tableObject;
        const char* file;
        const char* prefix; // of the key, number, name and stamp fields
    } tables[] = {
        {"TabKunden", "Kunden.DB", "K_"},
        {"TabLieferant", "Liefrnt.db", "K_"},
        {"TabObjekt", "Objekte.DB", "O_"},
        {"TabAdress", "Adress.DB", "A_"},
    };
    // A fixed stamp in the past, so that any new stamp written by the post is told apart from it.
    const QDateTime stamped(QDate(2020, 3, 4), QTime(5, 6, 7));
    for (const auto& c : tables) {
        const QString prefix = QString::fromLatin1(c.prefix);
        auto name = [&](const char* field) -> QString {
            return prefix + QString::fromLatin1(field);
        };
        // Each table runs once as an import and once as an edit, with its file emptied first, so
        // both runs start from the same row.
        for (const bool importing : {true, false}) {
            SCOPED_TRACE(std::string(c.tableObject) + (importing ? " import" : " edit"));
            table::aliases::database(kDb)->emptyTable(QString::fromLatin1(c.file));
            datatest::FieldValues row{{name("ID"), 1},
                                      {name("Nr"), 7},
                                      {name("Name1"), QStringLiteral("Alt")},
                                      {name("LastAccess"), stamped},
                                      {name("LastUser"), QStringLiteral("Anna")}};
            if (prefix == u"O_")
                row.append({name("Aktiv"), true}); // the object list shows active ones
            addRow(QString::fromLatin1(c.file), row);
            const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
            // Also the rules that post on reaching a record (the turnover year).
            dm->SetImportRunning(importing);
            // The table is looked up by its object name and opened only if not already open, since
            // the fixture shares it across cases.
            table::Table& t = dm->table(QString::fromLatin1(c.tableObject));
            if (!t.isOpen())
                t.open();
            // Refresh lets the shared cursor see the row just written through another cursor
            // before locating it.
            t.refresh();
            ASSERT_TRUE(t.locate({name("Nr")}, {7}));
            t.edit();
            t.field(name("Name1")).setValue(QStringLiteral("Neu"));
            t.post();
            // The import flag is reset before checking, so that a failed check cannot leave it set
            // for the next case.
            dm->SetImportRunning(false);
            // A fresh cursor reads what was stored, not what the edited cursor still holds.
            auto stored = open(QString::fromLatin1(c.file));
            ASSERT_TRUE(stored->locate({name("Nr")}, {7}));
            EXPECT_EQ(stored->field(name("Name1")).asString(), QStringLiteral("Neu"));
            if (importing) {
                EXPECT_EQ(stored->field(name("LastAccess")).value().toDateTime(), stamped);
                EXPECT_EQ(stored->field(name("LastUser")).asString(), QStringLiteral("Anna"));
            } else {
                EXPECT_GE(stored->field(name("LastAccess")).value().toDateTime(), before);
                EXPECT_EQ(stored->field(name("LastUser")).asString(), QStringLiteral("Tester"));
            }
        }
    }
}

// Without the create right, append throws Abort and leaves the table in no edit state; nothing
// reaches the file.
TEST_F(RecordRules, NewRecordWithoutCreateRightIsRefusedSilently) {
    createAllowed = false;
    table::Table& t = kunden();
    EXPECT_THROW(t.append(), Abort);
    EXPECT_FALSE(t.isEditing());
    EXPECT_FALSE(dm->IsInitNewRecord());
    EXPECT_TRUE(column(QStringLiteral("Kunden.DB"), QStringLiteral("K_Nr")).isEmpty());
}

// A new record's refused number goes back to the proposal: nothing refused
// waits in the record to be stored later.
TEST_F(RecordRules, InvalidCustomerNumbersAreRefusedAsSoonAsTyped) {
    // Customer number 10 is taken; 0, a null value and 10 must each be refused at once with
    // NumberTakenText. After each refusal the field holds the proposal again and the table stays
    // in Insert, so the next value is tried on the same unsaved record.
    addCustomer(1, 10);
    const QVariant typed[] = {0, QVariant(), 10};
    table::Table& t = kunden();
    t.append();
    const int proposal = t.field(QStringLiteral("K_Nr")).asInteger();
    for (const QVariant& value : typed) {
        SCOPED_TRACE(value.toString().toStdString());
        try {
            t.field(QStringLiteral("K_Nr")).setValue(value);
            ADD_FAILURE() << "accepted";
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(), NumberTakenText());
        }
        EXPECT_EQ(t.field(QStringLiteral("K_Nr")).asIntegerOr(0), proposal);
        EXPECT_EQ(t.state(), table::TableState::Insert);
    }
    t.cancel();
    // The exact text is pinned, with a carriage return between its two sentences.
    EXPECT_EQ(NumberTakenText(),
              QStringLiteral("Die eingegebene Nummmer ist bereits vergeben!\rDoppel-Clicken Sie, "
                             "um sich einen Nummern-Vorschlag anzeigen zu lassen."));
}

// Number 11 is free when typed and taken before the post, so the check has to run again at post
// time and not only on typing.
TEST_F(RecordRules, ANumberTakenMeanwhileIsRefusedAtPostAndGoesBackToTheProposal) {
    addCustomer(1, 10);
    table::Table& t = kunden();
    t.append();
    t.field(QStringLiteral("K_Nr")).setValue(11);
    addCustomer(5, 11); // another workstation posts the same number first
    try {
        t.post();
        ADD_FAILURE() << "posted";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), NumberTakenText());
    }
    EXPECT_EQ(t.state(), table::TableState::Insert);
    // After the refusal the field holds the new proposal, which with 10 and 11 taken is 12.
    EXPECT_EQ(t.field(QStringLiteral("K_Nr")).asInteger(), NextFreeKundenNr());
    t.field(QStringLiteral("K_Nr")).setValue(12);
    t.post();
    // The new record got key 2 at append, when only key 1 existed, so ordered by key the numbers
    // read 10 (key 1), 12 (key 2), 11 (key 5).
    EXPECT_EQ(column(QStringLiteral("Kunden.DB"), QStringLiteral("K_Nr")),
              (QList<int>{10, 12, 11}));
}

// "yes" carries 15 into the objects of customer 12 and leaves the object of 99 alone; "no" keeps
// number 12 everywhere. With no objects, or during an import, nothing is asked and the renumber
// goes through. In every case the remembered number follows the number that ended up stored.
TEST_F(RecordRules, RenumberingACustomerAsksAndCarriesTheNumberIntoItsObjects) {
    struct Case {
        const char* name;
        QList<bool> answers;
        int objectsOf12; // objects of customer 12 before the change
        bool importing;
        int expectedNr;
        QList<int> expectedObjectCustomers;
        int questions;
    } cases[] = {
        {"yes", {true}, 2, false, 15, {15, 99, 15}, 1},
        {"no", {false}, 2, false, 12, {12, 99, 12}, 1},
        {"without objects", {}, 0, false, 15, {99}, 0},
        {"import", {}, 2, true, 15, {15, 99, 15}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto db = table::aliases::database(kDb);
        db->emptyTable(QStringLiteral("Kunden.DB"));
        db->emptyTable(QStringLiteral("Objekte.DB"));
        addCustomer(1, 12);
        // The objects of 12 are added around the one of 99, so the expected list also checks that
        // only the matching objects change and their order stays.
        if (c.objectsOf12)
            addObject(1, 100, 12);
        addObject(2, 101, 99);
        if (c.objectsOf12)
            addObject(3, 102, 12);
        presenter.boxes.clear();
        presenter.answers = c.answers;
        dm->SetImportRunning(c.importing);
        table::Table& t = customerWithNr(12);
        t.edit();
        t.field(QStringLiteral("K_Nr")).setValue(15);
        t.post();
        dm->SetImportRunning(false);
        EXPECT_EQ(presenter.texts(Kind::Question).size(), c.questions);
        if (c.questions) {
            EXPECT_EQ(presenter.texts(Kind::Question).first(), RenumberQuestionText());
        }
        EXPECT_EQ(column(QStringLiteral("Kunden.DB"), QStringLiteral("K_Nr")),
                  QList<int>{c.expectedNr});
        EXPECT_EQ(column(QStringLiteral("Objekte.DB"), QStringLiteral("O_Kunde")),
                  c.expectedObjectCustomers);
        EXPECT_EQ(RememberedNr(QStringLiteral("TabKunden")).toInt(), c.expectedNr);
    }
}

// A cascade step that fails (an unknown dependent table stands for any engine
// error) leaves every table and the record as they were.
TEST_F(RecordRules, AFailingRenumberStepRollsBackTheWholeRenumber) {
    // The first master rules are copied and given two extra cascade steps: one into the customer
    // documents and one into a table that does not exist, which must fail.
    NumberedTableRules r = MasterTableRules().front();
    r.renumber.push_back({QStringLiteral("KundDV.DB"), QStringLiteral("OD_KundID")});
    r.renumber.push_back({QStringLiteral("Fehlt.DB"),
                          QStringLiteral("X_Nr"),
                          CascadeAction::Replace,
                          false,
                          {},
                          {},
                          false});
    // The handlers already bound are cleared first, so that only the rules bound just below run on
    // this table and not two sets.
    dm->TabKunden().onNewRecord.clear();
    dm->TabKunden().beforePost.clear();
    dm->TabKunden().afterPost.clear();
    BindNumberedTableRules(*dm, r);
    addCustomer(1, 12);
    addObject(1, 100, 12);
    addCustomerDocument(1, 12);
    presenter.answers = {true};
    table::Table& t = customerWithNr(12);
    t.edit();
    t.field(QStringLiteral("K_Nr")).setValue(15);
    // The post throws, the cursor stays in Edit with the stored 12 shown, and customers, objects
    // and documents all keep 12. A transaction depth of 0 shows that no transaction was left open.
    EXPECT_ANY_THROW(t.post());
    EXPECT_EQ(t.state(), table::TableState::Edit);
    // The renumber that did not go through leaves the stored number shown.
    EXPECT_EQ(t.field(QStringLiteral("K_Nr")).asInteger(), 12);
    EXPECT_EQ(column(QStringLiteral("Kunden.DB"), QStringLiteral("K_Nr")), QList<int>{12});
    EXPECT_EQ(column(QStringLiteral("Objekte.DB"), QStringLiteral("O_Kunde")), QList<int>{12});
    EXPECT_EQ(column(QStringLiteral("KundDV.DB"), QStringLiteral("OD_KundID")), QList<int>{12});
    EXPECT_EQ(table::aliases::database(kDb)->transactionDepth(), 0);
    // Cancel ends the edit that the failed post left open.
    t.cancel();
}

// Object 2 is locked while object 1 is free, yet object 1 keeps 12 too: the renumber changes every
// dependent row or none. The error names the table and the blocked key as "O_ID 2".
TEST_F(RecordRules, ARenumberBlockedByALockedObjectNamesItAndChangesNothing) {
    addCustomer(1, 12);
    addObject(1, 100, 12);
    addObject(2, 101, 12);
    auto held =
        std::make_unique<HeldElsewhere>(QStringLiteral("Objekte.DB"), QStringLiteral("O_ID"), 2);
    presenter.answers = {true};
    table::Table& t = customerWithNr(12);
    t.edit();
    t.field(QStringLiteral("K_Nr")).setValue(15);
    try {
        t.post();
        FAIL() << "posted despite the locked object";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Objekte.DB"))) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("O_ID 2"))) << e.what();
    }
    // Releasing the lock before the checks that follow and before the second post.
    held.reset();
    EXPECT_EQ(t.state(), table::TableState::Edit);
    EXPECT_EQ(t.field(QStringLiteral("K_Nr")).asInteger(), 12) << "the stored number back";
    EXPECT_EQ(column(QStringLiteral("Kunden.DB"), QStringLiteral("K_Nr")), QList<int>{12});
    EXPECT_EQ(column(QStringLiteral("Objekte.DB"), QStringLiteral("O_Kunde")),
              (QList<int>{12, 12}));
    // Once the object is free the same number typed again goes through.
    presenter.answers = {true};
    // The number is typed again because the failed post set the field back to 12.
    t.field(QStringLiteral("K_Nr")).setValue(15);
    t.post();
    EXPECT_EQ(column(QStringLiteral("Objekte.DB"), QStringLiteral("O_Kunde")),
              (QList<int>{15, 15}));
}

// Objects point at the customer's number (O_Kunde 12) and documents at its key (OD_KundID 1), so
// the delete sets one object to 0 and removes one document. Answering "no" throws Abort and keeps
// every row; with no objects nothing is asked and the document still goes.
TEST_F(RecordRules, DeletingACustomerClearsItsObjectsAndRemovesItsDocuments) {
    struct Case {
        const char* name;
        bool withObjects;
        QList<bool> answers;
        int questions;
        bool deleted;
    } cases[] = {
        {"yes", true, {true}, 1, true},
        {"no", true, {false}, 1, false},
        {"without objects", false, {}, 0, true},
    };
    // Customer 13 with its object and document stays in every case, to show that only rows of
    // customer 12 are touched.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto db = table::aliases::database(kDb);
        for (const char* file : {"Kunden.DB", "Objekte.DB", "KundDV.DB"})
            db->emptyTable(QString::fromLatin1(file));
        addCustomer(1, 12);
        addCustomer(2, 13);
        if (c.withObjects)
            addObject(1, 100, 12);
        addObject(2, 101, 13);
        addCustomerDocument(1, 1);
        addCustomerDocument(2, 2);
        presenter.boxes.clear();
        presenter.answers = c.answers;
        table::Table& t = customerWithNr(12);
        if (c.deleted)
            t.deleteRecord();
        else
            EXPECT_THROW(t.deleteRecord(), Abort);
        EXPECT_EQ(presenter.texts(Kind::Question).size(), c.questions);
        // The question names the objects set to 0 and the documents that go.
        if (c.questions) {
            EXPECT_EQ(presenter.texts(Kind::Question).first(),
                      DeleteQuestionText(QStringLiteral("Es wird mitgelöscht: 1 Dokument.\r"
                                                        "Bei 1 Objekt wird die Nummer 12 auf 0 "
                                                        "gesetzt.")));
        }
        EXPECT_EQ(column(QStringLiteral("Kunden.DB"), QStringLiteral("K_Nr")),
                  c.deleted ? QList<int>{13} : (QList<int>{12, 13}));
        const QList<int> objects = column(QStringLiteral("Objekte.DB"), QStringLiteral("O_Kunde"));
        if (c.withObjects)
            EXPECT_EQ(objects, (QList<int>{c.deleted ? 0 : 12, 13}));
        else
            EXPECT_EQ(objects, QList<int>{13});
        EXPECT_EQ(column(QStringLiteral("KundDV.DB"), QStringLiteral("OD_KundID")),
                  c.deleted ? QList<int>{2} : (QList<int>{1, 2}));
        EXPECT_FALSE(t.isEditing());
    }
}

// A lock on one object stops the whole delete: customer, objects and document stay, the error
// names "O_ID 2", and no transaction is left open.
TEST_F(RecordRules, ADeleteBlockedByALockedObjectLeavesEverythingInPlace) {
    addCustomer(1, 12);
    addObject(1, 100, 12);
    addObject(2, 101, 12);
    addCustomerDocument(1, 1);
    HeldElsewhere held(QStringLiteral("Objekte.DB"), QStringLiteral("O_ID"), 2);
    presenter.answers = {true};
    table::Table& t = customerWithNr(12);
    try {
        t.deleteRecord();
        FAIL() << "deleted despite the locked object";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("O_ID 2"))) << e.what();
    }
    EXPECT_FALSE(t.isEditing());
    EXPECT_EQ(column(QStringLiteral("Kunden.DB"), QStringLiteral("K_Nr")), QList<int>{12});
    EXPECT_EQ(column(QStringLiteral("Objekte.DB"), QStringLiteral("O_Kunde")),
              (QList<int>{12, 12}));
    EXPECT_EQ(column(QStringLiteral("KundDV.DB"), QStringLiteral("OD_KundID")), QList<int>{1});
    EXPECT_EQ(table::aliases::database(kDb)->transactionDepth(), 0);
}

// Key 2 is proposed at append and taken before the post; the post silently takes key 3 instead,
// with no box shown, unlike a taken number.
TEST_F(RecordRules, ANewCustomerWhoseKeyWasTakenMeanwhileGetsAFreshKey) {
    addCustomer(1, 10);
    table::Table& t = kunden();
    t.append();
    ASSERT_EQ(t.field(QStringLiteral("K_ID")).asInteger(), 2);
    addCustomer(2, 20); // another workstation posts first
    t.post();
    EXPECT_EQ(t.field(QStringLiteral("K_ID")).asInteger(), 3);
    EXPECT_EQ(column(QStringLiteral("Kunden.DB"), QStringLiteral("K_ID")), (QList<int>{1, 2, 3}));
    EXPECT_TRUE(presenter.boxes.isEmpty());
}

// Moving the cursor updates the remembered number for TabKunden. RememberNr on TabMwst throws
// DbError.
TEST_F(RecordRules, RememberedNumberFollowsScrollAndRememberCalls) {
    addCustomer(1, 10);
    addCustomer(2, 20);
    table::Table& t = kunden();
    t.first();
    EXPECT_EQ(RememberedNr(QStringLiteral("TabKunden")).toInt(), 10);
    t.next();
    EXPECT_EQ(RememberedNr(QStringLiteral("TabKunden")).toInt(), 20);
    EXPECT_THROW(RememberNr(QStringLiteral("TabMwst")), DbError);
}

// With number 4 taken, the proposal is 1. Typing 0 gets the short text, typing the taken 4 the
// long one.
TEST_F(RecordRules, ASupplierNumberZeroAndATakenOneGetTheirOwnTexts) {
    addRow(QStringLiteral("Liefrnt.db"),
           {{QStringLiteral("K_ID"), 1}, {QStringLiteral("K_Nr"), 4}});
    const struct {
        int typed;
        QString text;
    } cases[] = {{0, NumberTakenShortText()}, {4, NumberTakenText()}};
    table::Table& t = dm->TabLieferant();
    if (!t.isOpen())
        t.open();
    t.append();
    EXPECT_EQ(t.field(QStringLiteral("K_Nr")).asInteger(), 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        try {
            t.field(QStringLiteral("K_Nr")).setValue(c.typed);
            ADD_FAILURE() << "accepted";
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(), c.text);
        }
    }
    t.cancel();
}

// Rows added under a record that was never stored would stay behind when it
// is cancelled, and the next record given its number or key would take them
// over (a tour's objects would even be planned): the first row stores the
// record after asking, or is not added. A stored record, also one being
// edited, gets its rows unasked.
TEST_F(RecordRules, ARowOfANewRecordStoresTheRecordFirstOrIsNotAdded) {
    // The value 21 later typed into TO_Objekt and TP_Pnr matches both this object's number and the
    // employee's P_Nr 21.
    addObject(1, 21, 0);
    // A tour's staff row is stored only with an employee that exists.
    addRow(QStringLiteral("Personal.DB"),
           {{QStringLiteral("P_ID"), 1}, {QStringLiteral("P_Nr"), 21}});
    // Builds the expected question from the new record's name, the kind of rows, the phrase for a
    // stored record and the pronoun used in the closing question.
    const auto question = [](const char* newOne, const char* rows, const char* toStored,
                             const char* theOne) {
        return QStringLiteral("%1 ist noch nicht gespeichert.\r%2 lassen sich nur %3 "
                              "zuordnen.\r\rMöchten Sie %4 jetzt speichern?")
            .arg(QString::fromUtf8(newOne), QString::fromUtf8(rows), QString::fromUtf8(toStored),
                 QString::fromUtf8(theOne));
    };
    // Tours link their rows by the number TO_Nr; the other masters link by their key field.
    const struct {
        const char* rows;
        const char* link;
        const char* master;
        const char* masterFile;
        const char* masterField; // what the rows hold of the record
        const char* filled;      // what a row needs to be stored; nullptr: nothing
        QString question;
    } cases[] = {
        {"TabTourObj", "TO_TourNr", "TabTour", "Touren.DB", "TO_Nr", "TO_Objekt",
         question("Die neue Tour", "Objekte", "einer gespeicherten Tour", "die Tour")},
        {"TabTourPers", "TP_TourNr", "TabTour", "Touren.DB", "TO_Nr", "TP_Pnr",
         question("Die neue Tour", "Mitarbeiter", "einer gespeicherten Tour", "die Tour")},
        {"TabKdDV", "OD_KundID", "TabKunden", "Kunden.DB", "K_ID", nullptr,
         question("Der neue Kunde", "Dokumente", "einem gespeicherten Kunden", "den Kunden")},
        {"TabObjDV", "OD_ObjID", "TabObjekt", "Objekte.DB", "O_ID", nullptr,
         question("Das neue Objekt", "Dokumente", "einem gespeicherten Objekt", "das Objekt")},
        {"TabPersDV", "OD_PersID", "TabPersonal", "Personal.DB", "P_ID", nullptr,
         question("Der neue Mitarbeiter", "Dokumente", "einem gespeicherten Mitarbeiter",
                  "den Mitarbeiter")},
        {"TabAAnsprech", "AA_RefID", "TabAdress", "Adress.DB", "A_ID", nullptr,
         question("Die neue Adresse", "Ansprechpartner", "einer gespeicherten Adresse",
                  "die Adresse")},
        {"TabJour", "AJ_Adr", "TabAdress", "Adress.DB", "A_ID", nullptr,
         question("Die neue Adresse", "Journaleinträge", "einer gespeicherten Adresse",
                  "die Adresse")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        table::Table& master = shared(QString::fromLatin1(c.master));
        table::Table& rows = shared(QString::fromLatin1(c.rows));
        const QString masterFile = QString::fromLatin1(c.masterFile);
        const QString masterField = QString::fromLatin1(c.masterField);
        // The count of stored masters before the new record, to check that a refused row leaves it
        // unstored and an accepted one stores exactly one.
        const int storedBefore = column(masterFile, masterField).size();
        master.append();
        // The value the new record holds in the field its rows link to, which the first row must
        // carry after the master is stored.
        const int owner = master.field(masterField).asInteger();

        presenter.boxes.clear();
        // Answering "no" throws Abort: no row is added and the master stays unstored in Insert.
        presenter.answers = {false};
        EXPECT_THROW(rows.append(), Abort);
        EXPECT_EQ(presenter.texts(Kind::Question), QStringList{c.question});
        EXPECT_FALSE(rows.isEditing());
        EXPECT_EQ(master.state(), table::TableState::Insert);
        EXPECT_EQ(column(masterFile, masterField).size(), storedBefore);

        presenter.boxes.clear();
        // Answering "yes" stores the master first, leaving it in Browse with one more stored row,
        // and then adds the row linked to it.
        presenter.answers = {true};
        rows.append();
        EXPECT_EQ(presenter.texts(Kind::Question), QStringList{c.question});
        EXPECT_EQ(master.state(), table::TableState::Browse);
        EXPECT_EQ(column(masterFile, masterField).size(), storedBefore + 1);
        EXPECT_EQ(rows.field(QString::fromLatin1(c.link)).asInteger(), owner);
        // Rows that need a filled field before they can be stored get 21.
        if (c.filled)
            rows.field(QString::fromLatin1(c.filled)).setValue(21);
        rows.post();

        presenter.boxes.clear();
        // A stored master, even while being edited, takes new rows without a question.
        master.edit();
        rows.append();
        EXPECT_TRUE(presenter.boxes.isEmpty());
        rows.cancel();
        master.cancel();
    }
}

} // namespace
