/*
 * Creates and fills offers and orders in the LumoDB tables without a window. AppendNumberedHead
 * draws a document number and posts a new head inside one all-or-nothing change. The two
 * FillOfferLine functions read an article or activity record, run the shared line filling, then
 * put the record's prices into the current line. CopyIntoNumberedDocument reads the source head
 * with one query by number, then, inside one all-or-nothing change, copies head fields, posts the
 * head, copies the lines and settles the sums. OfferDeletionRun holds its table locks for as long
 * as it lives.
 */
#include "commercial/documents/offerediting.h"

#include "commercial/documents/documentediting.h"
#include "commercial/documents/kopffusstext.h"
#include "commercial/documents/linerules.h"
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/numbers/docnumbers.h"
#include "platform/table/backend.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "platform/table/values.h"

#include <QDate>
#include <QHash>
#include <optional>

using table::Table;

namespace {

// Alias of the database that heads, articles, activities and the deletion locks use; copy sources
// get theirs from GetDocSourceAlias instead.
const QString kLumo = QStringLiteral("LumoDB");

// The head of a copy's source as the copy needs it: its key and the fields
// it may hand on, typed as a cursor reads them, by name in lower case. Read
// through one question to the engine: a cursor of its own would first count
// every head of the table and enter itself among the open tables.
struct SourceHeadValues {
    // Stays 0 when the source row's R_ID is null.
    int id = 0;
    // A field the source table lacks has no entry, so value() gives a null QVariant for it and the
    // copy skips it.
    QHash<QString, QVariant> values;
    QVariant value(const QString& name) const { return values.value(name.toLower()); }
};

// Gives nullopt when no head of the source has the number nr. Only wanted fields found in the
// table definition are selected (names compared without case, under the table's own spelling), so
// a source table lacking some copied field still answers. Each field's type is kept so that its
// cell is read as a cursor would read it.
std::optional<SourceHeadValues> sourceHeadByNr(TDocSource source, const QString& nr) {
    const auto db = table::aliases::database(GetDocSourceAlias(source));
    const table::TableDef def = db->tableDef(GetDocSourceKopfTable(source));
    QStringList wanted = CopiedHeadFields();
    // R_KFID is needed later to load an invoice template's head and foot texts.
    wanted.append(QStringLiteral("R_KFID"));
    // Column 0 is the key, and column i+1 answers read[i]; the cell loop below depends on this
    // pairing.
    QStringList columns{QStringLiteral("\"R_ID\"")};
    std::vector<std::pair<QString, table::FieldType>> read;
    for (const QString& name : wanted)
        for (const table::FieldDef& f : def.fields)
            if (f.name.compare(name, Qt::CaseInsensitive) == 0) {
                columns.append(table::quoted(f.name));
                read.emplace_back(name.toLower(), f.type);
                break;
            }
    // As a cursor locates it: the first in key order of the same number.
    table::StatementUse s(db->connection().cached(
        QStringLiteral("SELECT %1 FROM %2 WHERE \"R_Nr\" = ? ORDER BY rowid LIMIT 1")
            .arg(columns.join(QStringLiteral(", ")),
                 table::quoted(table::physicalName(def.name)))));
    s->bind(1, nr);
    // The caller turns this into its -1 result.
    if (!s->step())
        return std::nullopt;
    SourceHeadValues head;
    head.id = s->cell(0).isNull() ? 0 : int(s->cell(0).int64());
    for (size_t i = 0; i < read.size(); ++i)
        head.values.insert(read[i].first, table::readTyped(s->cell(int(i) + 1), read[i].second));
    return head;
}

// Opens a temporary table in LumoDB filtered to keyField=key. An empty result gives nullptr, so a
// missing record is told apart from a found one. The caller owns the returned table.
std::unique_ptr<Table> recordOf(const QString& file, const QString& keyField, int key) {
    auto t = OpenTempTableWhere(kLumo, file, QStringLiteral("%1=%2").arg(keyField).arg(key));
    if (t->isEmpty())
        return nullptr;
    return t;
}

} // namespace

