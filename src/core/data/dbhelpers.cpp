#include "core/data/dbhelpers.h"

#include "core/data/numericseek.h"
#include "core/data/runtablelocks.h"
#include "core/data/searchcursor.h"
#include "core/messages/messagecatalog.h"
#include "core/messages/messages.h"
#include "core/messages/syslog.h"
#include "core/settings/settingsfiles.h"
#include "core/values/conversions.h"
#include "platform/table/database.h"
#include "platform/table/query.h"
#include "platform/table/session.h"
#include "platform/table/table.h"
#include "platform/table/values.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <limits>
#include <optional>
#include <utility>

using table::Field;
using table::FieldType;
using table::Table;
using table::TableError;

namespace {

// On the first record of the (filtered) table. Opened for a search, so that
// only the view wanted is read: a plain open would count and read ahead in
// the whole table first.
std::unique_ptr<Table> openCursor(const QString& databaseName, const QString& tableName,
                                  const QString& filter = {}) {
    auto t = std::make_unique<Table>(table::aliases::database(databaseName), tableName);
    t->openForSearch();
    if (filter.trimmed().isEmpty()) {
        t->first();
        return t;
    }
    t->setFilter(filter);
    t->setFiltered(true); // moves to the first record
    return t;
}

// A cursor of our own on the database of a caller's table. The caller's table
// keeps the database alive for the whole call, so the pointer need not own it.
std::unique_ptr<Table> openCursorBeside(const Table& other) {
    auto t = std::make_unique<Table>(
        std::shared_ptr<table::Database>(std::shared_ptr<table::Database>(), other.database()),
        other.tableName());
    t->open();
    return t;
}

bool isNumeric(FieldType type) {
    switch (type) {
    case FieldType::Smallint:
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::Float:
    case FieldType::Currency:
        return true;
    default:
        return false;
    }
}

int plusOne(qint64 value, const QString& what) {
    if (value >= std::numeric_limits<int>::max())
        throw DbError(QStringLiteral("Der Zahlenbereich von %1 ist erschöpft.").arg(what));
    return int(value + 1);
}

// One line per record a bulk delete had to leave, and the box that lists them.
QString failureLine(Table& t, const TableError& e) {
    return t.field(0).asString() + QStringLiteral(": ") + e.message();
}

void reportFailures(const QString& tableName, const QStringList& failures) {
    if (failures.isEmpty())
        return;
    const int shown = 10;
    QStringList lines = failures.mid(0, shown);
    if (failures.size() > shown)
        lines.append(QStringLiteral("… (%1 Datensätze insgesamt)").arg(failures.size()));
    ShowError(tableName + LoadMessage(65223) + u'\r' + LoadMessage(65224) + lines.join(u'\r'));
}

// Deletes the current record; false (the cursor moved past it) when another
// workstation holds it. A record deleted meanwhile counts as gone.
bool tryDelete(Table& t, BulkDeleteResult& result, OnDeleteFailure onFailure) {
    ++result.attempts;
    try {
        t.deleteRecord();
        ++result.deleted;
        return true;
    } catch (const TableError& e) {
        if (e.kind() == TableError::RecordDeleted)
            return true;
        if (onFailure == OnDeleteFailure::Raise)
            throw;
        result.failures.append(failureLine(t, e));
        t.next();
        return false;
    }
}

template <typename Body>
BulkDeleteResult bulkDelete(const QString& databaseName, const QString& tableName,
                            OnDeleteFailure onFailure, Body body) {
    auto db = table::aliases::database(databaseName);
    BulkDeleteResult result;
    {
        // One transaction for speed; the records deleted stay deleted even
        // when some others could not be.
        table::Transaction tx(*db);
        body(result);
        tx.commit();
    }
    if (onFailure == OnDeleteFailure::ReportAndContinue)
        reportFailures(tableName, result.failures);
    return result;
}

} // namespace

int GetFieldIntOrDefault(const Field* field, int defaultValue) {
    return field && !field->isNull() ? field->asInteger() : defaultValue;
}

QString GetFieldStrOrDefault(const Field* field, const QString& defaultValue) {
    return field && !field->isNull() ? field->text() : defaultValue;
}

double GetFieldFloatOrDefault(const Field* field, double defaultValue) {
    return field && !field->isNull() ? field->asFloat() : defaultValue;
}

bool GetFieldBoolOrDefault(const Field* field, bool defaultValue) {
    return field && !field->isNull() ? field->asBoolean() : defaultValue;
}

