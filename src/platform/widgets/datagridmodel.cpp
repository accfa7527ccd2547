/*
 * Presents a data source's table as a Qt table model: rows are read through the source's row
 * reader, and one extra last row appears while the table is inserting. Cells of the record being
 * edited or inserted read the table's field buffer, and all other rows read the reader. Edits
 * enter through setData, which converts and checks the value, moves the table to the row, begins
 * the edit through the source and writes the field so the table's rules run; refusals are counted
 * and noted. The source's viewChanged, stateChanged and recordChanged signals drive resets, adding
 * or removing the insert row, and row repaints. m_insertRowShown and m_editingShown remember what
 * the view was last told, which isStale compares with the live table.
 */
#include "platform/widgets/datagridmodel.h"

#include "platform/errors.h"
#include "platform/table/table.h"
#include "platform/table/tableerror.h"
#include "platform/table/values.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/pendingrows.h"
#include "platform/widgets/refusedentry.h"
#include "platform/widgets/rowreader.h"
#include "platform/widgets/typedinput.h"
#include "platform/widgets/userprompts.h"

#include <QDebug>

namespace widgets {

// Both shown-state flags are taken here so that rowCount and isStale match the table's state
// before any signal from the source arrives.
DataGridModel::DataGridModel(DataSource& source, QObject* parent)
    : QAbstractTableModel(parent), m_source(source) {
    defaultColumns();
    m_insertRowShown = showsInsertRow();
    m_editingShown = source.table().isOpen() && source.table().isEditing();
    connect(&source, &DataSource::viewChanged, this, &DataGridModel::viewChanged);
    connect(&source, &DataSource::stateChanged, this, &DataGridModel::stateChanged);
    connect(&source, &DataSource::recordChanged, this, &DataGridModel::recordChanged);
}

// Columns set by the caller are kept as given. Otherwise every field of an open table except
// Graphic and FmtMemo is listed in field order with an empty title, so the header shows the field
// name. A closed table leaves no columns.
void DataGridModel::defaultColumns() {
    if (m_ownColumns)
        return;
    table::Table& t = m_source.table();
    m_columns.clear();
    if (!t.isOpen())
        return;
    for (int i = 0; i < t.fieldCount(); ++i)
        if (t.field(i).type() != table::FieldType::Graphic &&
            t.field(i).type() != table::FieldType::FmtMemo)
            m_columns.append({t.field(i).name(), {}, 0});
}

// An empty list clears m_ownColumns, so defaultColumns fills in the table's fields; the reset lets
// attached views drop their old column count.
void DataGridModel::setColumns(const QList<GridColumn>& columns) {
    beginResetModel();
    m_ownColumns = !columns.isEmpty();
    m_columns = columns;
    defaultColumns();
    endResetModel();
}

// Yields an empty name for any column outside the list; setTitleBrush and the flag checks rely on
// that empty name.
QString DataGridModel::fieldAt(int column) const {
    return column >= 0 && column < m_columns.size() ? m_columns[column].field : QString();
}

// Returns the first column whose field matches, ignoring case.
int DataGridModel::columnOf(const QString& field) const {
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns[c].field.compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

// The key is the lower-cased field name, the form headerData looks up; a NoBrush brush removes the
// entry instead of storing it.
void DataGridModel::setTitleBrush(int column, const QBrush& brush) {
    const QString key = fieldAt(column).toLower();
    if (key.isEmpty())
        return;
    if (brush.style() == Qt::NoBrush)
        m_titleBrushes.remove(key);
    else
        m_titleBrushes.insert(key, brush);
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

bool DataGridModel::showsInsertRow() const {
    return m_source.table().state() == table::TableState::Insert;
}

// In Insert state the current record is the insert row, whose index is the reader's row count.
// Otherwise recNo is 1-based, so recNo 5 is row 4, and a table with no current record gives -1.
int DataGridModel::cursorRow() const {
    table::Table& t = m_source.table();
    if (!t.isOpen())
        return -1;
    if (t.state() == table::TableState::Insert)
        return m_source.rows().rowCount();
    return t.recNo() - 1;
}

// Uses the remembered flag rather than the live state, so it agrees with the row count the view
// was last given. With 10 rows read, the insert row is row 10.
bool DataGridModel::isInsertRow(int row) const {
    return m_insertRowShown && row == m_source.rows().rowCount();
}

// Decides whether a cell reads the unposted field buffer. In Insert state only the insert row
// does; in Edit state only the cursor row does; otherwise every row reads the row reader.
bool DataGridModel::showsBuffer(int row) const {
    const table::Table& t = m_source.table();
    if (t.state() == table::TableState::Insert)
        return isInsertRow(row);
    return t.state() == table::TableState::Edit && row == cursorRow();
}

int DataGridModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    return m_source.rows().rowCount() + (m_insertRowShown ? 1 : 0);
}

int DataGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DataGridModel::data(const QModelIndex& index, int role) const {
    // Asked while painting, where an exception cannot be shown: the cell stays
    // empty and the reason goes to the log; the next action that reads the
    // table meets the same error and shows it.
    try {
        return cellData(index, role);
    } catch (const DbError& e) {
        qWarning("DataGridModel: %s", qPrintable(e.message()));
    } catch (const std::exception& e) {
        qWarning("DataGridModel: %s", e.what());
    }
    return {};
}

// Out-of-range cells and columns naming a field the table lacks stay empty. Boolean fields answer
// only the check-state role, so their text roles are empty.
QVariant DataGridModel::cellData(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() >= m_columns.size() || index.row() >= rowCount())
        return {};
    table::Table& t = m_source.table();
    const QString& name = m_columns[index.column()].field;
    const table::Field* field = t.findField(name);
    if (!field)
        return {};
    const bool boolean = field->type() == table::FieldType::Boolean;
    const bool buffer = showsBuffer(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        if (boolean)
            return {};
        const GridColumn& column = m_columns[index.column()];
        // A looked-up column's function receives the stored value, never the field's text.
        if (column.display)
            return column.display(buffer ? field->value()
                                         : m_source.rows().value(index.row(), name));
        if (column.values.isEmpty())
            return buffer ? field->text() : m_source.rows().text(index.row(), name);
        const QVariant value = buffer ? field->value() : m_source.rows().value(index.row(), name);
        // The choice list edits the stored value; the cell shows its text.
        if (role == Qt::EditRole)
            return value;
        return choiceText(column, *field, value);
    }
    case Qt::CheckStateRole: {
        if (!boolean)
            return {};
        const bool on =
            buffer ? field->asBoolean() : m_source.rows().value(index.row(), name).toBool();
        return on ? Qt::Checked : Qt::Unchecked;
    }
    // Only the numeric field types listed here are right-aligned; all other types take the view's
    // default alignment.
    case Qt::TextAlignmentRole:
        switch (field->type()) {
        case table::FieldType::Smallint:
        case table::FieldType::Integer:
        case table::FieldType::AutoInc:
        case table::FieldType::Float:
        case table::FieldType::Currency:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return {};
        }
    // The insert row is never coloured. A cell brush wins over the row brush, and a NoBrush answer
    // from either one falls through to the next choice.
    case Qt::BackgroundRole:
        if (isInsertRow(index.row()))
            return {};
        if (m_cellBrush)
            if (const QBrush brush = m_cellBrush(index.row(), name); brush.style() != Qt::NoBrush)
                return QVariant::fromValue(brush);
        if (!m_rowBrush)
            return {};
        if (const QBrush brush = m_rowBrush(index.row()); brush.style() != Qt::NoBrush)
            return QVariant::fromValue(brush);
        return {};
    default:
        return {};
    }
}

