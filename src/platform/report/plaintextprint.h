#pragma once

class QFont;
class QPrinter;
class QString;

namespace report {

// Prints a text of fixed-pitch columns (a list laid out with blanks) line by
// line as it stands, none wrapped: the font is made as small as the widest
// line needs to fit the page's width between margins of 2 cm, so that no
// column is cut off at the paper's edge. The font's size stays where the
// lines fit already.
void PrintColumnText(const QString& text, const QFont& font, QPrinter& printer);

} // namespace report
