/*
 * A group box showing a month's hours and labour costs per time type in a grid. Row 0 holds the
 * captions, row 1 the hours and row 2 the costs, with eight type columns and a ninth for the
 * totals. setCaptionsFromZeitart fills the type captions from the time type table, and showSums
 * fills or clears the eighteen fields. The accessors read the texts back by a 1-based column.
 */
#include "operations/gui/zeitsumpanel.h"

#include "core/data/dbhelpers.h"
#include "core/values/money.h"
#include "operations/timerecordservice.h"
#include "platform/table/table.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QString hoursOf(double hours) {
    // Uses German format with two decimals and a unit, so 7.5 becomes 7,50 Std.
    return QLocale(QLocale::German, QLocale::Germany).toString(hours, 'f', 2) + u" Std"_s;
}

// The dots of a capital umlaut ("Ü 25") reach above the font's ascent, and a
// label as high as a line would cut them off: the caption gets that room.
int RoomAboveCapitalUmlauts(const QFont& font) {
    const QFontMetrics metrics(font);
    // The tight box's top is negative above the baseline. A top of -14 with an ascent of 12 gives
    // 2 pixels, and a font whose umlauts fit gives 0.
    return std::max(0, -metrics.tightBoundingRect(u"ÄÖÜ"_s).top() - metrics.ascent());
}

} // namespace

QLineEdit* ReadOnlyNumberEdit(QWidget* parent, int chars) {
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    // The field is for display only: it takes no focus, so tabbing skips the sums.
    e->setFocusPolicy(Qt::NoFocus);
    e->setAlignment(Qt::AlignRight);
    // The width fits chars zeros plus 12 pixels.
    e->setFixedWidth(e->fontMetrics().horizontalAdvance(QString(chars, u'0')) + 12);
    return e;
}

ZeitsumPanel::ZeitsumPanel(QWidget* parent) : QGroupBox(parent) {
    setObjectName(u"pnlSummen"_s);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setVerticalSpacing(2);
    grid->addWidget(new QLabel(u"Stundenzahl"_s, this), 1, 0);
    grid->addWidget(new QLabel(u"Lohn-Selbstkosten"_s, this), 2, 0);
    // Each field goes in grid column c + 1, as column 0 holds the row labels; only the ninth
    // caption has fixed text.
    for (size_t c = 0; c < 9; ++c) {
        m_captions[c] = new QLabel(c == 8 ? u"Gesamt"_s : QString(), this);
        m_captions[c]->setObjectName(u"lbZeitart%1"_s.arg(c + 1));
        m_captions[c]->setAlignment(Qt::AlignCenter);
        m_captions[c]->setContentsMargins(0, RoomAboveCapitalUmlauts(m_captions[c]->font()), 0, 0);
        m_hours[c] = ReadOnlyNumberEdit(this, 9);
        m_costs[c] = ReadOnlyNumberEdit(this, 9);
        grid->addWidget(m_captions[c], 0, int(c) + 1);
        grid->addWidget(m_hours[c], 1, int(c) + 1);
        grid->addWidget(m_costs[c], 2, int(c) + 1);
    }
    // Extra width goes to an empty column to the right of the totals, not into the fields.
    grid->setColumnStretch(10, 1);
}

void ZeitsumPanel::setCaptionsFromZeitart() {
    auto types = OpenTempTable(u"LumoDB"_s, u"Zeitart.DB"_s);
    // Types 1 to 8 fill captions 1 to 8. A type without a row gets an empty caption, and the ninth
    // caption keeps its text.
    for (int type = 1; type <= 8; ++type)
        m_captions[size_t(type - 1)]->setText(types->locate({u"ZA_Type"_s}, {type})
                                                  ? FieldText(*types, u"ZA_Kurztext"_s)
                                                  : QString());
}

void ZeitsumPanel::showSums(const std::optional<ZeitsumValues>& sums) {
    // Without sums every field is emptied; with sums the ninth column shows the totals.
    for (size_t c = 0; c < 9; ++c) {
        double hours = 0, costs = 0;
        if (sums) {
            hours = c < 8 ? sums->hours[c] : sums->totalHours;
            costs = c < 8 ? sums->costs[c] : sums->totalCosts;
        }
        m_hours[c]->setText(sums ? hoursOf(hours) : QString());
        m_costs[c]->setText(sums ? FormatMoney(0, costs) : QString());
    }
}

// The column is 1-based, with 9 being the totals column.
QString ZeitsumPanel::caption(int column) const {
    return m_captions.at(size_t(column - 1))->text();
}

QString ZeitsumPanel::hoursText(int column) const {
    return m_hours.at(size_t(column - 1))->text();
}

QString ZeitsumPanel::costsText(int column) const {
    return m_costs.at(size_t(column - 1))->text();
}
