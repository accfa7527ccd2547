/*
 * Gives the column layout of each grid view, as captions with widths, where RestWidth takes
 * whatever width is left. The List and Delete views fix the file name at 200, while Writing and
 * Restoring let it stretch. ByteColumn and VersionColumn pad numbers with spaces to 12 and 8
 * characters so they line up under space-padded captions such as "       Bytes".
 */
#include "datasafety/backupobserver.h"

using namespace Qt::StringLiterals;

QList<BackupColumn> BackupViewColumns(BackupView view) {
    switch (view) {
    case BackupView::List:
        // Wide enough for "unvollständig".
        return {{u"Dateiname"_s, 200},
                {u"       Bytes"_s, 120},
                {u"Status"_s, 110},
                {u"Kommentar"_s, RestWidth}};
    case BackupView::Writing:
        return {{u"Dateiname"_s, RestWidth},
                {u"Datei  Bytes"_s, 120},
                {u"Kompr. Bytes"_s, 120},
                {u"Status"_s, 125}};
    case BackupView::Restoring:
        // Wide enough for "BESCHÄDIGT", as in the list for "ohne Ablage".
        return {{u"Dateiname"_s, RestWidth},
                {u"       Bytes"_s, 120},
                {u"Status"_s, 90},
                {u"Kommentar"_s, 200}};
    case BackupView::Delete:
        return {{u"Dateiname"_s, 200},
                {u"       Bytes"_s, 120},
                {u"Löschen"_s, 70},
                {u"Kommentar"_s, RestWidth},
                {u"DB-Vers."_s, 70}};
    }
    return {};
}

QString ByteColumn(qint64 value) {
    // rightJustified without truncation leaves a number longer than 12 digits whole instead of
    // cutting it.
    return QString::number(value).rightJustified(12, u' ');
}

QString VersionColumn(int version) {
    return QString::number(version).rightJustified(8, u' ');
}
