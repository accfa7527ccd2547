/*
 * Books costs into the cost entries, the cost sums and the customer and article turnovers, and
 * moves article stock and A_Bestellt when an ER line changes. Every booking reaches the sums
 * through BookKostSums, which spreads one amount over twelve sum rows and, with no KostSumBatch
 * active, writes them at once in one transaction; an active batch only collects them in memory and
 * writes the totals in finish. Open/CloseKostSumTables count nested opens of the two sum tables,
 * and the cache of stock-keeping cost types is filled only while that count is above 0.
 * BookERSatzKosten first reverses what a line's Old* fields say was booked, then books the current
 * values and stores them as the new Old* fields.
 */
#include "commercial/bookings/costbookings.h"

#include "commercial/documents/documentservices.h"
#include "commercial/documents/vatrates.h"
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/lookups/lookups.h"
#include "core/data/masterrules/turnover.h"
#include "core/messages/messages.h"
#include "core/values/money.h"
#include "core/values/packeddate.h"
#include "platform/errors.h"
#include "platform/table/database.h"
#include "platform/table/table.h"

#include <QDate>
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <vector>

using table::Table;

namespace {

const QString kLumo = QStringLiteral("LumoDB");

QString f(const char* name) {
    return QString::fromLatin1(name);
}

// Several rows of one booking land together or not at all.
table::Transaction lumoTransaction() {
    return table::Transaction(*table::aliases::database(kLumo));
}

// Opens a closed shared table object for the scope and closes it again.
class OpenedForCall {
public:
    // m_closeAgain is told whether this call opened the table, so only such a table is closed
    // again when the scope ends.
    explicit OpenedForCall(Table& t) : m_table(t), m_closeAgain(t, openOrRefresh(t)) {}
    bool isOpen() const { return m_table.isOpen(); }

private:
    // Whether the call opened the table.
    static bool openOrRefresh(Table& t) {
        if (!t.isOpen())
            return DataModule1().OpenDataTable(t);
        // A table already open is refreshed (not while being edited) and left open afterwards.
        RefreshUnlessEditing(t);
        return false;
    }

    Table& m_table;
    OpenForCall m_closeAgain;
};

// A new row's key when the table's own new-record rule left it empty.
void ensureKey(Table& t, const QString& keyField) {
    table::Field& key = t.field(keyField);
    // A key of 0 counts as empty, so a new-record rule that wrote 0 still gets a key from
    // GetNextId.
    if (key.isNull() || key.asInteger() == 0)
        key.setValue(GetNextId(kLumo, t.tableName(), keyField));
}

// The "zero date" of the tables stands in for a missing date.
QDate bookingDate(const QDate& d) {
    return d.isValid() ? d : QDate(1899, 12, 30);
}

TPackedDate packed(const QDate& d) {
    const QDate day = bookingDate(d);
    // The date is narrowed to the packed form's widths; the zero date packs as year 1899, month
    // 12, day 30.
    return TPackedDate(quint16(day.year()), quint8(day.month()), quint8(day.day()));
}

QVariant kostartValue(int kostart, const QString& field) {
    auto t = OpenTempTable(kLumo, QStringLiteral("Kostart.DB"));
    // One lookup per call in a temporary cursor on Kostart.DB; callers test the result with
    // isValid and isNull, so an unknown cost type counts as neither personal nor A_RubrikNr 1.
    return t->lookup({QStringLiteral("A_Nr")}, {kostart}, field);
}

// Counted open of the cost-sum tables: nested bookings open them once.
int g_kostSumOpenCount = 0;
bool g_kostSumOpenedD = false;
bool g_kostSumOpenedH = false;
// What keepsBestand read per cost type while the sums are held open.
std::map<int, bool> g_keepsBestand;

} // namespace

void OpenKostSumTables() {
    TDataModule1& dm = DataModule1();
    // Only the outermost open does the work; a count below 1, also one driven negative by
    // unmatched closes, is set back to 0 first.
    if (g_kostSumOpenCount < 1) {
        g_kostSumOpenCount = 0;
        // Each table is opened only when it was closed, and the flag remembers that so
        // CloseKostSumTables closes no table a form had open.
        g_kostSumOpenedD = !dm.TabKostD().isOpen();
        if (g_kostSumOpenedD)
            dm.TabKostD().open();
        g_kostSumOpenedH = !dm.TabKostH().isOpen();
        try {
            if (g_kostSumOpenedH)
                dm.TabKostH().open();
        } catch (...) {
            // If the second open fails the first is closed again and the count stays unchanged, as
            // if this open had not been called.
            if (g_kostSumOpenedD)
                dm.TabKostD().close();
            throw;
        }
        // A form's open tables show what other workstations booked meanwhile.
        // Bookings nested in this open (a run's, note by note) write through
        // these very objects and find their rows by query, so they need not
        // count the growing sums again each time.
        if (!g_kostSumOpenedD)
            RefreshUnlessEditing(dm.TabKostD());
        if (!g_kostSumOpenedH)
            RefreshUnlessEditing(dm.TabKostH());
    }
    // Nested example: the first open goes 0 to 1 and opens the tables, a second goes 1 to 2 and
    // does nothing, and only the close that brings it back to 0 closes them.
    ++g_kostSumOpenCount;
}

