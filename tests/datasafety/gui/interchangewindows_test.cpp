/*
 * Tests the import, export and definition-editor windows and the general export form against real
 * client tables, files in ImExDir and preset answers to message boxes. RunImport, RunExport and
 * OpenDefinitionEditor each open a modal window and return only after it closes, so every test
 * first registers a WhenModalShown callback that waits for the run, reads what the window shows
 * and clicks its close button. GeneralExportFormTest works instead on a shown TF_Export, building
 * export definitions through its heads and lines tables and checking ExpKopf.DB, ExpSatz.DB and
 * the written file.
 */
#include "../interchange/interchangefixture.h"
#include "core/gui/modaldriver.h"
#include "core/rightsfixture.h"
#include "datasafety/gui/interchangewindows.h"
#include "datasafety/gui/runwindow.h"
#include "datasafety/gui/tf_editexport.h"
#include "datasafety/gui/tf_export.h"
#include "datasafety/interchange/importrun.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datasource.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace Qt::StringLiterals;
using Kind = MessagePresenter::Kind;

namespace {

// Notes the data module's import mode whenever a box appears.
struct ModeWatcher : frametest::ObservingPresenter {
    // Wraps the fixture's presenter: each box that appears adds the data module's import flag at
    // that moment, so a test can see whether import mode was on while the run window asked
    // something.
    explicit ModeWatcher(MessagePresenter& inner)
        : ObservingPresenter(inner, [this](Kind, const QString&) {
              importing << DataModule1().IsImportRunning();
          }) {}
    QList<bool> importing;
};

class InterchangeWindowsTest : public interchangetest::InterchangeFixture {
protected:
    // The rights function of the customers, used both for the user's rights below and as the
    // function passed to RunImport.
    static constexpr int kCustomers = 2;
    // A user who may change and add customers.
    rightstest::LoggedInUser user{{{kCustomers, quint8(rbView | rbEdit | rbCreate)}}};

