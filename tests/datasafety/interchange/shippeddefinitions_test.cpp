#include "core/files/filehelpers.h"
#include "core/importdefinitions.h"
#include "core/rightsfixture.h"
#include "datasafety/accounting/accountingexports.h"
#include "datasafety/interchange/exportformat.h"
#include "datasafety/interchange/exportrun.h"
#include "datasafety/interchange/importformat.h"
#include "datasafety/interchange/importrun.h"
#include "datasafety/shippeddefinitions.h"
#include "interchangefixture.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

using namespace Qt::StringLiterals;
using table::FieldType;
using Kind = MessagePresenter::Kind;

namespace {

// A shipped export and a shipped import over the same table whose key
// column the export writes: the import can read the export's file back.
struct Pair {
    QString table; // the data module's table
    QString exportDefinition;
    QString filter; // the export's own filter
    ImportDefinition import;
    QStringList carried; // the fields the export writes and the import reads back
};

struct ShippedExport {
    QString table;
    QString definition;
    QString filter;
};

// Every shipped export over a master table: the customer export of the
// menu and the bookkeeping and payroll exports.
QList<ShippedExport> shippedExports() {
    QList<ShippedExport> exports{{u"TabKunden"_s, u"Kunden.exp"_s, QString()}};
    for (const AccountingExport& job : AccountingExports())
        if (!job.table.isEmpty())
            exports.append({job.table, job.definitionFile, job.filter});
    return exports;
}

QStringList definitionLines(const QString& file) {
    QStringList lines;
    EXPECT_TRUE(ReadTextDataFile(ImExDir + file, lines)) << file.toStdString();
    return lines;
}

QList<Pair> shippedPairs() {
    QList<Pair> pairs;
    for (const ShippedExport& e : shippedExports()) {
        // Heading of every field item: the column the import finds it under.
        QHash<QString, QString> fieldByHeading;
        for (const ExportItem& item : ParseExportDefinition(definitionLines(e.definition)).items)
            fieldByHeading.insert(item.param, item.name);
        for (const ImportDefinition& import : ImportDefinitions()) {
            if (import.table != e.table)
                continue;
            Pair pair{e.table, e.definition, e.filter, import, {}};
            bool keyCarried = false;
            for (const ImportItem& item :
                 ParseImportDefinition(definitionLines(import.definitionFile)).items) {
                const QString exported = fieldByHeading.value(item.source);
                if (exported.compare(item.target, Qt::CaseInsensitive) != 0)
                    continue;
                pair.carried.append(item.target);
                keyCarried = keyCarried || item.target == import.keyField;
            }
            if (keyCarried)
                pairs.append(pair);
        }
    }
    return pairs;
}

class ShippedDefinitionsTest : public interchangetest::InterchangeFixture {
protected:
    void SetUp() override {
        InterchangeFixture::SetUp();
        EnsureShippedDefinitions(ImExDir);
    }

    // A value of the field's type for record r (1 to 3), with what a file
    // can get wrong: umlauts, a separator inside a text, thousands, cents,
    // a negative amount. The float fields the pairs carry are account
    // numbers, whole numbers by nature.
    static QVariant sample(const table::FieldDef& field, int r) {
        switch (field.type) {
        case FieldType::String: {
            const QString text = (r == 2 ? u"Müller; Söhne "_s : u"Wert Ä"_s + QString::number(r)) +
                                 field.name.mid(2);
            return field.size > 0 ? text.left(field.size) : text;
        }
        case FieldType::Memo:
        case FieldType::FmtMemo:
            return u"Notiz %1"_s.arg(r);
        case FieldType::Smallint:
            return r * 7;
        case FieldType::Integer:
            return 1000 + r;
        case FieldType::Float:
            return QList<double>{4711, 1234567, 8400}.at(r - 1);
        case FieldType::Currency:
            return QList<double>{5000.0, 2500.5, -1234567.89}.at(r - 1);
        case FieldType::Boolean:
            return r % 2 == 0;
        case FieldType::Date:
            return QDate(1960 + 20 * r, r, 27 + r);
        case FieldType::Time:
            return QTime(7 + r, 15);
        case FieldType::DateTime:
            return QDateTime(QDate(2020, r, 1), QTime(9, 30));
        case FieldType::AutoInc:
        case FieldType::Graphic:
            break;
        }
        return {};
    }
    // Another value, so that the import has something to put right.
    static QVariant other(const QVariant& value) {
        switch (value.typeId()) {
        case QMetaType::QString:
            return u"x"_s;
        case QMetaType::Int:
            return value.toInt() + 1;
        case QMetaType::Double:
            return value.toDouble() + 1;
        case QMetaType::Bool:
            return !value.toBool();
        case QMetaType::QDate:
            return value.toDate().addDays(1);
        default:
            return value;
        }
    }

