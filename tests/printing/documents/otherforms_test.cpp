/*
 * Tests the document forms: invoice, credit note, offer, order, delivery note, incoming invoice
 * and purchase order. The shared print fixture stores heads and lines, runs a print, and records
 * each component's texts and fonts in printed and the laid-out pages in paper. Tests write a
 * layout with chosen components switched on through layoutOf, print it, and check component texts,
 * fonts, the carry-over state, layout files on disk and page geometry. Many tests loop over a
 * table of cases, each writing its own head and resetting outputs where it counts them.
 */
#include "core/files/programdirs.h"
#include "documentprintfixture.h"
#include "platform/table/database.h"
#include "platform/table/session.h"
#include "printing/documents/documentprints.h"
#include "printing/forms/defaultprintforms.h"
#include "printing/forms/formlayout.h"
#include "printing/forms/formtypes.h"
#include "printing/forms/printprotocol.h"
#include "printing/forms/shippedlayouts.h"

#include <QCryptographicHash>
#include <QMap>
#include <QRegularExpression>
#include <QTextCharFormat>
#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

class OtherForms : public docprint::DocumentPrintFixture {
protected:
    void SetUp() override {
        DocumentPrintFixture::SetUp();
        usePartoptTexts();
    }
    // Writes the layout under form id formType + 1, the id the template-client test expects for a
    // form type's shipped form. It uses the report class that the form type names, and on lists
    // the components to switch on.
    QString layoutOf(int formType, const QStringList& on) {
        return writeLayoutOf(formType + 1, FindFormType(formType)->reportClass.toString(),
                             enable(on));
    }
};

