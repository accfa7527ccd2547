/*
 * Tests the customer open-item prints: the list, the customer and object statements, the payments
 * of one item and the dunning letter. A replaced report output paginates each report and keeps its
 * plain texts, the plain text and box of each rich-text item, and the copy count. SetUp writes
 * four items and three payments, opens the open-item table and refreshes. filter and go set the
 * table's filter and current row, which the prints read. TearDown clears the filter before closing
 * the table, then restores the output hook and the printer system.
 */
#include "commercial/accounts/dunning.h"
#include "commercial/accounts/dunningtemplates.h"
#include "commercial/invoicerunfixture.h"
#include "core/data/documentrules/openitemrules.h"
#include "core/files/programdirs.h"
#include "core/regionalguard.h"
#include "core/values/money.h"
#include "platform/report/paginator.h"
#include "platform/report/printersystem.h"
#include "platform/report/report.h"
#include "platform/table/table.h"
#include "printing/documents/opprints.h"
#include "printing/forms/layoutfile.h"
#include "printing/forms/printeroptions.h"
#include "printing/forms/reportentry.h"
#include "printing/printingfixture.h"
#include "printing/printingsetup.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using namespace invoiceruntest;
using namespace Qt::StringLiterals;

// Items of customers 100 (object 500) and 200 (object 600), one settled,
// payments on two of them; every print's lines as text, top to bottom.
class OpPrints : public InvoiceRun {
protected:
    void SetUp() override {
        InvoiceRun::SetUp();
        InitPrinting();
        report::setPrinterSystem(
            std::make_unique<printingtest::FakePrinters>(QStringList{u"Laser"_s}, u"Laser"_s));
        // Each output clears what was collected, so after a print the fields hold only that print.
        // copies is read from the report's own print settings before pagination.
        m_previous = SetReportOutput([this](report::Report& rep, bool, QWidget*) {
            texts.clear();
            richTexts.clear();
            copies = rep.printSettings().copies;
            const report::Document doc = report::paginate(rep);
            for (const report::Page& page : doc.pages)
                for (const report::PageItem& item : page.items)
                    if (const auto* text = std::get_if<report::TextItem>(&item))
                        texts.append(text->text);
                    else if (const auto* rich = std::get_if<report::RichTextItem>(&item);
                             rich && rich->document)
                        richTexts.push_back({rich->document->toPlainText(), rich->rect});
        });
        // Item 1 is settled and fully paid, item 2 has 138 of 238 paid in two payments, and items
        // 3 and 4 are unpaid. Customer 100 owns items 1, 2 and 4; object 500 holds items 1 and 2.
        addItem(1, u"RE-00001"_s, 119.0, 500, 100, {2026, 3, 2}, 119.0, true);
        addItem(2, u"RE-00002"_s, 238.0, 500, 100, {2026, 3, 20}, 138.0, false);
        addItem(3, u"RE-00003"_s, 59.5, 600, 200, {2026, 4, 5}, 0.0, false);
        addItem(4, u"RE-00004"_s, 10.01, 600, 100, {2026, 2, 5}, 0.0, false);
        addPayment(1, u"RE-00001"_s, 119.0, {2026, 3, 10}, u"Bar"_s);
        addPayment(2, u"RE-00002"_s, 100.0, {2026, 3, 25}, u"Teilzahlung"_s);
        addPayment(3, u"RE-00002"_s, 38.0, {2026, 4, 2}, u"Rest"_s);
        dm->TabOposten().open();
        refreshAll();
    }
    void TearDown() override {
        SetOpostenFilter(*dm, 0, 0, 0, 0, 0, 0, {});
        dm->TabOposten().close();
        SetReportOutput(m_previous);
        report::setPrinterSystem(nullptr);
        InvoiceRun::TearDown();
    }
    // Net is gross / 1.19 rounded to cents, so 119.0 gives 100.00 and VAT 19.00. The open sum is
    // gross minus paid and may go negative: 100 - 105 = -5.
    void addItem(int id, const QString& nr, double brutto, int objekt, int kunde, QDate datum,
                 double paid, bool settled) {
        addRow(u"OpKopf.DB"_s, {{u"R_ID"_s, id},
                                {u"R_Nr"_s, nr},
                                {u"R_ObjektNr"_s, objekt},
                                {u"R_KundenNr"_s, kunde},
                                {u"R_OMatch"_s, objekt == 500 ? u"HAUS AM SEE"_s : u"BÜRO"_s},
                                {u"R_KMatch"_s, kunde == 100 ? u"MEIER"_s : u"SCHULZE"_s},
                                {u"R_DatumDruck"_s, datum},
                                {u"R_Brutto"_s, brutto},
                                {u"R_Netto"_s, RoundCents(brutto / 1.19)},
                                {u"R_Mwst"_s, RoundCents(brutto - brutto / 1.19)},
                                {u"O_ZahlSumme"_s, paid},
                                {u"O_OffenSumme"_s, RoundCents(brutto - paid)},
                                {u"O_Erledigt"_s, settled},
                                {u"R_OName1"_s, u"Objekt %1"_s.arg(objekt)},
                                {u"R_Kname1"_s, u"Kunde %1"_s.arg(kunde)}});
    }
    void addPayment(int id, const QString& nr, double betrag, QDate datum, const QString& text) {
        addRow(u"OPZahl.db"_s, {{u"OZ_ID"_s, id},
                                {u"OZ_RgNo"_s, nr},
                                {u"OZ_Betrag"_s, betrag},
                                {u"OZ_Datum"_s, datum},
                                {u"OZ_Comment"_s, text}});
    }
    // Passes the object and customer of the current row, so go must come first whenever the mode
    // filters by either. Year 2026 and month 3 are always passed.
    void filter(int mode) {
        table::Table& t = dm->TabOposten();
        SetOpostenFilter(*dm, mode, FieldInt(t, u"R_ObjektNr"_s), FieldInt(t, u"R_KundenNr"_s),
                         2026, 3, 0, {});
    }
    // An ASSERT in a helper ends only the helper. The test then continues on whatever row is
    // current.
    void go(int id) { ASSERT_TRUE(dm->TabOposten().locate({u"R_ID"_s}, {id})); }
    // The on list is applied after the off list, so a name that appears in both ends up enabled.
    QString layout(const QString& reportClass, const QStringList& off, const QStringList& on = {}) {
        auto rep = report::Report::create(reportClass);
        for (const QString& n : off)
            rep->component(n).enabled = false;
        for (const QString& n : on)
            rep->component(n).enabled = true;
        const QString file = path(reportClass + u".QFD"_s);
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(WriteFormLayout(*rep, u"Test"_s, PrinterOptionValues{}));
        return file;
    }
    static QString money(double amount) { return FormatMoney(1, amount); }
    int indexOf(const QString& text) const { return int(texts.indexOf(text)); }