void AppendNumberedHead(Table& head, const TNumberedHeadKind& kind, int printForm,
                        const QDate& today) {
    // The failure message names an order for TDocKind::Auftrag and an offer for every other kind.
    const QString what = kind.kind == TDocKind::Auftrag
                             ? QStringLiteral("Der Auftrag konnte nicht angelegt werden.")
                             : QStringLiteral("Das Angebot konnte nicht angelegt werden.");
    ChangeAllOrNothing(what, {&head}, [&] {
        // Year and month are read from today once, so the drawn number, R_Jahr and R_Monat always
        // agree.
        const int year = today.year(), month = today.month();
        // The number is counted per kind, year and month, and FormatDocNr builds R_Nr from the
        // same three values.
        const int number = NextFreeDocNr(kind.kind, year, month);
        head.append();
        // Keeps a failed field write or post from leaving the appended row half-filled in insert
        // state.
        CancelEditOnError(head, [&] {
            // Every sum, count and key starts at 0 and the flag at false, so none of these head
            // fields is left null; the print date is today as well.
            std::vector<std::pair<QString, QVariant>> values{
                {QStringLiteral("R_Nr"), FormatDocNr(kind.kind, number, year, month, false)},
                {QStringLiteral("R_Creator"), 1},
                {QStringLiteral("R_Jahr"), year},
                {QStringLiteral("R_Monat"), month},
                {QStringLiteral("R_DatumErstell"), today},
                {QStringLiteral("R_DatumDruck"), today},
                {QStringLiteral("R_Drucke"), 0},
                {QStringLiteral("R_PrintFormNo"), printForm},
                {QStringLiteral("R_ObjektNr"), 0},
                {QStringLiteral("R_KundenNr"), 0},
                {QStringLiteral("R_Anzpos"), 0},
                {QStringLiteral("R_KFID"), 0},
                {QStringLiteral("R_ZahlBedID"), 0},
                {QStringLiteral("R_Netto"), 0.0},
                {QStringLiteral("R_Brutto"), 0.0},
                {QStringLiteral("R_Mwst"), 0.0},
                {QStringLiteral("R_Mwst1"), 0.0},
                {QStringLiteral("R_Mwst2"), 0.0},
                {QStringLiteral("R_Selected"), false},
                {QStringLiteral("R_ZahlBedSkonto"), 0.0},
                {QStringLiteral("R_ZahlBedSkonto2"), 0.0},
                {QStringLiteral("R_ZahlBedTage"), 0},
                {QStringLiteral("R_ZahlBedTage2"), 0},
                {QStringLiteral("R_ZahlBedNettoTage"), 0},
                {QStringLiteral("R_CalcRaten"), kind.calcRaten},
            };
            // With zeroPartSums false these four fields are not in the list at all.
            if (kind.zeroPartSums)
                values.insert(values.end(), {{QStringLiteral("R_Netto0"), 0.0},
                                             {QStringLiteral("R_Netto1"), 0.0},
                                             {QStringLiteral("R_Netto2"), 0.0},
                                             {QStringLiteral("R_Mwst0"), 0.0}});
            // The texts of the head, the customer address and the object address start as empty
            // strings rather than null.
            for (const char* text :
                 {"R_KopfText", "R_FussText", "R_ZahlBed", "R_OMatch", "R_OName1", "R_OName2",
                  "R_OName3", "R_OStrasse", "R_OPlz", "R_OOrt", "R_KMatch", "R_Kname1", "R_Kname2",
                  "R_Kname3", "R_KStrasse", "R_KPlz", "R_KOrt"})
                values.emplace_back(QString::fromLatin1(text), QString());
            // All values go in one call, and the row is posted inside both the edit guard and the
            // change.
            SetFieldsIfPresent(head, values);
            head.post();
        });
    });
}

// The article is read first. FillLineFromArtikel runs only when the article exists, so a missing
// article returns false before the line is touched. Example: A_EkPreis 10 and A_Preis1 15 give
// S_BasisPreis 10 and S_BasisVkpreis 15.
bool FillOfferLineFromArtikel(Table& line, int artikelId) {
    auto article = recordOf(QStringLiteral("Artikel.DB"), QStringLiteral("A_ID"), artikelId);
    if (!article || !FillLineFromArtikel(line, artikelId))
        return false;
    CancelEditOnError(line, [&] {
        line.field(QStringLiteral("S_BasisPreis"))
            .setValue(FieldFloat(*article, QStringLiteral("A_EkPreis")));
        // The unit price follows from this through the offer's calculation rule.
        line.field(QStringLiteral("S_BasisVkpreis"))
            .setValue(FieldFloat(*article, QStringLiteral("A_Preis1")));
    });
    return true;
}

bool FillOfferLineFromTaetigkeit(Table& line, int taetigId) {
    auto activity = recordOf(QStringLiteral("Taetig.DB"), QStringLiteral("T_ID"), taetigId);
    if (!activity || !FillLineFromTaetigkeit(line, taetigId))
        return false;
    CancelEditOnError(line, [&] {
        // An activity has only one base price, so it feeds both S_BasisPreis and S_BasisVkpreis.
        const double price = FieldFloat(*activity, QStringLiteral("T_BasisPreis"));
        line.field(QStringLiteral("S_BasisPreis")).setValue(price);
        line.field(QStringLiteral("S_BasisMinuten"))
            .setValue(FieldFloat(*activity, QStringLiteral("T_BasisMinuten")));
        line.field(QStringLiteral("S_BasisVkpreis")).setValue(price);
    });
    return true;
}

// Both offer tables of LumoDB are locked when the run is made and stay locked while m_locks lives.
OfferDeletionRun::OfferDeletionRun()
    : m_locks(kLumo, {QStringLiteral("Angkopf.DB"), QStringLiteral("AngSatz.DB")}) {}

