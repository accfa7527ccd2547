#pragma once

// Sends finished pages to a printer of the printer system, with the progress
// window "Druckfortschritt" unless the settings switch it off.

class QTextDocument;
class QWidget;

namespace report {

struct Document;
struct PrintSettings;

enum class PrintOutcome { Printed, Cancelled };

// A printer that refuses the job raises DbError with a German message; a job
// the user cancels in the progress window is aborted and reported as such.
// Inside a PrintRun a document for the PDF output joins the run's file.
PrintOutcome printDocument(const Document& document, const PrintSettings& settings,
                           QWidget* parent = nullptr);

// A rich text on A4 pages with margins of 20 mm, as a document of its own
// (empty title) for printDocument.
Document documentOfText(const QTextDocument& text);

// Several prints the user started as one (the daily lists of a range, a
// batch of invoices or delivery notes). While the outermost run lives, the
// documents that go to the PDF output share one file: the first asks for
// its name, every further one adds its pages behind those before, and the
// file is complete when the run ends. A cancelled file choice ends the run:
// that print and every later one of the run raise Abort without asking
// again. Documents for a real printer are printed as without a run, each a
// job of its own that asks nothing. An inner run joins the outer one.
class PrintRun {
public:
    PrintRun();
    ~PrintRun(); // completes the file quietly on an error path
    PrintRun(const PrintRun&) = delete;
    PrintRun& operator=(const PrintRun&) = delete;

    // Completes the shared file now; raises DbError when it cannot be written.
    // Nothing for an inner run or a run that wrote nothing.
    void finish();

private:
    bool m_outermost = false;
};

} // namespace report
