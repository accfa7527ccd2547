/*
 * Fills the accounting export UI registry with the window side of the exports: month selection,
 * the export window placed beside the main window, the account-number question and the print of an
 * export's journal protocol. The export code reaches these windows only through the registry, so
 * they exist for it only after InstallAccountingExportWindows has run. Each hook looks up
 * MainForm() at call time rather than at install time.
 */
#include "datasafety/gui/accountingwindows.h"

#include "core/gui/placement.h"
#include "core/gui/previewrights.h"
#include "datasafety/accounting/accountingexports.h"
#include "datasafety/gui/accountquestion.h"
#include "datasafety/gui/interchangewindows.h"
#include "datasafety/gui/tf_selectmonat.h"
#include "datasafety/interchangeentries.h"
#include "printing/documents/ralisteprint.h"
#include "printing/gui/printbutton.h"

#include <QWidget>

namespace {
// The outgoing-invoice list, the protocol of the invoice exports.
constexpr int kJournalListForm = 37000;
} // namespace

void InstallAccountingExportWindows() {
    AccountingExportUi& ui = AccountingExportUiRegistry();
    ui.selectMonth = &SelectMonth;
    ui.runExport = [](table::Table& table, const QString& caption, const QString& definitionFile,
                      const QString& outputFile, const QString& filter,
                      const QString& nothingMessage) {
        const QWidget* main = MainForm();
        // Without a main window the export window is centred.
        const int left = main ? main->x() + 400 : 0;
        const int top = main ? main->y() + 200 : 0;
        return RunExport(table, caption, definitionFile, outputFile, filter, left, top,
                         nothingMessage);
    };
    ui.askAccountNumber = [](const QString& prompt) {
        return AskAccountNumber(MainForm(), prompt);
    };
    ui.printJournal = [](const JournalProtocol& protocol) {
        // The range and print time go into the list-print globals before a layout is resolved, so
        // they stay set even when nothing is printed.
        RaListRangeFrom = protocol.rangeFrom;
        RaListRangeTo = protocol.rangeTo;
        RaListPrintTime = RaListPrintTimeNow();
        QWidget* main = MainForm();
        // The protocol of an export of the menu "Import/Export".
        const PreviewPrintRightScope printRight(PrintRightOf(kInterchangeFunction));
        const PrintLayout layout =
            ResolvePrintLayout({PrintVariant::A, kJournalListForm}, WindowPrintFormChoosers(main));
        // Only a resolved layout that prints leads to PrintRAListe, with signed rows and no extra
        // text; any other outcome ends the protocol print silently.
        if (layout.prints())
            PrintRAListe(protocol.title, protocol.indexName, QString(), true, layout.layoutPath(),
                         main, RaListRows::Signed);
    };
}
