/*
 * Prints invoices and credit notes through the fixture and checks the recorded texts. The layout
 * helper writes user form 10001 with chosen controls on or off, and the printed texts are checked
 * per control and per page. The tests cover line kinds with their columns, fonts and page breaks;
 * subtotals; the carry-over on each page; the copy mark; masked test prints; and VAT rates and
 * amounts by date. They also cover which table and database is read, term and payment texts, the
 * logo, nested calls and clamping of broken layout values. DocumentPrintStateOf gives the
 * carry-over the last invoice print left.
 */
#include "documentprintfixture.h"
#include "platform/report/printersystem.h"
#include "printing/documents/documentprints.h"

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

// Invoices of the working tables, printed with the layout of user form 10001.
class InvoicePrint : public docprint::DocumentPrintFixture {
protected:
    // Partopt texts give the kind marks N, A, B, T, Z and the amount texts of the alternative and
    // as-needed lines.
    void SetUp() override {
        DocumentPrintFixture::SetUp();
        usePartoptTexts();
    }
    // Writes user form 10001 with `on` enabled and then `off` disabled, and returns its path.
    QString layout(const QStringList& on, const QStringList& off = {}) {
        return writeLayoutOf(10001, u"TQR_Rechnung"_s, [&](report::Report& rep) {
            enable(on)(rep);
            enable(off, false)(rep);
        });
    }
    // The carry-over caption and amount of the page header and of the foot.
    static QStringList carryControls() {
        return {u"L_Uebertrag"_s, u"lb_Uebertrag"_s, u"L_Uebertrag0"_s, u"lb_Uebertrag0"_s};
    }
    // Normal lines of 10.00, 11.00, ... from the position number `first` on.
    static QList<Line> normalLines(int count, int first = 1) {
        QList<Line> lines;
        for (int i = 0; i < count; ++i)
            lines.append(
                {(first + i) * 1000000, 0, u"Leistung %1"_s.arg(first + i), 1, 10.0 + i, 10.0 + i});
        return lines;
    }
};

TEST_F(InvoicePrint, AnInvoiceWithoutLinesPrintsTitleSummaryAndFooterOnly) {
    addHead(u"Rechkopf.DB"_s, 1, u"AR-1"_s);
    PrintInvoice(1, false, false, {});
    ASSERT_EQ(outputs, 1);
    // Head and summary fit on one page.
    EXPECT_EQ(printed.pageCount, 1);
    EXPECT_EQ(printed.of(u"R_RgNr1"_s), QStringList{u"AR-1"_s});
    EXPECT_EQ(printed.of(u"L_SummeNetto"_s), QStringList{u"Nettosumme:"_s});
    EXPECT_EQ(printed.of(u"R_Firmenfuss"_s), QStringList{u"Bank: Sparkasse Musterstadt"_s});
    // Without lines, the column header and the line amounts are absent.
    EXPECT_TRUE(printed.of(u"L_Pos"_s).isEmpty()) << "no column header without lines";
    EXPECT_TRUE(printed.of(u"S_Netto"_s).isEmpty());
    EXPECT_TRUE(presenter.boxes.isEmpty());
}

// Several invoices printed one after another into PDF files (the archive's
// reprint of the marked ones): each proposes a file of its own, so that
// Enter never writes over the one before.
TEST_F(InvoicePrint, EachInvoiceIsNamedByItsNumberSoItsPdfFileIsItsOwn) {
    addHead(u"Rechkopf.DB"_s, 1, u"AR-1"_s);
    addHead(u"Rechkopf.DB"_s, 2, u"AR-2"_s);
    QStringList files;
    for (int id : {1, 2}) {
        PrintInvoice(id, false, false, {});
        // The suggested PDF path is taken from each print's title right after it.
        files.append(report::suggestedPdfPath(paper.title));
    }
    ASSERT_EQ(outputs, 2);
    EXPECT_EQ(paper.title, u"Druck Rechnungen AR-2"_s);
    EXPECT_TRUE(files.at(0).endsWith(u"/Druck Rechnungen AR-1.pdf"_s)) << files.at(0).toStdString();
    EXPECT_NE(files.at(0), files.at(1));
}

