/*
 * Carries out the incoming-invoice editor's data steps on the caller's head and line cursors. New
 * heads and order take-overs run inside ChangeAllOrNothing, so a failure leaves no partial head or
 * lines. The line setters check the article, object and cost-type combination and leave the line
 * in edit state for the caller to post, while the clearing steps post at once. The take-over first
 * collects every open order quantity into PlannedLine records, then appends and posts one line per
 * record and recalculates the head's sums.
 */
#include "commercial/purchasing/incominginvoiceediting.h"

#include "commercial/bookings/costbookings.h"
#include "commercial/documents/documentediting.h"
#include "commercial/documents/fakturainit.h"
#include "commercial/documents/linerules.h"
#include "commercial/documents/vatrates.h"
#include "core/data/dbhelpers.h"
#include "core/data/lookups/lookups.h"
#include "core/data/numbers/docnumbers.h"
#include "platform/table/table.h"

#include <QDate>
#include <cmath>
#include <vector>

using table::Table;

namespace {

const QString kLumo = QStringLiteral("LumoDB");

// Field names come as Latin-1 C strings, so callers write them as plain literals.
void set(Table& t, const char* name, const QVariant& value) {
    t.field(QLatin1String(name)).setValue(value);
}

// One invoice line the take-over will write, read from the order before the
// first line is posted (the postings change the order's delivered quantities).
struct PlannedLine {
    // 0 when the order line has no stock rows.
    int objId = 0;
    QString artNo; // empty: a cost line
    int kostart = 0;
    int mwstKz = 0;
    QString liefArtNr, mengBez, text, kurztext;
    // The order line's S_ID, kept on the invoice line as S_BestSatzID.
    int satzId = 0;
    // The open quantity: ordered minus delivered.
    double menge = 0;
    double ePreis = 0;
};

// The tolerance keeps floating residue such as 0.3 − 0.1 − 0.2 from counting as open. An
// over-delivery (negative difference) does count and becomes a line with a negative quantity.
bool isOpenQuantity(double q) {
    return std::fabs(q) > 1e-9;
}

// Reads the whole order first, on separate cursors. An order line with stock rows gives one
// planned line per stock row, with that row's object and open quantity; without them, one line
// with the order line's open quantity. Entries with nothing open are left out.
std::vector<PlannedLine> openQuantitiesOf(int bestKopfId) {
    std::vector<PlannedLine> planned;
    auto orderLines = OpenTempTable(kLumo, QStringLiteral("bestsatz.db"), QStringLiteral("S_IRef"));
    auto stock = OpenTempTable(kLumo, QStringLiteral("BestObj.DB"), QStringLiteral("BO_IRef"));
    orderLines->setRange({bestKopfId}, {bestKopfId});
    for (orderLines->first(); !orderLines->isEmpty() && !orderLines->eof(); orderLines->next()) {
        Table& o = *orderLines;
        PlannedLine line;
        line.satzId = FieldInt(o, QStringLiteral("S_ID"));
        line.kostart = FieldInt(o, QStringLiteral("S_KostenKonto"));
        line.mwstKz = FieldInt(o, QStringLiteral("S_MwstKz"), DefaultMwstKz);
        line.liefArtNr = FieldText(o, QStringLiteral("S_LArtNr"));
        line.mengBez = FieldText(o, QStringLiteral("S_MengBez"));
        line.text = FieldText(o, QStringLiteral("S_Text"));
        line.kurztext = FieldText(o, QStringLiteral("S_Kurztext"));
        line.ePreis = FieldFloat(o, QStringLiteral("S_EPreis"));
        const QString artNo = FieldText(o, QStringLiteral("S_ArtNr"));
        stock->setRange({line.satzId}, {line.satzId});
        if (stock->isEmpty()) {
            line.menge = FieldFloat(o, QStringLiteral("S_Menge")) -
                         FieldFloat(o, QStringLiteral("S_LieferMenge"));
            if (isOpenQuantity(line.menge))
                planned.push_back(line);
            continue;
        }
        for (stock->first(); !stock->eof(); stock->next()) {
            PlannedLine row = line;
            row.objId = FieldInt(*stock, QStringLiteral("BO_ObjID"));
            row.menge = FieldFloat(*stock, QStringLiteral("BO_BestMenge")) -
                        FieldFloat(*stock, QStringLiteral("BO_Liefermenge"));
            // An article the stock no longer keeps comes over as a cost line
            // of the order's cost type.
            if (!artNo.isEmpty() && GetArtikelIdByArtNo(row.objId, artNo) != 0)
                row.artNo = artNo;
            if (isOpenQuantity(row.menge))
                planned.push_back(row);
        }
    }
    return planned;
}

// Appends and posts one row on the caller's line cursor. The net is the unrounded quantity × unit
// price, e.g. 3 × 12.50 = 37.50, and the order head and line ids are kept on it.
void appendPlannedLine(Table& lines, const PlannedLine& p, int bestKopfId) {
    lines.append();
    set(lines, "S_ObjID", p.objId);
    if (!p.artNo.isEmpty()) {
        // The line rule fills the article's data for that stock.
        set(lines, "S_ArtNo", p.artNo);
    } else {
        set(lines, "S_KostArt", p.kostart);
        // The order's VAT code: the rate follows from it with the amount.
        set(lines, "S_MwstKz", p.mwstKz);
    }
    set(lines, "S_LiefArtNr", p.liefArtNr);
    set(lines, "S_MengBez", p.mengBez);
    set(lines, "S_Text", p.text);
    set(lines, "S_Kurztext", p.kurztext);
    set(lines, "S_Origin", 14);
    set(lines, "S_BestKopfID", bestKopfId);
    set(lines, "S_BestSatzID", p.satzId);
    set(lines, "S_Menge", p.menge);
    set(lines, "S_Netto", p.menge * p.ePreis);
    lines.post();
}

} // namespace

