/*
 * Tests the control-report prints for object 20 of customer 100. The fixture builds on
 * ListFixture, so every print is paginated into `pages`, `classes` and `document` instead of being
 * shown. SetUp adds the customer, the object, the head and foot texts and one report head with two
 * lines to LumoDB before creating the module. Tests print through PrintKbericht with form type
 * 26000, 27000 or 28000, or through the named wrappers, and read back allTexts, printed or the
 * first page. Some tests put their own ReportOutput in front of the fixture's, forward to it, and
 * restore it at the end.
 */
#include "core/data/worktables/layoutfiles.h"
#include "core/data/worktables/printforms.h"
#include "core/data/worktables/reportsource.h"
#include "core/files/programdirs.h"
#include "platform/table/table.h"
#include "printing/forms/defaultprintforms.h"
#include "printing/lists/listfixture.h"
#include "printing/operations/controlreportprints.h"
#include "printing/printingfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QDate kReportDate(2026, 3, 31);
// Selects the lines of object 20 due on kReportDate; the date in the string is the same date.
const QString kFilter = u"B_ObjektNr=20 AND B_DruckTermin=31.03.2026"_s;

// Object 20 of customer 100 with one report of two lines: activity 1 done
// three times, activity 2 skipped.
class ControlReportPrints : public liststest::ListFixture {
protected:
    void SetUp() override {
        ListFixture::SetUp();
        addRow(u"Kunden.DB"_s, {{u"K_ID"_s, 1},
                                {u"K_Nr"_s, 100},
                                {u"K_Match"_s, u"MUELLER"_s},
                                {u"K_Name1"_s, u"Müller Verwaltung"_s},
                                {u"K_Strasse"_s, u"Lindenallee 5"_s},
                                {u"K_Plz"_s, u"10117"_s},
                                {u"K_Ort"_s, u"Berlin"_s}});
        addRow(u"Objekte.DB"_s, {{u"O_ID"_s, 20},
                                 {u"O_Nr"_s, 20},
                                 {u"O_Match"_s, u"Bürohaus Nord"_s},
                                 {u"O_Name1"_s, u"Bürohaus Nord GbR"_s},
                                 {u"O_Strasse"_s, u"Hauptstr. 1"_s},
                                 {u"O_Kunde"_s, 100},
                                 {u"O_Aktiv"_s, true}});
        addRow(u"BerText.db"_s,
               {{u"ID"_s, 1}, {u"E_Head"_s, u"Vorspann"_s}, {u"E_Foot"_s, u"Nachspann"_s}});
        addHeadAndLines(u"LumoDB"_s);
        createModule();
    }
    // The alias lets the same head and lines be written into the archive database as well.
    void addHeadAndLines(const QString& alias) {
        addRow(u"BerKopf.db"_s,
               {{u"B_ID"_s, 1}, {u"B_ObjektNr"_s, 20}, {u"B_DruckDatum"_s, kReportDate}}, alias);
        addLine(alias, 1, 1, 4, 3, QDate(2026, 3, 9), u"Treppe gewischt"_s);
        addLine(alias, 2, 2, 2, 1, QDate(2026, 3, 16), u"Fenster geputzt"_s);
    }
    void addLine(const QString& alias, int sid, int taetigNr, int state, int wieOft,
                 const QDate& tourDate, const QString& text) {
        addRow(u"BerSatz.db"_s,
               {{u"B_SID"_s, sid},
                {u"B_ObjektNr"_s, 20},
                {u"B_DruckTermin"_s, kReportDate},
                {u"B_TaetigNr"_s, taetigNr},
                {u"B_State"_s, state},
                {u"B_WieOft"_s, wieOft},
                {u"B_TourDatum"_s, tourDate},
                {u"B_KontrollText"_s, text}},
               alias);
    }
};