void CloseKostSumTables() {
    --g_kostSumOpenCount;
    if (g_kostSumOpenCount > 0)
        return;
    // More closes than opens reset the count to 0 instead of leaving it negative; the
    // stock-keeping cache is dropped with the last close.
    g_kostSumOpenCount = 0;
    g_keepsBestand.clear();
    TDataModule1& dm = DataModule1();
    // Tables a form had open before stay open for it.
    if (g_kostSumOpenedD)
        dm.TabKostD().close();
    if (g_kostSumOpenedH)
        dm.TabKostH().close();
    g_kostSumOpenedD = g_kostSumOpenedH = false;
}

namespace {

// One sum row's key: periode 0 is all time, 1 a year, 2 a month; kostart and objektId -1 stand for
// all cost types or all objects.
struct KostSumRow {
    int periode, jahr, monat, kostart, objektId;
};

// The cost-sum fields by name, kept as one text each: a run books many rows,
// and the table finds a field it was asked for by the same text at once.
namespace kostsum {
const QString Jahr = QStringLiteral("K_Jahr");
const QString Monat = QStringLiteral("K_Monat");
const QString Periode = QStringLiteral("K_Periode");
const QString Kostart = QStringLiteral("K_Kostart");
const QString ObjektID = QStringLiteral("K_ObjektID");
const QString ObjektNr = QStringLiteral("K_ObjektNr");
const QString Zugang = QStringLiteral("K_Zugang");
const QString Bestand = QStringLiteral("K_Bestand");
const QString Erloes = QStringLiteral("K_Erloes");
const QString Id = QStringLiteral("K_ID");
const QStringList Key{Jahr, Monat, Kostart, ObjektID};
} // namespace kostsum

void bookKostSumRow(Table& t, const KostSumRow& row, int objektNr, double zugang, double bestand,
                    double erloes, bool keepBestand) {
    using namespace kostsum;
    // The period is not in the key, but the zero year and month of the all-time rows and the zero
    // month of the year rows keep the three periods apart.
    if (t.locate(Key, {row.jahr, row.monat, row.kostart, row.objektId})) {
        t.edit();
        // An existing row takes the booking's object number and adds the amounts; a stock-keeping
        // booking leaves K_Bestand as it is.
        t.field(ObjektNr).setValue(objektNr);
        t.field(Zugang).setValue(FieldFloat(t, Zugang) + zugang);
        if (!keepBestand)
            t.field(Bestand).setValue(FieldFloat(t, Bestand) + bestand);
        t.field(Erloes).setValue(FieldFloat(t, Erloes) + erloes);
    } else {
        // A new row gets a key, its full key and the amounts, with K_Bestand 0 when the booking
        // keeps the stock.
        t.append();
        ensureKey(t, Id);
        t.field(Jahr).setValue(row.jahr);
        t.field(Monat).setValue(row.monat);
        t.field(Periode).setValue(row.periode);
        t.field(Kostart).setValue(row.kostart);
        t.field(ObjektID).setValue(row.objektId);
        t.field(ObjektNr).setValue(objektNr);
        t.field(Zugang).setValue(zugang);
        t.field(Erloes).setValue(erloes);
        t.field(Bestand).setValue(keepBestand ? 0.0 : bestand);
    }
    t.post();
}

// Whether the cost type keeps the stock column of its sums unchanged.
bool keepsBestand(int kostart) {
    // Without the sum tables held open, each call looks the type up in Kostart.DB again; a type
    // keeps its stock when IsPersonalKostart or IsRubrik1Kostart holds.
    if (g_kostSumOpenCount < 1)
        return IsPersonalKostart(kostart) || IsRubrik1Kostart(kostart);
    // While the sums are held open (a run books many lines) each cost type
    // is read once.
    auto it = g_keepsBestand.find(kostart);
    if (it == g_keepsBestand.end())
        it =
            g_keepsBestand.emplace(kostart, IsPersonalKostart(kostart) || IsRubrik1Kostart(kostart))
                .first;
    return it->second;
}

// The twelve rows a booking touches: all time, its year and its month, each
// for all types and objects, the type and the object (KostSumH) and for the
// type and object together (KostSumD).
template <typename Fn> void forEachKostSumRow(int kostart, int objektId, const QDate& day, Fn fn) {
    const int y = day.year();
    const int m = day.month();
    // Example: a booking in month m of year y gives the period keys (0,0,0), (1,y,0) and (2,y,m).
    const KostSumRow periods[] = {{0, 0, 0, 0, 0}, {1, y, 0, 0, 0}, {2, y, m, 0, 0}};
    const struct {
        bool detail;
        int kostart, objektId;
    } rows[] = {
        {false, -1, -1}, {false, kostart, -1}, {false, -1, objektId}, {true, kostart, objektId}};
    // Each of the three periods with each of the four type/object combinations calls fn once,
    // twelve calls; only the last combination goes to the detail table.
    for (KostSumRow p : periods)
        for (const auto& row : rows) {
            p.kostart = row.kostart;
            p.objektId = row.objektId;
            fn(row.detail, p);
        }
}

// One row of the cost sums: the head or the detail table, and its key.
struct KostSumKey {
    bool detail;
    KostSumRow row;
    // The detail flag compares first, then the key fields, so the batch's map keeps head and
    // detail rows apart and merges equal rows.
    auto tied() const {
        return std::tie(detail, row.periode, row.jahr, row.monat, row.kostart, row.objektId);
    }
    bool operator<(const KostSumKey& other) const { return tied() < other.tied(); }
    bool operator==(const KostSumKey& other) const { return tied() == other.tied(); }
};

// What bookings add to one row of the cost sums. A type that keeps the
// stock column adds nothing to it.
struct KostSumShare {
    double zugang = 0, bestand = 0, erloes = 0;
    bool keepsBestand = true; // no type that books stock added to the row

