/*
 * Tests RunListPrintButton, which asks a chooser for a user print form of the button's form type
 * and prints the chosen form's layout, or prints the type's shipped layout without asking when the
 * type has no user forms. Before each test the fixture points the global QrfdDir at a fresh
 * QRFD0001 folder under the test path and creates the module, and it restores QrfdDir afterwards.
 * addForm puts a QrFrmDef.DB row and a layout file in that folder. choosing records in asked each
 * form type the chooser is asked for and answers with a fixed id. Results come from the fixture's
 * outputs, previews, classes and printed texts.
 */
#include "core/data/worktables/layoutfiles.h"
#include "core/files/programdirs.h"
#include "core/messages/syslog.h"
#include "listfixture.h"
#include "platform/errors.h"
#include "printing/forms/formtypes.h"
#include "printing/forms/layoutfile.h"
#include "printing/lists/listbutton.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class ListButtonTest : public liststest::ListFixture {
protected:
    // QrfdDir is a global, so its value is saved here and put back in TearDown; otherwise later
    // tests would keep this test's folder.
    void SetUp() override {
        ListFixture::SetUp();
        m_savedQrfd = QrfdDir;
        QrfdDir = path(u"QRFD0001/"_s);
        // The folder is created before any test writes a layout file into it.
        QDir().mkpath(QrfdDir);
        // The module is created only after QrfdDir already names the test folder.
        createModule();
    }
    void TearDown() override {
        QrfdDir = m_savedQrfd;
        ListFixture::TearDown();
    }

    // A user print form with its layout file: the designed layout, titled.
    void addForm(int id, const QString& title = {}) {
        // Both the row's Q_FormType and the report class of the written layout follow from this
        // type.
        const int type = FormTypeOfId(id);
        addRow(u"QrFrmDef.DB"_s, {{u"QF_ID"_s, id},
                                  {u"Q_FormType"_s, type},
                                  {u"Q_Protect"_s, false},
                                  {u"Q_Comment"_s, u"Form %1"_s.arg(id)}});
        // The layout starts from the built-in report of the type's class, so the file holds a
        // complete designed layout; only a non-empty title replaces the L_Titel caption.
        const auto rep = report::Report::create(FindFormType(type)->reportClass.toString());
        if (!title.isEmpty())
            rep->component(u"L_Titel"_s).caption = title;
        QFile file(LayoutFilePath(id));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(WriteFormLayout(*rep, title, {}));
    }
    // Each call gives a fresh chooser; in the cases below an answer of 0 is the cancelled choice.
    PrintFormChoosers choosing(int id) {
        PrintFormChoosers c;
        c.choose = [this, id](int formType) {
            asked.append(formType);
            return id;
        };
        return c;
    }

    // Every form type the chooser was asked for, in call order; nothing clears it, so it grows
    // over a whole test.
    QList<int> asked;

private:
    QString m_savedQrfd;
};

