/*
 * Tests RunSerienbrief, which prints a letter to marked addresses, on five addresses of which 3, 4
 * and 5 are marked. The dialogs and the print entry are replaced by lambdas. They count their
 * calls and answer questions from a queue, saying no once it runs out. The print lambda records
 * each call with the address number and filter current at that moment, and throws on the failAt-th
 * call. The tests check the return value, the questions asked, the print calls, the AdrProto.DB
 * rows and the user's restored filter and position.
 */
#include "adressfixture.h"
#include "masterdata/serienbrief.h"
#include "platform/errors.h"

#include <QDate>
#include <QFile>

using namespace Qt::StringLiterals;

namespace {

// One call of the letter's report entry, with the address it was made for
// and the address table's filter at that moment.
struct PrintCall {
    bool preview = false;
    QString letter;
    QString layout;
    int adressNr = 0;
    QString filter;
    bool operator==(const PrintCall&) const = default;
};

// One AdrProto.DB row as protocol() reads it. Its date is checked while reading.
struct ProtoRow {
    // The address's A_ID, ten times its A_Nr in this fixture, so marked addresses 3 to 5 appear as
    // 30, 40 and 50.
    int adress = 0;
    int art = 0;
    QString text;
    bool operator==(const ProtoRow&) const = default;
};

class Serienbrief : public AdressFixture {
protected:
    void SetUp() override {
        AdressFixture::SetUp();
        letter = path(u"Rundschreiben.rtf"_s);
        // The letter file must exist: a path to a missing file makes the run return 0.
        QFile file(letter);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\\rtf1 Sehr geehrte Damen und Herren}");
        // Addresses 1 to 5 in Stuttgart (1, 2) and Köln; 3, 4 and 5 marked.
        for (int nr = 1; nr <= 5; ++nr)
            addRow(u"Adress.DB"_s, {{u"A_ID"_s, 10 * nr},
                                    {u"A_Nr"_s, nr},
                                    {u"A_Ort"_s, nr <= 2 ? u"Stuttgart"_s : u"Köln"_s},
                                    {u"A_Telefon"_s, nr == 5 ? u"0711 4711"_s : u"089 1"_s},
                                    {u"A_Selected"_s, nr >= 3}});
        dialogs.editLetter = [this] {
            ++edited;
            return letter;
        };
        dialogs.chooseLayout = [this] {
            ++chosen;
            return layout;
        };
        dialogs.ask = [this](const QString& question) {
            questions << question;
            // Unscripted questions are answered no.
            return answers.isEmpty() ? false : answers.takeFirst();
        };
        dialogs.askSubject = [this] {
            ++subjectsAsked;
            // An empty subject is what a cancelled subject dialog gives.
            return subject;
        };
        print = [this](bool preview, const QString& letterFile, const QString& layoutFile) {
            table::Table& t = dm->TabAdress();
            calls.append(
                {preview, letterFile, layoutFile, t.field(u"A_Nr"_s).asInteger(), t.filter()});
            // failAt counts from 1 and includes the preview, since the check follows the append. 0
            // never throws.
            if (failAt && calls.size() == failAt)
                throw DbError(u"Der Drucker ist nicht bereit."_s);
        };
    }

    // The user's view before the letter: the Stuttgart addresses, at number 2.
    void viewStuttgartAtTwo() {
        adress().setFilter(u"A_Ort='Stuttgart'"_s);
        adress().setFiltered(true);
        ASSERT_TRUE(adress().locate({u"A_Nr"_s}, {2}));
    }
    void expectViewStuttgartAtTwo() {
        EXPECT_EQ(adress().filter(), u"A_Ort='Stuttgart'"_s);
        EXPECT_TRUE(adress().isFiltered());
        EXPECT_EQ(adress().field(u"A_Nr"_s).asInteger(), 2);
        EXPECT_EQ(shown(), (QList<int>{1, 2}));
    }
    int run() { return RunSerienbrief(dialogs, print); }

