#include "commercial/invoicing/invoiceprintrun.h"

#include "commercial/billing/invoicetemplates.h"
#include "commercial/companysettings.h"
#include "commercial/documents/bookedpapers.h"
#include "commercial/documents/documentlists.h"
#include "commercial/documents/heldpapers.h"
#include "commercial/invoicing/invoicebooking.h"
#include "commercial/invoicing/invoicemarks.h"
#include "commercial/invoicing/invoicerunhooks.h"
#include "commercial/invoicing/paperrebooking.h"
#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/data/worktables/layoutfiles.h"
#include "core/data/worktables/printforms.h"
#include "core/messages/countedtext.h"
#include "core/messages/messages.h"
#include "platform/errors.h"
#include "platform/table/table.h"

#include <QStringList>
#include <memory>

using table::Table;

namespace {

constexpr int kInvoiceFormType = 10000;
constexpr int kInvoiceKind = 2;

bool cancelled(const TInvoiceRunHooks& hooks) {
    return hooks.cancelled && hooks.cancelled();
}

void show(const std::function<void(const QString&)>& target, const QString& text) {
    if (target)
        target(text);
}

// True when the invoice went out completely; a print that did not (the
// print entry was busy, the output was cancelled) is not a copy.
bool print(const TInvoiceRunHooks& hooks, Table& head, bool numberMask) {
    if (!hooks.printInvoice)
        return true;
    return hooks.printInvoice(FieldInt(head, QStringLiteral("R_ID")), numberMask,
                              InvoiceLayoutFile(head));
}

void pause(const TInvoiceRunHooks& hooks, int seconds, bool cancellable) {
    if (seconds > 0 && hooks.pause)
        hooks.pause(seconds, cancellable);
}

void countCopy(Table& head) {
    CancelEditOnError(head, [&] {
        head.edit();
        head.field(QStringLiteral("R_Drucke"))
            .setValue(FieldInt(head, QStringLiteral("R_Drucke")) + 1);
        head.post();
    });
}

enum class CopiesOutcome { All, CutShort, Incomplete };

// Prints the copies of the current invoice, counting each that went out.
// A print that ends silently (the PDF file not chosen) ends the run like
// one that did not complete: the invoices it booked are named afterwards.
CopiesOutcome printCopies(const TInvoiceRunHooks& hooks, Table& head, int copies,
                          int pauseSeconds) {
    for (int copy = 1; copy <= copies; ++copy) {
        if (cancelled(hooks))
            return CopiesOutcome::CutShort;
        show(hooks.showCopy, QStringLiteral("Kopie %1 von %2 wird gedruckt").arg(copy).arg(copies));
        try {
            if (!print(hooks, head, false))
                return CopiesOutcome::Incomplete;
        } catch (const Abort&) {
            return CopiesOutcome::Incomplete;
        }
        countCopy(head);
        if (cancelled(hooks))
            return copy == copies ? CopiesOutcome::All : CopiesOutcome::CutShort;
        pause(hooks, pauseSeconds, true);
    }
    return CopiesOutcome::All;
}

QString printedText(int printed, int count) {
    return QStringLiteral("%1 von %2 gedruckt")
        .arg(printed)
        .arg(CountedText(count, QStringLiteral("%1 Rechnungen"), QStringLiteral("1 Rechnung")));
}

// Says what the run printed, once its output is complete: a file that
// cannot be written raises instead, and nothing is said to be printed.
void reportPrinted(const TInvoiceRunHooks& hooks, int printed, const QStringList& notPrinted = {}) {
    if (hooks.finishOutput)
        hooks.finishOutput();
    QStringList lines{CountedText(printed, QStringLiteral("Es wurden %1 Datensätze gedruckt."),
                                  QStringLiteral("Es wurde 1 Datensatz gedruckt."))};
    lines += notPrinted;
    ShowInfo(lines.join(u'\r'));
}

// The current invoice held while its copies print, read as stored: a paper
// another workstation has in its editor is not printed half changed, and
// one whose re-booking there was cut off is booked again first. One that
// cannot be held or booked again stays marked and is named in the closing
// message.
std::unique_ptr<HeldPaper> holdForPrint(Table& head, QStringList& notPrinted) {
    try {
        auto held = std::make_unique<HeldPaper>(head, InvoicePaper(), QStringLiteral("gedruckt"));
        BookAgainWhenCutOffNow(head);
        return held;
    } catch (const DbError& e) {
        notPrinted.append(e.message());
    }
    return nullptr;
}

} // namespace

