#include "core/importdefinitions.h"
#include "core/values/datetext.h"
#include "datasafety/interchange/exportrun.h"
#include "interchangefixture.h"

using namespace Qt::StringLiterals;
using Kind = MessagePresenter::Kind;

namespace {

class ExportRunTest : public interchangetest::InterchangeFixture {
protected:
    void SetUp() override {
        InterchangeFixture::SetUp();
        addRow(u"Kunden.DB"_s, {{u"K_ID"_s, 1}, {u"K_Nr"_s, 1002}, {u"K_Name1"_s, u"Zander"_s}});
        addRow(u"Kunden.DB"_s, {{u"K_ID"_s, 2}, {u"K_Nr"_s, 1001}, {u"K_Name1"_s, u"Meier"_s}});
        addRow(u"Kunden.DB"_s, {{u"K_ID"_s, 3}, {u"K_Nr"_s, 1003}, {u"K_Name1"_s, u"Köln AG"_s}});
        writeLines(u"Kunden.exp"_s, {u"SEPAR=;"_s, u"1:K_Nr=Nummer>"_s, u"2:K_Name1=Name>"_s});
    }
    ExportRun& exportCustomers(const QString& filter = {}, ExportObserver observer = {}) {
        run = std::make_unique<ExportRun>(dm->TabKunden(), ImExDir + u"Kunden.exp"_s,
                                          ImExDir + u"Kunden.out"_s, filter, observer);
        run->run();
        return *run;
    }
    std::unique_ptr<ExportRun> run;
};

TEST_F(ExportRunTest, WritesWindowsTextInTheTablesIndexOrderWithinTheFilter) {
    table::Table& kunden = dm->TabKunden();
    kunden.open();
    kunden.setIndexName(u"K_IName"_s);
    ASSERT_TRUE(kunden.locate({u"K_Nr"_s}, {1003}));
    ExportRun& r = exportCustomers(u"K_Nr>1001"_s);
    EXPECT_TRUE(r.succeeded());
    EXPECT_EQ(r.count(), 2);
    EXPECT_EQ(readFile(u"Kunden.out"_s),
              QByteArray("\"Nummer\";\"Name\";\r\n\"1003\";\"K\xF6ln AG\"\r\n"
                         "\"1002\";\"Zander\"\r\n"));
    EXPECT_EQ(presenter.texts(Kind::Info), QStringList{u"Es wurden 2 Datensätze übergeben."_s});
    // The shared object stays where its form had it, unfiltered.
    EXPECT_EQ(kunden.field(u"K_Nr"_s).asInteger(), 1003);
    EXPECT_FALSE(kunden.isFiltered());
}

// What was handed over is counted in words that read right for one record.
TEST_F(ExportRunTest, TheCountReadsRightForOneRecordAsForSeveral) {
    const struct {
        const char16_t* filter;
        int count;
        const char16_t* said;
    } cases[] = {
        {u"K_Nr=1001", 1, u"Es wurde 1 Datensatz übergeben."},
        {u"", 3, u"Es wurden 3 Datensätze übergeben."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.filter).toStdString());
        presenter.boxes.clear();
        EXPECT_EQ(exportCustomers(QString::fromUtf16(c.filter)).count(), c.count);
        EXPECT_EQ(presenter.texts(Kind::Info), QStringList{QString::fromUtf16(c.said)});
    }
}

TEST_F(ExportRunTest, SfileRedirectsAndNoheaderHoldsForOneRunOnly) {
    const QString elsewhere = path(u"anderswo.txt"_s);
    writeLines(u"Kunden.exp"_s,
               {u"SFILE="_s + elsewhere, u"NOHEADER=TRUE"_s, u"DELIM="_s, u"1:K_Nr=Nummer>"_s});
    ExportRun& r = exportCustomers();
    EXPECT_EQ(r.outputPath(), elsewhere);
    EXPECT_EQ(readFile(elsewhere), QByteArray("1001\r\n1002\r\n1003\r\n"));
    EXPECT_EQ(readFile(u"Kunden.out"_s), QByteArray("<fehlt>"));
    writeLines(u"Kunden.exp"_s, {u"DELIM="_s, u"1:K_Nr=Nummer>"_s});
    exportCustomers();
    EXPECT_TRUE(readFile(u"Kunden.out"_s).startsWith("Nummer;\r\n"));
}

