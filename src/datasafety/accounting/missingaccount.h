#pragma once

#include <QString>
#include <functional>

// A booking handed to a bookkeeping program always carries an account: one
// whose account cannot be found is given one by the user for this transfer,
// or the transfer stops before anything is handed over. The DATEV export and
// the invoice exports to KHK and Lexware ask alike.

// "Bitte fehlende Kontonummer ergänzen" with the prompt: the number typed,
// 0 when the box is cancelled or the answer is no number.
using AccountQuestion = std::function<int(const QString& prompt)>;

// How a booking is named in the question and the message: its booking text,
// else "AR " (invoice), "GS " (credit note) or "ER " (any other kind) and its
// number.
QString BookingName(int satzart, const QString& buchtext, const QString& nr);

// The question's prompt for the account of the booking's partner: "Debitorenkonto
// zu " + booking, for incoming invoices "Kreditorenkonto zu " + booking.
QString PartnerAccountPrompt(int satzart, const QString& booking);

// The account when it is one (above 0), else the answer to the question
// (no question: none); 0 when no account was given, then the transfer stops
// with MissingAccountText.
int AccountOrAsk(int account, const AccountQuestion& ask, const QString& prompt);

// "Ungültige oder fehlende Kontonummer! : " + booking.
QString MissingAccountText(const QString& booking);