    QStringList texts;
    struct RichText {
        QString text;
        QRectF rect;
    };
    std::vector<RichText> richTexts; // the plain text of each rich-text slice, in its box
    int copies = 0;
    RegionalGuard german;

private:
    ReportOutput m_previous;
};

// filter(1) leaves out the settled RE-00001 and its payment Bar. The totals are gross 238 + 59.5 +
// 10.01 = 307.51 and open 100 + 59.5 + 10.01 = 169.51.
TEST_F(OpPrints, TheListShowsTheFilteredItemsEachWithItsPaymentsAndTheRangeText) {
    filter(1);
    PrintOpListe(false, QString(), QString(), u"[Offene]"_s, QString());
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.count(u"Rechnungsliste"_s), 1);
    EXPECT_EQ(texts.at(indexOf(u"Rechnungsliste"_s) + 1), u"[Offene]"_s);
    EXPECT_FALSE(texts.contains(u"RE-00001"_s)) << "settled";
    EXPECT_FALSE(texts.contains(u"Bar"_s));
    // Each item followed by its payments; one without payments prints none and 0,00 paid.
    const int item2 = indexOf(u"RE-00002"_s), item3 = indexOf(u"RE-00003"_s);
    ASSERT_GE(item2, 0);
    ASSERT_GE(item3, 0);
    EXPECT_GT(indexOf(u"Teilzahlung"_s), item2);
    // Rest, RE-00002's second payment, must print before the next item when that item comes later.
    EXPECT_LT(indexOf(u"Rest"_s), item3 > item2 ? item3 : int(texts.size()));
    EXPECT_TRUE(texts.mid(item3, 12).contains(money(0.0)));
    // Totals of what printed.
    EXPECT_TRUE(texts.contains(money(238.0 + 59.5 + 10.01)));
    EXPECT_TRUE(texts.contains(money(100.0 + 59.5 + 10.01)));
    EXPECT_TRUE(texts.last().startsWith(u"Seite"_s) || texts.contains(u"Seite"_s));
    const QRegularExpression printTime(uR"(^\d\d\.\d\d\.\d{4} \d\d:\d\d Uhr$)"_s);
    EXPECT_EQ(texts.filter(printTime).size(), 1);
}

