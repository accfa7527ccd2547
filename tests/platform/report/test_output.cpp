/*
 * Tests the report output path against a fake printer system: print settings become a printer
 * request, documents are paginated, then printed, rendered to images or shown in the preview
 * window, which pages, zooms, prints and saves PDFs. The fixture installs FakePrinters and an
 * error presenter in SetUp and removes both in TearDown. Every test therefore sees its printer
 * requests recorded in call order and its errors collected as strings rather than shown. Several
 * tests reset the printer system to the built-in one to cover the PDF-file printer, the
 * save-dialog chooser, and print runs that share one file. Modal dialogs are driven from
 * zero-delay timers that fire inside the dialog's own event loop.
 */
#include "platform/errors.h"
#include "platform/report/pagerenderer.h"
#include "platform/report/pdfwriter.h"
#include "platform/report/printersystem.h"
#include "platform/report/printjob.h"
#include "platform/report/reportoutput.h"
#include "platform/report/reportpreview.h"
#include "platform/widgets/userprompts.h"
#include "reportfixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>

namespace {

// Two printers, "Lager" the current one; jobs go to PDF files and are recorded.
class FakePrinters : public report::PrinterSystem {
public:
    // The directory is where every job's PDF file is written.
    explicit FakePrinters(QString dir) : m_dir(std::move(dir)) {}
    // printerRequest indexes into this list; a test clears it, together with current, to reach the
    // no-printer error.
    QStringList names{QStringLiteral("Büro"), QStringLiteral("Lager")};
    // Requests whose index falls outside names fall back to this printer, as the table rows with
    // index 2, -1 and 3 expect.
    QString current = QStringLiteral("Lager");
    // When set, openPrinter still records the request but returns null, and the callers turn that
    // into a refusal naming the printer.
    bool refuse = false;
    // Every request, refused or not, in call order; tests count jobs by its size and read the
    // printer name and copies from it.
    std::vector<report::PrinterRequest> requests;
    // Only counted by the tests; the printers themselves are owned by whoever openPrinter returned
    // them to.
    QList<QPrinter*> printers;
    // Lets tests tell whether the setup step was reached at all, for example when a refused
    // preview must not reach it.
    int setups = 0;

    QStringList printerNames() override { return names; }
    QString currentPrinter() override { return current; }
    // The request is recorded before the refusal check, so a refused job still shows up in
    // requests. Files are numbered by the request count, so the first job writes job1.pdf, the
    // file PrintsThroughTheSeamOrSaysWhyNot measures.
    std::unique_ptr<QPrinter> openPrinter(const report::PrinterRequest& request) override {
        requests.push_back(request);
        if (refuse)
            return nullptr;
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(m_dir + QStringLiteral("/job%1.pdf").arg(requests.size()));
        printer->setFullPage(true);
        printers.append(printer.get());
        return printer;
    }
    // Stands in for the setup dialog: it always accepts and picks the first printer with three
    // copies, the values the preview and modal tests expect afterwards.
    bool setupPrinter(QWidget*, report::PrintSettings& settings) override {
        ++setups;
        settings.printerIndex = 0;
        settings.copies = 3;
        return true;
    }

private:
    QString m_dir;
};

class OutputTest : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        // A raw pointer is kept before ownership moves into setPrinterSystem, so tests can still
        // inspect and steer the fake.
        auto fake = std::make_unique<FakePrinters>(dir.path());
        printers = fake.get();
        report::setPrinterSystem(std::move(fake));
        // Errors are appended to the list instead of being shown, so a test can assert on their
        // exact text.
        widgets::setErrorPresenter([this](QWidget*, const QString& m) { errors.append(m); });
        // Clears the zoom remembered from an earlier preview;
        // PreviewOpensAtPageWidthAndKeepsTheChosenZoom shows that a chosen zoom carries over, so
        // without this one test's zoom would leak into the next.
        report::ReportPreview::forgetZoom();
    }
    void TearDown() override {
        // The presenter lambda captures this, so it is removed before the fixture goes away.
        widgets::setErrorPresenter({});
        report::setPrinterSystem(nullptr);
        ReportTest::TearDown();
    }
    // 130 customers paginate the list report into the three pages that the page-count and
    // navigation checks rely on.
    report::Document threePages() {
        addCustomers(130);
        return report::paginate(*makeReport(listDefinition()));
    }

    FakePrinters* printers = nullptr;
    QStringList errors;
};

} // namespace

