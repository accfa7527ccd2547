/*
 * Tests the accounting exports that the menu entries start: invoice journal exports, master-data
 * exports, wage-hour exports, and also the free table export and the datev::DatevExport. Each
 * window in AccountingExportUiRegistry is replaced by a lambda in the fixture's SetUp. The lambdas
 * answer from fields the test sets (chosenMonth, accountAnswers, throw and cancel flags) and
 * record what they were asked. The tests then check the files written under ImExDir, the
 * presenter's boxes, the journal's R_Selected and R_Exported flags, the log file and the leftover
 * Tmppr work tables. TearDown restores the saved registry, so SetUp must save it before replacing
 * any entry. The subclasses add data for empty exports and wage exports; SetExportPathTest checks
 * how the SFILE line of a definition file is rewritten.
 */
#include "accountingfixture.h"
#include "core/data/tablechecksum.h"
#include "core/files/programdirs.h"
#include "core/importdefinitions.h"
#include "core/values/datetext.h"
#include "datasafety/accounting/invoiceexporttable.h"
#include "datasafety/datev/datevexport.h"
#include "datasafety/interchange/exportrun.h"
#include "datasafety/interchange/tableexport.h"
#include "datasafety/shippeddefinitions.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QStringDecoder>
#include <optional>

using namespace Qt::StringLiterals;
using Kind = MessagePresenter::Kind;

namespace {

// These texts are compared word for word against the presenter's question and info boxes, so they
// must match the export's wording exactly, line breaks included.
const QString kBackupQuestion = u"Sie sollten vor dem Datenexport eine Datensicherung vornehmen!\r"
                                u"Möchten Sie jetzt die Daten sichern?"_s;
const QString kMarkQuestion =
    u"Sollen die übergebenen Rechnungen als exportiert markiert werden?"_s;
const QString kNothing =
    u"Für den angegebenen Zeitraum sind keine exportierbaren Daten vorhanden!"_s;

// Notes whether a write transaction was open whenever a box appears.
struct TransactionWatcher : frametest::ObservingPresenter {
    // The callback runs on every box of any kind and records the open transaction depth of the
    // LumoDB database. A depth of 0 means no write transaction was open while the user was being
    // asked.
    explicit TransactionWatcher(MessagePresenter& inner)
        : ObservingPresenter(inner, [this](Kind, const QString&) {
              depths << table::aliases::database(u"LumoDB"_s)->transactionDepth();
          }) {}
    QList<int> depths;
};

// The exports with the windows replaced: the month picker answers from the
// test, the export runs without its window, and the export and the protocol
// note what they were asked, which bookings were marked then and whether a
// transaction was open.
class AccountingExportsTest : public accountingtest::AccountingFixture {
protected:
    // What the protocol printer was given: the request, the journal numbers flagged R_Selected at
    // that moment, and the transaction depth then. The depth stays at -1 until a print records it.
    struct Protocol {
        JournalProtocol request;
        QStringList marked;
        int depth = -1;
    };

    void SetUp() override {
        AccountingFixture::SetUp();
        // The registry is copied before any entry is replaced, so that TearDown can put back the
        // real windows for the tests that follow.
        m_savedUi = AccountingExportUiRegistry();
        // The shipped definition files must exist in ImExDir before an export reads them; some
        // tests later delete or empty them.
        EnsureShippedDefinitions(ImExDir);
        AccountingExportUi& ui = AccountingExportUiRegistry();
        ui.selectMonth = [this](int& month, int& year, int minYear, int maxYear,
                                const QString& caption) {
            // Records the caption, the month and year the export proposes, and the allowed year
            // range before the test answers, so the tests can check the proposed values.
            pickers << u"%1|%2/%3|%4-%5"_s.arg(caption).arg(month).arg(year).arg(minYear).arg(
                maxYear);
            // An empty chosenMonth stands for the user cancelling the picker; the export must then
            // stop before asking anything else.
            if (!chosenMonth)
                return false;
            month = chosenMonth->month();
            year = chosenMonth->year();
            return true;
        };
        ui.runExport = [this](table::Table& table, const QString& caption,
                              const QString& definitionFile, const QString& outputFile,
                              const QString& filter, const QString& nothingMessage) {
            exports << table.tableName() + u'|' + caption + u'|' + definitionFile + u'|' +
                           outputFile + u'|' + filter;
            // The marking and the transaction depth are recorded before the run. This shows
            // whether the bookings were already marked and committed when the export read them.
            markedAtExport << journalWith(u"R_Selected"_s);
            depthAtExport << table::aliases::database(u"LumoDB"_s)->transactionDepth();
            // Raises before any file is written; the tests use this to check that the work table
            // is removed on an exception.
            if (throwInExport)
                throw DbError(u"Platte voll"_s);
            ExportObserver observer;
            ExportRun* running = nullptr;
            if (cancelExport)
                observer.poll = [&running] { running->cancel(); };
            ExportRun run(table, ImExDir + definitionFile, ImExDir + outputFile, filter, observer);
            // The message is handed on, so the run itself reports an empty result and writes the
            // file without records.
            run.setNothingMessage(nothingMessage);
            running = &run;
            run.run();
            statuses << run.status();
            // Only success counts. A cancel (kCancelled in the statuses) returns false like a
            // failure, and the caller reports ExportFailed for both.
            return run.succeeded();
        };
        ui.askAccountNumber = [this](const QString& prompt) {
            prompts << prompt;
            // Answers are used in order of the prompts. When the list is empty the answer is 0,
            // which the export treats as no account, as a cancel.
            return accountAnswers.isEmpty() ? 0 : accountAnswers.takeFirst();
        };
        ui.printJournal = [this](const JournalProtocol& request) {
            // Records the request, the R_Selected bookings and the depth before the optional
            // throw, so a print that raises still leaves its Protocol entry.
            protocols.append({request, journalWith(u"R_Selected"_s),
                              table::aliases::database(u"LumoDB"_s)->transactionDepth()});
            if (throwInPrint)
                throw DbError(u"Drucker nicht bereit"_s);
        };
    }
    void TearDown() override {
        // The real windows are restored before the base fixture tears down the database, the
        // reverse of the order in SetUp.
        AccountingExportUiRegistry() = m_savedUi;
        AccountingFixture::TearDown();
    }

    InvoiceExportOutcome exportInvoices(const QString& entry) {
        // Looks up the AccountingExport for the menu entry text and runs it as an invoice export,
        // returning how it ended.
        return RunInvoiceExport(AccountingExportOf(entry));
    }
    QStringList lines(const QString& file) {
        QString text = QString::fromLatin1(readFile(file));
        // Splits on CRLF, the line end the exports write. A final CRLF leaves an empty last
        // element, which is dropped: "a\r\nb\r\n" gives {"a", "b"}.
        QStringList result = text.split(u"\r\n"_s);
        if (!result.isEmpty() && result.last().isEmpty())
            result.removeLast();
        return result;
    }
    // The log's messages, without date, time and user, read in the log's
    // code page.
    QStringList logMessages() {
        QFile file(LogFileName);
        QStringDecoder decoder("windows-1252");
        const QString text =
            file.open(QIODevice::ReadOnly) ? decoder.decode(file.readAll()) : QString();
        QStringList messages;
        for (const QString& line : text.split(u"\r\n"_s, Qt::SkipEmptyParts))
            messages << line.mid(41);
        return messages;
    }
    // The credit note's customer and the incoming invoice's supplier have no
    // account of their own: their numbers are their accounts.
    void marchBookings() {
        addRow(u"Kunden.DB"_s, {{u"K_ID"_s, 102}, {u"K_Nr"_s, 102}});
        addRow(u"Liefrnt.DB"_s, {{u"K_ID"_s, 104}, {u"K_Nr"_s, 104}});
        // The second argument appears as the first column of the written line (0, 2 and 1 in the
        // first test), and the optional map sets further journal fields.
        booking(1, 0, u"RE-1"_s, QDate(2024, 3, 5), {{u"R_FKontoNr"_s, 10100}});
        booking(2, 2, u"GS-1"_s, QDate(2024, 3, 6));
        // The only booking dated outside March; it must never appear in a March export.
        booking(3, 0, u"RE-APR"_s, QDate(2024, 4, 2));
        // A booking without a date is still taken into the March export and written with day
        // number 0's date, as the expected file in the first test shows.
        booking(4, 1, u"ER-OHNE"_s, QDate());
    }

    // DATEV ("OBE") with the wage hours and, when asked, the bookings of the
    // period into the import/export directory; no to the backup question.
    bool runDatevOver(const QDate& from, const QDate& to, bool bookings) {
        addRow(u"ExpStamm.DB"_s, {{u"E_ID"_s, 1},
                                  {u"E_DatevBeraterNr"_s, 1234567},
                                  {u"E_DatevMandantenNr"_s, 12345},
                                  {u"E_DatevPfad"_s, ImExDir},
                                  {u"E_DatevEKonto16"_s, 8400},
                                  {u"E_DatevKontoNrLaenge"_s, 4},
                                  {u"E_DatevDatumVon"_s, from},
                                  {u"E_DatevDatumBis"_s, to},
                                  {u"E_DatevDoBuchungen"_s, bookings},
                                  {u"E_DatevDoLohn"_s, true},
                                  {u"E_Datev_Format"_s, 0}});
        // The one answer declines the backup question that the export asks first.
        presenter.answers = {false};
        datev::DatevExport exporter(datev::ExportUi{});
        auto settings = open(u"ExpStamm.DB"_s);
        // Positions the settings table on the row just added, because execute reads the current
        // row.
        settings->first();
        return exporter.execute(*settings);
    }

