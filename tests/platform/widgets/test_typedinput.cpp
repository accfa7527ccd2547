// What users type into fields: dates in the short forms the placeholder
// suggests, numbers kept free of letters while typed, and refusals that name
// the field by the caption the user sees.
#include "platform/table/tableerror.h"
#include "platform/table/values.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbdateedit.h"
#include "platform/widgets/dbedit.h"
#include "platform/widgets/fieldform.h"
#include "platform/widgets/typedinput.h"
#include "widgetfixture.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <functional>

using widgets::DataGrid;
using widgets::FieldDecl;
using widgets::FieldKind;

namespace {

// What the box says is told once the editing it ended is through. The text
// is put in past the box's check of typed keys, which the field's own check
// stands behind.
void typeAndLeave(QLineEdit& edit, const QString& text) {
    {
        const QSignalBlocker unchecked(edit);
        edit.setText(text);
    }
    edit.setModified(true);
    Q_EMIT edit.editingFinished();
    QApplication::processEvents();
}

} // namespace

TEST(TypedDate, ShortFormsAndRefusals) {
    const struct {
        const char* typed;
        QDate date; // invalid: refused
    } cases[] = {
        {"01.03.2024", QDate(2024, 3, 1)},
        {"1.3.2024", QDate(2024, 3, 1)},
        {"1.3.24", QDate(2024, 3, 1)},
        {"010324", QDate(2024, 3, 1)},
        {"01032024", QDate(2024, 3, 1)},
        {" 29.02.2024 ", QDate(2024, 2, 29)},
        {"311299", QDate(1999, 12, 31)},
        {"1.1.49", QDate(2049, 1, 1)},
        {"1.1.50", QDate(1950, 1, 1)},
        {"31.02.2024", {}},
        {"290223", {}},
        {"0103202", {}},
        {"1.3.", {}},
        {"zwei", {}},
        {"01.13.2024", {}},
        {"1..2024", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::optional<QDate> parsed = widgets::ParseTypedDate(QString::fromUtf8(c.typed));
        if (c.date.isValid()) {
            ASSERT_TRUE(parsed.has_value());
            EXPECT_EQ(*parsed, c.date);
        } else {
            EXPECT_FALSE(parsed.has_value());
        }
    }
}

TEST(NumberValidator, RefusesLettersAsTheyAreTyped) {
    const struct {
        const char* text;
        bool whole;     // accepted in a whole-number field
        bool fractions; // accepted in a field with decimals
    } cases[] = {
        {"12", true, true},        {"-12", true, true},   {"", true, true},
        {"1.234,56", false, true}, {"12,5", false, true}, {"zwei", false, false},
        {"1e5", false, false},     {"12a", false, false}, {"1-2", false, false},
        {" 7 ", true, true},       {"€", false, false},
    };
    widgets::NumberValidator whole(widgets::NumberInput::Whole);
    widgets::NumberValidator fractions(widgets::NumberInput::Fractions);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QString text = QString::fromUtf8(c.text);
        int at = int(text.size());
        EXPECT_EQ(whole.validate(text, at) == QValidator::Acceptable, c.whole);
        EXPECT_EQ(fractions.validate(text, at) == QValidator::Acceptable, c.fractions);
    }
}

TEST_F(WidgetTest, NumberFieldsKeepLettersOutWhileTyping) {
    widgets::DataSource ds(*kunden);
    widgets::DbEdit anzahl(ds, "Anzahl");
    widgets::DbEdit umsatz(ds, "Umsatz");
    widgets::DbEdit name(ds, "Name");
    anzahl.clear();
    QTest::keyClicks(&anzahl, QStringLiteral("zwei"));
    EXPECT_TRUE(anzahl.text().isEmpty()) << "letters never reach a number field";
    QTest::keyClicks(&anzahl, QStringLiteral("2x5"));
    EXPECT_EQ(anzahl.text(), QStringLiteral("25"));
    umsatz.clear();
    QTest::keyClicks(&umsatz, QStringLiteral("12,5 Euro"));
    EXPECT_EQ(umsatz.text(), QStringLiteral("12,5 "));
    name.clear();
    QTest::keyClicks(&name, QStringLiteral("zwei"));
    EXPECT_EQ(name.text(), QStringLiteral("zwei"));

    DataGrid grid(ds);
    const int column = grid.gridModel().columnOf(QStringLiteral("Anzahl"));
    const QModelIndex cell = grid.gridModel().index(0, column);
    grid.setCurrentIndex(cell);
    grid.edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(grid.indexWidget(cell));
    ASSERT_NE(editor, nullptr);
    editor->clear();
    QTest::keyClicks(editor, QStringLiteral("zwei3"));
    EXPECT_EQ(editor->text(), QStringLiteral("3")) << "the grid's cell editor refuses them too";
}

