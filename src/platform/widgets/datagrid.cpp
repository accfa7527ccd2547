#include "platform/widgets/datagrid.h"

#include "platform/table/table.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/pendinginputguard.h"
#include "platform/widgets/pendingrows.h"
#include "platform/widgets/refusedentry.h"
#include "platform/widgets/rowreader.h"
#include "platform/widgets/typedinput.h"
#include "platform/widgets/userprompts.h"
#include "platform/widgets/windowleave.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <utility>

namespace widgets {

namespace {

// A cell editor left for another window (a click into the main window's
// menu, a box of the program) keeps what it holds, open and unwritten: the
// click works, and the value is written, or refused, when the user goes on in
// the grid's window or closes it.
class GridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::FocusOut && object->isWidgetType() &&
            FocusLeavesWindow(*static_cast<QWidget*>(object), *static_cast<QFocusEvent*>(event)))
            return false;
        return QStyledItemDelegate::eventFilter(object, event);
    }
};

// Edits a choice column with a drop-down list of its texts; choosing an
// entry writes its value at once.
class ChoiceDelegate : public GridDelegate {
public:
    ChoiceDelegate(const GridColumn& column, QObject* parent)
        : GridDelegate(parent), m_items(column.items), m_values(column.values) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        auto* box = new QComboBox(parent);
        box->addItems(m_items.mid(0, m_values.size()));
        connect(box, &QComboBox::activated, this, [this, box] {
            auto* self = const_cast<ChoiceDelegate*>(this);
            Q_EMIT self->commitData(box);
            Q_EMIT self->closeEditor(box, QAbstractItemDelegate::NoHint);
            // The list had the focus, not the box: the grid takes it back, so
            // that typing and Tab go on in the row.
            if (auto* grid = qobject_cast<QWidget*>(self->parent()))
                grid->setFocus();
        });
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* box = static_cast<QComboBox*>(editor);
        const QVariant value = index.data(Qt::EditRole);
        int at = -1;
        for (int i = 0; i < box->count() && at < 0; ++i)
            if (!value.isNull() && m_values[i].toString() == value.toString())
                at = i;
        box->setCurrentIndex(at);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        const int at = static_cast<QComboBox*>(editor)->currentIndex();
        if (at >= 0 && at < m_values.size() && index.data(Qt::EditRole) != m_values[at])
            model->setData(index, m_values[at], Qt::EditRole);
    }

private:
    QStringList m_items;
    QVariantList m_values;
};

// Cell editors of number columns refuse letters as they are typed; those of
// text columns stop at the field's size, visibly.
class CellDelegate : public GridDelegate {
public:
    CellDelegate(DataGrid& grid) : GridDelegate(&grid), m_grid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = GridDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            const table::Field* field =
                m_grid.source().table().findField(m_grid.gridModel().fieldAt(index.column()));
            ValidateAsNumber(*line, field);
            LimitToFieldSize(*line, field);
        }
        return editor;
    }

private:
    DataGrid& m_grid;
};

} // namespace

DataGrid::DataGrid(DataSource& source, QWidget* parent)
    : QTableView(parent), m_source(source), m_model(new DataGridModel(source, this)) {
    InstallPendingInputGuard();
    source.bindWidget(this);
    m_model->setMessageParent(this);
    setModel(m_model);
    setItemDelegate(new CellDelegate(*this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->hide();
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { Q_EMIT titleClicked(column, m_model->fieldAt(column)); });
    // After a new view the selection lands on the current record among the new rows.
    connect(&source, &DataSource::recordChanged, this, &DataGrid::followCursor);
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        applyWidths();
        followCursor();
        takeFocusFromDroppedEditor();
    });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &DataGrid::takeFocusFromDroppedEditor);
    applyWidths();
    followCursor();
}

DataGrid::~DataGrid() {
    // What a cell's commit raised is told even when the grid goes before its
    // turn came (its window closed after storing the rest).
    if (!m_held.boxes.empty())
        QMetaObject::invokeMethod(
            qApp,
            [boxes = std::move(m_held.boxes)] {
                for (const auto& box : boxes)
                    box();
            },
            Qt::QueuedConnection);
}

