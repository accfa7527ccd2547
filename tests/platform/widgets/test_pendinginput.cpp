// What was typed into a box and not left goes into the record before the
// window closes, whichever way the user closes it (the close box, Esc, a
// button that takes no focus), so that the window's own close stores it as
// it stores a value left with Tab. A value the field refuses keeps the
// window open after one message. Esc in a box holding typing takes the
// typing back first. A grid's row begun or changed is stored by the close
// as its "Übernehmen" stores it, and an editor the window opened over itself
// ends before the window closes.
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datagridmodel.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbedit.h"
#include "platform/widgets/fieldform.h"
#include "platform/widgets/pendinginputguard.h"
#include "widgetfixture.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

using widgets::FieldKind;
using namespace Qt::StringLiterals;

namespace {

// A window whose own close stores the record, as the program's windows do.
class StoringWindow : public QDialog {
public:
    explicit StoringWindow(table::Table& t) : m_table(t) {}
    void done(int result) override {
        if (m_table.isEditing())
            m_table.post();
        QDialog::done(result);
    }

private:
    table::Table& m_table;
};

enum class Way { CloseBox, Esc, Button };

struct TypedCase {
    const char* name;
    const char* field;
    FieldKind kind;
    const char16_t* typed;
    const char16_t* stored; // as the field's text reads; a rich text contains it
    Way way;
};

void PrintTo(const TypedCase& c, std::ostream* out) {
    *out << c.name;
}

const char* wayName(Way way) {
    switch (way) {
    case Way::CloseBox:
        return "Schliessfeld";
    case Way::Esc:
        return "Esc";
    case Way::Button:
        return "Schliessen";
    }
    return "";
}

// Closes the window by `way`: the window system's close (the title bar's
// cross), Esc where its focus is, or a click on its "Schließen".
void CloseWindow(QWidget& window, QAbstractButton& schliessen, Way way) {
    switch (way) {
    case Way::CloseBox:
        if (QWindow* handle = window.windowHandle()) {
            QCloseEvent event;
            QCoreApplication::sendEvent(handle, &event);
        }
        break;
    case Way::Esc:
        QTest::keyClick(window.focusWidget() ? window.focusWidget() : &window, Qt::Key_Escape);
        break;
    case Way::Button:
        QTest::mouseClick(&schliessen, Qt::LeftButton);
        break;
    }
    QApplication::processEvents();
}

std::vector<TypedCase> typedCases() {
    const TypedCase boxes[] = {
        {"Zeile", "Name", FieldKind::Edit, u"Nord", u"Nord", Way::CloseBox},
        {"Datum", "Seit", FieldKind::Date, u"1.3.24", u"01.03.2024", Way::CloseBox},
        {"Zahl", "Anzahl", FieldKind::Spin, u"42", u"42", Way::CloseBox},
        {"Memo", "Notiz", FieldKind::Memo, u"Zweigstelle Nord", u"Zweigstelle Nord", Way::CloseBox},
        {"Rtf", "Brief", FieldKind::RichText, u"Zweigstelle Nord", u"Zweigstelle Nord",
         Way::CloseBox},
    };
    std::vector<TypedCase> all;
    for (const TypedCase& box : boxes)
        for (const Way way : {Way::CloseBox, Way::Esc, Way::Button}) {
            // Esc in a box brings its field's value back: it closes nothing
            // (EscTakesBack). A rich text is the text editor's, which keeps.
            if (way == Way::Esc && box.kind != FieldKind::RichText)
                continue;
            TypedCase c = box;
            c.way = way;
            all.push_back(c);
        }
    return all;
}

class ClosingWindow : public WidgetTest {
protected:
    // The window with the customers' fields and a "Schließen" button that,
    // as many of the program's, takes no focus from the box.
    void build() {
        source = std::make_unique<widgets::DataSource>(*kunden);
        window = std::make_unique<StoringWindow>(*kunden);
        auto* layout = new QVBoxLayout(window.get());
        fields = new widgets::FieldForm(*source,
                                        {{u"&Name"_s, u"Name"_s},
                                         {u"&Umsatz"_s, u"Umsatz"_s},
                                         {u"&Seit"_s, u"Seit"_s, FieldKind::Date},
                                         {u"An&zahl"_s, u"Anzahl"_s, FieldKind::Spin},
                                         {u"N&otiz"_s, u"Notiz"_s, FieldKind::Memo},
                                         {u"&Brief"_s, u"Brief"_s, FieldKind::RichText}},
                                        window.get());
        layout->addWidget(fields);
        closeButton = new QPushButton(u"S&chließen"_s, window.get());
        closeButton->setFocusPolicy(Qt::NoFocus);
        QObject::connect(closeButton, &QPushButton::clicked, window.get(), &QDialog::reject);
        layout->addWidget(closeButton);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override {
        window.reset();
        source.reset();
        WidgetTest::TearDown();
    }

    QWidget& type(const QString& field, const QString& text) {
        QWidget* box = fields->editor(field);
        box->setFocus();
        if (auto* line = qobject_cast<QLineEdit*>(box))
            line->selectAll();
        else if (auto* spin = qobject_cast<QAbstractSpinBox*>(box))
            spin->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), text);
        return *box;
    }

