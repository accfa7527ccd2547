/*
 * Tests the printing of turnover statistics for February 2024. Each test first fills the work
 * table through collect and then prints it through print, which reads from work->name(). SetUp
 * installs fake printers with the single printer "Laser". It also replaces the report output with
 * a callback that paginates the report, records each text item's colour in `out`, writes a PDF and
 * keeps that PDF's text when pdftotext can be run. TearDown releases the work table, then restores
 * the previous output and printer system.
 */
#include "commercial/bookings/umsatzstatistik.h"
#include "commercial/umsatzfixture.h"
#include "core/values/money.h"
#include "platform/report/paginator.h"
#include "platform/report/printersystem.h"
#include "platform/report/report.h"
#include "platform/report/reportoutput.h"
#include "platform/table/table.h"
#include "printing/forms/layoutfile.h"
#include "printing/forms/printeroptions.h"
#include "printing/forms/reportentry.h"
#include "printing/lists/umsstatprint.h"
#include "printing/printingfixture.h"
#include "printing/printingsetup.h"
#include "support/testdirs.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

using namespace Qt::StringLiterals;

// Expected colours: credit notes and negative sums print in kRed, journal rows of kind 1 in
// kGreen.
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);

// What a print put on its pages: each text with its colour.
struct Printed {
    QMap<QString, QColor> colours; // text -> colour of its last occurrence
    QString pdfText;
    // Set only when the output callback ran, so tests assert it before trusting colours or
    // pdfText.
    bool printed = false;
};

