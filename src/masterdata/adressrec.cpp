/*
 * Reads and writes the match and the six name and address lines of a record in any table whose
 * fields share a prefix. It also converts between address IDs and address numbers through the
 * address lookup table. Reading and writing first check whether the table already stands on the
 * key and search for it only when it does not.
 */
#include "masterdata/adressrec.h"

#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/lookups/lookups.h"
#include "platform/table/table.h"

using namespace Qt::StringLiterals;

namespace {

// The six address lines of a record in their field order.
QString* addressLine(TAdressRec& rec, int i) {
    // Same order as kLineSuffixes; i must lie in 0..5.
    QString* lines[] = {&rec.Name1, &rec.Name2, &rec.Name3, &rec.Strasse, &rec.Plz, &rec.Ort};
    return lines[i];
}
const QString kLineSuffixes[] = {u"Name1"_s,   u"Name2"_s, u"Name3"_s,
                                 u"Strasse"_s, u"Plz"_s,   u"Ort"_s};

bool standsOn(table::Table& t, const QVariant& keyValue, const QString& keyField) {
    return t.isOpen() && !t.isEmpty() && FieldEquals(t.field(keyField), keyValue);
}

int lookupInt(const char* keyField, int key, const char* resultField) {
    const QVariant v =
        LocateFieldValue(DataModule1().TabLUAdress(), {QString::fromLatin1(keyField)}, {key},
                         QString::fromLatin1(resultField), true);
    // An ID or number that is not found gives 0.
    return v.isValid() ? v.toInt() : 0;
}

} // namespace

bool ReadAdressRec(table::Table& t, const QVariant& keyValue, const QString& keyField,
                   TAdressRec& rec, const QString& prefix) {
    // When the current record already matches the key, no search is made and the position stays.
    if (!standsOn(t, keyValue, keyField) && !t.locate({keyField}, {keyValue}))
        return false;
    // Filled in a local record and copied only after every field is read, so rec stays unchanged
    // when a read fails.
    TAdressRec read;
    read.Match = FieldText(t, prefix + u"Match"_s);
    for (int i = 0; i < 6; ++i)
        *addressLine(read, i) = FieldText(t, prefix + kLineSuffixes[i]);
    rec = read;
    return true;
}

bool WriteAdressRec(table::Table& t, const QVariant& keyValue, const QString& keyField,
                    const TAdressRec& rec, bool postIt, const QString& prefix) {
    if (!standsOn(t, keyValue, keyField) && !t.locate({keyField}, {keyValue}))
        return false;
    // Only the six lines are written; the match is left as the record has it.
    TAdressRec lines = rec;
    const auto write = [&] {
        EnsureEditOrInsert(t);
        for (int i = 0; i < 6; ++i)
            t.field(prefix + kLineSuffixes[i]).setValue(*addressLine(lines, i));
        if (postIt)
            t.post();
    };
    // An edit the caller had begun is its own; only an edit begun here is undone on error.
    if (t.isEditing())
        write();
    else
        CancelEditOnError(t, write);
    return true;
}

int AdressIDOfNr(int nr) {
    return lookupInt("A_Nr", nr, "A_ID");
}

int AdressNrOfID(int id) {
    return lookupInt("A_ID", id, "A_Nr");
}
