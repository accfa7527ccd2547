/*
 * Reads the date of the last time record through a read-only cursor of its own, ordered by date,
 * staff and object. It then builds the yes/no question about creating reports: the message's %s
 * becomes that date as dd.MM.yyyy, or a fixed line says that no working times were recorded.
 */
#include "core/data/dailyrules/berichteprompt.h"

#include "core/messages/messagecatalog.h"
#include "core/messages/messages.h"
#include "platform/table/table.h"

using namespace Qt::StringLiterals;

QDate GetLastZeiterfDatum() {
    table::Table zeiterf(table::aliases::database(u"LumoDB"_s), u"Zeiterf.DB"_s);
    zeiterf.setReadOnly(true);
    zeiterf.open();
    zeiterf.setIndexName(u"I_DatPersObj"_s);
    zeiterf.last();
    // On an empty table last() finds no row, so the check comes before the field is read.
    if (zeiterf.isEmpty())
        return {};
    return zeiterf.field(u"Z_Datum"_s).asDateOr(QDate());
}

bool ConfirmCreateBerichte() {
    const QDate last = GetLastZeiterfDatum();
    const QString state = last.isValid()
                              ? LoadMessage(64838).replace(u"%s"_s, last.toString(u"dd.MM.yyyy"_s))
                              : u"Es wurden noch keine Arbeitszeitdaten erfasst!"_s;
    return AskYesNo(u"Jetzt Berichte erstellen?\r"_s + state);
}
