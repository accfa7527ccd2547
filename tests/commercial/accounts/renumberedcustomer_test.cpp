// A customer renumbered after his invoice went to the open items keeps his
// balance: the item follows him with the account it was booked on, a
// payment then counts for him, and what was handed to the bookkeeping keeps
// the number it went out with.
#include "commercial/accounts/dunning.h"
#include "commercial/accounts/paymentrules.h"
#include "commercial/creditnotefixture.h"
#include "commercial/documents/creditnoteediting.h"
#include "commercial/invoicing/invoicebooking.h"
#include "commercial/invoicing/invoiceeffects.h"
#include "commercial/invoicing/invoicerunhooks.h"
#include "commercial/invoicing/optransfer.h"
#include "commercial/invoicing/raliste.h"
#include "core/data/masterrules/customeropen.h"
#include "core/rights/rights.h"
#include "platform/table/database.h"

namespace renumberedcustomer {
namespace {

using creditnotetest::CreditNotes;
using namespace Qt::StringLiterals;

class RenumberedCustomer : public CreditNotes {
protected:
    void SetUp() override {
        CreditNotes::SetUp();
        m_previousChecker = SetRightsChecker(&rights);
        setCompanyField(u"F_AutoSichernOP"_s, false);
    }
    void TearDown() override {
        if (m_payments)
            m_payments->close();
        m_payments.reset();
        dm->TabOposten().close();
        SetRightsChecker(m_previousChecker);
        CreditNotes::TearDown();
    }
    void pay(const QString& invoiceNr, double amount) {
        if (!m_payments) {
            m_payments =
                std::make_unique<table::Table>(dm->TabOposten().sharedDatabase(), u"OPZahl.db"_s);
            InstallPaymentRules(*m_payments, dm->TabOposten());
            m_payments->open();
        }
        table::Table& items = dm->TabOposten();
        if (!items.isOpen())
            items.open();
        items.refresh();
        ASSERT_TRUE(items.locate({u"R_Nr"_s}, {invoiceNr}));
        m_payments->append();
        m_payments->field(u"OZ_RgNo"_s).setValue(invoiceNr);
        m_payments->field(u"OZ_Betrag"_s).setValue(amount);
        m_payments->post();
    }
    void renumberCustomer(int from, int to) {
        table::Table& k = dm->TabKunden();
        if (!k.isOpen())
            k.open();
        k.refresh();
        ASSERT_TRUE(k.locate({u"K_Nr"_s}, {from}));
        presenter.answers = {true};
        k.edit();
        k.field(u"K_Nr"_s).setValue(to);
        k.post();
    }
    // Books the invoice on customer 100's number, as a customer without an
    // account of his own is booked, and prints it.
    void printOnHisNumber(int id) {
        {
            auto invoices = open(u"Rechkopf.DB"_s);
            ASSERT_TRUE(invoices->locate({u"R_ID"_s}, {id}));
            invoices->edit();
            invoices->field(u"R_FKontoNr"_s).setValue(100);
            invoices->post();
        }
        refreshAll();
        presenter.answers = {true, false};
        TInvoiceRunHooks hooks;
        ASSERT_TRUE(BookMarkedInvoices(*dm, hooks));
    }
    QVariant item(const char* field) {
        auto t = open(u"OpKopf.DB"_s);
        t->first();
        return t->isEmpty() ? QVariant() : t->field(QString::fromLatin1(field)).value();
    }
    datatest::AllowDelete rights;

private:
    std::unique_ptr<table::Table> m_payments;
    RightsChecker* m_previousChecker = nullptr;
};

TEST_F(RenumberedCustomer, HisOpenItemPaymentsAndCreditNoteFollowAndTheJournalKeepsTheNumber) {
    addInvoice({.id = 1, .netto = 2410.55, .brutto = 2868.55, .datum = {2026, 3, 10}});
    ASSERT_NO_FATAL_FAILURE(printOnHisNumber(1));
    presenter.answers = {true, false};
    TransferBookedInvoicesUpTo(*dm, QDate(2026, 12, 31));
    ASSERT_EQ(item("R_KundenNr").toInt(), 100);
    const QString invoiceNr = item("R_Nr").toString();
    const int account = item("R_FKontoNr").toInt();
    ASSERT_EQ(account, 100);

    renumberCustomer(100, 140);
    // The item follows him and keeps the account it was booked on.
    EXPECT_EQ(item("R_KundenNr").toInt(), 140);
    EXPECT_EQ(item("R_FKontoNr").toInt(), account);
    // The booking journal keeps what went out.
    auto journal = open(u"RAListe.db"_s);
    journal->first();
    ASSERT_FALSE(journal->isEmpty());
    for (; !journal->eof(); journal->next())
        EXPECT_EQ(journal->field(u"R_KundenNr"_s).asIntegerOr(0), 100);
    // His turnover follows him.
    EXPECT_DOUBLE_EQ(monthTurnover("KUmsatz.DB", "U_Kunde", 140, QDate(2026, 3, 10)), 2410.55);
    EXPECT_DOUBLE_EQ(monthTurnover("KUmsatz.DB", "U_Kunde", 100, QDate(2026, 3, 10)), 0);

    pay(invoiceNr, 1000.0);
    // "Offene Rechnungen" is what his open items still owe.
    EXPECT_DOUBLE_EQ(customer(140, "K_Rechoffen").toDouble(), 1868.55);
    EXPECT_DOUBLE_EQ(CustomerOpenAmount(140), 1868.55);
    EXPECT_DOUBLE_EQ(CustomerOpenAmount(100), 0.0);
    EXPECT_EQ(RecomputeCustomerOpenAmounts(table::aliases::database(datatest::kDb)), 0);

    // A credit note for the item names him and books where the invoice was booked.
    AppendGutschriftHead(heads(), 14001, QDate(2026, 4, 2));
    // The item has no lines: only its head is taken over (-1 would be "not found").
    ASSERT_EQ(
        CopyInvoiceIntoGutschrift(TDocSource::OpRechnung, invoiceNr, heads(), dm->TabGsSatz()), 0);
    EXPECT_EQ(FieldInt(heads(), u"R_KundenNr"_s), 140);
    EXPECT_EQ(FieldInt(heads(), u"R_FKontoNr"_s), account);
}

// Printed under his number, handed over after his renumber: the open item is
// his, on the account the invoice was booked on, while the journal keeps the
// number printed on the paper.
TEST_F(RenumberedCustomer, AnInvoicePrintedBeforeHisRenumberIsHisWhenHandedOver) {
    addInvoice({.id = 1, .netto = 240.0, .brutto = 285.6, .datum = {2026, 3, 10}});
    ASSERT_NO_FATAL_FAILURE(printOnHisNumber(1));
    renumberCustomer(100, 140);
    // The printed invoice still in the list counts for him.
    EXPECT_DOUBLE_EQ(CustomerOpenAmount(140), 285.6);
    // Booked again from the editor, its turnover goes to him, none to 100.
    {
        table::Table& head = dm->TabRechKopf();
        head.refresh();
        ASSERT_TRUE(head.locate({u"R_ID"_s}, {1}));
        table::Transaction tx(*head.database());
        BookInvoiceEffects(head, TInvoiceEffects::UndoForEdit);
        EXPECT_DOUBLE_EQ(monthTurnover("KUmsatz.DB", "U_Kunde", 140, QDate(2026, 3, 10)), 0);
        BookInvoiceEffects(head, TInvoiceEffects::Book);
        tx.commit();
    }
    EXPECT_DOUBLE_EQ(monthTurnover("KUmsatz.DB", "U_Kunde", 140, QDate(2026, 3, 10)), 240.0);
    EXPECT_FALSE(open(u"KUmsatz.DB"_s)->locate({u"U_Kunde"_s}, {100}));

    presenter.answers = {true, false};
    TransferBookedInvoicesUpTo(*dm, QDate(2026, 12, 31));
    EXPECT_EQ(item("R_KundenNr").toInt(), 140);
    EXPECT_EQ(item("R_FKontoNr").toInt(), 100);
    const QString invoiceNr = item("R_Nr").toString();
    EXPECT_EQ(JournalPartnerNr(*dm->TabOposten().database(), kRaSatzartRechnung, invoiceNr), 100);

    // "Offene Rechnungen" is what his open items owe, also after a payment.
    pay(invoiceNr, 85.6);
    EXPECT_DOUBLE_EQ(customer(140, "K_Rechoffen").toDouble(), 200.0);
    EXPECT_EQ(RecomputeCustomerOpenAmounts(table::aliases::database(datatest::kDb)), 0);

    // His dunning block holds for it.
    {
        auto customers = open(u"Kunden.DB"_s);
        ASSERT_TRUE(customers->locate({u"K_Nr"_s}, {140}));
        customers->edit();
        customers->field(u"K_Mahnsperre"_s).setValue(true);
        customers->post();
    }
    table::Table& items = dm->TabOposten();
    items.refresh();
    ASSERT_TRUE(items.locate({u"R_Nr"_s}, {invoiceNr}));
    presenter.boxes.clear();
    EXPECT_FALSE(MayWriteDunning(items, QDate(2026, 12, 31)));
    EXPECT_TRUE(presenter.texts(MessagePresenter::Kind::Error)
                    .value(0)
                    .startsWith(u"Für den Kunden ist eine Mahnsperre eingerichtet!"_s));

    // A credit note for it names him and books where the invoice was booked.
    AppendGutschriftHead(heads(), 14001, QDate(2026, 4, 2));
    ASSERT_EQ(
        CopyInvoiceIntoGutschrift(TDocSource::OpRechnung, invoiceNr, heads(), dm->TabGsSatz()), 0);
    EXPECT_EQ(FieldInt(heads(), u"R_KundenNr"_s), 140);
    EXPECT_EQ(FieldInt(heads(), u"R_FKontoNr"_s), 100);
}

} // namespace
} // namespace renumberedcustomer
