#include "commercial/creditnotefixture.h"
#include "commercial/documents/creditnoteediting.h"
#include "commercial/documents/deliverynotes.h"
#include "commercial/documents/documentediting.h"
#include "commercial/documents/documentlists.h"
#include "commercial/invoicing/creditnotes.h"
#include "commercial/invoicing/optransfer.h"
#include "commercial/invoicing/raliste.h"
#include "datasafety/documentarchive/archiveconnection.h"
#include "datasafety/documentarchive/documentmove.h"

namespace {

using creditnotetest::CreditNotes;

// Invoice 7 ("RE-7") of 15.03. for customer 200 at object 600 with three
// article lines of one unit each, and a new credit note.
class CreditNoteEditing : public CreditNotes {
protected:
    void SetUp() override {
        CreditNotes::SetUp();
        addInvoice({.id = 7,
                    .objekt = 600,
                    .kunde = 200,
                    .datum = creditnotetest::kVom,
                    .nr = QStringLiteral("RE-7")});
        auto inv = open(QStringLiteral("Rechkopf.DB"));
        inv->locate({QStringLiteral("R_ID")}, {7});
        inv->edit();
        inv->field(QStringLiteral("R_PlanDatum")).setValue(QDate(2026, 3, 1));
        inv->field(QStringLiteral("R_ZahlBed")).setValue(QStringLiteral("14 Tage netto"));
        inv->field(QStringLiteral("R_VorspannText")).setValue(QStringLiteral("Vorspann"));
        inv->post();
        for (int i = 1; i <= 3; ++i)
            addRow(QStringLiteral("Rechsatz.db"),
                   {{QStringLiteral("S_ID"), 70 + i},
                    {QStringLiteral("S_Ref"), 7},
                    {QStringLiteral("S_PosNr"), i * 1000000},
                    {QStringLiteral("S_PosArt"), 0},
                    {QStringLiteral("S_PosTyp"), 4},
                    {QStringLiteral("S_Menge"), 1.0},
                    {QStringLiteral("S_EPreis"), 10.0 * i},
                    {QStringLiteral("S_Kurztext"), QStringLiteral("Zeile %1").arg(i)}});
        refreshAll();
        AppendGutschriftHead(heads(), 14001, QDate(2026, 4, 2));
        newId = FieldInt(heads(), QStringLiteral("R_ID"));
        dm->TabGsSatz().refresh();
    }
    int newId = 0;
};

TEST_F(CreditNoteEditing, ANewNoteIsOnePostWithTheManualValues) {
    EXPECT_EQ(note(newId, "R_RgState").toInt(), 3);
    EXPECT_EQ(note(newId, "R_IVname").toString(), QStringLiteral("Manuelle Gutschrift"));
    EXPECT_EQ(note(newId, "R_Creator").toInt(), 1);
    EXPECT_EQ(note(newId, "R_PlanDatum").toDate(), QDate(2026, 4, 2));
    EXPECT_EQ(note(newId, "R_FaelligDatum").toDate(), QDate(2026, 4, 2));
    EXPECT_EQ(note(newId, "R_PrintFormNo").toInt(), 14001);
    EXPECT_EQ(note(newId, "R_Buchung").toInt(), 0);
    EXPECT_FALSE(note(newId, "R_Nr").toString().isEmpty());
}

TEST_F(CreditNoteEditing, AnInvoiceOfTheFifteenthIsTakenOverWithItsThreeLines) {
    const int copied = CopyInvoiceIntoGutschrift(TDocSource::Rechnung, QStringLiteral("RE-7"),
                                                 heads(), dm->TabGsSatz());
    EXPECT_EQ(copied, 3);
    EXPECT_EQ(note(newId, "R_KundenNr").toInt(), 200);
    EXPECT_EQ(note(newId, "R_ObjektNr").toInt(), 600);
    EXPECT_EQ(note(newId, "R_ZahlBed").toString(), QStringLiteral("14 Tage netto"));
    EXPECT_EQ(note(newId, "R_VorspannText").toString(), QStringLiteral("Vorspann"));
    // "vom" is the invoice's own date, not its plan date.
    EXPECT_EQ(note(newId, "R_PlanDatum").toDate(), creditnotetest::kVom);
    EXPECT_EQ(note(newId, "R_ANr").toString(), QStringLiteral("RE-7"));
    auto lines = open(QStringLiteral("GSSatz.DB"));
    int found = 0;
    for (lines->first(); !lines->eof() && !lines->isEmpty(); lines->next()) {
        if (FieldInt(*lines, QStringLiteral("S_Ref")) != newId)
            continue;
        ++found;
        EXPECT_EQ(FieldInt(*lines, QStringLiteral("S_Quelle")), 3);
        EXPECT_EQ(FieldText(*lines, QStringLiteral("S_QuellNr")), QStringLiteral("RE-7"));
    }
    EXPECT_EQ(found, 3);
    EXPECT_DOUBLE_EQ(note(newId, "R_Netto").toDouble(), 60);
}

// The invoice's lines carry only a short text (free lines typed before their
// text was kept twice): the credit note prints it as their text.
TEST_F(CreditNoteEditing, TheTakenOverLinesCarryTheTextTheInvoiceShowed) {
    ASSERT_EQ(CopyInvoiceIntoGutschrift(TDocSource::Rechnung, QStringLiteral("RE-7"), heads(),
                                        dm->TabGsSatz()),
              3);
    auto lines = open(QStringLiteral("GSSatz.DB"));
    QStringList texts;
    for (lines->first(); !lines->eof() && !lines->isEmpty(); lines->next())
        if (FieldInt(*lines, QStringLiteral("S_Ref")) == newId)
            texts << FieldText(*lines, QStringLiteral("S_Text"));
    texts.sort();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Zeile 1"), QStringLiteral("Zeile 2"),
                                  QStringLiteral("Zeile 3")}));
}