// The value and each listed value are both converted through toStored for the field's definition,
// so they are matched in stored form. Only pairs present in both lists count, and a value with no
// matching pair shows its own string.
QString DataGridModel::choiceText(const GridColumn& column, const table::Field& field,
                                  const QVariant& value) const {
    if (value.isNull() || !value.isValid())
        return {};
    const QVariant stored = table::toStored(field.def(), value);
    for (int i = 0; i < column.values.size() && i < column.items.size(); ++i)
        if (table::toStored(field.def(), column.values[i]) == stored)
            return column.items[i];
    return value.toString();
}

// The title background comes from the brushes stored by lower-cased field name. The display title
// falls back to the field name, and every other role or orientation goes to the base class.
QVariant DataGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    const GridColumn& c = m_columns[section];
    if (role == Qt::BackgroundRole) {
        const auto it = m_titleBrushes.constFind(c.field.toLower());
        return it == m_titleBrushes.cend() ? QVariant() : QVariant::fromValue(*it);
    }
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return c.title.isEmpty() ? c.field : c.title;
}

// Read-only and looked-up columns never take input. Beyond those, the field must exist and must
// not be calculated, AutoInc or Graphic.
bool DataGridModel::takesInput(const QModelIndex& index) const {
    if (!index.isValid())
        return false;
    if (index.column() < m_columns.size() &&
        (m_columns[index.column()].readOnly || m_columns[index.column()].display))
        return false;
    const table::Field* field = m_source.table().findField(fieldAt(index.column()));
    return field && !field->isCalculated() && field->type() != table::FieldType::AutoInc &&
           field->type() != table::FieldType::Graphic;
}

