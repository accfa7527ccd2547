// The map of what names each master: every field of the schema that looks
// like a reference to a master is declared in it (or named as none, with
// the reason), and the renumber, delete, kept-number and store rules are
// read from it. A renumber carries every live row: only the booking journal
// and the control reports printed keep the old number.
#include "core/data/cascadesteps.h"
#include "core/data/masterrules/masterfields.h"
#include "core/data/masterrules/masterreferences.h"
#include "core/data/recordrulesfixture.h"
#include "dbstructure/tableschemas.h"
#include "platform/table/values.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

// A name of its own: the tests of the folder are built as one unit.
namespace masterfields {
namespace {

using namespace Qt::StringLiterals;
using datatest::kDb;

QString keyOf(const QString& file, const QString& field) {
    return dbstructure::TableLookupKey(file) + u'.' + field.toLower();
}

// A field's name ends the way the schema names a master's number or key.
bool looksLikeAMaster(const QString& field) {
    // Bookkeeping accounts ("R_FKontoNr", "P_BankKontoNr") are no master's.
    if (field.endsWith(u"KontoNr"_s, Qt::CaseInsensitive))
        return false;
    static const QRegularExpression names(
        u"^[A-Za-z]+_\\w*?(Kunde|KundenNr|KundID|Objekt|ObjektNr|ObjNr|ObjID|ObjektID|ONr|"
        "ObjektNo|PersNr|PersNo|Pnr|PersID|Person|PersonalNr|TourNr|Taetigkeit|TaetigNr|ArtNo|"
        "ArtNr|ArtID|LiefNr|LieferantID|LieferantNr|LiefID|NdNr|NotdienstNr|Kostart|"
        "KostenKonto|ErloesKonto|ProvisID|SrcNr)$"_s,
        QRegularExpression::CaseInsensitiveOption);
    return names.match(field).hasMatch();
}

QSet<QString> schemaFields() {
    QSet<QString> fields;
    for (const dbstructure::TableSchema& table : dbstructure::TableSchemas::builtIn().tables())
        for (const table::FieldDef& field : table.def.fields)
            fields.insert(keyOf(table.def.name, field.name));
    return fields;
}

TEST(MasterFieldMap, EveryFieldThatLooksLikeAMastersIsDeclaredOnce) {
    QSet<QString> mapped;
    // A master's own number is no reference.
    for (const MasterField& f : MasterFields()) {
        const NumberedTableRules& r = TableRulesOf(f.master);
        mapped.insert(keyOf(TableObjectFile(f.master),
                            r.numberField.isEmpty() ? r.textNumberField : r.numberField));
    }
    for (const MasterField& f : MasterFields())
        mapped.insert(keyOf(f.file, f.field));
    QSet<QString> noMaster;
    for (const FieldNamingNoMaster& f : FieldsNamingNoMaster()) {
        EXPECT_FALSE(f.why.isEmpty()) << f.field.toStdString();
        EXPECT_FALSE(mapped.contains(keyOf(f.file, f.field))) << f.field.toStdString();
        noMaster.insert(keyOf(f.file, f.field));
    }
    QStringList undeclared;
    for (const dbstructure::TableSchema& table : dbstructure::TableSchemas::builtIn().tables())
        for (const table::FieldDef& field : table.def.fields) {
            const QString key = keyOf(table.def.name, field.name);
            if (looksLikeAMaster(field.name) && !mapped.contains(key) && !noMaster.contains(key))
                undeclared << table.def.name + u'.' + field.name;
        }
    EXPECT_TRUE(undeclared.isEmpty()) << undeclared.join(u", "_s).toStdString();
    // Nothing is declared that the schema lacks.
    const QSet<QString> schema = schemaFields();
    for (const QString& key : mapped + noMaster)
        EXPECT_TRUE(schema.contains(key)) << key.toStdString();
}

// Only what recorded a moment under the old number keeps it: the booking
// journal as handed over, the control reports as printed and the lines of
// the invoices handed to the open items; papers and their lines keep it
// once printed, orders once received.
TEST(MasterFieldMap, ARenumberCarriesEveryFieldButTheRecordedOnes) {
    const QSet<QString> recorded = {u"raliste.db"_s, u"berkopf.db"_s, u"bersatz.db"_s,
                                    u"opsatz.db.s_srcnr"_s};
    const QSet<QString> papers = {
        u"rechkopf.db"_s, u"gskopf.db"_s,   u"angkopf.db"_s, u"auftkopf.db"_s, u"lskopf.db"_s,
        u"bestkopf.db"_s, u"bestsatz.db"_s, u"bestobj.db"_s, u"rechsatz.db"_s, u"gssatz.db"_s,
        u"angsatz.db"_s,  u"auftsatz.db"_s, u"lssatz.db"_s};
    for (const MasterField& f : MasterFields()) {
        // Rows through another table's rows name those rows, not the master.
        if (f.naming == MasterNaming::Key || (f.onDelete && !f.onDelete->viaFile.isEmpty()))
            continue;
        const QString file = dbstructure::TableLookupKey(f.file) + u".db"_s;
        SCOPED_TRACE(QString(f.master + u' ' + f.file + u'.' + f.field).toStdString());
        EXPECT_EQ(f.renumber.has_value(),
                  !recorded.contains(file) && !recorded.contains(file + u'.' + f.field.toLower()));
        // A test of the row's kind only tells whose the row is.
        if (f.renumber && !f.kind && (f.renumber->only || f.renumber->makeOnly)) {
            EXPECT_TRUE(papers.contains(file));
        }
        if (f.renumber && f.kind && f.renumber->makeOnly) {
            EXPECT_TRUE(papers.contains(file));
        }
    }
}

// The rules of each master are those the map declares, in its order.
TEST(MasterFieldMap, TheRulesOfEveryMasterAreReadFromTheMap) {
    QSet<QString> masters;
    for (const MasterField& f : MasterFields())
        masters.insert(f.master);
    const auto fieldsOf = [](const std::vector<CascadeStep>& steps) {
        QStringList names;
        for (const CascadeStep& s : steps)
            names << keyOf(s.file, s.field);
        return names;
    };
    for (const QString& master : masters) {
        SCOPED_TRACE(master.toStdString());
        const NumberedTableRules& r = TableRulesOf(master);
        EXPECT_EQ(fieldsOf(r.renumber), fieldsOf(RenumberStepsOf(master)));
        EXPECT_EQ(fieldsOf(r.onDelete), fieldsOf(DeleteStepsOf(master, false)));
        EXPECT_EQ(fieldsOf(r.alwaysOnDelete), fieldsOf(DeleteStepsOf(master, true)));
        QStringList kept, declared;
        for (const KeptRows& k : r.kept.rows)
            kept << keyOf(k.file, k.field);
        for (const KeptRows& k : KeptRowsOf(master))
            declared << keyOf(k.file, k.field);
        EXPECT_EQ(kept, declared);
        EXPECT_FALSE(r.kept.former.isEmpty());
    }
    QStringList checked, references;
    for (const MasterField& f : MasterFields())
        if (f.check != StoreCheck::None)
            checked << f.master + u':' + keyOf(f.file, f.field);
    for (const MasterReference& ref : MasterReferences())
        references << ref.master + u':' + keyOf(ref.file, ref.field);
    EXPECT_EQ(references, checked);
}

// The key register names the object as "<number> <search word>": only a
// whole leading number names it, and a renumber replaces only that number.
TEST(MasterFieldMap, ATextNamesTheObjectByItsWholeLeadingNumber) {
    const struct {
        const char* text;
        std::optional<int> number;
        const char* renumbered; // to 4
    } cases[] = {
        {"1 HAUS1", 1, "4 HAUS1"},
        {" 12  HAUS 2", 12, "4  HAUS 2"},
        {"12", 12, "4"},
        {"120 HAUS", 120, "4 HAUS"},
        {"12A HAUS", std::nullopt, nullptr},
        {"HAUS 12", std::nullopt, nullptr},
        {"", std::nullopt, nullptr},
        {"99999999999 X", std::nullopt, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LeadingNumberOf(QString::fromLatin1(c.text)), c.number);
        if (c.renumbered) {
            EXPECT_EQ(WithLeadingNumber(QString::fromLatin1(c.text), 4),
                      QString::fromLatin1(c.renumbered));
        }
    }
}

// One record of every master, each row naming it in every field the map
// declares; each master is renumbered in turn.
struct Master {
    const char* object;
    const char* file;
    const char* keyField;
    const char* numberField;
    QVariant oldNr, newNr;
};

const Master kMasters[] = {
    {"TabKunden", "Kunden.DB", "K_ID", "K_Nr", 12, 15},
    {"TabLieferant", "Liefrnt.DB", "K_ID", "K_Nr", 4, 7},
    {"TabPersonal", "Personal.DB", "P_ID", "P_Nr", 7, 8},
    {"TabNotdienst", "Notdnst.DB", "ND_ID", "ND_Nr", 2, 6},
    {"TabTaetig", "Taetig.DB", "T_ID", "T_Nr", 5, 9},
    {"TabObjekt", "Objekte.DB", "O_ID", "O_Nr", 50, 60},
    {"TabKostart", "Kostart.DB", "A_ID", "A_Nr", 400, 410},
    {"TabTour", "Touren.DB", "TO_ID", "TO_Nr", 3, 13},
    {"TabArtikel", "Artikel.DB", "A_ID", "A_ArtNo", u"000001"_s, u"000009"_s},
};

const Master& masterOf(const QString& object) {
    const QString shared = object == u"TabLUTaetig"_s ? u"TabTaetig"_s : object;
    for (const Master& m : kMasters)
        if (QString::fromLatin1(m.object) == shared)
            return m;
    throw std::runtime_error("no master " + object.toStdString());
}

void PrintTo(const Master& m, std::ostream* os) {
    *os << m.object;
}

// The keys the world's masters were given, by their table object.
QHash<QString, int>& worldKeys() {
    static QHash<QString, int> keys;
    return keys;
}

// The value a field naming the master holds in the world: its number (the
// object's before its search word in the key register) or its key.
QVariant valueOf(const MasterField& f, const QVariant& number) {
    if (f.naming == MasterNaming::Key)
        return worldKeys().value(masterOf(f.master).object);
    if (f.naming == MasterNaming::LeadingNumber)
        return QString(number.toString() + u" HAUS1"_s);
    return number;
}

class MasterRenumber : public datatest::RecordRules, public ::testing::WithParamInterface<Master> {
protected:
    bool isMasterFile(const QString& file) {
        for (const Master& m : kMasters)
            if (dbstructure::TableLookupKey(QString::fromLatin1(m.file)) ==
                dbstructure::TableLookupKey(file))
                return true;
        return false;
    }
    // The values of the map's fields of one file, naming the world's records.
    QList<std::pair<QString, QVariant>> namingValues(const QString& file) {
        QList<std::pair<QString, QVariant>> values;
        QSet<QString> set;
        // Fields naming a master by the row's kind are renumbered by a table of their own.
        for (const MasterField& f : MasterFields())
            if (dbstructure::TableLookupKey(f.file) == dbstructure::TableLookupKey(file) &&
                !set.contains(f.field.toLower()) && f.field != u"S_Ref"_s && !f.kind) {
                set.insert(f.field.toLower());
                values.append({f.field, valueOf(f, masterOf(f.master).oldNr)});
            }
        return values;
    }
    void buildWorld() {
        for (const Master& m : kMasters)
            worldKeys()[QString::fromLatin1(m.object)] =
                keyAfterLargest(QString::fromLatin1(m.file), QString::fromLatin1(m.keyField));
        for (const Master& m : kMasters) {
            const QString file = QString::fromLatin1(m.file);
            auto values = namingValues(file);
            values.append({QString::fromLatin1(m.keyField),
                           worldKeys().value(QString::fromLatin1(m.object))});
            values.append({QString::fromLatin1(m.numberField), m.oldNr});
            if (file == u"Kostart.DB"_s)
                values.append({u"A_RubrikNr"_s, 1});
            if (file == u"Objekte.DB"_s)
                values.append({u"O_Aktiv"_s, true});
            if (file == u"Artikel.DB"_s) // the central stock's article
                values.append({u"A_ObjID"_s, 0});
            addRow(file, values);
        }
        // The order the lines belong to, not yet received.
        addRow(u"Bestkopf.DB"_s, {{u"R_ID"_s, 900}, {u"R_RgState"_s, 0}});
        addRow(u"BestSatz.DB"_s, {{u"S_ID"_s, 900}, {u"S_Ref"_s, 900}});
        QSet<QString> files;
        for (const MasterField& f : MasterFields())
            files.insert(dbstructure::TableLookupKey(f.file));
        for (const dbstructure::TableSchema& table :
             dbstructure::TableSchemas::builtIn().tables()) {
            const QString file = table.def.name;
            if (!files.contains(dbstructure::TableLookupKey(file)) || isMasterFile(file))
                continue;
            auto values = namingValues(file);
            values.append({table.def.fields.first().name,
                           keyAfterLargest(file, table.def.fields.first().name)});
            if (dbstructure::TableLookupKey(file) == u"bestobj"_s)
                values.append({u"BO_Ref"_s, 900});
            if (dbstructure::TableLookupKey(file) == u"bestsatz"_s)
                values.append({u"S_Ref"_s, 900});
            addRow(file, values);
        }
    }
    // Rows of every table whose field naming the master holds the value.
    QStringList rowsNaming(const QString& master, const QVariant& number) {
        QStringList found;
        for (const MasterField& f : MasterFields()) {
            if (f.master != master || f.naming == MasterNaming::Key || f.kind)
                continue;
            auto t = open(f.file);
            for (t->first(); !t->eof() && !t->isEmpty(); t->next())
                if (t->field(f.field).asStringOr(QString()).trimmed() ==
                    valueOf(f, number).toString())
                    found << f.file + u'.' + f.field;
        }
        return found;
    }
};

TEST_P(MasterRenumber, EveryLiveRowFollowsAndTheOldNumberNamesNothingLive) {
    const Master& m = GetParam();
    const QString master = QString::fromLatin1(m.object);
    buildWorld();
    QStringList before = rowsNaming(master, m.oldNr);
    ASSERT_FALSE(before.isEmpty());
    table::Table& t = shared(master);
    ASSERT_TRUE(t.locate({QString::fromLatin1(m.keyField)}, {worldKeys().value(master)}));
    presenter.answers = {true, true};
    t.edit();
    t.field(QString::fromLatin1(m.numberField)).setValue(m.newNr);
    t.post();

    // Only the journal and the printed control reports keep the old number.
    QStringList left = rowsNaming(master, m.oldNr);
    for (const QString& row : std::as_const(left))
        EXPECT_TRUE(row.startsWith(u"RAListe"_s, Qt::CaseInsensitive) ||
                    row.startsWith(u"Ber"_s, Qt::CaseInsensitive))
            << row.toStdString() << " stays on " << m.oldNr.toString().toStdString();
    QStringList carried = rowsNaming(master, m.newNr);
    // A customer's renumber records the number he left, under the one he takes.
    if (master == u"TabKunden"_s) {
        EXPECT_TRUE(carried.removeOne(u"KdUmnum.DB.KU_KundenNr"_s));
    }
    for (const QString& row : std::as_const(left))
        before.removeOne(row);
    carried.sort();
    before.sort();
    EXPECT_EQ(carried, before);
}

INSTANTIATE_TEST_SUITE_P(EveryMaster, MasterRenumber, ::testing::ValuesIn(kMasters),
                         [](const ::testing::TestParamInfo<Master>& info) {
                             return std::string(info.param.object);
                         });

} // namespace
} // namespace masterfields