TEST_F(ControlReportPrints, TheThreeVariantsShareTheTitleAndDifferInTheirColumns) {
    struct Variant {
        int type;
        const char* className;
        QStringList columns;
    };
    // Each form type prints through its own report class; the columns are the captions it must
    // show, in print order.
    const Variant variants[] = {
        {26000, "TQRKbericht01", {u"Tät.-Nr."_s, u"Bezeichnung der Tätigkeit"_s}},
        {27000, "TQRKbericht2", {u"Anzahl"_s, u"Tät.-Nr."_s, u"Bezeichnung der Tätigkeit"_s}},
        {28000, "TQRKbericht03", {u"Tät.-Nr."_s, u"Bezeichnung der Tätigkeit"_s, u"Ausf.-Datum"_s}},
    };
    for (const Variant& v : variants) {
        PrintKbericht(v.type, 20, 1, kFilter, kReportDate, true, {});
        EXPECT_EQ(classes.last(), QString::fromLatin1(v.className));
        const QStringList all = allTexts();
        for (const QString& text :
             {u"Kontrollbericht"_s, u"Bürohaus Nord"_s, u"Bürohaus Nord GbR"_s, u"100"_s,
              u"Vorspann"_s, u"Nachspann"_s, u"Treppe gewischt"_s, u"Fenster geputzt"_s})
            EXPECT_TRUE(all.contains(text)) << v.className << " " << text.toStdString();
        // printed keeps only these captions in the order they appeared, so the equality checks
        // both which columns exist and their order.
        EXPECT_EQ(
            printed({u"Anzahl"_s, u"Tät.-Nr."_s, u"Bezeichnung der Tätigkeit"_s, u"Ausf.-Datum"_s}),
            v.columns)
            << v.className;
    }
    EXPECT_TRUE(allTexts().contains(u"16.03.2026"_s)) << "the complete variant prints the dates";
}

// Every variant says in its head which period the report covers, or its
// report date where it has none.
TEST_F(ControlReportPrints, EveryVariantNamesItsPeriodOrItsReportDate) {
    const struct {
        QVariant first, last;
        QString caption, period;
    } heads[] = {
        {QDate(2026, 3, 2), QDate(2026, 3, 27), u"Zeitraum:"_s, u"02.03.2026 bis 27.03.2026"_s},
        {QDate(2026, 3, 9), QDate(2026, 3, 9), u"Zeitraum:"_s, u"09.03.2026"_s},
        {QVariant(), QVariant(), u"Berichtstermin:"_s, u"31.03.2026"_s},
    };
    for (const auto& h : heads) {
        {
            auto head = open(u"BerKopf.db"_s);
            ASSERT_TRUE(head->locate({u"B_ID"_s}, {1}));
            head->edit();
            // The tour range is set on the head in the database before each round of the three
            // prints.
            head->field(u"B_TourFirst"_s).setValue(h.first);
            head->field(u"B_TourLast"_s).setValue(h.last);
            head->post();
        }
        for (const int type : {26000, 27000, 28000}) {
            SCOPED_TRACE(testing::Message() << type << " " << h.period.toStdString());
            PrintKbericht(type, 20, 1, kFilter, kReportDate, true, {});
            ASSERT_FALSE(document.pages.empty());
            const auto texts = papertest::paperTexts(document.pages[0]);
            const papertest::PaperText* caption = papertest::findText(texts, h.caption);
            const papertest::PaperText* period = papertest::findText(texts, h.period);
            ASSERT_NE(caption, nullptr);
            ASSERT_NE(period, nullptr);
            // Caption and period must share a line within one unit, with the caption ending left
            // of the period. The period must be whole, and no texts on the page may overlap.
            EXPECT_NEAR(caption->rect.top(), period->rect.top(), 1) << "on one line";
            EXPECT_LT(caption->rect.right(), period->rect.left() + 1);
            EXPECT_FALSE(period->cut);
            EXPECT_EQ(papertest::overlaps(texts), QStringList{});
        }
    }
}

TEST_F(ControlReportPrints, TheStateFilterLeavesOutSkippedActivities) {
    PrintKberichtSumm(20, 1, kFilter + u" AND B_State>=4"_s, kReportDate, true, {});
    EXPECT_TRUE(allTexts().contains(u"Treppe gewischt"_s));
    EXPECT_FALSE(allTexts().contains(u"Fenster geputzt"_s));
}

// The lines of the paper: what prints after the column captions up to the
// foot text.
QStringList lineTexts(const QStringList& all) {
    // "Bezeichnung der Tätigkeit" is the last column caption of types 26000 and 27000. A missing
    // text gives -1 from indexOf, so a missing caption or foot, or a foot before the caption,
    // yields an empty list.
    const qsizetype from = all.indexOf(u"Bezeichnung der Tätigkeit"_s);
    const qsizetype to = all.indexOf(u"Nachspann"_s);
    return from < 0 || to < from ? QStringList() : all.mid(from + 1, to - from - 1);
}

