#include "commercial/bookings/linebookings.h"

#include "commercial/bookings/costbookings.h"
#include "commercial/documents/documentservices.h"
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/lookups/lookups.h"
#include "core/data/numericseek.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "platform/table/values.h"

#include <QDate>
#include <optional>

using table::Table;

namespace {

const QString kLumo = QStringLiteral("LumoDB");

QString f(const char* name) {
    return QString::fromLatin1(name);
}
// Line kinds and source documents of a line.
constexpr int kArtikelLine = 0;
constexpr int kFremdLeistLine = 2;
constexpr int kFreeLine = 4;
constexpr int kFromOrder = 2;
constexpr int kFromDeliveryNote = 4;

bool isSourceLineKind(int posTyp) {
    return posTyp == kArtikelLine || posTyp == 1 || posTyp == kFreeLine;
}

// One booking of a line lands in full or not at all: the line's post fails
// when any part fails, so nothing may stay booked for it.
table::Transaction lumoTransaction() {
    return table::Transaction(*table::aliases::database(kLumo));
}

Table& articleLookup(TDataModule1& dm) {
    Table& art = dm.TabArtLU();
    if (!art.isOpen())
        art.open();
    return art;
}

bool locateArticle(TDataModule1& dm, int id) {
    Table& art = articleLookup(dm);
    RefreshUnlessEditing(art);
    return id != 0 && art.locate({f("A_ID")}, {id});
}

// The field of the first row (in key order) whose numeric keyField holds
// key, as an integer; 0 when there is none. Asked of the table itself: it
// sees rows posted meanwhile, and one kept statement reads the one value
// where the lookup object would read every key again and a cursor of its
// own would be made and registered for every line booked.
QVariant valueOfFirst(const QString& file, const char* keyField, int key, const char* field) {
    table::Database& db = *table::aliases::database(kLumo);
    const table::TableDef def = db.tableDef(file);
    const QString keyName = f(keyField);
    return db.selectValue(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %4, rowid LIMIT 1")
            .arg(table::quoted(f(field)), table::quoted(table::physicalName(def.name)),
                 NumericSeekExpr(def, keyName).value_or(table::quoted(keyName)),
                 table::quoted(def.fields.first().name)),
        {key});
}

int intOfFirst(const QString& file, const char* keyField, int key, const char* field) {
    const QVariant value = valueOfFirst(file, keyField, key, field);
    return value.isNull() ? 0 : value.toInt();
}

int objektIdOfNr(TDataModule1&, int nr) {
    return intOfFirst(f("Objekte.DB"), "O_Nr", nr, "O_ID");
}

// The object number of the line's head: the shared head object when it
// stands on the line's head, else the stored head.
int headObjektNr(Table& head, const QString& headFile, int headId) {
    if (head.isOpen() && head.state() != table::TableState::Inactive &&
        FieldInt(head, "R_ID") == headId)
        return FieldInt(head, "R_ObjektNr");
    return intOfFirst(headFile, "R_ID", headId, "R_ObjektNr");
}

// The object of the line's head for its stock booking: asked only when the
// line books or booked an article (0 otherwise).
int stockObjektId(TDataModule1& dm, Table& head, const QString& headFile, Table& line, bool booked0,
                  bool booked) {
    return booked0 || booked
               ? objektIdOfNr(dm, headObjektNr(head, headFile, FieldInt(line, "S_Ref")))
               : 0;
}

// What a line holds now and what it booked last. After a post S_MatID names
// the article that used the goods (the object's copy when the goods went to
// an object) and S_OldMatID the stock they were taken from: the same copy, or
// the central article that gave all of them through the copy. The give-back
// then returns them the way they came.
struct LineState {
    double m = 0, m0 = 0;
    int t = kFreeLine, t0 = kFreeLine;
    int a = 0, a0 = 0;
    int q = 0, q0 = 0;
    int refId = 0, refId0 = 0;
    // The article that used the goods of the last booking (a0 unless a0 is
    // the central article whose goods an object's copy used).
    int used0 = 0;
};

LineState readLine(Table& line) {
    LineState s;
    s.m = FieldFloat(line, "S_Menge");
    s.m0 = FieldFloat(line, "S_OldMenge");
    s.t = FieldInt(line, "S_PosTyp", kFreeLine);
    s.t0 = FieldInt(line, "S_OldPosTyp", kFreeLine);
    s.a = FieldInt(line, "S_MatID");
    s.a0 = FieldInt(line, "S_OldMatID");
    s.q = FieldInt(line, "S_Quelle");
    s.q0 = FieldInt(line, "S_OldQuelle");
    s.refId = FieldInt(line, "S_RefID");
    s.refId0 = FieldInt(line, "S_OldRefID");
    s.used0 = s.a0;
    return s;
}

// Stores what the line booked; the line goes into edit state only when a
// value changes, the caller posts it.
void rememberLine(Table& line, const LineState& s, bool withRefId) {
    QList<std::pair<QString, QVariant>> values{{f("S_OldMenge"), s.m},
                                               {f("S_OldMatID"), s.a0},
                                               {f("S_OldPosTyp"), s.t},
                                               {f("S_OldQuelle"), s.q}};
    if (withRefId)
        values.append({f("S_OldRefID"), s.refId});
    // The line now refers to the article that used the goods (the object's copy).
    if (s.a != FieldInt(line, "S_MatID"))
        values.append({f("S_MatID"), s.a});
    bool editing = line.isEditing();
    for (const auto& [name, value] : values) {
        table::Field& field = line.field(name);
        if (FieldEquals(field, value))
            continue;
        if (!editing)
            editing = EnsureEditOrInsert(line) || line.isEditing();
        field.setValue(value);
    }
}

struct ArticleRow {
    int objId = 0;
    QString artNo;
    double stock = 0;
};

std::optional<ArticleRow> articleRow(TDataModule1& dm, int id) {
    if (!locateArticle(dm, id))
        return std::nullopt;
    Table& art = articleLookup(dm);
    return ArticleRow{FieldInt(art, "A_ObjID"), FieldText(art, "A_ArtNo"),
                      FieldFloat(art, "A_Lagermenge")};
}

// Moves q from one article's stock to another's as a transfer.
void moveStock(TDataModule1& dm, int fromId, int toId, double q) {
    table::Transaction tx = lumoTransaction();
    if (BookArtikelBestand(dm, fromId, true, -q))
        BookArtikelBestand(dm, toId, true, q);
    tx.commit();
}

// The stock an article belongs to (0: the central stock) and its number;
// nothing for an unknown article. Asked of the table, as every unchanged
// line of a rebooked invoice asks it.
std::optional<std::pair<int, QString>> articleStockAndNo(int id) {
    if (id == 0)
        return std::nullopt;
    const QString file = f("Artikel.DB");
    const QVariant objId = valueOfFirst(file, "A_ID", id, "A_ObjID");
    const QVariant artNo = valueOfFirst(file, "A_ID", id, "A_ArtNo");
    if (objId.isNull() && artNo.isNull())
        return std::nullopt;
    return std::pair{objId.toInt(), artNo.toString()};
}

// Which article used the goods of the last booking, when they came from the
// central stock: the object's copy the line still names, else (the article
// was changed meanwhile) the copy of the object receiving the goods.
int usedArticle(const LineState& s, int objId) {
    const auto source = articleStockAndNo(s.a0);
    if (!source || source->first != 0)
        return s.a0;
    if (s.a != s.a0) {
        const auto named = articleStockAndNo(s.a);
        if (named && named->first != 0 && named->second == source->second)
            return s.a;
    }
    if (objId != 0) {
        const int copy = ArtikelIdOfObjekt(source->second, objId);
        if (copy > 0)
            return copy;
    }
    return s.a0;
}

// Whether the line's last booking stands as it is: the same article line,
// the same article, the same quantity.
bool bookingUnchanged(const LineState& s, bool booked0, bool booked) {
    return booked0 && booked && s.a == s.used0 && s.m == s.m0;
}

// Gives back what the last booking took: into the article that used the
// goods, and from there into the stock they came from.
void giveBack(TDataModule1& dm, const LineState& s) {
    BookArtikelBestand(dm, s.used0, false, s.m0);
    if (s.used0 != s.a0)
        moveStock(dm, s.used0, s.a0, s.m0);
}

// Takes the line's quantity for the object that receives the goods: a
// central article is replaced by the object's own copy, which uses them. The
// copy gives them when its stock holds them all; else the central stock
// gives all of them through the copy, so that a later give-back knows from
// the remembered article where each unit came from.
void takeFromStock(TDataModule1& dm, LineState& s, int objId) {
    s.a0 = s.a;
    const std::optional<ArticleRow> named = articleRow(dm, s.a);
    if (named) {
        // The number of the article the line names: the one printed on it
        // ("Art./Lst-Nr.") is the article's old one when the article was
        // renumbered after the paper was printed.
        const QString& artNo = named->artNo;
        int copy = 0;
        int central = 0;
        if (named->objId != 0) {
            copy = s.a;
            central = ArtikelIdOfObjekt(artNo, 0);
        } else if (objId != 0) {
            central = s.a;
            copy = ArtikelIdOfObjekt(artNo, objId);
            if (copy <= 0)
                copy = CreateObjektArtikel(dm, s.a, objId);
        }
        if (copy > 0) {
            const std::optional<ArticleRow> own = articleRow(dm, copy);
            if (central > 0 && own && own->stock < s.m) {
                moveStock(dm, central, copy, s.m);
                s.a0 = central;
            } else {
                s.a0 = copy;
            }
            s.a = copy;
        }
    }
    BookArtikelBestand(dm, s.a, false, -s.m);
}

// Books the stock side of an invoice or delivery-note line; booked0 and
// booked: whether the last and the current state are article lines that
// move stock; objId: the object of the line's head (stockObjektId).
void bookLineStock(TDataModule1& dm, LineState& s, int objId, bool booked0, bool booked,
                   bool reverse) {
    if (booked0)
        s.used0 = usedArticle(s, objId);
    const bool unchanged = bookingUnchanged(s, booked0, booked);
    if (booked0 && (reverse || !unchanged))
        giveBack(dm, s);
    if (booked && !reverse && !unchanged && s.m != 0)
        takeFromStock(dm, s, objId);
    else if (!unchanged)
        s.a0 = s.a;
}

// Restores the article list filter of the shared article object however
// the creation ends.
class ArtikelFilterScope {
public:
    ArtikelFilterScope(TDataModule1& dm, int objId) : m_dm(dm), m_saved(dm.ArtikelObjId()) {
        dm.FilterArtikelByObjId(objId);
    }
    ~ArtikelFilterScope() {
        Table& t = m_dm.TabArtikel();
        if (t.isEditing())
            t.cancel();
        m_dm.FilterArtikelByObjId(m_saved);
    }
    ArtikelFilterScope(const ArtikelFilterScope&) = delete;
    ArtikelFilterScope& operator=(const ArtikelFilterScope&) = delete;

private:
    TDataModule1& m_dm;
    int m_saved;
};

} // namespace

