/*
 * Turns an article's turnover and stock figures into an order proposal, and keeps the proposal
 * list in step with its per-object rows. CalcTagesbedarf derives a daily demand from the article's
 * positive turnover months. ProposeForStock chooses between that demand over the delivery time and
 * the target stock, and FillStockRow writes the result into an object row. The list functions work
 * on the data module's shared proposal cursor (its current row) and object cursor, summing object
 * quantities into the order quantity and rounding each proposal through CalcBestellMenge.
 */
#include "commercial/purchasing/besttools.h"

#include "commercial/purchasing/purchasingrules.h"
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/lookups/lookups.h"
#include "core/values/money.h"
#include "core/values/orderquantity.h"
#include "platform/table/table.h"

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;
using table::Table;

namespace {

const QString kDb = u"LumoDB"_s;

// Edits only when the cursor is not already in edit state, so the helpers below work whether or
// not the caller has started editing the current row.
void editCurrent(Table& t) {
    if (!t.isEditing())
        t.edit();
}

} // namespace

// The daily demand is the amount per day divided by the price. For example, 300 in January and 300
// in February, with today 31 March of a non-leap year, give a start of 1 January and 89 days; with
// preis1 2.0 the result is 600 / (89 × 2) ≈ 3.37. The range stays set on the caller's cursor after
// return.
double CalcTagesbedarf(Table& turnover, int artikelId, double preis1, const QDate& today) {
    // The article's rows only, through the index: the cost grows with the
    // article's own months, not with the whole table.
    turnover.setRange({artikelId}, {artikelId});
    double sum = 0.0;
    QDate start = today;
    for (turnover.first(); !turnover.eof() && !turnover.isEmpty(); turnover.next()) {
        const double betrag = FieldFloat(turnover, u"U_Betrag"_s);
        // Zero or negative months neither count in the sum nor move the start back.
        if (betrag <= 0.0)
            continue;
        sum += betrag;
        const QDate month(FieldInt(turnover, u"U_Jahr"_s), FieldInt(turnover, u"U_Monat"_s), 1);
        // A row with an impossible year or month still adds its amount but cannot set the start.
        if (month.isValid() && month < start)
            start = month;
    }
    if (RoundCents(sum) <= 0.0)
        return 0.0;
    const qint64 days = start.daysTo(today);
    // Without an earlier month, start is still today and days is zero. A zero or negative price
    // would divide by zero or flip the sign. Both cases yield no demand.
    if (days <= 0 || preis1 <= 0.0)
        return 0.0;
    return sum / (double(days) * preis1);
}

// One cursor opened here can be passed to the first CalcTagesbedarf for many articles, where the
// next overload opens one per call.
std::unique_ptr<Table> OpenTurnoverByArticle() {
    return OpenTempTable(kDb, u"AUmsatz.DB"_s, u"U_IArtJahr"_s);
}

double CalcTagesbedarf(int artikelId, double preis1, const QDate& today) {
    auto turnover = OpenTurnoverByArticle();
    return CalcTagesbedarf(*turnover, artikelId, preis1, today);
}

double CalcTagesbedarf(int artikelId, const QDate& today) {
    return CalcTagesbedarf(artikelId, GetArtikelPreis1(artikelId), today);
}

// The callback runs only in mode 'B', so turnover is read only when needed. Mode 1 without
// delivery days falls back to the target rule. Example: 10 days × 3.37 + 5 reserved − 10 ordered −
// 20 in stock = 8.7; the target rule gives 50 − 20 + 5 − 10 = 25. A negative result becomes 0.
StockProposal ProposeForStock(const StockFigures& f, int lieferTage,
                              const std::function<double()>& tagbedarf) {
    StockProposal p;
    if (f.modus == 1 && lieferTage > 0) {
        p.modus = u'B';
        p.tagbedarf = tagbedarf();
        p.vorschlag = lieferTage * p.tagbedarf + f.vormerkung - f.bestellt - f.lager;
    } else {
        p.modus = u'S';
        p.vorschlag = f.soll - f.lager + f.vormerkung - f.bestellt;
    }
    p.vorschlag = std::max(0.0, p.vorschlag);
    return p;
}

