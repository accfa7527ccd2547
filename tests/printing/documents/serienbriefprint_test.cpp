/*
 * Tests the serial letter print, PrintSerienbrief(preview, letter file, layout). SetUp fills the
 * company record with sender line, letterhead and footers, adds two addresses and opens the data
 * module. It writes an RTF letter file and installs a report output hook. For each print, the hook
 * counts outputs, runs onOutput, paginates the report into the Letter out and may write a PDF.
 * Tests position the address table with onAddress before printing and then inspect out and
 * outputs. TearDown restores the previous hook and logo loader before the data module and base
 * fixture go.
 */
#include "core/data/datamodule.h"
#include "platform/errors.h"
#include "platform/report/paginator.h"
#include "platform/report/report.h"
#include "platform/report/reportoutput.h"
#include "platform/richtext/rtf.h"
#include "platform/table/table.h"
#include "printing/companylogo.h"
#include "printing/documents/serienbriefprint.h"
#include "printing/forms/basereport.h"
#include "printing/forms/layoutsave.h"
#include "printing/forms/reportentry.h"
#include "printing/printingfixture.h"
#include "printing/printingsetup.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// What one output of the letter held: its texts, pictures, rich texts and
// the state of the logo control, page by page.
struct Letter {
    // Preview flag, progress setting and logo control state as they were at output time.
    bool preview = false;
    bool progress = true;
    bool logoEnabled = false;
    QList<QStringList> texts; // per page
    QList<QImage> images;
    // Only slices starting at docTop 0 are kept, so a rich text split over several pages is stored
    // once.
    QList<std::shared_ptr<QTextDocument>> richTexts; // first slice of each
    // One entry per page: the plain text of every rich text slice on it, each followed by a
    // newline.
    QStringList richPages;                           // the rich texts' plain text per page
};

QString plainOf(const report::RichTextItem& item) {
    return item.document->toPlainText();
}

class SerienbriefPrintTest : public printingtest::PrintingDbFixture {
protected:
    // Builds the fixture on the program's shipped reports.
    SerienbriefPrintTest() : PrintingDbFixture(printingtest::ReportsOf::Program) {}
    void SetUp() override {
        PrintingDbFixture::SetUp();
        {
            // The new client's one company record.
            auto firma = open(u"Firmen.DB"_s);
            ASSERT_FALSE(firma->isEmpty());
            firma->first();
            firma->edit();
            firma->field(u"F_AbsenderZeileRg"_s)
                .setValue(u"Hausdienst Weiß · Ring 1 · 50667 Köln"_s);
            firma->field(u"F_REBriefkopf"_s).setValue(rtf(u"Hausdienst Weiß GmbH"_s));
            firma->field(u"F_REBrieffussRg"_s)
                .setValue(rtf(u"Sparkasse Köln · Fußzeile Rechnung"_s));
            firma->field(u"F_REBrieffussKA"_s).setValue(rtf(u"Fußzeile Kontrolle"_s));
            firma->post();
        }
        addAdress(1, 1, u"Erika Mustermann"_s, u"Sehr geehrte Frau Mustermann,"_s);
        addAdress(2, 2, u"Jürgen Größer"_s, u"Sehr geehrter Herr Größer,"_s);
        dm = std::make_unique<TDataModule1>();
        dm->DataModuleCreate();
        adress().open();
        letter = path(u"Brief.rtf"_s);
        writeLetter(letter);
        // The previous hook is kept for TearDown. outputs is raised before onOutput runs, so a
        // nested call made from onOutput can measure its own outputs.
        m_previous = SetReportOutput([this](report::Report& rep, bool preview, QWidget*) {
            ++outputs;
            if (onOutput)
                onOutput();
            out = capture(rep, preview);
            if (!pdfFile.isEmpty())
                report::writeReportPdf(rep, pdfFile);
        });
    }
    void TearDown() override {
        // Restores the hook and clears the logo loader one test sets, then releases the data
        // module before the base fixture's teardown.
        SetReportOutput(m_previous);
        SetFirmenLogoLoader({});
        dm.reset();
        PrintingDbFixture::TearDown();
    }

