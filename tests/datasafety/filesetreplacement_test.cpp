// The replacement of an export's file set in its folder; killed runs are
// tried in exportkill_test.
#include "core/framefixture.h"
#include "datasafety/filesetreplacement.h"
#include "platform/table/filelock.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

class FileSetReplacementTest : public frametest::ProgramDirFixture {
protected:
    void SetUp() override {
        ProgramDirFixture::SetUp();
        folder = root(u"datev"_s);
        QDir().mkpath(folder);
        for (const char* name : {"DE001", "DE002", "DE003", "DV01"})
            put(QString::fromLatin1(name), QByteArray("alt ") + name);
        put(u"Notiz.txt"_s, "des Benutzers");
    }
    void put(const QString& name, const QByteArray& bytes) {
        writeBytes(QDir(folder).filePath(name), bytes);
    }
    static void write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    QMap<QString, QByteArray> files() const { return filesIn(folder); }
    static QMap<QString, QByteArray> filesIn(const QString& dir) {
        QMap<QString, QByteArray> map;
        for (const QString& name : QDir(dir).entryList(QDir::Files, QDir::Name))
            map.insert(name, readBytes(QDir(dir).filePath(name)));
        return map;
    }
    // What the replacement leaves in the folder besides the files: nothing,
    // not even its lock file (the folder may go to the tax adviser).
    QStringList workEntries() const {
        QStringList entries =
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QString& name : QDir(folder).entryList(QDir::Files))
            entries.removeAll(name);
        return entries;
    }
    // Stages the new DATEV set of two data files.
    void stageNewSet(FileSetReplacement& set) {
        for (const char* name : {"DE001", "DE002", "DV01"}) {
            const QString staged = set.stage(QString::fromLatin1(name));
            ASSERT_FALSE(staged.isEmpty());
            write(staged, QByteArray("neu ") + name);
        }
        set.setKeyFile(u"DV01"_s);
        set.removeWithOldSet(u"DE003"_s);
    }

    QString folder;
};

