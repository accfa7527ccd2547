/*
 * Builds the German lines that tell the user what deleting a numbered master record does, and
 * remembers the record whose delete the user confirmed. CountDeleteEffects takes the record's
 * number and key, counts the cascade steps and joins the removed and zeroed rows with the rows
 * that keep the number, some of them only until another master's delete removes them.
 * ConfirmRecordDelete asks the question with those lines and stores table, key and lines in one
 * static answer. TakeConfirmedDelete hands that answer out once and accepts it only for the same
 * record with the same lines.
 */
#include "core/data/deletequestion.h"

#include "core/data/cascadesteps.h"
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/recordrules.h"
#include "core/files/deleteguard.h"
#include "dbstructure/tableschemas.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "platform/table/values.h"

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;
using table::Table;

namespace {

const QString kDb = u"LumoDB"_s;

// A numbered table has either an integer number field or a kept-number text field; with neither,
// the number is a null variant.
QVariant recordNumber(const NumberedTableRules& r, Table& t) {
    if (!r.numberField.isEmpty())
        return GetFieldIntOrDefault(t.findField(r.numberField), 0);
    if (!r.keptNumberField.isEmpty())
        return GetFieldStrOrDefault(t.findField(r.keptNumberField), QString());
    return {};
}

QVariant recordKey(const NumberedTableRules& r, Table& t) {
    return GetFieldIntOrDefault(t.findField(r.keyField), 0);
}

int total(const QList<CountedRows>& counts) {
    int sum = 0;
    for (const CountedRows& c : counts)
        sum += c.count;
    return sum;
}

// Adds rows to the kind of the same words, or as a kind of their own.
void addRows(QList<CountedRows>& into, const QString& one, const QString& many, int count,
             bool withAmount = false, double amount = 0.0) {
    if (count == 0)
        return;
    auto same = std::find_if(into.begin(), into.end(),
                             [&](const CountedRows& c) { return c.one == one && c.many == many; });
    if (same == into.end()) {
        into.append({one, many, 0, false, 0.0});
        same = into.end() - 1;
    }
    same->count += count;
    same->withAmount = same->withAmount || withAmount;
    same->amount += amount;
}

// The rows the delete removes and those it sets to 0, as their steps name
// them, each step's rows followed by what they leave without purpose; rows
// through other rows (a template's lines) after those.
QStringList goneAndDetached(const NumberedTableRules& r, const std::vector<int>& onDelete,
                            const std::vector<int>& always, const QVariant& number,
                            const QVariant& key) {
    // Orders the steps: the first pass takes the direct steps (viaFile empty), the second those
    // through other rows. Within each pass the onDelete steps come before the alwaysOnDelete ones,
    // and each count is paired with its step by index.
    std::vector<std::pair<const CascadeStep*, int>> steps;
    for (const bool via : {false, true}) {
        for (size_t i = 0; i < r.onDelete.size(); ++i)
            if (r.onDelete[i].viaFile.isEmpty() != via)
                steps.emplace_back(&r.onDelete[i], onDelete[i]);
        for (size_t i = 0; i < r.alwaysOnDelete.size(); ++i)
            if (r.alwaysOnDelete[i].viaFile.isEmpty() != via)
                steps.emplace_back(&r.alwaysOnDelete[i], always[i]);
    }
    QList<CountedRows> gone, detached;
    for (const auto& [step, count] : steps) {
        if (!step->one.isEmpty())
            addRows(step->action == CascadeAction::SetZero ? detached : gone, step->one, step->many,
                    count);
        // Rows left without purpose are counted by running the emptied finder with this step's
        // values, not taken from the step's count.
        if (step->emptied)
            addRows(gone, step->emptied->one, step->emptied->many,
                    int(step->emptied->find(CascadeStepValues(*step, number, key)).size()));
    }
    QStringList lines;
    if (!gone.isEmpty())
        lines << u"Es %1 mitgelöscht: %2."_s.arg(total(gone) == 1 ? u"wird"_s : u"werden"_s,
                                                 CountedRowsText(gone, false));
    if (!detached.isEmpty())
        lines << u"Bei %1 wird die Nummer %2 auf 0 gesetzt."_s.arg(CountedRowsText(detached, false),
                                                                   number.toString());
    return lines;
}

QString fileOf(const NumberedTableRules& r) {
    return DataModule1().table(r.tableObject).tableName();
}

QString sqlTable(const QString& file) {
    // Resolved through the alias's table definition, so the SQL names the physical table, quoted.
    return table::quoted(table::physicalName(table::aliases::database(kDb)->tableDef(file).name));
}

// A step of another record's delete that removes rows of the file.
struct Taker {
    const NumberedTableRules* owner;
    const CascadeStep* step;
    QString ownerFile;
    // The step's rows that belong to a stored record of the owner, in SQL
    // over the rows' table.
    QString condition() const {
        // byKey steps hold the owner's key in their field, the others hold its number. The
        // coalesce turns the NULL that IN gives for a null field into 0, so such rows count as not
        // taken.
        const QString& match = step->byKey ? owner->keyField : owner->numberField;
        return u"coalesce(%1 IN (SELECT %2 FROM %3), 0)"_s.arg(
            table::quoted(step->field), table::quoted(match), sqlTable(ownerFile));
    }
};

bool removes(const CascadeStep& step) {
    // Only direct deleting steps count; a step through another file never removes these rows by
    // their own field.
    return (step.action == CascadeAction::Delete ||
            step.action == CascadeAction::DeleteThroughShared) &&
           step.viaFile.isEmpty();
}

// The steps of the other masters' deletes that take rows of `file` along;
// each master once (a second cursor shares its rules).
std::vector<Taker> takersOf(const QString& selfFile, const QString& file) {
    std::vector<Taker> takers;
    // The record's own file starts as seen, so its own cascade is never listed as a taker; an
    // owner without words is skipped because it cannot be named.
    QStringList seen{dbstructure::TableLookupKey(selfFile)};
    for (const auto* family : {&MasterTableRules(), &SmallTableRules()})
        for (const NumberedTableRules& owner : *family) {
            const QString ownerFile = fileOf(owner);
            if (seen.contains(dbstructure::TableLookupKey(ownerFile)) || owner.words.one.isEmpty())
                continue;
            seen << dbstructure::TableLookupKey(ownerFile);
            for (const auto* cascade : {&owner.onDelete, &owner.alwaysOnDelete})
                for (const CascadeStep& step : *cascade)
                    if (removes(step) &&
                        dbstructure::TableLookupKey(step.file) == dbstructure::TableLookupKey(file))
                        takers.push_back({&owner, &step, ownerFile});
        }
    return takers;
}

// Rows that keep the number until the delete of records of one master takes them.
struct Until {
    const NumberedTableRules* owner;
    QList<CountedRows> rows;
    QList<qint64> owners; // their numbers
};

qint64 ownerNumber(const Taker& taker, const QVariant& value) {
    // A number-linked step already holds the owner's number. A key-linked step holds the key,
    // which is mapped to the number by one query on the owner's table.
    if (!taker.step->byKey)
        return value.toLongLong();
    return table::aliases::database(kDb)
        ->selectValue(u"SELECT %1 FROM %2 WHERE %3 = ?"_s.arg(
                          table::quoted(taker.owner->numberField), sqlTable(taker.ownerFile),
                          table::quoted(taker.owner->keyField)),
                      {value})
        .toLongLong();
}

// The rows of one kind: those another record's delete takes into `until`,
// the others, which keep the number for good, into `kept`.
void splitKind(const KeptRows& kind, const QString& selfFile, const QVariant& number,
               QList<CountedRows>& kept, std::vector<Until>& until) {
    const QList<CountedRows> all = CountKept(KeptNumbers{{}, {kind}}, number);
    if (all.isEmpty())
        return;
    CountedRows rest = all.first();
    // Split by their SQL description; kinds split by a predicate stay whole.
    if (!kind.only) {
        QString earlier = u"1"_s;
        for (const Taker& taker : takersOf(selfFile, kind.file)) {
            const QString condition = taker.condition();
            const QList<KeptGroup> groups =
                CountKeptBy(kind, number, earlier + u" AND "_s + condition, taker.step->field);
            earlier += u" AND NOT "_s + condition;
            if (groups.isEmpty())
                continue;
            auto group = std::find_if(until.begin(), until.end(),
                                      [&](const Until& u) { return u.owner == taker.owner; });
            if (group == until.end()) {
                until.push_back({taker.owner, {}, {}});
                group = until.end() - 1;
            }
            for (const KeptGroup& g : groups) {
                addRows(group->rows, kind.one, kind.many, g.count, !kind.amount.isEmpty(),
                        g.amount);
                // Whatever no taker claims stays in rest. A rest count of 0 is dropped by addRows,
                // so no kept line appears for a fully taken kind.
                rest.count -= g.count;
                rest.amount -= g.amount;
                const qint64 nr = ownerNumber(taker, g.value);
                if (!group->owners.contains(nr))
                    group->owners.append(nr);
            }
        }
    }
    addRows(kept, rest.one, rest.many, rest.count, rest.withAmount, rest.amount);
}

// "1 Termin und 1 Tageslisteneintrag von Objekt 5 behalten die Nummer 1, bis
// das Objekt gelöscht wird."
QString untilText(Until u, const QVariant& number) {
    const NumberedTableRules::RecordWords& words = u.owner->words;
    std::sort(u.owners.begin(), u.owners.end());
    const qsizetype n = u.owners.size();
    QString of;
    // One owner is named with its number, two to four are listed, and five or more are only
    // counted, e.g. 7 owners give "von 7" followed by the dative plural.
    if (n == 1) {
        of = u"von %1 %2"_s.arg(words.one).arg(u.owners.first());
    } else if (n <= 4) {
        QStringList numbers;
        for (const qint64 nr : u.owners)
            numbers << QString::number(nr);
        of = u"der %1 %2"_s.arg(words.many, ListedText(numbers));
    } else {
        of = u"von %1 %2"_s.arg(n).arg(words.manyDative);
    }
    return u"%1 %2 %3 die Nummer %4, bis %5 gelöscht %6."_s.arg(
        CountedRowsText(u.rows, true), of, total(u.rows) == 1 ? u"behält"_s : u"behalten"_s,
        number.toString(), n == 1 ? words.theOne : u"diese "_s + words.many,
        n == 1 ? u"wird"_s : u"werden"_s);
}

// Whether another record of the master holds the number too (articles of
// other stock lists): the rows that carry it are that record's as well.
bool heldByAnother(const NumberedTableRules& r, Table& t, const QVariant& number) {
    KeptRows self;
    self.file = t.tableName();
    self.field = r.numberField.isEmpty() ? r.keptNumberField : r.numberField;
    // The count includes the record itself, so more than 1 means another record shares the number.
    // Then keptLines says nothing, because the rows stay with that record.
    const QList<CountedRows> holders = CountKept(KeptNumbers{{}, {self}}, number);
    return !holders.isEmpty() && holders.first().count > 1;
}

QStringList keptLines(const NumberedTableRules& r, Table& t, const QVariant& number) {
    if (r.kept.rows.empty() || heldByAnother(r, t, number))
        return {};
    QList<CountedRows> kept;
    std::vector<Until> until;
    for (const KeptRows& kind : r.kept.rows)
        splitKind(kind, t.tableName(), number, kept, until);
    QStringList lines;
    if (const QString line = KeptOnDeleteText(kept, number); !line.isEmpty())
        lines << line;
    for (const Until& u : until)
        lines << untilText(u, number);
    // When every kept row is only held until another delete, this line says that the number is not
    // reused before then.
    if (kept.isEmpty() && !until.empty())
        lines << u"Bis dahin wird die Nummer %1 nicht neu vergeben."_s.arg(number.toString());
    return lines;
}

const NumberedTableRules* rulesOf(Table& t) {
    // Matches by table object identity, so only the data module's own objects have rules; any
    // other cursor gets nullptr.
    if (!HasDataModule1())
        return nullptr;
    for (const auto* family : {&MasterTableRules(), &SmallTableRules()})
        for (const NumberedTableRules& r : *family)
            if (DataModule1().findTable(r.tableObject) == &t)
                return &r;
    return nullptr;
}

// The record whose delete the user confirmed, with the lines he was shown.
struct Confirmed {
    const Table* table = nullptr;
    QVariant key;
    QString lines;
};
Confirmed& confirmed() {
    // One answer for the whole program; each ConfirmRecordDelete overwrites it and each
    // TakeConfirmedDelete clears it.
    static Confirmed answer;
    return answer;
}

} // namespace

