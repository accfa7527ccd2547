#include "core/data/clientrepairs.h"

#include "core/data/documentrules/journalrows.h"
#include "core/data/lookups/bookingaccounts.h"
#include "core/messages/syslog.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "platform/table/values.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// Whether a row of the table meets the condition: asked of the engine first,
// so that opening a client whose data is sound walks no table.
bool anyRow(table::Database& db, const QString& tableName, const QString& condition) {
    return db
        .selectValue(u"SELECT 1 FROM %1 WHERE %2 LIMIT 1"_s.arg(
            table::quoted(table::physicalName(tableName)), condition))
        .isValid();
}

} // namespace

int FillEmptyJournalAccounts(const std::shared_ptr<table::Database>& db) {
    const QString journalName = u"raliste.db"_s;
    if (!db->exists(journalName) ||
        !anyRow(*db, journalName, u"R_FKontoNr IS NULL OR R_FKontoNr = 0"_s))
        return 0;
    BookingAccounts accounts(db);
    QStringList repaired;
    {
        table::Transaction tx(*db);
        table::Table journal(db, journalName);
        journal.open();
        table::Field& konto = journal.field(u"R_FKontoNr"_s);
        table::Field& satzart = journal.field(u"R_Satzart"_s);
        table::Field& partner = journal.field(u"R_KundenNr"_s);
        for (journal.first(); !journal.eof(); journal.next()) {
            if (konto.asIntegerOr(0) != 0)
                continue;
            const int account = accounts.of(satzart.asIntegerOr(0), partner.asIntegerOr(0));
            if (account == 0)
                continue;
            journal.edit();
            konto.setValue(account);
            journal.post();
            repaired << journal.field(u"R_Nr"_s).asStringOr(QString());
        }
        tx.commit();
    }
    if (!repaired.isEmpty()) {
        // A client that ran the recurring invoices for years repairs
        // thousands of rows: the line names the first of them.
        constexpr qsizetype kNamed = 20;
        QString named = repaired.mid(0, kNamed).join(u", "_s);
        if (repaired.size() > kNamed)
            named += u", ..."_s;
        WriteLog(u"Buchungsliste: %1 Buchungen ohne Fibu-Konto erhielten das Konto ihres Kunden "
                 u"bzw. Lieferanten (%2)"_s.arg(repaired.size())
                     .arg(named));
    }
    return int(repaired.size());
}

int SwitchOnWageExport(const std::shared_ptr<table::Database>& db) {
    const QString staffName = u"Personal.DB"_s;
    if (!db->exists(staffName) || !anyRow(*db, staffName, u"P_OptLohnexport IS NULL"_s))
        return 0;
    QStringList switched;
    {
        table::Transaction tx(*db);
        table::Table staff(db, staffName);
        staff.open();
        table::Field& option = staff.field(u"P_OptLohnexport"_s);
        for (staff.first(); !staff.eof(); staff.next()) {
            if (!option.isNull())
                continue;
            staff.edit();
            option.setValue(true);
            staff.post();
            switched << QString::number(staff.field(u"P_Nr"_s).asIntegerOr(0));
        }
        tx.commit();
    }
    if (!switched.isEmpty())
        WriteLog(u"Mitarbeiter %1: Lohnexport eingeschaltet"_s.arg(switched.join(u", "_s)));
    return int(switched.size());
}

int WithdrawEarlyCreditNoteJournalRows(const std::shared_ptr<table::Database>& db) {
    const QString notesName = u"GSkopf.DB"_s;
    // Bit 2 of a credit note's R_Buchung: entered in the booking journal.
    constexpr int kJournalled = 2;
    constexpr int kCreditNoteKind = 2;
    if (!db->exists(notesName) || !db->exists(u"raliste.db"_s) ||
        !anyRow(*db, notesName, u"(R_Buchung & %1) <> 0"_s.arg(kJournalled)))
        return 0;
    QStringList withdrawn;
    {
        table::Transaction tx(*db);
        table::Table notes(db, notesName);
        notes.open();
        table::Field& state = notes.field(u"R_Buchung"_s);
        for (notes.first(); !notes.eof(); notes.next()) {
            const int buchung = state.asIntegerOr(0);
            const QString nr = notes.field(u"R_Nr"_s).asStringOr(QString());
            if ((buchung & kJournalled) == 0 || DropUnexportedRaListRow(db, nr, kCreditNoteKind))
                continue;
            notes.edit();
            state.setValue(buchung & ~kJournalled);
            notes.post();
            withdrawn << nr;
        }
        tx.commit();
    }
    if (!withdrawn.isEmpty())
        WriteLog(u"Buchungsliste: Gutschriften %1 standen vor ihrer Ablage in der Buchungsliste; "
                 u"ihr Eintrag wird beim Auslagern geschrieben"_s.arg(withdrawn.join(u", "_s)));
    return int(withdrawn.size());
}
