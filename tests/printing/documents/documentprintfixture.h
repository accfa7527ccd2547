/*
 * Sets up a test client whose document prints are captured as pages instead of going to a printer,
 * plus helpers to fill document tables and write layouts. SetUp points the layout and program
 * directories into the test client's path and installs a fake printer list. It also replaces the
 * report output with a callback that calls spyOn, paginates the report, and keeps the recorded
 * texts in `printed` and the pages in `paper`. A test fills heads and lines with addHead/addLines,
 * may write a layout with writeLayoutOf, calls a print entry point, then queries `printed` with
 * of, items, find or has. The spy is installed before pagination because it only records while
 * that pass runs. TearDown puts back every swapped global.
 */
#pragma once

#include "core/data/clientdbfixture.h"
#include "core/data/worktables/layoutfiles.h"
#include "core/data/worktables/reportsource.h"
#include "core/files/programdirs.h"
#include "core/settings/settingsfiles.h"
#include "core/values/money.h"
#include "platform/report/paginator.h"
#include "platform/report/report.h"
#include "platform/report/runcontext.h"
#include "platform/richtext/rtf.h"
#include "platform/table/table.h"
#include "printing/companylogo.h"
#include "printing/documents/documentreport.h"
#include "printing/forms/layoutfile.h"
#include "printing/forms/reportentry.h"
#include "printing/printingfixture.h"
#include "printing/printingsetup.h"

#include <QDir>
#include <QFile>
#include <QTextCursor>
#include <QTextDocument>
#include <functional>

namespace docprint {

using namespace Qt::StringLiterals;

// One text a control printed, told apart by the control's box.
struct PrintedText {
    // Name of the control whose print step produced this text; the queries below match on it.
    QString control;
    QString text;
    report::FontSpec font;
    double y = 0;
};

// Texts recorded on one page; a page with pageNumber n is stored at index n - 1.
struct PrintedPage {
    std::vector<PrintedText> texts;
    std::vector<PrintedText> rich; // the plain text of rich-text slices, font of the first char
};

// The record of one paginated output. `pages` only grows to the highest page on which an enabled
// control printed, while pageCount comes from the paginated document, so the two can differ.
struct Printed {
    std::vector<PrintedPage> pages;
    int pageCount = 0;
    bool preview = false;

