/*
 * Tests the helpers around import definition files: reading and rewriting the first "SFILE=" line,
 * picking where the data-file dialog opens, building the message for a missing definition, and the
 * fixed list of import definitions. Fixture tests write their files under root() of a program
 * directory of their own.
 */
#include "core/files/filehelpers.h"
#include "core/framefixture.h"
#include "core/importdefinitions.h"

#include <QDir>

using namespace Qt::StringLiterals;
using frametest::ProgramDirFixture;

namespace {

using SfileTest = ProgramDirFixture;

TEST_F(SfileTest, FirstSfileLineIsReadAndRewrittenAlone) {
    const QString name = root(u"Kunden.imp"_s);
    // Written as bytes so that CR LF endings and a raw \xC4 byte can be checked to survive the
    // rewrite unchanged. Only the first of the two SFILE lines is read and replaced.
    writeBytes(name, "[Kopf]\r\nSFILE=C:\\Import\\Kunden.asc\r\nFELD=K_Nr;1;6\r\n"
                     "SFILE=zweite.asc\r\nÄnderung=\xC4\r\n");
    SfileSetting setting = ReadSfileSetting(name);
    ASSERT_EQ(setting.state, SfileSetting::Found);
    // The file name follows "SFILE=".
    EXPECT_EQ(setting.current, u"C:\\Import\\Kunden.asc"_s);

    ASSERT_TRUE(WriteSfileSetting(name, setting, u"/daten/Kunden neu.asc"_s));
    EXPECT_EQ(readBytes(name),
              QByteArray("[Kopf]\r\nSFILE=/daten/Kunden neu.asc\r\nFELD=K_Nr;1;6\r\n"
                         "SFILE=zweite.asc\r\nÄnderung=\xC4\r\n"));
}

// Matching is exact and case-sensitive: "sfile=" and "SFIL=" are not the line, so that file yields
// NoSfileLine, and an empty file counts as missing.
TEST_F(SfileTest, MissingEmptyOrWithoutSfileLine) {
    const struct {
        const char* name;
        const char* content; // nullptr: no file
        SfileSetting::State state;
    } cases[] = {
        {"fehlt.imp", nullptr, SfileSetting::FileMissing},
        {"leer.imp", "", SfileSetting::FileMissing},
        {"ohne.imp", "FELD=K_Nr\r\nsfile=klein.asc\r\nSFIL=x\r\n", SfileSetting::NoSfileLine},
    };
    for (const auto& c : cases) {
        const QString name = root(QString::fromLatin1(c.name));
        if (c.content)
            writeBytes(name, c.content);
        const SfileSetting setting = ReadSfileSetting(name);
        EXPECT_EQ(setting.state, c.state) << c.name;
        // Writing refuses in every state but Found and leaves the bytes as they were; a file that
        // was never written still reads as empty.
        EXPECT_FALSE(WriteSfileSetting(name, setting, u"x.asc"_s)) << c.name;
        EXPECT_EQ(readBytes(name), QByteArray(c.content ? c.content : "")) << "left untouched";
    }
    EXPECT_EQ(MissingImportDefinitionMessage(u"/imex/Kunden.imp"_s),
              u"Datei /imex/Kunden.imp\rist nicht vorhanden!\r"
              u"Der Datenimport muss neu konfiguriert werden."_s);
}

// An empty or stale data-file setting opens the choice in the import/export
// directory, not wherever the program happened to start.
TEST_F(SfileTest, TheDataFileChoiceStartsAtTheFileOrInTheImportDirectory) {
    const QString imex = root(u"IMEX0001/"_s);
    QDir().mkpath(imex);
    const QString present = root(u"Kunden.asc"_s);
    // No file "Kunden.asc" is written, so this result rests on its directory existing.
    EXPECT_EQ(ImportFileDialogStart(present, imex), present);
    EXPECT_EQ(ImportFileDialogStart(QString(), imex), imex);
    EXPECT_EQ(ImportFileDialogStart(u"  "_s, imex), imex);
    // A bare name, blanks or a path whose directory is missing all fall back to the import
    // directory.
    EXPECT_EQ(ImportFileDialogStart(u"Kunden.asc"_s, imex), imex);
    EXPECT_EQ(ImportFileDialogStart(root(u"fehlt/Kunden.asc"_s), imex), imex);
}

TEST(ImportDefinitionTable, ArticleImportUsesTheCustomerBackupComment) {
    const QList<ImportDefinition>& defs = ImportDefinitions();
    // Six definitions; the last, the article import keyed by A_ArtNo, shares the first's backup
    // comment.
    ASSERT_EQ(defs.size(), 6);
    EXPECT_EQ(defs.last().table, u"TabArtikel"_s);
    EXPECT_EQ(defs.last().keyField, u"A_ArtNo"_s);
    EXPECT_EQ(defs.last().backupComment, defs.first().backupComment);
    EXPECT_EQ(defs.first().backupComment, u"Autosicherung vor Import der Kundendaten am "_s);
}

} // namespace
