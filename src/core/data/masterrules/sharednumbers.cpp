/*
 * Finds stored master records that share a number with another record or that have none, and words
 * a message that lists them for the user. SharedNumbersText walks the rules of MasterTableRules
 * and SmallTableRules and maps each table object to its file with fileOf. It asks SharedNumbers
 * for the groups in that file and names each group by its master (NumberedMastersName) or, for
 * numbers unique within a stock list, by the stock (stockName). Each file is checked only once,
 * and lists longer than kShownLines are cut.
 */
#include "core/data/masterrules/sharednumbers.h"

#include "core/data/datamoduletables.h"
#include "core/data/numbers/storednumbers.h"
#include "core/data/recordrules.h"
#include "dbstructure/tableschemas.h"
#include "platform/table/database.h"
#include "platform/table/values.h"

#include <QHash>
#include <QSet>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// More lines than a message box shows well are counted instead.
constexpr int kShownLines = 20;

QString rowsText(int rows) {
    // The row count is always worded with singular or plural: 1 gives the singular, 3 the plural.
    return rows == 1 ? u"1 Datensatz"_s : u"%1 Datensätze"_s.arg(rows);
}

// The stock list an article number is unique within.
QString stockName(table::Database& db, const QVariant& objId) {
    // Within id 0 stands for the central stock, which has no object row to look up.
    if (objId.toLongLong() == 0)
        return u"Artikel im Zentrallager"_s;
    // Reads the object's O_Nr from the physical table behind Objekte.DB; no result means the
    // object row is gone, so the text falls back to the stored internal id.
    const QVariant nr = db.selectValue(u"SELECT O_Nr FROM %1 WHERE O_ID = ?"_s.arg(table::quoted(
                                           table::physicalName(db.tableDef(u"Objekte.DB"_s).name))),
                                       {objId});
    return nr.isValid()
               ? u"Artikel im Lager von Objekt %1"_s.arg(nr.toLongLong())
               : u"Artikel im Lager des gelöschten Objekts mit der internen Nummer %1"_s.arg(
                     objId.toLongLong());
}

// The file of a shared table object of the data module.
QString fileOf(const QString& tableObject) {
    // The hash is built from the data module's table list, one entry per table object and file; an
    // object not in that list gives an empty file name.
    static const QHash<QString, QString> files = {
#define DOMVERA_FILE_OF(name, file) {QStringLiteral(#name), QStringLiteral(file)},
        DOMVERA_DATAMODULE_TABLES(DOMVERA_FILE_OF)
#undef DOMVERA_FILE_OF
    };
    return files.value(tableObject);
}

} // namespace

QString NumberedMastersName(const QString& tableObject) {
    static const QHash<QString, QString> names = {
        {u"TabKunden"_s, u"Kunden"_s},        {u"TabLieferant"_s, u"Lieferanten"_s},
        {u"TabPersonal"_s, u"Mitarbeiter"_s}, {u"TabNotdienst"_s, u"Notdienste"_s},
        {u"TabTaetig"_s, u"Tätigkeiten"_s},   {u"TabLUTaetig"_s, u"Tätigkeiten"_s},
        {u"TabObjekt"_s, u"Objekte"_s},       {u"TabKostart"_s, u"Kostenarten"_s},
        {u"TabTour"_s, u"Touren"_s},          {u"TabArtikel"_s, u"Artikel"_s},
        {u"TabAdress"_s, u"Adressen"_s},      {u"TabDefYearH"_s, u"Rechnungsintervalle"_s},
    };
    return names.value(tableObject);
}

QString SharedNumbersText(table::Database& db) {
    QStringList lines;
    QSet<QString> seen;
    for (const auto* family : {&MasterTableRules(), &SmallTableRules()})
        for (const NumberedTableRules& r : *family) {
            // A master without a numeric number field is checked by its text number field; if it
            // has neither, the field is empty and the rules are skipped below.
            const NumberedRows rows{fileOf(r.tableObject),
                                    r.numberField.isEmpty() ? r.textNumberField : r.numberField,
                                    r.keyField, r.numberWithin};
            // A second cursor on a file shares its rules (the activities').
            if (rows.field.isEmpty() || seen.contains(dbstructure::TableLookupKey(rows.file)))
                continue;
            // The set holds the same lookup key the check above tests, so a later cursor on the
            // same file is skipped.
            seen.insert(dbstructure::TableLookupKey(rows.file));
            for (const SharedNumber& n : SharedNumbers(db, rows)) {
                // Groups of a stock-bound number are named by their stock, read again for each
                // group, and the rest by their master's plural.
                const QString master = rows.within.isEmpty() ? NumberedMastersName(r.tableObject)
                                                             : stockName(db, n.within);
                // An empty number stands for the records stored without one.
                lines << (n.number.isEmpty() ? u"%1 ohne Nummer: %2"_s.arg(master, rowsText(n.rows))
                                             : u"%1 mit der Nummer %2: %3"_s.arg(master, n.number,
                                                                                 rowsText(n.rows)));
            }
        }
    if (lines.isEmpty())
        return {};
    if (lines.size() > kShownLines) {
        // For example, 25 lines keep the first 19 and add one line that counts the other 6, so
        // exactly kShownLines lines are shown.
        const qsizetype more = lines.size() - (kShownLines - 1);
        lines.resize(kShownLines - 1);
        lines << u"… und %1 weitere"_s.arg(more);
    }
    // The lines are joined with carriage returns.
    return u"Diese Datensätze tragen eine Nummer, die ein anderer auch trägt, oder keine:\r"_s +
           lines.join(u'\r') +
           u"\r\rDomvera ändert daran nichts, damit Sie entscheiden, wer die Nummer behält. "
           u"Bitte geben Sie den anderen eine eigene Nummer; eine Nummer, die schon vergeben "
           u"ist, nimmt Domvera beim Speichern nicht mehr an."_s;
}