TEST_F(CreditNoteEditing, AnUnknownInvoiceChangesNothing) {
    EXPECT_EQ(CopyInvoiceIntoGutschrift(TDocSource::Rechnung, QStringLiteral("RE-99"), heads(),
                                        dm->TabGsSatz()),
              -1);
    EXPECT_EQ(note(newId, "R_KundenNr").toInt(), 0);
    EXPECT_TRUE(note(newId, "R_ANr").toString().isEmpty());
}

TEST_F(CreditNoteEditing, AnEmptyNewNoteIsDeletedAtTheEnd) {
    EXPECT_TRUE(FinishDocumentEditing(heads(), dm->TabGsSatz(), true));
    EXPECT_FALSE(exists(QStringLiteral("GSkopf.DB"), QStringLiteral("R_ID"), newId));
}

// A credit note for an invoice books on the account the invoice was booked
// on and names the customer the invoice or its open item names now.
struct CreditedAccountCase {
    const char* name;
    TDocSource source; // the printed invoice, or its open item after the hand-over
    int ownAccount;    // K_FibuKonto of customer 100 (0: none, his number is his account)
    int bookedOn;      // R_FKontoNr of the invoice (0: booked on none)
    bool renumbered;   // customer 100 became 140 after the hand-over
    bool objektFirst;  // the note's object was chosen before the copy
    int kunde;         // what the note names
    int konto;         // and books on
};

void PrintTo(const CreditedAccountCase& c, std::ostream* os) {
    *os << c.name;
}

// Invoice RE-7 of customer 100 at object 500, printed and booked on bookedOn,
// handed over to the open items for the open-item cases; then the renumber
// as the customer's renumber leaves it: the customer, his object and his
// open items on 140, the printed invoice on the number printed on it.
class CreditedAccount : public CreditNotes,
                        public ::testing::WithParamInterface<CreditedAccountCase> {
protected:
    void SetUp() override {
        CreditNotes::SetUp();
        const CreditedAccountCase& c = GetParam();
        setRow(QStringLiteral("Kunden.DB"), QStringLiteral("K_Nr"), 100,
               {{QStringLiteral("K_FibuKonto"), c.ownAccount}});
        addInvoice({.id = 7,
                    .datum = creditnotetest::kVom,
                    .marked = false,
                    .buchung = 1,
                    .nr = QStringLiteral("RE-7")});
        setRow(QStringLiteral("Rechkopf.DB"), QStringLiteral("R_ID"), 7,
               {{QStringLiteral("R_FKontoNr"), c.bookedOn}});
        addRow(QStringLiteral("Rechsatz.db"),
               {{QStringLiteral("S_ID"), 71},
                {QStringLiteral("S_Ref"), 7},
                {QStringLiteral("S_PosNr"), 1000000},
                {QStringLiteral("S_PosArt"), 0},
                {QStringLiteral("S_PosTyp"), 4},
                {QStringLiteral("S_Menge"), 1.0},
                {QStringLiteral("S_EPreis"), 100.0},
                {QStringLiteral("S_Netto"), 100.0},
                {QStringLiteral("S_Kurztext"), QStringLiteral("Reinigung")}});
        refreshAll();
        if (c.source == TDocSource::OpRechnung) {
            setCompanyField(QStringLiteral("F_AutoSichernOP"), false);
            presenter.answers = {true};
            ASSERT_EQ(TransferInvoicesToOP(*dm, {7}), 1);
        }
        if (c.renumbered) {
            setRow(QStringLiteral("Kunden.DB"), QStringLiteral("K_Nr"), 100,
                   {{QStringLiteral("K_Nr"), 140}});
            setRow(QStringLiteral("Objekte.DB"), QStringLiteral("O_Nr"), 500,
                   {{QStringLiteral("O_Kunde"), 140}});
            if (c.source == TDocSource::OpRechnung)
                setRow(QStringLiteral("OpKopf.DB"), QStringLiteral("R_Nr"), QStringLiteral("RE-7"),
                       {{QStringLiteral("R_KundenNr"), 140}});
        }
        refreshAll();
        AppendGutschriftHead(heads(), 14001, QDate(2026, 4, 2));
        noteId = FieldInt(heads(), QStringLiteral("R_ID"));
        if (c.objektFirst)
            AssignDeliveryNoteObjekt(heads(), 500, 14001);
    }
    void setRow(const QString& file, const QString& keyField, const QVariant& key,
                const QList<std::pair<QString, QVariant>>& values) {
        auto t = open(file);
        ASSERT_TRUE(t->locate({keyField}, {key})) << file.toStdString();
        t->edit();
        for (const auto& [name, value] : values)
            t->field(name).setValue(value);
        t->post();
    }
    // The journal row of the note nr as its move into the archive wrote it.
    QVariant journalled(const QString& nr, const char* field) {
        auto t = open(QStringLiteral("raliste.db"));
        if (!t->locate({QStringLiteral("R_Nr"), QStringLiteral("R_Satzart")},
                       {nr, kRaSatzartGutschrift}))
            return QStringLiteral("<kein Satz>");
        return t->field(QString::fromLatin1(field)).value();
    }
    int noteId = 0;
};