TEST_F(FileSetReplacementTest, TheNewSetComesWholeOnlyWithCommit) {
    const QMap<QString, QByteArray> before = files();
    {
        FileSetReplacement set(folder);
        ASSERT_TRUE(set.begin());
        stageNewSet(set);
        EXPECT_EQ(files(), before) << "nothing shows before the commit";
    }
    EXPECT_EQ(files(), before) << "an uncommitted set leaves the old one";
    EXPECT_TRUE(workEntries().isEmpty()) << workEntries().join(u' ').toStdString();

    // A replaced file keeps the access its predecessor had.
    ASSERT_TRUE(QFile::setPermissions(QDir(folder).filePath(u"DE001"_s),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    FileSetReplacement set(folder);
    ASSERT_TRUE(set.begin());
    stageNewSet(set);
    ASSERT_TRUE(set.commit()) << set.failedFile().toStdString();
    EXPECT_EQ(files(), (QMap<QString, QByteArray>{{u"DE001"_s, "neu DE001"},
                                                  {u"DE002"_s, "neu DE002"},
                                                  {u"DV01"_s, "neu DV01"},
                                                  {u"Notiz.txt"_s, "des Benutzers"}}));
    EXPECT_EQ(QFile::permissions(QDir(folder).filePath(u"DE001"_s)),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                  QFileDevice::WriteUser);
    EXPECT_TRUE(workEntries().isEmpty()) << workEntries().join(u' ').toStdString();
}

TEST_F(FileSetReplacementTest, OneFileTakesTheOldOnesPlaceAndAMissingFolderStagesNothing) {
    FileSetReplacement one(folder);
    ASSERT_TRUE(one.begin());
    write(one.stage(u"Notiz.txt"_s), "neu");
    ASSERT_TRUE(one.commit());
    EXPECT_EQ(files().value(u"Notiz.txt"_s), "neu");
    EXPECT_TRUE(workEntries().isEmpty());

    FileSetReplacement nowhere(root(u"fehlt"_s));
    EXPECT_TRUE(nowhere.begin());
    EXPECT_TRUE(nowhere.stage(u"DE001"_s).isEmpty());
    EXPECT_FALSE(nowhere.commit());
    EXPECT_FALSE(QFileInfo::exists(root(u"fehlt"_s)));
}

// The old set kept aside lands whole in its own sub-folder, key and all, and
// the new set takes its place; a second set kept under the same name gets
// the next free one.
TEST_F(FileSetReplacementTest, AnOldSetKeptAsideLandsWholeInItsSubFolder) {
    const QMap<QString, QByteArray> old = files();
    FileSetReplacement set(folder);
    ASSERT_TRUE(set.begin());
    stageNewSet(set);
    const QString aside = set.freeAsideName(u"DATEV-Export vom 05.04.2027"_s);
    EXPECT_EQ(aside, u"DATEV-Export vom 05.04.2027");
    for (const char* name : {"DV01", "DE001", "DE002", "DE003"})
        set.keepAside(QString::fromLatin1(name), aside + u'/' + QString::fromLatin1(name));
    EXPECT_EQ(set.freeAsideName(u"DATEV-Export vom 05.04.2027"_s),
              u"DATEV-Export vom 05.04.2027 (2)")
        << "a name this set takes is taken";
    ASSERT_TRUE(set.commit()) << set.failedFile().toStdString();
    EXPECT_EQ(files(), (QMap<QString, QByteArray>{{u"DE001"_s, "neu DE001"},
                                                  {u"DE002"_s, "neu DE002"},
                                                  {u"DV01"_s, "neu DV01"},
                                                  {u"Notiz.txt"_s, "des Benutzers"}}));
    QMap<QString, QByteArray> kept = old;
    kept.remove(u"Notiz.txt"_s);
    EXPECT_EQ(filesIn(QDir(folder).filePath(aside)), kept);
    EXPECT_EQ(workEntries(), QStringList{aside});

    // The next one finds the name taken in the folder.
    FileSetReplacement next(folder);
    ASSERT_TRUE(next.begin());
    EXPECT_EQ(next.freeAsideName(u"DATEV-Export vom 05.04.2027"_s),
              u"DATEV-Export vom 05.04.2027 (2)");
}

// One file kept aside under a dated name of its own beside the new one.
TEST_F(FileSetReplacementTest, OneFileKeptAsideTakesItsDatedName) {
    put(u"RechLex vom 05.04.2027.txt"_s, "noch älter");
    FileSetReplacement one(folder);
    ASSERT_TRUE(one.begin());
    write(one.stage(u"Notiz.txt"_s), "neu");
    const QString aside = one.freeAsideName(u"RechLex vom 05.04.2027"_s, u".txt"_s);
    EXPECT_EQ(aside, u"RechLex vom 05.04.2027 (2).txt");
    one.keepAside(u"Notiz.txt"_s, aside);
    ASSERT_TRUE(one.commit());
    EXPECT_EQ(files().value(u"Notiz.txt"_s), "neu");
    EXPECT_EQ(files().value(aside), "des Benutzers");
    EXPECT_EQ(files().value(u"RechLex vom 05.04.2027.txt"_s), "noch älter");
    EXPECT_TRUE(workEntries().isEmpty()) << workEntries().join(u' ').toStdString();
}

TEST_F(FileSetReplacementTest, AnotherWorkstationWritingThereKeepsTheFolderUntouched) {
    const QMap<QString, QByteArray> before = files();
    {
        table::FileLock other(QDir(folder).filePath(u".export-sperre"_s));
        ASSERT_TRUE(other.tryLockExclusive());
        FileSetReplacement set(folder);
        EXPECT_FALSE(set.begin());
        EXPECT_TRUE(set.stage(u"DE001"_s).isEmpty());
        EXPECT_FALSE(FinishInterruptedReplacement(folder));
        EXPECT_EQ(
            presenter.texts(MessagePresenter::Kind::Error),
            QStringList(2, u"Im Verzeichnis "_s + folder +
                               u" schreibt gerade ein anderer Arbeitsplatz einen "
                               u"Datenexport.\rBitte versuchen Sie es später noch einmal."_s));
    }
    EXPECT_EQ(files(), before);
    {
        FileSetReplacement set(folder);
        EXPECT_TRUE(set.begin());
    }
    EXPECT_TRUE(workEntries().isEmpty()) << workEntries().join(u' ').toStdString();
}

// A folder in which the lock cannot be made (as in a folder without write
// access) is named as such, not as one another workstation writes in.
TEST_F(FileSetReplacementTest, AFolderThatCannotBeWrittenIsNamedAsSuch) {
    QDir().mkpath(QDir(folder).filePath(u".export-sperre"_s));
    FileSetReplacement set(folder);
    EXPECT_FALSE(set.begin());
    EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Error),
              QStringList{u"In das Verzeichnis "_s + folder +
                          u" kann nicht geschrieben werden.\rBitte prüfen Sie die "
                          u"Zugriffsrechte des Verzeichnisses."_s});
}

