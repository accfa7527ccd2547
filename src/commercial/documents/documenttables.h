#pragma once

#include "commercial/documents/documentsums.h"
#include "core/values/datetimevalue.h"

#include <QString>
#include <memory>
#include <vector>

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

// The lines a run has just written into one document, keys and amounts in
// the order written, and the count of the connection's changes right after
// the last of them.
struct WrittenDocumentLines {
    QString lineTable;
    int headId = 0;
    std::vector<int> ids;
    std::vector<TDocumentLine> lines;
    qint64 changesAfter = 0;
};

struct DocumentLineFields;

// Reads the current record of a line table as the sums see it, its fields
// resolved once for a run that keeps the lines it writes.
class WrittenLineReader {
public:
    explicit WrittenLineReader(table::Table& lines);
    ~WrittenLineReader();
    WrittenLineReader(const WrittenLineReader&) = delete;
    WrittenLineReader& operator=(const WrittenLineReader&) = delete;
    // Adds the current record to `written`.
    void addCurrent(WrittenDocumentLines& written) const;

private:
    std::unique_ptr<DocumentLineFields> m_fields;
};

// While one lives, RecalcStoredDocument takes the lines of the written
// document over from `written` instead of reading them all again: only when the
// connection has written nothing since the last of them and the table holds
// exactly as many lines of the document, that is, when the run wrote every
// line the document has and none was changed after. Otherwise it reads them.
class SumsTakeWrittenLines {
public:
    explicit SumsTakeWrittenLines(WrittenDocumentLines* written);
    ~SumsTakeWrittenLines();
    SumsTakeWrittenLines(const SumsTakeWrittenLines&) = delete;
    SumsTakeWrittenLines& operator=(const SumsTakeWrittenLines&) = delete;

private:
    WrittenDocumentLines* m_outer;
};

// Writes a line's computed amounts (and an offer line's calculation values)
// into the fields the line table has; the table is in edit or insert state.
void WriteLineAmounts(table::Table& lines, const TDocumentLine& line, bool isOffer);
