/*
 * Runs the document sums against stored tables. RecalcDocumentTables takes a line cursor and a
 * head cursor, while RecalcStoredDocument takes a database alias and a line table name. Both sum
 * the lines whose S_Ref matches the head, write subtotal and repriced lines back into the line
 * table, and leave the head in Edit for the caller to post. The rates come from the VAT rows read
 * out of MwstSatz.DB in SetUp, chosen by the head's print or creation date. SumsTakeWrittenLines
 * lets a run hand over lines it just wrote, and the last test checks when that hand-over is used.
 */
#include "commercial/documents/documentsums.h"
#include "commercial/documents/documenttables.h"
#include "commercial/documents/vatrates.h"
#include "core/data/clientdbfixture.h"
#include "platform/table/backend.h"
#include "platform/table/database.h"
#include "platform/table/table.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

class DocumentTables : public datatest::ClientDbFixture {
protected:
    void SetUp() override {
        ClientDbFixture::SetUp();
        auto vat = open(QStringLiteral("MwstSatz.DB"));
        vatRows = ReadVatRateRows(*vat);
        addRow(
            QStringLiteral("RechKopf.DB"),
            {{QStringLiteral("R_ID"), 1}, {QStringLiteral("R_DatumErstell"), QDate(2006, 12, 20)}});
        int id = 0;
        for (int i = 1; i <= 3; ++i)
            addLine(++id, 1, i * 1000000, PosArtNormal, 0.10, 16.0, 0.02);
        addLine(++id, 1, 3500000, PosArtAlternativ, 50.0, 16.0, 8.0);
        addLine(++id, 1, 4000000, PosArtZwisumme, 0, 0, 0);
        addLine(++id, 2, 1000000, PosArtNormal, 99.0, 16.0, 15.84); // another invoice
    }
    // Writes every line with code 1 and a gross of net plus VAT. Position numbers are spaced by
    // 1000000, so tests can slot lines between them.
    void addLine(int id, int ref, int posNr, int posArt, double net, double rate, double vat) {
        addRow(QStringLiteral("RechSatz.DB"), {{QStringLiteral("S_ID"), id},
                                               {QStringLiteral("S_Ref"), ref},
                                               {QStringLiteral("S_PosNr"), posNr},
                                               {QStringLiteral("S_PosArt"), posArt},
                                               {QStringLiteral("S_MwstKz"), 1},
                                               {QStringLiteral("S_Netto"), net},
                                               {QStringLiteral("S_Mwst"), rate},
                                               {QStringLiteral("S_MwstBetrag"), vat},
                                               {QStringLiteral("S_Brutto"), net + vat}});
    }
    // Opens a new cursor, so the value read is what is stored, not a buffer that another cursor
    // still holds.
    double lineValue(int id, const char* field) {
        auto tab = open(QStringLiteral("RechSatz.DB"));
        EXPECT_TRUE(tab->locate({QStringLiteral("S_ID")}, {id}));
        return tab->field(QString::fromLatin1(field)).asFloat();
    }
    std::vector<TVatRateRow> vatRows;
    const TDateTime today = DateTimeOfDate(QDate(2026, 12, 10));
};