// Each row goes through printerRequest with landscape set. An index outside the two names (2, -1,
// 3) gives the current printer "Lager". Copies are clamped, 0 to 1 and 5000 to 999. Bins 0, 14 and
// -1 give no paper source.
TEST_F(OutputTest, PrinterIndexBinAndCopies) {
    struct Case {
        int index, bin, copies;
        const char* printer;
        std::optional<QPrinter::PaperSource> source;
        int expectedCopies;
    };
    const Case cases[] = {
        {0, 0, 1, "Büro", std::nullopt, 1},
        {1, 2, 2, "Lager", QPrinter::Lower, 2},
        {1, 1, 1, "Lager", QPrinter::Upper, 1},
        {0, 4, 1, "Büro", QPrinter::Manual, 1},
        {0, 6, 1, "Büro", QPrinter::EnvelopeManual, 1},
        {0, 12, 1, "Büro", QPrinter::Cassette, 1},
        {2, 13, 1, "Lager", QPrinter::FormSource, 1}, // outside the list: the current printer
        {-1, 7, 0, "Lager", QPrinter::Auto, 1},
        {3, 14, 5000, "Lager", std::nullopt, 999},
        {0, -1, 1, "Büro", std::nullopt, 1},
    };
    for (const Case& c : cases) {
        report::PrintSettings s;
        s.printerIndex = c.index;
        s.bin = c.bin;
        s.copies = c.copies;
        const report::PrinterRequest r =
            report::printerRequest(s, QStringLiteral("Liste"), true, *printers);
        EXPECT_EQ(r.printerName, QString::fromUtf8(c.printer)) << c.index;
        EXPECT_EQ(r.paperSource, c.source) << c.bin;
        EXPECT_EQ(r.copies, c.expectedCopies);
        EXPECT_EQ(r.documentName, QStringLiteral("Liste"));
        EXPECT_TRUE(r.landscape);
    }
    // The bin names at both ends of the range the table covers: 0 and 13.
    EXPECT_EQ(report::binName(0), QStringLiteral("First"));
    EXPECT_EQ(report::binName(13), QStringLiteral("Last"));
    // With both the list and the current printer empty there is nothing to fall back to, so
    // printerRequest must throw DbError.
    printers->names.clear();
    printers->current.clear();
    try {
        report::printerRequest({}, {}, false, *printers);
        // Reached only if printerRequest returned instead of throwing.
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Es ist kein Drucker eingerichtet."));
    }
}

TEST_F(OutputTest, PrintsThroughTheSeamOrSaysWhyNot) {
    addCustomers(60);
    auto rep = makeReport(listDefinition());
    // The checks below show these settings choosing index 0, "Büro", with two copies.
    rep->printSettings() = {0, 2, 2, false};
    EXPECT_EQ(report::printReport(*rep), report::PrintOutcome::Printed);
    ASSERT_EQ(printers->requests.size(), 1u);
    EXPECT_EQ(printers->requests[0].printerName, QStringLiteral("Büro"));
    EXPECT_EQ(printers->requests[0].documentName, QStringLiteral("Testliste"));
    EXPECT_EQ(printers->requests[0].copies, 2);
    // A file larger than 1000 bytes serves as evidence that pages were actually written to the
    // first job's PDF.
    EXPECT_GT(QFileInfo(dir.filePath(QStringLiteral("job1.pdf"))).size(), 1000);

    // A refusing printer turns into a DbError whose message names the printer the request asked
    // for.
    printers->refuse = true;
    try {
        report::printReport(*rep);
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Der Drucker \"Büro\" hat den Druckauftrag abgelehnt."));
    }
}

