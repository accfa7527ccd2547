/*
 * Checks where the question before deleting the company logo is placed. A presenter that answers
 * yes only to questions records the position it was given. The form is moved twice to show that
 * this position follows the window.
 */
#include "core/data/clientdbfixture.h"
#include "core/datagui/f_firmen.h"
#include "core/messages/messages.h"
#include "core/rightsfixture.h"
#include "platform/table/table.h"

#include <QLabel>

namespace {

// Answers "Ja" and notes where the question was placed.
class PlacedQuestion : public MessagePresenter {
public:
    // Returns true only for questions, so Clear1Click goes on to delete; other kinds of message
    // are ignored.
    bool show(Kind kind, const QString&, int x, int y) override {
        if (kind == Kind::Question)
            at = QPoint(x, y);
        return kind == Kind::Question;
    }
    QPoint at{-1, -1};
};

class FirmenLogoQuestionTest : public datatest::ClientDbFixture {
    // Deleting the logo changes the company record.
    const rightstest::LoggedInUser m_user{{34, rbAllRights}};
};

TEST_F(FirmenLogoQuestionTest, DeleteQuestionIsPlacedBelowTheLogoBoxAndFollowsTheWindow) {
    auto firmen = open(QStringLiteral("Firmen.DB"));
    auto banken = open(QStringLiteral("Banken.DB"));
    auto zahlarten = open(QStringLiteral("Zahlart.DB"));
    firmen->first();
    TF_Firmen form(*firmen, *banken, *zahlarten);
    PlacedQuestion placed;
    MessagePresenter* previous = SetMessagePresenter(&placed);
    form.show();
    for (const QPoint windowAt : {QPoint(40, 30), QPoint(240, 130)}) {
        form.move(windowAt);
        form.Clear1Click();
        const QWidget* box = form.logo()->parentWidget();
        const QPoint boxAt = box->mapTo(&form, QPoint(0, 0));
        EXPECT_GT(boxAt.y(), 0);
        // The question sits 50 to the left of the logo box and 64 below its bottom, counted from
        // the window's position.
        EXPECT_EQ(placed.at,
                  QPoint(form.x() + boxAt.x() - 50, form.y() + boxAt.y() + box->height() + 64));
    }
    // The previous presenter is put back so later tests use it.
    SetMessagePresenter(previous);
    EXPECT_TRUE(firmen->value(QStringLiteral("F_Logo")).isNull());
}

} // namespace
