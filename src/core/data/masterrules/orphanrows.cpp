#include "core/data/masterrules/orphanrows.h"

#include "core/data/recordrules.h"
#include "core/messages/syslog.h"
#include "platform/table/database.h"
#include "platform/table/table.h"

#include <QMap>
#include <QSet>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The steps of the object's delete cascade that hold its number.
std::vector<CascadeStep> objectNumberSteps() {
    std::vector<CascadeStep> steps;
    for (const NumberedTableRules& r : MasterTableRules())
        if (r.tableObject == u"TabObjekt"_s)
            for (const CascadeStep& step : r.onDelete)
                if (!step.byKey && step.action != CascadeAction::Replace &&
                    step.action != CascadeAction::SetZero)
                    steps.push_back(step);
    return steps;
}

QSet<int> objectNumbers(const std::shared_ptr<table::Database>& db) {
    QSet<int> numbers;
    table::Table objects(db, u"Objekte.DB"_s);
    objects.setReadFields({u"O_Nr"_s});
    objects.open();
    const table::Field& nr = objects.field(u"O_Nr"_s);
    for (objects.first(); !objects.eof() && !objects.isEmpty(); objects.next())
        numbers.insert(nr.asIntegerOr(0));
    return numbers;
}

// What the rows of a table are to the user; empty: the file names them.
QString nameOf(const QString& file) {
    static const QList<std::pair<QString, QString>> names = {
        {u"ObjTaet.db"_s, u"Tätigkeiten"_s},
        {u"OMieter.DB"_s, u"Mieter"_s},
        {u"ObjektND.DB"_s, u"Notdienste"_s},
        {u"ORgDef.db"_s, u"Standardrechnungen"_s},
        {u"TourObj.db"_s, u"Touren"_s},
        {u"TglFTerm.DB"_s, u"Fixtermine"_s},
        {u"TermObj.DB"_s, u"Objekt-Termine"_s},
        {u"TglObj.DB"_s, u"Tageslisten-Objekte"_s},
        {u"TglTaet.DB"_s, u"Tageslisten-Tätigkeiten"_s},
    };
    for (const auto& [name, what] : names)
        if (name.compare(file, Qt::CaseInsensitive) == 0)
            return what;
    return {};
}

} // namespace

QList<OrphanRows> RemoveRowsOfMissingObjects(const std::shared_ptr<table::Database>& db) {
    const QSet<int> objects = objectNumbers(db);
    QList<OrphanRows> removed;
    table::Transaction tx(*db);
    for (const CascadeStep& step : objectNumberSteps()) {
        if (!db->exists(step.file))
            continue;
        table::Table rows(db, step.file);
        rows.open();
        table::Field& field = rows.field(step.field);
        QList<table::Bookmark> marks;
        QMap<int, int> counts;
        for (rows.first(); !rows.eof() && !rows.isEmpty(); rows.next()) {
            const int nr = field.asIntegerOr(0);
            if (nr != 0 && !objects.contains(nr)) {
                marks.append(rows.bookmark());
                ++counts[nr];
            }
        }
        for (const table::Bookmark& mark : std::as_const(marks)) {
            rows.gotoBookmark(mark);
            rows.deleteRecord();
        }
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            removed.append({step.file, nameOf(step.file), it.key(), it.value()});
    }
    tx.commit();
    for (const OrphanRows& group : std::as_const(removed))
        WriteLog(u"Einträge ohne Objekt entfernt: %1, Objekt %2, %3"_s.arg(group.file)
                     .arg(group.objektNr)
                     .arg(group.count));
    return removed;
}

QString RemovedOrphanRowsText(const QList<OrphanRows>& removed) {
    if (removed.isEmpty())
        return {};
    QStringList lines{u"Diese Einträge gehörten zu keinem Objekt mehr und wurden entfernt:"_s};
    for (const OrphanRows& group : removed) {
        const QString table =
            group.what.isEmpty() ? group.file : group.what + u" ("_s + group.file + u')';
        lines << u"%1 des Objekts %2: %3"_s.arg(table)
                     .arg(group.objektNr)
                     .arg(group.count == 1 ? u"1 Eintrag"_s : u"%1 Einträge"_s.arg(group.count));
    }
    return lines.join(u'\r');
}
