/*
 * Tests the table export from several angles: the labels and default names for a new export, how
 * single values are formatted under a picture, and full runs of a stored definition. Runs are
 * checked for their header line, filter, line order and messages, and for failures that leave the
 * earlier output untouched. Other cases cover a run with no record, a disk that fills while
 * writing, moving definition lines, and the shipped definition files. GeneralExportTest seeds two
 * customers and writes definitions into ExpKopf.DB and ExpSatz.DB through define().
 * runDefinition() then executes a definition, and the fixture's presenter collects every message
 * box, so tests compare texts by kind.
 */
#include "core/data/dbhelpers.h"
#include "core/files/filehelpers.h"
#include "core/values/datetext.h"
#include "datasafety/interchange/exportformat.h"
#include "datasafety/interchange/exportrun.h"
#include "datasafety/interchange/importformat.h"
#include "datasafety/interchange/tableexport.h"
#include "datasafety/shippeddefinitions.h"
#include "interchangefixture.h"
#include "platform/richtext/rtf.h"

#include <fcntl.h>
#include <unistd.h>
#include <utility>

using namespace Qt::StringLiterals;
using Kind = MessagePresenter::Kind;
using table::FieldType;

namespace {

// Several field types share one label, e.g. Date and DateTime both give "Datum", and the three
// integer types all give "Ganzzahl".
TEST(GeneralExportFormats, TypeNamesOfTheFieldList) {
    const struct {
        FieldType type;
        const char16_t* name;
    } cases[] = {
        {FieldType::String, u"Text"},        {FieldType::Date, u"Datum"},
        {FieldType::DateTime, u"Datum"},     {FieldType::Memo, u"- Memo"},
        {FieldType::FmtMemo, u"- RTF"},      {FieldType::Graphic, u"* Grafik"},
        {FieldType::Boolean, u"Logisch"},    {FieldType::Smallint, u"Ganzzahl"},
        {FieldType::Integer, u"Ganzzahl"},   {FieldType::AutoInc, u"Ganzzahl"},
        {FieldType::Currency, u"Währung"},   {FieldType::Float, u"Kommazahl"},
        {FieldType::Time, u"nicht erlaubt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExportTypeName(c.type), QString::fromUtf16(c.name));
    // The tag in parentheses depends on the database: LumoDB gives "Beweg" and AblageDB gives
    // "Ablag", so it is not taken from the letters of the database name.
    EXPECT_EQ(NewExportDescription(u"LumoDB"_s, u"Kunden.DB"_s), u"Export (Beweg) Kunden.DB"_s);
    EXPECT_EQ(NewExportDescription(u"AblageDB"_s, u"Rechkopf.DB"_s),
              u"Export (Ablag) Rechkopf.DB"_s);
    // The table's ".DB" becomes ".TXT", and the name is appended to the directory exactly as
    // given.
    EXPECT_EQ(NewExportFileName(u"/imex/"_s, u"Kunden.DB"_s), u"/imex/Kunden.TXT"_s);
}

TEST(GeneralExportFormats, FloatPicturesWithGermanSettings) {
    // The expected texts assume German number settings, with ',' as the decimal and '.' as the
    // thousands separator, held for this test's scope.
    RegionalGuard german;
    const struct {
        const char16_t* picture;
        const char16_t* text;
    } cases[] = {
        {u"#.##0,00", u"1.234,50"}, {u"0,00", u"1234,50"},        {u"0.00", u"1234.50"},
        {u"", u"1234,50"},          {u"000000,00", u"  1234,50"}, {u"000000,00@", u"1234,500"},
    };
    // For 1234.5: "0.00" keeps a point, and an empty picture still gives two decimals with a
    // comma. "000000,00" pads to nine characters with spaces, not zeros. The trailing "@" drops
    // that padding and yields "1234,500".
    for (const auto& c : cases)
        EXPECT_EQ(FormatTableExportFloat(1234.5, QString::fromUtf16(c.picture)),
                  QString::fromUtf16(c.text))
            << QString::fromUtf16(c.picture).toStdString();
}

class GeneralExportTest : public interchangetest::InterchangeFixture {
protected:
    void SetUp() override {
        InterchangeFixture::SetUp();
        // The first customer fills one field of each formatted kind (integer, float, date,
        // boolean, RTF memo). The second sets only its ids, so every picture is also checked
        // against empty fields.
        addRow(u"Kunden.DB"_s,
               {{u"K_ID"_s, 1},
                {u"K_Nr"_s, 1001},
                {u"K_Name1"_s, u"Meier"_s},
                {u"K_RechBed"_s, 42},
                {u"K_Kreditmax"_s, 1234.5},
                {u"K_UmsLetztDat"_s, QDate(2001, 12, 31)},
                {u"K_Mahnsperre"_s, true},
                {u"K_Memo"_s,
                 QString::fromLatin1(richtext::rtfFromPlainText(u"Erste Zeile\nZweite Zeile"_s))}});
        addRow(u"Kunden.DB"_s, {{u"K_ID"_s, 2}, {u"K_Nr"_s, 1002}});
    }
    // The formatted values of both customers for one field and picture.
    QStringList values(const QString& field, const QString& picture,
                       const QString& delimiter = u"\""_s) {
        // Walks Kunden.DB in table order, so the list holds customer 1001's value first and 1002's
        // second.
        auto t = open(u"Kunden.DB"_s);
        QStringList result;
        for (t->first(); !t->eof(); t->next())
            result << FormatTableExportValue(t->field(field), picture, delimiter);
        return result;
    }
    // A definition on Kunden.DB with the given lines (field, picture).
    int define(const QList<std::pair<QString, QString>>& lines, const QString& filter = {},
               bool headline = false, const QString& output = {}) {
        // Ids count up from 1 per fixture, so several definitions in one test never share an
        // EK_ID.
        const int id = ++m_lastId;
        // With no output given, every definition of a test writes the same Kunden.TXT in ImExDir,
        // which is what the tests reading that file rely on.
        addRow(u"ExpKopf.DB"_s,
               {{u"EK_ID"_s, id},
                {u"EK_Bezeich"_s, u"Kunden"_s},
                {u"EK_Separ"_s, u";"_s},
                {u"EK_Delim"_s, u"\""_s},
                {u"EK_ExpName"_s, output.isEmpty() ? ImExDir + u"Kunden.TXT"_s : output},
                {u"EK_Databasename"_s, u"LumoDB"_s},
                {u"EK_Tablename"_s, u"Kunden.DB"_s},
                {u"EK_SourceFilter"_s, filter},
                {u"EK_Headline"_s, headline}});
        int sort = 0;
        // ES_ID = id * 100 + index keeps line ids apart per definition while fewer than 100 lines
        // are given. ES_Sort counts down from 9, so lines A, B, C get 9, 8, 7 and an ascending
        // sort reverses them.
        for (const auto& [field, picture] : lines)
            addRow(u"ExpSatz.DB"_s, {{u"ES_ID"_s, id * 100 + sort},
                                     {u"ES_Ref"_s, id},
                                     {u"ES_FieldName"_s, field},
                                     {u"ES_Format"_s, picture},
                                     {u"ES_Sort"_s, 10 - ++sort}}); // stored out of order
        return id;
    }
    bool runDefinition(int id) {
        return RunTableExport(u"LumoDB"_s, u"ExpKopf.db"_s, u"ExpSatz.db"_s, id);
    }
    int m_lastId = 0;
};

// The second value in each case shows how customer 1002's empty field renders. For example, an
// empty date is 30.12.1899 under the default picture but zeros under "dd.mm.yy".
TEST_F(GeneralExportTest, FormatsOfTheGeneralExport) {
    const struct {
        const char16_t* field;
        const char16_t* picture;
        QStringList values;
    } cases[] = {
        {u"K_Name1", u"", {u"\"Meier\""_s, u"\"\""_s}},
        {u"K_Name1", u"L......", {u"\"Meier  \""_s, u"\"       \""_s}},
        {u"K_Name1", u"R......", {u"\"  Meier\""_s, u"\"       \""_s}},
        {u"K_Name1", u"xxx", {u"\"Mei\""_s, u"\"\""_s}},
        {u"K_RechBed", u"", {u"42"_s, u"0"_s}},
        {u"K_RechBed", u"00000", {u"00042"_s, u"00000"_s}},
        {u"K_RechBed", u"99999", {u"   42"_s, u"    0"_s}},
        {u"K_RechBed", u"99999@", {u"42"_s, u"0"_s}},
        {u"K_Mahnsperre", u"", {u"J"_s, u"N"_s}},
        {u"K_Mahnsperre", u"ja/nein", {u"ja"_s, u"nein"_s}},
        {u"K_Mahnsperre", u"X", {u"true"_s, u"false"_s}},
        {u"K_Kreditmax", u"#.##0,00", {u"1.234,50"_s, u"    0,00"_s}},
        {u"K_UmsLetztDat", u"", {u"31.12.2001"_s, u"30.12.1899"_s}},
        {u"K_UmsLetztDat", u"dd.mm.yy", {u"311201"_s, u"000000"_s}},
        {u"K_UmsLetztDat", u"dd.mm.yyyy", {u"31122001"_s, u"00000000"_s}},
        {u"K_UmsLetztDat", u"yyyy/mm/dd", {u"2001.12.31"_s, u"1899.12.30"_s}},
        {u"K_Memo", u"", {u"\"Erste Zeile Zweite Zeile\""_s, u"\"\""_s}},
    };
    // Text pictures: "L......" left-aligns to seven characters, "R......" right-aligns, "xxx" cuts
    // to three. "00000" pads with zeros, "99999" with spaces, "@" not at all. Booleans give J/N by
    // default, split "ja/nein" at the slash, and otherwise give true/false. The RTF memo is
    // flattened with its lines joined by a space.
    for (const auto& c : cases)
        EXPECT_EQ(values(QString::fromUtf16(c.field), QString::fromUtf16(c.picture)), c.values)
            << QString::fromUtf16(c.field).toStdString() << " "
            << QString::fromUtf16(c.picture).toStdString();
    // Only texts are enclosed, and only when a delimiter is set.
    EXPECT_EQ(values(u"K_Name1"_s, QString(), QString()), (QStringList{u"Meier"_s, QString()}));
}

TEST_F(GeneralExportTest, RunsADefinitionWithHeaderFilterAndLineOrder) {
    // The filter K_Nr<1002 keeps only customer 1001, and headline=true asks for a first line of
    // quoted field names.
    const int id =
        define({{u"K_Nr"_s, u"00000"_s}, {u"K_Name1"_s, QString()}}, u"K_Nr<1002"_s, true);
    EXPECT_TRUE(runDefinition(id));
    // The lines were stored in reverse ES_Sort order: K_Name1 comes first.
    EXPECT_EQ(readFile(u"Kunden.TXT"_s), QByteArray("\"K_Name1\";\"K_Nr\"\r\n\"Meier\";01001\r\n"));
    EXPECT_EQ(presenter.texts(Kind::Info),
              QStringList{u"Der Datenexport wurde ausgeführt.\rEs wurde 1 Datensatz exportiert"_s});
}

TEST_F(GeneralExportTest, BadFiltersMissingFieldsAndDefinitionsWriteNothing) {
    // Every failing run below must leave this content in place.
    writeFile(u"Kunden.TXT"_s, "vorher");
    const int badFilter = define({{u"K_Nr"_s, QString()}}, u"K_Nr >> 5"_s);
    const int unknownField = define({{u"K_Nr"_s, QString()}}, u"K_Fehlt=5"_s);
    // The definition itself is valid, but its second line names a field that Kunden.DB lacks, so
    // the run stops before writing.
    const int missingField = define({{u"K_Nr"_s, QString()}, {u"O_Nr"_s, QString()}});
    EXPECT_FALSE(runDefinition(badFilter));
    EXPECT_FALSE(runDefinition(unknownField));
    EXPECT_FALSE(runDefinition(missingField));
    // No definition with id 99 exists; the error for it reads as a missing table.
    EXPECT_FALSE(runDefinition(99));
    const QStringList errors = presenter.texts(Kind::Error);
    // One error box per failed run, in the order of the runs.
    ASSERT_EQ(errors.size(), 4);
    EXPECT_TRUE(errors.at(0).startsWith(u"Die Filter-Anweisung \"K_Nr >> 5\" ist ungültig:"_s));
    EXPECT_TRUE(errors.at(1).startsWith(u"Die Filter-Anweisung \"K_Fehlt=5\" ist ungültig:"_s));
    EXPECT_EQ(errors.at(2), u"Das Feld \"O_Nr\" ist in der Tabelle Kunden.DB nicht vorhanden!\r\r"
                            u"Es wurde nichts exportiert."_s);
    EXPECT_EQ(errors.at(3), u"Tabelle nicht gefunden!"_s);
    EXPECT_EQ(readFile(u"Kunden.TXT"_s), QByteArray("vorher"));
}

// A run that finds no record replaces the file all the same, so that the
// program reading it does not take the previous records again, and says so.
TEST_F(GeneralExportTest, NoRecordReplacesTheFileWithOneWithoutRecords) {
    writeFile(u"Kunden.TXT"_s, "1001\r\n");
    // Both passes write the same Kunden.TXT. In the first pass the old file holds a record and is
    // moved aside under today's date. In the second pass the file left by the first holds no
    // record, so nothing new is kept aside.
    for (const bool headline : {false, true}) {
        SCOPED_TRACE(headline ? "with header" : "without header");
        // Cleared so the message checks below see only this pass.
        presenter.boxes.clear();
        const int noRecord = define({{u"K_Nr"_s, QString()}}, u"K_Nr>5000"_s, headline);
        // The run reports failure although no error box appears; the outcome is told as info
        // instead.
        EXPECT_FALSE(runDefinition(noRecord));
        EXPECT_EQ(readFile(u"Kunden.TXT"_s), headline ? QByteArray("\"K_Nr\"\r\n") : QByteArray());
        EXPECT_TRUE(presenter.texts(Kind::Error).isEmpty());
        // The file of the first run held a record: it is kept under its day.
        const QString aside = ImExDir + u"Kunden vom "_s + TodayStr() + u".TXT"_s;
        EXPECT_EQ(
            presenter.texts(Kind::Info),
            QStringList{NothingExportedText(QDir::toNativeSeparators(ImExDir + u"Kunden.TXT"_s)) +
                        (headline ? QString() : KeptAsideText(aside))});
        // Still the first pass's copy, since the second pass keeps nothing aside.
        EXPECT_EQ(readFile(aside), QByteArray("1001\r\n"));
    }
    EXPECT_FALSE(QFile::exists(ImExDir + u"Kunden vom "_s + TodayStr() + u" (2).TXT"_s))
        << "an empty file is no copy worth keeping";
}

// The disk fills while the export writes: from the first record on, the
// file it writes into ends in /dev/full, which refuses every byte with
// "no space left on the device".
void FillTheDiskUnder(const QString& fileEnding) {
    // Looks up the process's own descriptors under /proc/self/fd and points the one whose target
    // ends in fileEnding at /dev/full. dup2 keeps the descriptor number, so the writer goes on
    // using it and each write fails with "no space left". Exactly one match is expected, so the
    // ending must name the export's working file alone.
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    int redirected = 0;
    const QDir fds(u"/proc/self/fd"_s);
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        if (QFile::symLinkTarget(fds.filePath(fd)).endsWith(fileEnding) &&
            ::dup2(full, fd.toInt()) >= 0)
            ++redirected;
    ::close(full);
    EXPECT_EQ(redirected, 1);
}

// A full disk names the file and the reason, as every export does; nothing
// is said to be exported and the earlier file stays as it was.
TEST_F(GeneralExportTest, AFullDiskNamesTheFileAndTheReasonAndKeepsTheEarlierFile) {
    writeFile(u"Kunden.TXT"_s, "vorher");
    const int id = define({{u"K_Nr"_s, QString()}, {u"K_Name1"_s, QString()}});
    bool filled = false;
    // The callback is called during the run. std::exchange makes only its first call redirect the
    // file. The path shows the export writes into a ".export-neu" directory rather than straight
    // into Kunden.TXT.
    EXPECT_FALSE(RunTableExport(u"LumoDB"_s, u"ExpKopf.db"_s, u"ExpSatz.db"_s, id, [&] {
        if (!std::exchange(filled, true))
            FillTheDiskUnder(u"/.export-neu/Kunden.TXT"_s);
    }));
    EXPECT_TRUE(filled);
    EXPECT_EQ(presenter.texts(Kind::Error),
              QStringList{u"Kann nicht in Datei "_s + ImExDir +
                          u"Kunden.TXT schreiben!\rGrund: Der Datenträger ist voll."_s});
    EXPECT_TRUE(presenter.texts(Kind::Info).isEmpty())
        << presenter.texts(Kind::Info).join(u'|').toStdString();
    EXPECT_EQ(readFile(u"Kunden.TXT"_s), QByteArray("vorher"));
    // Hidden entries are listed too, so this also proves the ".export-neu" directory and any
    // partial file are gone.
    EXPECT_EQ(QDir(ImExDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{u"Kunden.TXT"_s});
}

TEST_F(GeneralExportTest, MovingLinesExchangesTheirPlacesAndStopsAtTheEnds) {
    const int id = define({{u"A"_s, QString()}, {u"B"_s, QString()}, {u"C"_s, QString()}});
    // Opened on I_Ref so the walk below follows ES_Sort within one definition. The range limits it
    // to this definition's lines.
    table::Table lines(table::aliases::database(u"LumoDB"_s), u"ExpSatz.DB"_s);
    lines.setIndexName(u"I_Ref"_s);
    lines.open();
    lines.setRange({id}, {id});
    // Restores the bookmark after the walk, so checking the order does not move the current line
    // that MoveExportLine works on.
    const auto order = [&lines] {
        QStringList names;
        const table::Bookmark here = lines.bookmark();
        for (lines.first(); !lines.eof(); lines.next())
            names << lines.field(u"ES_FieldName"_s).asString();
        lines.gotoBookmark(here);
        return names.join(u',');
    };
    ASSERT_EQ(order(), u"C,B,A"_s);
    lines.first();
    // On the first line a move up fails and changes nothing. Then C moves down past B, then past
    // A, and at the end a further move down fails. A move up from there swaps C back before A.
    EXPECT_FALSE(MoveExportLine(lines, true));
    EXPECT_EQ(order(), u"C,B,A"_s);
    EXPECT_TRUE(MoveExportLine(lines, false));
    EXPECT_EQ(order(), u"B,C,A"_s);
    EXPECT_EQ(lines.field(u"ES_FieldName"_s).asString(), u"C"_s); // the moved line stays current
    EXPECT_TRUE(MoveExportLine(lines, false));
    EXPECT_EQ(order(), u"B,A,C"_s);
    EXPECT_FALSE(MoveExportLine(lines, false));
    EXPECT_TRUE(MoveExportLine(lines, true));
    EXPECT_EQ(order(), u"B,C,A"_s);
}

TEST_F(GeneralExportTest, ShippedDefinitionsFillOnlyWhatTheClientLacks) {
    // Written in other letter case than the shipped "Kunden.imp", this file still counts as
    // present. It is neither overwritten nor listed, and every other shipped file is written.
    writeFile(u"kunden.IMP"_s, "eigene Datei");
    const QStringList written = EnsureShippedDefinitions(ImExDir);
    EXPECT_EQ(written.size(), ShippedDefinitionNames().size() - 1);
    EXPECT_FALSE(written.contains(u"Kunden.imp"_s));
    EXPECT_EQ(readFile(u"kunden.IMP"_s), QByteArray("eigene Datei"));
    // A second call finds all files present and writes none.
    EXPECT_TRUE(EnsureShippedDefinitions(ImExDir).isEmpty());
}

TEST_F(GeneralExportTest, ShippedDefinitionsNameFieldsOfTheirTables) {
    // Maps each definition file to the table its fields belong to. Names not listed are invoice
    // exports, checked only by their field prefix.
    const QHash<QString, QString> tables{
        {u"Kunden.imp"_s, u"Kunden.DB"_s},    {u"ObjImp.imp"_s, u"Objekte.DB"_s},
        {u"TaetImp.imp"_s, u"Taetig.DB"_s},   {u"Personal.imp"_s, u"Personal.DB"_s},
        {u"Adress.imp"_s, u"Adress.DB"_s},    {u"Artikel.imp"_s, u"Artikel.DB"_s},
        {u"Kunden.exp"_s, u"Kunden.DB"_s},    {u"DebitKHK.exp"_s, u"Kunden.DB"_s},
        {u"DebitLex.exp"_s, u"Kunden.DB"_s},  {u"KreditLex.exp"_s, u"Liefrnt.DB"_s},
        {u"Perslex.exp"_s, u"Personal.DB"_s}, {u"Lohnlex.exp"_s, u"Zeitsum.DB"_s},
    };
    EnsureShippedDefinitions(ImExDir);
    auto db = table::aliases::database(u"LumoDB"_s);
    for (const QString& name : ShippedDefinitionNames()) {
        QStringList lines;
        ASSERT_TRUE(ReadTextDataFile(ImExDir + name, lines)) << name.toStdString();
        QStringList targets;
        bool hasSfile = false;
        for (const QString& line : lines)
            hasSfile = hasSfile || line.startsWith(u"SFILE"_s);
        EXPECT_TRUE(hasSfile) << name.toStdString();
        // Import items name their target field and export items their field name; both are checked
        // against the same table.
        if (name.endsWith(u".imp"_s))
            for (const ImportItem& item : ParseImportDefinition(lines).items)
                targets << item.target;
        else
            for (const ExportItem& item : ParseExportDefinition(lines).items)
                targets << item.name;
        EXPECT_FALSE(targets.isEmpty()) << name.toStdString();
        if (!tables.contains(name)) {
            // The invoice exports name the fields of their work table.
            for (const QString& target : targets)
                EXPECT_TRUE(target.startsWith(u"X_"_s) || target.startsWith(u"Y_"_s));
            continue;
        }
        table::Table t(db, tables.value(name));
        t.open();
        for (const QString& target : targets) {
            // findField alone is not enough: the exact name is compared next, because the import
            // compares names exactly.
            const table::Field* field = t.findField(target);
            ASSERT_NE(field, nullptr) << name.toStdString() << " " << target.toStdString();
            EXPECT_EQ(field->name(), target) << name.toStdString(); // the import compares exactly
        }
    }
}

} // namespace
