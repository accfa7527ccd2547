/*
 * Finds, in two queries, the employees without a calculation price and then the months in which
 * they have hours priced at 0, and turns each employee-month into a notice text.
 * UnpricedTimeNotices remembers which pairs were already told, with one shared instance per
 * program run.
 */
#include "operations/unpricedtime.h"

#include "core/values/money.h"
#include "platform/table/database.h"
#include "platform/table/query.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace {

// Dates enter the SQL text as quoted literals in day.month.year form.
QString sqlDate(const QDate& d) {
    return u'\'' + d.toString(u"dd.MM.yyyy"_s) + u'\'';
}

} // namespace

QList<UnpricedEmployeeMonth> UnpricedTime(const std::shared_ptr<table::Database>& db,
                                          const QDate& from, const QDate& to, int persNr) {
    QList<UnpricedEmployeeMonth> found;
    // An invalid or reversed range yields no entries, without any query.
    if (!from.isValid() || !to.isValid() || from > to)
        return found;
    QHash<int, QString> unpriced;
    {
        QString sql = u"SELECT P_Nr, P_Match, P_Name1 FROM Personal.DB WHERE "
                      u"(P_Selbstkostenpreis IS NULL OR P_Selbstkostenpreis = 0)"_s;
        if (persNr != 0)
            sql += u" AND P_Nr = "_s + QString::number(persNr);
        table::Query q(db, sql);
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            const QString match = q.value(1).toString().trimmed();
            unpriced.insert(q.value(0).toInt(),
                            match.isEmpty() ? q.value(2).toString().trimmed() : match);
        }
    }
    // With no employee lacking a price, the time records need not be read.
    if (unpriced.isEmpty())
        return found;
    QString sql = u"SELECT Z_PersNr, Z_Datum FROM Zeiterf.DB WHERE Z_Datum >= "_s + sqlDate(from) +
                  u" AND Z_Datum <= "_s + sqlDate(to) +
                  u" AND Z_Stunden > 0 AND (Z_EkPreis IS NULL OR Z_EkPreis = 0)"_s;
    if (persNr != 0)
        sql += u" AND Z_PersNr = "_s + QString::number(persNr);
    // Ordered by employee and date, so the result lists each employee's months in order; rows of
    // employees that have a price are skipped below.
    table::Query q(db, sql + u" ORDER BY Z_PersNr, Z_Datum"_s);
    q.open();
    QSet<std::pair<int, QDate>> seen;
    for (q.first(); !q.eof(); q.next()) {
        const int nr = q.value(0).toInt();
        const QDate day = q.value(1).toDate();
        if (!unpriced.contains(nr) || !day.isValid())
            continue;
        const QDate month(day.year(), day.month(), 1);
        // One entry per employee and month: records of employee 7 on the 3rd and the 20th of May
        // give a single entry for 1 May.
        if (seen.contains({nr, month}))
            continue;
        seen.insert({nr, month});
        found.append({nr, unpriced.value(nr), month});
    }
    return found;
}

QString UnpricedTimeText(const UnpricedEmployeeMonth& unpriced) {
    QString who = QString::number(unpriced.persNr);
    if (!unpriced.name.isEmpty())
        who += u" ("_s + unpriced.name + u')';
    return u"Für Mitarbeiter "_s + who +
           u" ist kein Kalkulationspreis hinterlegt; die Zeiten werden mit "_s +
           FormatMoney(1, 0.0) + u" bewertet."_s;
}

QString UnpricedTimeNotices::take(const QList<UnpricedEmployeeMonth>& found) {
    QStringList lines;
    for (const UnpricedEmployeeMonth& u : found) {
        // Pairs already named are skipped; when all of them are, the result is an empty string.
        if (m_named.contains({u.persNr, u.month}))
            continue;
        m_named.insert({u.persNr, u.month});
        lines.append(UnpricedTimeText(u));
    }
    return lines.join(u'\r');
}

UnpricedTimeNotices& TimeEntryNotices() {
    // Created on the first call and shared by every caller until the program ends; forget() resets
    // it.
    static UnpricedTimeNotices notices;
    return notices;
}
