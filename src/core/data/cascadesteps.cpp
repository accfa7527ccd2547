/*
 * Finds and counts the rows that one step of a renumber or delete cascade works on.
 * CascadeStepValues turns the master's number or key into the values to look for, either directly
 * or as the keys of rows in a second file that name the master. CascadeStepRows walks a cursor
 * over the step's file and keeps the bookmark of each row whose field holds one of those values
 * and that passes the owner test and the step's own test. CountCascadeSteps counts each step the
 * same way, except that a step with no extra test and a single plain value is counted by the
 * engine. Text fields are matched either on the whole number text or on the number they begin
 * with.
 */
#include "core/data/cascadesteps.h"

#include "core/data/dbhelpers.h"
#include "core/data/recordrules.h"
#include "platform/errors.h"
#include "platform/table/database.h"
#include "platform/table/table.h"

#include <algorithm>

namespace {

// The alias through which every table here is opened, counted and checked for existence.
const QString kDb = QStringLiteral("LumoDB");

// How many digits the trimmed text starts with.
qsizetype leadingDigits(const QString& trimmed) {
    qsizetype digits = 0;
    // The count stops at the first non-digit, so "12 HAUS1" gives 2 and "HAUS1" gives 0.
    while (digits < trimmed.size() && trimmed.at(digits).isDigit())
        ++digits;
    return digits;
}

// The step picks one of three comparisons: the whole trimmed text against values already made
// text, the text's leading number against each value as an int, or else FieldEquals on the raw
// field.
bool holdsOneOf(const CascadeStep& step, const table::Field& f, const QVariantList& values) {
    // The values as texts already (see CascadeStepRows).
    if (step.numberAsText) {
        // An empty or blank field matches nothing.
        const QString held = f.asStringOr(QString()).trimmed();
        return !held.isEmpty() &&
               std::any_of(values.cbegin(), values.cend(),
                           [&held](const QVariant& v) { return v.toString() == held; });
    }
    if (step.numberLeadsText) {
        // For "12 HAUS1" and the values {12}, this gives 12, which matches. For "12A" it gives
        // none, so the row is skipped.
        const std::optional<int> leading = LeadingNumberOf(f.asStringOr(QString()));
        return leading &&
               std::any_of(values.cbegin(), values.cend(),
                           [&leading](const QVariant& v) { return v.toInt() == *leading; });
    }
    return std::any_of(values.cbegin(), values.cend(),
                       [&f](const QVariant& v) { return FieldEquals(f, v); });
}

// Whether the row under the cursor is the owner's: a step without a key of
// its rows' own leaves that to the number while no other record holds it.
RowTest ownedBy(const CascadeStep& step, table::Table& cursor, const CascadeOwner* owner) {
    // With no owner, the empty RowTest lets every row through in CascadeStepRows.
    if (!owner)
        return {};
    if (step.ownerKeyField.isEmpty()) {
        // A step without a key field of its own: an owner that accepts unkeyed rows puts no test
        // on them, while an owner that wants rows by key alone gets none of them.
        if (!owner->onlyByKey)
            return {};
        return [](table::Table&) { return false; };
    }
    const table::Field* key = cursor.findField(step.ownerKeyField);
    if (!key)
        throw DbError(
            QStringLiteral("Die Tabelle %1 hat kein Feld %2.").arg(step.file, step.ownerKeyField));
    // The lambda keeps a pointer to the field and reads the cursor's current row through it on
    // each call. With owner key 7 and onlyByKey false, rows with key 7 or 0 pass and key 5 fails.
    // A null key reads as 0.
    return [key, owner](table::Table&) {
        const qint64 held = key->asIntegerOr(0);
        return held == owner->key.toLongLong() || (held == 0 && !owner->onlyByKey);
    };
}

int countRows(const CascadeStep& step, const QVariantList& values, const CascadeOwner* owner) {
    // A missing table is not opened and counts no rows.
    if (!CascadeStepTableExists(step))
        return 0;
    // Only with no owner, no row test, no text matching and exactly one value is the count left to
    // the engine without walking a cursor.
    if (!owner && !step.only && !step.makeOnly && !step.numberLeadsText && !step.numberAsText &&
        values.size() == 1)
        return CountRecordsWithValue(kDb, step.file, step.field, values.first());
    // A via file that names no row for the master gives no values, which counts 0.
    if (values.isEmpty())
        return 0;
    auto cursor = OpenTempTable(kDb, step.file);
    // Otherwise the count is the same walk the cascade itself runs, so the number asked about
    // matches the rows it later touches.
    return int(CascadeStepRows(step, *cursor, values, owner).size());
}

} // namespace