TEST_F(DocumentTables, SumsAtCreationDateThenRatesOfThePrintDate) {
    auto head = open(QStringLiteral("RechKopf.DB"));
    auto lines = open(QStringLiteral("RechSatz.DB"));
    // The line cursor is placed on the second line, so the check below can confirm the
    // recalculation returns it there.
    lines->setIndexName(QStringLiteral("S_IRef"));
    ASSERT_TRUE(lines->locate({QStringLiteral("S_ID")}, {2}));

    // The head has only its 2006 creation date, so the 16 % rate applies. This gives 0.30 x 16 % =
    // 0.048, rounded to 0.05, and a gross of 0.35, and subtotal 5 receives the same 0.30 and 0.05.
    RecalcDocumentTables(*lines, *head, vatRows, today, false);
    EXPECT_EQ(head->state(), table::TableState::Edit);
    head->post();
    EXPECT_DOUBLE_EQ(head->field(QStringLiteral("R_Netto1")).asFloat(), 0.30);
    EXPECT_DOUBLE_EQ(head->field(QStringLiteral("R_Mwst1")).asFloat(), 0.05);
    EXPECT_DOUBLE_EQ(head->field(QStringLiteral("R_Brutto")).asFloat(), 0.35);
    EXPECT_DOUBLE_EQ(lineValue(5, "S_Netto"), 0.30);
    EXPECT_DOUBLE_EQ(lineValue(5, "S_MwstBetrag"), 0.05);
    EXPECT_EQ(lines->field(QStringLiteral("S_ID")).asInteger(), 2);

    // Booked in 2007: the print date now decides, every line takes 19 %.
    head->edit();
    head->field(QStringLiteral("R_DatumDruck")).setValue(QDate(2007, 1, 3));
    head->post();
    // With print date 2007-01-03 and the fifth argument true, each normal line is repriced at 19
    // %. Per line, 0.10 x 19 % = 0.019 still rounds to 0.02, but the head takes 0.30 x 19 % =
    // 0.057, which gives 0.06 and a gross of 0.36.
    RecalcDocumentTables(*lines, *head, vatRows, today, true);
    head->post();
    EXPECT_DOUBLE_EQ(lineValue(1, "S_Mwst"), 19.0);
    EXPECT_DOUBLE_EQ(lineValue(1, "S_MwstBetrag"), 0.02);
    EXPECT_DOUBLE_EQ(head->field(QStringLiteral("R_Mwst1")).asFloat(), 0.06);
    EXPECT_DOUBLE_EQ(head->field(QStringLiteral("R_Brutto")).asFloat(), 0.36);
    // The alternative line and the other invoice keep their amounts.
    EXPECT_DOUBLE_EQ(lineValue(4, "S_Mwst"), 16.0);
    EXPECT_DOUBLE_EQ(lineValue(6, "S_MwstBetrag"), 15.84);
}

// Both ways of summing a document go by position number and, between lines
// of one number, by key, whatever order the keys were given in: numbers of
// older data (none, or below 1) first, a subtotal taking what stands before it.
TEST_F(DocumentTables, SumsFollowPositionThenKeyOrder) {
    addRow(QStringLiteral("RechKopf.DB"),
           {{QStringLiteral("R_ID"), 3}, {QStringLiteral("R_DatumErstell"), QDate(2006, 12, 20)}});
    addLine(40, 3, 2000000, PosArtNormal, 5.0, 16.0, 0.8);
    addLine(33, 3, 1000000, PosArtNormal, 1.0, 16.0, 0.16);
    addLine(37, 3, 1500000, PosArtNormal, 2.0, 16.0, 0.32);
    addLine(32, 3, 1500000, PosArtZwisumme, 0, 0, 0);
    addLine(31, 3, 3000000, PosArtZwisumme, 0, 0, 0);
    addLine(51, 3, -5, PosArtNormal, 0.25, 16.0, 0.04);
    addLine(50, 3, 0, PosArtNormal, 0.5, 16.0, 0.08);
    addLine(52, 3, -1, PosArtZwisumme, 0, 0, 0);
    {
        auto lines = open(QStringLiteral("RechSatz.DB"));
        ASSERT_TRUE(lines->locate({QStringLiteral("S_ID")}, {50}));
        lines->edit();
        lines->field(QStringLiteral("S_PosNr")).clear();
        lines->post();
    }
    // The subtotals are reset to 0 before each pass, so the second pass cannot succeed by keeping
    // what the first wrote.
    for (const bool stored : {true, false}) {
        SCOPED_TRACE(stored ? "stored" : "through the cursor");
        for (const int id : {31, 32, 52}) {
            auto lines = open(QStringLiteral("RechSatz.DB"));
            ASSERT_TRUE(lines->locate({QStringLiteral("S_ID")}, {id}));
            lines->edit();
            lines->field(QStringLiteral("S_Netto")).setValue(0.0);
            lines->post();
        }
        auto head = open(QStringLiteral("RechKopf.DB"));
        ASSERT_TRUE(head->locate({QStringLiteral("R_ID")}, {3}));
        if (stored) {
            RecalcStoredDocument(QStringLiteral("LumoDB"), QStringLiteral("RechSatz.DB"), *head,
                                 vatRows, today, false);
        } else {
            auto lines = open(QStringLiteral("RechSatz.DB"));
            lines->setIndexName(QStringLiteral("S_IRef"));
            // A range of 3 on S_IRef limits the cursor to the lines of document 3.
            lines->setRange({3}, {3});
            RecalcDocumentTables(*lines, *head, vatRows, today, false);
        }
        head->post();
        EXPECT_DOUBLE_EQ(lineValue(52, "S_Netto"), 0.25);
        EXPECT_DOUBLE_EQ(lineValue(32, "S_Netto"), 1.5);
        EXPECT_DOUBLE_EQ(lineValue(31, "S_Netto"), 7.0);
        EXPECT_DOUBLE_EQ(head->field(QStringLiteral("R_Netto")).asFloat(), 8.75);
    }
}