StockProposal CalcObjektVorschlag(Table& article, int lieferTage, const QDate& today) {
    // The braces fill StockFigures by position, so the values must stay in its member order.
    const StockFigures f{
        FieldInt(article, u"A_BestellModus"_s), FieldFloat(article, u"A_SollBestand"_s),
        FieldFloat(article, u"A_Lagermenge"_s), FieldFloat(article, u"A_Vormerkung"_s),
        FieldFloat(article, u"A_Bestellt"_s)};
    // The lambda reads the article's id and price only when ProposeForStock calls it, so article
    // must stay on the same record until this returns.
    return ProposeForStock(f, lieferTage, [&] {
        return CalcTagesbedarf(FieldInt(article, u"A_ID"_s), FieldFloat(article, u"A_Preis1"_s),
                               today);
    });
}

// Only sets fields: the caller appends or edits stockRow and posts it. The order quantity starts
// equal to the proposal and is what UpdateBvListeFromObjects later sums.
void FillStockRow(Table& stockRow, Table& article, const StockProposal& proposal) {
    stockRow.field(u"BO_ObjID"_s).setValue(FieldInt(article, u"A_ObjID"_s));
    stockRow.field(u"BO_ArtNr"_s).setValue(FieldText(article, u"A_ArtNo"_s));
    stockRow.field(u"BO_ArtID"_s).setValue(FieldInt(article, u"A_ID"_s));
    stockRow.field(u"BO_BestModus"_s).setValue(QString(proposal.modus));
    stockRow.field(u"BO_Tagbedarf"_s).setValue(proposal.tagbedarf);
    stockRow.field(u"BO_Vorschlag"_s).setValue(proposal.vorschlag);
    stockRow.field(u"BO_BestMenge"_s).setValue(proposal.vorschlag);
    stockRow.field(u"BO_Istbestand"_s).setValue(FieldFloat(article, u"A_Lagermenge"_s));
    stockRow.field(u"BO_BestBestand"_s).setValue(FieldFloat(article, u"A_BestellBestand"_s));
    stockRow.field(u"BO_Sollbestand"_s).setValue(FieldFloat(article, u"A_SollBestand"_s));
    stockRow.field(u"BO_Vormerkung"_s).setValue(FieldFloat(article, u"A_Vormerkung"_s));
}

// A supplier row gives all six values. Without one, only the purchase price and description come
// from the central article (object 0), and the other fields keep their defaults.
TLiefArtBestellDaten GetLiefArtBestellDaten(int lieferantId, const QString& artNo) {
    TLiefArtBestellDaten d;
    Table& liefArt = DataModule1().TabLiefArt();
    OpenForCall openLiefArt(liefArt);
    // A picker may have narrowed the shared object to one supplier.
    liefArt.setFiltered(false);
    if (liefArt.locate({u"A_LieferantID"_s, u"A_ArtNo"_s}, {lieferantId, artNo})) {
        d.lieferTage = FieldInt(liefArt, u"A_Liefertage"_s);
        d.liefArtNo = FieldText(liefArt, u"A_LiefArtNo"_s);
        d.bezeichnung = FieldText(liefArt, u"A_Bezeich1"_s);
        d.ekPreis = FieldFloat(liefArt, u"A_EkPreis"_s);
        d.packMenge = FieldFloat(liefArt, u"A_VerpackMenge"_s);
        d.minMenge = FieldFloat(liefArt, u"A_BestellmengeMin"_s);
    } else {
        Table& articles = DataModule1().TabArtLU();
        OpenForCall openArticles(articles);
        if (articles.locate({u"A_ArtNo"_s, u"A_ObjID"_s}, {artNo, 0})) {
            d.ekPreis = FieldFloat(articles, u"A_EkPreis"_s);
            d.bezeichnung = FieldText(articles, u"A_Bezeich1"_s);
        }
        openArticles.close();
    }
    openLiefArt.close();
    return d;
}