    QList<ProtoRow> protocol() {
        QList<ProtoRow> rows;
        auto t = open(u"AdrProto.DB"_s);
        for (t->first(); !t->eof(); t->next()) {
            rows.append({t->field(u"AP_Adr"_s).asInteger(), t->field(u"AP_Art"_s).asInteger(),
                         t->field(u"AP_Text"_s).asString()});
            // Every protocol row must be dated today.
            EXPECT_EQ(t->field(u"AP_Date"_s).value().toDate(), QDate::currentDate());
        }
        return rows;
    }
    // Builds the print call expected for address nr. While printing, the address table must be
    // filtered to marked rows, whatever filter the user had.
    PrintCall call(bool preview, int nr) const {
        return {preview, letter, layout.value_or(QString()), nr, u"A_Selected=true"_s};
    }

    QString letter;
    // std::nullopt makes chooseLayout return no form, which stops the run before any print.
    std::optional<QString> layout = u"/druck/formulare/80001.lay"_s;
    QList<bool> answers;
    QString subject;
    SerienbriefDialogs dialogs;
    SerienbriefPrint print;
    int edited = 0;
    int chosen = 0;
    int subjectsAsked = 0;
    int failAt = 0;
    QStringList questions;
    QList<PrintCall> calls;
};

TEST_F(Serienbrief, PrintsToEveryMarkedAddressOfTheWholeTableAndNotesTheSubject) {
    viewStuttgartAtTwo(); // hides every marked address
    answers = {true, true};
    subject = u"Nebenkostenabrechnung 2026"_s;

    // Three letters, one per marked address. The preview for address 3 comes first and is not
    // counted.
    EXPECT_EQ(run(), 3);

    EXPECT_EQ(questions, (QStringList{u"Drucken?"_s, u"Versand notieren?"_s}));
    EXPECT_EQ(subjectsAsked, 1);
    EXPECT_EQ(calls,
              (QList<PrintCall>{call(true, 3), call(false, 3), call(false, 4), call(false, 5)}));
    // One protocol row per printed address, of kind 1, holding the subject.
    EXPECT_EQ(protocol(), (QList<ProtoRow>{{30, 1, subject}, {40, 1, subject}, {50, 1, subject}}));
    expectViewStuttgartAtTwo();
}

TEST_F(Serienbrief, AnEmptyOrCancelledSubjectNotesSerienbriefVerschickt) {
    auto proto = open(u"AdrProto.DB"_s);
    // The protocol text field's width, to which a long subject must be cut.
    const int width = proto->field(u"AP_Text"_s).size();
    const QString longSubject = QString(width + 20, u'ä');
    const struct {
        QString typed;
        QString noted;
    } cases[] = {
        {QString(), u"Serienbrief verschickt"_s}, // cancelled
        {u"   "_s, u"Serienbrief verschickt"_s},
        {u"  Mahnung Hausordnung "_s, u"Mahnung Hausordnung"_s},
        {longSubject, longSubject.left(width)},
    };
    // Protocol rows pile up across runs. Each case checks only the last row, for address 50, and
    // the final count expects three rows per run.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        answers = {true, true};
        subject = c.typed;
        run();
        const QList<ProtoRow> rows = protocol();
        ASSERT_GE(rows.size(), 3);
        EXPECT_EQ(rows.last(), (ProtoRow{50, 1, c.noted}));
    }
    EXPECT_EQ(protocol().size(), 3 * int(std::size(cases)));
}

TEST_F(Serienbrief, AnsweringNoPrintsOnlyWhatWasConfirmed) {
    viewStuttgartAtTwo();
    answers = {false}; // "Drucken?"
    EXPECT_EQ(run(), 0);
    // Declining after the preview prints nothing more and notes nothing.
    EXPECT_EQ(calls, QList<PrintCall>{call(true, 3)});
    EXPECT_EQ(questions, QStringList{u"Drucken?"_s});
    EXPECT_TRUE(protocol().isEmpty());
    expectViewStuttgartAtTwo();

    calls.clear();
    questions.clear();
    answers = {true, false}; // "Versand notieren?"
    EXPECT_EQ(run(), 3);
    // Declining to note still prints the preview and the three letters, and the subject is never
    // asked for.
    EXPECT_EQ(calls.size(), 4);
    EXPECT_EQ(subjectsAsked, 0);
    EXPECT_TRUE(protocol().isEmpty());
    expectViewStuttgartAtTwo();
}

