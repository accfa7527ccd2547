/*
 * Keeps the R_Selected marks of the invoice heads that the invoice run works on, and reads the
 * R_Buchung bits that decide whether an invoice may be marked or edited. A single mark goes
 * through SetInvoiceMark, which consults MayMarkInvoice only when setting a mark. The bulk
 * commands write the field over filtered records directly and pass over heads held elsewhere.
 * MarkedInvoiceIds collects keys in the head's current order, and a run moves back to each one
 * with LocateInvoice. TInvoiceRunOrder switches the head's index for a run and puts the saved one
 * back.
 */
#include "commercial/invoicing/invoicemarks.h"

#include "commercial/documents/bookedpapers.h"
#include "commercial/documents/heldpapers.h"
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/documentrules/paperbookingstate.h"
#include "core/messages/messages.h"
#include "platform/table/table.h"

#include <exception>

using table::Table;

namespace {

const QString kDb = QStringLiteral("LumoDB");
const QString kHeads = QStringLiteral("Rechkopf.DB");
const QString kMark = QStringLiteral("R_Selected");

bool hasBuchungBit(Table& head, int bit) {
    // With a mask of several bits this is true when any one of them is set.
    return (FieldInt(head, QStringLiteral("R_Buchung")) & bit) != 0;
}

} // namespace

bool IsInvoiceBooked(Table& head) {
    return hasBuchungBit(head, kInvoiceBooked);
}

bool IsInvoiceInFibu(Table& head) {
    return hasBuchungBit(head, kInvoiceInFibu);
}

QString FibuHandedOverText() {
    return QStringLiteral("Diese Rechnung wurde bereits an die Fibu übergeben!\rEine "
                          "Änderung/Löschung ist nicht mehr möglich.\rVerwenden Sie zum "
                          "Ausdrucken den \"Drucken\"-Schalter.");
}

QString FibuHandedOverText(const QStringList& numbers) {
    // One number gives "Rechnung 42:\r…"; two give "Rechnungen 42, 43:\r…".
    return (numbers.size() == 1 ? QStringLiteral("Rechnung ") : QStringLiteral("Rechnungen ")) +
           numbers.join(QStringLiteral(", ")) + QStringLiteral(":\r") + FibuHandedOverText();
}

bool MayChangePaper(Table& head, const BookedPaperKind& kind, TPaperChange change) {
    // A paper another workstation holds is refused before any question; the
    // editor's own hold does that for an edit.
    if (change == TPaperChange::Mark)
        RequirePaperFree(head, kind, QStringLiteral("markiert"));
    // The accounting check comes before the booked question, so an invoice handed over is refused
    // outright and never gets a "Trotzdem" prompt.
    if (hasBuchungBit(head, kInvoiceInFibu)) {
        ShowError(FibuHandedOverText());
        return false;
    }
    // One whose bookings are taken back in an editor is a booked paper all the same.
    if (hasBuchungBit(head, kInvoiceBooked | kPaperTakenBackBit))
        return AskYesNo(QStringLiteral("Diese %1 wurde bereits abgeschlossen!\rTrotzdem %2?")
                            .arg(kind.noun, change == TPaperChange::Mark
                                                ? QStringLiteral("markieren")
                                                : QStringLiteral("bearbeiten")));
    // An unbooked, unhanded invoice needs no question.
    return true;
}

bool MayMarkInvoice(Table& head) {
    return MayChangePaper(head, InvoicePaper(), TPaperChange::Mark);
}

bool SetInvoiceMark(Table& head, bool mark) {
    if (head.isEmpty())
        return false;
    // Comparing first means re-marking an already marked head returns false without asking. A
    // missing field counts as unmarked.
    if (GetFieldBoolOrDefault(head.findField(kMark), false) == mark)
        return false;
    // Unmarking never asks, so even an invoice in the accounting can lose its mark.
    if (mark && !MayMarkInvoice(head))
        return false;
    WriteInvoiceMark(head, mark);
    return true;
}

