#include "platform/sql/germancollation.h"

#include <QLocale>
#include <QString>
#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace sqltext {

namespace {

QCollator makeCollator() {
    QCollator collator{QLocale(QLocale::German, QLocale::Germany)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

int sign(int r) {
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// The collator's weight of every ASCII character as a rank from 1, equal for
// characters it does not tell apart ("a" and "A"), 0 for characters it
// ignores altogether (most control characters). Comparing the rank
// sequences with the ignored characters left out is the collator's own
// comparison as long as every character stands for one weight of the first
// level and nothing finer tells two of them apart; the measurement checks
// that and, should a collator not behave so, leaves the table unusable.
struct AsciiWeights {
    std::array<quint8, 128> rank{};
    bool usable = false;
};

AsciiWeights measure() {
    const QCollator collator = makeCollator();
    auto text = [](std::initializer_list<char16_t> chars) {
        QString s;
        for (char16_t c : chars)
            s.append(QChar(c));
        return s;
    };
    auto cmp = [&](const QString& a, const QString& b) { return sign(collator.compare(a, b)); };
    AsciiWeights w;
    std::vector<char16_t> weighed;
    for (char16_t c = 0; c < 128; ++c) {
        const bool ignored = cmp(text({u'a', c, u'b'}), text({u'a', u'b'})) == 0 &&
                             cmp(text({c, u'b'}), text({u'b'})) == 0 &&
                             cmp(text({u'a', c}), text({u'a'})) == 0;
        if (!ignored)
            weighed.push_back(c);
    }
    std::stable_sort(weighed.begin(), weighed.end(),
                     [&](char16_t a, char16_t b) { return cmp(text({a}), text({b})) < 0; });
    int rank = 0;
    for (size_t i = 0; i < weighed.size(); ++i) {
        const char16_t c = weighed[i];
        if (i == 0) {
            rank = 1;
        } else {
            const char16_t before = weighed[i - 1];
            if (cmp(text({before}), text({c})) != 0) {
                // A difference of the first level outweighs any later one.
                if (cmp(text({before, u'z'}), text({c, u'a'})) >= 0)
                    return w;
                ++rank;
            } else if (cmp(text({before, u'a'}), text({c, u'b'})) >= 0 ||
                       cmp(text({u'b', before}), text({u'a', c})) <= 0) {
                return w;
            }
        }
        w.rank[c] = quint8(rank);
    }
    w.usable = rank > 0 && rank < 256;
    return w;
}

const AsciiWeights& asciiWeights() {
    static const AsciiWeights weights = measure();
    return weights;
}

template <typename Char>
int compareAscii(const std::array<quint8, 128>& rank, const Char* a, qsizetype na, const Char* b,
                 qsizetype nb) {
    qsizetype i = 0, j = 0;
    for (;;) {
        while (i < na && rank[unsigned(a[i])] == 0)
            ++i;
        while (j < nb && rank[unsigned(b[j])] == 0)
            ++j;
        if (i == na || j == nb)
            return i == na ? (j == nb ? 0 : -1) : 1;
        const int ra = rank[unsigned(a[i++])];
        const int rb = rank[unsigned(b[j++])];
        if (ra != rb)
            return ra < rb ? -1 : 1;
    }
}

// The table's answer for two texts, or nothing when the collator has to
// give it. Equal texts are equal; the collator orders an empty text before
// every other, even before one whose characters it ignores. Otherwise both
// must be ASCII; a stretch both begin with weighs the same on both sides,
// so the weights are compared from the first character that differs.
template <typename Char>
std::optional<int> byTable(const AsciiWeights& w, const Char* a, qsizetype na, const Char* b,
                           qsizetype nb) {
    const qsizetype n = std::min(na, nb);
    qsizetype k = 0;
    unsigned bits = 0;
    while (k < n && a[k] == b[k])
        bits |= unsigned(a[k++]);
    if (k == na && k == nb)
        return 0;
    if (na == 0 || nb == 0)
        return na == 0 ? -1 : 1;
    for (qsizetype i = k; i < na; ++i)
        bits |= unsigned(a[i]);
    for (qsizetype i = k; i < nb; ++i)
        bits |= unsigned(b[i]);
    if (bits >= 0x80 || !w.usable)
        return std::nullopt;
    return compareAscii(w.rank, a + k, na - k, b + k, nb - k);
}

} // namespace

GermanCollation::GermanCollation() : m_collator(makeCollator()) {}

int GermanCollation::compare(QStringView a, QStringView b) const {
    if (const auto r = byTable(asciiWeights(), a.utf16(), a.size(), b.utf16(), b.size()))
        return *r;
    return sign(m_collator.compare(a, b));
}

int GermanCollation::compareUtf8(const char* a, qsizetype lengthA, const char* b,
                                 qsizetype lengthB) const {
    const auto* ua = reinterpret_cast<const unsigned char*>(a);
    const auto* ub = reinterpret_cast<const unsigned char*>(b);
    if (const auto r = byTable(asciiWeights(), ua, lengthA, ub, lengthB))
        return *r;
    return sign(m_collator.compare(QString::fromUtf8(a, lengthA), QString::fromUtf8(b, lengthB)));
}

} // namespace sqltext
