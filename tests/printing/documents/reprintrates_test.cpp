/*
 * Tests that documents keep the VAT rates they were computed with when printed again after the
 * rate table has changed. Each case stores a document under one head and line table.
 * changeRateTable then replaces the rate records, and the document is printed through its own
 * print function under a source and database scope. The output is read back through
 * printed.of(control). The checks cover the summary VAT lines, each line's printed rate and the
 * rate captions a layout can switch on. The last test compares the whole page printed before and
 * after the change.
 */
#include "documentprintfixture.h"
#include "printing/documents/documentprints.h"
#include "printing/forms/formtypes.h"

#include <QMap>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

// Documents of 15.03.2024 computed at 19 % and 7 %, printed again after the
// rate table was changed under them: the 19 % row gone and 20 % entered
// under its code, the reduced rate raised to 8 %.
class ReprintRates : public docprint::DocumentPrintFixture {
protected:
    // Removes records 3 and 4 and adds 5 and 6 under Mwst_Nr 1 and 2, so a lookup by number now
    // yields 20 and 8 instead of the rates stored on the documents.
    void changeRateTable() {
        auto rates = open(u"Mwstsatz.db"_s);
        // An ASSERT failing here returns only from this helper, so the test goes on to print
        // against a partly changed table.
        for (const int id : {3, 4}) {
            ASSERT_TRUE(rates->locate({u"Mwst_ID"_s}, {id}));
            rates->deleteRecord();
        }
        // The validity ranges span the document date, so these new rows are the ones a fresh
        // lookup by number would find.
        addRow(u"Mwstsatz.db"_s, {{u"Mwst_ID"_s, 5},
                                  {u"Mwst_Nr"_s, 1},
                                  {u"Mwst_Satz"_s, 20.0},
                                  {u"Mwst_GueltigVon"_s, QDate(2007, 1, 1)},
                                  {u"Mwst_GueltigBis"_s, QDate(2100, 12, 31)}});
        addRow(u"Mwstsatz.db"_s, {{u"Mwst_ID"_s, 6},
                                  {u"Mwst_Nr"_s, 2},
                                  {u"Mwst_Satz"_s, 8.0},
                                  {u"Mwst_GueltigVon"_s, QDate(2000, 1, 1)},
                                  {u"Mwst_GueltigBis"_s, QDate(2100, 12, 31)}});
    }
    // The head totals are consistent at the old rates: 100 at 19 % gives 19.0, 50 at 7 % gives
    // 3.5, so the totals are 150, 22.5 and 172.5. The two lines carry 100 and 50, matching
    // R_Netto1 and R_Netto2.
    void addDocument(const QString& head, const QString& lines, const QString& alias) {
        addHead(head, 1, u"AR0001"_s,
                {{u"R_Netto1"_s, 100.0},
                 {u"R_Mwst1"_s, 19.0},
                 {u"R_Netto2"_s, 50.0},
                 {u"R_Mwst2"_s, 3.5},
                 {u"R_Netto"_s, 150.0},
                 {u"R_Mwst"_s, 22.5},
                 {u"R_Brutto"_s, 172.5}},
                alias);
        addLines(lines, 1,
                 {{1000000, 0, u"Unterhaltsreinigung Treppenhaus"_s, 4, 25, 100, 1},
                  {2000000, 0, u"Streusalz 25 kg"_s, 2, 25, 50, 2}},
                 alias);
    }
};

// One parsed summary VAT line: the rate text as printed, the net it applies to and the amount
// printed beside it.
struct VatLineRead {
    QString rate; // "19,0 %"
    double net = 0;
    double amount = 0;
};

// The VAT lines of the summary as the reader takes them: each rate with the
// net it is taken on and the amount beside it.
std::vector<VatLineRead> vatLinesOf(const docprint::Printed& printed) {
    // Anchored to the whole caption line, so "zzgl. 19,0 % MwSt auf 100,00 €" yields the rate
    // "19,0 %" and the net text.
    static const QRegularExpression line(u"^zzgl\\. (\\d+,\\d %) MwSt auf (.+)$"_s);
    // value(0) gives an empty string when the control printed nothing, so the split yields one
    // empty caption that matches nothing.
    const QStringList captions = printed.of(u"L_SummeMwst"_s).value(0).split(u'\n');
    // Amounts are paired with captions by row index; value(i) gives an empty string when the
    // amount column has fewer rows.
    const QStringList amounts = printed.of(u"R_SummeMwst"_s).value(0).split(u'\n');
    std::vector<VatLineRead> out;
    for (qsizetype i = 0; i < captions.size(); ++i) {
        const QRegularExpressionMatch m = line.match(captions[i]);
        // Rows that are not VAT captions are skipped, but they still take their index, which keeps
        // the pairing with amounts intact.
        if (!m.hasMatch())
            continue;
        out.push_back(
            {m.captured(1), MoneyStrToFloat(m.captured(2)), MoneyStrToFloat(amounts.value(i))});
    }
    return out;
}

