// The end of the program from the main window: "Programm beenden" and the
// main window's close end the event loop whatever the other windows answer,
// a refusal after a message included; no window is left open.
#include "core/framefixture.h"
#include "core/gui/mainform.h"
#include "core/messages/messages.h"
#include "core/messages/syslog.h"
#include "core/moduleentries.h"
#include "support/programloop.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>

using namespace Qt::StringLiterals;

namespace {

// A window beside the main window whose close is refused the given number of
// times, each time after its message, as a window does whose pending row
// the rules refuse.
class RefusingWindow : public QDialog {
public:
    RefusingWindow(QWidget* parent, int refusals) : QDialog(parent), m_refusals(refusals) {
        setModal(false);
    }
    void done(int result) override {
        ++asked;
        if (m_refusals != 0) {
            --m_refusals;
            ShowError(u"Der Eintrag wurde nicht gespeichert."_s);
            return;
        }
        QDialog::done(result);
    }
    int asked = 0;

private:
    int m_refusals;
};

enum class Way { Menu, CloseBox };

struct Case {
    const char* name;
    Way way;
    int refusals; // -1: every time
};

const Case kCases[] = {
    {"MenuAllClose", Way::Menu, 0},
    {"MenuOneRefusesOnce", Way::Menu, 1},
    {"MenuOneAlwaysRefuses", Way::Menu, -1},
    {"CloseBoxAllClose", Way::CloseBox, 0},
    {"CloseBoxOneRefusesOnce", Way::CloseBox, 1},
    {"CloseBoxOneAlwaysRefuses", Way::CloseBox, -1},
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class ProgramEnd : public frametest::ProgramDirFixture, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        ProgramDirFixture::SetUp();
        m_savedLog = LogFileName;
        m_savedEnabled = LogEnabled;
        LogFileName = ProgramDir + u"Syslog.txt"_s;
        LogEnabled = true;
    }
    void TearDown() override {
        LogFileName = m_savedLog;
        LogEnabled = m_savedEnabled;
        ProgramDirFixture::TearDown();
    }
    QString log() const {
        QFile file(LogFileName);
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
    }

    ModuleDispatcher dispatcher;

private:
    QString m_savedLog;
    bool m_savedEnabled = true;
};

TEST_P(ProgramEnd, EndsTheLoopAndLeavesNoWindowWhateverTheOthersAnswer) {
    const Case& c = GetParam();
    TF_LumoMain window(dispatcher);
    window.show();
    // The start-up screen's picture behind the main window.
    QWidget background;
    background.setAttribute(Qt::WA_QuitOnClose, false);
    background.show();
    RefusingWindow objects(&window, c.refusals);
    objects.show();
    QDialog tours(&window);
    tours.show();
    EXPECT_TRUE(testsupport::ProgramLoopEnds([&] {
        if (c.way == Way::Menu)
            window.menuItem(u"Sonstiges"_s, u"Programm beenden"_s)->trigger();
        else
            window.close();
    }));
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(objects.isVisible());
    EXPECT_FALSE(tours.isVisible());
    // Each window is asked once: the refusal's message comes once.
    EXPECT_EQ(objects.asked, 1);
    EXPECT_EQ(presenter.texts(MessagePresenter::Kind::Error).size(), c.refusals == 0 ? 0 : 1);
    EXPECT_EQ(log().count(u"LOGOUT PROGEND"_s), 1) << log().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Ways, ProgramEnd, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