TEST_F(Serienbrief, StopsBeforeTheFilterChangesWithoutMarksLetterOrPrintForm) {
    viewStuttgartAtTwo();
    layout = std::nullopt;
    EXPECT_EQ(run(), 0); // no print form chosen
    EXPECT_EQ(chosen, 1);

    layout = QString();
    // An empty path and a missing file both stop the run at 0, before the print form is asked for.
    for (const QString& file : {QString(), path(u"fehlt.rtf"_s)}) {
        letter = file;
        EXPECT_EQ(run(), 0);
    }
    EXPECT_EQ(chosen, 1); // no print form asked for without a letter

    auto marks = open(u"Adress.DB"_s);
    for (marks->first(); !marks->eof(); marks->next()) {
        marks->edit();
        marks->field(u"A_Selected"_s).setValue(false);
        marks->post();
    }
    // Every mark is cleared directly in the table, then the user's table is refreshed so the run
    // finds none.
    adress().refresh();
    const int editedBefore = edited;
    try {
        run();
        ADD_FAILURE() << "no refusal without marks";
    } catch (const RefusedInput& e) {
        EXPECT_EQ(e.message(), u"Es sind keine Sätze markiert!"_s);
    }
    // Having no marks is refused by exception before the letter editor opens.
    EXPECT_EQ(edited, editedBefore);

    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(questions.isEmpty());
    // None of these stops asked a question, printed or left the view changed.
    expectViewStuttgartAtTwo();
}

TEST_F(Serienbrief, AnErrorOnTheWayRestoresTheFilterAndPosition) {
    viewStuttgartAtTwo();
    answers = {true, true};
    failAt = 3; // the letter to address 4
    try {
        run();
        ADD_FAILURE() << "the printer's error was lost";
    } catch (const DbError& e) {
        // The message names the address where printing broke and counts only finished letters: the
        // preview and the letter to 3 ran, but only the letter counts.
        EXPECT_TRUE(e.message().startsWith(
            u"Der Serienbrief wurde bei Adresse 4 abgebrochen; gedruckte Briefe: 1."_s))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().endsWith(u"Der Drucker ist nicht bereit."_s));
    }
    // The letter printed before the error is still noted, with the default text since no subject
    // was scripted.
    EXPECT_EQ(protocol(), (QList<ProtoRow>{{30, 1, u"Serienbrief verschickt"_s}}));
    expectViewStuttgartAtTwo();

    // A cancelled preview ends the letter silently, the view restored as well.
    print = [](bool, const QString&, const QString&) { throw Abort{}; };
    EXPECT_THROW(run(), Abort);
    expectViewStuttgartAtTwo();
}

TEST_F(Serienbrief, ThePhoneFilterInForceCanHideEveryMarkedAddress) {
    SetAdressPhoneFilter(adress(), u"0711"_s);
    answers = {true, false};
    EXPECT_EQ(run(), 1); // only address 5 passes the phone filter
    // The recorded filter shows only the marks, yet the phone filter set before the run still
    // limits the letters to address 5.
    EXPECT_EQ(calls, (QList<PrintCall>{call(true, 5), call(false, 5)}));

    // A hint, not a fault of the database: shown and not logged.
    SetAdressPhoneFilter(adress(), u"0221"_s);
    EXPECT_THROW(run(), RefusedInput);
    // After this refusal the table shows an empty filter string but stays filtered.
    EXPECT_EQ(adress().filter(), QString());
    EXPECT_TRUE(adress().isFiltered());
}

TEST(SerienbriefPrint, TheInstalledEntryDecidesWhetherLettersCanBePrinted) {
    // SetSerienbriefPrint returns the entry it replaces, which is reinstalled at the end. An empty
    // function counts as no entry.
    const SerienbriefPrint before = SetSerienbriefPrint({});
    EXPECT_FALSE(IsSerienbriefPrintAvailable());
    SetSerienbriefPrint([](bool, const QString&, const QString&) {});
    EXPECT_TRUE(IsSerienbriefPrintAvailable());
    SetSerienbriefPrint(before);
}

} // namespace
