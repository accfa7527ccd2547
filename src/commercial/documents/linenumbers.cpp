#include "commercial/documents/linenumbers.h"

#include "core/data/dbhelpers.h"
#include "platform/table/database.h"
#include "platform/table/table.h"
#include "platform/table/values.h"

namespace {

constexpr int kArticleLine = 0;
constexpr int kActivityLine = 1;

// The number of the record key of the master file; empty when there is none.
QString numberOf(const char* file, const char* keyField, const char* numberField, int key) {
    table::Database& db = *table::aliases::database(QStringLiteral("LumoDB"));
    const QVariant number = db.selectValue(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
            .arg(table::quoted(QString::fromLatin1(numberField)),
                 table::quoted(table::physicalName(db.tableDef(QString::fromLatin1(file)).name)),
                 table::quoted(QString::fromLatin1(keyField))),
        {key});
    return number.isValid() && !number.isNull() ? number.toString().trimmed() : QString();
}

} // namespace

QString CurrentLineNumbers::of(int posTyp, int matId, const QString& copied) {
    if (copied.trimmed().isEmpty() || matId == 0 ||
        (posTyp != kArticleLine && posTyp != kActivityLine))
        return copied;
    const qint64 known = (qint64(posTyp) << 32) | quint32(matId);
    auto it = m_known.find(known);
    if (it == m_known.end())
        it = m_known.insert(known, posTyp == kActivityLine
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
        of(GetFieldIntOrDefault(line.findField(QStringLiteral("S_PosTyp")), 4),
           GetFieldIntOrDefault(line.findField(QStringLiteral("S_MatID")), 0), copied);
    if (current != copied)
        number->setValue(current);
}