TEST_F(InvoicePrint, LineKindsDecideColumnsFontsAndPageBreaks) {
    addHead(u"Rechkopf.DB"_s, 1, u"AR-1"_s);
    // Kinds 0 to 5 in turn, followed by a line whose kind is null.
    addLines(u"RechSatz.DB"_s, 1,
             {{1000000, 0, u"Normal"_s, 2, 50, 100},
              {2000000, 1, u"Alternative"_s, 1, 80, 80},
              {3000000, 2, u"Bedarf"_s, 1, 40, 40},
              {4000000, 3, u"Nur Text"_s, 0, 0, 0},
              {5000000, 4, u"Zwischensumme"_s, 0, 0, 100},
              {6000000, 5, u"Neue Seite"_s, 0, 0, 0},
              {7000000, QVariant(), u"Danach"_s, 1, 5, 5}});
    PrintInvoice(1, false, false, layout({u"PosartKz"_s}));
    ASSERT_EQ(outputs, 1);

    // Alternatives and as-needed lines show their Partopt text instead of an amount and print in
    // italics. A text line shows no columns, a subtotal prints its 100 in bold, the page-break
    // line prints empty, and the null-kind line prints as normal on the second page.
    const struct {
        QString pos, menge, netto, mark;
        bool italic, bold;
        int page;
    } expected[] = {
        {u"1"_s, u"2,00"_s, money(100), u"N"_s, false, false, 0},
        {u"2"_s, u"1,00"_s, u"Alternativ"_s, u"A"_s, true, false, 0},
        {u"3"_s, u"1,00"_s, u"bei Bedarf"_s, u"B"_s, true, false, 0},
        {QString(), QString(), QString(), u"T"_s, false, false, 0},
        {QString(), QString(), money(100), u"Z"_s, false, true, 0},
        {QString(), QString(), QString(), QString(), false, false, 0},
        {u"7"_s, u"1,00"_s, money(5), u"N"_s, false, false, 1},
    };
    const auto pos = printed.items(u"S_Pos"_s);
    const auto menge = printed.items(u"S_Menge"_s);
    const auto netto = printed.items(u"S_Netto"_s);
    const auto mark = printed.items(u"PosartKz"_s);
    // Each grid control prints once per line, so all four lists line up by index.
    ASSERT_EQ(netto.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pos[i].text, expected[i].pos);
        EXPECT_EQ(menge[i].text, expected[i].menge);
        EXPECT_EQ(netto[i].text, expected[i].netto);
        EXPECT_EQ(mark[i].text, expected[i].mark);
        for (const docprint::PrintedText* t : {&pos[i], &menge[i], &netto[i], &mark[i]}) {
            EXPECT_EQ(t->font.italic, expected[i].italic) << t->control.toStdString();
            EXPECT_EQ(t->font.bold, expected[i].bold) << t->control.toStdString();
        }
    }
    // The page-break line ends page 1; page 2 opens with header and column header.
    EXPECT_EQ(printed.pageCount, 2);
    EXPECT_EQ(printed.of(u"S_Netto"_s, 1), QStringList{money(5)});
    EXPECT_EQ(printed.of(u"L_Pos"_s, 1), QStringList{u"Pos."_s});
    EXPECT_EQ(printed.of(u"R_RgNr2"_s, 1), QStringList{u"AR-1"_s});
    // Only the normal lines enter the carry-over.
    EXPECT_DOUBLE_EQ(DocumentPrintStateOf(10000).carryOver, 105.0);
}

