#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

namespace table {
class Table;
}

namespace widgets {

class RowReader;

enum class EditAction { Edit, Insert, Delete };

// Asked before a widget changes, adds or deletes a record; the rights module
// installs one that consults the user's rights for the form's function.
using RightsCheck = std::function<bool(EditAction)>;

// The refusal of a list that never takes the action ("In dieser Liste werden
// keine Datensätze gelöscht."): it asks for nothing but another action, so it
// is no fault of the database and the log does not keep it.
[[noreturn]] void RefuseInThisList(EditAction action);

class DataSource;

// The rights of every data source that has no check of its own: the program
// installs the rights of the function of the window its widgets show in, so
// that a grid or field nobody declared is closed to a user without them.
// Without them installed such a source allows everything.
struct DefaultRights {
    std::function<bool(const DataSource&, EditAction)> allows;
    // Says why and ends the action (raises).
    std::function<void(const DataSource&, EditAction)> refuse;
};

// The link between one table object and the widgets that show it: turns the
// table's events into signals, answers whether editing is allowed (read-only
// table, rights) and reads rows for grids without moving the cursor.
// A data source must be destroyed before its table.
class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(table::Table& table, QObject* parent = nullptr);
    ~DataSource() override;

    table::Table& table() const { return m_table; }

    void setRightsCheck(RightsCheck check);
    bool hasRightsCheck() const { return bool(m_rights); }
    static void setDefaultRights(DefaultRights rights);
    // The rights changed (a login, a window given its function): every
    // source tells its widgets to ask again.
    static void rightsChanged();
    // The data sources alive: all of them, or those of one table object.
    static QList<DataSource*> all();
    // The window whose box or grid began the record the table holds being
    // added or changed; nullptr when the program began it, or none is.
    static const QWidget* entryWindow(table::Table& t);
    static QList<DataSource*> sourcesOf(table::Table& table);

    // A widget that shows this source's records; the first one still alive
    // tells in which window the source lives.
    void bindWidget(QWidget* widget);
    QWidget* boundWidget() const;
    // Says why the rights deny an action and ends it (raises); without one a
    // denied action raises a general message. Asked before the read-only
    // test, so that a user without the right learns that, not the table's state.
    void setRightsRefusal(std::function<void(EditAction)> refusal) {
        m_refusal = std::move(refusal);
    }
    // The source's own check, else the default rights; and the table's state.
    bool allows(EditAction action) const;
    bool mayEdit() const;
    bool mayInsert() const;
    bool mayDelete() const;
    // Raises saying why the action is not allowed now; nothing when it is.
    void requireAllowed(EditAction action) const;
    // Whether the action is refused for want of a right (the default
    // rights, or a check of its own that says why), not for the table's
    // state or because the list never takes it.
    bool refusedByRights(EditAction action) const;
    // A detail's record belongs to the master's current record: while the
    // master shows none (empty, or filtered to nothing) no detail record is
    // started, and the text says why. Tables without a master always may.
    bool masterHasRecord() const;
    void setNoMasterText(const QString& text) { m_noMasterText = text; }

    // Typing into a bound widget starts editing the record (on by default).
    void setAutoEdit(bool autoEdit) { m_autoEdit = autoEdit; }
    bool autoEdit() const { return m_autoEdit; }

    // A list's mark: a field whose change alone is no change of the record.
    // A user who may mark (`allows`) sets it in a grid where he may not
    // edit, each mark stored at once, also while the table is read-only for
    // want of the edit right; `refuse` says why another may not (raises).
    struct Marking {
        QString field;
        std::function<bool()> allows;
        std::function<void()> refuse;
    };
    void setMarking(Marking marking) { m_marking = std::move(marking); }
    bool isMarkField(const QString& field) const;
    // Whether the mark field takes the user's marks now.
    bool mayMark() const;
    // Raises saying why the user may not mark; nothing when he may.
    void requireMarking() const;
    // Runs `write`, which writes only marks of the table, after refusing a
    // user who may not mark; a table read-only for want of the edit right
    // takes them all the same.
    void writeMarks(const std::function<void()>& write);
    // The current record's mark set and stored; the widgets hear of it.
    void writeMark(const QVariant& value);

    // Puts the table into edit mode for a widget's change; raises with a German
    // message when the table is read-only or the rights deny it.
    void startEdit();
    // Refuses now what startEdit would refuse (a missing right, a list that
    // takes nothing, no master record), before a picker asks for the value.
    void requireEditStart() const;
    void insert();
    void deleteRecord(); // asks for confirmation first; false answers abort silently
    // Replaces the question before a delete (grid, navigator) with the
    // form's own guard, which raises to stop the delete; empty: the question.
    void setDeleteGuard(std::function<void()> guard) { m_deleteGuard = std::move(guard); }

    // Reads the table again (others' changes) and tells the widgets.
    void refresh();
    // For code that changed the table without an event the widgets see:
    // field values set by a rule, an index or filter changed before first().
    void notifyRecordChanged();
    void notifyViewChanged();
    // A change typed into a widget was refused because its record is no
    // longer stored (deleted at another workstation), and the user was told.
    void notifyRecordGone() { Q_EMIT recordGone(); }

    RowReader& rows() { return *m_rows; }

    // While disabled (counted, see ControlsDisabled) the widgets hear nothing,
    // so a loop over the table does not repaint them row by row; enabling
    // again brings them up to date at once.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disabled > 0; }

Q_SIGNALS:
    // The current record's values may differ.
    void recordChanged();
    // Browse, edit, insert or closed; or the rights changed.
    void stateChanged();
    // The set or the order of the rows may differ.
    void viewChanged();
    // A change was refused because the record is gone (told already): its
    // window drops what it holds of the record rather than offer it again.
    void recordGone();

private:
    friend class TableControlsDisabled;
    struct Hub;
    static std::shared_ptr<Hub> hubOf(table::Table& table);
    static QHash<table::Table*, std::weak_ptr<Hub>>& hubs();
    void scrolled();
    void noteEntryBegun();
    [[noreturn]] void refuse(EditAction action) const;
    void deliver(void (DataSource::*member)());

    table::Table& m_table;
    std::weak_ptr<Hub> m_hub;
    std::unique_ptr<RowReader> m_rows;
    RightsCheck m_rights;
    std::vector<QPointer<QWidget>> m_widgets;
    std::function<void(EditAction)> m_refusal;
    std::function<void()> m_deleteGuard;
    Marking m_marking;
    QString m_noMasterText;
    bool m_autoEdit = true;
    QString m_viewSignature;
    int m_disabled = 0;
    bool m_missed = false;
};

class ControlsDisabled {
public:
    explicit ControlsDisabled(DataSource& source) : m_source(source) { source.disableControls(); }
    ~ControlsDisabled() { m_source.enableControls(); }
    ControlsDisabled(const ControlsDisabled&) = delete;
    ControlsDisabled& operator=(const ControlsDisabled&) = delete;

private:
    DataSource& m_source;
};

// Every data source of a table hears nothing while it lives, so a data run
// through the table object itself does not repaint the forms on it record by
// record; afterwards they are brought up to date at once.
class TableControlsDisabled {
public:
    explicit TableControlsDisabled(table::Table& table);
    ~TableControlsDisabled();
    TableControlsDisabled(const TableControlsDisabled&) = delete;
    TableControlsDisabled& operator=(const TableControlsDisabled&) = delete;

private:
    std::vector<QPointer<DataSource>> m_sources;
};

} // namespace widgets
