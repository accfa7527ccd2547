/*
 * Tests the layout files in a client's layout directory, which the global QrfdDir names: how they
 * are named and found in any letter case, how their lines and title are read, how they are
 * imported into QrFrmDef.DB, and how templates are copied. The fixture points QrfdDir at a
 * QRFD0001 subdirectory under the fixture's path for each test and restores the old value
 * afterwards. Files are written in windows-1252. Rows are read back through a new QrFrmDef.DB
 * cursor keyed by id, so the tests see what the import posted.
 */
#include "core/data/clientdbfixture.h"
#include "core/data/worktables/layoutfiles.h"
#include "core/files/programdirs.h"
#include "platform/table/table.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>

namespace {

using Kind = MessagePresenter::Kind;

class LayoutFilesTest : public datatest::ClientDbFixture {
protected:
    void SetUp() override {
        ClientDbFixture::SetUp();
        // QrfdDir is a global, so it is saved here and TearDown puts it back for the fixture and
        // for later tests.
        m_savedQrfd = QrfdDir;
        // The trailing slash is needed because callers join QrfdDir and a file name with no
        // separator, as write() and the path checks do.
        QrfdDir = path(QStringLiteral("QRFD0001/"));
        QDir().mkpath(QrfdDir);
    }
    void TearDown() override {
        // The global is restored before the base TearDown, which undoes the steps in the reverse
        // order of SetUp.
        QrfdDir = m_savedQrfd;
        ClientDbFixture::TearDown();
    }
    void write(const QString& dir, const QString& name, const QString& text) {
        QFile file(dir + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Written as windows-1252, "für Müller" becomes single bytes, and LinesAndTitles expects
        // it back intact, so the reader must decode the same way.
        QStringEncoder encode("windows-1252");
        file.write(encode(text));
    }
    // This overload writes into the client's layout directory.
    void write(const QString& name, const QString& text) { write(QrfdDir, name, text); }
    struct Row {
        int type = 0;
        QString fileName;
        QVariant protect;
        QString comment;
        bool operator==(const Row&) const = default;
    };
    // Returns nullopt when no row has this key, so EXPECT_FALSE(row(x)) shows that the import did
    // not register that number.
    std::optional<Row> row(int id) {
        auto t = open(QStringLiteral("QrFrmDef.DB"));
        if (!t->findKey({id}))
            return std::nullopt;
        // Q_Protect stays a raw QVariant so the tests can compare it against bool true or false
        // directly.
        return Row{t->value(QStringLiteral("Q_FormType")).toInt(),
                   t->value(QStringLiteral("Q_Filename")).toString(),
                   t->value(QStringLiteral("Q_Protect")),
                   t->value(QStringLiteral("Q_Comment")).toString()};
    }

private:
    QString m_savedQrfd;
};

// A name is "ORM" plus the number padded to five digits (501 gives ORM00501.QFD). The path uses
// that uppercase name until a file in another case exists; after that it returns the file's real
// name.
TEST_F(LayoutFilesTest, NamesAndPathsIgnoreTheCaseOfExistingFiles) {
    EXPECT_EQ(LayoutFileName(10001), QStringLiteral("ORM10001.QFD"));
    EXPECT_EQ(LayoutFileName(0), QStringLiteral("ORM00000.QFD"));
    EXPECT_EQ(LayoutFileName(501), QStringLiteral("ORM00501.QFD"));
    EXPECT_EQ(LayoutFilePath(12001), QrfdDir + QStringLiteral("ORM12001.QFD"));
    write(QStringLiteral("orm12001.qfd"), QStringLiteral("FRMTITLE:klein"));
    EXPECT_EQ(LayoutFilePath(12001), QrfdDir + QStringLiteral("orm12001.qfd"));
    EXPECT_EQ(ExistingLayoutFile(QrfdDir + QStringLiteral("ORM12001.QFD")),
              QrfdDir + QStringLiteral("orm12001.qfd"));
    // When no file exists in any case, the result is an empty string, not the path that was asked
    // for.
    EXPECT_EQ(ExistingLayoutFile(QrfdDir + QStringLiteral("ORM12002.QFD")), QString());
}

TEST_F(LayoutFilesTest, LinesAndTitles) {
    // The text mixes \r\n, a lone \r and a lone \n. All three split lines, and the final \r\n adds
    // no empty line.
    write(QStringLiteral("ORM12001.QFD"),
          QStringLiteral("OPTIONS:PRINDEX=-1;\r\nfrmtitle: Angebot für Müller \r\nFRMTITLE:zweiter"
                         "\r\nL_Text\rCaption=x\nTop=1\r\n"));
    QStringList lines;
    // The path is asked in lowercase while the file was written in uppercase, and loading still
    // finds it.
    ASSERT_TRUE(LoadLayoutLines(QrfdDir + QStringLiteral("orm12001.qfd"), lines));
    EXPECT_EQ(lines, QStringList({QStringLiteral("OPTIONS:PRINDEX=-1;"),
                                  QStringLiteral("frmtitle: Angebot für Müller "),
                                  QStringLiteral("FRMTITLE:zweiter"), QStringLiteral("L_Text"),
                                  QStringLiteral("Caption=x"), QStringLiteral("Top=1")}));
    // The first line that starts with "frmtitle:", in any case, gives the title. Its text after
    // the colon keeps its spaces, and the later FRMTITLE line is ignored.
    EXPECT_EQ(ReadLayoutTitle(QStringLiteral("ORM12001.QFD")),
              QStringLiteral(" Angebot für Müller "));
    // A bare FRMTITLE with no colon gives no title.
    write(QStringLiteral("ORM12002.QFD"), QStringLiteral("L_Text\r\nFRMTITLE\r\n"));
    EXPECT_EQ(ReadLayoutTitle(QStringLiteral("ORM12002.QFD")), QString());
    EXPECT_EQ(ReadLayoutTitle(QStringLiteral("ORM12009.QFD")), QString());
    // Not a layout: no title either.
    QFile binary(QrfdDir + QStringLiteral("ORM12003.QFD"));
    ASSERT_TRUE(binary.open(QIODevice::WriteOnly));
    // The file is 15 bytes: twelve bytes of text and three NULs. With the NULs it is not a layout,
    // although its first line holds a title.
    binary.write(QByteArray("FRMTITLE:x\r\n\0\0\0", 15));
    binary.close();
    EXPECT_FALSE(LoadLayoutLines(binary.fileName(), lines));
    // The list still held the six lines of the file before, and the failed load leaves it empty.
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_EQ(ReadLayoutTitle(QStringLiteral("ORM12003.QFD")), QString());
}

TEST_F(LayoutFilesTest, ImportRegistersNewFilesAndSkipsTheRest) {
    // A row registered before the import with the comment "Alt". It shows that an existing name
    // changes only when the user agrees.
    addRow(QStringLiteral("QrFrmDef.DB"),
           {{QStringLiteral("QF_ID"), 12001},
            {QStringLiteral("Q_FormType"), 12000},
            {QStringLiteral("Q_Protect"), false},
            {QStringLiteral("Q_Filename"), QStringLiteral("ORM12001.QFD")},
            {QStringLiteral("Q_Comment"), QStringLiteral("Alt")}});
    write(QStringLiteral("ORM12001.QFD"), QStringLiteral("FRMTITLE:Neu\r\n"));
    write(QStringLiteral("orm12003.qfd"), QStringLiteral("L_X\r\nfrmtitle:Angebot lang\r\n"));
    write(QStringLiteral("ORM12004.QFD"), QStringLiteral("L_X\r\n"));
    // A 70-character title; the row's comment keeps only the first 60 characters.
    write(QStringLiteral("ORM12005.QFD"), QStringLiteral("FRMTITLE:") + QString(70, u'x'));
    write(QStringLiteral("ORM77001.QFD"), QStringLiteral("FRMTITLE:kein Typ\r\n"));
    write(QStringLiteral("ORMABCDE.QFD"), QStringLiteral("FRMTITLE:keine Zahl\r\n"));
    write(QStringLiteral("ORM00000.QFD"), QStringLiteral("FRMTITLE:null\r\n"));
    write(QStringLiteral("ORM12000.QFD"), QStringLiteral("FRMTITLE:Systemzeile\r\n"));
    write(QStringLiteral("ORM1200.QFD"), QStringLiteral("FRMTITLE:zu kurz\r\n"));
    write(QStringLiteral("ORM22101.TXT"), QStringLiteral("FRMTITLE:andere Endung\r\n"));

    // false answers "No", so existing names stay as they are.
    presenter.answers = {false};
    ImportLayoutFiles();
    // Only one question comes up, because row 12001's title "Neu" differs from its name "Alt".
    ASSERT_EQ(presenter.boxes.size(), 1);
    EXPECT_EQ(presenter.boxes[0].kind, Kind::Question);
    EXPECT_EQ(presenter.boxes[0].text,
              QStringLiteral("Sollen vorhandene Formularnamen ersetzt werden?"));
    EXPECT_EQ(row(12001),
              (Row{12000, QStringLiteral("ORM12001.QFD"), false, QStringLiteral("Alt")}));
    // A new row stores the file name as found on disk (lowercase here), form type 12000, protect
    // false, and the title as its comment.
    EXPECT_EQ(row(12003),
              (Row{12000, QStringLiteral("orm12003.qfd"), false, QStringLiteral("Angebot lang")}));
    EXPECT_EQ(row(12004), (Row{12000, QStringLiteral("ORM12004.QFD"), false, QString()}));
    EXPECT_EQ(row(12005)->comment, QString(60, u'x'));
    EXPECT_FALSE(row(77001));
    EXPECT_FALSE(row(0));
    // Row 12000 is neither written by this test nor changed by the import: it keeps
    // "Angebotsformular" and protect true, even after "Yes" below.
    EXPECT_EQ(row(12000)->comment, QStringLiteral("Angebotsformular"));
    EXPECT_EQ(row(12000)->protect, QVariant(true));

    // "Yes" takes the titles into registered rows, but never an empty one.
    write(QStringLiteral("ORM12003.QFD"), QStringLiteral("FRMTITLE:anders\r\n"));
    // The lowercase file is replaced by an uppercase one with a new title. The row keeps its
    // stored name and is still matched in spite of the case.
    QFile::remove(QrfdDir + QStringLiteral("orm12003.qfd"));
    presenter.answers = {true};
    ImportLayoutFiles();
    EXPECT_EQ(row(12001)->comment, QStringLiteral("Neu"));
    EXPECT_EQ(row(12003)->comment, QStringLiteral("anders"));
    EXPECT_EQ(row(12003)->fileName, QStringLiteral("orm12003.qfd"));
    EXPECT_EQ(row(12004)->comment, QString());
    EXPECT_EQ(row(12000)->comment, QStringLiteral("Angebotsformular"));
}

TEST_F(LayoutFilesTest, TemplateLayoutsNeverReplaceAClientsOwn) {
    const QString tpl = path(QStringLiteral("QRFD0000/"));
    QDir().mkpath(tpl);
    write(tpl, QStringLiteral("ORM10001.QFD"), QStringLiteral("FRMTITLE:Vorlage"));
    write(tpl, QStringLiteral("ORM18001.QFD"), QStringLiteral("FRMTITLE:Vorlage Kunden"));
    write(QStringLiteral("orm10001.qfd"), QStringLiteral("FRMTITLE:eigene"));
    // The client already has 10001 in lowercase, so only 18001 is copied from the template.
    ASSERT_TRUE(CopyTemplateLayouts(tpl, QrfdDir));
    EXPECT_EQ(ReadLayoutTitle(QStringLiteral("orm10001.qfd")), QStringLiteral("eigene"));
    // No uppercase copy appears beside the client's lowercase file.
    EXPECT_FALSE(QFile::exists(QrfdDir + QStringLiteral("ORM10001.QFD")));
    EXPECT_EQ(ReadLayoutTitle(QStringLiteral("ORM18001.QFD")), QStringLiteral("Vorlage Kunden"));
}

} // namespace

namespace {

// A fresh client has no name that a layout could replace: the import asks
// nothing, there or when the names already match, and asks once a title
// differs from its row's name.
TEST_F(LayoutFilesTest, ImportAsksOnlyWhenANameWouldChange) {
    write(QStringLiteral("ORM12001.QFD"), QStringLiteral("FRMTITLE:Angebot kurz\r\n"));
    write(QStringLiteral("ORM10001.QFD"), QStringLiteral("FRMTITLE:Rechnung\r\n"));
    write(QStringLiteral("ORM10002.QFD"), QStringLiteral("L_X\r\n"));
    // No answers are set, because none of these files meets an existing row and nothing should be
    // asked.
    ImportLayoutFiles();
    EXPECT_TRUE(presenter.boxes.isEmpty()) << "a fresh client";
    EXPECT_EQ(row(12001)->comment, QStringLiteral("Angebot kurz"));
    EXPECT_EQ(row(10001)->comment, QStringLiteral("Rechnung"));

    ImportLayoutFiles();
    EXPECT_TRUE(presenter.boxes.isEmpty()) << "the names match the titles";

    write(QStringLiteral("ORM10001.QFD"), QStringLiteral("FRMTITLE:Rechnung mit Logo\r\n"));
    presenter.answers = {true};
    ImportLayoutFiles();
    EXPECT_EQ(presenter.texts(Kind::Question),
              QStringList{QStringLiteral("Sollen vorhandene Formularnamen ersetzt werden?")});
    EXPECT_EQ(row(10001)->comment, QStringLiteral("Rechnung mit Logo"));
    // The "Yes" changes only 10001; 12001's name still matches its title.
    EXPECT_EQ(row(12001)->comment, QStringLiteral("Angebot kurz"));
}

} // namespace
