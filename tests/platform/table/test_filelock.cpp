#include "platform/table/filelock.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using table::FileLock;

namespace {

class FileLockTest : public ::testing::Test {
protected:
    QString lockFile() const { return m_dir.filePath(QStringLiteral("ordner.sperre")); }
    QTemporaryDir m_dir;
};

// A holder that removes its lock file on letting go leaves none behind, and
// a process that opened the old file while it was held does not end up
// holding a file nobody else can see: it takes the new one, which excludes
// everybody after it.
TEST_F(FileLockTest, ARemovedLockFileExcludesAsBeforeWhoeverComesNext) {
    FileLock first(lockFile());
    ASSERT_TRUE(first.tryLockExclusive());
    FileLock waiting(lockFile());
    EXPECT_FALSE(waiting.tryLockExclusive()); // it has the old file open now
    EXPECT_FALSE(waiting.fileUnusable());
    first.unlockAndRemove();
    EXPECT_FALSE(QFileInfo::exists(lockFile()));

    ASSERT_TRUE(waiting.tryLockExclusive());
    EXPECT_TRUE(QFileInfo::exists(lockFile()));
    FileLock later(lockFile());
    EXPECT_FALSE(later.tryLockExclusive());
    EXPECT_FALSE(later.tryLockShared());
    waiting.unlockAndRemove();
    EXPECT_TRUE(later.tryLockExclusive());
}

// Only an exclusive holder removes the file: shared holders share it with others.
TEST_F(FileLockTest, WithoutAnExclusiveHoldTheFileStays) {
    FileLock reader(lockFile());
    ASSERT_TRUE(reader.tryLockShared());
    FileLock other(lockFile());
    ASSERT_TRUE(other.tryLockShared());
    reader.unlockAndRemove();
    EXPECT_TRUE(QFileInfo::exists(lockFile()));
    FileLock refused(lockFile());
    EXPECT_FALSE(refused.tryLockExclusive());
    refused.unlockAndRemove();
    EXPECT_TRUE(QFileInfo::exists(lockFile()));
}

// A lock file that cannot be made is told apart from one another holds.
TEST_F(FileLockTest, AFileThatCannotBeMadeIsToldApartFromAHeldOne) {
    const QString inTheWay = m_dir.filePath(QStringLiteral("verzeichnis"));
    ASSERT_TRUE(QDir().mkpath(inTheWay));
    const QString missingFolder = m_dir.filePath(QStringLiteral("fehlt/ordner.sperre"));
    for (const QString& path : {inTheWay, missingFolder}) {
        FileLock lock(path);
        EXPECT_FALSE(lock.tryLockExclusive()) << path.toStdString();
        EXPECT_TRUE(lock.fileUnusable()) << path.toStdString();
    }
}

} // namespace
