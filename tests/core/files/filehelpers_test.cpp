/*
 * Tests the file helpers a maintainer relies on: copying one file with its date, writing data
 * files behind a write-protect question, reading and writing text files in fixed encodings,
 * copying and deleting whole trees, copying files by pattern, and replacing a data directory while
 * a numbered saved copy keeps its old state. Each test works below the fixture's ProgramDir and
 * reads back what the helpers left there. SetFileCopyFault injects a failed copy chosen by source
 * and destination path. SetOpenDatabaseCheck swaps in a check for open databases and returns the
 * one it replaced, which each test restores. The fixture's presenter supplies answers to questions
 * and records the message boxes shown, so tests check both the files and the messages.
 */
#include "core/files/filehelpers.h"
#include "core/framefixture.h"
#include "platform/table/database.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>

using frametest::ProgramDirFixture;
using Kind = MessagePresenter::Kind;
using namespace Qt::StringLiterals;

namespace {

// Every file below dir, by relative path, with its content.
QMap<QString, QByteArray> treeOf(const QString& dir) {
    // Only files are listed, so empty directories are not compared and a missing directory gives
    // an empty map, the same as an empty one.
    QMap<QString, QByteArray> files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        files.insert(QDir(dir).relativeFilePath(path), file.readAll());
    }
    return files;
}

// Clears any copy fault in TearDown, so a test that stops early cannot leave its fault to fail the
// copies of the next test.
class FileHelpersTest : public ProgramDirFixture {
protected:
    void TearDown() override {
        SetFileCopyFault({});
        ProgramDirFixture::TearDown();
    }
    // Joins with no separator of its own, so ProgramDir must already end in one, as the later
    // spelling ProgramDir + ".." also needs.
    QString prog(const QString& name) const { return ProgramDir + name; }
    void makeTree(const QString& dir, const QMap<QString, QByteArray>& files) {
        for (auto it = files.begin(); it != files.end(); ++it)
            writeBytes(dir + u'/' + it.key(), it.value());
    }
};

// The sizes cover an empty file, one byte, both sides of 32768 and 100000, which is not a multiple
// of 32768. The pattern i % 251 uses a prime period, so a block written at a wrong offset would
// differ from the source.
TEST_F(FileHelpersTest, CopyFileKeepsContentAndDate) {
    const QDateTime old(QDate(2001, 2, 3), QTime(4, 5, 6));
    for (const int size : {0, 1, 32768, 32769, 100000}) {
        QByteArray content(size, '\0');
        for (int i = 0; i < size; ++i)
            content[i] = char(i % 251);
        writeBytes(prog(u"src.bin"_s), content);
        QFile src(prog(u"src.bin"_s));
        ASSERT_TRUE(src.open(QIODevice::ReadWrite));
        // setFileTime acts on an open file, so the source is opened ReadWrite only to set its date
        // back to 2001.
        ASSERT_TRUE(src.setFileTime(old, QFileDevice::FileModificationTime));
        src.close();

        // The target lies in directories that do not exist yet, so the copy must create new/sub
        // itself.
        const QString dest = prog(u"new/sub/dest.bin"_s);
        ASSERT_TRUE(CopyFileKeepDate(prog(u"src.bin"_s), dest)) << size;
        EXPECT_EQ(readBytes(dest), content) << size;
        EXPECT_EQ(QFileInfo(dest).lastModified(), old) << size;
    }
    // A missing source fails, and the following check shows no empty target was left behind.
    EXPECT_FALSE(CopyFileKeepDate(prog(u"missing"_s), prog(u"x"_s)));
    EXPECT_FALSE(QFileInfo::exists(prog(u"x"_s)));
}

TEST_F(FileHelpersTest, CopyFileOverwritesAWriteProtectedTarget) {
    writeBytes(prog(u"src"_s), "new");
    writeBytes(prog(u"dest"_s), "old content");
    // The target is made read-only for its owner, yet the copy must still replace its content.
    QFile::setPermissions(prog(u"dest"_s), QFileDevice::ReadOwner);
    ASSERT_TRUE(CopyFileKeepDate(prog(u"src"_s), prog(u"dest"_s)));
    EXPECT_EQ(readBytes(prog(u"dest"_s)), QByteArray("new"));
}

