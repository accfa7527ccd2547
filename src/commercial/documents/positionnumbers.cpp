/*
 * Converts, formats and allocates hierarchical position numbers held as eight-digit integers with
 * two digits per level. NormalizePosNr scales a short number up to eight digits and StripPosNr
 * drops trailing 00 pairs; display text, parsing and arithmetic go through these two. A new number
 * is searched for inside an exclusive interval from PosNrBoundsFor. The last key pressed and the
 * bounds for the next line are process-wide values kept here between calls. Arithmetic past int
 * range raises the overflow error instead of wrapping.
 */
#include "commercial/documents/positionnumbers.h"

#include "core/values/numberparsing.h"
#include "core/values/rangeerrors.h"

#include <algorithm>
#include <numeric>

namespace {

// The compiler builtin detects the overflow, and RaiseOverflowError is called instead of returning
// the wrapped result.
int CheckedMul(int a, int b) {
    int result = 0;
    if (__builtin_mul_overflow(a, b, &result))
        RaiseOverflowError();
    return result;
}

int CheckedAdd(int a, int b) {
    int result = 0;
    if (__builtin_add_overflow(a, b, &result))
        RaiseOverflowError();
    return result;
}

// Both are shared by every caller in the process. g_bounds starts as the open interval of an empty
// document.
int g_lastLineKey = 0;
TPosNrBounds g_bounds;

} // namespace

int NormalizePosNr(int n) {
    // A negative number never comes out of the numbering itself; scaling it
    // would never end, so it is treated as the overflow it would become.
    if (n < 0)
        RaiseOverflowError();
    // 0 becomes 1 because the loop below could never grow 0. Examples: 102 → 10200 → 1020000, and
    // 5 → 5000000. A value at or above MinPosNr comes back unchanged.
    if (n == 0)
        n = 1;
    while (n < MinPosNr)
        n = CheckedMul(n, 100);
    return n;
}

int StripPosNr(int n) {
    // The n != 0 guard stops 0 from looping forever. Examples: 1020300 → 10203, and 1000000 → 1.
    while (n != 0 && n % 100 == 0)
        n /= 100;
    return n;
}

QString PosNrToText(int n) {
    QString text = QString::number(StripPosNr(n));
    // Dots are inserted every two digits from the right, leaving one or two leading digits: 10203
    // gives 1.02.03, and 1203 gives 12.03.
    for (qsizetype pos = text.size() - 2; pos >= 1; pos -= 2)
        text.insert(pos, QLatin1Char('.'));
    return text;
}

int PosNrTextToNr(const QString& text) {
    QString digits = text;
    digits.remove(QLatin1Char('.'));
    // "1.02.00" is read as 10200 and stripped to 102, the same result as "1.02".
    return StripPosNr(StrToIntZero(digits));
}

QString NormalizePosNrText(const QString& text) {
    return PosNrToText(PosNrTextToNr(text));
}

QString FormatPosNr(const QString& posNrText) {
    return NormalizePosNrText(posNrText);
}

int PosNrGroupEnd(int n) {
    // n / 100 drops the last level. Example: 103 → 2 × 100 − 1 = 199.
    return CheckedMul(CheckedAdd(n / 100, 1), 100) - 1;
}

TPosNrBounds PosNrBoundsFor(const std::vector<int>& posNrs, int current, bool insertBefore) {
    TPosNrBounds bounds;
    if (posNrs.empty())
        return bounds;
    if (current < 0 || std::size_t(current) >= posNrs.size())
        RaiseRangeError();
    bounds.Upper = posNrs[std::size_t(current)];
    if (insertBefore) {
        // Before the first line the cursor stays put: nothing lies below.
        bounds.Lower = posNrs[std::size_t(std::max(current - 1, 0))];
        // At index 0 the lower bound equals Upper, so it becomes 999999, just below MinPosNr.
        // Example: a first line of 2000000 gives (999999, 2000000) and the new number 1000000,
        // while a first line of 1000000 leaves no number.
        if (bounds.Lower >= bounds.Upper)
            bounds.Lower = 999999;
    } else {
        // With the lines in ascending order, the last number is never below the current one, so
        // appending gets (last, MaxPosNr).
        bounds.Lower = posNrs.back();
        if (bounds.Lower >= bounds.Upper)
            bounds.Upper = MaxPosNr;
    }
    return bounds;
}

