/*
 * Draws and edits the billing periods of one definition on a fixed two-year calendar next to a
 * list of the same periods. DefRgCalendar paints each day cell from TDefRgModel::CellAt and
 * forwards presses, drags and releases to the model, emitting changed when the model reports a
 * change. TF_DefRg answers that signal by rebuilding the list, and a click in the list selects
 * that period in the model. Both views work on the one model the dialog owns; its periods count
 * from 1 while table rows count from 0. EditRgTermine loads a definition's periods, runs the
 * dialog and saves them only on OK.
 */
#include "commercial/gui/billing/tf_defrg.h"

#include "commercial/billing/rgtermine.h"
#include "core/gui/formstorage.h"
#include "core/gui/placement.h"
#include "core/values/calendar.h"
#include "platform/widgets/userprompts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QColor colour(const TDefRgModel::Rgb& rgb) {
    return QColor(rgb.r, rgb.g, rgb.b);
}

QFont boldFont(const QFont& base, int points) {
    QFont f = base;
    f.setBold(true);
    f.setPointSize(points);
    return f;
}

// Shown in the help label; the mouse bindings it names are the ones handled by mousePressEvent and
// mouseMoveEvent.
const QString kHelp = u"Definition selektieren             :  Linke Maustaste oder Tabellenzeile "
                      u"anclicken\n\n"
                      u"Neue Definition                      : Leeres Feld anclicken\n\n"
                      u"Zeitraum markieren                : Linke Maustaste halten und ziehen\n\n"
                      u"Rechnungsdatum markieren  : Shift+rechte Maustaste\n\n"
                      u"Erstelldatum markieren           : rechte Maustaste"_s;

} // namespace

DefRgCalendar::DefRgCalendar(TDefRgModel& model, QWidget* parent)
    : QWidget(parent), m_model(model) {
    setObjectName(u"GridDefRg"_s);
    const QFontMetrics numbers(boldFont(font(), 10));
    // Day columns fit two bold 10-point digits plus 6 pixels; if "00" is 16 pixels wide, each day
    // is 22 pixels.
    m_dayWidth = numbers.horizontalAdvance(u"00"_s) + 6;
    m_rowHeight = numbers.height() + 3;
    int widest = 0;
    for (int m = 1; m <= 12; ++m)
        widest = std::max(widest, fontMetrics().horizontalAdvance(GetMonthName(m)));
    // The title column fits the longest month name plus 10 pixels.
    m_titleWidth = widest + 10;
    // Fixed at the grid's size, so the widget is never larger or smaller than the cells it draws.
    setFixedSize(sizeHint());
    setMouseTracking(false);
}

QSize DefRgCalendar::sizeHint() const {
    // One title column plus Days day columns, and a header row plus Rows month rows; with an
    // 80-pixel title and 22-pixel days the width is 80 + 31 × 22 + 1 = 763.
    return {m_titleWidth + TDefRgModel::Days * m_dayWidth + 1,
            (TDefRgModel::Rows + 1) * m_rowHeight + 1};
}

QRect DefRgCalendar::cellRect(int row, int day) const {
    // Day 0 is the month-title column at the left edge; row 0 is the header row.
    const int x = day == 0 ? 0 : m_titleWidth + (day - 1) * m_dayWidth;
    const int w = day == 0 ? m_titleWidth : m_dayWidth;
    return QRect(x, row * m_rowHeight, w, m_rowHeight);
}

bool DefRgCalendar::cellAt(const QPoint& at, int& row, int& day) const {
    // Points in the header row or in the title column are never a day.
    if (at.x() < m_titleWidth || at.y() < m_rowHeight)
        return false;
    row = at.y() / m_rowHeight;
    day = (at.x() - m_titleWidth) / m_dayWidth + 1;
    // The integer division can still give a row or day past the grid near the right and bottom
    // edges; those are refused. With titleWidth 80, dayWidth 22 and rowHeight 18, the point (125,
    // 40) gives row 2 and day 45 / 22 + 1 = 3.
    return row >= 1 && row <= TDefRgModel::Rows && day >= 1 && day <= TDefRgModel::Days;
}