    void close(Way way) { CloseWindow(*window, *closeButton, way); }

    std::unique_ptr<widgets::DataSource> source;
    std::unique_ptr<StoringWindow> window;
    widgets::FieldForm* fields = nullptr;
    QPushButton* closeButton = nullptr;
};

class TypedAndClosed : public ClosingWindow, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(TypedAndClosed, TheWindowsOwnCloseStoresWhatWasTyped) {
    const TypedCase& c = GetParam();
    build();
    const QString field = QString::fromUtf8(c.field);
    type(field, QString::fromUtf16(c.typed));
    ASSERT_FALSE(kunden->isEditing()) << "the box has written nothing yet";

    close(c.way);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(kunden->isEditing());
    const QString stored = c.kind == FieldKind::Date
                               ? storedValue(1, field).toDate().toString(u"dd.MM.yyyy"_s)
                               : storedValue(1, field).toString();
    if (c.kind == FieldKind::RichText)
        EXPECT_TRUE(stored.contains(QString::fromUtf16(c.stored))) << stored.toStdString();
    else
        EXPECT_EQ(stored, QString::fromUtf16(c.stored));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Boxes, TypedAndClosed, ::testing::ValuesIn(typedCases()),
                         [](const auto& info) {
                             return std::string(info.param.name) + "_" + wayName(info.param.way);
                         });

// A value the field refuses: the window stays open with it after one
// message each time, nothing is stored; once the box is emptied of it (its
// own Esc) the window closes.
TEST_F(ClosingWindow, ARefusedValueKeepsTheWindowOpenWithIt) {
    build();
    auto& umsatz = static_cast<QLineEdit&>(type(u"Umsatz"_s, u"1,2,3"_s));
    for (const Way way : {Way::CloseBox, Way::Button}) {
        SCOPED_TRACE(wayName(way));
        errors.clear();
        close(way);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(errors, QStringList{u"'1,2,3' ist kein gültiger Wert für das Feld Umsatz."_s});
        EXPECT_EQ(umsatz.text(), u"1,2,3"_s);
    }
    errors.clear();
    QTest::keyClick(&umsatz, Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible()) << "the first Esc brings the stored value back";
    close(Way::Esc);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    EXPECT_TRUE(storedValue(1, u"Umsatz"_s).isNull());
}

// The user leaves a box holding a refused value for another window, or opens
// another window's menu: no message comes in the way of that click, the
// typing waits in its box and is refused, once, when the user goes on in its
// window. A value the field takes is written on the way all the same.
TEST_F(ClosingWindow, ARefusedValueWaitsWhileAnotherWindowIsUsed) {
    build();
    QWidget other;
    auto* menuButton = new QPushButton(u"Sonstiges"_s, &other);
    auto* menu = new QMenu(menuButton);
    menu->addAction(u"Programm beenden"_s);
    other.show();

    auto& name = static_cast<QLineEdit&>(type(u"Name"_s, u"Nord"_s));
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_EQ(kunden->field(u"Name"_s).asString(), u"Nord"_s) << "a taken value is written";
    EXPECT_FALSE(name.isModified());

    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto& umsatz = static_cast<QLineEdit&>(type(u"Umsatz"_s, u"1,2,3"_s));
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    EXPECT_EQ(umsatz.text(), u"1,2,3"_s);
    EXPECT_TRUE(umsatz.isModified());

    // Back in its window, the box opens another window's menu.
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    umsatz.setFocus();
    menu->popup(other.mapToGlobal(QPoint(0, 0)));
    QTRY_VERIFY(menu->isVisible());
    menu->hide();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    EXPECT_EQ(umsatz.text(), u"1,2,3"_s);

    // Going on in its window tells the refusal once; the window stays with it.
    close(Way::Button);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(errors, QStringList{u"'1,2,3' ist kein gültiger Wert für das Feld Umsatz."_s});
    EXPECT_EQ(umsatz.text(), u"1,2,3"_s);
}

