#include "printing/gui/printingmodules.h"

#include "core/datagui/f_firmen.h"
#include "core/datagui/logoimage.h"
#include "core/gui/mainform.h"
#include "core/gui/previewrights.h"
#include "core/moduleentries.h"
#include "masterdata/serienbrief.h"
#include "platform/report/reportpreview.h"
#include "printing/companylogo.h"
#include "printing/documents/documentreport.h"
#include "printing/documents/serienbriefprint.h"
#include "printing/gui/printbutton.h"
#include "printing/gui/tf_qformedit.h"
#include "printing/gui/tf_umstat.h"
#include "printing/lists/listbutton.h"

void RegisterPrintingModules(ModuleDispatcher& dispatcher) {
    // Every preview prints only with the print right of the window that opened it.
    report::setPreviewOutputCheck([](QWidget* opener) { return PreviewOutputRefusal(opener); });
    SetFirmenLogoLoader(&LoadFirmenLogo);
    SetKopieVermerkSource(&GetKopieVermerk);
    // Before the long-lived forms are built: the address book's
    // "Serienbrief" is made enabled.
    SetSerienbriefPrint(&PrintSerienbrief);
    // "Statistiken": the turnover of objects, customers, suppliers and the firm.
    dispatcher.setOpener(QStringLiteral("ShowUmStatObjForm"), &ShowUmStatObjForm);
    dispatcher.setOpener(QStringLiteral("ShowUmStatKundForm"), &ShowUmStatKundForm);
    dispatcher.setOpener(QStringLiteral("ShowUmStatLiefForm"), &ShowUmStatLiefForm);
    dispatcher.setOpener(QStringLiteral("ShowUmStatGesamtForm"), &ShowUmStatGesamtForm);
    SetFirmenPrinter([](QWidget* form, bool preview) {
        RunListPrintButton({38000, QStringLiteral("PrintFirmendaten"), preview ? 1 : 0},
                           WindowPrintFormChoosers(form));
    });
    // "Einstellungen › Druckformulare verwalten" below the main window; the
    // dispatcher checks right 61 first.
    dispatcher.setOpener(QStringLiteral("ShowQformEditForm"), [] {
        const QRect main = F_LumoMain ? F_LumoMain->frameGeometry() : QRect();
        ShowQformEditForm(main.left(), main.top() + main.height());
    });
}