// A supplier row's description is returned as found. The central article's is tried only when that
// lookup gives no valid value, and defaultText only when the central one is empty too.
QString GetLiefArtBeschreibung(int lieferantId, const QString& artNo, const QString& defaultText) {
    const QVariant own =
        LocateFieldValue(DataModule1().TabLiefArt(), {u"A_LieferantID"_s, u"A_ArtNo"_s},
                         {lieferantId, artNo}, u"A_Beschreibung"_s, true);
    if (own.isValid())
        return own.toString();
    const QString general = LocateFieldValue(DataModule1().TabArtLU(), {u"A_ArtNo"_s, u"A_ObjID"_s},
                                             {artNo, 0}, u"A_Beschreibung"_s, true)
                                .toString();
    return general.isEmpty() ? defaultText : general;
}

void EmptyTable(Table& t) {
    DataModule1().DeleteAllRecords(t);
}

void DistributeBvObjMenge(TDataModule1& dm, double newTotal) {
    SpreadOverStockRows(dm.TabBvObj(), newTotal);
}

// Sums the object rows' order quantities, rounding to cents at each step, and puts the object
// cursor back on its bookmarked row. The sum is then rounded by the current proposal row's minimum
// and pack quantity, and the row's value becomes price × quantity in cents.
void UpdateBvListeFromObjects(TDataModule1& dm) {
    Table& objects = dm.TabBvObj();
    Table& proposal = dm.TabBvListe();
    double sum = 0.0;
    {
        OpenForCall open(objects);
        const bool hadRows = !objects.isEmpty();
        const table::Bookmark mark = hadRows ? objects.bookmark() : table::Bookmark{};
        for (objects.first(); !objects.eof() && !objects.isEmpty(); objects.next())
            sum = RoundCents(sum + FieldFloat(objects, u"BO_BestMenge"_s));
        if (hadRows && objects.bookmarkValid(mark))
            objects.gotoBookmark(mark);
        open.close();
    }
    const double menge = CalcBestellMenge(FieldFloat(proposal, u"BV_MinBestMenge"_s),
                                          FieldFloat(proposal, u"BV_VerpackMenge"_s), sum);
    CancelEditOnError(proposal, [&] {
        editCurrent(proposal);
        proposal.field(u"BV_BestellMenge"_s).setValue(menge);
        proposal.field(u"BV_BestellWert"_s)
            .setValue(RoundCents(FieldFloat(proposal, u"BV_Lieferpreis"_s) * menge));
        proposal.post();
    });
}

// Adds to the current proposal row's running totals and posts; on error the edit is cancelled.
void AddBvListeBestand(TDataModule1& dm, double vorschlag, double bestellt, double istbestand) {
    Table& proposal = dm.TabBvListe();
    CancelEditOnError(proposal, [&] {
        editCurrent(proposal);
        proposal.field(u"BV_Istbestand"_s)
            .setValue(FieldFloat(proposal, u"BV_Istbestand"_s) + istbestand);
        proposal.field(u"BV_Bestellt"_s)
            .setValue(FieldFloat(proposal, u"BV_Bestellt"_s) + bestellt);
        proposal.field(u"BV_Vorschlag"_s)
            .setValue(FieldFloat(proposal, u"BV_Vorschlag"_s) + vorschlag);
        proposal.post();
    });
}

// Each proposal row's own proposal is rounded by its minimum and pack quantity and becomes both
// proposal and order quantity. Object rows are respread only when rounding changed it.
void ApplyBestellMengen(TDataModule1& dm) {
    Table& proposal = dm.TabBvListe();
    OpenForCall open(proposal);
    for (proposal.first(); !proposal.eof() && !proposal.isEmpty(); proposal.next()) {
        const double vorschlag = FieldFloat(proposal, u"BV_Vorschlag"_s);
        const double menge =
            CalcBestellMenge(FieldFloat(proposal, u"BV_MinBestMenge"_s),
                             FieldFloat(proposal, u"BV_VerpackMenge"_s), vorschlag);
        CancelEditOnError(proposal, [&] {
            editCurrent(proposal);
            proposal.field(u"BV_Vorschlag"_s).setValue(menge);
            proposal.field(u"BV_BestellMenge"_s).setValue(menge);
            proposal.field(u"BV_BestellWert"_s)
                .setValue(RoundCents(FieldFloat(proposal, u"BV_Lieferpreis"_s) * menge));
            proposal.post();
        });
        if (menge != vorschlag)
            DistributeBvObjMenge(dm, menge);
    }
    open.close();
}
