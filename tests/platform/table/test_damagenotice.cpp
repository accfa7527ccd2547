#include "platform/table/damagenotice.h"
#include "platform/table/tableerror.h"
#include "tablefixture.h"

#include <QDir>
#include <QFile>

using table::TableError;

// The program keeps which databases to check at the next start from the
// notice: every refusal of a damaged file reaches it with the file, before
// any caller can catch the error; a sound file tells nothing.
TEST_F(TableTest, EveryDamagedFileIsNoticedBeforeTheErrorIsRaised) {
    QStringList noticed;
    const table::DamageNotice previous =
        table::SetDamageNotice([&](const QString& file) { noticed << file; });

    QTemporaryDir broken;
    const QString file = table::Database::fileIn(broken.path());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    try {
        table::Database::open(broken.path());
        ADD_FAILURE() << "a file that is no database opened";
    } catch (const TableError& e) {
        EXPECT_EQ(e.kind(), TableError::Damaged);
    }

    table::Table t(db, "Kunden");
    t.open();
    EXPECT_EQ(t.recordCount(), 0);
    table::SetDamageNotice(previous);
    ASSERT_EQ(noticed.size(), 1) << noticed.join(u" | ").toStdString();
    EXPECT_EQ(QDir::cleanPath(noticed.first()), QDir::cleanPath(file));
}
