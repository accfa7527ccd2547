#include "archivefixture.h"
#include "core/files/filehelpers.h"
#include "core/files/programdirs.h"
#include "datasafety/archiveformat.h"
#include "datasafety/archiverestore.h"
#include "datasafety/restoreroom.h"
#include "datasafety/restoreswap.h"
#include "platform/table/filelock.h"

#include <QFile>
#include <QLocale>
#include <QtEndian>
#include <functional>

using backuptest::ArchiveTest;
using backuptest::MixedFiles;
using backuptest::RecordingObserver;
using namespace Qt::StringLiterals;

namespace {

using Files = QMap<QString, QByteArray>;

const QDateTime kStored(QDate(2026, 12, 7), QTime(16, 45, 20));

class ArchiveRestoreTest : public ArchiveTest {
protected:
    void TearDown() override {
        SetRestoreFault({});
        SetDiskRoomProbe({});
        ArchiveTest::TearDown();
    }
    // Every folder lies on one disk of 4096-byte blocks with this room left.
    static void diskWithRoom(qint64 available) {
        SetDiskRoomProbe([available](const QString&) {
            return DiskRoom{"eine Platte", available, 4096};
        });
    }
    // An archive of these files, each written at kStored plus its index in hours.
    QString archiveOf(const Files& files) {
        const QString source = dir(u"src"_s);
        int hour = 0;
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            writeFile(source, it.key(), it.value(), kStored.addSecs(3600 * hour++));
        return backup(source, dir(u"backup"_s));
    }
    // The target as the user left it: old files and a subdirectory of their own.
    QString oldTarget() {
        const QString target = dir(u"target"_s);
        QDir(target).removeRecursively();
        const RestoreWorkPaths paths = RestoreWorkPathsOf(target);
        QDir(paths.staging).removeRecursively();
        QDir(paths.retired).removeRecursively();
        QFile::remove(paths.state);
        writeFile(target, u"Kunden.DB"_s, "alte Kunden");
        writeFile(target, u"Veraltet.txt"_s, "weg damit");
        writeFile(target, u".versteckt"_s, "auch weg");
        writeFile(target + u"/Unterordner"_s, u"bleibt.txt"_s, "bleibt");
        return target;
    }
    // The data's and the archive folder's archives restored as one into data,
    // which holds its old customers, and ablage.
    bool restorePair(const QString& data, const QString& ablage) {
        const QString first =
            archiveOf({{u"Kunden.DB"_s, "neue Kunden"}, {u"Version.Dat"_s, "240"}});
        QDir(root(u"src"_s)).removeRecursively();
        const QString second = archiveOf({{u"Rechkopf.DB"_s, "neue Rechnungen"}});
        writeFile(data, u"Kunden.DB"_s, "alte Kunden");
        return RestoreBackupArchives({{data, first, {}}, {ablage, second, {}}}, observer, nullptr);
    }
    static Files oldFiles() {
        return {{u"Kunden.DB"_s, "alte Kunden"},
                {u"Veraltet.txt"_s, "weg damit"},
                {u".versteckt"_s, "auch weg"}};
    }
    bool restore(const QString& target, const QString& archive,
                 const RestoreOptions& options = {}) {
        observer = RecordingObserver{};
        return RestoreBackupArchive(target, archive, observer, options, &result);
    }
    // Nothing of a restore is left beside the target; its subdirectory is untouched.
    void expectNoWorkLeft(const QString& target) {
        const RestoreWorkPaths paths = RestoreWorkPathsOf(target);
        EXPECT_FALSE(QFileInfo::exists(paths.staging));
        EXPECT_FALSE(QFileInfo::exists(paths.retired));
        EXPECT_FALSE(QFileInfo::exists(paths.state));
        EXPECT_FALSE(QFileInfo::exists(paths.lock));
        EXPECT_EQ(readBytes(target + u"/Unterordner/bleibt.txt"_s), "bleibt");
    }
    // Rewrites bytes of an archive file in place.
    static void patch(const QString& path, qint64 offset, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek(offset);
        file.write(bytes);
    }
    static QByteArray le32(qint32 value) {
        QByteArray bytes(4, '\0');
        qToLittleEndian<qint32>(value, bytes.data());
        return bytes;
    }

    RecordingObserver observer;
    RestoreResult result;
};

const Files kNew{{u"Kunden.DB"_s, "neue Kunden"},
                 {u"Objekte.DB"_s, QByteArray(5000, 'o')},
                 {u"Leer.txt"_s, QByteArray()}};

} // namespace