int InvoicePrintForm(Table& head) {
    const int form = FieldInt(head, QStringLiteral("R_PrintFormNo"));
    // A form deleted since the invoice was written leaves it to the standard form.
    return SameFormType(form, kInvoiceFormType) && PrintFormExists(form)
               ? form
               : DefaultPrintFormOfKind(kInvoiceKind);
}

QString ZeroCopiesText(const QString& invoiceNr) {
    return QStringLiteral("Rechnung %1 hat 0 Exemplare und wurde nicht gedruckt.").arg(invoiceNr);
}

QString InvoiceLayoutFile(Table& head) {
    const int form = InvoicePrintForm(head);
    return form == 0 ? QString() : LayoutFilePath(form);
}

void PrintMarkedInvoices(TDataModule1& dm, const TInvoiceRunHooks& hooks) {
    Table& head = dm.TabRechKopf();
    OpenForCall opened(head);
    const int count = CountMarkedInvoices();
    if (count == 0)
        return;
    show(hooks.showCounter, printedText(0, count));
    const int pauseSeconds = CompanyInt(dm, QStringLiteral("F_Printwait"));
    TInvoiceRunOrder order(head);
    int printed = 0;
    QStringList notPrinted;
    // Invoices named with their own reason (held elsewhere, no copies) are
    // not named again as booked and not printed: trying again now would not help.
    QList<int> namedWithReason;
    for (int id : MarkedInvoiceIds(head)) {
        if (!LocateInvoice(head, id))
            continue;
        const std::unique_ptr<HeldPaper> held = holdForPrint(head, notPrinted);
        if (!held) {
            namedWithReason.append(id);
            continue;
        }
        const int copies = CopiesForInvoice(FieldInt(head, QStringLiteral("R_ObjektNr")),
                                            FieldText(head, QStringLiteral("R_ANr")));
        // Nothing to print is no print: the invoice stays marked and is named.
        if (copies <= 0) {
            notPrinted.append(ZeroCopiesText(FieldText(head, QStringLiteral("R_Nr"))));
            namedWithReason.append(id);
            continue;
        }
        const CopiesOutcome outcome = printCopies(hooks, head, copies, pauseSeconds);
        if (outcome == CopiesOutcome::All) {
            SetInvoiceMark(head, false);
            ++printed;
            show(hooks.showCounter, printedText(printed, count));
        }
        if (outcome == CopiesOutcome::Incomplete || cancelled(hooks))
            break;
    }
    // What the run left marked is booked and not printed: the user prints it again.
    const QString bookedNotPrinted = BookedNotPrintedText(
        InvoicePaper(),
        MarkedDocumentNumbers(head,
                              [&](Table& h) {
                                  return IsInvoiceBooked(h) && !namedWithReason.contains(FieldInt(
                                                                   h, QStringLiteral("R_ID")));
                              }),
        true);
    if (!bookedNotPrinted.isEmpty())
        notPrinted.append(bookedNotPrinted);
    order.restore();
    RefreshUnlessEditing(head);
    opened.close();
    reportPrinted(hooks, printed, notPrinted);
}

namespace {

// An invoice without address is not booked or printed unasked: it would go
// out to nobody.
bool mayPrintMarked(TDataModule1& dm) {
    Table& head = dm.TabRechKopf();
    OpenForCall opened(head);
    return MayPrintWithoutAddress(MarkedDocumentsWithoutAddress(head));
}

} // namespace

void BookAndPrintMarkedInvoices(TDataModule1& dm, const TInvoiceRunHooks& hooks) {
    if (!mayPrintMarked(dm))
        return;
    if (BookMarkedInvoices(dm, hooks))
        PrintMarkedInvoices(dm, hooks);
}

void TestPrintMarkedInvoices(TDataModule1& dm, const TInvoiceRunHooks& hooks) {
    if (!AskYesNo(QStringLiteral("Probeausdruck:\r\r") +
                  InvoicePrintQuestion(CountMarkedInvoices())) ||
        !mayPrintMarked(dm))
        return;
    Table& head = dm.TabRechKopf();
    OpenForCall opened(head);
    const int pauseSeconds = CompanyInt(dm, QStringLiteral("F_Printwait"));
    int printed = 0;
    QStringList notPrinted;
    for (int id : MarkedInvoiceIds(head)) {
        if (!LocateInvoice(head, id))
            continue;
        const std::unique_ptr<HeldPaper> held = holdForPrint(head, notPrinted);
        if (!held)
            continue;
        if (!print(hooks, head, true))
            break;
        SetInvoiceMark(head, false);
        ++printed;
        pause(hooks, pauseSeconds, false);
    }
    opened.close();
    reportPrinted(hooks, printed, notPrinted);
}