// The insert row is never a mark cell; marking needs the source's mark field and the source's
// permission.
bool DataGridModel::marksHere(const QModelIndex& index) const {
    return index.isValid() && !isInsertRow(index.row()) &&
           m_source.isMarkField(fieldAt(index.column())) && m_source.mayMark();
}

EditAction DataGridModel::actionAt(const QModelIndex& index) const {
    return isInsertRow(index.row()) ? EditAction::Insert : EditAction::Edit;
}

// The insert row needs insert rights. Other rows need edit rights or permission to mark. Booleans
// become checkable rather than editable, so a click toggles them.
Qt::ItemFlags DataGridModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (!takesInput(index))
        return f;
    const table::Field* field = m_source.table().findField(fieldAt(index.column()));
    const bool allowed =
        isInsertRow(index.row()) ? m_source.mayInsert() : m_source.mayEdit() || marksHere(index);
    if (!allowed)
        return f;
    if (field->type() == table::FieldType::Boolean)
        return f | Qt::ItemIsUserCheckable;
    return f | Qt::ItemIsEditable;
}

bool DataGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    table::Table& t = m_source.table();
    const QString name = fieldAt(index.column());
    QVariant stored = value;
    // A check-state change becomes a boolean: Qt::Checked gives true, any other state gives false.
    if (role == Qt::CheckStateRole)
        stored = value.toInt() == Qt::Checked;
    else if (role != Qt::EditRole)
        return false;
    // The record the cell showed was written or dropped and the rows have not
    // been read again yet (the table's rules act after a post before the grid
    // hears of it): the row may now be another record's.
    if (isStale())
        return false;
    // Reset on every call; kept and calledOff are set only inside the guarded body and read after
    // it.
    m_refusalKeptValue = false;
    bool kept = false;
    bool calledOff = false;
    // The body runs under guarded with the message parent. taken tells whether it got through, and
    // the flags set inside tell why not.
    const bool taken = guarded(m_messageParent, [&] {
        table::Field& field = t.field(name);
        QVariant fresh;
        try {
            stored = TypedFieldValue(field, stored);
            // Refused before the record is touched, so a bad value leaves no edit behind.
            fresh = table::toStored(field.def(), stored);
        } catch (const table::TableError& e) {
            // The user knows the field by its column title.
            const QString title = headerData(index.column(), Qt::Horizontal).toString();
            if (e.fieldName().compare(name, Qt::CaseInsensitive) != 0 || title.isEmpty())
                throw;
            throw RefusedInput(e.namingField(title));
        }
        // Row r is record r+1, so a click on another stored row first moves the table to that
        // record.
        if (!isInsertRow(index.row()) && index.row() != cursorRow())
            t.setRecNo(index.row() + 1);
        // A user who may mark but not edit: the mark alone, stored at once.
        if (marksHere(index) && !m_source.mayEdit()) {
            m_source.writeMark(stored);
            return;
        }
        // A cell left as it showed writes nothing: its rules are not asked
        // again about the value they kept (a refused cell the focus came back to).
        const QVariant current =
            field.isNull() ? QVariant() : table::toStored(field.def(), field.value());
        // Nullness is compared as well as the stored value, so changing a null field to a value or
        // the reverse still counts as a change.
        if (fresh == current && fresh.isNull() == current.isNull())
            return;
        // Records whether this call begins the edit, so that only an edit begun here is cancelled
        // when the value is kept.
        const bool started = !t.isEditing();
        m_source.startEdit();
        try {
            field.setValue(stored);
        } catch (const table::TableError& e) {
            m_refusalKeptValue = e.keepsValue();
            throw;
        } catch (const CalledOff&) {
            calledOff = true;
            throw;
        } catch (const Abort&) {
            // Told by the rule itself: the cell shows what the field holds.
            m_refusalKeptValue = true;
            throw;
        }
        // A rule that told its refusal itself and set the value back: the
        // entry was refused all the same, and an edit begun for it holds nothing.
        if (!field.isNull() && table::toStored(field.def(), field.value()) == current) {
            kept = true;
            if (started && t.isEditing())
                t.cancel();
        }
        // Lets the grid repaint the row with what the field now holds.
        m_source.notifyRecordChanged();
    });
    // The user called off what the value asked of him (the picker its rules
    // offered for an unknown number): a row he began with it and left as it
    // started goes; another keeps what it held.
    if (calledOff && UntouchedNewRow(t)) {
        guarded(m_messageParent, [&] { t.cancel(); });
        return false;
    }
    // Each refusal, whether thrown or set back by a rule, is noted on the table and counted.
    if (!taken || kept) {
        m_refusalKeptValue = m_refusalKeptValue || kept || calledOff;
        NoteEntryRefused(t);
        ++m_refusedInputs;
    }
    // True only when the value entered the record.
    return taken && !kept;
}

