#include "masterdata/dialogs/rtfeditor.h"

#include "core/datagui/rtfclipboardfiles.h"
#include "core/files/filedialogfilter.h"
#include "core/gui/previewrights.h"
#include "core/gui/rightsclosure.h"
#include "core/gui/rightsgate.h"
#include "core/messages/messagecatalog.h"
#include "core/messages/messages.h"
#include "core/rights/rightstexts.h"
#include "core/settings/settingsfiles.h"
#include "masterdata/dialogs/rtfeditoricons.h"
#include "platform/errors.h"
#include "platform/richtext/richtextclipboard.h"
#include "platform/widgets/userprompts.h"

#include <QActionGroup>
#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace {

RtfFileChooser& installedChooser() {
    static RtfFileChooser chooser;
    return chooser;
}

RtfPrinterChooser& installedPrinterChooser() {
    static RtfPrinterChooser chooser;
    return chooser;
}

// The function of the window the text belongs to: the window the editor is
// opened from (else the module window current now), or the nearest window
// that one was opened over; 0 when none has one.
int functionFrom(const QWidget* opener) {
    if (!opener)
        opener = CurrentModuleWindow();
    for (const QWidget* w = opener ? opener->window() : nullptr; w;
         w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
        if (const int function = WindowFunction(w); function > 0)
            return function;
    return 0;
}

// Printing the text is that window's print, as its previews' "Drucken" is;
// a window that names no print right prints with its function's.
std::optional<FunctionRight> printRightFrom(const QWidget* opener) {
    if (std::optional<FunctionRight> need = PreviewPrintRightOf(opener))
        return need;
    if (const int function = functionFrom(opener))
        return PrintRightOf(function);
    return std::nullopt;
}

// A text module is a file every user of the program finds in the text-module
// folder: writing one changes what the firm's letters and texts are made of,
// which is the window's "ändern", as for the text itself.
std::optional<FunctionRight> saveRightFrom(const QWidget* opener) {
    if (const int function = functionFrom(opener))
        return EditRightOf(function);
    return std::nullopt;
}

constexpr auto kLargeFlags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                             Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;

enum StyleProperty { Bold, Italic, Underline };

// A copy carries the editor's font: text typed without a font of its own
// shows in it, and a text module saved through the clipboard would
// otherwise come back in whatever font the reader of the copy assumes.
class TextEdit : public QTextEdit {
public:
    using QTextEdit::QTextEdit;

protected:
    QMimeData* createMimeDataFromSelection() const override {
        QTextDocument selection;
        selection.setDefaultFont(document()->defaultFont());
        QTextCursor(&selection).insertFragment(textCursor().selection());
        return richtext::mimeDataOfDocument(selection);
    }
};

class ShowAgain {
public:
    explicit ShowAgain(TRtfEditorBase& window) : m_window(window) {}
    ~ShowAgain() { m_window.showModal(); }
    ShowAgain(const ShowAgain&) = delete;
    ShowAgain& operator=(const ShowAgain&) = delete;

private:
    TRtfEditorBase& m_window;
};

// A click given again to the control it was aimed at: the focus goes where
// the window would have put it, then the press, and the release unless the
// button is still held (the release then comes from the user).
void giveClick(QPointer<QWidget> target, const QPoint& at, Qt::MouseButton button) {
    if (!target || !target->isVisible() || !target->isEnabled())
        return;
    target->window()->activateWindow();
    for (QWidget* w = target; w; w = w->parentWidget()) {
        if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus)) {
            w->setFocus(Qt::MouseFocusReason);
            break;
        }
        if (w->isWindow())
            break;
    }
    const QPointF local(at);
    const QPointF global(target->mapToGlobal(at));
    const Qt::KeyboardModifiers keys = QGuiApplication::keyboardModifiers();
    QMouseEvent press(QEvent::MouseButtonPress, local, global, button, button, keys);
    QCoreApplication::sendEvent(target, &press);
    if (!target || (QGuiApplication::mouseButtons() & button))
        return;
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, button, Qt::NoButton, keys);
    QCoreApplication::sendEvent(target, &release);
}

// A key that types, deletes or breaks a line: what a read-only text refuses.
bool writesText(const QKeyEvent& key) {
    if (key.matches(QKeySequence::Paste) || key.matches(QKeySequence::Cut) ||
        key.matches(QKeySequence::Undo) || key.matches(QKeySequence::Redo))
        return true;
    switch (key.key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
        return true;
    default:
        break;
    }
    const QString text = key.text();
    return !text.isEmpty() && text.at(0).isPrint() &&
           !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

} // namespace

