/*
 * Fills a TFakturaInitRec from object, customer, supplier and payment-term rows of LumoDB and
 * copies the record into a document head. Each Init routine finds one row by its number on a
 * cursor of its own, copies texts through a table of field/member pairs, and may then chain to
 * InitFakturaZahlbed. The Fill routines put the head into edit or insert state and write through
 * the same kind of tables. InitFakturaObjekt depends on order: the object's term is taken first,
 * so InitFakturaKunde keeps it because ZahlBedID is no longer 0.
 */
#include "commercial/documents/fakturainit.h"

#include "core/data/dbhelpers.h"
#include "core/data/lookups/lookups.h"
#include "core/values/conversions.h"
#include "core/values/rangeerrors.h"
#include "platform/table/table.h"

#include <cmath>
#include <limits>
#include <memory>

namespace {

const QString kLumo = QStringLiteral("LumoDB");

void set(table::Table& head, const char* name, const QVariant& value) {
    SetFieldIfPresent(head, QString::fromLatin1(name), value);
}

// A text of the record and the table field it comes from or goes to.
struct TextField {
    const char* field;
    // The record member paired with the field; one table drives both reading rows and writing
    // heads.
    QString TFakturaInitRec::*member;
};
using R = TFakturaInitRec;

const TextField kObjektBlock[] = {
    {"O_Match", &R::OMatch},      {"O_Name1", &R::OName1},     {"O_Name2", &R::OName2},
    {"O_Name3", &R::OName3},      {"O_Strasse", &R::OStrasse}, {"O_Plz", &R::OPlz},
    {"O_Ort", &R::OOrt},          {"O_Telefon", &R::OTelefon}, {"O_Fax", &R::OFax},
    {"O_Langbezeich", &R::OMemo},
};
// These fill the same O members as the object block, so a billing address replaces names and
// address but keeps OMatch, phone, fax and memo.
const TextField kRechnungsAnschrift[] = {
    {"O_RgName1", &R::OName1},     {"O_RgName2", &R::OName2}, {"O_RgName3", &R::OName3},
    {"O_RgStrasse", &R::OStrasse}, {"O_RgPlz", &R::OPlz},     {"O_RgOrt", &R::OOrt},
};
// The customer's address as a document's address block.
const TextField kKundenAnschrift[] = {
    {"K_Name1", &R::OName1},     {"K_Name2", &R::OName2}, {"K_Name3", &R::OName3},
    {"K_Strasse", &R::OStrasse}, {"K_Plz", &R::OPlz},     {"K_Ort", &R::OOrt},
};
const TextField kKundenBlock[] = {
    {"K_Match", &R::KMatch}, {"K_Name1", &R::KName1},     {"K_Name2", &R::KName2},
    {"K_Name3", &R::KName3}, {"K_Strasse", &R::KStrasse}, {"K_Plz", &R::KPlz},
    {"K_Ort", &R::KOrt},     {"K_Tel1", &R::KTel1},       {"K_Fax", &R::KFax},
};
// A supplier fills the object members, not the K members, and brings no street, phone or fax.
const TextField kLieferantBlock[] = {
    {"K_Match", &R::OMatch}, {"K_Name1", &R::OName1}, {"K_Name2", &R::OName2},
    {"K_Name3", &R::OName3}, {"K_Plz", &R::OPlz},     {"K_Ort", &R::OOrt},
};
const TextField kKopfObjekt[] = {
    {"R_OMatch", &R::OMatch},     {"R_OName1", &R::OName1}, {"R_OName2", &R::OName2},
    {"R_OName3", &R::OName3},     {"R_OPlz", &R::OPlz},     {"R_OOrt", &R::OOrt},
    {"R_OStrasse", &R::OStrasse}, {"R_Memo", &R::OMemo},
};
const TextField kKopfKunde[] = {
    {"R_KMatch", &R::KMatch},     {"R_Kname1", &R::KName1}, {"R_Kname2", &R::KName2},
    {"R_Kname3", &R::KName3},     {"R_KPlz", &R::KPlz},     {"R_KOrt", &R::KOrt},
    {"R_KStrasse", &R::KStrasse},
};
// Copies the customer members into the head's R_O fields.
const TextField kKopfObjektFromKunde[] = {
    {"R_OName1", &R::KName1},     {"R_OName2", &R::KName2}, {"R_OName3", &R::KName3},
    {"R_OStrasse", &R::KStrasse}, {"R_OPlz", &R::KPlz},     {"R_OOrt", &R::KOrt},
};

template <std::size_t N>
void readTexts(table::Table& t, TFakturaInitRec& init, const TextField (&fields)[N]) {
    // Every member is overwritten, with empty text too when the row's field is empty.
    for (const TextField& f : fields)
        init.*f.member = FieldText(t, QString::fromLatin1(f.field));
}

// Whether the record holds none of the address lines the fields fill.
template <std::size_t N>
bool addressIsEmpty(const TFakturaInitRec& init, const TextField (&fields)[N]) {
    for (const TextField& f : fields)
        if (!(init.*f.member).trimmed().isEmpty())
            return false;
    return true;
}

// Head tables lack a few of the fields; those are passed over.
template <std::size_t N>
void writeTexts(table::Table& head, const TFakturaInitRec& init, const TextField (&fields)[N]) {
    for (const TextField& f : fields)
        set(head, f.field, init.*f.member);
}

// The row with that number on a cursor of its own; null when there is none.
std::unique_ptr<table::Table> rowWithNr(const QString& file, const QString& nrField, int nr) {
    auto t = OpenTempTable(kLumo, file);
    // On a miss the cursor is dropped and the caller sees null.
    if (!t->locate({nrField}, {nr}))
        return nullptr;
    return t;
}

std::unique_ptr<table::Table> objektRow(int objektNr) {
    return rowWithNr(QStringLiteral("Objekte.DB"), QStringLiteral("O_Nr"), objektNr);
}

// An accounting number stored as a float, rounded as the toolkit rounds
// (halves to even); 0 gives the fallback.
int accountOf(table::Table& t, const char* name, int fallback) {
    // Example: 4711.5 gives 4712 and 4710.5 gives 4710; 0.4 rounds to 0 and so gives the fallback.
    const double value = std::nearbyint(FieldFloat(t, QString::fromLatin1(name)));
    // Written as a negated range test so that NaN raises too.
    if (!(value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()))
        RaiseOverflowError();
    return value == 0 ? fallback : int(value);
}

} // namespace