    // March by default: most tests book into that month and let the picker answer with it.
    std::optional<QDate> chosenMonth = QDate(2024, 3, 1);
    QStringList pickers, exports, statuses, prompts;
    QList<int> accountAnswers; // to the question for a missing account; none left: 0
    QList<QStringList> markedAtExport;
    QList<int> depthAtExport;
    QList<Protocol> protocols;
    // Set per test to make the print or the export raise, or to cancel the export run from its
    // observer.
    bool throwInPrint = false, throwInExport = false, cancelExport = false;

private:
    // The real windows saved in SetUp and put back in TearDown.
    AccountingExportUi m_savedUi;
};

TEST_F(AccountingExportsTest, TheLexwareInvoiceExportWritesTheMonthsBookingsAndMarksThem) {
    marchBookings();
    TransactionWatcher watcher(presenter);
    // Yes to the backup question, then yes to marking the bookings as exported.
    presenter.answers = {true, true};
    EXPECT_EQ(exportInvoices(u"Rechnungsexport -> Lexware-Fibu"_s), InvoiceExportOutcome::Exported);

    // The picker proposes the current month and year, with a range of two years either side,
    // whatever month the test then answers.
    const int year = QDate::currentDate().year();
    const int month = QDate::currentDate().month();
    EXPECT_EQ(
        pickers,
        QStringList{
            u"Fibudaten übergeben für Monat:|%1/%2|%3-%4"_s.arg(month).arg(year).arg(year - 2).arg(
                year + 2)});
    // backups is filled by the fixture and holds the comment of each automatic backup taken.
    EXPECT_EQ(backups, QStringList{u"Autosicherung vor Fibu-Export am "_s + TodayStr()});
    ASSERT_EQ(protocols.size(), 1);
    const JournalProtocol& p = protocols[0].request;
    EXPECT_EQ(p.title, u"Rechnungsexport an Lexware-Fibu Monat 3/2024"_s);
    EXPECT_EQ(p.indexName, u"R_INr"_s);
    EXPECT_EQ(p.rangeFrom, u"01.03.2024"_s);
    EXPECT_EQ(p.rangeTo, u"31.03.2024"_s);
    // The protocol and the export see exactly this export's bookings, marked
    // and committed already.
    const QStringList bookings = {u"RE-1"_s, u"GS-1"_s, u"ER-OHNE"_s};
    EXPECT_EQ(protocols[0].marked, bookings);
    // Depth 0 at print and at export means the marking was committed before either read the
    // journal.
    EXPECT_EQ(protocols[0].depth, 0);
    ASSERT_EQ(exports.size(), 1);
    EXPECT_EQ(markedAtExport[0], bookings);
    EXPECT_EQ(depthAtExport[0], 0);
    // The export runs over a work table whose name starts with Tmppr, not over the journal itself.
    EXPECT_TRUE(exports[0].startsWith(u"Tmppr"_s)) << exports[0].toStdString();
    EXPECT_TRUE(exports[0].endsWith(u"|Rechnungsexport an Lexware-Fibu|RechLex.exp|RechLex.txt|"_s))
        << exports[0].toStdString();
    // A header line and then one line per booking in journal order. The credit note and the
    // incoming invoice carry negative amounts and their partner numbers as accounts, and the April
    // booking is absent.
    EXPECT_EQ(
        lines(u"RechLex.txt"_s),
        (QStringList{u"\"Satzart\";\"Belegnummer\";\"Belegdatum\";\"Kundennummer\";\"Gegenkonto\";"
                     u"\"Brutto\";\"Netto\";\"Mwst\";\"Steuerkennzeichen\";\"Faellig\";"
                     u"\"Kostenstelle1\";\"Kostenstelle2\";"_s,
                     u"\"0\";\"RE-1\";\"05.03.2024\";\"101\";\"10100\";\"119.00\";\"100.00\";"
                     u"\"19.00\";\"1\";\"30.12.1899\";\"0\";\"0\""_s,
                     u"\"2\";\"GS-1\";\"06.03.2024\";\"102\";\"102\";\"-119.00\";\"-100.00\";"
                     u"\"-19.00\";\"1\";\"30.12.1899\";\"0\";\"0\""_s,
                     u"\"1\";\"ER-OHNE\";\"30.12.1899\";\"104\";\"104\";\"-119.00\";\"-100.00\";"
                     u"\"-19.00\";\"1\";\"30.12.1899\";\"0\";\"0\""_s}));
    EXPECT_EQ(presenter.texts(Kind::Question), (QStringList{kBackupQuestion, kMarkQuestion}));
    // No box while a write transaction was open.
    EXPECT_EQ(watcher.depths, QList<int>(watcher.depths.size(), 0));
    // After a successful export the R_Selected flags are cleared. The answer yes to marking set
    // R_Exported on the same three bookings.
    EXPECT_TRUE(journalWith(u"R_Selected"_s).isEmpty());
    EXPECT_EQ(journalWith(u"R_Exported"_s), (QStringList{u"RE-1"_s, u"GS-1"_s, u"ER-OHNE"_s}));
    EXPECT_EQ(logMessages(), (QStringList{u"Fibuexport Lex in"_s, u"Fibuexport Lex out"_s}));
    // The export's work table must be gone after every path, successful or not.
    EXPECT_TRUE(tmpprTables().isEmpty());
}

// The count of the bookings handed over reads right for one as for several.
TEST_F(AccountingExportsTest, TheCountOfHandedOverBookingsReadsRightForOne) {
    const struct {
        const char16_t* entry;
        QStringList numbers;
        const char16_t* said;
    } cases[] = {
        {u"Rechnungsexport -> KHK-Fibu", {u"RE-11"_s}, u"Es wurde 1 Datensatz übergeben."},
        {u"Rechnungsexport -> Lexware-Fibu",
         {u"RE-12"_s, u"RE-13"_s},
         u"Es wurden 2 Datensätze übergeben."},
    };
    int id = 10;
    for (const auto& c : cases) {
        const QString entry = QString::fromUtf16(c.entry);
        SCOPED_TRACE(entry.toStdString());
        // Numbers keep rising across cases, so the second case's bookings get new ids. The first
        // case answered yes to marking, so its booking is already exported and the second case
        // counts only its own two.
        for (const QString& nr : c.numbers)
            booking(++id, 0, nr, QDate(2024, 3, 5), {{u"R_FKontoNr"_s, 10100}});
        // The boxes are cleared so each case checks only its own messages.
        presenter.boxes.clear();
        presenter.answers = {true, true};
        EXPECT_EQ(exportInvoices(entry), InvoiceExportOutcome::Exported);
        EXPECT_TRUE(presenter.texts(Kind::Info).contains(QString::fromUtf16(c.said)))
            << presenter.texts(Kind::Info).join(u'\n').toStdString();
    }
}

// Without the export right of the menu's function every export is refused
// before its month, its backup question and its file, and no booking is
// marked: the journal stays as it was, byte for byte.
TEST_F(AccountingExportsTest, WithoutTheExportRightNothingIsAskedWrittenOrMarked) {
    marchBookings();
    // A checksum of the journal table taken before the loop, compared after it to prove that no
    // byte changed.
    const QByteArray journal = datatest::TableChecksum(u"raliste.db"_s);
    // A user whose rights for function 54 include view, print and edit but not the export right.
    const rightstest::LoggedInUser viewer{{{54, quint8(rbView | rbPrint | rbEdit)}}};
    // Covers every entry that AccountingExports lists, invoice and master exports alike, so a new
    // entry is checked without changing the test.
    for (const AccountingExport& job : AccountingExports()) {
        presenter.boxes.clear();
        if (job.kind == AccountingExportKind::Invoices)
            EXPECT_EQ(RunInvoiceExport(job), InvoiceExportOutcome::Cancelled);
        else
            EXPECT_FALSE(RunMasterExport(job));
        // The refusal is the only info box, so no month picker, backup question or other message
        // came before it.
        EXPECT_EQ(presenter.texts(Kind::Info),
                  QStringList{u"Sie haben keine Berechtigung für diese Funktion.\rFunktion 54 "
                              u"„Import-Export-Menü“, Recht „exportieren“"_s})
            << job.menuEntry.toStdString();
        EXPECT_FALSE(QFile::exists(ImExDir + job.outputFile)) << job.menuEntry.toStdString();
    }
    EXPECT_TRUE(pickers.isEmpty());
    EXPECT_TRUE(backups.isEmpty());
    EXPECT_TRUE(exports.isEmpty());
    EXPECT_TRUE(protocols.isEmpty());
    EXPECT_EQ(datatest::TableChecksum(u"raliste.db"_s), journal);
    EXPECT_TRUE(tmpprTables().isEmpty());
}

TEST_F(AccountingExportsTest, NoToTheMarkingOffersTheBookingsToTheOtherFamilyUntilMarked) {
    marchBookings();
    // No to the backup question and no to marking: the bookings stay unmarked and open to the
    // other invoice export.
    presenter.answers = {false, false};
    ASSERT_EQ(exportInvoices(u"Rechnungsexport -> Lexware-Fibu"_s), InvoiceExportOutcome::Exported);
    EXPECT_TRUE(journalWith(u"R_Selected"_s).isEmpty());
    EXPECT_TRUE(journalWith(u"R_Exported"_s).isEmpty());
    const QByteArray lexware = readFile(u"RechLex.txt"_s);

    // The same month to KHK: the same bookings, this time marked.
    presenter.answers = {false, true};
    ASSERT_EQ(exportInvoices(u"Rechnungsexport -> KHK-Fibu"_s), InvoiceExportOutcome::Exported);
    // Both shipped definitions write the same bytes for the same bookings, so the second file must
    // equal the first.
    EXPECT_EQ(readFile(u"Export.dif"_s), lexware);
    EXPECT_EQ(journalWith(u"R_Exported"_s), (QStringList{u"RE-1"_s, u"GS-1"_s, u"ER-OHNE"_s}));

    // Now nothing is left for Lexware: its file no longer holds the bookings
    // KHK took, and the message names the export that took them.
    presenter.boxes.clear();
    // One answer is enough: with nothing found the marking question never comes, only the backup
    // question.
    presenter.answers = {false};
    EXPECT_EQ(exportInvoices(u"Rechnungsexport -> Lexware-Fibu"_s),
              InvoiceExportOutcome::NothingFound);
    EXPECT_TRUE(errors().isEmpty());
    EXPECT_EQ(presenter.texts(Kind::Info),
              QStringList{u"Die Buchungen vom 01.03.2024 bis 31.03.2024 wurden bereits "
                          u"exportiert: am %1 (Rechnungsexport an KHK-Classic Line 2000).\r"
                          u"Die Datei %2 wurde durch eine Datei ohne Buchungen ersetzt, damit die "
                          u"Buchhaltung keine Buchung zweimal übernimmt.\r"
                          u"Die Datei des früheren Exports liegt jetzt unter %3."_s.arg(
                              TodayStr(), QDir::toNativeSeparators(ImExDir + u"RechLex.txt"_s),
                              QDir::toNativeSeparators(ImExDir + u"RechLex vom "_s + TodayStr() +
                                                       u".txt"_s))});
    // The file with the bookings KHK took the first time is kept, whole.
    EXPECT_EQ(readFile(u"RechLex vom "_s + TodayStr() + u".txt"_s), lexware);
    EXPECT_EQ(lines(u"RechLex.txt"_s),
              QStringList{QString::fromLatin1(lexware).split(u"\r\n"_s)[0]})
        << "the header alone";
    // The third run, which found nothing, still went through runExport to write the file without
    // records.
    EXPECT_EQ(exports.size(), 3);
    EXPECT_EQ(logMessages(), (QStringList{u"Fibuexport Lex in"_s, u"Fibuexport Lex out"_s,
                                          u"Fibuexport KHK in"_s, u"Fibuexport KHK out"_s,
                                          u"Fibuexport Lex in"_s, u"Fibuexport Lex out"_s}));
    EXPECT_TRUE(tmpprTables().isEmpty());
}

// A month without a booking to hand over replaces the file all the same, so
// the bookkeeping cannot take last month's bookings twice; a booking marked
// exported before the day was kept is named without a day.
TEST_F(AccountingExportsTest, AMonthWithNothingToExportSaysSoAndStillRewritesTheMarks) {
    // A January booking left flagged R_Selected by an earlier export, outside the chosen month.
    booking(1, 0, u"RE-JAN"_s, QDate(2024, 1, 5), {{u"R_Selected"_s, true}});
    // An earlier file with a booking that must not be read twice; the run must set it aside and
    // replace it.
    writeFile(u"Export.dif"_s, "\"0\";\"RE-FEB\"\r\n");
    const QString file = QDir::toNativeSeparators(ImExDir + u"Export.dif"_s);
    const QString replaced = u"\rDie Datei %1 wurde durch eine Datei ohne Buchungen ersetzt, "
                             u"damit die Buchhaltung keine Buchung zweimal übernimmt."_s.arg(file);
    EXPECT_EQ(exportInvoices(u"Rechnungsexport -> KHK-Fibu"_s), InvoiceExportOutcome::NothingFound);
    const QString aside = u"Export vom "_s + TodayStr() + u".dif"_s;
    EXPECT_EQ(presenter.texts(Kind::Info),
              QStringList{kNothing + replaced +
                          u"\rDie Datei des früheren Exports liegt jetzt unter %1."_s.arg(
                              QDir::toNativeSeparators(ImExDir + aside))});
    // The new file holds the definition's header line alone.
    EXPECT_EQ(lines(u"Export.dif"_s).size(), 1) << "the header alone";
    EXPECT_FALSE(readFile(u"Export.dif"_s).contains("RE-FEB"));
    EXPECT_EQ(readFile(aside), "\"0\";\"RE-FEB\"\r\n");

    // A booking already flagged R_Exported and with no recorded export day. The message therefore
    // says "already exported" without naming a day or an export.
    booking(2, 0, u"RE-MAR"_s, QDate(2024, 3, 5), {{u"R_Exported"_s, true}});
    presenter.boxes.clear();
    EXPECT_EQ(exportInvoices(u"Rechnungsexport -> KHK-Fibu"_s), InvoiceExportOutcome::NothingFound);
    EXPECT_TRUE(errors().isEmpty());
    EXPECT_EQ(presenter.texts(Kind::Info),
              QStringList{u"Die Buchungen vom 01.03.2024 bis 31.03.2024 wurden bereits "
                          u"exportiert."_s +
                          replaced});
    // Even the export that finds nothing clears the earlier R_Selected flag of the January
    // booking.
    EXPECT_TRUE(journalWith(u"R_Selected"_s).isEmpty());
    EXPECT_TRUE(protocols.isEmpty());
    // The file without bookings had nothing worth keeping.
    EXPECT_FALSE(QFileInfo::exists(ImExDir + u"Export vom "_s + TodayStr() + u" (2).dif"_s));
    // Both empty runs called runExport; the second one's record shows the definition and output it
    // was given.
    ASSERT_EQ(exports.size(), 2) << "the export window writes the empty file too";
    EXPECT_TRUE(exports[1].endsWith(u"|RechKHK.exp|Export.dif|"_s)) << exports[1].toStdString();
    EXPECT_EQ(logMessages(), (QStringList{u"Fibuexport KHK in"_s, u"Fibuexport KHK out"_s,
                                          u"Fibuexport KHK in"_s, u"Fibuexport KHK out"_s}));
    EXPECT_TRUE(tmpprTables().isEmpty());
}

// A month without bookings where no earlier export left a file: the file
// without bookings is made, and the message does not say it replaced one.
TEST_F(AccountingExportsTest, AnEmptyExportWithoutAnEarlierFileSaysTheFileWasMade) {
    const QString path = ImExDir + u"RechLex.txt"_s;
    // This precondition makes the test about a first export, where there is no file to replace or
    // set aside.
    ASSERT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(exportInvoices(u"Rechnungsexport -> Lexware-Fibu"_s),
              InvoiceExportOutcome::NothingFound);
    EXPECT_EQ(presenter.texts(Kind::Info),
              QStringList{kNothing + u"\rDie Datei %1 wurde ohne Datensätze angelegt."_s.arg(
                                         QDir::toNativeSeparators(path))});
    // The file is created with its header line alone.
    EXPECT_EQ(lines(u"RechLex.txt"_s).size(), 1) << "the header alone";
}

// A booking that came late into a month already exported and marked goes
// out alone: the new file lacks the bookings of the first, which the
// bookkeeping may not have taken yet, so that file is kept beside it.
TEST_F(AccountingExportsTest, ALateBookingsExportKeepsTheFileOfTheMarkedOnes) {
    marchBookings();
    // No backup, yes to marking: the three March bookings become exported.
    presenter.answers = {false, true};
    ASSERT_EQ(exportInvoices(u"Rechnungsexport -> Lexware-Fibu"_s), InvoiceExportOutcome::Exported);
    const QByteArray first = readFile(u"RechLex.txt"_s);

    // The late booking is the only one in March not yet flagged R_Exported, so the second export
    // takes it alone.
    booking(5, 0, u"RE-SPAET"_s, QDate(2024, 3, 28), {{u"R_FKontoNr"_s, 10100}});
    presenter.boxes.clear();
    presenter.answers = {false, true};
    ASSERT_EQ(exportInvoices(u"Rechnungsexport -> Lexware-Fibu"_s), InvoiceExportOutcome::Exported);
    const QStringList now = lines(u"RechLex.txt"_s);
    // The header line and the single late booking.
    ASSERT_EQ(now.size(), 2);
    EXPECT_TRUE(now[1].contains(u"RE-SPAET"_s)) << now[1].toStdString();
    const QString aside = u"RechLex vom "_s + TodayStr() + u".txt"_s;
    // The first export's file is kept under the day's name, byte for byte.
    EXPECT_EQ(readFile(aside), first);
    EXPECT_TRUE(
        presenter.texts(Kind::Info)
            .contains(u"Es wurde 1 Datensatz übergeben.\rDie Datei des früheren Exports "
                      u"liegt jetzt unter %1."_s.arg(QDir::toNativeSeparators(ImExDir + aside))))
        << presenter.texts(Kind::Info).join(u'\n').toStdString();
    EXPECT_EQ(journalWith(u"R_Exported"_s),
              (QStringList{u"RE-1"_s, u"GS-1"_s, u"ER-OHNE"_s, u"RE-SPAET"_s}));
}

// The bookkeeping reads the account from each line: a journal row without
// one takes its customer's (or supplier's), as DATEV does, never 0.
TEST_F(AccountingExportsTest, ARowWithoutAccountIsExportedWithItsPartnersAccount) {
    // A customer with an account of its own (10001).
    addRow(u"Kunden.DB"_s, {{u"K_ID"_s, 1}, {u"K_Nr"_s, 101}, {u"K_FibuKonto"_s, 10001.0}});
    addRow(u"Kunden.DB"_s, {{u"K_ID"_s, 2}, {u"K_Nr"_s, 102}});
    // The supplier table spells the field K_Fibukonto, with a lower-case k after Fibu, as the
    // table's name stands.
    addRow(u"Liefrnt.DB"_s, {{u"K_ID"_s, 1}, {u"K_Nr"_s, 103}, {u"K_Fibukonto"_s, 70070.0}});
    booking(1, 0, u"RE2027-0005"_s, QDate(2024, 3, 5));                         // no account
    booking(2, 0, u"RE2027-0006"_s, QDate(2024, 3, 5), {{u"R_FKontoNr"_s, 0}}); // 0: its number
    booking(3, 3, u"ER-1"_s, QDate(2024, 3, 5));                                // a supplier's
    booking(4, 0, u"RE-OWN"_s, QDate(2024, 3, 5), {{u"R_FKontoNr"_s, 12000}});  // its own
    presenter.answers = {false, false};
    ASSERT_EQ(exportInvoices(u"Rechnungsexport -> Lexware-Fibu"_s), InvoiceExportOutcome::Exported);
    const QStringList l = lines(u"RechLex.txt"_s);
    // The header line and the four bookings.
    ASSERT_EQ(l.size(), 5);
    // The shipped definition writes the account fifth.
    const QStringList expected = {u"10001"_s, u"102"_s, u"70070"_s, u"12000"_s};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(l[i + 1].split(u';').value(4), u'"' + expected[i] + u'"')
            << l[i + 1].toStdString();
}

// A credit note of a customer renumbered since his invoice was booked takes
// back what the invoice booked: both exports book it on the invoice's
// account, and a row booked on none on the account of the customer its
// number names now.
TEST_F(AccountingExportsTest, ARenumberedCustomersCreditNoteIsBookedOnItsInvoicesAccount) {
    addRow(u"Kunden.DB"_s, {{u"K_ID"_s, 1}, {u"K_Nr"_s, 20}});
    // Records that customer number 2 became 20.
    addRow(u"KdUmnum.DB"_s, {{u"KU_ID"_s, 1}, {u"KU_NrAlt"_s, 2}, {u"KU_KundenNr"_s, 20}});
    // An invoice under the old number 2, booked on account 2.
    booking(1, 0, u"AR0002"_s, QDate(2024, 3, 5), {{u"R_KundenNr"_s, 2}, {u"R_FKontoNr"_s, 2}});
    // The credit note under the new number 20 names account 2, and both exports must use that
    // account too.
    booking(2, 2, u"GS0002"_s, QDate(2024, 3, 6), {{u"R_KundenNr"_s, 20}, {u"R_FKontoNr"_s, 2}});
    // No account: the old number 2 is followed to customer 20, so the line shows 20.
    booking(3, 0, u"AR0003"_s, QDate(2024, 3, 7), {{u"R_KundenNr"_s, 2}});
    for (const auto& [entry, file] :
         {std::pair{u"Rechnungsexport -> Lexware-Fibu"_s, u"RechLex.txt"_s},
          std::pair{u"Rechnungsexport -> KHK-Fibu"_s, u"Export.dif"_s}}) {
        SCOPED_TRACE(entry.toStdString());
        presenter.answers = {false, false};
        ASSERT_EQ(exportInvoices(entry), InvoiceExportOutcome::Exported);
        const QStringList l = lines(file);
        ASSERT_EQ(l.size(), 4);
        const QStringList expected = {u"2"_s, u"2"_s, u"20"_s};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(l[i + 1].split(u';').value(4), u'"' + expected[i] + u'"')
                << l[i + 1].toStdString();
    }
    // Every account was found, so no prompt came.
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join(u'|').toStdString();
}

// A booking whose account cannot be found - a deleted customer's invoice
// (its customer is 0), an incoming invoice of no supplier - is handed over
// only with the account the user gives, asked as DATEV asks. A cancel hands
// nothing over: the previous file stays byte for byte, nothing is marked
// exported, and the message names the booking.
TEST_F(AccountingExportsTest, ABookingWithoutAccountIsHandedOverOnlyWithTheAccountGiven) {
    addRow(u"Kunden.DB"_s, {{u"K_ID"_s, 1}, {u"K_Nr"_s, 101}, {u"K_FibuKonto"_s, 10001.0}});
    booking(1, 0, u"RE-1"_s, QDate(2024, 2, 5));
    // Customer 0 has no record, so the export has no account for this invoice and must ask.
    booking(6, 0, u"AR0006"_s, QDate(2024, 2, 20),
            {{u"R_KundenNr"_s, 0},
             {u"R_Netto"_s, 80.0},
             {u"R_Netto1"_s, 80.0},
             {u"R_Brutto"_s, 95.2},
             {u"R_Brutto1"_s, 95.2},
             {u"R_Mwst"_s, 15.2},
             {u"R_Mwst1"_s, 15.2}});
    // Supplier 77 does not exist, so this incoming invoice also needs an asked account.
    booking(7, 3, u"ER-7"_s, QDate(2024, 2, 21), {{u"R_KundenNr"_s, 77}});
    chosenMonth = QDate(2024, 2, 1);
    const QStringList taken = {u"RE-1"_s, u"AR0006"_s, u"ER-7"_s};
    const QString debtorQuestion = u"Debitorenkonto zu AR AR0006"_s;
    for (const auto& [entry, file] :
         {std::pair{u"Rechnungsexport -> KHK-Fibu"_s, u"Export.dif"_s},
          std::pair{u"Rechnungsexport -> Lexware-Fibu"_s, u"RechLex.txt"_s}}) {
        SCOPED_TRACE(entry.toStdString());
        // An earlier file that a cancelled export must leave byte for byte.
        writeFile(file, "\"0\";\"RE-JAN\";\"10001\"\r\n");
        const QByteArray before = readFile(file);
        presenter.boxes.clear();
        prompts.clear();
        exports.clear();
        protocols.clear();
        presenter.answers = {false};
        // Answering 0 to the first prompt cancels the whole export, so the prompt for the second
        // booking never comes.
        accountAnswers = {0};
        EXPECT_EQ(exportInvoices(entry), InvoiceExportOutcome::ExportFailed);
        EXPECT_EQ(prompts, QStringList{debtorQuestion});
        EXPECT_EQ(errors(), QStringList{u"Ungültige oder fehlende Kontonummer! : AR AR0006\rDer "
                                        u"Rechnungsexport wurde abgebrochen: Es wurde nichts "
                                        u"übergeben und keine Buchung als exportiert markiert."_s});
        EXPECT_TRUE(exports.isEmpty());
        EXPECT_TRUE(protocols.isEmpty()) << "no protocol of an export that did not happen";
        EXPECT_EQ(readFile(file), before);
        EXPECT_EQ(QDir(ImExDir).entryList(QDir::Files).filter(u" vom "_s), QStringList{});
        EXPECT_TRUE(journalWith(u"R_Exported"_s).isEmpty());
        // The three bookings stay flagged R_Selected after the cancel, as after any cancelled
        // export.
        EXPECT_EQ(journalWith(u"R_Selected"_s), taken) << "as after any cancelled export";
        EXPECT_TRUE(tmpprTables().isEmpty());

        presenter.boxes.clear();
        prompts.clear();
        presenter.answers = {false, false};
        // The answers are used in prompt order: the debtor first, then the creditor.
        accountAnswers = {10600, 70700};
        EXPECT_EQ(exportInvoices(entry), InvoiceExportOutcome::Exported);
        EXPECT_EQ(prompts, (QStringList{debtorQuestion, u"Kreditorenkonto zu ER ER-7"_s}));
        EXPECT_TRUE(errors().isEmpty()) << errors().join(u'\n').toStdString();
        const QStringList l = lines(file);
        ASSERT_EQ(l.size(), 4);
        // The shipped definitions write the account fifth.
        EXPECT_TRUE(l[1].startsWith(u"\"0\";\"RE-1\";\"05.02.2024\";\"101\";\"10001\";"_s))
            << l[1].toStdString();
        EXPECT_TRUE(
            l[2].startsWith(u"\"0\";\"AR0006\";\"20.02.2024\";\"0\";\"10600\";\"95.20\";"_s))
            << l[2].toStdString();
        EXPECT_TRUE(l[3].startsWith(u"\"3\";\"ER-7\";\"21.02.2024\";\"77\";\"70700\";"_s))
            << l[3].toStdString();
        // The single false answer refused marking, so nothing became exported.
        EXPECT_TRUE(journalWith(u"R_Exported"_s).isEmpty()) << "answered No";
        // The earlier file was set aside under the day's name. It is removed so that the next
        // family's check for files containing " vom " starts clean.
        QFile::remove(ImExDir + QFileInfo(file).completeBaseName() + u" vom "_s + TodayStr() +
                      u'.' + QFileInfo(file).suffix());
    }
}

TEST_F(AccountingExportsTest, CancelInThePickerEndsBeforeTheBackupQuestion) {
    marchBookings();
    // An empty chosenMonth makes the picker return false.
    chosenMonth.reset();
    EXPECT_EQ(exportInvoices(u"Rechnungsexport -> KHK-Fibu"_s), InvoiceExportOutcome::Cancelled);
    // Not even the backup question was asked.
    EXPECT_TRUE(presenter.boxes.isEmpty());
    EXPECT_TRUE(journalWith(u"R_Selected"_s).isEmpty());
    EXPECT_TRUE(exports.isEmpty());
}

TEST_F(AccountingExportsTest, AFailedOrCancelledExportKeepsTheFileAndMarksNothingExported) {
    // A failure writes its line between the export's own; a cancel is no failure.
    enum class Definition { Shipped, Missing, Empty };
    const struct {
        const char* name;
        Definition definition;
        bool cancel;
        QString status;
        QStringList log;
    } cases[] = {
        {"missing definition",
         Definition::Missing,
         false,
         ExportRun::kFailed,
         {u"Fibuexport KHK in"_s,
          u"Fibuexport KHK fehlgeschlagen: Datei %1 ist nicht vorhanden! Der Datenexport muss neu "
          u"konfiguriert werden."_s.arg(ImExDir + u"RechKHK.exp"_s),
          u"Fibuexport KHK out"_s}},
        {"cancelled",
         Definition::Shipped,
         true,
         ExportRun::kCancelled,
         {u"Fibuexport KHK in"_s, u"Fibuexport KHK out"_s}},
        {"empty definition",
         Definition::Empty,
         false,
         ExportRun::kFailed,
         {u"Fibuexport KHK in"_s,
          u"Fibuexport KHK fehlgeschlagen: "_s +
              ExportDefinitionWithoutFieldsMessage(ImExDir + u"RechKHK.exp"_s).replace(u'\r', u' '),
          u"Fibuexport KHK out"_s}},
    };
    marchBookings();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The shipped definitions are restored each time because the cases before removed or
        // emptied one.
        EnsureShippedDefinitions(ImExDir);
        if (c.definition == Definition::Missing)
            QFile::remove(ImExDir + u"RechKHK.exp"_s);
        if (c.definition == Definition::Empty)
            writeFile(u"RechKHK.exp"_s, QByteArray());
        cancelExport = c.cancel;
        // Whatever the reason for the failure, this earlier content must survive.
        writeFile(u"Export.dif"_s, "vorher\r\n");
        presenter.boxes.clear();
        statuses.clear();
        // A cancel also ends as ExportFailed, while the statuses still tell kCancelled apart from
        // kFailed.
        EXPECT_EQ(exportInvoices(u"Rechnungsexport -> KHK-Fibu"_s),
                  InvoiceExportOutcome::ExportFailed);
        EXPECT_EQ(statuses, QStringList{c.status});
        // The marking question never came, so no booking can become exported.
        EXPECT_EQ(readFile(u"Export.dif"_s), QByteArray("vorher\r\n"));
        EXPECT_FALSE(presenter.texts(Kind::Question).contains(kMarkQuestion));
        EXPECT_TRUE(journalWith(u"R_Exported"_s).isEmpty());
        // The bookings stay marked for the protocol until the next export.
        EXPECT_EQ(journalWith(u"R_Selected"_s), (QStringList{u"RE-1"_s, u"GS-1"_s, u"ER-OHNE"_s}));
        EXPECT_TRUE(tmpprTables().isEmpty());
        // Only the log's last lines are compared, since the cases add to the same log.
        EXPECT_EQ(logMessages().mid(logMessages().size() - c.log.size()), c.log);
    }
}