    // A keeping booking adds its zugang and erloes but neither its stock amount nor a change of
    // the flag; e.g. (100,100,0,keep) then (50,50,0,not keep) give zugang 150, bestand 50,
    // keepsBestand false.
    void add(double z, double b, double e, bool keep) {
        zugang += z;
        if (!keep) {
            bestand += b;
            keepsBestand = false;
        }
        erloes += e;
    }
};

// What a booking costs the object's customer in its month.
double customerCosts(double zugang, double bestand, bool keepBestand) {
    // Example: zugang and bestand both 100 cost the customer 0 for a type that books stock and 100
    // for one that keeps it.
    return keepBestand ? zugang : zugang - bestand;
}

bool deleteFremdLeistIfUnbilled(TDataModule1& dm, int fremdId) {
    // Id 0, a table that cannot be opened and a row already gone all count as deleted; only a row
    // with S_Gebucht set is refused.
    if (fremdId == 0)
        return true;
    OpenedForCall scope(dm.TabFremdLeist());
    if (!scope.isOpen())
        return true;
    Table& t = dm.TabFremdLeist();
    if (!t.locate({f("S_ID")}, {fremdId}))
        return true;
    if (FieldInt(t, "S_Gebucht") != 0)
        return false;
    t.deleteRecord();
    return true;
}

int writeFremdLeistFromER(TDataModule1& dm, Table& line, const QString& rNr, int fremdId) {
    // IsPersonalKostart types get no FremdLeist row, and the 0 returned clears the line's link.
    if (IsPersonalKostart(FieldInt(line, "S_KostArt")))
        return 0;
    OpenedForCall scope(dm.TabFremdLeist());
    // Without the table the old link is kept as it was.
    if (!scope.isOpen())
        return fremdId;
    Table& t = dm.TabFremdLeist();
    CancelEditOnError(t, [&] {
        // The old row is reused when it still exists; otherwise, also for id 0, a new one is
        // appended with a fresh S_ID.
        if (t.locate({f("S_ID")}, {fremdId})) {
            t.edit();
        } else {
            t.append();
            ensureKey(t, f("S_ID"));
        }
        // Field 0 is skipped; every other field takes the ER line's field of the same name unless
        // the line lacks it or it is null, which keeps the old value on an edit.
        for (int i = 1; i < t.fieldCount(); ++i) {
            table::Field& target = t.field(i);
            const table::Field* source = line.findField(target.name());
            if (source && !source->isNull())
                target.setValue(source->value());
        }
        t.field(f("R_Nr")).setValue(rNr);
        t.post();
    });
    return FieldInt(t, "S_ID");
}

Table& articleAt(TDataModule1& dm, int artikelId, bool& found) {
    Table& art = dm.TabArtLU();
    if (!art.isOpen())
        art.open();
    RefreshUnlessEditing(art);
    // found is false for id 0 and for an article not in the table; the returned object then stands
    // on no given article.
    found = artikelId != 0 && art.locate({f("A_ID")}, {artikelId});
    return art;
}

// Writes the article's stock and the purchase price it gives.
void writeArticleStock(Table& art, double menge, double wert) {
    art.edit();
    art.field(f("A_Lagermenge")).setValue(menge);
    art.field(f("A_Lagerwert")).setValue(wert);
    // A zero quantity keeps the old A_EkPreis; otherwise value over quantity, e.g. value 10 over 4
    // gives 2.50.
    if (menge != 0)
        art.field(f("A_EkPreis")).setValue(RoundCents(wert / menge));
    art.post();
}

// The object's copy books what its stock covers; q and b keep what remains
// for the central article.
void bookObjektArtikelStock(TDataModule1& dm, int artikelId, double& q, double& b) {
    bool found = false;
    Table& art = articleAt(dm, artikelId, found);
    if (!found)
        return;
    const QString artNo = FieldText(art, "A_ArtNo");
    const int objId = FieldInt(art, "A_ObjID");
    const int kostart = FieldInt(art, "A_Kostart");
    const bool keepsStock = GetFieldBoolOrDefault(art.findField(f("A_Bestandsfuehrung")), true);
    double l = FieldFloat(art, "A_Lagermenge");
    double w = FieldFloat(art, "A_Lagerwert");
    const QDate today = QDate::currentDate();
    // An increase goes to the object's stock in full and leaves q and b as they were; the caller
    // decides whether the central article gets it too.
    if (q >= 0) {
        AddKostenEntry(artNo, artikelId, objId, today, q, b, kostart, false);
        l += q;
        w += b;
    } else if (l + q >= 0) {
        l += q;
        w += b;
        AddKostenEntry(artNo, artikelId, objId, today, q, b, kostart, false);
        q = 0;
        b = 0;
    } else {
        q += l;
        b += w;
        AddKostenEntry(artNo, artikelId, objId, today, -l, -w, kostart, false);
        l = 0;
        w = 0;
    }
    // The cost amounts are booked either way; the stored stock changes only for articles with
    // A_Bestandsfuehrung set, where a missing field counts as set.
    if (!keepsStock)
        return;
    // The shared article object is positioned on the article again before its stock is written.
    articleAt(dm, artikelId, found);
    if (!found)
        return;
    CancelEditOnError(art, [&] { writeArticleStock(art, l, w); });
}

void bookZentralArtikelStock(TDataModule1& dm, const QString& artNo, double b, double q,
                             int kostart) {
    // The central article is the one of the same A_ArtNo with object 0; an id of 0 or less books
    // nothing.
    const int central = ArtikelIdOfObjekt(artNo, 0);
    if (central <= 0)
        return;
    // Its costs book under object 0 whether or not the article keeps stock.
    AddKostenEntry(artNo, central, 0, QDate::currentDate(), q, b, kostart, false);
    bool found = false;
    Table& art = articleAt(dm, central, found);
    if (!found || !GetFieldBoolOrDefault(art.findField(f("A_Bestandsfuehrung")), true))
        return;
    CancelEditOnError(art, [&] {
        const double menge = FieldFloat(art, "A_Lagermenge") + q;
        const double wert = FieldFloat(art, "A_Lagerwert") + b;
        writeArticleStock(art, menge, wert);
    });
}

void bookERArtikelChange(TDataModule1& dm, int oldArtikelId, int artikelId, double oldMenge,
                         double menge, double oldNetto, double netto) {
    bool found = false;
    // The old booking is reversed first with negated quantity and value, then the new one is
    // booked.
    if (oldArtikelId != 0 && oldMenge != 0) {
        Table& art = articleAt(dm, oldArtikelId, found);
        if (found) {
            double q = -oldMenge;
            double b = -oldNetto;
            const QString artNo = FieldText(art, "A_ArtNo");
            const int kostart = FieldInt(art, "A_Kostart");
            if (FieldInt(art, "A_ObjID") != 0) {
                // Reversing a negative quantity adds to the object's stock in
                // full; the central article must not receive it a second time.
                const bool addsToObject = q >= 0;
                bookObjektArtikelStock(dm, oldArtikelId, q, b);
                if (addsToObject)
                    q = b = 0;
            }
            if (q != 0 || b != 0)
                bookZentralArtikelStock(dm, artNo, b, q, kostart);
        }
    }
    // The new amounts go to the object's article when it has an object, else to the central one;
    // nothing passes on from the object's article here.
    if (artikelId != 0 && menge != 0) {
        Table& art = articleAt(dm, artikelId, found);
        if (found) {
            double q = menge;
            double b = netto;
            const QString artNo = FieldText(art, "A_ArtNo");
            const int kostart = FieldInt(art, "A_Kostart");
            if (FieldInt(art, "A_ObjID") != 0)
                bookObjektArtikelStock(dm, artikelId, q, b);
            else
                bookZentralArtikelStock(dm, artNo, b, q, kostart);
        }
    }
}

// A_Bestellt of the article moves by delta and never goes below 0.
void changeBestellt(TDataModule1& dm, int artikelId, double delta) {
    bool found = false;
    Table& art = articleAt(dm, artikelId, found);
    if (!found)
        return;
    CancelEditOnError(art, [&] {
        // Example: A_Bestellt 3 and delta -5 store 0, not -2.
        const double bestellt = FieldFloat(art, "A_Bestellt") + delta;
        art.edit();
        art.field(f("A_Bestellt")).setValue(std::max(0.0, bestellt));
        art.post();
    });
}

void addToField(Table& t, const char* name, double delta) {
    t.edit();
    t.field(f(name)).setValue(FieldFloat(t, name) + delta);
    t.post();
}

void bookERBestellLieferung(TDataModule1& dm, int oldKopfId, int kopfId, int oldSatzId, int satzId,
                            int objId, int oldObjId, double menge, double oldMenge) {
    // Temporary cursors, so the shared order objects stay where they are until they are refreshed
    // at the end.
    auto heads = OpenTempTable(kLumo, QStringLiteral("bestkopf.db"));
    auto lines = OpenTempTable(kLumo, QStringLiteral("bestsatz.db"));
    auto objects = OpenTempTable(kLumo, QStringLiteral("BestObj.DB"), QStringLiteral("BO_IRef"));
    // A line counts only with a nonzero head that exists and a line of that S_ID under it.
    auto findLine = [&](int kopf, int satz) {
        return kopf != 0 && heads->locate({f("R_ID")}, {kopf}) &&
               lines->locate({f("S_ID"), f("S_Ref")}, {satz, kopf});
    };
    // The old amount is taken back from the line's S_LieferMenge and its object row, and
    // A_Bestellt rises again by it.
    if (findLine(oldKopfId, oldSatzId)) {
        addToField(*lines, "S_LieferMenge", -oldMenge);
        if (objects->locate({f("BO_Ref"), f("BO_ObjID")}, {oldSatzId, oldObjId})) {
            addToField(*objects, "BO_Liefermenge", -oldMenge);
            changeBestellt(dm, FieldInt(*objects, "BO_ArtID"), oldMenge);
        }
    }
    if (findLine(kopfId, satzId)) {
        addToField(*lines, "S_LieferMenge", menge);
        bool current = objects->locate({f("BO_Ref"), f("BO_ObjID")}, {satzId, objId});
        if (current)
            addToField(*objects, "BO_Liefermenge", menge);
        else
            current = objects->locate({f("BO_Ref")}, {satzId});
        if (current)
            changeBestellt(dm, FieldInt(*objects, "BO_ArtID"), -menge);
    }
    RefreshIfActive(dm.TabBestSatz());
    RefreshIfActive(dm.TabBestObj());
}

// The head of the current line: the shared head object when it stands on it.
QDate headDate(Table& head, int headId, const QString& headFile, QString& rNr) {
    Table* source = &head;
    std::unique_ptr<Table> temp;
    // The shared head is used only when it is open and on the line's head; otherwise a temporary
    // cursor looks it up.
    if (!head.isOpen() || GetFieldIntOrDefault(head.findField(f("R_ID")), 0) != headId) {
        temp = OpenTempTable(kLumo, headFile);
        if (!temp->locate({f("R_ID")}, {headId})) {
            // A missing head clears the number and gives an invalid date, which the caller turns
            // into the zero date.
            rNr.clear();
            return {};
        }
        source = temp.get();
    }
    rNr = FieldText(*source, "R_Nr");
    const table::Field& d = source->field(f("R_DatumErstell"));
    return d.isNull() ? QDate() : d.asDate();
}

// The object's number and customer, both read where the cursor stands on it.
struct ObjektOfId {
    int nr = 0, kunde = 0;
};
ObjektOfId objektOfId(int objektId) {
    Table& t = DataModule1().TabLUObjekt();
    static const QStringList key{QStringLiteral("O_ID")};
    // A closed object table or an unknown id gives number and customer 0, so no customer turnover
    // is booked.
    if (!t.isOpen() || !t.locate(key, {objektId}))
        return {};
    static const QString nr = QStringLiteral("O_Nr");
    static const QString kunde = QStringLiteral("O_Kunde");
    return {FieldInt(t, nr), FieldInt(t, kunde)};
}

} // namespace