// A subtotal prints with its amount whatever "Suppress.txt" says, and not
// at all when the layout shows neither amount column it could stand in.
TEST_F(InvoicePrint, SubtotalsFollowTheAmountColumnsOfTheLayout) {
    // Names user form 10001 with NETTO.
    writeProgramFile(u"Suppress.txt"_s, u"10001 NETTO\r\n"_s);
    addHead(u"Rechkopf.DB"_s, 1, u"AR-1"_s);
    addLines(u"RechSatz.DB"_s, 1,
             {{1000000, 0, u"Normal"_s, 1, 100, 100}, {2000000, 4, u"Zwischensumme"_s, 0, 0, 100}});
    // With the shipped columns, the normal line's net is blank and the subtotal shows 100. With
    // gross on and net off, no net prints but the subtotal still does. With net off and gross not
    // switched on, the subtotal vanishes. In all three cases the carry-over stays 0.
    const struct {
        QStringList on, off;
        QStringList netto;
        bool subtotal;
        double carry;
    } cases[] = {
        {{}, {}, {QString(), money(100)}, true, 0.0},
        {{u"S_Brutto"_s}, {u"S_Netto"_s}, {}, true, 0.0},
        {{}, {u"S_Netto"_s}, {}, false, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.on.join(u',').toStdString() + " / " + c.off.join(u',').toStdString());
        PrintInvoice(1, false, false, layout(c.on, c.off));
        EXPECT_EQ(printed.of(u"S_Netto"_s), c.netto);
        const QStringList texts = printed.of(u"S_Bezeichnung"_s);
        EXPECT_EQ(texts.contains(u"Zwischensumme"_s), c.subtotal);
        EXPECT_DOUBLE_EQ(DocumentPrintStateOf(10000).carryOver, c.carry);
        // Only the two-entry case has a subtotal amount in the net column, which must be bold.
        if (c.netto.size() == 2) {
            EXPECT_TRUE(printed.items(u"S_Netto"_s)[1].font.bold);
        }
    }
}

TEST_F(InvoicePrint, TheCarryOverOfEachPageIsTheNetPrintedBeforeItsFoot) {
    addHead(u"Rechkopf.DB"_s, 1, u"AR-1"_s);
    addLines(u"RechSatz.DB"_s, 1, normalLines(75));
    // 75 lines at 10.00 and up fill three pages.
    PrintInvoice(1, false, false, layout(carryControls()));
    ASSERT_EQ(printed.pageCount, 3);
    double sum = 0;
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        for (const QString& net : printed.of(u"S_Netto"_s, page))
            sum += MoneyStrToFloat(net);
        const QStringList foot = printed.of(u"lb_Uebertrag0"_s, page);
        ASSERT_EQ(foot.size(), 1);
        if (page < 2) {
            // The foot of each page shows the running total, and the next page's header repeats
            // it.
            EXPECT_EQ(foot[0], money(sum));
            EXPECT_EQ(printed.of(u"lb_Uebertrag"_s, page + 1), QStringList{money(sum)});
            EXPECT_EQ(printed.of(u"L_Uebertrag0"_s, page), QStringList{u"Übertrag"_s});
        } else {
            EXPECT_EQ(foot[0], QString()) << "the closing page carries nothing over";
            EXPECT_EQ(printed.of(u"L_Uebertrag0"_s, page), QStringList{QString()});
        }
    }
    // Page 1 has no carry-over in its header.
    EXPECT_TRUE(printed.of(u"lb_Uebertrag"_s, 0).isEmpty()) << "no page header on page 1";
}

// A print started from the preview paginates again and must count from 0.
TEST_F(InvoicePrint, EveryPassStartsTheCarryOverAnew) {
    addHead(u"Rechkopf.DB"_s, 1, u"AR-1"_s);
    addLines(u"RechSatz.DB"_s, 1, normalLines(40));
    docprint::Printed again;
    // Paginates the same report again with a second spy, as a print started from the preview does.
    afterOutput = [&again](report::Report& rep) {
        const auto spy = docprint::spyOn(rep);
        report::paginate(rep);
        again = *spy;
    };
    PrintInvoice(1, false, true, layout(carryControls()));
    ASSERT_FALSE(printed.of(u"lb_Uebertrag0"_s, 0).value(0).isEmpty());
    // The second pass must show the same carry-overs, so it did not add onto the first pass's
    // totals.
    EXPECT_EQ(again.of(u"lb_Uebertrag0"_s), printed.of(u"lb_Uebertrag0"_s));
    EXPECT_EQ(again.of(u"lb_Uebertrag"_s), printed.of(u"lb_Uebertrag"_s));
}

