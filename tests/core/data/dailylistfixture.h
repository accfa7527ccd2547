/*
 * Provides DailyLists, a fixture on top of the record-rule tests for the daily-list rules: tours,
 * tour objects, staff and objects to plan with, and the three daily-list files TglTour, TglObj and
 * TglTaet. SetUp installs the fixture's own rights checker and a pinned "today" in the appointment
 * hooks and empties every planning file. TearDown restores the previous hooks and checker. The add
 * helpers write rows directly. rows() and count() read a file back for comparison, and
 * refreshShared() lets the module's lookup cursors see objects added that way.
 */
#pragma once

#include "core/data/dailyrules/appointmentrules.h"
#include "core/files/deleteguard.h"
#include "recordrulesfixture.h"

#include <QDate>
#include <QTime>
#include <QVariantMap>

namespace datatest {

// The record rules with tours, objects and staff to plan with. "Today" is
// pinned when the test starts, so a run across midnight sees one day.
class DailyLists : public RecordRules {
protected:
    void SetUp() override {
        // The base setup must run first, because the module, the database and the rule
        // installation come from it.
        RecordRules::SetUp();
        // The previous checker is kept so that TearDown can put it back; without that the next
        // test would still ask this fixture's rights object.
        m_savedChecker = SetRightsChecker(&rights);
        // A copy of the whole hook set is kept; tests overwrite single hooks freely, and TearDown
        // restores all of them at once.
        m_savedHooks = AppointmentRuleHooksRegistry();
        today = QDate::currentDate();
        tomorrow = today.addDays(1);
        // The lambda reads the member on each call, so a test can move "today" later and the rules
        // see the new date.
        AppointmentRuleHooksRegistry().today = [this] { return today; };
        for (const char* file :
             {"Touren.db", "TourObj.db", "Personal.DB", "Objekte.DB", "TglTour.DB", "TglObj.DB",
              "TglTaet.DB", "Tglfunc.db", "TermObj.DB"})
            table::aliases::database(kDb)->emptyTable(QString::fromLatin1(file));
    }
    void TearDown() override {
        // Restored in the reverse order of SetUp, before the base teardown releases the module.
        AppointmentRuleHooksRegistry() = m_savedHooks;
        SetRightsChecker(m_savedChecker);
        RecordRules::TearDown();
    }

    // TO_ID equals the tour number, so tests can use one number for both.
    void addTour(int nr, int weekday, int person = 0) {
        addRow(QStringLiteral("Touren.db"),
               {{QStringLiteral("TO_ID"), nr},
                {QStringLiteral("TO_Nr"), nr},
                {QStringLiteral("TO_Wochentag"), weekday},
                {QStringLiteral("TO_Person"), person},
                {QStringLiteral("TO_Beschreibung"), QStringLiteral("Tour %1").arg(nr)},
                {QStringLiteral("TO_ServPatt"), QStringLiteral("AB")}});
    }
    void addStaff(int nr, const QString& name, const QString& match) {
        addRow(QStringLiteral("Personal.DB"), {{QStringLiteral("P_ID"), nr},
                                               {QStringLiteral("P_Nr"), nr},
                                               {QStringLiteral("P_Name1"), name},
                                               {QStringLiteral("P_Match"), match}});
    }
    void addActiveObject(int nr, int kunde, const QString& match) {
        addRow(QStringLiteral("Objekte.DB"), {{QStringLiteral("O_ID"), nr},
                                              {QStringLiteral("O_Nr"), nr},
                                              {QStringLiteral("O_Kunde"), kunde},
                                              {QStringLiteral("O_Match"), match},
                                              {QStringLiteral("O_Aktiv"), true}});
        // Objects are looked up by the rules through shared cursors that would not see this row
        // until refreshed.
        refreshShared();
    }
    void addTourObject(int tourNr, int objektNr, const QTime& von, const QTime& bis) {
        // The key is tourNr * 100 + objektNr; tour 3 with object 10 gives 310, which is unique as
        // long as object numbers stay below 100.
        addRow(QStringLiteral("TourObj.db"), {{QStringLiteral("T_TourID"), tourNr * 100 + objektNr},
                                              {QStringLiteral("TO_TourNr"), tourNr},
                                              {QStringLiteral("TO_Objekt"), objektNr},
                                              {QStringLiteral("TO_VonUhr"), von},
                                              {QStringLiteral("TO_BisUhr"), bis}});
    }
    // A daily-list activity row as the generation or the user writes it.
    void addActivity(int id, int tourId, int objektNr, int source, int taetigNr = 0,
                     int termId = 0) {
        // source tells how the row came about; the rules write 3 for appointment rows, and tests
        // use other values for manual rows beside them.
        addRow(QStringLiteral("TglTaet.DB"), {{QStringLiteral("A_TOTID"), id},
                                              {QStringLiteral("A_TourID"), tourId},
                                              {QStringLiteral("A_ObjNr"), objektNr},
                                              {QStringLiteral("A_Source"), source},
                                              {QStringLiteral("A_TaetigNr"), taetigNr},
                                              {QStringLiteral("A_TermID"), termId}});
    }
    void addDailyTour(int id, int tourNr, const QDate& date) {
        addRow(QStringLiteral("TglTour.DB"), {{QStringLiteral("A_TourID"), id},
                                              {QStringLiteral("A_TourNr"), tourNr},
                                              {QStringLiteral("A_Date"), date}});
    }
    void addDailyObject(int id, int tourId, int objektNr) {
        addRow(QStringLiteral("TglObj.DB"), {{QStringLiteral("A_TOID"), id},
                                             {QStringLiteral("A_TourID"), tourId},
                                             {QStringLiteral("A_ObjektNr"), objektNr}});
    }
    // The lookup cursors see rows added behind their back.
    void refreshShared() {
        // Closed cursors are skipped; they read fresh data when they are opened.
        for (table::Table* t : {&dm->TabLUObjekt(), &dm->TabObjekt(), &dm->TabLUTour()})
            if (t->isOpen())
                t->refresh();
    }

    // Every row of a file in primary order, field name to value (nulls left out).
    QList<QVariantMap> rows(const QString& file) {
        // The loop also checks isEmpty, so an empty file yields an empty list.
        auto t = open(file);
        QList<QVariantMap> result;
        for (t->first(); !t->eof() && !t->isEmpty(); t->next()) {
            QVariantMap row;
            // Leaving out null fields lets tests compare only the fields the rules actually
            // filled.
            for (int i = 0; i < t->fieldCount(); ++i)
                if (!t->field(i).isNull())
                    row.insert(t->field(i).name(), t->field(i).value());
            result.append(row);
        }
        return result;
    }
    // count reads every row, which is enough for the small files used here.
    int count(const QString& file) { return int(rows(file).size()); }

    QDate today, tomorrow;
    // A rights object the tests switch between allowed and refused; it records which functions
    // were asked in rights.asked.
    AllowDelete rights;

private:
    RightsChecker* m_savedChecker = nullptr;
    AppointmentRuleHooks m_savedHooks;
};

} // namespace datatest
