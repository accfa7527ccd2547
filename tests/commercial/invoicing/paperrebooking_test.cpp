// "Editor" on a booked invoice or credit note, cut off by the end of the
// program: a child process of this test program opens the paper in the
// editor on the test's client and is killed there (SIGKILL), its bookings
// taken back. The next start, or whoever takes hold of the paper next, books
// them again from what the paper stores, once: the customer's turnover and
// open amount, the object's revenue and the articles' turnover then equal
// what the stored papers come to.
#include "commercial/creditnotefixture.h"
#include "commercial/documents/documentlists.h"
#include "commercial/invoicing/creditnotes.h"
#include "commercial/invoicing/invoicebooking.h"
#include "commercial/invoicing/invoicebulkedit.h"
#include "commercial/invoicing/invoiceeffects.h"
#include "commercial/invoicing/invoicemarks.h"
#include "commercial/invoicing/invoiceprintrun.h"
#include "commercial/invoicing/invoicerunhooks.h"
#include "commercial/invoicing/optransfer.h"
#include "commercial/invoicing/paperrebooking.h"
#include "core/data/documentrules/paperbookingstate.h"
#include "core/data/masterrules/customeropen.h"
#include "core/values/money.h"
#include "platform/sql/qtprinters.h"
#include "platform/table/recordhold.h"
#include "support/killpointchild.h"

#include <csignal>
#include <functional>
#include <optional>
#include <ostream>

namespace {

using namespace creditnotetest;

const char* const kKillChild = "CutOffRebookingChild.DISABLED_KilledInTheEditor";
const QString kRootVariable = QStringLiteral("DOMVERA_REBOOKKILL_ROOT");
const QString kPaperVariable = QStringLiteral("DOMVERA_REBOOKKILL_PAPER");
const QString kStoreVariable = QStringLiteral("DOMVERA_REBOOKKILL_STORE");

// Besides the credit note GS-1 of customer 100 (the fixture's, at 119.00
// as its lines come to), invoice 1 of customer 200 at object 600 with a
// line of 100.00 for article 41, "RE-00001" at 119.00; both booked and
// left marked.
class CutOffRebooking : public CreditNotes {
protected:
    void SetUp() override {
        CreditNotes::SetUp();
        addRow(QStringLiteral("Artikel.DB"), {{QStringLiteral("A_ID"), 41},
                                              {QStringLiteral("A_ObjID"), 0},
                                              {QStringLiteral("A_ArtNo"), QStringLiteral("A41")}});
        addInvoice({.id = 1, .objekt = 600, .kunde = 200});
        addLine(1, 1, 100, 41);
        setNoteGross(119.0, {});
        refreshAll();
        presenter.answers = {true, false};
        ASSERT_TRUE(BookMarkedInvoices(*dm, {}));
        BookMarkedGutschriften(heads(), {});
        // Printed twice since: the count stays with a note booked again.
        auto notes = open(QStringLiteral("GSkopf.DB"));
        ASSERT_TRUE(notes->locate({QStringLiteral("R_ID")}, {1}));
        notes->edit();
        notes->field(QStringLiteral("R_Drucke")).setValue(2);
        notes->post();
        refreshAll();
    }

    void setNoteGross(double gross, std::optional<int> prints) {
        auto notes = open(QStringLiteral("GSkopf.DB"));
        ASSERT_TRUE(notes->locate({QStringLiteral("R_ID")}, {1}));
        notes->edit();
        notes->field(QStringLiteral("R_Netto")).setValue(100.0);
        notes->field(QStringLiteral("R_Mwst")).setValue(gross - 100.0);
        notes->field(QStringLiteral("R_Brutto")).setValue(gross);
        if (prints)
            notes->field(QStringLiteral("R_Drucke")).setValue(*prints);
        notes->post();
    }

