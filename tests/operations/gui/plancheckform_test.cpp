/*
 * Tests the list of object activities that cannot be planned, built from objects, activities,
 * tours and tour assignments that SetUp writes into emptied tables. The form fills its memo on
 * first show. The user may then edit the list, save it through a file dialog into TempDir, or
 * print it. Saving counts as an export of the objects, so the tests vary the rights of function 10
 * on a fresh user record that TearDown replaces with the saved one.
 */
#include "core/data/datamodule.h"
#include "core/data/moduledbfixture.h"
#include "core/files/programdirs.h"
#include "core/gui/modaldriver.h"
#include "core/rights/functionright.h"
#include "core/rights/rights.h"
#include "operations/gui/tf_plancheck.h"
#include "platform/table/table.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Object 12 with activity 5 (pattern 135) and a Tuesday tour; object 13
// without tour.
class PlanCheckForm : public datatest::ModuleDbFixture {
protected:
    void SetUp() override {
        ModuleDbFixture::SetUp();
        // The four tables are emptied first, so the list holds only the two objects written here.
        for (const char* file : {"Objekte.DB", "ObjTaet.db", "TourObj.db", "Touren.db"})
            table::aliases::database(u"LumoDB"_s)->emptyTable(QString::fromLatin1(file));
        for (int nr : {12, 13})
            addRow(u"Objekte.DB"_s, {{u"O_ID"_s, nr}, {u"O_Nr"_s, nr}, {u"O_Aktiv"_s, true}});
        // Tour 1 is assigned to object 12 only. Object 13 has an activity but no tour row, which
        // the list reports as a missing tour assignment.
        addRow(u"Touren.db"_s, {{u"TO_ID"_s, 1}, {u"TO_Nr"_s, 1}, {u"TO_Wochentag"_s, 2}});
        addRow(u"TourObj.db"_s, {{u"T_TourID"_s, 1}, {u"TO_TourNr"_s, 1}, {u"TO_Objekt"_s, 12}});
        addRow(u"ObjTaet.db"_s, {{u"TS_ID"_s, 1},
                                 {u"TS_Objekt"_s, 12},
                                 {u"TS_Taetigkeit"_s, 5},
                                 {u"TS_Wtag"_s, u"135"_s}});
        addRow(u"ObjTaet.db"_s, {{u"TS_ID"_s, 2}, {u"TS_Objekt"_s, 13}, {u"TS_Taetigkeit"_s, 6}});
        createModule();
        m_savedTemp = TempDir;
        TempDir = path(u"Temp"_s);
        QDir().mkpath(TempDir);
        // A user who holds every right of the objects.
        m_savedUser = CurrentUser;
        CurrentUser = TUserRec();
        CurrentUser.rights.set(10, rbAllRights);
    }
    void TearDown() override {
        CurrentUser = m_savedUser;
        TempDir = m_savedTemp;
        ModuleDbFixture::TearDown();
    }
    // The numbers are right-aligned in six characters each: four spaces before 12, five before 5.
    static QStringList expectedList() {
        return {u"Nicht planbare Objekt-Tätigkeiten"_s,
                QString(),
                u"ObjNr. T-Nr. Fehlerursache"_s,
                QString(60, u'-'),
                u"    12     5 Unpassende(r) Wochentag(e) [135]"_s,
                u"    13     6 Keine Tour-Zuordnung"_s};
    }

private:
    QString m_savedTemp;
    TUserRec m_savedUser;
};

TEST_F(PlanCheckForm, ListsOnFirstShowAndLeavesTheObjectFormsRecordAndEditAlone) {
    // Object 12 is left in edit with a typed name before the form shows; the list must neither
    // post, cancel nor move that record.
    table::Table& objects = dm->TabObjekt();
    objects.open();
    ASSERT_TRUE(objects.locate({u"O_Nr"_s}, {12}));
    objects.edit();
    objects.field(u"O_Name1"_s).setValue(u"getippt"_s);
    TF_PlanCheck form;
    EXPECT_EQ(form.windowTitle(), u"Nicht planbare Objekttätigkeiten"_s);
    form.show();
    EXPECT_EQ(form.memo().toPlainText().split(u'\n'), expectedList());
    EXPECT_TRUE(objects.isEditing());
    EXPECT_EQ(objects.field(u"O_Nr"_s).asInteger(), 12);
    EXPECT_EQ(objects.field(u"O_Name1"_s).asString(), u"getippt"_s);
    // The user's edit survives another activation.
    form.memo().appendPlainText(u"geprüft"_s);
    form.hide();
    form.show();
    EXPECT_TRUE(form.memo().toPlainText().endsWith(u"geprüft"_s));
    // The pending edit is cancelled so nothing typed reaches the table.
    objects.cancel();
}

