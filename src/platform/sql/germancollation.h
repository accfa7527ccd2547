#pragma once

// The order of texts in the tables' indexes ("DE") and in filter checks:
// German, case-insensitive, exactly as QCollator orders it under the German
// locale. Most stored texts are ASCII (dates, times, numbers as text, most
// names); two of those are compared through a table of the collator's own
// weights, without converting them or calling the collator, and give the
// collator's result in every case, equality included. Any other text goes
// to the collator.

#include <QCollator>
#include <QStringView>

namespace sqltext {

class GermanCollation {
public:
    GermanCollation();
    // -1, 0 or 1.
    int compare(QStringView a, QStringView b) const;
    // The same for UTF-8 bytes, as the engine hands them over.
    int compareUtf8(const char* a, qsizetype lengthA, const char* b, qsizetype lengthB) const;

private:
    QCollator m_collator;
};

} // namespace sqltext
