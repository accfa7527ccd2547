#include "commercial/documents/linecopies.h"

#include "commercial/documents/linenumbers.h"
#include "commercial/documents/linerules.h"
#include "commercial/documents/positionnumbers.h"
#include "commercial/documents/positiontable.h"
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/runtablelocks.h"
#include "platform/errors.h"
#include "platform/table/backend.h"
#include "platform/table/table.h"
#include "platform/table/values.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

using table::Field;
using table::Table;

namespace {

const QString kLumo = QStringLiteral("LumoDB");
const QString kId = QStringLiteral("S_ID");
const QString kRef = QStringLiteral("S_Ref");
const QString kPosNr = QStringLiteral("S_PosNr");

// Runs the action when the scope ends, on every path.
class OnExit {
public:
    explicit OnExit(std::function<void()> action) : m_action(std::move(action)) {}
    ~OnExit() { m_action(); }
    OnExit(const OnExit&) = delete;
    OnExit& operator=(const OnExit&) = delete;

private:
    std::function<void()> m_action;
};

// While copied values go into a line they are stored data, not typed input:
// the field rules (recalculation, kind defaults, quantity checks) keep
// quiet until the line is posted.
class SilentFill {
public:
    SilentFill() : m_active(HasDataModule1()) {
        if (!m_active)
            return;
        m_was = DataModule1().IsInitNewRecord();
        DataModule1().SetInitNewRecord(true);
    }
    ~SilentFill() {
        if (m_active)
            DataModule1().SetInitNewRecord(m_was);
    }
    SilentFill(const SilentFill&) = delete;
    SilentFill& operator=(const SilentFill&) = delete;

private:
    bool m_active;
    bool m_was = false;
};

void postPending(Table& t) {
    if (t.isEditing())
        t.post();
}

// A table object without a new-record rule gets the next free key.
void ensureKey(Table& target) {
    Field& key = target.field(0);
    if (key.isNull() && key.type() == table::FieldType::Integer)
        key.setValue(GetNextId(target, key.name()));
}

// The keys of a document's copied lines, taken in one block, for every line
// still to come, when the first line needs one: not one key question and one
// raised mark per line. A key left over when the copy ends is never handed
// out, as one given back would not be.
class BlockOfKeys {
public:
    explicit BlockOfKeys(Table& source) : m_source(source) {}