struct KostSumBatch::State {
    using Key = KostSumKey;
    struct Amounts : KostSumShare {
        int objektNr = 0;
    };
    using Objekt = ObjektOfId;

    void collect(int objektId, int kostart, const QDate& datum, double zugang, double bestand,
                 double erloes) {
        // The batch keeps the same rows BookKostSums would write, merged by key across all
        // bookings until finish.
        const QDate day = bookingDate(datum);
        const bool keep = keepsBestandOf(kostart);
        const Objekt& objekt = objektOf(objektId);
        forEachKostSumRow(kostart, objektId, day, [&](bool detail, const KostSumRow& p) {
            Amounts& a = sums[Key{detail, p}];
            a.objektNr = objekt.nr;
            a.add(zugang, bestand, erloes, keep);
        });
        // Customer costs are summed per customer, year and month; an object without customer books
        // none.
        if (objekt.kunde != 0)
            turnover[{objekt.kunde, day.year(), day.month()}] +=
                customerCosts(zugang, bestand, keep);
    }
    bool keepsBestandOf(int kostart) {
        auto it = keeps.find(kostart);
        if (it == keeps.end())
            it = keeps.emplace(kostart, keepsBestand(kostart)).first;
        return it->second;
    }
    const Objekt& objektOf(int objektId) {
        auto it = objekte.find(objektId);
        if (it == objekte.end()) {
            it = objekte.emplace(objektId, objektOfId(objektId)).first;
        }
        return it->second;
    }
    Table& entries() {
        // Kosten.DB is opened and locked on first use only and its next id read once; later
        // entries count up from it without asking the table.
        if (!kosten) {
            kosten = OpenTempTable(kLumo, QStringLiteral("Kosten.DB"));
            kosten->lockTable();
            nextId = GetNextId(*kosten, f("K_ID"));
        }
        return *kosten;
    }
    int nextEntryId() {
        entries();
        return nextId++;
    }

