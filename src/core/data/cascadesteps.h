#pragma once

#include <QList>
#include <QVariant>
#include <optional>
#include <vector>

struct CascadeStep;
struct CascadeOwner;

namespace table {
class Table;
struct Bookmark;
} // namespace table

// The rows of the working database that a step of a renumber or delete
// cascade works on, found as the cascade and its question both find them.

// Whether the step's file exists: a database of an earlier version lacks
// the tables added since, and holds no rows of them.
bool CascadeStepTableExists(const CascadeStep& step);
// The values a step's rows hold: the master's number or key, or for rows
// that belong to rows naming the master, the keys of those rows.
QVariantList CascadeStepValues(const CascadeStep& step, const QVariant& number,
                               const QVariant& key);
// The bookmarks of the step's rows that hold one of the values (cursor: a
// cursor of its own on the step's file), of the owner's where one is given.
QList<table::Bookmark> CascadeStepRows(const CascadeStep& step, table::Table& cursor,
                                       const QVariantList& values,
                                       const CascadeOwner* owner = nullptr);
// The rows of each step that hold the master's number or key (the owner's
// where one is given); 0 for a step that does not count.
std::vector<int> CountCascadeSteps(const std::vector<CascadeStep>& steps, const QVariant& number,
                                   const QVariant& key, const CascadeOwner* owner = nullptr);

// An integer number as a text field holds it (numberAsText).
QString NumberAsText(const QVariant& number);

// The number a text starts with, followed by a blank or nothing ("12 HAUS1");
// none for any other text.
std::optional<int> LeadingNumberOf(const QString& text);
// The text with its leading number replaced.
QString WithLeadingNumber(const QString& text, int number);
