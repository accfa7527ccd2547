/*
 * Paints report pages onto QPrinter devices, either as a job of their own or appended to a PDF
 * file that a PrintRun shares. printDocument chooses the path. Inside a run and for the PDF
 * printer it hands the document to printIntoRun, which opens the shared RunFile on first use and
 * keeps it in the process-wide RunState. Otherwise it opens, paints and ends a printer of its own.
 * Progress shows the optional dialog and reports a cancel before each page, while PrintRun counts
 * nesting in RunState so that only the outermost run closes the file.
 */
#include "platform/report/printjob.h"

#include "platform/errors.h"
#include "platform/report/pagemodel.h"
#include "platform/report/pagerenderer.h"
#include "platform/report/printersystem.h"
#include "platform/report/report.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QPageLayout>
#include <QPainter>
#include <QProgressDialog>
#include <QTextDocument>

namespace report {
namespace {

// One German refusal text for every failure to open a printer, start a page or finish the job.
QString refusedText(const QString& printerName) {
    return QStringLiteral("Der Drucker \"%1\" hat den Druckauftrag abgelehnt.").arg(printerName);
}

// The PDF file a run shares, open from its first page to the run's end.
struct RunFile {
    // Declared before the painter, so it is destroyed after it and outlives the painter that draws
    // on it.
    std::unique_ptr<QPrinter> printer;
    QPainter painter;
    // Orientation of the last page painted, compared with each later document's request.
    bool landscape = false;
    // Zero means the next page is the file's first, which needs no newPage.
    int pages = 0;
};

struct RunState {
    // Number of live PrintRun objects; above zero a PDF print joins the shared file.
    int depth = 0;
    bool cancelled = false; // the file choice was cancelled: the run prints nothing more
    std::unique_ptr<RunFile> file;
};

// A function-local static, so nested and separate PrintRun objects all see one file and one
// cancelled flag.
RunState& runState() {
    static RunState state;
    return state;
}

// Ends the file; false when it could not be completed.
bool closeRunFile(RunState& state) {
    // The file is moved out first, so the state holds no file afterwards even when ending fails;
    // no open file counts as success.
    std::unique_ptr<RunFile> file = std::move(state.file);
    if (!file)
        return true;
    const bool ended = file->painter.end();
    return ended && file->printer->printerState() != QPrinter::Error;
}

class Progress {
public:
    // Without showProgress no dialog exists and page() answers true for every page.
    Progress(const PrintSettings& settings, int pages, QWidget* parent) : m_pages(pages) {
        if (!settings.showProgress)
            return;
        // Auto-close and auto-reset are off, so reaching the maximum in done() neither hides nor
        // resets the dialog. A minimum duration of zero shows it at once.
        m_dialog = std::make_unique<QProgressDialog>(QString(), QStringLiteral("Abbrechen"), 0,
                                                     pages, parent);
        m_dialog->setWindowTitle(QStringLiteral("Druckfortschritt"));
        m_dialog->setWindowModality(Qt::ApplicationModal);
        m_dialog->setMinimumDuration(0);
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
        m_dialog->show();
    }
    // False when the user cancelled before page i.
    bool page(int i) {
        if (!m_dialog)
            return true;
        m_dialog->setLabelText(
            QStringLiteral("Seite %1 von %2 wird gedruckt ...").arg(i + 1).arg(m_pages));
        m_dialog->setValue(i);
        // Lets the dialog repaint and take a click on Abbrechen before wasCanceled is asked;
        // without it a cancel would go unseen while pages are painted.
        QCoreApplication::processEvents();
        return !m_dialog->wasCanceled();
    }
    void done() {
        if (m_dialog)
            m_dialog->setValue(m_pages);
    }

private:
    std::unique_ptr<QProgressDialog> m_dialog;
    int m_pages = 0;
};

// The document's pages behind those the run's file holds. A cancel in the
// progress window ends this document; the pages before stay, as on paper.
PrintOutcome printIntoRun(RunState& state, const Document& document, const PrinterRequest& request,
                          const PrintSettings& settings, QWidget* parent) {
    // After a cancelled file choice, every later document of the run fails at once, without
    // opening a printer again.
    if (state.cancelled)
        throw Abort{};
    const QString refused = refusedText(request.printerName);
    if (!state.file) {
        std::unique_ptr<QPrinter> printer;
        try {
            printer = printerSystem().openPrinter(request);
        } catch (const Abort&) {
            // The flag is set before rethrowing, so the next document of the run takes the early
            // exit above.
            state.cancelled = true;
            throw;
        }
        if (!printer)
            throw DbError(refused);
        auto file = std::make_unique<RunFile>();
        file->printer = std::move(printer);
        file->landscape = request.landscape;
        // The painter stays begun inside the RunFile until the run closes it, so later documents
        // paint into the same file.
        if (!file->painter.begin(file->printer.get()))
            throw DbError(refused);
        state.file = std::move(file);
    }
    RunFile& file = *state.file;
    const int pages = int(document.pages.size());
    Progress progress(settings, pages, parent);
    for (int i = 0; i < pages; ++i) {
        // A cancel here returns with the file still open and its earlier pages kept, and later
        // documents of the run can still be added.
        if (!progress.page(i))
            return PrintOutcome::Cancelled;
        // Only pages after the file's first need newPage, because beginning the painter already
        // provides the first page.
        if (file.pages > 0) {
            // A page takes the orientation of its document.
            if (file.landscape != request.landscape) {
                // The orientation is changed before newPage, so that the new page takes it.
                file.printer->setPageOrientation(request.landscape ? QPageLayout::Landscape
                                                                   : QPageLayout::Portrait);
                file.landscape = request.landscape;
            }
            if (!file.printer->newPage())
                throw DbError(refused);
        }
        paintPage(file.painter, document, i, file.printer->resolution());
        ++file.pages;
    }
    progress.done();
    return PrintOutcome::Printed;
}

} // namespace

PrintOutcome printDocument(const Document& document, const PrintSettings& settings,
                           QWidget* parent) {
    PrinterSystem& system = printerSystem();
    const PrinterRequest request =
        printerRequest(settings, document.title, document.landscape, system);
    const QString refused = refusedText(request.printerName);
    // An empty document opens no printer, so it brings up no dialog and no file choice.
    if (document.pages.empty())
        return PrintOutcome::Printed;
    RunState& state = runState();
    // Only the PDF printer joins a run; a real printer gets its own job below, even inside a run.
    if (state.depth > 0 && request.printerName == pdfPrinterName())
        return printIntoRun(state, document, request, settings, parent);
    std::unique_ptr<QPrinter> printer = system.openPrinter(request);
    if (!printer)
        throw DbError(refused);

    const int pages = int(document.pages.size());
    Progress progress(settings, pages, parent);
    QPainter painter;
    if (!painter.begin(printer.get()))
        throw DbError(refused);
    for (int i = 0; i < pages; ++i) {
        if (!progress.page(i)) {
            // abort() discards the whole job, unlike a cancel in a shared PDF file, which keeps
            // the pages painted so far.
            printer->abort();
            painter.end();
            return PrintOutcome::Cancelled;
        }
        if (i > 0 && !printer->newPage()) {
            // The painter is ended before throwing, so the printer is not destroyed with a painter
            // still active on it.
            painter.end();
            throw DbError(refused);
        }
        paintPage(painter, document, i, printer->resolution());
    }
    // Ending the painter completes the job; a printer left in the Error state counts as refused as
    // well.
    if (!painter.end() || printer->printerState() == QPrinter::Error)
        throw DbError(refused);
    progress.done();
    return PrintOutcome::Printed;
}

Document documentOfText(const QTextDocument& text) {
    constexpr double margin = 20 * kUnitsPerMm;
    Document document;
    const QSizeF paper = document.paperUnits();
    const QSizeF body(paper.width() - 2 * margin, paper.height() - 2 * margin);
    // One clone, laid out once and shared by every page item. With a body height of h, page i
    // shows the layout from i × h, so the third page starts at 2h.
    std::shared_ptr<QTextDocument> copy(text.clone());
    copy->documentLayout()->setPaintDevice(layoutDevice());
    // The 20 mm are already in the item's rectangle, so the layout must add no margin of its own.
    copy->setDocumentMargin(0);
    // With a page height the layout moves a line that would cross a page
    // border onto the next page.
    copy->setPageSize(body);
    // At least one page, so an empty text still gives a blank page.
    const int pages = std::max(1, copy->pageCount());
    for (int i = 0; i < pages; ++i) {
        Page page;
        page.items.push_back(
            RichTextItem{QRectF(QPointF(margin, margin), body), copy, i * body.height()});
        document.pages.push_back(std::move(page));
    }
    return document;
}

PrintRun::PrintRun() : m_outermost(runState().depth == 0) {
    ++runState().depth;
}

PrintRun::~PrintRun() {
    RunState& state = runState();
    // Every run lowers the count, but only the outermost closes the file and clears the cancelled
    // flag, so the next run can ask for a file again.
    --state.depth;
    if (!m_outermost)
        return;
    // An error is on its way already; the pages so far stay in the file.
    closeRunFile(state);
    state.cancelled = false;
}

void PrintRun::finish() {
    if (!m_outermost)
        return;
    RunState& state = runState();
    // After this the state holds no file, so the destructor's close finds nothing left to do.
    if (!closeRunFile(state))
        throw DbError(refusedText(pdfPrinterName()));
}

} // namespace report
