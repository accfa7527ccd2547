#pragma once

#include <QString>

// The three dunning-letter templates ("Mahnung1.rtf" to "Mahnung3.rtf") an
// installation ships in the letter directory of its template client, so that
// every client made from it can write dunning letters at once. Their markers
// are those of the dunning letters: the customer's salutation opens them and
// the firm's bank line closes them; the address comes from the print form.
QString DunningTemplateText(int level);
// Writes the templates the directory lacks and renews the ones it still holds
// as an earlier version shipped them (a firm's own stay as they are); gives
// how many were written. An error names the file.
int EnsureDunningTemplates(const QString& wordDir);
// Only the renewal: a template byte for byte as an earlier version shipped it
// takes the current text; every other file, and a missing one, stays as it is.
int RenewShippedDunningTemplates(const QString& wordDir);
