/*
 * Single-field lookups on the data module's shared table objects. Most getters go through find and
 * LocateFieldValue, which locate the key on the shared object (moving its current record) and map
 * a missing record or a null field to an invalid QVariant. asInt, asDouble and asText then turn
 * that into 0, 0.0 or a fallback text. Some functions read several fields after one locate,
 * restore the table's position afterwards, or use a temporary table of PLZ.DB or TourObj.db
 * instead of a shared object. OpenForCall scopes open a closed table for one call.
 */
#include "core/data/lookups/lookups.h"

#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/values/conversions.h"
#include "platform/table/table.h"

#include <optional>

namespace {

const QString kDb = QStringLiteral("LumoDB");

// Latin-1 names are converted here so that call sites can pass plain literals; opened is forwarded
// as openForCall.
QVariant find(table::Table& t, const char* keyField, const QVariant& key, const char* result,
              bool opened = false) {
    return LocateFieldValue(t, {QString::fromLatin1(keyField)}, {key}, QString::fromLatin1(result),
                            opened);
}

// An invalid value (no record, or a null field) reads as 0; the helpers below apply the same rule
// with 0.0 and with the fallback text.
int asInt(const QVariant& v) {
    return v.isValid() ? v.toInt() : 0;
}
double asDouble(const QVariant& v) {
    return v.isValid() ? v.toDouble() : 0.0;
}
QString asText(const QVariant& v, const QString& fallback = {}) {
    return v.isValid() ? v.toString() : fallback;
}

TDataModule1& dm() {
    return DataModule1();
}

} // namespace

QVariant LocateFieldValue(table::Table& t, const QStringList& keyFields, const QVariantList& keys,
                          const QString& resultField, bool openForCall) {
    // The optional scope lives until the function returns, so the table stays open through the
    // locate and the field read.
    std::optional<OpenForCall> scope;
    if (openForCall)
        scope.emplace(t);
    // Without openForCall, a closed table gives an invalid value rather than being opened.
    if (!t.isOpen())
        return {};
    // A record being added or changed in a window stays where it is: moving
    // off it would store it unseen (or, refused, leave the window's edit
    // half done), as when a field shown in another window is looked up
    // while the user types in this one.
    if (t.isEditing()) {
        // lookup reads the value without making the found row current, so the edited record stays
        // in front; a null result is turned into an invalid value, as below.
        const QVariant found = t.lookup(keyFields, keys, resultField);
        return found.isNull() ? QVariant() : found;
    }
    // A key that matches no record gives an invalid value, which the getters read as their
    // default.
    if (!t.locate(keyFields, keys))
        return {};
    const table::Field& f = t.field(resultField);
    return f.isNull() ? QVariant() : f.value();
}