TEST_F(OutputTest, PagesAsPictures) {
    const report::Document doc = threePages();
    // A4 is 210 × 297 mm; at 72 dpi that is 210 / 25.4 × 72 ≈ 595 by 297 / 25.4 × 72 ≈ 842 pixels.
    const QImage page = report::renderPage(doc, 1, 72);
    EXPECT_EQ(page.size(), QSize(595, 842)) << "A4 at 72 dpi";
    // The column caption "Kd-Nr." sits 20 mm from the left, 15 mm from the top.
    int dark = 0;
    // Millimetres become pixels by × 72 / 25.4. Here the rows run from 42 to 55 and the columns
    // from 56 to 101, the box where the caption is drawn.
    for (int y = int(15 * 72 / 25.4); y < int(20 * 72 / 25.4); ++y) {
        for (int x = int(20 * 72 / 25.4); x < int(36 * 72 / 25.4); ++x)
            dark += qGray(page.pixel(x, y)) < 128;
    }
    // More than ten pixels darker than mid-grey count as text drawn there, while the corner pixel
    // (5, 5) must be pure white margin.
    EXPECT_GT(dark, 10);
    EXPECT_EQ(qGray(page.pixel(5, 5)), 255);
}

// Cancelling in "Druckfortschritt" aborts the job: neither error nor success.
TEST_F(OutputTest, CancelledPrint) {
    const report::Document doc = threePages();
    report::PrintSettings s;
    QString title;
    // The zero timer fires only once printDocument processes events with the progress dialog up,
    // and then cancels it. If the timer ran after printDocument returned, title would stay empty.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* progress = qobject_cast<QProgressDialog*>(w);
                progress && progress->isVisible()) {
                title = progress->windowTitle();
                progress->cancel();
            }
        }
    });
    EXPECT_EQ(report::printDocument(doc, s), report::PrintOutcome::Cancelled);
    EXPECT_EQ(title, QStringLiteral("Druckfortschritt"));
    // Exactly one printer was opened: the job started, then was aborted rather than never begun.
    ASSERT_EQ(printers->printers.size(), 1);
}

TEST_F(OutputTest, PreviewNavigatesZoomsAndPrintsWhatItShows) {
    report::PrintSettings settings;
    settings.showProgress = false;
    report::ReportPreview preview(threePages(), settings);
    using A = report::ReportPreview::Action;
    QStringList captions;
    // Actions with empty text, such as separators, are skipped so only the visible captions are
    // compared.
    for (QAction* a : preview.toolBar()->actions()) {
        if (!a->text().isEmpty())
            captions.append(a->text());
    }
    EXPECT_EQ(captions,
              (QStringList{"Erste Seite", "Vorherige Seite", "Nächste Seite", "Letzte Seite",
                           "Ganze Seite", "Seitenbreite", "100 %", "Vergrößern", "Verkleinern",
                           "Drucken", "Drucker einrichten", "Als PDF speichern", "Schließen"}));
    EXPECT_EQ(preview.pageLabelText(), QStringLiteral("Seite 1 von 3"));
    EXPECT_FALSE(preview.action(A::Previous)->isEnabled());
    preview.action(A::Next)->trigger();
    EXPECT_EQ(preview.pageLabelText(), QStringLiteral("Seite 2 von 3"));
    preview.action(A::Last)->trigger();
    EXPECT_EQ(preview.pageIndex(), 2);
    // On the last page Next is disabled, and triggering it anyway leaves the index at 2.
    EXPECT_FALSE(preview.action(A::Next)->isEnabled());
    preview.action(A::Next)->trigger();
    EXPECT_EQ(preview.pageIndex(), 2);
    preview.action(A::First)->trigger();
    EXPECT_EQ(preview.pageLabelText(), QStringLiteral("Seite 1 von 3"));

    // Whole page and page width depend on the viewport, so the window is sized and shown, and
    // events are processed, before those modes are tried.
    preview.resize(900, 700);
    preview.show();
    QApplication::processEvents();
    preview.action(A::WholePage)->trigger();
    const double whole = preview.zoomFactor();
    preview.action(A::PageWidth)->trigger();
    EXPECT_GT(preview.zoomFactor(), whole) << "a portrait page is narrower than it is high";
    preview.action(A::Actual)->trigger();
    EXPECT_DOUBLE_EQ(preview.zoomFactor(), 1.0);
    preview.action(A::ZoomIn)->trigger();
    // The steps match a factor of 1.25: 1.0 → 1.25, then 1.25 / 1.25 = 1.0 and 1.0 / 1.25 = 0.8.
    EXPECT_DOUBLE_EQ(preview.zoomFactor(), 1.25);
    preview.action(A::ZoomOut)->trigger();
    preview.action(A::ZoomOut)->trigger();
    EXPECT_DOUBLE_EQ(preview.zoomFactor(), 0.8);
    // Thirty further steps would shrink the page far down; the disabled action shows the preview
    // stops at a lower limit.
    for (int i = 0; i < 30; ++i)
        preview.action(A::ZoomOut)->trigger();
    EXPECT_FALSE(preview.action(A::ZoomOut)->isEnabled());

    // "Drucker einrichten" changes the settings the next print uses.
    preview.action(A::Print)->trigger();
    // The first print went to the default current printer, "Lager". Setup through the fake then
    // picks index 0 with three copies, which the second print and the preview's own settings both
    // carry.
    preview.action(A::Setup)->trigger();
    preview.action(A::Print)->trigger();
    ASSERT_EQ(printers->requests.size(), 2u);
    EXPECT_EQ(printers->requests[0].printerName, QStringLiteral("Lager"));
    EXPECT_EQ(printers->requests[1].printerName, QStringLiteral("Büro"));
    EXPECT_EQ(printers->requests[1].copies, 3);
    EXPECT_EQ(preview.printSettings().copies, 3);

    // Errors show in the window instead of leaving it.
    printers->refuse = true;
    // With the printer refusing, the error reaches the presenter instead of escaping from the
    // action.
    preview.action(A::Print)->trigger();
    EXPECT_EQ(errors, (QStringList{"Der Drucker \"Büro\" hat den Druckauftrag abgelehnt."}));
    preview.savePdf(dir.filePath(QStringLiteral("vorschau.pdf")));
    EXPECT_GT(QFileInfo(dir.filePath(QStringLiteral("vorschau.pdf"))).size(), 1000);
    // Saving into the subfolder "fehlt", which was never created, fails and adds a second error.
    preview.savePdf(dir.filePath(QStringLiteral("fehlt/vorschau.pdf")));
    EXPECT_EQ(errors.size(), 2);
}

