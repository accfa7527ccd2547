#pragma once

#include <QString>

// The messages of the planning and time-recording windows that carry a
// count. Every count other than one keeps the wording the users know; the
// count one reads in the singular.

// "Es wurden 6 Zeitsätze in die Datenablage überstellt." after archiving
// time records.
QString ArchivedTimeRecordsText(int count);
// "Es wurden 3 Tageslisten erzeugt" after the daily-list generation.
QString CreatedDailyListsText(int count);
// The warning before a generation over days that already have lists.
QString ExistingDailyListsText(int count);
// "Es wurden 4 Datensätze in die Berichtsdatei übernommen." after the
// control reports were made from the daily lists.
QString TakenIntoReportsText(int count);
// "Es sind 2 Berichte markiert" and the question what to do with them.
QString MarkedReportsQuestion(int count, const QString& verb);
// "Es wurden 5 Berichtssätze" followed by what became of them.
QString ReportLinesText(int count, const QString& suffix);
// "Es wurden 2 Berichte gedruckt."
QString PrintedReportsText(int count);
// The archive's question before printing the marked objects' reports.
QString MarkedObjectsQuestion(int count);
// "Es wurden 2 Kontrollberichte gedruckt." from the archive.
QString PrintedControlReportsText(int count);
