// A backup and a restore of client 1's databases killed with -9 at each of
// their steps: the next start tells in one message what it found, and the
// message says what the files then hold.
#include "core/files/filehelpers.h"
#include "core/startup.h"
#include "cutoffkill.h"
#include "datasafety/archiveformat.h"
#include "datasafety/archivenames.h"
#include "datasafety/archivestreams.h"
#include "datasafety/backupdialog.h"
#include "datasafety/datasafety.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

const char* const kChild = "CutOffRunChild.DISABLED_Run";

// How the next start names the data of the golden state's archives, once
// a restore brought them back.
const QString kBackupInPlace = u"; jetzt gelten die Daten der Sicherung vom 01.12.2026."_s;
const QString kEarlierInPlace = u"; die bisherigen Daten sind unverändert."_s;

// The SHA-256 digest of each file by its name: the files of a directory, or
// those an archive holds, inflated.
using Digests = QMap<QString, QByteArray>;

Digests digestsIn(const QString& dir) {
    Digests digests;
    for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden))
        digests.insert(name, Sha256OfFile(QDir(dir).filePath(name)).value_or(QByteArray()));
    return digests;
}

Digests digestsOfArchive(const QString& path) {
    Digests digests;
    QFile archive(path);
    TheaderArray header;
    if (!archive.open(QIODevice::ReadOnly) || ReadArchiveHeader(archive, header) < 0)
        return digests;
    for (qsizetype i = 1; i < header.size(); ++i) {
        QBuffer file;
        file.open(QIODevice::WriteOnly);
        if (InflateStream(archive, header.at(i).packedSize, header.at(i).fileSize, file) ==
            StreamResult::Done)
            digests.insert(
                header.at(i).fileName,
                QCryptographicHash::hash(file.data(), QCryptographicHash::Sha256).toHex());
    }
    return digests;
}

// Client 1's working and archive data below a program directory.
QList<Digests> clientDataIn(const QString& prog) {
    return {digestsIn(prog + u"Data0001"_s), digestsIn(prog + u"Ablg0001"_s)};
}

// The dialog of client 1's databases in the mode.
BackupDialogArgs databasesDialog(int mode) {
    BackupDialogArgs args;
    args.mode = mode;
    args.dbVersion = 240;
    args.prefix = u"FB"_s;
    args.targetPath = mode == TransportBackup ? TransportDir : BackupDir;
    args.sourceDir = DataDir;
    args.sourceDir2 = AblageDir;
    args.ext = u"CCB"_s;
    args.ext2 = u"CCA"_s;
    args.mask = u"*.*"_s;
    return args;
}

// "Datenbanken sichern" as the backup before a run writes it, or
// "Datenbanken exportieren" onto the transport medium: both archives of the
// pair at once.
bool backUpThePair(int mode = LocalBackup) {
    BackupDialogArgs args = databasesDialog(mode);
    args.comment = u"Getötet"_s;
    args.atOnce = true;
    BackupDialogView view;
    BackupDialog dialog(args, view);
    dialog.open();
    return GetBackupResult() == 0;
}

// The pair a databases backup writes next into the directory.
QStringList nextPair(const QString& backupDir) {
    QString name;
    QString companion;
    NextArchiveName(backupDir, u"FB"_s, u"CCB"_s, u"CCA"_s, name, companion);
    return {name, companion};
}