TEST_F(InvoicePrint, TheCopyMarkNeedsLayoutSettingAndAnEarlierPrint) {
    // The mark prints only with the setting on, an earlier print (R_Drucke > 0) and L_Kopie
    // enabled in the layout.
    const struct {
        int formType;
        bool setting;
        int drucke;
        bool layoutShowsIt;
        bool kopie;
    } cases[] = {
        {10000, true, 0, true, false},  {10000, true, 1, true, true},
        {10000, false, 1, true, false}, {10000, true, 1, false, false},
        {14000, true, 0, true, false},  {14000, true, 2, true, true},
    };
    int id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(id);
        ++id;
        const bool invoice = c.formType == 10000;
        addHead(invoice ? u"Rechkopf.DB"_s : u"Gskopf.DB"_s, id, u"D-%1"_s.arg(id),
                {{u"R_Drucke"_s, c.drucke}});
        SetKopieVermerkSource([on = c.setting] { return on; });
        const QString file =
            writeLayoutOf(c.formType + 1, invoice ? u"TQR_Rechnung"_s : u"TQR_Gutschrift1"_s,
                          enable({u"L_Kopie"_s}, c.layoutShowsIt));
        invoice ? PrintInvoice(id, false, false, file) : PrintCreditNote(id, false, false, file);
        EXPECT_EQ(printed.of(u"L_Kopie"_s), c.kopie ? QStringList{u"Kopie"_s} : QStringList{});
    }
    // Offers, orders and delivery notes have no copy-mark control at all.
    for (const QString& cls : {u"TQRAngebot"_s, u"TQR_Auftrag"_s, u"TQR_LSchein"_s})
        EXPECT_EQ(report::Report::create(cls)->find(u"L_Kopie"_s), nullptr) << cls.toStdString();
}

// The shipped invoice and credit-note forms, as every client has them: the
// first print is the original, every later one (a reprint from the list, the
// invoice printed from the open items) says "Kopie" while the setting is on.
TEST_F(InvoicePrint, TheShippedFormsMarkEveryPrintAfterTheFirstAsACopy) {
    const struct {
        const char* name;
        QString head;
        int source;
        std::function<void(int)> print;
    } documents[] = {
        {"invoice", u"Rechkopf.DB"_s, RgSourceInvoices,
         [](int id) { PrintInvoice(id, false, false, {}); }},
        {"invoice from the open items", u"OpKopf.DB"_s, RgSourceOpenItems,
         [](int id) { PrintInvoice(id, false, false, {}); }},
        {"credit note", u"Gskopf.DB"_s, RgSourceInvoices,
         [](int id) { PrintCreditNote(id, false, false, {}); }},
    };
    int id = 0;
    for (const auto& d : documents)
        for (const int drucke : {0, 1, 2})
            for (const bool setting : {true, false}) {
                SCOPED_TRACE(testing::Message() << d.name << ", printed " << drucke << " times, "
                                                << (setting ? "setting on" : "setting off"));
                ++id;
                addHead(d.head, id, u"D-%1"_s.arg(id), {{u"R_Drucke"_s, drucke}});
                SetKopieVermerkSource([setting] { return setting; });
                RgPrintSourceScope source(d.source);
                d.print(id);
                // The mark is expected exactly when the setting is on and the document was printed
                // before.
                const bool copy = setting && drucke > 0;
                EXPECT_EQ(printed.of(u"L_Kopie"_s), copy ? QStringList{u"Kopie"_s} : QStringList{});
                ASSERT_FALSE(paper.pages.empty());
                // On the paginated page, the mark appears with the rest and overlaps no other
                // text.
                const auto texts = papertest::paperTexts(paper.pages[0]);
                EXPECT_EQ(papertest::findText(texts, u"Kopie"_s) != nullptr, copy);
                EXPECT_EQ(papertest::overlaps(texts), QStringList{});
            }
}

