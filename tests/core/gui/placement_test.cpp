#include "core/gui/placement.h"

#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class MainFormPlacement : public ::testing::Test {
protected:
    void SetUp() override {
        main.setGeometry(100, 50, 900, 120);
        SetMainForm(&main);
    }
    void TearDown() override { SetMainForm(nullptr); }
    QWidget main;
};

TEST_F(MainFormPlacement, PlaceBelowMainForm) {
    struct Case {
        int dx, dy, dw;
    } const cases[] = {{0, 0, 0}, {0, 0, -200}, {200, 100, -420}, {0, 0, -32}};
    for (const Case& c : cases) {
        QWidget form;
        form.resize(300, 250);
        PlaceBelowMainForm(&form, c.dx, c.dy, c.dw);
        const QRect frame = main.frameGeometry();
        EXPECT_EQ(form.frameGeometry().left(), frame.left() + c.dx);
        EXPECT_EQ(form.frameGeometry().top(), frame.bottom() + 1 + c.dy);
        EXPECT_EQ(form.frameGeometry().width(), frame.width() + c.dw);
        EXPECT_EQ(form.height(), 250);
    }
}

// A window that was never shown has no frame yet: where the window system
// adds one only when it maps the window (X11), the frame belongs to the spot
// and the client area one frame further in, as the main window's frame shows.
TEST_F(MainFormPlacement, ANewWindowsFrameTakesTheSpotBelowTheMainWindow) {
    main.show();
    const QRect frame = main.frameGeometry();
    const QPoint inner = main.geometry().topLeft() - frame.topLeft();
    ASSERT_NE(inner, QPoint(0, 0)) << "the test needs a main window with a frame";
    QWidget form;
    form.resize(300, 250);
    ASSERT_EQ(form.frameGeometry(), form.geometry()) << "a new window's frame is not known";
    PlaceBelowMainForm(&form, 0, 0, 0);
    EXPECT_EQ(form.geometry().topLeft(), QPoint(frame.left(), frame.bottom() + 1) + inner);
    form.show();
    EXPECT_EQ(form.frameGeometry().topLeft(), QPoint(frame.left(), frame.bottom() + 1));
}

// The start-up creates forms before the main window is on the screen, so
// before its frame is known: they take their place when they are first shown,
// unless a stored placement has moved them meanwhile.
TEST_F(MainFormPlacement, AFormPlacedBeforeTheMainWindowShowsTakesItsPlaceWhenShown) {
    QWidget form;
    form.resize(300, 250);
    PlaceBelowMainForm(&form, 0, 0, 0);
    QWidget stored;
    stored.resize(300, 250);
    PlaceBelowMainForm(&stored, 0, 0, 0);
    stored.move(40, 400);
    main.show();
    form.show();
    stored.show();
    const QRect frame = main.frameGeometry();
    EXPECT_EQ(form.frameGeometry().topLeft(), QPoint(frame.left(), frame.bottom() + 1));
    EXPECT_EQ(form.frameGeometry().width(), frame.width());
    EXPECT_EQ(stored.pos(), QPoint(40, 400));
}

// A form whose content needs more than the main window's width keeps it:
// a narrower form would squeeze its fields over each other.
TEST_F(MainFormPlacement, AFormKeepsTheWidthItsContentNeeds) {
    main.show();
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* wide = new QWidget(&form);
    wide->setMinimumWidth(main.frameGeometry().width() + 40);
    layout->addWidget(wide);
    PlaceBelowMainForm(&form, 0, 0, -200);
    EXPECT_EQ(form.width(), form.minimumSizeHint().width());
}

TEST_F(MainFormPlacement, WithoutMainFormNothingMoves) {
    SetMainForm(nullptr);
    QWidget form;
    form.setGeometry(10, 20, 300, 250);
    PlaceBelowMainForm(&form, 0, 0, 0);
    EXPECT_EQ(form.geometry(), QRect(10, 20, 300, 250));
}

TEST_F(MainFormPlacement, TheMainFormRegistrationEndsWithTheWindow) {
    auto* other = new QWidget;
    SetMainForm(other);
    EXPECT_EQ(MainForm(), other);
    delete other;
    EXPECT_EQ(MainForm(), nullptr);
}

TEST(EditScreenPosition, IsTheControlsInnerTopLeftOnScreen) {
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    layout->setContentsMargins(17, 23, 5, 5);
    auto* edit = new QLineEdit(&form);
    layout->addWidget(edit);
    form.move(40, 60);
    form.show();
    const QPoint expected = form.mapToGlobal(edit->pos());
    EXPECT_EQ(GetEditScreenX(edit), expected.x());
    EXPECT_EQ(GetEditScreenY(edit), expected.y());
    EXPECT_EQ(edit->pos(), QPoint(17, 23));
    EXPECT_EQ(GetEditScreenX(nullptr), 0);
}

} // namespace
