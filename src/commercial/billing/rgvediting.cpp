/*
 * Edits invoice templates in RgvKopf and RgvSatz. It creates a head with defaults, gives it an
 * object, changes its dates with a recalculation, copies an existing document into it, and updates
 * VAT or head/foot texts on every template shown. Changes to one head alone run under
 * CancelEditOnError, so a failure leaves no half-edited head in the buffer. Changes that touch
 * head and lines together go through ChangeAllOrNothing with every cursor they write. The bulk
 * updates walk a cursor of their own with the shown cursor's index and filter, and the shown
 * cursor rereads its rows at the end.
 */
#include "commercial/billing/rgvediting.h"

#include "commercial/billing/invoicetemplates.h"
#include "commercial/documents/documentediting.h"
#include "commercial/documents/documentsums.h"
#include "commercial/documents/documenttables.h"
#include "commercial/documents/fakturainit.h"
#include "commercial/documents/headfills.h"
#include "commercial/documents/kopffusstext.h"
#include "commercial/documents/linecopies.h"
#include "commercial/documents/linerules.h"
#include "commercial/documents/vatrates.h"
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/values/datetimevalue.h"
#include "platform/errors.h"
#include "platform/table/database.h"
#include "platform/table/table.h"

#include <QHash>
#include <utility>

using table::Table;

namespace {

const QString kLumo = QStringLiteral("LumoDB");

// What a template without object takes from the copied document's head.
const char* const kCopiedHeadFields[] = {
    "R_ObjektNr",
    "R_OMatch",
    "R_OName1",
    "R_OName2",
    "R_OName3",
    "R_OStrasse",
    "R_OPlz",
    "R_OOrt",
    "R_KundenNr",
    "R_KMatch",
    "R_Kname1",
    "R_Kname2",
    "R_Kname3",
    "R_KStrasse",
    "R_KPlz",
    "R_KOrt",
    "R_ZahlBedID",
    "R_ZahlBed",
    "R_ZahlBedSkonto",
    "R_ZahlBedSkonto2",
    "R_ZahlBedTage",
    "R_ZahlBedTage2",
    "R_ZahlBedNettoTage",
    "R_KFID",
    "R_AutoLS",
    "R_Creator",
    "R_Betreuer",
    "R_Ausgesetzt",
    "R_KopfText",
    "R_FussText",
    "R_VorspannText",
    "R_NachspannText",
    "R_Memo",
    "R_SammelRgText",
    "R_AnrID0",
    "R_AnrID1",
    "R_AnrID2",
    "R_AdrZweck0",
    "R_AdrZweck1",
};

// Posts a pending edit or insert and does nothing otherwise.
void postIfEditing(Table& t) {
    if (t.isEditing())
        t.post();
}

// Opens the head table of the source document's kind and finds the document by R_ID. When it is
// not found, the template stays as it is.
void copyHeadFields(TDocSource source, int sourceId, Table& head) {
    auto from = OpenTempTable(GetDocSourceAlias(source), GetDocSourceKopfTable(source));
    if (!from->locate({QStringLiteral("R_ID")}, {sourceId}))
        return;
    EnsureEditOrInsert(head);
    for (const char* name : kCopiedHeadFields) {
        table::Field* value = from->findField(QLatin1String(name));
        table::Field* target = head.findField(QLatin1String(name));
        // Only fields present in both tables and not null in the source are copied, so a null
        // leaves the template's value in place.
        if (value && target && !value->isNull())
            target->setValue(value->value());
    }
    // The template's head is posted once all fields are copied.
    head.post();
}

// The templates in the order shown: the same index and filter on a cursor
// of the walk's own, so that the window's cursor and its lines stay still.
std::unique_ptr<Table> templatesAsShown(Table& shown) {
    // A pending edit on the shown cursor is posted first, so that the private cursor reads it.
    postIfEditing(shown);
    auto t = OpenTempTable(kLumo, shown.tableName(), shown.indexName());
    // The filter is copied only when it is active and not empty.
    if (shown.isFiltered() && !shown.filter().isEmpty()) {
        t->setFilter(shown.filter());
        t->setFiltered(true);
    }
    return t;
}

QString templateFailedText(Table& tpl) {
    return QStringLiteral("Die Rechnungsvorlage %1 konnte nicht aktualisiert werden.")
        .arg(FieldText(tpl, QStringLiteral("R_Nr")));
}

// Runs change on every template shown (in its own transaction, the first
// failure raised with the template's name) and step after each one changed;
// change answers false for a template it leaves alone. The window's cursor
// reads the rows again at the end.
int walkTemplates(Table& shown, const std::function<void()>& step,
                  const std::function<bool(Table& tpl, bool check)>& change,
                  std::initializer_list<Table*> more = {}) {
    auto templates = templatesAsShown(shown);
    int done = 0;
    for (templates->first(); !templates->eof() && !templates->isEmpty(); templates->next()) {
        Table& tpl = *templates;
        // The first call with check true only asks whether to change. A template answered false
        // gets no transaction, no count and no step.
        if (!change(tpl, true))
            continue;
        // The template's own cursor comes first, followed by any further cursors the change
        // writes, such as the lines.
        std::vector<Table*> cursors{&tpl};
        cursors.insert(cursors.end(), more.begin(), more.end());
        // The second call, with check false, makes the change.
        ChangeAllOrNothing(templateFailedText(tpl), cursors, [&] { change(tpl, false); });
        ++done;
        if (step)
            step();
    }
    // Afterwards the window's cursor reads the changed rows again.
    RefreshIfActive(shown);
    return done;
}

// A null date reads as an invalid QDate, so callers can test isValid.
QDate storedDate(Table& t, const QString& name) {
    const table::Field& f = t.field(name);
    return f.isNull() ? QDate() : f.asDate();
}

} // namespace

