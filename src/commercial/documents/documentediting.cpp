/*
 * Runs document changes on the head and line cursors as all-or-nothing transactions, and fills
 * document lines from an article, an activity or an external service. It also closes a document's
 * editing, dropping a new head left without lines, and supplies revenue accounts the lines are
 * missing. It marks a delivery note as billed and copies another document's positions into a head
 * with its sums recalculated. ChangeAllOrNothing is the common path: a failure inside it cancels
 * and refreshes every cursor it was given, then goes on as a DbError, or unchanged when it is an
 * Abort.
 */
#include "commercial/documents/documentediting.h"

#include "commercial/documents/documentservices.h"
#include "commercial/documents/linecopies.h"
#include "commercial/documents/linerules.h"
#include "commercial/documents/vatrates.h"
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/lookups/lookups.h"
#include "core/data/masterrules/articletext.h"
#include "platform/errors.h"
#include "platform/table/database.h"
#include "platform/table/table.h"

#include <vector>

using table::Field;
using table::Table;

namespace {

const QString kLumo = QStringLiteral("LumoDB");

// A DbError gives its own message. Any other exception gives its what() text, read in the local
// 8-bit encoding.
QString errorText(const std::exception& e) {
    if (const auto* db = dynamic_cast<const DbError*>(&e))
        return db->message();
    return QString::fromLocal8Bit(e.what());
}

// Drops what the failed change left in the buffers and shows the stored rows.
void forgetChange(const std::vector<Table*>& cursors) noexcept {
    // Runs inside a catch, so no error may leave it. A cursor that cannot cancel or refresh is
    // passed over, and the original error stays the one reported.
    for (Table* t : cursors) {
        try {
            if (!t->isOpen())
                continue;
            if (t->isEditing())
                t->cancel();
            t->refresh();
        } catch (...) {
            // The cursor reads its record again when it is next used.
        }
    }
}

// A record found by its key on a cursor of its own; null when there is none.
std::unique_ptr<Table> recordOf(const QString& file, const QString& keyField, int key) {
    // The filter is built as "key field = number". For example, ("Artikel.DB", "A_ID", 42) gives
    // the filter "A_ID=42".
    auto t = OpenTempTableWhere(kLumo, file, QStringLiteral("%1=%2").arg(keyField).arg(key));
    if (t->isEmpty())
        return nullptr;
    return t;
}

} // namespace

void ChangeAllOrNothing(const QString& what, std::initializer_list<Table*> cursors,
                        const std::function<void()>& work) {
    // Only turns the braced list into a vector for the overload below.
    ChangeAllOrNothing(what, std::vector<Table*>(cursors), work);
}

void ChangeAllOrNothing(const QString& what, const std::vector<Table*>& list,
                        const std::function<void()>& work) {
    // With no cursor there is no database to open a transaction on, so the call fails with just
    // `what` before any work runs.
    if (list.empty())
        throw DbError(what);
    try {
        // The transaction is opened on the database of the first cursor in the list.
        table::Transaction tx(*list.front()->database());
        work();
        tx.commit();
    } catch (const Abort&) {
        forgetChange(list);
        throw;
    } catch (const std::exception& e) {
        forgetChange(list);
        // Any other std::exception becomes a DbError: `what`, then '\r', then the reason from
        // errorText.
        throw DbError(what + u'\r' + errorText(e));
    }
}

bool DocumentHasLines(table::Table& lines) {
    if (!lines.isOpen())
        return false;
    // A line still in insert counts as a line, although the table may hold no stored row yet.
    if (lines.state() == table::TableState::Insert)
        return true;
    return !lines.isEmpty();
}

bool FinishDocumentEditing(Table& head, Table& lines, bool isNew,
                           const std::function<void()>& afterDelete) {
    if (!head.isOpen())
        return false;
    // A line the rules refuse is dropped: the head's end must still come.
    std::exception_ptr lineError;
    // A pending line is posted first. If it is refused, the error is kept and the line is
    // cancelled, so the head is still posted or deleted before the error goes on.
    if (lines.isOpen() && lines.isEditing()) {
        try {
            lines.post();
        } catch (...) {
            lineError = std::current_exception();
            try {
                lines.cancel();
            } catch (...) {
            }
        }
    }
    bool deleted = false;
    // A new head is deleted when it ends without lines. This includes a head whose only line was
    // just refused and cancelled above.
    if (isNew && !head.isEmpty() && !DocumentHasLines(lines)) {
        if (head.isEditing())
            head.cancel();
        // With an afterDelete step, the delete and that step run in one transaction. Without one,
        // the head is deleted on its own.
        if (afterDelete)
            ChangeAllOrNothing(QStringLiteral("Der leere Beleg konnte nicht gelöscht werden."),
                               {&head, &lines}, [&] {
                                   head.deleteRecord();
                                   afterDelete();
                               });
        else
            head.deleteRecord();
        deleted = true;
    } else if (head.isEditing()) {
        head.post();
    }
    // The line's error is raised only after the head has been handled. A caller that gets it does
    // not see the return value.
    if (lineError)
        std::rethrow_exception(lineError);
    return deleted;
}