TEST_F(InvoicePrint, ATestPrintMasksTheNumberAndTheYear) {
    addHead(u"Rechkopf.DB"_s, 1, u"AR-2024-7"_s);
    addLines(u"RechSatz.DB"_s, 1, normalLines(40));
    // The year control is switched on so its masking can be checked too.
    const QString file = layout({u"R_Rechnungsjahr"_s});
    for (const bool mask : {true, false}) {
        SCOPED_TRACE(mask);
        PrintInvoice(1, mask, false, file);
        // A test print replaces both number controls and the year with "*****".
        const QString nr = mask ? u"*****"_s : u"AR-2024-7"_s;
        EXPECT_EQ(printed.of(u"R_RgNr1"_s), QStringList{nr});
        EXPECT_EQ(printed.of(u"R_RgNr2"_s), QStringList{nr});
        EXPECT_EQ(printed.of(u"R_Rechnungsjahr"_s), QStringList{mask ? u"*****"_s : u"2024"_s});
    }
    // A credit note has no masked number: its test print shows the real one.
    addHead(u"Gskopf.DB"_s, 2, u"GS-2024-3"_s);
    PrintCreditNote(2, true, false, {});
    EXPECT_EQ(printed.of(u"R_GsNr1"_s), QStringList{u"GS-2024-3"_s});
}

// The default VAT table: 16 % until 2006, 19 % from 2007, 7 % reduced.
TEST_F(InvoicePrint, RatesNoLineStatesAreThoseAtTheDocumentDate) {
    const struct {
        QVariant druck, erstell;
        QString full, reduced;
    } cases[] = {
        {QDate(2024, 3, 15), QDate(2024, 3, 1), u"19,0 %"_s, u"7,0 %"_s},
        {QVariant(), QDate(2005, 6, 1), u"16,0 %"_s, u"7,0 %"_s},
        {QDate(1999, 12, 31), QDate(2006, 12, 31), u"16,0 %"_s, u"7,0 %"_s},
        {QVariant(), QVariant(), u"19,0 %"_s, u"7,0 %"_s}, // today
    };
    // The full-rate captions start with L_Mwst16; all others show the reduced rate.
    const QStringList captions{u"L_Mwst16"_s, u"L_Mwst16_2"_s, u"L_Mwst16Summe"_s,
                               u"L_Mwst8"_s,  u"L_Mwst8_2"_s,  u"L_Mwst8Summe"_s};
    const QString file = layout(captions);
    int id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(id);
        ++id;
        addHead(u"Rechkopf.DB"_s, id, u"AR-%1"_s.arg(id),
                {{u"R_DatumDruck"_s, c.druck}, {u"R_DatumErstell"_s, c.erstell}});
        // A reduced-rate line: the full rate, which no line states, is the
        // table's at the date.
        addLines(u"RechSatz.DB"_s, id, {{1000000, 0, u"Leistung"_s, 1, 1, 1, 2}});
        PrintInvoice(id, false, false, file);
        for (const QString& name : captions)
            EXPECT_EQ(printed.of(name),
                      QStringList{name.startsWith(u"L_Mwst16"_s) ? c.full : c.reduced})
                << name.toStdString();
        // The VAT sum of the shipped form names the same rate, on the net.
        EXPECT_EQ(printed.of(u"L_SummeMwst"_s),
                  QStringList{u"zzgl. "_s + c.full + u" MwSt auf "_s + money(100)});
    }
}