// Activity 1 was done three times and skipped once, in a line each;
// activity 2 only skipped. "Anzahl" counts what was done, and where a run
// was skipped the line says how many of each; the skipped line of a done
// activity does not print on its own. With skipped activities left out, the
// done line still names its skipped run.
TEST_F(ControlReportPrints, TheCountedReportCountsDoneRunsAndNamesSkippedOnes) {
    // A third line skips activity 1 once on 23.03.2026, next to its three done runs.
    addLine(u"LumoDB"_s, 3, 1, 2, 1, QDate(2026, 3, 23), u"Treppe gewischt"_s);
    const struct {
        int type;
        QString filter;
        QStringList lines;
    } cases[] = {
        {27000,
         kFilter,
         {u"3"_s, u"1"_s, u"Treppe gewischt"_s, u"3 × erledigt, 1 × ausgefallen"_s, u"0"_s, u"2"_s,
          u"Fenster geputzt"_s, u"0 × erledigt, 1 × ausgefallen"_s}},
        {27000,
         kFilter + u" AND B_State>=4"_s,
         {u"3"_s, u"1"_s, u"Treppe gewischt"_s, u"3 × erledigt, 1 × ausgefallen"_s}},
        {26000, kFilter, {u"1"_s, u"Treppe gewischt"_s, u"2"_s, u"Fenster geputzt"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter.toStdString());
        PrintKbericht(c.type, 20, 1, c.filter, kReportDate, true, {});
        EXPECT_EQ(lineTexts(allTexts()), c.lines);
    }
}

// Without a progress window a print goes out whole or the entry says it did
// not: a cut-short print, like a report that is not there, is no print.
TEST_F(ControlReportPrints, APrintGoesOutWithoutProgressWindowAndSaysWhetherItWentOutWhole) {
    QList<bool> progress;
    bool cut = false;
    ReportOutput previous;
    // `previous` is captured by reference and holds the fixture's output once SetReportOutput
    // returns. The wrapper records whether a progress window was asked for and throws
    // ReportPrintCancelled while `cut` is set.
    previous = SetReportOutput([&](report::Report& rep, bool preview, QWidget* parent) {
        progress.append(rep.printSettings().showProgress);
        if (cut)
            throw ReportPrintCancelled{};
        previous(rep, preview, parent);
    });
    for (int type : {26000, 27000, 28000})
        EXPECT_TRUE(PrintKbericht(type, 20, 1, kFilter, kReportDate, false, {})) << type;
    EXPECT_EQ(progress, (QList<bool>{false, false, false}));
    cut = true;
    // A cancelled print makes the entry return false.
    EXPECT_FALSE(PrintKberichtGezaehlt(20, 1, kFilter, kReportDate, false, {}));
    cut = false;
    // No report head exists for the day after, so the entry prints nothing and returns false.
    EXPECT_FALSE(PrintKberichtSumm(20, 1, kFilter, kReportDate.addDays(1), false, {}));
    SetReportOutput(previous);
}

TEST_F(ControlReportPrints, AnObjectSendingToItsCustomerPrintsTheCustomersAddress) {
    auto db = table::aliases::database(u"LumoDB"_s);
    // The SQL sets the flag on every object row; the fixture has only object 20.
    db->execSql(u"UPDATE \"Objekte\" SET \"O_UseKundenAdresseKb\" = 1"_s);
    PrintKberichtSumm(20, 1, kFilter, kReportDate, true, {});
    const QStringList all = allTexts();
    EXPECT_TRUE(all.contains(u"Müller Verwaltung"_s));
    EXPECT_TRUE(all.contains(u"Lindenallee 5"_s));
    EXPECT_FALSE(all.contains(u"Bürohaus Nord GbR"_s));
    EXPECT_TRUE(all.contains(u"Bürohaus Nord"_s)) << "the search name stays the object's";
}

TEST_F(ControlReportPrints, CopiesApplyToOnePrintOnlyAndNoHeadPrintsNothing) {
    QList<int> copies;
    ReportOutput previous;
    previous = SetReportOutput([&](report::Report& rep, bool preview, QWidget* parent) {
        copies.append(rep.printSettings().copies);
        previous(rep, preview, parent);
    });
    PrintKberichtGezaehlt(20, 3, kFilter, kReportDate, false, {});
    PrintKberichtKomplett(20, 1, kFilter, kReportDate, false, {});
    // The three copies of the first print do not carry over to the next one.
    EXPECT_EQ(copies, (QList<int>{3, 1}));
    const int before = outputs;
    PrintKberichtSumm(20, 1, kFilter, kReportDate.addDays(1), false, {});
    // No head for the next day means the fixture's output is never reached.
    EXPECT_EQ(outputs, before);
    SetReportOutput(previous);
}

TEST_F(ControlReportPrints, WhileTheArchiveIsOpenHeadsAndLinesComeFromIt) {
    auto archive = table::aliases::database(u"AblageDB"_s);
    for (const char* file : {"BerKopf.db", "BerSatz.db"}) {
        const QString name = QString::fromLatin1(file);
        // The archive tables are recreated empty with LumoDB's definitions, so leftovers from
        // earlier runs cannot be found.
        if (archive->exists(name))
            archive->dropTable(name);
        archive->createTable(table::aliases::database(u"LumoDB"_s)->tableDef(name));
    }
    {
        // While the scope lives, reports read heads and lines from AblageDB. Once it ends,
        // ReportDatabaseName is back to LumoDB, as checked after the block.
        const ReportDatabaseScope scope(u"AblageDB"_s);
        const int before = outputs;
        PrintKberichtSumm(20, 1, kFilter, kReportDate, true, {});
        EXPECT_EQ(outputs, before) << "the archive holds no such report yet";
        addHeadAndLines(u"AblageDB"_s);
        // The changed text proves the lines came from the archive and not from LumoDB.
        archive->execSql(u"UPDATE \"BerSatz\" SET \"B_KontrollText\" = 'Archiviert'"_s);
        PrintKberichtSumm(20, 1, kFilter, kReportDate, true, {});
        EXPECT_TRUE(allTexts().contains(u"Archiviert"_s));
    }
    EXPECT_EQ(ReportDatabaseName, u"LumoDB"_s);
}

} // namespace