bool FillLineFromArtikel(Table& line, int artikelId, const TLineFillOptions& options) {
    auto article = recordOf(QStringLiteral("Artikel.DB"), QStringLiteral("A_ID"), artikelId);
    // An unknown article changes nothing on the line and returns false.
    if (!article)
        return false;
    const QString bezeich = FieldText(*article, QStringLiteral("A_Bezeich1"));
    const QString text = ArticleLineText(FieldText(*article, QStringLiteral("A_Beschreibung")),
                                         bezeich, FieldText(*article, QStringLiteral("A_Bezeich2")),
                                         FieldText(*article, QStringLiteral("A_Bezeich3")));
    const Field& mwst = article->field(QStringLiteral("A_Mwst"));
    // The line is put in edit or insert but not posted here. It is left in edit for the caller.
    EnsureEditOrInsert(line);
    CancelEditOnError(line, [&] {
        // Type and source first: the quantity rules read them.
        std::vector<std::pair<QString, QVariant>> values{
            {QStringLiteral("S_Origin"), 3},
            {QStringLiteral("S_PosTyp"), 0},
        };
        // resetSource cuts the line's link to any source document and marks it "manuell".
        if (options.resetSource)
            values.insert(values.end(), {{QStringLiteral("S_RefID"), 0},
                                         {QStringLiteral("S_Quelle"), 0},
                                         {QStringLiteral("S_QuellNr"), QStringLiteral("manuell")}});
        // The tax code falls back to DefaultMwstKz when the article's A_Mwst is null.
        values.insert(
            values.end(),
            {{QStringLiteral("S_MatID"), artikelId},
             {QStringLiteral("S_SrcNr"), FieldText(*article, QStringLiteral("A_ArtNo"))},
             {QStringLiteral("S_Kurztext"), bezeich},
             {QStringLiteral("S_Text"), text},
             {QStringLiteral("S_MengBez"),
              GetVeKurz(FieldInt(*article, QStringLiteral("A_VerpackEinheit")))},
             {QStringLiteral("S_EPreis"), FieldFloat(*article, QStringLiteral("A_Preis1"))},
             {QStringLiteral("S_MwstKz"), mwst.isNull() ? DefaultMwstKz : mwst.asInteger()}});
        SetFieldsIfPresent(line, values);
        // The revenue account comes from DefaultErloesKonto, given the article's cost type.
        SetFieldIfPresent(line, QStringLiteral("S_ErloesKonto"),
                          DefaultErloesKonto(line, GetArtikelKostart(artikelId)));
    });
    return true;
}

bool FillLineFromTaetigkeit(Table& line, int taetigId) {
    auto activity = recordOf(QStringLiteral("Taetig.DB"), QStringLiteral("T_ID"), taetigId);
    if (!activity)
        return false;
    EnsureEditOrInsert(line);
    CancelEditOnError(line, [&] {
        // An activity line always takes DefaultMwstKz. Its S_SrcNr is T_Nr written as text, so 17
        // becomes "17".
        std::vector<std::pair<QString, QVariant>> values{
            {QStringLiteral("S_Origin"), 8},
            {QStringLiteral("S_PosTyp"), 1},
            {QStringLiteral("S_MatID"), taetigId},
            {QStringLiteral("S_SrcNr"),
             QString::number(FieldInt(*activity, QStringLiteral("T_Nr")))},
            {QStringLiteral("S_Kurztext"), FieldText(*activity, QStringLiteral("T_Match"))},
            {QStringLiteral("S_MengBez"), FieldText(*activity, QStringLiteral("T_BasisEinheit"))},
            {QStringLiteral("S_Text"), FieldText(*activity, QStringLiteral("T_TextTour"))},
            {QStringLiteral("S_EPreis"), FieldFloat(*activity, QStringLiteral("T_BasisPreis"))},
            {QStringLiteral("S_MwstKz"), DefaultMwstKz},
        };
        SetFieldsIfPresent(line, values);
        SetFieldIfPresent(
            line, QStringLiteral("S_ErloesKonto"),
            DefaultErloesKonto(line, FieldInt(*activity, QStringLiteral("T_KostArt"))));
    });
    return true;
}

