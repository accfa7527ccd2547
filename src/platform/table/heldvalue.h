#pragma once

#include <QVariant>
#include <new>
#include <utility>

namespace table {

// A value's kind and nullness, and the value it holds, read in place. The
// variant's own accessors are calls into QtCore; a data run asks them for
// every field of every row it reads, fills and writes.

// The meta type id of the value (0 for an invalid variant), as typeId().
inline int kindOf(const QVariant& value) {
    return value.data_ptr().typeId();
}

// As isNull(): invalid, explicitly null, or a null pointer.
inline bool isNullValue(const QVariant& value) {
    const QVariant::Private& d = value.data_ptr();
    if (d.is_null)
        return true;
    const QtPrivate::QMetaTypeInterface* type = d.typeInterface();
    if (!type)
        return true;
    if (type->flags & QMetaType::IsPointer)
        return d.get<void*>() == nullptr;
    return false;
}

// Whether the value holds nothing to release: a null variant of no type.
// Emptying such a one again is left out.
inline bool holdsNothing(const QVariant& value) {
    const QVariant::Private& d = value.data_ptr();
    return !d.is_shared && d.packedType == 0;
}

// Empties the value; one holding nothing already is left as it is. A
// number, flag or date held in place has nothing to release: it is simply
// forgotten, without the variant's out-of-line destructor.
inline void clearValue(QVariant& value) {
    if (holdsNothing(value))
        return;
    QVariant::Private& d = value.data_ptr();
    if (!d.is_shared && !d.typeInterface()->dtor)
        d = QVariant::Private();
    else
        value = QVariant();
}

// Puts a new value into the slot, built in place: what the slot held is
// released first, and a slot holding nothing (as most are when a run fills
// them) is simply built over, its destructor having nothing to release.
template <typename T> void emplaceValue(QVariant& slot, T&& value) {
    clearValue(slot);
    ::new (static_cast<void*>(&slot)) QVariant(std::forward<T>(value));
}

// The value of the kind the caller checked.
template <typename T> const T& heldValue(const QVariant& value) {
    return *static_cast<const T*>(value.data_ptr().storage());
}

} // namespace table