    // Every field of every record, by the key.
    QMap<QString, QVariantList> records(const QString& file, const QString& key) {
        auto t = open(file);
        QMap<QString, QVariantList> rows;
        for (t->first(); !t->eof() && !t->isEmpty(); t->next()) {
            QVariantList values;
            for (int i = 0; i < t->fieldCount(); ++i)
                values << t->field(i).value();
            rows.insert(t->field(key).asString(), values);
        }
        return rows;
    }
};

TEST_F(ShippedDefinitionsTest, EveryExportReadBackByAnImportGivesTheSameValues) {
    const QList<Pair> pairs = shippedPairs();
    QStringList found;
    for (const Pair& pair : pairs)
        found << pair.exportDefinition + u'>' + pair.import.definitionFile;
    // The pairs are found from the definitions: the known ones must be among them.
    for (const QString& known : {u"Kunden.exp>Kunden.imp"_s, u"DebitKHK.exp>Kunden.imp"_s,
                                 u"DebitLex.exp>Kunden.imp"_s, u"Perslex.exp>Personal.imp"_s})
        EXPECT_TRUE(found.contains(known)) << known.toStdString();

    for (const Pair& pair : pairs) {
        SCOPED_TRACE(pair.exportDefinition.toStdString() + " > " +
                     pair.import.definitionFile.toStdString());
        table::Table& target = dm->table(pair.table);
        const QString file = target.tableName();
        const table::TableDef def = table::aliases::database(u"LumoDB"_s)->tableDef(file);
        {
            auto raw = open(file);
            for (raw->first(); !raw->isEmpty(); raw->first())
                raw->deleteRecord();
        }
        for (int r = 1; r <= 3; ++r) {
            QList<std::pair<QString, QVariant>> row{{def.fields.first().name, r}}; // the id
            for (const table::FieldDef& field : def.fields.mid(1))
                if (const QVariant value = sample(field, r); value.isValid())
                    row.append({field.name, value});
            addRow(file, row);
        }
        QMap<QString, QVariantList> before = records(file, pair.import.keyField);
        ASSERT_EQ(before.size(), 3);
        // Posted once by a user: the records carry the time and the user of
        // that change, which the import leaves as they are.
        for (target.open(), target.first(); !target.eof(); target.next()) {
            target.edit();
            target.post();
        }
        target.close();
        before = records(file, pair.import.keyField);

        ExportRun out(target, ImExDir + pair.exportDefinition, ImExDir + u"Zurück.txt"_s,
                      pair.filter);
        out.run();
        ASSERT_TRUE(out.succeeded());
        ASSERT_EQ(out.count(), 3);
        {
            // Every carried field changed, so that only the import can put it back.
            auto raw = open(file);
            for (raw->first(); !raw->eof(); raw->next()) {
                raw->edit();
                for (const QString& name : pair.carried)
                    if (name != pair.import.keyField)
                        raw->field(name).setValue(other(raw->field(name).value()));
                raw->post();
            }
        }
        ASSERT_NE(records(file, pair.import.keyField), before);

        presenter.boxes.clear();
        presenter.answers = {true};
        // A user who may change the records the import puts back.
        const rightstest::LoggedInUser user{{{pair.import.function, quint8(rbView | rbEdit)}}};
        ImportRun back(target, ImExDir + pair.import.definitionFile, ImExDir + u"Zurück.txt"_s,
                       pair.import.keyField, ImportWriteRightsOf(pair.import.function));
        back.run();
        EXPECT_EQ(back.status(), u"ist beendet"_s);
        EXPECT_EQ(back.merged(), 3);
        EXPECT_EQ(presenter.texts(Kind::Question).size(), 1);
        EXPECT_TRUE(presenter.texts(Kind::Error).isEmpty());

        const QMap<QString, QVariantList> after = records(file, pair.import.keyField);
        ASSERT_EQ(after.keys(), before.keys());
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            for (int i = 0; i < def.fields.size(); ++i) {
                const QVariant now = after.value(it.key()).at(i);
                EXPECT_EQ(now, it.value().at(i))
                    << now.toString().toStdString() << " statt "
                    << it.value().at(i).toString().toStdString() << ": Satz "
                    << it.key().toStdString() << ", Feld " << def.fields.at(i).name.toStdString();
            }
        }
    }
}