void DataGrid::setColumns(const QList<GridColumn>& columns) {
    for (int c = 0; c < m_model->columns().size(); ++c)
        if (QAbstractItemDelegate* old = itemDelegateForColumn(c)) {
            setItemDelegateForColumn(c, nullptr);
            old->deleteLater();
        }
    m_model->setColumns(columns);
    for (int c = 0; c < columns.size(); ++c)
        if (!columns[c].values.isEmpty())
            setItemDelegateForColumn(c, new ChoiceDelegate(columns[c], this));
    applyWidths();
}

void DataGrid::applyWidths() {
    const int charWidth = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    // A column is never narrower than its title.
    for (int c = 0; c < m_model->columns().size(); ++c)
        if (m_model->columns()[c].width > 0)
            setColumnWidth(c, std::max(m_model->columns()[c].width * charWidth + 8,
                                       horizontalHeader()->sectionSizeHint(c)));
}

void DataGrid::followCursor() {
    const int row = m_model->cursorRow();
    const int column = std::max(0, currentIndex().column());
    m_following = true;
    if (row < 0 || row >= m_model->rowCount() || m_model->columnCount() == 0) {
        setCurrentIndex({});
    } else {
        const QModelIndex target = m_model->index(row, column);
        if (currentIndex() != target)
            setCurrentIndex(target);
        scrollTo(target);
    }
    m_following = false;
}

bool DataGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    if (!QTableView::edit(index, trigger, event))
        return false;
    m_editors.removeIf([](const OpenedEditor& e) { return e.editor.isNull(); });
    if (QWidget* editor = indexWidget(index))
        m_editors.append({editor, index});
    return true;
}

bool DataGrid::holdsEditor(QWidget* editor) const {
    for (const OpenedEditor& e : m_editors)
        if (e.editor == editor)
            return e.cell.isValid() && indexWidget(e.cell) == editor;
    return false;
}

void DataGrid::commitData(QWidget* editor) {
    // An editor dropped with its row (the rows read again after a post, the
    // new row gone) still tells its delegate when it loses the focus; what it
    // holds belongs to no row any more.
    if (!holdsEditor(editor) || editor == m_committing)
        return;
    const QPointer<QWidget> written(editor);
    // Where the editor stands, before the commit may read the rows again.
    QModelIndex cell;
    for (const OpenedEditor& e : std::as_const(m_editors))
        if (e.editor == editor)
            cell = e.cell;
    const bool newRow = m_model->isInsertRow(cell.row());
    const int refused = m_model->refusedInputs();
    // The boxes the value brings up wait until the commit has returned: their
    // event loop would run while the view still works on the editor, which
    // closing editors and moving focus may delete meanwhile. Under a hold of
    // the caller's (the program's end settling its windows) they go there.
    std::vector<std::function<void()>> boxes;
    {
        std::optional<HeldPrompts> later;
        if (!HeldPrompts::current())
            later.emplace();
        const QScopedValueRollback committing(m_committing, written);
        QTableView::commitData(editor);
        if (later)
            if (std::function<void()> told = later->take(this))
                boxes.push_back(std::move(told));
    }
    const bool refusedNow = m_model->refusedInputs() != refused;
    for (auto& box : boxes)
        m_held.boxes.push_back(std::move(box));
    if (refusedNow) {
        m_held.refused = true;
        m_held.row = cell.row();
        m_held.newRow = newRow;
        m_held.field = m_model->fieldAt(cell.column());
        m_held.typed.reset();
        if (const auto* line = qobject_cast<const QLineEdit*>(written.data());
            line && !m_model->refusalKeptValue())
            m_held.typed = line->text();
        // The click that left the editor comes next in the same event, a
        // later one after the queue has run.
        m_inputJustRefused = true;
        QMetaObject::invokeMethod(
            this, [this] { m_inputJustRefused = false; }, Qt::QueuedConnection);
    }
    if ((refusedNow || !boxes.empty()) && !std::exchange(m_tellQueued, true))
        QMetaObject::invokeMethod(this, &DataGrid::tellHeldBoxes, Qt::QueuedConnection);
    // A close asked for while the value was written (Enter's own, queued
    // before a picker of the rules ran) comes now.
    if (const auto hint = std::exchange(m_closeAfterCommit, std::nullopt); hint && written)
        closeEditor(written, *hint);
}