namespace {

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    // An unreadable or missing file gives empty bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
void writeFile(const QString& path, const QByteArray& bytes) {
    // Parent folders are created first. A failed open ends only this helper through ASSERT_TRUE,
    // not the calling test.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A client made before the control reports had their shipped forms.
TEST_F(ControlReportPrints, AnOlderClientGetsTheShippedFormsOnceAndKeepsItsOwn) {
    // Restores the program folder and the client's form folder on every way out of the test,
    // including a failed ASSERT.
    struct Restore {
        QString programDir = ProgramDir;
        QString qrfd = QrfdDir;
        ~Restore() {
            SetProgramDir(programDir);
            QrfdDir = qrfd;
        }
    } restore;
    // The program folder is moved into the test's own path, and forms are looked up in client 1's
    // folder.
    SetProgramDir(path(u"prog"_s));
    QrfdDir = GetMandantQrfdDir(1);
    // The template's summary layout as the firm changed it; the client's own
    // counted layout, not yet registered; its own form of the complete report.
    writeFile(GetMandantQrfdDir(0) + u"ORM26001.QFD"_s, "FRMTITLE:Vorlage der Firma\r\n");
    writeFile(QrfdDir + u"orm27001.qfd"_s, "FRMTITLE:Eigener Bericht\r\n");
    // Type 28000 already has the user form 28005, so it needs no shipped form.
    addRow(u"QrFrmDef.DB"_s, {{u"QF_ID"_s, 28005},
                              {u"Q_FormType"_s, 28000},
                              {u"Q_Protect"_s, false},
                              {u"Q_Comment"_s, u"Komplett eigen"_s}});

    // Two forms are added, for 26000 and 27000. 26001 takes the firm's template bytes, and 27001
    // registers the client's existing lowercase file as its file name. No file is written for
    // 28000.
    EXPECT_EQ(EnsureClientDefaultPrintForms({26000, 27000, 28000}), 2);
    EXPECT_EQ(FirstUserPrintForm(26000), 26001);
    EXPECT_EQ(FirstUserPrintForm(27000), 27001);
    EXPECT_EQ(FirstUserPrintForm(28000), 28005);
    EXPECT_EQ(GetPrintFormComment(26001), u"Kontrollbericht summarisch"_s);
    EXPECT_EQ(fileBytes(QrfdDir + u"ORM26001.QFD"_s), "FRMTITLE:Vorlage der Firma\r\n");
    EXPECT_EQ(fileBytes(QrfdDir + u"orm27001.qfd"_s), "FRMTITLE:Eigener Bericht\r\n");
    EXPECT_FALSE(QFileInfo::exists(QrfdDir + u"ORM27001.QFD"_s));
    EXPECT_FALSE(QFileInfo::exists(QrfdDir + u"ORM28001.QFD"_s));
    {
        auto forms = open(u"QrFrmDef.DB"_s);
        ASSERT_TRUE(forms->locate({u"QF_ID"_s}, {27001}));
        EXPECT_EQ(forms->value(u"Q_Filename"_s).toString(), u"orm27001.qfd"_s);
    }

    // Repeated: nothing more. Without a template layout the designed one is written.
    EXPECT_EQ(EnsureClientDefaultPrintForms({26000, 27000, 28000}), 0);
    {
        auto forms = open(u"QrFrmDef.DB"_s);
        ASSERT_TRUE(forms->locate({u"QF_ID"_s}, {28005}));
        forms->deleteRecord();
    }
    // With 28005 gone, 28000 gets its shipped form again. With no template file, the designed
    // layout is written, titled "Kontrollbericht komplett".
    EXPECT_EQ(EnsureClientDefaultPrintForms({28000}), 1);
    EXPECT_EQ(ReadLayoutTitle(u"ORM28001.QFD"_s), u"Kontrollbericht komplett"_s);
}

} // namespace
