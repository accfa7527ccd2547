/*
 * Runs the serial letter with the real letter print over five addresses and captures what would be
 * printed instead of printing it. The tests check whom each letter addresses, which questions were
 * asked, the rows written to AdrProto.DB, and that the user's filtered view comes back. SetUp
 * writes an RTF letter file and replaces the report output with a capturing function. It also
 * fills the dialogs with test answers. Tests set answers and subject, then call run().
 */
#include "masterdata/adressbuild.h"
#include "masterdata/adressfixture.h"
#include "masterdata/serienbrief.h"
#include "platform/errors.h"
#include "platform/report/paginator.h"
#include "platform/report/report.h"
#include "platform/report/reportoutput.h"
#include "platform/richtext/rtf.h"
#include "printing/documents/serienbriefprint.h"
#include "printing/forms/reportentry.h"
#include "printing/printingsetup.h"

#include <QTextDocument>
#include <QFile>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The serial letter over a fixture of addresses with the real letter print:
// what each printed letter was addressed to, and the protocol it left.
class SerienbriefLetters : public AdressFixture {
protected:
    void SetUp() override {
        AdressFixture::SetUp();
        InitPrinting();
        // Addresses 1 to 5, in Köln from 3 on; 2, 4 and 5 marked.
        for (int nr = 1; nr <= 5; ++nr)
            addRow(u"Adress.DB"_s, {{u"A_ID"_s, 10 * nr},
                                    {u"A_Nr"_s, nr},
                                    {u"A_Name1"_s, u"Empfänger %1"_s.arg(nr)},
                                    {u"A_Ort"_s, nr <= 2 ? u"Bonn"_s : u"Köln"_s},
                                    {u"A_Selected"_s, nr == 2 || nr >= 4}});
        // The file the editLetter dialog returns; tests overwrite it to change the letter's text
        // or make it unreadable.
        letter = path(u"Rundschreiben.rtf"_s);
        QFile file(letter);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(richtext::rtfFromPlainText(u"Sehr geehrte Damen und Herren,\nes grüßt"_s));
        file.close();
        // Each report is paginated, and the last text item on page one that starts with
        // "Empfänger" is taken as the recipient. It is recorded with "Vorschau" or "Druck" in
        // front, and the page is kept. The previous output is restored in TearDown.
        m_previous = SetReportOutput([this](report::Report& rep, bool preview, QWidget*) {
            const report::Document doc = report::paginate(rep);
            QString to;
            for (const report::PageItem& item : doc.pages.at(0).items)
                if (const auto* t = std::get_if<report::TextItem>(&item);
                    t && t->text.startsWith(u"Empfänger"_s))
                    to = t->text;
            printed.append((preview ? u"Vorschau "_s : u"Druck "_s) + to);
            pages.append(doc.pages.at(0));
        });
        dialogs.editLetter = [this] { return letter; };
        // An engaged optional holding an empty string, so a layout counts as chosen, not
        // cancelled.
        dialogs.chooseLayout = [] { return std::optional<QString>(QString()); };
        // Every question is recorded. Answers are used up in order, and any question after the
        // list runs out is answered false.
        dialogs.ask = [this](const QString& question) {
            questions << question;
            return answers.isEmpty() ? false : answers.takeFirst();
        };
        // An empty subject stands for a cancelled subject dialog.
        dialogs.askSubject = [this] { return subject; };
        // The user's view: the Köln addresses under an expression filter.
        adress().setFilter(u"A_Ort='Köln'"_s);
        adress().setFiltered(true);
        adress().first();
    }
    void TearDown() override {
        SetReportOutput(m_previous);
        AdressFixture::TearDown();
    }
    int run() { return RunSerienbrief(dialogs, &PrintSerienbrief); }
    // AP_Adr holds the address's A_ID (ten times its number), so address 2 appears as 20.
    QStringList protocol() {
        QStringList rows;
        auto t = open(u"AdrProto.DB"_s);
        for (t->first(); !t->eof(); t->next())
            rows << u"%1 %2"_s.arg(t->field(u"AP_Adr"_s).asInteger())
                        .arg(t->field(u"AP_Text"_s).asString());
        return rows;
    }
    // Whatever the run does to the table, the filter expression, the filtered state and the
    // visible rows must be as SetUp left them.
    void expectViewRestored() {
        EXPECT_EQ(adress().filter(), u"A_Ort='Köln'"_s);
        EXPECT_TRUE(adress().isFiltered());
        EXPECT_EQ(shown(), (QList<int>{3, 4, 5}));
    }

