/*
 * Gives each test a fresh pair of client databases. templateRoot builds a working and an archive
 * database once per process from the built-in schemas. SetUp copies their files into the test's
 * temporary directory, points the path globals and the LumoDB and AblageDB aliases at the copies,
 * and installs the recording presenter. TearDown undoes these steps in reverse order. The helpers
 * open cursors, append rows with row owners and references suspended, compute the next free key
 * and read the log file.
 */
#include "clientdbfixture.h"

#include "core/files/programdirs.h"
#include "dbstructure/tablecreator.h"
#include "dbstructure/tableschemas.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "platform/table/values.h"

#include <QDir>
#include <QFile>

namespace datatest {

namespace {

// Creates every table of the chosen database in the schema's creation order. It fills default rows
// for each step, except for steps whose rows are copied.
void buildDatabase(const QString& dir, dbstructure::Database which) {
    const auto& schemas = dbstructure::TableSchemas::builtIn();
    table::Database::Options options;
    options.syncToDisk = false;
    auto db = table::Database::open(dir, options);
    for (const dbstructure::CreationStep& step : schemas.creationOrder(which)) {
        dbstructure::CreateTable(*db, step.table, false, schemas);
        if (step.rows != dbstructure::RowsRule::Copy &&
            step.rows != dbstructure::RowsRule::CopyWithFillIn)
            dbstructure::FillDefaults(*db, step.table, schemas);
    }
}

// The pair of new databases, built once per test program.
const QString& templateRoot() {
    static QTemporaryDir dir;
    // The lambda runs only on the first call, because function-local statics are initialized once.
    // The temporary directory then lasts until the program ends, and every test copies from it.
    static const bool built = [] {
        QDir().mkpath(dir.filePath(QStringLiteral("data")));
        QDir().mkpath(dir.filePath(QStringLiteral("ablage")));
        buildDatabase(dir.filePath(QStringLiteral("data")), dbstructure::Database::Client);
        buildDatabase(dir.filePath(QStringLiteral("ablage")), dbstructure::Database::Archive);
        return true;
    }();
    Q_UNUSED(built);
    static const QString root = dir.path();
    return root;
}

void copyDatabase(const QString& from, const QString& to) {
    QDir().mkpath(to);
    // QFile::copy does not overwrite an existing file. A failed assertion here ends only this
    // helper, and SetUp goes on.
    ASSERT_TRUE(QFile::copy(table::Database::fileIn(from), table::Database::fileIn(to)));
}

} // namespace

void ClientDbFixture::SetUp() {
    ASSERT_TRUE(m_root.isValid());
    const QString tpl = templateRoot();
    // The five globals are saved by index, and TearDown restores them by the same indices.
    m_saved[0] = DataDir;
    m_saved[1] = AblageDir;
    m_saved[2] = NetDir;
    m_saved[3] = TemplateDataDir;
    m_saved[4] = LogFileName;
    DataDir = path(QStringLiteral("Data0001/"));
    AblageDir = path(QStringLiteral("Ablg0001/"));
    NetDir = path(QStringLiteral("Netdir/"));
    TemplateDataDir = path(QStringLiteral("Data0000/"));
    LogFileName = path(QStringLiteral("Syslog.txt"));
    QDir().mkpath(NetDir);
    QDir().mkpath(TemplateDataDir);
    copyDatabase(tpl + QStringLiteral("/data"), DataDir);
    copyDatabase(tpl + QStringLiteral("/ablage"), AblageDir);
    table::aliases::define(QStringLiteral("LumoDB"), DataDir);
    table::aliases::define(QStringLiteral("AblageDB"), AblageDir);
    m_previousPresenter = SetMessagePresenter(&presenter);
}

void ClientDbFixture::TearDown() {
    SetMessagePresenter(m_previousPresenter);
    table::aliases::remove(QStringLiteral("LumoDB"));
    table::aliases::remove(QStringLiteral("AblageDB"));
    DataDir = m_saved[0];
    AblageDir = m_saved[1];
    NetDir = m_saved[2];
    TemplateDataDir = m_saved[3];
    LogFileName = m_saved[4];
}

std::unique_ptr<table::Table> ClientDbFixture::open(const QString& tableName,
                                                    const QString& alias) {
    auto t = std::make_unique<table::Table>(table::aliases::database(alias), tableName);
    t->open();
    return t;
}

void ClientDbFixture::addRow(const QString& tableName,
                             const QList<std::pair<QString, QVariant>>& values,
                             const QString& alias) {
    // Held for the whole call, so the post runs with row owners and references cleared.
    const RowOwnersSuspended asStored;
    auto t = open(tableName, alias);
    t->append();
    for (const auto& [field, value] : values)
        t->field(field).setValue(value);
    t->post();
}

int ClientDbFixture::keyAfterLargest(const QString& tableName, const QString& keyField,
                                     const QString& alias) {
    // coalesce turns the max of an empty table into 0, so an empty table gives 1, and a table
    // whose largest key is 41 gives 42.
    return table::aliases::database(alias)
               ->selectValue(
                   QStringLiteral("SELECT coalesce(max(%1), 0) FROM %2")
                       .arg(table::quoted(keyField), table::quoted(table::physicalName(tableName))))
               .toInt() +
           1;
}

QString ClientDbFixture::logText() const {
    QFile f(LogFileName);
    // A missing or unreadable log reads as an empty string.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.readAll());
}

} // namespace datatest
