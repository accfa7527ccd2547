/*
 * Tests StoredVatRates, which recovers the VAT rate of each of three buckets, codes 0, 1 and 2,
 * from the stored lines and the head's net and VAT per bucket. Each case builds its lines with
 * line() as kind, code, rate and net, and states the rate each bucket should report. An empty
 * entry in the result means that no rate could be stated.
 */
#include "commercial/documents/storedvatrates.h"

#include <gtest/gtest.h>

namespace {

using Rates = std::array<std::optional<double>, 3>;
// Written where a bucket states no rate.
constexpr std::nullopt_t none = std::nullopt;

// Fields in declaration order: the line kind (per the case names, 0 normal, 1 and 2 alternatives,
// 3 to 5 text, subtotal and page break), the VAT code, the stated rate and the net.
StoredVatLine line(int kind, std::optional<int> code, std::optional<double> rate, double net) {
    return {kind, code, rate, net};
}

// An empty code counts as code 1 and unknown code 7 as code 0. Kind 1 and 2 lines state a rate
// only where no kind 0 line of that bucket does. With 16 % on 10 and 19 % on 100, 16 % of 110
// gives the head's 17.60, so 16 wins. With 19 % on -100, neither rate of -90 gives 5, and the 19 %
// line is taken.
TEST(StoredVatRates, EachBucketTakesTheRateItsLinesState) {
    const struct {
        const char* name;
        std::vector<StoredVatLine> lines;
        std::array<double, 3> nets, vats;
        Rates expected;
    } cases[] = {
        {"one full-rate line",
         {line(0, 1, 19.0, 100)},
         {0, 100, 0},
         {0, 19, 0},
         {none, 19.0, none}},
        {"an empty code is the default code",
         {line(0, {}, 16.0, 100)},
         {0, 100, 0},
         {0, 16, 0},
         {none, 16.0, none}},
        {"three codes",
         {line(0, 0, 0.0, 20), line(0, 1, 19.0, 100), line(0, 2, 7.0, 50)},
         {20, 100, 50},
         {0, 19, 3.5},
         {0.0, 19.0, 7.0}},
        {"an unknown code falls into the tax-free bucket",
         {line(0, 7, 0.0, 10)},
         {10, 0, 0},
         {0, 0, 0},
         {0.0, none, none}},
        {"alternatives state the rate where no normal line does",
         {line(1, 1, 19.0, 100), line(2, 2, 7.0, 5)},
         {0, 0, 0},
         {0, 0, 0},
         {none, 19.0, 7.0}},
        {"the normal lines, which make the sums, come first",
         {line(1, 1, 19.0, 500), line(0, 1, 16.0, 100)},
         {0, 100, 0},
         {0, 16, 0},
         {none, 16.0, none}},
        {"text, subtotal and page-break lines state no rate",
         {line(3, 1, 0.0, 0), line(4, 1, 0.0, 100), line(5, 1, 0.0, 0)},
         {0, 0, 0},
         {0, 0, 0},
         {none, none, none}},
        {"a line without a rate states none",
         {line(0, 1, {}, 100)},
         {0, 100, 0},
         {0, 19, 0},
         {none, none, none}},
        // Lines of one code at two rates: the one that gives the head's VAT
        // on the bucket's net (16 % of 110,00 = 17,60), though it carries less.
        {"the rate that yields the head's VAT",
         {line(0, 1, 16.0, 10), line(0, 1, 19.0, 100)},
         {0, 110, 0},
         {0, 17.6, 0},
         {none, 16.0, none}},
        {"else the one carrying the most net",
         {line(0, 1, 16.0, 10), line(0, 1, 19.0, -100)},
         {0, -90, 0},
         {0, 5, 0},
         {none, 19.0, none}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StoredVatRates(c.lines, c.nets, c.vats), c.expected);
    }
}

} // namespace