// A new template head starts with state 2, the given print form, and empty texts, dates, numbers
// and sums, and is posted at once. On any error the insert is cancelled.
void AppendNewRgvHead(Table& head, int printFormNo) {
    head.append();
    CancelEditOnError(head, [&] {
        SetFieldsIfPresent(head, {{QStringLiteral("R_Nr"), QString()},
                                  {QStringLiteral("R_Betreuer"), QString()},
                                  {QStringLiteral("R_Creator"), 0},
                                  {QStringLiteral("R_Drucke"), 0},
                                  {QStringLiteral("R_PrintFormNo"), printFormNo},
                                  {QStringLiteral("R_RgState"), 2},
                                  {QStringLiteral("R_PlanDatum"), QVariant()},
                                  {QStringLiteral("R_DatumErstell"), QVariant()},
                                  {QStringLiteral("R_DatumDruck"), QVariant()},
                                  {QStringLiteral("R_Jahr"), 0},
                                  {QStringLiteral("R_Monat"), 0},
                                  {QStringLiteral("R_FormNr"), 0},
                                  {QStringLiteral("R_ObjektNr"), 0},
                                  {QStringLiteral("R_KundenNr"), 0},
                                  {QStringLiteral("R_Buchung"), 0},
                                  {QStringLiteral("R_FibuKonto2"), 0},
                                  {QStringLiteral("R_FKontoNr"), 0},
                                  {QStringLiteral("R_Anzpos"), 0},
                                  {QStringLiteral("R_KFID"), 0},
                                  {QStringLiteral("R_ZahlBedID"), 0},
                                  {QStringLiteral("R_ZahlBedTage"), 0},
                                  {QStringLiteral("R_ZahlBedTage2"), 0},
                                  {QStringLiteral("R_ZahlBedNettoTage"), 0},
                                  {QStringLiteral("R_ZahlBedSkonto"), 0},
                                  {QStringLiteral("R_ZahlBedSkonto2"), 0},
                                  {QStringLiteral("R_Netto"), 0},
                                  {QStringLiteral("R_Netto0"), 0},
                                  {QStringLiteral("R_Netto1"), 0},
                                  {QStringLiteral("R_Netto2"), 0},
                                  {QStringLiteral("R_Brutto"), 0},
                                  {QStringLiteral("R_Mwst"), 0},
                                  {QStringLiteral("R_Mwst0"), 0},
                                  {QStringLiteral("R_Mwst1"), 0},
                                  {QStringLiteral("R_Mwst2"), 0},
                                  {QStringLiteral("R_Selected"), false},
                                  {QStringLiteral("R_ZahlBed"), QString()},
                                  {QStringLiteral("R_KopfText"), QString()},
                                  {QStringLiteral("R_FussText"), QString()}});
        // The interval last: its rule fills R_IVname.
        head.field(QStringLiteral("R_Intervall")).setValue(0);
        head.post();
    });
}

// The head is filled from the object without posting and takes the next template number of that
// object. It is then posted once, or cancelled on error.
void SetRgvObjekt(Table& head, int objektNr) {
    THeadFillOptions options;
    options.post = false;
    CancelEditOnError(head, [&] {
        FillKopfFromObjekt(head, objektNr, options);
        head.field(QStringLiteral("R_Nr")).setValue(NextRgvNr(objektNr));
        head.post();
    });
}

// Pending lines are posted first so the recalculation counts them. The head is posted with the new
// date, the sums are recomputed, and the head is posted again if the recalculation left it in
// edit.
void ChangeRgvNotBefore(Table& head, Table& lines, const QDate& date) {
    ChangeAllOrNothing(QStringLiteral("Das Datum konnte nicht geändert werden."), {&head, &lines},
                       [&] {
                           postIfEditing(lines);
                           EnsureEditOrInsert(head);
                           head.field(QStringLiteral("R_DatumDruck")).setValue(date);
                           head.post();
                           RecalcDocumentWithVatRates(lines, head);
                           postIfEditing(head);
                       });
}

