/*
 * Edits a yearly report pattern in a 12 by 31 grid, with month names in a 90 px title column.
 * Unlike the month editor, the marks live in m_marks. toggleDate changes them through
 * ToggleYearPatternDay, and showMarks then redraws all 372 cells, so the grid is only a view of
 * m_marks. pattern() writes m_marks out, and EditYearPattern replaces the caller's string only on
 * OK.
 */
#include "masterdata/gui/smalltables/tf_defyear.h"

#include "core/messages/messages.h"
#include "core/values/calendar.h"
#include "masterdata/gui/smalltables/patterngrid.h"

#include <QApplication>

TF_DefYear::TF_DefYear(QWidget* parent)
    : QDialog(parent), m_grid(new PatternGrid(12, 31, 90, 24, this)) {
    setObjectName(QStringLiteral("TF_DefYear"));
    setWindowTitle(QStringLiteral("Definition Berichtsintervalle >= 1 Monat"));
    // Mark row m stands for month m, so the titles are GetMonthName(1) through GetMonthName(12).
    for (int m = 1; m <= 12; ++m)
        m_grid->setRowTitle(m, GetMonthName(m));
    LayOutPatternEditor(*this, *m_grid);
    connect(m_grid, &PatternGrid::markCellChosen, this,
            [this](int month, int day) { toggleDate(month, day); });
}

void TF_DefYear::showMarks() {
    for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= 31; ++d)
            m_grid->setMarked(m, d, m_marks[m - 1][d - 1]);
}

void TF_DefYear::load(const QString& pattern) {
    m_marks = ReadYearPattern(pattern);
    showMarks();
}

QString TF_DefYear::pattern() const {
    return WriteYearPattern(m_marks);
}

void TF_DefYear::toggleDate(int month, int day) {
    // The grid is redrawn after every double-click, including a refused one, so it always matches
    // m_marks.
    if (ToggleYearPatternDay(m_marks, month, day) == YearMarkChange::TooManyDates)
        ShowError(
            QStringLiteral("Sie können maximal %1 Termine festlegen!").arg(MaxYearPatternDates));
    showMarks();
}

bool EditYearPattern(QString& pattern) {
    TF_DefYear editor(QApplication::activeWindow());
    editor.load(pattern);
    // On cancel the caller's pattern stays as it was.
    if (editor.exec() != QDialog::Accepted)
        return false;
    pattern = editor.pattern();
    return true;
}