// Stale when the insert row shown no longer matches the table's state, or when an edit was shown
// and the table has left it, for example after a post. It stays stale until stateChanged or
// viewChanged brings the flags up to date.
bool DataGridModel::isStale() const {
    const table::Table& t = m_source.table();
    const bool editing = t.isOpen() && t.isEditing();
    return m_insertRowShown != showsInsertRow() || (m_editingShown && !editing);
}

// A full reset: the default columns are rebuilt and both shown-state flags are read again.
void DataGridModel::viewChanged() {
    beginResetModel();
    defaultColumns();
    m_insertRowShown = showsInsertRow();
    m_editingShown = m_source.table().isOpen() && m_source.table().isEditing();
    endResetModel();
}

// m_editingShown is always refreshed. Only a change in the insert row's presence touches rows, and
// that row's index is the reader's row count.
void DataGridModel::stateChanged() {
    m_editingShown = m_source.table().isOpen() && m_source.table().isEditing();
    const bool insertRow = showsInsertRow();
    if (insertRow == m_insertRowShown)
        return;
    const int row = m_source.rows().rowCount();
    if (insertRow) {
        beginInsertRows({}, row, row);
        m_insertRowShown = true;
        endInsertRows();
    } else {
        beginRemoveRows({}, row, row);
        m_insertRowShown = false;
        endRemoveRows();
    }
}

// Repaints every column of the current record's row; nothing happens when there is no current row
// or no column.
void DataGridModel::recordChanged() {
    const int row = cursorRow();
    if (row >= 0 && row < rowCount() && !m_columns.isEmpty())
        Q_EMIT dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
}

} // namespace widgets
