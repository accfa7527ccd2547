// A deleted customer's open item stays his: the number he had is not given
// to the next customer, so the dunning letter greets nobody else and the
// DATEV debtor file names no other firm under his number.
#include "commercial/accounts/dunning.h"
#include "commercial/accounts/dunningtemplates.h"
#include "commercial/invoicerunfixture.h"
#include "core/data/documentrules/openitemrules.h"
#include "core/files/programdirs.h"
#include "core/regionalguard.h"
#include "core/rightsfixture.h"
#include "datasafety/datev/datevexport.h"
#include "platform/report/paginator.h"
#include "platform/report/printersystem.h"
#include "platform/report/report.h"
#include "printing/documents/opprints.h"
#include "printing/forms/reportentry.h"
#include "printing/printingfixture.h"
#include "printing/printingsetup.h"

#include <QDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

using namespace invoiceruntest;
using namespace Qt::StringLiterals;

// Runs the invoice-run fixture with printing set up, and collects every printed report as plain
// text in printed so a test can search the dunning letter's wording.
class DeletedCustomer : public InvoiceRun {
protected:
    void SetUp() override {
        InvoiceRun::SetUp();
        InitPrinting();
        // A fake printer system that offers only the printer Laser, so printing needs no real
        // printer; TearDown clears it again.
        report::setPrinterSystem(
            std::make_unique<printingtest::FakePrinters>(QStringList{u"Laser"_s}, u"Laser"_s));
        // The report output is replaced while the fixture lives, and the previous one is kept for
        // TearDown. Each report is paginated. The text of every text item, and the plain text of
        // every rich-text item that has a document, is appended to printed one per line; other
        // page items are left out.
        m_previous = SetReportOutput([this](report::Report& rep, bool, QWidget*) {
            const report::Document doc = report::paginate(rep);
            for (const report::Page& page : doc.pages)
                for (const report::PageItem& item : page.items)
                    if (const auto* text = std::get_if<report::TextItem>(&item))
                        printed += text->text + u'\n';
                    else if (const auto* rich = std::get_if<report::RichTextItem>(&item);
                             rich && rich->document)
                        printed += rich->document->toPlainText() + u'\n';
        });
    }
    // Undoes SetUp in reverse order: first the saved report output, then the printer system, then
    // the base fixture.
    void TearDown() override {
        SetReportOutput(m_previous);
        report::setPrinterSystem(nullptr);
        InvoiceRun::TearDown();
    }
    // The DATEV settings of a debtor export of March 2026 into the test's directory.
    void addDatevSettings() {
        // E_DatevPfad below names this directory, so it must exist before the export writes into
        // it.
        QDir().mkpath(path(u"datev/"_s));
        // A single settings row with E_ID 1. Its period of March 2026 holds the invoice dated 2
        // March, and E_DatevDoDebitoren turns on the debtor part whose protocol lines the test
        // checks.
        addRow(u"ExpStamm.DB"_s, {{u"E_ID"_s, 1},
                                  {u"E_DatevNamensKuerzel"_s, u"HM"_s},
                                  {u"E_DatevBeraterNr"_s, 1234567},
                                  {u"E_DatevMandantenNr"_s, 12345},
                                  {u"E_DatevBeraterName"_s, u"Berater"_s},
                                  {u"E_DatevPasswort"_s, u"geh1"_s},
                                  {u"E_DatevDatenTraegerNr"_s, 11},
                                  {u"E_DatevLastAbrechNr"_s, 6},
                                  {u"E_DatevPfad"_s, path(u"datev/"_s)},
                                  {u"E_DatevEKonto16"_s, 8400},
                                  {u"E_DatevEKonto7"_s, 8300},
                                  {u"E_DatevEKonto0"_s, 8100},
                                  {u"E_DatevWKonto16"_s, 3400},
                                  {u"E_DatevWKonto7"_s, 3300},
                                  {u"E_DatevWKonto0"_s, 3100},
                                  {u"E_DatevKontoNrLaenge"_s, 4},
                                  {u"E_DatevStkz0"_s, 0},
                                  {u"E_DatevDatumVon"_s, QDate(2026, 3, 1)},
                                  {u"E_DatevDatumBis"_s, QDate(2026, 3, 31)},
                                  {u"E_DatevDoBuchungen"_s, true},
                                  {u"E_DatevDoDebitoren"_s, true},
                                  {u"E_Datev_Format"_s, 0}});
    }
    // The export's protocol, the backup question answered No and the marking Yes.
    QStringList runDatev() {
        QStringList protocol;
        // The answers are used in the order the export asks its questions.
        presenter.answers = {false, true};
        datev::ExportUi ui;
        ui.protocol = [&protocol](const QString& line) { protocol << line; };
        ui.clearProtocol = [&protocol] { protocol.clear(); };
        // Any prompt for an account number is answered with 0 instead of a dialog.
        ui.askAccountNumber = [](const QString&) { return 0; };
        datev::DatevExport exporter(ui);
        auto settings = open(u"ExpStamm.DB"_s);
        settings->first();
        // A failed export puts its whole protocol into the failure message.
        EXPECT_TRUE(exporter.execute(*settings)) << protocol.join(u'\n').toStdString();
        return protocol;
    }