// A character a number field keeps out is never dropped without a word: the
// message names it and the field by its caption, and the box keeps what it had.
TEST_F(WidgetTest, NumberFieldsSayWhatTheyKeepOut) {
    widgets::DataSource ds(*kunden);
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* fields = new widgets::FieldForm(
        ds, {{QStringLiteral("&Druckpause:"), "Anzahl"}, {QStringLiteral("Na&me"), "Name"}}, &form);
    layout->addWidget(fields);
    auto* anzahl = fields->editorAs<QLineEdit>(QStringLiteral("Anzahl"));
    auto* name = fields->editorAs<QLineEdit>(QStringLiteral("Name"));
    ASSERT_TRUE(anzahl && name);
    auto paste = [](QLineEdit* box, const QString& text) {
        QGuiApplication::clipboard()->setText(text);
        QTest::keySequence(box, QKeySequence::Paste);
    };
    const struct {
        const char* what;
        QLineEdit* box;
        std::function<void(QLineEdit*)> input;
        QString text; // in the box afterwards
        QStringList messages;
    } cases[] = {
        {"a letter typed",
         anzahl,
         [](QLineEdit* box) { QTest::keyClicks(box, "12x"); },
         "12",
         {QStringLiteral("Das Feld Druckpause nimmt nur eine Zahl auf; 'x' wurde nicht "
                         "übernommen.")}},
        {"a text pasted",
         anzahl,
         [&](QLineEdit* box) {
             QTest::keyClicks(box, "7");
             paste(box, QStringLiteral("K-4711"));
         },
         "7",
         {QStringLiteral("Das Feld Druckpause nimmt nur eine Zahl auf; 'K-4711' wurde nicht "
                         "übernommen.")}},
        {"a number typed", anzahl, [](QLineEdit* box) { QTest::keyClicks(box, "-42"); }, "-42", {}},
        {"letters in a text field",
         name,
         [&](QLineEdit* box) { paste(box, QStringLiteral("K-4711")); },
         "K-4711",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        errors.clear();
        c.box->clear();
        c.input(c.box);
        EXPECT_EQ(errors, c.messages);
        EXPECT_EQ(c.box->text(), c.text);
    }
}

// A text field's editor, on a form or in a grid cell, stops at the field's
// size and says so when a key or a paste does not fit; typing within the
// size, or replacing a selection, says nothing.
TEST_F(WidgetTest, TextFieldsStopAtTheirSizeAndSaySo) {
    widgets::DataSource ds(*kunden);
    widgets::DbEdit name(ds, "Name"); // 20 characters
    widgets::DbEdit umsatz(ds, "Umsatz");
    EXPECT_EQ(name.maxLength(), 20);
    EXPECT_EQ(umsatz.maxLength(), 32767) << "a number has no text length";
    const QString tip = widgets::LengthLimitText(20);
    EXPECT_EQ(tip, QStringLiteral("Höchstens 20 Zeichen"));
    // Whether the keys brought the tip: another tip stands until then (a tip
    // hidden goes only after a while).
    const auto unchanged = QStringLiteral("-");
    const auto told = [&](QLineEdit& edit, const std::function<void()>& keys) {
        QToolTip::showText(edit.mapToGlobal(QPoint()), unchanged, &edit);
        keys();
        return QToolTip::isVisible() && QToolTip::text() == tip;
    };
    const auto typed = [&](QLineEdit& edit, const QString& keys) {
        return told(edit, [&] { QTest::keyClicks(&edit, keys); });
    };

    DataGrid grid(ds);
    const QModelIndex cell = grid.gridModel().index(0, grid.gridModel().columnOf("Name"));
    grid.setCurrentIndex(cell);
    grid.edit(cell);
    auto* cellEditor = qobject_cast<QLineEdit*>(grid.indexWidget(cell));
    ASSERT_NE(cellEditor, nullptr);
    for (QLineEdit* edit : {static_cast<QLineEdit*>(&name), cellEditor}) {
        SCOPED_TRACE(edit == cellEditor ? "grid cell" : "form");
        edit->clear();
        EXPECT_FALSE(typed(*edit, QStringLiteral("Sonderreinigung Tief")));
        EXPECT_EQ(edit->text().size(), 20);
        EXPECT_TRUE(typed(*edit, QStringLiteral("g")));
        EXPECT_EQ(edit->text(), QStringLiteral("Sonderreinigung Tief"));
        edit->setSelection(16, 4);
        EXPECT_FALSE(typed(*edit, QStringLiteral("Hof")));
        EXPECT_EQ(edit->text(), QStringLiteral("Sonderreinigung Hof"));
        QGuiApplication::clipboard()->setText(QStringLiteral(" nach Wasserschaden"));
        EXPECT_TRUE(told(*edit, [&] { QTest::keySequence(edit, QKeySequence::Paste); }));
        EXPECT_EQ(edit->text(), QStringLiteral("Sonderreinigung Hof "));
    }
}

TEST_F(WidgetTest, DateFieldsTakeTheShortFormsAndRefuseImpossibleDays) {
    widgets::DataSource ds(*kunden);
    widgets::DbDateEdit seit(ds, "Seit");
    const struct {
        const char* typed;
        QDate stored;
    } cases[] = {{"010324", QDate(2024, 3, 1)},
                 {"1.3.24", QDate(2024, 3, 1)},
                 {"15071999", QDate(1999, 7, 15)},
                 {"01.03.2024", QDate(2024, 3, 1)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        kunden->edit();
        (*kunden)["Seit"] = QDate(2000, 1, 1);
        kunden->post();
        typeAndLeave(seit, QString::fromUtf8(c.typed));
        EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
        EXPECT_EQ((*kunden)["Seit"].asDate(), c.stored);
        kunden->post();
        EXPECT_EQ(seit.text(), c.stored.toString(QStringLiteral("dd.MM.yyyy")));
    }
    const QDate before = (*kunden)["Seit"].asDate();
    typeAndLeave(seit, QStringLiteral("31.02.2024"));
    EXPECT_EQ(errors, QStringList{QStringLiteral("\"31.02.2024\" ist kein gültiges Datum!")});
    EXPECT_EQ(kunden->state(), table::TableState::Browse);
    EXPECT_EQ((*kunden)["Seit"].asDate(), before);
}

// A form's editors are known to the user by their captions; the table layer
// keeps the field's own name for callers without a form.
TEST_F(WidgetTest, RefusalsOfTypedValuesNameTheCaption) {
    widgets::DataSource ds(*kunden);
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* fields = new widgets::FieldForm(ds,
                                          {{QStringLiteral("&Druckpause:"), "Anzahl"},
                                           {QStringLiteral("Jahres&umsatz"), "Umsatz"},
                                           {QStringLiteral("Na&me"), "Name"}},
                                          &form);
    layout->addWidget(fields);
    auto edit = [&](const char* field) {
        return fields->editorAs<QLineEdit>(QString::fromUtf8(field));
    };
    const struct {
        const char* field;
        const char* typed;
        const char* message;
    } cases[] = {
        {"Anzahl", "zwei", "'zwei' ist kein gültiger Wert für das Feld Druckpause."},
        {"Anzahl", "40000",
         "Der Wert 40000 liegt außerhalb des Bereichs von Druckpause (-32768 bis 32767)."},
        {"Umsatz", "1,2,3", "'1,2,3' ist kein gültiger Wert für das Feld Jahresumsatz."},
        {"Name", "Ein viel zu langer Name",
         "Der Text ist zu lang für das Feld Name (höchstens 20 Zeichen)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        errors.clear();
        QLineEdit* editor = edit(c.field);
        ASSERT_NE(editor, nullptr);
        // Past what the box lets through as it is typed, to the field's own check.
        editor->setMaxLength(32767);
        editor->setValidator(nullptr);
        typeAndLeave(*editor, QString::fromUtf8(c.typed));
        EXPECT_EQ(errors, QStringList{QString::fromUtf8(c.message)});
    }
    // Without a form the table names its field.
    table::Field& anzahl = (*kunden)["Anzahl"];
    try {
        table::toStored(anzahl.def(), QStringLiteral("zwei"));
        FAIL() << "refused";
    } catch (const table::TableError& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("'zwei' ist kein gültiger Wert für das Feld Anzahl."));
        EXPECT_EQ(e.fieldName(), QStringLiteral("Anzahl"));
    }
}

// Entering a money box by click or by key selects its value as it is typed
// ("1234,50" for the shown "1.234,50"), so what the user types replaces it
// rather than landing before "0,00".
TEST_F(WidgetTest, TypingIntoAMoneyFieldReplacesItsValueARefusalKeepsTheText) {
    kunden->edit();
    (*kunden)["Umsatz"] = 1234.5;
    kunden->post();
    widgets::DataSource ds(*kunden);
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* fields = new widgets::FieldForm(
        ds, {{QStringLiteral("Jahres&umsatz"), "Umsatz"}, {QStringLiteral("Na&me"), "Name"}},
        &form);
    layout->addWidget(fields);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    auto* umsatz = fields->editorAs<QLineEdit>(QStringLiteral("Umsatz"));
    auto* name = fields->editorAs<QLineEdit>(QStringLiteral("Name"));
    ASSERT_TRUE(umsatz && name);
    name->setFocus();
    EXPECT_EQ(umsatz->text(), QStringLiteral("1.234,50"));
    // At the left edge, where the cursor went before the shown text.
    QTest::mouseClick(umsatz, Qt::LeftButton, {}, QPoint(3, umsatz->height() / 2));
    ASSERT_TRUE(umsatz->hasFocus());
    EXPECT_EQ(umsatz->selectedText(), QStringLiteral("1234,50"));
    QTest::keyClicks(umsatz, QStringLiteral("4,00"));
    name->setFocus();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    EXPECT_DOUBLE_EQ((*kunden)["Umsatz"].asFloat(), 4.0);
    EXPECT_EQ(umsatz->text(), QStringLiteral("4,00"));
    kunden->edit();
    (*kunden)["Umsatz"] = 5000.0;
    ds.notifyRecordChanged();
    EXPECT_EQ(umsatz->text(), QStringLiteral("5.000,00"));
    kunden->post();

    // A message box takes the focus from the box it speaks of.
    widgets::setErrorPresenter([this](QWidget*, const QString& m) {
        errors.append(m);
        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();
    });
    umsatz->setFocus();
    EXPECT_EQ(umsatz->selectedText(), QStringLiteral("5000,00"));
    QTest::keyClicks(umsatz, QStringLiteral("4,000,00"));
    name->setFocus();
    QTRY_COMPARE(errors.size(), 1);
    EXPECT_EQ(errors, QStringList{QStringLiteral(
                          "'4,000,00' ist kein gültiger Wert für das Feld Jahresumsatz.")});
    EXPECT_EQ(umsatz->text(), QStringLiteral("4,000,00")) << "kept for correcting";
    // The box hands the focus back as the window manager does.
    QTRY_VERIFY(umsatz->hasFocus());
    EXPECT_DOUBLE_EQ((*kunden)["Umsatz"].asFloat(), 5000.0);
    QTest::keyClick(umsatz, Qt::Key_Escape);
    EXPECT_EQ(umsatz->text(), QStringLiteral("5000,00")) << "Escape brings the value back";
    name->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(umsatz->text(), QStringLiteral("5.000,00"));
}

TEST_F(WidgetTest, GridRefusalsNameTheColumnTitle) {
    widgets::DataSource ds(*kunden);
    DataGrid grid(ds);
    grid.setColumns({{QStringLiteral("Anzahl"), QStringLiteral("Stück"), 8}});
    EXPECT_FALSE(grid.gridModel().setData(grid.gridModel().index(0, 0), QStringLiteral("zwei")));
    EXPECT_EQ(errors,
              QStringList{QStringLiteral("'zwei' ist kein gültiger Wert für das Feld Stück.")});
    EXPECT_EQ(kunden->state(), table::TableState::Browse);
}

namespace {

// The customers' box "Jahresumsatz" on a form with the widgets a test puts
// below it, shown and active; `act` records the stored value that whatever
// acts finds.
class RevenueBox : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        source = std::make_unique<widgets::DataSource>(*kunden);
        layout = new QVBoxLayout(&form);
        fields =
            new widgets::FieldForm(*source, {{QStringLiteral("Jahres&umsatz"), "Umsatz"}}, &form);
        layout->addWidget(fields);
    }
    void show(const QList<QWidget*>& below) {
        for (QWidget* w : below)
            layout->addWidget(w);
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        umsatz = fields->editorAs<QLineEdit>(QStringLiteral("Umsatz"));
        ASSERT_TRUE(umsatz);
    }
    void act() { actedOn.append((*kunden)["Umsatz"].asFloat()); }

    std::unique_ptr<widgets::DataSource> source;
    QWidget form;
    QVBoxLayout* layout = nullptr;
    widgets::FieldForm* fields = nullptr;
    QLineEdit* umsatz = nullptr;
    QList<double> actedOn;
    const QString refused =
        QStringLiteral("'1,2,3' ist kein gültiger Wert für das Feld Jahresumsatz.");
};

// A button pressed while a money box holds a value not yet written acts on
// the written value, or, when the value is refused, not at all: by a click
// on a button that takes the focus, on one that does not, or by its shortcut.
TEST_F(RevenueBox, AButtonDoesNotActOnTheOldValueWhileABoxHoldsARefusedOne) {
    auto* go = new QPushButton(QStringLiteral("&Los"));
    auto* tool = new QToolButton;
    tool->setFocusPolicy(Qt::NoFocus);
    QObject::connect(go, &QPushButton::clicked, [this] { act(); });
    QObject::connect(tool, &QToolButton::clicked, [this] { act(); });
    show({go, tool});

    umsatz->setFocus();
    QTest::keyClicks(umsatz, QStringLiteral("1,2,3"));
    QTest::mouseClick(go, Qt::LeftButton);
    QTRY_COMPARE(errors.size(), 1);
    EXPECT_EQ(errors, QStringList{refused}) << "one message for the click";
    // Each box hands the focus back as the window manager does.
    QTRY_VERIFY(umsatz->hasFocus());
    QTest::mouseClick(tool, Qt::LeftButton);
    EXPECT_EQ(errors.size(), 2);
    QTRY_VERIFY(umsatz->hasFocus());
    QTest::keyClick(umsatz, Qt::Key_L, Qt::AltModifier);
    EXPECT_EQ(errors.size(), 3);
    QTRY_VERIFY(umsatz->hasFocus());
    // Leaving the box names it again, once that is through, and gives the
    // focus back to it.
    go->setFocus();
    QTRY_COMPARE(errors.size(), 4);
    QTRY_VERIFY(umsatz->hasFocus());
    // After a message the press on a button comes before the window has its
    // focus back: the box that refused is asked all the same.
    umsatz->blockSignals(true);
    umsatz->clearFocus();
    umsatz->blockSignals(false);
    ASSERT_EQ(QApplication::focusWidget(), nullptr);
    QTest::mouseClick(tool, Qt::LeftButton);
    EXPECT_EQ(errors.size(), 5);
    QTRY_VERIFY(umsatz->hasFocus());
    EXPECT_TRUE(actedOn.isEmpty()) << "the stored value was " << actedOn.value(0);

    auto* cancel = new QPushButton(QStringLiteral("&Abbrechen"), &form);
    QObject::connect(cancel, &QPushButton::clicked, [&] {
        umsatz->setModified(false);
        source->notifyRecordChanged();
    });
    layout->addWidget(cancel);
    cancel->show();
    QTest::mouseClick(cancel, Qt::LeftButton);
    QTRY_COMPARE(errors.size(), 6);
    EXPECT_TRUE(umsatz->text().isEmpty()) << "cancelling needs no valid value";
    QTRY_VERIFY(form.isActiveWindow());

    umsatz->setFocus();
    umsatz->selectAll();
    QTest::keyClicks(umsatz, QStringLiteral("12,5"));
    QTest::mouseClick(tool, Qt::LeftButton);
    EXPECT_EQ(actedOn, QList<double>{12.5}) << "written before the button acts";
    EXPECT_EQ(errors.size(), 6);
}

// A widget that acts when clicked and takes no focus, as the long text of a
// document's line opens its editor.
class ClickArea : public QWidget {
public:
    explicit ClickArea(std::function<void()> act) : m_act(std::move(act)) {
        setMinimumSize(40, 20);
    }

protected:
    void mousePressEvent(QMouseEvent*) override {}
    void mouseReleaseEvent(QMouseEvent*) override { m_act(); }

private:
    std::function<void()> m_act;
};

// A click that leaves the focus in a box holding a value not yet written
// acts on the value written, or, when it is refused, not at all: the refused
// text stays in its box after one message. So does a click that takes the
// focus, on a grid of the same records, which would show another row.
TEST_F(RevenueBox, AClickActsOnlyOnTheWrittenValueAndARefusedOneStays) {
    auto* area = new ClickArea([this] { act(); });
    auto* grid = new DataGrid(*source);
    grid->setColumns({{QStringLiteral("Name"), QStringLiteral("Name"), 10}});
    show({area, grid});

    umsatz->setFocus();
    QTest::keyClicks(umsatz, QStringLiteral("1,2,3"));
    QTest::mouseClick(area, Qt::LeftButton);
    EXPECT_EQ(errors, QStringList{refused});
    EXPECT_TRUE(actedOn.isEmpty()) << "the stored value was " << actedOn.value(0);
    // The box hands the focus back as the window manager does.
    QTRY_VERIFY(umsatz->hasFocus());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->gridModel().index(2, 0)).center());
    QTRY_COMPARE(errors.size(), 2);
    EXPECT_EQ(errors, (QStringList{refused, refused}));
    EXPECT_EQ((*kunden)["Nr"].asInteger(), 1) << "the grid stays on the row";
    EXPECT_EQ(umsatz->text(), QStringLiteral("1,2,3"));
    QTRY_VERIFY(umsatz->hasFocus());

    umsatz->selectAll();
    QTest::keyClicks(umsatz, QStringLiteral("12,5"));
    QTest::mouseClick(area, Qt::LeftButton);
    EXPECT_EQ(actedOn, QList<double>{12.5}) << "written before the click acts";
    EXPECT_EQ(errors.size(), 2);
}

} // namespace

