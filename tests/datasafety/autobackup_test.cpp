#include "core/framefixture.h"
#include "datasafety/autobackup.h"

#include <gtest/gtest.h>

using Kind = MessagePresenter::Kind;
using namespace Qt::StringLiterals;

namespace {

class AutoBackupTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_previous = SetMessagePresenter(&presenter);
        m_saved = AutoBackupServiceRegistry();
        AutoBackupServiceRegistry() = {
            [this] { return available; }, [this](const QString& c) { comments.append(c); },
            [this](const QString& c) { comments.append(u"sofort: "_s + c); },
            [this] { return result; }};
    }
    void TearDown() override {
        AutoBackupServiceRegistry() = m_saved;
        SetMessagePresenter(m_previous);
    }

    frametest::RecordingPresenter presenter;
    bool available = true;
    int result = 0; // of the backup, as GetBackupResult gives it
    QStringList comments;

private:
    MessagePresenter* m_previous = nullptr;
    AutoBackupService m_saved;
};

const QString kQuestion =
    QStringLiteral("Sie sollten vor der Tageslistenerstellung eine Datensicherung vornehmen!\r"
                   "Möchten Sie jetzt die Daten sichern?");
const QString kComment =
    QStringLiteral("Autosicherung vor Tageslisten-Erstellung für den 02.03.2026");

TEST_F(AutoBackupTest, TheSwitchDecidesWhetherToAskAndTheAnswerWhetherToBackUp) {
    struct Case {
        AutoBackupSwitch sw;
        QList<bool> answers;
        int questions;
        bool backedUp;
        AutoBackupOutcome outcome;
    };
    const Case cases[] = {
        {AutoBackupSwitch::Ask, {true}, 1, true, AutoBackupOutcome::BackupWritten},
        {AutoBackupSwitch::Ask, {false}, 1, false, AutoBackupOutcome::Declined},
        {AutoBackupSwitch::Skip, {true}, 0, false, AutoBackupOutcome::NotOffered},
        {AutoBackupSwitch::Unasked, {}, 0, true, AutoBackupOutcome::BackupWritten},
    };
    for (const Case& c : cases) {
        presenter.boxes.clear();
        presenter.answers = c.answers;
        comments.clear();
        EXPECT_EQ(OfferAutomaticBackup(c.sw, QStringLiteral("Tageslistenerstellung"), kComment),
                  c.outcome);
        const QStringList questions = presenter.texts(Kind::Question);
        ASSERT_EQ(questions.size(), c.questions);
        if (c.questions) {
            EXPECT_EQ(questions.first(), kQuestion);
        }
        const QString run = c.sw == AutoBackupSwitch::Unasked ? u"sofort: "_s + kComment : kComment;
        EXPECT_EQ(comments, c.backedUp ? QStringList{run} : QStringList{});
    }
}

// A backup that was begun and not written, cancelled (1) or failed (2),
// stops the run it was to protect and says so; a backup after a run that is
// over only says that it was not written.
TEST_F(AutoBackupTest, ABackupNotWrittenStopsTheRunSayingSo) {
    const struct {
        AutoBackupSwitch sw;
        int result;
        bool afterRun;
        QString error;
    } cases[] = {
        {AutoBackupSwitch::Ask, 1, false,
         u"Die Datensicherung „"_s + kComment +
             u"“ wurde abgebrochen.\rOhne sie wird die Arbeit nicht ausgeführt."_s},
        {AutoBackupSwitch::Unasked, 2, false,
         u"Die Datensicherung „"_s + kComment +
             u"“ ist fehlgeschlagen.\rOhne sie wird die Arbeit nicht ausgeführt."_s},
        {AutoBackupSwitch::Unasked, 1, true,
         u"Die Datensicherung „"_s + kComment + u"“ wurde abgebrochen."_s},
    };
    for (const auto& c : cases) {
        presenter.boxes.clear();
        presenter.answers = {true};
        result = c.result;
        EXPECT_EQ(OfferAutomaticBackupAsking(c.sw, kQuestion, kComment, c.afterRun),
                  AutoBackupOutcome::Stopped);
        EXPECT_EQ(presenter.texts(Kind::Error), QStringList{c.error});
    }
}

TEST_F(AutoBackupTest, AnUnavailableBackupIsNeitherOfferedNorRun) {
    available = false;
    presenter.answers = {true};
    for (AutoBackupSwitch sw : {AutoBackupSwitch::Ask, AutoBackupSwitch::Unasked})
        EXPECT_EQ(OfferAutomaticBackup(sw, QStringLiteral("Tageslistenerstellung"), kComment),
                  AutoBackupOutcome::NotOffered);
    EXPECT_TRUE(presenter.boxes.isEmpty());
    EXPECT_TRUE(comments.isEmpty());
}

} // namespace
