/*
 * Tests the field rules of incoming invoices: a head table and its line table, both reached
 * through the data module. Each test starts on a fresh head and sets fields one at a time, then
 * reads back what the rules derived. The tests cover line defaults, unit price and VAT from a
 * typed net amount, article lookup, and head amounts. They also check head sums that follow line
 * writes while an editor hook is set, deleting a head together with its lines, and undoing a cost
 * booking when a line write fails.
 */
#include "commercial/documentrulesfixture.h"
#include "commercial/documents/linerules.h"
#include "commercial/purchasing/incominginvoicerules.h"
#include "core/data/masterrules/supplierarticles.h"
#include "core/files/programdirs.h"
#include "platform/errors.h"
#include "platform/table/database.h"
#include "platform/table/session.h"

#include <QScopeGuard>

using table::Table;

namespace {

using Kind = MessagePresenter::Kind;

// SetUp runs the base fixture first so that dm exists, then hands both tables to newHead. head()
// and lines() are only shorthands for the data module's invoice tables.
class IncomingInvoiceRules : public doctest::DocumentRules {
protected:
    void SetUp() override {
        DocumentRules::SetUp();
        newHead(head(), lines());
    }
    Table& head() { return dm->TabERKopf(); }
    Table& lines() { return dm->TabERSatz(); }
};

// A new line gets VAT code 1 at 19 %, no VAT amount yet, an old VAT code equal to the current one,
// origin 9 and quantity 1.
TEST_F(IncomingInvoiceRules, NewLineStartsWithTheDefaultVatAndNothingBooked) {
    lines().append();
    EXPECT_GT(lines().field(QStringLiteral("S_ID")).asInteger(), 0);
    EXPECT_EQ(lines().field(QStringLiteral("S_MwstKz")).asInteger(), 1);
    EXPECT_DOUBLE_EQ(num(lines(), "S_Mwst"), 19.0);
    EXPECT_DOUBLE_EQ(num(lines(), "S_MwstBetrag"), 0.0);
    EXPECT_EQ(lines().field(QStringLiteral("S_OldMwstKz")).asInteger(), 1);
    EXPECT_EQ(lines().field(QStringLiteral("S_Origin")).asInteger(), 9);
    EXPECT_DOUBLE_EQ(num(lines(), "S_Menge"), 1.0);
    lines().cancel();
}

// Trace: quantity 3 and net 30 give a unit price of 30 / 3 = 10, VAT of 30 × 19 % = 5.7 and gross
// of 35.7. With quantity 0 the net is taken whole as the unit price instead of being divided.
TEST_F(IncomingInvoiceRules, TypedNetAmountGivesUnitPriceAndVat) {
    lines().append();
    lines().field(QStringLiteral("S_Menge")).setValue(3);
    lines().field(QStringLiteral("S_Netto")).setValue(30);
    EXPECT_DOUBLE_EQ(num(lines(), "S_EPreis"), 10.0);
    EXPECT_DOUBLE_EQ(num(lines(), "S_MwstBetrag"), 5.7);
    EXPECT_DOUBLE_EQ(num(lines(), "S_Brutto"), 35.7);
    lines().field(QStringLiteral("S_Menge")).setValue(0);
    lines().field(QStringLiteral("S_Netto")).setValue(12);
    EXPECT_DOUBLE_EQ(num(lines(), "S_EPreis"), 12.0);
    lines().cancel();
}

TEST_F(IncomingInvoiceRules, ArticleNumberFillsTheLineOrIsRefused) {
    lines().append();
    // An unknown number aborts the write, shows one error text and leaves the field empty. A known
    // number fills material id, texts and the article's own VAT code, and clearing it empties them
    // again.
    EXPECT_THROW(lines().field(QStringLiteral("S_ArtNo")).setValue(QStringLiteral("XX")), Abort);
    EXPECT_EQ(presenter.texts(Kind::Error), QStringList({"Artikelnummer nicht gefunden!"}));
    EXPECT_TRUE(lines().field(QStringLiteral("S_ArtNo")).asString().isEmpty());
    lines().field(QStringLiteral("S_ArtNo")).setValue(QStringLiteral("A7"));
    EXPECT_EQ(lines().field(QStringLiteral("S_MatID")).asInteger(), 7);
    EXPECT_EQ(lines().field(QStringLiteral("S_Kurztext")).asString(), QStringLiteral("Reiniger"));
    EXPECT_EQ(lines().field(QStringLiteral("S_Text")).asString(), QStringLiteral("Reiniger 5 l"));
    EXPECT_EQ(lines().field(QStringLiteral("S_MwstKz")).asInteger(), 2);
    lines().field(QStringLiteral("S_ArtNo")).setValue(QString());
    EXPECT_EQ(lines().field(QStringLiteral("S_MatID")).asInteger(), 0);
    EXPECT_TRUE(lines().field(QStringLiteral("S_Kurztext")).asString().isEmpty());
    // A short text is taken as the text while that is empty, and corrects
    // that copy afterwards.
    lines().field(QStringLiteral("S_Kurztext")).setValue(QStringLiteral("Fensterreinigung"));
    EXPECT_EQ(lines().field(QStringLiteral("S_Text")).asString(),
              QStringLiteral("Fensterreinigung"));
    lines().field(QStringLiteral("S_Kurztext")).setValue(QStringLiteral("Glas"));
    EXPECT_EQ(lines().field(QStringLiteral("S_Text")).asString(), QStringLiteral("Glas"));
    lines().cancel();
}

// Supplier 20 has number 70020 and lists article A7 under its own number R-5. The head names that
// supplier through R_KundenNr.
TEST_F(IncomingInvoiceRules, ArticleNumberTakesTheSuppliersNumberWhateverTheArticleWindowShows) {
    addRow(QStringLiteral("Liefrnt.db"),
           {{QStringLiteral("K_ID"), 20}, {QStringLiteral("K_Nr"), 70020}});
    addRow(QStringLiteral("Liefart.db"), {{QStringLiteral("A_ID"), 5},
                                          {QStringLiteral("A_LieferantID"), 20},
                                          {QStringLiteral("A_ArtNo"), QStringLiteral("A7")},
                                          {QStringLiteral("A_LiefArtNo"), QStringLiteral("R-5")}});
    head().edit();
    head().field(QStringLiteral("R_KundenNr")).setValue(70020);
    head().post();
    // The article window leaves the shared supplier articles narrowed to the
    // article it showed last.
    FilterLiefArtByArtNo(QStringLiteral("ZZ"));
    lines().append();
    lines().field(QStringLiteral("S_ArtNo")).setValue(QStringLiteral("A7"));
    // R-5 is found even though the shared supplier-article table was left filtered to a different
    // article.
    EXPECT_EQ(lines().field(QStringLiteral("S_LiefArtNr")).asString(), QStringLiteral("R-5"));
    lines().cancel();
    dm->TabLiefArt().close();
}

// Gross is held fixed and net is derived from it. VAT 19 and gross 119 give net 100; the VAT parts
// 12.5 and 1.4 make VAT 13.9, so net becomes 119 − 13.9 = 105.1.
TEST_F(IncomingInvoiceRules, HeadAmountsFollowGrossAndVatParts) {
    head().edit();
    head().field(QStringLiteral("R_Mwst")).setValue(19);
    head().field(QStringLiteral("R_Brutto")).setValue(119);
    EXPECT_DOUBLE_EQ(num(head(), "R_Netto"), 100.0);
    head().field(QStringLiteral("R_Mwst1")).setValue(12.5);
    head().field(QStringLiteral("R_Mwst2")).setValue(1.4);
    EXPECT_DOUBLE_EQ(num(head(), "R_Mwst"), 13.9);
    EXPECT_DOUBLE_EQ(num(head(), "R_Netto"), 105.1);
    head().post();
}

TEST_F(IncomingInvoiceRules, WhileTheEditorIsOpenTheHeadSumsFollowEveryWrittenOrDeletedLine) {
    // The transfer hands the head's gross on as the amount owed: it follows
    // the lines without the user pressing "Berechnen".
    DocumentFormHooksRegistry().FocusEREditColumn = [](const QString&) {};
    const auto closed =
        qScopeGuard([] { DocumentFormHooksRegistry().FocusEREditColumn = nullptr; });
    lines().append();
    lines().field(QStringLiteral("S_Kurztext")).setValue(QStringLiteral("Reiniger"));
    lines().field(QStringLiteral("S_Netto")).setValue(50.4);
    lines().post();
    // Trace: 50.4 net plus 19 % VAT (9.576) gives 59.976, stored rounded to 59.98.
    EXPECT_DOUBLE_EQ(num(head(), "R_Brutto"), 59.98);
    lines().append();
    lines().field(QStringLiteral("S_Kurztext")).setValue(QStringLiteral("Entsorgung"));
    lines().field(QStringLiteral("S_Netto")).setValue(15);
    lines().post();
    // After post the cursor stays on the second line, so the deleteRecord below removes that line
    // and gross falls back to the first line's 59.98.
    EXPECT_EQ(lines().field(QStringLiteral("S_Kurztext")).asString(), QStringLiteral("Entsorgung"));
    EXPECT_DOUBLE_EQ(num(head(), "R_Netto"), 65.4);
    EXPECT_DOUBLE_EQ(num(head(), "R_Mwst"), 12.43);
    EXPECT_DOUBLE_EQ(num(head(), "R_Brutto"), 77.83);
    lines().deleteRecord();
    EXPECT_DOUBLE_EQ(num(head(), "R_Brutto"), 59.98);
    // As the editor does when it closes.
    if (head().isEditing())
        head().post();
    // Reading through a separately opened table proves the head sums reached the stored row, not
    // only the in-memory record.
    auto stored = open(QStringLiteral("ERkopf.DB"));
    ASSERT_TRUE(
        stored->locate({QStringLiteral("R_ID")}, {head().field(QStringLiteral("R_ID")).value()}));
    EXPECT_DOUBLE_EQ(num(*stored, "R_Brutto"), 59.98);
}

// The line is tied to the head through S_Ref = R_ID. Deleting the head removes that row from both
// tables.
TEST_F(IncomingInvoiceRules, HeadDeleteTakesItsLinesAlong) {
    lines().append();
    lines().field(QStringLiteral("S_Netto")).setValue(10);
    lines().post();
    const int id = head().field(QStringLiteral("R_ID")).asInteger();
    ASSERT_EQ(rows(QStringLiteral("ERsatz.db"), QStringLiteral("S_Ref"), id), 1);
    head().deleteRecord();
    EXPECT_EQ(rows(QStringLiteral("ERsatz.db"), QStringLiteral("S_Ref"), id), 0);
    EXPECT_EQ(rows(QStringLiteral("ERkopf.DB"), QStringLiteral("R_ID"), id), 0);
}

TEST_F(IncomingInvoiceRules, RecordCountIsShownAfterScroll) {
    int shown = 0;
    // The hook only counts calls; moving to the first record must fire it at least once.
    DocumentFormHooksRegistry().ShowERRecordCount = [&shown] { ++shown; };
    head().first();
    EXPECT_GT(shown, 0);
}

} // namespace

