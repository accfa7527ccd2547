#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace table {
class Database;
}

// Repairs of a client's stored data run once per client, as steps of its
// upgrade: the name of every step done is kept in the client's database
// (an internal table beside the table definitions), written in the same
// transaction as the step's changes. Opening the client again runs nothing;
// a database built anew by an upgrade, a new client, or a restore of data
// older than a step lacks its name, and the step runs again. So every step
// must find nothing more to do when run a second time.

struct ClientStep {
    // Recorded in the client's database: never changed once shipped. A step
    // whose rule changes gets a new name and runs again.
    QString name;
    // Works on the client's database (alias LumoDB, the data module's table
    // objects built); true when done, false when it must be tried again at
    // the next opening (what it needs is still missing). A DbError is shown
    // and the step tried again next time.
    std::function<bool(const std::shared_ptr<table::Database>& db)> run;
};

// The steps of every client in the order they run. The libraries above the
// data module have steps too: the program installs the one list at start-up
// (InstallClientUpgradeSteps); until then there are none.
void SetClientSteps(QList<ClientStep> steps);
const QList<ClientStep>& ClientSteps();

// The names of the steps the client's database records as done.
QStringList ClientStepsDone(table::Database& db);

// What a running step has to tell the user: shown once its transaction has
// ended (no message box while it is open), and only when it was recorded
// as done.
void TellAfterClientStep(const QString& text);

// Runs every step the database does not record as done, each in a
// transaction of its own together with its record: a step that raises is
// rolled back and shown, and the others still run. When every step is
// recorded this reads one internal row set and writes nothing. Returns the
// names of the steps done now; each is named in the log.
QStringList RunPendingClientSteps(const std::shared_ptr<table::Database>& db);
