#include "commercial/documentrulesfixture.h"
#include "platform/table/table.h"

#include <QMap>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

using table::Table;

namespace {

// Every document kind whose lines move stock, driven through the data
// module's rules as the editors drive them: whatever a posted line took
// comes back to the stock row it came from when the line goes away again.
enum class StockDoc { Invoice, DeliveryNote, CreditNote, IncomingInvoice };

// What happens to a posted line of 3 units of article A7, one after another
// on a document of their own.
enum class StockMove { DeleteDocument, ChangeQuantity, DeleteLine, ChangeArticle, ChangeObject };

struct StockCase {
    std::string name;
    StockDoc kind;
    double central; // stock of A7 and A9 in the central stock
    double copy;    // stock of object 500's copy of A7; < 0: no copy
};
void PrintTo(const StockCase& c, std::ostream* os) {
    *os << c.name;
}

struct StockRow {
    double menge = 0, wert = 0;
    bool operator==(const StockRow&) const = default;
};
std::ostream& operator<<(std::ostream& os, const StockRow& s) {
    return os << s.menge << " (" << s.wert << " EUR)";
}

class DocumentStock : public doctest::DocumentRules,
                      public ::testing::WithParamInterface<StockCase> {
protected:
    void SetUp() override {
        DocumentRules::SetUp();
        const StockCase& c = GetParam();
        addObject(6, 600, 100);
        setStock(7, c.central);
        addArticle(9, 0, QStringLiteral("A9"), c.central);
        if (c.copy >= 0)
            addArticle(70, 5, QStringLiteral("A7"), c.copy);
        for (Table* t : dm->tables())
            RefreshIfActive(*t);
    }

    void addArticle(int id, int objId, const QString& artNo, double menge) {
        addRow(QStringLiteral("Artikel.DB"), {{QStringLiteral("A_ID"), id},
                                              {QStringLiteral("A_ObjID"), objId},
                                              {QStringLiteral("A_ArtNo"), artNo},
                                              {QStringLiteral("A_Bezeich1"), artNo},
                                              {QStringLiteral("A_Bestandsfuehrung"), true},
                                              {QStringLiteral("A_Lagermenge"), menge},
                                              {QStringLiteral("A_Lagerwert"), menge * 2.0},
                                              {QStringLiteral("A_EkPreis"), 2.0},
                                              {QStringLiteral("A_EinMengeTotal"), 0.0},
                                              {QStringLiteral("A_EinWertTotal"), 0.0},
                                              {QStringLiteral("A_Kostart"), 0},
                                              {QStringLiteral("A_Mwst"), 1}});
    }
    void setStock(int id, double menge) {
        auto t = open(QStringLiteral("Artikel.DB"));
        ASSERT_TRUE(t->locate({QStringLiteral("A_ID")}, {id}));
        t->edit();
        t->field(QStringLiteral("A_Lagermenge")).setValue(menge);
        t->field(QStringLiteral("A_Lagerwert")).setValue(menge * 2.0);
        t->post();
    }

    // Every stock row of the article table, central and objects'.
    QMap<int, StockRow> stocks() {
        QMap<int, StockRow> all;
        auto t = open(QStringLiteral("Artikel.DB"));
        for (t->first(); !t->eof() && !t->isEmpty(); t->next())
            all.insert(t->field(QStringLiteral("A_ID")).asInteger(),
                       {t->field(QStringLiteral("A_Lagermenge")).asFloatOr(0),
                        t->field(QStringLiteral("A_Lagerwert")).asFloatOr(0)});
        return all;
    }
    // The rows are where they were; a copy made meanwhile holds nothing.
    void expectStocks(const QMap<int, StockRow>& before) {
        const QMap<int, StockRow> now = stocks();
        for (auto it = now.begin(); it != now.end(); ++it) {
            SCOPED_TRACE(::testing::Message() << "article " << it.key());
            EXPECT_EQ(it.value(), before.value(it.key()));
        }
    }
    // How much the articles of one number lost in all stocks together.
    double taken(const QMap<int, StockRow>& before, const QString& artNo) {
        double sum = 0;
        auto t = open(QStringLiteral("Artikel.DB"));
        for (t->first(); !t->eof() && !t->isEmpty(); t->next())
            if (t->field(QStringLiteral("A_ArtNo")).asString() == artNo) {
                const int id = t->field(QStringLiteral("A_ID")).asInteger();
                sum +=
                    before.value(id).menge - t->field(QStringLiteral("A_Lagermenge")).asFloatOr(0);
            }
        return sum;
    }

    Table& head() {
        switch (GetParam().kind) {
        case StockDoc::Invoice:
            return dm->TabRechKopf();
        case StockDoc::DeliveryNote:
            return dm->TabLSKopf();
        case StockDoc::CreditNote:
            return dm->TabGsKopf();
        case StockDoc::IncomingInvoice:
            return dm->TabERKopf();
        }
        return dm->TabRechKopf();
    }
    Table& lines() {
        switch (GetParam().kind) {
        case StockDoc::Invoice:
            return dm->TabRechSatz();
        case StockDoc::DeliveryNote:
            return dm->TabLSSatz();
        case StockDoc::CreditNote:
            return dm->TabGsSatz();
        case StockDoc::IncomingInvoice:
            return dm->TabERSatz();
        }
        return dm->TabRechSatz();
    }
    bool incoming() const { return GetParam().kind == StockDoc::IncomingInvoice; }
    // Units the line takes out of stock per unit of its quantity.
    double direction() const {
        const StockDoc k = GetParam().kind;
        return k == StockDoc::CreditNote || k == StockDoc::IncomingInvoice ? -1 : 1;
    }

    void setObject(int objektNr) {
        Table& h = head();
        h.edit();
        h.field(QStringLiteral("R_ObjektNr")).setValue(objektNr);
        h.post();
    }
    void setArticle(Table& l, const QString& artNo, int id) {
        if (incoming()) {
            l.field(QStringLiteral("S_ArtNo")).setValue(artNo); // finds the article
            return;
        }
        l.field(QStringLiteral("S_PosTyp")).setValue(0);
        l.field(QStringLiteral("S_MatID")).setValue(id);
        l.field(QStringLiteral("S_SrcNr")).setValue(artNo);
    }
    void setMenge(Table& l, double menge) {
        l.field(QStringLiteral("S_Menge")).setValue(menge);
        if (incoming())
            l.field(QStringLiteral("S_Netto")).setValue(menge * 2.0);
    }
    void postLine() {
        Table& h = head();
        Table& l = lines();
        newHead(h, l);
        if (!incoming())
            setObject(500);
        l.append();
        if (incoming())
            l.field(QStringLiteral("S_ObjID")).setValue(0);
        setArticle(l, QStringLiteral("A7"), 7);
        setMenge(l, 3);
        if (!incoming())
            l.field(QStringLiteral("S_EPreis")).setValue(4.0);
        l.post();
    }
    void changeLine(const std::function<void(Table&)>& change) {
        Table& l = lines();
        l.edit();
        change(l);
        l.post();
    }
};

TEST_P(DocumentStock, WhatALineTookGoesBackWhereItCameFrom) {
    const std::pair<StockMove, const char*> moves[] = {
        {StockMove::DeleteDocument, "delete the document"},
        {StockMove::ChangeQuantity, "change the quantity"},
        {StockMove::DeleteLine, "delete the line"},
        {StockMove::ChangeArticle, "change the article"},
        {StockMove::ChangeObject, "change the document's object"}};
    for (const auto& [move, name] : moves) {
        if (incoming() && move == StockMove::ChangeObject)
            continue; // an incoming invoice's stock follows its lines, not its head
        SCOPED_TRACE(name);
        const QMap<int, StockRow> before = stocks();
        postLine();
        EXPECT_DOUBLE_EQ(taken(before, QStringLiteral("A7")), 3 * direction());

        switch (move) {
        case StockMove::DeleteDocument:
            head().deleteRecord();
            break;
        case StockMove::ChangeQuantity:
            changeLine([&](Table& l) { setMenge(l, 5); });
            EXPECT_DOUBLE_EQ(taken(before, QStringLiteral("A7")), 5 * direction());
            changeLine([&](Table& l) { setMenge(l, 1); });
            EXPECT_DOUBLE_EQ(taken(before, QStringLiteral("A7")), 1 * direction());
            lines().deleteRecord();
            break;
        case StockMove::DeleteLine:
            lines().deleteRecord();
            break;
        case StockMove::ChangeArticle:
            changeLine([&](Table& l) { setArticle(l, QStringLiteral("A9"), 9); });
            EXPECT_DOUBLE_EQ(taken(before, QStringLiteral("A7")), 0);
            EXPECT_DOUBLE_EQ(taken(before, QStringLiteral("A9")), 3 * direction());
            head().deleteRecord();
            break;
        case StockMove::ChangeObject:
            // The goods went to object 500: they come back from there.
            setObject(600);
            head().deleteRecord();
            break;
        }
        expectStocks(before);
    }
}

std::vector<StockCase> stockCases() {
    struct KindName {
        StockDoc kind;
        const char* name;
    };
    struct Start {
        double central, copy;
        const char* name;
    };
    std::vector<StockCase> cases;
    // The central stock empty and no copy at the object yet; a copy short of
    // the line; a copy that holds it.
    const Start starts[] = {{0, -1, "NoCopy"}, {10, 1, "CopyShort"}, {10, 8, "CopyHolds"}};
    for (const KindName& k :
         {KindName{StockDoc::Invoice, "Invoice"}, KindName{StockDoc::DeliveryNote, "DeliveryNote"}})
        for (const Start& s : starts)
            cases.push_back({std::string(k.name) + s.name, k.kind, s.central, s.copy});
    // Goods that come back or come in are booked on the article the line
    // names; an object's copy is no concern of theirs.
    cases.push_back({"CreditNoteCopyShort", StockDoc::CreditNote, 10, 1});
    cases.push_back({"IncomingInvoiceNoCopy", StockDoc::IncomingInvoice, 0, -1});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, DocumentStock, ::testing::ValuesIn(stockCases()),
                         [](const ::testing::TestParamInfo<StockCase>& info) {
                             return info.param.name;
                         });

} // namespace
