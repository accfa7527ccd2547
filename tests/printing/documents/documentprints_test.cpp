/*
 * Runs every document print entry point against the fixture's captured output. The first test
 * walks form type, table source and database alias: it fills the head and line tables that
 * DocumentTablesFor names and expects one preview output showing the document number. The second
 * checks, over the document kinds, that a line's short text prints as its description when its
 * long text is empty, and that no progress window is shown. The last checks the entry point's
 * result on a cancelled print, a completed one and a missing head.
 */
#include "documentprintfixture.h"
#include "platform/richtext/rtf.h"
#include "printing/documents/documentforms.h"
#include "printing/documents/documentprints.h"

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;
using docprint::DocumentPrintFixture;

// Test name wrapper around the shared fixture; it adds nothing.
class DocumentPrints : public DocumentPrintFixture {};

// Every form reads every table pair it may be given: the definitions bind
// only fields those tables have.
TEST_F(DocumentPrints, EveryFormPrintsADocumentFromEachOfItsTables) {
    // Each case is a form type, the table source and database alias to read from, and the entry
    // point that prints it.
    const struct {
        int formType;
        int source;
        QString alias;
        std::function<void(int id, bool preview)> print;
    } cases[] = {
        {10000, 0, u"LumoDB"_s, [](int id, bool p) { PrintInvoice(id, false, p, {}); }},
        {10000, 1, u"LumoDB"_s, [](int id, bool p) { PrintInvoice(id, false, p, {}); }},
        {10000, 2, u"LumoDB"_s, [](int id, bool p) { PrintInvoice(id, false, p, {}); }},
        {10000, 0, u"AblageDB"_s, [](int id, bool p) { PrintInvoice(id, false, p, {}); }},
        {14000, 0, u"LumoDB"_s, [](int id, bool p) { PrintCreditNote(id, false, p, {}); }},
        {14000, 0, u"AblageDB"_s, [](int id, bool p) { PrintCreditNote(id, false, p, {}); }},
        {11000, 0, u"LumoDB"_s, [](int id, bool p) { PrintOfferLetter(id, p, {}); }},
        {12000, 0, u"LumoDB"_s, [](int id, bool p) { PrintOffer(id, p, {}); }},
        {12000, 0, u"AblageDB"_s, [](int id, bool p) { PrintOffer(id, p, {}); }},
        {13000, 0, u"LumoDB"_s, [](int id, bool p) { PrintOrder(id, p, {}); }},
        {40000, 0, u"LumoDB"_s, [](int id, bool p) { PrintDeliveryNote(id, p, {}); }},
        {57000, 0, u"LumoDB"_s, [](int id, bool p) { PrintIncomingInvoice(id, p, {}); }},
        {57000, 1, u"LumoDB"_s, [](int id, bool p) { PrintIncomingInvoice(id, p, {}); }},
        {76000, 0, u"LumoDB"_s, [](int id, bool p) { PrintBestellung(id, p, {}); }},
        {76000, 0, u"AblageDB"_s, [](int id, bool p) { PrintBestellung(id, p, {}); }},
    };
    // Ids rise across cases so heads never collide when two cases share a table.
    int id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(
            QString(u"%1 source %2 %3"_s).arg(c.formType).arg(c.source).arg(c.alias).toStdString());
        const DocumentForm* form = FindDocumentForm(c.formType);
        ASSERT_NE(form, nullptr);
        // The table source chooses which head and line tables the form reads.
        const DocumentTables tables = DocumentTablesFor(*form, c.source);
        ++id;
        const QString nr = u"N-%1"_s.arg(id);
        addHead(tables.head.toString(), id, nr, {}, c.alias);
        // Line rows are only added when the form names a line table.
        if (!tables.lines.isEmpty())
            addLines(tables.lines.toString(), id, {{1000000, 0, u"Reinigung"_s, 2, 25, 50}},
                     c.alias);
        // Both scopes last for this iteration only, so each case prints with its own source and
        // database.
        RgPrintSourceScope source(c.source);
        ReportDatabaseScope database(c.alias);
        outputs = 0;
        c.print(id, true);
        ASSERT_EQ(outputs, 1);
        EXPECT_TRUE(printed.preview);
        // Form 11000 is exempt from showing the number. On failure the invoice number control's
        // texts are printed to help diagnose.
        EXPECT_TRUE(printed.has(nr) || c.formType == 11000)
            << printed.of(u"R_RgNr1"_s).join(u',').toStdString();
        // No message was raised through the presenter during the print.
        EXPECT_TRUE(presenter.boxes.isEmpty());
    }
}