void DefRgCalendar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor face = palette().color(QPalette::Button);
    const QColor faceText = palette().color(QPalette::ButtonText);
    const QFont title = font();
    const QFont number = boldFont(font(), 8);
    const QFont mark = boldFont(font(), 10);
    p.setPen(Qt::NoPen);
    for (int row = 0; row <= TDefRgModel::Rows; ++row) {
        for (int day = 0; day <= TDefRgModel::Days; ++day) {
            const QRect r = cellRect(row, day);
            // Header cells: day numbers along row 0, month names down column 0.
            if (row == 0 || day == 0) {
                p.fillRect(r, face);
                p.setPen(faceText);
                p.setFont(title);
                const QString text =
                    row == 0 ? (day == 0 ? QString()
                                         : QString::number(day).rightJustified(2, QLatin1Char('0')))
                             : GetMonthName((row - 1) % 12 + 1);
                p.drawText(r.adjusted(3, 0, -2, 0),
                           (day == 0 ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter, text);
                continue;
            }
            const TDefRgModel::Cell cell = m_model.CellAt(row, day);
            // A missing day wins over the selection, and the selection wins over a period colour.
            // Palette 0 keeps the free colour, and palette n uses entry n − 1.
            QColor background = colour(TDefRgModel::FreeColor);
            if (cell.missing)
                background = colour(TDefRgModel::MissingDayColor);
            else if (cell.selected)
                background = colour(TDefRgModel::SelectedColor);
            else if (cell.palette > 0)
                background = colour(TDefRgModel::Palette[std::size_t(cell.palette - 1)]);
            p.fillRect(r, background);
            const QString text = cell.text();
            if (text.isEmpty())
                continue;
            // Date marks are centred in the larger font; a cell that is both creation date and
            // bill date is drawn blue.
            if (cell.createDate || cell.billDate) {
                p.setFont(mark);
                p.setPen(cell.createDate ? QColor(Qt::blue) : QColor(Qt::red));
                p.drawText(r, Qt::AlignCenter, text);
            } else {
                p.setFont(number);
                p.setPen(palette().color(QPalette::Text));
                p.drawText(r.adjusted(0, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter, text);
            }
        }
    }
    // The grid's lines, the year's end drawn stronger.
    p.setPen(palette().color(QPalette::Mid));
    // Draws Rows + 2 lines, so both the top and the bottom border appear.
    for (int row = 0; row <= TDefRgModel::Rows + 1; ++row)
        p.drawLine(0, row * m_rowHeight, width(), row * m_rowHeight);
    for (int day = 0; day <= TDefRgModel::Days; ++day) {
        const int x = m_titleWidth + day * m_dayWidth;
        p.drawLine(x, 0, x, height());
    }
    p.setPen(QPen(palette().color(QPalette::Dark), 2));
    // The line under row 12, between the first year's last month and the second year's first.
    p.drawLine(0, 13 * m_rowHeight, width(), 13 * m_rowHeight);
}

void DefRgCalendar::mousePressEvent(QMouseEvent* event) {
    int row = 0, day = 0;
    const QPoint at = event->position().toPoint();
    if (!cellAt(at, row, day))
        return;
    bool changedNow = false;
    if (event->button() == Qt::LeftButton) {
        // Kept only for the left button, since drags are measured from this point.
        m_pressedAt = at;
        changedNow = m_model.PressLeft(row, day);
    } else if (event->button() == Qt::RightButton) {
        // Shift chooses the bill date and a plain right press the creation date, as the help text
        // says.
        changedNow = m_model.PressRight(row, day, event->modifiers().testFlag(Qt::ShiftModifier));
    }
    // Repaints and signals only when the model reports a change.
    if (changedNow) {
        update();
        Q_EMIT changed();
    }
}

void DefRgCalendar::mouseMoveEvent(QMouseEvent* event) {
    // Only a drag the model started from a left press counts, and only while the left button is
    // held.
    if (!m_model.Dragging() || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint at = event->position().toPoint();
    const QPoint moved = at - m_pressedAt;
    int row = 0, day = 0;
    // Moves the model does not count as a drag, and points off the day cells, leave the drag on
    // its last cell.
    if (!TDefRgModel::IsDragMove(moved.x(), moved.y()) || !cellAt(at, row, day))
        return;
    if (m_model.DragTo(row, day)) {
        update();
        Q_EMIT changed();
    }
}

void DefRgCalendar::mouseReleaseEvent(QMouseEvent*) {
    // A release without a drag does nothing; after one the view repaints and the list is rebuilt
    // even if nothing changed.
    if (!m_model.Dragging())
        return;
    m_model.Release();
    update();
    Q_EMIT changed();
}

TF_DefRg::TF_DefRg(QWidget* parent) : QDialog(parent) {
    setObjectName(u"TF_DefRg"_s);
    setWindowTitle(u"Rechnungstermine festlegen"_s);
    m_calendar = new DefRgCalendar(m_model, this);
    m_list = new QTableWidget(0, 5, this);
    m_list->setObjectName(u"GridList"_s);
    m_list->setHorizontalHeaderLabels(
        {u"Nr"_s, u"Beginn"_s, u"Ende"_s, u"Rechnungsdatum"_s, u"Erstelldatum"_s});
    m_list->verticalHeader()->hide();
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_list->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    m_help = new QLabel(kHelp, this);
    m_help->setObjectName(u"LabelHelp"_s);

    auto* buttons = new QHBoxLayout;
    auto button = [this, buttons](const QString& caption, const QString& name,
                                  std::function<void()> run) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        // No button becomes default by taking the focus; only OK is default, so Enter confirms.
        b->setAutoDefault(false);
        // Each command runs through widgets::guarded with the dialog.
        connect(b, &QPushButton::clicked, this, [this, run] { widgets::guarded(this, run); });
        buttons->addWidget(b);
        return b;
    };
    button(u"Alles löschen"_s, u"btnDeleteAll"_s, [this] { deleteAll(); });
    button(u"Definition löschen"_s, u"btnDelete"_s, [this] { deleteSelected(); });
    button(u"Neuzeichnen"_s, u"btnRedraw"_s, [this] { redraw(); });
    buttons->addStretch(1);
    button(u"OK"_s, u"btnOK"_s, [this] { accept(); })->setDefault(true);
    button(u"Abbruch"_s, u"btnCancel"_s, [this] { reject(); });

    auto* right = new QVBoxLayout;
    right->addWidget(m_list, 1);
    right->addWidget(m_help);
    right->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_calendar, 0, Qt::AlignTop);
    layout->addLayout(right, 1);

    connect(m_calendar, &DefRgCalendar::changed, this, [this] { showPeriods(); });
    // List rows count from 0, the model's periods from 1.
    connect(m_list, &QTableWidget::cellClicked, this, [this](int row, int) {
        m_model.Select(row + 1);
        m_calendar->update();
    });

    resize(m_calendar->width() + 470, m_calendar->height() + 12);
    // 67 pixels right of the main window's left edge, directly below it.
    const QSize designed = size();
    PlaceBelowMainForm(this, 67, 0, 0);
    // The designed size is applied again after placing, so only the position comes from
    // PlaceBelowMainForm.
    resize(designed);
    auto* storage = new FormStorage(this, kPlacementFile01, u"RgTermin"_s);
    // An empty list of stored properties.
    storage->setStoredProperties({});
}

