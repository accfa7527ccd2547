/*
 * Checks how a print request becomes a layout: ResolvePrintLayout takes a variant, a form type, a
 * stored form id and a print-run flag, asks one of two choosers only where a choice is allowed,
 * and returns a PrintLayout whose kind is Form, None or Shipped, with a form id. RunPrintButton
 * hands the result's path to an entry callback. DocumentPrintLayout weighs a document's own form
 * against the layout of its run. The fixture registers the user forms that every case is checked
 * against.
 */
#include "core/data/worktables/layoutfiles.h"
#include "printing/forms/printprotocol.h"
#include "printing/printingfixture.h"

#include <gtest/gtest.h>

namespace {

using K = PrintLayout::Kind;
using V = PrintVariant;

class PrintProtocolTest : public printingtest::PrintingDbFixture {
protected:
    void SetUp() override {
        PrintingDbFixture::SetUp();
        // Each id is registered under id / 100 * 100, so 18001 falls under 18000, 22101 under
        // 22100 and 22001 under 22000. That is why 22001 is refused for type 22100. Types with no
        // form here (45000, 13000, 14000, 27000, 41000) resolve to Shipped.
        for (const int id : {18001, 18002, 22001, 22101, 79001, 80001, 12001, 12003, 10001, 10004,
                             26001, 26002, 25001, 35001})
            addForm(id, id / 100 * 100, QStringLiteral("Benutzer"));
    }
};

TEST_F(PrintProtocolTest, VariantsTakeAndTestTheirFormIds) {
    // Each row gives the request, what the chooser answers, and the expected kind and id.
    const struct {
        V variant;
        int type;
        int stored;
        bool printRun;
        int chosen; // -1: no choice may be shown
        K kind;
        int id;
    } cases[] = {
        {V::A, 18000, 0, false, 18002, K::Form, 18002},
        {V::A, 18000, 0, false, 0, K::None, 0},     // cancelled
        {V::A, 22100, 0, false, 22001, K::None, 0}, // of the group, not of the type
        {V::A, 22100, 0, false, 22101, K::Form, 22101},
        {V::A, 45000, 0, false, -1, K::Shipped, 0}, // the client has no form of the type
        {V::A2, 18000, 0, false, 18001, K::Form, 18001},
        {V::A2, 18000, 0, false, 0, K::None, 0},
        {V::A2, 45000, 0, false, -1, K::Shipped, 0},
        {V::C, 79000, 0, false, 79001, K::Form, 79001},
        {V::C, 79000, 0, false, 79005, K::None, 0}, // no such form
        {V::C, 79000, 0, false, 0, K::None, 0},
        {V::G, 80000, 0, false, 80001, K::Form, 80001},
        {V::G, 80000, 0, false, 0, K::None, 0},
        {V::G, 45000, 0, false, -1, K::Shipped, 0},
        {V::D, 12000, 12003, false, -1, K::Form, 12003},
        {V::D, 12000, 10001, false, 12001, K::Form, 12001}, // stored one of another type
        {V::D, 12000, 0, false, 0, K::None, 0},
        {V::D, 12000, 0, false, 10001, K::None, 0},
        {V::D, 13000, 0, false, -1, K::Shipped, 0},
        // A stored form deleted since: the standard form of the type, unasked.
        {V::D, 12000, 12009, false, -1, K::Form, 12001},
        {V::D, 13000, 13005, false, -1, K::Shipped, 0},
        {V::D2, 10000, 10004, false, -1, K::Form, 10004},
        {V::D2, 10000, 12001, false, -1, K::Form, 10001}, // the first user form
        {V::D2, 14000, 0, false, -1, K::Shipped, 0},
        {V::D2, 10000, 10009, false, -1, K::Form, 10001}, // deleted since
        {V::E, 26000, 26002, true, -1, K::Form, 26002},
        {V::E, 26000, 26009, true, -1, K::Form, 26001}, // stored form gone: the first
        {V::E, 27000, 0, true, -1, K::Shipped, 0},
        {V::E, 26000, 0, false, 26002, K::Form, 26002},
        {V::E, 26000, 0, false, 0, K::None, 0},
        {V::E, 27000, 0, false, -1, K::Shipped, 0},
        {V::F, 25000, 25001, false, -1, K::Form, 25001},
        {V::F, 25000, 35001, false, -1, K::None, 0},
        {V::F, 25000, 0, false, -1, K::None, 0},
        {V::F, 41000, 0, false, -1, K::Shipped, 0},
    };
    int index = 0;
    for (const auto& c : cases) {
        // The row index goes into the trace, so a failure names its case.
        SCOPED_TRACE(index++);
        int asked = 0;
        int askedForField = 0;
        PrintFormChoosers choosers;
        // Both choosers check that they are asked for the case's own type and count their calls.
        // Rows with -1 expect neither chooser to be called.
        choosers.choose = [&](int type) {
            EXPECT_EQ(type, c.type);
            ++asked;
            return c.chosen;
        };
        choosers.chooseForField = [&](int type) {
            EXPECT_EQ(type, c.type);
            ++askedForField;
            return c.chosen;
        };
        const PrintLayout layout =
            ResolvePrintLayout({c.variant, c.type, c.stored, c.printRun}, choosers);
        EXPECT_EQ(layout.kind, c.kind);
        EXPECT_EQ(layout.formId, c.id);
        // A2 and D ask through chooseForField and the other variants through choose. When chosen
        // >= 0, exactly one call is expected on the matching chooser and none on the other. For
        // example, {D, 12000, stored 10001} has a stored form of another type, so chooseForField
        // is asked once and its 12001 is taken.
        const bool fieldChoice = c.variant == V::A2 || c.variant == V::D;
        EXPECT_EQ(asked, c.chosen >= 0 && !fieldChoice ? 1 : 0);
        EXPECT_EQ(askedForField, c.chosen >= 0 && fieldChoice ? 1 : 0);
    }
}

TEST_F(PrintProtocolTest, TheEntryGetsTheLayoutPathOrNothing) {
    QStringList calls;
    const auto entry = [&calls](const QString& path) { calls << path; };
    PrintFormChoosers choosers;
    choosers.choose = [](int) { return 18002; };
    // There are three presses but only two entries are recorded. The first press passes the chosen
    // form's path; of the two later presses, one passes an empty path and one never reaches the
    // entry.
    RunPrintButton({V::A, 18000}, choosers, entry);
    RunPrintButton({V::A, 45000}, choosers, entry);
    choosers.choose = [](int) { return 0; };
    RunPrintButton({V::A, 18000}, choosers, entry);
    EXPECT_EQ(calls, QStringList({LayoutFilePath(18002), QString()}));
    // The path is QrfdDir plus "ORM", the form id and ".QFD".
    EXPECT_EQ(calls[0], QrfdDir + QStringLiteral("ORM18002.QFD"));
}

TEST_F(PrintProtocolTest, DocumentsOfARunUseTheirOwnFormWhenOfTheType) {
    const PrintLayout run = PrintLayout::form(12001);
    // 12003 is of the document's type 12000, so it wins over the run's 12001.
    EXPECT_EQ(DocumentPrintLayout(12003, 12000, run).formId, 12003);
    // 10001 belongs to type 10000, so the run's form is used instead, and likewise when the
    // document has none.
    EXPECT_EQ(DocumentPrintLayout(10001, 12000, run).formId, 12001);
    EXPECT_EQ(DocumentPrintLayout(0, 12000, run).formId, 12001);
    // Its own form deleted since: the standard form of the type, whatever the run's.
    EXPECT_EQ(DocumentPrintLayout(12009, 12000, PrintLayout::form(12003)).formId, 12001);
    // Type 13000 has no user form and the run carries none, so the shipped layout remains.
    EXPECT_EQ(DocumentPrintLayout(13009, 13000, PrintLayout::form(0)).kind, K::Shipped);
}

} // namespace