// What a line grid shows is on the paper: a free line whose text was typed
// only as its short text prints it as "Bezeichnung" (also when its long text
// is a rich text without a character), in every document kind; the line
// with a long text of its own prints that. A document print shows no
// progress window and says it went out.
TEST_F(DocumentPrints, AFreeLinesShortTextPrintsAsItsDescriptionInEveryDocumentKind) {
    const struct {
        int formType;
        int source;
        std::function<bool(int id)> print;
    } cases[] = {
        {10000, 0, [](int id) { return PrintInvoice(id, false, false, {}); }},
        {10000, 2, [](int id) { return PrintInvoice(id, false, false, {}); }},
        {14000, 0, [](int id) { return PrintCreditNote(id, false, false, {}); }},
        {12000, 0, [](int id) { return PrintOffer(id, false, {}); }},
        {13000, 0, [](int id) { return PrintOrder(id, false, {}); }},
        {40000, 0, [](int id) { return PrintDeliveryNote(id, false, {}); }},
        {57000, 0, [](int id) { return PrintIncomingInvoice(id, false, {}); }},
        {76000, 0, [](int id) { return PrintBestellung(id, false, {}); }},
    };
    // A rich text with no characters, so the third line's long text is present yet empty.
    const QString emptyRtf = QString::fromLatin1(richtext::rtfFromPlainText(QString()));
    bool progress = true;
    // Records whether the report asked for a progress window.
    afterOutput = [&](report::Report& rep) { progress = rep.printSettings().showProgress; };
    int id = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(QString(u"%1 source %2"_s).arg(c.formType).arg(c.source).toStdString());
        const DocumentTables tables = DocumentTablesFor(*FindDocumentForm(c.formType), c.source);
        ++id;
        addHead(tables.head.toString(), id, u"N-%1"_s.arg(id));
        // Three lines: one with a long text, one whose long text is blank and whose short text is
        // set, and one whose long text is the empty rich text.
        addLines(
            tables.lines.toString(), id,
            {{.posNr = 1000000, .text = u"Glasreiniger 5 l"_s, .menge = 2, .epreis = 4, .netto = 8},
             {.posNr = 2000000,
              .epreis = 30,
              .netto = 30,
              .values = {{u"S_Text"_s, QString()},
                         {u"S_Kurztext"_s, u"Sonderreinigung Tiefgarage"_s}}},
             {.posNr = 3000000,
              .values = {{u"S_Text"_s, emptyRtf}, {u"S_Kurztext"_s, u"Treppenhaus extra"_s}}}});
        RgPrintSourceScope source(c.source);
        outputs = 0;
        // Reset to true, so a case whose output never ran cannot pass the check below.
        progress = true;
        EXPECT_TRUE(c.print(id));
        ASSERT_EQ(outputs, 1);
        EXPECT_FALSE(progress) << "no progress window whose cancel cuts a copy short";
        EXPECT_EQ(printed.of(u"S_Bezeichnung"_s),
                  (QStringList{u"Glasreiniger 5 l"_s, u"Sonderreinigung Tiefgarage"_s,
                               u"Treppenhaus extra"_s}));
    }
}

// A print that did not go out whole tells its caller so.
TEST_F(DocumentPrints, APrintThatDidNotCompleteIsReportedToTheCaller) {
    addHead(u"Rechkopf.DB"_s, 1, u"RE-1"_s);
    // Throwing ReportPrintCancelled from the output must make PrintInvoice return false.
    afterOutput = [](report::Report&) { throw ReportPrintCancelled{}; };
    EXPECT_FALSE(PrintInvoice(1, false, false, {}));
    afterOutput = {};
    EXPECT_TRUE(PrintInvoice(1, false, false, {}));
    // Id 99 has no head, so nothing prints and the result is false.
    EXPECT_FALSE(PrintInvoice(99, false, false, {})) << "no such invoice: nothing printed";
}

} // namespace