    static QString rtf(const QString& text) {
        // The RTF bytes are taken as Latin-1 so they can be stored as the text field values.
        return QString::fromLatin1(richtext::rtfFromPlainText(text));
    }
    // Number 2 gives "Haus 2", "Lindenstraße 2" and postcode "50662", the values the print tests
    // look for.
    void addAdress(int id, int nr, const QString& name, const QString& salutation) {
        addRow(u"Adress.DB"_s, {{u"A_ID"_s, id},
                                {u"A_Nr"_s, nr},
                                {u"A_Name1"_s, name},
                                {u"A_Name2"_s, u"Haus %1"_s.arg(nr)},
                                {u"A_Name3"_s, u"z. Hd. Verwaltung"_s},
                                {u"A_Strasse"_s, u"Lindenstraße %1"_s.arg(nr)},
                                {u"A_Plz"_s, u"5066%1"_s.arg(nr)},
                                {u"A_Ort"_s, u"Düsseldorf"_s},
                                {u"A_BriefAnrede"_s, salutation}});
    }
    // Three paragraphs, umlauts, one bold word.
    static void writeLetter(const QString& file, int extraParagraphs = 0) {
        // Builds three paragraphs, plus extraParagraphs inserted before the closing one, and
        // writes them as RTF.
        QTextDocument doc;
        QTextCursor c(&doc);
        c.insertText(u"die Nebenkostenabrechnung für Ihr Objekt liegt bei."_s);
        c.insertBlock();
        c.insertText(u"Bitte beachten Sie die "_s);
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        c.insertText(u"geänderte"_s, bold);
        // An explicit plain format keeps " Fälligkeit." from taking over the bold format the
        // cursor holds after "geänderte".
        c.insertText(u" Fälligkeit."_s, QTextCharFormat());
        for (int i = 1; i <= extraParagraphs; ++i) {
            c.insertBlock();
            c.insertText(u"Absatz %1 der Anlage"_s.arg(i));
        }
        c.insertBlock();
        c.insertText(u"Mit freundlichen Grüßen"_s);
        QFile f(file);
        // A failed ASSERT returns only from this static helper.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(richtext::toRtf(doc));
    }
    // Paginates the report as output would and sorts each page's items into texts, images and rich
    // texts.
    static Letter capture(report::Report& rep, bool preview) {
        Letter l;
        l.preview = preview;
        l.progress = rep.printSettings().showProgress;
        l.logoEnabled = rep.component(u"F_Logo"_s).enabled;
        const report::Document doc = report::paginate(rep);
        for (const report::Page& page : doc.pages) {
            QStringList texts;
            QString rich;
            for (const report::PageItem& item : page.items) {
                if (const auto* t = std::get_if<report::TextItem>(&item))
                    texts.append(t->text);
                else if (const auto* i = std::get_if<report::ImageItem>(&item))
                    l.images.append(i->image);
                else if (const auto* r = std::get_if<report::RichTextItem>(&item)) {
                    if (r->docTop == 0)
                        l.richTexts.append(r->document);
                    rich += plainOf(*r) + u'\n';
                }
            }
            l.texts.append(texts);
            l.richPages.append(rich);
        }
        return l;
    }
    table::Table& adress() { return dm->TabAdress(); }
    // Positions the address table by A_Nr; the print uses the record it stands on.
    void onAddress(int nr) { ASSERT_TRUE(adress().locate({u"A_Nr"_s}, {nr})); }
    // The letter's body: the rich text that holds the greeting.
    std::shared_ptr<QTextDocument> body() const {
        // The letter body is told apart from the letterhead and footer rich texts by its closing
        // words. Returns null when none holds them.
        for (const auto& doc : out.richTexts)
            if (doc->toPlainText().contains(u"Grüßen"_s))
                return doc;
        return nullptr;
    }
    // A layout of the serial letter with the logo switched on or off.
    QString layoutWithLogo(bool enabled) {
        // Writes a layout of the serial letter report with only F_Logo's enabled state changed,
        // and returns the file path to pass as the layout argument.
        auto rep = report::Report::create(u"TQRAnschreib01"_s);
        rep->component(u"F_Logo"_s).enabled = enabled;
        const QString file = QrfdDir + u"ORM80001.QFD"_s;
        EXPECT_TRUE(SaveFormLayoutFile(file, *rep, u"Serienbrief"_s));
        return file;
    }

    std::unique_ptr<TDataModule1> dm;
    QString letter;
    // While empty, the hook writes no PDF.
    QString pdfFile;
    Letter out;
    int outputs = 0;
    // Runs inside the output hook, before the report is captured.
    std::function<void()> onOutput;

private:
    ReportOutput m_previous;
};

