/*
 * Checks the renewal of shipped layouts. A layout file whose bytes match an earlier shipped design
 * of its form is rewritten once to the design the class has now. A file the firm has edited, or
 * one already current, is left as it is. currentDesign builds the expected bytes from the form
 * type's report class and catalogue name, in the same way a layout file is written.
 */
#include "core/files/programdirs.h"
#include "documentprintfixture.h"
#include "printing/forms/formtypes.h"
#include "printing/forms/shippedlayouts.h"
#include "support/testdirs.h"

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

using EarlierLayouts = docprint::DocumentPrintFixture;

// Returns an empty array when the file cannot be opened, so a missing fixture fails the isEmpty
// check.
QByteArray bytesOf(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write(const QString& file, const QByteArray& bytes) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The bytes a fresh layout file of this form type would have.
QByteArray currentDesign(int formType) {
    const FormTypeInfo* type = FindFormType(formType);
    const auto rep = report::Report::create(type->reportClass.toString());
    return WriteFormLayout(*rep, type->catalogueName.toString(), PrinterOptionValues{});
}

// The shipped forms as two earlier versions wrote them, the firm never having
// touched them: each takes this version's design once; the same file changed
// by the firm stays as it is.
TEST_F(EarlierLayouts, UnchangedShippedFormsOfEveryEarlierVersionTakeTheCurrentDesign) {
    const QString earlier =
        testsupport::sourceDir() + u"/tests/printing/fixtures/earlierlayouts/"_s;
    const struct {
        int formType;
        const char* version;
    } cases[] = {
        {10000, "the last"},       {26000, "the last"}, {35000, "the last"},
        {63000, "the last"},       {40000, "the last"}, {58000, "the one before"},
        {59000, "the one before"}, {57000, "the last"}, {67000, "the last"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.formType << " of " << c.version << " version");
        // The user form of a type is the type number plus one, e.g. 10001 for 10000.
        const QString name = LayoutFileName(c.formType + 1);
        const QByteArray shipped = bytesOf(earlier + name);
        ASSERT_FALSE(shipped.isEmpty());
        // The earlier file must differ from the current design, otherwise the renewal would go
        // untested.
        ASSERT_NE(shipped, currentDesign(c.formType));
        const QString file = QrfdDir + name;
        write(file, shipped);
        // Returns true only when it rewrote the file.
        EXPECT_TRUE(RenewShippedLayout(file));
        EXPECT_EQ(bytesOf(file), currentDesign(c.formType));
        // The file now holds the current design, which matches no earlier one.
        EXPECT_FALSE(RenewShippedLayout(file)) << "renewed once";

        QByteArray changed = shipped;
        // Putting "1" after the key makes the file match no shipped design.
        changed.replace("FormBorderleft=", "FormBorderleft=1");
        ASSERT_NE(changed, shipped);
        write(file, changed);
        EXPECT_FALSE(RenewShippedLayout(file));
        EXPECT_EQ(bytesOf(file), changed);
        // Removed so the next case starts without this form's file.
        QFile::remove(file);
    }
}

// Every form whose design this version changed knows the design it had; a
// form no version changed has no earlier one and is left alone.
TEST_F(EarlierLayouts, EveryChangedDesignKnowsItsEarlierOne) {
    for (const int formType : {10000, 11000, 12000, 13000, 14000, 40000, 57000, 76000, 26000, 27000,
                               28000, 35000, 61000, 63000, 50000, 80000, 67000}) {
        SCOPED_TRACE(formType);
        const FormTypeInfo* type = FindFormType(formType);
        const std::vector<QByteArray> layouts =
            EarlierShippedLayouts(type->reportClass.toString(), type->catalogueName.toString());
        ASSERT_FALSE(layouts.empty());
        // The first earlier design of each listed form must differ from the current one.
        EXPECT_NE(layouts.front(), currentDesign(formType));
    }
    // A class with no earlier design yields an empty list.
    EXPECT_TRUE(EarlierShippedLayouts(u"TQRKalk01"_s, u"Kalkulationsblatt"_s).empty());
    const QString file = QrfdDir + LayoutFileName(11001);
    write(file, currentDesign(11000));
    // A file already holding the current design is not counted as a renewal.
    EXPECT_FALSE(RenewShippedLayout(file));
}

} // namespace
