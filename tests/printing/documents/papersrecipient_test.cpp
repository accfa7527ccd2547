#include "commercial/documents/deliverynotes.h"
#include "commercial/documents/documentlists.h"
#include "documentprintfixture.h"
#include "printing/documents/documentprints.h"
#include "printing/documents/supplydate.h"

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

// What the recipient of a document reads on it: the object by its name, the
// date of supply, and on every page of a long one its number, the captions
// of its first page, the carry-over and, on a reprint, the copy mark. Printed
// with the shipped forms.
class PapersForTheRecipient : public docprint::DocumentPrintFixture {
protected:
    static QList<Line> normalLines(int count) {
        QList<Line> lines;
        for (int i = 1; i <= count; ++i)
            lines.append({i * 1000000, 0, u"Leistung %1"_s.arg(i), 1, 10.0, 10.0});
        return lines;
    }
    void addDeliveryNote(int id, const QString& nr, QDate date,
                         QList<std::pair<QString, QVariant>> billedBy) {
        QList<std::pair<QString, QVariant>> values = {
            {u"R_ID"_s, id}, {u"R_Nr"_s, nr}, {u"R_ObjektNr"_s, 500}, {u"R_DatumDruck"_s, date}};
        values.append(billedBy);
        addRow(u"LSkopf.DB"_s, values);
    }
    void addObject(int nr, const QString& match, const QString& name, const QString& street) {
        addRow(u"Objekte.DB"_s, {{u"O_ID"_s, nr},
                                 {u"O_Nr"_s, nr},
                                 {u"O_Match"_s, match},
                                 {u"O_Name1"_s, name},
                                 {u"O_Strasse"_s, street}});
    }
    // The texts of the paper's page, and whether any of them is cut or covers another.
    static void expectReadable(const report::Page& page) {
        const auto texts = papertest::paperTexts(page);
        EXPECT_EQ(papertest::overlaps(texts), QStringList{});
        for (const papertest::PaperText& t : texts)
            EXPECT_FALSE(t.cut) << t.text.toStdString();
    }
};

