/*
 * Proposes the number of a new master record. Each numbered master's function passes its table
 * object, file, number field and company minimum to firstFree, which asks FirstFreeNumber and
 * includes the numbers kept by that table's rules. Articles work differently: every stored article
 * number and every kept number text goes into one set, and the minimum is counted upward until a
 * six-digit text is missing from it.
 */
#include "core/data/numbers/numberproposals.h"

#include "core/data/dbhelpers.h"
#include "core/data/numbers/counters.h"
#include "core/data/numbers/keptnumbers.h"
#include "core/data/recordrules.h"
#include "platform/errors.h"
#include "platform/table/table.h"

#include <limits>

namespace {

// The database that the article file is opened from.
const QString kDb = QStringLiteral("LumoDB");

// The smallest number from the company's minimum upwards that no record of
// the master holds and no row its delete kept carries.
int firstFree(const char* tableObject, const char* file, const char* field, int minimum) {
    // TableRulesOf throws DbError for a table object that has no rules, so an unknown name fails
    // here.
    return FirstFreeNumber(QString::fromLatin1(file), QString::fromLatin1(field),
                           TableRulesOf(QString::fromLatin1(tableObject)).kept, minimum);
}

} // namespace

int NextFreeKundenNr() {
    return firstFree("TabKunden", "Kunden.DB", "K_Nr", GetMinNrKunden());
}

int NextFreeLieferantNr() {
    return firstFree("TabLieferant", "Liefrnt.db", "K_Nr", GetMinNrLieferant());
}

int NextFreePersonalNr() {
    return firstFree("TabPersonal", "Personal.DB", "P_Nr", GetMinNrPersonal());
}

int NextFreeNotdienstNr() {
    return firstFree("TabNotdienst", "Notdnst.DB", "ND_Nr", GetMinNrNotdienst());
}

int NextFreeTourNr() {
    return firstFree("TabTour", "Touren.db", "TO_Nr", GetMinNrTour());
}

int ProposeTaetigNr() {
    return firstFree("TabTaetig", "Taetig.DB", "T_Nr", GetMinNrTaetig());
}

int ProposeObjektNr() {
    return firstFree("TabObjekt", "Objekte.DB", "O_Nr", GetMinNrObjekt());
}

int ProposeKostartNr() {
    return firstFree("TabKostart", "Kostart.DB", "A_Nr", GetMinNrKostart());
}

QString NextFreeArtikelNr() {
    // Every article list counts, and every number kept rows of a deleted
    // article carry: each is read once.
    QSet<QString> used = KeptNumberTexts(TableRulesOf(QStringLiteral("TabArtikel")).kept);
    auto cursor = OpenTempTable(kDb, QStringLiteral("Artikel.db"));
    table::Field& f = cursor->field(QStringLiteral("A_ArtNo"));
    // An empty table adds nothing, which leaves only the kept numbers. A null number is read as an
    // empty text, and that never equals a proposal.
    for (cursor->first(); !cursor->eof() && !cursor->isEmpty(); cursor->next())
        used.insert(f.asStringOr(QString()));
    // i is qint64 so the loop can pass int's maximum without overflow. A minimum of 7 first tries
    // "000007". The width of six is a minimum, so numbers above 999999 are tried with more digits.
    // When every number is taken, DbError is thrown.
    for (qint64 i = GetMinNrArtikel(); i <= std::numeric_limits<int>::max(); ++i) {
        const QString text = QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
        if (!used.contains(text))
            return text;
    }
    throw DbError(QStringLiteral("Es ist keine freie Artikelnummer mehr vorhanden."));
}
