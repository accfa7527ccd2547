/*
 * A date-picking dialog around a calendar without its own navigation bar, with month and year
 * labels and their arrows, "Heute", a holiday line and a line for typed digits. Every way to a day
 * ends in showDate, which selects it, turns the page and refreshes the labels, and refreshLabels
 * also ends a typed entry unless the typing caused the change. Digits, dot and Backspace build a
 * date in m_typing, Alt keys step by month or year, and accept refuses a typed text that is no
 * date. KalenderForm creates and deletes the shared F_Kalender.
 */
#include "masterdata/dialogs/tf_kalender.h"

#include "core/messages/messages.h"
#include "core/values/calendar.h"
#include "masterdata/dialogs/daterangecheck.h"
#include "masterdata/dialogs/keypreview.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Created by KalenderForm's constructor and set back to nullptr by its destructor.
TF_Kalender* F_Kalender = nullptr;

namespace {

// An up-down control: two small arrow buttons on top of each other.
QWidget* upDown(QWidget* parent, const QString& name, QToolButton*& up, QToolButton*& down) {
    auto* box = new QWidget(parent);
    box->setObjectName(name);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Loops over the addresses of both out-parameters; comparing with &up picks the arrow.
    for (QToolButton** button : {&up, &down}) {
        *button = new QToolButton(box);
        (*button)->setArrowType(button == &up ? Qt::UpArrow : Qt::DownArrow);
        (*button)->setFixedSize(18, 11);
        (*button)->setAutoRepeat(true);
        (*button)->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(*button);
    }
    return box;
}

QLabel* boldLabel(QWidget* parent, const QString& name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    QFont font = label->font();
    font.setBold(true);
    // Bold at 1.2 times the label's usual point size.
    font.setPointSizeF(font.pointSizeF() * 1.2);
    label->setFont(font);
    return label;
}

} // namespace

TF_Kalender::TF_Kalender(QWidget* parent) : QDialog(parent) {
    setObjectName(u"TF_Kalender"_s);
    setWindowTitle(u"Kalender"_s);
    auto* layout = new QVBoxLayout(this);

    auto* head = new QHBoxLayout;
    m_lbMonth = boldLabel(this, u"lbMonth"_s);
    // The width of "September" and a fifth more, so that, with 90 pixels for the word, the label
    // keeps at least 108.
    m_lbMonth->setMinimumWidth(fontMetrics().horizontalAdvance(u"September"_s) * 6 / 5);
    m_lbYear = boldLabel(this, u"lbYear"_s);
    head->addWidget(m_lbMonth);
    head->addWidget(upDown(this, u"UpDownMonth"_s, m_monthUp, m_monthDown));
    head->addSpacing(16);
    head->addWidget(m_lbYear);
    head->addWidget(upDown(this, u"UpDownYear"_s, m_yearUp, m_yearDown));
    head->addSpacing(16);
    m_lbTyped = new QLabel(this);
    m_lbTyped->setObjectName(u"lbEingabe"_s);
    // Room for a full typed date and 4 pixels more.
    m_lbTyped->setMinimumWidth(fontMetrics().horizontalAdvance(u"00.00.0000"_s) + 4);
    head->addWidget(m_lbTyped);
    head->addStretch();
    m_btnHeute = new QPushButton(u"&Heute"_s, this);
    m_btnHeute->setObjectName(u"BitBtn3"_s);
    // Not an auto-default, so Enter stays with OK, the default button.
    m_btnHeute->setAutoDefault(false);
    head->addWidget(m_btnHeute);
    layout->addLayout(head);

    auto* panel = new QWidget(this);
    panel->setObjectName(u"Panel1"_s);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    m_calendar = new QCalendarWidget(panel);
    m_calendar->setFirstDayOfWeek(Qt::Monday);
    m_calendar->setLocale(QLocale(QLocale::German, QLocale::Germany));
    m_calendar->setNavigationBarVisible(false);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setDateRange(QDate(1, 1, 1), QDate(9999, 12, 31));
    // Its own line for typed dates reads "01.0" as a month 0 and shows
    // nonsense: a typed date is read here, as the date fields read it.
    m_calendar->setDateEditEnabled(false);
    // Starts from the calendar's current Saturday format so that only the colour changes.
    QTextCharFormat weekend = m_calendar->weekdayTextFormat(Qt::Saturday);
    weekend.setForeground(Qt::darkRed);
    m_calendar->setWeekdayTextFormat(Qt::Saturday, weekend);
    panelLayout->addWidget(m_calendar);
    layout->addWidget(panel, 1);

    auto* foot = new QHBoxLayout;
    m_btnOK = new QPushButton(u"&OK"_s, this);
    m_btnOK->setObjectName(u"BitBtn1"_s);
    m_btnOK->setDefault(true);
    m_lbFeiertag = new QLabel(this);
    m_lbFeiertag->setObjectName(u"lbFeiertag"_s);
    m_lbFeiertag->setAlignment(Qt::AlignCenter);
    QPalette red = m_lbFeiertag->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    m_lbFeiertag->setPalette(red);
    m_btnCancel = new QPushButton(u"&Abbrechen"_s, this);
    m_btnCancel->setObjectName(u"BitBtn2"_s);
    m_btnCancel->setAutoDefault(false);
    foot->addWidget(m_btnOK);
    foot->addWidget(m_lbFeiertag, 1);
    foot->addWidget(m_btnCancel);
    layout->addLayout(foot);

    connect(m_btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_btnHeute, &QPushButton::clicked, this, [this] { showDate(QDate::currentDate()); });
    // A day activated in the calendar confirms at once, through accept and its check of typed
    // text.
    connect(m_calendar, &QCalendarWidget::activated, this, &QDialog::accept);
    connect(m_calendar, &QCalendarWidget::selectionChanged, this, &TF_Kalender::refreshLabels);
    // Paging inside the calendar keeps the day, as the steps do.
    connect(m_calendar, &QCalendarWidget::currentPageChanged, this, [this](int year, int month) {
        // showDate's own setCurrentPage lands here with day and page alike and does nothing;
        // paging in the calendar keeps the day where it can, so 31 January paged to February 2023
        // gives 28 February.
        const QDate selected = m_calendar->selectedDate();
        if (selected.year() != year || selected.month() != month)
            showDate(QDate(year, month, std::min(selected.day(), DaysOfMonth(year, month))));
    });
    // Copied into each arrow's connection; every step starts from the day selected.
    const auto step = [this](KalenderStep s) {
        showDate(StepKalenderDate(m_calendar->selectedDate(), s));
    };
    connect(m_monthUp, &QToolButton::clicked, this, [step] { step(KalenderStep::NextMonth); });
    connect(m_monthDown, &QToolButton::clicked, this,
            [step] { step(KalenderStep::PreviousMonth); });
    connect(m_yearUp, &QToolButton::clicked, this, [step] { step(KalenderStep::NextYear); });
    connect(m_yearDown, &QToolButton::clicked, this, [step] { step(KalenderStep::PreviousYear); });
    InstallKeyPreview(*this, *this);
    showDate(QDate::currentDate());
}

