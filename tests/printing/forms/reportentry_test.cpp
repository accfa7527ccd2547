/*
 * Checks RunReportEntry, which creates a report for a form type, runs an optional beforeLayout
 * step, applies the layout file, runs prepare, passes the report to the output hook and finally
 * runs cleanup, all guarded by a ReportEntryBusy flag. The fixture moves the log file into the
 * test directory, routes output into the test and writes a layout that captions L_Titel
 * "Einheiten". Every step is appended to `steps`, so tests compare both order and the caption seen
 * at each point. Tests cover ordering, reentry, cancelled or empty prints and an error at each
 * step.
 */
#include "core/framefixture.h"
#include "platform/errors.h"
#include "platform/report/report.h"
#include "printing/forms/reportentry.h"
#include "printing/printingfixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A printer list that fails, to interrupt the layout step.
class BrokenPrinters : public printingtest::FakePrinters {
public:
    // Empty printer names and default; printerNames throws, so the layout step fails with this
    // message.
    BrokenPrinters() : FakePrinters({}, {}) {}
    QStringList printerNames() override { throw DbError(QStringLiteral("Drucker kaputt")); }
};

class ReportEntryTest : public printingtest::ReportFixture {
public:
    void SetUp() override {
        ReportFixture::SetUp();
        // The log is redirected for the test and restored in TearDown.
        savedLog = LogFileName;
        LogFileName = dir.filePath(QStringLiteral("Syslog.txt"));
        // The output hook records preview or print with the caption the report carries at that
        // moment, then runs onOutput. Tests use onOutput to throw or to re-enter. The previous
        // hook is kept for TearDown.
        previousOutput = SetReportOutput([this](report::Report& rep, bool preview, QWidget*) {
            steps << (preview ? QStringLiteral("preview ") : QStringLiteral("print ")) +
                         rep.component(QStringLiteral("L_Titel")).caption;
            if (onOutput)
                onOutput();
        });
        // Each layout line pair names a component and sets a property. "Einheiten" turning up in
        // later steps therefore shows that the layout was applied.
        layout = dir.filePath(QStringLiteral("ORM48001.QFD"));
        QFile f(layout);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("L_Titel\r\nCaption=Einheiten\r\n");
    }
    void TearDown() override {
        SetReportOutput(previousOutput);
        LogFileName = savedLog;
        ReportFixture::TearDown();
    }

    // Builds a default call on the test form type: prepare records the caption and throws when
    // failPrepare is set, and cleanup records "cleanup".
    ReportEntryCall call(bool preview = true) {
        ReportEntryCall c;
        c.formType = printingtest::kTestFormType;
        c.preview = preview;
        c.layoutFile = layout;
        c.prepare = [this](report::Report& rep) {
            steps << QStringLiteral("prepare ") + rep.component(QStringLiteral("L_Titel")).caption;
            if (failPrepare)
                throw DbError(QStringLiteral("Vorbereitung"));
        };
        c.cleanup = [this] { steps << QStringLiteral("cleanup"); };
        return c;
    }

    QString savedLog;
    QString layout;
    ReportOutput previousOutput;
    std::function<void()> onOutput;
    bool failPrepare = false;
    QStringList steps;
    // One flag is shared by all calls in a test, which is what lets a nested call see the outer
    // one.
    ReportEntryBusy busy;
};

TEST_F(ReportEntryTest, RunsTheStepsInOrderOnAFreshReport) {
    EXPECT_TRUE(RunReportEntry(busy, call(true)));
    EXPECT_TRUE(RunReportEntry(busy, call(false)));
    // Both runs see "Einheiten" in prepare and output, and each ends with its own cleanup.
    EXPECT_EQ(steps,
              QStringList({QStringLiteral("prepare Einheiten"), QStringLiteral("preview Einheiten"),
                           QStringLiteral("cleanup"), QStringLiteral("prepare Einheiten"),
                           QStringLiteral("print Einheiten"), QStringLiteral("cleanup")}));
    EXPECT_FALSE(busy.isBusy());
}

// The step before the layout sees the report as designed; what it sets the
// layout may change again, and an error there cleans up as any other.
TEST_F(ReportEntryTest, TheStepBeforeTheLayoutSeesTheDesign) {
    ReportEntryCall c = call();
    // beforeLayout overwrites the caption with "Vorher". Prepare still sees "Einheiten", so the
    // layout step runs after it and replaces that value.
    c.beforeLayout = [this](report::Report& rep) {
        steps << QStringLiteral("before ") + rep.component(QStringLiteral("L_Titel")).caption;
        rep.component(QStringLiteral("L_Titel")).caption = QStringLiteral("Vorher");
    };
    EXPECT_TRUE(RunReportEntry(busy, c));
    ASSERT_EQ(steps.size(), 4);
    EXPECT_NE(steps[0], QStringLiteral("before Einheiten")) << "before the layout";
    EXPECT_EQ(steps.mid(1),
              QStringList({QStringLiteral("prepare Einheiten"), QStringLiteral("preview Einheiten"),
                           QStringLiteral("cleanup")}));

    steps.clear();
    // A throwing beforeLayout records only cleanup, passes the error on and clears the flag.
    c.beforeLayout = [](report::Report&) { throw DbError(QStringLiteral("Vorher")); };
    EXPECT_THROW(RunReportEntry(busy, c), DbError);
    EXPECT_EQ(steps, QStringList{QStringLiteral("cleanup")});
    EXPECT_FALSE(busy.isBusy());
}