    // Closes the run window once its run is over; what it showed then.
    void closeWhenDone(QString* step, QString* record = nullptr) {
        // Must be called before the run is started, because the run blocks in its modal window
        // until this callback closes it.
        WhenModalShown([step, record](QWidget* modal) {
            auto* window = qobject_cast<TF_RunWindow*>(modal);
            ASSERT_NE(window, nullptr);
            // A finished window hides Cancel and shows Close; a run still going after 20 seconds
            // fails the test here.
            ASSERT_TRUE(QTest::qWaitFor([window] { return window->finished(); }, 20000));
            EXPECT_FALSE(window->btnCancel->isVisible());
            EXPECT_TRUE(window->btnClose->isVisible());
            *step = window->Label1->text();
            if (record)
                *record = window->Label2->text();
            window->btnClose->click();
        });
    }
};

TEST_F(InterchangeWindowsTest, ImportRunsInItsWindowWithImportModeOnWhileItIsOpen) {
    // Customer 1001 already exists as "Alt", so the import has one row to update and one to add.
    addRow(u"Kunden.DB"_s, {{u"K_ID"_s, 1}, {u"K_Nr"_s, 1001}, {u"K_Name1"_s, u"Alt"_s}});
    writeLines(u"Kunden.imp"_s, {u"1:K_Nr=Nummer>"_s, u"2:K_Name1=Name>"_s});
    // The first data line is a header; 1001 matches by K_Nr, the key field passed last to
    // RunImport, and 1002 is new, giving the two records counted below.
    writeLines(u"Kunden.asc"_s, {u"Nummer;Name"_s, u"1001;Neu"_s, u"1002;Zweiter"_s});
    // The customer list as a form shows it.
    widgets::DataSource source(dm->TabKunden());
    widgets::DataGrid grid(source);
    dm->TabKunden().open();
    grid.show();
    ASSERT_EQ(grid.model()->rowCount(), 1);

    // One preset yes for the single box the run shows; the watcher must then have seen exactly
    // that one box with import mode on.
    ModeWatcher watcher(presenter);
    presenter.answers = {true};
    QString step, record;
    closeWhenDone(&step, &record);
    RunImport(dm->TabKunden(), kCustomers, u"Datenimport : Kundendaten"_s, u"Kunden.imp"_s,
              u"Kunden.asc"_s, u"K_Nr"_s);
    EXPECT_EQ(step, u"Datenimport ist beendet"_s);
    EXPECT_EQ(record, u"2 Datensätze übernommen"_s);
    EXPECT_EQ(watcher.importing, QList<bool>{true});
    // Import mode is off again once the window has closed.
    EXPECT_FALSE(dm->IsImportRunning());
    // The open list shows the imported rows.
    EXPECT_EQ(grid.model()->rowCount(), 2);
    // The existing customer now carries the imported name and the new one has been added.
    EXPECT_EQ(customerTexts(u"K_Name1"_s), (QStringList{u"1001=Neu"_s, u"1002=Zweiter"_s}));
}

// The import window's first label names the import file; a long name wraps
// over several lines, and the window grows so that every line is seen.
TEST_F(InterchangeWindowsTest, TheImportWindowShowsALongFileNameWhole) {
    // A deep folder makes the file name long enough to wrap in the window's label.
    const QString folder =
        path(u"Importdateien/Buchhaltung/Kundenstamm/aus_dem_Warenwirtschaftsprogramm/"_s);
    QDir().mkpath(folder);
    const QString file = folder + u"Kundenstamm_Export_Dezember_2026.asc"_s;
    // The SFILE line names the data file, and the window's top label is expected to show that
    // name, not the Kunden.asc passed to the call.
    writeLines(u"Kunden.imp"_s, {u"SFILE="_s + file, u"1:K_Nr=Nummer>"_s});
    QFile data(file);
    ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    data.write("Nummer\r\n1001\r\n");
    data.close();
    presenter.answers = {true};
    QString top;
    int labelHeight = 0, textHeight = 0, labelBottom = 0, nextTop = 0;
    WhenModalShown([&](QWidget* modal) {
        auto* window = qobject_cast<TF_RunWindow*>(modal);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([window] { return window->finished(); }, 20000));
        // Lets the finished window lay itself out before its labels are measured.
        QApplication::processEvents();
        top = window->Label3->text();
        labelHeight = window->Label3->height();
        // The height the wrapped text needs at the label's present width.
        textHeight = window->Label3->heightForWidth(window->Label3->width());
        labelBottom = window->Label3->geometry().bottom();
        nextTop = window->Label1->geometry().top();
        window->btnClose->click();
    });
    RunImport(dm->TabKunden(), kCustomers, u"Datenimport : Kundendaten"_s, u"Kunden.imp"_s,
              u"Kunden.asc"_s, u"K_Nr"_s);
    EXPECT_EQ(top, u"Import aus Datei "_s + file);
    // More than two font lines high means the name really wrapped; the label must then be at least
    // that tall and end above Label1 so nothing is hidden.
    EXPECT_GT(textHeight, QFontMetrics(QApplication::font()).height() * 2) << "several lines";
    EXPECT_GE(labelHeight, textHeight);
    EXPECT_LT(labelBottom, nextTop);
}

TEST_F(InterchangeWindowsTest, ExportWindowReportsItsOutcome) {
    addRow(u"Kunden.DB"_s, {{u"K_ID"_s, 1}, {u"K_Nr"_s, 1001}, {u"K_Name1"_s, u"Meier"_s}});
    // No header line and an empty delimiter, so the single customer comes out as the bare name.
    writeLines(u"Kunden.exp"_s, {u"NOHEADER=TRUE"_s, u"DELIM="_s, u"1:K_Name1=Name>"_s});
    QString step;
    closeWhenDone(&step);
    // A run that wrote records returns true.
    EXPECT_TRUE(RunExport(dm->TabKunden(), u"Datenexport : Kundendaten"_s, u"Kunden.exp"_s,
                          u"Kunden.out"_s, QString(), 200, 200));
    EXPECT_EQ(step, u"Datenexport beendet"_s);
    EXPECT_EQ(readFile(u"Kunden.out"_s), QByteArray("Meier\r\n"));

    closeWhenDone(&step);
    // The filter matches no customer: the call returns false and the window names the empty
    // outcome.
    EXPECT_FALSE(RunExport(dm->TabKunden(), QString(), u"Kunden.exp"_s, u"Kunden.out"_s,
                           u"K_Nr>5000"_s, 0, 0));
    EXPECT_EQ(step, u"Datenexport ohne Datensätze beendet"_s);
    // Nothing found: the old file is replaced, so Meier is not taken twice.
    EXPECT_EQ(readFile(u"Kunden.out"_s), QByteArray());
    // The file is left in place, empty, rather than removed.
    EXPECT_TRUE(QFile::exists(ImExDir + u"Kunden.out"_s));
}