// Without lines, the delivery note, incoming invoice and purchase order print
// their column header over one empty line band; the others print neither.
TEST_F(OtherForms, ADocumentWithoutLinesPrintsAnEmptyLineBandWhereItsFormWantsOne) {
    // Each case prints head 1 with no lines. band says whether the form shows the quantity caption
    // once, plus one empty quantity cell and one empty net cell.
    const struct {
        int formType;
        QString head;
        std::function<void()> print;
        bool band;
    } cases[] = {
        {40000, u"LSkopf.DB"_s, [] { PrintDeliveryNote(1, false, {}); }, true},
        {57000, u"ERKopf.DB"_s, [] { PrintIncomingInvoice(1, false, {}); }, true},
        {76000, u"Bestkopf.DB"_s, [] { PrintBestellung(1, false, {}); }, true},
        {12000, u"Angkopf.DB"_s, [] { PrintOffer(1, false, {}); }, false},
        {13000, u"Auftkopf.DB"_s, [] { PrintOrder(1, false, {}); }, false},
        {14000, u"Gskopf.DB"_s, [] { PrintCreditNote(1, false, false, {}); }, false},
        {10000, u"Rechkopf.DB"_s, [] { PrintInvoice(1, false, false, {}); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formType);
        addHead(c.head, 1, u"NR-1"_s);
        // outputs is reset for each case so that the ASSERT checks this print alone.
        outputs = 0;
        c.print();
        ASSERT_EQ(outputs, 1);
        EXPECT_EQ(printed.of(u"L_Menge"_s), c.band ? QStringList{u"Menge"_s} : QStringList{});
        EXPECT_EQ(printed.of(u"S_Menge"_s), c.band ? QStringList{QString()} : QStringList{});
        EXPECT_EQ(printed.of(u"S_Netto"_s), c.band ? QStringList{QString()} : QStringList{});
    }
}

// The kinds are 4, 0, 2. The subtotal's net is bold. The normal line after it is neither bold nor
// italic and shows 50. The on-demand line is italic and shows bei Bedarf instead of its 30.
TEST_F(OtherForms, AnOfferPrintsNormalLinesAfterASubtotalUpright) {
    addHead(u"Angkopf.DB"_s, 1, u"AN-1"_s);
    addLines(u"AngSatz.DB"_s, 1,
             {{1000000, 4, u"Zwischensumme"_s, 0, 0, 50},
              {2000000, 0, u"Fensterreinigung"_s, 2, 25, 50},
              {3000000, 2, u"Bei Bedarf"_s, 1, 30, 30}});
    PrintOffer(1, false, {});
    const auto netto = printed.items(u"S_Netto"_s);
    ASSERT_EQ(netto.size(), 3u);
    EXPECT_TRUE(netto[0].font.bold);
    EXPECT_FALSE(netto[1].font.bold);
    EXPECT_FALSE(netto[1].font.italic);
    EXPECT_EQ(netto[1].text, money(50));
    EXPECT_TRUE(netto[2].font.italic);
    EXPECT_EQ(netto[2].text, u"bei Bedarf"_s);
    // The kind column names only the lines that are not normal.
    EXPECT_EQ(printed.of(u"S_Art"_s), (QStringList{QString(), QString(), u"Bedarf"_s}));
}

// The order's and the credit note's subtotals are never bold; their
// carry-over holds the printed net of normal lines even with the gross column on.
TEST_F(OtherForms, TheCarryOverIsTheNetOfNormalLinesAlsoWithTheGrossColumnOn) {
    // Each layout switches on the gross column plus the carry-over label and value.
    const QStringList on{u"S_Brutto"_s, u"L_Uebertrag0"_s, u"lb_Uebertrag0"_s};
    const struct {
        int formType;
        QString head, lines;
        std::function<void(const QString&)> print;
    } cases[] = {
        {13000, u"Auftkopf.DB"_s, u"AuftSatz.DB"_s,
         [](const QString& l) { PrintOrder(1, false, l); }},
        {14000, u"Gskopf.DB"_s, u"GsSatz.DB"_s,
         [](const QString& l) { PrintCreditNote(1, false, false, l); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formType);
        addHead(c.head, 1, u"NR-1"_s);
        // Only the normal lines count toward the carry-over: 100 + 20 = 120. The alternative 50
        // and the subtotal 100 do not.
        addLines(c.lines, 1,
                 {{1000000, 0, u"Eins"_s, 1, 100, 100},
                  {2000000, 1, u"Alternative"_s, 1, 50, 50},
                  {3000000, 4, u"Zwischensumme"_s, 0, 0, 100},
                  {4000000, 0, u"Zwei"_s, 1, 20, 20}});
        c.print(layoutOf(c.formType, on));
        EXPECT_DOUBLE_EQ(DocumentPrintStateOf(c.formType).carryOver, 120.0);
        const auto netto = printed.items(u"S_Netto"_s);
        ASSERT_EQ(netto.size(), 4u);
        EXPECT_FALSE(netto[2].font.bold);
        EXPECT_TRUE(netto[1].font.italic);
        // The credit note prints the alternative line's gross, 50 × 1.19 = 59.5, in italics, where
        // the order prints its kind text.
        EXPECT_EQ(printed.of(u"S_Brutto"_s)[0], money(119));
        // The order's gross column shows the kind texts like its net column.
        EXPECT_EQ(printed.of(u"S_Brutto"_s)[1],
                  c.formType == 13000 ? u"Alternativ"_s : money(59.5));
    }
}

// A delivery note carries over the net of its normal lines only: neither the
// alternative, on-demand and subtotal lines nor its gross column add to it.
TEST_F(OtherForms, TheDeliveryNoteCarriesOverTheNetOfNormalLinesOnly) {
    addHead(u"LSkopf.DB"_s, 1, u"LS-1"_s);
    addLines(u"LSsatz.DB"_s, 1,
             {{1000000, 0, u"Glasreiniger"_s, 2, 50, 100},
              {2000000, 1, u"Alternative"_s, 1, 50, 50},
              {3000000, 2, u"Bei Bedarf"_s, 1, 30, 30},
              {4000000, 4, u"Zwischensumme"_s, 0, 0, 100},
              {5000000, 0, u"Fremdleistung"_s, 1, 20, 20}});
    // Prints once without and once with the gross column. The carry-over stays 100 + 20 = 120 both
    // times, and the fifth line's net still prints 20.
    for (const QStringList& on :
         {QStringList{u"L_Uebertrag0"_s, u"lb_Uebertrag0"_s},
          QStringList{u"S_Brutto"_s, u"L_Uebertrag0"_s, u"lb_Uebertrag0"_s}}) {
        SCOPED_TRACE(on.join(u',').toStdString());
        PrintDeliveryNote(1, false, layoutOf(40000, on));
        EXPECT_DOUBLE_EQ(DocumentPrintStateOf(40000).carryOver, 120.0);
        ASSERT_EQ(printed.of(u"S_Netto"_s).size(), 5);
        EXPECT_EQ(printed.of(u"S_Netto"_s)[4], money(20));
    }
}

// While RgPrintSourceScope lives it selects the head table: source 0 reads ERKopf.DB, and 1 and 2
// read OERkopf.DB. Both heads use id 3, so only R_RgNr1 tells them apart.
TEST_F(OtherForms, TheIncomingInvoiceReadsTheOpenOnesForAnySourceButZero) {
    addHead(u"ERKopf.DB"_s, 3, u"ER-Liste"_s);
    addLines(u"ERSatz.DB"_s, 3,
             {{0, QVariant(), u"Gutschrift Lieferant"_s, 1, -12.5, -12.5},
              {0, QVariant(), u"Kostenlos"_s, 1, 0, 0}});
    addHead(u"OERkopf.DB"_s, 3, u"ER-offen"_s);
    for (const int source : {0, 1, 2}) {
        SCOPED_TRACE(source);
        RgPrintSourceScope scope(source);
        PrintIncomingInvoice(3, false, {});
        EXPECT_EQ(printed.of(u"R_RgNr1"_s),
                  QStringList{source == 0 ? u"ER-Liste"_s : u"ER-offen"_s});
    }
    // Outside any scope the print reads ERKopf.DB again. The -12.5 line prints as an amount. The
    // zero line prints an empty net and unit price but still shows its quantity 1,00.
    PrintIncomingInvoice(3, false, {});
    EXPECT_EQ(printed.of(u"S_Netto"_s), (QStringList{money(-12.5), QString()}));
    EXPECT_EQ(printed.of(u"S_Menge"_s), (QStringList{u"1,00"_s, u"1,00"_s}));
    EXPECT_EQ(printed.of(u"S_Epreis"_s), (QStringList{money(-12.5), QString()}));
}

// The line VAT columns split by the installation's default code.
TEST_F(OtherForms, VatAmountColumnsSplitByTheDefaultCode) {
    const QStringList on{u"S_MwstBetrag8"_s, u"S_MwstBetrag16"_s};
    // The last field of each line selects its VAT code. On the 100 net, code 1 fills
    // S_MwstBetrag16 with 19 and code 2 fills S_MwstBetrag8 with 7. On the purchase order,
    // S_MwstBetrag shows only the code-1 amount.
    const QList<Line> lines{{1000000, 0, u"Voll"_s, 1, 100, 100, 1},
                            {2000000, 0, u"Ermäßigt"_s, 1, 100, 100, 2}};
    addHead(u"Bestkopf.DB"_s, 1, u"BS-1"_s);
    addLines(u"BestSatz.DB"_s, 1, lines);
    PrintBestellung(1, false, layoutOf(76000, on + QStringList{u"S_MwstBetrag"_s}));
    EXPECT_EQ(printed.of(u"S_MwstBetrag8"_s), (QStringList{QString(), money(7)}));
    EXPECT_EQ(printed.of(u"S_MwstBetrag16"_s), (QStringList{money(19), QString()}));
    EXPECT_EQ(printed.of(u"S_MwstBetrag"_s), (QStringList{money(19), QString()}));

    addHead(u"Rechkopf.DB"_s, 1, u"AR-1"_s);
    addLines(u"RechSatz.DB"_s, 1, lines);
    PrintInvoice(1, false, false, layoutOf(10000, on));
    EXPECT_EQ(printed.of(u"S_MwstBetrag8"_s), (QStringList{QString(), money(7)}));
    EXPECT_EQ(printed.of(u"S_MwstBetrag16"_s), (QStringList{money(19), QString()}));
}

// Every document form that sums its lines states each VAT amount with its
// rate and the net it is taken on, as the invoice does.
TEST_F(OtherForms, EveryDocumentFormPrintsEachVatAmountWithItsRateAndNet) {
    const struct {
        int formType;
        QString head;
        std::function<void()> print;
    } cases[] = {
        {12000, u"Angkopf.DB"_s, [] { PrintOffer(1, false, {}); }},
        {13000, u"Auftkopf.DB"_s, [] { PrintOrder(1, false, {}); }},
        {14000, u"Gskopf.DB"_s, [] { PrintCreditNote(1, false, false, {}); }},
        {40000, u"LSkopf.DB"_s, [] { PrintDeliveryNote(1, false, {}); }},
        {57000, u"ERKopf.DB"_s, [] { PrintIncomingInvoice(1, false, {}); }},
        {76000, u"Bestkopf.DB"_s, [] { PrintBestellung(1, false, {}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formType);
        // The head stores 100 with 19 VAT and 50 with 3.5 VAT, that is 19 % and 7 %. The caption
        // lists each rate with its net on its own line, and R_SummeMwst gives the amounts in the
        // same order.
        addHead(c.head, 1, u"NR-1"_s,
                {{u"R_Netto1"_s, 100.0},
                 {u"R_Mwst1"_s, 19.0},
                 {u"R_Netto2"_s, 50.0},
                 {u"R_Mwst2"_s, 3.5},
                 {u"R_Netto"_s, 150.0},
                 {u"R_Mwst"_s, 22.5},
                 {u"R_Brutto"_s, 172.5}});
        outputs = 0;
        c.print();
        ASSERT_EQ(outputs, 1);
        EXPECT_EQ(printed.of(u"L_SummeMwst"_s),
                  QStringList{u"zzgl. 19,0 % MwSt auf "_s + money(100) +
                              u"\nzzgl. 7,0 % MwSt auf "_s + money(50)});
        EXPECT_EQ(printed.of(u"R_SummeMwst"_s), QStringList{money(19) + u'\n' + money(3.5)});
    }
}

// The shipped credit note says which invoice it credits and carries no
// payment term; a typed note, or a layout that does not show the number,
// prints no caption standing alone.
TEST_F(OtherForms, ACreditNoteNamesTheInvoiceItCreditsAndNoPaymentTerm) {
    const QString terms = u"Zahlbar innerhalb von 14 Tagen ohne Abzug"_s;
    // Writes a layout for credit-note form 14002 with R_RechnungNr switched off.
    const QString numberOff =
        writeLayoutOf(14002, u"TQR_Gutschrift1"_s, enable({u"R_RechnungNr"_s}, false));
    const struct {
        const char* name;
        QVariant invoice;
        QString layout;
        QStringList caption, number;
    } cases[] = {
        {"taken over from an invoice",
         u"RE2226-"_s,
         {},
         {u"Gutschrift zu Rechnung"_s},
         {u"RE2226-"_s}},
        {"typed", QVariant(), {}, {}, {QString()}},
        {"layout without the number", u"RE2226-"_s, numberOff, {}, {}},
    };
    // Each case writes its own head id, so no earlier case's head is printed in its place.
    int id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++id;
        // Every head stores payment terms and 14 days, to show that the credit note prints
        // neither.
        addHead(u"Gskopf.DB"_s, id, u"GS-%1"_s.arg(id),
                {{u"R_ANr"_s, c.invoice}, {u"R_ZahlBed"_s, terms}, {u"R_ZahlBedTage"_s, 14}});
        PrintCreditNote(id, false, false, c.layout);
        EXPECT_EQ(printed.of(u"L_RechnungNr"_s), c.caption);
        EXPECT_EQ(printed.of(u"R_RechnungNr"_s), c.number);
        EXPECT_FALSE(printed.has(terms)) << "no payment term on a credit note";
        EXPECT_EQ(printed.of(u"L_Titel"_s), QStringList{u"Gutschrift"_s});
    }
}

// A client's shipped credit-note form as an earlier version wrote it prints,
// and stays, as this version designs it; a firm's own changes, or a user
// form of its own, stay as they are and print as before.
TEST_F(OtherForms, AnUnchangedShippedFormOfAnEarlierVersionTakesTheCurrentDesign) {
    // Loads the layouts that earlier versions shipped for the credit note, keyed by its catalogue
    // name.
    const QString title = FindFormType(14000)->catalogueName.toString();
    const std::vector<QByteArray> earlier = EarlierShippedLayouts(u"TQR_Gutschrift1"_s, title);
    ASSERT_EQ(earlier.size(), 3u) << "the last version and the two before it";
    const QByteArray previous = earlier.back();
    // changed differs from previous only in one caption text, as a firm's own edit would.
    QByteArray changed = previous;
    changed.replace("GsNr:", "Gutschrift-Nr.:");
    ASSERT_NE(changed, previous);
    const struct {
        const char* name;
        int formId;
        QByteArray file;
        bool renewed;
    } cases[] = {{"shipped by the version before the last, unchanged", 14001, previous, true},
                 {"shipped by the last version, unchanged", 14001, earlier.front(), true},
                 {"shipped, changed by the firm", 14001, changed, false},
                 {"a user form of its own", 14002, previous, false}};
    addHead(u"Gskopf.DB"_s, 1, u"GS-1"_s,
            {{u"R_ANr"_s, u"RE2226-"_s},
             {u"R_ZahlBed"_s, u"Zahlbar sofort"_s},
             {u"R_Netto1"_s, 100.0},
             {u"R_Mwst1"_s, 19.0}});
    addLines(u"GsSatz.DB"_s, 1, {{1000000, 0, u"Fensterreinigung"_s, 1, 100, 100}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case writes its bytes to the layout path of its form id and prints from that path.
        const QString path = LayoutFilePath(c.formId);
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.file);
        }
        PrintCreditNote(1, false, false, path);
        // A renewed form prints the current VAT caption with rate and net, the rate column and the
        // invoice caption, and no payment terms. A kept form prints the flat VAT caption and the
        // terms.
        EXPECT_EQ(printed.of(u"L_SummeMwst"_s),
                  QStringList{c.renewed ? u"zzgl. 19,0 % MwSt auf "_s + money(100)
                                        : u"zzgl. gesetzl. Mwst"_s});
        EXPECT_EQ(printed.of(u"S_MwstSatz"_s),
                  c.renewed ? QStringList{u"19,0 %"_s} : QStringList{});
        EXPECT_EQ(printed.of(u"L_RechnungNr"_s),
                  c.renewed ? QStringList{u"Gutschrift zu Rechnung"_s} : QStringList{});
        EXPECT_EQ(printed.has(u"Zahlbar sofort"_s), !c.renewed);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The file on disk differs from the bytes written only when the form was renewed.
        EXPECT_EQ(f.readAll() == c.file, !c.renewed);
        // Removing the file keeps the next case from starting with a renewed layout.
        QFile::remove(path);
    }
    // TQRKalk01 has no earlier layouts, so none of its files can be renewed.
    EXPECT_TRUE(EarlierShippedLayouts(u"TQRKalk01"_s, u"x"_s).empty())
        << "a design this version left alone has no earlier layout";
}

TEST_F(OtherForms, EachFormWritesItsVatCaptionsItsOwnWay) {
    const struct {
        int formType;
        QString head;
        std::function<void(const QString&)> print;
        QString full, fullSum, reduced;
    } cases[] = {
        {13000, u"Auftkopf.DB"_s, [](const QString& l) { PrintOrder(1, false, l); }, u"19,0%"_s,
         u"19,0%"_s, u"7,0%"_s},
        {12000, u"Angkopf.DB"_s, [](const QString& l) { PrintOffer(1, false, l); }, u"19,0 %"_s,
         u"19,0 %"_s, u"7,0 %"_s},
        {57000, u"ERKopf.DB"_s, [](const QString& l) { PrintIncomingInvoice(1, false, l); },
         u"Mwst 19,0%"_s, u"Summe Mwst 19,0%"_s, u"Mwst 7,0%"_s},
        {76000, u"Bestkopf.DB"_s, [](const QString& l) { PrintBestellung(1, false, l); },
         u"Mwst 19.0%"_s, u"Summe Mwst 19.0%"_s, u"Mwst 7.0%"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formType);
        // The purchase order takes today's rates while its print date is empty.
        addHead(
            c.head, 1, u"NR-1"_s,
            {{u"R_DatumDruck"_s, c.formType == 76000 ? QVariant() : QVariant(QDate(2024, 3, 15))}});
        // With all three captions on, the order writes the rate without a blank and the offer with
        // one. The incoming invoice puts Mwst and Summe Mwst in front, and the purchase order
        // writes the decimal point as a dot.
        c.print(layoutOf(c.formType, {u"L_Mwst16_2"_s, u"L_Mwst16Summe"_s, u"L_Mwst8_2"_s}));
        EXPECT_EQ(printed.of(u"L_Mwst16_2"_s), QStringList{c.full});
        EXPECT_EQ(printed.of(u"L_Mwst16Summe"_s), QStringList{c.fullSum});
        EXPECT_EQ(printed.of(u"L_Mwst8_2"_s), QStringList{c.reduced});
    }
}

// @ZBD1 takes the receipt date plus R_ZahlBedTage, 20.03.2024 + 10 = 30.03.2024, and prints it in
// the bracketed pattern.
TEST_F(OtherForms, IncomingInvoiceTermsCountFromTheDateOfReceipt) {
    addHead(u"ERKopf.DB"_s, 1, u"ER-1"_s,
            {{u"R_DatumEingang"_s, QDate(2024, 3, 20)},
             {u"R_ZahlBed"_s, u"Fällig am @ZBD1[dd.mm.yyyy]"_s},
             {u"R_ZahlBedTage"_s, 10}});
    PrintIncomingInvoice(1, false, {});
    EXPECT_EQ(printed.of(u"R_Zahlungsbed"_s), QStringList{u"Fällig am 30.03.2024"_s});
}

TEST_F(OtherForms, TheOrderPrintsTheDataOfItsObjectOrNothingForAnUnknownOne) {
    addRow(u"Objekte.DB"_s, {{u"O_ID"_s, 1},
                             {u"O_Nr"_s, 500},
                             {u"O_Match"_s, u"Lindenhof"_s},
                             {u"O_Telefon"_s, u"0123 4567"_s}});
    addHead(u"Auftkopf.DB"_s, 1, u"AU-1"_s);
    // Order 2 names object 999, which has no row. Its phone must print empty rather than keep the
    // number found for order 1.
    addHead(u"Auftkopf.DB"_s, 2, u"AU-2"_s, {{u"R_ObjektNr"_s, 999}});
    const QString file = layoutOf(13000, {u"Obj_Telefon"_s});
    PrintOrder(1, false, file);
    EXPECT_EQ(printed.of(u"Obj_Telefon"_s), QStringList{u"0123 4567"_s});
    PrintOrder(2, false, file);
    EXPECT_EQ(printed.of(u"Obj_Telefon"_s), QStringList{QString()});
}

// The cover-letter form prints the letter text and the offer number once, and none of the line
// texts.
TEST_F(OtherForms, TheOfferLetterPrintsTheCoverLetterOnce) {
    addHead(u"Angkopf.DB"_s, 1, u"AN-1"_s,
            {{u"R_Anschreiben"_s, u"Sehr geehrte Damen und Herren,\nwir bieten an."_s}});
    addLines(u"AngSatz.DB"_s, 1, {{1000000, 0, u"Glasreinigung"_s, 1, 10, 10}});
    PrintOfferLetter(1, false, {});
    EXPECT_EQ(printed.of(u"A_Anschreiben"_s),
              QStringList{u"Sehr geehrte Damen und Herren,\nwir bieten an."_s});
    EXPECT_EQ(printed.of(u"R_AngNr1"_s), QStringList{u"AN-1"_s});
    EXPECT_FALSE(printed.has(u"Glasreinigung"_s));
}

// The "@" markers of line texts print as blanks in the forms that hide them;
// the stored text keeps them, with its formatting.
TEST_F(OtherForms, AtSignsOfLineTextsBecomeBlanksOnlyInThePrint) {
    // Each @ becomes two blanks, so on the invoice "@ 3" prints three blanks before the 3 and "à @
    // 25,50" prints four. The purchase order prints the text as stored.
    const QString plain = u"@ 3 Std à @ 25,50 Reinigung"_s;
    addHead(u"Rechkopf.DB"_s, 1, u"AR-1"_s);
    addLines(u"RechSatz.DB"_s, 1, {{1000000, 0, plain, 1, 76.5, 76.5}});
    addHead(u"Bestkopf.DB"_s, 1, u"BS-1"_s);
    addLines(u"BestSatz.DB"_s, 1, {{1000000, 0, plain, 1, 76.5, 76.5}});
    PrintInvoice(1, false, false, {});
    EXPECT_EQ(printed.of(u"S_Bezeichnung"_s), QStringList{u"   3 Std à    25,50 Reinigung"_s});
    PrintBestellung(1, false, {});
    EXPECT_EQ(printed.of(u"S_Bezeichnung"_s), QStringList{plain});
    auto lines = open(u"RechSatz.DB"_s);
    lines->first();
    EXPECT_EQ(lines->value(u"S_Text"_s).toString(), plain);

    QTextDocument doc;
    QTextCursor cursor(&doc);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    // A bold marker followed by plain text is written to RTF, has its @ signs replaced, and is
    // read back.
    cursor.insertText(u"Preis @"_s, bold);
    cursor.insertText(u" 12,00"_s, QTextCharFormat());
    const QString printedRtf = ReplaceAtSignsInRichText(QString::fromLatin1(richtext::toRtf(doc)));
    const auto back = richtext::fromRtf(printedRtf.toLatin1());
    EXPECT_EQ(back->toPlainText(), u"Preis    12,00"_s);
    QTextCursor at(back.get());
    at.setPosition(7); // behind the first blank of the marker
    EXPECT_TRUE(at.charFormat().font().bold());
    // Position 10 follows the 1 of 12,00, the first character of the plain run.
    at.setPosition(10);
    EXPECT_FALSE(at.charFormat().font().bold());
}

// Prints only read: the database file is the same afterwards, also while a
// line table is write-locked at another workstation.
TEST_F(OtherForms, PrintingNeverWritesTheDatabase) {
    addHead(u"Rechkopf.DB"_s, 1, u"AR-1"_s);
    addLines(u"RechSatz.DB"_s, 1, {{1000000, 0, u"@ 2 Std à @ 30,00"_s, 1, 60, 60}});
    addHead(u"Gskopf.DB"_s, 1, u"GS-1"_s);
    addLines(u"GsSatz.DB"_s, 1, {{1000000, 0, u"@ Gutschrift"_s, 1, 10, 10}});
    addHead(u"Rechkopf.DB"_s, 1, u"AR-archiv"_s, {}, u"AblageDB"_s);
    addLines(u"RechSatz.DB"_s, 1, {{1000000, 0, u"@ archiviert"_s, 1, 10, 10}}, u"AblageDB"_s);
    // Hashes every file of the folder in name order, skipping names ending in -shm. Equal hashes
    // before and after show that no data file changed.
    const auto fileHash = [](const QString& dir) {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (const QFileInfo& f : QDir(dir).entryInfoList(QDir::Files, QDir::Name)) {
            if (f.fileName().endsWith(u"-shm"_s))
                continue; // the readers' shared index, not data
            QFile file(f.filePath());
            if (file.open(QIODevice::ReadOnly))
                hash.addData(file.readAll());
        }
        return hash.result();
    };
    const QByteArray data = fileHash(DataDir);
    const QByteArray archive = fileHash(AblageDir);
    {
        // A second session named andere locks RechSatz.DB for the whole block, so every print runs
        // against a table it cannot write.
        auto db = table::Database::open(DataDir);
        db->setSession(std::make_shared<table::Session>(NetDir, u"andere"_s));
        table::Table locked(db, u"RechSatz.DB"_s);
        locked.open();
        locked.lockTable();
        PrintInvoice(1, false, false, {});
        EXPECT_EQ(printed.of(u"S_Bezeichnung"_s), QStringList{u"   2 Std à    30,00"_s});
        PrintCreditNote(1, false, true, {});
        // From here until the block ends, the prints read AblageDB, so invoice id 1 is the
        // archived AR-archiv.
        ReportDatabaseScope archived(u"AblageDB"_s);
        PrintInvoice(1, false, false, {});
        EXPECT_EQ(printed.of(u"R_RgNr1"_s), QStringList{u"AR-archiv"_s});
        locked.unlockTable();
    }
    // Three outputs: the invoice, the credit note and the archived invoice.
    EXPECT_EQ(outputs, 3);
    EXPECT_EQ(fileHash(DataDir), data);
    EXPECT_EQ(fileHash(AblageDir), archive);
}

// The print buttons: a client without any form of the type prints the shipped
// layout without a message; a cancelled choice prints nothing.
TEST_F(OtherForms, ThePrintButtonPrintsTheShippedLayoutOrNothingAfterACancel) {
    addHead(u"Rechkopf.DB"_s, 1, u"AR-1"_s);
    addHead(u"Angkopf.DB"_s, 1, u"AN-1"_s);
    int choices = 0;
    PrintFormChoosers choosers;
    // Counts its calls and returns 0. The last check shows that the button treats 0 as a cancelled
    // choice.
    choosers.chooseForField = [&choices](int) {
        ++choices;
        return 0;
    };
    const auto invoice = [](const QString& path) { PrintInvoice(1, false, false, path); };
    const auto offer = [](const QString& path) { PrintOffer(1, false, path); };
    // With no form row of either type, both buttons print the shipped layout without asking and
    // without a message box.
    RunPrintButton({PrintVariant::D2, 10000}, choosers, invoice);
    EXPECT_EQ(outputs, 1);
    RunPrintButton({PrintVariant::D, 12000}, choosers, offer);
    EXPECT_EQ(outputs, 2);
    EXPECT_EQ(choices, 0);
    EXPECT_TRUE(presenter.boxes.isEmpty());

    // One unprotected user form of type 12000 makes the offer button ask. The chooser answers 0
    // and nothing prints.
    addRow(u"QrFrmDef.DB"_s, {{u"QF_ID"_s, 12001},
                              {u"Q_FormType"_s, 12000},
                              {u"Q_Protect"_s, false},
                              {u"Q_Filename"_s, u"ORM12001.QFD"_s}});
    RunPrintButton({PrintVariant::D, 12000}, choosers, offer);
    EXPECT_EQ(choices, 1);
    EXPECT_EQ(outputs, 2) << "a cancelled choice prints nothing";
}

// The template client gets a shipped form of every document type, so a new
// client prints every document at once; the designer opens each.
TEST_F(OtherForms, TheTemplateClientGetsTheShippedDocumentForms) {
    // Copies the working database file into the template folder before EnsureDefaultPrintForms
    // fills it.
    QDir().mkpath(TemplateDataDir);
    ASSERT_TRUE(
        QFile::copy(table::Database::fileIn(DataDir), table::Database::fileIn(TemplateDataDir)));
    ASSERT_TRUE(EnsureDefaultPrintForms());
    auto db = table::Database::open(TemplateDataDir);
    table::Table forms(db, u"QrFrmDef.DB"_s);
    forms.open();
    for (const DocumentForm& form : DocumentForms()) {
        SCOPED_TRACE(form.formType);
        // Each shipped form sits at id formType + 1, with the type's catalogue name as its comment
        // and its layout file in client 0's form folder.
        const int id = form.formType + 1;
        ASSERT_TRUE(forms.findKey({id}));
        EXPECT_EQ(forms.value(u"Q_FormType"_s).toInt(), form.formType);
        EXPECT_EQ(forms.value(u"Q_Comment"_s).toString(),
                  FindFormType(form.formType)->catalogueName.toString());
        const QString file = GetMandantQrfdDir(0) + LayoutFileName(id);
        ASSERT_TRUE(QFile::exists(file));
        // The shipped file gives back the designed report.
        auto designed = report::Report::create(FindFormType(form.formType)->reportClass.toString());
        auto applied = report::Report::create(FindFormType(form.formType)->reportClass.toString());
        ApplyFormLayout(applied.get(), file);
        // The component counts are checked first so that the index-by-index comparison stays in
        // range. Enabled, caption and left must each match the designed report.
        ASSERT_EQ(applied->def().components.size(), designed->def().components.size());
        for (qsizetype i = 0; i < designed->def().components.size(); ++i) {
            const report::Component& a = applied->def().components[i];
            const report::Component& d = designed->def().components[i];
            EXPECT_EQ(a.enabled, d.enabled) << d.name.toStdString();
            EXPECT_EQ(a.caption, d.caption) << d.name.toStdString();
            EXPECT_EQ(a.left, d.left) << d.name.toStdString();
        }
    }
    EXPECT_TRUE(presenter.boxes.isEmpty());
}

// The shipped invoice, credit note, offer and order as the recipient reads a
// document of two rates: each line's rate under "MwSt", per rate the net the
// VAT is taken on, the normal lines of a rate adding up to its net and the
// net times the rate to its VAT; a line that is not normal named in full in
// the kind column, a normal one not named; nothing cut, nothing covering
// anything else.
TEST_F(OtherForms, TheShippedFormsStateEachLinesRateAndTheNetOfEachRate) {
    const struct {
        int formType;
        QString head, lines, kindColumn, kindCaption;
        std::function<void()> print;
    } cases[] = {
        {10000,
         u"Rechkopf.DB"_s,
         u"RechSatz.DB"_s,
         {},
         {},
         [] { PrintInvoice(1, false, false, {}); }},
        {14000,
         u"Gskopf.DB"_s,
         u"GsSatz.DB"_s,
         {},
         {},
         [] { PrintCreditNote(1, false, false, {}); }},
        {12000, u"Angkopf.DB"_s, u"AngSatz.DB"_s, u"S_Art"_s, u"Art"_s,
         [] { PrintOffer(1, false, {}); }},
        {13000, u"Auftkopf.DB"_s, u"AuftSatz.DB"_s, u"S_Posart"_s, u"Pos.-Art"_s,
         [] { PrintOrder(1, false, {}); }},
        {40000, u"LSkopf.DB"_s, u"LSsatz.DB"_s, {}, {}, [] { PrintDeliveryNote(1, false, {}); }},
    };
    // Lines one and two are normal and line three is an alternative. The last fields give VAT
    // codes 1, 2 and 1.
    const QList<int> kinds{0, 0, 1};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formType);
        // The head sums are 100 at 19 %, giving 19, and 17 at 7 %, giving 1.19. That makes net
        // 117, VAT 20.19 and gross 137.19.
        addHead(c.head, 1, u"NR-1"_s,
                {{u"R_Netto1"_s, 100.0},
                 {u"R_Mwst1"_s, 19.0},
                 {u"R_Netto2"_s, 17.0},
                 {u"R_Mwst2"_s, 1.19},
                 {u"R_Netto"_s, 117.0},
                 {u"R_Mwst"_s, 20.19},
                 {u"R_Brutto"_s, 137.19}});
        addLines(c.lines, 1,
                 {{1000000, kinds[0], u"Unterhaltsreinigung Treppenhaus"_s, 4, 25, 100, 1},
                  {2000000, kinds[1], u"Streusalz 25 kg"_s, 2, 8.5, 17, 2},
                  {3000000, kinds[2], u"Grundreinigung Teppichboden"_s, 1, 80, 80, 1}});
        outputs = 0;
        c.print();
        ASSERT_EQ(outputs, 1);
        const QStringList rates = printed.of(u"S_MwstSatz"_s);
        // The delivery note names an alternative line's kind in each of its
        // figure columns, the rate's among them.
        const QString alternativeRate = c.formType == 40000 ? u"Alternativ"_s : u"19,0 %"_s;
        EXPECT_EQ(rates, (QStringList{u"19,0 %"_s, u"7,0 %"_s, alternativeRate}));
        const QStringList nets = printed.of(u"S_Netto"_s);
        ASSERT_EQ(rates.size(), kinds.size());
        ASSERT_EQ(nets.size(), kinds.size());
        // Sums the printed nets of normal lines by printed rate: 19,0 % gives 100 and 7,0 % gives
        // 17. The alternative line's 80 is left out.
        QMap<QString, double> netOfRate;
        for (qsizetype i = 0; i < kinds.size(); ++i)
            if (kinds[i] == 0)
                netOfRate[rates[i]] += MoneyStrToFloat(nets[i]);

        const QStringList captions = printed.of(u"L_SummeMwst"_s).value(0).split(u'\n');
        const QStringList amounts = printed.of(u"R_SummeMwst"_s).value(0).split(u'\n');
        EXPECT_EQ(captions, (QStringList{u"zzgl. 19,0 % MwSt auf "_s + money(100),
                                         u"zzgl. 7,0 % MwSt auf "_s + money(17)}));
        ASSERT_EQ(amounts.size(), captions.size()) << "each rate beside its VAT";
        // Captures the rate text and the net. Dropping the rate's last two characters and swapping
        // the comma turns 19,0 % into 19.0.
        static const QRegularExpression vatLine(u"^zzgl\\. (\\d+,\\d %) MwSt auf (.+)$"_s);
        double netOfLines = 0;
        for (qsizetype i = 0; i < captions.size(); ++i) {
            const QRegularExpressionMatch m = vatLine.match(captions[i]);
            ASSERT_TRUE(m.hasMatch()) << captions[i].toStdString();
            const double net = MoneyStrToFloat(m.captured(2));
            const double rate = m.captured(1).chopped(2).replace(u',', u'.').toDouble();
            EXPECT_NEAR(net, netOfRate.value(m.captured(1)), 0.001) << "the lines of the rate";
            // Each VAT amount must equal net × rate rounded to cents, for example 17 × 7 / 100 =
            // 1.19.
            EXPECT_NEAR(MoneyStrToFloat(amounts[i]), RoundCents(net * rate / 100), 0.001);
            netOfLines += net;
        }
        // The per-rate nets must add up to the printed net total, 100 + 17 = 117.
        EXPECT_NEAR(netOfLines, MoneyStrToFloat(printed.of(u"R_SummeNetto"_s).value(0)), 0.001);

        // On the first page no texts may overlap and none may be cut. Each printed rate must stand
        // under the MwSt caption.
        ASSERT_FALSE(paper.pages.empty());
        const auto texts = papertest::paperTexts(paper.pages[0]);
        EXPECT_EQ(papertest::overlaps(texts), QStringList{});
        for (const papertest::PaperText& t : texts)
            EXPECT_FALSE(t.cut) << t.text.toStdString();
        const papertest::PaperText* rateCaption = papertest::findText(texts, u"MwSt"_s);
        ASSERT_NE(rateCaption, nullptr);
        int ratesUnder = 0;
        for (const papertest::PaperText& t : texts)
            if (t.text == u"19,0 %"_s || t.text == u"7,0 %"_s) {
                EXPECT_TRUE(papertest::standsUnder(*rateCaption, t));
                ++ratesUnder;
            }
        EXPECT_EQ(ratesUnder, rates.count(u"19,0 %"_s) + rates.count(u"7,0 %"_s));
        // Forms without a kind column stop here; the kind checks apply only to the offer and the
        // order.
        if (c.kindColumn.isEmpty())
            continue;
        EXPECT_EQ(printed.of(c.kindColumn), (QStringList{QString(), QString(), u"Alternativ"_s}));
        const papertest::PaperText* kindCaption = papertest::findText(texts, c.kindCaption);
        ASSERT_NE(kindCaption, nullptr);
        EXPECT_TRUE(std::ranges::any_of(texts, [&](const papertest::PaperText& t) {
            return t.text == u"Alternativ"_s && papertest::standsUnder(*kindCaption, t);
        }));
        // A normal line's kind is never printed, so Normal must appear nowhere on the page.
        EXPECT_EQ(papertest::findText(texts, u"Normal"_s), nullptr);
    }
}