// This list's sums read gross, open, paid, which differs from the incoming list. With R_Offen off,
// open is 0 while gross is 426.51 and paid is 257.
TEST_F(OpPrints, ALayoutThatSwitchesOffTheOpenAmountLeavesItsTotalAtZero) {
    PrintOpListe(false, QString(), QString(), u"[Alle]"_s,
                 layout(u"TQR_OpListe01"_s, {u"R_Offen"_s}));
    const int sums = indexOf(u"Summen"_s);
    ASSERT_GE(sums, 0);
    EXPECT_EQ(texts.mid(sums + 1, 3),
              (QStringList{money(119.0 + 238.0 + 59.5 + 10.01), money(0.0), money(119.0 + 138.0)}));
}

// go(2) makes customer 100 current and filter(4) keeps only that customer's items, so customer
// 200's RE-00003 is absent. The open total is 0 + 100 + 10.01 = 110.01, with the settled RE-00001
// adding 0.
TEST_F(OpPrints, TheCustomerStatementsOpenTotalEqualsItsItemsOpenAmounts) {
    go(2);
    filter(4);
    PrintOpKontoKunde(false, QString(), QString(), QString());
    EXPECT_TRUE(texts.contains(u"Kontoauszug"_s));
    EXPECT_TRUE(texts.contains(u"MEIER"_s));
    EXPECT_FALSE(texts.contains(u"RE-00003"_s));
    // By date: item 4 (February) first.
    EXPECT_LT(indexOf(u"RE-00004"_s), indexOf(u"RE-00001"_s));
    const int total = indexOf(u"Gesamtstand"_s);
    ASSERT_GE(total, 0);
    EXPECT_EQ(texts.at(total + 5), money(0.0 + 100.0 + 10.01));

    // filter(0) comes first so that item 3 can be located. filter(3) then keeps item 3's object
    // 600: RE-00003 is in and RE-00002 of object 500 is out.
    filter(0);
    go(3);
    filter(3);
    PrintOpKontoObjekt(false, QString(), QString(), QString());
    EXPECT_TRUE(texts.contains(u"BÜRO"_s));
    EXPECT_TRUE(texts.contains(u"RE-00003"_s));
    EXPECT_FALSE(texts.contains(u"RE-00002"_s));
}

