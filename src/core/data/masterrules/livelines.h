#pragma once

#include "core/data/recordrules.h"

#include <QSet>
#include <QString>
#include <functional>
#include <vector>

// The lines of papers that are still to be worked: those of papers not
// printed yet, and those of customers' orders not yet delivered in full,
// from which delivery notes and invoices are still copied. They follow the
// activity or the article they name by number ("Art./Lst-Nr."); printed
// papers keep the number printed on them.

struct PaperLines {
    const char* file;    // "RechSatz.DB"
    const char* shownIn; // the shared object showing them: "TabRechSatz"
    const char* what;    // the message list's line after them: ":Rechnungspositionen"
    // The keys (R_ID) of the heads whose lines are still to be worked, read at once.
    std::function<QSet<int>()> liveHeads;
};
const std::vector<PaperLines>& LivePaperLines();

// The customers' orders not printed yet or with a line not yet delivered
// in full (their keys).
QSet<int> LiveOrderIds();

// A test of the rows whose refField holds one of the keys that `keys`
// reads, made for one pass over the rows: the keys are read once, when the
// first row is asked.
std::function<RowTest()> RowsReferringTo(const char* refField, std::function<QSet<int>()> keys);
