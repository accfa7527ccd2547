/*
 * Fills the address table from five master tables inside one transaction. ReadNumberPlan takes
 * each source's smallest and largest number, and NumberPlanStatuses checks the offset-shifted
 * ranges for overlap and for the int range. BuildAdressBook refuses a bad plan, then either
 * empties the address tables or collects the duplicate keys of the addresses already there, and
 * runs copySource once per source in AdressSources order. The key set and the map of unsaluted
 * addresses are shared by all sources of one run, so an earlier source wins over a later one, and
 * a skipped duplicate may hand its letter salutation to an address that has none.
 */
#include "masterdata/adressbuild.h"

#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/values/rangeerrors.h"
#include "platform/errors.h"
#include "platform/table/table.h"

#include <QHash>
#include <QSet>
#include <QtNumeric>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

const QString Db = u"LumoDB"_s;

// Address field <- source field per source (empty: not written), sources in
// the order of AdressSources().
struct FieldMap {
    const char* adress;
    // Indexed by a source's position in AdressSources(), so the five columns must stay in that
    // order. Suppliers reuse the customer field names because their table also uses the K_ prefix;
    // the A_KundenNr and A_LieferantNr rows are what tell the two apart.
    const char* source[5];
};
const FieldMap Mapping[] = {
    {"A_Match", {"K_Match", "O_Match", "K_Match", "P_Match", "ND_Match"}},
    {"A_Name1", {"K_Name1", "O_Name1", "K_Name1", "P_Name1", "ND_Name1"}},
    {"A_Name2", {"K_Name2", "O_Name2", "K_Name2", "P_Name2", "ND_Name2"}},
    {"A_Name3", {"K_Name3", "O_Name3", "K_Name3", "", ""}},
    {"A_Plz", {"K_Plz", "O_Plz", "K_Plz", "P_Plz", "ND_Plz"}},
    {"A_Ort", {"K_Ort", "O_Ort", "K_Ort", "P_Ort", "ND_Ort"}},
    {"A_Strasse", {"K_Strasse", "O_Strasse", "K_Strasse", "P_Strasse", "ND_Strasse"}},
    {"A_Telefon", {"K_Tel1", "O_Telefon", "K_Tel1", "P_Telefon", "ND_Telefon"}},
    {"A_Fax", {"K_Fax", "O_Fax", "K_Fax", "P_Fax", "ND_Fax"}},
    {"A_Handy", {"K_Tel2", "O_Handy", "K_Tel2", "P_Handy", "ND_Handy"}},
    {"A_Email", {"K_Email", "", "K_Email", "P_Email", "ND_Email"}},
    // The serial letter greets the address with it.
    {"A_BriefAnrede", {"K_BriefAnrede", "", "K_BriefAnrede", "", ""}},
    {"A_Sachbearbeiter", {"", "O_Sachbearbeiter", "", "", "ND_Sachbearbeiter"}},
    {"A_ObjektNr", {"", "O_Nr", "", "", ""}},
    {"A_KundenNr", {"K_Nr", "", "", "", ""}},
    {"A_LieferantNr", {"", "", "K_Nr", "", ""}},
    {"A_PersonalNr", {"", "", "", "P_Nr", ""}},
    {"A_NotdienstNr", {"", "", "", "", "ND_Nr"}},
};
// The fields of the duplicate key, in their order.
const char* const KeyFields[] = {"A_Match", "A_Name1", "A_Name2", "A_Plz", "A_Ort", "A_Strasse"};

// Linear search through Mapping; an address field not listed gives an empty name, which callers
// read as "not there". source must lie in 0..4.
QString sourceField(const char* adressField, int source) {
    for (const FieldMap& m : Mapping)
        if (qstrcmp(m.adress, adressField) == 0)
            return QString::fromLatin1(m.source[source]);
    return {};
}

QString textOf(table::Table& t, const QString& field) {
    // A null field value, like a missing field name, becomes empty text, so such a key part still
    // adds its ";" to the key.
    return field.isEmpty() ? QString() : t.field(field).asStringOr(QString());
}