TEST_F(FileHelpersTest, WriteProtectedFileIsReplacedOnlyAfterConsent) {
    const QString name = prog(u"Ftpcnf0001.ccf"_s);
    writeBytes(name, "old");
    QFile::setPermissions(name, QFileDevice::ReadOwner);

    // The first answer refuses removing the protection, so the write returns NotOpened and the old
    // bytes stay. The second run answers yes and the file is written.
    presenter.answers = {false};
    EXPECT_EQ(WriteDataFile(name, "new"), DataFileWrite::NotOpened);
    EXPECT_EQ(readBytes(name), QByteArray("old"));
    ASSERT_EQ(
        presenter.texts(Kind::Question),
        QStringList({u"Datei "_s + name + u"\rist schreibgeschützt.\rSchreibschutz entfernen?"_s}));

    presenter.answers = {true};
    EXPECT_EQ(WriteDataFile(name, "new"), DataFileWrite::Written);
    EXPECT_EQ(readBytes(name), QByteArray("new"));
}

TEST_F(FileHelpersTest, TextFilesAreWindows1252WithCrLf) {
    // The empty QString in the middle must become an empty line, a bare CR LF, and not be dropped.
    ASSERT_TRUE(WriteTextDataFile(prog(u"t.txt"_s), {u"Größe"_s, QString(), u"€ 5"_s}));
    EXPECT_EQ(readBytes(prog(u"t.txt"_s)), QByteArray("Gr\xF6\xDF"
                                                      "e\r\n\r\n\x80 5\r\n"));
    QStringList lines;
    ASSERT_TRUE(ReadTextDataFile(prog(u"t.txt"_s), lines));
    EXPECT_EQ(lines, QStringList({u"Größe"_s, QString(), u"€ 5"_s}));
    // Lines ended by LF alone and a last line without an end are read too.
    writeBytes(prog(u"lf.txt"_s), "a\nb\r\nc");
    ASSERT_TRUE(ReadTextDataFile(prog(u"lf.txt"_s), lines));
    EXPECT_EQ(lines, QStringList({u"a"_s, u"b"_s, u"c"_s}));
    // Only the CR of a CR LF ends a line; others stay in it.
    writeBytes(prog(u"cr.txt"_s), "a\rb\r\r\nc\r");
    ASSERT_TRUE(ReadTextDataFile(prog(u"cr.txt"_s), lines));
    EXPECT_EQ(lines, QStringList({u"a\rb\r"_s, u"c\r"_s}));
    // A missing file returns false rather than an empty list.
    EXPECT_FALSE(ReadTextDataFile(prog(u"none.txt"_s), lines));
    // A character the code page lacks is not silently replaced.
    EXPECT_FALSE(WriteTextDataFile(prog(u"x.txt"_s), {u"Ω"_s}));
}

// What another program wrote for an import: UTF-8 when it says so by its
// byte-order mark or is valid UTF-8 beyond ASCII, Windows-1252 otherwise.
TEST_F(FileHelpersTest, ImportFilesAreReadAsUtf8OrWindows1252) {
    const struct {
        const char* what;
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"UTF-8 with byte-order mark",
         "\xEF\xBB\xBFNr;Name\r\n1;SCH\xC3\x84"
         "FER\r\n",
         {u"Nr;Name"_s, u"1;SCHÄFER"_s}},
        {"UTF-8 without mark",
         "1;K\xC3\xB6ln;Stra\xC3\x9F"
         "e\n",
         {u"1;Köln;Straße"_s}},
        {"Windows-1252",
         "1;K\xF6ln;Stra\xDF"
         "e;\x80 5\r\n",
         {u"1;Köln;Straße;€ 5"_s}},
        {"ASCII only", "1;Koeln\r\n", {u"1;Koeln"_s}},
        {"mark alone, ASCII",
         "\xEF\xBB\xBF"
         "1;A",
         {u"1;A"_s}},
        // An umlaut of Windows-1252 before a letter is no UTF-8 sequence.
        {"Windows-1252 that starts like UTF-8",
         "\xC4pfel;M\xFC"
         "ller\r\n",
         {u"Äpfel;Müller"_s}},
    };
    // Every case rewrites the same import.asc, so each read sees only that case's bytes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(prog(u"import.asc"_s), c.bytes);
        QStringList lines;
        ASSERT_TRUE(ReadImportTextFile(prog(u"import.asc"_s), lines));
        EXPECT_EQ(lines, c.lines);
    }
    QStringList lines;
    EXPECT_FALSE(ReadImportTextFile(prog(u"none.asc"_s), lines));
    // The program's own files stay Windows-1252 whatever they hold.
    writeBytes(prog(u"own.txt"_s), "K\xC3\xB6ln");
    ASSERT_TRUE(ReadTextDataFile(prog(u"own.txt"_s), lines));
    EXPECT_EQ(lines, QStringList{u"KÃ¶ln"_s});
}

