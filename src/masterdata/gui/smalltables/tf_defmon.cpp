/*
 * Edits a monthly report pattern in a one-row grid of 31 days with no title column. The grid
 * itself holds the marks: load writes them in from ReadMonthPattern, and pattern() reads them back
 * out through WriteMonthPattern. EditMonthPattern runs the dialog modally.
 */
#include "masterdata/gui/smalltables/tf_defmon.h"

#include "masterdata/gui/smalltables/patterngrid.h"

#include <QApplication>

TF_DefMon::TF_DefMon(QWidget* parent)
    : QDialog(parent), m_grid(new PatternGrid(1, 31, 0, 24, this)) {
    setObjectName(QStringLiteral("TF_DefMon"));
    setWindowTitle(QStringLiteral("Definition Berichtsintervalle < 1 Monat"));
    LayOutPatternEditor(*this, *m_grid);
    // The mark row is always 1, so only the day is passed on, and any number of days may be
    // marked.
    connect(m_grid, &PatternGrid::markCellChosen, this, [this](int, int day) { toggleDay(day); });
}

void TF_DefMon::load(const QString& pattern) {
    const MonthPatternMarks marks = ReadMonthPattern(pattern);
    for (int d = 1; d <= 31; ++d)
        m_grid->setMarked(1, d, marks[d - 1]);
}

QString TF_DefMon::pattern() const {
    MonthPatternMarks marks{};
    for (int d = 1; d <= 31; ++d)
        marks[d - 1] = m_grid->isMarked(1, d);
    return WriteMonthPattern(marks);
}

void TF_DefMon::toggleDay(int day) {
    m_grid->setMarked(1, day, !m_grid->isMarked(1, day));
}

bool EditMonthPattern(QString& pattern) {
    TF_DefMon editor(QApplication::activeWindow());
    editor.load(pattern);
    // A cancelled or closed dialog returns false and leaves the caller's pattern untouched.
    if (editor.exec() != QDialog::Accepted)
        return false;
    pattern = editor.pattern();
    return true;
}
