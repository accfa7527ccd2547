#pragma once

// Working time booked into the cost sums before a time record without a
// cost type was booked under the labour cost type: such entries of cost type
// 0 counted as stock, so the objects showed no costs for them.

struct LabourRebooking {
    int moved = 0;
    // Entries are left because the client has no cost type of rubric 1 yet.
    bool waitsForLabourKostart = false;
};

// Moves every cost entry of a time record that has no cost type to the
// labour cost type (the lowest-numbered cost type of rubric 1), the entry
// and the cost sums alike, in one transaction, and logs how
// many it moved. Nothing is left to move afterwards, so a second run changes
// nothing; without a cost type of rubric 1 nothing moves and it says so.
LabourRebooking RebookLabourWithoutKostart();
