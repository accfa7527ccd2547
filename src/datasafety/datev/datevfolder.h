#pragma once

#include "datasafety/datev/datevformat.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// What earlier exports left in a DATEV path, read as the adviser's program
// would: per format the data files and the control file, and which kinds of
// data file hold records.
namespace datev {

struct DatevSetInFolder {
    Format format = Format::Obe;
    QStringList files;         // the control file first, then the data files
    QSet<int> kindsWithData;   // Anwendung of every data file that holds a record
    QDate written;             // the day its control file (else its newest file) was written
    QSet<QByteArray> bookings; // its bookings, as BookingKey gives them
};

// The sets of both formats in the folder; a format without a file gives none.
QList<DatevSetInFolder> DatevSetsIn(const QString& folder);

// The kind (Anwendung: 11, 13 or 41) of a data file's bytes, 0 when they are
// no DATEV data file; `holdsData` tells whether a record follows the header,
// true for anything that cannot be read as an empty file.
int DataFileKind(const QByteArray& bytes, bool& holdsData);

// A booking record of a data file without the part a repeat writes anew
// (the second document field, the due date, which falls back to the day of
// the run): the same journal row exported again gives the same key.
QByteArray BookingKey(const QByteArray& record);
// The keys of the booking records in a bookings file's bytes.
QSet<QByteArray> BookingKeysIn(const QByteArray& bytes);

} // namespace datev