bool BookArtikelBestand(TDataModule1& dm, int artikelId, bool transfer, double q) {
    if (artikelId == 0 || q == 0 || !locateArticle(dm, artikelId))
        return false;
    Table& art = articleLookup(dm);
    const double price = FieldFloat(art, "A_EkPreis");
    const QString artNo = FieldText(art, "A_ArtNo");
    const int objId = FieldInt(art, "A_ObjID");
    const int kostart = FieldInt(art, "A_Kostart");
    table::Transaction tx = lumoTransaction();
    CancelEditOnError(art, [&] {
        const double einMenge = FieldFloat(art, "A_EinMengeTotal");
        const double einWert = FieldFloat(art, "A_EinWertTotal");
        const double menge = FieldFloat(art, "A_Lagermenge");
        const double wert = FieldFloat(art, "A_Lagerwert");
        const bool keepsStock = GetFieldBoolOrDefault(art.findField(f("A_Bestandsfuehrung")), true);
        art.edit();
        art.field(f("A_EinMengeTotal")).setValue(transfer ? einMenge : einMenge - q);
        art.field(f("A_EinWertTotal")).setValue(transfer ? einWert : einWert - q * price);
        art.field(f("A_Lagermenge")).setValue(keepsStock ? menge + q : menge);
        art.field(f("A_Lagerwert")).setValue(keepsStock ? wert + q * price : wert);
        art.post();
    });
    const QDate today = QDate::currentDate();
    if (transfer)
        AddKostenEntry(artNo, artikelId, objId, today, q, q * price, kostart, false);
    else
        BookKostSum(objId, kostart, today, 0, q * price, 0);
    tx.commit();
    return true;
}