bool FillLineFromFremdleistung(Table& line, int fremdId) {
    auto service = recordOf(QStringLiteral("FremdLst.db"), QStringLiteral("S_ID"), fremdId);
    if (!service)
        return false;
    EnsureEditOrInsert(line);
    CancelEditOnError(line, [&] {
        // The link first, so that the quantity is judged as the service's.
        SetFieldsIfPresent(line, {{QStringLiteral("S_PosTyp"), 2},
                                  {QStringLiteral("S_Quelle"), 5},
                                  {QStringLiteral("S_RefID"), fremdId}});
        // Every non-null field of the service row is copied into a line field of the same name,
        // unless that line field is calculated. The copy can overwrite the values set just above.
        for (int i = 0; i < service->fieldCount(); ++i) {
            const Field& from = service->field(i);
            const QString& name = from.name();
            // The line keeps its own key, document and number.
            if (from.isNull() || name.compare(QLatin1String("S_ID"), Qt::CaseInsensitive) == 0 ||
                name.compare(QLatin1String("S_Ref"), Qt::CaseInsensitive) == 0 ||
                name.compare(QLatin1String("S_PosNr"), Qt::CaseInsensitive) == 0)
                continue;
            if (Field* to = line.findField(name); to && !to->isCalculated())
                to->setValue(from.value());
        }
        // These are set after the copy, so they win over any copied field of the same name.
        SetFieldsIfPresent(
            line,
            {{QStringLiteral("S_Origin"), 13},
             {QStringLiteral("S_QuellNr"), FieldText(*service, QStringLiteral("R_Nr"))},
             {QStringLiteral("S_SrcNr"), FieldText(*service, QStringLiteral("S_LiefArtNr"))}});
        SetFieldIfPresent(
            line, QStringLiteral("S_ErloesKonto"),
            DefaultErloesKonto(line, FieldInt(*service, QStringLiteral("S_KostArt"))));
    });
    return true;
}

bool SetLineErloesKonto(Table& line, int kostart) {
    // Returns false, and leaves the line alone, for cost type 0 or when the line already holds
    // that account. The line is left unposted.
    if (kostart == 0 || kostart == FieldInt(line, QStringLiteral("S_ErloesKonto")))
        return false;
    EnsureEditOrInsert(line);
    line[QStringLiteral("S_ErloesKonto")] = kostart;
    return true;
}

void FillMissingErloesKonten(Table& lines) {
    // A pending edit is posted first, because moving the cursor below would otherwise leave it
    // behind.
    if (lines.isEditing())
        lines.post();
    const table::Bookmark mark = lines.bookmark();
    for (lines.first(); !lines.eof() && !lines.isEmpty(); lines.next()) {
        if (FieldInt(lines, QStringLiteral("S_ErloesKonto")) != 0)
            continue;
        const int account = DefaultErloesKonto(lines, 0);
        // A line for which DefaultErloesKonto finds no account (0) is left at 0.
        if (account == 0)
            continue;
        lines.edit();
        lines[QStringLiteral("S_ErloesKonto")] = account;
        lines.post();
    }
    // The cursor goes back to the row it stood on, if that row is still there.
    if (lines.bookmarkValid(mark))
        lines.gotoBookmark(mark);
}

void MarkDeliveryNoteBilled(int lsId, int invoiceId, const QString& invoiceNr,
                            const QDate& invoiceDate) {
    Table& head = DataModule1().TabLSKopf();
    // The shared head cursor is opened for this call only. A pending edit on it is posted before
    // locate moves the cursor away from it.
    OpenForCall open(head);
    if (head.isEditing())
        head.post();
    // An unknown lsId leaves everything unchanged.
    if (!head.locate({QStringLiteral("R_ID")}, {lsId}))
        return;
    head.edit();
    CancelEditOnError(head, [&] {
        // A non-zero R_Buchung together with R_RechNr is what DeliveryNoteFirstPrintDate reads as
        // "billed".
        head[QStringLiteral("R_Buchung")] = invoiceId;
        head[QStringLiteral("R_RechNr")] = invoiceNr;
        head[QStringLiteral("R_BuchDat")] = invoiceDate;
        head.post();
    });
    open.close();
}

int CopyIntoDocument(TLineCopyTarget target, TDocSource source, const QString& sourceNr,
                     table::Table& head, table::Table& lines, const TDocumentCopySteps& steps) {
    int sourceId = 0;
    // -1 is returned before any cursor is touched when the source number is not found.
    if (!DataModule1().FindDocIdByNr(source, sourceNr, sourceId))
        return -1;
    if (steps.postLinesFirst && lines.isEditing())
        lines.post();
    // The head is posted first so that R_ID, read next, is the stored key the copied lines point
    // to.
    if (head.isEditing())
        head.post();
    const int headId = FieldInt(head, QStringLiteral("R_ID"));
    int copied = 0;
    ChangeAllOrNothing(QStringLiteral("Die Positionen konnten nicht übernommen werden."),
                       {&lines, &head}, [&] {
                           // The steps run in this order inside the transaction: beforeCopy, the
                           // copy, beforeSums, the sums with the head's post, then afterSums. Any
                           // failure among them undoes all of them.
                           if (steps.beforeCopy)
                               steps.beforeCopy(sourceId);
                           copied = CopiedOrRaise(CopyDocumentPositions(target, source, sourceId,
                                                                        headId, sourceNr, lines));
                           // When no line was copied, the refresh, the sum recalculation and the
                           // later steps are skipped, and 0 is returned. Changes made by
                           // beforeCopy are still committed.
                           if (copied == 0)
                               return;
                           RefreshIfActive(lines);
                           if (steps.beforeSums)
                               steps.beforeSums();
                           // The sums are recalculated from the refreshed lines into the head,
                           // which is then posted if the recalculation left it in edit.
                           RecalcDocumentSums(lines, head);
                           if (head.isEditing())
                               head.post();
                           if (steps.afterSums)
                               steps.afterSums(sourceId);
                       });
    return copied;
}
