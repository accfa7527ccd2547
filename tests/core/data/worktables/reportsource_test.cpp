/*
 * Checks that RgPrintSourceScope and ReportDatabaseScope set the globals RgPrintSource and
 * ReportDatabaseName while they live and put back the earlier values when they end, also when an
 * exception unwinds them or one scope is nested in another.
 */
#include "core/data/worktables/reportsource.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

TEST(ReportSource, ScopesPutBackWhatTheyFoundAlsoWhenAnErrorLeavesThem) {
    // The defaults are asserted first, so the later checks show a return to these values and not
    // to whatever an earlier test left.
    ASSERT_EQ(RgPrintSource, RgSourceInvoices);
    ASSERT_EQ(ReportDatabaseName, QStringLiteral("LumoDB"));
    try {
        RgPrintSourceScope templates(RgSourceTemplates);
        ReportDatabaseScope archive(QStringLiteral("AblageDB"));
        EXPECT_EQ(RgPrintSource, RgSourceTemplates);
        EXPECT_EQ(ReportDatabaseName, QStringLiteral("AblageDB"));
        // The exception is thrown while both scopes live, so unwinding runs their destructors
        // before the catch.
        throw std::runtime_error("Druck abgebrochen");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(RgPrintSource, RgSourceInvoices);
    EXPECT_EQ(ReportDatabaseName, QStringLiteral("LumoDB"));

    // A nested scope hands the outer scope's value back, not the default.
    {
        RgPrintSourceScope openItems(RgSourceOpenItems);
        {
            RgPrintSourceScope templates(RgSourceTemplates);
            EXPECT_EQ(RgPrintSource, RgSourceTemplates);
        }
        EXPECT_EQ(RgPrintSource, RgSourceOpenItems);
    }
    EXPECT_EQ(RgPrintSource, RgSourceInvoices);
}

} // namespace
