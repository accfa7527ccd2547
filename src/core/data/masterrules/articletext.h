#pragma once

#include <QString>

// The texts of an article that stand for it elsewhere.

// The description an article gets on storing without one: its search key,
// maker and short description, those given, joined by ", ".
QString ArticleDescriptionOfNames(const QString& searchKey, const QString& maker,
                                  const QString& shortText);

// The text a document line takes from an article: its description as the
// firm wrote it; where the article has only the one made of its names, its
// short description, or its search key without one (a customer reads what
// the article is, not how the firm finds it and who makes it).
QString ArticleLineText(const QString& description, const QString& searchKey, const QString& maker,
                        const QString& shortText);
