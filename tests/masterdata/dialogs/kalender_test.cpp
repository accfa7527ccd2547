/*
 * Tests the calendar dialog and its helpers. Date stepping, the Alt-key mapping, holiday text and
 * typed-date parsing are checked as plain functions. The TF_Kalender form is checked for its keys,
 * buttons, labels, typed entry, position and modal results. PickDateAt and PickDbEditDate use
 * F_Kalender, which is null unless a KalenderForm is alive. The DbDateEdit reaches the calendar
 * through the process-wide hook set by widgets::setDatePicker. Modal dialogs are driven by
 * WhenModalShown, whose callback acts once the dialog shows.
 */
#include "core/gui/modaldriver.h"
#include "core/messages/messages.h"
#include "masterdata/dialogs/datepickers.h"
#include "masterdata/dialogs/kalendersteps.h"
#include "masterdata/dialogs/tf_kalender.h"
#include "platform/table/table.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbdateedit.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Takes day, month, year in the order German dates are written, the reverse of QDate's
// constructor.
QDate d(int day, int month, int year) {
    return QDate(year, month, day);
}

TEST(KalenderSteps, MonthAndYearStepsKeepTheDayCutToTheMonth) {
    const struct {
        QDate from;
        KalenderStep step;
        QDate to;
    } cases[] = {
        {d(31, 3, 2024), KalenderStep::PreviousMonth, d(29, 2, 2024)},
        {d(31, 1, 2023), KalenderStep::NextMonth, d(28, 2, 2023)},
        {d(15, 1, 2024), KalenderStep::PreviousMonth, d(15, 12, 2023)},
        {d(15, 12, 2024), KalenderStep::NextMonth, d(15, 1, 2025)},
        {d(29, 2, 2024), KalenderStep::NextYear, d(28, 2, 2025)},
        {d(29, 2, 2024), KalenderStep::PreviousYear, d(28, 2, 2023)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StepKalenderDate(c.from, c.step), c.to) << c.from.toString().toStdString();
    // Alt+PageUp and Alt+PageDown step years. Alt+Up is the next month and Alt+Down the previous
    // one. Any other key gives no step, which tests false.
    EXPECT_EQ(KalenderAltKeyStep(Qt::Key_PageUp), KalenderStep::PreviousYear);
    EXPECT_EQ(KalenderAltKeyStep(Qt::Key_PageDown), KalenderStep::NextYear);
    EXPECT_EQ(KalenderAltKeyStep(Qt::Key_Up), KalenderStep::NextMonth);
    EXPECT_EQ(KalenderAltKeyStep(Qt::Key_Down), KalenderStep::PreviousMonth);
    EXPECT_FALSE(KalenderAltKeyStep(Qt::Key_Left));
    EXPECT_EQ(KalenderHolidayText(d(25, 12, 2024)), u"1. Weihnachtstag"_s);
    EXPECT_EQ(KalenderHolidayText(d(27, 12, 2024)), QString());
}

// Alt+PageDown from 29.02.2024 lands on 28.02.2025, and the month and year labels follow. Once
// clamped, the day stays 28 through every later step.
TEST(Kalender, AltKeysUpDownsAndTodayMoveTheDateAndTheLabelsFollow) {
    TF_Kalender form;
    form.SetDate(DateTimeOfDate(d(29, 2, 2024)));
    form.show();
    // Keys go to the calendar's focus proxy when it has one, since that widget receives keyboard
    // input.
    QWidget* target =
        form.calendar()->focusProxy() ? form.calendar()->focusProxy() : form.calendar();
    QTest::keyClick(target, Qt::Key_PageDown, Qt::AltModifier);
    EXPECT_EQ(DateOfDateTime(form.GetDate()), d(28, 2, 2025));
    EXPECT_EQ(form.monthLabel()->text(), u"Februar"_s);
    EXPECT_EQ(form.yearLabel()->text(), u"2025"_s);
    QTest::keyClick(target, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(DateOfDateTime(form.GetDate()), d(28, 1, 2025));
    QTest::keyClick(target, Qt::Key_PageUp, Qt::AltModifier);
    QTest::keyClick(target, Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(DateOfDateTime(form.GetDate()), d(28, 2, 2024));
    // monthUp then yearDown turn 28.02.2024 into 28.03.2023. yearUp and monthDown then return to
    // 28.02.2024.
    form.monthUp()->click();
    form.yearDown()->click();
    EXPECT_EQ(DateOfDateTime(form.GetDate()), d(28, 3, 2023));
    form.yearUp()->click();
    form.monthDown()->click();
    EXPECT_EQ(DateOfDateTime(form.GetDate()), d(28, 2, 2024));
    // The holiday label is empty on the 24th. It changes when the selected date changes, not only
    // through SetDate, as the selection of the 25th shows.
    form.SetDate(DateTimeOfDate(d(24, 12, 2024)));
    EXPECT_EQ(form.holidayLabel()->text(), QString());
    form.monthUp()->click();
    form.monthDown()->click();
    form.calendar()->setSelectedDate(d(25, 12, 2024));
    EXPECT_EQ(form.holidayLabel()->text(), u"1. Weihnachtstag"_s);
    EXPECT_EQ(form.monthLabel()->text(), u"Dezember"_s);
    form.todayButton()->click();
    EXPECT_EQ(DateOfDateTime(form.GetDate()), QDate::currentDate());
}

// What the keys make of a typed date: the parts close after two digits,
// the year takes four, and the text names a day only when it is whole.
TEST(KalenderTyping, DigitsAndDotsMakeTheDateTheFieldsWouldRead) {
    // Trace of "0105202677": 01 closes the day, 05 the month and 2026 the year, so the trailing 77
    // is dropped. "1.5.26" reads as 2026. "31022026" forms complete text that names no real day.
    // In "1x5" the letter is ignored and 15 closes as a two-digit part. Stray dots in ".1..5." are
    // skipped.
    const struct {
        const char* typed;
        QString text;
        std::optional<QDate> date;
    } cases[] = {
        {"01052026", u"01.05.2026"_s, d(1, 5, 2026)},
        {"01.05.2026", u"01.05.2026"_s, d(1, 5, 2026)},
        {"1.5.26", u"1.5.26"_s, d(1, 5, 2026)},
        {"010", u"01.0"_s, std::nullopt},
        {"0105202", u"01.05.202"_s, std::nullopt},
        {"31022026", u"31.02.2026"_s, std::nullopt},
        {"0105202677", u"01.05.2026"_s, d(1, 5, 2026)},
        {".1..5.", u"1.5."_s, std::nullopt},
        {"1x5", u"15."_s, std::nullopt},
    };
    for (const auto& c : cases) {
        KalenderTyping typing;
        for (const char ch : std::string(c.typed))
            typing.type(QChar::fromLatin1(ch));
        EXPECT_EQ(typing.text(), c.text) << c.typed;
        EXPECT_EQ(typing.date(), c.date) << c.typed;
    }
    // "0105" shows as "01.05.". Each erase removes one character, dots included: two erases leave
    // "01.0" and two more leave "01".
    KalenderTyping typing;
    for (const QChar ch : u"0105"_s)
        typing.type(ch);
    typing.erase();
    typing.erase();
    EXPECT_EQ(typing.text(), u"01.0"_s);
    typing.erase();
    typing.erase();
    EXPECT_EQ(typing.text(), u"01"_s);
}

// Installs itself as the message presenter for its lifetime and puts the previous one back in its
// destructor. Only error texts are recorded, and every message is answered with false.
class RecordedErrors : public MessagePresenter {
public:
    RecordedErrors() : m_previous(SetMessagePresenter(this)) {}
    ~RecordedErrors() override { SetMessagePresenter(m_previous); }
    bool show(Kind kind, const QString& text, int, int) override {
        if (kind == Kind::Error)
            texts.append(text);
        return false;
    }
    QStringList texts;

private:
    MessagePresenter* m_previous;
};

// A date typed into the calendar: the calendar goes to the day once the text
// names one, the typed text stands beside the year (never the toolkit's own
// line, which showed "01.-2147483648.00"), another move ends the typing, and
// OK on a text that names no day says so.
TEST(Kalender, ADateTypedIntoTheCalendarIsShownAndTaken) {
    const RecordedErrors errors;
    TF_Kalender form;
    form.SetDate(DateTimeOfDate(d(12, 12, 2026)));
    form.show();
    QWidget* target =
        form.calendar()->focusProxy() ? form.calendar()->focusProxy() : form.calendar();
    // "0105" shows "01.05." beside the year but leaves the date alone, since it names no whole
    // day.
    QTest::keyClicks(target, u"0105"_s);
    EXPECT_EQ(form.typedLabel()->text(), u"01.05."_s);
    EXPECT_EQ(DateOfDateTime(form.GetDate()), d(12, 12, 2026)) << "no day yet";
    QTest::keyClicks(target, u"2026"_s);
    EXPECT_EQ(DateOfDateTime(form.GetDate()), d(1, 5, 2026));
    EXPECT_EQ(form.typedLabel()->text(), u"01.05.2026"_s);
    EXPECT_EQ(form.monthLabel()->text(), u"Mai"_s);
    EXPECT_EQ(form.holidayLabel()->text(), u"Maifeiertag"_s);
    // No visible label may show the toolkit's out-of-range year.
    for (const QLabel* label : form.findChildren<QLabel*>())
        EXPECT_FALSE(label->isVisible() && label->text().contains(u"2147483648"_s))
            << label->text().toStdString();
    // Any other navigation key ends the typing. Right moves from 01.05 to 02.05 and clears the
    // typed label.
    QTest::keyClick(target, Qt::Key_Right);
    EXPECT_EQ(DateOfDateTime(form.GetDate()), d(2, 5, 2026));
    EXPECT_TRUE(form.typedLabel()->text().isEmpty()) << "another move ends the typing";

    // "31.02.2026" names no day, so OK keeps the dialog open and reports exactly one error quoting
    // the text.
    QTest::keyClicks(target, u"31022026"_s);
    form.accept();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(errors.texts, QStringList{u"\"31.02.2026\" ist kein gültiges Datum!"_s});
    // The typed text is ten characters long, and eight backspaces leave "31". Two more empty it so
    // that "28.2.25" can start fresh and be accepted as 28.02.2025.
    for (int i = 0; i < 8; ++i)
        QTest::keyClick(target, Qt::Key_Backspace);
    EXPECT_EQ(form.typedLabel()->text(), u"31"_s);
    QTest::keyClick(target, Qt::Key_Backspace);
    QTest::keyClick(target, Qt::Key_Backspace);
    QTest::keyClicks(target, u"28.2.25"_s);
    form.accept();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(DateOfDateTime(form.GetDate()), d(28, 2, 2025));
}

TEST(Kalender, PositionIsNeverNegativeAndADoubleClickActsAsOk) {
    TF_Kalender form;
    // A negative x is clamped to 0; y is kept.
    form.SetPos(-20, 35);
    EXPECT_EQ(form.pos(), QPoint(0, 35));
    // The calendar's activated signal, as a double-click emits it, accepts the dialog. Escape
    // rejects it.
    WhenModalShown([&form](QWidget*) { Q_EMIT form.calendar()->activated(d(3, 5, 2024)); });
    EXPECT_EQ(form.exec(), QDialog::Accepted);
    WhenModalShown([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    EXPECT_EQ(form.exec(), QDialog::Rejected);
}

// With no KalenderForm alive, F_Kalender is null. PickDateAt then returns false and leaves the
// date unchanged.
TEST(DatePickers, WithoutTheCalendarNothingChanges) {
    ASSERT_EQ(F_Kalender, nullptr);
    TDateTime date = DateTimeOfDate(d(1, 2, 2024));
    EXPECT_FALSE(PickDateAt(date, 10, 10));
    EXPECT_EQ(DateOfDateTime(date), d(1, 2, 2024));
}

// The dialog opens on the passed date. Cancel leaves the date as it was even though another day
// was selected, and OK writes the selected day back.
TEST(DatePickers, PickDateAtGivesTheChosenDayOnlyOnOk) {
    const KalenderForm kalender;
    TDateTime date = DateTimeOfDate(d(1, 2, 2024));
    WhenModalShown([](QWidget*) {
        EXPECT_EQ(DateOfDateTime(F_Kalender->GetDate()), d(1, 2, 2024));
        F_Kalender->calendar()->setSelectedDate(d(9, 2, 2024));
        F_Kalender->cancelButton()->click();
    });
    EXPECT_FALSE(PickDateAt(date, 10, 10));
    EXPECT_EQ(DateOfDateTime(date), d(1, 2, 2024));
    WhenModalShown([](QWidget*) {
        F_Kalender->calendar()->setSelectedDate(d(9, 2, 2024));
        F_Kalender->okButton()->click();
    });
    EXPECT_TRUE(PickDateAt(date, 10, 10));
    EXPECT_EQ(DateOfDateTime(date), d(9, 2, 2024));
}

// A table with one date field, shown in the kit's date field.
class DateFieldTest : public ::testing::Test {
protected:
    // Builds a throwaway database in a temporary directory with disk sync off. It holds one
    // Termine.DB record whose Datum is null, and the date edits bind to it through source.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        table::Database::Options o;
        o.syncToDisk = false;
        db = table::Database::open(dir.path(), o);
        table::TableDef def;
        def.name = u"Termine.DB"_s;
        def.fields = {{u"Nr"_s, table::FieldType::Integer, 0},
                      {u"Datum"_s, table::FieldType::Date, 0}};
        db->createTable(def);
        termine = std::make_unique<table::Table>(db, u"Termine.DB"_s);
        termine->open();
        termine->appendRecord({1, QVariant()});
        termine->first();
        source = std::make_unique<widgets::DataSource>(*termine);
    }
    // The date picker is process-wide. Clearing it stops a lambda that captured a finished test's
    // locals from being called later.
    void TearDown() override {
        widgets::setDatePicker({});
        source.reset();
    }

    QTemporaryDir dir;
    std::shared_ptr<table::Database> db;
    std::unique_ptr<table::Table> termine;
    std::unique_ptr<widgets::DataSource> source;
};

// A double-click and Alt+K each call the installed picker once. With no picker installed,
// showCalendar returns false and nothing is called.
TEST_F(DateFieldTest, DoubleClickAndAltKOpenTheInstalledCalendar) {
    widgets::DbDateEdit edit(*source, u"Datum"_s);
    int opened = 0;
    widgets::setDatePicker([&opened](widgets::DbDateEdit&) {
        ++opened;
        return false;
    });
    QTest::mouseDClick(&edit, Qt::LeftButton);
    QTest::keyClick(&edit, Qt::Key_K, Qt::AltModifier);
    EXPECT_EQ(opened, 2);
    widgets::setDatePicker({});
    QTest::keyClick(&edit, Qt::Key_K, Qt::AltModifier);
    EXPECT_FALSE(edit.showCalendar());
    EXPECT_EQ(opened, 2);
}

// A null Datum opens the calendar on 30.12.1899, the day-zero date. Cancel leaves the field null
// and the record out of edit mode. OK puts the record in edit mode, writes the date and shows it
// in the edit. The final post saves that edit.
TEST_F(DateFieldTest, PickDbEditDateStartsAtDayZeroAndWritesOnOkOnly) {
    const KalenderForm kalender;
    widgets::DbDateEdit edit(*source, u"Datum"_s);
    widgets::setDatePicker([](widgets::DbDateEdit& e) { return PickDbEditDate(e); });
    WhenModalShown([](QWidget*) {
        EXPECT_EQ(DateOfDateTime(F_Kalender->GetDate()), d(30, 12, 1899));
        F_Kalender->cancelButton()->click();
    });
    EXPECT_FALSE(edit.showCalendar());
    EXPECT_TRUE(termine->field(u"Datum"_s).isNull());
    EXPECT_FALSE(termine->isEditing());
    WhenModalShown([](QWidget*) {
        F_Kalender->calendar()->setSelectedDate(d(14, 3, 2024));
        F_Kalender->okButton()->click();
    });
    EXPECT_TRUE(edit.showCalendar());
    EXPECT_TRUE(termine->isEditing());
    EXPECT_EQ(termine->field(u"Datum"_s).asDate(), d(14, 3, 2024));
    EXPECT_EQ(edit.text(), u"14.03.2024"_s);
    termine->post();
}

} // namespace
