/*
 * ArticleLineText calls ArticleDescriptionOfNames to tell a written description from the generated
 * one, so both rely on the same joining.
 */
#include "core/data/masterrules/articletext.h"

#include <QStringList>

QString ArticleDescriptionOfNames(const QString& searchKey, const QString& maker,
                                  const QString& shortText) {
    QStringList parts;
    for (const QString& part : {searchKey, maker, shortText})
        if (!part.isEmpty())
            parts.append(part);
    return parts.join(QStringLiteral(", "));
}

QString ArticleLineText(const QString& description, const QString& searchKey, const QString& maker,
                        const QString& shortText) {
    // Example: key ABC, maker XY and short text Bolt generate "ABC, XY, Bolt"; that description
    // yields Bolt.
    if (!description.isEmpty() &&
        description != ArticleDescriptionOfNames(searchKey, maker, shortText))
        return description;
    return shortText.isEmpty() ? searchKey : shortText;
}