// A cancel hands nothing over: the old file stays, and the user is told so
// instead of a count of records that never reached it.
TEST_F(ExportRunTest, ACancelKeepsThePreviousFileAndSaysSo) {
    writeFile(u"Kunden.out"_s, "vorher\r\n");
    ExportObserver observer;
    observer.poll = [this] { run->cancel(); };
    ExportRun& r = exportCustomers({}, observer);
    EXPECT_EQ(r.status(), u"abgebrochen"_s);
    EXPECT_FALSE(r.succeeded());
    EXPECT_EQ(r.count(), 0);
    EXPECT_EQ(readFile(u"Kunden.out"_s), QByteArray("vorher\r\n"));
    EXPECT_EQ(presenter.texts(Kind::Info),
              QStringList{u"Der Datenexport wurde abgebrochen.\rDie Datei "_s +
                          QDir::toNativeSeparators(ImExDir + u"Kunden.out"_s) +
                          u" bleibt unverändert."_s});
    // Neither a temporary file nor the folder's lock is left.
    EXPECT_EQ(QDir(ImExDir).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// An export that finds nothing replaces the old file with its header alone,
// so that the program reading it cannot take the old records twice; a
// missing definition writes nothing at all.
TEST_F(ExportRunTest, NoRecordReplacesThePreviousFileAndNoDefinitionKeepsIt) {
    writeFile(u"Kunden.out"_s, "vorher\r\n");
    ExportRun& empty = exportCustomers(u"K_Nr>5000"_s);
    EXPECT_EQ(empty.status(), u"ohne Datensätze beendet"_s);
    EXPECT_FALSE(empty.succeeded());
    // It says so instead of counting no records, and where the old file is kept.
    const QString aside = u"Kunden vom "_s + TodayStr() + u".out"_s;
    EXPECT_EQ(presenter.texts(Kind::Info),
              QStringList{NothingExportedText(QDir::toNativeSeparators(ImExDir + u"Kunden.out"_s)) +
                          KeptAsideText(ImExDir + aside)});
    EXPECT_TRUE(NothingExportedText(u"x"_s).contains(u"ohne Datensätze ersetzt"_s));
    EXPECT_EQ(readFile(u"Kunden.out"_s), QByteArray("\"Nummer\";\"Name\";\r\n"));
    EXPECT_EQ(readFile(aside), QByteArray("vorher\r\n"));

    writeLines(u"Kunden.exp"_s, {u"NOHEADER=TRUE"_s, u"1:K_Nr=Nummer>"_s});
    writeFile(u"Kunden.out"_s, "vorher 2\r\n");
    exportCustomers(u"K_Nr>5000"_s);
    EXPECT_EQ(readFile(u"Kunden.out"_s), QByteArray());
    EXPECT_TRUE(QFile::exists(ImExDir + u"Kunden.out"_s));
    // An earlier copy is never overwritten.
    EXPECT_EQ(readFile(aside), QByteArray("vorher\r\n"));
    EXPECT_EQ(readFile(u"Kunden vom "_s + TodayStr() + u" (2).out"_s), QByteArray("vorher 2\r\n"));

    presenter.boxes.clear();
    writeFile(u"Kunden.out"_s, "vorher\r\n");
    QFile::remove(ImExDir + u"Kunden.exp"_s);
    ExportRun& missing = exportCustomers();
    EXPECT_EQ(missing.status(), u"fehlgeschlagen"_s);
    EXPECT_EQ(presenter.texts(Kind::Error),
              QStringList{u"Datei "_s + ImExDir +
                          u"Kunden.exp\rist nicht vorhanden!\rDer Datenexport muss neu "
                          u"konfiguriert werden."_s});
    EXPECT_TRUE(presenter.texts(Kind::Info).isEmpty());
    EXPECT_EQ(readFile(u"Kunden.out"_s), QByteArray("vorher\r\n"));
}

// A definition typed in another editor is read as that editor wrote it:
// UTF-8 as well as Windows-1252 gives the same Windows-1252 output.
TEST_F(ExportRunTest, ADefinitionInUtf8OrWindows1252WritesTheSameFile) {
    const QString heading = u"Kundenübergabe"_s;
    const QByteArray expected = QByteArray("\"Kunden\xFC" "bergabe\";\r\n\"1001\"\r\n");
    const struct {
        const char* name;
        QByteArray definition;
    } cases[] = {
        {"Windows-1252", QByteArray("1:K_Nr=Kunden\xFC" "bergabe>\r\n")},
        {"UTF-8", (u"1:K_Nr="_s + heading + u">\r\n"_s).toUtf8()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(u"Kunden.exp"_s, c.definition);
        EXPECT_TRUE(exportCustomers(u"K_Nr=1001"_s).succeeded());
        EXPECT_EQ(readFile(u"Kunden.out"_s), expected);
    }
}

// An empty or damaged definition names no field of the table: it would hand
// over lines without data, reported as handed over. It fails, naming the
// file, and the file of the earlier export stays as it was.
TEST_F(ExportRunTest, ADefinitionWithoutAFieldOfTheTableWritesNothing) {
    const struct {
        const char* name;
        QByteArray definition;
    } cases[] = {
        {"empty", QByteArray()},
        {"garbage", QByteArray("\x01\x02\xFF\r\n9:Unsinn=Spalte>\r\nkein Eintrag\r\n")},
        {"settings only", QByteArray("SEPAR=;\r\nDELIM=\"\r\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        presenter.boxes.clear();
        writeFile(u"Kunden.exp"_s, c.definition);
        writeFile(u"Kunden.out"_s, "vorher\r\n");
        ExportRun& r = exportCustomers();
        EXPECT_EQ(r.status(), u"fehlgeschlagen"_s);
        EXPECT_FALSE(r.succeeded());
        EXPECT_EQ(presenter.texts(Kind::Error),
                  QStringList{ExportDefinitionWithoutFieldsMessage(ImExDir + u"Kunden.exp"_s)});
        EXPECT_TRUE(presenter.texts(Kind::Info).isEmpty());
        EXPECT_EQ(readFile(u"Kunden.out"_s), QByteArray("vorher\r\n"));
        // Nothing was moved aside or left behind.
        EXPECT_EQ(QDir(ImExDir).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }
}

TEST_F(ExportRunTest, AFilterThatDoesNotParseFailsWithTheLayersMessage) {
    ExportRun& r = exportCustomers(u"K_Nr >> 3"_s);
    EXPECT_EQ(r.status(), u"fehlgeschlagen"_s);
    EXPECT_EQ(presenter.texts(Kind::Error).size(), 1);
    EXPECT_EQ(readFile(u"Kunden.out"_s), QByteArray("<fehlt>"));
}

TEST_F(ExportRunTest, AWorkTableOfTheCallerIsExportedToo) {
    auto db = table::aliases::database(u"LumoDB"_s);
    table::TableDef def;
    def.name = u"Tmppr001.db"_s;
    def.fields = {{u"X_ID"_s, table::FieldType::Integer},
                  {u"X_Brutto"_s, table::FieldType::Currency}};
    db->createTemporaryTable(def);
    table::Table work(db, def.name);
    work.open();
    work.appendRecord({1, 1234.5});
    writeLines(u"Kunden.exp"_s,
               {u"NOHEADER=TRUE"_s, u"1:X_ID=Nr>0000"_s, u"2:X_Brutto=Brutto>#.##0,00"_s});
    ExportRun r(work, ImExDir + u"Kunden.exp"_s, ImExDir + u"Work.out"_s, QString());
    r.run();
    EXPECT_TRUE(r.succeeded());
    EXPECT_EQ(readFile(u"Work.out"_s), QByteArray("\"0001\";\"1.234,50\"\r\n"));
}

} // namespace
