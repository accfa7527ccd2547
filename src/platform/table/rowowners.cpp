#include "platform/table/rowowners.h"

#include "platform/table/values.h"

namespace table {

namespace {

std::vector<RowOwner>& owners() {
    static std::vector<RowOwner> all;
    return all;
}

quint64 g_generation = 1;

bool sameName(const QString& a, const QString& b) {
    return physicalName(a).compare(physicalName(b), Qt::CaseInsensitive) == 0;
}

} // namespace

void addRowOwner(RowOwner owner) {
    ++g_generation;
    for (RowOwner& known : owners())
        if (sameName(known.detail, owner.detail) && sameName(known.master, owner.master) &&
            known.detailField.compare(owner.detailField, Qt::CaseInsensitive) == 0) {
            known = std::move(owner);
            return;
        }
    owners().push_back(std::move(owner));
}

void clearRowOwners() {
    ++g_generation;
    owners().clear();
}

const std::vector<RowOwner>& rowOwners() {
    return owners();
}

quint64 rowOwnersGeneration() {
    return g_generation;
}

} // namespace table
