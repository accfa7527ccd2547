/*
 * Checks how user print forms are managed across the form table and the layout files in QrfdDir:
 * choosing new ids, appending, copying, deleting, head copies and importing. The fixture supplies
 * the database, the layout directory and a presenter that records every message and replays
 * scripted answers to questions. Rows and files are checked together because an id counts as taken
 * if either uses it, and files are matched regardless of case.
 */
#include "core/data/worktables/layoutfiles.h"
#include "core/data/worktables/printforms.h"
#include "core/files/filehelpers.h"
#include "platform/errors.h"
#include "platform/table/table.h"
#include "printing/forms/printformmanager.h"
#include "printing/forms/printprotocol.h"
#include "printing/printingfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using Kind = MessagePresenter::Kind;

class PrintFormManagerTest : public printingtest::PrintingDbFixture {
protected:
    bool layoutExists(const QString& name) const { return QFile::exists(QrfdDir + name); }
    QByteArray layoutBytes(const QString& name) const {
        QFile file(QrfdDir + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The manager's cursors, opened on the system row of a form type.
    PrintFormCursors cursorsOn(int formType) {
        // Opens both cursors and moves the system cursor to the row of the given form type,
        // because an append takes its type from that row; the EXPECT fails if no row has that
        // type.
        PrintFormCursors c = MakePrintFormCursors();
        c.system->open();
        c.user->open();
        for (c.system->first(); !c.system->eof(); c.system->next())
            if (c.system->value(QStringLiteral("Q_FormType")).toInt() == formType)
                break;
        EXPECT_FALSE(c.system->eof());
        return c;
    }
    // Collects the QF_ID of every row the user cursor shows, starting from the first.
    QList<int> userIds(table::Table& user) {
        QList<int> ids;
        for (user.first(); !user.eof(); user.next())
            ids << user.value(QStringLiteral("QF_ID")).toInt();
        return ids;
    }
};

TEST_F(PrintFormManagerTest, NewIdsSkipRowsAndStrayFilesAndStayInTheirHundred) {
    // With no rows or files, the first id of type 10000 is 10001.
    EXPECT_EQ(NewUserFormId(10000), 10001);
    addForm(10001, 10000, QStringLiteral("Rechnung"));
    writeLayout(QStringLiteral("ORM10002.QFD"), QStringLiteral("FRMTITLE:x\r\n"));
    // 10001 is taken by a row and 10002 by a file, so the next id is 10003.
    EXPECT_EQ(NewUserFormId(10000), 10003);
    // A file written under another case is found too.
    writeLayout(QStringLiteral("orm10003.qfd"), QStringLiteral("FRMTITLE:x\r\n"));
    EXPECT_EQ(NewUserFormId(10000), 10004);
    // Ids above the ninety-nine of a type would name the next type.
    for (int id = 22201; id <= 22299; ++id)
        writeLayout(LayoutFileName(id), QString());
    // With all of 22201 to 22299 taken, no id is left, and 0 is returned.
    EXPECT_EQ(NewUserFormId(22200), 0);
}

TEST_F(PrintFormManagerTest, AnAppendTakesTheNextIdOfTheSelectedType) {
    PrintFormCursors c = cursorsOn(10000);
    // Appending fills the id, type and file name from the type of the selected system row.
    c.user->append();
    EXPECT_EQ(c.user->value(QStringLiteral("QF_ID")).toInt(), 10001);
    EXPECT_EQ(c.user->value(QStringLiteral("Q_FormType")).toInt(), 10000);
    EXPECT_EQ(c.user->value(QStringLiteral("Q_Filename")).toString(),
              QStringLiteral("ORM10001.QFD"));
    EXPECT_FALSE(c.user->value(QStringLiteral("Q_Protect")).toBool());
    EXPECT_EQ(c.user->value(QStringLiteral("Q_Comment")).toString(), QString());
    (*c.user)[QStringLiteral("Q_Comment")] = QStringLiteral("Meine Rechnung");
    c.user->post();
    EXPECT_TRUE(PrintFormExists(10001));
    // No layout file is made: the designer's first save makes it.
    EXPECT_FALSE(layoutExists(QStringLiteral("ORM10001.QFD")));

    // A type without free ids refuses the row.
    PrintFormCursors full = cursorsOn(22200);
    for (int id = 22201; id <= 22299; ++id)
        writeLayout(LayoutFileName(id), QString());
    // The append throws Abort, leaves the cursor out of edit mode and shows the error message.
    EXPECT_THROW(full.user->append(), Abort);
    EXPECT_FALSE(full.user->isEditing());
    EXPECT_EQ(presenter.texts(Kind::Error), QStringList{QStringLiteral("Ungültiger Formular-Typ")});
}

TEST_F(PrintFormManagerTest, ACopyCancelledLeavesItsFileWhichTheNextIdSkips) {
    addForm(10001, 10000, QStringLiteral("Rechnung"));
    writeLayout(QStringLiteral("ORM10001.QFD"), QStringLiteral("FRMTITLE:Rechnung\r\n"));
    {
        QFile file(QrfdDir + QStringLiteral("ORM10001.QFD"));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // A fixed modification time on the source lets the test check that the copy keeps it.
        ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2020, 5, 6), QTime(7, 8, 10)),
                                     QFileDevice::FileModificationTime));
    }
    PrintFormCursors c = cursorsOn(10000);
    ASSERT_EQ(userIds(*c.user), QList<int>{10001});
    c.user->first();
    // The copy opens a new row with the next id and the same comment, and copies the file at once,
    // before the row is posted.
    CopyUserForm(*c.user);
    EXPECT_EQ(c.user->value(QStringLiteral("QF_ID")).toInt(), 10002);
    EXPECT_EQ(c.user->value(QStringLiteral("Q_Comment")).toString(), QStringLiteral("Rechnung"));
    EXPECT_EQ(layoutBytes(QStringLiteral("ORM10002.QFD")),
              layoutBytes(QStringLiteral("ORM10001.QFD")));
    EXPECT_EQ(QFileInfo(QrfdDir + QStringLiteral("ORM10002.QFD")).lastModified(),
              QDateTime(QDate(2020, 5, 6), QTime(7, 8, 10)));
    // Cancelling drops the row but not the file, so ORM10002.QFD still blocks 10002 and the next
    // id is 10003.
    c.user->cancel();
    EXPECT_EQ(userIds(*c.user), QList<int>{10001});
    EXPECT_EQ(NewUserFormId(10000), 10003);
    EXPECT_TRUE(presenter.texts(Kind::Error).isEmpty());

    // A form never designed copies without a file and without a message.
    addForm(10005, 10000, QStringLiteral("Neu"));
    c.user->refresh();
    c.user->last();
    // Form 10005 has no file, so its copy takes 10003 and creates no file.
    CopyUserForm(*c.user);
    c.user->post();
    EXPECT_FALSE(layoutExists(QStringLiteral("ORM10003.QFD")));
    EXPECT_TRUE(presenter.texts(Kind::Error).isEmpty());
}

