#include "core/data/clientrepairs.h"
#include "core/data/moduledbfixture.h"
#include "platform/table/database.h"
#include "platform/table/table.h"

using namespace Qt::StringLiterals;

namespace {

using datatest::ModuleDbFixture;

class ClientRepairs : public ModuleDbFixture {
protected:
    std::shared_ptr<table::Database> db() { return table::aliases::database(u"LumoDB"_s); }
    QVariant value(const QString& tableName, const QString& keyField, const QVariant& key,
                   const QString& field) {
        auto t = open(tableName);
        return t->locate({keyField}, {key}) ? t->field(field).value() : QVariant(u"<fehlt>"_s);
    }
};

// Rows of the booking journal without an account get their partner's, as
// the invoice typed by hand has it (a once-only step of every client).
TEST_F(ClientRepairs, JournalRowsWithoutAccountTakeTheirPartners) {
    addRow(u"Kunden.DB"_s, {{u"K_ID"_s, 1}, {u"K_Nr"_s, 10001}, {u"K_FibuKonto"_s, 14000.0}});
    addRow(u"Kunden.DB"_s, {{u"K_ID"_s, 2}, {u"K_Nr"_s, 10002}});
    addRow(u"Liefrnt.DB"_s, {{u"K_ID"_s, 1}, {u"K_Nr"_s, 70}, {u"K_Fibukonto"_s, 70070.0}});
    const struct {
        const char16_t* nr;
        int satzart;
        int partner;
        QVariant stored;
        QVariant expected;
    } cases[] = {
        {u"RE-NULL", 0, 10001, QVariant(), 14000}, // recurring invoice: no account
        {u"RE-ZERO", 0, 10001, 0, 14000},          // stored as 0
        {u"GS-OHNE", 2, 10002, 0, 10002},          // customer without account: its number
        {u"ER-LIEF", 3, 70, QVariant(), 70070},    // incoming invoice: the supplier's
        {u"ER-1", 1, 70, 0, 70070},                // the other incoming kind
        {u"RE-OWN", 0, 10001, 12345, 12345},       // an account of its own stays
        {u"RE-GONE", 0, 99999, 0, 0},              // no such customer: left as it is
    };
    int id = 0;
    for (const auto& c : cases) {
        QList<std::pair<QString, QVariant>> row = {{u"R_ID"_s, ++id},
                                                   {u"R_Nr"_s, QString::fromUtf16(c.nr)},
                                                   {u"R_Satzart"_s, c.satzart},
                                                   {u"R_KundenNr"_s, c.partner}};
        if (!c.stored.isNull())
            row.append({u"R_FKontoNr"_s, c.stored});
        addRow(u"raliste.db"_s, row);
    }
    EXPECT_EQ(FillEmptyJournalAccounts(db()), 5);
    for (const auto& c : cases) {
        const QString nr = QString::fromUtf16(c.nr);
        SCOPED_TRACE(nr.toStdString());
        EXPECT_EQ(value(u"raliste.db"_s, u"R_Nr"_s, nr, u"R_FKontoNr"_s).toInt(),
                  c.expected.toInt());
    }
    EXPECT_TRUE(logText().contains(u"Buchungsliste: 5 Buchungen ohne Fibu-Konto erhielten das "
                                   u"Konto ihres Kunden bzw. Lieferanten (RE-NULL, RE-ZERO, "
                                   u"GS-OHNE, ER-LIEF, ER-1)"_s))
        << logText().toStdString();
    EXPECT_EQ(FillEmptyJournalAccounts(db()), 0) << "a second run finds nothing";
}

// The switch was never shown, so no employee ever had it: all of them are
// switched on, but one a user switched off stays off.
TEST_F(ClientRepairs, StaffWhoseWageSwitchWasNeverSetGetIt) {
    addRow(u"Personal.DB"_s, {{u"P_ID"_s, 1}, {u"P_Nr"_s, 17}});
    addRow(u"Personal.DB"_s, {{u"P_ID"_s, 2}, {u"P_Nr"_s, 18}, {u"P_OptLohnexport"_s, false}});
    addRow(u"Personal.DB"_s, {{u"P_ID"_s, 3}, {u"P_Nr"_s, 19}, {u"P_OptLohnexport"_s, true}});
    addRow(u"Personal.DB"_s, {{u"P_ID"_s, 4}, {u"P_Nr"_s, 20270001}});
    EXPECT_EQ(SwitchOnWageExport(db()), 2);
    const struct {
        int nr;
        bool on;
    } cases[] = {{17, true}, {18, false}, {19, true}, {20270001, true}};
    for (const auto& c : cases)
        EXPECT_EQ(value(u"Personal.DB"_s, u"P_Nr"_s, c.nr, u"P_OptLohnexport"_s).toBool(), c.on)
            << c.nr;
    EXPECT_TRUE(logText().contains(u"Mitarbeiter 17, 20270001: Lohnexport eingeschaltet"_s))
        << logText().toStdString();
    EXPECT_EQ(SwitchOnWageExport(db()), 0);
}

// A credit note whose archive move was cancelled had its journal row
// already: the row goes and the note loses bit 2, unless the bookkeeper has
// the row. Rows of notes no longer in the working tables (archived, or
// deleted before: the two cannot be told apart) are not touched.
TEST_F(ClientRepairs, JournalRowsOfCreditNotesNotArchivedAreWithdrawn) {
    const struct {
        const char16_t* nr;
        int buchung; // -1: not in the working tables
        bool row, exported;
        int buchungAfter;
        bool rowAfter;
    } cases[] = {
        {u"GS-EARLY", 3, true, false, 1, false}, // cancelled move: withdrawn
        {u"GS-SENT", 3, true, true, 3, true},    // exported: stays with bit 2
        {u"GS-LOST", 3, false, false, 1, false}, // bit 2 without a row
        {u"GS-PRINT", 1, false, false, 1, false},
        {u"GS-GONE", -1, true, false, -1, true}, // archived or deleted: left alone
    };
    int id = 0;
    for (const auto& c : cases) {
        const QString nr = QString::fromUtf16(c.nr);
        ++id;
        if (c.buchung >= 0)
            addRow(u"GSkopf.DB"_s, {{u"R_ID"_s, id}, {u"R_Nr"_s, nr}, {u"R_Buchung"_s, c.buchung}});
        if (c.row)
            addRow(u"raliste.db"_s, {{u"R_ID"_s, id},
                                     {u"R_Nr"_s, nr},
                                     {u"R_Satzart"_s, 2},
                                     {u"R_Exported"_s, c.exported}});
    }
    // An invoice of the same number is another record kind.
    addRow(u"raliste.db"_s, {{u"R_ID"_s, 99}, {u"R_Nr"_s, u"GS-EARLY"_s}, {u"R_Satzart"_s, 0}});
    EXPECT_EQ(WithdrawEarlyCreditNoteJournalRows(db()), 2);
    for (const auto& c : cases) {
        const QString nr = QString::fromUtf16(c.nr);
        SCOPED_TRACE(nr.toStdString());
        if (c.buchungAfter >= 0) {
            EXPECT_EQ(value(u"GSkopf.DB"_s, u"R_Nr"_s, nr, u"R_Buchung"_s).toInt(), c.buchungAfter);
        }
        auto journal = open(u"raliste.db"_s);
        EXPECT_EQ(journal->locate({u"R_Nr"_s, u"R_Satzart"_s}, {nr, 2}), c.rowAfter);
    }
    EXPECT_EQ(value(u"raliste.db"_s, u"R_ID"_s, 99, u"R_Nr"_s).toString(), u"GS-EARLY"_s);
    EXPECT_TRUE(logText().contains(u"Buchungsliste: Gutschriften GS-EARLY, GS-LOST standen vor "
                                   u"ihrer Ablage in der Buchungsliste; ihr Eintrag wird beim "
                                   u"Auslagern geschrieben"_s))
        << logText().toStdString();
    EXPECT_EQ(WithdrawEarlyCreditNoteJournalRows(db()), 0) << "a second run finds nothing";
}

} // namespace
