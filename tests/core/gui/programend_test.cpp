// The end of the program from the main window: "Programm beenden" and the
// main window's close settle every other window first. A window that cannot
// store what it holds is named once, with its refusal, in one question: "Ja"
// ends the event loop with no window left, "Nein" keeps the program with the
// window and what was typed. A window whose own question the user called off
// keeps the program without a question more.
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
// the rules refuse; or one that asks whether to store and stays open when
// the question is called off.
class RefusingWindow : public QDialog {
public:
    RefusingWindow(QWidget* parent, int refusals, bool asksItself)
        : QDialog(parent), m_refusals(refusals), m_asksItself(asksItself) {
        setModal(false);
        setWindowTitle(u"Objekte"_s);
    }
    void done(int result) override {
        ++asked;
        if (m_asksItself && AskYesNoCancel(SaveChangesQuestion) == MessagePresenter::Answer::Cancel)
            return;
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
    bool m_asksItself;
};

enum class Way { Menu, CloseBox };

struct Case {
    const char* name;
    Way way;
    int refusals;    // -1: every time
    bool asksItself; // the window asks, and the user calls its question off
    bool goOn;       // the answer to the question about the refused window
    bool ends;
};

const Case kCases[] = {
    {"MenuAllClose", Way::Menu, 0, false, false, true},
    {"CloseBoxAllClose", Way::CloseBox, 0, false, false, true},
    {"MenuRefusedEndWithout", Way::Menu, 1, false, true, true},
    {"CloseBoxAlwaysRefusedEndWithout", Way::CloseBox, -1, false, true, true},
    {"MenuRefusedBackToTheWindow", Way::Menu, -1, false, false, false},
    {"CloseBoxRefusedBackToTheWindow", Way::CloseBox, 1, false, false, false},
    {"MenuOwnQuestionCalledOff", Way::Menu, 0, true, true, false},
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

TEST_P(ProgramEnd, NamesWhatAWindowCannotStoreAndEndsOnlyWithoutIt) {
    const Case& c = GetParam();
    TF_LumoMain window(dispatcher);
    window.show();
    // The start-up screen's picture behind the main window.
    QWidget background;
    background.setAttribute(Qt::WA_QuitOnClose, false);
    background.show();
    RefusingWindow objects(&window, c.refusals, c.asksItself);
    objects.show();
    QDialog tours(&window);
    tours.show();
    presenter.answers = {c.goOn};
    presenter.choices = {MessagePresenter::Answer::Cancel};
    const auto end = [&] {
        if (c.way == Way::Menu)
            window.menuItem(u"Sonstiges"_s, u"Programm beenden"_s)->trigger();
        else
            window.close();
    };
    if (c.ends) {
        EXPECT_TRUE(testsupport::ProgramLoopEnds(end));
    } else {
        // Called off: the close comes back at once, the program goes on.
        end();
        QApplication::processEvents();
    }
    EXPECT_EQ(window.isVisible(), !c.ends);
    EXPECT_EQ(objects.isVisible(), !c.ends);
    // Each window is asked once; what it refused comes once, in the question.
    EXPECT_EQ(objects.asked, 1);
    EXPECT_TRUE(presenter.texts(MessagePresenter::Kind::Error).isEmpty());
    const QStringList questions = presenter.texts(MessagePresenter::Kind::Question);
    if (c.refusals == 0) {
        EXPECT_EQ(questions.size(), c.asksItself ? 1 : 0) << questions.join(u'|').toStdString();
    } else {
        ASSERT_EQ(questions.size(), 1);
        EXPECT_TRUE(questions[0].startsWith(u"Das Fenster „Objekte“ kann nicht speichern, was "
                                            u"Sie eingegeben haben:\r\rDer Eintrag wurde nicht "
                                            u"gespeichert.\r\rProgramm beenden und die Eingabe "
                                            u"verwerfen?"_s))
            << questions[0].toStdString();
    }
    EXPECT_EQ(log().count(u"LOGOUT PROGEND"_s), c.ends ? 1 : 0) << log().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Ways, ProgramEnd, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