DeleteEffects CountDeleteEffects(const NumberedTableRules& r, Table& t) {
    const QVariant number = recordNumber(r, t);
    const QVariant key = recordKey(r, t);
    DeleteEffects effects;
    // Only the onDelete counts are kept in effects; the alwaysOnDelete counts feed the lines
    // alone.
    effects.onDelete = CountCascadeSteps(r.onDelete, number, key);
    QStringList lines = goneAndDetached(
        r, effects.onDelete, CountCascadeSteps(r.alwaysOnDelete, number, key), number, key);
    const QStringList kept = keptLines(r, t, number);
    // Asks when some number is kept or an onDelete step finds at least one row; rows found only by
    // alwaysOnDelete steps never make it ask.
    effects.asks =
        !kept.isEmpty() || std::any_of(effects.onDelete.cbegin(), effects.onDelete.cend(),
                                       [](int count) { return count > 0; });
    lines += kept;
    effects.lines = lines.join(u'\r');
    return effects;
}

void ConfirmRecordDelete(Table& t, int functionNr, const QString& question) {
    // Cleared first, so a question that raises or concerns no stored record leaves no earlier
    // answer behind.
    confirmed() = {};
    const NumberedTableRules* r = rulesOf(t);
    // A new record is only given up: nothing names it.
    const bool stored = r && t.isOpen() && !t.isEmpty() && t.state() != table::TableState::Insert;
    QString lines;
    // The lines are counted only when ConfirmDelete calls the lambda; otherwise lines stays empty
    // and is stored so.
    ConfirmDelete(functionNr, question, [&] {
        if (stored)
            lines = CountDeleteEffects(*r, t).lines;
        return lines;
    });
    if (stored)
        confirmed() = {&t, recordKey(*r, t), lines};
}

bool TakeConfirmedDelete(const NumberedTableRules& r, Table& t, const QString& lines) {
    // std::exchange clears the answer, so one confirmation covers one delete. Differing lines
    // (rows changed since the question) or another record's key make the result false.
    const Confirmed answer = std::exchange(confirmed(), {});
    return answer.table == &t && answer.key == recordKey(r, t) && answer.lines == lines;
}