    // The texts of a control (on one page, or on all for -1), in print order.
    QStringList of(const QString& control, int page = -1) const {
        QStringList out;
        for (size_t p = 0; p < pages.size(); ++p) {
            // `page` is 0-based here, unlike the report's 1-based pageNumber.
            if (page >= 0 && size_t(page) != p)
                continue;
            // Within a page, all plain texts come before all rich-text slices, so the result is
            // not interleaved between the two kinds.
            for (const PrintedText& t : pages[p].texts)
                if (t.control == control)
                    out.append(t.text);
            for (const PrintedText& t : pages[p].rich)
                if (t.control == control)
                    out.append(t.text);
        }
        return out;
    }
    // What a control printed, with its fonts.
    std::vector<PrintedText> items(const QString& control, int page = -1) const {
        std::vector<PrintedText> out;
        for (size_t p = 0; p < pages.size(); ++p) {
            if (page >= 0 && size_t(page) != p)
                continue;
            for (const PrintedText& t : pages[p].texts)
                if (t.control == control)
                    out.push_back(t);
        }
        return out;
    }
    // Returns the first plain text equal to `text`, or else the first rich slice containing it; on
    // each page plain texts are tried first. The pointer points into `pages` and is valid only
    // while this Printed is unchanged.
    const PrintedText* find(const QString& text, int page = -1) const {
        for (size_t p = 0; p < pages.size(); ++p) {
            if (page >= 0 && size_t(page) != p)
                continue;
            for (const PrintedText& t : pages[p].texts)
                if (t.text == text)
                    return &t;
            for (const PrintedText& t : pages[p].rich)
                if (t.text.contains(text))
                    return &t;
        }
        return nullptr;
    }
    bool has(const QString& text, int page = -1) const { return find(text, page) != nullptr; }
};

// Records what every enabled control prints, after the control's own print
// step, by wrapping each control's print hook in a recording one.
inline std::shared_ptr<Printed> spyOn(report::Report& rep) {
    auto out = std::make_shared<Printed>();
    // This changes the report's definition: each printable control's onPrint becomes "Spy <name>".
    // A second spyOn on the same report copies the first spy as its `original`, so the two spies
    // chain.
    for (report::Component& c : rep.def().components) {
        // Only printable classes get a recording hook; bands and other components are left
        // untouched.
        if (!report::isPrintable(c.cls))
            continue;
        report::Hooks::PrintHook original;
        // A control with no registered hook keeps an empty `original`, which the wrapper skips.
        if (const auto* hook = rep.hooks().print(c.onPrint))
            original = *hook;
        const bool rich = c.cls == report::ComponentClass::DBRichText ||
                          c.cls == report::ComponentClass::RichText;
        c.onPrint = u"Spy "_s + c.name;
        rep.hooks().onPrint(
            c.onPrint, [out, original, rich](report::RunContext& ctx, report::ControlPrint& p) {
                // The control's own step runs first, so the record holds the text, font and print
                // flag as that step left them.
                if (original)
                    original(ctx, p);
                // A report that counts its pages runs once to count them first.
                if (!p.print || ctx.countingPass())
                    return;
                // pageNumber is 1-based, and values below 1 are filed on page 1. Example:
                // pageNumber 3 resizes `pages` to 3 and appends to pages[2].
                const size_t page = size_t(std::max(1, ctx.pageNumber()));
                if (out->pages.size() < page)
                    out->pages.resize(page);
                PrintedText t{p.control.name, p.text, p.font, 0};
                if (rich) {
                    // A RichText control holds its RTF in the caption and a DB-bound one in its
                    // value. Both are reduced to plain text from their Latin-1 bytes.
                    t.text = p.control.cls == report::ComponentClass::RichText
                                 ? richtext::plainTextOfRtf(p.control.caption.toLatin1())
                                 : richtext::plainTextOfRtf(p.value.toString().toLatin1());
                    out->pages[page - 1].rich.push_back(t);
                } else {
                    out->pages[page - 1].texts.push_back(t);
                }
            });
    }
    return out;
}

// A client with the program's document forms, its own program and layout
// directories, and every print captured as pages instead of printed.
class DocumentPrintFixture : public datatest::ClientDbFixture {
protected:
    // The order matters: the base client comes first, printing is initialised before the
    // directories change, and Partopt is reread only after ProgramDir points at the test
    // directory.
    void SetUp() override {
        ClientDbFixture::SetUp();
        InitPrinting();
        // The global layout directory is saved here and restored in TearDown, so later tests see
        // the normal one again.
        m_savedQrfd = QrfdDir;
        QrfdDir = path(u"QRFD0001/"_s);
        QDir().mkpath(QrfdDir);
        report::setPrinterSystem(
            std::make_unique<printingtest::FakePrinters>(QStringList{u"Laser"_s}, u"Laser"_s));
        m_savedProgramDir = ProgramDir;
        ProgramDir = path(u"Programm/"_s);
        QDir().mkpath(ProgramDir);
        ReadPartopt();
        // Clears the copy-mark setting and the logo loader; tests that need them install their
        // own.
        SetKopieVermerkSource(nullptr);
        SetFirmenLogoLoader(nullptr);
        // The previous output is kept so TearDown can reinstall it. Each output bumps `outputs`,
        // so a test can tell whether and how often a print went out.
        m_previousOutput = SetReportOutput([this](report::Report& rep, bool preview, QWidget*) {
            ++outputs;
            // The spy must wrap the hooks before paginate, because it records only during that
            // run.
            const std::shared_ptr<Printed> spy = spyOn(rep);
            paper = report::paginate(rep);
            printed = *spy;
            // Page count of the paginated document, not of the recorded pages.
            printed.pageCount = int(paper.pages.size());
            printed.preview = preview;
            // Runs after the record is stored, so a hook that throws, or that paginates again,
            // still leaves `printed` and `paper` from this output.
            if (afterOutput)
                afterOutput(rep);
        });
        // The first company record gets a letterhead, a sender line and a footer. Invoice tests
        // expect the footer text on the paper.
        auto firma = open(u"Firmen.DB"_s);
        firma->first();
        firma->edit();
        firma->field(u"F_REBriefkopf"_s).setValue(u"Hausmeisterdienst Sauber GmbH"_s);
        firma->field(u"F_AbsenderZeileRg"_s)
            .setValue(u"Sauber GmbH · Hauptstr. 1 · 12345 Musterstadt"_s);
        firma->field(u"F_REBrieffussRg"_s).setValue(u"Bank: Sparkasse Musterstadt"_s);
        firma->post();
    }
    // The globals are restored in reverse order of SetUp. Partopt is reread after ProgramDir is
    // back, so the client's own file applies again.
    void TearDown() override {
        SetReportOutput(m_previousOutput);
        SetKopieVermerkSource(nullptr);
        SetFirmenLogoLoader(nullptr);
        ProgramDir = m_savedProgramDir;
        ReadPartopt();
        report::setPrinterSystem(nullptr);
        QrfdDir = m_savedQrfd;
        ClientDbFixture::TearDown();
    }

