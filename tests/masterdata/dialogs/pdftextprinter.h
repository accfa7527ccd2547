#pragma once

#include "core/rights/rightsfile.h"
#include "masterdata/dialogs/rtfeditor.h"

#include <QPrinter>
#include <QString>
#include <memory>

namespace rtftest {

// While it lives, "Text drucken" of the text editors prints into the PDF
// file `pdf` in place of the print dialog, and counts the printers asked for.
class PdfTextPrinter {
public:
    explicit PdfTextPrinter(QString pdf) : pdf(std::move(pdf)) {
        m_previous = SetRtfPrinterChooser([this](QWidget*) {
            ++asked;
            auto printer = std::make_unique<QPrinter>();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(this->pdf);
            return printer;
        });
    }
    ~PdfTextPrinter() { SetRtfPrinterChooser(std::move(m_previous)); }
    PdfTextPrinter(const PdfTextPrinter&) = delete;
    PdfTextPrinter& operator=(const PdfTextPrinter&) = delete;

    const QString pdf;
    int asked = 0;

private:
    RtfPrinterChooser m_previous;
};

// Users of the text's function: who may print it.
struct TextPrintUser {
    const char* user;
    quint8 rights;
    bool prints;
};
inline constexpr TextPrintUser kTextPrintUsers[] = {
    {"ansehen", rbView, false},
    {"ansehen und ändern", rbView | rbEdit, false},
    {"ansehen und drucken", rbView | rbPrint, true}};

} // namespace rtftest
