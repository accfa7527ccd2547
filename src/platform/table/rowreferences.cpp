/*
 * Holds the process-wide list of row references in a function-local static. An addition whose
 * table (by samePhysicalTable) and field (ignoring case) match a known one replaces it in place.
 * Every add or clear raises the generation counter, so holders of the list notice the change.
 */
#include "platform/table/rowreferences.h"

#include "platform/table/values.h"

namespace table {

namespace {

std::vector<RowReference>& references() {
    static std::vector<RowReference> all;
    return all;
}

quint64 g_generation = 1;

} // namespace

void addRowReference(RowReference reference) {
    ++g_generation;
    for (RowReference& known : references())
        if (samePhysicalTable(known.table, reference.table) &&
            known.field.compare(reference.field, Qt::CaseInsensitive) == 0) {
            known = std::move(reference);
            return;
        }
    references().push_back(std::move(reference));
}

void clearRowReferences() {
    ++g_generation;
    references().clear();
}

const std::vector<RowReference>& rowReferences() {
    return references();
}

quint64 rowReferencesGeneration() {
    return g_generation;
}

} // namespace table
