/*
 * Reads the rubric names once, then walks every cost type inside one transaction. A rubric number
 * outside 1 to 4 becomes 4, and A_Rubrikname takes the rubric table's name wherever it differs.
 * The log line and the returned count cover only moved rows, not rows that were just renamed.
 */
#include "dbstructure/costtyperubrics.h"

#include "core/messages/syslog.h"
#include "platform/table/database.h"
#include "platform/table/field.h"
#include "platform/table/table.h"

#include <QHash>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace dbstructure {
namespace {

const QString kCostTypes = u"Kostart.DB"_s;
const QString kRubrics = u"Rubrik.db"_s;
constexpr int kOtherRubric = 4;

// A null field reads as 0, which the range check treats as outside, so a cost type without a
// rubric moves to rubric 4.
int intOf(table::Table& t, const QString& field) {
    const table::Field& f = t.field(field);
    return f.isNull() ? 0 : f.asInteger();
}

// R_Text by R_Nr.
QHash<int, QString> rubricNames(const std::shared_ptr<table::Database>& db) {
    QHash<int, QString> names;
    // Without a rubric table the map stays empty: rows in range are left alone and moved rows are
    // named Sonstiges.
    if (!db->exists(kRubrics))
        return names;
    table::Table rubrics(db, kRubrics);
    rubrics.open();
    for (rubrics.first(); !rubrics.eof(); rubrics.next())
        names.insert(intOf(rubrics, u"R_Nr"_s), rubrics.field(u"R_Text"_s).asString());
    return names;
}

} // namespace

int MoveCostTypesIntoRubrics(const std::shared_ptr<table::Database>& db) {
    if (!db->exists(kCostTypes))
        return 0;
    const QHash<int, QString> names = rubricNames(db);
    const QString otherName = names.value(kOtherRubric, u"Sonstiges"_s);
    QStringList moved;
    {
        table::Transaction tx(*db);
        table::Table costTypes(db, kCostTypes);
        costTypes.open();
        for (costTypes.first(); !costTypes.eof(); costTypes.next()) {
            const int rubric = intOf(costTypes, u"A_RubrikNr"_s);
            const bool outside = rubric < 1 || rubric > kOtherRubric;
            const QString name = outside ? otherName : names.value(rubric);
            const QString stored = costTypes.field(u"A_Rubrikname"_s).asString();
            // A row in range is skipped when its rubric has no name or already carries it, for
            // example rubric 2 whose stored name equals R_Text of row 2.
            if (!outside && (name.isEmpty() || name == stored))
                continue;
            costTypes.edit();
            if (outside) {
                costTypes.field(u"A_RubrikNr"_s).setValue(kOtherRubric);
                moved << QString::number(intOf(costTypes, u"A_Nr"_s));
            }
            costTypes.field(u"A_Rubrikname"_s).setValue(name);
            costTypes.post();
        }
        tx.commit();
    }
    // Reached only after the commit has run; an exception inside the block skips the log line.
    if (!moved.isEmpty())
        WriteLog(u"Kostenarten %1: Rubrik außerhalb 1 bis 4, nach Rubrik 4 \"%2\" verschoben"_s.arg(
            moved.join(u", "_s), otherName));
    return int(moved.size());
}

} // namespace dbstructure