// Esc in a box holding typing takes the typing back, whatever the box: the
// window stays open. A further Esc closes it as "Schließen" does, storing
// what another field holds, and not what the Esc took back.
class EscTakesBack : public ClosingWindow, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(EscTakesBack, TheFirstEscTakesTheTypingBackAndTheNextClosesTheWindow) {
    const TypedCase& c = GetParam();
    build();
    type(u"Name"_s, u"Nord"_s);
    const QString field = QString::fromUtf8(c.field);
    QWidget& box = type(field, QString::fromUtf16(c.typed));
    QTest::keyClick(&box, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(window->isVisible()) << "the first Esc takes the typing back";
    EXPECT_EQ(QApplication::focusWidget(), &box);
    QTest::keyClick(&box, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(storedValue(1, u"Name"_s).toString(), u"Nord"_s);
    EXPECT_TRUE(storedValue(1, field).isNull()) << storedValue(1, field).toString().toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, EscTakesBack,
    ::testing::Values(TypedCase{"Zeile", "Umsatz", FieldKind::Edit, u"12", u"", Way::Esc},
                      TypedCase{"Datum", "Seit", FieldKind::Date, u"1.3.24", u"", Way::Esc},
                      TypedCase{"Zahl", "Anzahl", FieldKind::Spin, u"42", u"", Way::Esc},
                      TypedCase{"Memo", "Notiz", FieldKind::Memo, u"Zweigstelle", u"", Way::Esc}),
    [](const auto& info) { return std::string(info.param.name); });

// A window with a grid of the customers and no close of its own for its
// rows: the closing rule stores them. Its "Schließen" takes the focus; the
// field below the grid only shows a sum, out of the Tab chain.
class GridWindow : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        source = std::make_unique<widgets::DataSource>(*kunden);
        window = std::make_unique<QDialog>();
        auto* layout = new QVBoxLayout(window.get());
        grid = new widgets::DataGrid(*source, window.get());
        grid->setColumns({{u"Name"_s, u"Name"_s, 20}, {u"Nr"_s, u"Nr"_s, 4}});
        layout->addWidget(grid);
        sum = new QLineEdit(u"3 Kunden"_s, window.get());
        sum->setReadOnly(true);
        sum->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(sum);
        closeButton = new QPushButton(u"S&chließen"_s, window.get());
        QObject::connect(closeButton, &QPushButton::clicked, window.get(), &QDialog::reject);
        layout->addWidget(closeButton);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override {
        window.reset();
        source.reset();
        WidgetTest::TearDown();
    }

    // Types into the Name cell of the current row; Tab leaves the cell.
    void typeName(const QString& text, bool tab) {
        grid->setFocus();
        const widgets::DataGridModel& model = grid->gridModel();
        const QModelIndex cell = model.index(std::max(model.cursorRow(), 0), 0);
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(cell));
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        if (tab)
            QTest::keyClick(editor, Qt::Key_Tab);
    }

    void close(Way way) {
        // Esc in the grid would take the row back: it comes from outside.
        if (way == Way::Esc) {
            grid->commitEdit();
            closeButton->setFocus();
        }
        CloseWindow(*window, *closeButton, way);
    }

    qint64 customers() const {
        return db->selectValue(u"SELECT COUNT(*) FROM \"Kunden\""_s).toLongLong();
    }

    std::unique_ptr<widgets::DataSource> source;
    std::unique_ptr<QDialog> window;
    widgets::DataGrid* grid = nullptr;
    QLineEdit* sum = nullptr;
    QPushButton* closeButton = nullptr;
};

class GridRowClosed : public GridWindow, public ::testing::WithParamInterface<Way> {};

