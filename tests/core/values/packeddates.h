#pragma once

#include "core/values/packeddate.h"

#include <QtGlobal>

namespace valuestest {

// A packed date, year first.
inline TPackedDate P(int y, int m, int d) {
    return {quint16(y), quint8(m), quint8(d)};
}

} // namespace valuestest
