#pragma once

#include <QDate>
#include <QString>

// The control report of one object and report date (form types 26000
// summary, 27000 counted, 28000 complete), read from the database that
// ReportDatabaseName names: the head by object and report date, its lines
// by filter ("B_ObjektNr=10 AND B_DruckTermin=31.03.2026", optionally
// " AND B_State>=4"). Object, customer, texts and company come from the
// client's tables; the object's address is replaced by its customer's when
// the object sends its reports there. Without such a head nothing is
// printed and nothing is said. copies: the copies of one print job, which
// goes out without a progress window.
// The summary and the counted report print one line per activity: a skipped
// line of an activity that also has a done one is left to that one. The
// counted report's "Anzahl" is the number of done executions; where some
// were skipped, the line says how many of each (CountedRunsText).
// True when the report was previewed or printed whole; false when there was
// no such report, its entry was busy or the print did not go out completely.
bool PrintKberichtSumm(int objektNr, int copies, const QString& filter, const QDate& druckDatum,
                       bool preview, const QString& layoutFile);
bool PrintKberichtGezaehlt(int objektNr, int copies, const QString& filter, const QDate& druckDatum,
                           bool preview, const QString& layoutFile);
bool PrintKberichtKomplett(int objektNr, int copies, const QString& filter, const QDate& druckDatum,
                           bool preview, const QString& layoutFile);
// The entry of a report mode's form type (26000, 27000, anything else 28000).
bool PrintKbericht(int formType, int objektNr, int copies, const QString& filter,
                   const QDate& druckDatum, bool preview, const QString& layoutFile);

// "3 × erledigt, 1 × ausgefallen": the executions of an activity that the
// counted report names below its line when some were skipped.
QString CountedRunsText(int done, int skipped);
