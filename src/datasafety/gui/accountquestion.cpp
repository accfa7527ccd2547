/*
 * Runs a modal input box preset to "0" and returns the trimmed text as an int; a cancel, or text
 * that is not a whole number, gives 0.
 */
#include "datasafety/gui/accountquestion.h"

#include "platform/widgets/screenfit.h"

#include <QInputDialog>

using namespace Qt::StringLiterals;

int AskAccountNumber(QWidget* parent, const QString& prompt) {
    QInputDialog dialog(parent);
    dialog.setWindowTitle(u"Bitte fehlende Kontonummer ergänzen"_s);
    dialog.setLabelText(prompt);
    dialog.setTextValue(u"0"_s);
    widgets::FitCaption(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    bool ok = false;
    const int value = dialog.textValue().trimmed().toInt(&ok);
    return ok ? value : 0;
}
