#include "platform/widgets/dbmemo.h"

#include "platform/table/field.h"
#include "platform/widgets/fieldlink.h"
#include "platform/widgets/readonlylook.h"

namespace widgets {

DbMemo::DbMemo(DataSource& source, const QString& field, QWidget* parent)
    : QPlainTextEdit(parent), m_link(new FieldLink(source, field, this)) {
    m_link->setTypingHeld([this] { return document()->isModified() && !isReadOnly(); });
    setTabChangesFocus(true);
    m_link->setRefresh([this] {
        const table::Field* f = m_link->field();
        setPlainText(f ? f->asString() : QString());
        setReadOnly(!m_link->editable());
        ShowReadOnlyState(*this, m_link->field() && isReadOnly());
        setEnabled(f != nullptr);
        document()->setModified(false);
    });
}

bool DbMemo::commit() {
    if (!document()->isModified() || isReadOnly())
        return true;
    document()->setModified(false);
    return m_link->write(toPlainText());
}

void DbMemo::focusOutEvent(QFocusEvent* event) {
    commit();
    QPlainTextEdit::focusOutEvent(event);
}

} // namespace widgets