int GetTaetigNrById(int id) {
    // The getters below differ only in their table, key field, result field and default; each one
    // moves the shared object to the found record.
    return asInt(find(dm().TabLUTaetig(), "T_ID", id, "T_Nr"));
}
int GetObjektIdByNr(int nr) {
    return asInt(find(dm().TabLUObjekt(), "O_Nr", nr, "O_ID"));
}
int GetObjektNrById(int id) {
    return asInt(find(dm().TabLUObjekt(), "O_ID", id, "O_Nr"));
}
QString GetObjektMatchByNr(int nr) {
    return asText(find(dm().TabLUObjekt(), "O_Nr", nr, "O_Match"));
}
int GetObjektKundeById(int id) {
    return asInt(find(dm().TabLUObjekt(), "O_ID", id, "O_Kunde"));
}
int GetObjektKundeByNr(int nr) {
    return asInt(find(dm().TabLUObjekt(), "O_Nr", nr, "O_Kunde"));
}
// Unlike the getters above, this reads TabObjekt rather than TabLUObjekt through lookup, and
// returns 0 for a closed table instead of opening it.
int LookupObjektKunde(int nr) {
    table::Table& t = dm().TabObjekt();
    if (!t.isOpen())
        return 0;
    const QVariant v = t.lookup({QStringLiteral("O_Nr")}, {nr}, QStringLiteral("O_Kunde"));
    return v.isValid() && !v.isNull() ? v.toInt() : 0;
}
int GetKundeIdByNr(int nr) {
    return asInt(find(dm().TabLUKunden(), "K_Nr", nr, "K_ID"));
}
void GetKundeKostenstellen(int nr, int& kostenstelle1, int& kostenstelle2, int& zahlart) {
    // All three outputs are zeroed first, so a closed table or an unknown customer yields 0, 0, 0.
    kostenstelle1 = kostenstelle2 = zahlart = 0;
    table::Table& t = dm().TabLUKunden();
    if (!t.isOpen() || !t.locate({QStringLiteral("K_Nr")}, {nr}))
        return;
    // The cost centres are float fields, converted to int by truncation toward zero, so 12.0 gives
    // 12.
    kostenstelle1 = int(GetFieldFloatOrDefault(t.findField(QStringLiteral("K_KostenStelle1")), 0));
    kostenstelle2 = int(GetFieldFloatOrDefault(t.findField(QStringLiteral("K_Kostenstelle2")), 0));
    zahlart = GetFieldIntOrDefault(t.findField(QStringLiteral("K_Zahlart")), 0);
}
bool GetKundeMahnsperre(int nr) {
    // An unknown customer, or a null field, gives false.
    const QVariant v = find(dm().TabLUKunden(), "K_Nr", nr, "K_Mahnsperre");
    return v.isValid() && v.toBool();
}
QString GetKundeMatchByNr(int nr) {
    return asText(find(dm().TabLUKunden(), "K_Nr", nr, "K_Match"));
}
QString GetKundeBriefAnrede(int nr) {
    return asText(find(dm().TabLUKunden(), "K_Nr", nr, "K_BriefAnrede"));
}
int GetPersonalIdByNr(int nr) {
    return asInt(find(dm().TabPersonal(), "P_Nr", nr, "P_ID"));
}
QString GetZeitartLangtext(int type) {
    return asText(find(dm().TabZeitart(), "ZA_Type", type, "ZA_Langtext", true),
                  QStringLiteral("???"));
}
int GetArtikelIdByArtNo(int objId, const QString& artNo) {
    // This uses a two-field key: the article number paired with the object id given.
    return asInt(LocateFieldValue(dm().TabArtLU(),
                                  {QStringLiteral("A_ArtNo"), QStringLiteral("A_ObjID")},
                                  {artNo, objId}, QStringLiteral("A_ID")));
}
QString GetArtikelArtNoById(int id) {
    return asText(find(dm().TabArtLU(), "A_ID", id, "A_ArtNo"));
}
double GetArtikelPreis1(int id) {
    return asDouble(find(dm().TabArtLU(), "A_ID", id, "A_Preis1"));
}
int GetArtikelObjId(int id) {
    return asInt(find(dm().TabArtLU(), "A_ID", id, "A_ObjID"));
}
int GetArtikelKostart(int id) {
    return asInt(find(dm().TabArtLU(), "A_ID", id, "A_Kostart"));
}
int GetArtikelHauptLiefId(const QString& artNo) {
    // The key has object id 0 fixed, so only the row of this number with A_ObjID 0 counts.
    return asInt(LocateFieldValue(dm().TabArtLU(),
                                  {QStringLiteral("A_ArtNo"), QStringLiteral("A_ObjID")},
                                  {artNo, 0}, QStringLiteral("A_HauptLiefID")));
}
int GetTaetigKostart(int id) {
    return asInt(find(dm().TabTaetig(), "T_ID", id, "T_KostArt"));
}
QString GetZahlIntervText(int id) {
    // An id without an interval text falls back to the fixed text "Manuelle Rechnung".
    return asText(find(dm().TabZahlinterv(), "ZI_ID", id, "ZI_Text"),
                  QStringLiteral("Manuelle Rechnung"));
}
QString GetIvDefComment(int defNo) {
    return asText(find(dm().TabDefYearH(), "I_DefNo", defNo, "I_Comment", true));
}
QString GetLieferantMatchById(int id) {
    return asText(find(dm().TabLieferant(), "K_ID", id, "K_Match"));
}
QString GetLieferantMatchByNr(int nr) {
    return asText(find(dm().TabLieferant(), "K_Nr", nr, "K_Match"));
}
int GetLieferantNrById(int id) {
    return asInt(find(dm().TabLieferant(), "K_ID", id, "K_Nr"));
}
int GetLieferantIdByNr(int nr) {
    return asInt(find(dm().TabLieferant(), "K_Nr", nr, "K_ID"));
}
int GetLiefArtIdByArtNo(int lieferantId, const QString& artNo) {
    // Both fields must match; TabLiefArt is opened for the call if it is closed.
    return asInt(LocateFieldValue(dm().TabLiefArt(),
                                  {QStringLiteral("A_LieferantID"), QStringLiteral("A_ArtNo")},
                                  {lieferantId, artNo}, QStringLiteral("A_ID"), true));
}
QString GetLiefArtArtNo(int id) {
    return asText(find(dm().TabLiefArt(), "A_ID", id, "A_ArtNo", true));
}
QString GetLiefArtLiefArtNo(int lieferantId, const QString& artNo) {
    return asText(LocateFieldValue(dm().TabLiefArt(),
                                   {QStringLiteral("A_LieferantID"), QStringLiteral("A_ArtNo")},
                                   {lieferantId, artNo}, QStringLiteral("A_LiefArtNo"), true));
}
QString GetLSNrById(int id) {
    return asText(find(dm().TabLSKopf(), "R_ID", id, "R_Nr", true));
}
// "Open" here means R_Buchung is exactly 0. A note with any booking bit set, or an unknown id,
// gives an empty number. The scope opens TabLSKopf for the call.
QString GetOpenLSNrById(int id) {
    table::Table& t = dm().TabLSKopf();
    OpenForCall scope(t);
    if (!t.locate({QStringLiteral("R_ID")}, {id}) ||
        GetFieldIntOrDefault(t.findField(QStringLiteral("R_Buchung")), 0) != 0)
        return {};
    return GetFieldStrOrDefault(t.findField(QStringLiteral("R_Nr")), QString());
}
double GetLSBrutto(int id) {
    return asDouble(find(dm().TabLSKopf(), "R_ID", id, "R_Brutto", true));
}
QString GetVeKurz(int id) {
    return asText(find(dm().TabVE(), "VE_ID", id, "VE_Kurz"));
}
QString GetVeLang(int id) {
    return asText(find(dm().TabVE(), "VE_ID", id, "VE_Lang"));
}
QString GetVeLangText(int id) {
    // This is the same value as GetVeLang.
    return GetVeLang(id);
}
int GetFremdLeistKostart(int id) {
    table::Table& t = dm().TabFremdLeist();
    // opened records whether this call has to open the table. If opening fails, 0 is returned
    // before any scope exists. Otherwise closeAgain is given that flag, so a table that was
    // already open is left open.
    const bool opened = !t.isOpen();
    if (opened && !dm().OpenDataTable(t))
        return 0;
    OpenForCall closeAgain(t, opened);
    return asInt(find(t, "S_ID", id, "S_KostArt"));
}
bool GetDvGroup(int id, DvGroup& group) {
    // The group is reset first, so a missing group or a closed table leaves kind 0 and empty
    // texts.
    group = {};
    table::Table& t = dm().TabDvGroups();
    if (!t.isOpen())
        return false;
    // The bookmark is taken before the locate and restored afterwards whether or not the locate
    // found the group, so TabDvGroups keeps its current record. An invalid bookmark skips the
    // restore.
    const table::Bookmark before = t.bookmark();
    const bool found = t.locate({QStringLiteral("DG_ID")}, {id});
    if (found) {
        auto text = [&t](const char* name) {
            return GetFieldStrOrDefault(t.findField(QString::fromLatin1(name)), QString());
        };
        group.kind = GetFieldIntOrDefault(t.findField(QStringLiteral("DG_Type")), 0);
        group.name = text("DG_Name");
        group.mask = text("DG_Mask");
        group.prefix = text("DG_Prefix");
        group.suffix = text("DG_Suffix");
        group.defaultPath = text("DG_Defpath");
    }
    if (before.valid)
        t.gotoBookmark(before);
    return found;
}
bool KostartExists(int nr) {
    table::Table& t = dm().TabKostart();
    // A record being edited in the cost-type form is not moved.
    if (!t.isOpen() || t.isEditing())
        return IntValueExists(kDb, QStringLiteral("Kostart.DB"), QStringLiteral("A_Nr"), nr);
    if (t.locate({QStringLiteral("A_Nr")}, {nr}))
        return true;
    // The object may not show a cost type added elsewhere yet: the file decides.
    if (!IntValueExists(kDb, QStringLiteral("Kostart.DB"), QStringLiteral("A_Nr"), nr))
        return false;
    // refresh loads the row that another writer added, and the second locate then moves to it. Its
    // result is not used, because the file has already answered.
    t.refresh();
    t.locate({QStringLiteral("A_Nr")}, {nr});
    return true;
}
QString GetKostartText(int nr, const QString& fallback) {
    return asText(find(dm().TabKostart(), "A_Nr", nr, "A_Text"), fallback);
}
QString GetRubrikText(int rubrikNr) {
    return asText(find(dm().TabRubrik(), "R_ID", rubrikNr, "R_Text"));
}
int GetAusfIntervWochen(int id) {
    return asInt(find(dm().TabAusfInterv(), "AI_ID", id, "AI_Wochen"));
}
bool GetZahlbed(int id, QString& text, double& skonto, int& tage, double& skonto2, int& tage2,
                int& nettoTage) {
    table::Table& t = dm().TabZahlbed();
    // A failed locate returns before any output is written, so the outputs keep their previous
    // values.
    if (!t.isOpen() || !t.locate({QStringLiteral("Z_ID")}, {id}))
        return false;
    auto f = [&t](const char* name) { return t.findField(QString::fromLatin1(name)); };
    text = GetFieldStrOrDefault(f("Z_Text"), QString());
    skonto = GetFieldFloatOrDefault(f("Z_Skonto"), 0);
    tage = GetFieldIntOrDefault(f("Z_Tage"), 0);
    skonto2 = GetFieldFloatOrDefault(f("Z_Skonto2"), 0);
    tage2 = GetFieldIntOrDefault(f("Z_Tage2"), 0);
    nettoTage = GetFieldIntOrDefault(f("Z_NettoTage"), 0);
    return true;
}