TEST_F(AccountingExportsTest, TheWorkTableGoesAlsoWhenThePrintOrTheExportRaises) {
    marchBookings();
    // The first case raises in the protocol print, the second in the export.
    for (bool inPrint : {true, false}) {
        SCOPED_TRACE(inPrint ? "print" : "export");
        throwInPrint = inPrint;
        throwInExport = !inPrint;
        EXPECT_THROW(exportInvoices(u"Rechnungsexport -> Lexware-Fibu"_s), DbError);
        EXPECT_TRUE(tmpprTables().isEmpty());
        EXPECT_TRUE(journalWith(u"R_Exported"_s).isEmpty());
        // The closing log line is written even when the run ends by an exception.
        EXPECT_EQ(logMessages().last(), u"Fibuexport Lex out"_s);
    }
    // Only one run reached runExport. When the print raises, the export is never called, so the
    // protocol print comes before the export.
    EXPECT_EQ(exports.size(), 1);
}

// The master-data exports: each entry's table, window caption, definition,
// output, filter, backup comment and log name.
TEST_F(AccountingExportsTest, MasterExportsPassTheirSettingsAndLogEitherWay) {
    // One record per master table, each with an account above zero, so every export has a line to
    // write.
    addRow(u"Kunden.DB"_s, {{u"K_ID"_s, 1}, {u"K_Nr"_s, 1001}, {u"K_FibuKonto"_s, 10100}});
    addRow(u"Liefrnt.DB"_s, {{u"K_ID"_s, 1}, {u"K_Nr"_s, 70}, {u"K_Fibukonto"_s, 70070}});
    addRow(u"Personal.DB"_s, {{u"P_ID"_s, 1}, {u"P_Nr"_s, 7}, {u"P_Name1"_s, u"Sommer"_s}});
    const struct {
        const char16_t* entry;
        const char16_t* call;
        const char16_t* backup;
        const char16_t* log;
    } cases[] = {
        {u"Debitorenexport -> KHK-Fibu",
         u"Kunden.DB|Datenexport : Debitoren -> KHK-Fibu|DebitKHK.exp|Opdebit.dif|K_FibuKonto>0",
         u"Autosicherung vor Debitoren-Export am ", u"Debitorenexport KHK"},
        {u"Debitorenexport->Lexware-Fibu",
         u"Kunden.DB|Datenexport : Debitoren -> Lexware-Fibu|DebitLex.exp|DebitLex.txt|"
         u"K_FibuKonto>0",
         u"Autosicherung vor Debitoren-Export am ", u"Debitorenexport Lexware"},
        {u"Kreditorenexport->Lexware-Fibu",
         u"Liefrnt.db|Datenexport : Kreditoren -> Lexware-Fibu|KreditLex.exp|kreditLex.txt|"
         u"K_FibuKonto>0",
         u"Autosicherung vor Kreditoren-Export am ", u"Kreditorenexport Lexware"},
        {u"Personaldaten ->Lexware Lohn+Gehalt",
         u"Personal.DB|Datenexport : Personaldaten -> Lexware-Lohn|Perslex.exp|Perslext.txt|",
         u"Autosicherung vor Personaldaten-Export am ", u"Personaldatenexport Lexware"},
    };
    for (const auto& c : cases) {
        const QString entry = QString::fromUtf16(c.entry);
        SCOPED_TRACE(entry.toStdString());
        exports.clear();
        backups.clear();
        statuses.clear();
        // The log is removed per case, so logMessages shows only this case's two lines.
        QFile::remove(LogFileName);
        // Yes to the backup question, which the backups check then expects.
        presenter.answers = {true};
        RunAccountingExport(entry);
        // Each record holds the exact table, window caption, definition, output and filter that
        // the entry handed to runExport. Debtor and creditor exports filter on an account above
        // zero, and the personnel export has no filter.
        EXPECT_EQ(exports, QStringList{QString::fromUtf16(c.call)});
        EXPECT_EQ(statuses, QStringList{ExportRun::kFinished});
        EXPECT_EQ(backups, QStringList{QString::fromUtf16(c.backup) + TodayStr()});
        const QString log = QString::fromUtf16(c.log);
        EXPECT_EQ(logMessages(), (QStringList{log + u" in"_s, log + u" out"_s}));
        // Master exports are not tied to a month, so they never open the picker.
        EXPECT_TRUE(pickers.isEmpty());
    }
    // A failed export is logged alike, with the line that says why.
    QFile::remove(ImExDir + u"Perslex.exp"_s);
    QFile::remove(LogFileName);
    RunAccountingExport(u"Personaldaten ->Lexware Lohn+Gehalt"_s);
    EXPECT_EQ(statuses.last(), ExportRun::kFailed);
    EXPECT_EQ(logMessages(),
              (QStringList{u"Personaldatenexport Lexware in"_s,
                           u"Personaldatenexport Lexware fehlgeschlagen: Datei %1 ist nicht "
                           u"vorhanden! Der Datenexport muss neu konfiguriert werden."_s.arg(
                               ImExDir + u"Perslex.exp"_s),
                           u"Personaldatenexport Lexware out"_s}));
}