// Typed input that a re-read of the table would overwrite: a field's box or a
// grid's cell editor holds it, also while another window is in front (a value
// the field refused stays in its box); a box that shows no field (a search
// line) holds none, whatever is typed there.
TEST_F(WidgetTest, TypedInputIsHeldByFieldBoxesAlsoBehindAnotherWindow) {
    widgets::DataSource ds(*kunden);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* fields = new widgets::FieldForm(
        ds, {{QStringLiteral("Na&me"), "Name"}, {QStringLiteral("Jahres&umsatz"), "Umsatz"}},
        &window);
    auto* search = new QLineEdit(&window);
    auto* grid = new DataGrid(ds, &window);
    layout->addWidget(fields);
    layout->addWidget(search);
    layout->addWidget(grid);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* name = fields->editorAs<QLineEdit>(QStringLiteral("Name"));
    auto* umsatz = fields->editorAs<QLineEdit>(QStringLiteral("Umsatz"));
    ASSERT_TRUE(name && umsatz);

    const QModelIndex cell = grid->gridModel().index(0, grid->gridModel().columnOf("Name"));
    const struct {
        const char* where;
        std::function<QLineEdit*()> box;
        bool held;
    } cases[] = {
        {"field box", [&] { return name; }, true},
        {"search line", [&] { return search; }, false},
        {"cell editor",
         [&]() -> QLineEdit* {
             grid->setFocus();
             grid->setCurrentIndex(cell);
             grid->edit(cell);
             return qobject_cast<QLineEdit*>(grid->indexWidget(cell));
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        QLineEdit* box = c.box();
        ASSERT_NE(box, nullptr);
        box->setFocus();
        ASSERT_TRUE(box->hasFocus());
        EXPECT_FALSE(widgets::HoldsUntakenInput(window));
        QTest::keyClicks(box, QStringLiteral("Zorn"));
        EXPECT_EQ(widgets::HoldsUntakenInput(window), c.held);
        QTest::keyClick(box, Qt::Key_Escape);
        if (kunden->isEditing())
            kunden->cancel();
        search->clear();
    }

    // Refused, the value stays in its box with the focus; another window
    // comes to the front and the box still holds it.
    umsatz->setFocus();
    QTest::keyClicks(umsatz, QStringLiteral("1,2,3"));
    Q_EMIT umsatz->editingFinished();
    ASSERT_EQ(umsatz->text(), QStringLiteral("1,2,3"));
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_EQ(umsatz->text(), QStringLiteral("1,2,3"));
    EXPECT_TRUE(widgets::HoldsUntakenInput(window)) << "with the window behind";
}
