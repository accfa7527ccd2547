#include "platform/widgets/hideablemodal.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// An editor takes the dialog's place: the dialog is out of sight meanwhile,
// comes back after it, and its run goes on until it is done (hiding a dialog
// that exec() runs would have ended the run with the hiding).
TEST(HideableModal, TheDialogGoesOutOfSightAndBackWhileItsRunGoesOn) {
    QDialog dialog;
    bool hiddenMeanwhile = false;
    bool backAfterwards = false;
    QTimer::singleShot(0, &dialog, [&] {
        {
            const widgets::OutOfSight hidden(dialog);
            hiddenMeanwhile = !dialog.isVisible();
            QApplication::processEvents();
        }
        backAfterwards = dialog.isVisible();
        QTimer::singleShot(0, &dialog, [&] { dialog.done(7); });
    });
    EXPECT_EQ(widgets::RunHideableModal(dialog), 7);
    EXPECT_TRUE(hiddenMeanwhile);
    EXPECT_TRUE(backAfterwards);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(HideableModal, ADialogDoneWhileOutOfSightStaysClosed) {
    QDialog dialog;
    QTimer::singleShot(0, &dialog, [&] {
        const widgets::OutOfSight hidden(dialog);
        dialog.reject();
    });
    EXPECT_EQ(widgets::RunHideableModal(dialog), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
}

} // namespace
