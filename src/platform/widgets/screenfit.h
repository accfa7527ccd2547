#pragma once

#include <QRect>
#include <QStringList>

class QInputDialog;
class QWidget;

namespace widgets {

// The room a window may take: the available geometry of its screen (the
// desktop without its task bar).
QRect ScreenRoom(const QWidget& window);

// Makes a top-level window fit that room, its frame counted: a minimum size
// or size larger than the room is cut to it and the window is moved inside.
// Pages that scroll and button rows that stay are the window's own business;
// this makes sure the user can reach every edge. Does nothing for a child.
void FitToScreen(QWidget& window);

// Fits the window at every showing, after a stored placement was restored:
// for windows that are not built on the table-form host.
void KeepOnScreen(QWidget& window);

// The width a top-level window needs for its whole caption in the title bar:
// the title in the bold face window managers use, beside the window icon and
// the three frame buttons.
int CaptionWidth(const QWidget& window);

// An input dialog's layout fixes its size, whatever minimum it is given: its
// label is widened so that the dialog is wide enough for its whole caption.
// Call after the caption and the label text are set.
void FitCaption(QInputDialog& dialog);

// What of a shown window lies off the room: "Fenster" for its frame, else
// "Inhalt" when its layout is squeezed below what it needs, and the texts of
// the buttons outside the room or outside the window (buttons inside a
// scrolling page count as reachable). Empty when everything fits.
QStringList OffScreenParts(const QWidget& window);

} // namespace widgets