    // What the editor stores before the program ends: a line as it is left
    // (the head's sums only when the editor closes), the invoice's raised to
    // 150.00 net, the note's article line to 80.00.
    void storeInvoice() {
        auto lines = open(QStringLiteral("Rechsatz.db"));
        ASSERT_TRUE(lines->locate({QStringLiteral("S_ID")}, {1}));
        lines->edit();
        lines->field(QStringLiteral("S_Netto")).setValue(150.0);
        lines->post();
    }
    void storeNote() {
        auto lines = open(QStringLiteral("GSSatz.DB"));
        ASSERT_TRUE(lines->locate({QStringLiteral("S_ID")}, {11}));
        lines->edit();
        lines->field(QStringLiteral("S_Netto")).setValue(80.0);
        lines->post();
    }

    // The invoice's bookings: customer 200's turnover, open amount and
    // month, object 600's revenue and article 41's month.
    struct InvoiceFigures {
        double customer = 0, open = 0, month = 0, object = 0, article = 0;
        bool operator==(const InvoiceFigures&) const = default;
    };
    friend std::ostream& operator<<(std::ostream& os, const InvoiceFigures& f) {
        return os << f.customer << '/' << f.open << '/' << f.month << '/' << f.object << '/'
                  << f.article;
    }
    InvoiceFigures invoiceFigures() {
        return {customer(200, "K_UmsGesamt").toDouble(), customer(200, "K_Rechoffen").toDouble(),
                monthTurnover("KUmsatz.DB", "U_Kunde", 200, kMarch), objectRevenue(6, kMarch),
                monthTurnover("AUmsatz.DB", "U_ArtikelID", 41, kMarch)};
    }
    static InvoiceFigures invoiceBooked(double gross, double net) {
        return {gross, gross, net, net, net};
    }
    // The note's bookings and customer 100's open amount.
    struct NoteFigures {
        Effects effects;
        double open = 0;
        bool operator==(const NoteFigures&) const = default;
    };
    friend std::ostream& operator<<(std::ostream& os, const NoteFigures& f) {
        return os << f.effects << " open " << f.open;
    }
    NoteFigures noteFigures() { return {effects(), customer(100, "K_Rechoffen").toDouble()}; }
    static constexpr NoteFigures kNoteBooked{{-119, -100, -100, -60, -40, -60}, -119};
    static constexpr NoteFigures kNoteStored{{-142.8, -120, -120, -80, -40, -80}, -142.8};

    // Runs the child that opens the paper ("invoice" or "note") in the
    // editor, stores what storeInvoice / storeNote store when `store`, and
    // is killed there.
    void killInTheEditor(const QString& paper, bool store) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kRootVariable, m_root.path());
        env.insert(kPaperVariable, paper);
        env.insert(kStoreVariable, store ? QStringLiteral("1") : QStringLiteral("0"));
        const killpoint::ChildRun run = killpoint::RunChildTest(kKillChild, env, 120000);
        ASSERT_FALSE(run.hung);
        ASSERT_TRUE(run.killed) << run.output.toStdString();
        refreshAll();
    }
};

// The child: the data module on the parent's client, the paper in its
// editor, and the end of the program there.
class CutOffRebookingChild : public CutOffRebooking {};

