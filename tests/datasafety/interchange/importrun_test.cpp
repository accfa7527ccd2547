/*
 * Tests the import run, which merges a delimited data file into the customer table by a key field
 * under an import definition. Each test writes a definition and a data file into ImExDir and logs
 * in a user with given rights. It then runs ImportRun through import(), which queues yes/no
 * answers on the recording presenter and keeps the last record and step labels the run reports.
 * The first queued answer goes to the first question the run asks, and a second answer to the next
 * one. Assertions read the run's status and merged count, the boxes shown and the stored customer
 * rows.
 */
#include "core/rightsfixture.h"
#include "datasafety/interchange/importrun.h"
#include "interchangefixture.h"

#include <optional>

using namespace Qt::StringLiterals;
using Kind = MessagePresenter::Kind;

namespace {

// Fails when a box appears while a transaction of the client database is
// open; otherwise answers as the test's recording presenter does.
struct NoBoxInTransaction : frametest::ObservingPresenter {
    explicit NoBoxInTransaction(MessagePresenter& inner)
        : ObservingPresenter(inner, [](Kind, const QString& text) {
              // Depth 0 means no transaction is open on the alias's database when the box appears;
              // the box's text is streamed into the failure so the offending box is named.
              EXPECT_EQ(table::aliases::database(u"LumoDB"_s)->transactionDepth(), 0)
                  << text.toStdString();
          }) {}
};

// Each test starts from one stored customer, 1001 "Alt" in Bonn with K_RechBed 2, and a definition
// that maps four file columns and is keyed on K_Nr.
class ImportRunTest : public interchangetest::InterchangeFixture {
protected:
    // The base SetUp must run first, since logIn, addRow and writeLines use what it prepares.
    void SetUp() override {
        InterchangeFixture::SetUp();
        // A user who may change and add customers, unless a test says otherwise.
        logIn({{kCustomers, quint8(rbView | rbEdit | rbCreate)}});
        // K_ID 1 is taken here, so an appended customer is expected to get K_ID 2 from the table's
        // rules, not from the file.
        addRow(u"Kunden.DB"_s, {{u"K_ID"_s, 1},
                                {u"K_Nr"_s, 1001},
                                {u"K_Name1"_s, u"Alt"_s},
                                {u"K_Ort"_s, u"Bonn"_s},
                                {u"K_RechBed"_s, 2}});
        // DELIM sets the quote that may enclose a value and SEPAR the column separator. SFILE is
        // empty, so the run reads the data path passed to it; TabSeparatedDataFileNamedBySfile
        // shows the other case.
        writeLines(u"Kunden.imp"_s,
                   {u"DELIM=\""_s, u"SEPAR=;"_s, u"SFILE="_s, u"1:K_Nr=Nummer>Schlüssel"_s,
                    u"2:K_Name1=Name>"_s, u"3:K_Ort=Ort>"_s, u"4:K_RechBed=Bedingung>"_s});
    }

    // Runs the import into the shared customer object; answers the questions
    // in order.
    ImportRun& import(QList<bool> answers, ImportObserver observer = {}) {
        // Answers are used in order. For example, {true, false} says yes to the question about the
        // records found, then no when asked whether to abort after a refused record.
        presenter.answers = std::move(answers);
        // Kept alive until import returns, so its check covers every box shown during run().
        NoBoxInTransaction check(presenter);
        // Both label callbacks overwrite, so after the run they hold the last text set. A caller's
        // setProgress in the observer passed in is kept.
        observer.setRecordLabel = [this](const QString& text) { recordLabel = text; };
        observer.setStepLabel = [this](const QString& text) { stepLabel = text; };
        // Assigned before run() so that a progress callback reaching for run sees this run. Each
        // call replaces the previous run, so a reference returned by an earlier call must not be
        // used after the next call.
        run = std::make_unique<ImportRun>(dm->TabKunden(), ImExDir + u"Kunden.imp"_s,
                                          ImExDir + u"Kunden.asc"_s, u"K_Nr"_s,
                                          ImportWriteRightsOf(kCustomers), observer);
        run->run();
        return *run;
    }

    // Replaces the logged-in user; each pair is a function number and its right bits.
    void logIn(std::initializer_list<std::pair<int, quint8>> rights) {
        user.reset();
        user.emplace(rights);
    }

