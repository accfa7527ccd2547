#pragma once

#include <QHash>
#include <QString>

namespace table {
class Table;
}

// "Art./Lst-Nr." of a line names its activity or article by number, and its
// key (S_MatID) names the same record for good; the line's kind says which
// record (MasterOfLine: S_PosTyp, for a free line taken over from an open
// item its origin S_Origin). Every copy of lines onto a paper to come goes
// through here: a line copied from one printed before its record was
// renumbered (an invoice, an open item, an archived paper) takes the
// number the record has now, not the old one printed on its source. A line
// without a number, one that names no record by its kind, and one whose key
// names no record any more keep what they have. The numbers found are kept
// for the run of copies.
class CurrentLineNumbers {
public:
    // The number a line of kind posTyp and origin naming the record matId shows.
    QString of(int posTyp, int origin, int matId, const QString& copied);
    // The same written into the line being edited, where it differs.
    void update(table::Table& line);

private:
    QHash<qint64, QString> m_known; // by master and key
};