TEST_F(FileHelpersTest, TreeCopyKeepsTargetFilesAndSkipsDotDirectories) {
    makeTree(
        prog(u"src"_s),
        {{u"a.db"_s, "A"}, {u"sub/b.px"_s, "B"}, {u"sub/deep/c"_s, "C"}, {u".hidden/x"_s, "X"}});
    // dst already holds a file src lacks and an older a.db. The merge must overwrite a.db and keep
    // only-in-dst.
    makeTree(prog(u"dst"_s), {{u"only-in-dst"_s, "D"}, {u"a.db"_s, "old"}});
    // Both paths end in a slash here, while the later tree tests pass them without one, so both
    // spellings are covered.
    ASSERT_TRUE(CopyDirectoryTree(prog(u"src/"_s), prog(u"dst/"_s)));
    // .hidden/x is absent from the expected map because a directory whose name starts with a dot
    // is not copied.
    EXPECT_EQ(treeOf(prog(u"dst"_s)), (QMap<QString, QByteArray>{{u"a.db"_s, "A"},
                                                                 {u"sub/b.px"_s, "B"},
                                                                 {u"sub/deep/c"_s, "C"},
                                                                 {u"only-in-dst"_s, "D"}}));
    EXPECT_TRUE(presenter.boxes.isEmpty());
}

TEST_F(FileHelpersTest, TreeCopyReportsTheFirstFailureAndStops) {
    makeTree(prog(u"src"_s), {{u"1"_s, "1"}, {u"2"_s, "2"}, {u"3"_s, "3"}});
    // Fails only the copy of file 2. File 3 sorts after it, so the test expects the files to be
    // copied in name order and the copy to stop at the first failure.
    SetFileCopyFault([](const QString& source, const QString&) { return source.endsWith(u"/2"); });
    EXPECT_FALSE(CopyDirectoryTree(prog(u"src"_s), prog(u"dst"_s)));
    EXPECT_EQ(presenter.texts(Kind::Error),
              QStringList({u"Datei "_s + prog(u"dst/2"_s) + u"\rkann nicht kopiert werden"_s}));
    EXPECT_FALSE(QFileInfo::exists(prog(u"dst/3"_s)));
}

TEST_F(FileHelpersTest, TreeCopyRefusesItsOwnSubtreeAndOpenDatabases) {
    makeTree(prog(u"src"_s), {{u"a"_s, "A"}});
    // A copy into its own subdirectory, into itself, from the root, from an empty path and onto
    // the root are all refused. The checks that follow show none of them created anything,
    // including an a copied from src to /a.
    EXPECT_FALSE(CopyDirectoryTree(prog(u"src"_s), prog(u"src/inner"_s)));
    EXPECT_FALSE(CopyDirectoryTree(prog(u"src"_s), prog(u"src"_s)));
    EXPECT_FALSE(CopyDirectoryTree(u"/"_s, prog(u"root-copy"_s)));
    EXPECT_FALSE(CopyDirectoryTree(QString(), prog(u"empty-copy"_s)));
    EXPECT_FALSE(CopyDirectoryTree(prog(u"src"_s), u"/"_s));
    EXPECT_FALSE(QFileInfo::exists(prog(u"root-copy"_s)));
    EXPECT_FALSE(QFileInfo::exists(u"/a"_s));
    EXPECT_FALSE(QFileInfo::exists(prog(u"src/inner"_s)));

    // Reports a database as open only for the one directory held in open. cleanPath on both sides
    // makes trailing slashes and dot segments compare equal.
    struct OpenData : OpenDatabaseCheck {
        QString open;
        bool holdsOpenDatabase(const QString& dir) const override {
            return QDir::cleanPath(dir) == QDir::cleanPath(open);
        }
    } check;
    check.open = prog(u"src"_s);
    // Keeps the check that was set before so it can be put back once the test is done.
    OpenDatabaseCheck* previous = SetOpenDatabaseCheck(&check);
    // Clears boxes left by the refusals above, so the count below sees only the refusal for the
    // open database.
    presenter.boxes.clear();
    EXPECT_FALSE(CopyDirectoryTree(prog(u"src"_s), prog(u"copy"_s)));
    EXPECT_FALSE(QFileInfo::exists(prog(u"copy/a"_s)));
    EXPECT_EQ(presenter.texts(Kind::Error).size(), 1);
    // With open empty, the check reports no directory as open, so the same copy now succeeds.
    check.open.clear();
    EXPECT_TRUE(CopyDirectoryTree(prog(u"src"_s), prog(u"copy"_s)));
    SetOpenDatabaseCheck(previous);
}