// The names the key fields have in a source (empty: not there), looked up
// once per run rather than per record.
QStringList sourceKeyFields(int source) {
    QStringList names;
    // Keeps KeyFields' order so that keys built from a source and from the address table line up
    // part by part.
    for (const char* f : KeyFields)
        names << sourceField(f, source);
    return names;
}

// The same key parts under their address names, used to seed the key set from addresses already in
// the table.
QStringList adressKeyFields() {
    QStringList names;
    for (const char* f : KeyFields)
        names << QString::fromLatin1(f);
    return names;
}

// Example: match "abc", name 1 "Meier", postcode "12345" and the other parts empty give the key
// "ABC;MEIER;;12345;;;".
QString keyOf(table::Table& t, const QStringList& keyFields) {
    QStringList values;
    for (const QString& f : keyFields)
        values << textOf(t, f);
    return AdressDuplicateKey(values);
}

// The value unchanged, null included; a text longer than the address field
// (an object's clerk holds twice as much) is cut to the field's size rather
// than refusing the whole build.
void copyValue(const table::Field& from, table::Field& to) {
    const QVariant value = from.value();
    // Only a non-null text going into a string field of known size is cut: a 60-character clerk
    // going into a 30-character field keeps its first 30 characters.
    if (to.def().type == table::FieldType::String && to.size() > 0 && !value.isNull() &&
        value.toString().size() > to.size())
        to = value.toString().left(to.size());
    else
        to = value;
}

void copyContacts(table::Table& record, const QString& prefix, int adressId,
                  table::Table& contacts) {
    // Slots 1 to 4 of the source record; a slot whose name is blank after trimming adds no
    // contact, so 0 to 4 contacts result.
    for (int n = 1; n <= 4; ++n) {
        const QString name =
            record.field(prefix + u"Ansprech"_s + QString::number(n)).asStringOr(QString());
        if (name.trimmed().isEmpty())
            continue;
        contacts.append();
        // Each contact takes a fresh ID and points back to the new address through AA_RefID.
        contacts.field(u"AA_ID"_s) = GetNextId(contacts, u"AA_ID"_s);
        contacts.field(u"AA_RefID"_s) = adressId;
        contacts.field(u"AA_AnsprechName"_s) = name;
        contacts.field(u"AA_AnsprechAbt"_s) =
            textOf(record, prefix + u"AnsprechAbt"_s + QString::number(n));
        contacts.field(u"AA_AnsprechTel"_s) =
            textOf(record, prefix + u"AnsprechTel"_s + QString::number(n));
        contacts.post();
    }
}

// The addresses kept from an earlier build that have no letter salutation,
// by duplicate key: the record they stand for gives them its own.
using Unsaluted = QHash<QString, int>;

const QString Salutation = u"A_BriefAnrede"_s;

void takeSalutation(table::Table& record, int source, const QString& key, Unsaluted& unsaluted,
                    table::Table& adress, const AdressBuildObserver& observer) {
    // Nothing happens unless the key belongs to a kept address without a salutation and the source
    // has a salutation field; per Mapping only customers and suppliers have one.
    const auto found = unsaluted.constFind(key);
    const QString from = sourceField("A_BriefAnrede", source);
    if (found == unsaluted.cend() || from.isEmpty())
        return;
    const QString salutation = textOf(record, from);
    // A blank salutation, or an address that can no longer be located, leaves the entry in the map
    // for a later duplicate.
    if (salutation.trimmed().isEmpty() || !adress.locate({u"A_ID"_s}, {*found}))
        return;
    adress.edit();
    copyValue(record.field(from), adress.field(Salutation));
    adress.post();
    // Erased once taken, so the first duplicate that donates a salutation wins and later ones do
    // not overwrite it.
    unsaluted.erase(found);
    if (observer.line)
        observer.line(u"Briefanrede übernommen: "_s +
                      QString::number(adress.field(u"A_Nr"_s).asIntegerOr(0)));
}

