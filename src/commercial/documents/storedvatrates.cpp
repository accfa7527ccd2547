/*
 * Chooses a stored rate for each of three VAT buckets from the rates of the document's calculated
 * lines, each rate weighted by its lines' absolute net. Normal lines are preferred; other
 * calculated kinds count only when no normal line of the bucket has a rate. The first rate that
 * reproduces the bucket's VAT wins, otherwise the one with the most net.
 */
#include "commercial/documents/storedvatrates.h"

#include "commercial/documents/documentsums.h"
#include "commercial/documents/vatrates.h"

#include <algorithm>
#include <cmath>

namespace {

struct RateNet {
    double rate = 0.0;
    double net = 0.0;
};

// The rates of one bucket's lines with the net each carries, the most net first.
std::vector<RateNet> ratesOf(const std::vector<StoredVatLine>& lines, int bucket, bool normal) {
    std::vector<RateNet> rates;
    for (const StoredVatLine& line : lines) {
        // Lines without a rate are skipped, and a line without a code counts in DefaultMwstKz's
        // bucket.
        if (!line.rate || (line.kind == PosArtNormal) != normal || !IsCalculatedPosArt(line.kind) ||
            VatCodeBucket(line.code.value_or(DefaultMwstKz)) != bucket)
            continue;
        auto same = std::ranges::find_if(
            rates, [&line](const RateNet& r) { return std::abs(r.rate - *line.rate) < 0.0001; });
        if (same == rates.end())
            rates.push_back({*line.rate, std::abs(line.net)});
        else
            same->net += std::abs(line.net);
    }
    // Rates within 0.0001 of each other count as one. The stable sort keeps first-seen order for
    // equal nets.
    std::ranges::stable_sort(rates, std::greater<>(), &RateNet::net);
    return rates;
}

} // namespace

std::array<std::optional<double>, 3> StoredVatRates(const std::vector<StoredVatLine>& lines,
                                                    const std::array<double, 3>& nets,
                                                    const std::array<double, 3>& vats) {
    std::array<std::optional<double>, 3> result;
    for (int bucket = 0; bucket < 3; ++bucket) {
        std::vector<RateNet> rates = ratesOf(lines, bucket, true);
        if (rates.empty())
            rates = ratesOf(lines, bucket, false);
        if (rates.empty())
            continue;
        const size_t b = size_t(bucket);
        const auto yieldsHeadVat = std::ranges::find_if(rates, [&](const RateNet& r) {
            // Example: net 100, VAT 19, and rates 7 (net 60) then 19 (net 40). If
            // CalcVatAmount(100, 19) lies within 0.005 of 19, then 19 is chosen despite its
            // smaller net.
            return std::abs(CalcVatAmount(nets[b], r.rate) - vats[b]) < 0.005;
        });
        result[b] = (yieldsHeadVat != rates.end() ? *yieldsHeadVat : rates.front()).rate;
    }
    return result;
}