// The bar counts the records within the filter, so a finished export
// leaves it full; one that wrote nothing leaves it empty.
TEST_F(InterchangeWindowsTest, ExportWindowsBarEndsFullForTheRecordsWritten) {
    for (int nr : {1001, 1002, 1003})
        addRow(u"Kunden.DB"_s, {{u"K_ID"_s, nr - 1000}, {u"K_Nr"_s, nr}});
    writeLines(u"Kunden.exp"_s, {u"1:K_Nr=Nummer>"_s});
    // For each filter, the bar's maximum and final value; with no match the maximum stays 1 and
    // the value 0, so the bar ends empty.
    const struct {
        const char16_t* filter;
        int maximum;
        int value;
    } cases[] = {{u"", 3, 3}, {u"K_Nr>1001", 2, 2}, {u"K_Nr>5000", 1, 0}};
    for (const auto& c : cases) {
        // -1 shows a callback that never ran.
        int maximum = -1, value = -1;
        WhenModalShown([&maximum, &value](QWidget* modal) {
            auto* window = qobject_cast<TF_RunWindow*>(modal);
            ASSERT_NE(window, nullptr);
            ASSERT_TRUE(QTest::qWaitFor([window] { return window->finished(); }, 20000));
            maximum = window->ProgressBar1->maximum();
            value = window->ProgressBar1->value();
            window->btnClose->click();
        });
        RunExport(dm->TabKunden(), QString(), u"Kunden.exp"_s, u"Kunden.out"_s,
                  QString::fromUtf16(c.filter), 0, 0);
        EXPECT_EQ(maximum, c.maximum) << QString::fromUtf16(c.filter).toStdString();
        EXPECT_EQ(value, c.value) << QString::fromUtf16(c.filter).toStdString();
    }
}

TEST_F(InterchangeWindowsTest, DefinitionEditorSavesOnOkOnly) {
    // The quote delimiter checks that the editor shows the file's lines as they are.
    writeLines(u"Kunden.exp"_s, {u"DELIM=\""_s, u"1:K_Nr=Nummer>"_s});
    const QString file = ImExDir + u"Kunden.exp"_s;
    WhenModalShown([&file](QWidget* modal) {
        auto* editor = qobject_cast<TF_EditExport*>(modal);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->windowTitle(), u"Definitionen bearbeiten  ["_s + file + u']');
        EXPECT_EQ(editor->Memo1->lineWrapMode(), QPlainTextEdit::NoWrap);
        EXPECT_EQ(editor->Memo1->toPlainText(), u"DELIM=\"\n1:K_Nr=Nummer>"_s);
        // Text in the editor is joined with LF; saved, each line ends in CRLF.
        editor->Memo1->setPlainText(u"DELIM=\n1:K_Nr=Nummer>00000"_s);
        // The OK button makes the call return 1 and writes the file.
        editor->BitBtn1->click();
    });
    EXPECT_EQ(OpenDefinitionEditor(file, 10, 10), 1);
    EXPECT_EQ(readFile(file), QByteArray("DELIM=\r\n1:K_Nr=Nummer>00000\r\n"));

    WhenModalShown([](QWidget* modal) {
        auto* editor = qobject_cast<TF_EditExport*>(modal);
        ASSERT_NE(editor, nullptr);
        editor->Memo1->setPlainText(u"verworfen"_s);
        // This button makes the call return 2 and leaves the file as it was.
        editor->BitBtn3->click();
    });
    EXPECT_EQ(OpenDefinitionEditor(file, -1, -1), 2);
    EXPECT_EQ(readFile(file), QByteArray("DELIM=\r\n1:K_Nr=Nummer>00000\r\n"));
    // A definition file that does not exist makes the call throw DbError.
    EXPECT_THROW(OpenDefinitionEditor(ImExDir + u"Fehlt.exp"_s, 0, 0), DbError);
}

