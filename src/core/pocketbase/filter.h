#pragma once
#include <QList>
#include <QString>
#include <QVariant>
#include <utility>

namespace pb
{

using FilterParams = QList<std::pair<QString, QVariant>>;

// Builds a filter expression from a template with {:name} placeholders; every value is
// written as a literal so that no value can end its string early or add to the expression.
// Texts are single-quoted with ' escaped as \' (the server's only escape; other backslashes
// are literal). A text ending in a backslash cannot be written at all: FilterException.
// Numbers, bools and null are written bare; QDateTime as the server's UTC text; QDate as yyyy-MM-dd.
// An unknown or missing placeholder name is a programming error: FilterException.
QString filter(const QString &expression, const FilterParams &params);

// The quoted literal for one value (as filter() writes it).
QString quote(const QVariant &value);

// Whether a text can be a record id (and can go into a filter or a path without surprises).
bool isWellFormedId(const QString &id);

} // namespace pb