bool InitFakturaObjektAdresse(int objektNr, TFakturaInitRec& init) {
    auto o = objektRow(objektNr);
    if (!o)
        return false;
    readTexts(*o, init, kObjektBlock);
    return true;
}

void InitFakturaObjektBlock(int objektNr, TFakturaInitRec& init) {
    auto o = objektRow(objektNr);
    if (!o)
        return;
    readTexts(*o, init, kObjektBlock);
    InitFakturaZahlbed(FieldInt(*o, QStringLiteral("O_RgZahlbed1")), init);
}

bool InitFakturaZahlbed(int zahlbedId, TFakturaInitRec& init) {
    // Works on a copy: whatever GetZahlbed writes is discarded when it returns false, and init
    // changes only on success.
    TFakturaInitRec found = init;
    if (!GetZahlbed(zahlbedId, found.ZahlBed, found.Skonto, found.Tage, found.Skonto2, found.Tage2,
                    found.NettoTage))
        return false;
    found.ZahlBedID = zahlbedId;
    init = found;
    return true;
}

void InitFakturaKunde(int kundenNr, TFakturaInitRec& init) {
    auto k = rowWithNr(QStringLiteral("Kunden.DB"), QStringLiteral("K_Nr"), kundenNr);
    if (!k)
        return;
    init.KundenNr = kundenNr;
    readTexts(*k, init, kKundenBlock);
    init.FibuKonto = accountOf(*k, "K_FibuKonto", kundenNr);
    // Only without a term: after InitFakturaObjekt the object's term is already there and wins.
    if (init.ZahlBedID == 0)
        InitFakturaZahlbed(FieldInt(*k, QStringLiteral("K_RechBed")), init);
}

void InitFakturaObjekt(int objektNr, TFakturaInitRec& init) {
    InitFakturaObjektBlock(objektNr, init);
    // KundenNr is overwritten even with 0; then no customer is read and the fields stay as the
    // object block left them.
    init.KundenNr = GetObjektKundeByNr(objektNr);
    if (init.KundenNr != 0)
        InitFakturaKunde(init.KundenNr, init);
}

