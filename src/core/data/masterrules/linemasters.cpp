/*
 * MasterOfLine finds a line's master from its kind, falling back to its origin for free lines;
 * LinesNaming builds the test that selects one master's lines.
 */
#include "core/data/masterrules/linemasters.h"

using namespace linecodes;

LineMaster MasterOfLine(int posTyp, int origin) {
    switch (posTyp) {
    case ArticleLine:
        return LineMaster::Article;
    case ActivityLine:
        return LineMaster::Activity;
    case FreeLine:
        if (origin == FromArticle)
            return LineMaster::Article;
        if (origin == FromActivity)
            return LineMaster::Activity;
        return LineMaster::None;
    default:
        return LineMaster::None;
    }
}

int KindOfLines(LineMaster master) {
    // None maps to ActivityLine, as Activity does.
    return master == LineMaster::Article ? ArticleLine : ActivityLine;
}

RowKind LinesNaming(LineMaster master) {
    RowKind kind{QStringLiteral("S_PosTyp"), {KindOfLines(master)}, FreeLine};
    kind.freeKind = FreeLine;
    kind.originField = QStringLiteral("S_Origin");
    // The origin chosen is the one MasterOfLine maps to this master.
    kind.origins = {master == LineMaster::Article ? FromArticle : FromActivity};
    return kind;
}
