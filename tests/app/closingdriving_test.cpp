// Every window with data-aware fields that the menus open keeps what was
// typed into a field, whichever way the user closes it: text typed into the
// window's first free text field (a line box, a memo or a grid cell) and not
// left, then its close box (the title bar's cross), "Schließen", or the
// program's end; or text left in the record unstored and Esc. Afterwards the
// table holds the text. The windows are the program's own module entries and
// the windows of its import and export menu, so that a window added later is
// driven too; a choice (OK and "Abbrechen") stores only by its OK.
//
// A row of a grid and the text editor a window opens over one of its fields
// are kept the same ways: in every editable grid a new row begun (text typed
// into a cell and the cell left by Tab) and a stored row changed (text typed
// into a cell and not left), and in every text field the editor opened by a
// click, text typed into it. The document editors are reached by the
// "Editor" of their lists. Afterwards the table holds the text, or the
// window asked first, and no editor is left open; only a document editor's
// Esc takes its line back first, the editor staying open until the next Esc,
// and no row holds the text.
#include "datasafety/interchangeentries.h"
#include "drivingfixture.h"
#include "masterdata/dialogs/rtfeditor.h"
#include "masterdata/dialogs/tf_dbrtf.h"
#include "platform/table/values.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datagridmodel.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbedit.h"
#include "platform/widgets/dbmemo.h"
#include "platform/widgets/dbrichedit.h"
#include "platform/widgets/fieldlink.h"
#include "platform/widgets/pendingrows.h"
#include "support/programloop.h"

#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QTest>
#include <QTextEdit>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace {

enum class Way { CloseBox, Esc, Schliessen, ProgramEnd };

const char* wayName(Way way) {
    switch (way) {
    case Way::CloseBox:
        return "Schliessfeld";
    case Way::Esc:
        return "Esc";
    case Way::Schliessen:
        return "Schliessen";
    case Way::ProgramEnd:
        return "ProgrammBeenden";
    }
    return "";
}

void PrintTo(Way way, std::ostream* out) {
    *out << wayName(way);
}

// The title bar's cross: the window system asks the window to close, as it
// does while another window of the program is in front.
void ClickCloseBox(QWidget& window) {
    QWindow* handle = window.windowHandle();
    if (!handle) {
        window.close();
        return;
    }
    QCloseEvent close;
    QCoreApplication::sendEvent(handle, &close);
}

// A window reached from the main window's menus: a module entry by its id,
// or an entry of the menu "Import/Export" by its caption.
struct Reached {
    QString name;
    QString menu; // empty: a module entry
    // Opened by the "Editor" of the list the entry shows.
    bool editor = false;
};

QList<Reached> windowsToReach() {
    QList<Reached> all;
    for (const ModuleEntry& e : ModuleEntries())
        all.append({e.id, {}});
    for (const InterchangeEntry& e : InterchangeEntries())
        if (e.kind == InterchangeEntry::Kind::Datev || e.kind == InterchangeEntry::Kind::ExportForm)
            all.append({e.caption, u"Import/Export"_s});
    return all;
}

// A text field the user may type into: wide enough for a word, and neither
// the key nor an indexed field (whose rules check or renumber).
bool freeTextField(const table::Table& t, const table::Field* field) {
    if (!field || !(field->type() == table::FieldType::Memo ||
                    (field->type() == table::FieldType::String && field->size() >= 8)))
        return false;
    if (t.definition().fields.first().name.compare(field->name(), Qt::CaseInsensitive) == 0)
        return false;
    for (const table::IndexDef& index : t.definition().indexes)
        for (const QString& name : index.fields)
            if (name.compare(field->name(), Qt::CaseInsensitive) == 0)
                return false;
    return true;
}

bool mayType(const widgets::FieldLink& link, const QWidget& box) {
    return box.isVisible() && box.isEnabled() && link.editable() &&
           freeTextField(link.source().table(), link.field());
}