int NextFreePosNr(const TPosNrBounds& bounds) {
    if (bounds.Lower < MinPosNr)
        return bounds.Upper > MinPosNr ? MinPosNr : -1;
    int base = StripPosNr(bounds.Lower);
    for (;;) {
        const int candidate = NormalizePosNr(CheckedAdd(base, 1));
        // A carry out of the first level would wrap round to 1; the number
        // must also lie above the line before, so the search goes a level
        // deeper instead (after 99 comes 99.01).
        if (candidate > bounds.Lower && candidate < bounds.Upper)
            return candidate;
        // Example between 1 and 2: base 1 gives 2000000, which is not below Upper; base 100 then
        // gives 1010000 (1.01). Once base reaches four levels, no deeper level is left.
        if (base >= MinPosNr)
            return -1;
        base = CheckedMul(base, 100);
    }
}

void SetLastLineKey(int key) {
    g_lastLineKey = key;
}

int LastLineKey() {
    return g_lastLineKey;
}

void SetPosNrBounds(const TPosNrBounds& bounds) {
    g_bounds = bounds;
}

TPosNrBounds CurrentPosNrBounds() {
    return g_bounds;
}

int NextFreePosNr() {
    return NextFreePosNr(g_bounds);
}

QString NoFreePosNrText() {
    return QStringLiteral(
        "Für die Einfügeposition stehen keine freien Positionsnummern mehr zur Verfügung!");
}

QString NoFreePosNrInEditorText(bool positionColumnShown) {
    const QString atTheEnd =
        NoFreePosNrText() +
        QStringLiteral("\rEine neue Zeile am Ende beginnen Sie mit der Pfeiltaste nach unten "
                       "in der letzten Zeile oder mit einem Doppelklick unter die letzte Zeile.");
    if (!positionColumnShown)
        return atTheEnd;
    return atTheEnd + QStringLiteral("\rPlatz zwischen den Zeilen schafft „Neu nummerieren "
                                     "alles“ (rechte Maustaste in der Spalte „Pos“), vor der "
                                     "ersten Zeile mit dem Anfangswert 2.");
}

int LastPosNrBase(const std::vector<int>& posNrs) {
    if (posNrs.empty())
        return 0;
    // Example: 3020000 / 1000000 × 1000000 = 3000000. Only the last element is read, so the
    // largest number must come last.
    return NormalizePosNr(posNrs.back()) / MinPosNr * MinPosNr;
}

int AppendedPosNr(int copiedPosNr, int base) {
    return std::min(CheckedAdd(NormalizePosNr(copiedPosNr), base), MaxPosNr);
}

std::vector<int> RenumberedPosNrs(const std::vector<TRenumberLine>& lines, int from, int start) {
    std::vector<int> result;
    result.reserve(lines.size());
    for (const TRenumberLine& line : lines)
        result.push_back(line.PosNr);
    // A single line keeps its number even when it lies inside the range.
    if (lines.size() <= 1)
        return result;

    const int low = NormalizePosNr(from);
    // Example: start 103 gives group end 199, normalized to 1990000, so lines up to 1.99 are
    // renumbered.
    const int high = from == 0 ? MaxPosNr : NormalizePosNr(PosNrGroupEnd(start));

    // Visit the lines in number order, lines of equal number in given order.
    std::vector<std::size_t> order(lines.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return lines[a].PosNr < lines[b].PosNr; });

    int counter = start;
    for (std::size_t index : order) {
        const TRenumberLine& line = lines[index];
        if (line.PosNr < low || line.PosNr > high)
            continue;
        result[index] = NormalizePosNr(counter);
        // Text lines do not advance the counter. Example: from 0 with start 2, lines normal 1,
        // text 2 and normal 3 get 2, 3 and 3.
        if (line.PosArt != PosArtText)
            counter = CheckedAdd(counter, 1);
    }
    return result;
}
