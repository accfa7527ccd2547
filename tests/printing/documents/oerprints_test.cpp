/*
 * Tests the prints of incoming invoices: the list, the supplier account statement and the payments
 * of one invoice. A replaced report output paginates each report and keeps its text items in page
 * order. SetUp installs a fake printer system and four invoices with three payments. TearDown
 * restores the previous output hook and clears the printer system before the base fixture tears
 * down. texts is cleared on every output, so after a print it holds only that print's lines.
 */
#include "commercial/oerfixture.h"
#include "core/regionalguard.h"
#include "core/values/money.h"
#include "platform/report/paginator.h"
#include "platform/report/printersystem.h"
#include "platform/report/report.h"
#include "platform/table/table.h"
#include "printing/documents/oerprints.h"
#include "printing/forms/layoutfile.h"
#include "printing/forms/printeroptions.h"
#include "printing/forms/reportentry.h"
#include "printing/printingfixture.h"
#include "printing/printingsetup.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

// Open incoming invoices of suppliers 20 (MÜLLER) and 30 (SCHMIDT), one
// settled, payments on two of them; every print's lines as text, top to bottom.
class OerPrints : public oertest::OerItems {
protected:
    void SetUp() override {
        OerItems::SetUp();
        InitPrinting();
        report::setPrinterSystem(
            std::make_unique<printingtest::FakePrinters>(QStringList{u"Laser"_s}, u"Laser"_s));
        // The callback runs nested before paginating, so a print started from nested happens while
        // the outer print is still in progress. SetReportOutput returns the hook it replaces,
        // which TearDown puts back.
        m_previous = SetReportOutput([this](report::Report& rep, bool, QWidget*) {
            ++outputs;
            texts.clear();
            if (nested)
                nested();
            const report::Document doc = report::paginate(rep);
            for (const report::Page& page : doc.pages)
                for (const report::PageItem& item : page.items)
                    if (const auto* text = std::get_if<report::TextItem>(&item))
                        texts.append(text->text);
        });
        // Invoice 1 belongs to supplier 30 and is fully paid. The others set no supplier here, and
        // the statement test finds them under supplier 20.
        addInvoice({.id = 1,
                    .nr = u"ER-00001"_s,
                    .brutto = 119.0,
                    .datum = {2026, 3, 2},
                    .supplier = 30,
                    .paid = 119.0,
                    .settled = true});
        addInvoice(
            {.id = 2, .nr = u"ER-00002"_s, .brutto = 238.0, .datum = {2026, 3, 20}, .paid = 138.0});
        // Invoice 3 is settled with nothing paid. Its due date, 15.04.2026, is its creation date
        // plus 10 net days.
        addInvoice({.id = 3,
                    .nr = u"ER-00003"_s,
                    .brutto = 59.5,
                    .datum = {2026, 4, 5},
                    .settled = true,
                    .created = {2026, 4, 5},
                    .netDays = 10,
                    .due = {2026, 4, 15}});
        addInvoice({.id = 4, .nr = u"ER-00004"_s, .brutto = 10.01, .datum = {2026, 2, 5}});
        addPayment(1, u"ER-00001"_s, 119.0, u"Bar"_s, {2026, 3, 10});
        addPayment(2, u"ER-00002"_s, 100.0, u"Teilzahlung"_s, {2026, 3, 25});
        addPayment(3, u"ER-00002"_s, 38.0, u"Rest"_s, {2026, 4, 2});
    }
    void TearDown() override {
        SetReportOutput(m_previous);
        report::setPrinterSystem(nullptr);
        OerItems::TearDown();
    }
    // Writes a layout file for reportClass with the named components switched off and returns its
    // path. EXPECT_TRUE is used here because gtest's ASSERT macros need a function returning void.
    QString layout(const QString& reportClass, const QStringList& off) {
        auto rep = report::Report::create(reportClass);
        for (const QString& n : off)
            rep->component(n).enabled = false;
        const QString file = path(reportClass + u".QFD"_s);
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(WriteFormLayout(*rep, u"Test"_s, PrinterOptionValues{}));
        return file;
    }
    static QString money(double amount) { return FormatMoney(1, amount); }
    // Returns -1 when the text was not printed.
    int indexOf(const QString& text) const { return int(texts.indexOf(text)); }

    QStringList texts;
    int outputs = 0;
    std::function<void()> nested;
    RegionalGuard german;

private:
    ReportOutput m_previous;
};

TEST_F(OerPrints, TheListOfSettledInvoicesSumsOnlyThemAndShowsItsRange) {
    head(2);
    PrintOerListe(false, u"O_Erledigt='true'"_s, QString(), u"[Erledigte]"_s, QString());
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.count(u"Rechnungsliste (Eingang)"_s), 1);
    EXPECT_EQ(texts.at(indexOf(u"Rechnungsliste (Eingang)"_s) + 1), u"[Erledigte]"_s);
    EXPECT_TRUE(texts.contains(u"ER-00001"_s));
    EXPECT_TRUE(texts.contains(u"ER-00003"_s));
    EXPECT_FALSE(texts.contains(u"ER-00002"_s));
    EXPECT_TRUE(texts.contains(u"SCHMIDT"_s));
    EXPECT_TRUE(texts.contains(u"15.04.2026"_s)) << "the due date";
    const int sums = indexOf(u"Summen"_s);
    ASSERT_GE(sums, 0);
    // ER-00003's rest prints in its row but counts nowhere, as in the balances.
    EXPECT_TRUE(texts.contains(money(59.5)));
    EXPECT_EQ(texts.mid(sums + 1, 3), (QStringList{money(119.0 + 59.5), money(119.0), money(0.0)}));
    EXPECT_TRUE(texts.contains(u"Seite"_s));
    // Exactly one print-time stamp of the form day.month.year hours:minutes Uhr must appear.
    const QRegularExpression printTime(uR"(^\d\d\.\d\d\.\d{4} \d\d:\d\d Uhr$)"_s);
    EXPECT_EQ(texts.filter(printTime).size(), 1);
}