void DataGrid::tellHeldBoxes() {
    m_tellQueued = false;
    HeldBoxes held = std::exchange(m_held, {});
    const QPointer<DataGrid> self(this);
    for (const auto& box : held.boxes) {
        box();
        // The window may have gone while a box waited for the user.
        if (!self)
            return;
    }
    if (!held.refused)
        return;
    held.boxes.clear();
    m_returnTo = std::move(held);
    returnWhenActive();
}

void DataGrid::returnWhenActive() {
    if (!m_returnTo)
        return;
    // The window comes to the front again after the box, and what it does
    // then (its rows read again) comes first.
    QWidget* shown = window();
    if (!shown->isActiveWindow()) {
        shown->installEventFilter(this);
        return;
    }
    const HeldBoxes held = *std::exchange(m_returnTo, std::nullopt);
    returnToRefusedCell(held);
}

bool DataGrid::eventFilter(QObject* watched, QEvent* event) {
    if (givesUpRefusedRow(watched, event))
        return true;
    if (watched == window() && event->type() == QEvent::WindowActivate) {
        watched->removeEventFilter(this);
        QMetaObject::invokeMethod(this, &DataGrid::returnWhenActive, Qt::QueuedConnection);
    }
    return QTableView::eventFilter(watched, event);
}

void DataGrid::returnToRefusedCell(const HeldBoxes& held) {
    // The refused cell's row is the cursor's still, unless it went meanwhile
    // (a new row dropped, the cursor moved by another way out).
    table::Table& t = m_source.table();
    const int column = m_model->columnOf(held.field);
    const int row = m_model->cursorRow();
    const bool newRow = t.isOpen() && t.state() == table::TableState::Insert;
    if (!isVisible() || !isEnabled() || !t.isOpen() || column < 0 || row < 0 ||
        row >= m_model->rowCount() || newRow != held.newRow || (!newRow && row != held.row))
        return;
    const QModelIndex cell = m_model->index(row, column);
    // An editor that the way out of the refused cell opened in the next one
    // holds nothing typed yet.
    const QList<OpenedEditor> opened = m_editors;
    for (const OpenedEditor& e : opened)
        if (e.editor && e.cell != cell && holdsEditor(e.editor))
            QTableView::closeEditor(e.editor, QAbstractItemDelegate::NoHint);
    setFocus();
    m_following = true;
    setCurrentIndex(cell);
    m_following = false;
    if (!(m_model->flags(cell) & Qt::ItemIsEditable))
        return;
    if (!indexWidget(cell))
        edit(cell, QAbstractItemView::AllEditTriggers, nullptr);
    if (auto* line = qobject_cast<QLineEdit*>(indexWidget(cell))) {
        if (held.typed)
            line->setText(*held.typed);
        line->setModified(false);
        line->selectAll();
        m_refusedEditor = line;
        line->installEventFilter(this);
    }
}

bool DataGrid::givesUpRefusedRow(QObject* editor, QEvent* event) {
    if (event->type() != QEvent::KeyPress || editor != m_refusedEditor)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Delete ||
        (key->modifiers() != Qt::NoModifier && key->modifiers() != Qt::ControlModifier))
        return false;
    // Once the user types into the cell again the keys edit his text, and
    // so they do in a row holding something else he typed.
    auto* line = static_cast<QLineEdit*>(m_refusedEditor.data());
    table::Table& t = m_source.table();
    if (line->isModified() || !holdsEditor(line) || !t.isOpen() || !UntouchedNewRow(t))
        return false;
    m_refusedEditor = nullptr;
    QTableView::closeEditor(line, QAbstractItemDelegate::RevertModelCache);
    guarded(this, [&] {
        if (t.isOpen() && t.state() == table::TableState::Insert)
            t.cancel();
    });
    m_source.notifyViewChanged();
    setFocus();
    return true;
}

void DataGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    if (!holdsEditor(editor))
        return;
    if (editor == m_committing) {
        m_closeAfterCommit = hint;
        return;
    }
    // Typed into again after the refusal: the first Esc takes back only that
    // typing, as in any cell, and the next one the entry.
    const auto* line = qobject_cast<QLineEdit*>(editor);
    const bool typedAgain = editor == m_refusedEditor && line && line->isModified();
    QTableView::closeEditor(editor, hint);
    // Esc in a cell after a refused entry drops the entry, as Esc in the grid
    // would: the record shows its stored values again at the first Esc.
    table::Table& t = m_source.table();
    if (hint == QAbstractItemDelegate::RevertModelCache && !typedAgain && t.isOpen() &&
        EntryRefused(t))
        guarded(this, [&] {
            t.cancel();
            m_source.notifyRecordChanged();
        });
}

void DataGrid::takeFocusFromDroppedEditor() {
    // A cell editor dropped with its row hides but keeps the focus: what the
    // user types next would go nowhere.
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !isVisible() || holdsEditor(focus))
        return;
    for (const OpenedEditor& e : m_editors)
        if (e.editor == focus) {
            setFocus();
            return;
        }
}

void DataGrid::setGridColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::Base, color);
    setPalette(p);
}

QString DataGrid::selectedField() const {
    return m_model->fieldAt(currentIndex().column());
}

bool DataGrid::selectField(const QString& field) {
    const int column = m_model->columnOf(field);
    if (column < 0)
        return false;
    const int row = currentIndex().isValid() ? currentIndex().row() : m_model->cursorRow();
    m_following = true;
    setCurrentIndex(m_model->index(std::max(row, 0), column));
    m_following = false;
    return true;
}

