/*
 * Implements the modal run window: the constructor only builds the labels, the progress bar and
 * the two buttons, and the work starts from the event loop once the window is first shown. While
 * it works, the run calls poll to let the window repaint and handle the cancel button. The window
 * grows whenever a layout request shows that its texts need more height. Escape and the close box
 * are ignored until the work has returned; then only the close button remains.
 */
#include "datasafety/gui/runwindow.h"

#include "core/messages/messages.h"
#include "platform/errors.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
// At most one event pass per 40 ms: a run that polls once per record over 1000 records in 200 ms
// gets about 5 passes instead of 1000.
constexpr qint64 kPollMs = 40;
} // namespace

TF_RunWindow::TF_RunWindow(const QString& caption, std::function<void()> work,
                           std::function<void()> cancel, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_work(std::move(work)) {
    setWindowTitle(caption);
    setMinimumWidth(460);
    Label3 = new QLabel(this);
    Label3->setObjectName(u"Label3"_s);
    Label3->setWordWrap(true);
    Label1 = new QLabel(this);
    Label1->setObjectName(u"Label1"_s);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label2 = new QLabel(this);
    Label2->setObjectName(u"Label2"_s);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(u"ProgressBar1"_s);
    // Range 0..1 at value 0 shows an empty bar; a 0..0 range would show the busy indicator
    // instead.
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
    btnCancel = new QPushButton(u"A&bbruch"_s, this);
    btnCancel->setObjectName(u"btnCancel"_s);
    btnClose = new QPushButton(u"&Schließen"_s, this);
    btnClose->setObjectName(u"btnClose"_s);
    // The close button replaces cancel only when the work is over (see start).
    btnClose->setVisible(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label3);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addWidget(ProgressBar1);
    layout->addLayout(buttons);

    // The cancel callback only runs while the work is inside poll, since only then are clicks
    // handled.
    connect(btnCancel, &QPushButton::clicked, this, [cancel = std::move(cancel)] { cancel(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

bool TF_RunWindow::event(QEvent* event) {
    // The base class handles the event first, so the layout is already updated when fitHeight
    // measures it.
    const bool handled = QDialog::event(event);
    // A label's new text asks for a new layout; a wrapped one may need more
    // lines than the window has room for.
    if (event->type() == QEvent::LayoutRequest)
        fitHeight();
    return handled;
}

void TF_RunWindow::fitHeight() {
    QLayout* box = layout();
    if (!box)
        return;
    // A word-wrapped label makes the height depend on the width, so the current width is used;
    // otherwise the minimum height applies.
    const int needed = box->hasHeightForWidth() ? box->totalHeightForWidth(width())
                                                : box->totalMinimumSize().height();
    // The window only grows: a shorter text later leaves the height as it is.
    if (needed > height())
        resize(width(), needed);
}

void TF_RunWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // m_started keeps a later show, after hiding, from running the work a second time.
    if (m_started)
        return;
    m_started = true;
    // The zero-delay timer lets the show finish and the window paint before the work holds the
    // event loop.
    QTimer::singleShot(0, this, &TF_RunWindow::start);
}

void TF_RunWindow::start() {
    // Until this start, m_sincePoll is invalid and poll processes events on its first call; from
    // here the first pass comes after 40 ms.
    m_sincePoll.start();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restore puts the cursor back on every way out of start, including an exception other than
    // Abort or DbError.
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    // Nothing may leave a slot of the event loop: what the run did not
    // report itself is shown here.
    try {
        m_work();
    } catch (const Abort&) {
    } catch (const DbError& error) {
        ShowError(error.message());
    }
    // Reached also after Abort or DbError: from here reject closes the window and Close is the
    // default button.
    m_finished = true;
    btnCancel->setVisible(false);
    btnClose->setVisible(true);
    btnClose->setDefault(true);
    btnClose->setFocus();
}

void TF_RunWindow::poll() {
    if (m_sincePoll.isValid() && m_sincePoll.elapsed() < kPollMs)
        return;
    m_sincePoll.restart();
    QApplication::processEvents();
}

void TF_RunWindow::setProgressMaximum(int maximum) {
    // A maximum of 0 or below becomes 1: both 0 and -5 give the range 0..1.
    ProgressBar1->setRange(0, std::max(1, maximum));
}

void TF_RunWindow::reject() {
    // While the work runs, Escape and the close box do nothing.
    if (m_finished)
        QDialog::reject();
}
