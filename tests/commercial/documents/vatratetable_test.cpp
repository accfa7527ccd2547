/*
 * Reads the VAT rates from the client database's MwstSatz.DB instead of from rows built in memory.
 * The rows a new client starts with must give the same change on 01.01.2007. A row added without
 * an end date must read as open-ended. Rows read through one database statement must equal the
 * ones read through the table, field by field.
 */
#include "commercial/dates.h"
#include "commercial/documents/vatrates.h"
#include "core/data/clientdbfixture.h"
#include "platform/table/database.h"
#include "platform/table/table.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

using VatRateTable = datatest::ClientDbFixture;

using testdates::D;

TEST_F(VatRateTable, NewClientRatesChangeOnTheFirstOf2007) {
    auto tab = open(QStringLiteral("MwstSatz.DB"));
    const std::vector<TVatRateRow> rows = ReadVatRateRows(*tab);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(VatRatesAt(rows, D(2006, 12, 31)), (std::array<double, 3>{0.0, 16.0, 7.0}));
    EXPECT_EQ(VatRatesAt(rows, D(2007, 1, 1)), (std::array<double, 3>{0.0, 19.0, 7.0}));
    EXPECT_EQ(LookupVatRate(rows, 1, D(2007, 1, 1)).Kurz, QStringLiteral("Mwst 19 %"));
}

TEST_F(VatRateTable, EmptyBoundIsOpenAndRowsComeInKeyOrder) {
    // Only key, code, rate and start are set here. Texts and end date stay unset, and the
    // field-by-field comparison below expects them back as empty values.
    addRow(QStringLiteral("MwstSatz.DB"), {{QStringLiteral("Mwst_ID"), 5},
                                           {QStringLiteral("Mwst_Nr"), 2},
                                           {QStringLiteral("Mwst_Satz"), 5.0},
                                           {QStringLiteral("Mwst_GueltigVon"), QDate(2101, 1, 1)}});
    auto tab = open(QStringLiteral("MwstSatz.DB"));
    const std::vector<TVatRateRow> rows = ReadVatRateRows(*tab);
    ASSERT_EQ(rows.size(), 5u);
    // Rows must come back in ascending key order, each key larger than the one before.
    for (std::size_t i = 1; i < rows.size(); ++i)
        EXPECT_LT(rows[i - 1].Id, rows[i].Id);
    EXPECT_EQ(rows.back().GueltigBis, EmptyDate);
    // On 31.12.2100 row 3 still holds code 2 at 7 %. The new row starts only on 01.01.2101, and by
    // 3000 it is the only match.
    EXPECT_DOUBLE_EQ(GetVatRateAt(rows, 2, D(2100, 12, 31)), 7.0);
    EXPECT_DOUBLE_EQ(GetVatRateAt(rows, 2, D(3000, 1, 1)), 5.0);

    // Read through one statement, the rows are the cursor's, field by field:
    // empty texts and an empty bound included.
    const std::vector<TVatRateRow> stored =
        ReadStoredVatRateRows(*table::aliases::database(QStringLiteral("LumoDB")));
    ASSERT_EQ(stored.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].Id);
        EXPECT_EQ(stored[i].Id, rows[i].Id);
        EXPECT_EQ(stored[i].Nr, rows[i].Nr);
        EXPECT_EQ(stored[i].Kurz, rows[i].Kurz);
        EXPECT_EQ(stored[i].Lang, rows[i].Lang);
        EXPECT_DOUBLE_EQ(stored[i].Satz, rows[i].Satz);
        EXPECT_EQ(stored[i].GueltigVon, rows[i].GueltigVon);
        EXPECT_EQ(stored[i].GueltigBis, rows[i].GueltigBis);
    }
}

} // namespace