QAbstractButton* enabledButton(QWidget& window, const QString& caption) {
    for (QAbstractButton* b : window.findChildren<QAbstractButton*>())
        if (b->isVisible() && b->isEnabled() && QString(b->text()).remove(u'&') == caption)
            return b;
    return nullptr;
}

QAbstractButton* schliessenButton(QWidget& window) {
    return enabledButton(window, u"Schließen"_s);
}

// A choice (OK and "Abbrechen", no "Schließen"): closing it otherwise is its
// "Abbrechen", and only OK stores.
bool isChoice(QWidget& window) {
    return enabledButton(window, u"OK"_s) && !schliessenButton(window);
}

// Where the typed text is to be found afterwards.
struct Typed {
    QString table; // physical name
    QString field;
    QString text;
    // Found within the field's value (rich text holds its formatting around it).
    bool within = false;
};

// What is left pending when the window is closed.
enum class Left { NewRow, ChangedRow, TextEditor };

const char* leftName(Left left) {
    switch (left) {
    case Left::NewRow:
        return "neue Zeile";
    case Left::ChangedRow:
        return "geänderte Zeile";
    case Left::TextEditor:
        return "Texteditor";
    }
    return "";
}

QAbstractButton* editorButton(QWidget& list) {
    for (QAbstractButton* b : list.findChildren<QAbstractButton*>())
        if (b->isVisible() && b->isEnabled() && b->text() == u"&Editor"_s)
            return b;
    return nullptr;
}

// Runs `step`; a modal window it opens (a picker behind a cell, the text
// editor a column opens) is closed as it came.
void DismissingNewModals(const std::function<void()>& step) {
    QWidget* outer = QApplication::activeModalWidget();
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != outer && modal->isVisible())
            apptest::Dismiss(*modal);
    });
    poll.start();
    step();
    QApplication::processEvents();
}

bool editorOpen() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && qobject_cast<TRtfEditorBase*>(w))
            return true;
    return false;
}

class ClosingWindows : public apptest::DrivingFixture, public ::testing::WithParamInterface<Way> {
protected:
    void SetUp() override {
        DrivingFixture::SetUp();
        // A click into a text field opens the text editor over it, as in the program.
        m_opener = widgets::SetRichEditOpener({});
        InstallRtfEditorOpener();
        // A line in each document its list's editor shows, and a time record of today.
        for (const QString& lines : {u"RechSatz.DB"_s, u"AngSatz.DB"_s, u"RgvSatz.DB"_s,
                                     u"BestSatz.DB"_s, u"AuftSatz.DB"_s, u"GsSatz.DB"_s})
            addRow(lines, {{u"S_ID"_s, 1}, {u"S_Ref"_s, 1}, {u"S_PosNr"_s, 1}, {u"S_Menge"_s, 1}});
        addRow(u"ERkopf.DB"_s,
               {{u"R_ID"_s, 1}, {u"R_Nr"_s, u"ER-00001"_s}, {u"R_KundenNr"_s, 2001}});
        addRow(u"ERSatz.DB"_s, {{u"S_ID"_s, 1}, {u"S_Ref"_s, 1}});
        addRow(u"Zeiterf.DB"_s, {{u"Z_ID"_s, 1},
                                 {u"Z_PersNr"_s, 1},
                                 {u"Z_Datum"_s, QDate::currentDate()},
                                 {u"Z_Stunden"_s, 4.0},
                                 {u"Z_Art"_s, 1}});
        for (table::Table* t : dm->tables())
            if (t->isOpen())
                t->refresh();
    }
    void TearDown() override {
        widgets::SetRichEditOpener(std::move(m_opener));
        DrivingFixture::TearDown();
    }

    QAction* menuAction(const Reached& reached) const {
        if (!reached.menu.isEmpty())
            return window->menuItem(reached.menu, reached.name);
        for (QMenu* m : window->findChildren<QMenu*>())
            for (QAction* a : m->actions())
                if (a->objectName() == reached.name)
                    return a;
        return nullptr;
    }