bool CascadeStepTableExists(const CascadeStep& step) {
    return table::aliases::database(kDb)->exists(step.file);
}

QVariantList CascadeStepValues(const CascadeStep& step, const QVariant& number,
                               const QVariant& key) {
    // byKey decides whether the rows hold the master's key or its number.
    const QVariant value = step.byKey ? key : number;
    if (step.viaFile.isEmpty())
        return {value};
    QVariantList keys;
    // With a via file, every row whose viaField equals the value contributes its viaKey. The
    // result may be empty or hold several keys.
    auto owners = OpenTempTable(kDb, step.viaFile);
    table::Field& f = owners->field(step.viaField);
    table::Field& k = owners->field(step.viaKey);
    for (owners->first(); !owners->eof() && !owners->isEmpty(); owners->next())
        if (FieldEquals(f, value))
            keys.append(k.value());
    return keys;
}

QList<table::Bookmark> CascadeStepRows(const CascadeStep& step, table::Table& cursor,
                                       const QVariantList& values, const CascadeOwner* owner) {
    table::Field& f = cursor.field(step.field);
    QList<table::Bookmark> rows;
    if (values.isEmpty())
        return rows;
    // Converted once before the walk, so that 42 becomes "42" and holdsOneOf only compares texts
    // per row.
    QVariantList matched = values;
    if (step.numberAsText)
        for (QVariant& v : matched)
            v = NumberAsText(v);
    // makeOnly, when set, builds a fresh test for this walk. Otherwise the fixed test only is
    // used, and an empty one passes every row.
    const RowTest only = step.makeOnly ? step.makeOnly() : step.only;
    const RowTest owned = ownedBy(step, cursor, owner);
    for (cursor.first(); !cursor.eof() && !cursor.isEmpty(); cursor.next())
        if (holdsOneOf(step, f, matched) && (!owned || owned(cursor)) && (!only || only(cursor)))
            rows.append(cursor.bookmark());
    return rows;
}

QString NumberAsText(const QVariant& number) {
    return QString::number(number.toLongLong());
}

std::optional<int> LeadingNumberOf(const QString& text) {
    const QString trimmed = text.trimmed();
    const qsizetype digits = leadingDigits(trimmed);
    bool ok = false;
    // An empty digit run, or one too long for an int, fails toInt, so the result is none.
    const int number = trimmed.left(digits).toInt(&ok);
    // The digits must end the text or be followed by white space: "12 HAUS1" gives 12, "12A" gives
    // none.
    if (!ok || (digits < trimmed.size() && !trimmed.at(digits).isSpace()))
        return std::nullopt;
    return number;
}

QString WithLeadingNumber(const QString& text, int number) {
    const QString trimmed = text.trimmed();
    // Only the digit run is replaced: ("12 HAUS1", 15) gives "15 HAUS1". A text with no digit run
    // gets the number prepended: ("HAUS", 3) gives "3HAUS".
    return QString::number(number) + trimmed.mid(leadingDigits(trimmed));
}

std::vector<int> CountCascadeSteps(const std::vector<CascadeStep>& steps, const QVariant& number,
                                   const QVariant& key, const CascadeOwner* owner) {
    std::vector<int> counts;
    for (const CascadeStep& step : steps)
        counts.push_back(step.counts ? countRows(step, CascadeStepValues(step, number, key), owner)
                                     : 0);
    return counts;
}