// The shipped invoice states each VAT amount beside its rate and the net it
// is taken on: one line per rate the normal lines use, the full rate first,
// at the invoice's date.
TEST_F(InvoicePrint, EachVatAmountPrintsBesideItsRateAndNet) {
    using Values = QList<std::pair<QString, QVariant>>;
    // Builds the expected caption for one VAT line.
    const auto on = [](const QString& rate, double net) -> QString {
        return u"zzgl. "_s + rate + u" MwSt auf "_s + money(net);
    };
    const struct {
        const char* name;
        Values values;
        QStringList captions;
        QList<double> amounts;
    } cases[] = {
        {"one rate",
         {{u"R_Netto1"_s, 100.0}, {u"R_Mwst1"_s, 19.0}},
         {on(u"19,0 %"_s, 100)},
         {19.0}},
        {"two rates",
         {{u"R_Netto1"_s, 100.0},
          {u"R_Mwst1"_s, 19.0},
          {u"R_Netto2"_s, 50.0},
          {u"R_Mwst2"_s, 3.5},
          {u"R_Netto"_s, 150.0},
          {u"R_Mwst"_s, 22.5},
          {u"R_Brutto"_s, 172.5}},
         {on(u"19,0 %"_s, 100), on(u"7,0 %"_s, 50)},
         {19.0, 3.5}},
        {"reduced rate only",
         {{u"R_Netto2"_s, 100.0}, {u"R_Mwst2"_s, 7.0}, {u"R_Mwst"_s, 7.0}, {u"R_Brutto"_s, 107.0}},
         {on(u"7,0 %"_s, 100)},
         {7.0}},
        {"a tax-free part",
         {{u"R_Netto0"_s, 20.0},
          {u"R_Netto1"_s, 100.0},
          {u"R_Mwst1"_s, 19.0},
          {u"R_Netto"_s, 120.0},
          {u"R_Brutto"_s, 139.0}},
         {on(u"19,0 %"_s, 100), on(u"0,0 %"_s, 20)},
         {19.0, 0.0}},
        {"dated 2005",
         {{u"R_DatumDruck"_s, QDate(2005, 6, 1)},
          {u"R_Netto1"_s, 100.0},
          {u"R_Mwst1"_s, 16.0},
          {u"R_Mwst"_s, 16.0},
          {u"R_Brutto"_s, 116.0}},
         {on(u"16,0 %"_s, 100)},
         {16.0}},
        {"no lines",
         {{u"R_Netto"_s, 0.0}, {u"R_Mwst"_s, 0.0}, {u"R_Brutto"_s, 0.0}},
         {on(u"19,0 %"_s, 0)},
         {0.0}},
    };
    int id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++id;
        addHead(u"Rechkopf.DB"_s, id, u"AR-%1"_s.arg(id), c.values);
        PrintInvoice(id, false, false, {});
        ASSERT_EQ(printed.of(u"L_SummeMwst"_s).size(), 1);
        ASSERT_EQ(printed.of(u"R_SummeMwst"_s).size(), 1);
        // One row per rate, joined by newlines in a single caption and a single amount text.
        const QStringList captions = printed.of(u"L_SummeMwst"_s)[0].split(u'\n');
        const QStringList amounts = printed.of(u"R_SummeMwst"_s)[0].split(u'\n');
        EXPECT_EQ(captions, c.captions);
        ASSERT_EQ(amounts.size(), c.amounts.size()) << "each rate beside its amount";
        double vat = 0;
        for (qsizetype i = 0; i < amounts.size(); ++i) {
            EXPECT_EQ(amounts[i], money(c.amounts[i]));
            vat += MoneyStrToFloat(amounts[i]);
        }
        // The lines add up: net, VAT lines and gross as printed.
        EXPECT_NEAR(MoneyStrToFloat(printed.of(u"R_SummeNetto"_s).value(0)) + vat,
                    MoneyStrToFloat(printed.of(u"R_SummeBrutto"_s).value(0)), 0.001);
    }
}

TEST_F(InvoicePrint, AUserLayoutKeepsItsOwnVatSumCaption) {
    addHead(u"Rechkopf.DB"_s, 1, u"AR-1"_s);
    // The user form's caption is set to a fixed text, which must print as it stands.
    const QString file = writeLayoutOf(10001, u"TQR_Rechnung"_s, [](report::Report& rep) {
        rep.component(u"L_SummeMwst"_s).caption = u"zzgl. 16 % Mwst"_s;
    });
    PrintInvoice(1, false, false, file);
    EXPECT_EQ(printed.of(u"L_SummeMwst"_s), QStringList{u"zzgl. 16 % Mwst"_s});
}