// "Datenbanken wiederherstellen" as the user runs it: no backup before, the
// archive listed, "Starten", "Ja" to both directories. The program holds the
// client database open: the dialog lets it go for the restore and opens it
// again after, logging that, as the program's hooks do.
bool restoreThroughTheDialog() {
    BuildStartDirs();
    std::shared_ptr<table::Database> client = table::Database::open(DataDir);
    BackupDialogArgs args = databasesDialog(LocalRestore);
    args.releaseDatabases = [&client] { client.reset(); };
    args.reopenDatabases = [&client] {
        client = table::Database::open(DataDir);
        WriteLog(u"OpenDataFiles OK"_s);
    };
    frametest::RecordingPresenter presenter;
    presenter.answers = {false, true, true};
    MessagePresenter* const outer = SetMessagePresenter(&presenter);
    BackupDialogView view;
    {
        BackupDialog dialog(args, view);
        dialog.open();
        dialog.start();
    }
    SetMessagePresenter(outer);
    for (const QString& text : presenter.texts(MessagePresenter::Kind::Error))
        std::fprintf(stderr, "box: %s\n", qPrintable(QString(text).replace(u'\r', u' ')));
    return GetBackupResult() == 0;
}

TEST(CutOffRunChild, DISABLED_Run) {
    if (qEnvironmentVariableIsEmpty("DOMVERA_CUTOFF_BASE"))
        GTEST_SKIP() << "only meaningful as the child of the kill tests";
    cutofftest::RunAsChild([] {
        BackupObserver observer;
        if (qEnvironmentVariable("DOMVERA_CUTOFF_KIND") == u"backup")
            return WriteBackupArchive(u"*.*"_s, DataDir, cutofftest::NewArchiveName(u"CCB"_s),
                                      u"Getötet"_s, BackupDir, 240, observer) &&
                   WriteBackupArchive(u"*.*"_s, AblageDir, cutofftest::NewArchiveName(u"CCA"_s),
                                      u"Getötet"_s, BackupDir, 240, observer);
        if (qEnvironmentVariable("DOMVERA_CUTOFF_KIND") == u"pair")
            return backUpThePair();
        if (qEnvironmentVariable("DOMVERA_CUTOFF_KIND") == u"transport")
            return backUpThePair(TransportBackup);
        if (qEnvironmentVariable("DOMVERA_CUTOFF_KIND") == u"layouts")
            return RestoreBackupArchive(QrfdDir,
                                        QDir(BackupDir).filePath(cutofftest::ArchiveName(u"CCL"_s)),
                                        observer, RestoreOptionsForKind(u"CCL"_s));
        return restoreThroughTheDialog();
    });
}

using CutOffRuns = cutofftest::CutOffKill;

// A backup cut off says so and that its archive was not written; one whose
// archive was complete before the kill says that it was.
TEST_F(CutOffRuns, ABackupCutOffIsToldWithItsArchive) {
    QSet<QString> told;
    killAtEveryStep(
        kChild, u"backup"_s, [&told](const QString& base, const QString& message, bool noted) {
            const QString backup = cutofftest::ProgOf(base) + u"DTBU0001/"_s;
            if (!noted) {
                EXPECT_EQ(message, QString());
                return;
            }
            ASSERT_TRUE(cutofftest::When().match(message).hasMatch()) << message.toStdString();
            EXPECT_FALSE(message.contains(u" | "_s)) << "one run, one sentence";
            for (const QString& ext : {u"CCB"_s, u"CCA"_s}) {
                const QString name = cutofftest::NewArchiveName(ext);
                if (!message.contains(name))
                    continue;
                told.insert(message.section(u' ', -2));
                if (QFileInfo::exists(backup + name)) {
                    EXPECT_TRUE(message.startsWith(u"Die Datensicherung vom "_s));
                    EXPECT_TRUE(message.endsWith(u"(" + name + u") wurde abgeschlossen."_s))
                        << message.toStdString();
                } else {
                    EXPECT_TRUE(message.endsWith(u" wurde nicht beendet; die Sicherungsdatei "_s +
                                                 name + u" wurde nicht geschrieben."_s))
                        << message.toStdString();
                }
                return;
            }
            ADD_FAILURE() << "no archive named: " << message.toStdString();
        });
    EXPECT_EQ(told, (QSet<QString>{u"wurde abgeschlossen."_s, u"nicht geschrieben."_s}));
}

