// What holds a master's number after the master is deleted: every field of
// the schema that looks like a reference to a master (by the names such
// fields have) is deleted with it, set to 0, or kept with its number, as the
// master's record rules declare; or it is listed below with the reason it
// only looks like one. A new table or field that names a master cannot slip
// past unclassified: its number would be given again while it still names
// the deleted record.
#include "core/data/recordrules.h"
#include "dbstructure/tableschemas.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

// One master to check. tableObject is the name passed to TableRulesOf. file and numberField name
// the master's own number, which the scan skips. pattern is a case-insensitive regular expression
// matched against every field name of every built-in schema.
struct Master {
    const char* tableObject;
    const char* file;
    const char* numberField;
    // Alternatives without $ match anywhere in a name, so "Kunde" also hits F_MinNrKunden and
    // O_UseKundenAdresseKb, which is why those two fields appear in kLooksLike.
    const char* pattern; // field names that may hold the master's number or key
};

// TabKunden and TabLieferant both use K_Nr, but in different files; the own-field skip compares
// file and field together, so each skips only its own.
const Master kMasters[] = {
    {"TabKunden", "Kunden.DB", "K_Nr", "Kunde|KundNr|KundenNr|KundID"},
    {"TabLieferant", "Liefrnt.DB", "K_Nr", "Lief(Nr|erant|ID)|HauptLief|BestellLief"},
    {"TabPersonal", "Personal.DB", "P_Nr", "Pers(Nr|No|ID)|Pnr|PersonalNr|TO_Person"},
    {"TabObjekt", "Objekte.DB", "O_Nr", "Obj(ekt)?(Nr|No|ID)?$|_ONr$"},
    {"TabTour", "Touren.DB", "TO_Nr", "TourNr|TO_Nr"},
    {"TabTaetig", "Taetig.DB", "T_Nr", "Taetig(keit|Nr)?$"},
    {"TabArtikel", "Artikel.DB", "A_ArtNo", "ArtNo$|ArtNr$|ArtikelID|ArtID$"},
    {"TabNotdienst", "Notdnst.DB", "ND_Nr", "NdNr|Notdienst"},
    {"TabKostart", "Kostart.DB", "A_Nr", "Kost(en)?art\\d*$|ErloesKonto|KostenKonto"},
};

// Fields that match a master's pattern without holding its number, and why.
struct LooksLike {
    // The tableObject of the Master whose pattern the field matches; file and field must exist in
    // a built-in schema, or the test fails for that entry.
    const char* master;
    const char* file;
    const char* field;
    const char* why;
};

