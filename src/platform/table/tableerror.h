#pragma once

#include "platform/errors.h"

namespace table {

// A database error that callers can tell apart by kind (a bulk delete passes
// over RecordDeleted silently, a post-error handler reacts to KeyViolation).
class TableError : public DbError {
public:
    enum Kind {
        Other,
        KeyViolation,  // a unique index already holds the key
        RecordLocked,  // another session edits the record or locked the table
        RecordDeleted, // another session deleted the record meanwhile
        TableInUse,    // exclusive open refused, or the table is open exclusively elsewhere
        Busy,          // the database stayed busy past the timeout
        DiskFull,
        Damaged,
        NotFound,     // table, field or index unknown
        InvalidValue, // a value outside the field's range or form
        InvalidState, // e.g. a field written while not in edit mode
        NoMaster,     // the row names a master record that does not exist
    };
    TableError(Kind kind, QString message) : DbError(std::move(message)), m_kind(kind) {}
    Kind kind() const noexcept { return m_kind; }

    // A value one field refused: the message is before + the field's name +
    // after, so that a form can name the field by its caption instead.
    static TableError refusedValue(const QString& before, const QString& field,
                                   const QString& after) {
        TableError error(InvalidValue, before + field + after);
        error.m_field = field;
        error.m_before = before;
        error.m_after = after;
        return error;
    }
    // The field whose value was refused; empty for other errors.
    const QString& fieldName() const noexcept { return m_field; }
    // The message naming the field by label; the message itself for other errors.
    QString namingField(const QString& label) const {
        return m_field.isEmpty() ? message() : m_before + label + m_after;
    }
    // The refused value never entered the record, which keeps the field's
    // value as stored: a window shows that again instead of keeping the typed
    // text to be stored later (a typed reference to a record not there).
    TableError& keepingValue() {
        m_keepsValue = true;
        return *this;
    }
    bool keepsValue() const noexcept { return m_keepsValue; }

private:
    Kind m_kind;
    bool m_keepsValue = false;
    QString m_field;
    QString m_before;
    QString m_after;
};

// Whether the error only refuses what was typed or asked: a RefusedInput of
// the record rules, a value a field refuses, or one the rules refused and put
// back; and what another workstation's delete left behind (a row naming a
// record gone meanwhile, a record deleted there). It asks for other input and
// is no fault of the database.
inline bool IsRefusedInput(const DbError& error) {
    if (dynamic_cast<const RefusedInput*>(&error))
        return true;
    const auto* tableError = dynamic_cast<const TableError*>(&error);
    return tableError && (!tableError->fieldName().isEmpty() || tableError->keepsValue() ||
                          tableError->kind() == TableError::NoMaster ||
                          tableError->kind() == TableError::RecordDeleted);
}

} // namespace table
