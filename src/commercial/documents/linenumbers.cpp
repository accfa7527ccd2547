/*
 * Gives a copied document line the number its activity or article record carries now, not the one
 * printed on its source. `of` asks MasterOfLine which master file the line's kind names. It looks
 * that record's number up once per master and key in m_known, and keeps the copied text when it is
 * blank, the key is 0, or no master applies. `update` reads kind, origin and key from the line's
 * fields and writes the result into S_SrcNr.
 */
#include "commercial/documents/linenumbers.h"

#include "core/data/dbhelpers.h"
#include "core/data/masterrules/linemasters.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "platform/table/values.h"

namespace {

// The number of the record key of the master file; empty when there is none.
QString numberOf(const char* file, const char* keyField, const char* numberField, int key) {
    table::Database& db = *table::aliases::database(QStringLiteral("LumoDB"));
    const QVariant number = db.selectValue(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
            .arg(table::quoted(QString::fromLatin1(numberField)),
                 table::quoted(table::physicalName(db.tableDef(QString::fromLatin1(file)).name)),
                 table::quoted(QString::fromLatin1(keyField))),
        {key});
    // No row or a null number yields empty, which callers read as "keep the copied number".
    return number.isValid() && !number.isNull() ? number.toString().trimmed() : QString();
}

} // namespace

QString CurrentLineNumbers::of(int posTyp, int origin, int matId, const QString& copied) {
    const LineMaster master = MasterOfLine(posTyp, origin);
    if (copied.trimmed().isEmpty() || matId == 0 || master == LineMaster::None)
        return copied;
    // The master sits in the high 32 bits and the key in the low ones, so equal ids in both files
    // stay apart: a master of value 1 with key 5 gives 0x100000005.
    const qint64 known = (qint64(master) << 32) | quint32(matId);
    auto it = m_known.find(known);
    // A miss is cached as an empty string too, so a vanished record is queried only once per run.
    if (it == m_known.end())
        it = m_known.insert(known, master == LineMaster::Activity
                                       ? numberOf("Taetig.DB", "T_ID", "T_Nr", matId)
                                       : numberOf("Artikel.DB", "A_ID", "A_ArtNo", matId));
    return it->isEmpty() ? copied : *it;
}

void CurrentLineNumbers::update(table::Table& line) {
    table::Field* number = line.findField(QStringLiteral("S_SrcNr"));
    if (!number)
        return;
    const QString copied = number->asStringOr(QString());
    const QString current =
        of(GetFieldIntOrDefault(line.findField(QStringLiteral("S_PosTyp")), linecodes::FreeLine),
           GetFieldIntOrDefault(line.findField(QStringLiteral("S_Origin")), 0),
           GetFieldIntOrDefault(line.findField(QStringLiteral("S_MatID")), 0), copied);
    // Only a real difference is written, so an unchanged line is left untouched.
    if (current != copied)
        number->setValue(current);
}
