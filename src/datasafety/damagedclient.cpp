#include "datasafety/damagedclient.h"

#include "core/data/clientswitch.h"
#include "core/files/databasefile.h"
#include "core/files/filehelpers.h"
#include "core/files/programdirs.h"
#include "core/messages/messages.h"
#include "core/messages/syslog.h"
#include "datasafety/backupentries.h"
#include "datasafety/datasafety.h"
#include "platform/errors.h"
#include "platform/table/database.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// Whether the two files hold the same bytes.
bool sameBytes(const QString& a, const QString& b) {
    QFile fa(a);
    QFile fb(b);
    if (fa.size() != fb.size() || !fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    constexpr qint64 kBlock = 1 << 20;
    while (!fa.atEnd())
        if (fa.read(kBlock) != fb.read(kBlock))
            return false;
    return true;
}

// The copies of damaged databases kept for a restore: all of them, and
// those this restore made (which go again when it does not go through).
struct DamagedCopies {
    QStringList kept;
    QStringList made;
};

// The restore replaces the damaged files, and a backup cannot read them:
// a copy of each stays in the client's backup directory for whoever wants
// to look into it. One copy per damage: a copy an earlier attempt left of
// the same file is kept and taken, and a new one never takes an earlier
// one's name. Raises when one cannot be made; nothing is restored then.
DamagedCopies keepDamagedCopies() {
    DamagedCopies copies;
    const QString stamp = QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss"_s);
    for (const QString& dir : {DataDir, AblageDir}) {
        if (InspectDatabaseFile(dir, true).state != DatabaseFileState::Damaged)
            continue;
        const QString file = table::Database::fileIn(dir);
        const QString base = QFileInfo(QDir::cleanPath(dir)).fileName() + u"-beschaedigt-"_s;
        const QDir backups(BackupDir);
        QString earlier;
        for (const QString& name : backups.entryList({base + u"*.sqlite"_s}, QDir::Files))
            if (sameBytes(file, backups.filePath(name)))
                earlier = backups.filePath(name);
        if (!earlier.isEmpty()) {
            copies.kept.append(earlier);
            continue;
        }
        QString copy = backups.filePath(base + stamp + u".sqlite"_s);
        for (int n = 2; QFileInfo::exists(copy); ++n)
            copy = backups.filePath(base + stamp + u'-' + QString::number(n) + u".sqlite"_s);
        if (!EnsureDirectory(BackupDir) || !CopyFileKeepDate(file, copy)) {
            for (const QString& made : copies.made)
                QFile::remove(made);
            throw DbError(u"Die beschädigte Datei\r"_s + QDir::toNativeSeparators(file) +
                          u"\rkann nicht nach\r"_s + QDir::toNativeSeparators(copy) +
                          u"\rkopiert werden. Die Wiederherstellung wird nicht gestartet."_s);
        }
        copies.kept.append(copy);
        copies.made.append(copy);
    }
    return copies;
}

} // namespace

DamagedClientWindows& DamagedClientWindowsRegistry() {
    static DamagedClientWindows windows;
    return windows;
}

QString StartClientChoiceText(int mandant) {
    QString text = MandantCaptions().value(mandant, u"Mandant "_s + QString::number(mandant));
    if (!MandantDatabaseExists(mandant))
        text += u" (wird neu angelegt)"_s;
    return text;
}

DamagedClientChoice OfferWayOutOfDamagedClient(int mandant, const QString& why) {
    WriteLog(u"Mandant "_s + QString::number(mandant) + u": DATABASE DAMAGED"_s);
    const DamagedClientWindows& windows = DamagedClientWindowsRegistry();
    if (!windows.choose) {
        ShowError(why + u"\rDas Programm ist NICHT betriebsbereit!"_s);
        return {};
    }
    bool loggedIn = !windows.login;
    for (;;) {
        const DamagedClientAnswer answer = windows.choose(mandant, why, OtherStartClients(mandant));
        switch (answer.offer) {
        case DamagedClientOffer::EndProgram:
            return {};
        case DamagedClientOffer::OtherClient:
            return {DamagedClientWay::OtherClient, answer.mandant};
        case DamagedClientOffer::Restore:
            break;
        }
        if (!loggedIn) {
            if (!windows.login())
                continue;
            loggedIn = true;
        }
        if (!CheckBackupRights(BackupKind::Databases, LocalRestore))
            continue;
        // The dialog and the restore report their own refusals; the choice
        // comes again until a restore went through.
        DamagedCopies copies;
        SetBackupResult(1);
        try {
            copies = keepDamagedCopies();
            RestoreDatabases(LocalRestore);
        } catch (const DbError& error) {
            ShowError(error.message());
        }
        if (GetBackupResult() == 0) {
            WriteLog(u"Mandant "_s + QString::number(mandant) + u": RESTORED AT START"_s);
            if (!copies.kept.isEmpty())
                ShowInfo(u"Die beschädigte Datenbank ist aufbewahrt unter\r"_s +
                         QDir::toNativeSeparators(copies.kept.join(u'\r')));
            return {DamagedClientWay::TryAgain, mandant};
        }
        // Nothing replaced: the damaged files are where they were.
        for (const QString& copy : copies.made)
            QFile::remove(copy);
    }
}