// A run that has written every line of a document hands them to the sums
// instead of their being read again; once anything was written after them,
// or the document holds other lines as well, the sums read what is stored.
TEST_F(DocumentTables, SumsTakeWrittenLinesOnlyWhileTheyAreTheDocumentAsStored) {
    addRow(QStringLiteral("RechKopf.DB"),
           {{QStringLiteral("R_ID"), 4}, {QStringLiteral("R_DatumErstell"), QDate(2006, 12, 20)}});
    addLine(60, 4, 1000000, PosArtNormal, 10.0, 16.0, 1.6);
    addLine(61, 4, 2000000, PosArtZwisumme, 0, 0, 0);
    table::Connection& connection =
        table::aliases::database(QStringLiteral("LumoDB"))->connection();
    // The lines as the run that wrote them keeps them, right after the last.
    const auto writtenNow = [&](std::initializer_list<int> ids) {
        // Starts for document 4 of RechSatz.DB with nothing recorded. Each addCurrent records the
        // line under the cursor. The connection's change count is stored after the last one, so
        // any later write raises totalChanges above it.
        WrittenDocumentLines written{QStringLiteral("RechSatz.DB"), 4, {}, {}, 0};
        auto lines = open(QStringLiteral("RechSatz.DB"));
        const WrittenLineReader reader(*lines);
        for (const int id : ids) {
            EXPECT_TRUE(lines->locate({QStringLiteral("S_ID")}, {id}));
            reader.addCurrent(written);
        }
        written.changesAfter = connection.totalChanges();
        return written;
    };
    const auto netSummed = [&](WrittenDocumentLines& written) {
        auto head = open(QStringLiteral("RechKopf.DB"));
        EXPECT_TRUE(head->locate({QStringLiteral("R_ID")}, {4}));
        // Exists only for this one call, during which RecalcStoredDocument may take the written
        // lines.
        const SumsTakeWrittenLines take(&written);
        RecalcStoredDocument(QStringLiteral("LumoDB"), QStringLiteral("RechSatz.DB"), *head,
                             vatRows, today, false);
        head->post();
        return head->field(QStringLiteral("R_Netto")).asFloat();
    };
    WrittenDocumentLines written = writtenNow({60, 61});
    // The handed-over lines give 10.0, and subtotal 61 is still written back to the table.
    EXPECT_DOUBLE_EQ(netSummed(written), 10.0);
    EXPECT_DOUBLE_EQ(lineValue(61, "S_Netto"), 10.0);

    // Changed after the run wrote it: the sums read the line as it stands.
    written = writtenNow({60, 61});
    {
        auto lines = open(QStringLiteral("RechSatz.DB"));
        ASSERT_TRUE(lines->locate({QStringLiteral("S_ID")}, {60}));
        lines->edit();
        lines->field(QStringLiteral("S_Netto")).setValue(20.0);
        lines->post();
    }
    EXPECT_DOUBLE_EQ(netSummed(written), 20.0);

    // A line the run did not write: all are read.
    addLine(62, 4, 1500000, PosArtNormal, 5.0, 16.0, 0.8);
    written = writtenNow({60, 61});
    EXPECT_DOUBLE_EQ(netSummed(written), 25.0);
    EXPECT_DOUBLE_EQ(lineValue(61, "S_Netto"), 25.0);
}

} // namespace
