/*
 * Turns a running number, a year and a month into a text laid out by a mask, and reads the number
 * back out of such a text. findRuns finds at most one run per kind, runTexts builds the text for
 * each run, and FormatNrByMask walks the mask once, writing each run's text and copying every
 * other character. ParseNrByMask uses layout to replay that walk with lengths only. It tries
 * number widths until the computed length equals the text's length, then cuts the number out at
 * the position that layout gives.
 */
#include "core/data/numbers/nrmask.h"

#include "core/values/conversions.h"
#include "core/values/numberparsing.h"

#include <algorithm>
#include <array>
#include <optional>

namespace {

// RunKinds is the number of kinds and sizes every per-kind array.
enum RunKind { Year, Month, Blanked, Zeroed, RunKinds };

struct Run {
    // -1 marks a kind the mask does not contain; found() tests for it.
    int start = -1;
    int length = 0;
    bool found() const { return start >= 0; }
};

using Runs = std::array<Run, RunKinds>;

// The run covers the character at start and each equal one after it, so "RE0000-" at 2 gives {2,
// 4}. A negative start, meaning indexOf found nothing, gives an unfound Run.
Run runAt(const QString& mask, int start) {
    if (start < 0)
        return {};
    int end = start;
    while (end < mask.size() && mask[end] == mask[start])
        ++end;
    return {start, end - start};
}

Runs findRuns(const QString& mask) {
    Runs runs;
    // A year or month run needs two letters to be found, so a lone "j" or "m" is never filled. A
    // "#" or "0" starts a run on its own.
    runs[Year] = runAt(mask, int(mask.indexOf(QStringLiteral("jj"))));
    runs[Month] = runAt(mask, int(mask.indexOf(QStringLiteral("mm"))));
    runs[Blanked] = runAt(mask, int(mask.indexOf(u'#')));
    runs[Zeroed] = runAt(mask, int(mask.indexOf(u'0')));
    return runs;
}

bool isMaskSymbol(QChar c) {
    return c == u'#' || c == u'*' || c == u'0' || c == u'j' || c == u'm';
}

// The texts that fill the runs; a run's text is padded with blanks behind
// when it is shorter than its run and widens the result when it is longer.
std::array<QString, RunKinds> runTexts(const Runs& runs, qint64 nr, int year, int month) {
    std::array<QString, RunKinds> texts;
    if (runs[Year].found()) {
        const QString y = IntToStrWidth(year, 4);
        // Only a run of exactly two keeps the last two characters, so 2026 gives "26". A run of
        // three takes all four characters and widens the result by one.
        texts[Year] = runs[Year].length == 2 ? y.right(2) : y;
    }
    if (runs[Month].found())
        texts[Month] = IntToStrZero(month, runs[Month].length);
    if (runs[Blanked].found())
        texts[Blanked] = IntToStrWidth(nr, runs[Blanked].length);
    if (runs[Zeroed].found())
        texts[Zeroed] = IntToStrZero(nr, runs[Zeroed].length);
    return texts;
}

// At most one kind can match, because each kind's run starts on a different character.
std::optional<int> runStartingAt(const Runs& runs, int pos) {
    for (int k = 0; k < RunKinds; ++k)
        if (runs[k].start == pos)
            return k;
    return std::nullopt;
}

// Where each run lands in the result once earlier runs widened it, and the
// result's total length.
struct Layout {
    std::array<int, RunKinds> start{};
    std::array<int, RunKinds> width{};
    int length = 0;
};

Layout layout(const QString& mask, const Runs& runs, const std::array<int, RunKinds>& textLengths) {
    Layout l;
    int out = 0;
    for (int pos = 0; pos < mask.size();) {
        if (const auto k = runStartingAt(runs, pos)) {
            // For mask "RE-0000" and a five-digit number, the run starts at output 3 and takes
            // width 5. The layout's length is then 8 instead of 7.
            const int w = std::max(runs[*k].length, textLengths[*k]);
            l.start[*k] = out;
            l.width[*k] = w;
            out += w;
            // The mask advances by the run's own length even when its text is wider, so the
            // characters after the run keep their order.
            pos += runs[*k].length;
        } else {
            ++out;
            ++pos;
        }
    }
    l.length = out;
    return l;
}

} // namespace

