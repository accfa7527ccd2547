#pragma once

namespace report {
class Report;
}

// A paper whose head prints the company's list heading ("Listenkopf") prints
// the firm's name in its place while that heading is empty, so that no list
// leaves the office without the name of the firm it comes from.
void NameFirmWhereListHeadIsEmpty(report::Report& rep);
