#include "archivefixture.h"
#include "core/startup.h"
#include "datasafety/archiveformat.h"
#include "datasafety/archiverestore.h"
#include "datasafety/archivewriter.h"
#include "datasafety/databasesnapshot.h"
#include "platform/table/database.h"
#include "platform/table/filelock.h"

#include <QFile>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using backuptest::ArchiveTest;
using backuptest::RecordingObserver;
using namespace Qt::StringLiterals;

namespace {

class ArchiveWriterTest : public ArchiveTest {
protected:
    bool write(const QString& source, const QString& name, const QString& comment = u"Test"_s) {
        return WriteBackupArchive(u"*.*"_s, source, name, comment, dir(u"backup"_s), 240, observer,
                                  &totals);
    }
    TheaderArray headerOf(const QString& name) {
        QFile file(QDir(root(u"backup"_s)).filePath(name));
        TheaderArray header;
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_GE(ReadArchiveHeader(file, header), 0);
        return header;
    }
    QStringList storedNames(const QString& name) {
        QStringList names;
        const TheaderArray header = headerOf(name);
        for (qsizetype i = 1; i < header.size(); ++i)
            names << header[i].fileName;
        return names;
    }
    // Everything in the backup directory, hidden working files included
    // (the empty lock file that keeps backups from cleaning up each other's
    // work is no working file).
    QStringList backupDirEntries() {
        QStringList entries =
            QDir(dir(u"backup"_s))
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        entries.removeAll(BackupWorkLockName());
        return entries;
    }

    RecordingObserver observer;
    BackupTotals totals;
};

const QString kName = u"FB08.12.2026v000.CCL"_s;

} // namespace

TEST_F(ArchiveWriterTest, GoldenBytesOfASmallArchive) {
    const QString source = dir(u"src"_s);
    writeFile(source, u"A.TXT"_s, "hallo", QDateTime(QDate(2026, 12, 8), QTime(10, 15, 31)));
    ASSERT_TRUE(write(source, kName));
    const QByteArray stream = QByteArray::fromHex("78dacb48ccc9c90700061c0211");
    QByteArray expected(2 * 84, '\0');
    expected[0] = 8;
    expected.replace(1, 8, "240:Test");
    expected.replace(68, 12,
                     QByteArray::fromHex("05000000"
                                         "01000000"
                                         "0d000000"));
    expected[80] = char(240);
    expected[84] = 5;
    expected.replace(85, 5, "A.TXT");
    expected.replace(84 + 68, 12,
                     QByteArray::fromHex("05000000"
                                         "ef51885d"
                                         "0d000000"));
    expected += stream;
    EXPECT_EQ(readBytes(QDir(root(u"backup"_s)).filePath(kName)).toHex(), expected.toHex());
    EXPECT_EQ(totals.files, 1);
    EXPECT_EQ(totals.bytes, 5);
    EXPECT_EQ(totals.packed, 13);
    EXPECT_EQ(observer.view, BackupView::Writing);
    ASSERT_EQ(observer.rows.size(), 1);
    EXPECT_EQ(observer.rows[0],
              (QStringList{u"A.TXT"_s, u"           5"_s, u"          13"_s, u"OK"_s}));
    EXPECT_EQ(observer.progressMax, 5);
    EXPECT_EQ(observer.progress, 5);
}

TEST(BackupSummaryRow, SaysHowManyFilesInASentenceAndTheSizesInTheirColumns) {
    const struct {
        int files;
        const char16_t* sentence;
    } cases[] = {{0, u"Es wurden 0 Dateien gesichert"},
                 {1, u"Es wurde 1 Datei gesichert"},
                 {2, u"Es wurden 2 Dateien gesichert"}};
    for (const auto& c : cases) {
        BackupTotals totals;
        totals.files = c.files;
        totals.bytes = 5;
        totals.packed = 13;
        const QStringList row = BackupSummaryRow(totals);
        ASSERT_EQ(row.size(), 4);
        EXPECT_EQ(row[0], QString::fromUtf16(c.sentence));
        EXPECT_EQ(row[1], u"           5"_s);
        EXPECT_EQ(row[2], u"          13"_s);
    }
}

