#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QString>

namespace widgets {

class DataSource;
class FieldLink;

// A one-line edit of a field; the value is written when editing ends (Enter
// or leaving the box). A number field shows its value without thousands
// separators while the user is in the box, entered with the whole text
// selected, by click or by key, so what the user types replaces it. A refused value stays in the
// box, with the focus, for correcting; Escape brings the field's value back.
// A button does not act, nor its window close, while the box holds a value
// not yet written: the value is written first (when clicking moved no focus),
// and a refused one keeps the button from acting, with one message
// (pendinginputguard.h).
// A number field keeps letters out as they are typed, and says so: a
// character or a pasted text it refuses is named, with the field's caption,
// and the rest of the box stays as it was.
// A button with this property set (or captioned "Abbrechen") throws typed
// values away and so acts whatever a box holds.
inline constexpr char DiscardsEditsProperty[] = "discardsEdits";

class DbEdit : public QLineEdit {
    Q_OBJECT
public:
    DbEdit(DataSource& source, const QString& field, QWidget* parent = nullptr);
    FieldLink& link() const { return *m_link; }
    // Keeps the edit read-only through every change of the table's state.
    void setAlwaysReadOnly(bool on);
    // A fraction field shown with that many decimals, in the box and out of
    // it; the stored value keeps its own and is written only when typed over.
    void setDecimals(int decimals);
    bool isAlwaysReadOnly() const { return m_alwaysReadOnly; }
    // A text field whose value a file format cuts to the field's size: the
    // box takes a longer text as typed or pasted and, when editing ends,
    // refuses it with this message, which says why (FieldLink::setTooLongText),
    // instead of stopping the typing at the field's size.
    void setTooLongText(const QString& text);
    // Writes a typed value not yet written before a button acts; false when
    // it is refused (told once for each action it stops).
    bool commitPending();
    // The box whose value was refused last (it may have been corrected since).
    static QPointer<DbEdit>& lastRefusal();
    // Its value was refused within the event running now (the focus left
    // it for a click, Enter ended its editing): that event acts on nothing.
    bool justRefused() const { return m_justRefused; }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Writes what the box holds; true when it was refused (told, held or
    // left to be told when the user goes on in the window).
    bool commit();
    // The refusal has been told: the event that ended editing takes no
    // action on it.
    void noteTold();
    // A refusal held while the box went with its window to the back is told
    // once the window change is through (its typed text is not kept to be
    // told later).
    void tellHeldRefusal();
    bool isNumberField() const;
    // Tells that the box refused `refused` (empty: what was pasted or dropped).
    void tellRefusedInput(const QString& refused);
    FieldLink* m_link;
    bool m_alwaysReadOnly = false;
    int m_decimals = -1;
    bool m_committing = false;
    bool m_finishing = false; // editing ended by the focus or a key: told afterwards
    bool m_selectOnRelease = false;
    bool m_justRefused = false;   // until the event that ended editing is through
    bool m_leavingWindow = false; // the focus goes with its window to the back
    bool m_inKeyPress = false;
    bool m_inputRefused = false; // by the number check, during the key press
    bool m_settingText = false;  // the box sets its text itself
};

} // namespace widgets