// Yields nullopt when pdftotext is not on the PATH, and an empty string when it does not finish
// within 30 seconds or exits non-zero. Otherwise it yields the layout-kept text it writes to
// stdout ("-" as output). The callback only copies a present value, so pdfText stays empty in both
// failure cases.
std::optional<QString> pdfToText(const QString& file) {
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        return std::nullopt;
    QProcess p;
    p.start(u"pdftotext"_s, {u"-layout"_s, file, u"-"_s});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

class UmsStatPrint : public umsatztest::UmsatzFixture {
protected:
    void SetUp() override {
        UmsatzFixture::SetUp();
        InitPrinting();
        report::setPrinterSystem(
            std::make_unique<printingtest::FakePrinters>(QStringList{u"Laser"_s}, u"Laser"_s));
        m_previous = SetReportOutput([this](report::Report& rep, bool preview, QWidget*) {
            // The statistics are printed directly in every test, never previewed.
            EXPECT_FALSE(preview);
            const report::Document doc = report::paginate(rep);
            for (const report::Page& page : doc.pages)
                for (const report::PageItem& item : page.items)
                    if (const auto* text = std::get_if<report::TextItem>(&item))
                        out.colours[text->text] = text->font.color;
            const QString pdf = path(u"umsstat.pdf"_s);
            report::writeReportPdf(rep, pdf);
            if (auto text = pdfToText(pdf))
                out.pdfText = *text;
            out.printed = true;
        });
        work = std::make_unique<UmsatzWorkTable>();
    }
    void TearDown() override {
        work.reset();
        SetReportOutput(m_previous);
        report::setPrinterSystem(nullptr);
        UmsatzFixture::TearDown();
    }

    // The period is 1 to 29 February 2024, a leap year; `kinds` selects which record kinds are
    // collected.
    void collect(UmStatKind kind, const QSet<int>& kinds) {
        CollectUmsatz(
            *work,
            {kind, {DateTimeOfDate(QDate(2024, 2, 1)), DateTimeOfDate(QDate(2024, 2, 29))}, kinds});
    }
    void print(UmStatKind kind, const QString& key, const QString& name,
               const QString& layout = {}) {
        // The date strings repeat the collected period; the supplier flag is true only for
        // UmStatKind::Lieferanten.
        PrintUmsStat(work->name(), UmStatIndexName(kind), key, name, u"01.02.2024"_s,
                     u"29.02.2024"_s, layout, kind == UmStatKind::Lieferanten, false, nullptr,
                     UmsStatTitle(kind));
    }
    // Formats an amount as the print does, so expected amounts can be looked up as texts in
    // out.colours.
    static QString money(double amount) { return FormatMoney(1, amount); }

    std::unique_ptr<UmsatzWorkTable> work;
    Printed out;

private:
    ReportOutput m_previous;
};

TEST_F(UmsStatPrint, WholeFirmPrintsEveryRowWithColoursByKindAndTheSignedSums) {
    {
        auto firma = open(u"Firmen.DB"_s);
        firma->first();
        firma->edit();
        // The firm's list header must come back in the PDF text checked below.
        firma->field(u"F_REListenKopf"_s).setValue(u"Hausmeisterdienst Müller"_s);
        firma->post();
    }
    collect(UmStatKind::Gesamt, UmStatBoxKinds(UmStatKind::Gesamt));
    // A journal row of the old kind 1 prints green outside the supplier mode.
    addRow(work->name(), {{u"R_ID"_s, 99},
                          {u"R_Nr"_s, u"K1"_s},
                          {u"R_Satzart"_s, 1},
                          {u"R_Brutto"_s, 12.34},
                          {u"R_Netto"_s, 10.37},
                          {u"R_Mwst"_s, 1.97}});
    print(UmStatKind::Gesamt, QString(), u"Alle Kunden/Objekte"_s);
    ASSERT_TRUE(out.printed);

    for (const QString& nr :
         {u"J1"_s, u"J2"_s, u"J3"_s, u"J4"_s, u"J6"_s, u"R1"_s, u"R2"_s, u"G1"_s, u"E1"_s, u"K1"_s})
        EXPECT_TRUE(out.colours.contains(nr)) << nr.toStdString();
    EXPECT_EQ(out.colours.value(money(119.00)), QColor(Qt::black));
    EXPECT_EQ(out.colours.value(money(23.80)), kRed);              // credit note J2
    EXPECT_EQ(out.colours.value(money(11.90)), kRed);              // credit note G1
    EXPECT_EQ(out.colours.value(money(30.00)), QColor(Qt::black)); // incoming E1
    // The kind-1 row K1 is added after collecting, straight into the work table, so its 12.34 is
    // on the print and in the sum.
    EXPECT_EQ(out.colours.value(money(12.34)), kGreen);            // kind 1
    // Credit notes and incoming invoices (and kind 1) count negative.
    const double brutto =
        119.00 - 23.80 - 50.00 + 100.00 + 10.00 + 59.50 + 5.00 - 11.90 - 30.00 - 12.34;
    // Traced: 119.00 - 23.80 - 50.00 + 100.00 + 10.00 + 59.50 + 5.00 - 11.90 - 30.00 - 12.34 =
    // 165.46. RoundCents removes the floating-point remainder so the formatted text matches.
    EXPECT_EQ(out.colours.value(money(RoundCents(brutto))), QColor(Qt::black));

    // Outside CI a missing pdftotext only skips the PDF checks; in CI the empty text makes them
    // fail.
    if (!testsupport::runningInCi() && out.pdfText.isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is missing";
    for (const QString& text :
         {u"Hausmeisterdienst Müller"_s, u"Umsätze gesamt"_s, u"Druckdatum:"_s, u"vom"_s,
          u"01.02.2024"_s, u"bis"_s, u"29.02.2024"_s, u"Alle Kunden/Objekte"_s, u"Rg-Datum"_s,
          u"Kundenname"_s, u"Objektbezeichnung"_s, u"Summen"_s, u"Seite 1"_s,
          money(RoundCents(brutto))})
        EXPECT_TRUE(out.pdfText.contains(text)) << text.toStdString();
    // The booking-text column and the booking texts do not belong to this print.
    EXPECT_FALSE(out.pdfText.contains(u"Buchungstext"_s));
    EXPECT_FALSE(out.pdfText.contains(u"Buchung J1"_s));
}

TEST_F(UmsStatPrint, AKeyLimitsThePrintAndANegativeSumPrintsRed) {
    // Only credit notes (kSatzartGS) are collected, and key "100" keeps customer 100's rows.
    collect(UmStatKind::Kunden, {kSatzartGS});
    print(UmStatKind::Kunden, u"100"_s, u"Meier GmbH"_s);
    ASSERT_TRUE(out.printed);
    EXPECT_TRUE(out.colours.contains(u"J2"_s));
    EXPECT_FALSE(out.colours.contains(u"G1"_s));               // customer 101
    EXPECT_EQ(out.colours.value(u"100"_s), QColor(Qt::black)); // L_Nummer
    EXPECT_TRUE(out.colours.contains(u"Meier GmbH"_s));
    // J2's 23.80 gross splits into 20.00 net and 3.80 tax; all three sums come out negative and
    // print red.
    EXPECT_EQ(out.colours.value(money(-23.80)), kRed);
    EXPECT_EQ(out.colours.value(money(-20.00)), kRed);
    EXPECT_EQ(out.colours.value(money(-3.80)), kRed);
}

// Each statistics window prints under its own title; a layout given a title
// of its own keeps it.
TEST_F(UmsStatPrint, TheTitleNamesWhatTheStatisticsCount) {
    const struct {
        UmStatKind kind;
        QString title;
    } cases[] = {{UmStatKind::Objekte, u"Umsätze Objekt"_s},
                 {UmStatKind::Kunden, u"Umsätze Kunde"_s},
                 {UmStatKind::Lieferanten, u"Umsätze Lieferant"_s},
                 {UmStatKind::Gesamt, u"Umsätze gesamt"_s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        collect(c.kind, UmStatBoxKinds(c.kind));
        // Cleared for each case so texts from the previous print cannot satisfy the checks.
        out = {};
        print(c.kind, QString(), u"Alle"_s);
        ASSERT_TRUE(out.printed);
        EXPECT_TRUE(out.colours.contains(c.title));
        // Skipped for Objekte, whose own title is the text checked.
        if (c.kind != UmStatKind::Objekte) {
            EXPECT_FALSE(out.colours.contains(u"Umsätze Objekt"_s));
        }
    }
    // A layout whose L_Titel caption was changed is written as a form file and passed to print;
    // its caption replaces the default title.
    auto rep = report::Report::create(u"TQR_UmsStat"_s);
    rep->component(u"L_Titel"_s).caption = u"Kundenumsätze Nord"_s;
    const QString file = path(u"TQR_UmsStat.QFD"_s);
    QFile layout(file);
    ASSERT_TRUE(layout.open(QIODevice::WriteOnly));
    layout.write(WriteFormLayout(*rep, u"Test"_s, PrinterOptionValues{}));
    layout.close();
    collect(UmStatKind::Kunden, UmStatBoxKinds(UmStatKind::Kunden));
    out = {};
    print(UmStatKind::Kunden, QString(), u"Alle"_s, file);
    EXPECT_TRUE(out.colours.contains(u"Kundenumsätze Nord"_s));
    EXPECT_FALSE(out.colours.contains(u"Umsätze Kunde"_s));
}

TEST_F(UmsStatPrint, TheSupplierModeAddsIncomingInvoices) {
    // An empty kind set is passed; the supplier flag in print still brings in the incoming invoice
    // E1 next to J3 for supplier 500.
    collect(UmStatKind::Lieferanten, {});
    print(UmStatKind::Lieferanten, u"500"_s, u"Putzmittel AG"_s);
    ASSERT_TRUE(out.printed);
    EXPECT_TRUE(out.colours.contains(u"J3"_s));
    EXPECT_TRUE(out.colours.contains(u"E1"_s));
    EXPECT_EQ(out.colours.value(money(80.00)), QColor(Qt::black));
    EXPECT_EQ(out.colours.value(money(50.00)), QColor(Qt::black));
}

} // namespace