// tag 1 asks for a preview and tag 0 for a print; an answer of 0, or a form of another type such
// as 46001 for the 45000 button, prints nothing.
TEST_F(ListButtonTest, TheChosenFormOfTheTypePrintsWithItsLayout) {
    addForm(45003, u"Unsere Banken"_s);
    addForm(46001);
    const struct {
        const char* what;
        int chosen;
        int tag;
        bool prints;
    } cases[] = {
        {"preview", 45003, 1, true},
        {"print", 45003, 0, true},
        {"cancelled", 0, 1, false},
        {"another type", 46001, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture's counters grow across runs, so each case starts them again from empty.
        outputs = 0;
        previews.clear();
        RunListPrintButton({45000, u"PrintBankList"_s, c.tag}, choosing(c.chosen));
        EXPECT_EQ(outputs, c.prints ? 1 : 0);
        if (c.prints) {
            // One output gives one previews entry, true only for the preview tag.
            EXPECT_EQ(previews, QList<bool>{c.tag == 1});
            // The title set in addForm shows that form 45003's own layout printed, not the shipped
            // one.
            EXPECT_TRUE(allTexts().contains(u"Unsere Banken"_s));
        }
    }
    // The chooser is asked once per run with the button's type, even when the answer is cancelled
    // or of the wrong type.
    EXPECT_EQ(asked, (QList<int>{45000, 45000, 45000, 45000}));
    // The presenter recorded no message boxes, even for the form of the wrong type.
    EXPECT_TRUE(presenter.boxes.isEmpty());
}

TEST_F(ListButtonTest, ATypeWithoutUserFormsPrintsItsShippedLayoutUnasked) {
    // No form of type 48000 was added, so the chooser is never called and the shipped
    // TQRMengEHList1 prints.
    RunListPrintButton({48000, {}, 1}, choosing(0));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(classes, QStringList{u"TQRMengEHList1"_s});
    EXPECT_TRUE(allTexts().contains(u"Mengeneinheiten"_s));
}

TEST_F(ListButtonTest, TheSupplierListPrintsAnExistingFormOfAnyType) {
    addForm(79001);
    addForm(48001);
    // With PrintVariant::C an existing form of any type is accepted: form 48001 is of another
    // type, yet the list still prints as TQRLiefList01.
    ListPrintButton button{79000, u"PrintLiefList"_s, 3, PrintVariant::C};
    // Form 79099 was never added, so nothing prints.
    RunListPrintButton(button, choosing(79099)); // no such form
    EXPECT_EQ(outputs, 0);
    RunListPrintButton(button, choosing(48001));
    EXPECT_EQ(classes, QStringList{u"TQRLiefList01"_s});
    EXPECT_EQ(previews, QList<bool>{true});
}

// The chosen form's hundred picks the list among dispatchTypes: 22001 gives 22000, 22105 gives
// 22100 and 22201 gives 22200; 0 cancels, and 23001 lies outside the dispatch types, so only three
// lists print.
TEST_F(ListButtonTest, TheAddressFormPrintsTheListOfTheChosenFormsHundred) {
    for (const int id : {22001, 22105, 22201, 23001})
        addForm(id);
    ListPrintButton button{22000, {}, 0};
    button.dispatchTypes = {22000, 22100, 22200};
    for (const int id : {22001, 22105, 22201, 0, 23001})
        RunListPrintButton(button, choosing(id));
    EXPECT_EQ(classes, (QStringList{u"TQRAdress1"_s, u"TQRAdrProto"_s, u"TQRAdrJour"_s}));
}

// The callback given as around sets filter arguments and returns an undo step; each run must call
// both, whether the form prints, the choice is cancelled, or the entry fails.
TEST_F(ListButtonTest, TheStepAroundIsUndoneOnEveryPath) {
    addForm(18001);
    QStringList steps;
    ListPrintButton button{18000, {}, 1};
    button.around = [&steps](ListEntryArgs& args) {
        steps << u"filter"_s;
        args.useFilter = true;
        args.tableName = u"Kunden"_s;
        return [&steps] { steps << u"undo"_s; };
    };
    RunListPrintButton(button, choosing(18001));
    RunListPrintButton(button, choosing(0));
    EXPECT_EQ(outputs, 1);
    // No list entry is named PrintNichts, so the run throws DbError; steps shows that the undo
    // still ran before the exception left.
    button.entry = u"PrintNichts"_s;
    EXPECT_THROW(RunListPrintButton(button, choosing(18001)), DbError);
    EXPECT_EQ(steps, (QStringList{u"filter"_s, u"undo"_s, u"filter"_s, u"undo"_s, u"filter"_s,
                                  u"undo"_s}));
}

// A cancelled choice must not create the log file at all; a printed form must log an IN line
// followed by an OUT line under the button's logName.
TEST_F(ListButtonTest, TheLogLinesFrameOnlyAPrintOfAChosenForm) {
    addForm(17001);
    const QString savedLog = LogFileName;
    const bool savedEnabled = LogEnabled;
    LogFileName = path(u"Syslog.txt"_s);
    LogEnabled = true;
    ListPrintButton button{17000, u"PrintObjAdressen"_s, 1};
    button.logName = u"ObjPrintAdr"_s;
    RunListPrintButton(button, choosing(0));
    EXPECT_FALSE(QFile::exists(LogFileName)) << "a cancelled choice logs nothing";
    RunListPrintButton(button, choosing(17001));
    QFile log(LogFileName);
    const bool opened = log.open(QIODevice::ReadOnly);
    const QString text = QString::fromLatin1(log.readAll());
    // The globals are restored before the assertions, because a failing ASSERT leaves the test
    // early and would keep the test log settings.
    LogFileName = savedLog;
    LogEnabled = savedEnabled;
    ASSERT_TRUE(opened);
    EXPECT_EQ(outputs, 1);
    const qsizetype in = text.indexOf(u"ObjPrintAdr IN"_s);
    EXPECT_GE(in, 0);
    EXPECT_GT(text.indexOf(u"ObjPrintAdr OUT"_s), in);
}

} // namespace
