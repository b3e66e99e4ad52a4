#include "core/utils/text_search.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace Qt::StringLiterals;

namespace
{

// One search typed into step by step, as a user types, takes back and types again: each step keeps
// exactly what a search of that query alone keeps, whatever the steps before it kept.
TEST(ListSearch, EachQueryKeepsWhatItWouldKeepAloneWhileTheQueryGrowsShrinksAndChanges)
{
    const QList<QStringList> records{
        {u"Müller Bau"_s, u"Leipzig"_s},
        {u"MÜLLER"_s, u"Halle"_s},
        {u"Baumann"_s, QString()},
        {},
        {u"Ab"_s, u"cd"_s},
    };
    struct Step {
        QString query;
        QList<qsizetype> kept;
    };
    const QList<Step> steps{
        {u"m"_s, {0, 1, 2}},
        {u"mü"_s, {0, 1}},
        {u"MÜLL"_s, {0, 1}},   // capitals and umlauts as typed, lower-cased
        {u"müller "_s, {0}},   // a trailing blank is searched for
        {u"müller"_s, {0, 1}}, // taken back: what the longer query dropped comes back
        {u"ll"_s, {0, 1}},
        {u"üll"_s, {0, 1}}, // holds the last query, not as its start
        {u"bau"_s, {0, 2}}, // a new word: the one the last query dropped is found again
        {u""_s, {0, 1, 2, 3, 4}},
        {u"b"_s, {0, 2, 4}},
        {u"bc"_s, {}}, // not across the end of one text and the start of the next
        {u"c"_s, {4}},
        {u"LEIP"_s, {0}},
        {u"leip"_s, {0}},
        {u" "_s, {0}},
        {u"zz"_s, {}},
        {u"zzz"_s, {}},
    };
    ListSearch search(records.size(), [&records](qsizetype place) { return records.at(place); });
    for (const Step &step : steps) {
        SCOPED_TRACE(step.query.toStdString());
        EXPECT_EQ(search.matching(step.query), step.kept);
        ListSearch alone(records.size(), [&records](qsizetype place) { return records.at(place); });
        EXPECT_EQ(alone.matching(step.query), step.kept);
    }
}

// Records that share texts, as the bookings of one list share their clients and sites: a text tested
// for one record is not taken for another's text that only starts or ends alike, and every step
// keeps exactly what the plain search of every record keeps.
TEST(ListSearch, RecordsSharingTextsKeepWhatThePlainSearchKeeps)
{
    const QList<QStringList> records{
        {u"Bauhof Müller"_s, u"C-012"_s, u"Neubau Nord"_s},
        {u"Kunde 12"_s, u"C-120"_s, u"Halle Süd"_s},
        {u"Bauhof Müller"_s, QString(), u"Neubau Nord"_s},
        {u"Kunde 1"_s, u"C-012"_s, u"Neubau Nord"_s},
        {u"Bauhof Müller"_s, u"C-120"_s, u"Hof 12"_s},
        {u"bauhof müller"_s, QString(), u"Süd"_s},
        {u"Kunde 12"_s, u"C-012"_s, QString()},
    };
    QList<qsizetype> places(records.size());
    std::iota(places.begin(), places.end(), qsizetype(0));
    const auto textsOf = [&records](qsizetype place) { return records.at(place); };
    const QStringList queries{u"b"_s,    u"bau"_s, u"bauhof m"_s, u"bauhof mx"_s, u"bauhof"_s,
                              u"nord"_s, u"1"_s,   u"12"_s,       u"120"_s,       u"c-0"_s,
                              u"C-01"_s, u"süd"_s, u"d"_s,        QString(),      u"kunde 12"_s};
    ListSearch search(records.size(), textsOf);
    for (const QString &query : queries) {
        SCOPED_TRACE(query.toStdString());
        const QList<qsizetype> plain = keepMatching(places, query, textsOf);
        EXPECT_EQ(search.matching(query), plain);
    }
    // a sample of the expectations, so that the plain search itself is held to them
    EXPECT_EQ(keepMatching(places, u"bauhof m"_s, textsOf), (QList<qsizetype>{0, 2, 4, 5}));
    EXPECT_EQ(keepMatching(places, u"12"_s, textsOf), (QList<qsizetype>{0, 1, 3, 4, 6}));
    EXPECT_EQ(keepMatching(places, u"süd"_s, textsOf), (QList<qsizetype>{1, 5}));
}

} // namespace
