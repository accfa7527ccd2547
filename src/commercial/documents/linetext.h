#pragma once

#include <QString>

namespace table {
class Table;
}

// The two texts of a document line: the long text S_Text (plain or RTF),
// which the print forms print as "Bezeichnung", and the short text
// S_Kurztext, which the line grids show. A line that has only a short text
// (typed under the grid, a text line typed by hand) prints that.

// Whether a stored long text shows nothing: empty, blanks only, or RTF
// without a visible character.
bool LineTextIsBlank(const QString& stored);
// What a line prints as its description: the long text, or the short text
// when the long text shows nothing.
QString PrintedLineText(const QString& text, const QString& shortText);
// An empty long text (null or blanks) of the line takes the line's short
// text; the line must be in edit or insert state. Lines without the two
// fields are left alone. True when the text was filled.
bool FillEmptyLineText(table::Table& line);
// After the short text changed from `before`: a long text that is empty or
// still the plain copy of `before` takes the new short text, so a corrected
// short text reaches the paper; a long text of its own stays. The line must
// be in edit or insert state. True when the long text changed.
bool FollowShortText(table::Table& line, const QString& before);
