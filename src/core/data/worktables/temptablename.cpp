#include "core/data/worktables/temptablename.h"

#include "core/files/programdirs.h"
#include "platform/table/database.h"

#include <QFileInfo>

QString GetTempTableName(const QString& extension) {
    // The work tables live in the client database, whose directory holds the
    // files of the same names (exports, older work files): both must be free.
    const std::shared_ptr<table::Database> db = table::aliases::database(QStringLiteral("LumoDB"));
    for (qint64 number = 0;; ++number) {
        const QString name = QStringLiteral("Tmppr%1").arg(number, 3, 10, QLatin1Char('0'));
        if (!QFileInfo::exists(DataDir + name + extension) && !db->exists(name))
            return name;
    }
}

bool IsWorkTableName(const QString& name) {
    // Asked for every write of a restricted user: no pattern to compile.
    const QStringView stem =
        QStringView(name).chopped(name.endsWith(QLatin1String(".db"), Qt::CaseInsensitive) ? 3 : 0);
    if (stem.size() <= 5 || !stem.startsWith(QLatin1String("Tmppr"), Qt::CaseInsensitive))
        return false;
    for (const QChar c : stem.mid(5))
        if (!c.isDigit())
            return false;
    return true;
}
