#pragma once

#include "platform/table/recordhold.h"

#include <QString>
#include <optional>

namespace table {
class Table;
}

struct BookedPaperKind;

// A paper (an invoice or credit note head) that this workstation works on
// longer than one edit, in its editor or while printing it: held in the
// shared lock registry, so that no other workstation edits, books again,
// prints, dates, hands over or deletes it meanwhile, and read again as it is
// stored. The hold goes with the object on every path, and with the
// workstation's session when the program ends in any other way.
class HeldPaper {
public:
    // Holds the current head of `head` and reads it again as stored: the
    // cursor stays on it and its lines follow. Raises DbError when another
    // workstation holds it ("Die Rechnung … kann jetzt nicht <doing>
    // werden." and who holds it) or when it is gone.
    HeldPaper(table::Table& head, const BookedPaperKind& kind, const QString& doing);

private:
    std::optional<table::RecordHold> m_hold;
};

// Raises DbError naming the paper and who holds it, as HeldPaper does, when
// another workstation holds the current head of head (in its editor,
// printing it): for a command that changes the paper without holding it.
void RequirePaperFree(table::Table& head, const BookedPaperKind& kind, const QString& doing);
