#pragma once

#include <QDate>
#include <QString>
#include <QValidator>
#include <QVariant>
#include <optional>

class QLineEdit;
class QWidget;

namespace table {
class Field;
}

namespace widgets {

// A date as a user types it into a date field: "01.03.2024", "1.3.2024",
// "1.3.24", "010324" or "01032024". Two-digit years 00 to 49 are 20xx, 50 to
// 99 are 19xx. nullopt for a text that names no real day.
std::optional<QDate> ParseTypedDate(const QString& text);

// "\"31.02.2024\" ist kein gültiges Datum!"
QString NotADateMessage(const QString& typed);

// The value for a field of what the user typed: a date field's text becomes
// its date (raising DbError with NotADateMessage when it is none); every
// other value stays as it is, for the table to check.
QVariant TypedFieldValue(const table::Field& field, const QVariant& typed);

// What a field takes as typed numbers: None for other fields and for number
// fields that show a text of their own (minutes as "1:30").
enum class NumberInput { None, Whole, Fractions };
NumberInput NumberInputOf(const table::Field& field);

// The text of a field as the user edits it: a number field's value without
// thousands separators ("1234,50" for the shown "1.234,50"), every other
// field's shown text. With decimals (0 or more) a fraction field shows that
// many, rounded for the eye only ("96,67" for 96.6666...).
QString FieldEditText(const table::Field& field, int decimals = -1);
// The shown text of a field; with decimals a fraction field's value with that
// many and thousands separators ("1.234,57").
QString FieldShownText(const table::Field& field, int decimals = -1);

// Keeps letters out of a number field while they are typed: digits, blanks,
// a sign and, with fractions, the decimal and thousands separators. Whatever
// passes is acceptable here; the field itself still checks the whole value.
class NumberValidator : public QValidator {
    Q_OBJECT
public:
    explicit NumberValidator(NumberInput input, QObject* parent = nullptr);
    NumberInput input() const { return m_input; }
    State validate(QString& text, int& position) const override;

private:
    NumberInput m_input;
};

// Gives a one-line editor of the field the validator its kind of number
// needs, or takes it away for a field that is no number.
void ValidateAsNumber(QLineEdit& editor, const table::Field* field);

// Whether the focus box of `window` (the one with the keyboard focus, or the
// one that gets it back when the window is active again) holds typed input
// that its field has not taken yet: a field's line or text box changed since
// it last showed its field, or a grid's cell editor. A box that shows no
// field (a search line) holds none.
bool HoldsUntakenInput(const QWidget& window);

// Whether the user types into the control: a line, spin, text or combo box
// that is not read-only, or a grid with its cell editors. A button or a
// field that only shows a value takes no typing.
bool TakesTyping(const QWidget* control);

// Writes what the focus box of `window` holds typed, not yet written, into
// its field, as a click on a button does before the button acts (a key such
// as F10 passes no button); false when the field refused it (told), so that
// the key's action does not go on without it.
bool TakeTypedInput(QWidget& window);

// Whether the focus box of `window` last had its value refused by its
// record's rules, which kept the field's own value (a number put back to the
// stored one or the proposal): the box shows that value now, which the user
// sees before anything acts on it.
bool InputPutBack(const QWidget& window);

// Lets a one-line editor hold no more of a text field than the field keeps:
// it stops at the field's size, and a key or a paste that does not fit any
// more is answered with a beep and the tip LengthLimitText beside the editor,
// so that a text is never cut unseen. Other fields take any length.
void LimitToFieldSize(QLineEdit& editor, const table::Field* field);
// "Höchstens 40 Zeichen"
QString LengthLimitText(int size);

// The caption of the label standing for an editor on its form ("&Druckpause:"
// gives "Druckpause"), or a check box's own text; empty when there is none.
QString FieldCaption(const QWidget& editor);

} // namespace widgets