TEST_F(ArchiveRestoreTest, RoundTripOfMixedFilesWithTheirDates) {
    const Files files = MixedFiles();
    const QString archive = archiveOf(files);
    ASSERT_FALSE(archive.isEmpty());
    const QString target = oldTarget();
    ASSERT_TRUE(restore(target + u'/', archive));
    EXPECT_EQ(filesOf(target), files);
    int hour = 0;
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        EXPECT_EQ(writtenAt(QDir(target).filePath(it.key())), kStored.addSecs(3600 * hour++))
            << it.key().toStdString();
    expectNoWorkLeft(target);
    EXPECT_TRUE(errors().isEmpty());
    EXPECT_EQ(result.files, 5);
    EXPECT_EQ(observer.view, BackupView::Restoring);
    EXPECT_EQ(observer.caption, archive);
    EXPECT_EQ(observer.comment, u"Test");
    EXPECT_EQ(observer.rows.size(), 6);
    EXPECT_EQ(observer.rows[0].value(2), u"OK");
    EXPECT_EQ(observer.rows.last().first(), u"Es wurden 5 Dateien wiederhergestellt.");
    EXPECT_EQ(observer.rows.last().value(1), ByteColumn(result.bytes));
    EXPECT_EQ(observer.progressMax, result.bytes);
    EXPECT_EQ(observer.progress, result.bytes);
    EXPECT_FALSE(observer.progressWentBack);
}

TEST_F(ArchiveRestoreTest, AFileWithA70CharacterNameIsBackedUpAndRestored) {
    const QString name =
        u"Mahnung an die Eigentümergemeinschaft Lindenallee 1 wegen Rechnung.rtf"_s;
    ASSERT_EQ(name.size(), 70);
    const QString stored = name.left(62) + u".rtf"_s;
    const QString archive = archiveOf({{name, "{\\rtf1 Mahnung}"}, {u"Kunden.DB"_s, "Kunden"}});
    ASSERT_FALSE(archive.isEmpty()) << errors().join(u'|').toStdString();
    EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Info).value(0).section(u'\r', 1),
              name + u"\r    als "_s + stored);
    const QString target = oldTarget();
    ASSERT_TRUE(restore(target, archive));
    EXPECT_EQ(filesOf(target), (Files{{stored, "{\\rtf1 Mahnung}"}, {u"Kunden.DB"_s, "Kunden"}}));
    EXPECT_TRUE(result.renamed.isEmpty());
    EXPECT_TRUE(errors().isEmpty());
}

TEST_F(ArchiveRestoreTest, ANameTheArchiveHoldsTwiceComesBackUnderAFreeName) {
    // An older writer cut long names, so two files could share one.
    const QString archive = archiveOf({{u"a.txt"_s, "erste"}, {u"b.txt"_s, "zweite"}});
    patch(archive, 2 * 84 + 1, "A.TXT");
    const QString target = oldTarget();
    presenter.boxes.clear();
    ASSERT_TRUE(restore(target, archive)) << errors().join(u'|').toStdString();
    EXPECT_EQ(filesOf(target), (Files{{u"a.txt"_s, "erste"}, {u"A~1.TXT"_s, "zweite"}}));
    EXPECT_EQ(result.renamed, (QList<RenamedFile>{{u"A.TXT"_s, u"A~1.TXT"_s}}));
    EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Info),
              QStringList{u"Diese Dateien tragen in der Sicherungsdatei den Namen einer anderen "
                          u"Datei und wurden unter einem freien Namen wiederhergestellt:\r"
                          u"A.TXT\r    als A~1.TXT"_s});
    expectNoWorkLeft(target);
}

TEST_F(ArchiveRestoreTest, AMissingTargetDirectoryIsCreated) {
    const QString archive = archiveOf(kNew);
    const QString target = root(u"neu/tiefer"_s);
    ASSERT_TRUE(restore(target, archive));
    EXPECT_EQ(filesOf(target), kNew);
}