// A rest waived with "Erledigt / Restbetrag erlassen" prints in its row (it
// documents the waiver) but nobody owes it: the open totals of the list and
// of the statement leave it out. A settled item's overpayment is the
// customer's credit: it counts, as in the balances.
TEST_F(OpPrints, AWaivedRestPrintsInItsRowButOnlyAnOverpaymentCountsInTheOpenTotals) {
    // Gross 1356.60 with 1329.47 paid leaves a waived 27.13, and gross 100 with 105 paid leaves
    // -5. Both items are settled, and refreshAll picks them up before the print.
    addItem(5, u"RE-00005"_s, 1356.60, 500, 100, {2026, 3, 5}, 1329.47, true);
    addItem(6, u"RE-00006"_s, 100.0, 500, 100, {2026, 3, 6}, 105.0, true);
    refreshAll();
    PrintOpListe(false, QString(), QString(), u"[Alle]"_s, QString());
    EXPECT_TRUE(texts.contains(money(27.13)));
    EXPECT_TRUE(texts.contains(money(-5.0)));
    const int sums = indexOf(u"Summen"_s);
    ASSERT_GE(sums, 0);
    // Gross of all six items is 1883.11. Open is 100 + 59.5 + 10.01 - 5 = 164.51, without the
    // 27.13. Paid is 119 + 138 + 1329.47 + 105 = 1691.47.
    EXPECT_EQ(
        texts.mid(sums + 1, 3),
        (QStringList{money(119.0 + 238.0 + 59.5 + 10.01 + 1356.60 + 100.0),
                     money(100.0 + 59.5 + 10.01 - 5.0), money(119.0 + 138.0 + 1329.47 + 105.0)}));

    go(5);
    filter(4);
    PrintOpKontoKunde(false, QString(), QString(), QString());
    EXPECT_TRUE(texts.contains(u"RE-00005"_s));
    const int total = indexOf(u"Gesamtstand"_s);
    ASSERT_GE(total, 0);
    // Customer 100's statement owes 100 + 10.01 - 5 = 105.01. RE-00005 prints, but its 27.13 is
    // not counted.
    EXPECT_EQ(texts.at(total + 5), money(100.0 + 10.01 - 5.0));
}

// Only RE-00002's payments print; Bar belongs to RE-00001.
TEST_F(OpPrints, ThePaymentsOfTheCurrentItem) {
    go(2);
    PrintOpZahlungen(false, QString());
    EXPECT_TRUE(texts.contains(u"Zahlungseingänge zu Rechnung"_s));
    EXPECT_TRUE(texts.contains(u"RE-00002"_s));
    EXPECT_TRUE(texts.contains(u"Teilzahlung"_s));
    EXPECT_TRUE(texts.contains(u"Rest"_s));
    EXPECT_FALSE(texts.contains(u"Bar"_s));
    EXPECT_TRUE(texts.contains(money(138.0)));
}

// After three prints the shared table still stands on item 3, and item 2's stored paid sum is
// unchanged.
TEST_F(OpPrints, PrintsWriteNothingAndLeaveTheWindowsCursorWhereItWas) {
    filter(0);
    go(3);
    const QVariant before = valueOf(u"OpKopf.DB"_s, u"R_ID"_s, 2, "O_ZahlSumme");
    PrintOpListe(false, QString(), QString(), u"[Alle]"_s, QString());
    PrintOpKontoKunde(false, QString(), QString(), QString());
    PrintOpZahlungen(false, QString());
    EXPECT_EQ(FieldInt(dm->TabOposten(), u"R_ID"_s), 3);
    EXPECT_EQ(valueOf(u"OpKopf.DB"_s, u"R_ID"_s, 2, "O_ZahlSumme"), before);
}

TEST_F(OpPrints, TheLetterGoesToTheObjectOrUnderASwappedLayoutToTheCustomer) {
    go(2);
    // The letter table is built from the current item 2. The shipped form addresses object 500,
    // the three copies in chosen reach the report, and past dates stay off.
    TDunningPrintTable letter;
    ASSERT_TRUE(letter.create(dm->TabOposten()));
    report::PrintSettings chosen;
    chosen.copies = 3;
    PrintMahnung(letter.name(), false, QString(), nullptr, &chosen);
    EXPECT_TRUE(texts.contains(u"Objekt 500"_s));
    EXPECT_FALSE(texts.contains(u"Kunde 100"_s));
    EXPECT_EQ(copies, 3);
    const QString yesterday = QDate::currentDate().addDays(-1).toString(u"dd.MM.yyyy"_s);
    EXPECT_FALSE(texts.contains(yesterday)) << "the past dates are off in the designed form";

    // Swaps the address: the six object address fields go off and the customer's go on, together
    // with L_Datum_1, which prints yesterday's date. With no print settings passed, the report
    // prints one copy.
    const QString swapped =
        layout(u"TQRMahnung"_s,
               {u"R_Name1"_s, u"R_Name"_s, u"R_Name3"_s, u"R_Strasse"_s, u"R_Plz"_s, u"R_Ort"_s},
               {u"R_KName1"_s, u"R_KName2"_s, u"R_KName3"_s, u"R_KStrasse"_s, u"R_KPlz"_s,
                u"R_KOrt"_s, u"L_Datum_1"_s});
    PrintMahnung(letter.name(), true, swapped);
    EXPECT_TRUE(texts.contains(u"Kunde 100"_s));
    EXPECT_FALSE(texts.contains(u"Objekt 500"_s));
    EXPECT_TRUE(texts.contains(yesterday));
    EXPECT_EQ(copies, 1);
}

