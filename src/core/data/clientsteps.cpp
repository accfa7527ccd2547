/*
 * Holds the program-wide list of client upgrade steps and runs, on one client's database, those
 * not yet recorded there. A step's name is written into an internal table inside the same
 * transaction as its changes, so a rolled-back step leaves no record and runs again at the next
 * opening. Texts a step queues through TellAfterClientStep wait in a process-wide list. They are
 * shown after the step's transaction has ended, and only for a step just recorded.
 */
#include "core/data/clientsteps.h"

#include "core/files/databasefile.h"
#include "core/messages/messages.h"
#include "core/messages/syslog.h"
#include "platform/errors.h"
#include "platform/table/backend.h"
#include "platform/table/database.h"

#include <QDateTime>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Internal like the table definitions: the table layer, the data export and
// the reorganisation do not see it, the database file carries it along.
const QString kStepsTable = u"_domvera_steps"_s;

QList<ClientStep>& installedSteps() {
    // A function-local static, filled by SetClientSteps and empty until then.
    static QList<ClientStep> steps;
    return steps;
}

// What the running step asked to tell.
QStringList& toldByStep() {
    static QStringList told;
    return told;
}

// Checked before reading, so that reading the record never creates the table. Only recordDone
// creates it, on its first write.
bool hasStepsTable(table::Database& db) {
    table::StatementUse s(
        db.connection().cached(u"SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"_s));
    s->bind(1, kStepsTable);
    return s->step();
}

void recordDone(table::Database& db, const QString& name) {
    // The table is created inside the running step's transaction. NOCASE on the key matches the
    // case-insensitive lookup in RunPendingClientSteps, and INSERT OR REPLACE keeps one row per
    // name while refreshing its time.
    db.connection().exec(
        u"CREATE TABLE IF NOT EXISTS %1(name TEXT PRIMARY KEY COLLATE NOCASE, done TEXT)"_s.arg(
            kStepsTable));
    table::StatementUse s(db.connection().cached(
        u"INSERT OR REPLACE INTO %1(name, done) VALUES(?, ?)"_s.arg(kStepsTable)));
    s->bind(1, name);
    s->bind(2, QDateTime::currentDateTime().toString(Qt::ISODate));
    s->step();
}

} // namespace

void SetClientSteps(QList<ClientStep> steps) {
    installedSteps() = std::move(steps);
}

const QList<ClientStep>& ClientSteps() {
    return installedSteps();
}

void TellAfterClientStep(const QString& text) {
    toldByStep().append(text);
}

QStringList ClientStepsDone(table::Database& db) {
    QStringList names;
    if (!hasStepsTable(db))
        return names;
    table::StatementUse s(
        db.connection().cached(u"SELECT name FROM %1 ORDER BY rowid"_s.arg(kStepsTable)));
    while (s->step())
        names.append(s->text(0));
    return names;
}

QStringList RunPendingClientSteps(const std::shared_ptr<table::Database>& db) {
    // A copy, so the loop runs over the list as it was when the run started.
    const QList<ClientStep> steps = installedSteps();
    if (steps.isEmpty())
        return {};
    const QStringList recorded = ClientStepsDone(*db);
    QStringList doneNow;
    for (const ClientStep& step : steps) {
        if (recorded.contains(step.name, Qt::CaseInsensitive))
            continue;
        QString failure;
        // Cleared before each step, so one step's texts never reach another's messages.
        toldByStep().clear();
        try {
            table::Transaction tx(*db);
            // A step that returns false still has its changes committed, but gets no record, so it
            // runs again at the next opening.
            if (step.run(db)) {
                recordDone(*db, step.name);
                doneNow << step.name;
            }
            tx.commit();
        } catch (const DbError& error) {
            // Damage of the database is the opening's to handle as a whole.
            if (IsDatabaseDamage(error))
                throw;
            failure = error.message();
        }
        // Told once the step's transaction is rolled back; the next opening
        // tries it again.
        if (!failure.isEmpty()) {
            WriteLog(u"Mandantendaten: Schritt \"%1\" nicht ausgeführt"_s.arg(step.name));
            ShowError(failure);
        } else if (doneNow.contains(step.name)) {
            WriteLog(u"Mandantendaten: Schritt \"%1\" ausgeführt"_s.arg(step.name));
            // The texts are taken out while the list is left empty, then shown one by one.
            for (const QString& text : std::exchange(toldByStep(), {}))
                ShowInfo(text);
        }
        // Texts of a step that failed or returned false are dropped here unseen.
        toldByStep().clear();
    }
    return doneNow;
}