    // The first dunning letter of the open item AR0001 as printed.
    QString dunningLetter() {
        printed.clear();
        // The table is refreshed so it sees the open-item row the test added, then set on AR0001
        // before the print table is built from it.
        table::Table& items = dm->TabOposten();
        items.open();
        items.refresh();
        EXPECT_TRUE(items.locate({u"R_Nr"_s}, {u"AR0001"_s}));
        TDunningPrintTable letter;
        EXPECT_TRUE(letter.create(items));
        // Made anew from the template, with the salutation of today's customer.
        QFile::remove(DunningLetterFile(u"AR0001"_s, 1));
        EXPECT_TRUE(letter.loadLetter(DunningLetterFile(u"AR0001"_s, 1), DunningTemplateFile(1)));
        // The letter goes through the report output set in SetUp, so printed then holds its text.
        PrintMahnung(letter.name(), false, QString());
        items.close();
        return printed;
    }

    // Text of all reports printed since the last clear.
    QString printed;
    // German regional settings for the test's lifetime, so the open amount prints as 69,00.
    RegionalGuard german;

private:
    ReportOutput m_previous;
};

TEST_F(DeletedCustomer, HisDebtIsNeitherDunnedNorExportedUnderTheNextCustomer) {
    // Invoice AR0001 of customer 100 has 119.00 gross and 50.00 paid, so 69.00 stays open, the
    // amount the letter must show; O_Erledigt false keeps the item unsettled.
    addRow(u"OpKopf.DB"_s, {{u"R_ID"_s, 1},
                            {u"R_Nr"_s, u"AR0001"_s},
                            {u"R_ObjektNr"_s, 500},
                            {u"R_KundenNr"_s, 100},
                            {u"R_Kname1"_s, u"Alte Hausverwaltung GmbH"_s},
                            {u"R_DatumDruck"_s, QDate(2026, 3, 2)},
                            {u"R_FaelligDatum"_s, QDate(2026, 3, 16)},
                            {u"R_Brutto"_s, 119.0},
                            {u"O_ZahlSumme"_s, 50.0},
                            {u"O_OffenSumme"_s, 69.0},
                            {u"O_Erledigt"_s, false},
                            {u"O_Mahnungen"_s, 1}});
    // The same invoice in the invoice list, not yet exported, so the DATEV run takes it up under
    // customer 100.
    addRow(u"raliste.db"_s, {{u"R_ID"_s, 1},
                             {u"R_Nr"_s, u"AR0001"_s},
                             {u"R_NrNum"_s, 1},
                             {u"R_KundenNr"_s, 100},
                             {u"R_FKontoNr"_s, 10100},
                             {u"R_Satzart"_s, 0},
                             {u"R_DatumDruck"_s, QDate(2026, 3, 2)},
                             {u"R_Brutto"_s, 119.0},
                             {u"R_Brutto1"_s, 119.0},
                             {u"R_Exported"_s, false}});
    // WordDir is global: it points at the test directory for the templates and is restored once
    // the second letter is printed.
    const QString savedWordDir = WordDir;
    WordDir = path(u"Word/"_s);
    QDir().mkpath(WordDir);
    // The fresh directory receives three dunning templates, and letter 1 is made from one of them.
    ASSERT_EQ(EnsureDunningTemplates(WordDir), 3);
    // Customer 100 gets a salutation of his own, and the first letter must carry it. This shows
    // the letter takes its salutation from the customer record, so it would show a successor's
    // salutation if number 100 were reused.
    table::Table& old = customerWithNr(100);
    old.edit();
    old.field(u"K_Name1"_s).setValue(u"Alte Hausverwaltung GmbH"_s);
    old.field(u"K_BriefAnrede"_s).setValue(u"Sehr geehrte Frau Alt,"_s);
    old.post();
    EXPECT_TRUE(dunningLetter().contains(u"Sehr geehrte Frau Alt,"_s)) << printed.toStdString();

    // A yes for the question the deletion asks.
    presenter.answers = {true};
    customerWithNr(100).deleteRecord();
    // The new firm takes the number typed for it, or the one proposed when refused.
    table::Table& t = kunden();
    t.append();
    // The number the table proposes for the new record, kept as the fallback.
    const int proposed = t.field(u"K_Nr"_s).asInteger();
    t.field(u"K_Match"_s).setValue(u"NEUKUNDE"_s);
    t.field(u"K_Name1"_s).setValue(u"Neue Firma AG"_s);
    t.field(u"K_Ort"_s).setValue(u"Bonn"_s);
    t.field(u"K_BriefAnrede"_s).setValue(u"Sehr geehrter Herr Neumann,"_s);
    // Number 100 is tried first; if posting it throws DbError, the proposed number is used
    // instead.
    try {
        t.field(u"K_Nr"_s).setValue(100);
        t.post();
    } catch (const DbError&) {
        t.field(u"K_Nr"_s).setValue(proposed);
        t.post();
    }
    // Either way, no customer may hold number 100 afterwards.
    EXPECT_FALSE(column(datatest::kKunden, u"K_Nr"_s).contains(100));

    // The letter for AR0001 is rebuilt from the template after the deletion. The open 69,00 EUR
    // must remain, and neither the new firm's name nor its salutation may appear.
    const QString letter = dunningLetter();
    WordDir = savedWordDir;
    EXPECT_TRUE(letter.contains(u"noch offen: 69,00 EUR"_s)) << letter.toStdString();
    EXPECT_FALSE(letter.contains(u"Neumann"_s)) << letter.toStdString();
    EXPECT_FALSE(letter.contains(u"Neue Firma"_s)) << letter.toStdString();

    // A logged-in user with view and export rights on entry 54, held while the export runs.
    const rightstest::LoggedInUser exporter{{{54, quint8(rbView | rbExport)}}};
    addDatevSettings();
    const QStringList protocol = runDatev();
    // A protocol line for debtor 100 would begin with 1, a space, then 100 padded to nine
    // characters (six spaces and 100), then a space.
    const QString debtor100 = u"1 %1 "_s.arg(100, 9);
    for (const QString& line : protocol)
        EXPECT_FALSE(line.startsWith(debtor100)) << line.toStdString();
    // The new firm, matched as NEUKUNDE, must still appear in the protocol under the number it was
    // given.
    EXPECT_TRUE(std::any_of(protocol.cbegin(), protocol.cend(), [](const QString& line) {
        return line.contains(u"NEUKUNDE"_s);
    })) << "the new firm is a debtor of its own number";
}

} // namespace
