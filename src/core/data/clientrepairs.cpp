#include "core/data/clientrepairs.h"

#include "core/data/documentrules/journalrows.h"
#include "core/data/lookups/bookingaccounts.h"
#include "core/messages/syslog.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "platform/table/values.h"

#include <QStringList>
#include <functional>
#include <optional>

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

// Walks every row of the table in one transaction. `repair` mends the
// current row when it needs it (edit, set, post) and returns its name, or
// nothing for a sound row. The names of the rows mended.
QStringList repairRows(const std::shared_ptr<table::Database>& db, const QString& tableName,
                       const std::function<std::optional<QString>(table::Table&)>& repair) {
    QStringList repaired;
    table::Transaction tx(*db);
    table::Table rows(db, tableName);
    rows.open();
    for (rows.first(); !rows.eof(); rows.next())
        if (const std::optional<QString> name = repair(rows))
            repaired << *name;
    tx.commit();
    return repaired;
}

// Sets the field of the current row to the value, stored.
void setStored(table::Table& rows, table::Field& field, const QVariant& value) {
    rows.edit();
    field.setValue(value);
    rows.post();
}

} // namespace

int FillEmptyJournalAccounts(const std::shared_ptr<table::Database>& db) {
    const QString journalName = u"raliste.db"_s;
    if (!db->exists(journalName) ||
        !anyRow(*db, journalName, u"R_FKontoNr IS NULL OR R_FKontoNr = 0"_s))
        return 0;
    BookingAccounts accounts(db);
    const QStringList repaired = repairRows(db, journalName, [&](table::Table& journal) {
        table::Field& konto = journal.field(u"R_FKontoNr"_s);
        if (konto.asIntegerOr(0) != 0)
            return std::optional<QString>();
        const int account = accounts.of(journal.field(u"R_Satzart"_s).asIntegerOr(0),
                                        journal.field(u"R_KundenNr"_s).asIntegerOr(0));
        if (account == 0)
            return std::optional<QString>();
        setStored(journal, konto, account);
        return std::optional(journal.field(u"R_Nr"_s).asStringOr(QString()));
    });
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
    const QStringList switched = repairRows(db, staffName, [](table::Table& staff) {
        table::Field& option = staff.field(u"P_OptLohnexport"_s);
        if (!option.isNull())
            return std::optional<QString>();
        setStored(staff, option, true);
        return std::optional(QString::number(staff.field(u"P_Nr"_s).asIntegerOr(0)));
    });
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
    const QStringList withdrawn = repairRows(db, notesName, [&](table::Table& notes) {
        table::Field& state = notes.field(u"R_Buchung"_s);
        const int buchung = state.asIntegerOr(0);
        const QString nr = notes.field(u"R_Nr"_s).asStringOr(QString());
        if ((buchung & kJournalled) == 0 || DropUnexportedRaListRow(db, nr, kCreditNoteKind))
            return std::optional<QString>();
        setStored(notes, state, buchung & ~kJournalled);
        return std::optional(nr);
    });
    if (!withdrawn.isEmpty())
        WriteLog(u"Buchungsliste: Gutschriften %1 standen vor ihrer Ablage in der Buchungsliste; "
                 u"ihr Eintrag wird beim Auslagern geschrieben"_s.arg(withdrawn.join(u", "_s)));
    return int(withdrawn.size());
}