TEST_F(SerienbriefPrintTest, TheReportHasTheControlsLayoutsAddress) {
    auto rep = report::Report::create(u"TQRAnschreib01"_s);
    EXPECT_EQ(rep->def().title, u"Serienbrief"_s);
    EXPECT_FALSE(rep->def().landscape);
    EXPECT_TRUE(rep->def().options.lastPageFooter);
    using report::ComponentClass;
    const struct {
        const char* name;
        ComponentClass cls;
        const char* field;
    } controls[] = {
        {"R_Firmenkopf", ComponentClass::DBRichText, "F_REBriefkopf"},
        {"F_Logo", ComponentClass::Image, ""},
        {"R_Absenderzeile", ComponentClass::DBText, "F_AbsenderZeileRg"},
        {"R_Name1", ComponentClass::DBText, "A_Name1"},
        {"R_Name2", ComponentClass::DBText, "A_Name2"},
        {"R_Name3", ComponentClass::DBText, "A_Name3"},
        {"R_Strasse", ComponentClass::DBText, "A_Strasse"},
        {"R_Plz", ComponentClass::DBText, "A_Plz"},
        {"R_Ort", ComponentClass::DBText, "A_Ort"},
        {"R_Briefanrede", ComponentClass::DBText, "A_BriefAnrede"},
        {"QR_DruckDatum", ComponentClass::SysData, ""},
        {"L_Falzmarke", ComponentClass::Label, ""},
        {"QRLabel1", ComponentClass::Label, ""},
        {"R_Textbereich", ComponentClass::RichText, ""},
        {"R_Firmenfuss", ComponentClass::DBRichText, "F_REBrieffussRg"},
        {"R_Listenfuss", ComponentClass::DBRichText, "F_REBrieffussKA"},
    };
    // Every listed control must exist with its class and field. All are enabled except
    // R_Listenfuss and L_Falzmarke.
    for (const auto& c : controls) {
        SCOPED_TRACE(c.name);
        const report::Component* found = rep->find(QString::fromLatin1(c.name));
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->cls, c.cls);
        EXPECT_EQ(found->field, QString::fromLatin1(c.field));
        // The fold mark printed as a stray "_" at the margin: it is off.
        EXPECT_EQ(found->enabled,
                  QByteArray(c.name) != "R_Listenfuss" && QByteArray(c.name) != "L_Falzmarke");
    }
    EXPECT_EQ(rep->component(u"L_Falzmarke"_s).caption, u"_"_s);
    // QRLabel1's caption is ten spaces.
    EXPECT_EQ(rep->component(u"QRLabel1"_s).caption, QString(10, u' '));
    EXPECT_EQ(rep->component(u"R_Firmenfuss"_s).parent, u"PageFooterBand1"_s);
    EXPECT_EQ(rep->component(u"R_Textbereich"_s).parent, u"TitleBand1"_s);

    // The designer opens on it ("&Bearbeiten" of a type-80000 form).
    QList<ControlEntry> list;
    DesignMargins margins;
    // The control list of form type 80000 must include the letter's text area and the fold mark.
    ASSERT_TRUE(GetControlList(80000, QString(), list, margins));
    QStringList names;
    for (const ControlEntry& e : list)
        names << e.name;
    EXPECT_TRUE(names.contains(u"R_Textbereich"_s));
    EXPECT_TRUE(names.contains(u"L_Falzmarke"_s));
    FreeBaseReport();
}

