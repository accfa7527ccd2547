#include "core/data/startclient.h"

#include "core/data/clientswitch.h"
#include "core/data/datamodule.h"
#include "core/files/databasefile.h"
#include "core/files/filelookup.h"
#include "core/files/programdirs.h"
#include "core/messages/messages.h"
#include "core/messages/syslog.h"
#include "core/settings/programsettings.h"
#include "core/settings/settingsfiles.h"
#include "core/startup.h"
#include "platform/errors.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

constexpr int kFallbackMandant = 1;

enum class Prepared { Ready, NotBuilt, Damaged, EndProgram };

DamagedClientHandler& damagedClientHandler() {
    static DamagedClientHandler handler;
    return handler;
}

// why: the German reason when the client cannot be used, empty when it
// simply could not be built.
Prepared prepare(int mandant, QString& why) {
    why.clear();
    try {
        MandantNr = mandant;
        BuildStartDirs();
        if (MandantDatabaseExists(mandant))
            return CheckDatabaseVersion() ? Prepared::Ready : Prepared::EndProgram;
        // A client without databases has version 0: the upgrade builds them.
        NewClientLayouts = FindFileIgnoringCase(QrfdDir, u"ORM10001.QFD"_s).isEmpty();
        DbVersion = ReadDbVersion();
        return BuildNewMandant(mandant) ? Prepared::Ready : Prepared::NotBuilt;
    } catch (const DamagedDatabaseError& error) {
        why = error.message();
        return Prepared::Damaged;
    } catch (const DbError& error) {
        // A damaged database: named, never built anew.
        why = error.message();
        return Prepared::NotBuilt;
    }
}

QString notBuiltText(int mandant) {
    return u"Mandant "_s + QString::number(mandant) + u" konnte nicht angelegt werden!"_s;
}

// Tells that client 1 takes the place of a start client that failed (why:
// the first line of the message); false, after saying that the program
// cannot work, when client 1 itself failed.
bool giveWayToClientOne(int failed, const QString& why) {
    if (failed == kFallbackMandant) {
        ShowError(why + u"\rDas Programm ist NICHT betriebsbereit!"_s);
        return false;
    }
    WriteLog(u"Mandant "_s + QString::number(failed) + u": ERROR START"_s);
    // The start-up made the client's directories; left empty, they go again.
    for (const QString& dir : MandantOwnDirs(failed))
        QDir().rmdir(dir);
    ShowError(why + u"\rEs wird mit Mandant 1 gearbeitet."_s);
    return true;
}

// Client 1 in place of a start client that failed; false when that fails too.
bool fallBack(int failed, const QString& why) {
    if (!giveWayToClientOne(failed, why))
        return false;
    QString fallbackWhy;
    switch (prepare(kFallbackMandant, fallbackWhy)) {
    case Prepared::Ready:
        return true;
    case Prepared::NotBuilt:
    case Prepared::Damaged:
        ShowError((fallbackWhy.isEmpty() ? notBuiltText(kFallbackMandant) : fallbackWhy) +
                  u"\rDas Programm ist NICHT betriebsbereit!"_s);
        return false;
    case Prepared::EndProgram:
        return false;
    }
    return false;
}

// The user's way out of the damaged client `start`: true with `start` the
// client to try (the same after a restore, or another one), false for the end.
bool offerWayOut(int& start, const QString& why) {
    const DamagedClientChoice choice = damagedClientHandler()(start, why);
    if (choice.way == DamagedClientWay::TryAgain)
        return true;
    if (choice.way == DamagedClientWay::OtherClient &&
        OtherStartClients(start).contains(choice.mandant)) {
        WriteLog(u"Mandant "_s + QString::number(start) + u": DAMAGED, START "_s +
                 QString::number(choice.mandant));
        start = choice.mandant;
        return true;
    }
    return false;
}

} // namespace

bool PrepareStartMandant() {
    int start = MandantNr;
    for (;;) {
        QString why;
        switch (prepare(start, why)) {
        case Prepared::Ready:
            return true;
        case Prepared::EndProgram:
            return false;
        case Prepared::Damaged:
            if (damagedClientHandler()) {
                if (!offerWayOut(start, why))
                    return false;
                continue;
            }
            break;
        case Prepared::NotBuilt:
            break;
        }
        // Client 1 next, which may be damaged as well and then offers its own way out.
        if (!giveWayToClientOne(start, why.isEmpty() ? notBuiltText(start) : why))
            return false;
        start = kFallbackMandant;
    }
}

DamagedClientHandler SetDamagedClientHandler(DamagedClientHandler handler) {
    DamagedClientHandler previous = std::move(damagedClientHandler());
    damagedClientHandler() = std::move(handler);
    return previous;
}

QList<int> OtherStartClients(int damaged) {
    QList<int> clients;
    for (int mandant = 1; mandant <= 4; ++mandant)
        if (mandant != damaged && InspectDatabaseFile(GetMandantDataDir(mandant), false).state !=
                                      DatabaseFileState::Damaged)
            clients.append(mandant);
    return clients;
}

bool OpenStartMandant(TDataModule1& dm) {
    try {
        dm.DataModuleCreate();
        return true;
    } catch (const ProgramEndRequested&) {
        // The reason has been shown; client 1 is tried once.
    }
    dm.CloseDatabases();
    const QString why = u"Mandant "_s + QString::number(MandantNr).rightJustified(4, u'0') +
                        u" kann nicht aktiviert werden"_s;
    if (!fallBack(MandantNr, why))
        return false;
    try {
        dm.DataModuleCreate();
        return true;
    } catch (const ProgramEndRequested&) {
        return false;
    }
}

bool StartMandant(const std::function<bool()>& open, const std::function<void()>& close) {
    for (;;) {
        if (!PrepareStartMandant())
            return false;
        QString met;
        {
            const StartDamageWatch watch;
            try {
                if (!open()) {
                    close();
                    return false;
                }
            } catch (const DbError& error) {
                if (!IsDatabaseDamage(error)) {
                    close();
                    throw;
                }
                met = error.message();
            } catch (...) {
                close();
                throw;
            }
            if (met.isEmpty())
                met = watch.met();
        }
        if (met.isEmpty())
            return true;
        // The client's files are free again before they are checked or restored.
        close();
        WriteLog(u"Mandant "_s + QString::number(MandantNr) + u": DAMAGE MET AT START"_s);
        const QString why = ClientDamageMessage(met);
        int start = MandantNr;
        if (!damagedClientHandler()) {
            ShowError(why + u"\rDas Programm ist NICHT betriebsbereit!"_s);
            return false;
        }
        if (!offerWayOut(start, why))
            return false;
        MandantNr = start;
    }
}
