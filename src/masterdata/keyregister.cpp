/*
 * Writes a value chosen in the key pickers (object, holder, date given) into the current row of
 * the keys table, and reads an object's number back out of its text. Each Take function returns
 * false and leaves the table untouched when nothing or the same value was chosen. Otherwise it
 * puts the row into edit or insert and writes the value.
 */
#include "masterdata/keyregister.h"

#include "core/data/dbhelpers.h"
#include "core/data/lookups/lookups.h"
#include "core/data/lookups/staffnames.h"
#include "core/values/numberparsing.h"
#include "platform/table/table.h"

#include <QDate>
#include <QString>

using namespace Qt::StringLiterals;

namespace {

// A text too long for its field is cut rather than refused: the number must
// land even when the search term fills the field alone.
void setText(table::Table& t, const QString& name, const QString& text) {
    table::Field& f = t.field(name);
    // A field size of 0 means no limit here, so the text is kept whole. A size of 20 keeps only
    // the first 20 characters.
    f = f.size() > 0 ? text.left(f.size()) : text;
}

} // namespace

int KeyObjektNr(const QString& objektText) {
    const QString trimmed = objektText.trimmed();
    // The number is the first word of the trimmed text: "12 Lager" hands "12" to StrToIntZero.
    return StrToIntZero(trimmed.section(u' ', 0, 0));
}

bool TakeKeyObjekt(table::Table& keys, int startNr, int chosenNr) {
    if (chosenNr == 0 || chosenNr == startNr)
        return false;
    EnsureEditOrInsert(keys);
    setText(keys, u"S_Objekt"_s, QString::number(chosenNr) + u' ' + GetObjektMatchByNr(chosenNr));
    return true;
}

bool TakeKeyHalter(table::Table& keys, int startNr, int chosenNr) {
    if (chosenNr == 0 || chosenNr == startNr)
        return false;
    EnsureEditOrInsert(keys);
    keys[u"S_PersNo"_s] = chosenNr;
    setText(keys, u"S_Halter"_s, GetPersonalName(chosenNr));
    return true;
}

bool TakeKeyGegeben(table::Table& keys, const QDate& startDate, const QDate& chosenDate) {
    if (!chosenDate.isValid() || chosenDate == startDate)
        return false;
    EnsureEditOrInsert(keys);
    keys[u"S_Gegeben"_s] = chosenDate;
    return true;
}