// The output check decides, with the window the preview was opened from,
// whether the pages may go out: refused, "Drucken", "Drucker einrichten" and
// "Als PDF speichern" are greyed with the refusal as their tooltip, and
// reached anyway neither print, set up nor write a file; the pages are
// shown all the same.
TEST_F(OutputTest, APreviewRefusedItsOutputShowsThePagesAndNothingMore) {
    QWidget opener;
    const QWidget* askedWith = nullptr;
    // setPreviewOutputCheck returns the check it replaced, which is restored at the end so later
    // tests get the usual one.
    const report::PreviewOutputCheck previous = report::setPreviewOutputCheck([&](QWidget* from) {
        askedWith = from;
        return QStringLiteral("Sie haben keine Berechtigung für diese Funktion.");
    });
    report::PrintSettings settings;
    settings.showProgress = false;
    const report::Document pages = threePages();
    {
        report::ReportPreview preview(pages, settings, &opener);
        using A = report::ReportPreview::Action;
        // The check runs when the preview is built and receives the opener passed in.
        EXPECT_EQ(askedWith, &opener);
        for (const A which : {A::Print, A::Setup, A::SavePdf}) {
            EXPECT_FALSE(preview.action(which)->isEnabled());
            EXPECT_EQ(preview.action(which)->toolTip(),
                      QStringLiteral("Sie haben keine Berechtigung für diese Funktion."));
        }
        preview.action(A::Last)->trigger();
        EXPECT_EQ(preview.pageIndex(), 2);
        EXPECT_FALSE(preview.action(A::Print)->isEnabled()) << "paging enables no print";
        // Calling the slots directly bypasses the disabled actions, and still no job, no setup and
        // no file results.
        preview.printPages();
        preview.setupPrinter();
        preview.savePdf(dir.filePath(QStringLiteral("vorschau.pdf")));
        EXPECT_TRUE(printers->requests.empty());
        EXPECT_EQ(printers->setups, 0);
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("vorschau.pdf"))));
    }
    // An empty string from the check means output is allowed.
    report::setPreviewOutputCheck([](QWidget*) { return QString(); });
    {
        report::ReportPreview preview(pages, settings, &opener);
        EXPECT_TRUE(preview.action(report::ReportPreview::Action::Print)->isEnabled());
        preview.printPages();
        EXPECT_EQ(printers->requests.size(), 1u);
    }
    report::setPreviewOutputCheck(previous);
}

