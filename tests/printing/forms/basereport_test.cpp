/*
 * Tests GetControlList and the shared base report behind BaseReport() and FreeBaseReport(). For
 * form number 48000 the call builds the base report, fills the control list and the design
 * margins, and either takes the design as it is, with an info box, or applies an existing layout
 * file. For numbers without a report it fails with an error box and leaves no base report.
 */
#include "core/framefixture.h"
#include "platform/report/report.h"
#include "printing/forms/basereport.h"
#include "printing/forms/printeroptions.h"
#include "printing/printingfixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Kind = MessagePresenter::Kind;

class BaseReportTest : public printingtest::ReportFixture {
protected:
    // The base report is reached through a global accessor, so it is freed here, before the
    // fixture's own teardown, so that the next test does not find this one's.
    void TearDown() override {
        FreeBaseReport();
        ReportFixture::TearDown();
    }
    QList<ControlEntry> list;
    DesignMargins margins;
};

TEST_F(BaseReportTest, ADesignedReportForANewForm) {
    // The last print's printer and bin do not carry over to a new form.
    PrinterOptions() = {1, 4, 2};
    // The directory holds no layout file yet, so the designed report is used and the "new form
    // definition" info box follows.
    ASSERT_TRUE(GetControlList(48000, dir.filePath(QStringLiteral("ORM48001.QFD")), list, margins));
    EXPECT_EQ(presenter.texts(Kind::Info),
              QStringList{QStringLiteral("Neue Formulardefinition wird erzeugt!")});
    ASSERT_NE(BaseReport(), nullptr);
    // Bands and controls of every class, in component order.
    QStringList names;
    for (const ControlEntry& e : list) {
        names << e.name;
        // Each entry's component is the same one the report finds under that name.
        EXPECT_EQ(e.component, BaseReport()->find(e.name));
    }
    // There is one entry per component of the definition.
    EXPECT_EQ(names.size(), BaseReport()->def().components.size());
    EXPECT_EQ(names.mid(0, 4),
              (QStringList{QStringLiteral("PageHeaderBand1"), QStringLiteral("F_Listenkopf"),
                           QStringLiteral("I_Logo"), QStringLiteral("L_Reserve1")}));
    EXPECT_TRUE(names.contains(QStringLiteral("S_Linie")));
    // The margins and the printable width always add up to 798: 76 + 38 + 684 here, and 38 + 38 +
    // 722 in the next test.
    EXPECT_EQ(margins.left, 76);
    EXPECT_EQ(margins.right, 38);
    EXPECT_EQ(margins.top, 38);
    EXPECT_EQ(margins.bottom, 38);
    EXPECT_EQ(margins.printWidth, 684);
    // The {1, 4, 2} set above has been reset to the default values.
    EXPECT_EQ(PrinterOptions(), PrinterOptionValues{});
}

TEST_F(BaseReportTest, AnExistingLayoutIsApplied) {
    QFile f(dir.filePath(QStringLiteral("orm48001.qfd")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file is written in lower case and asked for in upper case below, so the lookup ignores
    // case.
    f.write("FormBorderleft=38\r\nL_Titel\r\nCaption=Einheiten\r\n");
    f.close();
    ASSERT_TRUE(GetControlList(48000, dir.filePath(QStringLiteral("ORM48001.QFD")), list, margins));
    // No box at all: an existing layout gives no "new form" message.
    EXPECT_TRUE(presenter.boxes.isEmpty());
    EXPECT_EQ(margins.left, 38);
    // Left 38 instead of 76 frees 38 pixels: 798 - 38 - 38 = 722.
    EXPECT_EQ(margins.printWidth, 722);
    EXPECT_EQ(BaseReport()->component(QStringLiteral("L_Titel")).caption,
              QStringLiteral("Einheiten"));
    // TearDown frees the report again afterwards, so a second free on null has to be harmless.
    FreeBaseReport();
    EXPECT_EQ(BaseReport(), nullptr);
}

TEST_F(BaseReportTest, ANumberWithoutReportLeavesNoBaseReport) {
    for (const int type : {77000, 45000, 0}) {
        SCOPED_TRACE(type);
        // Each pass first builds a valid base report, so the check below shows that a failing
        // number drops it.
        ASSERT_TRUE(GetControlList(48000, QString(), list, margins));
        presenter.boxes.clear();
        EXPECT_FALSE(GetControlList(type, QString(), list, margins));
        // The error text carries the number that failed.
        EXPECT_EQ(presenter.texts(Kind::Error),
                  QStringList{QStringLiteral("Basis-Report nicht zugewiesen (GetControlList(") +
                              QString::number(type) + QStringLiteral(")")});
        EXPECT_EQ(BaseReport(), nullptr);
    }
}

} // namespace