    // Function 2 is the one the refusal messages name as „Kundenverwaltung“.
    static constexpr int kCustomers = 2;
    std::optional<rightstest::LoggedInUser> user;
    std::unique_ptr<ImportRun> run;
    QString recordLabel;
    QString stepLabel;
};

// Trace: 1001 exists, so its line updates it. The quoted "Neu; GmbH" keeps its separator because
// DELIM is a quote, and the empty Ort leaves Bonn. 1002 is new and is appended with Köln. merged
// is 2.
TEST_F(ImportRunTest, UpdatesByKeyAppendsTheRestAndWritesOnlyNonEmptyValues) {
    writeLines(u"Kunden.asc"_s,
               {u"Nummer;Name;Ort"_s, u"1001;\"Neu; GmbH\";"_s, u"1002;Zweiter;Köln"_s});
    ImportRun& r = import({true});
    EXPECT_EQ(r.status(), u"ist beendet"_s);
    EXPECT_EQ(r.merged(), 2);
    EXPECT_EQ(recordLabel, u"2 Datensätze übernommen"_s);
    EXPECT_EQ(stepLabel, u"Datenimport ist beendet"_s);
    EXPECT_EQ(presenter.texts(Kind::Question),
              QStringList{u"Es wurden 2 Datensätze gefunden.\rSollen diese Sätze in Ihre "
                          u"Datenbank eingefügt werden?"_s});
    // The file has no Bedingung column, so K_RechBed is not touched.
    EXPECT_EQ(customerTexts(u"K_Name1"_s), (QStringList{u"1001=Neu; GmbH"_s, u"1002=Zweiter"_s}));
    // An empty column keeps the field; the appended customer has its id from the rules.
    EXPECT_EQ(customerTexts(u"K_Ort"_s), (QStringList{u"1001=Bonn"_s, u"1002=Köln"_s}));
    EXPECT_EQ(column(u"Kunden.DB"_s, u"K_ID"_s), (QList<int>{1, 2}));
    // The import stamps no change: import mode is the window's, not the run's.
    EXPECT_FALSE(dm->IsImportRunning());
}

// A record the user may not write is refused as one a rule refuses, naming
// the right; nothing of it is written, and the user goes on without it or
// stops. With only "ändern" no customer is added, with only "erzeugen" none
// is changed.
TEST_F(ImportRunTest, ARecordIsChangedOnlyWithEditAndAddedOnlyWithCreate) {
    writeLines(u"Kunden.asc"_s, {u"Nummer;Name;Ort"_s, u"1001;Neu;Köln"_s, u"1002;Zweiter;Ulm"_s});
    const struct {
        quint8 rights;
        const char16_t* refused; // the line the question names
        QStringList names;       // afterwards, when the user went on
    } cases[] = {
        {rbView | rbEdit,
         u"Zeile 3 [1002]: Sie haben keine Berechtigung für diese Funktion. "
         u"Funktion 2 „Kundenverwaltung“, Recht „erzeugen“",
         {u"1001=Neu"_s}},
        {rbView | rbCreate,
         u"Zeile 2 [1001]: Sie haben keine Berechtigung für diese Funktion. "
         u"Funktion 2 „Kundenverwaltung“, Recht „ändern“",
         {u"1001=Alt"_s, u"1002=Zweiter"_s}},
    };
    // The cases share the table, so each case restores it at the end of its loop body.
    for (const auto& c : cases) {
        const QString refused = QString::fromUtf16(c.refused);
        logIn({{kCustomers, c.rights}});
        const QStringList before = customerTexts(u"K_Name1"_s);
        const int rows = open(u"Kunden.DB"_s)->recordCount();
        presenter.boxes.clear();
        // {true, true}: yes to taking the records over, then yes to aborting at the refusal.
        // Nothing may be written, so the names and the row count must match what they were before.
        ImportRun& stopped = import({true, true});
        EXPECT_EQ(stopped.status(), u"wurde abgebrochen"_s) << refused.toStdString();
        // value(1) is the second question: the first was the "records found" question answered
        // yes.
        EXPECT_EQ(presenter.texts(Kind::Question).value(1),
                  u"Beim Import ist ein Fehler aufgetreten:\r"_s + refused +
                      u"\rMöchten Sie den Import abbrechen?"_s);
        EXPECT_EQ(customerTexts(u"K_Name1"_s), before);
        EXPECT_EQ(open(u"Kunden.DB"_s)->recordCount(), rows);

        presenter.boxes.clear();
        // {true, false}: going on past the refusal merges only the permitted line, so merged is 1
        // in both cases.
        ImportRun& goneOn = import({true, false});
        EXPECT_EQ(goneOn.status(), u"ist beendet"_s);
        EXPECT_EQ(goneOn.merged(), 1);
        EXPECT_EQ(customerTexts(u"K_Name1"_s), c.names) << refused.toStdString();
        // Back as it was for the next case.
        auto customers = open(u"Kunden.DB"_s);
        if (customers->locate({u"K_Nr"_s}, {1002}))
            customers->deleteRecord();
        ASSERT_TRUE(customers->locate({u"K_Nr"_s}, {1001}));
        customers->edit();
        customers->field(u"K_Name1"_s).setValue(u"Alt"_s);
        customers->post();
    }
}

// A file saved as UTF-8 (as spreadsheet programs save it), with or without
// its byte-order mark, imports the same values as one in Windows-1252; so
// does a definition saved as UTF-8.
TEST_F(ImportRunTest, TheSameRecordsInEitherEncodingImportAlike) {
    // The definition's own heading uses ß, so the definition's encoding matters as much as the
    // data's.
    const QStringList definition{u"1:K_Nr=Nr.>"_s, u"2:K_Name1=Name>"_s, u"3:K_Strasse=Straße>"_s,
                                 u"4:K_Ort=Ort>"_s};
    const QStringList data{u"Nr.;Name;Straße;Ort"_s, u"1001;SCHÄFER;Königsallee 5;Köln"_s,
                           u"1002;Müller & Söhne;Öhringer Weg 1;Düsseldorf"_s,
                           u"1003;Café „Zur Börse“;Maßstraße 2;Gießen €"_s};
    // Builds the raw bytes of a UTF-8 file with CRLF line ends. With mark set, the bytes start
    // with the byte-order mark. Files in the Windows-1252 case go through writeLines instead.
    auto utf8 = [](const QStringList& lines, bool mark) {
        QByteArray bytes = mark ? QByteArray("\xEF\xBB\xBF") : QByteArray();
        for (const QString& line : lines)
            bytes += line.toUtf8() + "\r\n";
        return bytes;
    };
    const struct {
        const char* what;
        bool utf8Data, dataMark, utf8Definition;
    } cases[] = {
        {"Windows-1252", false, false, false},
        {"UTF-8 with mark", true, true, false},
        {"UTF-8 without mark", true, false, false},
        {"UTF-8 definition too", true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptying and re-adding 1001 resets the table each case. Without it, 1002 and 1003
        // appended by an earlier case would be updated rather than added, and the comparisons
        // would still pass for the wrong reason.
        table::aliases::database(u"LumoDB"_s)->emptyTable(u"Kunden.DB"_s);
        addRow(u"Kunden.DB"_s, {{u"K_ID"_s, 1}, {u"K_Nr"_s, 1001}, {u"K_Name1"_s, u"Alt"_s}});
        if (c.utf8Definition)
            writeFile(u"Kunden.imp"_s, utf8(definition, true));
        else
            writeLines(u"Kunden.imp"_s, definition);
        if (c.utf8Data)
            writeFile(u"Kunden.asc"_s, utf8(data, c.dataMark));
        else
            writeLines(u"Kunden.asc"_s, data);
        ImportRun& r = import({true});
        EXPECT_EQ(r.status(), u"ist beendet"_s);
        EXPECT_EQ(r.merged(), 3);
        EXPECT_EQ(
            customerTexts(u"K_Name1"_s),
            (QStringList{u"1001=SCHÄFER"_s, u"1002=Müller & Söhne"_s, u"1003=Café „Zur Börse“"_s}));
        EXPECT_EQ(customerTexts(u"K_Strasse"_s),
                  (QStringList{u"1001=Königsallee 5"_s, u"1002=Öhringer Weg 1"_s,
                               u"1003=Maßstraße 2"_s}));
        EXPECT_EQ(customerTexts(u"K_Ort"_s),
                  (QStringList{u"1001=Köln"_s, u"1002=Düsseldorf"_s, u"1003=Gießen €"_s}));
        // A misread encoding would have to show up either as wrong texts above or as an error box;
        // neither may appear.
        EXPECT_TRUE(presenter.texts(Kind::Error).isEmpty());
    }
}

TEST_F(ImportRunTest, TheSameKeyTwiceLaterLineWinsFieldByField) {
    // Both lines carry key 1005. The second line's empty Name keeps "Erster" from the first, and
    // its Ort2 replaces Ort1. The final empty line has no key.
    writeLines(u"Kunden.asc"_s,
               {u"Nummer;Name;Ort"_s, u"1005;Erster;Ort1"_s, u"1005;;Ort2"_s, u""_s});
    ImportRun& r = import({true});
    // The empty line is a record of its own: counted, said to be without a
    // key, then passed over.
    EXPECT_EQ(presenter.texts(Kind::Question).value(0),
              u"Es wurden 3 Datensätze gefunden.\r1 davon hat keinen Wert in der Spalte "
              u"\"Nummer\" und wird nicht übernommen.\rSollen diese Sätze in Ihre Datenbank "
              u"eingefügt werden?"_s);
    // Two lines were merged, though they yield one customer.
    EXPECT_EQ(r.merged(), 2);
    EXPECT_EQ(customerTexts(u"K_Name1"_s), (QStringList{u"1001=Alt"_s, u"1005=Erster"_s}));
    EXPECT_EQ(customerTexts(u"K_Ort"_s), (QStringList{u"1001=Bonn"_s, u"1005=Ort2"_s}));
}

TEST_F(ImportRunTest, TheIdIsNeverWrittenAndColumnNamesMatchExactly) {
    // Trace of each item. K_ID is fed from Nummer yet stays 1, because the id is never written and
    // 1001 is updated, not added. "name" does not match the column "Name", and "Ort " with its
    // trailing space does not match "Ort", so those fields keep Alt and Bonn. "&&Konstante" stores
    // the text Konstante, and K_Name3 ends null.
    writeLines(u"Kunden.imp"_s,
               {u"1:K_Nr=Nummer>"_s, u"2:K_ID=Nummer>"_s, u"3:K_Name1=name>"_s, u"4:K_Ort=Ort >"_s,
                u"5:K_Name2=&&Konstante>"_s, u"6:K_Name3=&>"_s});
    writeLines(u"Kunden.asc"_s, {u"Nummer;Name;Ort"_s, u"1001;Neu;Berlin"_s});
    ImportRun& r = import({true});
    EXPECT_EQ(r.merged(), 1);
    EXPECT_EQ(column(u"Kunden.DB"_s, u"K_ID"_s), (QList<int>{1}));
    EXPECT_EQ(customerTexts(u"K_Name1"_s), QStringList{u"1001=Alt"_s});
    EXPECT_EQ(customerTexts(u"K_Ort"_s), QStringList{u"1001=Bonn"_s});
    EXPECT_EQ(customerTexts(u"K_Name2"_s), QStringList{u"1001=Konstante"_s});
    EXPECT_EQ(customerTexts(u"K_Name3"_s), QStringList{u"1001=<null>"_s});
}

TEST_F(ImportRunTest, TabSeparatedDataFileNamedBySfile) {
    // SEPAR=#9 gives the tab separator the file uses. DELIM is empty, so quotes stay part of the
    // value. SFILE names the data file in place of the path passed to the run, and dataPath()
    // reports it.
    writeLines(u"Kunden.imp"_s, {u"SEPAR=#9"_s, u"DELIM="_s, u"SFILE="_s + path(u"tab.txt"_s),
                                 u"1:K_Nr=Nummer>"_s, u"2:K_Name1=Name>"_s});
    writeLines(path(u"tab.txt"_s), {u"Nummer\tName"_s, u"1001\t\"Zitat\""_s});
    ImportRun& r = import({true});
    EXPECT_EQ(r.dataPath(), path(u"tab.txt"_s));
    EXPECT_EQ(customerTexts(u"K_Name1"_s), QStringList{u"1001=\"Zitat\""_s});
}

// The header line is not a record: 0 records are found, and the question is still asked and the
// run ends normally.
TEST_F(ImportRunTest, OnlyAHeaderLineTakesOverNothing) {
    writeLines(u"Kunden.asc"_s, {u"Nummer;Name"_s});
    ImportRun& r = import({true});
    EXPECT_EQ(r.status(), u"ist beendet"_s);
    EXPECT_TRUE(presenter.texts(Kind::Question).value(0).startsWith(u"Es wurden 0 Datensätze"_s));
    EXPECT_EQ(recordLabel, u"0 Datensätze übernommen"_s);
}

// A value its field cannot take never replaces what is stored: the line is
// named with its column and value, and the user stops the import, which
// leaves the target as it was, or takes over the other lines without it.
TEST_F(ImportRunTest, AValueThatIsNoValueOfItsFieldIsRefusedAndTheRecordKept) {
    // A second stored customer with credit limit, last-sales date and term, whose values the
    // refused line must leave untouched.
    addRow(u"Kunden.DB"_s, {{u"K_ID"_s, 2},
                            {u"K_Nr"_s, 1002},
                            {u"K_Name1"_s, u"Zwei"_s},
                            {u"K_RechBed"_s, 4},
                            {u"K_Kreditmax"_s, 2500.50},
                            {u"K_UmsLetztDat"_s, QDate(2024, 5, 31)}});
    writeLines(u"Kunden.imp"_s,
               {u"1:K_Nr=Nummer>"_s, u"2:K_Name1=Name>"_s, u"3:K_Kreditmax=Kreditlimit>"_s,
                u"4:K_UmsLetztDat=Umsatzdatum>"_s, u"5:K_RechBed=Bedingung>"_s});
    // Each third line carries one value its field cannot take: text or a malformed number for a
    // float, an impossible date, a non-numeric key, and a term beyond the field's range.
    const struct {
        const char16_t* line; // the third line of the data file
        const char16_t* refusal;
    } cases[] = {
        {u"1002;Anders;viel;;", u"Zeile 3, Feld Kreditlimit: \"viel\" ist keine Zahl."},
        {u"1002;Anders;1,2,3;;", u"Zeile 3, Feld Kreditlimit: \"1,2,3\" ist keine Zahl."},
        {u"1002;Anders;;31.02.2024;", u"Zeile 3, Feld Umsatzdatum: \"31.02.2024\" ist kein Datum."},
        {u"abc;Anders;;;", u"Zeile 3, Feld Nummer: \"abc\" ist keine Zahl."},
        {u"1002;Anders;;;70000",
         u"Zeile 3, Feld Bedingung: Der Wert \"70000\" liegt außerhalb des zulässigen "
         u"Bereichs."},
    };
    // Gives one row per customer as "Nr|Name|credit with two decimals|ISO date|term", so one
    // comparison covers every field the definition maps.
    const auto stored = [this] {
        auto t = open(u"Kunden.DB"_s);
        QStringList rows;
        for (t->first(); !t->eof() && !t->isEmpty(); t->next())
            rows << QStringList{t->field(u"K_Nr"_s).asString(), t->field(u"K_Name1"_s).asString(),
                                QString::number(t->field(u"K_Kreditmax"_s).asFloat(), 'f', 2),
                                t->field(u"K_UmsLetztDat"_s).asDate().toString(Qt::ISODate),
                                t->field(u"K_RechBed"_s).asString()}
                        .join(u'|');
        return rows;
    };
    const QStringList before = stored();
    ASSERT_EQ(before.at(1), u"1002|Zwei|2500.50|2024-05-31|4"_s);
    for (const auto& c : cases) {
        const QString line = QString::fromUtf16(c.line);
        const QString question = u"Beim Import ist ein Fehler aufgetreten:\r"_s +
                                 QString::fromUtf16(c.refusal) +
                                 u"\rMöchten Sie den Import abbrechen?"_s;
        // The first line sets a blank credit limit: blanks keep the stored amount.
        writeLines(u"Kunden.asc"_s,
                   {u"Nummer;Name;Kreditlimit;Umsatzdatum;Bedingung"_s, u"1001;Neu;   ;;"_s, line});
        presenter.boxes.clear();
        // Only one question is expected, the abort question: the values are checked before the
        // records-found question is asked. The one answer, yes, aborts, and stored() must equal
        // before.
        ImportRun& stopped = import({true});
        EXPECT_EQ(stopped.status(), u"wurde abgebrochen"_s) << line.toStdString();
        EXPECT_EQ(presenter.texts(Kind::Question), QStringList{question}) << line.toStdString();
        EXPECT_TRUE(presenter.texts(Kind::Error).isEmpty()) << line.toStdString();
        EXPECT_EQ(stored(), before) << line.toStdString();

        presenter.boxes.clear();
        // {false, true}: no to aborting, then yes to taking over. The records-found question then
        // counts 1 record, because the refused line is left out.
        ImportRun& goneOn = import({false, true});
        EXPECT_EQ(goneOn.status(), u"ist beendet"_s) << line.toStdString();
        EXPECT_EQ(presenter.texts(Kind::Question).value(1),
                  u"Es wurde 1 Datensatz gefunden.\rSoll dieser Satz in Ihre Datenbank "
                  u"eingefügt werden?"_s);
        EXPECT_EQ(goneOn.merged(), 1);
        EXPECT_EQ(recordLabel, u"1 Datensatz übernommen"_s);
        // 1001 took only its name; the refused 1002 row is unchanged.
        EXPECT_EQ(stored(), (QStringList{u"1001|Neu|0.00||2"_s, before.at(1)}))
            << line.toStdString();
        // Back as it was for the next case.
        customerWithNr(1001).edit();
        dm->TabKunden().field(u"K_Name1"_s).setValue(u"Alt"_s);
        dm->TabKunden().post();
    }
}

// The message names the line by its number in the file (the header is line
// 1) and the field by the file's column, as the user knows them.
TEST_F(ImportRunTest, ATextTooLongForItsFieldStopsTheImport) {
    // 41 characters exceed K_Name1's 40, and the message names the file's column "Name", not the
    // field. The error stops the run without a question, so the earlier 1003 line is not kept
    // either.
    writeLines(u"Kunden.asc"_s, {u"Nummer;Name"_s, u"1003;Kurz"_s, u"1002;"_s + QString(41, u'x')});
    ImportRun& r = import({true});
    EXPECT_EQ(r.status(), u"wurde abgebrochen"_s);
    EXPECT_EQ(presenter.texts(Kind::Error),
              QStringList{u"Der Datenimport wurde abgebrochen!\rZeile 3: Der Text ist zu lang "
                          u"für das Feld „Name“ (höchstens 40 Zeichen)."_s});
    EXPECT_EQ(customerTexts(u"K_Name1"_s), QStringList{u"1001=Alt"_s});
}

// Without the key's column no record can be matched or added: the run says
// which column is missing before it reads a line, instead of finding
// records and taking over none.
TEST_F(ImportRunTest, AFileWithoutTheKeyColumnSaysWhichColumnIsMissing) {
    // One case names a column the file lacks, the other maps no column to K_Nr. Both fail before
    // any question, listing the columns found where that helps.
    const struct {
        const char* name;
        QStringList definition;
        QString error;
    } cases[] = {
        {"the file lacks it",
         {u"1:K_Nr=Kundennummer>"_s, u"2:K_Name1=Name>"_s},
         u"Die Datei "_s + ImExDir +
             u"Kunden.asc\rhat keine Spalte \"Kundennummer\" (Schlüsselfeld K_Nr).\r"
             u"Gefundene Spalten: Nummer, Name\rDer Datenimport kann nicht ausgeführt werden."_s},
        {"the definition maps none",
         {u"2:K_Name1=Name>"_s},
         u"Die Importdefinition "_s + ImExDir +
             u"Kunden.imp\rordnet dem Schlüsselfeld K_Nr keine Spalte zu.\rDer Datenimport "
             u"kann nicht ausgeführt werden."_s},
    };
    writeLines(u"Kunden.asc"_s, {u"Nummer;Name"_s, u"1001;Neu"_s, u"1002;Zweiter"_s});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        presenter.boxes.clear();
        writeLines(u"Kunden.imp"_s, c.definition);
        ImportRun& r = import({true});
        EXPECT_EQ(r.status(), u"ist fehlgeschlagen"_s);
        EXPECT_EQ(presenter.texts(Kind::Error), QStringList{c.error});
        EXPECT_TRUE(presenter.texts(Kind::Question).isEmpty());
        EXPECT_EQ(stepLabel, u"Datenimport ist fehlgeschlagen"_s);
        EXPECT_EQ(customerTexts(u"K_Name1"_s), QStringList{u"1001=Alt"_s});
    }
    // The column there, its values missing: the question counts those lines.
    writeLines(u"Kunden.imp"_s, {u"1:K_Nr=Nummer>"_s, u"2:K_Name1=Name>"_s});
    // The key column exists but two lines leave it empty. The three lines are counted, two are
    // skipped, and one is merged.
    writeLines(u"Kunden.asc"_s, {u"Nummer;Name"_s, u";Neu"_s, u";Zweiter"_s, u"1003;Dritter"_s});
    presenter.boxes.clear();
    EXPECT_EQ(import({true}).merged(), 1);
    EXPECT_EQ(presenter.texts(Kind::Question),
              QStringList{u"Es wurden 3 Datensätze gefunden.\r2 davon haben keinen Wert in der "
                          u"Spalte \"Nummer\" und werden nicht übernommen.\rSollen diese Sätze in "
                          u"Ihre Datenbank eingefügt werden?"_s});
}

// Five new customers 1001 to 1005, each named "Neu" plus its number; 1001's line would update the
// stored customer.
TEST_F(ImportRunTest, CancelMidMergeRollsEverythingBack) {
    QStringList lines{u"Nummer;Name"_s};
    for (int i = 0; i < 5; ++i)
        lines << u"%1;Neu%1"_s.arg(1001 + i);
    writeLines(u"Kunden.asc"_s, lines);
    ImportObserver observer;
    int polls = 0;
    // Progress value 2 is the third record, after two have been posted. The polls counter makes
    // the cancel happen only once, and run is checked so a call during a run not yet assigned does
    // nothing.
    observer.setProgress = [&](int value) {
        // The third record of the merge: two are posted by then.
        if (value == 2 && run && polls++ == 0)
            run->cancel();
    };
    ImportRun& r = import({true}, observer);
    EXPECT_EQ(r.status(), u"wurde abgebrochen"_s);
    EXPECT_EQ(stepLabel, u"Datenimport wurde abgebrochen"_s);
    // 1001 is "Alt" again, so the records posted before the cancel were rolled back as well.
    EXPECT_EQ(customerTexts(u"K_Name1"_s), QStringList{u"1001=Alt"_s});
}

TEST_F(ImportRunTest, AFailingRecordAnsweredYesLeavesTheTargetAsItWas) {
    // The hook refuses any customer named "Fehler" with a DbError. Its text appears in the
    // question after the line number and key.
    dm->TabKunden().beforePost += [](table::Table& t) {
        if (t.field(u"K_Name1"_s).asString() == u"Fehler"_s)
            throw DbError(u"Name nicht erlaubt"_s);
    };
    writeLines(u"Kunden.asc"_s,
               {u"Nummer;Name"_s, u"1001;Neu"_s, u"1002;Fehler"_s, u"1003;Dritter"_s});
    // Answering yes to abort at 1002 also discards 1001's update made before it.
    ImportRun& r = import({true, true});
    EXPECT_EQ(r.status(), u"wurde abgebrochen"_s);
    ASSERT_EQ(presenter.texts(Kind::Question).size(), 2);
    EXPECT_EQ(presenter.texts(Kind::Question).at(1),
              u"Beim Import ist ein Fehler aufgetreten:\rZeile 3 [1002]: Name nicht "
              u"erlaubt\rMöchten Sie den Import abbrechen?"_s);
    EXPECT_EQ(customerTexts(u"K_Name1"_s), QStringList{u"1001=Alt"_s});
}

// Same refusal; answering no keeps 1001 and 1003 and commits them.
TEST_F(ImportRunTest, AFailingRecordAnsweredNoMergesTheOthersAndCommits) {
    dm->TabKunden().beforePost += [](table::Table& t) {
        if (t.field(u"K_Name1"_s).asString() == u"Fehler"_s)
            throw DbError(u"Name nicht erlaubt"_s);
    };
    writeLines(u"Kunden.asc"_s,
               {u"Nummer;Name"_s, u"1001;Neu"_s, u"1002;Fehler"_s, u"1003;Dritter"_s});
    ImportRun& r = import({true, false});
    EXPECT_EQ(r.status(), u"ist beendet"_s);
    EXPECT_EQ(r.merged(), 2);
    EXPECT_EQ(customerTexts(u"K_Name1"_s), (QStringList{u"1001=Neu"_s, u"1003=Dritter"_s}));
    // The failed record's edit did not survive into the next one.
    EXPECT_FALSE(dm->TabKunden().isEditing());
}

// A pass that meets a failing record is made again with each record in a
// savepoint of its own: every failing record is listed, and what a failing
// record's rules wrote before it was refused goes with it.
TEST_F(ImportRunTest, EveryFailingRecordIsListedAndTakesItsRulesWritesWithIt) {
    // Spur.DB records one row per post attempt, so the count in each refusal shows which earlier
    // rows survived.
    table::TableDef trace;
    trace.name = u"Spur.DB"_s;
    trace.fields = {{u"Nr"_s, table::FieldType::Integer, 0},
                    {u"Name"_s, table::FieldType::String, 20}};
    table::aliases::database(u"LumoDB"_s)->createTable(trace);
    // Trace: at 1002 the table holds 1001 and 1002, so 2. At 1004 it holds 1001, 1003 and 1004, so
    // 3, which shows 1002's row was undone with its record.
    dm->TabKunden().beforePost += [this](table::Table& t) {
        auto written = open(u"Spur.DB"_s);
        written->append();
        written->field(u"Nr"_s).setValue(t.field(u"K_Nr"_s).value());
        written->field(u"Name"_s).setValue(t.field(u"K_Name1"_s).value());
        written->post();
        // The rows written so far: a failed record's row is gone by the next record.
        if (t.field(u"K_Name1"_s).asString().startsWith(u"Fehler"_s))
            throw DbError(u"Name nicht erlaubt (%1 Spuren)"_s.arg(written->recordCount()));
    };
    writeLines(u"Kunden.asc"_s, {u"Nummer;Name"_s, u"1001;Neu"_s, u"1002;Fehler"_s,
                                 u"1003;Dritter"_s, u"1004;Fehler auch"_s});
    // Two answers suffice: both failing records are listed in one question, so the user is asked
    // once.
    ImportRun& r = import({true, false});
    EXPECT_EQ(r.status(), u"ist beendet"_s);
    ASSERT_EQ(presenter.texts(Kind::Question).size(), 2);
    EXPECT_EQ(presenter.texts(Kind::Question).at(1),
              u"Beim Import ist ein Fehler aufgetreten:\rZeile 3 [1002]: Name nicht erlaubt "
              u"(2 Spuren)\rZeile 5 [1004]: Name nicht erlaubt (3 Spuren)\rMöchten Sie den "
              u"Import abbrechen?"_s);
    EXPECT_EQ(r.merged(), 2);
    EXPECT_EQ(customerTexts(u"K_Name1"_s), (QStringList{u"1001=Neu"_s, u"1003=Dritter"_s}));
    QStringList traced;
    auto written = open(u"Spur.DB"_s);
    for (written->first(); !written->eof() && !written->isEmpty(); written->next())
        traced << written->field(u"Nr"_s).asString() + u'=' + written->field(u"Name"_s).asString();
    // Only the merged customers' trace rows remain; each failing record took its own row with it.
    EXPECT_EQ(traced, (QStringList{u"1001=Neu"_s, u"1003=Dritter"_s}));
}

// The three runs have no observer and share the presenter, so their errors are collected in order.
TEST_F(ImportRunTest, MissingFilesAndKeysFailWithTheirMessages) {
    writeLines(u"Kunden.asc"_s, {u"Nummer;Name"_s, u"1001;Neu"_s});
    // A data file that does not exist fails before anything is read.
    ImportRun missingData(dm->TabKunden(), ImExDir + u"Kunden.imp"_s, ImExDir + u"Fehlt.asc"_s,
                          u"K_Nr"_s, ImportWriteRightsOf(kCustomers));
    missingData.run();
    EXPECT_EQ(missingData.status(), u"ist fehlgeschlagen"_s);
    // A missing definition asks for the import to be configured again, not merely says it cannot
    // run.
    ImportRun missingDefinition(dm->TabKunden(), ImExDir + u"Fehlt.imp"_s,
                                ImExDir + u"Kunden.asc"_s, u"K_Nr"_s,
                                ImportWriteRightsOf(kCustomers));
    missingDefinition.run();
    EXPECT_EQ(missingDefinition.status(), u"ist fehlgeschlagen"_s);
    // An unknown key field gives its own error; the merge-failure error follows it as the fourth
    // box.
    ImportRun wrongKey(dm->TabKunden(), ImExDir + u"Kunden.imp"_s, ImExDir + u"Kunden.asc"_s,
                       u"X_Nr"_s, ImportWriteRightsOf(kCustomers));
    wrongKey.run();
    EXPECT_EQ(wrongKey.status(), u"ist fehlgeschlagen"_s);
    EXPECT_EQ(presenter.texts(Kind::Error),
              (QStringList{u"Datei "_s + ImExDir +
                               u"Fehlt.asc\rist nicht vorhanden!\rDer Datenimport kann nicht "
                               u"ausgeführt werden."_s,
                           u"Datei "_s + ImExDir +
                               u"Fehlt.imp\rist nicht vorhanden!\rDer Datenimport muss neu "
                               u"konfiguriert werden."_s,
                           u"Das Indexfeld \"X_Nr\" wurde nicht gefunden!"_s,
                           u"Das Zusammenführen der Datenbanken ist fehlgeschlagen!"_s}));
    EXPECT_EQ(customerTexts(u"K_Name1"_s), QStringList{u"1001=Alt"_s});
}

// Answering no to the records-found question counts as a failed run, with the merge-failure error
// and no change stored.
TEST_F(ImportRunTest, DecliningTheMergeChangesNothing) {
    writeLines(u"Kunden.asc"_s, {u"Nummer;Name"_s, u"1001;Neu"_s});
    EXPECT_EQ(import({false}).status(), u"ist fehlgeschlagen"_s);
    EXPECT_EQ(stepLabel, u"Datenimport ist fehlgeschlagen"_s);
    EXPECT_EQ(presenter.texts(Kind::Error),
              QStringList{u"Das Zusammenführen der Datenbanken ist fehlgeschlagen!"_s});
    EXPECT_EQ(customerTexts(u"K_Name1"_s), QStringList{u"1001=Alt"_s});
}

TEST_F(ImportRunTest, AClosedTargetIsClosedAgainAndTheWorkTableReplaced) {
    writeLines(u"Kunden.asc"_s, {u"Nummer;Name"_s, u"1001;Neu"_s});
    // The run must return the target to the open state it found, here closed.
    dm->TabKunden().close();
    import({true});
    EXPECT_FALSE(dm->TabKunden().isOpen());
    writeLines(u"Kunden.asc"_s, {u"Nummer;Name"_s, u"1001;Wieder"_s});
    import({true});
    EXPECT_EQ(customerTexts(u"K_Name1"_s), QStringList{u"1001=Wieder"_s});
    // The work table is this connection's own.
    auto db = table::aliases::database(u"LumoDB"_s);
    // The work table is a temporary table of this connection, so it belongs to no other session.
    EXPECT_TRUE(db->isTemporaryTable(ImportRun::kWorkTable));
}

} // namespace
