#include "core/utils/text_search.h"

#include <QStringView>

#include <numeric>

ListSearch::ListSearch(qsizetype size, std::function<QStringList(qsizetype)> textsOf)
    : m_size(size), m_textsOf(std::move(textsOf))
{
}

void ListSearch::lowerAll()
{
    m_lowered = true;
    m_firstTexts.reserve(m_size + 1);
    m_textStarts.reserve(m_size * 2 + 1);
    for (qsizetype place = 0; place < m_size; ++place) {
        m_firstTexts.append(m_textStarts.size());
        for (const QString &text : m_textsOf(place)) {
            m_textStarts.append(m_text.size());
            m_text.append(text.toLower());
        }
    }
    m_firstTexts.append(m_textStarts.size());
    m_textStarts.append(m_text.size());
    m_textsOf = {}; // what it holds (the records) is not needed again
}

bool ListSearch::holds(qsizetype place, const QString &needle) const
{
    const QStringView all(m_text);
    for (qsizetype t = m_firstTexts.at(place); t < m_firstTexts.at(place + 1); ++t) {
        const qsizetype start = m_textStarts.at(t);
        // each text on its own: a query does not match across the end of one and the start of the next
        if (all.sliced(start, m_textStarts.at(t + 1) - start).contains(needle))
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
        m_lastNeedle = QString();
    } else {
        if (!m_lowered)
            lowerAll();
        const QString needle = query.toLower();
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
