/*
 * Imports time records from a file into time recording, from either of two sources. Both entry
 * points first check the create right, then open a progress window that stays open for the whole
 * function. They load the file into a TimeFileImport and hand it to askAndRun, which offers a
 * backup and asks whether the period's existing records are deleted before the import runs. A
 * refused right, a failed load or a stopped backup ends the run before anything is written.
 */
#include "operations/gui/zeiterfimports.h"

#include "core/importdefinitions.h"
#include "core/messages/messages.h"
#include "core/values/datetext.h"
#include "core/values/datetimevalue.h"
#include "datasafety/autobackup.h"
#include "masterdata/dialogs/tf_daterangedlg.h"
#include "operations/gui/importprogress.h"
#include "operations/gui/tf_zeiterf.h"
#include "operations/timeimportfiles.h"
#include "operations/timerecordservice.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace {

// After the file was read and before anything is written: the backup
// offered, then whether the period's records go first.
void askAndRun(TimeFileImport& import) {
    if (OfferAutomaticBackupAsking(AutoBackupSwitch::Ask, ImportBackupQuestion(),
                                   u"Autosicherung vor Import der Arbeitszeiten am "_s +
                                       TodayStr()) == AutoBackupOutcome::Stopped)
        return;
    // Handles pending events before the yes/no question, while the progress window is still open.
    QCoreApplication::processEvents();
    // The period comes from the loaded file, so the question names the period the import covers.
    const bool deleteExisting =
        AskYesNo(DeleteExistingQuestion(import.periodFrom(), import.periodTo()));
    import.run(deleteExisting);
}

// The create right of time recording, asked before anything else.
bool mayImport() {
    TimeRecordService service;
    return service.mayCreateRecords();
}

} // namespace

void RunZeiterfImport(TF_Zeiterf& window) {
    if (!mayImport())
        return;
    ImportProgressWindow progress(&window, u"Datensatz %1 von %2"_s);
    TimeFileImport import(progress.progress());
    if (!import.loadZeiterfDat())
        return;
    askAndRun(import);
}

void RunZewtagImport(TF_Zeiterf& window) {
    if (!mayImport())
        return;
    const QDate today = QDate::currentDate();
    // The proposed range is the current month from its first to its last day; in a leap-year
    // February it ends on the 29th.
    TDateTime from = DateTimeOfDate(QDate(today.year(), today.month(), 1));
    TDateTime to = DateTimeOfDate(QDate(today.year(), today.month(), today.daysInMonth()));
    if (!EnterDateRange(from, to, 122, 128, u"Arbeitszeiten erstellen für den Zeitraum"_s))
        return;
    ImportProgressWindow progress(&window, u"Datensatz %1 von %2"_s);
    TimeFileImport import(progress.progress());
    if (!import.loadZewtagDat(DateOfDateTime(from), DateOfDateTime(to)))
        return;
    askAndRun(import);
}