    // Each window its own text, so that no other window's can stand for it.
    Typed textFor(const table::Table& t, const table::Field& field) {
        QString text = u"Zweigstelle %1"_s.arg(++m_typed);
        if (text.size() > field.size() && field.type() == table::FieldType::String)
            text = u"Nord %1"_s.arg(m_typed);
        return {table::physicalName(t.tableName()), field.name(), text};
    }

    // Types a text into the window's first free text field: a line box, a
    // memo, or a cell of a grid, left open. With Esc the text is taken into
    // the record first, as leaving the field would: Esc in a changed box
    // brings its stored value back, in a grid it drops the row.
    std::optional<Typed> typeInto(QWidget& form, Way way) {
        for (widgets::DbEdit* box : form.findChildren<widgets::DbEdit*>()) {
            apptest::Reveal(*box);
            if (box->isReadOnly() || box->echoMode() != QLineEdit::Normal ||
                !mayType(box->link(), *box))
                continue;
            const Typed typed = textFor(box->link().source().table(), *box->link().field());
            box->setFocus(Qt::MouseFocusReason);
            QApplication::processEvents();
            box->selectAll();
            QTest::keyClicks(box, typed.text);
            if (way == Way::Esc)
                Q_EMIT box->editingFinished();
            return typed;
        }
        for (widgets::DbMemo* memo : form.findChildren<widgets::DbMemo*>()) {
            apptest::Reveal(*memo);
            if (memo->isReadOnly() || !mayType(memo->link(), *memo))
                continue;
            const Typed typed = textFor(memo->link().source().table(), *memo->link().field());
            memo->setFocus(Qt::MouseFocusReason);
            QApplication::processEvents();
            memo->selectAll();
            QTest::keyClicks(memo, typed.text);
            if (way == Way::Esc)
                QTest::keyClick(memo, Qt::Key_Tab);
            return typed;
        }
        for (widgets::DataGrid* grid : form.findChildren<widgets::DataGrid*>())
            if (std::optional<Typed> typed = typeIntoCell(*grid, way))
                return typed;
        return std::nullopt;
    }

    std::optional<Typed> typeIntoCell(widgets::DataGrid& grid, Way way) {
        apptest::Reveal(grid);
        table::Table& t = grid.source().table();
        if (!grid.isVisible() || !grid.isEnabled() || !t.isOpen() || !grid.source().mayEdit() ||
            t.isEmpty())
            return std::nullopt;
        return typeIntoRow(grid, std::max(grid.gridModel().cursorRow(), 0), false, way);
    }

    // False when the window has no such way (no "Schließen"): it is closed
    // by its close box then, and not counted.
    bool close(QWidget& form, Way way, const QString& where) {
        const bool asked = way != Way::Schliessen || schliessenButton(form);
        closeBy(form, way);
        if (way != Way::ProgramEnd && form.isVisible()) {
            problems << where + u": schließt nicht"_s;
            form.hide();
        }
        return asked;
    }

    // Closes the window by `way`: "Schließen" where it has one, its close box
    // otherwise.
    void closeBy(QWidget& form, Way way) {
        switch (way) {
        case Way::CloseBox:
            ClickCloseBox(form);
            break;
        case Way::Esc:
            QTest::keyClick(form.focusWidget() ? form.focusWidget() : &form, Qt::Key_Escape);
            break;
        case Way::Schliessen:
            if (QAbstractButton* button = schliessenButton(form))
                QTest::mouseClick(button, Qt::LeftButton);
            else
                ClickCloseBox(form);
            break;
        case Way::ProgramEnd:
            endProgram(apptest::ProgramEndWay::Menu);
            return;
        }
        QApplication::processEvents();
    }