// A client that never changed a shipped definition gets the mended one; a
// definition the user edited is his and stays as it is.
TEST_F(ShippedDefinitionsTest, AnEarlierShippedVersionIsRenewedAndAnEditedOneStays) {
    QStringList current;
    ASSERT_TRUE(ReadTextDataFile(u":/definitions/Kunden.exp"_s, current));
    const QStringList earlierFiles =
        QDir(u":/earlierdefinitions"_s).entryList({u"Kunden.exp.*"_s}, QDir::Files);
    ASSERT_FALSE(earlierFiles.isEmpty());
    const QString sfile = u"SFILE=/daten/fibu/Kunden.txt"_s;
    for (const QString& earlierFile : earlierFiles) {
        SCOPED_TRACE(earlierFile.toStdString());
        QStringList earlier;
        ASSERT_TRUE(ReadTextDataFile(u":/earlierdefinitions/"_s + earlierFile, earlier));
        const qsizetype sfileAt = earlier.indexOf(u"SFILE="_s);
        ASSERT_GE(sfileAt, 0);
        QStringList withPath = earlier;
        withPath[sfileAt] = sfile;
        QStringList edited = withPath;
        edited.append(u"17:K_Name2=Name zwei>"_s);
        QStringList renewedWithPath = current;
        renewedWithPath[current.indexOf(u"SFILE="_s)] = sfile;
        const struct {
            const char* what;
            QStringList client;
            QStringList after;
        } cases[] = {
            {"as shipped", earlier, current},
            {"with its output path set", withPath, renewedWithPath},
            {"edited by the user", edited, edited},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            QFile::remove(ImExDir + u"Kunden.exp"_s);
            // The name as another system may have written it.
            ASSERT_TRUE(WriteTextDataFile(ImExDir + u"kunden.EXP"_s, c.client));
            const QStringList written = EnsureShippedDefinitions(ImExDir);
            EXPECT_EQ(written, c.after == c.client ? QStringList() : QStringList{u"Kunden.exp"_s});
            QStringList now;
            ASSERT_TRUE(ReadTextDataFile(ImExDir + u"kunden.EXP"_s, now));
            EXPECT_EQ(now, c.after);
            EXPECT_FALSE(QFile::exists(ImExDir + u"Kunden.exp"_s));
            EXPECT_TRUE(EnsureShippedDefinitions(ImExDir).isEmpty());
            QFile::remove(ImExDir + u"kunden.EXP"_s);
        }
    }
    // The mended line itself: the amount as the customer import reads it.
    EXPECT_TRUE(current.contains(u"16:K_Kreditmax=Kreditlimit>#.##0,00"_s));
}

} // namespace