TEST_F(ArchiveRestoreTest, DamagedArchivesLeaveTheTargetUnchanged) {
    const QString pristine = archiveOf(kNew);
    const QByteArray bytes = readBytes(pristine);
    // Records: 0 info, then Kunden.DB, Leer.txt, Objekte.DB (name order).
    const QString damaged = u"Die Sicherungsdatei "_s + pristine + u" ist beschädigt: "_s;
    // A header cut off or unreadable names the archive, as every other damage does.
    const QString cutHeader = u"Die Sicherungsdatei "_s + pristine +
                              u" ist unvollständig oder beschädigt: Sie endet vor dem Ende ihres "
                              u"Dateikopfs!"_s;
    const QString unreadableHeader = damaged + u"Ihr Dateikopf ist nicht lesbar!"_s;
    const QString inflateFailed = u"Bei der Dekompression der Daten aus der Sicherungsdatei "_s +
                                  pristine + u" ist ein Fehler aufgetreten!"_s;
    // A copy cut off after its header names where it ends and what it should hold.
    const qint64 headerEnd = 4 * 84;
    const qint64 half = headerEnd + (bytes.size() - headerEnd) / 2;
    const auto cutData = [&](qint64 length) -> QString {
        return u"Die Sicherungsdatei "_s + pristine +
               u" ist unvollständig: Sie endet vor dem Ende ihrer Daten (%1 von %2 Bytes)!"_s.arg(
                   QLocale(QLocale::German).toString(length),
                   QLocale(QLocale::German).toString(qint64(bytes.size())));
    };
    const struct {
        const char* what;
        std::function<void(const QString&)> damage;
        QString message;
    } cases[] = {
        {"truncated stream", [&](const QString& p) { QFile::resize(p, bytes.size() - 1); },
         cutData(bytes.size() - 1)},
        {"cut inside its data", [&](const QString& p) { QFile::resize(p, half); }, cutData(half)},
        {"truncated header", [&](const QString& p) { QFile::resize(p, 2 * 84); }, cutHeader},
        {"cut first record", [&](const QString& p) { QFile::resize(p, 40); }, cutHeader},
        {"empty file", [&](const QString& p) { QFile::resize(p, 0); }, cutHeader},
        {"count beyond the file", [&](const QString& p) { patch(p, 72, le32(1000000)); },
         cutHeader},
        {"name length beyond its field", [&](const QString& p) { patch(p, 84, "\x43"); },
         unreadableHeader},
        {"oversized", [&](const QString& p) { patch(p, bytes.size(), "x"); },
         damaged + u"Die Datei ist länger, als ihr Dateikopf angibt!"},
        {"inconsistent", [&](const QString& p) { patch(p, 68, le32(1)); },
         damaged + u"Die Summen im Dateikopf stimmen nicht!"},
        {"negative count", [&](const QString& p) { patch(p, 72, le32(-3)); }, unreadableHeader},
        {"escaping name", [&](const QString& p) { patch(p, 84 + 1, "../Kunden"); },
         damaged + u"Der Dateiname \"../Kunden\" ist unzulässig!"},
        {"separator name", [&](const QString& p) { patch(p, 84 + 1, "a\\..\\x.DB"); },
         damaged + u"Der Dateiname \"a\\..\\x.DB\" ist unzulässig!"},
        {"wrong length",
         [&](const QString& p) {
             // Header sums kept consistent: only inflating shows the fault.
             patch(p, 3 * 84 + 68, le32(4999));
             patch(p, 68, le32(5010));
         },
         inflateFailed},
        {"corrupt stream",
         [&](const QString& p) {
             patch(p, bytes.size() - 3, QByteArray(1, char(bytes.at(bytes.size() - 3) ^ 0x55)));
         },
         inflateFailed},
        {"stream with a tail",
         [&](const QString& p) {
             // The empty file's stream claims one byte more; the next stream shrinks by one.
             const qint32 packed1 = qFromLittleEndian<qint32>(bytes.constData() + 2 * 84 + 76);
             const qint32 packed2 = qFromLittleEndian<qint32>(bytes.constData() + 3 * 84 + 76);
             patch(p, 2 * 84 + 76, le32(packed1 + 1));
             patch(p, 3 * 84 + 76, le32(packed2 - 1));
         },
         inflateFailed},
    };
    for (const auto& c : cases) {
        const QString archive = root(u"backup/kaputt.CCL"_s);
        QFile::remove(archive);
        writeBytes(archive, bytes);
        c.damage(archive);
        presenter.boxes.clear();
        const QString target = oldTarget();
        EXPECT_FALSE(restore(target, archive)) << c.what;
        // Named, and said true: the staged files never took the target's place.
        QString expected = c.message + u"\rSie wird nicht wiederhergestellt; die bisherigen "
                                       u"Daten bleiben unverändert."_s;
        expected.replace(pristine, archive);
        EXPECT_EQ(errors(), QStringList{expected}) << c.what;
        EXPECT_EQ(filesOf(target), oldFiles()) << c.what;
        expectNoWorkLeft(target);
    }
}

TEST_F(ArchiveRestoreTest, AMissingArchiveIsReported) {
    const QString target = oldTarget();
    EXPECT_FALSE(restore(target, root(u"backup/fehlt.CCB"_s)));
    EXPECT_EQ(
        errors(),
        QStringList{u"Datei "_s + root(u"backup/fehlt.CCB"_s) +
                    u" kann nicht geöffnet werden!\rDie Datenrestauration wird abgebrochen!"_s});
    EXPECT_EQ(filesOf(target), oldFiles());
}