    std::map<Key, Amounts> sums;
    std::map<std::tuple<int, int, int>, double> turnover; // customer, year, month
    std::map<int, bool> keeps;                            // by cost type
    std::map<int, Objekt> objekte;                        // by object id
    std::unique_ptr<Table> kosten;
    std::vector<std::unique_ptr<Table>> held; // cursors holding their table's lock
    int nextId = 0;
};

namespace {
KostSumBatch::State* g_kostSumBatch = nullptr;
} // namespace

bool IsPersonalKostart(int kostart) {
    const QVariant v = kostartValue(kostart, QStringLiteral("A_Personal"));
    return v.isValid() && !v.isNull() && v.toBool();
}

bool IsRubrik1Kostart(int kostart) {
    const QVariant v = kostartValue(kostart, QStringLiteral("A_RubrikNr"));
    return v.isValid() && !v.isNull() && v.toInt() == 1;
}

void BookKostSum(int objektId, int kostart, const QDate& datum, double zugang, double bestand,
                 double erloes) {
    BookKostSums(objektId, datum, {{kostart, zugang, bestand, erloes}});
}

void BookKostSums(int objektId, const QDate& datum, const std::vector<KostSumAmounts>& amounts) {
    // With a batch active the amounts are only collected, also for an empty list; nothing is
    // written until finish.
    if (g_kostSumBatch) {
        for (const KostSumAmounts& a : amounts)
            g_kostSumBatch->collect(objektId, a.kostart, datum, a.zugang, a.bestand, a.erloes);
        return;
    }
    if (amounts.empty())
        return;
    TDataModule1& dm = DataModule1();
    const QDate day = bookingDate(datum);
    // One lookup of the object serves all amounts: its number goes into every sum row and its
    // customer gets the costs.
    const auto [objektNr, kunde] = objektOfId(objektId);
    // In the order of the rows' key, as one amount alone books them.
    std::vector<std::pair<KostSumKey, KostSumShare>> rows;
    double costs = 0;
    for (const KostSumAmounts& a : amounts) {
        const bool keepBestand = keepsBestand(a.kostart);
        costs += customerCosts(a.zugang, a.bestand, keepBestand);
        forEachKostSumRow(a.kostart, objektId, day, [&](bool detail, const KostSumRow& p) {
            const KostSumKey key{detail, p};
            // Rows of several amounts merge by key; e.g. cost types 5 and 7 for one object share
            // the six rows for all types, so 12 + 6 = 18 rows are written.
            auto same = std::find_if(rows.begin(), rows.end(),
                                     [&](const auto& r) { return r.first == key; });
            if (same == rows.end())
                same = rows.insert(rows.end(), {key, KostSumShare{}});
            same->second.add(a.zugang, a.bestand, a.erloes, keepBestand);
        });
    }
    table::Transaction tx = lumoTransaction();
    {
        const KostSumTablesHeld scope;
        for (const auto& [key, sum] : rows) {
            Table& t = key.detail ? dm.TabKostD() : dm.TabKostH();
            CancelEditOnError(t, [&] {
                bookKostSumRow(t, key.row, objektNr, sum.zugang, sum.bestand, sum.erloes,
                               sum.keepsBestand);
            });
        }
    }
    // The customer's turnover gets the summed costs under the booking day's month.
    if (kunde != 0)
        AddKUmsatz(kunde, 0, costs, packed(day));
    tx.commit();
}

