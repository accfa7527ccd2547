/*
 * Tests the document number layer built on the company masks and counters. FormatDocNr and
 * ParseDocNr turn numbers into text and back using the per-kind mask fields of the company record.
 * NextFreeDocNr draws from the kind's counter and skips numbers already carried by document heads,
 * open items, archive heads or journal rows. IsDocNrUsed answers the same question for a single
 * number, excluding the document's own id. Each test gets a fresh TDataModule1, which is destroyed
 * before the fixture's teardown, and company fields are changed through the module's Firmen table.
 */
#include "core/data/clientdbfixture.h"
#include "core/data/datamodule.h"
#include "core/data/numbers/counters.h"
#include "core/data/numbers/docnumbers.h"
#include "platform/table/table.h"

namespace {

using datatest::ClientDbFixture;

// The alias the fixture uses for the archive database. The default alias LumoDB is the working
// database.
const QString kAblage = QStringLiteral("AblageDB");

class DocNumbers : public ClientDbFixture {
protected:
    void SetUp() override {
        ClientDbFixture::SetUp();
        dm = std::make_unique<TDataModule1>();
        dm->DataModuleCreate();
    }
    void TearDown() override {
        dm.reset();
        ClientDbFixture::TearDown();
    }
    void setCompany(const char* field, const QVariant& value) {
        table::Table& f = dm->TabFirmen();
        f.edit();
        f.field(QString::fromLatin1(field)).setValue(value);
        f.post();
    }
    int company(const char* field) {
        table::Table& f = dm->TabFirmen();
        // The refresh picks up counters stored by NextFreeDocNr and the wrappers, which may go
        // through another cursor.
        f.refresh();
        return f.field(QString::fromLatin1(field)).asIntegerOr(0);
    }
    void addHead(const char* table, int id, const QString& nr,
                 const QString& alias = QStringLiteral("LumoDB")) {
        addRow(QString::fromLatin1(table),
               {{QStringLiteral("R_ID"), id}, {QStringLiteral("R_Nr"), nr}}, alias);
    }
    // Adds a journal row to raliste.db. R_Satzart tells which kind of document the row belongs to
    // (the tests below show 2 for credit notes).
    void addJournal(int id, const QString& nr, int satzart) {
        addRow(QStringLiteral("raliste.db"), {{QStringLiteral("R_ID"), id},
                                              {QStringLiteral("R_Nr"), nr},
                                              {QStringLiteral("R_Satzart"), satzart}});
    }
    std::unique_ptr<TDataModule1> dm;
};

TEST_F(DocNumbers, FormatAndParseWithTheCompanyMasks) {
    setCompany("F_FormatNrRg", QStringLiteral("RE-jj-####"));
    setCompany("F_FormatNr02", QString());
    // In the mask, "jj" becomes the two-digit year (24) and "####" becomes the number
    // right-aligned in four places with spaces ("  17").
    EXPECT_EQ(FormatDocNr(TDocKind::Rechnung, 17, 2024, 3, false), QStringLiteral("RE-24-  17"));
    // With the flag set, an invoice number is formatted as "*" followed by six zero-padded digits,
    // and the mask is ignored.
    EXPECT_EQ(FormatDocNr(TDocKind::Rechnung, 4711, 2024, 3, true), QStringLiteral("*004711"));
    EXPECT_EQ(FormatDocNr(TDocKind::Angebot, 17, 2024, 3, true),
              QStringLiteral("00017")); // flag ignored
    // An unknown kind such as 42 is formatted with the invoice mask.
    EXPECT_EQ(FormatDocNr(TDocKind(42), 17, 2024, 3, false),
              QStringLiteral("RE-24-  17")); // counts as invoice
    EXPECT_EQ(ParseDocNr(TDocKind::Rechnung, QStringLiteral("RE-24-  17")), 17);
    // Parsing reads the number even when it is wider than the mask's four places.
    EXPECT_EQ(ParseDocNr(TDocKind::Rechnung, QStringLiteral("RE-24-123456")), 123456);
    EXPECT_EQ(ParseDocNr(TDocKind::Angebot, QStringLiteral("00017")), 17);
    EXPECT_EQ(FormatNrByMask(TDocKind::Angebot, 5, 2024, 3), QStringLiteral("00005"));
}

TEST_F(DocNumbers, NextFreeSkipsNumbersInUse) {
    setCompany("F_FormatNrRg", QString());
    setCompany("F_NextNrRg", 100);
    addHead("Rechkopf.DB", 1, QStringLiteral("00100"));
    // 100 is already taken by a head, so 101 is handed out. The counter is stored one past it, at
    // 102.
    EXPECT_EQ(NextFreeDocNr(TDocKind::Rechnung, 2024, 3), 101);
    EXPECT_EQ(company("F_NextNrRg"), 102);
    // Open items typed in or taken over carry numbers no journal row knows,
    // and so do the archived ones.
    addHead("OpKopf.DB", 1, QStringLiteral("00102"));
    addHead("Rechkopf.DB", 1, QStringLiteral("00103"), kAblage);
    // 102 is taken by an open item and 103 by an archived invoice, so 104 is the first free
    // number.
    EXPECT_EQ(NextFreeDocNr(TDocKind::Rechnung, 2024, 3), 104);
    setCompany("F_FormatNr05", QStringLiteral("ER0000"));
    setCompany("F_NextNr05", 1);
    // For incoming invoices the heads checked are those in OERkopf.DB, so ER0001 is skipped and 2
    // is returned.
    addHead("OERkopf.DB", 1, QStringLiteral("ER0001"));
    EXPECT_EQ(NextFreeDocNr(TDocKind::Eingangsrechnung, 2024, 3), 2);

    // Credit notes: the journal counts under record kind 2 only.
    setCompany("F_FormatNr06", QStringLiteral("GS0000"));
    setCompany("F_NextNr06", 7);
    addJournal(1, QStringLiteral("GS0007"), 2);
    addJournal(2, QStringLiteral("GS0008"), 0);
    // GS0007 is journaled under record kind 2 and is skipped. GS0008 sits under kind 0, so 8 is
    // still free.
    EXPECT_EQ(NextFreeDocNr(TDocKind::Gutschrift, 2024, 3), 8);

    // Purchase orders draw from their own counter and check their own heads.
    setCompany("F_FormatNr07", QStringLiteral("B-###"));
    setCompany("F_NextNr07", 3);
    addHead("bestkopf.db", 1, QStringLiteral("B-  3"));
    EXPECT_EQ(NextFreeDocNr(TDocKind::Bestellung, 2024, 3), 4);
    // Drawing 4 leaves the counter at 5, and putting it back returns it to 4.
    EXPECT_EQ(company("F_NextNr07"), 5);
    PutBackBestellungNr();
    EXPECT_EQ(company("F_NextNr07"), 4);
}

TEST_F(DocNumbers, NextFreeWidensPastTheMaskAndGivesUpOnAMaskWithoutNumber) {
    setCompany("F_FormatNr02", QStringLiteral("AN##"));
    setCompany("F_NextNr02", 99);
    addHead("Angkopf.DB", 1, QStringLiteral("AN99"));
    // "AN##" has only two places, but 99 is taken, so 100 is returned and then formatted wider as
    // "AN100".
    EXPECT_EQ(NextFreeDocNr(TDocKind::Angebot, 2024, 3), 100);
    EXPECT_EQ(FormatDocNr(TDocKind::Angebot, 100, 2024, 3, false), QStringLiteral("AN100"));

    // A mask with no number places formats every number to the same "ANGEBOT". Since that text is
    // already in use, no number can be free and the search raises an error.
    setCompany("F_FormatNr02", QStringLiteral("ANGEBOT"));
    addHead("Angkopf.DB", 2, QStringLiteral("ANGEBOT"));
    try {
        NextFreeDocNr(TDocKind::Angebot, 2024, 3);
        ADD_FAILURE() << "no error";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().startsWith(
            QStringLiteral("Es konnte keine freie Belegnummer gefunden werden.")));
    }
    // The search stops after a bounded number of tries instead of running the counter up without
    // limit.
    EXPECT_LE(company("F_NextNr02"), 110); // bounded by the documents that exist
}