QDateTime GetFieldDateOrDefault(const Field* field, const QDateTime& defaultValue) {
    if (!field || field->isNull())
        return defaultValue;
    if (field->type() == FieldType::Time)
        return QDateTime(QDate(1899, 12, 30), field->asTime());
    return field->asDateTime();
}

QDateTime GetFieldTimeOrDefault(const Field* field, const QDateTime& defaultValue) {
    return GetFieldDateOrDefault(field, defaultValue);
}

int FieldInt(Table& t, const QString& name, int defaultValue) {
    return GetFieldIntOrDefault(t.findField(name), defaultValue);
}

double FieldFloat(Table& t, const QString& name) {
    return GetFieldFloatOrDefault(t.findField(name), 0.0);
}

QString FieldText(Table& t, const QString& name) {
    return GetFieldStrOrDefault(t.findField(name), QString());
}

void SetFieldIfPresent(Table& t, const QString& name, const QVariant& value) {
    if (table::Field* f = t.findField(name))
        f->setValue(value);
}

bool FieldEquals(const Field& field, const QVariant& value) {
    if (field.isNull() || !value.isValid() || value.isNull())
        return false;
    if (isNumeric(field.type())) {
        bool ok = false;
        const double v = value.toDouble(&ok);
        return ok && value.typeId() != QMetaType::QString && field.asFloat() == v;
    }
    switch (field.type()) {
    case FieldType::String:
    case FieldType::Memo:
        return value.typeId() == QMetaType::QString && field.asString() == value.toString();
    case FieldType::Boolean:
        return value.typeId() == QMetaType::Bool && field.asBoolean() == value.toBool();
    case FieldType::Date:
        return value.canConvert<QDate>() && field.asDate() == value.toDate();
    default:
        return field.value() == value;
    }
}

bool EnsureEditOrInsert(Table& table) {
    if (!table.isEditing())
        table.edit();
    return table.isEditing();
}

RunTableLocks::RunTableLocks(const QString& databaseName, const QStringList& tableNames)
    : m_db(table::aliases::database(databaseName)), m_session(m_db->session()) {
    if (m_session)
        m_session->holdOpens();
    try {
        for (const QString& name : tableNames) {
            // The cursor only holds the lock: opened without reading a row or
            // counting the table, which for the lines of every document is long.
            std::unique_ptr<Table> cursor = OpenSearchTable(databaseName, name);
            table::Database& db = *cursor->database();
            // A lock the session holds already stays with its holder.
            if (!db.session() ||
                db.session()->holdsTableLock(db.lockKey(), table::physicalName(name)))
                continue;
            try {
                cursor->lockTable();
            } catch (const table::TableError& e) {
                if (e.kind() != table::TableError::RecordLocked)
                    throw;
                continue; // another workstation works in it
            }
            m_held.push_back(std::move(cursor));
        }
    } catch (...) {
        release();
        throw;
    }
}

RunTableLocks::~RunTableLocks() {
    release();
}

void RunTableLocks::release() noexcept {
    m_held.clear();
    // The session the run began with: a client switch brings another.
    if (m_session && m_db->session() == m_session)
        m_session->releaseOpens();
    m_session = nullptr;
}

void RefreshIfActive(Table& table) {
    if (table.isOpen())
        table.refresh();
}

void RefreshUnlessEditing(Table& table) {
    if (table.isOpen() && !table.isEditing())
        table.refresh();
}

namespace {

int nextIdOf(Table& cursor, const QString& idFieldName) {
    if (cursor.isEmpty())
        return 1;
    cursor.last();
    return plusOne(cursor.field(idFieldName).asInteger(), idFieldName);
}

} // namespace