// Archives lying in the directory (the transport path set to it) are no
// data of it: an archive of them would grow with every backup.
TEST_F(ArchiveWriterTest, SkipsLockFilesHiddenFilesJournalsArchivesAndDirectories) {
    const QString source = dir(u"src"_s);
    for (const QString& name :
         {u"PARADOX.LCK"_s, u"PDOXUSRS.LCK"_s, u"kunden.lck"_s, u".hidden"_s, u"Kunden.DB"_s,
          u"domvera.sqlite-journal"_s, u"X.LCKX"_s, u"FB01.12.2026v000.CCE"_s, u"Sicherung.ccb"_s,
          u"FB01.12.2026v000.CCT"_s, u"Y.CCBX"_s})
        writeFile(source, name, "x");
    writeFile(source + u"/sub"_s, u"inner.txt"_s, "y");
    ASSERT_TRUE(write(source, kName));
    EXPECT_EQ(storedNames(kName),
              (QStringList{u"Kunden.DB"_s, u"X.LCKX"_s, u"Y.CCBX"_s, u"kunden.lck"_s}));
    EXPECT_EQ(totals.files, 4);
}

TEST_F(ArchiveWriterTest, CommentIsCutToFitTheInfoText) {
    const QString source = dir(u"src"_s);
    writeFile(source, u"a"_s, "a");
    const QString comment = QString(62, u'k') + u"REST"_s;
    ASSERT_TRUE(write(source, kName, comment));
    EXPECT_EQ(headerOf(kName)[0].fileName, u"240:"_s + QString(62, u'k'));
    // Characters the code page lacks and line breaks do not break the record.
    ASSERT_TRUE(write(source, u"FB08.12.2026v001.CCL"_s, u"Zeile\r\nzwei 日"_s));
    EXPECT_EQ(headerOf(u"FB08.12.2026v001.CCL"_s)[0].fileName, u"240:Zeile  zwei ?");
}

TEST_F(ArchiveWriterTest, EmptyDirectoryGivesAHeaderOnlyArchive) {
    ASSERT_TRUE(write(dir(u"src"_s), kName));
    const QByteArray bytes = readBytes(QDir(root(u"backup"_s)).filePath(kName));
    ASSERT_EQ(bytes.size(), 84);
    EXPECT_EQ(bytes.mid(68, 12), QByteArray(12, '\0'));
    RecordingObserver restoreObserver;
    EXPECT_FALSE(RestoreBackupArchive(dir(u"target"_s), QDir(root(u"backup"_s)).filePath(kName),
                                      restoreObserver));
    EXPECT_EQ(errors(), QStringList{u"Die Sicherungsdatei enthält keine Daten!"_s});
}

TEST_F(ArchiveWriterTest, NamesTheArchiveCannotHoldAreStoredUnderFreeNames) {
    const QString base = QString(62, u'n');
    const struct {
        QString own;
        QString stored;
    } files[] = {
        {u"gut.txt"_s, u"gut.txt"_s},
        {base + u"-eins.rtf"_s, base + u".rtf"_s},
        {base + u"-zwei.rtf"_s, base.left(60) + u"~1.rtf"_s},
        {u"日本.txt"_s, u"__~1.txt"_s}, // "__.txt" is another file's own name
        {u"__.txt"_s, u"__.txt"_s},
        {u"Plan 10:30.txt"_s, u"Plan 10_30.txt"_s},
    };
    const QString source = dir(u"src"_s);
    for (const auto& f : files)
        writeFile(source, f.own, f.own.toUtf8());
    ASSERT_TRUE(write(source, kName)) << errors().join(u'|').toStdString();
    QStringList expected;
    QList<RenamedFile> renamed;
    for (const QString& own : QDir(source).entryList(QDir::Files, QDir::Name))
        for (const auto& f : files)
            if (f.own == own) {
                expected << f.stored;
                if (f.stored != f.own)
                    renamed.append({f.own, f.stored});
            }
    EXPECT_EQ(storedNames(kName), expected);
    EXPECT_EQ(totals.renamed, renamed);
    EXPECT_EQ(totals.files, 6);
    // The rows show the files as the directory names them.
    QStringList rowNames;
    for (const QStringList& row : observer.rows)
        rowNames << row.value(0);
    EXPECT_EQ(rowNames, QDir(source).entryList(QDir::Files, QDir::Name));
    EXPECT_TRUE(errors().isEmpty());
    const QStringList infos = presenter.texts(MessagePresenter::Kind::Info);
    ASSERT_EQ(infos.size(), 1);
    for (const RenamedFile& r : renamed)
        EXPECT_TRUE(infos.first().contains(u"\r"_s + r.ownName + u"\r    als "_s + r.storedName))
            << r.ownName.toStdString();
    EXPECT_TRUE(infos.first().startsWith(u"Diese Dateinamen kann eine Sicherungsdatei nicht "_s));

    // The restore gives each file back under its stored name with its content.
    RecordingObserver restoreObserver;
    const QString target = dir(u"target"_s);
    ASSERT_TRUE(
        RestoreBackupArchive(target, QDir(root(u"backup"_s)).filePath(kName), restoreObserver));
    for (const auto& f : files)
        EXPECT_EQ(readBytes(QDir(target).filePath(f.stored)), f.own.toUtf8())
            << f.stored.toStdString();
    EXPECT_EQ(QDir(target).entryList(QDir::Files).size(), 6);

    // Names that differ in case only: the restore needs them unique without
    // case, so the second in directory order is stored under a free name.
    writeFile(source, u"GUT.TXT"_s, "gross");
    const QString second = u"FB08.12.2026v001.CCL"_s;
    ASSERT_TRUE(write(source, second));
    const QStringList order = QDir(source).entryList({u"gut.txt"_s}, QDir::Files, QDir::Name);
    ASSERT_EQ(order.size(), 2);
    const QStringList stored = storedNames(second);
    EXPECT_TRUE(stored.contains(order[0]));
    EXPECT_TRUE(stored.contains(QFileInfo(order[1]).completeBaseName() + u"~1."_s +
                                QFileInfo(order[1]).suffix()))
        << stored.join(u' ').toStdString();
}