TEST_F(PrintFormManagerTest, AFailedCopyIsReportedInGerman) {
    addForm(10001, 10000, QStringLiteral("Rechnung"));
    writeLayout(QStringLiteral("ORM10001.QFD"), QStringLiteral("FRMTITLE:Rechnung\r\n"));
    PrintFormCursors c = cursorsOn(10000);
    c.user->first();
    // The fault hook makes the file copy report failure for any pair of paths; the previous hook
    // is restored afterwards.
    const FileCopyFault previous =
        SetFileCopyFault([](const QString&, const QString&) { return true; });
    CopyUserForm(*c.user);
    SetFileCopyFault(previous);
    ASSERT_EQ(presenter.texts(Kind::Error).size(), 1);
    EXPECT_TRUE(presenter.texts(Kind::Error)
                    .first()
                    .contains(QStringLiteral("konnte nicht nach ORM10002.QFD kopiert werden.")));
}

TEST_F(PrintFormManagerTest, DeletingGoesRowFirstThenFileAndFreesTheId) {
    addForm(10001, 10000, QStringLiteral("Rechnung"));
    writeLayout(QStringLiteral("orm10001.qfd"), QStringLiteral("FRMTITLE:Rechnung\r\n"));
    PrintFormCursors c = cursorsOn(10000);
    c.user->first();

    // "Nein" keeps both.
    presenter.answers = {false};
    // The presenter answers no, so nothing is deleted and false is returned.
    EXPECT_FALSE(DeleteUserForm(*c.user));
    EXPECT_EQ(presenter.texts(Kind::Question), QStringList{QStringLiteral("Datensatz löschen?")});
    EXPECT_TRUE(PrintFormExists(10001));

    // A refused row delete keeps the layout.
    c.user->beforeDelete += [](table::Table&) { throw DbError(QStringLiteral("gesperrt")); };
    presenter.answers = {true};
    EXPECT_THROW(DeleteUserForm(*c.user), DbError);
    EXPECT_TRUE(PrintFormExists(10001));
    EXPECT_TRUE(layoutExists(QStringLiteral("orm10001.qfd")));
    c.user->beforeDelete.clear();

    presenter.answers = {true};
    // The lower-case file is found and removed, and 10001 becomes free again.
    EXPECT_TRUE(DeleteUserForm(*c.user));
    EXPECT_FALSE(PrintFormExists(10001));
    EXPECT_FALSE(layoutExists(QStringLiteral("orm10001.qfd")));
    EXPECT_EQ(NewUserFormId(10000), 10001);

    // A row without its file is deleted all the same.
    addForm(10002, 10000, QStringLiteral("Ohne Datei"));
    c.user->refresh();
    c.user->first();
    presenter.answers = {true};
    EXPECT_TRUE(DeleteUserForm(*c.user));
    EXPECT_FALSE(PrintFormExists(10002));
    EXPECT_TRUE(presenter.texts(Kind::Error).isEmpty());
}