TEST_F(InvoicePrint, TheTableSourceAndTheDatabaseChooseWhatPrints) {
    // Four heads with the same id 5 in different tables and databases.
    addHead(u"Rechkopf.DB"_s, 5, u"AR-offen"_s);
    addLines(u"RechSatz.DB"_s, 5, {{1000000, 0, u"aus Rechnung"_s, 1, 1, 1}});
    addHead(u"OpKopf.DB"_s, 5, u"OP-1"_s);
    addLines(u"OpSatz.DB"_s, 5, {{1000000, 0, u"aus offenem Posten"_s, 1, 2, 2}});
    addHead(u"Rgvkopf.DB"_s, 5, u"VORLAGE-1"_s);
    addLines(u"RgvSatz.DB"_s, 5, {{1000000, 0, u"aus Vorlage"_s, 1, 3, 3}});
    addHead(u"Rechkopf.DB"_s, 5, u"AR-archiviert"_s, {}, u"AblageDB"_s);
    addLines(u"RechSatz.DB"_s, 5, {{1000000, 0, u"aus Ablage"_s, 1, 4, 4}}, u"AblageDB"_s);
    const struct {
        int source;
        QString alias, nr, line;
    } cases[] = {
        {RgSourceInvoices, u"LumoDB"_s, u"AR-offen"_s, u"aus Rechnung"_s},
        {RgSourceOpenItems, u"LumoDB"_s, u"OP-1"_s, u"aus offenem Posten"_s},
        {RgSourceTemplates, u"LumoDB"_s, u"VORLAGE-1"_s, u"aus Vorlage"_s},
        {RgSourceInvoices, u"AblageDB"_s, u"AR-archiviert"_s, u"aus Ablage"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nr.toStdString());
        // Source and database together pick one of the four heads and its line.
        RgPrintSourceScope source(c.source);
        ReportDatabaseScope database(c.alias);
        PrintInvoice(5, false, false, {});
        EXPECT_EQ(printed.of(u"R_RgNr1"_s), QStringList{c.nr});
        EXPECT_EQ(printed.of(u"S_Bezeichnung"_s), QStringList{c.line});
    }
}

