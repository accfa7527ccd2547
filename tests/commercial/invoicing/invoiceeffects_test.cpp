#include "commercial/documents/bookedpapers.h"
#include "commercial/documents/heldpapers.h"
#include "commercial/invoicerunfixture.h"
#include "commercial/invoicing/invoicebooking.h"
#include "commercial/invoicing/invoiceeffects.h"
#include "commercial/invoicing/invoicemarks.h"
#include "commercial/invoicing/invoicerunhooks.h"
#include "core/data/masterrules/customeropen.h"
#include "core/values/money.h"

#include <QSysInfo>
#include <optional>
#include <ostream>

namespace {

using namespace invoiceruntest;

// Invoice 1 (object 500, customer 100, gross 119) with an article line of
// 100, billing delivery note 11, booked as "RE-00001" by the invoice run.
class InvoiceEffectsEdit : public InvoiceRun {
protected:
    void SetUp() override {
        InvoiceRun::SetUp();
        addRow(QStringLiteral("Artikel.DB"), {{QStringLiteral("A_ID"), 40},
                                              {QStringLiteral("A_ObjID"), 0},
                                              {QStringLiteral("A_ArtNo"), QStringLiteral("A40")}});
        addInvoice({.id = 1});
        addLine(1, 1, 100, 40);
        addRow(QStringLiteral("LSkopf.DB"),
               {{QStringLiteral("R_ID"), 11},
                {QStringLiteral("R_Nr"), QStringLiteral("LS1")},
                {QStringLiteral("R_ObjektNr"), 500},
                {QStringLiteral("R_Buchung"), 1},
                {QStringLiteral("R_RechNr"), QStringLiteral("*000001")}});
        refreshAll();
        presenter.answers = {true, false};
        ASSERT_TRUE(BookMarkedInvoices(*dm, {}));
        ASSERT_TRUE(LocateInvoice(dm->TabRechKopf(), 1));
    }