// The index set on the head table decides the list's order. The statement that follows sorts by
// date instead.
TEST_F(OerPrints, TheListFollowsTheScreensOrderAndTheStatementTheDate) {
    table::Table& heads = head(2);
    heads.setIndexName(u"R_IKMatch"_s);
    PrintOerListe(false, QString(), QString(), u"[Alle]"_s, QString());
    // MÜLLER's invoices (by creation date, then number) before SCHMIDT's.
    EXPECT_LT(indexOf(u"ER-00004"_s), indexOf(u"ER-00001"_s));
    EXPECT_LT(indexOf(u"ER-00002"_s), indexOf(u"ER-00001"_s));
    EXPECT_LT(indexOf(u"ER-00003"_s), indexOf(u"ER-00001"_s));

    PrintOerKonto(false, u"R_KundenNr=20"_s, u"[Kunde 20]"_s, QString());
    EXPECT_TRUE(texts.contains(u"Kontoauszug"_s));
    EXPECT_TRUE(texts.contains(u"MÜLLER"_s));
    EXPECT_FALSE(texts.contains(u"ER-00001"_s));
    EXPECT_FALSE(texts.contains(u"[Kunde 20]"_s)) << "the range is not printed";
    // By date: February, March, April.
    EXPECT_LT(indexOf(u"ER-00004"_s), indexOf(u"ER-00002"_s));
    EXPECT_LT(indexOf(u"ER-00002"_s), indexOf(u"ER-00003"_s));
    // The third to fifth texts after Gesamtstand are gross 238 + 59.5 + 10.01 = 307.51, paid 138,
    // and open 100 + 10.01 = 110.01.
    const int total = indexOf(u"Gesamtstand"_s);
    ASSERT_GE(total, 0);
    EXPECT_EQ(texts.at(total + 3), money(238.0 + 59.5 + 10.01));
    EXPECT_EQ(texts.at(total + 4), money(138.0));
    // The settled ER-00003's rest is left: the statement owes only the others'.
    EXPECT_EQ(texts.at(total + 5), money(100.0 + 10.01));
}

// With R_Offen switched off, the open total stays 0. Gross 426.51 and paid 119 + 138 = 257 still
// sum over all four invoices.
TEST_F(OerPrints, ALayoutThatSwitchesOffTheOpenAmountLeavesItsTotalAtZero) {
    head(2);
    PrintOerListe(false, QString(), QString(), u"[Alle]"_s,
                  layout(u"TQR_OerListe1"_s, {u"R_Offen"_s}));
    const int sums = indexOf(u"Summen"_s);
    ASSERT_GE(sums, 0);
    EXPECT_EQ(texts.mid(sums + 1, 3),
              (QStringList{money(119.0 + 238.0 + 59.5 + 10.01), money(119.0 + 138.0), money(0.0)}));
}

TEST_F(OerPrints, ThePaymentsShowTheHeadsStoredSums) {
    head(2);
    PrintOerZahlungen(false, QString());
    EXPECT_TRUE(texts.contains(u"Zahlungen zu Rechnung"_s));
    EXPECT_TRUE(texts.contains(u"ER-00002"_s));
    EXPECT_TRUE(texts.contains(u"Teilzahlung"_s));
    EXPECT_TRUE(texts.contains(u"Rest"_s));
    EXPECT_FALSE(texts.contains(u"Bar"_s));
    EXPECT_TRUE(texts.contains(money(138.0)));
    EXPECT_TRUE(texts.contains(money(100.0)));

    // Without payments: the head, no rows, the sums as stored (not recounted).
    head(3);
    // Invoice 3 has no payment rows, so the 59.5 found must come from its head's stored open
    // amount.
    PrintOerZahlungen(false, QString());
    EXPECT_TRUE(texts.contains(u"ER-00003"_s));
    EXPECT_TRUE(texts.contains(u"Summe Zahlungen"_s));
    EXPECT_FALSE(texts.contains(u"Teilzahlung"_s));
    const int sum = indexOf(u"Summe Zahlungen"_s);
    EXPECT_TRUE(texts.mid(sum, 4).contains(money(59.5))) << "stored open amount";
}

// nested clears itself before calling, so it fires only once. The inner call made during the first
// output adds no output, and a later call prints again, so the block lasts only while a list print
// runs.
TEST_F(OerPrints, ASecondCallWhileTheListIsOpenPrintsNothing) {
    head(2);
    nested = [this] {
        nested = nullptr;
        PrintOerListe(false, QString(), QString(), QString(), QString());
    };
    PrintOerListe(false, QString(), QString(), QString(), QString());
    EXPECT_EQ(outputs, 1);
    PrintOerListe(false, QString(), QString(), QString(), QString());
    EXPECT_EQ(outputs, 2) << "free again afterwards";
}

} // namespace