// A databases backup cut off anywhere, also between its two archives: one
// note covers both, so the next start says which archives were written, and
// that the archive data were not saved when only the working data's archive
// is there; a repeat then writes a complete pair and leaves nothing to tell.
TEST_F(CutOffRuns, ADatabasesBackupCutOffBetweenItsArchivesSaysTheArchiveDataAreMissing) {
    QSet<QString> told;
    int trials = 0;
    const QStringList pair = nextPair(cutofftest::ProgOf(golden()) + u"DTBU0001/"_s);
    killAtEveryStep(
        kChild, u"pair"_s, [&](const QString& base, const QString& message, bool noted) {
            const QString backup = cutofftest::ProgOf(base) + u"DTBU0001/"_s;
            const QString& ccb = pair.at(0);
            const QString& cca = pair.at(1);
            const bool hasB = QFileInfo::exists(backup + ccb);
            const bool hasA = QFileInfo::exists(backup + cca);
            EXPECT_TRUE(hasB || !hasA) << "the archive data's archive comes second";
            if (!noted) {
                EXPECT_EQ(message, QString());
                EXPECT_EQ(hasB, hasA) << "outside its note the run wrote both or none";
            } else {
                ASSERT_TRUE(message.startsWith(u"Die Datensicherung vom "_s))
                    << message.toStdString();
                EXPECT_TRUE(cutofftest::When().match(message).hasMatch());
                EXPECT_FALSE(message.contains(u" | "_s)) << "one run, one sentence";
                QString expected;
                if (hasA)
                    expected = u" ("_s + ccb + u", "_s + cca + u") wurde abgeschlossen."_s;
                else if (hasB)
                    expected = u" wurde nicht beendet: Die Sicherungsdatei "_s + ccb +
                               u" wurde geschrieben, die Ablagedaten wurden nicht gesichert ("_s +
                               cca + u" fehlt)."_s;
                else
                    expected = u" wurde nicht beendet; die Sicherungsdateien "_s + ccb +
                               u" und "_s + cca + u" wurden nicht geschrieben."_s;
                EXPECT_TRUE(message.endsWith(expected)) << message.toStdString();
                told.insert(expected.section(u' ', 1, 3));
            }
            // The repeat, on every few trials: a complete pair, nothing to tell.
            if (++trials % 5 != 1)
                return;
            const QStringList repeated = nextPair(backup);
            const Child repeat = runChild(kChild, u"pair"_s, base);
            EXPECT_EQ(repeat.exitCode, 0) << repeat.output.toStdString();
            for (const QString& name : repeated)
                EXPECT_TRUE(QFileInfo::exists(backup + name)) << name.toStdString();
            EXPECT_EQ(nextStart(kChild, base), QString());
        });
    EXPECT_EQ(told.size(), 3) << QStringList(told.values()).join(u" / "_s).toStdString();
}