namespace {

// The questions record rules put to the engine row after row, by table and
// fields: a data run asks the same one for every record, so its text is built
// once. An entry holds only while the table still has those fields, at the
// same places and of the same types; its answer (a statement or none) is
// otherwise built anew.
struct RuleQuestion {
    QString table;
    QString field1, field2;
    int index1 = -1, index2 = -1;
    FieldType type1 = FieldType::String, type2 = FieldType::String;
    std::optional<QString> sql;
};

class RuleQuestions {
public:
    // The question for the fields, built by `build` when none is held.
    template <typename Build>
    std::optional<QString> of(const table::TableDef& def, const QString& field1,
                              const QString& field2, Build&& build) {
        for (const RuleQuestion& q : m_questions)
            if (q.field1 == field1 && q.field2 == field2 && q.table == def.name &&
                holds(def, q.index1, q.field1, q.type1) && holds(def, q.index2, q.field2, q.type2))
                return q.sql;
        RuleQuestion q{def.name, field1, field2, indexOf(def, field1), indexOf(def, field2)};
        if (q.index1 >= 0)
            q.type1 = def.fields.at(q.index1).type;
        if (q.index2 >= 0)
            q.type2 = def.fields.at(q.index2).type;
        q.sql = build();
        const std::optional<QString> sql = q.sql;
        if (m_questions.size() < kHeld)
            m_questions.push_back(std::move(q));
        else
            m_questions[m_next++ % kHeld] = std::move(q);
        return sql;
    }

private:
    static constexpr size_t kHeld = 32;

