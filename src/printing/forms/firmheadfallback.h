#pragma once

namespace report {
class Report;
}

// No paper leaves the office without the name of the firm it comes from. A
// head that prints the company's list heading ("Listenkopf") prints the
// firm's name in its place while that heading is empty. A paper headed by the
// letterhead ("Kopfzeile Faktura/Berichte") does the same while the
// letterhead is empty and no sender line it shows names the firm either, as
// in a new firm whose company texts are still blank.
void NameFirmWhereHeadIsEmpty(report::Report& rep);
