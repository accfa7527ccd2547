/*
 * A monthly tour overview dialog with three stacked day grids (tours, the selected tour's objects,
 * and the selected object's activities), all filled from m_model for one month. Clicks select a
 * row and refill the grids below it. A right click picks up a cell, and a second right click drops
 * it to move the tour, object or activity to another day. A double-click opens a popup of state
 * changes, each gated by the daily-list rights and the past-day right. The print buttons write the
 * chosen rows to a work table and print it. Mouse input reaches these methods through an event
 * filter on the grid viewports, and the changing actions rebuild the month through ReloadOnExit.
 */
#include "operations/gui/tf_editmontour.h"

#include "commercial/documents/deliverynoteentries.h"
#include "core/data/dailyrules/appointmentrules.h"
#include "core/data/worktables/worktable.h"
#include "core/gui/formstorage.h"
#include "core/gui/placement.h"
#include "core/gui/rightsgate.h"
#include "core/messages/messages.h"
#include "core/values/calendar.h"
#include "core/values/minutes.h"
#include "masterdata/dialogs/pickers.h"
#include "operations/dailylistformrules.h"
#include "operations/gui/zeiterfparts.h"
#include "operations/monthplantable.h"
#include "platform/widgets/screenfit.h"
#include "platform/widgets/userprompts.h"
#include "printing/gui/printbutton.h"
#include "printing/operations/monplanprints.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <iterator>

using namespace Qt::StringLiterals;
using widgets::guarded;

namespace {

// The grid the print buttons and "Alle Touren erledigt setzen" follow: a
// setting of the program run, kept from one opening to the next.
MonthGrid g_lastGrid = MonthGrid::Tours;

// Navy marks the selected row label, kToday the column of today, and kWeekend the day columns
// whose weekday initial is 'S'.
const QColor kNavy(0, 0, 128);
const QColor kToday(218, 209, 219);
const QColor kWeekend(0, 255, 255);

// The hourglass for the time of a list build.
struct HourGlass {
    // RAII wait cursor: set on construction and restored on destruction, even when an exception
    // leaves the scope; copying is deleted so each override is restored exactly once.
    HourGlass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~HourGlass() { QApplication::restoreOverrideCursor(); }
    HourGlass(const HourGlass&) = delete;
    HourGlass& operator=(const HourGlass&) = delete;
};

// Background for an activity letter; any other letter, the blank included, gets an invalid colour,
// which fillGrid takes as the cue to grey the text instead.
QColor letterColour(QChar letter) {
    switch (letter.unicode()) {
    case u'O':
        return QColor(255, 255, 0);
    case u'R':
        return QColor(255, 0, 0);
    case u'V':
        return QColor(0, 0, 255);
    case u'A':
        return QColor(255, 167, 79);
    case u'E':
        return QColor(0, 255, 0);
    default:
        return {};
    }
}

// Creates the cell item on first use; the grid owns it after setItem. This lets callers style any
// cell even after clearContents has deleted every item.
QTableWidgetItem* itemAt(QTableWidget& grid, int row, int col) {
    QTableWidgetItem* item = grid.item(row, col);
    if (!item) {
        item = new QTableWidgetItem;
        grid.setItem(row, col, item);
    }
    return item;
}

// Row label as number, colon, text: 12 and "Text" give "12:Text".
QString labelOf(int nr, const QString& text) {
    return QString::number(nr) + u':' + text;
}

// The overview belongs to function 17: its prints need that print right.
constexpr FunctionRight kPrintRight = PrintRightOf(kDailyListOverviewFunction);
// Recording material on an object's day changes a delivery note.
constexpr FunctionRight kMaterialRight = EditRightOf(kDailyListMaterialFunction);

// Positions in m_items; buildUi's captions and actions arrays follow the same order, so reordering
// means changing all three together.
enum PopupItem {
    ItemAllTours,
    ItemAllOpen,
    ItemDone,
    ItemOpen,
    ItemSkip,
    ItemInsertTaetig,
    ItemDeleteTaetig,
    ItemInsertObjekt,
    ItemDeleteObjekt,
};

} // namespace

// After the widgets exist, FormStorage restores the stored caption of the hidden lbSortObj label,
// which insertObjekt uses as the object picker's sort.
TF_EditMonTour::TF_EditMonTour(QWidget* parent) : QDialog(parent) {
    setObjectName(u"TF_EditMonTour"_s);
    setWindowTitle(u"Touren-Monatsübersicht "_s);
    buildUi();
    auto* storage = new FormStorage(this, kPlacementFile02, u"Montour"_s, 0);
    storage->setStoredProperties({u"lbSortObj.Caption"_s});
    storage->restore();
}

TF_EditMonTour::~TF_EditMonTour() = default;

