/*
 * Each source yields the ids of paper heads whose lines are still live: unprinted papers, delivery
 * notes never printed, and orders with undelivered quantity. LivePaperLines pairs each line table
 * with its data-module table name, a label and such a source. RowsReferringTo turns a source into
 * a per-row test on a reference field.
 */
#include "core/data/masterrules/livelines.h"

#include "core/data/dbhelpers.h"
#include "core/data/masterrules/unprintedpapers.h"
#include "platform/table/table.h"

#include <memory>
#include <optional>
#include <utility>

namespace {

const QString kDb = QStringLiteral("LumoDB");

std::function<QSet<int>()> unprinted(const char* headFile) {
    return [file = QString::fromLatin1(headFile)] { return UnprintedPaperIds(file); };
}

// A delivery note that went out printed keeps the numbers printed on its
// lines, also while the invoice that bills it is still being written.
QSet<int> liveDeliveryNoteIds() {
    QSet<int> ids = UnprintedPaperIds(QStringLiteral("LSkopf.DB"));
    auto heads = OpenTempTable(kDb, QStringLiteral("LSkopf.DB"));
    // A head with R_Drucke above 0 is removed, so only delivery notes never printed stay live.
    for (heads->first(); !heads->eof() && !heads->isEmpty(); heads->next())
        if (FieldInt(*heads, QStringLiteral("R_Drucke")) > 0)
            ids.remove(FieldInt(*heads, QStringLiteral("R_ID")));
    return ids;
}

} // namespace

QSet<int> LiveOrderIds() {
    QSet<int> ids = UnprintedPaperIds(QStringLiteral("Auftkopf.DB"));
    // Only a normal line counts (kind 0): alternatives, texts and sums are
    // never delivered.
    auto lines = OpenTempTable(kDb, QStringLiteral("Auftsatz.DB"));
    // An order is live when it is unprinted or when any normal line has S_Menge above
    // S_MengeGeliefert; the order's id comes from the line's S_Ref.
    for (lines->first(); !lines->eof() && !lines->isEmpty(); lines->next())
        if (FieldInt(*lines, QStringLiteral("S_PosArt")) == 0 &&
            FieldFloat(*lines, QStringLiteral("S_Menge")) -
                    FieldFloat(*lines, QStringLiteral("S_MengeGeliefert")) >
                0)
            ids.insert(FieldInt(*lines, QStringLiteral("S_Ref")));
    return ids;
}

const std::vector<PaperLines>& LivePaperLines() {
    static const std::vector<PaperLines> lines{
        {"LSsatz.DB", "TabLSSatz", ":Lieferscheinpositionen", liveDeliveryNoteIds},
        {"RechSatz.DB", "TabRechSatz", ":Rechnungspositionen", unprinted("Rechkopf.DB")},
        {"GsSatz.DB", "TabGsSatz", ":Gutschriftspositionen", unprinted("GSkopf.DB")},
        {"AngSatz.DB", "TabAngSatz", ":Angebotspositionen", unprinted("Angkopf.DB")},
        {"AuftSatz.DB", "TabAuftSatz", ":Auftragspositionen", LiveOrderIds},
    };
    return lines;
}

std::function<RowTest()> RowsReferringTo(const char* refField, std::function<QSet<int>()> keys) {
    return [field = QString::fromLatin1(refField), keys = std::move(keys)]() -> RowTest {
        // Each test made here shares one lazily filled set, so the keys are read at the first row
        // and reused for every later row tested.
        auto read = std::make_shared<std::optional<QSet<int>>>();
        return [field, keys, read](table::Table& row) {
            if (!*read)
                *read = keys();
            return (*read)->contains(GetFieldIntOrDefault(row.findField(field), 0));
        };
    };
}
