/*
 * Checks the open-item rules of the data module. These cover the filter modes of the shared
 * open-item table, keys filled in on append, deleting a head together with its lines and payments,
 * the form hooks called while scrolling, due-date correction on TabOErKopf, and dotted position
 * numbers. The fixture saves the global form-hook registry and the filter record, clears the
 * filter before each test, and restores both afterwards. The delete tests run once per head kind,
 * with RecordingMessageList standing in for the message list window.
 */
#include "core/data/documentrules/openitemrules.h"
#include "core/data/recordrulesfixture.h"
#include "core/messages/messagelist.h"
#include "platform/errors.h"

#include <QDate>
#include <QSet>

namespace {

using datatest::kDb;
using datatest::RecordRules;
using Kind = MessagePresenter::Kind;

class OpenItemRules : public RecordRules {
protected:
    void SetUp() override {
        // Hooks and filter are process-wide, so they are saved first. The filter is then cleared
        // so every test starts unfiltered before the base fixture sets up the data module.
        m_savedHooks = OpenItemFormHooksRegistry();
        m_savedFilter = OpFilterParams();
        OpFilterParams() = {};
        RecordRules::SetUp();
    }
    void TearDown() override {
        // The base teardown runs before the globals are restored, which reverses the order of
        // SetUp.
        RecordRules::TearDown();
        OpenItemFormHooksRegistry() = m_savedHooks;
        OpFilterParams() = m_savedFilter;
    }
    // The document numbers the shared open-item object shows.
    QSet<QString> shownNumbers() {
        table::Table& t = shared(QStringLiteral("TabOposten"));
        QSet<QString> numbers;
        // The loop stops at eof or on an empty table, so a filter that matches nothing yields an
        // empty set.
        for (t.first(); !t.eof() && !t.isEmpty(); t.next())
            numbers.insert(t.field(QStringLiteral("R_Nr")).asString());
        return numbers;
    }
    int count(const QString& file, const QString& field, const QVariant& value) {
        return CountRecordsWithValue(kDb, file, field, value);
    }

private:
    OpenItemFormHooks m_savedHooks;
    TOpFilterParams m_savedFilter;
};

TEST_F(OpenItemRules, FilterModesChooseTheOpenItemsShown) {
    struct Row {
        const char* nr;
        // Null values in settled, object, customer or print date show how each filter mode treats
        // a missing field.
        QVariant settled, objekt, kunde, printed, objMatch, custMatch;
    } rows[] = {
        {"A", true, 10, 1, QDate(2024, 2, 1), QStringLiteral("Meier Str. 5"),
         QStringLiteral("Schulz")},
        {"B", false, 11, 2, QDate(2024, 2, 29), QStringLiteral("Hauptstr. 1"),
         QStringLiteral("Meierhof GmbH")},
        {"C", {}, 10, 2, QDate(2024, 1, 31), {}, QStringLiteral("Bauer")},
        {"D", false, 12, 3, QDate(2024, 3, 1), QStringLiteral("Ring 2"), {}},
        {"E", true, {}, {}, {}, {}, {}},
        {"F", false, 13, 4, QDate(2024, 12, 31), {}, {}},
        {"G", false, 13, 4, QDate(2025, 1, 1), {}, {}},
    };
    int id = 0;
    for (const Row& r : rows)
        addRow(QStringLiteral("OpKopf.DB"), {{QStringLiteral("R_ID"), ++id},
                                             {QStringLiteral("R_Nr"), QString::fromLatin1(r.nr)},
                                             {QStringLiteral("O_Erledigt"), r.settled},
                                             {QStringLiteral("R_ObjektNr"), r.objekt},
                                             {QStringLiteral("R_KundenNr"), r.kunde},
                                             {QStringLiteral("R_DatumDruck"), r.printed},
                                             {QStringLiteral("R_OMatch"), r.objMatch},
                                             {QStringLiteral("R_KMatch"), r.custMatch}});
    struct Case {
        const char* what;
        int mode, objekt, kunde, jahr, monat, matchKind;
        const char* text;
        QStringList shown;
    } cases[] = {
        {"no filter whatever the other fields hold",
         0,
         10,
         2,
         2024,
         2,
         3,
         "MEIER",
         {"A", "B", "C", "D", "E", "F", "G"}},
        {"unsettled, null counts unsettled", 1, 0, 0, 0, 0, 0, "", {"B", "C", "D", "F", "G"}},
        {"settled", 2, 0, 0, 0, 0, 0, "", {"A", "E"}},
        {"one object", 3, 10, 0, 0, 0, 0, "", {"A", "C"}},
        {"one customer", 4, 0, 2, 0, 0, 0, "", {"B", "C"}},
        {"February of a leap year, no print date accepted",
         5,
         0,
         0,
         2024,
         2,
         0,
         "",
         {"A", "B", "E"}},
        {"December ends on the 31st", 5, 0, 0, 2024, 12, 0, "", {"E", "F"}},
        {"no calendar month leaves the range open",
         5,
         0,
         0,
         2024,
         13,
         0,
         "",
         {"A", "B", "C", "D", "E", "F", "G"}},
        {"object search word", 99, 0, 0, 0, 0, 3, "MEIER", {"A"}},
        {"customer search word", 99, 0, 0, 0, 0, 1, "MEIER", {"B"}},
        {"any other mode", 7, 99, 99, 0, 0, 0, "", {"A", "B", "C", "D", "E", "F", "G"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case sets the filter afresh, and mode 0 removes it.
        SetOpostenFilter(*dm, c.mode, c.objekt, c.kunde, c.jahr, c.monat, c.matchKind,
                         QString::fromLatin1(c.text));
        // Any non-zero mode leaves the table marked filtered, even mode 7, which still shows every
        // row.
        EXPECT_EQ(dm->TabOposten().isFiltered(), c.mode != 0);
        const QStringList expected = c.shown;
        // Example for February 2024: A (1 Feb) and B (29 Feb) fall in the range, while C (31 Jan)
        // and D (1 Mar) do not. E has no print date and passes. The search word MEIER matches
        // "Meier Str. 5" and "Meierhof GmbH" whatever their case.
        EXPECT_EQ(shownNumbers(), QSet<QString>(expected.begin(), expected.end()));
    }
}

TEST_F(OpenItemRules, FilterMonthBoundsAndRangeErrors) {
    SetOpostenFilter(*dm, 5, 0, 0, 2024, 2, 0, {});
    // The month bounds run from the first to the last day, which is the 29th in a leap year.
    EXPECT_EQ(DateOfDateTime(OpFilterParams().DateFrom), QDate(2024, 2, 1));
    EXPECT_EQ(DateOfDateTime(OpFilterParams().DateTo), QDate(2024, 2, 29));
    SetOpostenFilter(*dm, 5, 0, 0, 2023, 12, 0, {});
    EXPECT_EQ(DateOfDateTime(OpFilterParams().DateTo), QDate(2023, 12, 31));

    // Years above 65535, months above 255 and negative values throw DbError even with mode 1.
    const std::pair<int, int> outOfRange[] = {{65536, 1}, {2024, 256}, {-1, 1}, {2024, -1}};
    for (const auto& [jahr, monat] : outOfRange) {
        SCOPED_TRACE(QStringLiteral("%1/%2").arg(jahr).arg(monat).toStdString());
        EXPECT_THROW(SetOpostenFilter(*dm, 1, 0, 0, jahr, monat, 0, {}), DbError);
        // The failed call leaves the mode 5 record of the earlier call in place.
        EXPECT_EQ(OpFilterParams().Mode, 5) << "the filter record stays as it was";
    }
    // 65535 and 255 are the largest accepted values. Month 255 passes, so no calendar check
    // applies here.
    EXPECT_NO_THROW(SetOpostenFilter(*dm, 1, 0, 0, 65535, 255, 0, {}));
}

TEST_F(OpenItemRules, NewRecordsGetTheirKeysAndTheJournalItsKind) {
    // An existing R_ID of 7 makes the next open-item key 8, while the empty tables start at 1.
    addRow(QStringLiteral("OpKopf.DB"),
           {{QStringLiteral("R_ID"), 7}, {QStringLiteral("R_Nr"), QStringLiteral("X")}});
    struct Case {
        const char* table;
        const char* keyField;
        int key;
    } cases[] = {{"TabOposten", "R_ID", 8}, {"TabOErKopf", "R_ID", 1}, {"TabRAListe", "R_ID", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        table::Table& t = shared(QString::fromLatin1(c.table));
        // The key is filled in as soon as append runs.
        t.append();
        EXPECT_EQ(t.field(QString::fromLatin1(c.keyField)).asInteger(), c.key);
        // cancel discards the new row so the next case and table see none.
        t.cancel();
    }
    table::Table& journal = shared(QStringLiteral("TabRAListe"));
    journal.append();
    EXPECT_EQ(journal.field(QStringLiteral("R_Satzart")).value(), QVariant(0));
    journal.cancel();
}

// One parameter of OpenItemDelete: the shared head table and its file, the line table and its
// file, and the payments file.
struct HeadKind {
    const char* head;
    const char* headFile;
    const char* lines;
    const char* lineFile;
    const char* payments;
};
// Lets gtest print a parameter by its head table name.
void PrintTo(const HeadKind& kind, std::ostream* os) {
    *os << kind.head;
}

// Records what the message list window would show.
class RecordingMessageList : public MessageListSink {
public:
    // Installs itself as the message sink and keeps the previous sink and the enabled flag. It
    // turns the list on so the window a delete opens is recorded.
    RecordingMessageList()
        : m_previous(SetMessageListSink(this)), m_wasEnabled(MessageListEnabled) {
        MessageListEnabled = true;
    }
    // Puts back the sink and the flag, so later tests see the window as before.
    ~RecordingMessageList() override {
        SetMessageListSink(m_previous);
        MessageListEnabled = m_wasEnabled;
    }
    bool isOpen() const override { return m_open; }
    void open(const QString& caption, const QString& firstLine, int, int) override {
        m_open = true;
        // Each opening is recorded as caption and first line, joined by " / ".
        opened << caption + QStringLiteral(" / ") + firstLine;
    }
    // Lines, status and size are dropped; the tests look only at opening and closing.
    void addLine(const QString&) override {}
    void setStatus(const QString&) override {}
    void setHeight(int) override {}
    void setWidth(int) override {}
    void close() override { m_open = false; }
    QStringList opened;

private:
    bool m_open = false;
    MessageListSink* m_previous;
    bool m_wasEnabled;
};

// Both head kinds use the same field names, so one fixture drives both.
const HeadKind kHeadKinds[] = {
    {"TabOposten", "OpKopf.DB", "TabOPSatz", "OPSatz.db", "OPZahl.db"},
    {"TabOErKopf", "OERkopf.DB", "TabOErSatz", "OERsatz.DB", "ERZahl.db"},
};

class OpenItemDelete : public OpenItemRules, public ::testing::WithParamInterface<HeadKind> {
protected:
    // Two heads, each with two lines and two payments.
    void addHeads() {
        const HeadKind& k = GetParam();
        int lineId = 0, paymentId = 0;
        for (int head = 1; head <= 2; ++head) {
            const QString nr = QStringLiteral("RE-%1").arg(head);
            addRow(QString::fromLatin1(k.headFile),
                   {{QStringLiteral("R_ID"), head}, {QStringLiteral("R_Nr"), nr}});
            for (int i = 0; i < 2; ++i) {
                addRow(QString::fromLatin1(k.lineFile),
                       {{QStringLiteral("S_ID"), ++lineId}, {QStringLiteral("S_Ref"), head}});
                addRow(QString::fromLatin1(k.payments),
                       {{QStringLiteral("OZ_ID"), ++paymentId}, {QStringLiteral("OZ_RgNo"), nr}});
            }
        }
    }
    table::Table& headAt(int id) {
        // Returns the shared head table positioned on the located head.
        table::Table& t = shared(QString::fromLatin1(GetParam().head));
        EXPECT_TRUE(t.locate({QStringLiteral("R_ID")}, {id}));
        return t;
    }
    QString payments() const { return QString::fromLatin1(GetParam().payments); }
    QString lineFile() const { return QString::fromLatin1(GetParam().lineFile); }
    QString headFile() const { return QString::fromLatin1(GetParam().headFile); }
};

TEST_P(OpenItemDelete, PaymentsAndLinesGoWithTheHeadWithoutAQuestion) {
    addHeads();
    RecordingMessageList list;
    // Deleting the head also deletes its lines and its payments without asking. The message list
    // is opened once and closed again afterwards.
    headAt(1).deleteRecord();
    EXPECT_TRUE(presenter.texts(Kind::Question).isEmpty());
    EXPECT_EQ(list.opened, QStringList(QStringLiteral("Datenbank-Manager / Lösche Einträge")));
    EXPECT_FALSE(list.isOpen());
    EXPECT_EQ(count(headFile(), QStringLiteral("R_ID"), 1), 0);
    EXPECT_EQ(count(payments(), QStringLiteral("OZ_RgNo"), QStringLiteral("RE-1")), 0);
    EXPECT_EQ(count(lineFile(), QStringLiteral("S_Ref"), 1), 0);
    // The other head keeps everything.
    EXPECT_EQ(count(payments(), QStringLiteral("OZ_RgNo"), QStringLiteral("RE-2")), 2);
    EXPECT_EQ(count(lineFile(), QStringLiteral("S_Ref"), 2), 2);
}

TEST_P(OpenItemDelete, ALineHeldElsewhereKeepsHeadPaymentsAndLines) {
    addHeads();
    datatest::HeldElsewhere held(lineFile(), QStringLiteral("S_ID"), 2);
    table::Table& head = headAt(1);
    EXPECT_ANY_THROW(head.deleteRecord());
    // After the failure the head is not left in edit mode, and all three files keep every row of
    // head 1.
    EXPECT_FALSE(head.isEditing());
    EXPECT_EQ(count(headFile(), QStringLiteral("R_ID"), 1), 1);
    EXPECT_EQ(count(payments(), QStringLiteral("OZ_RgNo"), QStringLiteral("RE-1")), 2);
    EXPECT_EQ(count(lineFile(), QStringLiteral("S_Ref"), 1), 2);
}

TEST_P(OpenItemDelete, AHeadHeldElsewhereKeepsItsPaymentsAndLines) {
    addHeads();
    table::Table& head = headAt(1);
    // The head is located before the hold is taken, so the shared table already sits on it when
    // deleteRecord throws.
    datatest::HeldElsewhere held(headFile(), QStringLiteral("R_ID"), 1);
    EXPECT_ANY_THROW(head.deleteRecord());
    EXPECT_EQ(count(headFile(), QStringLiteral("R_ID"), 1), 1);
    EXPECT_EQ(count(payments(), QStringLiteral("OZ_RgNo"), QStringLiteral("RE-1")), 2);
    EXPECT_EQ(count(lineFile(), QStringLiteral("S_Ref"), 1), 2);
}

TEST_P(OpenItemDelete, AHeadWithoutNumberLeavesPaymentsWithoutNumber) {
    const HeadKind& k = GetParam();
    addRow(QString::fromLatin1(k.headFile), {{QStringLiteral("R_ID"), 1}});
    // The payment has no number, just like the head.
    addRow(payments(), {{QStringLiteral("OZ_ID"), 1}, {QStringLiteral("OZ_RgNo"), QString()}});
    headAt(1).deleteRecord();
    EXPECT_EQ(count(headFile(), QStringLiteral("R_ID"), 1), 0);
    // A head without R_Nr does not delete payments whose number is also empty.
    EXPECT_EQ(count(payments(), QStringLiteral("OZ_ID"), 1), 1);
}

INSTANTIATE_TEST_SUITE_P(Heads, OpenItemDelete, ::testing::ValuesIn(kHeadKinds),
                         [](const ::testing::TestParamInfo<HeadKind>& info) {
                             // The test names end in the head table name, TabOposten or
                             // TabOErKopf.
                             return std::string(info.param.head);
                         });

TEST_F(OpenItemRules, OpenItemFormFollowsTheScrollOnlyWhileVisible) {
    addRow(QStringLiteral("OpKopf.DB"),
           {{QStringLiteral("R_ID"), 1}, {QStringLiteral("R_Nr"), QStringLiteral("A")}});
    addRow(QStringLiteral("OpKopf.DB"),
           {{QStringLiteral("R_ID"), 2}, {QStringLiteral("R_Nr"), QStringLiteral("B")}});
    bool visible = false;
    QStringList calls;
    OpenItemFormHooks& hooks = OpenItemFormHooksRegistry();
    // The hooks capture the locals by reference, so changing visible between scrolls switches them
    // on and off.
    hooks.opostenVisible = [&] { return visible; };
    hooks.opostenShowRecordPosition = [&] { calls << QStringLiteral("position"); };
    hooks.opostenUpdateSaldo = [&] { calls << QStringLiteral("saldo"); };
    table::Table& t = shared(QStringLiteral("TabOposten"));
    t.last();
    // Scrolling while the form is hidden calls neither hook.
    EXPECT_TRUE(calls.isEmpty());
    visible = true;
    t.first();
    // Once the form is visible, the position is shown before the balance is updated.
    EXPECT_EQ(calls, QStringList({QStringLiteral("position"), QStringLiteral("saldo")}));
}

TEST_F(OpenItemRules, DueDateOfIncomingInvoiceIsCorrectedWhileItsFormIsVisible) {
    struct Case {
        const char* what;
        QVariant created;
        QVariant due;
        bool visible;
        QDate expected;
        bool editing;
    } cases[] = {
        {"after the net days", QDate(2024, 3, 1), QDate(2024, 4, 15), true, QDate(2024, 3, 31),
         true},
        {"before the net days", QDate(2024, 3, 1), QDate(2024, 3, 20), true, QDate(2024, 3, 20),
         false},
        {"on the last net day", QDate(2024, 3, 1), QDate(2024, 3, 31), true, QDate(2024, 3, 31),
         false},
        {"form not visible", QDate(2024, 3, 1), QDate(2024, 4, 15), false, QDate(2024, 4, 15),
         false},
        {"no creation date", {}, QDate(2024, 4, 15), true, QDate(2024, 4, 15), false},
        {"empty creation date", QDate(1899, 12, 30), QDate(2024, 4, 15), true, QDate(2024, 4, 15),
         false},
    };
    int id = 0;
    // Every row has 30 net days, so a creation date of 1 Mar 2024 gives 31 Mar as the last net
    // day.
    for (const Case& c : cases)
        addRow(QStringLiteral("OERkopf.DB"), {{QStringLiteral("R_ID"), ++id},
                                              {QStringLiteral("R_DatumErstell"), c.created},
                                              {QStringLiteral("R_ZahlBedNettoTage"), 30},
                                              {QStringLiteral("R_FaelligDatum"), c.due}});
    table::Table& t = shared(QStringLiteral("TabOErKopf"));
    bool visible = false;
    int positions = 0;
    // Only while this returns true does locating a row trigger the correction and the position
    // hook.
    OpenItemFormHooksRegistry().opErVisible = [&] { return visible; };
    OpenItemFormHooksRegistry().opErShowRecordPosition = [&] { ++positions; };
    id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = positions;
        visible = c.visible;
        ASSERT_TRUE(t.locate({QStringLiteral("R_ID")}, {++id}));
        EXPECT_EQ(positions > before, c.visible);
        // A later due date is replaced by 31 Mar and the row is left in edit mode. An earlier or
        // equal date, a hidden form, or a null or 30 Dec 1899 creation date leaves the row
        // unchanged and not in edit mode.
        EXPECT_EQ(t.field(QStringLiteral("R_FaelligDatum")).asDate(), c.expected);
        EXPECT_EQ(t.isEditing(), c.editing);
        if (t.isEditing())
            t.cancel();
    }
}

TEST_F(OpenItemRules, LinePositionNumbersShowDotted) {
    const std::pair<int, const char*> cases[] = {{1020300, "1.02.03"},
                                                 {3000000, "3"},
                                                 {12030000, "12.03"},
                                                 {99999999, "99.99.99.99"},
                                                 {0, "0"}};
    for (const auto& [nr, text] : cases)
        EXPECT_EQ(OpenItemPosNrText(nr), QString::fromLatin1(text)) << nr;

    addRow(QStringLiteral("OpKopf.DB"),
           {{QStringLiteral("R_ID"), 1}, {QStringLiteral("R_Nr"), QStringLiteral("A")}});
    addRow(QStringLiteral("OPSatz.db"), {{QStringLiteral("S_ID"), 1},
                                         {QStringLiteral("S_Ref"), 1},
                                         {QStringLiteral("S_PosNr"), 2010000}});
    // Moving to the head opens its lines, and the line field's text shows 2010000 as "2.01". This
    // shows the dotted format is attached to S_PosNr.
    shared(QStringLiteral("TabOposten")).first();
    table::Table& lines = dm->TabOPSatz();
    ASSERT_TRUE(lines.isOpen());
    lines.first();
    EXPECT_EQ(lines.field(QStringLiteral("S_PosNr")).text(), QStringLiteral("2.01"));
}

} // namespace
