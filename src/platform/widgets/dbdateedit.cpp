#include "platform/widgets/dbdateedit.h"

#include "platform/table/field.h"
#include "platform/widgets/fieldlink.h"
#include "platform/widgets/readonlylook.h"
#include "platform/widgets/userprompts.h"

#include <QAction>
#include <QKeyEvent>
#include <QStyle>

namespace widgets {

namespace {

DatePicker& installedPicker() {
    static DatePicker picker;
    return picker;
}

} // namespace

void setDatePicker(DatePicker picker) {
    installedPicker() = std::move(picker);
}

bool hasDatePicker() {
    return bool(installedPicker());
}

DbDateEdit::DbDateEdit(DataSource& source, const QString& field, QWidget* parent)
    : QLineEdit(parent), m_link(new FieldLink(source, field, this)) {
    m_link->setTypingHeld([this] { return isModified() && !isReadOnly(); });
    setPlaceholderText(QStringLiteral("TT.MM.JJJJ"));
    setMaxLength(10);
    m_calendarAction = addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                 QLineEdit::TrailingPosition);
    m_calendarAction->setToolTip(QStringLiteral("Kalender (Alt+K)"));
    connect(m_calendarAction, &QAction::triggered, this, &DbDateEdit::showCalendar);
    // A refusal is told once the focus change or the key that ended the
    // editing is through, and the box then takes the focus back.
    connect(this, &QLineEdit::editingFinished, this,
            [this] { FinishEditing(*this, [this] { return !commit(); }); });
    m_link->setRefresh([this] {
        const table::Field* f = m_link->field();
        setText(f && !f->isNull() ? f->asDate().toString(QStringLiteral("dd.MM.yyyy")) : QString());
        const bool editable = m_link->editable();
        setReadOnly(!editable);
        ShowReadOnlyState(*this, m_link->field() && !editable);
        m_calendarAction->setVisible(hasDatePicker());
        m_calendarAction->setEnabled(editable);
        setEnabled(f != nullptr);
        setModified(false);
    });
}

bool DbDateEdit::commit() {
    if (!isModified() || isReadOnly())
        return true;
    setModified(false);
    return m_link->write(text());
}

bool DbDateEdit::commitPending() {
    return commit();
}

bool DbDateEdit::showCalendar() {
    if (isReadOnly() || !hasDatePicker())
        return false;
    // A date typed but not yet written goes first, so the calendar starts on it.
    commit();
    if (isReadOnly())
        return false;
    // A copy: the picker may be replaced while its calendar is open.
    const DatePicker picker = installedPicker();
    return picker(*this);
}

namespace {

bool isCalendarKey(const QKeyEvent* event) {
    return event->key() == Qt::Key_K && event->modifiers() == Qt::AltModifier;
}

} // namespace

bool DbDateEdit::event(QEvent* event) {
    // Alt+K belongs to the field, not to a menu or button of the form.
    if (event->type() == QEvent::ShortcutOverride && hasDatePicker() &&
        isCalendarKey(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

void DbDateEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    if (hasDatePicker() && !isReadOnly()) {
        event->accept();
        showCalendar();
        return;
    }
    QLineEdit::mouseDoubleClickEvent(event);
}

void DbDateEdit::keyPressEvent(QKeyEvent* event) {
    if (isCalendarKey(event) && hasDatePicker()) {
        event->accept();
        showCalendar();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace widgets
