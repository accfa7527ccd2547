/*
 * Names a booking for the account question and the error message, picks the prompt's account kind,
 * and settles an account number, either the booking's own or the user's answer.
 */
#include "datasafety/accounting/missingaccount.h"

#include "core/data/lookups/bookingaccounts.h"

using namespace Qt::StringLiterals;

namespace {
// Satzart codes named here; any other code is named as "ER".
constexpr int kSatzartRechnung = 0;
constexpr int kSatzartGutschrift = 2;
} // namespace

QString BookingName(int satzart, const QString& buchtext, const QString& nr) {
    if (!buchtext.isEmpty())
        return buchtext;
    const QString prefix = satzart == kSatzartRechnung     ? u"AR "_s
                           : satzart == kSatzartGutschrift ? u"GS "_s
                                                           : u"ER "_s;
    return prefix + nr;
}

QString PartnerAccountPrompt(int satzart, const QString& booking) {
    return (IsIncomingBooking(satzart) ? u"Kreditorenkonto zu "_s : u"Debitorenkonto zu "_s) +
           booking;
}

// A positive account is returned without asking. Without a question callback the result is 0, and
// an answer of 0 or below also yields 0. For example, account 0 with the answer -5 gives 0.
int AccountOrAsk(int account, const AccountQuestion& ask, const QString& prompt) {
    if (account > 0)
        return account;
    // A negative answer is no account number either.
    const int given = ask ? ask(prompt) : 0;
    return given > 0 ? given : 0;
}

QString MissingAccountText(const QString& booking) {
    return u"Ungültige oder fehlende Kontonummer!"_s + u" : "_s + booking;
}