// Without any printer of its own the machine still prints: into a PDF file,
// named after the document in a save dialog. With printers the PDF file is
// one more entry of the list.
TEST_F(OutputTest, PrintsIntoAPdfFileThroughTheSystemsOwnList) {
    // Null brings back the built-in printer system, so the names come from the machine's installed
    // printers.
    report::setPrinterSystem(nullptr);
    report::PrinterSystem& system = report::printerSystem();
    const QStringList installed = QPrinterInfo::availablePrinterNames();
    const QString pdf = QStringLiteral("In PDF-Datei drucken");
    // The built-in list is the installed printers with the PDF entry last; with none installed the
    // PDF entry is also the current printer.
    EXPECT_EQ(system.printerNames(), QStringList(installed) << pdf);
    if (installed.isEmpty()) {
        EXPECT_EQ(system.currentPrinter(), pdf);
    }

    QStringList suggested;
    QString chosen = dir.filePath(QStringLiteral("ausdruck"));
    // The chooser records the suggested path and answers with chosen, which a later step clears to
    // simulate cancelling.
    report::setPdfFileChooser([&](QWidget*, const QString& path) {
        suggested.append(path);
        return chosen;
    });
    const report::Document doc = threePages();
    report::PrintSettings settings;
    settings.showProgress = false;
    // An index equal to the installed count selects the PDF entry at the end of the list.
    settings.printerIndex = int(installed.size());
    EXPECT_EQ(report::printDocument(doc, settings), report::PrintOutcome::Printed);
    ASSERT_EQ(suggested.size(), 1);
    // The suggestion is named after the document's title plus ".pdf".
    EXPECT_EQ(QFileInfo(suggested[0]).fileName(), doc.title + QStringLiteral(".pdf"));
    // chosen had no extension, so finding the file under "ausdruck.pdf" shows the extension was
    // appended.
    QFile file(chosen + QStringLiteral(".pdf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the chosen name gets its .pdf";
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // At least three page objects, one for each of the three pages.
    EXPECT_GE(bytes.count("/Type /Page"), 3);

    // Cancelling the save dialog ends the print quietly.
    chosen.clear();
    // An empty answer from the chooser ends the print with Abort rather than a DbError, so no
    // error message is shown.
    EXPECT_THROW(report::printDocument(doc, settings), Abort);
    report::setPdfFileChooser({});

    // "Drucker einrichten" lists the PDF file as well.
    QStringList listed;
    // Drives the setup dialog once it is modal: it reads the "Drucker" list, picks its last entry
    // (the PDF file) and two "Exemplare", then accepts. This local printers shadows the fixture
    // member.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("Drucker"));
        ASSERT_NE(printers, nullptr);
        for (int i = 0; i < printers->count(); ++i)
            listed.append(printers->itemText(i));
        printers->setCurrentIndex(printers->count() - 1);
        dialog->findChild<QSpinBox*>(QStringLiteral("Exemplare"))->setValue(2);
        dialog->accept();
    });
    report::PrintSettings setup;
    EXPECT_TRUE(system.setupPrinter(nullptr, setup));
    EXPECT_EQ(listed, QStringList(installed) << pdf);
    EXPECT_EQ(setup.printerIndex, int(installed.size()));
    EXPECT_EQ(setup.copies, 2);
}