TEST_F(CutOffRebookingChild, DISABLED_KilledInTheEditor) {
    const QString root = qEnvironmentVariable(qPrintable(kRootVariable));
    if (root.isEmpty())
        GTEST_SKIP() << "only meaningful as the child of the cut-off re-booking tests";
    dm->TabGsKopf().close();
    dm->TabGsSatz().close();
    CloseRechnungTables(*dm);
    dm.reset();
    for (const QString& alias : {QStringLiteral("LumoDB"), QStringLiteral("AblageDB")})
        table::aliases::remove(alias);
    DataDir = root + QStringLiteral("/Data0001/");
    AblageDir = root + QStringLiteral("/Ablg0001/");
    NetDir = root + QStringLiteral("/Netdir/");
    table::aliases::define(QStringLiteral("LumoDB"), DataDir);
    table::aliases::define(QStringLiteral("AblageDB"), AblageDir);
    dm = std::make_unique<TDataModule1>();
    dm->DataModuleCreate();
    InstallRecordRules(*dm);
    InstallCommercialRules(*dm);
    OpenRechnungTables(*dm, false);
    dm->TabGsSatz().open();
    dm->TabGsKopf().open();
    const bool store = qEnvironmentVariable(qPrintable(kStoreVariable)) == u"1";
    presenter.answers = {true};
    if (qEnvironmentVariable(qPrintable(kPaperVariable)) == u"invoice") {
        ASSERT_TRUE(LocateInvoice(dm->TabRechKopf(), 1));
        EditWithInvoiceEffects(dm->TabRechKopf(), [&] {
            if (store)
                storeInvoice();
            std::raise(SIGKILL);
        });
    } else {
        at(1);
        EditWithGutschriftEffects(heads(), [&] {
            if (store)
                storeNote();
            std::raise(SIGKILL);
        });
    }
    ADD_FAILURE() << "the child outlived its editor";
}

const QString kInvoiceCutOff =
    QStringLiteral("Die Bearbeitung der Rechnung RE-00001 im Editor wurde unterbrochen; ihre "
                   "Buchungen wurden nach dem gespeicherten Stand wieder eingetragen.");
const QString kNoteCutOff =
    QStringLiteral("Die Bearbeitung der Gutschrift GS-1 im Editor wurde unterbrochen; ihre "
                   "Buchungen wurden nach dem gespeicherten Stand wieder eingetragen.");

// Killed in the editor, the invoice stands without its bookings, marked;
// the next start books them again from what it stores and says so, once.
// A recount of the open amounts meanwhile (a payment entered for the
// customer) counts the invoice as its bookings stand.
TEST_F(CutOffRebooking, TheNextStartBooksAKilledInvoiceEditAgainFromWhatItStores) {
    for (const bool store : {false, true}) {
        SCOPED_TRACE(store ? "the editor had stored 150.00" : "killed at once");
        const double gross = store ? 178.5 : 119;
        const double net = store ? 150 : 100;
        killInTheEditor(QStringLiteral("invoice"), store);
        EXPECT_EQ(invoiceFigures(), InvoiceFigures{}) << "taken back when the program ended";
        EXPECT_EQ(invoice(1, "R_Buchung").toInt(), kInvoiceBooked | kPaperTakenBackBit);
        RecomputeCustomerOpenAmounts(table::aliases::database(QStringLiteral("LumoDB")));

        EXPECT_EQ(BookAgainCutOffRebookings(), kInvoiceCutOff);
        EXPECT_EQ(invoiceFigures(), invoiceBooked(gross, net));
        EXPECT_EQ(invoice(1, "R_Buchung").toInt(), kInvoiceBooked);
        EXPECT_TRUE(logText().contains(kInvoiceCutOff));
        // A second start has nothing to tell, and the next Editor takes
        // back what is booked, once.
        EXPECT_EQ(BookAgainCutOffRebookings(), QString());
        ASSERT_TRUE(LocateInvoice(dm->TabRechKopf(), 1));
        InvoiceFigures during{-1, -1, -1, -1, -1};
        EditWithInvoiceEffects(dm->TabRechKopf(), [&] { during = invoiceFigures(); });
        EXPECT_EQ(during, InvoiceFigures{});
        EXPECT_EQ(invoiceFigures(), invoiceBooked(gross, net));
        EXPECT_EQ(noteFigures(), kNoteBooked) << "the credit note is not touched";
    }
}