void InitFakturaObjektRg(int objektNr, TFakturaInitRec& init) {
    auto o = objektRow(objektNr);
    if (!o)
        return;
    // The billing address goes into a copy and is taken over only when one of its lines holds
    // text.
    TFakturaInitRec billing = init;
    readTexts(*o, billing, kRechnungsAnschrift);
    if (!addressIsEmpty(billing, kRechnungsAnschrift)) {
        init = billing;
        return;
    }
    // No correspondence address: the paper goes to the object's customer,
    // never out without an address. Without a customer the object's own
    // address stays.
    auto k = rowWithNr(QStringLiteral("Kunden.DB"), QStringLiteral("K_Nr"),
                       FieldInt(*o, QStringLiteral("O_Kunde")));
    if (!k)
        return;
    // Same pattern: an empty customer address leaves the object block in init unchanged.
    TFakturaInitRec customer = init;
    readTexts(*k, customer, kKundenAnschrift);
    if (!addressIsEmpty(customer, kKundenAnschrift))
        init = customer;
}

void InitFakturaLieferant(int lieferantNr, TFakturaInitRec& init) {
    auto l = rowWithNr(QStringLiteral("Liefrnt.db"), QStringLiteral("K_Nr"), lieferantNr);
    if (!l)
        return;
    init.KundenNr = lieferantNr;
    readTexts(*l, init, kLieferantBlock);
    init.FibuKonto = accountOf(*l, "K_Fibukonto", lieferantNr);
    // Unlike a customer, a supplier's term always replaces any term already in the record.
    InitFakturaZahlbed(FieldInt(*l, QStringLiteral("K_Rechbed")), init);
}

void FillKopfObjekt(table::Table& head, const TFakturaInitRec& init) {
    EnsureEditOrInsert(head);
    writeTexts(head, init, kKopfObjekt);
}

void FillKopfZahlbed(table::Table& head, const TFakturaInitRec& init, bool withAccount) {
    EnsureEditOrInsert(head);
    set(head, "R_ZahlBedID", init.ZahlBedID);
    set(head, "R_ZahlBed", init.ZahlBed);
    set(head, "R_ZahlBedSkonto", init.Skonto);
    set(head, "R_ZahlBedTage", init.Tage);
    set(head, "R_ZahlBedSkonto2", init.Skonto2);
    set(head, "R_ZahlBedTage2", init.Tage2);
    set(head, "R_ZahlBedNettoTage", init.NettoTage);
    // FibuKonto is written only when the caller asks; the payment fields are always written.
    if (withAccount)
        set(head, "R_FKontoNr", init.FibuKonto);
}

void FillKopfKunde(table::Table& head, const TFakturaInitRec& init) {
    EnsureEditOrInsert(head);
    set(head, "R_KundenNr", init.KundenNr);
    writeTexts(head, init, kKopfKunde);
}

void FillKopfObjektFromKunde(table::Table& head, const TFakturaInitRec& init) {
    EnsureEditOrInsert(head);
    writeTexts(head, init, kKopfObjektFromKunde);
}

void FillKopfAdrRefs(table::Table& head, const TFakturaInitRec& init) {
    EnsureEditOrInsert(head);
    // Index i pairs both field names with the same slot of AnrID and AdrZweck.
    static const char* const kAnr[] = {"R_AnrID0", "R_AnrID1", "R_AnrID2"};
    static const char* const kZweck[] = {"R_AdrZweck0", "R_AdrZweck1", "R_AdrZweck2"};
    for (std::size_t i = 0; i < 3; ++i) {
        set(head, kAnr[i], init.AnrID[i]);
        set(head, kZweck[i], init.AdrZweck[i]);
    }
}

QString NextRgvNr(int objektNr) {
    const QString prefix = QStringLiteral("RV") + QString::number(objektNr) + QLatin1Char('_');
    // No upper bound: the first number not yet in Rgvkopf.db ends the loop. Example: object 7 with
    // RV7_01 and RV7_02 stored gives RV7_03.
    for (int counter = 1;; ++counter) {
        const QString nr = prefix + IntToStrZero(counter, 2);
        if (!StrValueExists(kLumo, QStringLiteral("Rgvkopf.db"), QStringLiteral("R_Nr"), nr))
            return nr;
    }
}