RtfFileChooser SetRtfFileChooser(RtfFileChooser chooser) {
    RtfFileChooser previous = std::move(installedChooser());
    installedChooser() = std::move(chooser);
    return previous;
}

QString ForceRtfExtension(const QString& fileName) {
    const QFileInfo info(fileName);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot >= 0 && name.mid(dot).toUpper() == u".RTF")
        return fileName;
    const QString stem = dot >= 0 ? name.left(dot) : name;
    return fileName.left(fileName.size() - name.size()) + stem + u".rtf"_s;
}

namespace {

void setUpToolBar(QToolBar& bar) {
    bar.setObjectName(u"EditToolBar"_s);
    bar.setIconSize(QSize(20, 20));
    bar.setFloatable(false);
    bar.setMovable(false);
}

} // namespace

TRtfEditorBase::TRtfEditorBase(QWidget* parent, Qt::WindowFlags smallFlags)
    : QDialog(parent, smallFlags), m_smallFlags(smallFlags) {
    setWindowTitle(u"Texteditor"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_toolBar = new QToolBar(this);
    setUpToolBar(*m_toolBar);
    layout->addWidget(m_toolBar);
    using Icon = RtfEditorIcon;
    addButton("btnClose", u"Bearbeitung beenden"_s, int(Icon::Close),
              &TRtfEditorBase::btnCloseClick);
    addButton("btnSize", u"Editierfenster groß/klein"_s, int(Icon::Enlarge),
              &TRtfEditorBase::btnSizeClick);
    m_toolBar->addSeparator();
    addButton("btnLoad", u"Datei/Block laden"_s, int(Icon::Load),
              &TRtfEditorBase::Textbausteinladen1Click);
    QAction* save = addButton("btnSave", u"Datei/Block speichern"_s, int(Icon::Save),
                              &TRtfEditorBase::Textbausteinspeichern1Click);
    m_saveRight = saveRightFrom(parent);
    gateFileWrite(save, u"Datei/Block speichern"_s);
    QAction* print =
        addButton("btnPrint", u"Text drucken"_s, int(Icon::Print), &TRtfEditorBase::btnPrintClick);
    // The window's rights gate greys the button without the right (its
    // tooltip says which); the click checks it itself.
    m_printRight = printRightFrom(parent);
    if (m_printRight) {
        RightsGate::of(*this).declare(
            u"Text drucken"_s, *m_printRight, print, [this] { btnPrintClick(); },
            RightsGate::Absent::Grey);
    } else {
        print->setEnabled(false);
        print->setToolTip(LoadMessage(MsgNoFunctionRight));
    }
    m_toolBar->addSeparator();
    addButton("btnSelectfont", u"Schrift auswählen"_s, int(Icon::Font),
              &TRtfEditorBase::btnSelectfontClick);
    addButton("BoldButton", u"Fett"_s, int(Icon::Bold), &TRtfEditorBase::BoldButtonClick)
        ->setCheckable(true);
    addButton("ItalicButton", u"Kursiv"_s, int(Icon::Italic), &TRtfEditorBase::ItalicButtonClick)
        ->setCheckable(true);
    addButton("UnderlineButton", u"Unterstrichen"_s, int(Icon::Underline),
              &TRtfEditorBase::UnderlineButtonClick)
        ->setCheckable(true);
    m_toolBar->addSeparator();
    m_alignGroup = new QActionGroup(this);
    const struct {
        const char* name;
        const char16_t* hint;
        Icon icon;
        int tag;
    } aligns[] = {{"LeftAlign", u"linksbündig", Icon::AlignLeft, 0},
                  {"CenterAlign", u"zentriert", Icon::AlignCenter, 2},
                  {"RightAlign", u"rechtsbündig", Icon::AlignRight, 1}};
    for (const auto& a : aligns) {
        const int tag = a.tag;
        QAction* button = addButton(a.name, QString::fromUtf16(a.hint), int(a.icon),
                                    [this, tag] { AlignClick(tag); });
        button->setCheckable(true);
        m_alignGroup->addAction(button);
    }
    m_toolBar->addSeparator();
    addButton("CutButton", u"Auswahl löschen"_s, int(Icon::Cut), &TRtfEditorBase::CutButtonClick);
    addButton("CopyButton", u"Auswahl kopieren"_s, int(Icon::Copy),
              &TRtfEditorBase::CopyButtonClick);
    addButton("PasteButton", u"Zwischenablage einfügen"_s, int(Icon::Paste),
              &TRtfEditorBase::PasteButtonClick);
    m_toolBar->addSeparator();
    addButton("UndoButton", u"Widerrufen"_s, int(Icon::Undo), &TRtfEditorBase::UndoButtonClick);

    m_editor = new TextEdit(this);
    m_editor->setObjectName(u"Editor"_s);
    m_editor->setAcceptRichText(true);
    // Tab stops matter in these texts, so Tab types one.
    m_editor->setTabChangesFocus(false);
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette palette = m_editor->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
    palette.setColor(QPalette::Text, palette.color(QPalette::ToolTipText));
    m_editor->setPalette(palette);
    m_editor->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_editor, 1);

    m_popup = new QMenu(this);
    connect(m_editor, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        popupShowing();
        m_popup->exec(m_editor->viewport()->mapToGlobal(pos));
    });
    connect(m_editor, &QTextEdit::selectionChanged, this, &TRtfEditorBase::EditorSelectionChange);
    connect(m_editor, &QTextEdit::cursorPositionChanged, this,
            &TRtfEditorBase::EditorSelectionChange);
    connect(qApp, &QApplication::focusChanged, this, &TRtfEditorBase::editorFocusChanged);
    m_editor->installEventFilter(this);
    m_editor->viewport()->installEventFilter(this);
}

