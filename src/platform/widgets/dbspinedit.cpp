/*
 * Edits a numeric field through a FieldLink. The link's refresh sets the places, range, value and
 * read-only look from the field's type. A user change raises m_changed, and commit turns that flag
 * into a single write. Writes happen when editing finishes; commitPending lets callers flush
 * digits still in the box first.
 */
#include "platform/widgets/dbspinedit.h"

#include "platform/table/field.h"
#include "platform/widgets/fieldlink.h"
#include "platform/widgets/readonlylook.h"
#include "platform/widgets/userprompts.h"

#include <QLineEdit>
#include <limits>

namespace widgets {

DbSpinEdit::DbSpinEdit(DataSource& source, const QString& field, QWidget* parent)
    : QDoubleSpinBox(parent), m_link(new FieldLink(source, field, this)) {
    m_link->setTypingHeld([this] { return holdsTyping(); });
    setLocale(QLocale(QLocale::German, QLocale::Germany));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Without keyboard tracking, valueChanged fires only once typing is read (Return, focus loss,
    // interpretText), not at each keystroke. That is why holdsTyping also asks the line edit.
    setKeyboardTracking(false);
    connect(this, &QDoubleSpinBox::valueChanged, this, [this] {
        // Values set by the refresh while the link is loading must not count as the user's change,
        // or an untouched record would be written back.
        if (!m_link->loading())
            m_changed = true;
    });
    // A refusal is told once the focus change or the key that ended the
    // editing is through, and the box then takes the focus back.
    connect(this, &QDoubleSpinBox::editingFinished, this,
            [this] { FinishEditing(*this, [this] { return !commit(); }); });
    m_link->setRefresh([this] {
        const table::Field* f = m_link->field();
        // No field, or a type not listed below, keeps two places and a range of plus or minus
        // 1e12.
        int places = 2;
        double low = -1e12, high = 1e12;
        if (f) {
            switch (f->type()) {
            case table::FieldType::Smallint:
                places = 0;
                low = std::numeric_limits<qint16>::min();
                high = std::numeric_limits<qint16>::max();
                break;
            case table::FieldType::Integer:
            case table::FieldType::AutoInc:
                places = 0;
                low = std::numeric_limits<qint32>::min();
                high = std::numeric_limits<qint32>::max();
                break;
            default:
                break;
            }
        }
        // Places and range are set before the value, so the value is rounded and clamped to this
        // field's limits, not to the previous field's.
        setDecimals(places);
        setRange(low, high);
        setValue(f ? f->asFloat() : 0.0);
        setReadOnly(!m_link->editable());
        ShowReadOnlyState(*this, m_link->field() && isReadOnly());
        setEnabled(f != nullptr);
        // The flag is cleared last, so the refresh itself never leaves a pending write.
        m_changed = false;
    });
}

QString DbSpinEdit::textFromValue(double value) const {
    // In the German locale, 1234.5 with two places would read "1.234,50"; removing the group
    // separator shows "1234,50".
    return locale().toString(value, 'f', decimals()).remove(locale().groupSeparator());
}

bool DbSpinEdit::commit() {
    if (!m_changed || isReadOnly())
        return true;
    m_changed = false;
    // Zero places only arise for whole-number types, so the value goes out as an integer: 42.0 is
    // written as 42.
    return m_link->write(decimals() == 0 ? QVariant(qint64(value())) : QVariant(value()));
}

bool DbSpinEdit::holdsTyping() const {
    // isModified catches digits typed but not yet read by the box, which have not raised
    // m_changed.
    return !isReadOnly() && (m_changed || lineEdit()->isModified());
}

bool DbSpinEdit::commitPending() {
    // Typed digits count only once the box has read them.
    if (!isReadOnly())
        interpretText();
    // interpretText has already raised m_changed through valueChanged if the typed number differs,
    // so commit sees it.
    return commit();
}

} // namespace widgets
