/*
 * Tests TimeRecordBatch, which gathers appends and deletions on a TimeRecordService and makes them
 * last only on commit. One test books the same records once through the cursor, one by one, and
 * once through a batch, then compares every row of the sums, cost sums, turnover and cost entries.
 * Others show that a batch dropped without commit leaves everything unchanged and that a refused
 * append throws DbError without a message box. The constructor checks the create right before any
 * transaction begins.
 */
#include "operations/timerecordservice.h"
#include "platform/errors.h"
#include "platform/table/table.h"
#include "timerecordfixture.h"

#include <QDate>
#include <QStringList>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace operationstest {
namespace {

class Batch : public TimeRecords {
protected:
    void SetUp() override {
        TimeRecords::SetUp();
        // Cost type 501 belongs to section 4 and books the stock column too.
        setField(u"Personal.DB"_s, u"P_Nr"_s, 8, u"P_Kostart1"_s, 501);
    }
    // The rows of the sums, cost sums, turnover and cost entries, amounts to
    // the cent and without the keys of the cost entries.
    QStringList booked() {
        QStringList rows;
        for (const char* file :
             {"Zeitsum.DB", "KostSumH.db", "KostSumD.db", "KUmsatz.DB", "Kosten.DB"}) {
            auto t = open(QString::fromLatin1(file));
            for (t->first(); !t->eof(); t->next()) {
                QStringList values{QString::fromLatin1(file)};
                // Skips the first field of Kosten.DB, its key, which differs between the two
                // bookings being compared.
                for (int i = QByteArray(file) == "Kosten.DB" ? 1 : 0; i < t->fieldCount(); ++i) {
                    const QVariant v = t->field(i).value();
                    // Doubles are compared to the cent, so float noise in amounts cannot split
                    // otherwise equal rows.
                    values << (v.typeId() == QMetaType::Double
                                   ? QString::number(v.toDouble(), 'f', 2)
                                   : v.toString());
                }
                rows << values.join(u'|');
            }
        }
        return rows;
    }
    static TimeRecordValues record(int persNr, const QDate& day, double hours, double rate,
                                   int objNr, int kostart) {
        return values(persNr, day, hours, rate, 1, objNr, u"Treppenhaus"_s, kostart);
    }
};

TEST_F(Batch, BooksTheSameSumsCostSumsAndTurnoverAsPostsOneByOne) {
    // One record lies 30 days after kMarch10, in the next month, so the batch books into more than
    // one month.
    const TimeRecordValues records[] = {record(7, kMarch10, 2.5, 12.34, 10, 500),
                                        record(7, kMarch10, 1, 12.00, 11, 500),
                                        record(8, kMarch10.addDays(30), 3, 10.00, 10, 501),
                                        record(8, kMarch10.addDays(1), 0.25, 10.00, 0, 501)};
    for (const TimeRecordValues& v : records)
        cursor().append(v);
    const QStringList byPosts = booked();
    // Emptying the year removes the one-by-one bookings, so the batch starts from the same empty
    // tables.
    cursor().service().DeleteZeiterfRange(QDate(2026, 1, 1), QDate(2026, 12, 31));

    TimeRecordService service;
    TimeRecordBatch batch(service);
    for (const TimeRecordValues& v : records)
        batch.append(v);
    batch.commit();
    EXPECT_EQ(booked(), byPosts);
    EXPECT_EQ(watch.insideTransaction, 0);
}

TEST_F(Batch, WithoutCommitNothingStaysAndARefusalShowsNoBox) {
    post(7, kMarch10, 2, 12.00);
    const QStringList before = booked();
    TimeRecordService service;
    {
        TimeRecordBatch batch(service);
        batch.deleteRange(kMarch10, kMarch10);
        batch.append(record(8, kMarch10, 1, 10.0, 0, 501));
        // Object 77 and cost type 777 do not exist, so both appends throw while the batch is still
        // open.
        EXPECT_THROW(batch.append(record(8, kMarch10, 1, 10.0, 77, 501)), DbError);
        EXPECT_THROW(batch.append(record(8, kMarch10, 1, 10.0, 0, 777)), DbError);
    }
    EXPECT_EQ(booked(), before);
    // The deletion went back with the batch, so the record posted before is still there.
    EXPECT_EQ(count(u"Zeiterf.DB"_s), 1);
    EXPECT_TRUE(presenter.boxes.isEmpty());
}

TEST_F(Batch, DeletesOneEmployeesDayAndRebuildsTheSumsItTouched) {
    post(7, kMarch10, 2, 12.00);
    post(8, kMarch10, 3, 10.00);
    TimeRecordService service;
    TimeRecordBatch batch(service);
    batch.deleteDay(7, kMarch10);
    batch.append(record(7, kMarch10, 1, 12.0, 0, 500));
    batch.commit();
    EXPECT_EQ(count(u"Zeiterf.DB"_s), 2);
    EXPECT_DOUBLE_EQ(sum(7, kMarch10, "ZS_StdGesamt"), 1);
    EXPECT_DOUBLE_EQ(sum(8, kMarch10, "ZS_StdGesamt"), 3);
    // Employee 7's new hour at 12.00 plus employee 8's 3 hours at 10.00: 12 + 30 = 42.
    EXPECT_DOUBLE_EQ(monthCosts(kMarch10), 42.00);
}

// A tour's visits are shares of an hour, stored as they are: the month
// counts six ten-minute visits as one hour, not as six rounded 0.17, and
// their costs as their cost entries book them, 6 x 3.33.
TEST_F(Batch, SixTenMinuteVisitsMakeOneHourInTheMonthSums) {
    TimeRecordService service;
    TimeRecordBatch batch(service);
    for (int visit = 0; visit < 6; ++visit)
        batch.append(record(7, kMarch10, 1.0 / 6, 20.00, 10, 500));
    batch.commit();
    EXPECT_DOUBLE_EQ(sum(7, kMarch10, "ZS_StdGesamt"), 1.00);
    // Each visit costs 20 / 6 = 3.333…, booked as 3.33, so the month shows 19.98 and not 20.
    EXPECT_DOUBLE_EQ(sum(7, kMarch10, "ZS_EkGesamt"), 19.98);
    EXPECT_DOUBLE_EQ(monthCosts(kMarch10), 19.98);
}

TEST_F(Batch, NeedsTheCreateRightBeforeItBegins) {
    createAllowed = false;
    TimeRecordService service;
    EXPECT_THROW(TimeRecordBatch batch(service), Abort);
    // The refusal comes before the batch opens a transaction, so the depth stays 0.
    EXPECT_EQ(table::aliases::database(datatest::kDb)->transactionDepth(), 0);
}

} // namespace
} // namespace operationstest