template <typename Handler>
QAction* TRtfEditorBase::addButton(const char* name, const QString& hint, int icon,
                                   Handler handler) {
    QAction* button = m_toolBar->addAction(RtfEditorIconOf(RtfEditorIcon(icon), *style()), hint);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(hint);
    if constexpr (std::is_member_function_pointer_v<Handler>)
        connect(button, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    else
        connect(button, &QAction::triggered, this, handler);
    return button;
}

QAction* TRtfEditorBase::action(const QString& name) const {
    for (QAction* a : m_toolBar->actions())
        if (a->objectName() == name)
            return a;
    return nullptr;
}

void TRtfEditorBase::addTextModuleItems() {
    m_popup->addAction(u"Textbaustein laden"_s, this, [this] { Textbausteinladen1Click(); })
        ->setObjectName(u"Textbausteinladen1"_s);
    QAction* save = m_popup->addAction(u"Textbaustein speichern"_s, this,
                                       [this] { Textbausteinspeichern1Click(); });
    save->setObjectName(u"Textbausteinspeichern1"_s);
    gateFileWrite(save, u"Textbaustein speichern"_s);
    m_popup->setToolTipsVisible(true);
    m_popup->addSeparator();
    // Only closes the menu.
    m_popup->addAction(u"Abbrechen"_s);
}

void TRtfEditorBase::gateFileWrite(QAction* control, const QString& name) {
    // The window's rights gate greys the entry without the right (its
    // tooltip says which); the save checks it itself wherever it is reached.
    if (m_saveRight) {
        RightsGate::of(*this).declare(
            name, *m_saveRight, control, [this] { Textbausteinspeichern1Click(); },
            RightsGate::Absent::Grey);
    } else {
        control->setEnabled(false);
        control->setToolTip(LoadMessage(MsgNoFunctionRight));
    }
}

bool TRtfEditorBase::maySaveFiles() const {
    return m_saveRight && Holds(*m_saveRight);
}

bool TRtfEditorBase::checkSaveRight() {
    if (!m_saveRight) {
        ShowInfo(LoadMessage(MsgNoFunctionRight));
        return false;
    }
    return CheckFunctionRight(*m_saveRight);
}

int TRtfEditorBase::runModal() {
    m_finished = false;
    m_clickTarget = nullptr;
    m_editor->setFocus();
    showModal();
    if (!m_finished) {
        // The input of the other windows is held back while the loop runs,
        // and only then, however it ends.
        struct Guard {
            explicit Guard(TRtfEditorBase& editor) : m_editor(editor) {
                m_editor.m_guarding = m_editor.m_overField;
                if (m_editor.m_guarding)
                    qApp->installEventFilter(&m_editor);
            }
            ~Guard() {
                if (m_editor.m_guarding)
                    qApp->removeEventFilter(&m_editor);
                m_editor.m_guarding = false;
            }
            Guard(const Guard&) = delete;
            Guard& operator=(const Guard&) = delete;
            TRtfEditorBase& m_editor;
        } guard(*this);
        QEventLoop loop;
        connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::DialogExec);
    }
    // The click that ended the editing acts on what the editing left, and
    // not at all when that was refused.
    try {
        afterEditing();
    } catch (...) {
        m_clickTarget = nullptr;
        throw;
    }
    clickAgain();
    return result();
}