TEST_F(AccountingExportsTest, DebtorsAndCreditorsAreExportedOnlyWithAnAccountAboveZero) {
    // Each value is used for one customer and one supplier. Zero, a null value and a negative
    // account must all leave the record out.
    const QVariant accounts[] = {10100, 0, QVariant(), -5, 10400};
    int id = 0;
    for (const QVariant& account : accounts) {
        ++id;
        addRow(u"Kunden.DB"_s,
               {{u"K_ID"_s, id}, {u"K_Nr"_s, 1000 + id}, {u"K_FibuKonto"_s, account}});
        addRow(u"Liefrnt.DB"_s,
               {{u"K_ID"_s, id}, {u"K_Nr"_s, 70 + id}, {u"K_Fibukonto"_s, account}});
    }
    RunAccountingExport(u"Debitorenexport -> KHK-Fibu"_s);
    RunAccountingExport(u"Debitorenexport->Lexware-Fibu"_s);
    RunAccountingExport(u"Kreditorenexport->Lexware-Fibu"_s);
    for (const QString& file : {u"Opdebit.dif"_s, u"DebitLex.txt"_s}) {
        const QStringList l = lines(file);
        ASSERT_EQ(l.size(), 3) << file.toStdString();
        // The account is written first and the customer number last. The first and fifth
        // customers, 1001 and 1005, are the only ones kept.
        EXPECT_TRUE(l[1].startsWith(u"\"10100\";"_s)) << l[1].toStdString();
        EXPECT_TRUE(l[1].endsWith(u";\"1001\""_s)) << l[1].toStdString();
        EXPECT_TRUE(l[2].startsWith(u"\"10400\";"_s)) << l[2].toStdString();
    }
    const QStringList suppliers = lines(u"kreditLex.txt"_s);
    ASSERT_EQ(suppliers.size(), 3);
    // Of suppliers 71 to 75, only 71 and 75 have an account above zero.
    EXPECT_TRUE(suppliers[1].endsWith(u";\"71\""_s)) << suppliers[1].toStdString();
    EXPECT_TRUE(suppliers[2].endsWith(u";\"75\""_s)) << suppliers[2].toStdString();
}