// Opening the DATEV window completes a switch that was cut off: ReplacementLeftIn
// tells whether there is anything to complete.
TEST_F(FileSetReplacementTest, TracesOfAReplacementAreSeenUntilItIsCompleted) {
    EXPECT_FALSE(ReplacementLeftIn(folder));
    {
        FileSetReplacement set(folder);
        ASSERT_TRUE(set.begin());
        EXPECT_TRUE(ReplacementLeftIn(folder)) << "its lock";
    }
    EXPECT_FALSE(ReplacementLeftIn(folder));
}

// A switch cut off and then refused when the next replacement would complete
// it (here a file that cannot be replaced): the new files it still waits
// for stay, so that it completes whole once the cause is gone.
TEST_F(FileSetReplacementTest, ASwitchThatCannotBeCompletedKeepsItsNewFiles) {
    write(QDir(folder).filePath(u".export-stand"_s), "neu DE001\nneu DE002\n");
    QDir().mkpath(QDir(folder).filePath(u".export-neu"_s));
    for (const char* name : {"DE001", "DE002"})
        write(QDir(folder).filePath(u".export-neu/"_s + QLatin1String(name)),
              QByteArray("neu ") + name);
    // DE002 cannot be replaced while a folder of that name stands there.
    QFile::remove(QDir(folder).filePath(u"DE002"_s));
    QDir().mkpath(QDir(folder).filePath(u"DE002/voll"_s));
    {
        FileSetReplacement set(folder);
        EXPECT_FALSE(set.begin());
    }
    EXPECT_EQ(readBytes(QDir(folder).filePath(u".export-neu/DE002"_s)), "neu DE002");
    QDir(QDir(folder).filePath(u"DE002"_s)).removeRecursively();
    EXPECT_TRUE(FinishInterruptedReplacement(folder));
    EXPECT_EQ(files().value(u"DE001"_s), "neu DE001");
    EXPECT_EQ(files().value(u"DE002"_s), "neu DE002");
    EXPECT_TRUE(workEntries().isEmpty()) << workEntries().join(u' ').toStdString();
}

// The start's sentence on a run cut off in a folder it cannot put right:
// missing, locked by another workstation's export, or without write access.
// Nothing in the folder changes, and the sentence says why.
TEST_F(FileSetReplacementTest, TheStartSaysWhyItCouldNotPutTheFolderRight) {
    const QString when = u"01.03.2026 um 10:15 Uhr"_s;
    const QString run = u"Der Datev-Datenexport vom "_s + when;
    const QMap<QString, QByteArray> before = files();
    EXPECT_EQ(FinishCutOffReplacementAtStart(root(u"fehlt"_s), u"Datev-Datenexport"_s, when, {}),
              run + u" wurde unterbrochen; das Verzeichnis "_s + root(u"fehlt"_s) +
                  u" ist nicht erreichbar. Der nächste Export in dieses Verzeichnis bringt es in "
                  u"Ordnung."_s);
    {
        table::FileLock other(QDir(folder).filePath(u".export-sperre"_s));
        ASSERT_TRUE(other.tryLockExclusive());
        EXPECT_EQ(FinishCutOffReplacementAtStart(folder, u"Datev-Datenexport"_s, when, {}),
                  run +
                      u" wurde unterbrochen; ein anderer Arbeitsplatz schreibt gerade einen "
                      u"Export in das Verzeichnis "_s +
                      folder + u" und bringt dabei auch diesen in Ordnung."_s);
    }
    QFile::remove(QDir(folder).filePath(u".export-sperre"_s));
    QDir().mkpath(QDir(folder).filePath(u".export-sperre"_s));
    EXPECT_EQ(FinishCutOffReplacementAtStart(folder, u"Datev-Datenexport"_s, when, {}),
              run + u" wurde unterbrochen; in das Verzeichnis "_s + folder +
                  u" kann nicht geschrieben werden. Bitte prüfen Sie die Zugriffsrechte des "
                  u"Verzeichnisses."_s);
    EXPECT_EQ(files(), before);
    EXPECT_TRUE(presenter.texts(MessagePresenter::Kind::Error).isEmpty()) << "no box at the start";
}

} // namespace
