#pragma once

#include "platform/widgets/datagrid.h"

#include <QApplication>
#include <QTest>

namespace gridtyping {

// Clicks a cell and types the text key by key to whatever has the focus, as
// the keyboard sends them: the first key opens the cell's editor, the others
// go into it.
inline void TypeIntoCell(widgets::DataGrid& grid, const QModelIndex& cell, const QString& text) {
    grid.setFocus();
    QApplication::processEvents();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(cell).center());
    QApplication::processEvents();
    for (const QChar ch : text) {
        QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
        QApplication::processEvents();
    }
}

inline void PressReturn() {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The cell's editor hands its text over after the key.
    QApplication::processEvents();
}

} // namespace gridtyping
