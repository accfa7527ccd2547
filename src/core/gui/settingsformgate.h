#pragma once

#include "core/rights/functionright.h"

#include <QList>

class QDialog;
class QPushButton;
class QWidget;

// A settings form (paths, FTP access, mail access) opens for whoever may
// look, and its values are stored only with `change`. Without that right its
// fields are read-only and look it, and its "OK" is greyed naming the right
// missing; a click that reaches "OK" anyway is refused by the form's rights
// gate. With it "OK" accepts the form. Whether the user may change the values:
// the form stores nothing when not.
bool GateSettingsForm(QDialog& form, QPushButton& ok, FunctionRight change,
                      const QList<QWidget*>& fields);