class GeneralExportFormTest : public interchangetest::InterchangeFixture {
protected:
    void SetUp() override {
        InterchangeFixture::SetUp();
        // One customer, so a run of a Kunden.DB definition has a row to write.
        addRow(u"Kunden.DB"_s, {{u"K_ID"_s, 1}, {u"K_Nr"_s, 1001}, {u"K_Name1"_s, u"Meier"_s}});
        form = std::make_unique<TF_Export>();
        form->show();
    }
    void TearDown() override {
        // The form goes before the base teardown, while the databases it reads are still there.
        form.reset();
        InterchangeFixture::TearDown();
    }
    // Field names of the current definition's lines in their present order.
    QStringList lineFields() {
        QStringList fields;
        table::Table& lines = form->lines();
        // The bookmark brings back the current line afterwards, since moveLine works on it; it is
        // not valid when the table has no current record.
        const table::Bookmark here = lines.bookmark();
        for (lines.first(); !lines.eof() && !lines.isEmpty(); lines.next())
            fields << lines.field(u"ES_FieldName"_s).asString();
        if (here.valid)
            lines.gotoBookmark(here);
        return fields;
    }
    std::unique_ptr<TF_Export> form;
};

TEST_F(GeneralExportFormTest, NewDefinitionLinesOrderAndRun) {
    EXPECT_EQ(form->windowTitle(), u"Datenbanken exportieren"_s);
    // Fits a 1366 x 768 screen with 40 pixels kept for the task bar.
    EXPECT_LE(form->width(), 1366);
    EXPECT_LE(form->frameGeometry().height(), 768 - 40);
    EXPECT_GT(form->DBGrid1->rowCount(), 50);
    form->listTable(u"Kunden.DB"_s);
    // Listing a table fills the second grid with its fields; column 2 is the type of the first
    // field.
    EXPECT_EQ(form->DBGrid2->item(0, 2)->text(), u"Ganzzahl"_s);
    // A new head takes its defaults from the listed table: description, separator ";", quote
    // delimiter, ImExDir file name, database and no headline.
    form->heads().append();
    table::Table& heads = form->heads();
    EXPECT_EQ(heads.field(u"EK_Bezeich"_s).asString(), u"Export (Beweg) Kunden.DB"_s);
    EXPECT_EQ(heads.field(u"EK_Separ"_s).asString(), u";"_s);
    EXPECT_EQ(heads.field(u"EK_Delim"_s).asString(), u"\""_s);
    EXPECT_EQ(heads.field(u"EK_ExpName"_s).asString(), ImExDir + u"Kunden.TXT"_s);
    EXPECT_EQ(heads.field(u"EK_Databasename"_s).asString(), u"LumoDB"_s);
    // asBooleanOr(true) would give true on an empty field, so false here means the flag was set to
    // false.
    EXPECT_FALSE(heads.field(u"EK_Headline"_s).asBooleanOr(true));
    form->addField(u"K_Nr"_s);
    form->addField(u"K_Name1"_s);
    form->addField(u"K_Ort"_s);
    EXPECT_EQ(lineFields(), (QStringList{u"K_Nr"_s, u"K_Name1"_s, u"K_Ort"_s}));

    // Moving at the ends changes nothing; in between the lines swap.
    form->lines().first();
    // true moves the current line up and false down; the first line cannot go up, then it goes
    // down past K_Name1.
    form->moveLine(true);
    EXPECT_EQ(lineFields(), (QStringList{u"K_Nr"_s, u"K_Name1"_s, u"K_Ort"_s}));
    form->moveLine(false);
    EXPECT_EQ(lineFields(), (QStringList{u"K_Name1"_s, u"K_Nr"_s, u"K_Ort"_s}));
    // The last line cannot go down.
    form->lines().last();
    form->moveLine(false);
    EXPECT_EQ(lineFields(), (QStringList{u"K_Name1"_s, u"K_Nr"_s, u"K_Ort"_s}));

    // A field of another table adds nothing and says why.
    form->listTable(u"Objekte.DB"_s);
    form->addField(u"O_Nr"_s);
    EXPECT_EQ(lineFields().size(), 3);
    EXPECT_EQ(presenter.texts(Kind::Error),
              QStringList{u"Sie können Felder unterschiedlicher Tabellen\rnicht in dieselbe "
                          u"Exportdefinition aufnehmen!\r\rFür die aktuelle Definition sind "
                          u"Felder aus\rder Tabelle \"Kunden.DB\" erforderlich.\r\rUm Felder "
                          u"der Tabelle \"Objekte.DB\" zu exportieren\rmüssen Sie eine neue "
                          u"Exportdefinition anlegen!\rClicken Sie dazu auf \"+\" im oberen "
                          u"Fenster!"_s});

    // With the headline on, the run writes the field names first, in the moved order; strings are
    // quoted, the number is bare and the empty K_Ort is written as "".
    form->toggleHeadline();
    EXPECT_TRUE(heads.field(u"EK_Headline"_s).asBoolean());
    form->execute();
    EXPECT_EQ(form->Memo1->toPlainText(), u"\"K_Name1\";\"K_Nr\";\"K_Ort\"\n\"Meier\";1001;\"\""_s);
    EXPECT_EQ(readFile(u"Kunden.TXT"_s),
              QByteArray("\"K_Name1\";\"K_Nr\";\"K_Ort\"\r\n\"Meier\";1001;\"\"\r\n"));
}