TEST_F(ArchiveWriterTest, AnUnreadableSourceLeavesNoArchive) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const QString source = dir(u"src"_s);
    writeFile(source, u"A.TXT"_s, "a");
    writeFile(source, u"B.TXT"_s, "b");
    QFile::setPermissions(QDir(source).filePath(u"B.TXT"_s), QFileDevice::Permissions());
    EXPECT_FALSE(write(source, kName));
    EXPECT_EQ(errors(), QStringList{u"Datei "_s + QDir(source).filePath(u"B.TXT"_s) +
                                    u" kann nicht geöffnet werden!"_s});
    EXPECT_TRUE(backupDirEntries().isEmpty());
    EXPECT_EQ(readBytes(QDir(source).filePath(u"A.TXT"_s)), "a");
}

TEST_F(ArchiveWriterTest, AFileThatShrinksWhileArchivedLeavesNoArchive) {
    // Another workstation cuts the file after the directory was listed.
    struct Shrinking : RecordingObserver {
        QString victim;
        int addRow(const QStringList& cells) override {
            if (cells.first() == u"B.TXT")
                QFile::resize(victim, 1);
            return RecordingObserver::addRow(cells);
        }
    } shrinking;
    const QString source = dir(u"src"_s);
    writeFile(source, u"A.TXT"_s, "a");
    writeFile(source, u"B.TXT"_s, QByteArray(1000, 'b'));
    shrinking.victim = QDir(source).filePath(u"B.TXT"_s);
    EXPECT_FALSE(WriteBackupArchive(u"*.*"_s, source, kName, {}, dir(u"backup"_s), 240, shrinking));
    EXPECT_EQ(errors(),
              QStringList{u"Datei "_s + shrinking.victim + u" kann nicht gelesen werden!"_s});
    EXPECT_TRUE(backupDirEntries().isEmpty());
}

