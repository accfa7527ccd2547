#include "core/data/masterrules/masterfields.h"

#include "core/data/dailyrules/dailylistrules.h"
#include "core/data/dbhelpers.h"
#include "core/data/masterrules/linemasters.h"
#include "core/data/masterrules/livelines.h"
#include "core/data/masterrules/openpurchases.h"
#include "core/data/masterrules/unprintedpapers.h"
#include "core/data/rulebuilders.h"
#include "platform/table/table.h"
#include "platform/table/values.h"

#include <QStringList>
#include <functional>
#include <utility>

// Rule of the map: only what recorded a moment under the old number keeps
// it when the record is renumbered, printed papers as printed and the
// booking journal as handed to the bookkeeping (and the control reports
// printed from the daily lists). Everything else follows the living record:
// left behind, its rows would vanish from the record they belong to, and
// the next record given the number would take them over.

namespace {

using namespace rulebuilders;

const auto R = CascadeAction::Replace;
const auto D = CascadeAction::Delete;
const auto Z = CascadeAction::SetZero;

using namespace linecodes;

// One declaration: a field of a table that names the master.
class Decl {
public:
    Decl(const char* master, const char* file, const char* field,
         MasterNaming naming = MasterNaming::Number) {
        m_f.master = text(master);
        m_f.file = text(file);
        m_f.field = text(field);
        m_f.naming = naming;
    }
    // A renumber carries the rows; line: the message list's line after them.
    Decl& carry(const QString& line = {}, const char* shownIn = nullptr) {
        m_f.renumber = step(m_f.file.toLatin1().constData(), m_f.field.toLatin1().constData(), R,
                            line, shownIn);
        return *this;
    }
    // The same step, built elsewhere (the papers not printed yet).
    Decl& carry(CascadeStep s) {
        m_f.renumber = std::move(s);
        return *this;
    }
    // Only the rows `only` picks follow; the rest keep the number.
    Decl& carryOnly(RowTest only) {
        m_f.renumber->only = std::move(only);
        return *this;
    }
    // The same for a test made once for every pass over the rows.
    Decl& carryOnly(std::function<RowTest()> makeOnly) {
        m_f.renumber->makeOnly = std::move(makeOnly);
        return *this;
    }
    // Only rows of the kind name the master: the renumber and the kept rows
    // look at them alone.
    Decl& ofKind(RowKind kind) {
        m_f.kind = std::move(kind);
        return *this;
    }
    // The rows are booked to the master's account where he has none of his own.
    Decl& booked(const char* masterAccountField) {
        m_f.renumber = bookedTo(*m_f.renumber, masterAccountField);
        return *this;
    }
    Decl& onDelete(CascadeStep s) {
        m_f.onDelete = std::move(s);
        return *this;
    }
    Decl& onEveryDelete(CascadeStep s) {
        m_f.onDelete = std::move(s);
        m_f.onEveryDelete = true;
        return *this;
    }
    // The rows keep the number of a deleted record (or of a renumbered one,
    // where they are not carried).
    Decl& kept(const char* one, const char* many, const char* where = nullptr,
               const char* amount = nullptr) {
        m_f.kept.push_back(keptRows(m_f.file.toLatin1().constData(),
                                    m_f.field.toLatin1().constData(), one, many, where, amount));
        return *this;
    }
    Decl& kept(std::vector<KeptRows> kinds) {
        for (KeptRows& k : kinds)
            m_f.kept.push_back(std::move(k));
        return *this;
    }
    // Open items settled or not: the open ones with their open sum.
    Decl& keptAsOpenItems() {
        kept("offener Posten", "offene Posten", "coalesce(O_Erledigt, 0) = 0", "O_OffenSumme");
        return kept("erledigter Posten", "erledigte Posten", "O_Erledigt <> 0");
    }
    // The rows name the master for good by its key in keyField as well: a
    // row naming another record by key is that one's (see CascadeStep).
    Decl& ownedByKey(const char* keyField) {
        m_ownerKey = text(keyField);
        return *this;
    }
    Decl& checked(StoreCheck check = StoreCheck::Always) {
        m_f.check = check;
        return *this;
    }
    operator MasterField() const {
        MasterField f = m_f;
        if (f.renumber) {
            f.renumber->numberLeadsText = f.naming == MasterNaming::LeadingNumber;
            f.renumber->numberAsText = f.naming == MasterNaming::NumberText;
            f.renumber->ownerKeyField = m_ownerKey;
        }
        for (KeptRows& k : f.kept)
            k.ownerKeyField = m_ownerKey;
        // A number held as digits is asked as those digits (NumberKept); one
        // leading a text is read from it.
        for (KeptRows& k : f.kept)
            if (f.naming == MasterNaming::LeadingNumber)
                k.number = QStringLiteral("CAST(trim(%1) AS INTEGER)").arg(f.field);
        if (f.kind)
            ofKindOnly(f, *f.kind);
        return f;
    }

private:
    static void ofKindOnly(MasterField& f, const RowKind& kind) {
        for (KeptRows& k : f.kept)
            k.where = k.where.isEmpty() ? kind.sql()
                                        : QStringLiteral("(%1) AND %2").arg(k.where, kind.sql());
        if (!f.renumber)
            return;
        CascadeStep& s = *f.renumber;
        const auto ofKindAnd = [kind](RowTest also) -> RowTest {
            return [kind, also = std::move(also)](table::Table& row) {
                return kind.holds(row) && (!also || also(row));
            };
        };
        if (s.makeOnly)
            s.makeOnly = [ofKindAnd, make = s.makeOnly] { return ofKindAnd(make()); };
        else
            s.only = ofKindAnd(s.only);
    }