void TRtfEditorBase::showModal() {
    if (m_overField) {
        // Modal, so that what opens from it and what looks for the modal
        // window finds it, but owned by no window: a window is blocked by the
        // windows it owns, and the window below must take the click that ends
        // the editing. holdsBack keeps its other input back.
        setWindowModality(Qt::WindowModal);
        winId();
        if (QWindow* handle = windowHandle())
            handle->setTransientParent(nullptr);
    } else {
        setWindowModality(Qt::ApplicationModal);
    }
    show();
}

QWidget* TRtfEditorBase::hostWindow() const {
    return parentWidget() ? parentWidget()->window() : nullptr;
}

bool TRtfEditorBase::endEditing() {
    // A text its record refused keeps the editing open, after its message.
    widgets::guarded(this, [this] { done(QDialog::Accepted); });
    return m_finished;
}

QWidget* TRtfEditorBase::coveredWindow() const {
    return m_overField && !m_large && parentWidget() ? parentWidget()->window() : nullptr;
}

bool TRtfEditorBase::holdsBack(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
        break;
    case QEvent::Close:
        // Only the window system's close, as for a window a modal one blocks.
        if (event->spontaneous())
            break;
        return false;
    case QEvent::WindowActivate:
        break;
    default:
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    QWidget* window = widget->window();
    for (QWidget* w = window; w; w = w->parentWidget())
        if (w == this)
            return false;
    // The release of the click that ended the editing waits for that click.
    if (m_finished)
        return event->type() == QEvent::MouseButtonRelease && m_clickTarget;
    // A modal window or a menu opened above the editor takes its input itself.
    if (QApplication::activeModalWidget() != this || QApplication::activePopupWidget())
        return false;
    if (event->type() == QEvent::Close) {
        // The window the editor was opened from closes with it: the editing
        // ends first, its text going into the record as at any end, and then
        // the window's own close goes on. Any other window stays open, as
        // under a modal window.
        if (window == hostWindow() && endEditing())
            return false;
        event->ignore();
        return true;
    }
    if (event->type() == QEvent::WindowActivate) {
        // The window system brought another window to the front: the editor
        // comes back over it, as a modal window does.
        QTimer::singleShot(0, this, [this] {
            if (m_guarding && !m_finished && isVisible()) {
                raise();
                activateWindow();
            }
        });
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress && window == coveredWindow()) {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        const QPointer<QWidget> target(widget);
        const QPoint at = mouse->position().toPoint();
        // A text that cannot be written keeps the editing open, the click dropped.
        done(QDialog::Accepted);
        m_clickTarget = target;
        m_clickAt = at;
        m_clickButton = mouse->button();
    }
    return true;
}

void TRtfEditorBase::clickAgain() {
    if (!m_clickTarget)
        return;
    const QPointer<QWidget> target = m_clickTarget;
    const QPoint at = m_clickAt;
    const Qt::MouseButton button = m_clickButton;
    m_clickTarget = nullptr;
    // After the caller has finished with the edited field.
    QTimer::singleShot(0, target, [target, at, button] { giveClick(target, at, button); });
}

void TRtfEditorBase::done(int result) {
    if (m_finishing || m_finished)
        return;
    m_finishing = true;
    bool closing = false;
    try {
        closing = beforeClose();
    } catch (...) {
        m_finishing = false;
        throw;
    }
    m_finishing = false;
    if (!closing)
        return;
    m_finished = true;
    QDialog::done(result);
}

void TRtfEditorBase::editorFocusChanged(QWidget* old, QWidget* now) {
    // Menus and dialogs are windows of their own: only another control of
    // this window ends the editing (a click into the window below ends it
    // through holdsBack).
    if (m_finishing || m_finished || old != m_editor || !now || now->window() != this)
        return;
    done(QDialog::Accepted);
}