// Returns the count of addresses this source added.
int copySource(int source, int offset, QSet<QString>& keys, Unsaluted& unsaluted,
               table::Table& adress, table::Table& contacts, const AdressBuildObserver& observer) {
    const AdressSource& s = AdressSources().at(source);
    table::Table record(table::aliases::database(Db), s.table);
    record.open();
    const QStringList keyFields = sourceKeyFields(source);
    int added = 0;
    for (record.first(); !record.eof(); record.next()) {
        const QString key = keyOf(record, keyFields);
        // The key may come from an existing address or from a record added earlier in this run,
        // from this source or an earlier one.
        if (keys.contains(key)) {
            takeSalutation(record, source, key, unsaluted, adress, observer);
            continue;
        }
        // Inserted before appending, so a second record with the same key in this same source is
        // skipped as a duplicate.
        keys.insert(key);
        adress.append();
        adress.field(u"A_ID"_s) = GetNextId(adress, u"A_ID"_s);
        int nr = 0;
        // Example: source number 1500 with offset 10000 gives address number 11500.
        if (qAddOverflow(record.field(s.prefix + u"Nr"_s).asIntegerOr(0), offset, &nr))
            RaiseOverflowError(); // a record added since the plan was read
        adress.field(u"A_Nr"_s) = nr;
        for (const FieldMap& m : Mapping) {
            const QString from = QString::fromLatin1(m.source[source]);
            if (!from.isEmpty())
                copyValue(record.field(from), adress.field(QString::fromLatin1(m.adress)));
        }
        adress.post();
        // Read back after post, to serve as the contacts' reference.
        const int id = adress.field(u"A_ID"_s).asInteger();
        if (observer.line)
            observer.line(u"Ergänzt: "_s + QString::number(nr));
        if (s.contacts)
            copyContacts(record, s.prefix, id, contacts);
        ++added;
    }
    // Called once per source, not once per record.
    if (observer.processEvents)
        observer.processEvents();
    return added;
}

} // namespace

// The order fixes both the Mapping column and the plan row of each source.
const QList<AdressSource>& AdressSources() {
    static const QList<AdressSource> sources = {
        {u"Kunden"_s, u"Kunden.DB"_s, u"K_"_s, u"K_INr"_s, u"Zufügen der Kundendaten"_s, true},
        {u"Objekte"_s, u"Objekte.DB"_s, u"O_"_s, u"O_INr"_s, u"Zufügen der Objektdaten"_s, true},
        {u"Lieferanten"_s, u"Liefrnt.db"_s, u"K_"_s, u"K_INr"_s, u"Zufügen der Lieferantendaten"_s,
         true},
        {u"Mitarbeiter"_s, u"Personal.DB"_s, u"P_"_s, u"P_INr"_s, u"Zufügen der Personaldaten"_s,
         false},
        {u"Notdienste"_s, u"Notdnst.DB"_s, u"ND_"_s, u"ND_I_Nr"_s, u"Zufügen der Notdienstdaten"_s,
         false},
    };
    return sources;
}

QList<NumberPlanRow> ReadNumberPlan() {
    QList<NumberPlanRow> plan;
    for (const AdressSource& s : AdressSources()) {
        NumberPlanRow row;
        try {
            table::Table t(table::aliases::database(Db), s.table);
            t.open();
            // The number index orders the records, so the first and last records carry the
            // smallest and largest number.
            t.setIndexName(s.numberIndex);
            if (!t.isEmpty()) {
                t.first();
                row.smallest = t.field(s.prefix + u"Nr"_s).asIntegerOr(0);
                t.last();
                row.largest = t.field(s.prefix + u"Nr"_s).asIntegerOr(0);
            }
        } catch (const DbError&) {
            row = {}; // a source that cannot be read counts 0
        }
        plan << row;
    }
    return plan;
}

