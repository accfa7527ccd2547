#include "platform/widgets/wheelguard.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>

namespace {

// A page taller than its scroll area with a combo box, a spin box and a date
// edit on it, and a line edit that has the focus first.
class WheelGuard : public ::testing::Test {
protected:
    void SetUp() override {
        widgets::InstallWheelGuard();
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        edit = new QLineEdit(page);
        combo = new QComboBox(page);
        combo->addItems(
            {QStringLiteral("Sparkasse"), QStringLiteral("Volksbank"), QStringLiteral("Postbank")});
        combo->setCurrentIndex(1);
        spin = new QSpinBox(page);
        spin->setValue(5);
        date = new QDateEdit(QDate(2026, 3, 15), page);
        for (QWidget* w : {static_cast<QWidget*>(edit), static_cast<QWidget*>(combo),
                           static_cast<QWidget*>(spin), static_cast<QWidget*>(date)})
            layout->addWidget(w);
        layout->addSpacing(2000);
        area.setWidget(page);
        area.resize(300, 200);
        area.show();
        area.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
        edit->setFocus();
        QApplication::processEvents();
    }
    // A wheel turn downwards over the widget, as the window system sends it.
    static void turnWheel(QWidget* over) {
        const QPointF at = over->rect().center();
        QWheelEvent wheel(at, over->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // Delivered as the window system's own: sendEvent would make it a
        // synthetic one, which the application hands to no parent.
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        qApp->notify(over, &wheel);
        QApplication::processEvents();
    }

    QScrollArea area;
    QLineEdit* edit = nullptr;
    QComboBox* combo = nullptr;
    QSpinBox* spin = nullptr;
    QDateEdit* date = nullptr;
};

TEST_F(WheelGuard, ABoxWithoutTheFocusLetsTheWheelScrollThePage) {
    QScrollBar* bar = area.verticalScrollBar();
    for (QWidget* box :
         {static_cast<QWidget*>(combo), static_cast<QWidget*>(spin), static_cast<QWidget*>(date)}) {
        SCOPED_TRACE(box->metaObject()->className());
        const int scrolled = bar->value();
        turnWheel(box);
        EXPECT_FALSE(box->hasFocus()) << "the wheel gives no focus";
        EXPECT_GT(bar->value(), scrolled) << "the page scrolled";
    }
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(spin->value(), 5);
    EXPECT_EQ(date->date(), QDate(2026, 3, 15));
}

TEST_F(WheelGuard, TheFocusedBoxTurnsWithTheWheel) {
    combo->setFocus();
    QApplication::processEvents();
    turnWheel(combo);
    EXPECT_EQ(combo->currentIndex(), 2);
    spin->setFocus();
    QApplication::processEvents();
    turnWheel(spin);
    EXPECT_EQ(spin->value(), 4);
}

} // namespace
