#pragma once

#include "core/data/clientdbfixture.h"
#include "core/files/programdirs.h"
#include "core/framefixture.h"
#include "platform/report/bandlayout.h"
#include "platform/report/pagemodel.h"
#include "platform/report/printersystem.h"
#include "platform/report/reportreader.h"
#include "platform/sql/qtprinters.h"
#include "printing/printingsetup.h"
#include "support/testdirs.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTextDocument>
#include <vector>

namespace printingtest {

// The test report stands for the program's reports: it is of the class of a
// form type (48000 "Mengeneinheiten") and prints the units table.
inline QString testReportDir() {
    return testsupport::sourceDir() + QStringLiteral("/tests/printing/fixtures/reports");
}
inline constexpr int kTestFormType = 48000;

inline void registerTestReports() {
    static const bool done = [] {
        report::addReportDirectory(testReportDir());
        return true;
    }();
    Q_UNUSED(done);
}

// A printer list of the test's choosing.
class FakePrinters : public report::PrinterSystem {
public:
    FakePrinters(QStringList names, QString current)
        : m_names(std::move(names)), m_current(std::move(current)) {}
    QStringList printerNames() override { return m_names; }
    QString currentPrinter() override { return m_current; }
    std::unique_ptr<QPrinter> openPrinter(const report::PrinterRequest&) override {
        return nullptr;
    }
    bool setupPrinter(QWidget*, report::PrintSettings&) override { return false; }

private:
    QStringList m_names;
    QString m_current;
};

inline QByteArray cp1252(const QString& text) {
    QStringEncoder encode("windows-1252");
    return encode(text);
}

// The test reports, a recording presenter and two printers, "Laser" current.
class ReportFixture : public ::testing::Test {
protected:
    void SetUp() override {
        registerTestReports();
        m_previousPresenter = SetMessagePresenter(&presenter);
        report::setPrinterSystem(std::make_unique<FakePrinters>(
            QStringList{QStringLiteral("Tinte"), QStringLiteral("Laser")},
            QStringLiteral("Laser")));
    }
    void TearDown() override {
        report::setPrinterSystem(nullptr);
        SetMessagePresenter(m_previousPresenter);
    }

    QTemporaryDir dir;
    frametest::RecordingPresenter presenter;

private:
    MessagePresenter* m_previousPresenter = nullptr;
};

// Which reports a printing test prints with: the test reports, or the
// program's own (the two share a class name: a process takes one of them).
enum class ReportsOf { Tests, Program };

// A client database with the layout directory in the test's directory, the
// test reports (or the program's) registered and two printers, "Laser"
// current.
class PrintingDbFixture : public datatest::ClientDbFixture {
protected:
    explicit PrintingDbFixture(ReportsOf reports = ReportsOf::Tests) : m_reports(reports) {}
    void SetUp() override {
        ClientDbFixture::SetUp();
        if (m_reports == ReportsOf::Tests)
            registerTestReports();
        else
            InitPrinting();
        m_savedQrfd = QrfdDir;
        QrfdDir = path(QStringLiteral("QRFD0001/"));
        QDir().mkpath(QrfdDir);
        report::setPrinterSystem(std::make_unique<FakePrinters>(
            QStringList{QStringLiteral("Tinte"), QStringLiteral("Laser")},
            QStringLiteral("Laser")));
    }
    void TearDown() override {
        report::setPrinterSystem(nullptr);
        QrfdDir = m_savedQrfd;
        ClientDbFixture::TearDown();
    }

    void writeLayout(const QString& name, const QString& text) {
        QFile file(QrfdDir + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(cp1252(text));
    }
    void addForm(int id, int type, const QString& comment, const QVariant& protect = false) {
        addRow(QStringLiteral("QrFrmDef.DB"), {{QStringLiteral("QF_ID"), id},
                                               {QStringLiteral("Q_FormType"), type},
                                               {QStringLiteral("Q_Protect"), protect},
                                               {QStringLiteral("Q_Comment"), comment}});
    }

private:
    ReportsOf m_reports;
    QString m_savedQrfd;
};

} // namespace printingtest

namespace papertest {

// A text or a rich-text slice as it stands on the paper, in its box.
struct PaperText {
    QString text;
    QRectF rect;
    bool cut = false; // wider than its box: the paper shows only part of it
};

inline std::vector<PaperText> paperTexts(const report::Page& page) {
    std::vector<PaperText> out;
    for (const report::PageItem& item : page.items) {
        if (const auto* t = std::get_if<report::TextItem>(&item)) {
            const QFontMetricsF metrics(report::pageFont(t->font));
            if (!t->text.trimmed().isEmpty())
                out.push_back(
                    {t->text, t->rect, metrics.horizontalAdvance(t->text) > t->rect.width() + 1});
        } else if (const auto* r = std::get_if<report::RichTextItem>(&item)) {
            const QString text = r->document ? r->document->toPlainText() : QString();
            if (!text.trimmed().isEmpty())
                out.push_back({text, r->rect, false});
        }
    }
    return out;
}

// The first text on the paper that reads `text`; nullptr when there is none.
inline const PaperText* findText(const std::vector<PaperText>& texts, const QString& text) {
    for (const PaperText& t : texts)
        if (t.text == text)
            return &t;
    return nullptr;
}

// "a | b" for every two texts whose boxes cover one another.
inline QStringList overlaps(const std::vector<PaperText>& texts) {
    QStringList found;
    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = i + 1; j < texts.size(); ++j) {
            const QRectF both = texts[i].rect.intersected(texts[j].rect);
            if (both.width() > 1 && both.height() > 1)
                found << texts[i].text + QStringLiteral(" | ") + texts[j].text;
        }
    return found;
}

// Whether the value stands below the caption, in its column.
inline bool standsUnder(const PaperText& caption, const PaperText& value) {
    return value.rect.top() > caption.rect.top() && value.rect.left() < caption.rect.right() &&
           caption.rect.left() < value.rect.right();
}

} // namespace papertest
