#pragma once

#include <QString>

// A message that counts something, read right for one: the message's plural
// form ("Es wurden %1 Datensätze gedruckt.") for every count but one, whose
// own wording ("Es wurde 1 Datensatz gedruckt.") is given beside it. Either
// text may hold "%1" for the count, right-aligned in fieldWidth characters.
QString CountedText(qint64 count, const QString& many, const QString& one, int fieldWidth = 0);