// Builds the month bar, the three grids in a vertical splitter, the print row and the popup, and
// wires the buttons through the rights gate.
void TF_EditMonTour::buildUi() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* top = new QHBoxLayout;
    m_back = MakeArrowButton(this, u"ToolbtnBack"_s, Qt::LeftArrow, u"Vorheriger Monat"_s);
    m_forward = MakeArrowButton(this, u"ToolBtnForward"_s, Qt::RightArrow, u"Nächster Monat"_s);
    m_edMonat = new QLineEdit(this);
    m_edMonat->setObjectName(u"edMonat"_s);
    m_edJahr = new QLineEdit(this);
    m_edJahr->setObjectName(u"edJahr"_s);
    // Month and year are shown only; they change through the arrow buttons alone.
    for (QLineEdit* e : {m_edMonat, m_edJahr}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    m_edMonat->setFixedWidth(100);
    m_edJahr->setFixedWidth(50);
    top->addWidget(m_back);
    top->addWidget(m_edMonat);
    top->addWidget(m_edJahr);
    top->addWidget(m_forward);
    top->addSpacing(20);
    top->addWidget(new QLabel(u"Datum/Wochentag"_s, this));
    m_dateLabel = new QLabel(this);
    m_dateLabel->setObjectName(u"lbDatum"_s);
    m_dateLabel->setMinimumWidth(80);
    m_dayLabel = new QLabel(this);
    m_dayLabel->setObjectName(u"lbWochentag"_s);
    m_dayLabel->setMinimumWidth(90);
    top->addWidget(m_dateLabel);
    top->addWidget(m_dayLabel);
    m_sortObj = new QLabel(this);
    m_sortObj->setObjectName(u"lbSortObj"_s);
    m_sortObj->hide();
    top->addStretch(1);
    auto* print = new QPushButton(u"Dr&uck"_s, this);
    print->setObjectName(u"sbtnPrint"_s);
    auto* preview = new QPushButton(u"Vorsc&hau"_s, this);
    preview->setObjectName(u"sbtnPreview"_s);
    MarkPreviewButton(preview);
    m_ls = new QPushButton(u"Lieferschein"_s, this);
    m_ls->setObjectName(u"btnLS"_s);
    for (QPushButton* b : {print, preview, m_ls}) {
        b->setAutoDefault(false);
        top->addWidget(b);
    }
    layout->addLayout(top);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    const QString headings[3] = {u"Teams"_s, u"Objekte"_s, u"Taetigkeiten"_s};
    const QString names[3] = {u"GridTeams"_s, u"GridObj"_s, u"GridTaetig"_s};
    // Index i is also the MonthGrid value: grid() indexes m_grids by int(which), and eventFilter
    // turns the index back into a MonthGrid.
    for (int i = 0; i < 3; ++i) {
        auto* box = new QGroupBox(headings[i], splitter);
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        boxLayout->setSpacing(0);
        // Only the objects and activities boxes get the red notice, which fillGrids shows when the
        // model has no entries.
        if (i > 0) {
            auto* notice = new QLabel(
                i == 1 ? u"Keine Objekte definiert"_s : u"Keine Tätigkeiten definiert"_s, box);
            notice->setObjectName(i == 1 ? u"PanelNoObj"_s : u"PanelNoTaetig"_s);
            notice->setAlignment(Qt::AlignCenter);
            notice->setStyleSheet(u"background: rgb(255,0,0); color: white; font-weight: bold;"_s);
            notice->setMinimumHeight(20);
            notice->hide();
            boxLayout->addWidget(notice);
            (i == 1 ? m_noObjects : m_noActivities) = notice;
        }
        auto* grid = new QTableWidget(box);
        grid->setObjectName(names[i]);
        grid->setProperty("Tag", i);
        grid->horizontalHeader()->hide();
        grid->verticalHeader()->hide();
        grid->verticalHeader()->setDefaultSectionSize(22);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->setTextElideMode(Qt::ElideNone);
        grid->setWordWrap(false);
        grid->horizontalHeader()->setMinimumSectionSize(8);
        grid->setFrameShape(QFrame::NoFrame);
        grid->setMinimumHeight(90);
        grid->setSelectionMode(QAbstractItemView::NoSelection);
        grid->setFocusPolicy(Qt::StrongFocus);
        // Tracking sends MouseMove without a pressed button, so hoverCell can show the date under
        // the pointer; the filter on the viewport routes every click to this form.
        grid->viewport()->setMouseTracking(true);
        grid->viewport()->installEventFilter(this);
        boxLayout->addWidget(grid);
        m_grids[i] = grid;
        splitter->addWidget(box);
    }
    splitter->setChildrenCollapsible(false);
    layout->addWidget(splitter, 1);

    auto* bottom = new QHBoxLayout;
    struct Spec {
        const char16_t* caption;
        const char16_t* name;
        bool preview;
    };
    // The first pair prints the activity plan and the second the object list, both across all
    // tours; the preview flag decides whether the print right is required.
    const Spec specs[] = {{u"Druck Objekt-Tätigk.", u"SpeedButton1", false},
                          {u"Vorschau Objekt-Tätigk.", u"SpeedButton2", true},
                          {u"Druck Objekt-Liste", u"sbtnPrintObjlist", false},
                          {u"Vorschau Objekt-Liste", u"sbtnPrevObjList", true}};
    QPushButton* planButtons[4] = {};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(QString::fromUtf16(specs[i].caption), this);
        b->setObjectName(QString::fromUtf16(specs[i].name));
        b->setAutoDefault(false);
        if (specs[i].preview)
            MarkPreviewButton(b);
        bottom->addWidget(b);
        planButtons[i] = b;
    }
    bottom->addStretch(1);
    auto* close = new QPushButton(u"&Schließen"_s, this);
    close->setObjectName(u"btnClose"_s);
    close->setAutoDefault(false);
    bottom->addWidget(close);
    layout->addLayout(bottom);

    connect(m_back, &QToolButton::clicked, this,
            [this] { guarded(this, [this] { previousMonth(); }); });
    connect(m_forward, &QToolButton::clicked, this,
            [this] { guarded(this, [this] { nextMonth(); }); });
    RightsGate& gate = RightsGate::of(*this);
    // Delivery notes need the material edit right, because recording material changes a delivery
    // note.
    gate.button(
        m_ls, kMaterialRight, [this] { guarded(this, [this] { editDeliveryNote(); }); },
        RightsGate::Absent::Grey);
    // Previews need no more than the window; printing needs the print right.
    const auto connectPrint = [this, &gate](QPushButton* b, bool preview,
                                            std::function<void()> print) {
        if (preview)
            connect(b, &QPushButton::clicked, this, print);
        else
            gate.button(b, kPrintRight, std::move(print));
    };
    // The top print and preview buttons print whichever grid was last clicked, limited to the
    // selected tour.
    for (QPushButton* b : {print, preview})
        connectPrint(b, b == preview,
                     [this, b] { guarded(this, [&] { printPlan(b, false, int(g_lastGrid)); }); });
    for (int i = 0; i < 4; ++i) {
        QPushButton* b = planButtons[i];
        // The first two bottom buttons print activities and the last two print objects.
        const int kind = i < 2 ? int(MonthGrid::Activities) : int(MonthGrid::Objects);
        connectPrint(b, specs[i].preview,
                     [this, b, kind] { guarded(this, [&] { printPlan(b, true, kind); }); });
    }
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    m_popup = new QMenu(this);
    m_popup->setObjectName(u"PopupGrids"_s);
    const char16_t* captions[] = {u"Alle Touren erledigt setzen",
                                  u"Alle offenen Termine erledigt setzen",
                                  u"Termin erledigt setzen",
                                  u"Termin offen setzen",
                                  u"Termin auslassen",
                                  u"Termin einfügen",
                                  u"Termin löschen",
                                  u"Objekt einfügen",
                                  u"Objekt löschen"};
    // The order matches PopupItem; by caption, state 4 is done, 0 is open and 2 is skipped.
    const std::function<void()> actions[] = {
        [this] { allToursDone(); }, [this] { allOpenDone(); },  [this] { setState(4); },
        [this] { setState(0); },    [this] { setState(2); },    [this] { insertTaetig(); },
        [this] { deleteTaetig(); }, [this] { insertObjekt(); }, [this] { deleteObjekt(); }};
    // The rights of the daily-list window's popups: deletes need "löschen",
    // every other change "ändern" of the daily lists, and on a past day the
    // past-day right besides (checked with the day, before anything runs).
    for (int i = 0; i < 9; ++i) {
        m_items[i] = m_popup->addAction(QString::fromUtf16(captions[i]));
        // Only the two delete items need the delete right; every other item needs the edit right.
        const bool deletes = i == ItemDeleteTaetig || i == ItemDeleteObjekt;
        gate.action(m_items[i], deletes ? kDailyListDeleteRight : kDailyListEditRight,
                    [this, action = actions[i]] {
                        guarded(this, [&] {
                            RequireDailyListDayRight(m_currentDate, DailyListToday());
                            action();
                        });
                    });
    }
    // A right click picks a cell up to move it: the user's way to it.
    gate.declare(u"Verlegen"_s, kDailyListEditRight, nullptr, [this] {
        // Right-clicks the first non-empty day of tour row 1. This starts a pick-up, or drops onto
        // that cell if a pick is already pending.
        for (int col = 1; col <= m_model.daysInMonth(); ++col)
            if (!cellIsEmpty(MonthGrid::Tours, 1, col)) {
                guarded(this, [&] { rightClickCell(MonthGrid::Tours, 1, col); });
                return;
            }
    });
    m_popup->addSeparator();
    // This item has no handler; choosing it just closes the menu.
    m_popup->addAction(u"Abbrechen"_s);
    // The button starts disabled; only a click on an object or activity day column enables it.
    updateDeliveryButton(false);
}