    // Opens the window as the user does, types and closes it; the typed text
    // and where it belongs, when the window has a free text field.
    std::optional<Typed> drive(const Reached& reached, Way way) {
        QAction* action = menuAction(reached);
        if (!action || !action->isEnabled()) {
            problems << reached.name + u": kein Menüeintrag"_s;
            return std::nullopt;
        }
        std::optional<Typed> typed;
        bool driven = false;
        const auto inside = [&](QWidget& form) {
            driven = true;
            if (isChoice(form))
                return;
            typed = typeInto(form, way);
            if (typed && !close(form, way, reached.name))
                typed.reset();
        };
        // A modal window is driven while the menu's step waits for it; one
        // that stays open beside the main window afterwards.
        const QList<QWidget*> staying = openWalkingModals([&] { action->trigger(); },
                                                          [&](QWidget& modal) {
                                                              if (driven)
                                                                  return true;
                                                              inside(modal);
                                                              return modal.isVisible();
                                                          });
        if (!driven && !staying.isEmpty())
            inside(*staying.first());
        for (QWidget* w : staying)
            w->hide();
        return typed;
    }

    qint64 rowsHolding(const Typed& typed) const {
        return table::aliases::database(u"LumoDB"_s)
            ->selectValue(u"SELECT COUNT(*) FROM %1 WHERE %2 %3 ?"_s.arg(
                              table::quoted(typed.table), table::quoted(typed.field),
                              typed.within ? u"LIKE"_s : u"="_s),
                          {typed.within ? u'%' + typed.text + u'%' : typed.text})
            .toLongLong();
    }

    // The grids of the window the user may begin a row in, or change a row
    // of, with a free text column.
    static QList<widgets::DataGrid*> gridsFor(QWidget& form, Left pending) {
        QList<widgets::DataGrid*> found;
        for (widgets::DataGrid* grid : form.findChildren<widgets::DataGrid*>()) {
            apptest::Reveal(*grid);
            widgets::DataSource& source = grid->source();
            table::Table& t = source.table();
            if (!grid->isVisible() || !grid->isEnabled() || !t.isOpen() ||
                !source.masterHasRecord())
                continue;
            if (pending == Left::NewRow ? !source.mayInsert() : t.isEmpty() || !source.mayEdit())
                continue;
            const widgets::DataGridModel& model = grid->gridModel();
            for (int column = 0; column < model.columnCount(); ++column)
                if (freeTextField(t, t.findField(model.fieldAt(column)))) {
                    found.append(grid);
                    break;
                }
        }
        return found;
    }

    static QList<widgets::DbRichEdit*> textFields(QWidget& form) {
        QList<widgets::DbRichEdit*> found;
        for (widgets::DbRichEdit* rich : form.findChildren<widgets::DbRichEdit*>()) {
            apptest::Reveal(*rich);
            if (rich->isVisible() && rich->opensEditor() && rich->link().editable() &&
                rich->link().field())
                found.append(rich);
        }
        return found;
    }

    // What of `left` the window has a place for.
    static QSet<Left> places(QWidget& form) {
        QSet<Left> found;
        for (const Left pending : {Left::NewRow, Left::ChangedRow})
            if (!gridsFor(form, pending).isEmpty())
                found.insert(pending);
        if (!textFields(form).isEmpty())
            found.insert(Left::TextEditor);
        return found;
    }

    // Types a text into a free text cell of the row and leaves the cell by
    // Tab or not at all; a cell whose column opens a window is passed over.
    std::optional<Typed> typeIntoRow(widgets::DataGrid& grid, int row, bool tab, Way way) {
        table::Table& t = grid.source().table();
        const widgets::DataGridModel& model = grid.gridModel();
        for (int column = 0; column < model.columnCount(); ++column) {
            const QModelIndex cell = model.index(row, column);
            table::Field* field = t.findField(model.fieldAt(column));
            if (!(model.flags(cell) & Qt::ItemIsEditable) || !freeTextField(t, field))
                continue;
            grid.setFocus(Qt::MouseFocusReason);
            DismissingNewModals([&] { grid.setCurrentIndex(cell); });
            if (grid.currentIndex() != cell)
                continue;
            grid.edit(cell);
            QApplication::processEvents();
            auto* editor = qobject_cast<QLineEdit*>(grid.indexWidget(cell));
            if (!editor)
                continue;
            const Typed typed = textFor(t, *field);
            editor->setFocus();
            editor->selectAll();
            QTest::keyClicks(editor, typed.text);
            if (tab)
                DismissingNewModals([&] { QTest::keyClick(editor, Qt::Key_Tab); });
            if (way == Way::Esc) {
                grid.commitEdit();
                // Esc with the focus outside the grid.
                grid.clearFocus();
            }
            return typed;
        }
        return std::nullopt;
    }

