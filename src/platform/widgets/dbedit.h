#pragma once

#include <QLineEdit>

namespace widgets {

class DataSource;
class FieldLink;

// A one-line edit of a field; the value is written when editing ends (Enter
// or leaving the box). A number field shows its value without thousands
// separators while the user is in the box, entered with the whole text
// selected, by click or by key, so what the user types replaces it. A refused value stays in the
// box, with the focus, for correcting; Escape brings the field's value back.
class DbEdit : public QLineEdit {
    Q_OBJECT
public:
    DbEdit(DataSource& source, const QString& field, QWidget* parent = nullptr);
    FieldLink& link() const { return *m_link; }
    // Keeps the edit read-only through every change of the table's state.
    void setAlwaysReadOnly(bool on);
    bool isAlwaysReadOnly() const { return m_alwaysReadOnly; }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void commit();
    bool isNumberField() const;
    FieldLink* m_link;
    bool m_alwaysReadOnly = false;
    bool m_committing = false;
    bool m_selectOnRelease = false;
};

} // namespace widgets
