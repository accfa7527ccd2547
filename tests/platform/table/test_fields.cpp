#include "platform/table/backend.h"
#include "platform/table/heldvalue.h"
#include "tablefixture.h"

#include <QDate>
#include <QObject>
#include <QStringList>
#include <limits>

using table::FieldType;
using table::Table;
using table::TableError;

namespace {

table::TableDef allTypesDef() {
    table::TableDef def;
    def.name = "Typen.DB";
    def.fields = {
        {"Id", FieldType::AutoInc, 0},  {"S", FieldType::String, 5}, {"Si", FieldType::Smallint, 0},
        {"I", FieldType::Integer, 0},   {"F", FieldType::Float, 0},  {"C", FieldType::Currency, 0},
        {"B", FieldType::Boolean, 0},   {"D", FieldType::Date, 0},   {"T", FieldType::Time, 0},
        {"Dt", FieldType::DateTime, 0}, {"M", FieldType::Memo, 0},   {"Fm", FieldType::FmtMemo, 0},
        {"G", FieldType::Graphic, 0}};
    return def;
}

} // namespace

class FieldTest : public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        db->createTable(allTypesDef());
        t = std::make_unique<Table>(db, "Typen");
        t->open();
        t->append();
    }
    std::unique_ptr<Table> t;
};

TEST_F(FieldTest, ValuesRoundTripThroughStorageAfterReopen) {
    Table& r = *t;
    r["S"] = "Größe";
    r["Si"] = -32768;
    r["I"] = 2147483647;
    r["F"] = 1.25;
    r["C"] = 12.5;
    r["B"] = true;
    r["D"] = QDate(1899, 12, 30);
    r["T"] = QTime(13, 45, 7, 250);
    r["Dt"] = QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59));
    r["M"] = "Zeile 1\nZeile 2";
    r["Fm"] = "{\\rtf1 x}";
    r["G"] = QByteArray("\x00\x01\xff", 3);
    r.post();
    r.close();

    // A fresh connection knows the exact types from the stored definition.
    auto again = table::Database::open(dir.path(), scratch());
    Table q(again, "TYPEN.DB");
    q.open();
    EXPECT_EQ(q["Id"].asInteger(), 1);
    EXPECT_EQ(q["S"].asString(), "Größe");
    EXPECT_EQ(q["Si"].type(), FieldType::Smallint);
    EXPECT_EQ(q["Si"].asInteger(), -32768);
    EXPECT_EQ(q["I"].asInteger(), 2147483647);
    EXPECT_DOUBLE_EQ(q["F"].asFloat(), 1.25);
    EXPECT_EQ(q["C"].text(), "12,50");
    EXPECT_TRUE(q["B"].asBoolean());
    EXPECT_EQ(q["D"].asDate(), QDate(1899, 12, 30));
    EXPECT_FALSE(q["D"].isNull());
    EXPECT_EQ(q["T"].asTime(), QTime(13, 45, 7, 250));
    EXPECT_EQ(q["Dt"].asDateTime(), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59)));
    EXPECT_EQ(q["M"].asString(), "Zeile 1\nZeile 2");
    EXPECT_EQ(q["G"].asBytes(), QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(q["D"].text(), "30.12.1899");

    // The storage representation the SQL translator relies on.
    auto raw = again->connection().prepare("SELECT D, T, Dt, B, Si, typeof(C), G FROM Typen");
    ASSERT_TRUE(raw->step());
    EXPECT_EQ(raw->value(0), QVariant("1899-12-30"));
    EXPECT_EQ(raw->value(1), QVariant("13:45:07.250"));
    EXPECT_EQ(raw->value(2), QVariant("2024-02-29T23:59:59.000"));
    EXPECT_EQ(raw->value(3), QVariant(qint64(1)));
    EXPECT_EQ(raw->value(4), QVariant(qint64(-32768)));
    EXPECT_EQ(raw->value(5), QVariant("real"));
    EXPECT_EQ(raw->value(6).typeId(), QMetaType::QByteArray);
}

