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

// A master, its rows and how the user is told about them.
struct Owner {
    QString tableObject; // its delete cascade names the rows
    QString file;
    QString numberField;
    QString nobody; // "keinem Objekt"
    QString ofOne;  // "des Objekts"
    QString word;   // "Objekt", in the log
    // What the rows of a table are to the user; a table not named here is
    // named by its file.
    QList<std::pair<QString, QString>> names;
};

const Owner& ownerOf(RowsOwner owner) {
    static const Owner object = {u"TabObjekt"_s,
                                 u"Objekte.DB"_s,
                                 u"O_Nr"_s,
                                 u"keinem Objekt"_s,
                                 u"des Objekts"_s,
                                 u"Objekt"_s,
                                 {
                                     {u"ObjTaet.db"_s, u"Tätigkeiten"_s},
                                     {u"OMieter.DB"_s, u"Mieter"_s},
                                     {u"ObjektND.DB"_s, u"Notdienste"_s},
                                     {u"ORgDef.db"_s, u"Standardrechnungen"_s},
                                     {u"TourObj.db"_s, u"Touren"_s},
                                     {u"TglFTerm.DB"_s, u"Fixtermine"_s},
                                     {u"TermObj.DB"_s, u"Objekt-Termine"_s},
                                     {u"TglObj.DB"_s, u"Tageslisten-Objekte"_s},
                                     {u"TglTaet.DB"_s, u"Tageslisten-Tätigkeiten"_s},
                                 }};
    static const Owner tour = {u"TabTour"_s,
                               u"Touren.DB"_s,
                               u"TO_Nr"_s,
                               u"keiner Tour"_s,
                               u"der Tour"_s,
                               u"Tour"_s,
                               {
                                   {u"TourObj.db"_s, u"Objekte"_s},
                                   {u"TourPers.DB"_s, u"Mitarbeiter"_s},
                                   {u"TglFTerm.DB"_s, u"Fixtermine"_s},
                               }};
    return owner == RowsOwner::Tour ? tour : object;
}

// The steps of the master's delete cascade that remove rows by its number.
// Rows that go through a shared object's own delete rules (a tour's daily
// lists) are the days' record and stay.
std::vector<CascadeStep> numberSteps(const Owner& owner) {
    std::vector<CascadeStep> steps;
    for (const NumberedTableRules& r : MasterTableRules())
        if (r.tableObject == owner.tableObject)
            for (const CascadeStep& step : r.onDelete)
                if (!step.byKey && step.action == CascadeAction::Delete)
                    steps.push_back(step);
    return steps;
}

QSet<int> masterNumbers(const std::shared_ptr<table::Database>& db, const Owner& owner) {
    QSet<int> numbers;
    table::Table masters(db, owner.file);
    masters.setReadFields({owner.numberField});
    masters.open();
    const table::Field& nr = masters.field(owner.numberField);
    for (masters.first(); !masters.eof() && !masters.isEmpty(); masters.next())
        numbers.insert(nr.asIntegerOr(0));
    return numbers;
}

QString nameOf(const Owner& owner, const QString& file) {
    for (const auto& [name, what] : owner.names)
        if (name.compare(file, Qt::CaseInsensitive) == 0)
            return what;
    return {};
}

} // namespace

QList<OrphanRows> RemoveOrphanRows(const std::shared_ptr<table::Database>& db, RowsOwner which) {
    const Owner& owner = ownerOf(which);
    const QSet<int> masters = masterNumbers(db, owner);
    QList<OrphanRows> removed;
    table::Transaction tx(*db);
    for (const CascadeStep& step : numberSteps(owner)) {
        if (!db->exists(step.file))
            continue;
        table::Table rows(db, step.file);
        rows.open();
        table::Field& field = rows.field(step.field);
        QList<table::Bookmark> marks;
        QMap<int, int> counts;
        for (rows.first(); !rows.eof() && !rows.isEmpty(); rows.next()) {
            const int nr = field.asIntegerOr(0);
            if (nr != 0 && !masters.contains(nr)) {
                marks.append(rows.bookmark());
                ++counts[nr];
            }
        }
        for (const table::Bookmark& mark : std::as_const(marks)) {
            rows.gotoBookmark(mark);
            rows.deleteRecord();
        }
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            removed.append({step.file, nameOf(owner, step.file), it.key(), it.value()});
    }
    tx.commit();
    for (const OrphanRows& group : std::as_const(removed))
        WriteLog(u"Einträge ohne %1 entfernt: %2, %1 %3, %4"_s.arg(owner.word, group.file)
                     .arg(group.masterNr)
                     .arg(group.count));
    return removed;
}

QString RemovedOrphanRowsText(RowsOwner which, const QList<OrphanRows>& removed) {
    if (removed.isEmpty())
        return {};
    const Owner& owner = ownerOf(which);
    QStringList lines{
        u"Diese Einträge gehörten zu %1 mehr und wurden entfernt:"_s.arg(owner.nobody)};
    for (const OrphanRows& group : removed) {
        const QString table =
            group.what.isEmpty() ? group.file : group.what + u" ("_s + group.file + u')';
        lines << u"%1 %2 %3: %4"_s.arg(table, owner.ofOne)
                     .arg(group.masterNr)
                     .arg(group.count == 1 ? u"1 Eintrag"_s : u"%1 Einträge"_s.arg(group.count));
    }
    return lines.join(u'\r');
}