// The rate a caption names, written as each form writes it ("19,0 %",
// "Mwst 19.0%").
double rateOf(const QString& text) {
    // Takes the first number with one decimal, so both "19,0 %" and "Mwst 19.0%" become 19.0. With
    // no match it returns -1, which makes any amount check against it fail.
    static const QRegularExpression number(u"(\\d+)[.,](\\d)"_s);
    const QRegularExpressionMatch m = number.match(text);
    return m.hasMatch() ? QString(m.captured(1) + u'.' + m.captured(2)).toDouble() : -1;
}

// Every document is stored and the table changed before any print, so each print reads rates that
// differ from its stored totals.
TEST_F(ReprintRates, EveryDocumentStatesTheRatesItsLinesWereComputedWith) {
    const struct {
        int formType;
        QString head, lines, alias;
        int source;
        std::function<void(const QString&)> print;
        bool lineRates; // the shipped form prints each line's rate
    } cases[] = {
        {10000, u"Rechkopf.DB"_s, u"RechSatz.DB"_s, u"LumoDB"_s, RgSourceInvoices,
         [](const QString& l) { PrintInvoice(1, false, false, l); }, true},
        {10000, u"OpKopf.DB"_s, u"OpSatz.DB"_s, u"LumoDB"_s, RgSourceOpenItems,
         [](const QString& l) { PrintInvoice(1, false, false, l); }, true},
        {10000, u"Rechkopf.DB"_s, u"RechSatz.DB"_s, u"AblageDB"_s, RgSourceInvoices,
         [](const QString& l) { PrintInvoice(1, false, false, l); }, true},
        {14000, u"Gskopf.DB"_s, u"GsSatz.DB"_s, u"LumoDB"_s, RgSourceInvoices,
         [](const QString& l) { PrintCreditNote(1, false, false, l); }, true},
        {12000, u"Angkopf.DB"_s, u"AngSatz.DB"_s, u"LumoDB"_s, RgSourceInvoices,
         [](const QString& l) { PrintOffer(1, false, l); }, true},
        {13000, u"Auftkopf.DB"_s, u"AuftSatz.DB"_s, u"LumoDB"_s, RgSourceInvoices,
         [](const QString& l) { PrintOrder(1, false, l); }, true},
        {40000, u"LSkopf.DB"_s, u"LSsatz.DB"_s, u"LumoDB"_s, RgSourceInvoices,
         [](const QString& l) { PrintDeliveryNote(1, false, l); }, true},
        {57000, u"ERKopf.DB"_s, u"ERSatz.DB"_s, u"LumoDB"_s, RgSourceInvoices,
         [](const QString& l) { PrintIncomingInvoice(1, false, l); }, false},
        {76000, u"Bestkopf.DB"_s, u"BestSatz.DB"_s, u"LumoDB"_s, RgSourceInvoices,
         [](const QString& l) { PrintBestellung(1, false, l); }, false},
    };
    for (const auto& c : cases)
        addDocument(c.head, c.lines, c.alias);
    changeRateTable();
    for (const auto& c : cases) {
        // Tags every failure with the head table and database alias, since several cases share the
        // same form type.
        SCOPED_TRACE(c.head.toStdString() + " in " + c.alias.toStdString());
        RgPrintSourceScope source(c.source);
        ReportDatabaseScope database(c.alias);
        // Reset per case, so the count checks that this print produced exactly one output.
        outputs = 0;
        // An empty layout prints the shipped form.
        c.print({});
        ASSERT_EQ(outputs, 1);
        const std::vector<VatLineRead> vat = vatLinesOf(printed);
        // On failure the raw caption text is shown, to tell a missing row apart from an unparsable
        // one.
        ASSERT_EQ(vat.size(), 2u) << printed.of(u"L_SummeMwst"_s).value(0).toStdString();
        EXPECT_EQ(vat[0].rate, u"19,0 %"_s);
        EXPECT_EQ(vat[1].rate, u"7,0 %"_s);
        for (const VatLineRead& line : vat) {
            SCOPED_TRACE(line.rate.toStdString());
            // At 19 % the net of 100 must carry 19.00, and at 7 % the net of 50 must carry 3.50. A
            // print using today's 20 % or 8 % would show 20.00 or 4.00.
            EXPECT_NEAR(line.amount, RoundCents(line.net * rateOf(line.rate) / 100), 0.001);
        }
        // The two nets, 100 and 50, must add up to the printed net total of 150.
        EXPECT_NEAR(vat[0].net + vat[1].net,
                    MoneyStrToFloat(printed.of(u"R_SummeNetto"_s).value(0)), 0.001);
        if (c.lineRates) {
            // Each line's rate is one of the summary's, with its net.
            const QStringList rates = printed.of(u"S_MwstSatz"_s);
            const QStringList nets = printed.of(u"S_Netto"_s);
            ASSERT_EQ(rates.size(), 2);
            ASSERT_EQ(nets.size(), 2);
            for (qsizetype i = 0; i < rates.size(); ++i) {
                // Looks the line's printed rate up among the summary rates by its rate field.
                const auto same = std::ranges::find(vat, rates[i], &VatLineRead::rate);
                ASSERT_NE(same, vat.end()) << rates[i].toStdString();
                EXPECT_NEAR(same->net, MoneyStrToFloat(nets[i]), 0.001);
            }
        }
        // The rate captions a layout can switch on say the same.
        c.print(writeLayoutOf(c.formType + 1, FindFormType(c.formType)->reportClass.toString(),
                              enable({u"L_Mwst16_2"_s, u"L_Mwst8_2"_s})));
        // The caption must be printed exactly once. The next check uses value(0), so a missing
        // caption fails through rateOf's -1 instead of reading out of range.
        ASSERT_EQ(printed.of(u"L_Mwst16_2"_s).size(), 1);
        EXPECT_NEAR(rateOf(printed.of(u"L_Mwst16_2"_s)[0]), 19.0, 1e-9);
        EXPECT_NEAR(rateOf(printed.of(u"L_Mwst8_2"_s).value(0)), 7.0, 1e-9);
    }
}