namespace {
QString plzField(int id, const char* field) {
    // Each call opens a temporary table of PLZ.DB rather than a shared object, so the data
    // module's tables keep their records.
    auto t = OpenTempTable(kDb, QStringLiteral("PLZ.DB"));
    return asText(find(*t, "P_ID", id, field));
}
} // namespace

QString GetPlzById(int id) {
    return plzField(id, "PLZ");
}
QString GetOrtById(int id) {
    return plzField(id, "ORT");
}

int FindOpenLSOfObjekt(int objektNr, int lsTyp, QString& nr) {
    // nr is cleared first, so a miss returns 0 together with an empty number.
    nr.clear();
    table::Table& t = dm().TabLSKopf();
    // A closed TabLSKopf is opened here and stays open after the call.
    if (!t.isOpen())
        t.open();
    auto f = [&t](const char* name) { return t.findField(QString::fromLatin1(name)); };
    // This scans the whole object from its first row in its current order. The first note matching
    // all three conditions wins, and the cursor is left on it, or at the end when nothing matches.
    for (t.first(); !t.eof() && !t.isEmpty(); t.next()) {
        if (GetFieldIntOrDefault(f("R_ObjektNr"), 0) == objektNr &&
            GetFieldIntOrDefault(f("R_Buchung"), 0) == 0 &&
            GetFieldIntOrDefault(f("R_LsTyp"), 0) == lsTyp) {
            nr = GetFieldStrOrDefault(f("R_Nr"), QString());
            return GetFieldIntOrDefault(f("R_ID"), 0);
        }
    }
    return 0;
}