void DataGrid::commitEdit() {
    if (state() != QAbstractItemView::EditingState)
        return;
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void DataGrid::cancelEdit() {
    if (state() != QAbstractItemView::EditingState)
        return;
    if (QWidget* editor = indexWidget(currentIndex()))
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

void DataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (m_following || !current.isValid() || current.row() == previous.row())
        return;
    // The rows changed under an open cell editor (its value posted the row)
    // and the view picked a row of its own: the table stays where it is and
    // the selection comes back to it.
    if (!previous.isValid() && state() == QAbstractItemView::EditingState) {
        QMetaObject::invokeMethod(this, &DataGrid::followCursor, Qt::QueuedConnection);
        return;
    }
    table::Table& t = m_source.table();
    if (m_model->isInsertRow(current.row()) || current.row() == m_model->cursorRow())
        return;
    // The value the click refused as it left its cell was told: the record
    // is not stored again, the selection goes back to it.
    if (std::exchange(m_inputJustRefused, false)) {
        followCursor();
        return;
    }
    // Leaving the row posts its changes; when the table refuses, the
    // selection goes back to the record still being edited. The post may
    // give the rows another order (a new line sorts in by its number), so
    // the cursor goes to the record that was clicked, not to its old row.
    const table::Bookmark clicked{m_source.rows().rowId(current.row()), true};
    bool gone = false;
    bool shifted = false;
    const bool moved = guarded(this, [&] {
        if (t.isEditing())
            t.post();
        if (t.bookmarkValid(clicked)) {
            t.gotoBookmark(clicked);
            // Records added or deleted before it elsewhere give the record
            // another number than its row: the grid would mark the wrong row
            // as current, and the next Down or Up would skip one.
            shifted = t.recNo() != current.row() + 1;
        } else if (clicked.rowId != 0) {
            gone = true;
        } else {
            t.setRecNo(current.row() + 1);
        }
    });
    if (gone || shifted) {
        // When the record behind the row is gone, as when another workstation
        // deleted it, the row's number now belongs to another record, which
        // the user never chose: the cursor stays. Either way the rows are
        // read again; not here, amid the view's own handling of the click.
        m_rowsOutOfDate = true;
        QMetaObject::invokeMethod(this, &DataGrid::readOutOfDateRows, Qt::QueuedConnection);
        return;
    }
    if (!moved)
        followCursor();
}

void DataGrid::readOutOfDateRows() {
    if (!std::exchange(m_rowsOutOfDate, false))
        return;
    guarded(this, [&] { m_source.refresh(); });
    followCursor();
}

// The release of the click (or the next key) on a stale row may come before
// the rows are read again: as a click or a double click on the old row it
// would reach the list's handlers while the cursor is still on the previous
// record, and they would act on that one.
void DataGrid::mouseReleaseEvent(QMouseEvent* event) {
    readOutOfDateRows();
    // A click on a check box the user may not change is told, as Space is.
    const QPoint at = event->position().toPoint();
    const QModelIndex cell = indexAt(at);
    if (event->button() == Qt::LeftButton && refusedByRightsAt(cell) && onCheckBox(cell, at)) {
        QTableView::mouseReleaseEvent(event);
        tellRefusal(cell);
        return;
    }
    QTableView::mouseReleaseEvent(event);
}

bool DataGrid::refusedByRightsAt(const QModelIndex& cell) const {
    return cell.isValid() && m_source.table().isOpen() && m_model->takesInput(cell) &&
           !m_model->marksHere(cell) && m_source.refusedByRights(m_model->actionAt(cell));
}

void DataGrid::tellRefusal(const QModelIndex& cell) {
    guarded(this, [&] {
        // A mark is refused naming what marking needs.
        if (m_model->actionAt(cell) == EditAction::Edit &&
            m_source.isMarkField(m_model->fieldAt(cell.column())))
            m_source.requireMarking();
        m_source.requireAllowed(m_model->actionAt(cell));
    });
}

bool DataGrid::onCheckBox(const QModelIndex& cell, const QPoint& point) const {
    if (!cell.data(Qt::CheckStateRole).isValid())
        return false;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(cell);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    return style()
        ->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this)
        .contains(point);
}

void DataGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    readOutOfDateRows();
    QTableView::mouseDoubleClickEvent(event);
}

void DataGrid::sourceGone() {
    setModel(nullptr);
    // A disabled grid gets no keys or clicks, so nothing reaches the freed source.
    setEnabled(false);
}

void DataGrid::keyPressEvent(QKeyEvent* event) {
    readOutOfDateRows();
    if (state() != QAbstractItemView::EditingState) {
        table::Table& t = m_source.table();
        if (event->key() == Qt::Key_Insert && event->modifiers() == Qt::NoModifier) {
            guarded(this, [&] { m_source.insert(); });
            return;
        }
        if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::ControlModifier) {
            guarded(this, [&] { m_source.deleteRecord(); });
            return;
        }
        // Typing into a cell that takes input, but not from this user: he
        // learns why nothing is typed.
        const QModelIndex cell = currentIndex();
        if (!event->text().isEmpty() && event->text().at(0).isPrint() &&
            !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
            refusedByRightsAt(cell)) {
            tellRefusal(cell);
            return;
        }
        // Plain Entf deletes nothing: the user learns what would, or why
        // nothing may be deleted here.
        if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier && t.isOpen() &&
            !t.isEmpty()) {
            guarded(this, [&] {
                m_source.requireAllowed(EditAction::Delete);
                showInfo(this, QStringLiteral("Einen Datensatz löschen Sie mit Strg+Entf."));
            });
            return;
        }
        if (event->key() == Qt::Key_Escape && t.isEditing()) {
            guarded(this, [&] { t.cancel(); });
            return;
        }
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && t.isEditing()) {
            guarded(this, [&] { t.post(); });
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

} // namespace widgets