// The payroll program must not take last month's hours again: an empty
// month replaces the file with its header line alone.
TEST_F(AccountingExportsTest, TheHoursOfAMonthWithoutSumsFailAndReplaceTheOldFile) {
    // A file from an earlier month that the payroll program must not read twice.
    writeFile(u"Lohnlext.txt"_s, "\"7\";\"1\";\"2024\";\"160.00\"\r\n");
    addRow(u"Personal.DB"_s, {{u"P_ID"_s, 1}, {u"P_Nr"_s, 7}});
    // Sums exist only for month 2, and the picker answers month 3, so the first run finds nothing.
    addRow(u"Zeitsum.DB"_s, {{u"ZS_ID"_s, 1},
                             {u"ZS_PersNo"_s, 7},
                             {u"ZS_Monat"_s, 2},
                             {u"ZS_Jahr"_s, 2024},
                             {u"ZS_StdNormal"_s, 151.5}});
    addRow(u"Zeitsum.DB"_s, {{u"ZS_ID"_s, 2},
                             {u"ZS_PersNo"_s, 7},
                             {u"ZS_Monat"_s, 2},
                             {u"ZS_Jahr"_s, 2023},
                             {u"ZS_StdNormal"_s, 140.0}});
    presenter.answers = {true};
    RunAccountingExport(u"Arbeitszeiten -> Lexware Lohn+Gehalt"_s);
    const int year = QDate::currentDate().year();
    EXPECT_EQ(pickers, QStringList{u"Lohndaten übergeben für Monat:|%1/%2|%3-%4"_s
                                       .arg(QDate::currentDate().month())
                                       .arg(year)
                                       .arg(year - 2)
                                       .arg(year + 2)});
    EXPECT_EQ(exports, QStringList{u"Zeitsum.DB|Datenexport : Lohndaten -> Lexware-Lohn|"
                                   u"Lohnlex.exp|Lohnlext.txt|ZS_Monat=3 AND ZS_Jahr=2024"_s});
    // kNothing: the run found no records yet still rewrote the file.
    EXPECT_EQ(statuses, QStringList{ExportRun::kNothing});
    const QStringList empty = lines(u"Lohnlext.txt"_s);
    ASSERT_EQ(empty.size(), 1);
    EXPECT_TRUE(empty[0].startsWith(u"\""_s)) << "the header line";
    EXPECT_FALSE(empty[0].contains(u"160.00"_s));
    EXPECT_EQ(backups, QStringList{u"Autosicherung vor Lohndaten-Export am "_s + TodayStr()});
    EXPECT_EQ(logMessages(),
              (QStringList{u"Lohndatenexport Lexware in"_s, u"Lohndatenexport Lexware out"_s}));

    // Now month 2 of 2024: only the matching sum is taken, not month 2 of 2023, and 151.5 is
    // written with two decimals.
    chosenMonth = QDate(2024, 2, 1);
    RunAccountingExport(u"Arbeitszeiten -> Lexware Lohn+Gehalt"_s);
    EXPECT_EQ(statuses.last(), ExportRun::kFinished);
    const QStringList l = lines(u"Lohnlext.txt"_s);
    ASSERT_EQ(l.size(), 2);
    EXPECT_TRUE(l[1].startsWith(u"\"7\";\"2\";\"2024\";\"151.50\";"_s)) << l[1].toStdString();

    // Cancel in the picker: nothing else happens.
    chosenMonth.reset();
    // The lists are cleared so the checks below see only the cancelled run.
    exports.clear();
    backups.clear();
    RunAccountingExport(u"Arbeitszeiten -> Lexware Lohn+Gehalt"_s);
    EXPECT_TRUE(exports.isEmpty());
    EXPECT_TRUE(backups.isEmpty());
}