TEST_F(FileHelpersTest, TreeDeleteRefusesDangerousPaths) {
    QDir().mkpath(prog(u"child"_s));
    // Each entry is refused: empty, a root, a drive root, a directory directly under the root, a
    // relative path, home with and without a slash, the program directory, its parent and the temp
    // directory.
    const QString refused[] = {
        QString(),
        u"/"_s,
        u"C:\\"_s,
        u"/a"_s,
        u"relative/dir"_s,
        QDir::homePath(),
        QDir::homePath() + u'/',
        ProgramDir,
        QFileInfo(ProgramDir + u"..").absoluteFilePath(),
        QDir::tempPath(),
    };
    for (const QString& path : refused)
        EXPECT_FALSE(DeleteDirectoryTree(path)) << path.toStdString();
    // The child still existing proves the refusals of ProgramDir and its parent removed nothing.
    EXPECT_TRUE(QFileInfo(prog(u"child"_s)).isDir());
}

TEST_F(FileHelpersTest, TreeDeleteRemovesProtectedFilesButNotLinkTargets) {
    makeTree(prog(u"tree"_s), {{u"a"_s, "A"}, {u"sub/b"_s, "B"}, {u"sub/deeper/c"_s, "C"}});
    // A read-only file must still be deleted with the rest of the tree.
    QFile::setPermissions(prog(u"tree/sub/b"_s), QFileDevice::ReadOwner);
    makeTree(root(u"outside"_s), {{u"keep"_s, "K"}});
    // The link inside the tree points outside it. Deleting the tree must remove the link and leave
    // outside/keep untouched.
    ASSERT_TRUE(QFile::link(root(u"outside"_s), prog(u"tree/link"_s)));
    EXPECT_TRUE(DeleteDirectoryTree(prog(u"tree/"_s)));
    EXPECT_FALSE(QFileInfo::exists(prog(u"tree"_s)));
    EXPECT_EQ(readBytes(root(u"outside/keep"_s)), QByteArray("K"));
    // A second delete of the tree, which is already gone, reports failure.
    EXPECT_FALSE(DeleteDirectoryTree(prog(u"tree"_s)));
}

TEST_F(FileHelpersTest, MatchingFilesAreCopiedAndCounted) {
    makeTree(prog(u"Data0000"_s), {{u"Kostart.DB"_s, "1"},
                                   {u"Kostart.PX"_s, "2"},
                                   {u"Plz.DB"_s, "3"},
                                   {u"Kunden.DB"_s, "4"}});
    // A directory named Kostart.dir also matches Kostart.*, but the expected count of 2 shows
    // directories are neither counted nor copied.
    QDir().mkpath(prog(u"Data0000/Kostart.dir"_s));
    EXPECT_EQ(CountMatchingFiles(prog(u"Data0000"_s), u"Kostart.*"_s), 2);
    EXPECT_EQ(CopyMatchingFiles(prog(u"Data0000"_s), prog(u"Data0001"_s), u"Kostart.*"_s), 2);
    EXPECT_EQ(treeOf(prog(u"Data0001"_s)),
              (QMap<QString, QByteArray>{{u"Kostart.DB"_s, "1"}, {u"Kostart.PX"_s, "2"}}));

    // Nothing matches, yet the destination directory is still created and no message appears.
    EXPECT_EQ(CopyMatchingFiles(prog(u"Data0000"_s), prog(u"Empty"_s), u"Nothing.*"_s), 0);
    EXPECT_TRUE(QFileInfo(prog(u"Empty"_s)).isDir());
    EXPECT_TRUE(presenter.boxes.isEmpty());

    SetFileCopyFault([](const QString& source, const QString&) { return source.endsWith(u".PX"); });
    // Fails the copy of Kostart.PX. The result is 0, not the single file that could be copied, and
    // the error names only the file.
    EXPECT_EQ(CopyMatchingFiles(prog(u"Data0000"_s), prog(u"Data0002"_s), u"Kostart.*"_s), 0);
    EXPECT_EQ(presenter.texts(Kind::Error),
              QStringList({u"Datei Kostart.PX\rkann nicht kopiert werden"_s}));
}

