#pragma once

#include <memory>

namespace table {
class Database;
}

// The stored month sums of the time records were once added from each
// record's hours rounded to the cent, so that six ten-minute tour visits
// made 1.02 hours in the sums and the payroll file, and then from hours
// times rate unrounded, so that those visits at 20.00 made 20.00 while their
// cost entries booked 19.98. Rebuilds every employee-month that has time
// records, in one transaction, and returns how many rows it wrote; a second
// run writes the same values again.
int RebuildStoredMonthSums(const std::shared_ptr<table::Database>& db);