// These four print a date, days and a percentage: as stored, never as money.
TEST_F(InvoicePrint, TheTermControlsOfTheSummaryPrintAsStored) {
    const QList<std::pair<QString, QVariant>> terms = {{u"R_FaelligDatum"_s, QDate(2024, 4, 15)},
                                                       {u"R_ZahlBedTage2"_s, 30},
                                                       {u"R_ZahlBedSkonto2"_s, 1.5},
                                                       {u"R_ZahlBedNettoTage"_s, 14}};
    addHead(u"Rechkopf.DB"_s, 1, u"AR-1"_s, terms);
    addHead(u"Gskopf.DB"_s, 1, u"GS-1"_s, terms);
    // The credit note names its due-date and net-days controls differently.
    const struct {
        int formType;
        QString reportClass;
        QStringList controls;
    } cases[] = {
        {10000,
         u"TQR_Rechnung"_s,
         {u"R_Faelligdatum"_s, u"R_SkontoTage2"_s, u"R_SkontoProz2"_s, u"R_NettoZahltage"_s}},
        {14000,
         u"TQR_Gutschrift1"_s,
         {u"QRDBText2"_s, u"R_SkontoTage2"_s, u"R_SkontoProz2"_s, u"QRDBText1"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formType);
        const QString file = writeLayoutOf(c.formType + 1, c.reportClass, enable(c.controls));
        c.formType == 10000 ? PrintInvoice(1, false, false, file)
                            : PrintCreditNote(1, false, false, file);
        // Stored forms: the date as dd.MM.yyyy, whole numbers as they are, and 1.5 with a decimal
        // comma.
        const QStringList stored{u"15.04.2024"_s, u"30"_s, u"1,5"_s, u"14"_s};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(printed.of(c.controls[i]), QStringList{stored[i]})
                << c.controls[i].toStdString();
    }
}

TEST_F(InvoicePrint, PaymentTermsExpandTheirMarkersAndLeaveOtherAtSigns) {
    addHead(u"Rechkopf.DB"_s, 1, u"AR-1"_s,
            {{u"R_ZahlBed"_s, u"Zahlbar bis @ZBD1[dd.mm.yyyy]. Fragen an buchhaltung@sauber.de"_s},
             {u"R_ZahlBedTage"_s, 10}});
    PrintInvoice(1, false, false, layout({u"R_RgDatumLang"_s}));
    // The marker adds R_ZahlBedTage to the print date: 15.03.2024 + 10 days gives 25.03.2024. The
    // other "@" is left as it is.
    EXPECT_EQ(printed.of(u"R_Zahlungsbed"_s),
              QStringList{u"Zahlbar bis 25.03.2024. Fragen an buchhaltung@sauber.de"_s});
    EXPECT_EQ(printed.of(u"R_RgDatumLang"_s), QStringList{u"15.März.2024"_s});
    auto head = open(u"Rechkopf.DB"_s);
    ASSERT_TRUE(head->findKey({1}));
    // Expansion happens only on paper; the stored payment terms keep the marker.
    EXPECT_TRUE(head->value(u"R_ZahlBed"_s).toString().contains(u"@ZBD1"_s));
}

TEST_F(InvoicePrint, TheLogoPrintsWhenThereIsOneAndIsSwitchedOffOtherwise) {
    addHead(u"Rechkopf.DB"_s, 1, u"AR-1"_s);
    bool logoOn = true;
    // Records whether the logo control was enabled in the output.
    afterOutput = [&logoOn](report::Report& rep) { logoOn = rep.component(u"F_Logo"_s).enabled; };
    PrintInvoice(1, false, false, {});
    EXPECT_FALSE(logoOn);
    // The loader supplies a 40 x 20 image, so the logo stays on.
    SetFirmenLogoLoader([](QImage& picture) {
        picture = QImage(40, 20, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        return true;
    });
    PrintInvoice(1, false, false, {});
    EXPECT_TRUE(logoOn);
}

TEST_F(InvoicePrint, AMissingHeadPrintsNothingAndSaysNothing) {
    PrintInvoice(999, false, false, {});
    // Nothing is output and no message appears.
    EXPECT_EQ(outputs, 0);
    EXPECT_TRUE(presenter.boxes.isEmpty());
}

TEST_F(InvoicePrint, ASecondCallDuringItsPreviewDoesNothingWhileOtherFormsPrint) {
    addHead(u"Rechkopf.DB"_s, 1, u"AR-1"_s);
    addHead(u"Gskopf.DB"_s, 1, u"GS-1"_s);
    int nested = 0;
    afterOutput = [&nested](report::Report& rep) {
        // Only the first invoice output nests, so the inner calls do not recurse.
        if (rep.def().className != u"TQR_Rechnung"_s || nested++ > 0)
            return;
        PrintInvoice(1, false, true, {});    // the invoice's own entry is busy
        PrintCreditNote(1, false, true, {}); // another form's is not
    };
    PrintInvoice(1, false, true, {});
    // The outer invoice and the credit note printed; the inner invoice did not.
    EXPECT_EQ(outputs, 2);
    EXPECT_EQ(printed.of(u"R_GsNr1"_s), QStringList{u"GS-1"_s});
    // Free again afterwards.
    afterOutput = nullptr;
    // Once the preview has ended, the invoice prints again.
    PrintInvoice(1, false, true, {});
    EXPECT_EQ(outputs, 3);
}

// Values a layout cannot take are clamped; the invoice still prints.
TEST_F(InvoicePrint, ABrokenLayoutIsClamped) {
    addHead(u"Rechkopf.DB"_s, 1, u"AR-1"_s);
    addLines(u"RechSatz.DB"_s, 1, normalLines(3));
    // Dash lines separate the sections of the layout text.
    const QString dashes(40, u'-');
    // Negative heights, a huge width and font size, a negative frame width and a negative left
    // border.
    writeLayoutFile(u"ORM10001.QFD"_s,
                    u"DetailBand1\r\nHeight=-40\r\n"_s + dashes +
                        u"\r\nS_Netto\r\nHeight=-5\r\n"_s +
                        u"Width=99999\r\nFontSize=5000\r\nFrameLineWidth=-3\r\n"_s + dashes +
                        u"\r\nFormBorderleft=-999\r\n"_s);
    PrintInvoice(1, false, false, LayoutFilePath(10001));
    EXPECT_EQ(outputs, 1);
    // All three lines still print their net amount.
    EXPECT_EQ(printed.of(u"S_Netto"_s).size(), 3);
}

} // namespace
