#pragma once

#include <QString>
#include <QStringList>

namespace table {
class Table;
}

// An invoice or credit note is booked (bit 1 of R_Buchung) with the amounts
// it prints. From then on its lines change only where a workstation books
// it again around its editor ("Editor" in the list: the effects taken back
// before, booked again after); a line stored from anywhere else would make
// the paper the customer holds differ from what was booked and handed to
// the open items. Nor is a paper booked while another workstation holds one
// of its lines in edit: that line would be stored into it afterwards.

// The two kinds of paper: their head table and how the user names them.
struct BookedPaperKind {
    QString headTable; // "Rechkopf.DB"
    QString noun;      // "Rechnung"
    QString list;      // the list whose "Editor" books the paper again: "Rechnungen"
    QString nouns;     // the plural of noun: "Rechnungen"
    QString lineTable; // "RechSatz.DB"
};
const BookedPaperKind& InvoicePaper();
const BookedPaperKind& CreditNotePaper();

// While one lives, this workstation books the paper headId of headTable
// again around its editor: its lines may be stored and deleted. Scopes nest.
// Other workstations are kept off the paper meanwhile by its hold
// (HeldPaper), not by this mark.
class RebookingPaper {
public:
    RebookingPaper(const QString& headTable, int headId);
    ~RebookingPaper();
    RebookingPaper(const RebookingPaper&) = delete;
    RebookingPaper& operator=(const RebookingPaper&) = delete;

private:
    QString m_headTable;
    int m_headId;
};
bool RebookedHere(const QString& headTable, int headId);

// What a print run says of the papers it booked and then did not print (the
// PDF file not chosen, the print cancelled or failed), so that the user
// prints them again: their numbers, and that they stay marked for "Drucken"
// or are to be marked again. Empty for none.
QString BookedNotPrintedText(const BookedPaperKind& kind, const QStringList& numbers,
                             bool stayMarked);

// The refusal of a line stored into (or deleted from) the booked paper nr.
QString BookedPaperLineText(const BookedPaperKind& kind, const QString& nr, bool deleting);

// Raises RefusedInput with BookedPaperLineText when the head of the current
// line (S_Ref), as it is stored now, is booked and this workstation does not
// book it again; a stored line whose texts (S_Text, S_Kurztext) alone change
// passes, for they are no amounts. Called inside the line's write
// transaction, so that a booking at another workstation is either seen or
// waits for the write.
void RefuseLineOfBookedPaper(table::Table& line, const BookedPaperKind& kind, bool deleting);

// Raises DbError naming the paper nr (and who holds the line) when another
// workstation holds one of the lines of the head headId in lineTable (of
// the client's database) in edit. Called in the booking's transaction,
// before anything is written.
void RequirePaperLinesFree(const QString& lineTable, const BookedPaperKind& kind, const QString& nr,
                           int headId);
