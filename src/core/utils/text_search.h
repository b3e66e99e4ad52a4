#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>

// What a list's search keeps: every item for an empty query; otherwise the items of which one of
// the texts that textsOf gives, lower-cased, contains the lower-cased query. The query is not
// trimmed (a query of blanks finds texts with blanks). The order stays.
template <class T, class Texts>
QList<T> keepMatching(const QList<T> &items, const QString &query, Texts textsOf)
{
    if (query.isEmpty())
        return items;
    const QString needle = query.toLower();
    QList<T> kept;
    for (const auto &item : items) {
        const QStringList texts = textsOf(item);
        if (std::any_of(texts.cbegin(), texts.cend(),
                        [&needle](const QString &text) { return text.toLower().contains(needle); }))
            kept.append(item);
    }
    return kept;
}