    void fill(Table& target, int copiedBefore) {
        Field& key = target.field(0);
        if (!key.isNull() || key.type() != table::FieldType::Integer)
            return;
        if (m_left == 0) {
            m_left = std::max(1, m_source.recordCount() - copiedBefore);
            m_next = target.database()->takeKeys(target.definition(), m_left);
        }
        key.setValue(m_next++);
        --m_left;
    }

private:
    Table& m_source;
    int m_next = 0;
    int m_left = 0;
};

QString errorText(const std::exception& e) {
    if (const auto* db = dynamic_cast<const DbError*>(&e))
        return db->message();
    return QString::fromLocal8Bit(e.what());
}

// What a new line of a booking line table starts with: nothing booked yet,
// typed by hand, nothing billed.
const std::vector<std::pair<QString, QVariant>>& newLineBookingState() {
    static const std::vector<std::pair<QString, QVariant>> values{
        {QStringLiteral("S_OldQuelle"), 0},
        {QStringLiteral("S_OldMenge"), 0},
        {QStringLiteral("S_OldMatID"), 0},
        {QStringLiteral("S_OldRefID"), 0},
        {QStringLiteral("S_OldPosTyp"), 4},
        {QStringLiteral("S_Quelle"), 0},
        {QStringLiteral("S_QuellNr"), QStringLiteral("manuell")},
        {QStringLiteral("S_RefID"), 0},
        {QStringLiteral("S_MengeGeliefert"), 0},
    };
    return values;
}

bool isBookingStateField(const QString& name) {
    if (name.startsWith(QLatin1String("S_Old"), Qt::CaseInsensitive))
        return true;
    for (const auto& [field, value] : newLineBookingState())
        if (field.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// How copies into one kind of line table are chosen and linked.
struct CopyRules {
    bool suspendRecalc = false;
    // Alternative and on-demand lines are left out; a normal line only
    // comes with an open quantity, which becomes its quantity.
    bool openLinesOnly = false;
    // Sources whose delivered (billed) quantity is not open any more.
    std::function<bool(TDocSource)> deliveredCounts;
    // The line is linked to its source line so that its post books against it.
    bool linkToSource = false;
    // S_Quelle of a source without its own code; -1: the copied value.
    int otherQuelle = -1;
    // The line's booking reads S_RefID of an external-service line as that
    // service unless the line comes from a delivery-note line (credit
    // notes book no links).
    bool refIdNamesFremdLeist = false;
    bool refIdNamesFremdLeistAlways = false;
    std::vector<std::pair<QString, QVariant>> fixed;
    // Order lines take the execution interval from the source's interval.
    bool ausfInterv = false;
};

bool fromOrderOrDeliveryNote(TDocSource s) {
    return s == TDocSource::Auftrag || s == TDocSource::Lieferschein;
}

CopyRules rulesFor(TLineCopyTarget target) {
    CopyRules r;
    switch (target) {
    case TLineCopyTarget::Rechnung:
        r.suspendRecalc = true;
        r.openLinesOnly = true;
        r.deliveredCounts = fromOrderOrDeliveryNote;
        r.linkToSource = true;
        r.refIdNamesFremdLeist = true;
        break;
    case TLineCopyTarget::Gutschrift:
        r.openLinesOnly = true;
        r.deliveredCounts = fromOrderOrDeliveryNote;
        r.linkToSource = true;
        r.otherQuelle = 3;
        break;
    case TLineCopyTarget::Lieferschein:
        r.openLinesOnly = true;
        r.deliveredCounts = [](TDocSource s) { return s == TDocSource::Auftrag; };
        r.linkToSource = true;
        r.refIdNamesFremdLeistAlways = true;
        r.fixed = {{QStringLiteral("S_MengeGeliefert"), 0}};
        break;
    case TLineCopyTarget::Rechnungsvorlage:
        r.fixed = {{QStringLiteral("S_Rechmode"), 0}};
        break;
    case TLineCopyTarget::Angebot:
        break;
    case TLineCopyTarget::Auftrag:
        r.fixed = {{QStringLiteral("S_MengeGeliefert"), 0}};
        r.ausfInterv = true;
        break;
    }
    return r;
}

// Source codes of a line copied from an offer, order, invoice or delivery
// note line; -1 for other sources.
int quelleOf(TDocSource source) {
    switch (source) {
    case TDocSource::Angebot:
        return 1;
    case TDocSource::Auftrag:
        return 2;
    case TDocSource::Rechnung:
        return 3;
    case TDocSource::Lieferschein:
        return 4;
    default:
        return -1;
    }
}

// Codes whose S_RefID a line's booking follows (order line, delivery-note
// line, external service).
bool quelleBooksLink(int quelle) {
    return quelle == 2 || quelle == 4 || quelle == 5;
}

// A target field resolved once for a copy of many lines; absent fields are
// passed over, as SetFieldIfPresent does.
struct TargetField {
    Field* field = nullptr;
    void set(const QVariant& value) const {
        if (field)
            field->setValue(value);
    }
    int asInteger(int fallback) const { return field ? field->asIntegerOr(fallback) : fallback; }
};

// The fields the linking of a copied line writes and reads, resolved once.
struct LinkFields {
    explicit LinkFields(Table& line)
        : quellNr{line.findField(QStringLiteral("S_QuellNr"))},
          refId{line.findField(QStringLiteral("S_RefID"))}, quelle{line.findField(
                                                                QStringLiteral("S_Quelle"))},
          menge{line.findField(QStringLiteral("S_Menge"))}, posTyp{line.findField(
                                                                QStringLiteral("S_PosTyp"))} {
        for (const char* name :
             {"S_OldQuelle", "S_OldMenge", "S_OldMatID", "S_OldRefID", "S_OldPosTyp"})
            old.push_back({line.findField(QLatin1String(name))});
    }
    TargetField quellNr, refId, quelle, menge, posTyp;
    std::vector<TargetField> old;
};

void linkCopy(const LinkFields& f, const CopyRules& r, TDocSource source, const QString& sourceNr,
              int sourceLineId, double open) {
    int quelle = quelleOf(source);
    if (quelle < 0)
        quelle = r.otherQuelle;
    if (quelle < 0) {
        // The copied code would book against a row that the new link does
        // not name (an archived line, a line of another kind).
        quelle = f.quelle.asInteger(0);
        if (quelleBooksLink(quelle))
            quelle = 3;
    }
    int refId = sourceLineId;
    // An external service is billed by its first document; a copy of that
    // line must not mark another service billed.
    if (f.posTyp.asInteger(4) == 2 &&
        (r.refIdNamesFremdLeistAlways || (r.refIdNamesFremdLeist && quelle != 4)))
        refId = 0;
    f.quellNr.set(sourceNr);
    f.refId.set(refId);
    f.quelle.set(quelle);
    f.menge.set(open);
    for (const TargetField& old : f.old)
        old.set(0);
}

// The index of a field in a table's definition; -1 when it has none.
int fieldIndexOf(const table::TableDef& def, const QString& name) {
    for (qsizetype i = 0; i < def.fields.size(); ++i)
        if (def.fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// Which source field fills which target field: every target field but the
// key and the calculated ones whose namesake the source has; S_Ref and
// S_PosNr are given by the copy. Resolved once, not by name for every line.
class LineCopyPlan {
public:
    LineCopyPlan(const table::TableDef& source, Table& target) {
        for (int i = 1; i < target.fieldCount(); ++i) {
            const Field& to = target.field(i);
            const int from = fieldIndexOf(source, to.name());
            if (to.isCalculated() || from < 0)
                continue;
            Role role = Role::Value;
            if (to.name().compare(kRef, Qt::CaseInsensitive) == 0)
                role = Role::Ref;
            else if (to.name().compare(kPosNr, Qt::CaseInsensitive) == 0)
                role = Role::PosNr;
            m_pairs.push_back({i, from, role});
        }
    }

    // The source fields the copy reads (by index in the source's
    // definition), in the order append() takes their values.
    std::vector<int> fieldsRead() const {
        std::vector<int> read;
        read.reserve(m_pairs.size());
        for (const Pair& p : m_pairs)
            read.push_back(p.from);
        return read;
    }

    // Appends a row to target and fills it from the source values (as
    // fieldsRead() names them, null where the source is null) in one pass,
    // taking them over; the row is left in insert state for the caller to
    // link and post. The record rules stay silent while the values go in; on
    // a failure the row is cancelled and the error goes on. The trailing
    // values (field index, value) go in last, in the same pass.
    void append(QVariantList& from, Table& target, int posOffset, int newRef,
                const std::vector<std::pair<int, QVariant>>& trailing = {}) const {
        // One buffer for every line of the copy, not an allocation per line.
        std::vector<std::pair<int, QVariant>>& values = m_values;
        values.clear();
        values.reserve(m_pairs.size() + trailing.size());
        QVariant* given = from.data();
        for (size_t i = 0; i < m_pairs.size(); ++i) {
            QVariant& value = given[i];
            if (table::isNullValue(value))
                continue;
            const Pair& p = m_pairs[i];
            switch (p.role) {
            case Role::Ref:
                values.emplace_back(p.to, newRef);
                break;
            case Role::PosNr:
                values.emplace_back(p.to, AppendedPosNr(value.toInt(), posOffset));
                break;
            case Role::Value:
                values.emplace_back(p.to, std::move(value));
                break;
            }
        }
        values.insert(values.end(), trailing.begin(), trailing.end());
        // The new line's defaults leave out what the copy gives.
        m_given.assign(size_t(target.fieldCount()), 0);
        for (const auto& [index, value] : values)
            m_given[size_t(index)] = 1;
        {
            const RunGivesLineFields givesFields(target, m_given);
            target.append();
        }
        CancelEditOnError(target, [&] {
            SilentFill silent;
            target.setValues(std::move(values));
            ensureKey(target);
        });
    }

private:
    enum class Role { Value, Ref, PosNr };
    struct Pair {
        int to;
        int from;
        Role role;
    };
    std::vector<Pair> m_pairs;
    mutable std::vector<std::pair<int, QVariant>> m_values;
    mutable std::vector<char> m_given; // by target field: the copy gives a value
};

// A typed value as a number (null as 0), without the general conversion for
// the types a numeric field reads as.
double numberOf(const QVariant& value) {
    switch (table::kindOf(value)) {
    case QMetaType::Double:
        return table::heldValue<double>(value);
    case QMetaType::Int:
        return table::heldValue<int>(value);
    default:
        return table::isNullValue(value) ? 0.0 : value.toDouble();
    }
}

// A source line as read before the copy writes anything: the copy's own
// writes (and the bookings of its posts) then cannot make the source cursor
// read its lines again.
struct SourceLine {
    QVariantList values; // the fields the plan copies, in its order
    int id = 0;
    int posArt = 0;
    double menge = 0;
    double geliefert = 0;
    int intervall = 0;
};

// The lines of the source document in position order, read through one
// statement on the document's index: the fields the plan copies, typed as a
// cursor gives them, and those the copy rules look at. Each goes to take()
// as it is read, in one line object that take() may take the values from;
// take() gives false to stop.
void readSourceLines(table::Database& db, const table::TableDef& def, int sourceId,
                     const LineCopyPlan& plan, const std::function<bool(SourceLine&)>& take) {
    std::vector<int> columns = plan.fieldsRead();
    const size_t copied = columns.size();
    const auto column = [&](const QString& name) {
        const int index = fieldIndexOf(def, name);
        if (index < 0)
            return -1;
        const auto at = std::find(columns.begin(), columns.end(), index);
        if (at != columns.end())
            return int(at - columns.begin());
        columns.push_back(index);
        return int(columns.size()) - 1;
    };
    const int id = column(kId), posArt = column(QStringLiteral("S_PosArt")),
              menge = column(QStringLiteral("S_Menge")),
              geliefert = column(QStringLiteral("S_MengeGeliefert")),
              intervall = column(QStringLiteral("S_Intervall"));
    QStringList selected;
    for (int index : columns)
        selected.append(table::quoted(def.fields.at(index).name));
    const QString ref = DocumentRefSql(def);
    table::StatementUse s(db.connection().cached(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %4")
            .arg(selected.isEmpty() ? QStringLiteral("NULL") : selected.join(QStringLiteral(", ")),
                 table::quoted(table::physicalName(def.name)), ref, DocumentLineOrderSql(def))));
    std::vector<table::FieldType> types;
    for (int index : columns)
        types.push_back(def.fields.at(index).type);
    s->bindInt64(1, sourceId);
    SourceLine line;
    while (s->step()) {
        if (line.values.size() != qsizetype(copied))
            line.values = QVariantList(qsizetype(copied));
        {
            QVariant* values = line.values.data();
            for (size_t c = 0; c < copied; ++c)
                table::readTypedInto(values[c], s->cell(int(c)), types[c]);
            // The numbers the copy rules look at, typed as a cursor reads them.
            const auto number = [&](int c) {
                if (c < 0)
                    return 0.0;
                if (size_t(c) < copied)
                    return numberOf(values[c]);
                return numberOf(table::readTyped(s->cell(c), types[size_t(c)]));
            };
            line.id = int(number(id));
            line.posArt = int(number(posArt));
            line.menge = number(menge);
            line.geliefert = number(geliefert);
            line.intervall = int(number(intervall));
        }
        if (!take(line))
            return;
    }
}

} // namespace

void CopyDocumentLines(Table& source, Table& target, int newRef) {
    const table::Bookmark mark = source.bookmark();
    OnExit back([&] {
        if (source.bookmarkValid(mark))
            source.gotoBookmark(mark);
    });
    postPending(target);
    source.first();
    // The target's field for each stored field of the source (there once the
    // source has read), found once for all lines.
    struct Copied {
        int from;
        Field* to;
        bool isRef; // takes the new head's id instead of the source's value
    };
    std::vector<Copied> fields;
    for (int i = 1; i < source.fieldCount(); ++i) {
        const Field& from = source.field(i);
        if (Field* to = target.findField(from.name()); to && !from.isCalculated())
            fields.push_back({i, to, from.name().compare(kRef, Qt::CaseInsensitive) == 0});
    }
    BlockOfKeys keys(source);
    for (int copied = 0; !source.eof() && !source.isEmpty(); source.next(), ++copied) {
        target.append();
        CancelEditOnError(target, [&] {
            {
                SilentFill silent;
                for (const Copied& c : fields) {
                    const Field& from = source.field(c.from);
                    if (from.isNull())
                        continue;
                    if (c.isRef)
                        c.to->setValue(newRef);
                    else
                        c.to->setValue(from.value());
                }
                keys.fill(target, copied);
            }
            target.post();
        });
    }
}

int CopiedOrRaise(const TLineCopyResult& result) {
    if (result.Complete)
        return result.Copied;
    if (result.Error.isEmpty())
        throw Abort{};
    throw DbError(result.Error);
}

TLineCopyResult CopyDocumentPositions(TLineCopyTarget target, TDocSource source, int sourceId,
                                      int targetHeadId, const QString& sourceNr,
                                      Table& targetLines) {
    const CopyRules r = rulesFor(target);
    TLineCopyResult result;
    const bool suspended = HasDataModule1() && DataModule1().IsRecalcSuspended();
    if (r.suspendRecalc && HasDataModule1())
        DataModule1().SetRecalcSuspended(true);
    OnExit resume([suspended] {
        if (HasDataModule1())
            DataModule1().SetRecalcSuspended(suspended);
    });

    postPending(targetLines);
    // The target's sums once at the end, not again after every copied line;
    // the rate table read once and the keys counted on for the run's new lines.
    DeferredDocumentSums sums;
    const RunNumbersLines numbered;
    const RunKeepsVatRates rates;
    const RunCountsNextIds keys;
    // The copy writes many lines of one table: its write lock covers them
    // all, instead of a check in the lock registry for every line.
    const RunTableLocks locks(kLumo, {targetLines.tableName()});
    const int base = LastPosNrBaseOfDocument(targetLines.tableName(), targetHeadId);
    const auto sourceDb = table::aliases::database(GetDocSourceAlias(source));
    const table::TableDef sourceDef = sourceDb->tableDef(GetDocSourceSatzTable(source));
    const LineCopyPlan plan(sourceDef, targetLines);
    const LinkFields link(targetLines);
    std::vector<std::pair<TargetField, QVariant>> fixed;
    for (const auto& [name, value] : r.fixed)
        fixed.push_back({{targetLines.findField(name)}, value});
    const TargetField ausfInterv{r.ausfInterv && source == TDocSource::Angebot
                                     ? targetLines.findField(QStringLiteral("S_AusfInterv"))
                                     : nullptr};
    // Without a link nothing between the copied values and the fixed ones
    // reads the line: they go in with the copied values, in one pass.
    const bool onePass = !r.linkToSource;
    std::vector<std::pair<int, QVariant>> trailing;
    if (onePass) {
        for (const auto& [field, value] : fixed)
            if (field.field)
                trailing.emplace_back(field.field->index(), value);
        if (ausfInterv.field)
            trailing.emplace_back(ausfInterv.field->index(), QVariant());
    }
    // The sums take the lines as written instead of reading them again.
    const WrittenLineReader writtenLine(targetLines);
    WrittenDocumentLines written{targetLines.tableName(), targetHeadId, {}, {}, 0};
    // Room for all of them at once: a long document's lines are not moved
    // again and again into ever larger blocks of fresh memory.
    const size_t sourceLines = size_t(DocumentLineCount(*sourceDb, sourceDef, sourceId));
    written.ids.reserve(sourceLines);
    written.lines.reserve(sourceLines);
    // The lines go onto a paper to come: their numbers as their records have them now.
    CurrentLineNumbers numbers;
    // Whether the line is copied: false ends the copy.
    const auto copyLine = [&](SourceLine& line) {
        double open = line.menge;
        if (r.openLinesOnly) {
            if (line.posArt == 1 || line.posArt == 2)
                return true;
            if (r.deliveredCounts(source))
                open -= line.geliefert;
            if (open <= 0 && line.posArt == 0)
                return true;
        }
        try {
            if (onePass) {
                if (ausfInterv.field)
                    trailing.back().second = line.intervall;
                plan.append(line.values, targetLines, base, targetHeadId, trailing);
                CancelEditOnError(targetLines, [&] {
                    {
                        SilentFill silent;
                        numbers.update(targetLines);
                    }
                    targetLines.post();
                });
            } else {
                plan.append(line.values, targetLines, base, targetHeadId);
                CancelEditOnError(targetLines, [&] {
                    {
                        SilentFill silent;
                        linkCopy(link, r, source, sourceNr, line.id, open);
                        for (const auto& [field, value] : fixed)
                            field.set(value);
                        ausfInterv.set(line.intervall);
                        numbers.update(targetLines);
                    }
                    targetLines.post();
                });
            }
        } catch (const Abort&) {
            result.Complete = false;
            return false;
        } catch (const std::exception& e) {
            result.Error = errorText(e);
            result.Complete = false;
            return false;
        }
        ++result.Copied;
        writtenLine.addCurrent(written);
        return true;
    };
    // Copies linked to their source book against its lines, and a copy
    // within one table writes where it reads: the source lines are then
    // read in full before anything is written. Other copies take each line
    // as it is read, without holding them all.
    const bool sameTable =
        sourceDb.get() == targetLines.database() &&
        table::physicalName(sourceDef.name)
                .compare(table::physicalName(targetLines.tableName()), Qt::CaseInsensitive) == 0;
    if (!r.linkToSource && !sameTable) {
        readSourceLines(*sourceDb, sourceDef, sourceId, plan,
                        [&](SourceLine& line) { return copyLine(line); });
    } else {
        std::vector<SourceLine> lines;
        readSourceLines(*sourceDb, sourceDef, sourceId, plan, [&](SourceLine& line) {
            lines.push_back(std::move(line));
            return true;
        });
        for (SourceLine& line : lines)
            if (!copyLine(line))
                break;
    }
    if (result.Complete) {
        written.changesAfter = targetLines.database()->connection().totalChanges();
        sums.keepWritten(targetLines, std::move(written));
    }
    sums.finish();
    return result;
}

bool PasteDocumentLine(Table& lines, int rememberedId) {
    if (rememberedId == 0)
        return false;
    const bool timerWork = HasDataModule1() && DataModule1().IsTimerWorkEnabled();
    if (HasDataModule1())
        DataModule1().DisableTimerWork();
    OnExit restore([timerWork] {
        if (timerWork && HasDataModule1())
            DataModule1().EnableTimerWork();
    });
    postPending(lines);
    auto source = OpenTempTable(kLumo, lines.tableName());
    if (!source->locate({kId}, {rememberedId}))
        return false;
    lines.append();
    CancelEditOnError(lines, [&] {
        {
            SilentFill silent;
            for (int i = 1; i < lines.fieldCount(); ++i) {
                Field& to = lines.field(i);
                Field* from = source->findField(to.name());
                if (to.isCalculated() || !from || from->isNull() ||
                    to.name().compare(kPosNr, Qt::CaseInsensitive) == 0 ||
                    isBookingStateField(to.name()))
                    continue;
                // A value one field refuses does not stop the others.
                try {
                    to.setValue(from->value());
                } catch (const DbError&) {
                }
            }
            SetFieldsIfPresent(lines, newLineBookingState());
            CurrentLineNumbers().update(lines);
            ensureKey(lines);
        }
        lines.post();
    });
    return true;
}
