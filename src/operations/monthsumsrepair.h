#pragma once

#include <memory>

namespace table {
class Database;
}

// The stored month sums of the time records were once added from each
// record's hours rounded to the cent, so that six ten-minute tour visits
// made 1.02 hours in the sums and the payroll file. Rebuilds every
// employee-month that has time records, in one transaction, and returns how
// many rows it wrote; a second run writes the same values again.
int RebuildStoredMonthSums(const std::shared_ptr<table::Database>& db);
