// The dunning-letter templates an installation ships: written where missing,
// a firm's own kept, and every marker in them expands into a readable letter.
#include "commercial/accounts/dunningtemplates.h"
#include "commercial/documents/textplaceholders.h"
#include "core/regionalguard.h"
#include "core/values/datetimevalue.h"
#include "platform/richtext/rtf.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Gives an empty array when the file cannot be opened, so a missing file compares unequal to any
// expected content.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(DunningTemplates, MissingTemplatesAreWrittenAndAFirmsOwnStays) {
    QTemporaryDir tmp;
    // The templates go into a Word0000 subdirectory, which is created here so the firm's own file
    // can be placed before the first call.
    const QString dir = tmp.path() + u"/Word0000/"_s;
    QDir().mkpath(dir);
    QFile own(dir + u"mahnung2.RTF"_s);
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("{\\rtf1 Unsere eigene Mahnung\\par}");
    own.close();

    // The return value counts the files written, and only two are written. The firm's mahnung2.RTF
    // stands for level 2 although its name differs in case, so it is neither overwritten nor
    // doubled by a Mahnung2.rtf.
    EXPECT_EQ(EnsureDunningTemplates(dir), 2);
    EXPECT_TRUE(QFile::exists(dir + u"Mahnung1.rtf"_s));
    EXPECT_TRUE(QFile::exists(dir + u"Mahnung3.rtf"_s));
    EXPECT_FALSE(QFile::exists(dir + u"Mahnung2.rtf"_s));
    EXPECT_EQ(readAll(dir + u"mahnung2.RTF"_s), QByteArray("{\\rtf1 Unsere eigene Mahnung\\par}"));
    EXPECT_EQ(EnsureDunningTemplates(dir), 0) << "a second start writes nothing";

    const QString fresh = tmp.path() + u"/neu/Word0000/"_s;
    EXPECT_EQ(EnsureDunningTemplates(fresh), 3) << "the directory is made when missing";
}

// A template as the previous version shipped it was never the firm's own:
// it takes the current text; a changed one stays.
TEST(DunningTemplates, APreviouslyShippedTemplateIsRenewedAndAChangedOneStays) {
    QTemporaryDir tmp;
    const QString dir = tmp.path() + u"/"_s;
    // This is the letter text as it was shipped before, with its amount markers. A file holding
    // exactly this text as RTF counts as shipped and is replaced. The same text with one extra
    // line counts as the firm's own.
    const QString previous =
        u"Zahlungserinnerung\n\nSehr geehrte Damen und Herren,\n\nsicher ist Ihrer "
        u"Aufmerksamkeit entgangen, dass die folgende Rechnung noch nicht vollständig bezahlt "
        u"ist:\n\nRechnung Nr. @RGNO vom @RGDATUM über @RGBETRAG[.@,@@] EUR, fällig seit "
        u"@FAELLDATUM\nbereits gezahlt: @ZAHLUNGEN[.@,@@] EUR\nnoch offen: @RESTBETRAG[.@,@@] "
        u"EUR\n\nBitte überweisen Sie den offenen Betrag innerhalb der nächsten 7 Tage. Sollten "
        u"Sie inzwischen gezahlt haben, betrachten Sie dieses Schreiben bitte als "
        u"gegenstandslos.\n\nMit freundlichen Grüßen\n"_s;
    const QByteArray changed = richtext::rtfFromPlainText(previous + u"Ihr Team Glanz"_s);
    for (const auto& [name, bytes] :
         {std::pair{u"Mahnung1.rtf"_s, richtext::rtfFromPlainText(previous)},
          std::pair{u"Mahnung2.rtf"_s, changed}}) {
        QFile f(dir + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    EXPECT_EQ(EnsureDunningTemplates(dir), 2) << "the first renewed, the third written";
    const QString first = richtext::plainTextOfRtf(readAll(dir + u"Mahnung1.rtf"_s));
    // The renewed letter carries the salutation and bank markers that the previous text lacked.
    EXPECT_TRUE(first.contains(u"@ANREDE"_s));
    EXPECT_TRUE(first.contains(u"@BANKVERBINDUNG"_s));
    EXPECT_EQ(readAll(dir + u"Mahnung2.rtf"_s), changed);
    EXPECT_EQ(RenewShippedDunningTemplates(dir), 0) << "renewing twice changes nothing";
}

TEST(DunningTemplates, EveryLevelExpandsToTheItemsFactsInGermanAmounts) {
    // The expected amounts and dates use German separators, for example 1.678,30 for 1678.3, under
    // the guard's regional settings.
    RegionalGuard german;
    QTemporaryDir tmp;
    const QString dir = tmp.path() + u"/"_s;
    ASSERT_EQ(EnsureDunningTemplates(dir), 3);
    // Gross, Paid and Open are set one by one, so the checks show that each value reaches its own
    // marker: 1678.3 minus 300 appears as the separately given 1.378,30.
    TDunningValues values;
    values.InvoiceNr = u"AR0002"_s;
    values.DocDate = DateTimeOfDate(QDate(2026, 12, 31));
    values.DueDate = DateTimeOfDate(QDate(2027, 1, 14));
    values.Gross = 1678.3;
    values.Paid = 300.0;
    values.Open = 1378.3;
    values.Salutation = u"Sehr geehrte Frau Berger,"_s;
    values.BankLine = u"Bankverbindung: Sparkasse KölnBonn, BLZ 37050198, Konto-Nr. 1234567"_s;
    const char* titles[] = {"Zahlungserinnerung", "2. Mahnung", "Letzte Mahnung"};
    // Levels 1 to 3 read Mahnung1.rtf to Mahnung3.rtf and turn each into plain text first, so the
    // checks see the text a letter would carry.
    for (int level = 1; level <= 3; ++level) {
        QString text = richtext::plainTextOfRtf(readAll(dir + u"Mahnung%1.rtf"_s.arg(level)));
        ExpandDunningText(text, values);
        SCOPED_TRACE(text.toStdString());
        // Every level must open with its own title, a blank line and the customer's salutation in
        // place of its marker, and must end on the bank line.
        EXPECT_TRUE(text.startsWith(QString::fromUtf8(titles[level - 1]) +
                                    u"\n\nSehr geehrte Frau Berger,\n\n"_s))
            << "the customer's salutation opens the letter";
        EXPECT_TRUE(text.trimmed().endsWith(values.BankLine)) << "the firm's bank closes it";
        EXPECT_TRUE(text.contains(
            u"Rechnung Nr. AR0002 vom 31.12.2026 über 1.678,30 EUR, fällig seit 14.01.2027"_s));
        EXPECT_TRUE(text.contains(u"bereits gezahlt: 300,00 EUR"_s));
        EXPECT_TRUE(text.contains(u"noch offen: 1.378,30 EUR"_s));
        EXPECT_TRUE(text.contains(u"Mit freundlichen Grüßen"_s));
        EXPECT_FALSE(text.contains(u'@')) << "every marker is expanded";
    }
}

} // namespace
