#include "core/gui/settingsformgate.h"

#include "core/gui/rightsgate.h"
#include "platform/widgets/readonlylook.h"

#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

bool GateSettingsForm(QDialog& form, QPushButton& ok, FunctionRight change,
                      const QList<QWidget*>& fields) {
    const bool mayChange = Holds(change);
    RightsGate::of(form).button(
        &ok, change, [&form] { form.accept(); }, RightsGate::Absent::Grey);
    if (mayChange)
        return true;
    for (QWidget* field : fields) {
        if (auto* edit = qobject_cast<QLineEdit*>(field))
            edit->setReadOnly(true);
        else if (auto* text = qobject_cast<QPlainTextEdit*>(field))
            text->setReadOnly(true);
        else
            // A switch has no read-only state of its own.
            field->setEnabled(false);
        widgets::ShowReadOnlyState(*field, true);
    }
    return false;
}