void TF_DefRg::load(const QList<TRgPeriod>& periods) {
    m_model.Load(periods);
    showPeriods();
}

void TF_DefRg::showPeriods() {
    const int count = m_model.Count();
    // setRowCount drops surplus rows; the existing items are reused and missing ones created.
    m_list->setRowCount(count);
    for (int i = 1; i <= count; ++i) {
        const QStringList texts = m_model.ListRow(i);
        for (int c = 0; c < texts.size(); ++c) {
            auto* item = m_list->item(i - 1, c);
            if (!item) {
                item = new QTableWidgetItem;
                m_list->setItem(i - 1, c, item);
            }
            item->setText(texts[c]);
            item->setTextAlignment(c == 0 ? Qt::AlignRight | Qt::AlignVCenter
                                          : Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    const int selected = m_model.Selected();
    // Selected returns 0 for no selection, otherwise a period number counted from 1.
    if (selected > 0) {
        m_list->selectRow(selected - 1);
        m_list->scrollToItem(m_list->item(selected - 1, 0));
    } else {
        m_list->clearSelection();
    }
    m_calendar->update();
}

void TF_DefRg::deleteAll() {
    // The list is rebuilt only when DeleteAllAsked returns true.
    if (m_model.DeleteAllAsked())
        showPeriods();
}

void TF_DefRg::deleteSelected() {
    m_model.DeleteSelected();
    showPeriods();
}

void TF_DefRg::redraw() {
    // Sorts the model's periods, then redraws both the list and the calendar.
    m_model.SortPeriods();
    showPeriods();
}

void TF_DefRg::accept() {
    // When CheckOk returns false, the dialog stays open.
    if (m_model.CheckOk())
        QDialog::accept();
}

bool EditRgTermine(int defNo, const QString& comment) {
    TF_DefRg form(MainForm());
    form.setWindowTitle(u"Rechnungstermine festlegen  [%1]"_s.arg(comment));
    form.load(LoadRgTermine(defNo));
    // Cancelling or closing returns false and leaves the stored periods as they were.
    if (form.exec() != QDialog::Accepted)
        return false;
    SaveRgTermine(defNo, form.model().Periods());
    return true;
}
