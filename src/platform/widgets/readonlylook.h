#pragma once

#include <QString>

class QLineEdit;
class QWidget;

namespace widgets {

// A field the user never types into looks it: the background of a disabled
// field and no text cursor (an arrow, or a pointing hand where a double-click
// sets the value). howSet, when given, becomes its tool tip and says how the
// value is set ("Doppelklick: Kunde wählen").
void ShowAsReadOnly(QLineEdit& edit, const QString& howSet = {});

// A data field that cannot be changed now (the table is read-only, the user
// lacks the right) looks it as long as it cannot: its background is that of
// a disabled field; the look it had comes back when it can be changed again.
void ShowReadOnlyState(QWidget& field, bool readOnly);

} // namespace widgets
