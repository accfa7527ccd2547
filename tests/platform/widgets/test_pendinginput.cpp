// What was typed into a box and not left goes into the record before the
// window closes, whichever way the user closes it (the close box, Esc, a
// button that takes no focus), so that the window's own close stores it as
// it stores a value left with Tab. A value the field refuses keeps the
// window open after one message.
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbedit.h"
#include "platform/widgets/fieldform.h"
#include "widgetfixture.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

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
            // Esc in a line box brings its field's value back: it closes nothing.
            if (way == Way::Esc && box.kind == FieldKind::Edit)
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

    void close(Way way) {
        switch (way) {
        case Way::CloseBox:
            window->close();
            break;
        case Way::Esc:
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            break;
        case Way::Button:
            QTest::mouseClick(closeButton, Qt::LeftButton);
            break;
        }
        QApplication::processEvents();
    }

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

} // namespace
