/*
 * Builds a document list's print-run panels on the form and drives them during a run. The
 * constructor creates the hidden counter label, the print panel (caption, copy line, cancel
 * button) and the pause panel. showCounter and showCopy set text and pump events so the form
 * repaints while a run blocks the thread. pause waits in a local event loop that ticks once a
 * second. The cancel flag set by the button stays set until startRun clears it, and once set,
 * pause returns at once.
 */
#include "commercial/gui/lists/doclistrunpanels.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

using namespace Qt::StringLiterals;

TDocListRunPanels::TDocListRunPanels(const QString& printCaption, QWidget& form) : QObject(&form) {
    lbCounter = new QLabel(&form);
    lbCounter->setObjectName(u"lbCounter"_s);
    lbCounter->hide();
    PanelPrint = panel(form, "PanelPrint", printCaption, lbCopy);
    lbCopy->setObjectName(u"lbCopy"_s);
    btnAbbruch = new QPushButton(u"Druck abbrechen"_s, PanelPrint);
    btnAbbruch->setObjectName(u"btnAbbruch"_s);
    // Only the flag is set here; pause adds its own connection to end a running wait.
    connect(btnAbbruch, &QPushButton::clicked, this, [this] { m_cancel = true; });
    PanelPrint->layout()->addWidget(btnAbbruch);
    PanelPause = panel(form, "PanelPause", u"Druckpause"_s, lbPause);
    lbPause->setObjectName(u"lbPause"_s);
}

QWidget* TDocListRunPanels::panel(QWidget& form, const char* name, const QString& caption,
                                  QLabel*& line) {
    auto* p = new QWidget(&form);
    p->setObjectName(QString::fromLatin1(name));
    auto* l = new QHBoxLayout(p);
    l->setContentsMargins(4, 2, 4, 2);
    l->addWidget(new QLabel(u"<b>"_s + caption + u"</b>"_s, p));
    line = new QLabel(p);
    l->addWidget(line, 1);
    p->hide();
    return p;
}

void TDocListRunPanels::showCounter(const QString& text, bool withPrintPanel) {
    lbCounter->setText(text);
    lbCounter->show();
    if (withPrintPanel)
        PanelPrint->show();
    // Without pumping events the labels would not repaint while the caller's loop keeps the thread
    // busy.
    QCoreApplication::processEvents();
}

void TDocListRunPanels::showCopy(const QString& text) {
    lbCopy->setText(text);
    QCoreApplication::processEvents();
}

void TDocListRunPanels::hide() {
    lbCounter->hide();
    PanelPrint->hide();
}

void TDocListRunPanels::pause(int seconds, bool cancellable) {
    if (seconds <= 0 || m_cancel)
        return;
    // A disabled button emits no click, so an uncancellable pause also cannot set the cancel flag.
    btnAbbruch->setEnabled(cancellable);
    int left = seconds;
    lbPause->setText(QString::number(left));
    PanelPause->show();
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(1000);
    // With seconds 3 the panel shows 3, then 2, 1 and 0, quitting on the third tick after about
    // three seconds.
    connect(&tick, &QTimer::timeout, &loop, [&] {
        lbPause->setText(QString::number(--left));
        if (left <= 0)
            loop.quit();
    });
    const QMetaObject::Connection cancel = connect(btnAbbruch, &QPushButton::clicked, &loop, [&] {
        if (cancellable)
            loop.quit();
    });
    tick.start();
    loop.exec();
    tick.stop();
    // The lambda captures locals by reference, so its connection is dropped before they go out of
    // scope.
    disconnect(cancel);
    PanelPause->hide();
    // Re-enabled so the print panel's button works again after an uncancellable pause.
    btnAbbruch->setEnabled(true);
}
