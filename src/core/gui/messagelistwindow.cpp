/*
 * TF_Mess is a small list window with a sunken status panel below it, and MessageListWindowSink
 * owns at most one of them at a time. open creates the window, and close or the sink's destructor
 * deletes it again. Every other call does nothing while no window is open, so callers may send
 * lines and statuses whether it is open or not.
 */
#include "core/gui/messagelistwindow.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

TF_Mess::TF_Mess(QWidget* parent) : QDialog(parent) {
    // It shows what a run does, for whatever window started it.
    setProperty("rightsClosureTransient", true);
    // The window's font is one point smaller than the default, but never below 6 points.
    QFont small = font();
    small.setPointSize(qMax(6, small.pointSize() - 1));
    setFont(small);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Liste = new QListWidget(this);
    Panel2 = new QLabel(this);
    Panel2->setFrameShape(QFrame::Panel);
    Panel2->setFrameShadow(QFrame::Sunken);
    layout->addWidget(Liste, 1);
    layout->addWidget(Panel2);
    resize(DesignedWidth, DesignedHeight);
}

MessageListWindowSink::~MessageListWindowSink() {
    delete m_window;
}

bool MessageListWindowSink::isOpen() const {
    return !m_window.isNull();
}

void MessageListWindowSink::open(const QString& caption, const QString& firstLine, int left,
                                 int top) {
    // A second open keeps the window already shown, with its caption and lines; the new caption
    // and first line are dropped.
    if (m_window)
        return;
    m_window = new TF_Mess;
    // The size before any setHeight or setWidth call, restored when the window closes.
    m_designedSize = m_window->size();
    m_window->move(left, top);
    m_window->setWindowTitle(caption);
    m_window->Liste->clear();
    m_window->Liste->addItem(firstLine);
    m_window->setModal(false);
    m_window->show();
}

void MessageListWindowSink::addLine(const QString& text) {
    if (!m_window)
        return;
    m_window->Liste->addItem(text);
    // Selecting the last row and scrolling keeps the newest line in view.
    m_window->Liste->setCurrentRow(m_window->Liste->count() - 1);
    m_window->Liste->scrollToBottom();
}

void MessageListWindowSink::setStatus(const QString& text) {
    if (m_window)
        m_window->Panel2->setText(text);
}

void MessageListWindowSink::setHeight(int value) {
    if (m_window)
        m_window->resize(m_window->width(), value);
}

void MessageListWindowSink::setWidth(int value) {
    if (m_window)
        m_window->resize(value, m_window->height());
}

void MessageListWindowSink::close() {
    if (!m_window)
        return;
    m_window->Liste->clear();
    m_window->resize(m_designedSize);
    m_window->close();
    // The pointer becomes null, so isOpen turns false and the next open builds a fresh window.
    delete m_window;
}