TEST_F(ReportEntryTest, ASecondCallWhileTheReportIsOpenDoesNothing) {
    bool inner = true;
    // Re-enters with the same flag while the outer call is in output. The inner call returns false
    // without preparing or cleaning up, so only the outer three steps appear.
    onOutput = [&] {
        EXPECT_TRUE(busy.isBusy());
        inner = RunReportEntry(busy, call());
    };
    EXPECT_TRUE(RunReportEntry(busy, call()));
    EXPECT_FALSE(inner);
    EXPECT_EQ(steps.count(QStringLiteral("cleanup")), 1);
    EXPECT_EQ(steps.size(), 3);
    EXPECT_FALSE(busy.isBusy());
    // Another entry has a flag of its own.
    ReportEntryBusy other;
    // With its own ReportEntryBusy, the nested call runs normally and returns true.
    onOutput = [&] { inner = RunReportEntry(other, call()); };
    steps.clear();
    EXPECT_TRUE(RunReportEntry(busy, call()));
    EXPECT_TRUE(inner);
}

// A print that did not go out completely is no print: the caller hears of
// it, without an error, after the clean-up; as when there was nothing to print.
TEST_F(ReportEntryTest, APrintThatDidNotCompleteOrHadNothingToPrintIsReportedAsNotDone) {
    // ReportPrintCancelled from output becomes a false result, not an exception, and cleanup still
    // follows.
    onOutput = [] { throw ReportPrintCancelled{}; };
    EXPECT_FALSE(RunReportEntry(busy, call(false)));
    EXPECT_EQ(steps, QStringList({QStringLiteral("prepare Einheiten"),
                                  QStringLiteral("print Einheiten"), QStringLiteral("cleanup")}));
    EXPECT_FALSE(busy.isBusy());

    steps.clear();
    onOutput = {};
    ReportEntryCall nothing = call(false);
    // ReportNothingToPrint from prepare also returns false; this prepare records nothing, so only
    // cleanup shows.
    nothing.prepare = [](report::Report&) { throw ReportNothingToPrint{}; };
    EXPECT_FALSE(RunReportEntry(busy, nothing));
    EXPECT_EQ(steps, QStringList{QStringLiteral("cleanup")});
    // A normal call afterwards succeeds, showing the flag was released.
    EXPECT_TRUE(RunReportEntry(busy, call(false)));
}

TEST_F(ReportEntryTest, AnErrorAtAnyStepCleansUpAndReachesTheCaller) {
    // Each case names a step, arranges a failure there and gives the DbError message expected.
    const struct {
        const char* step;
        std::function<void(ReportEntryTest&, ReportEntryCall&)> arrange;
        QString message;
    } cases[] = {
        {"create", [](ReportEntryTest&, ReportEntryCall& c) { c.formType = 45000; },
         QStringLiteral("Der Bericht TQRBankList1 ist nicht definiert.")},
        {"no report class", [](ReportEntryTest&, ReportEntryCall& c) { c.formType = 77000; },
         QStringLiteral("Für das Formular 77000 gibt es keinen Bericht.")},
        {"layout",
         [](ReportEntryTest&, ReportEntryCall&) {
             // The broken printer list stays installed until the next case resets it.
             report::setPrinterSystem(std::make_unique<BrokenPrinters>());
         },
         QStringLiteral("Drucker kaputt")},
        {"prepare", [](ReportEntryTest& t, ReportEntryCall&) { t.failPrepare = true; },
         QStringLiteral("Vorbereitung")},
        {"output",
         [](ReportEntryTest& t, ReportEntryCall&) {
             t.onOutput = [] { throw DbError(QStringLiteral("Vorschau")); };
         },
         QStringLiteral("Vorschau")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        steps.clear();
        failPrepare = false;
        onOutput = {};
        // A working single printer is reinstalled for each case, so the layout case cannot affect
        // the ones after it.
        report::setPrinterSystem(std::make_unique<printingtest::FakePrinters>(
            QStringList{QStringLiteral("Laser")}, QStringLiteral("Laser")));
        ReportEntryCall entry = call();
        c.arrange(*this, entry);
        try {
            RunReportEntry(busy, entry);
            // Reached only if RunReportEntry returned instead of throwing.
            ADD_FAILURE() << "no error";
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
        // Every failing case cleans up exactly once.
        EXPECT_EQ(steps.count(QStringLiteral("cleanup")), 1);
        EXPECT_FALSE(busy.isBusy());
    }
    // A failing clean-up after an error leaves the first error to the caller.
    ReportEntryCall entry = call();
    // Both prepare and cleanup throw. The caller gets the prepare error, which is rethrown so
    // EXPECT_THROW still sees a DbError.
    failPrepare = true;
    entry.cleanup = [] { throw DbError(QStringLiteral("Aufräumen")); };
    EXPECT_THROW(
        {
            try {
                RunReportEntry(busy, entry);
            } catch (const DbError& e) {
                EXPECT_EQ(e.message(), QStringLiteral("Vorbereitung"));
                throw;
            }
        },
        DbError);
    EXPECT_FALSE(busy.isBusy());
}

} // namespace