// A letter that asks for payment says where to pay: the shipped letter
// closes with the firm's bank by IBAN and BIC, and the shipped layout prints
// the firm's footer below it, as the invoice does (tax number, managing
// director, register entry).
TEST_F(OpPrints, TheDunningLetterPrintsTheFirmsFooterAndItsBankByIban) {
    // WordDir points at a test folder for the dunning templates and is set back after the print.
    // EnsureDunningTemplates reports three templates written.
    const QString savedWordDir = WordDir;
    WordDir = path(u"Word/"_s);
    QDir().mkpath(WordDir);
    ASSERT_EQ(EnsureDunningTemplates(WordDir), 3);
    const QString footer = u"Sauber GmbH · Geschäftsführer Anna Sauber · Amtsgericht Hamburg "
                           u"HRB 12345 · Steuernr. 22/123/45678 · Commerzbank · IBAN DE89 3704 "
                           u"0044 0532 0130 00 · BIC COBADEFFXXX"_s;
    {
        // The firm record gets a bank code and account number. The expected IBAN holds the bank
        // code followed by the account number padded to ten digits, and no BLZ text may print.
        auto firma = open(u"Firmen.DB"_s);
        firma->first();
        firma->edit();
        firma->field(u"F_BankName"_s).setValue(u"Commerzbank"_s);
        firma->field(u"F_Blz"_s).setValue(u"37040044"_s);
        firma->field(u"F_KontoNr"_s).setValue(u"532013000"_s);
        firma->field(u"F_REBrieffussRg"_s).setValue(footer);
        firma->post();
    }
    go(2);
    TDunningPrintTable letter;
    ASSERT_TRUE(letter.create(dm->TabOposten()));
    // Loads level 1's letter for RE-00002 against template 1, so that the print carries the
    // letter's rich text.
    ASSERT_TRUE(letter.loadLetter(DunningLetterFile(u"RE-00002"_s, 1), DunningTemplateFile(1)));
    PrintMahnung(letter.name(), false, QString());
    WordDir = savedWordDir;

    // Returns the first rich-text slice whose plain text contains part, or richTexts.end() if none
    // does.
    const auto on = [this](const QString& part) {
        return std::ranges::find_if(richTexts,
                                    [&part](const RichText& t) { return t.text.contains(part); });
    };
    const auto bank = on(u"Bankverbindung: Commerzbank, IBAN DE89 3704 0044 0532 0130 00, BIC "
                         u"COBADEFFXXX"_s);
    ASSERT_NE(bank, richTexts.end()) << "the letter's bank line";
    EXPECT_FALSE(bank->text.contains(u"BLZ"_s));
    const auto foot = on(u"Amtsgericht Hamburg HRB 12345"_s);
    ASSERT_NE(foot, richTexts.end()) << "the firm's footer";
    // simplified collapses the footer box's line breaks so that it can be compared with the
    // one-line stored footer.
    EXPECT_EQ(foot->text.simplified(), footer);
    // The footer's top must lie below the bottom of the bank line's box.
    EXPECT_GT(foot->rect.top(), bank->rect.bottom()) << "the footer stands below the letter";
}

} // namespace
