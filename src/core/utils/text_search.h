#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <optional>

// Whether one of the texts, lower-cased, contains the needle (a query already lower-cased).
inline bool anyTextContains(const QStringList &texts, const QString &needle)
{
    return std::any_of(texts.cbegin(), texts.cend(),
                       [&needle](const QString &text) { return text.toLower().contains(needle); });
}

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
    for (const auto &item : items)
        if (anyTextContains(textsOf(item), needle))
            kept.append(item);
    return kept;
}

// The same search over one long loaded list, for a list where lower-casing every record on every
// keystroke is felt: each distinct text of the records is lower-cased once, at the first query, and
// tested at most once per query however many records share it (the bookings of one list share a few
// clients, sites and containers); a query that holds the last one (typing on) looks only among what
// the last one kept. It keeps what keepMatching keeps, as ascending places in the list.
class ListSearch
{
public:
    ListSearch() = default;
    // textsOf(place) gives the texts of the record at that place, for places 0..size-1.
    ListSearch(qsizetype size, std::function<QStringList(qsizetype)> textsOf);

    QList<qsizetype> matching(const QString &query);

private:
    void lowerAll();
    bool holds(qsizetype place, const QString &needle);

    qsizetype m_size = 0;
    std::function<QStringList(qsizetype)> m_textsOf;
    bool m_lowered = false;
    QString m_text;            // every distinct text, lower-cased, one after the other
    QList<qsizetype> m_starts; // where each distinct text starts in m_text, and where the last one ends
    QList<int> m_textIds;      // each record's texts as places in m_starts, one record after the other
    QList<qsizetype> m_firsts; // each record's first text in m_textIds, and one past the last
    QList<qint8> m_hits;       // per distinct text for the current query: 0 not tested, 1 found, -1 not
    std::optional<QString> m_lastNeedle;
    QList<qsizetype> m_lastKept;
};