// A preview opens with the page filling the view's width, worked out once the
// view has its size; the zoom the user chooses holds for the next preview.
TEST_F(OutputTest, PreviewOpensAtPageWidthAndKeepsTheChosenZoom) {
    report::PrintSettings settings;
    const report::Document doc = threePages();
    // Returns the page widget's width and the viewport's width, whose difference tells how well
    // the page fills the view.
    auto pageAndView = [](report::ReportPreview& preview) {
        auto* scroll = preview.findChild<QScrollArea*>();
        return std::pair{scroll->widget()->width(), scroll->viewport()->width()};
    };
    {
        report::ReportPreview preview(doc, settings);
        preview.resize(1000, 700);
        preview.show();
        QApplication::processEvents();
        EXPECT_EQ(preview.zoomMode(), report::ReportPreview::Zoom::PageWidth);
        const auto [page, view] = pageAndView(preview);
        EXPECT_LE(page, view) << "no part of the page's width is cut off";
        // Within four pixels, which allows for rounding, so the page neither overflows nor shrinks
        // to a thumbnail.
        EXPECT_GE(page, view - 4) << "the page fills the width, no thumbnail";
        EXPECT_GT(preview.zoomFactor(), 0.5);
        EXPECT_FALSE(preview.findChild<QScrollArea*>()->horizontalScrollBar()->isVisible());

        // After a resize the page width is recomputed and the mode stays on page width.
        preview.resize(800, 600);
        QApplication::processEvents();
        const auto [smallerPage, smallerView] = pageAndView(preview);
        EXPECT_LE(smallerPage, smallerView);
        EXPECT_GE(smallerPage, smallerView - 4) << "the width follows the window";
        // Actual then ZoomIn leaves a factor of 1.25, which is remembered past the end of this
        // preview.
        preview.action(report::ReportPreview::Action::Actual)->trigger();
        preview.action(report::ReportPreview::Action::ZoomIn)->trigger();
    }
    report::ReportPreview next(doc, settings);
    next.resize(1000, 700);
    next.show();
    QApplication::processEvents();
    EXPECT_EQ(next.zoomMode(), report::ReportPreview::Zoom::Factor);
    // The next preview opens in Factor mode at that 1.25, not at page width.
    EXPECT_DOUBLE_EQ(next.zoomFactor(), 1.25) << "the user's zoom holds for the run";
}

// The caller waits until the preview is closed and gets back what the user set up.
TEST_F(OutputTest, ModalPreviewReturnsWhenClosed) {
    addCustomers(3);
    auto rep = makeReport(listDefinition());
    bool shown = false;
    // previewReport only returns once the modal preview closes, so the timer finds the preview as
    // the active modal widget and closes it.
    QTimer::singleShot(0, [&] {
        auto* preview = dynamic_cast<report::ReportPreview*>(QApplication::activeModalWidget());
        ASSERT_TRUE(preview);
        shown = true;
        EXPECT_EQ(preview->pageLabelText(), QStringLiteral("Seite 1 von 1"));
        preview->action(report::ReportPreview::Action::Setup)->trigger();
        preview->action(report::ReportPreview::Action::Close)->trigger();
    });
    report::previewReport(*rep);
    EXPECT_TRUE(shown);
    // The fake's setup chose three copies, and those end up in the report's own print settings
    // after the preview returns.
    EXPECT_EQ(rep->printSettings().copies, 3);
    EXPECT_EQ(printers->setups, 1);

    report::PrintSettings s;
    // An empty Document gives "Seite 0 von 0", and printing is disabled.
    report::ReportPreview empty(report::Document{}, s);
    EXPECT_EQ(empty.pageLabelText(), QStringLiteral("Seite 0 von 0"));
    EXPECT_FALSE(empty.action(report::ReportPreview::Action::Print)->isEnabled());
}

// A run of several prints into the PDF output asks for the file once and
// puts every document's pages into it in order; outside a run each print
// asks for its own file.
TEST_F(OutputTest, ARunOfPrintsSharesOnePdfFileAskedForOnce) {
    report::setPrinterSystem(nullptr);
    const int pdfIndex = int(QPrinterInfo::availablePrinterNames().size());
    int asked = 0;
    QString chosen = dir.filePath(QStringLiteral("lauf.pdf"));
    report::setPdfFileChooser([&](QWidget*, const QString&) {
        ++asked;
        return chosen;
    });
    const report::Document doc = threePages();
    // A landscape copy with transposed paper size checks that mixed orientations still go into the
    // same file.
    report::Document landscape = doc;
    landscape.landscape = true;
    landscape.paperMm = landscape.paperMm.transposed();
    report::PrintSettings settings;
    settings.showProgress = false;
    settings.printerIndex = pdfIndex;
    {
        report::PrintRun run;
        for (const report::Document* d :
             std::initializer_list<const report::Document*>{&doc, &landscape, &doc})
            EXPECT_EQ(report::printDocument(*d, settings), report::PrintOutcome::Printed);
        {
            // A nested run joins the outer one, so its print also lands in the same file and it
            // asks for no name.
            report::PrintRun inner; // joins the outer run
            EXPECT_EQ(report::printDocument(doc, settings), report::PrintOutcome::Printed);
            inner.finish();
        }
        run.finish();
    }
    EXPECT_EQ(asked, 1);
    QFile file(chosen);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    // The file is complete only once run.finish has closed it.
    EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF")) << "the file is complete";
    // "/Type /Pages" also contains "/Type /Page", so the page-tree nodes are subtracted; four
    // documents of three pages give 12.
    EXPECT_EQ(bytes.count("/Type /Page") - bytes.count("/Type /Pages"), int(4 * doc.pages.size()))
        << "every page of the four documents";

    // Without a run every print asks again.
    asked = 0;
    // Outside a run each print asks for its own file, which here are both the same path.
    report::printDocument(doc, settings);
    report::printDocument(doc, settings);
    EXPECT_EQ(asked, 2);
    report::setPdfFileChooser({});
}