// A row begun (Einfg, a name typed and left by Tab) and a stored row changed
// (a name typed, its cell still open) are stored as "Übernehmen" stores
// them; a row begun and left untouched is not.
TEST_P(GridRowClosed, TheRowIsStoredAndAnUntouchedNewRowIsNot) {
    const Way way = GetParam();
    QTest::keyClick(grid, Qt::Key_Insert);
    ASSERT_EQ(kunden->state(), table::TableState::Insert);
    (*kunden)["Nr"] = 4;
    typeName(u"Dorn"_s, true);
    close(way);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(storedValue(4, u"Name"_s).toString(), u"Dorn"_s);

    window->show();
    kunden->first();
    grid->followCursor();
    typeName(u"Adler"_s, false);
    close(way);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(storedValue(1, u"Name"_s).toString(), u"Adler"_s);

    window->show();
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Insert);
    ASSERT_EQ(kunden->state(), table::TableState::Insert);
    close(way);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(kunden->isEditing());
    EXPECT_EQ(customers(), 4) << "the untouched row is not stored";
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Ways, GridRowClosed,
                         ::testing::Values(Way::CloseBox, Way::Esc, Way::Button),
                         [](const auto& info) { return std::string(wayName(info.param)); });

// A row its table refuses (a number another customer has) keeps the window
// open after one message, whichever way it is closed; the row stays to be
// corrected.
TEST_F(GridWindow, ARefusedRowKeepsTheWindowOpenAfterOneMessage) {
    QTest::keyClick(grid, Qt::Key_Insert);
    (*kunden)["Nr"] = 1;
    typeName(u"Dorn"_s, true);
    for (const Way way : {Way::CloseBox, Way::Esc, Way::Button}) {
        SCOPED_TRACE(wayName(way));
        errors.clear();
        close(way);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(errors.size(), 1) << errors.join(u'|').toStdString();
        EXPECT_EQ(kunden->state(), table::TableState::Insert);
    }
    EXPECT_EQ(customers(), 3);
}

// A click into the field that only shows a sum leaves the grid, with a row
// begun there (left by Tab, or its cell still open): Esc then closes the
// window as "Schließen" does, storing the row instead of taking it back. A
// row the table refuses keeps the window open after one message.
TEST_F(GridWindow, EscAfterAClickIntoAShownFieldClosesTheWindowAsSchliessenDoes) {
    const struct {
        int nr;
        bool tab;
        bool stored;
    } cases[] = {{4, true, true}, {5, false, true}, {1, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nr);
        errors.clear();
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Insert);
        ASSERT_EQ(kunden->state(), table::TableState::Insert);
        (*kunden)["Nr"] = c.nr;
        typeName(u"Dorn"_s, c.tab);
        QTest::mouseClick(sum, Qt::LeftButton);
        EXPECT_TRUE(sum->hasFocus()) << "the click leaves the grid";
        QTest::keyClick(sum, Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_EQ(window->isVisible(), !c.stored);
        if (c.stored) {
            EXPECT_EQ(storedValue(c.nr, u"Name"_s).toString(), u"Dorn"_s);
            EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
        } else {
            EXPECT_EQ(errors.size(), 1) << errors.join(u'|').toStdString();
            EXPECT_EQ(kunden->state(), table::TableState::Insert);
            kunden->cancel();
        }
    }
    EXPECT_EQ(customers(), 5);
}

// An editor the window opened modal to itself alone (the text editor laid
// over a field) ends before the window closes, giving its text to the
// record, which the window's own close stores; one that stays open keeps the
// window open.
TEST_F(ClosingWindow, AnEditorOpenedOverTheWindowEndsFirst) {
    build();
    struct Editor : QDialog {
        using QDialog::QDialog;
        bool keep = false;
        table::Table* record = nullptr;
        void done(int result) override {
            if (keep)
                return;
            record->edit();
            (*record)["Notiz"] = u"Zweigstelle Nord"_s;
            QDialog::done(result);
        }
    };
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "kept open" : "ends");
        auto* editor = new Editor(window.get());
        editor->keep = keep;
        editor->record = kunden.get();
        editor->setWindowModality(Qt::WindowModal);
        editor->show();
        close(Way::CloseBox);
        EXPECT_EQ(window->isVisible(), keep);
        EXPECT_EQ(editor->isVisible(), keep);
        EXPECT_EQ(storedValue(1, u"Notiz"_s).toString(), keep ? QString() : u"Zweigstelle Nord"_s);
        editor->keep = false;
        delete editor;
    }
}

} // namespace
