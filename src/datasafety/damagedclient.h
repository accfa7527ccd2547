#pragma once

#include "core/data/startclient.h"

#include <QList>
#include <QString>
#include <functional>

// The way out of a start client whose database is damaged, offered by the
// start-up right where it finds the damage: a restore of one of that
// client's backups (the backup dialog's restore page, after a login of a
// user with the restore right), the start of another client, or the end.
// The damaged file itself is changed only by a restore the user starts.

enum class DamagedClientOffer { Restore, OtherClient, EndProgram };

struct DamagedClientAnswer {
    DamagedClientOffer offer = DamagedClientOffer::EndProgram;
    int mandant = 0; // OtherClient: the client chosen
};

// The window of the choice and the login, installed by the program; tests
// install scripted ones.
struct DamagedClientWindows {
    // Shows why (the file and its damage) with the choices; others are the
    // clients the start can take instead (OtherStartClients).
    std::function<DamagedClientAnswer(int mandant, const QString& why, const QList<int>& others)>
        choose;
    // The login before the first restore; false when the user gave up.
    // Empty: the user is logged in already.
    std::function<bool()> login;
};
DamagedClientWindows& DamagedClientWindowsRegistry();

// The start-up's handler of a damaged start client (SetDamagedClientHandler).
// Without a window the message is shown and the program ends.
DamagedClientChoice OfferWayOutOfDamagedClient(int mandant, const QString& why);

// The line a choice list shows for a client: its caption, and that it is
// built anew when it has no database yet.
QString StartClientChoiceText(int mandant);