// "Datenbanken exportieren" killed anywhere: the medium never holds a copy
// of the database or an archive being packed, only finished archives (and,
// killed while one is copied onto it, that copy under its working name);
// the next start clears the copy and the working files on the local disk
// and names the cut run with the archives the medium lacks.
TEST_F(CutOffRuns, ATransportExportCutOffLeavesOnlyFinishedArchivesOnTheMedium) {
    const QStringList pair = nextPair(cutofftest::StickOf(golden()));
    const auto stickEntries = [](const QString& base) {
        return QDir(cutofftest::StickOf(base))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDir::Name);
    };
    const auto finishedArchive = [&pair](const QString& base, const QString& name) {
        return pair.contains(name) && CheckArchiveFile(cutofftest::StickOf(base) + name).isEmpty();
    };
    int copying = 0;
    QSet<QString> told;
    killAtEveryStep(
        kChild, u"transport"_s,
        [&](const QString& base, const QString& message, bool noted) {
            for (const QString& name : stickEntries(base))
                EXPECT_TRUE(finishedArchive(base, name))
                    << "left on the medium after the start: " << name.toStdString();
            if (!noted) {
                EXPECT_EQ(message, QString());
                return;
            }
            const bool hasB = QFileInfo::exists(cutofftest::StickOf(base) + pair.at(0));
            const bool hasA = QFileInfo::exists(cutofftest::StickOf(base) + pair.at(1));
            // Named as the user started it, not as a backup.
            ASSERT_TRUE(message.startsWith(u"Der Export auf den Transport-Datenträger vom "_s))
                << message.toStdString();
            QString expected;
            if (hasA)
                expected = u" ("_s + pair.join(u", "_s) + u") wurde abgeschlossen."_s;
            else if (hasB)
                expected = u" wurde nicht beendet: Die Sicherungsdatei "_s + pair.at(0) +
                           u" wurde geschrieben, die Ablagedaten wurden nicht exportiert ("_s +
                           pair.at(1) + u" fehlt)."_s;
            else
                expected = u" wurde nicht beendet; die Sicherungsdateien "_s +
                           pair.join(u" und "_s) + u" wurden nicht geschrieben."_s;
            EXPECT_TRUE(message.endsWith(expected)) << message.toStdString();
            told.insert(expected.section(u' ', 1, 3));
        },
        [&](const QString& base, const killpoint::Call& call) {
            // Right after the kill, before any start has tidied up. The call
            // was counted in the undisturbed run, below another base.
            const bool onTheMedium = call.path.contains(u"/stick/"_s);
            copying += onTheMedium ? 1 : 0;
            for (const QString& name : stickEntries(base)) {
                EXPECT_FALSE(name.contains(u"snapshot"_s)) << name.toStdString();
                if (!onTheMedium) {
                    EXPECT_TRUE(finishedArchive(base, name))
                        << "killed at " << call.kind.toStdString() << ' ' << call.path.toStdString()
                        << ", on the medium: " << name.toStdString();
                }
            }
        });
    EXPECT_GT(copying, 0) << "the archives were never copied onto the medium";
    EXPECT_EQ(told.size(), 3) << QStringList(told.values()).join(u" / "_s).toStdString();
}

// "Datenbanken wiederherstellen" killed at each of its steps, from before the
// databases are let go to the end of its window, also while they open again
// after the swap: completed or undone by the next start, or never begun on
// the files, and the message says which whenever the data may have changed:
// whose data are in place, the backup's with its date or the earlier ones,
// as the checksums of both directories show.
TEST_F(CutOffRuns, ARestoreCutOffIsToldWithWhatTheStartDid) {
    const QString prog = cutofftest::ProgOf(golden());
    // The archive data changed since the backup too: a directory left out shows.
    table::Database::open(prog + u"Ablg0001"_s)->execSql(u"CREATE TABLE spaeter(nr INTEGER)"_s);
    const QList<Digests> earlier = clientDataIn(prog);
    const QList<Digests> backup{
        digestsOfArchive(prog + u"DTBU0001/"_s + cutofftest::ArchiveName(u"CCB"_s)),
        digestsOfArchive(prog + u"DTBU0001/"_s + cutofftest::ArchiveName(u"CCA"_s))};
    ASSERT_NE(backup.at(0), earlier.at(0));
    ASSERT_NE(backup.at(1), earlier.at(1));
    bool reopening = false;
    int killedReopening = 0;
    QSet<QString> told;
    killAtEveryStep(
        kChild, u"restore"_s,
        [&](const QString& base, const QString& message, bool noted) {
            const QList<Digests> now = clientDataIn(cutofftest::ProgOf(base));
            const bool restored = now == backup;
            ASSERT_TRUE(restored || now == earlier) << "a mix of the backup and the earlier data";
            if (!noted) {
                EXPECT_EQ(message, QString());
                EXPECT_FALSE(restored) << "the data changed while no note named the restore";
                return;
            }
            ASSERT_TRUE(message.startsWith(u"Die Rücksicherung vom "_s)) << message.toStdString();
            EXPECT_TRUE(cutofftest::When().match(message).hasMatch());
            EXPECT_TRUE(message.contains(u"(%1, %2)"_s.arg(cutofftest::ArchiveName(u"CCB"_s),
                                                           cutofftest::ArchiveName(u"CCA"_s))));
            EXPECT_FALSE(message.contains(u" | "_s)) << "one run, one sentence";
            EXPECT_TRUE(message.endsWith(restored ? kBackupInPlace : kEarlierInPlace))
                << message.toStdString();
            told.insert(message.section(u')', -1));
            if (reopening) {
                ++killedReopening;
                EXPECT_TRUE(restored);
            }
        },
        [&reopening](const QString&, const killpoint::Call& call) {
            reopening = call.path.endsWith(u"/Syslog.txt"_s);
        });
    EXPECT_GT(killedReopening, 0) << "never killed while the databases opened again";
    EXPECT_TRUE(told.contains(u" wurde nicht beendet"_s + kEarlierInPlace));
    EXPECT_TRUE(told.contains(u" wurde beim Start abgeschlossen"_s + kBackupInPlace));
    EXPECT_TRUE(told.contains(u" wurde abgeschlossen"_s + kBackupInPlace));
}