// The old state: Notes.txt exists only here, Kunden.* and sub/Extra.DB also exist in the upgrade
// with other content.
const QMap<QString, QByteArray> kOldData{{u"Kunden.DB"_s, "old customers"},
                                         {u"Kunden.PX"_s, "old index"},
                                         {u"Notes.txt"_s, "mine"},
                                         {u"sub/Extra.DB"_s, "old extra"}};
// The upgrade adds Neu.DB and changes every file it shares with kOldData, including one in a
// subdirectory.
const QMap<QString, QByteArray> kUpgraded{{u"Kunden.DB"_s, "new customers"},
                                          {u"Kunden.PX"_s, "new index"},
                                          {u"Neu.DB"_s, "new table"},
                                          {u"sub/Extra.DB"_s, "new extra"}};

TEST_F(FileHelpersTest, ReplaceDirectoryMergesAndKeepsTheOldVersion) {
    makeTree(prog(u"Data0001"_s), kOldData);
    makeTree(prog(u"DataTemp"_s), kUpgraded);
    // The number 7 becomes the suffix .007 of the saved copy. The trailing slash on Data0001/ must
    // not change that name.
    ASSERT_TRUE(ReplaceDirectory(prog(u"Data0001/"_s), prog(u"DataTemp"_s), 7));

    // The result is the upgrade plus Notes.txt: upgraded files win, and files only the old state
    // had are kept.
    QMap<QString, QByteArray> merged = kUpgraded;
    merged.insert(u"Notes.txt"_s, "mine");
    EXPECT_EQ(treeOf(prog(u"Data0001"_s)), merged);
    EXPECT_EQ(treeOf(prog(u"Data0001.007"_s)), kOldData);
    EXPECT_FALSE(QFileInfo::exists(prog(u"DataTemp"_s)));
    // No working copies are left beside the directory.
    EXPECT_EQ(QDir(ProgramDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList({u"Data0001"_s, u"Data0001.007"_s}));
    EXPECT_TRUE(presenter.boxes.isEmpty());
}

// A copy that fails at some point of the replacement must leave the
// directory exactly as it was, and an earlier saved copy too.
TEST_F(FileHelpersTest, ReplaceDirectoryFailureLeavesTheOldDirectoryIntact) {
    // Each fault fails one file while the old state is saved, while it is staged, or while the new
    // tables are staged into the working copy Data0001.neu. The message shows which pair of
    // directories the final error names.
    const struct {
        const char* where;
        // Fails the copy of this file from a path containing `from` to a
        // path containing `into`.
        QString file;
        QString from;
        QString into;
        QString message; // from -> to of the final message
    } faults[] = {
        {"saving the old state", u"Kunden.PX"_s, u"/Data0001/"_s, u"/Data0001.230"_s,
         u"Data0001 -> Data0001.230"_s},
        {"staging the old state", u"Notes.txt"_s, u"/Data0001/"_s, u"/Data0001.neu"_s,
         u"DataTemp -> Data0001"_s},
        {"staging the new tables", u"Neu.DB"_s, u"/DataTemp/"_s, u"/Data0001.neu"_s,
         u"DataTemp -> Data0001"_s},
        {"deep in the new tables", u"Extra.DB"_s, u"/DataTemp/"_s, u"/Data0001.neu"_s,
         u"DataTemp -> Data0001"_s},
    };
    const QMap<QString, QByteArray> earlierSave{{u"Kunden.DB"_s, "earlier"},
                                                {u"Only-earlier"_s, "e"}};
    // Each fault is run once without a saved copy and once with Data0001.230 already there, which
    // must then stay exactly as it was.
    for (const bool savedExisted : {false, true}) {
        for (const auto& fault : faults) {
            SCOPED_TRACE(std::string(fault.where) + (savedExisted ? ", saved copy existed" : ""));
            // The program directory is rebuilt for every case, because a failed run may leave
            // other state than a successful one.
            QDir(ProgramDir).removeRecursively();
            QDir().mkpath(ProgramDir);
            presenter.boxes.clear();
            makeTree(prog(u"Data0001"_s), kOldData);
            makeTree(prog(u"DataTemp"_s), kUpgraded);
            if (savedExisted)
                makeTree(prog(u"Data0001.230"_s), earlierSave);

            // Captures fault by reference, which stays valid because the lambda is only used
            // during this iteration.
            SetFileCopyFault([&](const QString& source, const QString& dest) {
                return QFileInfo(source).fileName() == fault.file && source.contains(fault.from) &&
                       dest.contains(fault.into);
            });
            EXPECT_FALSE(ReplaceDirectory(prog(u"Data0001"_s), prog(u"DataTemp"_s), 230));
            // The fault is cleared before the checks, so an ASSERT that ends the test does not
            // leave it set.
            SetFileCopyFault({});

            EXPECT_EQ(treeOf(prog(u"Data0001"_s)), kOldData);
            EXPECT_EQ(treeOf(prog(u"DataTemp"_s)), kUpgraded);
            // The saved copy changes only together with the directory.
            const QMap<QString, QByteArray> noSave;
            // treeOf gives an empty map for a missing directory too, so the next line checks
            // separately that no saved copy was created.
            EXPECT_EQ(treeOf(prog(u"Data0001.230"_s)), savedExisted ? earlierSave : noSave);
            EXPECT_EQ(QFileInfo::exists(prog(u"Data0001.230"_s)), savedExisted);

            const QStringList errors = presenter.texts(Kind::Error);
            ASSERT_FALSE(errors.isEmpty());
            // Splits a message such as "Data0001 -> Data0001.230" into from Data0001 and to
            // Data0001.230, both resolved below ProgramDir.
            const QString from = fault.message.section(u" -> "_s, 0, 0);
            const QString to = fault.message.section(u" -> "_s, 1, 1);
            // Only the start and the end of the error are checked, so the error code between them
            // may be any value.
            EXPECT_TRUE(errors.last().startsWith(u"Verzeichnis kann nicht kopiert werden:\r"_s +
                                                 prog(from) + u" -> "_s + prog(to) +
                                                 u"\rFehlercode :"_s))
                << errors.last().toStdString();
            EXPECT_TRUE(errors.last().endsWith(u"\rProgramm wird beendet!"_s));
            // Only these three names may remain, so no working copy such as Data0001.neu is left
            // behind after a failure.
            for (const QString& entry :
                 QDir(ProgramDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
                EXPECT_TRUE(entry == u"Data0001" || entry == u"DataTemp" ||
                            entry == u"Data0001.230")
                    << entry.toStdString();
        }
    }
}

TEST_F(FileHelpersTest, ReplaceDirectoryMergesIntoAnEarlierSavedCopy) {
    makeTree(prog(u"Data0001"_s), kOldData);
    makeTree(prog(u"DataTemp"_s), kUpgraded);
    // An earlier .007 copy exists. The old state is merged into it: Kunden.DB becomes "old
    // customers" and Only-earlier stays.
    makeTree(prog(u"Data0001.007"_s), {{u"Kunden.DB"_s, "earlier"}, {u"Only-earlier"_s, "e"}});
    ASSERT_TRUE(ReplaceDirectory(prog(u"Data0001"_s), prog(u"DataTemp"_s), 7));
    QMap<QString, QByteArray> saved = kOldData;
    saved.insert(u"Only-earlier"_s, "e");
    EXPECT_EQ(treeOf(prog(u"Data0001.007"_s)), saved);
}

// A new client's directories hold nothing to keep: a new installation gets
// no empty "Data0000.000" beside its data, whether the directory was made
// before or not at all.
TEST_F(FileHelpersTest, ReplacingAnEmptyOrMissingDirectoryKeepsNoSavedCopy) {
    // Data0000 exists but is empty, while Ablg0000 does not exist at all. Neither may get a .000
    // saved copy.
    QDir().mkpath(prog(u"Data0000"_s));
    for (const QString& dir : {u"Data0000"_s, u"Ablg0000"_s}) {
        // The replacement removes its work directory, as the merge test shows, so Work is rebuilt
        // for each directory.
        makeTree(prog(u"Work"_s), kUpgraded);
        ASSERT_TRUE(ReplaceDirectory(prog(dir), prog(u"Work"_s), 0)) << dir.toStdString();
        EXPECT_EQ(treeOf(prog(dir)), kUpgraded);
        EXPECT_FALSE(QFileInfo::exists(prog(dir + u".000"_s))) << dir.toStdString();
    }
    // entryList sorts by name, so Ablg0000 comes before Data0000, and no .000 directory appears.
    EXPECT_EQ(QDir(ProgramDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              (QStringList{u"Ablg0000"_s, u"Data0000"_s}));
}

TEST_F(FileHelpersTest, ReplaceDirectoryRefusesADirectoryWithAnOpenDatabase) {
    makeTree(prog(u"Data0001"_s), kOldData);
    makeTree(prog(u"DataTemp"_s), kUpgraded);
    // Reports every path ending in /Data0001 as holding an open database.
    struct AllOpen : OpenDatabaseCheck {
        bool holdsOpenDatabase(const QString& dir) const override {
            return QDir::cleanPath(dir).endsWith(u"/Data0001");
        }
    } check;
    OpenDatabaseCheck* previous = SetOpenDatabaseCheck(&check);
    // The refusal must come before anything changes: the tree stays as it was and no Data0001.001
    // appears.
    EXPECT_FALSE(ReplaceDirectory(prog(u"Data0001"_s), prog(u"DataTemp"_s), 1));
    SetOpenDatabaseCheck(previous);
    EXPECT_EQ(treeOf(prog(u"Data0001"_s)), kOldData);
    EXPECT_FALSE(QFileInfo::exists(prog(u"Data0001.001"_s)));
}

} // namespace

namespace {

// Every entry below dir (links as links, not followed) with its content or
// its link target: a refusal must leave all of it as it was.
std::string snapshot(const QString& dir) {
    // System is included so that broken links are listed too. Without FollowSymlinks the iterator
    // does not enter linked directories, so the link loops of the next test do not make it
    // endless.
    QMap<QString, QByteArray> entries;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        // Directories are recorded as "dir", so a directory that is removed or added still changes
        // the snapshot.
        QByteArray value = "dir";
        if (info.isSymLink()) {
            value = "-> " + info.symLinkTarget().toUtf8();
        } else if (info.isFile()) {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            value = file.readAll();
        }
        entries.insert(QDir(dir).relativeFilePath(path), value);
    }
    // The map is turned into text so that a failed comparison shows a readable difference.
    std::string text;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        text += it.key().toStdString() + ": " + it.value().toStdString() + "\n";
    return text;
}

} // namespace

// Paths spelled through symbolic links, "." and "..": every helper checks
// the path the system would really use, before it changes anything.
TEST_F(FileHelpersTest, PathsThroughLinksAreRefusedWithNothingChanged) {
    // Sets up links: to-prog reaches ProgramDir, to-data reaches Data0001, sub/back points back to
    // Data0001, and outside/to-root points to the root holding everything. The last two form
    // loops.
    makeTree(prog(u"Data0001"_s), {{u"domvera.sqlite"_s, "customers"}, {u"sub/x"_s, "X"}});
    makeTree(prog(u"DataTemp"_s), {{u"domvera.sqlite"_s, "new"}});
    makeTree(root(u"outside"_s), {{u"keep"_s, "K"}});
    ASSERT_TRUE(QFile::link(ProgramDir, root(u"to-prog"_s)));
    ASSERT_TRUE(QFile::link(prog(u"Data0001"_s), root(u"to-data"_s)));
    ASSERT_TRUE(QFile::link(prog(u"Data0001"_s), prog(u"Data0001/sub/back"_s)));
    ASSERT_TRUE(QFile::link(root(), root(u"outside/to-root"_s)));

    const struct {
        const char* what;
        std::function<bool()> call;
    } cases[] = {
        {"delete the program directory through a link and '.'",
         [&] { return DeleteDirectoryTree(root(u"to-prog/."_s)); }},
        {"delete the program directory as 'Data0001/..'",
         [&] { return DeleteDirectoryTree(prog(u"Data0001/.."_s)); }},
        {"delete the program directory as 'link/..' where link is inside it",
         [&] { return DeleteDirectoryTree(prog(u"Data0001/sub/back/.."_s)); }},
        {"delete the directory holding the program directory through a link",
         [&] { return DeleteDirectoryTree(root(u"outside/to-root/"_s)); }},
        {"copy a directory into itself through a link",
         [&] { return CopyDirectoryTree(prog(u"Data0001"_s), root(u"to-data/inner"_s)); }},
        {"copy a directory reached through a link into itself",
         [&] { return CopyDirectoryTree(root(u"to-data"_s), prog(u"Data0001/sub/inner"_s)); }},
        {"copy a directory into its own subdirectory through '..'",
         [&] { return CopyDirectoryTree(prog(u"Data0001/sub/.."_s), prog(u"Data0001/new"_s)); }},
        {"copy a file onto itself through a link",
         [&] {
             // Both paths name the same file, once directly and once through to-data, so the copy
             // would read and write the same file.
             return CopyFileKeepDate(prog(u"Data0001/domvera.sqlite"_s),
                                     root(u"to-data/domvera.sqlite"_s));
         }},
        {"copy the files of a directory onto themselves",
         [&] { return CopyMatchingFiles(prog(u"Data0001"_s), root(u"to-data/"_s), u"*"_s) > 0; }},
        {"replace a directory by itself through a link",
         [&] { return ReplaceDirectory(prog(u"Data0001"_s), root(u"to-data"_s), 230); }},
        {"replace a directory by a work copy inside it",
         [&] { return ReplaceDirectory(prog(u"Data0001"_s), prog(u"Data0001/sub"_s), 230); }},
    };
    // One snapshot of the whole root is taken before all cases, so any change made by one case
    // also fails every later case.
    const std::string before = snapshot(root());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.call());
        // Beyond returning false, each refusal must leave every file, directory and link below the
        // root exactly as it was.
        EXPECT_EQ(snapshot(root()), before);
    }
    // The same helpers still work on sound paths.
    EXPECT_TRUE(CopyDirectoryTree(root(u"to-data"_s), prog(u"Copy"_s)));
    // Copying through to-data reads the real Data0001, so the copy holds its content.
    EXPECT_EQ(readBytes(prog(u"Copy/domvera.sqlite"_s)), QByteArray("customers"));
    // Deleting the link itself removes only the link. The data it points to stays, as the next
    // check shows.
    EXPECT_TRUE(DeleteDirectoryTree(root(u"to-data"_s))); // the link alone
    EXPECT_EQ(readBytes(prog(u"Data0001/domvera.sqlite"_s)), QByteArray("customers"));
    // Copy/sub/.. is Copy itself, so this deletes the whole copy while Data0001 stays.
    EXPECT_TRUE(DeleteDirectoryTree(prog(u"Copy/sub/.."_s)));
    EXPECT_FALSE(QFileInfo::exists(prog(u"Copy"_s)));
    EXPECT_EQ(readBytes(prog(u"Data0001/sub/x"_s)), QByteArray("X"));
}

