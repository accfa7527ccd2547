#include "platform/widgets/readonlylook.h"

#include <QLineEdit>
#include <QVariant>

namespace widgets {

void ShowAsReadOnly(QLineEdit& edit, const QString& howSet) {
    edit.setReadOnly(true);
    QPalette look = edit.palette();
    look.setColor(QPalette::Active, QPalette::Base,
                  look.color(QPalette::Disabled, QPalette::Window));
    look.setColor(QPalette::Inactive, QPalette::Base,
                  look.color(QPalette::Disabled, QPalette::Window));
    edit.setPalette(look);
    if (!howSet.isEmpty())
        edit.setToolTip(howSet);
    edit.setCursor(howSet.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

void ShowReadOnlyState(QWidget& field, bool readOnly) {
    static const char kOwnLook[] = "readOnlyStateOwnLook";
    const QVariant own = field.property(kOwnLook);
    if (readOnly == own.isValid())
        return;
    if (!readOnly) {
        field.setPalette(own.value<QPalette>());
        field.setProperty(kOwnLook, QVariant());
        return;
    }
    field.setProperty(kOwnLook, QVariant::fromValue(field.palette()));
    QPalette look = field.palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        look.setColor(group, QPalette::Base, look.color(QPalette::Disabled, QPalette::Window));
    field.setPalette(look);
}

} // namespace widgets