namespace {

TEST_F(IncomingInvoiceRules, FailedWriteTakesBackTheCostEntryAndTheRetryBooksOnce) {
    lines().append();
    lines().field(QStringLiteral("S_Netto")).setValue(10);
    const int before = open(QStringLiteral("Kosten.db"))->recordCount();
    {
        // While this object lives, ERsatz.db is held locked, so the post inside the block must
        // throw.
        doctest::LockedElsewhere locked(QStringLiteral("ERsatz.db"));
        EXPECT_ANY_THROW(lines().post());
    }
    // After the failure the line stays in edit mode. The cost row, S_KostID and S_OldNetto are all
    // back as they were, so the retry below starts clean.
    EXPECT_TRUE(lines().isEditing());
    EXPECT_EQ(open(QStringLiteral("Kosten.db"))->recordCount(), before);
    EXPECT_EQ(lines().field(QStringLiteral("S_KostID")).asInteger(), 0);
    EXPECT_DOUBLE_EQ(num(lines(), "S_OldNetto"), 0.0);
    // With the lock released, the retry adds exactly one cost row, and the stored line carries
    // that row's id.
    lines().post();
    EXPECT_EQ(open(QStringLiteral("Kosten.db"))->recordCount(), before + 1);
    const int kostId = lines().field(QStringLiteral("S_KostID")).asInteger();
    EXPECT_GT(kostId, 0);
    EXPECT_EQ(valueOf(QStringLiteral("ERsatz.db"), QStringLiteral("S_ID"),
                      lines().field(QStringLiteral("S_ID")).asInteger(), QStringLiteral("S_KostID"))
                  .toInt(),
              kostId);
}

} // namespace
