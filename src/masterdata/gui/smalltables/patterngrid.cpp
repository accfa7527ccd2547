/*
 * Provides a QTableWidget grid with a fixed header row of day numbers, an optional fixed title
 * column, and mark cells that hold either "*" or nothing. The mark state lives only in the item
 * text, so isMarked and setMarked compare against and write kMark, and the delegate paints by the
 * same test. A double-click on a mark cell becomes a 1-based row and day signal, which the editors
 * connect to their toggles. LayOutPatternEditor puts such a grid into a dialog above OK and
 * Abbruch buttons.
 */
#include "masterdata/gui/smalltables/patterngrid.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// The single mark string; isMarked, setMarked and the yellow fill in the delegate all compare with
// it.
const QString kMark = QStringLiteral("*");

class PatternCellDelegate : public QStyledItemDelegate {
public:
    PatternCellDelegate(bool titled, QObject* parent)
        : QStyledItemDelegate(parent), m_titled(titled) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // Row 0 is always fixed, and column 0 is fixed only on a titled grid; this is the same
        // test the constructor uses for the cell flags.
        const bool fixed = index.row() == 0 || (m_titled && index.column() == 0);
        const QString text = index.data().toString();
        const QPalette& palette = option.palette;
        QFont font = option.font;
        font.setBold(true);
        font.setPointSize(fixed ? 8 : 14);
        QColor background = palette.color(QPalette::Base);
        // Fixed cells are checked first, so a "*" in a header cell would still be drawn on the
        // button face.
        if (fixed)
            background = palette.color(QPalette::Button);
        else if (text == kMark)
            background = Qt::yellow;
        painter->save();
        painter->fillRect(option.rect, background);
        painter->setFont(font);
        painter->setPen(palette.color(fixed ? QPalette::ButtonText : QPalette::Text));
        // Text is indented 4 px in fixed cells and 7 px in mark cells.
        painter->drawText(option.rect.adjusted(fixed ? 4 : 7, 0, 0, 0),
                          Qt::AlignLeft | Qt::AlignVCenter, text);
        painter->restore();
    }

private:
    bool m_titled;
};

} // namespace

// One extra row holds the day numbers, and one extra column is added when titleWidth > 0. For
// example, (12, 31, 90, 24) gives 13 rows by 32 columns, and (1, 31, 0, 24) gives 2 rows by 31
// columns.
PatternGrid::PatternGrid(int markRows, int dayColumns, int titleWidth, int dayWidth,
                         QWidget* parent)
    : QTableWidget(markRows + 1, dayColumns + (titleWidth > 0 ? 1 : 0), parent),
      m_titled(titleWidth > 0) {
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new PatternCellDelegate(m_titled, this));
    horizontalHeader()->setMinimumSectionSize(8);
    // Every row gets the height of the 14-point bold font used for mark cells, plus 6 px.
    const int rowHeight = QFontMetrics(QFont(font().family(), 14, QFont::Bold)).height() + 6;
    for (int r = 0; r < rowCount(); ++r) {
        setRowHeight(r, rowHeight);
        for (int c = 0; c < columnCount(); ++c) {
            auto* item = new QTableWidgetItem;
            // Fixed cells are only enabled, not selectable. Mark cells keep the default flags, but
            // with no edit triggers a double-click only emits the signal.
            if (r == 0 || (m_titled && c == 0))
                item->setFlags(Qt::ItemIsEnabled);
            setItem(r, c, item);
        }
    }
    if (m_titled)
        setColumnWidth(0, titleWidth);
    // Day d sits in column firstDayColumn() + d - 1 and is labelled with two digits, so day 5
    // shows as "05".
    for (int d = 1; d <= dayColumns; ++d) {
        setColumnWidth(firstDayColumn() + d - 1, dayWidth);
        item(0, firstDayColumn() + d - 1)
            ->setText(QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0')));
    }
    // The minimum width is the sum of all columns plus both frame edges, e.g. 90 + 31 * 24 = 834
    // px plus frames for the year grid. The height is fixed to exactly the rows.
    int width = 2 * frameWidth();
    for (int c = 0; c < columnCount(); ++c)
        width += columnWidth(c);
    setMinimumWidth(width);
    setFixedHeight(rowCount() * rowHeight + 2 * frameWidth());
    // Clicks on the header row or the title column are ignored. On a titled grid, column 1 maps
    // back to day 1.
    connect(this, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        if (row > 0 && column >= firstDayColumn())
            Q_EMIT markCellChosen(row, column - firstDayColumn() + 1);
    });
}

// Qt returns null for an item outside the grid, so row and day must address an existing mark cell.
bool PatternGrid::isMarked(int row, int day) const {
    return item(row, firstDayColumn() + day - 1)->text() == kMark;
}

void PatternGrid::setMarked(int row, int day, bool marked) {
    item(row, firstDayColumn() + day - 1)->setText(marked ? kMark : QString());
}

// An untitled grid has no title column, so the call does nothing there.
void PatternGrid::setRowTitle(int row, const QString& title) {
    if (m_titled)
        item(row, 0)->setText(title);
}

void LayOutPatternEditor(QDialog& editor, PatternGrid& grid) {
    auto* layout = new QVBoxLayout(&editor);
    layout->addWidget(&grid);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(QStringLiteral("OK"), &editor);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Abbruch"), &editor);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    QObject::connect(ok, &QPushButton::clicked, &editor, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &editor, &QDialog::reject);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // SetFixedSize sizes the dialog to its layout and keeps the user from resizing it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