bool TRtfEditorBase::eventFilter(QObject* watched, QEvent* event) {
    if (m_guarding && holdsBack(watched, event))
        return true;
    switch (event->type()) {
    case QEvent::KeyPress:
        if (watched == m_editor && m_editor->isReadOnly() &&
            writesText(*static_cast<QKeyEvent*>(event))) {
            refuseWriting();
            return true;
        }
        break;
    case QEvent::FocusIn:
        if (watched == m_editor) {
            touchText();
            EditorSelectionChange();
        }
        break;
    case QEvent::KeyRelease:
        if (watched == m_editor)
            touchText();
        break;
    case QEvent::MouseButtonRelease:
        if (watched == m_editor->viewport())
            touchText();
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void TRtfEditorBase::showReadOnly(const QString& why) {
    m_editor->setReadOnly(true);
    for (const char* name :
         {"btnLoad", "btnSelectfont", "BoldButton", "ItalicButton", "UnderlineButton", "LeftAlign",
          "CenterAlign", "RightAlign", "CutButton", "PasteButton", "UndoButton"})
        if (QAction* button = action(QString::fromLatin1(name)))
            button->setEnabled(false);
    if (QAction* load = m_popup->findChild<QAction*>(u"Textbausteinladen1"_s))
        load->setEnabled(false);
    // Between the tool bar and the text, where a narrow field still shows it.
    auto* label = new QLabel(why, this);
    label->setObjectName(u"lbReadOnly"_s);
    label->setWordWrap(true);
    label->setContentsMargins(4, 2, 4, 2);
    if (auto* box = qobject_cast<QBoxLayout*>(layout()))
        box->insertWidget(1, label);
    // The check mark only ends the viewing.
    action(u"btnClose"_s)->setToolTip(u"Schließen"_s);
}

void TRtfEditorBase::btnCloseClick() {
    done(QDialog::Accepted);
}

void TRtfEditorBase::applySize() {
    setWindowFlags(m_large ? kLargeFlags : m_smallFlags);
    setWindowModality(m_overField ? Qt::WindowModal : Qt::ApplicationModal);
    // The position is the window's outer corner, as the callers' bounds mean it.
    if (m_large) {
        const QRect bounds = largeBounds();
        setMinimumSize(QSize(240, 120));
        setMaximumSize(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        move(bounds.topLeft());
        resize(bounds.size());
    } else {
        move(m_smallBounds.topLeft());
        setFixedSize(m_smallBounds.size());
    }
    action(u"btnSize"_s)
        ->setIcon(
            RtfEditorIconOf(m_large ? RtfEditorIcon::Shrink : RtfEditorIcon::Enlarge, *style()));
}

void TRtfEditorBase::btnSizeClick() {
    hide();
    ShowAgain again(*this);
    m_large = !m_large;
    applySize();
}

void TRtfEditorBase::prepareFont() {
    const QFont font(PrintFont.name, PrintFont.size);
    m_editor->setFont(font);
    m_editor->document()->setDefaultFont(font);
    if (m_editor->document()->isEmpty())
        m_editor->setCurrentFont(font);
}

void TRtfEditorBase::EditorSelectionChange() {
    m_updatingButtons = true;
    if (m_editor->document()->isEmpty()) {
        const QFont font(PrintFont.name, PrintFont.size);
        m_editor->document()->setDefaultFont(font);
        QTextCharFormat format;
        format.setFont(font);
        m_editor->setCurrentCharFormat(format);
    }
    const QTextCharFormat format = m_editor->currentCharFormat();
    action(u"BoldButton"_s)->setChecked(format.fontWeight() >= QFont::Bold);
    action(u"ItalicButton"_s)->setChecked(format.fontItalic());
    action(u"UnderlineButton"_s)->setChecked(format.fontUnderline());
    const Qt::Alignment align = m_editor->alignment();
    const char* name = align & Qt::AlignHCenter ? "CenterAlign"
                       : align & Qt::AlignRight ? "RightAlign"
                                                : "LeftAlign";
    action(QString::fromLatin1(name))->setChecked(true);
    m_updatingButtons = false;
}

void TRtfEditorBase::applyStyle(QAction* button, int property) {
    touchText();
    QTextCharFormat format;
    const bool on = button->isChecked();
    if (property == Bold)
        format.setFontWeight(on ? QFont::Bold : QFont::Normal);
    else if (property == Italic)
        format.setFontItalic(on);
    else
        format.setFontUnderline(on);
    m_editor->mergeCurrentCharFormat(format);
}

void TRtfEditorBase::BoldButtonClick() {
    applyStyle(action(u"BoldButton"_s), Bold);
}

void TRtfEditorBase::ItalicButtonClick() {
    applyStyle(action(u"ItalicButton"_s), Italic);
}

void TRtfEditorBase::UnderlineButtonClick() {
    applyStyle(action(u"UnderlineButton"_s), Underline);
}

void TRtfEditorBase::AlignClick(int tag) {
    if (m_updatingButtons)
        return;
    touchText();
    m_editor->setAlignment(tag == 1 ? Qt::AlignRight : tag == 2 ? Qt::AlignHCenter : Qt::AlignLeft);
}

void TRtfEditorBase::btnSelectfontClick() {
    touchText();
    const QFont current =
        m_editor->currentCharFormat().font().resolve(m_editor->document()->defaultFont());
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, current, this, u"Schrift auswählen"_s);
    if (ok) {
        QTextCharFormat format;
        format.setFont(chosen);
        m_editor->mergeCurrentCharFormat(format);
    }
    m_editor->setFocus();
}

void TRtfEditorBase::CutButtonClick() {
    touchText();
    m_editor->cut();
}

void TRtfEditorBase::CopyButtonClick() {
    m_editor->copy();
}

void TRtfEditorBase::PasteButtonClick() {
    touchText();
    m_editor->paste();
}

void TRtfEditorBase::UndoButtonClick() {
    touchText();
    m_editor->undo();
}

void TRtfEditorBase::btnPrintClick() {
    if (!m_printRight) {
        ShowInfo(LoadMessage(MsgNoFunctionRight));
        return;
    }
    RightsGate::checked(*m_printRight, [this] {
        std::unique_ptr<QPrinter> printer;
        if (const RtfPrinterChooser& chooser = installedPrinterChooser()) {
            printer = chooser(this);
        } else {
            if (QPrinterInfo::availablePrinters().isEmpty())
                ShowInfo(u"Es ist kein Drucker eingerichtet.\r"
                         u"Der Text kann nur in eine PDF-Datei gedruckt werden."_s);
            printer = std::make_unique<QPrinter>();
            QPrintDialog dialog(printer.get(), this);
            dialog.setWindowTitle(u"Text drucken"_s);
            if (dialog.exec() != QDialog::Accepted)
                printer.reset();
        }
        if (!printer)
            return;
        printer->setDocName(QString());
        m_editor->print(printer.get());
    });
    m_editor->setFocus();
}

RtfPrinterChooser SetRtfPrinterChooser(RtfPrinterChooser chooser) {
    RtfPrinterChooser previous = std::move(installedPrinterChooser());
    installedPrinterChooser() = std::move(chooser);
    return previous;
}

QString ChooseRtfFile(QWidget* parent, bool save, const QString& directory) {
    if (const RtfFileChooser& chooser = installedChooser())
        return chooser(parent, save, directory);
    if (save)
        return QFileDialog::getSaveFileName(parent, u"Datei/Block speichern"_s, directory,
                                            QtFilterString(u"Rich-Text-Datei|.rtf"_s));
    const QString filter = u"Textdateien|.txt|Rich-Text-Dateien|.rtf"_s;
    QString selected = QtNameFilters(filter).value(1);
    return QFileDialog::getOpenFileName(parent, u"Datei/Block laden"_s, directory,
                                        QtFilterString(filter), &selected);
}

QString TRtfEditorBase::chooseFile(bool save, const QString& directory) {
    // Refused before the dialog asks for a name.
    if (save && !checkSaveRight())
        return {};
    const QString chosen = ChooseRtfFile(this, save, directory);
    m_editor->setFocus();
    return chosen;
}

bool TRtfEditorBase::insertFile(const QString& fileName) {
    try {
        CopyRtfFileToClipboard(fileName);
    } catch (const DbError& error) {
        ShowError(error.message());
        return false;
    }
    touchText();
    m_editor->paste();
    return true;
}

QString TRtfEditorBase::saveBlock(const QString& chosenName, bool* wholeText) {
    if (!checkSaveRight())
        return {};
    const QString name = ForceRtfExtension(chosenName);
    // The dialog asked about the chosen name only.
    if (name != chosenName && QFileInfo::exists(name) &&
        !AskYesNo(u"Die Datei %1 ist bereits vorhanden.\rMöchten Sie sie ersetzen?"_s.arg(name)))
        return {};
    const QTextCursor caret = m_editor->textCursor();
    const bool whole = !caret.hasSelection();
    if (whole) {
        m_editor->selectAll();
        m_editor->copy();
        m_editor->setTextCursor(caret);
    } else {
        m_editor->copy();
    }
    if (wholeText)
        *wholeText = whole;
    try {
        SaveClipboardToRtfFile(name);
    } catch (const DbError& error) {
        ShowError(error.message());
        return {};
    }
    return name;
}
