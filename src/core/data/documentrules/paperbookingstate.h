#pragma once

// The bits of R_Buchung of an invoice or credit note that say whether its
// bookings (the customer's turnover and open amount, the object's revenue,
// the articles' turnover) stand.

// Booked with its final number and the amounts it prints.
inline constexpr int kPaperBookedBit = 1;
// Its bookings are taken back while a workstation books it again around its
// editor: set in the transaction that takes them back, cleared in the one
// that books them again. A paper that keeps it after the workstation is gone
// (killed, a power cut) stands without its bookings until they are booked
// again from what it stores.
inline constexpr int kPaperTakenBackBit = 32;

// Whether the paper's bookings stand now: booked and not taken back.
constexpr bool PaperBookingsStand(int buchung) {
    return (buchung & kPaperBookedBit) != 0 && (buchung & kPaperTakenBackBit) == 0;
}

// Whether the paper was booked, its bookings standing or taken back for now.
constexpr bool PaperWasBooked(int buchung) {
    return (buchung & (kPaperBookedBit | kPaperTakenBackBit)) != 0;
}