int AddKostenEntry(const QString& artNo, int artikelId, int objektId, const QDate& datum,
                   double menge, double betrag, int kostart, bool write) {
    TDataModule1& dm = DataModule1();
    table::Transaction tx = lumoTransaction();
    int id = 0;
    if (write) {
        // A batch writes entries through its own locked cursor and numbers them itself, after
        // which ensureKey leaves the number alone.
        Table* entries = g_kostSumBatch ? &g_kostSumBatch->entries() : &dm.TabKosten();
        // The batch holds its cursor open; the shared object is opened for the call.
        std::optional<OpenedForCall> scope;
        if (!g_kostSumBatch) {
            scope.emplace(dm.TabKosten());
            if (!scope->isOpen())
                return 0;
        }
        Table& t = *entries;
        CancelEditOnError(t, [&] {
            t.append();
            if (g_kostSumBatch)
                t.field(f("K_ID")).setValue(g_kostSumBatch->nextEntryId());
            ensureKey(t, f("K_ID"));
            t.field(f("K_Datum")).setValue(bookingDate(datum));
            t.field(f("K_Menge")).setValue(menge);
            t.field(f("K_Betrag")).setValue(betrag);
            t.field(f("K_ArtNo")).setValue(artNo);
            t.field(f("K_MatID")).setValue(artikelId);
            t.field(f("K_ObjID")).setValue(objektId);
            t.field(f("K_KostArt")).setValue(kostart);
            t.post();
        });
        id = FieldInt(t, "K_ID");
    }
    // With write false only the sums and the article turnover are booked and 0 is returned; zugang
    // and bestand both get the amount, erloes 0.
    BookKostSum(objektId, kostart, datum, betrag, betrag, 0);
    if (artikelId != 0)
        AddAUmsatz(artikelId, 0, betrag, packed(datum));
    tx.commit();
    return id;
}

