#pragma once

// The rights function of the address book, the mailing and its mail access:
// "Adressen-Verwaltung".
inline constexpr int kAdressFunction = 62;