// A restore of the print-form layouts cut off: the next start completes or
// undoes it as it does the databases', and its message says which.
TEST_F(CutOffRuns, ALayoutRestoreCutOffIsBroughtToAnEndAtTheStart) {
    QSet<QString> told;
    killAtEveryStep(
        kChild, u"layouts"_s, [&told](const QString& base, const QString& message, bool noted) {
            const cutofftest::Files files =
                cutofftest::FilesIn(cutofftest::ProgOf(base) + u"QRFD0001"_s);
            const bool restored = files == cutofftest::LayoutsA();
            EXPECT_TRUE(restored || files == cutofftest::LayoutsB()) << "a mix of both";
            if (!noted) {
                EXPECT_EQ(message, QString());
                return;
            }
            ASSERT_TRUE(message.startsWith(u"Die Rücksicherung vom "_s)) << message.toStdString();
            EXPECT_TRUE(message.contains(u"("_s + cutofftest::ArchiveName(u"CCL"_s) + u")"_s));
            EXPECT_EQ(message.endsWith(u"abgeschlossen"_s + kBackupInPlace), restored)
                << message.toStdString();
            told.insert(message.section(u')', -1));
        });
    EXPECT_TRUE(told.contains(u" wurde beim Start abgeschlossen"_s + kBackupInPlace));
}

} // namespace

// Notes the start finds: one an older build wrote in Windows-1252 is read as
// such; an empty one (cut off before the run began) tells nothing. Only the
// notes go; other files stay.
TEST(CutOffRunNotes, AWindows1252NoteIsReadAndAnEmptyOneTellsNothing) {
    QTemporaryDir windows;
    const QString savedWindows = WindowsDir;
    const QString savedProgram = ProgramDir;
    WindowsDir = windows.path();
    ProgramDir = u"/domvera/"_s;
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(QDir(windows.path()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write(u"LAUF-alt.DSF"_s, "art=Tageslisten\nprogramm=/domvera/\nbeginn=2026-12-15T08:00:00\n"
                             "was=Pr\xfc"
                             "fung f\xfcr M\xe4rz\nkennung=alt\n");
    write(u"LAUF-leer.DSF"_s, QByteArray());
    write(u"fremd.txt"_s, "bleibt");
    const QString message = TakeCutOffRunsMessage({});
    WindowsDir = savedWindows;
    ProgramDir = savedProgram;
    EXPECT_TRUE(message.contains(u"für den Zeitraum Prüfung für März wurde abgebrochen"_s))
        << message.toStdString();
    EXPECT_FALSE(message.contains(u"LAUF-leer"_s)) << message.toStdString();
    EXPECT_EQ(QDir(windows.path()).entryList(QDir::Files), QStringList{u"fremd.txt"_s});
}