// A form that documents still name is deleted only after the question says
// how many; they then print with the standard form of their kind (the first
// user form of the type), not with the built-in layout.
TEST_F(PrintFormManagerTest, DeletingAFormInUseNamesItsDocumentsWhichFallBackToTheStandard) {
    addForm(10001, 10000, QStringLiteral("Standard"));
    addForm(10002, 10000, QStringLiteral("Müller"));
    addRow(QStringLiteral("Rechkopf.DB"),
           {{QStringLiteral("R_ID"), 1}, {QStringLiteral("R_PrintFormNo"), 10002}});
    addRow(QStringLiteral("Rechkopf.DB"),
           {{QStringLiteral("R_ID"), 2}, {QStringLiteral("R_PrintFormNo"), 10001}});
    addRow(QStringLiteral("Rgvkopf.DB"),
           {{QStringLiteral("R_ID"), 1}, {QStringLiteral("R_PrintFormNo"), 10002}});
    addRow(QStringLiteral("OpKopf.DB"),
           {{QStringLiteral("R_ID"), 1}, {QStringLiteral("R_PrintFormNo"), 10002}});
    // Rows in Rechkopf, Rgvkopf and OpKopf all count, so form 10002 is used three times.
    EXPECT_EQ(CountDocumentsUsingPrintForm(10002), 3);
    EXPECT_EQ(CountDocumentsUsingPrintForm(10001), 1);
    // A count of one gets the singular wording.
    EXPECT_EQ(DeleteUserFormQuestion(1),
              QStringLiteral("Das Formular wird von 1 Beleg verwendet. Er wird danach mit dem "
                             "Standardformular seiner Art gedruckt.\rDatensatz löschen?"));

    PrintFormCursors c = cursorsOn(10000);
    ASSERT_TRUE(c.user->locate({QStringLiteral("QF_ID")}, {10002}));
    presenter.answers = {true};
    EXPECT_TRUE(DeleteUserForm(*c.user));
    EXPECT_EQ(presenter.texts(Kind::Question),
              QStringList{QStringLiteral("Das Formular wird von 3 Belegen verwendet. Sie werden "
                                         "danach mit dem Standardformular ihrer Art "
                                         "gedruckt.\rDatensatz löschen?")});
    const PrintFormChoosers none; // no choice may be shown
    for (const PrintVariant v : {PrintVariant::D, PrintVariant::D2}) {
        // With 10002 gone, a document that names it resolves to 10001, the first user form of type
        // 10000, in both variants.
        const PrintLayout layout = ResolvePrintLayout({v, 10000, 10002}, none);
        EXPECT_EQ(layout.kind, PrintLayout::Kind::Form);
        EXPECT_EQ(layout.formId, 10001);
    }
}

