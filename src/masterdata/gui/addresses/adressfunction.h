#pragma once

#include "core/rights/functionright.h"

// The rights function of the address book, the mailing and its mail access:
// "Adressen-Verwaltung".
inline constexpr int kAdressFunction = 62;

// A mailing hands the marked addresses on as a letter does: whoever may
// print or export them may send it, and its notes in the addresses'
// protocols and the marks it takes back are written on its behalf.
inline constexpr FunctionRight kMailingRight{kAdressFunction, quint8(rbPrint | rbExport)};
