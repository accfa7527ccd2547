/*
 * Checks the rule that a VAT rate row cannot be deleted while a stored document was priced with
 * it. The fixture writes document heads and lines straight into the tables under a shared id, then
 * deletes rate rows through the data module's rate table and captures the refusal text. The tests
 * show which rows count as priced: the line's code must match the row's code and the document's
 * date must fall within the row's validity. They cover every kind of document, both the working
 * database and the archive, and the exact wording of the refusal. They also show that the stored
 * row, not a pending edit, decides the outcome.
 */
#include "core/data/masterrules/vatrateuse.h"
#include "core/data/recordrulesfixture.h"
#include "platform/errors.h"

namespace {

using namespace Qt::StringLiterals;
using datatest::RecordRules;

// The delivered table: 0 % (1), 16 % until 2006 (2), 7 % (3), 19 % from
// 2007 (4); the 19 % row is the one a user could delete.
class VatRateUse : public RecordRules {
protected:
    // Last id handed out by addDocument. It is only incremented, so every document in a test gets
    // a fresh id starting at 1.
    int m_key = 0;

    // A document with one line of the code at the rate, dated by its print date.
    void addDocument(const QString& head, const QString& lines, const QString& nr, int code,
                     QVariant printed, QList<std::pair<QString, QVariant>> more = {}, int kind = 0,
                     const QString& alias = u"LumoDB"_s) {
        // The head's R_ID and the line's S_ID and S_Ref all take this one id, which ties the line
        // to its head.
        const int id = ++m_key;
        QList<std::pair<QString, QVariant>> values = {{u"R_ID"_s, id},
                                                      {u"R_Nr"_s, nr},
                                                      {u"R_DatumDruck"_s, printed},
                                                      {u"R_DatumErstell"_s, QDate(2024, 1, 2)}};
        // Extra head fields such as O_Erledigt are appended after the defaults, so a test can add
        // fields without rebuilding the base list.
        values.append(more);
        addRow(head, values, alias);
        // The line's percentage follows its code: code 1 stores 19.0, code 2 stores 7.0, and any
        // other code stores 0.0. The line's net amount is always 100.0.
        addRow(lines,
               {{u"S_ID"_s, id},
                {u"S_Ref"_s, id},
                {u"S_PosArt"_s, kind},
                {u"S_MwstKz"_s, code},
                {u"S_Mwst"_s, code == 1   ? 19.0
                              : code == 2 ? 7.0
                                          : 0.0},
                {u"S_Netto"_s, 100.0}},
               alias);
    }
    // Adds a rate row with the given code and bounds. The tests pass a null QVariant for a bound
    // to leave that side of the validity open.
    void addRate(int id, int code, QVariant from, QVariant to) {
        addRow(u"Mwstsatz.db"_s, {{u"Mwst_ID"_s, id},
                                  {u"Mwst_Nr"_s, code},
                                  {u"Mwst_Satz"_s, 20.0},
                                  {u"Mwst_GueltigVon"_s, from},
                                  {u"Mwst_GueltigBis"_s, to}});
    }
    // Deletes the rate row through the shared table; the refusal, empty when it went.
    QString deleteRate(int id) {
        // The delete goes through the data module's rate table rather than a new cursor. Its
        // delete check therefore runs and raises the DbError whose message is returned.
        table::Table& t = shared(dm->TabMwst());
        EXPECT_TRUE(t.locate({u"Mwst_ID"_s}, {id}));
        try {
            t.deleteRecord();
        } catch (const DbError& e) {
            // A refusal leaves the row stored. Callers check this separately with rateStored.
            return e.message();
        }
        return {};
    }
    bool rateStored(int id) { return column(u"Mwstsatz.db"_s, u"Mwst_ID"_s).contains(id); }
};

TEST_F(VatRateUse, ARateThatPricedAPrintedInvoiceStaysAndNamesIt) {
    // A printed invoice of 15.03.2024 with a code-1 line falls within row 4 (19 % from 2007), so
    // that row may not be deleted.
    addDocument(u"Rechkopf.DB"_s, u"RechSatz.DB"_s, u"AR0001"_s, 1, QDate(2024, 3, 15));
    const QString refusal = deleteRate(4);
    EXPECT_EQ(refusal, u"Dieser Mehrwertsteuereintrag kann nicht gelöscht werden: 1 Rechnung "
                       u"(AR0001) ist mit ihm berechnet.\r\rBeenden Sie stattdessen seine "
                       u"Gültigkeit: Tragen Sie unter „Gueltig bis“ den letzten Tag ein, an dem "
                       u"er gelten soll, und legen Sie für die Zeit danach einen neuen Eintrag "
                       u"an."_s);
    EXPECT_TRUE(rateStored(4));
    // Once nothing is priced with it, it goes.
    addRate(5, 1, QDate(2030, 1, 1), QVariant());
    // The new code-1 row only starts in 2030. The 2024 invoice lies before it, so nothing is
    // priced with it and the delete succeeds.
    EXPECT_EQ(deleteRate(5), QString());
    EXPECT_FALSE(rateStored(5));
}

// Every kind of stored document, from the working database and the archive,
// counted by kind with its first numbers.
TEST_F(VatRateUse, TheRefusalCountsEveryKindOfDocumentWithAFewNumbers) {
    for (int i = 1; i <= 5; ++i)
        addDocument(u"Rechkopf.DB"_s, u"RechSatz.DB"_s, u"AR000%1"_s.arg(i), 1, QDate(2024, 3, i));
    // This invoice sits in the archive database, yet it still counts among the six invoices.
    addDocument(u"Rechkopf.DB"_s, u"RechSatz.DB"_s, u"AR2019"_s, 1, QDate(2019, 5, 1), {}, 0,
                u"AblageDB"_s);
    addDocument(u"Gskopf.DB"_s, u"GsSatz.DB"_s, u"GS0001"_s, 1, QDate(2024, 4, 1));
    // Never printed: the creation date counts.
    addDocument(u"Angkopf.DB"_s, u"AngSatz.DB"_s, u"AN0001"_s, 1, QVariant());
    // Line kind 1 still counts as priced. Only the text line of kind 3 further down is left out.
    addDocument(u"Auftkopf.DB"_s, u"AuftSatz.DB"_s, u"AU0001"_s, 1, QDate(2024, 4, 1), {}, 1);
    addDocument(u"LSkopf.DB"_s, u"LSsatz.DB"_s, u"LS0001"_s, 1, QDate(2024, 4, 1));
    // Open items are split by O_Erledigt. False yields an "offener Posten" and true yields an
    // "erledigter Posten".
    addDocument(u"OpKopf.DB"_s, u"OpSatz.DB"_s, u"AR0001"_s, 1, QDate(2024, 3, 1),
                {{u"O_Erledigt"_s, false}});
    addDocument(u"OpKopf.DB"_s, u"OpSatz.DB"_s, u"AR0002"_s, 1, QDate(2024, 3, 2),
                {{u"O_Erledigt"_s, true}});
    addDocument(u"ERKopf.DB"_s, u"ERSatz.DB"_s, u"ER-77"_s, 1, QDate(2024, 4, 1));
    addDocument(u"Bestkopf.DB"_s, u"BestSatz.DB"_s, u"B0001"_s, 1, QDate(2024, 4, 1));
    // Not priced with the row: another code, a date before it, a text line.
    addDocument(u"Rechkopf.DB"_s, u"RechSatz.DB"_s, u"AR-ermaessigt"_s, 2, QDate(2024, 3, 1));
    // Dated 31.12.2006, one day before the row's start of 01.01.2007, so this invoice is not
    // counted.
    addDocument(u"Rechkopf.DB"_s, u"RechSatz.DB"_s, u"AR2006"_s, 1, QDate(2006, 12, 31));
    addDocument(u"Angkopf.DB"_s, u"AngSatz.DB"_s, u"AN-Text"_s, 1, QDate(2024, 4, 1), {}, 3);

    // Code 1 with validity 2007-01-01 to 2100-12-31. The result lists one entry per kind, in the
    // order of the expected table below.
    const QList<DocumentsOfKind> found =
        DocumentsCoveredByVatRate(1, QDate(2007, 1, 1), QDate(2100, 12, 31), QDate(2024, 6, 1));
    const auto numbers = [](std::initializer_list<QString> list) { return QStringList(list); };
    const struct {
        QString one;
        int count;
        QStringList numbers;
    } expected[] = {
        {u"Rechnung"_s, 6, numbers({u"AR0001"_s, u"AR0002"_s, u"AR0003"_s})},
        {u"Gutschrift"_s, 1, numbers({u"GS0001"_s})},
        {u"Angebot"_s, 1, numbers({u"AN0001"_s})},
        {u"Auftrag"_s, 1, numbers({u"AU0001"_s})},
        {u"Lieferschein"_s, 1, numbers({u"LS0001"_s})},
        {u"Eingangsrechnung"_s, 1, numbers({u"ER-77"_s})},
        {u"Bestellung"_s, 1, numbers({u"B0001"_s})},
        {u"offener Posten"_s, 1, numbers({u"AR0001"_s})},
        {u"erledigter Posten"_s, 1, numbers({u"AR0002"_s})},
    };
    // Kinds are compared by position, so both the order and the count of the kinds matter.
    ASSERT_EQ(found.size(), qsizetype(std::size(expected)));
    for (qsizetype i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(expected[i].one.toStdString());
        EXPECT_EQ(found[i].one, expected[i].one);
        EXPECT_EQ(found[i].count, expected[i].count);
        EXPECT_EQ(found[i].numbers, expected[i].numbers);
    }
    // For six invoices with three numbers shown, the text lists the three and adds "und 3 weitere"
    // (6 − 3).
    EXPECT_TRUE(VatRateInUseText(found).contains(
        u"6 Rechnungen (AR0001, AR0002, AR0003 und 3 weitere), 1 Gutschrift (GS0001), "_s));
    EXPECT_TRUE(VatRateInUseText(found).contains(
        u"1 offener Posten (AR0001) und 1 erledigter Posten (AR0002) sind mit ihm berechnet."_s));
}

// Which rows a stored invoice of 15.03.2024 with a full-rate line holds.
TEST_F(VatRateUse, CodeAndValidityDecideWhetherARowPricedTheDocument) {
    addDocument(u"Rechkopf.DB"_s, u"RechSatz.DB"_s, u"AR0001"_s, 1, QDate(2024, 3, 15));
    const struct {
        int code;
        QVariant from, to;
        bool kept;
    } cases[] = {
        {1, QDate(2024, 3, 15), QDate(2024, 3, 15), true}, // both bounds inclusive
        {1, QVariant(), QVariant(), true},                 // open bounds
        {1, QDate(2024, 3, 16), QVariant(), false},
        {1, QVariant(), QDate(2024, 3, 14), false},
        {2, QVariant(), QVariant(), false},
        {0, QVariant(), QVariant(), false},
    };
    // Ids start at 11, clear of the delivered rows 1 to 4. Each case adds its row and then tries
    // to delete it.
    int id = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(id);
        addRate(++id, c.code, c.from, c.to);
        // The row stays exactly when the delete is refused. The code-0 case is refused nothing,
        // even with open bounds, because the invoice line carries code 1.
        EXPECT_EQ(deleteRate(id).isEmpty(), !c.kept);
        EXPECT_EQ(rateStored(id), c.kept);
    }
}

// What an edit not yet taken over shows does not open the way.
TEST_F(VatRateUse, TheStoredRowDecidesNotItsPendingEdit) {
    addDocument(u"Rechkopf.DB"_s, u"RechSatz.DB"_s, u"AR0001"_s, 1, QDate(2024, 3, 15));
    table::Table& t = shared(dm->TabMwst());
    ASSERT_TRUE(t.locate({u"Mwst_ID"_s}, {4}));
    // Row 4's code is changed only in the edit buffer and is not posted.
    t.edit();
    t.field(u"Mwst_Nr"_s).setValue(2);
    // The check reads the stored code 1, so the pending change to 2 does not let the delete
    // through.
    EXPECT_THROW(t.deleteRecord(), DbError);
    // After cancel the edit is dropped, and the row is still stored.
    t.cancel();
    EXPECT_TRUE(rateStored(4));
}

} // namespace