// The lists speak German: no column shows a field name of the catalogue.
TEST_F(GeneralExportFormTest, TheListsHaveGermanColumnCaptions) {
    // Header texts of every column of a list.
    const auto captions = [](const QTableWidget* list) {
        QStringList texts;
        for (int c = 0; c < list->columnCount(); ++c)
            texts << list->horizontalHeaderItem(c)->text();
        return texts;
    };
    EXPECT_EQ(captions(form->DBGrid1),
              QStringList({u"Tabellen-Name"_s, u"Dateiname"_s, u"Endung"_s}));
    EXPECT_EQ(captions(form->DBGrid2), QStringList({u"Name"_s, u"Länge"_s, u"Typ"_s}));
}

TEST_F(GeneralExportFormTest, ExecuteShowsOnlyAFileThisRunWrote) {
    // An old file of the same name that the run must not leave behind.
    writeFile(u"Kunden.TXT"_s, "alte Datei\r\n");
    form->listTable(u"Kunden.DB"_s);
    form->heads().append();
    // The filter is set on the new head before it is posted, and matches no customer.
    form->heads().field(u"EK_SourceFilter"_s).setValue(u"K_Nr>5000"_s);
    form->heads().post();
    form->addField(u"K_Nr"_s);
    // Earlier text in the memo must not survive a run that wrote nothing.
    form->Memo1->setPlainText(u"vorher"_s);
    form->execute();
    EXPECT_TRUE(form->Memo1->toPlainText().isEmpty());
    // Nothing found: the old file goes all the same, so that no program
    // takes its records again, and the user is told so.
    EXPECT_EQ(readFile(u"Kunden.TXT"_s), QByteArray());
    EXPECT_EQ(presenter.texts(Kind::Info).size(), 1);
    // Exactly one info box, which says the file was replaced without records.
    EXPECT_TRUE(presenter.texts(Kind::Info).value(0).contains(u"ohne Datensätze ersetzt"_s));
}

TEST_F(GeneralExportFormTest, RunAndFieldWithoutDefinitionSayHowToMakeOne) {
    const QString hint =
        u"Legen Sie zuerst mit \"+\" im oberen Fenster eine Exportdefinition an!"_s;
    // A table is listed but no definition exists yet.
    form->listTable(u"Kunden.DB"_s);
    // Button1 starts the run; without a definition it only shows the hint.
    form->Button1->click();
    EXPECT_EQ(presenter.texts(Kind::Error), QStringList{hint});
    form->addField(u"K_Nr"_s);
    EXPECT_EQ(presenter.texts(Kind::Error), (QStringList{hint, hint}));
    // Adding a field without a head wrote no line into ExpSatz.DB.
    EXPECT_TRUE(column(u"ExpSatz.DB"_s, u"ES_Sort"_s).isEmpty());
}

TEST_F(GeneralExportFormTest, DeletingADefinitionDeletesItsLines) {
    form->listTable(u"Kunden.DB"_s);
    form->heads().append();
    // The head is posted before fields are added, so the lines can belong to it.
    form->heads().post();
    form->addField(u"K_Nr"_s);
    form->addField(u"K_Name1"_s);
    ASSERT_EQ(column(u"ExpSatz.DB"_s, u"ES_Sort"_s).size(), 2);
    // Deleting the head removes its two lines and the head itself.
    form->heads().deleteRecord();
    EXPECT_TRUE(column(u"ExpSatz.DB"_s, u"ES_Sort"_s).isEmpty());
    EXPECT_TRUE(column(u"ExpKopf.DB"_s, u"EK_ID"_s).isEmpty());
}

} // namespace
