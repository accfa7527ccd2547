/*
 * Shared fixture pieces for the daily-list tests: a second workstation that can take or probe
 * table locks, and a Generation fixture that fills master tables and plays the form's part during
 * a run. Generation replaces the auto-backup service and the run hooks with recorders. A test
 * queues ranges, calls run() and then reads proposals, events, shownDays, states and backups.
 * SetUp must run before any helper, and TearDown restores the saved backup service.
 */
#pragma once

#include "core/data/dailylistfixture.h"
#include "datasafety/autobackup.h"
#include "operations/dailylistgeneration.h"
#include "platform/sql/qtprinters.h"

#include <QDate>
#include <QStringList>

// Readable failures of text lists (of texts: qtprinters.h).
QT_BEGIN_NAMESPACE
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << list.join(QStringLiteral(" | ")).toStdString();
}
QT_END_NAMESPACE

namespace operationstest {

// Monday 2 March 2026.
inline const QDate kToday(2026, 3, 2);

// Another workstation on the same client directory.
struct OtherWorkstation {
    // Opens its own session named andere on NetDir, its own database on DataDir and a TglTaet
    // cursor. The members are declared session, db, activities, so the cursor is destroyed before
    // the database it uses.
    OtherWorkstation()
        : session(std::make_shared<table::Session>(NetDir, QStringLiteral("andere"))),
          db(table::Database::open(DataDir)) {
        db->setSession(session);
        activities = std::make_unique<table::Table>(db, QStringLiteral("TglTaet.DB"));
        activities->open();
    }
    // Whether it could take the daily lists' lock now (it gives it back at once).
    bool canLockActivities() {
        // A TableError from lockTable means the lock is held elsewhere. On success the lock is
        // released at once, so the probe leaves none behind.
        try {
            activities->lockTable();
        } catch (const table::TableError&) {
            return false;
        }
        activities->unlockTable();
        return true;
    }
    // The same for any table, on a cursor opened for the question alone.
    bool canLock(const QString& file) {
        // The cursor is local, so it closes when the function returns, whichever way the probe
        // ends.
        table::Table cursor(db, file);
        cursor.open();
        try {
            cursor.lockTable();
        } catch (const table::TableError&) {
            return false;
        }
        cursor.unlockTable();
        return true;
    }
    std::shared_ptr<table::Session> session;
    std::shared_ptr<table::Database> db;
    std::unique_ptr<table::Table> activities;
};

// The daily-list tables and their masters, with the form's part of a run
// recorded: the range it hands over, what it was asked to show.
class Generation : public datatest::DailyLists {
protected:
    // Empties the object-activity, activity and TglFterm tables so each test adds only the rows it
    // needs.
    void SetUp() override {
        DailyLists::SetUp();
        for (const char* file : {"ObjTaet.db", "Taetig.DB", "TglFterm.DB"})
            table::aliases::database(datatest::kDb)->emptyTable(QString::fromLatin1(file));
        m_savedBackup = AutoBackupServiceRegistry();
        // The first function always answers true; the second records every text passed to it in
        // backups.
        AutoBackupServiceRegistry() = {[] { return true; },
                                       [this](const QString& c) { backups.append(c); }};
        // Records each proposed range. With none queued it returns false; otherwise it moves the
        // first queued pair into from and to. run() queues one range per call.
        hooks.pickRange = [this](QDate& from, QDate& to) {
            proposals.append({from, to});
            if (ranges.isEmpty())
                return false;
            from = ranges.first().first;
            to = ranges.takeFirst().second;
            return true;
        };
        hooks.setRunning = [this](bool on) { events.append(on ? "running" : "stopped"); };
        hooks.showDay = [this](const QDate& day) { shownDays.append(day); };
        // onState, when set, is called after each state text is recorded, so a test can act during
        // the run.
        hooks.showState = [this](const QString& caption, const QString& counts) {
            states.append(caption + counts);
            if (onState)
                onState();
        };
    }
    void TearDown() override {
        AutoBackupServiceRegistry() = m_savedBackup;
        DailyLists::TearDown();
    }

