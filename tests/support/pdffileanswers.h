#pragma once

#include "platform/errors.h"
#include "platform/report/printersystem.h"

#include <QPrinter>
#include <QString>
#include <QStringList>
#include <memory>

namespace printtest {

// A machine whose one output is the PDF file: every print asks for the file
// through the program's own choice (report::choosePdfFile), and the test
// answers that choice as the user answers the save dialog, with a file name
// or with cancel (an empty answer). Installed for its lifetime.
class PdfFileAnswers {
public:
    explicit PdfFileAnswers(QString answer = {}) : answer(std::move(answer)) {
        report::setPrinterSystem(std::make_unique<PdfOnly>());
        report::setPdfFileChooser([this](QWidget*, const QString& suggested) {
            asked.append(suggested);
            return this->answer;
        });
    }
    ~PdfFileAnswers() {
        report::setPdfFileChooser({});
        report::setPrinterSystem(nullptr);
    }
    PdfFileAnswers(const PdfFileAnswers&) = delete;
    PdfFileAnswers& operator=(const PdfFileAnswers&) = delete;

    QString answer;    // the file chosen; empty: the dialog is cancelled
    QStringList asked; // the names each choice suggested

private:
    class PdfOnly : public report::PrinterSystem {
    public:
        QStringList printerNames() override { return {report::pdfPrinterName()}; }
        QString currentPrinter() override { return report::pdfPrinterName(); }
        std::unique_ptr<QPrinter> openPrinter(const report::PrinterRequest& request) override {
            const QString file = report::choosePdfFile(nullptr, request.documentName);
            if (file.isEmpty())
                throw Abort{};
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(file);
            printer->setFullPage(true);
            return printer;
        }
        bool setupPrinter(QWidget*, report::PrintSettings&) override { return false; }
    };
};

} // namespace printtest
