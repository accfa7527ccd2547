/*
 * Tests the listing of backup archives in a folder. The fixture writes archive files, either a
 * lone header record or a real backup cut to some length, and lists them through a recording
 * observer. Each folder is listed twice: once for the plain list and once for the delete view. The
 * tests compare the returned count, the view and the recorded rows, then check the views' column
 * layout and the stable sort of archive rows.
 */
#include "archivefixture.h"
#include "datasafety/archiveformat.h"
#include "datasafety/archivelister.h"

#include <QFile>

using backuptest::ArchiveTest;
using backuptest::RecordingObserver;
using namespace Qt::StringLiterals;

namespace {

class ArchiveListerTest : public ArchiveTest {
protected:
    // A header-only archive file of a version and comment.
    void archive(const QString& name, int version, const QString& comment) {
        // The version goes both into the encoded info text and into the header's database version
        // field.
        TheaderRec info;
        info.fileName = MakeArchiveInfo(version, comment);
        info.dbVersion = quint8(version);
        // The header record plus 16 filler bytes gives the 100-byte size that the rows show.
        writeFile(dir(u"backup"_s), name, EncodeHeaderRecord(info) + QByteArray(16, 'z'));
    }
    int list(bool deleteMode) {
        // Rows are cleared first, so each call's rows stand alone and the second listing does not
        // append to the first.
        observer.rows.clear();
        // Only names ending in .CCB match, so the .CCL archive never appears in either view.
        return ListBackupArchives(root(u"backup"_s) + u"/*.CCB"_s, deleteMode, observer);
    }
    RecordingObserver observer;
};

} // namespace

TEST_F(ArchiveListerTest, RowsOfTheListAndTheDeleteView) {
    archive(u"FB08.12.2026v000.CCB"_s, 240, u"Vor Restauration um 10:15 Uhr"_s);
    archive(u"FB07.12.2026v003.CCB"_s, 230, u"alt"_s);
    archive(u"FB07.12.2026v000.CCL"_s, 240, u"andere Art"_s);
    // 83 bytes of filler are not a header this lister accepts, so this file shows in neither view.
    writeFile(root(u"backup"_s), u"FB06.12.2026v000.CCB"_s, QByteArray(83, 'k'));

    // The plain list keeps only the version-240 archive; the version-230 one is left out of it.
    EXPECT_EQ(list(false), 1);
    EXPECT_EQ(observer.view, BackupView::List);
    EXPECT_EQ(observer.rows, (QList<QStringList>{{u"FB08.12.2026v000.CCB"_s, u"         100"_s,
                                                  u"OK"_s, u"Vor Restauration um 10:15 Uhr"_s}}));

    // The delete view shows both readable .CCB archives, oldest first, marked "Nein", with the
    // version as a fifth column.
    EXPECT_EQ(list(true), 2);
    EXPECT_EQ(observer.view, BackupView::Delete);
    EXPECT_EQ(observer.rows,
              (QList<QStringList>{{u"FB07.12.2026v003.CCB"_s, u"         100"_s, u"Nein"_s,
                                   u"alt"_s, u"     230"_s},
                                  {u"FB08.12.2026v000.CCB"_s, u"         100"_s, u"Nein"_s,
                                   u"Vor Restauration um 10:15 Uhr"_s, u"     240"_s}}));
}

// An archive that ends before the end its header announces (a copy or a
// transfer cut off) is listed so, where the restore would refuse it; one
// that holds all its header announces is "OK". The delete list keeps its
// marks for every archive.
TEST_F(ArchiveListerTest, AnArchiveCutOffIsListedAsIncomplete) {
    const QString source = dir(u"quelle"_s);
    for (const auto& [name, bytes] : backuptest::MixedFiles().asKeyValueRange())
        writeFile(source, name, bytes);
    const QString written = backup(source, dir(u"backup"_s), u"CCB"_s);
    ASSERT_FALSE(written.isEmpty());
    const QByteArray whole = readBytes(written);
    ASSERT_TRUE(QFile::remove(written));
    // A header of six records: record 0 plus one record per file of MixedFiles.
    const qint64 headerEnd = 6 * ArchiveRecordSize; // record 0 and five files
    ASSERT_GT(whole.size(), 1000);
    const struct {
        const char16_t* name;
        qint64 length;
        QString status;
    } cases[] = {
        {u"FB01.01.2027v000.CCB", whole.size(), u"OK"_s},
        {u"FB01.01.2027v001.CCB", whole.size() - 1, CutArchiveStatus()}, // the last byte
        {u"FB01.01.2027v002.CCB", 1000, CutArchiveStatus()},             // within the streams
        {u"FB01.01.2027v003.CCB", headerEnd, CutArchiveStatus()},        // every stream
        {u"FB01.01.2027v004.CCB", headerEnd - 1, CutArchiveStatus()},    // within the header
    };
    QMap<QString, QString> expected;
    for (const auto& c : cases) {
        writeFile(root(u"backup"_s), QString::fromUtf16(c.name), whole.left(c.length));
        expected.insert(QString::fromUtf16(c.name), c.status);
    }
    // Maps each row's name column to its status column, so the check does not depend on row order.
    const auto statuses = [this] {
        QMap<QString, QString> status;
        for (const QStringList& row : observer.rows)
            status.insert(row.value(0), row.value(2));
        return status;
    };
    EXPECT_EQ(list(false), 5);
    EXPECT_EQ(statuses(), expected);
    // Whatever the length, every archive still gets a delete row with the mark "Nein".
    EXPECT_EQ(list(true), 5);
    for (const QString& status : statuses())
        EXPECT_EQ(status, u"Nein"_s);
}

TEST_F(ArchiveListerTest, ViewColumnsAddUpToTheirHeadings) {
    const QList<BackupColumn> list = BackupViewColumns(BackupView::Delete);
    ASSERT_EQ(list.size(), 5);
    EXPECT_EQ(list[1].heading, u"       Bytes");
    // In the delete view, the comment column takes the rest width; in the writing view it is a
    // fixed 125.
    EXPECT_EQ(list[3].width, RestWidth);
    EXPECT_EQ(list[4].heading, u"DB-Vers.");
    EXPECT_EQ(BackupViewColumns(BackupView::Writing)[3].width, 125);
}

// The key is the date in the name, not plain text order, so FB01.01.2027 sorts newest. The two
// v003 rows share a key, so a stays before c in both directions.
TEST(ArchiveRows, SortNewestOrOldestFirstKeepingEqualKeys) {
    QList<QStringList> rows{{u"FB07.12.2026v003.CCB"_s, u"a"_s},
                            {u"FB08.12.2026v000.CCB"_s, u"b"_s},
                            {u"FB07.12.2026v003.CCB"_s, u"c"_s},
                            {u"FB01.01.2027v000.CCB"_s, u"d"_s}};
    SortArchiveRows(rows, true);
    QStringList order;
    for (const QStringList& row : rows)
        order << row[1];
    EXPECT_EQ(order, (QStringList{u"d"_s, u"b"_s, u"a"_s, u"c"_s}));
    SortArchiveRows(rows, false);
    order.clear();
    for (const QStringList& row : rows)
        order << row[1];
    EXPECT_EQ(order, (QStringList{u"a"_s, u"c"_s, u"b"_s, u"d"_s}));
}