void TransferArtikelBestand(TDataModule1& dm, const QString& artNo, int fromObjId, int toObjId,
                            double q) {
    if (q == 0 || fromObjId == toObjId)
        return;
    const int source = ArtikelIdOfObjekt(artNo, fromObjId);
    const int target = ArtikelIdOfObjekt(artNo, toObjId);
    if (source <= 0 || target <= 0)
        return;
    moveStock(dm, source, target, q);
}

int CreateObjektArtikel(TDataModule1& dm, int centralId, int objId) {
    if (centralId == 0 || objId == 0)
        return 0;
    ArtikelFilterScope filter(dm, objId);
    auto central = OpenTempTable(kLumo, f("Artikel.DB"));
    if (!central->locate({f("A_ID")}, {centralId}))
        return 0;
    const QString artNo = FieldText(*central, "A_ArtNo");
    Table& list = dm.TabArtikel();
    if (list.locate({f("A_ArtNo")}, {artNo}))
        return FieldInt(list, "A_ID");
    list.append();
    list.field(f("A_ObjID")).setValue(objId);
    for (int i = 1; i < central->fieldCount(); ++i) {
        const table::Field& source = central->field(i);
        if (source.isNull() || source.name().compare(f("A_ObjID"), Qt::CaseInsensitive) == 0)
            continue;
        table::Field* target = list.findField(source.name());
        if (!target)
            break;
        // The copy keeps what it got up to the first field that is refused.
        try {
            target->setValue(source.value());
        } catch (const std::exception&) {
            break;
        }
    }
    for (const char* zero :
         {"A_Lagermenge", "A_Lagerwert", "A_IstBestand", "A_SollBestand", "A_BestellBestand",
          "A_Vormerkung", "A_EinMengeTotal", "A_EinWertTotal"})
        list.field(f(zero)).setValue(0);
    list.post();
    return FieldInt(list, "A_ID");
}

