/*
 * Tests that the company switch F_KostenausZeiterfass in Firmen.DB is read by
 * GetKostenAusZeiterfass, which both returns it and stores it in the global KostenAusZeiterfassOn,
 * with a null value or a missing company record meaning on. The fixture saves the global before
 * each test and restores it afterwards.
 */
#include "core/data/clientdbfixture.h"
#include "core/data/datamodule.h"
#include "core/data/masterrules/kostenauszeiterfass.h"
#include "platform/table/table.h"

using namespace Qt::StringLiterals;

namespace {

using datatest::ClientDbFixture;

class KostenSwitch : public ClientDbFixture {
protected:
    void SetUp() override {
        ClientDbFixture::SetUp();
        // Saved after the base setup, so TearDown can restore it and no test's value leaks into
        // the next test.
        m_saved = KostenAusZeiterfassOn;
    }
    void TearDown() override {
        KostenAusZeiterfassOn = m_saved;
        ClientDbFixture::TearDown();
    }
    bool m_saved = false;
};

TEST_F(KostenSwitch, TheCompanySwitchIsReadAndKeptNullMeaningOn) {
    auto firmen = open(u"Firmen.DB"_s);
    ASSERT_FALSE(firmen->isEmpty());
    const struct {
        QVariant stored;
        bool expected;
    } cases[] = {{false, false}, {true, true}, {QVariant(), true}, {false, false}};
    for (const auto& c : cases) {
        firmen->edit();
        firmen->field(u"F_KostenausZeiterfass"_s).setValue(c.stored);
        firmen->post();
        // Starting from the opposite of the expected value proves the call writes the global
        // rather than leaving it unchanged.
        KostenAusZeiterfassOn = !c.expected;
        EXPECT_EQ(GetKostenAusZeiterfass(*firmen), c.expected) << c.stored.toString().toStdString();
        EXPECT_EQ(KostenAusZeiterfassOn, c.expected);
    }
}

TEST_F(KostenSwitch, TheDataModulesCompanyRecordIsRead) {
    {
        auto firmen = open(u"Firmen.DB"_s);
        firmen->edit();
        firmen->field(u"F_KostenausZeiterfass"_s).setValue(false);
        firmen->post();
    }
    // The data module is created after the post, so it reads the stored false.
    TDataModule1 dm;
    dm.DataModuleCreate();
    KostenAusZeiterfassOn = true;
    EXPECT_FALSE(GetKostenAusZeiterfass());
    EXPECT_FALSE(KostenAusZeiterfassOn);
}

TEST_F(KostenSwitch, WithoutACompanyRecordTheSwitchIsOn) {
    auto firmen = open(u"Firmen.DB"_s);
    // Once no company record remains, the switch falls back to on.
    while (!firmen->isEmpty())
        firmen->deleteRecord();
    KostenAusZeiterfassOn = false;
    EXPECT_TRUE(GetKostenAusZeiterfass(*firmen));
    EXPECT_TRUE(KostenAusZeiterfassOn);
}

} // namespace