QString FormatNrByMask(const QString& mask, qint64 nr, int year, int month) {
    if (mask.isEmpty())
        return IntToStrZero(nr, 5);
    const Runs runs = findRuns(mask);
    const auto texts = runTexts(runs, nr, year, month);
    QString result;
    result.reserve(mask.size() + 8);
    for (int pos = 0; pos < mask.size();) {
        if (const auto k = runStartingAt(runs, pos)) {
            const Run& run = runs[*k];
            result += texts[*k];
            if (texts[*k].size() < run.length)
                result += QString(run.length - texts[*k].size(), u' ');
            // The mask position moves past the whole run even when the text overran it.
            pos += run.length;
        } else {
            const QChar c = mask[pos++];
            // Mask characters outside the filled runs, such as "*", a second run of "0" or a lone
            // "j", come out as blanks.
            result += isMaskSymbol(c) ? QChar(u' ') : c;
        }
    }
    return result;
}

int ParseNrByMask(const QString& mask, const QString& text) {
    if (mask.isEmpty())
        return StrToIntZero(text);
    const Runs runs = findRuns(mask);
    // When a mask holds both number kinds, the "#" run is the one that is read.
    const int numberRun = runs[Blanked].found() ? Blanked : runs[Zeroed].found() ? Zeroed : -1;
    if (numberRun < 0)
        return 0;

    // Find the digit count whose formatted length matches the text; the year
    // is taken to have four digits and the month to fit its run.
    std::array<int, RunKinds> lengths{};
    if (runs[Year].found())
        lengths[Year] = runs[Year].length == 2 ? 2 : 4;
    lengths[Month] = runs[Month].length;
    // The layout length never shrinks as digits grow. For mask "RE-0000" and text "RE-12345" (8
    // long), digits 1 to 4 give 7 and digits 5 gives 8. The number is then text.mid(3, 5) =
    // "12345".
    for (int digits = 1; digits <= 10; ++digits) {
        lengths[Blanked] = digits;
        lengths[Zeroed] = digits;
        const Layout l = layout(mask, runs, lengths);
        if (l.length == text.size())
            return StrToIntZero(text.mid(l.start[numberRun], l.width[numberRun]));
        if (l.length > text.size())
            break;
    }
    // No width fits the text, so the number is read at the run's place in the mask.
    return StrToIntZero(text.mid(runs[numberRun].start, runs[numberRun].length));
}

QString NextNumberPreview(const QString& mask, qint64 counter, const QDate& date) {
    QString number = FormatNrByMask(mask, std::max<qint64>(counter, 0), date.year(), date.month());
    while (!number.isEmpty() && number.back() == u' ')
        number.chop(1);
    return QStringLiteral("Nächste Nummer: ") + number;
}

QString NrMaskPlaceholderHint() {
    return QStringLiteral(
        "Platzhalter der Nummernformatierung:\n"
        "jj: Jahr zweistellig, jjjj: Jahr vierstellig\n"
        "mm: Monat zweistellig\n"
        "0000: laufende Nummer mit führenden Nullen\n"
        "####: laufende Nummer rechtsbündig, vorn mit Leerzeichen\n"
        "*: eine Leerstelle\n"
        "Alle anderen Zeichen bleiben stehen. Nur die erste Folge jeder Art wird gefüllt,\n"
        "jede weitere 0, #, j oder m bleibt leer (aus RE2026-0000 wird RE2126-).\n"
        "Leer: die laufende Nummer fünfstellig mit Nullen (00001).");
}