// Without a check of its own the program counts the databases it holds open:
// such a directory is neither copied nor replaced, also when it is named
// through a link or as its parent, and once closed it is.
TEST_F(FileHelpersTest, ADirectoryWhoseDatabaseIsReallyOpenIsNeitherCopiedNorReplaced) {
    makeTree(prog(u"DataTemp"_s), kUpgraded);
    // syncToDisk is turned off only to make the test faster. The database is really opened in
    // Data0001.
    table::Database::Options scratch;
    scratch.syncToDisk = false;
    auto open = table::Database::open(prog(u"Data0001"_s), scratch);
    ASSERT_TRUE(QFile::link(prog(u"Data0001"_s), root(u"to-data"_s)));
    const std::string before = snapshot(root());
    EXPECT_FALSE(CopyDirectoryTree(root(u"to-data"_s), prog(u"Copy"_s)));
    // Copying the whole program directory is refused too, because Data0001 with its open database
    // lies below it.
    EXPECT_FALSE(CopyDirectoryTree(ProgramDir, root(u"prog-copy"_s)));
    EXPECT_FALSE(ReplaceDirectory(prog(u"Data0001"_s), prog(u"DataTemp"_s), 230));
    EXPECT_EQ(snapshot(root()), before);
    // Each of the three refusals shows one error, and the snapshot before shows none of them
    // changed anything.
    EXPECT_EQ(presenter.texts(Kind::Error).size(), 3);

    // Releasing the handle closes the database, after which the same copy through the link
    // succeeds.
    open.reset();
    EXPECT_TRUE(CopyDirectoryTree(root(u"to-data"_s), prog(u"Copy"_s)));
    EXPECT_TRUE(QFileInfo::exists(prog(u"Copy/domvera.sqlite"_s)));
}