void DeleteKostenEntry(int kostenId) {
    TDataModule1& dm = DataModule1();
    std::optional<OpenedForCall> scope;
    if (!g_kostSumBatch) {
        scope.emplace(dm.TabKosten());
        if (!scope->isOpen())
            return;
    }
    Table& t = g_kostSumBatch ? g_kostSumBatch->entries() : dm.TabKosten();
    // Id 0 or an entry already gone changes nothing.
    if (kostenId == 0 || !t.locate({f("K_ID")}, {kostenId}))
        return;
    const table::Field& d = t.field(f("K_Datum"));
    // An entry without date is reversed under today's date.
    const QDate datum = d.isNull() ? QDate::currentDate() : d.asDate();
    const double betrag = FieldFloat(t, "K_Betrag");
    const int objektId = FieldInt(t, "K_ObjID");
    const int kostart = FieldInt(t, "K_KostArt");
    const int artikelId = FieldInt(t, "K_MatID");
    table::Transaction tx = lumoTransaction();
    // The entry goes and its amount is booked back negated, in one transaction.
    t.deleteRecord();
    BookKostSum(objektId, kostart, datum, -betrag, -betrag, 0);
    if (artikelId != 0)
        AddAUmsatz(artikelId, 0, -betrag, packed(datum));
    tx.commit();
}

KostSumBatch::KostSumBatch() : m_state(std::make_unique<State>()) {
    // A second batch throws before it touches the tables or the global.
    if (g_kostSumBatch)
        throw std::logic_error("KostSumBatch: only one batch at a time");
    // The tables the batch writes are held for it: the caller's run holds
    // the database anyway, and every row written need not ask whether
    // another workstation holds its table or lock the row on its own.
    for (const char* file : {"KostSumH.db", "KostSumD.db", "KUmsatz.DB"}) {
        // The two sum tables and KUmsatz.DB are opened and locked; the cursors stay in held as
        // long as the batch.
        m_state->held.push_back(OpenTempTable(kLumo, QString::fromLatin1(file)));
        m_state->held.back()->lockTable();
    }
    g_kostSumBatch = m_state.get();
}

KostSumBatch::~KostSumBatch() {
    // A batch dropped without finish never writes its collected sums and turnovers; cost entries
    // already posted stay.
    if (g_kostSumBatch == m_state.get())
        g_kostSumBatch = nullptr;
}

void KostSumBatch::finish() {
    // finish works only for the active batch, so a second call does nothing.
    if (g_kostSumBatch != m_state.get())
        return;
    // From here on the bookings below book for themselves again.
    g_kostSumBatch = nullptr;
    State& s = *m_state;
    TDataModule1& dm = DataModule1();
    table::Transaction tx = lumoTransaction();
    {
        const KostSumTablesHeld scope;
        for (const auto& [key, amounts] : s.sums) {
            Table& t = key.detail ? dm.TabKostD() : dm.TabKostH();
            // The collected stock amount already leaves out the types that keep it.
            CancelEditOnError(t, [&] {
                bookKostSumRow(t, key.row, amounts.objektNr, amounts.zugang, amounts.bestand,
                               amounts.erloes, false);
            });
        }
    }
    for (const auto& [key, kosten] : s.turnover) {
        const auto& [kunde, jahr, monat] = key;
        // Each customer's month is booked once, under day 1 of that month.
        AddKUmsatz(kunde, 0, kosten, TPackedDate(quint16(jahr), quint8(monat), 1));
    }
    tx.commit();
    s.sums.clear();
    s.turnover.clear();
}

void BookMonthUmsatz(int number, const QString& databaseName, const QString& tableName,
                     double betrag, double kosten, bool noCosts, const QDate& datum) {
    // noCosts books the amount with costs 0.
    AddMonthTurnover(databaseName, tableName, QStringLiteral("U_KdJrMon"), f("U_Kunde"), number,
                     betrag, noCosts ? 0 : kosten, packed(bookingDate(datum)));
}