TEST_F(AccountingExportsTest, ADefinitionWithoutSfileWritesIntoTheImportExportDirectory) {
    addRow(u"Personal.DB"_s, {{u"P_ID"_s, 1}, {u"P_Nr"_s, 7}, {u"P_Name1"_s, u"Sommer"_s}});
    // A definition without an SFILE line.
    writeLines(u"Perslex.exp"_s, {u"SEPAR=;"_s, u"1:P_Nr=Personalnummer>"_s});
    int chooserCalls = 0;
    SetExportPath(u"Perslex.exp"_s, u"Perslext.txt"_s, [&chooserCalls](const QString&) {
        ++chooserCalls;
        return QString();
    });
    // SetExportPath neither opened the chooser nor reported an error for this definition.
    EXPECT_EQ(chooserCalls, 0);
    EXPECT_TRUE(presenter.texts(Kind::Error).isEmpty());
    RunAccountingExport(u"Personaldaten ->Lexware Lohn+Gehalt"_s);
    // Without an SFILE line the export writes into the import/export directory under the given
    // output name, with the header line.
    EXPECT_EQ(lines(u"Perslext.txt"_s), (QStringList{u"\"Personalnummer\";"_s, u"\"7\""_s}));
}

// Every export that finds nothing to write replaces its file with one
// without records (the definition's header line alone), so that the program
// reading it never takes the previous records twice, and says so in one box.
// The free export and DATEV do the same with their files.
class EmptyExportsTest : public AccountingExportsTest {
protected:
    // A stored definition of the free export over the customers with
    // K_Nr above 5000, writing `output` with a header line.
    int defineFreeExport(const QString& output) {
        addRow(u"ExpKopf.DB"_s, {{u"EK_ID"_s, 1},
                                 {u"EK_Bezeich"_s, u"Kunden"_s},
                                 {u"EK_Separ"_s, u";"_s},
                                 {u"EK_Delim"_s, u"\""_s},
                                 {u"EK_ExpName"_s, output},
                                 {u"EK_Databasename"_s, u"LumoDB"_s},
                                 {u"EK_Tablename"_s, u"Kunden.DB"_s},
                                 {u"EK_SourceFilter"_s, u"K_Nr>5000"_s},
                                 {u"EK_Headline"_s, true}});
        addRow(
            u"ExpSatz.DB"_s,
            {{u"ES_ID"_s, 1}, {u"ES_Ref"_s, 1}, {u"ES_FieldName"_s, u"K_Nr"_s}, {u"ES_Sort"_s, 1}});
        // The ExpKopf id that RunTableExport takes to pick this definition.
        return 1;
    }
    // DATEV with bookings and wage hours of March 2024 into the import/export
    // directory; the journal and the month's sums are empty.
    bool runDatev() { return runDatevOver(QDate(2024, 3, 1), QDate(2024, 3, 31), true); }
};

TEST_F(EmptyExportsTest, EveryExportWithNothingToWriteReplacesItsFileAndSaysSo) {
    const struct {
        const char16_t* entry; // a menu entry; "frei" and "DATEV" for the other two
        const char16_t* file;
        int linesLeft; // the header line, or none
    } cases[] = {
        {u"Rechnungsexport -> KHK-Fibu", u"Export.dif", 1},
        {u"Rechnungsexport -> Lexware-Fibu", u"RechLex.txt", 1},
        {u"Debitorenexport -> KHK-Fibu", u"Opdebit.dif", 1},
        {u"Debitorenexport->Lexware-Fibu", u"DebitLex.txt", 1},
        {u"Kreditorenexport->Lexware-Fibu", u"kreditLex.txt", 1},
        {u"Personaldaten ->Lexware Lohn+Gehalt", u"Perslext.txt", 1},
        {u"Arbeitszeiten -> Lexware Lohn+Gehalt", u"Lohnlext.txt", 1},
        {u"frei", u"Kunden.TXT", 1},
    };
    // Only a customer without account and a supplier without account: the
    // debtor and creditor exports find nothing either.
    addRow(u"Kunden.DB"_s, {{u"K_ID"_s, 1}, {u"K_Nr"_s, 1001}});
    addRow(u"Liefrnt.DB"_s, {{u"K_ID"_s, 1}, {u"K_Nr"_s, 70}});
    // A February booking, outside the March month the picker answers.
    booking(1, 0, u"RE-FEB"_s, QDate(2024, 2, 5));
    for (const auto& c : cases) {
        const QString entry = QString::fromUtf16(c.entry);
        const QString file = QString::fromUtf16(c.file);
        SCOPED_TRACE(entry.toStdString());
        // Stands for the earlier export's file, which every run must set aside and replace.
        writeFile(file, "\"1001\";\"alte Daten\"\r\n");
        presenter.boxes.clear();
        // No to the backup question; the runs that find nothing ask no more.
        presenter.answers = {false};
        if (entry == u"frei"_s)
            EXPECT_FALSE(RunTableExport(u"LumoDB"_s, u"ExpKopf.db"_s, u"ExpSatz.db"_s,
                                        defineFreeExport(ImExDir + file)));
        else
            RunAccountingExport(entry);
        EXPECT_EQ(lines(file).size(), c.linesLeft);
        EXPECT_FALSE(readFile(file).contains("alte Daten"));
        EXPECT_TRUE(errors().isEmpty()) << errors().join(u'\n').toStdString();
        const QStringList infos = presenter.texts(Kind::Info);
        // Exactly one box per export, holding both the replacement and the set-aside notices.
        ASSERT_EQ(infos.size(), 1);
        EXPECT_TRUE(infos[0].contains(u"Die Datei %1 wurde durch eine Datei ohne "_s.arg(
            QDir::toNativeSeparators(ImExDir + file))))
            << infos[0].toStdString();
        // What the export before wrote is kept beside it, and the message says where.
        const QFileInfo written(ImExDir + file);
        // The set-aside name is the base name, " vom ", today's date text and the original suffix.
        const QString aside =
            written.completeBaseName() + u" vom "_s + TodayStr() + u'.' + written.suffix();
        EXPECT_EQ(readFile(aside), "\"1001\";\"alte Daten\"\r\n");
        EXPECT_TRUE(
            infos[0].endsWith(u"\rDie Datei des früheren Exports liegt jetzt unter %1."_s.arg(
                QDir::toNativeSeparators(ImExDir + aside))))
            << infos[0].toStdString();
    }
}

// A repeated export whose new file lacks a record the earlier one held (a
// customer, supplier or employee deleted meanwhile) keeps the earlier file
// beside it under its day and says where: the program reading the file may
// not have taken it yet. A repeat that drops nothing replaces it as before.
TEST_F(EmptyExportsTest, ARepeatWithARecordFewerKeepsTheEarlierFile) {
    // The rows are kept in this map so that the deleted second row can be added back later.
    const QMap<QString, QList<QList<accountingtest::Field>>> rows = {
        {u"Kunden.DB"_s,
         {{{u"K_ID"_s, 1}, {u"K_Nr"_s, 5001}, {u"K_FibuKonto"_s, 10100}},
          {{u"K_ID"_s, 2}, {u"K_Nr"_s, 5002}, {u"K_FibuKonto"_s, 10200}}}},
        {u"Liefrnt.DB"_s,
         {{{u"K_ID"_s, 1}, {u"K_Nr"_s, 71}, {u"K_Fibukonto"_s, 70100}},
          {{u"K_ID"_s, 2}, {u"K_Nr"_s, 72}, {u"K_Fibukonto"_s, 70200}}}},
        {u"Personal.DB"_s,
         {{{u"P_ID"_s, 1}, {u"P_Nr"_s, 101}, {u"P_Name1"_s, u"Amann"_s}},
          {{u"P_ID"_s, 2}, {u"P_Nr"_s, 102}, {u"P_Name1"_s, u"Berg"_s}}}},
    };
    for (auto it = rows.begin(); it != rows.end(); ++it)
        for (const QList<accountingtest::Field>& row : it.value())
            addRow(it.key(), row);
    // The free export's filter K_Nr>5000 takes both customers.
    const int freeExport = defineFreeExport(ImExDir + u"Kunden.TXT"_s);
    const struct {
        const char16_t* entry; // a menu entry; "frei" for the general export
        const char16_t* file;
        const char16_t* table; // its second row goes before the repeat
        const char16_t* key;
    } cases[] = {
        {u"Debitorenexport -> KHK-Fibu", u"Opdebit.dif", u"Kunden.DB", u"K_ID"},
        {u"Debitorenexport->Lexware-Fibu", u"DebitLex.txt", u"Kunden.DB", u"K_ID"},
        {u"Kreditorenexport->Lexware-Fibu", u"kreditLex.txt", u"Liefrnt.DB", u"K_ID"},
        {u"Personaldaten ->Lexware Lohn+Gehalt", u"Perslext.txt", u"Personal.DB", u"P_ID"},
        {u"frei", u"Kunden.TXT", u"Kunden.DB", u"K_ID"},
    };
    for (const auto& c : cases) {
        const QString entry = QString::fromUtf16(c.entry);
        const QString file = QString::fromUtf16(c.file);
        const QString table = QString::fromUtf16(c.table);
        SCOPED_TRACE(entry.toStdString());
        // Runs one export, declining the backup, and returns its info boxes joined, for the text
        // checks below.
        const auto exportOnce = [&] {
            presenter.boxes.clear();
            presenter.answers = {false};
            if (entry == u"frei"_s)
                RunTableExport(u"LumoDB"_s, u"ExpKopf.db"_s, u"ExpSatz.db"_s, freeExport);
            else
                RunAccountingExport(entry);
            EXPECT_TRUE(errors().isEmpty()) << errors().join(u'\n').toStdString();
            return presenter.texts(Kind::Info).join(u'\n');
        };
        exportOnce();
        const QByteArray both = readFile(file);
        // The header line and both records.
        ASSERT_EQ(lines(file).size(), 3) << both.toStdString();

        {
            // The table is opened in its own scope, so it is closed before the next export reads
            // the table.
            auto t = open(table);
            ASSERT_TRUE(t->locate({QString::fromUtf16(c.key)}, {2}));
            t->deleteRecord();
        }
        const QFileInfo written(ImExDir + file);
        const QString aside =
            written.completeBaseName() + u" vom "_s + TodayStr() + u'.' + written.suffix();
        QString said = exportOnce();
        // One record fewer: the file now has the header line and one record.
        EXPECT_EQ(lines(file).size(), 2);
        // The fuller earlier file was kept, byte for byte.
        EXPECT_EQ(readFile(aside), both);
        EXPECT_TRUE(said.endsWith(u"\rDie Datei des früheren Exports liegt jetzt unter %1."_s.arg(
            QDir::toNativeSeparators(ImExDir + aside))))
            << said.toStdString();

        // The same again, and then with the record back: nothing dropped,
        // nothing kept.
        const QString second =
            written.completeBaseName() + u" vom "_s + TodayStr() + u" (2)."_s + written.suffix();
        // A repeat with the record still missing drops nothing compared with the file before it.
        // It replaces that file and keeps no " (2)" copy.
        said = exportOnce();
        addRow(table, rows.value(table).at(1));
        // With the record back, the new file adds a record and drops none, so again nothing is set
        // aside.
        said += exportOnce();
        // The last run writes the same bytes as the first full export.
        EXPECT_EQ(readFile(file), both);
        EXPECT_FALSE(QFileInfo::exists(ImExDir + second));
        EXPECT_FALSE(said.contains(u"früheren Exports"_s)) << said.toStdString();
    }
}

