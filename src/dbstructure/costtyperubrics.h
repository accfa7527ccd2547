#pragma once

#include <memory>

namespace table {
class Database;
}

namespace dbstructure {

// Brings a client's cost types into the four rubrics of its rubric table, so
// that each can be edited again (the rules refuse a rubric outside 1 to 4):
// a cost type with no rubric or one outside 1 to 4 (an earlier template
// shipped 5 and 6) moves to rubric 4, and every cost type takes the name its
// rubric has in the rubric table. One log line names the moved cost types.
// All or nothing; repeated, it finds nothing more. The cost types moved.
int MoveCostTypesIntoRubrics(const std::shared_ptr<table::Database>& db);

} // namespace dbstructure
