#pragma once
// The texts a window shows cut: captions (labels, buttons, check boxes, box
// titles) squeezed below what they need, one-line fields too narrow for the
// text they hold, and lists narrower than their longest entry. Each is
// described by its text and the pixels it lacks, for a test's message.
#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QWidget>

namespace testsupport {

// The width a one-line field has for its text: the style's contents rect
// less the field's text margins and the two pixels it keeps on each side.
inline int LineEditTextRoom(const QLineEdit& edit) {
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.rect = edit.rect();
    option.lineWidth = edit.hasFrame()
                           ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit)
                           : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    const QRect contents =
        edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit);
    const QMargins margins = edit.textMargins();
    return contents.width() - margins.left() - margins.right() - 2 * 2;
}

inline QStringList CutTexts(const QWidget& window) {
    QStringList cut;
    const auto lacking = [&cut](const QString& what, const QString& text, int need, int has) {
        if (has < need)
            cut.append(
                QStringLiteral("%1 \"%2\": %3 px zu schmal").arg(what, text).arg(need - has));
    };
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&window))
            continue;
        if (const auto* label = qobject_cast<const QLabel*>(w)) {
            if (!label->wordWrap() && !label->text().isEmpty())
                lacking(QStringLiteral("Beschriftung"), label->text(),
                        label->minimumSizeHint().width(), label->width());
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
            if (!button->text().isEmpty())
                lacking(QStringLiteral("Knopf"), button->text(), button->sizeHint().width(),
                        button->width());
        } else if (const auto* box = qobject_cast<const QGroupBox*>(w)) {
            lacking(QStringLiteral("Gruppe"), box->title(), box->minimumSizeHint().width(),
                    box->width());
        } else if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
            // A list's own line edit shows the list's entry: the list is checked.
            if (qobject_cast<const QComboBox*>(edit->parentWidget()))
                continue;
            if (edit->echoMode() == QLineEdit::Normal && !edit->text().isEmpty())
                lacking(QStringLiteral("Feld"), edit->text(),
                        edit->fontMetrics().horizontalAdvance(edit->text()),
                        LineEditTextRoom(*edit));
        } else if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
            QString longest;
            for (int i = 0; i < combo->count(); ++i)
                if (combo->itemText(i).size() > longest.size())
                    longest = combo->itemText(i);
            if (!longest.isEmpty())
                lacking(QStringLiteral("Liste"), longest, combo->sizeHint().width(),
                        combo->width());
        }
    }
    return cut;
}

} // namespace testsupport
