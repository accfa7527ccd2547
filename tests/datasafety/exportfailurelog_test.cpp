// The log line of a failed or refused export.
#include "core/framefixture.h"
#include "core/messages/syslog.h"
#include "datasafety/exportfailurelog.h"

#include <QFile>
#include <QStringDecoder>

using namespace Qt::StringLiterals;
using Kind = MessagePresenter::Kind;

namespace {

class ExportFailureLogTest : public frametest::ProgramDirFixture {
protected:
    void SetUp() override {
        ProgramDirFixture::SetUp();
        m_savedLog = LogFileName;
        LogFileName = root(u"Syslog.txt"_s);
    }
    void TearDown() override {
        LogFileName = m_savedLog;
        ProgramDirFixture::TearDown();
    }
    // The log's messages, without date, time and user.
    static QStringList logMessages() {
        QFile file(LogFileName);
        QStringDecoder decoder("windows-1252");
        const QString text =
            file.open(QIODevice::ReadOnly) ? decoder.decode(file.readAll()) : QString();
        QStringList messages;
        for (const QString& line : text.split(u"\r\n"_s, Qt::SkipEmptyParts))
            messages << line.mid(41);
        return messages;
    }

private:
    QString m_savedLog;
};

// A run inside another (the file export of an accounting export) with two
// errors: one line, named by the outer run, with the first error, written
// before its box shows; every box still reaches the user, and his answers
// the run.
TEST_F(ExportFailureLogTest, TheOutermostRunWritesOneLineWithItsFirstError) {
    presenter.answers = {true, false};
    QList<qsizetype> linesAtErrorBoxes;
    {
        const frametest::ObservingPresenter watch(presenter, [&](Kind kind, const QString&) {
            if (kind == Kind::Error)
                linesAtErrorBoxes << logMessages().size();
        });
        const ExportFailureLog outer(u"Lohndatenexport Lexware"_s);
        ExportFailureLog inner(u"Datenexport in die Datei Lohnlext.txt"_s);
        inner.setWhat(u"Datenexport in die Datei Lohn.txt"_s);
        EXPECT_TRUE(AskYesNo(u"Sichern?"_s));
        ShowInfo(u"Es wurden 3 Datensätze übergeben."_s);
        ShowError(u"Kann Datei /x/Lohn.txt\rnicht erzeugen!"_s);
        ShowError(u"Beim Export ist ein Fehler aufgetreten!"_s);
        EXPECT_FALSE(AskYesNo(u"Noch einmal?"_s));
    }
    EXPECT_EQ(logMessages(), QStringList{u"Lohndatenexport Lexware fehlgeschlagen: Kann Datei "
                                         u"/x/Lohn.txt nicht erzeugen!"_s});
    EXPECT_EQ(linesAtErrorBoxes, (QList<qsizetype>{1, 1}));
    EXPECT_EQ(presenter.texts(Kind::Error).size(), 2);
    EXPECT_EQ(presenter.texts(Kind::Info).size(), 1);
    EXPECT_EQ(presenter.texts(Kind::Question).size(), 2);

    // A run without an error box (cancelled, or refused for a right) writes
    // nothing; the presenter is the test's again.
    {
        const ExportFailureLog run(u"Datev-Datenexport"_s);
        ShowInfo(u"Sie haben keine Berechtigung für diese Funktion."_s);
    }
    EXPECT_EQ(logMessages().size(), 1);
    ShowError(u"danach"_s);
    EXPECT_EQ(logMessages().size(), 1);
    EXPECT_EQ(presenter.texts(Kind::Error).last(), u"danach"_s);
}

} // namespace