TEST_F(PlanCheckForm, SavesTheEditedListAsWindowsTextThroughTheSaveDialog) {
    TF_PlanCheck form;
    form.show();
    form.memo().appendPlainText(u"Geprüft: Müller"_s);
    QString shownDir, shownName, filter;
    // The save dialog is inspected and accepted as shown: it must start in TempDir, propose
    // Plancheck.txt and offer only text files.
    WhenModalShown([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        shownDir = dialog->directory().absolutePath();
        shownName = dialog->selectedFiles().value(0);
        filter = dialog->nameFilters().join(u";;"_s);
        static_cast<QDialog*>(dialog)->accept();
    });
    form.saveClicked();
    EXPECT_EQ(shownDir, QDir(TempDir).absolutePath());
    EXPECT_TRUE(shownName.endsWith(u"/Plancheck.txt"_s)) << shownName.toStdString();
    EXPECT_EQ(filter, u"Textdateien (*.txt)"_s);
    QFile saved(QDir(TempDir).filePath(u"Plancheck.txt"_s));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The file must have CRLF line ends and one byte per umlaut, the memo's appended line
    // included.
    QByteArray expected = "Nicht planbare Objekt-T\xe4tigkeiten\r\n\r\n"
                          "ObjNr. T-Nr. Fehlerursache\r\n";
    expected += QByteArray(60, '-') + "\r\n    12     5 Unpassende(r) Wochentag(e) [135]\r\n"
                                      "    13     6 Keine Tour-Zuordnung\r\n"
                                      "Gepr\xfc"
                                      "ft: M\xfcller\r\n";
    EXPECT_EQ(saved.readAll(), expected);
}

// The list written into a file is the objects' export: who lacks
// "exportieren" finds "Speichern" grey, naming the right, and reaching it
// anyway is refused before the dialog asks for a name; nothing is written.
TEST_F(PlanCheckForm, SavingTheListNeedsTheObjectsExportRight) {
    // The refusal text must name the export right; it is then expected as the tooltip and as each
    // info text.
    const QString refusal = RefusalText(ExportRightOf(10));
    ASSERT_TRUE(refusal.endsWith(u"Recht „exportieren“"_s)) << refusal.toStdString();
    const QString file = QDir(TempDir).filePath(u"Plancheck.txt"_s);
    const struct {
        const char* user;
        quint8 rights;
        bool saves;
    } users[] = {{"ansehen", rbView, false},
                 {"ansehen, drucken und ändern", rbView | rbPrint | rbEdit, false},
                 {"ansehen und exportieren", rbView | rbExport, true}};
    for (const auto& u : users) {
        SCOPED_TRACE(u.user);
        CurrentUser = TUserRec();
        CurrentUser.rights.set(10, u.rights);
        QFile::remove(file);
        presenter.boxes.clear();
        TF_PlanCheck form;
        form.show();
        auto* save = form.findChild<QPushButton*>(u"sbtnSave"_s);
        ASSERT_NE(save, nullptr);
        EXPECT_TRUE(save->isVisible());
        EXPECT_EQ(save->isEnabled(), u.saves);
        // Every dialog that opens is accepted and counted.
        int dialogs = 0;
        // A 5 ms timer accepts and counts any file dialog that becomes the active modal, so a
        // dialog opened in a refused case would show up in dialogs instead of blocking the test.
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            ++dialogs;
            static_cast<QDialog*>(dialog)->accept();
        });
        poll.start();
        if (u.saves) {
            save->click();
            EXPECT_EQ(dialogs, 1);
            EXPECT_TRUE(QFileInfo::exists(file));
            EXPECT_TRUE(presenter.boxes.isEmpty());
        } else {
            // The tooltip shows the refusal with \r replaced by newlines. Calling saveClicked and
            // saveTo directly must each be refused, giving two info texts and no dialog or file.
            EXPECT_EQ(save->toolTip(), QString(refusal).replace(u'\r', u'\n'));
            form.saveClicked();
            form.saveTo(file);
            EXPECT_EQ(dialogs, 0);
            EXPECT_FALSE(QFileInfo::exists(file));
            EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Info), QStringList(2, refusal));
        }
    }
}

TEST_F(PlanCheckForm, PrintsUnderTheJobTitle) {
    TF_PlanCheck form;
    form.show();
    // A PDF printer writes into the test path; the job must take the list's title as its document
    // name and the file must not be empty.
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path(u"plancheck.pdf"_s));
    form.printOn(printer);
    EXPECT_EQ(printer.docName(), u"Nicht planbare Objekt-Tätigkeiten"_s);
    EXPECT_GT(QFile(path(u"plancheck.pdf"_s)).size(), 0);
}

} // namespace