// Works in the same order as ChangeRgvNotBefore, but stamps today as the creation date.
void RecalcRgv(Table& head, Table& lines, const QDate& today) {
    ChangeAllOrNothing(QStringLiteral("Die Rechnungsvorlage konnte nicht berechnet werden."),
                       {&head, &lines}, [&] {
                           postIfEditing(lines);
                           EnsureEditOrInsert(head);
                           head.field(QStringLiteral("R_DatumErstell")).setValue(today);
                           head.post();
                           RecalcDocumentWithVatRates(lines, head);
                           postIfEditing(head);
                       });
}

int CopyIntoRgv(TDocSource source, const QString& sourceNr, Table& head, Table& lines) {
    TDocumentCopySteps steps;
    steps.postLinesFirst = true;
    // Head fields are taken from the source only when the template has no object yet (R_ObjektNr
    // 0), before its lines are copied.
    steps.beforeCopy = [&](int sourceId) {
        if (FieldInt(head, QStringLiteral("R_ObjektNr")) == 0)
            copyHeadFields(source, sourceId, head);
    };
    // Returns what CopyIntoDocument returns. Lines being edited are posted before the copy starts.
    return CopyIntoDocument(TLineCopyTarget::Rechnungsvorlage, source, sourceNr, head, lines,
                            steps);
}

void SetRgvNotBefore(Table& head, const QDate& date, const QDate& today) {
    CancelEditOnError(head, [&] {
        EnsureEditOrInsert(head);
        table::Field& field = head.field(QStringLiteral("R_DatumDruck"));
        // An invalid date clears the not-before date.
        if (date.isValid())
            field.setValue(date);
        else
            field.clear();
        // The plan date is derived again from the new not-before date and today before the head is
        // posted.
        UpdateRgvPlanDatum(head, today);
        head.post();
    });
}

// Every shown template takes today as its creation date. A not-before date that is missing or
// earlier than RgvVatFloor is raised to RgvVatFloor, and the lines are recomputed with the stored
// rates valid today. Returns the number of templates changed.
int UpdateAllRgvVat(Table& shown, const QDate& today, const std::function<void()>& step) {
    auto lines = OpenTempTable(kLumo, QStringLiteral("RgvSatz.DB"), QStringLiteral("S_IRef"));
    const std::vector<TVatRateRow> rates = ReadStoredVatRateRows(*table::aliases::database(kLumo));
    const TDateTime now = DateTimeOfDate(today);
    return walkTemplates(shown, step,
                         [&](Table& tpl, bool check) {
                             // The check always answers true, so every shown template is changed
                             // and counted.
                             if (check)
                                 return true;
                             tpl.edit();
                             tpl.field(QStringLiteral("R_DatumErstell")).setValue(today);
                             const QDate notBefore =
                                 storedDate(tpl, QStringLiteral("R_DatumDruck"));
                             if (!notBefore.isValid() || notBefore < RgvVatFloor)
                                 tpl.field(QStringLiteral("R_DatumDruck")).setValue(RgvVatFloor);
                             const int id = FieldInt(tpl, QStringLiteral("R_ID"));
                             // Narrows the shared lines cursor to this template's lines through
                             // the S_IRef index.
                             lines->setRange({id}, {id});
                             RecalcDocumentTables(*lines, tpl, rates, now, true);
                             tpl.post();
                             return true;
                         },
                         {lines.get()});
}

// Reloads the head and foot texts of every shown template that has a head/foot id and returns how
// many were changed. A template with id 0 is left alone.
int ReloadAllRgvKopfFuss(Table& shown, const std::function<void()>& step) {
    QHash<int, std::pair<QString, QString>> texts;
    return walkTemplates(shown, step, [&](Table& tpl, bool check) {
        const int kfId = FieldInt(tpl, QStringLiteral("R_KFID"));
        if (check)
            return kfId != 0;
        // Each id's texts are loaded once per call: 40 templates sharing 2 ids load texts only
        // twice.
        if (!texts.contains(kfId)) {
            // operator[] adds an empty pair for the id, which LoadKopfFussText then fills in
            // place.
            std::pair<QString, QString>& pair = texts[kfId];
            LoadKopfFussText(kfId, pair.first, pair.second);
        }
        const auto& [kopf, fuss] = texts[kfId];
        tpl.edit();
        tpl.field(QStringLiteral("R_KopfText")).setValue(kopf);
        tpl.field(QStringLiteral("R_FussText")).setValue(fuss);
        tpl.post();
        return true;
    });
}