int FindPlzId(const QString& plzAndOrt) {
    QString ort = plzAndOrt;
    QString plz;
    // The whole text starts in ort and CutBarField fills plz from it. The three locates then try
    // postcode and town together, the postcode alone, and finally the town alone.
    CutBarField(ort, plz);
    auto t = OpenTempTable(kDb, QStringLiteral("PLZ.DB"));
    const QString plzName = QStringLiteral("PLZ"), ortName = QStringLiteral("ORT");
    if (t->locate({plzName, ortName}, {plz, ort}) || t->locate({plzName}, {plz}) ||
        t->locate({ortName}, {ort}))
        return GetFieldIntOrDefault(t->findField(QStringLiteral("P_ID")), 0);
    return 0;
}

void GetTourObjektZeiten(int tourNr, int objektNr, QVariant& von, QVariant& bis) {
    // Both outputs start as 0 and only non-null stored times overwrite them, so a null time also
    // reads as 0.
    von = bis = 0;
    auto t = OpenTempTable(kDb, QStringLiteral("TourObj.db"));
    if (!t->locate({QStringLiteral("TO_Objekt"), QStringLiteral("TO_TourNr")}, {objektNr, tourNr}))
        return;
    const table::Field& v = t->field(QStringLiteral("TO_VonUhr"));
    const table::Field& b = t->field(QStringLiteral("TO_BisUhr"));
    if (!v.isNull())
        von = v.value();
    if (!b.isNull())
        bis = b.value();
}

int CountMasterRecords() {
    TDataModule1& m = dm();
    int count = 0;
    // A closed object adds nothing to the count.
    for (table::Table* t :
         {&m.TabObjekt(), &m.TabKunden(), &m.TabLieferant(), &m.TabPersonal(), &m.TabNotdienst()})
        if (t->isOpen())
            count += t->recordCount();
    return count;
}
