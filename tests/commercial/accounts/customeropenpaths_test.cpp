// What a customer owes (K_Rechoffen) is kept right by every path that
// changes it, not by a recount when the client opens: after each step the
// stored amount is what the documents say, and a recount finds nothing.
#include "commercial/accounts/openitems.h"
#include "commercial/accounts/paymentrules.h"
#include "commercial/creditnotefixture.h"
#include "commercial/invoicing/creditnotes.h"
#include "commercial/invoicing/invoicebooking.h"
#include "commercial/invoicing/invoicebulkedit.h"
#include "commercial/invoicing/invoicemarks.h"
#include "commercial/invoicing/invoicerunhooks.h"
#include "commercial/invoicing/optransfer.h"
#include "core/data/masterrules/customeropen.h"
#include "core/rights/rights.h"
#include "datasafety/documentarchive/archiveconnection.h"
#include "datasafety/documentarchive/documentmove.h"
#include "platform/table/database.h"

#include <source_location>

namespace {

using creditnotetest::CreditNotes;
using namespace Qt::StringLiterals;

class CustomerOpenPaths : public CreditNotes {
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
    // The stored amount is the one the documents give: a recount changes nothing.
    void expectOwed(double owed, std::source_location at = std::source_location::current()) {
        SCOPED_TRACE(testing::Message() << "step of line " << at.line());
        EXPECT_DOUBLE_EQ(customer(100, "K_Rechoffen").toDouble(), owed);
        EXPECT_DOUBLE_EQ(CustomerOpenAmount(100), owed);
        EXPECT_EQ(RecomputeCustomerOpenAmounts(table::aliases::database(datatest::kDb)), 0);
    }
    table::Table& itemOf(double brutto) {
        table::Table& items = dm->TabOposten();
        if (!items.isOpen())
            items.open();
        items.refresh();
        EXPECT_TRUE(items.locate({u"R_Brutto"_s}, {brutto}));
        return items;
    }
    table::Table& payments() {
        if (!m_payments) {
            m_payments =
                std::make_unique<table::Table>(dm->TabOposten().sharedDatabase(), u"OPZahl.db"_s);
            InstallPaymentRules(*m_payments, dm->TabOposten());
            m_payments->open();
        }
        return *m_payments;
    }
    void pay(double brutto, double amount) {
        const QString nr = FieldText(itemOf(brutto), u"R_Nr"_s);
        table::Table& p = payments();
        p.append();
        p.field(u"OZ_RgNo"_s).setValue(nr);
        p.field(u"OZ_Betrag"_s).setValue(amount);
        p.post();
    }
    // Marks every head of the family (of the open items, the settled ones)
    // and moves them.
    void archive(ArchiveFamily family) {
        const ArchiveTables& tables = ArchiveTablesOf(family);
        {
            auto heads = open(tables.sourceHead);
            for (heads->first(); !heads->eof() && !heads->isEmpty(); heads->next()) {
                const table::Field* settled = heads->findField(u"O_Erledigt"_s);
                heads->edit();
                heads->field(u"R_Selected"_s).setValue(!settled || settled->asBooleanOr(false));
                heads->post();
            }
        }
        ArchiveConnection connection;
        MoveSelectedDocuments(connection, tables);
    }
    datatest::AllowDelete rights;

private:
    std::unique_ptr<table::Table> m_payments;
    RightsChecker* m_previousChecker = nullptr;
};

TEST_F(CustomerOpenPaths, EveryChangeKeepsTheCustomersOpenAmountRight) {
    addInvoice({.id = 1, .brutto = 119.0, .datum = {2026, 3, 10}});
    addInvoice({.id = 2, .brutto = 238.0, .datum = {2026, 3, 20}});
    addInvoice({.id = 3, .brutto = 59.5, .datum = {2026, 3, 1}});
    addInvoice({.id = 4, .brutto = 100.0, .datum = {2026, 3, 2}});
    refreshAll();
    expectOwed(0.0);

    // Booking the invoices and the credit note.
    presenter.answers = {true, false};
    TInvoiceRunHooks hooks;
    ASSERT_TRUE(BookMarkedInvoices(*dm, hooks));
    expectOwed(119.0 + 238.0 + 59.5 + 100.0);
    at(1);
    BookGutschrift(heads());
    expectOwed(516.5 - 116.0);

    // A booked invoice deleted.
    table::Table& invoices = dm->TabRechKopf();
    UnmarkAllInvoices(*dm);
    ASSERT_TRUE(LocateInvoice(invoices, 4));
    WriteInvoiceMark(invoices, true);
    presenter.answers = {true, false};
    DeleteMarkedInvoices(*dm);
    expectOwed(400.5 - 100.0);

    // The hand-over: owed as before, now by the open items.
    presenter.answers = {true, false};
    TransferBookedInvoicesUpTo(*dm, QDate(2026, 12, 31));
    ASSERT_EQ(open(u"OpKopf.DB"_s)->recordCount(), 3);
    expectOwed(300.5);

    // Payments, a deleted one, a waived rest, "Rechnen" and "Erledigen".
    pay(119.0, 119.0);
    expectOwed(181.5);
    payments().last();
    payments().deleteRecord();
    expectOwed(300.5);
    pay(119.0, 100.0);
    table::Table& waived = itemOf(119.0);
    waived.edit();
    waived.field(u"O_Erledigt"_s).setValue(true);
    waived.post();
    expectOwed(181.5);
    RecalcOpItems(*dm);
    expectOwed(181.5);
    itemOf(238.0);
    presenter.answers = {true};
    ASSERT_TRUE(SettleOpItemsBefore(*dm));
    expectOwed(238.0 - 116.0);

    // An open item deleted; the credit note and the settled items archived.
    presenter.answers = {true, true, true};
    itemOf(238.0).deleteRecord();
    expectOwed(-116.0);
    archive(ArchiveFamily::CreditNotes);
    expectOwed(0.0);
    archive(ArchiveFamily::OpenItems);
    EXPECT_EQ(open(u"OpKopf.DB"_s)->recordCount(), 0);
    expectOwed(0.0);
}

} // namespace