// There is no range check, so `which` must be one of the three grids.
QTableWidget& TF_EditMonTour::grid(MonthGrid which) const {
    return *m_grids[int(which)];
}

// The name must be one of the push buttons created in buildUi.
QPushButton& TF_EditMonTour::button(const QString& objectName) const {
    auto* b = findChild<QPushButton*>(objectName);
    Q_ASSERT(b);
    return *b;
}

void TF_EditMonTour::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    m_grids[0]->setFocus();
}

// The order matters: the month is set before the captions are written. The remembered selection
// and the date ordering are cleared and any pending move is dropped. Returns false when the model
// finds nothing to load, which ShowMonTourForm reports as no daily lists.
bool TF_EditMonTour::openMonth(const QDate& date) {
    m_model.setMonth(date.year(), date.month(), DailyListToday());
    m_model.clearRemembered();
    m_model.orderByDate = false;
    endPicking();
    const HourGlass wait;
    setCaptions();
    if (!m_model.reload())
        return false;
    updateDeliveryButton(false);
    fillGrids();
    return true;
}

void TF_EditMonTour::setCaptions() {
    setWindowTitle(m_model.caption());
    m_edMonat->setText(GetMonthName(m_model.month()));
    // The year is zero-padded to four digits, for example 987 becomes "0987"; each arrow is
    // enabled only when the neighbouring month has lists.
    m_edJahr->setText(QString::number(m_model.year()).rightJustified(4, u'0'));
    m_back->setEnabled(m_model.previousMonthHasLists());
    m_forward->setEnabled(m_model.nextMonthHasLists());
}

// Records how many exceptions were in flight at construction, so the destructor can tell whether
// it runs during unwinding.
TF_EditMonTour::ReloadOnExit::ReloadOnExit(TF_EditMonTour& form)
    : m_form(form), m_errorsInFlight(std::uncaught_exceptions()) {}

// On a normal exit the reload may throw, and noexcept(false) lets that reach the caller. When an
// exception is already unwinding, an error thrown here would terminate the program, so the
// reload's own error is swallowed instead.
TF_EditMonTour::ReloadOnExit::~ReloadOnExit() noexcept(false) {
    if (std::uncaught_exceptions() == m_errorsInFlight) {
        m_form.reloadMonth();
        return;
    }
    try {
        m_form.reloadMonth();
    } catch (...) {
        // Unwinding already: the change's own error is the one to show.
    }
}

// Unlike openMonth, this does not look at reload's result; the grids are refilled either way.
void TF_EditMonTour::reloadMonth() {
    const HourGlass wait;
    setCaptions();
    m_model.reload();
    fillGrids();
}