// A write that fails names in words which part of the run failed and in
// which directory, so that the user knows the disk to look at: the packing
// on the local disk or the copy onto the medium. The file size limit of the
// process stands in for a full disk from the chosen moment on.
TEST_F(ArchiveWriterTest, AFailedWriteNamesThePartAndTheDirectoryInWords) {
    struct FileSizeLimit {
        rlimit before{};
        void (*handler)(int) = nullptr;
        bool set = false;
        void lower() {
            ::getrlimit(RLIMIT_FSIZE, &before);
            handler = std::signal(SIGXFSZ, SIG_IGN);
            rlimit low = before;
            low.rlim_cur = 4096;
            set = ::setrlimit(RLIMIT_FSIZE, &low) == 0;
        }
        ~FileSizeLimit() {
            if (set)
                ::setrlimit(RLIMIT_FSIZE, &before);
            if (handler)
                std::signal(SIGXFSZ, handler);
        }
    };
    struct Limiting : RecordingObserver {
        bool atCopy = false;
        FileSizeLimit* limit = nullptr;
        // Packing the file begins.
        int addRow(const QStringList& cells) override {
            if (!atCopy && cells.first() == u"Rauschen.bin")
                limit->lower();
            return RecordingObserver::addRow(cells);
        }
        // The file is packed whole: only the copy onto the medium is left.
        void setCell(int row, int column, const QString& text) override {
            if (atCopy && text == u"OK")
                limit->lower();
            RecordingObserver::setCell(row, column, text);
        }
    };
    const QString source = dir(u"data"_s);
    writeFile(source, u"Rauschen.bin"_s, backuptest::MixedFiles().value(u"Rauschen.bin"_s));
    const QString medium = dir(u"stick"_s);
    const QString archive = QDir(medium).filePath(kName);
    const QString first = u"In Datei "_s + archive + u" kann nicht geschrieben werden!\r"_s;
    const struct {
        bool atCopy;
        QString message;
    } cases[] = {
        {false, first + u"Beim Packen im Verzeichnis "_s + BackupWorkDir() +
                    u" ließ sich Rauschen.bin nicht in die Sicherungsdatei schreiben.\r"_s},
        {true, first + u"Die Sicherungsdatei ließ sich nicht ganz in das Verzeichnis "_s + medium +
                   u" kopieren.\r"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.atCopy ? "copy" : "packing");
        presenter.boxes.clear();
        bool written = true;
        {
            FileSizeLimit limit;
            Limiting limiting;
            limiting.atCopy = c.atCopy;
            limiting.limit = &limit;
            written = WriteBackupArchive(u"*.*"_s, source, kName, {}, medium, 240, limiting);
            ASSERT_TRUE(limit.set);
        }
        EXPECT_FALSE(written);
        ASSERT_EQ(errors().size(), 1);
        EXPECT_TRUE(errors().first().startsWith(c.message + u"Grund: "_s))
            << errors().first().toStdString();
        EXPECT_FALSE(errors().first().contains(u'[')) << errors().first().toStdString();
        EXPECT_TRUE(QDir(medium)
                        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                        .isEmpty());
    }
}

TEST_F(ArchiveWriterTest, NeverOverwritesAnExistingArchive) {
    const QString source = dir(u"src"_s);
    writeFile(source, u"A.TXT"_s, "neu");
    writeFile(dir(u"backup"_s), kName, "alt");
    EXPECT_FALSE(write(source, kName));
    EXPECT_EQ(errors(),
              QStringList{u"Die Sicherungsdatei "_s + QDir(root(u"backup"_s)).filePath(kName) +
                          u" ist bereits vorhanden und wird nicht überschrieben!"_s});
    EXPECT_EQ(backupDirEntries(), QStringList{kName});
    EXPECT_EQ(readBytes(QDir(root(u"backup"_s)).filePath(kName)), "alt");
}

TEST_F(ArchiveWriterTest, RefusesAVersionTheByteCannotHold) {
    const QString source = dir(u"src"_s);
    writeFile(source, u"A.TXT"_s, "a");
    EXPECT_FALSE(WriteBackupArchive(u"*.*"_s, source, kName, {}, dir(u"backup"_s), 256, observer));
    EXPECT_EQ(errors().size(), 1);
    EXPECT_TRUE(backupDirEntries().isEmpty());
}

TEST_F(ArchiveWriterTest, ALiveDatabaseIsArchivedFromASnapshot) {
    const QString source = dir(u"data"_s);
    writeFile(source, u"Notiz.txt"_s, "n");
    table::Database::Options options;
    options.journalMode = table::JournalMode::Wal;
    auto db = table::Database::open(source, options);
    db->createTable({u"Firmen.DB"_s, {{u"F_Nr"_s, table::FieldType::Integer}}, {}});
    for (int i = 1; i <= 25; ++i)
        db->execSql(u"INSERT INTO Firmen (F_Nr) VALUES (?)"_s, {i});
    ASSERT_TRUE(QFileInfo::exists(source + u"/domvera.sqlite-wal"_s));

    ASSERT_TRUE(write(source, kName));
    EXPECT_EQ(storedNames(kName), (QStringList{u"Notiz.txt"_s, u"domvera.sqlite"_s}));
    // No working copy is left beside the archive.
    EXPECT_EQ(backupDirEntries(), QStringList{kName});

    RecordingObserver restoreObserver;
    const QString target = dir(u"restored"_s);
    ASSERT_TRUE(RestoreBackupArchive(target, QDir(root(u"backup"_s)).filePath(kName),
                                     restoreObserver, RestoreOptionsForKind(u"CCB"_s)));
    auto copy = table::Database::open(target);
    EXPECT_EQ(copy->execSql(u"UPDATE Firmen SET F_Nr = F_Nr"_s), 25);
}