TEST_F(CutOffRebooking, TheNextStartBooksAKilledCreditNoteEditAgainAsTheBookedNoteItIs) {
    killInTheEditor(QStringLiteral("note"), true);
    // Unbooked since the editor took it back, and marked so.
    EXPECT_EQ(noteFigures(), NoteFigures{});
    EXPECT_EQ(note(1, "R_Buchung").toInt(), kPaperTakenBackBit);
    RecomputeCustomerOpenAmounts(table::aliases::database(QStringLiteral("LumoDB")));

    EXPECT_EQ(BookAgainCutOffRebookings(), kNoteCutOff);
    EXPECT_EQ(noteFigures(), kNoteStored);
    EXPECT_EQ(note(1, "R_Buchung").toInt(), kGutschriftBooked);
    EXPECT_EQ(note(1, "R_Drucke").toInt(), 2);
    EXPECT_EQ(BookAgainCutOffRebookings(), QString());
    EXPECT_EQ(invoiceFigures(), invoiceBooked(119, 100)) << "the invoice is not touched";
}

// Both cut off: one sentence each, invoices first.
TEST_F(CutOffRebooking, TheStartNamesEveryPaperItBooksAgain) {
    killInTheEditor(QStringLiteral("invoice"), false);
    killInTheEditor(QStringLiteral("note"), false);
    EXPECT_EQ(BookAgainCutOffRebookings(), kInvoiceCutOff + u'\r' + kNoteCutOff);
    EXPECT_EQ(invoiceFigures(), invoiceBooked(119, 100));
    EXPECT_EQ(noteFigures(), kNoteBooked);
}

// A paper another workstation holds is in its editor there: the start
// leaves it to that workstation, and books it again once it is free.
TEST_F(CutOffRebooking, TheStartLeavesAPaperALiveWorkstationHolds) {
    killInTheEditor(QStringLiteral("invoice"), false);
    // The killed workstation is found gone here, on its own host (the
    // second one, on another host, would wait for its heartbeat to age).
    table::aliases::database(QStringLiteral("LumoDB"))->session()->users();
    {
        SecondWorkstation second;
        const auto paper = second.paper(QStringLiteral("Rechkopf.DB"), 1);
        const table::RecordHold editorAtSecond(*paper);
        EXPECT_EQ(BookAgainCutOffRebookings(), QString());
        EXPECT_EQ(invoiceFigures(), InvoiceFigures{});
    }
    EXPECT_EQ(BookAgainCutOffRebookings(), kInvoiceCutOff);
    EXPECT_EQ(invoiceFigures(), invoiceBooked(119, 100));
}

struct Door {
    const char* name; // as the test is named
    std::function<void(TDataModule1&)> run;
    bool deletes = false;
};

TInvoiceRunHooks printHooks() {
    TInvoiceRunHooks hooks;
    hooks.printInvoice = [](int, bool, const QString&) { return true; };
    return hooks;
}

// Without a start in between, whoever takes hold of the killed invoice next
// books its bookings again from what it stores before going on: none is
// taken back twice, and what the door does then counts once.
class InvoiceDoors : public CutOffRebooking, public ::testing::WithParamInterface<Door> {};

