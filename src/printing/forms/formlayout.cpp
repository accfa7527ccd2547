/*
 * Loads a print form's layout file onto a report. It first renews an unchanged shipped file, then
 * reads the file's lines into the report and the printer options, and applies those options.
 */
#include "printing/forms/formlayout.h"

#include "core/data/worktables/layoutfiles.h"
#include "core/messages/messages.h"
#include "platform/errors.h"
#include "printing/forms/layoutfile.h"
#include "printing/forms/printeroptions.h"
#include "printing/forms/shippedlayouts.h"

using namespace Qt::StringLiterals;

QString LayoutNotLoadedText(const QString& layoutFile) {
    return u"Formularlayout konnte nicht aus\r"_s + layoutFile +
           u"\rgeladen werden!\rVoreinstellungen werden verwendet"_s;
}

void ApplyFormLayout(report::Report* report, const QString& layoutFile) {
    ResetPrinterOptions();
    if (!report)
        return;
    // A shipped form the firm never changed prints as this version designs it.
    try {
        // A failed renewal is shown but does not stop the load.
        if (!layoutFile.isEmpty())
            RenewShippedLayout(ExistingLayoutFile(layoutFile));
    } catch (const DbError& error) {
        ShowError(error.message());
    }
    QStringList lines;
    if (!layoutFile.isEmpty() && !LoadLayoutLines(layoutFile, lines)) {
        ShowInfo(LayoutNotLoadedText(layoutFile));
        // A file that could not be loaded is read as no lines, which leaves the report as
        // designed.
        lines.clear();
    }
    ReadFormLayout(lines, *report, PrinterOptions());
    ApplyPrinterOptions(*report);
}
