// The print right a preview needs comes from where it was opened: a scope a
// caller sets, the window's own naming, the print buttons its gate declares,
// the window it was opened over; a preview for which nothing names one may
// not print.
#include "core/gui/previewrights.h"
#include "core/gui/rightsgate.h"
#include "core/rightsfixture.h"

#include <QDialog>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString kPlainRefusal = u"Sie haben keine Berechtigung für diese Funktion."_s;

TEST(PreviewRights, TheNeedComesFromTheGateTheWindowAndTheScope) {
    QWidget invoices;
    auto* print = new QPushButton(u"Druc&ken"_s, &invoices);
    RightsGate::of(invoices).button(print, PrintRightOf(24), [] {});
    auto* grid = new QWidget(&invoices);
    QDialog choice(&invoices); // a dialog opened over the window
    QWidget elsewhere;

    EXPECT_EQ(PreviewPrintRightOf(grid), PrintRightOf(24));
    EXPECT_EQ(PreviewPrintRightOf(&choice), PrintRightOf(24));
    EXPECT_EQ(PreviewPrintRightOf(&elsewhere), std::nullopt);
    EXPECT_EQ(PreviewPrintRightOf(nullptr), std::nullopt);

    // A window that names its right wins over what its gate declares.
    SetPreviewPrintRight(choice, PrintRightOf(26));
    EXPECT_EQ(PreviewPrintRightOf(&choice), PrintRightOf(26));
    EXPECT_EQ(PreviewPrintRightOf(grid), PrintRightOf(24));
    {
        const PreviewPrintRightScope outer(PrintRightOf(54));
        EXPECT_EQ(PreviewPrintRightOf(grid), PrintRightOf(54));
        {
            const PreviewPrintRightScope inner(PrintRightOf(21));
            EXPECT_EQ(PreviewPrintRightOf(&elsewhere), PrintRightOf(21));
        }
        EXPECT_EQ(PreviewPrintRightOf(&elsewhere), PrintRightOf(54));
    }
    EXPECT_EQ(PreviewPrintRightOf(&elsewhere), std::nullopt);
}

// The refusal on the preview's greyed buttons: none for a user with the
// print right, the right he lacks for one who may only look, the plain
// refusal where nothing names a right.
TEST(PreviewRights, TheRefusalNamesTheRightTheUserLacks) {
    QWidget window;
    SetPreviewPrintRight(window, PrintRightOf(24));
    QWidget unnamed;
    {
        const rightstest::LoggedInUser printer{{{24, quint8(rbView | rbPrint)}}};
        EXPECT_TRUE(PreviewOutputRefusal(&window).isEmpty());
        EXPECT_EQ(PreviewOutputRefusal(&unnamed), kPlainRefusal);
    }
    const rightstest::LoggedInUser viewer{{{24, rbView}}};
    EXPECT_EQ(PreviewOutputRefusal(&window),
              kPlainRefusal + u"\nFunktion 24 „Rechnungen“, Recht „drucken“"_s);
}

} // namespace