// Each notice is set before its grid is filled, and the object print buttons are updated last,
// from the same object list.
void TF_EditMonTour::fillGrids() {
    fillGrid(MonthGrid::Tours);
    m_noObjects->setVisible(m_model.objects().isEmpty());
    fillGrid(MonthGrid::Objects);
    m_noActivities->setVisible(m_model.activities().isEmpty());
    fillGrid(MonthGrid::Activities);
    updateObjectButtons();
}

// The grid gets one header row plus max(count, 1) rows and one label column plus one column per
// day. With no tours and 30 days that is 2 by 31, and the single body row stays blank.
void TF_EditMonTour::fillGrid(MonthGrid which) {
    QTableWidget& g = grid(which);
    const int days = m_model.daysInMonth();
    const int count = which == MonthGrid::Tours     ? int(m_model.tours().size())
                      : which == MonthGrid::Objects ? int(m_model.objects().size())
                                                    : int(m_model.activities().size());
    // clearContents deletes the items; itemAt recreates each one below.
    g.clearContents();
    g.setRowCount(std::max(count, 1) + 1);
    g.setColumnCount(days + 1);
    g.setColumnWidth(0, 150);
    for (int c = 1; c <= days; ++c)
        g.setColumnWidth(c, 24);
    // The character at c - 1 is the weekday initial of day c.
    const QString initials = m_model.weekdayInitials();
    const QColor buttonFace = palette().color(QPalette::Button);
    QFont bold = font();
    bold.setBold(true);
    bold.setPointSize(8);
    for (int c = 0; c <= days; ++c) {
        QTableWidgetItem* head = itemAt(g, 0, c);
        // Day numbers are right-justified to two characters, so 7 shows as " 7".
        head->setText(c == 0 ? QString() : QString::number(c).rightJustified(2, u' '));
        head->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        head->setBackground(buttonFace);
        head->setFont(bold);
    }
    const int rows = g.rowCount();
    for (int r = 1; r < rows; ++r) {
        QTableWidgetItem* label = itemAt(g, r, 0);
        label->setBackground(buttonFace);
        label->setFont(bold);
        for (int c = 1; c <= days; ++c) {
            QTableWidgetItem* cell = itemAt(g, r, c);
            // Today's colour wins over the weekend colour, and a filled value set below wins over
            // both.
            QColor background = Qt::white;
            if (c == m_model.todayCol())
                background = kToday;
            else if (c - 1 < initials.size() && initials.at(c - 1) == u'S')
                background = kWeekend;
            QFont f = bold;
            QColor text = Qt::black;
            QString value;
            // A tour shows a non-zero value in green at 12 points; zero stays blank.
            if (which == MonthGrid::Tours && count > 0) {
                const int v = m_model.tours()[r - 1].days[c];
                value = v != 0 ? QString::number(v) : QString();
                if (v != 0)
                    background = QColor(0, 255, 0);
                f.setPointSize(12);
            } else if (which == MonthGrid::Objects) {
                const int v = count > 0 ? m_model.objects()[r - 1].days[c] : 0;
                value = count == 0 || v != 0 ? MinutesToStrZero(v, 1) : QString();
                if (count > 0 && v != 0)
                    background = QColor(128, 208, 255);
                f.setBold(false);
                f.setPointSize(7);
            } else if (which == MonthGrid::Activities && count > 0) {
                // A blank letter shows nothing; a letter without a colour keeps the white
                // background and shows grey text.
                const QChar letter = m_model.activities()[r - 1].letters[c];
                value = letter == u' ' ? QString() : QString(letter);
                if (const QColor lc = letterColour(letter); lc.isValid())
                    background = lc;
                else
                    text = QColor(160, 160, 160);
                f.setPointSize(12);
            }
            cell->setText(value);
            cell->setBackground(background);
            cell->setForeground(text);
            cell->setFont(f);
            cell->setTextAlignment(Qt::AlignCenter);
        }
    }
    // Labels are painted last so the selected row is highlighted on the fresh cells.
    paintRowLabels(which);
}

// Rows beyond the model's entries get empty text, and an empty label is never highlighted, even
// when the selection index points at it.
void TF_EditMonTour::paintRowLabels(MonthGrid which) {
    QTableWidget& g = grid(which);
    const int selected = which == MonthGrid::Tours     ? m_model.selTour
                         : which == MonthGrid::Objects ? m_model.selObj
                                                       : m_model.selTaetig;
    const QColor buttonFace = palette().color(QPalette::Button);
    for (int r = 1; r < g.rowCount(); ++r) {
        QTableWidgetItem* label = itemAt(g, r, 0);
        QString text;
        if (which == MonthGrid::Tours && r - 1 < m_model.tours().size())
            text = labelOf(m_model.tours()[r - 1].nr, m_model.tours()[r - 1].text);
        else if (which == MonthGrid::Objects && r - 1 < m_model.objects().size())
            text = labelOf(m_model.objects()[r - 1].nr, m_model.objects()[r - 1].text);
        else if (which == MonthGrid::Activities && r - 1 < m_model.activities().size())
            text = labelOf(m_model.activities()[r - 1].nr, m_model.activities()[r - 1].text);
        label->setText(text);
        const bool isSelected = r - 1 == selected && !text.isEmpty();
        label->setBackground(isSelected ? kNavy : buttonFace);
        label->setForeground(isSelected ? QColor(Qt::white) : QColor(Qt::black));
    }
}

// The button is enabled only when a delivery-note editor is registered and the caller allows it;
// without the editor the tooltip explains why it stays off.
void TF_EditMonTour::updateDeliveryButton(bool enable) {
    const bool installed = bool(DeliveryNoteEntriesRegistry().editLieferschein);
    m_ls->setEnabled(installed && enable);
    m_ls->setToolTip(installed
                         ? QString()
                         : u"Der Lieferschein-Editor ist in diesem Programm nicht verfügbar."_s);
}

