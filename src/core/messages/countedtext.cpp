/*
 * Picks the singular or plural text by the count and fills in its "%1".
 */
#include "core/messages/countedtext.h"

QString CountedText(qint64 count, const QString& many, const QString& one, int fieldWidth) {
    const QString& text = count == 1 ? one : many;
    return text.contains(QLatin1String("%1")) ? text.arg(count, fieldWidth) : text;
}
