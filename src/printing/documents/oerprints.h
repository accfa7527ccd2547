#pragma once

#include <QString>

class QWidget;

// The prints of the open incoming invoices. The list and the statement take
// their rows from the filter expression the caller passes (the filter
// language of the tables, never SQL text); every print reads on cursors of
// its own, so nothing is written and no cursor of a window moves. A call
// while the same print is open does nothing.

// 42000: the invoices of filter (empty: all) in the order of the data
// module's open-incoming-invoice index (key order when it has none);
// rangeText prints under the title, a non-empty title replaces
// "Rechnungsliste (Eingang)". The totals add what the amount columns printed.
void PrintOerListe(bool preview, const QString& filter, const QString& title,
                   const QString& rangeText, const QString& layoutFile, QWidget* parent = nullptr);
// 43000: the payments of the data module's current open incoming invoice,
// with its stored paid and open sums.
void PrintOerZahlungen(bool preview, const QString& layoutFile, QWidget* parent = nullptr);
// 44000: the statement of the current invoice's supplier: the invoices of
// filter by date and number. rangeText is not printed.
void PrintOerKonto(bool preview, const QString& filter, const QString& rangeText,
                   const QString& layoutFile, QWidget* parent = nullptr);