    static int indexOf(const table::TableDef& def, const QString& name) {
        if (name.isEmpty())
            return -1;
        for (qsizetype i = 0; i < def.fields.size(); ++i)
            if (def.fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    }
    static bool holds(const table::TableDef& def, int index, const QString& name, FieldType type) {
        if (index < 0)
            return indexOf(def, name) < 0;
        return index < def.fields.size() && def.fields.at(index).type == type &&
               def.fields.at(index).name.compare(name, Qt::CaseInsensitive) == 0;
    }

    std::vector<RuleQuestion> m_questions;
    size_t m_next = 0;
};

RuleQuestions& usedNumberQuestions() {
    static RuleQuestions questions;
    return questions;
}

// The table's own key: the table layer hands it out, past every key the
// table ever held or handed out.
bool isKeyOf(const table::TableDef& def, const QString& idFieldName) {
    return !def.fields.isEmpty() &&
           def.fields.first().name.compare(idFieldName, Qt::CaseInsensitive) == 0 &&
           (def.fields.first().type == FieldType::Integer ||
            def.fields.first().type == FieldType::AutoInc);
}

} // namespace

namespace {

// The keys GetNextId handed out while a RunCountsNextIds lives, by table
// object (with its table's name, should another object take its place) and
// field.
struct HandedId {
    const Table* object = nullptr;
    QString table;
    QString field;
    int last = 0;
};
struct NextIdCounter {
    int depth = 0;
    std::vector<HandedId> handed;
};
NextIdCounter& nextIdCounter() {
    static NextIdCounter counter;
    return counter;
}

int askNextId(Table& table, const QString& idFieldName) {
    if (isKeyOf(table.definition(), idFieldName))
        return table.database()->takeKeys(table.definition());
    auto cursor = openCursorBeside(table);
    return nextIdOf(*cursor, idFieldName);
}

// The key after the one a run took last, unless another took it meanwhile.
int countOn(Table& table, const QString& idFieldName, int last) {
    const int next = plusOne(last, idFieldName);
    if (!isKeyOf(table.definition(), idFieldName) ||
        table.database()->claimKey(table.definition(), next))
        return next;
    return askNextId(table, idFieldName);
}

} // namespace

RunCountsNextIds::RunCountsNextIds() {
    ++nextIdCounter().depth;
}

RunCountsNextIds::~RunCountsNextIds() {
    NextIdCounter& counter = nextIdCounter();
    if (--counter.depth == 0)
        counter.handed.clear();
}

int GetNextId(Table& table, const QString& idFieldName) {
    NextIdCounter& counter = nextIdCounter();
    if (counter.depth == 0)
        return askNextId(table, idFieldName);
    for (HandedId& handed : counter.handed)
        if (handed.object == &table && handed.field == idFieldName &&
            handed.table == table.tableName())
            return handed.last = countOn(table, idFieldName, handed.last);
    const int next = askNextId(table, idFieldName);
    counter.handed.push_back({&table, table.tableName(), idFieldName, next});
    return next;
}

bool TakeKeyForPost(Table& table, const QString& idFieldName) {
    Field& key = table.field(idFieldName);
    if (!key.isNull())
        return false;
    key.setValue(GetNextId(table, idFieldName));
    return true;
}

void GiveBackKey(Table& table, const QString& idFieldName) {
    if (table.isEditing())
        table.field(idFieldName).clear();
}

int GetFreshNextId(Table& table, const QString& idFieldName) {
    const int next = askNextId(table, idFieldName);
    NextIdCounter& counter = nextIdCounter();
    if (counter.depth == 0)
        return next;
    for (HandedId& handed : counter.handed)
        if (handed.object == &table && handed.field == idFieldName &&
            handed.table == table.tableName()) {
            handed.last = std::max(handed.last, next);
            return next;
        }
    counter.handed.push_back({&table, table.tableName(), idFieldName, next});
    return next;
}

int GetNextId(const QString& databaseName, const QString& tableName, const QString& idFieldName) {
    const auto db = table::aliases::database(databaseName);
    if (const table::TableDef def = db->tableDef(tableName); isKeyOf(def, idFieldName))
        return db->takeKeys(def);
    auto cursor = openCursor(databaseName, tableName);
    return nextIdOf(*cursor, idFieldName);
}

int GetFirstFreeNr(const QString& databaseName, const QString& tableName, const QString& fieldName,
                   int startNr) {
    auto cursor = OpenSearchTable(databaseName, tableName);
    const QStringList fields{fieldName};
    int nr = startNr;
    while (cursor->locate(fields, {nr}))
        nr = plusOne(nr, fieldName);
    return nr;
}

namespace {

// A numeric field as an equality test that the engine answers from the
// field's index: under the index's collation when it leads a
// case-insensitive one (as the cursors write it). Not for texts, whose
// comparison the cursors make.
std::optional<QString> numericSeekExpr(const table::TableDef& def, const QString& fieldName,
                                       QString* found = nullptr) {
    for (qsizetype i = 0; i < def.fields.size(); ++i) {
        const table::FieldDef& f = def.fields.at(i);
        if (f.name.compare(fieldName, Qt::CaseInsensitive) != 0)
            continue;
        if (found)
            *found = f.name;
        const QString type = table::sqlType(f.type);
        if (type != u"INTEGER" && type != u"REAL")
            return std::nullopt;
        QString expr = table::quoted(f.name);
        if (i > 0)
            for (const table::IndexDef& idx : def.indexes)
                if (idx.caseInsensitive && !idx.fields.isEmpty() &&
                    idx.fields.first().compare(f.name, Qt::CaseInsensitive) == 0) {
                    expr += QStringLiteral(" COLLATE DE");
                    break;
                }
        return expr;
    }
    return std::nullopt;
}

// Numbers and integer keys, the case of every record rule: one question to
// the engine instead of a cursor of its own; nullopt for other fields.
std::optional<bool> numberUsedByOther(table::Database& db, const table::TableDef& def,
                                      const QString& nrField, const QString& idField,
                                      const QVariant& nr, int id) {
    bool isNumber = false;
    nr.toDouble(&isNumber);
    if (!isNumber)
        return std::nullopt;
    const std::optional<QString> sql = usedNumberQuestions().of(def, nrField, idField, [&] {
        QString idName;
        const auto nrExpr = numericSeekExpr(def, nrField);
        const auto idExpr = numericSeekExpr(def, idField, &idName);
        if (!nrExpr || !idExpr)
            return std::optional<QString>();
        return std::optional<QString>(
            QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? AND coalesce(%3, 0) <> ? LIMIT 1")
                .arg(table::quoted(table::physicalName(def.name)), *nrExpr, table::quoted(idName)));
    });
    if (!sql)
        return std::nullopt;
    return db.selectValue(*sql, {nr, id}).isValid();
}

} // namespace

std::optional<QString> NumericSeekExpr(const table::TableDef& def, const QString& fieldName) {
    return numericSeekExpr(def, fieldName);
}

bool NrUsedByOtherRecord(const table::Table& table, const QString& nrField, const QString& idField,
                         const QVariant& nr, int id) {
    if (!nr.isValid() || nr.isNull())
        return false;
    if (const auto used =
            numberUsedByOther(*table.database(), table.definition(), nrField, idField, nr, id))
        return *used;
    auto cursor = openCursorBeside(table);
    if (!cursor->locate({nrField}, {nr}))
        return false;
    Field& nrF = cursor->field(nrField);
    Field& idF = cursor->field(idField);
    for (; !cursor->eof(); cursor->next())
        if (FieldEquals(nrF, nr) && idF.asInteger() != id)
            return true;
    return false;
}

bool NrUsedByOtherRecord(const QString& databaseName, const QString& tableName,
                         const QString& nrField, const QString& idField, const QVariant& nr,
                         int id) {
    if (!nr.isValid() || nr.isNull())
        return false;
    auto db = table::aliases::database(databaseName);
    if (const auto used = numberUsedByOther(*db, db->tableDef(tableName), nrField, idField, nr, id))
        return *used;
    auto cursor = OpenSearchTable(databaseName, tableName);
    if (!cursor->locate({nrField}, {nr}))
        return false; // the common case, answered by the engine
    Field& nrF = cursor->field(nrField);
    Field& idF = cursor->field(idField);
    for (; !cursor->eof(); cursor->next())
        if (FieldEquals(nrF, nr) && idF.asInteger() != id)
            return true;
    return false;
}

bool IntValueExists(const QString& databaseName, const QString& tableName, const QString& fieldName,
                    int value) {
    return OpenSearchTable(databaseName, tableName)->locate({fieldName}, {value});
}

bool StrValueExists(const QString& databaseName, const QString& tableName, const QString& fieldName,
                    const QString& value) {
    return OpenSearchTable(databaseName, tableName)->locate({fieldName}, {value});
}

bool IntPairExists(const QString& databaseName, const QString& tableName, const QString& fieldNames,
                   int value1, int value2) {
    const QStringList fields = fieldNames.split(u';');
    if (fields.size() != 2)
        throw DbError(QStringLiteral("Zwei Feldnamen erwartet: %1").arg(fieldNames));
    return OpenSearchTable(databaseName, tableName)->locate(fields, {value1, value2});
}

int CountRecordsWithValue(const QString& databaseName, const QString& tableName,
                          const QString& fieldName, const QVariant& value) {
    auto cursor = openCursor(databaseName, tableName);
    Field& f = cursor->field(fieldName);
    int count = 0;
    for (; !cursor->eof(); cursor->next())
        count += FieldEquals(f, value) ? 1 : 0;
    return count;
}

int CountRecordsFiltered(const QString& databaseName, const QString& tableName,
                         const QString& filter) {
    return openCursor(databaseName, tableName, filter)->recordCount();
}

BulkDeleteResult DeleteRecordsFiltered(const QString& databaseName, const QString& tableName,
                                       const QString& filter, OnDeleteFailure onFailure) {
    return bulkDelete(databaseName, tableName, onFailure, [&](BulkDeleteResult& result) {
        auto cursor = openCursor(databaseName, tableName, filter);
        // Bounded: every pass deletes a record or steps past one.
        const int limit = cursor->recordCount() + 1;
        while (result.attempts < limit && !cursor->eof() && !cursor->isEmpty())
            tryDelete(*cursor, result, onFailure);
    });
}

BulkDeleteResult DeleteTableRecordsFiltered(const Table& table, const QString& filter,
                                            OnDeleteFailure onFailure) {
    // The caller's table may not be reachable through an alias name, so the
    // cursor is opened beside it.
    auto cursor = openCursorBeside(table);
    if (!filter.trimmed().isEmpty()) {
        cursor->setFilter(filter);
        cursor->setFiltered(true);
    }
    return DeleteRecordsInView(*cursor, onFailure);
}

BulkDeleteResult DeleteRecordsInView(Table& cursor, OnDeleteFailure onFailure) {
    BulkDeleteResult result;
    {
        table::Transaction tx(*cursor.database());
        cursor.first();
        // Bounded: every pass deletes a record or steps past one.
        const int limit = cursor.recordCount() + 1;
        while (result.attempts < limit && !cursor.eof() && !cursor.isEmpty())
            tryDelete(cursor, result, onFailure);
        tx.commit();
    }
    if (onFailure == OnDeleteFailure::ReportAndContinue)
        reportFailures(cursor.tableName(), result.failures);
    return result;
}

namespace {

void deleteMatching(Table& cursor, const QString& fieldName, const QVariant& value,
                    BulkDeleteResult& result, OnDeleteFailure onFailure) {
    Field& f = cursor.field(fieldName);
    cursor.first();
    while (!cursor.eof() && !cursor.isEmpty()) {
        if (FieldEquals(f, value))
            tryDelete(cursor, result, onFailure); // stands on the next record either way
        else
            cursor.next();
    }
}

} // namespace

BulkDeleteResult DeleteRecordsWithValue(const QString& databaseName, const QString& tableName,
                                        const QString& fieldName, const QVariant& value,
                                        OnDeleteFailure onFailure) {
    return bulkDelete(databaseName, tableName, onFailure, [&](BulkDeleteResult& result) {
        auto cursor = openCursor(databaseName, tableName);
        deleteMatching(*cursor, fieldName, value, result, onFailure);
    });
}

BulkDeleteResult DeleteTableRecordsWithValue(const Table& table, const QString& fieldName,
                                             const QVariant& value, OnDeleteFailure onFailure) {
    BulkDeleteResult result;
    {
        table::Transaction tx(*table.database());
        auto cursor = openCursorBeside(table);
        deleteMatching(*cursor, fieldName, value, result, onFailure);
        tx.commit();
    }
    if (onFailure == OnDeleteFailure::ReportAndContinue)
        reportFailures(table.tableName(), result.failures);
    return result;
}

int ReplaceFieldValue(const QString& databaseName, const QString& tableName,
                      const QString& fieldName, const QVariant& oldValue,
                      const QVariant& newValue) {
    if (oldValue == newValue)
        return 0;
    auto db = table::aliases::database(databaseName);
    table::Transaction tx(*db);
    auto cursor = openCursor(databaseName, tableName);
    Field& f = cursor->field(fieldName);
    QList<table::Bookmark> matches;
    for (; !cursor->eof(); cursor->next())
        if (FieldEquals(f, oldValue))
            matches.append(cursor->bookmark());
    for (const table::Bookmark& mark : matches) {
        cursor->gotoBookmark(mark);
        EnsureEditOrInsert(*cursor);
        f.setValue(newValue);
        cursor->post();
    }
    tx.commit();
    return int(matches.size());
}

int SetFieldInRecords(const QString& databaseName, const QString& tableName,
                      const QString& fieldName, const QString& filter, const QVariant& value,
                      HeldRecords held) {
    auto db = table::aliases::database(databaseName);
    table::Transaction tx(*db);
    auto cursor = openCursor(databaseName, tableName, filter);
    QList<table::Bookmark> marks;
    for (; !cursor->eof() && !cursor->isEmpty(); cursor->next())
        marks.append(cursor->bookmark());
    // Changing the field may take a record out of the filtered view, so the
    // records are visited by bookmark without the filter.
    cursor->setFiltered(false);
    Field& f = cursor->field(fieldName);
    int set = 0;
    for (const table::Bookmark& mark : marks) {
        cursor->gotoBookmark(mark);
        if (held == HeldRecords::PassOver && HeldElsewhere(*cursor))
            continue;
        EnsureEditOrInsert(*cursor);
        f.setValue(value);
        cursor->post();
        ++set;
    }
    tx.commit();
    return set;
}

bool HeldElsewhere(Table& table) {
    try {
        table.requireRecordFree();
    } catch (const table::TableError& e) {
        if (e.kind() != table::TableError::RecordLocked)
            throw;
        return true;
    }
    return false;
}

bool FindKeyUpperCase(Table& table, const QString& text) {
    if (!table.isOpen())
        return false;
    QString key = text;
    for (QChar& c : key)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    const table::Bookmark here = table.bookmark();
    if (table.findKey({key}))
        return true;
    if (here.valid && table.bookmarkValid(here))
        table.gotoBookmark(here);
    return false;
}

int GetBdeUserCount(table::Session* session) {
    return session ? session->userCount() : 1;
}

int GetBdeUserCount() {
    return GetBdeUserCount(table::aliases::database(QStringLiteral("LumoDB"))->session());
}

QString GetNetUserText(table::Session* session) {
    if (!session)
        return QStringLiteral("????");
    // The own entry: the first of the list may be another workstation, whose
    // name would then stamp this workstation's records.
    for (const table::SessionInfo& info : session->users())
        if (info.number == session->number())
            return IntToStrWidth(info.number, 3) + QStringLiteral(" : ") + info.userName.left(15);
    return QStringLiteral("????");
}

QString GetNetUserText() {
    return GetNetUserText(table::aliases::database(QStringLiteral("LumoDB"))->session());
}

QString GetRaListeFilter(int kind) {
    switch (kind) {
    case 0:
        return QStringLiteral("R_Satzart=0");
    case 1:
        return QStringLiteral("R_Satzart=2");
    case 2:
        return QStringLiteral("(R_Satzart=1) OR (R_SatzArt=3)");
    default:
        return {};
    }
}

void ApplyTabStops(QTextDocument& document) {
    QList<QTextOption::Tab> tabs;
    for (int position : TabstopList)
        tabs.append(QTextOption::Tab(position, QTextOption::LeftTab));
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        // Editors apply the stops after every key: a block that has them
        // already is left alone, so no undo step and no change is recorded.
        if (format.tabPositions() == tabs)
            continue;
        QTextCursor c(block);
        format.setTabPositions(tabs);
        c.setBlockFormat(format);
    }
    cursor.endEditBlock();
}

