#pragma once

#include <QDoubleSpinBox>

namespace widgets {

class DataSource;
class FieldLink;

// A number field with up/down steps; the range follows the field's type
// (-32768 to 32767 for a Smallint), whole-number fields show no decimals.
// The value is written when editing ends.
class DbSpinEdit : public QDoubleSpinBox {
    Q_OBJECT
public:
    DbSpinEdit(DataSource& source, const QString& field, QWidget* parent = nullptr);
    FieldLink& link() const { return *m_link; }

    QString textFromValue(double value) const override;
    // Writes a number typed and not yet written; false when it was refused
    // (told).
    bool commitPending();
    // Whether the box holds a number typed or stepped to and not yet written.
    bool holdsTyping() const;

private:
    bool commit();
    FieldLink* m_link;
    bool m_changed = false;
};

} // namespace widgets