    // An invalid next date stores a null TO_NextDate. Id and number are equal, and person 3 is set
    // on every tour.
    void addPlanTour(int nr, int weekday, const QDate& next, const QString& pattern, int kind = 0) {
        addRow(QStringLiteral("Touren.db"),
               {{QStringLiteral("TO_ID"), nr},
                {QStringLiteral("TO_Nr"), nr},
                {QStringLiteral("TO_Wochentag"), weekday},
                {QStringLiteral("TO_NextDate"), next.isValid() ? QVariant(next) : QVariant()},
                {QStringLiteral("TO_Person"), 3},
                {QStringLiteral("TO_Beschreibung"), QStringLiteral("Tour %1").arg(nr)},
                {QStringLiteral("TO_ServPatt"), pattern},
                {QStringLiteral("TO_Kind"), kind}});
    }
    void addInactiveObject(int nr) {
        addRow(QStringLiteral("Objekte.DB"), {{QStringLiteral("O_ID"), nr},
                                              {QStringLiteral("O_Nr"), nr},
                                              {QStringLiteral("O_Match"), QStringLiteral("Alt")},
                                              {QStringLiteral("O_Aktiv"), false}});
    }
    // The tour and control texts are the name plus Tour or Kontr, e.g. Arbeit 2 gives Arbeit 2
    // Tour.
    void addTaetigkeit(int nr, const QString& name) {
        addRow(QStringLiteral("Taetig.DB"),
               {{QStringLiteral("T_ID"), nr},
                {QStringLiteral("T_Nr"), nr},
                {QStringLiteral("T_Match"), name},
                {QStringLiteral("T_TextTour"), QString(name + QStringLiteral(" Tour"))},
                {QStringLiteral("T_TextKontroll"), QString(name + QStringLiteral(" Kontr"))}});
    }
    // An object activity; an invalid start leaves TS_StartDatum empty.
    void addObjTaet(int id, int objektNr, int taetigNr, int modus, const QDate& start,
                    const QString& service = QString(), int func = 0,
                    const QString& param = QString()) {
        addRow(QStringLiteral("ObjTaet.db"),
               {{QStringLiteral("TS_ID"), id},
                {QStringLiteral("TS_Objekt"), objektNr},
                {QStringLiteral("TS_Taetigkeit"), taetigNr},
                {QStringLiteral("TS_Modus"), modus},
                {QStringLiteral("TS_StartDatum"), start.isValid() ? QVariant(start) : QVariant()},
                {QStringLiteral("TS_ServiceID"), service},
                {QStringLiteral("TS_Func"), func},
                {QStringLiteral("TS_Param"), param}});
    }

    // Queues the range that pickRange will hand over, then runs with kToday and shownDay,
    // returning CreateDailyLists' result.
    int run(const QDate& from, const QDate& to) {
        ranges.append({from, to});
        return CreateDailyLists(*dm, kToday, shownDay, hooks);
    }

    // "tour date: object/activity(source,backlog) ..." of every daily list, in key order.
    QStringList lists() {
        // Every activity row is checked against every tour by A_TourID, so a tour with no rows
        // prints as its number and date alone.
        QStringList result;
        for (const QVariantMap& tour : rows(QStringLiteral("TglTour.DB"))) {
            QString line = QStringLiteral("%1 %2:")
                               .arg(tour.value("A_TourNr").toInt())
                               .arg(tour.value("A_Date").toDate().toString(u"dd.MM."));
            for (const QVariantMap& a : rows(QStringLiteral("TglTaet.DB")))
                if (a.value("A_TourID") == tour.value("A_TourID"))
                    line += QStringLiteral(" %1/%2(%3,%4)")
                                .arg(a.value("A_ObjNr").toInt())
                                .arg(a.value("A_TaetigNr").toInt())
                                .arg(a.value("A_Source").toInt())
                                .arg(a.value("A_Rueckstand").toInt());
            result.append(line);
        }
        return result;
    }
    // The EXPECT fails the test if the id is missing; an empty start date reads back as an invalid
    // QDate.
    QDate startDate(int tsId) {
        auto t = open(QStringLiteral("ObjTaet.db"));
        EXPECT_TRUE(t->locate({QStringLiteral("TS_ID")}, {tsId}));
        return t->field(QStringLiteral("TS_StartDatum")).asDateOr(QDate());
    }

    DailyListRunHooks hooks;
    // Passed to every run(); it is two days after kToday.
    QDate shownDay = QDate(2026, 3, 4);
    QList<std::pair<QDate, QDate>> ranges;
    QList<std::pair<QDate, QDate>> proposals;
    QStringList events;
    QList<QDate> shownDays;
    QStringList states;
    std::function<void()> onState;
    QStringList backups;

private:
    AutoBackupService m_savedBackup;
};

} // namespace operationstest