TEST_F(FieldTest, RangeAndFormErrorsKeepTheOldValue) {
    struct Case {
        const char* field;
        QVariant value;
    };
    const Case cases[] = {
        {"Si", 32768},   {"Si", -32769},      {"I", qint64(2147483648LL)},
        {"S", "sechs!"}, {"D", "31.02.2024"}, {"D", "morgen"},
        {"I", "12a"},    {"T", "25:00"},      {"B", "vielleicht"},
        {"F", "1,2,3"},  {"Si", 1.5},         {"F", std::numeric_limits<double>::infinity()},
    };
    Table& r = *t;
    r["Si"] = 7;
    r["I"] = 7;
    r["S"] = "alt";
    for (const auto& c : cases) {
        const QVariant before = r[c.field].value();
        try {
            r[c.field] = c.value;
            ADD_FAILURE() << c.field << " accepted " << c.value.toString().toStdString();
        } catch (const TableError& e) {
            EXPECT_EQ(e.kind(), TableError::InvalidValue) << c.field;
            EXPECT_FALSE(e.message().isEmpty());
        }
        EXPECT_EQ(r[c.field].value(), before) << c.field;
    }
}

TEST_F(FieldTest, TextInputConvertsToTheFieldType) {
    Table& r = *t;
    r["D"] = "01.02.2003";
    r["Si"] = "12";
    r["F"] = "1,5";
    r["B"] = "true";
    r["T"] = "08:30";
    r["I"] = "";
    EXPECT_EQ(r["D"].asDate(), QDate(2003, 2, 1));
    EXPECT_EQ(r["Si"].asInteger(), 12);
    EXPECT_DOUBLE_EQ(r["F"].asFloat(), 1.5);
    EXPECT_TRUE(r["B"].asBoolean());
    EXPECT_EQ(r["T"].asTime(), QTime(8, 30));
    EXPECT_TRUE(r["I"].isNull());
}