void AdjustAuftragGeliefert(int auftSatzId, double oldMenge, double newMenge) {
    if (oldMenge == newMenge || auftSatzId == 0)
        return;
    auto line = OpenTempTable(kLumo, f("Auftsatz.DB"));
    if (!line->locate({f("S_ID")}, {auftSatzId}))
        return;
    table::Field& delivered = line->field(f("S_MengeGeliefert"));
    line->edit();
    delivered.setValue(GetFieldFloatOrDefault(&delivered, 0) - oldMenge + newMenge);
    line->post();
}

void SetFremdLeistGebucht(TDataModule1& dm, int fremdLeistId, bool gebucht) {
    if (fremdLeistId == 0)
        return;
    Table& t = dm.TabFremdLeist();
    OpenForCall open(t);
    if (!open.opened())
        RefreshUnlessEditing(t);
    if (!t.locate({f("S_ID")}, {fremdLeistId}))
        return;
    const double netto = FieldFloat(t, "S_Netto");
    const int objId = FieldInt(t, "S_ObjID");
    const int kostart = FieldInt(t, "S_KostArt");
    table::Transaction tx = lumoTransaction();
    CancelEditOnError(t, [&] {
        t.edit();
        t.field(f("S_Gebucht")).setValue(gebucht ? 1 : 0);
        t.post();
    });
    BookKostSum(objId, kostart, QDate::currentDate(), 0, gebucht ? -netto : netto, 0);
    tx.commit();
}

