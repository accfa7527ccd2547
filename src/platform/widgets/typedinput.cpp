#include "platform/widgets/typedinput.h"

#include "platform/errors.h"
#include "platform/table/field.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbdateedit.h"
#include "platform/widgets/dbedit.h"
#include "platform/widgets/dbmemo.h"
#include "platform/widgets/dbrichedit.h"
#include "platform/widgets/dbspinedit.h"
#include "platform/widgets/fieldlink.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolTip>

namespace widgets {

namespace {

int fullYear(int year, qsizetype digits) {
    if (digits != 2)
        return year;
    return year < 50 ? 2000 + year : 1900 + year;
}

std::optional<QDate> dateOf(int day, int month, int year) {
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// A label's text as it names the field: without the mnemonic marks and the
// closing colon.
QString captionText(QString text) {
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    text = text.trimmed();
    while (text.endsWith(u':'))
        text.chop(1);
    return text.trimmed();
}

} // namespace

std::optional<QDate> ParseTypedDate(const QString& text) {
    const QString t = text.trimmed();
    static const QRegularExpression digitsOnly(QStringLiteral("^(\\d\\d)(\\d\\d)(\\d\\d|\\d{4})$"));
    static const QRegularExpression dotted(
        QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d\\d|\\d{4})$"));
    for (const QRegularExpression* form : {&digitsOnly, &dotted}) {
        const QRegularExpressionMatch m = form->match(t);
        if (!m.hasMatch())
            continue;
        const QString year = m.captured(3);
        return dateOf(m.captured(1).toInt(), m.captured(2).toInt(),
                      fullYear(year.toInt(), year.size()));
    }
    return std::nullopt;
}

QString NotADateMessage(const QString& typed) {
    return u'"' + typed + QStringLiteral("\" ist kein gültiges Datum!");
}

QVariant TypedFieldValue(const table::Field& field, const QVariant& typed) {
    if (field.type() != table::FieldType::Date || typed.typeId() != QMetaType::QString)
        return typed;
    const QString text = typed.toString().trimmed();
    if (text.isEmpty())
        return typed;
    const std::optional<QDate> date = ParseTypedDate(text);
    if (!date)
        throw RefusedInput(NotADateMessage(ShownValue(text)));
    return *date;
}

NumberInput NumberInputOf(const table::Field& field) {
    if (field.onGetText)
        return NumberInput::None;
    switch (field.type()) {
    case table::FieldType::Smallint:
    case table::FieldType::Integer:
    case table::FieldType::AutoInc:
        return NumberInput::Whole;
    case table::FieldType::Float:
    case table::FieldType::Currency:
        return NumberInput::Fractions;
    default:
        return NumberInput::None;
    }
}

QString FieldEditText(const table::Field& field, int decimals) {
    if (NumberInputOf(field) != NumberInput::Fractions || field.isNull())
        return field.text();
    QLocale german(QLocale::German, QLocale::Germany);
    german.setNumberOptions(QLocale::OmitGroupSeparator);
    const double value = field.asFloat();
    if (decimals >= 0)
        return german.toString(value, 'f', decimals);
    return field.type() == table::FieldType::Currency ? german.toString(value, 'f', 2)
                                                      : german.toString(value, 'g', 15);
}

QString FieldShownText(const table::Field& field, int decimals) {
    if (decimals < 0 || NumberInputOf(field) != NumberInput::Fractions || field.isNull())
        return field.text();
    return QLocale(QLocale::German, QLocale::Germany).toString(field.asFloat(), 'f', decimals);
}

NumberValidator::NumberValidator(NumberInput input, QObject* parent)
    : QValidator(parent), m_input(input) {}

QValidator::State NumberValidator::validate(QString& text, int&) const {
    const bool fractions = m_input == NumberInput::Fractions;
    bool digitSeen = false;
    for (const QChar c : text) {
        if (c.isDigit()) {
            digitSeen = true;
        } else if (c == u'-' || c == u'+') {
            // A sign only before the number.
            if (digitSeen)
                return Invalid;
        } else if (c.isSpace()) {
        } else if (!(fractions && (c == u',' || c == u'.'))) {
            return Invalid;
        }
    }
    return Acceptable;
}

namespace {

constexpr int kAnyLength = 32767; // QLineEdit's own limit
// Found by name: the class has no meta-object of its own to be found by.
const QString kGuardName = QStringLiteral("LengthLimitGuard");

// Watches the keys of one editor for text that will not fit any more. The
// tip shows when the key is let go: a tip goes away at every key, its own
// release included.
class LengthLimitGuard : public QObject {
public:
    explicit LengthLimitGuard(QLineEdit& editor) : QObject(&editor), m_editor(editor) {
        setObjectName(kGuardName);
        editor.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyRelease && m_refused) {
            m_refused = false;
            QToolTip::showText(m_editor.mapToGlobal(QPoint(0, m_editor.height())),
                               LengthLimitText(m_editor.maxLength()), &m_editor);
            return false;
        }
        if (event->type() != QEvent::KeyPress || m_editor.isReadOnly() ||
            m_editor.maxLength() >= kAnyLength)
            return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        qsizetype offered = 0;
        if (key->matches(QKeySequence::Paste))
            offered = QGuiApplication::clipboard()->text().size();
        else if (!key->text().isEmpty() && key->text().at(0).isPrint())
            offered = key->text().size();
        const qsizetype kept = m_editor.text().size() - m_editor.selectedText().size();
        m_refused = offered > 0 && kept + offered > m_editor.maxLength();
        if (m_refused)
            QApplication::beep();
        return false; // the editor takes what fits
    }

private:
    QLineEdit& m_editor;
    bool m_refused = false;
};

// An editor that a re-read of its table would fill with the stored value:
// a field's own box or a grid's cell editor (a search line shows no field).
bool showsAField(const QWidget& editor) {
    if (qobject_cast<const DbEdit*>(&editor) || qobject_cast<const DbDateEdit*>(&editor) ||
        qobject_cast<const DbMemo*>(&editor) || qobject_cast<const DbRichEdit*>(&editor))
        return true;
    for (const QWidget* w = editor.parentWidget(); w && !w->isWindow(); w = w->parentWidget())
        if (qobject_cast<const DataGrid*>(w))
            return true;
    return false;
}

} // namespace

QString LengthLimitText(int size) {
    return QStringLiteral("Höchstens %1 Zeichen").arg(size);
}

void LimitToFieldSize(QLineEdit& editor, const table::Field* field) {
    const bool limited = field && field->type() == table::FieldType::String && field->size() > 0;
    editor.setMaxLength(limited ? field->size() : kAnyLength);
    if (limited && !editor.findChild<QObject*>(kGuardName, Qt::FindDirectChildrenOnly))
        new LengthLimitGuard(editor);
}

void ValidateAsNumber(QLineEdit& editor, const table::Field* field) {
    const NumberInput wanted = field ? NumberInputOf(*field) : NumberInput::None;
    auto* current = qobject_cast<const NumberValidator*>(editor.validator());
    // Kept while the field stays of one kind: a form refreshes at every move.
    if ((current ? current->input() : NumberInput::None) == wanted)
        return;
    editor.setValidator(wanted == NumberInput::None ? nullptr
                                                    : new NumberValidator(wanted, &editor));
    delete current;
}

bool HoldsUntakenInput(const QWidget& window) {
    // The window's own focus child: while another window is in front the
    // box keeps what was typed into it, not yet written.
    const QWidget* focus = window.focusWidget();
    if (!focus || (focus != &window && !window.isAncestorOf(focus)) || !showsAField(*focus))
        return false;
    if (const auto* line = qobject_cast<const QLineEdit*>(focus))
        return line->isModified() && !line->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(focus))
        return plain->document()->isModified() && !plain->isReadOnly();
    if (const auto* rich = qobject_cast<const QTextEdit*>(focus))
        return rich->document()->isModified() && !rich->isReadOnly();
    return false;
}