// On paper, as the customer holds it: the VAT line of the invoice printed
// again names the rate its line shows, not the one the table gives today.
TEST_F(ReprintRates, TheInvoiceOnPaperAgreesWithItself) {
    // A single 19 % line, printed once before the table change to give the reference page.
    addHead(u"Rechkopf.DB"_s, 1, u"AR0001"_s, {{u"R_Netto1"_s, 100.0}, {u"R_Mwst1"_s, 19.0}});
    addLines(u"RechSatz.DB"_s, 1, {{1000000, 0, u"Unterhaltsreinigung"_s, 4, 25, 100, 1}});
    PrintInvoice(1, false, false, {});
    ASSERT_FALSE(paper.pages.empty());
    const auto first = papertest::paperTexts(paper.pages.back());
    changeRateTable();
    PrintInvoice(1, false, false, {});
    ASSERT_FALSE(paper.pages.empty());
    const auto again = papertest::paperTexts(paper.pages.back());
    const auto textsOf = [](const std::vector<papertest::PaperText>& texts) {
        QStringList out;
        for (const papertest::PaperText& t : texts)
            out.append(t.text);
        return out;
    };
    // The reprinted page must match the first print text for text.
    EXPECT_EQ(textsOf(again), textsOf(first));
    const QString taxLine = u"zzgl. 19,0 % MwSt auf "_s + money(100);
    EXPECT_NE(papertest::findText(again, taxLine), nullptr)
        << textsOf(again).join(u" | "_s).toStdString();
    EXPECT_NE(papertest::findText(again, u"19,0 %"_s), nullptr) << "the line's rate";
    EXPECT_NE(papertest::findText(again, money(19)), nullptr);
    // The caption built from today's 20 % must not appear at all.
    EXPECT_EQ(papertest::findText(again, u"zzgl. 20,0 % MwSt auf "_s + money(100)), nullptr);
}

} // namespace
