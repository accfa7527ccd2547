/*
 * Appends rows to the booking journal (raliste.db) built from a document head, and reads and marks
 * existing rows. A row takes the head's stored fields by name and then the values worked out here:
 * the gross totals, the account, cost centres, payment method and numeric number. Keys come from
 * one of two places. The overload given an explicit journal draws the next R_ID itself. The
 * data-module overload leaves the key to that table's own record rule. AppendToRAList turns the
 * append's failures into a shown error and a false result.
 */
#include "commercial/invoicing/raliste.h"

#include "commercial/documents/headfieldcopy.h"
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/lookups/bookingaccounts.h"
#include "core/data/lookups/lookups.h"
#include "core/messages/messages.h"
#include "core/values/money.h"
#include "core/values/numberparsing.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "platform/table/values.h"

#include <QDate>

using table::Table;

namespace {

// Net plus VAT for one suffix, rounded with RoundCents; the suffix "1" reads R_Netto1 and R_Mwst1,
// so 100.00 plus 19.00 gives 119.00.
double grossOf(Table& head, const QString& suffix) {
    return RoundCents(FieldFloat(head, QStringLiteral("R_Netto") + suffix) +
                      FieldFloat(head, QStringLiteral("R_Mwst") + suffix));
}

void fillJournalRow(Table& head, Table& journal, int satzart) {
    // The copy comes first so that every value set below overwrites a same-named field taken from
    // the head.
    CopyStoredFieldsByName(head, journal);
    journal.field(QStringLiteral("R_Brutto")).setValue(grossOf(head, {}));
    // R_Brutto0, R_Brutto1 and R_Brutto2 each come from their own net and VAT fields, beside the
    // overall R_Brutto.
    for (const QString& code : {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")})
        journal.field(QStringLiteral("R_Brutto") + code).setValue(grossOf(head, code));
    journal.field(QStringLiteral("R_Exported")).setValue(false);
    journal.field(QStringLiteral("R_Selected")).setValue(false);
    journal.field(QStringLiteral("R_Satzart")).setValue(satzart);
    // A head without an account (an invoice of the recurring run before it
    // carried one) is booked to its partner's account, never to account 0.
    table::Field& konto = journal.field(QStringLiteral("R_FKontoNr"));
    // A null account and account 0 both count as no account.
    if (konto.asIntegerOr(0) == 0)
        konto.setValue(PartnerBookingAccount(*journal.database(), satzart,
                                             FieldInt(journal, QStringLiteral("R_KundenNr"))));
    // The zeros stay as written for an incoming invoice.
    int kostenstelle1 = 0;
    int kostenstelle2 = 0;
    int zahlart = 0;
    // An incoming invoice's R_KundenNr is a supplier's number: no customer's
    // cost centres or payment method belong to it.
    if (satzart != kRaSatzartEingangsrechnung)
        GetKundeKostenstellen(FieldInt(journal, QStringLiteral("R_KundenNr")), kostenstelle1,
                              kostenstelle2, zahlart);
    journal.field(QStringLiteral("R_KKostenstelle1")).setValue(kostenstelle1);
    journal.field(QStringLiteral("R_KKostenstelle2")).setValue(kostenstelle2);
    journal.field(QStringLiteral("R_Zahlart")).setValue(zahlart);
    journal.field(QStringLiteral("R_NrNum"))
        .setValue(DigitsToInt(FieldText(journal, QStringLiteral("R_Nr"))));
}

void appendJournalRow(Table& journal, Table& head, int satzart, bool ownKey) {
    CancelEditOnError(journal, [&] {
        journal.append();
        fillJournalRow(head, journal, satzart);
        // Set after the fill, so any R_ID copied from the head is replaced.
        if (ownKey)
            journal.field(QStringLiteral("R_ID"))
                .setValue(GetNextId(journal, QStringLiteral("R_ID")));
        journal.post();
    });
}

} // namespace

void AppendRaListRow(Table& journal, Table& head, int satzart) {
    appendJournalRow(journal, head, satzart, true);
}

void AppendRaListRow(TDataModule1& dm, Table& head, int satzart) {
    Table& journal = dm.TabRAListe();
    OpenForCall opened(journal);
    // The data module's journal draws its key by its own record rule.
    appendJournalRow(journal, head, satzart, false);
    opened.close();
}

// Both DbError and Abort are caught here, so the caller only sees false; the error text is added
// only for DbError.
bool AppendToRAList(TDataModule1& dm, Table& head, int satzart) {
    try {
        AppendRaListRow(dm, head, satzart);
        return true;
    } catch (const DbError& e) {
        ShowError(QStringLiteral("Fehler beim Eintrag in die RA-Liste!\r") + e.message());
    } catch (const Abort&) {
        ShowError(QStringLiteral("Fehler beim Eintrag in die RA-Liste!"));
    }
    return false;
}

// Returns nullopt when the journal table does not exist, when no row matches, or when the matching
// row's R_KundenNr is null.
std::optional<int> JournalPartnerNr(table::Database& db, int satzart, const QString& nr) {
    const QString journal = QStringLiteral("raliste.db");
    if (!db.exists(journal))
        return std::nullopt;
    // Along the journal's index on the number and the record kind.
    const QVariant found =
        db.selectValue(QStringLiteral("SELECT \"R_KundenNr\" FROM %1 WHERE \"R_Nr\" COLLATE DE = ? "
                                      "AND \"R_Satzart\" COLLATE DE = ? LIMIT 1")
                           .arg(table::quoted(table::physicalName(journal))),
                       {nr, satzart});
    if (!found.isValid() || found.isNull())
        return std::nullopt;
    return found.toInt();
}

void MarkRaListePeriod(const QDate& from, const QDate& to) {
    auto journal = OpenTempTable(QStringLiteral("LumoDB"), QStringLiteral("raliste.db"));
    const QDate today = QDate::currentDate();
    table::Transaction tx(*journal->database());
    // The isEmpty test stops the walk at once on an empty journal.
    for (journal->first(); !journal->eof() && !journal->isEmpty(); journal->next()) {
        const table::Field& druck = journal->field(QStringLiteral("R_DatumDruck"));
        // A row with no print date counts as today; with a period from 01.01 to 31.01 and a run on
        // 15.02, such a row is unmarked.
        const QDate day = druck.isNull() ? today : druck.asDate();
        const bool inPeriod = day >= from && day <= to;
        const table::Field& mark = journal->field(QStringLiteral("R_Selected"));
        // Only rows whose mark differs are written; a null mark is always written.
        if (!mark.isNull() && mark.asBoolean() == inPeriod)
            continue;
        CancelEditOnError(*journal, [&] {
            journal->edit();
            journal->field(QStringLiteral("R_Selected")).setValue(inPeriod);
            journal->post();
        });
    }
    tx.commit();
}