// An entry only exempts the field for its own master. A field listed here that the master's rules
// also declare fails the test, so an entry has to go once the rules take the field over.
const LooksLike kLooksLike[] = {
    {"TabKunden", "Firmen.DB", "F_MinNrKunden", "the proposal's lowest number"},
    {"TabKunden", "Objekte.DB", "O_UseKundenAdresseKb", "a switch"},
    {"TabKunden", "ERKopf.DB", "R_KundenNr", "holds suppliers (kept by the supplier)"},
    {"TabKunden", "OERkopf.DB", "R_KundenNr", "holds suppliers (kept by the supplier)"},
    {"TabKunden", "LUmsatz.DB", "U_Kunde", "holds suppliers (kept by the supplier)"},
    {"TabLieferant", "Kunden.DB", "K_LiefNr", "a text of the customer's own"},
    {"TabLieferant", "Liefrnt.DB", "K_LiefNr", "a text of the supplier's own"},
    {"TabLieferant", "Artikel.DB", "A_BestellLiefID",
     "the internal key of an open order's supplier"},
    {"TabObjekt", "Firmen.DB", "F_MinNrObjekt", "the proposal's lowest number"},
    {"TabObjekt", "Kosten.DB", "K_ObjID", "the internal key of the object's stock"},
    {"TabObjekt", "KostSumH.db", "K_ObjektID", "the internal key of the object"},
    {"TabObjekt", "KostSumD.db", "K_ObjektID", "the internal key of the object"},
    {"TabObjekt", "ERSatz.DB", "S_ObjID", "the internal key of the object's stock"},
    {"TabObjekt", "ERSatz.DB", "S_OldObjID", "the internal key of the object's stock"},
    {"TabObjekt", "OERsatz.DB", "S_ObjID", "the internal key of the object's stock"},
    {"TabObjekt", "Fremdlst.DB", "S_ObjID", "the internal key of the object's stock"},
    {"TabObjekt", "BestObj.DB", "BO_ObjID", "the internal key of the object's stock"},
    {"TabObjekt", "BVObjekt.DB", "BO_ObjID", "the internal key of the object's stock"},
    {"TabTour", "TglFunc.DB", "FL_TourNr",
     "removed with the tour's daily lists, through their own delete rules"},
    {"TabTaetig", "Firmen.DB", "F_MinNrTaetig", "the proposal's lowest number"},
    {"TabArtikel", "Liefart.DB", "A_LiefArtNo", "the supplier's own article number"},
    {"TabArtikel", "BestSatz.DB", "S_LArtNr", "the supplier's own article number"},
    {"TabArtikel", "BestSatz.DB", "S_LArtID", "the internal key of an assortment row"},
    {"TabArtikel", "BestObj.DB", "BO_ArtID", "the internal key of the article"},
    {"TabArtikel", "ERSatz.DB", "S_LiefArtNr", "the supplier's own article number"},
    {"TabArtikel", "ERSatz.DB", "S_OldArtNo",
     "the article before the line's last change, for reversing its booking"},
    {"TabArtikel", "OERsatz.DB", "S_LiefArtNr", "the supplier's own article number"},
    {"TabArtikel", "Fremdlst.DB", "S_LiefArtNr", "the supplier's own article number"},
    {"TabArtikel", "BVListe.DB", "BV_ArtID", "the internal key of the article"},
    {"TabArtikel", "BVListe.DB", "BV_LiefArtNr", "the supplier's own article number"},
    {"TabArtikel", "BVListe.DB", "BV_LiefArtID", "the internal key of an assortment row"},
    {"TabArtikel", "BVObjekt.DB", "BO_ArtID", "the internal key of the article"},
    {"TabArtikel", "AUmsatz.DB", "U_ArtikelID", "the internal key of the article"},
    {"TabNotdienst", "Firmen.DB", "F_MinNrNotdienst", "the proposal's lowest number"},
    {"TabKostart", "Firmen.DB", "F_MinNrKostart", "the proposal's lowest number"},
};

// Key shared by rules, look-alikes and schema fields: the file goes through TableLookupKey and the
// field is lowercased, so ("ERSatz.DB", "S_ObjID") and ("ERSatz.DB", "s_objid") give the same key.
QString keyOf(const QString& file, const QString& field) {
    return dbstructure::TableLookupKey(file) + u'.' + field.toLower();
}

// What the master's rules do with each field: "deleted", "detached" or "kept".
QHash<QString, QStringList> declaredOf(const NumberedTableRules& r) {
    // Each key maps to a list rather than one label, so a field named by two steps with different
    // actions survives here and is caught by the one-label check in the test.
    QHash<QString, QStringList> declared;
    // Steps from onDelete and from alwaysOnDelete both count as handling the field.
    for (const auto* cascade : {&r.onDelete, &r.alwaysOnDelete})
        for (const CascadeStep& step : *cascade) {
            // A Replace step fails the test but is still recorded below, as "deleted".
            EXPECT_NE(step.action, CascadeAction::Replace) << step.file.toStdString();
            declared[keyOf(step.file, step.field)]
                << (step.action == CascadeAction::SetZero ? u"detached"_s : u"deleted"_s);
        }
    // A kept row keeps the master's number in its field.
    for (const KeptRows& kept : r.kept.rows)
        declared[keyOf(kept.file, kept.field)] << u"kept"_s;
    return declared;
}