// The object-activity print buttons need at least one object.
void TF_EditMonTour::updateObjectButtons() {
    const bool objects = !m_model.objects().isEmpty();
    for (const char16_t* name : {u"SpeedButton1", u"SpeedButton2"})
        button(QString::fromUtf16(name)).setEnabled(objects);
}

// Excludes the header row and the label column; the blank placeholder row of an empty grid still
// counts as a day cell.
bool TF_EditMonTour::isDayCell(MonthGrid which, int row, int col) const {
    return row >= 1 && row < grid(which).rowCount() && col >= 1 && col <= m_model.daysInMonth();
}

// Rows beyond the model's entries, including the placeholder row, count as empty, as do day values
// below 1 and blank letters.
bool TF_EditMonTour::cellIsEmpty(MonthGrid which, int row, int col) const {
    switch (which) {
    case MonthGrid::Tours:
        return row - 1 >= m_model.tours().size() || m_model.tours()[row - 1].days[col] < 1;
    case MonthGrid::Objects:
        return row - 1 >= m_model.objects().size() || m_model.objects()[row - 1].days[col] < 1;
    case MonthGrid::Activities:
        return row - 1 >= m_model.activities().size() ||
               m_model.activities()[row - 1].letters[col] == u' ';
    }
    return true;
}

// A new tour rebuilds all three grids, because the objects depend on the tour; a new object
// refills only the activities; a new activity only relabels its grid. A click on an empty objects
// or activities grid does nothing, and does not change g_lastGrid either.
void TF_EditMonTour::clickCell(MonthGrid which, int row, int col) {
    const bool dayCol = col >= 1 && col <= m_model.daysInMonth();
    switch (which) {
    case MonthGrid::Tours:
        g_lastGrid = MonthGrid::Tours;
        if (row >= 1 && row <= m_model.tours().size() && row - 1 != m_model.selTour) {
            const HourGlass wait;
            m_model.selectTour(row - 1);
            fillGrids();
        }
        if (dayCol)
            m_currentDate = m_model.dateOfDay(col);
        updateDeliveryButton(false);
        break;
    case MonthGrid::Objects:
        if (m_model.objects().isEmpty())
            return;
        g_lastGrid = MonthGrid::Objects;
        if (row >= 1 && row <= m_model.objects().size() && row - 1 != m_model.selObj) {
            const HourGlass wait;
            m_model.selectObjekt(row - 1);
            m_noActivities->setVisible(m_model.activities().isEmpty());
            paintRowLabels(MonthGrid::Objects);
            fillGrid(MonthGrid::Activities);
        }
        if (dayCol)
            m_currentDate = m_model.dateOfDay(col);
        updateDeliveryButton(dayCol);
        break;
    case MonthGrid::Activities:
        if (m_model.activities().isEmpty())
            return;
        g_lastGrid = MonthGrid::Activities;
        if (row >= 1 && row <= m_model.activities().size()) {
            m_model.selTaetig = row - 1;
            paintRowLabels(MonthGrid::Activities);
        }
        if (dayCol)
            m_currentDate = m_model.dateOfDay(col);
        updateDeliveryButton(dayCol);
        break;
    }
    // Row and column are -1 when the pointer is outside any cell, so the current cell is moved
    // only for real cells.
    if (row >= 0 && row < grid(which).rowCount() && col >= 0 && col < grid(which).columnCount())
        grid(which).setCurrentCell(row, col, QItemSelectionModel::NoUpdate);
}

// Column 0 resorts the tours by number; a day column resorts them by that day and also becomes the
// current date. The grid is refilled only when the model reports that the order changed.
void TF_EditMonTour::headerClick(int col) {
    if (col < 0 || col > m_model.daysInMonth())
        return;
    if (col >= 1) {
        if (m_model.resortByDay(col)) {
            fillGrid(MonthGrid::Tours);
            grid(MonthGrid::Tours).scrollToTop();
        }
        m_currentDate = m_model.dateOfDay(col);
    } else if (m_model.resortByNumber()) {
        fillGrid(MonthGrid::Tours);
        grid(MonthGrid::Tours).scrollToTop();
    }
}

// Moving takes two right clicks: the first picks up a cell and the second drops it.
void TF_EditMonTour::rightClickCell(MonthGrid which, int row, int col) {
    if (m_picking)
        drop(which, row, col);
    else
        pickUp(which, row, col);
}

// The click comes first so the model's selection matches the cell being picked up. The pick
// records the tour, day, object and activity, plus every activity number of the selected object.
void TF_EditMonTour::pickUp(MonthGrid which, int row, int col) {
    if (!isDayCell(which, row, col))
        return;
    clickCell(which, row, col);
    if (cellIsEmpty(which, row, col))
        return;
    // Moving changes the day picked up and the one dropped on (today or later).
    if (!guarded(this, [&] {
            RequireRight(kDailyListEditRight);
            RequireDailyListDayRight(m_model.dateOfDay(col), DailyListToday());
        }))
        return;
    m_pick = {};
    m_pick.grid = which;
    m_pick.tourNr = m_model.selectedTourNr();
    m_pick.date = m_model.dateOfDay(col);
    m_pick.objektNr = m_model.selectedObjektNr();
    m_pick.taetigNr = m_model.selectedTaetigNr();
    for (const MonthActivityEntry& e : m_model.activities())
        m_pick.objectActivities.append(e.nr);
    m_picking = true;
    // The drag cursor shows that a pick is pending until drop or endPicking resets it.
    grid(which).viewport()->setCursor(Qt::DragMoveCursor);
}

