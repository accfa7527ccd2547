#include "platform/widgets/datasource.h"

#include "platform/errors.h"
#include "platform/table/table.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/pendingrows.h"
#include "platform/widgets/refusedentry.h"
#include "platform/widgets/rowreader.h"
#include "platform/widgets/userprompts.h"

#include <QHash>

namespace widgets {

// The table's events cannot be detached, so each table gets one set of
// handlers, shared by all its data sources: forms that come and go leave no
// handlers behind. Only the handlers own the hub: it ends with the table's
// events, so a new table object at the same address gets a hub of its own.
struct DataSource::Hub {
    QList<DataSource*> sources;
    // The source through which the record being added or changed was begun
    // (a box or a grid of one window); none while no edit is pending or when
    // the program began it itself.
    DataSource* entryBegunBy = nullptr;

    // A source may die while another one's widgets react.
    template <typename Action> void each(Action action) {
        const QList<DataSource*> current = sources;
        for (DataSource* s : current)
            if (sources.contains(s))
                action(*s);
    }
};

namespace {

QString viewSignature(table::Table& t) {
    return QStringList{t.indexName(), t.filter(),
                       t.isFiltered() ? QStringLiteral("1") : QStringLiteral("0")}
        .join(QChar(0));
}

} // namespace

QHash<table::Table*, std::weak_ptr<DataSource::Hub>>& DataSource::hubs() {
    static QHash<table::Table*, std::weak_ptr<Hub>> all;
    return all;
}

namespace {

DefaultRights& defaultRights() {
    static DefaultRights rights;
    return rights;
}

} // namespace

std::shared_ptr<DataSource::Hub> DataSource::hubOf(table::Table& t) {
    auto& hubs = DataSource::hubs();
    if (auto hub = hubs.value(&t).lock())
        return hub;
    for (auto it = hubs.begin(); it != hubs.end();)
        it = it->expired() ? hubs.erase(it) : std::next(it);
    auto hub = std::make_shared<Hub>();
    hubs.insert(&t, hub);
    using Member = void (DataSource::*)();
    auto on = [hub](Member member) {
        return [hub, member](table::Table&) {
            hub->each([member](DataSource& s) { s.deliver(member); });
        };
    };
    const Member whole = &DataSource::notifyViewChanged;
    const Member state = &DataSource::stateChanged;
    const Member scroll = &DataSource::scrolled;
    const auto entryEnded = [hub](table::Table&) { hub->entryBegunBy = nullptr; };
    for (auto* ended : {&t.afterPost, &t.afterCancel, &t.afterClose})
        *ended += entryEnded;
    t.afterOpen += on(whole);
    t.afterPost += on(whole);
    t.afterDelete += on(whole);
    t.afterCancel += on(whole);
    // Another workstation's changes, read by a refresh of the table alone
    // (the data module's timer): the rows shown are read again.
    t.afterRefresh += on(whole);
    // A refused post leaves the record in edit with what its rules put back
    // (a number another workstation took goes back to the record's own).
    t.postFailed += on(&DataSource::notifyRecordChanged);
    t.afterEdit += on(state);
    t.afterInsert += on(state);
    t.afterScroll += on(scroll);
    t.afterClose += [hub](table::Table&) {
        hub->each([](DataSource& s) {
            s.m_rows->release();
            s.deliver(&DataSource::notifyViewChanged);
        });
    };
    return hub;
}

DataSource::DataSource(table::Table& table, QObject* parent)
    : QObject(parent), m_table(table), m_rows(std::make_unique<RowReader>(table)),
      m_noMasterText(QStringLiteral("Es ist kein Datensatz ausgewählt, zu dem ein neuer Eintrag "
                                    "gehören könnte.")) {
    m_viewSignature = viewSignature(table);
    TrackRefusedEntries(table);
    TrackNewRows(table);
    const auto hub = hubOf(table);
    hub->sources.append(this);
    m_hub = hub;
}

DataSource::~DataSource() {
    if (const auto hub = m_hub.lock()) {
        hub->sources.removeAll(this);
        if (hub->entryBegunBy == this)
            hub->entryBegunBy = nullptr;
    }
    for (const QPointer<QWidget>& w : m_widgets)
        if (auto* grid = qobject_cast<DataGrid*>(w.data()); grid && &grid->source() == this)
            grid->sourceGone();
}

void DataSource::deliver(void (DataSource::*member)()) {
    if (m_disabled > 0) {
        m_missed = true;
        return;
    }
    (this->*member)();
}

void DataSource::disableControls() {
    ++m_disabled;
}

void DataSource::enableControls() {
    if (m_disabled == 0 || --m_disabled > 0 || !m_missed)
        return;
    m_missed = false;
    notifyViewChanged();
}

TableControlsDisabled::TableControlsDisabled(table::Table& table) {
    for (DataSource* source : DataSource::hubOf(table)->sources) {
        source->disableControls();
        m_sources.emplace_back(source);
    }
}

TableControlsDisabled::~TableControlsDisabled() {
    for (const QPointer<DataSource>& source : m_sources)
        if (source)
            source->enableControls();
}

void DataSource::scrolled() {
    // first() after a change of index, filter, range or master record is the
    // table's way of showing a new view; an ordinary move keeps the rows.
    const QString signature = viewSignature(m_table);
    if (signature != m_viewSignature ||
        (m_table.isOpen() && m_table.bof() && !m_table.isEditing())) {
        notifyViewChanged();
        return;
    }
    Q_EMIT recordChanged();
}

void DataSource::setRightsCheck(RightsCheck check) {
    m_rights = std::move(check);
    Q_EMIT stateChanged();
}

void DataSource::setDefaultRights(DefaultRights rights) {
    defaultRights() = std::move(rights);
    rightsChanged();
}

void DataSource::rightsChanged() {
    for (const auto& weak : std::as_const(hubs()))
        if (const auto hub = weak.lock())
            hub->each([](DataSource& s) { s.deliver(&DataSource::stateChanged); });
}

QList<DataSource*> DataSource::all() {
    QList<DataSource*> result;
    for (const auto& weak : std::as_const(hubs()))
        if (const auto hub = weak.lock())
            result += hub->sources;
    return result;
}

QList<DataSource*> DataSource::sourcesOf(table::Table& table) {
    if (const auto hub = hubs().value(&table).lock())
        return hub->sources;
    return {};
}

void DataSource::bindWidget(QWidget* widget) {
    m_widgets.erase(std::remove_if(m_widgets.begin(), m_widgets.end(),
                                   [](const QPointer<QWidget>& w) { return w.isNull(); }),
                    m_widgets.end());
    m_widgets.emplace_back(widget);
}

QWidget* DataSource::boundWidget() const {
    for (const QPointer<QWidget>& w : m_widgets)
        if (w)
            return w;
    return nullptr;
}

bool DataSource::allows(EditAction action) const {
    if (m_rights)
        return m_rights(action);
    const DefaultRights& d = defaultRights();
    return !d.allows || d.allows(*this, action);
}

bool DataSource::mayEdit() const {
    return m_table.isOpen() && !m_table.isReadOnly() && allows(EditAction::Edit);
}

bool DataSource::mayInsert() const {
    return m_table.isOpen() && !m_table.isReadOnly() && allows(EditAction::Insert);
}

bool DataSource::mayDelete() const {
    return m_table.isOpen() && !m_table.isReadOnly() && allows(EditAction::Delete);
}

bool DataSource::masterHasRecord() const {
    table::Table* master = m_table.master();
    return !master || !master->isOpen() || !master->isEmpty();
}

namespace {

QString actionWords(EditAction action) {
    switch (action) {
    case EditAction::Insert:
        return QStringLiteral("angelegt");
    case EditAction::Delete:
        return QStringLiteral("gelöscht");
    case EditAction::Edit:
        break;
    }
    return QStringLiteral("geändert");
}

} // namespace

void RefuseInThisList(EditAction action) {
    throw RefusedInput(
        QStringLiteral("In dieser Liste werden keine Datensätze %1.").arg(actionWords(action)));
}

void DataSource::refuse(EditAction action) const {
    // A user without the window's right learns that first, whatever else
    // keeps the records as they are.
    const DefaultRights& d = defaultRights();
    if (d.allows && !d.allows(*this, action) && d.refuse)
        d.refuse(*this, action);
    if (m_rights && !m_rights(action) && m_refusal)
        m_refusal(action);
    // What the window keeps as it is (for want of a right, or a list that
    // only shows its records) is refused input, no fault of the database.
    if (m_table.isReadOnly())
        throw RefusedInput(
            QStringLiteral("Die Tabelle %1 ist schreibgeschützt.").arg(m_table.tableName()));
    RefuseInThisList(action);
}

void DataSource::requireAllowed(EditAction action) const {
    const bool allowed = action == EditAction::Insert   ? mayInsert()
                         : action == EditAction::Delete ? mayDelete()
                                                        : mayEdit();
    if (!allowed)
        refuse(action);
}

bool DataSource::refusedByRights(EditAction action) const {
    if (m_rights)
        return m_refusal && !m_rights(action);
    const DefaultRights& d = defaultRights();
    return d.allows && !d.allows(*this, action);
}

bool DataSource::isMarkField(const QString& field) const {
    return !m_marking.field.isEmpty() && field.compare(m_marking.field, Qt::CaseInsensitive) == 0;
}

bool DataSource::mayMark() const {
    return m_table.isOpen() && !m_marking.field.isEmpty() &&
           (!m_marking.allows || m_marking.allows());
}

void DataSource::requireMarking() const {
    if (mayMark())
        return;
    if (m_marking.refuse)
        m_marking.refuse();
    throw RefusedInput(QStringLiteral("In dieser Liste wird nicht markiert."));
}

void DataSource::writeMarks(const std::function<void()>& write) {
    requireMarking();
    // The read-only state keeps changes out; a mark is none.
    struct Writable {
        table::Table& t;
        bool was;
        ~Writable() { t.setReadOnly(was); }
    } writable{m_table, m_table.isReadOnly()};
    m_table.setReadOnly(false);
    write();
}

void DataSource::writeMark(const QVariant& value) {
    writeMarks([&] {
        const bool wasEditing = m_table.isEditing();
        if (!wasEditing)
            m_table.edit();
        try {
            m_table.field(m_marking.field).setValue(value);
            m_table.post();
        } catch (...) {
            if (!wasEditing && m_table.isEditing())
                m_table.cancel();
            throw;
        }
    });
    notifyRecordChanged();
}

void DataSource::startEdit() {
    if (m_table.isEditing())
        return;
    requireEditStart();
    m_table.edit();
    noteEntryBegun();
}

void DataSource::requireEditStart() const {
    if (m_table.isEditing())
        return;
    if (!m_table.isOpen())
        throw DbError(
            QStringLiteral("Die Tabelle %1 ist nicht geöffnet.").arg(m_table.tableName()));
    // An empty view has nothing to change: the table starts a new record.
    const bool inserting = m_table.isEmpty();
    if (inserting ? !mayInsert() : !mayEdit())
        refuse(inserting ? EditAction::Insert : EditAction::Edit);
    if (inserting && !masterHasRecord())
        throw RefusedInput(m_noMasterText);
}

void DataSource::insert() {
    if (!mayInsert())
        refuse(EditAction::Insert);
    if (!masterHasRecord())
        throw RefusedInput(m_noMasterText);
    // A new row nothing was typed into (or whose input was refused) is no row
    // the user means to store: it makes way for the new one, unasked.
    if (UntouchedNewRow(m_table))
        m_table.cancel();
    m_table.insert();
    noteEntryBegun();
}

void DataSource::noteEntryBegun() {
    if (const auto hub = m_hub.lock(); hub && m_table.isEditing())
        hub->entryBegunBy = this;
}

const QWidget* DataSource::entryWindow(table::Table& t) {
    const auto hub = hubs().value(&t).lock();
    const QWidget* shown = hub && hub->entryBegunBy ? hub->entryBegunBy->boundWidget() : nullptr;
    return shown ? shown->window() : nullptr;
}

void DataSource::deleteRecord() {
    if (!mayDelete())
        refuse(EditAction::Delete);
    if (m_deleteGuard)
        m_deleteGuard();
    else if (!askYesNo(nullptr, QStringLiteral("Datensatz löschen?")))
        throw Abort{};
    m_table.deleteRecord();
}

void DataSource::refresh() {
    if (m_table.isOpen())
        m_table.refresh();
    notifyViewChanged();
}

void DataSource::notifyRecordChanged() {
    Q_EMIT recordChanged();
}

void DataSource::notifyViewChanged() {
    m_rows->invalidate();
    m_viewSignature = viewSignature(m_table);
    Q_EMIT viewChanged();
    Q_EMIT stateChanged();
    Q_EMIT recordChanged();
}

} // namespace widgets