// A backup onto another directory (a transport medium) takes the copy of
// the database and packs the archive on the local disk: while it packs,
// nothing of the run lies on the medium; afterwards the finished archive
// lies there and nothing of the run is left on either side.
TEST_F(ArchiveWriterTest, TheWorkingCopiesStayOnTheLocalDisk) {
    const QString source = dir(u"data"_s);
    table::Database::open(source)->createTable(
        {u"Firmen.DB"_s, {{u"F_Nr"_s, table::FieldType::Integer}}, {}});
    writeFile(source, u"Notiz.txt"_s, "n");
    const QString medium = dir(u"stick"_s);
    const QString work = BackupWorkDir();
    ASSERT_FALSE(work.startsWith(medium));
    struct Looking : RecordingObserver {
        QString medium;
        QString work;
        QStringList onTheMedium;
        QStringList inTheWork;
        int addRow(const QStringList& cells) override {
            const auto all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
            onTheMedium += QDir(medium).entryList(all);
            inTheWork += QDir(work).entryList(all);
            return RecordingObserver::addRow(cells);
        }
    } looking;
    looking.medium = medium;
    looking.work = work;
    ASSERT_TRUE(WriteBackupArchive(u"*.*"_s, source, kName, u"Export"_s, medium, 240, looking));
    EXPECT_TRUE(looking.onTheMedium.isEmpty()) << looking.onTheMedium.join(u' ').toStdString();
    EXPECT_EQ(looking.inTheWork.filter(u".snapshot-"_s).size(), 2) << "one look per file";
    EXPECT_EQ(QDir(medium).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{kName});
    EXPECT_TRUE(CheckArchiveFile(QDir(medium).filePath(kName)).isEmpty());
    // Not even the lock files stay.
    EXPECT_TRUE(
        QDir(work).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    QFile archive(QDir(medium).filePath(kName));
    ASSERT_TRUE(archive.open(QIODevice::ReadOnly));
    TheaderArray header;
    EXPECT_EQ(ReadArchiveHeader(archive, header), 2);
}

// A killed backup leaves a copy of the database and an unfinished archive
// hidden in the backup directory: the next backup removes them, unless
// another backup works there right now.
TEST_F(ArchiveWriterTest, LeftoversOfAKilledBackupGoWithTheNextBackup) {
    const QString backupDir = dir(u"backup"_s);
    const auto leave = [&] {
        writeFile(backupDir + u"/.snapshot-Ab12Cd"_s, u"domvera.sqlite"_s, "Kundendaten");
        writeFile(backupDir, u".FB08.12.2026v000.CCB.x1Y2z3"_s, "halbes Archiv");
    };
    const QString source = dir(u"src"_s);
    writeFile(source, u"a.txt"_s, "a");
    leave();
    {
        // Another workstation's backup holds the directory.
        table::FileLock other(QDir(backupDir).filePath(BackupWorkLockName()));
        ASSERT_TRUE(other.tryLockShared());
        ASSERT_TRUE(write(source, u"FB08.12.2026v001.CCL"_s));
        EXPECT_EQ(backupDirEntries().size(), 3);
    }
    ASSERT_TRUE(write(source, u"FB08.12.2026v002.CCL"_s));
    EXPECT_EQ(backupDirEntries(),
              (QStringList{u"FB08.12.2026v001.CCL"_s, u"FB08.12.2026v002.CCL"_s}));
    // The last backup to let go takes the lock file with it.
    EXPECT_FALSE(QFileInfo::exists(QDir(backupDir).filePath(BackupWorkLockName())));
    // The start-up looks into the backup path in force as well.
    leave();
    const QString saved = BackupDir;
    BackupDir = backupDir;
    RemoveLeftoverBackupWorkAtStart();
    BackupDir = saved;
    EXPECT_EQ(backupDirEntries().size(), 2);
    EXPECT_FALSE(QFileInfo::exists(QDir(backupDir).filePath(BackupWorkLockName())));
}

TEST_F(ArchiveWriterTest, ArchivesAreAsPrivateAsTheDatabaseFiles) {
    // The file-creation mask as the program's start sets it.
    const mode_t savedMask = ::umask(022);
    DenyOthersAccessToNewFiles();
    const QString source = dir(u"src"_s);
    table::Database::open(source)->exists(u"Firmen"_s);
    const QString database = table::Database::fileIn(source);
    writeFile(source, u"Kunden.txt"_s, "Bankverbindung");
    const bool written = write(source, kName);
    ::umask(savedMask);
    ASSERT_TRUE(written);
    const QFile::Permissions archive = QFile::permissions(QDir(root(u"backup"_s)).filePath(kName));
    EXPECT_EQ(archive, QFile::permissions(database));
    EXPECT_EQ(archive & (QFileDevice::ReadOther | QFileDevice::WriteOther), 0);
    EXPECT_TRUE(archive & QFileDevice::ReadGroup);
}