void BookRechSatz(TDataModule1& dm, bool reverse) {
    Table& line = dm.TabRechSatz();
    LineState s = readLine(line);
    // A line copied from a delivery note was booked there.
    const bool booked0 = s.t0 == kArtikelLine && s.q0 != kFromDeliveryNote;
    const bool booked = s.t == kArtikelLine && s.q != kFromDeliveryNote;
    const int objId = stockObjektId(dm, dm.TabRechKopf(), f("Rechkopf.DB"), line, booked0, booked);
    table::Transaction tx = lumoTransaction();
    bookLineStock(dm, s, objId, booked0, booked, reverse);
    if (s.refId0 != 0) {
        if (isSourceLineKind(s.t0)) {
            if (s.q0 == kFromOrder)
                AdjustAuftragGeliefert(s.refId0, s.m0, 0);
            else if (s.q0 == kFromDeliveryNote)
                AdjustMengeGeliefert(s.refId0, 0, s.m0);
        } else if (s.t0 == kFremdLeistLine) {
            if (s.q0 == kFromDeliveryNote)
                AdjustMengeGeliefert(s.refId0, 0, s.m0);
            else
                SetFremdLeistGebucht(dm, s.refId0, false);
        }
    }
    if (s.refId != 0 && !reverse) {
        if (isSourceLineKind(s.t)) {
            if (s.q == kFromOrder)
                AdjustAuftragGeliefert(s.refId, 0, s.m);
            else if (s.q == kFromDeliveryNote)
                AdjustMengeGeliefert(s.refId, s.m, 0);
        } else if (s.t == kFremdLeistLine) {
            if (s.q == kFromDeliveryNote)
                AdjustMengeGeliefert(s.refId, s.m, 0);
            else
                SetFremdLeistGebucht(dm, s.refId, true);
        }
    }
    if (!reverse)
        rememberLine(line, s, true);
    tx.commit();
}

void BookLSSatz(TDataModule1& dm, bool reverse) {
    Table& line = dm.TabLSSatz();
    LineState s = readLine(line);
    // A deleted line gives back only what has not been invoiced yet.
    if (reverse && s.t0 == kArtikelLine)
        s.m0 -= FieldFloat(line, "S_MengeGeliefert");
    const bool booked0 = s.t0 == kArtikelLine;
    const bool booked = s.t == kArtikelLine;
    const int objId = stockObjektId(dm, dm.TabLSKopf(), f("LSkopf.DB"), line, booked0, booked);
    table::Transaction tx = lumoTransaction();
    bookLineStock(dm, s, objId, booked0, booked, reverse);
    if (s.refId0 != 0) {
        if (isSourceLineKind(s.t0) && s.q0 == kFromOrder)
            AdjustAuftragGeliefert(s.refId0, s.m0, 0);
        else if (s.t0 == kFremdLeistLine)
            SetFremdLeistGebucht(dm, s.refId0, false);
    }
    if (s.refId != 0 && !reverse) {
        if (isSourceLineKind(s.t) && s.q == kFromOrder)
            AdjustAuftragGeliefert(s.refId, 0, s.m);
        else if (s.t == kFremdLeistLine)
            SetFremdLeistGebucht(dm, s.refId, true);
    }
    if (!reverse)
        rememberLine(line, s, true);
    tx.commit();
}

void BookGsSatz(TDataModule1& dm, bool reverse) {
    Table& line = dm.TabGsSatz();
    LineState s = readLine(line);
    table::Transaction tx = lumoTransaction();
    const bool booked0 = s.t0 == kArtikelLine;
    const bool booked = s.t == kArtikelLine;
    const bool unchanged = bookingUnchanged(s, booked0, booked);
    if (booked0 && (reverse || !unchanged))
        BookArtikelBestand(dm, s.a0, false, -s.m0);
    if (booked && !reverse && !unchanged)
        BookArtikelBestand(dm, s.a, false, s.m);
    s.a0 = s.a;
    if (!reverse)
        rememberLine(line, s, false);
    tx.commit();
}
