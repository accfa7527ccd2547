// A deleted master's number stays with the rows its delete keeps (papers,
// open items, bookings, sums, hours, daily lists, keys): for every master,
// with a row of every kind its rules keep, the delete says so, the next
// record is proposed another number, the number typed or imported is refused
// naming those rows, and the rows stay as they were.
#include "core/data/numbers/keptnumbers.h"
#include "core/data/tablechecksum.h"
#include "core/rightsfixture.h"
#include "datasafety/interchange/importrun.h"
#include "datasafety/interchangeentries.h"
#include "dbstructure/tableschemas.h"
#include "interchangefixture.h"

#include <QRegularExpression>
#include <algorithm>

using namespace Qt::StringLiterals;
using Kind = MessagePresenter::Kind;

namespace {

struct FreedMaster {
    const char* tableObject;
    const char* file;
    const char* keyField;
    const char* numberField;
    const char* nameField;
    QVariant number; // the deleted record's
    datatest::FieldValues more;
};

// Each deleted record had the number the proposal would give first.
const FreedMaster kFreedMasters[] = {
    {"TabKunden", "Kunden.DB", "K_ID", "K_Nr", "K_Name1", 1, {}},
    {"TabLieferant", "Liefrnt.DB", "K_ID", "K_Nr", "K_Name1", 1, {}},
    {"TabPersonal", "Personal.DB", "P_ID", "P_Nr", "P_Name1", 1, {}},
    {"TabObjekt", "Objekte.DB", "O_ID", "O_Nr", "O_Name1", 1, {{u"O_Aktiv"_s, true}}},
    {"TabTour", "Touren.DB", "TO_ID", "TO_Nr", "TO_Beschreibung", 1, {}},
    {"TabTaetig", "Taetig.DB", "T_ID", "T_Nr", "T_Match", 1, {}},
    {"TabKostart", "Kostart.DB", "A_ID", "A_Nr", "A_Text", 1, {{u"A_RubrikNr"_s, 1}}},
    {"TabArtikel", "Artikel.DB", "A_ID", "A_ArtNo", "A_Bezeich1", u"000001"_s, {{u"A_ObjID"_s, 0}}},
};

void PrintTo(const FreedMaster& m, std::ostream* os) {
    *os << m.tableObject;
}

// The values that make a row one of the kind (the kinds of a split, the
// conditions of kinds sharing a field).
datatest::FieldValues valuesOfKind(const KeptRows& kind) {
    if (kind.where.contains(u"R_Satzart IN (0"_s))
        return {{u"R_Satzart"_s, 0}};
    if (kind.where.contains(u"R_Satzart IN (1"_s))
        return {{u"R_Satzart"_s, 1}};
    if (kind.where.contains(u"O_Erledigt = 0"_s))
        return {{u"O_Erledigt"_s, false}, {u"O_OffenSumme"_s, 69.0}};
    if (kind.where.contains(u"O_Erledigt <> 0"_s))
        return {{u"O_Erledigt"_s, true}, {u"O_OffenSumme"_s, 0.0}};
    if (kind.one == u"ungedruckter Beleg"_s)
        return {{u"R_Drucke"_s, 0}, {u"R_Buchung"_s, 0}};
    if (kind.one == u"gedruckter Beleg"_s)
        return {{u"R_Drucke"_s, 1}, {u"R_Buchung"_s, 1}};
    // A line of the master's kind: the first kind listed, or where every kind
    // but those listed names it, the kind of a row without one.
    static const QRegularExpression ofKind(
        uR"re(coalesce\("(\w+)", (-?\d+)\) (NOT )?IN \((-?\d+))re"_s);
    if (const QRegularExpressionMatch line = ofKind.match(kind.where); line.hasMatch())
        return {{line.captured(1), line.captured(line.capturedLength(3) > 0 ? 2 : 4).toInt()}};
    return {};
}

class FreedNumbers : public interchangetest::InterchangeFixture,
                     public ::testing::WithParamInterface<FreedMaster> {
protected:
    // One row of the kind carrying the number, with a key of its own.
    void addKeptRow(const KeptRows& kind, const QVariant& number) {
        const table::TableDef& def = dbstructure::TableSchemas::builtIn().get(kind.file).def;
        ++m_rows;
        datatest::FieldValues values{{def.fields.first().name, m_rows}};
        for (const table::FieldDef& f : def.fields)
            if (f.name == u"R_Nr"_s)
                values.append({f.name, u"K%1"_s.arg(m_rows)});
        const bool textField = std::any_of(def.fields.cbegin(), def.fields.cend(), [&](auto& f) {
            return f.name.compare(kind.field, Qt::CaseInsensitive) == 0 &&
                   f.type == table::FieldType::String;
        });
        // The key register names its object by number and search word.
        values.append({kind.field, textField && !kind.number.isEmpty()
                                       ? QVariant(number.toString() + u" ALTOBJ"_s)
                                       : number});
        for (const auto& value : valuesOfKind(kind))
            if (std::any_of(def.fields.cbegin(), def.fields.cend(),
                            [&value](auto& f) { return f.name == value.first; }))
                values.append(value);
        addRow(kind.file, values);
    }
    QMap<QString, QByteArray> checksums(const NumberedTableRules& r) {
        QMap<QString, QByteArray> sums;
        for (const KeptRows& kind : r.kept.rows)
            sums.insert(kind.file, datatest::TableChecksum(kind.file));
        return sums;
    }
    int mastersWith(const FreedMaster& m, const QVariant& number) {
        auto t = open(QString::fromLatin1(m.file));
        int count = 0;
        for (t->first(); !t->eof() && !t->isEmpty(); t->next())
            count +=
                t->field(QString::fromLatin1(m.numberField)).value().toString() == number.toString()
                    ? 1
                    : 0;
        return count;
    }
    // The refusal of the number typed into a new record: raised, or shown
    // where the table's rule shows a taken number; the new record is dropped.
    QString typedRefusal(const FreedMaster& m, QVariant& proposal) {
        table::Table& t = shared(QString::fromLatin1(m.tableObject));
        t.append();
        proposal = t.field(QString::fromLatin1(m.numberField)).value();
        t.field(QString::fromLatin1(m.nameField)).setValue(u"NEU"_s);
        for (const auto& [field, value] : m.more)
            if (field != u"A_ObjID"_s)
                t.field(field).setValue(value);
        presenter.boxes.clear();
        QString refusal;
        try {
            t.field(QString::fromLatin1(m.numberField)).setValue(m.number);
            // Where the change rule shows the refusal and puts a number back,
            // the post would store the record under that one.
            if (presenter.texts(Kind::Error).isEmpty())
                t.post();
        } catch (const DbError& e) {
            refusal = e.message();
        } catch (const Abort&) {
        }
        const QStringList shown = presenter.texts(Kind::Error);
        if (!shown.isEmpty())
            refusal = shown.first();
        if (t.isEditing())
            t.cancel();
        return refusal;
    }

    int m_rows = 100;
};

TEST_P(FreedNumbers, TheKeptRowsHoldTheNumberOfTheDeletedMaster) {
    const FreedMaster& m = GetParam();
    const rightstest::LoggedInUser user(quint8(0xff));
    const NumberedTableRules& r = TableRulesOf(QString::fromLatin1(m.tableObject));
    ASSERT_FALSE(r.kept.rows.empty());
    datatest::FieldValues master{{QString::fromLatin1(m.keyField), 1},
                                 {QString::fromLatin1(m.numberField), m.number},
                                 {QString::fromLatin1(m.nameField), u"ALT"_s}};
    addRow(QString::fromLatin1(m.file), datatest::WithValues(master, m.more));
    for (const KeptRows& kind : r.kept.rows)
        addKeptRow(kind, m.number);
    const QMap<QString, QByteArray> before = checksums(r);

    presenter.answers = {true};
    table::Table& t = shared(QString::fromLatin1(m.tableObject));
    ASSERT_TRUE(t.locate({QString::fromLatin1(m.numberField)}, {m.number}));
    t.deleteRecord();
    EXPECT_EQ(mastersWith(m, m.number), 0);
    // Every kind is named by its words, as the delete question and the refusal name them.
    const auto namesEveryKind = [&r](const QString& text) {
        for (const KeptRows& kind : r.kept.rows)
            EXPECT_TRUE(text.contains(kind.one) || text.contains(kind.many))
                << kind.one.toStdString() << " in " << text.toStdString();
    };
    if (!r.numberField.isEmpty()) {
        const QStringList asked = presenter.texts(Kind::Question);
        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(asked.first().contains(
            u" die Nummer %1; sie wird nicht neu vergeben.\r"_s.arg(m.number.toString())))
            << asked.first().toStdString();
        namesEveryKind(asked.first());
    }
    EXPECT_EQ(checksums(r), before);

    QVariant proposal;
    const QString refusal = typedRefusal(m, proposal);
    EXPECT_TRUE(proposal.isValid());
    EXPECT_NE(proposal.toString(), m.number.toString());
    EXPECT_TRUE(
        refusal.startsWith(u"Die Nummer %1 gehört %2: "_s.arg(m.number.toString(), r.kept.former)))
        << refusal.toStdString();
    EXPECT_TRUE(refusal.endsWith(u" sie noch. Bitte wählen Sie eine andere Nummer."_s))
        << refusal.toStdString();
    namesEveryKind(refusal);
    EXPECT_EQ(mastersWith(m, m.number), 0);

    const int function = ImportTargetFunction(QString::fromLatin1(m.tableObject));
    if (function != 0) {
        writeLines(u"Freed.imp"_s,
                   {u"DELIM=\""_s, u"SEPAR=;"_s, u"SFILE="_s,
                    u"1:%1=Nummer>Schlüssel"_s.arg(QLatin1StringView(m.numberField)),
                    u"2:%1=Name>"_s.arg(QLatin1StringView(m.nameField))});
        writeLines(u"Freed.asc"_s, {u"Nummer;Name"_s, m.number.toString() + u";ALT"_s,
                                    proposal.toString() + u";NEU"_s});
        presenter.boxes.clear();
        presenter.answers = {true, false};
        ImportRun run(t, ImExDir + u"Freed.imp"_s, ImExDir + u"Freed.asc"_s,
                      QString::fromLatin1(m.numberField), ImportWriteRightsOf(function));
        run.run();
        EXPECT_EQ(run.status(), ImportRun::kFinished);
        EXPECT_EQ(run.merged(), 1);
        const QStringList asked = presenter.texts(Kind::Question);
        ASSERT_EQ(asked.size(), 2);
        // The import's list names the line with the refusal (a long one cut short).
        EXPECT_TRUE(asked.at(1).startsWith(
            u"Beim Import ist ein Fehler aufgetreten:\rZeile 2 [%1]: %2"_s.arg(m.number.toString(),
                                                                               refusal.left(60))))
            << asked.at(1).toStdString();
        EXPECT_TRUE(asked.at(1).endsWith(u"\rMöchten Sie den Import abbrechen?"_s))
            << asked.at(1).toStdString();
        EXPECT_EQ(mastersWith(m, m.number), 0);
        EXPECT_EQ(mastersWith(m, proposal), 1);
    }
    EXPECT_EQ(checksums(r), before);
}

INSTANTIATE_TEST_SUITE_P(EveryMaster, FreedNumbers, ::testing::ValuesIn(kFreedMasters),
                         [](const ::testing::TestParamInfo<FreedMaster>& info) {
                             return std::string(info.param.tableObject + 3);
                         });

} // namespace
