/*
 * Sets the A_Selected marks of addresses and moves them to and from selection files.
 * SelectionLines and SelectionNumbers turn number lists into ";"-separated lines and back. The
 * save and load functions work on their own table object opened over the shared address table's
 * name, while MarkAllAdressen works on the table it is given.
 */
#include "masterdata/adressselection.h"

#include "core/data/datamodule.h"
#include "core/data/dbhelpers.h"
#include "core/files/filehelpers.h"
#include "core/values/numberparsing.h"
#include "platform/errors.h"
#include "platform/table/table.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int LineLength = 80;

// A separate table object, so the loops below move their own position and not the one of the
// shared table.
std::unique_ptr<table::Table> privateAdressTable() {
    const table::Table& shared = DataModule1().TabAdress();
    auto t =
        std::make_unique<table::Table>(table::aliases::database(u"LumoDB"_s), shared.tableName());
    t->open();
    return t;
}

} // namespace

QStringList SelectionLines(const QList<int>& numbers) {
    QStringList lines;
    QString line;
    for (int nr : numbers) {
        line += QString::number(nr) + u';';
        // A line is ended only once it exceeds 80 characters: with five-digit numbers (6
        // characters each) the fourteenth number brings it to 84 and closes it.
        if (line.size() > LineLength) {
            lines << line;
            line.clear();
        }
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

int CutSelNumber(QString& line) {
    const int end = line.indexOf(u';');
    if (end < 0) {
        line.clear();
        return 0;
    }
    const int nr = StrToIntZero(line.left(end));
    line.remove(0, end + 1);
    return nr;
}

QList<int> SelectionNumbers(const QStringList& lines) {
    QList<int> numbers;
    // Each line is copied so CutSelNumber can shorten it; the loop stops at the last ";", dropping
    // any text after it.
    for (QString line : lines)
        while (line.contains(u';'))
            numbers << CutSelNumber(line);
    return numbers;
}

void MarkAllAdressen(table::Table& adress, bool mark) {
    const table::Bookmark place = adress.bookmark();
    // Runs on normal return and on exceptions alike: a pending edit is cancelled, and the old
    // position is restored if its bookmark is still valid.
    struct Restore {
        table::Table& t;
        table::Bookmark place;
        ~Restore() {
            if (t.isEditing())
                t.cancel();
            if (t.bookmarkValid(place))
                t.gotoBookmark(place);
        }
    } restore{adress, place};
    table::Transaction tx(*adress.database());
    for (adress.first(); !adress.eof(); adress.next()) {
        // Records already holding the wanted mark are not edited.
        if (FieldEquals(adress.field(u"A_Selected"_s), mark))
            continue;
        adress.edit();
        adress.field(u"A_Selected"_s) = mark;
        adress.post();
    }
    tx.commit();
}

int CountMarkedAdressen() {
    return CountRecordsWithValue(u"LumoDB"_s, DataModule1().TabAdress().tableName(),
                                 u"A_Selected"_s, true);
}

RefusedInput NoMarkedAdressen() {
    return RefusedInput(u"Es sind keine Sätze markiert!"_s);
}

void RequireMarkedAdressen() {
    if (CountMarkedAdressen() == 0)
        throw NoMarkedAdressen();
}

int SaveAdressSelection(const QString& fileName) {
    auto t = privateAdressTable();
    QList<int> numbers;
    for (t->first(); !t->eof(); t->next())
        if (t->field(u"A_Selected"_s).asBooleanOr(false))
            numbers << t->field(u"A_Nr"_s).asInteger();
    // Raised before anything is written, so no empty file is created.
    if (numbers.isEmpty())
        throw NoMarkedAdressen();
    if (!WriteTextDataFile(fileName, SelectionLines(numbers)))
        throw DbError(u"Die Auswahldatei \"%1\" kann nicht geschrieben werden."_s.arg(fileName));
    return int(numbers.size());
}

int LoadAdressSelection(const QString& fileName) {
    QStringList lines;
    if (!ReadTextDataFile(fileName, lines))
        throw DbError(u"Die Auswahldatei \"%1\" kann nicht gelesen werden."_s.arg(fileName));
    const QList<int> numbers = SelectionNumbers(lines);
    auto t = privateAdressTable();
    table::Transaction tx(*t->database());
    // Clears every mark first, editing only the records that differ from false.
    for (t->first(); !t->eof(); t->next())
        if (!FieldEquals(t->field(u"A_Selected"_s), false)) {
            t->edit();
            t->field(u"A_Selected"_s) = false;
            t->post();
        }
    int marked = 0;
    for (int nr : numbers)
        if (t->locate({u"A_Nr"_s}, {nr}) && !t->field(u"A_Selected"_s).asBooleanOr(false)) {
            t->edit();
            t->field(u"A_Selected"_s) = true;
            t->post();
            ++marked;
        }
    tx.commit();
    return marked;
}