// Clears the pick and the cursors of all three grids; it is safe before the grids exist, since the
// null check covers that case.
void TF_EditMonTour::endPicking() {
    m_pick = {};
    m_picking = false;
    for (QTableWidget* g : m_grids)
        if (g)
            g->viewport()->unsetCursor();
}

// The End guard ends the pick on every way out of this method, early returns and exceptions
// included.
void TF_EditMonTour::drop(MonthGrid which, int row, int col) {
    struct End {
        TF_EditMonTour* form;
        ~End() { form->endPicking(); }
    } end{this};
    if (!isDayCell(which, row, col))
        return;
    clickCell(which, row, col);
    MonthDrop target;
    target.grid = which;
    // Dropping onto a tours row targets that row's tour; the other grids target the selected tour.
    target.tourNr = which == MonthGrid::Tours && row - 1 < m_model.tours().size()
                        ? m_model.tours()[row - 1].nr
                        : m_model.selectedTourNr();
    target.date = m_model.dateOfDay(col);
    target.column = col;
    target.targetHasList = which == MonthGrid::Tours && m_model.tourHasList(target.tourNr, col);
    QStringList messages;
    // The messages are shown before the verdict is checked, so a refusal still shows its reasons.
    const DropVerdict verdict = CheckMonthDrop(m_pick, target, m_model.todayCol(), messages);
    for (const QString& m : std::as_const(messages))
        ShowError(m);
    if (verdict != DropVerdict::Accepted)
        return;
    // The selection is remembered before the move, so the reload can restore it.
    m_model.rememberSelection();
    const MonthPick pick = m_pick;
    // From here on every exit, declining the question included, reloads the month. On exit the
    // wait cursor goes first, then the reload runs, then End clears the pick.
    const ReloadOnExit reload(*this);
    const HourGlass wait;
    MonthMove result = MonthMove::NotMoved;
    switch (pick.grid) {
    case MonthGrid::Tours:
        if (!AskYesNo(u"Möchten Sie wirklich die gesamte Tour verlegen?"_s))
            return;
        result = MonMoveTour(pick, target.date);
        break;
    case MonthGrid::Objects:
        result = MonMoveObjekt(pick, target.tourNr, target.date);
        break;
    case MonthGrid::Activities:
        result = MonMoveTaetig(pick, target.tourNr, target.date);
        break;
    }
    if (result == MonthMove::TourNotFound)
        ShowError(u"Die Tour wurde nicht gefunden!"_s);
    else if (result == MonthMove::TaetigNotFound)
        ShowError(u"Die Tätigkeit wurde nicht gefunden!"_s);
    // Set before the reload runs, so the refilled grids select the target tour; an activity move
    // keeps the object it was picked from.
    m_model.setRemembered(target.tourNr,
                          pick.grid == MonthGrid::Activities ? pick.objektNr
                                                             : m_model.selectedObjektNr(),
                          m_model.selectedTaetigNr());
}

// The popup items depend on the grid, the day, today and the first character of the cell text; an
// empty cell counts as a blank.
void TF_EditMonTour::doubleClickCell(MonthGrid which, int row, int col) {
    g_lastGrid = which;
    if (!isDayCell(which, row, col))
        return;
    m_currentDate = m_model.dateOfDay(col);
    const QTableWidgetItem* item = grid(which).item(row, col);
    QString text = item ? item->text() : QString();
    if (which == MonthGrid::Objects)
        text = text.trimmed();
    const QChar letter = text.isEmpty() ? QChar(u' ') : text.at(0);
    const MonthPopupItems items = MonthPopupFor(which, m_currentDate, letter, DailyListToday());
    if (!items.any())
        return;
    const bool enabled[9] = {items.allToursDone, items.allOpenDone,  items.setDone,
                             items.setOpen,      items.skip,         items.insertTaetig,
                             items.deleteTaetig, items.insertObjekt, items.deleteObjekt};
    // The rights gate greys what the daily-list rights deny; a past day
    // needs the past-day right besides.
    const bool dayAllowed = MayChangeDailyListDay(m_currentDate, DailyListToday());
    for (int i = 0; i < 9; ++i)
        m_items[i]->setEnabled(enabled[i] && dayAllowed);
    // No popup appears when every item ends up disabled.
    if (std::none_of(std::begin(m_items), std::end(m_items),
                     [](const QAction* item) { return item->isEnabled(); }))
        return;
    QTableWidget& g = grid(which);
    const QRect cell = g.visualItemRect(g.item(row, col));
    QPoint at = g.viewport()->mapToGlobal(cell.topRight());
    // If the cell's left edge is less than 200 pixels from the tours grid's right edge, the popup
    // opens 260 pixels further left. For example, an edge at 1000 and a cell at 850 leave 150, so
    // the popup shifts.
    const int rightEdge =
        grid(MonthGrid::Tours).mapToGlobal(QPoint(grid(MonthGrid::Tours).width(), 0)).x();
    if (rightEdge - g.viewport()->mapToGlobal(cell.topLeft()).x() < 200)
        at.rx() -= 260;
    m_popup->popup(at);
}

