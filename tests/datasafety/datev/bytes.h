#pragma once

#include <QByteArray>
#include <initializer_list>

namespace datevtest {

// Bytes by their codes, for the characters of the DATEV code page.
inline QByteArray bytes(std::initializer_list<int> values) {
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

} // namespace datevtest