// Where the invoice names no period it states its date of supply: the date of
// the delivery notes it bills, each named below, or its own date; a period it
// names stands as before, and no caption prints without its text.
TEST_F(PapersForTheRecipient, AnInvoiceWithoutAPeriodStatesItsDateOfSupply) {
    addDeliveryNote(1, u"LS0001"_s, {2024, 3, 5},
                    {{u"R_RechNr"_s, u"AR-2"_s}, {u"R_Buchung"_s, 2}});
    // Billed by the still provisional invoice 3: its provisional number.
    addDeliveryNote(2, u"LS0003"_s, {2024, 3, 8},
                    {{u"R_Buchung"_s, 3}, {u"R_RechNr"_s, u"*000003"_s}});
    addDeliveryNote(3, u"LS0002"_s, {2024, 3, 1},
                    {{u"R_Buchung"_s, 3}, {u"R_RechNr"_s, u"*000003"_s}});
    addDeliveryNote(4, u"LS0009"_s, {2024, 2, 1}, {{u"R_RechNr"_s, u"AR-9"_s}});
    // Billed by an invoice of key 5 since handed over: the invoice that has
    // that key now bills nothing.
    addDeliveryNote(5, u"LS0004"_s, {2024, 2, 20},
                    {{u"R_Buchung"_s, 5}, {u"R_RechNr"_s, u"AR-0"_s}});
    const struct {
        const char* name;
        QString head;
        int id, source;
        QList<std::pair<QString, QVariant>> values;
        QString caption, text, notes;
    } cases[] = {
        {"a period",
         u"Rechkopf.DB"_s,
         1,
         RgSourceInvoices,
         {{u"R_Nr"_s, u"AR-1"_s}, {u"R_ZeitraumTxt"_s, u"Januar 2024"_s}},
         u"Zeitraum:"_s,
         u"Januar 2024"_s,
         QString()},
        {"a manual invoice of a key given again",
         u"Rechkopf.DB"_s,
         5,
         RgSourceInvoices,
         {{u"R_Nr"_s, u"AR-5"_s}},
         u"Leistungsdatum:"_s,
         u"15.03.2024"_s,
         QString()},
        {"billed a delivery note",
         u"Rechkopf.DB"_s,
         2,
         RgSourceInvoices,
         {{u"R_Nr"_s, u"AR-2"_s}},
         u"Leistungsdatum:"_s,
         u"05.03.2024"_s,
         u"Lieferschein LS0001 vom 05.03.2024"_s},
        {"billed two",
         u"Rechkopf.DB"_s,
         3,
         RgSourceInvoices,
         {{u"R_Nr"_s, u"*000003"_s}},
         u"Leistungsdatum:"_s,
         u"01.03.2024 bis 08.03.2024"_s,
         u"Lieferscheine LS0002 vom 01.03.2024, LS0003 vom 08.03.2024"_s},
        {"an open item of delivery notes",
         u"OpKopf.DB"_s,
         4,
         RgSourceOpenItems,
         {{u"R_Nr"_s, u"AR-2"_s}},
         u"Leistungsdatum:"_s,
         u"05.03.2024"_s,
         u"Lieferschein LS0001 vom 05.03.2024"_s},
        {"an open item of key 3 but another number",
         u"OpKopf.DB"_s,
         3,
         RgSourceOpenItems,
         {{u"R_Nr"_s, u"AR-7"_s}},
         u"Leistungsdatum:"_s,
         u"15.03.2024"_s,
         QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        addHead(c.head, c.id, {}, c.values);
        RgPrintSourceScope source(c.source);
        PrintInvoice(c.id, false, false, {});
        EXPECT_EQ(printed.of(u"L_Zeitraum"_s), QStringList{c.caption});
        EXPECT_EQ(printed.of(u"R_Zeitraumtext"_s), QStringList{c.text});
        EXPECT_EQ(printed.of(u"L_Lieferschein"_s),
                  c.notes.isEmpty() ? QStringList{} : QStringList{c.notes});
        ASSERT_EQ(paper.pages.size(), 1u);
        expectReadable(paper.pages[0]);
    }
    // An invoice without any date has nothing to state: no bare caption.
    addHead(u"Rechkopf.DB"_s, 8, u"AR-8"_s, {{u"R_DatumDruck"_s, QVariant()}});
    PrintInvoice(8, false, false, {});
    EXPECT_EQ(printed.of(u"L_Zeitraum"_s), QStringList{});
}

// The delivery note's paper and every later paper that names it read one
// date: the one the user entered, or the day of the first print where none
// was entered; the invoice billing it and a reprint take it over.
TEST_F(PapersForTheRecipient, TheInvoiceAndAReprintNameTheDateTheNotePrinted) {
    const QDate today = QDate::currentDate();
    const QDate made(2027, 1, 26);
    addHead(u"LSkopf.DB"_s, 1, u"LS0001"_s,
            {{u"R_DatumErstell"_s, made}, {u"R_DatumDruck"_s, QDate(2027, 1, 20)}});
    addHead(u"LSkopf.DB"_s, 2, u"LS0002"_s,
            {{u"R_DatumErstell"_s, made}, {u"R_DatumDruck"_s, made}});
    auto notes = open(u"LSkopf.DB"_s);
    const auto printNote = [&](int id) -> QStringList {
        notes->refresh();
        if (!notes->locate({u"R_ID"_s}, {id}))
            return {u"<kein Satz>"_s};
        WriteDocumentMark(*notes, true);
        const int done =
            PrintMarkedDocuments(
                *notes, [](int printed, int) { PrintDeliveryNote(printed, false, {}); }, {},
                [&](table::Table& h) { FixDeliveryNotePrintDate(h, today); })
                .done;
        return done == 1 ? printed.of(u"R_LSdatum"_s) : QStringList{u"<nicht gedruckt>"_s};
    };
    const QString entered = u"20.01.2027"_s;
    const QString firstPrint = today.toString(u"dd.MM.yyyy"_s);
    EXPECT_EQ(printNote(1), QStringList{entered});
    EXPECT_EQ(printNote(2), QStringList{firstPrint});

    const struct {
        int invoice, note;
        QString nr, date;
    } cases[] = {{1, 1, u"AR-1"_s, entered}, {2, 2, u"AR-2"_s, firstPrint}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nr.toStdString());
        notes->refresh();
        ASSERT_TRUE(notes->locate({u"R_ID"_s}, {c.note}));
        notes->edit();
        notes->field(u"R_RechNr"_s).setValue(c.nr);
        notes->field(u"R_Buchung"_s).setValue(c.invoice);
        notes->post();
        addHead(u"Rechkopf.DB"_s, c.invoice, c.nr);
        PrintInvoice(c.invoice, false, false, {});
        EXPECT_EQ(printed.of(u"R_Zeitraumtext"_s), QStringList{c.date});
        EXPECT_EQ(printed.of(u"L_Lieferschein"_s),
                  QStringList{u"Lieferschein LS000%1 vom %2"_s.arg(c.note).arg(c.date)});
        EXPECT_EQ(printNote(c.note), QStringList{c.date}) << "a reprint";
    }
}