void TF_Kalender::SetPos(int x, int y) {
    // Negative coordinates become 0, keeping the window's corner inside the screen's origin.
    move(std::max(x, 0), std::max(y, 0));
}

void TF_Kalender::SetDate(TDateTime date) {
    const QDate day = DateOfDateTime(date);
    // An invalid date shows EmptyDate's day instead; if that is invalid too, showDate keeps the
    // current day.
    showDate(day.isValid() ? day : DateOfDateTime(EmptyDate));
}

TDateTime TF_Kalender::GetDate() const {
    return DateTimeOfDate(m_calendar->selectedDate());
}

void TF_Kalender::showDate(const QDate& date) {
    if (!date.isValid())
        return;
    m_calendar->setSelectedDate(date);
    m_calendar->setCurrentPage(date.year(), date.month());
    refreshLabels();
}

void TF_Kalender::refreshLabels() {
    // Any other way to a day ends the typing.
    if (!m_showingTyped) {
        m_typing.clear();
        m_lbTyped->clear();
    }
    const QDate date = m_calendar->selectedDate();
    m_lbMonth->setText(GetMonthName(date.month()));
    m_lbYear->setText(QString::number(date.year()));
    m_lbFeiertag->setText(KalenderHolidayText(date));
}

void TF_Kalender::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    refreshLabels();
    m_calendar->setFocus();
}

bool TF_Kalender::typeKey(const QKeyEvent& key) {
    // A key with any modifier but the keypad's is not typing, leaving Alt steps to the filter.
    if (key.modifiers() & ~Qt::KeypadModifier)
        return false;
    if (key.key() == Qt::Key_Backspace) {
        // Backspace shortens the typed text and the label shows the rest.
        m_typing.erase();
    } else {
        const QString text = key.text();
        if (text.size() != 1)
            return false;
        // The keypad's decimal key gives a comma on a German keyboard.
        const QChar c = text[0] == u',' ? u'.' : text[0];
        if (c != u'.' && (c < u'0' || c > u'9'))
            return false;
        m_typing.type(c);
    }
    m_lbTyped->setText(m_typing.text());
    // Only a complete date moves the calendar; a partial entry stands in the label alone.
    if (const std::optional<QDate> day = m_typing.date()) {
        m_showingTyped = true;
        showDate(*day);
        m_showingTyped = false;
    }
    return true;
}

void TF_Kalender::accept() {
    // With nothing typed the selected day is taken; typed text that makes no date keeps the dialog
    // open after the error.
    if (!m_typing.text().isEmpty() && !m_typing.date()) {
        ShowError(NotADateMessage(m_typing.text()));
        return;
    }
    QDialog::accept();
}

bool TF_Kalender::eventFilter(QObject* watched, QEvent* event) {
    // Typing is checked first, so keys it takes never reach the calendar.
    if (event->type() == QEvent::KeyPress && typeKey(*static_cast<QKeyEvent*>(event)))
        return true;
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::AltModifier) {
            // The shortcut override is accepted so the Alt key reaches the window as a key press,
            // and only the press steps, once per keystroke.
            if (const auto step = KalenderAltKeyStep(key->key())) {
                event->accept();
                if (event->type() == QEvent::KeyPress)
                    showDate(StepKalenderDate(m_calendar->selectedDate(), *step));
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

KalenderForm::KalenderForm() {
    // Created without a parent; the destructor deletes it and clears the pointer.
    F_Kalender = new TF_Kalender;
}

KalenderForm::~KalenderForm() {
    delete F_Kalender;
    F_Kalender = nullptr;
}
