#pragma once

#include "core/values/datetimevalue.h"

#include <QString>
#include <vector>

struct TDocumentLine;
struct TDocumentSums;
struct TVatRateRow;
namespace table {
class Table;
}

// Recalculates a document stored in a head table (R_ID, R_DatumDruck,
// R_DatumErstell, the R_Netto*/R_Mwst*/R_Brutto sums) and its line table
// (S_ID, S_Ref, S_PosNr, S_PosArt, S_MwstKz and the line amounts): changed
// lines are posted, the head is left in edit state for the caller to post.
// The offer line table "AngSatz.DB" also gets the offer calculation sums.
// Returns the sums written.
TDocumentSums RecalcDocumentTables(table::Table& lines, table::Table& head,
                                   const std::vector<TVatRateRow>& vatRates, TDateTime today,
                                   bool withRates);

// The same for the lines stored in lineTable of the database under
// databaseName: they are read through one statement on the document's
// index instead of a cursor, and only the lines whose amounts change are
// written (through a cursor of their own).
TDocumentSums RecalcStoredDocument(const QString& databaseName, const QString& lineTable,
                                   table::Table& head, const std::vector<TVatRateRow>& vatRates,
                                   TDateTime today, bool withRates);

// Writes a line's computed amounts (and an offer line's calculation values)
// into the fields the line table has; the table is in edit or insert state.
void WriteLineAmounts(table::Table& lines, const TDocumentLine& line, bool isOffer);