// The date labels change only when the pointer enters a new day column, and days 6 and 7 show
// their name in red. While picking, the cursor tells whether a drop is possible: only on a tours
// day from today on, and for an object or activity only where the target tour has a list that day.
void TF_EditMonTour::hoverCell(MonthGrid which, int row, int col) {
    if (col >= 1 && col <= m_model.daysInMonth() && col != m_hoverCol) {
        m_hoverCol = col;
        const QDate d = m_model.dateOfDay(col);
        m_dateLabel->setText(d.toString(u"dd.MM.yyyy"_s));
        m_dayLabel->setText(GetDayName(d.dayOfWeek()));
        m_dayLabel->setStyleSheet(d.dayOfWeek() >= 6 ? u"color: rgb(255,0,0);"_s
                                                     : u"color: black;"_s);
    }
    if (!m_picking)
        return;
    bool droppable =
        which == MonthGrid::Tours && isDayCell(which, row, col) && col >= m_model.todayCol();
    if (droppable && m_pick.grid != MonthGrid::Tours)
        droppable = row - 1 < m_model.tours().size() &&
                    m_model.tourHasList(m_model.tours()[row - 1].nr, col);
    grid(which).viewport()->setCursor(droppable ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
}

// Finds the grid whose viewport received the event and handles only press, double-click and move.
// A move returns false so the table still sees it; presses and double-clicks are consumed.
bool TF_EditMonTour::eventFilter(QObject* watched, QEvent* event) {
    int which = -1;
    for (int i = 0; i < 3; ++i)
        if (m_grids[i] && watched == m_grids[i]->viewport())
            which = i;
    if (which < 0)
        return QDialog::eventFilter(watched, event);
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
        type != QEvent::MouseMove)
        return QDialog::eventFilter(watched, event);
    auto* mouse = static_cast<QMouseEvent*>(event);
    QTableWidget& g = *m_grids[which];
    const QPoint pos = mouse->position().toPoint();
    const int row = g.rowAt(pos.y());
    const int col = g.columnAt(pos.x());
    const auto grid = MonthGrid(which);
    if (type == QEvent::MouseMove) {
        hoverCell(grid, row, col);
        return false;
    }
    if (type == QEvent::MouseButtonDblClick) {
        guarded(this, [&] { doubleClickCell(grid, row, col); });
        return true;
    }
    guarded(this, [&] {
        // A header click resorts the tours and then goes on like any other click, which at most
        // sets the date of that column.
        if (grid == MonthGrid::Tours && row == 0)
            headerClick(col);
        // While a pick is pending, any button drops; otherwise a left click clears any pick state
        // and selects the cell.
        if (mouse->button() == Qt::RightButton || m_picking) {
            rightClickCell(grid, row, col);
            return;
        }
        endPicking();
        clickCell(grid, row, col);
    });
    return true;
}

// Unlike openMonth, this keeps the remembered selection, so the new month opens on the same tour
// and object where they exist.
void TF_EditMonTour::previousMonth() {
    m_model.rememberSelection();
    m_model.previousMonth(DailyListToday());
    reloadMonth();
}

void TF_EditMonTour::nextMonth() {
    m_model.rememberSelection();
    m_model.nextMonth(DailyListToday());
    reloadMonth();
}

// The selected tour, object and activity numbers, with the current date.
MonthCell TF_EditMonTour::selectedCell() const {
    return {m_model.selectedTourNr(), m_currentDate, m_model.selectedObjektNr(),
            m_model.selectedTaetigNr()};
}

// Does nothing without an editor, without objects or without a current date; a non-zero id
// returned by the editor is stored for the day's note.
void TF_EditMonTour::editDeliveryNote() {
    const auto& edit = DeliveryNoteEntriesRegistry().editLieferschein;
    if (!edit || m_model.objects().isEmpty() || !m_currentDate.isValid())
        return;
    const MonthCell cell = selectedCell();
    const std::optional<DayDeliveryNote> note = DeliveryNoteOfDay(cell);
    if (!note)
        return;
    const int id = edit(note->nr, cell.objektNr, true, kLsTypTageslisten, note->toid);
    if (id != 0)
        StoreDeliveryNoteId(note->toid, id);
}

// A refused appointment entry leaves the grids unchanged; otherwise only the activities of the
// selected tour and object are rebuilt and refilled.
void TF_EditMonTour::setState(int state) {
    if (SetTaetigState(selectedCell(), state) == MonthEdit::Appointment) {
        ShowError(MonthAppointmentRefusal());
        return;
    }
    m_model.buildTaetigList(m_model.selectedTourNr(), m_model.selectedObjektNr());
    fillGrid(MonthGrid::Activities);
}

void TF_EditMonTour::allOpenDone() {
    QApplication::processEvents();
    QList<int> objects;
    // After a click in the objects grid only the selected object is handled; otherwise every
    // object of the selected tour is.
    if (g_lastGrid == MonthGrid::Objects)
        objects.append(m_model.selectedObjektNr());
    else
        for (const MonthEntry& e : m_model.objects())
            objects.append(e.nr);
    // The refill runs in the destructor, so the grids are rebuilt even when an object fails
    // partway through.
    struct Refill {
        TF_EditMonTour* form;
        ~Refill() {
            try {
                MonthTourModel& m = form->m_model;
                if (!m.objects().isEmpty())
                    m.buildTaetigList(m.selectedTourNr(), m.selectedObjektNr());
                form->fillGrids();
            } catch (...) {
                // The action's own error is the one the user sees.
            }
        }
    } refill{this};
    for (const int objektNr : std::as_const(objects))
        if (SetOpenTaetigDone({m_model.selectedTourNr(), m_currentDate, objektNr, 0}) > 0)
            ShowError(u"Mindestens ein Eintrag konnte nicht bearbeitet werden (Termineintrag!)"_s);
}

// Works only after the last click was in the tours grid. Each tour is selected in turn to reach
// its objects, and the reload at exit restores the selection remembered beforehand.
void TF_EditMonTour::allToursDone() {
    if (g_lastGrid != MonthGrid::Tours)
        return;
    QApplication::processEvents();
    m_model.rememberSelection();
    const ReloadOnExit reload(*this);
    for (int i = 0; i < m_model.tours().size(); ++i) {
        m_model.selectTour(i);
        QApplication::processEvents();
        for (const MonthEntry& e : m_model.objects())
            if (SetOpenTaetigDone({m_model.selectedTourNr(), m_currentDate, e.nr, 0}) > 0)
                ShowError(
                    u"Mindestens ein Eintrag konnte nicht bearbeitet werden (Termineintrag!)"_s);
    }
}