    QString letter;
    SerienbriefDialogs dialogs;
    QList<bool> answers;
    QString subject;
    QStringList questions;
    QStringList printed;
    QList<report::Page> pages; // the first page of every letter

private:
    ReportOutput m_previous;
};

// The marks of the whole table count, whatever the expression filter shows;
// a cancelled subject notes "Serienbrief verschickt".
TEST_F(SerienbriefLetters, EveryMarkedAddressGetsItsLetterAndAProtocolRow) {
    // The first answer is "Drucken?"; the second yes answers the question that follows it.
    answers = {true, true};
    subject.clear(); // cancelled
    // Three letters, one for each marked address 2, 4 and 5. Only the first, address 2, was also
    // previewed.
    EXPECT_EQ(run(), 3);
    EXPECT_EQ(printed, (QStringList{u"Vorschau Empfänger 2"_s, u"Druck Empfänger 2"_s,
                                    u"Druck Empfänger 4"_s, u"Druck Empfänger 5"_s}));
    EXPECT_EQ(protocol(),
              (QStringList{u"20 Serienbrief verschickt"_s, u"40 Serienbrief verschickt"_s,
                           u"50 Serienbrief verschickt"_s}));
    expectViewRestored();
}

TEST_F(SerienbriefLetters, NoToPrintingPrintsNothingAndWritesNoProtocol) {
    answers = {false};
    EXPECT_EQ(run(), 0);
    // The preview is made before "Drucken?" is asked, so saying no still leaves one preview and
    // returns 0.
    EXPECT_EQ(printed, QStringList{u"Vorschau Empfänger 2"_s});
    EXPECT_EQ(questions, QStringList{u"Drucken?"_s});
    EXPECT_TRUE(protocol().isEmpty());
    expectViewRestored();
}

// A letter file without rich text stops the run before the preview: nothing
// printed, nothing noted, the view as it was.
TEST_F(SerienbriefLetters, AnUnreadableLetterStopsBeforeThePreview) {
    QFile file(letter);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Plain bytes rather than RTF, so reading the letter throws a DbError naming the file.
    file.write("kein Brief");
    file.close();
    answers = {true, true};
    try {
        run();
        ADD_FAILURE() << "the letter was taken";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), u"Die Briefdatei %1 kann nicht gelesen werden."_s.arg(letter));
    }
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_TRUE(questions.isEmpty()) << "not even asked to print";
    EXPECT_TRUE(protocol().isEmpty());
    expectViewRestored();
}

// A customer taken into the address book is greeted in the serial letter
// with the salutation of its customer record, above the letter's text.
TEST_F(SerienbriefLetters, ACustomerFromTheMasterRecordsIsGreetedWithItsSalutation) {
    addRow(u"Kunden.DB"_s, {{u"K_ID"_s, 1},
                            {u"K_Nr"_s, 100},
                            {u"K_Name1"_s, u"Hausverwaltung Berger"_s},
                            {u"K_Ort"_s, u"Köln"_s},
                            {u"K_BriefAnrede"_s, u"Sehr geehrte Frau Berger,"_s}});
    // Takes the single customer into the address book; the loop below then marks only the address
    // numbered 100, the customer's number.
    ASSERT_EQ(BuildAdressBook(ReadNumberPlan(), false), 1);
    {
        auto t = open(u"Adress.DB"_s);
        for (t->first(); !t->eof(); t->next()) {
            t->edit();
            t->field(u"A_Selected"_s) = t->field(u"A_Nr"_s).asInteger() == 100;
            t->post();
        }
    }
    QFile file(letter);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(richtext::rtfFromPlainText(u"wir möchten Sie informieren."_s));
    file.close();
    // Refreshed so the fixture's address view sees the marks posted through the separate table.
    adress().refresh();
    answers = {true, true};
    EXPECT_EQ(run(), 1);
    // One marked address gives a preview page and a print page; the last one is the printed
    // letter.
    ASSERT_EQ(pages.size(), 2); // preview and print
    const report::Page& page = pages.last();
    std::optional<QRectF> salutation, body;
    for (const report::PageItem& item : page.items) {
        if (const auto* t = std::get_if<report::TextItem>(&item);
            t && t->text == u"Sehr geehrte Frau Berger,"_s)
            salutation = t->rect;
        if (const auto* r = std::get_if<report::RichTextItem>(&item);
            r && r->document->toPlainText().contains(u"wir möchten Sie"_s))
            body = r->rect;
    }
    ASSERT_TRUE(salutation) << "no salutation on the letter";
    ASSERT_TRUE(body);
    // The salutation must end above the body's top, allowing one unit of overlap.
    EXPECT_LT(salutation->bottom(), body->top() + 1);
}

} // namespace