    MasterField m_f;
    QString m_ownerKey;
};

Decl field(const char* master, const char* file, const char* f) {
    return Decl(master, file, f);
}
Decl keyField(const char* master, const char* file, const char* f) {
    return Decl(master, file, f, MasterNaming::Key);
}

QString fixed(const char* what) {
    return LinksCorrectedText() + QString::fromUtf8(what);
}
QString gone(const char* what) {
    return LinksDeletedText() + QString::fromUtf8(what);
}

// The papers of a customer or an object: those not printed yet follow it
// (booked to the customer's account where he has none of his own), printed
// ones keep the number printed on them. typedIn: the heads whose number is
// checked where it is typed.
void addPapers(std::vector<MasterField>& fields, const char* master, const char* numberField,
               const char* masterAccount, bool splitKept, const QStringList& typedIn = {}) {
    std::vector<KeptRows> split;
    if (splitKept)
        split = ObjectPaperKinds();
    for (const CascadeStep& paper : UnprintedPaperSteps(numberField, R, LinksCorrectedText())) {
        const QByteArray file = paper.file.toLatin1();
        Decl d(master, file.constData(), numberField);
        d.carry(masterAccount ? bookedTo(paper, masterAccount) : paper);
        if (splitKept) {
            std::vector<KeptRows> mine;
            for (const KeptRows& k : split)
                if (k.file == paper.file)
                    mine.push_back(k);
            d.kept(mine);
        } else {
            d.kept("Beleg", "Belege");
        }
        if (typedIn.contains(paper.file, Qt::CaseInsensitive))
            d.checked(StoreCheck::Typed);
        fields.push_back(d);
    }
}

// The address book's link to the record made from the address: it follows
// the record's number, so that "Änderungen mitteilen" writes into that
// record and no other, and is cleared after every delete.
MasterField addressLinkOf(const char* master, const char* f) {
    return field(master, "Adress.DB", f).carry().onEveryDelete(addressLink(f)).checked();
}

void customers(std::vector<MasterField>& m) {
    const char* k = "TabKunden";
    m.push_back(
        field(k, "Objekte.DB", "O_Kunde")
            .carry({}, "TabKundObj")
            .onDelete(namedStep("Objekte.DB", "O_Kunde", Z, "Objekt", "Objekten", {}, "TabKundObj"))
            .checked());
    // The customer typed into a paper written by hand: the papers copied and
    // billed keep the number of a customer deleted since.
    addPapers(m, k, "R_KundenNr", "K_FibuKonto", false,
              {QStringLiteral("Rechkopf.DB"), QStringLiteral("Angkopf.DB"),
               QStringLiteral("Auftkopf.DB")});
    // The open items follow him with the account they were booked on, so
    // that his open invoices, statements and dunning letters find them.
    m.push_back(field(k, "OpKopf.DB", "R_KundenNr")
                    .carry(fixed(":Offene Posten"), "TabOposten")
                    .keptAsOpenItems());
    m.push_back(
        field(k, "RAListe.db", "R_KundenNr").kept("Buchung", "Buchungen", "R_Satzart IN (0, 2)"));
    // His renumber record: the numbers he left name him in the papers
    // printed under them (customerrenumbers.h). It goes with him when he is
    // deleted, whose papers then keep the number printed.
    m.push_back(field(k, "KdUmnum.DB", "KU_KundenNr")
                    .carry()
                    .onEveryDelete(namedStep("KdUmnum.DB", "KU_KundenNr", D, "frühere Kundennummer",
                                             "frühere Kundennummern")));
    m.push_back(field(k, "KUmsatz.DB", "U_Kunde")
                    .carry(fixed(":Umsatz"), "TabKUmsatz")
                    .kept("Umsatzzeile", "Umsatzzeilen"));
    // The recurring invoices to come are made from his templates.
    m.push_back(field(k, "Rgvkopf.DB", "R_KundenNr")
                    .carry(fixed(":Rechnungsvorlagen"), "TabRgvKopf")
                    .booked("K_FibuKonto")
                    .kept("Rechnungsvorlage", "Rechnungsvorlagen")
                    .checked(StoreCheck::Typed));
    m.push_back(field(k, "TermObj.DB", "T_Kunde")
                    .carry(fixed(":Objekt-Termine"), "TabTermObj")
                    .kept("Termin", "Termine"));
    m.push_back(
        field(k, "TglObj.DB", "A_Kunde").carry().kept("Tageslisteneintrag", "Tageslisteneinträge"));
    m.push_back(
        field(k, "BerSatz.db", "B_Kunde").kept("Kontrollberichtszeile", "Kontrollberichtszeilen"));
    m.push_back(keyField(k, "KundDV.DB", "OD_KundID")
                    .onEveryDelete(
                        ownedRows("KundDV.DB", "OD_KundID", "TabKdDV", "Dokument", "Dokumente")));
    m.push_back(addressLinkOf(k, "A_KundenNr"));
}

void suppliers(std::vector<MasterField>& m) {
    const char* l = "TabLieferant";
    const std::vector<CascadeStep> purchases = OpenPurchaseSteps(LinksCorrectedText());
    m.push_back(field(l, "ERKopf.DB", "R_KundenNr")
                    .carry(purchases.at(1))
                    .kept("Eingangsrechnung", "Eingangsrechnungen"));
    // His open items follow him with the account they were booked on.
    m.push_back(field(l, "OERkopf.DB", "R_KundenNr")
                    .carry(fixed(":Offene Eingangsrechnungen"), "TabOErKopf")
                    .keptAsOpenItems());
    m.push_back(field(l, "Bestkopf.DB", "R_LiefNr")
                    .carry(purchases.at(0))
                    .kept("Bestellung", "Bestellungen"));
    m.push_back(
        field(l, "RAListe.db", "R_KundenNr").kept("Buchung", "Buchungen", "R_Satzart IN (1, 3)"));
    m.push_back(field(l, "LUmsatz.DB", "U_Kunde")
                    .carry(fixed(":Umsatz"), "TabLUmsatz")
                    .kept("Umsatzzeile", "Umsatzzeilen"));
    m.push_back(field(l, "BVListe.DB", "BV_LiefNr")
                    .carry(fixed(":Bestellvorschläge"), "TabBvListe")
                    .kept("Bestellvorschlag", "Bestellvorschläge"));
    // The assortment and the articles' main supplier hold the supplier's key:
    // the next supplier given the key would take them over.
    m.push_back(keyField(l, "Liefart.DB", "A_LieferantID")
                    .onDelete(namedKeyStep("Liefart.DB", "A_LieferantID", D, "Sortimentsartikel",
                                           "Sortimentsartikel", gone(":Sortiment"), "TabLiefArt")));
    m.push_back(keyField(l, "Artikel.DB", "A_HauptLiefID")
                    .onDelete(namedKeyStep("Artikel.DB", "A_HauptLiefID", Z, "Artikel", "Artikeln",
                                           fixed(":Artikel"), "TabArtikel"))
                    .checked());
    m.push_back(addressLinkOf(l, "A_LieferantNr"));
}

void staff(std::vector<MasterField>& m) {
    const char* p = "TabPersonal";
    // Left behind, his hours would vanish from the wage files.
    m.push_back(field(p, "Zeiterf.DB", "Z_PersNr")
                    .carry(fixed(":Zeiterfassung"))
                    .kept("Arbeitszeit", "Arbeitszeiten"));
    m.push_back(field(p, "Zeitsum.DB", "ZS_PersNo")
                    .carry(fixed(":Monatssummen"))
                    .kept("Monatssumme", "Monatssummen"));
    m.push_back(
        field(p, "Touren.DB", "TO_Person")
            .carry(fixed(":Touren"), "TabTour")
            .onDelete(namedStep("Touren.DB", "TO_Person", Z, "Tour", "Touren", {}, "TabTour"))
            .checked());
    m.push_back(field(p, "TourPers.DB", "TP_Pnr")
                    .carry(fixed(":Tour-Mitarbeiter"), "TabTourPers")
                    .onDelete(namedStep("TourPers.DB", "TP_Pnr", D, "Platz in einer Tour",
                                        "Plätze in Touren", gone(":Touren"), "TabTourPers")));
    m.push_back(field(p, "TglTour.DB", "A_PersNr")
                    .carry(fixed(":Tageslisten"), "TabTglTour")
                    .kept("Tagesliste", "Tageslisten")
                    .checked(StoreCheck::Typed));
    m.push_back(field(p, "TermObj.DB", "T_PersNo")
                    .carry(fixed(":Objekt-Termine"), "TabTermObj")
                    .kept("Termin", "Termine")
                    .checked(StoreCheck::Typed));
    // The key keeps its holder's name when he is deleted.
    m.push_back(field(p, "Schluess.DB", "S_PersNo")
                    .carry(fixed(":Schlüssel"), "TabSchluessel")
                    .onDelete(namedStep("Schluess.DB", "S_PersNo", Z, "Schlüssel", "Schlüsseln",
                                        fixed(":Schlüssel"), "TabSchluessel"))
                    .checked());
    m.push_back(
        field(p, "BerSatz.db", "B_PersNr").kept("Kontrollberichtszeile", "Kontrollberichtszeilen"));
    // The commission of a template's line: the papers keep whom it went to.
    m.push_back(keyField(p, "RgvSatz.DB", "S_ProvisID")
                    .onDelete(namedKeyStep("RgvSatz.DB", "S_ProvisID", Z, "Vorlagenzeile",
                                           "Vorlagenzeilen"))
                    .checked(StoreCheck::Typed));
    for (const char* lines :
         {"AngSatz.DB", "AuftSatz.DB", "LSsatz.DB", "RechSatz.DB", "GsSatz.DB", "OpSatz.DB"})
        m.push_back(keyField(p, lines, "S_ProvisID"));
    m.push_back(keyField(p, "PersDV.DB", "OD_PersID")
                    .onEveryDelete(
                        ownedRows("PersDV.DB", "OD_PersID", "TabPersDV", "Dokument", "Dokumente")));
    m.push_back(addressLinkOf(p, "A_PersonalNr"));
}

void emergencyServices(std::vector<MasterField>& m) {
    const char* n = "TabNotdienst";
    m.push_back(field(n, "ObjektND.DB", "OND_NdNr")
                    .carry(fixed(":Objekt-Notdienste"), "TabObjND")
                    .onDelete(namedStep("ObjektND.DB", "OND_NdNr", D, "Zuordnung zu einem Objekt",
                                        "Zuordnungen zu Objekten", {}, "TabObjND")));
    m.push_back(addressLinkOf(n, "A_NotdienstNr"));
}

// "Art./Lst-Nr." of the lines that name the master (LinesNaming: by their
// kind, a free line taken over from an open item by its origin): the lines
// still to be worked follow it, those of templates and of the objects'
// standard invoices too; printed papers and the open items keep the number
// printed on them. Open-item lines have no kind: those made from the other
// master or an external service (their S_Origin otherOrigins) name this one
// not.
void lineNumbers(std::vector<MasterField>& m, const char* master, MasterNaming naming,
                 LineMaster lineMaster, const QList<int>& otherOrigins) {
    const RowKind kind = LinesNaming(lineMaster);
    for (const PaperLines& lines : LivePaperLines())
        m.push_back(Decl(master, lines.file, "S_SrcNr", naming)
                        .ofKind(kind)
                        .carry(fixed(lines.what), lines.shownIn)
                        .carryOnly(RowsReferringTo("S_Ref", lines.liveHeads))
                        .kept("Belegzeile", "Belegzeilen")
                        .ownedByKey("S_MatID"));
    m.push_back(Decl(master, "RgvSatz.DB", "S_SrcNr", naming)
                    .ofKind(kind)
                    .carry(fixed(":Rechnungsvorlagen"), "TabRgvSatz")
                    .kept("Vorlagenzeile", "Vorlagenzeilen")
                    .ownedByKey("S_MatID"));
    m.push_back(Decl(master, "ORgDef.db", "T_SrcNr", naming)
                    .ofKind({QStringLiteral("T_PosTyp"), {KindOfLines(lineMaster)}, FreeLine})
                    .carry(fixed(":Standardrechnungen"))
                    .kept("Standardrechnungszeile", "Standardrechnungszeilen")
                    .ownedByKey("T_SrcID"));
    m.push_back(Decl(master, "OpSatz.DB", "S_SrcNr", naming)
                    .ofKind({QStringLiteral("S_Origin"), otherOrigins, 0, true})
                    .kept("Belegzeile", "Belegzeilen")
                    .ownedByKey("S_MatID"));
}

void activities(const char* t, std::vector<MasterField>& m) {
    m.push_back(field(t, "ObjTaet.db", "TS_Taetigkeit")
                    .carry({}, "TabObjTaetig")
                    .onDelete(namedStep("ObjTaet.db", "TS_Taetigkeit", D, "Objekt-Tätigkeit",
                                        "Objekt-Tätigkeiten", {}, "TabObjTaetig")));
    // The fixed dates of the objects' activity go with it: the next activity
    // given the number would be planned on them.
    m.push_back(field(t, "TglFTerm.DB", "TF_TaetigNr")
                    .carry(fixed(":Fixtermine"))
                    .onDelete(namedStep("TglFTerm.DB", "TF_TaetigNr", D, "Fixtermin-Zeile",
                                        "Fixtermin-Zeilen")));
    // The daily lists keep a deleted activity as it was done.
    m.push_back(field(t, "TglTaet.DB", "A_TaetigNr")
                    .carry(fixed(":Tageslisten"))
                    .kept("Tageslisteneintrag", "Tageslisteneinträge"));
    m.push_back(field(t, "TglFunc.DB", "FL_TaetigNr")
                    .carry()
                    .kept("Tageslisten-Funktion", "Tageslisten-Funktionen"));
    m.push_back(field(t, "BerSatz.db", "B_TaetigNr")
                    .kept("Kontrollberichtszeile", "Kontrollberichtszeilen"));
    lineNumbers(m, t, MasterNaming::NumberText, LineMaster::Activity, {FromArticle, FromService});
}

void objects(std::vector<MasterField>& m) {
    const char* o = "TabObjekt";
    m.push_back(field(o, "ObjTaet.db", "TS_Objekt")
                    .carry(fixed(":Tätigkeiten"), "TabObjTaetig")
                    .onDelete(namedStep("ObjTaet.db", "TS_Objekt", D, "Tätigkeit", "Tätigkeiten",
                                        gone(":Objekt-Tätigkeiten"), "TabObjTaetig")));
    m.push_back(field(o, "OMieter.DB", "OM_ONr")
                    .carry(fixed(":Mieter"), "TabMieter")
                    .onDelete(namedStep("OMieter.DB", "OM_ONr", D, "Mieter", "Mieter",
                                        gone(":Mieter.DB"), "TabMieter")));
    m.push_back(field(o, "ObjektND.DB", "OND_ObjNr")
                    .carry(fixed(":Notdienste"), "TabObjND")
                    .onDelete(namedStep("ObjektND.DB", "OND_ObjNr", D, "Notdienst-Zuordnung",
                                        "Notdienst-Zuordnungen", gone(":Notdienste"), "TabObjND")));
    m.push_back(field(o, "ORgDef.db", "T_ObjektNr")
                    .carry(fixed(":Standardrechnungen"))
                    .onDelete(namedStep("ORgDef.db", "T_ObjektNr", D, "Standardrechnungszeile",
                                        "Standardrechnungszeilen", gone(":Standard-Rechnungnen"))));
    m.push_back(field(o, "TourObj.db", "TO_Objekt")
                    .carry(fixed(":Touren"), "TabObjTour")
                    .onDelete(namedStep("TourObj.db", "TO_Objekt", D, "Platz in einer Tour",
                                        "Plätze in Touren", fixed(":Touren"), "TabObjTour")));
    m.push_back(field(o, "TglFterm.DB", "TF_ObjNr")
                    .carry(fixed(":Fixtermine"))
                    .onDelete(namedStep("TglFTerm.DB", "TF_ObjNr", D, "Fixtermin-Zeile",
                                        "Fixtermin-Zeilen", gone(":Fixtermine"))));
    m.push_back(field(o, "TermObj.DB", "T_Objekt")
                    .carry(fixed(":Objekt-Termine"))
                    .onDelete(namedStep("TermObj.DB", "T_Objekt", D, "Termin", "Termine",
                                        fixed(":Objekt-Termine"))));
    // A daily list whose only work was the object's goes with it, as it
    // goes whatever way its last work leaves it.
    CascadeStep dailyObjects =
        namedStep("TglObj.DB", "A_ObjektNr", D, "Tageslisteneintrag", "Tageslisteneinträge");
    dailyObjects.emptied = CascadeStep::Emptied{
        QStringLiteral("Tagesliste"), QStringLiteral("Tageslisten"),
        [](const QVariantList& numbers) { return DailyListsOnlyOf(numbers.value(0).toInt()); },
        DropDailyListsWithoutWork};
    m.push_back(field(o, "TglObj.DB", "A_ObjektNr").carry().onDelete(dailyObjects));
    m.push_back(field(o, "TglTaet.DB", "A_ObjNr")
                    .carry()
                    .onDelete(namedStep("TglTaet.DB", "A_ObjNr", D, "Tätigkeit in Tageslisten",
                                        "Tätigkeiten in Tageslisten", gone(":Tageslisten"))));
    // The object's own stock holds its key: the next object given the key
    // would show it as its own.
    m.push_back(keyField(o, "Artikel.DB", "A_ObjID")
                    .onDelete(namedKeyStep("Artikel.DB", "A_ObjID", D, "Lagerartikel",
                                           "Lagerartikel", gone(":Lagerartikel"), "TabArtikel")));
    // The recurring invoices bill the object: they go with it, lines first,
    // and the invoice preview's rows of it too. The template windows and
    // the plan run write these on their own.
    CascadeStep templateLines =
        namedStep("RgvSatz.DB", "S_Ref", D, "Vorlagenzeile", "Vorlagenzeilen");
    templateLines.viaFile = QStringLiteral("Rgvkopf.DB");
    templateLines.viaField = QStringLiteral("R_ObjektNr");
    templateLines.viaKey = QStringLiteral("R_ID");
    templateLines.heldToMaster = false;
    m.push_back(field(o, "RgvSatz.DB", "S_Ref").onDelete(templateLines));
    CascadeStep templates =
        namedStep("Rgvkopf.DB", "R_ObjektNr", D, "Rechnungsvorlage", "Rechnungsvorlagen",
                  gone(":Rechnungsvorlagen"), "TabRgvKopf");
    templates.heldToMaster = false;
    m.push_back(field(o, "Rgvkopf.DB", "R_ObjektNr")
                    .carry(fixed(":Rechnungsvorlagen"), "TabRgvKopf")
                    .onDelete(templates));
    CascadeStep plan = namedStep("Rechplan.DB", "RP_ObjektNr", D, "Zeile der Rechnungsvorschau",
                                 "Zeilen der Rechnungsvorschau");
    plan.heldToMaster = false;
    m.push_back(field(o, "Rechplan.DB", "RP_ObjektNr").carry({}, "TabRechplan").onDelete(plan));
    // Papers and what was booked or done are never deleted with their
    // object: the delete question names them, and its number stays theirs.
    addPapers(m, o, "R_ObjektNr", nullptr, true);
    m.push_back(field(o, "OpKopf.DB", "R_ObjektNr")
                    .carry(fixed(":Offene Posten"), "TabOposten")
                    .keptAsOpenItems());
    m.push_back(field(o, "RAListe.db", "R_ObjektNr").kept("Buchung", "Buchungen"));
    m.push_back(field(o, "KostSumH.db", "K_ObjektNr").carry().kept("Kostensumme", "Kostensummen"));
    m.push_back(field(o, "KostSumD.db", "K_ObjektNr").carry().kept("Kostensumme", "Kostensummen"));
    // Left behind, the hours would book their costs to the main stock at
    // their next change, and the object's month lists would miss them.
    m.push_back(field(o, "Zeiterf.DB", "Z_ObjNr")
                    .carry(fixed(":Zeiterfassung"), "TabZeiterf")
                    .kept("Arbeitszeit", "Arbeitszeiten"));
    m.push_back(field(o, "ZeitsumO.DB", "ZS_ObjektNo")
                    .carry(fixed(":Monatssummen"))
                    .kept("Monatssumme", "Monatssummen"));
    m.push_back(field(o, "BerKopf.db", "B_ObjektNr").kept("Kontrollbericht", "Kontrollberichte"));
    m.push_back(field(o, "BerSatz.db", "B_ObjektNr")
                    .kept("Kontrollberichtszeile", "Kontrollberichtszeilen"));
    // The key register names the object as "<number> <search word>", as on the key.
    m.push_back(Decl(o, "Schluess.DB", "S_Objekt", MasterNaming::LeadingNumber)
                    .carry(fixed(":Schlüssel"), "TabSchluessel")
                    .kept("Schlüssel", "Schlüssel"));
    m.push_back(
        keyField(o, "ObjDV.DB", "OD_ObjID")
            .onEveryDelete(ownedRows("ObjDV.db", "OD_ObjID", "TabObjDV", "Dokument", "Dokumente")));
    m.push_back(addressLinkOf(o, "A_ObjektNr"));
    // The daily lists' special functions of the object's daily-list rows,
    // which the delete removes without their rules.
    CascadeStep functions = ownedRows("TglFunc.DB", "FL_ObjNr", "TabFunclist",
                                      "Tageslisten-Funktion", "Tageslisten-Funktionen", false);
    functions.heldToMaster = false;
    m.push_back(field(o, "TglFunc.DB", "FL_ObjNr").carry().onEveryDelete(functions));
    // What was booked to the object by its key keeps it with its history;
    // keys are never given again.
    for (const auto& [file, f] : {std::pair{"Kosten.DB", "K_ObjID"},
                                  {"ERSatz.DB", "S_ObjID"},
                                  {"ERSatz.DB", "S_OldObjID"},
                                  {"OERsatz.DB", "S_ObjID"},
                                  {"Fremdlst.DB", "S_ObjID"},
                                  {"KostSumH.db", "K_ObjektID"},
                                  {"KostSumD.db", "K_ObjektID"},
                                  {"BestObj.DB", "BO_ObjID"},
                                  {"BVObjekt.DB", "BO_ObjID"}})
        m.push_back(keyField(o, file, f));
}

// Every field of the schema that holds a cost-type number, also as a revenue
// account: all follow a renumber without a question. What is set up to book
// on the cost type lets go of it when it is deleted (the question names
// it); what was booked keeps the number with its history.
void costTypes(std::vector<MasterField>& m) {
    const char* k = "TabKostart";
    m.push_back(field(k, "Taetig.DB", "T_KostArt")
                    .carry()
                    .onDelete(namedStep("Taetig.DB", "T_KostArt", Z, "Tätigkeit", "Tätigkeiten", {},
                                        "TabTaetig"))
                    .checked());
    m.push_back(field(k, "Artikel.DB", "A_Kostart")
                    .carry()
                    .onDelete(namedStep("Artikel.DB", "A_Kostart", Z, "Artikel", "Artikeln", {},
                                        "TabArtikel"))
                    .checked());
    for (const char* slot : {"P_Kostart1", "P_Kostart2", "P_Kostart3", "P_Kostart4", "P_Kostart5",
                             "P_Kostart6", "P_Kostart7", "P_Kostart8"})
        m.push_back(field(k, "Personal.DB", slot)
                        .carry()
                        .onDelete(namedStep("Personal.DB", slot, Z, "Mitarbeiter", "Mitarbeitern",
                                            {}, "TabPersonal"))
                        .checked());
    m.push_back(field(k, "Zeitart.DB", "ZA_Kostart")
                    .carry()
                    .onDelete(namedStep("Zeitart.DB", "ZA_Kostart", Z, "Arbeitszeitart",
                                        "Arbeitszeitarten"))
                    .checked());
    m.push_back(field(k, "RgvSatz.DB", "S_ErloesKonto")
                    .carry()
                    .onDelete(namedStep("RgvSatz.DB", "S_ErloesKonto", Z, "Vorlagenzeile",
                                        "Vorlagenzeilen"))
                    .checked(StoreCheck::Typed));
    m.push_back(field(k, "ORgDef.db", "T_ErloesKonto")
                    .carry()
                    .onDelete(namedStep("ORgDef.db", "T_ErloesKonto", Z, "Standardrechnungszeile",
                                        "Standardrechnungszeilen")));
    m.push_back(
        field(k, "Kosten.DB", "K_KostArt").carry().kept("Kostenbuchung", "Kostenbuchungen"));
    m.push_back(field(k, "KostSumH.db", "K_Kostart").carry().kept("Kostensumme", "Kostensummen"));
    m.push_back(field(k, "KostSumD.db", "K_Kostart").carry().kept("Kostensumme", "Kostensummen"));
    m.push_back(field(k, "Zeiterf.DB", "Z_Kostart").carry().kept("Arbeitszeit", "Arbeitszeiten"));
    m.push_back(field(k, "RechSatz.DB", "S_ErloesKonto")
                    .carry()
                    .kept("Belegzeile", "Belegzeilen")
                    .checked(StoreCheck::Typed));
    m.push_back(field(k, "GsSatz.DB", "S_ErloesKonto").carry().kept("Belegzeile", "Belegzeilen"));
    m.push_back(field(k, "OpSatz.DB", "S_ErloesKonto").carry().kept("Belegzeile", "Belegzeilen"));
    m.push_back(
        field(k, "ERSatz.DB", "S_KostArt").carry().kept("Belegzeile", "Belegzeilen").checked());
    m.push_back(field(k, "OERsatz.DB", "S_KostArt").carry().kept("Belegzeile", "Belegzeilen"));
    m.push_back(field(k, "BestSatz.DB", "S_KostenKonto")
                    .carry()
                    .kept("Belegzeile", "Belegzeilen")
                    .checked());
    m.push_back(
        field(k, "Fremdlst.DB", "S_KostArt").carry().kept("Fremdleistung", "Fremdleistungen"));
}

void tours(std::vector<MasterField>& m) {
    const char* t = "TabTour";
    m.push_back(field(t, "TourObj.db", "TO_TourNr")
                    .carry(fixed(":Objekte"), "TabTourObj")
                    .onDelete(namedStep("TourObj.db", "TO_TourNr", D, "Objektzeile", "Objektzeilen",
                                        gone(":Objekte"), "TabTourObj")));
    m.push_back(field(t, "TourPers.DB", "TP_TourNr")
                    .carry(fixed(":Mitarbeiter"), "TabTourPers")
                    .onDelete(namedStep("TourPers.DB", "TP_TourNr", D, "Mitarbeiterzeile",
                                        "Mitarbeiterzeilen", gone(":Mitarbeiter"), "TabTourPers")));
    m.push_back(field(t, "TglFterm.DB", "TF_TourNr")
                    .carry(fixed(":Fixtermine"))
                    .onDelete(namedStep("TglFTerm.DB", "TF_TourNr", D, "Fixtermin-Zeile",
                                        "Fixtermin-Zeilen", gone(":Fixtermine"))));
    // The daily-list rows go through their shared object so that their own
    // delete rules run; when they keep a row, the tour is not deleted at all.
    CascadeStep daily = namedStep("TglTour.DB", "A_TourNr", CascadeAction::DeleteThroughShared,
                                  "Tagesliste", "Tageslisten", {}, "TabTglTour");
    daily.keptText = QStringLiteral(
        "Die Tour kann nicht gelöscht werden, weil ihre Tageslisten noch Einträge enthalten, "
        "die nicht automatisch erzeugt wurden.\rEs wurde nichts gelöscht.");
    m.push_back(field(t, "TglTour.DB", "A_TourNr").carry().onDelete(daily));
    m.push_back(field(t, "TermObj.DB", "T_TourNr")
                    .carry(fixed(":Objekt-Termine"), "TabTermObj")
                    .kept("Termin", "Termine"));
    m.push_back(field(t, "TglFunc.DB", "FL_TourNr").carry());
    m.push_back(
        field(t, "BerSatz.db", "B_TourNr").kept("Kontrollberichtszeile", "Kontrollberichtszeilen"));
}

void articles(std::vector<MasterField>& m) {
    const char* a = "TabArtikel";
    m.push_back(field(a, "Liefart.DB", "A_ArtNo")
                    .carry(fixed(":Lieferantensortiment"), "TabLiefArt")
                    .kept("Eintrag im Lieferantensortiment", "Einträge im Lieferantensortiment"));
    m.push_back(field(a, "Kosten.DB", "K_ArtNo")
                    .carry(fixed(":Kostenbuchungen"))
                    .kept("Kostenbuchung", "Kostenbuchungen"));
    // Received orders keep the number printed on them.
    m.push_back(field(a, "BestSatz.DB", "S_ArtNr")
                    .carry(fixed(":Bestellungen"), "TabBestSatz")
                    .carryOnly(RowsReferringTo("S_Ref", OpenPurchaseOrderIds))
                    .kept("Bestellposition", "Bestellpositionen"));
    m.push_back(field(a, "BestObj.DB", "BO_ArtNr")
                    .carry()
                    .carryOnly(RowsReferringTo("BO_Ref", OpenPurchaseLineIds))
                    .kept("Objektmenge einer Bestellung", "Objektmengen von Bestellungen"));
    m.push_back(field(a, "ERSatz.DB", "S_ArtNo")
                    .carry(fixed(":Eingangsrechnungen"))
                    .kept("Eingangsrechnungsposition", "Eingangsrechnungspositionen"));
    m.push_back(field(a, "ERSatz.DB", "S_OldArtNo").carry());
    m.push_back(field(a, "OERsatz.DB", "S_ArtNo")
                    .carry()
                    .kept("Eingangsrechnungsposition", "Eingangsrechnungspositionen"));
    m.push_back(field(a, "BVListe.DB", "BV_ArtNr")
                    .carry(fixed(":Bestellvorschläge"), "TabBvListe")
                    .kept("Bestellvorschlag", "Bestellvorschläge"));
    m.push_back(
        field(a, "BVObjekt.DB", "BO_ArtNr")
            .carry()
            .kept("Objektmenge eines Bestellvorschlags", "Objektmengen von Bestellvorschlägen"));
    for (const auto& [file, f] : {std::pair{"BVListe.DB", "BV_ArtID"},
                                  {"BVObjekt.DB", "BO_ArtID"},
                                  {"BestObj.DB", "BO_ArtID"}})
        m.push_back(keyField(a, file, f));
    lineNumbers(m, a, MasterNaming::Number, LineMaster::Article, {FromActivity, FromService});
}

std::vector<MasterField> declared() {
    std::vector<MasterField> m;
    customers(m);
    suppliers(m);
    staff(m);
    emergencyServices(m);
    activities("TabTaetig", m);
    // The second cursor on the activities edits under the same rules.
    activities("TabLUTaetig", m);
    objects(m);
    costTypes(m);
    tours(m);
    articles(m);
    return m;
}

FieldNamingNoMaster noMaster(const char* file, const char* f, const char* why) {
    return {text(file), text(f), text(why)};
}

} // namespace

