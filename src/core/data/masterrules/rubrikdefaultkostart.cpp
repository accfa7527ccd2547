/*
 * Holds the default cost type of each section in a shared array. LoadRubrikDefaultKostart fills it
 * from the cost-type table and GetRubrikDefaultKostart reads it, so every section reads 0 until a
 * load finds a cost type for it.
 */
#include "core/data/masterrules/rubrikdefaultkostart.h"

#include "core/data/datamodule.h"
#include "platform/errors.h"
#include "platform/table/table.h"

using namespace Qt::StringLiterals;

std::array<int, 3> RubrikDefaultKostart{};

int GetRubrikDefaultKostart(int rubrikNr) {
    // The section number becomes an index: section 3 reads slot 2.
    if (rubrikNr < 1 || rubrikNr > int(RubrikDefaultKostart.size()))
        throw DbError(u"Die Kostenrubrik %1 gibt es nicht."_s.arg(rubrikNr));
    return RubrikDefaultKostart[std::size_t(rubrikNr - 1)];
}

void LoadRubrikDefaultKostart(table::Table& kostart) {
    if (kostart.isEditing())
        return;
    std::array<int, 3> defaults{};
    std::array<bool, 3> found{};
    for (kostart.first(); !kostart.eof(); kostart.next()) {
        const int rubrik = kostart.field(u"A_RubrikNr"_s).asIntegerOr(0);
        if (rubrik < 1 || rubrik > 3)
            continue;
        const auto slot = std::size_t(rubrik - 1);
        // Only the first row of a section counts; later rows of that section are skipped.
        if (found[slot])
            continue;
        found[slot] = true;
        defaults[slot] = kostart.field(u"A_Nr"_s).asIntegerOr(0);
    }
    // The whole array is replaced, so a section without rows now reads 0.
    RubrikDefaultKostart = defaults;
}

void LoadRubrikDefaultKostart() {
    LoadRubrikDefaultKostart(DataModule1().TabKostart());
}
