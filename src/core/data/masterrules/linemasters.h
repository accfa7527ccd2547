#pragma once

#include "core/data/masterrules/masterfields.h"

// A paper's line names an activity or an article by "Art./Lst-Nr."
// (S_SrcNr) and for good by its key (S_MatID); its kind (S_PosTyp) says
// which. The open items' lines keep no kind, only what they were made from
// (S_Origin): a line taken over from an open item comes as a free line with
// that origin, which then says which.
enum class LineMaster { None, Article, Activity };

// A line's kinds (S_PosTyp) and what it was made from (S_Origin).
namespace linecodes {
constexpr int ArticleLine = 0;
constexpr int ActivityLine = 1;
constexpr int FreeLine = 4;
constexpr int FromArticle = 3;
constexpr int FromActivity = 8;
constexpr int FromService = 13;
} // namespace linecodes

// The master a line of kind posTyp (4 where it has none) and origin names.
LineMaster MasterOfLine(int posTyp, int origin);

// The kind of the lines of an article or an activity.
int KindOfLines(LineMaster master);

// The lines that name an article or an activity, as a test over a line
// table's rows (S_PosTyp, S_Origin), for the map of the fields that name a master.
RowKind LinesNaming(LineMaster master);
