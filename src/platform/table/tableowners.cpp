// What a cursor does for the owners of rows: the master a row names must
// exist when it is stored, a new master starts without rows left under its
// value, and the rows of the details are settled before their master moves.
// And for the references of rows: a value given to a row must name a record.

#include "platform/table/chosenrecords.h"
#include "platform/table/gonemasters.h"
#include "platform/table/rowreferences.h"
#include "platform/table/table.h"
#include "platform/table/values.h"

#include <unordered_map>

namespace table {

namespace {

// The test "field = ?" on a table as its indexes take it: under the
// collation of a case-insensitive index the field leads, so that the engine
// seeks instead of scanning. Empty when no index leads with the field.
QString seekTest(const TableDef& def, const QString& field) {
    if (def.fields.isEmpty())
        return {};
    if (def.fields.first().name.compare(field, Qt::CaseInsensitive) == 0)
        return quoted(def.fields.first().name) + QStringLiteral(" = ?");
    for (const IndexDef& index : def.indexes)
        if (!index.fields.isEmpty() &&
            index.fields.first().compare(field, Qt::CaseInsensitive) == 0)
            return quoted(index.fields.first()) + (index.caseInsensitive
                                                       ? QStringLiteral(" = ? COLLATE DE")
                                                       : QStringLiteral(" = ?"));
    return {};
}

// The same test, scanning where no index leads with the field.
QString equalityTest(const TableDef& def, const QString& field) {
    const QString seek = seekTest(def, field);
    return seek.isEmpty() ? quoted(field) + QStringLiteral(" = ?") : seek;
}

QString refusalText(const RowOwner& owner, const QVariant& value) {
    return owner.refusal ? owner.refusal(value)
                         : QStringLiteral("Der Eintrag wurde nicht gespeichert: Der Datensatz, zu "
                                          "dem er gehört, ist nicht mehr vorhanden.");
}

// What the registered owners or references hold for a table, found once per
// table name while the registrations stay the same: a run opens cursors by
// the thousand, and each would otherwise compare its name with every one.
template <typename Found, typename Find>
const Found& registeredFor(const QString& physical, quint64 generation, Find find) {
    static std::unordered_map<QString, Found> known;
    static quint64 knownGeneration = 0;
    if (knownGeneration != generation) {
        known.clear();
        knownGeneration = generation;
    }
    const QString key = physical.toLower();
    auto it = known.find(key);
    if (it == known.end())
        it = known.emplace(key, find(physical)).first;
    return it->second;
}

// The owners that name a table as detail or as master.
struct OwnersNaming {
    std::vector<RowOwner> asDetail, asMaster;
};

const OwnersNaming& ownersNaming(const QString& physical) {
    return registeredFor<OwnersNaming>(physical, rowOwnersGeneration(), [](const QString& name) {
        OwnersNaming naming;
        for (const RowOwner& owner : rowOwners()) {
            if (samePhysicalTable(owner.detail, name))
                naming.asDetail.push_back(owner);
            if (samePhysicalTable(owner.master, name))
                naming.asMaster.push_back(owner);
        }
        return naming;
    });
}

// The references of a table's rows.
const std::vector<RowReference>& referencesNaming(const QString& physical) {
    return registeredFor<std::vector<RowReference>>(
        physical, rowReferencesGeneration(), [](const QString& name) {
            std::vector<RowReference> naming;
            for (const RowReference& reference : rowReferences())
                if (samePhysicalTable(reference.table, name))
                    naming.push_back(reference);
            return naming;
        });
}

// Null, 0 and an empty text name no record: a row not yet given to one.
bool namesNone(const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return true;
    if (value.typeId() == QMetaType::QString)
        return value.toString().isEmpty();
    bool number = false;
    const double v = value.toDouble(&number);
    return number && v == 0;
}

QString storedText(const Field& f) {
    return f.isNull() ? QString() : toStored(f.def(), f.value()).toString();
}

struct GoneMaster {
    QString field;
    QString value; // as stored
    QString refusal;
};

std::unordered_map<const Table*, std::vector<GoneMaster>>& goneMasters() {
    static std::unordered_map<const Table*, std::vector<GoneMaster>> gone;
    return gone;
}

// What a pending row's value found when it was set: the record's row id and
// stored values, which a record another workstation put in its place after a
// delete does not share all of.
struct FoundRecord {
    int field;
    QString value; // as stored
    QString identity;
    RowOwner owner;
};

std::unordered_map<const Table*, std::vector<FoundRecord>>& foundRecords() {
    static std::unordered_map<const Table*, std::vector<FoundRecord>> found;
    return found;
}

// The found record's identity, or an invalid value when none holds the value.
QVariant identityOf(Database& db, const RowOwner& owner, const QVariant& stored) {
    const TableDef def = db.tableDef(owner.master);
    QStringList parts{QStringLiteral("rowid")};
    for (const FieldDef& f : def.fields)
        parts.append(QStringLiteral("quote(%1)").arg(quoted(f.name)));
    return db.selectValue(QStringLiteral("SELECT %1 FROM %2 WHERE %3 LIMIT 1")
                              .arg(parts.join(QStringLiteral(" || char(31) || ")),
                                   quoted(physicalName(owner.master)),
                                   equalityTest(def, owner.masterField)),
                          {stored});
}

QStringView rowIdOf(const QString& identity) {
    return QStringView(identity).left(identity.indexOf(QChar(31)));
}

// The records being posted on this thread: a renumbering carries the new
// number into the rows before the record itself is written with it.
std::vector<const Table*>& postingTables() {
    thread_local std::vector<const Table*> tables;
    return tables;
}

} // namespace

Table::Posting::Posting(const Table& table) {
    postingTables().push_back(&table);
}

Table::Posting::~Posting() {
    postingTables().pop_back();
}

bool Table::beingPosted(const OwnerLink& link, const QVariant& value) const {
    return beingPosted(link.owner.master, link.owner.masterField, link.field, value);
}

bool Table::beingPosted(const QString& master, const QString& masterField, int ownField,
                        const QVariant& value) const {
    const QString wanted = stored(ownField, value).toString();
    for (const Table* t : postingTables()) {
        if (t == this || t->m_db != m_db || !t->isEditing() ||
            !samePhysicalTable(t->m_physical, master))
            continue;
        const int field = t->m_fieldIndex.value(masterField.toLower(), -1);
        if (field >= 0 && t->stored(field, t->m_values.at(field)).toString() == wanted)
            return true;
    }
    return false;
}

void Table::takeOwners() {
    if (m_ownersGeneration == rowOwnersGeneration())
        return;
    m_masterLinks.clear();
    m_ownedLinks.clear();
    const OwnersNaming& naming = ownersNaming(m_physical);
    for (const RowOwner& owner : naming.asDetail) {
        const int field = m_fieldIndex.value(owner.detailField.toLower(), -1);
        if (field < 0 || !m_db->exists(owner.master))
            continue;
        m_masterLinks.push_back(
            {owner, field,
             QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1")
                 .arg(quoted(physicalName(owner.master)),
                      equalityTest(m_db->tableDef(owner.master), owner.masterField))});
    }
    for (const RowOwner& owner : naming.asMaster) {
        const int field = m_fieldIndex.value(owner.masterField.toLower(), -1);
        if (field < 0 || !m_db->exists(owner.detail))
            continue;
        // Only rows an index finds: a scan at every new record would make
        // a run that adds many of them grow with the square of the data.
        // Rows of a master that is gone are refused when written, so what
        // an unindexed table could hold under a new number is left from
        // earlier versions, which the client's repair removes once.
        const QString test = seekTest(m_db->tableDef(owner.detail), owner.detailField);
        if (test.isEmpty())
            continue;
        // Rows under a value another stored record holds are that
        // record's: a number need not be unique (the supplier's number
        // of an incoming invoice).
        const QString held = equalityTest(m_def, owner.masterField);
        m_ownedLinks.push_back(
            {owner, field,
             QStringLiteral("DELETE FROM %1 WHERE %2 AND NOT EXISTS (SELECT 1 FROM %3 WHERE %4)")
                 .arg(quoted(physicalName(owner.detail)), test, quoted(m_physical), held)});
    }
    m_ownersGeneration = rowOwnersGeneration();
}

bool Table::namesNoRecord(const QVariant& value) const {
    return namesNone(value);
}

std::optional<QVariant> Table::namedValueToAsk(int field, bool inserting) const {
    const QVariant& value = m_values.at(field);
    if (namesNoRecord(value) || (!inserting && !m_dirty[size_t(field)]))
        return std::nullopt;
    QVariant v = stored(field, value);
    if (!inserting && v == stored(field, m_oldValues.at(field)))
        return std::nullopt;
    return v;
}

void Table::requireMasters(bool inserting) {
    takeOwners();
    RefuseRowNamingGoneMaster(*this);
    for (const OwnerLink& link : m_masterLinks) {
        // A row that keeps the master it was read under is not asked again
        // at every change of its other fields: it neither gains a row under
        // a missing master nor loses one.
        const std::optional<QVariant> v = namedValueToAsk(link.field, inserting);
        if (!v)
            continue;
        const QVariant& value = m_values.at(link.field);
        if (m_db->selectValue(link.sql, {*v}).isValid() || beingPosted(link, value))
            continue;
        throw TableError(TableError::NoMaster, refusalText(link.owner, value));
    }
}

Table::RemovedRows Table::removeRowsLeftUnder() {
    takeOwners();
    RemovedRows removed;
    for (const OwnerLink& link : m_ownedLinks) {
        const QVariant& value = m_values.at(link.field);
        if (namesNoRecord(value))
            continue;
        const QVariant v = stored(link.field, value);
        const int count = m_db->execSqlOn(link.owner.detail, link.sql, {v, v});
        if (count > 0)
            removed.emplace_back(&link, count);
    }
    return removed;
}

void Table::dropVanished() {
    unlockCurrent();
    m_values = m_oldValues;
    std::fill(m_dirty.begin(), m_dirty.end(), 0);
    m_state = TableState::Browse;
    refresh();
}

void Table::settleDetails() {
    const QList<Table*> details = m_details;
    for (Table* d : details)
        if (m_details.contains(d) && d->isOpen()) {
            d->settleDetails();
            if (d->isEditing())
                d->post();
        }
}

bool Table::linkFieldsChanged() const {
    for (const Table* d : m_details)
        for (const QString& name : d->masterFields()) {
            const int index = m_fieldIndex.value(name.toLower(), -1);
            if (index >= 0 && size_t(index) < m_dirty.size() && m_dirty[size_t(index)])
                return true;
        }
    return false;
}

void Table::cancelDetails() {
    const QList<Table*> details = m_details;
    for (Table* d : details)
        if (m_details.contains(d) && d->isOpen()) {
            d->cancelDetails();
            d->cancel();
        }
}

void NoteDeletedForPendingRows(Table& deleted) {
    for (Table* t : deleted.database()->openTables()) {
        if (t == &deleted || !t->isEditing())
            continue;
        for (const RowOwner& owner : rowOwners()) {
            if (!samePhysicalTable(owner.detail, t->tableName()) ||
                !samePhysicalTable(owner.master, deleted.tableName()))
                continue;
            const Field* named = t->findField(owner.detailField);
            const Field* master = deleted.findField(owner.masterField);
            if (!named || !master || namesNone(named->value()) ||
                storedText(*named) != storedText(*master))
                continue;
            goneMasters()[t].push_back(
                {owner.detailField, storedText(*named), refusalText(owner, named->value())});
        }
    }
}

void NoteChosenRecord(Table& t, int index) {
    const std::vector<RowOwner>& owners = chosenRecordOwners();
    if (owners.empty())
        return;
    const Field& f = t.field(index);
    for (const RowOwner& owner : owners) {
        if (owner.detailField.compare(f.def().name, Qt::CaseInsensitive) != 0 ||
            !samePhysicalTable(owner.detail, t.tableName()))
            continue;
        const auto found = foundRecords().find(&t);
        if (found != foundRecords().end())
            std::erase_if(found->second, [&](const FoundRecord& r) {
                return r.field == index && samePhysicalTable(r.owner.master, owner.master);
            });
        Database& db = *t.database();
        if (namesNone(f.value()) || !db.exists(owner.master))
            continue;
        // A number that finds nothing is left to the row's own rule.
        const QVariant identity = identityOf(db, owner, toStored(f.def(), f.value()));
        if (identity.isValid())
            foundRecords()[&t].push_back({index, storedText(f), identity.toString(), owner});
    }
}

void NoteWrittenForPendingRows(Table& written) {
    // A record changed here is still the one the rows chose.
    for (auto& [t, records] : foundRecords())
        for (FoundRecord& r : records) {
            const Field* number = written.findField(r.owner.masterField);
            if (t == &written || !t->isEditing() || t->database() != written.database() ||
                !samePhysicalTable(r.owner.master, written.tableName()) || !number ||
                storedText(*number) != r.value)
                continue;
            const QVariant now =
                identityOf(*written.database(), r.owner, toStored(number->def(), number->value()));
            if (now.isValid() && rowIdOf(now.toString()) == rowIdOf(r.identity))
                r.identity = now.toString();
        }
}

void RefuseRowNamingGoneMaster(Table& t) {
    if (const auto gone = goneMasters().find(&t); gone != goneMasters().end())
        for (const GoneMaster& g : gone->second)
            if (const Field* f = t.findField(g.field); f && storedText(*f) == g.value)
                throw TableError(TableError::NoMaster, g.refusal);
    if (const auto found = foundRecords().find(&t); found != foundRecords().end())
        for (const FoundRecord& r : found->second) {
            const Field& f = t.field(r.field);
            if (storedText(f) == r.value &&
                identityOf(*t.database(), r.owner, toStored(f.def(), f.value())).toString() !=
                    r.identity)
                throw TableError(TableError::NoMaster, refusalText(r.owner, f.value()));
        }
}

void ForgetGoneMasters(const Table& t) {
    goneMasters().erase(&t);
    foundRecords().erase(&t);
}

namespace {

QString referenceSql(Database& db, const RowReference& reference) {
    return QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1")
        .arg(quoted(physicalName(reference.master)),
             equalityTest(db.tableDef(reference.master), reference.masterField));
}

TableError referenceRefusal(const RowReference& reference, const QString& field,
                            const QVariant& value) {
    const auto [before, after] =
        reference.refusal
            ? reference.refusal(value)
            : std::pair<QString, QString>{
                  QString(),
                  QStringLiteral(": Der Datensatz %1 ist nicht vorhanden.").arg(value.toString())};
    return TableError::refusedValue(before, field, after);
}

} // namespace

void Table::takeReferences() {
    if (m_referencesGeneration == rowReferencesGeneration())
        return;
    m_referenceLinks.clear();
    for (const RowReference& reference : referencesNaming(m_physical)) {
        if (!m_db->exists(reference.master))
            continue;
        const int field = m_fieldIndex.value(reference.field.toLower(), -1);
        if (field >= 0 && field < int(m_def.fields.size()))
            m_referenceLinks.push_back({reference, field, referenceSql(*m_db, reference)});
    }
    m_referencesGeneration = rowReferencesGeneration();
}

void Table::requireReferences(bool inserting) {
    takeReferences();
    for (const ReferenceLink& link : m_referenceLinks) {
        const std::optional<QVariant> v = namedValueToAsk(link.field, inserting);
        if (!v)
            continue;
        const QVariant& value = m_values.at(link.field);
        if (m_db->selectValue(link.sql, {*v}).isValid() ||
            beingPosted(link.reference.master, link.reference.masterField, link.field, value))
            continue;
        throw referenceRefusal(link.reference, m_def.fields.at(link.field).name, value);
    }
}

void RequireReferencedRecord(const RowReference& reference, const Field& field) {
    if (namesNone(field.value()))
        return;
    Database& db = *field.table().database();
    if (db.exists(reference.master) &&
        !db.selectValue(referenceSql(db, reference), {toStored(field.def(), field.value())})
             .isValid())
        throw referenceRefusal(reference, field.def().name, field.value()).keepingValue();
}

} // namespace table
