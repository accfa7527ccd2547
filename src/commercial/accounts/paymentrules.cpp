#include "commercial/accounts/paymentrules.h"

#include "commercial/accounts/openitems.h"
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/messages/messages.h"
#include "core/values/money.h"
#include "platform/errors.h"
#include "platform/table/database.h"
#include "platform/table/table.h"

#include <cmath>
#include <memory>

using table::Table;

namespace {

const QString kSettledCaption = QStringLiteral("Erledigt / Restbetrag erlassen");

// The transaction of one payment write, opened before the write and closed
// after the item's recalculation.
struct PendingWrite {
    std::unique_ptr<table::Transaction> tx;
    double paidBefore = 0; // the item's payments before the write
    bool keyTaken = false; // a new payment's key, taken by this write

    void open(Table& payments) {
        tx.reset();
        tx = std::make_unique<table::Transaction>(*payments.database());
    }
    void open(Table& payments, Table& items) {
        open(payments);
        if (items.isEmpty()) {
            paidBefore = 0.0;
            return;
        }
        // The item's sums are written after the payment: an item another
        // workstation holds refuses the payment before it is written, so
        // that it stays as typed instead of being rolled back under a
        // row shown as stored.
        items.requireRecordFree();
        paidBefore = OpItemPaymentSum(FieldText(items, QStringLiteral("R_Nr")));
    }
    // Rolls back whatever is still open.
    void drop() noexcept { tx.reset(); }
    // Recomputes the open amount of the customer of a deleted item.
    void finishCustomer(int kundenNr) {
        if (!tx)
            return;
        try {
            RecalcCustomerOpen(kundenNr);
            tx->commit();
            tx.reset();
        } catch (...) {
            tx.reset();
            throw;
        }
    }
    void finish(Table& items, bool deleted) {
        if (!tx)
            return;
        bool reopened = false;
        try {
            if (!items.isEmpty())
                reopened = RecalcOpItemAfterPayment(items, paidBefore);
            tx->commit();
            tx.reset();
        } catch (...) {
            tx.reset();
            throw;
        }
        if (reopened)
            ShowInfo(ItemOpenAgainText(FieldText(items, QStringLiteral("R_Nr")),
                                       FieldFloat(items, QStringLiteral("O_OffenSumme")), deleted,
                                       kSettledCaption));
    }
};

} // namespace

QString PaymentWithoutAmountText() {
    return QStringLiteral("Der \"Zahlbetrag\" fehlt: Eine Zahlung ohne Betrag wird nicht "
                          "gespeichert.\rBitte geben Sie den Betrag ein oder brechen Sie die "
                          "Zahlung ab.");
}

void RefusePaymentWithoutAmount(Table& payment) {
    const table::Field& amount = payment.field(QStringLiteral("OZ_Betrag"));
    if (amount.isNull() || std::abs(RoundCents(amount.asFloat())) < 0.005)
        throw RefusedInput(PaymentWithoutAmountText());
}

void InstallPaymentRules(Table& payments, Table& items) {
    auto pending = std::make_shared<PendingWrite>();
    Table* item = &items;
    payments.onNewRecord += [item](Table& t) { InitNewPayment(t, *item); };
    payments.beforePost += [pending, item](Table& t) {
        pending->keyTaken = false;
        RefusePaymentWithoutAmount(t);
        pending->open(t, *item);
        pending->keyTaken = TakeKeyForPost(t, QStringLiteral("OZ_ID"));
    };
    payments.afterPost += [pending, item](Table&) { pending->finish(*item, false); };
    payments.postFailed += [pending](Table& t) {
        pending->drop();
        if (pending->keyTaken)
            GiveBackKey(t, QStringLiteral("OZ_ID"));
    };
    payments.beforeDelete += [pending, item](Table& t) { pending->open(t, *item); };
    payments.afterDelete += [pending, item](Table&) { pending->finish(*item, true); };
    payments.deleteFailed += [pending](Table&) { pending->drop(); };
    payments.beforeClose += [pending](Table&) { pending->drop(); };
}

void InstallOpenItemAccountRules(TDataModule1& dm) {
    // Bound to each client's table objects as they are made.
    dm.AddTableSetup([](TDataModule1& module) {
        auto pending = std::make_shared<PendingWrite>();
        auto customer = std::make_shared<int>(0);
        Table& items = module.TabOposten();
        items.beforeDelete += [pending, customer](Table& t) {
            *customer = FieldInt(t, QStringLiteral("R_KundenNr"));
            pending->open(t);
        };
        items.afterDelete += [pending, customer](Table&) { pending->finishCustomer(*customer); };
        items.deleteFailed += [pending](Table&) { pending->drop(); };
        // Ticking or clearing "settled" changes what the customer owes.
        auto posting = std::make_shared<PendingWrite>();
        items.beforePost += [posting](Table& t) { posting->open(t); };
        items.afterPost += [posting](Table& t) {
            posting->finishCustomer(FieldInt(t, QStringLiteral("R_KundenNr")));
        };
        items.postFailed += [posting](Table&) { posting->drop(); };
    });
}