    struct Effects {
        // The customer's turnover and "Offene Rechnungen", his month's turnover.
        double customer = 0, openInvoices = 0, customerMonth = 0, article = 0, object = 0;
        QVariant noteInvoice, noteNr;
        bool operator==(const Effects&) const = default;
    };
    friend std::ostream& operator<<(std::ostream& os, const Effects& e) {
        return os << e.customer << '/' << e.openInvoices << '/' << e.customerMonth << '/'
                  << e.article << '/' << e.object;
    }
    Effects effects() {
        return {customer(100, "K_UmsGesamt").toDouble(),
                customer(100, "K_Rechoffen").toDouble(),
                monthTurnover("KUmsatz.DB", "U_Kunde", 100, kMarch),
                monthTurnover("AUmsatz.DB", "U_ArtikelID", 40, kMarch),
                objectRevenue(5, kMarch),
                valueOf(QStringLiteral("LSkopf.DB"), QStringLiteral("R_ID"), 11, "R_Buchung"),
                valueOf(QStringLiteral("LSkopf.DB"), QStringLiteral("R_ID"), 11, "R_RechNr")};
    }
    static Effects booked(double gross, double net) {
        return {gross, gross, net, net, net, 1, QStringLiteral("RE-00001")};
    }
    // What the stored invoice comes to, as its bookings must.
    Effects stored() {
        const double gross = invoice(1, "R_Brutto").toDouble();
        const double lines =
            valueOf(QStringLiteral("Rechsatz.db"), QStringLiteral("S_ID"), 1, "S_Netto").toDouble();
        return {
            gross, gross, invoice(1, "R_Netto").toDouble(), lines, lines, 1, invoice(1, "R_Nr")};
    }
    // What an editor stores: the line at net and the head's sums with it.
    void storeInvoice(double net) {
        auto heads = open(QStringLiteral("Rechkopf.DB"));
        ASSERT_TRUE(heads->locate({QStringLiteral("R_ID")}, {1}));
        heads->edit();
        heads->field(QStringLiteral("R_Netto")).setValue(net);
        heads->field(QStringLiteral("R_Brutto")).setValue(RoundCents(net * 1.19));
        heads->post();
        auto lines = open(QStringLiteral("Rechsatz.db"));
        ASSERT_TRUE(lines->locate({QStringLiteral("S_ID")}, {1}));
        lines->edit();
        lines->field(QStringLiteral("S_Netto")).setValue(net);
        lines->post();
    }
};

TEST_F(InvoiceEffectsEdit, AnEditWithoutChangeKeepsDeliveryNotesTurnoverAndCostSums) {
    ASSERT_EQ(effects(), booked(119, 100));
    bool edited = false;
    EditWithInvoiceEffects(dm->TabRechKopf(), [&] {
        edited = true;
        // While the editor is open the amounts are out of the statistics,
        // the delivery note stays with the invoice.
        const Effects during = effects();
        EXPECT_DOUBLE_EQ(during.customer, 0);
        EXPECT_DOUBLE_EQ(during.object, 0);
        EXPECT_EQ(during.noteInvoice, QVariant(1));
    });
    EXPECT_TRUE(edited);
    EXPECT_EQ(effects(), booked(119, 100));
}

TEST_F(InvoiceEffectsEdit, TheEffectsFollowWhatTheEditorChanged) {
    EditWithInvoiceEffects(dm->TabRechKopf(), [&] {
        auto heads = open(QStringLiteral("Rechkopf.DB"));
        heads->locate({QStringLiteral("R_ID")}, {1});
        heads->edit();
        heads->field(QStringLiteral("R_Brutto")).setValue(238.0);
        heads->field(QStringLiteral("R_Netto")).setValue(200.0);
        heads->post();
        auto lines = open(QStringLiteral("Rechsatz.db"));
        lines->first();
        lines->edit();
        lines->field(QStringLiteral("S_Netto")).setValue(200.0);
        lines->post();
    });
    EXPECT_EQ(effects(), booked(238, 200));
}

TEST_F(InvoiceEffectsEdit, AnErrorOfTheEditorStillBooksTheInvoiceAgain) {
    try {
        EditWithInvoiceEffects(dm->TabRechKopf(),
                               [] { throw DbError(QStringLiteral("Editor fiel aus")); });
        ADD_FAILURE() << "the editor's error was swallowed";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Editor fiel aus"));
    }
    EXPECT_EQ(effects(), booked(119, 100));
}

TEST_F(InvoiceEffectsEdit, ABookingThatCannotBeRestoredIsReportedNotSwallowed) {
    std::optional<LockedElsewhere> locked;
    try {
        EditWithInvoiceEffects(dm->TabRechKopf(),
                               [&] { locked.emplace(QStringLiteral("AUmsatz.DB")); });
        ADD_FAILURE() << "no error";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral(
            "Die Buchungen der Rechnung RE-00001 konnten nicht wieder eingetragen werden!\r")))
            << e.message().toStdString();
    }
    locked.reset();
    // Nothing of the failed booking stays half done.
    EXPECT_DOUBLE_EQ(effects().customer, 0);
    EXPECT_DOUBLE_EQ(effects().article, 0);
    // The invoice keeps its mark: the next Editor books it again first, and
    // takes back what that booked.
    ASSERT_TRUE(LocateInvoice(dm->TabRechKopf(), 1));
    std::optional<Effects> during;
    EditWithInvoiceEffects(dm->TabRechKopf(), [&] { during = effects(); });
    ASSERT_TRUE(during);
    EXPECT_DOUBLE_EQ(during->customer, 0);
    EXPECT_DOUBLE_EQ(during->article, 0);
    EXPECT_EQ(effects(), booked(119, 100));
}

