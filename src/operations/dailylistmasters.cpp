/*
 * Reads everything a daily-list run plans from into one DailyListMasters value: the execution
 * intervals, the tours of kind 0 sorted by number with their objects, and each object's activities
 * with their texts and seasons. It also holds object match texts and customers, staff match texts,
 * and the fixed-term months per tour, object and activity. All tables are read inside one deferred
 * transaction, so the value reflects a single state of the file. isFixedTermDay then answers from
 * the loaded months without touching the tables again.
 */
#include "operations/dailylistmasters.h"

#include "commercial/scheduling/fixtermmonths.h"
#include "commercial/scheduling/objectactivityrow.h"
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "platform/table/table.h"

#include <algorithm>

using table::Table;

namespace {

const QString kDb = QStringLiteral("LumoDB");

// Every row of a table in primary order on a cursor of its own.
void forEachRow(const QString& file, const std::function<void(Table&)>& read,
                const Table* filterLike = nullptr) {
    auto rows = OpenTempTable(kDb, file);
    // With filterLike, the temporary cursor copies both the filter text and whether it is active,
    // so it reads only the rows that table currently shows.
    if (filterLike) {
        rows->setFilter(filterLike->filter());
        rows->setFiltered(filterLike->isFiltered());
    }
    // Callbacks see the rows in primary order, and that order decides which row wins wherever a
    // key repeats below.
    for (rows->first(); !rows->eof() && !rows->isEmpty(); rows->next())
        read(*rows);
}

TDateTime dateOf(Table& t, const char* name) {
    return DateTimeOfDate(t.field(QString::fromLatin1(name)).asDateOr(QDate()));
}

QTime timeOf(Table& t, const char* name) {
    const table::Field& f = t.field(QString::fromLatin1(name));
    // A null time reads as midnight, so an object row without times still yields a valid QTime.
    return f.isNull() ? QTime(0, 0) : f.value().toTime();
}

struct ActivityTexts {
    QString name, tourText, kontrollText;
    TDateTime saisonVon = EmptyDate, saisonBis = EmptyDate;
};

} // namespace

bool DailyListMasters::isFixedTermDay(int tourNr, int objektNr, int taetigNr, TDateTime day) const {
    const auto it = fixTerms.constFind(FixTermKey{tourNr, objektNr, taetigNr});
    if (it == fixTerms.cend())
        return false;
    const QDate d = DateOfDateTime(day);
    // The month picks one of the twelve month texts, and the day is looked up in it: the 5th of
    // the third month reads months[2] at day 5. No entry for the key, or an invalid day, means not
    // a fixed day.
    return d.isValid() && IsMarkedDay((*it)[d.month() - 1], d.day());
}

