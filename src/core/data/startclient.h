#pragma once

#include <QList>
#include <QString>
#include <functional>

class TDataModule1;

// The start client of a run: its databases ready before the data module opens
// them, with client 1 as the fall-back. No run ever works in the template data.

// Brings the start client MandantNr to the current database version; builds
// it from the template when it has no databases yet. A start client that
// cannot be built gives way to client 1. False when the program must end (the
// reason has been shown); MandantNr and the path globals name the client the
// run works with.
bool PrepareStartMandant();

// What the user makes of a start client whose database is damaged. The
// damaged file is never changed by the start-up itself.
enum class DamagedClientWay {
    EndProgram,
    TryAgain,    // the client's databases were replaced (a restore): look again
    OtherClient, // start `mandant` instead, built from the template when missing
};
struct DamagedClientChoice {
    DamagedClientWay way = DamagedClientWay::EndProgram;
    int mandant = 0;
};
// Asked with the client and the message naming the file and its damage.
// Without one the message is shown and the start goes on as for a client
// that cannot be built. Returns the previous one.
using DamagedClientHandler = std::function<DamagedClientChoice(int mandant, const QString& why)>;
DamagedClientHandler SetDamagedClientHandler(DamagedClientHandler handler);

// The clients (1 to 4) a start can take in place of the damaged one: every
// other client whose database is not damaged too, also one not built yet.
QList<int> OtherStartClients(int damaged);

// Creates the data module on the start client, falling back to client 1 when
// the start client cannot be opened. False when the program must end.
bool OpenStartMandant(TDataModule1& dm);

// The whole start of the client: PrepareStartMandant, then `open`, which
// builds everything on it up to the activated client (the data module, the
// windows, the login) and is false when the program must end. Damage of the
// client's databases that `open` runs into (an error it raises, or one an
// event handler met meanwhile) is handled as the check's own finding: `close`
// undoes what `open` built, and the user is offered the way out of the
// damaged client (the handler above); after a restore or with another client
// the start begins again. Any other error leaves after `close`. False when
// the program must end.
bool StartMandant(const std::function<bool()>& open, const std::function<void()>& close);
