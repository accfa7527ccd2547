#pragma once

class QString;
class QWidget;

// The box "Bitte fehlende Kontonummer ergänzen" over parent with the prompt
// and the preset "0": the number typed, 0 when cancelled or no number. The
// DATEV export and the invoice exports to KHK and Lexware ask with it.
int AskAccountNumber(QWidget* parent, const QString& prompt);
