#pragma once

#include <QHash>
#include <QString>

namespace table {
class Table;
}

// "Art./Lst-Nr." of a line names its activity or article (S_PosTyp 1 or 0)
// by number, and its key (S_MatID) names the same record for good. A line
// copied onto a new paper from one printed before its record was
// renumbered takes the number the record has now, not the old one printed
// on its source. A line without a number, or whose key names no record,
// keeps what it has. The numbers found are kept for the run of copies.
class CurrentLineNumbers {
public:
    // The number a line of kind posTyp naming the record matId shows.
    QString of(int posTyp, int matId, const QString& copied);
    // The same written into the line being edited, where it differs.
    void update(table::Table& line);

private:
    QHash<qint64, QString> m_known; // by kind and key
};