    // A head with the usual object address; `values` add or replace fields.
    void addHead(const QString& table, int id, const QString& nr,
                 QList<std::pair<QString, QVariant>> values = {},
                 const QString& alias = u"LumoDB"_s) {
        // Base values: printed 2024-03-15, created 2024-03-01, net 100, VAT 19, gross 119,
        // customer 100 and object 500 with a fixed address.
        auto t = open(table, alias);
        t->append();
        const QList<std::pair<QString, QVariant>> base = {
            {u"R_ID"_s, id},
            {u"R_Nr"_s, nr},
            {u"R_DatumDruck"_s, QDate(2024, 3, 15)},
            {u"R_DatumErstell"_s, QDate(2024, 3, 1)},
            {u"R_Jahr"_s, 2024},
            {u"R_KundenNr"_s, 100},
            {u"R_ObjektNr"_s, 500},
            {u"R_OMatch"_s, u"Wohnanlage Lindenhof"_s},
            {u"R_OName1"_s, u"Wohnanlage Lindenhof"_s},
            {u"R_OStrasse"_s, u"Lindenweg 7"_s},
            {u"R_OPlz"_s, u"12345"_s},
            {u"R_OOrt"_s, u"Musterstadt"_s},
            {u"R_Netto"_s, 100.0},
            {u"R_Mwst"_s, 19.0},
            {u"R_Brutto"_s, 119.0},
        };
        // findField skips fields a table lacks, so the same base list fits every head table of
        // every form.
        for (const auto& [field, value] : base)
            if (table::Field* f = t->findField(field))
                f->setValue(value);
        // `values` are set after the base and through field(), so they replace base values. Each
        // named field must exist in the table.
        for (const auto& [field, value] : values)
            t->field(field).setValue(value);
        t->post();
    }

