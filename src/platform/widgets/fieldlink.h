#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

namespace table {
class Field;
}

namespace widgets {

class DataSource;

// Binds one widget to one field of a data source: tells the widget when to
// show the field again and whether it may change it, and writes the user's
// values through the table object. A value the field cannot take is refused
// with a message before the record is touched, so nothing is half-posted.
class FieldLink : public QObject {
    Q_OBJECT
public:
    FieldLink(DataSource& source, const QString& fieldName, QWidget* widget);

    DataSource& source() const { return m_source; }
    const QString& fieldName() const { return m_fieldName; }
    // The field of the current record; nullptr while the table is closed or
    // has no such field.
    table::Field* field() const;
    // True when a record can be changed now: the table is open, the field is
    // stored, and the table and the rights allow it.
    bool editable() const;

    // Writes a user's value; an unchanged value starts no edit. False (after a
    // message) when refused; the widget should then show the field again.
    bool write(const QVariant& value);
    // The last write was refused because another workstation holds the
    // record: the widget shows the stored value again and keeps nothing of
    // the input.
    bool lockedOut() const { return m_lockedOut; }
    // The last write was refused because the record is no longer stored
    // (another workstation deleted it): nothing of the input is kept either,
    // and nothing is to act on the record after the one message; the data
    // source has told its window (DataSource::recordGone).
    bool recordGone() const { return m_recordGone; }
    // The last write was refused and the record kept the field's value (a
    // number or a reference its rules refused, told and put back): the widget
    // shows the field again rather than keep the typed text, and the action
    // the input was taken for stops.
    bool valueKept() const { return m_valueKept; }

    // A text field whose value a file format cuts to the field's size: a
    // longer text is refused with this message, which says why, before the
    // record is touched. Empty (the default): the table's own refusal.
    void setTooLongText(const QString& text) { m_tooLongText = text; }
    const QString& tooLongText() const { return m_tooLongText; }

    // Called whenever the widget should show the field again; `loading()` is
    // true meanwhile so change signals of the widget can be told apart.
    void setRefresh(std::function<void()> refresh);
    bool loading() const { return m_loading; }
    // Shows the field again, dropping what the widget holds typed.
    void refresh();
    // Whether the widget holds typing its field has not taken yet. While it
    // does, a notice of its data source that leaves the record, its state
    // and the field's value as the widget showed them (another window
    // opening, which may change what the user may do, or a rule reading
    // another record) keeps the typing: it waits in the widget for the user.
    void setTypingHeld(std::function<bool()> holdsTyping);

private:
    // What the widget shows: the record, its state and the field's value.
    struct Shown {
        bool open = false;
        int state = 0;
        qint64 rowId = 0;
        QVariant value;
        bool operator==(const Shown& other) const = default;
    };
    Shown shownNow() const;
    // A notice of the data source.
    void sourceChanged();
    void writeChecked(const QVariant& typed);

    DataSource& m_source;
    QString m_fieldName;
    QWidget* m_widget;
    std::function<void()> m_refresh;
    std::function<bool()> m_holdsTyping;
    QString m_tooLongText;
    Shown m_shown;
    bool m_loading = false;
    bool m_lockedOut = false;
    bool m_recordGone = false;
    bool m_valueKept = false;
};

} // namespace widgets
