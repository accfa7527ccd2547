#include "platform/widgets/fieldlink.h"

#include "platform/table/table.h"
#include "platform/table/tableerror.h"
#include "platform/table/values.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/pendinginputguard.h"
#include "platform/widgets/refusedentry.h"
#include "platform/widgets/typedinput.h"
#include "platform/widgets/userprompts.h"

#include <QWidget>

namespace widgets {

FieldLink::FieldLink(DataSource& source, const QString& fieldName, QWidget* widget)
    : QObject(widget), m_source(source), m_fieldName(fieldName), m_widget(widget) {
    InstallPendingInputGuard();
    source.bindWidget(widget);
    connect(&source, &DataSource::recordChanged, this, &FieldLink::sourceChanged);
    connect(&source, &DataSource::stateChanged, this, &FieldLink::sourceChanged);
}

table::Field* FieldLink::field() const {
    table::Table& t = m_source.table();
    return t.isOpen() ? t.findField(m_fieldName) : nullptr;
}

bool FieldLink::editable() const {
    const table::Field* f = field();
    if (!f || f->isCalculated() || f->type() == table::FieldType::AutoInc)
        return false;
    table::Table& t = m_source.table();
    if (t.state() == table::TableState::Insert || t.isEmpty())
        return m_source.mayInsert();
    return m_source.mayEdit();
}

void FieldLink::setRefresh(std::function<void()> refresh) {
    m_refresh = std::move(refresh);
    this->refresh();
}

void FieldLink::setTypingHeld(std::function<bool()> holdsTyping) {
    m_holdsTyping = std::move(holdsTyping);
}

FieldLink::Shown FieldLink::shownNow() const {
    const table::Table& t = m_source.table();
    const table::Field* f = field();
    if (!f)
        return {};
    return {true, int(t.state()), t.bookmark().rowId,
            f->isNull() ? QVariant() : table::toStored(f->def(), f->value())};
}

void FieldLink::sourceChanged() {
    if (m_holdsTyping && m_holdsTyping() && editable() && shownNow() == m_shown)
        return;
    refresh();
}

void FieldLink::refresh() {
    if (!m_refresh)
        return;
    m_shown = shownNow();
    m_loading = true;
    try {
        m_refresh();
    } catch (...) {
        m_loading = false;
        throw;
    }
    m_loading = false;
}

bool FieldLink::write(const QVariant& typed) {
    m_lockedOut = false;
    m_recordGone = false;
    m_valueKept = false;
    const bool ok = guarded(m_widget, [&] {
        try {
            writeChecked(typed);
        } catch (const table::TableError& e) {
            m_valueKept = e.keepsValue();
            if (e.kind() == table::TableError::RecordLocked) {
                // The holder may change the record meanwhile: what was typed
                // over the value shown is not kept to be stored later.
                m_lockedOut = true;
                throw DbError(e.message() +
                              QStringLiteral("\rIhre Eingabe wurde nicht übernommen."));
            }
            // Typed over a record that is gone: it has nowhere to go.
            if (e.kind() == table::TableError::RecordDeleted)
                m_recordGone = true;
            // Typed into a form: the user knows the field by its caption there.
            const QString caption = FieldCaption(*m_widget);
            if (caption.isEmpty() || e.fieldName().compare(m_fieldName, Qt::CaseInsensitive) != 0)
                throw;
            throw RefusedInput(e.namingField(caption));
        }
    });
    if (!ok) {
        NoteEntryRefused(m_source.table());
        refresh();
        if (m_recordGone)
            m_source.notifyRecordGone();
    }
    return ok;
}

void FieldLink::writeChecked(const QVariant& typed) {
    table::Table& t = m_source.table();
    table::Field* f = field();
    if (!f)
        throw DbError(QStringLiteral("Feld %1 der Tabelle %2 nicht gefunden.")
                          .arg(m_fieldName, t.tableName()));
    if (!m_tooLongText.isEmpty() && f->type() == table::FieldType::String && f->size() > 0 &&
        typed.toString().size() > f->size())
        throw RefusedInput(m_tooLongText);
    const QVariant value = TypedFieldValue(*f, typed);
    // Checked against the field's type before the record is touched.
    const QVariant fresh = table::toStored(f->def(), value);
    const QVariant current = f->isNull() ? QVariant() : table::toStored(f->def(), f->value());
    if (fresh == current && fresh.isNull() == current.isNull())
        return;
    if (!m_source.autoEdit() && !t.isEditing())
        throw DbError(QStringLiteral("Der Datensatz ist nicht im Bearbeitungsmodus."));
    const bool started = !t.isEditing();
    m_source.startEdit();
    try {
        f->setValue(value);
    } catch (...) {
        // A record rule refused: an edit begun only for this value ends with it.
        if (started && t.isEditing())
            t.cancel();
        throw;
    }
    // A rule that told its refusal itself and set the value back: the entry
    // was refused all the same, and an edit begun for it holds nothing.
    if (fresh != current && !f->isNull() && table::toStored(f->def(), f->value()) == current) {
        m_valueKept = true;
        if (started && t.isEditing())
            t.cancel();
        else
            NoteEntryRefused(t);
    }
    m_source.notifyRecordChanged();
}

} // namespace widgets