    // One document line. Position numbers go in steps of 1000000; the invoice tests expect 1000000
    // to print as "1". `kind` is a QVariant so a test can store a null kind.
    struct Line {
        int posNr = 1000000;
        QVariant kind = 0;
        QString text;
        double menge = 1;
        double epreis = 0;
        double netto = 0;
        int mwstKz = 1;
        QList<std::pair<QString, QVariant>> values = {};
    };
    void addLines(const QString& table, int headId, const QList<Line>& lines,
                  const QString& alias = u"LumoDB"_s) {
        auto t = open(table, alias);
        for (const Line& l : lines) {
            t->append();
            // S_ID comes from one fixture-wide counter, so line ids stay distinct across tables
            // and calls.
            t->field(u"S_ID"_s).setValue(++m_lineId);
            t->field(u"S_Ref"_s).setValue(headId);
            // VAT code 1 gives 19 %, 2 gives 7 %, and any other code gives 0 %. Example: netto 50
            // with code 1 gives VAT 9.5 and gross 59.5.
            const double rate = l.mwstKz == 1 ? 19.0 : l.mwstKz == 2 ? 7.0 : 0.0;
            const QList<std::pair<QString, QVariant>> base = {
                {u"S_PosNr"_s, l.posNr},
                {u"S_PosArt"_s, l.kind},
                {u"S_Text"_s, l.text},
                {u"S_Kurztext"_s, l.text.left(20)},
                {u"S_Menge"_s, l.menge},
                {u"S_MengBez"_s, u"Std"_s},
                {u"S_EPreis"_s, l.epreis},
                {u"S_Netto"_s, l.netto},
                {u"S_MwstKz"_s, l.mwstKz},
                {u"S_Mwst"_s, rate},
                {u"S_MwstBetrag"_s, l.netto * rate / 100},
                {u"S_Brutto"_s, l.netto * (100 + rate) / 100},
            };
            for (const auto& [field, value] : base)
                if (table::Field* f = t->findField(field))
                    f->setValue(value);
            // Per-line overrides come last, so they can blank S_Text or set a short text of their
            // own.
            for (const auto& [field, value] : l.values)
                t->field(field).setValue(value);
            t->post();
        }
    }

    // The layout file of a user form: the designed layout of the class with
    // the change applied, written as the designer writes it.
    QString writeLayoutOf(int formId, const QString& reportClass,
                          const std::function<void(report::Report&)>& change) {
        // Starts from the class's designed layout, applies `change`, and writes it to the
        // user-form file of `formId`. The returned path is what the print entry points take as
        // their layout.
        auto rep = report::Report::create(reportClass);
        change(*rep);
        const QString file = LayoutFilePath(formId);
        QFile out(file);
        // EXPECT rather than ASSERT, since gtest's ASSERT macros only work in functions returning
        // void.
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(WriteFormLayout(*rep, u"Test"_s, PrinterOptionValues{}));
        return file;
    }
    // Builds a layout change that switches the named components on or off.
    static std::function<void(report::Report&)> enable(const QStringList& names, bool on = true) {
        return [names, on](report::Report& rep) {
            for (const QString& n : names)
                rep.component(n).enabled = on;
        };
    }

    // "Partopt.txt" naming the kinds N, A, B, T, Z with the amount texts of kinds 2 and 1.
    void usePartoptTexts() {
        // ReadPartopt must run again so the new file takes effect for the next print.
        writeProgramFile(u"Partopt.txt"_s, u"N;A;B;T;Z;bei Bedarf;Alternativ"_s);
        ReadPartopt();
    }
    static QString money(double amount) { return FormatMoney(1, amount); }

    // Writes raw text, encoded by the cp1252 helper, into the layout directory; the ASSERT ends
    // the test if the file cannot be opened.
    void writeLayoutFile(const QString& name, const QString& text) {
        QFile f(QrfdDir + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(printingtest::cp1252(text));
    }
    void writeProgramFile(const QString& name, const QString& text) {
        QFile f(ProgramDir + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(printingtest::cp1252(text));
    }

    // Replaced by each output, so it always describes the last one.
    Printed printed;
    report::Document paper; // the pages of the last output
    // Counts outputs since the test reset it; tests set it to 0 before each print they count.
    int outputs = 0;
    // Called with the report after each output has been recorded and paginated.
    std::function<void(report::Report&)> afterOutput;

private:
    QString m_savedProgramDir;
    QString m_savedQrfd;
    ReportOutput m_previousOutput;
    // Last line id handed out by addLines.
    int m_lineId = 0;
};

} // namespace docprint