    // A row begun as the window begins one (Einfg in the grid), or the row
    // shown changed.
    std::optional<Typed> typeIntoGrid(QWidget& form, Left pending, Way way) {
        for (widgets::DataGrid* grid : gridsFor(form, pending)) {
            table::Table& t = grid->source().table();
            grid->setFocus(Qt::MouseFocusReason);
            QApplication::processEvents();
            if (pending == Left::NewRow) {
                DismissingNewModals([&] { QTest::keyClick(grid, Qt::Key_Insert); });
                // Where Einfg begins no row (it would go before the first
                // line), Down on the last row does, as in a list of lines.
                const int last = grid->gridModel().rowCount() - 1;
                if (t.state() != table::TableState::Insert && last >= 0) {
                    grid->setCurrentIndex(grid->gridModel().index(last, 0));
                    DismissingNewModals([&] { QTest::keyClick(grid, Qt::Key_Down); });
                }
                if (t.state() != table::TableState::Insert)
                    continue;
            }
            const int row = std::max(grid->gridModel().cursorRow(), 0);
            if (std::optional<Typed> typed = typeIntoRow(*grid, row, pending == Left::NewRow, way))
                return typed;
        }
        return std::nullopt;
    }

    // Opens the text editor over the window's first text field by a click
    // and, while it is open, types into it and closes the window by `way`.
    std::optional<Typed> typeIntoTextEditor(QWidget& form, Way way) {
        const qsizetype boxesBefore = answers.boxes.size();
        for (widgets::DbRichEdit* rich : textFields(form)) {
            Typed typed = textFor(rich->link().source().table(), *rich->link().field());
            typed.within = true;
            bool opened = false;
            QTimer poll;
            poll.setInterval(5);
            QObject::connect(&poll, &QTimer::timeout, [&] {
                auto* editor = qobject_cast<TRtfEditorBase*>(QApplication::activeModalWidget());
                if (!editor || !editor->isVisible())
                    return;
                poll.stop();
                opened = true;
                editor->editor().moveCursor(QTextCursor::End);
                QTest::keyClicks(&editor->editor(), u' ' + typed.text);
                const QPointer<TRtfEditorBase> shown(editor);
                closeOver(form, *editor, way);
                // Every way of closing ends the editing at once.
                if (shown && shown->isVisible()) {
                    problems << form.windowTitle() + u": Texteditor bleibt offen"_s;
                    apptest::Dismiss(*shown);
                }
            });
            poll.start();
            QTest::mouseClick(rich->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
            poll.stop();
            QApplication::processEvents();
            if (!opened)
                continue;
            // A text its record refused is to be corrected, not closed on.
            if (way == Way::Esc && form.isVisible() && answers.boxes.size() == boxesBefore)
                closeBy(form, way);
            return typed;
        }
        return std::nullopt;
    }

    // The window closed while its text editor is open: the close box and
    // "Schließen" are clicked over it; Esc ends the editing (and a second
    // one closes the window).
    void closeOver(QWidget& form, TRtfEditorBase& editor, Way way) {
        // The second Esc comes once the editor is gone.
        if (way == Way::Esc)
            QTest::keyClick(&editor.editor(), Qt::Key_Escape);
        else
            closeBy(form, way);
    }

    // What the rows of the window, stored as "Übernehmen" stores them, are
    // refused with; empty when nothing is refused.
    QString refusalOfUebernehmen(QWidget& form) {
        const qsizetype before = answers.boxes.size();
        for (table::Table* t : widgets::ShownPendingRows(form))
            if (answers.boxes.size() == before && t->isOpen() && t->isEditing())
                widgets::guarded(&form, [&] { t->post(); });
        return answers.boxes.size() > before ? answers.boxes.last().text : QString();
    }

    // `pending` left in the window and the window closed by `way`; nullopt
    // when the window has no such place. Afterwards the table holds the text;
    // or the row's rules refused it once, as "Übernehmen" is refused, and the
    // window stayed open with it (the program's end names it in its question
    // and drops it on "Ja").
    std::optional<Typed> leavePending(QWidget& form, Left pending, Way way, const QString& where) {
        const qsizetype boxesBefore = answers.boxes.size();
        std::optional<Typed> typed;
        if (pending == Left::TextEditor) {
            typed = typeIntoTextEditor(form, way);
        } else {
            // Esc comes with the focus neither in a box nor in the grid: it
            // closes every window as "Schließen" does, a document editor too
            // (in its boxes and lines Esc takes the line back first).
            typed = typeIntoGrid(form, pending, way);
            if (typed)
                closeBy(form, way);
        }
        if (!typed) {
            if (form.isVisible())
                apptest::Dismiss(form);
            return std::nullopt;
        }
        if (rowsHolding(*typed) == 1)
            return typed;
        QStringList errors;
        QStringList namedOnTheWayOut;
        for (qsizetype i = boxesBefore; i < answers.boxes.size(); ++i) {
            const auto& box = answers.boxes[i];
            if (box.kind == MessagePresenter::Kind::Error)
                errors << box.text;
            else if (box.kind == MessagePresenter::Kind::Question &&
                     box.text.contains(u"Programm beenden und die Eingabe verwerfen?"_s))
                namedOnTheWayOut << box.text;
        }
        // The end names the refusal once, in its question, and ends on "Ja".
        if (way == Way::ProgramEnd) {
            if (!errors.isEmpty() || namedOnTheWayOut.size() != 1)
                problems << where + u": weder gespeichert noch einmal abgelehnt: "_s +
                                (errors + namedOnTheWayOut).join(u" | "_s);
            return std::nullopt;
        }
        if (!form.isVisible()) {
            problems << where + u": geschlossen, ohne zu speichern"_s;
            return std::nullopt;
        }
        const QString uebernehmen = refusalOfUebernehmen(form);
        if (errors.size() != 1 || errors.first() != uebernehmen)
            problems << where + u": bleibt offen mit "_s + errors.join(u" | "_s) +
                            u" statt der Ablehnung von Übernehmen: "_s + uebernehmen;
        widgets::DropPendingRows(widgets::ShownPendingRows(form));
        apptest::Dismiss(form);
        if (form.isVisible()) {
            problems << where + u": schließt nicht"_s;
            form.hide();
        }
        return std::nullopt;
    }

    // Opens the window as the user does (a document editor through its
    // list), leaves `pending` in it and closes it. `offered` learns what the
    // window has places for, `hasEditor` whether it is a list with an
    // "Editor".
    std::optional<Typed> drivePending(const Reached& reached, Left pending, Way way,
                                      QSet<Left>& offered, bool& hasEditor) {
        const QString where = reached.name + (reached.editor ? u" › Editor"_s : QString()) +
                              u": "_s + QString::fromUtf8(leftName(pending));
        std::optional<Typed> typed;
        const auto inside = [&](QWidget& form) {
            offered = isChoice(form) ? QSet<Left>() : places(form);
            if (offered.contains(pending))
                typed = leavePending(form, pending, way, where);
            else if (form.isVisible())
                apptest::Dismiss(form);
        };
        const auto inList = [&](QWidget& list) {
            hasEditor = editorButton(list) != nullptr;
            if (!reached.editor) {
                inside(list);
                return;
            }
            if (QAbstractButton* editor = editorButton(list))
                apptest::WithModal([&] { editor->click(); }, inside, problems);
            if (list.isVisible())
                apptest::Dismiss(list);
        };
        QAction* action = menuAction(reached);
        if (!action || !action->isEnabled()) {
            problems << reached.name + u": kein Menüeintrag"_s;
            return std::nullopt;
        }
        bool driven = false;
        const QList<QWidget*> staying = openWalkingModals([&] { action->trigger(); },
                                                          [&](QWidget& modal) {
                                                              if (driven)
                                                                  return true;
                                                              driven = true;
                                                              inList(modal);
                                                              return modal.isVisible();
                                                          });
        if (!driven && !staying.isEmpty())
            inList(*staying.first());
        for (QWidget* w : staying)
            w->hide();
        if (editorOpen()) {
            problems << where + u": Texteditor bleibt offen"_s;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && qobject_cast<TRtfEditorBase*>(w))
                    apptest::Dismiss(*w);
        }
        return typed;
    }

