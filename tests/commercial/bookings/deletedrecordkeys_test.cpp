#include "commercial/bookingfixture.h"
#include "commercial/bookings/costbookings.h"
#include "core/data/masterrules/turnover.h"
#include "core/values/packeddate.h"
#include "platform/table/values.h"

#include <QDate>
#include <functional>

namespace {

using namespace Qt::StringLiterals;

class DeletedRecordKeys : public bookingtest::Bookings {
protected:
    int rowsNaming(const QString& file, const QString& field, int key) {
        return table::aliases::database(datatest::kDb)
            ->selectValue(u"SELECT count(*) FROM %1 WHERE %2 = ?"_s.arg(
                              table::quoted(table::physicalName(file)), table::quoted(field)),
                          {key})
            .toInt();
    }
};

// The last record made in a window and deleted again leaves its cost sums
// and turnover behind under its internal key: the next record made gets a
// key of its own and starts empty.
TEST_F(DeletedRecordKeys, TheNextRecordAfterDeletingTheLastGetsAKeyOfItsOwnAndStartsEmpty) {
    const QDate day = QDate::currentDate();
    const struct {
        const char* what;
        table::Table& (TDataModule1::*table)();
        const char* key;
        const char* dependants; // the file and field that keep rows under the key
        const char* dependantKey;
        std::function<void(int key)> book;
    } kinds[] = {
        {"Objekt", &TDataModule1::TabObjekt, "O_ID", "KostSumD.db", "K_ObjektID",
         [&](int key) { BookKostSum(key, bookingtest::kKostartWaren, day, 0, 0, 10.0); }},
        {"Artikel", &TDataModule1::TabArtikel, "A_ID", "AUmsatz.DB", "U_ArtikelID",
         [&](int key) { AddAUmsatz(key, 10.0, 0.0, TPackedDate(day.year(), day.month(), 1)); }},
        {"Kunde", &TDataModule1::TabKunden, "K_ID", nullptr, nullptr, nullptr},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.what);
        table::Table& t = shared((dm.get()->*kind.table)());
        const QString key = QString::fromLatin1(kind.key);
        t.append();
        t.post();
        const int deleted = t.field(key).asInteger();
        if (kind.book)
            kind.book(deleted);
        presenter.answers = {true};
        ASSERT_TRUE(shared(t).locate({key}, {deleted}));
        t.deleteRecord();
        ASSERT_EQ(rowsNaming(t.tableName(), key, deleted), 0);

        t.append();
        t.post();
        const int made = t.field(key).asInteger();
        EXPECT_GT(made, deleted);
        if (!kind.dependants)
            continue;
        const QString file = QString::fromLatin1(kind.dependants);
        const QString field = QString::fromLatin1(kind.dependantKey);
        EXPECT_GT(rowsNaming(file, field, deleted), 0); // left behind by the delete
        EXPECT_EQ(rowsNaming(file, field, made), 0);
    }
    // The article window's turnover page shows the new article's own rows.
    EXPECT_TRUE(shared(dm->TabAUmsatz()).isEmpty());
}

} // namespace
