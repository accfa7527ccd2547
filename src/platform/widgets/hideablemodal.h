#pragma once

#include <QMetaObject>
#include <QPointer>

class QDialog;

namespace widgets {

// Shows the dialog application-modal until it is done and returns its
// result, as exec() does, but through an event loop of its own: the dialog
// may go out of sight meanwhile (an editor taking its place) without that
// ending it, as hiding a dialog that exec() runs would.
int RunHideableModal(QDialog& dialog);

// While one lives, the dialog run by RunHideableModal is hidden; it shows
// again where it was, and active, when the scope ends, unless it was done
// meanwhile.
class OutOfSight {
public:
    explicit OutOfSight(QDialog& dialog);
    ~OutOfSight();
    OutOfSight(const OutOfSight&) = delete;
    OutOfSight& operator=(const OutOfSight&) = delete;

private:
    QPointer<QDialog> m_dialog;
    bool m_wasVisible = false;
    bool m_done = false;
    QMetaObject::Connection m_finished;
};

} // namespace widgets