// A whole number in a floating field is held as the double the stored value
// reads back as, extremes included.
TEST_F(FieldTest, WholeNumbersInFloatingFieldsAreHeldAsDoubles) {
    Table& r = *t;
    for (int n : {0, 1, -7, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
        for (const char* name : {"F", "C"}) {
            r[name] = n;
            EXPECT_EQ(r[name].value().typeId(), QMetaType::Double) << name << n;
            EXPECT_EQ(r[name].value().toDouble(), double(n)) << name << n;
        }
    }
    r.post();
    r.refresh();
    EXPECT_EQ(r["F"].value(), QVariant(double(std::numeric_limits<int>::min())));
    EXPECT_EQ(r["C"].value(), QVariant(double(std::numeric_limits<int>::min())));
}

TEST_F(FieldTest, NullSafeGettersGiveDefaults) {
    Table& r = *t;
    EXPECT_TRUE(r["I"].isNull());
    EXPECT_EQ(r["I"].asInteger(), 0);
    EXPECT_EQ(r["I"].asIntegerOr(7), 7);
    EXPECT_EQ(r["S"].asStringOr("leer"), "leer");
    EXPECT_DOUBLE_EQ(r["C"].asFloatOr(2.5), 2.5);
    EXPECT_TRUE(r["B"].asBooleanOr(true));
    EXPECT_EQ(r["D"].asDateOr(QDate(2000, 1, 1)), QDate(2000, 1, 1));
    EXPECT_FALSE(r["D"].asDate().isValid());
    EXPECT_EQ(r.findField("Fehlt"), nullptr);
    EXPECT_THROW(r["Fehlt"], TableError);
    r["I"] = 0;
    EXPECT_EQ(r["I"].asIntegerOr(7), 0);
}

TEST_F(FieldTest, AutoIncNumbersFollowTheHighest) {
    Table& r = *t;
    r.post();
    r.append();
    r["Id"] = 41;
    r.post();
    r.append();
    r.post();
    EXPECT_EQ(r["Id"].asInteger(), 42);
}

TEST_F(FieldTest, CalculatedFieldsAndDisplayText) {
    t->cancel();
    t->close();
    Table r(db, "Typen");
    r.addCalculatedField("Doppelt", FieldType::Integer);
    r.onCalcFields += [](Table& x) { x["Doppelt"] = x["I"].asInteger() * 2; };
    r["S"].onGetText = [](const table::Field& f) {
        return QStringLiteral("<%1>").arg(f.asString());
    };
    r.open();
    r.append();
    r["I"] = 21;
    EXPECT_EQ(r["Doppelt"].asInteger(), 42); // recalculated on change
    r["S"] = "ab";
    EXPECT_EQ(r["S"].text(), "<ab>");
    r.post();
    r.first();
    EXPECT_EQ(r["Doppelt"].asInteger(), 42);
}

// A huge text typed into an integer field is refused with a short message.
TEST_F(TableTest, RefusedHugeValueIsQuotedShortly) {
    Table t(db, "Kunden");
    t.open();
    t.append();
    try {
        t.field("Nr").setValue(QString(QString(10 * 1024 * 1024, u'9') + u'x'));
        ADD_FAILURE() << "the value was taken";
    } catch (const table::TableError& e) {
        EXPECT_EQ(e.kind(), table::TableError::InvalidValue);
        EXPECT_LT(e.message().size(), 200) << e.message().left(200).toStdString();
    }
    t.cancel();
}

TEST_F(FieldTest, FieldLookupsFollowTheNameAsItIsNow) {
    Table t(db, "Kunden");
    // A name whose text is changed in place keeps its address: the lookup
    // must still go by what it says.
    QString name = QString::fromLatin1("Name");
    const QChar* text = name.constData();
    EXPECT_EQ(t.findField(name)->index(), 1);
    name[0] = u'n';
    ASSERT_EQ(name.constData(), text);
    EXPECT_EQ(t.findField(name)->index(), 1);
    name.resize(2);
    name[0] = u'N';
    name[1] = u'r';
    ASSERT_EQ(name.constData(), text);
    EXPECT_EQ(t.findField(name)->index(), 0);
    name[1] = u'x';
    EXPECT_EQ(t.findField(name), nullptr);
    // The same text on another table's fields.
    const QString ort = QStringLiteral("Ort");
    EXPECT_EQ(t.findField(ort)->index(), 2);
    t.setTableName(QStringLiteral("Typen"));
    EXPECT_EQ(t.findField(ort), nullptr);
}

// A field is found by its name in any case, umlauts and letters beyond
// Latin-1 included, a calculated one too; a name no field has finds none.
TEST_F(TableTest, FieldsAreFoundByTheirNameInAnyCase) {
    table::TableDef def;
    def.name = QStringLiteral("Maße.DB");
    def.fields = {{"Nr", table::FieldType::Integer, 0},
                  {QString::fromUtf8("Größe"), table::FieldType::String, 10},
                  {QString::fromUtf8("Ÿpsilon"), table::FieldType::String, 10},
                  {"S_Kurztext", table::FieldType::String, 10}};
    db->createTable(def);
    Table t(db, QString::fromUtf8("Maße"));
    t.addCalculatedField(QStringLiteral("Summe"), table::FieldType::Float);
    t.open();
    const std::vector<std::pair<const char*, int>> cases = {
        {"Nr", 0},          {"NR", 0},      {"Größe", 1},          {"GRÖßE", 1},      {"größe", 1},
        {"Ÿpsilon", 2},     {"ÿPSILON", 2}, {"s_kurztext", 3},     {"S_KURZTEXT", 3}, {"Summe", 4},
        {"sUMME", 4},       {"Grösse", -1}, {"S_Kurztex", -1},     {"", -1},          {"Nr ", -1},
        {"S_KURZTEXX", -1}, {"GRÖSE", -1},  {"S\x7FKurztext", -1},
    };
    for (int round = 0; round < 2; ++round) // the second round finds what the first did
        for (const auto& [name, index] : cases) {
            SCOPED_TRACE(name);
            const table::Field* f = t.findField(QString::fromUtf8(name));
            EXPECT_EQ(f ? f->index() : -1, index);
        }
}

// A statement leaves out binding null where the engine holds null already:
// a parameter given a value and then null is null, one not given a value
// since the last reset is null, and a wrong parameter number still raises.
TEST_F(TableTest, StatementParametersAreNullUnlessGivenSinceTheReset) {
    auto s = db->connection().prepare("SELECT ?1 IS NULL, ?2 IS NULL, ?3");
    s->bindInt64(1, 5);
    s->bindNull(1);
    s->bindText(2, u"x");
    s->bind(3, QVariant(7));
    ASSERT_TRUE(s->step());
    EXPECT_EQ(s->int64(0), 1);
    EXPECT_EQ(s->int64(1), 0);
    EXPECT_EQ(s->int64(2), 7);
    s->reset();
    s->bindNull(2);
    s->bind(3, QVariant());
    ASSERT_TRUE(s->step());
    EXPECT_EQ(s->int64(0), 1);
    EXPECT_EQ(s->int64(1), 1);
    EXPECT_TRUE(s->isNull(2));
    s->reset();
    s->bindDouble(1, 1.5);
    s->bind(1, QVariant());
    ASSERT_TRUE(s->step());
    EXPECT_EQ(s->int64(0), 1);
    s->reset();
    EXPECT_THROW(s->bindNull(4), TableError);
    EXPECT_THROW(s->bindNull(0), TableError);
}

// A record filled at once is what setting its fields one after the other
// gives: values converted to the fields' types, a field's handlers called
// with the fields before it in place (calculated ones too), a refused value
// keeping the old one and ending the fill there.
TEST_F(TableTest, SetValuesFillsARecordAsFieldByField) {
    Table t(db, "Kunden");
    t.addCalculatedField("Anzeige", FieldType::String, 40);
    t.onCalcFields +=
        [](Table& x) { x["Anzeige"] = x["Nr"].asString() + " " + x["Name"].asString(); };
    QStringList seenByOrt;
    t["Ort"].onChange +=
        [&seenByOrt](table::Field& f) { seenByOrt.append(f.table()["Anzeige"].asString()); };
    t["Umsatz"].onValidate += [](table::Field& f) {
        if (f.asFloat() < 0)
            throw TableError(TableError::InvalidValue, QStringLiteral("negativ"));
    };
    t.open();
    EXPECT_THROW(t.setValues({{0, 1}}), TableError); // not in edit or insert
    t.append();
    t.setValues({{0, 7}, {1, "Anton"}, {2, "Köln"}, {3, "01.02.2003"}, {5, 12}});
    EXPECT_EQ(seenByOrt, QStringList{"7 Anton"});
    EXPECT_EQ(t["Anzeige"].asString(), "7 Anton");
    EXPECT_EQ(t["Seit"].asDate(), QDate(2003, 2, 1));
    EXPECT_EQ(t["Umsatz"].value().typeId(), QMetaType::Double);
    EXPECT_THROW(t.setValues({{1, "Berta"}, {5, -1.0}, {6, 3}}), TableError);
    EXPECT_EQ(t["Name"].asString(), "Berta");                        // set before the refusal
    EXPECT_EQ(t["Umsatz"].asFloat(), 12.0);                          // refused: kept
    EXPECT_TRUE(t["Anzahl"].isNull());                               // after it: not reached
    EXPECT_THROW(t.setValues({{1, QString(21, u'x')}}), TableError); // too long for the field
    EXPECT_EQ(t["Name"].asString(), "Berta");
    t.post();
    t.first();
    EXPECT_EQ(t["Name"].asString(), "Berta");
    EXPECT_EQ(t["Ort"].asString(), "Köln");
    EXPECT_EQ(t["Anzeige"].asString(), "7 Berta");
}

// A column of one statement's row bound into another keeps its stored kind
// and bytes, a null column binds null even over an earlier value, and the
// copy outlives the source row.
TEST_F(TableTest, AColumnBoundFromAnotherStatementKeepsItsStoredValue) {
    auto source =
        db->connection().prepare("SELECT 42, 2.5, 'Grünfläche', x'00ff10', NULL, '2026-03-20'");
    auto copy = db->connection().prepare("SELECT typeof(?1), ?1, typeof(?2), ?2, ?3, hex(?4), "
                                         "?5 IS NULL, ?6");
    copy->bindInt64(5, 9);
    ASSERT_TRUE(source->step());
    for (int c = 0; c < 6; ++c)
        copy->bindColumn(c + 1, *source, c);
    source->reset();
    ASSERT_TRUE(copy->step());
    EXPECT_EQ(copy->text(0), QStringLiteral("integer"));
    EXPECT_EQ(copy->int64(1), 42);
    EXPECT_EQ(copy->text(2), QStringLiteral("real"));
    EXPECT_DOUBLE_EQ(copy->real(3), 2.5);
    EXPECT_EQ(copy->text(4), QStringLiteral("Grünfläche"));
    EXPECT_EQ(copy->text(5), QStringLiteral("00FF10"));
    EXPECT_EQ(copy->int64(6), 1);
    EXPECT_EQ(copy->text(7), QStringLiteral("2026-03-20"));
    copy->reset();
    EXPECT_THROW(copy->bindColumn(9, *source, 0), TableError);
}

// A statement reset for its next row keeps its parameters bound: a value
// bound before stays until replaced, and binding null over it nulls it.
TEST_F(TableTest, AResetKeepingBindingsLeavesEveryParameterAsBound) {
    auto s = db->connection().prepare("SELECT ?1, ?2, ?3 IS NULL");
    s->bindInt64(1, 5);
    s->bindText(2, u"erste Zeile");
    s->bindDouble(3, 1.5);
    ASSERT_TRUE(s->step());
    s->resetKeepingBindings();
    s->bindNull(3);
    ASSERT_TRUE(s->step());
    EXPECT_EQ(s->int64(0), 5);
    EXPECT_EQ(s->text(1), QStringLiteral("erste Zeile"));
    EXPECT_EQ(s->int64(2), 1);
    s->resetKeepingBindings();
    s->bindText(2, u"zweite");
    ASSERT_TRUE(s->step());
    EXPECT_EQ(s->text(1), QStringLiteral("zweite"));
    s->reset();
    ASSERT_TRUE(s->step());
    EXPECT_TRUE(s->isNull(0));
    EXPECT_TRUE(s->isNull(1));
}

// Text goes into the file as UTF-8 whatever it holds: ASCII, umlauts and
// characters outside the basic plane, at the start, in the middle and at
// the end; an empty text stays an empty text, not null.
TEST_F(TableTest, BoundTextIsStoredAsItsUtf8) {
    auto s = db->connection().prepare("SELECT ?1, hex(?1), ?1 IS NULL");
    const QString texts[] = {QString(),
                             QStringLiteral("Treppenhaus"),
                             QStringLiteral("Ämter"),
                             QStringLiteral("Grünfläche wöchentlich"),
                             QStringLiteral("Glas 🪟 reinigen"),
                             QStringLiteral("Straße"),
                             QString(200, u'ß')};
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        s->bindText(1, text);
        ASSERT_TRUE(s->step());
        EXPECT_EQ(s->text(0), text);
        EXPECT_EQ(s->text(1), QString::fromLatin1(text.toUtf8().toHex().toUpper()));
        EXPECT_EQ(s->int64(2), 0);
        s->reset();
    }
}