void TF_EditMonTour::insertTaetig() {
    const QRect at = geometry();
    // The picker opens at the window's top-left corner; 0 means it was cancelled, which still
    // refreshes the grids below.
    const int nr = SelectTaetig(0, 400, at.left(), at.top(), {}, {});
    if (nr != 0) {
        MonthCell cell = selectedCell();
        cell.taetigNr = nr;
        // An insert result of 0 returns without any refresh.
        if (InsertTaetig(cell) == 0)
            return;
    }
    if (!m_model.objects().isEmpty())
        m_model.buildTaetigList(m_model.selectedTourNr(), m_model.selectedObjektNr());
    fillGrids();
}

// Removing an object's last activity also removes the object, so that case reloads the whole
// month; a plain delete rebuilds only the activity list.
void TF_EditMonTour::deleteTaetig() {
    m_model.rememberSelection();
    switch (DeleteTaetig(selectedCell())) {
    case TaetigDelete::Appointment:
        ShowError(MonthAppointmentRefusal());
        break;
    case TaetigDelete::Deleted:
        m_model.buildTaetigList(m_model.selectedTourNr(), m_model.selectedObjektNr());
        fillGrids();
        break;
    case TaetigDelete::DeletedWithObject:
        reloadMonth();
        break;
    case TaetigDelete::NotFound:
        break;
    }
}

// The picker's sort caption is passed in and kept for next time. Every exit, a cancelled pick
// included, reloads the month.
void TF_EditMonTour::insertObjekt() {
    m_model.rememberSelection();
    const ReloadOnExit reload(*this);
    QString sort = m_sortObj->text();
    const QRect at = geometry();
    const int nr = SelectObjekt(0, 400, at.left(), at.top(), sort);
    m_sortObj->setText(sort);
    if (nr == 0)
        return;
    MonthCell cell = selectedCell();
    cell.objektNr = nr;
    switch (InsertObjekt(cell)) {
    case ObjektInsert::AlreadyListed:
        ShowError(u"Dieses Objekt ist bereits in der Tour enthalten!"_s);
        break;
    case ObjektInsert::Failed:
        ShowError(u"Beim Einfügen von Datensätzen ist ein Fehler aufgetreten!"_s);
        break;
    case ObjektInsert::Added:
        break;
    }
}

// Whatever DeleteObjekt does, the reload restores the remembered selection where it still exists.
void TF_EditMonTour::deleteObjekt() {
    m_model.rememberSelection();
    const ReloadOnExit reload(*this);
    DeleteObjekt(selectedCell());
}

// `kind` selects the rows and form number: 73000 for tours, 72000 for objects and 71000 for
// activities. With allTours the objects and activities come from every tour and the tour text
// becomes a placeholder.
void TF_EditMonTour::printPlan(QPushButton* button, bool allTours, int kind) {
    const auto grid = MonthGrid(kind);
    QList<MonthPlanRow> rows;
    int formType = 73000;
    QString tourText =
        QString::number(m_model.selectedTourNr()) + u" : "_s + m_model.selectedTourText();
    QString objektText;
    if (grid == MonthGrid::Tours) {
        rows = MonthPlanRows(m_model.tours());
    } else if (grid == MonthGrid::Objects) {
        formType = 72000;
        rows = MonthPlanRows(allTours ? m_model.objectsOfAllTours() : m_model.objects());
        if (allTours)
            tourText = u"(alle)"_s;
    } else {
        // Nothing prints from a missing object.
        if (m_model.objects().isEmpty())
            return;
        formType = 71000;
        rows = MonthPlanRows(allTours ? m_model.activitiesOfAllTours(m_model.selectedObjektNr())
                                      : m_model.activities());
        if (allTours)
            tourText = u"( alle )"_s;
        objektText =
            QString::number(m_model.selectedObjektNr()) + u" : "_s + m_model.selectedObjektText();
    }
    // The lambda captures the table and texts by reference, so printing must finish inside
    // PrintButtonClicked, before this method returns.
    const WorkTable work(u"LumoDB"_s, MonthPlanTableDef());
    FillMonthPlanTable(work, rows);
    const int year = m_model.year();
    const int month = m_model.month();
    PrintButtonClicked(button, {PrintVariant::A, formType}, WindowPrintFormChoosers(this),
                       [&](bool preview, const QString& layout) {
                           if (formType == 73000)
                               PrintMonList(year, month, work.name(), preview, layout, this);
                           else if (formType == 72000)
                               PrintMonObj(year, month, tourText, work.name(), preview, layout,
                                           this);
                           else
                               PrintMonTaetig(year, month, tourText, objektText, work.name(),
                                              preview, layout, this);
                       });
}

// Opens the month of the date modally under the main window; when no daily lists are found it
// shows an error and returns without showing the form.
void ShowMonTourForm(const QDate& date) {
    TF_EditMonTour form(MainForm());
    if (!form.openMonth(date)) {
        ShowError(u"Keine Tageslisten gefunden!"_s);
        return;
    }
    PlaceBelowMainForm(&form, 0, 0, 0);
    // The grids take the height down to the bottom of the screen.
    if (QScreen* screen = form.screen()) {
        const int frame = form.frameGeometry().height() - form.height();
        // The free height is the screen bottom minus the form's top and its frame: a bottom of
        // 1039, a top of 200 and a 30-pixel frame give 809, and it is never less than the minimum
        // size hint.
        const int free = screen->availableGeometry().bottom() - form.y() - frame;
        form.resize(form.width(), std::max(form.minimumSizeHint().height(), free));
    }
    widgets::FitToScreen(form);
    form.exec();
}
