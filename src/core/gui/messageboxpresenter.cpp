#include "core/gui/messageboxpresenter.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {

// Texts separate their lines with "\r"; the box wants "\n".
QString withLineBreaks(const QString& text) {
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(u'\r', u'\n');
    return shown;
}

struct BoxButton {
    QString text;
    QMessageBox::ButtonRole role;
};

// What a box looks like apart from its text: the index of the button that
// Enter presses and of the one that Esc and the close button stand for.
struct BoxLook {
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<BoxButton> buttons;
    int defaultButton = 0;
    int escapeButton = 0;
};

// The height a box's text takes: QMessageBox wraps a long text at about
// half the screen's width (at most 500 pixels, its icon and margins
// included), at word boundaries and within a word (a long path) only where
// it is wider. It never scrolls: a taller text would reach below the screen.
int textHeight(const QString& text, const QFont& font, const QScreen* screen) {
    const int screenWidth = screen ? screen->availableGeometry().width() : 1024;
    const int width = std::max(200, std::min(screenWidth / 2, 500) - 110);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    int lines = 0;
    for (const QString& paragraph : text.split(u'\n')) {
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            ++lines;
        }
        layout.endLayout();
    }
    return lines * QFontMetrics(font).lineSpacing();
}

// A text taller than the screen: a dialog of its own whose text scrolls,
// with the box's icon and buttons. The index of the button that closed it.
int runScrollingBox(const BoxLook& look, const QMessageBox& box, const QString& text) {
    QDialog dialog;
    dialog.setWindowTitle(look.title);
    auto* icon = new QLabel(&dialog);
    icon->setPixmap(box.iconPixmap());
    icon->setAlignment(Qt::AlignTop);
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* area = new QScrollArea(&dialog);
    area->setWidget(label);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto* buttons = new QDialogButtonBox(&dialog);
    int clicked = look.escapeButton;
    for (int i = 0; i < look.buttons.size(); ++i) {
        QPushButton* button = buttons->addButton(
            look.buttons.at(i).text, QDialogButtonBox::ButtonRole(look.buttons.at(i).role));
        button->setDefault(i == look.defaultButton);
        QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog, &clicked, i] {
            clicked = i;
            dialog.done(QDialog::Accepted);
        });
    }
    auto* row = new QHBoxLayout;
    row->addWidget(icon);
    row->addWidget(area, 1);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(row, 1);
    layout->addWidget(buttons);
    const QRect screen = box.screen()->availableGeometry();
    dialog.resize(std::min(screen.width() - 40, 860), screen.height() - 80);
    dialog.move(screen.center() - dialog.rect().center());
    dialog.exec();
    return clicked;
}

// Shows the box; the index of the button that closed it.
int runBox(const BoxLook& look, const QString& text, int x, int y) {
    QMessageBox box;
    box.setTextFormat(Qt::PlainText);
    box.setWindowTitle(look.title);
    box.setIcon(look.icon);
    QList<QPushButton*> buttons;
    for (const BoxButton& button : look.buttons)
        buttons.append(box.addButton(button.text, button.role));
    box.setDefaultButton(buttons.at(look.defaultButton));
    box.setEscapeButton(buttons.at(look.escapeButton));
    const QString shown = withLineBreaks(text);
    if (box.screen() && textHeight(shown, box.font(), box.screen()) >
                            box.screen()->availableGeometry().height() - 200)
        return runScrollingBox(look, box, shown);
    box.setText(shown);
    if (x >= 0 && y >= 0)
        box.move(x, y);
    box.exec();
    const qsizetype clicked = buttons.indexOf(qobject_cast<QPushButton*>(box.clickedButton()));
    return clicked >= 0 ? int(clicked) : look.escapeButton;
}

} // namespace

MessageBoxPresenter::MessageBoxPresenter(Beep beep) : m_beep(std::move(beep)) {
    if (!m_beep)
        m_beep = [] { QApplication::beep(); };
}

bool MessageBoxPresenter::show(Kind kind, const QString& text, int x, int y) {
    BoxLook look;
    const BoxButton ok{QStringLiteral("OK"), QMessageBox::AcceptRole};
    switch (kind) {
    case Kind::Error:
        look = {QStringLiteral("Fehler"), QMessageBox::Critical, {ok}, 0, 0};
        break;
    case Kind::Info:
    case Kind::InfoQuiet:
        look = {QStringLiteral("Information"), QMessageBox::Information, {ok}, 0, 0};
        break;
    case Kind::Question:
        // Escape and the window's close button answer "Nein".
        look = {QStringLiteral("Bestätigung"),
                QMessageBox::Question,
                {{QStringLiteral("&Ja"), QMessageBox::YesRole},
                 {QStringLiteral("&Nein"), QMessageBox::NoRole}},
                AsksToDelete(text) ? 1 : 0,
                1};
        break;
    case Kind::Warning:
        look = {QStringLiteral("Warnung"),
                QMessageBox::Warning,
                {ok, {QStringLiteral("Abbrechen"), QMessageBox::RejectRole}},
                0,
                1};
        break;
    }
    if (kind != Kind::InfoQuiet)
        m_beep();
    const int clicked = runBox(look, text, x, y);
    // The first button of a question or warning is its yes.
    return (kind == Kind::Question || kind == Kind::Warning) && clicked == 0;
}

MessagePresenter::Answer MessageBoxPresenter::askYesNoCancel(const QString& text) {
    // Escape and the window's close button leave everything as it is.
    const BoxLook look{QStringLiteral("Bestätigung"),
                       QMessageBox::Question,
                       {{QStringLiteral("&Ja"), QMessageBox::YesRole},
                        {QStringLiteral("&Nein"), QMessageBox::NoRole},
                        {QStringLiteral("Abbrechen"), QMessageBox::RejectRole}},
                       0,
                       2};
    m_beep();
    const int clicked = runBox(look, text, -1, -1);
    return clicked == 0 ? Answer::Yes : clicked == 1 ? Answer::No : Answer::Cancel;
}

void InstallMessageBoxes() {
    static MessageBoxPresenter presenter;
    SetMessagePresenter(&presenter);
}