// The list is built on the first call. The returned reference stays valid for the life of the
// process.
const QStringList& CopiedHeadFields() {
    static const QStringList fields{QStringLiteral("R_KundenNr"),
                                    QStringLiteral("R_KMatch"),
                                    QStringLiteral("R_Kname1"),
                                    QStringLiteral("R_Kname2"),
                                    QStringLiteral("R_Kname3"),
                                    QStringLiteral("R_KPlz"),
                                    QStringLiteral("R_KOrt"),
                                    QStringLiteral("R_KStrasse"),
                                    QStringLiteral("R_ObjektNr"),
                                    QStringLiteral("R_OMatch"),
                                    QStringLiteral("R_OName1"),
                                    QStringLiteral("R_OName2"),
                                    QStringLiteral("R_OName3"),
                                    QStringLiteral("R_OPlz"),
                                    QStringLiteral("R_OOrt"),
                                    QStringLiteral("R_OStrasse"),
                                    QStringLiteral("R_ZahlBedID"),
                                    QStringLiteral("R_ZahlBed"),
                                    QStringLiteral("R_ZahlBedSkonto"),
                                    QStringLiteral("R_ZahlBedSkonto2"),
                                    QStringLiteral("R_ZahlBedTage"),
                                    QStringLiteral("R_ZahlBedTage2"),
                                    QStringLiteral("R_ZahlBedNettoTage"),
                                    QStringLiteral("R_KFID"),
                                    QStringLiteral("R_KopfText"),
                                    QStringLiteral("R_FussText"),
                                    QStringLiteral("R_VorspannText"),
                                    QStringLiteral("R_NachspannText"),
                                    QStringLiteral("R_Betreuer"),
                                    QStringLiteral("R_Beschreibung"),
                                    QStringLiteral("R_Memo"),
                                    QStringLiteral("R_AnrID0"),
                                    QStringLiteral("R_AnrID1"),
                                    QStringLiteral("R_AnrID2"),
                                    QStringLiteral("R_AdrZweck0"),
                                    QStringLiteral("R_AdrZweck1"),
                                    QStringLiteral("R_AdrZweck2")};
    return fields;
}

int CopyIntoNumberedDocument(const TNumberedHeadKind& kind, TDocSource source,
                             const QString& sourceNr, Table& head, Table& lines) {
    // The source head is read before the change begins, so a missing source returns -1 with
    // nothing started or written.
    const std::optional<SourceHeadValues> sourceHead = sourceHeadByNr(source, sourceNr);
    if (!sourceHead)
        return -1;
    const int sourceId = sourceHead->id;
    int copied = 0;
    ChangeAllOrNothing(
        QStringLiteral("Die Positionen konnten nicht übernommen werden."), {&lines, &head}, [&] {
            // A pending line edit is posted inside the same change as the copy.
            if (lines.isEditing())
                lines.post();
            bool headChanged = false;
            // Head fields are copied only while the head has no object (R_ObjektNr 0). A source
            // value that is null or missing is skipped, and so is a head field that does not
            // exist, so the head keeps those values.
            if (FieldInt(head, QStringLiteral("R_ObjektNr")) == 0) {
                EnsureEditOrInsert(head);
                for (const QString& name : CopiedHeadFields()) {
                    const QVariant from = sourceHead->value(name);
                    table::Field* to = head.findField(name);
                    if (to && !from.isNull())
                        to->setValue(from);
                }
                headChanged = true;
            }
            // From an invoice template, the texts are loaded by R_KFID (null counts as 0). They
            // overwrite the head's texts even when the head already has an object.
            if (source == TDocSource::Rechnungsvorlage) {
                QString kopf, fuss;
                const QVariant kfId = sourceHead->value(QStringLiteral("R_KFID"));
                LoadKopfFussText(kfId.isNull() ? 0 : kfId.toInt(), kopf, fuss);
                EnsureEditOrInsert(head);
                head.field(QStringLiteral("R_KopfText")).setValue(kopf);
                head.field(QStringLiteral("R_FussText")).setValue(fuss);
                headChanged = true;
            }
            // The head is posted before the lines are copied, so the R_ID passed to the copy is
            // that of the posted head.
            if (headChanged)
                head.post();
            // The document is summed once, with the sums the lines' rules
            // left, and at the rates the copy read.
            const RunKeepsVatRates rates;
            DeferredDocumentSums sums;
            // Lines are attached to the head by its R_ID under kind.copyTarget's rules. Their
            // count becomes the return value.
            copied = CopiedOrRaise(CopyDocumentPositions(kind.copyTarget, source, sourceId,
                                                         FieldInt(head, QStringLiteral("R_ID")),
                                                         sourceNr, lines));
            // With no lines copied, the change ends here without error and the refresh and sum
            // steps are skipped.
            if (copied == 0)
                return;
            // The sums refresh the lines after they ran (counting them all
            // again); only while a caller holds them back are the lines
            // refreshed here instead.
            if (HasDataModule1() && DataModule1().IsRecalcSuspended())
                RefreshIfActive(lines);
            // The deferred sums are handed the lines and the head, then finished. The head is
            // posted afterwards if it is still in edit state.
            DeferredDocumentSums::leave(lines, head);
            sums.finish();
            if (head.isEditing())
                head.post();
        });
    return copied;
}