// The in-place reading of a value gives what QVariant itself tells: its
// kind, whether it is null (a null pointer too), and what it holds.
TEST(HeldValues, AgreeWithTheVariantsOwnAnswers) {
    const QVariant values[] = {QVariant(),
                               QVariant(0),
                               QVariant(-7),
                               QVariant(2.5),
                               QVariant(true),
                               QVariant(QString()),
                               QVariant(QStringLiteral("Grün")),
                               QVariant(QDate(2026, 12, 12)),
                               QVariant(QMetaType::fromType<int>()),
                               QVariant::fromValue<QObject*>(nullptr),
                               QVariant::fromValue(QStringList{QStringLiteral("a")})};
    for (const QVariant& v : values) {
        SCOPED_TRACE(v.typeName() ? v.typeName() : "invalid");
        EXPECT_EQ(table::kindOf(v), v.typeId());
        EXPECT_EQ(table::isNullValue(v), v.isNull());
    }
    EXPECT_EQ(table::heldValue<int>(QVariant(-7)), -7);
    EXPECT_EQ(table::heldValue<double>(QVariant(2.5)), 2.5);
    EXPECT_EQ(table::heldValue<QString>(QVariant(QStringLiteral("Grün"))), "Grün");
    QVariant slot(QStringLiteral("alt"));
    table::emplaceValue(slot, QStringLiteral("neu"));
    EXPECT_EQ(slot, QVariant(QStringLiteral("neu")));
    table::clearValue(slot);
    EXPECT_FALSE(slot.isValid());
    EXPECT_TRUE(table::holdsNothing(slot));
    table::emplaceValue(slot, 3);
    EXPECT_EQ(slot, QVariant(3));
}