TEST_P(InvoiceDoors, TheNextDoorBooksAKilledInvoiceEditAgainFirst) {
    const Door& door = GetParam();
    killInTheEditor(QStringLiteral("invoice"), true);
    ASSERT_EQ(invoiceFigures(), InvoiceFigures{});
    presenter.answers = {true, false};
    door.run(*dm);
    refreshAll();
    EXPECT_EQ(invoiceFigures(), door.deletes ? InvoiceFigures{} : invoiceBooked(178.5, 150));
    if (exists(QStringLiteral("Rechkopf.DB"), QStringLiteral("R_ID"), 1)) {
        EXPECT_EQ(invoice(1, "R_Buchung").toInt() & kPaperTakenBackBit, 0);
    }
    EXPECT_EQ(BookAgainCutOffRebookings(), QString()) << "nothing left for the next start";
    EXPECT_TRUE(presenter.texts(Kind::Error).isEmpty())
        << presenter.texts(Kind::Error).join(u" | ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    EveryDoor, InvoiceDoors,
    ::testing::Values(
        Door{"Editor",
             [](TDataModule1& dm) {
                 ASSERT_TRUE(LocateInvoice(dm.TabRechKopf(), 1));
                 EditWithInvoiceEffects(dm.TabRechKopf(), [] {});
             }},
        Door{"Drucken", [](TDataModule1& dm) { PrintMarkedInvoices(dm, printHooks()); }},
        Door{"Testdruck", [](TDataModule1& dm) { TestPrintMarkedInvoices(dm, printHooks()); }},
        Door{"RgDatum", [](TDataModule1& dm) { SetMarkedInvoicesDate(dm, QDate(2026, 3, 20)); }},
        Door{"Zeitraum",
             [](TDataModule1& dm) { SetMarkedInvoicesPeriodText(dm, QStringLiteral("März")); }},
        Door{"OpUebergabe",
             [](TDataModule1& dm) { TransferBookedInvoicesUpTo(dm, QDate(2026, 12, 31)); }},
        Door{"Loeschen", [](TDataModule1& dm) { DeleteMarkedInvoices(dm); }, true}),
    [](const ::testing::TestParamInfo<Door>& info) { return std::string(info.param.name); });

// The same for the killed credit note: its next print books it again as
// the booked note it is (its print count kept), its next Editor takes back
// what that booked, and deleting it takes back nothing it has not booked.
TEST_F(CutOffRebooking, TheNextDoorBooksAKilledCreditNoteEditAgainFirst) {
    const struct {
        const char* name;
        std::function<void()> run;
        bool deletes;
    } doors[] = {
        {"Drucken",
         [&] {
             QStringList failures;
             EXPECT_EQ(BookMarkedGutschriften(heads(), [&](const QString& t) { failures << t; }),
                       0);
             EXPECT_TRUE(failures.isEmpty()) << failures.join(u" | ").toStdString();
             QList<int> printed;
             PrintMarkedDocuments(
                 heads(), [&](int id, int) { printed.append(id); }, ShowPrintFailure);
             EXPECT_EQ(printed, QList<int>{1});
             EXPECT_EQ(note(1, "R_Drucke").toInt(), 3);
         },
         false},
        {"Editor",
         [&] {
             at(1);
             NoteFigures during{{-1, -1, -1, -1, -1, -1}, -1};
             EditWithGutschriftEffects(heads(), [&] { during = noteFigures(); });
             EXPECT_EQ(during, NoteFigures{});
             EXPECT_EQ(note(1, "R_Drucke").toInt(), 2);
         },
         false},
        {"Löschen", [&] { EXPECT_EQ(DeleteMarkedGutschriften(heads()), 1); }, true},
    };
    for (const auto& door : doors) {
        SCOPED_TRACE(door.name);
        if (!exists(QStringLiteral("GSkopf.DB"), QStringLiteral("R_ID"), 1))
            break;
        killInTheEditor(QStringLiteral("note"), true);
        ASSERT_EQ(noteFigures(), NoteFigures{});
        presenter.answers = {true, false};
        door.run();
        refreshAll();
        EXPECT_EQ(noteFigures(), door.deletes ? NoteFigures{} : kNoteStored);
        if (!door.deletes) {
            EXPECT_EQ(note(1, "R_Buchung").toInt(), kGutschriftBooked);
        }
        EXPECT_EQ(BookAgainCutOffRebookings(), QString());
        // The next trial starts from the note as booked at first.
        if (!door.deletes) {
            at(1);
            EditWithGutschriftEffects(heads(), [&] {
                setNoteGross(119.0, 2);
                auto lines = open(QStringLiteral("GSSatz.DB"));
                ASSERT_TRUE(lines->locate({QStringLiteral("S_ID")}, {11}));
                lines->edit();
                lines->field(QStringLiteral("S_Netto")).setValue(60.0);
                lines->post();
            });
            ASSERT_EQ(noteFigures(), kNoteBooked);
            WriteDocumentMark(heads(), true);
        }
    }
}

} // namespace
