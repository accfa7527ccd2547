#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

namespace table {
class Table;
}

// Rows that keep the number of a deleted record: papers, open items, the
// booking journal, turnover and cost sums, hours, daily lists, keys. They
// stay with their history, and while any of them carries a number that no
// record of the master holds, the number is not given again: proposals skip
// it, and a typed, imported or renumbered one is refused naming the rows.

// One kind of such rows: a field of a table of the working database, and of
// the archive database when the archive holds the table too.
struct KeptRows {
    QString file;  // "Rechkopf.DB"
    QString field; // "R_KundenNr"
    QString one;   // what one row is to the user: "Beleg"
    QString many;  // "Belege"
    // A condition on the row in SQL besides its number ("R_Satzart IN (0, 2)");
    // empty: none.
    QString where;
    // The number in SQL where the field holds more than the number
    // ("CAST(S_Objekt AS INTEGER)"); empty: the field itself.
    QString number;
    // Summed over the rows for the delete question ("O_OffenSumme"); empty: none.
    QString amount;
    // Splits the rows of one file, field and condition between kinds for
    // naming them (printed and unprinted papers): the kinds of the split
    // together name every row, each of which keeps the number.
    std::function<bool(table::Table& row)> only;
    // The rows name their record for good by its key in this field as well
    // (a paper's line its activity's or article's); empty: by number alone.
    QString ownerKeyField;
};

// The kept rows of one master table and how a refusal names the master.
struct KeptNumbers {
    QString former; // "einem früheren Kunden"
    std::vector<KeptRows> rows;
};

// Rows of one kind counted for the user (kinds of the same words added up),
// with their amount where the kind has one.
struct CountedRows {
    QString one, many;
    int count = 0;
    bool withAmount = false;
    double amount = 0.0;
};

// The kept rows that hold a number against the stored record with the key:
// those naming it by key are its own and hold nothing against it.
KeptNumbers KeptAgainstRecord(const KeptNumbers& kept, qint64 key);

// Whether kept rows carry the number (an integer, or a text for masters
// numbered by texts).
bool NumberKept(const KeptNumbers& kept, const QVariant& number);
// The kinds that carry the number, in the order first declared.
QList<CountedRows> CountKept(const KeptNumbers& kept, const QVariant& number);

// The rows of one kind in the working database that carry the number and
// meet `condition` (SQL over the kind's table), counted per value of the
// kind's field `groupField`: the rows another record's delete takes along.
struct KeptGroup {
    QVariant value;
    int count = 0;
    double amount = 0.0;
};
QList<KeptGroup> CountKeptBy(const KeptRows& kind, const QVariant& number, const QString& condition,
                             const QString& groupField);

// "3 Belege, 1 offener Posten über 69,00 € und 2 Arbeitszeiten"; amounts only when asked.
QString CountedRowsText(const QList<CountedRows>& counts, bool withAmounts);
// "a, b und c".
QString ListedText(const QStringList& items);
// The delete question's line: "3 Belege ... behalten die Nummer 1; sie wird
// nicht neu vergeben."; empty for none.
QString KeptOnDeleteText(const QList<CountedRows>& counts, const QVariant& number);
// The refusal of a kept number: "Die Nummer 1 gehört einem früheren Kunden:
// 2 Belege und 1 offener Posten tragen sie noch. Bitte wählen Sie eine andere
// Nummer."
QString NumberKeptText(const KeptNumbers& kept, const QList<CountedRows>& counts,
                       const QVariant& number);
// The same counted now; empty when no kept row carries the number.
QString NumberKeptText(const KeptNumbers& kept, const QVariant& number);

// The smallest number from startNr upwards that no record of the master
// (file, field in the working database) holds and no kept row carries.
int FirstFreeNumber(const QString& file, const QString& field, const KeptNumbers& kept,
                    int startNr);
// Every number kept rows carry, as text: for masters numbered by texts.
QSet<QString> KeptNumberTexts(const KeptNumbers& kept);

// A question for one number seeks the kinds with an index leading with
// their number, all of one database in one statement, and reads the others.
// While one of these lives, every number the kept rows carry is read once
// instead, each kind in one pass along its index, and kept for the run (an
// import asking for every record it appends); scopes nest. A cascade that
// changes numbers forgets what was read.
class RunReadsKeptNumbersOnce {
public:
    RunReadsKeptNumbersOnce();
    ~RunReadsKeptNumbersOnce();
    RunReadsKeptNumbersOnce(const RunReadsKeptNumbersOnce&) = delete;
    RunReadsKeptNumbersOnce& operator=(const RunReadsKeptNumbersOnce&) = delete;
};
void ForgetKeptNumbers();
