#pragma once

// Included ahead of every file of the window tests. QTest's checks report to
// QTest's own log, which only a QTest run keeps: under GoogleTest a failed
// QVERIFY, QCOMPARE or QTRY_... would leave its function quietly and the test
// would pass. Here they fail the GoogleTest test where they stand, and a
// QTRY_... that timed out gives up at once instead of waiting twice as long
// again for a debug message.
#include <QTest>
#include <gtest/gtest.h>

#undef QVERIFY
#define QVERIFY(statement)                                                                         \
    do {                                                                                           \
        if (!static_cast<bool>(statement)) {                                                       \
            ADD_FAILURE_AT(__FILE__, __LINE__) << "QVERIFY(" #statement ")";                       \
            return;                                                                                \
        }                                                                                          \
    } while (false)

#undef QVERIFY2
#define QVERIFY2(statement, description)                                                           \
    do {                                                                                           \
        if (!static_cast<bool>(statement)) {                                                       \
            ADD_FAILURE_AT(__FILE__, __LINE__) << "QVERIFY2(" #statement "): " << (description);   \
            return;                                                                                \
        }                                                                                          \
    } while (false)

#undef QCOMPARE
#define QCOMPARE(actual, expected)                                                                 \
    do {                                                                                           \
        if (!((actual) == (expected))) {                                                           \
            EXPECT_EQ(actual, expected) << "QCOMPARE";                                             \
            return;                                                                                \
        }                                                                                          \
    } while (false)

#undef QFAIL
#define QFAIL(message)                                                                             \
    do {                                                                                           \
        ADD_FAILURE_AT(__FILE__, __LINE__) << (message);                                           \
        return;                                                                                    \
    } while (false)

#undef QTRY_TIMEOUT_DEBUG_IMPL
#define QTRY_TIMEOUT_DEBUG_IMPL(expr, timeoutValue, step)