void AppendIncomingInvoiceHead(Table& head, int printForm, const QDate& today) {
    ChangeAllOrNothing(
        QStringLiteral("Die Eingangsrechnung konnte nicht angelegt werden."), {&head}, [&] {
            // Year and month come from the same today for the number and for R_Jahr/R_Monat, so
            // both agree.
            const int year = today.year(), month = today.month();
            const int number = NextFreeDocNr(TDocKind::Eingangsrechnung, year, month);
            head.append();
            SetFieldsIfPresent(
                head, {
                          {QStringLiteral("R_Nr"),
                           FormatDocNr(TDocKind::Eingangsrechnung, number, year, month, false)},
                          {QStringLiteral("E_LiefRgNr"), QString()},
                          {QStringLiteral("R_DatumErstell"), today},
                          {QStringLiteral("R_DatumEingang"), today},
                          {QStringLiteral("R_DatumDruck"), today},
                          {QStringLiteral("R_Jahr"), year},
                          {QStringLiteral("R_Monat"), month},
                          {QStringLiteral("R_PrintFormNo"), printForm},
                          {QStringLiteral("R_Anzpos"), 0},
                          {QStringLiteral("R_Netto"), 0.0},
                          {QStringLiteral("R_Brutto"), 0.0},
                          {QStringLiteral("R_Mwst"), 0.0},
                          {QStringLiteral("R_Mwst1"), 0.0},
                          {QStringLiteral("R_Mwst2"), 0.0},
                          {QStringLiteral("R_Selected"), false},
                          {QStringLiteral("R_ZahlBedID"), 0},
                          {QStringLiteral("R_ZahlBed"), QString()},
                          {QStringLiteral("R_ZahlBedSkonto"), 0.0},
                          {QStringLiteral("R_ZahlBedSkonto2"), 0.0},
                          {QStringLiteral("R_ZahlBedTage"), 0},
                          {QStringLiteral("R_ZahlBedTage2"), 0},
                          {QStringLiteral("R_ZahlBedNettoTage"), 0},
                          {QStringLiteral("R_KundenNr"), 0},
                          {QStringLiteral("R_KMatch"), QString()},
                          {QStringLiteral("R_FKontoNr"), 0},
                      });
            head.post();
        });
}

bool AssignIncomingInvoiceSupplier(Table& head, int lieferantNr) {
    TFakturaInitRec init;
    InitFakturaLieferant(lieferantNr, init);
    // KundenNr 0 from the lookup means no such supplier; the head is left untouched.
    if (init.KundenNr == 0)
        return false;
    CancelEditOnError(head, [&] {
        EnsureEditOrInsert(head);
        set(head, "R_KundenNr", init.KundenNr);
        set(head, "R_KMatch", init.OMatch);
        set(head, "R_FKontoNr", init.FibuKonto);
        // The supplier's term, or none when it has no known one.
        FillKopfZahlbed(head, init, false);
        head.post();
    });
    return true;
}

bool SetIncomingLineArticle(Table& lines, const QString& artNo) {
    const int objId = FieldInt(lines, QStringLiteral("S_ObjID"));
    // The line's object, 0 for a line without one, picks whose article row is looked up; nothing
    // is edited when it is missing.
    const int id = GetArtikelIdByArtNo(objId, artNo);
    if (id == 0)
        return false;
    EnsureEditOrInsert(lines);
    set(lines, "S_ArtNo", artNo);
    set(lines, "S_MatID", id);
    return true;
}