DailyListMasters LoadDailyListMasters(TDataModule1& dm) {
    DailyListMasters m;
    // The masters are read as one state of the file, under one read lock
    // taken once instead of once per row of each table.
    table::Transaction reads(*table::aliases::database(kDb), table::TransactionLock::Deferred);
    {
        Table& ausfIV = dm.TabAusfInterv();
        OpenForCall opened(ausfIV);
        m.intervals = LoadAusfIntervalle(ausfIV);
        opened.close();
    }

    QHash<int, QList<MasterTourObject>> tourObjects;
    // A second row of an object on a tour visits it again with the first row's times.
    QHash<std::pair<int, int>, std::pair<QTime, QTime>> firstTimes;
    forEachRow(QStringLiteral("TourObj.db"), [&](Table& t) {
        const int tourNr = FieldInt(t, QStringLiteral("TO_TourNr"));
        const int objektNr = FieldInt(t, QStringLiteral("TO_Objekt"));
        // Example: rows (tour 3, object 7, 08:00–09:00) then (3, 7, 10:00–11:00) give object 7 two
        // entries on tour 3, both with 08:00–09:00.
        auto it = firstTimes.find({tourNr, objektNr});
        if (it == firstTimes.end())
            it = firstTimes.insert({tourNr, objektNr},
                                   {timeOf(t, "TO_VonUhr"), timeOf(t, "TO_BisUhr")});
        const auto times = it.value();
        tourObjects[tourNr].append({objektNr, times.first, times.second});
    });

    forEachRow(QStringLiteral("Touren.db"), [&](Table& t) {
        // Only tours of kind 0 are planned; any other kind gets no entry at all.
        if (FieldInt(t, QStringLiteral("TO_Kind")) != 0)
            return;
        MasterTour tour;
        tour.plan = PlanTourOfRow(t);
        tour.person = FieldInt(t, QStringLiteral("TO_Person"));
        tour.description = FieldText(t, QStringLiteral("TO_Beschreibung"));
        // A tour without TourObj rows gets an empty object list, and the generation run skips such
        // a tour.
        tour.objects = tourObjects.value(tour.plan.nr);
        m.tours.append(tour);
    });
    // The sort is stable, so tours sharing a number keep their file order; the run walks the tours
    // in this order.
    std::stable_sort(m.tours.begin(), m.tours.end(), [](const MasterTour& a, const MasterTour& b) {
        return a.plan.nr < b.plan.nr;
    });

    QHash<int, ActivityTexts> texts;
    forEachRow(QStringLiteral("Taetig.DB"), [&](Table& t) {
        const int nr = FieldInt(t, QStringLiteral("T_Nr"));
        // Only the first row of each activity number counts.
        if (texts.contains(nr))
            return;
        texts.insert(nr, {FieldText(t, QStringLiteral("T_Match")),
                          FieldText(t, QStringLiteral("T_TextTour")),
                          FieldText(t, QStringLiteral("T_TextKontroll")), dateOf(t, "T_SaisonVon"),
                          dateOf(t, "T_SaisonBis")});
    });
    forEachRow(QStringLiteral("ObjTaet.db"), [&](Table& t) {
        MasterActivity a;
        a.tsId = FieldInt(t, QStringLiteral("TS_ID"));
        a.due = ObjectActivityOfRow(t);
        a.func = FieldInt(t, QStringLiteral("TS_Func"));
        a.param = FieldText(t, QStringLiteral("TS_Param"));
        // An activity number without a Taetig row gets the defaults: empty texts and EmptyDate for
        // both season bounds.
        const ActivityTexts x = texts.value(a.due.taetigNr);
        a.name = x.name;
        a.tourText = x.tourText;
        a.kontrollText = x.kontrollText;
        a.due.saisonVon = x.saisonVon;
        a.due.saisonBis = x.saisonBis;
        // Grouped by object in ObjTaet's primary order, which is the order the run checks them for
        // being due.
        m.activities[a.due.objektNr].append(a);
    });

    // Read through the filter of the data module's object table, so objects hidden there are
    // absent from the masters.
    forEachRow(
        QStringLiteral("Objekte.DB"),
        [&](Table& t) {
            m.objects.insert(
                FieldInt(t, QStringLiteral("O_Nr")),
                {FieldText(t, QStringLiteral("O_Match")), FieldInt(t, QStringLiteral("O_Kunde"))});
        },
        &dm.TabObjekt());
    forEachRow(QStringLiteral("Personal.DB"), [&](Table& t) {
        const int nr = FieldInt(t, QStringLiteral("P_Nr"));
        if (!m.staffMatch.contains(nr))
            m.staffMatch.insert(nr, FieldText(t, QStringLiteral("P_Match")));
    });
    forEachRow(QStringLiteral("TglFterm.DB"), [&](Table& t) {
        const FixTermKey key{FieldInt(t, QStringLiteral("TF_TourNr")),
                             FieldInt(t, QStringLiteral("TF_ObjNr")),
                             FieldInt(t, QStringLiteral("TF_TaetigNr"))};
        // As with activity texts and staff, the first row of a key wins.
        if (m.fixTerms.contains(key))
            return;
        FixTermMonths months;
        for (int month = 1; month <= 12; ++month)
            months[month - 1] = FieldText(t, FixTermFieldName(month));
        m.fixTerms.insert(key, months);
    });
    reads.commit();
    return m;
}
