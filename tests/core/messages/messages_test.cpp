/*
 * Checks that message boxes cut over-long content: ShownValue shortens a single value, ShowError
 * cuts a long text to a fixed length, and ShowInfo keeps at most 40 lines while a long sentence of
 * one line stays whole. The boxes are read back from the fixture's presenter in the order they
 * were shown.
 */
#include "core/framefixture.h"
#include "core/messages/messages.h"
#include "platform/errors.h"

using namespace Qt::StringLiterals;
using Kind = MessagePresenter::Kind;

namespace {

class Messages : public frametest::ProgramDirFixture {};

// Ten megabytes typed into a field must not become a ten-megabyte box.
TEST_F(Messages, ValuesAndLinesAreCutToAReadableLength) {
    const QString typed(10 * 1024 * 1024, u'7');
    // Ten megabytes of digits shorten to 61 characters; a short value comes back unchanged.
    EXPECT_EQ(ShownValue(typed).size(), 61);
    EXPECT_EQ(ShownValue(u"42"_s), u"42"_s);

    ShowError(u"'"_s + typed + u"' ist kein gültiger Wert für das Feld K_Nr."_s);
    QStringList lines;
    for (int i = 0; i < 100; ++i)
        lines << u"Zeile %1"_s.arg(i);
    ShowInfo(u"Kurz\rund gut"_s);
    ShowInfo(lines.join(u'\r'));
    // A long sentence of the program's own stays whole.
    const QString sentence =
        u"Der Datev-Datenexport vom 14.12.2026 um 11:55 Uhr wurde abgeschlossen: im Verzeichnis "
        u"/home/buero/Domvera/IMEX0001/DATEV-Uebergabe-an-den-Steuerberater-Mueller-und-Partner/"
        u"Mandant-Hausmeisterdienst liegen alle Dateien dieses Exports (Zeitraum 01.11.2026 bis "
        u"30.11.2026: DE001, DE002, DV01). Als exportiert markiert wurde dabei nichts; bitte "
        u"führen Sie den Export noch einmal aus."_s;
    ASSERT_GT(sentence.size(), 300);
    ShowInfo(sentence);
    ASSERT_EQ(presenter.boxes.size(), 4);
    EXPECT_EQ(presenter.boxes[3].text, sentence);
    // The error holding the typed value is cut to 2001 characters and still starts with the quoted
    // value.
    EXPECT_EQ(presenter.boxes[0].text.size(), 2001);
    EXPECT_TRUE(presenter.boxes[0].text.startsWith(u"'7777"_s));
    EXPECT_EQ(presenter.boxes[1].text, u"Kurz\rund gut"_s);
    const QStringList shown = presenter.boxes[2].text.split(u'\r');
    // 100 lines become 40: the first 39, starting at "Zeile 0", and a last line "…".
    EXPECT_EQ(shown.size(), 40);
    EXPECT_EQ(shown.first(), u"Zeile 0"_s);
    EXPECT_EQ(shown.last(), u"…"_s);
}

} // namespace
