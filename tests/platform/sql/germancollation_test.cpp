/*
 * Checks that sqltext::GermanCollation orders texts exactly as a case-insensitive QCollator for
 * German (Germany) does, both through compare on QString and through compareUtf8 on the UTF-8
 * bytes. A table of chosen pairs pins single rules: case, ignored control characters, punctuation,
 * digits and accents. Two bulk tests sort many texts with the collator and hand them to
 * expectSameOrder, which checks each neighbouring pair in both directions. In every test the
 * collator is the reference, and the table also checks that the collator itself gives the expected
 * value.
 */
#include "platform/sql/germancollation.h"

#include <QCollator>
#include <QLocale>
#include <QRandomGenerator>
#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QCollator germanCollator() {
    QCollator c{QLocale(QLocale::German, QLocale::Germany)};
    c.setCaseSensitivity(Qt::CaseInsensitive);
    return c;
}

// Collator results may be any negative or positive number, so only they are reduced to -1, 0 or 1.
// GermanCollation results are compared unreduced, which means it must return exactly -1, 0 or 1.
int sign(int r) {
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// Passes explicit byte lengths instead of relying on a terminator, so texts that contain NUL, such
// as "ab" plus QChar(0), are compared in full on the byte path too.
int utf8Compare(const sqltext::GermanCollation& g, const QString& a, const QString& b) {
    const QByteArray ua = a.toUtf8();
    const QByteArray ub = b.toUtf8();
    return g.compareUtf8(ua.constData(), ua.size(), ub.constData(), ub.size());
}

// Writes characters below 32 and DEL as \xNN, for example QChar(1) as "\x01", and quotes the
// result so that an empty text shows as "" in failure messages.
QString printable(const QString& s) {
    QString out;
    for (QChar c : s)
        out += c.unicode() < 32 || c.unicode() == 127
                   ? u"\\x%1"_s.arg(int(c.unicode()), 2, 16, QChar(u'0'))
                   : QString(c);
    return u'"' + out + u'"';
}

// Two total orders agree on every pair when they agree on each neighbouring
// pair of one of them: sorted by the collator, each text is equal to or
// below the next one both ways, and equal exactly where the collator says so.
void expectSameOrder(QStringList texts) {
    const QCollator collator = germanCollator();
    const sqltext::GermanCollation german;
    // stable_sort keeps texts the collator calls equal in their input order. Such a neighbouring
    // pair then has to come out as 0 from both comparisons.
    std::stable_sort(texts.begin(), texts.end(), [&](const QString& a, const QString& b) {
        return collator.compare(a, b) < 0;
    });
    int mismatches = 0;
    // Stops reporting after ten mismatching pairs so that one systematic difference does not flood
    // the output with thousands of failures.
    for (qsizetype i = 1; i < texts.size() && mismatches < 10; ++i) {
        const QString& a = texts[i - 1];
        const QString& b = texts[i];
        const int expected = sign(collator.compare(a, b));
        for (const int got : {german.compare(a, b), utf8Compare(german, a, b)}) {
            if (got != expected) {
                ++mismatches;
                ADD_FAILURE() << printable(a).toStdString() << " vs " << printable(b).toStdString()
                              << ": " << got << ", the collator " << expected;
            }
        }
        // The reversed pair is checked as well, so a comparison that is not antisymmetric cannot
        // pass on the forward direction alone.
        const int back = sign(collator.compare(b, a));
        if (german.compare(b, a) != back || utf8Compare(german, b, a) != back) {
            ++mismatches;
            ADD_FAILURE() << printable(b).toStdString() << " vs " << printable(a).toStdString()
                          << " differs from the collator";
        }
    }
}

TEST(GermanCollation, GivesTheCollatorsResultForEachPairOfTheTable) {
    struct Case {
        QString a, b;
        int expected;
    };
    // NUL and SOH are built from QChar so the table can use them on their own and inside other
    // texts.
    const QString nul(QChar(0));
    const QString soh(QChar(1));
    const Case cases[] = {
        {u"abc"_s, u"ABC"_s, 0},                // case does not count
        {u"Zeit"_s, u"zEIT"_s, 0},              //
        {u"abc"_s, u"abd"_s, -1},               //
        {u"ABC"_s, u"abd"_s, -1},               // case does not decide either
        {u"ab"_s, u"abc"_s, -1},                // a prefix first
        {u""_s, u""_s, 0},                      //
        {u""_s, u"a"_s, -1},                    //
        {u""_s, soh, -1},                       // empty first, even before an ignored character
        {soh, u""_s, 1},                        //
        {u"a"_s + soh + u"b"_s, u"ab"_s, 0},    // control characters are ignored
        {u"ab"_s + nul, u"AB"_s, 0},            //
        {soh, nul, 0},                          //
        {u"a b"_s, u"ab"_s, -1},                // the blank counts and lies below letters
        {u"a_b"_s, u"a-b"_s, -1},               // punctuation in the collator's order
        {u"a-b"_s, u"a1"_s, -1},                // punctuation below digits
        {u"a9"_s, u"aa"_s, -1},                 // digits below letters
        {u"10"_s, u"9"_s, -1},                  // digits one by one, not as numbers
        {u"2025-01-09"_s, u"2025-01-10"_s, -1}, // stored dates
        {u"2025-12-31"_s, u"2026-01-01"_s, -1}, //
        {u"08:00:00.000"_s, u"8:00"_s, -1},     //
        {u"$"_s, u"0"_s, -1},                   //
        {u"~"_s, u"$"_s, -1},                   //
        {u"Muller"_s, u"Müller"_s, -1},         // the accent counts after the letters
        {u"Müller"_s, u"MÜLLER"_s, 0},          //
        {u"Müller"_s, u"Mullerz"_s, -1},        // ... and only there
        {u"Straße"_s, u"Strasse"_s, 1},         //
        {u"Äpfel"_s, u"apfel"_s, 1},            //
        {u"Äpfel"_s, u"Apfelz"_s, -1},          //
    };
    // The first expectation checks the collator alone. Its failure message then tells whether the
    // table or GermanCollation disagrees with the collator.
    const QCollator collator = germanCollator();
    const sqltext::GermanCollation german;
    for (const Case& c : cases) {
        const std::string what = QString(printable(c.a) + u" vs "_s + printable(c.b)).toStdString();
        EXPECT_EQ(sign(collator.compare(c.a, c.b)), c.expected) << what << " (the collator)";
        EXPECT_EQ(german.compare(c.a, c.b), c.expected) << what;
        EXPECT_EQ(utf8Compare(german, c.a, c.b), c.expected) << what << " (UTF-8)";
        // Swapping the arguments must negate the result. For example, "Straße" vs "Strasse" gives
        // 1, so "Strasse" vs "Straße" must give -1.
        EXPECT_EQ(german.compare(c.b, c.a), -c.expected) << what << " (turned round)";
        EXPECT_EQ(utf8Compare(german, c.b, c.a), -c.expected) << what << " (UTF-8, turned round)";
    }
}

TEST(GermanCollation, OrdersEveryAsciiTextOfUpToTwoCharactersAsTheCollator) {
    // Starts with the empty text and adds every one- and two-character text of code points 0 to
    // 127, which is 1 + 128 + 16384 = 16513 texts including NUL and DEL.
    QStringList texts{QString()};
    for (char16_t a = 0; a < 128; ++a) {
        texts.append(QString(QChar(a)));
        for (char16_t b = 0; b < 128; ++b)
            texts.append(QString(QChar(a)) + QChar(b));
    }
    expectSameOrder(texts);
}

TEST(GermanCollation, OrdersLongerTextsAndTextsWithUmlautsAsTheCollator) {
    // The fixed seed makes the same texts on every run, so a failure can be reproduced. Lengths
    // run from 0 to 11, and the alphabet mixes letters of both cases, digits, blank, punctuation,
    // tab and the control characters 1, 0 and 127.
    QRandomGenerator random(82);
    const QString alphabet = u"aAbBzZ09 -_.,/\t"_s + QChar(1) + QChar(0) + QChar(127);
    QStringList texts;
    for (int i = 0; i < 3000; ++i) {
        QString s;
        const int length = int(random.bounded(12));
        for (int k = 0; k < length; ++k)
            s += alphabet[int(random.bounded(alphabet.size()))];
        texts.append(s);
    }
    // These names put umlauts, ß and other accented letters next to their spelled-out and plain
    // forms, which the random alphabet never produces.
    for (const QString& name :
         {u"Müller"_s,  u"Mueller"_s, u"Muller"_s, u"Möller"_s, u"Moeller"_s,   u"Straße"_s,
          u"Strasse"_s, u"Strase"_s,  u"Äpfel"_s,  u"Apfel"_s,  u"Apfelbaum"_s, u"Öl"_s,
          u"Ol"_s,      u"Oel"_s,     u"Übung"_s,  u"uebung"_s, u"ÜBUNG"_s,     u"façade"_s,
          u"facade"_s,  u"Zoë"_s,     u"zoe"_s})
        texts.append(name);
    expectSameOrder(texts);
}

} // namespace