void UnmarkAndShowError(Table& head, int id, QString text) {
    // The failed change was rolled back, so the head is read again before looking for the invoice.
    head.refresh();
    try {
        // If the invoice is gone, there is nothing to unmark and only the text is shown.
        if (LocateInvoice(head, id))
            SetInvoiceMark(head, false);
    } catch (const DbError& e) {
        text += QStringLiteral("\r") + e.message();
    }
    ShowError(text);
}

void WriteInvoiceMark(Table& head, bool mark) {
    PostFieldValue(head, kMark, mark);
}

bool ToggleInvoiceMark(Table& head) {
    // Goes through SetInvoiceMark, so toggling a mark on still asks MayMarkInvoice.
    return SetInvoiceMark(head, !GetFieldBoolOrDefault(head.findField(kMark), false));
}

void RunInvoiceMarkCommand(TDataModule1& dm, TInvoiceMarkCommand command) {
    QString filter;
    bool mark = false;
    // AllOff and AllOn leave the filter empty. The others split heads by R_Intervall: 0 for
    // manual, any other value for recurring.
    switch (command) {
    case TInvoiceMarkCommand::AllOff:
        break;
    case TInvoiceMarkCommand::AllOn:
        mark = true;
        break;
    case TInvoiceMarkCommand::ManualOff:
    case TInvoiceMarkCommand::ManualOn:
        filter = QStringLiteral("R_Intervall=0");
        mark = command == TInvoiceMarkCommand::ManualOn;
        break;
    case TInvoiceMarkCommand::RecurringOff:
    case TInvoiceMarkCommand::RecurringOn:
        filter = QStringLiteral("R_Intervall<>0");
        mark = command == TInvoiceMarkCommand::RecurringOn;
        break;
    }
    // An invoice another workstation has in its editor keeps its mark: the
    // others are set all the same.
    SetFieldInRecords(kDb, kHeads, kMark, filter, mark, HeldRecords::PassOver);
    // Reloads the shown heads so the list shows the new marks, unless that table is being edited.
    RefreshUnlessEditing(dm.TabRechKopf());
}

void UnmarkAllInvoices(TDataModule1& dm) {
    RunInvoiceMarkCommand(dm, TInvoiceMarkCommand::AllOff);
}

int CountMarkedInvoices() {
    return CountRecordsFiltered(kDb, kHeads, QStringLiteral("R_Selected=true"));
}

int CountMarkedInvoicesOrTell() {
    const int count = CountMarkedInvoices();
    if (count == 0)
        ShowInfo(QStringLiteral("Es sind keine Sätze markiert!"));
    return count;
}

QList<int> MarkedInvoiceIds(Table& head) {
    QList<int> ids;
    // Refreshing first lets marks written by the bulk commands be seen.
    RefreshUnlessEditing(head);
    // Heads only: the lines shown under them follow once, at the end.
    HeldDetails held(head);
    for (head.first(); !head.eof() && !head.isEmpty(); head.next())
        if (GetFieldBoolOrDefault(head.findField(kMark), false))
            ids.append(FieldInt(head, QStringLiteral("R_ID")));
    held.release();
    return ids;
}

bool LocateInvoice(Table& head, int id) {
    return head.locate({QStringLiteral("R_ID")}, {id});
}

// The index name is saved before any switch, so restore can return to it.
TInvoiceRunOrder::TInvoiceRunOrder(Table& head) : m_head(head), m_indexName(head.indexName()) {
    const QStringList fields = head.indexFieldNames();
    // The case-insensitive check on the first index field keeps an order that already starts with
    // R_ObjektNr. An empty field list is replaced as well.
    if (fields.isEmpty() ||
        fields.first().compare(QStringLiteral("R_ObjektNr"), Qt::CaseInsensitive) != 0)
        head.setIndexName(QStringLiteral("R_IKundeObj"));
}

TInvoiceRunOrder::~TInvoiceRunOrder() {
    // restore() sets m_restored before switching, so a failed explicit restore is not tried a
    // second time here.
    if (m_restored)
        return;
    // On the error path the run's own error is already on its way.
    try {
        restore();
    } catch (const std::exception&) {
    }
}

void TInvoiceRunOrder::restore() {
    m_restored = true;
    // The index is set only when it differs, which avoids a needless switch.
    if (m_head.indexName() != m_indexName)
        m_head.setIndexName(m_indexName);
}
