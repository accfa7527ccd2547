// The period and scope of the booking-journal list.
#include "dialogfixture.h"
#include "masterdata/dialogs/tf_raperiod.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Kind = MessagePresenter::Kind;

// Tests run over the fixture's database; addJournalRow fills RAListe.DB, whose print dates the
// dialog shows as the span of the journal.
class RaPeriod : public dialogtest::DialogDbTest {
protected:
    // Adds one journal row whose number comes from the id, so id 2 gives "RE-2".
    void addJournalRow(int id, const QDate& date) {
        addRow(u"RAListe.DB"_s,
               {{u"R_ID"_s, id}, {u"R_Nr"_s, u"RE-%1"_s.arg(id)}, {u"R_DatumDruck"_s, date}});
    }
};

// With no rows, AskRaListePeriod shows a single info box and returns false before any dialog,
// leaving the dates untouched and from still invalid.
TEST_F(RaPeriod, AnEmptyJournalIsRefusedWithoutTheDialog) {
    QDate from, to;
    int kind = 3;
    EXPECT_FALSE(AskRaListePeriod(from, to, kind));
    EXPECT_EQ(presenter.texts(Kind::Info), QStringList{u"Keine Datensätze vorhanden!"_s});
    EXPECT_FALSE(from.isValid());
}

TEST_F(RaPeriod, TheCurrentMonthAndTheKindArePresetAWrongOrderIsRefused) {
    // The rows go in out of date order, so the span label 02.01.2024 to 15.03.2024 must come from
    // the earliest and latest date, not from the insertion order.
    addJournalRow(1, QDate(2024, 3, 15));
    addJournalRow(2, QDate(2024, 1, 2));
    const QDate today = QDate::currentDate();
    dialogtest::WhenShown<TF_RaPeriod>([&](TF_RaPeriod& d) {
        // Von is preset to the first of the current month, independent of the journal dates, so
        // the expected value is built from today.
        EXPECT_EQ(d.editVon()->text(),
                  QDate(today.year(), today.month(), 1).toString(u"dd.MM.yyyy"_s));
        EXPECT_EQ(d.spanLabel()->text(), u"02.01.2024 bis 15.03.2024"_s);
        // The caller passes kind 1 below, so button 1 being checked shows the kind argument is
        // preset.
        EXPECT_TRUE(d.kindButton(1)->isChecked());
        // Von after Bis: the click is refused with an error box and the dialog stays open with the
        // wrong texts.
        d.editVon()->setText(u"31.03.2024"_s);
        d.editBis()->setText(u"01.03.2024"_s);
        d.okButton()->click();
        EXPECT_TRUE(d.isVisible()) << "refused, the texts stay";
        // A valid range and kind 2: this click closes the dialog, and these values come back to
        // the caller.
        d.editVon()->setText(u"01.03.2024"_s);
        d.editBis()->setText(u"31.03.2024"_s);
        d.kindButton(2)->setChecked(true);
        d.okButton()->click();
    });
    QDate from, to;
    int kind = 1;
    ASSERT_TRUE(AskRaListePeriod(from, to, kind));
    // Exactly one error text, the one from the refused first click.
    EXPECT_EQ(presenter.texts(Kind::Error), QStringList{u"Ungültiger Datumsbereich!"_s});
    EXPECT_EQ(from, QDate(2024, 3, 1));
    EXPECT_EQ(to, QDate(2024, 3, 31));
    // kind is an in-out argument: 1 went in, 2 comes back.
    EXPECT_EQ(kind, 2);
}

TEST_F(RaPeriod, TheDialogIsWideEnoughForItsWholeCaption) {
    addJournalRow(1, QDate(2024, 3, 15));
    dialogtest::WhenShown<TF_RaPeriod>([&](TF_RaPeriod& d) {
        EXPECT_EQ(d.windowTitle(), u"RA-Liste erstellen für den Zeitraum"_s);
        // Window managers draw the caption bold, beside the window icon and
        // the minimise, maximise and close buttons, each a line high or more.
        QFont bold = d.font();
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        // One caption element is a line height plus 4 pixels.
        const int line = metrics.height() + 4;
        // With a 16-pixel line (so 20 per element), 7-pixel characters and a 200-pixel title,
        // needed is 200 + 4·20 + 4·7 = 308.
        const int needed =
            metrics.horizontalAdvance(d.windowTitle()) + 4 * line + 4 * metrics.averageCharWidth();
        EXPECT_GE(d.width(), needed);
        // Rejecting closes the dialog, so AskRaListePeriod below returns false.
        d.reject();
    });
    QDate from, to;
    int kind = 3;
    EXPECT_FALSE(AskRaListePeriod(from, to, kind));
}

} // namespace