// A note billed in part by one invoice and the rest by another names only
// the last; every invoice that billed part of it still names it, read from
// its own lines: the open item by the key of the note's line (where that line
// names the same service, by number or, renumbered since, by its key), the
// working invoice by the note's number.
TEST_F(PapersForTheRecipient, EveryInvoiceThatBilledPartOfANoteNamesIt) {
    addDeliveryNote(1, u"LS0001"_s, {2027, 1, 3}, {{u"R_RechNr"_s, u"AR-9"_s}});
    addRow(u"LSsatz.DB"_s, {{u"S_ID"_s, 900},
                            {u"S_Ref"_s, 1},
                            {u"S_SrcNr"_s, u"7"_s},
                            {u"S_MatID"_s, 70},
                            {u"S_MengeGeliefert"_s, 3.0}});
    // An unbilled note whose line key another service's line holds too.
    addDeliveryNote(2, u"LS0002"_s, {2027, 1, 4}, {});
    addRow(
        u"LSsatz.DB"_s,
        {{u"S_ID"_s, 901}, {u"S_Ref"_s, 2}, {u"S_SrcNr"_s, u"9"_s}, {u"S_MengeGeliefert"_s, 0.0}});
    const QString named = u"Lieferschein LS0001 vom 03.01.2027"_s;
    const struct {
        const char* name;
        QString head, lines;
        int id, source;
        QList<std::pair<QString, QVariant>> line;
        QString notes;
    } cases[] = {
        {"an open item of part of the note",
         u"OpKopf.DB"_s,
         u"OpSatz.DB"_s,
         1,
         RgSourceOpenItems,
         {{u"S_RefID"_s, 900}, {u"S_SrcNr"_s, u"7"_s}},
         named},
        {"an open item of part of the note, its service renumbered since the note was printed",
         u"OpKopf.DB"_s,
         u"OpSatz.DB"_s,
         6,
         RgSourceOpenItems,
         {{u"S_RefID"_s, 900}, {u"S_SrcNr"_s, u"17"_s}, {u"S_MatID"_s, 70}},
         named},
        {"an open item whose line key is another service's",
         u"OpKopf.DB"_s,
         u"OpSatz.DB"_s,
         2,
         RgSourceOpenItems,
         {{u"S_RefID"_s, 900}, {u"S_SrcNr"_s, u"8"_s}},
         QString()},
        {"an open item whose line key is an unbilled note's",
         u"OpKopf.DB"_s,
         u"OpSatz.DB"_s,
         5,
         RgSourceOpenItems,
         {{u"S_RefID"_s, 901}, {u"S_SrcNr"_s, u"9"_s}},
         QString()},
        {"a working invoice of part of the note",
         u"Rechkopf.DB"_s,
         u"RechSatz.DB"_s,
         3,
         RgSourceInvoices,
         {{u"S_Quelle"_s, 4}, {u"S_QuellNr"_s, u"LS0001"_s}, {u"S_RefID"_s, 900}},
         named},
        {"a working invoice of a manual line",
         u"Rechkopf.DB"_s,
         u"RechSatz.DB"_s,
         4,
         RgSourceInvoices,
         {{u"S_Quelle"_s, 0}, {u"S_QuellNr"_s, u"manuell"_s}, {u"S_RefID"_s, 0}},
         QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        addHead(c.head, c.id, u"AR-%1"_s.arg(c.id));
        addLines(c.lines, c.id,
                 {{1000000, 0, u"Treppenhausreinigung"_s, 2, 30.0, 60.0, 1, c.line}});
        RgPrintSourceScope source(c.source);
        PrintInvoice(c.id, false, false, {});
        EXPECT_EQ(printed.of(u"L_Lieferschein"_s),
                  c.notes.isEmpty() ? QStringList{} : QStringList{c.notes});
        EXPECT_EQ(printed.of(u"R_Zeitraumtext"_s),
                  QStringList{c.notes.isEmpty() ? u"15.03.2024"_s : u"03.01.2027"_s});
    }
}

TEST(SupplyDate, TheTextsOfTheDatesAndNotes) {
    const QDate invoice(2024, 3, 15);
    EXPECT_EQ(SupplyDateText({}, invoice), u"15.03.2024"_s);
    EXPECT_EQ(SupplyDateText({}, {}), QString());
    EXPECT_EQ(SupplyDateText({{u"LS1"_s, {}}}, invoice), u"15.03.2024"_s)
        << "a note without a date leaves the invoice's";
    EXPECT_EQ(SupplyDateText({{u"LS1"_s, {2024, 3, 2}}, {u"LS2"_s, {2024, 3, 2}}}, invoice),
              u"02.03.2024"_s);
    EXPECT_EQ(DeliveryNotesText({}), QString());
    EXPECT_EQ(DeliveryNotesText({{u"LS1"_s, {}}}), u"Lieferschein LS1"_s);
}

// Every document names its object as the customer knows it: by name and
// street, on its first page and at the head of every further one; an object
// without a name, or one no longer there, by its search key; a document of
// no object has no "Objekt:" standing alone.
TEST_F(PapersForTheRecipient, EveryDocumentNamesTheObjectByItsNameAndStreet) {
    addObject(500, u"SPITALER"_s, u"Bürohaus Spitalerstraße"_s, u"Spitalerstraße 22"_s);
    addObject(501, u"LAGER"_s, QString(), u"Hafenweg 1"_s);
    const struct {
        QString head, lines;
        std::function<void(int)> print;
    } documents[] = {
        {u"Rechkopf.DB"_s, u"RechSatz.DB"_s, [](int id) { PrintInvoice(id, false, false, {}); }},
        {u"Angkopf.DB"_s, u"AngSatz.DB"_s, [](int id) { PrintOffer(id, false, {}); }},
        {u"Auftkopf.DB"_s, u"AuftSatz.DB"_s, [](int id) { PrintOrder(id, false, {}); }},
        {u"LSkopf.DB"_s, u"LSsatz.DB"_s, [](int id) { PrintDeliveryNote(id, false, {}); }},
        {u"Gskopf.DB"_s, u"GsSatz.DB"_s, [](int id) { PrintCreditNote(id, false, false, {}); }},
    };
    const struct {
        int objekt;
        QString match, printed;
    } objects[] = {
        {500, u"SPITALER"_s, u"Bürohaus Spitalerstraße, Spitalerstraße 22"_s},
        {501, u"LAGER"_s, u"LAGER"_s},
        {502, u"ABGERISSEN"_s, u"ABGERISSEN"_s},
        {0, QString(), QString()},
    };
    int id = 0;
    for (const auto& d : documents)
        for (const auto& o : objects) {
            SCOPED_TRACE(d.head.toStdString() + " " + o.match.toStdString());
            ++id;
            addHead(d.head, id, u"D-%1"_s.arg(id),
                    {{u"R_ObjektNr"_s, o.objekt}, {u"R_OMatch"_s, o.match}});
            addLines(d.lines, id, normalLines(45));
            d.print(id);
            ASSERT_GE(printed.pageCount, 2);
            EXPECT_EQ(printed.of(u"R_Suchbegriff1"_s, 0), QStringList{o.printed});
            EXPECT_EQ(printed.of(u"R_Suchbegriff2"_s, 1), QStringList{o.printed});
            // No caption without its object.
            const QStringList caption =
                o.printed.isEmpty() ? QStringList{} : QStringList{u"Objekt:"_s};
            EXPECT_EQ(printed.of(u"L_ObjekSuch1"_s, 0), caption);
            EXPECT_EQ(printed.of(u"L_ObjektSuch2"_s, 1), caption);
            for (const report::Page& page : paper.pages)
                expectReadable(page);
        }
}

// A two-page invoice reprinted from the open items: each page says which of
// how many it is, page 2 heads with page 1's caption and takes over the net
// that page 1 carried, and both are marked as a copy.
TEST_F(PapersForTheRecipient, EveryPageOfATwoPageReprintIsNumberedCarriedOverAndACopy) {
    SetKopieVermerkSource([] { return true; });
    const struct {
        const char* name;
        QString head, lines;
        int source;
        std::function<void(int)> print;
        QString numberCaption;
    } documents[] = {
        {"invoice", u"Rechkopf.DB"_s, u"RechSatz.DB"_s, RgSourceInvoices,
         [](int id) { PrintInvoice(id, false, false, {}); }, u"RgNr:"_s},
        {"invoice from the open items", u"OpKopf.DB"_s, u"OpSatz.DB"_s, RgSourceOpenItems,
         [](int id) { PrintInvoice(id, false, false, {}); }, u"RgNr:"_s},
        {"credit note", u"Gskopf.DB"_s, u"GsSatz.DB"_s, RgSourceInvoices,
         [](int id) { PrintCreditNote(id, false, false, {}); }, u"GsNr:"_s},
    };
    int id = 0;
    for (const auto& d : documents) {
        SCOPED_TRACE(d.name);
        ++id;
        addHead(d.head, id, u"AR-%1"_s.arg(id), {{u"R_Drucke"_s, 1}});
        addLines(d.lines, id, normalLines(40));
        RgPrintSourceScope source(d.source);
        d.print(id);
        ASSERT_EQ(paper.pages.size(), 2u);
        double pageOne = 0;
        for (const QString& net : printed.of(u"S_Netto"_s, 0))
            pageOne += MoneyStrToFloat(net);
        for (int page = 0; page < 2; ++page) {
            SCOPED_TRACE(page);
            const auto texts = papertest::paperTexts(paper.pages[size_t(page)]);
            EXPECT_NE(papertest::findText(texts, u"Seite %1 von 2"_s.arg(page + 1)), nullptr);
            EXPECT_NE(papertest::findText(texts, u"Kopie"_s), nullptr);
            EXPECT_NE(papertest::findText(texts, d.numberCaption), nullptr);
            EXPECT_NE(papertest::findText(texts, u"AR-%1"_s.arg(id)), nullptr);
            expectReadable(paper.pages[size_t(page)]);
        }
        EXPECT_EQ(printed.of(u"lb_Uebertrag0"_s, 0), QStringList{money(pageOne)});
        EXPECT_EQ(printed.of(u"lb_Uebertrag"_s, 1), QStringList{money(pageOne)});
        EXPECT_EQ(printed.of(u"lb_Uebertrag0"_s, 1), QStringList{QString()})
            << "the last page carries nothing over";
    }
    // The first print is the original on every page.
    addHead(u"Rechkopf.DB"_s, 9, u"AR-9"_s);
    addLines(u"RechSatz.DB"_s, 9, normalLines(40));
    PrintInvoice(9, false, false, {});
    ASSERT_EQ(paper.pages.size(), 2u);
    for (const report::Page& page : paper.pages)
        EXPECT_EQ(papertest::findText(papertest::paperTexts(page), u"Kopie"_s), nullptr);
}

// A letter's letterhead is as wide as the invoice's, beside the logo: a
// letterhead line that fits on the invoice (the e-mail address) does not
// wrap on the dunning or the serial letter.
TEST_F(PapersForTheRecipient, LettersTakeALetterheadAsWideAsTheInvoices) {
    const auto invoice = report::Report::create(u"TQR_Rechnung"_s);
    const int width = invoice->component(u"R_Firmenkopf"_s).width;
    for (const QString& letter : {u"TQRMahnung"_s, u"TQRAnschreib01"_s}) {
        SCOPED_TRACE(letter.toStdString());
        const auto rep = report::Report::create(letter);
        const report::Component& head = rep->component(u"R_Firmenkopf"_s);
        const report::Component& logo = rep->component(u"F_Logo"_s);
        EXPECT_GE(head.width, width);
        EXPECT_LE(head.left + head.width, logo.left) << "beside the logo";
    }
}

// A reprint shows the paper as it went out: an invoice reprinted from the open
// items names the customer number printed on it, which its journal row keeps,
// also after the item followed its customer's renumber.
TEST_F(PapersForTheRecipient, AReprintFromTheOpenItemsNamesTheCustomerNumberPrinted) {
    addRow(u"raliste.db"_s,
           {{u"R_ID"_s, 1}, {u"R_Nr"_s, u"AR-1"_s}, {u"R_Satzart"_s, 0}, {u"R_KundenNr"_s, 100}});
    // The credit note of the same number is another paper.
    addRow(u"raliste.db"_s,
           {{u"R_ID"_s, 2}, {u"R_Nr"_s, u"AR-2"_s}, {u"R_Satzart"_s, 2}, {u"R_KundenNr"_s, 100}});
    const struct {
        const char* name;
        QString head, nr;
        int source;
        QString shown;
    } cases[] = {
        {"an item of a renumbered customer", u"OpKopf.DB"_s, u"AR-1"_s, RgSourceOpenItems,
         u"100"_s},
        {"an item the journal has no invoice row of", u"OpKopf.DB"_s, u"AR-2"_s, RgSourceOpenItems,
         u"140"_s},
        {"an invoice not handed over", u"Rechkopf.DB"_s, u"AR-3"_s, RgSourceInvoices, u"140"_s},
    };
    int id = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        addHead(c.head, ++id, c.nr, {{u"R_KundenNr"_s, 140}});
        RgPrintSourceScope source(c.source);
        PrintInvoice(id, false, false, {});
        EXPECT_EQ(printed.of(u"R_KundenNr"_s), QStringList{c.shown});
    }
}

} // namespace
