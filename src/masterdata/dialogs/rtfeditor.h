#pragma once

#include "core/rights/functionright.h"

#include <QDialog>
#include <QPointer>
#include <QRect>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QActionGroup;
class QMenu;
class QPrinter;
class QTextEdit;
class QToolBar;

// The file dialogs of the text editors; tests install scripted ones. Returns
// the chosen file, empty when cancelled.
using RtfFileChooser = std::function<QString(QWidget* parent, bool save, const QString& directory)>;
// Installs a chooser (nullptr: the standard dialogs); returns the previous one.
RtfFileChooser SetRtfFileChooser(RtfFileChooser chooser);
// A file to load ("Textdateien", "Rich-Text-Dateien") or to save an RTF block
// as, through the installed chooser or the standard dialogs.
QString ChooseRtfFile(QWidget* parent, bool save, const QString& directory);

// The printer "Text drucken" prints on; tests install one that writes a PDF
// file. Returns nullptr when the user cancelled.
using RtfPrinterChooser = std::function<std::unique_ptr<QPrinter>(QWidget* parent)>;
// Installs a chooser (nullptr: the print dialog); returns the previous one.
RtfPrinterChooser SetRtfPrinterChooser(RtfPrinterChooser chooser);

// Text modules and letters are RTF files: a name whose extension is not
// ".rtf" (in any case) gets ".rtf" in place of its extension.
QString ForceRtfExtension(const QString& fileName);

// What both text editors ("Texteditor") share: the tool bar, the editing area
// in the print font, the style, alignment, clipboard and print functions, the
// size toggle, the text-module functions and ending the editing once the focus
// moves to another control of the window. The window runs its own modal loop,
// since the size toggle hides it to change its border.
//
// An editor laid over a field (setOverField) is modal to every window but the
// one it lies on: a click into that window ends the editing and then goes
// where it was aimed, so that the focus moves to the control clicked (another
// text field opens its editor there); all other input to that window is held
// back as a modal window holds it.
class TRtfEditorBase : public QDialog {
    Q_OBJECT
public:
    QTextEdit& editor() const { return *m_editor; }
    QToolBar& toolBar() const { return *m_toolBar; }
    QMenu& popupMenu() const { return *m_popup; }
    bool isLarge() const { return m_large; }
    // The tool bar's buttons by their names ("btnClose", "BoldButton", ...).
    QAction* action(const QString& name) const;

    // Shows the window modally until it is done, then runs afterEditing;
    // returns the result.
    int runModal();
    // Shows the window (again) as runModal does.
    void showModal();

    void btnCloseClick();
    void btnSizeClick();
    void btnSelectfontClick();
    void BoldButtonClick();
    void ItalicButtonClick();
    void UnderlineButtonClick();
    void AlignClick(int tag); // 0 left, 1 right, 2 centre
    void CutButtonClick();
    void CopyButtonClick();
    void PasteButtonClick();
    void UndoButtonClick();
    // "Text drucken": needs the print right of the window the text belongs
    // to (printRight); without it the refusal names that right and nothing
    // is printed.
    void btnPrintClick();
    // The print right of the window the editor was opened from: the one its
    // previews print with, else that of its module window's function;
    // nullopt when the editor belongs to no such window (then nobody prints).
    const std::optional<FunctionRight>& printRight() const { return m_printRight; }
    // The right that writes text modules ("Datei/Block speichern",
    // "Textbaustein speichern"): the edit right of the window the text
    // belongs to; nullopt when it belongs to no such window (then nobody
    // saves). Without it the save icon and entry are grey, naming the
    // right, and a save reached anyway is refused before any dialog.
    const std::optional<FunctionRight>& saveRight() const { return m_saveRight; }
    // Whether the user holds it.
    bool maySaveFiles() const;
    void EditorSelectionChange();
    // "Datei/Block laden" and "Textbaustein laden"; "... speichern".
    virtual void Textbausteinladen1Click() = 0;
    virtual void Textbausteinspeichern1Click() = 0;

    // Pastes the file at the caret; false after a message when it cannot be read.
    bool insertFile(const QString& fileName);
    // Saves the selection, or the whole text when nothing is selected, under
    // the name with ".rtf" forced. Returns the name written, empty when the
    // user lacks the save right, refused to overwrite or the write failed
    // (after a message).
    QString saveBlock(const QString& chosenName, bool* wholeText = nullptr);

    void done(int result) override;

protected:
    TRtfEditorBase(QWidget* parent, Qt::WindowFlags smallFlags);

    // A file through the installed chooser or the standard dialogs; a file
    // to save only for who holds the save right (else the refusal and
    // nothing).
    QString chooseFile(bool save, const QString& directory);
    // The editing area takes the print font; an empty text starts in it too.
    void prepareFont();
    // The bounds the window takes in each size.
    void setSmallBounds(const QRect& bounds) { m_smallBounds = bounds; }
    virtual QRect largeBounds() const = 0;
    // Called before a change of the text's look, and when the editing area
    // is entered or touched by key or mouse.
    virtual void touchText() {}
    // Runs before the window closes; false keeps it open (the user called
    // the close off).
    virtual bool beforeClose() { return true; }
    // Runs once the editing has ended, before the click that ended it is
    // given to the control it was aimed at; an error drops that click.
    virtual void afterEditing() {}
    // Just before the popup menu shows.
    virtual void popupShowing() {}
    // A text the user may not change: the editing area is read-only, the
    // buttons and entries that would change it are grey, and `why` stands
    // below the tool bar (label "lbReadOnly"). A key that would write calls
    // refuseWriting, which says why nothing happens.
    void showReadOnly(const QString& why);
    virtual void refuseWriting() {}
    // Adds the text-module items, a separator and "Abbrechen" to the popup.
    void addTextModuleItems();
    void applySize();
    // The editor lies over a field of its parent's window (see the class).
    void setOverField(bool over) { m_overField = over; }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <typename Handler>
    QAction* addButton(const char* name, const QString& hint, int icon, Handler handler);
    void applyStyle(QAction* button, int property);
    // Declares an entry that writes a text module with the window's rights gate.
    void gateFileWrite(QAction* control, const QString& name);
    // Shows the refusal unless the user holds the save right.
    bool checkSaveRight();
    void editorFocusChanged(QWidget* old, QWidget* now);
    // The window the editor lies over; nullptr when it lies over none.
    QWidget* coveredWindow() const;
    // The window the editor was opened from; nullptr when none.
    QWidget* hostWindow() const;
    // Ends the editing as its tick does; false when it stays open.
    bool endEditing();
    // Whether the input event for another window is held back; a click into
    // the covered window ends the editing and is kept for clickAgain.
    bool holdsBack(QObject* watched, QEvent* event);
    // The click that ended the editing, given to the control it was aimed at.
    void clickAgain();

    QToolBar* m_toolBar = nullptr;
    QTextEdit* m_editor = nullptr;
    QMenu* m_popup = nullptr;
    QActionGroup* m_alignGroup = nullptr;
    Qt::WindowFlags m_smallFlags;
    QRect m_smallBounds;
    bool m_large = false;
    bool m_updatingButtons = false;
    bool m_finishing = false;
    bool m_finished = false;
    bool m_overField = false;
    bool m_guarding = false;
    std::optional<FunctionRight> m_printRight;
    std::optional<FunctionRight> m_saveRight;
    QPointer<QWidget> m_clickTarget;
    QPoint m_clickAt;
    Qt::MouseButton m_clickButton = Qt::NoButton;
};