    QStringList problems;

private:
    int m_typed = 0;
    widgets::RichEditOpener m_opener;
};

TEST_P(ClosingWindows, EveryWindowKeepsWhatWasTyped) {
    const Way way = GetParam();
    int windows = 0;
    for (const Reached& reached : windowsToReach()) {
        SCOPED_TRACE(reached.name.toStdString());
        std::optional<Typed> typed;
        if (way == Way::ProgramEnd) {
            EXPECT_TRUE(testsupport::ProgramLoopEnds([&] {
                typed = drive(reached, way);
                // A window without a free text field was closed as it came.
                if (!typed)
                    endProgram(apptest::ProgramEndWay::Menu);
            })) << "the event loop kept running";
            // The next window is opened from a program started anew.
            window->show();
        } else {
            typed = drive(reached, way);
        }
        if (!typed)
            continue;
        ++windows;
        EXPECT_EQ(rowsHolding(*typed), 1)
            << typed->table.toStdString() << "." << typed->field.toStdString();
    }
    EXPECT_GT(windows, 20);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

// The same for the rows of the grids and the text editors the windows open.
TEST_P(ClosingWindows, EveryGridRowAndTextEditorIsKept) {
    const Way way = GetParam();
    QList<Reached> reaches = windowsToReach();
    QMap<Left, int> kept;
    for (qsizetype i = 0; i < reaches.size(); ++i) {
        const Reached reached = reaches.at(i);
        bool listWithEditor = false;
        // Learnt as the window first opens: it is opened again only for what
        // it has a place for.
        std::optional<QSet<Left>> places;
        for (const Left pending : {Left::NewRow, Left::ChangedRow, Left::TextEditor}) {
            if (places && !places->contains(pending))
                continue;
            SCOPED_TRACE(reached.name.toStdString() + (reached.editor ? " Editor " : " ") +
                         leftName(pending));
            QSet<Left> offered;
            std::optional<Typed> typed;
            if (way == Way::ProgramEnd) {
                EXPECT_TRUE(testsupport::ProgramLoopEnds([&] {
                    typed = drivePending(reached, pending, way, offered, listWithEditor);
                    if (!typed)
                        endProgram(apptest::ProgramEndWay::Menu);
                })) << "the event loop kept running";
                window->show();
            } else {
                typed = drivePending(reached, pending, way, offered, listWithEditor);
            }
            if (!places)
                places = offered;
            if (!typed)
                continue;
            ++kept[pending];
            EXPECT_EQ(rowsHolding(*typed), 1)
                << typed->table.toStdString() << "." << typed->field.toStdString();
        }
        if (listWithEditor && !reached.editor)
            reaches.append({reached.name, reached.menu, true});
    }
    EXPECT_GT(kept.value(Left::NewRow), 15);
    EXPECT_GT(kept.value(Left::ChangedRow), 20);
    EXPECT_GT(kept.value(Left::TextEditor), 20);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Ways, ClosingWindows,
                         ::testing::Values(Way::CloseBox, Way::Esc, Way::Schliessen,
                                           Way::ProgramEnd),
                         [](const auto& info) { return std::string(wayName(info.param)); });

} // namespace