TEST_F(DocNumbers, UsedNumbersAcrossHeadsArchiveAndJournal) {
    addHead("GSkopf.DB", 1, QStringLiteral("G-1"), kAblage);
    addHead("GSkopf.DB", 5, QStringLiteral("G-2"));
    addHead("Rechkopf.DB", 3, QStringLiteral("R-1"));
    addJournal(1, QStringLiteral("R-2"), 0);
    addJournal(2, QStringLiteral("R-3"), 2);
    addHead("OpKopf.DB", 1, QStringLiteral("O-1"));
    addHead("Rechkopf.DB", 1, QStringLiteral("A-1"), kAblage);
    addHead("OERkopf.DB", 1, QStringLiteral("E-1"));
    struct Case {
        TDocKind kind;
        const char* nr;
        const char* table;
        int ownId;
        bool used;
    } cases[] = {
        {TDocKind::Gutschrift, "G-1", "GSkopf.DB", 0, true}, // only in the archive
        {TDocKind::Gutschrift, "G-2", "GSkopf.DB", 0, true},
        {TDocKind::Gutschrift, "G-2", "GSkopf.DB", 5, false}, // the document itself
        {TDocKind::Gutschrift, "G-3", "GSkopf.DB", 0, false},
        {TDocKind::Rechnung, "R-1", "Rechkopf.DB", 0, true}, // not yet in the journal
        // The heads' number index refuses a number that differs only in case.
        {TDocKind::Rechnung, "r-1", "Rechkopf.DB", 0, true},
        {TDocKind::Rechnung, "r-2", "Rechkopf.DB", 0, true},
        {TDocKind::Rechnung, "R-1", "Rechkopf.DB", 3, false},
        {TDocKind::Rechnung, "R-2", "Rechkopf.DB", 0, true},
        {TDocKind::Rechnung, "R-3", "Rechkopf.DB", 0, false}, // a credit note's row
        {TDocKind::Rechnung, "O-1", "Rechkopf.DB", 0, true},  // an open item's
        {TDocKind::Rechnung, "A-1", "Rechkopf.DB", 0, true},  // an archived open item's
        {TDocKind::Eingangsrechnung, "E-1", "ERkopf.DB", 0, true},
        {TDocKind::Gutschrift, "O-1", "GSkopf.DB", 0, false},
        {TDocKind::Bestellung, "R-1", "bestkopf.db", 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            IsDocNrUsed(c.kind, QString::fromLatin1(c.nr), QString::fromLatin1(c.table), c.ownId),
            c.used)
            << c.nr << " " << c.table << " " << c.ownId;
    EXPECT_TRUE(IsNrInRaListe(TDocKind::Gutschrift, QStringLiteral("R-3")));
    EXPECT_FALSE(IsNrInRaListe(TDocKind::Eingangsrechnung, QStringLiteral("R-3")));
    // DocNrExists looks only in the database named by the alias. G-1 exists only in the archive.
    EXPECT_TRUE(DocNrExists(QStringLiteral("G-1"), kAblage, QStringLiteral("GSkopf.DB")));
    EXPECT_FALSE(
        DocNrExists(QStringLiteral("G-1"), QStringLiteral("LumoDB"), QStringLiteral("GSkopf.DB")));

    // A number archived after the archive was read is seen at once.
    const QString later = QStringLiteral("A-2");
    // A first lookup finds A-2 free. The archived head added afterwards is still seen on the next
    // lookups, including the lowercase form.
    EXPECT_FALSE(IsDocNrUsed(TDocKind::Rechnung, later, QStringLiteral("Rechkopf.DB"), 0));
    addHead("Rechkopf.DB", 2, later, kAblage);
    EXPECT_TRUE(IsDocNrUsed(TDocKind::Rechnung, later, QStringLiteral("Rechkopf.DB"), 0));
    EXPECT_TRUE(
        IsDocNrUsed(TDocKind::Rechnung, QStringLiteral("a-2"), QStringLiteral("Rechkopf.DB"), 0));
}

} // namespace