TEST_F(PrintFormManagerTest, HeadCopyAllowedForTheDocumentFormsOnly) {
    for (int type : {11000, 12000, 13000, 14000, 40000, 57000, 76000})
        EXPECT_TRUE(IsHeadCopyAllowed(type)) << type;
    for (int type : {10000, 37000, 18000, 0})
        EXPECT_FALSE(IsHeadCopyAllowed(type)) << type;

    addForm(37001, 37000, QStringLiteral("Liste"));
    addForm(12001, 12000, QStringLiteral("Angebot"));
    writeLayout(QStringLiteral("ORM12001.QFD"), QStringLiteral("FRMTITLE:Angebot\r\n"));
    PrintFormCursors list = cursorsOn(37000);
    list.user->first();
    // A list type is refused before any question is asked.
    HeadCopyUserForm(*list.user);
    EXPECT_EQ(presenter.texts(Kind::Error),
              QStringList{QStringLiteral("Funktion ist für dieses Formular nicht erlaubt!")});
    EXPECT_TRUE(presenter.texts(Kind::Question).isEmpty());

    // Without the invoice's layout the failure names its file.
    presenter.boxes.clear();
    PrintFormCursors offer = cursorsOn(12000);
    offer.user->first();
    presenter.answers = {true};
    // Without ORM10001.QFD the head copy fails with a message naming that file, and the offer's
    // layout is left unchanged.
    HeadCopyUserForm(*offer.user);
    EXPECT_EQ(presenter.texts(Kind::Error),
              QStringList{QStringLiteral("Die Formularanpassung ist fehlgeschlagen.\rPrüfen Sie, "
                                         "ob Rechnungsformular 1 (ORM10001.QFD) existiert!")});
    EXPECT_EQ(layoutBytes(QStringLiteral("ORM12001.QFD")),
              printingtest::cp1252(QStringLiteral("FRMTITLE:Angebot\r\n")));

    presenter.boxes.clear();
    writeLayout(QStringLiteral("ORM10001.QFD"), QStringLiteral("FRMTITLE:Rechnung\r\n"));
    // Answering no keeps the layout; answering yes below replaces it with the invoice's bytes.
    presenter.answers = {false};
    HeadCopyUserForm(*offer.user);
    EXPECT_EQ(presenter.texts(Kind::Question),
              QStringList{QStringLiteral("Aktuelles Formular an das erste Rechnungsformular "
                                         "(ORM10001.QFD) anpassen?")});
    EXPECT_EQ(layoutBytes(QStringLiteral("ORM12001.QFD")),
              printingtest::cp1252(QStringLiteral("FRMTITLE:Angebot\r\n")));
    presenter.answers = {true};
    HeadCopyUserForm(*offer.user);
    EXPECT_EQ(layoutBytes(QStringLiteral("ORM12001.QFD")),
              printingtest::cp1252(QStringLiteral("FRMTITLE:Rechnung\r\n")));
    EXPECT_EQ(
        presenter.texts(Kind::Info),
        QStringList{QStringLiteral("Aktuelles Formular wurde an Rechnungslayout 1 angepasst")});
}