// A file that cannot be written while the archive is unpacked (the disk runs
// full half-way) stops the restore, named with the system's reason: the
// files unpacked so far never take the target's place.
TEST_F(ArchiveRestoreTest, AFileThatCannotBeWrittenStopsWithTheTargetUnchanged) {
    const QString archive = archiveOf(kNew);
    const QString staged = RestoreWorkPathsOf(root(u"target"_s)).staging;
    const QString unchanged =
        u"\rSie wird nicht wiederhergestellt; die bisherigen Daten bleiben unverändert."_s;
    const struct {
        const char* what;
        QString file;      // the one that cannot be written
        bool diskRunsFull; // its staged copy leads to a device that is always full
        int row;           // its row in the list
        QString reason;    // the system's, on a line of its own
    } cases[] = {
        {"a write refused without a reason", u"Leer.txt"_s, false, 1, {}},
        {"a disk that runs full", u"Objekte.DB"_s, true, 2,
         u"\rGrund: Der Datenträger ist voll."_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetRestoreFault([&c, &staged](RestoreStep step, const QString& item) {
            if (step != RestoreStep::Stage || item != c.file)
                return FaultAction::Proceed;
            if (!c.diskRunsFull)
                return FaultAction::Fail;
            EXPECT_TRUE(QFile::link(u"/dev/full"_s, staged + u'/' + item));
            return FaultAction::Proceed;
        });
        presenter.boxes.clear();
        const QString target = oldTarget();
        EXPECT_FALSE(restore(target, archive));
        EXPECT_EQ(errors(), QStringList{u"Die Sicherungsdatei "_s + archive +
                                        u" kann nicht entpackt werden: Die Datei "_s + staged +
                                        u'/' + c.file + u" kann nicht geschrieben werden!"_s +
                                        c.reason + unchanged});
        EXPECT_EQ(observer.rows.value(c.row).value(0), c.file);
        EXPECT_EQ(observer.rows.value(c.row).value(2), u"FEHLER"_s);
        EXPECT_EQ(result.errors, 1);
        EXPECT_EQ(filesOf(target), oldFiles());
        expectNoWorkLeft(target);
    }
    EXPECT_TRUE(QFileInfo(u"/dev/full"_s).exists()) << "the device stays";
}

TEST_F(ArchiveRestoreTest, ADatabaseArchiveMustHoldADatabaseOfThisProgram) {
    const struct {
        const char* what;
        Files files;
    } cases[] = {
        {"other engine's files", {{u"Firmen.DB"_s, "Paradox"}, {u"Firmen.PX"_s, "index"}}},
        // The writer never stores such a file: the name is patched in below.
        {"no database file", {{u"domvera.sqlitX"_s, "kein SQLite"}}},
    };
    for (const auto& c : cases) {
        QDir(root(u"src"_s)).removeRecursively();
        QDir(root(u"backup"_s)).removeRecursively();
        const QString archive = archiveOf(c.files);
        if (c.files.contains(u"domvera.sqlitX"_s))
            patch(archive, 84 + 1, "domvera.sqlite");
        presenter.boxes.clear();
        const QString target = oldTarget();
        EXPECT_FALSE(restore(target, archive, RestoreOptionsForKind(u"CCB"_s))) << c.what;
        EXPECT_EQ(
            errors(),
            QStringList{
                u"Die Sicherungsdatei "_s + archive +
                u" enthält keine Datenbank dieses Programms.\rDie bisherigen Daten bleiben unverändert."_s})
            << c.what;
        EXPECT_EQ(filesOf(target), oldFiles()) << c.what;
        expectNoWorkLeft(target);
    }
}

TEST_F(ArchiveRestoreTest, ADirectoryWhoseDatabaseIsOpenIsRefused) {
    const QString archive = archiveOf(kNew);
    const QString target = oldTarget();
    struct Open : OpenDatabaseCheck {
        QString dir;
        bool holdsOpenDatabase(const QString& d) const override {
            return QDir::cleanPath(d) == QDir::cleanPath(dir);
        }
    } check;
    check.dir = target;
    OpenDatabaseCheck* previous = SetOpenDatabaseCheck(&check);
    EXPECT_FALSE(restore(target, archive));
    SetOpenDatabaseCheck(previous);
    EXPECT_EQ(errors(), QStringList{u"Die Datenbank im Verzeichnis "_s + target +
                                    u" ist geöffnet und kann nicht wiederhergestellt werden!"_s});
    EXPECT_EQ(filesOf(target), oldFiles());
}

// A target that takes no file, a folder holding it in which the restore
// cannot lay its working files, or a disk without room for the unpacked
// files beside the old ones, is named with the reason before anything is
// unpacked; the old files stay and nothing of the restore stays behind.
TEST_F(ArchiveRestoreTest, AFolderThatCannotTakeTheDataIsNamedWithItsReason) {
    const QString archive = archiveOf(kNew);
    // The kernel's own directory refuses a new file to every user, the
    // superuser too.
    const QString kernel = u"/sys/kernel"_s;
    ASSERT_TRUE(QFileInfo(kernel).isDir());
    const QString noRight =
        u"\rGrund: Sie haben keine Berechtigung, in diesem Verzeichnis zu schreiben.\r"_s;
    const QString linked = root(u"Daten"_s);
    ASSERT_TRUE(QFile::link(kernel, linked));
    const QString withOldFiles = oldTarget();
    const struct {
        const char* what;
        QString target;
        QString message;
        qint64 room = -1; // left on the disk; -1: as the system says
    } cases[] = {
        {"a target that takes no file", linked,
         u"In das Verzeichnis "_s + linked + u" kann nicht geschrieben werden!"_s + noRight +
             u"Die Datenrestauration wird abgebrochen; die bisherigen Daten bleiben "
             u"unverändert."_s},
        {"a folder that takes no working file", kernel + u"/Domvera-Daten"_s,
         u"In das Verzeichnis /sys/kernel kann nicht geschrieben werden!"_s + noRight +
             u"Die Datenrestauration braucht es für ihre Arbeitsdateien neben dem Verzeichnis "
             u"/sys/kernel/Domvera-Daten und wird abgebrochen; die bisherigen Daten bleiben "
             u"unverändert."_s},
        // The three files take one, two and no blocks of 4096 bytes.
        {"a disk without room for the unpacked files", withOldFiles,
         u"In das Verzeichnis "_s + withOldFiles +
             u" können die Dateien der Sicherung nicht entpackt werden!\rGrund: Der "
             u"Datenträger ist voll. Entpackt brauchen sie 12.288 Bytes, frei sind nur 12.287 "
             u"Bytes.\rDie Datenrestauration wird abgebrochen; die bisherigen Daten bleiben "
             u"unverändert."_s,
         12287},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        presenter.boxes.clear();
        SetDiskRoomProbe({});
        if (c.room >= 0)
            diskWithRoom(c.room);
        EXPECT_FALSE(restore(c.target, archive));
        EXPECT_EQ(errors(), QStringList{c.message});
        EXPECT_TRUE(observer.rows.isEmpty()) << "nothing was unpacked";
        const RestoreWorkPaths paths = RestoreWorkPathsOf(c.target);
        for (const QString& left : {paths.staging, paths.retired, paths.state, paths.lock})
            EXPECT_FALSE(QFileInfo::exists(left)) << left.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(kernel + u"/Domvera-Daten"_s));
    EXPECT_EQ(filesOf(withOldFiles), oldFiles());
    // With one byte more the same restore goes through.
    diskWithRoom(12288);
    EXPECT_TRUE(restore(withOldFiles, archive)) << errors().join(u'|').toStdString();
    EXPECT_EQ(filesOf(withOldFiles), kNew);
}

// Directories restored as one whose working files lie on one disk need their
// room together: each alone would fit, both do not, and neither changes.
TEST_F(ArchiveRestoreTest, DirectoriesRestoredTogetherOnOneDiskNeedTheirRoomTogether) {
    const QString data = dir(u"Daten"_s);
    const QString ablage = dir(u"Ablage"_s);
    writeFile(ablage, u"Rechkopf.DB"_s, "alte Rechnungen");
    diskWithRoom(10000);
    EXPECT_FALSE(restorePair(data, ablage));
    EXPECT_EQ(errors(),
              QStringList{u"In die Verzeichnisse "_s + data + u" und "_s + ablage +
                          u" können die Dateien der Sicherung nicht entpackt werden!\rGrund: "
                          u"Der Datenträger ist voll. Entpackt brauchen sie 12.288 Bytes, frei "
                          u"sind nur 10.000 Bytes.\rDie Datenrestauration wird abgebrochen; die "
                          u"bisherigen Daten bleiben unverändert."_s});
    EXPECT_TRUE(observer.rows.isEmpty()) << "nothing was unpacked";
    EXPECT_EQ(filesOf(data), (Files{{u"Kunden.DB"_s, "alte Kunden"}}));
    EXPECT_EQ(filesOf(ablage), (Files{{u"Rechkopf.DB"_s, "alte Rechnungen"}}));
    for (const QString& target : {data, ablage})
        EXPECT_FALSE(QFileInfo::exists(RestoreWorkPathsOf(target).staging));
}

// A later directory of the same restore that takes no file is named before
// anything is unpacked, and nothing of the restore stays beside the first.
TEST_F(ArchiveRestoreTest, ALaterDirectoryThatTakesNoFileLeavesNothingBesideTheFirst) {
    const QString data = dir(u"Daten"_s);
    // The kernel's own directory refuses a new file to the superuser too.
    const QString ablage = root(u"Ablage"_s);
    ASSERT_TRUE(QFile::link(u"/sys/kernel"_s, ablage));
    EXPECT_FALSE(restorePair(data, ablage));
    EXPECT_EQ(errors(),
              QStringList{u"In das Verzeichnis "_s + ablage +
                          u" kann nicht geschrieben werden!\rGrund: Sie haben keine "
                          u"Berechtigung, in diesem Verzeichnis zu schreiben.\rDie "
                          u"Datenrestauration wird abgebrochen; die bisherigen Daten bleiben "
                          u"unverändert."_s});
    EXPECT_TRUE(observer.rows.isEmpty()) << "nothing was unpacked";
    EXPECT_EQ(filesOf(data), (Files{{u"Kunden.DB"_s, "alte Kunden"}}));
    for (const QString& target : {data, ablage}) {
        const RestoreWorkPaths paths = RestoreWorkPathsOf(target);
        for (const QString& left : {paths.staging, paths.retired, paths.state, paths.lock})
            EXPECT_FALSE(QFileInfo::exists(left)) << left.toStdString();
    }
}

TEST_F(ArchiveRestoreTest, EmptyTargetDirectoryDeletesPlainFilesOnly) {
    const QString target = oldTarget();
    QFile::setPermissions(target + u"/Kunden.DB"_s, QFileDevice::ReadOwner);
    EXPECT_TRUE(EmptyTargetDirectory(target));
    EXPECT_TRUE(filesOf(target).isEmpty());
    EXPECT_EQ(readBytes(target + u"/Unterordner/bleibt.txt"_s), "bleibt");
}

// Every step of a restore, failing or killed: afterwards (once the next
// restore has finished what was left) the target holds either its old files
// or exactly the archive's, and nothing of the restore lies beside it.
TEST_F(ArchiveRestoreTest, FaultsAtEveryStepLeaveOldOrNewFiles) {
    const QString archive = archiveOf(kNew);
    struct Call {
        RestoreStep step;
        QString item;
    };
    QList<Call> calls;
    SetRestoreFault([&](RestoreStep step, const QString& item) {
        calls.append({step, item});
        return FaultAction::Proceed;
    });
    ASSERT_TRUE(restore(oldTarget(), archive));
    const QList<Call> steps = calls;
    ASSERT_GE(steps.size(), 12);

    // A first fault in the middle of placing sends the swap back through
    // every undo step, so that those can be hit by a second fault.
    int placeFault = -1;
    for (int i = 0; i < steps.size(); ++i)
        if (steps[i].step == RestoreStep::Place && placeFault < 0 && steps[i].item == u"Leer.txt")
            placeFault = i;
    ASSERT_GE(placeFault, 0);

    const auto run = [&](int firstFault, int secondFault, FaultAction action, const char* what) {
        const QString target = oldTarget();
        int index = 0;
        SetRestoreFault([&](RestoreStep, const QString&) {
            const int at = index++;
            if (at == firstFault)
                return FaultAction::Fail;
            if (at == secondFault)
                return action;
            return FaultAction::Proceed;
        });
        presenter.boxes.clear();
        const bool ok = restore(target, archive);
        SetRestoreFault({});
        const Files after = filesOf(target);
        const bool pending = QFileInfo::exists(RestoreWorkPathsOf(target).state);
        if (action == FaultAction::Fail && !pending) {
            // A plain failure is backed out at once.
            EXPECT_EQ(after, ok ? kNew : oldFiles()) << what << " at " << secondFault;
        }
        EXPECT_TRUE(FinishInterruptedRestore(target)) << what << " at " << secondFault;
        const Files finished = filesOf(target);
        EXPECT_TRUE(finished == oldFiles() || finished == kNew) << what << " at " << secondFault;
        if (ok) {
            EXPECT_EQ(finished, kNew) << what << " at " << secondFault;
        }
        expectNoWorkLeft(target);
    };
    for (int i = 0; i < steps.size(); ++i) {
        run(-1, i, FaultAction::Fail, "fail");
        run(-1, i, FaultAction::Kill, "kill");
    }
    // The undo path is longer than the steps of a sound run.
    for (int i = placeFault + 1; i < placeFault + 12; ++i) {
        run(placeFault, i, FaultAction::Fail, "fail after failed place");
        run(placeFault, i, FaultAction::Kill, "kill after failed place");
    }
}

// A restore killed half-way in a client's filing directory is completed by
// the next start, unless another workstation holds that directory's restore
// lock right now: then the start stops with a message and changes nothing,
// and a restore there is refused as well.
TEST_F(ArchiveRestoreTest, TheStartCompletesAKilledRestoreOfAnyClientUnlessOneRunsElsewhere) {
    const QString archive = archiveOf(kNew);
    const QString target = QDir::cleanPath(GetMandantAblgDir(2));
    writeFile(target, u"Kunden.DB"_s, "alte Kunden");
    writeFile(target + u"/Unterordner"_s, u"bleibt.txt"_s, "bleibt");
    SetRestoreFault([](RestoreStep step, const QString&) {
        return step == RestoreStep::Place ? FaultAction::Kill : FaultAction::Proceed;
    });
    EXPECT_FALSE(restore(target, archive));
    SetRestoreFault({});
    const RestoreWorkPaths paths = RestoreWorkPathsOf(target);
    ASSERT_TRUE(QFileInfo::exists(paths.state));
    const Files halfWay = filesOf(target);

    {
        table::FileLock elsewhere(paths.lock);
        ASSERT_TRUE(elsewhere.tryLockExclusive());
        presenter.boxes.clear();
        EXPECT_FALSE(FinishInterruptedClientRestores());
        EXPECT_FALSE(restore(target, archive));
        EXPECT_EQ(errors().size(), 2);
        EXPECT_TRUE(errors().first().contains(target)) << errors().first().toStdString();
        EXPECT_TRUE(QFileInfo::exists(paths.state));
        EXPECT_EQ(filesOf(target), halfWay);
    }

    presenter.boxes.clear();
    EXPECT_TRUE(FinishInterruptedClientRestores());
    EXPECT_TRUE(errors().isEmpty());
    EXPECT_EQ(filesOf(target), kNew);
    expectNoWorkLeft(target);
    // Nothing of a restore lies beside the other clients' directories.
    EXPECT_FALSE(QFileInfo::exists(RestoreWorkPathsOf(GetMandantDataDir(1)).lock));
}

// A client's working and archive databases restored together: a kill at any
// step of the pair leaves, once the next start has finished, both
// directories old or both new, never one of each, whichever directory the
// start looks at first.
TEST_F(ArchiveRestoreTest, AKilledPairRestoreEndsWithBothOldOrBothNew) {
    const Files newData{{u"Kunden.DB"_s, "neue Kunden"}, {u"Version.Dat"_s, "240"}};
    const Files newAblage{{u"Rechkopf.DB"_s, "neue Rechnungen"}};
    const Files oldData{{u"Kunden.DB"_s, "alte Kunden"}, {u"Alt.txt"_s, "alt"}};
    const Files oldAblage{{u"Rechkopf.DB"_s, "alte Rechnungen"}};
    const QString dataArchive = archiveOf(newData);
    QDir(root(u"src"_s)).removeRecursively();
    const QString ablageArchive = archiveOf(newAblage);
    const QString data = QDir::cleanPath(GetMandantDataDir(3));
    const QString ablage = QDir::cleanPath(GetMandantAblgDir(3));
    const auto reset = [&] {
        for (const auto& [target, files] :
             {std::pair{data, oldData}, std::pair{ablage, oldAblage}}) {
            const RestoreWorkPaths paths = RestoreWorkPathsOf(target);
            for (const QString& d : {target, paths.staging, paths.retired})
                QDir(d).removeRecursively();
            QFile::remove(paths.state);
            for (auto it = files.cbegin(); it != files.cend(); ++it)
                writeFile(target, it.key(), it.value());
        }
    };
    const auto restorePair = [&] {
        observer = RecordingObserver{};
        return RestoreBackupArchives({{data, dataArchive, {}}, {ablage, ablageArchive, {}}},
                                     observer);
    };
    int steps = 0;
    reset();
    SetRestoreFault([&](RestoreStep, const QString&) {
        ++steps;
        return FaultAction::Proceed;
    });
    ASSERT_TRUE(restorePair());
    EXPECT_EQ(filesOf(data), newData);
    EXPECT_EQ(filesOf(ablage), newAblage);
    ASSERT_GE(steps, 10);
    for (int kill = 0; kill < steps; ++kill) {
        for (bool ablageFirst : {false, true}) {
            reset();
            int index = 0;
            SetRestoreFault([&](RestoreStep, const QString&) {
                return index++ == kill ? FaultAction::Kill : FaultAction::Proceed;
            });
            EXPECT_FALSE(restorePair()) << kill;
            SetRestoreFault({});
            presenter.boxes.clear();
            if (ablageFirst) {
                EXPECT_TRUE(FinishInterruptedRestoreAtStart(ablage)) << kill;
            }
            EXPECT_TRUE(FinishInterruptedClientRestores()) << kill;
            EXPECT_TRUE(errors().isEmpty()) << kill;
            const bool isNew = filesOf(data) == newData;
            EXPECT_EQ(filesOf(data), isNew ? newData : oldData) << kill;
            EXPECT_EQ(filesOf(ablage), isNew ? newAblage : oldAblage) << kill;
            for (const QString& target : {data, ablage}) {
                const RestoreWorkPaths paths = RestoreWorkPathsOf(target);
                EXPECT_FALSE(QFileInfo::exists(paths.staging)) << kill;
                EXPECT_FALSE(QFileInfo::exists(paths.retired)) << kill;
                EXPECT_FALSE(QFileInfo::exists(paths.state)) << kill;
            }
        }
    }
}

// Which plain files a restore of each kind takes out of its directory when
// the archive does not bring them: what the kind owns, never an archive.
TEST(RestoreOwnership, EachKindRemovesOnlyItsOwnFilesAndNeverAnArchive) {
    const struct {
        const char16_t* ext;
        const char16_t* file;
        bool removed;
    } cases[] = {
        {u"CCB", u"domvera.sqlite", true},
        {u"CCB", u"Version.Dat", true},
        {u"CCB", u"FB01.12.2026v000.CCB", false},
        {u"CCA", u"FB01.12.2026v000.cca", false},
        {u"CCE", u"Kunden.imp", true},
        {u"CCE", u"RECHLEX.EXP", true},
        {u"CCE", u"Kunden.out", false},
        {u"CCE", u"Zeiterf.dat", false},
        {u"CCE", u"FB01.12.2026v000.CCE", false},
        {u"CCE", u"alt.CCB", false},
        {u"CCL", u"ORM10001.QFD", true},
        {u"CCL", u"Logo.bmp", false},
        {u"CCM", u"Mahnung1.rtf", true},
        {u"CCM", u"FB01.12.2026v003.CCM", false},
        {u"CCT", u"Gruss.txt", true},
        {u"CCT", u"Angebot.rtf", true},
        {u"CCT", u"Foto.jpg", false},
    };
    for (const auto& c : cases) {
        const QString ext = QString::fromUtf16(c.ext);
        const RestoreWorkPaths paths =
            RestoreWorkPathsOf(u"/ziel"_s, RestoreOptionsForKind(ext).ownedFiles);
        EXPECT_EQ(SwapRemoves(paths, QString::fromUtf16(c.file)), c.removed)
            << ext.toStdString() << " " << QString::fromUtf16(c.file).toStdString();
    }
}

// Backup archives and data files lying in a directory of definitions stay
// through a restore of the definitions at every step: whether it goes
// through, fails or is killed half-way, and however the next restore then
// finishes it, the directory holds its old or its new definitions beside
// them. An older copy of a data file in the archive is not written back.
TEST_F(ArchiveRestoreTest, FilesTheKindDoesNotOwnStayThroughFaultsAtEveryStep) {
    const Files archived{{u"Kunden.imp"_s, "neu"}, {u"Kunden.exp"_s, "neu"}};
    Files withDataFile = archived;
    withDataFile.insert(u"Kunden.out"_s, "älter als im Ordner");
    const QString archive = archiveOf(withDataFile);
    const RestoreOptions options = RestoreOptionsForKind(u"CCE"_s);
    const Files others{{u"FB01.12.2026v000.CCE"_s, "Transport"},
                       {u"FB01.12.2026v001.cce"_s, "Sicherung"},
                       {u"Kunden.out"_s, "Daten"}};
    const Files ownedBefore{{u"Kunden.imp"_s, "alt"}, {u"Alt.exp"_s, "alt"}};
    const auto with = [&others](Files files) {
        for (auto it = others.cbegin(); it != others.cend(); ++it)
            files.insert(it.key(), it.value());
        return files;
    };
    const Files before = with(ownedBefore);
    const Files after = with(archived);
    const auto reset = [&] {
        const QString target = oldTarget();
        QDir(target).removeRecursively();
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            writeFile(target, it.key(), it.value());
        writeFile(target + u"/Unterordner"_s, u"bleibt.txt"_s, "bleibt");
        return target;
    };
    int steps = 0;
    SetRestoreFault([&](RestoreStep, const QString&) {
        ++steps;
        return FaultAction::Proceed;
    });
    const QString target = reset();
    ASSERT_TRUE(restore(target, archive, options)) << errors().join(u'|').toStdString();
    EXPECT_EQ(filesOf(target), after);
    expectNoWorkLeft(target);
    ASSERT_GE(steps, 12);
    for (int at = 0; at < steps; ++at) {
        for (const FaultAction action : {FaultAction::Fail, FaultAction::Kill}) {
            const QString again = reset();
            int index = 0;
            SetRestoreFault([&](RestoreStep, const QString&) {
                return index++ == at ? action : FaultAction::Proceed;
            });
            restore(again, archive, options);
            SetRestoreFault({});
            EXPECT_TRUE(FinishInterruptedRestore(again)) << at;
            const Files finished = filesOf(again);
            EXPECT_TRUE(finished == before || finished == after)
                << at << ": " << finished.keys().join(u' ').toStdString();
            expectNoWorkLeft(again);
        }
    }
}