TEST_P(CreditedAccount, TheNoteNamesTheCustomerAndBooksOnTheInvoicesAccount) {
    const CreditedAccountCase& c = GetParam();
    ASSERT_EQ(CopyInvoiceIntoGutschrift(c.source, QStringLiteral("RE-7"), heads(), dm->TabGsSatz()),
              1);
    EXPECT_EQ(note(noteId, "R_KundenNr").toInt(), c.kunde);
    EXPECT_EQ(note(noteId, "R_FKontoNr").toInt(), c.konto);

    // Printed, then moved into the archive: the booking journal hands the
    // note to the bookkeeping on that account.
    const QString nr = note(noteId, "R_Nr").toString();
    at(noteId);
    BookGutschrift(heads());
    WriteDocumentMark(heads(), true);
    {
        ArchiveConnection connection;
        const DocumentMoveResult moved =
            MoveSelectedDocuments(connection, ArchiveTablesOf(ArchiveFamily::CreditNotes));
        EXPECT_TRUE(moved.movedIds.contains(noteId));
    }
    EXPECT_EQ(journalled(nr, "R_KundenNr").toInt(), c.kunde);
    EXPECT_EQ(journalled(nr, "R_FKontoNr").toInt(), c.konto);
}

const TDocSource kRechnung = TDocSource::Rechnung;
const TDocSource kOp = TDocSource::OpRechnung;

INSTANTIATE_TEST_SUITE_P(
    Cases, CreditedAccount,
    ::testing::Values(
        CreditedAccountCase{"invoice_on_his_number", kRechnung, 0, 100, false, false, 100, 100},
        CreditedAccountCase{"invoice_on_his_own_account", kRechnung, 14000, 14000, false, false,
                            100, 14000},
        // He was given an account of his own after the invoice was booked.
        CreditedAccountCase{"invoice_before_his_own_account", kRechnung, 14000, 100, false, true,
                            100, 100},
        // A printed invoice keeps the number printed on it, which no
        // customer holds any more: the note names it and books where the
        // invoice did, not on account 0.
        CreditedAccountCase{"printed_invoice_of_a_renumbered_customer", kRechnung, 0, 100, true,
                            false, 100, 100},
        CreditedAccountCase{"open_item_on_his_number", kOp, 0, 100, false, false, 100, 100},
        CreditedAccountCase{"open_item_on_his_own_account", kOp, 14000, 14000, false, false, 100,
                            14000},
        CreditedAccountCase{"open_item_of_a_renumbered_customer", kOp, 0, 100, true, false, 140,
                            100},
        // The object chosen first brought the account of his new number.
        CreditedAccountCase{"open_item_of_a_renumbered_customer_object_first", kOp, 0, 100, true,
                            true, 140, 100},
        CreditedAccountCase{"open_item_of_a_renumbered_customer_with_own_account", kOp, 14000,
                            14000, true, false, 140, 14000},
        // An invoice booked on none: the account of the customer it names.
        CreditedAccountCase{"invoice_booked_on_none", kRechnung, 14000, 0, false, false, 100,
                            14000}),
    [](const ::testing::TestParamInfo<CreditedAccountCase>& info) {
        return std::string(info.param.name);
    });

} // namespace
