/*
 * Runs a dialog application-modal in its own event loop, which only the dialog's finished signal
 * quits, so hiding it does not end it; OutOfSight hides such a dialog for a scope and shows it
 * again afterwards.
 */
#include "platform/widgets/hideablemodal.h"

#include <QDialog>
#include <QEventLoop>

namespace widgets {

int RunHideableModal(QDialog& dialog) {
    dialog.setWindowModality(Qt::ApplicationModal);
    // Cleared first, so the value returned comes from this run's done().
    dialog.setResult(0);
    // done() hides the dialog and says it is finished; hiding alone does not.
    QEventLoop loop;
    QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    dialog.show();
    if (dialog.isVisible())
        loop.exec(QEventLoop::DialogExec);
    return dialog.result();
}

OutOfSight::OutOfSight(QDialog& dialog) : m_dialog(&dialog), m_wasVisible(dialog.isVisible()) {
    m_finished = QObject::connect(&dialog, &QDialog::finished, [this] { m_done = true; });
    if (m_wasVisible)
        dialog.hide();
}

OutOfSight::~OutOfSight() {
    QObject::disconnect(m_finished);
    // Shows nothing again if the dialog was deleted, was already hidden, or finished while hidden.
    if (!m_dialog || !m_wasVisible || m_done)
        return;
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
}

} // namespace widgets
