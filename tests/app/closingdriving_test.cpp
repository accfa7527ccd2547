// Every window with data-aware fields that the menus open keeps what was
// typed into a field, whichever way the user closes it: text typed into the
// window's first free text field (a line box, a memo or a grid cell) and not
// left, then its close box (the title bar's cross), "Schließen", or the
// program's end; or text left in the record unstored and Esc. Afterwards the
// table holds the text. The windows are the program's own module entries and
// the windows of its import and export menu, so that a window added later is
// driven too; a choice (OK and "Abbrechen") stores only by its OK.
#include "datasafety/interchangeentries.h"
#include "drivingfixture.h"
#include "platform/table/values.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datagridmodel.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbedit.h"
#include "platform/widgets/dbmemo.h"
#include "platform/widgets/fieldlink.h"
#include "support/programloop.h"

#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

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

// A window reached from the main window's menus: a module entry by its id,
// or an entry of the menu "Import/Export" by its caption.
struct Reached {
    QString name;
    QString menu; // empty: a module entry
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
};

class ClosingWindows : public apptest::DrivingFixture, public ::testing::WithParamInterface<Way> {
protected:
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
    // the record first, as leaving the field would: Esc in a line box brings
    // its stored value back, in a grid it drops the row.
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
        const widgets::DataGridModel& model = grid.gridModel();
        const int row = std::max(model.cursorRow(), 0);
        for (int column = 0; column < model.columnCount(); ++column) {
            const QModelIndex cell = model.index(row, column);
            table::Field* field = t.findField(model.fieldAt(column));
            if (!(model.flags(cell) & Qt::ItemIsEditable) || !freeTextField(t, field))
                continue;
            grid.setFocus(Qt::MouseFocusReason);
            grid.setCurrentIndex(cell);
            grid.edit(cell);
            QApplication::processEvents();
            auto* editor = qobject_cast<QLineEdit*>(grid.indexWidget(cell));
            if (!editor)
                continue;
            const Typed typed = textFor(t, *field);
            editor->setFocus();
            editor->selectAll();
            QTest::keyClicks(editor, typed.text);
            if (way == Way::Esc) {
                grid.commitEdit();
                // Esc with the focus outside the grid.
                grid.clearFocus();
            }
            return typed;
        }
        return std::nullopt;
    }

    // False when the window has no such way (no "Schließen"): it is closed
    // by its close box then, and not counted.
    bool close(QWidget& form, Way way, const QString& where) {
        bool asked = true;
        switch (way) {
        case Way::CloseBox:
            form.close();
            break;
        case Way::Esc: {
            QWidget* focus = form.focusWidget();
            QTest::keyClick(focus ? focus : &form, Qt::Key_Escape);
            break;
        }
        case Way::Schliessen:
            if (QAbstractButton* button = schliessenButton(form)) {
                QTest::mouseClick(button, Qt::LeftButton);
            } else {
                asked = false;
                form.close();
            }
            break;
        case Way::ProgramEnd:
            endProgram(apptest::ProgramEndWay::Menu);
            return true;
        }
        QApplication::processEvents();
        if (form.isVisible()) {
            problems << where + u": schließt nicht"_s;
            form.hide();
        }
        return asked;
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
            ->selectValue(u"SELECT COUNT(*) FROM %1 WHERE %2 = ?"_s.arg(table::quoted(typed.table),
                                                                        table::quoted(typed.field)),
                          {typed.text})
            .toLongLong();
    }

    QStringList problems;

private:
    int m_typed = 0;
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

INSTANTIATE_TEST_SUITE_P(Ways, ClosingWindows,
                         ::testing::Values(Way::CloseBox, Way::Esc, Way::Schliessen,
                                           Way::ProgramEnd),
                         [](const auto& info) { return std::string(wayName(info.param)); });

} // namespace