// The letter to the address the table stands on: its recipient lines and
// salutation, the sender line, letterhead and footer, today's date, and the
// letter file's text with its umlauts, bold word and paragraphs.
TEST_F(SerienbriefPrintTest, PrintsTheLetterToTheCurrentAddress) {
    // Address 2 is Jürgen Größer; the later print switches to address 1 to show the letter follows
    // the current record.
    onAddress(2);
    PrintSerienbrief(true, letter, QString());
    ASSERT_EQ(outputs, 1);
    EXPECT_TRUE(out.preview);
    EXPECT_FALSE(out.progress) << "no progress window";
    // The short letter must fit on one page.
    ASSERT_EQ(out.texts.size(), 1);
    const QStringList& texts = out.texts[0];
    for (const QString& expected :
         {u"Jürgen Größer"_s, u"Haus 2"_s, u"z. Hd. Verwaltung"_s, u"Lindenstraße 2"_s, u"50662"_s,
          u"Düsseldorf"_s, u"Sehr geehrter Herr Größer,"_s,
          u"Hausdienst Weiß · Ring 1 · 50667 Köln"_s,
          QDate::currentDate().toString(u"dd.MM.yyyy"_s)})
        EXPECT_TRUE(texts.contains(expected)) << expected.toStdString();
    EXPECT_FALSE(texts.contains(u"Erika Mustermann"_s));
    EXPECT_FALSE(texts.contains(u"_"_s)) << "no stray fold mark at the margin";
    EXPECT_TRUE(out.richPages[0].contains(u"Hausdienst Weiß GmbH"_s));
    EXPECT_TRUE(out.richPages[0].contains(u"Fußzeile Rechnung"_s));
    EXPECT_FALSE(out.richPages[0].contains(u"Fußzeile Kontrolle"_s)) << "R_Listenfuss is off";

    const auto text = body();
    ASSERT_NE(text, nullptr);
    // Three blocks, since the letter was written without extra paragraphs.
    EXPECT_EQ(text->blockCount(), 3);
    EXPECT_EQ(text->toPlainText(),
              u"die Nebenkostenabrechnung für Ihr Objekt liegt bei.\n"
              u"Bitte beachten Sie die geänderte Fälligkeit.\nMit freundlichen Grüßen"_s);
    const QTextBlock second = text->findBlockByNumber(1);
    bool boldSeen = false;
    // Only the fragment "geänderte" may be bold; every other fragment of the second paragraph must
    // stay below bold weight.
    for (auto it = second.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (f.text() == u"geänderte"_s)
            boldSeen = f.charFormat().fontWeight() >= QFont::Bold;
        else
            EXPECT_LT(f.charFormat().fontWeight(), QFont::Bold) << f.text().toStdString();
    }
    EXPECT_TRUE(boldSeen);

    // The next address gets its own letter.
    onAddress(1);
    // out is overwritten by this second capture, so the checks below see only the letter to
    // address 1.
    PrintSerienbrief(false, letter, QString());
    EXPECT_FALSE(out.preview);
    EXPECT_TRUE(out.texts[0].contains(u"Erika Mustermann"_s));
    EXPECT_FALSE(out.texts[0].contains(u"Jürgen Größer"_s));
}

// An address without its own salutation (an object, a supplier or a kept
// address without one) is still greeted before the text, as the dunning
// letters greet a customer without one; a blank salutation counts as none.
TEST_F(SerienbriefPrintTest, AnAddressWithoutSalutationIsGreetedAllTheSame) {
    // One address has an empty salutation and one has only spaces; both must get the general
    // greeting.
    addAdress(3, 3, u"Wohnanlage Ring 3"_s, QString());
    addAdress(4, 4, u"Hausmeisterei Kurz"_s, u"   "_s);
    // Refreshed so the table opened in SetUp sees the rows added here.
    adress().refresh();
    const QString general = u"Sehr geehrte Damen und Herren,"_s;
    for (const int nr : {3, 4}) {
        SCOPED_TRACE(nr);
        onAddress(nr);
        PrintSerienbrief(false, letter, QString());
        ASSERT_EQ(out.texts.size(), 1);
        EXPECT_TRUE(out.texts[0].contains(general));
    }
    onAddress(2);
    PrintSerienbrief(false, letter, QString());
    // An address with its own salutation must not also get the general greeting.
    EXPECT_TRUE(out.texts[0].contains(u"Sehr geehrter Herr Größer,"_s));
    EXPECT_FALSE(out.texts[0].contains(general));
}

// A long letter runs over onto further pages, each with the footer, the last
// one included; the address stays on the first.
TEST_F(SerienbriefPrintTest, ALongLetterGoesOnWithTheFooterOnEveryPage) {
    // 120 extra paragraphs force the letter over at least three pages.
    writeLetter(letter, 120);
    onAddress(1);
    PrintSerienbrief(true, letter, QString());
    ASSERT_GE(out.texts.size(), 3);
    for (int p = 0; p < out.richPages.size(); ++p) {
        EXPECT_TRUE(out.richPages[p].contains(u"Fußzeile Rechnung"_s)) << p;
        // The recipient name appears on page 0 only.
        EXPECT_EQ(out.texts[p].contains(u"Erika Mustermann"_s), p == 0) << p;
    }
    EXPECT_TRUE(out.richPages.last().contains(u"Grüßen"_s));
    // Paragraph 60, about halfway through the 120, must land on the second or third page.
    EXPECT_TRUE(out.richPages[1].contains(u"Absatz 60 der Anlage"_s) ||
                out.richPages[2].contains(u"Absatz 60 der Anlage"_s));
}

