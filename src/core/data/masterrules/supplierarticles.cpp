/*
 * Filters the data module's shared TabLiefArt and checks its rows. Only FilterLiefArtByLieferant
 * records its supplier in liefArtLieferantId; both filter functions reopen the table through
 * refilter. The two lookups open temporary tables on Liefart.db, so the filter left on the shared
 * object does not hide rows from them. The two checks end in an error box and an Abort.
 */
#include "core/data/masterrules/supplierarticles.h"

#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/messages/messages.h"
#include "platform/errors.h"
#include "platform/table/table.h"

namespace {

const QString kDb = QStringLiteral("LumoDB");

// Stays 0 until FilterLiefArtByLieferant first runs; filtering by article number leaves it
// unchanged.
int liefArtLieferantId = 0;

// Closes the table, filters it anew and opens it; on a refusal the table is
// opened unfiltered after the filter text was shown.
void refilter(const QString& filter) {
    TDataModule1& dm = DataModule1();
    table::Table& t = dm.TabLiefArt();
    try {
        // The table is closed before the filter is set, and the new filter takes effect on open.
        t.close();
        t.setFilter(filter);
        t.setFiltered(true);
        t.open();
    } catch (const std::exception&) {
        ShowError(QStringLiteral("Die Filterklausel ist nicht korrekt:\r") + filter);
        // The failure may come after the table opened, so it is closed before the filter is
        // switched off.
        if (t.isOpen())
            t.close();
        t.setFiltered(false);
        dm.OpenDataTable(t);
    }
}

QString text(table::Table& t, const char* field) {
    return GetFieldStrOrDefault(t.findField(QString::fromLatin1(field)), QString());
}

} // namespace

int LiefArtLieferantId() {
    return liefArtLieferantId;
}

void FilterLiefArtByLieferant(int lieferantId) {
    liefArtLieferantId = lieferantId;
    refilter(QStringLiteral("A_LieferantID=") + QString::number(lieferantId));
}

void FilterLiefArtByArtNo(const QString& artNo) {
    QString quoted = artNo;
    // Single quotes are doubled inside the quoted literal: O'Neil becomes A_ArtNo='O''Neil'.
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    refilter(QStringLiteral("A_ArtNo='") + quoted + QLatin1Char('\''));
}

QString LiefArtArtNoById(int liefArtId) {
    auto t = OpenTempTableWhere(kDb, QStringLiteral("Liefart.db"),
                                QStringLiteral("A_ID=") + QString::number(liefArtId));
    return t->isEmpty() ? QString() : text(*t, "A_ArtNo");
}

QString LiefArtLiefArtNoOf(int lieferantId, const QString& artNo) {
    auto t = OpenTempTableWhere(kDb, QStringLiteral("Liefart.db"),
                                QStringLiteral("A_LieferantID=") + QString::number(lieferantId));
    // The article number is sought only among this supplier's rows.
    return t->locate({QStringLiteral("A_ArtNo")}, {artNo}) ? text(*t, "A_LiefArtNo") : QString();
}

void CheckLiefArtArtikel(table::Table& liefArt) {
    // Nothing is checked while a new record is being set up.
    if (DataModule1().IsInitNewRecord())
        return;
    if (!StrValueExists(kDb, QStringLiteral("Artikel.DB"), QStringLiteral("A_ArtNo"),
                        text(liefArt, "A_ArtNo"))) {
        ShowError(QStringLiteral("Sie müssen eine gültige Artikelnummer eingeben!"));
        throw Abort{};
    }
}

void LiefArtArtNoChanged(table::Table& liefArt) {
    if (DataModule1().IsInitNewRecord())
        return;
    const QString artNo = text(liefArt, "A_ArtNo");
    const int lieferant =
        GetFieldIntOrDefault(liefArt.findField(QStringLiteral("A_LieferantID")), 0);
    const int ownId = GetFieldIntOrDefault(liefArt.findField(QStringLiteral("A_ID")), 0);
    // The row itself, as stored, does not count as a second assignment.
    auto others = OpenTempTable(kDb, QStringLiteral("Liefart.db"));
    // A row with the same article number and supplier counts as taken unless its A_ID is the
    // edited row's own.
    if (others->locate({QStringLiteral("A_ArtNo"), QStringLiteral("A_LieferantID")},
                       {artNo, lieferant}) &&
        others->field(QStringLiteral("A_ID")).asIntegerOr(0) != ownId) {
        ShowError(QStringLiteral("Die eingegebene Nummmer ist bereits zugeordnet!"));
        // The edit is cancelled before the refusal, so the rejected number is not kept in the row.
        liefArt.cancel();
        throw Abort{};
    }
    CheckLiefArtArtikel(liefArt);
}