// DATEV writes its bookings and wage files without data, and says so in
// place of success; the adviser's program reads each as an empty file.
TEST_F(EmptyExportsTest, DatevWithNothingToWriteReplacesItsFilesAndSaysSo) {
    QDir().mkpath(ImExDir);
    writeFile(u"DE001"_s, "alte Buchungen");
    writeFile(u"DE002"_s, "alte Lohnstunden");
    ASSERT_TRUE(runDatev()) << errors().join(u'\n').toStdString();
    EXPECT_TRUE(errors().isEmpty()) << errors().join(u'\n').toStdString();
    for (const QString& name : {u"DE001"_s, u"DE002"_s}) {
        const QByteArray data = readFile(name);
        SCOPED_TRACE(name.toStdString());
        // Each file is one 256-byte block holding the header and a zero total.
        EXPECT_EQ(data.size(), 256) << "one block: the header and the total 0";
        EXPECT_TRUE(data.contains("x000yz"));
        EXPECT_FALSE(data.contains("alte"));
    }
    EXPECT_EQ(readFile(u"DE002"_s).mid(6, 2), "41");
    // Files of the folder's earlier export that cannot be read as empty ones are kept.
    const QString aside = u"DATEV-Export vom "_s + TodayStr();
    // The earlier files are moved into a folder named after the day, not replaced in place.
    EXPECT_EQ(readFile(ImExDir + aside + u"/DE001"_s), "alte Buchungen");
    EXPECT_EQ(readFile(ImExDir + aside + u"/DE002"_s), "alte Lohnstunden");
    EXPECT_EQ(presenter.texts(Kind::Info),
              QStringList{u"Der Datev-Datenexport wurde abgeschlossen.\r"
                          u"DE001: keine Buchungen\rDE002: keine Lohndaten 03/2024\r"
                          u"Buchungen: Für den angegebenen Zeitraum sind keine exportierbaren "
                          u"Daten vorhanden! Die Buchungsdatei enthält keine Buchungen.\r"
                          u"Lohndaten: Für 03/2024 sind keine Monatsstunden erfasst. Die "
                          u"Lohndatei enthält keine Stunden.\r"
                          u"Die Dateien des früheren Exports (DE001, DE002) liegen jetzt im "
                          u"Ordner "_s +
                          QDir::toNativeSeparators(ImExDir + aside) + u'.'});
    // With no bookings handed over, the marking question never comes.
    EXPECT_FALSE(
        presenter.texts(Kind::Question)
            .contains(u"Sollen die übergebenen Buchungen als exportiert markiert werden?"_s));
}

// A folder the export may not write into gives one message, not a second
// that counts no records, and one line in the log that names the export and
// says why it failed.
TEST_F(EmptyExportsTest, AnUnwritableFolderGivesOneMessageAndOneLogLine) {
    addRow(u"Kunden.DB"_s, {{u"K_ID"_s, 1}, {u"K_Nr"_s, 1001}, {u"K_FibuKonto"_s, 10100.0}});
    marchBookings();
    // The export's lock cannot be taken in a folder where a directory holds
    // its name: the folder refuses the export as a read-only one does.
    QDir().mkpath(ImExDir + u".export-sperre"_s);
    // Only the text before the first %1 is compared, since the directory named in the message
    // varies by export.
    const QString refusal = u"In das Verzeichnis %1 kann nicht geschrieben werden.\rBitte prüfen "
                            u"Sie die Zugriffsrechte des Verzeichnisses."_s;
    const struct {
        QString entry; // a menu entry; "frei", "Kunden" and "DATEV" for the others
        QString logged;
    } cases[] = {
        {u"Debitorenexport -> KHK-Fibu"_s, u"Debitorenexport KHK"_s},
        {u"Rechnungsexport -> Lexware-Fibu"_s, u"Fibuexport Lex"_s},
        {u"Arbeitszeiten -> Lexware Lohn+Gehalt"_s, u"Lohndatenexport Lexware"_s},
        {u"frei"_s, u"Allgemeiner Datenexport „Kunden“"_s},
        {u"Kunden"_s, u"Datenexport in die Datei Kunden.out"_s},
        {u"DATEV"_s, u"Datev-Datenexport"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry.toStdString());
        presenter.boxes.clear();
        // Two noes cover the backup question and any later one.
        presenter.answers = {false, false};
        QFile::remove(LogFileName);
        if (c.entry == u"frei"_s) {
            EXPECT_FALSE(RunTableExport(u"LumoDB"_s, u"ExpKopf.db"_s, u"ExpSatz.db"_s,
                                        defineFreeExport(ImExDir + u"Kunden.TXT"_s)));
        } else if (c.entry == u"Kunden"_s) {
            const auto customers = open(u"Kunden.DB"_s);
            // An ExportRun built directly, with an empty filter and no observer.
            ExportRun run(*customers, ImExDir + u"Kunden.exp"_s, ImExDir + u"Kunden.out"_s, {});
            run.run();
            EXPECT_EQ(run.status(), ExportRun::kFailed);
        } else if (c.entry == u"DATEV"_s) {
            EXPECT_FALSE(runDatev());
        } else {
            RunAccountingExport(c.entry);
        }
        const QStringList shown = presenter.texts(Kind::Error);
        EXPECT_EQ(shown.size(), 1) << shown.join(u'\n').toStdString();
        EXPECT_TRUE(shown.value(0).startsWith(refusal.section(u'%', 0, 0)))
            << shown.value(0).toStdString();
        // No second box counting zero records may follow the refusal.
        EXPECT_TRUE(presenter.texts(Kind::Info).isEmpty())
            << presenter.texts(Kind::Info).join(u'\n').toStdString();
        // The single failure line names the export and repeats the shown message with its line
        // breaks turned into spaces.
        EXPECT_EQ(logMessages().filter(u"fehlgeschlagen"_s),
                  QStringList{c.logged + u" fehlgeschlagen: "_s +
                              QString(shown.value(0)).replace(u'\r', u' ')});
    }
    // None of the refused runs marked a booking.
    EXPECT_TRUE(journalWith(u"R_Exported"_s).isEmpty());
}

// Schmid's hours are recorded under 103; Berg (102) has a month of zeros;
// 105 has hours but no employee.
class WageExportsTest : public AccountingExportsTest {
protected:
    void SetUp() override {
        AccountingExportsTest::SetUp();
        const struct {
            int nr;
            const char16_t* name;
            double hours; // in March 2024; < 0: no monthly sum
        } staff[] = {{101, u"Amann", 10.0}, {102, u"Berg", 0}, {103, u"Schmid", 15.25}};
        int id = 0;
        for (const auto& one : staff) {
            ++id;
            addRow(u"Personal.DB"_s, {{u"P_ID"_s, id},
                                      {u"P_Nr"_s, one.nr},
                                      {u"P_Match"_s, QString::fromUtf16(one.name)},
                                      {u"P_OptLohnexport"_s, true}});
            // Each employee gets a monthly sum, even a zero one; only those with hours also get a
            // time entry.
            monthlySum(one.nr, 3, one.hours);
            if (one.hours > 0)
                addRow(u"Zeiterf.DB"_s, {{u"Z_ID"_s, id},
                                         {u"Z_PersNr"_s, one.nr},
                                         {u"Z_Datum"_s, QDate(2024, 3, 4)},
                                         {u"Z_Art"_s, 1},
                                         {u"Z_Stunden"_s, one.hours}});
        }
        // A sum for number 105, which has no employee record.
        monthlySum(105, 3, 4.0);
    }
    void monthlySum(int persNr, int month, double hours) {
        // The ids rise per call through m_sumId, so the sums added in the tests do not collide
        // with those from SetUp.
        addRow(u"Zeitsum.DB"_s, {{u"ZS_ID"_s, ++m_sumId},
                                 {u"ZS_PersNo"_s, persNr},
                                 {u"ZS_Monat"_s, month},
                                 {u"ZS_Jahr"_s, 2024},
                                 {u"ZS_StdNormal"_s, hours},
                                 {u"ZS_StdGesamt"_s, hours}});
    }
    // The DATEV wage file alone ("OBE") over the period; the data file's bytes.
    QByteArray runDatevWages(const QDate& from, const QDate& to) {
        // The bookings are left out (the false argument), so the file holds the wage data alone.
        EXPECT_TRUE(runDatevOver(from, to, false)) << errors().join(u'\n').toStdString();
        return readFile(u"DE001"_s);
    }
    int m_sumId = 0;
};