void CancelEditOnError(Table& table, const std::function<void()>& work) {
    try {
        work();
    } catch (...) {
        if (table.isEditing())
            table.cancel();
        throw;
    }
}

void PostFieldValue(Table& table, const QString& field, const QVariant& value) {
    CancelEditOnError(table, [&] {
        if (!table.isEditing())
            table.edit();
        table.field(field).setValue(value);
        table.post();
    });
}

void WithOwnLock(Table& table, const std::function<void()>& work) {
    const bool startedEdit = !table.isEditing();
    if (startedEdit)
        table.edit();
    try {
        work();
    } catch (...) {
        if (startedEdit && table.isEditing())
            table.cancel();
        throw;
    }
}

void DeleteShownRows(Table& table, const QString& refusedText,
                     const std::function<void(Table&)>& checkRow) {
    table.first();
    while (!table.isEmpty()) {
        if (checkRow)
            checkRow(table);
        const int before = table.recordCount();
        table.deleteRecord();
        if (table.recordCount() >= before)
            throw RefusedInput(refusedText);
        // The row that took the deleted one's place is the first one again,
        // unless a rule of the delete moved the cursor elsewhere.
        if (!table.isEmpty() && table.recNo() != 1)
            table.first();
    }
}

namespace {

// The last step of a scope guard of a table, run from its destructor. A
// destructor cannot pass the error on (a caller that needs it calls the step
// itself on the normal path), so it goes to the log instead of being lost.
void finishInDestructor(const Table& table, const QString& what,
                        const std::function<void()>& step) {
    try {
        step();
    } catch (const std::exception& e) {
        try {
            WriteLog(table.tableName() + QStringLiteral(": ERROR ") + what + u' ' +
                     QString::fromUtf8(e.what()));
        } catch (...) {
        }
    }
}

} // namespace

