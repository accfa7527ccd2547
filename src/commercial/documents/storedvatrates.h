#pragma once

#include <array>
#include <optional>
#include <vector>

// The VAT rates a stored document was computed with. Its lines keep their
// rate (S_Mwst), its head only the net and VAT per code: a paper printed
// again states the rate of its lines, whatever the rate table says today.

// One line's VAT as stored.
struct StoredVatLine {
    int kind = 0;               // S_PosArt; empty counts as 0
    std::optional<int> code;    // S_MwstKz; empty counts as the default code
    std::optional<double> rate; // S_Mwst; empty: the line states none
    double net = 0.0;           // S_Netto
};

// The rate of each code's bucket (0, 1, 2; other codes fall into 0's) as
// its lines state it: of the normal lines, which make the head's sums, or
// where a bucket has none, of the alternative and optional lines. Lines of
// one bucket with different rates give the rate that yields the head's VAT
// of the bucket on its net, else the one carrying the most net. Empty for a
// bucket no line with a rate falls into.
std::array<std::optional<double>, 3> StoredVatRates(const std::vector<StoredVatLine>& lines,
                                                    const std::array<double, 3>& nets,
                                                    const std::array<double, 3>& vats);
