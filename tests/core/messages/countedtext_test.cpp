/*
 * Checks CountedText: the singular text is used only for a count of exactly 1, the plural for 0, 2
 * and negative counts, and %1 becomes the count right-justified to the given width. With width 3,
 * 12 becomes " 12".
 */
#include "core/messages/countedtext.h"

#include <gtest/gtest.h>

namespace {

TEST(CountedText, OneReadsInTheSingularEveryOtherCountInThePlural) {
    const QString many = QStringLiteral("Es wurden %1 Datensätze gedruckt.");
    const QString one = QStringLiteral("Es wurde %1 Datensatz gedruckt.");
    struct Case {
        qint64 count;
        int width;
        const char* expected;
    };
    const Case cases[] = {
        {0, 0, "Es wurden 0 Datensätze gedruckt."}, {1, 0, "Es wurde 1 Datensatz gedruckt."},
        {2, 0, "Es wurden 2 Datensätze gedruckt."}, {-1, 0, "Es wurden -1 Datensätze gedruckt."},
        {1, 3, "Es wurde   1 Datensatz gedruckt."}, {12, 3, "Es wurden  12 Datensätze gedruckt."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CountedText(c.count, many, one, c.width), QString::fromUtf8(c.expected))
            << c.count;
    // A singular without %1 is returned as written.
    EXPECT_EQ(CountedText(1, many, QStringLiteral("Eine Rechnung erstellt.")),
              QStringLiteral("Eine Rechnung erstellt."))
        << "a singular without the number";
}

} // namespace
