/*
 * Maps an errno value to a German reason line that starts with "Grund: " and adds it to a message
 * on a line of its own; 0 gives no reason and leaves the message as it is.
 */
#include "core/files/filefailure.h"

#include <cerrno>

using namespace Qt::StringLiterals;

QString FileFailureReason(int errorNumber) {
    QString reason;
    switch (errorNumber) {
    case 0:
        return {};
    // EACCES and EPERM share one text, as do ENOSPC and EDQUOT, and ENOENT and ENOTDIR.
    case EACCES:
    case EPERM:
        reason = u"Sie haben keine Berechtigung, in diesem Verzeichnis zu schreiben."_s;
        break;
    case ENOSPC:
    case EDQUOT:
        reason = u"Der Datenträger ist voll."_s;
        break;
    case EFBIG:
        reason = u"Die Datei ist zu groß für den Datenträger."_s;
        break;
    case EROFS:
        reason = u"Der Datenträger ist schreibgeschützt."_s;
        break;
    case ENOENT:
    case ENOTDIR:
        reason = u"Das Verzeichnis ist nicht vorhanden."_s;
        break;
    case EIO:
        reason = u"Der Datenträger meldet einen Schreibfehler."_s;
        break;
    case ENAMETOOLONG:
        reason = u"Der Pfad ist zu lang."_s;
        break;
    default:
        // Any number not listed is given as it is: a number n gives "Grund: Fehlercode n.".
        reason = u"Fehlercode %1."_s.arg(errorNumber);
    }
    return u"Grund: "_s + reason;
}

QString WithFileFailureReason(const QString& message, int errorNumber) {
    const QString reason = FileFailureReason(errorNumber);
    return reason.isEmpty() ? message : message + u'\r' + reason;
}
