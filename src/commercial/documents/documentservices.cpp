/*
 * Services used while booking document lines: capping a quantity at what its order or
 * delivery-note line still lacks, moving a delivery-note line's delivered quantity, finding object
 * articles, revenue accounts, object activities and payment-interval patterns, and repricing an
 * object article. Source lines are found by S_ID on lent cursors, and the other lookups open
 * temporary tables on LumoDB. The data module's article lookup cursor is refreshed before reading
 * and after a price write, so it sees rows posted through other cursors.
 */
#include "commercial/documents/documentservices.h"

#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/lookups/lookups.h"
#include "core/data/masterrules/rubrikdefaultkostart.h"
#include "core/data/searchcursor.h"
#include "platform/errors.h"
#include "platform/table/table.h"

#include <algorithm>

namespace {

const QString kLumo = QStringLiteral("LumoDB");

// The order line (source kind 2) or delivery-note line of the id, found on
// a lent cursor: a run that books many lines does not open one per line.
bool findSourceLine(table::Table& lines, int lineId) {
    // Lines are matched on S_ID alone, with the key list built once for all calls.
    static const QStringList key{QStringLiteral("S_ID")};
    return lines.locate(key, {lineId});
}

} // namespace

// Cuts menge to what the line still lacks and reports whether it did: with ordered 10 and
// delivered 7, a menge of 5 gives 12 > 10 and becomes 3 (true), while a menge of 2 stays as it is
// (false).
bool LimitToUndeliveredMenge(int sourceKind, double& menge, int sourceLineId) {
    if (menge <= 0 || sourceLineId == 0)
        return false;
    const LentSearchTable line(kLumo, sourceKind == 2 ? QStringLiteral("Auftsatz.DB")
                                                      : QStringLiteral("LSsatz.DB"));
    if (!findSourceLine(*line, sourceLineId))
        return false;
    // A missing field counts as 0.
    const double ordered = GetFieldFloatOrDefault(line->findField(QStringLiteral("S_Menge")), 0);
    const double delivered =
        GetFieldFloatOrDefault(line->findField(QStringLiteral("S_MengeGeliefert")), 0);
    if (delivered + menge <= ordered)
        return false;
    menge = ordered - delivered;
    return true;
}

void AdjustMengeGeliefert(int lineId, double newMenge, double oldMenge) {
    // Only the difference is booked, so old 4 and new 6 add 2, and equal quantities write nothing.
    if (newMenge == oldMenge || lineId == 0)
        return;
    const LentSearchTable line(kLumo, QStringLiteral("LSsatz.DB"));
    if (!findSourceLine(*line, lineId))
        return;
    table::Field& delivered = line->field(QStringLiteral("S_MengeGeliefert"));
    CancelEditOnError(*line, [&] {
        line->edit();
        delivered.setValue(GetFieldFloatOrDefault(&delivered, 0) + newMenge - oldMenge);
        line->post();
    });
}

bool HasObjektArtikel(const QString& artNo, int objId) {
    return ArtikelIdOfObjekt(artNo, objId) > 0;
}

int ArtikelIdOfObjekt(const QString& artNo, int objId) {
    table::Table& lookup = DataModule1().TabArtLU();
    // The lookup cursor sees rows posted through other cursors only after a refresh.
    if (lookup.isOpen() && !lookup.isEditing())
        lookup.refresh();
    // Negative ids come back as 0, which HasObjektArtikel reads as no article.
    return std::max(0, GetArtikelIdByArtNo(objId, artNo));
}

int DefaultErloesKonto(table::Table& lines, int account) {
    // A nonzero account is kept; otherwise the line's cost kind is used, else the default of the
    // rubric chosen by PosTyp.
    if (account != 0)
        return account;
    const int posTyp = FieldInt(lines, QStringLiteral("S_PosTyp"), 4);
    int kostart = 0;
    int rubrik = 1;
    if (posTyp == 0) {
        kostart = GetArtikelKostart(FieldInt(lines, QStringLiteral("S_MatID")));
        rubrik = 2;
    } else if (posTyp == 2) {
        kostart = GetFremdLeistKostart(FieldInt(lines, QStringLiteral("S_RefID")));
        rubrik = 3;
    } else if (posTyp != 4) {
        kostart = GetTaetigKostart(FieldInt(lines, QStringLiteral("S_MatID")));
    }
    return kostart != 0 ? kostart : GetRubrikDefaultKostart(rubrik);
}

// Gives 0 when the table cannot be opened or no row pairs the object with the activity.
int FindObjTaetId(int objekt, int taetigkeit) {
    std::unique_ptr<table::Table> t;
    try {
        t = OpenTempTable(kLumo, QStringLiteral("ObjTaet.db"));
    } catch (const DbError&) {
        return 0; // no activities to look at
    }
    if (!t->locate({QStringLiteral("TS_Objekt"), QStringLiteral("TS_Taetigkeit")},
                   {objekt, taetigkeit}))
        return 0;
    return FieldInt(*t, QStringLiteral("TS_ID"));
}

QString GetZahlIntervPattern(int zahlIvId) {
    // Errors opening the table are not caught here.
    auto t = OpenTempTable(kLumo, QStringLiteral("ZahlIV.DB"));
    if (!t->locate({QStringLiteral("ZI_ID")}, {zahlIvId}))
        return QString();
    return FieldText(*t, QStringLiteral("ZI_Pattern"));
}

bool SetObjektArtikelPreis(int artikelId, double price) {
    auto t = OpenTempTable(kLumo, QStringLiteral("Artikel.DB"));
    // Only articles with a nonzero A_ObjID are repriced; other articles and unknown ids return
    // false unwritten.
    if (!t->locate({QStringLiteral("A_ID")}, {artikelId}) ||
        FieldInt(*t, QStringLiteral("A_ObjID")) == 0)
        return false;
    t->edit();
    t->field(QStringLiteral("A_Preis1")).setValue(price);
    t->post();
    if (HasDataModule1()) // the lookup cursor shows the new price
        RefreshUnlessEditing(DataModule1().TabArtLU());
    return true;
}
