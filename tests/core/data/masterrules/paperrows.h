#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <utility>

namespace datatest {

// The heads of a master's papers and whether each follows a new number of
// the master: a paper not printed yet does, one printed or booked does not,
// a delivery note billed by an invoice goes where its invoice goes.
struct PaperRow {
    const char* file;
    int id;
    QList<std::pair<const char*, QVariant>> values;
    bool follows;
};

inline const QList<PaperRow>& Papers() {
    static const QList<PaperRow> papers{
        {"Rechkopf.DB",
         1,
         {{"R_Nr", QStringLiteral("E-%1")}, {"R_Buchung", 0}, {"R_Drucke", 0}},
         true},
        {"Rechkopf.DB",
         2,
         {{"R_Nr", QStringLiteral("RE-%1")}, {"R_Buchung", 1}, {"R_Drucke", 0}},
         false},
        {"Rechkopf.DB",
         4,
         {{"R_Nr", QStringLiteral("RE-%1-2")}, {"R_Buchung", 9}, {"R_Drucke", 2}},
         false},
        {"GSkopf.DB", 1, {{"R_Buchung", 0}, {"R_Drucke", 0}}, true},
        {"GSkopf.DB", 2, {{"R_Buchung", 1}, {"R_Drucke", 1}}, false},
        {"Angkopf.DB", 1, {{"R_Drucke", 0}}, true},
        {"Angkopf.DB", 2, {{"R_Drucke", 1}}, false},
        {"Auftkopf.DB", 1, {{"R_Drucke", 0}}, true},
        {"Auftkopf.DB", 2, {{"R_Drucke", 3}}, false},
        {"LSkopf.DB", 1, {{"R_Drucke", 0}}, true},
        {"LSkopf.DB", 2, {{"R_Drucke", 1}}, false},
        {"LSkopf.DB",
         3,
         {{"R_Drucke", 1}, {"R_Buchung", 1}, {"R_RechNr", QStringLiteral(" E-%1")}},
         true},
        {"LSkopf.DB",
         4,
         {{"R_Drucke", 0}, {"R_Buchung", 2}, {"R_RechNr", QStringLiteral("RE-%1")}},
         false},
    };
    return papers;
}

// The head of a paper naming nr in numberField, its key moved by idOffset;
// its texts name nr, so that invoice numbers stay unique across masters.
inline QList<std::pair<QString, QVariant>>
PaperValues(const PaperRow& paper, const char* numberField, int nr, int idOffset) {
    QList<std::pair<QString, QVariant>> values{{QStringLiteral("R_ID"), paper.id + idOffset},
                                               {QString::fromLatin1(numberField), nr}};
    for (const auto& [field, value] : paper.values)
        values.append({QString::fromLatin1(field), value.typeId() == QMetaType::QString
                                                       ? QVariant(value.toString().arg(nr))
                                                       : value});
    return values;
}

} // namespace datatest
