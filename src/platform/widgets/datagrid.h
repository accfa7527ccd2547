#pragma once

#include "platform/widgets/datagridmodel.h"

#include <QList>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTableView>
#include <functional>
#include <optional>
#include <vector>

namespace widgets {

class DataSource;

// A grid over a data source: the selected row is the table's current record
// both ways; edits post when the cursor leaves the row, on Enter outside a
// cell editor, or through a navigator. Insert adds a record, Ctrl+Delete
// deletes one, Escape cancels. A title click is offered to the sorting hook.
// A cell editor writes its text only while it edits a cell of the grid: once
// its record has been written or dropped, what it holds goes into no record.
// What a cell's value brings up (its refusal) is shown once the commit has
// returned, and the focus then goes back to the refused cell with its text
// selected; a cell left for another window keeps its editor and its typing.
// There, in a new row holding nothing else and before anything is typed
// again, Entf and Ctrl+Entf let the row go, as Esc does.
class DataGrid : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(DataSource& source, QWidget* parent = nullptr);
    ~DataGrid() override;

    using QTableView::edit;

    DataSource& source() const { return m_source; }
    DataGridModel& gridModel() const { return *m_model; }
    void setColumns(const QList<GridColumn>& columns);

    // Moves the selection to the table's current record.
    void followCursor();
    // Writes the text of an open cell editor into the record and closes the
    // editor, as leaving the cell would: a post by shortcut then takes it.
    void commitEdit();
    // Closes an open cell editor without writing its text.
    void cancelEdit();
    // The data source goes before the grid (its window's members before the
    // window's children): the grid shows nothing from then on and asks the
    // source no more, also while the window hides it.
    void sourceGone();
    // A cell's value was refused as its editor was left, within the event
    // that left it (a click on a button that takes the focus): what the
    // click would do acts on a record whose entry was just refused.
    bool inputJustRefused() const { return m_inputJustRefused; }

    // The grid's background colour.
    void setGridColor(const QColor& color);
    // The field of the selected column, and choosing the column by its field
    // (without regard to case); false when the grid does not show the field.
    QString selectedField() const;
    bool selectField(const QString& field);

Q_SIGNALS:
    void titleClicked(int column, const QString& field);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A cell that takes input, though not from this user: what he types or
    // clicks there is refused with the reason.
    bool refusedByRightsAt(const QModelIndex& cell) const;
    void tellRefusal(const QModelIndex& cell);
    // Whether the point lies on the check box drawn in a boolean cell.
    bool onCheckBox(const QModelIndex& cell, const QPoint& point) const;
    void applyWidths();
    void takeFocusFromDroppedEditor();
    void readOutOfDateRows();
    // Whether the editor still edits a cell of this grid.
    bool holdsEditor(QWidget* editor) const;
    // Shows what the commits of cells kept to tell, then takes the user back
    // to the cell whose value was refused, if its entry still waits.
    void tellHeldBoxes();
    struct HeldBoxes;
    // Once the window is active again.
    void returnWhenActive();
    void returnToRefusedCell(const HeldBoxes& held);
    // Entf or Ctrl+Entf in the editor the grid put back on a refused cell of
    // a new row that holds nothing else typed, before anything is typed there
    // again: the row goes, as the Entf of a row begun and left.
    bool givesUpRefusedRow(QObject* editor, QEvent* event);

    DataSource& m_source;
    DataGridModel* m_model;
    bool m_following = false;
    bool m_rowsOutOfDate = false; // a row chosen showed they are to be read again
    // A cell's value was refused as its editor was left, within the event
    // that left it (a click on another row): that click does not store the
    // record again, which would only repeat the refusal.
    bool m_inputJustRefused = false;
    // The cell editors opened, with the cell each was opened on.
    struct OpenedEditor {
        QPointer<QWidget> editor;
        QPersistentModelIndex cell;
    };
    QList<OpenedEditor> m_editors;
    // What the commits of cells brought up, to be told after them.
    struct HeldBoxes {
        std::vector<std::function<void()>> boxes;
        bool refused = false;
        // The refused cell: its row (or the new row) and its field.
        int row = -1;
        bool newRow = false;
        QString field;
        // The refused text, when the field did not keep its value instead.
        std::optional<QString> typed;
    };
    HeldBoxes m_held;
    bool m_tellQueued = false;
    // The refused cell the focus goes back to when the window is active again.
    std::optional<HeldBoxes> m_returnTo;
    // The editor opened again on the refused cell.
    QPointer<QWidget> m_refusedEditor;
    // The editor whose value is being written, and how it is to close once
    // that has returned: a window its rules open meanwhile (a picker) runs an
    // event loop, in which nothing may take the editor from under the write.
    QPointer<QWidget> m_committing;
    std::optional<QAbstractItemDelegate::EndEditHint> m_closeAfterCommit;
};

} // namespace widgets