bool TakesTyping(const QWidget* control) {
    if (!control)
        return false;
    for (const QWidget* w = control; w && !w->isWindow(); w = w->parentWidget())
        if (qobject_cast<const DataGrid*>(w))
            return true;
    if (const auto* line = qobject_cast<const QLineEdit*>(control))
        return !line->isReadOnly();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(control))
        return !spin->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(control))
        return !text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(control))
        return !plain->isReadOnly();
    return qobject_cast<const QComboBox*>(control) != nullptr;
}

bool TakeTypedInput(QWidget& window) {
    QWidget* focus = window.focusWidget();
    if (!focus || (focus != &window && !window.isAncestorOf(focus)))
        return true;
    if (auto* edit = qobject_cast<DbEdit*>(focus))
        return edit->commitPending();
    if (auto* date = qobject_cast<DbDateEdit*>(focus))
        return date->commitPending();
    if (auto* memo = qobject_cast<DbMemo*>(focus))
        return memo->commit();
    if (auto* rich = qobject_cast<DbRichEdit*>(focus))
        return rich->commit();
    // The spin box's own line edit has the focus.
    for (QWidget* w = focus; w && w != &window; w = w->parentWidget())
        if (auto* spin = qobject_cast<DbSpinEdit*>(w))
            return spin->commitPending();
    return true;
}

bool InputPutBack(const QWidget& window) {
    QWidget* focus = window.focusWidget();
    if (!focus || (focus != &window && !window.isAncestorOf(focus)))
        return false;
    if (auto* edit = qobject_cast<DbEdit*>(focus))
        return edit->link().valueKept();
    if (auto* date = qobject_cast<DbDateEdit*>(focus))
        return date->link().valueKept();
    for (QWidget* w = focus; w && w != &window; w = w->parentWidget())
        if (auto* spin = qobject_cast<DbSpinEdit*>(w))
            return spin->link().valueKept();
    return false;
}

QString FieldCaption(const QWidget& editor) {
    if (const auto* button = qobject_cast<const QAbstractButton*>(&editor))
        return captionText(button->text());
    if (const QWidget* window = editor.window())
        for (const QLabel* label : window->findChildren<QLabel*>())
            if (label->buddy() == &editor)
                return captionText(label->text());
    return {};
}

} // namespace widgets
