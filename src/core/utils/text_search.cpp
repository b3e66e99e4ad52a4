/*
 * Builds an index of a list's distinct texts once and answers substring queries from it. The first
 * non-empty query runs lowerAll(), which fetches the texts of every record and then drops the
 * callback. matching() resets the per-text results and walks its candidate places, while holds()
 * fills in those results as it goes. The places kept become the candidates when the next query
 * contains this one.
 */
#include "core/utils/text_search.h"

#include <QHash>
#include <QStringView>

#include <numeric>

ListSearch::ListSearch(qsizetype size, std::function<QStringList(qsizetype)> textsOf)
    : m_size(size), m_textsOf(std::move(textsOf))
{
}

void ListSearch::lowerAll()
{
    m_lowered = true;
    m_firsts.reserve(m_size + 1);
    m_textIds.reserve(m_size * 2);
    QHash<QString, int> known;
    known.reserve(m_size);
    for (qsizetype place = 0; place < m_size; ++place) {
        m_firsts.append(m_textIds.size());
        for (const QString &text : m_textsOf(place)) {
            // Texts are looked up as given, so "Ab" and "ab" get separate ids though both are
            // stored as "ab". Records {A, B} and {B} give m_text "ab", m_starts 0, 1, 2, m_textIds
            // 0, 1, 1 and m_firsts 0, 2, 3.
            auto found = known.constFind(text);
            if (found == known.cend()) {
                found = known.insert(text, int(m_starts.size()));
                m_starts.append(m_text.size());
                m_text.append(text.toLower());
            }
            m_textIds.append(*found);
        }
    }
    m_firsts.append(m_textIds.size());
    m_starts.append(m_text.size());
    m_textsOf = {}; // what it holds (the records) is not needed again
}

// Needs lowerAll() to have run and m_hits to be reset for this needle, since a result left from
// another query would be taken as the answer.
bool ListSearch::holds(qsizetype place, const QString &needle)
{
    // each text on its own: a query does not match across the end of one and the start of the next
    const QStringView all(m_text);
    for (qsizetype t = m_firsts.at(place); t < m_firsts.at(place + 1); ++t) {
        const int id = m_textIds.at(t);
        qint8 &hit = m_hits[id];
        if (hit == 0)
            hit =
                all.sliced(m_starts.at(id), m_starts.at(id + 1) - m_starts.at(id)).contains(needle) ? 1 : -1;
        if (hit > 0)
            return true;
    }
    return false;
}

QList<qsizetype> ListSearch::matching(const QString &query)
{
    QList<qsizetype> kept;
    if (query.isEmpty()) {
        kept.resize(m_size);
        std::iota(kept.begin(), kept.end(), qsizetype(0));
        // Every needle contains the empty one, so the next query takes the narrowing branch and
        // starts from all places.
        m_lastNeedle = QString();
    } else {
        if (!m_lowered)
            lowerAll();
        const QString needle = query.toLower();
        m_hits.fill(0, m_starts.size() - 1);
        // what holds the longer query holds the one it contains
        if (m_lastNeedle && needle.contains(*m_lastNeedle)) {
            for (const qsizetype place : std::as_const(m_lastKept))
                if (holds(place, needle))
                    kept.append(place);
        } else {
            for (qsizetype place = 0; place < m_size; ++place)
                if (holds(place, needle))
                    kept.append(place);
        }
        m_lastNeedle = needle;
    }
    m_lastKept = kept;
    return kept;
}