// The logo goes in only where the design shows it, before the layout; the
// layout may still switch the control off (no logo) or on (an empty area).
TEST_F(SerienbriefPrintTest, TheLogoFollowsTheDesignTheLayoutAndTheCompany) {
    // A 40 by 20 red picture, used as the company logo in the cases that have one.
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    const struct {
        const char* what;
        bool companyHasLogo;
        std::optional<bool> layoutShows; // nullopt: the shipped layout
        bool enabledAtPrint;
        bool picturePrinted;
    } cases[] = {
        {"design, logo", true, std::nullopt, true, true},
        {"design, no logo", false, std::nullopt, false, false},
        {"layout off, logo", true, false, false, false},
        {"layout on, logo", true, true, true, true},
        {"layout on, no logo: an empty area", false, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int loads = 0;
        // Counts loader calls and hands back the logo, or a null image with false when the company
        // has none.
        SetFirmenLogoLoader([&](QImage& picture) {
            ++loads;
            picture = c.companyHasLogo ? logo : QImage();
            return c.companyHasLogo;
        });
        // nullopt passes an empty layout, so the shipped design decides alone.
        const QString layout = c.layoutShows ? layoutWithLogo(*c.layoutShows) : QString();
        onAddress(1);
        PrintSerienbrief(true, letter, layout);
        // The loader runs once per print in every case, even when the layout then switches the
        // control off.
        EXPECT_EQ(loads, 1) << "the design shows the logo";
        EXPECT_EQ(out.logoEnabled, c.enabledAtPrint);
        // A picture counts as printed only when the first captured image is not null.
        EXPECT_EQ(!out.images.isEmpty() && !out.images.first().isNull(), c.picturePrinted);
    }
}

TEST_F(SerienbriefPrintTest, ASecondCallWhileThePreviewIsOpenReturnsAtOnce) {
    onAddress(1);
    int inner = -1;
    // Calls PrintSerienbrief again from inside the output hook, while the first call has not yet
    // returned.
    onOutput = [&] {
        const int before = outputs;
        PrintSerienbrief(false, letter, QString());
        inner = outputs - before;
    };
    PrintSerienbrief(true, letter, QString());
    // The nested call produced no output; the total of 1 is the outer call's.
    EXPECT_EQ(inner, 0);
    EXPECT_EQ(outputs, 1);
    // With the hook cleared, a later call must print again, raising the total to 2.
    onOutput = {};
    PrintSerienbrief(false, letter, QString());
    EXPECT_EQ(outputs, 2) << "free again afterwards";
}

// Nothing is shown or printed from a letter that cannot be read: the caller
// learns it and writes no protocol.
TEST_F(SerienbriefPrintTest, AnUnreadableLetterRaisesBeforeAnythingIsShown) {
    // The unreadable inputs are a plain text file, an empty file, a missing file and the path of
    // an empty name.
    const QString plain = path(u"Notiz.txt"_s);
    {
        QFile f(plain);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Nur Text, kein RTF");
    }
    const QString empty = path(u"Leer.rtf"_s);
    {
        QFile f(empty);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    onAddress(1);
    for (const QString& file : {path(u"fehlt.rtf"_s), plain, empty, path(QString())}) {
        SCOPED_TRACE(file.toStdString());
        try {
            PrintSerienbrief(true, file, QString());
            ADD_FAILURE() << "no error";
        } catch (const DbError& e) {
            // Each must throw a DbError whose message names the file as passed.
            EXPECT_EQ(e.message(), u"Die Briefdatei %1 kann nicht gelesen werden."_s.arg(file));
        }
    }
    // No output was made for any of them.
    EXPECT_EQ(outputs, 0);
    // A following call with the valid letter prints, so a failed call leaves the entry usable.
    PrintSerienbrief(true, letter, QString());
    EXPECT_EQ(outputs, 1) << "the entry is free again";
}

// The letter as the PDF printer writes it, fonts embedded: umlauts survive.
TEST_F(SerienbriefPrintTest, ThePdfHoldsTheLetter) {
    // Without pdftotext the test is skipped, or fails when the CI variable is set.
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty()) {
        if (qEnvironmentVariableIsSet("CI"))
            FAIL() << "pdftotext is missing";
        GTEST_SKIP() << "pdftotext is missing";
    }
    // Setting pdfFile makes the output hook also write the report as a PDF.
    pdfFile = path(u"brief.pdf"_s);
    onAddress(2);
    PrintSerienbrief(false, letter, QString());
    QProcess p;
    // "-" makes pdftotext write the extracted text to standard output.
    p.start(u"pdftotext"_s, {pdfFile, u"-"_s});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (const QString& expected : {u"Jürgen Größer"_s, u"Sehr geehrter Herr Größer,"_s,
                                    u"geänderte Fälligkeit"_s, u"Mit freundlichen Grüßen"_s})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n"
                                             << text.toStdString();
}

} // namespace