TEST_F(WageExportsTest, ARenumberedEmployeesHoursGoToEveryWageFileUnderHisNewNumber) {
    table::Table& staff = shared(dm->TabPersonal());
    ASSERT_TRUE(staff.locate({u"P_Nr"_s}, {103}));
    // Yes to the question that the renumbering asks.
    presenter.answers = {true};
    staff.edit();
    staff.field(u"P_Nr"_s).setValue(104);
    staff.post();
    EXPECT_EQ(presenter.texts(Kind::Question), QStringList{RenumberQuestionText()});
    // Both time tables now use 104 where 103 stood; the orphan 105 is left as it was.
    EXPECT_EQ(column(u"Zeiterf.DB"_s, u"Z_PersNr"_s), (QList<int>{101, 104}));
    EXPECT_EQ(column(u"Zeitsum.DB"_s, u"ZS_PersNo"_s), (QList<int>{101, 102, 104, 105}));

    const QString leftOut =
        u"Lohndaten 03/2024: 4,00 Std. nicht exportiert: kein Mitarbeiter mit der Nummer 105."_s;
    presenter.boxes.clear();
    const QByteArray wages = runDatevWages(QDate(2024, 3, 1), QDate(2024, 3, 31));
    // The renumbered employee's hours appear under 104; nothing appears under 103 or under the
    // orphan 105.
    EXPECT_TRUE(wages.contains("+1525a1c1d104y")) << wages.toStdString();
    EXPECT_TRUE(wages.contains("+1000a1c1d101y"));
    EXPECT_FALSE(wages.contains("d103y"));
    EXPECT_FALSE(wages.contains("d105y"));
    // The box counts two employees: the zero-hour employee is not counted, and the orphan's hours
    // are named as left out.
    EXPECT_EQ(presenter.texts(Kind::Info),
              QStringList{u"Der Datev-Datenexport wurde abgeschlossen.\r"
                          u"DE001: Lohndaten 03/2024 von 2 Mitarbeitern\r"_s +
                          leftOut});

    presenter.boxes.clear();
    presenter.answers = {false};
    RunAccountingExport(u"Arbeitszeiten -> Lexware Lohn+Gehalt"_s);
    EXPECT_EQ(statuses, QStringList{ExportRun::kFinished});
    QStringList numbers;
    for (const QString& line : lines(u"Lohnlext.txt"_s).mid(1))
        numbers << line.section(u';', 0, 0);
    // The file has one line per employee, including the one with zero hours, under the new number.
    EXPECT_EQ(numbers, (QStringList{u"\"101\""_s, u"\"102\""_s, u"\"104\""_s}));
    const QStringList infos = presenter.texts(Kind::Info);
    ASSERT_EQ(infos.size(), 2) << infos.join(u'\n').toStdString();
    // The second box repeats the left-out hours and says they are not in the file, instead of a
    // success message.
    EXPECT_EQ(infos[1], leftOut + u"\rDer Lohndatenexport wurde abgeschlossen; diese Stunden "
                                  u"sind nicht in der Datei."_s);
    for (const QString& text : infos)
        EXPECT_FALSE(text.contains(u"erfolgreich"_s));

    // A failed export says it failed, not that it finished.
    QFile::remove(ImExDir + u"Lohnlex.exp"_s);
    presenter.boxes.clear();
    RunAccountingExport(u"Arbeitszeiten -> Lexware Lohn+Gehalt"_s);
    // With its definition removed, the export fails, and no box may claim it finished.
    EXPECT_EQ(statuses.last(), ExportRun::kFailed);
    for (const QString& text : presenter.texts(Kind::Info))
        EXPECT_FALSE(text.contains(u"abgeschlossen"_s)) << text.toStdString();
}

// The payroll office may not have fetched the month's file yet: exported
// again after an employee was deleted, the file lacks his line, and the
// earlier one is kept beside it under its day.
TEST_F(WageExportsTest, AMonthExportedAgainWithAnEmployeeFewerKeepsTheEarlierFile) {
    presenter.answers = {false};
    RunAccountingExport(u"Arbeitszeiten -> Lexware Lohn+Gehalt"_s);
    const QByteArray february = readFile(u"Lohnlext.txt"_s);
    // The header line and the three employees.
    ASSERT_EQ(lines(u"Lohnlext.txt"_s).size(), 4) << february.toStdString();
    {
        auto staff = open(u"Personal.DB"_s);
        ASSERT_TRUE(staff->locate({u"P_Nr"_s}, {102}));
        // Deleting employee 102 makes the next file one line shorter.
        staff->deleteRecord();
    }
    presenter.boxes.clear();
    presenter.answers = {false};
    RunAccountingExport(u"Arbeitszeiten -> Lexware Lohn+Gehalt"_s);
    EXPECT_EQ(statuses.last(), ExportRun::kFinished);
    QStringList numbers;
    for (const QString& line : lines(u"Lohnlext.txt"_s).mid(1))
        numbers << line.section(u';', 0, 0);
    EXPECT_EQ(numbers, (QStringList{u"\"101\""_s, u"\"103\""_s}));
    const QString aside = u"Lohnlext vom "_s + TodayStr() + u".txt"_s;
    // The earlier, fuller file is kept under the day's name.
    EXPECT_EQ(readFile(aside), february);
    EXPECT_EQ(presenter.texts(Kind::Info).value(0),
              u"Es wurden 2 Datensätze übergeben.\rDie Datei des früheren Exports liegt jetzt "
              u"unter %1."_s.arg(QDir::toNativeSeparators(ImExDir + aside)));
}

// The wage file holds one month, the one the period begins with: its header
// says so, and the later months' hours are named, not taken for exported.
TEST_F(WageExportsTest, AWageExportOverSeveralMonthsWritesTheFirstAndNamesTheOthers) {
    // An April sum and a zero sum in May, both inside the period but after its first month.
    monthlySum(101, 4, 8.0);
    monthlySum(102, 5, 0);
    const QByteArray wages = runDatevWages(QDate(2024, 3, 1), QDate(2024, 5, 31));
    // The expected period strings tie the file's header to the first month only.
    EXPECT_TRUE(wages.contains("010324310324")) << wages.toStdString();
    EXPECT_FALSE(wages.contains("310524"));
    EXPECT_FALSE(wages.contains("+800a1"));
    const QStringList infos = presenter.texts(Kind::Info);
    ASSERT_EQ(infos.size(), 1);
    EXPECT_TRUE(infos[0].startsWith(u"Der Datev-Datenexport wurde abgeschlossen.\r"
                                    u"DE001: Lohndaten 03/2024 von 2 Mitarbeitern\r"_s))
        << infos[0].toStdString();
    // Only April is named as not exported; May's zero sum is not mentioned.
    EXPECT_TRUE(infos[0].endsWith(u"Lohndaten: Die Lohndatei enthält nur den Monat 03/2024, mit "
                                  u"dem der Zeitraum 01.03.2024 – 31.05.2024 beginnt. Nicht "
                                  u"exportiert: 04/2024 (8,00 Std.). Bitte exportieren Sie jeden "
                                  u"Monat für sich."_s))
        << infos[0].toStdString();
}

class SetExportPathTest : public accountingtest::AccountingFixture {
protected:
    void SetUp() override {
        AccountingFixture::SetUp();
        EnsureShippedDefinitions(ImExDir);
        m_savedProgramDir = ProgramDir;
        // ProgramDir is pointed at a fresh directory so the picker's starting place can be
        // checked; TearDown restores it.
        ProgramDir = path(u"prog/"_s);
        QDir().mkpath(ProgramDir);
    }
    void TearDown() override {
        ProgramDir = m_savedProgramDir;
        AccountingFixture::TearDown();
    }
    // Sets the path with the picker answering `answer`; where it started.
    QString setPath(const QString& definition, const QString& output, const QString& answer) {
        QString started;
        SetExportPath(definition, output, [&started, answer](const QString& start) {
            started = start;
            return answer;
        });
        return started;
    }
    QStringList sfileLines(const QString& definition) {
        // Keeps only the lines starting with SFILE, the one line that SetExportPath rewrites.
        return QString::fromLatin1(readFile(definition))
            .split(u"\r\n"_s)
            .filter(QRegularExpression(u"^SFILE"_s));
    }

private:
    QString m_savedProgramDir;
};

TEST_F(SetExportPathTest, TheChosenDirectoryAndTheOutputNameReplaceTheSfileLine) {
    const QByteArray before = readFile(u"RechKHK.exp"_s);
    // The shipped line names no directory: the picker starts in the program
    // directory, never in the process's working directory.
    const QString target = path(u"fibu"_s);
    QDir().mkpath(target);
    EXPECT_EQ(setPath(u"RechKHK.exp"_s, u"Export.dif"_s, target), ProgramDir);
    // The new line joins the chosen directory in native separators with the output name.
    EXPECT_EQ(sfileLines(u"RechKHK.exp"_s),
              QStringList{u"SFILE="_s + QDir::toNativeSeparators(target) + QDir::separator() +
                          u"Export.dif"_s});
    // Every other line stays.
    QStringList other = QString::fromLatin1(readFile(u"RechKHK.exp"_s)).split(u"\r\n"_s);
    QStringList original = QString::fromLatin1(before).split(u"\r\n"_s);
    other.removeIf([](const QString& l) { return l.startsWith(u"SFILE"_s); });
    original.removeIf([](const QString& l) { return l.startsWith(u"SFILE"_s); });
    EXPECT_EQ(other, original);

    // The next time the picker starts in that directory; a cancel changes nothing.
    const QByteArray set = readFile(u"RechKHK.exp"_s);
    // The start is the stored directory with a trailing separator; an empty answer leaves the file
    // unchanged.
    EXPECT_EQ(setPath(u"RechKHK.exp"_s, u"Export.dif"_s, QString()),
              QDir::toNativeSeparators(target) + QDir::separator());
    EXPECT_EQ(readFile(u"RechKHK.exp"_s), set);

    // A directory that is gone: the program directory again.
    QDir(target).removeRecursively();
    EXPECT_EQ(setPath(u"RechKHK.exp"_s, u"Export.dif"_s, QString()), ProgramDir);
    // A vanished directory only moves the start back to the program directory, without any box.
    EXPECT_TRUE(presenter.boxes.isEmpty());

    // The export then writes there.
    QDir().mkpath(target);
    setPath(u"Lohnlex.exp"_s, u"Lohnlext.txt"_s, target + u'/');
    // An answer that already ends in '/' is stored as given, without converting to native
    // separators.
    EXPECT_EQ(sfileLines(u"Lohnlex.exp"_s), QStringList{u"SFILE="_s + target + u"/Lohnlext.txt"_s});
}

TEST_F(SetExportPathTest, AMissingOrEmptyDefinitionIsReported) {
    QFile::remove(ImExDir + u"DebitLex.exp"_s);
    // An empty definition is treated like a missing one.
    writeFile(u"Perslex.exp"_s, "");
    bool asked = false;
    for (const QString& file : {u"DebitLex.exp"_s, u"Perslex.exp"_s})
        SetExportPath(file, u"x.txt"_s, [&asked](const QString&) {
            asked = true;
            return QString();
        });
    // Neither definition opened the chooser.
    EXPECT_FALSE(asked);
    // Both report the same "not present" message, the empty one included.
    EXPECT_EQ(errors(), (QStringList{u"Datei "_s + ImExDir +
                                         u"DebitLex.exp\rist nicht vorhanden!\r"
                                         u"Der Datenexport muss neu konfiguriert werden."_s,
                                     u"Datei "_s + ImExDir +
                                         u"Perslex.exp\rist nicht vorhanden!\r"
                                         u"Der Datenexport muss neu konfiguriert werden."_s}));
    // Reporting does not create the missing definition.
    EXPECT_FALSE(QFile::exists(ImExDir + u"DebitLex.exp"_s));
}

} // namespace
