/*
 * Keeps a process-wide list of row owners and a second list of those added as chosen-record
 * owners, each in a function-local static. An added owner replaces one with the same detail table,
 * master table and detail field; the master field is not compared. Every add or clear raises a
 * generation counter, so readers can tell when either list changed.
 */
#include "platform/table/rowowners.h"

#include "platform/table/chosenrecords.h"
#include "platform/table/values.h"

namespace table {

namespace {

std::vector<RowOwner>& owners() {
    static std::vector<RowOwner> all;
    return all;
}

std::vector<RowOwner>& chosen() {
    static std::vector<RowOwner> all;
    return all;
}

quint64 g_generation = 1;

bool sameOwner(const RowOwner& a, const RowOwner& b) {
    return samePhysicalTable(a.detail, b.detail) && samePhysicalTable(a.master, b.master) &&
           a.detailField.compare(b.detailField, Qt::CaseInsensitive) == 0;
}

// Replacing in place keeps the owner's position, so the list order stays that of the first
// additions.
void replaceOrAdd(std::vector<RowOwner>& list, RowOwner owner) {
    for (RowOwner& known : list)
        if (sameOwner(known, owner)) {
            known = std::move(owner);
            return;
        }
    list.push_back(std::move(owner));
}

} // namespace

void addRowOwner(RowOwner owner) {
    ++g_generation;
    // An owner added again plainly no longer names a chosen record.
    std::erase_if(chosen(), [&](const RowOwner& known) { return sameOwner(known, owner); });
    replaceOrAdd(owners(), std::move(owner));
}

void addChosenRecordOwner(RowOwner owner) {
    // Passes a copy because `owner` is moved afterwards; running first also drops any earlier
    // chosen entry before the new one is added.
    addRowOwner(owner);
    replaceOrAdd(chosen(), std::move(owner));
}

const std::vector<RowOwner>& chosenRecordOwners() {
    return chosen();
}

void clearRowOwners() {
    ++g_generation;
    owners().clear();
    chosen().clear();
}

const std::vector<RowOwner>& rowOwners() {
    return owners();
}

quint64 rowOwnersGeneration() {
    return g_generation;
}

} // namespace table