TEST_F(PrintFormManagerTest, ImportFromAnotherDirectoryCopiesAndRegisters) {
    const QString other = path(QStringLiteral("Sicherung/"));
    QDir().mkpath(other);
    const auto write = [](const QString& file, const QString& text) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(printingtest::cp1252(text));
    };
    write(other + QStringLiteral("ORM18001.QFD"), QStringLiteral("FRMTITLE:Kunden neu\r\n"));
    write(other + QStringLiteral("orm19001.qfd"), QStringLiteral("FRMTITLE:Artikel\r\n"));
    write(other + QStringLiteral("Notiz.txt"), QStringLiteral("x"));
    // The target directory already holds ORM18001 under another case.
    writeLayout(QStringLiteral("ORM18001.qfd"), QStringLiteral("FRMTITLE:Kunden alt\r\n"));

    // "Nein" to the warning, or no directory, imports nothing.
    presenter.answers = {false};
    // A no at the warning, then an empty directory from the chooser: neither one imports or
    // reports anything.
    ImportLayouts([&other] { return other; });
    presenter.answers = {true};
    ImportLayouts([] { return QString(); });
    EXPECT_TRUE(presenter.texts(Kind::Info).isEmpty());
    EXPECT_EQ(presenter.texts(Kind::Question).first(),
              QStringLiteral("Vorhandene Formular-Layouts werden beim Import möglicherweise "
                             "ersetzt!\rMöchten Sie den Import trotzdem durchführen?"));

    presenter.answers = {true, false}; // import; keep the registered names
    ImportLayouts([&other] { return other; });
    // The two .QFD files are counted and the text file is not.
    EXPECT_EQ(presenter.texts(Kind::Info),
              QStringList{QStringLiteral("Es wurden 2 Layouts importiert!")});
    // The file of the same name under another case was replaced, not doubled.
    EXPECT_EQ(layoutBytes(QStringLiteral("ORM18001.qfd")),
              printingtest::cp1252(QStringLiteral("FRMTITLE:Kunden neu\r\n")));
    EXPECT_FALSE(layoutExists(QStringLiteral("ORM18001.QFD")));
    EXPECT_TRUE(layoutExists(QStringLiteral("orm19001.qfd")));
    // Newly registered forms take their comments from the FRMTITLE lines.
    EXPECT_EQ(GetPrintFormComment(18001), QStringLiteral("Kunden neu"));
    EXPECT_EQ(GetPrintFormComment(19001), QStringLiteral("Artikel"));
}

TEST_F(PrintFormManagerTest, ImportFromTheLayoutDirectoryOnlyCounts) {
    writeLayout(QStringLiteral("ORM18001.QFD"), QStringLiteral("FRMTITLE:Kunden\r\n"));
    writeLayout(QStringLiteral("ORM18002.QFD"), QStringLiteral("FRMTITLE:Kunden 2\r\n"));
    const QDateTime before = QFileInfo(QrfdDir + QStringLiteral("ORM18001.QFD")).lastModified();
    presenter.answers = {true, false};
    // Named with a trailing slash or without, it is the same directory.
    QString dir = QrfdDir;
    dir.chop(1);
    // Importing from the layout directory itself copies nothing, as the unchanged modification
    // time shows, but it still counts and registers each file.
    ImportLayouts([&dir] { return dir; });
    EXPECT_EQ(presenter.texts(Kind::Info),
              QStringList{QStringLiteral("Es wurden 2 Layouts importiert!")});
    EXPECT_EQ(QFileInfo(QrfdDir + QStringLiteral("ORM18001.QFD")).lastModified(), before);
    EXPECT_TRUE(PrintFormExists(18001));
    EXPECT_TRUE(PrintFormExists(18002));
}

} // namespace
