#pragma once
// Owners whose rows name a record chosen for them rather than the record
// they belong to: an object's emergency service, a tour's staff member.
// A pending row remembers which record its value found when it was set; at
// its post the value must still find that record. When another workstation
// deleted it, also when a new record took its number meanwhile, the row is
// refused with the owner's refusal and dropped, as after a delete here.

#include "platform/table/rowowners.h"

namespace table {

// Adds the owner as addRowOwner does, its rows naming a chosen record.
void addChosenRecordOwner(RowOwner owner);
// The owners added so; cleared with the others.
const std::vector<RowOwner>& chosenRecordOwners();

} // namespace table