// A cancelled file choice ends the run: nothing is printed and no later
// print of the run asks again. Real printers are not part of it.
TEST_F(OutputTest, ACancelledFileChoiceEndsTheRunAndPrintersPrintEachDocument) {
    report::setPrinterSystem(nullptr);
    const int pdfIndex = int(QPrinterInfo::availablePrinterNames().size());
    int asked = 0;
    // An empty answer stands for a cancelled file choice.
    report::setPdfFileChooser([&](QWidget*, const QString&) {
        ++asked;
        return QString();
    });
    const report::Document doc = threePages();
    report::PrintSettings settings;
    settings.showProgress = false;
    settings.printerIndex = pdfIndex;
    {
        report::PrintRun run;
        EXPECT_THROW(report::printDocument(doc, settings), Abort);
        // The run already ended, so this print throws Abort without asking again, and asked stays
        // at 1.
        EXPECT_THROW(report::printDocument(doc, settings), Abort);
        run.finish();
    }
    EXPECT_EQ(asked, 1);
    {
        // This run is never finished; a fresh run asks once more, making two.
        report::PrintRun next; // a new run asks again
        EXPECT_THROW(report::printDocument(doc, settings), Abort);
    }
    EXPECT_EQ(asked, 2);
    report::setPdfFileChooser({});

    // With the fake installed, a run does not merge printer jobs: each document gets its own
    // request.
    auto fake = std::make_unique<FakePrinters>(dir.path());
    FakePrinters* jobs = fake.get();
    report::setPrinterSystem(std::move(fake));
    settings.printerIndex = 0;
    {
        report::PrintRun run;
        report::printDocument(doc, settings);
        report::printDocument(doc, settings);
        run.finish();
    }
    EXPECT_EQ(jobs->requests.size(), 2u) << "a printer gets a job per document";
}

// A rich text becomes A4 pages with 20 mm margins; a long text runs onto
// further pages.
TEST_F(OutputTest, ARichTextBecomesPagesOfItsOwn) {
    QTextDocument text;
    // Two hundred lines are more than one A4 body holds, so the text needs at least two pages.
    text.setPlainText(QStringLiteral("Erinnerung\n").repeated(200));
    const report::Document doc = report::documentOfText(text);
    ASSERT_GE(doc.pages.size(), 2u);
    EXPECT_TRUE(doc.title.isEmpty());
    const auto& item = std::get<report::RichTextItem>(doc.pages[1].items.at(0));
    // The units are hundredths of a millimetre. A4's 21000 × 29700 less two 2000 margins gives a
    // 17000 by 25700 body. The second page starts at 25700 into the text, one body height down.
    EXPECT_EQ(item.rect, QRectF(2000, 2000, 17000, 25700));
    EXPECT_DOUBLE_EQ(item.docTop, 25700);
    const QImage first = report::renderPage(doc, 0, 72);
    int dark = 0;
    // The first line must darken the box 20–30 mm down and 20–50 mm across, inside the top-left
    // margin corner.
    for (int y = int(20 * 72 / 25.4); y < int(30 * 72 / 25.4); ++y)
        for (int x = int(20 * 72 / 25.4); x < int(50 * 72 / 25.4); ++x)
            dark += qGray(first.pixel(x, y)) < 128;
    EXPECT_GT(dark, 10) << "the first line sits inside the margins";
}