// Orders and delivery notes say what they are, with their number and date
// beside the title as the invoice has them.
TEST_F(OtherForms, OrdersAndDeliveryNotesPrintTheirTitleNumberAndDate) {
    // Each case prints head 1 with number NR-2024-7. It checks the title, number and date
    // components, and that the title, captions, number and date all stand on the first page
    // without overlapping.
    const struct {
        QString head, title, numberCaption, dateCaption, date;
        std::function<void()> print;
    } cases[] = {
        {u"Auftkopf.DB"_s, u"Auftrag"_s, u"Auftrags-Nr."_s, u"Auftragsdatum:"_s,
         u"R_Auftragsdatum"_s, [] { PrintOrder(1, false, {}); }},
        {u"LSkopf.DB"_s, u"Lieferschein"_s, u"Lieferschein-Nr."_s, u"Datum:"_s, u"R_LSdatum"_s,
         [] { PrintDeliveryNote(1, false, {}); }},
        {u"Rechkopf.DB"_s, u"Rechnung"_s, u"RgNr:"_s, u"Datum:"_s, u"R_Druckdatum"_s,
         [] { PrintInvoice(1, false, false, {}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        addHead(c.head, 1, u"NR-2024-7"_s);
        c.print();
        EXPECT_EQ(printed.of(u"L_Titel"_s), QStringList{c.title});
        EXPECT_EQ(printed.of(u"R_RgNr1"_s), QStringList{u"NR-2024-7"_s});
        // The date component's name differs from form to form, so each case names its own.
        EXPECT_EQ(printed.of(c.date), QStringList{u"15.03.2024"_s});
        ASSERT_FALSE(paper.pages.empty());
        const auto texts = papertest::paperTexts(paper.pages[0]);
        for (const QString& text :
             {c.title, c.numberCaption, u"NR-2024-7"_s, c.dateCaption, u"15.03.2024"_s})
            EXPECT_NE(papertest::findText(texts, text), nullptr) << text.toStdString();
        EXPECT_EQ(papertest::overlaps(texts), QStringList{});
    }
}

} // namespace