QString RowKind::sql() const {
    const auto listed = [](const QList<int>& values) {
        QStringList texts;
        for (int v : values)
            texts << QString::number(v);
        return texts.join(QStringLiteral(", "));
    };
    const QString kindOf =
        QStringLiteral("coalesce(%1, %2)").arg(table::quoted(field), QString::number(nullAs));
    const QString test = QStringLiteral("%1 %2IN (%3)")
                             .arg(kindOf, all ? QStringLiteral("NOT ") : QString(), listed(kinds));
    if (originField.isEmpty())
        return test;
    return QStringLiteral("(%1 OR (%2 = %3 AND coalesce(%4, 0) IN (%5)))")
        .arg(test, kindOf, QString::number(freeKind), table::quoted(originField), listed(origins));
}

bool RowKind::holds(table::Table& row) const {
    const int kind = GetFieldIntOrDefault(row.findField(field), nullAs);
    if (kinds.contains(kind) != all)
        return true;
    return !originField.isEmpty() && kind == freeKind &&
           origins.contains(GetFieldIntOrDefault(row.findField(originField), 0));
}

const std::vector<MasterField>& MasterFields() {
    static const std::vector<MasterField> fields = declared();
    return fields;
}

const std::vector<FieldNamingNoMaster>& FieldsNamingNoMaster() {
    static const std::vector<FieldNamingNoMaster> fields = {
        noMaster("Artikel.DB", "A_BestellLiefID",
                 "read and written by nothing since earlier versions"),
        noMaster("BVListe.DB", "BV_LiefArtNr", "the supplier's own article number"),
        noMaster("BVListe.DB", "BV_LiefArtID", "an assortment entry's key"),
        noMaster("BestSatz.DB", "S_LArtNr", "the supplier's own article number"),
        noMaster("BestSatz.DB", "S_LArtID", "an assortment entry's key"),
        noMaster("ERSatz.DB", "S_LiefArtNr", "the supplier's own article number"),
        noMaster("OERsatz.DB", "S_LiefArtNr", "the supplier's own article number"),
        noMaster("Fremdlst.DB", "S_LiefArtNr", "the supplier's own article number"),
        noMaster("Liefart.DB", "A_LiefArtNo", "the supplier's own article number"),
        noMaster("Kunden.DB", "K_LiefNr", "our number as the customer's supplier"),
        noMaster("Liefrnt.DB", "K_LiefNr", "our number as the supplier's customer"),
        noMaster("Firmen.DB", "F_MinNrObjekt", "the lowest number proposed"),
        noMaster("Firmen.DB", "F_MinNrKostart", "the lowest number proposed"),
        noMaster("TglObj.DB", "A_TourID", "the daily list's own row"),
        noMaster("TglTaet.DB", "A_TourID", "the daily list's own row"),
        noMaster("TourObj.db", "T_TourID", "the row's own key"),
    };
    return fields;
}

std::vector<CascadeStep> RenumberStepsOf(const QString& master) {
    std::vector<CascadeStep> steps;
    for (const MasterField& f : MasterFields())
        if (f.master == master && f.renumber)
            steps.push_back(*f.renumber);
    return steps;
}

std::vector<CascadeStep> DeleteStepsOf(const QString& master, bool everyDelete) {
    std::vector<CascadeStep> steps;
    for (const MasterField& f : MasterFields())
        if (f.master == master && f.onDelete && f.onEveryDelete == everyDelete)
            steps.push_back(*f.onDelete);
    return steps;
}

std::vector<KeptRows> KeptRowsOf(const QString& master) {
    std::vector<KeptRows> rows;
    for (const MasterField& f : MasterFields())
        if (f.master == master)
            rows.insert(rows.end(), f.kept.begin(), f.kept.end());
    return rows;
}