// The customers' open amounts recounted while the editor has the invoice
// (a payment entered for the customer recounts his): the invoice counts as
// its bookings stand, and once booked again it counts once.
TEST_F(InvoiceEffectsEdit, AnOpenAmountRecountedWhileTheEditorIsOpenCountsTheInvoiceOnce) {
    EditWithInvoiceEffects(dm->TabRechKopf(), [&] {
        RecomputeCustomerOpenAmounts(table::aliases::database(QStringLiteral("LumoDB")));
        EXPECT_DOUBLE_EQ(effects().openInvoices, 0);
    });
    EXPECT_EQ(effects(), booked(119, 100));
}

TEST_F(InvoiceEffectsEdit, AnUnbookedInvoiceIsEditedWithoutBookings) {
    addInvoice({.id = 2, .objekt = 600, .kunde = 200});
    refreshAll();
    ASSERT_TRUE(LocateInvoice(dm->TabRechKopf(), 2));
    int calls = 0;
    EditWithInvoiceEffects(dm->TabRechKopf(), [&] { ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(customer(200, "K_UmsGesamt").isNull());
    EXPECT_EQ(effects(), booked(119, 100));
}

// Two workstations at once: while workstation 1 has the invoice in its
// editor (its bookings taken back), "Editor" at workstation 2 is refused in
// workstation 1's name and takes nothing back a second time; what
// workstation 1 stores is booked once.
TEST_F(InvoiceEffectsEdit, ASecondEditorOnTheInvoiceIsRefusedNamingTheWorkstationThatHasIt) {
    SecondWorkstation second;
    const auto listAtSecond = second.paper(QStringLiteral("Rechkopf.DB"), 1);
    bool secondEdited = false;
    EditWithInvoiceEffects(dm->TabRechKopf(), [&] {
        try {
            EditWithInvoiceEffects(*listAtSecond, [&] { secondEdited = true; });
            ADD_FAILURE() << "workstation 2 edited the invoice too";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().startsWith(
                QStringLiteral("Die Rechnung RE-00001 kann jetzt nicht bearbeitet werden.\r")))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(
                QStringLiteral("am Arbeitsplatz \"%1\"").arg(QSysInfo::machineHostName())))
                << e.message().toStdString();
        }
        EXPECT_DOUBLE_EQ(effects().customer, 0);
        storeInvoice(150);
    });
    EXPECT_FALSE(secondEdited);
    EXPECT_EQ(effects(), stored());
    EXPECT_EQ(effects(), booked(178.5, 150));
    // Closed, the invoice is free for workstation 2, which reads it as stored.
    const HeldPaper heldAtSecond(*listAtSecond, InvoicePaper(), QStringLiteral("bearbeitet"));
    EXPECT_DOUBLE_EQ(FieldFloat(*listAtSecond, QStringLiteral("R_Netto")), 150);
}

// One after the other, with a list read before: workstation 1 raised the
// invoice to 140.00; the list that still shows 100.00 opens "Editor" on
// what is stored, takes back 140.00 and books what its editor leaves.
TEST_F(InvoiceEffectsEdit, AnEditorFromAnOlderListTakesBackWhatIsStored) {
    const auto olderList = open(QStringLiteral("Rechkopf.DB"));
    ASSERT_TRUE(LocateInvoice(*olderList, 1));
    EditWithInvoiceEffects(dm->TabRechKopf(), [&] { storeInvoice(140); });
    ASSERT_EQ(effects(), booked(166.6, 140));
    ASSERT_DOUBLE_EQ(FieldFloat(*olderList, QStringLiteral("R_Netto")), 100) << "an older list";
    double shown = 0;
    EditWithInvoiceEffects(*olderList, [&] {
        shown = FieldFloat(*olderList, QStringLiteral("R_Netto"));
        EXPECT_DOUBLE_EQ(effects().customer, 0);
        EXPECT_DOUBLE_EQ(effects().object, 0);
        storeInvoice(150);
    });
    EXPECT_DOUBLE_EQ(shown, 140) << "the editor opens the invoice as stored";
    EXPECT_EQ(effects(), stored());
    EXPECT_EQ(effects(), booked(178.5, 150));
}

} // namespace