// Case-insensitive look-up of a field in the built-in schemas. An unknown file gives false, so a
// misspelt file in kLooksLike or in the rules fails rather than passing unseen.
bool schemaHas(const QString& file, const QString& field) {
    const dbstructure::TableSchema* schema = dbstructure::TableSchemas::builtIn().find(file);
    if (!schema)
        return false;
    for (const table::FieldDef& f : schema->def.fields)
        if (f.name.compare(field, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// For each master, every schema field matching its pattern must be declared by its rules or listed
// as a look-alike, but not both. Each declared field must carry exactly one action, and every
// named field must exist.
TEST(NumberInventory, EveryFieldNamingAMasterIsDeletedDetachedOrKeptWithIt) {
    for (const Master& m : kMasters) {
        SCOPED_TRACE(m.tableObject);
        const NumberedTableRules& r = TableRulesOf(QString::fromLatin1(m.tableObject));
        const QHash<QString, QStringList> declared = declaredOf(r);
        QHash<QString, QString> looksLike;
        for (const LooksLike& l : kLooksLike)
            if (QLatin1StringView(l.master) == QLatin1StringView(m.tableObject)) {
                EXPECT_TRUE(schemaHas(QString::fromLatin1(l.file), QString::fromLatin1(l.field)))
                    << l.file << "." << l.field;
                looksLike.insert(keyOf(QString::fromLatin1(l.file), QString::fromLatin1(l.field)),
                                 QString::fromLatin1(l.why));
            }
        const QRegularExpression pattern(QString::fromLatin1(m.pattern),
                                         QRegularExpression::CaseInsensitiveOption);
        QStringList unclassified;
        for (const dbstructure::TableSchema& table : dbstructure::TableSchemas::builtIn().tables())
            for (const table::FieldDef& field : table.def.fields) {
                const QString key = keyOf(table.def.name, field.name);
                const bool own =
                    key == keyOf(QString::fromLatin1(m.file), QString::fromLatin1(m.numberField));
                // The master's own number field and fields whose names do not match are skipped;
                // everything else must be classified.
                if (own || !pattern.match(field.name).hasMatch())
                    continue;
                // Unclassified fields are gathered and reported together after the scan, so one
                // run names all of them.
                if (!declared.contains(key) && !looksLike.contains(key))
                    unclassified << table.def.name + u'.' + field.name;
                // A field both declared and exempted fails on its key, even though it counts as
                // classified above.
                EXPECT_FALSE(declared.contains(key) && looksLike.contains(key))
                    << key.toStdString();
            }
        EXPECT_TRUE(unclassified.isEmpty()) << unclassified.join(u", "_s).toStdString();
        // A field is deleted with the master, detached, or it keeps the number: one of them.
        for (auto it = declared.cbegin(); it != declared.cend(); ++it)
            EXPECT_EQ(QSet<QString>(it.value().cbegin(), it.value().cend()).size(), 1)
                << it.key().toStdString();
        // Every delete step must name a field that exists in the schema.
        for (const auto* cascade : {&r.onDelete, &r.alwaysOnDelete})
            for (const CascadeStep& step : *cascade)
                EXPECT_TRUE(schemaHas(step.file, step.field))
                    << step.file.toStdString() << "." << step.field.toStdString();
        // Kept rows must name an existing field and carry both a non-empty one and many text.
        for (const KeptRows& kept : r.kept.rows) {
            EXPECT_TRUE(schemaHas(kept.file, kept.field))
                << kept.file.toStdString() << "." << kept.field.toStdString();
            EXPECT_FALSE(kept.one.isEmpty() || kept.many.isEmpty()) << kept.file.toStdString();
        }
        // Only a master that keeps rows needs its former text; it must then start with "eine".
        EXPECT_TRUE(r.kept.rows.empty() || r.kept.former.startsWith(u"eine"_s));
    }
}

} // namespace