QString SetIncomingLineObjekt(Table& lines, int objektId) {
    // A line with no object and an overhead cost type is refused first. After that, a line with an
    // article needs the new object to keep it, and a line without an article gets S_MatID 0.
    if (FieldInt(lines, QStringLiteral("S_ObjID")) == 0 &&
        IsPersonalKostart(FieldInt(lines, QStringLiteral("S_KostArt"))))
        return ErOverheadNoObjectText;
    const QString artNo = FieldText(lines, QStringLiteral("S_ArtNo"));
    int matId = 0;
    if (!artNo.isEmpty()) {
        matId = GetArtikelIdByArtNo(objektId, artNo);
        if (matId == 0)
            return ErArticleNotOfObjectText;
    }
    EnsureEditOrInsert(lines);
    set(lines, "S_ObjID", objektId);
    set(lines, "S_MatID", matId);
    return {};
}

QString SetIncomingLineKostart(Table& lines, int kostart) {
    // Only an overhead type on a line that already has an object is refused.
    if (FieldInt(lines, QStringLiteral("S_ObjID")) != 0 && IsPersonalKostart(kostart))
        return ErObjectNoOverheadText;
    EnsureEditOrInsert(lines);
    set(lines, "S_KostArt", kostart);
    return {};
}

namespace {

// Sets the field and S_FremdID to 0 together and posts; on failure the edit is cancelled.
void clearLineField(Table& lines, const char* field) {
    CancelEditOnError(lines, [&] {
        EnsureEditOrInsert(lines);
        set(lines, field, 0);
        set(lines, "S_FremdID", 0);
        lines.post();
    });
}

} // namespace

void ClearIncomingLineObjekt(Table& lines) {
    clearLineField(lines, "S_ObjID");
}

void ClearIncomingLineKostart(Table& lines) {
    clearLineField(lines, "S_KostArt");
}

int TakeOverPurchaseOrder(Table& head, Table& lines, int bestKopfId, QStringList* withoutCostType) {
    auto order = OpenTempTableWhere(kLumo, QStringLiteral("bestkopf.db"),
                                    QStringLiteral("R_ID=%1").arg(bestKopfId));
    // The order cursor is filtered by id, so bestKopfId 0 or no matching head gives -1 before any
    // change.
    if (bestKopfId == 0 || order->isEmpty())
        return -1;
    const int fibuKonto2 = FieldInt(*order, QStringLiteral("R_FibuKonto2"));
    // Only the order's cost account is needed, and the cursor is released before the transaction
    // starts.
    order.reset();
    int added = 0;
    ChangeAllOrNothing(
        QStringLiteral("Die Bestellung konnte nicht übernommen werden."), {&lines, &head}, [&] {
            // A pending edit of the current line is posted first, so it belongs to the same
            // all-or-nothing change as the appended lines.
            if (lines.isEditing())
                lines.post();
            // The head's cost account is filled only when empty; one already chosen stays.
            if (FieldInt(head, QStringLiteral("R_FibuKonto2")) == 0 && fibuKonto2 != 0) {
                EnsureEditOrInsert(head);
                set(head, "R_FibuKonto2", fibuKonto2);
                head.post();
            }
            QStringList dropped;
            for (PlannedLine& p : openQuantitiesOf(bestKopfId)) {
                // Only cost lines are checked. A nonzero cost type missing from Kostart.DB is
                // noted as short text and number, and set to 0 before the line is written.
                if (p.artNo.isEmpty() && p.kostart != 0 &&
                    !IntValueExists(kLumo, QStringLiteral("Kostart.DB"), QStringLiteral("A_Nr"),
                                    p.kostart)) {
                    dropped << QStringLiteral("„%1“ (Kostenart %2)").arg(p.kurztext).arg(p.kostart);
                    p.kostart = 0;
                }
                appendPlannedLine(lines, p, bestKopfId);
                ++added;
            }
            // Overwritten even when the list is empty, so a caller's earlier list does not linger.
            if (withoutCostType)
                *withoutCostType = dropped;
            // With no open quantity nothing is added, the sums stay untouched and the result is 0.
            if (added > 0) {
                RecalcDocumentSums(lines, head);
                if (head.isEditing())
                    head.post();
            }
        });
    return added;
}

QString TakenOverWithoutCostTypeText(const QStringList& withoutCostType) {
    // Lines are joined with \r, the line break the other message texts use.
    return QStringLiteral("Diese Positionen der Bestellung nennen eine Kostenart, die es nicht "
                          "mehr gibt, und wurden ohne Kostenart übernommen:\r") +
           withoutCostType.join(u'\r') +
           QStringLiteral("\rBitte wählen Sie ihre Kostenart mit „Kostartw. (F5)“.");
}