QStringList NumberPlanStatuses(const QList<NumberPlanRow>& plan) {
    // Closed ranges: both shifted bounds count as inside.
    const auto within = [](qint64 v, const NumberPlanRow& r) {
        return v >= r.shiftedSmallest() && v <= r.shiftedLargest();
    };
    const auto fits = [](qint64 v) {
        return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
    };
    QStringList statuses;
    // Each row is checked for the int range first, then against every earlier row only; of two
    // overlapping rows only the later one gets FEHLER. Example: 1..500 with offset 0 and 1..300
    // with offset 200 give 201..500, so the second row fails; with offset 1000 it gives 1001..1300
    // and both rows pass.
    for (qsizetype r = 0; r < plan.size(); ++r) {
        const NumberPlanRow& row = plan.at(r);
        bool ok = fits(row.shiftedSmallest()) && fits(row.shiftedLargest());
        // A row whose shifted bounds sum to 0, as an empty source with offset 0 gives, is not
        // compared with the others.
        if (ok && r > 0 && row.shiftedSmallest() + row.shiftedLargest() != 0)
            for (qsizetype j = 0; j < r && ok; ++j) {
                const NumberPlanRow& earlier = plan.at(j);
                // The four containment checks cover every overlap of two ranges, including one
                // range lying wholly inside the other.
                ok = !(within(earlier.shiftedSmallest(), row) ||
                       within(earlier.shiftedLargest(), row) ||
                       within(row.shiftedSmallest(), earlier) ||
                       within(row.shiftedLargest(), earlier));
            }
        statuses << (ok ? u"OK"_s : u"FEHLER"_s);
    }
    return statuses;
}

bool NumberPlanIsValid(const QList<NumberPlanRow>& plan) {
    return !NumberPlanStatuses(plan).contains(u"FEHLER"_s);
}

QString AdressDuplicateKey(const QStringList& values) {
    QString key;
    // Upper-casing makes the key ignore case; spaces are kept, so "Main St" and "Main St " give
    // different keys.
    for (const QString& v : values)
        key += v.toUpper() + u';';
    return key;
}

int BuildAdressBook(const QList<NumberPlanRow>& plan, bool emptyFirst,
                    const AdressBuildObserver& observer) {
    // The plan needs exactly one row per source, in AdressSources order.
    if (plan.size() != AdressSources().size() || !NumberPlanIsValid(plan))
        throw DbError(u"Fehler in der Nummernzuteilung"_s);
    TDataModule1& dm = DataModule1();
    // New addresses are appended through the data module's shared address table.
    table::Table& adress = dm.TabAdress();
    if (!adress.isOpen())
        adress.open();
    std::shared_ptr<table::Database> db = table::aliases::database(Db);
    table::Table contacts(db, u"Aansp.DB"_s);
    int added = 0;
    try {
        // The emptying and every append happen inside this transaction; leaving the block by an
        // exception skips the commit.
        table::Transaction tx(*db);
        QSet<QString> keys;
        Unsaluted unsaluted;
        // After emptying, the key set starts empty, so duplicates are found only among the sources
        // themselves.
        if (emptyFirst) {
            for (const QString& t :
                 {u"Adress.DB"_s, u"Aansp.DB"_s, u"AdrJour.db"_s, u"AdrProto.DB"_s})
                db->emptyTable(t);
            // Refreshed so the shared table no longer shows the emptied records.
            adress.refresh();
        } else {
            // The existing keys are read through a separate table object over the same table.
            table::Table existing(db, adress.tableName());
            existing.open();
            const QStringList keyFields = adressKeyFields();
            for (existing.first(); !existing.eof(); existing.next()) {
                const QString key = keyOf(existing, keyFields);
                keys.insert(key);
                // If several existing addresses share a key, the one read last is the one kept in
                // the map.
                if (textOf(existing, Salutation).trimmed().isEmpty())
                    unsaluted.insert(key, existing.field(u"A_ID"_s).asInteger());
            }
        }
        contacts.open();
        for (int i = 0; i < AdressSources().size(); ++i) {
            if (observer.line)
                observer.line(AdressSources().at(i).memoLine);
            // Each source's numbers are shifted by its own plan row's offset.
            added += copySource(i, plan.at(i).offset, keys, unsaluted, adress, contacts, observer);
            if (observer.line)
                observer.line(QString(31, u'-'));
        }
        tx.commit();
    } catch (...) {
        // A pending append or edit of the shared table is cancelled before the exception goes on
        // to the caller.
        if (adress.isEditing())
            adress.cancel();
        adress.refresh();
        throw;
    }
    adress.refresh();
    return added;
}
