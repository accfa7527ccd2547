/*
 * Turns a double into fixed-point text by way of its shortest round-trip decimal digits.
 * ScaledDecimalChars takes the digits and exponent from std::to_chars, keeps exponent + 1 +
 * decimals digits and rounds half up on the first dropped digit. FixedPointText adds the sign,
 * zero padding and the point to those digits. GroupDigits then swaps in the regional separators.
 */
#include "core/values/fixedpoint.h"

#include "core/values/rangeerrors.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace {

// Adds one to a text of decimal digits.
void incrementDigits(std::string& digits) {
    // Each trailing '9' becomes '0' and carries one place left, so "129" becomes "130".
    std::size_t i = digits.size();
    for (; i > 0 && digits[i - 1] == '9'; --i)
        digits[i - 1] = '0';
    // An all-nines text has carried past its first digit and grows by one, so "999" becomes
    // "1000".
    if (i == 0)
        digits.insert(digits.begin(), '1');
    else
        ++digits[i - 1];
}

} // namespace

// Works on chars: money is rounded for every line of every run, and the
// shortest text comes from the standard library without a QString.
std::string ScaledDecimalChars(double magnitude, int decimals) {
    // "inf" and "nan" have no digits and no exponent to read.
    if (!std::isfinite(magnitude))
        RaiseRangeError();
    // "d.ddde±x": the digits and the position of the decimal point.
    char text[32];
    // With no precision given, scientific to_chars writes the shortest digits that read back as
    // the same double, so 1.005 gives "1.005e+00".
    const auto written =
        std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific);
    if (written.ec != std::errc())
        RaiseRangeError();
    const std::string_view all(text, std::size_t(written.ptr - text));
    const std::size_t e = all.find('e');
    std::string digits;
    digits.reserve(24);
    for (const char c : all.substr(0, e))
        if (c != '.')
            digits += c;
    int exponent = 0;
    // from_chars does not accept a leading '+', so it is skipped; a '-' is left for from_chars to
    // read.
    std::from_chars(all.data() + e + (all[e + 1] == '+' ? 2 : 1), all.data() + all.size(),
                    exponent);
    // 1.005 with 2 decimals: digits "1005", exponent 0, keep 3, kept "100", dropped digit '5',
    // result "101". For 0.0001, exponent -4 makes keep -1, which gives "0".
    const qint64 keep = qint64(exponent) + 1 + decimals;
    if (keep < 0)
        return "0";
    std::string kept;
    if (digits.size() <= std::size_t(keep)) {
        kept = std::move(digits);
        kept.append(std::size_t(keep) - kept.size(), '0');
    } else {
        kept = digits.substr(0, std::size_t(keep));
        if (digits[std::size_t(keep)] >= '5')
            incrementDigits(kept);
    }
    // Zero gives "0e+00" and then an all-zero kept text, so it returns "0" here.
    const std::size_t first = kept.find_first_not_of('0');
    if (first == std::string::npos)
        return "0";
    kept.erase(0, first);
    return kept;
}

QString ScaledDecimalDigits(double magnitude, int decimals) {
    return QString::fromLatin1(ScaledDecimalChars(magnitude, decimals));
}

QString FixedPointText(double x, int decimals) {
    if (std::isnan(x))
        return QStringLiteral("NAN");
    if (std::isinf(x))
        return x < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    decimals = std::max(decimals, 0);
    QString digits = ScaledDecimalDigits(std::fabs(x), decimals);
    // A value that rounds to "0", such as -0.001 at two decimals, gets no minus sign.
    const bool negative = x < 0 && digits != u"0";
    // Digits "5" with 2 decimals are padded to "005", which gives "0.05".
    if (digits.size() <= decimals)
        digits.prepend(QString(decimals + 1 - digits.size(), u'0'));
    if (decimals > 0)
        digits.insert(digits.size() - decimals, u'.');
    return negative ? u'-' + digits : digits;
}

QString GroupDigits(const QString& fixedText, QChar decimalSeparator, QChar thousandSeparator) {
    QString text = fixedText;
    qsizetype integerChars = text.indexOf(u'.');
    if (integerChars >= 0)
        text[integerChars] = decimalSeparator;
    else
        integerChars = text.size();
    if (thousandSeparator.isNull())
        return text;
    // The count includes a leading '-', so "-123456" grows to "-,123,456" here. The check after
    // the loop removes that separator.
    while (integerChars > 3) {
        text.insert(integerChars - 3, thousandSeparator);
        integerChars -= 3;
    }
    if (text.size() > 1 && text[0] == u'-' && text[1] == thousandSeparator)
        text.remove(1, 1);
    return text;
}
