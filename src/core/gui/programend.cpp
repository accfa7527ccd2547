#include "core/gui/programend.h"

#include "core/messages/messages.h"
#include "platform/widgets/dbedit.h"
#include "platform/widgets/pendingrows.h"
#include "platform/widgets/refusedentry.h"
#include "platform/widgets/userprompts.h"

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <utility>

namespace {

bool endsWithProgram(const QWidget& window, const QWidget& mainWindow) {
    if (&window == &mainWindow || !window.isWindow() || !window.isVisible())
        return false;
    switch (window.windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::Desktop:
        return false;
    default:
        return window.testAttribute(Qt::WA_QuitOnClose);
    }
}

// The next window to close: the modal one in front, else any other one not
// tried yet.
QWidget* nextWindow(const QWidget& mainWindow, const QList<QPointer<QWidget>>& tried) {
    const auto open = [&](QWidget* w) {
        return w && !tried.contains(w) && endsWithProgram(*w, mainWindow);
    };
    if (QWidget* modal = QApplication::activeModalWidget(); open(modal))
        return modal;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (open(w))
            return w;
    return nullptr;
}

// The program's messages while a window is settled: errors and information
// are held, to be named in the question or shown afterwards; questions are
// asked as ever, and counted.
class HeldBoxes : public MessagePresenter {
public:
    HeldBoxes() : m_previous(SetMessagePresenter(this)) {}
    ~HeldBoxes() override { SetMessagePresenter(m_previous); }
    HeldBoxes(const HeldBoxes&) = delete;
    HeldBoxes& operator=(const HeldBoxes&) = delete;

    bool show(Kind kind, const QString& text, int x, int y) override {
        if (kind == Kind::Question || kind == Kind::Warning) {
            ++m_questions;
            return m_previous && m_previous->show(kind, text, x, y);
        }
        m_held.append({kind, text});
        return false;
    }
    Answer askYesNoCancel(const QString& text) override {
        ++m_questions;
        return m_previous ? m_previous->askYesNoCancel(text) : Answer::No;
    }

    QStringList texts() const {
        QStringList texts;
        for (const auto& [kind, text] : m_held)
            texts.append(text);
        return texts;
    }
    int questionsAsked() const { return m_questions; }
    // Shows what was held as it would have been shown.
    void tell() {
        for (const auto& [kind, text] : std::exchange(m_held, {}))
            if (m_previous)
                m_previous->show(kind, text, -1, -1);
    }

private:
    MessagePresenter* m_previous;
    QList<std::pair<Kind, QString>> m_held;
    int m_questions = 0;
};

// What settling one window came to.
struct Settling {
    bool settled = false;
    QStringList refusals; // what its rules said while it was settled
    bool asked = false;   // it asked the user something on the way
};

Settling settle(QWidget& window, const WayOut& way) {
    HeldBoxes boxes;
    widgets::HeldPrompts prompts;
    Settling result;
    if (way.closesWindows) {
        const QPointer<QWidget> alive(&window);
        window.close();
        result.settled = !alive || !alive->isVisible();
    } else {
        // The window stays; what its close would store is stored, its own
        // record included, so that a refusal is its own and not the switch's.
        result.settled = widgets::ReadyToClose(window) && widgets::guarded(&window, [&] {
                             widgets::StorePendingRows(widgets::ShownPendingRows(window));
                         });
    }
    result.asked = boxes.questionsAsked() + prompts.questionsAsked() > 0;
    if (result.settled) {
        // What the window said on its way (a row dropped with its master,
        // say) is shown as ever; the program's own messages the kit held go
        // to the boxes held here first.
        prompts.tell(nullptr);
        boxes.tell();
        return result;
    }
    result.refusals = prompts.texts() + boxes.texts();
    // Named in the question, and kept by the log as a told refusal is.
    prompts.keepErrors();
    return result;
}

// Asks whether to go on without what the window could not store; true for
// "Ja".
bool goOnWithout(const QWidget& window, const Settling& settling, const WayOut& way) {
    const QString title = window.windowTitle().isEmpty()
                              ? QStringLiteral("Ein Fenster")
                              : QStringLiteral("Das Fenster „%1“").arg(window.windowTitle());
    const QString what =
        settling.refusals.isEmpty()
            ? QString(title + QStringLiteral(" hält, was Sie eingegeben haben, und kann es "
                                             "nicht speichern."))
            : QString(title +
                      QStringLiteral(" kann nicht speichern, was Sie eingegeben haben:\r\r") +
                      settling.refusals.join(u'\r'));
    return AskYesNo(what + QStringLiteral("\r\r") + way.goOn +
                    QStringLiteral("\rNein: zurück zum Fenster, um die Eingabe zu berichtigen."));
}

// The window comes to the front with the box that holds what was refused,
// or else the one that had the focus; once the way out has given back what
// it held (a client switch disables the windows while it asks).
void backTo(QWidget& window) {
    const QPointer<QWidget> refused = widgets::DbEdit::lastRefusal().data();
    QPointer<QWidget> box =
        refused && refused->window() == &window ? refused : QPointer<QWidget>(window.focusWidget());
    window.raise();
    window.activateWindow();
    QTimer::singleShot(0, &window, [w = QPointer<QWidget>(&window), box] {
        if (!w || !w->isVisible())
            return;
        w->activateWindow();
        if (box && box->isEnabled())
            box->setFocus(Qt::OtherFocusReason);
    });
}

} // namespace

WayOut ProgramEndWay() {
    return {true, QStringLiteral("Programm beenden und die Eingabe verwerfen?")};
}

bool SettleEveryOtherWindow(const QWidget& mainWindow, const WayOut& way) {
    QList<QPointer<QWidget>> tried;
    while (QWidget* window = nextWindow(mainWindow, tried)) {
        tried.append(window);
        const QPointer<QWidget> alive(window);
        const Settling settling = settle(*window, way);
        if (settling.settled || !alive)
            continue;
        // The user called the window's own question off: back to it.
        const bool calledOff = settling.asked && settling.refusals.isEmpty();
        if (calledOff || !goOnWithout(*alive, settling, way)) {
            if (alive)
                backTo(*alive);
            return false;
        }
        if (!alive)
            continue;
        widgets::guarded(alive, [&] {
            widgets::DiscardTypedInput(*alive);
            widgets::DropPendingRows(widgets::ShownPendingRows(*alive));
        });
        if (alive && way.closesWindows)
            alive->hide();
    }
    return true;
}

void CloseEveryOtherWindow(const QWidget& mainWindow) {
    // Each window is asked once: one that refuses goes by force, so the loop
    // ends whatever the windows answer.
    QList<QPointer<QWidget>> tried;
    while (QWidget* window = nextWindow(mainWindow, tried)) {
        tried.append(window);
        const QPointer<QWidget> alive(window);
        window->close();
        if (!alive || !alive->isVisible())
            continue;
        // What it holds typed goes too: no box writes it once hidden.
        widgets::guarded(alive, [&] {
            widgets::DiscardTypedInput(*alive);
            widgets::DropPendingRows(widgets::ShownPendingRows(*alive));
        });
        if (alive)
            alive->hide();
    }
}

void QuitEventLoop() {
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(0);
}