OpenForCall::OpenForCall(Table& table) : m_table(table), m_opened(!table.isOpen()) {
    if (m_opened)
        table.open();
}

OpenForCall::~OpenForCall() {
    finishInDestructor(m_table, QStringLiteral("CLOSE"), [this] { close(); });
}

void OpenForCall::close() {
    if (std::exchange(m_opened, false) && m_table.isOpen())
        m_table.close();
}

HeldDetails::HeldDetails(Table& master) : m_master(master) {
    m_master.holdDetails();
}

HeldDetails::~HeldDetails() {
    // After a failure the details show their rows again when the master next moves.
    finishInDestructor(m_master, QStringLiteral("DETAILS"), [this] { release(); });
}

void HeldDetails::follow() {
    if (!m_held)
        return;
    m_master.releaseDetails();
    m_master.holdDetails();
}

void HeldDetails::release() {
    if (std::exchange(m_held, false))
        m_master.releaseDetails();
}

std::unique_ptr<Table> OpenTempTable(const QString& databaseName, const QString& tableName,
                                     const QString& indexName) {
    auto t = std::make_unique<Table>(table::aliases::database(databaseName), tableName);
    t->setIndexName(indexName);
    t->open();
    return t;
}

std::unique_ptr<Table> OpenSearchTable(const QString& databaseName, const QString& tableName,
                                       const QString& indexName) {
    auto t = std::make_unique<Table>(table::aliases::database(databaseName), tableName);
    t->setIndexName(indexName);
    t->openForSearch();
    return t;
}

std::unique_ptr<Table> OpenTempTableWhere(const QString& databaseName, const QString& tableName,
                                          const QString& filter) {
    auto t = std::make_unique<Table>(table::aliases::database(databaseName), tableName);
    t->setFilter(filter);
    t->setFiltered(true);
    t->open();
    return t;
}

int ExecSql(const QString& sql, const QString& databaseName) {
    try {
        table::Query query(table::aliases::database(databaseName), sql);
        query.execSql();
        return 0;
    } catch (const std::exception& e) {
        const DbError* dbError = dynamic_cast<const DbError*>(&e);
        ShowError(LoadMessage(65231) + u'\r' +
                  (dbError ? dbError->message() : QString::fromUtf8(e.what())));
        return -1;
    }
}