void BookERSatzKosten(TDataModule1& dm, bool deleting) {
    Table& line = dm.TabERSatz();
    QString rNr;
    // The creation date of the line's head, or the zero date when the head or its date is missing.
    const QDate d = bookingDate(
        headDate(dm.TabERKopf(), FieldInt(line, "S_Ref"), QStringLiteral("ERkopf.DB"), rNr));
    const int objId = FieldInt(line, "S_ObjID");
    const double menge = FieldFloat(line, "S_Menge");
    const double netto = FieldFloat(line, "S_Netto");
    const int kostart = FieldInt(line, "S_KostArt");
    const QString oldArtNo = FieldText(line, "S_OldArtNo");
    const QString artNo = FieldText(line, "S_ArtNo");
    const int oldFremdId = FieldInt(line, "S_OldFremdID");
    int fremdId = FieldInt(line, "S_FremdID");
    int kostId = FieldInt(line, "S_KostID");

    table::Transaction tx = lumoTransaction();
    // A line that had no article or had a FremdLeist row first undoes its old cost entry; when the
    // link changes or the line goes, the old FremdLeist row is deleted unless already billed,
    // which aborts the whole change.
    if (oldArtNo.isEmpty() || oldFremdId != 0) {
        if ((oldFremdId != fremdId || deleting) && !deleteFremdLeistIfUnbilled(dm, oldFremdId)) {
            ShowError(QStringLiteral("Dieser Datensatz wurde bereits in Rechnung gestellt und\r"
                                     "kann daher nicht verändert werden!"));
            throw Abort{};
        }
        DeleteKostenEntry(kostId);
        kostId = 0;
    }
    // A line without A_ArtNo books its own cost entry and, with an object, its FremdLeist row;
    // lines with an article number book no entry here.
    if (artNo.isEmpty() && !deleting) {
        if (objId != 0)
            fremdId = writeFremdLeistFromER(dm, line, rNr, oldFremdId);
        kostId = AddKostenEntry(QString(), 0, objId, d, menge, netto, kostart, true);
    }

    // Deleting counts as article 0, so only the old article booking is reversed and a delivery of
    // 0 is booked.
    const int matId = deleting ? 0 : FieldInt(line, "S_MatID");
    const int oldMatId = FieldInt(line, "S_OldMatID");
    const int oldObjId = FieldInt(line, "S_OldObjID");
    const double oldMenge = FieldFloat(line, "S_OldMenge");
    const double oldNetto = FieldFloat(line, "S_OldNetto");
    const int kopfId = FieldInt(line, "S_BestKopfID");
    const int oldKopfId = FieldInt(line, "S_OldBestKopfID");
    const int satzId = FieldInt(line, "S_BestSatzID");
    const int oldSatzId = FieldInt(line, "S_OldBestSatzID");
    // Stock and deliveries move only when article, object, quantity or net amount changed since
    // the last booking.
    if (oldMatId != matId || oldObjId != objId || oldMenge != menge || oldNetto != netto) {
        // The cost table is held open for the nested stock bookings; when it cannot be opened they
        // are skipped.
        OpenedForCall kosten(dm.TabKosten());
        if (kosten.isOpen()) {
            bookERArtikelChange(dm, oldMatId, matId, oldMenge, menge, oldNetto, netto);
            if ((kopfId != 0 || oldKopfId != 0) && (satzId != 0 || oldSatzId != 0))
                bookERBestellLieferung(dm, oldKopfId, kopfId, oldSatzId, satzId, objId, oldObjId,
                                       deleting ? 0.0 : menge, oldMenge);
        }
    }

    // The Old* fields store what this call booked, so the next call reverses exactly that; a
    // missing VAT code stores DefaultMwstKz.
    if (!deleting) {
        const table::Field& mwstKz = line.field(f("S_MwstKz"));
        EnsureEditOrInsert(line);
        line.field(f("S_KostID")).setValue(kostId);
        line.field(f("S_FremdID")).setValue(fremdId);
        line.field(f("S_OldObjID")).setValue(objId);
        line.field(f("S_OldMatID")).setValue(matId);
        line.field(f("S_OldFremdID")).setValue(fremdId);
        line.field(f("S_OldMenge")).setValue(menge);
        line.field(f("S_OldBestKopfID")).setValue(kopfId);
        line.field(f("S_OldBestSatzID")).setValue(satzId);
        line.field(f("S_OldNetto")).setValue(netto);
        line.field(f("S_OldArtNo")).setValue(artNo);
        line.field(f("S_OldMwstKz")).setValue(mwstKz.isNull() ? DefaultMwstKz : mwstKz.asInteger());
    }
    tx.commit();
}

void ReleaseOpenOrderQuantities(TDataModule1& dm, bool add) {
    Table& head = dm.TabBestKopf();
    if (!head.isOpen() || head.isEmpty())
        return;
    const int kopfId = FieldInt(head, "R_ID");
    auto lines = OpenTempTable(kLumo, QStringLiteral("bestsatz.db"), QStringLiteral("S_IRef"));
    auto objects = OpenTempTable(kLumo, QStringLiteral("BestObj.DB"), QStringLiteral("BO_IRef"));
    // Only the lines of the current order head; an order without lines books nothing.
    lines->setRange({kopfId}, {kopfId});
    if (lines->isEmpty())
        return;
    // The order's quantities go back (or are taken) in full or not at all.
    table::Transaction tx = lumoTransaction();
    for (lines->first(); !lines->eof(); lines->next()) {
        const int satzId = FieldInt(*lines, "S_ID");
        objects->setRange({satzId}, {satzId});
        // The empty check stops the loop on a line without object rows.
        for (objects->first(); !objects->eof() && !objects->isEmpty(); objects->next()) {
            // Example: BO_BestMenge 10 and BO_Liefermenge 4 leave 6 open; add raises A_Bestellt by
            // 6, otherwise it falls by 6 but not below 0.
            const double open =
                FieldFloat(*objects, "BO_BestMenge") - FieldFloat(*objects, "BO_Liefermenge");
            if (open != 0)
                changeBestellt(dm, FieldInt(*objects, "BO_ArtID"), add ? open : -open);
        }
    }
    tx.commit();
}
